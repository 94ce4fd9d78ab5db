// The series band between two crossing random walks of 1,000,000 points each: our band tool
// builds its bcHigher polygons and hands them, mapped to a 1000 x 600 chart, to a canvas that only
// keeps them; the peer is matplotlib's fill_between(x, y1, y2, where=y1 > y2, interpolate=True),
// whose polygons are built but not rendered. Both must give the same number of polygons and the
// same number of first-series points in each. Ours runs five times and its median counts; the
// peer, at some twenty seconds a run, runs once.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#include "BenchStart.h"
#include "BenchPython.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvSeriesBandTool.h"

namespace {

constexpr int Points = 1000000;
constexpr int Runs = 5;
// One run of the peer keeps the bench well under its two minutes on a busy machine.
constexpr int PeerRuns = 1;

using Clock = std::chrono::steady_clock;

// Keeps the polygons it is given, one flat array, and draws nothing.
class TPolygonCanvas : public TRecordingCanvas {
public:
    std::vector<TPoint> Corners;
    std::vector<int> Sizes;
    void Polygon(const TPointArray& points) override
    {
        Corners.insert(Corners.end(), points.begin(), points.end());
        Sizes.push_back(static_cast<int>(points.size()));
    }
    void Clear()
    {
        Corners.clear();
        Sizes.clear();
    }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// First-series points of each polygon: the walk forwards along the first series runs on whole
// positions, between the crossings (the only corners off them) that open and close it.
std::vector<int> FirstSeriesCounts(const TBandPolygons& polygons)
{
    std::vector<int> counts;
    for (int k = 0; k < polygons.Count(); ++k) {
        int count = 0;
        double previous = -1;
        for (int i = polygons.Starts[k]; i < polygons.Starts[k + 1]; ++i) {
            const double x = polygons.Points[static_cast<std::size_t>(i)].X;
            if (x <= previous) break;
            if (x == std::floor(x)) ++count;
            previous = x;
        }
        counts.push_back(count);
    }
    return counts;
}

const char* kPeer = R"(
import sys, time
import numpy as np
import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
folder, runs = sys.argv[1], int(sys.argv[2])
y1 = np.fromfile(folder + '/y1.bin', dtype=np.float64)
y2 = np.fromfile(folder + '/y2.bin', dtype=np.float64)
x = np.arange(len(y1), dtype=np.float64)
fig, ax = plt.subplots(figsize=(10, 6), dpi=100)
seconds = []
for run in range(runs):
    start = time.perf_counter()
    band = ax.fill_between(x, y1, y2, where=y1 > y2, interpolate=True)
    seconds.append(time.perf_counter() - start)
    if run < runs - 1:
        band.remove()
# Each polygon: the opening point, N first-series points, the closing point, N second-series
# points, and the repeated first corner when the path is closed.
sizes = np.array([(len(p.vertices) - 2) // 2 for p in band.get_paths()], dtype=np.int32)
sizes.tofile(folder + '/peer_counts.bin')
print(sorted(seconds)[len(seconds) // 2])
)";

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchstart::UpToTools();

    // Two walks that wander around each other and cross often.
    std::mt19937_64 random(20261212);
    std::normal_distribution<double> step(0, 1);
    std::vector<double> x(Points), y1(Points), y2(Points);
    double a = 0, b = 0;
    for (int i = 0; i < Points; ++i) {
        a += step(random);
        b += step(random);
        // Both pulled towards each other, so the walks keep crossing.
        const double gap = a - b;
        a -= 0.05 * gap;
        b += 0.05 * gap;
        x[i] = i;
        y1[i] = a;
        y2[i] = b;
    }
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString();
    std::ofstream(path + "/y1.bin", std::ios::binary).write(reinterpret_cast<const char*>(y1.data()), Points * 8);
    std::ofstream(path + "/y2.bin", std::ios::binary).write(reinterpret_cast<const char*>(y2.data()), Points * 8);

    TChart chart;
    chart.ReplaceCanvas(std::make_unique<TPolygonCanvas>(), "TRecordingCanvas");
    chart.SetBounds(0, 0, 1000, 600);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    auto* first = new TLineSeries(&chart);
    auto* second = new TLineSeries(&chart);
    for (TLineSeries* s : {first, second}) s->SetParentChart(&chart);
    first->AddXYArrays(x, y1);
    second->AddXYArrays(x, y2);
    auto* band = new TSeriesBandTool(&chart);
    band->SetParentChart(&chart);
    band->SetSeries(first);
    band->SetSeries2(second);
    band->SetCondition(bcHigher);
    // One drawing without the series lays out the axes at the walks' ranges; then only the
    // band is drawn.
    const auto [low1, high1] = std::minmax_element(y1.begin(), y1.end());
    const auto [low2, high2] = std::minmax_element(y2.begin(), y2.end());
    chart.BottomAxis()->SetMinMax(0, Points - 1);
    chart.LeftAxis()->SetMinMax(std::min(*low1, *low2), std::max(*high1, *high2));
    for (TLineSeries* s : {first, second}) s->SetActive(false);
    chart.DrawToCanvas(nullptr, chart.GetPanelRect());
    for (TLineSeries* s : {first, second}) {
        s->SetActive(true);
        s->CalcFirstLastVisible();
    }
    auto& canvas = static_cast<TPolygonCanvas&>(chart.Canvas());

    std::vector<double> ours;
    for (int run = 0; run < Runs; ++run) {
        canvas.Clear();
        const auto start = Clock::now();
        band->DrawBand();
        ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const std::vector<int> counts = FirstSeriesCounts(band->Polygons());
    if (canvas.Sizes.size() != counts.size()) {
        std::printf("the canvas got %zu polygons of %zu built\n", canvas.Sizes.size(), counts.size());
        return 1;
    }

    const benchpython::TPeerRun python = benchpython::RunPython(kPeer, {folder.path(), QString::number(PeerRuns)}, 110000);
    if (!python.Ok) {
        std::printf("peer failed: %s\n", python.Errors.c_str());
        return 1;
    }
    const double peer = python.Output.toDouble();
    std::vector<int> theirs;
    {
        std::ifstream in(path + "/peer_counts.bin", std::ios::binary);
        for (std::int32_t n; in.read(reinterpret_cast<char*>(&n), sizeof n);) theirs.push_back(n);
    }
    std::printf("series band, two random walks of %d points, bcHigher in a 1000 x 600 chart\n", Points);
    std::printf("polygons: ours %zu, matplotlib %zu\n", counts.size(), theirs.size());
    if (counts != theirs) {
        std::size_t at = 0;
        while (at < counts.size() && at < theirs.size() && counts[at] == theirs[at]) ++at;
        std::printf("the polygons differ from polygon %zu on\n", at);
        return 1;
    }
    std::printf("first-series points in each polygon: the same in all %zu\n", counts.size());
    const double mine = Median(ours);
    std::printf("ours: %.4f s (%zu corners handed to the canvas)\n", mine, canvas.Corners.size());
    std::printf("matplotlib fill_between: %.4f s\n", peer);
    std::printf("ratio: %.3f\n", mine / peer);
    return 0;
}
