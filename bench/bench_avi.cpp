// 300 frames of 1000 x 600 rendered once from a rotating pie chart, written as a Motion-JPEG AVI
// by the video recorder's writer at CompressionQuality 8000 against ffmpeg's mjpeg encoder fed
// the same frames through a pipe; the peer's quantiser is chosen once, untimed, as the value from
// 2 to 10 whose mean PSNR is nearest ours. Both files must read back with 300 frames and mean
// PSNRs within 1 dB, else the bench fails. Then decoding: ours reads every frame of our file
// into pictures, ffmpeg decodes the same file to 32-bit pixels into a discarded pipe. Medians of
// three runs; the last line is the larger of the two ratios.
#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchStart.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/series/SeriesPie.h"
#include "chart/tools/DuvAviFile.h"

namespace {

constexpr int Width = 1000, Height = 600, Frames = 300, Quality = 8000;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<QImage> RenderFrames()
{
    TChart chart;
    chart.SetBounds(0, 0, Width, Height);
    chart.Legend()->SetVisible(true);
    auto* pie = new TPieSeries(&chart);
    pie->SetParentChart(&chart);
    for (double v : {30.0, 20.0, 15.0, 12.0, 10.0, 8.0, 5.0}) pie->AddPointY(v);
    std::vector<QImage> frames;
    for (int i = 0; i < Frames; ++i) {
        pie->SetRotationAngle(i * 360 / Frames);
        frames.push_back(chart.RenderBitmap(clDefault, TRect{0, 0, Width, Height}, 0)->convertToFormat(QImage::Format_RGB32));
    }
    return frames;
}

bool WriteOurs(const std::vector<QImage>& frames, const std::string& file)
{
    TAviWriter writer;
    TAviStreamInfo info;
    info.Handler = MakeFourCC("MJPG");
    info.Scale = 50;
    info.Quality = Quality;
    if (writer.Create(file) != TAviResult::Ok || writer.CreateStream(info) != TAviResult::Ok ||
        writer.SetFormat(Width, Height, Quality) != TAviResult::Ok)
        return false;
    for (const QImage& frame : frames)
        if (writer.WriteFrame(frame) != TAviResult::Ok) return false;
    return writer.Close() == TAviResult::Ok;
}

// ffmpeg through a shell pipe: frames written to it, or its output read (or discarded).
bool PipeInto(const std::string& arguments, const std::vector<QImage>& frames)
{
    std::FILE* pipe = popen(("ffmpeg -v error -y " + arguments).c_str(), "w");
    if (!pipe) return false;
    bool ok = true;
    for (const QImage& frame : frames)
        ok = ok && std::fwrite(frame.constBits(), 1, std::size_t(frame.sizeInBytes()), pipe) == std::size_t(frame.sizeInBytes());
    return pclose(pipe) == 0 && ok;
}

bool PipeOut(const std::string& arguments, std::string* output)
{
    std::FILE* pipe = popen(("ffmpeg -v error -y " + arguments + (output ? "" : " > /dev/null")).c_str(), "r");
    if (!pipe) return false;
    std::vector<char> buffer(1 << 20);
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        if (output) output->append(buffer.data(), got);
    return pclose(pipe) == 0;
}

bool WritePeer(const std::vector<QImage>& frames, const std::string& file, int q)
{
    return PipeInto("-f rawvideo -pix_fmt bgra -s " + std::to_string(Width) + "x" + std::to_string(Height) +
                        " -r 20 -i - -c:v mjpeg -q:v " + std::to_string(q) + " '" + file + "'",
                    frames);
}

bool DecodePeer(const std::string& file, std::string* output)
{
    return PipeOut("-i '" + file + "' -f rawvideo -pix_fmt bgra -", output);
}

// The mean PSNR of the file's frames as ffmpeg decodes them; -1 when it does not hold every frame.
double MeanPsnr(const std::vector<QImage>& frames, const std::string& file)
{
    std::string bytes;
    const std::size_t frameSize = std::size_t(Width) * Height * 4;
    bytes.reserve(frameSize * frames.size());
    if (!DecodePeer(file, &bytes) || bytes.size() != frameSize * frames.size()) return -1;
    double sum = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto* a = frames[i].constBits();
        const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data()) + frameSize * i;
        std::int64_t squares = 0;
        for (std::size_t k = 0; k < frameSize; k += 4)
            for (std::size_t c = 0; c < 3; ++c) {
                const int d = int(a[k + c]) - int(b[k + c]);
                squares += d * d;
            }
        const double mse = double(squares) / (3.0 * Width * Height);
        sum += mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    }
    return sum / double(frames.size());
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchstart::UpToTools();

    auto rendering = Clock::now();
    const std::vector<QImage> frames = RenderFrames();
    std::printf("rendered %d frames in %.1f s\n", Frames, Seconds(rendering));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quellbrook_bench_avi";
    std::filesystem::create_directories(folder);
    const std::string ours = (folder / "ours.avi").string(), peer = (folder / "peer.avi").string();

    if (!WriteOurs(frames, ours)) {
        std::printf("our writer failed\n");
        return 1;
    }
    const double ourPsnr = MeanPsnr(frames, ours);
    // The quantiser is chosen on every thirtieth frame; both whole files are then held to 1 dB.
    std::vector<QImage> sample;
    for (std::size_t i = 0; i < frames.size(); i += 30) sample.push_back(frames[i]);
    int q = 0;
    double nearest = 0;
    for (int candidate = 2; candidate <= 10; ++candidate) {
        if (!WritePeer(sample, peer, candidate)) return 1;
        const double psnr = MeanPsnr(sample, peer);
        if (psnr < 0) return 1;
        if (q == 0 || std::abs(psnr - ourPsnr) < std::abs(nearest - ourPsnr)) {
            q = candidate;
            nearest = psnr;
        }
    }
    if (!WritePeer(frames, peer, q)) return 1;
    const double peerPsnr = MeanPsnr(frames, peer);
    std::printf("mean PSNR: ours %.2f dB, peer %.2f dB at -q:v %d\n", ourPsnr, peerPsnr, q);
    if (ourPsnr < 0 || peerPsnr < 0 || std::abs(ourPsnr - peerPsnr) > 1) {
        std::printf("the two files differ in quality by more than 1 dB, or one does not hold every frame\n");
        return 1;
    }

    std::vector<double> ourEncode, peerEncode, ourDecode, peerDecode;
    for (int run = 0; run < 3; ++run) {
        auto start = Clock::now();
        if (!WriteOurs(frames, ours)) return 1;
        ourEncode.push_back(Seconds(start));
        start = Clock::now();
        if (!WritePeer(frames, peer, q)) return 1;
        peerEncode.push_back(Seconds(start));

        start = Clock::now();
        TAviReader reader;
        if (reader.Open(ours) != TAviResult::Ok || reader.Length() != Frames) {
            std::printf("our reader failed\n");
            return 1;
        }
        for (int i = 0; i < Frames; ++i)
            if (reader.Frame(i).isNull()) {
                std::printf("our reader failed at frame %d\n", i);
                return 1;
            }
        ourDecode.push_back(Seconds(start));
        start = Clock::now();
        if (!DecodePeer(ours, nullptr)) return 1;
        peerDecode.push_back(Seconds(start));
    }
    std::filesystem::remove_all(folder);
    const double encode = Median(ourEncode) / Median(peerEncode), decode = Median(ourDecode) / Median(peerDecode);
    std::printf("encode %d frames: ours %.3f s, ffmpeg %.3f s, ratio %.3f\n", Frames, Median(ourEncode),
                Median(peerEncode), encode);
    std::printf("decode %d frames: ours %.3f s, ffmpeg %.3f s, ratio %.3f\n", Frames, Median(ourDecode),
                Median(peerDecode), decode);
    std::printf("ratio: %.3f\n", std::max(encode, decode));
    return 0;
}
