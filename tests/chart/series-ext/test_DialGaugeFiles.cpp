// Dial gauges in chart files: a circular gauge with three hands and its centre, end point,
// angles and read-out flags edited, a clock showing a time of its own, a knob and a needle gauge
// are saved, loaded and saved again byte for byte, binary and text; hostile settings (angles
// that are no number, ten thousand hands, a reversed scale, a step finer than a pixel, the
// narrowest hand width) load and draw. These files are the seeds of the dial gauges' fuzz target.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvCircularGauge.h"
#include "chart/series-ext/DuvGauges.h"
#include "chart/series-ext/DuvKnobGauge.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/SeriesCircled.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"

namespace {

template <class G>
G* Add(TChart& chart, const std::string& name)
{
    auto* gauge = new G(&chart);
    gauge->SetName(name);
    gauge->SetParentChart(&chart);
    return gauge;
}

void BuildChart(TChart& chart)
{
    auto* circular = Add<TCircularGauge>(chart, "Circular1");
    circular->SetValue(42);
    circular->Hands()->AddHand(10)->Format()->SetStyle(psArrow);
    circular->Hands()->AddHand(90)->Format()->SetOffset(40);
    circular->Center()->SetColor(0x336699);
    circular->Center()->SetBothSizes(12);
    circular->EndPoint()->SetVisible(false);
    circular->SetTotalAngle(240);
    circular->SetRotationAngle(15);
    circular->SetDisplayTotalAngle(270);
    circular->SetDisplayRotationAngle(30);
    circular->SetAutoValueLinearGauge(false);
    circular->SetAutoPositionNumericGauge(false);
    circular->SetLabelsInside(false);
    circular->GreenLine()->SetEndValue(120);
    circular->LinearGauge();

    auto* clock = Add<TClockGauge>(chart, "Clock1");
    clock->SetStyle(cgsDecimal);
    clock->SetTime(EncodeTime(10, 8, 30, 0));

    auto* knob = Add<TKnobGauge>(chart, "Knob1");
    knob->SetActiveCenter(true);
    knob->SetAxisInside(true);
    knob->HighlightGradient()->SetMidColor(0x00FFFF);
    knob->SetValue(64);

    auto* needle = Add<TGaugeSeries>(chart, "Gauge1");
    needle->SetTotalAngle(180);
    needle->SetHandStyle(hsTriangle);
    needle->SetShapeStyle(gsEllipse);
    needle->SetHandWidth(5);
    needle->SetMinimum(-10);
    needle->SetValue(30);
    needle->EndPoint()->SetVisible(true);
}

TEST(DialGaugeFiles, SaveLoadSaveGivesTheSameBytes)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool text : {false, true}) {
        TChart source, loaded;
        BuildChart(source);
        const std::string saved = toolstest::Saved(source, text);
        TMemoryStream in(saved);
        LoadChartFromStream(loaded, in);
        EXPECT_EQ(toolstest::Saved(loaded, text), saved) << (text ? "text" : "binary");
        // The read-out is the gauge's own: not in the file, so four series come back.
        ASSERT_EQ(loaded.CountSeries(), 4);
        auto* circular = dynamic_cast<TCircularGauge*>(loaded.GetSeries(0));
        ASSERT_NE(circular, nullptr);
        EXPECT_EQ(circular->Hands()->Count(), 3);
        EXPECT_EQ(circular->Hands()->Hand(1)->Format()->Style(), psArrow);
        EXPECT_EQ(circular->Hands()->Hand(2)->Format()->Offset(), 40);
        EXPECT_EQ(circular->TotalAngle(), 240);
        EXPECT_EQ(circular->DisplayTotalAngle(), 270);
        EXPECT_FALSE(circular->AutoValueLinearGauge());
        // The range the user gave stays as given, drawn clipped.
        EXPECT_EQ(circular->GreenLine()->EndValue(), 120);
        auto* clock = dynamic_cast<TClockGauge*>(loaded.GetSeries(1));
        ASSERT_NE(clock, nullptr);
        EXPECT_TRUE(clock->CustomTime());
        EXPECT_NEAR(clock->Value(), 10 + 8.5 / 60, 1e-9);
        EXPECT_FALSE(clock->TimerRunning());
        auto* knob = dynamic_cast<TKnobGauge*>(loaded.GetSeries(2));
        ASSERT_NE(knob, nullptr);
        EXPECT_TRUE(knob->ActiveCenter());
        EXPECT_EQ(knob->HighlightGradient()->MidColor(), static_cast<TColor>(0x00FFFF));
        auto* needle = dynamic_cast<TGaugeSeries*>(loaded.GetSeries(3));
        ASSERT_NE(needle, nullptr);
        EXPECT_EQ(needle->Value(), 30);
        EXPECT_EQ(needle->HandStyle(), hsTriangle);
        EXPECT_EQ(needle->Minimum(), -10);
    }
}

TEST(DialGaugeFiles, DrawingTwiceChangesNothingSaved)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    chart.SetBounds(0, 0, 400, 300);
    BuildChart(chart);
    const std::string before = toolstest::Saved(chart, true);
    chart.CreatePanelBitmap();
    chart.CreatePanelBitmap();
    EXPECT_EQ(toolstest::Saved(chart, true), before);
}

TEST(DialGaugeFiles, FuzzSeeds)
{
    seriesexttest::StartSeriesExtModules();
    {
        TChart chart;
        BuildChart(chart);
        seriesexttest::ExpectFuzzSeeds(chart, "fuzz_DialGauges", "dial-gauges");
    }
    // Settings no user would choose; loading and drawing them ends.
    TChart chart;
    chart.SetBounds(0, 0, 400, 300);
    auto* circular = Add<TCircularGauge>(chart, "Circular1");
    circular->SetTotalAngle(std::nan(""));
    circular->SetRotationAngle(std::nan(""));
    for (int i = 0; i < 10000; ++i) circular->Hands()->AddHand(i);
    auto* reversed = Add<TCircularGauge>(chart, "Circular2");
    reversed->SetMaximum(-50);
    reversed->GetAxis()->SetIncrement(1e-9);
    auto* knob = Add<TKnobGauge>(chart, "Knob1");
    knob->SetMinimum(200);
    auto* needle = Add<TGaugeSeries>(chart, "Gauge1");
    needle->SetHandWidth(INT_MIN);
    needle->SetHandStyle(hsTriangle);
    needle->SetTotalAngle(std::nan(""));
    chart.CreatePanelBitmap();
    seriesexttest::ExpectFuzzSeeds(chart, "fuzz_DialGauges", "hostile");
}

}  // namespace
