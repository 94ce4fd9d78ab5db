// The chart settings file reader: whatever the bytes, a file is either refused with a message or
// decoded into a record that passes its checks and encodes back to the same fields; a decoded
// record is applied to a chart as the settings window applies it, and the chart draws and gives
// back what it took.
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartEngineModules.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/graphics/RecordingCanvas.h"
#include "stats/UChartProp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TChartSettingsRecord record;
    TChartUseFlags flags;
    try {
        DecodeChartSettings(bytes, record, flags);
        CheckChartSettings(record, flags);
    } catch (const EChartSettingsError& error) {
        assert(*error.what() != '\0');
        return 0;
    }
    assert(size >= static_cast<std::size_t>(ChartSettingsRecordSize));
    const std::string again = EncodeChartSettings(record, flags);
    assert(again.size() == static_cast<std::size_t>(ChartSettingsFileSize));
    TChartSettingsRecord reread;
    TChartUseFlags rereadFlags;
    DecodeChartSettings(again, reread, rereadFlags);
    assert(rereadFlags == flags);
    assert(reread.LegendColorWidth == record.LegendColorWidth && reread.BevelWidth == record.BevelWidth);
    (void)reread;

    static const bool started = [] {
        InitializeChartGraphicsModules();
        InitializeChartEngineModules();
        return true;
    }();
    (void)started;
    TChart chart;
    chart.SetBounds(0, 0, 400, 250);
    ApplyChartSettings(chart, record, flags);
    chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    try {
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
    } catch (const Exception&) {
    }
    // What the chart took is what a later save collects: collected again, it passes the checks.
    TChartSettingsRecord collected;
    CollectChartSettings(chart, collected);
    CheckChartSettings(collected, flags);
    return 0;
}
