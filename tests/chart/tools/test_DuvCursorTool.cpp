// The cross-hair cursor without a window: what it draws on the recording canvas, where it is hit,
// how it snaps to points and what it tells its handlers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Random.h"

namespace {

// A flat chart on the recording canvas whose bottom axis runs 0 .. 10 over pixels 50 .. 450 and
// whose left axis runs 0 .. 10 over pixels 350 .. 50.
class CursorToolTest : public testing::Test {
protected:
    // Fixes the geometry that the expected pixels rest on: 400 pixels for 10 units make 40 pixels
    // per unit across, and 300 pixels make 30 per unit upwards, with y pixels shrinking as values
    // grow. The fixed rectangle, the hidden legend and the flat view keep the layout from shifting
    // these numbers.
    void SetUp() override
    {
        toolstest::StartToolsModules();
        chart.SetBounds(0, 0, 500, 400);
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        chart.FixChartRect(true);
        // The axes keep some room inside the chart rectangle.
        chart.FixedChartRect = {43, 30, 457, 370};
        // Set limits keep the scales at 0 .. 10 whatever points a test adds later.
        chart.BottomAxis()->SetMinMax(0, 10);
        chart.LeftAxis()->SetMinMax(0, 10);
        cursor = new TCursorTool(&chart);
        cursor->SetParentChart(&chart);
    }
    // The cast is unchecked and holds only because SetUp has put a TRecordingCanvas into the
    // chart.
    TRecordingCanvas& Recording() { return static_cast<TRecordingCanvas&>(chart.Canvas()); }
    // Tests paint before they use pixel positions, since the axes get theirs from the layout done
    // while painting.
    void Draw() { chart.DrawToCanvas(nullptr, chart.GetPanelRect()); }
    // The calls of the cursor's own drawing on the overlay after a paint.
    std::vector<std::string> CursorCalls()
    {
        // The full paint lays out the axes and places a new cursor; its calls are then cleared, so
        // that the second drawing, of the overlay layer alone, is all that remains in the
        // recording.
        Draw();
        Recording().Clear();
        chart.DrawLayerFigures(TPanelLayer::Overlay);
        std::vector<std::string> out;
        // Pen, brush and similar state calls are dropped, which lets the expected lists name
        // figures only.
        for (const std::string& call : Recording().Texts())
            if (!call.starts_with("Set") && !call.starts_with("Apply")) out.push_back(call);
        return out;
    }
    // A point's place in the list, counted from 0, is the index the snapping tests expect back.
    TLineSeries* AddLine(std::initializer_list<std::pair<double, double>> points)
    {
        auto* series = new TLineSeries(&chart);
        series->SetParentChart(&chart);
        for (auto [x, y] : points) series->AddPointXY(x, y);
        return series;
    }
    // Goes straight to the tool with the left button and no modifier keys. The chart's own mouse
    // handling does not run, so the reply is what shows whether the chart would have got the
    // event.
    TEventReply Mouse(TMouseEventKind kind, int x, int y)
    {
        return cursor->HandleMouseEvent(kind, mbLeft, {}, x, y);
    }

    TChart chart;
    TCursorTool* cursor = nullptr;
};

// Guards the scale worked out in SetUp: if this test fails, the pixel numbers in the others mean
// nothing.
TEST_F(CursorToolTest, TheAxesOfTheFixtureAreThoseTheCasesAssume)
{
    Draw();
    EXPECT_EQ(chart.BottomAxis()->CalcXPosValue(0), 50);
    EXPECT_EQ(chart.BottomAxis()->CalcXPosValue(10), 450);
    EXPECT_EQ(chart.LeftAxis()->CalcYPosValue(0), 350);
    EXPECT_EQ(chart.LeftAxis()->CalcYPosValue(10), 50);
}

TEST_F(CursorToolTest, TheCrossGoesToItsValuesAcrossTheBounds)
{
    // 2.5 lies at 50 + 2.5 * 40 = 150 and 4 at 350 - 4 * 30 = 230; most tests below use this
    // crossing.
    cursor->SetXValue(2.5);
    cursor->SetYValue(4);
    EXPECT_EQ(CursorCalls(), (std::vector<std::string>{"MoveTo(50,230)", "LineTo(450,230)", "MoveTo(150,50)",
                                                        "LineTo(150,350)"}));
    EXPECT_EQ(cursor->ScreenPosition(), (TPoint{150, 230}));
}

TEST_F(CursorToolTest, EachScopeStyleDrawsItsFigureBeforeTheLines)
{
    const std::vector<std::string> lines = {"MoveTo(50,230)", "LineTo(450,230)", "MoveTo(150,50)", "LineTo(150,350)"};
    // The four ticks around the square (of no length while HorizSize and VertSize are 0).
    const std::vector<std::string> ticks = {"MoveTo(144,230)", "LineTo(144,230)", "MoveTo(156,230)", "LineTo(156,230)",
                                            "MoveTo(150,224)", "LineTo(150,224)", "MoveTo(150,236)", "LineTo(150,236)"};
    struct TCase {
        TScopeCursorStyle Style;
        std::vector<std::string> Figure;
    };
    const TCase cases[] = {
        {scsRectangle, {"Rectangle(144,224,156,236)"}},
        {scsCircle, {"Ellipse(144,224,156,236)"}},
        {scsDiamond, {"Polygon([150:224 156:230 150:236 144:230])"}},
        {scsEmpty, {}},
        {scsCamera, {}},
    };
    cursor->SetStyle(cssScope);
    // The size is measured from the crossing to each side: 150 - 6 = 144 to 156 across, 224 to 236
    // down.
    cursor->SetScopeSize(6);
    cursor->SetXValue(2.5);
    cursor->SetYValue(4);
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Style));
        cursor->SetScopeStyle(c.Style);
        std::vector<std::string> expected;
        // The camera draws a rectangle with a cross through it in place of the four ticks, and the
        // empty style draws neither ticks nor figure; the other styles put the ticks before their
        // figure.
        if (c.Style == scsCamera) {
            expected = {"Rectangle(144,224,156,236)", "MoveTo(144,230)", "LineTo(156,230)", "MoveTo(150,224)",
                        "LineTo(150,236)"};
        } else if (c.Style != scsEmpty) {
            expected = ticks;
            expected.insert(expected.end(), c.Figure.begin(), c.Figure.end());
        }
        expected.insert(expected.end(), lines.begin(), lines.end());
        EXPECT_EQ(CursorCalls(), expected);
    }
    // Only the scope, at the crossing.
    cursor->SetStyle(cssScopeOnly);
    // With cssScopeOnly the two long lines are gone, while the ticks and the figure stay as they
    // were.
    cursor->SetScopeStyle(scsCircle);
    std::vector<std::string> expected = ticks;
    expected.push_back("Ellipse(144,224,156,236)");
    EXPECT_EQ(CursorCalls(), expected);
}

TEST_F(CursorToolTest, HorizSizeShortensTheLineAndNarrowsTheHitArea)
{
    cursor->SetStyle(cssHorizontal);
    // HorizSize counts from the crossing to each end, so 20 gives 150 - 20 = 130 to 170. At 0, as
    // in the tests above, the line spans the bounds.
    cursor->SetHorizSize(20);
    cursor->SetXValue(2.5);
    cursor->SetYValue(4);
    EXPECT_EQ(CursorCalls(), (std::vector<std::string>{"MoveTo(130,230)", "LineTo(170,230)"}));
    struct TCase {
        int X;
        TCursorToolPart Part;
    };
    // Both ends belong to the line, and one pixel further misses. The y of 231 is one pixel off
    // the line, within the tolerance, so x alone decides.
    for (const TCase c : {TCase{130, TCursorToolPart::ctpHorizontal}, TCase{170, TCursorToolPart::ctpHorizontal},
                          TCase{129, TCursorToolPart::ctpNone}, TCase{171, TCursorToolPart::ctpNone},
                          TCase{300, TCursorToolPart::ctpNone}}) {
        SCOPED_TRACE(c.X);
        EXPECT_EQ(cursor->CursorPartAt(c.X, 231), c.Part);
    }
}

TEST_F(CursorToolTest, ALineOutsideTheBoundsIsLeftOut)
{
    // 12 is beyond the left axis' maximum of 10, so the horizontal line goes while the vertical
    // one is still drawn; an x of -1 does the reverse.
    cursor->SetXValue(2.5);
    cursor->SetYValue(12);
    EXPECT_EQ(CursorCalls(), (std::vector<std::string>{"MoveTo(150,50)", "LineTo(150,350)"}));
    cursor->SetXValue(-1);
    cursor->SetYValue(4);
    EXPECT_EQ(CursorCalls(), (std::vector<std::string>{"MoveTo(50,230)", "LineTo(450,230)"}));
}

TEST_F(CursorToolTest, ANewCursorStartsAtTheCentreOfItsAxes)
{
    int changes = 0;
    struct TCounter {
        int* Count;
        void On(TCursorTool*, int, int, double, double, TCustomChartSeries*, int) { ++*Count; }
    } counter{&changes};
    // Attached before the first paint, because that paint places the cursor and reports it as a
    // change.
    cursor->OnChange = {&counter, &TCounter::On};
    CursorCalls();
    // The middle of the bounds: (50 + 450) / 2 = 250 and (50 + 350) / 2 = 200. The values are read
    // back from pixels, so the checks below allow one pixel's worth of axis.
    EXPECT_EQ(cursor->ScreenPosition(), (TPoint{250, 200}));
    EXPECT_NEAR(cursor->XValue(), 5, 10.0 / 400);
    EXPECT_NEAR(cursor->YValue(), 5, 10.0 / 300);
    EXPECT_EQ(changes, 1);
    // Placed once, it stays put.
    CursorCalls();
    EXPECT_EQ(changes, 1);
}

TEST_F(CursorToolTest, AFollowingCursorStartsAtTheCornerAndIsNeverDragged)
{
    cursor->SetFollowMouse(true);
    CursorCalls();
    EXPECT_EQ(cursor->ScreenPosition(), (TPoint{0, 0}));
    // The press is exactly on the crossing and would start a drag if the cursor were not following
    // the mouse.
    EXPECT_EQ(Mouse(TMouseEventKind::Down, 0, 0), TEventReply::PassOn);
    EXPECT_EQ(cursor->DraggedPart(), TCursorToolPart::ctpNone);
    // The first move inside the bounds brings it to the mouse.
    Mouse(TMouseEventKind::Move, 150, 230);
    EXPECT_DOUBLE_EQ(cursor->XValue(), 2.5);
    EXPECT_DOUBLE_EQ(cursor->YValue(), 4);
    EXPECT_EQ(cursor->DraggedPart(), TCursorToolPart::ctpNone);
}

TEST_F(CursorToolTest, TheToleranceDecidesWhichPartIsHit)
{
    cursor->SetXValue(2.5);
    cursor->SetYValue(4);
    CursorCalls();
    using P = TCursorToolPart;
    struct TCase {
        TCursorToolStyle Style;
        int Dx, Dy;
        P Part;
    };
    // Dx and Dy are offsets from the crossing at (150,230). Three pixels still hit and four miss,
    // each line judged by its own distance: at (4,3) the vertical line is missed and the
    // horizontal one hit. With cssScopeOnly there are no lines to hit, so both offsets must be
    // within the tolerance.
    const TCase cases[] = {
        {cssBoth, 0, 3, P::ctpBoth},         {cssBoth, 3, 3, P::ctpBoth},
        {cssBoth, 4, 3, P::ctpHorizontal},   {cssBoth, 100, -3, P::ctpHorizontal},
        {cssBoth, 100, 4, P::ctpNone},       {cssBoth, -3, 100, P::ctpVertical},
        {cssBoth, -4, 100, P::ctpNone},      {cssHorizontal, 0, 0, P::ctpHorizontal},
        {cssHorizontal, 0, 4, P::ctpNone},   {cssVertical, 0, 0, P::ctpVertical},
        {cssVertical, 100, 0, P::ctpNone},   {cssScope, 2, 2, P::ctpBoth},
        {cssScope, 100, 2, P::ctpHorizontal}, {cssScopeOnly, 3, -3, P::ctpBoth},
        {cssScopeOnly, 100, 0, P::ctpNone},  {cssScopeOnly, 0, 100, P::ctpNone},
        {cssScopeOnly, 4, 0, P::ctpNone},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.Style) << " at " << c.Dx << "," << c.Dy);
        cursor->SetStyle(c.Style);
        EXPECT_EQ(cursor->CursorPartAt(150 + c.Dx, 230 + c.Dy), c.Part);
    }
}

TEST_F(CursorToolTest, HoveringShowsTheCursorOfThePart)
{
    cursor->SetXValue(2.5);
    cursor->SetYValue(4);
    CursorCalls();
    struct TCase {
        int X, Y;
        TCursor Cursor;
        TEventReply Reply;
    };
    // Over a line the pointer shows the direction in which that line can be dragged, and the reply
    // keeps the chart from handling the move itself.
    for (const TCase c : {TCase{300, 231, crVSplit, TEventReply::CancelChart},
                          TCase{151, 100, crHSplit, TEventReply::CancelChart},
                          TCase{149, 229, crSizeAll, TEventReply::CancelChart},
                          TCase{300, 100, crDefault, TEventReply::PassOn}}) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        // Reset for each case, or the shape left by the case before could pass for this one's.
        chart.SetCursor(crDefault);
        EXPECT_EQ(Mouse(TMouseEventKind::Move, c.X, c.Y), c.Reply);
        EXPECT_EQ(chart.Cursor(), c.Cursor);
    }
}

// The plain scan serves as the reference for the halving search, which needs ascending values.
// Both must return the same index even for repeats, targets outside the run, infinities and NaN.
TEST_F(CursorToolTest, NearestIndexByHalvingAgreesWithTheWalk)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<double> values = {-3, 0, 1, 1, 1, 2, 4, 4, 7, 10};
    const double targets[] = {-5, -3, -1.5, 0.5, 1, 1.5, 1.9, 3, 3.5, 5.5, 8.5, 10, 12, nan, inf, -inf};
    struct TRange {
        int First, Last;
    };
    // {5, 5} is a single value and {6, 5} an empty range; {2, 4} holds nothing but the three equal
    // 1s.
    for (const TRange r : {TRange{0, 9}, TRange{2, 4}, TRange{3, 7}, TRange{5, 5}, TRange{6, 5}}) {
        for (double t : targets) {
            SCOPED_TRACE(testing::Message() << r.First << ".." << r.Last << " target " << t);
            EXPECT_EQ(NearestIndexAscending(values.data(), r.First, r.Last, t),
                      NearestIndexScan(values.data(), r.First, r.Last, t));
        }
    }
    // Ties go to the lower index, repeats to their first place.
    EXPECT_EQ(NearestIndexScan(values.data(), 0, 9, 1.5), 2);
    EXPECT_EQ(NearestIndexAscending(values.data(), 0, 9, 1.5), 2);
    // 5.5 is 1.5 away from both 4 and 7; the lower value wins, and the first of the two 4s is at
    // index 6.
    EXPECT_EQ(NearestIndexAscending(values.data(), 0, 9, 5.5), 6);
    // Random sorted runs with many repeats.
    SetRandSeed(11);
    for (int round = 0; round < 200; ++round) {
        // The added 1 keeps a run from being empty, so `last` is at least 0.
        std::vector<double> sorted(1 + Random(40));
        for (double& v : sorted) v = Random(15);
        std::sort(sorted.begin(), sorted.end());
        const int last = static_cast<int>(sorted.size()) - 1;
        // Targets go in tenths while the values are whole numbers, so exact halves turn up and
        // test the ties; some targets fall below or above the whole run.
        const double t = Random(160) / 10.0 - 0.5;
        ASSERT_EQ(NearestIndexAscending(sorted.data(), 0, last, t), NearestIndexScan(sorted.data(), 0, last, t))
            << "round " << round << " target " << t;
    }
}

TEST_F(CursorToolTest, SnappingTakesTheNearestVisiblePointByTheRules)
{
    TLineSeries* series = AddLine({{1, 5}, {3, 5}, {3, 9}, {6, 2}});
    cursor->SetSeries(series);
    cursor->SetSnap(true);
    Draw();
    struct TCase {
        TCursorToolStyle Style;
        TSnapStyle Snap;
        double X, Y;
        int Index;
        double SnappedX, SnappedY;
    };
    // ssVertical looks at x alone: 2.1 is nearest to 3, and the first of the two points there is
    // index 1, though y is 9. ssHorizontal looks at y alone, so 8.9 picks the point at 9 however
    // far away its x is. With ssDefault a cursor of one line compares only that line's value: 5.2
    // goes to 6, and y stays 9.
    const TCase cases[] = {
        // Between (1,5) and (3,5) at the same distance: the lower index.
        {cssBoth, ssDefault, 2, 5, 0, 1, 5},
        {cssBoth, ssDefault, 3.2, 8, 2, 3, 9},
        {cssBoth, ssVertical, 2.1, 9, 1, 3, 5},
        {cssBoth, ssHorizontal, 6, 8.9, 2, 3, 9},
        // By style: only the value of the line moves.
        {cssVertical, ssDefault, 5.2, 9, 3, 6, 9},
        {cssHorizontal, ssDefault, 1, 2.2, 3, 1, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.Style) << " " << static_cast<int>(c.Snap) << " at "
                                        << c.X << "," << c.Y);
        // The style is set before the values, because changing it can itself snap the cursor, as
        // the next test shows, and would move values already set.
        cursor->SetStyle(c.Style);
        cursor->SetSnapStyle(c.Snap);
        cursor->SetXValue(c.X);
        cursor->SetYValue(c.Y);
        EXPECT_EQ(cursor->SnapToPoint(), c.Index);
        EXPECT_DOUBLE_EQ(cursor->XValue(), c.SnappedX);
        EXPECT_DOUBLE_EQ(cursor->YValue(), c.SnappedY);
    }
    // With snapping off there is no point to report, hence -1.
    cursor->SetSnap(false);
    EXPECT_EQ(cursor->SnapToPoint(), -1);
}

TEST_F(CursorToolTest, ChangingTheStyleToVerticalSnapsOnlyTheXValue)
{
    TLineSeries* series = AddLine({{1, 5}, {3, 5}, {6, 2}});
    cursor->SetSeries(series);
    cursor->SetSnap(true);
    cursor->SetXValue(5.5);
    cursor->SetYValue(8);
    Draw();
    // No call to SnapToPoint is needed: the change of style snaps at once, by the new style. 5.5
    // goes to the point at x = 6, whose y of 2 is not taken over.
    cursor->SetStyle(cssVertical);
    EXPECT_DOUBLE_EQ(cursor->XValue(), 6);
    EXPECT_DOUBLE_EQ(cursor->YValue(), 8);
}

// What the handlers heard: the value index of each call.
struct TCursorChangeLog {
    std::vector<int> Changes, Snaps;
    void OnChange(TCursorTool*, int, int, double, double, TCustomChartSeries*, int index) { Changes.push_back(index); }
    void OnSnap(TCursorTool*, int, int, double, double, TCustomChartSeries*, int index) { Snaps.push_back(index); }
};

TEST_F(CursorToolTest, TheSnapEventComesOnlyWithANewIndex)
{
    TLineSeries* series = AddLine({{1, 1}, {3, 2}, {6, 3}});
    cursor->SetSeries(series);
    cursor->SetSnap(true);
    cursor->SetSnapStyle(ssVertical);
    cursor->SetFollowMouse(true);
    TCursorChangeLog log;
    // Places the cursor before the handlers are attached, so that its first placement does not
    // enter the log.
    CursorCalls();
    cursor->OnChange = {&log, &TCursorChangeLog::OnChange};
    cursor->OnSnapChange = {&log, &TCursorChangeLog::OnSnap};
    // x pixels of 1.1, 1.3, 2.9, 3.2, 5.9
    for (int x : {94, 102, 166, 178, 286}) Mouse(TMouseEventKind::Move, x, 200);
    // OnChange comes with each move inside the bounds, even when the index stays the same;
    // OnSnapChange leaves out the second 0 and the second 1. For instance x = 166 is (166 - 50) /
    // 40 = 2.9, nearest to the point at 3, index 1.
    EXPECT_EQ(log.Changes, (std::vector<int>{0, 0, 1, 1, 2}));
    EXPECT_EQ(log.Snaps, (std::vector<int>{0, 1, 2}));
    // Outside the bounds nothing moves.
    Mouse(TMouseEventKind::Move, 460, 200);
    // 460 is past the right bound of 450, so the move is not reported and the count stays at five.
    EXPECT_EQ(log.Changes.size(), 5u);
}

TEST_F(CursorToolTest, DraggingALineMovesOnlyItsValue)
{
    cursor->SetXValue(2.5);
    cursor->SetYValue(4);
    CursorCalls();
    struct TCase {
        int PressX, PressY, ToX, ToY;
        TCursorToolPart Part;
        double X, Y;
    };
    // x pixel 250 is value 5 and y pixel 290 is (350 - 290) / 30 = 2. The first two drags also
    // move across their line's direction, by 10 pixels each, and that part must be ignored.
    for (const TCase c : {TCase{150, 100, 250, 110, TCursorToolPart::ctpVertical, 5, 4},
                          TCase{300, 230, 310, 290, TCursorToolPart::ctpHorizontal, 2.5, 2},
                          TCase{150, 230, 250, 290, TCursorToolPart::ctpBoth, 5, 2}}) {
        SCOPED_TRACE(static_cast<int>(c.Part));
        // The drag of the case before has moved the cursor, so the crossing is put back where the
        // presses expect it.
        cursor->SetXValue(2.5);
        cursor->SetYValue(4);
        EXPECT_EQ(Mouse(TMouseEventKind::Down, c.PressX, c.PressY), TEventReply::CancelChart);
        EXPECT_EQ(cursor->DraggedPart(), c.Part);
        Mouse(TMouseEventKind::Move, c.ToX, c.ToY);
        Mouse(TMouseEventKind::Up, c.ToX, c.ToY);
        EXPECT_EQ(cursor->DraggedPart(), TCursorToolPart::ctpNone);
        EXPECT_DOUBLE_EQ(cursor->XValue(), c.X);
        EXPECT_DOUBLE_EQ(cursor->YValue(), c.Y);
    }
    // A press away from the lines leaves the chart its zoom.
    EXPECT_EQ(Mouse(TMouseEventKind::Down, 300, 100), TEventReply::PassOn);
}

TEST_F(CursorToolTest, BoundsFollowTheChartRectOrTheHandler)
{
    Draw();
    // By default the bounds are the area spanned by the axes, which is smaller than the chart
    // rectangle.
    EXPECT_EQ(cursor->Bounds(), (TRect{50, 50, 450, 350}));
    // The paint that follows is needed for the new rectangle to reach ChartRect before it is
    // compared.
    chart.FixedChartRect = {40, 45, 460, 355};
    Draw();
    cursor->BoundToChartRect = true;
    EXPECT_EQ(cursor->Bounds(), chart.ChartRect);
    struct THandler {
        // The handler gets the computed rectangle by reference and changes it in place; here it
        // moves only the left side, and Bounds returns the result.
        void On(TCursorTool*, TRect& r) { r.Left = 100; }
    } handler;
    cursor->OnCalcBounds = {&handler, &THandler::On};
    EXPECT_EQ(cursor->Bounds().Left, 100);
}

}  // namespace
