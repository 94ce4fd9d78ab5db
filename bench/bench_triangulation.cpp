// Triangulation of 100,000 scattered points, uniform doubles in [-500, 500]^2 from a fixed seed:
// ours (the triangle surface's triangulator, refined) against SciPy's Delaunay (qhull) on the
// same points, read from a binary file. Each side runs three times; the medians count. Both must
// give the same triangles as sorted vertex triples, except pairs of triangles whose four points
// lie on one circle within 1e-9 relative (counted and printed; more than 10 fail the bench), and
// the same hull edges; else the bench fails, as it does when the peer fails.
#include <unistd.h>

#include <QStringList>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BenchPython.h"
#include "chart/series-ext/DuvTriSurface.h"

namespace {
// Changing the count changes the ranges below too: point indices run from 0 to 99999 in the file
// and from 1 to 100000 in the triangulator.
constexpr int Points = 100000;
constexpr int Runs = 3;
constexpr int AllowedCocircular = 10;

using Clock = std::chrono::steady_clock;
using TTriple = std::array<int, 3>;

// Takes a copy, so the caller's run order survives the sort. For three runs index 3 / 2 = 1 is the
// middle value; an even count would give the upper of the two middle ones. The list must not be
// empty.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Prints one number, the median in seconds, because main parses the whole output as a double. The
// index files hold the result of the last run and are written as int32 to match the int that
// ReadInts expects.
const char* kPeer = R"(
import sys, time
import numpy as np
from scipy.spatial import Delaunay
folder, runs = sys.argv[1], int(sys.argv[2])
points = np.fromfile(folder + "/points.bin", dtype=np.float64).reshape(-1, 2)
times = []
for _ in range(runs):
    start = time.perf_counter()
    tri = Delaunay(points)
    times.append(time.perf_counter() - start)
tri.simplices.astype(np.int32).tofile(folder + "/triangles.bin")
tri.convex_hull.astype(np.int32).tofile(folder + "/hull.bin")
print(sorted(times)[len(times) // 2])
)";

// Reads raw native integers. A file that cannot be opened gives an empty list, and trailing bytes
// short of a whole int are dropped: 10 bytes give two values.
std::vector<int> ReadInts(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> values(bytes.size() / sizeof(int));
    // Copying the bytes into int storage avoids reading the char buffer through an int pointer,
    // which could break alignment.
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(values.size() * sizeof(int)),
              reinterpret_cast<char*>(values.data()));
    return values;
}

// Brings a triangle to one form whatever its starting corner or winding: (7, 2, 5) and (5, 7, 2)
// both become {2, 5, 7}, so the two sides can be compared as sets.
TTriple Sorted(int a, int b, int c)
{
    TTriple t{a, b, c};
    std::sort(t.begin(), t.end());
    return t;
}

// The four points lie on one circle within 1e-9 relative.
bool Cocircular(const std::vector<double>& xy, int a, int b, int c, int d)
{
    const auto x = [&xy](int i) { return xy[2 * static_cast<std::size_t>(i)]; };
    const auto y = [&xy](int i) { return xy[2 * static_cast<std::size_t>(i) + 1]; };
    const double adx = x(a) - x(d), ady = y(a) - y(d), bdx = x(b) - x(d), bdy = y(b) - y(d), cdx = x(c) - x(d), cdy = y(c) - y(d);
    const double la = adx * adx + ady * ady, lb = bdx * bdx + bdy * bdy, lc = cdx * cdx + cdy * cdy;
    // The three terms of the in-circle determinant with d moved to the origin; their sum t1 - t2 +
    // t3 is zero on a common circle. The corners (0,0), (1,0), (1,1), (0,1) give 1 - 2 + 1 = 0.
    // Dividing the tolerance by size is avoided by scaling it with the sum of the magnitudes, here
    // 4.
    const double t1 = la * (bdx * cdy - cdx * bdy), t2 = lb * (adx * cdy - cdx * ady), t3 = lc * (adx * bdy - bdx * ady);
    return std::abs(t1 - t2 + t3) <= 1e-9 * (std::abs(t1) + std::abs(t2) + std::abs(t3));
}

}  // namespace

int main()
{
    std::mt19937_64 generator(20261212);
    std::uniform_real_distribution<double> value(-500, 500);
    std::vector<double> xy(2 * static_cast<std::size_t>(Points));
    for (double& v : xy) v = value(generator);

    // The process id keeps two benches running at once from sharing a folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("qb_bench_triangulation_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The inner scope closes the stream, which flushes the points to disk before the peer
        // reads them.
        std::ofstream out(folder / "points.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(xy.data()), static_cast<std::streamsize>(xy.size() * sizeof(double)));
    }

    // Ours: point i of the triangulator is point i - 1 of the file.
    TTriangulator triangulator;
    triangulator.RefineTriangles = true;
    triangulator.GetX = [&xy](int i) { return xy[2 * static_cast<std::size_t>(i - 1)]; };
    triangulator.GetZ = [&xy](int i) { return xy[2 * static_cast<std::size_t>(i - 1) + 1]; };
    std::vector<double> ours;
    bool done = true;
    for (int run = 0; run < Runs; ++run) {
        const auto start = Clock::now();
        // The argument is one more than the highest point number. The call stands left of && so
        // that a failed run does not skip the later ones, while done stays false after any
        // failure.
        done = triangulator.Triangulate(Points + 1) && done;
        ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }

    const benchpython::TPeerRun peer = benchpython::RunPython(kPeer, {QString::fromStdString(folder.string()), QString::number(Runs)});
    int status = 0;
    if (!peer.Ok) {
        std::printf("the peer failed:\n%s", peer.Errors.c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }
    const double peerSeconds = peer.Output.toDouble();
    // Both files must be read before the folder is removed below.
    const std::vector<int> peerTriangles = ReadInts((folder / "triangles.bin").string());
    const std::vector<int> peerHull = ReadInts((folder / "hull.bin").string());
    std::filesystem::remove_all(folder);

    std::set<TTriple> mine, theirs;
    // Triangles count from 1 and their corners from 0. Subtracting 1 from each vertex gives the
    // file's numbering, which the peer uses.
    for (int t = 1; t <= triangulator.TriangleCount(); ++t)
        mine.insert(Sorted(triangulator.Vertex(t, 0) - 1, triangulator.Vertex(t, 1) - 1, triangulator.Vertex(t, 2) - 1));
    for (std::size_t i = 0; i + 2 < peerTriangles.size(); i += 3) theirs.insert(Sorted(peerTriangles[i], peerTriangles[i + 1], peerTriangles[i + 2]));
    std::vector<TTriple> onlyMine, onlyTheirs;
    std::set_difference(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(onlyMine));
    std::set_difference(theirs.begin(), theirs.end(), mine.begin(), mine.end(), std::back_inserter(onlyTheirs));
    // Each differing pair of ours shares an edge; its four points must lie on one circle.
    int cocircular = 0, unexplained = 0;
    std::map<std::pair<int, int>, std::vector<TTriple>> byEdge;
    for (const TTriple& t : onlyMine)
        for (int k = 0; k < 3; ++k) byEdge[{t[static_cast<std::size_t>(k)], t[static_cast<std::size_t>((k + 1) % 3)]}].push_back(t);
    std::set<TTriple> explained;
    for (const auto& [edge, triangles] : byEdge) {
        if (triangles.size() != 2) continue;
        // The edge comes from the triangle itself, so the remaining corner is the one returned:
        // {2, 5, 7} with edge (2, 5) gives 7.
        const auto other = [&edge](const TTriple& t) {
            for (const int v : t)
                if (v != edge.first && v != edge.second) return v;
            return -1;
        };
        if (Cocircular(xy, edge.first, edge.second, other(triangles[0]), other(triangles[1]))) {
            // Counts pairs, while explained holds triangles: one that belongs to two such pairs
            // adds to the count twice but is stored once.
            ++cocircular;
            explained.insert(triangles[0]);
            explained.insert(triangles[1]);
        }
    }
    for (const TTriple& t : onlyMine)
        if (!explained.count(t)) ++unexplained;
    // The loop above looks at our triangles only. If ours were all among the peer's but some of
    // the peer's were absent here, onlyMine would be empty and this comparison alone would show
    // it.
    if (onlyMine.size() != onlyTheirs.size()) ++unexplained;

    std::set<std::pair<int, int>> mineHull, theirHull;
    // Ordering the ends makes an edge's direction irrelevant: our edge (9, 4) is stored as {3, 8}.
    for (const auto& e : triangulator.HullEdges()) mineHull.insert({std::min(e.First, e.Second) - 1, std::max(e.First, e.Second) - 1});
    for (std::size_t i = 0; i + 1 < peerHull.size(); i += 2)
        theirHull.insert({std::min(peerHull[i], peerHull[i + 1]), std::max(peerHull[i], peerHull[i + 1])});

    std::printf("points: %d, triangles: ours %d, peer %zu, hull edges: ours %d, peer %zu\n", Points, triangulator.TriangleCount(),
                theirs.size(), triangulator.HullEdgeCount(), theirHull.size());
    std::printf("differing triangles: ours %zu, peer %zu; cocircular pairs: %d\n", onlyMine.size(), onlyTheirs.size(), cocircular);
    std::printf("ours (TTriangulator.Triangulate, refined): median %.4f s of %d runs\n", Median(ours), Runs);
    std::printf("peer (scipy.spatial.Delaunay, qhull): median %.4f s of %d runs\n", peerSeconds, Runs);
    // From here on failures only set the status, so one run reports each of them and still prints
    // the ratio.
    if (!done) {
        std::printf("FAIL: our triangulation reported failure\n");
        status = 1;
    }
    if (unexplained > 0 || cocircular > AllowedCocircular) {
        std::printf("FAIL: the triangulations differ (%d unexplained, %d cocircular)\n", unexplained, cocircular);
        status = 1;
    }
    if (mineHull != theirHull) {
        std::printf("FAIL: the hulls differ\n");
        status = 1;
    }
    // Below 1 means ours was faster. Output that does not parse as a number leaves peerSeconds at
    // 0, and the test then avoids the division.
    std::printf("ratio: %.3f\n", peerSeconds > 0 ? Median(ours) / peerSeconds : 0.0);
    return status;
}
