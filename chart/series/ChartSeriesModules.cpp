/*
 * Runs the start-up and shut-down routines of the series modules in one fixed order. The general
 * series and function modules start first and the more special ones follow, and shut-down walks
 * back through the same sequence, so a module is finalized before those started ahead of it.
 */
#include "chart/series/ChartSeriesModules.h"

#include "chart/series/ArrowCha.h"
#include "chart/series/BubbleCh.h"
#include "chart/series/CurvFitt.h"
#include "chart/series/DuvCount.h"
#include "chart/series/DuvCumu.h"
#include "chart/series/DuvDownSampling.h"
#include "chart/series/DuvFunci.h"
#include "chart/series/DuvHistogram.h"
#include "chart/series/DuvSeriesStats.h"
#include "chart/series/SeriesShape.h"
#include "chart/series/DuvSpline.h"
#include "chart/series/GanttCh.h"
#include "chart/series/OHLChart.h"
#include "chart/series/RuRazaziFunction.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesCircled.h"
#include "chart/series/SeriesPie.h"
#include "chart/series/StatChar.h"
#include "chart/series/StatCharHistogram.h"
#include "chart/series/StatCharIndicators.h"

// A new series module has to be called from here, after any module whose classes or registrations
// it needs at start-up.
void InitializeChartSeriesModules()
{
    RuRazaziSeriesInitialization();
    RuRazaziFunctionInitialization();
    SeriesBarInitialization();
    SeriesCircledInitialization();
    SeriesPieInitialization();
    SeriesInitialization();
    BubbleChInitialization();
    ArrowChaInitialization();
    GanttChInitialization();
    DuvShapeInitialization();
    DuvFunciInitialization();
    DuvSplineInitialization();
    CurvFittInitialization();
    StatCharInitialization();
    StatCharHistogramInitialization();
    StatCharIndicatorsInitialization();
    OHLChartInitialization();
    DuvHistogramInitialization();
    DuvDownSamplingInitialization();
    DuvCumuInitialization();
    DuvCountInitialization();
    DuvSeriesStatsInitialization();
}

// Exact reverse of the start-up order, from the last module back to DuvFunci. The ten modules
// started before that one have no call here; a module that gains a finalization belongs at its
// mirrored place.
void FinalizeChartSeriesModules()
{
    DuvSeriesStatsFinalization();
    DuvCountFinalization();
    DuvCumuFinalization();
    DuvDownSamplingFinalization();
    DuvHistogramFinalization();
    OHLChartFinalization();
    StatCharIndicatorsFinalization();
    StatCharHistogramFinalization();
    StatCharFinalization();
    CurvFittFinalization();
    DuvSplineFinalization();
    DuvFunciFinalization();
}
