/*
 * Judges video files by running ffprobe and ffmpeg as separate processes and measures how far two
 * pictures differ. Probe, DecodeFrames and Ffmpeg all go through Output, which records a test
 * failure when the program fails but still returns, so callers carry on with whatever text or
 * pixels arrived. Psnr and LargestChannelDifference compare the decoded frames. The fixture shows
 * a chart in a window and hands back its painted picture; ShowChart has to run before Paint.
 */
#include "chart/tools/support_VideoTest.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "chart/engine/ChartLegend.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "support/TestSupport.h"

namespace videotest {

namespace {

// Standard output only: ffmpeg's pixels must not mix with its messages.
std::string Output(const std::string& program, const std::vector<std::string>& arguments, bool& ok)
{
    QStringList list;
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    QProcess process;
    process.start(QString::fromStdString(program), list);
    // The order matters: a program that never started has no exit status worth asking for. The
    // limits are 10 seconds for the start and 2 minutes for the run.
    ok = process.waitForStarted(10000) && process.waitForFinished(120000) &&
         process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok) ADD_FAILURE() << program << " failed: " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

}  // namespace

std::map<std::string, std::string> Probe(const std::string& file)
{
    bool ok = false;
    const std::string text = Output("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                                "-show_entries", "stream=nb_read_frames,width,height,r_frame_rate,codec_name",
                                                "-of", "default=noprint_wrappers=1", file},
                                    ok);
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    // Lines look like "width=64" and are split at the first equals sign; lines without one are
    // skipped.
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

std::vector<QImage> DecodeFrames(const std::string& file, int width, int height)
{
    bool ok = false;
    // Its floating-point transform, as our reader's: the integer ones of the two decoders round apart.
    const std::string bytes =
        Output("ffmpeg", {"-v", "error", "-idct", "faani", "-i", file, "-f", "rawvideo", "-pix_fmt", "bgra", "-"}, ok);
    // Four bytes per pixel, so a 64 x 48 frame takes 12288 bytes and 100 frames take 1228800.
    const std::size_t frameSize = std::size_t(width) * std::size_t(height) * 4;
    std::vector<QImage> frames;
    // A zero size would divide by zero in the check below and keep the loop from advancing.
    if (frameSize == 0) return frames;
    // A remainder means a cut-off frame or a wrong width or height. The test fails, yet the whole
    // frames are still returned.
    EXPECT_EQ(bytes.size() % frameSize, 0u);
    for (std::size_t at = 0; at + frameSize <= bytes.size(); at += frameSize) {
        QImage frame(width, height, QImage::Format_ARGB32);
        // On a little-endian machine Format_ARGB32 lies in memory as blue, green, red, alpha, the
        // order ffmpeg writes for bgra, so rows are copied unchanged.
        for (int y = 0; y < height; ++y)
            std::memcpy(frame.scanLine(y), bytes.data() + at + std::size_t(y) * width * 4, std::size_t(width) * 4);
        frames.push_back(frame);
    }
    return frames;
}

void Ffmpeg(const std::vector<std::string>& arguments)
{
    // With -y ffmpeg overwrites an existing file instead of asking, which nobody could answer
    // here.
    std::vector<std::string> all{"-v", "error", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    bool ok = false;
    Output("ffmpeg", all, ok);
}

double Psnr(const QImage& a, const QImage& b)
{
    // Pictures of different sizes get the worst mark, so a check for a minimum ratio fails.
    if (a.size() != b.size()) return 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Rows are read as 32-bit pixels, so both pictures need a 32-bit format. The shifts pick
        // blue, green and red and leave out alpha.
        const auto* pa = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            for (int shift : {0, 8, 16}) {
                const int d = int((pa[x] >> shift) & 0xFF) - int((pb[x] >> shift) & 0xFF);
                sum += d * d;
            }
    }
    const double mse = sum / (3.0 * a.width() * a.height());
    // Equal pictures would give an infinite ratio, so 99 stands for them. If all channels are off
    // by 5, the mean square is 25 and the result 10 * log10(65025 / 25), about 34.2 dB.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

void ChartWindowTest::ShowChart(int width, int height)
{
    chart.Legend()->SetVisible(false);
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    host = std::make_unique<TDuvPanelHost>(chart);
    host->resize(width, height);
    host->show();
    // A failed ASSERT leaves just this function; the calling test goes on unless it checks for the
    // failure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
}

QImage ChartWindowTest::Paint()
{
    chart.Invalidate();
    // Unlike update(), repaint() paints before it returns, so the buffer read next holds the new
    // picture.
    host->repaint();
    return static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap()->convertToFormat(QImage::Format_RGB32);
}

int LargestChannelDifference(const QImage& a, const QImage& b)
{
    // One more than two 8-bit channels can differ by, so no sensible tolerance accepts pictures of
    // different sizes.
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            for (int shift : {0, 8, 16})
                largest = std::max(largest, std::abs(int((pa[x] >> shift) & 0xFF) - int((pb[x] >> shift) & 0xFF)));
    }
    return largest;
}

}  // namespace videotest
