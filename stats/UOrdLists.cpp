#include "stats/UOrdLists.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

long double Quantile(const TFloatArray& array, double p)
{
    // Written so that a p that is no number is refused too.
    if (array.size() < 2 || !(p >= 0 && p <= 1)) return OrdListMissingValue;
    if (p == 0) return array.front();
    if (p == 1) return array.back();
    const long double h = static_cast<long double>(p) * (array.size() - 1);
    const auto d = static_cast<std::size_t>(h);
    if (d + 1 >= array.size()) return array.back();  // p just below 1 that rounds up
    return (d + 1 - h) * array[d] + (h - d) * array[d + 1];
}
