#pragma once
// The windows the tools' mouse tests drive: a 400 x 300 flat chart without legend on the GDI
// canvas, whose picture tools may draw on between paints; the bar chart shows 3, 5, 2, 6, 4.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <functional>
#include <memory>
#include <string>

#include "chart/engine/Chart.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "platform/ui/Controls.h"
#include "support/TestSupport.h"

class TBarSeries;

namespace toolstest {

// Counts the chart's finished drawings.
struct TDrawCounter {
    int Count = 0;
    void On(TObject*) { ++Count; }
};

// A host that counts the window area the panel asks to be painted again: offscreen every paint
// covers the whole window, so only the request shows how much a change costs.
class TAskedHost : public TDuvPanelHost {
public:
    using TDuvPanelHost::TDuvPanelHost;
    void RepaintWindow() override;
    void RepaintWindowPart(const QRegion& part) override;
    // Forgets what was asked.
    void Clear();
    // Pixels in which the pictures differ outside what was asked for: shown late or never.
    long ChangedOutsideAsked(const QImage& before, const QImage& after) const;
    long Asked = 0;
    QRegion Place;
};

// A 400 x 300 flat chart without legend on the GDI canvas in a shown window; Fill adds what the
// test needs before the window shows.
class ChartWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual void Fill() {}

    // Lets the window handle what is pending (paints included).
    static void Settle();
    // The picture of the last paint as it is now.
    QImage Buffer() const;
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton, int steps = 4);
    // What the window shows now.
    QImage Shown() const;
    // The pixels in which the window differs from a whole repaint of the chart (which it does).
    int DiffersFromAWholeRepaint();

    qbtest::ScopedConfigDir config_;
    TChart chart;
    TDrawCounter draws;
    std::unique_ptr<TAskedHost> host;
};

class BarChartWindowTest : public ChartWindowTest {
protected:
    void Fill() override;
    // The picture a flat chart without tools shows after build, against a fixture.
    testing::AssertionResult PictureAfter(const std::function<void()>& build, const std::string& fixture);

    TBarSeries* bars = nullptr;
};

}  // namespace toolstest
