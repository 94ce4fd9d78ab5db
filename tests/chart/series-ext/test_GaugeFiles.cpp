// Gauges in chart files: a numeric gauge's markers in "InternalMarkers" and a linear gauge's
// scale, ranges, hand and indicator saved, loaded and saved again byte for byte; marker bytes
// that do not hold whole markers end the reading with a clear message and leave the chart and
// the gauge's markers as they were. The fuzz target of the gauges starts from these files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvLinearGauge.h"
#include "chart/series-ext/DuvNumericGauge.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/SeriesCircled.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/graphics/DuvShadow.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// A numeric gauge with four edited markers and a linear gauge with every part off its default.
void BuildGaugeChart(TChart& chart)
{
    // The tests rely on the numeric gauge being series 0 and the linear gauge series 1, and cast
    // by these indexes.
    auto* numeric = new TNumericGauge(&chart);
    numeric->SetName("Numeric1");
    numeric->SetParentChart(&chart);
    numeric->SetValue(1234.5);
    numeric->SetDigitalFont(dfDot);
    numeric->SetValueFormat("0.00");
    numeric->Face().SetVisible(true);
    numeric->Frame()->SetVisible(true);
    numeric->Frame()->SetWidth(6);
    numeric->Frame()->Shadow().SetVisible(true);
    // A new gauge already has three markers, so this one is the fourth and is found at index 3.
    numeric->Markers().AddMarker("V", 14, 4, 20, taCenter, ppRightTop)->SetZ(3);
    numeric->UnitMarker()->SetText("kHz");
    numeric->CaptionMarker()->Shape().Font()->SetInterCharSize(2);
    numeric->ValueMarker()->SetPosition(ppLeftBottom);

    auto* linear = new TLinearGauge(&chart);
    linear->SetName("Linear1");
    linear->SetParentChart(&chart);
    linear->SetMinimum(-20);
    linear->SetMaximum(180);
    linear->SetValue(75);
    linear->GreenLine()->SetEndValue(60);
    linear->RedLine()->SetStartValue(150);
    linear->RedLine()->SetVertSize(8);
    // The green and red lines are ranges themselves and come first, so the added range has index
    // 2.
    linear->Ranges()->AddRange(0x00FFFF, 100, 120);
    linear->Hand()->SetColor(0x00FF00);
    linear->Hand()->SetTransparency(20);
    linear->Ticks()->SetHorizSize(3);
    linear->Ticks()->Pen().SetColor(0x404040);
    linear->MinorTicks()->SetVisible(false);
    linear->SetMinorTickDistance(2);
    linear->MaxValueIndicator()->SetVertSize(7);
    linear->SetUseValueColorPalette(true);
    linear->ValueArea()->SetTransparent(false);
    linear->ValueArea()->SetColor(0xEEEEEE);
    linear->Face().SetVisible(true);
    linear->Frame()->SetVisible(true);
    linear->SetHorizontal(false);
}

// Loads the chart file into chart.
void LoadInto(TChart& chart, const std::string& file)
{
    // An exception from the loader passes through to the caller; the test of broken markers reads
    // its message that way.
    TMemoryStream in(file);
    LoadChartFromStream(chart, in);
}

TEST(GaugeFiles, SaveLoadSaveGivesTheSameBytes)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool text : {false, true}) {
        // New charts for each format, so nothing read from the binary file can make the text pass
        // look right.
        TChart source, loaded;
        BuildGaugeChart(source);
        const std::string saved = toolstest::Saved(source, text);
        LoadInto(loaded, saved);
        ASSERT_EQ(loaded.CountSeries(), 2) << text;
        EXPECT_EQ(toolstest::Saved(loaded, text), saved) << (text ? "text" : "binary");

        auto* numeric = dynamic_cast<TNumericGauge*>(loaded.GetSeries(0));
        ASSERT_NE(numeric, nullptr);
        // Exactly the stream's markers, none from the constructor.
        ASSERT_EQ(numeric->Markers().Count(), 4);
        EXPECT_EQ(numeric->Markers().Marker(3)->Text(), "V");
        EXPECT_EQ(numeric->Markers().Marker(3)->Z(), 3);
        EXPECT_EQ(numeric->Markers().Marker(3)->Position(), ppRightTop);
        EXPECT_EQ(numeric->UnitMarker()->Text(), "kHz");
        EXPECT_EQ(numeric->CaptionMarker()->Shape().Font()->InterCharSize(), 2);
        // The marker's text comes from the value 1234.5 and the format "0.00", so this checks that
        // both were loaded and applied.
        EXPECT_EQ(numeric->ValueMarker()->Text(), "1234.50");
        EXPECT_EQ(numeric->ValueMarker()->Shape().Font()->Name(), "Elektra");
        // Byte equality cannot show where pointers lead: each marker has to belong to the loaded
        // gauge and chart, not to the source or to none.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(numeric->Markers().Marker(i)->Gauge(), numeric);
            EXPECT_EQ(numeric->Markers().Marker(i)->Shape().Parent(), &loaded);
        }
        EXPECT_EQ(numeric->DigitalFont(), dfDot);
        EXPECT_EQ(numeric->PeekFrame()->Width(), 6);

        auto* linear = dynamic_cast<TLinearGauge*>(loaded.GetSeries(1));
        ASSERT_NE(linear, nullptr);
        EXPECT_EQ(linear->Minimum(), -20);
        EXPECT_EQ(linear->Maximum(), 180);
        EXPECT_EQ(linear->Value(), 75);
        // Two built-in ranges and the added one. A loader that appended the stored ranges to those
        // of the constructor would give more.
        ASSERT_EQ(linear->Ranges()->Count(), 3);
        EXPECT_EQ(linear->GreenLine()->EndValue(), 60);
        EXPECT_EQ(linear->RedLine()->StartValue(), 150);
        EXPECT_EQ(linear->RedLine()->VertSize(), 8);
        EXPECT_EQ(linear->Ranges()->Range(2)->Format()->GetColor(), 0x00FFFF);
        EXPECT_EQ(linear->Hand()->Transparency(), 20);
        EXPECT_EQ(linear->Ticks()->HorizSize(), 3);
        EXPECT_FALSE(linear->MinorTicks()->Visible());
        EXPECT_EQ(linear->MinorTickDistance(), 2);
        EXPECT_EQ(linear->MaxValueIndicator()->VertSize(), 7);
        EXPECT_TRUE(linear->UseValueColorPalette());
        EXPECT_FALSE(linear->ValueArea()->Transparent());
        EXPECT_FALSE(linear->Horizontal());
    }
}

TEST(GaugeFiles, DefaultValueFormatIsNotWritten)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    auto* gauge = new TNumericGauge(&chart);
    gauge->SetName("Numeric1");
    gauge->SetParentChart(&chart);
    EXPECT_EQ(toolstest::Saved(chart, true).find("ValueFormat"), std::string::npos);
    gauge->SetValueFormat("0.0");
    EXPECT_NE(toolstest::Saved(chart, true).find("ValueFormat = '0.0'"), std::string::npos);
    // A gauge without markers writes none and reads back without any.
    gauge->Markers().Clear();
    // The property's name stands readable in the binary file too, so a plain search shows whether
    // it was written.
    const std::string bytes = toolstest::Saved(chart);
    EXPECT_EQ(bytes.find("InternalMarkers"), std::string::npos);
    TChart loaded;
    LoadInto(loaded, bytes);
    EXPECT_EQ(dynamic_cast<TNumericGauge*>(loaded.GetSeries(0))->Markers().Count(), 0);
}

// The chart file with the "InternalMarkers" bytes changed.
std::string WithMarkerBytes(const std::string& file, const std::function<void(std::string&)>& change)
{
    const std::string name = "\x0FInternalMarkers\x0A";
    const std::size_t at = file.find(name);
    EXPECT_NE(at, std::string::npos);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and the file goes back unchanged.
    if (at == std::string::npos) return file;
    // The name takes 17 bytes with its two marks, then come four bytes of length and the payload.
    // Found at 1000, the length is at 1017 and the payload starts at 1021.
    const std::size_t lengthAt = at + name.size(), payloadAt = lengthAt + 4;
    std::int32_t length = 0;
    std::memcpy(&length, file.data() + lengthAt, 4);
    std::string payload = file.substr(payloadAt, static_cast<std::size_t>(length));
    change(payload);
    // The length is written anew to match the changed payload. Otherwise a shortened payload would
    // shift all that follows, and the load would fail on the file's structure before the marker
    // check was tested.
    const auto changed = static_cast<std::int32_t>(payload.size());
    std::string result = file.substr(0, lengthAt);
    result.append(reinterpret_cast<const char*>(&changed), 4);
    result += payload;
    result += file.substr(payloadAt + static_cast<std::size_t>(length));
    return result;
}

// The payload opens with the marker count in four bytes. Only the count changes, the markers
// behind it stay; the payload must hold at least those four bytes.
void SetCount(std::string& payload, std::int32_t count) { std::memcpy(payload.data(), &count, 4); }

// Each Change damages a payload in place, and Message is a part of the error it must cause. The
// payload holds four markers: a count of 5 is close enough to pass the first check and fails when
// the fifth is read, while -1 and 2147483647 are refused against the bytes that follow. The last
// case leaves the count at 4 and drops the final 40 bytes.
const struct TBadMarkers {
    const char* Name;
    std::function<void(std::string&)> Change;
    const char* Message;
} kBadMarkers[] = {
    {"count-beyond-bytes", [](std::string& p) { SetCount(p, 5); }, "a marker is cut short"},
    {"count-negative", [](std::string& p) { SetCount(p, -1); }, "does not fit the bytes that follow"},
    {"count-huge", [](std::string& p) { SetCount(p, 2147483647); }, "does not fit the bytes that follow"},
    {"not-a-marker",
     [](std::string& p) {
         // Another registered tool class of the same name length.
         const std::size_t at = p.find("TNumericMarker");
         // Both names have 14 letters, so the length stored before the name stays right and the
         // class alone is wrong.
         p.replace(at, 14, "TRectangleTool");
     },
     "TRectangleTool is not a numeric marker"},
    {"cut-inside-a-marker", [](std::string& p) { p.resize(p.size() - 40); }, "Invalid numeric gauge markers"},
};

TEST(GaugeFiles, BrokenMarkerBytesFailClearlyAndChangeNothing)
{
    seriesexttest::StartSeriesExtModules();
    TChart source;
    BuildGaugeChart(source);
    const std::string good = toolstest::Saved(source);
    for (const auto& bad : kBadMarkers) {
        TChart chart;
        // The chart is not empty before the load, so the comparison of its bytes would show a lost
        // gauge as well as a half-loaded one.
        auto* kept = new TLinearGauge(&chart);
        kept->SetName("Kept");
        kept->SetParentChart(&chart);
        const std::string before = toolstest::Saved(chart);
        const std::string message = seriestest::ErrorOf([&] { LoadInto(chart, WithMarkerBytes(good, bad.Change)); });
        EXPECT_NE(message.find(bad.Message), std::string::npos) << bad.Name << ": " << message;
        EXPECT_EQ(toolstest::Saved(chart), before) << bad.Name;

        // Read into a gauge directly, the gauge keeps its markers.
        TNumericGauge gauge;
        // The pointer is kept to show that the same marker object survives, not an equal one made
        // anew.
        TNumericMarker* first = gauge.Markers().Marker(0);
        // These are the payload bytes without the property's name and length, and they start with
        // the count, so the same Change applies to them directly.
        std::string payload = dynamic_cast<TNumericGauge*>(source.GetSeries(0))->MarkerBytes();
        bad.Change(payload);
        EXPECT_NE(seriestest::ErrorOf([&] { gauge.ReadMarkerBytes(payload); }).find(bad.Message), std::string::npos)
            << bad.Name;
        // Three is the count of a new gauge; four would mean that markers of the source had come
        // in.
        ASSERT_EQ(gauge.Markers().Count(), 3) << bad.Name;
        EXPECT_EQ(gauge.Markers().Marker(0), first) << bad.Name;
    }
}

// The fuzz target's seeds: the chart above, and the same with hostile counts and scale
// settings; QB_UPDATE_SEEDS in the environment writes them anew first.
TEST(GaugeFiles, FuzzSeedsHoldTheCharts)
{
    seriesexttest::StartSeriesExtModules();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each variant changes one thing on a newly built chart. A maximum of -50 lies below the
    // minimum of -20, and an increment of 1e-9 would cut a range of 200 into 2e11 steps.
    const struct {
        const char* Name;
        std::function<void(TChart&)> Change;
    } variants[] = {
        {"gauges", [](TChart&) {}},
        {"minmax-nan",
         [nan](TChart& c) {
             auto* linear = static_cast<TLinearGauge*>(c.GetSeries(1));
             linear->SetMinimum(nan);
             linear->SetMaximum(nan);
         }},
        {"max-below-min", [](TChart& c) { static_cast<TLinearGauge*>(c.GetSeries(1))->SetMaximum(-50); }},
        {"tiny-increment", [](TChart& c) { c.LeftAxis()->SetIncrement(1e-9); }},
    };
    for (const auto& v : variants) {
        TChart chart;
        BuildGaugeChart(chart);
        v.Change(chart);
        seriesexttest::ExpectFuzzSeeds(chart, "fuzz_GaugeMarkers", v.Name);
    }
    // Counts the bytes cannot hold, and a tick height far below the scale.
    const std::string folder = std::string(QB_TEST_DATA) + "/fuzz/fuzz_GaugeMarkers/";
    // A new chart, since the variants above changed theirs.
    TChart chart;
    BuildGaugeChart(chart);
    const std::string binary = toolstest::Saved(chart);
    std::string text = toolstest::Saved(chart, true);
    const std::string ticks = "Ticks.HorizSize = 3";
    // Without this check a renamed property would make find return npos and the replace below
    // throw, which hides the cause.
    ASSERT_NE(text.find(ticks), std::string::npos);
    // The new line has the four spaces of the gauge's other properties, so it reads as one more
    // setting of the same gauge.
    text.replace(text.find(ticks), ticks.size(), ticks + "\n    Ticks.VertSize = -1000000");
    // Three whole chart files and, last, the marker payload alone with no chart around it. The
    // counts are set inside the payload while its length stays right, so the fuzz target gets as
    // far as the marker reader.
    const std::pair<std::string, std::string> crafted[] = {
        {"count-negative.bin", WithMarkerBytes(binary, [](std::string& p) { SetCount(p, -7); })},
        {"count-huge.bin", WithMarkerBytes(binary, [](std::string& p) { SetCount(p, 2147483647); })},
        {"ticks-vertsize.txt", text},
        {"markers-raw.bin", dynamic_cast<TNumericGauge*>(chart.GetSeries(0))->MarkerBytes()},
    };
    for (const auto& [name, bytes] : crafted) {
        // Writing comes before the comparison, so a run that updates the seeds also checks that
        // they can be read back as written.
        if (std::getenv("QB_UPDATE_SEEDS")) qbtest::WriteFileBytes(folder + name, bytes);
        EXPECT_EQ(qbtest::ReadFileBytes(folder + name), bytes) << name;
    }
}

}  // namespace
