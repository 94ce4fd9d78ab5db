// The triangulation of arbitrary doubles (not numbers, infinities, huge values, duplicates,
// points on a line, none to a few points): it ends and gives either a valid triangulation or
// the failure, with or without refinement.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "chart/series-ext/DuvTriSurface.h"

namespace {

void Check(const TTriangulator& t, const std::vector<double>& xs, const std::vector<double>& zs, bool done)
{
    const int m = static_cast<int>(xs.size());
    if (!done) {
        assert(t.TriangleCount() == 0 && t.HullEdgeCount() == 0);
        return;
    }
    std::set<std::pair<double, double>> distinct;
    for (int i = 1; i < m; ++i)
        if (std::isfinite(xs[static_cast<std::size_t>(i)]) && std::isfinite(zs[static_cast<std::size_t>(i)]))
            distinct.insert({xs[static_cast<std::size_t>(i)], zs[static_cast<std::size_t>(i)]});
    const int n = static_cast<int>(distinct.size());
    assert(t.TriangleCount() <= (n >= 3 ? 2 * n - 5 : 0));
    (void)n;
    // Every directed edge once at most; the hull edges are exactly the edges without a twin.
    std::map<std::pair<int, int>, int> edges;
    for (int i = 1; i <= t.TriangleCount(); ++i)
        for (int k = 0; k < 3; ++k) {
            const int a = t.Vertex(i, k), b = t.Vertex(i, (k + 1) % 3);
            assert(a >= 1 && a < m && a != b);
            assert(edges.emplace(std::make_pair(a, b), i).second);
        }
    int open = 0;
    for (const auto& [edge, triangle] : edges)
        if (!edges.count({edge.second, edge.first})) ++open;
    assert(open == t.HullEdgeCount());
    for (int e = 0; e < t.HullEdgeCount(); ++e) {
        const auto& edge = t.HullEdges()[static_cast<std::size_t>(e)];
        const auto found = edges.find({edge.First, edge.Second});
        assert(found != edges.end() && found->second == edge.Triangle);
        (void)found;
        assert(edge.Second == t.HullEdges()[static_cast<std::size_t>((e + 1) % t.HullEdgeCount())].First);
    }
    (void)open;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Pairs of doubles, at most a few thousand points.
    const std::size_t count = std::min<std::size_t>(size / 16, 4000);
    std::vector<double> xs(count + 1, 0), zs(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(&xs[i + 1], data + 16 * i, 8);
        std::memcpy(&zs[i + 1], data + 16 * i + 8, 8);
    }
    for (const bool refine : {true, false}) {
        TTriangulator t;
        t.GetX = [&xs](int i) { return xs[static_cast<std::size_t>(i)]; };
        t.GetZ = [&zs](int i) { return zs[static_cast<std::size_t>(i)]; };
        t.RefineTriangles = refine;
        const bool done = t.Triangulate(static_cast<int>(count) + 1);
        Check(t, xs, zs, done);
    }
    return 0;
}
