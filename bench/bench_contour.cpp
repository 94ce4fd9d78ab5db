// Contour lines and colour bands of a 500 x 500 grid (a smooth field plus fixed-seed noise, no
// node on a level, nodes 64 apart), 20 automatic levels moved half a step inside the value range. Ours: a
// contour series builds the lines of all 20 levels from a dirty cache; then the 19 bands between
// consecutive levels are cut from every cell by the level cell geometry (areas summed per band).
// Peer: matplotlib's C++ triangle contour generator on the same mesh of four triangles per cell
// about the cell centre (centre value the corner mean): its triangulation and generator are
// built and create_contour runs for the 20 levels; then create_filled_contour for the 19 bands.
// The mesh arrays are made before timing; each side runs ten times and the medians count.
// Per level the sorted crossing points must agree to 1e-9 and the total line length to 1e-9
// relative, and the band areas to 1e-9 relative, else the bench fails, as it does when the peer
// fails. Last line: "ratio: <ours/peer>" of the slower part.
#include <cmath>
#include <map>

#include "BenchFunctions.h"
#include "chart/series-ext/DuvSurfaContour.h"

namespace {

constexpr int Nx = 500, Nz = 500;
constexpr int Levels = 20;
constexpr int Runs = 10;
constexpr std::uint64_t Seed = 20261212;

using namespace benchfunctions;

// Each crossing once, ordered by its position rounded to 1e-9.
std::vector<std::pair<double, double>> UniquePoints(const std::vector<std::pair<double, double>>& points)
{
    std::map<std::pair<long long, long long>, std::pair<double, double>> unique;
    for (const auto& p : points) unique.emplace(std::make_pair(std::llround(p.first * 1e9), std::llround(p.second * 1e9)), p);
    std::vector<std::pair<double, double>> result;
    result.reserve(unique.size());
    for (const auto& [key, p] : unique) result.push_back(p);
    return result;
}

class TLevelShift : public TObject {
public:
    double Minimum = 0, Span = 0;
    // Half a step inside: the automatic levels would otherwise lie on the lowest and highest node.
    void Shift(TContourSeries*, int, double& value, TColor&) { value = Minimum + (value - Minimum) * 0.95 + Span * 0.025; }
};

const char* kPeer = R"(
import sys, time, struct
import numpy as np
from matplotlib import _tri
mesh, out, nx, nz, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
data = np.fromfile(mesh, dtype=np.float64)
n = nx * nz
x, z, y = data[:n], data[n:2 * n], data[2 * n:3 * n]
levels = data[3 * n:]
i, j = np.meshgrid(np.arange(nx - 1), np.arange(nz - 1), indexing='ij')
c0 = (i * nz + j).ravel(); c1 = ((i + 1) * nz + j).ravel(); c2 = ((i + 1) * nz + j + 1).ravel(); c3 = (i * nz + j + 1).ravel()
centre = n + np.arange(c0.size)
px = np.concatenate([x, (x[c0] + x[c1]) / 2])
py = np.concatenate([z, (z[c0] + z[c3]) / 2])
pz = np.concatenate([y, (y[c0] + y[c1] + y[c2] + y[c3]) * 0.25])
corners = [c0, c1, c2, c3]
tri = np.empty((c0.size, 4, 3), dtype=np.int32)
for k in range(4):
    tri[:, k, 0] = corners[k]; tri[:, k, 1] = centre; tri[:, k, 2] = corners[(k + 1) % 4]
tri = tri.reshape(-1, 3)
mask = np.array([], dtype=bool); edges = np.empty((0, 2), dtype=np.int32); neighbors = np.empty((0, 3), dtype=np.int32)
lines_ms, bands_ms = [], []
for run in range(runs):
    t0 = time.perf_counter()
    t = _tri.Triangulation(px, py, tri, mask, edges, neighbors, True)
    g = _tri.TriContourGenerator(t, pz)
    lines = [g.create_contour(level) for level in levels]
    t1 = time.perf_counter()
    lines_ms.append((t1 - t0) * 1000)
    t0 = time.perf_counter()
    t = _tri.Triangulation(px, py, tri, mask, edges, neighbors, True)
    g = _tri.TriContourGenerator(t, pz)
    bands = [g.create_filled_contour(levels[k], levels[k + 1]) for k in range(len(levels) - 1)]
    t1 = time.perf_counter()
    bands_ms.append((t1 - t0) * 1000)
with open(out, 'wb') as f:
    for segs, kinds in lines:
        points = np.concatenate(segs) if segs else np.empty((0, 2))
        length = sum(float(np.sum(np.hypot(np.diff(s[:, 0]), np.diff(s[:, 1])))) for s in segs)
        f.write(struct.pack('<qd', len(points), length))
        f.write(np.ascontiguousarray(points, dtype=np.float64).tobytes())
    for vertices, codes in bands:
        total = 0.0
        for v, c in zip(vertices, codes):
            starts = list(np.nonzero(c == 1)[0]) + [len(c)]
            for a, b in zip(starts[:-1], starts[1:]):
                p = v[a:b]
                q = np.roll(p, -1, axis=0)
                total += 0.5 * float(np.sum(p[:, 0] * q[:, 1] - q[:, 0] * p[:, 1]))
        f.write(struct.pack('<d', abs(total)))
print(sorted(lines_ms)[len(lines_ms) // 2], sorted(bands_ms)[len(bands_ms) // 2])
)";

}  // namespace

int main()
{
    StartOnWarmHeap();

    std::mt19937_64 random(Seed);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    TContourSeries series;
    TLevelShift shift;
    series.OnGetLevel = TOnGetLevelEvent(&shift, &TLevelShift::Shift);
    std::vector<double> xs, ys, zs;
    for (int i = 0; i < Nx; ++i)
        for (int j = 0; j < Nz; ++j) {
            // Nodes 64 apart: crossings a small part of a step apart must each stay a point.
            xs.push_back(i * 64.0);
            zs.push_back(j * 64.0);
            ys.push_back(std::sin(i * 0.021) * std::cos(j * 0.017) * 3 + 0.002 * i + noise(random));
        }
    for (std::size_t k = 0; k < xs.size(); ++k) series.AddXYZ(xs[k], ys[k], zs[k]);
    shift.Minimum = series.YValues()->GetMinimum();
    shift.Span = series.YValues()->GetSpan();
    series.SetNumLevels(Levels);
    series.PrepareToDraw();
    std::vector<double> levels;
    for (int k = 0; k < series.Levels().Count(); ++k) levels.push_back(series.Levels().GetLevel(k)->UpToValue());
    for (const double v : ys)
        if (std::find(levels.begin(), levels.end(), v) != levels.end()) Fail("a node lies on a level");

    // Ours, lines: the public build from a dirty cache.
    std::vector<double> ourLines;
    for (int run = 0; run < Runs; ++run) {
        series.MarkLinesDirty();
        ourLines.push_back(1000 * Timed([&] { series.BuildLines(); }));
    }
    // Ours, bands: every cell loaded once, cut into the 19 bands.
    std::vector<double> ourBands, areas(Levels - 1, 0.0);
    const TGridIndex& index = series.GridIndex();
    for (int run = 0; run < Runs; ++run) {
        std::fill(areas.begin(), areas.end(), 0.0);
        ourBands.push_back(1000 * Timed([&] {
            TLevelDifs difs(series, levels.front(), levels.back());
            for (int c = 1; c < index.Columns(); ++c)
                for (int r = 1; r < index.Rows(); ++r) {
                    if (!difs.LoadCell(index.At(c + 1, r + 1), index.At(c, r + 1), index.At(c, r), index.At(c + 1, r), false)) continue;
                    for (int k = 0; k + 1 < Levels; ++k) {
                        if (levels[static_cast<std::size_t>(k)] > difs.CellMax) break;
                        if (levels[static_cast<std::size_t>(k) + 1] < difs.CellMin) continue;
                        double& area = areas[static_cast<std::size_t>(k)];
                        difs.BandCell(
                            [&area](const TLevelValuedPoint* p, int high) {
                                double twice = 0;
                                for (int v = 0; v <= high; ++v) {
                                    const TLevelValuedPoint& a = p[v];
                                    const TLevelValuedPoint& b = p[v == high ? 0 : v + 1];
                                    twice += a.X * b.Z - b.X * a.Z;
                                }
                                area += std::abs(twice) * 0.5;
                            },
                            levels[static_cast<std::size_t>(k) + 1], levels[static_cast<std::size_t>(k)]);
                    }
                }
        }));
    }

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bench_contour_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string meshFile = (dir / "mesh.bin").string(), outFile = (dir / "peer.bin").string();
    {
        std::ofstream mesh(meshFile, std::ios::binary);
        for (const std::vector<double>* v : {&xs, &zs, &ys, &levels})
            mesh.write(reinterpret_cast<const char*>(v->data()), static_cast<std::streamsize>(v->size() * sizeof(double)));
    }
    const benchpython::TPeerRun peer = benchpython::RunPython(
        kPeer, {QString::fromStdString(meshFile), QString::fromStdString(outFile), QString::number(Nx), QString::number(Nz), QString::number(Runs)},
        110000);
    if (!peer.Ok) {
        std::filesystem::remove_all(dir);
        Fail("the peer failed: " + peer.Errors);
    }
    double peerLines = 0, peerBands = 0;
    std::sscanf(peer.Output.constData(), "%lf %lf", &peerLines, &peerBands);

    bool agree = true;
    std::ifstream in(outFile, std::ios::binary);
    std::size_t crossings = 0;
    for (int k = 0; k < Levels; ++k) {
        std::int64_t count = 0;
        double theirLength = 0;
        in.read(reinterpret_cast<char*>(&count), sizeof count);
        in.read(reinterpret_cast<char*>(&theirLength), sizeof theirLength);
        std::vector<double> raw(static_cast<std::size_t>(std::max<std::int64_t>(0, count)) * 2);
        in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size() * sizeof(double)));
        std::vector<std::pair<double, double>> theirs, ours;
        for (std::size_t n = 0; n + 1 < raw.size(); n += 2) theirs.emplace_back(raw[n], raw[n + 1]);
        double ourLength = 0;
        for (const TLevelSegment& s : series.Levels().GetLevel(k)->Segments)
            for (std::size_t n = 0; n < s.Points.size(); ++n) {
                ours.emplace_back(s.Points[n].X, s.Points[n].Z);
                if (n > 0) ourLength += std::hypot(s.Points[n].X - s.Points[n - 1].X, s.Points[n].Z - s.Points[n - 1].Z);
            }
        const auto a = UniquePoints(ours), b = UniquePoints(theirs);
        crossings += a.size();
        bool same = a.size() == b.size();
        for (std::size_t n = 0; same && n < a.size(); ++n)
            same = std::abs(a[n].first - b[n].first) <= 1e-9 && std::abs(a[n].second - b[n].second) <= 1e-9;
        const bool lengthSame = std::abs(ourLength - theirLength) <= 1e-9 * std::max(1.0, std::abs(theirLength));
        if (!same || !lengthSame) {
            std::printf("FAILED: level %d: %zu crossings against %zu, length %.12g against %.12g\n", k, a.size(), b.size(), ourLength,
                        theirLength);
            agree = false;
        }
    }
    for (int k = 0; k + 1 < Levels; ++k) {
        double theirArea = 0;
        in.read(reinterpret_cast<char*>(&theirArea), sizeof theirArea);
        const double ourArea = areas[static_cast<std::size_t>(k)];
        if (!(std::abs(ourArea - theirArea) <= 1e-9 * std::max(1.0, std::abs(theirArea)))) {
            std::printf("FAILED: band %d: area %.12g against %.12g\n", k, ourArea, theirArea);
            agree = false;
        }
    }
    std::filesystem::remove_all(dir);
    if (!in) Fail("the peer's results are incomplete");
    if (!agree) Fail("the results differ");
    const double lines = Median(ourLines), bands = Median(ourBands);
    std::printf("grid %d x %d, %d levels, %zu distinct crossings, 19 bands\n", Nx, Nz, Levels, crossings);
    std::printf("lines: ours %.1f ms (contour series, lines of all levels from a dirty cache), peer %.1f ms "
                "(matplotlib TriContourGenerator: triangulation, generator, create_contour x %d), ratio %.3f\n",
                lines, peerLines, Levels, lines / peerLines);
    std::printf("bands: ours %.1f ms (band polygons of every cell), peer %.1f ms (triangulation, generator, "
                "create_filled_contour x 19), ratio %.3f\n",
                bands, peerBands, bands / peerBands);
    std::printf("ratio: %.3f\n", std::max(lines / peerLines, bands / peerBands));
    return 0;
}
