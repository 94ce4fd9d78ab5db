#pragma once
// Start-up of the extended series' windows: the series editor forms register by class name, so
// the Series tab of the chart editor finds the form a series names. The program starts it after
// the extended series and stops it before them.
void InitializeChartSeriesExtWidgetModules();
void FinalizeChartSeriesExtWidgetModules();
