// 100,000 and then 200,000 bars of one series, each with its own text label on the bottom axis (as
// a frequency graph of 200,000 distinct values shows them), drawn into a 1000 x 600 picture,
// against the same bars in QCustomPlot with a text ticker holding the same labels. Each side
// redraws three times; the medians count. Both must hold every bar and label, have found the same
// value range and painted bars. Growth is the time at 200,000 over the time at 100,000 (linear
// work gives about 2). Last line: "ratio: <ours/peer>" at 200,000.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <qcustomplot.h>

#include "BenchStart.h"
#include "BenchBars.h"
#include "BenchShapes.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/series/SeriesBar.h"

namespace {
constexpr int Width = 1000, Height = 600, Runs = 3;
const QRgb Fill = qRgb(220, 40, 40);

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}


TColor ChartColor(QRgb rgb) { return static_cast<TColor>(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16); }
struct TTimes {
    double Ours = 0, Peer = 0;
};

// Both sides' median redraw of bars labelled bars; empty times when their results differ.
std::optional<TTimes> Measure(int bars)
{
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> count(1, 40);
    std::vector<double> heights(static_cast<std::size_t>(bars));
    std::vector<std::string> labels(static_cast<std::size_t>(bars));
    for (int i = 0; i < bars; ++i) {
        heights[static_cast<std::size_t>(i)] = count(random);
        labels[static_cast<std::size_t>(i)] = std::to_string(1000000 + i * 7);
    }

    TChart chart(nullptr);
    chart.SetBounds(0, 0, Width, Height);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    auto* series = new TBarSeries(&chart);
    series->SetParentChart(&chart);
    series->Marks().SetVisible(false);
    series->SetSeriesColor(ChartColor(Fill));
    for (int i = 0; i < bars; ++i)
        series->AddPointXY(i, heights[static_cast<std::size_t>(i)], labels[static_cast<std::size_t>(i)]);

    QCustomPlot plot;
    plot.resize(Width, Height);
    plot.setNotAntialiasedElements(QCP::aeAll);
    auto* peerBars = new QCPBars(plot.xAxis, plot.yAxis);
    peerBars->setAntialiased(false);
    peerBars->setPen(QPen(Qt::black, 1));
    peerBars->setBrush(QColor::fromRgb(Fill));
    QVector<double> keys(bars), values(bars);
    QVector<QString> texts(bars);
    for (int i = 0; i < bars; ++i) {
        keys[i] = i;
        values[i] = heights[static_cast<std::size_t>(i)];
        texts[i] = QString::fromStdString(labels[static_cast<std::size_t>(i)]);
    }
    peerBars->setData(keys, values, true);
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    ticker->addTicks(keys, texts);
    plot.xAxis->setTicker(ticker);
    plot.rescaleAxes();

    std::vector<double> ourTimes, peerTimes;
    std::unique_ptr<QImage> ourPicture;
    QPixmap peerPicture;
    for (int run = 0; run < Runs; ++run) {
        ourTimes.push_back(benchshapes::Seconds([&] {
            chart.Invalidate();
            ourPicture = chart.CreatePanelBitmap();
        }));
        peerTimes.push_back(benchshapes::Seconds([&] { peerPicture = plot.toPixmap(Width, Height); }));
    }
    if (!ourPicture || peerPicture.isNull()) {
        std::printf("no picture\n");
        return std::nullopt;
    }
    if (series->PointCount() != bars || series->Labels().Count() != bars || peerBars->data()->size() != bars ||
        ticker->ticks().size() != bars) {
        std::printf("bars or labels missing: ours %d bars %d labels, peer %d bars %d labels\n", series->PointCount(),
                    series->Labels().Count(), peerBars->data()->size(), static_cast<int>(ticker->ticks().size()));
        return std::nullopt;
    }
    const double dataMax = *std::max_element(heights.begin(), heights.end());
    bool found = false;
    const QCPRange range = peerBars->getValueRange(found, QCP::sdBoth);
    if (series->YValues()->GetMaximum() != dataMax || !found || range.upper != dataMax) {
        std::printf("ranges differ: data up to %g, ours %g, peer %g\n", dataMax, series->YValues()->GetMaximum(),
                    range.upper);
        return std::nullopt;
    }
    const long ourPixels = benchbars::BarPixels(*ourPicture, {Fill}),
               peerPixels = benchbars::BarPixels(peerPicture.toImage(), {Fill});
    if (ourPixels == 0 || peerPixels == 0) {
        std::printf("no bars painted: ours %ld pixels, peer %ld pixels\n", ourPixels, peerPixels);
        return std::nullopt;
    }
    const TTimes times{Median(ourTimes), Median(peerTimes)};
    std::printf("%d labelled bars, %d x %d: bar series %.3f s (%ld bar pixels), QCustomPlot %.3f s (%ld bar pixels), "
                "medians of %d\n",
                bars, Width, Height, times.Ours, ourPixels, times.Peer, peerPixels, Runs);
    return times;
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchstart::UpToSeries();

    const std::optional<TTimes> half = Measure(100000);
    const std::optional<TTimes> full = Measure(200000);
    if (!half || !full) return 1;
    std::printf("growth from 100,000 to 200,000: ours %.2f, peer %.2f\n", full->Ours / half->Ours,
                full->Peer / half->Peer);
    std::printf("ratio: %.3f\n", full->Ours / full->Peer);
    return 0;
}
