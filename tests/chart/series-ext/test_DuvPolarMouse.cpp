// Polar series under a real mouse: a drag on the chart zooms through the series' own
// screen-to-value mappings, not the axes'.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/series-ext/DuvPolar.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "support/TestSupport.h"

namespace {

// Checks that dragging a rectangle over a polar chart sets the axes to the values the series
// itself gives for the two corners. The chart is shown in a real widget, and Settle runs the event
// loop after showing it and after the drag so that pending events are handled. The expected values
// are taken before the drag, and the axis limits are compared with them afterwards.
void Settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(PolarMouse, ZoomTakesTheSeriesOwnValues)
{
    seriesexttest::StartSeriesExtModules();
    qbtest::ScopedConfigDir config;
    TChart chart;
    chart.SetBounds(0, 0, 400, 300);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    auto* polar = new TPolarSeries(&chart);
    polar->SetParentChart(&chart);
    // Eight points at 45 degree steps go round the circle once, with radii from 10 to 45.
    for (int i = 0; i < 8; ++i) polar->AddAngleRadius(i * 45, 10 + 5 * i);
    auto host = std::make_unique<TDuvPanelHost>(chart);
    host->show();
    Settle();
    ASSERT_TRUE(polar->ZoomsByOwnValues);
    ASSERT_TRUE(polar->CanZoomAxes());
    const QPoint from{120, 90}, to{260, 200};
    // Read before the drag, because the zoom gives the axes new ranges, and mappings asked
    // afterwards might answer for those.
    const double y0 = polar->ScreenToYValue(from.y()), y1 = polar->ScreenToYValue(to.y());
    const double x0 = polar->ScreenToXValue(from.x()), x1 = polar->ScreenToXValue(to.x());
    // The mappings give absolute values.
    EXPECT_GE(std::min({x0, x1, y0, y1}), 0);
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, from);
    // The drag goes through the halfway pixel, 190,145, before it reaches the end, as a hand would
    // move it.
    QTest::mouseMove(host.get(), (from + to) / 2);
    QTest::mouseMove(host.get(), to);
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, to);
    Settle();
    ASSERT_TRUE(chart.Zoomed);
    // The series' values need not grow along with the pixels, so the smaller one is taken as the
    // minimum whichever corner it came from.
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->Minimum(), std::min(y0, y1));
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->Maximum(), std::max(y0, y1));
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Minimum(), std::min(x0, x1));
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Maximum(), std::max(x0, x1));
    // The widget works on the chart, so it goes first, while the chart still exists.
    host.reset();
}

}  // namespace
