// The numeric gauge's "InternalMarkers" reader on raw marker bytes, and chart files with numeric
// and linear gauges, binary or text: hostile marker counts, classes and cut-off markers, and
// NaN, reversed or extreme scale settings end in a read error or a finished drawing, flat and
// in 3D, with hit tests; the chart then writes itself again.
#include <cstdint>
#include <cstring>

#include "chart/series-ext/DuvLinearGauge.h"
#include "chart/series-ext/DuvNumericGauge.h"
#include "chart/series/SeriesFuzzStart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        DuvNumericGaugeInitialization();
        DuvLinearGaugeInitialization();
        return true;
    }();
    (void)started;
    const bool chartFile = (size >= 4 && std::memcmp(data, "TPF0", 4) == 0) || (size >= 6 && std::memcmp(data, "object", 6) == 0);
    if (!chartFile) {
        TNumericGauge gauge;
        try {
            gauge.ReadMarkerBytes(std::string(reinterpret_cast<const char*>(data), size));
        } catch (const Exception&) {
        }
        gauge.MarkerBytes();
        return 0;
    }
    seriesfuzz::ReadDrawAndWriteChart(data, size, [](TChart& chart) {
        for (int i = 0; i < chart.CountSeries(); ++i) {
            try {
                chart.GetSeries(i)->PointAtScreen(200, 120);
            } catch (const Exception&) {
            }
        }
    });
    return 0;
}
