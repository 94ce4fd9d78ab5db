// Chart files whose tools hold inner charts ("InnerChart" streams of sub-chart tools and scroll
// pagers), read by LoadChartFromStream and then drawn with their inner charts. Reading any stream
// never crashes or leaks; a stream that fails leaves the host chart as it was.
#include <QImage>
#include <QPainter>
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>

#include "chart/engine/ChartEngineModules.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/ChartOutputModules.h"
#include "chart/output/DuvStore.h"
#include "chart/series/ChartSeriesModules.h"
#include "chart/tools/DuvScrollPagerTool.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvTools.h"
#include "platform/core/Streams.h"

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
    host.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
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
    try {
        QImage picture(240, 180, QImage::Format_RGB32);
        QPainter painter(&picture);
        host.DrawToCanvas(&painter, host.GetPanelRect());
        TMemoryStream again;
        SaveChartToStream(host, again);
    } catch (const Exception&) {
        // Values a stream may hold that drawing or writing refuses are reported, not crashed on.
    }
    return 0;
}
