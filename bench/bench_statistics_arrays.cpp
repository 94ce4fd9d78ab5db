// "Basic statistics" of a series with every value distinct: the two ascending arrays of its X and
// Y values, as the chart properties window builds them, against numpy's sort of the same values
// (a copy of each array sorted, as our side copies its series' values). Both sides run at
// 100,000 and 200,000 points; each size seven times, the median counting, in processor time.
// Both must give the same arrays, and ours must grow in step with the points (at most 2.3 times
// for twice the points). Last line: "ratio: <ours/numpy>" at 200,000 points.
#include <unistd.h>

#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchPython.h"
#include "BenchStart.h"
#include "chart/engine/Chart.h"
#include "chart/series/Series.h"
#include "stats/FChartProp.h"

namespace {
constexpr int Sizes[] = {100000, 200000};
constexpr int Runs = 7;
constexpr double MaxGrowth = 2.3;

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Per size a line "seconds"; then "same" when our arrays equal numpy's for every size.
const char* kPeer = R"(
import sys, time
import numpy as np
folder, runs, sizes = sys.argv[1], int(sys.argv[2]), [int(s) for s in sys.argv[3:]]
same = True
for n in sizes:
    xs = np.fromfile('%s/x%d.bin' % (folder, n), dtype=np.float64)
    ys = np.fromfile('%s/y%d.bin' % (folder, n), dtype=np.float64)
    times = []
    for _ in range(runs):
        start = time.process_time()
        sx, sy = np.sort(xs), np.sort(ys)
        times.append(time.process_time() - start)
    print(sorted(times)[runs // 2])
    ox = np.fromfile('%s/ox%d.bin' % (folder, n), dtype=np.float64)
    oy = np.fromfile('%s/oy%d.bin' % (folder, n), dtype=np.float64)
    same = same and np.array_equal(ox, sx) and np.array_equal(oy, sy)
print('same' if same else 'differ')
)";

void WriteAll(const std::string& path, const std::vector<double>& values)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(double)));
}

}  // namespace

int main()
{
    benchstart::UpToSeries();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_statistics_arrays_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::mt19937_64 generator(20261216);
    std::vector<double> ours;
    QStringList arguments{QString::fromStdString(folder.string()), QString::number(Runs)};
    for (const int n : Sizes) {
        // Distinct values in no order: X a shuffled run of whole numbers, Y random reals.
        std::vector<double> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) xs[static_cast<std::size_t>(i)] = i + 1;
        std::shuffle(xs.begin(), xs.end(), generator);
        std::uniform_real_distribution<double> value(-1e6, 1e6);
        for (double& y : ys) y = value(generator);
        TComponentPtr<TChart> chart = MakeComponent<TChart>();
        auto* series = new TPointSeries(chart.get());
        series->SetParentChart(chart.get());
        series->AddXYArrays(xs, ys);

        std::vector<double> times;
        TSeriesValueArrays arrays;
        for (int run = 0; run < Runs; ++run) {
            const double start = CpuSeconds();
            arrays = SortedSeriesValues(*series);
            times.push_back(CpuSeconds() - start);
        }
        ours.push_back(Median(times));
        const std::string size = std::to_string(n);
        WriteAll(folder / ("x" + size + ".bin"), xs);
        WriteAll(folder / ("y" + size + ".bin"), ys);
        WriteAll(folder / ("ox" + size + ".bin"), arrays.X);
        WriteAll(folder / ("oy" + size + ".bin"), arrays.Y);
        arguments << QString::number(n);
    }
    const benchpython::TPeerRun python = benchpython::RunPython(kPeer, arguments, 110000);
    std::filesystem::remove_all(folder);
    if (!python.Ok) {
        std::printf("peer failed: %s\n", python.Errors.c_str());
        return 1;
    }
    std::istringstream lines(python.Output.toStdString());
    std::vector<double> peer;
    std::string line;
    for (std::size_t i = 0; i < std::size(Sizes) && std::getline(lines, line); ++i) peer.push_back(std::stod(line));
    std::getline(lines, line);
    if (peer.size() != std::size(Sizes) || line != "same") {
        std::printf("the arrays differ from numpy's sort (peer said: %s)\n", python.Output.constData());
        return 1;
    }
    for (std::size_t i = 0; i < peer.size(); ++i)
        std::printf("%d points, X and Y arrays: ours %.4f s, numpy.sort %.4f s, ratio %.3f\n", Sizes[i], ours[i],
                    peer[i], ours[i] / peer[i]);
    const double growth = ours[1] / ours[0];
    std::printf("ours: growth %.2f for twice the points (at most %.1f)\n", growth, MaxGrowth);
    if (growth > MaxGrowth) {
        std::printf("the arrays grow faster than the points\n");
        return 1;
    }
    std::printf("ratio: %.3f\n", ours[1] / peer[1]);
    return 0;
}
