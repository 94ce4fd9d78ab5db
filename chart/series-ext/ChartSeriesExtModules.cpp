/*
 * Starts and stops the units of the extended series library in one fixed sequence. The texts unit
 * starts first and stops last, because other units hand out references to its texts while they
 * register. The indicators likewise start after the candle series they read, and shutdown takes
 * the reverse way. No state is kept here: a unit such as the one in DuvBezie.cpp counts its own
 * starts, so each start of the library needs a matching stop.
 */
#include "chart/series-ext/ChartSeriesExtModules.h"

#include "chart/series-ext/Bar3D.h"
#include "chart/series-ext/BigCandl.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/CandleChIndicators.h"
#include "chart/series-ext/DuvDoubleHorizBar.h"
#include "chart/series-ext/DuvEquiVolume.h"
#include "chart/series-ext/DuvErrorPoint.h"
#include "chart/series-ext/DuvHighLowLine.h"
#include "chart/series-ext/DuvMapSeries.h"
#include "chart/series-ext/DuvPoin3.h"
#include "chart/series-ext/DuvPolar.h"
#include "chart/series-ext/DuvPolarContour.h"
#include "chart/series-ext/DuvPolarGrid.h"
#include "chart/series-ext/DuvRose.h"
#include "chart/series-ext/DuvSmith.h"
#include "chart/series-ext/DuvSurfa.h"
#include "chart/series-ext/DuvSurfaBubbleCloud.h"
#include "chart/series-ext/DuvSurfaColorGrid.h"
#include "chart/series-ext/DuvSurfaContour.h"
#include "chart/series-ext/DuvSurfaIso.h"
#include "chart/series-ext/DuvSurfaPalette.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/DuvSurfaTower.h"
#include "chart/series-ext/DuvSurfaVector.h"
#include "chart/series-ext/DuvSurfaceTool.h"
#include "chart/series-ext/DuvTransposeTool.h"
#include "chart/series-ext/DuvKagiSeries.h"
#include "chart/series-ext/DuvLegendPalette.h"
#include "chart/series-ext/DuvRenkoSeries.h"
#include "chart/series-ext/DuvTernary.h"
#include "chart/series-ext/DuvTriSurface.h"
#include "chart/series-ext/DuvVolumePipe.h"
#include "chart/series-ext/ImaPoint.h"
#include "chart/series-ext/ImageBar.h"
#include "chart/series-ext/MyPoint.h"
#include "chart/series-ext/ErrorBar.h"
#include "chart/series-ext/DuvNumericGauge.h"
#include "chart/series-ext/DuvLinearGauge.h"
// Dial gauges
#include "chart/series-ext/DuvCircularGauge.h"
#include "chart/series-ext/DuvGauges.h"
#include "chart/series-ext/DuvKnobGauge.h"
#include "chart/series-ext/DuvOrgSeries.h"
#include "chart/series-ext/DuvTagCloud.h"
#include "chart/series-ext/DuvTreeMapSeries.h"
// The month calendar.
#include "chart/series-ext/DuvCalendar.h"
// Box plots, funnel, Bezier, donut and pyramid.
#include "chart/series-ext/DuvBezie.h"
#include "chart/series-ext/DuvBoxPlot.h"
#include "chart/series-ext/DuvDonut.h"
#include "chart/series-ext/DuvFunnel.h"
#include "chart/series-ext/DuvPyramid.h"
// The Fibonacci tool.
#include "chart/series-ext/DuvFibonacci.h"
#include "chart/texts/DuvProCo.h"

// The calls run strictly one after the other, so a unit may rely on what the units above it have
// set up, but not on those below. Calling this function again walks the whole list again; in a
// unit with a counter, such as the Bezier one, that only raises the count. A new unit belongs
// after the units it uses, and its stop belongs at the mirrored place in
// FinalizeChartSeriesExtModules.
void InitializeChartSeriesExtModules()
{
    // The texts come first: the units register references to them. The editor sets them too;
    // a count keeps them until the last of both stops.
    DuvProCoInitialization();
    // The concrete series name their gallery rows before the rows are registered.
    DuvSurfaSurfaceInitialization();
    DuvSurfaColorGridInitialization();
    DuvSurfaIsoInitialization();
    DuvSurfaContourInitialization();
    DuvSurfaVectorInitialization();
    DuvSurfaTowerInitialization();
    DuvSurfaBubbleCloudInitialization();
    DuvSurfaInitialization();
    DuvSurfaPaletteInitialization();
    CandleChInitialization();
    // Follows the candle unit because the indicators work on its series: TRSIFunction, for one,
    // returns CandleSeriesClass as the class of source it takes.
    CandleChIndicatorsInitialization();
    BigCandlInitialization();
    DuvEquiVolumeInitialization();
    DuvSurfaceToolInitialization();
    DuvPolarInitialization();
    DuvSmithInitialization();
    DuvRoseInitialization();
    DuvPolarGridInitialization();
    DuvPolarContourInitialization();
    DuvRenkoSeriesInitialization();
    DuvKagiSeriesInitialization();
    DuvVolumePipeInitialization();
    MyPointInitialization();
    ImaPointInitialization();
    Bar3DInitialization();
    DuvTriSurfaceInitialization();
    ImageBarInitialization();
    DuvDoubleHorizBarInitialization();
    DuvTernaryInitialization();
    DuvMapSeriesInitialization();
    ErrorBarInitialization();
    DuvHighLowLineInitialization();
    DuvPoin3Initialization();
    DuvErrorPointInitialization();
    DuvTransposeToolInitialization();
    DuvNumericGaugeInitialization();
    DuvLinearGaugeInitialization();
    // Dial gauges
    DuvCircularGaugeInitialization();
    DuvKnobGaugeInitialization();
    DuvGaugesInitialization();
    DuvOrgSeriesInitialization();
    DuvTreeMapSeriesInitialization();
    DuvTagCloudInitialization();
    DuvLegendPaletteInitialization();
    // The month calendar.
    DuvCalendarInitialization();
    // Box plots, funnel, Bezier, donut and pyramid.
    DuvBoxPlotInitialization();
    DuvFunnelInitialization();
    // On the step of its counter from 0 to 1 this registers the series class for streaming and for
    // the gallery. The gallery gets the addresses of its texts, so the texts have to outlive the
    // registration.
    DuvBezieInitialization();
    DuvDonutInitialization();
    DuvPyramidInitialization();
    // The Fibonacci tool.
    DuvFibonacciInitialization();
}

// The stops stand in the reverse of the order their units have at start-up, so a unit is still
// running while those started after it stop. It has to be called as often as the start: after two
// starts, the first stop takes the Bezier counter from 2 to 1 and leaves the series registered,
// and the second takes it to 0 and unregisters it.
void FinalizeChartSeriesExtModules()
{
    // The Fibonacci tool.
    DuvFibonacciFinalization();
    // Box plots, funnel, Bezier, donut and pyramid.
    DuvPyramidFinalization();
    DuvDonutFinalization();
    DuvBezieFinalization();
    DuvFunnelFinalization();
    DuvBoxPlotFinalization();
    // The month calendar.
    DuvCalendarFinalization();
    DuvLegendPaletteFinalization();
    DuvTagCloudFinalization();
    DuvTreeMapSeriesFinalization();
    DuvOrgSeriesFinalization();
    // Dial gauges
    DuvGaugesFinalization();
    DuvKnobGaugeFinalization();
    DuvCircularGaugeFinalization();
    DuvLinearGaugeFinalization();
    DuvNumericGaugeFinalization();
    DuvTransposeToolFinalization();
    DuvErrorPointFinalization();
    DuvPoin3Finalization();
    DuvHighLowLineFinalization();
    ErrorBarFinalization();
    DuvMapSeriesFinalization();
    DuvTernaryFinalization();
    DuvDoubleHorizBarFinalization();
    ImageBarFinalization();
    DuvTriSurfaceFinalization();
    Bar3DFinalization();
    ImaPointFinalization();
    MyPointFinalization();
    DuvVolumePipeFinalization();
    DuvKagiSeriesFinalization();
    DuvRenkoSeriesFinalization();
    DuvPolarContourFinalization();
    DuvPolarGridFinalization();
    DuvRoseFinalization();
    DuvSmithFinalization();
    DuvPolarFinalization();
    DuvSurfaceToolFinalization();
    DuvEquiVolumeFinalization();
    BigCandlFinalization();
    // Stops before the candle unit, so that the functions are gone before the series class they
    // name as their source.
    CandleChIndicatorsFinalization();
    CandleChFinalization();
    DuvSurfaFinalization();
    // Has to stay the last call: until a unit above has unregistered, its gallery entries can
    // still point at these texts.
    DuvProCoFinalization();
}
