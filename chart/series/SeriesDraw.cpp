// Drawing of line, point and area series: segments, stairs, ribbons, bands, areas and pointers.
#include <array>
#include <algorithm>
#include <climits>
#include <limits>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DrawingWatch.h"
#include "chart/graphics/DuvPenScale.h"
#include "chart/series/DuvSpline.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesParts.h"
#include "chart/series/SeriesPositions.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/ScopeGuard.h"

namespace {
bool RectsMeet(const TRect& a, const TRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The segment's bounds, at least one pixel wide and high.
TRect SegmentBounds(int x0, int y0, int x1, int y1)
{
    TRect r = OrientRectValues(x0, y0, x1, y1);
    if (r.Right == r.Left) ++r.Right;
    if (r.Bottom == r.Top) ++r.Bottom;
    return r;
}

// The first places of the least and the greatest of across[0 .. count) (count > 0), and whether
// these and along[0 .. count) are all finite (along is null when known to be). Lane by lane the same comparisons as a plain loop
// that keeps the first of equal values; the places are found again by value afterwards, which
// is exact when nothing is NaN (and when something is, the caller keeps every point).
// The first place of value in values[0 .. count), which holds it.
int FirstEqual(const double* values, int count, double value)
{
    int k = 0;
#if defined(__SSE2__)
    const __m128d wanted = _mm_set1_pd(value);
    for (; k + 2 <= count; k += 2)
        if (const int hits = _mm_movemask_pd(_mm_cmpeq_pd(_mm_loadu_pd(values + k), wanted)); hits != 0)
            return k + ((hits & 1) ? 0 : 1);
#endif
    while (values[k] != value) ++k;
    return k;
}

struct TRunExtremes {
    int Low = 0, High = 0;
    bool Finite = true;
};

TRunExtremes RunExtremes(const double* across, const double* along, int count)
{
    double low = across[0], high = across[0], unusual = 0;
    int k = 0;
#if defined(__SSE2__)
    __m128d lows = _mm_set1_pd(low), highs = lows, zeros = _mm_setzero_pd();
    // x - x is 0 for a finite x and NaN otherwise.
    if (along)
        for (; k + 2 <= count; k += 2) {
            const __m128d v = _mm_loadu_pd(across + k), w = _mm_loadu_pd(along + k);
            lows = _mm_min_pd(v, lows);
            highs = _mm_max_pd(v, highs);
            zeros = _mm_add_pd(zeros, _mm_add_pd(_mm_sub_pd(v, v), _mm_sub_pd(w, w)));
        }
    else
        for (; k + 2 <= count; k += 2) {
            const __m128d v = _mm_loadu_pd(across + k);
            lows = _mm_min_pd(v, lows);
            highs = _mm_max_pd(v, highs);
            zeros = _mm_add_pd(zeros, _mm_sub_pd(v, v));
        }
    double l[2], h[2], z[2];
    _mm_storeu_pd(l, lows);
    _mm_storeu_pd(h, highs);
    _mm_storeu_pd(z, zeros);
    low = std::min(l[0], l[1]);
    high = std::max(h[0], h[1]);
    unusual = z[0] + z[1];
#endif
    for (; k < count; ++k) {
        const double v = across[k];
        low = v < low ? v : low;
        high = v > high ? v : high;
        unusual += (v - v) + (along ? along[k] - along[k] : 0);
    }
    TRunExtremes found;
    found.Finite = unusual == 0;
    if (!found.Finite) return found;
    found.Low = FirstEqual(across, count, low);
    found.High = FirstEqual(across, count, high);
    return found;
}

// Of each run of consecutive items on one pixel column (one row for a series lying on its
// side), the first, the first item at each extreme in the order met, and the last stay. The
// segments between them cover what the run's own segments cover: one upright stretch from the
// run's least to its greatest value, entered and left where the run is. A run holding an item
// that must stay keeps all of its items.
template <class T, class Along, class Across, class MustStay>
void KeepColumnExtremes(std::vector<T>& items, Along along, Across across, MustStay mustStay)
{
    const std::size_t count = items.size();
    std::size_t out = 0;
    for (std::size_t i = 0; i < count;) {
        const int column = along(items[i]);
        std::size_t end = i + 1, low = i, high = i;
        bool whole = mustStay(items[i]);
        for (; end < count && along(items[end]) == column; ++end) {
            const int value = across(items[end]);
            if (value < across(items[low])) low = end;
            if (value > across(items[high])) high = end;
            whole = whole || mustStay(items[end]);
        }
        const std::size_t last = end - 1;
        if (whole) {
            for (std::size_t k = i; k < end; ++k) items[out++] = items[k];
        } else {
            // Every item written goes to a place at or before the one it is read from.
            items[out++] = items[i];
            const std::size_t first = std::min(low, high), second = std::max(low, high);
            if (first != i && first != last) items[out++] = items[first];
            if (second != first && second != i && second != last) items[out++] = items[second];
            if (last != i) items[out++] = items[last];
        }
        i = end;
    }
    items.resize(out);
}

// Drawn in pieces, a pen of these covers the union of the pieces and nothing more: the pixels
// it sets take its colour whatever was there and however often they are set.
bool PiecesAddUp(const TDuvPen& pen)
{
    if (!pen.Visible() || pen.Style() == psClear) return true;
    const auto alpha = static_cast<std::uint32_t>(pen.Color()) >> 24;
    const bool opaque = pen.Color() == clDefault || alpha == 0 || alpha == 0xFF;
    return opaque && pen.Mode() == pmCopy && pen.Style() == psSolid && !pen.SmallDots() && !pen.PeekFill() &&
           pen.EndStyle() != esFlat && TPenScale::Widen(std::max(pen.Width(), 0)) <= 1;
}
}  // namespace

TColor TCustomSeries::AreaColorOf(TColor color) const
{
    return ColorEachPoint() || areaColor_ == clDefault ? color : areaColor_;
}

TPoint TCustomSeries::StairCorner(int x0, int y0, int x1, int y1) const
{
    // Stairs run along the independent axis first; inverted stairs rise first.
    const bool runFirst = Vertical() != invertedStairs_;
    return runFirst ? TPoint{x1, y0} : TPoint{x0, y1};
}

template <class F>
void TCustomSeries::Blended(const TRect& rect, F action)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending(rect, Transparency()) : nullptr;
    action();
    if (blend) canvas.EndBlending(blend);
}

bool TCustomSeries::ApplyHover(int index) { return ApplyHoverPen(index); }

void TCustomSeries::PrepareLinePen(TColor color)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    if (canvas.GetMonochrome()) color = clWhite;
    if (!Is3D()) {
        canvas.Brush().SetStyle(bsClear);
        canvas.AssignPen(LinePen());
        canvas.Pen().SetColor(color);
        if (!drawArea_ && !pointer_->Visible()) canvas.Pen().SetVisible(true);
        return;
    }
    if (Brush().HasImage())
        canvas.AssignBrushColor(Brush(), color, clWhite);
    else {
        canvas.Brush().SetStyle(LineBrush());
        canvas.Brush().SetColor(color);
    }
    canvas.AssignPen(LinePen());
}

// ---------------------------------------------------------------- far ends

void TCustomSeries::ClipFarEnd(int& a, int& b, int fromA, int fromB)
{
    // a runs along the independent axis; b follows the segment from (fromA, fromB).
    if (a >= -kSeriesFarPixel && a <= kSeriesFarPixel) return;
    const int limit = a > 0 ? kSeriesFarPixel : -kSeriesFarPixel;
    // In doubles: an end at the ends of int (a value that is not finite) must not overflow.
    double along = b;
    if (a != fromA)
        along = fromB + (along - fromB) * (static_cast<double>(limit) - fromA) / (static_cast<double>(a) - fromA);
    a = limit;
    b = static_cast<int>(std::lround(std::clamp<double>(along, -kSeriesFarPixel, kSeriesFarPixel)));
}

void TCustomSeries::ClipEnds(int& x0, int& y0, int& x1, int& y1)
{
    const int sx0 = x0, sy0 = y0, sx1 = x1, sy1 = y1;
    if (Vertical()) {
        ClipFarEnd(x0, y0, sx1, sy1);
        ClipFarEnd(x1, y1, sx0, sy0);
    } else {
        ClipFarEnd(y0, x0, sy1, sx1);
        ClipFarEnd(y1, x1, sy0, sx0);
    }
    // A position that is not finite lands at the ends of int on the other axis too.
    const auto atIntEnd = [](int v) { return v == std::numeric_limits<int>::min() || v == std::numeric_limits<int>::max(); };
    const int tx0 = x0, ty0 = y0, tx1 = x1, ty1 = y1;
    if (Vertical()) {
        if (atIntEnd(y0)) ClipFarEnd(y0, x0, ty1, tx1);
        if (atIntEnd(y1)) ClipFarEnd(y1, x1, ty0, tx0);
    } else {
        if (atIntEnd(x0)) ClipFarEnd(x0, y0, tx1, ty1);
        if (atIntEnd(x1)) ClipFarEnd(x1, y1, tx0, ty0);
    }
}

// ---------------------------------------------------------------- whole series

void TCustomSeries::PrepareToDraw()
{
    TCustomLineSeries::PrepareToDraw();
    if (!DrawsLine() && !DrawArea()) return;
    if (smoothed_)
        StartSmoothing();
    else if (dataCopy_)
        EndSmoothing();
}

namespace {

void CopyPoints(TChartSeries& from, TChartSeries& to)
{
    const int count = from.PointCount();
    std::vector<double> xs(from.XValues()->Values(), from.XValues()->Values() + count);
    std::vector<double> ys(from.YValues()->Values(), from.YValues()->Values() + count);
    to.XValues()->SetOrder(from.XValues()->Order());
    to.YValues()->SetOrder(from.YValues()->Order());
    to.SuspendUpdates();
    TScopeGuard resume([&to] { to.ResumeUpdates(); });
    to.ClearPoints();
    to.AddXYArrays(xs, ys);
}

}  // namespace

void TCustomSeries::StartSmoothing()
{
    if (!dataCopy_) {
        dataCopy_ = new TCustomSeries(this);
        dataCopy_->SetShowInLegend(false);
        dataCopy_->ShowInEditor = false;
        if (!Vertical()) dataCopy_->MakeHorizontal();
    }
    const bool linked = smoothing_ && Function() == smoothing_ && DataSource() == dataCopy_;
    if (linked && !refresh_) return;
    // New points arrived since the last pass (or none were copied yet): they are the ones to
    // smooth; refilling from the copy does not count as new points.
    if (dataCopy_->PointCount() == 0 || refresh_) CopyPoints(*this, *dataCopy_);
    if (!linked && (!DataSource() || refresh_)) {
        savedSource_ = DataSource();
        savedDataLoaded_ = DataLoaded;
        savedSamples_ = HoldsSamplePoints();
        auto* function = new TSmoothingFunction;
        function->SetInterpolate(true);
        function->SetFactor(8);
        SetDataSource(dataCopy_);
        smoothing_ = function;
        SetFunction(function);
    }
    refresh_ = false;
}

void TCustomSeries::EndSmoothing()
{
    TCustomSeries* copy = dataCopy_;
    TComponent* saved = savedSource_;
    dataCopy_ = nullptr;
    savedSource_ = nullptr;
    if (smoothing_ && Function() == smoothing_) SetFunction(nullptr);
    smoothing_ = nullptr;
    if (saved) {
        SetDataSource(saved);
    } else {
        if (DataSource() == copy) SetDataSource(nullptr);
        CopyPoints(*copy, *this);
        // Points read from a chart file are written again.
        DataLoaded = savedDataLoaded_;
        if (savedSamples_) NoteSamplePoints();
    }
    FreeComponent(copy);
    refresh_ = false;
    RequestRepaint();
}

void TCustomSeries::LoadFromSourceSeries(TCustomChartSeries* source)
{
    const bool pending = refresh_;
    TCustomLineSeries::LoadFromSourceSeries(source);
    if (source == dataCopy_) refresh_ = pending;
}

void TCustomSeries::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // The smoothing machinery is the drawing's own, not part of the chart.
    TCustomLineSeries::GetChildren([&](TComponent* child) {
        if (child != smoothing_ && child != dataCopy_) proc(child);
    }, root);
}

void TCustomSeries::WriteState(TWriter& writer)
{
    if (dataCopy_) EndSmoothing();
    TCustomLineSeries::WriteState(writer);
}

void TCustomSeries::DefineProperties(TFiler& filer)
{
    TCustomLineSeries::DefineProperties(filer);
    filer.DefineProperty(
        "Smoothed", [this](TReader& reader) { SetLineFlag(reader.ReadBoolean()); },
        [](TWriter& writer) { writer.WriteBoolean(true); }, smoothed_);
}

void TCustomSeries::Notification(TComponent* component, TOperation operation)
{
    TCustomLineSeries::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == savedSource_) savedSource_ = nullptr;
    if (component == smoothing_) smoothing_ = nullptr;
    if (component == dataCopy_) dataCopy_ = nullptr;
}

void TCustomSeries::DrawAllPointsOnce()
{
    previousIndex_ = -1;
    previousColor_ = clDefault;
    const TBatchPositions positions(*this);
    if (!ColumnsMayMerge(false)) {
        // Lone segments and area pieces may wait in the canvas and go into the picture together.
        TCanvas3D& canvas = ParentChart()->Canvas();
        const bool hold = OnlyPlainSegments(false);
        if (hold) canvas.HoldFigures();
        const TScopeGuard drawHeld([&canvas, hold] {
            if (hold) canvas.DrawHeldFigures();
        });
        if (hold && DrawLineInBulk(positions)) return;
        return TCustomLineSeries::DrawAllPoints();
    }
    // A million points on a few hundred pixel columns draw a few segments per column.
    std::vector<int> order;
    if (!MergeColumnsByValue(positions, order)) {
        VisitPointsInDrawOrder(true, [&order](int index) { order.push_back(index); });
        MergeColumns(order);
    }
    TDrawingWatch::Tell(TDrawingStep::ColumnsMerged);
    const TBatchPositions alone;
    std::vector<char> passed;
    std::vector<TPoint> at;
    LeaveOutCoveredSegments(order, passed, at);
    // The columns' stretches go to the canvas together, which may write them a band of rows at
    // a time: the pieces of one pen add up in any order. A stair draws a corner piece besides;
    // points of their own colours colour their lines; the line's last point may draw the segment
    // entering the plot.
    bool together = !stairs_;
    if (colorEachLine_)
        for (std::size_t k = 0; k < order.size() && together; ++k) together = StoredPointColor(order[k]) == clDefault;
    const int last = LastIndexInDrawOrder();
    std::vector<TLineEnds> stretches;
    for (std::size_t k = 0; k < order.size(); ++k)
        if (passed[k] == kSegmentPassed || (passed[k] == kSegmentStretch && together && order[k] != last)) {
            if (passed[k] == kSegmentStretch) stretches.push_back({at[k - 1], at[k]});
            PassPoint(order[k], at[k]);
        } else {
            DrawPoint(order[k]);
        }
    if (stretches.empty()) return;
    PrepareLinePen(GetSeriesColor());
    ParentChart()->Canvas().LinesInAnyOrder(stretches.data(), stretches.size());
}

bool TCustomSeries::DrawLineInBulk(const TBatchPositions& positions)
{
    const int first = FirstVisibleIndex, last = LastVisibleIndex;
    if (!positions.ValuePixels() || !drawLine_ || drawArea_ || stairs_ || !DrawForwardOnAxis() || first < 0 ||
        last - first < 2 || last >= std::min({PointCount(), XValues()->Count(), YValues()->Count()}) ||
        GetSeriesColor() == clNone)
        return false;
    std::vector<int> custom;
    GetPointDrawOrder(first, last, custom, true);
    if (!custom.empty()) return false;
    // A point of its own colour, or a null one, draws its segment otherwise.
    if (const std::vector<TColor>* colors = PointColors())
        for (int i = first; i <= last && static_cast<std::size_t>(i) < colors->size(); ++i)
            if ((*colors)[static_cast<std::size_t>(i)] != clDefault) return false;
    TDrawingWatch::Tell(TDrawingStep::LineInBulk);
    // The first and last points draw what they draw besides their segments (the segment entering
    // the plot, the last pointer) as every point does.
    DrawPoint(first);
    // A segment between points well inside the bounds meets them and has no far end to cut.
    const TRect outer = outerBounds_;
    const bool near = outer.Left >= -kSeriesFarPixel && outer.Right <= kSeriesFarPixel &&
                      outer.Top >= -kSeriesFarPixel && outer.Bottom <= kSeriesFarPixel;
    const auto inside = [&outer, near](int x, int y) {
        return near && x > outer.Left && x < outer.Right && y > outer.Top && y < outer.Bottom;
    };
    // The points between in parts, on the chart's threads, each part's segments from the point
    // before it, its positions converted as the point-by-point drawing converts them.
    const TChartAxis& horiz = *HorizAxisObject();
    const TChartAxis& vert = *VertAxisObject();
    const double* xs = XValues()->Values();
    const double* ys = YValues()->Values();
    const int middle = last - first - 1;
    // The machine's cores, as the canvas holding the lines draws them, unless the chart says how many.
    const int cores =
        ParentChart()->ThreadCount > 0 ? ParentChart()->ThreadCount : std::min(TDuvCPU::CountProcessors(), 8);
    const int threads = std::clamp(middle / seriesparts::kMinPointsPerPart, 1, cores);
    const int parts = seriesparts::PartCount(middle, threads);
    std::vector<std::vector<TLineEnds>> lines(static_cast<std::size_t>(parts));
    std::vector<TLinesKnown> known(static_cast<std::size_t>(parts));
    const TPoint start{previous_.X, previous_.Y};
    seriesparts::RunParts(first + 1, last - 1, parts, threads, [&](int part, int a, int b) {
        std::vector<TLineEnds>& out = lines[static_cast<std::size_t>(part)];
        out.reserve(static_cast<std::size_t>(b - a + 1));
        // The steps from point to point across, and the clipped lines' ends: the lines inside lie
        // within outer.
        int lowStep = 0, highStep = 0;
        int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
        int px = start.X, py = start.Y;
        if (a > first + 1) {
            horiz.CalcPosValues(xs + a - 1, &px, 1);
            vert.CalcPosValues(ys + a - 1, &py, 1);
        }
        bool previousInside = inside(px, py);
        seriesparts::VisitScreenPoints(horiz, vert, xs, ys, a, b, [&](int, int x, int y) {
            const bool in = inside(x, y);
            lowStep = std::min(lowStep, x - px);
            highStep = std::max(highStep, x - px);
            if (x != px || y != py) {
                if (in && previousInside) {
                    out.push_back({{px, py}, {x, y}});
                } else if (RectsMeet(SegmentBounds(px, py, x, y), outer)) {
                    TLineEnds line{{px, py}, {x, y}};
                    ClipEnds(line.From.X, line.From.Y, line.To.X, line.To.Y);
                    out.push_back(line);
                    minX = std::min({minX, line.From.X, line.To.X});
                    maxX = std::max({maxX, line.From.X, line.To.X});
                    minY = std::min({minY, line.From.Y, line.To.Y});
                    maxY = std::max({maxY, line.From.Y, line.To.Y});
                }
            }
            px = x;
            py = y;
            previousInside = in;
        });
        // Points left to right make lines left to right, each starting where the one before ended
        // (or right of it, past a line left out), a clipped one within its points.
        TLinesKnown& told = known[static_cast<std::size_t>(part)];
        told.Forward = lowStep >= 0;
        told.Widest = highStep;
        told.MinX = near ? std::min(minX, outer.Left + 1) : minX;
        told.MaxX = near ? std::max(maxX, outer.Right - 1) : maxX;
        told.MinY = near ? std::min(minY, outer.Top + 1) : minY;
        told.MaxY = near ? std::max(maxY, outer.Bottom - 1) : maxY;
    });
    TCanvas3D& canvas = ParentChart()->Canvas();
    bool penReady = false;
    for (std::size_t part = 0; part < lines.size(); ++part) {
        if (lines[part].empty()) continue;
        if (!penReady) PrepareLinePen(GetSeriesColor());
        penReady = true;
        canvas.TakeLinesInOrder(lines[part], known[part]);
    }
    int px, py;
    DrawnPosition(last - 1, px, py);
    previous_ = {px, py, GetOriginPos(last - 1)};
    previousColor_ = GetPointColor(last - 1);
    previousIndex_ = last - 1;
    DrawPoint(last);
    return true;
}

void TCustomSeries::PassPoint(int index, const TPoint& at)
{
    previous_ = {at.X, at.Y, GetOriginPos(index)};
    previousColor_ = GetPointColor(index);
    previousIndex_ = index;
}

void TCustomSeries::LeaveOutCoveredSegments(const std::vector<int>& order, std::vector<char>& passed,
                                            std::vector<TPoint>& positions)
{
    passed.assign(order.size(), 0);
    positions.resize(order.size());
    // An area piece fills beside its segment.
    if (drawArea_ || order.empty()) return;
    const bool vertical = Vertical();
    const TChartValueList* xs = XValues();
    const TChartValueList* ys = YValues();
    struct TSpot {
        int Along, Across;
        bool Plain;
    };
    std::vector<TSpot> spots(order.size());
    // The kept points lie a run apart, each value a fresh read from memory: asked for ahead.
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k + kAhead < order.size() && xs->Values() && ys->Values()) {
            __builtin_prefetch(xs->Values() + order[k + kAhead]);
            __builtin_prefetch(ys->Values() + order[k + kAhead]);
        }
        const int index = order[k];
        int x, y;
        DrawnPosition(index, x, y);
        positions[k] = {x, y};
        // A null point or one of its own colour changes the segments around it.
        const bool odd = StoredPointColor(index) != clDefault || !std::isfinite(xs->GetValueAt(index)) ||
                         !std::isfinite(ys->GetValueAt(index));
        spots[k] = {vertical ? x : y, vertical ? y : x, !odd};
    }
    struct TRun {
        std::size_t Begin, End;
        int Low, High;
        bool Plain;
    };
    const auto within = [](int v) { return v >= -kSeriesFarPixel && v <= kSeriesFarPixel; };
    // A run of plain points on one column draws the stretch between its extremes whichever of
    // its segments draw: a run of segments there, each upright, covers that stretch.
    const auto stretchDrawn = [&](const TRun& run) {
        if (!run.Plain || run.Low >= run.High || !within(run.Low) || !within(run.High)) return false;
        const int along = spots[run.Begin].Along;
        if (!within(along)) return false;
        const TRect stretch = vertical ? SegmentBounds(along, run.Low, along, run.High)
                                       : SegmentBounds(run.Low, along, run.High, along);
        return RectsMeet(stretch, outerBounds_);
    };
    TRun before{0, 0, 0, 0, false};
    bool beforeDrawn = false;
    for (std::size_t begin = 0; begin < spots.size();) {
        TRun run{begin, begin, spots[begin].Across, spots[begin].Across, true};
        for (; run.End < spots.size() && spots[run.End].Along == spots[begin].Along; ++run.End) {
            run.Low = std::min(run.Low, spots[run.End].Across);
            run.High = std::max(run.High, spots[run.End].Across);
            run.Plain = run.Plain && spots[run.End].Plain;
        }
        const bool drawn = stretchDrawn(run);
        if (drawn) {
            // One segment from the least to the greatest stays; the others lie within it.
            bool kept = false;
            for (std::size_t k = run.Begin + 1; k < run.End; ++k) {
                const int a = spots[k - 1].Across, b = spots[k].Across;
                const bool whole = std::min(a, b) == run.Low && std::max(a, b) == run.High;
                passed[k] = kept || !whole ? kSegmentPassed : kSegmentStretch;
                kept = kept || whole;
            }
            // Nothing stands for the stretch: every segment stays.
            if (!kept)
                for (std::size_t k = run.Begin; k < run.End; ++k) passed[k] = kSegmentDrawn;
        }
        // A segment from the column before, one pixel over, covers pixels of these two columns
        // between its ends only: when both ends lie within both stretches, those hold them.
        if (drawn && beforeDrawn && std::abs(spots[begin].Along - spots[before.Begin].Along) == 1) {
            const int from = spots[before.End - 1].Across, to = spots[begin].Across;
            const auto holds = [](const TRun& r, int v) { return v >= r.Low && v <= r.High; };
            passed[begin] = holds(before, to) && holds(run, from) ? kSegmentPassed : kSegmentDrawn;
        }
        before = run;
        beforeDrawn = drawn;
        begin = run.End;
    }
}

bool TCustomSeries::ColumnsMayMerge(bool pointersApart)
{
    if (!OnlyPlainSegments(pointersApart)) return false;
    TCustomAxisPanel* chart = ParentChart();
    if (!PiecesAddUp(LinePen()) || (drawArea_ && !PiecesAddUp(*areaLinesPen_))) return false;
    TCanvas3D& canvas = chart->Canvas();
    return !canvas.SupportsFullRotation() && canvas.DrawsThinLinesEndToEnd();
}

bool TCustomSeries::OnlyPlainSegments(bool pointersApart)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !DrawsOnlySegments() || Is3D() || !(drawLine_ || drawArea_)) return false;
    // Points of their own colour, pointers, pictures per point, hooks and a hovered point draw
    // something of each point; a see-through series blends each segment by itself.
    const bool pointers = !pointersApart && (pointer_->Visible() || pointer_->Count() > 0);
    if (ColorEachPoint() || pointers || template_ || HoverEnabled() || Transparency() > 0 || passColor_ != clNone)
        return false;
    if (TVisualsList* visuals = PeekVisuals(); visuals && (visuals->Template() || visuals->Count() > 0)) return false;
    if (!THookedPoints(this).Empty()) return false;
    const auto alpha = static_cast<std::uint32_t>(GetSeriesColor()) >> 24;
    return alpha == 0 || alpha == 0xFF;
}

bool TCustomSeries::MergeColumnsByValue(const TBatchPositions& positions, std::vector<int>& kept)
{
    const bool vertical = Vertical();
    TChartAxis* alongAxis = vertical ? HorizAxisObject() : VertAxisObject();
    TChartAxis* acrossAxis = vertical ? VertAxisObject() : HorizAxisObject();
    TChartValueList* alongList = vertical ? XValues() : YValues();
    TChartValueList* acrossList = vertical ? YValues() : XValues();
    if (!positions.ValuePixels() || alongList->Order() != loAscending || alongAxis->Logarithmic() ||
        acrossAxis->Logarithmic() || !DrawForwardOnAxis() || FirstVisibleIndex < 0)
        return false;
    const int end = std::min({LastVisibleIndex + 1, PointCount(), alongList->Count(), acrossList->Count()});
    std::vector<int> custom;
    GetPointDrawOrder(FirstVisibleIndex, end - 1, custom, true);
    if (!custom.empty()) return false;
    // Ascending values on a linear axis: the points of one pixel column follow one another, and
    // the extremes of the values are those of the pixels.
    const double* along = alongList->Values();
    const double* across = acrossList->Values();
    const auto pixel = [alongAxis, along](int k) {
        int p;
        alongAxis->CalcPosValues(along + k, &p, 1);
        return p;
    };
    const std::vector<TColor>* colors = PointColors();
    // Spares reading a second million values at every paint.
    const bool alongFinite = alongList->AllFinite();
    int length = 1;
    for (int i = FirstVisibleIndex; i < end;) {
        // The search reads the values a run away, which the memory has not yet brought: ask for
        // those of the next column's search while this one runs.
        if (const long long ahead = i + 2LL * length; ahead < end) __builtin_prefetch(along + ahead);
        const int column = pixel(i);
        // The run's end: the first point on another column. Runs are mostly as long as the one
        // before: the search looks there first, then by steps that double.
        int lo = i + 1, hi = end;
        if (const int guess = i + length; guess < end) {
            if (pixel(guess) != column) {
                hi = guess;
                if (pixel(guess - 1) == column) lo = guess;
            } else {
                lo = guess + 1;
            }
        }
        for (int step = 1; lo < hi; step *= 2) {
            const int probe = std::min(lo + step - 1, hi - 1);
            if (pixel(probe) != column) {
                hi = probe;
                break;
            }
            lo = probe + 1;
        }
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (pixel(mid) == column)
                lo = mid + 1;
            else
                hi = mid;
        }
        const int last = lo - 1;
        const TRunExtremes extremes = RunExtremes(across + i, alongFinite ? nullptr : along + i, last - i + 1);
        const int low = i + extremes.Low, high = i + extremes.High;
        bool whole = !extremes.Finite;
        if (colors)
            for (int k = i; k <= last && !whole; ++k)
                whole = static_cast<std::size_t>(k) < colors->size() && (*colors)[static_cast<std::size_t>(k)] != clDefault;
        if (whole) {
            for (int k = i; k <= last; ++k) kept.push_back(k);
        } else {
            kept.push_back(i);
            const int first = std::min(low, high), second = std::max(low, high);
            if (first != i && first != last) kept.push_back(first);
            if (second != first && second != i && second != last) kept.push_back(second);
            if (last != i) kept.push_back(last);
        }
        length = last - i + 1;
        i = last + 1;
    }
    return true;
}

void TCustomSeries::MergeColumns(std::vector<int>& order)
{
    struct TColumnPoint {
        int Index, Along, Across;
    };
    std::vector<TColumnPoint> points;
    points.reserve(order.size());
    const bool vertical = Vertical();
    for (int index : order) {
        int x, y;
        DrawnPosition(index, x, y);
        points.push_back({index, vertical ? x : y, vertical ? y : x});
    }
    // A null point or one of its own colour changes the segments around it.
    KeepColumnExtremes(
        points, [](const TColumnPoint& p) { return p.Along; }, [](const TColumnPoint& p) { return p.Across; },
        [this](const TColumnPoint& p) { return StoredPointColor(p.Index) != clDefault; });
    order.resize(points.size());
    for (std::size_t k = 0; k < points.size(); ++k) order[k] = points[k].Index;
}

void TCustomSeries::DrawOutlinePass()
{
    TCustomAxisPanel* chart = ParentChart();
    const bool repaint = chart->AutoRepaint;
    chart->AutoRepaint = false;
    TDuvPen saved;
    saved.Assign(&LinePen());
    const bool pointerVisible = pointer_->Visible();
    TScopeGuard restore([&] {
        LinePen().Assign(&saved);
        pointer_->SetVisible(pointerVisible);
        passColor_ = clNone;
        chart->AutoRepaint = repaint;
    });
    LinePen().SetWidth(2 * outLine_->Width() + saved.Width());
    LinePen().SetColor(outLine_->Color());
    LinePen().SetStyle(outLine_->Style());
    LinePen().SetVisible(true);
    pointer_->SetVisible(false);
    passColor_ = outLine_->Color();
    if (!DrawPolyline()) DrawAllPointsOnce();
}

namespace {

// Moves an axis' pixel range along itself; the conversions follow.
void ShiftAxisPixels(TChartAxis* axis, int delta)
{
    if (!axis || delta == 0) return;
    axis->PixelStart += delta;
    axis->PixelEnd += delta;
    axis->PixelCentre += delta;
    axis->RecalcFactors();
}

}  // namespace

void TCustomSeries::DrawShadowPass(const TDuvShadow& shadow)
{
    if (!shadow.IsActive()) return;
    TCustomAxisPanel* chart = ParentChart();
    // The whole series once more, moved by the shadow's size (the other way for an emboss):
    // every position the axes give, origins included, moves with their pixel ranges.
    const int dx = shadow.OffsetSign() * shadow.HorizSize(), dy = shadow.OffsetSign() * shadow.VertSize();
    TChartAxis* horiz = HorizAxisObject();
    TChartAxis* vert = VertAxisObject();
    const bool repaint = chart->AutoRepaint;
    chart->AutoRepaint = false;
    const bool colorEachLine = colorEachLine_, pointerVisible = pointer_->Visible(), penVisible = LinePen().Visible();
    ShiftAxisPixels(horiz, dx);
    ShiftAxisPixels(vert, dy);
    TScopeGuard restore([&] {
        ShiftAxisPixels(horiz, -dx);
        ShiftAxisPixels(vert, -dy);
        colorEachLine_ = colorEachLine;
        pointer_->SetVisible(pointerVisible);
        LinePen().SetVisible(penVisible);
        passColor_ = clNone;
        chart->AutoRepaint = repaint;
    });
    colorEachLine_ = false;
    pointer_->SetVisible(false);
    LinePen().SetVisible(false);
    passColor_ = shadow.Color();
    if (!DrawPolyline()) DrawAllPointsOnce();
}

void TCustomSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    // The rectangle this drawing covers, which a picture drawn larger than the window exceeds.
    outerBounds_ = chart->PanelBounds;
    TChartAxes& axes = chart->AxesList();
    const bool fast = axes.FastCalculation();
    if (drawLine_) axes.SetFastCalculation(true);
    TScopeGuard restoreFast([&axes, fast] { axes.SetFastCalculation(fast); });
    TScopeGuard endTemplate([this, chart] {
        if (!template_) return;
        template_ = nullptr;
        templateVisual_ = nullptr;
        chart->Canvas().PopTransform();
    });
    if (!BeginTemplate()) {
        DrawShadowPass(*shadow_);
        DrawShadowPass(*emboss_);
        if (OutLineVisible()) DrawOutlinePass();
    }
    if (!Is3D() && drawLine_ && !drawArea_ && !LinePen().Visible()) LinePen().SetVisible(true);
    if (DrawPolyline()) return;
    chart->Canvas().AssignBrush(Brush());
    // A flat area is one see-through shape however many pieces make it; in 3D each piece blends
    // as the ribbons beside it do.
    if (drawArea_ && !Is3D())
        Blended(outerBounds_, [&] { DrawAllPointsOnce(); });
    else
        DrawAllPointsOnce();
}

bool TCustomSeries::BeginTemplate()
{
    TVisualsList* visuals = PeekVisuals();
    if (!visuals || !visuals->Template() || !(drawLine_ || drawArea_)) return false;
    if (FirstVisibleIndex == -1 || LastVisibleIndex == -1) return false;
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    template_ = visuals->Template();
    templateVisual_ = dynamic_cast<TSeriesVisual*>(template_);
    int left, top, right, bottom, unused;
    DrawnPosition(FirstVisibleIndex, left, unused);
    DrawnPosition(LastVisibleIndex, right, unused);
    TChartValueList* values = MandatoryList();
    top = ValueToScreenMandatory(values->GetMaximum());
    bottom = ValueToScreenMandatory(values->GetMinimum());
    if (!Vertical()) {
        DrawnPosition(FirstVisibleIndex, unused, top);
        DrawnPosition(LastVisibleIndex, unused, bottom);
        left = ValueToScreenMandatory(values->GetMinimum());
        right = ValueToScreenMandatory(values->GetMaximum());
    }
    const TRect box{left, top, right, bottom};
    templateBox_ = {};
    SetBoxTransform(templateBox_, box, static_cast<float>(chart->Height()), static_cast<float>(EndZ),
                    static_cast<float>(StartZ));
    canvas.PushTransform(Name(), &templateBox_, template_);
    if (templateVisual_) {
        templateVisual_->FormatVisual(box, StartZ, EndZ, Pen(), Brush(), Transparency(), GetSeriesColor());
        templateVisual_->DrawVisual(canvas);
    }
    return true;
}

void TCustomSeries::TemplatePoint(int index, int x, int y)
{
    if (!templateVisual_) return;
    TColor color = StoredPointColor(index);
    if (color == clDefault) color = ColorEachPoint() ? GetPointColor(index) : clDefault;
    TCustomAxisPanel* chart = ParentChart();
    templateVisual_->VisualPoint(chart->Canvas(), color, x, chart->Height() - y);
}

void TCustomSeries::DrawPointerVisual(int index, int x, int y, const TSeriesPointer& pointer, TColor color)
{
    TVisualsList* visuals = PeekVisuals();
    if (!visuals) return;
    auto* visual = dynamic_cast<TSeriesVisual*>(visuals->GetVisual(index));
    if (!visual) return;
    const int h = pointer.HorizSize(), v = pointer.VertSize();
    visual->FormatVisual({x - h, y - v, x + h, y + v}, pointer.StartZ(), pointer.EndZ(), Pen(), Brush(), Transparency(), color);
    visual->DrawVisual(ParentChart()->Canvas());
}

bool TCustomSeries::DrawPolyline()
{
    if (Is3D() || drawStyle_ == dsSegments || !(drawLine_ || drawArea_) || (ColorEachPoint() && colorEachLine_))
        return false;
    TCustomAxisPanel* chart = ParentChart();
    // Points inside axis breaks cut the line: the hook draws them, the stretches between them
    // stay one call each.
    const TBatchPositions positions(*this);
    const THookedPoints hooked(this);
    if (!hooked.Empty()) return DrawPolylineAroundHooks(hooked);
    TCanvas3D& canvas = chart->Canvas();
    const int count = PointCount();
    int first = -1, last = -1, start = -1;
    double rest = 0;
    std::vector<int> indexes;
    if (!PolylineIndexes(first, last, start, rest, indexes)) return true;

    TPointArray points;
    points.reserve(indexes.size() * 2 + 3);
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        int x, y;
        DrawnPosition(indexes[k], x, y);
        if (k > 0 && stairs_) points.push_back(StairCorner(points.back().X, points.back().Y, x, y));
        points.push_back({x, y});
    }
    TPoint extra;
    const bool hasExtra = rest > 0 && last + 1 < count;
    if (hasExtra) {
        int x1, y1;
        DrawnPosition(last + 1, x1, y1);
        const TPoint& p = points.back();
        extra = {p.X + static_cast<int>(std::lround((x1 - p.X) * rest)), p.Y + static_cast<int>(std::lround((y1 - p.Y) * rest))};
        points.push_back(extra);
    }
    auto pointers = [&] {
        for (int index : indexes) {
            if (index == start && start != first) continue;
            int x, y;
            DrawnPosition(index, x, y);
            DrawPointerAt(x, y, index, GetPointColor(index));
        }
    };
    if (pointerBehind_) pointers();
    const TColor color = passColor_ != clNone ? passColor_ : GetSeriesColor();
    Blended(PolygonBounds(points.data(), static_cast<int>(points.size())), [&] {
        if (drawArea_) {
            canvas.AssignPen(LinePen());
            canvas.Pen().SetColor(color);
            const TColor back = AreaChartBrush().Color() == clDefault ? GetSeriesColor() : AreaChartBrush().Color();
            chart->ApplyBrush(passColor_ != clNone ? passColor_ : AreaColorOf(color), AreaChartBrush(), back);
            const int origin = GetOriginPos(indexes.back());
            TPointArray polygon = points;
            if (Vertical()) {
                polygon.push_back({points.back().X, origin});
                polygon.push_back({points.front().X, origin});
            } else {
                polygon.push_back({origin, points.back().Y});
                polygon.push_back({origin, points.front().Y});
            }
            canvas.PolygonOrPolyline(polygon, true, StartZ, drawStyle_ == dsCurve ? 0.5 : 0);
            if (areaLinesPen_->Visible()) {
                canvas.AssignPen(*areaLinesPen_);
                for (std::size_t k = 1; k < indexes.size(); ++k) {
                    int x, y;
                    DrawnPosition(indexes[k], x, y);
                    const int o = GetOriginPos(indexes[k]);
                    if (Vertical())
                        canvas.Line(x, y, x, o);
                    else
                        canvas.Line(x, y, o, y);
                }
            }
            return;
        }
        PrepareLinePen(color);
        if (drawStyle_ == dsCurve)
            canvas.PolygonOrPolyline(points, false, StartZ, 0.5);
        else
            canvas.Polyline(points);
    });
    if (!pointerBehind_) pointers();
    if (template_)
        for (std::size_t k = 0; k < indexes.size(); ++k) {
            if (indexes[k] == start && start != first) continue;
            TemplatePoint(indexes[k], points[stairs_ ? 2 * k : k].X, points[stairs_ ? 2 * k : k].Y);
        }
    if (hasExtra && pointer_->Visible()) {
        // The point still moving in fades in with the share of its segment drawn.
        const auto alpha = static_cast<std::uint32_t>(255 - std::lround(rest * 255));
        const TColor fading = (GetPointColor(last + 1) & 0x00FFFFFF) | (alpha << 24);
        DrawPointerAt(extra.X, extra.Y, last + 1, fading);
    }
    return true;
}

bool TCustomSeries::PolylineIndexes(int& first, int& last, int& start, double& rest, std::vector<int>& indexes)
{
    const int count = PointCount();
    first = FirstIndexInDrawOrder();
    last = LastIndexInDrawOrder();
    if (first == -1 || last == -1) return false;
    const bool forward = first <= last;
    const int step = forward ? 1 : -1;
    rest = 0;
    if (DrawProgress < 1 && forward) {
        const double share = (count - 1) * static_cast<double>(std::max(DrawProgress, 0.0f));
        last = std::max(first, std::min(static_cast<int>(share), count - 1));
        if (last < count - 1) rest = share - std::trunc(share);
    }
    start = (forward ? first > 0 : first < count - 1) ? first - step : first;
    for (int i = start; forward ? i <= last : i >= last; i += step)
        if (TreatNulls() == tnIgnore || !IsNullPoint(i)) indexes.push_back(i);
    return !indexes.empty();
}

bool TCustomSeries::DrawPolylineAroundHooks(const THookedPoints& hooked)
{
    // Pointers, areas, templates and a growing line keep the point-by-point drawing, which
    // interleaves them with the hook's points.
    if (drawArea_ || pointer_->Visible() || template_ || DrawProgress < 1) return false;
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    int first = -1, last = -1, start = -1;
    double rest = 0;
    std::vector<int> indexes;
    if (!PolylineIndexes(first, last, start, rest, indexes)) return true;
    const TColor color = passColor_ != clNone ? passColor_ : GetSeriesColor();
    TPointArray points;
    points.reserve(indexes.size() * (stairs_ ? 2 : 1) + 1);
    const auto flush = [&] {
        if (points.size() >= 2)
            Blended(PolygonBounds(points.data(), static_cast<int>(points.size())), [&] {
                PrepareLinePen(color);
                if (drawStyle_ == dsCurve)
                    canvas.PolygonOrPolyline(points, false, StartZ, 0.5);
                else
                    canvas.Polyline(points);
            });
        points.clear();
    };
    // What the hook's drawing reads of the points before: the previous position, index and colour.
    previousIndex_ = -1;
    previousColor_ = clDefault;
    for (int index : indexes) {
        if (TDrawPointHook* hook = hooked.TakerOf(index)) {
            flush();
            if (previousIndex_ != -1) previousColor_ = GetPointColor(previousIndex_);
            hooked.Hand(*hook, this, index);
            // The next stretch starts where the hook left the line.
            points.push_back({previous_.X, previous_.Y});
            continue;
        }
        int x, y;
        DrawnPosition(index, x, y);
        if (!points.empty() && stairs_) points.push_back(StairCorner(points.back().X, points.back().Y, x, y));
        points.push_back({x, y});
        previous_.X = x;
        previous_.Y = y;
        previousIndex_ = index;
    }
    flush();
    return true;
}

void TCustomSeries::SetLineEnd(int index, const TPoint& at)
{
    previous_.X = at.X;
    previous_.Y = at.Y;
    previousIndex_ = index;
    previousColor_ = index == -1 ? clDefault : GetPointColor(index);
}

// ---------------------------------------------------------------- one point

void TCustomSeries::PlaceNullPoint(int index, int& x, int& y)
{
    if (TreatNulls() != tnSkip || !IsNullPoint(index)) return;
    if (previousIndex_ != -1) {
        x = previous_.X;
        y = previous_.Y;
        return;
    }
    for (int j = index + 1; j < PointCount(); ++j)
        if (!IsNullPoint(j)) {
            DrawnPosition(j, x, y);
            return;
        }
}

void TCustomSeries::DrawPoint(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    const int count = PointCount();
    if (index == FirstIndexInDrawOrder()) {
        previousIndex_ = -1;
        previousColor_ = clDefault;
    }
    const bool againstAxis = !DrawForwardOnAxis();
    TColor color = GetPointColor(againstAxis && drawArea_ && index + 1 < count ? index + 1 : index);
    const TColor ownColor = GetPointColor(index);
    int x, y;
    DrawnPosition(index, x, y);
    PlaceNullPoint(index, x, y);
    if (previousColor_ == clNone && TreatNulls() == tnDontPaint) previous_ = {x, y, previous_.Origin};
    origin_ = GetOriginPos(index);
    canvas.Brush().SetColor(color);
    const bool fullRotation = canvas.SupportsFullRotation();
    const bool isFirst = index == FirstIndexInDrawOrder();
    const bool isLast = index == LastIndexInDrawOrder();
    if (isFirst) {
        if (dark3D_ && !template_)
            depthSlope_ = chart->DepthWidth == 0 ? 1 : std::abs(static_cast<double>(chart->DepthHeight) / chart->DepthWidth);
        if (index == FirstVisibleIndex && index != 0 && !againstAxis) DrawEnteringSegment(index, x, y);
        if (fullRotation || isLast) DrawOwnPointer(index, x, y, color);
        if (fullRotation && drawArea_ && Is3D() && !template_) {
            if (Vertical())
                canvas.PlaneAtX(x, y, origin_, StartZ, EndZ);
            else
                canvas.PlaneAtY(origin_, y, x, StartZ, EndZ);
        }
    } else if (isLast) {
        DrawSegment(index, x, y, color, !fullRotation);
        if (againstAxis && index == FirstVisibleIndex && index != 0) DrawEnteringSegment(index, x, y);
        DrawOwnPointer(index, x, y, color);
    } else {
        DrawSegment(index, x, y, color, !fullRotation);
        if (fullRotation) DrawOwnPointer(index, x, y, color);
    }
    if (template_ && (TreatNulls() == tnIgnore || !IsNullPoint(index))) {
        if (stairs_ && Is3D() && previousIndex_ != -1) {
            const TPoint corner = StairCorner(previous_.X, previous_.Y, x, y);
            TemplatePoint(index, corner.X, corner.Y);
        }
        TemplatePoint(index, x, y);
    }
    previous_ = {x, y, origin_};
    previousColor_ = ownColor;
    previousIndex_ = index;
}

void TCustomSeries::HandPointToHook(TDrawPointHook& hook, int index)
{
    // A taken first point starts the line as the series' own first point would, not where the
    // last drawing ended.
    if (index == FirstIndexInDrawOrder()) SetLineEnd(-1, {});
    hook.DrawPoint(this, index);
    // The pointer still waiting for the next segment has no point of the series after it: the
    // point before a taken last one, or the taken one the hook left the line at.
    if (index != LastIndexInDrawOrder() || PointerGoesWithPoint()) return;
    if (pointer_->Visible()) DrawSegmentPointer(ParentChart()->Canvas().Brush().Color());
}

bool TCustomSeries::PointerGoesWithPoint() const
{
    return PointersApart || ParentChart()->Canvas().SupportsFullRotation();
}

void TCustomSeries::DrawPointAlone(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || index < 0 || index >= PointCount()) return;
    int x, y;
    DrawnPosition(index, x, y);
    TSeriesPointer& pointer = pointer_->ItemOrSelf(index);
    if (pointer.Visible()) {
        // The pointer's own pen goes back afterwards; the chart must not repaint for the swap.
        const TRepaintHold hold(chart);
        TDuvPen saved;
        saved.Assign(&pointer.Pen());
        const TScopeGuard restore([&pointer, &saved] { pointer.Pen().Assign(&saved); });
        pointer.Pen().Assign(&Pen());
        DrawOwnPointer(index, x, y, GetPointColor(index));
        return;
    }
    if (index == 0) return;
    int x0, y0;
    DrawnPosition(index - 1, x0, y0);
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignPenColor(Pen(), Pen().Color());
    if (Is3D()) {
        canvas.MoveTo3D(x0, y0, MiddleZ);
        canvas.LineTo3D(x, y, MiddleZ);
    } else {
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x, y);
    }
}

void TCustomSeries::DrawEnteringSegment(int index, int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    const int from = index - 1;
    int ax, ay;
    DrawnPosition(from, ax, ay);
    if (drawArea_) {
        previous_ = {ax, ay, GetOriginPos(from)};
    } else if (Vertical()) {
        const bool inverted = HorizAxisObject()->Inverted();
        const int edge = inverted ? chart->ChartRect.Right : chart->ChartRect.Left;
        int edgeY = ay;
        // In doubles: a point of a value that is not finite sits at the ends of int.
        if (!stairs_ && x != ax)
            edgeY = SaturatedPixel(std::nearbyint(ay + (static_cast<double>(y) - ay) * (static_cast<double>(edge) - ax) /
                                                  (static_cast<double>(x) - ax)));
        previous_ = {edge, edgeY, origin_};
    } else {
        const bool inverted = VertAxisObject()->Inverted();
        const int edge = inverted ? chart->ChartRect.Bottom : chart->ChartRect.Top;
        int edgeX = ax;
        if (!stairs_ && y != ay)
            edgeX = SaturatedPixel(std::nearbyint(ax + (static_cast<double>(x) - ax) * (static_cast<double>(edge) - ay) /
                                                  (static_cast<double>(y) - ay)));
        previous_ = {edgeX, edge, origin_};
    }
    previousColor_ = GetPointColor(from);
    previousIndex_ = from;
    if (!IsNullPoint(from)) DrawSegment(index, x, y, GetPointColor(index), false);
}

void TCustomSeries::DrawSegmentPointer(TColor color)
{
    if (previousIndex_ == -1) return;
    TColor pointerColor = previousColor_;
    if (previousColor_ == clNone) {
        if (TreatNulls() == tnDontPaint) return;
        pointerColor = color;
    }
    DrawPointerAt(previous_.X, previous_.Y, previousIndex_, pointerColor);
}

void TCustomSeries::DrawOwnPointer(int index, int x, int y, TColor color)
{
    if (IsNullPoint(index)) {
        if (TreatNulls() == tnDontPaint || index + 1 >= PointCount()) return;
        color = GetPointColor(index + 1);
    }
    DrawPointerAt(x, y, index, color);
}

void TCustomSeries::DrawSegment(int index, int x, int y, TColor color, bool withPointers)
{
    if (withPointers && pointerBehind_) DrawSegmentPointer(color);
    const bool moved = x != previous_.X || y != previous_.Y;
    if (moved && (TreatNulls() == tnIgnore || !IsNullPoint(index))) {
        if (Is3D() && (drawLine_ || drawArea_) && !template_) DrawRibbon(index, x, y, color);
        if (drawArea_)
            DrawAreaPiece(index, x, y, origin_, color);
        else if (!Is3D() && drawLine_)
            DrawLine2D(index, x, y, color);
    }
    if (withPointers && !pointerBehind_) DrawSegmentPointer(color);
}

void TCustomSeries::DrawRibbon(int index, int x, int y, TColor color)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    TColor fill = GetSeriesColor();
    if (colorEachLine_ || drawArea_) {
        const TColor brushColor = Brush().Color();
        fill = AreaColorOf(brushColor != clDefault ? brushColor : color);
    }
    if (passColor_ != clNone) fill = passColor_;
    if (Brush().HasImage())
        canvas.AssignBrushColor(Brush(), fill, clWhite);
    else {
        canvas.Brush().SetColor(fill);
        canvas.Brush().SetStyle(LineBrush());
    }
    if (!ApplyHover(previousIndex_)) canvas.AssignPen(LinePen());
    const TPoint from{previous_.X, previous_.Y}, to{x, y};
    if (stairs_) {
        const TPoint corner = StairCorner(from.X, from.Y, to.X, to.Y);
        auto plane = [&](const TPoint& a, const TPoint& b, bool rise) {
            const TColor face = rise && dark3D_ ? DarkenColor(fill, 64) : fill;
            chart->ApplyBrush(face, Brush(), Brush().BackColor());
            canvas.PlaneWithZ(a, b, StartZ, EndZ);
        };
        const bool runFirst = corner.Y == from.Y;
        plane(from, corner, !runFirst);
        plane(corner, to, runFirst);
        return;
    }
    if (lineHeight_ > 0 && !drawArea_) {
        Blended(SegmentBounds(from.X, from.Y, to.X, to.Y + lineHeight_), [&] {
            canvas.PlaneFour3D(from, to, {to.X, to.Y + lineHeight_}, {from.X, from.Y + lineHeight_}, StartZ);
            if (index == LastIndexInDrawOrder()) canvas.PlaneAtX(x, y, y + lineHeight_, StartZ, EndZ);
        });
    }
    TColor face = fill;
    if (dark3D_ && !canvas.SupportsFullRotation() && x != from.X && depthSlope_ != 0 &&
        static_cast<double>(from.Y - y) / (x - from.X) > depthSlope_)
        face = DarkenColor(fill, 64);
    if (canvas.GetMonochrome()) face = clWhite;
    const TColor savedColor = canvas.Brush().Color();
    TRect bounds;
    canvas.ProjectedBounds(SegmentBounds(from.X, from.Y, to.X, to.Y), StartZ, bounds);
    InflateRectBy(bounds, LinePen().Width(), LinePen().Width());
    Blended(bounds, [&] {
        chart->ApplyBrush(face, Brush(), Brush().BackColor());
        canvas.PlaneWithZ(from, to, StartZ, EndZ);
    });
    canvas.Brush().SetColor(savedColor);
}

void TCustomSeries::DrawLine2D(int index, int x, int y, TColor color)
{
    (void)index;
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    TColor segment = color;
    if (!colorEachLine_ && LinePen().Color() != GetSeriesColor()) segment = LinePen().Color();
    if (!RectsMeet(SegmentBounds(previous_.X, previous_.Y, x, y), outerBounds_)) return;
    int x0 = previous_.X, y0 = previous_.Y;
    ClipEnds(x0, y0, x, y);
    if (!ApplyHover(previousIndex_)) {
        TColor penColor = (ColorEachPoint() && !pointer_->Visible()) || colorEachLine_ ? segment : GetSeriesColor();
        if (passColor_ != clNone) penColor = passColor_;
        PrepareLinePen(penColor);
    }
    TRect bounds = SegmentBounds(x0, y0, x, y);
    InflateRectBy(bounds, LinePen().Width(), LinePen().Width());
    Blended(bounds, [&] {
        canvas.MoveTo(x0, y0);
        if (stairs_) {
            const TPoint corner = StairCorner(x0, y0, x, y);
            canvas.LineTo(corner.X, corner.Y);
        }
        canvas.LineTo(x, y);
    });
}

void TCustomSeries::DrawAreaPiece(int index, int x, int y, int origin, TColor color)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    const TColor back = AreaChartBrush().BackColor();
    const TColor fill = passColor_ != clNone ? passColor_ : AreaColorOf(back == clDefault ? color : back);
    const bool hovered = ApplyHover(previousIndex_);
    if (!hovered) {
        canvas.AssignPen(*areaLinesPen_);
        if (areaLinesPen_->Color() == clDefault || !areaLinesPen_->Visible()) canvas.Pen().SetColor(color);
        if (passColor_ != clNone) canvas.Pen().SetColor(passColor_);
    }
    int x0 = previous_.X, y0 = previous_.Y;
    ClipEnds(x0, y0, x, y);
    TColor brushColor = AreaChartBrush().Color() == clDefault ? GetSeriesColor() : AreaChartBrush().Color();
    if (AreaChartBrush().HasImage() && brushColor == fill) brushColor = clWhite;
    chart->ApplyBrush(fill, AreaChartBrush(), brushColor);
    const bool vertical = Vertical();
    // Area lines of points closer than two pixels would cover the fill between them: thousands
    // of points turned the whole area into the lines' colour.
    if (!hovered && std::abs(vertical ? x - x0 : y - y0) < 2) canvas.Pen().SetStyle(psClear);
    const bool in3D = Is3D();
    // A point on the origin line across from (px, py).
    auto onOrigin = [&](int px, int py, int o) { return vertical ? TPoint{px, o} : TPoint{o, py}; };
    const int count = PointCount();
    if (in3D) {
        const bool closes = index == LastIndexInDrawOrder() ||
                            (TreatNulls() == tnDontPaint && ((index + 1 < count && IsNullPoint(index + 1)) || previousColor_ == clNone));
        if (closes) {
            const TColor savedColor = canvas.Brush().Color();
            if (dark3D_) canvas.Brush().SetColor(DarkenColor(fill, 64));
            Blended(outerBounds_, [&] {
                if (vertical)
                    canvas.PlaneAtX(x, y, origin, StartZ, EndZ);
                else
                    canvas.PlaneAtY(origin, y, x, StartZ, EndZ);
            });
            canvas.Brush().SetColor(savedColor);
        }
    }
    TPointArray piece;
    if (stairs_) {
        const TPoint corner = StairCorner(x0, y0, x, y);
        const TPoint level = invertedStairs_ ? TPoint{x, y} : TPoint{x0, y0};
        const int o = previous_.Origin;
        piece = vertical ? TPointArray{{x0, o}, {x0, level.Y}, {x, level.Y}, {x, o}}
                         : TPointArray{{o, y0}, {level.X, y0}, {level.X, y}, {o, y}};
        if (in3D)
            canvas.PolygonWithZ(piece, StartZ);
        else
            canvas.Polygon(piece);
        if (LinePen().Visible() || hovered) {
            if (!hovered) canvas.AssignPen(LinePen());
            if (in3D) {
                canvas.LineWithZ(x0, y0, corner.X, corner.Y, StartZ);
                canvas.LineWithZ(corner.X, corner.Y, x, y, StartZ);
            } else {
                canvas.MoveTo(x0, y0);
                canvas.LineTo(corner.X, corner.Y);
                canvas.LineTo(x, y);
            }
        }
        return;
    }
    piece = {onOrigin(x0, y0, previous_.Origin), {x0, y0}, {x, y}, onOrigin(x, y, origin)};
    if (in3D) {
        const int rotation = chart->View3DOptions().Rotation();
        const int z = rotation < 91 || rotation > 269 ? StartZ : EndZ;
        TRect bounds;
        canvas.ProjectedBounds(PolygonBounds(piece.data(), static_cast<int>(piece.size())), z, bounds);
        InflateRectBy(bounds, LinePen().Width(), LinePen().Width());
        Blended(bounds, [&] {
            canvas.PlaneFour3D(piece[0], piece[1], piece[2], piece[3], z);
            if (canvas.SupportsFullRotation()) canvas.PlaneFour3D(piece[0], piece[1], piece[2], piece[3], EndZ);
        });
    } else {
        canvas.Polygon(piece);
    }
    if (LinePen().Visible() || hovered) {
        if (!hovered) canvas.AssignPen(LinePen());
        if (in3D)
            canvas.LineWithZ(x0, y0, x, y, StartZ);
        else
            canvas.Line(x0, y0, x, y);
    }
}

void TCustomSeries::DrawPointerAt(int x, int y, int index, TColor color)
{
    TSeriesPointer& pointer = pointer_->ItemOrSelf(index);
    if (!pointer.Visible()) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    if (pointer.Brush().Color() != clDefault && pointer.Brush().Style() != bsClear) color = pointer.Brush().Color();
    pointer.PreparePen(canvas, color);
    ApplyHover(index);
    const TSeriesPointerStyle style = PointerStyleOf(index);
    if (OnGetPointerStyle) pointer.PreparePen(canvas, color);
    canvas.PushTransform("SeriesPointer", pointer.Transform(), nullptr);
    if (style == psVisual)
        DrawPointerVisual(index, x, y, pointer, color);
    else
        pointer.DrawStyled(canvas, Is3D(), x, y, pointer.HorizSize(), pointer.VertSize(), color, style);
    canvas.PopTransform();
}

void TCustomSeries::DrawPointShape(int index, int gap, double breakStart, double breakEnd, const TChartAxis* axis)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    int x, y;
    DrawnPosition(index, x, y);
    const int shift = gap / 2;
    const int at = axis->CalcPosValue(breakStart);
    // Towards the larger values: right, or up, on an axis that is not inverted.
    const int sign = (axis->Horizontal() ? 1 : -1) * (axis->Inverted() ? -1 : 1);
    if (axis->Horizontal())
        x = at + sign * shift;
    else
        y = at + sign * shift;
    // As for the series' own points, a point that does not move the line draws no segment: the
    // points in a break pile up in its gap, and most of them stay on the pixel before.
    const bool moved = previousIndex_ != -1 && (x != previous_.X || y != previous_.Y);
    if (moved || pointer_->Visible()) canvas.AssignPen(LinePen());
    if (moved && !axis->Horizontal()) {
        const double value = YValues()->GetValueAt(previousIndex_);
        if (value >= breakStart && value <= breakEnd) canvas.Pen().SetStyle(psClear);
    }
    if (moved) canvas.Line(previous_.X, previous_.Y, x, y);
    if (PointerGoesWithPoint()) {
        if (pointer_->Visible() && (!IsNullPoint(index) || TreatNulls() != tnDontPaint))
            DrawPointerAt(x, y, index, GetPointColor(index));
    } else if (pointer_->Visible() && previousIndex_ != -1) {
        if (previousColor_ != clNone)
            DrawPointerAt(previous_.X, previous_.Y, previousIndex_, previousColor_);
        else if (TreatNulls() != tnDontPaint)
            DrawPointerAt(previous_.X, previous_.Y, previousIndex_, canvas.Brush().Color());
    }
    previous_.X = x;
    previous_.Y = y;
    // The next point, in a break or not, joins this one; at the line's start it lends its colour
    // to its own pointer.
    if (previousIndex_ == -1 && previousColor_ == clDefault) previousColor_ = GetPointColor(index);
    previousIndex_ = index;
}
