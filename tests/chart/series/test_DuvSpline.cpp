// The B-spline and the smoothing function: the interpolating vertices against GSL's tridiagonal
// solver, the curve through or near its control points, the fragment cap, horizontal output, and
// line series that draw themselves smoothed.
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_vector.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "chart/series/DuvSpline.h"
#include "chart/series/Series.h"
#include "support_SeriesTest.h"

using namespace seriestest;

namespace {

// The vertices GSL finds for the same system: identity rows first, last and around tripled
// vertices, (1/6, 2/3, 1/6) elsewhere.
std::vector<T2DPoint> GslVertices(const std::vector<T2DPoint>& points)
{
    // Needs at least two points: front and back are marked before any loop runs, and the
    // off-diagonals take n - 1 entries.
    const std::size_t n = points.size();
    std::vector<bool> identity(n, false);
    identity.front() = identity.back() = true;
    // The tolerance is per axis, not a distance, so points that differ by up to 1e-5 in both X and
    // Y still count as one.
    const auto near = [&](std::size_t a, std::size_t b) {
        return std::abs(points[a].X - points[b].X) <= 1e-5 && std::abs(points[a].Y - points[b].Y) <= 1e-5;
    };
    // 1-based j from 3 while j < n - 1, as the rows are numbered.
    for (std::size_t j = 3; j + 1 < n;) {
        // Point j is at index j - 1, so this compares the points at indices j - 2, j - 1 and j.
        // With n = 14, j runs from 3 to 12 and covers indices 1 to 12; the first and last rows are
        // identity rows already.
        if (near(j - 1, j - 2) && near(j - 1, j)) {
            identity[j - 2] = identity[j - 1] = identity[j] = true;
            // The next group tested begins at the last point of this triple, so a point given more
            // than three times is still followed along.
            j += 2;
        } else {
            ++j;
        }
    }
    gsl_vector* diag = gsl_vector_alloc(n);
    gsl_vector* above = gsl_vector_alloc(n - 1);
    gsl_vector* below = gsl_vector_alloc(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        // Row i holds below[i - 1], diag[i] and above[i], which is why the off-diagonals are one
        // shorter. An identity row has 1 on the diagonal and 0 beside it, so its vertex is the
        // point itself.
        gsl_vector_set(diag, i, identity[i] ? 1.0 : 2.0 / 3.0);
        if (i + 1 < n) gsl_vector_set(above, i, identity[i] ? 0.0 : 1.0 / 6.0);
        if (i > 0) gsl_vector_set(below, i - 1, identity[i] ? 0.0 : 1.0 / 6.0);
    }
    std::vector<T2DPoint> result(n);
    // X and Y are independent right-hand sides of one matrix. GSL takes the three diagonals as
    // const and eliminates in its own workspace, so they serve both passes and are freed after the
    // loop.
    for (int axis = 0; axis < 2; ++axis) {
        gsl_vector* rhs = gsl_vector_alloc(n);
        gsl_vector* solution = gsl_vector_alloc(n);
        for (std::size_t i = 0; i < n; ++i) gsl_vector_set(rhs, i, axis == 0 ? points[i].X : points[i].Y);
        // A fatal assertion can't be used in a function that returns a value, so a failed solve is
        // recorded here and the vectors are still freed.
        EXPECT_EQ(gsl_linalg_solve_tridiag(diag, above, below, rhs, solution), 0);
        for (std::size_t i = 0; i < n; ++i) (axis == 0 ? result[i].X : result[i].Y) = gsl_vector_get(solution, i);
        gsl_vector_free(rhs);
        gsl_vector_free(solution);
    }
    gsl_vector_free(diag);
    gsl_vector_free(above);
    gsl_vector_free(below);
    return result;
}

// Y lies in [-50, 50) and X within a quarter of its index, so X rises by more than 0.5 from point
// to point and no two neighbours can pass for a repeated point. The fixed seeds keep the engine's
// sequence the same from run to run.
std::vector<T2DPoint> RandomPoints(int count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-50, 50);
    std::vector<T2DPoint> points;
    for (int i = 0; i < count; ++i) points.push_back({i + value(generator) / 200, value(generator)});
    return points;
}

TEST(BSplineTest, InterpolatingVerticesAreThoseOfGslsTridiagonalSolver)
{
    struct Case {
        const char* name;
        std::vector<T2DPoint> points;
    };
    std::vector<Case> cases{{"three points", RandomPoints(3, 1)}, {"a long list", RandomPoints(5000, 2)}};
    // A point given three times in a row is a corner: its rows keep the point.
    std::vector<T2DPoint> corner = RandomPoints(12, 3);
    // Two copies go in before index 5, so indices 5, 6 and 7 hold the same point and the list
    // grows from 12 to 14.
    corner.insert(corner.begin() + 5, 2, corner[5]);
    cases.push_back({"tripled point", corner});
    // Corners in a long list, one astride the writer's blocks of 256 vertices, two close together
    // (stretches shorter than the sweep's table between them).
    std::vector<T2DPoint> corners = RandomPoints(1000, 4);
    // Taken from the highest place down, so an insertion never shifts a place still to be used.
    // The last two triples end up at indices 10 to 12 and 22 to 24, and the list has 1008 points.
    for (const int at : {700, 254, 20, 10}) corners.insert(corners.begin() + at, 2, corners[static_cast<std::size_t>(at)]);
    cases.push_back({"tripled points in a long list", corners});
    // The spline's own points; a point given three times as one knuckle (solved in place); and
    // two arrays read in place (as the smoothing function reads its source).
    enum Build { Points, Knuckles, Arrays };
    // Exact equality is enough here, unlike the tolerance in GslVertices, because the repeated
    // points are plain copies.
    const auto same = [](const T2DPoint& a, const T2DPoint& b) { return a.X == b.X && a.Y == b.Y; };
    for (const Case& c : cases)
        for (const Build build : {Points, Knuckles, Arrays}) {
            SCOPED_TRACE(std::string(c.name) + ", build " + std::to_string(build));
            TBSpline spline;
            std::vector<double> xs, ys;
            for (std::size_t i = 0; i < c.points.size(); ++i) {
                const T2DPoint& p = c.points[i];
                xs.push_back(p.X);
                ys.push_back(p.Y);
                spline.AppendPoint(p.X, p.Y);
                // The flag goes to the point just appended, whose 1-based number is the current
                // count. The two copies are then skipped, so the 14-point corner case appends 12
                // points with the sixth as a knuckle. The xs and ys arrays come out short in this
                // build, but their vertices are read in the Arrays build alone.
                if (build == Knuckles && i + 2 < c.points.size() && same(p, c.points[i + 1]) && same(p, c.points[i + 2])) {
                    spline.SetKnuckleFlag(spline.PointCount(), true);
                    i += 2;
                }
            }
            spline.SetInterpolating(true);
            std::vector<T2DPoint> fromArrays;
            SplineVertices(xs.data(), ys.data(), static_cast<int>(xs.size()), true, fromArrays);
            const std::vector<T2DPoint> expected = GslVertices(c.points);
            // This must hold for the Knuckles build too, although it appended fewer points: a
            // knuckle counts as three vertices, so 12 points with one knuckle still give 14.
            ASSERT_EQ(spline.NumberOfVertices(), static_cast<int>(c.points.size()));
            const std::vector<T2DPoint>& vertices = build == Arrays ? fromArrays : spline.Vertices();
            // The two extra entries are the phantom vertices, one before the first and one after
            // the last, so the vertex of point i is at i + 1 below. The size is asserted because
            // the loop indexes by it.
            ASSERT_EQ(vertices.size(), c.points.size() + 2);
            // 1e-12, relative beyond magnitude 1 (X runs up to 5000).
            double worst = 0;
            for (std::size_t i = 0; i < expected.size(); ++i)
                worst = std::max({worst, std::abs(vertices[i + 1].X - expected[i].X) / std::max(1.0, std::abs(expected[i].X)),
                                  std::abs(vertices[i + 1].Y - expected[i].Y) / std::max(1.0, std::abs(expected[i].Y))});
            EXPECT_LE(worst, 1e-12);
        }
}

TEST(BSplineTest, InterpolatingCurvePassesThroughEveryPointAndTheApproximatingOneOnlyThroughTheEnds)
{
    // A fixed seed matters for the lower bound further down: with other points, an approximating
    // curve could happen to run close to an inner one.
    const std::vector<T2DPoint> points = RandomPoints(9, 4);
    for (bool interpolating : {true, false}) {
        SCOPED_TRACE(interpolating ? "interpolating" : "approximating");
        TBSpline spline;
        for (const T2DPoint& p : points) spline.AppendPoint(p.X, p.Y);
        spline.SetInterpolating(interpolating);
        const int n = static_cast<int>(points.size());
        for (int k = 0; k < n; ++k) {
            // The parameter is spread evenly over the intervals between points, whatever their X.
            // With nine points, point 4 is at 4 / 8 = 0.5.
            const T2DPoint at = spline.Evaluate(static_cast<double>(k) / (n - 1));
            const bool end = k == 0 || k == n - 1;
            const double gap = std::hypot(at.X - points[static_cast<std::size_t>(k)].X, at.Y - points[static_cast<std::size_t>(k)].Y);
            // Without interpolation the vertices are the points themselves, and the curve at an
            // inner one blends it with its neighbours as 1/6, 2/3, 1/6, so it has to miss. The
            // ends are met in both modes.
            if (interpolating || end)
                EXPECT_LE(gap, 1e-9) << "point " << k;
            else
                EXPECT_GT(gap, 1e-3) << "point " << k;
        }
    }
}

TEST(BSplineTest, KnucklesMakeCornersAndStayWithTheirPointsWhenTheStorageGrows)
{
    TBSpline spline;
    spline.AppendPoint(0, 0);
    spline.AppendPoint(1, 5);
    spline.AppendPoint(2, 0);
    // Knuckle numbers are 1-based: number 2 is the point (1, 5).
    spline.SetKnuckleFlag(2, true);
    spline.SetKnuckleFlag(1, true);
    // These 37 points come after the flags were set, so the flags have to survive the growth of
    // the list to 40.
    for (int i = 3; i < 40; ++i) spline.AppendPoint(i, i % 2);
    spline.SetKnuckleFlag(40, true);
    EXPECT_TRUE(spline.Knuckle(2));
    // The first and the last point never answer a knuckle.
    EXPECT_FALSE(spline.Knuckle(1));
    EXPECT_FALSE(spline.Knuckle(40));
    // Forty points plus two extra copies for the knuckle at point 2. The flags on points 1 and 40
    // add nothing, or the count would be 46.
    EXPECT_EQ(spline.NumberOfVertices(), 42);
    // The tripled vertex pulls the curve into the corner: at the parameter of its middle copy
    // the curve is at the point itself.
    const T2DPoint corner = spline.Evaluate(2.0 / 41);
    // 42 vertices make 41 intervals, and the copies of point 2 are vertices 1, 2 and 3 counted
    // from 0, hence the parameter 2 / 41. All three blended vertices are equal there and the
    // weights add up to 1, so the result is the point.
    EXPECT_NEAR(corner.X, 1, 1e-12);
    EXPECT_NEAR(corner.Y, 5, 1e-12);
}

TEST(BSplineTest, FewPointsAndOutOfRangeParameters)
{
    TBSpline spline;
    // With no points the curve answers the origin instead of failing.
    EXPECT_EQ(spline.Evaluate(0.5).X, 0);
    spline.AppendPoint(3, 4);
    const T2DPoint one = spline.Evaluate(0.5);
    // One point is still too few for a curve: the answer stays the origin, not (3, 4), and there
    // are no vertices.
    EXPECT_EQ(one.X, 0);
    EXPECT_EQ(one.Y, 0);
    EXPECT_EQ(spline.NumberOfVertices(), 0);
    // Two points: a straight segment between them.
    spline.AppendPoint(5, 8);
    for (double t : {0.0, 0.25, 0.5, 1.0}) {
        const T2DPoint p = spline.Evaluate(t);
        // The position is linear in t: at 0.25 it is (3.5, 5).
        EXPECT_NEAR(p.X, 3 + 2 * t, 1e-12);
        EXPECT_NEAR(p.Y, 4 + 4 * t, 1e-12);
    }
    // Parameters past the ends read nothing beyond the phantom vertices.
    for (double t : {-10.0, 7.5, 1e300, std::numeric_limits<double>::quiet_NaN()}) spline.Evaluate(t);
    // The setter holds the count to 1 through 600 rather than refusing a value outside that range.
    spline.SetFragmentCount(100000);
    EXPECT_EQ(spline.Fragments(), 600);
    spline.SetFragmentCount(0);
    EXPECT_EQ(spline.Fragments(), 1);
}

// Fixture for a source series feeding an output series through a smoothing function, both on one
// test chart. The modules are started before each test, and the chart is a member, so no series
// carries over from one test to the next.
class SmoothingFunctionTest : public ::testing::Test {
protected:
    void SetUp() override { StartSeriesModules(); }

    template <class SeriesClass = TLineSeries>
    SeriesClass* Series()
    {
        return AddSeriesTo<SeriesClass>(chart);
    }

    // The settings are made before the function is attached, and callers read the output's points
    // right afterwards without drawing. The function is returned so that a test can read its
    // settings back; nothing here deletes it.
    TSmoothingFunction* Smooth(TChartSeries* source, TChartSeries* output, int factor = 4, bool interpolate = true)
    {
        auto* function = new TSmoothingFunction;
        function->SetFactor(factor);
        function->SetInterpolate(interpolate);
        output->SetDataSource(source);
        output->SetFunction(function);
        return function;
    }

    TTestChart chart;
};

TEST_F(SmoothingFunctionTest, FactorGivesOutputPointsUpToTheFragmentCap)
{
    struct Case {
        int points, factor, expected;
    };
    // Fragments are points times factor, capped at 600, and the output has one point more: 10 x 4
    // gives 41, while 10 x 100 = 1000 is cut to 600 and gives 601. Factors 0 and -7 are raised to
    // 1, so ten points give 11.
    for (const Case& c : {Case{10, 4, 41}, Case{10, 100, 601}, Case{2, 1, 3}, Case{10, 0, 11}, Case{10, -7, 11}}) {
        SCOPED_TRACE(std::to_string(c.points) + " points, factor " + std::to_string(c.factor));
        auto* source = Series();
        for (int i = 0; i < c.points; ++i) source->AddPointXY(i, i * i % 7);
        auto* output = Series();
        TSmoothingFunction* function = Smooth(source, output, c.factor);
        EXPECT_EQ(function->Factor(), std::max(1, c.factor));
        EXPECT_EQ(output->PointCount(), c.expected);
    }
    // Points x factor beyond the int range is still capped, not wrapped.
    EXPECT_EQ(TSmoothingFunction::FragmentsFor(1000000, 1000000), 600);
    // This product is about 4.6e18, far past 32 bits but still within a signed 64-bit integer.
    EXPECT_EQ(TSmoothingFunction::FragmentsFor(2147483647, 2147483647), 600);
}

TEST_F(SmoothingFunctionTest, InterpolatedOutputPassesThroughTheSourcePoints)
{
    auto* source = Series();
    const std::vector<double> ys{3, 7, 1, 8, 2, 9};
    for (std::size_t i = 0; i < ys.size(); ++i) source->AddPointXY(static_cast<double>(i) * 2, ys[i]);
    auto* output = Series();
    Smooth(source, output, 5);
    // 6 points x 5 = 30 fragments over 5 intervals, so a source point falls on every sixth output
    // point.
    ASSERT_EQ(output->PointCount(), 31);
    for (std::size_t i = 0; i < ys.size(); ++i) {
        EXPECT_NEAR(output->GetXValue(static_cast<int>(i) * 6), static_cast<double>(i) * 2, 1e-9);
        EXPECT_NEAR(output->GetYValue(static_cast<int>(i) * 6), ys[i], 1e-9);
    }
}

// The function keeps its vertices between recalculations: a source refilled longer, shorter, of
// the same length with other values, and with a tripled point, smooths as a fresh function does.
TEST_F(SmoothingFunctionTest, ARefilledSourceSmoothsAsAFreshFunctionDoes)
{
    auto* source = Series();
    auto* output = Series();
    Smooth(source, output, 3);
    // Indices 30, 31 and 32 hold the same point, which gives 62 points with a corner inside.
    const std::vector<T2DPoint> tripled = [] {
        std::vector<T2DPoint> points = RandomPoints(60, 6);
        points.insert(points.begin() + 30, 2, points[30]);
        return points;
    }();
    const std::vector<std::vector<T2DPoint>> fills{RandomPoints(300, 7), RandomPoints(5, 8), RandomPoints(300, 9),
                                                   RandomPoints(300, 10), tripled, RandomPoints(3, 11)};
    for (std::size_t f = 0; f < fills.size(); ++f) {
        SCOPED_TRACE("fill " + std::to_string(f));
        source->ClearPoints();
        for (const T2DPoint& p : fills[f]) source->AddPointXY(p.X, p.Y);
        output->RefreshFromSources();
        auto* fresh = Series();
        Smooth(source, fresh, 3);
        // Both series read the same source with the same factor, so a difference can only come
        // from what the reused function kept from an earlier fill.
        EXPECT_EQ(Describe(*output), Describe(*fresh));
    }
}

TEST_F(SmoothingFunctionTest, OneSourcePointIsTheOutput)
{
    auto* source = Series();
    source->AddPointXY(4, 9);
    auto* output = Series();
    // The default factor of 4 would ask for four fragments, but a single point has no curve and is
    // passed on as it is.
    Smooth(source, output);
    EXPECT_EQ(Describe(*output), "4:9");
}

TEST_F(SmoothingFunctionTest, HorizontalOutputOverAHorizontalSourceSmoothsAlongY)
{
    auto* source = Series<THorizLineSeries>();
    const std::vector<double> values{5, 2, 6, 3};
    // The value goes into X and the position into Y, so the first point is (5, 0).
    for (std::size_t i = 0; i < values.size(); ++i) source->AddPointXY(values[i], static_cast<double>(i));
    auto* output = Series<THorizLineSeries>();
    Smooth(source, output, 3);
    // 12 fragments: the source points are at every fourth output point.
    ASSERT_EQ(output->PointCount(), 13);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_NEAR(output->GetYValue(static_cast<int>(i) * 4), static_cast<double>(i), 1e-9);
        EXPECT_NEAR(output->GetXValue(static_cast<int>(i) * 4), values[i], 1e-9);
    }
    // The positions run along Y in order; the values stay in X.
    EXPECT_EQ(output->YValues()->Order(), loAscending);
    EXPECT_EQ(output->XValues()->Order(), loNone);
}

TEST_F(SmoothingFunctionTest, StreamsItsSettingsWithItsSeries)
{
    auto* source = Series();
    source->SetName("Source");
    source->AddPointXY(0, 1);
    source->AddPointXY(1, 3);
    auto* output = Series();
    output->SetName("Smoothed");
    // 7 and false differ from the defaults of Smooth, so the text has to show the settings made
    // here.
    Smooth(source, output, 7, false);
    const std::string text = ComponentTextOf(chart);
    EXPECT_NE(text.find("Factor = 7"), std::string::npos) << text;
    EXPECT_NE(text.find("Interpolate = False"), std::string::npos) << text;
}

// Adds a five-point line that smooths itself: SetLineFlag asks for it and the tests look at the
// result after a draw, both when switching on and when switching off.
class SmoothedLineTest : public SmoothingFunctionTest {
protected:
    std::vector<double> xs{0, 1, 2, 3, 4}, ys{1, 4, 2, 5, 3};

    TLineSeries* Line()
    {
        auto* line = Series();
        line->AddXYArrays(xs, ys);
        return line;
    }
};

TEST_F(SmoothedLineTest, DrawingSmoothedShowsTheCurveAndSwitchingOffBringsThePointsBack)
{
    TLineSeries* line = Line();
    // Taken before the flag is set, as the points are replaced by the curve at the next draw.
    const std::string original = Describe(*line);
    line->SetLineFlag(true);
    chart.Draw();
    // Factor 8: 40 fragments over 4 intervals, the points at every tenth.
    ASSERT_EQ(line->PointCount(), 41);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(line->GetYValue(i * 10), ys[static_cast<std::size_t>(i)], 1e-9);
    // Drawing again smooths the same points, not the curve.
    chart.Draw();
    // Taking the curve as its own source would give 41 x 8 = 328 fragments and 329 points.
    EXPECT_EQ(line->PointCount(), 41);
    // A refresh of the series' data must also go back to the five points, not to the curve now
    // held in the line.
    chart.RefreshSeriesData(line);
    chart.Draw();
    EXPECT_EQ(line->PointCount(), 41);
    line->SetLineFlag(false);
    chart.Draw();
    EXPECT_EQ(Describe(*line), original);
    // Switching off takes away the internal function and the saved copy of the points as well.
    EXPECT_EQ(line->Function(), nullptr);
    EXPECT_EQ(line->DataCopy(), nullptr);
}

TEST_F(SmoothedLineTest, NewPointsWhileSmoothedAreSmoothedAndKeptWhenSwitchedOff)
{
    TLineSeries* line = Line();
    line->SetLineFlag(true);
    chart.Draw();
    line->ClearPoints();
    line->AddPointXY(0, 2);
    line->AddPointXY(1, 6);
    line->AddPointXY(2, 4);
    chart.Draw();
    // 3 points x 8 = 24 fragments, so the curve belongs to the new points and not to the five from
    // before.
    EXPECT_EQ(line->PointCount(), 25);
    line->SetLineFlag(false);
    chart.Draw();
    EXPECT_EQ(Describe(*line), "0:2 1:6 2:4");
}

TEST_F(SmoothedLineTest, ASeriesOfOnePointOrNoneSwitchesSmoothingOffAgain)
{
    // Too few points for a curve: setting and clearing the flag must leave no function behind and
    // the series as it was.
    for (int count : {0, 1}) {
        SCOPED_TRACE(count);
        auto* line = Series();
        if (count) line->AddPointXY(3, 3);
        const std::string original = Describe(*line);
        line->SetLineFlag(true);
        chart.Draw();
        line->SetLineFlag(false);
        chart.Draw();
        EXPECT_EQ(line->Function(), nullptr);
        EXPECT_EQ(Describe(*line), original);
    }
}

TEST_F(SmoothedLineTest, ASmoothedSeriesIsWrittenWithItsOwnPointsAndSmoothedAgainAfterwards)
{
    TLineSeries* line = Line();
    line->SetName("Line");
    // As if read from a chart file: its points are written again.
    line->DataLoaded = true;
    const std::string original = Describe(*line);
    line->SetLineFlag(true);
    chart.Draw();
    ASSERT_EQ(line->PointCount(), 41);
    const std::string text = ComponentTextOf(chart);
    // The internal function, the saved copy and the link between them are working state and must
    // stay out of the text even though the line was drawn smoothed.
    EXPECT_EQ(text.find("TSmoothingFunction"), std::string::npos) << text;
    EXPECT_EQ(text.find("TCustomSeries"), std::string::npos) << text;
    EXPECT_EQ(text.find("DataSource"), std::string::npos) << text;
    TTestChart copy;
    ReadComponentText(copy, text);
    // The saved copy must not come back as a second series.
    ASSERT_EQ(copy.CountSeries(), 1);
    EXPECT_EQ(Describe(*static_cast<TChartSeries*>(copy.GetSeries(0))), original);
    chart.Draw();
    // Writing needs the line's own points, so this checks that the next draw smooths them again.
    EXPECT_EQ(line->PointCount(), 41);
}

TEST_F(SmoothedLineTest, PointSeriesWithoutLinesAreNotSmoothed)
{
    auto* points = Series<TPointSeries>();
    points->AddXYArrays(xs, ys);
    points->SetLineFlag(true);
    chart.Draw();
    // The same data and flag give 41 points on a line series; here the five stay.
    EXPECT_EQ(points->PointCount(), 5);
}

}  // namespace
