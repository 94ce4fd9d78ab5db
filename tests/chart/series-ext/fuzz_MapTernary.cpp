// Charts with map and ternary series read from chart files (binary, or text starting with
// "object"): shape outlines whose point data has negative or huge counts, ends early or holds
// coordinates that are no numbers or lie far off; maps with their own point data besides more or
// fewer shapes; ternary points of infinite or missing components, radii and weights, a tiny axis
// increment. Reading may fail with a read error; a map that was read pairs every shape with a
// point, and drawing flat and in 3D, the hit tests, the texts and the writing never crash.
#include <cstdint>
#include <cstdlib>

#include "chart/series-ext/ChartSeriesExtModules.h"
#include "chart/series-ext/DuvMapSeries.h"
#include "chart/series-ext/DuvTernary.h"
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
            TCustomChartSeries* series = chart.GetSeries(i);
            if (auto* map = dynamic_cast<TMapSeries*>(series)) {
                if (map->PointCount() != map->Shapes()->Count()) std::abort();
                for (const auto& [x, y] : {std::pair{200, 120}, std::pair{5, 5}, std::pair{390, 240}}) map->PointAtScreen(x, y);
                for (int k = 0; k < map->PointCount() && k < 50; ++k) {
                    std::string text;
                    map->GetPointLabel(k, text);
                    map->PlaceMark(k, 40, 12, 8);
                    map->Shape(k)->Points().PaintLegendSymbol(-1, {10, 10, 30, 20});
                }
            }
            if (auto* ternary = dynamic_cast<TTernarySeries*>(series)) {
                ternary->PointAtScreen(200, 120);
                ternary->PaintLegendSymbol(0, {10, 10, 30, 20});
                for (int k = 0; k < ternary->PointCount() && k < 50; ++k) {
                    (void)ternary->MarkTextOf(k);
                    (void)ternary->PercentsText(k);
                }
            }
        }
    });
    return 0;
}
