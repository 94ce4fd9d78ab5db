// The video recorder tool recording a chart shown in a window, its AVI files judged by ffprobe
// and ffmpeg, and the writer's limits and failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvAviFile.h"
#include "chart/tools/DuvVideo.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/support_VideoTest.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

// The three handlers share one list, so a test can compare the order across the different events
// and not just how often each came.
struct TEventLog {
    std::vector<std::string> Events;
    void Started(TObject*) { Events.push_back("start"); }
    void Stopped(TObject*) { Events.push_back("stop"); }
    void NewFrame(TObject*) { Events.push_back("frame"); }
};

// Shows a bar chart in a window and attaches a recorder tool whose events go to the log. While the
// tool records, each paint of the window becomes a frame, so the tests paint known pictures and
// compare them with what is read from the file.
class VideoTest : public videotest::ChartWindowTest {
protected:
    void SetUp() override
    {
        chart.SetView3D(false);
        chart.SetColor(clWhite);
        bars = new TBarSeries(&chart);
        bars->SetParentChart(&chart);
        ShowChart(240, 160);
        tool->SetParentChart(&chart);
        tool->OnStart = TNotifyEvent(&log, &TEventLog::Started);
        tool->OnStop = TNotifyEvent(&log, &TEventLog::Stopped);
        tool->OnNewFrame = TNotifyEvent(&log, &TEventLog::NewFrame);
    }
    // Draws the chart anew with the frame's values; answers the picture the paint left.
    QImage Paint(int frame)
    {
        bars->ClearPoints();
        // Bars run from 1 to 10 and shift with the frame: frame 0 gives 1, 4, 7, 10, 3 and frame 1
        // gives 8, 1, 4, 7, 10.
        for (int i = 0; i < 5; ++i) bars->AddPointY(1 + (frame * 7 + i * 3) % 10);
        chart.Title()->AssignText("Frame " + std::to_string(frame));
        return ChartWindowTest::Paint();
    }
    // Recording starts before the first paint and stops after the last, so picture i is the one
    // expected in frame i of the file.
    std::vector<QImage> Record(const std::string& file, int frames)
    {
        tool->StartRecording(file);
        std::vector<QImage> pictures;
        for (int i = 0; i < frames; ++i) pictures.push_back(Paint(i));
        tool->StopRecording();
        return pictures;
    }

    TBarSeries* bars = nullptr;
    TVideoTool* tool = new TVideoTool(&chart);
    TEventLog log;
};

TEST_F(VideoTest, TwelvePaintsMakeTwelveFramesThatFfmpegDecodesAsDrawn)
{
    struct TCase {
        const char* Compression;
        const char* Codec;
    };
    // The second name of each pair is what ffprobe calls the codec; it also names the file, so the
    // two cases do not overwrite each other.
    for (const TCase c : {TCase{"", "rawvideo"}, TCase{"MJPG", "mjpeg"}}) {
        SCOPED_TRACE(c.Codec);
        tool->SetCompression(c.Compression);
        const std::string file = dir.file(std::string(c.Codec) + ".avi");
        const std::vector<QImage> drawn = Record(file, 12);
        const auto probe = videotest::Probe(file);
        EXPECT_EQ(probe.at("codec_name"), c.Codec);
        EXPECT_EQ(probe.at("nb_read_frames"), "12");
        EXPECT_EQ(probe.at("width"), std::to_string(chart.Width()));
        EXPECT_EQ(probe.at("height"), std::to_string(chart.Height()));
        EXPECT_EQ(probe.at("r_frame_rate"), "20/1");
        TAviReader reader;
        ASSERT_EQ(reader.Open(file), TAviResult::Ok);
        // Scale over rate is the length of a frame: 50 / 1000 s is 50 ms, the 20 frames a second
        // ffprobe reports above.
        EXPECT_EQ(reader.StreamInfo().Scale, 50u);
        EXPECT_EQ(reader.StreamInfo().Rate, 1000u);
        const std::vector<QImage> decoded = videotest::DecodeFrames(file, chart.Width(), chart.Height());
        ASSERT_EQ(decoded.size(), 12u);
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            // Raw frames must match to the pixel. JPEG loses detail, so its frames need only stay
            // at 35 dB or more from the drawn picture.
            if (*c.Compression == 0)
                // The back buffer's bytes, alpha included, exactly.
                EXPECT_EQ(decoded[i].convertToFormat(QImage::Format_RGB32), drawn[i]) << "frame " << i;
            else
                EXPECT_GE(videotest::Psnr(drawn[i], decoded[i]), 35.0) << "frame " << i;
        }
        // Were all the pictures alike, frames lost or out of order would pass the comparison
        // above.
        EXPECT_NE(drawn[0], drawn[1]);
    }
}

TEST_F(VideoTest, EveryQualityOfTheEditorIsTheMatchingJpegQuality)
{
    // The tool's quality is a hundred times the JPEG one: 9000 / 100 is 90.
    for (auto [quality, jpeg] : {std::pair{10000, 100}, {9000, 90}, {8000, 80}, {6000, 60}, {4000, 40}})
        EXPECT_EQ(AviJpegQuality(quality), jpeg) << quality;
    // Better quality, more bytes: the quality reaches the encoder.
    std::uintmax_t sizes[2] = {};
    tool->SetCompression("MJPG");
    // Both rounds record the same two pictures, so only the quality, 40 and then 100, can account
    // for the difference in size.
    for (int i = 0; i < 2; ++i) {
        tool->SetCompressionQuality(i == 0 ? 4000 : 10000);
        const std::string file = dir.file("q" + std::to_string(i) + ".avi");
        Record(file, 2);
        sizes[i] = std::filesystem::file_size(file);
    }
    EXPECT_LT(sizes[0], sizes[1]);
}

TEST_F(VideoTest, ARecordingPastTheRiffLimitContinuesAsOpenDmlAndReadsWhole)
{
    const std::uint64_t limit = TAviWriter::RiffLimit;
    // The limit is static and shared by all writers. The guard puts it back even when a failing
    // ASSERT leaves the test early.
    const TScopeGuard restore([&] { TAviWriter::RiffLimit = limit; });
    // A picture takes 64 * 48 * 4 = 12288 bytes in memory, so forty come to 491520, over seven
    // times this limit of 65536.
    TAviWriter::RiffLimit = 64 * 1024;
    // Frames told apart by their colour, so their order shows.
    const std::string file = dir.file("long.avi");
    TAviWriter writer;
    ASSERT_EQ(writer.Create(file), TAviResult::Ok);
    TAviStreamInfo info;
    info.Scale = 50;
    ASSERT_EQ(writer.CreateStream(info), TAviResult::Ok);
    ASSERT_EQ(writer.SetFormat(64, 48, 8000), TAviResult::Ok);
    QImage frame(64, 48, QImage::Format_RGB32);
    for (int i = 0; i < 40; ++i) {
        // With i up to 39 red climbs to 234 and green falls to 21, both within 0 to 255. Each
        // frame has one colour of its own, so a single pixel tells which it is: frame 10 is (60,
        // 195, 0).
        frame.fill(QColor(i * 6, 255 - i * 6, 0));
        ASSERT_EQ(writer.WriteFrame(frame), TAviResult::Ok);
    }
    EXPECT_GT(writer.RiffCount(), 5);
    ASSERT_EQ(writer.Close(), TAviResult::Ok);
    // AVIX is the form type OpenDML gives the RIFF chunks that follow the first.
    EXPECT_NE(qbtest::ReadFileBytes(file).find("AVIX"), std::string::npos);
    EXPECT_EQ(videotest::Probe(file).at("nb_read_frames"), "40");
    const std::vector<QImage> decoded = videotest::DecodeFrames(file, 64, 48);
    ASSERT_EQ(decoded.size(), 40u);
    TAviReader reader;
    ASSERT_EQ(reader.Open(file), TAviResult::Ok);
    ASSERT_EQ(reader.Length(), 40);
    for (int i = 0; i < 40; ++i) {
        // Checked through ffmpeg as well as our reader, since a mistake shared by our writer and
        // reader would cancel itself out.
        EXPECT_EQ(decoded[std::size_t(i)].pixel(10, 10), QColor(i * 6, 255 - i * 6, 0).rgb()) << i;
        EXPECT_EQ(reader.Frame(i).pixel(10, 10), QColor(i * 6, 255 - i * 6, 0).rgb()) << i;
    }
}

TEST_F(VideoTest, ACodeNoCompressorOffersRaisesAndIsStored)
{
    try {
        tool->SetCompression("XVID");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "No compressor for XVID available");
    }
    // The code is stored although the call raised; the chart file test below relies on this to
    // save a codec without a compressor.
    EXPECT_EQ(tool->Compression(), "XVID");
    // The list's own entry, in any case; none clears without a word.
    EXPECT_NO_THROW(tool->SetCompression("mjpg"));
    // Entry 0 is "No Compression", so the first real compressor is at 1. The search ignores case.
    EXPECT_EQ(FindAviCompressor("mjpg"), 1);
    EXPECT_NO_THROW(tool->SetCompression(""));
    EXPECT_EQ(AviCompressorList().front(), "No Compression");
    // The entry goes on after the code, so only the code and the space behind it are compared.
    EXPECT_EQ(AviCompressorList().at(1).substr(0, 5), "MJPG ");
}

TEST_F(VideoTest, AFailingFrameStopsTheRecordingAndLeavesTheFramesWritten)
{
    int writes = 0;
    // Lets three calls through and fails every later one. The counter lives in the test, so the
    // hook must be removed before the test ends, which the guard below does.
    TAviWriter::FailOutput = [&] { return ++writes > 3; };
    const TScopeGuard restore([] { TAviWriter::FailOutput = nullptr; });
    const std::string file = dir.file("broken.avi");
    tool->StartRecording(file);
    // The fourth paint meets the failure and ends the recording. The last two must add neither a
    // frame nor a second "stop".
    for (int i = 0; i < 6; ++i) Paint(i);
    EXPECT_FALSE(tool->IsRecording());
    EXPECT_EQ(log.Events, (std::vector<std::string>{"start", "frame", "frame", "frame", "stop"}));
    // Reported after the paint, through the UI services.
    ui.Push(TUiAnswer::Press(mrOk));
    QApplication::processEvents();
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log()[0].Text, AviErrorText(TAviResult::FileWrite));
    // The file is still finished properly after the failure, so ffprobe can read the three frames
    // that got through.
    EXPECT_EQ(videotest::Probe(file).at("nb_read_frames"), "3");
}

TEST_F(VideoTest, EventsComeInOrderAndStartingWithoutAChartOnlyStoresTheName)
{
    Record(dir.file("events.avi"), 2);
    EXPECT_EQ(log.Events, (std::vector<std::string>{"start", "frame", "frame", "stop"}));
    // Has no parent chart, so there is nothing to record: the name is kept, but no file is made.
    TVideoTool alone;
    const std::string file = dir.file("alone.avi");
    alone.StartRecording(file);
    EXPECT_EQ(alone.FileName(), file);
    EXPECT_FALSE(alone.IsRecording());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(VideoTest, FramesKeepTheFirstFramesSizeWhenTheChartIsResized)
{
    const std::string file = dir.file("resized.avi");
    tool->StartRecording(file);
    const QImage first = Paint(0);
    // The window repaints on its own as it is resized: each paint is a frame.
    host->resize(160, 120);
    // Lets the paints caused by the resize happen now. How many come is up to the window system,
    // so the test asks the tool for the count instead of assuming one.
    QApplication::processEvents();
    const QImage smaller = Paint(1);
    // The frame Paint(1) has just added is the last one so far: with three frames its index is 2.
    const int smallerFrame = tool->Frames() - 1;
    host->resize(300, 200);
    QApplication::processEvents();
    const QImage larger = Paint(2);
    const int frames = tool->Frames();
    tool->StopRecording();
    ASSERT_EQ(smaller.size(), QSize(160, 120));
    const auto probe = videotest::Probe(file);
    EXPECT_EQ(probe.at("width"), std::to_string(first.width()));
    EXPECT_EQ(probe.at("nb_read_frames"), std::to_string(frames));
    const std::vector<QImage> decoded = videotest::DecodeFrames(file, first.width(), first.height());
    ASSERT_EQ(decoded.size(), std::size_t(frames));
    // QImage compares formats as well as pixels, so the decoded frame is brought to the format of
    // the window's picture first.
    const QImage shown = decoded[std::size_t(smallerFrame)].convertToFormat(QImage::Format_RGB32);
    // A smaller picture sits at the top left of the frame and the rest is white, as the bottom
    // right pixel shows.
    EXPECT_EQ(shown.copy(0, 0, 160, 120), smaller);
    EXPECT_EQ(shown.pixel(first.width() - 1, first.height() - 1), QColor(Qt::white).rgb());
    // A larger picture is cut to the first frame's size, keeping its top left part.
    EXPECT_EQ(decoded.back().convertToFormat(QImage::Format_RGB32), larger.copy(0, 0, first.width(), first.height()));
}

TEST_F(VideoTest, EveryEndOfARecordingLeavesAReadableFile)
{
    // The tool going mid-recording.
    const std::string gone = dir.file("gone.avi");
    tool->StartRecording(gone);
    Paint(0);
    Paint(1);
    // Freeing the tool has to end the recording: "stop" is still sent and the file is closed with
    // both frames in it.
    tool->Free();
    tool = nullptr;
    EXPECT_EQ(log.Events.back(), "stop");
    EXPECT_EQ(videotest::Probe(gone).at("nb_read_frames"), "2");
    // A recording without frames.
    auto* empty = new TVideoTool(&chart);
    empty->SetParentChart(&chart);
    const std::string none = dir.file("none.avi");
    empty->StartRecording(none);
    empty->StopRecording();
    TAviReader reader;
    ASSERT_EQ(reader.Open(none), TAviResult::Ok);
    EXPECT_EQ(reader.Length(), 0);
    // No frame ever came to set the size, so the header takes it from the chart.
    EXPECT_EQ(reader.Format().Width, chart.Width());
    // A file that cannot be created raises and leaves the tool idle.
    try {
        // The folder does not exist, so creating the file fails.
        empty->StartRecording(dir.file("no/such/folder.avi"));
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), AviErrorText(TAviResult::FileOpen));
    }
    EXPECT_FALSE(empty->IsRecording());
}

TEST_F(VideoTest, ChartFilesKeepTheSettingsAndNoRunTimeState)
{
    tool->OnStart = tool->OnStop = tool->OnNewFrame = {};
    tool->SetFileName("video.avi");
    tool->SetFrameDuration(40);
    tool->SetCompression("MJPG");
    tool->SetCompressionQuality(6000);
    // The chart is saved in the middle of a recording with a frame taken, so an idle tool with
    // zero frames after loading shows that this state stayed out of the file.
    tool->StartRecording(dir.file("running.avi"));
    Paint(0);
    toolstest::ExpectFileReadsBack(chart, [&](TChart& loaded) {
        ASSERT_EQ(loaded.Tools()->Count(), 1);
        auto* read = dynamic_cast<TVideoTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->FrameDuration(), 40);
        EXPECT_EQ(read->Compression(), "MJPG");
        EXPECT_EQ(read->CompressionQuality(), 6000);
        EXPECT_FALSE(read->IsRecording());
        EXPECT_EQ(read->Frames(), 0);
    });
    tool->StopRecording();
    // A codec this machine lacks still loads.
    try {
        // The call raises but keeps the code, which is all that is needed here, so the exception
        // is dropped.
        tool->SetCompression("XVID");
    } catch (const Exception&) {
    }
    const std::unique_ptr<TChart> loaded = toolstest::Loaded(toolstest::Saved(chart));
    EXPECT_EQ(dynamic_cast<TVideoTool*>(loaded->Tools()->GetTool(0))->Compression(), "XVID");
}

}  // namespace

namespace {

// Three small frames of colour bands, told apart by their colour.
void WriteSeed(const std::string& file, const char* compression)
{
    // An ASSERT in here leaves only this function, not the test that called it.
    TAviWriter writer;
    ASSERT_EQ(writer.Create(file), TAviResult::Ok);
    TAviStreamInfo info;
    info.Handler = FourCCOf(compression);
    info.Scale = 50;
    ASSERT_EQ(writer.CreateStream(info), TAviResult::Ok);
    ASSERT_EQ(writer.SetFormat(16, 12, 8000), TAviResult::Ok);
    QImage frame(16, 12, QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i) {
        // The three colours are (0, 40, 200), (80, 40, 140) and (160, 40, 80).
        frame.fill(QColor(80 * i, 40, 200 - 60 * i));
        ASSERT_EQ(writer.WriteFrame(frame), TAviResult::Ok);
    }
    ASSERT_EQ(writer.Close(), TAviResult::Ok);
}

TEST(AviReaderSeeds, TheFuzzTargetsSeedsHoldOurFilesAndFfmpegs)
{
    const std::string folder = qbtest::DataPath("fuzz/fuzz_AviReader");
    struct TSeed {
        const char* Name;
        int Frames;
    };
    const TSeed seeds[] = {{"ours_raw.avi", 3}, {"ours_mjpg.avi", 3}, {"ours_opendml.avi", 3},
                           {"ffmpeg_mjpeg.avi", 3}, {"ffmpeg_bgr24.avi", 3}, {"ffmpeg_pal8.avi", 3}};
    // A normal run only reads the stored seeds. They are written anew only when this variable is
    // set, which also needs ffmpeg.
    if (std::getenv("QB_UPDATE_SEEDS")) {
        std::filesystem::create_directories(folder);
        WriteSeed(folder + "/ours_raw.avi", "");
        WriteSeed(folder + "/ours_mjpg.avi", "MJPG");
        const std::uint64_t limit = TAviWriter::RiffLimit;
        // A frame takes 16 * 12 * 4 = 768 bytes in memory, so two already exceed 1200 and even
        // this tiny file has to continue in a further RIFF chunk.
        TAviWriter::RiffLimit = 1200;
        WriteSeed(folder + "/ours_opendml.avi", "");
        TAviWriter::RiffLimit = limit;
        for (auto [name, codec] : {std::pair{"ffmpeg_mjpeg.avi", "mjpeg"}, {"ffmpeg_bgr24.avi", "rawvideo"},
                                   {"ffmpeg_pal8.avi", "rawvideo"}}) {
            // Used for the raw files only; the MJPEG one leaves the pixel format to ffmpeg.
            const std::string format = std::string(name) == "ffmpeg_pal8.avi" ? "pal8" : "bgr24";
            std::vector<std::string> arguments{"-f", "lavfi", "-i", "testsrc=size=16x12:rate=20", "-frames:v", "3",
                                               "-c:v", codec};
            if (std::string(codec) == "rawvideo") arguments.insert(arguments.end(), {"-pix_fmt", format});
            arguments.push_back(folder + "/" + name);
            videotest::Ffmpeg(arguments);
        }
    }
    for (const TSeed& seed : seeds) {
        SCOPED_TRACE(seed.Name);
        TAviReader reader;
        ASSERT_EQ(reader.Open(folder + "/" + seed.Name), TAviResult::Ok);
        EXPECT_EQ(reader.Length(), seed.Frames);
        EXPECT_TRUE(reader.CanDecode());
        // Frames count from 0, so this decodes the last one, index 2.
        EXPECT_FALSE(reader.Frame(seed.Frames - 1).isNull());
    }
}

}  // namespace
