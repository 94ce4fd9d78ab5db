/*
 * Puts a chart into a shown panel host and feeds it mouse input as Qt events. Each sending method
 * resets the kept reply, sends its event to the host, and then reads back the reply RouteMouse
 * stored and the chart's cursor. Show has to come before any of them, since it makes the host that
 * receives the events.
 */
#include "chart/tools/support_MouseChart.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <ostream>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/tools/support_ToolsTest.h"

namespace toolstest {

void TAnswerChart::RouteMouse(TDuvMouseEvent& event)
{
    // Routing runs first: a copy of the reply taken earlier would miss what the chart's own
    // handling answers.
    TChart::RouteMouse(event);
    LastReply = event.Reply;
}

std::ostream& operator<<(std::ostream& out, const TAfterEvent& after)
{
    return out << (after.Cancelled ? "cancelled" : "passed on") << ", cursor " << after.Cursor;
}

void MouseChartTest::SetUp()
{
    StartToolsModules();
    chart.SetBounds(0, 0, 400, 300);
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    chart.Title()->SetVisible(false);
}

void MouseChartTest::TearDown() { host.reset(); }

void MouseChartTest::Show()
{
    host = std::make_unique<TDuvPanelHost>(chart);
    host->resize(chart.Width(), chart.Height());
    host->show();
    Settle();
    // The mouse may still stand where an earlier test left it: it starts in a corner.
    QTest::mouseMove(host.get(), QPoint(1, 1));
    Settle();
    // Moving into the corner may itself have left a reply, which must not count for the test's
    // first event.
    chart.LastReply = TEventReply::PassOn;
}

void MouseChartTest::Settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TAfterEvent MouseChartTest::After() { return {chart.Cancelled(), chart.Cursor()}; }

TAfterEvent MouseChartTest::Press(QPoint at, Qt::MouseButton button)
{
    // An event that never reaches RouteMouse then reads as passed on instead of repeating the
    // previous answer.
    chart.LastReply = TEventReply::PassOn;
    QTest::mousePress(host.get(), button, Qt::NoModifier, at);
    return After();
}

TAfterEvent MouseChartTest::Move(QPoint to)
{
    chart.LastReply = TEventReply::PassOn;
    QTest::mouseMove(host.get(), to);
    return After();
}

TAfterEvent MouseChartTest::Release(QPoint at, Qt::MouseButton button)
{
    chart.LastReply = TEventReply::PassOn;
    QTest::mouseRelease(host.get(), button, Qt::NoModifier, at);
    return After();
}

TAfterEvent MouseChartTest::Wheel(QPoint at, int delta)
{
    chart.LastReply = TEventReply::PassOn;
    // Built by hand and sent directly: delta goes in as the vertical angle, and the pixel delta
    // stays empty.
    QWheelEvent event(at, host->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(host.get(), &event);
    return After();
}

}  // namespace toolstest
