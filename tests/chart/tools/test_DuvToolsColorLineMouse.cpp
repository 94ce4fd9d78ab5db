// Value lines, value bands and the picture behind the series under a real mouse and on the real
// canvas: a window shows a bar chart, QTest drags, and the tools' events, values and the
// window's picture tell what happened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "chart/tools/DuvToolsImage.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/support_ToolsWindow.h"
#include "support/TestSupport.h"

namespace {

// What the lines' and bands' events heard, in order.
struct TColorLineDragLog {
    // The tests compare this whole list with an expected one, so a missing event, an extra one and
    // a wrong order all fail.
    std::vector<std::string> Heard;
    void OnBegin(TColorLineTool*) { Heard.push_back("begin"); }
    void OnDrag(TColorLineTool*) { Heard.push_back("drag"); }
    void OnEnd(TColorLineTool*) { Heard.push_back("end"); }
    void OnResizing(TObject*) { Heard.push_back("resizing"); }
    void OnResized(TObject*) { Heard.push_back("resized"); }
    void OnDragging(TObject*) { Heard.push_back("dragging"); }
    // The position goes into the text, so one comparison tells both how many clicks were heard and
    // at which pixel.
    void OnClick(TObject*, TMouseButton, TShiftState, int x, int y)
    {
        Heard.push_back("click " + std::to_string(x) + "," + std::to_string(y));
    }
};

// The tools' window with helpers that add value lines and bands and move the mouse step by step.
class ColorLineMouseTest : public toolstest::BarChartWindowTest {
protected:
    // Unlike Move and Release, a press does not settle: whatever it posts waits for the next call
    // that handles events.
    void Press(QPoint at) { QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, at); }
    void Move(QPoint to)
    {
        // Settling lets a repaint the move asked for happen before the test reads the picture, the
        // cursor or the paint count.
        QTest::mouseMove(host.get(), to);
        Settle();
    }
    void Release(QPoint at)
    {
        QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }
    // The line is settled before it is returned, so the paint caused by adding it is over when a
    // test takes its first picture or count. On the bottom axis the line stands upright and is
    // dragged sideways; on the left axis it lies flat and is dragged up and down.
    TColorLineTool* AddLine(TChartAxis* axis, double value)
    {
        auto* line = new TColorLineTool(&chart);
        line->SetAxis(axis);
        line->SetValue(value);
        line->Pen().SetColor(clRed);
        Settle();
        return line;
    }
    // The band sits on the bottom axis, so it is an upright strip: moving along x drags it, while
    // moving along y gives it no new value. Like AddLine, it settles before it returns.
    TColorBandTool* AddBand(double start, double end)
    {
        auto* band = new TColorBandTool(&chart);
        band->SetAxis(chart.BottomAxis());
        band->SetStartValue(start);
        band->SetEndValue(end);
        band->SetColor(clYellow);
        Settle();
        return band;
    }
    // X and Y ask the axis at each call, so a pixel kept from an earlier call does not follow a
    // later change of scale or of a tool's value.
    int X(double value) const { return chart.BottomAxis()->CalcXPosValue(value); }
    int Y(double value) const { return chart.LeftAxis()->CalcYPosValue(value); }
    int MiddleY() const { return (chart.ChartRect.Top + chart.ChartRect.Bottom) / 2; }
};

// ---------------------------------------------------------------- colour line

TEST_F(ColorLineMouseTest, ADirectDragMovesOnlyTheLineAndErasesWhatItDrew)
{
    TColorLineTool* line = AddLine(chart.BottomAxis(), 1);
    const int p = X(1), y = MiddleY();
    // The picture and the count are both taken before the press, so the way back to p can be
    // compared with the state in which no drag had begun.
    const QImage before = Buffer();
    const int drawn = draws.Count;
    Press({p, y});
    for (int dx : {10, 20, 30}) {
        Move({p + dx, y});
        EXPECT_NE(Buffer(), before) << dx;
    }
    // Back where it was: every inverted line drawn has been drawn again.
    Move({p, y});
    EXPECT_TRUE(Buffer() == before);
    EXPECT_EQ(draws.Count, drawn);
    // The last move and the release share one point, so the value checked below is the one the
    // drag itself reached.
    Move({p + 25, y});
    Release({p + 25, y});
    // The release repaints once, with the line where the drag left it.
    EXPECT_EQ(draws.Count, drawn + 1);
    // The drag turned a pixel into a value; turning that value back must give the same pixel, p +
    // 25.
    EXPECT_EQ(X(line->Value()), p + 25);
    EXPECT_EQ(line->Style(), clCustom);
}

// Two settings are expected to turn the direct drag into a repainting one: DragRepaint itself, and
// an annotation with text. Both run through the same drag and must give one paint for each move.
TEST_F(ColorLineMouseTest, RepaintingDragsRedrawTheChartAtEachStep)
{
    struct TCase {
        const char* Name;
        std::function<void(TColorLineTool&)> Set;
    };
    const TCase cases[] = {
        {"DragRepaint", [](TColorLineTool& line) { line.SetDragRepaint(true); }},
        {"annotation", [](TColorLineTool& line) { line.GetAnnotation()->SetText("Limit"); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The line of the case before must go, or the press could grab that one instead.
        chart.Tools()->Clear();
        TColorLineTool* line = AddLine(chart.BottomAxis(), 1);
        c.Set(*line);
        // The paint caused by the case's setting is finished here, so it does not count as one of
        // the drag's paints.
        Settle();
        const int p = X(1), y = MiddleY() - 40;
        const int drawn = draws.Count;
        Press({p, y});
        // The moves end at p + 15, p + 30 and p + 45. Each one settles by itself, so their
        // repaints cannot merge into one and the count rises by three before the button is let go.
        for (int i = 1; i <= 3; ++i) Move({p + 15 * i, y});
        EXPECT_EQ(draws.Count, drawn + 3);
        Release({p + 45, y});
        EXPECT_EQ(X(line->Value()), p + 45);
    }
}

// This also fixes how near a press must be: 3 pixels beside the line starts nothing, 2 pixels
// still grabs it.
TEST_F(ColorLineMouseTest, DragEventsComeOnceAtTheStartAtEachStepAndOnceAtTheEnd)
{
    TColorLineTool* line = AddLine(chart.BottomAxis(), 2);
    TColorLineDragLog log;
    line->OnBeginDragLine = {&log, &TColorLineDragLog::OnBegin};
    line->OnDragLine = {&log, &TColorLineDragLog::OnDrag};
    line->OnEndDragLine = {&log, &TColorLineDragLog::OnEnd};
    // A press beside the line starts nothing.
    Drag({X(2) + 3, MiddleY()}, {X(2) + 40, MiddleY()});
    EXPECT_TRUE(log.Heard.empty());
    Drag({X(2) + 2, MiddleY()}, {X(2) + 40, MiddleY()});
    // Comparing the full list shows that the press gives no second begin and the release no
    // further drag.
    EXPECT_EQ(log.Heard, (std::vector<std::string>{"begin", "drag", "drag", "drag", "drag", "end"}));
}

// A line on the bottom axis is expected to show crHSplit and one on the left axis crVSplit, since
// the first moves sideways and the second up and down.
TEST_F(ColorLineMouseTest, TheSplitCursorShowsOverTheLine)
{
    struct TCase {
        bool Vertical;
        TCursor Cursor;
    };
    for (const TCase c : {TCase{false, crHSplit}, TCase{true, crVSplit}}) {
        SCOPED_TRACE(c.Vertical);
        chart.Tools()->Clear();
        // The cursor left by the case before is put back, so it cannot pass for one set by this
        // line.
        chart.SetCursor(crDefault);
        AddLine(c.Vertical ? chart.LeftAxis() : chart.BottomAxis(), 3);
        const QPoint on = c.Vertical ? QPoint(200, Y(3)) : QPoint(X(3), MiddleY());
        // The mouse first stops 10 pixels off, at right angles to the line, so the cursor seen
        // next comes from reaching the line.
        Move(on + QPoint(c.Vertical ? 0 : 10, c.Vertical ? 10 : 0));
        EXPECT_NE(chart.Cursor(), c.Cursor);
        Move(on);
        EXPECT_EQ(chart.Cursor(), c.Cursor);
    }
}

TEST_F(ColorLineMouseTest, WithoutNoLimitDragTheLineStopsAtTheAxisEnd)
{
    for (bool noLimit : {false, true}) {
        SCOPED_TRACE(noLimit);
        chart.Tools()->Clear();
        TColorLineTool* line = AddLine(chart.BottomAxis(), 3);
        line->SetNoLimitDrag(noLimit);
        const TChartAxis& axis = *chart.BottomAxis();
        // The drag ends 30 pixels past the axis end, so both settings get the same mouse path and
        // differ only in where the line stops.
        Drag({X(3), MiddleY()}, {axis.PixelEnd + 30, MiddleY()});
        // Free, the line passes the axis maximum; limited, it must hold exactly the value that
        // belongs to the axis end pixel.
        if (noLimit)
            EXPECT_GT(line->Value(), axis.Maximum());
        else
            EXPECT_DOUBLE_EQ(line->Value(), axis.CalcPosPoint(axis.PixelEnd));
    }
}

// ---------------------------------------------------------------- colour band

TEST_F(ColorLineMouseTest, DraggingTheBandKeepsItsWidthAndStopsAtTheAxisEnd)
{
    TColorBandTool* band = AddBand(1, 2);
    band->SetNoLimitDrag(false);
    TColorLineDragLog log;
    band->OnDragging = {&log, &TColorLineDragLog::OnDragging};
    const TChartAxis& axis = *chart.BottomAxis();
    const int from = X(1.5);
    Drag({from, MiddleY()}, {axis.PixelEnd + 60, MiddleY()});
    // The events are counted on a drag that runs past the end, so steps in which the band is held
    // back are heard too.
    EXPECT_EQ(log.Heard.size(), 4u);
    // Start and end are recomputed while dragging, so the width of 1 is compared with a small
    // tolerance.
    EXPECT_NEAR(band->EndValue() - band->StartValue(), 1, 1e-9);
    EXPECT_NEAR(band->EndValue(), axis.CalcPosPoint(axis.PixelEnd), 1e-9);
    // With NoLimitDrag the band leaves the axis.
    band->SetNoLimitDrag(true);
    Settle();
    // The band has moved since AddBand, so its middle is found again from its present start.
    Drag({X(band->StartValue() + 0.5), MiddleY()}, {X(band->StartValue() + 0.5) + 80, MiddleY()});
    // The width is 1, so a start above Maximum - 1 means that the end lies beyond the maximum,
    // which the limited drag did not allow.
    EXPECT_GT(band->StartValue(), axis.Maximum() - 1);
    EXPECT_NEAR(band->EndValue() - band->StartValue(), 1, 1e-9);
}

TEST_F(ColorLineMouseTest, OnlyADragThatMovesTheBandTellsOfAChange)
{
    TColorBandTool* band = AddBand(1, 2);
    struct TChanges {
        int Count = 0;
        void On(TObject*) { ++Count; }
    } changes;
    band->OnBandChange = {&changes, &TChanges::On};
    const QPoint inside(X(1.5), MiddleY());
    // A click and a drag along the band come first: both press and release on it, yet neither may
    // count as a change.
    QTest::mouseClick(host.get(), Qt::LeftButton, Qt::NoModifier, inside);
    Press(inside);
    Move(inside + QPoint(0, 20));  // along the band: no new value
    Release(inside + QPoint(0, 20));
    EXPECT_EQ(changes.Count, 0);
    // The drag is made in a single step, which keeps the expected count at one change for each
    // end.
    Drag(inside, inside + QPoint(30, 0), Qt::LeftButton, 1);
    // The start and then the end moved.
    EXPECT_EQ(changes.Count, 2);
}

TEST_F(ColorLineMouseTest, AResizableStartEdgeDragsAndTheBandFollows)
{
    TColorBandTool* band = AddBand(1, 3);
    TColorLineDragLog log;
    band->OnResizing = {&log, &TColorLineDragLog::OnResizing};
    band->OnResized = {&log, &TColorLineDragLog::OnResized};
    // Not resizable: a press on the edge drags the whole band.
    Drag({X(1) + 1, MiddleY()}, {X(1) + 1 - 30, MiddleY()});
    EXPECT_TRUE(log.Heard.empty());
    // The band went from 1 to 3, so a drag of the whole band leaves a width of 2; a moved edge
    // alone would have changed it.
    EXPECT_NEAR(band->EndValue() - band->StartValue(), 2, 1e-9);
    band->SetResizeStart(true);
    Settle();
    // The first drag shifted the band, so both ends are read again before the edge is grabbed.
    const double end = band->EndValue();
    const int start = X(band->StartValue());
    Drag({start, MiddleY()}, {start - 40, MiddleY()});
    EXPECT_EQ(log.Heard, (std::vector<std::string>{"resizing", "resizing", "resizing", "resizing", "resized"}));
    EXPECT_EQ(X(band->StartValue()), start - 40);
    // Resizing must leave the other end untouched, hence the exact comparison instead of a
    // tolerance.
    EXPECT_DOUBLE_EQ(band->EndValue(), end);
    // The edge has a line object of its own, whose value must agree with the band's start after
    // the drag.
    EXPECT_DOUBLE_EQ(band->StartLine().Value(), band->StartValue());
}

TEST_F(ColorLineMouseTest, ClicksAndTheHandCursorBelongToTheBandOnly)
{
    TColorBandTool* band = AddBand(1, 2);
    band->SetAllowDrag(false);
    TColorLineDragLog log;
    band->OnClick = {&log, &TColorLineDragLog::OnClick};
    const QPoint inside(X(1.5), MiddleY()), outside(X(3), MiddleY());
    // The outside click comes first: had the band heard it, the list below would hold two entries.
    QTest::mouseClick(host.get(), Qt::LeftButton, Qt::NoModifier, outside);
    QTest::mouseClick(host.get(), Qt::LeftButton, Qt::NoModifier, inside);
    Settle();
    EXPECT_EQ(log.Heard, std::vector<std::string>{"click " + std::to_string(inside.x()) + "," + std::to_string(inside.y())});
    // Neither draggable nor with a cursor of its own: no hand.
    Move(inside);
    EXPECT_NE(chart.Cursor(), crHandPoint);
    band->SetAllowDrag(true);
    // The mouse leaves the band before it enters again, so the new setting is tested on a fresh
    // entry.
    Move(outside);
    EXPECT_NE(chart.Cursor(), crHandPoint);
    Move(inside);
    EXPECT_EQ(chart.Cursor(), crHandPoint);
    band->SetCursor(crCross);
    Move(outside);
    Move(inside);
    EXPECT_EQ(chart.Cursor(), crCross);
}

TEST_F(ColorLineMouseTest, TheChartsZoomDragPassesOverTheBand)
{
    TColorBandTool* band = AddBand(2, 3);
    const int y = MiddleY();
    Press({X(0.5), y - 50});
    Move({X(1.2), y});
    // Without a running zoom drag the checks below would say nothing about who gets the move, so
    // the test stops here.
    ASSERT_TRUE(chart.Zoom().Active);
    Move({X(2.5), y + 30});
    // The band shows its cursor but leaves the move to the zoom frame.
    EXPECT_EQ(chart.Zoom().X1, X(2.5));
    EXPECT_EQ(chart.Zoom().Y1, y + 30);
    Release({X(2.5), y + 30});
    EXPECT_TRUE(chart.Zoomed);
    // The zoom drag ended over the band; the band must not have taken the button for a drag of its
    // own.
    EXPECT_FALSE(band->Dragging());
}

// The GDI+ canvas blends by itself: the band shows the background through it, and what is
// drawn after the band is drawn opaque again.
TEST_F(ColorLineMouseTest, ATransparentBandBlendsOnTheSmoothCanvasToo)
{
    host.reset();
    chart.ReplaceCanvas(std::make_unique<TGDIPlusCanvas>(), "TGDIPlusCanvas");
    chart.SetColor(clWhite);
    chart.Walls()->Back()->SetTransparent(true);
    bars->SetSeriesColor(clBlue);
    bars->SetMarksVisible(false);
    TColorBandTool* band = AddBand(0.5, 1.5);
    // With the edge lines hidden, the band's fill is all that it adds to the picture.
    band->Pen().SetVisible(false);
    band->SetColor(clRed);
    band->SetTransparency(50);
    const TRect panel = chart.GetPanelRect();
    const std::unique_ptr<QImage> picture = chart.RenderBitmap(clWhite, panel, 0);
    ASSERT_TRUE(picture);
    const QRgb open = picture->pixel(X(0.75), Y(5.8));
    // The first pixel lies in the band above the bar, the second on the bar itself. The bar is
    // drawn after the band, so it shows whether the blending was switched off again.
    const QRgb onBar = picture->pixel(X(1), Y(2));
    EXPECT_NEAR(qRed(open), 255, 8);
    // Half of red (255, 0, 0) over white (255, 255, 255) gives 255 for red and 127.5 for green and
    // blue, so about 128 is expected.
    EXPECT_NEAR(qGreen(open), 128, 12);
    EXPECT_NEAR(qBlue(open), 128, 12);
    // The mask drops the alpha byte. The bar must be pure blue, as any blending left on would mix
    // in what lies below.
    EXPECT_EQ(onBar & 0xFFFFFF, 0x0000FFu);
}

// ---------------------------------------------------------------- pictures

QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The product comes before the division because these are integers: x / width alone would be 0
    // throughout. For a 30 x 20 picture red runs from 40 to 40 + 5800 / 30 = 233 and blue from 220
    // down to 220 - 2850 / 20 = 78, both within a byte.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(40 + x * 200 / width, 90, 220 - y * 150 / height));
    return image;
}

// The cases share one chart and each is compared with its own stored picture.
TEST_F(ColorLineMouseTest, PicturesOfTheValueTools)
{
    struct TCase {
        const char* Fixture;
        std::function<void()> Build;
    };
    const TCase cases[] = {
        {"chart/tools/band_transparent_gradient.png",
         [&] {
             TColorBandTool* band = AddBand(0.6, 2.4);
             band->SetTransparency(50);
             band->Gradient()->SetVisible(true);
             band->Gradient()->SetStartColor(clYellow);
             band->Gradient()->SetEndColor(clRed);
             band->Gradient()->SetDirection(gdLeftRight);
         }},
        {"chart/tools/band_picture.png",
         [&] {
             TColorBandTool* band = AddBand(2.6, 3.8);
             band->SetDrawBehind(false);
             const QImage picture = Gradient(30, 20);
             band->GetPicture()->SetGraphic(&picture);
         }},
        {"chart/tools/colorline_3d_frame.png",
         [&] {
             chart.SetView3D(true);
             TColorLineTool* line = AddLine(chart.BottomAxis(), 2.5);
             line->SetDragRepaint(true);
             line->Pen().SetWidth(2);
         }},
        {"chart/tools/image_behind_points.png",
         [&] {
             bars->SetActive(false);
             auto* points = new TPointSeries(&chart);
             points->SetParentChart(&chart);
             // The values repeat 1, 3, 5, 2, 4: for i = 2, 14 % 5 + 1 = 5.
             for (int i = 0; i <= 10; ++i) points->AddPointXY(i, (i * 7) % 5 + 1);
             auto* image = new TChartImageTool(&chart);
             image->SetParentChart(&chart);
             image->SetSeries(points);
             const QImage picture = Gradient(40, 30);
             image->Picture()->SetGraphic(&picture);
             image->Pen().SetVisible(true);
         }},
    };
    for (const TCase& c : cases) {
        // The last case adds a point series and switches the bars off; both are undone before each
        // build, so that a case does not depend on its place in the list.
        chart.RemoveAndFreeSeries(&TPointSeries::StaticClass());
        bars->SetActive(true);
        EXPECT_TRUE(PictureAfter(c.Build, c.Fixture));
    }
}

}  // namespace
