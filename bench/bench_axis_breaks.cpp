// Axis breaks on the value-to-pixel path. (a) A million values (fixed-seed uniform over the axis
// range) turned into pixels on a horizontal axis with three breaks: ours through the breaks
// tool's converter in the axis' batch form, against numpy doing the same vectorised (searchsorted
// over the break starts and ends, cumulative shifts, rint), both handed the same axis numbers;
// the pixels must agree, else the bench fails. Median of five runs each.
// (b) A 100,000-point line chart with three breaks and a vertical data table of two series,
// redrawn ten times (median, Invalidate first) in turns with the same chart without the two
// tools: fails when the tools cost more than 1.2 times the plain drawing.
// Last line: "ratio: <ours/peer>" of (a).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchStart.h"
#include "BenchFunctions.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvAxisBreaks.h"
#include "chart/tools/DuvDataTableTool.h"

namespace {

constexpr int Values = 1000000;
constexpr int Runs = 5;
constexpr int LinePoints = 100000;
constexpr int Redraws = 10;
constexpr int Width = 1000, Height = 600;
constexpr double Minimum = 0, Maximum = 1000;
const double kBreaks[3][2] = {{100, 180}, {400, 430}, {700, 820}};

using namespace benchfunctions;

// The peer: the axis' numbers (pixel start, origin, pixels per value, gap) and the breaks, then
// the values; times the conversion alone and writes the pixels of its last run.
const char* kPeer = R"(
import sys, time
import numpy as np
folder, runs = sys.argv[1], int(sys.argv[2])
axis = np.fromfile(folder + "/axis.bin", dtype=np.float64)
start, origin, per, gap = axis[0], axis[1], axis[2], axis[3]
breaks = axis[4:].reshape(-1, 2)
values = np.fromfile(folder + "/values.bin", dtype=np.float64)
starts, ends = breaks[:, 0], breaks[:, 1]
full = np.rint((ends - starts) * per) - gap
cumulative = np.concatenate(([0.0], np.cumsum(full)))
times = []
for _ in range(runs):
    t0 = time.perf_counter()
    pixels = start + np.rint((values - origin) * per)
    passed = np.searchsorted(ends, values, side="right")
    begun = np.searchsorted(starts, values, side="left")
    shift = cumulative[passed]
    inside = begun > passed
    at = np.minimum(passed, len(starts) - 1)
    shift = shift + np.where(inside, np.rint((values - starts[at]) * per) - gap, 0.0)
    result = np.clip(pixels - shift, -32767, 32767).astype(np.int32)
    times.append(time.perf_counter() - t0)
result.tofile(folder + "/pixels.bin")
print(sorted(times)[len(times) // 2])
)";

void Start()
{
    benchstart::UpToTools();
}

// (a) Ours: the axis prepared as a chart would, the breaks tool on it.
int Conversions(double& ratio)
{
    TChart chart;
    chart.SetBounds(0, 0, Width, Height);
    chart.ChartRect = {50, 20, 950, 560};
    chart.ChartWidth = 900;
    chart.ChartHeight = 540;
    TChartAxis& axis = *chart.BottomAxis();
    axis.SetRange(Minimum, Maximum);
    auto* tool = new TAxisBreaksTool(&chart);
    for (const auto& b : kBreaks) tool->Breaks()->AddBreak(b[0], b[1]);
    tool->SetAxis(&axis);
    axis.CalcPixelRange();
    axis.UpdateInternalRange();

    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> uniform(Minimum, Maximum);
    std::vector<double> values(Values);
    for (double& v : values) v = uniform(random);
    std::vector<int> pixels(values.size());
    std::vector<double> ours;
    for (int r = 0; r < Runs; ++r)
        ours.push_back(Timed([&] { axis.CalcPosValues(values.data(), pixels.data(), values.size()); }));

    const TScratch scratch("bench_axis_breaks");
    std::vector<double> numbers{static_cast<double>(axis.PixelStart), axis.CurMinimum, axis.PixelsPerValue,
                                static_cast<double>(tool->GapSize())};
    for (const auto& b : kBreaks) numbers.insert(numbers.end(), {b[0], b[1]});
    scratch.Write("axis.bin", numbers);
    scratch.Write("values.bin", values);
    QByteArray output;
    if (!RunPeer(kPeer, {QString::fromStdString(scratch.Folder.string()), QString::number(Runs)}, output)) return 1;
    const std::vector<std::int32_t> peerPixels = scratch.Read<std::int32_t>("pixels.bin", pixels.size());
    if (peerPixels.size() != pixels.size()) {
        std::printf("the peer gave fewer pixels than %zu\n", pixels.size());
        return 1;
    }
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != peerPixels[i];
    if (differing != 0) {
        std::printf("%zu pixels differ from numpy's\n", differing);
        return 1;
    }
    const double mine = Median(ours), peer = std::stod(output.toStdString());
    std::printf("(a) %d values, 3 breaks: the same pixels as numpy\n", Values);
    std::printf("    ours (converter, batch form): %.4f s\n", mine);
    std::printf("    numpy (searchsorted, cumulative shifts, rint): %.4f s\n", peer);
    ratio = mine / peer;
    return 0;
}

// (b) A line chart with or without the breaks and the data table, drawn into its own picture.
class TRedrawn {
public:
    explicit TRedrawn(bool withTools) : image_(Width, Height, QImage::Format_RGB32)
    {
        chart_.SetBounds(0, 0, Width, Height);
        chart_.SetView3D(false);
        chart_.Legend()->SetVisible(false);
        chart_.Canvas().SetBufferedDisplay(false);
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> step(-1, 1);
        // Horizontal lines: their values run along the bottom axis, which the breaks cut, and the
        // points down the left axis, beside which the table stands as columns.
        for (int s = 0; s < 2; ++s) {
            auto* line = new THorizLineSeries(&chart_);
            line->SetParentChart(&chart_);
            std::vector<double> xs(LinePoints), ys(LinePoints);
            double x = 300 + 200 * s;
            for (int i = 0; i < LinePoints; ++i) {
                x += step(random);
                xs[static_cast<std::size_t>(i)] = x;
                ys[static_cast<std::size_t>(i)] = i;
            }
            line->AddXYArrays(xs, ys);
        }
        if (withTools) {
            auto* breaks = new TAxisBreaksTool(&chart_);
            for (const auto& b : kBreaks) breaks->Breaks()->AddBreak(b[0], b[1]);
            breaks->SetAxis(chart_.BottomAxis());
            auto* table = new TDataTableTool(&chart_);
            table->SetParentChart(&chart_);
        }
        Draw();
    }
    void Draw()
    {
        QPainter painter(&image_);
        chart_.Invalidate();
        chart_.DrawToCanvas(&painter, {0, 0, Width, Height});
    }

private:
    TChart chart_;
    QImage image_;
};

// The two charts drawn in turns, so that a busy machine slows both alike; the medians.
void RedrawInTurns(double& plain, double& tools)
{
    TRedrawn without(false), with(true);
    std::vector<double> plainTimes, toolTimes;
    for (int i = 0; i < Redraws; ++i) {
        plainTimes.push_back(Timed([&] { without.Draw(); }));
        toolTimes.push_back(Timed([&] { with.Draw(); }));
    }
    plain = Median(plainTimes);
    tools = Median(toolTimes);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Start();
    double ratio = 0;
    if (const int failed = Conversions(ratio)) return failed;
    double plain = 0, tools = 0;
    RedrawInTurns(plain, tools);
    const double overhead = tools / plain;
    std::printf("(b) %d-point line chart, 2 series, redrawn %d times in turns with the plain one (median)\n",
                LinePoints, Redraws);
    std::printf("    with 3 breaks and a vertical data table: %.4f s\n", tools);
    std::printf("    without the tools: %.4f s (overhead %.3f)\n", plain, overhead);
    if (overhead > 1.2) {
        std::printf("the tools cost more than 1.2 times the plain drawing\n");
        return 1;
    }
    std::printf("ratio: %.3f\n", ratio);
    return 0;
}
