#include "chart/tools/widgets/ChartToolsWidgetModules.h"

#include "chart/tools/widgets/DuvFaderEditor.h"
#include "chart/tools/widgets/DuvFullScreen.h"

namespace {

int Starts = 0;
TFullScreenWindows FullScreen;

}  // namespace

void InitializeChartToolsWidgetModules()
{
    if (Starts++ > 0) return;
    SetFullScreenWindows(&FullScreen);
    DuvFaderEditorInitialization();
}

void FinalizeChartToolsWidgetModules()
{
    if (Starts == 0 || --Starts > 0) return;
    DuvFaderEditorFinalization();
    if (FullScreenWindows() == &FullScreen) SetFullScreenWindows(nullptr);
}
