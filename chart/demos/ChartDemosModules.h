#pragma once
// Start and end of the chart demos: the demo factories of the tools and animations galleries.
#include "chart/editor/ChartEditorModules.h"

// The editor's services with the tools gallery's demos. Installed at start-up.
class TChartDemosServices : public TChartEditorFormServices {
public:
    const TToolDemosFactory& ToolDemos() const override;
    const TToolDemosFactory& AnimationDemos() const override;
};

void InitializeChartDemosModules();
void FinalizeChartDemosModules();
