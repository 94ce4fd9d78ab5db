#pragma once
// Start-up of the tools' windows: the tool editor forms and the full-screen windows service.
void InitializeChartToolsWidgetModules();
void FinalizeChartToolsWidgetModules();
