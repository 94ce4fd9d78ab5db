// Tiling a tree map of 100,000 items: a fixed-seed random recursive tree (item k's superior a
// uniform random earlier item, item 0 the only top item), integer values 50..150, slices first,
// spacing 5 and 5, the default format font (height -11), a 1920 x 1080 chart rectangle.
// Ours: the series' tiling pass that fills every item's rectangle, its children index built anew
// each run. Peer: numpy doing the same tiling level by level (group totals with bincount,
// truncation, running offsets from cumulative sums within groups, the turn at each level, the
// gaps and the caption offset), only the computation timed. Median of 5 on each side; all
// 400,000 coordinates must be equal. Printed beside the ratio, not in it: a full drawing of the
// tree map into a 1920 x 1080 picture, which must stay under one second.
#include <unistd.h>

#include <QApplication>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchGrid.h"
#include "BenchPython.h"
#include "BenchWalk.h"
#include "chart/series-ext/DuvTreeMapSeries.h"

namespace {

constexpr int Items = 100000;
// The peer gets the same number as an argument. It is odd, so the middle of the sorted times is a
// measured run: index 5 // 2 = 2 of five.
constexpr int Runs = 5;
constexpr int Width = 1920, Height = 1080;

// Walks down one level per turn, since children need their superior's finished rectangle. Each
// group shares its superior's area by value; cumulative sums run over the whole level, and
// subtracting each group's first offset restarts them at 0. Steps are shortened by one gap, so
// neighbours lie one gap apart: values 100, 50, 50 across 1000 with gap 5 give lengths 500, 250,
// 250, offsets 0, 495, 740 and, from a left edge of 0, spans 5..495, 500..740, 745..985. Right and
// bottom are held at least at left and top, so crowded boxes shrink to zero size, not below.
const char* kPeer = R"(
import sys, time
import numpy as np
folder, runs = sys.argv[1], int(sys.argv[2])
left0, top0, right0, bottom0, hs, vs, caption, strip = [int(a) for a in sys.argv[3:11]]
sup = np.fromfile(folder + "/superiors.bin", dtype=np.int64)
val = np.fromfile(folder + "/values.bin", dtype=np.float64)
n = sup.size

def tile():
    rects = np.zeros((n, 4), dtype=np.int64)
    parent_of = np.where(sup < 0, n, sup)          # n: the top
    in_level = np.zeros(n + 1, dtype=bool)
    in_level[n] = True
    level = 0
    while True:
        members = np.flatnonzero(in_level[parent_of])
        if members.size == 0:
            break
        parents = sup[members]
        order = np.lexsort((members, parents))     # by superior, then by index
        m = members[order]
        p = parents[order]
        starts = np.flatnonzero(np.r_[True, p[1:] != p[:-1]])
        group = np.cumsum(np.r_[False, p[1:] != p[:-1]])
        totals = np.bincount(group, weights=val[m])
        top_group = p < 0
        pp = np.where(top_group, 0, p)
        h = np.where(top_group, 0, hs)
        v = np.where(top_group, 0, vs)
        fl = np.where(top_group, left0, rects[pp, 0] + hs)
        ft = np.where(top_group, top0, rects[pp, 1] + vs - caption)
        fr = np.where(top_group, right0, rects[pp, 2])
        fb = np.where(top_group, bottom0, rects[pp, 3])
        stacked = (level % 2 == 0) != bool(strip)
        size = (fb - ft) if stacked else (fr - fl)
        t = totals[group]
        with np.errstate(divide='ignore', invalid='ignore'):
            fraction = np.where(t > 0, val[m] / np.where(t > 0, t, 1), 0.0)
        length = np.trunc(fraction * size).astype(np.int64)
        step = length - (v if stacked else h)
        run = np.cumsum(step)
        offset = run - step
        offset -= offset[starts][group]
        if stacked:
            l = fl + h
            tp = ft + offset + v
            r = fr - h
            b = tp + length - 2 * v
        else:
            l = fl + offset + h
            tp = ft + v
            r = l + length - 2 * h
            b = fb - v
        rects[m, 0] = l
        rects[m, 1] = tp
        rects[m, 2] = np.maximum(r, l)
        rects[m, 3] = np.maximum(b, tp)
        in_level[:] = False
        in_level[m] = True
        level += 1
    return rects

times = []
for _ in range(runs):
    start = time.perf_counter()
    rects = tile()
    times.append(time.perf_counter() - start)
rects.astype(np.int32).tofile(folder + "/rects.bin")
print(sorted(times)[len(times) // 2])
)";

// Writes the bare elements with no count or header, so numpy takes the length from the file size.
// T must match the dtype the script reads: int64 for the superiors, float64 for the values.
template <class T>
void WriteArray(const std::filesystem::path& path, const std::vector<T>& values)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
}

// A file that cannot be opened gives an empty vector, and trailing bytes short of a whole integer
// are dropped; the count check in main catches both.
std::vector<std::int32_t> ReadInts(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int32_t> values(bytes.size() / sizeof(std::int32_t));
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(values.size() * sizeof(std::int32_t)),
              reinterpret_cast<char*>(values.data()));
    return values;
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchgrid::InitializeModules();

    std::mt19937_64 generator(20261212);
    std::vector<std::int64_t> superiors(Items);
    std::vector<double> values(Items);
    // The peer takes a negative superior as the top, so item 0 gets the whole chart rectangle
    // without gaps or caption.
    superiors[0] = -1;
    // Drawing from 0..k - 1 rules out cycles and links every item to item 0, so the peer's walk by
    // levels reaches them all. Item 1 always hangs under item 0.
    for (int k = 1; k < Items; ++k)
        superiors[static_cast<std::size_t>(k)] = std::uniform_int_distribution<std::int64_t>(0, k - 1)(generator);
    // Whole numbers held as doubles add up exactly in any order: even all items together stay at
    // or below 15,000,000. Group totals therefore cannot differ by rounding before the lengths are
    // truncated.
    for (double& v : values) v = static_cast<double>(std::uniform_int_distribution<int>(50, 150)(generator));

    TChart chart(nullptr);
    benchgrid::PlotFillsChart(chart);
    chart.SetBounds(0, 0, Width, Height);
    auto* map = new TTreeMapSeries(&chart);
    map->SetParentChart(&chart);
    map->Marks().SetVisible(false);
    // Items are added in index order, because the comparison below pairs rectangle i with row i of
    // the peer's result.
    for (int k = 0; k < Items; ++k)
        map->AddTreeMapItem("", static_cast<int>(superiors[static_cast<std::size_t>(k)]), values[static_cast<std::size_t>(k)]);
    // The timed pass is called directly, without a drawing before it, so the rectangle is set by
    // hand; the peer gets the same four numbers.
    chart.ChartRect = {0, 0, Width, Height};
    // The height is negative and the peer subtracts it: children start 5 - (-11) = 16 below their
    // superior's top, before their own gap.
    const int caption = map->Format()->Font()->Height();
    if (caption != -11) benchwalk::Fail("the default format font is not of height -11");

    std::vector<double> ours;
    for (int run = 0; run < Runs; ++run) {
        map->XValues()->SetModified(true);  // the children index is built again
        ours.push_back(benchwalk::Milliseconds([&] { map->CalcRects(); }));
    }
    const std::vector<TRect> rects = map->Rects();

    // The process id in the name keeps runs at the same time out of each other's files.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("qb_bench_treemap_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    WriteArray(folder / "superiors.bin", superiors);
    WriteArray(folder / "values.bin", values);
    // The order must match the script's unpacking: folder, runs, left, top, right, bottom, both
    // gaps, caption height, strip. A strip of 0 stacks the even levels and sets the odd ones side
    // by side.
    const QStringList arguments{QString::fromStdString(folder.string()), QString::number(Runs), "0", "0", QString::number(Width),
                                QString::number(Height), "5", "5", QString::number(caption), "0"};
    const benchpython::TPeerRun peer = benchpython::RunPython(kPeer, arguments);
    if (!peer.Ok) {
        std::printf("the peer failed:\n%s", peer.Errors.c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }
    // The script prints its median in seconds.
    const double peerMs = peer.Output.toDouble() * 1000;
    const std::vector<std::int32_t> theirs = ReadInts(folder / "rects.bin");
    // The results are in memory by now, so a failed check below leaves no files behind.
    std::filesystem::remove_all(folder);
    // Four integers per item, 400,000 in all. This comes before the loop, which reads the peer's
    // array up to index 4 * i + 3.
    if (theirs.size() != 4 * static_cast<std::size_t>(Items) || rects.size() != static_cast<std::size_t>(Items))
        benchwalk::Fail("the rectangle counts differ");
    int differing = 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const TRect& r = rects[i];
        const std::int32_t* t = &theirs[4 * i];
        if (r.Left != t[0] || r.Top != t[1] || r.Right != t[2] || r.Bottom != t[3]) {
            // Every difference is counted, but just the first five are printed.
            if (differing++ < 5)
                std::printf("item %zu: ours %d,%d,%d,%d, peer %d,%d,%d,%d\n", i, r.Left, r.Top, r.Right, r.Bottom, t[0], t[1],
                            t[2], t[3]);
        }
    }
    if (differing > 0) benchwalk::Fail(std::to_string(differing) + " rectangles differ");

    // The whole picture, drawn as the chart draws it (boxes measured, tiled, drawn).
    const double drawMs = benchwalk::Milliseconds([&] {
        const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
        if (!picture || picture->width() != Width) benchwalk::Fail("no picture");
    });

    const double ourMs = benchwalk::Median(ours);
    std::printf("items: %d, levels: %d\n", Items, map->LevelCount());
    std::printf("full drawing of the tree map into %d x %d: %.1f ms (must stay under 1000 ms)\n", Width, Height, drawMs);
    std::printf("ours (tiling pass, children index included, median of %d): %.2f ms\n", Runs, ourMs);
    std::printf("peer (numpy %s, level by level, median of %d): %.2f ms\n", "tiling", Runs, peerMs);
    std::printf("all %zu coordinates equal\n", 4 * rects.size());
    // A slow drawing still lets the ratio be printed as the last line; the failure shows in the
    // exit code.
    if (drawMs >= 1000) std::printf("FAILED: the full drawing took a second or more\n");
    std::printf("ratio: %.3f\n", ourMs / peerMs);
    return drawMs >= 1000 ? 1 : 0;
}
