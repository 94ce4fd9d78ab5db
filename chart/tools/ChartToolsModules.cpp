/*
 * Starts and stops the units of the chart tools in one fixed sequence. Start-up fills the shared
 * texts and then calls the units one after another, among them the one that creates the animation
 * timer; shutdown works back from the last unit to the texts. Neither function keeps a count of
 * its own, so each call is passed straight on. Units that do count, such as the texts and the
 * animation base, need one stop for each start.
 */
#include "chart/tools/ChartToolsModules.h"

#include "chart/texts/DuvProCo.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/DuvAntiAlias.h"
#include "chart/tools/DuvClusteringTool.h"
#include "chart/tools/DuvArrowTool.h"
#include "chart/tools/DuvAxisBreaks.h"
#include "chart/tools/DuvBannerTool.h"
#include "chart/tools/DuvCustomLegendTool.h"
#include "chart/tools/DuvDataTableTool.h"
#include "chart/tools/DuvDragPoint.h"
#include "chart/tools/DuvExtraLegendTool.h"
#include "chart/tools/DuvFaderTool.h"
#include "chart/tools/DuvFrameTool.h"
#include "chart/tools/DuvGanttTool.h"
#include "chart/tools/DuvLighting.h"
#include "chart/tools/DuvLinkTool.h"
#include "chart/tools/DuvMagnifyTool.h"
#include "chart/tools/DuvLegendScrollBar.h"
#include "chart/tools/DuvPageNumTool.h"
#include "chart/tools/DuvPieTool.h"
#include "chart/tools/DuvSelectorTool.h"
#include "chart/tools/DuvScrollPagerTool.h"
#include "chart/tools/DuvSeriesBandTool.h"
#include "chart/tools/DuvSeriesRegion.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvText3D.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvTransposeSeries.h"
#include "chart/tools/DuvVideo.h"
#include "chart/tools/DuvVideoPlayer.h"

void InitializeChartToolsModules()
{
    // The texts come first: the units register references to them. The editor sets them too;
    // a count keeps them until the last of both stops.
    DuvProCoInitialization();
    DuvClusteringToolInitialization();
    // Creates the shared animation timer and registers the player and its base kinds, so they
    // exist while the units below start.
    InitializeDuvAnimate();
    DuvToolsInitialization();
    DuvLegendScrollBarInitialization();
    DuvSelectorToolInitialization();
    DuvDragPointInitialization();
    DuvPieToolInitialization();
    DuvGanttToolInitialization();
    DuvFrameToolInitialization();
    DuvFaderToolInitialization();
    DuvLightingInitialization();
    DuvAntiAliasInitialization();
    DuvAnimationsInitialization();
    DuvSeriesBandToolInitialization();
    DuvSeriesRegionInitialization();
    DuvExtraLegendToolInitialization();
    DuvTransposeSeriesInitialization();
    DuvPageNumToolInitialization();
    DuvBannerToolInitialization();
    DuvLinkToolInitialization();
    DuvMagnifyToolInitialization();
    DuvCustomLegendToolInitialization();
    DuvAxisBreaksInitialization();
    DuvDataTableToolInitialization();
    DuvSubChartInitialization();
    DuvScrollPagerToolInitialization();
    DuvVideoInitialization();
    DuvVideoPlayerInitialization();
    DuvArrowToolInitialization();
    DuvText3DInitialization();
}

void FinalizeChartToolsModules()
{
    DuvText3DFinalization();
    DuvArrowToolFinalization();
    DuvVideoPlayerFinalization();
    DuvVideoFinalization();
    DuvScrollPagerToolFinalization();
    DuvSubChartFinalization();
    DuvDataTableToolFinalization();
    DuvAxisBreaksFinalization();
    // Not a strict mirror of the start-up: this unit and the next three stop before the custom
    // legend, magnify, link, banner and page number units, although those started later.
    DuvTransposeSeriesFinalization();
    DuvExtraLegendToolFinalization();
    DuvSeriesRegionFinalization();
    DuvSeriesBandToolFinalization();
    DuvCustomLegendToolFinalization();
    DuvMagnifyToolFinalization();
    DuvLinkToolFinalization();
    DuvBannerToolFinalization();
    DuvPageNumToolFinalization();
    DuvAnimationsFinalization();
    DuvAntiAliasFinalization();
    DuvLightingFinalization();
    DuvFaderToolFinalization();
    DuvFrameToolFinalization();
    DuvGanttToolFinalization();
    DuvPieToolFinalization();
    DuvDragPointFinalization();
    DuvSelectorToolFinalization();
    DuvLegendScrollBarFinalization();
    DuvToolsFinalization();
    // Unregisters whatever is still in the list of animation kinds and frees the timer, so it
    // follows the units that started after it.
    FinalizeDuvAnimate();
    DuvClusteringToolFinalization();
    // Stays last, because registrations made by the units refer to these strings.
    DuvProCoFinalization();
}
