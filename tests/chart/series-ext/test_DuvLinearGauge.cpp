// The linear gauge as call tables on the recording canvas (fixed metrics: characters 7 wide,
// lines 13 high): its bar, the ticks and labels stepping along it from Minimum (horizontal) or
// from Maximum (vertical), minor ticks, the green and red lines beside the bar, the hand and the
// maximum indicator, the increment it takes from its axis, and the scales that must draw
// nothing: an empty range, a reversed one and a step finer than a pixel.
#include <gtest/gtest.h>

#include <algorithm>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/series-ext/DuvLinearGauge.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

namespace {

using seriestest::AddSeriesTo;
using seriestest::TTestChart;
using specialtest::CallsNamed;

// A gauge in a fixed rectangle: 200 x 100 (horizontal) or 100 x 200 (vertical), so that its
// bar is 160 long and 10 thick at (20, 45) or (45, 20); value 50 on 0 .. 100, ticks every 25.
struct TLinearFixture {
    TTestChart Chart;
    TLinearGauge* Gauge;
    explicit TLinearFixture(bool horizontal)
    {
        Gauge = AddSeriesTo<TLinearGauge>(Chart);
        Gauge->SetHorizontal(horizontal);
        Gauge->CustomBounds = horizontal ? TRect{0, 0, 200, 100} : TRect{0, 0, 100, 200};
        Gauge->SetValue(50);
        Axis()->SetIncrement(25);
    }
    TChartAxis* Axis() { return Gauge->GetAxis(); }
    // The calls of the gauge: the chart's background rectangle left out.
    std::vector<std::string> Draw(const std::vector<std::string>& names)
    {
        Chart.Draw();
        std::vector<std::string> calls = CallsNamed(Chart, names);
        std::erase(calls, "Rectangle(0,0,401,301)");
        return calls;
    }
};

TEST(LinearGauge, BarRectangleAlongAndAcross)
{
    seriesexttest::StartSeriesExtModules();
    TLinearFixture horizontal(true), vertical(false);
    horizontal.Chart.Draw();
    vertical.Chart.Draw();
    EXPECT_EQ(horizontal.Gauge->BarRect, (TRect{20, 45, 180, 55}));
    EXPECT_EQ(vertical.Gauge->BarRect, (TRect{45, 20, 55, 180}));
    EXPECT_EQ(horizontal.Gauge->BarLength(), 160);
    EXPECT_EQ(horizontal.Gauge->ValueToPixels(50), 80);
    EXPECT_EQ(vertical.Gauge->GetAxis(), vertical.Chart.LeftAxis());
    EXPECT_EQ(horizontal.Gauge->GetAxis(), horizontal.Chart.BottomAxis());
}

TEST(LinearGauge, TicksAndLabelsFromMinimumOrFromMaximum)
{
    seriesexttest::StartSeriesExtModules();
    {
        TLinearFixture f(true);
        // Each tick fills the quadrilateral across the bar, 2 wide (half its HorizSize of 4).
        EXPECT_EQ(f.Draw({"Polygon"}), (std::vector<std::string>{
                                           "Polygon([22:55 18:55 18:45 22:45])", "Polygon([62:55 58:55 58:45 62:45])",
                                           "Polygon([102:55 98:55 98:45 102:45])", "Polygon([142:55 138:55 138:45 142:45])",
                                           "Polygon([182:55 178:55 178:45 182:45])", "Polygon([176:60 184:60 180:50])"}));
        // Centred over each tick, a line above the bar.
        EXPECT_EQ(f.Draw({"TextOut"}), (std::vector<std::string>{"TextOut(20,32,\"0\")", "TextOut(60,32,\"25\")",
                                                                 "TextOut(100,32,\"50\")", "TextOut(140,32,\"75\")",
                                                                 "TextOut(180,32,\"100\")"}));
    }
    {
        TLinearFixture f(false);
        EXPECT_EQ(f.Draw({"Polygon"}), (std::vector<std::string>{
                                           "Polygon([55:22 55:18 45:18 45:22])", "Polygon([55:62 55:58 45:58 45:62])",
                                           "Polygon([55:102 55:98 45:98 45:102])", "Polygon([55:142 55:138 45:138 45:142])",
                                           "Polygon([55:182 55:178 45:178 45:182])", "Polygon([51:20 59:25 59:15])"}));
        // Ending 2 pixels left of the bar (written from their middle), from 100 at the top down to 0.
        EXPECT_EQ(f.Draw({"TextOut"}), (std::vector<std::string>{"TextOut(32,14,\"100\")", "TextOut(36,54,\"75\")",
                                                                 "TextOut(36,94,\"50\")", "TextOut(36,134,\"25\")",
                                                                 "TextOut(39,174,\"0\")"}));
    }
}

TEST(LinearGauge, MinorTicksBetweenTheTicks)
{
    seriesexttest::StartSeriesExtModules();
    TLinearFixture f(true);
    f.Gauge->MinorTicks()->SetColor(0x808080);
    f.Gauge->SetMinorTickDistance(3);
    const int axisLength = f.Axis()->MinorTickLength();
    const std::vector<std::string> ellipses = f.Draw({"Ellipse"});
    // Three between each pair of ticks, 10 pixels apart; MinorTickDistance lowers them by 3
    // and they sit half the bar (less the axis pen of 2) below that.
    ASSERT_EQ(ellipses.size(), 12u);
    EXPECT_EQ(ellipses[0], "Ellipse(29,51,31,53)");
    EXPECT_EQ(ellipses[1], "Ellipse(39,51,41,53)");
    EXPECT_EQ(ellipses[2], "Ellipse(49,51,51,53)");
    EXPECT_EQ(ellipses[3], "Ellipse(69,51,71,53)");
    EXPECT_EQ(ellipses[11], "Ellipse(169,51,171,53)");
    // Drawn with the gauge's own minor ticks: the axis keeps its length.
    EXPECT_EQ(f.Axis()->MinorTickLength(), axisLength);
    f.Axis()->SetMinorTickCount(0);
    EXPECT_TRUE(f.Draw({"Ellipse"}).empty());
}

TEST(LinearGauge, GreenAndRedLinesBesideTheBar)
{
    seriesexttest::StartSeriesExtModules();
    TLinearFixture horizontal(true), vertical(false);
    for (TLinearFixture* f : {&horizontal, &vertical}) f->Gauge->Hand()->SetVisible(false);
    // Below the bar past the axis pen (2), 5 high: green 0 .. 40, red 80 .. 100.
    EXPECT_EQ(horizontal.Draw({"Rectangle"}),
              (std::vector<std::string>{"Rectangle(20,57,84,62)", "Rectangle(148,57,180,62)"}));
    // Right of the bar, from the bottom up.
    EXPECT_EQ(vertical.Draw({"Rectangle"}),
              (std::vector<std::string>{"Rectangle(57,116,62,180)", "Rectangle(57,20,62,52)"}));
}

TEST(LinearGauge, TheHandIsABarFromTheStartToTheValue)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool palette : {false, true}) {
        TLinearFixture horizontal(true), vertical(false);
        for (TLinearFixture* f : {&horizontal, &vertical}) {
            f->Gauge->GreenLine()->SetVisible(false);
            f->Gauge->RedLine()->SetVisible(false);
            f->Gauge->SetUseValueColorPalette(palette);
        }
        EXPECT_EQ(horizontal.Draw({"Rectangle"}), std::vector<std::string>{"Rectangle(20,45,101,56)"}) << palette;
        EXPECT_EQ(vertical.Draw({"Rectangle"}), std::vector<std::string>{"Rectangle(45,100,56,181)"}) << palette;
        // The palette is the drawing's: the hand keeps its own gradient as its user left it.
        for (TLinearFixture* f : {&horizontal, &vertical}) {
            const TDuvGradient* gradient = f->Gauge->Hand()->PeekGradient();
            EXPECT_FALSE(gradient && gradient->Visible()) << palette;
        }
    }
}

// The largest value seen (100) marked under a horizontal bar by a triangle pointing up, right of a
// vertical one by a triangle pointing left; the left triangle is the drawing's, so turned back
// the gauge points up again.
TEST(LinearGauge, TheMaximumIndicatorMarksTheLargestValue)
{
    seriesexttest::StartSeriesExtModules();
    TLinearFixture horizontal(true), vertical(false);
    EXPECT_EQ(horizontal.Gauge->MaxValueReached, 100);
    EXPECT_EQ(horizontal.Draw({"Polygon"}).back(), "Polygon([176:60 184:60 180:50])");
    EXPECT_EQ(vertical.Draw({"Polygon"}).back(), "Polygon([51:20 59:25 59:15])");
    EXPECT_EQ(vertical.Gauge->MaxValueIndicator()->Style(), psTriangle);
    vertical.Gauge->SetHorizontal(true);
    vertical.Gauge->CustomBounds = {0, 0, 200, 100};
    EXPECT_EQ(vertical.Draw({"Polygon"}).back(), "Polygon([176:60 184:60 180:50])");
}

TEST(LinearGauge, ItLiesFlatInA3DChart)
{
    seriesexttest::StartSeriesExtModules();
    TLinearFixture f(true);
    f.Gauge->GreenLine()->SetVisible(false);
    f.Gauge->RedLine()->SetVisible(false);
    f.Gauge->MinorTicks()->SetColor(0x808080);
    f.Chart.SetView3D(true);
    // The hand, the indicator and the minor ticks as in a flat chart.
    EXPECT_EQ(f.Draw({"Rectangle", "RectangleAtZ", "Cube"}), std::vector<std::string>{"Rectangle(20,45,101,56)"});
    EXPECT_EQ(f.Draw({"Polygon", "PolygonWithZ"}).back(), "Polygon([176:60 184:60 180:50])");
    EXPECT_EQ(f.Draw({"Ellipse", "EllipseWithZ", "Sphere"}).size(), 12u);
}

TEST(LinearGauge, TheIncrementComesFromTheAxis)
{
    seriesexttest::StartSeriesExtModules();
    TLinearFixture f(true);
    f.Axis()->SetIncrement(0);
    const std::vector<std::string> labels = f.Draw({"TextOut"});
    // The axis' own increment for a 160 pixel scale of 0 .. 100.
    f.Axis()->SetRange(0, 100);
    f.Axis()->PixelSize = 160;
    f.Axis()->UpdateInternalRange();
    const double automatic = f.Axis()->IncrementFromLabelWidths();
    ASSERT_GT(automatic, 0);
    EXPECT_EQ(labels.size(), static_cast<std::size_t>(100 / automatic) + 1);
    EXPECT_EQ(f.Gauge->ScaleIncrement(*f.Axis()), automatic);
    // A scale with no length has no automatic increment: a tenth of the range.
    f.Gauge->BarRect = {20, 45, 20, 55};
    f.Gauge->Range = 100;
    f.Axis()->PixelSize = 0;
    EXPECT_EQ(f.Gauge->ScaleIncrement(*f.Axis()), 10);
}

TEST(LinearGauge, EmptyReversedAndTooFineScalesDrawNoTicks)
{
    seriesexttest::StartSeriesExtModules();
    {
        // Maximum = Minimum: no ticks, labels, minor ticks or hand; the ranges shrink to the start.
        TLinearFixture f(true);
        f.Gauge->SetMinimum(50);
        f.Gauge->SetMaximum(50);
        f.Gauge->MinorTicks()->SetColor(0x808080);
        f.Gauge->MaxValueIndicator()->SetVisible(false);
        EXPECT_EQ(f.Draw({"Polygon", "TextOut", "Ellipse", "Rectangle"}),
                  (std::vector<std::string>{"Rectangle(20,57,20,62)", "Rectangle(20,57,20,62)"}));
    }
    {
        // Maximum below Minimum: the drawing ends, without ticks or labels.
        TLinearFixture f(true);
        f.Gauge->SetMinimum(100);
        f.Gauge->SetMaximum(0);
        f.Gauge->MaxValueIndicator()->SetVisible(false);
        EXPECT_TRUE(f.Draw({"Polygon", "TextOut", "Ellipse"}).empty());
    }
    {
        // An increment of 1e-9 on 0 .. 100 would step 10^11 times: a solid scale draws nothing,
        // in fewer canvas calls than the scale of four steps.
        TLinearFixture f(true);
        f.Gauge->MaxValueIndicator()->SetVisible(false);
        f.Draw({});
        const std::size_t fourSteps = f.Chart.Recording().Calls.size();
        f.Axis()->SetIncrement(1e-9);
        {
            const qbtest::HangGuard guard("drawing a linear scale with a step of 1e-9");
            EXPECT_TRUE(f.Draw({"Polygon", "TextOut", "Ellipse"}).empty());
        }
        EXPECT_LT(f.Chart.Recording().Calls.size(), fourSteps);
    }
}

TEST(LinearScaleSteps, CountsValuesAndPixels)
{
    const struct {
        double Minimum, Maximum, Increment;
        int Length;
        int Count;
    } cases[] = {
        {0, 100, 25, 160, 5},
        {0, 100, 30, 160, 4},
        {0, 100, 1, 160, 101},
        {0, 100, 0.5, 160, 0},   // 200 steps on 160 pixels
        {0, 100, 1e-9, 160, 0},
        {0, 1, 0.1, 100, 11},    // 1 itself, as 0 + 10 x 0.1, not as ten additions
        {100, 0, 10, 160, 0},
        {0, 100, -10, 160, 0},
        {50, 50, 10, 160, 0},
    };
    for (const auto& c : cases) {
        const TLinearScaleSteps steps = LinearTickSteps(c.Minimum, c.Maximum, c.Increment, c.Length, false);
        EXPECT_EQ(steps.Count, c.Count) << c.Minimum << " " << c.Maximum << " " << c.Increment;
    }
    const TLinearScaleSteps up = LinearTickSteps(0, 1, 0.1, 100, false);
    EXPECT_EQ(up.Value(10), 1.0);
    EXPECT_EQ(up.Pixel(10), 100);
    const TLinearScaleSteps down = LinearTickSteps(0, 100, 25, 160, true);
    EXPECT_EQ(down.Value(0), 100);
    EXPECT_EQ(down.Value(4), 0);
    EXPECT_EQ(down.Pixel(1), 40);
}

TEST(LinearGauge, RangesLinesAndTheAxisSetUp)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    auto* gauge = AddSeriesTo<TLinearGauge>(chart);
    gauge->Ranges()->Clear();
    TGaugePointerRange* red = gauge->RedLine();
    ASSERT_EQ(gauge->Ranges()->Count(), 2);
    EXPECT_EQ(gauge->Ranges()->Range(1)->Format(), red);
    EXPECT_EQ(gauge->GreenLine()->GetColor(), 0x008000);
    EXPECT_EQ(red->GetColor(), 0x0000FF);
    // A new gauge: green 0 .. 40, red 80 .. 100, the indicator at 100, the axis set up once.
    TTestChart other;
    auto* fresh = AddSeriesTo<TLinearGauge>(other);
    EXPECT_EQ(fresh->GreenLine()->EndValue(), 40);
    EXPECT_EQ(fresh->RedLine()->StartValue(), 80);
    EXPECT_EQ(fresh->MaxValueReached, 100);
    EXPECT_TRUE(fresh->AxisInitialized);
    TChartAxis* bottom = other.BottomAxis();
    EXPECT_EQ(bottom->Labels().Font()->Color(), GaugeSchemeColors(TGaugeScheme::MinMax)[20]);
    EXPECT_TRUE(bottom->Labels().Font()->Style().Contains(fsBold));
    // Turning the gauge clears the old axis' title and sets the new axis up.
    bottom->GetTitle()->SetCaption("Speed");
    TChartAxis* left = other.LeftAxis();
    left->Labels().Font()->SetColor(0x123456);
    fresh->SetHorizontal(false);
    EXPECT_EQ(bottom->GetTitle()->Caption(), "");
    EXPECT_EQ(left->Labels().Font()->Color(), GaugeSchemeColors(TGaugeScheme::MinMax)[20]);
    EXPECT_TRUE(left->GetTitle()->Visible());
    // Values above the largest seen move the indicator.
    fresh->SetValue(130);
    EXPECT_EQ(fresh->MaxValueReached, 130);
    fresh->SetValue(20);
    EXPECT_EQ(fresh->MaxValueReached, 130);
}

}  // namespace

namespace {

TEST(GaugePointerRange, BandOfARoundGaugeBetweenTwoAngles)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    TGaugePointerRange& band = *AddSeriesTo<TLinearGauge>(chart)->GreenLine();
    band.SetVertSize(10);
    auto drawn = [&](double endAngle, double startAngle) {
        chart.Recording().Clear();
        band.DrawBand(chart.Canvas(), {0, 0, 100, 100}, endAngle, startAngle);
        return chart.Recording().Texts("PolygonFloat");
    };
    // From 90 degrees past the start angle: the outer edge one point a degree, then the inner
    // edge back, 10 pixels in.
    band.SetSpiralled(false);
    std::vector<std::string> calls = drawn(90, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::count(calls[0].begin(), calls[0].end(), ' ') + 1, 180);
    EXPECT_EQ(calls[0].rfind("PolygonFloat([50:100 ", 0), 0u) << calls[0];
    EXPECT_NE(calls[0].find(" 50:90])"), std::string::npos) << calls[0];
    // A spiral narrows its inner edge with the angle.
    band.SetSpiralled(true);
    calls = drawn(90, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].find(" 50:90])"), std::string::npos) << calls[0];
    // A sweep of a degree or less, or a hidden band, draws nothing.
    EXPECT_TRUE(drawn(1, 0).empty());
    band.SetVisible(false);
    EXPECT_TRUE(drawn(90, 0).empty());
}

}  // namespace
