// The clip series tool on the recording canvas, and the full-screen tool moving a chart's window
// into a window of its own and back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTest>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvToolsClip.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvFullScreen.h"
#include "platform/core/ScopeGuard.h"
#include "support/TestSupport.h"

namespace {

// Fixture with two line series in one chart and a clip tool bound to the first of them. The tests
// draw onto a canvas that records each call as text, then check which clip calls appear and in
// what order.
class ClipSeriesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Draw casts the chart's canvas to TRecordingCanvas without a check, so this replacement
        // has to come before any drawing.
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        chart.Title()->SetVisible(false);
        chart.SetBounds(0, 0, 400, 300);
        clipped->SetName("Clipped");
        clipped->SetParentChart(&chart);
        other->SetName("Other");
        other->SetParentChart(&chart);
        // The values are 0, 1, 4, 9 and 16. With the left axis set to 0..10 below, the last point
        // lies outside the axis range.
        for (int i = 0; i < 5; ++i) clipped->AddPointXY(i, i * i);
        for (int i = 0; i < 3; ++i) other->AddPointXY(i, 10 - i);
        // Marks must be visible, or there would be no "Marks" transform and no text output to find
        // inside the clip.
        clipped->Marks().SetVisible(true);
        // The clipped series shows only part of its values.
        chart.LeftAxis()->SetRange(0, 10);
        tool->SetSeries(clipped);
        tool->SetParentChart(&chart);
    }
    // Clears the record first, so the returned calls belong to this one draw only.
    std::vector<std::string> Draw()
    {
        auto& canvas = static_cast<TRecordingCanvas&>(chart.Canvas());
        canvas.Clear();
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        return canvas.Texts();
    }

    // Members are built in declaration order, so the module start and the config directory exist
    // before the chart and outlast it. The series and the tool take the chart as constructor
    // argument and must stay below it.
    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    TChart chart;
    TLineSeries* clipped = new TLineSeries(&chart);
    TLineSeries* other = new TLineSeries(&chart);
    TClipSeriesTool* tool = new TClipSeriesTool(&chart);
};

std::string ClipText(const TRect& r)
{
    return "ClipToRect(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom) + ")";
}

// The calls from the series' title transform up to the next series' (or the end).
std::vector<std::string> SeriesCalls(const std::vector<std::string>& calls, const std::string& name)
{
    auto first = std::find(calls.begin(), calls.end(), "PushTransform(\"" + name + "\")");
    if (first == calls.end()) return {};
    // The next series starts with the chart's clip around it.
    auto last = std::find_if(first + 1, calls.end(), [](const std::string& call) {
        // The search starts one past the series' own title, so asking for "Other" does not stop at
        // its own PushTransform.
        return call.starts_with("ClipCube(") || call == "PushTransform(\"Other\")";
    });
    return {first, last};
}

TEST_F(ClipSeriesTest, OnlyTheToolsSeriesIsClippedToItsAxesMarksIncluded)
{
    // The clipped series' vertical axis takes the upper half of the chart only.
    chart.LeftAxis()->SetEndPosition(50);
    const std::vector<std::string> calls = Draw();
    const TChartAxis& bottom = *chart.BottomAxis();
    const TChartAxis& left = *chart.LeftAxis();
    // Horizontal limits come from the bottom axis and vertical ones from the left axis. They are
    // read after Draw, so they are the positions that draw left behind.
    const TRect axes{bottom.PixelStart, left.PixelStart, bottom.PixelEnd, left.PixelEnd};
    // Makes sure the halved axis ends more than 50 pixels above the chart rectangle's bottom.
    // Otherwise clipping to the whole chart could pass for clipping to the axes.
    ASSERT_LT(axes.Bottom, chart.ChartRect.Bottom - 50);

    const std::vector<std::string> own = SeriesCalls(calls, "Clipped");
    // Needed before own[1] and own[own.size() - 2] are read.
    ASSERT_GE(own.size(), 3u);
    // Entry 0 is the title transform, so the tool's clip must be the very next call, before
    // anything of the series is drawn.
    EXPECT_EQ(own[1], ClipText(axes));
    // The clip stays until the marks are drawn, and is taken away right after them.
    const auto marks = std::find(own.begin(), own.end(), "PushTransform(\"Marks\")");
    ASSERT_NE(marks, own.end());
    EXPECT_TRUE(std::any_of(marks, own.end(), [](const std::string& call) { return call.starts_with("TextOut("); }));
    const auto unclips = std::count(own.begin(), own.end(), "Unclip()");
    EXPECT_EQ(unclips, 2) << "the chart's own clip and the tool's";
    EXPECT_EQ(own.back(), "PopTransform()");
    // The last Unclip comes directly before the closing PopTransform, so the marks' text output
    // falls before it.
    EXPECT_EQ(own[own.size() - 2], "Unclip()");

    for (const std::string& call : SeriesCalls(calls, "Other")) EXPECT_FALSE(call.starts_with("ClipToRect(")) << call;
    // Counted over the whole draw, so a second clip outside both series' slices would fail here
    // too.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("ClipToRect("); }),
              1);
}

TEST_F(ClipSeriesTest, NothingIsClippedWhereTheChartMayNotClip)
{
    struct TCase {
        const char* Name;
        bool Active;
        bool Metafile;
        bool OtherSeries;
    };
    const TCase cases[] = {
        {"metafile without clipping", true, true, false},
        {"inactive tool", false, false, false},
        {"tool on another series", true, false, true},
    };
    const bool clipWhenMetafiling = ClipWhenMetafiling;
    ClipWhenMetafiling = false;
    // ClipWhenMetafiling outlives this test, so the guard puts the old value back however the body
    // is left.
    const TScopeGuard restore([&] { ClipWhenMetafiling = clipWhenMetafiling; });
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tool->SetActive(c.Active);
        // Both settings are assigned on each pass, so no case inherits from the one before. The
        // third case gives the tool a null series.
        tool->SetSeries(c.OtherSeries ? static_cast<TCustomChartSeries*>(nullptr) : clipped);
        auto& canvas = static_cast<TRecordingCanvas&>(chart.Canvas());
        canvas.Clear();
        if (c.Metafile)
            chart.DrawWhileMetafiling(nullptr, chart.GetPanelRect());
        else
            chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        for (const std::string& call : canvas.Texts()) EXPECT_FALSE(call.starts_with("ClipToRect(")) << call;
    }
}

// ---------------------------------------------------------------- full screen

class FullScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        form.resize(400, 300);
        // Full screen changes the alignment to alNone, so starting from alClient shows whether the
        // old value is restored.
        chart.SetAlign(alClient);
        host = new TDuvPanelHost(chart, &form);
        host->setGeometry(10, 20, 200, 150);
        form.show();
        tool->SetParentChart(&chart);
        tool->OnReset = TNotifyEvent(&log, &TResetLog::Reset);
        windows = dynamic_cast<TFullScreenWindows*>(FullScreenWindows());
        ASSERT_NE(windows, nullptr);
    }
    // No event loop runs in these tests, so windows waiting for deferred deletion are destroyed
    // here, before the fixture's members go.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    void ExpectBackInForm()
    {
        EXPECT_EQ(host->parentWidget(), &form);
        EXPECT_EQ(host->geometry(), QRect(10, 20, 200, 150));
        EXPECT_EQ(chart.Align(), alClient);
        // Exactly one reset since SetUp, so this helper suits a test that has left full screen
        // once with the handler still set.
        EXPECT_EQ(log.Resets, 1);
        EXPECT_FALSE(windows->HoldsChart(*tool, chart));
    }
    void ExpectFullScreen()
    {
        TFullScreenWindow* window = windows->WindowOf(*tool);
        ASSERT_NE(window, nullptr);
        const TRect desktop = windows->DesktopRect();
        EXPECT_EQ(host->window(), window);
        EXPECT_EQ(window->geometry(), QRect(desktop.Left, desktop.Top, desktop.Width(), desktop.Height()));
        EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(window->parentWidget(), nullptr);
        EXPECT_EQ(host->size(), window->size());
        EXPECT_EQ(chart.Align(), alNone);
        // The handler must not fire on entering, so call this before full screen is first left.
        EXPECT_EQ(log.Resets, 0);
    }

    struct TResetLog {
        int Resets = 0;
        void Reset(TObject*) { ++Resets; }
    };

    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    // The chart outlives the form whose child shows it.
    TChart chart;
    // Declared after the chart, so it is destroyed first and takes its child host along.
    QWidget form;
    TDuvPanelHost* host = nullptr;
    TFullScreenTool* tool = new TFullScreenTool(&chart);
    TFullScreenWindows* windows = nullptr;
    TResetLog log;
};

TEST_F(FullScreenTest, EscapeBringsTheChartBackAndOtherKeysDoNot)
{
    EXPECT_FALSE(tool->Active());
    tool->SetActive(true);
    ExpectFullScreen();
    QTest::keyRelease(host, Qt::Key_Space);
    EXPECT_TRUE(tool->Active());
    QTest::keyRelease(host, Qt::Key_Escape);
    EXPECT_FALSE(tool->Active());
    ExpectBackInForm();
}

// Handlers are optional: a tool nobody listens to comes back the same way.
TEST_F(FullScreenTest, LeavingWithoutAResetHandlerBringsTheChartBack)
{
    tool->OnReset = {};
    tool->SetActive(true);
    tool->SetActive(false);
    // The log stays at zero because the handler was cleared. ExpectBackInForm expects one reset,
    // so the checks are spelled out here.
    EXPECT_EQ(log.Resets, 0);
    EXPECT_EQ(host->parentWidget(), &form);
    EXPECT_EQ(host->geometry(), QRect(10, 20, 200, 150));
    EXPECT_FALSE(windows->HoldsChart(*tool, chart));
}

TEST_F(FullScreenTest, ClosingTheWindowBringsTheChartBackWithoutFreeingItInsideItsClose)
{
    tool->SetActive(true);
    // QPointer turns null when the window is destroyed, which lets the test tell a hidden window
    // from a freed one.
    QPointer<TFullScreenWindow> window = windows->WindowOf(*tool);
    ASSERT_TRUE(window);
    window->close();
    EXPECT_TRUE(window) << "freed inside its own close";
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(tool->Active());
    ExpectBackInForm();
    // Only now is the pending deletion carried out, and the pointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

TEST_F(FullScreenTest, AToolFreedWhileActiveLeavesFullScreenFirst)
{
    tool->SetActive(true);
    tool->Free();
    // The tool is gone, so ExpectBackInForm, which dereferences it, cannot be used below.
    tool = nullptr;
    EXPECT_EQ(host->parentWidget(), &form);
    EXPECT_EQ(host->geometry(), QRect(10, 20, 200, 150));
    EXPECT_EQ(log.Resets, 1);
}

TEST_F(FullScreenTest, TheChartGoesBackToItsPlaceInTheFormsLayout)
{
    auto* layout = new QHBoxLayout(&form);
    auto* before = new QWidget(&form);
    auto* after = new QWidget(&form);
    layout->addWidget(before);
    // The host sits at index 1 with stretch 3, between two plain widgets. Being neither first nor
    // last, and with a stretch other than the default 0, it shows that both place and stretch are
    // restored.
    layout->addWidget(host, 3);
    layout->addWidget(after);
    tool->SetActive(true);
    // Moving the host to another window takes it out of the layout, so the tool has to insert it
    // again on return.
    EXPECT_EQ(layout->indexOf(host), -1);
    tool->SetActive(false);
    EXPECT_EQ(layout->indexOf(host), 1);
    EXPECT_EQ(layout->stretch(1), 3);
}

TEST_F(FullScreenTest, WithoutAChartOrAWindowActiveOnlyStores)
{
    // Has the chart as constructor argument but never gets SetParentChart, so it has no chart to
    // move.
    auto* loose = new TFullScreenTool(&chart);
    loose->SetActive(true);
    EXPECT_TRUE(loose->Active());
    EXPECT_EQ(windows->WindowOf(*loose), nullptr);
    TChart windowless;
    auto* other = new TFullScreenTool(&windowless);
    // This tool does have a chart, but no host widget was made for that chart, so there is nothing
    // to put into a window.
    other->SetParentChart(&windowless);
    other->SetActive(true);
    EXPECT_EQ(windows->WindowOf(*other), nullptr);
    EXPECT_EQ(host->parentWidget(), &form);
}

}  // namespace
