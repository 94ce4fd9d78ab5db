#include "chart/series-ext/widgets/ChartSeriesExtWidgetModules.h"

#include "chart/editor/DuvPenDlg.h"
#include "chart/series-ext/widgets/DuvBarJoinEditor.h"
#include "chart/series-ext/widgets/DuvBoxPlotEdit.h"
#include "chart/series-ext/widgets/DuvBubbleCloudEdit.h"
#include "chart/series-ext/widgets/DuvCalendarEditor.h"
#include "chart/series-ext/widgets/DuvClockEditor.h"
#include "chart/series-ext/widgets/DuvColorGridEditor.h"
#include "chart/series-ext/widgets/DuvContourEdit.h"
#include "chart/series-ext/widgets/DuvDonutEdit.h"
#include "chart/series-ext/widgets/DuvDoubleHorizBarEditor.h"
#include "chart/series-ext/widgets/DuvErrBarEd.h"
#include "chart/series-ext/widgets/DuvErrorPoint3DEdit.h"
#include "chart/series-ext/widgets/DuvErrorPointEdit.h"
#include "chart/series-ext/widgets/DuvFunnelEdit.h"
#include "chart/series-ext/widgets/DuvGriEd.h"
#include "chart/series-ext/widgets/DuvHighLowEdit.h"
#include "chart/series-ext/widgets/DuvHighLowLineEditor.h"
#include "chart/series-ext/widgets/DuvHistoEdit.h"
#include "chart/series-ext/widgets/DuvImaEd.h"
#include "chart/series-ext/widgets/DuvLegendPaletteEditor.h"
#include "chart/series-ext/widgets/DuvIsoSurface.h"
#include "chart/series-ext/widgets/DuvLinePointEditor.h"
#include "chart/series-ext/widgets/DuvMapSeriesEdit.h"
#include "chart/series-ext/widgets/DuvOrgSeriesEditor.h"
#include "chart/series-ext/widgets/DuvPo3DEdit.h"
#include "chart/series-ext/widgets/DuvPolarContourEditor.h"
#include "chart/series-ext/widgets/DuvPolarEditor.h"
#include "chart/series-ext/widgets/DuvPolarGridEditor.h"
#include "chart/series-ext/widgets/DuvProTemplate.h"
#include "chart/series-ext/widgets/DuvRoseEditor.h"
#include "chart/series-ext/widgets/DuvSmithEdit.h"
#include "chart/series-ext/widgets/DuvSurfEdit.h"
#include "chart/series-ext/widgets/DuvSurfaceToolEditor.h"
#include "chart/series-ext/widgets/DuvTagCloudEditor.h"
#include "chart/series-ext/widgets/DuvTernaryEdit.h"
#include "chart/series-ext/widgets/DuvTowerEdit.h"
#include "chart/series-ext/widgets/DuvTransposeToolEditor.h"
#include "chart/series-ext/widgets/DuvTreeMapSeriesEditor.h"
#include "chart/series-ext/widgets/DuvTriSurfEdit.h"
#include "chart/series-ext/widgets/DuvVectorEdit.h"
#include "chart/series-ext/widgets/DuvVolumePipeEditor.h"
#include "chart/series-ext/widgets/DuvWaterFallEdit.h"
#include "chart/series-ext/widgets/DuvWindRoseEditor.h"
// The Fibonacci tool's and the financial series' editors.
#include "chart/series-ext/widgets/DuvFibonacciEditor.h"
#include "chart/series-ext/widgets/DuvCandlEdi.h"
#include "chart/series-ext/widgets/DuvVolEd.h"
#include "chart/series-ext/widgets/DuvEquiVolEdi.h"
#include "chart/series-ext/widgets/DuvRenkoSeriesEditor.h"
#include "chart/series-ext/widgets/DuvKagiSeriesEditor.h"
#include "chart/series-ext/widgets/DuvPointFigure.h"
// Gauge and pyramid editors.
#include "chart/series-ext/widgets/DuvCircularGaugeEditor.h"
#include "chart/series-ext/widgets/DuvGaugeEditor.h"
#include "chart/series-ext/widgets/DuvKnobGaugeEditor.h"
#include "chart/series-ext/widgets/DuvLinearGaugeEditor.h"
#include "chart/series-ext/widgets/DuvNumericGaugeEditor.h"
#include "chart/series-ext/widgets/DuvPyramidEdit.h"
#include "platform/ui/FormTable.h"

namespace {

int Starts = 0;

// The contour levels' pen button is declared in their table by class name.
QWidget* MakePenButton(QWidget* parent) { return new TButtonPen(parent); }

}  // namespace

void InitializeChartSeriesExtWidgetModules()
{
    if (Starts++ > 0) return;
    RegisterControlClass("TButtonPen", &MakePenButton);
    DuvGriEdInitialization();
    DuvBubbleCloudEditInitialization();
    DuvSurfEditInitialization();
    DuvContourEditInitialization();
    DuvIsoSurfaceInitialization();
    DuvTriSurfEditInitialization();
    DuvTernaryEditInitialization();
    // The calendar and the organisation, tree map, tag cloud, pipe, line point and bar join editors.
    DuvCalendarEditorInitialization();
    DuvOrgSeriesEditorInitialization();
    DuvTreeMapSeriesEditorInitialization();
    DuvTagCloudEditorInitialization();
    DuvVolumePipeEditorInitialization();
    DuvLinePointEditorInitialization();
    DuvBarJoinEditorInitialization();
    // The polar family's editors, the polar one first: the others extend it.
    DuvPolarEditorInitialization();
    DuvPolarGridEditorInitialization();
    DuvRoseEditorInitialization();
    DuvWindRoseEditorInitialization();
    DuvClockEditorInitialization();
    DuvSmithEditInitialization();
    DuvPolarContourEditorInitialization();
    // Grid, histogram, image bar, error, high-low and point 3D series editors.
    DuvVectorEditInitialization();
    DuvTowerEditInitialization();
    DuvWaterFallEditInitialization();
    DuvColorGridEditorInitialization();
    DuvHistoEditInitialization();
    DuvImaEdInitialization();
    DuvErrBarEdInitialization();
    DuvHighLowEditInitialization();
    DuvHighLowLineEditorInitialization();
    DuvPo3DEditInitialization();
    DuvErrorPointEditInitialization();
    DuvErrorPoint3DEditInitialization();
    // Box plot, funnel and donut editors.
    DuvBoxPlotEditInitialization();
    DuvFunnelEditInitialization();
    DuvDonutEditInitialization();
    DuvLegendPaletteEditorInitialization();
    // The grid transpose and surface nearest tools' editors.
    DuvTransposeToolEditorInitialization();
    DuvSurfaceToolEditorInitialization();
    // The Fibonacci tool's and the financial series' editors.
    DuvFibonacciEditorInitialization();
    DuvCandlEdiInitialization();
    DuvVolEdInitialization();
    DuvEquiVolEdiInitialization();
    DuvRenkoSeriesEditorInitialization();
    DuvKagiSeriesEditorInitialization();
    DuvPointFigureInitialization();
    // Gauge and pyramid editors, each gauge editor after the one it extends.
    DuvNumericGaugeEditorInitialization();
    DuvLinearGaugeEditorInitialization();
    DuvCircularGaugeEditorInitialization();
    DuvKnobGaugeEditorInitialization();
    DuvGaugeEditorInitialization();
    DuvPyramidEditInitialization();
    // Double bar and map editors.
    DuvDoubleHorizBarEditorInitialization();
    DuvMapSeriesEditInitialization();
    // The gallery's richer templates use the extended series the model modules registered.
    DuvProTemplateInitialization();
}

void FinalizeChartSeriesExtWidgetModules()
{
    if (Starts == 0 || --Starts > 0) return;
    DuvProTemplateFinalization();
    // Double bar and map editors.
    DuvMapSeriesEditFinalization();
    DuvDoubleHorizBarEditorFinalization();
    // Gauge and pyramid editors.
    DuvPyramidEditFinalization();
    DuvGaugeEditorFinalization();
    DuvKnobGaugeEditorFinalization();
    DuvCircularGaugeEditorFinalization();
    DuvLinearGaugeEditorFinalization();
    DuvNumericGaugeEditorFinalization();
    // The Fibonacci tool's and the financial series' editors.
    DuvPointFigureFinalization();
    DuvKagiSeriesEditorFinalization();
    DuvRenkoSeriesEditorFinalization();
    DuvEquiVolEdiFinalization();
    DuvVolEdFinalization();
    DuvCandlEdiFinalization();
    DuvFibonacciEditorFinalization();
    DuvSurfaceToolEditorFinalization();
    DuvTransposeToolEditorFinalization();
    DuvLegendPaletteEditorFinalization();
    // Box plot, funnel and donut editors.
    DuvDonutEditFinalization();
    DuvFunnelEditFinalization();
    DuvBoxPlotEditFinalization();
    // The calendar and the organisation, tree map, tag cloud, pipe, line point and bar join editors.
    DuvBarJoinEditorFinalization();
    DuvLinePointEditorFinalization();
    DuvVolumePipeEditorFinalization();
    DuvTagCloudEditorFinalization();
    DuvTreeMapSeriesEditorFinalization();
    DuvOrgSeriesEditorFinalization();
    DuvCalendarEditorFinalization();
    DuvPolarContourEditorFinalization();
    DuvSmithEditFinalization();
    DuvClockEditorFinalization();
    DuvWindRoseEditorFinalization();
    DuvRoseEditorFinalization();
    DuvPolarGridEditorFinalization();
    DuvPolarEditorFinalization();
    // Grid, histogram, image bar, error, high-low and point 3D series editors.
    DuvErrorPoint3DEditFinalization();
    DuvErrorPointEditFinalization();
    DuvPo3DEditFinalization();
    DuvHighLowLineEditorFinalization();
    DuvHighLowEditFinalization();
    DuvErrBarEdFinalization();
    DuvImaEdFinalization();
    DuvHistoEditFinalization();
    DuvColorGridEditorFinalization();
    DuvWaterFallEditFinalization();
    DuvTowerEditFinalization();
    DuvVectorEditFinalization();
    DuvTernaryEditFinalization();
    DuvTriSurfEditFinalization();
    DuvIsoSurfaceFinalization();
    DuvContourEditFinalization();
    DuvSurfEditFinalization();
    DuvBubbleCloudEditFinalization();
    DuvGriEdFinalization();
    UnregisterControlClass("TButtonPen");
}
