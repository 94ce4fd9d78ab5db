/*
 * Turns the chart's data around: each point index of the old series becomes a new series, and each
 * old series gives one point to it, so 3 series of 4 points become 4 series of 3. The old series
 * are read until all new ones are filled, and only then detached and freed.
 */
#include "chart/tools/DuvTransposeSeries.h"

#include <algorithm>

#include "chart/engine/AxisPanel.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/ScopeGuard.h"

namespace {

int TransposeSeriesStarts = 0;

}  // namespace

TTransposeSeriesTool::~TTransposeSeriesTool() { SetParentChart(nullptr); }

void TTransposeSeriesTool::Transpose()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    const int count = chart->CountSeries();
    if (count == 0) return;
    int m = 0;
    // The longest series sets the number of new ones; with lengths 4 and 2, m is 4.
    for (int j = 0; j < count; ++j) m = std::max(m, chart->GetSeries(j)->GetPointCount());

    {
        // One repaint for the whole exchange, not one per point.
        const bool repaint = chart->AutoRepaint;
        chart->AutoRepaint = false;
        const TScopeGuard restore([chart, repaint] { chart->AutoRepaint = repaint; });
        const TClassInfo& seriesClass = chart->GetSeries(0)->ClassType();
        for (int i = 0; i < m; ++i) {
            auto* row = dynamic_cast<TChartSeries*>(chart->NewSeriesOfClass(seriesClass));
            if (!row) continue;
            for (int j = 0; j < count; ++j) {
                const auto* column = dynamic_cast<const TChartSeries*>(chart->GetSeries(j));
                // A series too short for this index still adds a null point, so point j of a new
                // series keeps belonging to old series j.
                if (!column || i >= column->GetPointCount())
                    row->AddNullPoint();
                else if (column->IsNullPoint(i))
                    row->AddNullValue(column->GetMandatoryValue(i));
                else
                    row->AddPointY(column->GetMandatoryValue(i));
            }
        }
        // The new series stand behind the old ones, so the first of the list is always an old one.
        for (int j = 0; j < count; ++j) {
            TCustomChartSeries* old = chart->GetSeries(0);
            old->SetParentChart(nullptr);
            FreeComponent(old);
        }
    }
    // AutoRepaint already has its former value here, because the guard's block has ended.
    chart->Invalidate();
}

void DuvTransposeSeriesInitialization()
{
    StartToolUnit(TransposeSeriesStarts, {&TTransposeSeriesTool::StaticClass()});
}

void DuvTransposeSeriesFinalization() { StopToolUnit(TransposeSeriesStarts, {&TTransposeSeriesTool::StaticClass()}); }
