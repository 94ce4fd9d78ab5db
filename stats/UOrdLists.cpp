#include "stats/UOrdLists.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

// The bits of a double as an unsigned number of the same order: negative numbers turn around.
std::uint64_t OrderedBits(double value)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    return bits >> 63 ? ~bits : bits | (std::uint64_t(1) << 63);
}

double FromOrderedBits(std::uint64_t key)
{
    return std::bit_cast<double>(key >> 63 ? key & ~(std::uint64_t(1) << 63) : ~key);
}

// Ascending by the digits of the ordered bits, eleven bits at a time from the lowest (few enough
// buckets for the writes of a pass to stay in the cache): a few passes over the values instead of
// a comparison sort's many. The first pass reads the doubles and the last writes them back, so
// the keys never take a pass of their own. Equal numbers stay equal (0 and -0 may change places,
// as a comparison sort may leave them).
void RadixSort(TFloatArray& values)
{
    constexpr int Bits = 11, Digits = (64 + Bits - 1) / Bits;
    constexpr std::size_t Buckets = std::size_t(1) << Bits;
    const std::size_t n = values.size();
    const auto digit = [](std::uint64_t key, int d) { return static_cast<std::size_t>((key >> (d * Bits)) & (Buckets - 1)); };
    std::vector<std::uint32_t> counts(Digits * Buckets, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t key = OrderedBits(values[i]);
        for (int d = 0; d < Digits; ++d) ++counts[static_cast<std::size_t>(d) * Buckets + digit(key, d)];
    }
    // A digit all values share moves nothing.
    int moving[Digits];
    int passes = 0;
    const std::uint64_t firstKey = OrderedBits(values[0]);
    for (int d = 0; d < Digits; ++d) {
        std::uint32_t* count = counts.data() + static_cast<std::size_t>(d) * Buckets;
        if (count[digit(firstKey, d)] == n) continue;
        moving[passes++] = d;
        std::uint32_t start = 0;
        for (std::size_t b = 0; b < Buckets; ++b) {
            const std::uint32_t c = count[b];
            count[b] = start;
            start += c;
        }
    }
    if (passes == 0) return;
    // Not zeroed: every pass writes each element once.
    const std::unique_ptr<std::uint64_t[]> one(new std::uint64_t[n]), two(new std::uint64_t[n]);
    std::uint64_t* from = one.get();
    std::uint64_t* to = two.get();
    {
        const int d = moving[0];
        std::uint32_t* count = counts.data() + static_cast<std::size_t>(d) * Buckets;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t key = OrderedBits(values[i]);
            from[count[digit(key, d)]++] = key;
        }
    }
    for (int p = 1; p < passes; ++p) {
        const int d = moving[p];
        std::uint32_t* count = counts.data() + static_cast<std::size_t>(d) * Buckets;
        if (p + 1 == passes) {
            double* out = values.data();
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint64_t key = from[i];
                out[count[digit(key, d)]++] = FromOrderedBits(key);
            }
            return;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t key = from[i];
            to[count[digit(key, d)]++] = key;
        }
        std::swap(from, to);
    }
    for (std::size_t i = 0; i < n; ++i) values[i] = FromOrderedBits(from[i]);
}

}  // namespace

TFloatArray SortedFloatArray(TFloatArray values)
{
    // A comparison sort wins below some thousands of values; NaN has no place in either order.
    const bool numbers = std::none_of(values.begin(), values.end(), [](double v) { return std::isnan(v); });
    if (values.size() >= 4096 && values.size() <= UINT32_MAX && numbers)
        RadixSort(values);
    else
        std::sort(values.begin(), values.end());
    return values;
}

void InsertSorted(TFloatArray& array, double value)
{
    array.insert(array.begin() + FindPosition(array, value), value);
}

int FindPosition(const TFloatArray& array, double x)
{
    if (array.empty() || x <= array.front()) return 0;
    const int last = static_cast<int>(array.size()) - 1;
    if (x > array[last]) return last + 1;
    int lo = 0, hi = last;
    while (hi - lo > 5) {
        const int mid = (lo + hi) / 2;
        if (x == array[mid]) return mid;
        if (x > array[mid])
            lo = mid;
        else
            hi = mid;
    }
    for (int i = lo; i <= hi; ++i)
        if (x <= array[i]) return i;
    return hi + 1;
}

namespace {

// Quantile's arithmetic over n ascending values read through at(position), so that a quantile
// found by selection is the very number the sorted array gives.
template <class TAt>
long double QuantileAt(std::size_t n, double p, TAt at)
{
    // Written so that a p that is no number is refused too.
    if (n < 2 || !(p >= 0 && p <= 1)) return OrdListMissingValue;
    if (p == 0) return at(0);
    if (p == 1) return at(n - 1);
    const long double h = static_cast<long double>(p) * (n - 1);
    const auto d = static_cast<std::size_t>(h);
    if (d + 1 >= n) return at(n - 1);  // p just below 1 that rounds up
    return (d + 1 - h) * at(d) + (h - d) * at(d + 1);
}

struct TWanted {
    std::size_t Rank;   // in the values being searched
    std::size_t Index;  // of the answer
};

// Below this many values, or for more positions than this, sorting a copy is as quick.
constexpr std::size_t SortedSelection = 512;
constexpr std::size_t MaxBucketedPositions = 64;

void SelectBySorting(std::span<const double> values, std::span<const TWanted> wanted, double* answers)
{
    const TFloatArray sorted = SortedFloatArray(TFloatArray(values.begin(), values.end()));
    for (const TWanted& w : wanted) answers[w.Index] = sorted[w.Rank];
}

void SelectNumbers(std::span<const double> values, double lo, double hi, std::span<const TWanted> wanted,
                   double* answers, bool byBits);

// One round of the search below: a pass counts the values per bucket (bucketOf grows with the
// value, so equal values share a bucket and a larger one never goes to an earlier bucket); a
// rank lies in the bucket where the counts reach it; a second pass gathers only those buckets,
// which are searched in turn.
template <class TBucketOf>
void SelectInBuckets(std::span<const double> values, std::span<const TWanted> wanted, double* answers,
                     std::size_t buckets, TBucketOf bucketOf)
{
    // Four tables of counts, added at the end: a run of values in one bucket does not make each
    // count wait for the one before.
    constexpr std::size_t Tables = 4;
    const std::size_t n = values.size(), whole = n - n % Tables;
    std::vector<std::uint32_t> tables(Tables * buckets, 0);
    std::uint32_t* table = tables.data();
    const double* data = values.data();
    for (std::size_t i = 0; i < whole; i += Tables)
        for (std::size_t k = 0; k < Tables; ++k) ++table[k * buckets + bucketOf(data[i + k])];
    for (std::size_t i = whole; i < n; ++i) ++table[bucketOf(data[i])];
    std::vector<std::uint32_t> counts(table, table + buckets);
    for (std::size_t k = 1; k < Tables; ++k)
        for (std::size_t b = 0; b < buckets; ++b) counts[b] += table[k * buckets + b];

    struct TPart {
        std::vector<TWanted> Wanted;
        std::vector<double> Values;
    };
    std::vector<TPart> parts;
    constexpr std::uint8_t None = 0xFF;
    std::vector<std::uint8_t> partOf(buckets, None);
    std::size_t bucket = 0, below = 0;
    for (const TWanted& w : wanted) {
        while (below + counts[bucket] <= w.Rank) below += counts[bucket++];
        if (partOf[bucket] == None) {
            partOf[bucket] = static_cast<std::uint8_t>(parts.size());
            parts.push_back({});
            parts.back().Values.reserve(counts[bucket]);
        }
        parts.back().Wanted.push_back({w.Rank - below, w.Index});
    }
    for (const double v : values) {
        const std::uint8_t part = partOf[bucketOf(v)];
        if (part != None) parts[part].Values.push_back(v);
    }
    for (TPart& part : parts) {
        const auto [least, most] = std::minmax_element(part.Values.begin(), part.Values.end());
        // A bucket holding most of the values (values over many powers of ten) is split by the
        // bits of its numbers next, which narrows it by thousands each round.
        SelectNumbers(part.Values, *least, *most, part.Wanted, answers, part.Values.size() > n / 2);
    }
}

// The wanted ranks (ascending) of values that are numbers from lo to hi: by buckets of equal
// width between lo and hi, which suit values spread evenly, or, byBits, by buckets of equal
// ranges of their ordered bits, which take any spread and infinities: a few passes over the
// values instead of a sort.
void SelectNumbers(std::span<const double> values, double lo, double hi, std::span<const TWanted> wanted,
                   double* answers, bool byBits)
{
    if (wanted.empty()) return;
    if (lo == hi) {
        for (const TWanted& w : wanted) answers[w.Index] = lo;
        return;
    }
    const std::size_t n = values.size();
    if (n <= SortedSelection || wanted.size() > MaxBucketedPositions) {
        SelectBySorting(values, wanted, answers);
        return;
    }
    constexpr int BucketBits = 12;
    const std::size_t buckets = std::clamp<std::size_t>(std::bit_floor(n / 16), 64, std::size_t(1) << BucketBits);
    const double scale = static_cast<double>(buckets) / (hi - lo);
    // Infinities, or a span too wide or too narrow for a double, leave no width to divide.
    if (!byBits && std::isfinite(hi - lo) && std::isfinite(scale)) {
        const auto last = static_cast<std::int64_t>(buckets - 1);
        SelectInBuckets(values, wanted, answers, buckets, [lo, scale, last](double v) {
            return static_cast<std::size_t>(std::min(static_cast<std::int64_t>((v - lo) * scale), last));
        });
        return;
    }
    // -0 comes before 0 in the bits' order, and either may be the least or the largest here.
    const std::uint64_t least = OrderedBits(lo == 0 ? -0.0 : lo), most = OrderedBits(hi == 0 ? 0.0 : hi);
    const int width = std::bit_width(most - least), shift = std::max(0, width - std::countr_zero(buckets));
    SelectInBuckets(values, wanted, answers, buckets,
                    [least, shift](double v) { return static_cast<std::size_t>((OrderedBits(v) - least) >> shift); });
}

}  // namespace

long double Quantile(const TFloatArray& array, double p)
{
    return QuantileAt(array.size(), p, [&array](std::size_t i) { return array[i]; });
}

std::vector<double> OrderStatistics(std::span<const double> values, std::span<const std::size_t> positions)
{
    std::vector<double> answers(positions.size(), OrdListMissingValue);
    // Two of each, so that no comparison waits for the one before it.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo, lo2 = lo, hi2 = hi;
    std::size_t missing = 0;
    const std::size_t n = values.size();
    const double* data = values.data();
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        const double a = data[i], b = data[i + 1];
        lo = a < lo ? a : lo;
        lo2 = b < lo2 ? b : lo2;
        hi = a > hi ? a : hi;
        hi2 = b > hi2 ? b : hi2;
        missing += static_cast<std::size_t>(std::isnan(a)) + static_cast<std::size_t>(std::isnan(b));
    }
    if (n % 2) {
        const double a = data[n - 1];
        lo = a < lo ? a : lo;
        hi = a > hi ? a : hi;
        missing += std::isnan(a);
    }
    lo = std::min(lo, lo2);
    hi = std::max(hi, hi2);
    std::vector<double> copy;
    if (missing > 0) {
        copy.reserve(values.size() - missing);
        for (const double v : values)
            if (!std::isnan(v)) copy.push_back(v);
    }
    const std::span<const double> numbers = missing > 0 ? std::span<const double>(copy) : values;
    std::vector<TWanted> wanted;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (positions[i] >= values.size()) continue;
        if (positions[i] >= numbers.size())
            answers[i] = std::numeric_limits<double>::quiet_NaN();
        else
            wanted.push_back({positions[i], i});
    }
    std::sort(wanted.begin(), wanted.end(), [](const TWanted& a, const TWanted& b) { return a.Rank < b.Rank; });
    SelectNumbers(numbers, lo, hi, wanted, answers.data(), false);
    return answers;
}

std::vector<long double> Quantiles(std::span<const double> values, std::span<const double> ps)
{
    const std::size_t n = values.size();
    // The positions each quantile reads, then their values, then the same arithmetic over them.
    std::vector<std::size_t> positions;
    for (const double p : ps)
        QuantileAt(n, p, [&positions](std::size_t i) {
            positions.push_back(i);
            return 0.0;
        });
    const std::vector<double> found = OrderStatistics(values, positions);
    const auto at = [&positions, &found](std::size_t i) {
        return found[static_cast<std::size_t>(std::find(positions.begin(), positions.end(), i) - positions.begin())];
    };
    std::vector<long double> result;
    result.reserve(ps.size());
    for (const double p : ps) result.push_back(QuantileAt(n, p, at));
    return result;
}
