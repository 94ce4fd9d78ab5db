#pragma once
// Points of a series converted and gone through in parts, on the chart's threads.
#include <algorithm>

#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"

namespace seriesparts {

// Below this many points per part, splitting costs more than it saves.
constexpr int kMinPointsPerPart = 16384;

// Several parts per thread, so that a worker held up by a busy machine delays little.
inline int PartCount(int pointCount, int threads)
{
    if (threads <= 1) return 1;
    return std::clamp(pointCount / kMinPointsPerPart, 1, 4 * threads);
}

// Calls visit(index, x, y) for points a..b with their screen positions, converted a block at a
// time so that the loop runs over plain arrays.
template <class F>
void VisitScreenPoints(const TChartAxis& horiz, const TChartAxis& vert, const double* xs, const double* ys, int a,
                       int b, F&& visit)
{
    constexpr int kBlock = 1024;
    int px[kBlock], py[kBlock];
    for (int start = a; start <= b; start += kBlock) {
        const int n = std::min(kBlock, b - start + 1);
        horiz.CalcPosValues(xs + start, px, static_cast<std::size_t>(n));
        vert.CalcPosValues(ys + start, py, static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) visit(start + k, px[k], py[k]);
    }
}

// Splits a..b into parts equal ranges and runs part(p, first, last) for each, on threads.
template <class F>
void RunParts(int a, int b, int parts, int threads, F&& part)
{
    const long long count = static_cast<long long>(b) - a + 1;
    auto range = [&](int p, int& first, int& last) {
        first = a + static_cast<int>(count * p / parts);
        last = a + static_cast<int>(count * (p + 1) / parts) - 1;
    };
    TDuvCPU::RunParallelRange(
        0, parts - 1, tpHigher,
        [&](TObject*, int p) {
            int first, last;
            range(p, first, last);
            part(p, first, last);
        },
        nullptr, threads);
}

}  // namespace seriesparts
