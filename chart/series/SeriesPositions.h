#pragma once
// The points' screen positions of a line, point or area series converted in batch while one
// drawing pass reads them point by point: a window of points converted at once, moved along as
// the pass goes, so that an axis with a converter (breaks) costs one call per window instead of
// one per point. Only for the classes whose positions are their values' pixels (no stacking);
// any other series converts per point as before.
//
// What always holds: a window serves only the pass that made it, on its thread, for its series;
// a nested pass keeps its own and the outer one is restored after it.
#include <array>

class TCustomSeries;

class TBatchPositions {
public:
    explicit TBatchPositions(TCustomSeries& series);
    // None prepared: a pass that draws a few points far apart converts each alone.
    TBatchPositions();
    ~TBatchPositions();
    TBatchPositions(const TBatchPositions&) = delete;
    TBatchPositions& operator=(const TBatchPositions&) = delete;

    // The point's position when this thread's pass draws series; false when none is prepared.
    static bool Find(const TCustomSeries* series, int index, int& x, int& y);
    // Whether the positions are the pixels of the series' values on its axes.
    bool ValuePixels() const { return series_ != nullptr; }

private:
    static constexpr int kWindow = 1024;
    bool Fill(int index);

    TCustomSeries* series_ = nullptr;  // none: the series converts per point
    TBatchPositions* outer_ = nullptr;
    int from_ = 0, count_ = 0;
    std::array<int, kWindow> x_{}, y_{};
};
