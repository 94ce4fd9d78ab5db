// Charts with polar, radar, polar bar, Smith, rose, wind rose, clock, polar grid and polar
// contour series read from chart files (binary, or text starting with "object"): angles, radii
// and times that are no numbers or infinite, huge and tiny increments, logarithmic axes over
// values at or below 0, radars of very many points, grids of no, negative or a billion sectors,
// polar contours whose grid source has one column, with values that are no numbers and a
// billion levels. Reading may fail with a read error; drawing flat and in 3D, the hit tests,
// dragging a point, the legend symbols and the writing that follow never crash or hang.
#include <cstdint>

#include "chart/series-ext/ChartSeriesExtModules.h"
#include "chart/series-ext/DuvSmith.h"
#include "chart/series/SeriesFuzzStart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        InitializeChartSeriesExtModules();
        return true;
    }();
    (void)started;
    seriesfuzz::ReadDrawAndWriteChart(data, size, [](TChart& chart) {
        for (int i = 0; i < chart.SeriesList().Count(); ++i) {
            auto* series = dynamic_cast<TCustomCircledSeries*>(chart.GetSeries(i));
            if (!series) continue;
            series->PointAtScreen(200, 120);
            series->PaintLegendSymbol(0, {10, 10, 30, 20});
            if (auto* drag = dynamic_cast<ISeriesPointDrag*>(series)) drag->DragPoint(150, 90, true, true, 0);
        }
    });
    return 0;
}
