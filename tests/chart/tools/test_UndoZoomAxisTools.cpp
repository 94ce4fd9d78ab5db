// Undo zoom after the tools that move an axis for the user: every axis they moved comes back as
// it was before, automatic scaling included, whether the tool moved it before or after the zoom.
#include <gtest/gtest.h>

#include <functional>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvAxisArrowTool.h"
#include "chart/tools/DuvToolsAxisScroll.h"
#include "chart/tools/DuvToolsScrollBar.h"
#include "chart/tools/support_ToolsTest.h"

namespace {

class UndoZoomAxisToolsTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolstest::PlainChart(chart, 500, 400);
        points = new TPointSeries(&chart);
        points->SetParentChart(&chart);
        // The points run from 100 to 200 across and from 0 to 10 upwards, so an automatic bottom
        // axis spans exactly 100 to 200, the range the test expects after the undo.
        for (int i = 0; i <= 10; ++i) points->AddPointXY(100 + 10 * i, i);
        Draw();
    }
    // Drawing works out the automatic axis ranges and ChartRect, so it has to come before
    // ZoomMiddle reads the rectangle and before axis limits are compared.
    void Draw() { chart.DrawToCanvas(nullptr, chart.GetPanelRect()); }
    // A zoom over the middle of the chart rectangle, as a drag to the right makes it.
    void ZoomMiddle()
    {
        // Each side moves in by a quarter: with Left 50 and Right 450, w is 400 and the zoom runs
        // from 150 to 350.
        const TRect r = chart.ChartRect;
        const int w = r.Right - r.Left, h = r.Bottom - r.Top;
        chart.Zoom().X0 = r.Left + w / 4;
        chart.Zoom().Y0 = r.Top + h / 4;
        chart.Zoom().X1 = r.Right - w / 4;
        chart.Zoom().Y1 = r.Bottom - h / 4;
        chart.ApplyZoomRect();
        Draw();
    }

    toolstest::TModulesStarted started;
    TChart chart;
    TPointSeries* points = nullptr;
};

TEST_F(UndoZoomAxisToolsTest, EveryAxisAToolMovedComesBackAutomatic)
{
    struct TCase {
        const char* Name;
        std::function<void(TChart&)> Move;
    };
    const TCase cases[] = {
        {"scroll bar thumb",
         [](TChart& c) {
             auto* bar = new TAxisScrollBarTool(&c);
             bar->SetAxis(c.BottomAxis());
             c.DrawToCanvas(nullptr, c.GetPanelRect());
             // Both the size and the position of the bar change, so the undo has to take back two
             // moves of the same axis.
             bar->ChangeSize(true, -300);
             bar->SetPosition(bar->Position() + 100);
         }},
        {"axis arrow",
         [](TChart& c) {
             auto* arrows = new TAxisArrowTool(&c);
             arrows->SetAxis(c.BottomAxis());
             arrows->ScrollAxis(5);
         }},
        {"axis drag",
         [](TChart& c) {
             auto* drag = new TAxisScrollTool(&c);
             drag->SetParentChart(&c);
             drag->ScrollAxis(c.BottomAxis(), 20);
         }},
    };
    for (bool toolFirst : {true, false}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (toolFirst ? ", tool before the zoom" : ", tool after the zoom"));
            // The chart is shared by all six rounds and only its tools are removed, so each round
            // starts from the axes that the previous undo left.
            chart.Tools()->Clear();
            // Moved before the zoom, the axis is no longer automatic when the zoom begins, so
            // going back just to the state at that moment would not be enough.
            if (toolFirst) c.Move(chart);
            Draw();
            ZoomMiddle();
            if (!toolFirst) c.Move(chart);
            Draw();
            chart.UndoZoom();
            for (const TChartAxis* axis : {chart.BottomAxis(), chart.TopAxis(), chart.LeftAxis(), chart.RightAxis()})
                EXPECT_TRUE(axis->Automatic() && axis->AutomaticMinimum() && axis->AutomaticMaximum());
            // An automatic axis takes its limits from the points when the chart is drawn, so they
            // are compared only after this.
            Draw();
            EXPECT_DOUBLE_EQ(chart.BottomAxis()->Minimum(), 100);
            EXPECT_DOUBLE_EQ(chart.BottomAxis()->Maximum(), 200);
        }
    }
}

}  // namespace
