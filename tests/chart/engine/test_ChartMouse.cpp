// The chart's mouse, wheel, key and drag handling without a window: who hears an event and in
// which order, the hit test's order, the zoom history and the saved axis scales.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "support/TestSupport.h"
#include "support_ChartEngine.h"
#include "support_TestSeries.h"

using enginetest::TTestSeries;

namespace {

using TLog = std::vector<std::string>;

// Writes what it hears into a shared log; may cancel the mouse on a given kind.
class TLoggingTool : public TDuvCustomTool {
public:
    // The log is held by reference, so it must outlive the tool. The tools are locals of a test
    // body and the log is a member of the fixture, which keeps that order.
    TLoggingTool(TComponent* owner, std::string name, TLog& log) : TDuvCustomTool(owner), name_(std::move(name)), log_(log) {}
    // Left empty it compares unequal to any kind, so the tool passes everything on until a test
    // sets it.
    std::optional<TMouseEventKind> CancelKind;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int, int) override
    {
        log_.push_back(name_ + " mouse " + enginetest::CodeText(kind));
        return kind == CancelKind ? TEventReply::CancelChart : TEventReply::PassOn;
    }
    TEventReply HandleMouseWheel(TWheelEventKind kind, int delta, int, int) override
    {
        log_.push_back(name_ + " wheel " + enginetest::CodeText(kind) + " " + std::to_string(delta));
        return TEventReply::PassOn;
    }
    TEventReply HandleKeyEvent(TKeyEventKind kind, int& key, TShiftState, char& keyChar) override
    {
        // A zero character is written as nothing rather than as a NUL byte, so entries for key
        // down and key up end in a blank: "tool key 0 37 ".
        log_.push_back(name_ + " key " + enginetest::CodeText(kind) + " " + std::to_string(key) + " " +
                       std::string(keyChar ? 1 : 0, keyChar));
        return TEventReply::PassOn;
    }
    // Drag events have no reply, so a tool can't stop one here; it logs the position and leaves
    // the accept flag as it came.
    void HandleDragEvent(TDragEventKind kind, TObject*, bool&, int x, int y) override
    {
        log_.push_back(name_ + " drag " + enginetest::CodeText(kind) + " " + std::to_string(x) + "," + std::to_string(y));
    }

private:
    std::string name_;
    TLog& log_;
};

class TLoggingAnimation : public TDuvCustomAnimation {
public:
    TLoggingAnimation(TComponent* owner, TLog& log) : TDuvCustomAnimation(owner), log_(log) {}
    void Play() override {}
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int, int) override
    {
        log_.push_back("animation mouse " + enginetest::CodeText(kind));
        return TEventReply::PassOn;
    }

private:
    TLog& log_;
};

class ChartMouseModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        enginetest::StartChartModules();
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        // The chart is passed as the owner and the fixture never deletes the series, so this stays
        // a plain pointer.
        series = new TTestSeries(&chart);
        series->SetParentChart(&chart);
        // These become point indexes 0 and 1. Tests that add a point of their own to this series
        // get index 2.
        series->AddXY(10, 100);
        series->AddXY(30, 300);
    }
    // Lays the chart out as a window of 400 x 300 would.
    void Draw()
    {
        // The painter is declared after the image, so it ends before its image goes, as Qt
        // demands. What the tests need afterwards, such as ChartRect and the points' screen
        // positions, stays in the chart.
        QImage image(400, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        chart.DrawToCanvas(&painter, {0, 0, 400, 300});
    }
    // Declared before the chart because members are built in order: a chart looks up editor
    // options while it is constructed, and by then the settings store of this test must be in
    // place.
    qbtest::ScopedConfigDir config_;
    TScopedComponent<TChart> chart;
    TTestSeries* series = nullptr;
    TLog log;
};

// The logged numbers are the values of the event kind: 0 is down, 1 is move, 2 is up.
TEST_F(ChartMouseModelTest, ToolsThenAnimationsHearTheMouseUntilOneCancels)
{
    TScopedComponent<TLoggingTool> first(&chart, "first", log), second(&chart, "second", log), idle(&chart, "idle", log);
    TScopedComponent<TLoggingAnimation> animation(&chart, log);
    // The order of these calls is the order in which the tools are asked. The idle tool sits
    // between the two others to show that an inactive one is skipped without ending the walk.
    for (TDuvCustomTool* tool : std::initializer_list<TDuvCustomTool*>{&first, &idle, &second, &animation})
        tool->SetParentChart(&chart);
    idle.SetActive(false);
    animation.SetActive(true);

    // No press came before this move and release, so nobody holds a drag and both events go round
    // all active listeners, tools before animations.
    chart.MouseMove({}, 5, 5);
    chart.MouseUp(mbLeft, {}, 5, 5);
    EXPECT_EQ(log, (TLog{"first mouse 1", "second mouse 1", "animation mouse 1", "first mouse 2", "second mouse 2",
                         "animation mouse 2"}));

    log.clear();
    // The cancel comes from the first tool in the list, so neither the second tool nor the
    // animation hears the press and the log has a single entry.
    first.CancelKind = TMouseEventKind::Down;
    chart.MouseDown(mbLeft, {}, 5, 5);
    EXPECT_EQ(log, TLog{"first mouse 0"});
    // The answer belonged to the press: it is gone once the press is over.
    EXPECT_EQ(chart.MouseReply(), TEventReply::PassOn);
}

// Kinds are logged as numbers here too. Keys: 0 down, 1 up, 2 press. Drags: 0 over, 1 drop, 2
// start, 3 end. Wheel: 0 a step down, 1 the whole turn, 2 a step up.
TEST_F(ChartMouseModelTest, KeysDragsAndTheWheelReachEveryActiveTool)
{
    TScopedComponent<TLoggingTool> tool(&chart, "tool", log);
    tool.SetParentChart(&chart);
    // A variable rather than a constant, because the handlers take the key by reference and could
    // change it. This tool doesn't, so both calls log 37.
    int key = VK_LEFT;
    chart.KeyDown(key, {});
    chart.KeyUp(key, {});
    char ch = 'z';
    chart.KeyPress(ch);
    bool accept = false;
    chart.HandleDragOver(nullptr, 3, 4, accept);
    chart.HandleDragDrop(nullptr, 5, 6);
    // Starting a drag takes no position, and the tool hears it as 0,0.
    chart.HandleStartDrag();
    chart.HandleEndDrag(nullptr, 7, 8);
    // Two steps down in one turn: each step, then the whole turn.
    chart.MouseWheel({}, -240, 1, 2);
    // A step is 120 units, so -240 gives two entries with a delta of -1, while the turn itself is
    // logged with the raw -240.
    EXPECT_EQ(log, (TLog{"tool key 0 37 ", "tool key 1 37 ", "tool key 2 0 z", "tool drag 0 3,4", "tool drag 1 5,6",
                         "tool drag 2 0,0", "tool drag 3 7,8", "tool wheel 0 -1", "tool wheel 0 -1",
                         "tool wheel 1 -240"}));

    // Half a step waits for the other half.
    log.clear();
    // The first 60 makes no step and is heard just as a turn. The second brings the sum to 120, so
    // one step up is sent ahead of its turn. The -240 above was two full steps and left no
    // remainder to disturb this sum.
    chart.MouseWheel({}, 60, 1, 2);
    chart.MouseWheel({}, 60, 1, 2);
    EXPECT_EQ(log, (TLog{"tool wheel 1 60", "tool wheel 2 1", "tool wheel 1 60"}));
}

TEST_F(ChartMouseModelTest, TheHitTestTakesTheFirstMatchInItsOrder)
{
    // Screen positions and the chart rectangle come from the layout, so the chart has to be drawn
    // before they are read.
    Draw();
    const TPoint point{series->GetPointScreenX(1), series->GetPointScreenY(1)};
    // A series without click handlers is seen only when every series counts.
    TChartHitResult part;
    // The series has no OnClick, so with this flag set its point must not be reported.
    // LocateChartPart below finds the same point, together with its series and index.
    chart.FindClickedPart(point, true, part);
    EXPECT_NE(part.Part, cpSeriesPointer);
    part = chart.LocateChartPart(point);
    EXPECT_EQ(part.Part, cpSeriesPointer);
    EXPECT_EQ(part.ASeries, series);
    EXPECT_EQ(part.PointIndex, 1);

    // Halfway across and two pixels below the top edge: within the rectangle but away from the
    // series' points.
    const TPoint inside{(chart.ChartRect.Left + chart.ChartRect.Right) / 2, chart.ChartRect.Top + 2};
    EXPECT_EQ(chart.LocateChartPart(inside).Part, cpChartRect);
    // With its one series inactive the chart no longer reports the rectangle either, so the same
    // spot that gave cpChartRect now gives cpNone.
    series->SetActive(false);
    EXPECT_EQ(chart.LocateChartPart(inside).Part, cpNone);
    EXPECT_EQ(chart.LocateChartPart({-50, -50}).Part, cpNone);
}

// Zoomed is set by hand without any zoom, so there are no saved scales. The undo must still raise
// its event once, and the axes must stay automatic.
TEST_F(ChartMouseModelTest, UndoingWithNothingSavedOnlyClearsZoomedAndTells)
{
    enginetest::TNotifyCounter undos;
    // An event is a pair of object and member function, so the counter has to live as long as the
    // chart may call it.
    chart.OnUndoZoom = {&undos, &enginetest::TNotifyCounter::On};
    chart.Zoomed = true;
    chart.UndoZoom();
    EXPECT_EQ(undos.Count, 1);
    EXPECT_FALSE(chart.Zoomed);
    EXPECT_TRUE(chart.BottomAxis()->Automatic());
}

// The left axis starts with a fixed range and the bottom axis with just its maximum fixed, so the
// test can tell whether the two automatic flags are restored separately.
TEST_F(ChartMouseModelTest, SavedScalesComeBackWithTheirAutomaticFlags)
{
    chart.LeftAxis()->SetRange(5, 50);
    chart.BottomAxis()->SetAutomaticMaximum(false);
    // Recorded rather than assumed, since one flag is on and the other off at this point.
    const bool bottomAutomatic = chart.BottomAxis()->Automatic();
    // The arguments are pairs of minimum and maximum for right, left, bottom and top, in that
    // order. Here left becomes 10 to 20 and bottom 100 to 200.
    chart.ZoomToValues(0, 1, 10, 20, 100, 200, 0, 1);
    ASSERT_FALSE(chart.ScalesNotSaved);
    // A second zoom on top of the first must not save again. If it did, the undo would bring the
    // left axis back to 10 to 20 instead of 5 to 50.
    chart.ZoomToValues(0, 1, 12, 18, 120, 180, 0, 1);
    EXPECT_EQ(chart.BottomAxis()->Minimum(), 120);

    // One undo goes back over both zooms and empties the saved scales.
    chart.UndoZoom();
    EXPECT_TRUE(chart.ScalesNotSaved);
    EXPECT_TRUE(chart.SavedScales.empty());
    EXPECT_FALSE(chart.LeftAxis()->Automatic());
    EXPECT_EQ(chart.LeftAxis()->Minimum(), 5);
    EXPECT_EQ(chart.LeftAxis()->Maximum(), 50);
    EXPECT_EQ(chart.BottomAxis()->Automatic(), bottomAutomatic);
    EXPECT_TRUE(chart.BottomAxis()->AutomaticMinimum());
    EXPECT_FALSE(chart.BottomAxis()->AutomaticMaximum());
}

// A vertical zoom fixes the left and right axes, a horizontal one the top and bottom axes. An axis
// that took its range is recognised by no longer being automatic.
TEST_F(ChartMouseModelTest, ZoomDirectionDecidesWhichAxesTakeTheirRanges)
{
    struct TCase {
        TDuvZoomDirection Direction;
        bool Vertical, Horizontal;
    };
    for (const TCase c : {TCase{tzdBoth, true, true}, TCase{tzdHorizontal, false, true}, TCase{tzdVertical, true, false}}) {
        SCOPED_TRACE(static_cast<int>(c.Direction));
        // Brings the axes back to automatic after the case before. Without it the left axis fixed
        // by tzdBoth would still be fixed in the tzdHorizontal case. On the first pass nothing is
        // saved, which does no harm.
        chart.UndoZoom();
        chart.Zoom().SetDirection(c.Direction);
        // Eight different numbers show which argument lands on which axis: the left minimum is the
        // third, 3, and the top maximum is the eighth, 8.
        chart.ZoomToValues(1, 2, 3, 4, 5, 6, 7, 8);
        EXPECT_EQ(!chart.RightAxis()->Automatic(), c.Vertical);
        EXPECT_EQ(!chart.LeftAxis()->Automatic(), c.Vertical);
        EXPECT_EQ(!chart.BottomAxis()->Automatic(), c.Horizontal);
        EXPECT_EQ(!chart.TopAxis()->Automatic(), c.Horizontal);
        if (c.Vertical) {
            EXPECT_EQ(chart.LeftAxis()->Minimum(), 3);
        }
        if (c.Horizontal) {
            EXPECT_EQ(chart.TopAxis()->Maximum(), 8);
        }
    }
}

// The range is read straight after the call, with no event loop in between, so the animation has
// to be finished when ZoomToValues returns. Its last frame must be exactly 30 to 60, not a value
// close to it.
TEST_F(ChartMouseModelTest, AnAnimatedZoomEndsOnItsTarget)
{
    chart.Zoom().SetAnimated(true);
    chart.LeftAxis()->SetRange(0, 90);
    chart.ZoomToValues(0, 1, 30, 60, 0, 1, 0, 1);
    EXPECT_EQ(chart.LeftAxis()->Minimum(), 30);
    EXPECT_EQ(chart.LeftAxis()->Maximum(), 60);
}

TEST_F(ChartMouseModelTest, SnapshotsHoldTheStandardAndCustomAxes)
{
    // The zoom below has no argument for this axis, so its range of -3 to 3 must appear in the
    // snapshot unchanged.
    TChartAxis* custom = chart.CustomAxes()->AddAxis();
    custom->SetRange(-3, 3);
    chart.Zoom().SetHistory(true);
    chart.ZoomToValues(0, 1, 10, 20, 100, 200, 0, 1);
    chart.AddZoomSnapshot();
    // The snapshot is flat, minimum then maximum for each axis, and its order differs from the
    // arguments of ZoomToValues. The left axis, second pair in the call, comes first here, and the
    // bottom axis comes last.
    const TZoomSnapshot* snapshot = chart.Zoom().ZoomHistory().Get(0);
    // Left, top, right, bottom.
    EXPECT_EQ(snapshot->AxisRanges, (std::vector<double>{10, 20, 0, 1, 0, 1, 100, 200}));
    // An assertion that ends the test, because the lines below index the first row of the custom
    // ranges.
    ASSERT_EQ(snapshot->CustomAxisCount, 1);
    EXPECT_EQ(snapshot->CustomAxisRanges[0][0], -3);
    EXPECT_EQ(snapshot->CustomAxisRanges[0][1], 3);
}

// A logarithmic scale has no place for zero or less, so a pan may never push the minimum there,
// however far the mouse goes.
TEST_F(ChartMouseModelTest, DraggingALogarithmicAxisKeepsItPositiveAndOrdered)
{
    // Stretches the values from 100 to 10000, two decades for the logarithmic axis to cover.
    series->AddXY(50, 10000);
    chart.LeftAxis()->SetLogarithmic(true);
    Draw();
    // The axis isn't reset between the drags, so each one starts from the range the last one left.
    // 400 and 5000 pixels go beyond the 300 pixel height of the drawing.
    for (const int d : {30, -30, 400, -400, 5000}) {
        SCOPED_TRACE(d);
        TChartAxis* axis = chart.LeftAxis();
        EXPECT_TRUE(chart.PanAxis(axis, 100, 100 + d));
        EXPECT_GT(axis->Minimum(), 0);
        EXPECT_LT(axis->Minimum(), axis->Maximum());
    }
}

// ---------------------------------------------------------------- the event road

// A tool that logs what it hears and answers as told; it covers the whole chart unless given a
// place of its own.
class TRoadTool : public TDuvCustomTool {
public:
    TRoadTool(TComponent* owner, std::string name, TLog& log) : TDuvCustomTool(owner), name_(std::move(name)), log_(log)
    {
    }
    // The answers to a press and to a move. A release is always passed on.
    TEventReply OnDown = TEventReply::PassOn;
    TEventReply OnMove = TEventReply::PassOn;
    // Empty means that the hit test accepts any position.
    std::optional<TRect> Place;
    bool EveryMove = false;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int, int) override
    {
        // Indexed by the value of the kind, so the order must stay down, move, up. A new or moved
        // kind would need a change here.
        static const char* const kNames[] = {"down", "move", "up"};
        log_.push_back(name_ + " " + kNames[static_cast<int>(kind)]);
        if (kind == TMouseEventKind::Down) return OnDown;
        return kind == TMouseEventKind::Move ? OnMove : TEventReply::PassOn;
    }
    bool HitTest(int x, int y) const override { return !Place || Inside(*Place, x, y); }
    bool ListensToEveryMove() const override { return EveryMove; }

private:
    // The right and bottom edges lie outside: a place of 0,0,2,2 holds pixels 0 and 1 of each
    // direction, and 2,2 misses it.
    static bool Inside(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }
    std::string name_;
    TLog& log_;
};

class TRoadAnimation : public TDuvCustomAnimation {
public:
    TRoadAnimation(TComponent* owner, TLog& log) : TDuvCustomAnimation(owner), log_(log) {}
    TEventReply OnDown = TEventReply::PassOn;
    void Play() override {}
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int, int) override
    {
        log_.push_back(std::string("animation ") + (kind == TMouseEventKind::Down ? "down" : kind == TMouseEventKind::Move ? "move" : "up"));
        // Moves and releases are passed on; the cases vary just the answer to the press.
        return kind == TMouseEventKind::Down ? OnDown : TEventReply::PassOn;
    }

private:
    TLog& log_;
};

// How a tool of a case is set up.
struct TToolSetup {
    // The cases fill these fields by position, so their order matters: {cancel, pass, true, true}
    // is an active tool that would cancel a press but has its place elsewhere.
    TEventReply Down = TEventReply::PassOn;
    TEventReply Move = TEventReply::PassOn;
    bool Active = true;
    bool Elsewhere = false;  // its place is away from the press
    bool EveryMove = false;
};

struct TRoadCase {
    const char* Name;
    std::vector<TToolSetup> Tools;  // named A, B, ... in list order
    // Empty means the case has no animation. Otherwise this is the animation's answer to the
    // press.
    std::optional<TEventReply> Animation;
    // The complete log of press, move and release, so an extra listener fails the case just as a
    // missing one does.
    TLog Heard;
    bool Zooms;
};

// Handled and CancelChart both end the walk and give the drag to the one who answered. They differ
// in the chart's own part: after Handled it still zooms, after CancelChart it doesn't.
TEST_F(ChartMouseModelTest, ADragGoesToTheToolsInOrderAndTheChartZoomsUnlessOneCancels)
{
    constexpr auto pass = TEventReply::PassOn, handled = TEventReply::Handled, cancel = TEventReply::CancelChart;
    // Example with three tools where B answers handled: A and B hear the press, C doesn't, and
    // move and release go to B alone. If the animation takes the press, tool A heard the press but
    // gets neither move nor release. Where nobody takes it, later events go round again, even to a
    // tool whose place is elsewhere.
    const TRoadCase cases[] = {
        {"no tools", {}, {}, {}, true},
        {"a tool that passes on hears everything", {{}}, {}, {"A down", "A move", "A up"}, true},
        {"a taken press stops the walk and the taker holds the drag",
         {{}, {handled}, {}},
         {},
         {"A down", "B down", "B move", "B up"},
         true},
        {"cancelling keeps the chart from zooming", {{cancel}, {}}, {}, {"A down", "A move", "A up"}, false},
        {"two tools that both want the drag: the first takes it", {{handled}, {handled}}, {}, {"A down", "A move", "A up"}, true},
        {"two tools that both cancel: the first takes it", {{cancel}, {cancel}}, {}, {"A down", "A move", "A up"}, false},
        {"a tool away from the press does not hear it, and hovers without a held drag",
         {{cancel, pass, true, true}, {}},
         {},
         {"B down", "A move", "B move", "A up", "B up"},
         true},
        {"an inactive tool hears nothing", {{cancel, pass, false}, {}}, {}, {"B down", "B move", "B up"}, true},
        {"a tool listening to every move hears the held drag too",
         {{handled}, {pass, pass, true, false, true}},
         {},
         {"A down", "A move", "B move", "A up", "B up"},
         true},
        {"animations come after the tools", {{}}, pass, {"A down", "animation down", "A move", "animation move", "A up", "animation up"}, true},
        {"an animation may cancel too", {{}}, cancel, {"A down", "animation down", "animation move", "animation up"}, false},
        {"a tool's taken press keeps the animations out", {{handled}}, cancel, {"A down", "A move", "A up"}, true},
    };
    Draw();
    const TRect r = chart.ChartRect;
    // The drag runs from one fifth to three fifths of the rectangle in both directions. Its start
    // lies outside the 0,0,2,2 place given to the tools set elsewhere.
    const TPoint from{r.Left + (r.Right - r.Left) / 5, r.Top + (r.Bottom - r.Top) / 5};
    const TPoint to{r.Left + (r.Right - r.Left) * 3 / 5, r.Top + (r.Bottom - r.Top) * 3 / 5};
    for (const TRoadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears Zoomed from the case before; otherwise a case that expects no zoom would find the
        // old one.
        chart.UndoZoom();
        log.clear();
        std::vector<TComponentPtr<TRoadTool>> tools;
        for (const TToolSetup& setup : c.Tools) {
            // Taken before the tool is added, so the empty list gives A and a list of one gives B.
            const std::string name(1, static_cast<char>('A' + tools.size()));
            // Made without an owner: the vector holds the tools and drops them at the end of the
            // case, so the next case starts with none of them.
            auto tool = MakeComponent<TRoadTool>(nullptr, name, log);
            tool->OnDown = setup.Down;
            tool->OnMove = setup.Move;
            tool->EveryMove = setup.EveryMove;
            if (setup.Elsewhere) tool->Place = TRect{0, 0, 2, 2};
            tool->SetParentChart(&chart);
            tool->SetActive(setup.Active);
            tools.push_back(std::move(tool));
        }
        // Declared outside the condition so that the animation, if there is one, lives through the
        // drag below.
        TComponentPtr<TRoadAnimation> animation;
        if (c.Animation) {
            animation = MakeComponent<TRoadAnimation>(nullptr, log);
            animation->OnDown = *c.Animation;
            animation->SetParentChart(&chart);
        }

        chart.MouseDown(mbLeft, {}, from.X, from.Y);
        chart.MouseMove({}, to.X, to.Y);
        chart.MouseUp(mbLeft, {}, to.X, to.Y);

        EXPECT_EQ(log, c.Heard);
        EXPECT_EQ(chart.Zoomed, c.Zooms);
        EXPECT_FALSE(chart.Zoom().Active) << "the chart's own drag ends with its button";
        EXPECT_EQ(chart.Tools()->DragHolder(), nullptr) << "the drag ends with the release";
        EXPECT_EQ(chart.Animations()->DragHolder(), nullptr);
    }
}

// Follows the holder of a drag through the ways it can end: its own button's release, the holder's
// destruction, and a new press of the same button.
TEST_F(ChartMouseModelTest, ATakenDragStaysWithItsToolUntilItsButtonGoesUp)
{
    Draw();
    TScopedComponent<TRoadTool> first(&chart, "A", log), second(&chart, "B", log);
    first.SetParentChart(&chart);
    second.SetParentChart(&chart);
    first.OnDown = TEventReply::CancelChart;
    chart.MouseDown(mbLeft, {}, 50, 50);
    // Another button pressed and released during the drag belongs to it too.
    second.OnDown = TEventReply::CancelChart;
    // B would cancel this press too, but it isn't asked, because A holds the drag begun with the
    // left button.
    chart.MouseDown(mbRight, {}, 60, 60);
    chart.MouseUp(mbRight, {}, 60, 60);
    chart.MouseMove({}, 70, 70);
    // The right button's release has passed by now and did not end the drag.
    EXPECT_EQ(chart.Tools()->DragHolder(), &first);
    chart.MouseUp(mbLeft, {}, 70, 70);
    EXPECT_EQ(chart.Tools()->DragHolder(), nullptr);
    EXPECT_EQ(log, (TLog{"A down", "A down", "A up", "A move", "A up"}));

    // A holder that goes lets go of the drag.
    log.clear();
    {
        TScopedComponent<TRoadTool> going(&chart, "C", log);
        going.SetParentChart(&chart);
        // With A and B inactive, C is the one tool left to hear the press and becomes the holder.
        first.SetActive(false);
        second.SetActive(false);
        going.OnDown = TEventReply::Handled;
        chart.MouseDown(mbLeft, {}, 50, 50);
        EXPECT_EQ(chart.Tools()->DragHolder(), &going);
    }
    EXPECT_EQ(chart.Tools()->DragHolder(), nullptr);
    second.SetActive(true);
    // Nobody holds the drag after C is gone, so the move goes round the list again and reaches B,
    // the active tool. A holder left behind here would be a pointer to a destroyed tool.
    chart.MouseMove({}, 55, 55);
    EXPECT_EQ(log, (TLog{"C down", "B move"}));

    // A drag whose release never came ends when its button goes down again.
    chart.MouseUp(mbLeft, {}, 55, 55);
    first.SetActive(true);
    // B still answers CancelChart from above, so in the next press A passes on and B takes the
    // drag.
    first.OnDown = TEventReply::PassOn;
    log.clear();
    chart.MouseDown(mbLeft, {}, 50, 50);
    // B holds the drag when the left button goes down again. That press ends the old drag and
    // starts a new walk, so A is heard first. Had the hold lasted, the log would end with a single
    // "B down".
    chart.MouseDown(mbLeft, {}, 52, 52);
    EXPECT_EQ(log, (TLog{"A down", "B down", "A down", "B down"}));
}

// A series click doesn't stop the background handler in these cases, but a tool that cancels the
// press keeps both of them from hearing it.
TEST_F(ChartMouseModelTest, AClickReachesOnlyThePartUnderTheMouse)
{
    // Two series side by side, a tool with a place of its own, and the background.
    series->AddXY(120, 130);
    auto* other = new TTestSeries(&chart);
    other->SetParentChart(&chart);
    // The points are pressed below at the same numbers as their values: 200,150 here, and 120,130
    // for the point just added to the first series.
    other->AddXY(200, 150);
    Draw();
    struct TClicks {
        TLog* Log;
        void First(TObject*, int index, TMouseButton, TShiftState, int, int) { Log->push_back("first " + std::to_string(index)); }
        void Other(TObject*, int index, TMouseButton, TShiftState, int, int) { Log->push_back("other " + std::to_string(index)); }
        void Background(TCustomChart* sender, TMouseButton, TShiftState, int, int)
        {
            Log->push_back("background");
            // The handler returns nothing, so it gives its answer through the chart that calls it.
            sender->ReplyToMouse(TEventReply::PassOn);
        }
    } clicks{&log};
    series->OnClick = {&clicks, &TClicks::First};
    other->OnClick = {&clicks, &TClicks::Other};
    chart.OnClickBackground = {&clicks, &TClicks::Background};
    TScopedComponent<TRoadTool> tool(&chart, "tool", log);
    tool.SetParentChart(&chart);
    tool.OnDown = TEventReply::CancelChart;
    tool.Place = TRect{300, 40, 340, 80};

    const TRect r = chart.ChartRect;
    struct TClickCase {
        const char* Name;
        TPoint At;
        TLog Heard;
    };
    // Heard lists the press alone. The first case reports index 2, because the fixture had already
    // added two points to that series.
    const TClickCase cases[] = {
        {"a point of the first series", {120, 130}, {"first 2", "background"}},
        {"the other series' point", {200, 150}, {"other 0", "background"}},
        {"the tool's place", {320, 60}, {"tool down"}},
        {"the empty chart rectangle", {(r.Left + r.Right) / 2, r.Bottom - 3}, {"background"}},
    };
    for (const TClickCase& c : cases) {
        SCOPED_TRACE(c.Name);
        log.clear();
        chart.MouseDown(mbLeft, {}, c.At.X, c.At.Y);
        chart.MouseUp(mbLeft, {}, c.At.X, c.At.Y);
        // The release of a press nobody held goes to every tool.
        TLog heard = c.Heard;
        // True of all four cases: in the third the tool holds the drag, and in the others the
        // release reaches it although the mouse is outside its place.
        heard.push_back("tool up");
        EXPECT_EQ(log, heard);
    }
}

TEST_F(ChartMouseModelTest, TheWheelAndKeysStopAtTheToolThatTakesThem)
{
    struct TWheelTool : TDuvCustomTool {
        TWheelTool(TComponent* owner, std::string name, TLog& log) : TDuvCustomTool(owner), Name(std::move(name)), Log(log) {}
        std::string Name;
        TLog& Log;
        TEventReply Reply = TEventReply::PassOn;
        TEventReply HandleMouseWheel(TWheelEventKind kind, int, int, int) override
        {
            Log.push_back(Name + " wheel " + enginetest::CodeText(kind));
            // The whole turn is always passed on, so Reply decides about the steps alone and both
            // tools can log the turn.
            return kind == TWheelEventKind::Turn ? TEventReply::PassOn : Reply;
        }
        TEventReply HandleKeyEvent(TKeyEventKind, int& key, TShiftState, char&) override
        {
            Log.push_back(Name + " key " + std::to_string(key));
            return Reply;
        }
    };
    Draw();
    // Lets a wheel step zoom the chart, so that Zoomed tells whether the step got past the tools.
    chart.Zoom().SetMouseWheel(pmwNormal);
    TScopedComponent<TWheelTool> first(&chart, "A", log), second(&chart, "B", log);
    first.SetParentChart(&chart);
    second.SetParentChart(&chart);
    first.Reply = TEventReply::CancelChart;
    // 120 is one step up. A cancels that step, so B never hears it, yet the turn that follows is a
    // separate event and goes to both.
    chart.MouseWheel({}, 120, 100, 100);
    EXPECT_FALSE(chart.Zoomed) << "the cancelled step leaves the axes alone";
    int key = VK_LEFT;
    chart.KeyDown(key, {});
    EXPECT_EQ(log, (TLog{"A wheel 2", "A wheel 1", "B wheel 1", "A key 37"}));

    log.clear();
    first.Reply = TEventReply::PassOn;
    // The same turn with both tools passing on: each hears the step before the turn, and the chart
    // then zooms.
    chart.MouseWheel({}, 120, 100, 100);
    EXPECT_TRUE(chart.Zoomed);
    EXPECT_EQ(log, (TLog{"A wheel 2", "B wheel 2", "A wheel 1", "B wheel 1"}));
}

}  // namespace
