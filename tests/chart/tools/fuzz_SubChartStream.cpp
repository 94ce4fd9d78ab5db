// Chart files whose tools hold inner charts ("InnerChart" streams of sub-chart tools and scroll
// pagers), read by LoadChartFromStream and written again. Reading any stream never crashes or
// leaks; a stream that fails leaves the host chart, with its own inner chart, as it was; what was
// read draws on a small real canvas.
#include <cassert>
#include <cstdint>
#include <string>

#include "chart/engine/ChartEngineModules.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/output/ChartOutputModules.h"
#include "chart/output/DuvStore.h"
#include "chart/series/ChartSeriesModules.h"
#include "chart/tools/DuvScrollPagerTool.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvTools.h"
#include "platform/core/Streams.h"
#include "support/FuzzDraw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        InitializeChartGraphicsModules();
        InitializeChartEngineModules();
        InitializeChartSeriesModules();
        InitializeChartOutputModules();
        DuvToolsInitialization();
        DuvSubChartInitialization();
        DuvScrollPagerToolInitialization();
        return true;
    }();
    (void)started;
    TChart host;
    host.SetName("Chart1");
    host.SetBounds(0, 0, 240, 180);
    auto* kept = new TSubChartTool(&host);
    kept->SetName("Kept");
    kept->SetParentChart(&host);
    kept->Charts()->AddChart("KeptInner");
    TMemoryStream before;
    SaveChartToStream(host, before);
    TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    try {
        LoadChartFromStream(host, stream);
    } catch (const Exception&) {
        TMemoryStream after;
        SaveChartToStream(host, after);
        const bool unchanged = after.Bytes() == before.Bytes() && host.Tools()->Count() == 1;
        assert(unchanged);
        (void)unchanged;
        return 0;
    }
    qbtest::DrawOnSmallCanvas(host);
    try {
        TMemoryStream again;
        SaveChartToStream(host, again);
    } catch (const Exception&) {
        // Values a stream may hold that writing refuses are reported, not crashed on.
    }
    return 0;
}
