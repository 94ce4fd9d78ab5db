// Chart files holding the tools of the tools unit and animation tools, read by LoadChartFromStream.
// Reading any stream never crashes or leaks; a stream that fails leaves the chart as it was; what
// was read draws on a small real canvas.
#include <cassert>
#include <cstdint>
#include <string>

#include "chart/engine/ChartEngineModules.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/output/ChartOutputModules.h"
#include "chart/output/DuvStore.h"
#include "chart/series/ChartSeriesModules.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/DuvArrowTool.h"
#include "chart/tools/DuvBannerTool.h"
#include "chart/tools/DuvCustomLegendTool.h"
#include "chart/tools/DuvDragPoint.h"
#include "chart/tools/DuvGanttTool.h"
#include "chart/tools/DuvLegendScrollBar.h"
#include "chart/tools/DuvLinkTool.h"
#include "chart/tools/DuvMagnifyTool.h"
#include "chart/tools/DuvPageNumTool.h"
#include "chart/tools/DuvAxisBreaks.h"
#include "chart/tools/DuvDataTableTool.h"
#include "chart/tools/DuvScrollPagerTool.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvPieTool.h"
#include "chart/tools/DuvSelectorTool.h"
#include "chart/tools/DuvText3D.h"
#include "chart/tools/DuvTools.h"
#include "platform/core/Streams.h"
#include "support/FuzzDraw.h"

namespace {

// Loads arbitrary bytes as a chart and checks that a failed load changes nothing. Each run builds
// a chart with one annotation tool and notes its saved bytes, then loads the input over it. If the
// load throws, the saved bytes and the tool count must be as before; if it succeeds, the chart is
// drawn and saved once more, where an exception from saving is accepted.
std::string SavedForm(TChart& chart)
{
    TMemoryStream stream;
    SaveChartToStream(chart, stream, true, false);
    return stream.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static initializer runs once, at the first input, and its modules serve all later inputs
    // in the process.
    static const bool started = [] {
        InitializeChartGraphicsModules();
        InitializeChartEngineModules();
        InitializeChartSeriesModules();
        InitializeChartOutputModules();
        DuvToolsInitialization();
        DuvLegendScrollBarInitialization();
        DuvSelectorToolInitialization();
        DuvDragPointInitialization();
        DuvPieToolInitialization();
        DuvGanttToolInitialization();
        DuvPageNumToolInitialization();
        DuvBannerToolInitialization();
        DuvLinkToolInitialization();
        DuvMagnifyToolInitialization();
        DuvCustomLegendToolInitialization();
        DuvAxisBreaksInitialization();
        DuvDataTableToolInitialization();
        DuvSubChartInitialization();
        DuvScrollPagerToolInitialization();
        DuvArrowToolInitialization();
        DuvText3DInitialization();
        InitializeDuvAnimate();
        DuvAnimationsInitialization();
        return true;
    }();
    (void)started;
    TChart chart;
    chart.SetName("Chart1");
    chart.SetBounds(0, 0, 200, 150);
    auto* kept = new TAnnotationTool(&chart);
    kept->SetName("Kept");
    kept->SetParentChart(&chart);
    // Taken after the tool is added, so that a failed load that drops or alters Kept shows up as a
    // difference.
    const std::string before = SavedForm(chart);
    TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    try {
        LoadChartFromStream(chart, stream);
    } catch (const Exception&) {
        const bool unchanged = SavedForm(chart) == before && chart.Tools()->Count() == 1;
        // The check lives in assert, so a build with NDEBUG defined runs without it; the cast to
        // void keeps the unused variable quiet there.
        assert(unchanged);
        (void)unchanged;
        return 0;
    }
    // Drawing stands outside the try blocks: an exception that leaves it ends the process and
    // counts as a crash.
    qbtest::DrawOnSmallCanvas(chart);
    try {
        SavedForm(chart);
    } catch (const Exception&) {
        // Settings a stream may hold (a name too long to write back) are reported, not crashed on.
    }
    return 0;
}
