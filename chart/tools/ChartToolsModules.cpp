#include "chart/tools/ChartToolsModules.h"

#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvLegendScrollBar.h"
#include "chart/tools/DuvTools.h"

void InitializeChartToolsModules()
{
    InitializeDuvAnimate();
    DuvToolsInitialization();
    DuvLegendScrollBarInitialization();
}

void FinalizeChartToolsModules()
{
    DuvLegendScrollBarFinalization();
    DuvToolsFinalization();
    FinalizeDuvAnimate();
}
