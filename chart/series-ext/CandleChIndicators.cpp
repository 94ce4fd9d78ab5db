#include "chart/series-ext/CandleChIndicators.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Four-wide loops for processors that have them, picked when run: the build itself asks for no
// more than two-wide vectors.
#if defined(__x86_64__) && defined(__GNUC__)
#define QB_WIDE_VECTORS 1
#define QB_WIDE __attribute__((target("avx2")))
#include <immintrin.h>
#else
#define QB_WIDE_VECTORS 0
#endif

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/SeriesExtTexts.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/series/StatCharIndicators.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/core/SysUtils.h"
#include "platform/core/WideVectors.h"

namespace {

constexpr TColor kUpLineColor = 0x8000, kDownLineColor = 0xFF;

#if QB_WIDE_VECTORS
bool wideVectorsAllowed = true;

bool WideVectors()
{
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide && wideVectorsAllowed;
}
#endif

const TOHLCSeries* AsOHLC(const TChartSeries* series) { return dynamic_cast<const TOHLCSeries*>(series); }

// first > second ? a : b and first >= second ? a : b with a mask instead of a jump, for choices
// that follow the data, where a jump is mispredicted half the time. Same numbers as the ternary.
#if defined(__SSE2__)
double Masked(__m128d mask, double a, double b)
{
    return _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(mask, _mm_set_sd(a)), _mm_andnot_pd(mask, _mm_set_sd(b))));
}
double IfAbove(double first, double second, double a, double b)
{
    return Masked(_mm_cmpgt_sd(_mm_set_sd(first), _mm_set_sd(second)), a, b);
}
double IfNotBelow(double first, double second, double a, double b)
{
    return Masked(_mm_cmpge_sd(_mm_set_sd(first), _mm_set_sd(second)), a, b);
}
#else
double IfAbove(double first, double second, double a, double b) { return first > second ? a : b; }
double IfNotBelow(double first, double second, double a, double b) { return first >= second ? a : b; }
#endif

double TrueRange(const double* high, const double* low, const double* close, int i)
{
    return std::max(std::max(high[i] - low[i], std::fabs(high[i] - close[i - 1])), std::fabs(low[i] - close[i - 1]));
}

// out[j] := TrueRange(from + j) x scale for n bars, two at a time where there are vector registers:
// _mm_max_pd(b, a) picks as std::max(a, b) does, not-a-number cases included, so both give the
// same numbers.
void TrueRanges(const double* high, const double* low, const double* close, int from, int n, double scale, double* out)
{
    int j = 0;
#if defined(__SSE2__)
    const __m128d sign = _mm_set1_pd(-0.0), factor = _mm_set1_pd(scale);
    for (; j + 2 <= n; j += 2) {
        const int i = from + j;
        const __m128d h = _mm_loadu_pd(high + i), l = _mm_loadu_pd(low + i), c = _mm_loadu_pd(close + i - 1);
        const __m128d highToClose = _mm_andnot_pd(sign, _mm_sub_pd(h, c)), lowToClose = _mm_andnot_pd(sign, _mm_sub_pd(l, c));
        const __m128d range = _mm_max_pd(lowToClose, _mm_max_pd(highToClose, _mm_sub_pd(h, l)));
        _mm_storeu_pd(out + j, _mm_mul_pd(range, factor));
    }
#endif
    for (; j < n; ++j) out[j] = TrueRange(high, low, close, from + j) * scale;
}

// The true ranges and the directional moves of n bars from `from` in one pass over their prices:
// the rise of the high where it beats the fall of the low, and the other way round, else 0; by
// masks two at a time where there are vector registers (the same numbers as TrueRange), since a
// jump would be mispredicted half the time. From j on: the bars before are done.
void DirectionalBars(const double* high, const double* low, const double* close, int from, int n, double* tr,
                     double* plus, double* minus, int j = 0)
{
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd(), sign = _mm_set1_pd(-0.0);
    for (; j + 2 <= n; j += 2) {
        const int i = from + j;
        const __m128d h = _mm_loadu_pd(high + i), l = _mm_loadu_pd(low + i), c = _mm_loadu_pd(close + i - 1);
        const __m128d highToClose = _mm_andnot_pd(sign, _mm_sub_pd(h, c));
        const __m128d lowToClose = _mm_andnot_pd(sign, _mm_sub_pd(l, c));
        _mm_storeu_pd(tr + j, _mm_max_pd(lowToClose, _mm_max_pd(highToClose, _mm_sub_pd(h, l))));
        const __m128d up = _mm_sub_pd(h, _mm_loadu_pd(high + i - 1)), down = _mm_sub_pd(_mm_loadu_pd(low + i - 1), l);
        _mm_storeu_pd(plus + j, _mm_andnot_pd(_mm_cmpge_pd(down, up), _mm_max_pd(zero, up)));
        _mm_storeu_pd(minus + j, _mm_andnot_pd(_mm_cmpge_pd(up, down), _mm_max_pd(zero, down)));
    }
#endif
    for (; j < n; ++j) {
        const int i = from + j;
        const double up = high[i] - high[i - 1], down = low[i - 1] - low[i];
        tr[j] = TrueRange(high, low, close, i);
        plus[j] = IfNotBelow(down, up, 0, std::max(up, 0.0));
        minus[j] = IfNotBelow(up, down, 0, std::max(down, 0.0));
    }
}

#if QB_WIDE_VECTORS
// DirectionalBars four at a time, the same numbers; it fetches the prices `ahead` bars on, which
// its caller reads next, while it computes.
QB_WIDE void WideDirectionalBars(const double* high, const double* low, const double* close, int from, int n,
                                 double* tr, double* plus, double* minus, int ahead)
{
    int j = 0;
    const __m256d zero = _mm256_setzero_pd(), sign = _mm256_set1_pd(-0.0);
    for (; j + 4 <= n; j += 4) {
        const int i = from + j;
        for (const double* prices : {high, low, close})
            _mm_prefetch(reinterpret_cast<const char*>(prices + i + ahead), _MM_HINT_T0);
        const __m256d h = _mm256_loadu_pd(high + i), l = _mm256_loadu_pd(low + i), c = _mm256_loadu_pd(close + i - 1);
        const __m256d highToClose = _mm256_andnot_pd(sign, _mm256_sub_pd(h, c));
        const __m256d lowToClose = _mm256_andnot_pd(sign, _mm256_sub_pd(l, c));
        _mm256_storeu_pd(tr + j, _mm256_max_pd(lowToClose, _mm256_max_pd(highToClose, _mm256_sub_pd(h, l))));
        const __m256d up = _mm256_sub_pd(h, _mm256_loadu_pd(high + i - 1));
        const __m256d down = _mm256_sub_pd(_mm256_loadu_pd(low + i - 1), l);
        _mm256_storeu_pd(plus + j, _mm256_andnot_pd(_mm256_cmp_pd(down, up, _CMP_GE_OS), _mm256_max_pd(zero, up)));
        _mm256_storeu_pd(minus + j, _mm256_andnot_pd(_mm256_cmp_pd(up, down, _CMP_GE_OS), _mm256_max_pd(zero, down)));
    }
    LeaveWideVectors();
    DirectionalBars(high, low, close, from, n, tr, plus, minus, j);
}
#endif

void AnyDirectionalBars(const double* high, const double* low, const double* close, int from, int n, double* tr,
                        double* plus, double* minus, int ahead = 0)
{
#if QB_WIDE_VECTORS
    if (WideVectors()) return WideDirectionalBars(high, low, close, from, n, tr, plus, minus, ahead);
#endif
    DirectionalBars(high, low, close, from, n, tr, plus, minus);
}

// Bars a step of the block passes: their scratch stays in the first-level cache.
constexpr int kBarBlock = 256;
// The longest window the RSI's block road takes; longer ones slide.
constexpr int kLongestBlockWindow = 512;
// The ADX's steps: its three chains overlap better over longer ones (measured).
constexpr int kADXBlock = 512;

// Results past this many bytes a line are streamed past the cache: they would not stay in it,
// and a store that skips it need not read the line in first.
constexpr std::size_t kStreamedBytes = std::size_t(8) << 20;

struct TCopied {
    bool NoNumber = false, Unordered = false;
};

// Where a loop that computes results puts them when they go to a scratch block first.
struct TBlockOut {
    double* Out;
#if defined(__SSE2__)
    void Put(int j, __m128d y) { _mm_storeu_pd(Out + j, y); }
#endif
#if QB_WIDE_VECTORS
    QB_WIDE void Put4(int j, __m256d y) { _mm256_storeu_pd(Out + j, y); }
#endif
    void PutOne(int j, double y) { Out[j] = y; }
};

// Results of consecutive bars put straight into a line's storage by the loop that computes them:
// Y and its bar's X beside it, two at a time where there are vector registers, streamed when the
// line is, so that the stores overlap the computing and the results need no pass of their own. It
// notes, as CopyPoints does, a result that is no number and an X against the line's order (X[-1]
// is the line's last X). A loop takes it by value and hands it back: through a reference each step
// would wait for the step before's notes.
struct TDirectOut {
    TDirectOut() = default;
    TDirectOut(double* y, double* x, const double* fromX, bool streamed, TChartListOrder order)
        : Y(y), X(x), FromX(fromX), Streamed(streamed), Order(order)
    {
#if defined(__SSE2__)
        Direction = _mm_set1_pd(order == loAscending ? 1.0 : order == loDescending ? -1.0 : 0.0);
#endif
        Aligned4 = !streamed || (reinterpret_cast<std::uintptr_t>(y) % 32 == 0 && reinterpret_cast<std::uintptr_t>(x) % 32 == 0);
    }
    double* Y = nullptr;
    double* X = nullptr;
    const double* FromX = nullptr;
    bool Streamed = false;
    TChartListOrder Order = loNone;
    bool NoNumber = false, Unordered = false;
    // Put4's notes: a result that is no number in the low four bits, an X against the order above.
    int Notes4 = 0;
    bool Aligned4 = false;
#if defined(__SSE2__)
    // 1 ascending, -1 descending, 0 in no order: an X against the order is one whose product with
    // it is below the one before's.
    __m128d Direction = _mm_setzero_pd(), None = _mm_setzero_pd(), Against = _mm_setzero_pd();
    void Put(int j, __m128d y)
    {
        // The X of the step after, which only this loop reads.
        _mm_prefetch(reinterpret_cast<const char*>(FromX + j + kBarBlock), _MM_HINT_T0);
        const __m128d x = _mm_loadu_pd(FromX + j);
        None = _mm_or_pd(None, _mm_cmpunord_pd(y, y));
        Against = _mm_or_pd(Against, _mm_cmpgt_pd(_mm_mul_pd(_mm_loadu_pd(FromX + j - 1), Direction), _mm_mul_pd(x, Direction)));
        Store(Y + j, y);
        Store(X + j, x);
    }
    // Past the cache when the line is streamed.
    void Store(double* to, __m128d v) const
    {
        if (Streamed)
            _mm_stream_pd(to, v);
        else
            _mm_storeu_pd(to, v);
    }
#endif
#if QB_WIDE_VECTORS
    // Four at a time (where streamed stores align for four: else two and two).
    QB_WIDE void Put4(int j, __m256d y)
    {
        if (!Aligned4) {
            Put(j, _mm256_castpd256_pd128(y));
            Put(j + 2, _mm256_extractf128_pd(y, 1));
            return;
        }
        _mm_prefetch(reinterpret_cast<const char*>(FromX + j + kBarBlock), _MM_HINT_T0);
        const __m256d x = _mm256_loadu_pd(FromX + j), direction = _mm256_broadcastsd_pd(Direction);
        const __m256d against = _mm256_cmp_pd(_mm256_mul_pd(_mm256_loadu_pd(FromX + j - 1), direction),
                                              _mm256_mul_pd(x, direction), _CMP_GT_OQ);
        Notes4 |= _mm256_movemask_pd(_mm256_cmp_pd(y, y, _CMP_UNORD_Q)) | _mm256_movemask_pd(against) << 4;
        Store(Y + j, y);
        Store(X + j, x);
    }
    QB_WIDE void Store(double* to, __m256d v) const
    {
        if (Streamed)
            _mm256_stream_pd(to, v);
        else
            _mm256_storeu_pd(to, v);
    }
#endif
    void PutOne(int j, double y)
    {
        const double x = FromX[j], before = FromX[j - 1];
        NoNumber |= std::isnan(y);
        Unordered |= Order == loAscending ? x < before : Order == loDescending && x > before;
        Y[j] = y;
        X[j] = x;
    }
    TCopied Notes() const
    {
        TCopied copied{NoNumber, Unordered};
#if defined(__SSE2__)
        copied.NoNumber |= _mm_movemask_pd(None) != 0;
        copied.Unordered |= _mm_movemask_pd(Against) != 0;
#endif
        copied.NoNumber |= (Notes4 & 0xF) != 0;
        copied.Unordered |= (Notes4 & 0xF0) != 0;
        return copied;
    }
};

// Copies n results and their X into a line's storage in one loop, streamed past the cache when
// asked, and tells whether a result is no number and whether an X breaks the order the line asks
// for, as adding them one at a time compares each X with the one before (the first with none: the
// caller compares it with the line's last). Both lists have room at the same place, so their
// stores align alike.
TCopied CopyPoints(double* toY, const double* fromY, double* toX, const double* fromX, int n, bool streamed,
                   TChartListOrder order)
{
    if (n <= 0) return {};
    const bool firstNone = std::isnan(fromY[0]);
    toY[0] = fromY[0];
    toX[0] = fromX[0];
    TDirectOut out(toY, toX, fromX, streamed, order);
    int j = 1;
#if defined(__SSE2__)
    for (; j < n && streamed && reinterpret_cast<std::uintptr_t>(toY + j) % 16 != 0; ++j) out.PutOne(j, fromY[j]);
    for (; j + 2 <= n; j += 2) out.Put(j, _mm_loadu_pd(fromY + j));
#endif
    for (; j < n; ++j) out.PutOne(j, fromY[j]);
    TCopied copied = out.Notes();
    copied.NoNumber |= firstNone;
    return copied;
}

// Results kept as arrays, for callers without a series.
struct TLineSink {
    TIndicatorLine& Line;
    void Reserve(std::size_t count)
    {
        Line.Index.reserve(count);
        Line.Value.reserve(count);
    }
    void Add(int index, double value)
    {
        Line.Index.push_back(index);
        Line.Value.push_back(value);
    }
    void AddBlock(int first, const double* values, int n)
    {
        for (int j = 0; j < n; ++j) Add(first + j, values[j]);
    }
};

// Points appended to a series in blocks that stay in the cache, so that a refill writes each
// value once, into the series' own lists; the caller holds the series' updates for one
// notification at the end. A value that is not a number becomes a null point, so that it
// reaches neither the drawing nor the axis range.
class TSeriesAppender {
public:
    TSeriesAppender(TChartSeries& series, const double* x) : series_(series), x_(x), xs_(kBlock), ys_(kBlock) {}
    // Room for count more points in every list, so that the lists grow once.
    void Reserve(std::size_t count) { series_.MakeRoomForPoints(static_cast<int>(std::min<std::size_t>(count, INT_MAX))); }
    // The point at the source's X of index.
    void Add(int index, double value) { AddXY(x_[index], value); }
    void AddBlock(int first, const double* values, int n)
    {
        for (int j = 0; j < n; ++j) Add(first + j, values[j]);
    }
    void AddXY(double x, double value)
    {
        xs_[used_] = x;
        ys_[used_] = value;
        if (++used_ == kBlock) Flush();
    }
    void Flush()
    {
        const int count = static_cast<int>(used_);
        used_ = 0;
        AddFunctionResults(series_, true, xs_.data(), ys_.data(), count, TNoNumber::NullPoint);
    }

private:
    static constexpr std::size_t kBlock = 2048;
    TChartSeries& series_;
    const double* x_;
    std::vector<double> xs_, ys_;
    std::size_t used_ = 0;
};

// Where a line's results sit on X: result k at the X of bar k - Lag, or halfway between that and
// the X of bar k (a window's first and last bar).
struct TResultX {
    const double* X;
    int Lag = 0;
    bool Halfway = false;
};

// A refill's results written straight into an empty output's lists (its updates held): Reserve
// gives every list its room before any list takes it, Add and AddBlock write X and Y in place in
// the pass that computes them, Finish cuts the rest. Results that are no number (null points, with
// their colour) and X against the output's order (sorted in) need the points one at a time: Finish
// then empties the lists again and says so. A line not finished (an exception on the way) empties
// them too, so no list keeps entries nobody wrote.
class TInPlaceLine {
public:
    static bool Possible(const TChartSeries& series)
    {
        return series.PointCount() == 0 && series.UpdatesSuspended() && !series.OnBeforeAdd && !series.OnAfterAdd;
    }
    TInPlaceLine(TChartSeries& series, TResultX x) : series_(series), at_(x), order_(series.XValues()->Order()) {}
    ~TInPlaceLine()
    {
        if (!kept_) Empty();
    }
    TInPlaceLine(const TInPlaceLine&) = delete;
    TInPlaceLine& operator=(const TInPlaceLine&) = delete;

    // Room for count results; once per refill.
    void Reserve(std::size_t count)
    {
        assert(room_ == 0);
        const int room = static_cast<int>(std::min<std::size_t>(count, INT_MAX));
        series_.MakeRoomForPoints(room);
        const TChartValueLists& lists = series_.ValueLists();
        for (int i = 0; i < lists.Count(); ++i) {
            TChartValueList* list = lists[i];
            double* at = list->AppendInPlace(room);
            if (list == series_.XValues())
                x_ = at;
            else if (list == series_.YValues())
                y_ = at;
            else
                std::fill_n(at, room, list->PendingValue);
        }
        room_ = room;
        streamed_ = sizeof(double) * static_cast<std::size_t>(room) > kStreamedBytes;
    }
    // Every indicator's results belong to consecutive bars.
    void Add(int bar, double value)
    {
        assert(used_ < room_);
        numbers_ &= !std::isnan(value);
        y_[used_] = value;
        const double x = XOf(bar);
        ordered_ &= used_ == 0 || !Against(x, lastX_);
        x_[used_++] = lastX_ = x;
    }
    // The results of n consecutive bars from first.
    void AddBlock(int first, const double* values, int n)
    {
        assert(n >= 0 && used_ + n <= room_);
        if (n == 0) return;
        const double* x = at_.X + (first - at_.Lag);
        double halfway[kBarBlock];
        for (int done = 0; done < n;) {
            int part = n - done;
            const double* from = x + done;
            if (at_.Halfway) {
                part = std::min(part, kBarBlock);
                for (int j = 0; j < part; ++j) halfway[j] = (from[j] + from[j + at_.Lag]) * 0.5;
                from = halfway;
            }
            ordered_ &= used_ == 0 || !Against(from[0], lastX_);
            const TCopied copied = CopyPoints(y_ + used_, values + done, x_ + used_, from, part, streamed_, order_);
            numbers_ &= !copied.NoNumber;
            ordered_ &= !copied.Unordered;
            lastX_ = from[part - 1];
            used_ += part;
            done += part;
        }
    }
    // A TDirectOut for the results of n consecutive bars from first, when the results go straight
    // into the lists: not for X halfway between bars, not for the line's first results (nothing
    // before them to compare their X with), not where streamed stores would not align.
    bool Direct(int first, int n, TDirectOut& out) const
    {
        assert(n >= 0 && used_ + n <= room_);
        if (at_.Halfway || used_ == 0 || (streamed_ && reinterpret_cast<std::uintptr_t>(y_ + used_) % 16 != 0)) return false;
        out = TDirectOut(y_ + used_, x_ + used_, at_.X + (first - at_.Lag), streamed_, order_);
        return true;
    }
    // The n results a TDirectOut from Direct wrote.
    void Wrote(const TDirectOut& out, int n)
    {
        if (n == 0) return;
        const TCopied copied = out.Notes();
        numbers_ &= !copied.NoNumber;
        ordered_ &= !copied.Unordered;
        lastX_ = out.FromX[n - 1];
        used_ += n;
    }
    bool Finish() { return Keep(ordered_); }
    // Cuts the lists to the results written, or empties them when the results need the points
    // one at a time.
    bool Keep(bool ordered)
    {
#if defined(__SSE2__)
        // The streamed stores are seen by whoever reads the lists next.
        if (streamed_) _mm_sfence();
#endif
        kept_ = numbers_ && ordered;
        const TChartValueLists& lists = series_.ValueLists();
        for (int i = 0; i < lists.Count(); ++i) lists[i]->DeleteRange(kept_ ? used_ : 0, room_);
        return kept_;
    }
    void Empty()
    {
        const TChartValueLists& lists = series_.ValueLists();
        for (int i = 0; i < lists.Count(); ++i) lists[i]->DeleteRange(0, room_);
        kept_ = false;
    }

private:
    double XOf(int bar) const
    {
        const double first = at_.X[bar - at_.Lag];
        return at_.Halfway ? (first + at_.X[bar]) * 0.5 : first;
    }
    // As adding the points one at a time compares each X with the one before.
    bool Against(double now, double before) const
    {
        return order_ == loAscending ? now < before : order_ == loDescending && now > before;
    }

    TChartSeries& series_;
    const TResultX at_;
    const TChartListOrder order_;
    int room_ = 0;
    double* x_ = nullptr;
    double* y_ = nullptr;
    int used_ = 0;
    double lastX_ = 0;
    bool numbers_ = true, ordered_ = true, kept_ = false, streamed_ = false;
};

// Empties a function's output unless the refill already did: clearing an empty series again
// would give back the storage the refill keeps for about as many points.
void ClearOutput(TChartSeries& series)
{
    if (series.PointCount() > 0) series.ClearPoints();
}

// Empties a helper line keeping its storage for the next refill.
void EmptyHelper(TChartSeries& series)
{
    if (series.PointCount() > 0) series.DeletePoints(0, series.PointCount(), false);
}

// Holds the updates of the series a refill writes, so that each notifies once at the end.
class THeldUpdates {
public:
    explicit THeldUpdates(std::initializer_list<TChartSeries*> series) : series_(series)
    {
        for (TChartSeries* s : series_) s->SuspendUpdates();
    }
    ~THeldUpdates()
    {
        for (TChartSeries* s : series_) s->ResumeUpdates();
    }
    THeldUpdates(const THeldUpdates&) = delete;
    THeldUpdates& operator=(const THeldUpdates&) = delete;

private:
    std::vector<TChartSeries*> series_;
};

// A sum that values enter and leave, compensated (Neumaier) so that a long slide keeps agreeing
// with a sum taken afresh.
class TSlidingSum {
public:
    void Add(double x)
    {
        const double t = sum_ + x;
        compensation_ += std::fabs(sum_) >= std::fabs(x) ? (sum_ - t) + x : (x - t) + sum_;
        sum_ = t;
    }
    // in enters and out leaves in one addition to the sum: their difference is exact with its
    // rounding error (two-sum), which joins the compensation; the branch taken by a mask.
    void Slide(double in, double out)
    {
        const double d = in - out, inPart = d + out, outPart = d - inPart;
        const double error = (in - inPart) - (out + outPart);
        const double t = sum_ + d;
        compensation_ += IfNotBelow(std::fabs(sum_), std::fabs(d), (sum_ - t) + d, (d - t) + sum_) + error;
        sum_ = t;
    }
    double Value() const { return sum_ + compensation_; }
    void Reset() { sum_ = compensation_ = 0; }

private:
    double sum_ = 0, compensation_ = 0;
};

// Gains and losses of one window; values that are not finite are counted apart so that they
// neither poison the sums nor stay in them after leaving the window.
struct TGainLoss {
    TSlidingSum Gains, Losses;
    long long LossCount = 0, Bad = 0;

    void Enter(double gain, double loss)
    {
        if (!Finite(gain, loss)) {
            ++Bad;
            return;
        }
        LossCount += loss != 0;
        Gains.Add(gain);
        Losses.Add(loss);
    }
    // One contribution enters the window as another leaves it.
    void Slide(double gainIn, double lossIn, double gainOut, double lossOut)
    {
        if (!Finite(gainIn, lossIn)) {
            ++Bad;
            gainIn = lossIn = 0;
        }
        if (!Finite(gainOut, lossOut)) {
            --Bad;
            gainOut = lossOut = 0;
        }
        LossCount += (lossIn != 0) - (lossOut != 0);
        Gains.Slide(gainIn, gainOut);
        Losses.Slide(lossIn, lossOut);
    }
    static bool Finite(double gain, double loss) { return std::isfinite(gain) && std::isfinite(loss); }
    void Reset()
    {
        Gains.Reset();
        Losses.Reset();
        LossCount = Bad = 0;
    }
};

// 100 - 100 / (|gains / losses| + 1) limited to 0 .. 100, 100 for no losses: gains and losses
// each divided by the window's length, which the quotient does not need. Clamped by masks, the
// same numbers as the vector form below.
double RSIOf(double gains, double losses)
{
    if (losses == 0) return 100;
    const double rsi = 100 - 100 / (std::fabs(gains / losses) + 1), atLeast0 = IfAbove(0, rsi, 0, rsi);
    return IfAbove(atLeast0, 100, 100, atLeast0);
}

#if defined(__SSE2__)
// RSIOf for two windows, the same numbers.
__m128d RSIPair(__m128d gains, __m128d losses)
{
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1), hundred = _mm_set1_pd(100);
    const __m128d ratio = _mm_andnot_pd(_mm_set1_pd(-0.0), _mm_div_pd(gains, losses));
    const __m128d rsi = _mm_sub_pd(hundred, _mm_div_pd(hundred, _mm_add_pd(ratio, one)));
    const __m128d atLeast0 = _mm_andnot_pd(_mm_cmpgt_pd(zero, rsi), rsi);
    const __m128d above = _mm_or_pd(_mm_cmpgt_pd(atLeast0, hundred), _mm_cmpeq_pd(losses, zero));
    return _mm_or_pd(_mm_and_pd(above, hundred), _mm_andnot_pd(above, atLeast0));
}
#endif

// RSIOf for n windows, two at a time where there are vector registers.
void RSIsOf(const double* gains, const double* losses, double* out, int n)
{
    int j = 0;
#if defined(__SSE2__)
    for (; j + 2 <= n; j += 2) _mm_storeu_pd(out + j, RSIPair(_mm_loadu_pd(gains + j), _mm_loadu_pd(losses + j)));
#endif
    for (; j < n; ++j) out[j] = RSIOf(gains[j], losses[j]);
}

// A fresh sum every so many windows bounds what the compensation cannot.
constexpr int kFreshSumEvery = 4096;

// The date's place in whole milliseconds, as the date decoding rounds it; false when that does not fit.
bool Milliseconds(double date, long long& ms)
{
    if (!(std::fabs(date) < 1e11)) return false;
    ms = Rnd(date * 86400000.0);
    return true;
}

long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Dates outside every calendar (not a number, beyond year 9999) share one key.
constexpr long long kNoDateKey = LLONG_MIN;

}  // namespace

// ---------------------------------------------------------------- computing

long long IndicatorPoints(double period)
{
    const double rounded = std::nearbyint(period);
    if (!(rounded > -9e18)) return 0;
    return rounded >= 9e18 ? static_cast<long long>(9e18) : static_cast<long long>(rounded);
}

namespace {

// S := ((Period - 1) x S + v) / Period, and the ADX's S := S - S / Period + v, as
// S := Keep x S + u with u the bar's share: four bars a step, each result Keep^(j + 1) x S plus
// what the step's bars add, so that from one step to the next the chain is one multiplication and
// one addition instead of a division a bar. Both roads of a refill run the same steps and so give
// the same bits.
struct TDecay {
    explicit TDecay(double period)
        : Keep((period - 1) / period), Keep2(Keep * Keep), Keep3(Keep2 * Keep), Keep4(Keep2 * Keep2)
    {
    }
    // Keep x (the value before) + u[j] for n bars into out (TBlockOut may take u itself), the value
    // before the first being s, which ends as the last.
    template <class Out>
    Out Run(double& s, const double* u, Out out, int n) const
    {
        // The factors and the chain in registers: the stores might reach them for all the compiler
        // knows, and reading them back after every store would lengthen the chain.
        const TDecay keep = *this;
        double x = s;
        int j = 0;
        for (; j + 4 <= n; j += 4) {
            double o[4];
            keep.Step(x, u + j, o);
#if defined(__SSE2__)
            out.Put(j, _mm_set_pd(o[1], o[0]));
            out.Put(j + 2, _mm_set_pd(o[3], o[2]));
#else
            for (int q = 0; q < 4; ++q) out.PutOne(j + q, o[q]);
#endif
        }
        for (; j < n; ++j) out.PutOne(j, x = keep.Keep * x + u[j]);
        s = x;
        return out;
    }
    // Run for three lines at once, in place, so that their chains overlap; s, t and u are each
    // line's last value before and after.
    void RunThree(double& s, double& t, double& u, double* a, double* b, double* c, int n) const
    {
        // The chains in registers, not through the references, which the stores might reach.
        const TDecay keep = *this;
        double x = s, y = t, z = u;
        int j = 0;
        for (; j + 4 <= n; j += 4) {
            keep.Step(x, a + j, a + j);
            keep.Step(y, b + j, b + j);
            keep.Step(z, c + j, c + j);
        }
        for (; j < n; ++j) {
            a[j] = x = keep.Keep * x + a[j];
            b[j] = y = keep.Keep * y + b[j];
            c[j] = z = keep.Keep * z + c[j];
        }
        s = x;
        t = y;
        u = z;
    }
    double Keep, Keep2, Keep3, Keep4;

private:
    // Four bars of Run from u into out (which may be u), the same numbers.
    void Step(double& s, const double* u, double* out) const
    {
        const double u0 = u[0], v1 = Keep * u0 + u[1], v2 = Keep * v1 + u[2], v3 = Keep * v2 + u[3];
        out[0] = Keep * s + u0;
        out[1] = Keep2 * s + v1;
        out[2] = Keep3 * s + v2;
        out[3] = s = Keep4 * s + v3;
    }
};

// numerator x 100 / denominator, 0 where the denominator is 0; two at a time where there are
// vector registers (the same numbers).
void Percentages(const double* numerator, const double* denominator, double* out, int n)
{
    int j = 0;
#if defined(__SSE2__)
    const __m128d hundred = _mm_set1_pd(100), zero = _mm_setzero_pd();
    for (; j + 2 <= n; j += 2) {
        const __m128d d = _mm_loadu_pd(denominator + j);
        const __m128d q = _mm_div_pd(_mm_mul_pd(_mm_loadu_pd(numerator + j), hundred), d);
        _mm_storeu_pd(out + j, _mm_andnot_pd(_mm_cmpeq_pd(d, zero), q));
    }
#endif
    for (; j < n; ++j) out[j] = denominator[j] == 0 ? 0 : numerator[j] * 100 / denominator[j];
}

// Where the directional lines' results of a block go, and whether a true range's reciprocal
// overflowed on the way.
template <class Out>
struct TIndexOuts {
    Out Up, Down;
    bool Overflows = false;
};

// From the decayed sums of n bars: the directional lines up = 100 plus / tr and down = 100 minus
// / tr, both 0 where tr is 0 (prices that do not move give no true range), and the directional
// index dx = 100 |up - down| / (up + down), 0 where that sum is 0, in which tr cancels. Two at a
// time where there are vector registers, the lines by one reciprocal (the same numbers either
// way); outs tells when a reciprocal overflowed, and the lines' results are then not the block's
// (see BlockDirectionalIndexes). From j on: the bars before are done.
template <class Out>
TIndexOuts<Out> DirectionalIndexes(const double* tr, const double* plus, const double* minus, double* dx, int n,
                                   TIndexOuts<Out> outs, int j = 0)
{
#if defined(__SSE2__)
    const __m128d hundred = _mm_set1_pd(100), zero = _mm_setzero_pd(), sign = _mm_set1_pd(-0.0);
    const __m128d infinity = _mm_set1_pd(std::numeric_limits<double>::infinity());
    __m128d huge = _mm_setzero_pd();
    for (; j + 2 <= n; j += 2) {
        const __m128d t = _mm_loadu_pd(tr + j), p = _mm_loadu_pd(plus + j), m = _mm_loadu_pd(minus + j);
        const __m128d still = _mm_cmpeq_pd(t, zero), sum = _mm_add_pd(p, m);
        const __m128d r = _mm_andnot_pd(still, _mm_div_pd(hundred, t));
        huge = _mm_or_pd(huge, _mm_cmpeq_pd(r, infinity));
        outs.Up.Put(j, _mm_mul_pd(p, r));
        outs.Down.Put(j, _mm_mul_pd(m, r));
        const __m128d q = _mm_div_pd(_mm_mul_pd(_mm_andnot_pd(sign, _mm_sub_pd(p, m)), hundred), sum);
        _mm_storeu_pd(dx + j, _mm_andnot_pd(_mm_or_pd(still, _mm_cmpeq_pd(sum, zero)), q));
    }
    outs.Overflows |= _mm_movemask_pd(huge) != 0;
#endif
    for (; j < n; ++j) {
        const double r = tr[j] == 0 ? 0 : 100 / tr[j], sum = plus[j] + minus[j];
        outs.Overflows |= std::isinf(r);
        outs.Up.PutOne(j, plus[j] * r);
        outs.Down.PutOne(j, minus[j] * r);
        dx[j] = tr[j] == 0 || sum == 0 ? 0 : std::fabs(plus[j] - minus[j]) * 100 / sum;
    }
    return outs;
}

#if QB_WIDE_VECTORS
// DirectionalIndexes four at a time, the same numbers.
template <class Out>
QB_WIDE TIndexOuts<Out> WideDirectionalIndexes(const double* tr, const double* plus, const double* minus, double* dx,
                                               int n, TIndexOuts<Out> outs)
{
    int j = 0;
    const __m256d hundred = _mm256_set1_pd(100), zero = _mm256_setzero_pd(), sign = _mm256_set1_pd(-0.0);
    const __m256d infinity = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    __m256d huge = _mm256_setzero_pd();
    for (; j + 4 <= n; j += 4) {
        const __m256d t = _mm256_loadu_pd(tr + j), p = _mm256_loadu_pd(plus + j), m = _mm256_loadu_pd(minus + j);
        const __m256d still = _mm256_cmp_pd(t, zero, _CMP_EQ_OQ), sum = _mm256_add_pd(p, m);
        const __m256d r = _mm256_andnot_pd(still, _mm256_div_pd(hundred, t));
        huge = _mm256_or_pd(huge, _mm256_cmp_pd(r, infinity, _CMP_EQ_OQ));
        outs.Up.Put4(j, _mm256_mul_pd(p, r));
        outs.Down.Put4(j, _mm256_mul_pd(m, r));
        const __m256d q = _mm256_div_pd(_mm256_mul_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(p, m)), hundred), sum);
        _mm256_storeu_pd(dx + j, _mm256_andnot_pd(_mm256_or_pd(still, _mm256_cmp_pd(sum, zero, _CMP_EQ_OQ)), q));
    }
    outs.Overflows |= _mm256_movemask_pd(huge) != 0;
    LeaveWideVectors();
    return DirectionalIndexes(tr, plus, minus, dx, n, outs, j);
}
#endif

template <class Out>
TIndexOuts<Out> AnyDirectionalIndexes(const double* tr, const double* plus, const double* minus, double* dx, int n,
                                      TIndexOuts<Out> outs)
{
#if QB_WIDE_VECTORS
    if (WideVectors()) return WideDirectionalIndexes(tr, plus, minus, dx, n, outs);
#endif
    return DirectionalIndexes(tr, plus, minus, dx, n, outs);
}

// DirectionalIndexes into arrays; a block whose tr is so small that its reciprocal overflows
// takes the lines' quotients as they are.
void BlockDirectionalIndexes(const double* tr, const double* plus, const double* minus, double* up, double* down,
                             double* dx, int n)
{
    if (!AnyDirectionalIndexes(tr, plus, minus, dx, n, TIndexOuts<TBlockOut>{{up}, {down}}).Overflows) return;
    Percentages(plus, tr, up, n);
    Percentages(minus, tr, down, n);
}

// One pass over the bars in blocks, no arrays of its own: the sums slide as the bars go by and
// only the first Period - 1 directional indexes are summed for the ADX's seed.
template <class Sink>
void ComputeADX(const double* high, const double* low, const double* close, int count, double period, Sink& up,
                Sink& down, Sink& adx)
{
    if (!(period >= 2) || 2 * period > count) return;
    const int n = count;
    const int p = static_cast<int>(IndicatorPoints(period));
    if (p < 2 || 2 * p - 2 > n - 1) return;
    double sumTR = 0, sumPlus = 0, sumMinus = 0;
    {
        double tr[kBarBlock], plus[kBarBlock], minus[kBarBlock];
        for (int i = 1; i <= p; i += kBarBlock) {
            const int m = std::min(kBarBlock, p + 1 - i);
            AnyDirectionalBars(high, low, close, i, m, tr, plus, minus);
            for (int j = 0; j < m; ++j) {
                sumTR += tr[j];
                sumPlus += plus[j];
                sumMinus += minus[j];
            }
        }
    }
    up.Reserve(static_cast<std::size_t>(n - p));
    down.Reserve(static_cast<std::size_t>(n - p));
    adx.Reserve(static_cast<std::size_t>(n - (2 * p - 2)));
    const int first = 2 * p - 2;
    const TDecay decay(period);
    const double share = 1 / period;
    double value = 0;
    double tr[kADXBlock], plus[kADXBlock], minus[kADXBlock], a[kADXBlock], b[kADXBlock], dx[kADXBlock];
    for (int k = p; k < n; k += kADXBlock) {
        const int m = std::min(kADXBlock, n - k);
        if (k == p) {
            // The first bar shows the seed sums as they are.
            tr[0] = sumTR;
            plus[0] = sumPlus;
            minus[0] = sumMinus;
        }
        const int from = k == p ? 1 : 0;
        AnyDirectionalBars(high, low, close, k + from, m - from, tr + from, plus + from, minus + from, kADXBlock);
        decay.RunThree(sumTR, sumPlus, sumMinus, tr + from, plus + from, minus + from, m - from);
        // The directional lines straight into their storage where they can go; a block whose
        // reciprocals overflowed is done again through the scratch arrays.
        bool wrote = false;
        if constexpr (requires(TDirectOut out) { up.Direct(k, m, out); }) {
            TIndexOuts<TDirectOut> outs;
            if (up.Direct(k, m, outs.Up) && down.Direct(k, m, outs.Down)) {
                outs = AnyDirectionalIndexes(tr, plus, minus, dx, m, outs);
                if (!outs.Overflows) {
                    up.Wrote(outs.Up, m);
                    down.Wrote(outs.Down, m);
                    wrote = true;
                }
            }
        }
        if (!wrote) {
            BlockDirectionalIndexes(tr, plus, minus, a, b, dx, m);
            up.AddBlock(k, a, m);
            down.AddBlock(k, b, m);
        }
        // The ADX: the mean of the first Period - 1 directional indexes, then decaying.
        int j = 0;
        for (; j < m && k + j <= first; ++j) {
            if (k + j < first) {
                value += dx[j];
                continue;
            }
            value = (value + dx[j]) / (period - 1);
            adx.Add(k + j, value);
        }
        if (j == m) continue;
        for (int i = j; i < m; ++i) dx[i] *= share;
        if constexpr (requires(TDirectOut out) { adx.Direct(k + j, m - j, out); }) {
            TDirectOut out;
            if (adx.Direct(k + j, m - j, out)) {
                adx.Wrote(decay.Run(value, dx + j, out, m - j), m - j);
                continue;
            }
        }
        decay.Run(value, dx + j, TBlockOut{a + j}, m - j);
        adx.AddBlock(k + j, a + j, m - j);
    }
}

template <class Sink>
void ComputeATR(const double* high, const double* low, const double* close, int count, double period, Sink& line)
{
    if (!(period >= 1) || !(count >= period) || count == 0) return;
    const int p = static_cast<int>(IndicatorPoints(period));
    line.Reserve(static_cast<std::size_t>(count - p + 1));
    const auto trueRange = [&](int k) { return k == 0 ? high[0] - low[0] : TrueRange(high, low, close, k); };
    // The first value is the mean of the first P true ranges.
    double s = 0;
    for (int k = 0; k < p - 1; ++k) s += trueRange(k);
    s = (s + trueRange(p - 1)) / period;
    line.Add(p - 1, s);
    const TDecay decay(period);
    const double share = 1 / period;
    double u[kBarBlock];
    for (int k = p; k < count; k += kBarBlock) {
        const int m = std::min(kBarBlock, count - k);
        TrueRanges(high, low, close, k, m, share, u);
        decay.Run(s, u, TBlockOut{u}, m);
        line.AddBlock(k, u, m);
    }
}

// RSI of open against close: each bar of a window [s, e] is a gain or a loss of its close; the
// sums slide, for windows longer than a block. Sink.Add gets the index of the window's last bar.
template <class Sink>
void ComputeSlidingRSI(const double* open, const double* close, int count, int points, Sink& line)
{
    if (points < 1 || count < points) return;
    line.Reserve(static_cast<std::size_t>(count - points + 1));
    const auto gainLoss = [&](int j, double& gain, double& loss) {
        gain = open[j] > close[j] ? 0 : close[j];
        loss = open[j] > close[j] ? close[j] : 0;
    };
    TGainLoss window;
    for (int e = points - 1; e < count; ++e) {
        const int s = e - points + 1;
        const int step = e - (points - 1);
        double gain = 0, loss = 0;
        if (step % kFreshSumEvery == 0) {
            window.Reset();
            for (int j = s; j <= e; ++j) {
                gainLoss(j, gain, loss);
                window.Enter(gain, loss);
            }
        } else {
            double gainOut = 0, lossOut = 0;
            gainLoss(e, gain, loss);
            gainLoss(s - 1, gainOut, lossOut);
            window.Slide(gain, loss, gainOut, lossOut);
        }
        const double losses = window.LossCount == 0 ? 0 : window.Losses.Value();
        line.Add(e, window.Bad > 0 ? std::nan("") : RSIOf(window.Gains.Value(), losses));
    }
}

// All bits set for true, none for false.
double Mask(bool value) { return std::bit_cast<double>(-static_cast<std::uint64_t>(value)); }

// 50 + 50 net / sums limited to 0 .. 100, 100 where rises is set and no number (all bits set)
// where none is, into net; two at a time where there are vector registers (the same numbers).
void CloseRSIsOf(double* net, const double* sums, const double* rises, const double* none, int n)
{
    int j = 0;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd(), fifty = _mm_set1_pd(50), hundred = _mm_set1_pd(100);
    for (; j + 2 <= n; j += 2) {
        const __m128d rsi = _mm_add_pd(fifty, _mm_mul_pd(fifty, _mm_div_pd(_mm_loadu_pd(net + j), _mm_loadu_pd(sums + j))));
        const __m128d atLeast0 = _mm_andnot_pd(_mm_cmpgt_pd(zero, rsi), rsi);
        const __m128d above = _mm_or_pd(_mm_cmpgt_pd(atLeast0, hundred), _mm_loadu_pd(rises + j));
        const __m128d value = _mm_or_pd(_mm_and_pd(above, hundred), _mm_andnot_pd(above, atLeast0));
        _mm_storeu_pd(net + j, _mm_or_pd(value, _mm_loadu_pd(none + j)));
    }
#endif
    for (; j < n; ++j) {
        const double rsi = 50 + 50 * (net[j] / sums[j]), atLeast0 = IfAbove(0, rsi, 0, rsi);
        const double value = std::bit_cast<std::uint64_t>(rises[j]) != 0 ? 100 : IfAbove(atLeast0, 100, 100, atLeast0);
        net[j] = std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) | std::bit_cast<std::uint64_t>(none[j]));
    }
}

#if defined(__SSE2__)
// Two bars' pairs (a, b) in their order: a0 b0 a1 b1.
void StorePairs(double* to, __m128d a, __m128d b)
{
    _mm_storeu_pd(to, _mm_unpacklo_pd(a, b));
    _mm_storeu_pd(to + 2, _mm_unpackhi_pd(a, b));
}
#endif

// The moves of bars lo .. hi - 1 as pairs at their places from lo: the size |close - previous
// close| (bar 0 has none: 0), then 1 for a fall and 0 for none, so that one vector addition
// sums both; two at a time where there are vector registers. A move that is no finite number
// makes its sums none (BlockSums tells).
void CloseMoves(const double* close, int lo, int hi, double* moves, int i = -1)
{
    if (i < 0) i = lo;
    if (i == 0 && hi > 0) {
        moves[0] = moves[1] = 0;
        i = 1;
    }
#if defined(__SSE2__)
    const __m128d sign = _mm_set1_pd(-0.0), zero = _mm_setzero_pd(), one = _mm_set1_pd(1);
    for (; i + 2 <= hi; i += 2) {
        _mm_prefetch(reinterpret_cast<const char*>(close + i + kBarBlock), _MM_HINT_T0);
        const __m128d d = _mm_sub_pd(_mm_loadu_pd(close + i), _mm_loadu_pd(close + i - 1));
        StorePairs(moves + 2 * (i - lo), _mm_andnot_pd(sign, d), _mm_and_pd(_mm_cmplt_pd(d, zero), one));
    }
#endif
    for (; i < hi; ++i) {
        const double d = close[i] - close[i - 1];
        moves[2 * (i - lo)] = std::fabs(d);
        moves[2 * (i - lo) + 1] = d < 0 ? 1 : 0;
    }
}

#if QB_WIDE_VECTORS
// CloseMoves four at a time, the same numbers.
QB_WIDE void WideCloseMoves(const double* close, int lo, int hi, double* moves)
{
    int i = lo;
    if (i == 0 && hi > 0) {
        moves[0] = moves[1] = 0;
        i = 1;
    }
    const __m256d sign = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1);
    for (; i + 4 <= hi; i += 4) {
        // The closes of the step after: here they are first read from memory.
        _mm_prefetch(reinterpret_cast<const char*>(close + i + kBarBlock), _MM_HINT_T0);
        const __m256d d = _mm256_sub_pd(_mm256_loadu_pd(close + i), _mm256_loadu_pd(close + i - 1));
        const __m256d size = _mm256_andnot_pd(sign, d), fall = _mm256_and_pd(_mm256_cmp_pd(d, zero, _CMP_LT_OQ), one);
        // Pairs of bars 0 and 2, then 1 and 3.
        const __m256d even = _mm256_unpacklo_pd(size, fall), odd = _mm256_unpackhi_pd(size, fall);
        _mm256_storeu_pd(moves + 2 * (i - lo), _mm256_permute2f128_pd(even, odd, 0x20));
        _mm256_storeu_pd(moves + 2 * (i - lo) + 4, _mm256_permute2f128_pd(even, odd, 0x31));
    }
    LeaveWideVectors();
    CloseMoves(close, lo, hi, moves, i);
}
#endif

// Each of n move pairs summed with those before it in its block of w (blocks from place 0) and
// with those after it; a block's first place has 0 for the second, since a window starting there
// is that whole block, the first sum at its end.
bool BlockSums(const double* moves, int n, int w, double* prefix, double* suffix)
{
    // Each block's whole sum or-ed in: all bits of the exponent stay set once one was no finite
    // number (a contribution that was, or a sum past the largest number).
    double whole = 0;
    int b = 0;
#if defined(__SSE2__)
    // Four whole blocks side by side: each chain waits on its every addition, four blocks' chains
    // keep the adder busy. Each chain adds in its own block's order: the same sums.
    constexpr int kTogether = 4;
    __m128d nothing = _mm_setzero_pd();
    for (; b + kTogether * w <= n; b += kTogether * w) {
        __m128d sum[kTogether], back[kTogether];
        for (int q = 0; q < kTogether; ++q) sum[q] = back[q] = _mm_setzero_pd();
        for (int i = b, k = b + w - 1; i < b + w; ++i, --k) {
#pragma GCC unroll 4
            for (int q = 0; q < kTogether; ++q) {
                sum[q] = _mm_add_pd(sum[q], _mm_loadu_pd(moves + 2 * (i + q * w)));
                _mm_storeu_pd(prefix + 2 * (i + q * w), sum[q]);
                back[q] = _mm_add_pd(back[q], _mm_loadu_pd(moves + 2 * (k + q * w)));
                _mm_storeu_pd(suffix + 2 * (k + q * w), back[q]);
            }
        }
        for (int q = 0; q < kTogether; ++q) {
            _mm_storeu_pd(suffix + 2 * (b + q * w), _mm_setzero_pd());
            nothing = _mm_or_pd(nothing, _mm_sub_pd(sum[q], sum[q]));
        }
    }
    whole = _mm_cvtsd_f64(_mm_or_pd(nothing, _mm_unpackhi_pd(nothing, nothing)));
#endif
    for (; b < n; b += w) {
        const int end = std::min(b + w, n);
        // Both chains in one loop, so that they overlap.
#if defined(__SSE2__)
        __m128d sum = _mm_setzero_pd(), back = _mm_setzero_pd();
        for (int i = b, k = end - 1; i < end; ++i, --k) {
            sum = _mm_add_pd(sum, _mm_loadu_pd(moves + 2 * i));
            _mm_storeu_pd(prefix + 2 * i, sum);
            back = _mm_add_pd(back, _mm_loadu_pd(moves + 2 * k));
            _mm_storeu_pd(suffix + 2 * k, back);
        }
        _mm_storeu_pd(suffix + 2 * b, _mm_setzero_pd());
        const __m128d nothing = _mm_sub_pd(sum, sum);
        whole = std::bit_cast<double>(std::bit_cast<std::uint64_t>(whole) |
                                      std::bit_cast<std::uint64_t>(_mm_cvtsd_f64(_mm_or_pd(nothing, _mm_unpackhi_pd(nothing, nothing)))));
#else
        for (int lane = 0; lane < 2; ++lane) {
            double sum = 0, back = 0;
            for (int i = b, k = end - 1; i < end; ++i, --k) {
                prefix[2 * i + lane] = sum += moves[2 * i + lane];
                suffix[2 * k + lane] = back += moves[2 * k + lane];
            }
            suffix[2 * b + lane] = 0;
            whole = std::bit_cast<double>(std::bit_cast<std::uint64_t>(whole) | std::bit_cast<std::uint64_t>(sum - sum));
        }
#endif
    }
    return std::isnan(whole);
}

// CloseRSIsOf for the n windows of w moves whose last bars are first, first + 1, ...: a window's
// sums (of sizes and falls) are the suffix sums of its first move plus the prefix sums of its
// last (BlockSums of the moves from bar lo). Two at a time where there are vector registers; the
// same numbers as CloseRSIsOf.
template <class Out>
Out ShortCloseRSIs(const double* close, int first, int n, int w, int lo, const double* prefix, const double* suffix,
                   Out out, int j = 0)
{
    const int last0 = first - lo;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd(), fifty = _mm_set1_pd(50), hundred = _mm_set1_pd(100);
    for (; j + 2 <= n; j += 2) {
        const int e = 2 * (last0 + j), s = e - 2 * (w - 1);
        const __m128d one = _mm_add_pd(_mm_loadu_pd(suffix + s), _mm_loadu_pd(prefix + e));
        const __m128d next = _mm_add_pd(_mm_loadu_pd(suffix + s + 2), _mm_loadu_pd(prefix + e + 2));
        const __m128d sum = _mm_unpacklo_pd(one, next), rises = _mm_cmpeq_pd(_mm_unpackhi_pd(one, next), zero);
        const __m128d net = _mm_sub_pd(_mm_loadu_pd(close + first + j), _mm_loadu_pd(close + first + j - w));
        const __m128d rsi = _mm_add_pd(fifty, _mm_mul_pd(fifty, _mm_div_pd(net, sum)));
        // max(0, x) is 0 > x ? 0 : x and min(100, x) is 100 < x ? 100 : x, no number kept.
        const __m128d limited = _mm_min_pd(hundred, _mm_max_pd(zero, rsi));
        out.Put(j, _mm_or_pd(_mm_and_pd(rises, hundred), _mm_andnot_pd(rises, limited)));
    }
#endif
    for (; j < n; ++j) {
        const int e = 2 * (last0 + j), s = e - 2 * (w - 1);
        const double net = close[first + j] - close[first + j - w];
        const double rsi = 50 + 50 * (net / (suffix[s] + prefix[e])), atLeast0 = IfAbove(0, rsi, 0, rsi);
        out.PutOne(j, suffix[s + 1] + prefix[e + 1] == 0 ? 100 : IfAbove(atLeast0, 100, 100, atLeast0));
    }
    return out;
}

#if QB_WIDE_VECTORS
// The windows' results four at a time from j on (where it stops): the pairs' sums of four windows
// (the firsts and the seconds of the pairs, in the windows' order) go to Quad for their results.
template <class Out, class Quad>
QB_WIDE Out WideWindows(int first, int n, int w, int lo, const double* prefix, const double* suffix, Out out, int& j,
                        Quad quad)
{
    const int last0 = first - lo;
    for (; j + 4 <= n; j += 4) {
        const int e = 2 * (last0 + j), s = e - 2 * (w - 1);
        const __m256d these = _mm256_add_pd(_mm256_loadu_pd(suffix + s), _mm256_loadu_pd(prefix + e));
        const __m256d next = _mm256_add_pd(_mm256_loadu_pd(suffix + s + 4), _mm256_loadu_pd(prefix + e + 4));
        // The unpacks give the windows in the order 0 2 1 3.
        const __m256d value = quad(j, _mm256_permute4x64_pd(_mm256_unpacklo_pd(these, next), 0xD8),
                                   _mm256_permute4x64_pd(_mm256_unpackhi_pd(these, next), 0xD8));
        out.Put4(j, value);
    }
    LeaveWideVectors();
    return out;
}

// The close RSIs of four windows from their sums of sizes and of falls, as ShortCloseRSIs.
struct TWideCloseRSIs {
    const double* Close;  // at the first window's last bar
    int W;
    QB_WIDE __m256d operator()(int j, __m256d sum, __m256d falls) const
    {
        const __m256d zero = _mm256_setzero_pd(), fifty = _mm256_set1_pd(50), hundred = _mm256_set1_pd(100);
        const __m256d rises = _mm256_cmp_pd(falls, zero, _CMP_EQ_OQ);
        const __m256d net = _mm256_sub_pd(_mm256_loadu_pd(Close + j), _mm256_loadu_pd(Close + j - W));
        const __m256d rsi = _mm256_add_pd(fifty, _mm256_mul_pd(fifty, _mm256_div_pd(net, sum)));
        const __m256d limited = _mm256_min_pd(hundred, _mm256_max_pd(zero, rsi));
        return _mm256_or_pd(_mm256_and_pd(rises, hundred), _mm256_andnot_pd(rises, limited));
    }
};

// ShortCloseRSIs four at a time, the same numbers.
template <class Out>
QB_WIDE Out WideCloseRSIs(const double* close, int first, int n, int w, int lo, const double* prefix,
                          const double* suffix, Out out)
{
    int j = 0;
    out = WideWindows(first, n, w, lo, prefix, suffix, out, j, TWideCloseRSIs{close + first, w});
    return ShortCloseRSIs(close, first, n, w, lo, prefix, suffix, out, j);
}
#endif

// Both RSIs for windows of w contributions (pairs from Pairs, one a bar), 1 <= w <= kLongestBlockWindow,
// without a sum that slides: the contributions are cut into blocks of w from the first bar, so a
// window is the end of one block and the start of the next (or one whole block), and its sums
// are the suffix of the one plus the prefix of the other. Each is a sum of at most w
// contributions, so no sum loses digits to a long history, and the blocks' sums are independent
// of each other. One pass over the bars: each block of windows reads its bars once, Windows
// takes their sums to results, and the line gets them. A contribution that is no finite number
// (Spoils of its bar) stays in the sums of the windows holding it (and of no other: a window's
// sums cover its own bars only); they get no number, and the answer is false.
template <class Sink, class Pairs, class Windows, class Spoils>
bool ComputeBlockRSI(int count, int points, int w, Pairs pairs, Windows windows, Spoils spoils, Sink& line)
{
    line.Reserve(static_cast<std::size_t>(count - points + 1));
    // The pairs of a step's windows and of the blocks of w around them: back to the start of the
    // block before the one of the first window's first bar.
    constexpr int kRoom = kBarBlock + 3 * kLongestBlockWindow;
    double moves[2 * kRoom + 40], prefix[2 * kRoom + 72], suffix[2 * kRoom], rsi[kBarBlock];
    bool finite = true;
    for (int first = points - 1; first < count; first += kBarBlock) {
        const int m = std::min(kBarBlock, count - first);
        const int lo = (first - w + 1) / w * w, hi = std::min(count, ((first + m - 1) / w + 1) * w);
        assert(hi - lo <= kRoom && lo >= 0);
        pairs(lo, hi, moves);
        const bool bad = BlockSums(moves, hi - lo, w, prefix, suffix);
        // Straight into the line unless some windows are to be spoilt after.
        if constexpr (requires(TDirectOut out) { line.Direct(first, m, out); }) {
            TDirectOut out;
            if (!bad && line.Direct(first, m, out)) {
                line.Wrote(windows(first, m, lo, prefix, suffix, out), m);
                continue;
            }
        }
        windows(first, m, lo, prefix, suffix, TBlockOut{rsi});
        if (bad) {
            int lastBad[kRoom];
            for (int i = lo, place = -1; i < hi; ++i) {
                if (spoils(i)) place = i - lo;
                lastBad[i - lo] = place;
            }
            for (int j = 0; j < m; ++j) {
                const int e = first + j - lo;
                if (lastBad[e] < e - w + 1) continue;
                rsi[j] = std::bit_cast<double>(~std::uint64_t(0));
                finite = false;
            }
        }
        line.AddBlock(first, rsi, m);
    }
    return finite;
}

// ComputeCloseRSI for windows of w = points - 1 moves, 1 <= w <= kLongestBlockWindow, by the block road.
template <class Sink>
bool ComputeShortCloseRSI(const double* close, int count, int points, Sink& line)
{
    const int w = points - 1;
    return ComputeBlockRSI(
        count, points, w, [close](int lo, int hi, double* moves) {
#if QB_WIDE_VECTORS
            if (WideVectors()) return WideCloseMoves(close, lo, hi, moves);
#endif
            CloseMoves(close, lo, hi, moves);
        },
        [close, w](int first, int m, int lo, const double* prefix, const double* suffix, auto out) {
#if QB_WIDE_VECTORS
            if (WideVectors()) return WideCloseRSIs(close, first, m, w, lo, prefix, suffix, out);
#endif
            return ShortCloseRSIs(close, first, m, w, lo, prefix, suffix, out);
        },
        [close](int i) { return i > 0 && !std::isfinite(close[i] - close[i - 1]); }, line);
}

// The gains and losses of bars lo .. hi - 1 as pairs at their places from lo: a bar's close is
// a loss where the open is above it, else a gain, and the other of the pair is 0; two at a time
// where there are vector registers. A close that is no finite number makes its sums none
// (BlockSums tells).
void GainLossPairs(const double* open, const double* close, int lo, int hi, double* pairs)
{
    int i = lo;
#if defined(__SSE2__)
    for (; i + 2 <= hi; i += 2) {
        const __m128d c = _mm_loadu_pd(close + i), falls = _mm_cmpgt_pd(_mm_loadu_pd(open + i), c);
        StorePairs(pairs + 2 * (i - lo), _mm_andnot_pd(falls, c), _mm_and_pd(falls, c));
    }
#endif
    for (; i < hi; ++i) {
        pairs[2 * (i - lo)] = open[i] > close[i] ? 0 : close[i];
        pairs[2 * (i - lo) + 1] = open[i] > close[i] ? close[i] : 0;
    }
}

// RSIOf for the n windows of w bars whose last bars are first, first + 1, ...: a window's gains
// and losses are the suffix sums of its first bar plus the prefix sums of its last (BlockSums of
// the pairs from bar lo). Two at a time where there are vector registers (the same numbers).
template <class Out>
Out ShortRSIs(int first, int n, int w, int lo, const double* prefix, const double* suffix, Out out, int j = 0)
{
    const int last0 = first - lo;
#if defined(__SSE2__)
    for (; j + 2 <= n; j += 2) {
        const int e = 2 * (last0 + j), s = e - 2 * (w - 1);
        const __m128d one = _mm_add_pd(_mm_loadu_pd(suffix + s), _mm_loadu_pd(prefix + e));
        const __m128d next = _mm_add_pd(_mm_loadu_pd(suffix + s + 2), _mm_loadu_pd(prefix + e + 2));
        out.Put(j, RSIPair(_mm_unpacklo_pd(one, next), _mm_unpackhi_pd(one, next)));
    }
#endif
    for (; j < n; ++j) {
        const int e = 2 * (last0 + j), s = e - 2 * (w - 1);
        out.PutOne(j, RSIOf(suffix[s] + prefix[e], suffix[s + 1] + prefix[e + 1]));
    }
    return out;
}

#if QB_WIDE_VECTORS
// RSIPair for four windows, the same numbers.
struct TWideRSIs {
    QB_WIDE __m256d operator()(int, __m256d gains, __m256d losses) const
    {
        const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1), hundred = _mm256_set1_pd(100);
        const __m256d ratio = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_div_pd(gains, losses));
        const __m256d rsi = _mm256_sub_pd(hundred, _mm256_div_pd(hundred, _mm256_add_pd(ratio, one)));
        const __m256d atLeast0 = _mm256_andnot_pd(_mm256_cmp_pd(zero, rsi, _CMP_GT_OQ), rsi);
        const __m256d above =
            _mm256_or_pd(_mm256_cmp_pd(atLeast0, hundred, _CMP_GT_OQ), _mm256_cmp_pd(losses, zero, _CMP_EQ_OQ));
        return _mm256_or_pd(_mm256_and_pd(above, hundred), _mm256_andnot_pd(above, atLeast0));
    }
};

// ShortRSIs four at a time, the same numbers.
template <class Out>
QB_WIDE Out WideRSIs(int first, int n, int w, int lo, const double* prefix, const double* suffix, Out out)
{
    int j = 0;
    out = WideWindows(first, n, w, lo, prefix, suffix, out, j, TWideRSIs{});
    return ShortRSIs(first, n, w, lo, prefix, suffix, out, j);
}
#endif

// The RSI of open against close for windows of at most kLongestBlockWindow bars by the block road, longer ones
// by sliding sums; false when a close was no finite number.
template <class Sink>
bool ComputeRSI(const double* open, const double* close, int count, int points, Sink& line)
{
    if (points < 1 || count < points) return true;
    if (points > kLongestBlockWindow) {
        ComputeSlidingRSI(open, close, count, points, line);
        return true;
    }
    return ComputeBlockRSI(
        count, points, points,
        [open, close](int lo, int hi, double* pairs) { GainLossPairs(open, close, lo, hi, pairs); },
        [points](int first, int m, int lo, const double* prefix, const double* suffix, auto out) {
#if QB_WIDE_VECTORS
            if (WideVectors()) return WideRSIs(first, m, points, lo, prefix, suffix, out);
#endif
            return ShortRSIs(first, m, points, lo, prefix, suffix, out);
        },
        [close](int i) { return !std::isfinite(close[i]); }, line);
}

// RSI close to close over windows of `points` bars, one road for both kinds of line: a window's
// gains and losses are halves of its sum of moves A (each |close - previous close|) plus and
// minus its net move D (its last close less its first), so one sliding sum serves both and
// 100 - 100 / (G / L + 1) = 100 G / A = 50 + 50 D / A. A window with a move that is no finite
// number gets no number; false when there was one. Blocks of windows: the moves that enter and
// leave first, then the sum slides through them, then the quotients two at a time.
template <class Sink>
bool ComputeCloseRSI(const double* close, int count, int points, Sink& line)
{
    if (points < 1 || count < points) return true;
    // Windows of at most kLongestBlockWindow moves sum them through the blocks' prefixes and suffixes.
    if (points >= 2 && points - 1 <= kLongestBlockWindow) return ComputeShortCloseRSI(close, count, points, line);
    line.Reserve(static_cast<std::size_t>(count - points + 1));
    TSlidingSum moves;
    long long falls = 0, bad = 0;
    bool finite = true;
    // A move that is no finite number is counted apart and enters the sum as 0.
    const auto move = [close](int j, double& size, int& fall, int& notFinite) {
        const double d = close[j] - close[j - 1];
        notFinite = !std::isfinite(d);
        size = notFinite ? 0 : std::fabs(d);
        fall = d < 0 && !notFinite;
    };
    double in[kBarBlock], out[kBarBlock], sums[kBarBlock], net[kBarBlock];
    int inFall[kBarBlock], outFall[kBarBlock], inBad[kBarBlock], outBad[kBarBlock];
    // All bits set where the window has no number, where it only rises.
    double none[kBarBlock], rises[kBarBlock];
    // Windows of one bar hold no move.
    const bool slides = points >= 2;
    for (int first = points - 1; first < count; first += kBarBlock) {
        const int m = std::min(kBarBlock, count - first);
        // The first window of every so many is summed afresh (kFreshSumEvery is a multiple of the block).
        const bool fresh = (first - (points - 1)) % kFreshSumEvery == 0;
        if (slides)
            for (int j = fresh ? 1 : 0; j < m; ++j) {
                const int e = first + j;
                move(e, in[j], inFall[j], inBad[j]);
                move(e - points + 1, out[j], outFall[j], outBad[j]);
            }
        // The window ending at e summed afresh, plainly when the compensated sum passes the largest
        // number (its correction would be no number): then the window's sum is past it too.
        const auto afresh = [&](int e) {
            moves.Reset();
            falls = bad = 0;
            double plain = 0;
            for (int i = e - points + 2; i <= e; ++i) {
                double size = 0;
                int fall = 0, notFinite = 0;
                move(i, size, fall, notFinite);
                moves.Add(size);
                plain += size;
                falls += fall;
                bad += notFinite;
            }
            return std::isfinite(moves.Value()) ? moves.Value() : plain;
        };
        for (int j = 0; j < m; ++j) {
            const int e = first + j;
            if (j == 0 && fresh) {
                sums[j] = afresh(e);
            } else {
                if (slides) {
                    moves.Slide(in[j], out[j]);
                    falls += inFall[j] - outFall[j];
                    bad += inBad[j] - outBad[j];
                }
                sums[j] = moves.Value();
                // A slide past the largest number leaves the sum no number until it is taken afresh.
                if (!std::isfinite(sums[j])) sums[j] = afresh(e);
            }
            none[j] = Mask(bad > 0);
            rises[j] = Mask(falls == 0);
            finite &= bad == 0;
        }
        for (int j = 0; j < m; ++j) net[j] = close[first + j] - close[first + j - points + 1];
        CloseRSIsOf(net, sums, rises, none, m);
        for (int j = 0; j < m; ++j) line.Add(first + j, net[j]);
    }
    return finite;
}

// ComputeSlidingRSI for bars whose contributions are all finite, without a branch per bar, in
// blocks: the sums slide for a block of windows, then their RSIs are taken two at a time. A zero
// enters the sums as well, which changes at most the sign of a zero sum, and no result shows that
// sign. False when a contribution was not finite: the results written are then to be thrown
// away. Windows of at most kLongestBlockWindow bars take the block road.
template <class Sink>
bool ComputeFiniteRSI(const double* open, const double* close, int count, int points, Sink& line)
{
    if (points <= kLongestBlockWindow) return ComputeRSI(open, close, count, points, line);
    if (count < points) return true;
    line.Reserve(static_cast<std::size_t>(count - points + 1));
    TSlidingSum gains, losses;
    long long lossCount = 0;
    bool finite = true;
    const auto gainLoss = [&](int j, double& gain, double& loss) {
        gain = IfAbove(open[j], close[j], 0, close[j]);
        loss = IfAbove(open[j], close[j], close[j], 0);
        finite &= std::isfinite(gain);
        finite &= std::isfinite(loss);
    };
    double g[kBarBlock], l[kBarBlock];
    for (int first = points - 1; first < count; first += kBarBlock) {
        const int m = std::min(kBarBlock, count - first);
        for (int j = 0; j < m; ++j) {
            const int e = first + j, s = e - points + 1;
            double gain = 0, loss = 0;
            if ((e - (points - 1)) % kFreshSumEvery == 0) {
                gains.Reset();
                losses.Reset();
                lossCount = 0;
                for (int i = s; i <= e; ++i) {
                    gainLoss(i, gain, loss);
                    lossCount += loss != 0;
                    gains.Add(gain);
                    losses.Add(loss);
                }
            } else {
                double gainOut = 0, lossOut = 0;
                gainLoss(e, gain, loss);
                gainLoss(s - 1, gainOut, lossOut);
                lossCount += static_cast<long long>(loss != 0) - (lossOut != 0);
                gains.Slide(gain, gainOut);
                losses.Slide(loss, lossOut);
            }
            g[j] = gains.Value();
            l[j] = lossCount == 0 ? 0 : losses.Value();
        }
        RSIsOf(g, l, g, m);
        for (int j = 0; j < m; ++j) line.Add(first + j, g[j]);
    }
    return finite;
}

}  // namespace

void SetIndicatorWideVectors(bool allowed)
{
#if QB_WIDE_VECTORS
    wideVectorsAllowed = allowed;
#else
    (void)allowed;
#endif
}

TADXResult CalcADX(const double* high, const double* low, const double* close, int count, double period)
{
    TADXResult r;
    TLineSink up{r.Up}, down{r.Down}, adx{r.ADX};
    ComputeADX(high, low, close, count, period, up, down, adx);
    return r;
}

TIndicatorLine CalcATR(const double* high, const double* low, const double* close, int count, double period)
{
    TIndicatorLine line;
    TLineSink sink{line};
    ComputeATR(high, low, close, count, period, sink);
    return line;
}

TIndicatorLine CalcRSI(const double* open, const double* close, int count, int points, TRSIStyle style)
{
    TIndicatorLine line;
    TLineSink sink{line};
    if (style == rsiClose)
        ComputeCloseRSI(close, count, points, sink);
    else
        ComputeRSI(open, close, count, points, sink);
    return line;
}

long long CompressionKey(double date, TCompressionPeriod period)
{
    long long ms = 0;
    if (!Milliseconds(date, ms)) return kNoDateKey;
    const long long day = FloorDiv(ms, 86400000);
    const long long second = FloorDiv(ms, 1000), minute = FloorDiv(ms, 60000), hour = FloorDiv(ms, 3600000);
    // Day 2 of the date scale (1 January 1900) is a Monday.
    constexpr long long kMonday = 2;
    switch (period) {
    case ocDay: return day;
    case ocWeek: return FloorDiv(day - kMonday, 7);
    case ocSecond: return second;
    case ocTenSecond: return FloorDiv(second, 10);
    case ocMinute: return minute;
    case ocTwoMinutes: return FloorDiv(minute, 2);
    case ocFiveMinutes: return FloorDiv(minute, 5);
    case ocTenMinutes: return FloorDiv(minute, 10);
    case ocFifteenMinutes: return FloorDiv(minute, 15);
    case ocTwentyMinutes: return FloorDiv(minute, 20);
    case ocHalfHour: return FloorDiv(minute, 30);
    case ocHour: return hour;
    case ocTwoHours: return FloorDiv(hour, 2);
    case ocThreeHour: return FloorDiv(hour, 3);
    case ocSixHour: return FloorDiv(hour, 6);
    case ocTwelveHour: return FloorDiv(hour, 12);
    default: break;
    }
    // Years 1 .. 9999 only have months.
    constexpr double kFirstDay = -693593, kAfterLastDay = 2958466;
    if (!(day >= kFirstDay && day < kAfterLastDay)) return kNoDateKey;
    int year = 0, month = 0, dayOfMonth = 0;
    DecodeDate(static_cast<double>(day), year, month, dayOfMonth);
    const long long months = static_cast<long long>(year) * 12 + (month - 1);
    switch (period) {
    case ocMonth: return months;
    case ocBiMonth: return FloorDiv(months, 2);
    case ocQuarter: return FloorDiv(months, 3);
    default: return year;
    }
}

// ---------------------------------------------------------------- ADX

TADXFunction::TADXFunction(TComponent* owner)
    : TFinancialFunction(owner), down_(new TFastLineSeries(this)), up_(new TFastLineSeries(this))
{
    StorePeriod(14);
    SingleSourceOnly = true;
    HidesValueSource = true;
    down_->SetSeriesColor(kDownLineColor);
    up_->SetSeriesColor(kUpLineColor);
    HideHelperSeries(down_);
    HideHelperSeries(up_);
}

void TADXFunction::DeclareProperties(TPropertyDeclarer<TADXFunction>& p)
{
    using F = TADXFunction;
    p.Object("DownLinePen", &F::DownLinePen, &F::SetDownLinePen);
    p.Object("UpLinePen", &F::UpLinePen, &F::SetUpLinePen);
}

TDuvPen* TADXFunction::UpLinePen() const { return &up_->Pen(); }
void TADXFunction::SetUpLinePen(const TDuvPen* value) { up_->Pen().Assign(value); }
TDuvPen* TADXFunction::DownLinePen() const { return &down_->Pen(); }
void TADXFunction::SetDownLinePen(const TDuvPen* value) { down_->Pen().Assign(value); }

void TADXFunction::ResetInnerSeries()
{
    for (TChartSeries* line : {up_, down_}) EmptyHelper(*line);
}

void TADXFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    if (RecalcSuspended || !output || !(Period() >= 2) || !AcceptsSource(source)) return;
    ClearOutput(*output);
    ResetInnerSeries();
    for (TChartSeries* line : {down_, up_}) CopyChartContext(*output, *line);
    const TOHLCSeries& bars = *AsOHLC(source);
    const double* x = bars.DateValues()->Values();
    const double *high = bars.HighValues()->Values(), *low = bars.LowValues()->Values();
    const double* close = bars.CloseValues()->Values();
    const int count = bars.PointCount();
    const THeldUpdates held({output, up_, down_});
    if (TInPlaceLine::Possible(*output) && TInPlaceLine::Possible(*up_) && TInPlaceLine::Possible(*down_)) {
        TInPlaceLine up(*up_, {x}), down(*down_, {x}), adx(*output, {x});
        ComputeADX(high, low, close, count, Period(), up, down, adx);
        // Each line cuts its own lists, whatever the others answer.
        const bool kept[] = {up.Finish(), down.Finish(), adx.Finish()};
        if (kept[0] && kept[1] && kept[2]) return;
        for (TInPlaceLine* line : {&up, &down, &adx}) line->Empty();
    }
    TSeriesAppender up(*up_, x), down(*down_, x), adx(*output, x);
    ComputeADX(high, low, close, count, Period(), up, down, adx);
    for (TSeriesAppender* line : {&up, &down, &adx}) line->Flush();
}

void TADXFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TFinancialFunction::SetUpInGallery(chart);
    MoveOutputToRightAxis();
    up_->SetVertAxis(aRightAxis);
    down_->SetVertAxis(aRightAxis);
}

// ---------------------------------------------------------------- ATR

TATRFunction::TATRFunction(TComponent* owner) : TFinancialFunction(owner)
{
    StorePeriod(14);
    SingleSourceOnly = true;
    HidesValueSource = true;
}

void TATRFunction::DeclareProperties(TPropertyDeclarer<TATRFunction>&) {}

void TATRFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    if (RecalcSuspended || !output || !(Period() >= 1) || !AcceptsSource(source)) return;
    ClearOutput(*output);
    const TOHLCSeries& bars = *AsOHLC(source);
    const double* x = bars.DateValues()->Values();
    const double *high = bars.HighValues()->Values(), *low = bars.LowValues()->Values();
    const double* close = bars.CloseValues()->Values();
    const int count = bars.PointCount();
    const THeldUpdates held({output});
    if (TInPlaceLine::Possible(*output)) {
        TInPlaceLine line(*output, {x});
        ComputeATR(high, low, close, count, Period(), line);
        if (line.Finish()) return;
    }
    TSeriesAppender line(*output, x);
    ComputeATR(high, low, close, count, Period(), line);
    line.Flush();
}

void TATRFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TFinancialFunction::SetUpInGallery(chart);
    MoveOutputToRightAxis();
}

// ---------------------------------------------------------------- RSI

TRSIFunction::TRSIFunction(TComponent* owner) : TDuvMovingFunction(owner) { HidesValueSource = true; }

void TRSIFunction::DeclareProperties(TPropertyDeclarer<TRSIFunction>& p)
{
    p.Enum("Style", &TRSIFunction::Style, &TRSIFunction::SetStyle).Default(rsiOpenClose);
}

bool TRSIFunction::AcceptsSource(const TChartSeries* source) const { return AsOHLC(source) != nullptr; }

void TRSIFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    if (RecalcSuspended || !output || !AcceptsSource(source)) return;
    ClearOutput(*output);
    const TChartValueList* close = source->FindValueList("Close");
    const TChartValueList* open = source->FindValueList("Open");
    const TChartValueList* list = source->SecondaryList();
    if (!close || !open || !list) return;
    const int count = std::min({source->PointCount(), close->Count(), open->Count(), list->Count()});
    const int points = PeriodPoints();
    const double* x = list->Values();
    // Each window's result at its first bar, its last, or halfway.
    const TFunctionPeriodAlign align = PeriodAlign();
    const auto alignedX = [x, points, align](int e) {
        const int s = e - points + 1;
        return align == paFirst ? x[s] : align == paLast ? x[e] : (x[s] + x[e]) * 0.5;
    };
    const THeldUpdates held({output});
    if (TInPlaceLine::Possible(*output)) {
        TInPlaceLine line(*output, {x, align == paLast ? 0 : points - 1, align == paCenter});
        const bool finite = style_ == rsiClose ? ComputeCloseRSI(close->Values(), count, points, line)
                                               : ComputeFiniteRSI(open->Values(), close->Values(), count, points, line);
        if (finite && line.Finish()) return;
        line.Empty();
    }
    struct TAligned {
        TSeriesAppender& Line;
        const decltype(alignedX)& X;
        void Reserve(std::size_t count) { Line.Reserve(count); }
        void Add(int e, double value) { Line.AddXY(X(e), value); }
        void AddBlock(int first, const double* values, int n)
        {
            for (int j = 0; j < n; ++j) Add(first + j, values[j]);
        }
    };
    TSeriesAppender line(*output, x);
    TAligned aligned{line, alignedX};
    if (style_ == rsiClose)
        ComputeCloseRSI(close->Values(), count, points, aligned);
    else
        ComputeRSI(open->Values(), close->Values(), count, points, aligned);
    line.Flush();
}

void TRSIFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TDuvMovingFunction::SetUpInGallery(chart);
    SetPeriod(10);
    MoveOutputToRightAxis();
    TChartAxis* axis = chart->RightAxis();
    axis->SetMinMax(0, 100);
    axis->SetAxisValuesFormat("0%");
}

// ---------------------------------------------------------------- compression

TCompressFunction::TCompressFunction(TComponent* owner) : TDuvFunction(owner)
{
    SingleSourceOnly = true;
    HidesValueSource = true;
}

void TCompressFunction::DeclareProperties(TPropertyDeclarer<TCompressFunction>& p)
{
    p.Enum("Compress", &TCompressFunction::Compress, &TCompressFunction::SetCompress).Default(ocWeek);
    p.Event("OnGetDate", &TCompressFunction::OnGetDate);
}

void TCompressFunction::SetCompress(TCompressionPeriod value)
{
    if (value < ocDay || value > ocTwelveHour) throw EPropertyError("Invalid property value");
    ChangeAndRecalculate(*this, compress_, value);
}

void TCompressFunction::CalculateFromSources(TChartSeries* source)
{
    auto* output = dynamic_cast<TOHLCSeries*>(OutputSeries());
    if (RecalcSuspended || !output || !source) return;
    output->ClearPoints();
    const TOHLCSeries* bars = AsOHLC(source);
    const TChartValueList* values = bars ? bars->CloseValues() : SourceValues(source);
    const int count = std::min(source->PointCount(), values->Count());
    const double* x = source->XValues()->Values();
    const double* v = values->Values();
    const double* open = bars ? bars->OpenValues()->Values() : v;
    const double* high = bars ? bars->HighValues()->Values() : v;
    const double* low = bars ? bars->LowValues()->Values() : v;
    const long long points = IndicatorPoints(Period());
    // The bars as lists, so that the output takes them in one batch; labels only when the
    // source has some.
    std::vector<double> dates, opens, highs, lows, closes;
    std::vector<std::string> labels;
    const bool labelled = source->Labels().Count() > 0;
    long long previousKey = 0;
    for (int i = 0; i < count; ++i) {
        double date = x[i];
        bool starts = i == 0;
        if (points != 0) {
            starts = starts || i % points == 0;
        } else {
            if (OnGetDate) OnGetDate(this, source, i, date);
            const long long key = CompressionKey(date, compress_);
            starts = starts || key != previousKey;
            previousKey = key;
        }
        std::string label;
        if (labelled) source->GetStoredLabel(i, label);
        if (starts) {
            dates.push_back(date);
            opens.push_back(open[i]);
            highs.push_back(high[i]);
            lows.push_back(low[i]);
            closes.push_back(v[i]);
            if (labelled) labels.push_back(std::move(label));
            continue;
        }
        dates.back() = x[i];
        closes.back() = v[i];
        highs.back() = std::max(highs.back(), high[i]);
        lows.back() = std::min(lows.back(), low[i]);
        if (labelled) labels.back() = std::move(label);
    }
    output->AddPriceBars(dates.data(), opens.data(), highs.data(), lows.data(), closes.data(),
                         static_cast<int>(dates.size()), labelled ? labels.data() : nullptr);
}

void TCompressFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    const TChartSeriesList& list = chart->SeriesList();
    if (list.Count() < 1) return;
    auto* prices = dynamic_cast<TChartSeries*>(list.GetSeries(0));
    if (!prices) return;
    if (list.Count() > 1) FreeComponent(list.GetSeries(1));
    auto* candles = new TCandleSeries(chart->Owner());
    candles->SetParentChart(chart);
    candles->SetVertAxis(aRightAxis);
    candles->SetFunction(this);
    candles->SetDataSource(prices);
    chart->LeftAxis()->SetEndPosition(50);
    chart->RightAxis()->SetStartPosition(50);
}

// ---------------------------------------------------------------- start-up

namespace {
int indicatorsStarted = 0;

const std::pair<const TClassInfo*, const std::string*> kIndicators[] = {
    {&TADXFunction::StaticClass(), &DuvMsgGalleryADX},
    {&TATRFunction::StaticClass(), &DuvMsgGalleryATR},
    {&TRSIFunction::StaticClass(), &DuvMsgGalleryRSI},
    {&TCompressFunction::StaticClass(), &DuvMsgGalleryCompression},
};
}  // namespace

void CandleChIndicatorsInitialization()
{
    if (indicatorsStarted++ != 0) return;
    for (const auto& [info, caption] : kIndicators) {
        RegisterClassForStreaming(*info);
        RegisterFunctionType(info, caption, &SeriesExtGalleryFinancial, 1);
    }
}

void CandleChIndicatorsFinalization()
{
    if (--indicatorsStarted != 0) return;
    UnregisterFunctionClasses({&TADXFunction::StaticClass(), &TATRFunction::StaticClass(),
                               &TRSIFunction::StaticClass(), &TCompressFunction::StaticClass()});
}
