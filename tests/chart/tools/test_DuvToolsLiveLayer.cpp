// What tools draw between paints, on the plain, the smooth and the anti-aliased canvas: after a
// mouse move the window shows exactly what a whole repaint of the same state shows, and the
// series were not drawn again for it; every registered tool draws there through the panel's
// layers only. The fader fades a chart on the default canvas.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/ShellOpener.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvFilterBase.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/series/SeriesPie.h"
#include "chart/tools/DuvAntiAlias.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/DuvDrawLineTool.h"
#include "chart/tools/DuvFaderTool.h"
#include "chart/tools/DuvMagnifyTool.h"
#include "chart/tools/DuvPieTool.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "chart/tools/DuvToolsNearest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/support_ToolsWindow.h"
#include "platform/core/ScopeGuard.h"
#include "support/TestSupport.h"

namespace {

// The first two kinds name a canvas class put into the chart. The third keeps the chart's default
// canvas and adds the anti-alias tool instead.
enum class TLiveCanvasKind { Plain, Smooth, AntiAliased };

const char* LiveCanvasName(TLiveCanvasKind kind)
{
    switch (kind) {
    case TLiveCanvasKind::Plain: return "plain";
    case TLiveCanvasKind::Smooth: return "smooth";
    case TLiveCanvasKind::AntiAliased: return "anti-aliased";
    }
    // Reached only by a value outside the enumeration; it gives the trace something to print.
    return "?";
}

// Joined to a series' AfterDrawValues, this counts how often the series was drawn. An unchanged
// count is how the tests know that a new picture came from the layers and not from a whole
// repaint.
struct TSeriesDraws {
    int Count = 0;
    void On(TObject*) { ++Count; }
};

using toolstest::TAskedHost;

// A 400 x 300 flat chart of a 200-point line in a shown window on the given canvas.
class TLiveChart {
public:
    explicit TLiveChart(TLiveCanvasKind kind)
    {
        chart.SetBounds(0, 0, 400, 300);
        // The canvas is chosen before the series is added and the window is shown, so the first
        // paint already goes to the canvas under test.
        if (kind == TLiveCanvasKind::Plain) chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
        if (kind == TLiveCanvasKind::Smooth) chart.ReplaceCanvas(std::make_unique<TGDIPlusCanvas>(), "TGDIPlusCanvas");
        if (kind == TLiveCanvasKind::AntiAliased) (new TAntiAliasTool(&chart))->SetParentChart(&chart);
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        chart.SetColor(clWhite);
        series = new TFastLineSeries(&chart);
        series->SetParentChart(&chart);
        series->SetSeriesColor(clBlue);
        // The values swing between 10 and 90 and start at 50. A full wave takes 2 * pi * 9, about
        // 57 points, so the 200 points show some three and a half waves.
        for (int i = 0; i < 200; ++i) series->AddPointXY(i, 50 + 40 * std::sin(i / 9.0));
        series->AfterDrawValues = {&draws, &TSeriesDraws::On};
        // This host also notes which areas were asked to be repainted, which the asked-area test
        // reads.
        host = std::make_unique<TAskedHost>(chart);
        host->resize(400, 300);
        host->show();
        Settle();
    }
    // The window holds on to the chart, so it goes first, while the chart is still whole.
    ~TLiveChart() { host.reset(); }

    static void Settle()
    {
        // Handling one event can post another, such as a paint after a mouse move, so the queue is
        // worked through several times.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Reads the canvas' own buffer, not the window. The cast relies on the chart's canvas being a
    // TDuvCanvas3D, as the kinds used here must be. The fixed format lets pictures be compared
    // pixel by pixel; without a buffer the result is an empty picture.
    QImage Picture() const
    {
        const QImage* buffer = static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap();
        return buffer ? buffer->convertToFormat(QImage::Format_RGB32) : QImage();
    }
    // What the window shows on the screen now.
    QImage Screen() const
    {
        return host->screen()->grabWindow(host->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    int X(double value) const { return chart.BottomAxis()->CalcPosValue(value); }
    int MiddleY() const { return (chart.ChartRect.Top + chart.ChartRect.Bottom) / 2; }

    TChart chart;
    TFastLineSeries* series = nullptr;
    TSeriesDraws draws;
    std::unique_ptr<TAskedHost> host;
};

// Pixels in which the two pictures differ; all of them when the sizes differ.
long LiveDifferentPixels(const QImage& a, const QImage& b)
{
    // One more than the pixels of the first picture, a number the loop below cannot reach: 120001
    // for 400 x 300. The added 1 also keeps the result above zero when the first picture is empty
    // and the second is not.
    if (a.size() != b.size()) return static_cast<long>(a.width()) * a.height() + 1;
    long count = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Reading a line as QRgb needs 32 bits a pixel in both pictures, so callers convert to
        // Format_RGB32 first.
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // The top byte carries no colour in this format and is masked out of the comparison.
        for (int x = 0; x < a.width(); ++x) count += (p[x] & 0xFFFFFF) != (q[x] & 0xFFFFFF);
    }
    return count;
}

class LiveLayerTest : public testing::Test {
protected:
    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
};

// Each case makes its tool on the chart and then moves the mouse (the button may stay down: the
// picture is compared in the middle of the drag).
struct TLiveCase {
    const char* Name;
    // Runs on a chart already shown once with its series but without the tool; the test repaints
    // the whole chart afterwards, before it counts.
    std::function<void(TLiveChart&)> Make;
    std::function<void(TLiveChart&)> Move;
};

// A press does not settle; the LiveMoveTo that follows handles what the press left in the queue as
// well.
void LivePress(TLiveChart& c, QPoint at) { QTest::mousePress(c.host.get(), Qt::LeftButton, Qt::NoModifier, at); }
void LiveMoveTo(TLiveChart& c, QPoint at)
{
    QTest::mouseMove(c.host.get(), at);
    TLiveChart::Settle();
}

// The value is on the bottom axis, whose points run from 0 to 199, so the line stands upright and
// the cases grab it at X(value).
TColorLineTool* AddLiveLine(TLiveChart& c, double value)
{
    auto* line = new TColorLineTool(&c.chart);
    line->SetParentChart(&c.chart);
    line->SetAxis(c.chart.BottomAxis());
    line->SetValue(value);
    line->Pen().SetColor(clRed);
    return line;
}

// The box covers 80 to 170 across and 60 to 120 down, so the cases that drag it can press at (120,
// 90). It takes a tool already made, which lets the magnifier share the same place.
TRectangleTool* PlaceLiveBox(TRectangleTool* box, TLiveChart& c)
{
    box->SetParentChart(&c.chart);
    box->SetLeft(80);
    box->SetTop(60);
    box->SetWidth(90);
    box->SetHeight(60);
    return box;
}

// The flag picks between the two ways the nearest mark is shown: repainted on a layer, or inverted
// on the picture.
TNearestTool* AddLiveNearest(TLiveChart& c, bool fullRepaint)
{
    auto* nearest = new TNearestTool(&c.chart);
    nearest->SetParentChart(&c.chart);
    nearest->SetSeries(c.series);
    nearest->SetFullRepaint(fullRepaint);
    return nearest;
}

// Two moves are needed: the second has to take away the figure that the first one drew.
void LiveFollowTwice(TLiveChart& c)
{
    LiveMoveTo(c, {150, 120});
    LiveMoveTo(c, {230, 170});
}

TCursorTool* AddLiveCursor(TLiveChart& c)
{
    auto* cursor = new TCursorTool(&c.chart);
    cursor->SetParentChart(&c.chart);
    cursor->SetFollowMouse(true);
    return cursor;
}

// From one corner of the plot to the other: nothing of the first cross-hair may stay.
void LiveFollowFar(TLiveChart& c)
{
    LiveMoveTo(c, {70, 50});
    LiveMoveTo(c, {340, 240});
    LiveMoveTo(c, {90, 230});
}

TColorBandTool* AddLiveBand(TLiveChart& c)
{
    auto* band = new TColorBandTool(&c.chart);
    band->SetParentChart(&c.chart);
    band->SetAxis(c.chart.BottomAxis());
    band->SetStartValue(40);
    band->SetEndValue(70);
    // In front of the series the band can move without them. A band behind them is part of the
    // chart's own picture, and moving it would mean drawing the series again.
    band->SetDrawBehind(false);
    band->SetColor(clRed);
    band->SetTransparency(50);
    return band;
}

// Each case runs on a new chart for each canvas, so the cases cannot disturb one another. The far
// moves and wide pens matter because a figure's old place and its new one are then far apart, or
// reach beyond the thin line at their middle.
const TLiveCase LiveCases[] = {
    {"cursor following the mouse", [](TLiveChart& c) { AddLiveCursor(c); }, LiveFollowTwice},
    {"cursor with a wide pen moving far", [](TLiveChart& c) { AddLiveCursor(c)->Pen().SetWidth(3); }, LiveFollowFar},
    {"cursor across a see-through box drawn after the chart",
     [](TLiveChart& c) {
         auto* box = PlaceLiveBox(new TRectangleTool(&c.chart), c);
         // The box must stay where it is, so that the mouse moves the cross-hair and nothing else.
         box->SetAllowDrag(false);
         box->Shape().SetColor(clYellow);
         box->Shape().SetTransparency(50);
         AddLiveCursor(c);
     },
     LiveFollowFar},
    {"cursor over a chart whose picture is inverted by a filter",
     [](TLiveChart& c) {
         // With the anti-alias tool on the chart, the filter goes into that tool's list in place
         // of the chart's own. The loop finds the tool if there is one; on the other two canvases
         // the chart's list is kept.
         TFilterItems* filters = c.chart.GetFilters();
         for (int i = 0; i < c.chart.Tools()->Count(); ++i)
             if (auto* smooth = dynamic_cast<TAntiAliasTool*>(c.chart.Tools()->GetTool(i))) filters = &smooth->Filters();
         filters->AddFilter(TInvertFilter::StaticClass());
         AddLiveCursor(c);
     },
     LiveFollowFar},
    {"cursor with its axis annotation",
     [](TLiveChart& c) {
         auto* cursor = new TCursorTool(&c.chart);
         cursor->SetParentChart(&c.chart);
         cursor->SetFollowMouse(true);
         cursor->AxisAnnotation()->Shape().SetVisible(true);
     },
     LiveFollowTwice},
    {"colour line dragged",
     [](TLiveChart& c) { AddLiveLine(c, 60); },
     [](TLiveChart& c) {
         LivePress(c, {c.X(60), c.MiddleY()});
         LiveMoveTo(c, {c.X(60) + 30, c.MiddleY()});
         LiveMoveTo(c, {c.X(60) + 70, c.MiddleY()});
     }},
    {"colour line with a wide pen dragged far and released",
     [](TLiveChart& c) { AddLiveLine(c, 60)->Pen().SetWidth(3); },
     [](TLiveChart& c) {
         LivePress(c, {c.X(60), c.MiddleY()});
         LiveMoveTo(c, {c.X(60) + 90, c.MiddleY()});
         // The button is released inside the move, so the pictures compared are those after the
         // drag has ended; most drag cases are compared with the button still down.
         QTest::mouseRelease(c.host.get(), Qt::LeftButton, Qt::NoModifier, {c.X(60) + 90, c.MiddleY()});
         TLiveChart::Settle();
     }},
    {"colour line with a wide pen dragged by repaint far and back",
     [](TLiveChart& c) {
         TColorLineTool* line = AddLiveLine(c, 60);
         line->SetDragRepaint(true);
         line->Pen().SetWidth(3);
     },
     [](TLiveChart& c) {
         LivePress(c, {c.X(60), c.MiddleY()});
         LiveMoveTo(c, {c.X(60) + 90, c.MiddleY()});
         // The line jumps 130 pixels, from 90 right of its start to 40 left of it, so the strip it
         // leaves and the strip it enters do not touch.
         LiveMoveTo(c, {c.X(60) - 40, c.MiddleY()});
     }},
    {"colour line dragged by repaint",
     [](TLiveChart& c) { AddLiveLine(c, 60)->SetDragRepaint(true); },
     [](TLiveChart& c) {
         LivePress(c, {c.X(60), c.MiddleY()});
         LiveMoveTo(c, {c.X(60) + 70, c.MiddleY()});
     }},
    {"transparent colour band in front of the series dragged",
     [](TLiveChart& c) { AddLiveBand(c); },
     [](TLiveChart& c) {
         // 55 is the middle of the band from 40 to 70, so the press lands inside and away from
         // both edges.
         LivePress(c, {c.X(55), c.MiddleY()});
         LiveMoveTo(c, {c.X(55) + 25, c.MiddleY()});
         LiveMoveTo(c, {c.X(55) + 90, c.MiddleY()});
     }},
    {"colour band with wide edge lines dragged far and back",
     [](TLiveChart& c) {
         auto* band = AddLiveBand(c);
         band->Pen().SetWidth(3);
         band->Pen().SetColor(clGreen);
     },
     [](TLiveChart& c) {
         LivePress(c, {c.X(55), c.MiddleY()});
         LiveMoveTo(c, {c.X(55) + 120, c.MiddleY()});
         // From 120 right of the start to 60 left of it the band travels 180 pixels in one step,
         // and both edge lines must vanish from the old place.
         LiveMoveTo(c, {c.X(55) - 60, c.MiddleY()});
     }},
    {"nearest point, repainting", [](TLiveChart& c) { AddLiveNearest(c, true); }, LiveFollowTwice},
    {"nearest point with a wide pen and its line, repainting, moving far",
     [](TLiveChart& c) {
         TNearestTool* nearest = AddLiveNearest(c, true);
         nearest->Pen().SetWidth(3);
         nearest->LinePen().SetWidth(2);
         nearest->SetDrawLine(true);
     },
     LiveFollowFar},
    {"nearest point, inverted", [](TLiveChart& c) { AddLiveNearest(c, false); }, LiveFollowTwice},
    {"draw line rubber band",
     [](TLiveChart& c) { (new TDrawLineTool(&c.chart))->SetParentChart(&c.chart); },
     [](TLiveChart& c) {
         // Pressing on the plot starts a new line; the second move must remove the line drawn to
         // (200, 160) before the one to (260, 140) is shown.
         LivePress(c, {120, 100});
         LiveMoveTo(c, {200, 160});
         LiveMoveTo(c, {260, 140});
     }},
    {"rectangle dragged",
     [](TLiveChart& c) { PlaceLiveBox(new TRectangleTool(&c.chart), c); },
     [](TLiveChart& c) {
         LivePress(c, {120, 90});
         LiveMoveTo(c, {170, 130});
         LiveMoveTo(c, {230, 150});
     }},
    {"magnifier dragged",
     [](TLiveChart& c) { PlaceLiveBox(new TMagnifyTool(&c.chart), c); },
     [](TLiveChart& c) {
         LivePress(c, {120, 90});
         LiveMoveTo(c, {230, 150});
     }},
};

// The method is to compare three pictures: the buffer after the move, the screen at that moment,
// and the buffer after a forced repaint of the same state. If a layer left a trace or missed a
// part, at least one pair differs.
TEST_F(LiveLayerTest, AMoveShowsWhatAWholeRepaintShowsWithoutDrawingTheSeriesAgain)
{
    for (TLiveCanvasKind kind : {TLiveCanvasKind::Plain, TLiveCanvasKind::Smooth, TLiveCanvasKind::AntiAliased})
        for (const TLiveCase& live : LiveCases) {
            SCOPED_TRACE(std::string(LiveCanvasName(kind)) + " canvas, " + live.Name);
            TLiveChart c(kind);
            live.Make(c);
            // The tool is on the chart now, so one whole paint brings the picture and the count to
            // a known start before the mouse moves.
            c.chart.Invalidate();
            TLiveChart::Settle();
            const int drawn = c.draws.Count;
            // With no drawing at all the equal counts below would prove nothing.
            ASSERT_GT(drawn, 0);
            const QImage before = c.Picture();
            live.Move(c);
            // Picture and count are taken before the next Invalidate, which changes both.
            const QImage moved = c.Picture();
            const int afterMove = c.draws.Count;
            EXPECT_EQ(afterMove, drawn);
            EXPECT_GT(LiveDifferentPixels(before, moved), 0);  // the move shows
            EXPECT_EQ(LiveDifferentPixels(moved, c.Screen()), 0);  // all of it, on the screen too
            c.chart.Invalidate();
            TLiveChart::Settle();
            // Had the series not been drawn again here, the comparison below would set the layers'
            // picture against itself.
            EXPECT_EQ(c.draws.Count, afterMove + 1);  // that was a whole repaint
            EXPECT_EQ(LiveDifferentPixels(moved, c.Picture()), 0);
            // Ends the drag of the cases that left the button down, after the comparisons and
            // before the window goes.
            QTest::mouseRelease(c.host.get(), Qt::LeftButton, Qt::NoModifier, {260, 140});
            TLiveChart::Settle();
        }
}

// ---------------------------------------------------------------- asked area

// A tool's figure is small: a move (and, for the nearest point, the mouse leaving) asks for the
// place of the figure only, never the whole window, yet for every pixel that changed (and for
// nothing when none did); the mark that goes leaves no trace.
TEST_F(LiveLayerTest, AFigureBetweenPaintsAsksOnlyForItsPlace)
{
    struct TAskedCase {
        const char* Name;
        std::function<void(TLiveChart&)> Make;
        // True for a figure that must vanish when the mouse leaves the window; these cases go on
        // to the second half of the test.
        bool GoesWithTheMouse;
        std::function<void(TLiveChart&)> Grab;  // before the moves, when the figure is dragged
        // The usual step is short, 15 pixels right and 10 up, so that the old and the new figure
        // together still cover a small area.
        QPoint From{150, 120}, To{165, 110};
    };
    // Makes the Make function for one pair of settings. The inner lambda copies both flags,
    // because it runs long after the call that received them has returned.
    const auto nearest = [](bool fullRepaint, bool line) {
        return [fullRepaint, line](TLiveChart& c) {
            TNearestTool* tool = AddLiveNearest(c, fullRepaint);
            tool->Pen().SetWidth(3);
            tool->SetDrawLine(line);
        };
    };
    const TAskedCase cases[] = {
        {"nearest point, inverted", nearest(false, false), true, {}},
        {"nearest point with its line, inverted", nearest(false, true), true, {}},
        {"nearest point, repainting", nearest(true, false), true, {}},
        {"nearest point with its line, repainting", nearest(true, true), true, {}},
        {"cursor following the mouse", [](TLiveChart& c) { AddLiveCursor(c); }, false, {}},
        {"cursor with a wide pen", [](TLiveChart& c) { AddLiveCursor(c)->Pen().SetWidth(3); }, false, {}},
        {"colour line with a wide pen dragged", [](TLiveChart& c) { AddLiveLine(c, 60)->Pen().SetWidth(3); }, false,
         [](TLiveChart& c) { LivePress(c, {c.X(60), c.MiddleY()}); }},
        {"draw line rubber band with a wide pen",
         [](TLiveChart& c) {
             auto* tool = new TDrawLineTool(&c.chart);
             tool->SetParentChart(&c.chart);
             tool->Pen().SetWidth(3);
         },
         false, [](TLiveChart& c) { LivePress(c, {120, 100}); }},
        {"zoom frame with a wide pen", [](TLiveChart& c) { c.chart.Zoom().GetPen()->SetWidth(3); }, false,
         [](TLiveChart& c) { LivePress(c, {120, 90}); }},
        {"pie slice outlined with a wide pen",
         [](TLiveChart& c) {
             c.series->SetActive(false);
             c.chart.Hover()->SetVisible(false);  // the slice under the mouse is the tool's alone
             auto* pie = new TPieSeries(&c.chart);
             pie->SetParentChart(&c.chart);
             // Eight equal values give slices of 45 degrees, so the outline of one slice stays
             // well below the area of the whole pie.
             for (int i = 0; i < 8; ++i) pie->AddPointY(1);
             auto* tool = new TPieTool(&c.chart);
             tool->SetParentChart(&c.chart);
             tool->Pen().SetWidth(3);
         },
         false, {}, {2, 2}, {230, 140}},
    };
    // The limit used below is an eighth of this: 120000 / 8 = 15000 pixels. Asking for the whole
    // window, or for a large part of it, fails.
    const long window = 400L * 300L;
    for (TLiveCanvasKind kind : {TLiveCanvasKind::Plain, TLiveCanvasKind::Smooth, TLiveCanvasKind::AntiAliased})
        for (const TAskedCase& ac : cases) {
            SCOPED_TRACE(std::string(LiveCanvasName(kind)) + " canvas, " + ac.Name);
            TLiveChart c(kind);
            ac.Make(c);
            c.chart.Invalidate();
            TLiveChart::Settle();
            // Taken before the button is pressed and the mouse moves, so it shows the chart
            // without any mark and can be compared with the state after the mouse has left.
            const QImage bare = c.Picture();
            if (ac.Grab) ac.Grab(c);
            LiveMoveTo(c, ac.From);
            const QImage before = c.Picture();
            // What the first move asked for is forgotten here, so the area counted belongs to the
            // second move alone.
            c.host->Clear();
            LiveMoveTo(c, ac.To);
            // What changed is asked for, and nothing when nothing did.
            EXPECT_EQ(c.host->Asked > 0, LiveDifferentPixels(before, c.Picture()) > 0);
            // This keeps the area from being too large, the next check from being too small: a
            // pixel that changed outside the asked area would not reach the window.
            EXPECT_LT(c.host->Asked, window / 8);
            EXPECT_EQ(c.host->ChangedOutsideAsked(before, c.Picture()), 0);
            QTest::mouseRelease(c.host.get(), Qt::LeftButton, Qt::NoModifier, ac.To);
            TLiveChart::Settle();
            // The other figures may stay when the mouse goes, so the rest of the test does not
            // hold for them.
            if (!ac.GoesWithTheMouse) continue;
            const QImage marked = c.Picture();
            c.host->Clear();
            // A leave event is sent straight to the host, since moving the mouse within the window
            // does not make one.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(c.host.get(), &leave);
            TLiveChart::Settle();
            EXPECT_EQ(c.host->Asked > 0, LiveDifferentPixels(marked, c.Picture()) > 0);
            EXPECT_LT(c.host->Asked, window / 8);
            EXPECT_EQ(c.host->ChangedOutsideAsked(marked, c.Picture()), 0);
            // The bare picture was taken before any mark was shown, so equality also rules out
            // damage done by marks drawn and removed in between.
            EXPECT_EQ(LiveDifferentPixels(bare, c.Picture()), 0);  // the mark is gone, nothing else changed
        }
}

// ---------------------------------------------------------------- every tool

// Each registered tool is made on the chart and the mouse goes over it, drags and lets go. What
// the tool drew between paints lies on the layers over the chart's picture, never in it: when
// the tool goes without the chart being drawn again (only the layers are), the picture is the
// bare chart's again. A tool that draws into the chart's picture at the paint itself (a band
// behind the series, a changed background) goes with a whole repaint and is not looked at here.
TEST_F(LiveLayerTest, EveryToolDrawsBetweenPaintsOnlyOnTheLayers)
{
    // A click on a link must not open anything.
    const TShellOpener opener = SetShellOpener([](const std::string&) { return true; });
    // SetShellOpener hands back the opener that was there. The guard puts it back on leaving the
    // test, also when an ASSERT returns early.
    const TScopeGuard openerBack([&opener] { SetShellOpener(opener); });
    const TDuvToolTypes& classes = GetToolClassList();
    // An empty or short list would let the loops pass without testing much.
    ASSERT_GT(classes.Count(), 40);
    for (TLiveCanvasKind kind : {TLiveCanvasKind::Plain, TLiveCanvasKind::Smooth, TLiveCanvasKind::AntiAliased}) {
        int looked = 0;
        for (int i = 0; i < classes.Count(); ++i) {
            const TClassInfo& cls = *classes.ToolClassAt(i);
            SCOPED_TRACE(std::string(LiveCanvasName(kind)) + " canvas, " + cls.Name());
            TLiveChart c(kind);
            // The chart's own drags (zoom, panning) would change it; the tool's are looked at.
            c.chart.SetAllowZoom(false);
            c.chart.SetAllowPanning(pmNone);
            // The chart was shown and settled by its constructor, so this is its picture before
            // the tool exists.
            const QImage bare = c.Picture();
            auto* tool = dynamic_cast<TDuvCustomTool*>(cls.Create(&c.chart));
            ASSERT_NE(tool, nullptr);
            // A tool tied to a series or an axis gets the chart's own, so that it has something to
            // draw on.
            if (auto* seriesTool = dynamic_cast<TDuvCustomToolSeries*>(tool)) seriesTool->SetSeries(c.series);
            if (auto* axisTool = dynamic_cast<TDuvCustomToolAxis*>(tool)) axisTool->SetAxis(c.chart.BottomAxis());
            tool->SetParentChart(&c.chart);
            c.chart.Invalidate();
            TLiveChart::Settle();
            // This is the chart's picture as kept under the live layer, without what the layers
            // add on top of it.
            const QImage* under = c.chart.KeptPicture(TPanelLayer::Live);
            ASSERT_NE(under, nullptr);
            // A difference from the bare chart here means that the tool paints into the chart
            // itself. Switching it off on the layers alone could not bring the bare chart back.
            const bool inPicture = LiveDifferentPixels(bare, under->convertToFormat(QImage::Format_RGB32)) != 0;
            const int drawn = c.draws.Count;
            // The mouse passes over the plot, drags a short way and moves on after the release, so
            // tools that follow, tools that drag and tools that keep a figure afterwards all get
            // their turn.
            LiveMoveTo(c, {150, 120});
            LiveMoveTo(c, {230, 170});
            LivePress(c, {230, 170});
            LiveMoveTo(c, {250, 150});
            QTest::mouseRelease(c.host.get(), Qt::LeftButton, Qt::NoModifier, {250, 150});
            LiveMoveTo(c, {120, 200});
            {
                // Inside this scope the change counts as one of the layers only, so switching the
                // tool off does not draw the chart again. A whole repaint would hide any trace
                // left in the picture.
                const TLayerChangeScope layer(&c.chart);
                tool->SetActive(false);
            }
            TLiveChart::Settle();
            // The tool changed the chart (a zoom, a dragged point): that was a whole repaint.
            if (inPicture || c.draws.Count != drawn) continue;
            // Counts the tools that got as far as the comparison, since those skipped above are
            // not checked at all.
            ++looked;
            EXPECT_EQ(LiveDifferentPixels(bare, c.Picture()), 0);
            EXPECT_EQ(LiveDifferentPixels(c.Picture(), c.Screen()), 0);
        }
        // Too many skipped tools would make the test empty without failing it; this floor holds
        // for each canvas.
        EXPECT_GT(looked, 20);
    }
}

// ---------------------------------------------------------------- pictures kept

// A painter drawing on the canvas, as a tool's figure does.
class TFigurePainter : public TLayerPainter {
public:
    // The panel is held by reference and must outlive the painter. The tests declare the painter
    // after the chart, so it is destroyed first.
    explicit TFigurePainter(TCustomDuvPanel& panel) : panel_(panel) {}
    void PaintLayer() override
    {
        // An empty function draws nothing, which lets a test keep the painter on its layer and
        // still take its figure away.
        if (Draw) Draw(panel_.Canvas());
    }
    std::function<void(TCanvas3D&)> Draw;

private:
    TCustomDuvPanel& panel_;
};

// Draws a red square of 30 x 30 pixels with its top at 60. The two figures of the layer test start
// 20 pixels apart, so they overlap by 10 and the order of the layers comes into play.
void FillSquare(TCanvas3D& canvas, int left)
{
    canvas.Brush().SetStyle(bsSolid);
    canvas.AssignBrushColor(canvas.Brush(), clRed, clWhite);
    canvas.FillRect({left, 60, left + 30, 90});
}

// Whole pictures of the buffer copied while the chart paints once.
std::size_t PicturesKeptByAPaint(TLiveChart& c)
{
    auto& canvas = static_cast<TDuvCanvas3D&>(c.chart.Canvas());
    // The canvas keeps a running total, so the copies of one paint are the difference between two
    // readings.
    const std::size_t before = canvas.PicturesKept();
    const int drawn = c.draws.Count;
    c.chart.Invalidate();
    TLiveChart::Settle();
    // With two paints the difference would hold the copies of both, so the count must have risen
    // by exactly one.
    EXPECT_EQ(c.draws.Count, drawn + 1) << "one paint";
    return canvas.PicturesKept() - before;
}

// A paint keeps the picture under a layer only when the layer draws: a copy of the whole picture
// a layer is what a chart whose tools are at rest (the zoom frame waits on the overlay of every
// chart) should not pay at each paint. Every registered tool, made and switched off, leaves the
// paint without a copy; the layers that draw keep one each.
TEST_F(LiveLayerTest, APaintKeepsAPictureOnlyUnderALayerThatDraws)
{
    const TShellOpener opener = SetShellOpener([](const std::string&) { return true; });
    const TScopeGuard openerBack([&opener] { SetShellOpener(opener); });
    const TDuvToolTypes& classes = GetToolClassList();
    for (TLiveCanvasKind kind : {TLiveCanvasKind::Plain, TLiveCanvasKind::Smooth}) {
        SCOPED_TRACE(LiveCanvasName(kind));
        {
            // One chart carries all the tools at once, each switched off. A single tool that still
            // drew on a layer, or asked for a copy while at rest, would raise the count above
            // zero.
            TLiveChart c(kind);
            for (int i = 0; i < classes.Count(); ++i) {
                auto* tool = dynamic_cast<TDuvCustomTool*>(classes.ToolClassAt(i)->Create(&c.chart));
                ASSERT_NE(tool, nullptr);
                if (auto* seriesTool = dynamic_cast<TDuvCustomToolSeries*>(tool)) seriesTool->SetSeries(c.series);
                if (auto* axisTool = dynamic_cast<TDuvCustomToolAxis*>(tool)) axisTool->SetAxis(c.chart.BottomAxis());
                tool->SetParentChart(&c.chart);
                tool->SetActive(false);
            }
            EXPECT_EQ(PicturesKeptByAPaint(c), 0u) << "every tool switched off";
        }
        // Kept is the number of copies expected: one for each layer that has a figure, so 2 when
        // both have one.
        struct TLayersCase {
            const char* Name;
            bool Live, Overlay;
            std::size_t Kept;
        };
        for (const TLayersCase& layers : {TLayersCase{"nothing on the layers", false, false, 0},
                                          TLayersCase{"a figure on the live layer", true, false, 1},
                                          TLayersCase{"a figure on the overlay", false, true, 1},
                                          TLayersCase{"a figure on both", true, true, 2}}) {
            SCOPED_TRACE(layers.Name);
            TLiveChart c(kind);
            TFigurePainter live(c.chart), overlay(c.chart);
            // Both painters join in all four cases, also when they have nothing to draw. The first
            // case thus shows that a painter merely waiting on a layer costs no copy.
            live.Join(&c.chart, TPanelLayer::Live);
            overlay.Join(&c.chart, TPanelLayer::Overlay);
            if (layers.Live) live.Draw = [](TCanvas3D& canvas) { FillSquare(canvas, 60); };
            if (layers.Overlay) overlay.Draw = [](TCanvas3D& canvas) { FillSquare(canvas, 80); };
            EXPECT_EQ(PicturesKeptByAPaint(c), layers.Kept);
            // What the layers keep is the picture under each, taken or not: moved, the figures
            // leave what a whole paint of the same state shows.
            live.Draw = [](TCanvas3D& canvas) { FillSquare(canvas, 150); };
            overlay.Draw = [](TCanvas3D& canvas) { FillSquare(canvas, 170); };
            // Only the live layer is asked for, yet the overlay's square has moved too. The
            // comparison below therefore holds only if repainting the lower layer brings the one
            // above it up to date.
            ASSERT_TRUE(c.chart.RepaintLayer(TPanelLayer::Live));
            const QImage moved = c.Picture();
            c.chart.Invalidate();
            TLiveChart::Settle();
            EXPECT_EQ(LiveDifferentPixels(moved, c.Picture()), 0);
        }
    }
}

// Whatever a layer's first figure is, the picture under the layer is taken before the figure
// changes a pixel: it is the chart as it was without the figure, and the figure taken away
// leaves that chart again.
TEST_F(LiveLayerTest, TheFirstFigureOfALayerFindsThePictureUnderItKeptAsItWas)
{
    // Pen and brush are set in full before a figure is drawn, as the canvas may still carry the
    // settings of what was painted before. Plain copying is the starting mode, which the inverting
    // line changes for itself.
    const auto colours = [](TCanvas3D& canvas, TColor pen, TColor brush, int width = 1) {
        canvas.Pen().SetStyle(psSolid);
        canvas.Pen().SetMode(pmCopy);
        canvas.Pen().SetWidth(width);
        canvas.AssignPenColor(canvas.Pen(), pen);
        canvas.Brush().SetStyle(bsSolid);
        canvas.AssignBrushColor(canvas.Brush(), brush, clWhite);
    };
    QImage red(12, 8, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    struct TFigure {
        const char* Name;
        std::function<void(TCanvas3D&)> Draw;
    };
    // The list goes through different drawing calls of the canvas, because each may be the first
    // on a layer and must have the picture kept before it changes a pixel. The raw painter goes
    // past those calls and draws through the canvas' handle, where the same rule has to hold.
    const std::vector<TFigure> figures = {
        {"fill", [&](TCanvas3D& k) { colours(k, clBlack, clRed), k.FillRect({60, 60, 120, 100}); }},
        {"rectangle", [&](TCanvas3D& k) { colours(k, clBlack, clRed, 2), k.Rectangle(60, 60, 120, 100); }},
        {"wide line", [&](TCanvas3D& k) { colours(k, clRed, clRed, 3), k.Line(60, 60, 200, 140); }},
        {"inverting line",
         [&](TCanvas3D& k) {
             colours(k, clRed, clRed);
             // The mode takes effect through ApplyPen. It is put back to copying and applied once
             // more after the line, so that later drawing is not inverted as well.
             k.Pen().SetMode(pmNotXor);
             k.ApplyPen();
             k.Line(60, 60, 200, 140);
             k.Pen().SetMode(pmCopy);
             k.ApplyPen();
         }},
        {"polygon", [&](TCanvas3D& k) { colours(k, clBlack, clRed), k.Polygon({{60, 60}, {140, 70}, {90, 130}}); }},
        {"ellipse", [&](TCanvas3D& k) { colours(k, clBlack, clRed), k.Ellipse(60, 60, 140, 120); }},
        {"pie", [&](TCanvas3D& k) { colours(k, clBlack, clRed), k.PieAngles({60, 60, 140, 140}, 0, 120); }},
        {"round rectangle", [&](TCanvas3D& k) { colours(k, clBlack, clRed), k.RoundRect(60, 60, 140, 120, 12, 12); }},
        {"text",
         [&](TCanvas3D& k) {
             colours(k, clRed, clRed);
             // A clear brush leaves out the box behind the letters, so the text alone changes
             // pixels.
             k.Brush().SetStyle(bsClear);
             k.ApplyBrush(k.Brush());
             k.Font().SetColor(clRed);
             k.ApplyFont();
             k.TextOut(60, 60, "Quellbrook");
         }},
        {"pixel", [&](TCanvas3D& k) { k.SetPixel(70, 70, clRed); }},
        {"picture", [&](TCanvas3D& k) { k.DrawGraphic(70, 70, red); }},
        {"stretched picture", [&](TCanvas3D& k) { k.StretchDraw({60, 60, 140, 120}, red); }},
        {"gradient", [&](TCanvas3D& k) { k.GradientFill({60, 60, 140, 120}, clRed, clYellow, gdTopBottom, 0, 0, 0); }},
        {"raw painter", [&](TCanvas3D& k) { k.GetHandle()->fillRect(60, 60, 50, 40, Qt::red); }},
    };
    for (TLiveCanvasKind kind : {TLiveCanvasKind::Plain, TLiveCanvasKind::Smooth}) {
        for (TPanelLayer layer : {TPanelLayer::Live, TPanelLayer::Overlay}) {
            for (const TFigure& figure : figures) {
                SCOPED_TRACE(std::string(LiveCanvasName(kind)) + " canvas, " +
                             (layer == TPanelLayer::Live ? "live layer, " : "overlay, ") + figure.Name);
                TLiveChart c(kind);
                // The picture before the painter joins; the kept picture and the chart after the
                // figure is gone are both measured against it.
                const QImage bare = c.Picture();
                TFigurePainter painter(c.chart);
                painter.Draw = figure.Draw;
                painter.Join(&c.chart, layer);
                c.chart.Invalidate();
                TLiveChart::Settle();
                // A figure that changed nothing would pass the two comparisons below without
                // testing the layer.
                EXPECT_GT(LiveDifferentPixels(bare, c.Picture()), 0) << "the figure drew nothing";
                const QImage* under = c.chart.KeptPicture(layer);
                ASSERT_NE(under, nullptr);
                EXPECT_EQ(LiveDifferentPixels(bare, under->convertToFormat(QImage::Format_RGB32)), 0);
                // The painter stays joined but has nothing to draw, so repainting the layer has to
                // put the kept picture back and add nothing.
                painter.Draw = nullptr;
                ASSERT_TRUE(c.chart.RepaintLayer(layer));
                EXPECT_EQ(LiveDifferentPixels(bare, c.Picture()), 0);
            }
        }
    }
}

// ---------------------------------------------------------------- fader

TEST_F(LiveLayerTest, TheFaderFadesAChartOnTheDefaultCanvas)
{
    struct TFadeCase {
        TFaderStyle Style;
        // Tells which picture the fade must end on: the plain fader colour when fading out, the
        // finished chart when fading in.
        bool EndsOnColour;
    };
    for (const TFadeCase& fade : {TFadeCase{fsFadeIn, false}, TFadeCase{fsFadeOut, true}}) {
        SCOPED_TRACE(fade.Style == fsFadeIn ? "fade in" : "fade out");
        TChart chart;
        // The chart gets no canvas from the test, so this confirms that the default one is the
        // smooth canvas before the fade is judged on it.
        ASSERT_NE(dynamic_cast<TGDIPlusCanvas*>(&chart.Canvas()), nullptr);
        chart.SetBounds(0, 0, 300, 200);
        chart.Legend()->SetVisible(false);
        auto* series = new TFastLineSeries(&chart);
        series->SetParentChart(&chart);
        for (int i = 0; i < 50; ++i) series->AddPointXY(i, i % 7);
        TSeriesDraws draws;
        series->AfterDrawValues = {&draws, &TSeriesDraws::On};
        auto* fader = new TFaderTool(&chart);
        fader->SetParentChart(&chart);
        fader->SetColor(clRed);
        fader->SetStyle(fade.Style);
        fader->SetSpeed(50);
        TDuvPanelHost host(chart);
        host.resize(300, 200);
        host.show();
        TLiveChart::Settle();
        // The pointer is used again after each step, so it relies on the canvas keeping the same
        // buffer object; the window is not resized meanwhile.
        const QImage* buffer = static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap();
        ASSERT_NE(buffer, nullptr);
        // The finished chart, taken before the fader starts; a fade in must arrive at exactly this
        // picture.
        const QImage shown = buffer->convertToFormat(QImage::Format_RGB32);
        QImage red(shown.size(), QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        const int drawn = draws.Count;
        fader->Start();
        std::vector<QImage> pictures;
        for (int step = 0; step < 3; ++step) {
            // Checked before each step: at speed 50 the fade has to be running for three steps and
            // be over after the third. A fade that ends early stops the test here.
            ASSERT_TRUE(fader->Running()) << "step " << step;
            // The test calls Step itself and the loop handles no events of its own, so each
            // picture belongs to one known step.
            fader->Step();
            pictures.push_back(buffer->convertToFormat(QImage::Format_RGB32));
        }
        EXPECT_FALSE(fader->Running());
        // Neighbouring pictures must differ, so a fade that jumps to its end at once or stands
        // still for a step fails.
        EXPECT_GT(LiveDifferentPixels(pictures[0], pictures[1]), 0);
        EXPECT_GT(LiveDifferentPixels(pictures[1], pictures[2]), 0);
        EXPECT_EQ(LiveDifferentPixels(pictures[2], fade.EndsOnColour ? red : shown), 0);
        // The fade works on the picture already drawn: over all three steps the series must not be
        // drawn again.
        EXPECT_EQ(draws.Count, drawn);
    }
}

}  // namespace
