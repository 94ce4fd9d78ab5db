// Chart files with a Fibonacci tool, read as the chart toolbar reads them (binary or text form):
// hostile coordinates (NaN, infinite, huge), huge level values and long level lists end in a read
// error or a finished drawing of each style, with and without a series; the chart then writes
// itself again.
#include <cstdint>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvFibonacci.h"
#include "chart/series/SeriesFuzzStart.h"
#include "platform/core/ComponentWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        DuvFibonacciInitialization();
        return true;
    }();
    (void)started;
    TChart chart;
    chart.SetBounds(0, 0, 400, 250);
    try {
        TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
        LoadChartFromStream(chart, stream);
    } catch (const Exception&) {
    }
    qbtest::DrawOnSmallCanvas(chart);
    chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    for (int i = 0; i < chart.Tools()->Count(); ++i) {
        auto* tool = dynamic_cast<TFibonacciTool*>(chart.Tools()->GetTool(i));
        if (!tool) continue;
        for (const TFibonacciStyle style : {fsArc, fsFan, fsRetracement}) {
            tool->SetDrawStyle(style);
            try {
                chart.DrawToCanvas(nullptr, chart.GetPanelRect());
            } catch (const Exception&) {
            }
        }
    }
    TMemoryStream out;
    WriteComponentToStream(out, &chart);
    return 0;
}
