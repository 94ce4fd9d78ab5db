// A colour grid of 1000 x 1000 regular cells (Y a smooth field plus fixed-seed noise, so no value
// equals a palette bound) through a 32-entry custom palette, drawn in 2D into a 1000 x 1000 RGB32
// picture whose plot rectangle fills it (no axes, legend, title or walls: one pixel per cell),
// against matplotlib's imshow on an Agg canvas of the same size (axes filling the figure, axis
// off, origin at the bottom, nearest-neighbour interpolation, our colours as a listed colour map
// with a boundary norm of our up-to values). Ours times a refill of every Y (one notification)
// and a full chart drawing, so the grid index and the cell picture are rebuilt; the peer times
// set_data and a canvas drawing. Medians of ten after a cold first drawing. Both pictures must
// equal numpy's lookup of the palette (searchsorted + take) pixel for pixel, else, or when the
// peer fails, the bench fails. Last line: "ratio: <ours/peer>".
#include <QApplication>
#include <QImage>
#include <QPainter>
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
#include "chart/series-ext/DuvSurfaColorGrid.h"

namespace {

using namespace benchwalk;
using namespace benchgrid;

constexpr int Runs = 10;

// Follows the shared start of the peer script.
const char* kPeer = R"(
# The reference: each node's palette entry is the first whose bound is not below its value.
index = np.minimum(np.searchsorted(bounds, heights, side='left'), len(bounds) - 1)
np.take(colours, index).astype(np.uint32).tofile(folder + '/reference.bin')
grid = heights.reshape(side, side)
figure = Figure(figsize=(side / 100.0, side / 100.0), dpi=100)
canvas = FigureCanvasAgg(figure)
axes = figure.add_axes([0, 0, 1, 1])
axes.set_axis_off()
start = time.perf_counter()
image = axes.imshow(grid, cmap=cmap, norm=norm, origin='lower', interpolation='nearest', aspect='auto')
canvas.draw()
cold = time.perf_counter() - start
times = []
for _ in range(runs):
    start = time.perf_counter()
    image.set_data(grid)
    canvas.draw()
    times.append(time.perf_counter() - start)
np.asarray(canvas.buffer_rgba()).tofile(folder + '/peer.rgba')
print(cold, sorted(times)[len(times) // 2])
)";

template <class T>
std::vector<T> ReadArray(const std::filesystem::path& file, std::size_t count)
{
    std::vector<T> values(count);
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(count * sizeof(T)));
    if (!in) Fail("the peer left no complete " + file.filename().string());
    return values;
}

// The pixels differing from the reference and where the first one lies; the picture's top row
// shows the last grid row.
template <class Pixel>
std::string Mismatches(const std::vector<std::uint32_t>& reference, Pixel pixel)
{
    long long wrong = 0;
    std::string first;
    for (int z = 1; z <= Side; ++z)
        for (int x = 1; x <= Side; ++x)
            if (pixel(x - 1, Side - z) != reference[static_cast<std::size_t>(z - 1) * Side + static_cast<std::size_t>(x - 1)]) {
                if (wrong++ == 0) first = " (first at pixel " + std::to_string(x - 1) + "," + std::to_string(Side - z) + ")";
            }
    return wrong == 0 ? std::string() : std::to_string(wrong) + " pixels" + first;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitializeModules();

    const std::vector<double> heights = Heights();
    const TPalette palette = Palette();

    TChart chart(nullptr);
    PlotFillsChart(chart);
    auto* grid = new TColorGridSeries(&chart);
    grid->SetParentChart(&chart);
    Fill(*grid, heights, palette);

    // The chart draws into one picture kept from drawing to drawing, as the peer's canvas is.
    QImage ourImage(Side, Side, QImage::Format_RGB32);
    const auto draw = [&] {
        ourImage.fill(Qt::white);
        QPainter painter(&ourImage);
        chart.DrawToCanvasUnbuffered(&painter, {0, 0, Side, Side});
    };
    const double ourCold = Milliseconds(draw);
    const TRect& plot = chart.ChartRect;
    if (plot.Left != 0 || plot.Top != 0 || plot.Right != Side || plot.Bottom != Side)
        Fail("the plot rectangle " + std::to_string(plot.Left) + "," + std::to_string(plot.Top) + "," + std::to_string(plot.Right) + "," + std::to_string(plot.Bottom) + " does not fill the picture");
    const int buildsBefore = grid->BitmapBuilds();
    std::vector<double> ourTimes;
    TChartValueList* ys = grid->YValues();
    for (int run = 0; run < Runs; ++run)
        ourTimes.push_back(Milliseconds([&] {
            grid->SuspendUpdates();
            ys->EmptyKeepingStorage();
            ys->AppendValues(heights.data(), Side * Side);
            grid->ResumeUpdates();
            draw();
        }));
    if (grid->BitmapBuilds() != buildsBefore + Runs) Fail("the cell picture was not rebuilt on every drawing");

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("qb_bench_color_grid_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    WriteGrid(folder, heights, palette);
    const benchpython::TPeerRun python = benchpython::RunPython(
        (std::string(kPeerStart) + kPeer).c_str(), {QString::fromStdString(folder.string()), QString::number(Side), QString::number(Runs)}, 100000);
    if (!python.Ok) {
        std::filesystem::remove_all(folder);
        Fail("the peer failed:\n" + python.Errors);
    }
    double peerCold = 0, peerMedian = 0;
    if (std::sscanf(python.Output.constData(), "%lf %lf", &peerCold, &peerMedian) != 2 || peerMedian <= 0)
        Fail("the peer printed no times: " + python.Output.toStdString());
    peerCold *= 1000;
    peerMedian *= 1000;
    const std::size_t cells = static_cast<std::size_t>(Side) * Side;
    const std::vector<std::uint32_t> reference = ReadArray<std::uint32_t>(folder / "reference.bin", cells);
    const std::vector<std::uint8_t> peerPixels = ReadArray<std::uint8_t>(folder / "peer.rgba", cells * 4);
    std::filesystem::remove_all(folder);

    const std::string ourWrong = Mismatches(reference, [&](int x, int y) {
        const QRgb p = ourImage.pixel(x, y);
        return static_cast<std::uint32_t>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
    });
    const std::string peerWrong = Mismatches(reference, [&](int x, int y) {
        const std::uint8_t* p = &peerPixels[(static_cast<std::size_t>(y) * Side + static_cast<std::size_t>(x)) * 4];
        return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    });
    if (std::getenv("QB_BENCH_PICTURES")) ourImage.save("bench_color_grid_ours.png");
    if (!peerWrong.empty()) Fail("the peer's picture differs from numpy's lookup in " + peerWrong);
    if (!ourWrong.empty()) Fail("our picture differs from numpy's lookup in " + ourWrong);

    std::printf("%d x %d cells, %d palette entries, both pictures equal numpy's lookup\n", Side, Side, Entries);
    std::printf("cold first drawing: ours %.2f ms, matplotlib %.2f ms\n", ourCold, peerCold);
    std::printf("median of %d refills and drawings: ours %.2f ms, matplotlib %.2f ms\n", Runs, Median(ourTimes), peerMedian);
    std::printf("ratio: %.3f\n", Median(ourTimes) / peerMedian);
    return 0;
}
