#include "chart/tools/ChartToolsModules.h"

#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/DuvDragPoint.h"
#include "chart/tools/DuvGanttTool.h"
#include "chart/tools/DuvLegendScrollBar.h"
#include "chart/tools/DuvPieTool.h"
#include "chart/tools/DuvSelectorTool.h"
#include "chart/tools/DuvTools.h"

void InitializeChartToolsModules()
{
    InitializeDuvAnimate();
    DuvToolsInitialization();
    DuvLegendScrollBarInitialization();
    DuvSelectorToolInitialization();
    DuvDragPointInitialization();
    DuvPieToolInitialization();
    DuvGanttToolInitialization();
    DuvAnimationsInitialization();
}

void FinalizeChartToolsModules()
{
    DuvAnimationsFinalization();
    DuvGanttToolFinalization();
    DuvPieToolFinalization();
    DuvDragPointFinalization();
    DuvSelectorToolFinalization();
    DuvLegendScrollBarFinalization();
    DuvToolsFinalization();
    FinalizeDuvAnimate();
}
