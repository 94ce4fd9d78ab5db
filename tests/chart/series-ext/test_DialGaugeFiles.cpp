// Dial gauges in chart files: a circular gauge with three hands and its centre, end point,
// angles and read-out flags edited, a clock showing a time of its own, a knob and a needle gauge
// are saved, loaded and saved again byte for byte, binary and text; hostile settings (angles
// that are no number, a reversed scale, a step finer than a pixel, the narrowest hand width)
// load and draw; ten thousand hands are refused. These files are the seeds of the dial gauges'
// fuzz target.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <QImage>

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
#include "support/TestSupport.h"

namespace {

template <class G>
G* Add(TChart& chart, const std::string& name)
{
    auto* gauge = new G(&chart);
    gauge->SetName(name);
    gauge->SetParentChart(&chart);
    return gauge;
}

void BuildDialGaugeChart(TChart& chart)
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
    clock->EndPoint()->SetVisible(true);

    auto* knob = Add<TKnobGauge>(chart, "Knob1");
    knob->SetActiveCenter(true);
    knob->SetAxisInside(true);
    knob->HighlightGradient()->SetMidColor(0x00FFFF);
    knob->SetValue(64);
    knob->Frame()->SetVisible(true);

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
        BuildDialGaugeChart(source);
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
        // Parts shown again that the class hides stay shown.
        EXPECT_TRUE(clock->EndPoint()->Visible());
        auto* knob = dynamic_cast<TKnobGauge*>(loaded.GetSeries(2));
        ASSERT_NE(knob, nullptr);
        EXPECT_TRUE(knob->ActiveCenter());
        EXPECT_TRUE(knob->PeekFrame()->Visible());
        EXPECT_EQ(knob->HighlightGradient()->MidColor(), static_cast<TColor>(0x00FFFF));
        auto* needle = dynamic_cast<TGaugeSeries*>(loaded.GetSeries(3));
        ASSERT_NE(needle, nullptr);
        EXPECT_EQ(needle->Value(), 30);
        EXPECT_EQ(needle->HandStyle(), hsTriangle);
        EXPECT_EQ(needle->Minimum(), -10);
        EXPECT_TRUE(needle->EndPoint()->Visible());
    }
}

TEST(DialGaugeFiles, AGaugeWithoutHandsComesBackWithout)
{
    seriesexttest::StartSeriesExtModules();
    TChart source, loaded;
    Add<TCircularGauge>(source, "Circular1")->Hands()->Clear();
    TMemoryStream in(toolstest::Saved(source));
    LoadChartFromStream(loaded, in);
    ASSERT_EQ(loaded.CountSeries(), 1);
    EXPECT_EQ(static_cast<TCircularGauge*>(loaded.GetSeries(0))->Hands()->Count(), 0);
}

TEST(DialGaugeFiles, FuzzSeeds)
{
    seriesexttest::StartSeriesExtModules();
    {
        TChart chart;
        BuildDialGaugeChart(chart);
        seriesexttest::ExpectFuzzSeeds(chart, "fuzz_DialGauges", "dial-gauges");
    }
    // Settings no user would choose; loading and drawing them ends.
    {
        TChart chart;
        chart.SetBounds(0, 0, 400, 300);
        auto* circular = Add<TCircularGauge>(chart, "Circular1");
        circular->SetValue(30);
        circular->SetTotalAngle(std::nan(""));
        circular->SetRotationAngle(std::nan(""));
        circular->Hands()->AddHand(std::nan(""));
        circular->Hand()->SetOffset(INT_MIN);
        auto* reversed = Add<TCircularGauge>(chart, "Circular2");
        reversed->SetValue(20);
        reversed->SetMaximum(-50);
        auto* fine = Add<TClockGauge>(chart, "Clock1");
        fine->SetTime(std::nan(""));
        auto* knob = Add<TKnobGauge>(chart, "Knob1");
        knob->SetMinimum(200);
        auto* needle = Add<TGaugeSeries>(chart, "Gauge1");
        needle->SetHandWidth(INT_MIN);
        needle->SetHandStyle(hsTriangle);
        needle->SetTotalAngle(std::nan(""));
        chart.BottomAxis()->SetIncrement(1e-9);
        chart.LeftAxis()->SetIncrement(1e-9);
        chart.CreatePanelBitmap();
        seriesexttest::ExpectFuzzSeeds(chart, "fuzz_DialGauges", "hostile");
    }
    // Ten thousand hands: a gauge's one plain hand (its values hold no zero byte, so the first two
    // end the item and the list) replaced in its file by as many empty items, read and drawn.
    TChart chart;
    chart.SetBounds(0, 0, 400, 300);
    auto* gauge = Add<TCircularGauge>(chart, "Circular1");
    gauge->SetValue(50);
    gauge->Hands()->Clear();
    gauge->Hands()->Add();
    std::string bytes = toolstest::Saved(chart);
    const std::size_t list = bytes.find(std::string("Hands\x0e\x01", 7));
    ASSERT_NE(list, std::string::npos);
    const std::size_t first = list + 6, end = bytes.find(std::string(2, '\0'), first);
    ASSERT_NE(end, std::string::npos);
    const std::string item("\x01\x00", 2);
    std::string items;
    for (int i = 0; i < 10000; ++i) items += item;
    bytes.replace(first, end + 2 - first, items + std::string(1, '\0'));
    // Each hand is drawn with a polygon and a shadow of its own: the file is refused, the chart
    // that was to take it unchanged.
    TChart crowded;
    crowded.SetBounds(0, 0, 400, 300);
    TMemoryStream in(bytes);
    EXPECT_THROW(LoadChartFromStream(crowded, in), EChartTooComplex);
    EXPECT_EQ(crowded.CountSeries(), 0);
    EXPECT_TRUE(crowded.CreatePanelBitmap());
    const std::string path = std::string(QB_TEST_DATA) + "/fuzz/fuzz_DialGauges/many-hands.bin";
    if (std::getenv("QB_UPDATE_SEEDS")) qbtest::WriteFileBytes(path, bytes);
    EXPECT_EQ(qbtest::ReadFileBytes(path), bytes);
}

}  // namespace
