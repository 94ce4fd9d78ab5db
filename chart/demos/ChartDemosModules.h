#pragma once
// Start and end of the chart demos: the tools gallery's demo factory.
void InitializeChartDemosModules();
void FinalizeChartDemosModules();
