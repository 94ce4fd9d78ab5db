#pragma once
// Start and end of the chart demos: the demo factories of the tools and animations galleries.
void InitializeChartDemosModules();
void FinalizeChartDemosModules();
