// The triangulation of scattered points, judged on small cases by hand and on large ones by
// scipy's Delaunay and ConvexHull (qhull); the triangle surface drawn from it: back-to-front
// order, the batch of coloured triangles, the hull border, hit tests, samples, chart files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvPen.h"
#include "chart/series-ext/DuvTriSurface.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/Random.h"
#include "support/TestSupport.h"

namespace {

// A scattered point in the X-Z plane. The triangulation has no use for the height, so these tests
// leave it out.
struct TXZ {
    double X, Z;
};

// Points 1 .. n of the triangulator are points[0 .. n - 1].
bool TriangulateAll(TTriangulator& t, const std::vector<TXZ>& points, bool refine = true)
{
    // The getters keep a reference to the caller's vector, so the triangulator can ask for
    // coordinates only while that vector is alive and unchanged.
    t.GetX = [&points](int i) { return points[static_cast<std::size_t>(i - 1)].X; };
    t.GetZ = [&points](int i) { return points[static_cast<std::size_t>(i - 1)].Z; };
    t.RefineTriangles = refine;
    // The argument is one more than the highest point number: three points, numbered 1 to 3, are
    // passed as 4.
    return t.Triangulate(static_cast<int>(points.size()) + 1);
}

using TTriple = std::array<int, 3>;

// Sorting each triangle's corners and collecting them in a set makes the comparison independent of
// the order of triangles and of the corner each one starts with. The winding is lost by this, so
// it has a test of its own.
std::set<TTriple> Triangles(const TTriangulator& t)
{
    std::set<TTriple> result;
    for (int i = 1; i <= t.TriangleCount(); ++i) {
        TTriple v{t.Vertex(i, 0), t.Vertex(i, 1), t.Vertex(i, 2)};
        std::sort(v.begin(), v.end());
        result.insert(v);
    }
    return result;
}

// The smaller number goes first, so an edge compares equal whichever way it runs round the hull.
std::set<std::pair<int, int>> HullEdges(const TTriangulator& t)
{
    std::set<std::pair<int, int>> result;
    for (const auto& e : t.HullEdges()) result.insert({std::min(e.First, e.Second), std::max(e.First, e.Second)});
    return result;
}

// Twice the signed area of the triangle: positive when a, b, c run counter-clockwise, 0 when they
// lie on one line. For (0,0), (4,0), (1,3) it is 4 * 3 - 0 * 1 = 12.
double Orient(const TXZ& a, const TXZ& b, const TXZ& c) { return (b.X - a.X) * (c.Z - a.Z) - (b.Z - a.Z) * (c.X - a.X); }

// The answer read back from the Python script. Points carry the numbers written to its input,
// counted from 1 like the triangulator's.
struct TJudged {
    std::set<TTriple> Triangles;
    std::set<std::pair<int, int>> Hull;
    std::set<int> HullVertices;
};

// Writes the points to a file, runs the script on it in the given mode and sorts the lines of its
// output into the three sets by their first word.
TJudged Judge(const std::string& mode, const std::vector<TXZ>& points)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("points.txt");
    {
        // The block around the stream closes it, and so flushes the file, before the script is
        // started.
        std::ofstream out(path);
        char line[96];
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Seventeen significant digits bring a double back unchanged, so both sides
            // triangulate exactly the same points. The longest possible line has 71 characters and
            // fits the buffer.
            std::snprintf(line, sizeof line, "%zu %.17g %.17g\n", i + 1, points[i].X, points[i].Z);
            out << line;
        }
    }
    int exitCode = -1;
    const std::string output = qbtest::RunProgram(
        {"/usr/bin/python3", qbtest::DataPath("chart/series-ext/triangulation_judge.py"), mode, path}, exitCode);
    // This function returns a value, which rules out a fatal ASSERT. After a failure it goes on
    // and parses whatever was printed, so callers may get empty sets.
    EXPECT_EQ(exitCode, 0) << output;
    TJudged judged;
    std::istringstream in(output);
    // T is followed by three numbers, H by two and any other word by one. They are stored as
    // printed, so they match Triangles and HullEdges only if the script prints them in ascending
    // order.
    for (std::string kind; in >> kind;) {
        if (kind == "T") {
            TTriple v{};
            in >> v[0] >> v[1] >> v[2];
            judged.Triangles.insert(v);
        } else if (kind == "H") {
            std::pair<int, int> e;
            in >> e.first >> e.second;
            judged.Hull.insert(e);
        } else {
            int v = 0;
            in >> v;
            judged.HullVertices.insert(v);
        }
    }
    return judged;
}

// Fewer than three distinct points count as success with an empty result; only points on one line
// make the triangulation fail.
TEST(Triangulator, SmallCases)
{
    struct TCase {
        const char* Name;
        std::vector<TXZ> Points;
        // Numbers refer to the input including the points left out. In "a duplicate" point 3
        // repeats point 2, which gives 1-2-4; with NAN and INFINITY at 2 and 4 the triangle is
        // 1-3-5.
        std::set<TTriple> Triangles;
        std::size_t HullEdges;
    };
    // The quadrilateral's diagonal 1-3 would leave angles near 0 at points 2 and 4.
    const std::vector<TCase> cases = {
        {"no point", {}, {}, 0},
        {"two points", {{0, 0}, {1, 0}}, {}, 0},
        {"three points", {{0, 0}, {4, 0}, {1, 3}}, {{1, 2, 3}}, 3},
        {"a duplicate", {{0, 0}, {4, 0}, {4, 0}, {1, 3}}, {{1, 2, 4}}, 3},
        {"duplicates of one point", {{2, 2}, {2, 2}, {2, 2}}, {}, 0},
        {"flat quadrilateral", {{0, 0}, {5, -1}, {10, 0}, {5, 1}}, {{1, 2, 4}, {2, 3, 4}}, 4},
        {"other diagonal", {{-1, 5}, {0, 0}, {1, 5}, {0, 10}}, {{1, 2, 3}, {1, 3, 4}}, 4},
        {"a point not a number", {{0, 0}, {NAN, 1}, {4, 0}, {INFINITY, 2}, {1, 3}}, {{1, 3, 5}}, 3},
    };
    for (const TCase& c : cases) {
        TTriangulator t;
        EXPECT_TRUE(TriangulateAll(t, c.Points)) << c.Name;
        EXPECT_EQ(Triangles(t), c.Triangles) << c.Name;
        EXPECT_EQ(t.HullEdges().size(), c.HullEdges) << c.Name;
    }
}

TEST(Triangulator, TrianglesAreCounterClockwiseAndHullEdgesPointAtTheirTriangle)
{
    // Points 1 to 4 are the corners of a square and 5 and 6 lie inside it, so the hull must have
    // exactly four edges.
    const std::vector<TXZ> points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 4}, {3, 7}};
    TTriangulator t;
    ASSERT_TRUE(TriangulateAll(t, points));
    for (int i = 1; i <= t.TriangleCount(); ++i) {
        const TXZ& a = points[static_cast<std::size_t>(t.Vertex(i, 0) - 1)];
        const TXZ& b = points[static_cast<std::size_t>(t.Vertex(i, 1) - 1)];
        const TXZ& c = points[static_cast<std::size_t>(t.Vertex(i, 2) - 1)];
        EXPECT_GT(Orient(a, b, c), 0) << "triangle " << i;
    }
    // Fatal, because the wrap-around by 4 in the loop relies on this count.
    ASSERT_EQ(t.HullEdgeCount(), 4);
    for (int e = 0; e < t.HullEdgeCount(); ++e) {
        const auto& edge = t.HullEdges()[static_cast<std::size_t>(e)];
        // The edges form a closed ring: each ends where the next begins, and after edge 3 comes (3
        // + 1) % 4 = 0.
        EXPECT_EQ(edge.Second, t.HullEdges()[static_cast<std::size_t>((e + 1) % 4)].First);
        // The edge's Triangle is a number from 1, as Vertex expects it, and must name a triangle
        // that has both ends of the edge as corners.
        std::set<int> corners{t.Vertex(edge.Triangle, 0), t.Vertex(edge.Triangle, 1), t.Vertex(edge.Triangle, 2)};
        EXPECT_TRUE(corners.count(edge.First) && corners.count(edge.Second)) << "hull edge " << e;
        // Counter-clockwise: the other points lie on the left of every hull edge.
        for (std::size_t p = 0; p < points.size(); ++p)
            EXPECT_GE(Orient(points[static_cast<std::size_t>(edge.First - 1)], points[static_cast<std::size_t>(edge.Second - 1)], points[p]), 0);
    }
}

TEST(Triangulator, PointsOnOneLineFail)
{
    // Order, duplicates and direction make no difference. In the last set the middle point is off
    // the line by 1e-9, which must still count as lying on it.
    const std::vector<std::vector<TXZ>> lines = {
        {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {3, 0}, {1, 0}, {7, 0}, {1, 0}},
        {{0, 5}, {0, 1}, {0, -3}},
        {{0, 0}, {1, 1e-9}, {2, 0}},
    };
    for (const auto& points : lines) {
        TTriangulator t;
        EXPECT_FALSE(TriangulateAll(t, points));
        EXPECT_EQ(t.TriangleCount(), 0);
        EXPECT_EQ(t.HullEdgeCount(), 0);
    }
}

// Compares SwapPreferred with the determinant of the empty-circle test on random quadrilaterals,
// both of whose diagonals lie inside.
TEST(Triangulator, SwapTestAgreesWithTheEmptyCircleOnConvexQuadrilaterals)
{
    std::mt19937 generator(7);
    std::uniform_real_distribution<double> value(-10, 10);
    int tested = 0;
    while (tested < 5000) {
        double p[4][2];
        for (auto& q : p) q[0] = value(generator), q[1] = value(generator);
        // Convex with diagonal p3-p4: p1, p2 on opposite sides of it and p3, p4 of p1-p2.
        auto side = [](const double* a, const double* b, const double* c) {
            return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        };
        // The product is negative only when the two points lie strictly on opposite sides of the
        // line. A product of 0, with three points on one line, is dropped as well.
        if (side(p[2], p[3], p[0]) * side(p[2], p[3], p[1]) >= 0) continue;
        if (side(p[0], p[1], p[2]) * side(p[0], p[1], p[3]) >= 0) continue;
        ++tested;
        // p2 inside the circle through p1, p3, p4 calls for the diagonal p1-p2.
        const double* a = p[0];
        const double* b = p[2];
        const double* c = p[3];
        // The sign of the determinant below has its meaning only for a counter-clockwise a, b, c;
        // exchanging two corners turns a clockwise triangle round.
        if (side(a, b, c) < 0) std::swap(b, c);
        const double* d = p[1];
        // All coordinates are taken relative to d; det is positive when d lies inside the circle
        // through a, b, c. With a = (1,0), b = (0,1), c = (-1,0) and d = (0,0) it is 1 - 0 + 1 =
        // 2, and the origin is indeed inside the unit circle.
        const double adx = a[0] - d[0], ady = a[1] - d[1], bdx = b[0] - d[0], bdy = b[1] - d[1];
        const double cdx = c[0] - d[0], cdy = c[1] - d[1];
        const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) - (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) +
                           (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
        // Near 0 the four points lie almost on one circle, where both diagonals are equally good
        // and rounding could decide the sign.
        if (std::abs(det) < 1e-6) continue;
        // True means that the present diagonal p3-p4 should give way to p1-p2.
        EXPECT_EQ(TTriangulator::SwapPreferred(p[0], p[1], p[2], p[3]), det > 0);
    }
}

// Among random doubles four points on one circle are so unlikely that the Delaunay triangulation
// is in effect unique, so the sets of triangles can be compared directly.
TEST(Triangulator, RandomDoublesGiveScipysDelaunayTriangles)
{
    std::mt19937 generator(20261212);
    std::uniform_real_distribution<double> value(-500, 500);
    std::vector<TXZ> points(2000);
    for (TXZ& p : points) p = {value(generator), value(generator)};
    TTriangulator t;
    ASSERT_TRUE(TriangulateAll(t, points));
    const TJudged judged = Judge("delaunay", points);
    // Stops here when the script delivered nothing, instead of printing thousands of differing
    // triangles.
    ASSERT_FALSE(judged.Triangles.empty());
    EXPECT_EQ(Triangles(t), judged.Triangles);
    EXPECT_EQ(HullEdges(t), judged.Hull);
}

// On whole numbers many groups of four points share a circle and either diagonal is right. Scipy
// may choose otherwise, so the properties of a valid triangulation are checked instead of its
// triangles.
TEST(Triangulator, IntegerSamplesWithCocircularPointsGiveAValidTriangulation)
{
    std::mt19937 generator(84);
    std::uniform_int_distribution<int> value(-500, 499);
    std::vector<TXZ> points(2000);
    for (TXZ& p : points) p = {static_cast<double>(value(generator)), static_cast<double>(value(generator))};
    TTriangulator t;
    ASSERT_TRUE(TriangulateAll(t, points));
    const auto at = [&points](int number) { return points[static_cast<std::size_t>(number - 1)]; };

    // Samples may coincide, and a repeated point is a corner of no triangle, so only distinct
    // positions count in the formula below.
    std::set<std::pair<double, double>> distinct;
    for (const TXZ& p : points) distinct.insert({p.X, p.Z});
    const int n = static_cast<int>(distinct.size());
    const int h = t.HullEdgeCount();
    // Euler's formula for n points with h of them on the border. A plain square has 2 * 4 - 2 - 4
    // = 2 triangles. Points inside a straight run of the hull count in h too.
    EXPECT_EQ(t.TriangleCount(), 2 * n - 2 - h);

    // The hull without the points inside its straight runs is scipy's convex hull.
    std::set<int> corners;
    const auto& hull = t.HullEdges();
    for (std::size_t e = 0; e < hull.size(); ++e) {
        // Adding the size before subtracting 1 keeps the unsigned index from wrapping below 0; for
        // e = 0 it gives the last edge.
        const auto& before = hull[(e + hull.size() - 1) % hull.size()];
        // With whole coordinates this small Orient is exact, so comparing with 0 reliably tells a
        // corner from a point on a straight run.
        if (Orient(at(before.First), at(hull[e].First), at(hull[e].Second)) != 0) corners.insert(hull[e].First);
    }
    EXPECT_EQ(corners, Judge("hull", points).HullVertices);

    // Not overlapping: all counter-clockwise and together exactly the hull's area.
    double area = 0, hullArea = 0;
    for (int i = 1; i <= t.TriangleCount(); ++i) {
        const double a = Orient(at(t.Vertex(i, 0)), at(t.Vertex(i, 1)), at(t.Vertex(i, 2)));
        EXPECT_GT(a, 0) << "triangle " << i;
        area += a;
    }
    // The shoelace sum is twice the hull's area, just as Orient gives twice a triangle's, so the
    // two totals compare without halving.
    for (const auto& e : hull) hullArea += at(e.First).X * at(e.Second).Z - at(e.Second).X * at(e.First).Z;
    EXPECT_DOUBLE_EQ(area, hullArea);

    // Every inner edge: the opposite vertex of the neighbour lies outside the circle.
    std::map<std::pair<int, int>, int> opposite;
    for (int i = 1; i <= t.TriangleCount(); ++i)
        for (int k = 0; k < 3; ++k) opposite[{t.Vertex(i, k), t.Vertex(i, (k + 1) % 3)}] = t.Vertex(i, (k + 2) % 3);
    int inner = 0;
    for (const auto& [edge, c] : opposite) {
        const auto other = opposite.find({edge.second, edge.first});
        // An edge without its reverse has no neighbour and lies on the hull.
        if (other == opposite.end()) continue;
        ++inner;
        const TXZ a = at(edge.first), b = at(edge.second), p = at(c), d = at(other->second);
        const double adx = a.X - d.X, ady = a.Z - d.Z, bdx = b.X - d.X, bdy = b.Z - d.Z, cdx = p.X - d.X, cdy = p.Z - d.Z;
        const double la = adx * adx + ady * ady, lb = bdx * bdx + bdy * bdy, lc = cdx * cdx + cdy * cdy;
        const double det = la * (bdx * cdy - cdx * bdy) - lb * (adx * cdy - cdx * ady) + lc * (adx * bdy - bdx * ady);
        // The tolerance grows with the size of the terms. A determinant of 0, four points on one
        // circle, passes.
        const double scale = std::abs(la * (bdx * cdy - cdx * bdy)) + std::abs(lb * (adx * cdy - cdx * ady)) +
                             std::abs(lc * (adx * bdy - bdx * ady));
        EXPECT_LE(det, 1e-9 * scale) << "edge " << edge.first << "-" << edge.second;
    }
    // Every triangle brings three directed edges, and those of the hull have no partner. A square
    // cut in two gives 3 * 2 - 4 = 2: its diagonal, counted once from each side.
    EXPECT_EQ(inner, 3 * t.TriangleCount() - h);
}

// ---------------------------------------------------------------- the series

class TriSurfaceTest : public ::testing::Test {
protected:
    // The name given here is the one by which Drawn and the tests look up the series' drawing
    // calls.
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        series = seriestest::AddSeriesTo<TTriSurfaceSeries>(chart);
        series->SetName("Tri1");
    }
    // Each entry is X, Y, Z, with Y the height that the triangulation ignores.
    void Add(const std::vector<std::array<double, 3>>& points)
    {
        for (const auto& p : points) series->AddXYZ(p[0], p[1], p[2]);
    }
    std::vector<std::string> Drawn(const std::string& name)
    {
        return roundtest::Texts(roundtest::SeriesCalls(chart, "Tri1"), name);
    }
    seriestest::TTestChart chart;
    TTriSurfaceSeries* series = nullptr;
};

TEST_F(TriSurfaceTest, RegisteredOnThe3DPageWithItsSubStyles)
{
    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TTriSurfaceSeries::StaticClass(), 0);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(*type->Description, "Triangle Surf.");
    // Compares addresses: the page must be this very message object, not merely one with the same
    // text.
    EXPECT_EQ(type->GalleryPage, &DuvMsgGallery3D);
    EXPECT_EQ(series->GetEditorClassName(), "TTriSurfaceSeriesEditor");
    std::vector<std::string> styles;
    series->ListSubGalleryStyles([&styles](const std::string& style) { styles.push_back(style); });
    ASSERT_GE(styles.size(), 5u);
    // At least five styles make the last three safe to take; in a list of five they have the
    // indexes 2, 3 and 4 applied below.
    EXPECT_EQ(std::vector<std::string>(styles.end() - 3, styles.end()), (std::vector<std::string>{"Wireframe", "No Line", "Border"}));
    series->ApplySubGalleryStyle(2);
    EXPECT_EQ(series->Brush().Style(), bsClear);
    series->ApplySubGalleryStyle(3);
    EXPECT_FALSE(series->Pen().Visible());
    series->ApplySubGalleryStyle(4);
    EXPECT_TRUE(series->Border()->Visible());
}

TEST_F(TriSurfaceTest, PointZeroTakesPartAndThePointsStayAsTheyWere)
{
    Add({{0, 1, 0}, {10, 2, 0}, {0, 3, 10}});
    chart.Draw();
    ASSERT_EQ(series->Triangulator().TriangleCount(), 1);
    std::set<int> points;
    // The triangulator counts from 1 and the series from 0; PointOfVertex leads from the one to
    // the other, and point 0 must not get lost on the way.
    for (int k = 0; k < 3; ++k) points.insert(series->PointOfVertex(series->Triangulator().Vertex(1, k)));
    EXPECT_EQ(points, (std::set<int>{0, 1, 2}));
    // Drawing must neither reorder the points nor leave a helper point behind.
    EXPECT_EQ(seriestest::Describe(*series), "0:1 10:2 0:3");
    EXPECT_EQ(series->PointCount(), 3);
}

TEST_F(TriSurfaceTest, SortedDrawingFillsTheFarthestTriangleFirst)
{
    // Two triangles of the square 0..10: the one holding Z = 10 twice is farther back.
    Add({{0, 1, 0}, {10, 2, 0}, {10, 3, 10}, {0, 4, 10}});
    struct TCase {
        bool Inverted;
        bool FarFirst;
    } const cases[] = {{false, true}, {true, false}};
    for (const TCase& c : cases) {
        // Inverting the depth axis exchanges front and back, so the order of drawing has to turn
        // round with it.
        chart.DepthAxis()->SetInverted(c.Inverted);
        chart.Draw();
        const auto& sorted = series->SortedTriangles();
        ASSERT_EQ(sorted.size(), 2u);
        // Both triangles reach Z = 10: equal keys keep the triangulation's order.
        EXPECT_EQ(sorted[0].Key, 10);
        EXPECT_EQ(sorted[0].Triangle, 1);
        // Sorted drawing makes one Polygon call for each triangle and does not use the batch.
        EXPECT_EQ(Drawn("Polygon").size(), 2u);
        EXPECT_TRUE(Drawn("Triangle3D").empty());
    }
    // A lower far edge: the triangles' keys differ.
    series->ZValues()->SetValueAt(2, 5);
    // The points are now (0,0), (10,0), (10,5) and (0,20) in X and Z. The circle round the first
    // three has its centre at (5, 2.5) and leaves out the fourth, so the diagonal joins the first
    // and third, and the triangles reach Z = 5 and Z = 20.
    series->ZValues()->SetValueAt(3, 20);
    for (const TCase& c : cases) {
        chart.DepthAxis()->SetInverted(c.Inverted);
        chart.Draw();
        const auto& sorted = series->SortedTriangles();
        ASSERT_EQ(sorted.size(), 2u);
        EXPECT_EQ(sorted[0].Key > sorted[1].Key, c.FarFirst) << "inverted " << c.Inverted;
        // Filled in the colour of the first vertex.
        const auto calls = roundtest::SeriesCalls(chart, "Tri1");
        // Collected in the order of drawing, so the first colour belongs to the first sorted
        // triangle.
        std::vector<TColor> fills;
        for (const auto& call : calls)
            if (call.Name == "Polygon") fills.push_back(call.BrushColor);
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_EQ(fills[0], series->GetPointColor(series->PointOfVertex(series->Triangulator().Vertex(sorted[0].Triangle, 0))));
    }
}

TEST_F(TriSurfaceTest, BatchDrawingWithoutSortingOrWithAPatternBrush)
{
    Add({{0, 1, 0}, {10, 2, 0}, {10, 3, 10}, {0, 4, 10}, {5, 9, 4}});
    // Applied one after the other to the same series. The second turns sorting on again, so there
    // the pattern brush alone must lead to the batch.
    const std::function<void()> settings[] = {
        [this] { series->SetHideTriangles(false); },
        [this] {
            series->SetHideTriangles(true);
            series->Brush().SetStyle(bsDiagCross);
        },
    };
    for (const auto& apply : settings) {
        apply();
        chart.Draw();
        const int count = series->Triangulator().TriangleCount();
        // Four corners and one point inside: 2 * 5 - 2 - 4 = 4 triangles.
        ASSERT_EQ(count, 4);
        const auto triangles = Drawn("Triangle3D");
        ASSERT_EQ(static_cast<int>(triangles.size()), count);
        EXPECT_TRUE(Drawn("Polygon").empty());
        // Triangle 1's three vertex colours are those of its points.
        std::string colours;
        for (int k = 0; k < 3; ++k)
            colours += "," + std::to_string(series->GetPointColor(series->PointOfVertex(series->Triangulator().Vertex(1, k))));
        // The colours are compared with the end of the call's text, where they must stand as the
        // last three arguments in the order of the triangle's vertices.
        EXPECT_TRUE(triangles[0].ends_with(colours + ")")) << triangles[0] << " vs " << colours;
    }
}

TEST_F(TriSurfaceTest, BorderDrawsTheHullEdges)
{
    Add({{0, 1, 0}, {10, 2, 0}, {10, 3, 10}, {0, 4, 10}, {5, 9, 4}});
    chart.Draw();
    EXPECT_TRUE(Drawn("LineTo").empty());
    series->Border()->SetVisible(true);
    chart.Draw();
    // One line for each side of the square; the edges running to the inner point are not part of
    // the border.
    EXPECT_EQ(Drawn("LineTo").size(), 4u);
    const auto calls = roundtest::SeriesCalls(chart, "Tri1");
    for (const auto& call : calls) {
        if (call.Name == "LineTo") {
            EXPECT_EQ(call.PenColor, clWhite);
        }
    }
}

// A visible border alone is not enough: with the pen hidden and the brush clear it is left out
// too.
TEST_F(TriSurfaceTest, NothingDrawnWithoutPenAndBrushOrWithTwoPoints)
{
    Add({{0, 1, 0}, {10, 2, 0}, {10, 3, 10}});
    series->Border()->SetVisible(true);
    series->Pen().SetVisible(false);
    series->Brush().SetStyle(bsClear);
    chart.Draw();
    EXPECT_TRUE(Drawn("Polygon").empty());
    EXPECT_TRUE(Drawn("Triangle3D").empty());
    EXPECT_TRUE(Drawn("LineTo").empty());

    series->Pen().SetVisible(true);
    series->Brush().SetStyle(bsSolid);
    // Two points remain. The triangles and hull edges of an earlier calculation must be gone, not
    // drawn again.
    series->DeletePoint(2);
    chart.Draw();
    EXPECT_EQ(series->Triangulator().TriangleCount(), 0);
    EXPECT_EQ(series->Triangulator().HullEdgeCount(), 0);
    EXPECT_TRUE(Drawn("Polygon").empty());
    EXPECT_TRUE(Drawn("LineTo").empty());
}

TEST_F(TriSurfaceTest, PointsOnOneLineRaiseAndDeactivateTheSeries)
{
    // X equals Z at every point, so all lie on one line in the plane of the triangulation,
    // whatever their heights.
    Add({{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 4, 3}});
    EXPECT_EQ(seriestest::ErrorOf([this] { chart.Draw(); }), "Similar XYZ points. Cannot calculate triangles.");
    EXPECT_FALSE(series->Active());
    EXPECT_EQ(seriestest::Describe(*series), "0:1 1:2 2:3 3:4");
    // Activating the series again does not clear the cause: a direct calculation raises the same
    // kind of exception that drawing ran into.
    EXPECT_THROW(
        {
            series->SetActive(true);
            series->CalcTriangles();
        },
        ETriSurfaceException);
}

TEST_F(TriSurfaceTest, HitTestFindsTheTriangleUnderThePixel)
{
    Add({{0, 1, 0}, {10, 2, 0}, {10, 3, 10}, {0, 4, 10}});
    // Nothing has been drawn yet, so there is no triangle to hit.
    EXPECT_EQ(series->PointAtScreen(0, 0), -1);
    for (const bool sorted : {true, false}) {
        series->SetHideTriangles(sorted);
        chart.Draw();
        for (int t = 1; t <= series->Triangulator().TriangleCount(); ++t) {
            // The mean of the three projected corners lies inside the triangle on the screen,
            // which makes it a pixel that must hit.
            TPoint centre{0, 0};
            for (int k = 0; k < 3; ++k) {
                const int i = series->PointOfVertex(series->Triangulator().Vertex(t, k));
                TPoint p;
                chart.Canvas().Project(series->GetPointScreenX(i), series->GetPointScreenY(i), series->CalcZPos(i), p);
                centre.X += p.X;
                centre.Y += p.Y;
            }
            // The answer is the triangle's number, counted from 1, not the index of a point. It
            // must be the same with and without sorting.
            EXPECT_EQ(series->PointAtScreen(centre.X / 3, centre.Y / 3), t) << "sorted " << sorted;
        }
        EXPECT_EQ(series->PointAtScreen(-100, -100), -1);
    }
}

TEST_F(TriSurfaceTest, SamplesFollowTheSurfaceFormula)
{
    // A count of 0 asks for the default number of samples, which is 15 here.
    series->FillSampleValues(0);
    ASSERT_EQ(series->PointCount(), 15);
    for (int i = 0; i < series->PointCount(); ++i) {
        const double X = series->XValues()->GetValueAt(i), Z = series->ZValues()->GetValueAt(i);
        EXPECT_EQ(X, std::floor(X));
        EXPECT_GE(X, -500);
        EXPECT_LE(X, 499);
        EXPECT_GE(Z, -500);
        EXPECT_LE(Z, 499);
        const double x = X / 100, z = Z / 100;
        // X and Z are divided by 100 first, so the formula works on -5 to 4.99. At X = Z = 0 it
        // gives 3/e - 0 - 1/(3e), about 0.981.
        const double y = 3 * std::pow(1 - x, 2) * std::exp(-x * x - std::pow(z + 1, 2)) -
                         10 * (x / 5 - std::pow(x, 3) - std::pow(z, 5)) * std::exp(-x * x - z * z) -
                         std::exp(-std::pow(x + 1, 2) - z * z) / 3;
        EXPECT_NEAR(series->YValues()->GetValueAt(i), y, 1e-12);
    }
    series->FillSampleValues(1);
    EXPECT_EQ(series->PointCount(), 3) << "at least three points";
}

TEST_F(TriSurfaceTest, ChartFilesKeepTheSettings)
{
    Add({{0, 1, 0}, {10, 2, 0}, {10, 3, 10}});
    series->ForceSaveData = true;
    series->SetHideTriangles(false);
    series->SetFastBrush(true);
    series->Border()->SetVisible(true);
    // Three different bytes, so a mix-up of the colour's channels would show.
    series->Border()->SetColor(0x123456);
    seriestest::TTestChart copy, binary;
    const std::string text = seriesexttest::ExpectWrittenAgainAlike(chart, copy, binary);
    EXPECT_NE(text.find("HideTriangles = False"), std::string::npos) << text;
    EXPECT_NE(text.find("Border.Visible = True"), std::string::npos) << text;
    // The cast gives null if the series came back as another class; the settings are then read
    // from the chart restored through the binary form.
    auto* read = dynamic_cast<TTriSurfaceSeries*>(binary.GetSeries(0));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->HideTriangles());
    EXPECT_EQ(read->Border()->Color(), static_cast<TColor>(0x123456));
}

TEST_F(TriSurfaceTest, DepthAxisSpansTheZValuesUnlessItShowsSeriesTitles)
{
    // Neither end is a round number, so the axis must take over the Z values exactly and not widen
    // them.
    Add({{0, 1, -241}, {10, 2, 0}, {10, 3, 490}});
    chart.SetView3D(true);
    chart.Draw();
    EXPECT_EQ(chart.DepthAxis()->Minimum(), -241);
    EXPECT_EQ(chart.DepthAxis()->Maximum(), 490);
    chart.DepthAxis()->Labels().SetStyle(talText);
    chart.Draw();
    // With text labels the axis no longer follows the Z values: its start moves from -241 to -0.5.
    EXPECT_EQ(chart.DepthAxis()->Minimum(), -0.5);
}

TEST_F(TriSurfaceTest, HostileChartFileDrawsWithoutHarm)
{
    TChart read;
    seriestest::ReadComponentText(read, qbtest::ReadFileBytes(qbtest::DataPath("fuzz/fuzz_DuvSurfaSeries/tri-surface-hostile.txt")));
    ASSERT_EQ(read.SeriesList().Count(), 2);
    for (const bool view3D : {false, true}) {
        read.SetView3D(view3D);
        EXPECT_TRUE(read.CreatePanelBitmap());
    }
    auto* square = dynamic_cast<TTriSurfaceSeries*>(read.GetSeries(1));
    ASSERT_NE(square, nullptr);
    // Only X and Z decide the triangles, so a point without a usable height is still a corner.
    EXPECT_EQ(square->Triangulator().TriangleCount(), 4) << "the point of unknown height still takes part";
}

TEST_F(TriSurfaceTest, PictureOfASurfaceIn3DWithBorder)
{
    TChart picture;
    roundtest::PreparePicture(picture);
    picture.SetView3D(true);
    picture.SetChart3DPercent(100);
    picture.View3DOptions().SetOrthogonal(false);
    picture.View3DOptions().SetPerspective(0);
    picture.View3DOptions().SetRotation(330);
    picture.View3DOptions().SetElevation(340);
    picture.View3DOptions().SetZoom(70);
    auto* surface = seriestest::AddSeriesTo<TTriSurfaceSeries>(picture);
    // The seed must be set before the samples are drawn, or the surface would differ from the
    // stored picture on each run.
    SetRandSeed(84);
    surface->FillSampleValues(60);
    surface->Border()->SetVisible(true);
    surface->Border()->SetColor(clBlack);
    roundtest::ExpectPicture(picture, "tri_surface_3d_border");
}

}  // namespace
