// The extra legend: made only when read or drawn with a series, drawn after everything else,
// following its tool to another chart, and kept in chart files.
#include <gtest/gtest.h>

#include <algorithm>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvExtraLegendTool.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Draws a chart with a tool-owned legend on a recording canvas and compares the lists of calls, so
// what the tool adds shows as the difference between two drawings. SetUp gives the first chart a
// line series of two labelled points and the tool but does not join them; a test that wants the
// legend drawn calls SetSeries itself. PeekLegend reads the legend without making it, whereas
// Legend makes it on demand, so a check for its absence has to use the first.
class ExtraLegendTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (TChart* c : {&chart, &other}) {
            c->ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
            c->SetView3D(false);
            c->SetBounds(0, 0, 400, 300);
        }
        chart.SetName("Chart1");
        series->SetName("Series1");
        series->SetParentChart(&chart);
        series->AddPointY(17, "apples");
        series->AddPointY(29, "pears");
        tool->SetName("ExtraLegend1");
        tool->SetParentChart(&chart);
    }
    std::vector<std::string> Draw(TChart& c)
    {
        // The cast relies on SetUp having put a recording canvas on both charts.
        auto& canvas = static_cast<TRecordingCanvas&>(c.Canvas());
        // Without the clearing, the calls of earlier drawings would pile up and no two results
        // could be equal.
        canvas.Clear();
        c.DrawToCanvas(nullptr, c.GetPanelRect());
        return canvas.Texts();
    }
    static bool Shows(const std::vector<std::string>& calls, const std::string& text)
    {
        return std::any_of(calls.begin(), calls.end(),
                           [&](const std::string& call) { return call.find(text) != std::string::npos; });
    }

    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    // The charts come before the two pointers because the initialisers below take the address of
    // the first.
    TChart chart, other;
    TLineSeries* series = new TLineSeries(&chart);
    TExtraLegendTool* tool = new TExtraLegendTool(&chart);
};

TEST_F(ExtraLegendTest, WithoutASeriesNothingIsDrawnAndNoLegendMade)
{
    chart.Legend()->SetVisible(false);
    tool->SetActive(false);
    const std::vector<std::string> without = Draw(chart);
    tool->SetActive(true);
    EXPECT_EQ(Draw(chart), without);
    EXPECT_EQ(tool->PeekLegend(), nullptr);
}

TEST_F(ExtraLegendTest, ItsLegendListsTheValuesAfterEverythingElse)
{
    tool->SetActive(false);
    tool->SetSeries(series);
    const std::vector<std::string> without = Draw(chart);
    tool->SetActive(true);
    const std::vector<std::string> with = Draw(chart);
    // Being longer also keeps every index of the loop below inside the second list.
    ASSERT_GT(with.size(), without.size());
    // The chart's own drawing comes first, unchanged; the extra legend's calls follow it, and
    // only the buffer's showing comes after them.
    const std::size_t drawn = without.size() - 1;
    for (std::size_t i = 0; i < drawn; ++i) ASSERT_EQ(with[i], without[i]) << i;
    EXPECT_EQ(with.back(), without.back());
    // If the plain drawing makes 10 calls, entries 0 to 8 must match, and the extra ones run from
    // entry 9 to the last but one.
    const std::vector<std::string> extra(with.begin() + static_cast<std::ptrdiff_t>(drawn), with.end() - 1);
    EXPECT_TRUE(Shows(extra, "apples")) << testing::PrintToString(extra);
    EXPECT_TRUE(Shows(extra, "pears"));
    ASSERT_NE(tool->PeekLegend(), nullptr);
    EXPECT_TRUE(tool->PeekLegend()->CustomPosition());
    EXPECT_EQ(tool->PeekLegend()->LegendStyle(), lsValues);
    EXPECT_EQ(tool->PeekLegend()->Series(), series);
    tool->Legend()->SetVisible(false);
    EXPECT_EQ(Draw(chart), without);
}

TEST_F(ExtraLegendTest, MovingTheToolMovesItsLegend)
{
    // Reading the legend here makes it before the move, so the checks below follow one and the
    // same object.
    TChartLegend* legend = tool->Legend();
    EXPECT_EQ(legend->Chart(), &chart);
    tool->SetParentChart(&other);
    EXPECT_EQ(legend->Chart(), &other);
    EXPECT_EQ(legend->Parent(), &other);
    auto* moved = new TLineSeries(&other);
    moved->SetParentChart(&other);
    moved->AddPointY(5, "plums");
    tool->SetSeries(moved);
    // With the chart's own legend hidden, it cannot be the source of the text looked for.
    other.Legend()->SetVisible(false);
    EXPECT_TRUE(Shows(Draw(other), "plums"));
    // The old chart no longer draws it.
    chart.Legend()->SetVisible(false);
    // The transform is searched for, not a label, because the series left behind still has its own
    // labels.
    EXPECT_FALSE(Shows(Draw(chart), "PushTransform(\"Legend\")"));
}

TEST_F(ExtraLegendTest, AFreedSeriesLeavesTheLegendWithout)
{
    tool->SetSeries(series);
    // This drawing makes the legend and ties it to the series, so there is a link to break.
    Draw(chart);
    series->Free();
    EXPECT_EQ(tool->Series(), nullptr);
    EXPECT_EQ(tool->PeekLegend()->Series(), nullptr);
    Draw(chart);
}

TEST_F(ExtraLegendTest, TheLegendsSettingsRoundTripInTheChartFile)
{
    tool->SetSeries(series);
    TChartLegend* legend = tool->Legend();
    legend->SetLeft(40);
    legend->SetTop(25);
    legend->SetColor(clYellow);
    legend->SetTextStyle(ltsRightValue);
    const std::string text = toolstest::Saved(chart, true);
    EXPECT_NE(text.find("Legend.Left = 40"), std::string::npos) << text;
    toolstest::ExpectFileReadsBack(chart, [](TChart& loaded) {
        auto* back = dynamic_cast<TExtraLegendTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(back, nullptr);
        // Peeking proves that loading made the legend; reading it through Legend would make one
        // here.
        ASSERT_NE(back->PeekLegend(), nullptr);
        EXPECT_EQ(back->PeekLegend()->Left(), 40);
        EXPECT_EQ(back->PeekLegend()->Chart(), &loaded);
        EXPECT_EQ(back->PeekLegend()->LegendStyle(), lsValues);
    });
    toolstest::ExpectSeedsHoldChart(chart, "extra_legend");
}

}  // namespace
