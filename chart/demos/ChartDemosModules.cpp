#include "chart/demos/ChartDemosModules.h"

#include "chart/demos/DuvToolsGalleryDemos.h"

namespace {
int started = 0;
}  // namespace

void InitializeChartDemosModules()
{
    if (started++ > 0) return;
    ToolDemosFactory = CreateToolDemos;
}

void FinalizeChartDemosModules()
{
    if (started == 0 || --started > 0) return;
    ToolDemosFactory = nullptr;
}
