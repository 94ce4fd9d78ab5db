/*
 * Supplies the editor with the demo factories of both galleries; starts are counted, so the first
 * installs the services and the matching last finalize puts the earlier ones back.
 */
#include "chart/demos/ChartDemosModules.h"

#include "chart/demos/DuvAnimationDemos.h"
#include "chart/demos/DuvToolsGalleryDemos.h"

const TToolDemosFactory& TChartDemosServices::ToolDemos() const
{
    static const TToolDemosFactory demos = CreateToolDemos;
    return demos;
}

const TToolDemosFactory& TChartDemosServices::AnimationDemos() const
{
    static const TToolDemosFactory demos = CreateAnimationDemos;
    return demos;
}

namespace {
int started = 0;
TChartDemosServices demosServices;
TChartEditorServices* servicesBefore = nullptr;
}  // namespace

void InitializeChartDemosModules()
{
    if (started++ > 0) return;
    servicesBefore = InstallChartEditorServices(&demosServices);
}

void FinalizeChartDemosModules()
{
    if (started == 0 || --started > 0) return;
    // Services installed by someone else in the meantime stay in place.
    if (&ChartEditorServices() == &demosServices) InstallChartEditorServices(servicesBefore);
    servicesBefore = nullptr;
}
