// Moving averages, dispersion and change measures, cross points, perimeter and centroid: the
// worked cases, values far from zero against numpy and pandas, and the convex outline of a
// painted chart against shapely.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/DuvDownSampling.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/series/StatChar.h"
#include "support/TestSupport.h"
#include "support_SeriesTest.h"

using namespace seriestest;

namespace {

std::vector<double> YOf(const TChartSeries& series)
{
    std::vector<double> ys;
    for (int i = 0; i < series.PointCount(); ++i) ys.push_back(series.GetYValue(i));
    return ys;
}

// Each test gets a fresh fixture and so its own chart. The helpers attach every series to that
// chart and no test here deletes one.
class StatCharTest : public ::testing::Test {
protected:
    void SetUp() override { StartSeriesModules(); }

    TLineSeries* Source(const Points& points)
    {
        auto* source = new TLineSeries(&chart);
        source->SetParentChart(&chart);
        for (const auto& [x, y] : points) source->AddPointXY(x, y);
        return source;
    }

    // X becomes the index 0, 1, 2 and so on, so an expected X in the tests below is also a point
    // index. Cases with their own X spell out Points{...}, which makes the braces pick the other
    // overload.
    TLineSeries* Source(const std::vector<double>& ys)
    {
        Points points;
        for (std::size_t i = 0; i < ys.size(); ++i) points.emplace_back(static_cast<double>(i), ys[i]);
        return Source(points);
    }

    // The function is set last, once the output has its parent and its source. The tests read the
    // output's points right after this call, without drawing the chart.
    template <class OutputClass = TLineSeries>
    OutputClass* Output(TDuvFunction* function, TChartSeries* source)
    {
        auto* output = new OutputClass(&chart);
        output->SetParentChart(&chart);
        output->SetDataSource(source);
        output->SetFunction(function);
        return output;
    }

    // The one result of a whole-source function (a line output repeats it at both ends).
    double Single(TDuvFunction* function, const std::vector<double>& ys)
    {
        TChartSeries* output = Output(function, Source(ys));
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function returning double. An empty output gives NAN, which compares equal to nothing,
        // so the caller's own check fails too.
        EXPECT_GT(output->PointCount(), 0);
        return output->PointCount() ? output->GetYValue(0) : NAN;
    }

    TTestChart chart;
};

// Hands back the same pointer, so a function can be created, given its period and passed on in one
// expression.
template <class F>
F* WithPeriod(double period, F* function = new F)
{
    function->SetPeriod(period);
    return function;
}

TEST_F(StatCharTest, MovingAveragesOfTheWorkedCases)
{
    auto* plain = WithPeriod(3, new TMovingAverageFunction);
    // Windows {1, 2, 3} and {2, 3, 4} have the means 2 and 3. Each result sits at the X of its
    // window's last point, so four points give results at X 2 and 3 only.
    EXPECT_EQ(PointsOf(*Output(plain, Source({1, 2, 3, 4}))), (Points{{2, 2}, {3, 3}}));

    auto* byIndex = WithPeriod(3, new TMovingAverageFunction);
    // The weights 1, 2, 3 restart in each window: (1*1 + 2*2 + 3*3) / 6 = 14/6, then (1*2 + 2*3 +
    // 3*4) / 6 = 20/6.
    byIndex->SetWeightedIndex(true);
    const std::vector<double> indexed = YOf(*Output(byIndex, Source({1, 2, 3, 4})));
    ASSERT_EQ(indexed.size(), 2u);
    EXPECT_DOUBLE_EQ(indexed[0], 14.0 / 6);
    EXPECT_DOUBLE_EQ(indexed[1], 20.0 / 6);

    // Weighted by X; a window whose X sum to 0 gives 0.
    auto* byX = WithPeriod(2, new TMovingAverageFunction);
    byX->SetWeighted(true);
    // In the second window the weights are X 1 and 3: (1*10 + 3*20) / 4 = 17.5. In the first, -1 +
    // 1 leaves nothing to divide by.
    EXPECT_EQ(PointsOf(*Output(byX, Source(Points{{-1, 7}, {1, 10}, {3, 20}}))), (Points{{1, 0}, {3, 17.5}}));

    // The per-window mean of the range calculation agrees with the one-pass windows.
    auto* range = new TMovingAverageFunction;
    TChartSeries* source = Source({1, 2, 3, 4});
    Output(range, source);
    // Both ends of the range count: indices 1 to 3 hold 2, 3 and 4, whose mean is 3.
    EXPECT_DOUBLE_EQ(range->CalculateRange(source, 1, 3), 3);
}

// Each window's average against one summed afresh in long double: plain, weighted by the index
// and by X, over sources empty, shorter than the period, with null points, far from zero, and
// longer than the blocks the results are written in, of odd length.
TEST_F(StatCharTest, MovingAveragesAreThoseOfEachWindowSummedAfresh)
{
    // The fixed seed gives the same data on each run, so a failing window can be found again.
    std::mt19937 generator(185);
    std::normal_distribution<double> step(0, 1);
    std::vector<double> far, long_;
    double walk = 1e8;
    for (int i = 0; i < 700; ++i) far.push_back(walk += step(generator));
    // The spread cycles through the factors 1 to 5, so neighbouring windows differ in scale as
    // well as in value.
    for (int i = 0; i < 2051; ++i) long_.push_back(step(generator) * (1 + i % 5));
    struct Case {
        const char* name;
        std::vector<double> ys;
        int period;
        std::vector<int> nulls;
    };
    const Case cases[] = {
        {"empty", {}, 3, {}},
        {"one point", {4}, 1, {}},
        {"a period beyond the count", {1, 2, 3}, 5, {}},
        {"null points", {1, 5, 2, 8, 3, 9, 4}, 3, {1, 4}},
        {"values of 10^8", far, 100, {}},
        {"more than two blocks, of odd length", long_, 7, {}},
        {"period one", long_, 1, {}},
    };
    enum Mode { Plain, ByIndex, ByX };
    for (const Case& c : cases)
        for (const Mode mode : {Plain, ByIndex, ByX}) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            Points points;
            // X from 1, so that no window of the weighted average weighs 0.
            for (std::size_t i = 0; i < c.ys.size(); ++i) points.emplace_back(i + 1.0, c.ys[i]);
            TLineSeries* source = Source(points);
            // Marking a point null changes neither the number of windows nor the expected sums
            // below, which still take its stored Y. The first window {1, 5, 2} has a null at index
            // 1 and is still expected to average 8/3.
            for (int i : c.nulls) source->SetNull(i);
            auto* function = WithPeriod(c.period, new TMovingAverageFunction);
            function->SetWeightedIndex(mode == ByIndex);
            function->SetWeighted(mode == ByX);
            const TChartSeries& output = *Output(function, source);
            const int p = c.period;
            // Clamped at 0 for a period beyond the count: 3 points with period 5 would otherwise
            // give -1 windows.
            const int windows = std::max(0, static_cast<int>(c.ys.size()) - p + 1);
            ASSERT_EQ(output.PointCount(), windows);
            for (int r = 0; r < windows; ++r) {
                long double sum = 0, weights = 0;
                for (int k = r; k < r + p; ++k) {
                    // By index the weight runs from 1 to p inside the window, whatever the
                    // window's place in the source. By X it is the point's own X, which starts at
                    // 1 here.
                    const long double w = mode == Plain ? 1 : mode == ByIndex ? k - r + 1 : points[static_cast<std::size_t>(k)].first;
                    sum += w * c.ys[static_cast<std::size_t>(k)];
                    weights += w;
                }
                const double expected = static_cast<double>(sum / weights);
                ASSERT_EQ(output.GetXValue(r), points[static_cast<std::size_t>(r + p - 1)].first) << "window " << r;
                // The tolerance is relative for large averages and absolute below 1: around 10^8
                // it allows 1e-4, near zero 1e-12.
                ASSERT_NEAR(output.GetYValue(r), expected, 1e-12 * std::max(1.0, std::fabs(expected))) << "window " << r;
            }
        }
}

TEST_F(StatCharTest, ExponentialAveragesAndTheirNullPoints)
{
    auto* average = WithPeriod(3, new TExpMovAveFunction);
    // Period 3 corresponds to the usual weight 2 / (3 + 1) = 0.5: the first value 2 stands, then
    // (2 + 4) / 2 = 3 and (3 + 8) / 2 = 5.5.
    EXPECT_EQ(YOf(*Output(average, Source({2, 4, 8}))), (std::vector<double>{2, 3, 5.5}));

    auto* skipping = WithPeriod(3, new TExpMovAveFunction);
    // With false, null points are left out altogether: no result appears at X 1, and the average
    // goes straight from 2 to (2 + 8) / 2 = 5 at X 2.
    skipping->SetIgnoreNulls(false);
    TLineSeries* gapped = Source({2, 4, 8});
    gapped->SetNull(1);
    EXPECT_EQ(PointsOf(*Output(skipping, gapped)), (Points{{0, 2}, {2, 5}}));

    // The older exponential average: one result per point from the point and its predecessor.
    auto* old = new TExpAverageFunction;
    old->SetWeight(0.5);
    // The last result is (4 + 8) / 2 = 6 and not 5.5 as above, because it starts from the previous
    // source value and not from the previous average.
    EXPECT_EQ(YOf(*Output(old, Source({2, 4, 8}))), (std::vector<double>{2, 3, 6}));
    // NaN is in the list because it compares false with both limits, so a check written as "below
    // 0 or above 1" would let it pass. After each refusal the weight must still be 0.5.
    for (double bad : {-0.1, 1.5, std::nan("")}) {
        try {
            old->SetWeight(bad);
            ADD_FAILURE() << bad;
        } catch (const ChartException& e) {
            EXPECT_STREQ(e.what(), "ExpAverage Weight must be between 0 and 1");
        }
        EXPECT_EQ(old->Weight(), 0.5);
    }
}

TEST_F(StatCharTest, DispersionOfTheWorkedCases)
{
    // The mean is 5 and the squared deviations sum to 32. Complete divides by all 8 points,
    // sqrt(4) = 2; the default divides by 7, sqrt(32/7) = 2.138.
    const std::vector<double> spread{2, 4, 4, 4, 5, 5, 7, 9};
    auto* population = new TStdDeviationFunction;
    population->SetComplete(true);
    EXPECT_DOUBLE_EQ(Single(population, spread), 2);
    EXPECT_NEAR(Single(new TStdDeviationFunction, spread), 2.138, 5e-4);
    // One point leaves n - 1 = 0 as divisor; the answer must be 0 and not NaN.
    EXPECT_EQ(Single(new TStdDeviationFunction, {5}), 0);

    // The squares sum to 25. The default divides by n - 1 = 1 and gives 5, complete divides by 2
    // and gives sqrt(12.5).
    EXPECT_DOUBLE_EQ(Single(new TRMSFunction, {3, 4}), 5);
    auto* rms = new TRMSFunction;
    rms->SetComplete(true);
    EXPECT_DOUBLE_EQ(Single(rms, {3, 4}), std::sqrt(12.5));
    // Unlike the standard deviation, the variance divides by n without being set to complete: (1 +
    // 0 + 1) / 3.
    EXPECT_DOUBLE_EQ(Single(new TVarianceFunction, {1, 2, 3}), 2.0 / 3);
    // The values lie evenly around their mean 10, at distances 7, 8 and 9 on either side, so the
    // cubed deviations cancel.
    EXPECT_NEAR(Single(new TSkewnessFunction, {1, 2, 3, 10, 17, 18, 19}), 0, 1e-15);
}

TEST_F(StatCharTest, SigmaOfValuesFarFromZeroKeepsTheirSpread)
{
    // Sums of squares cancel here and once gave 0.
    EXPECT_DOUBLE_EQ(Single(new TStdDeviationFunction, {1e8 + 1, 1e8 + 2, 1e8 + 3}), 1);
    EXPECT_DOUBLE_EQ(Single(new TVarianceFunction, {1e8 + 1, 1e8 + 2, 1e8 + 3}), 2.0 / 3);
    // The fourth powers of the deviations sum to 2; divided by n - 1 = 2 and by the squared sample
    // variance 1, that gives 1.
    EXPECT_NEAR(Single(new TKurtosisFunction, {1e8 + 1, 1e8 + 2, 1e8 + 3}), 1, 1e-12);
}

TEST_F(StatCharTest, SkewnessAnswersForEachPeriod)
{
    // The first period leans right, the second left; a whole-source answer would repeat itself.
    auto* skewness = WithPeriod(4, new TSkewnessFunction);
    // The first four values have mean 2 and deviations -2, -2, -2, 6, whose cubes sum to 192. The
    // last four have mean 6 and deviations 2, 2, 2, -6, which sum to -192.
    const std::vector<double> ys = YOf(*Output(skewness, Source({0, 0, 0, 8, 8, 8, 8, 0})));
    ASSERT_EQ(ys.size(), 2u);
    EXPECT_GT(ys[0], 0);
    EXPECT_DOUBLE_EQ(ys[1], -ys[0]);
}

TEST_F(StatCharTest, ChangeMeasuresOfTheWorkedCases)
{
    EXPECT_EQ(YOf(*Output(new TPercentChangeFunction, Source({100, 110}))), (std::vector<double>{0, 10}));
    EXPECT_EQ(YOf(*Output(new TSlopeFunction, Source(Points{{0, 1}, {2, 5}}))), (std::vector<double>{0, 2}));
    // Each value is measured against the first one: 75 is 50 percent above 50, and 25 is 50
    // percent below it. The next line covers a first value of 0, where the answer is 0 and not a
    // division by zero.
    EXPECT_EQ(YOf(*Output(new TPerformanceFunction, Source({50, 75, 25}))), (std::vector<double>{0, 50, -50}));
    EXPECT_EQ(YOf(*Output(new TPerformanceFunction, Source({0, 75}))), (std::vector<double>{0, 0}));
    // The differences 4 - 1 and 9 - 4: the first point has no predecessor and gives no result,
    // whereas the slope above starts with a 0.
    EXPECT_EQ(YOf(*Output(new TMomentumFunction, Source({1, 4, 9}))), (std::vector<double>{3, 5}));
    // The second value over the first would be 4 / 0, which gives 0. The third over the second is
    // 100 * 8 / 4 = 200.
    EXPECT_EQ(YOf(*Output(new TMomentumDivFunction, Source({0, 4, 8}))), (std::vector<double>{0, 200}));
}

// The moving functions hand their results to the output in batches: the points are those the
// window-by-window path gave (each window's result at its aligned X, a result that is no number
// as a null point), for every function and fixture.
TEST_F(StatCharTest, MovingResultsInBatchesAreThoseOfEachWindow)
{
    // Factories and not objects, since every fixture needs a new function with its own period,
    // alignment and output.
    const std::vector<std::function<TDuvFunction*()>> functions = {
        [] { return new TMomentumFunction; },      [] { return new TMomentumDivFunction; },
        [] { return new TPerformanceFunction; },   [] { return new TPercentChangeFunction; },
        [] { return new TSlopeFunction; },         [] { return new TSmoothedMovAvgFunction; },
    };
    const struct {
        const char* Case;
        std::vector<double> Values;
        double Period;
        TFunctionPeriodAlign Align;
    } fixtures[] = {
        {"a gap of no number", {3, 5, NAN, 4, 8, 6, 2}, 3, paLast},
        {"aligned first", {3, 5, 1, 4, 8, 6, 2}, 2, paFirst},
        {"aligned at the centre", {3, 5, 1, 4, 8, 6, 2}, 4, paCenter},
        {"a period of one", {3, 5, 1, 4}, 1, paLast},
        {"a period as long as the data", {3, 5, 1}, 3, paLast},
        {"a period longer than the data", {3, 5, 1}, 5, paLast},
        {"no data", {}, 3, paLast},
    };
    // Seventeen significant digits tell any two different doubles apart, so comparing the texts is
    // an exact comparison. Text also lets a null point be matched as "null", where NaN would never
    // equal NaN.
    const auto text = [](double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        return std::string(buffer);
    };
    for (std::size_t f = 0; f < functions.size(); ++f)
        for (const auto& fixture : fixtures) {
            TDuvFunction* function = functions[f]();
            SCOPED_TRACE(function->ClassName() + ", " + fixture.Case);
            function->SetPeriod(fixture.Period);
            function->SetPeriodAlign(fixture.Align);
            TLineSeries* source = Source(fixture.Values);
            TChartSeries* output = Output(function, source);
            std::vector<std::string> want;
            const int points = static_cast<int>(fixture.Period);
            const double* xs = source->XValues()->Values();
            // i is the last index of a window. When the period exceeds the data the loop never
            // runs, and the output must then be empty.
            for (int i = points - 1; i < source->PointCount(); ++i) {
                const int first = i - points + 1;
                // With X equal to the index, the first window of period 2 aligned first lies at 0,
                // and the first of period 4 aligned at the centre lies at (0 + 3) / 2 = 1.5.
                const double x = fixture.Align == paFirst  ? xs[first]
                                 : fixture.Align == paLast ? xs[i]
                                                           : (xs[first] + xs[i]) * 0.5;
                const double y = function->CalculateRange(source, first, i);
                want.push_back(text(x) + ":" + (std::isnan(y) ? "null" : text(y)));
            }
            std::vector<std::string> got;
            for (int i = 0; i < output->PointCount(); ++i)
                got.push_back(text(output->GetXValue(i)) + ":" + (output->IsNullPoint(i) ? "null" : text(output->GetYValue(i))));
            EXPECT_EQ(got, want);
        }
}

TEST_F(StatCharTest, CrossPointsOfCrossingParallelAndTouchingSegments)
{
    const struct {
        const char* name;
        Points a, b, expected;
    } cases[] = {
        {"crossing", {{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, {{1, 1}}},
        {"parallel", {{0, 0}, {2, 2}}, {{0, 1}, {2, 3}}, {}},
        {"touching at an end", {{0, 0}, {2, 2}}, {{0, 4}, {2, 2}}, {{2, 2}}},
        {"two crossings", {{0, 0}, {2, 2}, {4, 0}}, {{0, 1}, {4, 1}}, {{1, 1}, {3, 1}}},
        {"one point only", {{0, 0}}, {{0, 1}, {4, 1}}, {}},
    };
    for (const auto& c : cases) {
        auto* output = new TPointSeries(&chart);
        output->SetParentChart(&chart);
        // The function needs both lines, so both sources are added before it is set. In the case
        // of two crossings the first line rises to 2 and falls again, meeting the level line Y = 1
        // at X 1 and 3, while that line is one single segment across both.
        output->AddDataSource(Source(c.a));
        output->AddDataSource(Source(c.b));
        output->SetFunction(new TCrossPointsFunction);
        EXPECT_EQ(PointsOf(*output), c.expected) << c.name;
    }
}

TEST_F(StatCharTest, CentroidIsTheMiddleOfTheBoundsInDoublePrecision)
{
    auto* output = Output<TPointSeries>(new TCentroidDuvFunction, Source(Points{{0, 0}, {10, 2}, {4, 8}}));
    // The middle of the ranges 0..10 and 0..8, not the mean of the points, which would be about
    // (4.67, 3.33).
    EXPECT_EQ(PointsOf(*output), (Points{{5, 4}}));

    // A date-time X of this size would move by minutes in single precision.
    const double day = 46000.123456789;
    auto* dated = Output<TPointSeries>(new TCentroidDuvFunction, Source(Points{{day, 1}, {day + 1, 3}}));
    EXPECT_DOUBLE_EQ(dated->GetXValue(0), day + 0.5);
}

// ---------------------------------------------------------------- against numpy and pandas

class StatCharJudgeTest : public StatCharTest {
protected:
    // N is a multiple of Group, so the per-period results come from 40 full groups with no
    // remainder.
    static constexpr int N = 10000, Window = 100, Group = 250;

    void SetUp() override
    {
        StatCharTest::SetUp();
        std::mt19937 generator(20261211);
        std::normal_distribution<double> step(0, 25);
        std::uniform_real_distribution<double> gap(0.5, 1.5);
        double x = 1, y = 1e8;
        qbtest::TempDir dir;
        const std::string path = dir.file("points.txt");
        {
            // The inner block closes the file, and so flushes it, before the script is started on
            // it.
            std::ofstream out(path);
            char line[96];
            for (int i = 0; i < N; ++i) {
                // Steps of at least 0.5 from a start of 1 keep X rising and positive, so no slope
                // divides by 0 and no window weighted by X has a zero sum.
                x += gap(generator);
                y += step(generator);
                const bool null = i % 7 == 3;
                xs.push_back(x);
                ys.push_back(y);
                nulls.push_back(null);
                // Seventeen digits bring back the very same doubles on reading, so both sides
                // compute from identical input.
                std::snprintf(line, sizeof line, "%.17g %.17g %d\n", x, y, null ? 1 : 0);
                out << line;
            }
        }
        std::istringstream output(enginetest::Run({"/usr/bin/python3", qbtest::DataPath("chart/series/statchar_judge.py"),
                                                   path, std::to_string(Window), std::to_string(Group)}));
        // Each line of the script's output is a name followed by its results. Reading a line stops
        // at the first field that is no number, and the size check in ExpectJudged then shows the
        // shortfall.
        for (std::string line; std::getline(output, line);) {
            std::istringstream fields(line);
            std::string name;
            fields >> name;
            for (double v; fields >> v;) expected[name].push_back(v);
        }
        // A fatal failure in SetUp keeps the test body from running, so a script that printed
        // nothing is reported once here.
        ASSERT_FALSE(expected.empty());
    }

    TLineSeries* Walk(bool withNulls = false)
    {
        auto* source = new TLineSeries(&chart);
        source->SetParentChart(&chart);
        source->AddXYArrays(xs, ys);
        if (withNulls)
            for (int i = 0; i < N; ++i)
                if (nulls[static_cast<std::size_t>(i)]) source->SetNull(i);
        return source;
    }

    void ExpectJudged(const std::string& name, const std::vector<double>& ours)
    {
        // An unknown name creates an empty list here, so a misspelt case fails on its size and
        // does not pass unnoticed.
        const std::vector<double>& theirs = expected[name];
        ASSERT_EQ(ours.size(), theirs.size()) << name;
        int wrong = 0;
        for (std::size_t i = 0; i < ours.size(); ++i)
            if (!(std::fabs(ours[i] - theirs[i]) <= 1e-9 * std::max(std::fabs(theirs[i]), 1.0)) && wrong++ < 3)
                ADD_FAILURE() << name << " [" << i << "] " << ours[i] << " != " << theirs[i];
    }

    std::vector<double> xs, ys;
    std::vector<bool> nulls;
    std::map<std::string, std::vector<double>> expected;
};

TEST_F(StatCharJudgeTest, MovingFunctionsMatchNumpyAndPandas)
{
    auto* index = WithPeriod(Window, new TMovingAverageFunction);
    index->SetWeightedIndex(true);
    auto* byX = WithPeriod(Window, new TMovingAverageFunction);
    byX->SetWeighted(true);
    const struct {
        const char* name;
        TDuvFunction* function;
    } cases[] = {
        {"ma", WithPeriod(Window, new TMovingAverageFunction)},
        {"ma_index", index},
        {"ma_x", byX},
        {"ema_all", WithPeriod(Window, new TExpMovAveFunction)},
        {"smoothed", WithPeriod(Window, new TSmoothedMovAvgFunction)},
        {"momentum", WithPeriod(Window, new TMomentumFunction)},
        {"momentum_div", WithPeriod(Window, new TMomentumDivFunction)},
        {"performance", WithPeriod(Window, new TPerformanceFunction)},
        {"percent_change", WithPeriod(Window, new TPercentChangeFunction)},
        {"slope", WithPeriod(Window, new TSlopeFunction)},
    };
    // Every case gets its own source without null points; the null points matter only to the
    // skipping average below.
    for (const auto& c : cases) ExpectJudged(c.name, YOf(*Output(c.function, Walk())));

    auto* skipping = WithPeriod(Window, new TExpMovAveFunction);
    skipping->SetIgnoreNulls(false);
    ExpectJudged("ema_skip", YOf(*Output(skipping, Walk(true))));
}

TEST_F(StatCharJudgeTest, DispersionMatchesNumpyOverTheWholeSourceAndPerPeriod)
{
    const auto complete = [](auto* function) {
        function->SetComplete(true);
        return function;
    };
    // Period 0 takes the whole source as one group, Group gives one result per 250 points. The
    // first pair names its type because the braced list needs it to deduce the type of its
    // elements. The suffix completes the name under which the script lists the results, such as
    // "std1_all".
    for (const auto& [suffix, period] : {std::pair<std::string, double>{"all", 0}, {"groups", Group}}) {
        const struct {
            std::string name;
            TDuvFunction* function;
        } cases[] = {
            {"std1_", new TStdDeviationFunction},
            {"std0_", complete(new TStdDeviationFunction)},
            {"var_", new TVarianceFunction},
            {"rms1_", new TRMSFunction},
            {"rms0_", complete(new TRMSFunction)},
            {"skew_", new TSkewnessFunction},
            {"kurt_", new TKurtosisFunction},
            {"skew0_", complete(new TSkewnessFunction)},
            {"kurt0_", complete(new TKurtosisFunction)},
        };
        for (const auto& c : cases) {
            c.function->SetPeriod(period);
            // Bar outputs hold one point per result.
            ExpectJudged(c.name + suffix, YOf(*Output<TPointSeries>(c.function, Walk())));
        }
    }
}

// ---------------------------------------------------------------- perimeter against shapely

TEST_F(StatCharTest, PerimeterOfAPaintedChartMatchesShapelysHull)
{
    std::mt19937 generator(7);
    std::uniform_real_distribution<double> value(0, 1000);
    auto* source = new TPointSeries(&chart);
    source->SetParentChart(&chart);
    // The X values are random, so ordering is switched off and the points stay in the order in
    // which they were added.
    source->XValues()->SetOrder(loNone);
    for (int i = 0; i < 200; ++i) source->AddPointXY(value(generator), value(generator));
    // Painted before the function is set, so that the axes have their scale when the outline is
    // computed. The comparison below is made in pixels and uses the same scale.
    chart.Draw();
    auto* output = Output(new TPerimeterFunction, source);
    // The outline repeats its first point at the end, so even a triangle has four points.
    ASSERT_GE(output->PointCount(), 4);
    EXPECT_EQ(output->GetXValue(0), output->GetXValue(output->PointCount() - 1));

    qbtest::TempDir dir;
    const std::string sourcePath = dir.file("points.txt"), outlinePath = dir.file("outline.txt");
    {
        // Both files are written inside this block and closed at its end, before the script reads
        // them.
        std::ofstream out(sourcePath);
        for (int i = 0; i < source->PointCount(); ++i)
            out << source->GetPointScreenX(i) << ' ' << source->GetPointScreenY(i) << '\n';
        std::ofstream outline(outlinePath);
        for (int i = 0; i < output->PointCount(); ++i)
            outline << output->ValueToScreenX(output->GetXValue(i)) << ' ' << output->ValueToScreenY(output->GetYValue(i))
                    << '\n';
    }
    // Prints how far the farthest corner of either outline lies from the other outline.
    const char* script = R"(
import sys
from shapely.geometry import MultiPoint, Point, Polygon
read = lambda path: [tuple(map(float, line.split())) for line in open(path)]
hull = MultiPoint(read(sys.argv[1])).convex_hull
ours = Polygon(read(sys.argv[2]))
print(max(ours.exterior.distance(Point(p)) for p in hull.exterior.coords))
print(max(hull.exterior.distance(Point(p)) for p in ours.exterior.coords))
)";
    std::istringstream judged(enginetest::Run({"/usr/bin/python3", "-c", script, sourcePath, outlinePath}));
    // The start values make a failed script fail the test. Without output both stay at 99; if the
    // output is no number, the first becomes 0 but the second is never read and stays at 99.
    double theirsFromOurs = 99, oursFromTheirs = 99;
    judged >> theirsFromOurs >> oursFromTheirs;
    // Both directions are needed: a corner cut off shows in the first distance, a corner sticking
    // out in the second. Each may be off by one pixel.
    EXPECT_LE(theirsFromOurs, 1);
    EXPECT_LE(oursFromTheirs, 1);
}

// ---------------------------------------------------------------- gallery previews

class StatCharGalleryTest : public StatCharTest {
protected:
    // As the gallery does: a sample source of the function's preferred class, the output, then
    // the function's own set-up.
    TChartSeries* Preview(TDuvFunction* function)
    {
        // A function without a preferred source class is shown on a fast line.
        const TClassInfo* sourceClass = function->GetSourceSeriesClass();
        auto* source = static_cast<TChartSeries*>((sourceClass ? sourceClass : &TFastLineSeries::StaticClass())->Create(&chart));
        source->SetParentChart(&chart);
        source->FillSampleValues(25);
        auto* output = new TLineSeries(&chart);
        output->SetParentChart(&chart);
        function->SetUpInGallery(&chart);
        // The function is asked for its output because the set-up may use another series than the
        // line made here: the centroid ends up with a point series.
        return function->OutputSeries();
    }
};

TEST_F(StatCharGalleryTest, PreviewsBeyondTheFrameworks)
{
    auto* moving = new TMovingAverageFunction;
    // 25 sample points and the period of 10 chosen by the set-up leave 25 - 10 + 1 = 16 windows.
    EXPECT_EQ(Preview(moving)->PointCount(), 16);
    EXPECT_EQ(moving->Period(), 10);

    // Each preview adds its series to the same chart and may change the shared axes, so the axes
    // are checked right after the preview they belong to.
    EXPECT_EQ(Preview(new TMomentumDivFunction)->VertAxis(), aRightAxis);
    EXPECT_EQ(chart.LeftAxis()->EndPosition(), 70);
    Preview(new TPercentChangeFunction);
    EXPECT_EQ(chart.RightAxis()->AxisValuesFormat(), "0%");
}

TEST_F(StatCharGalleryTest, CentroidPreviewsOnAPointCloud)
{
    auto* centroid = new TCentroidDuvFunction;
    TChartSeries* output = Preview(centroid);
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->InheritsFrom(TPointSeries::StaticClass()));
    EXPECT_EQ(output->PointCount(), 1);
    auto* source = static_cast<TChartSeries*>(chart.SeriesList().GetSeries(0));
    // The helper filled in 25 points; the set-up replaces them with a cloud of 100.
    EXPECT_EQ(source->PointCount(), 100);
    EXPECT_EQ(chart.BottomAxis()->Minimum(), source->XValues()->GetMinimum() - 100);
}

TEST_F(StatCharGalleryTest, CrossPointsPreviewFindsACrossing)
{
    auto* source = new TFastLineSeries(&chart);
    source->SetParentChart(&chart);
    source->FillSampleValues(25);
    auto* second = new TFastLineSeries(&chart);
    second->SetParentChart(&chart);
    second->FillSampleValues(5);
    // Preview creates only one source, and this function needs two, so the test adds both lines
    // itself. The third series counted below is the output, which the set-up creates.
    auto* crossing = new TCrossPointsFunction(&chart);
    crossing->SetUpInGallery(&chart);
    ASSERT_EQ(chart.SeriesList().Count(), 3);
    EXPECT_EQ(source->Title(), "Data 1");
    // The second line started with 5 points; the set-up refills it to the 25 of the first.
    EXPECT_EQ(second->PointCount(), 25);
    EXPECT_GT(crossing->OutputSeries()->PointCount(), 0);
}

TEST_F(StatCharGalleryTest, DownSamplingSplitsTheChartBetweenSourceAndOutput)
{
    TChartSeries* output = Preview(new TDownSamplingFunction);
    auto* source = static_cast<TChartSeries*>(chart.SeriesList().GetSeries(0));
    // The set-up refills the source, from the helper's 25 points to 2000, so that there is
    // something to reduce.
    EXPECT_EQ(source->PointCount(), 2000);
    EXPECT_EQ(output->VertAxis(), aRightAxis);
    // The left axis ends at 50 percent of the height where the right one starts, so the two lines
    // do not overlap.
    EXPECT_EQ(chart.RightAxis()->StartPosition(), 50);
    EXPECT_EQ(chart.LeftAxis()->EndPosition(), 50);
    EXPECT_EQ(chart.LeftAxis()->GetTitle()->Caption(), "2000 Points");
    EXPECT_EQ(chart.RightAxis()->GetTitle()->Caption(), std::to_string(output->PointCount()) + " Points");
}

}  // namespace
