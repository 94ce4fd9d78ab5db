#pragma once
// The chart libraries a bench links, started in the program's order; each starter starts the
// libraries below it first. A starter a bench does not call needs none of the libraries it names.
#include "chart/editor/ChartEditorModules.h"
#include "chart/engine/ChartEngineModules.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/output/ChartOutputModules.h"
#include "chart/output/widgets/ChartOutputWidgetModules.h"
#include "chart/series/ChartSeriesModules.h"
#include "chart/tools/ChartToolsModules.h"

namespace benchstart {

inline void UpToSeries()
{
    InitializeChartGraphicsModules();
    InitializeChartEngineModules();
    InitializeChartSeriesModules();
}

inline void UpToOutput()
{
    UpToSeries();
    InitializeChartOutputModules();
}

inline void UpToEditor()
{
    UpToOutput();
    InitializeChartOutputWidgetModules();
    InitializeChartEditorModules();
}

inline void UpToTools()
{
    UpToEditor();
    InitializeChartToolsModules();
}

}  // namespace benchstart
