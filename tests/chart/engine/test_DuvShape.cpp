/*
 * Checks how a shape sizes, draws, hit-tests, copies and streams itself, mainly by comparing the
 * text of the calls it makes on a recording canvas with an expected list. The fixture swaps that
 * canvas into a test panel; the drawing tests put shapes on the panel, set them up, draw them and
 * read the calls back. Settings can record calls too, so several tests clear the canvas between
 * setup and drawing. The streaming tests work on a TShapeHolder instead, which is written out,
 * listed by property name and read back into a copy. Many tests are tables of cases run through
 * one loop, so a new behaviour is often just another row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/DuvShape.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/DuvBasePath.h"
#include "chart/graphics/RecordingCanvas.h"
#include "support_ChartEngine.h"
#include "support_ShapeStreaming.h"
#include "support_TestSeries.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// Counts the blendings a drawing starts.
class TBlendCountingCanvas : public TRecordingCanvas {
public:
    // Records the call before handing it on, so the list gets one entry for each blending the
    // drawing opens. The base call still has to run, because the blending test also reads the
    // transparency kept with every recorded call.
    TDuvBlend* BeginBlending(const TRect& rect, int transparency) override
    {
        Record("BeginBlending", std::to_string(transparency));
        return TRecordingCanvas::BeginBlending(rect, transparency);
    }
};

// The panel takes ownership of the canvas, and canvas_ is only a borrowed pointer to it, good for
// as long as the panel keeps that canvas.
class ShapeTest : public testing::Test {
protected:
    void SetUp() override
    {
        enginetest::StartChartModules();
        auto canvas = std::make_unique<TBlendCountingCanvas>();
        // The pointer must be taken before the move, since the unique_ptr is empty afterwards.
        canvas_ = canvas.get();
        panel_.ReplaceCanvas(std::move(canvas), "TRecordingCanvas");
        // Drops whatever the swap itself recorded, so a test starts from an empty list.
        canvas_->Clear();
    }
    // A shape on the panel without shadow, so the recording shows the body alone.
    static void Plain(TDuvCustomShape& shape) { shape.GetShadow()->SetVisible(false); }
    // A child from Add is transparent and would draw no rectangle of its own, so it is made opaque
    // here. Auto size is switched off so that CalcSize on the parent leaves the given width and
    // height alone. The zero left and top are only a start: CalcSize on the parent moves the child
    // to its place in the layout.
    TDuvCustomShape& AddChild(TDuvCustomShape& parent, int width, int height, TAlignment alignment = taLeftJustify)
    {
        TDuvCustomShape& child = *parent.Children()->Add()->Shape();
        Plain(child);
        child.SetTransparent(false);
        child.SetAutoSize(false);
        child.SetAlignment(alignment);
        child.Bounds = {0, 0, width, height};
        return child;
    }

    enginetest::TTestPanel panel_;
    TBlendCountingCanvas* canvas_ = nullptr;
};

// ---------------------------------------------------------------- callout

TEST_F(ShapeTest, CalloutPathOnEachSideWithAndWithoutRoundCorners)
{
    // The rectangle is 100 x 40 in every case. The base of the pointer spans a fifth of its side,
    // and the tip stands out by a quarter of the other dimension. On top that is a base of 20 from
    // x 40 to 60 with the tip at y -10; on the right it is a base of 8 from y 16 to 24 with the
    // tip at x 125.
    struct Case {
        TShapeCalloutSide side;
        int radius;
        // Where the tip sits along the side, with 50 in the middle. On the top side 0 leads to the
        // right end, not the left: the tip comes to x 90, half a base in from the corner, and the
        // base runs from 80 to 100.
        int position;
        std::vector<std::string> path;
    };
    // A radius of 8 gives arcs in 8 x 8 boxes, so the outline starts at half of it, (0,4). The
    // arcs join each other directly; only the side with the pointer has its straight pieces
    // spelled out, from 8 pixels after one corner to 8 before the next, as in LineTo(8,0) and
    // LineTo(92,0).
    const std::string start = "Path.MoveTo(0,4)", tl = "Path.AddArc(0,0,8,8,180,90)", tr = "Path.AddArc(92,0,8,8,270,90)";
    const std::string br = "Path.AddArc(92,32,8,8,0,90)", bl = "Path.AddArc(0,32,8,8,90,90)";
    // The outline runs top, right, bottom, left, and the pointer is put in as its side is passed.
    // The left side therefore comes last, and its two cases end by returning to the first corner,
    // with LineTo(0,0) or the first arc again, where the others end with CloseFigure.
    const Case cases[] = {
        {csTop, 0, 50,
         {"Path.MoveTo(0,0)", "Path.LineTo(40,0)", "Path.LineTo(50,-10)", "Path.LineTo(60,0)", "Path.LineTo(100,0)",
          "Path.LineTo(100,40)", "Path.LineTo(0,40)", "Path.CloseFigure()"}},
        {csTop, 8, 50,
         {start, tl, "Path.LineTo(8,0)", "Path.LineTo(40,0)", "Path.LineTo(50,-10)", "Path.LineTo(60,0)", "Path.LineTo(92,0)",
          tr, br, bl, "Path.CloseFigure()"}},
        // the centre is kept so the whole base stays on the side
        {csTop, 0, 0,
         {"Path.MoveTo(0,0)", "Path.LineTo(80,0)", "Path.LineTo(90,-10)", "Path.LineTo(100,0)", "Path.LineTo(100,0)",
          "Path.LineTo(100,40)", "Path.LineTo(0,40)", "Path.CloseFigure()"}},
        {csRight, 0, 50,
         {"Path.MoveTo(0,0)", "Path.LineTo(100,0)", "Path.LineTo(100,16)", "Path.LineTo(125,20)", "Path.LineTo(100,24)",
          "Path.LineTo(100,40)", "Path.LineTo(0,40)", "Path.CloseFigure()"}},
        {csRight, 8, 50,
         {start, tl, tr, "Path.LineTo(100,8)", "Path.LineTo(100,16)", "Path.LineTo(125,20)", "Path.LineTo(100,24)",
          "Path.LineTo(100,32)", br, bl, "Path.CloseFigure()"}},
        {csBottom, 0, 50,
         {"Path.MoveTo(0,0)", "Path.LineTo(100,0)", "Path.LineTo(100,40)", "Path.LineTo(60,40)", "Path.LineTo(50,50)",
          "Path.LineTo(40,40)", "Path.LineTo(0,40)", "Path.CloseFigure()"}},
        {csBottom, 8, 50,
         {start, tl, tr, br, "Path.LineTo(92,40)", "Path.LineTo(60,40)", "Path.LineTo(50,50)", "Path.LineTo(40,40)",
          "Path.LineTo(8,40)", bl, "Path.CloseFigure()"}},
        {csLeft, 0, 50,
         {"Path.MoveTo(0,0)", "Path.LineTo(100,0)", "Path.LineTo(100,40)", "Path.LineTo(0,40)", "Path.LineTo(0,24)",
          "Path.LineTo(-25,20)", "Path.LineTo(0,16)", "Path.LineTo(0,0)"}},
        {csLeft, 8, 50,
         {start, tl, tr, br, bl, "Path.LineTo(0,32)", "Path.LineTo(0,24)", "Path.LineTo(-25,20)", "Path.LineTo(0,16)",
          "Path.LineTo(0,8)", tl}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " radius " << c.radius << " position " << c.position);
        // BuildPath gets its rectangle and radius as arguments, so neither a shape nor the
        // fixture's panel is needed, and a new canvas per case keeps the paths apart.
        TRecordingCanvas canvas;
        TShapeCallout callout;
        callout.SetSide(c.side);
        callout.SetPosition(c.position);
        callout.BuildPath(canvas, {0, 0, 100, 40}, c.radius);
        EXPECT_THAT(canvas.Texts(), ElementsAreArray(c.path));
    }
}

TEST_F(ShapeTest, AShapeWithACalloutDrawsItsPathInsteadOfItsOutline)
{
    struct Case {
        TChartObjectShapeStyle style;
        // The first call tells the styles apart. A square outline starts in the corner, a rounded
        // one at half its round size down the left side: a new shape has 16, so the path begins at
        // (0,8).
        std::string first;
    };
    const Case cases[] = {{fosRectangle, "Path.MoveTo(0,0)"}, {fosRoundRectangle, "Path.MoveTo(0,8)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        canvas_->Clear();
        TDuvShape shape(&panel_);
        Plain(shape);
        shape.SetShapeStyle(c.style);
        shape.GetShapeCallout()->SetSide(csBottom);
        shape.Bounds = {0, 0, 100, 40};
        canvas_->Clear();  // the settings' repaints
        shape.DrawAtBounds();
        // The path has to be drawn by the very last call, and no Rectangle or RoundRect may
        // appear, which shows that the callout path replaces the usual body and is not laid over
        // it.
        const std::vector<std::string> calls = canvas_->Texts();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), c.first);
        EXPECT_EQ(calls.back(), "Path.Draw()");
        EXPECT_TRUE(canvas_->Texts("Rectangle").empty());
        EXPECT_TRUE(canvas_->Texts("RoundRect").empty());
    }
}

// ---------------------------------------------------------------- rotation

TEST_F(ShapeTest, ATurnedShapeIsAPolygonWithoutCalloutBevelOrCorners)
{
    // The centre of the 10 x 20 shape is (5,10), and a turn of 90 takes an offset (x,y) to (y,-x).
    // The corner (0,0) has the offset (-5,-10), which becomes (-10,5) and lands on (-5,15), the
    // first point expected. Rounding, bevel and callout are all switched on, so any of them that
    // still took part would show up as a different or additional call.
    TDuvShape shape(&panel_);
    Plain(shape);
    shape.SetAngle(90);
    shape.SetRoundSize(10);
    shape.SetBevel(bvRaised);
    shape.GetShapeCallout()->SetSide(csTop);
    shape.Bounds = {0, 0, 10, 20};
    canvas_->Clear();
    shape.DrawAtBounds();
    EXPECT_THAT(canvas_->Texts(), ElementsAre("Polygon([-5:15 -5:5 15:5 15:15])"));
}

TEST_F(ShapeTest, HitTestFollowsTheTurnedOutline)
{
    // Turned by 90 degrees about its centre, the 10 x 20 rectangle covers x -5 to 15 and y 5 to
    // 15. So (-3,10) comes inside, while (0,0) and (5,18) fall outside. Unturned, the right and
    // bottom edges still count as inside, as the point (10,20) shows.
    struct Case {
        int angle;
        TPoint point;
        bool inside;
    };
    const Case cases[] = {
        {0, {0, 0}, true},    {0, {10, 20}, true},  {0, {-3, 10}, false}, {0, {11, 10}, false},
        {90, {0, 0}, false},  {90, {-3, 10}, true}, {90, {14, 6}, true},  {90, {5, 18}, false},
        {450, {-3, 10}, true},  // whole turns do not count
    };
    // One shape can serve all cases, because ContainsPoint is given the rectangle and only the
    // angle changes in between.
    TDuvShape shape;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.point.X << "," << c.point.Y);
        shape.SetAngle(c.angle);
        EXPECT_EQ(shape.ContainsPoint(c.point, {0, 0, 10, 20}), c.inside);
    }
}

// ---------------------------------------------------------------- children

TEST_F(ShapeTest, ChildrenAreLaidOutSideBySideOrStacked)
{
    // Side by side, the parent gets the sum of the widths and the greatest height: 30 + 20 by 15.
    // Stacked, it gets the greatest width and the sum of the heights: 30 by 10 + 15. The second
    // child then has 10 pixels to spare across, so it moves by 5 when centred and by 10 when
    // right-justified.
    struct Case {
        TDuvShapeLayout layout;
        TAlignment second;
        TRect parent;
        std::vector<std::string> rectangles;
    };
    const Case cases[] = {
        {slLeftRight, taLeftJustify, {10, 20, 60, 35},
         {"Rectangle(10,20,60,35)", "Rectangle(10,20,40,30)", "Rectangle(40,20,60,35)"}},
        {slTopBottom, taLeftJustify, {10, 20, 40, 45},
         {"Rectangle(10,20,40,45)", "Rectangle(10,20,40,30)", "Rectangle(10,30,30,45)"}},
        {slTopBottom, taCenter, {10, 20, 40, 45},
         {"Rectangle(10,20,40,45)", "Rectangle(10,20,40,30)", "Rectangle(15,30,35,45)"}},
        {slTopBottom, taRightJustify, {10, 20, 40, 45},
         {"Rectangle(10,20,40,45)", "Rectangle(10,20,40,30)", "Rectangle(20,30,40,45)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " alignment " << c.second);
        canvas_->Clear();
        TDuvShape parent(&panel_);
        Plain(parent);
        parent.SetChildLayout(c.layout);
        AddChild(parent, 30, 10);
        AddChild(parent, 20, 15, c.second);
        // If invisible children took part, this one would stretch the parent and add a fourth
        // rectangle.
        TDuvCustomShape& hidden = AddChild(parent, 99, 99);
        hidden.SetVisible(false);
        // Only the left and top of these bounds last. CalcSize works out the right and bottom
        // anew, and the large values check that it can shrink a shape as well as grow it.
        parent.Bounds = {10, 20, 500, 500};
        parent.CalcSize(&panel_);
        EXPECT_EQ(parent.Bounds, c.parent);
        parent.DrawAtBounds();
        EXPECT_THAT(canvas_->Texts("Rectangle"), ElementsAreArray(c.rectangles));
    }
}

TEST_F(ShapeTest, CalcSizeWithoutAutoSizeKeepsTheBounds)
{
    TDuvShape parent(&panel_);
    parent.SetAutoSize(false);
    AddChild(parent, 30, 10);
    AddChild(parent, 20, 15);
    parent.Bounds = {0, 0, 100, 50};
    // Repeated calls catch a size that creeps a little with every paint, which a single call could
    // miss.
    for (int paint = 0; paint < 3; ++paint) {
        parent.CalcSize(&panel_);
        EXPECT_EQ(parent.Bounds, (TRect{0, 0, 100, 50})) << "paint " << paint;
    }
}

TEST_F(ShapeTest, ATransparentShapeDrawsOnlyItsChildrenAndAClearBrushThrowsNoShadow)
{
    // The shape under test keeps its shadow, unlike the children from AddChild, so the missing
    // shadow is due to the setting. A transparent shape leaves one rectangle, the child's. With a
    // clear brush there are two, the shape's own and the child's, which look the same because both
    // measure 30 x 10.
    struct Case {
        const char* name;
        std::function<void(TDuvShape&)> set;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"transparent", [](TDuvShape& s) { s.SetTransparent(true); }, {"Rectangle(0,0,30,10)"}},
        {"clear brush", [](TDuvShape& s) { s.Brush().SetStyle(bsClear); },
         {"Rectangle(0,0,30,10)", "Rectangle(0,0,30,10)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas_->Clear();
        TDuvShape shape(&panel_);
        shape.SetBevel(bvRaised);  // the clear-brush shape draws its bevel; filtered out below
        AddChild(shape, 30, 10);
        c.set(shape);
        shape.Bounds = {0, 0, 30, 10};
        shape.DrawAtBounds();
        std::vector<std::string> calls;
        // The shadow of a rectangular shape reaches the canvas as a FillRect, so that name has to
        // pass the filter too; otherwise a shadow could be drawn without failing the test.
        for (const std::string& call : canvas_->Texts())
            if (call.rfind("Rectangle", 0) == 0 || call.find("Shadow") != std::string::npos ||
                call.rfind("FillRect", 0) == 0)
                calls.push_back(call);
        EXPECT_THAT(calls, ElementsAreArray(c.calls));
    }
}

// Notes whether the canvas brush held a gradient when a shadow was filled.
class TGradientWatchingCanvas : public TRecordingCanvas {
public:
    // The marker is recorded after the base call, so in the list it follows the fill it belongs
    // to. The gradient is a state of the canvas brush, which all shapes drawn on the canvas share.
    void FillRect(const TRect& rect) override
    {
        TRecordingCanvas::FillRect(rect);
        if (Brush().HasGradient()) Record("WithGradient", "");
    }
};

TEST_F(ShapeTest, AShadowShowsNoGradientOfTheShapeDrawnBefore)
{
    auto canvas = std::make_unique<TGradientWatchingCanvas>();
    TGradientWatchingCanvas& watching = *canvas;
    panel_.ReplaceCanvas(std::move(canvas), "TRecordingCanvas");
    TDuvShape gradient(&panel_), plain(&panel_);
    Plain(gradient);
    gradient.GetGradient()->SetVisible(true);
    gradient.Bounds = {0, 0, 30, 10};
    // This shape keeps its shadow, which is the thing looked at: its bounds moved by the default 3
    // pixels right and down give FillRect(3,23,33,33).
    plain.Bounds = {0, 20, 30, 30};
    gradient.DrawAtBounds();
    // Removes the calls of the first shape but leaves the canvas brush as that shape left it,
    // which is the very state the second one must cope with.
    watching.Clear();
    plain.DrawAtBounds();
    EXPECT_THAT(watching.Texts("FillRect"), ElementsAre("FillRect(3,23,33,33)"));
    EXPECT_THAT(watching.Texts("WithGradient"), testing::IsEmpty());
}

TEST_F(ShapeTest, ATransparentShapeIsBlendedOnceWithItsChildren)
{
    TDuvShape shape(&panel_);
    Plain(shape);
    // The shape opens a single blending around itself and both children. Had the children opened
    // their own, the list would hold more than the one entry.
    shape.SetTransparency(50);
    AddChild(shape, 30, 10);
    AddChild(shape, 30, 10);
    shape.Bounds = {0, 0, 30, 20};
    shape.DrawAtBounds();
    EXPECT_THAT(canvas_->Texts("BeginBlending"), ElementsAre("BeginBlending(50)"));
    const std::vector<std::string> rectangles = canvas_->Texts("Rectangle");
    EXPECT_EQ(rectangles.size(), 3u);
    // The rectangles of the parent and of both children must have been recorded while 50 was in
    // force. Afterwards the canvas has to be back at 0, or whatever is drawn next would be blended
    // as well.
    for (const TRecordedCall& call : canvas_->Calls)
        if (call.Name == "Rectangle") {
            EXPECT_EQ(call.Transparency, 50) << call.Text();
        }
    EXPECT_EQ(canvas_->Transparency, 0);
}

TEST_F(ShapeTest, TheBodyFollowsTheShapeStyle)
{
    struct Case {
        TChartObjectShapeStyle style;
        // Draw3D selects the calls that take a depth. The 4 given to DrawAt as its last argument
        // ends up in those calls and is missing from the flat ones.
        bool draw3D;
        std::string call;
    };
    const Case cases[] = {
        {fosRectangle, false, "Rectangle(0,0,30,10)"},
        {fosEllipse, false, "Ellipse(0,0,30,10)"},
        {fosRoundRectangle, false, "RoundRect(0,0,30,10,16,16)"},
        {fosRectangle, true, "RectangleAtZ(0,0,30,10,4)"},
        {fosEllipse, true, "EllipseWithZ(0,0,30,10,4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        canvas_->Clear();
        TDuvShape shape(&panel_);
        Plain(shape);
        shape.SetShapeStyle(c.style);
        shape.Draw3D = c.draw3D;
        canvas_->Clear();
        // DrawAt is given its rectangle, so Bounds can stay unset here.
        shape.DrawAt({0, 0, 30, 10}, 0, 4);
        EXPECT_THAT(canvas_->Texts(), ElementsAre(c.call));
    }
}

TEST_F(ShapeTest, RoundSizeAboveZeroMakesTheShapeRounded)
{
    TDuvShape shape;
    // Zero leaves the style alone, while a size above zero also switches it to the rounded one.
    // The switch happens only when the size is set, so a later SetShapeStyle can make the outline
    // square again and keep the size.
    shape.SetRoundSize(0);
    EXPECT_EQ(shape.ShapeStyle(), fosRectangle);
    shape.SetRoundSize(10);
    EXPECT_EQ(shape.ShapeStyle(), fosRoundRectangle);
}

// ---------------------------------------------------------------- margins and mark positions

TEST_F(ShapeTest, MarginsInPixelsByTheirUnits)
{
    struct Case {
        TMarginUnits units;
        // Font percentages use the font height for all four sides, so 10 and 5 percent of 23
        // apply. Size percentages use the block's width for left and right, 10 percent of 200, and
        // its height for top and bottom, 5 percent of 50.
        TRect pixels;
    };
    // margins 10, 5, 10, 5 of a 200 x 50 text block 23 pixels high
    const Case cases[] = {
        {maPercentFont, {2, 1, 2, 1}},  // 2.3 and 1.15
        {maPercentSize, {20, 2, 20, 2}},  // 2.5 rounds to even
        {maPixels, {10, 5, 10, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        TMargins margins;
        margins.SetUnits(c.units);
        margins.CalcPixels(200, 50, 23);
        EXPECT_EQ(margins.ComputedMargins, c.pixels);
        EXPECT_EQ(margins.HorizontalPixels(), c.pixels.Left + c.pixels.Right);
        // The pixel values are a stored result of CalcPixels. After a reset the sums read 0 until
        // they are calculated again.
        margins.ResetComputed();
        EXPECT_EQ(margins.VerticalPixels(), 0);
    }
}

TEST_F(ShapeTest, StoringAMarkPositionFillsTheListUpToIt)
{
    // Storing at index 5 makes six entries, and the five before it stay empty. PositionAt gives
    // null both for such a gap and for an index past the end, so a caller has to check the pointer
    // either way.
    TSeriesMarksPositions positions;
    EXPECT_EQ(positions.PositionAt(0), nullptr);
    TSeriesMarkPosition moved;
    moved.LeftTop = {3, 4};
    moved.Width = 20;
    moved.Height = 10;
    positions.StorePosition(5, moved);
    EXPECT_EQ(positions.Count(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(positions.PositionAt(i), nullptr);
    ASSERT_NE(positions.PositionAt(5), nullptr);
    // The test never sets Custom itself, so it is storing that marks the position as custom. The
    // bounds come from the corner and the size: 3 + 20 and 4 + 10.
    EXPECT_TRUE(positions.PositionAt(5)->Custom);
    EXPECT_EQ(positions.PositionAt(5)->GetBounds(), (TRect{3, 4, 23, 14}));
    EXPECT_EQ(positions.PositionAt(6), nullptr);
    EXPECT_TRUE(positions.AnyCustomPosition());
    positions.Clear();
    EXPECT_FALSE(positions.AnyCustomPosition());
}

// ---------------------------------------------------------------- streaming

TEST_F(ShapeTest, ANewShapeStreamsNothing)
{
    TShapeHolder holder;
    EXPECT_TRUE(StreamedShapeNames(holder).empty());
    // The Peek functions return a part only if it exists, while the Get functions create it.
    // Peeking after the names were collected also checks that streaming created no parts.
    EXPECT_EQ(holder.Shape()->PeekShapeCallout(), nullptr);
    EXPECT_EQ(holder.Shape()->PeekCorners(), nullptr);
    EXPECT_EQ(holder.Shape()->PeekEmboss(), nullptr);
    EXPECT_EQ(holder.Shape()->PeekPicture(), nullptr);
}

TEST_F(ShapeTest, EachChangedShapePropertyStreamsAndReadsBack)
{
    struct Case {
        const char* name;
        std::function<void(TDuvShape&)> change;
        // Checks of optional parts look with Peek first, so a part that was not read back fails
        // the case and is neither created with defaults nor used through a null pointer.
        std::function<bool(TDuvShape&)> check;
    };
    // Each name must be the whole output of its change, so a setter that touched a second property
    // would fail. For this reason RoundSize is changed to 0: a value above zero would switch the
    // style too and stream Shape.ShapeStyle as well.
    const Case cases[] = {
        {"Shape.Angle", [](auto& s) { s.SetAngle(30); }, [](auto& s) { return s.Angle() == 30; }},
        {"Shape.Bevel", [](auto& s) { s.SetBevel(bvLowered); }, [](auto& s) { return s.Bevel() == bvLowered; }},
        {"Shape.BevelWidth", [](auto& s) { s.SetBevelWidth(5); }, [](auto& s) { return s.BevelWidth() == 5; }},
        {"Shape.Children",
         [](auto& s) { s.Children()->Add()->Shape()->SetColor(clRed); },
         [](auto& s) {
             // The change does not touch the child's transparency, so the last condition checks
             // that the state Add gives a child is also there after reading.
             return s.Children()->Count() == 1 && s.Children()->Get(0)->Shape()->Color() == clRed &&
                    s.Children()->Get(0)->Shape()->Transparent();
         }},
        {"Shape.ChildLayout", [](auto& s) { s.SetChildLayout(slLeftRight); },
         [](auto& s) { return s.ChildLayout() == slLeftRight; }},
        {"Shape.Color", [](auto& s) { s.SetColor(clYellow); }, [](auto& s) { return s.Color() == clYellow; }},
        {"Shape.Corners.LeftTop.Style", [](auto& s) { s.GetCorners()->LeftTop()->SetStyle(cosBevel); },
         [](auto& s) { return s.PeekCorners() && s.PeekCorners()->LeftTop()->Style() == cosBevel; }},
        {"Shape.Emboss.Visible", [](auto& s) { s.GetEmboss()->SetVisible(true); },
         [](auto& s) { return s.PeekEmboss() && s.PeekEmboss()->Visible(); }},
        {"Shape.Font.Color", [](auto& s) { s.Font()->SetColor(clBlue); },
         [](auto& s) { return s.Font()->Color() == clBlue; }},
        {"Shape.Gradient.Visible", [](auto& s) { s.GetGradient()->SetVisible(true); },
         [](auto& s) { return s.Brush().HasGradient(); }},
        {"Shape.Picture.Mode", [](auto& s) { s.GetPicture()->SetMode(pbmTile); },
         [](auto& s) { return s.PeekPicture() && s.PeekPicture()->Mode() == pbmTile; }},
        {"Shape.RoundSize", [](auto& s) { s.SetRoundSize(0); }, [](auto& s) { return s.RoundSize() == 0; }},
        {"Shape.Shadow.Color", [](auto& s) { s.GetShadow()->SetColor(clGray); },
         [](auto& s) { return s.GetShadow()->Color() == clGray; }},
        {"Shape.Shadow.HorizSize", [](auto& s) { s.GetShadow()->SetHorizSize(6); },
         [](auto& s) { return s.GetShadow()->HorizSize() == 6; }},
        {"Shape.ShapeCallout.PointPosition", [](auto& s) { s.GetShapeCallout()->SetPointPosition(7); },
         [](auto& s) { return s.PeekShapeCallout() && s.PeekShapeCallout()->PointPosition() == 7; }},
        {"Shape.ShapeCallout.Side", [](auto& s) { s.GetShapeCallout()->SetSide(csLeft); },
         [](auto& s) { return s.PeekShapeCallout() && s.PeekShapeCallout()->Side() == csLeft; }},
        {"Shape.ShapeCallout.Width", [](auto& s) { s.GetShapeCallout()->SetWidth(40); },
         [](auto& s) { return s.PeekShapeCallout() && s.PeekShapeCallout()->Width() == 40; }},
        {"Shape.ShapeStyle", [](auto& s) { s.SetShapeStyle(fosEllipse); },
         [](auto& s) { return s.ShapeStyle() == fosEllipse; }},
        {"Shape.Transparent", [](auto& s) { s.SetTransparent(true); }, [](auto& s) { return s.Transparent(); }},
        {"Shape.Visible", [](auto& s) { s.SetVisible(false); }, [](auto& s) { return !s.Visible(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShapeHolder holder;
        c.change(*holder.Shape());
        EXPECT_THAT(StreamedShapeNames(holder), ElementsAre(c.name));
        auto copy = StreamShapeCopy(holder);
        EXPECT_TRUE(c.check(*copy->Shape()));
    }
}

TEST_F(ShapeTest, OldShadowSettingsAreRead)
{
    struct Case {
        std::string lines;
        TColor color;
        int size;
    };
    // The number 65280 is hexadecimal 00FF00, pure green, the same value as clLime. The single old
    // size feeds both directions of the shadow; where it is missing, both keep the default of 3.
    const Case cases[] = {
        {"  Shape.ShadowColor = clRed\r\n  Shape.ShadowSize = 7\r\n", clRed, 7},
        {"  Shape.ShadowColor = 65280\r\n", clLime, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        TShapeHolder holder;
        ReadShapeHolderText(holder, c.lines);
        EXPECT_EQ(holder.Shape()->GetShadow()->Color(), c.color);
        EXPECT_EQ(holder.Shape()->GetShadow()->HorizSize(), c.size);
        EXPECT_EQ(holder.Shape()->GetShadow()->VertSize(), c.size);
    }
}

TEST_F(ShapeTest, AssignCopiesTheFormatAndDropsWhatTheSourceLacks)
{
    TDuvShape source;
    source.SetColor(clNavy);
    source.SetAngle(45);
    source.SetTransparency(20);
    source.GetShapeCallout()->SetSide(csRight);
    source.Children()->Add();
    source.Bounds = {1, 2, 3, 4};
    TDuvShape target;
    // Corners and emboss exist on the target alone, so the copy has to remove them rather than
    // leave them standing. Bounds are not part of the format: the target keeps its empty rectangle
    // and does not take (1,2,3,4).
    target.GetCorners();
    target.GetEmboss()->SetVisible(true);
    target.Assign(&source);
    EXPECT_EQ(target.Color(), clNavy);
    EXPECT_EQ(target.Angle(), 45);
    EXPECT_EQ(target.Transparency(), 20);
    ASSERT_NE(target.PeekShapeCallout(), nullptr);
    EXPECT_EQ(target.PeekShapeCallout()->Side(), csRight);
    EXPECT_EQ(target.Children()->Count(), 1);
    EXPECT_EQ(target.PeekCorners(), nullptr);
    EXPECT_EQ(target.PeekEmboss(), nullptr);
    EXPECT_EQ(target.Bounds, TRect{});
    TDuvPen pen;
    // A source of an unrelated class is refused with an exception and not silently ignored.
    EXPECT_THROW(target.Assign(&pen), std::exception);
}

// Setters switch other values for a user (a rounding makes the outline round, a move makes the
// place custom); a copy sets each value as the source has it.
TEST_F(ShapeTest, ACopyTakesEachValueAsTheSourceHasIt)
{
    struct Case {
        const char* name;
        // Called twice for each case, so source and copy are of the same class. The static_casts
        // in the text cases depend on that.
        std::function<std::unique_ptr<TDuvCustomShape>()> make;
        std::function<void(TDuvCustomShape&)> change;
        std::function<void(const TDuvCustomShape&)> check;
    };
    const Case cases[] = {
        {"a wall rounded but drawn square", [] { return std::make_unique<TChartBackWall>(); },
         [](TDuvCustomShape& s) {
             // The order matters: setting the round size switches the style to rounded, so the
             // square style has to come second. A copy that used the same setters with the style
             // first would come out rounded.
             s.SetRoundSize(10);
             s.SetShapeStyle(fosRectangle);
         },
         [](const TDuvCustomShape& s) {
             EXPECT_EQ(s.RoundSize(), 10);
             EXPECT_EQ(s.ShapeStyle(), fosRectangle);
         }},
        {"a text placed by the layout", [] { return std::make_unique<TTextShape>(); },
         [](TDuvCustomShape& s) { s.Bounds = {5, 6, 50, 60}; },
         [](const TDuvCustomShape& s) { EXPECT_FALSE(static_cast<const TTextShape&>(s).CustomPosition()); }},
        {"a text placed by the user", [] { return std::make_unique<TTextShape>(); },
         [](TDuvCustomShape& s) {
             // SetLeft and SetTop mark the position as custom, whereas the case before writes
             // Bounds directly, which does not.
             static_cast<TTextShape&>(s).SetLeft(5);
             static_cast<TTextShape&>(s).SetTop(6);
         },
         [](const TDuvCustomShape& s) {
             EXPECT_TRUE(static_cast<const TTextShape&>(s).CustomPosition());
             EXPECT_EQ(s.Bounds.Left, 5);
             EXPECT_EQ(s.Bounds.Top, 6);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TDuvCustomShape> source = c.make(), copy = c.make();
        c.change(*source);
        copy->Assign(source.get());
        c.check(*copy);
    }
}

// Each part a copy takes would ask for a repaint of its own; the copy asks the panel once.
TEST_F(ShapeTest, ACopyAsksThePanelForOneRepaint)
{
    TDuvShape source;
    source.SetColor(clNavy);
    source.GetCorners()->LeftTop()->SetStyle(cosBevel);
    source.GetShadow()->SetSize(7);
    source.GetEmboss()->SetVisible(true);
    source.GetShapeCallout()->SetSide(csRight);
    source.Brush().SetColor(clRed);
    source.Frame()->SetWidth(3);
    TDuvShape copy(&panel_);
    enginetest::TCountingWindow window;
    // The window is attached after the copy was made and just before Assign, so nothing earlier is
    // counted. The source has no panel, so its settings cannot add repaints either.
    panel_.SetWindow(&window);
    copy.Assign(&source);
    // The window is a local that is destroyed before the copy and the panel, so the panel must let
    // go of it first.
    panel_.SetWindow(nullptr);
    EXPECT_EQ(window.Repaints, 1);
    EXPECT_EQ(copy.PeekCorners()->LeftTop()->Style(), cosBevel);
    EXPECT_EQ(copy.Frame()->Width(), 3);
}

}  // namespace

namespace {

TEST(DuvShapeTransparency, StaysAPercentageWhateverAStreamHolds)
{
    // A value outside 0 to 100 is moved to the nearer end and not refused: 150 and 300 become 100,
    // and -5 becomes 0.
    struct Case {
        int value;
        int kept;
    };
    const Case cases[] = {{40, 40}, {100, 100}, {150, 100}, {300, 100}, {-5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TShapeHolder holder;
        ReadShapeHolderText(holder, "  Labels.Transparency = " + std::to_string(c.value) + "\r\n");
        EXPECT_EQ(holder.Labels()->Transparency(), c.kept);
    }
}

}  // namespace
