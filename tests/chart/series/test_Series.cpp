// Line, point and area series: what they draw (as call tables on the recording canvas),
// stacking, value ranges, margins, hit tests, legend symbols, copying, streaming and the gallery.
#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <cstdlib>
#include <set>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesPie.h"
#include "support/TestSupport.h"
#include "support_SeriesTest.h"

using namespace seriestest;

namespace {

// A chart with fixed axes 0 .. 4 and 0 .. 4 on the recording canvas.
class SeriesCoreTest : public ::testing::Test {
protected:
    // Starts the series modules before a test builds a series, then pins both axes. With fixed
    // limits the scale does not follow the points a test adds, so an expected pixel can be worked
    // out from a value alone.
    void SetUp() override
    {
        StartSeriesModules();
        chart.BottomAxis()->SetMinMax(0, 4);
        chart.LeftAxis()->SetMinMax(0, 4);
    }

    // Builds a series owned by the chart, puts it on the chart and then adds the points. The title
    // becomes the component's name, and that is also the group name by which Drawn and Calls find
    // the series' calls. A test that loops with one title must therefore free the series at the
    // end of each pass.
    template <class S>
    S* Make(const std::string& title, std::initializer_list<std::pair<double, double>> points)
    {
        auto* series = new S(&chart);
        series->SetName(title);
        series->SetParentChart(&chart);
        for (const auto& [x, y] : points) series->AddPointXY(x, y);
        return series;
    }

    // X, Y and P ask the axes where a value lies at this moment. Tests that compare with recorded
    // calls use them after Draw, so that both sides come from the same layout.
    int X(double value) const { return chart.BottomAxis()->CalcXPosValue(value); }
    int Y(double value) const { return chart.LeftAxis()->CalcYPosValue(value); }
    // Gives a point in the "x:y" form that polygons and planes are recorded in. MoveTo and LineTo
    // record their two numbers with a comma, so tests of plain lines replace the colon before they
    // compare.
    std::string P(double x, double y) const { return PointArg(X(x), Y(y)); }

    // The calls the series made, only those named; "Name(args)" each.
    std::vector<std::string> Drawn(const std::string& title, std::set<std::string> names)
    {
        // Keeps the calls in the order they were drawn, so comparing the result with a list checks
        // the sequence as well as the arguments.
        std::vector<std::string> out;
        for (const TRecordedCall& call : enginetest::GroupCalls(chart.Recording().Calls, title))
            if (names.count(call.Name)) out.push_back(call.Text());
        return out;
    }
    // Returns the whole records, for tests that also need a call's pen colour, brush colour or
    // transparency, which Text() is not used for here.
    std::vector<TRecordedCall> Calls(const std::string& title)
    {
        return enginetest::GroupCalls(chart.Recording().Calls, title);
    }

    // Google Test builds a new fixture for each test, so axis limits, the 3D setting and series do
    // not pass from one test to the next. They do last through the loops within one test.
    TTestChart chart;
};

// The two calls a plain 2D line consists of. A segment shows up as one MoveTo followed by one
// LineTo.
const std::set<std::string> kLines{"MoveTo", "LineTo"};

// ---------------------------------------------------------------- 2D lines

TEST_F(SeriesCoreTest, LinesRunStraightOrAsStairs)
{
    // Stairs put one corner between (0,1) and (1,3). Normal stairs run first and then rise, so the
    // corner is (1,1); inverted stairs rise first, so it is (0,3).
    struct TCase {
        const char* name;
        bool stairs, inverted;
        std::vector<std::pair<double, double>> corners;  // between the two points
    } const cases[] = {
        {"plain", false, false, {}},
        {"stairs", true, false, {{1, 1}}},
        {"inverted stairs", true, true, {{0, 3}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* line = Make<TLineSeries>("Line", {{0, 1}, {1, 3}});
        line->SetStairs(c.stairs);
        line->SetInvertedStairs(c.inverted);
        chart.Draw();
        std::vector<std::string> expected{"MoveTo(" + P(0, 1) + ")"};
        for (const auto& [x, y] : c.corners) expected.push_back("LineTo(" + P(x, y) + ")");
        expected.push_back("LineTo(" + P(1, 3) + ")");
        // P writes "x:y" while the line calls are recorded as "x,y".
        for (auto& text : expected) std::replace(text.begin(), text.end(), ':', ',');
        EXPECT_EQ(Drawn("Line", kLines), expected);
        // The next pass makes a series of the same name. Were this one still on the chart, its
        // calls would be found in the same group and the comparison would fail.
        FreeComponent(line);
    }
}

TEST_F(SeriesCoreTest, NullPointsBreakBridgeOrCountByTreatNulls)
{
    struct TCase {
        TTreatNullsStyle treat;
        std::vector<std::string> lines;
    };
    // The two calls of one segment between the given points, with the colons turned into commas as
    // the canvas records them.
    auto line = [](const std::string& a, const std::string& b) {
        std::string from = a, to = b;
        std::replace(from.begin(), from.end(), ':', ',');
        std::replace(to.begin(), to.end(), ':', ',');
        return std::vector<std::string>{"MoveTo(" + from + ")", "LineTo(" + to + ")"};
    };
    auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    for (const TTreatNullsStyle treat : {tnDontPaint, tnSkip, tnIgnore}) {
        SCOPED_TRACE(static_cast<int>(treat));
        auto* series = Make<TLineSeries>("Line", {{0, 1}, {1, 3}, {2, 2}});
        // The middle point becomes null and so touches both segments. That makes the three
        // treatments give three different results: no segment, one bridge, or two ordinary
        // segments.
        series->SetNull(1);
        series->SetTreatNulls(treat);
        chart.Draw();
        // The rows have to stand in the order of the enum's values, because the expectation below
        // picks its row by cases[treat] and does not search the treat field. The table is built
        // after Draw since P needs the drawn layout.
        const TCase cases[] = {
            {tnDontPaint, {}},
            {tnSkip, line(P(0, 1), P(2, 2))},
            {tnIgnore, joined(line(P(0, 1), P(1, 3)), line(P(1, 3), P(2, 2)))},
        };
        EXPECT_EQ(Drawn("Line", kLines), cases[treat].lines);
        FreeComponent(series);
    }
}

TEST_F(SeriesCoreTest, AFirstNullPointWithSkipStandsAtTheNextPoint)
{
    auto* series = Make<TLineSeries>("Line", {{0, 1}, {1, 3}, {2, 2}});
    series->SetNull(0);
    series->SetTreatNulls(tnSkip);
    series->Pointer().SetVisible(true);
    chart.Draw();
    // No segment from the null point; its pointer stands on point 1, in point 1's colour.
    const auto lines = Drawn("Line", kLines);
    // Two calls are one segment, from point 1 to point 2. A segment from the null point would make
    // it four.
    ASSERT_EQ(lines.size(), 2u);
    std::string from = P(1, 3);
    std::replace(from.begin(), from.end(), ':', ',');
    EXPECT_EQ(lines[0], "MoveTo(" + from + ")");
    const auto rects = Drawn("Line", {"Rectangle"});
    // Three pointers are drawn although point 0 is null. The first two have the same rectangle
    // because point 0 borrows the place of point 1.
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], rects[1]);
}

TEST_F(SeriesCoreTest, EachSegmentTakesItsEndPointsColourWithColorEachLine)
{
    for (const bool eachLine : {true, false}) {
        auto* series = Make<TLineSeries>("Line", {{0, 1}, {1, 3}, {2, 2}});
        series->SetSeriesColor(clBlack);
        // Points 1 and 2 get colours of their own and point 0 keeps the series' colour. A segment
        // coloured by its start point would thus give black and red instead of the expected red
        // and blue.
        series->SetPointColor(1, clRed);
        series->SetPointColor(2, clBlue);
        series->SetColorEachLine(eachLine);
        chart.Draw();
        std::vector<TColor> colors;
        for (const TRecordedCall& call : Calls("Line"))
            if (call.Name == "LineTo") colors.push_back(call.PenColor);
        // Three points make two segments. With ColorEachLine off both take the series' black, even
        // though the points still have their own colours.
        const std::vector<TColor> expected = eachLine ? std::vector<TColor>{clRed, clBlue} : std::vector<TColor>{clBlack, clBlack};
        EXPECT_EQ(colors, expected) << eachLine;
        FreeComponent(series);
    }
}

TEST_F(SeriesCoreTest, PointersSitInsideTheSegmentsBeforeOrAfterTheLine)
{
    for (const bool behind : {false, true}) {
        auto* series = Make<TLineSeries>("Line", {{0, 1}, {1, 3}, {2, 2}});
        series->Pointer().SetVisible(true);
        series->SetPointerBehind(behind);
        chart.Draw();
        std::string order;
        // Turns the calls into one letter each: L for a LineTo and P for a pointer's Rectangle.
        // The string then shows how segments and pointers alternate.
        for (const std::string& call : Drawn("Line", {"LineTo", "Rectangle"})) order += call[0] == 'L' ? "L" : "P";
        // Two segments and three pointers are drawn in either case. With the pointer behind, the
        // drawing starts with a pointer and ends with one, PLPLP; otherwise a segment comes first
        // and the last two pointers follow each other, LPLPP.
        EXPECT_EQ(order, behind ? "PLPLP" : "LPLPP") << behind;
        FreeComponent(series);
    }
}

TEST_F(SeriesCoreTest, PolylineStyleDrawsTheWholeLineInOneCall)
{
    auto* series = Make<TLineSeries>("Line", {{0, 1}, {1, 3}, {2, 2}});
    series->SetDrawStyle(dsAll);
    series->SetStairs(true);
    chart.Draw();
    // Each step adds its corner to the one polyline, so three points become five: (0,1), (1,1),
    // (1,3), (2,3), (2,2). The check after it makes sure that the line is not drawn segment by
    // segment as well.
    EXPECT_EQ(Drawn("Line", {"Polyline"}),
              std::vector<std::string>{"Polyline([" + P(0, 1) + " " + P(1, 1) + " " + P(1, 3) + " " + P(2, 3) + " " +
                                       P(2, 2) + "])"});
    EXPECT_TRUE(Drawn("Line", kLines).empty());
}

// ---------------------------------------------------------------- 3D ribbons and bands

TEST_F(SeriesCoreTest, In3DEachSegmentIsARibbonAndLineHeightAddsABand)
{
    chart.SetView3D(true);
    // Height 0 must give ribbons alone; height 5 must give the same ribbons plus a band below each
    // segment.
    for (const int height : {0, 5}) {
        auto* series = Make<TLineSeries>("Line", {{0, 1}, {1, 3}, {2, 2}});
        series->SetLineHeight(height);
        chart.Draw();
        const auto ribbons = Drawn("Line", {"PlaneWithZ"});
        ASSERT_EQ(ribbons.size(), 2u);
        // The series' depth range is read after Draw, as the ribbons and the cap were recorded
        // with the values in force while drawing.
        const std::string z = std::to_string(series->StartZ) + "," + std::to_string(series->EndZ);
        EXPECT_EQ(ribbons[0], "PlaneWithZ(" + P(0, 1) + "," + P(1, 3) + "," + z + ")");
        const auto bands = Drawn("Line", {"PlaneFour3D"});
        const auto caps = Drawn("Line", {"PlaneAtX"});
        if (height == 0) {
            EXPECT_TRUE(bands.empty());
            EXPECT_TRUE(caps.empty());
        } else {
            // One band per segment, and the second is compared. Screen y grows downwards, so the
            // band's lower edge lies at Y + 5; it goes along the line from (1,3) to (2,2) and back
            // 5 pixels lower, flat at the series' StartZ.
            ASSERT_EQ(bands.size(), 2u);
            EXPECT_EQ(bands[1], "PlaneFour3D(" + P(1, 3) + "," + P(2, 2) + "," + PointArg(X(2), Y(2) + 5) + "," +
                                    PointArg(X(1), Y(3) + 5) + "," + std::to_string(series->StartZ) + ")");
            // Just one cap is drawn for the whole series. It closes the band at the last point, x
            // = 2, from the line down to 5 pixels below it and across the full depth of the
            // series.
            EXPECT_EQ(caps, std::vector<std::string>{"PlaneAtX(" + std::to_string(X(2)) + "," + std::to_string(Y(2)) +
                                                      "," + std::to_string(Y(2) + 5) + "," + z + ")"});
        }
        FreeComponent(series);
    }
}

// ---------------------------------------------------------------- shadow and emboss

TEST_F(SeriesCoreTest, ShadowAndEmbossDrawTheWholeSeriesAgainMovedInTheirColour)
{
    // The offsets follow from the sizes set in the loop. A shadow of 3 by 2 lies right of and
    // below the series at (3, 2), while an emboss of 2 by 1 goes the other way, to (-2, -1). The
    // hidden shadow has sizes too but must draw nothing extra.
    struct TCase {
        const char* name;
        bool area, emboss, visible;
        int dx, dy;  // where the extra pass lies; none when both are 0
    } const cases[] = {
        {"line shadow", false, false, true, 3, 2},
        {"line emboss", false, true, true, -2, -1},
        {"hidden shadow", false, false, false, 0, 0},
        {"area shadow", true, false, true, 3, 2},
        {"area emboss", true, true, true, -2, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast gives the conditional expression the type of the common base. Pointers to two
        // sibling classes have no common type of their own, so it would not compile without it.
        TCustomSeries* series = c.area ? static_cast<TCustomSeries*>(Make<TAreaSeries>("S", {{1, 1}, {2, 3}}))
                                       : Make<TLineSeries>("S", {{1, 1}, {2, 3}});
        series->SetSeriesColor(clRed);
        // Lines show their pointers so that the test can count them: two points give two
        // rectangles, and an extra pass that drew pointers too would give four.
        series->Pointer().SetVisible(!c.area);
        // Shadow and emboss are set through the same base class, so the calls below serve both.
        TDuvShadow& effect = c.emboss ? static_cast<TDuvShadow&>(series->Emboss()) : series->Shadow();
        effect.SetVisible(c.visible);
        effect.SetHorizSize(c.emboss ? 2 : 3);
        effect.SetVertSize(c.emboss ? 1 : 2);
        effect.SetColor(clGray);
        chart.Draw();
        auto moved = [&](double x, double y) { return PointArg(X(x) + c.dx, Y(y) + c.dy); };
        // Expects one segment at the places that the given function returns. The colour is added
        // to each text so that the extra pass and the real line can be told apart even by colour
        // alone.
        auto lineCalls = [&](auto at, TColor color) {
            std::string a = at(1, 1), b = at(2, 3);
            std::replace(a.begin(), a.end(), ':', ',');
            std::replace(b.begin(), b.end(), ':', ',');
            return std::vector<std::string>{"MoveTo(" + a + ")/" + std::to_string(color), "LineTo(" + b + ")/" + std::to_string(color)};
        };
        std::vector<std::string> drawn, expected;
        for (const TRecordedCall& call : Calls("S")) {
            // A line takes its colour from the pen and an area from the brush, so each kind is
            // noted with the one that matters for it.
            if (!c.area && kLines.count(call.Name)) drawn.push_back(call.Text() + "/" + std::to_string(call.PenColor));
            if (c.area && call.Name == "Polygon") drawn.push_back(call.Text() + "/" + std::to_string(call.BrushColor));
        }
        const bool pass = c.dx != 0 || c.dy != 0;
        if (c.area) {
            const int origin = chart.LeftAxis()->PixelEnd;
            // The outline starts on the axis' end pixel, goes up to the two points and comes back
            // down. In the extra pass the foot moves by dy as well, so the whole shape is shifted
            // and not just its upper edge.
            auto polygon = [&](int dx, int dy, TColor color) {
                return "Polygon([" + PointArg(X(1) + dx, origin + dy) + " " + PointArg(X(1) + dx, Y(1) + dy) + " " +
                       PointArg(X(2) + dx, Y(3) + dy) + " " + PointArg(X(2) + dx, origin + dy) + "])/" + std::to_string(color);
            };
            // The extra pass is expected first, since it has to lie beneath the series in its own
            // colour.
            if (pass) expected.push_back(polygon(c.dx, c.dy, clGray));
            expected.push_back(polygon(0, 0, clRed));
        } else {
            if (pass) expected = lineCalls(moved, clGray);
            for (const std::string& call : lineCalls([&](double x, double y) { return P(x, y); }, clRed)) expected.push_back(call);
        }
        EXPECT_EQ(drawn, expected);
        // The pass hides the pointers and gives the axes their pixels back.
        EXPECT_EQ(Drawn("S", {"Rectangle"}).size(), c.area ? 0u : 2u);
        // 4 is the axis' maximum and so belongs on its first pixel. If the pass left its shift in
        // the axis, the two would differ by dy.
        EXPECT_EQ(chart.LeftAxis()->CalcYPosValue(4), chart.LeftAxis()->PixelStart);
        // The pass may hide the pointers only while it draws; the setting itself has to be as the
        // test left it.
        EXPECT_TRUE(series->Pointer().Visible() != c.area);
        series->Free();
    }
}

// ---------------------------------------------------------------- visual objects

// A visual object that fills its box with a rectangle in the colour it was given and notes the
// template points it hears.
class TBoxVisual : public TComponent, public TSeriesVisual {
    QB_CLASS(TBoxVisual, TComponent)
public:
    explicit TBoxVisual(TComponent* owner = nullptr) : TComponent(owner) {}
    // Nothing is copied from another box visual. Sources of other kinds go to the base class.
    void Assign(const TPersistent* source) override
    {
        if (!dynamic_cast<const TBoxVisual*>(source)) TComponent::Assign(source);
    }
    // Keeps the box and colour because DrawVisual is given neither, so a format call has to come
    // before the drawing. It also notes depth, pen width and transparency, one entry per call,
    // which lets a test count the calls.
    void FormatVisual(const TRect& box, int z0, int z1, const TDuvPen& pen, const TDuvBrush&, int transparency,
                      TColor color) override
    {
        box_ = box;
        color_ = color;
        Formats.push_back(std::to_string(z0) + ".." + std::to_string(z1) + " pen " + std::to_string(pen.Width()) +
                          " transparency " + std::to_string(transparency));
    }
    // Draws through the ordinary canvas, so the visual appears in the recording as a Rectangle
    // with its brush colour, in the same group as the series' other calls.
    void DrawVisual(TCanvas3D& canvas) override
    {
        canvas.Brush().SetColor(color_);
        canvas.Rectangle(box_.Left, box_.Top, box_.Right, box_.Bottom);
    }
    // The coordinates are cut to whole pixels, so they can be compared with the axes' integer
    // positions.
    void VisualPoint(TCanvas3D&, TColor color, double x, double y) override
    {
        Points.push_back(std::to_string(color) + "@" + std::to_string(static_cast<int>(x)) + ":" +
                         std::to_string(static_cast<int>(y)));
    }
    std::vector<std::string> Formats, Points;

private:
    TRect box_;
    TColor color_ = clNone;
};

TEST_F(SeriesCoreTest, VisualPointersDrawTheirVisualInThePointerBox)
{
    auto* series = Make<TPointSeries>("P", {{1, 1}, {2, 3}, {3, 2}});
    series->SetSeriesColor(clRed);
    series->SetTransparency(20);
    series->Pointer().SetStyle(psVisual);
    series->Pointer().SetHorizSize(4);
    series->Pointer().SetVertSize(3);
    TScopedComponent<TBoxVisual> first, third;
    // Visuals are put at 0 and 2, leaving index 1 empty, to show that they belong to points by
    // index and are not handed out in turn.
    series->Visuals()->PutVisual(0, &first);
    series->Visuals()->PutVisual(2, &third);
    series->SetPointColor(2, clBlue);
    chart.Draw();
    // The second point has no visual and so no pointer.
    std::vector<std::string> drawn;
    for (const TRecordedCall& call : Calls("P"))
        if (call.Name == "Rectangle") drawn.push_back(call.Text() + "/" + std::to_string(call.BrushColor));
    // The pointer's sizes count from its centre, so 4 by 3 gives a box of 8 by 6 pixels around the
    // point.
    auto box = [&](double x, double y, TColor color) {
        return "Rectangle(" + std::to_string(X(x) - 4) + "," + std::to_string(Y(y) - 3) + "," + std::to_string(X(x) + 4) +
               "," + std::to_string(Y(y) + 3) + ")/" + std::to_string(color);
    };
    // Point 0 takes the series' red and point 2 its own blue: the colour of the point, not of the
    // visual, is what arrives.
    EXPECT_EQ(drawn, (std::vector<std::string>{box(1, 1, clRed), box(3, 2, clBlue)}));
    const std::string depth = std::to_string(series->Pointer().StartZ()) + ".." + std::to_string(series->Pointer().EndZ());
    // One entry means that the visual was formatted once in the drawing. The depth is the
    // pointer's and the 20 is the transparency set on the series.
    EXPECT_EQ(first.Formats, std::vector<std::string>{depth + " pen 1 transparency 20"});
    // Takes the visuals off the series first. They are local objects that end with this test, so
    // the series should not be left pointing at them.
    series->Visuals()->Clear();
    series->Free();
}

TEST_F(SeriesCoreTest, AVisualsTemplateTakesTheSeriesBoxAndItsPointsInsteadOfShadowAndRibbons)
{
    for (const bool view3D : {false, true}) {
        SCOPED_TRACE(view3D ? "3D" : "2D");
        chart.SetView3D(view3D);
        auto* series = Make<TLineSeries>("L", {{1, 1}, {2, 3}, {3, 2}});
        series->SetSeriesColor(clRed);
        series->SetPointColor(1, clBlue);
        // A shadow is asked for so that its absence below shows something: with the template set,
        // no second pass may appear.
        series->Shadow().SetSize(3);
        TScopedComponent<TBoxVisual> visual;
        series->Visuals()->SetTemplate(&visual);
        chart.Draw();
        const int h = chart.Height();
        // The template hears its points with y counted from the bottom of the chart, hence the
        // height minus the screen position. In a chart 200 high a point at screen row 50 arrives
        // as 150. Points without a colour of their own arrive as clDefault.
        auto point = [&](TColor color, double x, double y) {
            return std::to_string(color) + "@" + std::to_string(X(x)) + ":" + std::to_string(h - Y(y));
        };
        EXPECT_EQ(visual.Points, (std::vector<std::string>{point(clDefault, 1, 1), point(clBlue, 2, 3), point(clDefault, 3, 2)}));
        // The template is formatted once for the whole series, not once for each point.
        ASSERT_EQ(visual.Formats.size(), 1u);
        // The box runs from the first to the last point and from the largest to the smallest value.
        const std::vector<TRecordedCall> calls = Calls("L");
        // The line's pointers were not switched on, so the first rectangle in the group is the one
        // the template draws.
        const auto box = std::find_if(calls.begin(), calls.end(), [](const TRecordedCall& c) { return c.Name == "Rectangle"; });
        ASSERT_NE(box, calls.end());
        EXPECT_EQ(box->Text(), "Rectangle(" + std::to_string(X(1)) + "," + std::to_string(Y(3)) + "," +
                                   std::to_string(X(3)) + "," + std::to_string(Y(1)) + ")");
        EXPECT_EQ(box->BrushColor, clRed);
        // No shadow pass, and in 3D no ribbons: the template stands in for them.
        EXPECT_EQ(Drawn("L", kLines).size(), view3D ? 0u : 4u);
        EXPECT_TRUE(Drawn("L", {"PlaneWithZ"}).empty());
        // Clears the template before the local visual goes out of scope at the end of the pass.
        series->Visuals()->SetTemplate(nullptr);
        series->Free();
    }
}

// ---------------------------------------------------------------- areas

TEST_F(SeriesCoreTest, AreasFillDownToTheAxisOrToYOrigin)
{
    // The wider axis holds the values 20 and 30 and the origin 10, so that the origin falls inside
    // the axis and not on its end.
    chart.LeftAxis()->SetMinMax(0, 40);
    for (const bool useOrigin : {false, true}) {
        auto* area = Make<TAreaSeries>("Area", {{0, 20}, {1, 30}});
        area->SetUseYOrigin(useOrigin);
        area->SetYOrigin(10);
        chart.Draw();
        // YOrigin is 10 in both passes, but it counts only when UseYOrigin is on. Without it the
        // fill goes down to the axis' end pixel.
        const int origin = useOrigin ? Y(10) : chart.LeftAxis()->PixelEnd;
        EXPECT_EQ(Drawn("Area", {"Polygon"}),
                  std::vector<std::string>{"Polygon([" + PointArg(X(0), origin) + " " + P(0, 20) + " " + P(1, 30) + " " +
                                           PointArg(X(1), origin) + "])"})
            << useOrigin;
        // An origin in use belongs to the value range: the smallest value is then 10, below the
        // lowest point at 20.
        EXPECT_EQ(area->MinYValue(), useOrigin ? 10 : 20);
        FreeComponent(area);
    }
}

// The series' Transparency reaches every filled piece of an area, however it is drawn.
TEST_F(SeriesCoreTest, AnAreasTransparencyReachesEveryPieceItFills)
{
    struct TCase {
        const char* name;
        bool view3D;
        TCustomSeriesDrawStyle style;
    } const cases[] = {
        {"2D segments", false, dsSegments},
        {"2D one polygon", false, dsAll},
        {"3D segments", true, dsSegments},
    };
    chart.LeftAxis()->SetMinMax(0, 40);
    for (const TCase& c : cases) {
        chart.SetView3D(c.view3D);
        auto* area = Make<TAreaSeries>("Area", {{0, 20}, {1, 30}, {2, 25}});
        area->SetDrawStyle(c.style);
        area->SetTransparency(40);
        chart.Draw();
        // Counts the filled pieces, since the colour check sits inside the loop and would pass
        // unnoticed if no call matched.
        int fills = 0;
        for (const TRecordedCall& call : Calls("Area"))
            if (call.Name.find("Polygon") != std::string::npos || call.Name.find("Plane") != std::string::npos) {
                // Matching part of the name takes in polygons as well as the various plane calls
                // used in 3D.
                ++fills;
                EXPECT_EQ(call.Transparency, 40) << c.name << ": " << call.Text();
            }
        EXPECT_GT(fills, 0) << c.name;
        FreeComponent(area);
    }
    chart.SetView3D(false);
}

// ---------------------------------------------------------------- stacking

TEST_F(SeriesCoreTest, StackedSeriesStandOnTheOnesBefore)
{
    chart.LeftAxis()->SetMinMax(0, 100);
    auto* a = Make<TAreaSeries>("A", {{0, 10}, {1, 0}, {2, 30}});
    auto* b = Make<TAreaSeries>("B", {{0, 30}, {1, 0}, {2, 10}});
    // Set on one area only. The next check comes before any Draw, so the setting has to spread to
    // the other area at once and not while drawing.
    a->SetMultiArea(maStacked);
    EXPECT_EQ(b->Stacked(), cssStack);
    chart.Draw();
    // The second series starts where the first ends: at index 0 it runs from 10 to 10 + 30 = 40.
    // Its largest value is the stacked 40, not its own 30.
    EXPECT_EQ(b->GetPointScreenY(0), Y(40));
    EXPECT_EQ(b->GetOriginPos(0), Y(10));
    EXPECT_EQ(b->MaxYValue(), 40);
    EXPECT_EQ(a->GetOriginPos(0), Y(0));

    a->SetMultiArea(maStacked100);
    EXPECT_EQ(b->MultiArea(), maStacked100);
    chart.Draw();
    // Each index is scaled to its own total. At index 0 that is 10 + 30 = 40, so the first area
    // ends at 10 / 40 = 25 and the second at 100; at index 2 the total is 40 again and the second
    // ends at 100 too.
    EXPECT_EQ(b->GetPointScreenY(0), Y(100));
    EXPECT_EQ(a->GetPointScreenY(0), Y(25));
    EXPECT_EQ(b->GetPointScreenY(2), Y(100));
    EXPECT_EQ(b->MaxYValue(), 100);
    // Every value at index 1 is 0: the axis' end pixel.
    EXPECT_EQ(a->GetPointScreenY(1), chart.LeftAxis()->PixelEnd);
    EXPECT_EQ(b->GetPointScreenY(1), chart.LeftAxis()->PixelEnd);
}

TEST_F(SeriesCoreTest, StackingSpreadsToTheSameClassFamilyOnly)
{
    auto* line1 = Make<TLineSeries>("L1", {{0, 1}});
    auto* line2 = Make<TLineSeries>("L2", {{0, 1}});
    auto* area = Make<TAreaSeries>("A", {{0, 1}});
    // The other line follows, but the area keeps cssNone although it shares the chart.
    line1->SetStacked(cssStack);
    EXPECT_EQ(line2->Stacked(), cssStack);
    EXPECT_EQ(area->Stacked(), cssNone);
}

TEST_F(SeriesCoreTest, StackGroupsKeepAreasApart)
{
    chart.SetView3D(true);
    chart.LeftAxis()->SetMinMax(0, 100);
    auto* a = Make<TAreaSeries>("A", {{0, 10}});
    auto* b = Make<TAreaSeries>("B", {{0, 30}});
    auto* c = Make<TAreaSeries>("C", {{0, 5}});
    a->SetMultiArea(maStacked);
    // Moves the middle area to a group of its own. The other two stay together and stack as if it
    // were not between them: 10 + 5 = 15, while the area in group 1 stands alone at 30.
    b->SetStackGroup(1);
    chart.Draw();
    EXPECT_EQ(b->GetPointScreenY(0), Y(30));
    EXPECT_EQ(c->GetPointScreenY(0), Y(15));
    // A group also shares its place in depth: stacked areas lie in one slot and another group gets
    // a different one.
    EXPECT_NE(a->DepthSlot, b->DepthSlot);
    EXPECT_EQ(a->DepthSlot, c->DepthSlot);
}

// ---------------------------------------------------------------- margins

TEST_F(SeriesCoreTest, MarginsMakeRoomForThePen)
{
    // Without stairs, a pen wider than 1 needs half its width, rounded to the even number on a
    // tie, plus 1: for 3 that is 2 + 1, for 4 it is 2 + 1 and for 5 it is again 2 + 1. Width 1
    // needs nothing. Stairs need the full width. The same room is asked for on each of the four
    // sides.
    struct TCase {
        int width;
        bool stairs;
        int need;
    } const cases[] = {{1, false, 0}, {2, false, 2}, {3, false, 3}, {4, false, 3}, {5, false, 3},
                       {6, false, 4}, {1, true, 1},  {3, true, 3},  {6, true, 6}};
    for (const TCase& c : cases) {
        TScopedComponent<TLineSeries> series(&chart);
        series.LinePen().SetWidth(c.width);
        series.SetStairs(c.stairs);
        int left = 0, right = 0, top = 0, bottom = 0;
        series.GetHorizMargins(left, right);
        series.GetVertMargins(top, bottom);
        EXPECT_EQ(std::vector<int>({left, right, top, bottom}), std::vector<int>(4, c.need))
            << "width " << c.width << " stairs " << c.stairs;
    }
}

TEST_F(SeriesCoreTest, MarginsMakeRoomForMarksAndTheLineBand)
{
    auto* series = Make<TLineSeries>("Line", {{0, 1}});
    series->Marks().SetVisible(true);
    series->Marks().Callout().SetLength(8);
    series->Marks().Callout().SetDistance(2);
    int top = 0, bottom = 0;
    series->GetVertMargins(top, bottom);
    // Marks above the points need their callout's length plus its distance: 8 + 2 = 10.
    EXPECT_EQ(top, 10);

    series->Marks().SetVisible(false);
    series->SetLineHeight(5);
    // Both start from 0 again, so the room the marks asked for cannot carry over into the check of
    // the band.
    top = bottom = 0;
    series->GetVertMargins(top, bottom);
    EXPECT_EQ(bottom, 0) << "2D charts draw no band";
    // The band hangs below the line and exists in 3D alone, so the bottom margin grows by the line
    // height, 5, after the switch.
    chart.SetView3D(true);
    series->GetVertMargins(top, bottom);
    EXPECT_EQ(bottom, 5);
}

// ---------------------------------------------------------------- hit tests

TEST_F(SeriesCoreTest, PointersAnswerWithinTheirSizeAndTheTolerance)
{
    auto* points = Make<TPointSeries>("Points", {{1, 1}, {3, 3}});
    chart.Draw();
    const int x = X(1), y = Y(1);
    // The rows fit one rule: a pointer is hit while the distance is less than 4 plus the
    // tolerance. So 3 hits and 4 misses without tolerance, 4 hits with a tolerance of 1, and 6
    // misses with 2, because 6 is not less than 4 + 2.
    struct TCase {
        int dx, tolerance;
        bool hit;
    } const cases[] = {{0, 0, true}, {3, 0, true}, {4, 0, false}, {4, 1, true}, {6, 2, false}};
    for (const TCase& c : cases) {
        points->SetClickTolerance(c.tolerance);
        EXPECT_EQ(points->IsPointHit(0, x, y, x + c.dx, y), c.hit) << c.dx << " " << c.tolerance;
        EXPECT_EQ(points->PointAtScreen(x + c.dx, y), c.hit ? 0 : -1) << c.dx << " " << c.tolerance;
    }
    // Without a pointer shape the point has no area left to hit, so IsPointHit refuses even its
    // centre. PointAtScreen still finds the point, but on its exact pixel only.
    points->Pointer().SetStyle(psNothing);
    points->SetClickTolerance(0);
    EXPECT_FALSE(points->IsPointHit(0, x, y, x, y));
    EXPECT_EQ(points->PointAtScreen(x, y), 0) << "the exact point still answers";
    EXPECT_EQ(points->PointAtScreen(x + 1, y), -1);
}

TEST_F(SeriesCoreTest, SegmentsAnswerWithTheirFirstPoint)
{
    auto* line = Make<TLineSeries>("Line", {{0, 1}, {2, 1}, {4, 3}});
    chart.Draw();
    // The spot lies halfway along the first segment, which is level at y = 1, so no point is near
    // and the segment itself has to answer.
    const int midX = X(1), y = Y(1);
    EXPECT_EQ(line->PointAtScreen(midX, y), 0);
    EXPECT_EQ(line->PointAtScreen(midX, y - 3), -1);
    // The same spot 3 pixels above the line missed without tolerance; with a tolerance of 3 it
    // counts.
    line->SetClickTolerance(3);
    EXPECT_EQ(line->PointAtScreen(midX, y - 3), 0);
    EXPECT_EQ(line->PointAtScreen((X(2) + X(4)) / 2, (Y(1) + Y(3)) / 2), 1);
    // With ClickableLine off the segments stop answering, even exactly on the line.
    line->SetClickableLine(false);
    EXPECT_EQ(line->PointAtScreen(midX, y), -1);

    // Stairs answer along their run and their rise, not along the slant.
    line->SetClickableLine(true);
    line->SetClickTolerance(0);
    line->SetStairs(true);
    // The step from (2,1) to (4,3) runs level to x = 4 and then rises there. The middle of the
    // rise is a hit, while the middle of the straight connection lies in the empty corner and is a
    // miss.
    EXPECT_EQ(line->PointAtScreen(X(4), (Y(1) + Y(3)) / 2), 1);
    EXPECT_EQ(line->PointAtScreen((X(2) + X(4)) / 2, (Y(1) + Y(3)) / 2), -1);

    // An area answers anywhere between the line and its origin.
    auto* area = Make<TAreaSeries>("Area", {{0, 2}, {4, 2}});
    chart.Draw();
    EXPECT_EQ(area->PointAtScreen(X(2), Y(1)), 0);
}

// Pointer sizes read from files reach INT_MAX, and far values sit at the ends of int on the
// screen: hit tests, margins, the visible range and the drawing add them without wrapping.
TEST_F(SeriesCoreTest, HugePointerSizesAndFarPointsStayWithinInt)
{
    // 1e300 is far outside the range of int, so the second point's screen position has to be held
    // at the end of that range.
    auto* points = Make<TPointSeries>("Points", {{1, 1}, {3, 1e300}});
    points->Pointer().SetHorizSize(INT_MAX);
    points->Pointer().SetVertSize(INT_MAX);
    points->SetClickTolerance(3);
    const int x = X(1), y = Y(1);
    // Reach is size plus tolerance, INT_MAX + 3. From INT_MIN to 0 is INT_MAX + 1, still within
    // it, so the second row hits. From INT_MAX to INT_MIN is about twice INT_MAX, a miss; in 32
    // bits that difference would wrap to -1 and look like a hit.
    struct TCase {
        int pointX, pointY, mouseX, mouseY;
        bool hit;
    } const cases[] = {{x, y, x + 1000000, y - 1000000, true},
                       {INT_MAX, INT_MIN, 0, 0, true},
                       {INT_MAX, INT_MAX, INT_MIN, INT_MIN, false},
                       {INT_MIN, 0, INT_MAX, 0, false}};
    for (const TCase& c : cases)
        EXPECT_EQ(points->IsPointHit(0, c.pointX, c.pointY, c.mouseX, c.mouseY), c.hit)
            << c.pointX << "," << c.pointY << " " << c.mouseX << "," << c.mouseY;

    int left = 0, right = 0, top = 0, bottom = 0;
    points->GetHorizMargins(left, right);
    points->GetVertMargins(top, bottom);
    // The margins stop at INT_MAX, where adding to the pointer size would overflow.
    EXPECT_EQ(std::vector<int>({left, right, top, bottom}), std::vector<int>(4, INT_MAX));

    // The margins widen automatic axes; the far point stays in the visible range.
    chart.BottomAxis()->SetAutomatic(true);
    chart.LeftAxis()->SetAutomatic(true);
    chart.Draw();
    points->CalcFirstLastVisible();
    EXPECT_EQ(points->FirstVisibleIndex, 0);
    EXPECT_EQ(points->LastVisibleIndex, 1);
    // Five pixels below the first point is still inside its enormous pointer, so that point has to
    // answer.
    EXPECT_EQ(points->PointAtScreen(points->GetPointScreenX(0), points->GetPointScreenY(0) + 5), 0);

    // Clicks on a 3D ribbon towards a point at the end of int (the chart drawn without it).
    points->SetActive(false);
    chart.BottomAxis()->SetMinMax(0, 4);
    chart.LeftAxis()->SetMinMax(0, 4);
    chart.SetView3D(true);
    auto* line = Make<TLineSeries>("Line", {{0, 1}, {1e300, 1}});
    // Leaves the far line out of the drawing and switches it on again afterwards. Since it took no
    // part in Draw, its visible range is worked out by an explicit call before the hit tests.
    line->SetActive(false);
    chart.Draw();
    line->SetActive(true);
    line->CalcFirstLastVisible();
    // Makes sure the segment really ends at the limit of int; otherwise the two clicks below would
    // not test that case.
    ASSERT_EQ(line->GetPointScreenX(1), INT_MAX);
    // The ribbon runs back (up) from the line.
    EXPECT_EQ(line->PointAtScreen(X(2), line->GetPointScreenY(0) - 2), 0);
    EXPECT_EQ(line->PointAtScreen(X(2), line->GetPointScreenY(0) + 2), -1);
}

TEST_F(SeriesCoreTest, APointerClickReachesOnClickPointerUnlessTheChartCancelled)
{
    auto* points = Make<TPointSeries>("Points", {{1, 1}});
    std::vector<int> heard;
    struct TListener {
        std::vector<int>* out;
        void Clicked(TCustomSeries*, int index, int, int) { out->push_back(index); }
    } listener{&heard};
    // The handler is an object together with one of its methods. This alone must make the series
    // report click handlers, although no other event is set.
    points->OnClickPointer = {&listener, &TListener::Clicked};
    EXPECT_TRUE(points->HasClickHandlers());
    points->FireClick(0, mbLeft, {}, 1, 1, true);
    // Of three clicks on the same point one is heard. This one fails through its last argument,
    // and the third because the mouse event in force for the chart has been answered with
    // CancelChart, so the list ends up with a single 0.
    points->FireClick(0, mbLeft, {}, 1, 1, false);
    TDuvMouseEvent cancelled;
    cancelled.Reply = TEventReply::CancelChart;
    const TPanelMouseScope scope(chart, cancelled);
    points->FireClick(0, mbLeft, {}, 1, 1, true);
    EXPECT_EQ(heard, std::vector<int>{0});
}

// ---------------------------------------------------------------- legend

TEST_F(SeriesCoreTest, LegendSymbolsShowLinePointerOrArea)
{
    const TRect rect{10, 10, 30, 20};
    struct TCase {
        const char* name;
        std::function<TCustomSeries*()> make;
        // The expected symbol as letters in drawing order: L for a line, P for a pointer and R for
        // a filled box. The order matters, as "LP" and "PL" differ only in which lies on top.
        std::string shape;
    };
    const TCase cases[] = {
        {"line", [&] { return Make<TLineSeries>("S", {}); }, "L"},
        {"line with pointer", [&] {
             auto* s = Make<TLineSeries>("S", {});
             s->Pointer().SetVisible(true);
             return s;
         }, "LP"},
        {"pointer behind", [&] {
             auto* s = Make<TLineSeries>("S", {});
             s->Pointer().SetVisible(true);
             s->SetPointerBehind(true);
             return s;
         }, "PL"},
        {"point", [&] { return Make<TPointSeries>("S", {}); }, "P"},
        {"area", [&] { return Make<TAreaSeries>("S", {}); }, "R"},
    };
    for (const TCase& c : cases) {
        TCustomSeries* series = c.make();
        // The symbol is painted directly, without a Draw, so calls from the case before have to be
        // cleared by hand.
        chart.Recording().Clear();
        series->PaintLegendSymbol(-1, rect);
        std::string shape;
        for (const TRecordedCall& call : chart.Recording().Calls) {
            if (call.Name == "LineTo") shape += "L";
            // The symbol box spans the rectangle (inside its frame); a pointer sits in its middle.
            if (call.Name == "Rectangle") shape += std::stoi(call.Args) <= rect.Left + 1 ? "R" : "P";
        }
        std::string all;
        for (const std::string& text : chart.Recording().Texts()) all += text + " ";
        EXPECT_EQ(shape, c.shape) << c.name << ": " << all;
        FreeComponent(series);
    }
}

// ---------------------------------------------------------------- copying and streaming

TEST_F(SeriesCoreTest, AssigningKeepsOrHidesTheLinePointer)
{
    // Assign copies the look; only a source that is no line series hides the pointer after it.
    TScopedComponent<TLineSeries> line(&chart), other(&chart);
    TScopedComponent<TPointSeries> points(&chart);
    other.Pointer().SetVisible(true);
    line.Assign(&other);
    EXPECT_TRUE(line.Pointer().Visible());
    // The point series shows its pointer, yet the line ends with it hidden: the line series' own
    // rule goes over what was copied. It also goes on drawing its line.
    line.Assign(&points);
    EXPECT_FALSE(line.Pointer().Visible());
    EXPECT_TRUE(line.DrawsLine());
    // The line's pointer is hidden by now, but a point series keeps its own visible. It takes over
    // neither the drawn line nor the clickable one, as it has no line.
    points.Assign(&line);
    EXPECT_TRUE(points.Pointer().Visible());
    EXPECT_FALSE(points.DrawsLine());
    EXPECT_FALSE(points.ClickableLine());
}

TEST_F(SeriesCoreTest, PointSeriesHandTheirColourSettingsToThePointer)
{
    TScopedComponent<TPointSeries> points(&chart);
    points.Pointer().Brush().SetColor(clRed);
    // Colouring each point replaces the red set just before with clDefault, so the pointer's brush
    // no longer forces one colour on all points.
    points.SetColorEachPoint(true);
    EXPECT_EQ(points.Pointer().Brush().Color(), clDefault);
    points.SetTransparency(40);
    EXPECT_EQ(points.Pointer().Transparency(), 40);
    EXPECT_EQ(points.Marks().Callout().Length(), 0);
}

TEST_F(SeriesCoreTest, PublishedSettingsSurviveTheStream)
{
    // A second, empty chart reads what the first one wrote, so the values checked below can come
    // only from the text or from defaults.
    TTestChart other;
    auto* line = Make<TLineSeries>("Line", {{0, 1}, {1, 2}});
    line->SetName("Line1");
    line->SetStairs(true);
    line->SetTreatNulls(tnSkip);
    line->Pointer().SetVisible(true);
    line->SetLineHeight(3);
    line->OutLine()->SetVisible(true);
    auto* area = Make<TAreaSeries>("Area", {{0, 1}});
    area->SetName("Area1");
    area->SetUseYOrigin(true);
    // 2.5 has an exact binary form, so it can be compared for equality after passing through text.
    area->SetYOrigin(2.5);
    area->SetStackGroup(2);
    area->SetMultiArea(maStacked100);
    const std::string text = ComponentTextOf(chart);
    ReadComponentText(other, text);
    ASSERT_EQ(other.SeriesList().Count(), 2);
    auto* line2 = dynamic_cast<TLineSeries*>(other.SeriesList().GetSeries(0));
    auto* area2 = dynamic_cast<TAreaSeries*>(other.SeriesList().GetSeries(1));
    // The casts give null if a series came back as another class or in another order, so this has
    // to stop the test before the pointers are used.
    ASSERT_TRUE(line2 && area2) << text;
    EXPECT_TRUE(line2->Stairs());
    EXPECT_EQ(line2->TreatNulls(), tnSkip);
    EXPECT_TRUE(line2->Pointer().Visible());
    EXPECT_EQ(line2->LineHeight(), 3);
    EXPECT_TRUE(line2->OutLineVisible());
    EXPECT_TRUE(area2->UseYOrigin());
    EXPECT_EQ(area2->YOrigin(), 2.5);
    EXPECT_EQ(area2->StackGroup(), 2);
    EXPECT_EQ(area2->MultiArea(), maStacked100);
    EXPECT_TRUE(area2->DrawArea());
    // Defaults stay out of the file.
    EXPECT_EQ(text.find("ClickableLine"), std::string::npos) << text;
}

namespace {

// The chart's one series, made on first call.
template <class S>
S& OnlySeries(TTestChart& chart)
{
    // In a chart just read the series is already there, so this returns the one from the file. The
    // cast below is not checked: calls on the same chart have to name the same class each time.
    if (chart.SeriesList().Count() == 0) {
        auto* made = new S(&chart);
        made->SetName("Series1");
        made->SetParentChart(&chart);
    }
    return *static_cast<S*>(chart.SeriesList().GetSeries(0));
}

}  // namespace

// Brushes whose owner starts them with a back colour of its own (a line series' brush may take
// a bar's cleared one from a theme): whatever the back colour, it comes back from the file as it
// was, and the file written again is the same.
TEST_F(SeriesCoreTest, BrushBackColoursComeBackFromTheFile)
{
    struct TCase {
        const char* Name;
        // The lambdas in the table capture nothing, so they convert to plain function pointers.
        // They name the reference as return type so that the caller changes the series' own brush.
        TDuvBrush& (*Brush)(TTestChart&);
    };
    const TCase cases[] = {
        {"line brush", [](TTestChart& c) -> TDuvBrush& { return OnlySeries<TLineSeries>(c).Brush(); }},
        {"area brush", [](TTestChart& c) -> TDuvBrush& { return OnlySeries<TAreaSeries>(c).AreaChartBrush(); }},
        {"pie frame band", [](TTestChart& c) -> TDuvBrush& { return OnlySeries<TPieSeries>(c).GetFrame()->InnerBrush(); }},
    };
    for (const TCase& c : cases)
        for (TColor back : {clNone, clDefault, clRed, static_cast<TColor>(0x0000FF)}) {
            // New charts for each colour, so the first call makes a new series with its starting
            // brush and nothing remains from the colour before.
            TTestChart written, read;
            c.Brush(written).SetBackColor(back);
            const std::string text = ComponentTextOf(written);
            ReadComponentText(read, text);
            EXPECT_EQ(c.Brush(read).BackColor(), back) << c.Name << " " << back << "\n" << text;
            // Writing again compares the whole text, which also catches a setting other than the
            // back colour that changed while being read.
            EXPECT_EQ(ComponentTextOf(read), text) << c.Name << " " << back;
        }
}

// ---------------------------------------------------------------- gallery

TEST_F(SeriesCoreTest, TheGalleryListsTheStandardSeriesInOrder)
{
    std::vector<std::string> listed;
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    for (int i = 0; i < types.Count(); ++i) {
        const TDuvSeriesType* type = types.TypeAt(i);
        // Leaves out types without a series class and those on other gallery pages.
        if (!type->SeriesClass || *type->GalleryPage != DuvMsgGalleryStandard) continue;
        listed.push_back(type->SeriesClass->Name() + " " + *type->Description + " " + std::to_string(type->NumGallerySeries));
    }
    // The order counts as much as the entries: it is the order in the type list. The number is how
    // many series the preview holds, and \r splits a description into two lines.
    const std::vector<std::string> expected{
        "TLineSeries Line 2",
        "TBarSeries Bar 2",
        "THorizBarSeries Horizontal\rBar 2",
        "TAreaSeries Area 2",
        "TPointSeries Point 2",
        "TPieSeries Pie 1",
        "TFastLineSeries Fast Line 2",
        "THorizLineSeries Horizontal\rLine 1",
        "THorizAreaSeries Horizontal\rArea 1",
        "TBubbleSeries Bubble 1",
        "TGanttSeries Gantt 1",
        "TChartShape Shape 2"};
    EXPECT_EQ(listed, expected);
}

TEST_F(SeriesCoreTest, SubGalleryStylesChangeWhatTheirNamesSay)
{
    struct TCase {
        std::function<TCustomSeries*()> make;
        std::vector<std::string> names;
        // After applying style i (1-based), check(i - 1) holds.
        std::vector<std::function<bool(TCustomSeries&)>> checks;
    };
    auto line = [&] { return Make<TLineSeries>("S", {}); };
    auto area = [&] { return Make<TAreaSeries>("S", {}); };
    auto point = [&] { return Make<TPointSeries>("S", {}); };
    const TCase cases[] = {
        {line,
         {"Normal", "Stairs", "Points", "Height", "Hollow", "Colors", "Marks", "No Border", "Outline"},
         {[](TCustomSeries& s) { return s.Stairs(); }, [](TCustomSeries& s) { return s.Pointer().Visible(); },
          [](TCustomSeries& s) { return s.LineHeight() == 5; }, [](TCustomSeries& s) { return s.LineBrush() == bsClear; },
          [](TCustomSeries& s) { return s.ColorEachPoint(); }, [](TCustomSeries& s) { return s.Marks().Visible(); },
          [](TCustomSeries& s) { return !s.LinePen().Visible(); }, [](TCustomSeries& s) { return s.OutLineVisible(); }}},
        {area,
         {"Normal", "Stairs", "Marks", "Colors", "Hollow", "No Lines", "Stack", "Stack 100%", "Points", "Gradient"},
         {[](TCustomSeries& s) { return s.Stairs(); }, [](TCustomSeries& s) { return s.Marks().Visible(); },
          [](TCustomSeries& s) { return s.ColorEachPoint(); }, [](TCustomSeries& s) { return s.AreaBrush() == bsClear; },
          [](TCustomSeries& s) { return !s.AreaLinesPen().Visible(); },
          [](TCustomSeries& s) { return s.Stacked() == cssStack; }, [](TCustomSeries& s) { return s.Stacked() == cssStack100; },
          [](TCustomSeries& s) { return s.Pointer().Visible(); },
          [](TCustomSeries& s) { return s.AreaChartBrush().GetGradient()->Visible(); }}},
        {point,
         {"Normal", "Colors", "Marks", "Hollow", "No Border", "Gradient", "Point 2D", "Triangle", "Star", "Circle",
          "Down Tri.", "Cross", "Diamond", "Hexagon", "Donut", "Arrow"},
         {[](TCustomSeries& s) { return s.ColorEachPoint(); }, [](TCustomSeries& s) { return s.Marks().Visible(); },
          [](TCustomSeries& s) { return s.Pointer().Brush().Style() == bsClear; },
          [](TCustomSeries& s) { return !s.Pointer().Pen().Visible(); },
          [](TCustomSeries& s) { return s.Pointer().Brush().GetGradient()->Visible(); },
          [](TCustomSeries& s) { return !s.Pointer().Draw3D(); },
          [](TCustomSeries& s) { return s.Pointer().Style() == psTriangle; },
          [](TCustomSeries& s) { return s.Pointer().Style() == psStar; },
          [](TCustomSeries& s) { return s.Pointer().Style() == psCircle && s.Pointer().HorizSize() == 8; },
          [](TCustomSeries& s) { return s.Pointer().Style() == psDownTriangle; },
          [](TCustomSeries& s) { return s.Pointer().Style() == psCross; },
          [](TCustomSeries& s) { return s.Pointer().Style() == psDiamond; },
          [](TCustomSeries& s) { return s.Pointer().Style() == psHexagon; },
          [](TCustomSeries& s) { return s.Pointer().Style() == psDonut; },
          [](TCustomSeries& s) { return s.Pointer().Style() == psArrow; }}},
    };
    for (const TCase& c : cases) {
        TCustomSeries* probe = c.make();
        std::vector<std::string> names;
        // The series hands each name to the callback in turn, and a name's position in that list
        // is the number ApplySubGalleryStyle takes.
        probe->ListSubGalleryStyles([&](const std::string& name) { names.push_back(name); });
        EXPECT_EQ(names, c.names);
        FreeComponent(probe);
        // Style 0, "Normal", has no check, so there is one name more than checks. The loop relies
        // on this when it reads names[i + 1].
        ASSERT_EQ(c.checks.size() + 1, c.names.size());
        for (std::size_t i = 0; i < c.checks.size(); ++i) {
            // A new series for each style keeps the styles from adding up. Its check must fail
            // first, which proves that the style and not a default made the change.
            TCustomSeries* series = c.make();
            EXPECT_FALSE(c.checks[i](*series)) << c.names[i + 1] << " before";
            // The first check belongs to style 1: for a line, i = 0 applies "Stairs".
            series->ApplySubGalleryStyle(static_cast<int>(i) + 1);
            EXPECT_TRUE(c.checks[i](*series)) << c.names[i + 1];
            FreeComponent(series);
        }
    }
}

TEST_F(SeriesCoreTest, PointGalleryPreviewsSizeTheirPointersByTheChart)
{
    // The height stays at 100, so the width alone accounts for the change from size 4 to size 6.
    for (const auto& [width, size] : {std::pair{40, 4}, {200, 6}}) {
        chart.SetBounds(0, 0, width, 100);
        auto* first = Make<TPointSeries>("A", {});
        auto* second = Make<TPointSeries>("B", {});
        // Both series are on the chart before either is styled. The shape depends on the series'
        // place: the first gets a rectangle and the second a triangle.
        first->SetupGalleryStyle();
        second->SetupGalleryStyle();
        EXPECT_EQ(first->Pointer().HorizSize(), size);
        EXPECT_EQ(first->Pointer().VertSize(), size);
        EXPECT_EQ(first->Pointer().Style(), psRectangle);
        EXPECT_EQ(second->Pointer().Style(), psTriangle);
        FreeComponent(first);
        FreeComponent(second);
    }
}

// ---------------------------------------------------------------- pictures

// A line, an area and a point chart on the real canvas, each compared with a picture a person
// has looked at. Rerun with QB_UPDATE_PICTURES set to write the pictures anew after a
// deliberate change.
TEST_F(SeriesCoreTest, ChartsLookAsTheirPictures)
{
    const std::vector<std::pair<double, double>> rainfall{{0, 12}, {1, 30}, {2, 22}, {3, 41}, {4, 35}, {5, 18}};
    const std::vector<std::pair<double, double>> snow{{0, 8}, {1, 14}, {2, 20}, {3, 11}, {4, 6}, {5, 9}};
    struct TCase {
        const char* file;
        bool view3D;
        std::function<void(TChart&)> fill;
    };
    // Gives a series its title, colour and points and puts it on the chart last. The order of the
    // calls to add is therefore the order of the series on the chart.
    auto add = [](TCustomSeries* series, TChart& chart, const std::string& title, TColor color,
                  const std::vector<std::pair<double, double>>& points) {
        series->SetTitle(title);
        series->SetSeriesColor(color);
        for (const auto& [x, y] : points) series->AddPointXY(x, y);
        series->SetParentChart(&chart);
    };
    const TCase cases[] = {
        {"line.png", false,
         [&](TChart& chart) {
             auto* first = new TLineSeries(&chart);
             first->Pointer().SetVisible(true);
             first->LinePen().SetWidth(2);
             add(first, chart, "Rainfall", clRed, rainfall);
             auto* second = new TLineSeries(&chart);
             second->SetStairs(true);
             add(second, chart, "Snow", clBlue, snow);
         }},
        {"area.png", true,
         [&](TChart& chart) {
             auto* first = new TAreaSeries(&chart);
             add(first, chart, "Rainfall", clGreen, rainfall);
             auto* second = new TAreaSeries(&chart);
             add(second, chart, "Snow", clYellow, snow);
             // Comes after both areas are on the chart, so that setting it on the first one stacks
             // the second as well.
             first->SetMultiArea(maStacked);
         }},
        {"point.png", false,
         [&](TChart& chart) {
             auto* first = new TPointSeries(&chart);
             add(first, chart, "Rainfall", clRed, rainfall);
             auto* second = new TPointSeries(&chart);
             second->Pointer().SetStyle(psTriangle);
             second->Pointer().SetHorizSize(6);
             second->Pointer().SetVertSize(6);
             add(second, chart, "Snow", clBlue, snow);
         }},
    };
    for (const TCase& c : cases) {
        // An ordinary chart with its own size and axes, not the fixture's recording one, made anew
        // for each picture.
        TChart chart;
        chart.SetBounds(0, 0, 400, 250);
        chart.SetView3D(c.view3D);
        chart.Title()->AssignText("Station 4");
        c.fill(chart);
        const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
        // Stops here if no picture was made, as the comparison uses it directly.
        ASSERT_TRUE(picture);
        EXPECT_TRUE(qbtest::LooksLikePicture(*picture, std::string("chart/series/") + c.file, 100));
    }
}

}  // namespace
