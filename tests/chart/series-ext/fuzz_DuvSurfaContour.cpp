// Charts with contour and iso-surface series read from chart files (binary, or text starting
// with "object"): levels with NaN or infinite values, very many levels, NaN and infinite grid
// values. Reading may fail with a read error; drawing filled and plain in 2D and 3D, the hit
// test and the writing that follow never crash or hang.
#include <cstdint>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series-ext/ChartSeriesExtModules.h"
#include "chart/series-ext/DuvSurfaContour.h"
#include "chart/series/SeriesFuzzStart.h"
#include "platform/core/ComponentWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        InitializeChartSeriesExtModules();
        return true;
    }();
    (void)started;
    TChart chart;
    chart.SetBounds(0, 0, 400, 250);
    seriesfuzz::ReadChartBytes(data, size, &chart);
    chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    for (const bool view3D : {false, true}) {
        chart.SetView3D(view3D);
        try {
            chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        } catch (const Exception&) {
        }
        for (int i = 0; i < chart.SeriesList().Count(); ++i)
            if (auto* contour = dynamic_cast<TContourSeries*>(chart.GetSeries(i))) contour->PointAtScreen(200, 120);
    }
    TMemoryStream out;
    WriteComponentToStream(out, &chart);
    return 0;
}
