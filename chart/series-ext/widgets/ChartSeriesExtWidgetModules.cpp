#include "chart/series-ext/widgets/ChartSeriesExtWidgetModules.h"

#include "chart/editor/DuvPenDlg.h"
#include "chart/series-ext/widgets/DuvBubbleCloudEdit.h"
#include "chart/series-ext/widgets/DuvContourEdit.h"
#include "chart/series-ext/widgets/DuvGriEd.h"
#include "chart/series-ext/widgets/DuvIsoSurface.h"
#include "chart/series-ext/widgets/DuvSurfEdit.h"
#include "chart/series-ext/widgets/DuvTernaryEdit.h"
#include "chart/series-ext/widgets/DuvTriSurfEdit.h"
// Box plot, funnel and donut editors.
#include "chart/series-ext/widgets/DuvBoxPlotEdit.h"
#include "chart/series-ext/widgets/DuvDonutEdit.h"
#include "chart/series-ext/widgets/DuvFunnelEdit.h"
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
    // Box plot, funnel and donut editors.
    DuvBoxPlotEditInitialization();
    DuvFunnelEditInitialization();
    DuvDonutEditInitialization();
}

void FinalizeChartSeriesExtWidgetModules()
{
    if (Starts == 0 || --Starts > 0) return;
    // Box plot, funnel and donut editors.
    DuvDonutEditFinalization();
    DuvFunnelEditFinalization();
    DuvBoxPlotEditFinalization();
    DuvTernaryEditFinalization();
    DuvTriSurfEditFinalization();
    DuvIsoSurfaceFinalization();
    DuvContourEditFinalization();
    DuvSurfEditFinalization();
    DuvBubbleCloudEditFinalization();
    DuvGriEdFinalization();
    UnregisterControlClass("TButtonPen");
}
