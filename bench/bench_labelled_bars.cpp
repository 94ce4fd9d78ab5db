// 200,000 bars of one series, each with its own text label on the bottom axis (as a frequency
// graph of 200,000 distinct values shows them), drawn into a 1000 x 600 picture, against the same
// bars in QCustomPlot with a text ticker holding the same 200,000 labels. Each side redraws three
// times; the medians count. Both must have found the same value range and painted bars.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <qcustomplot.h>

#include "BenchStart.h"
#include "BenchShapes.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/series/SeriesBar.h"

namespace {
constexpr int Bars = 200000, Width = 1000, Height = 600, Runs = 3;
const QRgb Fill = qRgb(220, 40, 40);

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Pixels of the bar colour or of the bars' black outline: thin bars are outline alone.
long BarPixels(const QImage& image)
{
    long count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (const QRgb p = rgb.pixel(x, y) | 0xFF000000u; p == Fill || p == qRgb(0, 0, 0)) ++count;
    return count;
}

TColor ChartColor(QRgb rgb) { return static_cast<TColor>(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16); }
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchstart::UpToSeries();

    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> count(1, 40);
    std::vector<double> heights(Bars);
    std::vector<std::string> labels(Bars);
    for (int i = 0; i < Bars; ++i) {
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
    for (int i = 0; i < Bars; ++i)
        series->AddPointXY(i, heights[static_cast<std::size_t>(i)], labels[static_cast<std::size_t>(i)]);

    QCustomPlot plot;
    plot.resize(Width, Height);
    plot.setNotAntialiasedElements(QCP::aeAll);
    auto* bars = new QCPBars(plot.xAxis, plot.yAxis);
    bars->setAntialiased(false);
    bars->setPen(QPen(Qt::black, 1));
    bars->setBrush(QColor::fromRgb(Fill));
    QVector<double> keys(Bars), values(Bars);
    QVector<QString> texts(Bars);
    for (int i = 0; i < Bars; ++i) {
        keys[i] = i;
        values[i] = heights[static_cast<std::size_t>(i)];
        texts[i] = QString::fromStdString(labels[static_cast<std::size_t>(i)]);
    }
    bars->setData(keys, values, true);
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    ticker->addTicks(keys, texts);
    plot.xAxis->setTicker(ticker);
    plot.rescaleAxes();

    std::vector<double> ourTimes, peerTimes;
    std::unique_ptr<QImage> ourPicture;
    QPixmap peerPicture;
    for (int run = 0; run < Runs; ++run) {
        ourTimes.push_back(benchshapes::Seconds([&] { ourPicture = chart.CreatePanelBitmap(); }));
        peerTimes.push_back(benchshapes::Seconds([&] { peerPicture = plot.toPixmap(Width, Height); }));
    }
    if (!ourPicture || peerPicture.isNull()) {
        std::printf("no picture\n");
        return 1;
    }
    const double dataMax = *std::max_element(heights.begin(), heights.end());
    bool found = false;
    const QCPRange range = bars->getValueRange(found, QCP::sdBoth);
    if (series->YValues()->GetMaximum() != dataMax || !found || range.upper != dataMax) {
        std::printf("ranges differ: data up to %g, ours %g, peer %g\n", dataMax, series->YValues()->GetMaximum(),
                    range.upper);
        return 1;
    }
    const long ourPixels = BarPixels(*ourPicture), peerPixels = BarPixels(peerPicture.toImage());
    if (ourPixels == 0 || peerPixels == 0) {
        std::printf("no bars painted: ours %ld pixels, peer %ld pixels\n", ourPixels, peerPixels);
        return 1;
    }
    const double ourMedian = Median(ourTimes), peerMedian = Median(peerTimes);
    std::printf("%d labelled bars, %d x %d: bar series %.3f s (%ld bar pixels), QCustomPlot %.3f s (%ld bar pixels), "
                "medians of %d\n",
                Bars, Width, Height, ourMedian, ourPixels, peerMedian, peerPixels, Runs);
    std::printf("ratio: %.3f\n", ourMedian / peerMedian);
    return 0;
}
