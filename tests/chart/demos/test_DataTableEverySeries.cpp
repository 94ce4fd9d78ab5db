// The data table beside every series class the gallery offers: a row only for a series whose
// points stand along the table's axis, its cells on that axis, and the table on the chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/demos/support_DemosTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvDataTableTool.h"
#include "platform/core/Random.h"

namespace {

// The values a series may show in the table's cells.
std::set<std::string> CellTexts(const TChartSeries& series)
{
    std::set<std::string> texts;
    for (int j = 0; j < series.PointCount(); ++j) texts.insert(TDataTableTool::FormattedValue(series, j));
    return texts;
}

struct TTableChart {
    TComponent owner{nullptr};
    TChart* chart = new TChart(&owner);
    TDataTableTool* tool = new TDataTableTool(&owner);

    explicit TTableChart(const TClassInfo& cls, bool barsFirst)
    {
        chart->ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        chart->SetView3D(false);
        chart->Legend()->SetVisible(false);
        chart->Title()->SetVisible(false);
        chart->SetBounds(0, 0, 800, 600);
        if (barsFirst) AddBars();
        SetRandSeed(7);
        CreateChartSeries(&owner, chart, cls)->FillSampleValues(6);
        if (!barsFirst) AddBars();
        // Without the legend column every text the table writes is a cell.
        tool->Legend().SetVisible(false);
        tool->SetParentChart(chart);
    }
    void AddBars()
    {
        auto* bars = new TBarSeries(&owner);
        bars->SetParentChart(chart);
        bars->Marks().SetVisible(false);
        for (double v : {101.25, 102.25, 103.25, 104.25}) bars->AddPointY(v);
    }
    TRecordingCanvas& Canvas() { return static_cast<TRecordingCanvas&>(chart->Canvas()); }
    // The calls of the table alone, after the chart drew and placed its axes.
    std::vector<TRecordedCall> TableCalls()
    {
        chart->DrawToCanvas(nullptr, chart->GetPanelRect());
        Canvas().Clear();
        tool->HandleChartEvent(TChartEventCode::AfterDraw);
        return Canvas().Calls;
    }
};

}  // namespace

TEST(DataTableEverySeries, RowsOnlyForSeriesAlongTheTableAxisAndOnTheChart)
{
    demostest::StartDemoModules();
    const std::vector<const TClassInfo*> classes = demostest::GallerySeriesClasses();
    EXPECT_GT(classes.size(), 40u);
    for (const TClassInfo* cls : classes) {
        for (const bool barsFirst : {true, false}) {
            SCOPED_TRACE(cls->Name() + (barsFirst ? " after bars" : " before bars"));
            TTableChart table(*cls, barsFirst);
            const std::vector<TRecordedCall> calls = table.TableCalls();
            const TChartAxis* axis = table.tool->CalcLayout().Axis;
            // Texts a series standing along the axis may write; any other series' values
            // would stand under labels that are not its points'.
            std::set<std::string> allowed, refused;
            for (int i = 0; i < table.chart->CountSeries(); ++i) {
                const auto& series = static_cast<const TChartSeries&>(*table.chart->GetSeries(i));
                const bool along = axis && series.UsesAxes() && series.GetValueAxis() != axis &&
                                   series.GetAxisValueList(axis) && !series.HasZValues;
                for (const std::string& text : CellTexts(series)) (along ? allowed : refused).insert(text);
            }
            if (barsFirst) {
                EXPECT_EQ(axis, table.chart->BottomAxis()) << "the bars' axis";
            }
            const TRect panel = table.chart->GetPanelRect();
            bool barsShown = false;
            for (const TRecordedCall& call : calls) {
                int x = 0, y = 0;
                if (std::sscanf(call.Args.c_str(), "%d,%d", &x, &y) != 2) continue;
                if (call.Name == "TextOut" || call.Name == "MoveTo" || call.Name == "LineTo") {
                    EXPECT_TRUE(x >= panel.Left && x <= panel.Right && y >= panel.Top && y <= panel.Bottom)
                        << call.Name << " " << call.Args << " off the chart";
                }
                if (call.Name != "TextOut") continue;
                const std::string text = call.Args.substr(call.Args.find('"') + 1, call.Args.rfind('"') - call.Args.find('"') - 1);
                EXPECT_TRUE(allowed.count(text) || !refused.count(text)) << "a cell of a series off the axis: " << text;
                barsShown = barsShown || text == "101.25";
            }
            if (barsFirst) {
                EXPECT_TRUE(barsShown) << "the bars' row";
            }
        }
    }
}
