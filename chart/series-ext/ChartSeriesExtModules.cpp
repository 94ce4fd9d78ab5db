#include "chart/series-ext/ChartSeriesExtModules.h"

#include "chart/series-ext/DuvSurfa.h"
#include "chart/series-ext/DuvSurfaPalette.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/BigCandl.h"

void InitializeChartSeriesExtModules()
{
    DuvSurfaInitialization();
    DuvSurfaPaletteInitialization();
    CandleChInitialization();
    BigCandlInitialization();
}

void FinalizeChartSeriesExtModules()
{
    BigCandlFinalization();
    CandleChFinalization();
    DuvSurfaFinalization();
}
