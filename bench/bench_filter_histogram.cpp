// The filter editor's histogram of a 4000 x 3000 picture, 24-bit and 32-bit, against
// numpy.bincount over the same pixel bytes. Both sides have the pixels in memory before the
// clock starts; each runs seven times and the medians count. The count tables must agree
// exactly, else the bench fails, as it does when the peer fails.
#include <unistd.h>

#include <QImage>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchPython.h"
#include "chart/editor/DuvFiltersEditor.h"

namespace {
// Runs is odd, so the sorted times have a true middle: index 7 / 2 = 3, with three runs on each
// side.
constexpr int Width = 4000, Height = 3000, Runs = 7;

using Clock = std::chrono::steady_clock;

// Takes the folder and the run count as arguments. minlength=256 keeps each table at 256 entries
// even when the highest byte values don't occur, so the count of value v in channel c lies at
// index c * 256 + v of the written file. The medians are printed rgb first, argb second, the order
// in which main reads them.
const char* kPeer = R"(
import sys, time
import numpy as np
folder, runs = sys.argv[1], int(sys.argv[2])
report = []
for name, channels in (("rgb", 3), ("argb", 4)):
    pixels = np.fromfile(folder + "/" + name + ".raw", dtype=np.uint8).reshape(-1, channels)
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        counts = [np.bincount(pixels[:, c], minlength=256) for c in range(channels)]
        times.append(time.perf_counter() - start)
    np.array(counts, dtype=np.int64).tofile(folder + "/" + name + ".counts")
    report.append(str(sorted(times)[len(times) // 2]))
print(" ".join(report))
)";

// The picture's bytes as numpy reads them: red, green, blue (, alpha) per pixel.
std::string RawBytes(const QImage& picture, bool alpha)
{
    // The rows are read as QRgb, so the picture must have 32 bits per pixel, also when alpha is
    // left out; a packed 24-bit picture would be misread.
    std::string raw;
    raw.reserve(static_cast<std::size_t>(Width) * Height * (alpha ? 4 : 3));
    for (int y = 0; y < Height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < Width; ++x) {
            raw += static_cast<char>(qRed(row[x]));
            raw += static_cast<char>(qGreen(row[x]));
            raw += static_cast<char>(qBlue(row[x]));
            if (alpha) raw += static_cast<char>(qAlpha(row[x]));
        }
    }
    return raw;
}

}  // namespace

int main()
{
    // The fixed seed gives the same pixels in each run of the bench.
    std::mt19937 generator(20261211);
    QImage argb(Width, Height, QImage::Format_ARGB32);
    for (int y = 0; y < Height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(argb.scanLine(y));
        for (int x = 0; x < Width; ++x) row[x] = generator();
    }
    const QImage rgb = argb.convertToFormat(QImage::Format_RGB888);
    // The same colours as rgb, but in the 32-bit layout that RawBytes needs to write the 24-bit
    // peer file.
    const QImage opaque = argb.convertToFormat(QImage::Format_RGB32);

    // The process id keeps benches running at the same time out of each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_filter_histogram_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // Python opens them.
    std::ofstream(folder / "rgb.raw", std::ios::binary) << RawBytes(opaque, false);
    std::ofstream(folder / "argb.raw", std::ios::binary) << RawBytes(argb, true);

    struct Side {
        const char* Name;
        const QImage* Picture;
        int Channels;
        double Ours = 0, Peer = 0;
        TPictureHistogram Counts;
    };
    // The order must match the peer's loop, since its printed times are assigned by index.
    Side sides[] = {{"rgb", &rgb, 3, 0, 0, {}}, {"argb", &argb, 4, 0, 0, {}}};
    for (Side& side : sides) {
        std::vector<double> times;
        for (int run = 0; run < Runs; ++run) {
            const auto start = Clock::now();
            // The tables of the last run stay in the side for the comparison below.
            side.Counts = PictureHistogram(*side.Picture);
            times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        side.Ours = times[times.size() / 2];
    }

    const benchpython::TPeerRun python =
        benchpython::RunPython(kPeer, {QString::fromStdString(folder.string()), QString::number(Runs)}, 300000);
    if (!python.Ok) {
        std::printf("peer failed: %s\n", python.Errors.c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }
    // Trimming drops the newline that print adds. Anything but two parts skips the comparison and
    // fails the bench.
    const QStringList peerTimes = QString::fromUtf8(python.Output).trimmed().split(' ');
    bool same = peerTimes.size() == 2;
    for (int s = 0; s < 2 && same; ++s) {
        Side& side = sides[s];
        side.Peer = peerTimes[s].toDouble();
        // Starts as zeros, so a missing or short counts file shows up as differences: 12,000,000
        // random pixels put about 46,875 in each entry.
        std::vector<long long> peer(static_cast<std::size_t>(side.Channels) * 256);
        std::ifstream in(folder / (std::string(side.Name) + ".counts"), std::ios::binary);
        in.read(reinterpret_cast<char*>(peer.data()), static_cast<std::streamsize>(peer.size() * sizeof(long long)));
        // The order of the channels in the raw files; Alpha is reached only when Channels is 4.
        const std::array<std::uint32_t, 256>* ours[4] = {&side.Counts.Red, &side.Counts.Green, &side.Counts.Blue,
                                                         &side.Counts.Alpha};
        for (int c = 0; c < side.Channels; ++c)
            for (int v = 0; v < 256; ++v)
                if ((*ours[c])[static_cast<std::size_t>(v)] != peer[static_cast<std::size_t>(c * 256 + v)]) {
                    std::printf("%s: channel %d value %d: ours %u, numpy %lld\n", side.Name, c, v,
                                (*ours[c])[static_cast<std::size_t>(v)], peer[static_cast<std::size_t>(c * 256 + v)]);
                    same = false;
                }
        // The histogram must also report alpha for the 32-bit picture and none for the 24-bit one.
        if (side.Counts.HasAlpha != (side.Channels == 4)) same = false;
    }
    // Removed before the verdict, so both exits below leave nothing behind.
    std::filesystem::remove_all(folder);
    if (!same) {
        std::printf("the counts differ\n");
        return 1;
    }
    // The ratio is taken of the sums, so the slower picture weighs more: ours 0.01 and 0.03 s
    // against 0.02 and 0.08 s gives 0.04 / 0.10 = 0.400.
    double ours = 0, peer = 0;
    for (const Side& side : sides) {
        std::printf("%d x %d %s: ours %.4f s, numpy.bincount %.4f s (median of %d)\n", Width, Height,
                    side.Channels == 4 ? "32-bit" : "24-bit", side.Ours, side.Peer, Runs);
        ours += side.Ours;
        peer += side.Peer;
    }
    std::printf("the same counts\n");
    std::printf("ours: %.4f s\n", ours);
    std::printf("numpy.bincount: %.4f s\n", peer);
    std::printf("ratio: %.3f\n", ours / peer);
    return 0;
}
