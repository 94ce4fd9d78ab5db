// The marks tools: marks dragged with QTest in a window and kept in chart files, and point texts
// shown through the window's hint (a recording double) or in a shape inside the chart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvToolsMarks.h"
#include "chart/tools/support_PointToolsTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/support_ToolsWindow.h"
#include "platform/core/Streams.h"
#include "platform/ui/HintSettings.h"
#include "support/TestSupport.h"

namespace {

using pointtest::Saved;
using pointtest::Settle;

// ---------------------------------------------------------------- drag marks

struct TDragMarksLog {
    // Entries stay in call order, so comparing the whole vector checks how many events came, their
    // order and their coordinates.
    std::vector<std::string> Heard;
    void Dragging(TDragMarksTool*, int index, TMouseButton, TShiftState, int x, int y)
    {
        Heard.push_back("dragging " + std::to_string(index) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void Dragged(TDragMarksTool*, int index, TMouseButton, TShiftState, int x, int y)
    {
        Heard.push_back("dragged " + std::to_string(index) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

// The tools' bar chart window with the bars' marks shown, and a drag marks tool.
class DragMarksTest : public toolstest::BarChartWindowTest {
protected:
    // The marks must be visible and the window settled before a test starts, since the tests read
    // mark positions as their first step.
    void SetUp() override
    {
        BarChartWindowTest::SetUp();
        chart.SetName("Chart1");
        bars->SetName("Bars1");
        bars->Marks().SetVisible(true);
        tool = new TDragMarksTool(&chart);
        tool->SetName("DragMarks1");
        tool->SetParentChart(&chart);
        tool->OnDraggingMark = {&log, &TDragMarksLog::Dragging};
        tool->OnDraggedMark = {&log, &TDragMarksLog::Dragged};
        Settle();
    }

    // Gives a further bar series with its marks shown. It does not settle the window, so the
    // caller must call Settle() before reading positions from the new series.
    TBarSeries* AddBars(const std::string& name, std::initializer_list<double> values)
    {
        auto* series = new TBarSeries(&chart);
        series->SetName(name);
        series->SetParentChart(&chart);
        series->Marks().SetVisible(true);
        for (double v : values) series->AddPointY(v);
        return series;
    }
    // Integer halves are exact enough here: edges 10 and 41 give 25, still well inside the box.
    static QPoint CentreOf(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

    TDragMarksTool* tool = nullptr;
    TDragMarksLog log;
};

TEST_F(DragMarksTest, ADraggedMarkMovesByTheDragAndKeepsItsArrowOnThePoint)
{
    // The pointer leads into the live list of positions, so writing through it changes the mark
    // that is about to be dragged.
    TSeriesMarkPosition* stored = bars->Marks().Positions().PositionAt(1);
    ASSERT_NE(stored, nullptr);
    // A mid point moves with the mark too.
    stored->HasMidPoint = true;
    // The offset keeps the mid point apart from ArrowFrom, so the checks can tell the point that
    // moves from the one that stays.
    stored->MidPoint = {stored->ArrowFrom.X + 5, stored->ArrowFrom.Y - 3};
    // A copy by value, because the drag rewrites the record behind the pointer.
    const TSeriesMarkPosition before = *stored;
    const QPoint from = CentreOf(before.GetBounds());
    Drag(from, from + QPoint(30, -20), Qt::LeftButton, 3);

    const TSeriesMarkPosition* after = bars->Marks().Positions().PositionAt(1);
    ASSERT_NE(after, nullptr);
    // Box, arrow end and mid point shift by the same (30, -20), while ArrowFrom stays on the data
    // point. The arrow therefore stretches instead of moving along.
    EXPECT_EQ(after->LeftTop, (TPoint{before.LeftTop.X + 30, before.LeftTop.Y - 20}));
    EXPECT_EQ(after->ArrowTo, (TPoint{before.ArrowTo.X + 30, before.ArrowTo.Y - 20}));
    EXPECT_EQ(after->MidPoint, (TPoint{before.MidPoint.X + 30, before.MidPoint.Y - 20}));
    EXPECT_EQ(after->ArrowFrom, before.ArrowFrom);
    EXPECT_TRUE(after->Custom);
    EXPECT_TRUE(after->ArrowFix);
    // The other marks stay where the chart put them.
    EXPECT_FALSE(bars->Marks().Positions().PositionAt(0)->Custom);
    std::vector<std::string> expected;
    // One event is expected for each of the three moves. QPoint divides with rounding, so the
    // offsets are (10, -7), (20, -13) and (30, -20): -20 / 3 is -6.67 and becomes -7.
    for (int i = 1; i <= 3; ++i) {
        const QPoint p = from + QPoint(30, -20) * i / 3;
        expected.push_back("dragging 1 " + std::to_string(p.x()) + "," + std::to_string(p.y()));
    }
    // The release adds exactly one closing event, at the same place as the last move.
    expected.push_back("dragged 1 " + std::to_string(from.x() + 30) + "," + std::to_string(from.y() - 20));
    EXPECT_EQ(log.Heard, expected);
    // -1 means that no mark is held, so the release must have let go of it.
    EXPECT_EQ(tool->GrabbedIndex(), -1);
}

TEST_F(DragMarksTest, TheMovedMarkIsInTheSamePlaceAfterSaveAndLoad)
{
    const TSeriesMarkPosition before = *bars->Marks().Positions().PositionAt(3);
    const QPoint from = CentreOf(before.GetBounds());
    Drag(from, from + QPoint(-40, 25), Qt::LeftButton, 3);
    const TSeriesMarkPosition moved = *bars->Marks().Positions().PositionAt(3);
    const std::string first = Saved(chart);

    TChart loaded;
    // The chart's name is written to the file, so both charts need the same one for the texts to
    // compare equal.
    loaded.SetName("Chart1");
    TMemoryStream stream(first);
    LoadChartFromStream(loaded, stream);
    ASSERT_EQ(loaded.CountSeries(), 1);
    auto* series = dynamic_cast<TBarSeries*>(loaded.GetSeries(0));
    ASSERT_NE(series, nullptr);
    const TSeriesMarkPosition* read = series->Marks().Positions().PositionAt(3);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->Custom);
    EXPECT_EQ(read->LeftTop, moved.LeftTop);
    EXPECT_EQ(read->ArrowTo, moved.ArrowTo);
    // Saving the loaded chart must give the same text, which also catches properties that are not
    // checked one by one above.
    EXPECT_EQ(Saved(loaded), first);
    // Drawn again, the loaded chart shows the mark at the moved place.
    loaded.SetBounds(0, 0, 400, 300);
    QImage picture(400, 300, QImage::Format_RGB32);
    QPainter painter(&picture);
    loaded.DrawToCanvas(&painter, {0, 0, 400, 300});
    // Two pixels in from the corner is just inside the moved box, so the hit proves that drawing
    // did not lay the mark out afresh.
    EXPECT_EQ(series->Marks().MarkIndexAt(moved.LeftTop.X + 2, moved.LeftTop.Y + 2), 3);
}

TEST_F(DragMarksTest, TheLaterSeriesWinsWhereMarksOverlap)
{
    // The same values twice: both series' marks lie over the same bars.
    TBarSeries* later = AddBars("Bars2", {3, 5, 2, 6, 4});
    // Without side by side placement the second series' bars stand on the first's, and equal
    // values put the marks at equal heights.
    later->SetMultiBar(mbNone);
    Settle();
    const TRect box = later->Marks().Positions().PositionAt(2)->GetBounds();
    // Makes sure the first series has a mark under the same pixel; otherwise the grab below would
    // say nothing about which series wins.
    ASSERT_EQ(bars->Marks().MarkIndexAt(CentreOf(box).x(), CentreOf(box).y()), 2);
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, CentreOf(box));
    EXPECT_EQ(tool->GrabbedSeries(), later);
    EXPECT_EQ(tool->GrabbedIndex(), 2);
    // Each press is released before the next, so that no grab is carried over into the following
    // check.
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, CentreOf(box));
    // Bound to the first series, the tool takes that one's mark.
    tool->SetSeries(bars);
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, CentreOf(box));
    EXPECT_EQ(tool->GrabbedSeries(), bars);
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, CentreOf(box));
}

TEST_F(DragMarksTest, MarksNotDrawnOrHiddenCannotBeGrabbed)
{
    // Each case breaks one of the three conditions for a grab and leaves the other two met.
    struct TCase {
        const char* Name;
        bool Drawn, Visible, Active;
    };
    for (const TCase c : {TCase{"not drawn yet", false, true, true}, TCase{"hidden", true, false, true},
                          TCase{"inactive series", true, true, false}}) {
        SCOPED_TRACE(c.Name);
        TBarSeries* other = AddBars("Other", {7, 1});
        Settle();
        // The box is read while the mark still has a position. After Clear() there would be
        // nothing to aim at.
        const TRect box = other->Marks().Positions().PositionAt(0)->GetBounds();
        if (!c.Drawn) other->Marks().Positions().Clear();
        other->Marks().SetVisible(c.Visible);
        other->SetActive(c.Active);
        // With repainting on, a redraw could fill the cleared positions again before the press
        // arrives.
        if (!c.Drawn) chart.AutoRepaint = false;
        QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, CentreOf(box));
        // Compared with the new series and not with null, because a mark of the first series may
        // lie under the same pixel and be grabbed rightly.
        EXPECT_NE(tool->GrabbedSeries(), other);
        QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, CentreOf(box));
        // Repainting comes back on before the series goes, so that Settle() leaves a freshly drawn
        // chart for the next case.
        chart.AutoRepaint = true;
        other->Free();
        Settle();
    }
}

TEST_F(DragMarksTest, TheHandShowsOverMarksOnly)
{
    // A known starting cursor, which the tool has to bring back once the mouse is off the marks.
    chart.SetCursor(crDefault);
    const TRect box = bars->Marks().Positions().PositionAt(0)->GetBounds();
    QTest::mouseMove(host.get(), CentreOf(box));
    EXPECT_EQ(chart.Cursor(), crHandPoint);
    EXPECT_EQ(host->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(host.get(), {395, 5});
    EXPECT_EQ(chart.Cursor(), crDefault);
    // Moving with no button down changes the cursor but must not raise drag events.
    EXPECT_TRUE(log.Heard.empty());
}

// ---------------------------------------------------------------- marks tip

using pointtest::THintWindow;

struct TTipLog {
    int Cancels = 0;
    void OnCancel(TObject*) { ++Cancels; }
    // The text comes by reference, so the handler changes it in place and the tool shows the
    // result.
    void Exclaim(TDuvCustomTool*, std::string& text) { text += "!"; }
};

// Labelled bars on the recording canvas, in a window that records hints.
class MarksTipTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolstest::StartToolsModules();
        // These settings are shared by the whole process. Starting from defaults keeps the pauses
        // and colours of an earlier test out of this one.
        ApplicationHints() = THintSettings{};
        chart.SetName("Chart1");
        chart.SetBounds(0, 0, 400, 250);
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        bars = new TBarSeries(&chart);
        bars->SetName("Bars1");
        bars->SetParentChart(&chart);
        const char* labels[] = {"Mon", "Tue", "Wed"};
        const double values[] = {3, 5, 2};
        for (int i = 0; i < 3; ++i) bars->AddPointXY(i, values[i], labels[i]);
        tool = AddTip("Tip1");
        // The window is attached once the series and the tool are in place. The drawing after it
        // gives the points the screen positions that OnBar() reads.
        chart.SetWindow(&window);
        Draw();
    }
    // The window is declared after the chart and so is destroyed first. The chart must let go of
    // it here, or it would be left with a dangling pointer.
    void TearDown() override
    {
        chart.SetWindow(nullptr);
        ApplicationHints() = THintSettings{};
    }
    TMarksTipTool* AddTip(const std::string& name)
    {
        auto* tip = new TMarksTipTool(&chart);
        tip->SetName(name);
        tip->SetParentChart(&chart);
        return tip;
    }
    // The recording is emptied first, so Texts() afterwards holds the output of this one drawing
    // only.
    void Draw()
    {
        static_cast<TRecordingCanvas&>(chart.Canvas()).Clear();
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
    }
    // A pixel inside bar index, half way down.
    TPoint OnBar(int index) const
    {
        // Halfway between the top of the bar and the bottom of the chart area: a top of 50 and a
        // bottom of 200 give y = 125.
        return {bars->GetPointScreenX(index), (bars->GetPointScreenY(index) + chart.ChartRect.Bottom) / 2};
    }
    static std::string At(const TPoint& p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }

    qbtest::ScopedConfigDir config_;
    TChart chart;
    THintWindow window{{0, 0, 400, 250}};
    TBarSeries* bars = nullptr;
    TMarksTipTool* tool = nullptr;
};

TEST_F(MarksTipTest, MovingOverAPointShowsItsTextOnceInTheChosenStyle)
{
    tool->SetStyle(smsLabelValue);
    tool->Font()->SetName("Tahoma");
    tool->Font()->SetSize(11);
    const TPoint p = OnBar(1);
    ASSERT_EQ(bars->PointAtScreen(p.X, p.Y), 1);
    chart.MouseMove({}, p.X, p.Y);
    // The old hint is cancelled before the new one is shown, so a single move makes two calls in
    // this order.
    EXPECT_EQ(window.Calls, (std::vector<std::string>{"cancel", "show Tue 5 at " + At(p) + " on clInfoBk"}));
    EXPECT_EQ(window.FontName, "Tahoma");
    EXPECT_EQ(window.FontSize, 11);
    EXPECT_EQ(chart.Hint(), "Tue 5");
    EXPECT_TRUE(chart.ShowHint());
    // The series' own marks keep their style.
    EXPECT_EQ(bars->Marks().Style(), smsLabelOrValue);
    window.Calls.clear();
    // Three pixels lower is still on the same bar. The point has not changed, so the window must
    // not be called again.
    chart.MouseMove({}, p.X, p.Y + 3);
    EXPECT_TRUE(window.Calls.empty());
}

TEST_F(MarksTipTest, TheTextEventChangesTheText)
{
    TTipLog log;
    tool->OnGetText = {&log, &TTipLog::Exclaim};
    const TPoint p = OnBar(2);
    chart.MouseMove({}, p.X, p.Y);
    EXPECT_EQ(chart.Hint(), "Wed!");
}

TEST_F(MarksTipTest, ClickModeAnswersPressesOnly)
{
    tool->SetMouseAction(mtmClick);
    // Emptied after the mode is set, so the check below sees only what the move itself causes.
    window.Calls.clear();
    const TPoint p = OnBar(0);
    chart.MouseMove({}, p.X, p.Y);
    EXPECT_TRUE(window.Calls.empty());
    chart.MouseDown(mbLeft, {}, p.X, p.Y);
    EXPECT_EQ(chart.Hint(), "Mon");
    chart.MouseUp(mbLeft, {}, p.X, p.Y);
}

TEST_F(MarksTipTest, MovingOffThePointsCancelsUnlessAnotherTipToolOwnsTheHint)
{
    // Cancelled is the expected outcome, and the checks compare against it, so the same lines
    // prove a full cancel in one case and an untouched hint in the other.
    struct TCase {
        const char* Name;
        bool SecondTool;
        bool Cancelled;
    };
    for (const TCase c : {TCase{"one tool", false, true}, TCase{"two tools", true, false}}) {
        SCOPED_TRACE(c.Name);
        TMarksTipTool* second = c.SecondTool ? AddTip("Tip2") : nullptr;
        tool->Brush().SetColor(clRed);
        TTipLog log;
        tool->OnCancelHint = {&log, &TTipLog::OnCancel};
        const TPoint p = OnBar(1);
        chart.MouseMove({}, p.X, p.Y);
        ASSERT_EQ(chart.Hint(), "Tue");
        EXPECT_EQ(window.Calls.back(), "show Tue at " + At(p) + " on clRed");
        EXPECT_EQ(ApplicationHints().HintColor, clRed);
        window.Calls.clear();
        // The corner lies off every bar, so the move leaves the point without entering another.
        chart.MouseMove({}, 2, 2);
        EXPECT_EQ(chart.Hint().empty(), c.Cancelled);
        EXPECT_EQ(window.Calls == std::vector<std::string>{"cancel"}, c.Cancelled);
        EXPECT_EQ(ApplicationHints().HintColor == clInfoBk, c.Cancelled);
        EXPECT_EQ(log.Cancels, c.Cancelled ? 1 : 0);
        // The log lives for one round only, so the handler is taken off before it goes out of
        // scope.
        tool->OnCancelHint = {};
        if (second) second->Free();
        // In the round with two tools the hint is still up at this point. Cancelling it by hand,
        // with the second tool gone, gives a clean end.
        tool->CancelHint();
        window.Calls.clear();
    }
}

TEST_F(MarksTipTest, WithSystemHintsThePausesAreTheApplicationsOwn)
{
    tool->SetHideDelay(4000);
    tool->SetMouseDelay(300);
    // While system hints are on, which is how the tool starts, its setters write through to the
    // shared settings.
    EXPECT_EQ(ApplicationHints().HintHidePause, 4000);
    EXPECT_EQ(ApplicationHints().HintPause, 300);
    tool->SetSystemHints(false);
    // Once switched off, the tool answers with its own values, 2500 and 0, and not with the 4000
    // and 300 just given to the application.
    EXPECT_EQ(tool->HideDelay(), 2500);
    EXPECT_EQ(tool->MouseDelay(), 0);
    tool->SetHideDelay(700);
    // From here on the tool's setter changes its own value only, so the application keeps 4000.
    EXPECT_EQ(ApplicationHints().HintHidePause, 4000);
    EXPECT_EQ(tool->HideDelay(), 700);
}

// Shape tips: the Format shape, 90 x 40, placed on the 400 x 250 chart.
TEST_F(MarksTipTest, AShapeTipStaysInsideTheChart)
{
    struct TCase {
        TPoint Mouse;
        int Width, Height;
        TPoint Expected;
    };
    // In the first row 350 + 90 passes 400, so the left is 400 - 90 - 1 = 309. The top would be
    // 200 + 16, but 216 + 40 = 256 passes 250, so the shape goes up by its height to 176. In the
    // second row 20 + 16 + 40 fits, and the top stays at 36.
    const TCase cases[] = {
        {{350, 200}, 90, 40, {309, 176}},  // one pixel inside the right edge, above the mouse
        {{10, 20}, 90, 40, {10, 36}},      // half the cursor height below the mouse
        {{380, 240}, 90, 40, {309, 216}},
        {{5, 5}, 450, 300, {0, 0}},  // never beyond the left or the top
    };
    tool->SetSystemHints(false);
    TTextShape& format = tool->Format();
    // With automatic sizing the shape would be fitted to its text, and the sizes in the table
    // would be lost.
    format.SetAutoSize(false);
    int round = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Mouse.X << "," << c.Mouse.Y);
        format.Bounds = {0, 0, c.Width, c.Height};
        // Hidden before each call, so that being visible afterwards is the work of this call.
        format.SetVisible(false);
        // The index runs 0, 1, 2, 0, so two calls in a row never name the same point. A repeated
        // point could count as already shown.
        ShowPointHint(*bars, round++ % 3, smsValue, *tool->Font(), clDefault, tool, {}, c.Mouse);
        EXPECT_TRUE(format.Visible());
        EXPECT_EQ(format.Bounds, (TRect{c.Expected.X, c.Expected.Y, c.Expected.X + c.Width, c.Expected.Y + c.Height}));
    }
    // A shape tip is drawn by the chart itself and must leave both the window and the chart's hint
    // text alone.
    EXPECT_TRUE(window.Calls.empty());
    EXPECT_TRUE(chart.Hint().empty());
}

TEST_F(MarksTipTest, AShapeTipIsSizedForItsTextBeforeItIsPlaced)
{
    tool->SetSystemHints(false);
    TTextShape& format = tool->Format();
    bars->SetPointLabel(1, "A rather long label for a tip");
    ShowPointHint(*bars, 1, smsLabel, *tool->Font(), clDefault, tool, {}, {390, 20});
    EXPECT_GT(format.BoundsWidth(), 100);
    // 399 is one pixel inside the 400 wide chart. The right edge lands there only if the final
    // width was known when the left was worked out.
    EXPECT_EQ(format.Bounds.Right, 399);
}

TEST_F(MarksTipTest, AShapeTipIsDrawnAfterTheChartAndHidesByTheRules)
{
    tool->SetSystemHints(false);
    TTipLog log;
    tool->OnGetText = {&log, &TTipLog::Exclaim};
    TTextShape& format = tool->Format();
    const TPoint p = OnBar(1);
    struct TCase {
        int HideDelay;
        bool HiddenByLeaving;
    };
    // A delay of 0 means no timer, so leaving the chart hides the tip. With 2500 the timer alone
    // decides, and leaving changes nothing.
    for (const TCase c : {TCase{0, true}, TCase{2500, false}}) {
        SCOPED_TRACE(c.HideDelay);
        tool->SetHideDelay(c.HideDelay);
        chart.MouseMove({}, p.X, p.Y);
        ASSERT_TRUE(format.Visible());
        EXPECT_EQ(format.Text(), "Tue!");
        Draw();
        const std::vector<std::string> texts = static_cast<TRecordingCanvas&>(chart.Canvas()).Texts();
        // The added "!" tells the tip from a plain "Tue" elsewhere in the drawing. A count of
        // exactly one also rules out a tip drawn twice.
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const std::string& t) { return t.find("Tue!") != std::string::npos; }),
                  1)
            << testing::PrintToString(texts);
        // The timer may be null when no delay was ever used, so the pointer is tested before it is
        // asked.
        EXPECT_EQ(tool->HideTimer() && tool->HideTimer()->isActive(), c.HideDelay > 0);
        chart.MouseLeave();
        EXPECT_EQ(!format.Visible(), c.HiddenByLeaving);
        if (c.HideDelay == 0) continue;
        EXPECT_EQ(tool->HideTimer()->interval(), 2500);
        // The tip shows as long as the timer runs.
        QCoreApplication::processEvents();
        // Compared with the timer instead of with true: on a slow machine the 2500 ms may already
        // be over, and then the tip is rightly hidden.
        EXPECT_EQ(format.Visible(), tool->HideTimer()->isActive());
        // Its time cut short, the timer hides the tip; the wait only catches a timer that never fires.
        tool->HideTimer()->start(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !format.Visible(); }, 60000));
    }
    EXPECT_TRUE(window.Calls.empty());
}

TEST_F(MarksTipTest, SwitchingTheToolOffHidesItsTip)
{
    struct TCase {
        const char* Name;
        bool SystemHints;
    };
    for (const TCase c : {TCase{"system", true}, TCase{"shape", false}}) {
        SCOPED_TRACE(c.Name);
        // The previous round ended with the tool switched off, so it has to be switched on again
        // before it can show a tip.
        tool->SetActive(true);
        tool->SetSystemHints(c.SystemHints);
        const TPoint p = OnBar(2);
        chart.MouseMove({}, p.X, p.Y);
        ASSERT_TRUE(c.SystemHints ? !chart.Hint().empty() : tool->Format().Visible());
        tool->SetActive(false);
        // Both kinds of tip are checked in both rounds, so neither may be left behind whichever
        // one was in use.
        EXPECT_TRUE(chart.Hint().empty());
        EXPECT_FALSE(tool->Format().Visible());
    }
}

// ---------------------------------------------------------------- files

TEST_F(MarksTipTest, ATipToolWithHintsOfItsOwnKeepsThemThroughAFile)
{
    // This has to come first. With system hints still on, the two delays below would go to the
    // application and not to the tool.
    tool->SetSystemHints(false);
    tool->SetHideDelay(1000);
    tool->SetMouseDelay(200);
    tool->SetStyle(smsXValue);
    tool->SetMouseAction(mtmClick);
    tool->Format().SetColor(clYellow);
    const std::string first = Saved(chart);
    TChart loaded;
    loaded.SetName("Chart1");
    TMemoryStream stream(first);
    LoadChartFromStream(loaded, stream);
    auto* read = dynamic_cast<TMarksTipTool*>(loaded.Tools()->GetTool(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->HideDelay(), 1000);
    EXPECT_EQ(read->MouseDelay(), 200);
    EXPECT_EQ(read->Format().Color(), clYellow);
    // The tool was never bound to a series, and loading must not bind it to one.
    EXPECT_EQ(read->Series(), nullptr);
    // The application's pauses are not the file's business here.
    EXPECT_EQ(ApplicationHints().HintHidePause, 2500);
    EXPECT_EQ(ApplicationHints().HintPause, 500);
    EXPECT_EQ(Saved(loaded), first);
}

// A tip on show is passing state: a chart saved while it shows is saved as before it showed,
// in both kinds of tip, and the chart's own hint is kept.
TEST_F(MarksTipTest, ATipOnShowIsNotSaved)
{
    chart.SetHint("own hint");
    for (const bool systemHints : {true, false}) {
        SCOPED_TRACE(systemHints ? "system hint" : "shape");
        tool->SetSystemHints(systemHints);
        // Taken after the kind of hint is chosen, so the two texts can differ only by what showing
        // the tip changes.
        const std::string before = Saved(chart, true);
        const TPoint p = OnBar(1);
        chart.MouseMove({}, p.X, p.Y);
        ASSERT_TRUE(systemHints ? chart.Hint() != "own hint" : tool->Format().Visible());
        const std::string during = Saved(chart, true);
        EXPECT_EQ(during, before);
        EXPECT_EQ(during.find("Tue"), std::string::npos) << during;
        // Both ways of hiding run in each round; the one that does not apply has nothing to hide.
        HidePointHint(&chart);
        tool->Format().SetVisible(false);
        // The chart's own text was set aside while the tip showed and has to come back, with
        // showing switched off again.
        EXPECT_EQ(chart.Hint(), "own hint");
        EXPECT_FALSE(chart.ShowHint());
    }
}

// With system hints the file's pauses become the application's, whatever the order they are read in.
TEST_F(MarksTipTest, ATipToolWithSystemHintsGivesTheApplicationTheFilesPauses)
{
    // The text does not mention the system hints setting, so the tool keeps its default, which is
    // on. Both pauses differ from the application's defaults of 2500 and 500, so a value that was
    // not passed on would show.
    const std::string form = "object Chart1: TChart\r\n"
                             "  object Tip1: TMarksTipTool\r\n"
                             "    HideDelay = 4000\r\n"
                             "    MouseDelay = 100\r\n"
                             "  end\r\n"
                             "end\r\n";
    TChart loaded;
    loaded.SetName("Chart1");
    TMemoryStream stream(form);
    LoadChartFromStream(loaded, stream);
    auto* read = dynamic_cast<TMarksTipTool*>(loaded.Tools()->GetTool(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(ApplicationHints().HintHidePause, 4000);
    EXPECT_EQ(ApplicationHints().HintPause, 100);
    // The tool reports the application's pause as its own while system hints are on.
    EXPECT_EQ(read->HideDelay(), 4000);
}

}  // namespace
