// Chart files with Renko, Kagi, volume pipe, line point, bar join, image point, delta point and
// 3D bar series, binary or text: hostile box sizes, reversal amounts, cone percentages and broken
// pictures end in a read error or a finished drawing, flat and in 3D, with hit tests, extents and
// legend symbols; the chart then writes itself again.
#include <cstdint>

#include "chart/series-ext/Bar3D.h"
#include "chart/series-ext/DuvKagiSeries.h"
#include "chart/series-ext/DuvRenkoSeries.h"
#include "chart/series-ext/DuvVolumePipe.h"
#include "chart/series-ext/ImaPoint.h"
#include "chart/series-ext/MyPoint.h"
#include "chart/series/SeriesFuzzStart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        DuvRenkoSeriesInitialization();
        DuvKagiSeriesInitialization();
        DuvVolumePipeInitialization();
        MyPointInitialization();
        ImaPointInitialization();
        Bar3DInitialization();
        return true;
    }();
    (void)started;
    seriesfuzz::ReadDrawAndWriteChart(data, size, [](TChart& chart) { seriesfuzz::ProbeEverySeries(chart); });
    return 0;
}
