#pragma once
// The window the tools' mouse tests drive: a 400 x 300 flat bar chart (3, 5, 2, 6, 4) without
// legend on the GDI canvas, whose picture tools may draw on between paints.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <functional>
#include <memory>
#include <string>

#include "chart/engine/Chart.h"
#include "platform/ui/Controls.h"
#include "support/TestSupport.h"

class TBarSeries;
class TDuvPanelHost;

namespace toolstest {

// Counts the chart's finished drawings.
struct TDrawCounter {
    int Count = 0;
    void On(TObject*) { ++Count; }
};

class BarChartWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lets the window handle what is pending (paints included).
    static void Settle();
    // The picture of the last paint as it is now.
    QImage Buffer() const;
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton, int steps = 4);
    // The picture a flat chart without tools shows after build, against a fixture.
    testing::AssertionResult PictureAfter(const std::function<void()>& build, const std::string& fixture);

    qbtest::ScopedConfigDir config_;
    TChart chart;
    TBarSeries* bars = nullptr;
    TDrawCounter draws;
    std::unique_ptr<TDuvPanelHost> host;
};

}  // namespace toolstest
