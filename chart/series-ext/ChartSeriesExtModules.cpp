#include "chart/series-ext/ChartSeriesExtModules.h"

#include "chart/series-ext/Bar3D.h"
#include "chart/series-ext/BigCandl.h"
#include "chart/series-ext/CandleCh.h"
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
#include "chart/series-ext/DuvTransposeTool.h"
#include "chart/series-ext/DuvKagiSeries.h"
#include "chart/series-ext/DuvRenkoSeries.h"
#include "chart/series-ext/DuvVolumePipe.h"
#include "chart/series-ext/ImaPoint.h"
#include "chart/series-ext/MyPoint.h"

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
    DuvRenkoSeriesInitialization();
    DuvKagiSeriesInitialization();
    DuvVolumePipeInitialization();
    MyPointInitialization();
    ImaPointInitialization();
    Bar3DInitialization();
    DuvTransposeToolInitialization();
}

void FinalizeChartSeriesExtModules()
{
    DuvTransposeToolFinalization();
    Bar3DFinalization();
    ImaPointFinalization();
    MyPointFinalization();
    DuvVolumePipeFinalization();
    DuvKagiSeriesFinalization();
    DuvRenkoSeriesFinalization();
    DuvPolarGridFinalization();
    DuvRoseFinalization();
    DuvSmithFinalization();
    DuvPolarFinalization();
    DuvSurfaceToolFinalization();
    BigCandlFinalization();
    CandleChFinalization();
    DuvSurfaFinalization();
}
