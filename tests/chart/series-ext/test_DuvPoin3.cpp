// Point 3D and bubble 3D series: the depth of a point, null points and the joining line, the
// drop line, drawing order, the pointer style event, ranges, bubble sizes, sources and the
// gallery; chart files with both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvPoin3.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"

using seriestest::TTestChart;

namespace {

// The fixture fixes the three axes to 0 to 10, so added points don't rescale them. Tests add a
// series by name, draw, and compare the recorded calls of that series, or its depth and ranges,
// with positions worked out from the same axes.
class Point3DTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        chart.LeftAxis()->SetMinMax(0, 10);
        chart.BottomAxis()->SetMinMax(0, 10);
        chart.DepthAxis()->SetMinMax(0, 10);
    }
    // Makes a point series unless another class is given. The name has to match the one passed to
    // Calls, and both default to "Cloud".
    template <class S = TPoint3DSeries>
    S* Add(const std::string& name = "Cloud")
    {
        auto* series = new S(&chart);
        series->SetName(name);
        series->SetParentChart(&chart);
        return series;
    }
    // Draws the chart anew and returns the calls recorded for the named series only, so axes and
    // walls don't disturb the comparison.
    std::vector<std::string> Calls(const std::string& name = "Cloud")
    {
        chart.Draw();
        return roundtest::Texts(roundtest::SeriesCalls(chart, name));
    }
    TTestChart chart;
};

// Right and bottom are one more than the half size, because a rectangle call leaves out its last
// column and row. At x = 50 with a half width of 4 it runs from 46 to 55 and covers 46 to 54,
// evenly around 50.
std::string Rect(int x, int y, int h, int v)
{
    return "Rectangle(" + std::to_string(x - h) + "," + std::to_string(y - v) + "," + std::to_string(x + h + 1) + "," +
           std::to_string(y + v + 1) + ")";
}
std::string Move(int x, int y) { return "MoveTo(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
std::string Line(int x, int y) { return "LineTo(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// Pointer, drop line, joining line for each point; a null point is skipped and the next line
// starts from the last drawn point; no drop line where the pointer reaches the axis bottom.
TEST_F(Point3DTest, DrawingOrderNullPointsAndDropLines)
{
    auto* s = Add();
    s->BaseLine()->SetVisible(true);
    s->AddPointXYZ(2, 3, 4, "", clDefault);
    // The colour clNone makes this a null point; its coordinates are valid, so nothing else keeps
    // it from being drawn.
    s->AddPointXYZ(4, 5, 5, "", clNone);
    s->AddPointXYZ(6, 7, 6, "", clDefault);
    s->AddPointXYZ(8, 0, 7, "", clDefault);  // on the axis bottom
    // The drawing comes first, since the pixel positions below are read from the axes as they were
    // laid out for it.
    const std::vector<std::string> drawn = Calls();
    auto X = [&](double v) { return chart.BottomAxis()->CalcPosValue(v); };
    auto Y = [&](double v) { return chart.LeftAxis()->CalcPosValue(v); };
    const int h = s->Pointer().HorizSize(), v = s->Pointer().VertSize();
    // Screen Y grows downwards, so the larger of the two ends is the bottom of the axis, whichever
    // way it runs.
    const int bottom = std::max(chart.LeftAxis()->PixelStart, chart.LeftAxis()->PixelEnd);
    // The drop line starts at the pointer's lower edge, Y + v. The joining line comes after it and
    // runs from the previous drawn point, so the null point at 4 gives one line from 2 to 6. The
    // point at Y = 0 has its pointer past the axis bottom and gets only the joining line.
    const std::vector<std::string> expected{
        Rect(X(2), Y(3), h, v), Move(X(2), Y(3) + v), Line(X(2), bottom),
        Rect(X(6), Y(7), h, v), Move(X(6), Y(7) + v), Line(X(6), bottom), Move(X(2), Y(3)), Line(X(6), Y(7)),
        Rect(X(8), Y(0), h, v), Move(X(6), Y(7)), Line(X(8), Y(0)), "Unclip()"};
    EXPECT_EQ(drawn, expected);
}

TEST_F(Point3DTest, PointDepth)
{
    chart.SetView3D(true);
    auto* s = Add();
    s->AddXYZ(2, 3, 4);
    chart.Draw();
    // The third case must give more than the minimum of 1, otherwise it couldn't be told from the
    // first two.
    ASSERT_GT(chart.DepthAxis()->CalcSizeValue(4) / 2, 1);
    struct Case {
        double DepthSize;
        int Half;
    };
    // Half the depth size lies on each side of the Z position, and never less than 1 pixel, so
    // sizes of 0 and 0.001 still give a point some depth.
    const Case cases[] = {{0, 1}, {0.001, 1}, {4, chart.DepthAxis()->CalcSizeValue(4) / 2}};
    for (const Case& c : cases) {
        s->SetDepthSize(c.DepthSize);
        // The depth is worked out for point 0 directly, so changing the size needs no new drawing.
        s->CalcPointDepth(0);
        EXPECT_EQ(s->MiddleZ, s->CalcZPos(0)) << c.DepthSize;
        EXPECT_EQ(s->StartZ, s->MiddleZ - c.Half) << c.DepthSize;
        EXPECT_EQ(s->EndZ, s->MiddleZ + c.Half) << c.DepthSize;
    }
    s->SetDepthSize(1.5);
    // The range grows by the whole depth size, not by half of it: 4 + 1.5 = 5.5.
    EXPECT_DOUBLE_EQ(s->MaxZValue(), 5.5);
}

// The answer depends on the index, so one drawing shows that the event is asked for each point and
// not once for the series.
struct TCircles {
    TSeriesPointerStyle Get(TChartSeries*, int index) { return index == 0 ? psCircle : psRectangle; }
};

TEST_F(Point3DTest, PointerStyleEvent)
{
    TCircles circles;
    auto* s = Add();
    // The event holds the address of the local object, which has to live until the drawing is
    // done.
    s->OnGetPointerStyle = TOnGetPointerStyle(&circles, &TCircles::Get);
    s->AddXYZ(2, 3, 4);
    s->AddXYZ(5, 6, 7);
    const std::vector<std::string> drawn = Calls();
    EXPECT_EQ(roundtest::Count(drawn, "Ellipse"), 1);
    EXPECT_EQ(roundtest::Count(drawn, "Rectangle"), 1);
}

TEST_F(Point3DTest, HitTestAroundTheProjectedPoint)
{
    auto* s = Add();
    s->AddXYZ(2, 3, 4);
    chart.Draw();
    const int x = chart.BottomAxis()->CalcPosValue(2), y = chart.LeftAxis()->CalcPosValue(3);
    const int h = s->Pointer().HorizSize();
    // The pointer's edge still counts as a hit, and one pixel further does not.
    EXPECT_EQ(s->PointAtScreen(x + h, y), 0);
    EXPECT_EQ(s->PointAtScreen(x + h + 1, y), -1);
}

struct TPointerClicks {
    std::vector<int> Indexes;
    void Clicked(TPoint3DSeries*, int index, int, int) { Indexes.push_back(index); }
};

TEST_F(Point3DTest, ClickOnAPointerReachesItsEvent)
{
    TPointerClicks clicks;
    auto* s = Add();
    s->AddXYZ(2, 3, 4);
    s->AddXYZ(5, 6, 7);
    // A series reports click handlers only when a pointer event is set and the pointer is visible.
    // Hiding the pointer at the end turns the answer back to false although the event is still
    // set.
    EXPECT_FALSE(s->HasClickHandlers());
    s->OnClickPointer = TSeriesClickPointer3DEvent(&clicks, &TPointerClicks::Clicked);
    EXPECT_TRUE(s->HasClickHandlers());
    chart.Draw();
    const int x = chart.BottomAxis()->CalcPosValue(5), y = chart.LeftAxis()->CalcPosValue(6);
    // Two pixels off the centre is still inside the pointer, while point 0 is too far away to be
    // hit there.
    EXPECT_TRUE(s->IsPointHitAt(1, x + 2, y - 2));
    EXPECT_FALSE(s->IsPointHitAt(0, x, y));
    // The last argument decides whether the click reaches the pointer event. The second call
    // passes false, so index 0 must not be recorded.
    s->FireClick(1, mbLeft, {}, x, y, true);
    s->FireClick(0, mbLeft, {}, x, y, false);
    EXPECT_EQ(clicks.Indexes, std::vector<int>{1});
    s->Pointer().SetVisible(false);
    EXPECT_FALSE(s->HasClickHandlers());
}

TEST_F(Point3DTest, LegendShowsThePointerOverTheLine)
{
    auto* s = Add();
    s->SetSeriesColor(0x00AA00);
    s->AddXYZ(2, 3, 4);
    chart.Draw();
    struct Case {
        bool Line;
        std::vector<std::string> Starts;
    };
    // In the rectangle from 50 to 60 the middle is 55, so the line crosses at that height from 100
    // to 120. The pointer comes after it and so lies on top.
    const Case cases[] = {{true, {"MoveTo(100,55)", "LineTo(120,55)", "Rectangle"}}, {false, {"Rectangle"}}};
    for (const Case& c : cases) {
        s->LinePen()->SetVisible(c.Line);
        // The chart was drawn already; without clearing, its lines and pointers would be counted
        // as part of the legend symbol.
        chart.Recording().Calls.clear();
        s->PaintLegendSymbol(-1, TRect{100, 50, 120, 60});
        std::vector<std::string> texts;
        TColor fill = clNone;
        for (const TRecordedCall& call : chart.Recording().Calls) {
            // Lines are kept with their coordinates, but the pointer by name only, as its size in
            // the legend isn't what is tested here.
            if (call.Name == "MoveTo" || call.Name == "LineTo") texts.push_back(call.Text());
            if (call.Name == "Rectangle") {
                texts.push_back("Rectangle");
                fill = call.BrushColor;
            }
        }
        EXPECT_EQ(texts, c.Starts) << c.Line;
        EXPECT_EQ(fill, 0x00AA00) << c.Line;
    }
}

TEST_F(Point3DTest, BubbleSizesDepthAndRanges)
{
    chart.SetView3D(true);
    auto* b = Add<TBubble3DSeries>();
    // The ranges take in the radius: Y reaches from 3 - 1.5 = 1.5 to 7 + 0.5 = 7.5, and Z from 4 -
    // 1.5 = 2.5 to 5.5. The highest Y comes from the smaller bubble, so taking the largest radius
    // alone would be wrong.
    b->AddXYZRadius(2, 3, 4, 1.5);
    b->AddXYZRadius(6, 7, 5, 0.5);
    chart.Draw();
    // The last bubble drawn leaves its size in the pointer.
    EXPECT_EQ(b->Pointer().VertSize(), chart.LeftAxis()->CalcSizeValue(0.5));
    // Both sizes come from the left axis, which keeps a bubble round when the axes have different
    // scales.
    EXPECT_EQ(b->Pointer().HorizSize(), chart.LeftAxis()->CalcSizeValue(0.5));
    EXPECT_DOUBLE_EQ(b->MaxYValue(), 7.5);
    EXPECT_DOUBLE_EQ(b->MinYValue(), 1.5);
    EXPECT_DOUBLE_EQ(b->MaxZValue(), 5.5);
    EXPECT_DOUBLE_EQ(b->MinZValue(), 2.5);
    // Without full rotation the bubble starts at its Z position.
    b->CalcPointDepth(0);
    const int half = chart.DepthAxis()->CalcSizeValue(1.5);
    ASSERT_GT(half, 1);
    EXPECT_EQ(b->StartZ, b->CalcZPos(0));
    // A plain point has its Z position in the middle of its depth. A bubble starts there, so its
    // middle and end lie one and two radii behind it.
    EXPECT_EQ(b->MiddleZ, b->StartZ + half);
    EXPECT_EQ(b->EndZ, b->MiddleZ + half);

    auto* other = Add<TBubble3DSeries>("Other");
    auto* points = Add<TPoint3DSeries>("Points");
    // A bubble series needs radii, so it takes another bubble series as source but not a point
    // series.
    EXPECT_TRUE(b->AcceptsSourceSeries(other));
    EXPECT_FALSE(b->AcceptsSourceSeries(points));
}

// A bubble's pointer is as large as its radius, down to nothing at radius 0; its drop line
// starts where that pointer ends.
TEST_F(Point3DTest, BubbleOfRadiusZeroHasAPointerOfSizeZero)
{
    for (const double radius : {0.0, 0.5, 1.5}) {
        SCOPED_TRACE(radius);
        // Passing null removes and frees the series in the chart, so each round starts empty and
        // can use the name "Cloud" again. Pointers from the round before are no longer valid.
        chart.RemoveAndFreeSeries(nullptr);
        auto* b = Add<TBubble3DSeries>();
        b->BaseLine()->SetVisible(true);
        b->AddXYZRadius(4, 5, 6, radius);
        const std::vector<std::string> drawn = Calls();
        const int x = chart.BottomAxis()->CalcPosValue(4), y = chart.LeftAxis()->CalcPosValue(5);
        const int bottom = std::max(chart.LeftAxis()->PixelStart, chart.LeftAxis()->PixelEnd);
        const int size = chart.LeftAxis()->CalcSizeValue(radius);
        // Only a radius of 0 may give size 0; this also makes sure that 0.5 is large enough to
        // show on this chart.
        EXPECT_EQ(size > 0, radius > 0);
        // Unlike the rectangle, the ellipse is the same distance from the centre on each side,
        // with no extra pixel. At size 0 both corners fall on the point itself.
        const std::string ellipse = "Ellipse(" + std::to_string(x - size) + "," + std::to_string(y - size) + "," +
                                    std::to_string(x + size) + "," + std::to_string(y + size) + ")";
        const std::vector<std::string> expected{ellipse, Move(x, y + size), Line(x, bottom), "Unclip()"};
        EXPECT_EQ(drawn, expected);
    }
    // A plain point series keeps its pointer's own size.
    chart.RemoveAndFreeSeries(nullptr);
    auto* s = Add();
    // A plain pointer is never smaller than 1; the size 0 above is allowed for bubbles only.
    s->Pointer().SetBothSizes(0);
    EXPECT_EQ(s->Pointer().HorizSize(), 1);
}

// Marks stand the callout's arrow length above their points.
TEST_F(Point3DTest, MarksRiseByTheArrowLength)
{
    chart.SetView3D(true);
    for (const bool bubble : {false, true}) {
        SCOPED_TRACE(bubble ? "bubbles" : "points");
        chart.RemoveAndFreeSeries(nullptr);
        TPoint3DSeries* s = bubble ? Add<TBubble3DSeries>() : Add<TPoint3DSeries>();
        // The two kinds are filled by different calls, as only a bubble takes a radius.
        if (auto* b = dynamic_cast<TBubble3DSeries*>(s))
            b->AddXYZRadius(4, 5, 6, 0.5);
        else
            s->AddXYZ(4, 5, 6);
        s->Marks().SetVisible(true);
        // Each call sets the length and draws again before it reads the mark's position. A missing
        // position gives -1, which the check on the flat mark below would catch.
        auto markTop = [&](int length) {
            s->Marks().SetArrowLength(length);
            chart.Draw();
            const TSeriesMarkPosition* p = s->Marks().Positions().PositionAt(0);
            return p ? p->LeftTop.Y : -1;
        };
        const int flat = markTop(0);
        ASSERT_GT(flat, 0);
        // Y grows downwards, so a longer arrow gives a smaller top: if the mark starts at 100 with
        // length 0, a length of 20 puts it at 80.
        for (const int length : {8, 20, 35}) EXPECT_EQ(markTop(length), flat - length) << length;
    }
}

TEST_F(Point3DTest, GalleryShapesOnlyForPoints)
{
    for (const bool bubble : {false, true}) {
        TPoint3DSeries* s = bubble ? Add<TBubble3DSeries>("B") : Add<TPoint3DSeries>("P");
        std::vector<std::string> captions;
        s->ListSubGalleryStyles([&](const std::string& c) { captions.push_back(c); });
        const bool hasShapes = std::find(captions.begin(), captions.end(), "Triangle") != captions.end();
        EXPECT_EQ(hasShapes, !bubble);
        // Captions are read up to index 8, so there must be at least nine before they are indexed.
        ASSERT_GE(captions.size(), 9u);
        EXPECT_EQ(captions[2], "No Point");
        EXPECT_EQ(captions[8], "No Border");
        // The number is the style's place in the list of captions. Style 3 shows the drop line for
        // both kinds, while style 10, the triangle, is applied only to points, as bubbles list no
        // shapes.
        s->ApplySubGalleryStyle(3);
        EXPECT_TRUE(s->BaseLine()->Visible());
        if (!bubble) {
            s->ApplySubGalleryStyle(10);
            EXPECT_EQ(s->Pointer().Style(), psTriangle);
        }
    }
}

TEST(Point3DFiles, SaveLoadSaveGivesTheSameBytes)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool text : {false, true}) {
        TChart chart;
        auto* points = new TPoint3DSeries(&chart);
        points->SetName("Cloud1");
        points->SetParentChart(&chart);
        points->BaseLine()->SetVisible(true);
        points->SetDepthSize(2.5);
        points->SetLineTransparency(40);
        for (int i = 0; i < 4; ++i) points->AddXYZ(i, 2 * i, 3 + i);
        auto* bubbles = new TBubble3DSeries(&chart);
        bubbles->SetName("Bubbles1");
        bubbles->SetParentChart(&chart);
        for (int i = 0; i < 3; ++i) bubbles->AddXYZRadius(i, i + 1, i + 2, 0.25 * (i + 1));
        // Both saves use the same format, text or binary, so they can be compared byte for byte.
        // Equal bytes alone wouldn't show a value that both saves leave out, which is why single
        // properties are checked after loading.
        const std::string first = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream in(first);
        LoadChartFromStream(loaded, in);
        // The count has to be right before series 0 and 1 are fetched.
        ASSERT_EQ(loaded.CountSeries(), 2);
        EXPECT_EQ(toolstest::Saved(loaded, text), first) << text;
        auto* p = dynamic_cast<TPoint3DSeries*>(loaded.GetSeries(0));
        auto* b = dynamic_cast<TBubble3DSeries*>(loaded.GetSeries(1));
        // The cast gives null if the series came back as another class, and going on would use
        // that null pointer.
        ASSERT_NE(p, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_DOUBLE_EQ(p->DepthSize(), 2.5);
        EXPECT_EQ(p->LineTransparency(), 40);
        EXPECT_TRUE(p->BaseLine()->Visible());
        ASSERT_EQ(b->RadiusValues()->Count(), 3);
        // The third bubble was added with radius 0.25 x 3 = 0.75 and Z 2 + 2 = 4.
        EXPECT_DOUBLE_EQ(b->RadiusValues()->GetValueAt(2), 0.75);
        EXPECT_DOUBLE_EQ(b->ZValues()->GetValueAt(2), 4);
    }
}

// A seed of the error series' fuzz target: points of no size and of a huge one, NaN radii.
TEST(Point3DFiles, FuzzSeedIsCurrentChart)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    auto* points = new TPoint3DSeries(&chart);
    points->SetName("Cloud1");
    points->SetParentChart(&chart);
    // The value is still a finite double, but multiplying it by another large one would overflow
    // to infinity.
    points->SetDepthSize(1e300);
    points->BaseLine()->SetVisible(true);
    // The first point is at 0, 0, 0; the others have huge Y values and a Z below zero.
    for (int i = 0; i < 3; ++i) points->AddXYZ(i, 1e200 * i, -i);
    auto* bubbles = new TBubble3DSeries(&chart);
    bubbles->SetName("Bubbles1");
    bubbles->SetParentChart(&chart);
    // The three bubbles have a radius that is not a number, a huge negative one and zero, each at
    // an ordinary position, so the radius is the one unusual value.
    bubbles->AddXYZRadius(1, 2, 3, std::numeric_limits<double>::quiet_NaN());
    bubbles->AddXYZRadius(2, 3, 4, -1e300);
    bubbles->AddXYZRadius(3, 4, 5, 0);
    // The seed depends on this chart, so a change to the names, values or order of the series
    // above has to go together with the stored seed.
    seriesexttest::ExpectFuzzSeeds(chart, "fuzz_ErrorSeries", "points-3d");
}

}  // namespace
