#include "chart/demos/ChartDemosModules.h"

#include "chart/demos/DuvAnimationDemos.h"
#include "chart/demos/DuvToolsGalleryDemos.h"
#include "chart/tools/widgets/DuvAnimationsGallery.h"

namespace {
int started = 0;
}  // namespace

void InitializeChartDemosModules()
{
    if (started++ > 0) return;
    ToolDemosFactory = CreateToolDemos;
    AnimationDemosFactory = CreateAnimationDemos;
}

void FinalizeChartDemosModules()
{
    if (started == 0 || --started > 0) return;
    ToolDemosFactory = nullptr;
    AnimationDemosFactory = nullptr;
}
