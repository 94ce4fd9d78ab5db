// Chart files with double horizontal bar series, binary or text, whose sub-chart tool may be
// missing, hold no chart or an empty chart, or belong to the user: reading ends in a read error
// or in charts whose every double bar has its tool and left half (adopted or made anew); the
// chart then draws and writes itself again. (Replayed without a GUI application: the drawing
// goes to a recording canvas.)
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>

#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/ChartOutputModules.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvDoubleHorizBar.h"
#include "chart/series/SeriesFuzzStart.h"
#include "chart/tools/DuvSubChart.h"
#include "platform/core/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        InitializeChartOutputModules();
        DuvSubChartInitialization();
        DuvDoubleHorizBarInitialization();
        return true;
    }();
    (void)started;
    TChart host;
    host.SetName("Chart1");
    host.SetBounds(0, 0, 240, 180);
    TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    try {
        LoadChartFromStream(host, stream);
    } catch (const Exception&) {
        return 0;
    }
    for (int i = 0; i < host.CountSeries(); ++i)
        if (auto* bar = dynamic_cast<TDoubleHorizBarSeries*>(host.GetSeries(i))) {
            const bool whole = bar->SubChartTool() && bar->PeekLeftSeries() && bar->LeftChart();
            assert(whole);
            (void)whole;
        }
    qbtest::DrawOnSmallCanvas(host);
    // After reading: the stream names the canvas class the chart then takes.
    host.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    try {
        host.DrawToCanvas(nullptr, host.GetPanelRect());
        for (int i = 0; i < host.CountSeries(); ++i)
            if (auto* bar = dynamic_cast<TDoubleHorizBarSeries*>(host.GetSeries(i))) {
                TInnerChart* inner = bar->LeftChart();
                inner->ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
                inner->DrawToCanvas(nullptr, inner->GetPanelRect());
            }
        TMemoryStream again;
        SaveChartToStream(host, again);
    } catch (const Exception&) {
        // Values a stream may hold that drawing or writing refuses are reported, not crashed on.
    }
    return 0;
}
