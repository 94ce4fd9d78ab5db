/*
 * Puts a chart into a shown window for mouse tests and measures how much of that window a change
 * asks to repaint. SetUp prepares the chart, lets Fill add to it and shows it through a
 * TAskedHost, which notes repaint requests before passing them on. A test then drags or edits,
 * lets Settle handle the pending paints and compares pictures from Buffer or Shown. Asked and
 * Place grow until Clear, so a measurement starts with that call.
 */
#include "chart/tools/support_ToolsWindow.h"

#include <QApplication>
#include <QTest>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/support_ToolsTest.h"

namespace toolstest {

void TAskedHost::RepaintWindow()
{
    // The cast comes first so that the product is taken in long. Asked adds up over requests, so
    // two whole repaints of a 400 x 300 window give 240000, while Place is a union and stays at
    // one window.
    Asked += static_cast<long>(width()) * height();
    Place += rect();
    TDuvPanelHost::RepaintWindow();
}

void TAskedHost::RepaintWindowPart(const QRegion& part)
{
    // The rectangles of a QRegion don't overlap, so their sum is the exact area of this one
    // request.
    for (const QRect& r : part) Asked += static_cast<long>(r.width()) * r.height();
    Place += part;
    TDuvPanelHost::RepaintWindowPart(part);
}

void TAskedHost::Clear()
{
    Asked = 0;
    Place = QRegion();
}

long TAskedHost::ChangedOutsideAsked(const QImage& before, const QImage& after) const
{
    // Pictures of different sizes can't be compared by pixel, so the whole later picture counts as
    // changed.
    if (before.size() != after.size()) return static_cast<long>(after.width()) * after.height();
    long count = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            count += before.pixel(x, y) != after.pixel(x, y) && !Place.contains(QPoint(x, y));
    return count;
}

void ChartWindowTest::SetUp()
{
    StartToolsModules();
    chart.SetBounds(0, 0, 400, 300);
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    Fill();
    // Hooked up before the window shows, so the drawings made while it opens are counted too; a
    // test has to compare against the count it starts from.
    chart.OnAfterDraw = {&draws, &TDrawCounter::On};
    host = std::make_unique<TAskedHost>(chart);
    host->resize(400, 300);
    host->show();
    Settle();
}

// The host was built on the chart, so it goes while the chart and the members of derived fixtures
// still exist.
void ChartWindowTest::TearDown() { host.reset(); }

void ChartWindowTest::Settle()
{
    // Handling one event may post another, so a single pass could leave a paint pending.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

QImage ChartWindowTest::Buffer() const
{
    // The cast relies on the canvas SetUp put in. The copy keeps the picture from changing with
    // later drawing; without a buffer the answer is a null image.
    QImage* buffer = static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap();
    return buffer ? buffer->copy() : QImage();
}

void ChartWindowTest::Drag(QPoint from, QPoint to, Qt::MouseButton button, int steps)
{
    QTest::mousePress(host.get(), button, Qt::NoModifier, from);
    // Multiplying before dividing keeps the steps even: from (10,10) to (50,30) in 4 steps moves
    // to (20,15), (30,20), (40,25) and (50,30), so the last move lands on the release point.
    for (int i = 1; i <= steps; ++i) QTest::mouseMove(host.get(), from + (to - from) * i / steps);
    QTest::mouseRelease(host.get(), button, Qt::NoModifier, to);
    Settle();
}

QImage ChartWindowTest::Shown() const { return host->grab().toImage().convertToFormat(QImage::Format_RGB32); }

int ChartWindowTest::DiffersFromAWholeRepaint()
{
    // Has to be taken before Invalidate, as the repaint below replaces what partial paints left in
    // the window.
    const QImage shown = Shown();
    chart.Invalidate();
    host->repaint();
    Settle();
    const QImage whole = Shown();
    int differ = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) differ += shown.pixel(x, y) != whole.pixel(x, y);
    return differ;
}

void BarChartWindowTest::Fill()
{
    bars = new TBarSeries(&chart);
    bars->SetParentChart(&chart);
    for (double v : {3.0, 5.0, 2.0, 6.0, 4.0}) bars->AddPointY(v);
}

testing::AssertionResult BarChartWindowTest::PictureAfter(const std::function<void()>& build,
                                                          const std::string& fixture)
{
    // Resets tools and view first, so that one test can call this repeatedly. Other changes made
    // by build, such as those to the bars, carry over to the next call.
    chart.Tools()->Clear();
    chart.SetView3D(false);
    chart.View3DOptions().SetOrthogonal(true);
    Settle();
    build();
    Settle();
    return qbtest::LooksLikePicture(Buffer(), fixture, 500);
}

}  // namespace toolstest
