// A surface of 1000 x 1000 nodes (the colour grid benchmark's data: a smooth field plus
// fixed-seed noise, so no value equals a palette bound) in 3D, depth-sorted cells at rotation
// 345, each cell coloured by the mean of its corners through a 32-entry custom palette, no pen,
// no antialiasing, drawn into a 1000 x 1000 picture; against matplotlib's plot_surface (one face
// per cell, the same colours as a listed colour map with a boundary norm of our up-to values, no
// edges, no antialiasing, no shading) and an Agg canvas drawing of the same size, both timed.
// Ours: median of five full chart drawings after a cold first one; the peer: the faster of two
// runs (each takes many seconds: it builds its polygons in Python). An untimed drawing on the recording canvas must fill
// all 998,001 cells, and each cell's colour must equal the peer's face colour of that cell; else,
// or when the peer fails, the bench fails. Last line: "ratio: <ours/peer>".
#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchPython.h"
#include "BenchWalk.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartEngineModules.h"
#include "chart/engine/ChartLegend.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series-ext/ChartSeriesExtModules.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series/ChartSeriesModules.h"

namespace {

using namespace benchwalk;

constexpr int Side = 1000, OurRuns = 5, PeerRuns = 2, Entries = 32;
constexpr int Faces = (Side - 1) * (Side - 1);

const char* kPeer = R"(
import sys, time
import numpy as np
import matplotlib
matplotlib.use('Agg')
from matplotlib.figure import Figure
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.colors import ListedColormap, BoundaryNorm
folder, side, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
heights = np.fromfile(folder + '/heights.bin', dtype=np.float64).reshape(side, side)
bounds = np.fromfile(folder + '/bounds.bin', dtype=np.float64)
colours = np.fromfile(folder + '/colours.bin', dtype=np.uint32)
# Colour map entries in 0xBBGGRR; half a step up survives the map's truncation to bytes.
rgb = np.stack([(colours >> s) & 0xFF for s in (0, 8, 16)], axis=1).astype(np.float64)
cmap = ListedColormap(np.minimum((rgb + 0.5) / 255.0, 1.0))
edges = np.concatenate([[heights.min() - 1.0], bounds[:-1], [max(heights.max(), bounds[-1]) + 1.0]])
norm = BoundaryNorm(edges, len(colours))
axis = np.arange(1, side + 1, dtype=np.float64)
x, z = np.meshgrid(axis, axis)
times = []
for _ in range(runs):
    figure = Figure(figsize=(side / 100.0, side / 100.0), dpi=100)
    canvas = FigureCanvasAgg(figure)
    axes = figure.add_axes([0, 0, 1, 1], projection='3d')
    axes.set_axis_off()
    start = time.perf_counter()
    surface = axes.plot_surface(x, z, heights, rstride=1, cstride=1, cmap=cmap, norm=norm, linewidth=0,
                                antialiased=False, shade=False)
    canvas.draw()
    times.append(time.perf_counter() - start)
# The faces row by row (row i of the grid to i + 1, column j to j + 1), as 0xBBGGRR.
faces = surface.to_rgba(surface.get_array(), bytes=True)
packed = faces[:, 0].astype(np.uint32) | (faces[:, 1].astype(np.uint32) << 8) | (faces[:, 2].astype(np.uint32) << 16)
packed.astype(np.uint32).tofile(folder + '/faces.bin')
print(min(times))
)";

// The nodes' heights, row by row from the front: a smooth field and a little noise.
std::vector<double> Heights()
{
    std::mt19937 random(20261211);
    std::uniform_real_distribution<double> noise(0.0, 0.05);
    std::vector<double> heights;
    heights.reserve(static_cast<std::size_t>(Side) * Side);
    for (int z = 1; z <= Side; ++z)
        for (int x = 1; x <= Side; ++x)
            heights.push_back(9.5 * std::sin(x * 0.011) * std::cos(z * 0.007) + noise(random));
    return heights;
}

template <class T>
void WriteArray(const std::filesystem::path& file, const std::vector<T>& values)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
    if (!out) Fail("cannot write " + file.string());
}

// The chart that draws on the recording canvas for the check.
class TCheckedChart : public TChart {
public:
    using TChart::TChart;
    void DrawRecorded() { DrawToCanvas(nullptr, GetPanelRect()); }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitializeChartGraphicsModules();
    InitializeChartEngineModules();
    InitializeChartSeriesModules();
    InitializeChartSeriesExtModules();

    const std::vector<double> heights = Heights();
    std::vector<double> bounds;
    std::vector<std::uint32_t> colours;
    for (int k = 0; k < Entries; ++k) {
        bounds.push_back(-10.0 + k * 0.65);
        colours.push_back(static_cast<std::uint32_t>((k * 8) | ((255 - k * 7) << 8) | ((k * 37 % 256) << 16)));
    }

    TCheckedChart chart(nullptr);
    chart.SetBounds(0, 0, Side, Side);
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetRotation(345);
    chart.SetView3DWalls(false);
    chart.SetAxisVisible(false);
    chart.Legend()->SetVisible(false);
    chart.Title()->SetVisible(false);
    auto* surface = new TSurfaceSeries(&chart);
    surface->SetParentChart(&chart);
    surface->Marks().SetVisible(false);
    surface->Pen().SetVisible(false);
    surface->SetHideCells(true);
    surface->SetSmoothPalette(true);
    surface->SetUseColorRange(false);
    surface->SetUsePalette(true);
    surface->SetPaletteStyle(psCustom);
    surface->ClearPalette();
    for (int k = 0; k < Entries; ++k)
        surface->AddPalette(colours[static_cast<std::size_t>(k)], bounds[static_cast<std::size_t>(k)]);
    surface->SuspendUpdates();
    for (int z = 1; z <= Side; ++z)
        for (int x = 1; x <= Side; ++x)
            surface->AddXYZ(x, heights[static_cast<std::size_t>(z - 1) * Side + static_cast<std::size_t>(x - 1)], z);
    surface->ResumeUpdates();

    std::unique_ptr<QImage> ours;
    const double ourCold = Milliseconds([&] { ours = chart.CreatePanelBitmap(); });
    std::vector<double> ourTimes;
    for (int run = 0; run < OurRuns; ++run)
        ourTimes.push_back(Milliseconds([&] {
            chart.Invalidate();
            ours = chart.CreatePanelBitmap();
        }));
    if (!ours || ours->size() != QSize(Side, Side)) Fail("our chart drew no picture of the right size");
    if (!surface->UsesHiddenCellOrder()) Fail("the cells were not drawn in depth order");
    if (std::getenv("QB_BENCH_PICTURES")) ours->save("bench_surface_ours.png");

    // The check: every cell filled once, in the colour of the mean of its corners.
    chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    chart.DrawRecorded();
    auto& recording = static_cast<TRecordingCanvas&>(chart.Canvas());
    std::vector<TColor> filled;
    filled.reserve(Faces);
    for (const TRecordedCall& call : recording.Calls)
        if (call.Name == "PlaneFromPoints" && call.BrushStyle != bsClear) filled.push_back(call.BrushColor);
    recording.Calls.clear();
    recording.Calls.shrink_to_fit();
    if (filled.size() != static_cast<std::size_t>(Faces))
        Fail("the recording canvas counted " + std::to_string(filled.size()) + " filled cells, not " + std::to_string(Faces));
    // The filled cells in drawing order, each named by the corner with the smaller column and row.
    std::vector<int> faceOfFill;
    faceOfFill.reserve(Faces);
    for (const TSurfaceSeries::TCell& cell : surface->CalcHiddenCells()) {
        if (!cell.Complete) break;
        const int column = std::min(cell.Column, cell.Column + surface->ColumnStep);
        const int row = std::min(cell.Row, cell.Row + surface->RowStep);
        faceOfFill.push_back((row - 1) * (Side - 1) + (column - 1));
    }
    if (faceOfFill.size() != filled.size()) Fail("the depth order holds " + std::to_string(faceOfFill.size()) + " cells");

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qb_bench_surface_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    WriteArray(folder / "heights.bin", heights);
    WriteArray(folder / "bounds.bin", bounds);
    WriteArray(folder / "colours.bin", colours);
    const benchpython::TPeerRun python = benchpython::RunPython(
        kPeer, {QString::fromStdString(folder.string()), QString::number(Side), QString::number(PeerRuns)}, 110000);
    std::vector<std::uint32_t> faces(static_cast<std::size_t>(Faces));
    bool facesRead = false;
    if (python.Ok) {
        std::ifstream in(folder / "faces.bin", std::ios::binary);
        in.read(reinterpret_cast<char*>(faces.data()), static_cast<std::streamsize>(faces.size() * sizeof(std::uint32_t)));
        facesRead = static_cast<bool>(in);
    }
    std::filesystem::remove_all(folder);
    if (!python.Ok) Fail("the peer failed:\n" + python.Errors);
    if (!facesRead) Fail("the peer left no colour for every face");
    double peerSeconds = 0;
    if (std::sscanf(python.Output.constData(), "%lf", &peerSeconds) != 1 || peerSeconds <= 0)
        Fail("the peer printed no time: " + python.Output.toStdString());
    long long wrong = 0;
    std::vector<char> seen(static_cast<std::size_t>(Faces), 0);
    for (std::size_t i = 0; i < filled.size(); ++i) {
        const auto face = static_cast<std::size_t>(faceOfFill[i]);
        if (seen[face]++ != 0 || filled[i] != static_cast<TColor>(faces[face])) ++wrong;
    }
    if (wrong != 0) Fail(std::to_string(wrong) + " cells differ from the peer's faces in colour or are filled twice");

    const double peer = peerSeconds * 1000;
    std::printf("%d x %d nodes, %d cells filled in depth order, each in the peer's face colour\n", Side, Side, Faces);
    std::printf("cold first drawing: ours %.1f ms\n", ourCold);
    std::printf("median of %d drawings: ours %.1f ms; faster of %d plot_surface and drawings: matplotlib %.1f ms\n",
                OurRuns, Median(ourTimes), PeerRuns, peer);
    std::printf("ratio: %.3f\n", Median(ourTimes) / peer);
    return 0;
}
