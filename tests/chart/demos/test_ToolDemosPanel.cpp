/*
 * Opens the panel tools' demos in the gallery one at a time, checks how each is set up and then
 * works the ones that have a button. The table test gives CheckEachDemo a row per tool class,
 * whose lambda reads the settings back from the chart. The other tests call Select, take the chart
 * it returns and find the tool in the chart's list. Tests that depend on layout or on a painted
 * picture draw the chart first and measure afterwards. The button tests note the state before the
 * click, since the click changes the same chart, series or widget that they read again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <utility>
#include <vector>

#include "chart/demos/DuvToolsGalleryDemos.h"
#include "chart/demos/support_DemosTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series-ext/DuvLegendPalette.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/DuvTransposeTool.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvBannerTool.h"
#include "chart/tools/DuvFaderTool.h"
#include "chart/tools/DuvFrameTool.h"
#include "chart/tools/DuvLegendScrollBar.h"
#include "chart/tools/DuvLighting.h"
#include "chart/tools/DuvMagnifyTool.h"
#include "chart/tools/DuvText3D.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsClip.h"
#include "chart/tools/DuvTransposeSeries.h"
#include "chart/tools/widgets/DuvFullScreen.h"
#include "platform/core/Colors.h"

namespace {

using PanelToolDemos = demostest::DemoFixture;

// The tools of the class on the chart, in list order.
template <class T>
std::vector<T*> ToolsOf(TChart& chart)
{
    // The pointers are borrowed from the chart's tool list and hold only while those tools exist.
    // A tool of a class derived from T is taken too, as dynamic_cast accepts it.
    std::vector<T*> found;
    for (int i = 0; i < chart.Tools()->Count(); ++i)
        if (auto* tool = dynamic_cast<T*>(chart.Tools()->GetTool(i))) found.push_back(tool);
    return found;
}

// Throws when the chart has no such tool, so callers can bind the result to a reference without a
// null test. The exception leaves the calling check at once, before any setting is read.
template <class T>
T& FirstTool(TChart& chart)
{
    const std::vector<T*> tools = ToolsOf<T>(chart);
    if (tools.empty()) throw std::runtime_error("the demo has no tool of the class");
    return *tools.front();
}

// The chart windows in the demo panel. The host widget has no meta object of its own, so a
// findChildren by its type would answer the buttons inside it too.
std::vector<TDuvPanelHost*> HostsIn(QWidget& panel)
{
    // The search covers widgets at every depth below the panel, and the C++ cast then picks out
    // the hosts.
    std::vector<TDuvPanelHost*> hosts;
    for (QWidget* child : panel.findChildren<QWidget*>())
        if (auto* host = dynamic_cast<TDuvPanelHost*>(child)) hosts.push_back(host);
    return hosts;
}

// Null stands both for no host and for more than one, so a test that asserts a non-null result
// also asserts that the demo shows a single chart.
TDuvPanelHost* HostIn(QWidget& panel)
{
    const std::vector<TDuvPanelHost*> hosts = HostsIn(panel);
    return hosts.size() == 1 ? hosts.front() : nullptr;
}

// Joins the title's lines into one string so that a test can compare the whole title at once. An
// empty title gives an empty string.
std::string TitleOf(TChart& chart)
{
    std::string title;
    const TStringList& lines = chart.Title()->Lines();
    // The separator goes in front of each line but the first, so a title of one line comes back
    // unchanged and none ends in a separator.
    for (int i = 0; i < lines.Count(); ++i) title += (i > 0 ? LibraryLineSeparator : "") + lines[i];
    return title;
}


using demostest::TDemoExpectation;

// Each row's set-up, read back from the chart the gallery shows. With QB_EDITOR_SHOTS naming a
// folder a picture of each demo goes there for a person to look at.
TEST_F(PanelToolDemos, EachDemoIsSetUpAsItsRowSays)
{
    // Each row pairs a tool class with the check for its chart. An ASSERT inside a row returns
    // from that lambda, so it protects the lines below it in the same row from a missing series or
    // tool.
    const std::vector<TDemoExpectation> cases = {
        {"TRectangleTool",
         [](TChart& chart) {
             auto& box = FirstTool<TRectangleTool>(chart);
             EXPECT_TRUE(box.AutoSize());
             // The text is a two-line string joined by the library's separator, and the space at
             // its end is part of what is compared.
             EXPECT_EQ(box.Text(), "Drag and" + LibraryLineSeparator + "resize me ");
             EXPECT_EQ(box.Shape().Color(), clRed);
             EXPECT_EQ(box.Shape().Font()->Size(), 16);
             EXPECT_EQ(box.Shape().Transparency(), 30);
             EXPECT_EQ(box.Left(), 80);
             EXPECT_EQ(box.Top(), 90);
         }},
        {"TAntiAliasTool",
         [](TChart& chart) {
             // Casting to a reference throws when the first series is of another class, so the row
             // fails there and does not read through a null pointer.
             auto& area = dynamic_cast<TAreaSeries&>(*chart.GetSeries(0));
             EXPECT_EQ(area.GetSeriesColor(), static_cast<TColor>(0xFF00FF));
             EXPECT_FALSE(area.AreaLinesPen().Visible());
         }},
        {"TLightTool",
         [](TChart& chart) {
             auto& light = FirstTool<TLightTool>(chart);
             EXPECT_TRUE(light.FollowMouse());
             EXPECT_EQ(light.Style(), lsSpotLight);
             EXPECT_EQ(ToolsOf<TRotateTool>(chart).size(), 1u);
             demostest::ExpectDemoView3D(chart);
         }},
        {"TGridTransposeTool",
         [](TChart& chart) {
             auto& transpose = FirstTool<TGridTransposeTool>(chart);
             auto& surface = dynamic_cast<TSurfaceSeries&>(*chart.GetSeries(0));
             // Compares addresses: the tool has to be tied to the very series the chart shows, not
             // to one that merely has the same class.
             EXPECT_EQ(transpose.Series(), &surface);
             EXPECT_TRUE(surface.HideCells());
             EXPECT_TRUE(chart.DepthAxis()->Visible());
             EXPECT_EQ(ToolsOf<TRotateTool>(chart).size(), 1u);
             demostest::ExpectDemoView3D(chart);
         }},
        {"TLegendScrollBar",
         [](TChart& chart) {
             auto& bar = FirstTool<TLegendScrollBar>(chart);
             EXPECT_EQ(chart.GetSeries(0)->PointCount(), 50);
             EXPECT_TRUE(chart.Legend()->Visible());
             EXPECT_TRUE(bar.Gradient()->Visible());
             // The thumb has a gradient apart from the bar's own, so the bar's being visible says
             // nothing about this one.
             TDuvGradient& thumb = *bar.Thumb()->GetGradient();
             EXPECT_TRUE(thumb.Visible());
             EXPECT_EQ(thumb.StartColor(), clRed);
             EXPECT_EQ(thumb.EndColor(), clGreen);
         }},
        {"TFrameTool",
         [](TChart& chart) {
             auto& frame = FirstTool<TFrameTool>(chart);
             EXPECT_TRUE(frame.ResizeChart());
             EXPECT_EQ(frame.Size(), 30);
         }},
        {"TLegendPaletteTool",
         [](TChart& chart) {
             auto& palette = FirstTool<TLegendPaletteTool>(chart);
             auto& surface = dynamic_cast<TSurfaceSeries&>(*chart.GetSeries(0));
             demostest::ExpectDemoView3D(chart);
             EXPECT_EQ(chart.MarginLeft(), 20);
             EXPECT_TRUE(surface.HideCells());
             EXPECT_EQ(surface.PaletteStyle(), psRainbow);
             EXPECT_EQ(surface.NumXValues(), 20);
             EXPECT_EQ(palette.Series(), &surface);
             // Compared with the chart's current colour and not with a constant, so the check
             // follows whatever background the demo's chart has.
             EXPECT_EQ(palette.Color(), chart.Color());
             EXPECT_TRUE(palette.Gradient()->Visible());
             EXPECT_TRUE(palette.Shadow()->Visible());
             EXPECT_EQ(palette.Shadow()->GetSize(), 5);
             EXPECT_EQ(palette.Top(), 100);
             EXPECT_TRUE(palette.Smooth());
             // Both axes belong to the palette's own inner chart, not to the demo's chart. The
             // units are pixels, so the -2 read through PositionPercent is an offset of two
             // pixels, not of two percent.
             for (TChartAxis* axis : {palette.PaletteChart().LeftAxis(), palette.PaletteChart().RightAxis()}) {
                 EXPECT_EQ(axis->PositionUnits(), muPixels);
                 EXPECT_EQ(axis->PositionPercent(), -2);
             }
             // The scale shows the series' palette, so it has bands to draw.
             EXPECT_GT(palette.PaletteSeries().PointCount(), 0);
         }},
        {"TTransposeSeriesTool",
         [](TChart& chart) {
             EXPECT_EQ(chart.Chart3DPercent(), 75);
             // Series 1 is read below, so the count has to be settled first.
             ASSERT_EQ(chart.CountSeries(), 2);
             EXPECT_EQ(chart.GetSeries(1)->ClassType().Name(), "TBarSeries");
             EXPECT_GT(chart.GetSeries(1)->PointCount(), 0);
             EXPECT_EQ(dynamic_cast<TBarSeries&>(*chart.GetSeries(0)).MultiBar(), mbNone);
         }},
        {"TBannerTool",
         [](TChart& chart) {
             EXPECT_EQ(chart.GetSeries(0)->GetSeriesColor(), static_cast<TColor>(0xC0C0C0));
             const std::vector<TBannerTool*> banners = ToolsOf<TBannerTool>(chart);
             // The two banners are told apart by their place in the tool list: the scrolling one
             // comes first and the blinking one second. The size is asserted before either is
             // indexed.
             ASSERT_EQ(banners.size(), 2u);
             EXPECT_EQ(banners[0]->Text(), "Scrolling text");
             EXPECT_TRUE(banners[0]->Scroll());
             EXPECT_EQ(banners[1]->Text(), "Blinking Text");
             EXPECT_TRUE(banners[1]->Blink());
             EXPECT_FALSE(banners[1]->Scroll());
             EXPECT_EQ(banners[1]->BlinkDelayOff(), 300);
             EXPECT_EQ(banners[1]->Position(), ppLeftBottom);
         }},
        {"TText3DTool",
         [](TChart& chart) {
             auto& text = FirstTool<TText3DTool>(chart);
             EXPECT_EQ(text.Text(), "Text with 3D Font");
             EXPECT_TRUE(text.Font()->Style().Contains(fsBold));
             // The full 36 points where the chart has room for it, less in the gallery's.
             EXPECT_LE(text.Font()->Size(), 36);
             // With the line above this accepts sizes from 13 to 36, so a smaller gallery chart
             // passes while text shrunk to 12 or less fails.
             EXPECT_GT(text.Font()->Size(), 12);
             EXPECT_EQ(text.Font()->GetOutLine()->Color(), clGreen);
             const std::vector<TRotateTool*> rotates = ToolsOf<TRotateTool>(chart);
             ASSERT_EQ(rotates.size(), 1u);
             EXPECT_EQ(rotates[0]->Inertia(), 75);
             // Three separate wheel settings are read here: panning and zooming each have the
             // wheel turned off, while the chart's own ZoomWheel stays at normal.
             EXPECT_EQ(chart.Panning().MouseWheel(), pmwNone);
             EXPECT_EQ(chart.Zoom().MouseWheel(), pmwNone);
             EXPECT_EQ(chart.ZoomWheel(), pmwNormal);
             demostest::ExpectDemoView3D(chart);
         }},
        {"TMagnifyTool",
         [](TChart& chart) {
             auto& magnify = FirstTool<TMagnifyTool>(chart);
             EXPECT_EQ(magnify.Width(), 100);
             EXPECT_EQ(magnify.Height(), 100);
         }},
        {"TFaderTool",
         [](TChart& chart) {
             auto& fader = FirstTool<TFaderTool>(chart);
             EXPECT_EQ(fader.Speed(), 2);
             EXPECT_EQ(fader.InitialDelay(), 750);
             // The expected fade colour depends on the chart: with a visible shadow and a known
             // parent background it is the parent's colour, otherwise the chart's. A visible
             // shadow over a parent background of clNone therefore still expects chart.Color().
             const bool onParent = chart.Shadow().Visible() && chart.Window()->ParentBackground() != clNone;
             EXPECT_EQ(fader.Color(), onParent ? chart.Window()->ParentBackground() : chart.Color());
         }},
    };
    CheckEachDemo(cases);
}

// The glass of the Magnify demo sits over the chart it enlarges, clear of the demo's title.
TEST_F(PanelToolDemos, MagnifyDemoGlassLeavesTheTitleInSight)
{
    TChart* chart = Select("TMagnifyTool");
    ASSERT_TRUE(chart);
    // Draws the chart before the glass, the title and ChartRect are read, so that the three come
    // from the same finished layout.
    ASSERT_TRUE(chart->CreatePanelBitmap());
    const TRect glass = FirstTool<TMagnifyTool>(*chart).GetBounds();
    const TRect title = chart->Title()->GetBounds();
    // A title without width would take up no room and the comparison below would prove nothing, so
    // an empty one stops the test.
    ASSERT_GT(title.Width(), 0);
    // Two rectangles are apart when one ends where the other begins or earlier, across or down.
    // Touching edges count as apart: a title with Bottom 30 and a glass with Top 30 pass.
    const bool apart = glass.Right <= title.Left || glass.Left >= title.Right || glass.Bottom <= title.Top ||
                       glass.Top >= title.Bottom;
    EXPECT_TRUE(apart) << "glass " << glass.Left << "," << glass.Top << " .. " << glass.Right << "," << glass.Bottom;
    // The glass may touch the edges of the plotting area but not cross them.
    const TRect& inside = chart->ChartRect;
    EXPECT_TRUE(glass.Left >= inside.Left && glass.Top >= inside.Top && glass.Right <= inside.Right &&
                glass.Bottom <= inside.Bottom);
}

// The demos with a button: its caption, and its tag is the demo's tool.
TEST_F(PanelToolDemos, Text3DDemoTextEndsInsideItsChart)
{
    TChart* chart = Select("TText3DTool");
    ASSERT_TRUE(chart);
    auto& text = FirstTool<TText3DTool>(*chart);
    ASSERT_TRUE(chart->CreatePanelBitmap());
    // Without polygons the loop below would leave left at the chart's width and right at 0, and
    // both checks at the end would pass with nothing measured.
    ASSERT_FALSE(text.Polygons().empty());
    // The outline as drawn: projected at the text's depth in the demo's 3D view.
    const int z = static_cast<int>(text.Position()->Z());
    // The two limits start at the opposite sides so that the points pull them into place. In a
    // chart 400 wide, points shown at 30 and 350 give left 30 and right 350.
    int left = chart->Width(), right = 0;
    for (const TPointArray& polygon : text.Polygons())
        for (const TPoint& p : polygon) {
            TPoint shown;
            // The stored outline is not yet in screen position, so its own X values can't be held
            // against the chart's width. The projected point is written to shown.
            chart->Canvas().ProjectPointAt(p, z, shown);
            left = std::min(left, shown.X);
            right = std::max(right, shown.X);
        }
    EXPECT_GE(left, 0);
    // The pixel columns run from 0 to the width less one, hence the strict comparison on this
    // side.
    EXPECT_LT(right, chart->Width()) << "the text runs past the chart, " << chart->Width() << " pixels wide";
}

// Nothing is clicked here: the test checks that the demo shows one visible button with the right
// caption and that the button's tag points to the tool it is to work on.
TEST_F(PanelToolDemos, ButtonsWorkOnTheirTool)
{
    // The ampersand marks the shortcut letter in Qt, and text() gives it back with the caption, so
    // it belongs in the expected string.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"TGridTransposeTool", "&Transpose !"},
        {"TTransposeSeriesTool", "&Transpose !"},
        {"TFullScreenTool", "&Full Screen !"},
        {"TFaderTool", "&Fade !"},
    };
    for (const auto& [toolClass, caption] : cases) {
        SCOPED_TRACE(toolClass);
        TChart* chart = Select(toolClass);
        ASSERT_NE(chart, nullptr);
        // Looks through the whole panel, so a button left behind by the demo of the row before
        // would make the count wrong.
        const QList<QPushButton*> buttons = gallery->PanelDemos->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), caption);
        EXPECT_TRUE(buttons[0]->isVisible());
        // The tag must be the first tool in the chart's list, so a demo that adds helper tools has
        // to add them after its main one.
        EXPECT_EQ(TToolDemosBase::TagOf(buttons[0]), chart->Tools()->GetTool(0));
    }
}

// Answers the first push button below the panel, or null when the demo has none.
QPushButton* DemoButton(TDuvToolsGallery& gallery)
{
    return gallery.PanelDemos->findChild<QPushButton*>();
}

TEST_F(PanelToolDemos, TransposeButtonSwapsTheGridsXAndZ)
{
    TChart* chart = Select("TGridTransposeTool");
    ASSERT_NE(chart, nullptr);
    auto& surface = dynamic_cast<TSurfaceSeries&>(*chart->GetSeries(0));
    const int count = surface.PointCount();
    ASSERT_GT(count, 0);
    // The values are copied out because the click changes the series in place. A point with X 1, Y
    // 7 and Z 4 must afterwards read X 4, Y 7 and Z 1 at the same index.
    std::vector<double> xs, ys, zs;
    for (int i = 0; i < count; ++i) {
        xs.push_back(surface.XValues()->GetValueAt(i));
        ys.push_back(surface.YValues()->GetValueAt(i));
        zs.push_back(surface.ZValues()->GetValueAt(i));
    }
    ASSERT_NE(xs, zs) << "a grid whose X and Z agree shows no transposition";
    QTest::mouseClick(DemoButton(*gallery), Qt::LeftButton);
    // The loop indexes both the series and the saved copies, so a changed count has to stop the
    // test first.
    ASSERT_EQ(surface.PointCount(), count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(surface.XValues()->GetValueAt(i), zs[i]);
        EXPECT_EQ(surface.YValues()->GetValueAt(i), ys[i]);
        EXPECT_EQ(surface.ZValues()->GetValueAt(i), xs[i]);
    }
}

// Two series of N points must turn into N series of two points each, so five points would give
// five bar series.
TEST_F(PanelToolDemos, TransposeButtonTurnsSeriesIntoPoints)
{
    TChart* chart = Select("TTransposeSeriesTool");
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->CountSeries(), 2);
    const int points = chart->GetSeries(0)->PointCount();
    ASSERT_EQ(chart->GetSeries(1)->PointCount(), points);
    ASSERT_NE(points, 2) << "as many points as series show no change in the count";
    // Saved before the click, since the series are rearranged by it. Point 0 of series 1 must come
    // back as point 1 of series 0, with the series and point indexes changing places.
    const double second = chart->GetSeries(1)->YValues()->GetValueAt(0);
    QTest::mouseClick(DemoButton(*gallery), Qt::LeftButton);
    ASSERT_EQ(chart->CountSeries(), points);
    for (int i = 0; i < points; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chart->GetSeries(i)->ClassType().Name(), "TBarSeries");
        EXPECT_EQ(chart->GetSeries(i)->PointCount(), 2);
    }
    EXPECT_EQ(chart->GetSeries(0)->YValues()->GetValueAt(1), second);
    // The chart still draws with the new series.
    TDuvPanelHost* host = HostIn(*gallery->PanelDemos);
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->grab().isNull());
}

// Counts the stop notices. The unused parameter is there to fit the signature of TNotifyEvent.
struct TStopLog {
    int Stops = 0;
    void Stopped(TObject*) { ++Stops; }
};

TEST_F(PanelToolDemos, FadeButtonRunsTheFadeToItsEnd)
{
    TChart* chart = Select("TFaderTool");
    ASSERT_NE(chart, nullptr);
    auto& fader = FirstTool<TFaderTool>(*chart);
    // The fade mixes the chart as last painted.
    TDuvPanelHost* host = HostIn(*gallery->PanelDemos);
    ASSERT_NE(host, nullptr);
    host->repaint();
    TStopLog log;
    // The handlers set here refer to locals of this test, so the fade has to be over before the
    // test leaves.
    fader.OnStop = TNotifyEvent(&log, &TStopLog::Stopped);
    std::vector<int> pictures;
    fader.OnPicture = [&](int percent) { pictures.push_back(percent); };
    QTest::mouseClick(DemoButton(*gallery), Qt::LeftButton);
    // The wait only catches a fade that never ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Stops >= 1; }, 60000));
    // The wait ends at the first notice, and this makes sure that no second one came with it. The
    // waiting itself keeps Qt's events running, which lets the fade go on.
    EXPECT_EQ(log.Stops, 1);
    // Speed 2 from 0 to 100: 51 pictures, from only the colour to only the chart.
    ASSERT_EQ(pictures.size(), 51u);
    // The number reported is the share of the fade colour, so it falls from 100 to 0 while the
    // chart comes into view.
    EXPECT_EQ(pictures.front(), 100);
    EXPECT_EQ(pictures.back(), 0);
    EXPECT_FALSE(fader.Running());
}

TEST_F(PanelToolDemos, FullScreenButtonAndEscape)
{
    TChart* chart = Select("TFullScreenTool");
    ASSERT_NE(chart, nullptr);
    auto& tool = FirstTool<TFullScreenTool>(*chart);
    auto* host = HostIn(*gallery->PanelDemos);
    ASSERT_NE(host, nullptr);
    QPushButton* button = DemoButton(*gallery);
    ASSERT_NE(button, nullptr);
    // The place within the panel is saved before the click, as full screen moves the host to
    // another window and Escape must put it back exactly here.
    const QRect placed = host->geometry();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(tool.Active());
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(TitleOf(*chart), "Press ESC key or Alt + F4 to reset");
    // The cast reaches the concrete class, which can tell the window that belongs to a given tool.
    auto* windows = dynamic_cast<TFullScreenWindows*>(FullScreenWindows());
    ASSERT_NE(windows, nullptr);
    ASSERT_NE(windows->WindowOf(tool), nullptr);
    // window() answers the top-level widget around the host, so this shows that the chart's own
    // widget has moved and is not merely drawn a second time. The empty list below confirms that
    // it has left the panel.
    EXPECT_EQ(host->window(), windows->WindowOf(tool));
    EXPECT_TRUE(HostsIn(*gallery->PanelDemos).empty());

    // The key goes to the host itself, which now sits in the full screen window, and it is the
    // release of Escape that ends full screen.
    QTest::keyRelease(host, Qt::Key_Escape);
    EXPECT_FALSE(tool.Active());
    EXPECT_EQ(host->parentWidget(), gallery->PanelDemos);
    EXPECT_EQ(host->geometry(), placed);
    EXPECT_EQ(HostsIn(*gallery->PanelDemos).size(), 1u);
    // Carries out pending deleteLater calls now. Qt otherwise leaves them until control returns to
    // an event loop, which may be after the test has ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
