#include "stats/UOrdLists.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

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

// Ascending by the digits of the ordered bits, a byte at a time from the lowest (few enough
// buckets for the writes of a pass to stay in the cache): a few passes over
// the values instead of a comparison sort's many. Equal numbers stay equal (0 and -0 may
// change places, as a comparison sort may leave them).
void RadixSort(TFloatArray& values)
{
    constexpr int Bits = 8, Digits = 64 / Bits;
    constexpr std::size_t Buckets = std::size_t(1) << Bits;
    const std::size_t n = values.size();
    std::vector<std::uint64_t> keys(n), other(n);
    std::vector<std::size_t> counts(Digits * Buckets, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t key = OrderedBits(values[i]);
        keys[i] = key;
        for (int d = 0; d < Digits; ++d) ++counts[static_cast<std::size_t>(d) * Buckets + ((key >> (d * Bits)) & (Buckets - 1))];
    }
    for (int d = 0; d < Digits; ++d) {
        std::size_t* count = counts.data() + static_cast<std::size_t>(d) * Buckets;
        // A digit all values share moves nothing.
        if (count[(keys[0] >> (d * Bits)) & (Buckets - 1)] == n) continue;
        std::size_t start = 0;
        for (std::size_t b = 0; b < Buckets; ++b) {
            const std::size_t c = count[b];
            count[b] = start;
            start += c;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t key = keys[i];
            other[count[(key >> (d * Bits)) & (Buckets - 1)]++] = key;
        }
        keys.swap(other);
    }
    for (std::size_t i = 0; i < n; ++i) values[i] = FromOrderedBits(keys[i]);
}

}  // namespace

TFloatArray SortedFloatArray(TFloatArray values)
{
    // A comparison sort wins below some thousands of values; NaN has no place in either order.
    const bool numbers = std::none_of(values.begin(), values.end(), [](double v) { return std::isnan(v); });
    if (values.size() >= 4096 && numbers)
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
