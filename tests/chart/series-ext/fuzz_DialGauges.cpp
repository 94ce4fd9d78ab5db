// Chart files with circular, clock, knob and needle gauges, binary or text: NaN angles, huge
// hand counts, reversed scales, increments finer than a pixel and extreme hand widths end in a
// read error or a finished drawing, flat and in 3D, with hit tests; the chart then writes
// itself again.
#include <cstdint>

#include "chart/series-ext/DuvCircularGauge.h"
#include "chart/series-ext/DuvGauges.h"
#include "chart/series-ext/DuvKnobGauge.h"
#include "chart/series/SeriesFuzzStart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        DuvNumericGaugeInitialization();
        DuvLinearGaugeInitialization();
        DuvCircularGaugeInitialization();
        DuvKnobGaugeInitialization();
        DuvGaugesInitialization();
        // Clocks in these files show the same time on every run.
        TClockGauge::Clock = [] { return 45000.5; };
        return true;
    }();
    (void)started;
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
