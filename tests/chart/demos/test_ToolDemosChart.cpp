// The demos of the sub-chart, video, video player, link, arrow, custom legend and repaint monitor
// tools: each row's settings read back from the built chart, the video demo recording a file
// that ffprobe reads, and the player demo playing an ffmpeg-made file into its rectangle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

#include "chart/demos/DuvToolsGalleryDemos.h"
#include "chart/demos/support_DemosTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/ShellOpener.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesPie.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/DuvArrowTool.h"
#include "chart/tools/DuvCustomLegendTool.h"
#include "chart/tools/DuvLinkTool.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvVideo.h"
#include "chart/tools/DuvVideoPlayer.h"
#include "chart/tools/support_AnimateTest.h"
#include "chart/tools/support_VideoPlayerTest.h"
#include "chart/tools/support_VideoTest.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// Long enough for any busy machine: a wait this long only catches what never comes.
constexpr auto kHang = 60s;

// Adds what the recording and playing demos need: scripted answers in place of real dialogs, a
// folder for the files they write, and a way to find their buttons. The members live as long as
// one test, so the log of dialogs starts empty in each test but keeps growing across the cases
// within it.
class ChartToolDemos : public demostest::DemoFixture {
protected:
    // A derived class' members are destroyed before its base, so without this body the gallery,
    // which belongs to the base, would outlive ui and scopedUi.
    ~ChartToolDemos() override
    {
        // The demo goes while the scripted answers are still there.
        gallery.reset();
    }
    // The demo's button of that caption.
    QPushButton* Button(const QString& caption) const
    {
        // The whole caption must match, including the "&" of the shortcut, and null means that no
        // button has it. Captions change while a demo runs: during a recording "&Record Video !"
        // finds nothing, so the tests look the button up first and keep the pointer.
        for (QPushButton* button : gallery->PanelDemos->findChildren<QPushButton*>())
            if (button->text() == caption) return button;
        return nullptr;
    }

    qbtest::TempDir dir;
    // Must be declared before scopedUi, which refers to it. Members are destroyed in reverse
    // order, so the scope ends while the services it refers to still exist.
    TScriptedUiServices ui;
    TScopedUiServices scopedUi{ui};
};

// Each row's settings as the built chart holds them.
TEST_F(ChartToolDemos, EveryRowsSettingsReadBack)
{
    // Each entry pairs a tool class with the check for its chart. The entries that look for a
    // button capture this to reach Button().
    const std::vector<demostest::TDemoExpectation> cases = {
        {"TSubChartTool",
         [](TChart& chart) {
             EXPECT_EQ(chart.GetSeries(0)->PointCount(), 0);
             EXPECT_FALSE(chart.LeftAxis()->Grid()->Visible());
             EXPECT_FALSE(chart.View3DWalls());
             auto* tool = ToolAt<TSubChartTool>(chart, 0);
             ASSERT_NE(tool, nullptr);
             // The expected inner charts, in the order of the tool's list. A Color of clDefault
             // means that the colour is not compared.
             struct TInner {
                 const char* SeriesClass;
                 int Left, Top;
                 TColor Color;
             };
             const TInner inner[] = {{"TLineSeries", 50, 50, clDefault},
                                     {"TBarSeries", 200, 50, clGreen},
                                     {"TPieSeries", 50, 150, clDefault},
                                     {"TAreaSeries", 200, 150, clBlue}};
             // The loop reads four items without further checks, so the count has to be right
             // first.
             ASSERT_EQ(tool->Charts()->Count(), 4);
             for (int i = 0; i < 4; ++i) {
                 SCOPED_TRACE(inner[i].SeriesClass);
                 TSubChart* item = tool->Charts()->GetItem(i);
                 EXPECT_EQ(item->Left(), inner[i].Left);
                 EXPECT_EQ(item->Top(), inner[i].Top);
                 ASSERT_EQ(item->Chart()->CountSeries(), 1);
                 auto* series = dynamic_cast<TChartSeries*>(item->Chart()->GetSeries(0));
                 ASSERT_NE(series, nullptr);
                 EXPECT_EQ(series->ClassType().Name(), inner[i].SeriesClass);
                 EXPECT_GT(series->PointCount(), 0);
                 if (inner[i].Color != clDefault) {
                     EXPECT_EQ(series->SeriesColor(), inner[i].Color);
                 }
             }
             // The pie is item 2. The static_cast is sound because the loop has already cast this
             // series to TChartSeries and would have left the function on null.
             EXPECT_FALSE(static_cast<TChartSeries*>(tool->Charts()->GetItem(2)->Chart()->GetSeries(0))->Marks().Visible());
         }},
        {"TVideoTool",
         [this](TChart& chart) {
             auto* pie = dynamic_cast<TPieSeries*>(chart.GetSeries(0));
             ASSERT_NE(pie, nullptr);
             EXPECT_TRUE(pie->Circled());
             EXPECT_EQ(chart.Chart3DPercent(), 60);
             EXPECT_EQ(chart.CustomPalette.size(), 15u);
             auto* video = ToolAt<TVideoTool>(chart, 0);
             ASSERT_NE(video, nullptr);
             // The animation is held in the chart's own Animations list, not among the tools read
             // by ToolAt.
             ASSERT_EQ(chart.Animations()->Count(), 1);
             auto* animation = dynamic_cast<TSeriesAnimationTool*>(chart.Animations()->GetAnimation(0));
             ASSERT_NE(animation, nullptr);
             EXPECT_EQ(animation->Series(), pie);
             EXPECT_FALSE(animation->IsPlaying());
             QPushButton* button = Button("&Record Video !");
             ASSERT_NE(button, nullptr);
             EXPECT_FALSE(button->icon().isNull());
             // The three objects are chained by tags that hold pointers: the button and the
             // animation point to the video tool, and the video tool points back to the button.
             // From any of them the others needed to stop a recording and reset the caption can be
             // reached.
             EXPECT_EQ(TToolDemosBase::TagOf(button), video);
             EXPECT_EQ(animation->Tag(), reinterpret_cast<std::intptr_t>(video));
             EXPECT_EQ(video->Tag(), reinterpret_cast<std::intptr_t>(button));
             EXPECT_FALSE(video->IsRecording());
         }},
        {"TVideoPlayerTool",
         [this](TChart& chart) {
             auto* player = ToolAt<TVideoPlayerTool>(chart, 0);
             auto* screen = ToolAt<TRectangleTool>(chart, 1);
             ASSERT_NE(player, nullptr);
             ASSERT_NE(screen, nullptr);
             EXPECT_NE(ToolAt<TRotateTool>(chart, 2), nullptr);
             EXPECT_FALSE(screen->AutoSize());
             EXPECT_EQ(screen->Shape().Transparency(), 10);
             EXPECT_EQ(screen->Left(), 80);
             EXPECT_EQ(screen->Top(), 50);
             EXPECT_EQ(screen->Width(), 120);
             EXPECT_EQ(screen->Height(), 120);
             // Player and rectangle must share one picture object, so this compares pointers. An
             // equal copy would leave the rectangle without the played frames.
             EXPECT_EQ(player->Picture(), screen->Shape().PeekPicture());
             EXPECT_TRUE(player->Loop());
             EXPECT_FALSE(player->Playing());
             QPushButton* button = Button("&Play");
             ASSERT_NE(button, nullptr);
             EXPECT_TRUE(button->isEnabled());
             EXPECT_EQ(TToolDemosBase::TagOf(button), player);
         }},
        {"TLinkTool",
         [](TChart& chart) {
             auto* link = ToolAt<TLinkTool>(chart, 0);
             ASSERT_NE(link, nullptr);
             EXPECT_EQ(link->Position(), ppCenter);
             // An address the link opens (its rule opens web and mail addresses only).
             EXPECT_EQ(LinkTarget(link->URL(), link->Text()), link->URL());
             EXPECT_FALSE(link->Hint().empty());
             EXPECT_FALSE(link->Text().empty());
             EXPECT_NE(link->Text(), link->URL());
             EXPECT_TRUE(link->Shape().Font()->Style().Contains(fsBold));
             EXPECT_TRUE(link->Shape().Font()->Style().Contains(fsUnderline));
         }},
        {"TArrowTool",
         [](TChart& chart) {
             struct TArrow {
                 TPoint From, To;
                 TColor End;
             };
             // Start point, end point and end colour of the two arrows, in tool order. The rotate
             // tool comes after them, at index 2.
             const TArrow arrows[] = {{{100, 100}, {300, 200}, clBlue}, {{50, 300}, {200, 150}, clRed}};
             for (int i = 0; i < 2; ++i) {
                 SCOPED_TRACE(i);
                 auto* arrow = ToolAt<TArrowTool>(chart, i);
                 ASSERT_NE(arrow, nullptr);
                 EXPECT_EQ(arrow->FromPoint()->Point(), arrows[i].From);
                 EXPECT_EQ(arrow->ToPoint()->Point(), arrows[i].To);
                 EXPECT_TRUE(arrow->Gradient()->Visible());
                 EXPECT_EQ(arrow->Gradient()->EndColor(), arrows[i].End);
             }
             EXPECT_NE(ToolAt<TRotateTool>(chart, 2), nullptr);
         }},
        {"TCustomLegendTool",
         [](TChart& chart) {
             auto* legend = ToolAt<TCustomLegendTool>(chart, 0);
             ASSERT_NE(legend, nullptr);
             EXPECT_EQ(legend->Shape().RoundSize(), 15);
             EXPECT_EQ(legend->Shape().Pen().Width(), 2);
             EXPECT_TRUE(legend->Shape().Font()->Style().Contains(fsItalic));
             EXPECT_EQ(legend->Shape().ShapeStyle(), fosRoundRectangle);
             EXPECT_EQ(legend->Width(), 70);
             EXPECT_EQ(legend->Height(), 40);
             TLegendGrid* grid = legend->Grid();
             ASSERT_NE(grid, nullptr);
             // The sizes must add up: two rows of 20 fill the legend's height of 40, and the
             // single column of 70 fills its width.
             EXPECT_EQ(grid->RowCount(), 2);
             EXPECT_EQ(grid->ColCount(), 1);
             EXPECT_EQ(grid->RowHeight(0), 20);
             EXPECT_EQ(grid->RowHeight(1), 20);
             EXPECT_EQ(grid->ColWidth(0), 70);
             // The first index is the column and the second the row, so Cell(0, 1) is the second
             // line of the legend. The two leading spaces belong to the text.
             EXPECT_EQ(grid->Cell(0, 0), "  Series 1");
             EXPECT_EQ(grid->Cell(0, 1), "  Series 2");
         }},
        {"TRepaintMonitor",
         [](TChart& chart) {
             EXPECT_EQ(chart.GetSeries(0)->PointCount(), 5);
             ASSERT_EQ(chart.Animations()->Count(), 1);
             auto* animation = dynamic_cast<TSeriesAnimationTool*>(chart.Animations()->GetAnimation(0));
             ASSERT_NE(animation, nullptr);
             EXPECT_TRUE(animation->Animate()->Loop());
             EXPECT_TRUE(animation->IsPlaying());
             // The looping animation keeps the chart painting, and the monitor counts it.
             auto* monitor = ToolAt<TRepaintMonitor>(chart, 0);
             ASSERT_NE(monitor, nullptr);
             // The count itself depends on timing, so the test takes the text as it stands and
             // waits only for it to change.
             const std::string before = monitor->GetText();
             EXPECT_TRUE(animtest::RunEventsUntil([&] { return monitor->GetText() != before; }, kHang));
         }},
    };
    CheckEachDemo(cases);
}

// Recording: the save dialog (through the UI services) names the file, the caption turns to
// "&Stop" and the turning pie is recorded until "&Stop" or the animation's own end, which close
// the file and reset the caption. ffprobe reads every frame written, at the chart's size.
TEST_F(ChartToolDemos, ClickingTheLinkOpensItsAddress)
{
    // Takes the addresses the link asks to open, so the test launches nothing on the desktop.
    std::vector<std::string> opened;
    TShellOpener desktop = SetShellOpener([&opened](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    // Puts the old opener back on every way out, a failed ASSERT included. It has to be declared
    // after opened and desktop: being destroyed first, it runs while both still exist.
    const TScopeGuard restore([&desktop] { SetShellOpener(std::move(desktop)); });
    TChart* chart = Select("TLinkTool");
    ASSERT_NE(chart, nullptr);
    auto* link = ToolAt<TLinkTool>(*chart, 0);
    TDuvPanelHost* host = DemoHost();
    ASSERT_TRUE(link && host);
    QApplication::processEvents();
    // The bounds are read only after the pending events have run. A link without width would give
    // no point to click, hence the ASSERT.
    const TRect r = link->GetBounds();
    ASSERT_GT(r.Right, r.Left);
    // The click goes to the middle of the link: bounds from 10 to 50 give 30.
    QTest::mouseClick(host, Qt::LeftButton, Qt::NoModifier, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    // Comparing the whole list also catches an address that was opened twice.
    EXPECT_EQ(opened, std::vector<std::string>{link->URL()});
}

// Records twice, ending once with the button and once with the end of the animation. Both ways
// must leave the same state: a closed file, the old caption and a frame count that no longer
// grows.
TEST_F(ChartToolDemos, VideoDemoRecordsAnAviThatFfprobeReads)
{
    for (const bool pressStop : {true, false}) {
        SCOPED_TRACE(pressStop ? "Stop pressed" : "the animation's own end");
        // The animation's time passes on the hand clock: Stop comes while it plays, and its end
        // when the test moves the clock past it, however busy the machine is.
        animtest::HandClock clock(1000);
        TChart* chart = Select("TVideoTool");
        ASSERT_NE(chart, nullptr);
        auto* video = ToolAt<TVideoTool>(*chart, 0);
        auto* animation = dynamic_cast<TSeriesAnimationTool*>(chart->Animations()->GetAnimation(0));
        auto* pie = dynamic_cast<TPieSeries*>(chart->GetSeries(0));
        QPushButton* button = Button("&Record Video !");
        ASSERT_TRUE(video && animation && pie && button);
        // Each pass has its own file, so ffprobe cannot read what the other pass left behind.
        const std::string file = dir.file(pressStop ? "stopped.avi" : "ended.avi");
        // The log still holds the calls of the first pass, so the new ones are counted from here.
        const std::size_t calls = ui.Log().size();
        // The answer must be queued before the click, because the dialog is asked for while the
        // click is handled. Pending() at 0 afterwards shows that it was used.
        ui.Push(TUiAnswer::SaveFile(file));
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(ui.Pending(), 0);
        ASSERT_EQ(ui.Log().size(), calls + 1);
        EXPECT_EQ(ui.Log().back().Kind, TUiCallKind::SaveFile);
        EXPECT_EQ(ui.Log().back().Text, "Avi Video files (*.avi)|*.avi");
        EXPECT_EQ(button->text(), "&Stop");
        EXPECT_TRUE(video->IsRecording());
        EXPECT_EQ(video->FileName(), file);
        EXPECT_TRUE(animation->IsPlaying());
        // One frame of the animation's timeline, then the repaint it asked for.
        const auto nextFrame = [&] {
            // The counter before the step. The wait below ends once it has changed, so one call
            // moves the animation on by a single step of the clock.
            const int shown = animation->Animate()->FrameCounter();
            // Truncating the interval can give 0, for example from 0.4, and the clock would then
            // stand still. The clock moves by at least 1.
            clock.Now += std::max(1, static_cast<int>(animation->Animate()->FrameInterval()));
            // An animation that has stopped counts no more frames, so its end must finish the wait
            // too, or the call would last until kHang.
            const bool stepped = animtest::RunEventsUntil(
                [&] { return animation->Animate()->FrameCounter() != shown || !animation->IsPlaying(); }, kHang);
            QCoreApplication::processEvents();
            return stepped;
        };
        // Stops as soon as three frames are recorded. The limit of 20 steps keeps a recording that
        // writes nothing from looping forever, and the check for at least three frames then fails.
        for (int step = 0; step < 20 && video->Frames() < 3; ++step) ASSERT_TRUE(nextFrame());
        ASSERT_TRUE(video->IsRecording());
        if (pressStop) {
            QTest::mouseClick(button, Qt::LeftButton);
            // Stopping asks for no file, so the log must not have grown.
            EXPECT_EQ(ui.Log().size(), calls + 1);
        } else {
            // A jump far beyond the animation's length, so the next step on its timeline is its
            // end.
            clock.Now += 3600000;
            EXPECT_TRUE(animtest::RunEventsUntil([&] { return !animation->IsPlaying(); }, kHang));
        }
        EXPECT_FALSE(video->IsRecording());
        EXPECT_EQ(button->text(), "&Record Video !");
        // Taken once the recording is closed. It is compared with ffprobe's count, and again at
        // the end to show that nothing was added.
        const int frames = video->Frames();
        ASSERT_GE(frames, 3);
        // Each step turned the pie by 5 degrees.
        EXPECT_EQ(pie->RotationAngle() % 5, 0);
        // Needed beside the check above: 0 is a multiple of 5 too, so a pie that never turned
        // would pass that one.
        EXPECT_NE(pie->RotationAngle(), 0);
        const auto probe = videotest::Probe(file);
        // A key that ffprobe did not report is read as an empty text. The test then fails with a
        // readable difference, where at() would throw.
        EXPECT_EQ(probe.count("nb_read_frames") ? probe.at("nb_read_frames") : "", std::to_string(frames));
        EXPECT_EQ(probe.count("width") ? probe.at("width") : "", std::to_string(chart->Width()));
        EXPECT_EQ(probe.count("height") ? probe.at("height") : "", std::to_string(chart->Height()));
        // Later frames of the animation do not reach the closed file.
        for (int later = 0; later < 3 && animation->IsPlaying(); ++later) EXPECT_TRUE(nextFrame());
        // After "&Stop" the animation may still be playing, so it is brought to its end while the
        // hand clock exists. In the other pass it has already ended and the wait returns at once.
        clock.Now += 3600000;
        EXPECT_TRUE(animtest::RunEventsUntil([&] { return !animation->IsPlaying(); }, kHang));
        EXPECT_EQ(video->Frames(), frames);
    }
}

// A recording that does not start leaves the button offering to record: the dialog cancelled,
// or a file that cannot be made (its error shown).
TEST_F(ChartToolDemos, VideoDemoThatCannotRecordKeepsItsCaption)
{
    // Error marks the cases where the demo shows a message after the dialog, which takes a second
    // scripted answer.
    struct TCase {
        const char* Name;
        TUiAnswer Answer;
        bool Error;
    };
    // In the second case the dialog succeeds and names a file in a folder that does not exist, so
    // the failure comes only when the file is to be made.
    const TCase cases[] = {
        {"cancelled", TUiAnswer::Cancel(TUiCallKind::SaveFile), false},
        {"no such folder", TUiAnswer::SaveFile(dir.file("no/such/folder/video.avi")), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TChart* chart = Select("TVideoTool");
        ASSERT_NE(chart, nullptr);
        auto* video = ToolAt<TVideoTool>(*chart, 0);
        auto* animation = dynamic_cast<TSeriesAnimationTool*>(chart->Animations()->GetAnimation(0));
        QPushButton* button = Button("&Record Video !");
        ASSERT_TRUE(video && animation && button);
        const std::size_t calls = ui.Log().size();
        ui.Push(c.Answer);
        // The answers are used in the order they were queued: the file dialog first, then OK for
        // the error message.
        if (c.Error) ui.Push(TUiAnswer::Press(mrOk));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(ui.Pending(), 0);
        // One call for a cancelled dialog, two when an error message follows it.
        ASSERT_EQ(ui.Log().size(), calls + (c.Error ? 2 : 1));
        if (c.Error) {
            EXPECT_EQ(ui.Log().back().MsgType, TMsgDlgType::mtError);
        }
        EXPECT_EQ(button->text(), "&Record Video !");
        EXPECT_FALSE(video->IsRecording());
        // The pie must not turn either: a recording that fails to start may not leave its
        // animation running.
        EXPECT_FALSE(animation->IsPlaying());
    }
}

// Playing: the open dialog (through the UI services) names an ffmpeg-made file; the button is
// disabled and the frames show in the rectangle tool's picture, as ffmpeg decodes them.
TEST_F(ChartToolDemos, PlayerDemoShowsTheVideoInTheRectangle)
{
    TChart* chart = Select("TVideoPlayerTool");
    ASSERT_NE(chart, nullptr);
    auto* player = ToolAt<TVideoPlayerTool>(*chart, 0);
    auto* screen = ToolAt<TRectangleTool>(*chart, 1);
    QPushButton* button = Button("&Play");
    ASSERT_TRUE(player && screen && button);
    const std::string file = videoplayertest::Videos().File("bgr24");
    // The reference frames, decoded by ffmpeg separately from the player. The count of 100 makes
    // sure that the frame looked up below exists.
    const std::vector<QImage> expected = videotest::DecodeFrames(file, 64, 48);
    ASSERT_EQ(expected.size(), 100u);
    ui.Push(TUiAnswer::OpenFile(file));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(ui.Pending(), 0);
    // This test shows a single dialog, so the log can be compared with 1 directly.
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log().back().Kind, TUiCallKind::OpenFile);
    EXPECT_EQ(ui.Log().back().Text, "Avi Video files (*.avi)|*.avi");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(player->FileName(), file);
    EXPECT_TRUE(player->Playing());
    TDuvPicture* picture = screen->Shape().PeekPicture();
    ASSERT_NE(picture, nullptr);
    // Waiting for position 5 shows that playback moves on, not just that a first picture appeared.
    ASSERT_TRUE(animtest::RunEventsUntil([&] { return picture->HasGraphic() && player->Position() >= 5; }, kHang));
    // With the timer stopped no new frame can replace the bitmap while it is compared.
    player->Timer().stop();
    // Position() is one ahead of the frame on show: at position 5 the picture holds the frame with
    // index 4.
    const int shown = player->Position() - 1;
    ASSERT_NE(player->FrameBitmap(), nullptr);
    // First the rectangle's picture against the player's bitmap, then that bitmap against ffmpeg's
    // frame. A difference of 0 means that every channel of every pixel matches.
    EXPECT_EQ(*picture->Graphic(), *player->FrameBitmap());
    EXPECT_EQ(videotest::LargestChannelDifference(*player->FrameBitmap(), expected[std::size_t(shown)]), 0);
    // The frames belong in the rectangle alone, so the chart's own background picture must stay
    // empty.
    EXPECT_FALSE(chart->GetBackImage()->HasGraphic());
}

// A play that does not start leaves the button enabled: the dialog cancelled, or a file the
// player cannot read (its error shown).
TEST_F(ChartToolDemos, PlayerDemoThatCannotPlayKeepsItsButton)
{
    struct TCase {
        const char* Name;
        TUiAnswer Answer;
        bool Error;
    };
    // The second file exists, but the player refuses its format, so the error comes after the
    // dialog has been answered.
    const TCase cases[] = {
        {"cancelled", TUiAnswer::Cancel(TUiCallKind::OpenFile), false},
        {"not an AVI file", TUiAnswer::OpenFile(videoplayertest::Videos().File("mpeg1")), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TChart* chart = Select("TVideoPlayerTool");
        ASSERT_NE(chart, nullptr);
        auto* player = ToolAt<TVideoPlayerTool>(*chart, 0);
        QPushButton* button = Button("&Play");
        ASSERT_TRUE(player && button);
        const std::size_t calls = ui.Log().size();
        ui.Push(c.Answer);
        if (c.Error) ui.Push(TUiAnswer::Press(mrOk));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(ui.Pending(), 0);
        ASSERT_EQ(ui.Log().size(), calls + (c.Error ? 2 : 1));
        if (c.Error) {
            // rfind with position 0 looks only at the start of the text, so this checks the prefix
            // and leaves the rest of the message open. The full text is printed if it fails.
            EXPECT_EQ(ui.Log().back().Text.rfind("AVI Error: ", 0), 0u) << ui.Log().back().Text;
        }
        // A play that does start disables the button, so an enabled one shows that the demo can be
        // tried again.
        EXPECT_TRUE(button->isEnabled());
        EXPECT_FALSE(player->Playing());
    }
}

}  // namespace
