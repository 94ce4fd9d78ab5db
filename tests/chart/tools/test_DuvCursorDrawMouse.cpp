// The cursor and the draw line tool under a real mouse: a window shows a line chart on the GDI
// canvas, QTest presses, moves and releases, and the tools' values, the chart's draws and the
// window's back buffer tell what happened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/DuvDrawLineTool.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/support_ToolsWindow.h"
#include "support/TestSupport.h"

namespace {

// A 400 x 300 flat line chart without legend in a window, axes fixed at 0 .. 10.
class CursorDrawMouseTest : public toolstest::ChartWindowTest {
protected:
    // The points lie on y = x / 2 + 2, from (0, 2) to (10, 7), one at every second x. The snapping
    // cases rely on these numbers, for example on (6, 5) being the point to the right of x = 4.
    void Fill() override
    {
        auto* line = new TLineSeries(&chart);
        line->SetParentChart(&chart);
        for (double x : {0.0, 2.0, 4.0, 6.0, 8.0, 10.0}) line->AddPointXY(x, x / 2 + 2);
        chart.BottomAxis()->SetMinMax(0, 10);
        chart.LeftAxis()->SetMinMax(0, 10);
    }
    // X and Y turn an axis value into a pixel, ValueX and ValueY turn a pixel back. The mouse
    // works in whole pixels, so ValueX(X(7)) need not be exactly 7. For this reason the tests
    // compare with the value of the release pixel and not with the value aimed at.
    int X(double v) const { return chart.BottomAxis()->CalcXPosValue(v); }
    int Y(double v) const { return chart.LeftAxis()->CalcYPosValue(v); }
    double ValueX(int x) const { return chart.BottomAxis()->CalcPosPoint(x); }
    double ValueY(int y) const { return chart.LeftAxis()->CalcPosPoint(y); }
    // Returns only after the window has settled, so the cursor's lines are in place when a test
    // presses on them.
    TCursorTool* AddCursor(double x, double y)
    {
        auto* cursor = new TCursorTool(&chart);
        cursor->SetParentChart(&chart);
        cursor->SetXValue(x);
        cursor->SetYValue(y);
        Settle();
        return cursor;
    }
    TDrawLineTool* AddDrawLine()
    {
        auto* tool = new TDrawLineTool(&chart);
        tool->SetParentChart(&chart);
        Settle();
        return tool;
    }
};

// ---------------------------------------------------------------- cursor

TEST_F(CursorDrawMouseTest, DraggingALineOfTheCursorMovesItsValue)
{
    TCursorTool* cursor = AddCursor(4, 6);
    struct TCase {
        const char* Name;
        QPoint From, To;
        bool MovesX, MovesY;
    };
    // Each single line is pressed far from the other one, the vertical at Y(2) while the
    // horizontal lies at 6. Both drags also move along the other axis, so a value that should stay
    // put would be seen to change.
    const TCase cases[] = {
        {"vertical line", {X(4), Y(2)}, {X(7), Y(3)}, true, false},
        {"horizontal line", {X(1), Y(6)}, {X(2), Y(8)}, false, true},
        {"crossing", {X(4), Y(6)}, {X(7), Y(8)}, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts again from 4, 6, since the drag before has moved the cursor. Settling
        // matters, as the press has to meet the lines at these places.
        cursor->SetXValue(4);
        cursor->SetYValue(6);
        Settle();
        Drag(c.From, c.To);
        EXPECT_DOUBLE_EQ(cursor->XValue(), c.MovesX ? ValueX(c.To.x()) : 4.0);
        EXPECT_DOUBLE_EQ(cursor->YValue(), c.MovesY ? ValueY(c.To.y()) : 6.0);
    }
}

// Counts the changes announced and ignores their arguments.
struct TChanges : TObject {
    int Count = 0;
    void On(TCursorTool*, int, int, double, double, TCustomChartSeries*, int) { ++Count; }
};

// By keys alone: the chart reached by Tab hands the arrows to the cursor, which moves the line
// they point along as a drag would, stays in the axes' room and snaps from point to point.
TEST_F(CursorDrawMouseTest, ArrowsOnTheFocusedChartMoveTheCursor)
{
    TCursorTool* cursor = AddCursor(4, 6);
    // Key presses reach the chart only with the window active and the focus on the host. The focus
    // is given with the reason Qt uses for the Tab key.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    host->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(host->hasFocus());
    struct TCase {
        const char* Name;
        TCursorToolStyle Style;
        bool Snap;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Presses;
        double X, Y;  // the values after the presses; NAN: the pixel given below
        int PixelX, PixelY;
    };
    // A marker for "compare with the pixel instead". NAN is not equal even to itself, so it has to
    // be tested with isnan and never with ==.
    const double kPixel = NAN;
    // An arrow moves by one pixel, with Ctrl by ten. Up lowers the pixel, because pixels count
    // downwards. In the bounded case 40 steps of ten would go 400 pixels, past the end of the
    // axis, and must stop at PixelEnd. Snapped, one step right from 4 gives the point (6, 5), two
    // steps left give (0, 2), and nine steps right stop at the last point (10, 7).
    const TCase cases[] = {
        {"right", cssBoth, false, Qt::Key_Right, {}, 1, kPixel, 6, X(4) + 1, 0},
        {"left thrice", cssBoth, false, Qt::Key_Left, {}, 3, kPixel, 6, X(4) - 3, 0},
        {"ctrl+right", cssBoth, false, Qt::Key_Right, Qt::ControlModifier, 1, kPixel, 6, X(4) + 10, 0},
        {"up", cssBoth, false, Qt::Key_Up, {}, 1, 4, kPixel, 0, Y(6) - 1},
        {"down", cssBoth, false, Qt::Key_Down, {}, 2, 4, kPixel, 0, Y(6) + 2},
        {"up on a vertical line", cssVertical, false, Qt::Key_Up, {}, 1, 4, 6, 0, 0},
        {"right on a horizontal line", cssHorizontal, false, Qt::Key_Right, {}, 1, 4, 6, 0, 0},
        {"right, bounded", cssBoth, false, Qt::Key_Right, Qt::ControlModifier, 40, kPixel, 6,
         chart.BottomAxis()->PixelEnd, 0},
        {"snapped right", cssBoth, true, Qt::Key_Right, {}, 1, 6, 5, 0, 0},
        {"snapped left twice", cssBoth, true, Qt::Key_Left, {}, 2, 0, 2, 0, 0},
        {"snapped past the last", cssBoth, true, Qt::Key_Right, {}, 9, 10, 7, 0, 0},
    };
    TCustomChartSeries* line = chart.GetSeries(0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cases that do not snap also drop the series, so nothing carries over from a snapped one.
        // The values are set last, after series, snap and style, so that each case begins at 4, 6.
        cursor->SetSeries(c.Snap ? line : nullptr);
        cursor->SetSnap(c.Snap);
        cursor->SetStyle(c.Style);
        cursor->SetXValue(4);
        cursor->SetYValue(6);
        Settle();
        TChanges changes;
        // Connected only after the set-up has settled, so the count covers the key presses alone.
        // It is disconnected again below, because `changes` ends with this turn of the loop and
        // the cursor lives on.
        cursor->OnChange = {&changes, &TChanges::On};
        for (int i = 0; i < c.Presses; ++i) QTest::keyClick(host.get(), c.Key, c.Modifiers);
        Settle();
        cursor->OnChange = {};
        EXPECT_DOUBLE_EQ(cursor->XValue(), std::isnan(c.X) ? ValueX(c.PixelX) : c.X);
        EXPECT_DOUBLE_EQ(cursor->YValue(), std::isnan(c.Y) ? ValueY(c.PixelY) : c.Y);
        // A pixel target means the cursor moves. Otherwise the expected values are compared with
        // the start: Up on a vertical line expects 4, 6 again, so OnChange must stay silent.
        const bool moves = !(std::isnan(c.X) || std::isnan(c.Y)) ? c.X != 4 || c.Y != 6 : true;
        EXPECT_EQ(changes.Count > 0, moves) << "OnChange";
        EXPECT_TRUE(host->hasFocus()) << "an arrow took the focus away";
    }
}

TEST_F(CursorDrawMouseTest, TheMouseCursorShowsWhichPartIsUnderIt)
{
    AddCursor(4, 6);
    struct TCase {
        QPoint At;
        TCursor Cursor;
    };
    // The points lie one or two pixels beside the lines, so a part counts as hit without being met
    // exactly. The horizontal line gives crVSplit, the vertical one crHSplit, and near the
    // crossing, where both are in reach, crSizeAll wins.
    for (const TCase c : {TCase{{X(1), Y(6) + 2}, crVSplit}, TCase{{X(4) - 2, Y(2)}, crHSplit},
                          TCase{{X(4) + 1, Y(6) - 1}, crSizeAll}}) {
        SCOPED_TRACE(c.Cursor);
        QTest::mouseMove(host.get(), c.At);
        Settle();
        EXPECT_EQ(chart.Cursor(), c.Cursor);
    }
}

TEST_F(CursorDrawMouseTest, AFollowingCursorIsErasedAndRedrawnWithoutRepaintingTheChart)
{
    TCursorTool* cursor = AddCursor(4, 6);
    cursor->SetActive(false);
    Settle();
    // The picture without the cursor. It proves below that the cursor is really drawn, since
    // otherwise the later comparisons could hold for a cursor that never shows.
    const QImage plain = Buffer();
    cursor->SetActive(true);
    cursor->SetFollowMouse(true);
    Settle();
    const QImage atFirst = Buffer();
    ASSERT_NE(atFirst, plain);
    // Taken after the set-up has settled, so any later increase comes from the mouse moves.
    const int before = draws.Count;
    QTest::mouseMove(host.get(), {X(7), Y(3)});
    Settle();
    const QImage moved = Buffer();
    EXPECT_NE(moved, atFirst);
    // Goes back to the pixels where the cursor began, which is what allows a comparison with the
    // first picture pixel by pixel.
    QTest::mouseMove(host.get(), {X(4), Y(6)});
    Settle();
    // Erasing gave the picture back exactly; the chart itself was never drawn again.
    EXPECT_EQ(Buffer(), atFirst);
    EXPECT_EQ(draws.Count, before);
    // A full repaint at the second place draws what the direct drawing left.
    QTest::mouseMove(host.get(), {X(7), Y(3)});
    Settle();
    chart.Invalidate();
    Settle();
    EXPECT_GT(draws.Count, before);
    EXPECT_EQ(Buffer(), moved);
}

TEST_F(CursorDrawMouseTest, AnAxisAnnotationRepaintsTheChartAndShowsTheValueBelowTheAxis)
{
    TCursorTool* cursor = AddCursor(4, 6);
    cursor->SetFollowMouse(true);
    TAnnotationTool* note = cursor->AxisAnnotation();
    note->Shape().SetVisible(true);
    Settle();
    // A visible annotation changes how the cursor is updated: it asks for a full repaint. The draw
    // count must therefore grow on a move, whereas a following cursor without the annotation
    // leaves it alone.
    EXPECT_TRUE(cursor->NeedsFullRepaint());
    const int before = draws.Count;
    // (Qt sends no move to where the mouse already is.)
    QTest::mouseMove(host.get(), {X(6) + 1, Y(2)});
    Settle();
    EXPECT_DOUBLE_EQ(cursor->XValue(), ValueX(X(6) + 1));
    EXPECT_GT(draws.Count, before);
    const TChartAxis& axis = *chart.BottomAxis();
    // The text has to match what the axis itself would write for this value, including its number
    // format.
    EXPECT_EQ(note->Text(), chart.BottomAxis()->FormatLabelValue(cursor->XValue()));
    const TRect box = note->GetBounds();
    // The box begins right below the axis line, so the width of that line is added to its
    // position.
    EXPECT_EQ(box.Top, axis.AxisPos + axis.Axis()->Width());
    EXPECT_EQ((box.Left + box.Right) / 2, X(cursor->XValue()) + (box.Right - box.Left) % 2 * 0);
}

// ---------------------------------------------------------------- draw line

struct TLineLog {
    // The events in the order they arrive, so the tests check their sequence as well as their
    // number.
    std::vector<std::string> Heard;
    bool Allow = true;
    void OnNewLine(TObject*) { Heard.push_back("new"); }
    void OnSelect(TObject*) { Heard.push_back("select"); }
    void OnDragged(TObject*) { Heard.push_back("dragged"); }
    // The answer goes back to the tool through the reference, so a test refuses a selection by
    // setting Allow to false beforehand.
    void OnSelecting(TDrawLineTool*, TDrawLine*, bool& allow)
    {
        Heard.push_back("selecting");
        allow = Allow;
    }
};

TEST_F(CursorDrawMouseTest, DraggingDrawsAFigureOfEachStyle)
{
    TDrawLineTool* tool = AddDrawLine();
    int n = 0;
    for (TDrawLineStyle style : {dlLine, dlHorizParallel, dlVertParallel, dlRectangle, dlEllipse}) {
        SCOPED_TRACE(static_cast<int>(style));
        tool->SetStyle(style);
        // Side by side, none under the next press.
        const int shift = 45 * n;
        // The figure is one axis unit wide. Ten units share a chart 400 pixels wide, so a unit
        // takes at most 40 pixels and the shift of 45 keeps the figures apart. A press on an
        // earlier figure would take hold of that one instead of starting a new one.
        const QPoint from{X(1) + shift, Y(9)}, to{X(2) + shift, Y(8)};
        const QImage before = Buffer();
        Drag(from, to);
        // Has to stop the test on failure, since Line(n) below needs the new line to exist.
        ASSERT_EQ(tool->Lines().Count(), n + 1);
        TDrawLine* line = tool->Lines().Line(n);
        EXPECT_EQ(line->Style(), style);
        // Lines keep their ends as float while the axis gives double. The expected value is
        // narrowed in the same way, as an exact comparison would otherwise fail on the lost
        // digits.
        EXPECT_EQ(line->X0(), static_cast<float>(ValueX(from.x())));
        EXPECT_EQ(line->Y0(), static_cast<float>(ValueY(from.y())));
        EXPECT_EQ(line->X1(), static_cast<float>(ValueX(to.x())));
        EXPECT_EQ(line->Y1(), static_cast<float>(ValueY(to.y())));
        // A line just drawn becomes the selected one.
        EXPECT_EQ(tool->SelectedLine(), line);
        EXPECT_NE(Buffer(), before);
        ++n;
    }
}

TEST_F(CursorDrawMouseTest, AClickWithoutMovementAddsNothing)
{
    TDrawLineTool* tool = AddDrawLine();
    TLineLog log;
    tool->OnNewLine = {&log, &TLineLog::OnNewLine};
    const QImage before = Buffer();
    // Press and release happen at the same pixel. No line may remain, none may be announced, and
    // the picture has to stay as it was.
    QTest::mouseClick(host.get(), Qt::LeftButton, Qt::NoModifier, {X(5), Y(5)});
    Settle();
    EXPECT_EQ(tool->Lines().Count(), 0);
    EXPECT_TRUE(log.Heard.empty());
    EXPECT_EQ(Buffer(), before);
}

TEST_F(CursorDrawMouseTest, TheBodyMovesTheWholeLineAndAHandleOneEnd)
{
    TDrawLineTool* tool = AddDrawLine();
    TLineLog log;
    tool->OnSelect = {&log, &TLineLog::OnSelect};
    tool->OnDraggedLine = {&log, &TLineLog::OnDragged};
    for (TDrawLineStyle style : {dlLine, dlRectangle}) {
        SCOPED_TRACE(static_cast<int>(style));
        tool->Lines().Clear();
        // The middle of these ends is (4, 6). It lies on the line and also inside the rectangle,
        // so one press point hits the body in both styles.
        TDrawLine* line = tool->Lines().AddLine(2, 8, 6, 4);
        line->SetStyle(style);
        Settle();
        // Select it by its body, then move it by 20, 10 pixels.
        const QPoint mid{X(4), Y(6)};
        Drag(mid, mid + QPoint{20, 10});
        EXPECT_EQ(tool->SelectedLine(), line);
        // Both ends move by the same pixels. The expected value is the old end's pixel plus the
        // offset, turned back into an axis value.
        EXPECT_EQ(line->X0(), static_cast<float>(ValueX(X(2) + 20)));
        EXPECT_EQ(line->Y0(), static_cast<float>(ValueY(Y(8) + 10)));
        EXPECT_EQ(line->X1(), static_cast<float>(ValueX(X(6) + 20)));
        EXPECT_EQ(line->Y1(), static_cast<float>(ValueY(Y(4) + 10)));
        // The end handle moves only the end.
        const float x0 = line->X0(), y0 = line->Y0();
        // Read after the first drag, because the handle has moved along with the line.
        const QPoint end{X(line->X1()), Y(line->Y1())};
        Drag(end, end + QPoint{-30, 15});
        EXPECT_EQ(line->X0(), x0);
        EXPECT_EQ(line->Y0(), y0);
        EXPECT_EQ(line->X1(), static_cast<float>(ValueX(end.x() - 30)));
        EXPECT_EQ(line->Y1(), static_cast<float>(ValueY(end.y() + 15)));
        // And the start handle only the start.
        const float x1 = line->X1();
        const QPoint start{X(line->X0()), Y(line->Y0())};
        Drag(start, start + QPoint{5, 5});
        EXPECT_EQ(line->X0(), static_cast<float>(ValueX(start.x() + 5)));
        EXPECT_EQ(line->X1(), x1);
    }
    // Each style makes three drags but only one selection, as the two handle drags work on a line
    // already selected. The second "select" is there because clearing the lines also ended the
    // first selection.
    EXPECT_EQ(log.Heard, (std::vector<std::string>{"select", "dragged", "dragged", "dragged", "select", "dragged",
                                                   "dragged", "dragged"}));
}

TEST_F(CursorDrawMouseTest, ARefusedSelectionKeepsTheSelectedLineWhereItIs)
{
    TDrawLineTool* tool = AddDrawLine();
    TDrawLine* first = tool->Lines().AddLine(1, 9, 3, 9);
    TDrawLine* second = tool->Lines().AddLine(1, 2, 3, 2);
    // Selected before the handlers are connected, so the log holds only what the mouse causes.
    tool->SetSelectedLine(first);
    TLineLog log;
    log.Allow = false;
    tool->OnSelecting = {&log, &TLineLog::OnSelecting};
    tool->OnSelect = {&log, &TLineLog::OnSelect};
    Settle();
    // The press lands on the second line at (2, 2). The refusal has to end the matter: no change
    // of selection, no move of either line, and no new line begun in its place, which the count at
    // the end confirms.
    Drag({X(2), Y(2)}, {X(2) + 30, Y(2) - 40});
    EXPECT_EQ(tool->SelectedLine(), first);
    EXPECT_EQ(log.Heard, (std::vector<std::string>{"selecting"}));
    // Neither line moved.
    EXPECT_EQ(first->Y0(), 9.0f);
    EXPECT_EQ(first->X0(), 1.0f);
    EXPECT_EQ(second->Y0(), 2.0f);
    EXPECT_EQ(tool->Lines().Count(), 2);
}

TEST_F(CursorDrawMouseTest, WithoutSelectingPressesOnLinesStartNewOnes)
{
    TDrawLineTool* tool = AddDrawLine();
    tool->Lines().AddLine(1, 5, 9, 5);
    tool->SetEnableSelect(false);
    Settle();
    // The press is on the existing line, which runs along y = 5 from 1 to 9. With selecting
    // switched off the tool treats the place as empty and draws.
    Drag({X(5), Y(5)}, {X(6), Y(7)});
    EXPECT_EQ(tool->Lines().Count(), 2);
    EXPECT_EQ(tool->Lines().Line(0)->X0(), 1.0f);
}

TEST_F(CursorDrawMouseTest, WithoutDrawingAPressOnNothingZoomsTheChart)
{
    TDrawLineTool* tool = AddDrawLine();
    tool->SetEnableDraw(false);
    TDrawLine* line = tool->Lines().AddLine(2, 8, 6, 4);
    Settle();
    // The press at (1, 9) is in line with the figure but before its start at (2, 8), so it meets
    // nothing and falls through to the chart's zoom.
    Drag({X(1), Y(9)}, {X(5), Y(5)}, Qt::LeftButton, 8);
    EXPECT_EQ(tool->Lines().Count(), 1);
    // The zoom takes its limits from whole pixels, and a pixel here is worth at least 10 / 400 =
    // 0.025. The tolerance of 0.05 leaves room for this rounding.
    EXPECT_NEAR(chart.BottomAxis()->Minimum(), 1, 0.05);
    EXPECT_NEAR(chart.BottomAxis()->Maximum(), 5, 0.05);
    // The line keeps its values and sits at their new pixels.
    EXPECT_EQ(line->X0(), 2.0f);
    EXPECT_EQ(line->Y1(), 4.0f);
    EXPECT_EQ(tool->AxisPoint(2, 8), (TPoint{X(2), Y(8)}));
    // Before the zoom a unit could take at most 40 pixels. More than 50 shows that the pixels
    // really changed, so the check before it does not hold merely because nothing happened.
    EXPECT_GT(X(2), X(1) + 50);
}

TEST_F(CursorDrawMouseTest, DeletingTheSelectedLineLeavesNoSelection)
{
    TDrawLineTool* tool = AddDrawLine();
    tool->Lines().AddLine(1, 1, 2, 2);
    tool->SetSelectedLine(tool->Lines().AddLine(3, 3, 4, 4));
    // Index 1 is the selected line. The tool has to let go of it, or it would go on pointing at a
    // line that is no longer in the list. The settling at the end also gives the chart a chance to
    // paint in this state.
    tool->Lines().Delete(1);
    EXPECT_EQ(tool->SelectedLine(), nullptr);
    Settle();
}

TEST_F(CursorDrawMouseTest, ARectangleDrawnBackwardsIsHitInside)
{
    TDrawLineTool* tool = AddDrawLine();
    for (TDrawLineStyle style : {dlRectangle, dlEllipse}) {
        SCOPED_TRACE(static_cast<int>(style));
        tool->Lines().Clear();
        // Starts at (6, 3) and ends at (2, 7), so x runs backwards. The hit test has to cope with
        // ends in either order: (4, 5) is the centre of both figures, and (7, 5) lies outside
        // them.
        TDrawLine* line = tool->Lines().AddLine(6, 3, 2, 7);
        line->SetStyle(style);
        EXPECT_EQ(tool->LineAt(X(4), Y(5)), line);
        EXPECT_EQ(tool->LineAt(X(7), Y(5)), nullptr);
        // The corners stay as drawn.
        EXPECT_EQ(line->X0(), 6.0f);
    }
}

TEST_F(CursorDrawMouseTest, TheHandlesAreSevenPixelSquaresInBlackOrSilver)
{
    TDrawLineTool* tool = AddDrawLine();
    tool->SetSelectedLine(tool->Lines().AddLine(2, 8, 6, 4));
    struct TCase {
        TColor ChartColor;
        QRgb Handle;
    };
    // The handle's colour depends on the chart's: black on white, silver on black.
    for (const TCase c : {TCase{clWhite, 0x000000}, TCase{clBlack, 0xC0C0C0}}) {
        SCOPED_TRACE(c.Handle);
        chart.SetColor(c.ChartColor);
        // With the wall hidden, the chart's own colour lies behind the handles.
        chart.BackWall()->SetVisible(false);
        Settle();
        const QImage image = Buffer();
        for (const TPoint p : {TPoint{X(2), Y(8)}, TPoint{X(6), Y(4)}}) {
            int inside = 0;
            // Offsets from -3 to 3 in both directions make 7 x 7 = 49 pixels, and every one must
            // have the handle's colour. The mask drops the alpha byte, which the expected colours
            // do not carry.
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if ((image.pixel(p.X + dx, p.Y + dy) & 0xFFFFFF) == c.Handle) ++inside;
            EXPECT_EQ(inside, 49);
            // Just outside, across the line's direction.
            EXPECT_NE(image.pixel(p.X - 4, p.Y + 3) & 0xFFFFFF, c.Handle);
            // The line falls from upper left to lower right, so these samples lie to the upper
            // right and lower left of the handle. Along the line its own pixels could be mistaken
            // for a handle that is too large.
            EXPECT_NE(image.pixel(p.X + 4, p.Y - 3) & 0xFFFFFF, c.Handle);
            EXPECT_NE(image.pixel(p.X - 3, p.Y + 4) & 0xFFFFFF, c.Handle);
            EXPECT_NE(image.pixel(p.X + 3, p.Y - 4) & 0xFFFFFF, c.Handle);
        }
    }
}

}  // namespace
