// The Gantt drag tool under a real mouse: which part of a bar a press takes, how far ends and
// whole bars move, the cursors over bars, and the bar geometry the hit tests use.
#include <gtest/gtest.h>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/GanttCh.h"
#include "chart/series/RuRazaziPointer.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvGanttTool.h"
#include "chart/tools/support_MouseChart.h"

namespace {

using toolstest::TAfterEvent;

// What the tool's events heard, in order.
struct TBarLog {
    std::vector<std::string> Heard;
    void OnDrag(TGanttTool*, int bar) { Heard.push_back("drag " + std::to_string(bar)); }
    void OnResize(TGanttTool*, int bar, TGanttToolBarPart part)
    {
        Heard.push_back((part == pbStart ? "start " : "end ") + std::to_string(bar));
    }
};

// Three bars on rows 1, 2, 3 of a 0..4 vertical axis, a 0..100 horizontal axis.
class GanttToolTest : public toolstest::MouseChartTest {
protected:
    void SetUp() override
    {
        MouseChartTest::SetUp();
        gantt = new TGanttSeries(&chart);
        gantt->SetParentChart(&chart);
        gantt->Pointer().SetVertSize(10);
        gantt->AddGantt(20, 40, 1);
        gantt->AddGantt(50, 70, 2);
        gantt->AddGantt(10, 90, 3);
        chart.BottomAxis()->SetMinMax(0, 100);
        chart.LeftAxis()->SetMinMax(0, 4);
        tool = new TGanttTool(&chart);
        tool->SetParentChart(&chart);
        tool->SetSeries(gantt);
        tool->OnDragBar = {&log, &TBarLog::OnDrag};
        tool->OnResizeBar = {&log, &TBarLog::OnResize};
        Show();
    }
    TGanttBarGeometry Bar(int index) const { return GanttBarGeometry(*gantt, index); }
    double ValueAt(int x) const { return chart.BottomAxis()->CalcPosPoint(x); }
    std::pair<double, double> Ends(int index) const
    {
        return {gantt->StartValues()->GetValueAt(index), gantt->EndValues()->GetValueAt(index)};
    }

    TGanttSeries* gantt = nullptr;
    TGanttTool* tool = nullptr;
    TBarLog log;
};

TEST_F(GanttToolTest, BarsLieWhereTheAxesPutTheirValues)
{
    const TGanttBarGeometry bar = Bar(1);
    EXPECT_EQ(bar.Row, chart.LeftAxis()->CalcPosValue(2));
    EXPECT_EQ(bar.HalfHeight, 5);
    EXPECT_EQ(bar.Start, chart.BottomAxis()->CalcPosValue(50));
    EXPECT_EQ(bar.End, chart.BottomAxis()->CalcPosValue(70));
    // An odd height loses its half pixel.
    gantt->Pointer().SetVertSize(7);
    EXPECT_EQ(Bar(1).HalfHeight, 3);
}

TEST_F(GanttToolTest, ARowTenPixelsHighIsHitFiveAboveToFiveBelow)
{
    const TGanttBarGeometry bar = Bar(0);
    // Left of the bar's start, so only the start's zone can answer.
    const int x = bar.Start - 3;
    const struct {
        int Dy;
        TAfterEvent After;
    } cases[] = {
        {-6, {false, crDefault}}, {-5, {true, crSizeWE}}, {0, {true, crSizeWE}},
        {5, {true, crSizeWE}},    {6, {false, crDefault}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dy);
        EXPECT_EQ(Move({x, bar.Row + c.Dy}), c.After);
        Move({5, 5});
    }
}

TEST_F(GanttToolTest, APressNearAnEndTakesThatEndElseTheWholeBar)
{
    const struct {
        const char* Name;
        int Dx;  // from the start of bar 0
        bool Taken;
        std::vector<std::string> Heard;
        bool StartMoves, EndMoves;
    } cases[] = {
        {"4 left of the start", -4, true, {"start 0", "start 0"}, true, false},
        {"4 right of the start", 4, true, {"start 0", "start 0"}, true, false},
        // Farther than MinPixels from the start: inside the bar it is the whole bar ...
        {"5 right of the start", 5, true, {"drag 0", "drag 0"}, true, true},
        // ... and outside it nothing.
        {"5 left of the start", -5, false, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        gantt->StartValues()->SetValueAt(0, 20);
        gantt->EndValues()->SetValueAt(0, 40);
        Settle();
        log.Heard.clear();
        const TGanttBarGeometry bar = Bar(0);
        const int x = bar.Start + c.Dx;
        const std::pair<double, double> before = Ends(0);
        EXPECT_EQ(Press({x, bar.Row}).Cancelled, c.Taken);
        EXPECT_EQ(tool->Bar(), c.Taken ? 0 : -1);
        // Every move lies on the bar or at its start: taken, or hovering over it.
        EXPECT_TRUE(Move({x + 3, bar.Row}).Cancelled);
        EXPECT_TRUE(Move({x + 6, bar.Row}).Cancelled);
        Release({x + 6, bar.Row});
        EXPECT_EQ(tool->Bar(), -1);
        EXPECT_EQ(log.Heard, c.Heard);
        const double moved = ValueAt(x + 6) - ValueAt(x);
        const std::pair<double, double> after = Ends(0);
        EXPECT_NEAR(after.first, before.first + (c.StartMoves ? moved : 0), 1e-9);
        EXPECT_NEAR(after.second, before.second + (c.EndMoves ? moved : 0), 1e-9);
    }
}

TEST_F(GanttToolTest, AnEndDraggedPastTheOtherStopsThere)
{
    struct TCase {
        const char* Name;
        bool FromStart;
        int Travel;
        double Start, End;
    };
    const TCase cases[] = {
        {"start past the end", true, 150, 40, 40},
        {"end before the start", false, -150, 20, 20},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        gantt->StartValues()->SetValueAt(0, 20);
        gantt->EndValues()->SetValueAt(0, 40);
        Settle();
        const TGanttBarGeometry bar = Bar(0);
        const int x = c.FromStart ? bar.Start : bar.End;
        Press({x, bar.Row});
        for (int step = 1; step <= 3; ++step) Move({x + c.Travel * step / 3, bar.Row});
        Release({x + c.Travel, bar.Row});
        EXPECT_EQ(Ends(0), std::make_pair(c.Start, c.End));
    }
}

TEST_F(GanttToolTest, WithoutResizeAPressOnAnEndInsideTheBarMovesTheBar)
{
    tool->SetAllowResize(false);
    const TGanttBarGeometry bar = Bar(0);
    EXPECT_EQ(Move({bar.Start + 2, bar.Row}), (TAfterEvent{true, crHandPoint}));
    Press({bar.Start + 2, bar.Row});
    EXPECT_EQ(tool->BarPart(), pbAll);
    Move({bar.Start + 22, bar.Row});
    Release({bar.Start + 22, bar.Row});
    const double moved = ValueAt(bar.Start + 22) - ValueAt(bar.Start + 2);
    EXPECT_NEAR(Ends(0).first, 20 + moved, 1e-9);
    EXPECT_NEAR(Ends(0).second, 40 + moved, 1e-9);
    EXPECT_EQ(log.Heard, (std::vector<std::string>{"drag 0"}));
}

TEST_F(GanttToolTest, EachStepFiresOnceAndTheAxisFollowsTheMovedBar)
{
    chart.BottomAxis()->SetAutomatic(true);
    Settle();
    const TGanttBarGeometry bar = Bar(2);
    // Just past the end: in its zone, off the bar.
    const int x = bar.End + 2;
    // Hovering shows the resize cursor; the drag keeps it.
    EXPECT_EQ(Move({x, bar.Row}), (TAfterEvent{true, crSizeWE}));
    Press({x, bar.Row});
    for (int step = 1; step <= 4; ++step)
        EXPECT_EQ(Move({x + 10 * step, bar.Row}), (TAfterEvent{true, crSizeWE})) << step;
    Release({x + 40, bar.Row});
    EXPECT_EQ(log.Heard, (std::vector<std::string>(4, "end 2")));
    // The end list knows its new largest value, and the automatic axis reaches it.
    const double end = Ends(2).second;
    EXPECT_GT(end, 90);
    EXPECT_DOUBLE_EQ(gantt->EndValues()->GetMaximum(), end);
    Settle();
    EXPECT_GE(chart.BottomAxis()->Maximum(), end);
}

TEST_F(GanttToolTest, ASeriesOtherThanGanttIsLeftAlone)
{
    auto* points = new TPointSeries(&chart);
    points->SetParentChart(&chart);
    points->AddPointXY(30, 1);
    tool->SetSeries(points);
    Settle();
    const QPoint at{points->GetPointScreenX(0), points->GetPointScreenY(0)};
    EXPECT_EQ(Move(at), (TAfterEvent{false, crDefault}));
    EXPECT_FALSE(Press(at).Cancelled);
    EXPECT_FALSE(Move(at + QPoint(20, 0)).Cancelled);
    Release(at + QPoint(20, 0));
    EXPECT_EQ(points->XValues()->GetValueAt(0), 30);
    EXPECT_EQ(Ends(0), std::make_pair(20.0, 40.0));
    EXPECT_TRUE(log.Heard.empty());
}

}  // namespace
