// The tools under a real mouse: a window shows a bar chart, QTest presses, moves and releases,
// and the tools' events, the chart's 3D view and the window's picture tell what happened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/support_ToolsWindow.h"
#include "support/TestSupport.h"

namespace {

// What the annotation's click events heard, in order.
struct TClickLog {
    // A click is kept with its position and a double click as the bare word, so one comparison of
    // the list checks count, order and place together.
    std::vector<std::string> Heard;
    void OnClick(TAnnotationTool*, TMouseButton, TShiftState, int x, int y)
    {
        Heard.push_back("click " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnDblClick(TAnnotationTool*, TMouseButton, TShiftState, int, int) { Heard.push_back("double"); }
};

// The tools' window with helpers that place an annotation or a rectangle.
class DuvToolsMouseTest : public toolstest::BarChartWindowTest {
protected:
    // The box is given by its edges, so {50, 50, 150, 90} becomes a tool 100 wide and 40 high. The
    // chart is the owner; a test that needs the tool gone earlier frees it itself.
    TAnnotationTool* AddAnnotation(TRect box)
    {
        auto* tool = new TAnnotationTool(&chart);
        tool->SetParentChart(&chart);
        tool->SetText("Note");
        // With automatic sizing on, the text could decide the size, and the tests rely on the
        // exact edges of the box.
        tool->SetAutoSize(false);
        tool->SetLeft(box.Left);
        tool->SetTop(box.Top);
        tool->SetWidth(box.Right - box.Left);
        tool->SetHeight(box.Bottom - box.Top);
        // The pending repaint is carried out here, so a caller can take pictures and counts that
        // already include the tool.
        Settle();
        return tool;
    }
    TRectangleTool* AddRectangle(TRect box)
    {
        auto* tool = new TRectangleTool(&chart);
        tool->SetParentChart(&chart);
        tool->SetLeft(box.Left);
        tool->SetTop(box.Top);
        tool->SetWidth(box.Right - box.Left);
        tool->SetHeight(box.Bottom - box.Top);
        Settle();
        return tool;
    }
};

// ---------------------------------------------------------------- annotation

TEST_F(DuvToolsMouseTest, ClicksReachTheAnnotationOnlyInsideItsBox)
{
    TAnnotationTool* tool = AddAnnotation({50, 50, 150, 90});
    TClickLog log;
    tool->OnClick = {&log, &TClickLog::OnClick};
    tool->OnDblClick = {&log, &TClickLog::OnDblClick};
    // This press lies outside the box and must leave no entry; the comparison below would show it
    // as an extra first element.
    QTest::mouseClick(host.get(), Qt::LeftButton, Qt::NoModifier, {200, 200});
    QTest::mouseClick(host.get(), Qt::LeftButton, Qt::NoModifier, {150, 90});  // the edge counts
    EXPECT_EQ(log.Heard, (std::vector<std::string>{"click 150,90"}));
    log.Heard.clear();
    // QTest sends a whole click before the double click proper, so the log may hold more than two
    // entries. Only the last two are compared.
    QTest::mouseDClick(host.get(), Qt::LeftButton, Qt::NoModifier, {60, 60});
    Settle();
    // The double click's second press fires both, the click first.
    ASSERT_GE(log.Heard.size(), 2u);
    EXPECT_EQ(log.Heard[log.Heard.size() - 2], "click 60,60");
    EXPECT_EQ(log.Heard.back(), "double");
}

// The hover pen differs from the frame's own pen only in colour, so one pixel of the frame tells
// which of the two drew it.
TEST_F(DuvToolsMouseTest, HoverSwapsTheFramePenUntilTheMouseLeaves)
{
    TAnnotationTool* tool = AddAnnotation({50, 50, 150, 90});
    TDuvHover& hover = *tool->Selected().Hover();
    hover.SetVisible(true);
    hover.Pen().SetColor(clRed);
    hover.Pen().SetWidth(1);
    tool->Shape().Pen().SetColor(clBlack);
    Settle();
    // The pixel (100, 50) lies on the box's top edge, halfway along. Masking off the alpha byte
    // leaves 0xRRGGBB, in which clRed reads as 0xFF0000.
    auto frameColor = [&] { return Buffer().pixel(100, 50) & 0xFFFFFF; };
    EXPECT_EQ(frameColor(), 0x000000u);
    const int before = draws.Count;
    QTest::mouseMove(host.get(), {100, 70});
    Settle();
    EXPECT_EQ(tool->Selected().HoverIndex(), 0);
    EXPECT_GT(draws.Count, before);
    EXPECT_EQ(frameColor(), 0xFF0000u);
    QTest::mouseMove(host.get(), {300, 250});
    Settle();
    EXPECT_EQ(tool->Selected().HoverIndex(), -1);
    // The mouse goes back into the box first, so that the hover is on and only the Leave event
    // that follows can end it.
    QTest::mouseMove(host.get(), {100, 70});
    Settle();
    ASSERT_EQ(tool->Selected().HoverIndex(), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(host.get(), &leave);
    Settle();
    EXPECT_EQ(tool->Selected().HoverIndex(), -1);
    EXPECT_EQ(frameColor(), 0x000000u);
}

// A zoom drag starts outside the annotation and then passes over it. With a cursor of its own the
// tool takes that move, and the zoom frame stays at the last point before the box; with crDefault
// the frame follows the mouse.
TEST_F(DuvToolsMouseTest, ACursorOverTheAnnotationKeepsTheZoomFrameStill)
{
    struct TCase {
        TCursor Cursor;
        bool Claims;
    };
    for (const TCase c : {TCase{crDefault, false}, TCase{crHandPoint, true}}) {
        SCOPED_TRACE(c.Cursor);
        TAnnotationTool* tool = AddAnnotation({200, 100, 300, 160});
        tool->SetCursor(c.Cursor);
        // The chart's cursor starts from a known value in both cases, so a hand seen later can
        // only come from the tool.
        chart.SetCursor(crDefault);
        QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, {120, 80});
        QTest::mouseMove(host.get(), {150, 90});
        // The frame must be under way with its corner at x = 150 before the mouse reaches the box;
        // otherwise the check of X1 would prove nothing.
        ASSERT_TRUE(chart.Zoom().Active);
        QTest::mouseMove(host.get(), {250, 130});
        EXPECT_EQ(chart.Zoom().X1 == 150, c.Claims);
        EXPECT_EQ(chart.Cursor() == crHandPoint, c.Claims);
        // The release is one pixel from the press, and the zoom is undone as well, so the next
        // case starts on the unzoomed chart. The tool is freed because that case puts its own
        // annotation on the same spot.
        QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, {121, 81});
        chart.UndoZoom();
        tool->Free();
        Settle();
    }
}

// ---------------------------------------------------------------- rectangle

TEST_F(DuvToolsMouseTest, TheRectangleFindsItsHandles)
{
    TRectangleTool* tool = AddRectangle({20, 20, 120, 80});
    struct TCase {
        // Handles run 0 left, 1 top, 2 right, 3 bottom, then the corners: 4 top left, 5 bottom
        // left, 6 top right, 7 bottom right. -1 means none is near.
        int X, Y, Handle;
    };
    // The reach is 3 pixels: (117, 77) is 3 from both the right and the bottom edge and still
    // gives corner 7, while (24, 50) is 4 from the left edge and gives -1. Where two edges are in
    // reach, the corner wins over either edge.
    const TCase cases[] = {
        {22, 22, 4},  // 2 right of the left edge and 2 below the top: the corner, not a drag
        {20, 50, 0}, {50, 20, 1}, {118, 50, 2}, {50, 78, 3},
        {21, 79, 5}, {119, 21, 6}, {117, 77, 7},
        {24, 50, -1},  // 4 away is no longer near
        {60, 50, -1}, {200, 200, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(tool->EdgeAt(c.X, c.Y), c.Handle);
    }
}

// Two drags of the right edge follow each other, the second starting from where the first left the
// box. The left edge stays at 20 throughout, so the right one alone shows the width.
TEST_F(DuvToolsMouseTest, DraggingAnEdgeResizesDownToThreePixels)
{
    TRectangleTool* tool = AddRectangle({20, 20, 120, 80});
    int resizing = 0;
    struct TCounter {
        // The count is held through a pointer, so the handler adds to the test's own variable.
        int* Count;
        void On(TObject*) { ++*Count; }
    } counter{&resizing};
    tool->OnResizing = {&counter, &TCounter::On};
    // Pressed 2 left of the edge: the edge keeps that distance to the mouse.
    Drag({118, 50}, {60, 50});
    // The edge was at 120 and the press at 118, so the mouse at 60 puts the edge at 60 + 2 = 62.
    EXPECT_EQ(tool->Shape().Bounds, (TRect{20, 20, 62, 80}));
    EXPECT_GT(resizing, 0);
    // The press at 60 is 2 from the edge now at 62 and so takes the same handle. The mouse at 5
    // would carry the edge past the left side; it stops 3 pixels from it, at 20 + 3 = 23.
    Drag({60, 50}, {5, 50});
    EXPECT_EQ(tool->Shape().Bounds, (TRect{20, 20, 23, 80}));
    EXPECT_EQ(tool->ResizeHandle(), -1);
    // No zoom: the tool held the drag.
    EXPECT_FALSE(chart.Zoomed);
}

TEST_F(DuvToolsMouseTest, DraggingMovesTheBoxInItsUnits)
{
    struct TCase {
        TDuvUnits Units;
        // These are the shape's own bounds: in percent only the corner is in that unit, and the
        // right and bottom are the corner plus the 100 x 60 pixel size, as in 15 + 100 = 115.
        TRect Expected;
    };
    // Moved by (+40, +30) from (20, 20): pixels, or percent of the 400 x 300 chart.
    for (const TCase c : {TCase{muPixels, {60, 50, 160, 110}}, TCase{muPercent, {15, 17, 115, 77}}}) {
        SCOPED_TRACE(static_cast<int>(c.Units));
        TRectangleTool* tool = AddRectangle({20, 20, 120, 80});
        if (c.Units == muPercent) {
            tool->SetPositionUnits(muPercent);
            tool->SetLeft(5);   // 5 % of 400
            tool->SetTop(7);    // 7 % of 300 is 21
            Settle();
        }
        // GetBounds answers in pixels for either unit, here (20, 20) or (20, 21), so the mouse
        // positions can be built from it. 50 right and 30 down from the corner is the middle of
        // the box, out of reach of its handles, so the drag moves and does not resize.
        const TRect start = tool->GetBounds();
        Drag({start.Left + 50, start.Top + 30}, {start.Left + 90, start.Top + 60});
        // In percent, 20 + 40 = 60 pixels of 400 is 15, and 21 + 30 = 51 pixels of 300 is 17.
        EXPECT_EQ(tool->Shape().Bounds, c.Expected);
        EXPECT_FALSE(tool->Dragging());
        tool->Free();
    }
}

// A box placed in percent resizes too: its corner stays in percent, its size in pixels.
TEST_F(DuvToolsMouseTest, APercentBoxResizes)
{
    TRectangleTool* tool = AddRectangle({0, 0, 100, 60});
    tool->SetPositionUnits(muPercent);
    tool->SetLeft(10);  // 40 pixels
    tool->SetTop(10);   // 30 pixels
    Settle();
    ASSERT_EQ(tool->GetBounds(), (TRect{40, 30, 140, 90}));
    Drag({40, 60}, {20, 60});  // the left edge 20 to the left
    // The left edge goes from 40 to 20 pixels, which is 5 % of 400, and the width grows from 100
    // to 120. The stored right side is therefore 5 + 120 = 125, and the top keeps its 10 %.
    EXPECT_EQ(tool->Shape().Bounds, (TRect{5, 10, 125, 70}));
    EXPECT_EQ(tool->GetBounds(), (TRect{20, 30, 140, 90}));
    // Moving the right edge changes only the pixel width, from 120 to 140; the corner stays at 20
    // pixels.
    Drag({140, 60}, {160, 60});  // the right edge
    EXPECT_EQ(tool->GetBounds(), (TRect{20, 30, 160, 90}));
}

// The point (118, 50) would be the right edge's handle if resizing were allowed. Here the cursor,
// the reply to a move and the drag itself must all treat it as plain inside.
TEST_F(DuvToolsMouseTest, WithoutResizingAnEdgeDragsAndTheRightButtonOnlyClicks)
{
    TRectangleTool* tool = AddRectangle({20, 20, 120, 80});
    tool->SetAllowResize(false);
    chart.SetCursor(crDefault);
    QTest::mouseMove(host.get(), {118, 50});
    EXPECT_EQ(chart.Cursor(), crDefault);  // an edge that cannot be dragged shows nothing
    // The move is passed on, so whatever handles the mouse after the tool still gets it.
    EXPECT_EQ(tool->HandleMouseEvent(TMouseEventKind::Move, mbLeft, {}, 118, 50), TEventReply::PassOn);
    // The whole box shifts by (+10, +10) and keeps its size, where a resize would have moved only
    // the right side.
    Drag({118, 50}, {128, 60});
    EXPECT_EQ(tool->Shape().Bounds, (TRect{30, 30, 130, 90}));
    TClickLog log;
    tool->OnClick = {&log, &TClickLog::OnClick};
    // The right button reports a click at the press point, and the movement after it leaves the
    // box where it was.
    Drag({60, 60}, {90, 90}, Qt::RightButton);
    EXPECT_EQ(tool->Shape().Bounds, (TRect{30, 30, 130, 90}));
    EXPECT_EQ(log.Heard, (std::vector<std::string>{"click 60,60"}));
}

TEST_F(DuvToolsMouseTest, CapturedPicturesShowTheChartUnderTheBox)
{
    TRectangleTool* tool = AddRectangle({60, 40, 180, 140});
    tool->SetText("Box");
    Settle();
    const std::unique_ptr<QImage> fresh = tool->CaptureBitmap(true);
    ASSERT_EQ(fresh->size(), QSize(120, 100));
    // Switched off, the tool is missing from the rendered chart, which gives the picture a fresh
    // capture has to match.
    tool->SetActive(false);
    const std::unique_ptr<QImage> rendered = chart.RenderBitmap(0x20000000, {0, 0, 400, 300}, 0);
    // QImage finds pictures of different formats unequal even when their pixels agree, so the copy
    // is converted to RGB32 before it is compared.
    const QImage without = rendered->copy(60, 40, 120, 100).convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(*fresh == without);
    tool->SetActive(true);
    Settle();
    ASSERT_TRUE(tool->Active());
    // Without a fresh drawing the capture comes from the last paint, box included, so it must
    // match the same area of the window's picture.
    const std::unique_ptr<QImage> shown = tool->CaptureBitmap(false);
    EXPECT_TRUE(*shown == Buffer().copy(60, 40, 120, 100).convertToFormat(QImage::Format_RGB32));
    // The box is drawn half transparent over the bars: the last paint differs from the fresh one.
    EXPECT_FALSE(*shown == *fresh);
}

// ---------------------------------------------------------------- rotate

TEST_F(DuvToolsMouseTest, AFullWidthDragTurnsByTheSpeed)
{
    struct TCase {
        int Speed;
        double Degrees;
    };
    auto* tool = new TRotateTool(&chart);
    tool->SetParentChart(&chart);
    for (const TCase c : {TCase{50, 90}, TCase{30, 72}, TCase{100, 135}, TCase{0, 45}}) {
        SCOPED_TRACE(c.Speed);
        tool->SetSpeed(c.Speed);
        // One tool serves all the cases, so both angles are put back before each drag; otherwise
        // the turns would add up.
        chart.View3DOptions().SetRotation(10);
        chart.View3DOptions().SetElevation(300);
        Drag({0, 150}, {400, 150});
        EXPECT_TRUE(chart.View3D());
        EXPECT_NEAR(chart.View3DOptions().RotationValue(), 10 + c.Degrees, 1e-9);
        EXPECT_NEAR(chart.View3DOptions().ElevationValue(), 300, 1e-9);
    }
}

TEST_F(DuvToolsMouseTest, DraggingUpRaisesTheViewAndInvertedTurnsBack)
{
    struct TCase {
        bool Inverted;
        // Elevation stops at its limit while rotation wraps round: 340 + 45 = 385 ends at 360, but
        // 10 - 18 = -8 becomes 352.
        double Elevation0, Elevation1, Rotation1;
    };
    auto* tool = new TRotateTool(&chart);
    tool->SetParentChart(&chart);
    // 150 of the 300 pixels of height at 90 degrees for the full height makes 45 degrees. Upward
    // raises 300 to 345; inverted, the same drag lowers 340 to 295.
    for (const TCase c : {TCase{false, 300, 345, 28}, TCase{false, 340, 360, 28}, TCase{true, 340, 295, 352}}) {
        SCOPED_TRACE(testing::Message() << c.Inverted << " " << c.Elevation0);
        tool->SetInverted(c.Inverted);
        chart.View3DOptions().SetRotation(10);
        chart.View3DOptions().SetElevation(c.Elevation0);
        // Half the height upward and 80 pixels (18 degrees) to the right.
        Drag({100, 250}, {180, 100});
        EXPECT_NEAR(chart.View3DOptions().ElevationValue(), c.Elevation1, 1e-9);
        EXPECT_NEAR(chart.View3DOptions().RotationValue(), c.Rotation1, 1e-9);
    }
}

TEST_F(DuvToolsMouseTest, AnotherButtonDoesNotTurn)
{
    auto* tool = new TRotateTool(&chart);
    tool->SetParentChart(&chart);
    chart.View3DOptions().SetRotation(10);
    // With the left button this half-width drag would turn the view by 45 degrees.
    Drag({0, 150}, {200, 150}, Qt::RightButton);
    EXPECT_NEAR(chart.View3DOptions().RotationValue(), 10, 1e-9);
    EXPECT_FALSE(tool->Dragging());
}

// While the pen is visible, a drag moves just an outline over the finished picture. The chart
// itself is turned and drawn once, after the release.
TEST_F(DuvToolsMouseTest, WithAVisiblePenOnlyTheBoxMovesUntilTheRelease)
{
    // The 3D view is on and painted before the reference picture is taken, so switching it on
    // cannot count as a change made by the drag.
    chart.SetView3D(true);
    Settle();
    auto* tool = new TRotateTool(&chart);
    tool->SetParentChart(&chart);
    tool->Pen().SetVisible(true);
    Settle();
    const QImage before = Buffer();
    const int drawn = draws.Count;
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, {100, 200});
    for (int i = 1; i <= 5; ++i) {
        QTest::mouseMove(host.get(), {100 + 20 * i, 200 - 10 * i});
        Settle();
        EXPECT_NE(Buffer(), before) << "move " << i;  // the box shows
    }
    EXPECT_EQ(draws.Count, drawn);
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, {200, 150});
    // This is compared before Settle: the box is already gone, but the turned chart is not drawn
    // yet. After Settle the picture would differ.
    EXPECT_TRUE(Buffer() == before);
    Settle();
    EXPECT_EQ(draws.Count, drawn + 1);
    EXPECT_TRUE(chart.AutoRepaint);
}

// The drag covers 40 of 400 pixels, a tenth of the width, which gives the 9 degrees that each tick
// then repeats.
TEST_F(DuvToolsMouseTest, InertiaKeepsTurningUntilThePress)
{
    auto* tool = new TRotateTool(&chart);
    tool->SetParentChart(&chart);
    tool->SetInertia(100);
    chart.View3DOptions().SetRotation(10);
    Drag({100, 150}, {140, 150}, Qt::LeftButton, 1);
    EXPECT_TRUE(tool->InertiaRunning());
    // The angle and the step are read right after the release, as the reference for the ticks that
    // follow.
    const double released = chart.View3DOptions().RotationValue();
    const double step = tool->RotationDelta();
    // Each tick turns by 9 degrees, so 40 ticks come full circle: look from the first on. The
    // wait only catches a timer that never fires.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chart.View3DOptions().RotationValue() != released; }, 60000));
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(2);
        Settle();
    }
    EXPECT_DOUBLE_EQ(tool->RotationDelta(), step);  // 100 never decays
    // A press alone must stop the turning, so this is checked before the button goes up again.
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, {100, 150});
    EXPECT_FALSE(tool->InertiaRunning());
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, {100, 150});
    Settle();
}

// ---------------------------------------------------------------- direct drawing

// A figure between paints is drawn on the overlay over the picture of the last paint: shown and
// taken away, it leaves no trace and nothing under it is drawn again.
TEST_F(DuvToolsMouseTest, AFigureShownAndTakenAwayOnALayerLeavesNoTrace)
{
    struct TFigure : TLayerPainter {
        explicit TFigure(TChart& c) : chart(c) {}
        // The layer calls this when it is drawn. The clear brush leaves the rectangle an outline,
        // so the picture shows through.
        void PaintLayer() override
        {
            TDuvPen pen;
            pen.SetColor(clBlue);
            chart.Canvas().Brush().SetStyle(bsClear);
            chart.Canvas().ApplyBrush(chart.Canvas().Brush());
            chart.ApplyInvertingPen(pen);
            chart.Canvas().Rectangle(30, 30, 200, 150);
            chart.Canvas().Line(10, 10, 300, 250);
            // The canvas is shared with the chart, so the pen goes back to copying; left
            // inverting, it would spoil what is drawn next.
            chart.Canvas().Pen().SetMode(pmCopy);
            chart.Canvas().ApplyPen();
        }
        TChart& chart;
    };
    const QImage before = Buffer();
    const int drawn = draws.Count;
    TFigure figure(chart);
    figure.Join(&chart, TPanelLayer::Overlay);
    ASSERT_TRUE(chart.RepaintLayer(TPanelLayer::Overlay));
    Settle();
    EXPECT_NE(Buffer(), before);
    // Leaving the layer does not by itself change the picture; the repaint of the now empty
    // overlay takes the figure away.
    figure.Join(nullptr, TPanelLayer::Overlay);
    ASSERT_TRUE(chart.RepaintLayer(TPanelLayer::Overlay));
    Settle();
    EXPECT_TRUE(Buffer() == before);
    EXPECT_EQ(draws.Count, drawn);
    // A stale picture cannot be drawn on: the chart repaints instead.
    chart.Invalidate();
    EXPECT_FALSE(chart.RepaintLayer(TPanelLayer::Overlay));
    // The pending repaint gives the layer a valid picture again, so the same call succeeds
    // afterwards.
    Settle();
    EXPECT_TRUE(chart.RepaintLayer(TPanelLayer::Overlay));
}

// A paint keeps no picture for an overlay without a figure: what lies under it is the picture
// itself. A live figure moved meanwhile, a figure that then comes on the overlay draws over the
// picture as it stands, and taken away leaves it so; the chart is drawn again at no step.
TEST_F(DuvToolsMouseTest, AFigureComingOnAnOverlayThatHadNoneDrawsOverThePictureAsItStands)
{
    struct TBox : TLayerPainter {
        TBox(TChart& c, TColor k) : chart(c), color(k) {}
        // A solid fill without an outline gives the box one colour throughout, so single pixels
        // are enough to recognise it.
        void PaintLayer() override
        {
            chart.Canvas().Brush().SetStyle(bsSolid);
            chart.Canvas().Brush().SetColor(color);
            chart.Canvas().ApplyBrush(chart.Canvas().Brush());
            chart.Canvas().Pen().SetStyle(psClear);
            chart.Canvas().ApplyPen();
            chart.Canvas().Rectangle(box.Left, box.Top, box.Right, box.Bottom);
        }
        TChart& chart;
        TColor color;
        // The test changes this between repaints; the next PaintLayer draws at the new place.
        TRect box{20, 20, 60, 60};
    };
    const QImage bare = Buffer();
    TBox live(chart, clRed), over(chart, clBlue);
    live.Join(&chart, TPanelLayer::Live);
    ASSERT_TRUE(chart.RepaintLayer(TPanelLayer::Live));
    live.box = {25, 25, 65, 65};
    ASSERT_TRUE(chart.RepaintLayer(TPanelLayer::Live));
    Settle();
    const QImage liveMoved = Buffer();
    EXPECT_NE(liveMoved, bare);
    // Counted: each drawing of the live layer, not only of the chart; the overlay draws neither.
    const int drawn = draws.Count;
    // The overlay's box overlaps the moved live one from 40 to 65 both ways. Taking it away must
    // bring back the live figure there, not the bare chart.
    over.box = {40, 40, 120, 100};
    over.Join(&chart, TPanelLayer::Overlay);
    ASSERT_TRUE(chart.RepaintLayer(TPanelLayer::Overlay));
    Settle();
    const QImage withOverlay = Buffer();
    // (30, 30) lies in the live box alone and (100, 90) in the overlay's alone, so each pixel
    // speaks for one figure.
    EXPECT_EQ(withOverlay.pixel(30, 30), liveMoved.pixel(30, 30)) << "the live figure shows beside the overlay's";
    EXPECT_NE(withOverlay.pixel(100, 90), liveMoved.pixel(100, 90)) << "the overlay's figure shows";
    over.Join(nullptr, TPanelLayer::Overlay);
    ASSERT_TRUE(chart.RepaintLayer(TPanelLayer::Overlay));
    Settle();
    EXPECT_TRUE(Buffer() == liveMoved);
    EXPECT_EQ(draws.Count, drawn);
    live.Join(nullptr, TPanelLayer::Live);
    ASSERT_TRUE(chart.RepaintLayer(TPanelLayer::Live));
    Settle();
    EXPECT_TRUE(Buffer() == bare);
}

TEST_F(DuvToolsMouseTest, TheZoomFrameMovesWithoutRedrawingTheChart)
{
    const QImage before = Buffer();
    const int drawn = draws.Count;
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, {100, 80});
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseMove(host.get(), {100 + 30 * i, 80 + 20 * i});
        Settle();
    }
    EXPECT_EQ(draws.Count, drawn);
    EXPECT_NE(Buffer(), before);
    // Back to the press point: only the last frame is left to take away.
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, {100, 80});
    Settle();
    EXPECT_FALSE(chart.Zoomed);
    EXPECT_TRUE(Buffer() == before);
}

// ---------------------------------------------------------------- pictures

TEST_F(DuvToolsMouseTest, PicturesOfTheTools)
{
    struct TCase {
        const char* Fixture;
        std::function<void()> Build;
    };
    const TCase cases[] = {
        {"chart/tools/annotation_callout.png",
         [&] {
             auto* note = new TAnnotationTool(&chart);
             note->SetParentChart(&chart);
             note->SetText("Highest bar");
             note->SetPosition(ppRightTop);
             note->Callout().Arrow().SetVisible(true);
             note->Callout().Arrow().SetColor(clRed);
             note->Callout().SetArrowHead(ahSolid);
             // The pixels are worked out once, here, from the axis values 3 and 6, so the axes
             // must already be laid out when this runs.
             note->Callout().SetXPosition(chart.BottomAxis()->CalcXPosValue(3));
             note->Callout().SetYPosition(chart.LeftAxis()->CalcYPosValue(6));
             note->Callout().SetDistance(4);
         }},
        {"chart/tools/rectangle_over_bars.png",
         [&] {
             TRectangleTool* box = AddRectangle({120, 60, 260, 170});
             box->SetText("Selected area");
             box->Shape().Brush().SetColor(clYellow);
         }},
        {"chart/tools/rotated_3d.png",
         [&] {
             chart.SetView3D(true);
             Settle();
             auto* tool = new TRotateTool(&chart);
             tool->SetParentChart(&chart);
             // 40 pixels right is 9 degrees of rotation and 20 of 300 pixels up is 6 degrees of
             // elevation.
             Drag({150, 200}, {190, 180});
         }},
    };
    // A picture that differs is reported and the loop goes on, so one run shows the result for
    // every fixture.
    for (const TCase& c : cases) EXPECT_TRUE(PictureAfter(c.Build, c.Fixture));
}

}  // namespace
