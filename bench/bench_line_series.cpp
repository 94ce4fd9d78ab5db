// A million points (x = i, y jumping at random across the whole range, so that every segment
// crosses the plot) drawn as a line series into a 1200 x 800 RGB32 picture, whole chart with axes,
// labels and grid, against QCustomPlot's line graph on the same points. Both draw with aliased
// one-pixel pens and have their axis ranges fixed to the data before timing; ours is a 2D chart
// without legend drawn on its own canvas with smoothing off, the peer draws with its default
// adaptive sampling. Timed: the first drawing after the data was set, then the median of 21
// full redraws; ours must have merged its pixel columns. Both pictures must cover the same share
// of their plots with the line, column by column, else the bench fails. Last line: "ratio: <ours/peer>" of the redraws.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <qcustomplot.h>

#include "BenchStart.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DrawingWatch.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series/Series.h"

#include "BenchWalk.h"

namespace {

using namespace benchwalk;

constexpr int Points = 1000000;
constexpr int Width = 1200, Height = 800;
constexpr int Redraws = 21;
constexpr QRgb LineColor = 0xFFFF0000;

DrawTimings Ours(const std::vector<double>& xs, const std::vector<double>& ys, QImage& image)
{
    TChart chart;
    chart.SetBounds(0, 0, Width, Height);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    chart.SetDefaultCanvas("TGDIPlusCanvas");
    chart.SelectCanvasClass();
    auto* canvas = dynamic_cast<TGDIPlusCanvas*>(&chart.Canvas());
    if (!canvas) Fail("the smooth canvas is not there");
    canvas->SetAntiAlias(false);
    // Straight into the picture: a headless chart has no window to show a buffer in.
    chart.Canvas().SetBufferedDisplay(false);
    // The chart owns and frees its series.
    auto* series = new TLineSeries(&chart);
    series->SetParentChart(&chart);
    series->SetSeriesColor(clRed);
    series->Marks().SetVisible(false);
    chart.BottomAxis()->SetMinMax(xs.front(), xs.back());
    chart.LeftAxis()->SetMinMax(0, 1000);
    const TRect rect{0, 0, Width, Height};
    auto draw = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        chart.Invalidate();
        chart.DrawToCanvas(&painter, rect);
    };
    int merged = 0;
    const TDrawingWatch watch([&merged](TDrawingStep step) { merged += step == TDrawingStep::ColumnsMerged; });
    const DrawTimings t = TimeDrawing([&] { series->AddXYArrays(xs, ys); }, draw, Redraws);
    if (merged != Redraws + 1) Fail("our series drew every segment");
    return t;
}

DrawTimings Peer(const QVector<double>& keys, const QVector<double>& values, QImage& image)
{
    QCustomPlot plot;
    plot.resize(Width, Height);
    plot.setNotAntialiasedElements(QCP::aeAll);
    QCPGraph* graph = plot.addGraph();
    graph->setPen(QPen(QColor(LineColor), 1));
    plot.xAxis->setRange(keys.front(), keys.back());
    plot.yAxis->setRange(0, 1000);
    auto draw = [&] {
        image.fill(Qt::white);
        QCPPainter painter(&image);
        plot.toPainter(&painter, Width, Height);
    };
    return TimeDrawing([&] { graph->setData(keys, values, true); }, draw, Redraws);
}

// The share of the line's bounding box in the line's colour.
double LineShare(const QImage& image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    long count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != LineColor) continue;
            ++count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < left) return 0;
    return static_cast<double>(count) / ((right - left + 1.0) * (bottom - top + 1.0));
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchstart::UpToOutput();

    std::vector<double> xs(Points), ys(Points);
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> value(0, 1000);
    for (int i = 0; i < Points; ++i) {
        xs[static_cast<std::size_t>(i)] = i;
        ys[static_cast<std::size_t>(i)] = value(random);
    }
    const QVector<double> keys(xs.begin(), xs.end()), values(ys.begin(), ys.end());

    QImage ourImage(Width, Height, QImage::Format_RGB32), peerImage(Width, Height, QImage::Format_RGB32);
    const DrawTimings peer = Peer(keys, values, peerImage);
    const DrawTimings ours = Ours(xs, ys, ourImage);

    if (std::getenv("QB_BENCH_PICTURES")) {
        ourImage.save("bench_line_series_ours.png");
        peerImage.save("bench_line_series_peer.png");
    }
    const auto isLine = [](QRgb p) { return p == LineColor; };
    const Envelope ourEnvelope = EnvelopeOf(ourImage, isLine, 100), peerEnvelope = EnvelopeOf(peerImage, isLine, 100);
    if (peerEnvelope.top.empty()) Fail("the peer drew no line");
    if (ourEnvelope.top.empty()) Fail("our chart drew no line");
    if (peerEnvelope.coverage < 0.99 || ourEnvelope.coverage < 0.99)
        Fail("line columns missing: ours " + std::to_string(ourEnvelope.coverage) + ", peer " +
             std::to_string(peerEnvelope.coverage));
    const double difference = EnvelopeDifference(ourEnvelope, peerEnvelope);
    if (difference > 0.01) Fail("the envelopes differ by " + std::to_string(difference) + " of the line's height");
    const double ourShare = LineShare(ourImage), peerShare = LineShare(peerImage);
    if (std::abs(ourShare - peerShare) > 0.05)
        Fail("the lines cover " + std::to_string(ourShare) + " (ours) and " + std::to_string(peerShare) +
             " (peer) of their boxes");

    std::printf("%d noisy points into %d x %d, lines cover %.3f (ours) and %.3f (QCustomPlot) of their boxes: "
                "first draw ours %.1f ms, QCustomPlot %.1f ms; redraw (median of %d) ours %.1f ms, QCustomPlot %.1f ms\n",
                Points, Width, Height, ourShare, peerShare, ours.first, peer.first, Redraws, ours.redraw, peer.redraw);
    std::printf("ratio: %.3f\n", ours.redraw / peer.redraw);
    return 0;
}
