// The fader tool fading a chart shown in a window, picture by picture, and its editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/DuvStore.h"
#include "chart/tools/DuvFaderTool.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvFaderEditor.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Fades a chart by calling Step by hand instead of waiting for the timer, and checks the
// percentages passed to OnPicture, the timer's intervals, the pixels of the canvas's buffer and
// the count of OnStop calls. A fade needs the picture of an earlier paint: FaderTest paints once
// in SetUp, and a chart with no such picture ends its fade inside Start. The last tests drive the
// same tool through its editor, which puts the tool's OnStop handler aside for as long as it
// lives.
struct TStopLog {
    int Stops = 0;
    void Stopped(TObject*) { ++Stops; }
};

// The host is a child of the form and goes with it, and the chart, declared before the form,
// outlives both. The percentages collected are the share of the fade colour in each picture: 100
// is the plain colour, 0 the chart alone.
class FaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.Legend()->SetVisible(false);
        chart.Title()->SetVisible(false);
        chart.SetColor(clWhite);
        // The canvas that keeps the last paint's picture, which the fade mixes.
        chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
        form.resize(320, 240);
        host = new TDuvPanelHost(chart, &form);
        host->setGeometry(0, 0, 300, 200);
        form.show();
        fader->SetParentChart(&chart);
        fader->OnStop = TNotifyEvent(&log, &TStopLog::Stopped);
        fader->OnPicture = [this](int percent) { percents.push_back(percent); };
        // The fade mixes the picture of the last paint, so one has to exist before a test calls
        // Start.
        Paint();
    }
    void Paint()
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // Unlike update, repaint draws before it returns, so the buffer can be read straight
        // afterwards.
        host->repaint();
    }
    QImage* Buffer() { return static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap(); }
    // Runs the fade step by step to its end (at most limit steps).
    void RunToEnd(int limit = 1000)
    {
        // The limit keeps a fade that never finishes from hanging the test. Reaching it is not
        // reported here, so callers check the outcome themselves.
        for (int i = 0; i < limit && fader->Running(); ++i) fader->Step();
    }

    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    TChart chart;
    QWidget form;
    TDuvPanelHost* host = nullptr;
    TFaderTool* fader = new TFaderTool(&chart);
    TStopLog log;
    std::vector<int> percents;
};

TEST_F(FaderTest, TheSpeedDecidesHowManyPicturesAFadeShows)
{
    struct TCase {
        double Speed;
        TFaderStyle Style;
        std::vector<int> Percents;  // of the first three pictures and the last
        int Pictures;
    };
    // At speed 3 a fade in shows 100, 97 and so on down to 1, which is 34 pictures, and then 0 as
    // the 35th. At speed 30 it shows 100, 70, 40, 10, 0: the last step is cut short to land on the
    // end exactly.
    const TCase cases[] = {
        {3, fsFadeIn, {100, 97, 94, 0}, 35},
        {3, fsFadeOut, {0, 3, 6, 100}, 35},
        {30, fsFadeIn, {100, 70, 40, 0}, 5},
        {100, fsFadeIn, {100, 0}, 2},
        // A speed not above 0 would never get there.
        {0, fsFadeIn, {100, 0}, 2},
        {-4, fsFadeOut, {0, 100}, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Speed);
        percents.clear();
        log.Stops = 0;
        fader->SetSpeed(c.Speed);
        fader->SetStyle(c.Style);
        fader->Start();
        RunToEnd();
        EXPECT_EQ(static_cast<int>(percents.size()), c.Pictures);
        EXPECT_EQ(log.Stops, 1);
        EXPECT_FALSE(fader->Running());
        // A fade that shows fewer pictures than expected goes to the other branch, which compares
        // whole lists and never indexes past the end.
        if (c.Percents.size() == 4 && percents.size() >= 4) {
            EXPECT_EQ((std::vector<int>{percents[0], percents[1], percents[2], percents.back()}), c.Percents);
        } else {
            EXPECT_EQ(percents, c.Percents);
        }
    }
}

TEST_F(FaderTest, TheFirstPauseIsTheInitialDelayThenTheShortestInterval)
{
    fader->SetInitialDelay(250);
    fader->Start();
    // The first value is read before any step. The initial delay appears only after the first
    // step, so it holds the first picture; later steps return to 1. At the default speed the fade
    // is still running after these four steps.
    std::vector<int> intervals{fader->Timer()->interval()};
    for (int i = 0; i < 4; ++i) {
        fader->Step();
        intervals.push_back(fader->Timer()->interval());
    }
    EXPECT_EQ(intervals, (std::vector<int>{1, 250, 1, 1, 1}));
    // A delay of 0 still waits one millisecond.
    fader->SetInitialDelay(0);
    fader->Start();
    fader->Step();
    EXPECT_EQ(fader->Timer()->interval(), 1);
}

TEST_F(FaderTest, AFastFadeInShowsTheColourThenTheChart)
{
    const QPoint middle(150, 100);
    // The pixel is copied before the fade starts, because the fade draws into this same buffer.
    const QRgb chartPixel = Buffer()->pixel(middle);
    fader->SetColor(clRed);
    fader->SetSpeed(100);
    fader->Start();
    fader->Step();
    EXPECT_EQ(Buffer()->pixel(middle), qRgb(255, 0, 0));
    // This is the last pixel of the 300 by 200 chart, so the colour has to reach the far corner.
    EXPECT_EQ(Buffer()->pixel(299, 199), qRgb(255, 0, 0));
    fader->Step();
    EXPECT_EQ(Buffer()->pixel(middle), chartPixel);
    // The stop comes within the step that shows the last picture; no further step is needed.
    EXPECT_EQ(log.Stops, 1);
    EXPECT_FALSE(fader->Running());
}

// Handlers are optional: a fade nobody listens to ends the same way.
TEST_F(FaderTest, AFadeWithoutAStopHandlerEnds)
{
    fader->OnStop = {};
    fader->Start();
    RunToEnd();
    EXPECT_FALSE(fader->Running());
    EXPECT_EQ(log.Stops, 0);
}

TEST_F(FaderTest, StartingAgainRestartsFromTheBeginning)
{
    fader->SetSpeed(10);
    fader->Start();
    fader->Step();
    fader->Step();
    fader->Step();
    // Progress is already that of the next picture: the three steps showed 100, 90 and 80 while it
    // went from 0 to 30.
    EXPECT_NEAR(fader->Progress(), 30, 1e-9);
    // The fade is still running here, so Start has to drop its progress and not carry on from 30.
    fader->Start();
    EXPECT_EQ(fader->Progress(), 0);
    percents.clear();
    fader->Step();
    EXPECT_EQ(percents, std::vector<int>{100});
}

TEST_F(FaderTest, ParentColourIsTheColourOfTheFormHoldingTheChart)
{
    QPalette palette = form.palette();
    palette.setColor(form.backgroundRole(), QColor(0, 128, 255));
    form.setPalette(palette);
    Paint();
    fader->SetParentColor(true);
    // Red is set as well, so the pixel below shows that the form's colour wins over the tool's
    // own.
    fader->SetColor(clRed);
    fader->SetSpeed(100);
    fader->Start();
    fader->Step();
    EXPECT_EQ(Buffer()->pixel(150, 100), qRgb(0, 128, 255));
}

TEST_F(FaderTest, AResizedChartIsFadedWholeAtItsNewSize)
{
    fader->SetSpeed(100);
    fader->SetColor(clBlue);
    fader->Start();
    // One step leaves this fade unfinished at the old size, so the next Start meets both a running
    // fade and a changed picture.
    fader->Step();
    host->setGeometry(0, 0, 320, 230);
    Paint();
    ASSERT_EQ(Buffer()->size(), QSize(320, 230));
    fader->Start();
    fader->Step();
    // The corner of the new size lies outside the old 300 by 200 area, so a fade of the old size
    // would miss it.
    EXPECT_EQ(Buffer()->pixel(319, 229), qRgb(0, 0, 255));
}

TEST(FaderWithoutPicture, EndsAtOnceWhenThereIsNothingToFade)
{
    toolstest::StartToolsModules();
    // Off any window; in a window on the smooth canvas, which keeps no picture to draw over.
    for (bool window : {false, true}) {
        TChart chart;
        QWidget form;
        if (window) {
            auto* host = new TDuvPanelHost(chart, &form);
            host->resize(200, 150);
            form.show();
            host->repaint();
        }
        auto* fader = new TFaderTool(&chart);
        fader->SetParentChart(&chart);
        TStopLog log;
        fader->OnStop = TNotifyEvent(&log, &TStopLog::Stopped);
        // The stop is reported inside Start, without a single Step, which is why the handler is
        // attached first.
        fader->Start();
        EXPECT_EQ(log.Stops, 1) << window;
        EXPECT_FALSE(fader->Running());
    }
}

TEST(FaderFiles, SpeedIsAlwaysStoredAndTheRestRoundTrips)
{
    toolstest::StartToolsModules();
    TChart chart;
    chart.SetName("Chart1");
    auto* fader = new TFaderTool(&chart);
    fader->SetName("Fader1");
    fader->SetParentChart(&chart);
    // The speed has not been touched yet, so this is the default being written.
    EXPECT_NE(toolstest::Saved(chart, true).find("Speed = 3"), std::string::npos);
    fader->SetColor(clNavy);
    fader->SetInitialDelay(40);
    fader->SetParentColor(true);
    fader->SetSpeed(2.5);
    fader->SetStyle(fsFadeOut);
    for (bool text : {false, true}) {
        const std::string saved = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream stream(saved);
        LoadChartFromStream(loaded, stream);
        // Comparing the whole saved text also covers the colour, delay and parent colour, which
        // are not read back one by one below.
        EXPECT_EQ(toolstest::Saved(loaded, text), saved);
        auto* back = dynamic_cast<TFaderTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Speed(), 2.5);
        EXPECT_EQ(back->Style(), fsFadeOut);
    }
}

// ---------------------------------------------------------------- editor

TEST_F(FaderTest, TheEditorStartsFadesAndWritesTheSettings)
{
    fader->SetSpeed(2.5);
    fader->SetInitialDelay(70);
    fader->SetStyle(fsFadeOut);
    const std::string before = toolstest::Saved(chart, true);
    {
        // The inner block ends the editor's life before the last checks, since its going is what
        // gives the tool its handler back.
        TFaderEditor editor;
        editor.SetTag(fader);
        editor.show();
        EXPECT_EQ(toolstest::Saved(chart, true), before) << "loading changed the tool";
        // The scroll bar counts tenths, so a speed of 2.5 stands at 25.
        EXPECT_EQ(editor.SBSpeed->value(), 25);
        EXPECT_EQ(editor.Label2->text(), "2.5");
        EXPECT_TRUE(editor.Built().Get<QRadioButton>("RBFadeOut")->isChecked());
        EXPECT_EQ(editor.Built().Get<QSpinBox>("UDDelay")->value(), 70);

        editor.BStart->click();
        EXPECT_FALSE(editor.BStart->isEnabled());
        EXPECT_FALSE(editor.BReset->isEnabled());
        EXPECT_TRUE(fader->Running());
        RunToEnd();
        // The buttons coming back shows that the editor itself hears the end of the fade.
        EXPECT_TRUE(editor.BStart->isEnabled());
        EXPECT_TRUE(editor.BReset->isEnabled());
        EXPECT_EQ(log.Stops, 0) << "the tool's own handler is put aside while the editor shows";

        struct TCase {
            int Position;
            double Speed;
            const char* Shown;
        };
        // Position 1 is a speed of 0.1 and is shown without its leading zero, while whole speeds
        // keep one decimal.
        for (const TCase c : {TCase{1, 0.1, ".1"}, TCase{30, 3.0, "3.0"}, TCase{100, 10.0, "10.0"}}) {
            editor.SBSpeed->setValue(c.Position);
            EXPECT_DOUBLE_EQ(fader->Speed(), c.Speed);
            EXPECT_EQ(editor.Label2->text().toStdString(), c.Shown);
        }
        editor.Built().Get<QRadioButton>("RBFadeIn")->click();
        EXPECT_EQ(fader->Style(), fsFadeIn);
        editor.Built().Get<QSpinBox>("UDDelay")->setValue(500);
        EXPECT_EQ(fader->InitialDelay(), 500);
        editor.findChild<QCheckBox*>("CBParent")->click();
        EXPECT_TRUE(fader->ParentColor());
    }
    // The editor gone, the tool's own handler is back.
    fader->Start();
    RunToEnd();
    EXPECT_EQ(log.Stops, 1);
}

// The chart editor's Tools page shows the fader's editor for the selected fader; with
// QB_EDITOR_SHOTS naming a folder a picture of the page goes there for a person to look at.
TEST_F(FaderTest, TheToolsPageOfTheChartEditorShowsTheFadersEditor)
{
    fader->SetName("Fader1");
    const std::unique_ptr<TFormDuvTools> page = toolstest::ShownToolsPage(chart);
    ASSERT_TRUE(page);
    auto* editor = dynamic_cast<TFaderEditor*>(page->ToolEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Tag(), fader);
    QWidget* host = ScrolledHost(page->PanelToolEditor);
    EXPECT_EQ(editor->parentWidget(), host);
    // Every control of the editor lies inside the scrolled area that shows it.
    for (QWidget* control : editor->findChildren<QWidget*>()) {
        // A control's geometry is relative to its own parent, so controls nested deeper are left
        // out; their positions could not be compared with the host's area.
        if (!control->isVisible() || control->parentWidget() != editor) continue;
        EXPECT_TRUE(QRect(QPoint(0, 0), host->size()).contains(control->geometry()))
            << control->objectName().toStdString();
    }
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    if (!shots.isEmpty()) page->grab().save(shots + "/tools_page_fader.png");
}

}  // namespace
