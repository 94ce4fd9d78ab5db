// The histogram function over ten million normal values in 20 bins, against numpy.histogram on
// the same values (which takes the same range, the values' minimum and maximum). Only the
// recalculation and the numpy call are timed; each side runs three times and the medians count.
// Both must give the same counts. Then the Pareto and cumulative functions and the by-X road of
// several sources at 10^5 and 10^6 points: none may take more than 15 times as long for ten
// times the points.
#include <unistd.h>

#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchFloor.h"
#include "BenchStart.h"
#include "BenchPython.h"
#include "chart/engine/Chart.h"
#include "chart/series/DuvCumu.h"
#include "chart/series/DuvFunci.h"
#include "chart/series/DuvHistogram.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"

namespace {
// One set of values takes two paths: in memory through a source series into the function under
// test, and as a raw file into a Python process. The peer's counts come back through a second
// file, its time through its printed output. The growth checks reuse the same timing helper on
// charts of their own. A failed peer, differing counts or too steep a growth ends the run with
// exit code 1, before the ratio is printed.
constexpr int Values = 10000000;
constexpr int Bins = 20;
constexpr int Runs = 3;
// Ten times the points cost about 10x for linear work, about 12x for n log n (10 x 6/5) and 100x
// for quadratic work, so 15 leaves room for noise and still catches the last.
constexpr double MaxGrowth = 15;

using Clock = std::chrono::steady_clock;

// Needs at least one value. With three runs it takes index 1, the middle one; an even count would
// give the upper of the two middle values.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Calls the work Runs times, so the work must be repeatable; anything to be left out of the time
// has to be done before the call.
double Seconds(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return Median(times);
}

// Takes folder, bin count and runs in that order. The counts are stored as float64 because the C++
// side reads them back as doubles, and the printed time is the median by the same rule as here.
const char* kPeer = R"(
import sys, time
import numpy as np
folder, bins, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
values = np.fromfile(folder + "/values.bin", dtype=np.float64)
times = []
for _ in range(runs):
    start = time.perf_counter()
    counts, edges = np.histogram(values, bins=bins)
    times.append(time.perf_counter() - start)
counts.astype(np.float64).tofile(folder + "/counts.bin")
print(sorted(times)[len(times) // 2])
)";

std::vector<double> Indexes(int count)
{
    std::vector<double> xs(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) xs[static_cast<std::size_t>(i)] = i;
    return xs;
}

// A source of count values (X 0, 1, 2, ...) feeding a line output through the function.
TChartSeries* Feed(TChart& chart, TDuvFunction* function, const std::vector<double>& values)
{
    auto* source = new TLineSeries(&chart);
    source->SetParentChart(&chart);
    source->AddXYArrays(Indexes(static_cast<int>(values.size())), values);
    auto* output = new TLineSeries(&chart);
    output->SetParentChart(&chart);
    output->SetDataSource(source);
    // Suspended around SetFunction so that attaching the function is not meant to calculate yet;
    // the flag is cleared afterwards, ahead of the explicit Recalculate calls.
    function->SuspendRecalculation();
    output->SetFunction(function);
    function->RecalcSuspended = false;
    return output;
}

// The time of one recalculation of a function over count points.
double RecalculationTime(const std::function<TDuvFunction*()>& make, int count, bool byX)
{
    // The fixed seed makes every call draw the same sequence: the values for 10^5 points are the
    // first tenth of those for 10^6.
    std::mt19937 generator(3);
    std::uniform_real_distribution<double> value(1, 100);
    std::vector<double> values(static_cast<std::size_t>(count));
    for (double& v : values) v = value(generator);
    TChart chart;
    TDuvFunction* function = make();
    if (!byX) {
        Feed(chart, function, values);
        return Seconds([&] { function->Recalculate(); });
    }
    // Two sources, the second holding every other X of the first, in reverse order.
    auto* first = new TLineSeries(&chart);
    first->SetParentChart(&chart);
    first->AddXYArrays(Indexes(count), values);
    auto* second = new TLineSeries(&chart);
    second->SetParentChart(&chart);
    // Set before the points are added, so that the descending X values are kept as they come.
    second->XValues()->SetOrder(loNone);
    std::vector<double> xs, ys;
    // For a count of 100000 this gives X = 99999, 99997, ..., 1: 50000 points, each with the Y the
    // first source has at that X.
    for (int i = count - 1; i >= 0; i -= 2) {
        xs.push_back(i);
        ys.push_back(values[static_cast<std::size_t>(i)]);
    }
    second->AddXYArrays(xs, ys);
    auto* output = new TLineSeries(&chart);
    output->SetParentChart(&chart);
    function->SetCalcByValue(true);
    function->SuspendRecalculation();
    output->AddDataSource(first);
    output->AddDataSource(second);
    output->SetFunction(function);
    function->RecalcSuspended = false;
    return Seconds([&] { function->Recalculate(); });
}

}  // namespace

int main()
{
    benchstart::UpToSeries();

    std::mt19937_64 generator(20261211);
    std::normal_distribution<double> normal(0, 1);
    std::vector<double> values(Values);
    for (double& v : values) v = normal(generator);

    TChart chart;
    auto* histogram = new THistogramFunction;
    histogram->SetNumBins(Bins);
    TChartSeries* output = Feed(chart, histogram, values);
    const double ours = Seconds([&] { histogram->Recalculate(); });
    // Read after the timing, one Y per bin as the last of the runs left them.
    std::vector<double> ourCounts;
    for (int i = 0; i < output->PointCount(); ++i) ourCounts.push_back(output->GetYValue(i));

    // The process ID keeps runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_histogram_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The inner block closes the file, and so flushes all 80,000,000 bytes, before Python
        // opens it.
        std::ofstream out(folder / "values.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(double)));
    }
    const benchpython::TPeerRun python = benchpython::RunPython(
        kPeer, {QString::fromStdString(folder.string()), QString::number(Bins), QString::number(Runs)}, 100000);
    const std::string peerOutput = python.Output.toStdString();
    if (!python.Ok) {
        std::printf("peer failed: %s\n", python.Errors.c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }
    // stod stops at the newline that print adds; output without a leading number would throw.
    const double peer = std::stod(peerOutput);
    std::vector<double> peerCounts(Bins);
    {
        std::ifstream in(folder / "counts.bin", std::ios::binary);
        in.read(reinterpret_cast<char*>(peerCounts.data()), static_cast<std::streamsize>(Bins * sizeof(double)));
    }
    std::filesystem::remove_all(folder);
    // Exact comparison of doubles is sound here, as counts are whole numbers of at most ten
    // million. The vectors' lengths are compared too, so a missing or extra bin also fails.
    if (ourCounts != peerCounts) {
        std::printf("the counts differ\n");
        for (int b = 0; b < Bins; ++b)
            std::printf("  bin %d: ours %.0f, numpy %.0f\n", b,
                        b < static_cast<int>(ourCounts.size()) ? ourCounts[static_cast<std::size_t>(b)] : -1.0,
                        peerCounts[static_cast<std::size_t>(b)]);
        return 1;
    }

    // Each entry holds a factory instead of an object, because every measurement attaches a new
    // function to a new chart.
    const struct {
        const char* name;
        std::function<TDuvFunction*()> make;
        bool byX;
    } growths[] = {
        {"Pareto", [] { return new TParetoDuvFunction; }, false},
        {"Cumulative", [] { return new TCumulative; }, false},
        {"Add by X", [] { return new TAddDuvFunction; }, true},
    };
    // Only noted in the loop, so that the figures of all three functions are printed before the
    // bench fails.
    bool tooSlow = false;
    for (const auto& g : growths) {
        const double small = RecalculationTime(g.make, 100000, g.byX);
        const double large = RecalculationTime(g.make, 1000000, g.byX);
        const double growth = large / small;
        std::printf("%s: 10^5 points %.4f s, 10^6 points %.4f s, growth %.1fx\n", g.name, small, large, growth);
        if (growth > MaxGrowth) tooSlow = true;
    }
    if (tooSlow) {
        std::printf("a function grows more than %.0fx for ten times the points\n", MaxGrowth);
        return 1;
    }

    std::printf("histogram, %d normal values, %d bins: the same counts\n", Values, Bins);
    std::printf("ours: %.4f s\n", ours);
    std::printf("numpy.histogram: %.4f s\n", peer);
    benchfloor::Print("the histogram", Values * 8.0, Bins * 16.0, ours);
    std::printf("ratio: %.3f\n", ours / peer);
    return 0;
}
