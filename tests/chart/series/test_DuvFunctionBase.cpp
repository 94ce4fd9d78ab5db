// The function framework: single results, periods by points and by X range, moving windows and
// several sources, seen through a function that sums its values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/engine/AxisPanel.h"
#include "chart/series/BubbleCh.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/NumText.h"
#include "support_FunctionTest.h"
#include "support_SeriesTest.h"

using namespace functiontest;
using namespace seriestest;

namespace {

// Overrides only the reduction of one array. Grouping, matching of sources and the placing of X
// stay with the base class, and the sum reveals which points were handed over: 1 + 2 + 3 = 6.
class TSumFunction : public TDuvFunction {
public:
    explicit TSumFunction(TComponent* owner = nullptr) : TDuvFunction(owner) {}
    double CalculateArray(std::vector<double>& values) override
    {
        // An empty array sums to 0, which is why ranges without points show up as zeros in the
        // tests below, and not as null points.
        double sum = 0;
        for (double v : values) sum += v;
        return sum;
    }
};

// A sum that counts its recalculations.
class TCountedSum : public TSumFunction {
public:
    int Refills = 0;
    // The base class enters here once for each recalculation, so counting at this place counts
    // refills. The call must be passed on, or the output would stay without results.
    void CalculateFromSources(TChartSeries* source) override
    {
        ++Refills;
        TSumFunction::CalculateFromSources(source);
    }
};

// The product of the values; nothing to multiply has no defined value.
class TProductFunction : public TDuvFunction {
public:
    TProductFunction() : TDuvFunction(nullptr) {}
    double CalculateArray(std::vector<double>& values) override
    {
        // NaN is how a reduction says that it has no value; the framework turns it into a null
        // point.
        if (values.empty()) return std::nan("");
        double product = 1;
        for (double v : values) product *= v;
        return product;
    }
};

// The same sum over a sliding window instead of separate groups: the points 1 to 5 with a period
// of 3 give 6, 9 and 12 from overlapping windows, where groups give only 6.
class TMovingSum : public TDuvMovingFunction {
public:
    explicit TMovingSum(TComponent* owner = nullptr) : TDuvMovingFunction(owner) {}
    double CalculateArray(std::vector<double>& values) override
    {
        double sum = 0;
        for (double v : values) sum += v;
        return sum;
    }
};

// Every series is created with the fixture's chart as its owner, so the tests don't free series or
// attached functions themselves, except where a loop creates many.
class DuvFunctionBaseTest : public ::testing::Test {
protected:
    // Runs before each test body, so the series modules are started before a test creates its
    // first series. The chart member is already constructed by then.
    void SetUp() override { StartSeriesModules(); }

    // A source with X 1..count (or the given X) and Y = X, and an output fed by the function.
    template <class OutputClass = TLineSeries>
    TChartSeries* Output(TDuvFunction* function, const std::vector<double>& xs)
    {
        auto* source = new TLineSeries(&chart);
        source->SetParentChart(&chart);
        // Y equals X, so a sum can be traced back to the points that went into it.
        for (double x : xs) source->AddPointXY(x, x);
        auto* output = new OutputClass(&chart);
        output->SetParentChart(&chart);
        output->SetDataSource(source);
        // The function is attached last, when the source is filled and connected. The output is
        // then read straight away, without a call to Recalculate.
        output->SetFunction(function);
        return output;
    }

    TTestChart chart;
};

std::vector<double> OneTo(int count)
{
    std::vector<double> xs;
    for (int i = 1; i <= count; ++i) xs.push_back(i);
    return xs;
}

TEST_F(DuvFunctionBaseTest, PeriodZeroGivesTwoEndsOnALineAndTheMiddleOnABar)
{
    // Period 0 takes all points as one group, 1 + ... + 10 = 55. A line needs two points to be
    // visible and gets them at the first and last X; a bar gets one in the middle, (1 + 10) / 2 =
    // 5.5.
    EXPECT_EQ(PointsOf(*Output(new TSumFunction, OneTo(10))), (Points{{1, 55}, {10, 55}}));
    EXPECT_EQ(PointsOf(*Output<TBarSeries>(new TSumFunction, OneTo(10))), (Points{{5.5, 55}}));
}

TEST_F(DuvFunctionBaseTest, PeriodsOfPointsLeaveATrailingShortGroupOut)
{
    // Ten points make the groups 1-3, 4-6 and 7-9, and point 10 is left over. The alignment moves
    // only the X of a result, to the first, last or middle point of its group; the sums stay 6, 15
    // and 24.
    const struct {
        TFunctionPeriodAlign align;
        Points expected;
    } cases[] = {
        {paFirst, {{1, 6}, {4, 15}, {7, 24}}},
        {paLast, {{3, 6}, {6, 15}, {9, 24}}},
        {paCenter, {{2, 6}, {5, 15}, {8, 24}}},
    };
    for (const auto& c : cases) {
        auto* function = new TSumFunction;
        function->StorePeriod(3);
        function->SetPeriodAlign(c.align);
        EXPECT_EQ(PointsOf(*Output(function, OneTo(10))), c.expected) << c.align;
    }
}

TEST_F(DuvFunctionBaseTest, RangesStartAtTheFirstXAndEmptyRangesGiveZero)
{
    auto* function = new TSumFunction;
    function->StorePeriod(10);
    function->SetPeriodStyle(psRange);
    function->SetPeriodAlign(paLast);
    // The ranges are [0, 10), [10, 20) and [20, 30). With the last alignment a result stands a
    // thousandth of the period before the end of its range: 30 - 0.01 = 29.99.
    const Points points = PointsOf(*Output(function, {0, 1, 25, 26}));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[0].second, 1);
    EXPECT_DOUBLE_EQ(points[1].second, 0);
    EXPECT_DOUBLE_EQ(points[2].first, 29.99);
    EXPECT_DOUBLE_EQ(points[2].second, 51);
}

TEST_F(DuvFunctionBaseTest, MovingWindowsNeedAWholeWindow)
{
    auto* moving = new TMovingSum;
    moving->SetPeriod(3);
    // A window of 3 fits into ten points 10 - 3 + 1 = 8 times. The first result stands at X 3,
    // since a moving function aligns to the last point by default.
    EXPECT_EQ(Output(moving, OneTo(10))->PointCount(), 8);
    EXPECT_DOUBLE_EQ(Output(moving, OneTo(10))->GetXValue(0), 3);
    auto* short_ = new TMovingSum;
    short_->SetPeriod(3);
    // Two points never fill a window of three, and a partial window gives no result.
    EXPECT_EQ(Output(short_, OneTo(2))->PointCount(), 0);
}

TEST_F(DuvFunctionBaseTest, SeveralSourcesByIndexAndByX)
{
    auto* a = new TLineSeries(&chart);
    auto* b = new TLineSeries(&chart);
    for (int i = 0; i < 5; ++i) a->AddPointXY(i, 1);
    for (int i = 0; i < 7; ++i) b->AddPointXY(i * 2, 10);
    auto* output = new TLineSeries(&chart);
    for (auto* s : {a, b, output}) s->SetParentChart(&chart);
    output->AddDataSource(a);
    output->AddDataSource(b);
    auto* function = new TSumFunction;
    output->SetFunction(function);
    // By index the longer source decides the count and the X. At index 0 both add up to 11; at
    // index 6 only b has a point, so the result is its 10 at X 12.
    ASSERT_EQ(output->PointCount(), 7);
    EXPECT_DOUBLE_EQ(output->GetXValue(6), 12);
    EXPECT_DOUBLE_EQ(output->GetYValue(0), 11);
    EXPECT_DOUBLE_EQ(output->GetYValue(6), 10);

    // The setter recalculates at once. By X the output holds the union of both sources: 0, 1, 2,
    // 3, 4, 6, 8, 10 and 12, nine values.
    function->SetCalcByValue(true);
    // X 0, 2, 4 are in both; 1, 3 only in a; 6 .. 12 only in b: null points.
    ASSERT_EQ(output->PointCount(), 9);
    int nulls = 0;
    for (int i = 0; i < output->PointCount(); ++i) nulls += output->IsNullPoint(i);
    EXPECT_EQ(nulls, 6);
    // With null points left out, only the X values found in both sources remain: 0, 2 and 4.
    function->SetIncludeNulls(false);
    EXPECT_EQ(output->PointCount(), 3);
}

TEST_F(DuvFunctionBaseTest, ANegativePeriodIsRefusedAndKeepsTheOldOne)
{
    TSumFunction function;
    function.SetPeriod(2);
    EXPECT_THROW(function.SetPeriod(-1), ChartException);
    // NaN needs a check of its own, because a comparison such as period < 0 is false for it.
    EXPECT_THROW(function.SetPeriod(std::nan("")), ChartException);
    // Both refusals must come before anything is stored, so the earlier 2 survives them.
    EXPECT_DOUBLE_EQ(function.Period(), 2);
}

TEST_F(DuvFunctionBaseTest, PeriodsByPointsAndByRangeWithEachAlignment)
{
    // Points X 1..10 (Y = X) by points; X 0, 1, 25, 26 (Y = X) by ranges of 10.
    const struct {
        TFunctionPeriodStyle style;
        double period;
        TFunctionPeriodAlign align;
        std::vector<double> xs;
        // A few rows traced: 3.5 rounds to 4, so nine points give 1 + 2 + 3 + 4 = 10 and 5 + 6 + 7
        // + 8 = 26, and point 9 is left over. Ranges of 2 from 0.5 put 2.5 into the second range,
        // since a range excludes its end: 0.5 + 1 = 1.5, then 2.5 + 3 = 5.5, then 5 alone.
        Texts expected;
    } cases[] = {
        {psNumPoints, 3, paFirst, OneTo(10), {"1:6", "4:15", "7:24"}},
        {psNumPoints, 3, paCenter, OneTo(10), {"2:6", "5:15", "8:24"}},
        {psNumPoints, 3, paLast, OneTo(10), {"3:6", "6:15", "9:24"}},
        // 2.5 rounds to 2 (halves to even), 3.5 to 4.
        {psNumPoints, 2.5, paFirst, OneTo(5), {"1:3", "3:7"}},
        {psNumPoints, 3.5, paLast, OneTo(9), {"4:10", "8:26"}},
        {psNumPoints, 10, paFirst, OneTo(10), {"1:55"}},
        {psNumPoints, 11, paFirst, OneTo(10), {}},
        {psRange, 10, paFirst, {0, 1, 25, 26}, {"0:1", "10:0", "20:51"}},
        {psRange, 10, paCenter, {0, 1, 25, 26}, {"4.995:1", "14.995:0", "24.995:51"}},
        {psRange, 10, paLast, {0, 1, 25, 26}, {"9.99:1", "19.99:0", "29.99:51"}},
        // Ranges start at the first X, not at a rounded boundary; the last partial one counts.
        {psRange, 2, paFirst, {0.5, 1, 2.5, 3, 5}, {"0.5:1.5", "2.5:5.5", "4.5:5"}},
    };
    for (const auto& c : cases) {
        auto* function = new TSumFunction;
        // The settings are made before the function has an output, so the first calculation
        // already sees all three together.
        function->StorePeriod(c.period);
        function->SetPeriodStyle(c.style);
        function->SetPeriodAlign(c.align);
        EXPECT_EQ(Shown(*Output(function, c.xs)), c.expected) << c.style << " " << c.period << " " << c.align;
    }
}

TEST_F(DuvFunctionBaseTest, APeriodOfUnderHalfAPointCountsAsOnePoint)
{
    // All three round to 0 points, and a period of 0 would mean the whole source. A small period
    // that is not zero must therefore count as 1, which returns every point by itself.
    for (double period : {0.5, 0.2, 1e-300}) {
        auto* function = new TSumFunction;
        function->StorePeriod(period);
        EXPECT_EQ(Shown(*Output(function, {1, 2, 3})), (Texts{"1:1", "2:2", "3:3"})) << period;
        auto* moving = new TMovingSum;
        moving->StorePeriod(period);
        EXPECT_EQ(Shown(*Output(moving, {1, 2, 3})), (Texts{"1:1", "2:2", "3:3"})) << period;
    }
}

TEST_F(DuvFunctionBaseTest, APeriodBeyondEveryCountGivesNoResult)
{
    // None of these fits into a 32-bit int, where 2147483647 is the largest value, and converting
    // such a double to int is undefined in C++. The period must be limited before it is used as a
    // count.
    const double huge[] = {std::numeric_limits<double>::infinity(), 1e300, 3e9};
    for (double period : huge)
        for (TFunctionPeriodStyle style : {psNumPoints, psRange}) {
            auto* function = new TSumFunction;
            function->SetPeriod(period);
            function->SetPeriodStyle(style);
            const TChartSeries* output = Output(function, OneTo(5));
            // A finite range this wide holds all five points, 1 + ... + 5 = 15. Its X follows the
            // centre alignment: the first X, 1, plus half the period less a thousandth of it. An
            // infinite range gives no result at all.
            if (style == psRange && std::isfinite(period))
                EXPECT_EQ(Shown(*output), (Texts{FloatToStr(1 + period / 2 - 0.0005 * period) + ":15"})) << period;
            else
                EXPECT_EQ(output->PointCount(), 0) << period << " " << style;
            auto* moving = new TMovingSum;
            moving->StorePeriod(period);
            EXPECT_EQ(Output(moving, OneTo(5))->PointCount(), 0) << period;
        }
}

TEST_F(DuvFunctionBaseTest, ARangeTooSmallToMoveTheBoundaryEndsAtTheNextPoint)
{
    // 1e-20 cannot move 1e6: each distinct X makes a range of its own, the last takes the rest.
    auto* function = new TSumFunction;
    // In double arithmetic 1e6 + 1e-20 is still 1e6, so a loop that only added the period would
    // never advance. Ending the range at the next distinct X keeps it moving; the two points at
    // 1e6 share a range and sum to 2000000.
    function->StorePeriod(1e-20);
    function->SetPeriodStyle(psRange);
    function->SetPeriodAlign(paFirst);
    EXPECT_EQ(Shown(*Output(function, {1e6, 1e6, 2e6, 3e6})), (Texts{"1000000:2000000", "2000000:2000000", "3000000:3000000"}));
}

TEST_F(DuvFunctionBaseTest, EmptyRangesStopAddingZerosAtTheirLimit)
{
    // A million-point gap of empty ranges for each of two gaps: the first fills the limit, the
    // second is jumped over, and the last point still gets its result.
    auto* function = new TSumFunction;
    function->StorePeriod(1);
    function->SetPeriodStyle(psRange);
    function->SetPeriodAlign(paFirst);
    // Between 0 and this X lie MaxEmptyRanges + 9 empty ranges of width 1, nine more than may be
    // written as zeros.
    const double far = TDuvFunction::MaxEmptyRanges + 10.0;
    // The gap up to 1e15 would mean about 1e15 zeros without the limit. The value is still below
    // 2^53, so a period of 1 can move a boundary there.
    const TChartSeries* output = Output(function, {0, far, 1e15});
    // Three results with points plus the zeros up to the limit. Index 0 is the first point,
    // indexes 1 to MaxEmptyRanges are zeros, and the two far points follow directly after them.
    ASSERT_EQ(output->PointCount(), TDuvFunction::MaxEmptyRanges + 3);
    EXPECT_EQ(output->GetYValue(0), 0);
    EXPECT_EQ(output->GetXValue(TDuvFunction::MaxEmptyRanges + 1), far);
    EXPECT_EQ(output->GetYValue(TDuvFunction::MaxEmptyRanges + 1), far);
    EXPECT_EQ(output->GetXValue(TDuvFunction::MaxEmptyRanges + 2), 1e15);
    EXPECT_EQ(output->GetYValue(TDuvFunction::MaxEmptyRanges + 2), 1e15);
}

TEST_F(DuvFunctionBaseTest, XValuesThatAreNotNumbersEndTheRangeRoad)
{
    const double nan = std::nan("");
    auto* function = new TSumFunction;
    function->StorePeriod(1);
    function->SetPeriodStyle(psRange);
    TChartSeries* output = Output(function, {});
    auto* source = static_cast<TChartSeries*>(output->DataSource());
    // The order is switched off while the source is still empty, so the points keep the sequence
    // in which they are added, with the NaN values between the numbers.
    source->XValues()->SetOrder(loNone);
    for (double x : {nan, 1.0, nan, std::numeric_limits<double>::infinity(), 2.0}) source->AddPointXY(x, 1);
    // The point of the test is that the calculation ends. Comparisons with NaN are false, so a
    // loop that waits for an X to pass a boundary might otherwise never stop. How many results
    // come out is left open.
    EXPECT_GT(output->PointCount(), 0);
}

TEST_F(DuvFunctionBaseTest, MovingWindowsWithEachAlignment)
{
    const struct {
        TFunctionPeriodAlign align;
        // The windows are 1-3, 2-4 and 3-5. The sums are the same in each row, and only the point
        // of the window that lends its X differs.
        Texts expected;
    } cases[] = {
        {paFirst, {"1:6", "2:9", "3:12"}},
        {paCenter, {"2:6", "3:9", "4:12"}},
        {paLast, {"3:6", "4:9", "5:12"}},
    };
    for (const auto& c : cases) {
        auto* moving = new TMovingSum;
        moving->StorePeriod(3);
        moving->SetPeriodAlign(c.align);
        EXPECT_EQ(Shown(*Output(moving, OneTo(5))), c.expected) << c.align;
    }
    TMovingSum fresh;
    // These defaults differ from those of the plain function, which starts with a period of 0 and
    // the centre alignment.
    EXPECT_EQ(fresh.PeriodAlign(), paLast);
    EXPECT_EQ(fresh.Period(), 1);
    EXPECT_TRUE(fresh.SingleSourceOnly);
}

TEST_F(DuvFunctionBaseTest, IncludeNullsDecidesWhetherNullPointsCount)
{
    // Y 1..6 with the points 2 and 5 null.
    const struct {
        bool includeNulls;
        double period;
        // Null points keep their stored Y, so counting them gives 21 and leaving them out gives 21
        // - 2 - 5 = 14. With a period of 3 a skipped point still takes its place in the group: the
        // sums are 1 + 3 = 4 and 4 + 6 = 10, still at X 2 and 5.
        Texts expected;
    } cases[] = {
        {true, 0, {"1:21", "6:21"}},
        {false, 0, {"1:14", "6:14"}},
        {true, 3, {"2:6", "5:15"}},
        {false, 3, {"2:4", "5:10"}},
    };
    for (const auto& c : cases) {
        auto* function = new TSumFunction;
        function->StorePeriod(c.period);
        function->SetIncludeNulls(c.includeNulls);
        TChartSeries* output = Output(function, {});
        auto* source = static_cast<TChartSeries*>(output->DataSource());
        // The points arrive after the function was attached, and the output is read without a call
        // to Recalculate: changes in the source reach it by themselves.
        for (int i = 1; i <= 6; ++i) {
            if (i == 2 || i == 5)
                source->AddNullPointXY(i, i);
            else
                source->AddPointXY(i, i);
        }
        EXPECT_EQ(Shown(*output), c.expected) << c.includeNulls << " " << c.period;
    }
}

// Gives the tests two sources that differ in length and share only some X values, so that matching
// by index and matching by X lead to different results.
class DuvFunctionManyTest : public DuvFunctionBaseTest {
protected:
    // Source a: X 0..4, Y 1..5, labels "a0".."a4", point 1 null; source b: X 0, 2, .. 12, Y 10.
    TChartSeries* Both(TDuvFunction* function)
    {
        a = new TLineSeries(&chart);
        b = new TLineSeries(&chart);
        for (int i = 0; i < 5; ++i) {
            if (i == 1)
                a->AddNullPointXY(i, i + 1, "a1");
            else
                a->AddPointXY(i, i + 1, "a" + std::to_string(i));
        }
        for (int i = 0; i < 7; ++i) b->AddPointXY(i * 2, 10);
        TChartSeries* output = new TLineSeries(&chart);
        for (TChartSeries* s : {a, b, output}) s->SetParentChart(&chart);
        // The order of the two calls matters: at the same index the first source is visited first,
        // which decides whose label a result by X receives.
        output->AddDataSource(a);
        output->AddDataSource(b);
        output->SetFunction(function);
        return output;
    }

    static Texts Labels(const TChartSeries& series)
    {
        Texts labels;
        std::string label;
        for (int i = 0; i < series.PointCount(); ++i) {
            series.GetStoredLabel(i, label);
            labels.push_back(label);
        }
        return labels;
    }

    // Both sources are kept as members so that a test can change them after the output has been
    // built.
    TChartSeries* a = nullptr;
    TChartSeries* b = nullptr;
};

TEST_F(DuvFunctionManyTest, ByIndexTheLongestSourceGivesXAndLabels)
{
    const struct {
        bool includeNulls;
        // Index 1 shows the rules together: the X is 2, from the longer b, although a has 1 there.
        // The null point of a adds its stored 2 to give 12, or nothing to leave 10.
        Texts expected;
    } cases[] = {
        {true, {"0:11", "2:12", "4:13", "6:14", "8:15", "10:10", "12:10"}},
        {false, {"0:11", "2:10", "4:13", "6:14", "8:15", "10:10", "12:10"}},
    };
    for (const auto& c : cases) {
        auto* function = new TSumFunction;
        function->SetIncludeNulls(c.includeNulls);
        const TChartSeries* output = Both(function);
        EXPECT_EQ(Shown(*output), c.expected);
        // Labels come from the reference, b, which has none.
        EXPECT_EQ(Labels(*output), Texts(7, ""));
    }
}

TEST_F(DuvFunctionManyTest, ByIndexASourceWithoutThePointContributesNothing)
{
    // A product over a (5 points) and b (7 points): past a's end only b's 10 remains.
    auto* function = new TProductFunction;
    TChartSeries* output = Both(function);
    // The products are 1 * 10 to 5 * 10. If the missing points of a counted as 0, the last two
    // results would be 0 instead of 10.
    EXPECT_EQ(Shown(*output), (Texts{"0:10", "2:20", "4:30", "6:40", "8:50", "10:10", "12:10"}));
    // Nothing to multiply at all: a null point.
    b->SetNull(1);
    // Now index 1 is null in both sources, so the product gets an empty array and returns NaN. The
    // setter recalculates, so the change made to b just before is included.
    function->SetIncludeNulls(false);
    EXPECT_EQ(Shown(*output)[1], "2:null");
}

TEST_F(DuvFunctionManyTest, ByXOneResultPerDistinctXWithLabelsAndNullPoints)
{
    const struct {
        bool includeNulls;
        Texts expected;
        // X 4 follows the same rule as X 2: b reaches it at index 2, before a does at index 4, so
        // the result is made without the label "a4". X 0 stands at index 0 in both, and a comes
        // first, so "a0" is kept.
        Texts labels;
    } cases[] = {
        // a holds 0..4, b 0..12 by twos: 0, 2, 4 are in both. A label goes with the X of its
        // own candidate: a's "a2" is at index 2, where b's candidate is 4.
        {true,
         {"0:11", "1:null", "2:13", "3:null", "4:15", "6:null", "8:null", "10:null", "12:null"},
         {"a0", "a1", "", "a3", "", "", "", "", ""}},
        {false, {"0:11", "2:13", "4:15"}, {"a0", "", ""}},
    };
    for (const auto& c : cases) {
        auto* function = new TSumFunction;
        // By X this setting decides about a value that some source lacks: it becomes a null point
        // when the setting is on and is left out when it is off.
        function->SetIncludeNulls(c.includeNulls);
        function->SetCalcByValue(true);
        const TChartSeries* output = Both(function);
        EXPECT_EQ(Shown(*output), c.expected) << c.includeNulls;
        EXPECT_EQ(Labels(*output), c.labels) << c.includeNulls;
    }
}

TEST_F(DuvFunctionManyTest, ByXFindsTheFirstPointOfAnXInUnsortedSources)
{
    auto* function = new TSumFunction;
    function->SetCalcByValue(true);
    TChartSeries* output = Both(function);
    // Without an order new points go to the end, so X can no longer be found on the assumption of
    // rising values.
    for (auto* s : {a, b}) s->XValues()->SetOrder(loNone);
    // b gains a second point at X 4 and an earlier X after its end.
    b->AddPointXY(4, 100);
    b->AddPointXY(-1, 5);
    function->SetIncludeNulls(false);
    // At X 4 the result is 5 + 10 = 15: the later point of b with Y 100 is ignored because only
    // the first point of an X counts. X -1 exists in b alone and is left out.
    EXPECT_EQ(Shown(*output), (Texts{"0:11", "2:13", "4:15"}));
}

// The by-X road worked out by hand: one result per distinct X where it first occurs (the lowest
// index, then the first source), summing the first point of that X in every source; a source
// without it makes the result a null point. Results stand in the output's order of X.
Texts ByXByHand(const std::vector<Points>& sources, bool includeNulls, TChartListOrder order)
{
    struct TResult {
        double x, y;
        bool null;
    };
    std::vector<TResult> results;
    std::size_t longest = 0;
    for (const Points& p : sources) longest = std::max(longest, p.size());
    // Candidates are visited by index and, within an index, by source. This sequence fixes the
    // order of the results on an output that does not sort.
    for (std::size_t t = 0; t < longest; ++t)
        for (std::size_t s = 0; s < sources.size(); ++s) {
            if (t >= sources[s].size()) continue;
            const double x = sources[s][t].first;
            // An X is already used if it stood at a lower index in any source, or at the same
            // index in an earlier source. NaN equals nothing, so each NaN is a candidate of its
            // own, while 0 and -0.0 count as one X.
            bool before = false;
            for (std::size_t s2 = 0; s2 < sources.size(); ++s2)
                for (std::size_t t2 = 0; t2 <= t && t2 < sources[s2].size(); ++t2)
                    if (sources[s2][t2].first == x && (t2 < t || s2 < s)) before = true;
            if (before) continue;
            double y = 0;
            // The sum runs on over the sources that do have the X, but one source without it is
            // enough to make the result null. A NaN is never found, not even in its own source, so
            // it always ends that way.
            bool everywhere = true;
            for (const Points& p : sources) {
                auto found = std::find_if(p.begin(), p.end(), [x](const auto& point) { return point.first == x; });
                if (found == p.end())
                    everywhere = false;
                else
                    y += found->second;
            }
            if (everywhere || includeNulls) results.push_back({x, y, !everywhere});
        }
    // An ordered output takes each result after the values it does not precede.
    std::vector<TResult> stored;
    for (const TResult& r : results) {
        std::size_t at = stored.size();
        // The comparison is strict, so results with an equal X keep the sequence in which they
        // were made. It is also false for NaN, so a NaN stays at the end where it arrives and
        // later values do not move past it.
        if (order != loNone)
            while (at > 0 && (order == loAscending ? stored[at - 1].x > r.x : stored[at - 1].x < r.x)) --at;
        stored.insert(stored.begin() + static_cast<std::ptrdiff_t>(at), r);
    }
    Texts shown;
    for (const TResult& r : stored) shown.push_back(FloatToStr(r.x) + ":" + (r.null ? std::string("null") : FloatToStr(r.y)));
    return shown;
}

TEST_F(DuvFunctionManyTest, ByXMatchesTheRoadWorkedOutByHand)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Y is the base plus the index, so a sum tells which points met. In the first case X 2 gives
    // 11 + 100 = 111 and X 3 gives 13 + 101 = 114, each from the first point of a repeated X.
    auto points = [](std::vector<double> xs, double base) {
        Points p;
        for (std::size_t i = 0; i < xs.size(); ++i) p.emplace_back(xs[i], base + static_cast<double>(i));
        return p;
    };
    const struct {
        const char* name;
        std::vector<Points> sources;
    } cases[] = {
        {"ascending with repeats", {points({1, 2, 2, 3, 5, 8}, 10), points({2, 3, 3, 4, 5}, 100)}},
        {"descending with repeats", {points({9, 7, 7, 7, 4, 4, 1}, 10), points({1, 4, 6, 7, 9, 10}, 100)}},
        {"both descending", {points({6, 5, 4, 3, 2, 1}, 10), points({6, 4, 4, 2, 0}, 100)}},
        {"scattered", {points({5, 1, 4, 1, 5, 9, 2, 6}, 10), points({3, 5, 8, 9, 7, 9, 3, 2}, 100)}},
        {"zero and minus zero", {points({-0.0, 1, 0}, 10), points({0, -0.0, 2}, 100)}},
        {"three sources", {points({3, 1, 2}, 10), points({2, 3}, 100), points({4, 3, 2, 1, 0}, 1000)}},
        {"x not a number", {points({1, nan, 2, nan}, 10), points({nan, 2, 1}, 100)}},
        {"an empty source", {points({2, 1}, 10), Points{}}},
    };
    for (const auto& c : cases)
        for (TChartListOrder order : {loAscending, loDescending, loNone})
            for (bool includeNulls : {true, false}) {
                auto* function = new TSumFunction;
                function->SetCalcByValue(true);
                function->SetIncludeNulls(includeNulls);
                // Suspended while sources and function are being connected, so that nothing is
                // calculated from a half-built set-up.
                function->SuspendRecalculation();
                TChartSeries* output = new TLineSeries(&chart);
                output->SetParentChart(&chart);
                output->XValues()->SetOrder(order);
                std::vector<TChartSeries*> sources;
                for (const Points& p : c.sources) {
                    auto* source = new TLineSeries(&chart);
                    source->SetParentChart(&chart);
                    // The sources must keep the sequence of the case, since the index of a point
                    // decides which candidate comes first.
                    source->XValues()->SetOrder(loNone);
                    for (const auto& [x, y] : p) source->AddPointXY(x, y);
                    output->AddDataSource(source);
                    sources.push_back(source);
                }
                output->SetFunction(function);
                // The flag is cleared directly and the one calculation is then asked for
                // explicitly, so the first result is made from the complete set of sources.
                function->RecalcSuspended = false;
                function->Recalculate();
                const Texts expected = ByXByHand(c.sources, includeNulls, order);
                EXPECT_EQ(Shown(*output), expected) << c.name << " order " << order << " nulls " << includeNulls;
                // Again, into the storage the first recalculation left, and after a source shrank.
                function->Recalculate();
                // The output already holds points now, so this catches results that are appended
                // to old ones or left over from them.
                EXPECT_EQ(Shown(*output), expected) << c.name << " again";
                // After the last point of the first source is removed, the expected values are
                // worked out again from the same shortened copy. Storage kept from the longer run
                // must not leak into the new results.
                if (!sources.empty() && sources[0]->PointCount() > 0) {
                    sources[0]->DeletePoint(sources[0]->PointCount() - 1);
                    std::vector<Points> shrunk = c.sources;
                    shrunk[0].pop_back();
                    function->Recalculate();
                    EXPECT_EQ(Shown(*output), ByXByHand(shrunk, includeNulls, order)) << c.name << " shrunk";
                }
                // Eight cases with three orders and two null settings make 48 rounds on one chart,
                // so each round removes its series before the next one adds its own.
                for (TChartSeries* source : sources) FreeComponent(source);
                FreeComponent(output);
            }
}

TEST_F(DuvFunctionBaseTest, ASetterGivenItsValueDoesNotRecalculateAndSuspendRefillsOnce)
{
    auto* function = new TCountedSum;
    Output(function, OneTo(4));
    // Taken after the output was connected, because that step already calculates. Only differences
    // from this count are checked.
    const int before = function->Refills;
    // The five values passed here are the defaults of a new function, so none of the calls changes
    // anything.
    function->SetPeriod(0);
    function->SetPeriodStyle(psNumPoints);
    function->SetPeriodAlign(paCenter);
    function->SetIncludeNulls(true);
    function->SetCalcByValue(false);
    EXPECT_EQ(function->Refills, before);

    function->SuspendRecalculation();
    function->SetPeriod(2);
    function->SetPeriodAlign(paFirst);
    function->SetIncludeNulls(false);
    EXPECT_EQ(function->Refills, before);
    function->ResumeRecalculation();
    // Three changes were made while suspended and lead to a single refill. With a period of 2 the
    // four points then give 1 + 2 = 3 at X 1 and 3 + 4 = 7 at X 3.
    EXPECT_EQ(function->Refills, before + 1);
    EXPECT_EQ(Shown(*function->OutputSeries()), (Texts{"1:3", "3:7"}));
    // With nothing suspended any more, a second resume must not refill again.
    function->ResumeRecalculation();
    EXPECT_EQ(function->Refills, before + 1);
}

TEST_F(DuvFunctionBaseTest, AssignCopiesTheFiveSettingsWithoutRecalculating)
{
    TSumFunction from;
    from.SetCalcByValue(true);
    from.SetIncludeNulls(false);
    from.SetPeriod(4);
    from.SetPeriodStyle(psRange);
    from.SetPeriodAlign(paLast);
    // Set to the opposite of the default, so that the last check can show that this flag is not
    // among the settings copied.
    from.PeriodEditable = false;
    auto* to = new TCountedSum;
    Output(to, OneTo(3));
    const int before = to->Refills;
    to->Assign(&from);
    // The output keeps its old results after the copy; the new settings take effect with the next
    // recalculation.
    EXPECT_EQ(to->Refills, before);
    EXPECT_TRUE(to->CalcByValue());
    EXPECT_FALSE(to->IncludeNulls());
    EXPECT_EQ(to->Period(), 4);
    EXPECT_EQ(to->PeriodStyle(), psRange);
    EXPECT_EQ(to->PeriodAlign(), paLast);
    EXPECT_TRUE(to->PeriodEditable);
}

TEST_F(DuvFunctionBaseTest, ResultsWithoutADefinedValueBecomeNullPoints)
{
    auto* function = new TProductFunction;
    function->StorePeriod(2);
    function->SetIncludeNulls(false);
    TChartSeries* output = Output(function, {});
    auto* source = static_cast<TChartSeries*>(output->DataSource());
    source->AddNullPointXY(1, 5);
    source->AddNullPointXY(2, 5);
    source->AddPointXY(3, 2);
    source->AddPointXY(4, 3);
    // The first pair holds only null points, so the product has nothing to multiply and its result
    // at X (1 + 2) / 2 = 1.5 is null. The second pair gives 2 * 3 = 6.
    EXPECT_EQ(Shown(*output), (Texts{"1.5:null", "3.5:6"}));
    // The NaN itself is not stored: a null point holds 0, so code that reads its Y still gets a
    // number.
    EXPECT_EQ(output->GetYValue(0), 0);
}

TEST_F(DuvFunctionBaseTest, TheValueSourceNamesTheListAFunctionReads)
{
    auto* function = new TSumFunction;
    TChartSeries* output = Output(function, OneTo(3));
    // The name is matched here without regard to case, unlike in the subset function, which wants
    // it exact. A name that matches no list falls back to the Y values.
    output->MandatoryList()->SetValueSource("x");
    EXPECT_EQ(function->SourceValues(static_cast<TChartSeries*>(output->DataSource())),
              static_cast<TChartSeries*>(output->DataSource())->XValues());
    output->MandatoryList()->SetValueSource("nothing");
    EXPECT_EQ(function->SourceValues(static_cast<TChartSeries*>(output->DataSource())),
              static_cast<TChartSeries*>(output->DataSource())->YValues());
}

TEST_F(DuvFunctionBaseTest, TheGallerySetUpFeedsTheLastSeriesFromTheOneBefore)
{
    auto* source = new TLineSeries(&chart);
    auto* output = new TLineSeries(&chart);
    for (auto* s : {source, output}) s->SetParentChart(&chart);
    source->AddPointXY(1, 2);
    auto* function = new TSumFunction;
    function->SetUpInGallery(&chart);
    EXPECT_EQ(output->Function(), function);
    EXPECT_EQ(output->DataSource(), source);
    // The source has a single point, yet a line with period 0 still gets two results, for the
    // first and the last X, which are the same here.
    EXPECT_EQ(output->PointCount(), 2);
}

}  // namespace

// Results written in place must be the points the one-point road gives (a line whose handler
// sees each point takes that road): in order or not, with results that are no numbers, onto a
// line that already holds points, crosswise, over more than one block, and on a line with a
// list of its own beyond X and Y.
TEST_F(DuvFunctionBaseTest, ResultsWrittenInPlaceAreThePointsAddedOneAtATime)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> many, manyValues;
    for (int i = 0; i < 3000; ++i) {
        // One X far back in the sequence, so a check of the order that looked only at the
        // beginning would miss it. Every seventh value is NaN, which spreads null points over the
        // whole run.
        many.push_back(i == 2500 ? 17.5 : i);
        manyValues.push_back(i % 7 == 3 ? nan : i * 0.5);
    }
    std::vector<double> odd, oddValues;
    for (int i = 0; i < 2051; ++i) {
        // The fault is the next to last X, 2047.5 after 2048, and the only NaN is the very last
        // value. Both lie in the final few results of a run with an odd count.
        odd.push_back(i == 2049 ? 2047.5 : i);
        oddValues.push_back(i == 2050 ? nan : i);
    }
    const struct {
        const char* name;
        std::vector<double> held;  // X of points the line holds first (Y = 1)
        std::vector<double> positions, values;
        // When this is false, positions and values change places: the values become X and the
        // positions become Y.
        bool asGiven;
        TChartListOrder order;
    } cases[] = {
        {"ascending", {}, {1, 2, 3, 4}, {5, 6, 7, 8}, true, loAscending},
        {"descending into an ascending line", {}, {4, 3, 2, 1}, {5, 6, 7, 8}, true, loAscending},
        {"no numbers become null points", {}, {1, 2, 3}, {nan, 6, nan}, true, loAscending},
        {"after points held, some earlier", {2, 5}, {3, 4, 6}, {1, 2, 3}, true, loAscending},
        {"crosswise: the values are X", {}, {1, 2, 3}, {9, 7, 8}, false, loAscending},
        {"a descending line", {}, {3, 2, 2, 4}, {1, 2, 3, 4}, true, loDescending},
        {"a line without order", {}, {3, 1, 2}, {1, 2, 3}, true, loNone},
        {"an X out of order in a later block", {}, many, manyValues, true, loAscending},
        {"no numbers as X", {}, {1, nan, 0}, {1, 2, 3}, true, loAscending},
        // The checks take two results at a time: a fault in either lane or in the odd rest.
        {"an X out of order in the odd rest", {}, {0, 1, 2, 1.5}, {1, 2, 3, 4}, true, loAscending},
        {"an X out of order in a second lane", {}, {0, 1, 2, 3, 2.5}, {1, 2, 3, 4, 5}, true, loAscending},
        {"a descending line broken in the odd rest", {}, {9, 8, 7, 7.5}, {1, 2, 3, 4}, true, loDescending},
        {"one no number in a second lane", {}, {1, 2, 3, 4}, {1, nan, 3, 4}, true, loAscending},
        {"one no number in the odd rest", {}, {1, 2, 3}, {1, 2, nan}, true, loAscending},
        {"a run of odd length, one X out of order in its last block", {}, odd, oddValues, true, loAscending},
    };
    // The handler does nothing. Its mere presence on a line makes every point take the one-point
    // road.
    struct TSeen {
        void After(TChartSeries*, int) {}
    };
    const auto lines = [](const TChartSeries& line) {
        Texts texts = Shown(line);
        const TChartValueLists& lists = line.ValueLists();
        // A null point's stored value too.
        for (int i = 0; i < line.PointCount(); ++i) texts.push_back(FloatToStr(line.GetYValue(i)));
        // Lists 0 and 1 are X and Y, so this starts at the first list that belongs to the series
        // type itself. Bubbles have one; for a plain line there may be nothing to add.
        for (int l = 2; l < lists.Count(); ++l)
            for (int i = 0; i < lists[l]->Count(); ++i) texts.push_back(FloatToStr(lists[l]->GetValueAt(i)));
        return texts;
    };
    for (const auto& c : cases)
        for (const bool bubble : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bubble ? ", bubbles" : ""));
            TSeen seen;
            TChartSeries* line[2];
            for (int k = 0; k < 2; ++k) {
                line[k] = bubble ? static_cast<TChartSeries*>(new TBubbleSeries(&chart)) : new TLineSeries(&chart);
                line[k]->SetParentChart(&chart);
                line[k]->XValues()->SetOrder(c.order);
                for (double x : c.held) line[k]->AddPointXY(x, 1);
                // Both lines get the same pending value for the extra list, so a difference found
                // there comes from the road the results took.
                if (bubble) line[k]->ValueLists()[2]->PendingValue = 4;
            }
            // Attached after the points held were added, so the two lines differ only in how the
            // results arrive.
            line[1]->OnAfterAdd = {&seen, &TSeen::After};
            for (TChartSeries* l : line)
                AddFunctionResults(*l, c.asGiven, c.positions.data(), c.values.data(),
                                   static_cast<int>(c.positions.size()), TNoNumber::NullPoint);
            EXPECT_EQ(lines(*line[0]), lines(*line[1]));
            // Equal lines could both have lost points. The count shows that every result became a
            // point, also those with NaN as X or Y: two points held and three results make five.
            EXPECT_EQ(line[0]->PointCount(), static_cast<int>(c.held.size() + c.positions.size()));
        }
}
