// The chart under a real mouse: a window shows it, QTest presses, drags, turns the wheel and
// clicks, and the axes, events and series tell what the chart made of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "support/TestSupport.h"
#include "chart/engine/support_ChartEngine.h"
#include "chart/engine/support_TestSeries.h"

using enginetest::TTestSeries;

namespace {

// Equality is exact, member by member, so EXPECT_EQ on two ranges allows no rounding. Tests that
// compare ranges this way expect the very same doubles back.
struct TRange {
    double Min, Max;
    bool operator==(const TRange&) const = default;
};
// Reads the axis' set limits. While an axis is automatic the tests read CurMinimum and CurMaximum
// instead.
TRange RangeOf(const TChartAxis* axis) { return {axis->Minimum(), axis->Maximum()}; }
// Lets gtest print a failed comparison as "60 .. 330" instead of raw bytes. It has to stay in the
// namespace of TRange, where gtest finds it by argument lookup.
std::ostream& operator<<(std::ostream& out, const TRange& r) { return out << r.Min << " .. " << r.Max; }

// Counts the chart's click events and what they carried.
struct TClicks {
    int Background = 0, Legend = 0, Axis = 0, Title = 0, SeriesClicks = 0;
    // When true, OnBackground passes the click on, so that a drag starting with that click may
    // still zoom. When false, the handler leaves the chart's reply as it found it.
    bool ClearFlag = false;
    TChartAxis* LastAxis = nullptr;
    TChartTitle* LastTitle = nullptr;
    // Starts at -2, which is neither a point index nor the usual -1 for "none", so a handler that
    // did not run can be told from one that received -1.
    int LastIndex = -2;
    TCustomChart* Chart = nullptr;
    void OnBackground(TCustomChart* chart, TMouseButton, TShiftState, int, int)
    {
        ++Background;
        if (ClearFlag) chart->ReplyToMouse(TEventReply::PassOn);
    }
    void OnLegend(TCustomChart*, TMouseButton, TShiftState, int, int) { ++Legend; }
    void OnAxis(TCustomChart*, TChartAxis* axis, TMouseButton, TShiftState, int, int)
    {
        ++Axis;
        LastAxis = axis;
    }
    void OnTitle(TCustomChart*, TChartTitle* title, TMouseButton, TShiftState, int, int)
    {
        ++Title;
        LastTitle = title;
    }
    void OnSeries(TObject*, int index, TMouseButton, TShiftState, int, int)
    {
        ++SeriesClicks;
        LastIndex = index;
    }
};

// A tool that cancels every press.
class TCancellingTool : public TDuvCustomTool {
public:
    explicit TCancellingTool(TComponent* owner) : TDuvCustomTool(owner) {}
    // Cancels the press alone and passes moves and releases on. Whatever a test finds suppressed
    // was therefore stopped by the cancelled Down event.
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int, int) override
    {
        return kind == TMouseEventKind::Down ? TEventReply::CancelChart : TEventReply::PassOn;
    }
};

// Lists the keys it hears: kind, key code, character.
class TKeyTool : public TDuvCustomTool {
public:
    explicit TKeyTool(TComponent* owner) : TDuvCustomTool(owner) {}
    std::vector<std::string> Heard;
    TEventReply HandleKeyEvent(TKeyEventKind kind, int& key, TShiftState, char& keyChar) override
    {
        // A zero character adds nothing to the text, instead of an embedded NUL, so such an entry
        // ends with the space after the key code: key 81 without a character, of kind 0, gives "0
        // 81 ".
        Heard.push_back(enginetest::CodeText(kind) + " " + std::to_string(key) + " " + std::string(keyChar ? 1 : 0, keyChar));
        return TEventReply::PassOn;
    }
};

// A 400 x 300 flat chart in a window with one test series: its points are pixels (so a point
// sits where its values say) and they give the axes their automatic ranges.
class ChartMouseTest : public testing::Test {
protected:
    // The points are added before the window is shown, and events are settled before ChartRect is
    // read. The final assertion guards the tests' fractions: with more than 200 pixels of width, a
    // drag from 0.3 to 0.6 covers about 60, well over the 16 that are too short to zoom.
    void SetUp() override
    {
        enginetest::StartChartModules();
        chart.SetBounds(0, 0, 400, 300);
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        series = new TTestSeries(&chart);
        series->SetParentChart(&chart);
        for (const auto& [x, y] : {std::pair{60, 60}, {200, 150}, {330, 230}}) series->AddXY(x, y);
        host = std::make_unique<TDuvPanelHost>(chart);
        host->show();
        Settle();
        ASSERT_GT(chart.ChartRect.Right - chart.ChartRect.Left, 200);
    }
    // The host was built on the chart, so it is destroyed while chart and series still exist.
    void TearDown() override { host.reset(); }

    // Handling one event can post others, hence several rounds. Tests that claim something happens
    // within a single round call processEvents once themselves instead of using this.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Press, two moves and release follow one another without a call to Settle between them, so a
    // test sees only the outcome. Tests that inspect the chart while the button is down send the
    // events one by one.
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(host.get(), button, Qt::NoModifier, from);
        QTest::mouseMove(host.get(), (from + to) / 2);
        QTest::mouseMove(host.get(), to);
        QTest::mouseRelease(host.get(), button, Qt::NoModifier, to);
        Settle();
    }
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(host.get(), button, Qt::NoModifier, at);
        Settle();
    }
    void Wheel(int delta, QPoint at)
    {
        // The event goes straight to the host with an angle delta and no pixel delta. A delta of
        // 120 is one notch of an ordinary wheel in Qt's units, and a positive one means turning
        // away from the user.
        QWheelEvent event(at, host->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(host.get(), &event);
        Settle();
    }
    // A point of the chart rectangle, as fractions of its width and height.
    QPoint At(double fx, double fy) const
    {
        const TRect& r = chart.ChartRect;
        // The cast cuts fractions of a pixel off: in a rectangle from 40 to 360, a fraction of 0.3
        // gives 40 + 96 = 136. The rectangle is read anew at each call, so the same fractions can
        // name another pixel once the layout has changed.
        return {r.Left + static_cast<int>((r.Right - r.Left) * fx), r.Top + static_cast<int>((r.Bottom - r.Top) * fy)};
    }

    // Declared before the chart, so it is set up earlier and outlives it on destruction.
    qbtest::ScopedConfigDir config_;
    TChart chart;
    // Created with the chart as its owner, so the tests do not delete it.
    TTestSeries* series = nullptr;
    std::unique_ptr<TDuvPanelHost> host;
};

TEST_F(ChartMouseTest, ADragZoomsOnlyWhenLongerThanTheMinimumPixels)
{
    struct TCase {
        int Pixels;
        bool Zooms;
    };
    // The two cases sit on either side of the limit: 16 pixels do nothing and 17 zoom. UndoZoom at
    // the start of each round keeps a case from inheriting the ranges of the one before.
    for (const TCase c : {TCase{16, false}, TCase{17, true}}) {
        SCOPED_TRACE(c.Pixels);
        chart.UndoZoom();
        Settle();
        const TRange before = {chart.BottomAxis()->CurMinimum, chart.BottomAxis()->CurMaximum};
        const QPoint from = At(0.3, 0.3);
        // Both ways at once: the rectangle counts only when each side is long enough.
        Drag(from, from + QPoint(c.Pixels, c.Pixels));
        EXPECT_EQ(chart.Zoomed, c.Zooms);
        EXPECT_EQ(!chart.BottomAxis()->Automatic(), c.Zooms);
        if (c.Zooms) {
            EXPECT_NEAR(chart.BottomAxis()->Minimum(), chart.BottomAxis()->CurMinimum, 1e-9);
            // Both ends must have moved inward, which shows that the new range lies inside the old
            // one and was not merely shifted.
            EXPECT_GT(chart.BottomAxis()->Minimum(), before.Min);
            EXPECT_LT(chart.BottomAxis()->Maximum(), before.Max);
        }
    }
}

TEST_F(ChartMouseTest, AZoomAppliesTheRectangleToTheAxes)
{
    const QPoint from = At(0.25, 0.25), to = At(0.75, 0.75);
    // The values under the corners are read before the drag, because afterwards the same pixels
    // stand for other values.
    const double left0 = chart.LeftAxis()->CalcPosPoint(from.y()), left1 = chart.LeftAxis()->CalcPosPoint(to.y());
    const double bottom0 = chart.BottomAxis()->CalcPosPoint(from.x()), bottom1 = chart.BottomAxis()->CalcPosPoint(to.x());
    enginetest::TNotifyCounter zooms;
    chart.OnZoom = {&zooms, &enginetest::TNotifyCounter::On};
    Drag(from, to);
    // The drag makes two moves, yet the event comes once, for the finished zoom.
    EXPECT_EQ(zooms.Count, 1);
    EXPECT_EQ(RangeOf(chart.BottomAxis()), (TRange{bottom0, bottom1}));
    // Pixels grow downward while values grow upward, so the upper corner, left0, is the maximum
    // and the lower one, left1, the minimum. The bottom axis needs no such swap.
    EXPECT_EQ(RangeOf(chart.LeftAxis()), (TRange{left1, left0}));
    // The window shows the zoomed ranges: the rectangle's corners are the chart rectangle's now.
    EXPECT_NEAR(chart.BottomAxis()->CalcXPosValue(bottom0), chart.ChartRect.Left, 1);
    EXPECT_NEAR(chart.BottomAxis()->CalcXPosValue(bottom1), chart.ChartRect.Right, 1);
}

TEST_F(ChartMouseTest, HorizontalZoomSpansTheFullHeightAndLeavesTheVerticalAxes)
{
    chart.Zoom().SetDirection(tzdHorizontal);
    const QPoint from = At(0.3, 0.4), to = At(0.6, 0.5);
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(host.get(), to);
    // The button is still down here, so the rectangle can be inspected before the release applies
    // it. The mouse went down by only a tenth of the height, yet Y0 and Y1 must span the whole
    // chart rectangle.
    ASSERT_TRUE(chart.Zoom().Active);
    EXPECT_EQ(chart.Zoom().Y0, chart.ChartRect.Top);
    EXPECT_EQ(chart.Zoom().Y1, chart.ChartRect.Bottom);
    EXPECT_EQ(chart.Zoom().X1, to.x());
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, to);
    Settle();
    EXPECT_TRUE(chart.Zoomed);
    EXPECT_FALSE(chart.BottomAxis()->Automatic());
    EXPECT_FALSE(chart.TopAxis()->Automatic());
    EXPECT_TRUE(chart.LeftAxis()->Automatic());
    EXPECT_TRUE(chart.RightAxis()->Automatic());
}

TEST_F(ChartMouseTest, ADragToTheLeftUndoesTheZoom)
{
    // The automatic ranges are noted before the first drag. The undo must bring back exactly these
    // doubles, so they are compared without a tolerance.
    const TRange bottom = {chart.BottomAxis()->CurMinimum, chart.BottomAxis()->CurMaximum};
    const TRange left = {chart.LeftAxis()->CurMinimum, chart.LeftAxis()->CurMaximum};
    Drag(At(0.3, 0.3), At(0.7, 0.7));
    ASSERT_TRUE(chart.Zoomed);
    Drag(At(0.7, 0.7), At(0.3, 0.3));
    EXPECT_FALSE(chart.Zoomed);
    EXPECT_TRUE(chart.BottomAxis()->Automatic());
    EXPECT_TRUE(chart.LeftAxis()->Automatic());
    // The flag is true on a chart that was neither zoomed nor panned as well, so undoing returns
    // it to its starting state. After a pan it is false.
    EXPECT_TRUE(chart.ScalesNotSaved);
    EXPECT_EQ((TRange{chart.BottomAxis()->CurMinimum, chart.BottomAxis()->CurMaximum}), bottom);
    EXPECT_EQ((TRange{chart.LeftAxis()->CurMinimum, chart.LeftAxis()->CurMaximum}), left);
}

// What the window shows on the screen.
QImage OnScreen(TDuvPanelHost& host)
{
    // Takes the pixels from the screen rather than rendering the widget, so a picture that was
    // drawn but not yet shown does not count. RGB32 drops the alpha channel, which lets the result
    // be compared with a grabbed widget.
    return host.screen()->grabWindow(host.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels in which two pictures of the window differ; all of them when the sizes differ.
int DifferingPixels(const QImage& a, const QImage& b)
{
    // One more than the larger area, so the result is above zero even if one image is empty: 400 x
    // 300 against 0 x 0 gives 120001.
    if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height()) + 1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// The pixels in which the window on the screen differs from the chart drawn anew.
int StaleOnScreen(TDuvPanelHost& host, TChart& chart)
{
    // The order matters: grab() renders the widget, so the screen must be captured first.
    // Invalidating in between makes the grab draw the chart anew instead of reusing an earlier
    // picture. A result of 0 means the screen was up to date.
    const QImage shown = OnScreen(host);
    chart.Invalidate();
    return DifferingPixels(shown, host.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(ChartMouseTest, ZoomAndUnzoomAreOnTheScreenAfterOneRoundOfEvents)
{
    struct TStep {
        const char* Name;
        double FromX, FromY, ToX, ToY;
        bool Zoomed;
    };
    // The steps build on each other: each starts from the ranges the previous one left. The last
    // undoes two stacked zooms with one drag, since the zoom history is not switched on here.
    const TStep steps[] = {
        {"zoom", 0.3, 0.3, 0.7, 0.7, true},  {"unzoom", 0.7, 0.7, 0.3, 0.3, false},
        {"zoom again", 0.2, 0.4, 0.6, 0.8, true}, {"zoom into the zoom", 0.1, 0.1, 0.5, 0.5, true},
        {"unzoom at once", 0.8, 0.8, 0.2, 0.2, false},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        const QPoint from = At(step.FromX, step.FromY), to = At(step.ToX, step.ToY);
        QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(host.get(), (from + to) / 2);
        QTest::mouseMove(host.get(), to);
        // A single round on purpose: Settle would hide a repaint that arrives late.
        QApplication::processEvents();
        // The rectangle is on the screen while it is dragged ...
        EXPECT_EQ(StaleOnScreen(*host, chart), 0) << "while dragging";
        QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, to);
        QApplication::processEvents();
        EXPECT_EQ(chart.Zoomed, step.Zoomed);
        // ... and gone, with the new ranges drawn, one round of events after the release.
        EXPECT_EQ(StaleOnScreen(*host, chart), 0) << "after the release";
    }
}

// What the window showed when each drawing of the chart began.
struct TScreenAtDrawing {
    TDuvPanelHost* Host = nullptr;
    std::vector<QImage> Shown;
    void BeforeChart(TObject*)
    {
        // Runs as the chart is about to draw, so the picture holds what the previous drawing left
        // on the screen. Entry i therefore shows the result of the drawing before number i.
        Shown.push_back(OnScreen(*Host));
    }
};

// A chart of many points takes seconds to draw after a zoom: meanwhile the screen must not
// keep the frame, as if the release had not been heard.
TEST_F(ChartMouseTest, TheFrameLeavesTheScreenBeforeTheNewRangesAreDrawn)
{
    struct TStep {
        const char* Name;
        double FromX, FromY, ToX, ToY;
    };
    const TStep steps[] = {{"zoom", 0.3, 0.3, 0.7, 0.7}, {"unzoom", 0.7, 0.7, 0.3, 0.3}};
    TScreenAtDrawing screen{host.get(), {}};
    chart.OnBeforeDrawChart = {&screen, &TScreenAtDrawing::BeforeChart};
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        // Taken before the press, so it has the old ranges and no frame. For the second step it is
        // the picture already zoomed by the first.
        const QImage before = OnScreen(*host);
        const QPoint from = At(step.FromX, step.FromY), to = At(step.ToX, step.ToY);
        QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(host.get(), to);
        QApplication::processEvents();
        ASSERT_GT(DifferingPixels(OnScreen(*host), before), 0) << "the frame is on the screen while dragged";
        // Drops the drawings made during the drag, which makes the first entry belong to the first
        // drawing after the release.
        screen.Shown.clear();
        QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, to);
        QApplication::processEvents();
        ASSERT_FALSE(screen.Shown.empty());
        // At that moment the screen must equal the picture from before the press: the frame is
        // gone and the old ranges still show, because the new ones are only about to be drawn.
        EXPECT_EQ(DifferingPixels(screen.Shown.front(), before), 0) << "the frame was still shown when the drawing began";
    }
}

// A line at a bottom axis value: the picture follows the axis' range.
struct TValueLine {
    TChart* Chart = nullptr;
    double Value = 0;
    void AfterDraw(TObject*)
    {
        // The position is computed at every drawing, so the line moves whenever the bottom range
        // changes. The test series cannot show this, as its points are placed by pixel and not by
        // axis.
        Chart->Canvas().VertLine3D(Chart->BottomAxis()->CalcPosValue(Value), Chart->ChartRect.Top,
                                   Chart->ChartRect.Bottom, 0);
    }
};

TEST_F(ChartMouseTest, AnAnimatedZoomShowsEveryStep)
{
    chart.Zoom().SetAnimated(true);
    chart.Zoom().SetAnimatedSteps(4);
    TScreenAtDrawing screen{host.get(), {}};
    chart.OnBeforeDrawChart = {&screen, &TScreenAtDrawing::BeforeChart};
    TValueLine line{&chart, 150};
    chart.OnAfterDraw = {&line, &TValueLine::AfterDraw};
    // Puts the line on the screen before the press, so that the first captured picture already
    // contains it.
    chart.Invalidate();
    Settle();
    const QPoint from = At(0.3, 0.3), to = At(0.7, 0.7);
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(host.get(), to);
    QApplication::processEvents();
    screen.Shown.clear();
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, to);
    QApplication::processEvents();
    // Three steps on the way, then the target.
    ASSERT_EQ(screen.Shown.size(), 4u);
    // Each entry shows the drawing before it, so the three comparisons prove that the first three
    // drawings reached the screen. The fourth, the target, has no later entry and is checked by
    // StaleOnScreen below.
    for (std::size_t i = 1; i < screen.Shown.size(); ++i)
        EXPECT_GT(DifferingPixels(screen.Shown[i], screen.Shown[i - 1]), 0) << "step " << i << " was not shown";
    EXPECT_EQ(StaleOnScreen(*host, chart), 0);
}

TEST_F(ChartMouseTest, HistoryUndoesOneZoomAtATime)
{
    chart.Zoom().SetHistory(true);
    std::vector<TRange> zooms;
    for (int i = 0; i < 3; ++i) {
        // Each drag keeps the middle 60 percent of the current range: a span of 100 becomes 60,
        // then 36, then 21.6. The three recorded ranges thus differ and show which one an undo
        // returns to.
        Drag(At(0.2, 0.2), At(0.8, 0.8));
        zooms.push_back(RangeOf(chart.BottomAxis()));
    }
    ASSERT_EQ(chart.Zoom().ZoomHistory().Count(), 3);
    EXPECT_NE(zooms[2], zooms[1]);

    // The first undo returns to the second zoom, the next to the first, and the third to the
    // automatic ranges with an empty history.
    Drag(At(0.8, 0.8), At(0.2, 0.2));
    EXPECT_EQ(RangeOf(chart.BottomAxis()), zooms[1]);
    EXPECT_FALSE(chart.BottomAxis()->Automatic());
    Drag(At(0.8, 0.8), At(0.2, 0.2));
    EXPECT_EQ(RangeOf(chart.BottomAxis()), zooms[0]);
    Drag(At(0.8, 0.8), At(0.2, 0.2));
    EXPECT_TRUE(chart.BottomAxis()->Automatic());
    EXPECT_TRUE(chart.LeftAxis()->Automatic());
    EXPECT_EQ(chart.Zoom().ZoomHistory().Count(), 0);
}

TEST_F(ChartMouseTest, KeepAspectRatioFollowsTheChartRectangleWhicheverWayTheMouseGoes)
{
    chart.Zoom().SetKeepAspectRatio(true);
    const TRect& r = chart.ChartRect;
    const double ratio = static_cast<double>(r.Right - r.Left) / (r.Bottom - r.Top);
    const QPoint from = At(0.5, 0.5);
    // The moves cover a mostly horizontal and a mostly vertical drag in both directions. Corners
    // can therefore be reversed, which is why the sides are compared by absolute value. The
    // tolerance of 0.05 leaves room for rounding to whole pixels.
    for (const QPoint move : {QPoint(120, 10), QPoint(10, 90), QPoint(-100, 20), QPoint(-30, -80)}) {
        SCOPED_TRACE(testing::Message() << move.x() << "," << move.y());
        QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(host.get(), from + move);
        const TDuvZoom& zoom = chart.Zoom();
        ASSERT_TRUE(zoom.Active);
        // Guards the division in the next check.
        ASSERT_NE(zoom.Y1, zoom.Y0);
        EXPECT_NEAR(std::abs(zoom.X1 - zoom.X0) / static_cast<double>(std::abs(zoom.Y1 - zoom.Y0)), ratio, 0.05);
        QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, from + move);
        Settle();
        chart.UndoZoom();
        Settle();
    }
}

TEST_F(ChartMouseTest, RightButtonPanningMovesTheDataWithTheMouse)
{
    const QPoint from = At(0.5, 0.5), to = from + QPoint(40, -30);
    // Read before the drag: after it, these values must lie under the point where the button was
    // released.
    const double x = chart.BottomAxis()->CalcPosPoint(from.x()), y = chart.LeftAxis()->CalcPosPoint(from.y());
    enginetest::TNotifyCounter scrolls;
    chart.OnScroll = {&scrolls, &enginetest::TNotifyCounter::On};
    Drag(from, to, Qt::RightButton);
    EXPECT_GE(scrolls.Count, 1);
    // A pan does not count as a zoom, yet it clears ScalesNotSaved, and UndoZoom still restores
    // the automatic ranges although Zoomed is false.
    EXPECT_FALSE(chart.Zoomed);
    EXPECT_FALSE(chart.ScalesNotSaved);
    // The values that were under the mouse are under it again.
    EXPECT_NEAR(chart.BottomAxis()->CalcXPosValue(x), to.x(), 1);
    EXPECT_NEAR(chart.LeftAxis()->CalcYPosValue(y), to.y(), 1);
    // Undoing puts the automatic ranges back.
    chart.UndoZoom();
    EXPECT_TRUE(chart.BottomAxis()->Automatic());
}

TEST_F(ChartMouseTest, PanningALogarithmicAxisNeverInvertsIt)
{
    series->ClearPoints();
    // The y values are all positive, as a logarithmic axis cannot show zero or less.
    for (const auto& [x, y] : {std::pair{60.0, 1.0}, {200.0, 50.0}, {330.0, 1000.0}}) series->AddXY(x, y);
    chart.LeftAxis()->SetLogarithmic(true);
    Settle();
    // The drags add up, since nothing is undone between them. A plain linear shift would fail
    // here: 40 of 250 pixels on a range of 1 to 1000 is about 160, which would take the minimum to
    // about -159.
    for (const int dy : {40, -40, 250, -250}) {
        SCOPED_TRACE(dy);
        const QPoint from = At(0.5, 0.5);
        Drag(from, from + QPoint(0, dy), Qt::RightButton);
        EXPECT_GT(chart.LeftAxis()->Minimum(), 0);
        EXPECT_LT(chart.LeftAxis()->Minimum(), chart.LeftAxis()->Maximum());
    }
}

TEST_F(ChartMouseTest, OnAllowScrollLimitsAndVetoesDragging)
{
    struct TLimit {
        void On(TChartAxis* axis, double& min, double& max, bool& allow)
        {
            if (!axis->Horizontal()) {
                allow = false;
                return;
            }
            // The span is taken before either end changes, so the limited range keeps its width:
            // -50 to 220 becomes 0 to 270.
            const double span = max - min;
            if (min < 0) {
                min = 0;
                max = span;
            }
        }
    } limit;
    chart.OnAllowScroll = {&limit, &TLimit::On};
    const TRange left = {chart.LeftAxis()->CurMinimum, chart.LeftAxis()->CurMaximum};
    // Moving 300 pixels to the right pulls the minimum far below zero, so the handler has to step
    // in. The 40 pixels downward would move the left axis if it were not vetoed.
    Drag(At(0.5, 0.5), At(0.5, 0.5) + QPoint(300, 40), Qt::RightButton);
    EXPECT_EQ(chart.BottomAxis()->Minimum(), 0);
    // A veto leaves the axis automatic; it is not fixed at its present range.
    EXPECT_TRUE(chart.LeftAxis()->Automatic());
    EXPECT_EQ((TRange{chart.LeftAxis()->CurMinimum, chart.LeftAxis()->CurMaximum}), left);
}

TEST_F(ChartMouseTest, TheWheelZoomsByATenthAtEachEnd)
{
    struct TCase {
        TMouseWheelStyle Style;
        int Delta;
        double Fraction;  // of the range each end moves inward
    };
    // Either the inverted style or a negative delta zooms out. For a range of 60 to 330, a tenth
    // of the span is 27, so zooming in gives 87 to 303 and zooming out 33 to 357.
    for (const TCase c : {TCase{pmwNormal, 120, 0.1}, TCase{pmwInverted, 120, -0.1}, TCase{pmwNormal, -120, -0.1}}) {
        SCOPED_TRACE(testing::Message() << c.Style << " " << c.Delta);
        chart.UndoZoom();
        Settle();
        chart.Zoom().SetMouseWheel(c.Style);
        const double lo = chart.BottomAxis()->CurMinimum, hi = chart.BottomAxis()->CurMaximum;
        const double vlo = chart.LeftAxis()->CurMinimum, vhi = chart.LeftAxis()->CurMaximum;
        Wheel(c.Delta, At(0.5, 0.5));
        EXPECT_NEAR(chart.BottomAxis()->Minimum(), lo + (hi - lo) * c.Fraction, 1e-6 * (hi - lo));
        EXPECT_NEAR(chart.BottomAxis()->Maximum(), hi - (hi - lo) * c.Fraction, 1e-6 * (hi - lo));
        EXPECT_NEAR(chart.LeftAxis()->Minimum(), vlo + (vhi - vlo) * c.Fraction, 1e-6 * (vhi - vlo));
        EXPECT_TRUE(chart.Zoomed);
    }
}

TEST_F(ChartMouseTest, WithoutAZoomWheelTheWheelScrollsTheVerticalAxes)
{
    const double lo = chart.LeftAxis()->CurMinimum, hi = chart.LeftAxis()->CurMaximum;
    Wheel(120, At(0.5, 0.5));
    EXPECT_FALSE(chart.LeftAxis()->Automatic());
    EXPECT_TRUE(chart.BottomAxis()->Automatic());
    // Both ends move up by 3 percent of the span, so the width stays the same: 60 to 230 becomes
    // 65.1 to 235.1.
    EXPECT_NEAR(chart.LeftAxis()->Minimum(), lo + (hi - lo) * 0.03, 1e-9 * (hi - lo));
    EXPECT_NEAR(chart.LeftAxis()->Maximum(), hi + (hi - lo) * 0.03, 1e-9 * (hi - lo));
}

TEST_F(ChartMouseTest, WheelScrollingKeepsTheLimitsOnAllowScrollGives)
{
    // The handler keeps the vertical range from going above 240, as it would for a drag.
    struct TLimit {
        int Asked = 0;
        void On(TChartAxis*, double& min, double& max, bool&)
        {
            ++Asked;
            if (max > 240) {
                // The minimum is corrected first, while max still holds the excess. Done the other
                // way round, the difference would be zero and the range would shrink.
                min -= max - 240;
                max = 240;
            }
        }
    } limit;
    chart.OnAllowScroll = {&limit, &TLimit::On};
    // Six notches are enough to pass the limit: from 60 to 230, the second would reach 240.2 and
    // is pulled back to 70 to 240, and the later ones stay there.
    for (int i = 0; i < 6; ++i) Wheel(120, At(0.5, 0.5));
    EXPECT_GT(limit.Asked, 0);
    EXPECT_NEAR(chart.LeftAxis()->Maximum(), 240, 1e-9);
}

TEST_F(ChartMouseTest, AToolThatCancelsThePressStopsClicksCheckBoxesAndTheZoom)
{
    chart.Legend()->SetVisible(true);
    chart.Legend()->SetLegendStyle(lsSeries);
    chart.Legend()->SetCheckBoxes(true);
    Settle();
    TClicks clicks;
    series->OnClick = {&clicks, &TClicks::OnSeries};
    TScopedComponent<TCancellingTool> tool(&chart);
    tool.SetParentChart(&chart);

    Click({200, 150});
    EXPECT_EQ(clicks.SeriesClicks, 0);
    Drag(At(0.2, 0.2), At(0.6, 0.6));
    EXPECT_FALSE(chart.Zoomed);
    const TRect legend = chart.Legend()->Bounds;
    // Looks down the legend, 5 pixels from its left edge, for the first row that belongs to item 0
    // and clicks it. The cancelled press must leave the series active.
    for (int y = legend.Top; y <= legend.Bottom; ++y)
        if (chart.Legend()->ItemAtPoint({legend.Left + 5, y}) == 0) {
            Click({legend.Left + 5, y});
            break;
        }
    EXPECT_TRUE(series->Active());

    // The same click now counts, which shows that the tool held it back earlier and not a wrong
    // position.
    tool.SetActive(false);
    Click({200, 150});
    EXPECT_EQ(clicks.SeriesClicks, 1);
}

TEST_F(ChartMouseTest, ALegendCheckBoxTogglesItsSeriesWithoutABackgroundClick)
{
    chart.Legend()->SetVisible(true);
    chart.Legend()->SetLegendStyle(lsSeries);
    chart.Legend()->SetCheckBoxes(true);
    Settle();
    TClicks clicks;
    chart.OnClickBackground = {&clicks, &TClicks::OnBackground};
    const TRect legend = chart.Legend()->Bounds;
    QPoint item(-1, -1), empty(-1, -1);
    // Finds two rows of the same column: one on item 0, and one inside the legend that belongs to
    // no item. An x of -1 means not found yet, so the first match is kept.
    for (int y = legend.Top; y <= legend.Bottom; ++y) {
        const int index = chart.Legend()->ItemAtPoint({legend.Left + 5, y});
        if (index == 0 && item.x() < 0) item = {legend.Left + 5, y};
        if (index == -1 && empty.x() < 0) empty = {legend.Left + 5, y};
    }
    ASSERT_GE(item.x(), 0);
    ASSERT_GE(empty.x(), 0);

    Click(item);
    EXPECT_FALSE(series->Active());
    EXPECT_EQ(clicks.Background, 0);
    Click(item);
    EXPECT_TRUE(series->Active());
    // A click in the legend beside its items counts as a background click and toggles nothing.
    Click(empty);
    EXPECT_EQ(clicks.Background, 1);
    EXPECT_TRUE(series->Active());
}

TEST_F(ChartMouseTest, WithoutAnActiveSeriesNeitherZoomNorPanningStarts)
{
    series->SetActive(false);
    Settle();
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, At(0.3, 0.3));
    EXPECT_FALSE(chart.Zoom().Active);
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, At(0.7, 0.7));
    Drag(At(0.5, 0.5), At(0.7, 0.7), Qt::RightButton);
    EXPECT_FALSE(chart.Zoomed);
    EXPECT_TRUE(chart.BottomAxis()->Automatic());
    EXPECT_TRUE(chart.LeftAxis()->Automatic());
    // No scales were saved either, so the attempts left no trace for a later undo.
    EXPECT_TRUE(chart.ScalesNotSaved);
}

TEST_F(ChartMouseTest, ClicksReachThePointTheAxisTheTitleAndTheBackground)
{
    chart.Title()->AssignText("Rainfall");
    Settle();
    TClicks clicks;
    series->OnClick = {&clicks, &TClicks::OnSeries};
    chart.OnClickAxis = {&clicks, &TClicks::OnAxis};
    chart.OnClickTitle = {&clicks, &TClicks::OnTitle};
    chart.OnClickBackground = {&clicks, &TClicks::OnBackground};

    // This pixel is the second point added in SetUp, hence index 1.
    Click({200, 150});
    EXPECT_EQ(clicks.SeriesClicks, 1);
    EXPECT_EQ(clicks.LastIndex, 1);
    EXPECT_EQ(chart.LocateChartPart({200, 150}).Part, cpSeriesPointer);
    // A series click its handler does not cancel goes on to the background.
    EXPECT_EQ(clicks.Background, 1);

    const int axisY = chart.BottomAxis()->AxisPos;
    Click({At(0.5, 0).x(), axisY});
    EXPECT_EQ(clicks.Axis, 1);
    EXPECT_EQ(clicks.LastAxis, chart.BottomAxis());

    const TRect title = chart.Title()->GetBounds();
    Click({(title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2});
    EXPECT_EQ(clicks.Title, 1);
    EXPECT_EQ(clicks.LastTitle, chart.Title());

    // The background handler keeps the flag raised: the click is handled and nothing zooms.
    Drag(At(0.2, 0.8), At(0.6, 0.9));
    // The count went from 1 to 2, so neither the axis click nor the title click was passed on to
    // the background.
    EXPECT_EQ(clicks.Background, 2);
    EXPECT_FALSE(chart.Zoomed);
    EXPECT_EQ(clicks.SeriesClicks, 1);
    EXPECT_EQ(clicks.Axis, 1);
    EXPECT_EQ(clicks.Title, 1);
}

TEST_F(ChartMouseTest, ABackgroundHandlerThatLetsTheClickGoOnIsCalledOnceAndTheDragZooms)
{
    TClicks clicks;
    clicks.ClearFlag = true;
    chart.OnClickBackground = {&clicks, &TClicks::OnBackground};
    Drag(At(0.2, 0.2), At(0.6, 0.6));
    // Passing the click on must not make the chart ask the handler a second time for the same
    // press.
    EXPECT_EQ(clicks.Background, 1);
    EXPECT_TRUE(chart.Zoomed);
}

TEST_F(ChartMouseTest, TheHandShowsOverASelectableLegendItemAndGoesAwayOffIt)
{
    chart.Legend()->SetVisible(true);
    chart.Legend()->SetLegendStyle(lsSeries);
    chart.Legend()->GetSelected()->SetVisible(true);
    Settle();
    const TRect legend = chart.Legend()->Bounds;
    QPoint item(-1, -1);
    for (int y = legend.Top; y <= legend.Bottom && item.x() < 0; ++y)
        if (chart.Legend()->ItemAtPoint({legend.Left + 5, y}) == 0) item = {legend.Left + 5, y};
    ASSERT_GE(item.x(), 0);
    QTest::mouseMove(host.get(), item);
    EXPECT_EQ(host->cursor().shape(), Qt::PointingHandCursor);
    // A spot inside the chart rectangle and off the legend item, where the cursor must return to
    // the arrow.
    QTest::mouseMove(host.get(), At(0.1, 0.9));
    EXPECT_EQ(host->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ChartMouseTest, TypedKeysReachTheToolsWithTheirCharacter)
{
    TScopedComponent<TKeyTool> tool(&chart);
    tool.SetParentChart(&chart);
    QTest::keyClick(host.get(), Qt::Key_Q);
    QTest::keyClick(host.get(), Qt::Key_Left);
    // Q gives three entries: the press (kind 0), the character (kind 2, with key code 0) and the
    // release (kind 1). The code stays 81, the capital letter, while the character is the
    // lower-case "q". The arrow types nothing, so it has no kind 2 entry.
    EXPECT_EQ(tool.Heard, (std::vector<std::string>{"0 81 ", "2 0 q", "1 81 ", "0 37 ", "1 37 "}));
}

}  // namespace
