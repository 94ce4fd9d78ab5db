// Error and error-bar series: whiskers of every style and width as the canvas receives them,
// flat and in 3D, the bar below its origin, ranges, margins, hit tests, the legend, colours,
// chart files and the gallery; the chart file holds the high-low series too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvHighLowLine.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"

using seriestest::TTestChart;

namespace {

// Draws error series on a recording canvas and compares the MoveTo, LineTo and Rectangle calls
// with coordinates worked out again from the axes and the bar bounds. The fixture fixes both axes,
// adds series by name and fetches a series' calls by that name after a fresh draw. The tests that
// check pixels draw first and only then ask for positions. Others read ranges, margins and
// properties straight from the series. The last tests use no fixture: they save one shared
// four-series chart and compare it with a reloaded copy or with stored seeds.
std::string Move(int x, int y) { return "MoveTo(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
std::string Line(int x, int y) { return "LineTo(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// rfind with start position 0 can only match at the front, so this is a prefix test that does not
// search the rest of the text.
bool IsLine(const std::string& t) { return t.rfind("MoveTo", 0) == 0 || t.rfind("LineTo", 0) == 0; }

// Keeps the calls in drawing order, which the callers depend on when they compare whole sequences
// or index the first stem. Rectangle calls drop out, so a flat bar does not disturb a whisker
// comparison.
std::vector<std::string> Lines(const std::vector<std::string>& texts)
{
    std::vector<std::string> lines;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(lines), IsLine);
    return lines;
}

class ErrorBarTest : public ::testing::Test {
public:
    // The modules are started before any series is created. Fixed axis ranges keep the scale
    // independent of the points a test adds; tests needing another range set it again themselves.
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        chart.LeftAxis()->SetMinMax(0, 100);
        chart.BottomAxis()->SetMinMax(0, 10);
    }
    // The name given here is the one Calls must be given to find the series' drawing. Tests that
    // empty the chart with RemoveAndFreeSeries take a new pointer from here afterwards and do not
    // go on using the old one.
    template <class S>
    S* Add(const std::string& name = "Errors")
    {
        auto* series = new S(&chart);
        series->SetName(name);
        series->SetParentChart(&chart);
        return series;
    }
    // Each call redraws the whole chart, so changes made to a series or an axis since the last
    // draw are in the result.
    std::vector<std::string> Calls(const std::string& name = "Errors")
    {
        chart.Draw();
        return roundtest::Texts(roundtest::SeriesCalls(chart, name));
    }
    // Pixels grow downwards: on an axis that is not inverted a larger value gives a smaller
    // result. The answer follows the axis as it is now, so a new range or an inversion changes it.
    int Y(double v) { return chart.LeftAxis()->CalcPosValue(v); }
    // The whisker stands on the middle of these bounds, for the plain error series as well,
    // although that one shows no bar.
    TRect Bar(TCustomErrorSeries* s, int index)
    {
        TRect r;
        s->CalcBarBounds(index, r);
        return r;
    }
    TTestChart chart;
};

// One point (5, 50) with error 10 (vertical) or 1 (horizontal) under every style and width; the
// error bar series draws its top whisker on the end of its bar.
TEST_F(ErrorBarTest, WhiskersOfEveryStyleAndWidth)
{
    struct Case {
        TErrorSeriesStyle Style;
        int Width;
        TErrorWidthUnits Units;
        bool Bar = false;
    };
    // Width 0 stands for the full bar width, the same as 100 percent. Rows with Bar set use essTop
    // only, because the loop sets no style on the error bar series and the expected segments are
    // built from the row's style.
    const Case cases[] = {{essLeft, 100, ewuPercent},    {essRight, 0, ewuPercent},    {essLeftRight, 50, ewuPercent},
                          {essTop, 7, ewuPixels},        {essBottom, 100, ewuPercent}, {essTopBottom, 0, ewuPercent},
                          {essTopBottom, 50, ewuPercent}, {essLeftRight, 7, ewuPixels}, {essTop, 100, ewuPercent, true},
                          {essTop, 0, ewuPercent, true},  {essTop, 50, ewuPercent, true}, {essTop, 7, ewuPixels, true}};
    for (const bool view3D : {false, true}) {
        for (const Case& c : cases) {
            // Removes the previous case's series, so that the name "Errors" finds the calls of
            // this case alone.
            chart.RemoveAndFreeSeries(nullptr);
            chart.SetView3D(view3D);
            TCustomErrorSeries* s = c.Bar ? static_cast<TCustomErrorSeries*>(Add<TErrorBarSeries>()) : Add<TErrorSeries>();
            if (!c.Bar) s->SetErrorStyle(c.Style);
            s->SetErrorWidth(c.Width);
            s->SetErrorWidthUnits(c.Units);
            // Relies on the order of the enum: the three horizontal styles come up to
            // essLeftRight, the vertical ones after it. The errors 1 and 10 are each a tenth of
            // their axis.
            const bool horizontal = c.Style <= essLeftRight;
            s->AddXYError(5, 50, horizontal ? 1 : 10);
            std::vector<std::string> drawn = Lines(Calls());
            const TRect bar = Bar(s, 0);
            const int barWidth = bar.Right - bar.Left;
            // Zero is tested before the unit, so it means the full bar in pixels as well as in
            // percent. For a bar 40 pixels wide, 50 percent gives 50 * 40 * 0.01 = 20, and 7
            // pixels stay 7.
            const int width = c.Width == 0                ? barWidth
                              : c.Units == ewuPixels      ? c.Width
                                                          : RoundPixel(c.Width * barWidth * 0.01);
            // Whole-number halving: a width of 7 gives 3, so the cross stroke runs from 3 pixels
            // before the centre to 3 after it and spans 6, not 7.
            const int half = width / 2, cx = (bar.Left + bar.Right) / 2, cy = Y(50);
            const int hLength = chart.BottomAxis()->CalcSizeValue(1), vLength = chart.LeftAxis()->CalcSizeValue(10);
            std::vector<std::pair<TPoint, TPoint>> segments;
            // A whisker is two segments, the stem from the point outwards and then the stroke
            // across its end. The order matters, since the recorded calls are compared as a
            // sequence.
            auto horizontalTo = [&](int p) {
                segments.push_back({{cx, cy}, {p, cy}});
                segments.push_back({{p, cy - half}, {p, cy + half}});
            };
            auto verticalTo = [&](int p) {
                segments.push_back({{cx, cy}, {cx, p}});
                segments.push_back({{cx - half, p}, {cx + half, p}});
            };
            // Two-sided styles pass two of these tests and yield four segments: left before right,
            // top before bottom, as the series draws them.
            if (c.Style == essLeft || c.Style == essLeftRight) horizontalTo(cx - hLength);
            if (c.Style == essRight || c.Style == essLeftRight) horizontalTo(cx + hLength);
            if (c.Style == essTop || c.Style == essTopBottom) verticalTo(cy - vLength);
            if (c.Style == essBottom || c.Style == essTopBottom) verticalTo(cy + vLength);
            std::vector<std::string> expected;
            // The pair is taken by value, so the projection can overwrite both ends without
            // touching the list.
            for (auto [a, b] : segments) {
                if (view3D) {
                    // The temporary TPoint keeps the input apart from the output, as the projected
                    // point is written back into the same variable. The whisker lies at the middle
                    // of the series' depth.
                    chart.Canvas().ProjectPointAt(TPoint(a), s->MiddleZ, a);
                    chart.Canvas().ProjectPointAt(TPoint(b), s->MiddleZ, b);
                }
                expected.push_back(Move(a.X, a.Y));
                expected.push_back(Line(b.X, b.Y));
            }
            // The bar's own edges, where a 3D bar draws any, come before its whisker.
            if (c.Bar && drawn.size() > expected.size()) drawn.erase(drawn.begin(), drawn.end() - expected.size());
            EXPECT_EQ(drawn, expected) << "style " << c.Style << " width " << c.Width << " 3D " << view3D << " bar " << c.Bar;
        }
    }
}

// A lone point is the whole of its stack: 30 of 30 is 100 percent, so the whisker must start at
// 100 and not at the value 30.
TEST_F(ErrorBarTest, StackedToHundredWhiskersStartAtHundred)
{
    // Leaves space above 100, so the whisker's start does not coincide with the top of the axis.
    chart.LeftAxis()->SetMinMax(0, 120);
    auto* s = Add<TErrorSeries>();
    s->SetMultiBar(mbStacked100);
    s->SetErrorStyle(essTop);
    s->AddXYError(5, 30, 6);
    const std::vector<std::string> drawn = Lines(Calls());
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0], Move((Bar(s, 0).Left + Bar(s, 0).Right) / 2, Y(100)));
}

// A bar hanging below its origin: the whisker first, pointing down from the bar's end, then the bar.
TEST_F(ErrorBarTest, BarBelowOriginDrawsItsWhiskerDownwardsFirst)
{
    // Puts zero in the middle of the axis, so that a bar of -30 hangs down from it.
    chart.LeftAxis()->SetMinMax(-50, 50);
    auto* s = Add<TErrorBarSeries>();
    s->AddXYError(5, -30, 10);
    const std::vector<std::string> texts = Calls();
    const auto firstLine = std::find_if(texts.begin(), texts.end(), IsLine);
    const auto bar = std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Rectangle", 0) == 0; });
    ASSERT_NE(firstLine, texts.end());
    ASSERT_NE(bar, texts.end());
    EXPECT_LT(firstLine - texts.begin(), bar - texts.begin());
    const int cx = (Bar(s, 0).Left + Bar(s, 0).Right) / 2;
    EXPECT_EQ(*firstLine, Move(cx, Y(-30)));
    // The call after the first MoveTo ends the stem. Adding pixels goes down the screen: from -30
    // with an error of 10 the stem reaches -40.
    EXPECT_EQ(*(firstLine + 1), Line(cx, Y(-30) + chart.LeftAxis()->CalcSizeValue(10)));

    // Above the origin the bar comes first and the whisker points up.
    chart.RemoveAndFreeSeries(nullptr);
    s = Add<TErrorBarSeries>();
    s->AddXYError(5, 30, 10);
    const std::vector<std::string> up = Calls();
    const auto upLine = std::find_if(up.begin(), up.end(), IsLine);
    const auto upBar = std::find_if(up.begin(), up.end(), [](const std::string& t) { return t.rfind("Rectangle", 0) == 0; });
    ASSERT_NE(upLine, up.end());
    EXPECT_GT(upLine - up.begin(), upBar - up.begin());
    // Subtracting pixels goes up: the stem runs from 30 to 40.
    EXPECT_EQ(*(upLine + 1), Line(cx, Y(30) - chart.LeftAxis()->CalcSizeValue(10)));
}

TEST_F(ErrorBarTest, NoErrorOrHiddenPenDrawsOnlyTheBar)
{
    for (const bool hidePen : {false, true}) {
        chart.RemoveAndFreeSeries(nullptr);
        auto* s = Add<TErrorBarSeries>();
        // Each round has one cause only: with the pen hidden the error is 10, so nothing but the
        // pen can suppress the whisker; with the pen shown the error is zero.
        s->AddXYError(5, 30, hidePen ? 10 : 0);
        if (hidePen) s->ErrorPen()->SetVisible(false);
        const std::vector<std::string> texts = Calls();
        EXPECT_TRUE(Lines(texts).empty()) << hidePen;
        EXPECT_EQ(roundtest::Count(texts, "Rectangle"), 1) << hidePen;
    }
}

// On a logarithmic axis the two sides differ; inverting the axis exchanges them.
TEST_F(ErrorBarTest, InvertedAxisSwapsPlusAndMinus)
{
    // With a value of 10 and an error of 9 the ends are 1 and 19. On the logarithmic scale that is
    // a full decade below but only about 0.28 of a decade above, so an exchange of the two lengths
    // shows clearly.
    chart.LeftAxis()->SetMinMax(1, 1000);
    chart.LeftAxis()->SetLogarithmic(true);
    for (const bool inverted : {false, true}) {
        chart.RemoveAndFreeSeries(nullptr);
        chart.LeftAxis()->SetInverted(inverted);
        auto* s = Add<TErrorSeries>();
        s->SetErrorStyle(essTop);
        s->AddXYError(5, 10, 9);
        const std::vector<std::string> drawn = Lines(Calls());
        // One whisker gives four calls, a MoveTo and a LineTo for the stem and the same for the
        // cross stroke; index 1 is the far end of the stem.
        ASSERT_EQ(drawn.size(), 4u);
        // Inverting the axis reverses the sign of pixel differences, hence the absolute values.
        const int minus = std::abs(Y(1) - Y(10)), plus = std::abs(Y(19) - Y(10));
        const int cx = (Bar(s, 0).Left + Bar(s, 0).Right) / 2;
        EXPECT_EQ(drawn[1], Line(cx, Y(10) - (inverted ? plus : minus))) << inverted;
    }
}

// Nothing is drawn here; the range comes straight from the series. For the points 10 with error 2
// and 20 with error 3, top and bottom whiskers give 20 + 3 = 23 and 10 - 2 = 8. A bar also takes
// in its origin, so positive bars start at 0, and a negative one extends downwards: -20 - 3 = -23.
TEST_F(ErrorBarTest, ValueRanges)
{
    struct Case {
        const char* What;
        bool Bar;
        TErrorSeriesStyle Style;
        bool Inverted;
        std::vector<std::array<double, 2>> Points;  // Y, error
        double Max, Min;
    };
    const Case cases[] = {
        {"top and bottom", false, essTopBottom, false, {{10, 2}, {20, 3}}, 23, 8},
        {"top", false, essTop, false, {{10, 2}, {20, 3}}, 23, 10},
        {"top, inverted", false, essTop, true, {{10, 2}, {20, 3}}, 20, 10},
        {"bottom", false, essBottom, false, {{10, 2}, {20, 3}}, 20, 8},
        {"bottom, inverted", false, essBottom, true, {{10, 2}, {20, 3}}, 20, 10},
        {"top and bottom, inverted", false, essTopBottom, true, {{10, 2}, {20, 3}}, 23, 8},
        {"left: Y alone", false, essLeft, false, {{10, 2}, {20, 3}}, 20, 10},
        {"empty", false, essTopBottom, false, {}, 0, 0},
        {"bar, both signs", true, essTop, false, {{10, 2}, {-20, 3}}, 12, -23},
        {"bar, positive", true, essTop, false, {{10, 2}, {20, 3}}, 23, 0},
    };
    for (const Case& c : cases) {
        chart.RemoveAndFreeSeries(nullptr);
        chart.LeftAxis()->SetInverted(c.Inverted);
        TCustomErrorSeries* s = c.Bar ? static_cast<TCustomErrorSeries*>(Add<TErrorBarSeries>())
                                      : static_cast<TCustomErrorSeries*>(Add<TErrorSeries>());
        s->SetErrorStyle(c.Style);
        double x = 0;
        // X counts up from 0, so the points stay in table order. The empty row adds none and
        // expects a range of 0 to 0.
        for (const auto& p : c.Points) s->AddXYError(x++, p[0], p[1]);
        EXPECT_DOUBLE_EQ(s->MaxYValue(), c.Max) << c.What;
        EXPECT_DOUBLE_EQ(s->MinYValue(), c.Min) << c.What;
    }
}

TEST_F(ErrorBarTest, MarginsGrowToThePenWidthOnWhiskeredSidesOnly)
{
    struct Case {
        TErrorSeriesStyle Style;
        bool Left, Right, Top, Bottom;
    };
    const Case cases[] = {{essLeft, true, false, false, false},   {essRight, false, true, false, false},
                          {essLeftRight, true, true, false, false}, {essTop, false, false, true, false},
                          {essBottom, false, false, false, true},   {essTopBottom, false, false, true, true}};
    auto* s = Add<TErrorSeries>();
    s->AddXYError(5, 50, 10);
    s->ErrorPen()->SetWidth(1);
    int l0 = 0, r0 = 0, t0 = 0, b0 = 0;
    // The base margins are measured under a style without whiskers in that direction: essTop for
    // left and right, essLeft for top and bottom.
    s->SetErrorStyle(essTop);
    s->GetHorizMargins(l0, r0);
    s->SetErrorStyle(essLeft);
    s->GetVertMargins(t0, b0);
    // Wider than each base margin, so the pen decides on the whiskered sides. If the largest base
    // were 12, the pen would be 52 wide.
    const int wide = 40 + std::max({l0, r0, t0, b0});
    s->ErrorPen()->SetWidth(wide);
    for (const Case& c : cases) {
        s->SetErrorStyle(c.Style);
        int l = 0, r = 0, t = 0, b = 0;
        s->GetHorizMargins(l, r);
        s->GetVertMargins(t, b);
        // The margin becomes the pen width itself; the base is not added to it.
        EXPECT_EQ(l, c.Left ? wide : l0) << c.Style;
        EXPECT_EQ(r, c.Right ? wide : r0) << c.Style;
        EXPECT_EQ(t, c.Top ? wide : t0) << c.Style;
        EXPECT_EQ(b, c.Bottom ? wide : b0) << c.Style;
    }
}

TEST_F(ErrorBarTest, HitTestWithinThreePixelsOfWhatIsDrawn)
{
    auto* s = Add<TErrorSeries>();
    // Seven pixels halve to 3, so the cross strokes reach from cx - 3 to cx + 3. With 3 pixels of
    // tolerance cx + 6 still hits and cx + 7 misses, while beside the stem the limit is cx + 3.
    s->SetErrorWidth(7);
    s->SetErrorWidthUnits(ewuPixels);
    s->AddXYError(5, 50, 10);
    chart.Draw();
    // The ends are 50 + 10 and 50 - 10. No style is set, and the rows at the bottom end expect a
    // hit, so the default style must include the lower whisker.
    const int cx = (Bar(s, 0).Left + Bar(s, 0).Right) / 2, top = Y(60), bottom = Y(40);
    struct Case {
        int X, Y, Expected;
    };
    const Case cases[] = {{cx, Y(55), 0},       {cx + 3, Y(55), 0},  {cx + 4, Y(55), -1}, {cx + 3, top, 0},
                          {cx + 6, top, 0},      {cx + 7, top, -1},   {cx, top - 3, 0},    {cx, top - 4, -1},
                          {cx - 5, bottom + 2, 0}, {cx - 8, bottom, -1}};
    for (const Case& c : cases) EXPECT_EQ(s->PointAtScreen(c.X, c.Y), c.Expected) << c.X << "," << c.Y;

    // With the bar shown, a point inside the bar hits it, far from its whisker.
    chart.RemoveAndFreeSeries(nullptr);
    auto* bars = Add<TErrorBarSeries>();
    bars->AddXYError(5, 50, 10);
    chart.Draw();
    const TRect r = Bar(bars, 0);
    // The value 10 lies well inside a bar reaching from 0 to 50, while the whisker starts only at
    // 50; the hit must come from the bar.
    EXPECT_EQ(bars->PointAtScreen(r.Left + 2, Y(10)), 0);
    EXPECT_EQ(bars->PointAtScreen(r.Left - 20, Y(10)), -1);
}

TEST_F(ErrorBarTest, LegendShowsOneWhisker)
{
    auto* s = Add<TErrorBarSeries>();
    s->AddXYError(5, 50, 10);
    chart.Draw();
    // Drops the calls of the full draw, so that only those of the legend symbol are left to
    // compare.
    chart.Recording().Calls.clear();
    s->PaintLegendSymbol(-1, TRect{100, 50, 120, 60});
    std::vector<std::string> drawn;
    for (const TRecordedCall& call : chart.Recording().Calls)
        if (IsLine(call.Text())) drawn.push_back(call.Text());
    // In the rectangle from 100,50 to 120,60 the stem starts at the centre, 110,55, and ends one
    // pixel below the top, at 51. The cross stroke there takes the full width.
    EXPECT_EQ(drawn, (std::vector<std::string>{Move(110, 55), Line(110, 51), Move(100, 51), Line(120, 51)}));
}

TEST_F(ErrorBarTest, ColourAndErrorSign)
{
    auto* errors = Add<TErrorSeries>();
    auto* bars = Add<TErrorBarSeries>("Bars");
    // Read before the series colour changes: the plain series passes its colour on to the error
    // pen, while the bar series must keep the pen colour it had.
    const TColor barPen = bars->ErrorPen()->Color();
    errors->SetSeriesColor(0x00AA00);
    bars->SetSeriesColor(0x00AA00);
    EXPECT_EQ(errors->ErrorPen()->Color(), 0x00AA00);
    EXPECT_EQ(bars->ErrorPen()->Color(), barPen);

    EXPECT_EQ(errors->AddXYError(3, 5, -2.5), 0);
    // X 1 sorts before X 3, so this point also gets index 0 and pushes the first one to index 1.
    // The errors must move along with their points, and -2.5 is kept as 2.5.
    EXPECT_EQ(errors->AddXYError(1, 6, 4), 0);
    EXPECT_DOUBLE_EQ(errors->ErrorValues()->GetValueAt(0), 4);
    EXPECT_DOUBLE_EQ(errors->ErrorValues()->GetValueAt(1), 2.5);
}

TEST_F(ErrorBarTest, GalleryOffersNoStackingAndTheBarNeverStoresItsStyle)
{
    auto* s = Add<TErrorBarSeries>();
    std::vector<std::string> captions;
    s->ListSubGalleryStyles([&](const std::string& caption) { captions.push_back(caption); });
    for (const std::string& caption : captions) EXPECT_EQ(caption.find("Stack"), std::string::npos) << caption;
    // Without this check an empty list would let the loop above pass without testing a caption.
    EXPECT_FALSE(captions.empty());

    s->SetErrorStyle(essLeft);
    EXPECT_EQ(seriestest::ComponentTextOf(*s).find("ErrorStyle"), std::string::npos);
    // The counterpart: the plain series does write the property, which shows that the text
    // searched for above is the one a stored style would have.
    auto* e = Add<TErrorSeries>("Plain");
    e->SetErrorStyle(essLeft);
    EXPECT_NE(seriestest::ComponentTextOf(*e).find("ErrorStyle = essLeft"), std::string::npos);
}

// The order in which the series are added is fixed, because the tests fetch them by index: errors
// 0, bars 1, band 2, sticks 3. A changed value here also changes the charts compared with the fuzz
// seeds.
void BuildErrorChart(TChart& chart)
{
        auto* errors = new TErrorSeries(&chart);
        errors->SetName("Errors1");
        errors->SetParentChart(&chart);
        errors->SetErrorStyle(essLeftRight);
        errors->SetErrorWidth(7);
        errors->SetErrorWidthUnits(ewuPixels);
        errors->ErrorPen()->SetWidth(3);
        auto* bars = new TErrorBarSeries(&chart);
        bars->SetName("Bars1");
        bars->SetParentChart(&chart);
        for (int i = 0; i < 4; ++i) {
            // Errors in steps of a half and a quarter are exact in binary, so they do not bring in
            // rounding of their own before the chart is saved.
            errors->AddXYError(i, 10 + i, 0.5 + i);
            bars->AddXYError(i, 20 - i, 1.25 * i);
        }
        auto* band = new THighLowSeries(&chart);
        band->SetName("Band1");
        band->SetParentChart(&chart);
        band->HighBrush()->SetStyle(bsSolid);
        band->LowBrush()->SetColor(0x00AA00);
        band->LowPen()->SetWidth(2);
        band->SetTransparency(30);
        for (int i = 0; i < 4; ++i) band->AddHighLowPoint(i, 10 + i, 4 - 0.5 * i);
        auto* sticks = new THighLowLineSeries(&chart);
        sticks->SetName("Sticks1");
        sticks->SetParentChart(&chart);
        sticks->HighPointer()->SetStyle(psTriangle);
        sticks->LowPointer()->SetHorizSize(7);
        for (int i = 0; i < 3; ++i) sticks->AddHighLowPoint(i, 3 + i, 1 + i);
}

TEST(ErrorBarFiles, SaveLoadSaveGivesTheSameBytes)
{
    seriesexttest::StartSeriesExtModules();
    // Runs once for the binary and once for the text form. The loader is not told which of them
    // the stream holds.
    for (const bool text : {false, true}) {
        TChart chart;
        BuildErrorChart(chart);
        const std::string first = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream in(first);
        LoadChartFromStream(loaded, in);
        ASSERT_EQ(loaded.CountSeries(), 4);
        EXPECT_EQ(toolstest::Saved(loaded, text), first) << text;
        auto* e = dynamic_cast<TErrorSeries*>(loaded.GetSeries(0));
        auto* b = dynamic_cast<TErrorBarSeries*>(loaded.GetSeries(1));
        ASSERT_NE(e, nullptr);
        ASSERT_NE(b, nullptr);
        // Equal bytes alone would not reveal a property that both saves leave out, so the loaded
        // values are checked one by one as well.
        EXPECT_EQ(e->ErrorStyle(), essLeftRight);
        EXPECT_EQ(e->ErrorWidthUnits(), ewuPixels);
        EXPECT_EQ(e->ErrorPen()->Width(), 3);
        // The bar series' style is not in the file; it comes from the series itself.
        EXPECT_EQ(b->ErrorStyle(), essTop);
        ASSERT_EQ(b->ErrorValues()->Count(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(e->ErrorValues()->GetValueAt(i), 0.5 + i);
            EXPECT_DOUBLE_EQ(b->ErrorValues()->GetValueAt(i), 1.25 * i);
        }
        auto* band = dynamic_cast<THighLowSeries*>(loaded.GetSeries(2));
        ASSERT_NE(band, nullptr);
        ASSERT_EQ(band->LowValues()->Count(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(band->HighValues()->GetValueAt(i), 10 + i);
            EXPECT_DOUBLE_EQ(band->LowValues()->GetValueAt(i), 4 - 0.5 * i);
        }
        EXPECT_EQ(band->LowPen()->Width(), 2);
        EXPECT_EQ(band->HighBrush()->Style(), bsSolid);
        auto* sticks = dynamic_cast<THighLowLineSeries*>(loaded.GetSeries(3));
        ASSERT_NE(sticks, nullptr);
        EXPECT_EQ(sticks->HighPointer()->Style(), psTriangle);
        EXPECT_EQ(sticks->LowPointer()->HorizSize(), 7);
        ASSERT_EQ(sticks->LowValues()->Count(), 3);
        EXPECT_DOUBLE_EQ(sticks->LowValues()->GetValueAt(2), 3);
    }
}

// The fuzz target's seeds are these charts as saved now: a plain one and one with negative, NaN
// and huge errors and widths and a band with NaN and infinite values.
TEST(ErrorBarFiles, FuzzSeedsAreCurrentCharts)
{
    seriesexttest::StartSeriesExtModules();
    TChart plain;
    BuildErrorChart(plain);
    TChart hostile;
    BuildErrorChart(hostile);
    // The common base class reaches the width and the errors of both the plain and the bar series.
    auto* errors = dynamic_cast<TCustomErrorSeries*>(hostile.GetSeries(0));
    auto* bars = dynamic_cast<TCustomErrorSeries*>(hostile.GetSeries(1));
    // Written straight into the value list, since AddXYError would turn -3 into 3 and the negative
    // error would be lost.
    errors->ErrorValues()->SetValueAt(0, -3);
    errors->ErrorValues()->SetValueAt(1, std::numeric_limits<double>::quiet_NaN());
    errors->ErrorValues()->SetValueAt(2, 1e300);
    errors->SetErrorWidth(-1);
    // Close below the largest 32-bit int, 2147483647, so merely doubling it in int arithmetic
    // would overflow.
    bars->SetErrorWidth(2000000000);
    bars->ErrorValues()->SetValueAt(3, -std::numeric_limits<double>::infinity());
    bars->SetMultiBar(mbStacked100);
    auto* band = dynamic_cast<THighLowSeries*>(hostile.GetSeries(2));
    band->LowValues()->SetValueAt(1, std::numeric_limits<double>::quiet_NaN());
    band->HighValues()->SetValueAt(2, std::numeric_limits<double>::infinity());
    band->SetTransparency(100);
    // Both charts come from BuildErrorChart, so a change there or in the saved form calls for new
    // seeds.
    seriesexttest::ExpectFuzzSeeds(plain, "fuzz_ErrorSeries", "two-series");
    seriesexttest::ExpectFuzzSeeds(hostile, "fuzz_ErrorSeries", "hostile-errors");
}

}  // namespace
