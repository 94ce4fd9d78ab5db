// Charts with surfaces, water falls, colour grids, iso-surfaces, contours, triangle surfaces,
// vectors, towers, bubble clouds, image bars and the surface nearest tool read from chart files
// (binary, or text starting with "object"): hostile grid sizes, points on one line, NaN and
// infinite values, planes out of range, contour levels of NaN or infinite value and very many
// levels, broken pictures. Reading may fail with a read error; drawing in 2D and 3D, the hit
// tests and the writing that follow never crash, hang or allocate beyond the input's size.
#include <cstdint>

#include "chart/series-ext/ChartSeriesExtModules.h"
#include "chart/series-ext/DuvSurfaColorGrid.h"
#include "chart/series-ext/DuvSurfaContour.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/DuvSurfaceTool.h"
#include "chart/series-ext/DuvSurfaBubbleCloud.h"
#include "chart/series-ext/DuvSurfaTower.h"
#include "chart/series-ext/DuvSurfaVector.h"
#include "chart/series-ext/DuvTriSurface.h"
#include "chart/series-ext/ImageBar.h"
#include "chart/series/SeriesFuzzStart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        seriesfuzz::StartSeriesModulesOnce();
        InitializeChartSeriesExtModules();
        return true;
    }();
    (void)started;
    seriesfuzz::ReadDrawAndWriteChart(data, size, [](TChart& chart) {
        for (int i = 0; i < chart.SeriesList().Count(); ++i) {
            if (auto* surface = dynamic_cast<TSurfaceSeries*>(chart.GetSeries(i))) {
                surface->CellAtPoint(200, 120);
                surface->PointAtScreen(200, 120);
            } else if (auto* grid = dynamic_cast<TColorGridSeries*>(chart.GetSeries(i))) {
                grid->PointAtScreen(200, 120);
            } else if (auto* contour = dynamic_cast<TContourSeries*>(chart.GetSeries(i))) {
                contour->PointAtScreen(200, 120);
            } else if (auto* triangles = dynamic_cast<TTriSurfaceSeries*>(chart.GetSeries(i))) {
                triangles->PointAtScreen(200, 120);
            } else if (auto* tower = dynamic_cast<TTowerSeries*>(chart.GetSeries(i))) {
                tower->PointAtScreen(200, 120);
            } else if (auto* cloud = dynamic_cast<TBubbleCloudSeries*>(chart.GetSeries(i))) {
                cloud->PointAtScreen(200, 120);
            } else if (auto* bars = dynamic_cast<TImageBarSeries*>(chart.GetSeries(i))) {
                bars->PointAtScreen(200, 120);
            }
        }
    });
    return 0;
}
