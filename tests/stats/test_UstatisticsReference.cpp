// The regression engine against certified reference sets and against R, on data that lies far
// from 0, and drawing its curve into a chart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/support_ChartEngine.h"
#include "chart/series/Series.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/ui/ScriptedUiServices.h"
#include "stats/Ustatistics.h"
#include "support/TestSupport.h"
#include "support_StatsJudges.h"

namespace {

// Correct digits of a computed value against a certified one.
double LogRelativeError(long double computed, long double certified)
{
    // The result is about the count of matching significant digits: a relative error of 1e-10
    // gives 10. A NaN in the computed value stays NaN to the end, and since NaN fails EXPECT_GE, a
    // broken fit can't pass as precise.
    const long double error = std::fabs(computed - certified);
    // An exact match has no finite logarithm, so it gets 20, well above the highest minimum in the
    // table.
    if (error == 0) return 20;
    // A certified 0 leaves nothing to divide by, so there the absolute error is counted instead.
    return static_cast<double>(-std::log10(certified == 0 ? error : error / std::fabs(certified)));
}

// The name is also the base name of the data file. Coefficients run from the constant term
// upwards, so their count must be the file's degree plus one. minimumDigits applies to the
// coefficients only; R² is held to 10 digits in each set.
struct TReferenceSet {
    const char* name;
    std::vector<long double> coefficients;
    long double rSquared;
    double minimumDigits;
};

// NIST StRD certified values.
const TReferenceSet kReferenceSets[] = {
    {"Norris", {-0.262323073774029L, 1.00211681802045L}, 0.999993745883712L, 10},
    {"Pontius", {0.673565789473684e-03L, 0.732059160401003e-06L, -0.316081871345029e-14L}, 0.999999900178537L, 10},
    {"Filip",
     {-1467.48961422980L, -2772.17959193342L, -2316.37108160893L, -1127.97394098372L, -354.478233703349L,
      -75.1242017393757L, -10.8753180355343L, -1.06221498588947L, -0.670191154593408e-01L,
      -0.246781078275479e-02L, -0.402962525080404e-04L},
     0.996727416185620L, 7},
    {"Wampler1", {1, 1, 1, 1, 1, 1}, 1, 10},
    {"Wampler2", {1, 0.1L, 0.01L, 0.001L, 0.0001L, 0.00001L}, 1, 10},
    {"Wampler3", {1, 1, 1, 1, 1, 1}, 0.999995559025820L, 10},
    {"Wampler4", {1, 1, 1, 1, 1, 1}, 0.957478440825662L, 10},
    {"Wampler5", {1, 1, 1, 1, 1, 1}, 0.224668921574940e-02L, 10},
};

// The set's degree and its points ("x y" per line after the degree).
int LoadReferenceSet(const std::string& name, TStatistics& engine)
{
    std::ifstream in(qbtest::DataPath("chart/series/nist-strd/" + name + ".txt"));
    // If the file can't be opened, the read leaves -1 here and no points are added. The caller
    // must therefore check the point count before it uses the degree.
    int degree = -1;
    in >> degree;
    // Reading stops at the first incomplete or unreadable pair, which at the normal end of the
    // file is the end itself.
    long double x, y;
    while (in >> x >> y) engine.AddPoint(x, y);
    return degree;
}

}  // namespace

TEST(RegressionReference, CertifiedSetsKeepTheirDigits)
{
    for (const TReferenceSet& set : kReferenceSets) {
        TStatistics engine;
        const int degree = LoadReferenceSet(set.name, engine);
        // A missing or empty data file stops the test here, before a degree of -1 could be cast to
        // an unsigned byte.
        ASSERT_GT(engine.PointCount(), 0) << set.name;
        ASSERT_EQ(degree + 1, static_cast<int>(set.coefficients.size())) << set.name;
        engine.Calculate(static_cast<std::uint8_t>(degree));
        const TStatRes& r = engine.Results;
        // The engine may fall back to degree 0 when it can't fit. Stopping here keeps the loop
        // below from reading coefficients that such a result doesn't have.
        ASSERT_EQ(r.Degree, degree) << set.name;
        for (int i = 0; i <= degree; ++i)
            EXPECT_GE(LogRelativeError(r.Coefficients[i], set.coefficients[i]), set.minimumDigits)
                << set.name << " c" << i << " = " << static_cast<double>(r.Coefficients[i]);
        EXPECT_GE(LogRelativeError(r.Determination, set.rSquared), 10)
            << set.name << " R² = " << static_cast<double>(r.Determination);
        // Sets that lie exactly on their polynomial have R² = 1, where rounding could push a
        // computed value just past the limit. The digit check alone would accept that.
        EXPECT_GE(r.Determination, 0);
        EXPECT_LE(r.Determination, 1);
    }
}

// Data far from 0: the years of a series, a constant X with decimals.
TEST(RegressionReference, DataFarFromZero)
{
    // An exact cubic over the years 2000-2020 comes back exactly.
    TStatistics years;
    // Written around 2010 so that the expected values carry hardly any rounding: at 2000, t is -10
    // and the result is -1 - 50 - 30 + 7 = -74. In powers of the year itself, the cubic term alone
    // would be 0.001 * 2000³ = 8 million, and the small result would be left over from cancelling
    // terms.
    auto cubic = [](long double x) {
        const long double t = x - 2010;
        return 0.001L * t * t * t - 0.5L * t * t + 3 * t + 7;
    };
    for (int year = 2000; year <= 2020; ++year) years.AddPoint(year, cubic(year));
    years.Calculate(3);
    ASSERT_EQ(years.Results.Degree, 3);
    // Steps of 0.5 also test the curve halfway between the years that were fitted. They are exact
    // in binary, so the loop does reach 2020.
    for (long double x = 2000; x <= 2020; x += 0.5L) EXPECT_NEAR(years.Estimate(x), cubic(x), 1e-8L) << double(x);
    EXPECT_NEAR(years.Results.Determination, 1, 1e-12L);

    struct Case {
        std::vector<long double> xs;
        long double deviation;
    };
    // The last case shows that the deviation divides by n: the distances from the mean are -0.1, 0
    // and 0.1, so the result is sqrt(0.02 / 3) = 0.08165, where n - 1 would give 0.1. Near 1e9 the
    // squares are about 1e18, so a variance of 0.0067 taken as the difference of raw sums would
    // drown in rounding. The constant cases must give 0 for the same reason, however many rows are
    // added up.
    const Case cases[] = {
        {{2000.3L, 2000.3L, 2000.3L}, 0},
        {std::vector<long double>(7, 1e9L + 0.1L), 0},
        {std::vector<long double>(5000, 1e9L + 0.1L), 0},
        {{1e9L + 0.1L, 1e9L + 0.2L, 1e9L + 0.3L}, 0.0816496580927726L},
    };
    for (const Case& c : cases) {
        TStatistics engine;
        // Y equals X, so one expected deviation serves for both axes.
        for (size_t i = 0; i < c.xs.size(); ++i) engine.AddPoint(c.xs[i], c.xs[i]);
        engine.Calculate(1);
        EXPECT_NEAR(engine.Results.StdDevX, c.deviation, 1e-6L) << c.xs.size();
        EXPECT_NEAR(engine.Results.StdDevY, c.deviation, 1e-6L) << c.xs.size();
        // A tiny negative value or a NaN, as from the root of a variance rounded below 0, would
        // fail here.
        EXPECT_GE(engine.Results.StdDevX, 0);
        EXPECT_GE(engine.Results.Determination, 0);
        EXPECT_LE(engine.Results.Determination, 1);
    }
}

// A polynomial of degree d needs d + 1 different X values, however many rows there are. The set
// {1, 1, 3, 3} has four rows but two different X, one short of the three that degree 2 needs.
TEST(RegressionReference, FewerDistinctXThanTermsFallBackToDegreeZero)
{
    struct Case {
        std::vector<long double> xs;
        int degree;
    };
    const Case cases[] = {
        {{2, 2, 2}, 2}, {{1, 1, 3, 3}, 2}, {{1e6, 1e6, 2e6, 2e6, 2e6}, 3}, {{-5, 5, -5, 5, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        TStatistics engine;
        for (long double x : c.xs) engine.AddPoint(x, x * x + 1);
        engine.Calculate(static_cast<std::uint8_t>(c.degree));
        EXPECT_EQ(engine.Results.Degree, 0) << c.xs.size();
        // Two statuses describe the same fallback: the estimate says that it comes from a degree 0
        // result, while the calculation says why the requested degree wasn't reached.
        EXPECT_EQ(engine.EstimateStatus(), TRegressionStatus::ZeroDegree);
        EXPECT_EQ(engine.CalculationStatus(), TRegressionStatus::TooFewX);
        EXPECT_NE(engine.CalculationMessage().find("needs at least " + std::to_string(c.degree + 1) + " different X"),
                  std::string::npos)
            << engine.CalculationMessage();
    }
    // One row asked for a straight line: the count is named, not only the degree it fell to.
    TStatistics one;
    one.AddPoint(3, 4);
    one.Calculate(1);
    EXPECT_EQ(one.CalculationMessage(), "A regression of degree 1 needs at least 2 different X values; the data have "
                                        "1 (1 points). The mean of Y stands in for the regression (degree 0).");
}

// Date X values one second apart (days since 1899, steps of 1/86400): the powers of X cancel to
// nothing, so the fit must come from centred and scaled X. numpy's fit on X mapped onto [-1, 1]
// judges the curve (to a millionth: numpy maps X in doubles, which leaves about 1e-8 of t) and
// R²; the coefficients of X can't be written exactly enough, which the
// engine says, while the curve stays sound.
TEST(RegressionReference, DateXOneSecondApartAgreesWithNumpy)
{
    std::vector<double> pairs;
    TStatistics engine;
    // Sixty values, one for each point below; the index i runs from 0 to 59.
    const std::vector<double> noise = statstest::SampleValues(60, 7, -0.05, 0.05);
    for (int i = 0; i < 60; ++i) {
        // x spans only 59/86400, about 0.0007 of a day, on top of 46000. The curve is therefore
        // shaped by s, which runs from 0 to 1 over the same points.
        const double x = 46000.25 + i / 86400.0, s = i / 59.0;
        const double y = 20 + 3 * std::sin(5 * s) + s * s * s + noise[static_cast<std::size_t>(i)];
        // X and Y alternate in one flat list, so the X of point i is at 2 * i, which the
        // comparison below relies on.
        pairs.push_back(x);
        pairs.push_back(y);
        engine.AddPoint(x, y);
    }
    qbtest::TempDir dir;
    statstest::WriteNumbers(dir.file("pairs.txt"), pairs);
    // The points are added once and the same engine is recalculated for each degree, so each
    // Calculate has to replace the result of the one before.
    for (const int degree : {1, 5, 6, 8}) {
        SCOPED_TRACE("degree " + std::to_string(degree));
        engine.Calculate(static_cast<std::uint8_t>(degree));
        ASSERT_EQ(engine.Results.Degree, degree);
        const std::vector<double> judged =
            statstest::JudgeNumbers({"centredfit", dir.file("pairs.txt"), std::to_string(degree)});
        // One R² followed by the 60 curve values. The count must hold before the loop reads
        // judged[1 + i].
        ASSERT_EQ(judged.size(), 61u);
        EXPECT_NEAR(static_cast<double>(engine.Results.Determination), judged[0], 1e-9);
        // Agreement alone would also be met by two equally useless fits; this demands that the fit
        // explains more than half of the variation.
        EXPECT_GT(engine.Results.Determination, 0.5);
        for (int i = 0; i < 60; ++i)
            EXPECT_NEAR(static_cast<double>(engine.Estimate(pairs[2 * static_cast<std::size_t>(i)])), judged[1 + i], 1e-6)
                << "point " << i;
        // A loose bound, an average squared residual below 9, that still fails for a NaN or for
        // residuals that have blown up.
        EXPECT_LT(static_cast<double>(engine.ResidualSumOfSquares()), 60 * 9.0);
        // The warning about coefficients is expected from degree 5 on. Degree 1 is compared with
        // numpy only, and its status is left open.
        if (degree >= 5) {
            EXPECT_EQ(engine.CalculationStatus(), TRegressionStatus::ImpreciseCoefficients);
            EXPECT_NE(engine.CalculationMessage().find("centred X"), std::string::npos);
        }
    }
}

// A NaN or an infinity in one row makes every sum NaN: the calculation is refused and names
// the row, and nothing drawn or estimated from it counts as a result.
TEST(RegressionReference, NotFiniteValuesAreRefused)
{
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    // The message counts points from 1 and writes the bad values in capitals, with the sign of a
    // negative infinity kept.
    const struct {
        long double x, y;
        const char* named;
    } cases[] = {{2, nan, "Point 2 (X = 2, Y = NAN)"}, {nan, 2, "Point 2 (X = NAN, Y = 2)"},
                 {2, inf, "Point 2 (X = 2, Y = INF)"}, {-inf, 2, "Point 2 (X = -INF, Y = 2)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        TStatistics engine;
        engine.AddPoint(1, 1);
        engine.AddPoint(c.x, c.y);
        // Good rows follow the bad one, so the named row must be the offending one and not simply
        // the last.
        engine.AddPoint(3, 3);
        engine.AddPoint(4, 4.5);
        engine.Calculate(1);
        EXPECT_FALSE(engine.Results.Calculated);
        EXPECT_EQ(engine.CalculationStatus(), TRegressionStatus::NotFinite);
        EXPECT_EQ(engine.EstimateStatus(), TRegressionStatus::NotCalculated);
        EXPECT_NE(engine.CalculationMessage().find(c.named), std::string::npos) << engine.CalculationMessage();
        // The answer is the missing value marker and not a NaN, which would never compare equal.
        EXPECT_EQ(engine.Estimate(2), MissingValue);
    }
}

// ---- Everyday data against R --------------------------------------------------------------------

namespace {
// Filled from R's output in the order the script prints it. With no output the coefficients stay
// empty, and the caller's size check fails.
struct TJudged {
    std::vector<long double> coefficients;
    long double rSquared = 0, r = 0, probability = 0;
};

TJudged AskR(const std::vector<std::pair<double, double>>& points, int degree)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("points.txt");
    {
        // The inner block closes the stream, which writes its buffer out before R opens the file.
        std::ofstream out(path);
        char line[64];
        for (const auto& [x, y] : points) {
            // Seventeen significant digits bring a double back unchanged, so R fits the same
            // points as the engine. Two such numbers take at most 24 characters each, which fits
            // the 64 bytes with the separators.
            std::snprintf(line, sizeof line, "%.17g %.17g\n", x, y);
            out << line;
        }
    }
    // With --vanilla, R skips user profiles and saved workspaces, so local settings can't change
    // the judgement.
    std::istringstream output(enginetest::Run(
        {"Rscript", "--vanilla", qbtest::DataPath("stats/regression_judge.R"), path, std::to_string(degree)}));
    TJudged judged;
    std::string line;
    // The number of coefficients varies with the degree, so they are read from a line of their
    // own. The three single values after it are then read straight from the stream.
    std::getline(output, line);
    std::istringstream coefficients(line);
    for (long double c; coefficients >> c;) judged.coefficients.push_back(c);
    output >> judged.rSquared >> judged.r >> judged.probability;
    return judged;
}

void ExpectAgreesWithR(long double ours, long double theirs, const std::string& what)
{
    // The tolerance is relative above 1 and absolute below: R's 250 allows 2.5e-7, while 0.02
    // allows 1e-9. A very small probability is thus only checked to be within 1e-9 of R's, not
    // digit by digit.
    EXPECT_LE(std::fabs(ours - theirs), 1e-9L * std::max(1.0L, std::fabs(theirs)))
        << what << ": ours " << static_cast<double>(ours) << ", R " << static_cast<double>(theirs);
}
}  // namespace

TEST(RegressionReference, EverydayDataAgreesWithR)
{
    // The modes are global, so the test works with defaults of its own and puts the saved ones
    // back after the last case.
    TLibraryModes saved = LibraryModes;
    LibraryModes = TLibraryModes{};  // mode 1, as without a settings file
    struct Case {
        int count, degree;
        double from, to, slope, noise;
    };
    // Up to n - 2 = 5000, the largest df the built-in F probability keeps.
    const Case cases[] = {
        {12, 1, 0, 10, 0.8, 1},     {40, 2, -5, 5, -0.3, 2},   {200, 3, 0, 20, 0.05, 10},
        {1000, 1, 1, 50, -0.02, 3}, {5002, 2, 0, 100, 0.01, 5}, {30, 4, -2, 3, 1, 0.5},
    };
    // One fixed seed serves all cases in turn, so adding or reordering cases changes the data of
    // those after them. The standard distributions may also yield other numbers on another
    // library, which does no harm because R judges the very points that were drawn.
    std::mt19937 generator(20261211);
    for (const Case& c : cases) {
        std::uniform_real_distribution<double> xs(c.from, c.to);
        std::normal_distribution<double> noise(0, c.noise);
        std::vector<std::pair<double, double>> points;
        TStatistics engine;
        for (int i = 0; i < c.count; ++i) {
            const double x = xs(generator);
            // The small square term keeps the data from being a plain line: at x = 10 with slope
            // 0.8 the value is 3 + 8 + 1 = 12 before noise.
            const double y = 3 + c.slope * x + 0.01 * x * x + noise(generator);
            points.push_back({x, y});
            engine.AddPoint(x, y);
        }
        engine.Calculate(static_cast<std::uint8_t>(c.degree));
        const TJudged r = AskR(points, c.degree);
        const std::string name = "n " + std::to_string(c.count) + " degree " + std::to_string(c.degree);
        // Guards the indexing below and also catches an engine that fell back to a lower degree
        // than R fitted.
        ASSERT_EQ(r.coefficients.size(), engine.Results.Coefficients.size()) << name;
        for (size_t i = 0; i < r.coefficients.size(); ++i)
            ExpectAgreesWithR(engine.Results.Coefficients[i], r.coefficients[i], name + " c" + std::to_string(i));
        ExpectAgreesWithR(engine.Results.Determination, r.rSquared, name + " R squared");
        ExpectAgreesWithR(engine.Results.Correlation, r.r, name + " r");
        ExpectAgreesWithR(engine.Results.ProbabilityR, r.probability, name + " probability of r");
    }
    LibraryModes = saved;
}

// ---- Drawing the regression -----------------------------------------------------------------------

namespace {
class DrawRegressionTest : public testing::Test {
protected:
    void SetUp() override { seriestest::StartSeriesModules(); }
    // The order of these members matters: they are destroyed in reverse, so the chart goes first,
    // while the scripted services are still in place, and ui outlives the scope that refers to it.
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
    seriestest::TTestChart chart;

    std::vector<TChartSeries*> SeriesOfChart() const
    {
        std::vector<TChartSeries*> list;
        for (int i = 0; i < chart.CountSeries(); ++i) list.push_back(static_cast<TChartSeries*>(chart.GetSeries(i)));
        return list;
    }
};

// The points lie exactly on the curve, so the fit has no residuals to blur the expected values. X
// = 3 gives Y = 7 for degree 1 and 16 for higher degrees, where the square is added.
TStatistics EngineOf(const std::vector<long double>& xs, int degree)
{
    TStatistics engine;
    for (long double x : xs) engine.AddPoint(x, 2 * x + 1 + (degree > 1 ? x * x : 0));
    engine.Calculate(static_cast<std::uint8_t>(degree));
    return engine;
}
}  // namespace

TEST_F(DrawRegressionTest, EndsFollowTheExtentRule)
{
    // The extent is a percentage of the X range, added at both ends. X from 10 to 20 with 10 gives
    // a margin of 1, hence 9 to 21. A straight line needs only its 2 ends; a curve gets 100 equal
    // steps, so 101 points.
    struct Case {
        std::vector<long double> xs;
        int degree, extent;
        double start, end;
        int points;
    };
    const Case cases[] = {
        {{10, 12, 15, 20}, 1, 10, 9, 21, 2},
        {{0.5L, 1, 1.5L}, 1, 100, 0, 2.5, 2},      // every X positive: the start stays at 0
        {{-0.5L, 0.5L, 1.5L}, 1, 50, -1.5, 2.5, 2},  // a negative X may extend below 0
        {{10, 12, 15, 20}, 2, 0, 10, 20, 101},
        {{0.1L, 0.2L, 0.4L, 0.5L, 0.7L}, 3, 10, 0.04, 0.76, 101},
    };
    for (const Case& c : cases) {
        TStatistics engine = EngineOf(c.xs, c.degree);
        // The chart keeps the lines of earlier cases, so the new one is found at the old count.
        const int before = chart.CountSeries();
        // After the chart come the switch for the data series, the colour (-1 for the default
        // red), the pen width, the pen style and the extent.
        EXPECT_EQ(engine.DrawRegression(&chart, false, -1, 1, 0, c.extent), TRegressionStatus::Ok);
        ASSERT_EQ(chart.CountSeries(), before + 1);
        auto* line = dynamic_cast<TLineSeries*>(chart.GetSeries(before));
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->PointCount(), c.points) << c.degree;
        EXPECT_DOUBLE_EQ(line->GetXValue(0), c.start);
        EXPECT_DOUBLE_EQ(line->GetXValue(c.points - 1), c.end);  // the end itself, no rounding lost it
        for (int i = 0; i < c.points; ++i) {
            const double x = line->GetXValue(i);
            // The points must be evenly spaced: from 10 to 20 in 101 points, point 50 lies at 15.
            EXPECT_NEAR(x, c.start + i * (c.end - c.start) / (c.points - 1), 1e-12);
            EXPECT_NEAR(line->GetYValue(i), static_cast<double>(engine.Estimate(x)), 1e-9);
        }
        EXPECT_EQ(line->Title(), "Regression (" + std::to_string(c.degree) + ")");
        EXPECT_EQ(line->Owner(), &chart);
    }
    EXPECT_TRUE(ui.Log().empty());
}

// A regression line added to a chart whose data stay out of the legend (the frequency graph's
// bars) is named in the legend by its title, not listed by its two end values ("1.01" twice).
TEST_F(DrawRegressionTest, TheLineIsNamedInTheLegendByItsTitle)
{
    auto* data = new TPointSeries(&chart);
    // With the data hidden, the regression is the only series left to fill the legend.
    data->SetShowInLegend(false);
    data->SetParentChart(&chart);
    TStatistics engine;
    for (int x = 1; x <= 4; ++x) {
        // The Y values run from 1.011 to 1.014, so both ends of the line would read 1.01 with two
        // decimals.
        engine.AddPoint(x, 1.01L + x * 0.001L);
        data->AddPointXY(x, 1.01 + x * 0.001, {}, clDefault);
    }
    engine.Calculate(1);
    ASSERT_EQ(engine.DrawRegression(&chart, false, -1, 1, 0, 0), TRegressionStatus::Ok);
    chart.RenderBitmap(clWhite, TRect{0, 0, 400, 300}, 0);
    TChartLegend& legend = *chart.Legend();
    std::string text;
    legend.ItemText(0, text);
    EXPECT_EQ(text, "Regression (1)");
    // A second item would mean that the legend still lists the line's points.
    legend.ItemText(1, text);
    EXPECT_EQ(text, "");
}

TEST_F(DrawRegressionTest, ColourPenStyleAndWidth)
{
    const TStatistics engine = EngineOf({1, 2, 3, 4}, 2);
    for (int style = psSolid; style <= psInsideFrame; ++style) {
        // Each round draws from its own copy of one calculated engine, so the fit isn't repeated
        // for each style.
        TStatistics copy = engine;
        // The first style also covers the default colour. The explicit colour is pure green, the
        // same number whether red or blue is stored in the low byte.
        const int colour = style == 0 ? -1 : 0x00FF00;
        // The width differs from the style in each round, so exchanging the two arguments would be
        // noticed.
        copy.DrawRegression(&chart, false, colour, style + 1, style, 0);
        auto* line = static_cast<TLineSeries*>(chart.GetSeries(chart.CountSeries() - 1));
        const TColor expected = style == 0 ? clRed : TColor(0x00FF00);
        EXPECT_EQ(line->LinePen().Color(), expected);
        EXPECT_EQ(line->GetSeriesColor(), expected);
        EXPECT_EQ(line->LinePen().Style(), static_cast<TPenStyle>(style));
        EXPECT_EQ(line->LinePen().Width(), style + 1);
    }
}

TEST_F(DrawRegressionTest, TheCurveIsDrawnInItsPen)
{
    TStatistics engine = EngineOf({1, 2, 3, 4}, 2);
    engine.DrawRegression(&chart, false, -1, 1, 0, 0);
    chart.Draw();
    int redSegments = 0;
    // Either way of drawing a curve counts, as separate segments or as one polyline; what matters
    // is that the pen was red at the time of the call.
    for (const TRecordedCall& call : chart.Recording().Calls)
        if ((call.Name == "LineTo" || call.Name == "Polyline") && call.PenColor == clRed) ++redSegments;
    EXPECT_GT(redSegments, 0);
}

TEST_F(DrawRegressionTest, DataSeriesOnlyWithData)
{
    TStatistics engine = EngineOf({1, 2, 3}, 1);
    engine.DrawRegression(&chart, true, -1, 1, 0, 0);
    // The data series is added before the line, so it has index 0 and the line index 1.
    ASSERT_EQ(chart.CountSeries(), 2);
    auto* data = dynamic_cast<TPointSeries*>(chart.GetSeries(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Title(), "Data");
    EXPECT_EQ(data->SeriesColor(), clBlack);
    EXPECT_EQ(data->Pointer().Style(), psCircle);
    EXPECT_EQ(seriestest::Describe(*data), "1:3 2:5 3:7");
    engine.DrawRegression(&chart, false, -1, 1, 0, 0);
    // The second call adds just one series, and those already in the chart stay.
    ASSERT_EQ(chart.CountSeries(), 3);
    EXPECT_EQ(chart.GetSeries(2)->Title(), "Regression (1)");
}

TEST_F(DrawRegressionTest, NothingToDrawAnswersAStatus)
{
    // Not calculated: the data still comes first, no line.
    TStatistics fresh;
    fresh.AddPoint(1, 1);
    fresh.AddPoint(2, 3);
    // Data and line are independent: the status reports the absent line, although the data series
    // was added.
    EXPECT_EQ(fresh.DrawRegression(&chart, true, -1, 1, 0, 0), TRegressionStatus::NotCalculated);
    ASSERT_EQ(chart.CountSeries(), 1);
    EXPECT_EQ(chart.GetSeries(0)->Title(), "Data");

    // Every X equal: no range to draw over (once an endless loop).
    TStatistics equal;
    // Three different Y values at one X, so the range is 0 and an extent of 10 percent of it
    // widens nothing.
    for (long double y : {1, 2, 3}) equal.AddPoint(5, y);
    equal.Calculate(1);
    // Equal X has its own status, although a degree 1 fit over one X also falls back to degree 0.
    EXPECT_EQ(equal.DrawRegression(&chart, false, -1, 1, 0, 10), TRegressionStatus::EqualX);
    EXPECT_EQ(chart.CountSeries(), 1);

    // Degree 0: the mean as a straight line, one status for all its points.
    TStatistics flat;
    for (long double x : {1, 2, 3}) flat.AddPoint(x, x);
    flat.Calculate(0);
    // Unlike the two cases above, this status comes with a line: the mean of 1, 2 and 3 is 2,
    // drawn from X = 1 to X = 3.
    EXPECT_EQ(flat.DrawRegression(&chart, false, -1, 1, 0, 0), TRegressionStatus::ZeroDegree);
    ASSERT_EQ(chart.CountSeries(), 2);
    EXPECT_EQ(seriestest::Describe(*static_cast<TChartSeries*>(chart.GetSeries(1))), "1:2 3:2");
    EXPECT_TRUE(ui.Log().empty());
}
