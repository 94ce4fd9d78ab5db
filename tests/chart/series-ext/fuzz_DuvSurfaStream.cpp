// Charts with palette and grid series read from chart files (binary, or text starting with
// "object"): hostile "CustomPalette" blocks (negative or huge counts, truncated) and hostile
// grid sizes raise a read error; the drawing and the writing that follow never crash.
#include <cstdint>

#include "chart/engine/DuvProcs.h"
#include "chart/series-ext/DuvSurfaGrid.h"
#include "chart/series/SeriesFuzzStart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        RegisterClassForStreaming(TPaletteSeries::StaticClass());
        RegisterClassForStreaming(TCustom3DGridSeries::StaticClass());
        return true;
    }();
    (void)started;
    seriesfuzz::ReadDrawAndWriteChart(data, size);
    return 0;
}
