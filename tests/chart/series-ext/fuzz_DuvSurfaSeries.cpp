// Charts with surfaces, water falls, colour grids, iso-surfaces, contours and the surface nearest
// tool read from chart files (binary, or text starting with "object"): hostile grid sizes, NaN and
// infinite values, planes out of range, contour levels of NaN or infinite value and very many levels. Reading may fail with a read error; drawing in 2D and 3D, the hit tests
// and the writing that follow never crash, hang or allocate beyond the input's size.
#include <cstdint>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series-ext/ChartSeriesExtModules.h"
#include "chart/series-ext/DuvSurfaColorGrid.h"
#include "chart/series-ext/DuvSurfaContour.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/DuvSurfaceTool.h"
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
        for (int i = 0; i < chart.SeriesList().Count(); ++i) {
            if (auto* surface = dynamic_cast<TSurfaceSeries*>(chart.GetSeries(i))) {
                surface->CellAtPoint(200, 120);
                surface->PointAtScreen(200, 120);
            } else if (auto* grid = dynamic_cast<TColorGridSeries*>(chart.GetSeries(i))) {
                grid->PointAtScreen(200, 120);
            } else if (auto* contour = dynamic_cast<TContourSeries*>(chart.GetSeries(i))) {
                contour->PointAtScreen(200, 120);
            }
        }
    }
    TMemoryStream out;
    WriteComponentToStream(out, &chart);
    return 0;
}
