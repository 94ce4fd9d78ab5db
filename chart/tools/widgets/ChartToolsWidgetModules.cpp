
/*
 * Brings up and takes down the windows side of the chart tools as one unit. The first start
 * installs two services, the full-screen windows and the shell opener, and then runs the
 * Initialization function of each editor. The last finish runs the matching Finalization functions
 * in exactly the reverse order and then takes the services out. Starts counts the calls, so
 * several users can each pair one start with one finish. An editor added to one list needs its
 * counterpart at the mirrored place in the other.
 */
#include "chart/engine/ShellOpener.h"
#include "chart/engine/widgets/DuvProcsWidgets.h"
#include "chart/tools/widgets/ChartToolsWidgetModules.h"
#include "chart/tools/widgets/DuvAnimationEditor.h"
#include "chart/tools/widgets/DuvAnimationEditors.h"
#include "chart/tools/widgets/DuvAnimationsGallery.h"
#include "chart/tools/widgets/DuvEditAnimations.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "chart/tools/widgets/DuvAntiAliasEditor.h"
#include "chart/tools/widgets/DuvArrowToolEditor.h"
#include "chart/tools/widgets/DuvAxisArrowEdit.h"
#include "chart/tools/widgets/DuvAxisBreaksEditor.h"
#include "chart/tools/widgets/DuvAxisScrollBarEdit.h"
#include "chart/tools/widgets/DuvAxisScrollEdit.h"
#include "chart/tools/widgets/DuvAxisToolEdit.h"
#include "chart/tools/widgets/DuvBannerToolEditor.h"
#include "chart/tools/widgets/DuvColorBandEdit.h"
#include "chart/tools/widgets/DuvColorLineEditor.h"
#include "chart/tools/widgets/DuvCursorEdit.h"
#include "chart/tools/widgets/DuvCustomLegendToolEditor.h"
#include "chart/tools/widgets/DuvDataTableEditor.h"
#include "chart/tools/widgets/DuvDragMarksEdit.h"
#include "chart/tools/widgets/DuvDrawLineEditor.h"
#include "chart/tools/widgets/DuvExpandAnimationEdit.h"
#include "chart/tools/widgets/DuvFaderEditor.h"
#include "chart/tools/widgets/DuvFrameToolEditor.h"
#include "chart/tools/widgets/DuvFullScreen.h"
#include "chart/tools/widgets/DuvGridBandToolEdit.h"
#include "chart/tools/widgets/DuvImageToolEdit.h"
#include "chart/tools/widgets/DuvLegendScrollBarEditor.h"
#include "chart/tools/widgets/DuvLightingEditor.h"
#include "chart/tools/widgets/DuvLinkToolEditor.h"
#include "chart/tools/widgets/DuvMagnifyToolEditor.h"
#include "chart/tools/widgets/DuvMarksTipToolEdit.h"
#include "chart/tools/widgets/DuvNearestToolEditor.h"
#include "chart/tools/widgets/DuvPageNumToolEditor.h"
#include "chart/tools/widgets/DuvRotateToolEditor.h"
#include "chart/tools/widgets/DuvScrollPagerEditor.h"
#include "chart/tools/widgets/DuvSeriesAnimationEditor.h"
#include "chart/tools/widgets/DuvSubChartEditor.h"
#include "chart/tools/widgets/DuvText3DEditor.h"
#include "chart/tools/widgets/DuvToolSeriesEdit.h"
#include "chart/tools/widgets/DuvTransformEditor.h"
#include "chart/tools/widgets/DuvVideoEditor.h"
#include "chart/tools/widgets/DuvVideoPlayerEditor.h"

#include "chart/tools/widgets/DuvSelectorToolEditor.h"
#include "chart/tools/widgets/DuvDragPointEditor.h"
#include "chart/tools/widgets/DuvSeriesBandToolEditor.h"
#include "chart/tools/widgets/DuvSeriesRegionEditor.h"
#include "chart/tools/widgets/DuvPieToolEditor.h"
#include "chart/tools/widgets/DuvGanttToolEditor.h"
#include "chart/tools/widgets/DuvExtraLegendToolEditor.h"
#include "chart/tools/widgets/DuvTransposeSeriesEditor.h"
#include "chart/tools/widgets/DuvSeriesStatsEditor.h"
#include "chart/tools/widgets/DuvClusteringToolEditor.h"

namespace {

// Number of starts not yet finished. It is a plain int without a lock, so both functions are to be
// called from one thread.
int Starts = 0;
// Handed out by address, so it lives at namespace scope and outlasts each start and finish; the
// address also tells the finish whether the installed service is still this one.
TFullScreenWindows FullScreen;

}  // namespace

void InitializeChartToolsWidgetModules()
{
    // The test reads the old value and the count rises either way: of two starts in a row the
    // first sees 0 and does the work, the second sees 1 and returns with Starts at 2.
    if (Starts++ > 0) return;
    // Both services are set before the first editor starts and are taken out after the last one
    // has finished, so they are there during the editors' own start and finish code.
    SetFullScreenWindows(&FullScreen);
    // The lambda captures nothing, so it depends on no object's lifetime.
    SetShellOpener([](const std::string& target) { return OpenWithShell(nullptr, target); });
    // What starts first here finishes last below, so a unit can count on the ones started before
    // it for its whole life.
    DuvFaderEditorInitialization();
    DuvLightingEditorInitialization();
    DuvAntiAliasEditorInitialization();
    DuvToolSeriesEditInitialization();
    DuvAxisToolEditInitialization();
    DuvCursorEditInitialization();
    DuvAxisArrowEditInitialization();
    DuvNearestToolEditorInitialization();
    DuvDrawLineEditorInitialization();
    DuvColorLineEditorInitialization();
    DuvColorBandEditInitialization();
    DuvDragMarksEditInitialization();
    DuvMarksTipToolEditInitialization();
    DuvImageToolEditInitialization();
    DuvRotateToolEditorInitialization();
    DuvAnnToolEditInitialization();
    DuvLinkToolEditorInitialization();
    DuvBannerToolEditorInitialization();
    DuvPageNumToolEditorInitialization();
    DuvCustomLegendToolEditorInitialization();
    DuvMagnifyToolEditorInitialization();
    DuvFrameToolEditorInitialization();
    DuvVideoEditorInitialization();
    DuvVideoPlayerEditorInitialization();
    DuvText3DEditorInitialization();
    DuvLegendScrollBarEditorInitialization();
    DuvAxisScrollBarEditInitialization();
    DuvAxisScrollEditInitialization();
    DuvGridBandToolEditInitialization();
    DuvSubChartEditorInitialization();
    DuvScrollPagerEditorInitialization();
    DuvAxisBreaksEditorInitialization();
    DuvDataTableEditorInitialization();
    DuvArrowToolEditorInitialization();
    DuvSelectorToolEditorInitialization();
    DuvDragPointEditorInitialization();
    DuvSeriesBandToolEditorInitialization();
    DuvSeriesRegionEditorInitialization();
    DuvPieToolEditorInitialization();
    DuvGanttToolEditorInitialization();
    DuvExtraLegendToolEditorInitialization();
    DuvTransposeSeriesEditorInitialization();
    DuvSeriesStatsEditorInitialization();
    DuvClusteringToolEditorInitialization();
    DuvAnimationsGalleryInitialization();
    DuvSeriesAnimationEditorInitialization();
    DuvTransformEditorInitialization();
    DuvExpandAnimationEditInitialization();
    // Registers the form under the name TAnimationEditor, together with its factory and its
    // control table.
    DuvAnimationEditorInitialization();
    DuvAnimationEditorsInitialization();
    DuvEditAnimationsInitialization();
}

void FinalizeChartToolsWidgetModules()
{
    // The zero test comes first, so a finish without a start leaves Starts at 0. At -1 the next
    // start would only bring it back to 0, and the finish belonging to that start would return
    // here without undoing anything. With Starts at 2, the first finish leaves 1 and returns, the
    // second reaches 0 and goes on.
    if (Starts == 0 || --Starts > 0) return;
    DuvEditAnimationsFinalization();
    DuvAnimationEditorsFinalization();
    DuvAnimationEditorFinalization();
    DuvExpandAnimationEditFinalization();
    DuvTransformEditorFinalization();
    DuvSeriesAnimationEditorFinalization();
    DuvAnimationsGalleryFinalization();
    DuvClusteringToolEditorFinalization();
    DuvSeriesStatsEditorFinalization();
    DuvTransposeSeriesEditorFinalization();
    DuvExtraLegendToolEditorFinalization();
    DuvGanttToolEditorFinalization();
    DuvPieToolEditorFinalization();
    DuvSeriesRegionEditorFinalization();
    DuvSeriesBandToolEditorFinalization();
    DuvDragPointEditorFinalization();
    DuvSelectorToolEditorFinalization();
    DuvArrowToolEditorFinalization();
    DuvDataTableEditorFinalization();
    DuvAxisBreaksEditorFinalization();
    DuvScrollPagerEditorFinalization();
    DuvSubChartEditorFinalization();
    DuvGridBandToolEditFinalization();
    DuvAxisScrollEditFinalization();
    DuvAxisScrollBarEditFinalization();
    DuvLegendScrollBarEditorFinalization();
    DuvText3DEditorFinalization();
    DuvVideoPlayerEditorFinalization();
    DuvVideoEditorFinalization();
    DuvFrameToolEditorFinalization();
    DuvMagnifyToolEditorFinalization();
    DuvCustomLegendToolEditorFinalization();
    DuvPageNumToolEditorFinalization();
    DuvBannerToolEditorFinalization();
    DuvLinkToolEditorFinalization();
    DuvAnnToolEditFinalization();
    DuvRotateToolEditorFinalization();
    DuvImageToolEditFinalization();
    DuvMarksTipToolEditFinalization();
    DuvDragMarksEditFinalization();
    DuvColorBandEditFinalization();
    DuvColorLineEditorFinalization();
    DuvDrawLineEditorFinalization();
    DuvNearestToolEditorFinalization();
    DuvAxisArrowEditFinalization();
    DuvCursorEditFinalization();
    DuvAxisToolEditFinalization();
    DuvToolSeriesEditFinalization();
    DuvAntiAliasEditorFinalization();
    DuvLightingEditorFinalization();
    DuvFaderEditorFinalization();
    // Another service may have been installed in the meantime; it stays in force, as only the one
    // from this file is removed.
    if (FullScreenWindows() == &FullScreen) SetFullScreenWindows(nullptr);
    // The opener is cleared without such a test, whichever one is set by now.
    SetShellOpener(nullptr);
}
