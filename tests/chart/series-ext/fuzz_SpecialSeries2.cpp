// Chart files with box plots, funnels, Bezier, donut and pyramid series, binary or text: NaN
// samples and quotes, hostile whisker lengths, segment counts and size percentages end in a
// read error or a finished drawing, flat and in 3D, with hit tests, extents and legend symbols;
// the chart then writes itself again.
#include <cstdint>

#include "chart/series-ext/DuvBezie.h"
#include "chart/series-ext/DuvBoxPlot.h"
#include "chart/series-ext/DuvDonut.h"
#include "chart/series-ext/DuvFunnel.h"
#include "chart/series-ext/DuvPyramid.h"
#include "chart/series/SeriesFuzzStart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        DuvBoxPlotInitialization();
        DuvFunnelInitialization();
        DuvBezieInitialization();
        DuvDonutInitialization();
        DuvPyramidInitialization();
        return true;
    }();
    (void)started;
    seriesfuzz::ReadDrawAndWriteChart(data, size, [](TChart& chart) { seriesfuzz::ProbeEverySeries(chart); });
    return 0;
}
