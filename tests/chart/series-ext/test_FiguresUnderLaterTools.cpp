// Figures that move between paints (a gauge's needle, a cursor, the nearest point's mark, a
// colour line, a draw line's rubber band, the zoom frame, a pie slice's outline) under a box a
// tool draws after them: after each step the window shows what a whole repaint shows, on the
// plain and the smooth canvas.
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series-ext/DuvGauges.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesPie.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/DuvDrawLineTool.h"
#include "chart/tools/DuvPieTool.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "chart/tools/DuvToolsNearest.h"
#include "chart/tools/support_ToolsWindow.h"

namespace {

class FiguresUnderLaterToolsTest : public toolstest::ChartWindowTest {
public:
    // The cases reach the chart, its window and the steps below.
    using ChartWindowTest::chart;
    using ChartWindowTest::host;
    using ChartWindowTest::Settle;
    using ChartWindowTest::DiffersFromAWholeRepaint;

    void Fill() override { seriesexttest::StartSeriesExtModules(); }
    TLineSeries* AddLine()
    {
        auto* line = new TLineSeries(&chart);
        line->SetParentChart(&chart);
        for (int i = 0; i <= 40; ++i) line->AddPointXY(i, 50 + 40 * std::sin(i / 4.0));
        return line;
    }
    // An opaque box drawn after the tools made before it, over the middle of the plot.
    void AddBox()
    {
        auto* box = new TRectangleTool(&chart);
        box->SetParentChart(&chart);
        box->SetAllowDrag(false);
        box->SetAllowResize(false);
        box->Shape().SetColor(clYellow);
        box->SetLeft(140);
        box->SetTop(90);
        box->SetWidth(110);
        box->SetHeight(90);
    }
    void Press(QPoint at) { QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, at); }
    void MoveTo(QPoint at)
    {
        QTest::mouseMove(host.get(), at);
        Settle();
    }
    int X(double value) const { return chart.BottomAxis()->CalcPosValue(value); }
    int MiddleY() const { return (chart.ChartRect.Top + chart.ChartRect.Bottom) / 2; }
};

struct TFigureCase {
    const char* Name;
    std::function<void(FiguresUnderLaterToolsTest&)> Make;
    // Moves the figure (the mouse button may stay down) onto and across the box.
    std::function<void(FiguresUnderLaterToolsTest&)> Step;
};

}  // namespace

// Inverted over the box, a figure would show on top of it; inverted away under it, it would
// leave the box's pixels inverted.
TEST_F(FiguresUnderLaterToolsTest, AFigureMovedUnderALaterToolLooksAsAfterAWholeRepaint)
{
    using F = FiguresUnderLaterToolsTest;
    const TFigureCase cases[] = {
        {"gauge needle",
         [](F& t) {
             auto* gauge = new TGaugeSeries(&t.chart);
             gauge->SetParentChart(&t.chart);
             gauge->Pen().SetWidth(3);
             gauge->SetValue(10);
         },
         [](F& t) {
             auto* gauge = static_cast<TGaugeSeries*>(t.chart.GetSeries(0));
             for (const double value : {50.0, 60.0, 90.0}) {
                 gauge->SetValue(value);
                 F::Settle();
             }
         }},
        {"cursor following the mouse",
         [](F& t) {
             t.AddLine();
             auto* cursor = new TCursorTool(&t.chart);
             cursor->SetParentChart(&t.chart);
             cursor->SetFollowMouse(true);
         },
         [](F& t) {
             for (const QPoint at : {QPoint(100, 60), QPoint(200, 140), QPoint(230, 120)}) t.MoveTo(at);
         }},
        {"nearest point, inverted",
         [](F& t) {
             auto* nearest = new TNearestTool(&t.chart);
             nearest->SetParentChart(&t.chart);
             nearest->SetSeries(t.AddLine());
             nearest->SetFullRepaint(false);
             nearest->SetDrawLine(true);
         },
         [](F& t) {
             for (const QPoint at : {QPoint(100, 60), QPoint(200, 140), QPoint(230, 120)}) t.MoveTo(at);
         }},
        {"colour line dragged",
         [](F& t) {
             t.AddLine();
             auto* line = new TColorLineTool(&t.chart);
             line->SetParentChart(&t.chart);
             line->SetAxis(t.chart.BottomAxis());
             line->SetValue(8);
             line->Pen().SetColor(clRed);
         },
         [](F& t) {
             t.Press({t.X(8), t.MiddleY()});
             for (const int dx : {60, 110, 130}) t.MoveTo({t.X(8) + dx, t.MiddleY()});
         }},
        {"draw line rubber band",
         [](F& t) {
             t.AddLine();
             (new TDrawLineTool(&t.chart))->SetParentChart(&t.chart);
         },
         [](F& t) {
             t.Press({100, 60});
             for (const QPoint at : {QPoint(200, 140), QPoint(290, 170)}) t.MoveTo(at);
         }},
        {"zoom frame", [](F& t) { t.AddLine(); },
         [](F& t) {
             // The mouse stays off the box; the frame's right edge crosses it.
             t.Press({100, 60});
             for (const QPoint at : {QPoint(180, 200), QPoint(200, 220)}) t.MoveTo(at);
             EXPECT_TRUE(t.chart.Zoom().Active);
         }},
        {"pie slice outlined",
         [](F& t) {
             auto* pie = new TPieSeries(&t.chart);
             pie->SetParentChart(&t.chart);
             for (const double v : {3.0, 5.0, 2.0, 6.0}) pie->AddPointY(v);
             auto* outline = new TPieTool(&t.chart);
             outline->SetParentChart(&t.chart);
             outline->SetStyle(ptFocus);
             outline->SetSeries(pie);
         },
         [](F& t) {
             // From outside the pie onto one slice beside the box: its outline runs to the
             // centre, under the box.
             for (const QPoint at : {QPoint(5, 5), QPoint(300, 150)}) t.MoveTo(at);
         }},
    };
    for (const bool smooth : {false, true}) {
        for (const TFigureCase& c : cases) {
            SCOPED_TRACE(std::string(smooth ? "smooth canvas, " : "plain canvas, ") + c.Name);
            chart.Tools()->Clear();
            chart.RemoveAndFreeSeries(nullptr);
            chart.UndoZoom();
            if (smooth)
                chart.ReplaceCanvas(std::make_unique<TGDIPlusCanvas>(), "TGDIPlusCanvas");
            else
                chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
            c.Make(*this);
            AddBox();
            chart.Invalidate();
            host->repaint();
            Settle();
            c.Step(*this);
            EXPECT_EQ(DiffersFromAWholeRepaint(), 0);
            QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, {230, 160});
            Settle();
        }
    }
}
