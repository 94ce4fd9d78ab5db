// The geometry of one grid cell (level pieces, band polygons) and the joining of pieces into
// polylines; on a whole grid the crossings and band areas are judged by matplotlib's triangle
// contour generator run on the same four-triangle mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "chart/engine/support_ChartEngine.h"
#include "chart/series-ext/DuvSurfaLevels.h"
#include "support/TestSupport.h"

namespace {

// One cell of corners 0..3 counterclockwise from (0, 0) on the unit square.
struct TCell {
    // The arrays share one index per corner: corner 2 is X[2], Z[2], Y[2], the point (1, 1). Tests
    // overwrite Y, the heights, and one also stretches X and Z.
    double X[4] = {0, 1, 1, 0};
    double Z[4] = {0, 0, 1, 1};
    double Y[4] = {0, 0, 0, 0};
    // The heights go between X and Z in this call, unlike the order of the fields. The result
    // works on these arrays through pointers, so the cell has to outlive it.
    TLevelDifs Difs(double low, double high) const { return TLevelDifs(X, Y, Z, low, high); }
};

// The stream prints six significant digits, so two thirds reads 0.666667, and points that differ
// only beyond that look alike in the text.
std::string Text(const TLevelPoint& p)
{
    std::ostringstream s;
    s << "(" << p.X << "," << p.Z << ")";
    return s.str();
}

// Lists the pieces of one level in the order and direction in which they are emitted, so the
// expected lists depend on both. Using the level as lower and upper limit makes LoadCell turn down
// a cell that does not reach it, which gives an empty list.
std::vector<std::string> Pieces(const TCell& cell, double level)
{
    TLevelDifs difs = cell.Difs(level, level);
    std::vector<std::string> pieces;
    if (!difs.LoadCell(0, 1, 2, 3, true)) return pieces;
    difs.ContourCell([&](const TLevelPoint& a, const TLevelPoint& b) { pieces.push_back(Text(a) + "-" + Text(b)); }, level);
    return pieces;
}

// Shoelace sum over a polygon whose last index, not its number of points, is high: a triangle
// comes with high 2. For (0.5,0.5), (0,0), (1,0) the doubled sum is 0.5 and the area 0.25.
double Area(const TLevelValuedPoint* p, int high)
{
    double twice = 0;
    for (int k = 0; k <= high; ++k) {
        const TLevelValuedPoint& a = p[k];
        // The last point pairs with the first, which closes the outline.
        const TLevelValuedPoint& b = p[k == high ? 0 : k + 1];
        twice += a.X * b.Z - b.X * a.Z;
    }
    // The sign depends only on the direction of the outline, which does not matter here.
    return std::abs(twice) / 2;
}

TEST(LevelDifs, PiecesOfOneCell)
{
    struct Case {
        const char* what;
        double values[4];
        double level;
        std::vector<std::string> pieces;
    };
    // For the corner above, the heights 0, 0, 4, 0 give a centre of 1. Level 2 lies a third of the
    // way from the centre to corner 2, at (0.666667,0.666667), and halfway along the edge from
    // corner 1, at (1,0.5).
    const Case cases[] = {
        {"all corners on the level trace the outline", {2, 2, 2, 2}, 2, {"(1,0)-(0,0)", "(1,1)-(1,0)", "(0,1)-(1,1)", "(0,0)-(0,1)"}},
        {"a level through the centre and two corners", {0, 4, 2, 2}, 2, {"(0.5,0.5)-(0.5,0)", "(0.5,0.5)-(1,1)", "(0,1)-(1,1)", "(0,1)-(0.5,0.5)"}},
        {"one corner above", {0, 0, 4, 0}, 2, {"(0.666667,0.666667)-(1,0.5)", "(0.5,1)-(0.666667,0.666667)"}},
        {"the level through one corner only", {1, 1, 2, 1}, 2, {}},
        {"wholly above", {5, 6, 7, 8}, 2, {}},
        {"wholly below", {-5, -6, -7, -8}, 2, {}},
    };
    for (const Case& c : cases) {
        TCell cell;
        std::copy(std::begin(c.values), std::end(c.values), cell.Y);
        EXPECT_EQ(Pieces(cell, c.level), c.pieces) << c.what;
    }
}

// Both limits belong to the range: a cell that only touches 10 from above or 0 from below is
// loaded. One corner that is not a finite number rules out the whole cell.
TEST(LevelDifs, CellsOutsideTheLevelsAreNotLoaded)
{
    struct Case {
        double values[4];
        bool loaded;
    };
    const Case cases[] = {
        {{11, 12, 13, 14}, false}, {{-4, -3, -2, -1}, false}, {{10, 12, 13, 14}, true},
        {{-1, 0, -2, -3}, true},  {{NAN, 5, 5, 5}, false},   {{5, 5, INFINITY, 5}, false},
    };
    for (const Case& c : cases) {
        TCell cell;
        std::copy(std::begin(c.values), std::end(c.values), cell.Y);
        // The limits are fixed at 0 and 10 for every case; LoadCell compares the heights of the
        // cell with them.
        TLevelDifs difs = cell.Difs(0, 10);
        EXPECT_EQ(difs.LoadCell(0, 1, 2, 3, false), c.loaded) << c.values[0] << " " << c.values[2];
    }
}

TEST(LevelDifs, CaseTableIsThePublishedOne)
{
    // The table reads the same when all three indices are reversed from n to 2 - n: [0][0][2] and
    // [2][2][0] are both 8. An edit to one entry usually needs its mirror entry changed too.
    const int published[3][3][3] = {
        {{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
        {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
        {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}},
    };
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(TLevelDifs::Case[a][b][c], published[a][b][c]) << a << b << c;
}

// The triangle of corner k = corner 1 (0, 0), corner k+1 = corner 2 (1, 0) and the centre gets
// the classes of a code; corners 3 and 4 follow so that the centre (their mean) has its class.
TEST(LevelDifs, BandVertexCountForEveryCode)
{
    // A polygon has five points when the three classes all differ, and three when just one point
    // is inside or all three are. The codes in neither list give four.
    const std::vector<int> three = {1, 3, 9, 13, 17, 23, 25}, five = {5, 7, 11, 15, 19, 21};
    // Codes 0 and 26 are left out: with the whole triangle below or above the band there is no
    // polygon to count.
    for (int code = 1; code < 26; ++code) {
        // The code is c1 + 3 * c2 + 9 * centre. Code 21 splits into 0, 1 and 2: corner 1 below the
        // band, corner 2 inside, the centre above.
        const int c1 = code % 3, c2 = code / 3 % 3, centre = code / 9;
        const double classValue[3] = {-1, 0.5, 2};  // below [0, 1], inside, above
        TCell cell;
        cell.Y[0] = classValue[c1];
        // The centre height cannot be set directly, since it is the mean of the four corners; the
        // other two corners have to pull it to the wanted value.
        cell.Y[1] = classValue[c2];
        // Corners 3 and 4 make the mean equal to the centre's class value.
        const double rest = 4 * classValue[centre] - cell.Y[0] - cell.Y[1];
        // For code 21 the rest is 8 + 1 - 0.5 = 8.5, so both corners get 4.25 and the mean of -1,
        // 0.5, 4.25 and 4.25 is 2.
        cell.Y[2] = cell.Y[3] = rest / 2;
        TLevelDifs difs = cell.Difs(0, 1);
        ASSERT_TRUE(difs.LoadCell(0, 1, 2, 3, false) || code == 0) << code;
        // Stays -1 if no polygon arrives; the count compared below is then 0 and the test fails.
        int first = -1;
        std::vector<TLevelValuedPoint> polygon;
        int triangle = 0;
        // BandCell takes the upper limit before the lower one, the reverse of the order in Difs.
        difs.BandCell(
            [&](const TLevelValuedPoint* p, int high) {
                // The first triangle emitted is corner 1's unless it is empty.
                if (first == -1) {
                    first = high;
                    // The points are copied out during the call, so nothing below depends on how
                    // long p stays valid.
                    polygon.assign(p, p + high + 1);
                }
                ++triangle;
            },
            1, 0);
        const int expected = std::count(three.begin(), three.end(), code) ? 3 : std::count(five.begin(), five.end(), code) ? 5 : 4;
        // Corner 1's triangle is emitted first when its code is not 0 or 26.
        EXPECT_EQ(first + 1, expected) << "code " << code;
        // Code 13 has all three points inside, so the polygon is the untouched triangle and shows
        // the order in which its points are emitted.
        if (code == 13) {
            ASSERT_EQ(polygon.size(), 3u);
            EXPECT_EQ(Text({polygon[0].X, polygon[0].Z}) + Text({polygon[1].X, polygon[1].Z}) + Text({polygon[2].X, polygon[2].Z}),
                      "(0.5,0.5)(0,0)(1,0)") << "centre, corner k, corner k+1";
        }
    }
}

// Heights from 1.25 to 2.5 lie wholly within the band from 1 to 3, so the four triangles come out
// uncut and their areas must add up to the cell without gap or overlap.
TEST(LevelDifs, BandPiecesOfACellInOneBandCoverIt)
{
    TCell cell;
    // Stretches the unit cell to 3 by 2, which gives the area 6 expected below and makes a mix-up
    // of X and Z easier to notice.
    cell.X[1] = cell.X[2] = 3;
    cell.Z[2] = cell.Z[3] = 2;
    const double values[4] = {1.5, 2.5, 1.25, 2};
    std::copy(values, values + 4, cell.Y);
    TLevelDifs difs = cell.Difs(1, 3);
    ASSERT_TRUE(difs.LoadCell(0, 1, 2, 3, false));
    double area = 0;
    int pieces = 0;
    difs.BandCell(
        [&](const TLevelValuedPoint* p, int high) {
            // The last index 2 means three points: no triangle may be cut.
            EXPECT_EQ(high, 2);
            area += Area(p, high);
            ++pieces;
        },
        3, 1);
    EXPECT_EQ(pieces, 4);
    EXPECT_DOUBLE_EQ(area, 6);
}

// Here a point is its own mesh point: equal coordinates, the same point.
TLevelKey KeyOf(const TLevelPoint& p) { return {std::bit_cast<std::uint64_t>(p.X), std::bit_cast<std::uint64_t>(p.Z)}; }

// Feeds the pieces to one joiner in the given order and returns each polyline as its points in a
// row. The order of the pieces matters, because it decides which polyline grows and where it
// stands in the list.
std::vector<std::string> Joined(const std::vector<std::pair<TLevelPoint, TLevelPoint>>& pieces)
{
    TLevelJoiner joiner;
    // The keys decide whether two ends are the same point. They hold the exact bits, so 1 and
    // 1.000000001 stay apart although both print as 1.
    for (const auto& [a, b] : pieces) joiner.AddSegment(a, KeyOf(a), b, KeyOf(b));
    TLevelSegments segments;
    joiner.TakeSegments(segments);
    std::vector<std::string> lines;
    for (const TLevelSegment& s : segments) {
        std::string line;
        for (const TLevelPoint& p : s.Points) line += Text(p);
        // Count is stored beside the points and has to agree with them, also after polylines were
        // merged.
        EXPECT_EQ(s.Count, static_cast<int>(s.Points.size()));
        lines.push_back(line);
    }
    return lines;
}

TEST(LevelJoiner, PiecesBecomePolylines)
{
    using P = TLevelPoint;
    struct Case {
        const char* what;
        std::vector<std::pair<P, P>> pieces;
        std::vector<std::string> lines;
    };
    // In the list order case the last piece runs from (7,7) to (0,0) and meets the third polyline
    // and the first. The merged line keeps the place of the first, ahead of (20,20), although its
    // points now begin at (9,9). In the ring case the closing piece goes in at the start, so (1,1)
    // appears at both ends.
    const Case cases[] = {
        {"apart", {{{0, 0}, {1, 0}}, {{5, 5}, {6, 5}}}, {"(0,0)(1,0)", "(5,5)(6,5)"}},
        {"appended", {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}, {"(0,0)(1,0)(2,0)"}},
        {"reversed piece appended", {{{0, 0}, {1, 0}}, {{2, 0}, {1, 0}}}, {"(0,0)(1,0)(2,0)"}},
        {"inserted at the start", {{{1, 0}, {2, 0}}, {{1, 0}, {0, 0}}}, {"(0,0)(1,0)(2,0)"}},
        {"another point a hair apart", {{{0, 0}, {1, 0}}, {{1.000000001, 0}, {2, 0}}}, {"(0,0)(1,0)", "(1,0)(2,0)"}},
        {"a piece meeting two polylines joins them",
         {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}, {{1, 0}, {2, 0}}},
         {"(0,0)(1,0)(2,0)(3,0)"}},
        {"joined end to end reversed",
         {{{0, 0}, {1, 0}}, {{3, 0}, {2, 0}}, {{1, 0}, {2, 0}}},
         {"(0,0)(1,0)(2,0)(3,0)"}},
        {"the second point meets the last end", {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{5, 5}, {1, 1}}}, {"(0,0)(1,0)(1,1)(5,5)"}},
        {"the first polyline in list order takes the piece",
         {{{0, 0}, {1, 0}}, {{20, 20}, {21, 21}}, {{9, 9}, {8, 8}}, {{8, 8}, {7, 7}}, {{7, 7}, {0, 0}}},
         {"(9,9)(8,8)(7,7)(0,0)(1,0)", "(20,20)(21,21)"}},
        {"a closed ring", {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 0}}}, {"(1,1)(0,0)(1,0)(1,1)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Joined(c.pieces), c.lines) << c.what;
}

// A smooth field over a 40 x 30 grid and 7 levels between its extremes; no node lies on a level.
struct TField {
    // These count nodes, so there are 39 x 29 cells and four triangles in each.
    static constexpr int Nx = 40, Nz = 30;
    std::vector<double> X, Y, Z;
    std::vector<double> Levels;
    TField()
    {
        // The inner loop runs over z, which At() and the Python script both rely on when they
        // compute i * Nz + j; swapping the loops would scramble the mesh.
        for (int i = 0; i < Nx; ++i)
            for (int j = 0; j < Nz; ++j) {
                const double x = i * 0.25, z = j * 0.3;
                X.push_back(x);
                Z.push_back(z);
                Y.push_back(std::sin(0.9 * x) * std::cos(0.7 * z) + 0.05 * x * z);
            }
        const auto [low, high] = std::minmax_element(Y.begin(), Y.end());
        // The levels are the midpoints of seven equal slices of the height range: the first lies
        // one fourteenth of the range above the lowest node. The small shift keeps them off the
        // nodes, where a crossing would belong to several edges at once.
        for (int k = 0; k < 7; ++k) Levels.push_back(*low + (k + 0.5) * (*high - *low) / 7 + 1e-7);
    }
    int At(int i, int j) const { return i * Nz + j; }
};

// Each crossing once, ordered by its position rounded to 1e-9 (a crossing shared by two
// triangles is computed twice).
std::vector<std::pair<double, double>> UniquePoints(const std::vector<std::pair<double, double>>& points)
{
    // The map sorts by rounded position, so two lists made from different sources can be compared
    // entry by entry whatever order their points came in.
    std::map<std::pair<long long, long long>, std::pair<double, double>> unique;
    // Of several points with the same rounded position the first is kept, with its unrounded
    // coordinates; 0.25 has the key 250000000.
    for (const auto& p : points) unique.emplace(std::make_pair(std::llround(p.first * 1e9), std::llround(p.second * 1e9)), p);
    std::vector<std::pair<double, double>> result;
    for (const auto& [key, p] : unique) result.push_back(p);
    return result;
}

TEST(LevelDifs, CrossingsAndBandAreasAgreeWithMatplotlib)
{
    const TField f;
    // Ours: every level through the cells, joined; every band's polygons summed.
    std::vector<std::vector<std::pair<double, double>>> ours(f.Levels.size());
    // Seven levels enclose six bands.
    std::vector<double> ourAreas(f.Levels.size() - 1, 0.0);
    // The outermost levels are the limits, so cells that no level can cross are skipped early.
    TLevelDifs difs(f.X.data(), f.Y.data(), f.Z.data(), f.Levels.front(), f.Levels.back());
    std::vector<TLevelJoiner> joiners(f.Levels.size());
    // Limits far beyond any height let every cell load; the actual band limits are passed to
    // BandCell instead.
    TLevelDifs bands(f.X.data(), f.Y.data(), f.Z.data(), -1e300, 1e300);
    for (int i = 0; i + 1 < TField::Nx; ++i)
        for (int j = 0; j + 1 < TField::Nz; ++j) {
            // Both the corners and CellMin and CellMax belong to the cell loaded last, so LoadCell
            // has to succeed before the levels are compared with them.
            if (difs.LoadCell(f.At(i, j), f.At(i + 1, j), f.At(i + 1, j + 1), f.At(i, j + 1), true))
                for (std::size_t k = 0; k < f.Levels.size(); ++k)
                    if (f.Levels[k] >= difs.CellMin && f.Levels[k] <= difs.CellMax)
                        difs.ContourCellKeyed(
                            [&](const TLevelPoint& a, const TLevelKey& keyA, const TLevelPoint& b, const TLevelKey& keyB) {
                                // The raw ends are kept beside the joined lines, so an error in
                                // the crossings can be told from an error in the joining.
                                ours[k].emplace_back(a.X, a.Z);
                                ours[k].emplace_back(b.X, b.Z);
                                // Neighbouring triangles compute a shared crossing separately and
                                // may differ in the last digits; the keys let their ends meet all
                                // the same.
                                joiners[k].AddSegment(a, keyA, b, keyB);
                            },
                            f.Levels[k]);
            // Starts at the opposite corner but keeps the same turning direction; the band areas
            // must not depend on which corner comes first.
            ASSERT_TRUE(bands.LoadCell(f.At(i + 1, j + 1), f.At(i, j + 1), f.At(i, j), f.At(i + 1, j), false));
            for (std::size_t k = 0; k + 1 < f.Levels.size(); ++k)
                bands.BandCell([&](const TLevelValuedPoint* p, int high) { ourAreas[k] += Area(p, high); }, f.Levels[k + 1], f.Levels[k]);
        }
    // Joining keeps every crossing, and each once (a closed line repeats its first at its end).
    for (std::size_t k = 0; k < f.Levels.size(); ++k) {
        TLevelSegments segments;
        joiners[k].TakeSegments(segments);
        std::vector<std::pair<double, double>> joined;
        std::size_t points = 0, closed = 0;
        for (const TLevelSegment& s : segments) {
            for (const TLevelPoint& p : s.Points) joined.emplace_back(p.X, p.Z);
            points += s.Points.size();
            // Adds one for a polyline whose first and last points are exactly equal, as the joiner
            // leaves them in a closed ring.
            closed += s.Points.front().X == s.Points.back().X && s.Points.front().Z == s.Points.back().Z;
        }
        // No crossing may be lost or invented by the joining.
        EXPECT_EQ(UniquePoints(joined), UniquePoints(ours[k])) << "level " << k;
        // A polyline left in two parts at a shared crossing would store that point twice and make
        // the total too large; only closed lines may repeat a point.
        EXPECT_EQ(points, UniquePoints(ours[k]).size() + closed) << "level " << k;
    }

    qbtest::TempDir dir;
    {
        // The inner block closes the stream, so the file is written out before Python opens it.
        std::ofstream mesh(dir.file("mesh.txt"));
        // Seventeen significant digits bring a double back unchanged, which the tight tolerance
        // below needs.
        mesh.precision(17);
        mesh << TField::Nx << " " << TField::Nz << "\n";
        // The height is written last: the script uses the first two columns as the plane and the
        // third as the field.
        for (std::size_t n = 0; n < f.X.size(); ++n) mesh << f.X[n] << " " << f.Z[n] << " " << f.Y[n] << "\n";
        for (const double level : f.Levels) mesh << level << "\n";
    }
    // The script rebuilds the same mesh, with a centre node of mean height in every cell, and
    // prints an L line per crossing and an A line per band area. Its seven levels and six bands
    // are written out as numbers and have to follow any change to the number of levels in TField.
    const char* script = R"(
import sys
import numpy as np
from matplotlib import _tri
with open(sys.argv[1]) as source:
    nx, nz = map(int, source.readline().split())
    nodes = np.array([[float(v) for v in source.readline().split()] for _ in range(nx * nz)])
    levels = [float(source.readline()) for _ in range(7)]
x, y, z = list(nodes[:, 0]), list(nodes[:, 1]), list(nodes[:, 2])
triangles = []
for i in range(nx - 1):
    for j in range(nz - 1):
        c = [i * nz + j, (i + 1) * nz + j, (i + 1) * nz + j + 1, i * nz + j + 1]
        centre = len(x)
        x.append((x[c[0]] + x[c[1]]) / 2)
        y.append((y[c[0]] + y[c[3]]) / 2)
        z.append((z[c[0]] + z[c[1]] + z[c[2]] + z[c[3]]) * 0.25)
        for k in range(4):
            triangles.append([c[k], centre, c[(k + 1) % 4]])
t = _tri.Triangulation(np.array(x), np.array(y), np.array(triangles, dtype=np.int32), np.array([], dtype=bool),
                       np.empty((0, 2), dtype=np.int32), np.empty((0, 3), dtype=np.int32), True)
g = _tri.TriContourGenerator(t, np.array(z))
for k, level in enumerate(levels):
    for points in g.create_contour(level)[0]:
        for p in points:
            print('L', k, repr(p[0]), repr(p[1]))
for k in range(6):
    vertices, codes = g.create_filled_contour(levels[k], levels[k + 1])
    total = 0.0
    for v, c in zip(vertices, codes):
        starts = [n for n in range(len(c)) if c[n] == 1] + [len(c)]
        for a, b in zip(starts[:-1], starts[1:]):
            p = v[a:b]
            total += 0.5 * sum(p[n][0] * p[(n + 1) % len(p)][1] - p[(n + 1) % len(p)][0] * p[n][1] for n in range(len(p)))
    print('A', k, repr(abs(total)))
)";
    const std::string output = enginetest::Run({"/usr/bin/python3", "-c", script, dir.file("mesh.txt")});
    std::vector<std::vector<std::pair<double, double>>> theirs(f.Levels.size());
    // An area cannot be negative, so a band missing from the output keeps -1 and fails the
    // comparison.
    std::vector<double> theirAreas(ourAreas.size(), -1);
    std::istringstream lines(output);
    std::string kind;
    while (lines >> kind) {
        // The second word of a line is the level or band index; at() below throws if it lies
        // outside the expected range.
        std::size_t k = 0;
        lines >> k;
        if (kind == "L") {
            double x = 0, z = 0;
            lines >> x >> z;
            theirs.at(k).emplace_back(x, z);
        } else {
            lines >> theirAreas.at(k);
        }
    }
    for (std::size_t k = 0; k < f.Levels.size(); ++k) {
        const auto a = UniquePoints(ours[k]), b = UniquePoints(theirs[k]);
        // Stops here when the counts differ, since the loop below uses one index for both lists.
        ASSERT_EQ(a.size(), b.size()) << "level " << k;
        // Keeps two nearly empty lists from passing as agreement.
        ASSERT_GT(a.size(), 10u) << "level " << k;
        for (std::size_t n = 0; n < a.size(); ++n) {
            // The rounding to 1e-9 only pairs up the points; the coordinates themselves have to
            // agree a thousand times more closely.
            EXPECT_NEAR(a[n].first, b[n].first, 1e-12) << "level " << k << " point " << n;
            EXPECT_NEAR(a[n].second, b[n].second, 1e-12) << "level " << k << " point " << n;
        }
    }
    for (std::size_t k = 0; k < ourAreas.size(); ++k) {
        // Makes sure that there is a real area to compare, as two empty bands would also agree.
        EXPECT_GT(ourAreas[k], 0.1) << "band " << k;
        EXPECT_NEAR(ourAreas[k], theirAreas[k], 1e-9) << "band " << k;
    }
}

}  // namespace
