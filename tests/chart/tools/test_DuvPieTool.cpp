// The pie slices tool under a real mouse: the focus outline and its colours, which pie answers
// where two overlap, and the explode animation driven by a hand-moved clock.
#include <gtest/gtest.h>

#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/SeriesPie.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvPieTool.h"
#include "chart/tools/support_AnimateTest.h"
#include "chart/tools/support_MouseChart.h"
#include "chart/tools/support_ToolsWindow.h"

namespace {

using toolstest::TAfterEvent;

// Compared whole with what Move returns, so a move that raised the flag or left a cursor other
// than crDefault fails the test.
constexpr TAfterEvent Untouched{false, crDefault};

// Every test starts from a new chart with a new tool. The tool and the pies are given the chart as
// owner, and the fixture deletes neither itself.
class PieToolTest : public toolstest::MouseChartTest {
protected:
    void SetUp() override
    {
        // The base comes first because the lines below already use the chart.
        MouseChartTest::SetUp();
        // The counter is hooked up before the window shows, so it also counts the first drawings;
        // a test has to compare with a count it took after Show.
        chart.OnAfterDraw = {&draws, &toolstest::TDrawCounter::On};
        tool = new TPieTool(&chart);
        tool->SetParentChart(&chart);
    }
    TPieSeries* AddPie()
    {
        auto* pie = new TPieSeries(&chart);
        pie->SetParentChart(&chart);
        // With mpDisabled two pies cover the same place, which the overlap test needs.
        pie->SetMultiPie(mpDisabled);
        // Four equal values make four quarter slices, numbered 0 to 3 in this colour order.
        for (TColor color : {clRed, clBlue, clGreen, clYellow}) pie->AddPointY(25, "", color);
        return pie;
    }
    // Half-way out along the middle of the slice.
    static QPoint Inside(TPieSeries& pie, int slice)
    {
        // Angle and radii are read from the pie at the call, so the tests ask for the point after
        // Show, when the pie has been laid out.
        const TPoint p = pie.PointAtAngle(pie.AngleOf(slice).MidAngle, pie.XRadius * 0.5, pie.YRadius * 0.5);
        return {p.X, p.Y};
    }
    static constexpr QPoint Outside{5, 5};
    // The cast is unchecked: it holds only in a test that has put a TRecordingCanvas on the chart
    // first.
    TRecordingCanvas& Recording() { return static_cast<TRecordingCanvas&>(chart.Canvas()); }
    int Exploded(TPieSeries* pie, int slice) const { return pie->ExplodedSlice.Get(slice); }
    // One frame of the tool's player at that clock time.
    void FrameAt(std::int64_t ms)
    {
        // The clock is set before the frame because the frame takes its time from it; no real
        // timer decides how far a slice has moved.
        clock.Now = ms;
        tool->ExplodePlayer()->NextFrame(nullptr);
    }

    toolstest::TDrawCounter draws;
    TPieTool* tool = nullptr;
    // Starts at 1000, so a first frame at 1000 is the animation's zero point.
    animtest::HandClock clock{1000};
};

TEST_F(PieToolTest, FocusOutlinesTheSliceInThePenColourUnlessTheSliceHasIt)
{
    // The recording canvas goes in before Show. Each drawn slice leaves a "PieAngles" call with
    // its arguments, pen and brush, which the test counts and compares.
    chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    TPieSeries* pie = AddPie();
    Show();
    // The outline takes the pen's colour unless that equals the slice's: red on red turns black,
    // and black on black, where black would vanish too, turns white.
    const struct {
        TColor Pen, Slice, Outline;
    } cases[] = {
        {clRed, clBlue, clRed},
        {clRed, clRed, clBlack},
        {clBlack, clBlack, clWhite},
        {clWhite, clWhite, clBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Pen << " on " << c.Slice);
        tool->Pen().SetColor(c.Pen);
        pie->SetPointColor(1, c.Slice);
        // Leaving first drops the focus of the previous case; settling and clearing then leaves
        // the recording with nothing but what the move in causes.
        EXPECT_EQ(Move(Outside), Untouched);
        Settle();
        Recording().Clear();
        EXPECT_EQ(Move(Inside(*pie, 1)), Untouched);
        ASSERT_EQ(tool->Slice(), 1);
        Settle();
        const std::vector<TRecordedCall>& calls = Recording().Calls;
        std::vector<const TRecordedCall*> slices;
        for (const TRecordedCall& call : calls)
            if (call.Name == "PieAngles") slices.push_back(&call);
        // The pie's four slices, then slice 1 again as the outline.
        ASSERT_EQ(slices.size(), 5u);
        // Same arguments as slice 1 means the outline follows exactly that slice's shape, and the
        // clear brush below keeps its fill visible.
        EXPECT_EQ(slices[4]->Args, slices[1]->Args);
        EXPECT_EQ(slices[4]->PenColor, c.Outline);
        EXPECT_EQ(slices[4]->BrushStyle, bsClear);
        // Later drawings keep it while the slice is under the mouse, and only then.
        Recording().Clear();
        chart.Invalidate();
        Settle();
        EXPECT_EQ(Recording().Texts("PieAngles").size(), 5u);
        Move(Outside);
        // Cleared between the move and Settle, since the repaint is only carried out while
        // settling: four calls, the outline gone.
        Recording().Clear();
        Settle();
        EXPECT_EQ(Recording().Texts("PieAngles").size(), 4u);
    }
}

TEST_F(PieToolTest, TheChartsOwnHoverRepaintKeepsTheOutline)
{
    TPieSeries* pie = AddPie();
    Show();
    // A copy, because later drawings paint into the same bitmap and would change the picture being
    // compared.
    const QImage plain = static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap()->copy();
    Move(Inside(*pie, 2));
    Settle();
    const QImage outlined = static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap()->copy();
    EXPECT_NE(outlined, plain);
    chart.Invalidate();
    Settle();
    EXPECT_EQ(static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap()->copy(), outlined);
}

TEST_F(PieToolTest, MovingWithinTheSliceDoesNothingMoreAndLeavingItRepaints)
{
    TPieSeries* pie = AddPie();
    // The chart's own hover highlight repaints on its own account.
    chart.Hover()->SetVisible(false);
    Show();
    const QPoint inside = Inside(*pie, 2);
    const QImage plain = static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap()->copy();
    // Taken after Show, so the drawings of the opening window don't count.
    const int drawn = draws.Count;
    Move(inside);
    Settle();
    // Drawn straight onto the last picture: no drawing of the chart.
    const QImage outlined = static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap()->copy();
    EXPECT_NE(outlined, plain);
    EXPECT_EQ(draws.Count, drawn);
    // Steps of one or two pixels stay well inside the slice, so the tool has no new focus to show.
    for (QPoint step : {QPoint(1, 0), QPoint(2, 1), QPoint(0, 2)}) {
        EXPECT_EQ(Move(inside + step), Untouched);
        Settle();
    }
    EXPECT_EQ(draws.Count, drawn);
    EXPECT_EQ(static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap()->copy(), outlined);
    EXPECT_EQ(Move(Outside), Untouched);
    Settle();
    // An outline painted onto the finished picture can't be taken off it, so leaving costs exactly
    // one drawing of the chart.
    EXPECT_EQ(draws.Count, drawn + 1);
    EXPECT_EQ(tool->Pie(), nullptr);
    EXPECT_EQ(tool->Slice(), -1);
}

TEST_F(PieToolTest, WhereTwoPiesOverlapTheToolsPieElseTheFirstListedAnswers)
{
    TPieSeries* first = AddPie();
    TPieSeries* second = AddPie();
    Show();
    const QPoint inside = Inside(*first, 0);
    // Guards the setup: unless the second pie covers this pixel too, there would be no choice to
    // test.
    ASSERT_NE(second->SliceAtPixel(inside.x(), inside.y(), false), -1);
    const struct {
        const char* Name;
        TPieSeries* Series;
        bool Swapped;
        TPieSeries* Answer;
    } cases[] = {
        {"no series", nullptr, false, first},
        {"no series, swapped", nullptr, true, second},
        {"the second", second, false, second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Swapped) chart.ExchangeSeries(0, 1);
        tool->SetSeries(c.Series);
        // Going outside first makes the tool look up its pie afresh under the new series and
        // order.
        Move(Outside);
        Move(inside);
        EXPECT_EQ(tool->Pie(), c.Answer);
        // Swapped back, so that the next case starts with the first pie listed first again.
        if (c.Swapped) chart.ExchangeSeries(0, 1);
    }
}

TEST_F(PieToolTest, ExplodePushesTheSliceOutAndLeavingPullsItBack)
{
    TPieSeries* pie = AddPie();
    tool->SetStyle(ptExplode);
    Show();
    EXPECT_EQ(Move(Inside(*pie, 2)), Untouched);
    ASSERT_NE(tool->ExplodeAnimation(), nullptr);
    EXPECT_EQ(tool->ExplodeAnimation()->Duration(), 300);
    // With the end value kept, the slice stays out at 50 after the animation is over.
    EXPECT_TRUE(tool->ExplodeAnimation()->KeepEndValue());
    // Over 300 ms the distance runs evenly to 50: 150 ms after 1000 is half, 25, and 1310 is past
    // the end and stops at 50. The way back starts at 1310, so 1460 is half and 1620 is past the
    // end.
    const struct {
        std::int64_t Clock;
        int Distance;
    } out[] = {{1000, 0}, {1150, 25}, {1310, 50}}, back[] = {{1310, 50}, {1460, 25}, {1620, 0}};
    for (const auto& frame : out) {
        FrameAt(frame.Clock);
        EXPECT_EQ(Exploded(pie, 2), frame.Distance) << frame.Clock;
    }
    EXPECT_EQ(Move(Outside), Untouched);
    for (const auto& frame : back) {
        FrameAt(frame.Clock);
        EXPECT_EQ(Exploded(pie, 2), frame.Distance) << frame.Clock;
    }
    // No slice but the one under the mouse moved.
    for (int slice : {0, 1, 3}) EXPECT_EQ(Exploded(pie, slice), 0);
}

TEST_F(PieToolTest, AQuickPassEndsEachAnimationAtItsEndValue)
{
    TPieSeries* pie = AddPie();
    tool->SetStyle(ptExplode);
    Show();
    Move(Inside(*pie, 0));
    FrameAt(1000);
    FrameAt(1150);
    ASSERT_EQ(Exploded(pie, 0), 25);
    // Each move stops the running animation at its end: slice 0 out and back in, at once.
    Move(Inside(*pie, 1));
    EXPECT_EQ(Exploded(pie, 0), 0);
    // Slice 1 gets 50 of its 300 ms, so it is still on its way out when the mouse moves on.
    FrameAt(1150);
    FrameAt(1200);
    Move(Inside(*pie, 2));
    EXPECT_EQ(Exploded(pie, 1), 0);
    FrameAt(1200);
    // 400 ms after its first frame slice 2 has finished, the one slice left out.
    FrameAt(1600);
    EXPECT_EQ(std::vector<int>({Exploded(pie, 0), Exploded(pie, 1), Exploded(pie, 2)}), std::vector<int>({0, 0, 50}));
}

TEST_F(PieToolTest, TheReleaseReachesItsOwnPieOrNone)
{
    TPieSeries* pie = AddPie();
    tool->SetStyle(ptExplode);
    Show();
    Move(Inside(*pie, 3));
    FrameAt(1000);
    FrameAt(1400);
    ASSERT_EQ(Exploded(pie, 3), 50);
    // Off every pie: the tool remembers none, the animation still pulls the slice back.
    Move(Outside);
    FrameAt(1400);
    FrameAt(1550);
    EXPECT_EQ(Exploded(pie, 3), 25);
    FrameAt(1800);
    EXPECT_EQ(Exploded(pie, 3), 0);
    // A pie freed while its slice moves is written no more.
    Move(Inside(*pie, 3));
    FrameAt(1800);
    // 100 of 300 ms have passed, so the pie is freed with the animation still running.
    FrameAt(1900);
    FreeComponent(pie);
    EXPECT_EQ(tool->Pie(), nullptr);
    EXPECT_FALSE(tool->ExplodePlayer()->IsPlaying());
    // A frame at which the slice would have arrived; with the player stopped it must not touch the
    // freed series. From here on the test asks the tool alone, as its own pointer dangles.
    FrameAt(2200);
    EXPECT_EQ(Move(Outside), Untouched);
}

}  // namespace
