// A million noisy points (x = i, y jumping at random across the whole range at every point, so
// that every segment crosses the plot) drawn as a line series in the windows' first series
// colour on the windows' canvas, smoothed as the windows draw, into a 1200 x 800 picture of
// 32-bit pixels with alpha, whole chart with axes, labels and grid, against QCustomPlot's line
// graph on the same points, antialiased, with its default adaptive sampling. Both have their
// axis ranges fixed to the data before timing. Timed: the first drawing after the data was set,
// then the median of 5 full redraws. Both pictures must cover the same envelope and the same
// share of their plots with the line, else the bench fails; ours must have handed its segments
// over in one call, held them back, drawn them in bands and blended the upright ones itself. Also printed: the print
// preview's page of 51 line series of 20,000 noisy points, from opening the dialog to its first
// paint (median of 3). Last line: "ratio: <ours/peer>" of the redraws.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <qcustomplot.h>

#include "BenchStart.h"
#include "BenchWalk.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DrawingWatch.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/output/widgets/DuvPrevi.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesFastLine.h"

namespace {

using namespace benchwalk;

constexpr int Points = 1000000;
constexpr int Width = 1200, Height = 800;
constexpr int Redraws = 5;
// The colour the windows give a first series.
constexpr QRgb LineColor = 0xFF4466A3;

DrawTimings Ours(const std::vector<double>& xs, const std::vector<double>& ys, QImage& image, bool area = false)
{
    TChart chart;
    chart.SetBounds(0, 0, Width, Height);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    chart.SetDefaultCanvas("TGDIPlusCanvas");
    chart.SelectCanvasClass();
    auto* canvas = dynamic_cast<TGDIPlusCanvas*>(&chart.Canvas());
    if (!canvas || !canvas->AntiAlias()) Fail("the smooth canvas is not there");
    // Straight into the picture: a headless chart has no window to show a buffer in.
    chart.Canvas().SetBufferedDisplay(false);
    TChartSeries* series = area ? static_cast<TChartSeries*>(new TAreaSeries(&chart)) : new TLineSeries(&chart);
    series->SetParentChart(&chart);
    series->SetSeriesColor(static_cast<TColor>(0xA36644));  // LineColor, blue in the low byte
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
    int banded = 0, blended = 0, bulk = 0;
    const TDrawingWatch watch([&](TDrawingStep step) {
        banded += step == TDrawingStep::HeldInBands;
        blended += step == TDrawingStep::UprightLinesBlended;
        bulk += step == TDrawingStep::LineInBulk;
    });
    const DrawTimings t = TimeDrawing([&] { series->AddXYArrays(xs, ys); }, draw, Redraws);
    if (banded != Redraws + 1) Fail("our series did not draw its segments in bands");
    if (!area && bulk != Redraws + 1) Fail("our line did not hand its segments over in one call");
    if (!area && blended != Redraws + 1) Fail("our canvas did not blend the upright segments itself");
    return t;
}

DrawTimings Peer(const QVector<double>& keys, const QVector<double>& values, QImage& image)
{
    QCustomPlot plot;
    plot.resize(Width, Height);
    plot.setAntialiasedElements(QCP::aeAll);
    QCPGraph* graph = plot.addGraph();
    graph->setPen(QPen(QColor(LineColor), 1));
    graph->setAntialiased(true);
    plot.xAxis->setRange(keys.front(), keys.back());
    plot.yAxis->setRange(0, 1000);
    auto draw = [&] {
        image.fill(Qt::white);
        QCPPainter painter(&image);
        plot.toPainter(&painter, Width, Height);
    };
    return TimeDrawing([&] { graph->setData(keys, values, true); }, draw, Redraws);
}

// The line's colour, or near it: the line where it covers its pixels wholly or nearly.
bool IsLine(QRgb p)
{
    return std::abs(qRed(p) - qRed(LineColor)) < 24 && std::abs(qGreen(p) - qGreen(LineColor)) < 24 &&
           std::abs(qBlue(p) - qBlue(LineColor)) < 24;
}

// The share of the line's bounding box in the line's colour.
double LineShare(const QImage& image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    long count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!IsLine(line[x])) continue;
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

struct TCounter {
    int Count = 0;
    void Counted(TObject*) { ++Count; }
};

// The print preview of 51 line series of 20,000 noisy points opened, to its first paint.
double PreviewPage()
{
    constexpr int Series = 51, SeriesPoints = 20000;
    TChart chart;
    chart.SetBounds(0, 0, 1000, 600);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> value(0, 1000);
    std::vector<double> xs(SeriesPoints), ys(SeriesPoints);
    for (int i = 0; i < SeriesPoints; ++i) xs[static_cast<std::size_t>(i)] = i;
    for (int s = 0; s < Series; ++s) {
        for (double& y : ys) y = value(random);
        auto* series = new TFastLineSeries(&chart);
        series->SetParentChart(&chart);
        series->AddXYArrays(xs, ys);
    }
    chart.BottomAxis()->SetMinMax(0, SeriesPoints - 1);
    chart.LeftAxis()->SetMinMax(0, 1000);
    std::vector<double> times;
    for (int round = 0; round < 3; ++round) {
        TCounter paints;
        QElapsedTimer clock;
        clock.start();
        auto dialog = std::make_unique<TChartPreview>(nullptr, ChartPageNavigatorClass);
        dialog->resize(1200, 900);
        dialog->Preview().SetPanel(&chart);
        dialog->Preview().OnAfterDraw = {&paints, &TCounter::Counted};
        dialog->show();
        while (paints.Count == 0) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            if (clock.elapsed() > 60000) Fail("the preview never painted");
        }
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return Median(times);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    qputenv("QUELLBROOK_CONFIG_DIR", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchstart::UpToEditor();

    std::vector<double> xs(Points), ys(Points);
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> value(0, 1000);
    for (int i = 0; i < Points; ++i) {
        xs[static_cast<std::size_t>(i)] = i;
        ys[static_cast<std::size_t>(i)] = value(random);
    }
    const QVector<double> keys(xs.begin(), xs.end()), values(ys.begin(), ys.end());

    QImage ourImage(Width, Height, QImage::Format_ARGB32_Premultiplied),
        peerImage(Width, Height, QImage::Format_ARGB32_Premultiplied);
    const DrawTimings peer = Peer(keys, values, peerImage);
    const DrawTimings ours = Ours(xs, ys, ourImage);

    if (std::getenv("QB_BENCH_PICTURES")) {
        ourImage.save("bench_line_antialiased_ours.png");
        peerImage.save("bench_line_antialiased_peer.png");
    }
    const Envelope ourEnvelope = EnvelopeOf(ourImage, IsLine, 100), peerEnvelope = EnvelopeOf(peerImage, IsLine, 100);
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
    const double preview = PreviewPage();
    QImage areaImage(Width, Height, QImage::Format_ARGB32_Premultiplied);
    const DrawTimings area = Ours(xs, ys, areaImage, true);

    std::printf("%d noisy points into %d x %d, smoothed, lines cover %.3f (ours) and %.3f (QCustomPlot) of their boxes: "
                "first draw ours %.1f ms, QCustomPlot %.1f ms; redraw (median of %d) ours %.1f ms, QCustomPlot %.1f ms\n",
                Points, Width, Height, ourShare, peerShare, ours.first, peer.first, Redraws, ours.redraw, peer.redraw);
    std::printf("the same points as an area: first draw %.1f ms, redraw (median of %d) %.1f ms\n", area.first, Redraws,
                area.redraw);
    std::printf("print preview of 51 x 20,000 noisy points opened to its first paint (median of 3): %.1f ms\n", preview);
    std::printf("ratio: %.3f\n", ours.redraw / peer.redraw);
    return 0;
}
