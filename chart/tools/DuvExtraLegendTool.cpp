/*
 * Paints an additional legend for the tool's series after the chart has been drawn.
 * HandleChartEvent drives it: it gets the legend from Legend(), which makes it on first use, hands
 * it the current series, then measures and paints it. SetParentChart and Notification keep the
 * legend's links to chart and series in step with the tool's.
 */
#include "chart/tools/DuvExtraLegendTool.h"

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/tools/DuvToolUnitStart.h"

namespace {

int ExtraLegendToolStarts = 0;

}  // namespace

TExtraLegendTool::TExtraLegendTool(TComponent* owner) : TDuvCustomToolSeries(owner) {}

TExtraLegendTool::~TExtraLegendTool()
{
    // This calls the override below, which detaches the legend from the chart, so the legend must
    // still exist here.
    SetParentChart(nullptr);
    legend_.reset();
}

void TExtraLegendTool::DeclareProperties(TPropertyDeclarer<TExtraLegendTool>& p)
{
    using T = TExtraLegendTool;
    p.Object("Legend", &T::Legend, &T::SetLegend).Peek(&T::PeekLegend);
    p.Component("Series", &TDuvCustomToolSeries::Series, &T::SetSeries);
}

TChartLegend* TExtraLegendTool::Legend()
{
    if (!legend_) {
        // The legend is made without a chart when the parent is missing or not a TCustomChart;
        // SetParentChart attaches it later.
        legend_ = std::make_unique<TChartLegend>(dynamic_cast<TCustomChart*>(ParentChart()));
        legend_->InitCustomPosition(true);
        legend_->SetLegendStyle(lsValues);
    }
    return legend_.get();
}

void TExtraLegendTool::SetLegend(const TChartLegend* value)
{
    // Null and the tool's own legend are ignored; any other value is copied, into a new legend if
    // need be.
    if (value && value != legend_.get()) Legend()->Assign(value);
}

void TExtraLegendTool::SetSeries(TCustomChartSeries* value)
{
    TDuvCustomToolSeries::SetSeries(value);
    RequestRepaint();
}

void TExtraLegendTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomToolSeries::SetParentChart(value);
    if (legend_) legend_->AttachToPanel(dynamic_cast<TCustomChart*>(value));
}

void TExtraLegendTool::Notification(TComponent* component, TOperation operation)
{
    // The legend keeps a plain pointer to the series it lists.
    if (operation == TOperation::opRemove && legend_ && legend_->Series() == component) legend_->SetSeries(nullptr);
    TDuvCustomToolSeries::Notification(component, operation);
}

void TExtraLegendTool::HandleChartEvent(TChartEventCode code)
{
    TDuvCustomToolSeries::HandleChartEvent(code);
    // Leaves before Legend() is called, so painting without a series makes no legend.
    if (code != TChartEventCode::AfterDraw || !ParentChart() || !Series()) return;
    TChartLegend* legend = Legend();
    if (legend->Series() != Series()) legend->SetSeries(Series());
    if (!legend->Visible()) return;
    // The layout must be worked out before painting, as the series' values may have changed since
    // the last paint.
    legend->CalcLegend();
    legend->PaintLegend();
}

void DuvExtraLegendToolInitialization() { StartToolUnit(ExtraLegendToolStarts, {&TExtraLegendTool::StaticClass()}); }

void DuvExtraLegendToolFinalization() { StopToolUnit(ExtraLegendToolStarts, {&TExtraLegendTool::StaticClass()}); }
