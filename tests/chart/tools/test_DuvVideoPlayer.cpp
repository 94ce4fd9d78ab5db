// The video player tool playing AVI files that ffmpeg made from its test source, frame by frame
// against ffmpeg's own decoding, into the chart's pictures.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimer>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/DuvFilterBase.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/tools/DuvAviFile.h"
#include "chart/tools/DuvVideoPlayer.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/support_VideoTest.h"
#include "chart/tools/support_VideoPlayerTest.h"
#include "support/TestSupport.h"

namespace {

using videoplayertest::Videos;

// The order of the members matters: started is built before the chart and outlives it, and player
// is made with the chart as its owner, so the chart must be declared ahead of it.
class VideoPlayerTest : public testing::Test {
protected:
    void SetUp() override { player->SetParentChart(&chart); }
    // The message Play raises; empty when it plays.
    std::string PlayError(const std::string& file)
    {
        player->SetFileName(file);
        // Only the platform's Exception becomes a message; anything else thrown passes through and
        // fails the test.
        try {
            player->Play();
        } catch (const Exception& e) {
            return e.Message();
        }
        return {};
    }

    toolstest::TModulesStarted started;
    TChart chart;
    TVideoPlayerTool* player = new TVideoPlayerTool(&chart);
};

TEST_F(VideoPlayerTest, EveryFramePlaysAsFfmpegDecodesIt)
{
    // Tolerance is the largest difference allowed in one colour channel. The bgra, bgr24 and pal8
    // clips must match exactly, while JPEG decoders may round differently, so those clips may be
    // off by 2.
    struct TCase {
        const char* Name;
        int Tolerance;
    };
    for (const TCase c : {TCase{"bgra", 0}, TCase{"bgr24", 0}, TCase{"pal8", 0}, TCase{"mjpeg", 2},
                          TCase{"mjpeg_no_tables", 2}}) {
        SCOPED_TRACE(c.Name);
        const std::string file = Videos().File(c.Name);
        const std::vector<QImage> expected = videotest::DecodeFrames(file, 64, 48);
        // Checked with ASSERT because the loop below indexes this list by the player's position.
        ASSERT_EQ(expected.size(), 100u);
        ASSERT_EQ(PlayError(file), "");
        EXPECT_EQ(player->FirstFrame(), 0);
        EXPECT_EQ(player->LastFrame(), 99);
        std::vector<int> positions;
        // The limit of 200 ends the loop if the player never stops, and the size check after it
        // then fails instead of the test hanging.
        while (player->Playing() && positions.size() < 200) {
            // Read before the tick, since Tick shows the frame at this position and then moves on.
            // Read afterwards, it would pair each picture with the next frame's reference.
            const int position = player->Position();
            positions.push_back(position);
            player->Tick();
            ASSERT_NE(player->FrameBitmap(), nullptr);
            EXPECT_LE(videotest::LargestChannelDifference(*player->FrameBitmap(), expected[std::size_t(position)]),
                      c.Tolerance)
                << "frame " << position;
        }
        ASSERT_EQ(positions.size(), 100u);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(positions[std::size_t(i)], i);
        // The last frame stays in the chart's back image.
        EXPECT_EQ(*chart.GetBackImage()->Graphic(), *player->FrameBitmap());
    }
}

TEST_F(VideoPlayerTest, LoopStartsAgainAfterTheLastFrame)
{
    player->SetLoop(true);
    ASSERT_EQ(PlayError(Videos().File("bgr24")), "");
    // No event loop runs in this test, so these are the only ticks. They show frames 0 to 99, and
    // the last one wraps the position to 0 where a player without Loop would stop.
    for (int i = 0; i < 100; ++i) player->Tick();
    EXPECT_TRUE(player->Playing());
    EXPECT_EQ(player->Position(), 0);
    // The timer drives the same ticks.
    player->SetDelay(5);
    // The new delay reaches a timer that is already running, without another Play.
    EXPECT_EQ(player->Timer().interval(), 5);
    EXPECT_TRUE(player->Timer().isActive());
    player->Stop();
    EXPECT_FALSE(player->Timer().isActive());
}

TEST_F(VideoPlayerTest, FiltersWorkOnEveryFrame)
{
    player->Filters().AddFilter(TInvertFilter::StaticClass());
    const std::string file = Videos().File("bgra");
    const std::vector<QImage> expected = videotest::DecodeFrames(file, 64, 48);
    ASSERT_EQ(PlayError(file), "");
    for (int i = 0; i < 3; ++i) {
        player->Tick();
        // RGB32 has no alpha to compare, so only the three colours are inverted: a red of 10
        // becomes 245. The player's filter must give exactly the same.
        QImage inverted = expected[std::size_t(i)].convertToFormat(QImage::Format_RGB32);
        inverted.invertPixels();
        EXPECT_EQ(videotest::LargestChannelDifference(*player->FrameBitmap(), inverted), 0) << i;
    }
}

TEST_F(VideoPlayerTest, APlayerThatShowedNothingLeavesTheChartsOwnPictures)
{
    // As a chart file with an inactive player loads: the stored back image stays.
    QImage own(8, 8, QImage::Format_RGB32);
    own.fill(Qt::red);
    chart.GetBackImage()->SetGraphic(&own);
    // Switching the player off and giving it another target both clear the picture it was showing
    // in. Here it has shown no frame, so the red image is not its to remove.
    player->SetActive(false);
    player->SetPicture(chart.Legend()->GetPicture(), &chart);
    ASSERT_TRUE(chart.GetBackImage()->HasGraphic());
    EXPECT_EQ(*chart.GetBackImage()->Graphic(), own);
}

TEST_F(VideoPlayerTest, OnlyTheCurrentTargetShowsTheVideo)
{
    ASSERT_EQ(PlayError(Videos().File("bgra")), "");
    player->Tick();
    ASSERT_TRUE(chart.GetBackImage()->HasGraphic());
    // Switching off takes the frame out of the back image, and switching on brings it back without
    // waiting for a tick.
    player->SetActive(false);
    EXPECT_FALSE(chart.GetBackImage()->HasGraphic());
    player->SetActive(true);
    EXPECT_TRUE(chart.GetBackImage()->HasGraphic());

    TDuvPicture* legend = chart.Legend()->GetPicture();
    // A change of target clears the old picture at once, but the new one is filled only by the
    // next tick. The same is then checked from the legend to the title.
    player->SetPicture(legend, &chart);
    EXPECT_FALSE(chart.GetBackImage()->HasGraphic());
    player->Tick();
    EXPECT_TRUE(legend->HasGraphic());
    TDuvPicture* title = chart.Title()->GetPicture();
    player->SetPicture(title, &chart);
    EXPECT_FALSE(legend->HasGraphic());
    player->Tick();
    EXPECT_TRUE(title->HasGraphic());
    EXPECT_FALSE(chart.GetBackImage()->HasGraphic());
}

TEST_F(VideoPlayerTest, TheVideoHidesAVisibleGradientBehindTheChart)
{
    chart.GetGradient()->SetVisible(true);
    ASSERT_EQ(PlayError(Videos().File("bgra")), "");
    // It is the tick, with the back image as target, that turns the gradient off.
    player->Tick();
    EXPECT_FALSE(chart.GetGradient()->Visible());
    // A back image inside the walls leaves the gradient.
    chart.GetGradient()->SetVisible(true);
    // The flag is read at each tick, so changing it during playback is enough for the gradient to
    // stay on.
    chart.SetBackImageInside(true);
    player->Tick();
    EXPECT_TRUE(chart.GetGradient()->Visible());
}

TEST_F(VideoPlayerTest, FilesThatCannotBePlayedRaiseAndLeaveThePlayerStopped)
{
    // The error code is matched by its form only, eight uppercase hexadecimal digits, so the test
    // does not depend on which code each file gives.
    const QRegularExpression aviError("^AVI Error: [0-9A-F]{8}$");
    for (const std::string& file : {Videos().File("missing"), Videos().File("mpeg1")})
        EXPECT_TRUE(aviError.match(QString::fromStdString(PlayError(file))).hasMatch()) << file;
    // This file gets past opening and fails only when a decoder for its frames is asked for, hence
    // the different message.
    EXPECT_EQ(PlayError(Videos().File("mpeg4")), "Error GetFrameOpen AVI file stream");
    EXPECT_FALSE(player->Playing());
    // With no stream open the first frame is -1, which cannot be mistaken for frame 0 of a real
    // clip.
    EXPECT_EQ(player->FirstFrame(), -1);
    // A file cut short is refused whole, not played in part.
    const std::string whole = qbtest::ReadFileBytes(Videos().File("bgr24"));
    TAviReader reader;
    // The reader gets the first half of a file that plays when complete. It must report the bad
    // format and also be left closed.
    EXPECT_EQ(reader.OpenBytes(whole.substr(0, whole.size() / 2)), TAviResult::BadFormat);
    EXPECT_FALSE(reader.IsOpen());
}

TEST_F(VideoPlayerTest, ChartFilesKeepTheSettingsAndFiltersButNoFrames)
{
    player->SetLoop(true);
    player->SetDelay(40);
    player->Filters().AddFilter(TInvertFilter::StaticClass());
    player->Filters().AddFilter(TGrayScaleFilter::StaticClass());
    ASSERT_EQ(PlayError(Videos().File("bgra")), "");
    player->Tick();
    // The frame shown is the back image's own and stored with it; the player stores none.
    chart.SetBackImage(nullptr);
    // The checks run on a chart read back from the written file. They look for the file name,
    // loop, delay and both filters.
    toolstest::ExpectFileReadsBack(chart, [](TChart& loaded) {
        ASSERT_EQ(loaded.Tools()->Count(), 1);
        auto* read = dynamic_cast<TVideoPlayerTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->FileName(), Videos().File("bgra"));
        EXPECT_TRUE(read->Loop());
        EXPECT_EQ(read->Delay(), 40);
        EXPECT_EQ(read->Filters().Count(), 2);
        // Reading the settings back must not start the player, although it was playing when the
        // chart was written, and so no frame has been decoded yet.
        EXPECT_FALSE(read->Playing());
        EXPECT_EQ(read->FrameBitmap(), nullptr);
    });
}

}  // namespace
