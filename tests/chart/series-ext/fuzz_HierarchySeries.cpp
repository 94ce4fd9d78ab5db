// Chart files with organisation charts, tree maps and tag clouds, binary or text: superiors that
// form cycles, point past the end or are not numbers, more items than points, negative spacing and
// a palette of no steps end in a read error or a finished drawing, flat and in 3D, with levels,
// colours by level, hit tests and deleting points; the chart then writes itself again.
#include <cstdint>

#include "chart/series-ext/DuvOrgSeries.h"
#include "chart/series-ext/DuvSurfa.h"
#include "chart/series-ext/DuvSurfaPalette.h"
#include "chart/series-ext/DuvTagCloud.h"
#include "chart/series-ext/DuvTreeMapSeries.h"
#include "chart/series/SeriesFuzzStart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        DuvSurfaPaletteInitialization();
        DuvOrgSeriesInitialization();
        DuvTreeMapSeriesInitialization();
        DuvTagCloudInitialization();
        return true;
    }();
    (void)started;
    seriesfuzz::ReadDrawAndWriteChart(data, size, [](TChart& chart) {
        seriesfuzz::ProbeEverySeries(chart, [&chart](TCustomChartSeries& series) {
            auto* org = dynamic_cast<TCustomOrgSeries*>(&series);
            if (!org) return;
            org->LevelCount();
            for (int k = 0; k < org->PointCount(); ++k) {
                org->ItemLevel(k);
                org->GetPointColor(k);
            }
            // After the second drawing: every point goes, from the middle, whatever it holds.
            if (!chart.View3D()) return;
            while (org->PointCount() > 0) org->DeletePoint(org->PointCount() / 2);
        });
    });
    return 0;
}
