// The triangulation of scattered points, judged on small cases by hand and on large ones by
// scipy's Delaunay and ConvexHull (qhull).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "chart/series-ext/DuvTriSurface.h"
#include "support/TestSupport.h"

namespace {

// A position in the plane that is triangulated, with Z as its second axis.
struct TXZ {
    double X, Z;
};

// Points 1 .. n of the triangulator are points[0 .. n - 1].
bool TriangulateAll(TTriangulator& t, const std::vector<TXZ>& points, bool refine = true)
{
    // Point number i is read from index i - 1. The lambdas refer to the caller's vector, which
    // must outlive every use of the getters.
    t.GetX = [&points](int i) { return points[static_cast<std::size_t>(i - 1)].X; };
    t.GetZ = [&points](int i) { return points[static_cast<std::size_t>(i - 1)].Z; };
    t.RefineTriangles = refine;
    // Triangulate is given the last point number plus one, so an empty vector is passed as 1.
    return t.Triangulate(static_cast<int>(points.size()) + 1);
}

using TTriple = std::array<int, 3>;

// Brings the triangles into a form that can be compared: corners ascending and the order of
// triangles irrelevant. The direction of the corners is not kept.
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

std::set<std::pair<int, int>> HullEdges(const TTriangulator& t)
{
    std::set<std::pair<int, int>> result;
    for (const auto& e : t.HullEdges()) result.insert({std::min(e.First, e.Second), std::max(e.First, e.Second)});
    return result;
}

// The cross product of b - a and c - a. It is above 0 when c lies to the left of the line from a
// to b, and 0 on it.
double Orient(const TXZ& a, const TXZ& b, const TXZ& c) { return (b.X - a.X) * (c.Z - a.Z) - (b.Z - a.Z) * (c.X - a.X); }

struct TJudged {
    std::set<TTriple> Triangles;
    std::set<std::pair<int, int>> Hull;
    std::set<int> HullVertices;
};

// Has the script compute the same task from a text file of numbered points, and reads its answer
// back as sets of point numbers.
TJudged Judge(const std::string& mode, const std::vector<TXZ>& points)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("points.txt");
    {
        std::ofstream out(path);
        char line[96];
        for (std::size_t i = 0; i < points.size(); ++i) {
            // With 17 digits no double is changed by the way through text; fewer could move a
            // point and so change a triangle.
            std::snprintf(line, sizeof line, "%zu %.17g %.17g\n", i + 1, points[i].X, points[i].Z);
            out << line;
        }
    }
    int exitCode = -1;
    const std::string output = qbtest::RunProgram(
        {"/usr/bin/python3", qbtest::DataPath("chart/series-ext/triangulation_judge.py"), mode, path}, exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    TJudged judged;
    std::istringstream in(output);
    // The first word of each record tells how many numbers follow, three, two or one.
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

// Each case runs with a fresh triangulator, and the expected corners are written in ascending
// order, as Triangles returns them.
TEST(Triangulator, SmallCases)
{
    struct TCase {
        const char* Name;
        std::vector<TXZ> Points;
        // Points left out keep their numbers, so those after them do not move up: with points 2
        // and 4 not finite the only triangle is 1-3-5.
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
    const std::vector<TXZ> points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 4}, {3, 7}};
    TTriangulator t;
    ASSERT_TRUE(TriangulateAll(t, points));
    for (int i = 1; i <= t.TriangleCount(); ++i) {
        const TXZ& a = points[static_cast<std::size_t>(t.Vertex(i, 0) - 1)];
        const TXZ& b = points[static_cast<std::size_t>(t.Vertex(i, 1) - 1)];
        const TXZ& c = points[static_cast<std::size_t>(t.Vertex(i, 2) - 1)];
        EXPECT_GT(Orient(a, b, c), 0) << "triangle " << i;
    }
    ASSERT_EQ(t.HullEdgeCount(), 4);
    for (int e = 0; e < t.HullEdgeCount(); ++e) {
        const auto& edge = t.HullEdges()[static_cast<std::size_t>(e)];
        // The second end of an edge must be the first of the next one, with the last edge leading
        // back to the first.
        EXPECT_EQ(edge.Second, t.HullEdges()[static_cast<std::size_t>((e + 1) % 4)].First);
        std::set<int> corners{t.Vertex(edge.Triangle, 0), t.Vertex(edge.Triangle, 1), t.Vertex(edge.Triangle, 2)};
        EXPECT_TRUE(corners.count(edge.First) && corners.count(edge.Second)) << "hull edge " << e;
        // Counter-clockwise: the other points lie on the left of every hull edge.
        for (std::size_t p = 0; p < points.size(); ++p)
            EXPECT_GE(Orient(points[static_cast<std::size_t>(edge.First - 1)], points[static_cast<std::size_t>(edge.Second - 1)], points[p]), 0);
    }
}

// Here false is the right answer, and no triangle or hull edge may remain from the attempt.
TEST(Triangulator, PointsOnOneLineFail)
{
    // The last set bends by only 1e-9 over a length of 2, and is expected to count as a straight
    // line.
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
        if (side(p[2], p[3], p[0]) * side(p[2], p[3], p[1]) >= 0) continue;
        if (side(p[0], p[1], p[2]) * side(p[0], p[1], p[3]) >= 0) continue;
        // Counted before the near-circular cases are skipped, so slightly fewer than 5000
        // comparisons may be made.
        ++tested;
        // p2 inside the circle through p1, p3, p4 calls for the diagonal p1-p2.
        const double* a = p[0];
        const double* b = p[2];
        const double* c = p[3];
        // The circle test needs a, b, c counter-clockwise. For a clockwise triangle the sign of
        // det would be reversed.
        if (side(a, b, c) < 0) std::swap(b, c);
        const double* d = p[1];
        // Moving d to the origin shortens the determinant to three terms, one for each corner's
        // squared distance from d. It is positive for d inside the circle, 0 on it and negative
        // outside.
        const double adx = a[0] - d[0], ady = a[1] - d[1], bdx = b[0] - d[0], bdy = b[1] - d[1];
        const double cdx = c[0] - d[0], cdy = c[1] - d[1];
        const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) - (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) +
                           (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
        // So close to the circle the sign may be no more than rounding, and neither diagonal is
        // the better one.
        if (std::abs(det) < 1e-6) continue;
        EXPECT_EQ(TTriangulator::SwapPreferred(p[0], p[1], p[2], p[3]), det > 0);
    }
}

TEST(Triangulator, RandomDoublesGiveScipysDelaunayTriangles)
{
    std::mt19937 generator(20261212);
    std::uniform_real_distribution<double> value(-500, 500);
    std::vector<TXZ> points(2000);
    for (TXZ& p : points) p = {value(generator), value(generator)};
    TTriangulator t;
    ASSERT_TRUE(TriangulateAll(t, points));
    const TJudged judged = Judge("delaunay", points);
    ASSERT_FALSE(judged.Triangles.empty());
    // Agreement is asked for triangle by triangle, which works only because random doubles leave
    // practically no choice between two diagonals.
    EXPECT_EQ(Triangles(t), judged.Triangles);
    EXPECT_EQ(HullEdges(t), judged.Hull);
}

TEST(Triangulator, IntegerSamplesWithCocircularPointsGiveAValidTriangulation)
{
    std::mt19937 generator(84);
    std::uniform_int_distribution<int> value(-500, 499);
    std::vector<TXZ> points(2000);
    // The 2000 samples fall on a grid of 1000 by 1000 whole numbers, where shared circles and
    // repeated points are to be expected.
    for (TXZ& p : points) p = {static_cast<double>(value(generator)), static_cast<double>(value(generator))};
    TTriangulator t;
    ASSERT_TRUE(TriangulateAll(t, points));
    const auto at = [&points](int number) { return points[static_cast<std::size_t>(number - 1)]; };

    std::set<std::pair<double, double>> distinct;
    for (const TXZ& p : points) distinct.insert({p.X, p.Z});
    const int n = static_cast<int>(distinct.size());
    const int h = t.HullEdgeCount();
    // For n distinct points with h on the border. A square with one point inside has 2 * 5 - 2 - 4
    // = 4 triangles.
    EXPECT_EQ(t.TriangleCount(), 2 * n - 2 - h);

    // The hull without the points inside its straight runs is scipy's convex hull.
    std::set<int> corners;
    const auto& hull = t.HullEdges();
    for (std::size_t e = 0; e < hull.size(); ++e) {
        const auto& before = hull[(e + hull.size() - 1) % hull.size()];
        // Where the edge before and this one run straight on, the point between them is no corner,
        // and a convex hull does not list it.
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
    // The cross products of the edge ends add up to twice the area enclosed by the ring, the same
    // measure as the sum over the triangles.
    for (const auto& e : hull) hullArea += at(e.First).X * at(e.Second).Z - at(e.Second).X * at(e.First).Z;
    EXPECT_DOUBLE_EQ(area, hullArea);

    // Every inner edge: the opposite vertex of the neighbour lies outside the circle.
    std::map<std::pair<int, int>, int> opposite;
    for (int i = 1; i <= t.TriangleCount(); ++i)
        for (int k = 0; k < 3; ++k) opposite[{t.Vertex(i, k), t.Vertex(i, (k + 1) % 3)}] = t.Vertex(i, (k + 2) % 3);
    int inner = 0;
    for (const auto& [edge, c] : opposite) {
        const auto other = opposite.find({edge.second, edge.first});
        if (other == opposite.end()) continue;
        ++inner;
        const TXZ a = at(edge.first), b = at(edge.second), p = at(c), d = at(other->second);
        const double adx = a.X - d.X, ady = a.Z - d.Z, bdx = b.X - d.X, bdy = b.Z - d.Z, cdx = p.X - d.X, cdy = p.Z - d.Z;
        const double la = adx * adx + ady * ady, lb = bdx * bdx + bdy * bdy, lc = cdx * cdx + cdy * cdy;
        const double det = la * (bdx * cdy - cdx * bdy) - lb * (adx * cdy - cdx * ady) + lc * (adx * bdy - bdx * ady);
        const double scale = std::abs(la * (bdx * cdy - cdx * bdy)) + std::abs(lb * (adx * cdy - cdx * ady)) +
                             std::abs(lc * (adx * bdy - bdx * ady));
        // At most 0 would be strict; the margin is relative to the terms, and points exactly on
        // the circle are allowed.
        EXPECT_LE(det, 1e-9 * scale) << "edge " << edge.first << "-" << edge.second;
    }
    // Shows that the loop met every edge between two triangles, once from each side. Two triangles
    // forming a square give 6 - 4 = 2.
    EXPECT_EQ(inner, 3 * t.TriangleCount() - h);
}

}  // namespace
