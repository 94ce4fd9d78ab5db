#pragma once
// What the benches of drawing over a finished million-point line share: our flat chart of the
// walk and the peer's plot of it with a buffered layer above its graph. The peer's axis
// rectangle is given ours, so both map values to the same pixels.
#include <QRect>
#include <QVector>
#include <algorithm>
#include <qcustomplot.h>
#include <vector>

#include "BenchWalk.h"

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/SeriesFastLine.h"

namespace benchlayers {

// The walk both sides draw: our arrays, the peer's vectors and the value range.
struct TWalkData {
    explicit TWalkData(int points)
    {
        benchwalk::RandomWalk(points, xs, ys);
        const auto [lowest, highest] = std::minmax_element(ys.begin(), ys.end());
        low = *lowest;
        high = *highest;
        keys = QVector<double>(xs.begin(), xs.end());
        values = QVector<double>(ys.begin(), ys.end());
    }
    std::vector<double> xs, ys;
    double low = 0, high = 0;
    QVector<double> keys, values;
};

// Ours and the peer over one walk; the peer's axis rectangle must be ours.
template <class TOurs, class TPeer>
struct TSideBySide {
    explicit TSideBySide(int points)
        : Walk(points), Ours(Walk.xs, Walk.ys, Walk.low, Walk.high), Area(Ours.PlotArea()),
          Peer(Walk.keys, Walk.values, Walk.low, Walk.high, Area)
    {
        if (Peer.PlotArea() != Area) benchwalk::Fail("the peer's axis rectangle is not ours");
    }
    const TWalkData Walk;
    TOurs Ours;
    const QRect Area;
    TPeer Peer;
};

// White, without legend and back wall; one fast line drawn min-max per column with a 1-pixel
// pen; the axes fixed to the data.
inline TFastLineSeries* WalkChart(TChart& chart, int width, int height, const std::vector<double>& xs,
                                  const std::vector<double>& ys, double minY, double maxY, TColor color)
{
    chart.SetBounds(0, 0, width, height);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    chart.SetColor(clWhite);
    chart.BackWall()->SetVisible(false);
    auto* series = new TFastLineSeries(&chart);
    series->SetParentChart(&chart);
    series->SetDrawAllPoints(false);
    series->SetDrawAllPointsStyle(daMinMax);
    series->LinePen().SetWidth(1);
    series->SetSeriesColor(color);
    series->AddXYArrays(xs, ys);
    chart.BottomAxis()->SetMinMax(xs.front(), xs.back());
    chart.LeftAxis()->SetMinMax(minY, maxY);
    return series;
}

// The pixel spans of the chart's bottom and left axes.
inline QRect PlotAreaOf(const TChart& chart)
{
    const TChartAxis& h = *chart.BottomAxis();
    const TChartAxis& v = *chart.LeftAxis();
    return {h.PixelStart, v.PixelStart, h.PixelEnd - h.PixelStart, v.PixelEnd - v.PixelStart};
}

// The same line as an aliased graph on the main layer; the buffered layer named name above it.
inline QCPLayer* WalkPlot(QCustomPlot& plot, int width, int height, const QRect& area, const QVector<double>& keys,
                          const QVector<double>& values, double minY, double maxY, const QColor& color,
                          const QString& name)
{
    plot.resize(width, height);
    plot.axisRect()->setAutoMargins(QCP::msNone);
    plot.axisRect()->setMargins(
        QMargins(area.left(), area.top(), width - area.left() - area.width(), height - area.top() - area.height()));
    plot.setNotAntialiasedElements(QCP::aeAll);
    QCPGraph* graph = plot.addGraph();
    graph->setPen(QPen(color, 1));
    graph->setData(keys, values, true);
    plot.xAxis->setRange(keys.front(), keys.back());
    plot.yAxis->setRange(minY, maxY);
    plot.addLayer(name, plot.layer("main"), QCustomPlot::limAbove);
    QCPLayer* layer = plot.layer(name);
    layer->setMode(QCPLayer::lmBuffered);
    return layer;
}

}  // namespace benchlayers
