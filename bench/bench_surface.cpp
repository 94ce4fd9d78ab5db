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
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchGrid.h"
#include "BenchPython.h"
#include "BenchWalk.h"
#include "chart/engine/Chart.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series-ext/DuvSurfaSurface.h"

namespace {

using namespace benchwalk;
using namespace benchgrid;

constexpr int OurRuns = 5, PeerRuns = 2;
constexpr int Faces = (Side - 1) * (Side - 1);

// Follows the shared start of the peer script.
const char* kPeer = R"(
heights = heights.reshape(side, side)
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
    InitializeModules();

    const std::vector<double> heights = Heights();
    const TPalette palette = Palette();

    TCheckedChart chart(nullptr);
    ShowSeriesOnly(chart);
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetRotation(345);
    auto* surface = new TSurfaceSeries(&chart);
    surface->SetParentChart(&chart);
    surface->SetHideCells(true);
    surface->SetSmoothPalette(true);
    Fill(*surface, heights, palette);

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
    WriteGrid(folder, heights, palette);
    const benchpython::TPeerRun python = benchpython::RunPython(
        (std::string(kPeerStart) + kPeer).c_str(), {QString::fromStdString(folder.string()), QString::number(Side), QString::number(PeerRuns)}, 110000);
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
