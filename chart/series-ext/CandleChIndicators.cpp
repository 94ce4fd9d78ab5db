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
#include <type_traits>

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

using lanes::TDoubles;

// Bars a step of the block passes: their scratch stays in the first-level cache.
constexpr int kBarBlock = 256;

// A step's loop: step(lane, i) for i from `from` to `to`, W bars at a time, the rest one at a time
// (lane says how many: its type is the TDoubles of that width).
template <int W, class Step>
QB_LANE void ForLanes(int from, int to, Step&& step)
{
    int i = from;
    if constexpr (W > 1)
        for (; i + W <= to; i += W) step(std::type_identity<TDoubles<W>>{}, i);
    for (; i < to; ++i) step(std::type_identity<TDoubles<1>>{}, i);
}

// Runs a step's loop at width W; the four-wide one is compiled for the processors that have it and
// leaves the upper halves of the vector registers clear. The loop holds copies of what it reads
// and comes by reference: a copy of the loop itself would be read back wider than it was written,
// which waits until every store before it (results streamed past the cache) has left.
template <int W>
struct TLanes {
    template <class Loop>
    static auto Run(Loop&& loop)
    {
        return loop();
    }
};

#if defined(QB_LANES_4)
template <>
struct TLanes<4> {
    struct TLeaving {
        ~TLeaving() { LeaveWideVectors(); }
    };
    template <class Loop>
    QB_LANES_4 static auto Run(Loop&& loop)
    {
        const TLeaving leaving;
        return loop();
    }
};
#endif

// Calls f with a width of lanes as a constant (std::integral_constant): 4, 2 or 1, the ones this
// build has; no wider than the processor runs, which would stop it.
template <class F>
decltype(auto) WithLanes(int width, F&& f)
{
    assert(width == 1 || width == 2 || width == 4);
    width = std::min(width, lanes::WidestLanes());
    if constexpr (lanes::kWidest >= 4)
        if (width == 4) return f(std::integral_constant<int, std::min(4, lanes::kWidest)>{});
    if constexpr (lanes::kWidest >= 2)
        if (width >= 2) return f(std::integral_constant<int, std::min(2, lanes::kWidest)>{});
    return f(std::integral_constant<int, 1>{});
}

// Two lanes where the build has vector registers, else one.
constexpr int kTwoLanes = std::min(2, lanes::kWidest);

const TOHLCSeries* AsOHLC(const TChartSeries* series) { return dynamic_cast<const TOHLCSeries*>(series); }

// first > second ? a : b and first >= second ? a : b with a mask instead of a jump, for choices
// that follow the data, where a jump is mispredicted half the time. Same numbers as the ternary,
// taken in the first lane of W.
template <int W = kTwoLanes, class Compare>
double Chosen(Compare compare, double first, double second, double a, double b)
{
    using L = TDoubles<W>;
    return Blend(compare(L::Broadcast(first), L::Broadcast(second)), L::Broadcast(a), L::Broadcast(b)).First();
}
template <int W = kTwoLanes>
double IfAbove(double first, double second, double a, double b)
{
    return Chosen<W>([](const auto& x, const auto& y) { return x > y; }, first, second, a, b);
}
template <int W = kTwoLanes>
double IfNotBelow(double first, double second, double a, double b)
{
    return Chosen<W>([](const auto& x, const auto& y) { return x >= y; }, first, second, a, b);
}

double TrueRange(const double* high, const double* low, const double* close, int i)
{
    return std::max(std::max(high[i] - low[i], std::fabs(high[i] - close[i - 1])), std::fabs(low[i] - close[i - 1]));
}

// out[j] := TrueRange(from + j) x scale for n bars, W at a time: Max(b, a) picks as std::max(a, b)
// does, not-a-number cases included, so every width gives the same numbers.
template <int W>
void TrueRanges(const double* high, const double* low, const double* close, int from, int n, double scale, double* out)
{
    TLanes<W>::Run([=] {
        ForLanes<W>(0, n, [&](auto lane, int j) {
            using L = typename decltype(lane)::type;
            const int i = from + j;
            const L h = L::Load(high + i), l = L::Load(low + i), c = L::Load(close + i - 1);
            (Max(Abs(l - c), Max(Abs(h - c), h - l)) * L::Broadcast(scale)).Store(out + j);
        });
    });
}

// The true ranges and the directional moves of n bars from `from` in one pass over their prices:
// the rise of the high where it beats the fall of the low, and the other way round, else 0; by
// masks, W at a time (the same numbers as TrueRange), since a jump would be mispredicted half the
// time. The vector steps fetch the prices `ahead` bars on, which the caller reads next, while they
// compute.
template <int W>
void DirectionalBars(const double* high, const double* low, const double* close, int from, int n, double* tr,
                     double* plus, double* minus, int ahead = 0)
{
    TLanes<W>::Run([=] {
        ForLanes<W>(0, n, [&](auto lane, int j) {
            using L = typename decltype(lane)::type;
            const int i = from + j;
            if constexpr (L::Width > 1)
                if (ahead != 0)
                    for (const double* prices : {high, low, close}) __builtin_prefetch(prices + i + ahead);
            const L h = L::Load(high + i), l = L::Load(low + i), c = L::Load(close + i - 1), zero = L::Broadcast(0);
            Max(Abs(l - c), Max(Abs(h - c), h - l)).Store(tr + j);
            const L up = h - L::Load(high + i - 1), down = L::Load(low + i - 1) - l;
            AndNot(down >= up, Max(zero, up)).Store(plus + j);
            AndNot(up >= down, Max(zero, down)).Store(minus + j);
        });
    });
}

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
    template <class L>
    void Put(int j, const L& y)
    {
        y.Store(Out + j);
    }
};

// Results of consecutive bars put straight into a line's storage by the loop that computes them:
// Y and its bar's X beside it, as many at a time as the loop computes, streamed when the line is,
// so that the stores overlap the computing and the results need no pass of their own. It notes, as
// CopyPoints does, a result that is no number and an X against the line's order (X[-1] is the
// line's last X). A loop takes it by value and hands it back: through a reference each step would
// wait for the step before's notes.
struct TDirectOut {
    TDirectOut() = default;
    TDirectOut(double* y, double* x, const double* fromX, bool streamed, TChartListOrder order)
        : Y(y), X(x), FromX(fromX), Streamed(streamed),
          Direction(order == loAscending ? 1.0 : order == loDescending ? -1.0 : 0.0)
    {
    }
    double* Y = nullptr;
    double* X = nullptr;
    const double* FromX = nullptr;
    bool Streamed = false;
    // 1 ascending, -1 descending, 0 in no order: an X against the order is one whose product with
    // it is below the one before's (as the line compares them: X that are no number are in order).
    double Direction = 0;
    // The notes of the steps of more than one result, folded to two lanes, and of the others.
    lanes::TMask<kTwoLanes> None{}, Against{};
    bool NoNumber = false, Unordered = false;
    // Streamed stores need Y + j and X + j on 16 bytes where more than one result goes at a time.
    template <class L>
    void Put(int j, const L& y)
    {
        // The X of the step after, which only this loop reads.
        if constexpr (L::Width > 1) __builtin_prefetch(FromX + j + kBarBlock);
        const L x = L::Load(FromX + j), direction = L::Broadcast(Direction);
        const auto none = IsNaN(y), against = L::Load(FromX + j - 1) * direction > x * direction;
        // Gathered as masks: told apart at every step, the notes would cost as much as the results.
        if constexpr (L::Width == 1) {
            NoNumber |= Any(none);
            Unordered |= Any(against);
        } else {
            None = None | Folded(none);
            Against = Against | Folded(against);
        }
        Store(Y + j, y);
        Store(X + j, x);
    }
    // Past the cache when the line is streamed.
    template <class L>
    void Store(double* to, const L& v) const
    {
        if (Streamed)
            v.Stream(to);
        else
            v.Store(to);
    }
    TCopied Notes() const { return {NoNumber || Any(None), Unordered || Any(Against)}; }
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
    for (; j < n && streamed && reinterpret_cast<std::uintptr_t>(toY + j) % 16 != 0; ++j)
        out.Put(j, TDoubles<1>::Load(fromY + j));
    ForLanes<kTwoLanes>(j, n, [&](auto lane, int i) { out.Put(i, decltype(lane)::type::Load(fromY + i)); });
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
// each divided by the window's length, which the quotient does not need. Clamped by masks, lane by
// lane.
template <class L>
L RSIOf(const L& gains, const L& losses)
{
    const L zero = L::Broadcast(0), one = L::Broadcast(1), hundred = L::Broadcast(100);
    const L rsi = hundred - hundred / (Abs(gains / losses) + one);
    const L atLeast0 = AndNot(zero > rsi, rsi);
    return Blend((atLeast0 > hundred) | (losses == zero), hundred, atLeast0);
}

double RSIOf(double gains, double losses) { return RSIOf(TDoubles<1>{gains}, TDoubles<1>{losses}).V; }

// RSIOf for n windows, W at a time.
template <int W>
void RSIsOf(const double* gains, const double* losses, double* out, int n)
{
    TLanes<W>::Run([=] {
        ForLanes<W>(0, n, [&](auto lane, int j) {
            using L = typename decltype(lane)::type;
            RSIOf(L::Load(gains + j), L::Load(losses + j)).Store(out + j);
        });
    });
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
            // From registers: loaded back from memory, two results would wait for their stores.
#if defined(__SSE2__)
            out.Put(j, TDoubles<2>::Of(o[0], o[1]));
            out.Put(j + 2, TDoubles<2>::Of(o[2], o[3]));
#else
            for (int q = 0; q < 4; ++q) out.Put(j + q, TDoubles<1>{o[q]});
#endif
        }
        for (; j < n; ++j) out.Put(j, TDoubles<1>{x = keep.Keep * x + u[j]});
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

// numerator x 100 / denominator, 0 where the denominator is 0; W at a time.
template <int W>
void Percentages(const double* numerator, const double* denominator, double* out, int n)
{
    TLanes<W>::Run([=] {
        ForLanes<W>(0, n, [&](auto lane, int j) {
            using L = typename decltype(lane)::type;
            const L d = L::Load(denominator + j);
            AndNot(d == L::Broadcast(0), L::Load(numerator + j) * L::Broadcast(100) / d).Store(out + j);
        });
    });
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
// index dx = 100 |up - down| / (up + down), 0 where that sum is 0, in which tr cancels. W at a
// time, the lines by one reciprocal; outs tells when a reciprocal overflowed (either way), and the
// lines' results are then not the block's (see BlockDirectionalIndexes).
template <int W, class Out>
TIndexOuts<Out> DirectionalIndexes(const double* tr, const double* plus, const double* minus, double* dx, int n,
                                   TIndexOuts<Out> outs)
{
    return TLanes<W>::Run([&] {
        // In registers while the loop runs, not behind the reference.
        TIndexOuts<Out> local = outs;
        lanes::TAnyOf<W> huge;
        ForLanes<W>(0, n, [&](auto lane, int j) {
            using L = typename decltype(lane)::type;
            const L hundred = L::Broadcast(100), zero = L::Broadcast(0);
            const L t = L::Load(tr + j), p = L::Load(plus + j), m = L::Load(minus + j), sum = p + m;
            const auto still = t == zero;
            const L r = AndNot(still, hundred / t);
            huge.Add(Abs(r) == L::Broadcast(std::numeric_limits<double>::infinity()));
            local.Up.Put(j, p * r);
            local.Down.Put(j, m * r);
            AndNot(still | (sum == zero), Abs(p - m) * hundred / sum).Store(dx + j);
        });
        local.Overflows |= huge.Set();
        return local;
    });
}

// DirectionalIndexes into arrays; a block whose tr is so small that its reciprocal overflows
// takes the lines' quotients as they are.
template <int W>
void BlockDirectionalIndexes(const double* tr, const double* plus, const double* minus, double* up, double* down,
                             double* dx, int n)
{
    if (!DirectionalIndexes<W>(tr, plus, minus, dx, n, TIndexOuts<TBlockOut>{{up}, {down}}).Overflows) return;
    Percentages<W>(plus, tr, up, n);
    Percentages<W>(minus, tr, down, n);
}

// One pass over the bars in blocks, no arrays of its own: the sums slide as the bars go by and
// only the first Period - 1 directional indexes are summed for the ADX's seed.
template <int W, class Sink>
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
            DirectionalBars<W>(high, low, close, i, m, tr, plus, minus);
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
        DirectionalBars<W>(high, low, close, k + from, m - from, tr + from, plus + from, minus + from, kADXBlock);
        decay.RunThree(sumTR, sumPlus, sumMinus, tr + from, plus + from, minus + from, m - from);
        // The directional lines straight into their storage where they can go; a block whose
        // reciprocals overflowed is done again through the scratch arrays.
        bool wrote = false;
        if constexpr (requires(TDirectOut out) { up.Direct(k, m, out); }) {
            TIndexOuts<TDirectOut> outs;
            if (up.Direct(k, m, outs.Up) && down.Direct(k, m, outs.Down)) {
                outs = DirectionalIndexes<W>(tr, plus, minus, dx, m, outs);
                if (!outs.Overflows) {
                    up.Wrote(outs.Up, m);
                    down.Wrote(outs.Down, m);
                    wrote = true;
                }
            }
        }
        if (!wrote) {
            BlockDirectionalIndexes<W>(tr, plus, minus, a, b, dx, m);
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

template <int W, class Sink>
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
        TrueRanges<W>(high, low, close, k, m, share, u);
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
// where none is, into net; W at a time.
template <int W>
void CloseRSIsOf(double* net, const double* sums, const double* rises, const double* none, int n)
{
    TLanes<W>::Run([=] {
        ForLanes<W>(0, n, [&](auto lane, int j) {
            using L = typename decltype(lane)::type;
            const L zero = L::Broadcast(0), fifty = L::Broadcast(50), hundred = L::Broadcast(100);
            const L rsi = fifty + fifty * (L::Load(net + j) / L::Load(sums + j));
            const L atLeast0 = AndNot(zero > rsi, rsi);
            const L value = Blend((atLeast0 > hundred) | AsMask(L::Load(rises + j)), hundred, atLeast0);
            (value | L::Load(none + j)).Store(net + j);
        });
    });
}

// The moves of bars lo .. hi - 1 as pairs at their places from lo: the size |close - previous
// close| (bar 0 has none: 0), then 1 for a fall and 0 for none, so that one vector addition
// sums both; W at a time. A move that is no finite number makes its sums none (BlockSums tells).
template <int W>
void CloseMoves(const double* close, int lo, int hi, double* moves)
{
    int start = lo;
    if (start == 0 && hi > 0) {
        moves[0] = moves[1] = 0;
        start = 1;
    }
    TLanes<W>::Run([=] {
        ForLanes<W>(start, hi, [&](auto lane, int i) {
            using L = typename decltype(lane)::type;
            // The closes of the step after: here they are first read from memory.
            if constexpr (L::Width > 1) __builtin_prefetch(close + i + kBarBlock);
            const L d = L::Load(close + i) - L::Load(close + i - 1);
            L::StorePairs(moves + 2 * (i - lo), Abs(d), And(d < L::Broadcast(0), L::Broadcast(1)));
        });
    });
}

// Each of n move pairs summed with those before it in its block of w (blocks from place 0) and
// with those after it; a block's first place has 0 for the second, since a window starting there
// is that whole block, the first sum at its end. W at a time, but no wider than a pair: the pairs
// of a block are one chain.
template <int W>
bool BlockSums(const double* moves, int n, int w, double* prefix, double* suffix)
{
    using L = TDoubles<std::min(W, 2)>;
    constexpr int kLanesAPair = 2 / L::Width;
    // Each block's whole sum less itself or-ed in: a lane stays no number once one was no finite
    // number (a contribution that was, or a sum past the largest number).
    L nothing = L::Broadcast(0);
    // Blocks side by side from b, each of `length` pairs: each chain waits on its every addition,
    // several blocks' chains keep the adder busy. Each chain adds in its own block's order: the
    // same sums however many go together.
    const auto sums = [&]<int kTogether>(int b, int length) {
        L sum[kTogether][kLanesAPair], back[kTogether][kLanesAPair];
        for (int q = 0; q < kTogether; ++q)
            for (int h = 0; h < kLanesAPair; ++h) sum[q][h] = back[q][h] = L::Broadcast(0);
        for (int i = b, k = b + length - 1; i < b + length; ++i, --k) {
#pragma GCC unroll 8
            for (int q = 0; q < kTogether; ++q)
                for (int h = 0; h < kLanesAPair; ++h) {
                    const int at = 2 * (i + q * w) + h * L::Width, backAt = 2 * (k + q * w) + h * L::Width;
                    sum[q][h] = sum[q][h] + L::Load(moves + at);
                    sum[q][h].Store(prefix + at);
                    back[q][h] = back[q][h] + L::Load(moves + backAt);
                    back[q][h].Store(suffix + backAt);
                }
        }
        for (int q = 0; q < kTogether; ++q)
            for (int h = 0; h < kLanesAPair; ++h) {
                L::Broadcast(0).Store(suffix + 2 * (b + q * w) + h * L::Width);
                nothing = nothing | (sum[q][h] - sum[q][h]);
            }
    };
    constexpr int kTogether = 4;
    int b = 0;
    for (; b + kTogether * w <= n; b += kTogether * w) sums.template operator()<kTogether>(b, w);
    for (; b < n; b += w) sums.template operator()<1>(b, std::min(w, n - b));
    return Any(IsNaN(nothing));
}

// The results of the n windows of w contributions whose last bars are first, first + 1, ...: a
// window's pair of sums is the suffix sums of its first contribution plus the prefix sums of its
// last (BlockSums of the pairs from bar lo); value(j, firsts, seconds) takes the sums of windows
// j .. j + W - 1 to their results. W windows at a time.
template <int W, class Out, class Value>
void Windows(int first, int n, int w, int lo, const double* prefix, const double* suffix, Out& out, Value value)
{
    const int last0 = first - lo;
    out = TLanes<W>::Run([&] {
        // In registers while the loop runs, not behind the reference.
        Out local = out;
        ForLanes<W>(0, n, [&](auto lane, int j) {
            using L = typename decltype(lane)::type;
            const int e = 2 * (last0 + j), s = e - 2 * (w - 1);
            const L one = L::Load(suffix + s) + L::Load(prefix + e);
            const L next = L::Load(suffix + s + L::Width) + L::Load(prefix + e + L::Width);
            L firsts{}, seconds{};
            L::Deinterleave(one, next, firsts, seconds);
            local.Put(j, value(j, firsts, seconds));
        });
        return local;
    });
}

// The close RSIs of windows from their sums of sizes and of falls (Windows; close at the first
// window's last bar): as CloseRSIsOf, a window without falls at 100.
struct TCloseRSIs {
    const double* Close;
    int W;
    template <class L>
    L operator()(int j, const L& sum, const L& falls) const
    {
        const L zero = L::Broadcast(0), fifty = L::Broadcast(50), hundred = L::Broadcast(100);
        const L net = L::Load(Close + j) - L::Load(Close + j - W);
        const L rsi = fifty + fifty * (net / sum), atLeast0 = AndNot(zero > rsi, rsi);
        // Limited to 100 in the same choice, no number kept.
        return Blend((atLeast0 > hundred) | (falls == zero), hundred, atLeast0);
    }
};

// Both RSIs for windows of w contributions (pairs from Pairs, one a bar), 1 <= w <= kLongestBlockWindow,
// without a sum that slides: the contributions are cut into blocks of w from the first bar, so a
// window is the end of one block and the start of the next (or one whole block), and its sums
// are the suffix of the one plus the prefix of the other. Each is a sum of at most w
// contributions, so no sum loses digits to a long history, and the blocks' sums are independent
// of each other. One pass over the bars: each block of windows reads its bars once, Windows
// takes their sums to results, and the line gets them. A contribution that is no finite number
// (Spoils of its bar) stays in the sums of the windows holding it (and of no other: a window's
// sums cover its own bars only); they get no number, and the answer is false.
template <int W, class Sink, class Pairs, class Windows, class Spoils>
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
        const bool bad = BlockSums<W>(moves, hi - lo, w, prefix, suffix);
        // Straight into the line unless some windows are to be spoilt after.
        if constexpr (requires(TDirectOut out) { line.Direct(first, m, out); }) {
            TDirectOut out;
            if (!bad && line.Direct(first, m, out)) {
                windows(first, m, lo, prefix, suffix, out);
                line.Wrote(out, m);
                continue;
            }
        }
        TBlockOut block{rsi};
        windows(first, m, lo, prefix, suffix, block);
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
template <int W, class Sink>
bool ComputeShortCloseRSI(const double* close, int count, int points, Sink& line)
{
    const int w = points - 1;
    return ComputeBlockRSI<W>(
        count, points, w, [close](int lo, int hi, double* moves) { CloseMoves<W>(close, lo, hi, moves); },
        [close, w](int first, int m, int lo, const double* prefix, const double* suffix, auto& out) {
            Windows<W>(first, m, w, lo, prefix, suffix, out, TCloseRSIs{close + first, w});
        },
        [close](int i) { return i > 0 && !std::isfinite(close[i] - close[i - 1]); }, line);
}

// The gains and losses of bars lo .. hi - 1 as pairs at their places from lo: a bar's close is
// a loss where the open is above it, else a gain, and the other of the pair is 0; W at a time. A
// close that is no finite number makes its sums none (BlockSums tells).
template <int W>
void GainLossPairs(const double* open, const double* close, int lo, int hi, double* pairs)
{
    TLanes<W>::Run([=] {
        ForLanes<W>(lo, hi, [&](auto lane, int i) {
            using L = typename decltype(lane)::type;
            const L c = L::Load(close + i);
            const auto falls = L::Load(open + i) > c;
            L::StorePairs(pairs + 2 * (i - lo), AndNot(falls, c), And(falls, c));
        });
    });
}

// The RSI of open against close for windows of at most kLongestBlockWindow bars by the block road, longer ones
// by sliding sums; false when a close was no finite number.
template <int W, class Sink>
bool ComputeRSI(const double* open, const double* close, int count, int points, Sink& line)
{
    if (points < 1 || count < points) return true;
    if (points > kLongestBlockWindow) {
        ComputeSlidingRSI(open, close, count, points, line);
        return true;
    }
    return ComputeBlockRSI<W>(
        count, points, points,
        [open, close](int lo, int hi, double* pairs) { GainLossPairs<W>(open, close, lo, hi, pairs); },
        [points](int first, int m, int lo, const double* prefix, const double* suffix, auto& out) {
            Windows<W>(first, m, points, lo, prefix, suffix, out,
                       [](int, const auto& gains, const auto& losses) { return RSIOf(gains, losses); });
        },
        [close](int i) { return !std::isfinite(close[i]); }, line);
}

// RSI close to close over windows of `points` bars, one road for both kinds of line: a window's
// gains and losses are halves of its sum of moves A (each |close - previous close|) plus and
// minus its net move D (its last close less its first), so one sliding sum serves both and
// 100 - 100 / (G / L + 1) = 100 G / A = 50 + 50 D / A. A window with a move that is no finite
// number gets no number; false when there was one. Blocks of windows: the moves that enter and
// leave first, then the sum slides through them, then the quotients two at a time.
template <int W, class Sink>
bool ComputeCloseRSI(const double* close, int count, int points, Sink& line)
{
    if (points < 1 || count < points) return true;
    // Windows of at most kLongestBlockWindow moves sum them through the blocks' prefixes and suffixes.
    if (points >= 2 && points - 1 <= kLongestBlockWindow) return ComputeShortCloseRSI<W>(close, count, points, line);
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
        CloseRSIsOf<W>(net, sums, rises, none, m);
        for (int j = 0; j < m; ++j) line.Add(first + j, net[j]);
    }
    return finite;
}

// ComputeSlidingRSI for bars whose contributions are all finite, without a branch per bar, in
// blocks: the sums slide for a block of windows, then their RSIs are taken two at a time. A zero
// enters the sums as well, which changes at most the sign of a zero sum, and no result shows that
// sign. False when a contribution was not finite: the results written are then to be thrown
// away. Windows of at most kLongestBlockWindow bars take the block road.
template <int W, class Sink>
bool ComputeFiniteRSI(const double* open, const double* close, int count, int points, Sink& line)
{
    if (points <= kLongestBlockWindow) return ComputeRSI<W>(open, close, count, points, line);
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
        RSIsOf<W>(g, l, g, m);
        for (int j = 0; j < m; ++j) line.Add(first + j, g[j]);
    }
    return finite;
}

}  // namespace

TADXResult CalcADX(const double* high, const double* low, const double* close, int count, double period)
{
    return CalcADXOfWidth(lanes::WidestLanes(), high, low, close, count, period);
}

TIndicatorLine CalcATR(const double* high, const double* low, const double* close, int count, double period)
{
    return CalcATROfWidth(lanes::WidestLanes(), high, low, close, count, period);
}

TIndicatorLine CalcRSI(const double* open, const double* close, int count, int points, TRSIStyle style)
{
    return CalcRSIOfWidth(lanes::WidestLanes(), open, close, count, points, style);
}

TADXResult CalcADXOfWidth(int width, const double* high, const double* low, const double* close, int count,
                          double period)
{
    TADXResult r;
    TLineSink up{r.Up}, down{r.Down}, adx{r.ADX};
    WithLanes(width, [&](auto w) { ComputeADX<w>(high, low, close, count, period, up, down, adx); });
    return r;
}

TIndicatorLine CalcATROfWidth(int width, const double* high, const double* low, const double* close, int count,
                              double period)
{
    TIndicatorLine line;
    TLineSink sink{line};
    WithLanes(width, [&](auto w) { ComputeATR<w>(high, low, close, count, period, sink); });
    return line;
}

TIndicatorLine CalcRSIOfWidth(int width, const double* open, const double* close, int count, int points,
                              TRSIStyle style)
{
    TIndicatorLine line;
    TLineSink sink{line};
    WithLanes(width, [&](auto w) {
        if (style == rsiClose)
            ComputeCloseRSI<w>(close, count, points, sink);
        else
            ComputeRSI<w>(open, close, count, points, sink);
    });
    return line;
}

void TrueRangesOfWidth(int width, const double* high, const double* low, const double* close, int from, int n,
                       double scale, double* out)
{
    WithLanes(width, [&](auto w) { TrueRanges<w>(high, low, close, from, n, scale, out); });
}

void DirectionalBarsOfWidth(int width, const double* high, const double* low, const double* close, int from, int n,
                            double* tr, double* plus, double* minus)
{
    WithLanes(width, [&](auto w) { DirectionalBars<w>(high, low, close, from, n, tr, plus, minus); });
}

void PercentagesOfWidth(int width, const double* numerator, const double* denominator, double* out, int n)
{
    WithLanes(width, [&](auto w) { Percentages<w>(numerator, denominator, out, n); });
}

bool DirectionalIndexesOfWidth(int width, const double* tr, const double* plus, const double* minus, double* up,
                               double* down, double* dx, int n)
{
    return WithLanes(width, [&](auto w) {
        return DirectionalIndexes<w>(tr, plus, minus, dx, n, TIndexOuts<TBlockOut>{{up}, {down}}).Overflows;
    });
}

void RSIsOfWidth(int width, const double* gains, const double* losses, double* out, int n)
{
    WithLanes(width, [&](auto w) { RSIsOf<w>(gains, losses, out, n); });
}

void CloseRSIsOfWidth(int width, double* net, const double* sums, const double* rises, const double* none, int n)
{
    WithLanes(width, [&](auto w) { CloseRSIsOf<w>(net, sums, rises, none, n); });
}

void CloseMovesOfWidth(int width, const double* close, int lo, int hi, double* moves)
{
    WithLanes(width, [&](auto w) { CloseMoves<w>(close, lo, hi, moves); });
}

void GainLossPairsOfWidth(int width, const double* open, const double* close, int lo, int hi, double* pairs)
{
    WithLanes(width, [&](auto w) { GainLossPairs<w>(open, close, lo, hi, pairs); });
}

void CloseRSIWindowsOfWidth(int width, const double* close, int first, int n, int w, int lo, const double* prefix,
                            const double* suffix, double* out)
{
    WithLanes(width, [&](auto lanes) {
        TBlockOut block{out};
        Windows<lanes>(first, n, w, lo, prefix, suffix, block, TCloseRSIs{close + first, w});
    });
}

void RSIWindowsOfWidth(int width, int first, int n, int w, int lo, const double* prefix, const double* suffix,
                       double* out)
{
    WithLanes(width, [&](auto lanes) {
        TBlockOut block{out};
        Windows<lanes>(first, n, w, lo, prefix, suffix, block,
                       [](int, const auto& gains, const auto& losses) { return RSIOf(gains, losses); });
    });
}

double IfAboveOfWidth(int width, double first, double second, double a, double b)
{
    return WithLanes(width, [&](auto w) { return TLanes<w>::Run([&] { return IfAbove<w>(first, second, a, b); }); });
}

double IfNotBelowOfWidth(int width, double first, double second, double a, double b)
{
    return WithLanes(width, [&](auto w) { return TLanes<w>::Run([&] { return IfNotBelow<w>(first, second, a, b); }); });
}

bool BlockSumsOfWidth(int width, const double* moves, int n, int w, double* prefix, double* suffix)
{
    return WithLanes(width, [&](auto lanes) { return BlockSums<lanes>(moves, n, w, prefix, suffix); });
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
    const int width = lanes::WidestLanes();
    const THeldUpdates held({output, up_, down_});
    if (TInPlaceLine::Possible(*output) && TInPlaceLine::Possible(*up_) && TInPlaceLine::Possible(*down_)) {
        TInPlaceLine up(*up_, {x}), down(*down_, {x}), adx(*output, {x});
        WithLanes(width, [&](auto w) { ComputeADX<w>(high, low, close, count, Period(), up, down, adx); });
        // Each line cuts its own lists, whatever the others answer.
        const bool kept[] = {up.Finish(), down.Finish(), adx.Finish()};
        if (kept[0] && kept[1] && kept[2]) return;
        for (TInPlaceLine* line : {&up, &down, &adx}) line->Empty();
    }
    TSeriesAppender up(*up_, x), down(*down_, x), adx(*output, x);
    WithLanes(width, [&](auto w) { ComputeADX<w>(high, low, close, count, Period(), up, down, adx); });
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
    const int width = lanes::WidestLanes();
    const THeldUpdates held({output});
    if (TInPlaceLine::Possible(*output)) {
        TInPlaceLine line(*output, {x});
        WithLanes(width, [&](auto w) { ComputeATR<w>(high, low, close, count, Period(), line); });
        if (line.Finish()) return;
    }
    TSeriesAppender line(*output, x);
    WithLanes(width, [&](auto w) { ComputeATR<w>(high, low, close, count, Period(), line); });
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
    const int width = lanes::WidestLanes();
    const THeldUpdates held({output});
    if (TInPlaceLine::Possible(*output)) {
        TInPlaceLine line(*output, {x, align == paLast ? 0 : points - 1, align == paCenter});
        const bool finite = WithLanes(width, [&](auto w) {
            return style_ == rsiClose ? ComputeCloseRSI<w>(close->Values(), count, points, line)
                                      : ComputeFiniteRSI<w>(open->Values(), close->Values(), count, points, line);
        });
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
    WithLanes(width, [&](auto w) {
        if (style_ == rsiClose)
            ComputeCloseRSI<w>(close->Values(), count, points, aligned);
        else
            ComputeRSI<w>(open->Values(), close->Values(), count, points, aligned);
    });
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
