/*
 * Checks how the probability functions follow the mode set for each distribution, how those modes
 * are read from ORUStatistics.ini, and how the regression engine fits polynomials. The first half
 * sets the global LibraryModes directly or through the settings loader, then compares Alpha_n,
 * Alpha_t and Alpha_F with the functions they should reach. The second half adds points, calls
 * Calculate and reads Results, Estimate and ResidualSumOfSquares. The summing, elimination,
 * correlation and broken-line helpers are tested apart from the engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "platform/core/SysUtils.h"
#include "platform/ui/ScriptedUiServices.h"
#include "stats/UStatDistributions.h"
#include "stats/UStatDistributionsVer0.h"
#include "stats/Ustatistics.h"
#include "support/TestSupport.h"

// This program never loads the external library (it is not beside the test program), so mode 2
// shows its fallback here; the library itself is tested in test_StatDistrib.
namespace {
class StatisticsModes : public testing::Test {
protected:
    // LibraryModes is shared by the whole process. It is copied before each test and put back in
    // TearDown, which also runs after a failed assertion; a mode left at 3 would otherwise turn
    // later probabilities into MissingValue.
    TLibraryModes saved = LibraryModes;
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
    qbtest::TempDir dir;
    void TearDown() override { LibraryModes = saved; }

    // Passes the full path, so these tests do not depend on the current directory. Reading by the
    // bare name is covered by the tests that change the directory.
    void LoadSettings(const std::string& text)
    {
        qbtest::WriteFileBytes(dir.file("ORUStatistics.ini"), text);
        LoadStatisticsSettings(dir.file("ORUStatistics.ini"));
    }
};

// Runs the start-up of the module with the current directory set to a folder.
void StartIn(const std::filesystem::path& folder)
{
    // The current directory belongs to the whole process, so it is restored on the normal path and
    // on the throwing one. Otherwise relative paths in later tests would resolve inside a
    // temporary folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    try {
        InitializeStatisticsModule();
    } catch (...) {
        std::filesystem::current_path(previous);
        throw;
    }
    std::filesystem::current_path(previous);
}

// Lists the modes in the order N, T, C, F. Widening them to int makes GoogleTest print numbers in
// a failure instead of characters.
std::vector<int> Modes()
{
    return {LibraryModes.N, LibraryModes.T, LibraryModes.C, LibraryModes.F};
}
}  // namespace

TEST_F(StatisticsModes, DispatchFollowsTheModeOfEachDistribution)
{
    struct Case {
        std::uint8_t mode;
        long double n, t, f;  // Alpha_n(1.96), Alpha_t(10, -1.372), Alpha_F(5, 10, 2)
    };
    // Mode 0 takes the coarser approximations, mode 1 the functions built on ProbF, and mode 2 the
    // library, which falls back to the mode 1 values when absent. Any other mode answers
    // MissingValue instead of choosing a default.
    const Case cases[] = {
        {0, NormalProbability(1.96L), StudentProbability(10, -1.372L), FisherProbability(5, 10, 2.0L)},
        {1, ST_Alpha_n(1.96L), ST_Alpha_t(10, -1.372L), ST_Alpha_F(5, 10, 2.0L)},
        {2, ST_Alpha_n(1.96L), ST_Alpha_t(10, -1.372L), ST_Alpha_F(5, 10, 2.0L)},  // library absent
        {3, MissingValue, MissingValue, MissingValue},
        {255, MissingValue, MissingValue, MissingValue},
    };
    // The row for mode 2 holds only while the library is not loaded, so the test stops here if it
    // is.
    ASSERT_FALSE(StatDistribLoaded());
    for (const Case& c : cases) {
        LibraryModes = {c.mode, c.mode, c.mode, c.mode};
        EXPECT_EQ(Alpha_n(1.96L), c.n) << int(c.mode);
        EXPECT_EQ(Alpha_t(10, -1.372L), c.t) << int(c.mode);
        EXPECT_EQ(Alpha_F(5, 10, 2.0L), c.f) << int(c.mode);
    }
    // Reference values (error function, incomplete beta) within each mode's accuracy.
    for (std::uint8_t mode : {0, 1}) {
        LibraryModes = {mode, mode, mode, mode};
        EXPECT_NEAR(Alpha_n(1.96L), 0.9750021048517796L, 2e-4L);
        EXPECT_NEAR(Alpha_t(10, -1.372L), 0.10002767069971463L, 1e-3L);
        EXPECT_NEAR(Alpha_F(5, 10, 2.0L), 0.8358050491002611L, 1e-2L);
    }
    // Each distribution has its own mode.
    LibraryModes = {3, 1, 1, 0};
    // N has an unknown mode and answers the mark, while T in mode 1 and F in mode 0 still compute.
    EXPECT_EQ(Alpha_n(1.0L), MissingValue);
    EXPECT_EQ(Alpha_t(4, 1.0L), ST_Alpha_t(4, 1.0L));
    EXPECT_EQ(Alpha_F(3, 4, 1.5L), FisherProbability(3, 4, 1.5L));
}

TEST_F(StatisticsModes, SettingsFileRules)
{
    struct Case {
        const char* text;
        std::vector<int> modes;
    };
    // An empty first line still counts as the first: N stays at the default 1 and the 0 on the
    // next line is ignored. Numbers keep their low eight bits, so 258 becomes 2, -1 becomes 255
    // and 256 becomes 0. A space before the equals sign changes the name, but spaces around the
    // value do no harm.
    const Case cases[] = {
        {"", {1, 1, 1, 1}},
        {"LibraryMode-N=0\r\nLibraryMode-T=2\r\nLibraryMode-C=0\r\nLibraryMode-F=0\r\n", {0, 2, 0, 0}},
        {"librarymode-n=0\nLIBRARYMODE-F=2\n", {0, 1, 1, 2}},           // names in any case
        {"LibraryMode-N=0\nLibraryMode-N=2\n", {0, 1, 1, 1}},            // the first line counts
        {"LibraryMode-N=\nLibraryMode-N=0\nLibraryMode-T=\n", {1, 1, 1, 1}},  // empty values: defaults
        {"LibraryMode-N=258\nLibraryMode-T=-1\nLibraryMode-F=256\n", {2, 255, 1, 0}},  // low eight bits
        {"[Statistics]\n; remark\nLibraryMode-C = 0\nLibraryMode-F= 0 \n", {1, 1, 1, 0}},  // "LibraryMode-C " is another name
    };
    for (const Case& c : cases) {
        // 7 is neither a default nor a value in the table, so a mode the loader forgot to write
        // would show up.
        LibraryModes = {7, 7, 7, 7};
        LoadSettings(c.text);
        EXPECT_EQ(Modes(), c.modes) << c.text;
    }
}

TEST_F(StatisticsModes, SettingsValueThatIsNoWholeNumberStopsWithAClearError)
{
    // Fractions, words and hexadecimal notation are all refused, and EnsureVFdll is checked as
    // strictly as the modes.
    for (const char* text : {"LibraryMode-T=two\n", "LibraryMode-N=1.5\n", "EnsureVFdll=yes\n", "LibraryMode-F=0x2\n"}) {
        LibraryModes = {0, 0, 0, 0};
        try {
            LoadSettings(text);
            // Reached only if loading did not throw. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << "no error for " << text;
        } catch (const EConvertError& error) {
            EXPECT_NE(error.Message().find("ORUStatistics.ini"), std::string::npos) << error.Message();
            EXPECT_NE(error.Message().find("not a valid integer"), std::string::npos) << error.Message();
        }
        // The modes must not even fall back to 1: each value has to be converted before any mode
        // is stored, so a bad line leaves the former settings complete.
        EXPECT_EQ(Modes(), (std::vector<int>{0, 0, 0, 0})) << "modes changed by " << text;
    }
}

// The file is read from the current folder, by its bare name: the error says which file it
// was, by its full path, and the line as the user wrote it.
TEST_F(StatisticsModes, ABadValueIsNamedWithTheFilesFullPathAndItsLine)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // The bad value stands on the second line, so the message has to quote the line that failed,
    // not simply the first one.
    qbtest::WriteFileBytes(dir.file("ORUStatistics.ini"), "LibraryMode-T=1\r\nLibraryMode-N=abc\r\n");
    std::string message;
    try {
        LoadStatisticsSettings();
    } catch (const EConvertError& error) {
        message = error.Message();
    }
    std::filesystem::current_path(previous);
    EXPECT_NE(message.find(dir.file("ORUStatistics.ini")), std::string::npos) << message;
    EXPECT_NE(message.find("LibraryMode-N=abc"), std::string::npos) << message;
}

TEST_F(StatisticsModes, StartUpReadsTheFileOfTheCurrentDirectoryOnly)
{
    // Without the file every distribution takes mode 1.
    LibraryModes = {0, 0, 0, 0};
    // The modes start at 0, so the 1s checked next can only have been written by the start-up.
    StartIn(dir.path());
    EXPECT_EQ(Modes(), (std::vector<int>{1, 1, 1, 1}));
    // 3.8416 is 1.96 squared: the normal probability in mode 1 is one half plus half the F
    // probability with 1 and 5000 degrees.
    EXPECT_NEAR(Alpha_n(1.96L), 0.5L + ProbF(1, 5000, 3.8416L) / 2, 1e-18L);
    EXPECT_NEAR(Alpha_n(1.96L), 0.975L, 1e-4L);

    qbtest::WriteFileBytes(dir.file("ORUStatistics.ini"), "LibraryMode-N=3\nLibraryMode-F=0\n");
    StartIn(dir.path());
    EXPECT_EQ(Alpha_n(1.96L), MissingValue);
    EXPECT_EQ(Alpha_F(5, 10, 2.0L), FisherProbability(5, 10, 2.0L));

    // A folder of that name is no settings file.
    qbtest::TempDir other;
    // The name exists here, so a plain existence check would take the folder for the file. The
    // defaults must return and replace the 3 and 0 loaded in the step before.
    std::filesystem::create_directory(other.path() / "ORUStatistics.ini");
    StartIn(other.path());
    EXPECT_EQ(Modes(), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(StatisticsModes, AskingForTheLibraryWhereItIsAbsentKeepsTheBuiltInProbability)
{
    // Asking for an absent library must not raise an error. vf_PROB stays null, so PROB goes on
    // using ProbF and mode 2 gives the same value as mode 1.
    LoadSettings("LibraryMode-N=2\nEnsureVFdll=1\n");
    EXPECT_FALSE(StatDistribLoaded());
    EXPECT_EQ(vf_PROB, nullptr);
    EXPECT_EQ(PROB(5, 10, 2.0L), ProbF(5, 10, 2.0L));
    EXPECT_EQ(Alpha_n(1.0L), ST_Alpha_n(1.0L));
    // A failed load is tried again next time; an empty temporary folder has no library either.
    EXPECT_FALSE(EnsureStatDistrib(dir.path().string()));
}

// ---- Regression engine ----------------------------------------------------------------------------

namespace {
class Engine : public testing::Test {
protected:
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
    TStatistics stats;

    void Fill(const std::vector<long double>& xs, const std::vector<long double>& ys)
    {
        // ASSERT returns only from Fill, so a refused point does not end the calling test. ys must
        // be at least as long as xs, as it is indexed by the positions of xs.
        for (size_t i = 0; i < xs.size(); ++i) ASSERT_TRUE(stats.AddPoint(xs[i], ys[i]));
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const TUiCall& call : ui.Log()) texts.push_back(call.Text);
        return texts;
    }
};

// Coefficients run from the constant term upwards, the order of Results.Coefficients. The power is
// carried along from term to term: {1, 0.5, -2} at x = 2 gives 1 + 1 - 8 = -6.
long double PolynomialAt(const std::vector<long double>& c, long double x)
{
    long double sum = 0, power = 1;
    for (long double ci : c) {
        sum += ci * power;
        power *= x;
    }
    return sum;
}
}  // namespace

TEST_F(Engine, PolynomialFitsRecoverExactCoefficients)
{
    struct Case {
        std::uint8_t degree;
        std::vector<long double> coefficients;
        std::vector<long double> xs;
    };
    // Each case has more points than coefficients, so recovering them is a real least squares fit,
    // and the residual must vanish while the determination becomes 1.
    const Case cases[] = {
        {1, {3, -2}, {-2, -1, 0, 1, 2, 3, 4, 5}},
        {2, {1, 0.5L, -2}, {0, 1, 2, 3, 4, 5, 6}},
        {3, {-4, 1, -3, 0.25L}, {-3, -2, -1, 0, 1, 2, 3, 4}},
        {3, {1000, 0, 0, 0.001L}, {10, 20, 30, 40, 50, 60}},
    };
    for (const Case& c : cases) {
        // A new engine for each case keeps the points of the previous one out of the sums.
        TStatistics engine;
        for (long double x : c.xs) engine.AddPoint(x, PolynomialAt(c.coefficients, x));
        engine.Calculate(c.degree);
        const TStatRes& r = engine.Results;
        ASSERT_TRUE(r.Calculated);
        // A singular system falls back to degree 0 with Calculated still true, so the degree is
        // checked before the coefficients are indexed.
        ASSERT_EQ(r.Degree, c.degree);
        ASSERT_EQ(r.Coefficients.size(), c.coefficients.size());
        for (size_t i = 0; i < c.coefficients.size(); ++i)
            EXPECT_NEAR(r.Coefficients[i], c.coefficients[i], 1e-9L) << "degree " << int(c.degree) << " c" << i;
        EXPECT_NEAR(r.Determination, 1, 1e-12L);
        EXPECT_NEAR(engine.ResidualSumOfSquares(), 0, 1e-12L);
        // 2.5 lies between the points of the first three cases but outside the fourth, whose X run
        // from 10 to 60, so extrapolation is covered too.
        EXPECT_NEAR(engine.Estimate(2.5L), PolynomialAt(c.coefficients, 2.5L), 1e-9L);
    }
    EXPECT_TRUE(ui.Log().empty());
}

TEST_F(Engine, NoisyDataAgainstExactLeastSquares)
{
    // References: the normal equations solved in exact fractions.
    struct Case {
        std::uint8_t degree;
        std::vector<long double> xs, ys, coefficients;
        long double residual, determination;
    };
    // In the first case the means are 3 and 4, the sum of products about them is 6 and that of
    // squared X is 10, so the slope is 0.6 and the constant 4 - 0.6 * 3 = 2.2. The residuals -0.8,
    // 0.6, 1, -0.6 and -0.2 have squares adding up to 2.4. Against a total of 6 about the mean,
    // the determination is 1 - 2.4 / 6 = 0.6.
    const Case cases[] = {
        {1, {1, 2, 3, 4, 5}, {2, 4, 5, 4, 5}, {2.2L, 0.6L}, 2.4L, 0.6L},
        {2, {0, 1, 2, 3, 4}, {1, 2, 2, 3, 7}, {1.4L, -0.7L, 0.5L}, 1.6L, 0.9272727272727272L},
        {3, {0, 1, 2, 3, 4, 5, 6}, {3, 1, 4, 1, 5, 9, 2},
         {3.380952380952381L, -4.626984126984127L, 2.4285714285714284L, -0.2777777777777778L}, 23.61904761904762L,
         0.5049900199600799L},
    };
    for (const Case& c : cases) {
        TStatistics engine;
        for (size_t i = 0; i < c.xs.size(); ++i) engine.AddPoint(c.xs[i], c.ys[i]);
        engine.Calculate(c.degree);
        for (size_t i = 0; i < c.coefficients.size(); ++i)
            EXPECT_NEAR(engine.Results.Coefficients[i], c.coefficients[i], 1e-12L) << int(c.degree) << " c" << i;
        EXPECT_NEAR(engine.ResidualSumOfSquares(), c.residual, 1e-12L) << int(c.degree);
        EXPECT_NEAR(engine.Results.Determination, c.determination, 1e-12L) << int(c.degree);
    }
}

TEST_F(Engine, DescriptiveStatisticsAndCorrelation)
{
    Fill({3, 1, 5, 2, 4}, {5, 2, 5, 4, 4});  // the pairs of (1..5, 2 4 5 4 5), shuffled
    stats.Calculate(1);
    const TStatRes& r = stats.Results;
    EXPECT_EQ(r.Count, 5);
    EXPECT_EQ(r.CountY, 5);
    EXPECT_NEAR(r.MeanX, 3, 1e-15L);
    EXPECT_NEAR(r.MeanY, 4, 1e-15L);
    // The deviations divide by n, not n - 1: the squares about the mean sum to 10 for X and 6 for
    // Y, over 5 points.
    EXPECT_NEAR(r.StdDevX, std::sqrt(2.0L), 1e-15L);
    EXPECT_NEAR(r.StdDevY, std::sqrt(1.2L), 1e-15L);
    EXPECT_EQ(r.MinX, 1);
    EXPECT_EQ(r.MaxX, 5);
    EXPECT_EQ(r.MinY, 2);
    EXPECT_EQ(r.MaxY, 5);
    // This is 6 / sqrt(10 * 6); its square is the determination 0.6 of the straight line.
    EXPECT_NEAR(r.Correlation, 0.7745966692414833L, 1e-15L);
    // P(T(3) <= r * sqrt(3) / sqrt(1 - r²)) by the incomplete beta function.
    EXPECT_NEAR(r.ProbabilityR, 0.9379864686712227L, 1e-9L);
    EXPECT_NEAR(r.Determination, 0.6L, 1e-15L);
    // Points keep their order.
    EXPECT_EQ(stats.PointX(stats.Points[0]), 3);
    EXPECT_EQ(stats.PointY(stats.Points[4]), 4);
}

TEST_F(Engine, PerfectAndTooShortCorrelations)
{
    struct Case {
        std::vector<long double> xs, ys;
        long double correlation, probability;
    };
    // ProbabilityR is one-sided, the probability of lying below r, so a correlation of -1 gives 0
    // and none gives 0.5. The 0 for two points has another meaning: n - 2 leaves no degrees of
    // freedom, so nothing was computed.
    const Case cases[] = {
        {{1, 2, 3}, {2, 4, 6}, 1, 1},
        {{1, 2, 3}, {6, 4, 2}, -1, 0},
        {{1, 2}, {2, 4}, 1, 0},  // two points: no probability
        {{1, 2, 3, 4}, {5, 5, 5, 5}, 0, 0.5L},  // constant Y: no correlation
    };
    for (const Case& c : cases) {
        TStatistics engine;
        for (size_t i = 0; i < c.xs.size(); ++i) engine.AddPoint(c.xs[i], c.ys[i]);
        engine.Calculate(1);
        EXPECT_NEAR(engine.Results.Correlation, c.correlation, 1e-15L);
        EXPECT_NEAR(engine.Results.ProbabilityR, c.probability, 1e-12L);
    }
    TStatistics line;
    for (long double x : {1, 2, 3}) line.AddPoint(x, 2 * x);
    line.Calculate(1);
    EXPECT_NEAR(line.Results.Coefficients[0], 0, 1e-15L);
    EXPECT_NEAR(line.Results.Coefficients[1], 2, 1e-15L);
    EXPECT_NEAR(line.Results.Determination, 1, 1e-15L);
}

TEST_F(Engine, MissingValuesAreRefused)
{
    EXPECT_FALSE(stats.AddPoint(MissingValue, 1));
    EXPECT_FALSE(stats.AddPoint(1, MissingValue));
    EXPECT_FALSE(stats.AddPoint(MissingValue, MissingValue));
    // One missing coordinate is enough to drop the whole pair, so no half-filled point is stored.
    EXPECT_EQ(stats.PointCount(), 0);
    // Only the exact mark is refused.
    EXPECT_TRUE(stats.AddPoint(MissingValue + 1e-6L, 1));
    EXPECT_EQ(stats.PointCount(), 1);
}

// The engine answers a status instead of a message box per value: a curve drawn point by point
// would otherwise raise one box per point.
TEST_F(Engine, UncalculatedEngineAnswersMissingWithAStatus)
{
    stats.Calculate(1);  // no points
    EXPECT_FALSE(stats.Results.Calculated);
    // Adding points does not calculate anything: after the empty Calculate the engine stays
    // uncalculated until Calculate is called again.
    Fill({1, 2, 3}, {1, 2, 3});
    EXPECT_EQ(stats.Estimate(2), MissingValue);
    EXPECT_EQ(stats.EstimateStatus(), TRegressionStatus::NotCalculated);
    EXPECT_EQ(stats.ResidualSumOfSquares(), MissingValue);
    EXPECT_EQ(RegressionStatusText(stats.EstimateStatus()), "Regression was not calculated");
    EXPECT_TRUE(ui.Log().empty());
}

TEST_F(Engine, DegreeZeroAnswersTheMean)
{
    Fill({1, 2, 3, 4}, {1, 3, 2, 6});
    // A value that degree 0 would not produce is planted here, to show that Calculate leaves the
    // field alone.
    stats.Results.Determination = 0.25L;
    stats.Calculate(0);
    EXPECT_TRUE(stats.Results.Calculated);
    EXPECT_EQ(stats.Results.Degree, 0);
    EXPECT_EQ(stats.Results.Determination, 0.25L);  // left as it was
    // The mean is 3, so these are the squares of -2, 0, -1 and 3.
    EXPECT_NEAR(stats.ResidualSumOfSquares(), 4 + 0 + 1 + 9, 1e-15L);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stats.Estimate(10 + i), 3);
    EXPECT_EQ(stats.EstimateStatus(), TRegressionStatus::ZeroDegree);
    EXPECT_EQ(RegressionStatusText(TRegressionStatus::ZeroDegree), "Zero degree of regression");
    EXPECT_EQ(RegressionStatusText(TRegressionStatus::Ok), "");
    EXPECT_TRUE(ui.Log().empty());
}

TEST_F(Engine, SingularSystemsFallBackToDegreeZeroSilently)
{
    // With one X for all points the columns of the normal equations are multiples of each other,
    // so no slope can be found.
    Fill({2, 2, 2}, {1, 2, 3});
    stats.Calculate(2);
    EXPECT_TRUE(stats.Results.Calculated);
    // Calculated is true here although no curve was fitted, so a caller must look at Degree or
    // EstimateStatus to notice the fallback.
    EXPECT_EQ(stats.Results.Degree, 0);
    EXPECT_EQ(stats.Results.Correlation, 0);
    EXPECT_EQ(stats.Results.Determination, 0);
    EXPECT_TRUE(ui.Log().empty());
}

TEST_F(Engine, ConstantYOfHigherDegreeHasAFiniteDetermination)
{
    Fill({0, 1, 2, 3, 4}, {7, 7, 7, 7, 7});
    stats.Calculate(2);
    EXPECT_EQ(stats.Results.Degree, 2);
    EXPECT_TRUE(std::isfinite(stats.Results.Determination));
    // With constant Y the total sum of squares is 0, and one minus residual over total would
    // divide by zero. The determination is set to 0 instead, while the fit itself keeps degree 2
    // and answers 7.
    EXPECT_EQ(stats.Results.Determination, 0);
    EXPECT_NEAR(stats.Estimate(10), 7, 1e-12L);
}

TEST_F(Engine, FilterXKeepsTheClosedRangeForGood)
{
    Fill({5, 1, 3, 2, 4, 3}, {50, 10, 30, 20, 40, 31});
    // Both ends belong to the range, and the result is the number of points left. X = 5 and X = 1
    // go, and the rest keep their order, the two points at X = 3 included.
    EXPECT_EQ(stats.FilterX(2, 4), 4);
    std::vector<long double> ys;
    for (const TStatPoint& p : stats.Points) ys.push_back(p.Y);
    EXPECT_EQ(ys, (std::vector<long double>{30, 20, 40, 31}));
    stats.Calculate(1);
    EXPECT_EQ(stats.Results.Count, 4);
    stats.Clear();
    EXPECT_EQ(stats.PointCount(), 0);
    EXPECT_EQ(stats.Results.Count, 4);  // results stay
    EXPECT_EQ(stats.FilterX(0, 1), 0);
}

TEST_F(Engine, NormalEquationsWithWrongShapeAreRefusedWithTheirReason)
{
    stats.NormalMatrix.clear();
    EXPECT_FALSE(stats.SolveNormalEquations(1));
    // The messages are compared letter by letter, spelling included. An empty matrix is reported
    // as -1.
    EXPECT_EQ(stats.SolveError, "LinearExuations: low number of exuations: -1");
    stats.NormalMatrix = {{1, 0, 1}, {0, 1}};
    EXPECT_FALSE(stats.SolveNormalEquations(1));
    // Rows are numbered from 0 in the message: the second row has two entries, where degree 1
    // needs two coefficients and a right-hand side.
    EXPECT_EQ(stats.SolveError, "LinearExuations: error of exuation [1]");
    stats.NormalMatrix = {{1, 0, 1}, {0, 1, 2}};
    EXPECT_TRUE(stats.SolveNormalEquations(1));
    // A successful solve must also clear the reason left by the failure before it.
    EXPECT_EQ(stats.SolveError, "");
    EXPECT_TRUE(ui.Log().empty());
}

// The sums of the normal equations against each point's powers summed in turn: a point that is
// no number, nothing, one point, values far from 0, every degree the windows offer and one above.
TEST(PowerSums, EqualThePlainLoop)
{
    struct Sums {
        std::vector<long double> powers, rights;
    };
    // The sums and the sums of the terms' magnitudes, which bound what rounding may change.
    const auto plain = [](const std::vector<TStatPoint>& points, int degree, double centre, double scale) {
        std::pair<Sums, Sums> sums;
        for (Sums* s : {&sums.first, &sums.second}) {
            s->powers.assign(static_cast<std::size_t>(2 * degree + 1), 0);
            s->rights.assign(static_cast<std::size_t>(degree + 1), 0);
        }
        for (const TStatPoint& p : points) {
            // The difference is taken in long double, so X far from 0 loses less when the centre
            // is subtracted.
            const long double t = (static_cast<long double>(p.X) - centre) * scale;
            // Starting at 1 means that a point with NaN as X still adds 1 to the sum of t^0 and
            // its Y to the first right side; each higher power then becomes NaN.
            long double power = 1;
            for (int k = 0; k <= 2 * degree; ++k, power *= t) {
                const auto index = static_cast<std::size_t>(k);
                sums.first.powers[index] += power;
                sums.second.powers[index] += std::abs(power);
                // The matrix of the normal equations needs powers up to twice the degree, but its
                // right sides only up to the degree.
                if (k > degree) continue;
                sums.first.rights[index] += p.Y * power;
                sums.second.rights[index] += std::abs(p.Y * power);
            }
        }
        return sums;
    };
    const auto line = [](int count, double start, double step) {
        std::vector<TStatPoint> points;
        for (int i = 0; i < count; ++i) points.push_back({start + i * step, std::sin(i * 0.37) * 50 + start});
        return points;
    };
    struct Case {
        const char* name;
        std::vector<TStatPoint> points;
        int degree;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases{
        {"nothing", {}, 3},
        {"one point", {{2.5, 7}}, 2},
        {"degree 0", line(10, 0, 1), 0},
        {"degree 1", line(3, 0, 1), 1},
        {"degree 5", line(261, -3, 0.5), 5},
        {"the highest degree", line(5000, 10, 0.001), MaxRegressionDegree},
        {"above the highest degree", line(50, 0, 1), MaxRegressionDegree + 2},
        {"far from 0", line(1000, 1e9, 1e3), 4},
        {"large values", {{-1e300, 1e300}, {0, -1e300}, {1e300, 1e300}}, 1},
        {"a point that is no number", {{0, 1}, {nan, 2}, {2, 3}, {3, 4}, {4, 5}}, 2},
        {"a value that is no number", {{0, 1}, {1, 2}, {2, nan}, {3, 4}, {4, 5}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The range starts from the first X, so a case must not begin with NaN: std::min and
        // std::max would keep it, because every comparison with it is false.
        double low = c.points.empty() ? 0 : c.points.front().X, high = low;
        for (const TStatPoint& p : c.points)
            if (std::isfinite(p.X)) low = std::min(low, p.X), high = std::max(high, p.X);
        // This maps the X range onto -1 to 1, which keeps high powers small. For X from 0 to 4 the
        // centre is 2 and the scale 0.5, so 0 becomes -1. If all X are equal the scale is 0, which
        // avoids dividing by zero and leaves only t^0 different from 0.
        const double centre = (low + high) / 2, scale = high > low ? 2 / (high - low) : 0;
        // The caller provides the buffers: 2 * degree + 1 power sums and degree + 1 right sides.
        Sums ours{std::vector<long double>(static_cast<std::size_t>(2 * c.degree + 1), 0),
                  std::vector<long double>(static_cast<std::size_t>(c.degree + 1), 0)};
        PowerSums(c.points.data(), static_cast<int>(c.points.size()), c.degree, centre, scale, ours.powers.data(), ours.rights.data());
        const auto [expected, magnitude] = plain(c.points, c.degree, centre, scale);
        const auto same = [](long double a, long double b, long double bound) {
            if (std::isnan(b)) return std::isnan(a);
            // Odd powers nearly cancel around the centre, so an error relative to the sum itself
            // would be too strict; the bound is the sum of the magnitudes. Testing equality first
            // also accepts equal infinities, whose difference is NaN.
            return a == b || std::abs(a - b) <= 1e-17L * bound;
        };
        for (std::size_t k = 0; k < expected.powers.size(); ++k)
            EXPECT_TRUE(same(ours.powers[k], expected.powers[k], magnitude.powers[k]))
                << "t^" << k << ": " << static_cast<double>(ours.powers[k]) << " vs " << static_cast<double>(expected.powers[k]);
        for (std::size_t k = 0; k < expected.rights.size(); ++k)
            EXPECT_TRUE(same(ours.rights[k], expected.rights[k], magnitude.rights[k]))
                << "y t^" << k << ": " << static_cast<double>(ours.rights[k]) << " vs " << static_cast<double>(expected.rights[k]);
    }
}

TEST(GaussJordan, SolvesSwapsAndRefuses)
{
    struct Case {
        int high;
        TwoDimArray matrix;
        bool solved;
        std::vector<long double> solution;
    };
    // The first number is the highest row index, so 1 means two equations, each row ending with
    // its right-hand side. The first case reads 2x + y = 5 and x + 3y = 10, solved by x = 1 and y
    // = 3.
    const Case cases[] = {
        {1, {{2, 1, 5}, {1, 3, 10}}, true, {1, 3}},
        {1, {{0, 1, 2}, {1, 0, 3}}, true, {3, 2}},  // zero pivot: rows swap
        {2, {{1, 1, 1, 6}, {0, 2, 5, -4}, {2, 5, -1, 27}}, true, {5, 3, -2}},
        {1, {{1, 2, 3}, {2, 4, 6}}, false, {}},   // singular
        {1, {{0, 1, 1}, {0, 2, 2}}, false, {}},   // a zero column
        {2, {{1, 0, 1}, {0, 1, 1}}, false, {}},   // too few rows for the size asked
        {1, {{1, 0}, {0, 1}}, false, {}},         // no right-hand side
        {0, {{4, 2}}, true, {0.5L}},
    };
    for (const Case& c : cases) {
        // The elimination works in place, so it gets a copy of the constant case.
        TwoDimArray m = c.matrix;
        ASSERT_EQ(SolveGaussJordan(c.high, m), c.solved) << c.high;
        // The solution is left in the last column, where the right-hand sides stood. Refused
        // systems list no solution, so nothing is read from them.
        for (size_t i = 0; i < c.solution.size(); ++i) EXPECT_NEAR(m[i][c.high + 1], c.solution[i], 1e-15L);
    }
}

TEST(CorrelationHelpers, ProbabilityAndFisherZ)
{
    EXPECT_EQ(CorrelationProbability(3, 0), 0.5L);
    // The first argument is the degrees of freedom, not the number of points: 3 belongs to the
    // five points of the descriptive test and gives the same probability.
    EXPECT_NEAR(CorrelationProbability(3, 0.7745966692414833L), 0.9379864686712227L, 1e-9L);
    // At 1 and -1 the t formula would divide by sqrt(1 - r * r) = 0, so the limits 1 and 0 are
    // expected directly.
    EXPECT_EQ(CorrelationProbability(5, 1), 1);
    EXPECT_EQ(CorrelationProbability(5, -1), 0);
    struct Case {
        int n;
        long double r, z;
    };
    // The value is atanh(r) * sqrt(n - 3): for 12 and 0.5 that is ln(3) / 2 * 3. Fewer than three
    // points would need the root of a negative number, and r at or very near 1 or -1 has no finite
    // logarithm; these cases answer 0.
    const Case cases[] = {
        {12, 0.5L, std::log(3.0L) * 1.5L}, {12, -0.5L, -std::log(3.0L) * 1.5L}, {3, 0.5L, 0},
        {12, 1, 0}, {12, 1 - 5e-8L, 0}, {12, -1, 0}, {2, 0.5L, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(FisherZ(c.n, c.r), c.z, 1e-15L) << c.n << " " << static_cast<double>(c.r);
}

TEST(BrokenLineRecord, StatisticsAndNames)
{
    TBreakPointRecord record;
    for (int k = 0; k < 6; ++k) record.Statistics[k] = 10 + k;
    record.Count1 = 3;
    record.Count2 = 5;
    record.ResidualSum1 = 10;
    record.ResidualSum2 = 22;
    // Indexes 0 to 5 read the stored array. Index 6 is computed from both segments together, by
    // adding the residual sums and the counts before dividing.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(BrokenLineStatistic(record, k), 10 + k);
    EXPECT_EQ(BrokenLineStatistic(record, 6), 2);  // sqrt(32 / 8)
    EXPECT_EQ(BrokenLineStatistic(record, 7), MissingValue);
    EXPECT_EQ(BrokenLineStatistic(record, -1), MissingValue);
    // Without points the deviation would be 0 / 0, so the mark is expected instead of NaN.
    EXPECT_EQ(BrokenLineStatistic(TBreakPointRecord{}, 6), MissingValue);  // no points: no deviation

    const char* const names[] = {"Difference of estimation in BP", "Common point", "Correlation difference",
                                 "Probability of CorrelDiff", "F test", "Probability of F", "RMSD"};
    // The names use the same indexes as BrokenLineStatistic, with 6 for the computed deviation. An
    // index outside 0 to 6 gives an empty name, where the value function gives MissingValue.
    for (int k = 0; k < 7; ++k) EXPECT_EQ(BrokenLineStatisticName(k), names[k]);
    EXPECT_EQ(BrokenLineStatisticName(7), "");
    EXPECT_EQ(BrokenLineStatisticName(-1), "");
}
