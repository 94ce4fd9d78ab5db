#pragma once
// A chart in a real window for the mouse tests of the interaction tools: every event goes in
// through QTest, and after each one the test reads whether the chart's own handling was cut off
// and which cursor the chart shows.
#include <gtest/gtest.h>

#include <QPoint>
#include <memory>
#include <string>

#include "chart/engine/Chart.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/tools/support_ToolsTest.h"
#include "support/TestSupport.h"

namespace toolstest {

// Keeps the final answer of each mouse event's road through the chart.
class TAnswerChart : public TChart {
public:
    TEventReply LastReply = TEventReply::PassOn;
    bool Cancelled() const { return LastReply == TEventReply::CancelChart; }

protected:
    void RouteMouse(TDuvMouseEvent& event) override;
};

// What one event left behind.
struct TAfterEvent {
    bool Cancelled;
    TCursor Cursor;
    bool operator==(const TAfterEvent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TAfterEvent& after);

// A 400 x 300 flat chart without series, legend or title, on the GDI canvas, shown offscreen.
class MouseChartTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Shows the window (after the test has built its chart) and lets it paint.
    void Show();
    static void Settle();

    TAfterEvent Press(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    TAfterEvent Move(QPoint to);
    TAfterEvent Release(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    // One wheel notch up (positive) or down per 120 of delta.
    TAfterEvent Wheel(QPoint at, int delta);

    qbtest::ScopedConfigDir config_;
    TModulesStarted modules_;
    TAnswerChart chart;
    std::unique_ptr<TDuvPanelHost> host;

private:
    TAfterEvent After();
};

}  // namespace toolstest
