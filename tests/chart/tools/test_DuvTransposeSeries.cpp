// The series transposition: rows become columns, missing and null points become null points,
// and the chart repaints once.
#include <gtest/gtest.h>

#include "chart/engine/Chart.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvTransposeSeries.h"
#include "chart/tools/support_ToolsTest.h"
#include "support/TestSupport.h"

namespace {

// Each test fills a chart with series through Add, lets the tool transpose it and compares the
// outcome, read back as text by Table. The recording canvas notes calls instead of painting, so
// repaint requests can be counted too.
class TransposeSeriesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The tests cast chart.Canvas() to TRecordingCanvas without a check, which holds only
        // because of this replacement.
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        tool->SetParentChart(&chart);
    }
    // The title "old" and the point labels are there to be lost: the transposed series must carry
    // neither.
    TChartSeries* Add(TChartSeries* series, std::initializer_list<double> values)
    {
        series->SetParentChart(&chart);
        series->SetTitle("old");
        for (double v : values) series->AddPointY(v, "label");
        return series;
    }
    // Each series' values, "null" for a null point.
    std::vector<std::vector<std::string>> Table()
    {
        std::vector<std::vector<std::string>> rows;
        for (int j = 0; j < chart.CountSeries(); ++j) {
            auto* s = dynamic_cast<TChartSeries*>(chart.GetSeries(j));
            std::vector<std::string> row;
            for (int i = 0; i < s->GetPointCount(); ++i) {
                // Values are cut to whole numbers. A null point still has a stored value, so both
                // show, as in "null 13".
                const std::string v = std::to_string(static_cast<int>(s->GetMandatoryValue(i)));
                row.push_back(s->IsNullPoint(i) ? "null " + v : v);
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Members are built in this order and destroyed in reverse, so these two exist before the
    // chart and outlast it.
    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    // The new series belong to the chart's owner, as they would to the window holding the chart.
    TComponent form{nullptr};
    TChart& chart = *new TChart(&form);
    TTransposeSeriesTool* tool = new TTransposeSeriesTool(&chart);
};

TEST_F(TransposeSeriesTest, ThreeSeriesOfFiveFiveAndThreeBecomeFiveOfThree)
{
    Add(new TAreaSeries(&chart), {1, 2, 3, 4, 5});
    TChartSeries* second = Add(new TLineSeries(&chart), {11, 12, 13, 14, 15});
    // Nulls the third point, 13. It must come out as "null 13", while the places the three-point
    // series lacks come out as "null 0".
    second->SetNull(2);
    Add(new TLineSeries(&chart), {21, 22, 23});
    auto& canvas = static_cast<TRecordingCanvas&>(chart.Canvas());
    // Drops what adding the series recorded, so the count at the end is the transposition's alone.
    canvas.Clear();
    tool->Transpose();
    const std::vector<std::vector<std::string>> expected = {
        {"1", "11", "21"}, {"2", "12", "22"}, {"3", "null 13", "23"}, {"4", "14", "null 0"}, {"5", "15", "null 0"},
    };
    EXPECT_EQ(Table(), expected);
    for (int j = 0; j < chart.CountSeries(); ++j) {
        auto* s = dynamic_cast<TChartSeries*>(chart.GetSeries(j));
        // Every new series takes the class of the first old one, though the other two were lines.
        EXPECT_EQ(s->ClassName(), "TAreaSeries") << j;
        EXPECT_EQ(s->Owner(), &form) << j;
        EXPECT_EQ(s->Title(), "") << j;
        for (int i = 0; i < s->GetPointCount(); ++i) {
            EXPECT_EQ(s->GetXValue(i), i) << j;
            std::string label;
            s->GetStoredLabel(i, label);
            EXPECT_EQ(label, "") << j;
        }
    }
    // One repaint for the whole exchange.
    EXPECT_EQ(canvas.Texts("Invalidate").size(), 1u);
}

TEST_F(TransposeSeriesTest, TransposingTwiceGivesBackTheValuesPaddedWithNulls)
{
    Add(new TLineSeries(&chart), {1, 2});
    Add(new TLineSeries(&chart), {3});
    // The first pass gives {1, 3} and {2, null 0}; the second turns these back, with the short
    // series now padded to two points.
    tool->Transpose();
    tool->Transpose();
    const std::vector<std::vector<std::string>> expected = {{"1", "2"}, {"3", "null 0"}};
    EXPECT_EQ(Table(), expected);
}

TEST_F(TransposeSeriesTest, AChartWithoutSeriesIsLeftAsItIs)
{
    auto& canvas = static_cast<TRecordingCanvas&>(chart.Canvas());
    canvas.Clear();
    tool->Transpose();
    EXPECT_EQ(chart.CountSeries(), 0);
    EXPECT_TRUE(canvas.Texts("Invalidate").empty());
}

}  // namespace
