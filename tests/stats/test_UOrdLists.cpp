/*
 * Checks insertion, position search, bulk sorting, order statistics and quantiles on arrays of
 * doubles against simple references: tables worked by hand, std::sort, or a read from a sorted
 * copy. The selection tests share the value patterns built by SelectionCases. SortedWithNaNLast
 * sets the order they are judged by, and Same lets two NaN count as equal. Pseudo-random data come
 * from generators with fixed seeds, so a failing case comes back unchanged on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "stats/RealFunctions.h"
#include "stats/UOrdLists.h"

TEST(UOrdLists, InsertSortedKeepsTheArrayAscending)
{
    struct Case {
        TFloatArray before;
        double value;
        TFloatArray after;
    };
    // The cases cover a gap in the middle, both ends, an empty array and values already present.
    // Duplicates are kept: 5 put into 1 5 9 gives four elements, not three.
    const Case cases[] = {
        {{1, 5, 9}, 4, {1, 4, 5, 9}}, {{1, 5, 9}, 0, {0, 1, 5, 9}}, {{1, 5, 9}, 10, {1, 5, 9, 10}},
        {{}, 3, {3}},                 {{1, 5, 9}, 5, {1, 5, 5, 9}}, {{1, 5, 9}, 9, {1, 5, 9, 9}},
    };
    for (const Case& c : cases) {
        TFloatArray array = c.before;
        InsertSorted(array, c.value);
        EXPECT_EQ(array, c.after) << c.value;
    }
}

TEST(UOrdLists, FindPositionInLongArraysUsesTheBisectionCorrectly)
{
    TFloatArray array;
    for (int i = 0; i < 100; ++i) array.push_back(2.0 * i);  // 0, 2, .., 198
    struct Case {
        double x;
        int position;
    };
    // The expected position is the index of the first element not less than x, which equals the
    // number of smaller elements. Element i is 2i, so 97 and 98 both give 49, 150.1 gives 76
    // because 150 sits at 75, and 199 gives 100, one past the end.
    const Case cases[] = {{-1, 0}, {0, 0}, {0.5, 1}, {3, 2}, {97, 49}, {98, 49}, {150.1, 76}, {197, 99}, {198, 99}, {199, 100}};
    for (const Case& c : cases) EXPECT_EQ(FindPosition(array, c.x), c.position) << c.x;
    EXPECT_EQ(FindPosition(TFloatArray{}, 5), 0);
}

TEST(UOrdLists, RandomInsertionsGiveTheSortedSequence)
{
    TFloatArray array;
    std::vector<double> values;
    unsigned seed = 12345;
    for (int i = 0; i < 500; ++i) {
        // Unsigned arithmetic wraps instead of overflowing, so the sequence is well defined and
        // repeats from the same seed.
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator have short periods, so eight are dropped. 500 draws
        // from only 1000 possible values make repeats likely, which exercises insertion next to
        // equal elements.
        const double value = static_cast<double>((seed >> 8) % 1000) / 10.0;
        values.push_back(value);
        InsertSorted(array, value);
    }
    std::sort(values.begin(), values.end());
    EXPECT_EQ(array, values);
}

TEST(UOrdLists, QuantileInterpolatesBetweenNeighbours)
{
    const TFloatArray four{1, 2, 3, 4};
    struct Case {
        TFloatArray array;
        double p;
        long double expected;
    };
    // The quantile sits at p * (n - 1), counted from 0, and is interpolated linearly. For 0.25
    // over four values that is 0.75, hence 1 + 0.75 = 1.75; for 0.9 over 10 and 20 it is 10 + 0.9
    // * 10 = 19. Both ends of [0, 1] are allowed and give the first and last element.
    const Case cases[] = {
        {four, 0.5, 2.5L},   {four, 0.25, 1.75L}, {four, 0, 1},      {four, 1, 4},
        {four, 1.0 / 3, 2},  {{10, 20}, 0.9, 19}, {{5, 5, 5}, 0.3, 5},
    };
    for (const Case& c : cases) EXPECT_NEAR(Quantile(c.array, c.p), c.expected, 1e-12L) << c.p;
}

TEST(UOrdLists, QuantileRefusesWhatHasNoQuantile)
{
    const TFloatArray four{1, 2, 3, 4};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        TFloatArray array;
        double p;
    };
    // A single element is refused just like an empty array, so at least two values are needed. NaN
    // has its own case because every ordered comparison with it is false: a test such as p < 0 ||
    // p > 1 would let it through.
    const Case cases[] = {{{7}, 0.5}, {{}, 0.5}, {four, -0.01}, {four, 1.01}, {four, nan}};
    for (const Case& c : cases) {
        EXPECT_EQ(Quantile(c.array, c.p), static_cast<long double>(OrdListMissingValue));
        EXPECT_TRUE(IsMissingValue(Quantile(c.array, c.p)));
    }
    // The largest p below 1 stays inside the array.
    EXPECT_NEAR(Quantile(four, std::nextafter(1.0, 0.0)), 4, 1e-12L);
}

// Long arrays are sorted by the bits of their numbers: every kind of double must land where a
// comparison sort puts it (0 and -0 compare equal, so only their values are compared).
TEST(UOrdLists, SortedFloatArrayOfLongArraysIsTheComparisonSort)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const struct {
        const char* name;
        std::vector<double> pattern;
        bool spread = true;  // each value times a factor of its own
    } cases[] = {
        {"both signs, zeros, infinities, subnormals",
         {3.5, -3.5, 0.0, -0.0, inf, -inf, tiny, -tiny, 1e308, -1e308, 1e-300, 2.0 / 3, -2.0 / 3, 42, 42}},
        {"only negative", {-1, -2.5, -1e10, -7, -1e-10}},
        {"one value", {5}},
        {"whole numbers of one exponent", {1024, 1025, 1100, 2047}},
        {"only the last bits differ", {1, std::nextafter(1.0, 2.0), 1 + 7 * std::numeric_limits<double>::epsilon()}, false},
        {"two values", {-0.5, 0.25}, false},
    };
    for (const auto& c : cases) {
        TFloatArray values;
        unsigned seed = 2024;
        for (int i = 0; i < 10000; ++i) {
            seed = seed * 1103515245u + 12345u;
            const double base = c.pattern[(seed >> 8) % c.pattern.size()];
            // The factor runs from 1 to 1.096 in steps of 0.001, so even 1e308 stays finite. With
            // spread false the pattern values are kept bit for bit; a factor would destroy the
            // cases whose numbers differ only in the last bits or take just two values.
            values.push_back(c.spread && std::isfinite(base) && base != 0 ? base * (1 + ((seed >> 4) % 97) * 1e-3) : base);
        }
        TFloatArray expected = values;
        std::sort(expected.begin(), expected.end());
        const TFloatArray sorted = SortedFloatArray(values);
        // The sizes must match before the loop indexes both arrays, hence ASSERT. The ASSERT
        // inside the loop ends the test at the first wrong element instead of printing up to 10000
        // messages.
        ASSERT_EQ(sorted.size(), expected.size()) << c.name;
        for (std::size_t i = 0; i < sorted.size(); ++i)
            ASSERT_TRUE(sorted[i] == expected[i]) << c.name << " at " << i << ": " << sorted[i] << " against " << expected[i];
    }
}

namespace {
// The straightforward way: a sorted copy, NaN after every number, read where asked.
TFloatArray SortedWithNaNLast(TFloatArray values)
{
    // With plain < a NaN would count as equivalent to every number, which breaks the strict weak
    // ordering std::sort requires and makes its behaviour undefined. The second clause puts
    // numbers before NaN and leaves two NaN equivalent.
    std::sort(values.begin(), values.end(),
              [](double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); });
    return values;
}

// NaN is unequal to itself, so two NaN need the second half. Zeros of different sign already match
// by ==, so their order among each other is not tested.
bool Same(long double a, long double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

struct TSelectionCase {
    std::string name;
    TFloatArray values;
};

// Value patterns at sizes around the point where selection stops sorting a copy: the order,
// duplicates, far outliers, NaN, infinities and ranges too wide or too narrow to divide.
std::vector<TSelectionCase> SelectionCases()
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min();
    std::vector<TSelectionCase> cases = {{"empty", {}}, {"one value", {4.5}}, {"two values", {3, -1}},
                                         {"three values", {2, 9, -4}}, {"four values", {4, 1, 3, 2}}};
    const std::size_t sizes[] = {5, 511, 512, 513, 1000, 4097, 20000};
    for (const std::size_t n : sizes) {
        unsigned seed = 777 + static_cast<unsigned>(n);
        const auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            // The result is at least 0 and below 1, at most 1000002 / 1000003. Hence floor(7 * u)
            // stays within 0..6 and the exponent in spread within -300..299.
            return static_cast<double>((seed >> 8) % 1000003) / 1000003.0;
        };
        TFloatArray uniform(n), equal(n, 2000.3), duplicates(n), large(n), outlier(n), spread(n), withNaN(n),
            infinite(n), wide(n), narrow(n), ascending(n), descending(n), zeros(n), zerosAndPowers(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double u = next();
            uniform[i] = 200 * u - 50;
            duplicates[i] = std::floor(7 * u);
            large[i] = (u - 0.5) * 1e300;
            outlier[i] = i == n / 3 ? 1e12 : u;
            spread[i] = std::ldexp(1.0, static_cast<int>(u * 600) - 300);
            withNaN[i] = i % 9 == 4 ? nan : u;
            // Every eleventh element from index 2 is infinite, with the sign taken from the parity
            // of the index: -inf at 2, inf at 13, -inf at 24.
            infinite[i] = i % 11 == 2 ? (i % 2 ? inf : -inf) : u;
            // The distance between smallest and largest can approach 3.4e308, beyond the largest
            // double, so a range found by subtraction may become infinite.
            wide[i] = i % 2 ? u * 1.7e308 : -u * 1.7e308;
            // These are multiples 0 to 99 of the smallest subnormal. The reciprocal of so small a
            // range overflows, so scaling by it cannot work.
            narrow[i] = tiny * std::floor(u * 100);
            ascending[i] = static_cast<double>(i) * 0.5;
            descending[i] = -static_cast<double>(i);
            zeros[i] = i % 2 ? 0.0 : -0.0;
            zerosAndPowers[i] = i % 4 == 0 ? 0.0 : i % 4 == 1 ? -0.0 : spread[i];
        }
        const std::string size = " of " + std::to_string(n);
        // The first pair fixes the element type of the list; the braces after it are converted to
        // that type.
        for (auto [name, values] : {std::pair{"uniform", uniform}, {"all equal", equal}, {"duplicates", duplicates},
                                    {"large values", large}, {"a far outlier", outlier}, {"exponents apart", spread},
                                    {"NaN among them", withNaN}, {"infinities", infinite}, {"the widest range", wide},
                                    {"subnormal", narrow}, {"ascending", ascending}, {"descending", descending},
                                    {"zeros of both signs", zeros}, {"zeros and powers", zerosAndPowers}})
            cases.push_back({name + size, values});
    }
    cases.push_back({"only NaN", TFloatArray(600, nan)});
    return cases;
}
}  // namespace

TEST(UOrdLists, OrderStatisticsAreTheSortedCopysValues)
{
    for (const TSelectionCase& c : SelectionCases()) {
        const TFloatArray sorted = SortedWithNaNLast(c.values);
        const std::size_t n = c.values.size();
        // Positions come unsorted, with repeats (n - 5 is 0 again at n = 5) and past the end. For
        // n below 5, n - 5 wraps to a huge std::size_t, as does n - 1 for an empty array; such
        // positions expect OrdListMissingValue.
        std::vector<std::size_t> few = {0, 3, n / 2, n - 5, n - 1, n, n + 10, 1};
        std::vector<std::size_t> many;  // more than are worth searching for one by one
        // Testing before decrementing lets the unsigned index run down to 0 without wrapping past
        // it. The list is descending: 2858 positions for n = 20000, just position 0 for n = 5, and
        // none for the empty array, which must then give an empty result.
        for (std::size_t i = n; i-- > 0;) if (i % 7 == 0) many.push_back(i);
        for (const std::vector<std::size_t>& positions : {few, many}) {
            const std::vector<double> found = OrderStatistics(c.values, positions);
            ASSERT_EQ(found.size(), positions.size()) << c.name;
            for (std::size_t i = 0; i < positions.size(); ++i) {
                const double expected = positions[i] < n ? sorted[positions[i]] : OrdListMissingValue;
                EXPECT_TRUE(Same(found[i], expected))
                    << c.name << " at " << positions[i] << ": " << found[i] << " against " << expected;
            }
        }
    }
}

TEST(UOrdLists, QuantilesAreTheSortedArraysQuantiles)
{
    const double ps[] = {0.5, 0, 1, 0.05, 0.95, 0.25, 0.75, 0.01, 1.0 / 3, std::nextafter(1.0, 0.0),
                         -0.1, 1.1, std::numeric_limits<double>::quiet_NaN()};
    for (const TSelectionCase& c : SelectionCases()) {
        const TFloatArray sorted = SortedWithNaNLast(c.values);
        // Results must come back in the order of ps, which is unsorted and ends with three values
        // that are no valid probability. The comparison has no tolerance, so Quantiles must reach
        // the very numbers Quantile gives on the sorted copy, including NaN and the missing mark.
        const std::vector<long double> found = Quantiles(c.values, ps);
        ASSERT_EQ(found.size(), std::size(ps)) << c.name;
        for (std::size_t i = 0; i < std::size(ps); ++i)
            EXPECT_TRUE(Same(found[i], Quantile(sorted, ps[i])))
                << c.name << " p " << ps[i] << ": " << found[i] << " against " << Quantile(sorted, ps[i]);
    }
}
