// "Basic statistics" of a series with every value distinct, as the chart properties window works
// them out: its X and Y values copied out of the series, then of each the count, sum, mean,
// deviation and the minimum, quartiles, median and maximum, against numpy doing the same to the
// same values (a sorted copy of each array read at those places, its mean and deviation). Both
// sides run at 100,000 and 200,000 points; each size seven times, the median counting, in
// processor time. Both must give the same numbers, and ours must grow in step with the points (at
// most 2.3 times for twice the points). Last line: "ratio: <ours/numpy>" at 200,000 points.
#include <unistd.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "BenchPython.h"
#include "BenchStart.h"
#include "chart/engine/Chart.h"
#include "chart/series/Series.h"
#include "stats/FStatResults.h"
#include "stats/UOrdLists.h"

namespace {
constexpr int Sizes[] = {100000, 200000};
constexpr int Runs = 7;
constexpr double MaxGrowth = 2.3;
// The quartiles the window shows when asked for 25 %.
constexpr double Ps[] = {0, 0.25, 0.5, 0.75, 1};
constexpr double MostRelativeGap = 1e-12;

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

// Per size a line "seconds", then one of the sum, mean, deviation and quantiles of X, then of Y.
const char* kPeer = R"(
import sys, time
import numpy as np
folder, runs, sizes = sys.argv[1], int(sys.argv[2]), [int(s) for s in sys.argv[3:]]
ps = [0, 0.25, 0.5, 0.75, 1]
def basic(values):
    ordered = np.sort(values)
    return [values.sum(), values.mean(), values.std()] + list(np.quantile(ordered, ps))
for n in sizes:
    xs = np.fromfile('%s/x%d.bin' % (folder, n), dtype=np.float64)
    ys = np.fromfile('%s/y%d.bin' % (folder, n), dtype=np.float64)
    times = []
    for _ in range(runs):
        start = time.process_time()
        rx, ry = basic(xs.copy()), basic(ys.copy())
        times.append(time.process_time() - start)
    print(sorted(times)[runs // 2])
    print(' '.join(repr(float(v)) for v in rx))
    print(' '.join(repr(float(v)) for v in ry))
)";

// Sum, mean, deviation and the quantiles of Ps, as the window's rows show them.
std::vector<double> Basic(std::span<const double> values)
{
    const TMeanStdDev moments = ComputeMeanStdDev(values);
    std::vector<double> numbers{static_cast<double>(moments.Sum), static_cast<double>(moments.Mean),
                                static_cast<double>(moments.StdDev)};
    for (const long double q : Quantiles(values, Ps)) numbers.push_back(static_cast<double>(q));
    return numbers;
}

std::vector<double> NumbersOf(const std::string& line)
{
    std::istringstream in(line);
    std::vector<double> numbers;
    for (std::string word; in >> word;) numbers.push_back(std::stod(word));
    return numbers;
}

double LargestGap(const std::vector<double>& ours, const std::vector<double>& theirs)
{
    if (ours.size() != theirs.size()) return INFINITY;
    double gap = 0;
    for (std::size_t i = 0; i < ours.size(); ++i)
        gap = std::max(gap, std::fabs(ours[i] - theirs[i]) / std::max(1.0, std::fabs(theirs[i])));
    return gap;
}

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
    std::vector<std::vector<double>> ourNumbers;  // per size: X's, then Y's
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
        std::vector<double> x, y;
        for (int run = 0; run < Runs; ++run) {
            const double start = CpuSeconds();
            // The window copies the values out, since its quantile question may outlive the series.
            const std::vector<double> xCopy(series->XValues()->Values(), series->XValues()->Values() + n);
            const std::vector<double> yCopy(series->YValues()->Values(), series->YValues()->Values() + n);
            x = Basic(xCopy);
            y = Basic(yCopy);
            times.push_back(CpuSeconds() - start);
        }
        ours.push_back(Median(times));
        ourNumbers.push_back(x);
        ourNumbers.push_back(y);
        const std::string size = std::to_string(n);
        WriteAll(folder / ("x" + size + ".bin"), xs);
        WriteAll(folder / ("y" + size + ".bin"), ys);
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
    double gap = 0;
    std::string line;
    for (std::size_t i = 0; i < std::size(Sizes) && std::getline(lines, line); ++i) {
        peer.push_back(std::stod(line));
        for (std::size_t axis = 0; axis < 2; ++axis) {
            std::getline(lines, line);
            gap = std::max(gap, LargestGap(ourNumbers[2 * i + axis], NumbersOf(line)));
        }
    }
    if (peer.size() != std::size(Sizes) || !(gap <= MostRelativeGap)) {
        std::printf("the statistics differ from numpy's (largest relative difference %g; peer said: %s)\n", gap,
                    python.Output.constData());
        return 1;
    }
    for (std::size_t i = 0; i < peer.size(); ++i)
        std::printf("%d points, X and Y statistics: ours %.4f s, numpy %.4f s, ratio %.3f\n", Sizes[i], ours[i],
                    peer[i], ours[i] / peer[i]);
    std::printf("largest relative difference from numpy: %.3g\n", gap);
    const double growth = ours[1] / ours[0];
    std::printf("ours: growth %.2f for twice the points (at most %.1f)\n", growth, MaxGrowth);
    if (growth > MaxGrowth) {
        std::printf("our statistics grow faster than the points\n");
        return 1;
    }
    std::printf("ratio: %.3f\n", ours[1] / peer[1]);
    return 0;
}
