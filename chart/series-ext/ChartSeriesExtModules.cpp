#include "chart/series-ext/ChartSeriesExtModules.h"

#include "chart/series-ext/BigCandl.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/DuvErrorPoint.h"
#include "chart/series-ext/DuvHighLowLine.h"
#include "chart/series-ext/DuvPoin3.h"
#include "chart/series-ext/DuvPolar.h"
#include "chart/series-ext/DuvPolarGrid.h"
#include "chart/series-ext/DuvRose.h"
#include "chart/series-ext/DuvSmith.h"
#include "chart/series-ext/DuvSurfa.h"
#include "chart/series-ext/DuvSurfaColorGrid.h"
#include "chart/series-ext/DuvSurfaContour.h"
#include "chart/series-ext/DuvSurfaIso.h"
#include "chart/series-ext/DuvSurfaPalette.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/DuvSurfaceTool.h"
#include "chart/series-ext/ErrorBar.h"

void InitializeChartSeriesExtModules()
{
    // The concrete series name their gallery rows before the rows are registered.
    DuvSurfaSurfaceInitialization();
    DuvSurfaColorGridInitialization();
    DuvSurfaIsoInitialization();
    DuvSurfaContourInitialization();
    DuvSurfaInitialization();
    DuvSurfaPaletteInitialization();
    CandleChInitialization();
    BigCandlInitialization();
    DuvSurfaceToolInitialization();
    DuvPolarInitialization();
    DuvSmithInitialization();
    DuvRoseInitialization();
    DuvPolarGridInitialization();
    ErrorBarInitialization();
    DuvHighLowLineInitialization();
    DuvPoin3Initialization();
    DuvErrorPointInitialization();
}

void FinalizeChartSeriesExtModules()
{
    DuvErrorPointFinalization();
    DuvPoin3Finalization();
    DuvHighLowLineFinalization();
    ErrorBarFinalization();
    DuvPolarGridFinalization();
    DuvRoseFinalization();
    DuvSmithFinalization();
    DuvPolarFinalization();
    DuvSurfaceToolFinalization();
    BigCandlFinalization();
    CandleChFinalization();
    DuvSurfaFinalization();
}
