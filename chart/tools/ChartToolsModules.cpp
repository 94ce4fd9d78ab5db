#include "chart/tools/ChartToolsModules.h"

#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/DuvLegendScrollBar.h"
#include "chart/tools/DuvTools.h"

void InitializeChartToolsModules()
{
    InitializeDuvAnimate();
    DuvToolsInitialization();
    DuvLegendScrollBarInitialization();
    DuvAnimationsInitialization();
}

void FinalizeChartToolsModules()
{
    DuvAnimationsFinalization();
    DuvLegendScrollBarFinalization();
    DuvToolsFinalization();
    FinalizeDuvAnimate();
}
