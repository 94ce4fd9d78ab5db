// A map of 10,000 non-overlapping shapes: a 100 x 100 field of jittered hexagons of 6 to 12 points
// each, coloured by Z through the colour range, black outlines of one pixel, drawn flat into a
// 1000 x 1000 RGB32 picture whose plot rectangle fills it (no axes, legend, title or walls), on
// the aliased canvas.
//
// Drawing: ours redraws the chart after a small change of the axis range (so the screen caches
// are made again); the peer is matplotlib's PolyCollection of the same screen polygons and
// colours (antialiased off, edges of one pixel) on an Agg canvas of the same size, redrawn after
// the same change of its view limits. Medians of ten. Check: at every shape's interior point
// (shapely's representative_point of its screen polygon) both pictures show the shape's colour.
//
// Hit testing: 100,000 fixed-seed mouse points against our PointAtScreen, and against the GEOS
// C API's STR tree of the 10,000 screen polygons with prepared contains; both make their index
// inside the timing (medians of five): GEOS from the screen polygons, ours after an axis change
// (a scroll and back) left it stale. The answers must be equal except within half a pixel of an
// edge.
//
// The bench fails when a check fails or a peer fails. It prints both parts and ends with
// "ratio: <ours/peer>" of the part whose ratio is the larger.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <geos_c.h>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchGrid.h"
#include "BenchPython.h"
#include "BenchWalk.h"
#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvMapSeries.h"

namespace {

using namespace benchwalk;

constexpr int Side = 1000, Cells = 100, Runs = 10, Mice = 100000, HitRuns = 5;

// Shape k of cell (i, j): a hexagon round the cell's centre with jittered corners, and up to six
// extra points on its edges.
void AddShapes(TMapSeries& map)
{
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> jitter(-0.04, 0.04), value(0.0, 1.0);
    std::uniform_int_distribution<int> extra(0, 6);
    for (int j = 0; j < Cells; ++j)
        for (int i = 0; i < Cells; ++i) {
            TDuvPolygon* shape = map.Shapes()->AddPolygon();
            TPolygonSeries& points = shape->Points();
            points.SuspendUpdates();
            const double cx = i + 0.5 + jitter(random), cy = j + 0.5 + jitter(random);
            const int more = extra(random);
            for (int corner = 0; corner < 6; ++corner) {
                const double a = corner * std::numbers::pi / 3, b = (corner + 1) * std::numbers::pi / 3;
                const double r = 0.4 + jitter(random);
                const double x0 = cx + r * std::cos(a), y0 = cy + r * std::sin(a);
                shape->AddXY(x0, y0);
                if (corner < more) {
                    const double r1 = 0.4 + jitter(random);
                    shape->AddXY((x0 + cx + r1 * std::cos(b)) / 2, (y0 + cy + r1 * std::sin(b)) / 2);
                }
            }
            points.ResumeUpdates();
            shape->SetZ(value(random));
        }
}

const char* kPeer = R"(
import sys, time
import numpy as np
import matplotlib
matplotlib.use('Agg')
from matplotlib.figure import Figure
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.collections import PolyCollection
from shapely.geometry import Polygon
folder, side, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
counts = np.fromfile(folder + '/counts.bin', dtype=np.int32)
xy = np.fromfile(folder + '/points.bin', dtype=np.int32).reshape(-1, 2).astype(float)
colours = np.fromfile(folder + '/colours.bin', dtype=np.uint32)
starts = np.concatenate([[0], np.cumsum(counts)])
polygons = [xy[starts[k]:starts[k + 1]] for k in range(len(counts))]
rgb = np.stack([(colours & 255) / 255.0, ((colours >> 8) & 255) / 255.0, ((colours >> 16) & 255) / 255.0], axis=1)
figure = Figure(figsize=(side / 100.0, side / 100.0), dpi=100)
canvas = FigureCanvasAgg(figure)
axes = figure.add_axes([0, 0, 1, 1])
axes.set_axis_off()
collection = PolyCollection(polygons, facecolors=rgb, edgecolors='black', linewidths=72.0 / 100, antialiased=False)
axes.add_collection(collection)
# Pixel centres: the screen pixel x covers x .. x + 1 of the view.
axes.set_xlim(0, side)
axes.set_ylim(side, 0)
canvas.draw()
times = []
for run in range(runs):
    shift = 0.5 if run % 2 == 0 else 0
    start = time.perf_counter()
    axes.set_xlim(shift, side + shift)
    canvas.draw()
    times.append(time.perf_counter() - start)
axes.set_xlim(0, side)
canvas.draw()
np.asarray(canvas.buffer_rgba()).tofile(folder + '/peer.rgba')
with open(folder + '/inner.txt', 'w') as out:
    for p in polygons:
        q = Polygon(p).representative_point()
        out.write('%d %d\n' % (int(np.floor(q.x)), int(np.floor(q.y))))
print(sorted(times)[len(times) // 2])
)";

GEOSGeometry* PolygonOf(GEOSContextHandle_t context, const TPoint* points, int count)
{
    GEOSCoordSequence* ring = GEOSCoordSeq_create_r(context, static_cast<unsigned>(count + 1), 2);
    for (int k = 0; k <= count; ++k) {
        const TPoint& p = points[k % count];
        GEOSCoordSeq_setXY_r(context, ring, static_cast<unsigned>(k), p.X, p.Y);
    }
    return GEOSGeom_createPolygon_r(context, GEOSGeom_createLinearRing_r(context, ring), nullptr, 0);
}

struct TGeosIndex {
    GEOSContextHandle_t Context = GEOS_init_r();
    std::vector<GEOSGeometry*> Polygons;
    std::vector<const GEOSPreparedGeometry*> Prepared;
    std::vector<int> Index;
    GEOSSTRtree* Tree = nullptr;
    ~TGeosIndex()
    {
        if (Tree) GEOSSTRtree_destroy_r(Context, Tree);
        for (const GEOSPreparedGeometry* p : Prepared) GEOSPreparedGeom_destroy_r(Context, p);
        for (GEOSGeometry* g : Polygons) GEOSGeom_destroy_r(Context, g);
        GEOS_finish_r(Context);
    }
};

struct TQuery {
    TGeosIndex* Geos;
    const GEOSGeometry* Point;
    int Found;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchgrid::InitializeModules();

    TChart chart(nullptr);
    benchgrid::PlotFillsChart(chart);
    auto* map = new TMapSeries(&chart);
    map->SetParentChart(&chart);
    map->Marks().SetVisible(false);
    map->Pen().SetColor(clBlack);
    map->Pen().SetWidth(1);
    AddShapes(*map);
    chart.BottomAxis()->SetMinMax(0, Cells);
    chart.LeftAxis()->SetMinMax(0, Cells);

    QImage ourImage(Side, Side, QImage::Format_RGB32);
    const auto draw = [&] {
        ourImage.fill(Qt::white);
        QPainter painter(&ourImage);
        chart.DrawToCanvasUnbuffered(&painter, {0, 0, Side, Side});
    };
    draw();
    const TRect& plot = chart.ChartRect;
    if (plot.Left != 0 || plot.Top != 0 || plot.Right != Side || plot.Bottom != Side)
        Fail("the plot rectangle does not fill the picture");
    std::vector<double> ourTimes;
    for (int run = 0; run < Runs; ++run) {
        const double shift = run % 2 == 0 ? 0.05 : 0;
        ourTimes.push_back(Milliseconds([&] {
            chart.BottomAxis()->SetMinMax(shift, Cells + shift);
            draw();
        }));
    }
    chart.BottomAxis()->SetMinMax(0, Cells);
    draw();

    // The screen polygons and colours of the final drawing go to the peers.
    const int shapes = map->Shapes()->Count();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("qb_bench_map_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<std::int32_t> counts;
    std::vector<std::int32_t> points;
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < shapes; ++i) {
        counts.push_back(map->ScreenCount(i));
        for (int k = 0; k < map->ScreenCount(i); ++k) {
            points.push_back(map->ScreenPoints(i)[k].X);
            points.push_back(map->ScreenPoints(i)[k].Y);
        }
        colours.push_back(static_cast<std::uint32_t>(map->GetPointColor(i)) & 0xFFFFFF);
    }
    auto write = [&](const char* name, const auto& values) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(values[0])));
    };
    write("counts.bin", counts);
    write("points.bin", points);
    write("colours.bin", colours);
    const benchpython::TPeerRun python = benchpython::RunPython(
        kPeer, {QString::fromStdString(folder.string()), QString::number(Side), QString::number(Runs)}, 100000);
    if (!python.Ok) {
        std::filesystem::remove_all(folder);
        Fail("the drawing peer failed:\n" + python.Errors);
    }
    const double peerDraw = python.Output.toDouble() * 1000;
    if (peerDraw <= 0) Fail("the drawing peer printed no time: " + python.Output.toStdString());
    std::vector<std::uint8_t> peerPixels(static_cast<std::size_t>(Side) * Side * 4);
    {
        std::ifstream in(folder / "peer.rgba", std::ios::binary);
        in.read(reinterpret_cast<char*>(peerPixels.data()), static_cast<std::streamsize>(peerPixels.size()));
        if (!in) Fail("the drawing peer left no picture");
    }
    std::vector<TPoint> inner;
    {
        std::ifstream in(folder / "inner.txt");
        int x = 0, y = 0;
        while (in >> x >> y) inner.push_back({x, y});
    }
    std::filesystem::remove_all(folder);
    if (static_cast<int>(inner.size()) != shapes) Fail("the drawing peer gave no interior point for every shape");
    int ourWrong = 0, peerWrong = 0;
    std::string firstWrong;
    for (int i = 0; i < shapes; ++i) {
        const TPoint p = inner[static_cast<std::size_t>(i)];
        if (p.X < 0 || p.Y < 0 || p.X >= Side || p.Y >= Side) continue;
        const std::uint32_t want = colours[static_cast<std::size_t>(i)];
        const QRgb ours = ourImage.pixel(p.X, p.Y);
        const std::uint32_t ourColour = static_cast<std::uint32_t>(qRed(ours) | (qGreen(ours) << 8) | (qBlue(ours) << 16));
        const std::uint8_t* peer = &peerPixels[(static_cast<std::size_t>(p.Y) * Side + static_cast<std::size_t>(p.X)) * 4];
        const std::uint32_t peerColour = static_cast<std::uint32_t>(peer[0] | (peer[1] << 8) | (peer[2] << 16));
        if (ourColour != want && ourWrong++ == 0) firstWrong = "ours at shape " + std::to_string(i);
        if (peerColour != want && peerWrong++ == 0 && firstWrong.empty()) firstWrong = "the peer's at shape " + std::to_string(i);
    }
    if (ourWrong || peerWrong)
        Fail("interior colours differ: ours " + std::to_string(ourWrong) + ", peer " + std::to_string(peerWrong) + " (first " +
             firstWrong + ")");

    // Hit testing.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> coordinate(0, Side - 1);
    std::vector<TPoint> mice(Mice);
    for (TPoint& m : mice) m = {coordinate(random), coordinate(random)};
    std::vector<int> ourAnswers(Mice);
    std::vector<double> ourHitTimes;
    for (int run = 0; run < HitRuns; ++run) {
        // An axis change (a scroll and back) leaves the index stale: the first mouse point makes it again.
        chart.BottomAxis()->SetMinMax(0.05, Cells + 0.05);
        map->PointAtScreen(0, 0);
        chart.BottomAxis()->SetMinMax(0, Cells);
        ourHitTimes.push_back(Milliseconds([&] {
            for (int k = 0; k < Mice; ++k)
                ourAnswers[static_cast<std::size_t>(k)] = map->PointAtScreen(mice[static_cast<std::size_t>(k)].X, mice[static_cast<std::size_t>(k)].Y);
        }));
    }
    std::unique_ptr<TGeosIndex> geosRun;
    std::vector<int> peerAnswers(Mice);
    std::vector<double> peerHitTimes;
    for (int run = 0; run < HitRuns; ++run) {
        geosRun = std::make_unique<TGeosIndex>();
        TGeosIndex& geos = *geosRun;
        peerHitTimes.push_back(Milliseconds([&] {
            geos.Tree = GEOSSTRtree_create_r(geos.Context, 10);
            geos.Polygons.reserve(static_cast<std::size_t>(shapes));
            geos.Index.resize(static_cast<std::size_t>(shapes));
            for (int i = 0; i < shapes; ++i) {
                geos.Polygons.push_back(PolygonOf(geos.Context, map->ScreenPoints(i), map->ScreenCount(i)));
                geos.Prepared.push_back(GEOSPrepare_r(geos.Context, geos.Polygons.back()));
                geos.Index[static_cast<std::size_t>(i)] = i;
                GEOSSTRtree_insert_r(geos.Context, geos.Tree, geos.Polygons.back(), &geos.Index[static_cast<std::size_t>(i)]);
            }
            for (int k = 0; k < Mice; ++k) {
                GEOSGeometry* point =
                    GEOSGeom_createPointFromXY_r(geos.Context, mice[static_cast<std::size_t>(k)].X, mice[static_cast<std::size_t>(k)].Y);
                TQuery query{&geos, point, -1};
                GEOSSTRtree_query_r(
                    geos.Context, geos.Tree, point,
                    [](void* item, void* data) {
                        auto* q = static_cast<TQuery*>(data);
                        const int i = *static_cast<int*>(item);
                        if (i > q->Found &&
                            GEOSPreparedContains_r(q->Geos->Context, q->Geos->Prepared[static_cast<std::size_t>(i)], q->Point) == 1)
                            q->Found = i;
                    },
                    &query);
                peerAnswers[static_cast<std::size_t>(k)] = query.Found;
                GEOSGeom_destroy_r(geos.Context, point);
            }
        }));
    }
    TGeosIndex& geos = *geosRun;
    const double ourHits = Median(ourHitTimes), peerHits = Median(peerHitTimes);
    int differing = 0, excused = 0;
    for (int k = 0; k < Mice; ++k) {
        const int a = ourAnswers[static_cast<std::size_t>(k)], b = peerAnswers[static_cast<std::size_t>(k)];
        if (a == b) continue;
        // Within half a pixel of an edge of either answer the two may differ.
        GEOSGeometry* point = GEOSGeom_createPointFromXY_r(geos.Context, mice[static_cast<std::size_t>(k)].X, mice[static_cast<std::size_t>(k)].Y);
        bool nearEdge = false;
        for (const int i : {a, b}) {
            if (i < 0) continue;
            GEOSGeometry* boundary = GEOSBoundary_r(geos.Context, geos.Polygons[static_cast<std::size_t>(i)]);
            double distance = 1;
            GEOSDistance_r(geos.Context, boundary, point, &distance);
            GEOSGeom_destroy_r(geos.Context, boundary);
            nearEdge = nearEdge || distance < 0.5;
        }
        GEOSGeom_destroy_r(geos.Context, point);
        if (nearEdge) {
            ++excused;
            continue;
        }
        if (differing++ == 0)
            std::printf("first difference at %d,%d: ours %d, GEOS %d\n", mice[static_cast<std::size_t>(k)].X, mice[static_cast<std::size_t>(k)].Y, a, b);
    }
    if (differing) Fail(std::to_string(differing) + " mouse points answered differently from GEOS");
    int inside = 0;
    for (const int a : ourAnswers) inside += a >= 0;

    const double drawRatio = Median(ourTimes) / peerDraw, hitRatio = ourHits / peerHits;
    std::printf("%d shapes, %zu points; interior colours agree with the shapes' in both pictures\n", shapes, points.size() / 2);
    std::printf("median of %d redraws after an axis change: ours %.2f ms, matplotlib %.2f ms (ratio %.3f)\n", Runs,
                Median(ourTimes), peerDraw, drawRatio);
    std::printf("median of %d runs of %d mouse points (%d inside a shape, %d on an edge left out), index included: ours %.2f ms, "
                "GEOS %.2f ms (ratio %.3f)\n",
                HitRuns, Mice, inside, excused, ourHits, peerHits, hitRatio);
    std::printf("ratio: %.3f\n", std::max(drawRatio, hitRatio));
    return 0;
}
