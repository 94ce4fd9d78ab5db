/*
 * Ties the start and stop of the chart modules to the lifetime of one object. The constructor
 * starts them from graphics up to the demos, and the destructor walks the same list backwards, so
 * a module that is shutting down can still use those started before it. A module added to one list
 * needs its mirrored place in the other, or that order breaks.
 */
#include "app/ChartModules.h"

#include "chart/demos/ChartDemosModules.h"
#include "chart/editor/ChartEditorModules.h"
#include "chart/engine/ChartEngineModules.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/output/ChartOutputModules.h"
#include "chart/output/widgets/ChartOutputWidgetModules.h"
#include "chart/series-ext/ChartSeriesExtModules.h"
#include "chart/series-ext/widgets/ChartSeriesExtWidgetModules.h"
#include "chart/series/ChartSeriesModules.h"
#include "chart/tools/ChartToolsModules.h"
#include "chart/tools/widgets/ChartToolsWidgetModules.h"

TChartModules::TChartModules()
{
    InitializeChartGraphicsModules();
    InitializeChartEngineModules();
    InitializeChartSeriesModules();
    InitializeChartOutputModules();
    InitializeChartOutputWidgetModules();
    InitializeChartEditorModules();
    InitializeChartToolsModules();
    InitializeChartToolsWidgetModules();
    InitializeChartSeriesExtModules();
    InitializeChartSeriesExtWidgetModules();
    InitializeChartDemosModules();
}

TChartModules::~TChartModules()
{
    FinalizeChartDemosModules();
    FinalizeChartSeriesExtWidgetModules();
    FinalizeChartSeriesExtModules();
    FinalizeChartToolsWidgetModules();
    FinalizeChartToolsModules();
    FinalizeChartEditorModules();
    FinalizeChartOutputWidgetModules();
    FinalizeChartOutputModules();
    FinalizeChartSeriesModules();
    FinalizeChartEngineModules();
    FinalizeChartGraphicsModules();
}
