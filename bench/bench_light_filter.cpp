// The light filter over a 4000 x 3000 picture, linear and spot light, against numpy evaluating
// the same formula on the whole array (float64, rint, then the darkening). Both sides have the
// pixels in memory before the clock starts and run five times; the medians count. The filtered
// bytes must agree exactly, else the bench fails, as it does when the peer fails.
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
#include "chart/tools/DuvLighting.h"

namespace {
// With this size the diagonal is exactly 5000, so the script's scale is 100 / 5000 = 0.02. At the
// top left corner, 2500 from the centre, a factor of 10 gives the linear style 0.1 * 20 * 0.02 *
// 2500 = 100 and the spot light 0.1 * (2501 * 0.02)^2, rounded to 250. Both stay below the 255 at
// which a pixel turns black.
constexpr int Width = 4000, Height = 3000, Runs = 5, Factor = 10;

using Clock = std::chrono::steady_clock;

// The amount is clipped to 0 .. 255 before the cast to bytes, and the subtraction is kept only
// where the channel exceeds it, because unsigned bytes would wrap around. Only the first three
// bytes of a pixel change; the fourth is carried over. The script prints one line with two
// medians, linear first, and leaves its last picture of each style in out0.raw and out1.raw.
const char* kPeer = R"(
import sys, time
import numpy as np
folder, runs, w, h, factor = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
source = np.fromfile(folder + "/in.raw", dtype=np.uint8).reshape(h, w, 4)
report = []
for style in (0, 1):
    times = []
    for _ in range(runs):
        p = source.copy()
        start = time.perf_counter()
        scale = 100.0 / np.sqrt(float(w * w + h * h))
        c = factor * 0.01
        if style == 0:
            c = c * 20
        cx, cy = w // 2, h // 2
        dx2 = ((np.arange(w) - cx) ** 2)[None, :]
        dy2 = ((np.arange(h) - cy) ** 2)[:, None]
        d = np.sqrt((dx2 + dy2).astype(np.float64))
        amount = np.rint(c * scale * d) if style == 0 else np.rint(c * ((d + 1) * scale) ** 2)
        a = np.clip(amount, 0, 255).astype(np.uint8)[..., None]
        rgb = p[..., 0:3]
        lit = np.where(rgb > a, rgb - a, 0).astype(np.uint8)
        lit[(amount >= 255)] = 0
        p[..., 0:3] = lit
        times.append(time.perf_counter() - start)
    p.tofile(folder + "/out%d.raw" % style)
    report.append(str(sorted(times)[len(times) // 2]))
print(" ".join(report))
)";

// Copies the whole pixel buffer, fourth bytes included. At 32 bits a pixel the rows need no
// padding, so the length is width * height * 4, as the script's reshape expects.
std::string Bytes(const QImage& picture)
{
    return std::string(reinterpret_cast<const char*>(picture.constBits()), static_cast<std::size_t>(picture.sizeInBytes()));
}

}  // namespace

int main()
{
    // The fixed seed gives the same picture in every run of the bench.
    std::mt19937 generator(20261212);
    QImage source(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(source.scanLine(y));
        for (int x = 0; x < Width; ++x) row[x] = 0xFF000000u | (generator() & 0xFFFFFFu);
    }
    // The process id keeps benches running at the same time out of each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_light_filter_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // script reads it.
    std::ofstream(folder / "in.raw", std::ios::binary) << Bytes(source);

    double ours[2] = {0, 0};
    QImage results[2];
    for (int style = 0; style < 2; ++style) {
        TLightFilter filter;
        filter.Factor = Factor;
        filter.Style = style == 0 ? lsLinear : lsSpotLight;
        std::vector<double> times;
        for (int run = 0; run < Runs; ++run) {
            // A deep copy made before the clock starts: each run filters the unfiltered picture,
            // and the copying is not timed.
            QImage picture = source.copy();
            const auto start = Clock::now();
            filter.Apply(picture);
            times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            results[style] = std::move(picture);
        }
        std::sort(times.begin(), times.end());
        ours[style] = times[times.size() / 2];
    }

    const benchpython::TPeerRun python = benchpython::RunPython(
        kPeer,
        {QString::fromStdString(folder.string()), QString::number(Runs), QString::number(Width),
         QString::number(Height), QString::number(Factor)},
        300000);
    if (!python.Ok) {
        std::printf("peer failed: %s\n", python.Errors.c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }
    // Both times must be there, since the report below indexes them by style.
    const QStringList peerTimes = QString::fromUtf8(python.Output).trimmed().split(' ');
    bool same = peerTimes.size() == 2;
    for (int style = 0; style < 2 && same; ++style) {
        std::ifstream in(folder / ("out" + std::to_string(style) + ".raw"), std::ios::binary);
        const std::string peer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string mine = Bytes(results[style]);
        if (peer != mine) {
            // If one side is a prefix of the other, or the file is empty, this stops at the
            // shorter length.
            std::size_t at = 0;
            while (at < std::min(peer.size(), mine.size()) && peer[at] == mine[at]) ++at;
            std::printf("style %d: the pictures differ first at byte %zu (sizes %zu and %zu)\n", style, at, mine.size(),
                        peer.size());
            same = false;
        }
    }
    std::filesystem::remove_all(folder);
    if (!same) {
        std::printf("the filtered pictures differ\n");
        return 1;
    }
    double peer = 0;
    for (int style = 0; style < 2; ++style) {
        std::printf("%d x %d %s: ours %.4f s, numpy %.4f s (median of %d)\n", Width, Height,
                    style == 0 ? "linear" : "spot light", ours[style], peerTimes[style].toDouble(), Runs);
        peer += peerTimes[style].toDouble();
    }
    std::printf("the same pictures\n");
    std::printf("ours: %.4f s\n", ours[0] + ours[1]);
    std::printf("numpy: %.4f s\n", peer);
    // Below 1 the filter is faster than numpy over both styles together.
    std::printf("ratio: %.3f\n", (ours[0] + ours[1]) / peer);
    return 0;
}
