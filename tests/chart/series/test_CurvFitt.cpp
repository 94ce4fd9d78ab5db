// Curve fitting, trends and correlation: the plain routines, the NIST reference sets, numpy as the
// judge of fits over wide and far X, and the ranges, degrees and undefined results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "chart/series/CurvFitt.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/NumText.h"
#include "support/TestSupport.h"
#include "support_SeriesTest.h"

using namespace seriestest;

namespace {

// The tables below fill this by position as {X, Y}, so swapping the two members would turn every
// case round without a compile error.
struct TFitPoint {
    double X, Y;
};

// numpy's answers for the points (see fitting_judge.py), one number per line.
std::vector<double> FittingJudge(const std::string& mode, const std::vector<TFitPoint>& points,
                                 const std::vector<int>& degrees = {})
{
    qbtest::TempDir dir;
    const std::string path = dir.file("points.txt");
    {
        // The stream lives in its own block so that it is flushed and closed before the script
        // starts; otherwise python could read a file that is still partly in the buffer.
        std::ofstream out(path);
        char line[80];
        for (const TFitPoint& p : points) {
            // Seventeen significant digits bring a double back exactly, so numpy judges the same
            // points as the fit. Two such numbers take at most 24 characters each, which fits the
            // buffer with room to spare.
            std::snprintf(line, sizeof line, "%.17g %.17g\n", p.X, p.Y);
            out << line;
        }
    }
    std::vector<std::string> command{"/usr/bin/python3", qbtest::DataPath("chart/series/fitting_judge.py"), mode, path};
    // In "rss" mode the caller counts on one answer per degree, in the order given here, and
    // checks the number of lines that came back.
    for (int degree : degrees) command.push_back(std::to_string(degree));
    std::istringstream output(enginetest::Run(command));
    std::vector<double> values;
    // A line that does not begin with a number makes std::stod throw, so an error text from the
    // script fails the test instead of passing for an answer. No output gives an empty vector.
    for (std::string line; std::getline(output, line);) values.push_back(std::stod(line));
    return values;
}

TEST(CurvFittRoutinesTest, GaussianSolveAnswersTheDeterminantOrZeroBelowTheTolerance)
{
    TFitMatrix a{};
    TFitVector b{}, x{};
    // A first pivot of 0 needs a row exchange, which turns the determinant's sign.
    a[0] = {0, 2, 1};
    a[1] = {1, 1, 1};
    // The solution is x = (1, 2, 3): the rows give 2*2 + 3 = 7, 1 + 2 + 3 = 6 and 2 + 2 + 9 = 13.
    // The determinant is -2*(3 - 2) + (1 - 2) = -3, so a missed sign change at the exchange would
    // show as +3.
    a[2] = {2, 1, 3};
    b = {7, 6, 13};
    EXPECT_NEAR(static_cast<double>(GaussianSolve(3, a, b, 1e-15L, x)), -3, 1e-15);
    EXPECT_NEAR(static_cast<double>(x[0]), 1, 1e-15);
    EXPECT_NEAR(static_cast<double>(x[1]), 2, 1e-15);
    EXPECT_NEAR(static_cast<double>(x[2]), 3, 1e-15);
    // The second row is twice the first, so elimination leaves a pivot of exactly 0. The right
    // side agrees with both rows, yet the answer must still be 0 because the solution is not
    // unique.
    a[0] = {1, 2, 0};
    a[1] = {2, 4, 0};
    a[2] = {0, 0, 1};
    b = {1, 2, 3};
    EXPECT_EQ(GaussianSolve(3, a, b, 1e-15L, x), 0);
    // The first argument counts coefficients and the lowest power comes first: 1 - 2*2 + 3*4 = 9.
    EXPECT_EQ(PolynomialValue(3, TFitVector{1, -2, 3}, 2), 9);
}

// The sums of a fit over doubles against each point's terms summed in turn in extended precision:
// every lane and block edge, a point that is no number, nothing, one point and values far from 0.
TEST(CurvFittRoutinesTest, ChebyshevSumsEqualThePlainLoop)
{
    // The sums and the sums of the terms' magnitudes, which bound what rounding may change.
    const auto plain = [](const std::vector<double>& xs, const std::vector<double>& ys, int terms, double middle,
                          double inverse, double offset) {
        // The pair value-initialises both members, so every sum starts at 0 and the case without
        // points compares against zeros.
        std::pair<TChebyshevSums, TChebyshevSums> sums;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const long double u = (xs[i] - middle) * inverse, w = ys[i] - offset;
            long double previous = 1, current = 1;
            // A fit with n terms needs T0 to T(2n-2), because Tj*Tk = (T(j+k) + T|j-k|) / 2 turns
            // the products in its normal equations into single polynomials. Three terms therefore
            // need the five sums T0 to T4.
            for (int l = 0; l < 2 * terms - 1; ++l) {
                // Step 0 adds T0 = 1, step 1 puts u in place while previous stays 1, and from step
                // 2 the recurrence takes over. With u = 0.5 the terms run 1, 0.5, -0.5, -1.
                if (l == 1) current = u;
                if (l > 1) {
                    const long double next = 2 * u * current - previous;
                    previous = current;
                    current = next;
                }
                sums.first.Terms[static_cast<std::size_t>(l)] += current;
                sums.second.Terms[static_cast<std::size_t>(l)] += std::abs(current);
                // Only the first n polynomials are multiplied by the values, as the right side has
                // one entry per coefficient; the higher ones serve the matrix alone.
                if (l >= terms) continue;
                sums.first.Values[static_cast<std::size_t>(l)] += current * w;
                sums.second.Values[static_cast<std::size_t>(l)] += std::abs(current * w);
            }
        }
        return sums;
    };
    const auto walk = [](int count, double start, double step, double scale) {
        // Seeding with the count gives a case the same points on every run, so a failure can be
        // repeated.
        std::mt19937 generator(static_cast<unsigned>(count));
        std::normal_distribution<double> noise(0, scale);
        std::vector<double> xs, ys;
        for (int i = 0; i < count; ++i) {
            xs.push_back(start + i * step);
            ys.push_back(start + noise(generator));
        }
        return std::pair{xs, ys};
    };
    struct Case {
        const char* name;
        std::pair<std::vector<double>, std::vector<double>> points;
        int terms;
        double offset;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row holds a name, the X and the Y lists, the number of terms and the offset taken from
    // the values. In the row of large values the span is 2e300, still inside the range of double,
    // and X maps to -1, 0 and 1.
    const std::vector<Case> cases{
        {"nothing", {}, 5, 0},
        {"one point", {{2.5}, {7}}, 3, 1},
        {"one term", walk(10, 0, 1, 1), 1, 0},
        {"three points, short of a lane", walk(3, 0, 1, 1), 4, 0},
        {"a block and a lane and one", walk(256 + 4 + 1, -3, 0.5, 2), 6, -1},
        {"many blocks, twenty terms", walk(5000, 10, 0.001, 0.1), 20, 10},
        {"far from 0", walk(1000, 1e9, 1e3, 1e6), 5, 1e9},
        {"large values", {{-1e300, 0, 1e300}, {1e300, -1e300, 1e300}}, 3, 0},
        {"a point that is no number", {{0, 1, nan, 3, 4}, {1, 2, 3, 4, 5}}, 2, 0},
        {"a value that is no number", {{0, 1, 2, 3, 4, 5}, {1, 2, 3, nan, 5, 6}}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double>& xs = c.points.first;
        const std::vector<double>& ys = c.points.second;
        // The range starts from the first X, and std::min and std::max would keep a NaN found
        // there. A row with a NaN in X must therefore not have it first.
        double low = xs.empty() ? 0 : xs.front(), high = low;
        for (double x : xs)
            if (std::isfinite(x)) low = std::min(low, x), high = std::max(high, x);
        // This maps the X range onto [-1, 1]: for X from 0 to 9 the middle is 4.5 and the factor
        // 2/9, so 9 becomes 1. With a single X the factor is 1, which avoids a division by 0 and
        // leaves u at 0.
        const double middle = (low + high) / 2, inverse = high > low ? 2 / (high - low) : 1;
        const TChebyshevSums ours = ChebyshevSums(xs.data(), ys.data(), static_cast<int>(xs.size()), c.terms, middle, inverse, c.offset);
        const auto [expected, magnitude] = plain(xs, ys, c.terms, middle, inverse, c.offset);
        // The bound is relative to the summed magnitudes, not to the sum, because positive and
        // negative terms may cancel to nearly 0. Equality is tried first so that equal infinities
        // pass, whose difference would be NaN. A NaN is accepted only where the plain loop has one
        // too.
        const auto same = [](long double a, long double b, long double magnitude) {
            if (std::isnan(b)) return std::isnan(a);
            return a == b || std::abs(a - b) <= 1e-14L * magnitude;
        };
        // The loop covers the whole array, also past the terms in use. There both the expected sum
        // and its magnitude are 0, so the routine must leave exactly 0.
        for (std::size_t l = 0; l < expected.Terms.size(); ++l)
            EXPECT_TRUE(same(ours.Terms[l], expected.Terms[l], magnitude.Terms[l]))
                << "T" << l << ": " << static_cast<double>(ours.Terms[l]) << " vs " << static_cast<double>(expected.Terms[l]);
        for (std::size_t j = 0; j < expected.Values.size(); ++j)
            EXPECT_TRUE(same(ours.Values[j], expected.Values[j], magnitude.Values[j]))
                << "value " << j << ": " << static_cast<double>(ours.Values[j]) << " vs " << static_cast<double>(expected.Values[j]);
    }
}

TEST(CurvFittRoutinesTest, PolynomialFitMeetsTheNistCertifiedValuesToNineDigits)
{
    // NIST StRD certified coefficients (c0 first).
    struct Case {
        const char* set;
        std::vector<long double> certified;
    };
    const std::vector<Case> cases{
        {"Norris", {-0.262323073774029L, 1.00211681802045L}},
        {"Pontius", {0.673565789473684e-3L, 0.732059160401003e-6L, -0.316081871345029e-14L}},
        {"Filip",
         {-1467.48961422980L, -2772.17959193342L, -2316.37108160893L, -1127.97394098372L, -354.478233703349L,
          -75.1242017393757L, -10.8753180355343L, -1.06221498588947L, -0.670191154593408e-1L,
          -0.246781078275479e-2L, -0.402962525080404e-4L}},
        {"Wampler1", {1, 1, 1, 1, 1, 1}},
        {"Wampler2", {1, 0.1L, 0.01L, 0.001L, 1e-4L, 1e-5L}},
        {"Wampler3", {1, 1, 1, 1, 1, 1}},
        {"Wampler4", {1, 1, 1, 1, 1, 1}},
        {"Wampler5", {1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        // A data file holds the degree first and then pairs of x and y up to its end.
        std::ifstream in(qbtest::DataPath(std::string("chart/series/nist-strd/") + c.set + ".txt"));
        int degree = 0;
        in >> degree;
        // This also catches a file that could not be opened: the degree then stays 0, and every
        // set here has at least two coefficients.
        ASSERT_EQ(degree + 1, static_cast<int>(c.certified.size()));
        std::vector<long double> xs, ys;
        // The points are read straight into long double, so that decimal data is not first rounded
        // to double.
        for (long double x, y; in >> x >> y;) {
            xs.push_back(x);
            ys.push_back(y);
        }
        TFitVector coefficients{};
        // The routine takes the number of coefficients, one more than the degree in the file, and
        // wants the coefficient array between X and Y.
        PolynomialFit(static_cast<int>(xs.size()), degree + 1, xs.data(), coefficients, ys.data());
        for (int k = 0; k <= degree; ++k) {
            const long double expected = c.certified[static_cast<std::size_t>(k)];
            // The number of agreeing digits is minus the decimal logarithm of the relative error,
            // so an error of 1e-10 counts as 10. An exact match gives infinity and passes. The
            // division requires that no certified value is 0.
            const double digits = static_cast<double>(-std::log10(std::abs((coefficients[static_cast<std::size_t>(k)] - expected) / expected)));
            EXPECT_GE(digits, 9) << "coefficient " << k << ": " << static_cast<double>(coefficients[static_cast<std::size_t>(k)]);
        }
    }
}

class CurveFittingTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test and calls this after the members are
    // constructed, so the chart already exists when the modules are started.
    void SetUp() override { StartSeriesModules(); }

    template <class SeriesClass = TLineSeries>
    SeriesClass* Series()
    {
        return AddSeriesTo<SeriesClass>(chart);
    }

    TLineSeries* Source(const std::vector<TFitPoint>& points)
    {
        TLineSeries* source = Series();
        for (const TFitPoint& p : points) source->AddPointXY(p.X, p.Y);
        return source;
    }

    // The function class comes first because it can be deduced from the argument, while a caller
    // who wants another series class has to name both, as the correlation tests do.
    template <class FunctionClass, class SeriesClass = TLineSeries>
    SeriesClass* Output(TChartSeries* source, FunctionClass* function)
    {
        auto* output = Series<SeriesClass>();
        // The source is set before the function, so the function finds its points as soon as it is
        // attached, and the tests can read the output straight after this call.
        output->SetDataSource(source);
        output->SetFunction(function);
        return output;
    }

    // PolyDegree counts coefficients and not the highest power: 2 gives a straight line and 3 a
    // parabola. This is why n here is compared with numpy's degree n - 1 further down.
    TCurveFittingFunction* Fitting(int degree)
    {
        auto* function = new TCurveFittingFunction;
        function->SetPolyDegree(degree);
        return function;
    }

    TTestChart chart;
};

// Twelve digits: the exact lines, without the last bit of rounding.
std::string Rounded(double value)
{
    // The value is printed with twelve digits and read back, so that 2.9999999999999996 and 3 end
    // up as the same text.
    char text[64];
    std::snprintf(text, sizeof text, "%.12g", value);
    return FloatToStr(std::stod(text));
}

std::vector<TFitPoint> PointsOnALine(int count, double slope = 1, double offset = 0)
{
    std::vector<TFitPoint> points;
    // X runs from 0 to count - 1, so fifty points with slope 0.5 and offset 3 end at (49, 27.5).
    for (int i = 0; i < count; ++i) points.push_back({static_cast<double>(i), slope * i + offset});
    return points;
}

TEST_F(CurveFittingTest, ThreePointsOnALineGiveThatLine)
{
    TChartSeries* output = Output(Source({{0, 1}, {1, 3}, {2, 5}}), Fitting(2));
    ASSERT_EQ(output->PointCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(output->GetYValue(i), 2 * i + 1, 1e-12);
}

TEST_F(CurveFittingTest, FactorAndRangesDecideTheOutputPoints)
{
    struct Case {
        const char* name;
        int factor, firstCalc, lastCalc, first, last;
        int expected;
    };
    // The expected count is (source points shown - 1) * factor + 1. Points 40 to 49 with factor 2
    // give 9 * 2 + 1 = 19, and a single point gives 1 whatever the factor. Ends past the source
    // are cut to its last point.
    const Case cases[] = {
        {"defaults", 1, -1, -1, -1, -1, 50},
        {"factor 4", 4, -1, -1, -1, -1, 49 * 4 + 1},
        {"empty calculation range", 1, 3, 1, -1, -1, 0},
        {"calculation range past the end", 1, 0, 1000, -1, -1, 50},
        {"display range past the end", 2, -1, -1, 40, 1000, 9 * 2 + 1},
        {"display range beyond the source", 1, -1, -1, 60, 80, 0},
        {"display range of one point", 3, -1, -1, 7, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCurveFittingFunction* function = Fitting(2);
        TChartSeries* output = Output(Source(PointsOnALine(50, 0.5, 3)), function);
        // The five settings belong together, so they are changed between suspend and resume; the
        // output then answers to the complete row and not to a mix of old and new ranges.
        function->SuspendRecalculation();
        function->SetFactor(c.factor);
        function->SetFirstCalcPoint(c.firstCalc);
        function->SetLastCalcPoint(c.lastCalc);
        function->SetFirstPoint(c.first);
        function->SetLastPoint(c.last);
        function->ResumeRecalculation();
        EXPECT_EQ(output->PointCount(), c.expected);
        for (int i = 0; i < output->PointCount(); ++i) EXPECT_NEAR(output->GetYValue(i), 0.5 * output->GetXValue(i) + 3, 1e-9);
    }
}

TEST_F(CurveFittingTest, DegreeLimitsAndFactorBelowOne)
{
    TCurveFittingFunction* function = Fitting(5);
    // A refused degree must leave the previous one in place, which the check for 5 after both
    // attempts proves.
    EXPECT_EQ(ErrorOf([&] { function->SetPolyDegree(21); }), "Polynomial degree must be between 1 and 20");
    EXPECT_EQ(ErrorOf([&] { function->SetPolyDegree(0); }), "Polynomial degree must be between 1 and 20");
    EXPECT_EQ(function->PolyDegree(), 5);
    function->SetPolyDegree(20);
    EXPECT_EQ(function->PolyDegree(), 20);
    // Unlike the degree, a factor below 1 is not refused but raised to 1 without an error.
    function->SetFactor(-3);
    EXPECT_EQ(function->Factor(), 1);
    // No series was ever given this function, so the test has to free it itself.
    FreeComponent(function);
}

TEST_F(CurveFittingTest, CannotProcessFittingOnlyWithFewerDistinctXThanTheDegree)
{
    // Twelve points on four distinct X.
    std::vector<TFitPoint> points;
    // X repeats 0 to 3, three times each. Four coefficients are the most that four distinct X can
    // determine, and the curve then passes through the mean at each X, for example 4 at X = 0 from
    // the values 0, 4 and 8.
    for (int i = 0; i < 12; ++i) points.push_back({static_cast<double>(i % 4), static_cast<double>(i)});
    TLineSeries* source = Source(points);
    TCurveFittingFunction* function = Fitting(4);
    TChartSeries* output = Output(source, function);
    EXPECT_EQ(output->PointCount(), 12);
    // When the setter itself causes the impossible fit, the caller gets the error, and the output
    // is emptied as well.
    EXPECT_EQ(ErrorOf([&] { function->SetPolyDegree(5); }), "Cannot process fitting");
    EXPECT_EQ(output->PointCount(), 0);
    // Fewer source points than the degree: nothing, silently.
    TCurveFittingFunction* short_ = Fitting(20);
    EXPECT_EQ(Output(Source(PointsOnALine(19)), short_)->PointCount(), 0);
    // X in [0, 1] at the highest degree.
    std::vector<TFitPoint> unit;
    // Dividing by 39 makes the forty X reach from 0 to exactly 1.
    for (int i = 0; i < 40; ++i) unit.push_back({i / 39.0, std::sin(i / 5.0)});
    EXPECT_EQ(Output(Source(unit), Fitting(20))->PointCount(), 40);
}

// The source changes so that the fit can no longer be made, and back: the output empties and
// fills again, and the change itself never fails, also where it is announced from a scope guard
// at the end of a bulk append (an exception there would end the program).
TEST_F(CurveFittingTest, DataThatCannotBeFittedEmptiesTheOutputWithoutFailingTheChange)
{
    TLineSeries* source = Source(PointsOnALine(5));
    // The series keeps its points in order of X, so this one goes in beside X = 0 and moves X = 4
    // to index 5. Six points on five distinct X are just enough for five coefficients.
    source->AddPointXY(0, 7);
    TChartSeries* output = Output(source, Fitting(5));
    ASSERT_EQ(output->PointCount(), 6);
    source->DeletePoint(5);  // X = 4: five points on four distinct X
    EXPECT_EQ(source->PointCount(), 5);
    EXPECT_EQ(output->PointCount(), 0);
    // X = 9 brings the distinct X back to five (0, 1, 2, 3, 9), and the output fills again without
    // being asked.
    source->AddPointXY(9, 1);
    EXPECT_EQ(output->PointCount(), 6);

    source->ClearPoints();
    // Six points lie on only four distinct X. The append must still report all six as added,
    // although the fit that follows from it cannot be made.
    EXPECT_EQ(source->AddXYArrays({0, 1, 2, 3, 0, 1}, {1, 2, 3, 4, 5, 6}), 6);
    EXPECT_EQ(output->PointCount(), 0);
    source->AddXYArrays({7}, {1});
    EXPECT_EQ(output->PointCount(), 7);
    // Asked for directly, the fit still says why it cannot be made.
    EXPECT_EQ(ErrorOf([&] { static_cast<TCurveFittingFunction*>(output->Function())->SetPolyDegree(7); }), "Cannot process fitting");
}

TEST_F(CurveFittingTest, CoefficientsArePowersOfXFromTheSmallestX)
{
    // y = 2 + 3 (x - 100)^2 over X from 100.
    std::vector<TFitPoint> points;
    // The smallest X is 100 and the value there is 2. Expanded in plain powers of X the constant
    // would be 30002, so the small coefficients checked below show which origin is used.
    for (int i = 0; i < 8; ++i) points.push_back({100.0 + i, 2 + 3.0 * i * i});
    TCurveFittingFunction* function = Fitting(3);
    Output(Source(points), function);
    // The offset carries the 2, which leaves the constant coefficient at 0. A value is the offset
    // plus the powers of X - 100: at X = 103 it is 2 + 3 * 9 = 29.
    EXPECT_EQ(function->ValueOffset(), 2);
    EXPECT_NEAR(static_cast<double>(function->Coefficients()[0]), 0, 1e-12);
    EXPECT_NEAR(static_cast<double>(function->Coefficients()[1]), 0, 1e-12);
    EXPECT_NEAR(static_cast<double>(function->Coefficients()[2]), 3, 1e-12);
}

TEST_F(CurveFittingTest, ResidualsMatchNumpysAtEverySpanAndDegree)
{
    std::vector<int> degrees;
    for (int terms = 1; terms <= 20; ++terms) degrees.push_back(terms - 1);
    for (double span : {1.0, 10.0, 1e3, 1e6}) {
        SCOPED_TRACE(span);
        std::mt19937 generator(static_cast<unsigned>(span));
        std::uniform_real_distribution<double> unit(0, 1);
        std::normal_distribution<double> noise(0, 0.05);
        std::vector<double> xs;
        // X lies between 3 and 4 times the span, so the data never starts at 0 and a wider span
        // also lies further out.
        for (int i = 0; i < 1000; ++i) xs.push_back(3 * span + span * unit(generator));
        // Sorting puts the points in the order the series keeps, which the comparison by index
        // below relies on.
        std::sort(xs.begin(), xs.end());
        std::vector<TFitPoint> points;
        for (double x : xs) points.push_back({x, 10 + std::sin(7 * (x - 3 * span) / span) + noise(generator)});
        const std::vector<double> expected = FittingJudge("rss", points, degrees);
        ASSERT_EQ(expected.size(), degrees.size());
        TLineSeries* source = Source(points);
        // One function serves all twenty degrees; each SetPolyDegree in the loop makes the fit
        // anew for the same output.
        TCurveFittingFunction* function = Fitting(1);
        TChartSeries* output = Output(source, function);
        for (int terms = 1; terms <= 20; ++terms) {
            function->SetPolyDegree(terms);
            ASSERT_EQ(output->PointCount(), 1000);
            double rss = 0;
            // With the default factor there is one output point for each source point, at the same
            // index, so the residuals can be taken pair by pair.
            for (int i = 0; i < 1000; ++i) rss += std::pow(points[static_cast<std::size_t>(i)].Y - output->GetYValue(i), 2);
            const double reference = expected[static_cast<std::size_t>(terms - 1)];
            // Noise of 0.05 over 1000 points keeps the sum near 2.5 even for a good fit, so
            // dividing by the reference is sound.
            EXPECT_LE(std::abs(rss - reference) / reference, 1e-9) << terms << " terms: " << rss << " vs " << reference;
        }
    }
}

TEST_F(CurveFittingTest, TrendsAndCorrelationMatchNumpyAlsoFarFromZero)
{
    for (double offset : {0.0, 1e9}) {
        SCOPED_TRACE(offset);
        // The seed is the same for both offsets, so the values are identical and only X moves. Any
        // difference between the two rounds comes from the distance from 0.
        std::mt19937 generator(11);
        std::normal_distribution<double> noise(0, 0.3);
        std::vector<TFitPoint> points;
        // Before noise the values are at least 2.8, more than nine standard deviations above 0, so
        // the exponential trend has no values to leave out.
        for (int i = 0; i < 200; ++i) points.push_back({offset + i * 0.37, 2 + 0.8 * std::exp(0.01 * i) + noise(generator)});
        const std::vector<double> trend = FittingJudge("trend", points);
        const std::vector<double> expTrend = FittingJudge("exptrend", points);
        const std::vector<double> correlation = FittingJudge("corr", points);
        TLineSeries* source = Source(points);
        TChartSeries* linear = Output(source, new TTrendFunction);
        TChartSeries* exponential = Output(source, new TExpTrendFunction);
        // On a bar series the correlation is one point; on a line series it would be two, one at
        // each end of X.
        TChartSeries* r = Output<TCorrelationFunction, TBarSeries>(source, new TCorrelationFunction);
        ASSERT_EQ(linear->PointCount(), 2);
        ASSERT_EQ(exponential->PointCount(), 2);
        ASSERT_EQ(r->PointCount(), 1);
        for (int i = 0; i < 2; ++i) {
            // The ends of the trend must be the source's own first and last X, bit for bit, and
            // not values worked out from them.
            EXPECT_EQ(linear->GetXValue(i), i == 0 ? points.front().X : points.back().X);
            EXPECT_NEAR(linear->GetYValue(i), trend[static_cast<std::size_t>(i)], 1e-9 * std::abs(trend[static_cast<std::size_t>(i)]));
            EXPECT_NEAR(exponential->GetYValue(i), expTrend[static_cast<std::size_t>(i)], 1e-9 * std::abs(expTrend[static_cast<std::size_t>(i)]));
        }
        EXPECT_NEAR(r->GetYValue(0), correlation[0], 1e-12);
    }
}

TEST_F(CurveFittingTest, TrendLinesOfSmallSets)
{
    const double e = std::exp(1.0);
    struct Case {
        const char* name;
        bool exponential;
        std::vector<TFitPoint> points;
        std::string expected;
    };
    // An empty text means that no trend is drawn, which happens when fewer than two distinct X
    // remain. For the exponential trend this is counted after values of 0 and below are dropped:
    // (0, 1) and (3, e^3) still give the curve e^x.
    const Case cases[] = {
        {"a line", false, {{1, 2}, {2, 4}, {3, 6}}, "1:2 3:6"},
        {"far X", false, {{1e9 + 1, 1}, {1e9 + 2, 2}, {1e9 + 3, 3}}, "1000000001:1 1000000003:3"},
        {"one point", false, {{1, 2}}, ""},
        {"all X equal", false, {{4, 1}, {4, 2}, {4, 3}}, ""},
        {"exponential", true, {{0, 1}, {1, e}}, "0:1 1:" + Rounded(e)},
        {"values of 0 and below left out", true, {{0, 1}, {1, 0}, {2, -5}, {3, e * e * e}}, "0:1 3:" + Rounded(e * e * e)},
        {"one positive value", true, {{0, 1}, {1, 0}}, ""},
        {"positive values at one X", true, {{2, 1}, {2, 3}, {5, -1}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two classes are only related through their base, so one branch needs the cast to
        // give the conditional a common pointer type.
        TDuvFunction* function = c.exponential ? static_cast<TDuvFunction*>(new TExpTrendFunction) : new TTrendFunction;
        TChartSeries* output = Output(Source(c.points), function);
        std::string text;
        for (int i = 0; i < output->PointCount(); ++i) {
            if (i > 0) text += ' ';
            text += FloatToStr(output->GetXValue(i)) + ":" + Rounded(output->GetYValue(i));
        }
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(CurveFittingTest, UndefinedCorrelationIsANullPoint)
{
    struct Case {
        const char* name;
        std::vector<TFitPoint> points;
        std::string expected;
    };
    // In the last row the deviations are -1, 0, 1 for X and -1, 1, 0 for Y, so r = 1 / sqrt(2 * 2)
    // = 0.5. One point, equal values or equal X leave a deviation sum of 0 and with it no r; the
    // point stays at 0 but is marked null.
    const Case cases[] = {
        {"proportional", {{1, 2}, {2, 4}, {3, 6}}, "0:1"},
        {"opposite", {{1, 6}, {2, 4}, {3, 2}}, "0:-1"},
        {"one point", {{1, 2}}, "0:0 c=none"},
        {"constant values", {{1, 5}, {2, 5}, {3, 5}}, "0:0 c=none"},
        {"constant X", {{1, 5}, {1, 6}}, "0:0 c=none"},
        {"far offset", {{1e9 + 1, 1}, {1e9 + 2, 3}, {1e9 + 3, 2}}, "0:0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChartSeries* output = Output<TCorrelationFunction, TBarSeries>(Source(c.points), new TCorrelationFunction);
        EXPECT_EQ(Describe(*output), c.expected);
    }
    // On a line series: a level line over the source's X, null at both ends when undefined.
    EXPECT_EQ(Describe(*Output(Source({{1, 2}, {4, 8}, {2, 4}}), new TCorrelationFunction)), "1:1 4:1");
    // With equal values the line keeps both its ends, at 0, and each of them is null.
    EXPECT_EQ(Describe(*Output(Source({{1, 5}, {4, 5}}), new TCorrelationFunction)), "1:0 4:0 c=none,none");
}

TEST_F(CurveFittingTest, TrendPeriodsGiveOneSegmentEach)
{
    auto* function = new TTrendFunction;
    // Nine points in groups of three give three segments with two points each. On y = 2x + 1 the
    // first covers X 0 to 2 and runs from 1 to 5, and the next starts at X = 3, not at the end of
    // the one before.
    function->SetPeriod(3);
    TChartSeries* output = Output(Source(PointsOnALine(9, 2, 1)), function);
    EXPECT_EQ(Describe(*output), "0:1 2:5 3:7 5:11 6:13 8:17");
}

TEST_F(CurveFittingTest, SettingsStreamWithTheirSeries)
{
    TCurveFittingFunction* function = Fitting(3);
    TChartSeries* output = Output(Source(PointsOnALine(10)), function);
    output->SetName("Fitted");
    // The factor and the last point are moved off their defaults so that they appear in the text.
    // The first point is left alone, and its absence shows that a default is not written.
    function->SetFactor(2);
    function->SetLastPoint(6);
    const std::string text = ComponentTextOf(chart);
    EXPECT_NE(text.find("PolyDegree = 3"), std::string::npos) << text;
    EXPECT_NE(text.find("Factor = 2"), std::string::npos) << text;
    EXPECT_NE(text.find("LastPoint = 6"), std::string::npos) << text;
    EXPECT_EQ(text.find("FirstPoint ="), std::string::npos) << text;
}

}  // namespace
