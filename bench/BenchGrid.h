#pragma once
// What the grid series benchmarks share: a 1000 x 1000 grid of heights (a smooth field and a
// little fixed-seed noise, so no value equals a palette bound), a 32-entry palette, the chart
// showing only the series, the series filled with both, the files that hand them to the Python peer and the peer's start, which
// reads them back and makes matplotlib's colour map and norm of the same palette.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <memory>

#include "BenchStart.h"
#include "BenchWalk.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series-ext/ChartSeriesExtModules.h"
#include "chart/series-ext/DuvSurfaGrid.h"

namespace benchgrid {

constexpr int Side = 1000, Entries = 32;

// The heights row by row from the first Z, X running fastest.
inline std::vector<double> Heights()
{
    std::mt19937 random(20261211);
    std::uniform_real_distribution<double> noise(0.0, 0.05);
    std::vector<double> heights;
    heights.reserve(static_cast<std::size_t>(Side) * Side);
    for (int z = 1; z <= Side; ++z)
        for (int x = 1; x <= Side; ++x) heights.push_back(9.5 * std::sin(x * 0.011) * std::cos(z * 0.007) + noise(random));
    return heights;
}

struct TPalette {
    std::vector<double> Bounds;          // ascending up-to values
    std::vector<std::uint32_t> Colours;  // 0xBBGGRR
};

inline TPalette Palette()
{
    TPalette palette;
    for (int k = 0; k < Entries; ++k) {
        palette.Bounds.push_back(-10.0 + k * 0.65);
        palette.Colours.push_back(static_cast<std::uint32_t>((k * 8) | ((255 - k * 7) << 8) | ((k * 37 % 256) << 16)));
    }
    return palette;
}

// The libraries up to the grid series, registered in their order.
inline void InitializeModules()
{
    benchstart::UpToSeries();
    InitializeChartSeriesExtModules();
}

// A Side x Side chart on the aliased canvas showing the series only: no walls, axes, legend or
// title.
inline void ShowSeriesOnly(TChart& chart)
{
    chart.SetBounds(0, 0, Side, Side);
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    chart.SetView3DWalls(false);
    chart.SetAxisVisible(false);
    chart.Legend()->SetVisible(false);
    chart.Title()->SetVisible(false);
}

// The same, flat, with the plot rectangle filling the whole chart: no margins, bevels or border.
inline void PlotFillsChart(TChart& chart)
{
    ShowSeriesOnly(chart);
    chart.SetView3D(false);
    chart.SetMarginLeft(0);
    chart.SetMarginTop(0);
    chart.SetMarginRight(0);
    chart.SetMarginBottom(0);
    chart.SetBevelOuter(bvNone);
    chart.SetBevelInner(bvNone);
    chart.SetBorderWidth(0);
    chart.Border().SetVisible(false);
    // The series area's clip leaves out the column of the (hidden) left axis line.
    chart.SetClipPoints(false);
}

// Node (x, z) of X 1..Side, Z 1..Side takes its height; the palette is the series' own.
inline void Fill(TCustom3DGridSeries& series, const std::vector<double>& heights, const TPalette& palette)
{
    series.Marks().SetVisible(false);
    series.Pen().SetVisible(false);
    series.SetUseColorRange(false);
    series.SetUsePalette(true);
    series.SetPaletteStyle(psCustom);
    series.ClearPalette();
    for (std::size_t k = 0; k < palette.Bounds.size(); ++k) series.AddPalette(static_cast<TColor>(palette.Colours[k]), palette.Bounds[k]);
    series.SuspendUpdates();
    for (int z = 1; z <= Side; ++z)
        for (int x = 1; x <= Side; ++x) series.AddXYZ(x, heights[static_cast<std::size_t>(z - 1) * Side + static_cast<std::size_t>(x - 1)], z);
    series.ResumeUpdates();
}

template <class T>
void WriteArray(const std::filesystem::path& file, const std::vector<T>& values)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
    if (!out) benchwalk::Fail("cannot write " + file.string());
}

// The heights and the palette in the folder the peer is given.
inline void WriteGrid(const std::filesystem::path& folder, const std::vector<double>& heights, const TPalette& palette)
{
    WriteArray(folder / "heights.bin", heights);
    WriteArray(folder / "bounds.bin", palette.Bounds);
    WriteArray(folder / "colours.bin", palette.Colours);
}

// The start of a peer script: arguments folder, side and runs; heights (a flat array), bounds,
// colours, cmap and norm.
inline constexpr const char* kPeerStart = R"(
import sys, time
import numpy as np
import matplotlib
matplotlib.use('Agg')
from matplotlib.figure import Figure
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.colors import ListedColormap, BoundaryNorm
folder, side, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
heights = np.fromfile(folder + '/heights.bin', dtype=np.float64)
bounds = np.fromfile(folder + '/bounds.bin', dtype=np.float64)
colours = np.fromfile(folder + '/colours.bin', dtype=np.uint32)
# Colour map entries in 0xBBGGRR; half a step up survives the map's truncation to bytes.
rgb = np.stack([(colours >> s) & 0xFF for s in (0, 8, 16)], axis=1).astype(np.float64)
cmap = ListedColormap(np.minimum((rgb + 0.5) / 255.0, 1.0))
edges = np.concatenate([[heights.min() - 1.0], bounds[:-1], [max(heights.max(), bounds[-1]) + 1.0]])
norm = BoundaryNorm(edges, len(colours))
)";

}  // namespace benchgrid
