// The chart's own scroll bars and the axis scroll tool driven through a window with the mouse
// held, moved and released as a user does, and the picture they make.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/DuvLegendScrollBar.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/support_ToolsWindow.h"

namespace {

// Milliseconds long enough for any busy machine: a wait this long only catches what never comes.
constexpr int kHangMs = 60000;

QPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// The bar chart window with points from x 100 to 200 instead of the bars.
class ScrollBarWindowTest : public toolstest::BarChartWindowTest {
protected:
    void SetUp() override
    {
        BarChartWindowTest::SetUp();
        bars->SetActive(false);
        points = new TPointSeries(&chart);
        points->SetParentChart(&chart);
        for (int i = 0; i <= 10; ++i) points->AddPointXY(100 + 10 * i, i);
        bar = new TAxisScrollBarTool(&chart);
        bar->SetAxis(chart.BottomAxis());
        bar->SetSize(14);
        chart.BottomAxis()->SetRange(125, 150);
        Settle();
    }
    TScrollBarGeometry Geometry() const { return bar->Geometry(bar->Bounds()); }

    TPointSeries* points = nullptr;
    TAxisScrollBarTool* bar = nullptr;
};

TEST_F(ScrollBarWindowTest, DraggingTheThumbScrollsTheAxis)
{
    ASSERT_EQ(bar->GetPageSize(), 250);
    ASSERT_EQ(bar->Position(), 250);
    const TScrollBarGeometry g = Geometry();
    const int track = g.Track.Right - g.Track.Left;
    const QPoint from((bar->DrawnThumb().Start + bar->DrawnThumb().End) / 2, (g.Bar.Top + g.Bar.Bottom) / 2);
    // 250 units along the track, to the nearest pixel.
    const int dx = static_cast<int>(std::lround(250.0 * track / 1000));
    Drag(from, from + QPoint(dx, 0), Qt::LeftButton, 5);
    // A pixel is 1000 / track units; each step rounds to a unit.
    const double tolerance = 100.0 * (1000.0 / track + 3) / 1000;
    EXPECT_NEAR(chart.BottomAxis()->Minimum(), 150, tolerance);
    EXPECT_NEAR(chart.BottomAxis()->Maximum(), 175, tolerance);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Maximum() - chart.BottomAxis()->Minimum(), 25);
}

TEST_F(ScrollBarWindowTest, HoldingAnArrowRepeatsAfterTheDelayThenQuickly)
{
    bar->SetInitialDelay(400);
    const QPoint arrow = Centre(Geometry().Increase);
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, arrow);
    EXPECT_EQ(bar->Position(), 251);
    ASSERT_NE(bar->RepeatTimer(), nullptr);
    EXPECT_EQ(bar->RepeatTimer()->interval(), 400);
    QTest::qWait(150);
    // Not before the delay: while the timer still waits it out (a busy machine may have held this
    // thread past it) the press has moved once.
    if (bar->RepeatTimer()->interval() == 400) {
        EXPECT_EQ(bar->Position(), 251);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->Position() >= 254; }, kHangMs));
    EXPECT_EQ(bar->RepeatTimer()->interval(), 50);
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, arrow);
    const int released = bar->Position();
    EXPECT_FALSE(bar->RepeatTimer()->isActive());
    QTest::qWait(150);
    EXPECT_EQ(bar->Position(), released);
}

TEST_F(ScrollBarWindowTest, HoldingTheDecreaseArrowAtOneMovesOnceThenStops)
{
    bar->SetInitialDelay(100);
    chart.BottomAxis()->SetRange(100.1, 125.1);
    Settle();
    ASSERT_EQ(bar->Position(), 1);
    const QPoint arrow = Centre(Geometry().Decrease);
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, arrow);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_TRUE(bar->RepeatTimer()->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->RepeatTimer()->isActive(); }, kHangMs));
    EXPECT_EQ(bar->Position(), 0);
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, arrow);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Minimum(), 100);
}

TEST_F(ScrollBarWindowTest, HoveringAnArrowOutlinesItAndLeavingRestoresThePicture)
{
    const QImage before = Buffer();
    const int paints = draws.Count;
    const QPoint arrow = Centre(Geometry().Increase);
    // Only the arrow's place is asked to be painted again, yet every pixel that changed.
    const long window = 400L * 300L;
    host->Clear();
    QTest::mouseMove(host.get(), arrow);
    Settle();
    EXPECT_TRUE(bar->IncreaseHot());
    const QImage hot = Buffer();
    EXPECT_NE(hot, before);
    EXPECT_GT(host->Asked, 0);
    EXPECT_LT(host->Asked, window / 50);
    EXPECT_EQ(host->ChangedOutsideAsked(before, hot), 0);
    host->Clear();
    QTest::mouseMove(host.get(), QPoint(151, 101));
    Settle();
    EXPECT_FALSE(bar->IncreaseHot());
    EXPECT_EQ(Buffer(), before);
    EXPECT_GT(host->Asked, 0);
    EXPECT_LT(host->Asked, window / 50);
    EXPECT_EQ(host->ChangedOutsideAsked(hot, Buffer()), 0);
    // Drawn straight on the picture, not by repainting the chart.
    EXPECT_EQ(draws.Count, paints);
}

TEST_F(ScrollBarWindowTest, ThumbEdgesShowTheSplitCursorAndResizeTheRange)
{
    const TScrollBarGeometry g = Geometry();
    const int y = (g.Bar.Top + g.Bar.Bottom) / 2;
    const QPoint end(bar->DrawnThumb().End, y);
    QTest::mouseMove(host.get(), end);
    Settle();
    EXPECT_EQ(chart.Cursor(), crHSplit);
    const double before = chart.BottomAxis()->Minimum();
    Drag(end, end + QPoint(20, 0));
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Minimum(), before);
    EXPECT_GT(chart.BottomAxis()->Maximum(), 150);
    // The start edge dragged far past the end stops short of it.
    const QPoint start(bar->DrawnThumb().Start, y);
    Drag(start, start + QPoint(200, 0), Qt::LeftButton, 10);
    EXPECT_LT(chart.BottomAxis()->Minimum(), chart.BottomAxis()->Maximum());
}

TEST_F(ScrollBarWindowTest, PressingTheAxisScrollsItByDrag)
{
    bar->SetActive(false);
    auto* scroll = new TAxisScrollTool(&chart);
    scroll->SetParentChart(&chart);
    chart.BottomAxis()->SetRange(100, 200);
    Settle();
    const TRect axis = chart.BottomAxis()->OccupiedRect();
    const QPoint from = Centre(axis);
    Drag(from, from + QPoint(40, 0));
    EXPECT_LT(chart.BottomAxis()->Minimum(), 100);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Maximum() - chart.BottomAxis()->Minimum(), 100);
    // A press inside the chart is the chart's zoom, not the tool's.
    const double minimum = chart.BottomAxis()->Minimum();
    Drag({150, 100}, {250, 160});
    EXPECT_NE(chart.BottomAxis()->Minimum(), minimum);
    EXPECT_EQ(scroll->DraggedAxis(), nullptr);
}

TEST_F(ScrollBarWindowTest, TheToolsAsAPersonSeesThem)
{
    EXPECT_TRUE(PictureAfter(
        [this] {
            points->SetActive(false);
            bars->SetActive(true);
            chart.Legend()->SetVisible(true);
            chart.Legend()->SetLegendStyle(lsValues);
            chart.Legend()->SetMaxNumRows(3);
            for (double v : {7.0, 3.0, 5.0, 8.0, 1.0}) bars->AddPointY(v);
            auto* axisBar = new TAxisScrollBarTool(&chart);
            axisBar->SetAxis(chart.BottomAxis());
            axisBar->SetSize(12);
            chart.BottomAxis()->SetRange(1.5, 6.5);
            auto* legendBar = new TLegendScrollBar(&chart);
            legendBar->SetParentChart(&chart);
            legendBar->SetSize(10);
            auto* bands = new TGridBandTool(&chart);
            bands->SetAxis(chart.LeftAxis());
            bands->Band1()->SetColor(0xF0E0D0);
            bands->Band2()->SetColor(clWhite);
        },
        "chart/tools/scrollbars_gridbands.png"));
}

// A rotated 3D chart with a cursor, zoomed by a drag, its axis scroll bar dragged and the mouse
// moved over it: after each step the window shows what a whole repaint shows (no line left over
// from a picture drawn before), on the plain and the smooth canvas.
class RotatedChartWindowTest : public toolstest::ChartWindowTest {};

TEST_F(RotatedChartWindowTest, ZoomScrollAndCursorLeaveNoStrayLines)
{
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth canvas" : "plain canvas");
        chart.Tools()->Clear();
        chart.RemoveAndFreeSeries(nullptr);
        if (smooth) chart.ReplaceCanvas(std::make_unique<TGDIPlusCanvas>(), "TGDIPlusCanvas");
        auto* line = new TLineSeries(&chart);
        line->SetParentChart(&chart);
        for (int i = 0; i <= 20; ++i) line->AddPointXY(i, (i * 7) % 11);
        chart.SetView3D(true);
        chart.View3DOptions().SetOrthogonal(false);
        chart.View3DOptions().SetRotation(330);
        chart.View3DOptions().SetElevation(340);
        auto* cursor = new TCursorTool(&chart);
        cursor->SetParentChart(&chart);
        cursor->SetSeries(line);
        cursor->SetFollowMouse(true);
        auto* bar = new TAxisScrollBarTool(&chart);
        bar->SetParentChart(&chart);
        bar->SetAxis(chart.BottomAxis());
        chart.BottomAxis()->SetAutomatic(true);
        chart.LeftAxis()->SetAutomatic(true);
        Settle();
        host->repaint();
        Settle();

        Drag({120, 80}, {260, 200}, Qt::LeftButton, 6);
        ASSERT_GT(chart.BottomAxis()->Minimum(), 0) << "the drag zooms";
        EXPECT_EQ(DiffersFromAWholeRepaint(), 0) << "after the zoom";
        const double zoomed = chart.BottomAxis()->Minimum();
        const TScrollBarGeometry g = bar->Geometry(bar->Bounds());
        const QPoint thumb((bar->DrawnThumb().Start + bar->DrawnThumb().End) / 2, (g.Bar.Top + g.Bar.Bottom) / 2);
        Drag(thumb, thumb + QPoint(60, 0), Qt::LeftButton, 6);
        ASSERT_GT(chart.BottomAxis()->Minimum(), zoomed) << "the thumb's drag scrolls";
        EXPECT_EQ(DiffersFromAWholeRepaint(), 0) << "after the scroll bar's drag";
        for (const QPoint at : {QPoint(200, 150), QPoint(90, 60), QPoint(330, 230)}) {
            QTest::mouseMove(host.get(), at);
            Settle();
            EXPECT_EQ(DiffersFromAWholeRepaint(), 0) << "the cursor moved to " << at.x() << "," << at.y();
        }
    }
}

}  // namespace
