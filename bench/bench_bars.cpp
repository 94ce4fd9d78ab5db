// 100,002 bars in three side-by-side bar series drawn into a 1000 x 600 picture, against the same
// bars in QCustomPlot (three QCPBars in one QCPBarsGroup), both aliased with a one-pixel black
// outline and the same fill colours. Each side redraws ten times; the medians count. Both must
// have found the same value range and painted bar colours into their picture.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <qcustomplot.h>

#include "BenchStart.h"
#include "BenchBars.h"
#include "BenchShapes.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/series/SeriesBar.h"

namespace {
// 33,334 bars in each of three series on a picture 1000 pixels wide put at least 100 bars on every
// pixel column, so bars overlap heavily on both sides.
constexpr int SeriesCount = 3, PointsPerSeries = 33334, Width = 1000, Height = 600, Runs = 10;
const QRgb Fills[SeriesCount] = {qRgb(220, 40, 40), qRgb(40, 160, 40), qRgb(40, 40, 220)};

// Takes its list by value, so sorting leaves the caller's times in run order. The list must not be
// empty. With an even count it picks the upper of the two middle values: for ten runs, index 5,
// the sixth smallest.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}


// QRgb keeps red in its high colour byte, while the chart's colour wants red lowest, so the
// channels are repacked and alpha is dropped: qRgb(220, 40, 40), 0xFFDC2828, becomes 0x002828DC.
TColor ChartColor(QRgb rgb) { return static_cast<TColor>(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16); }
}  // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchstart::UpToSeries();

    // The fixed seed gives the same bars on every start, so times of separate runs stay
    // comparable.
    std::mt19937 random(20261211);
    std::uniform_real_distribution<double> value(1.0, 1000.0);
    std::vector<std::vector<double>> values(SeriesCount, std::vector<double>(PointsPerSeries));
    for (auto& list : values)
        for (double& v : list) v = value(random);
    // Starting beyond any possible value lets the first bar replace both limits. They are the
    // reference for the range check after the timing.
    double dataMin = 1e300, dataMax = -1e300;
    for (const auto& list : values)
        for (double v : list) {
            dataMin = std::min(dataMin, v);
            dataMax = std::max(dataMax, v);
        }

    TChart chart(nullptr);
    chart.SetBounds(0, 0, Width, Height);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    std::vector<TBarSeries*> ours;
    for (int s = 0; s < SeriesCount; ++s) {
        auto* series = new TBarSeries(&chart);
        series->SetParentChart(&chart);
        series->Marks().SetVisible(false);
        series->SetSeriesColor(ChartColor(Fills[s]));
        series->AddValueArray(values[static_cast<std::size_t>(s)]);
        ours.push_back(series);
    }

    QCustomPlot plot;
    plot.resize(Width, Height);
    // Overrides the antialiasing flags of single elements, so axes and grid are drawn aliased as
    // well.
    plot.setNotAntialiasedElements(QCP::aeAll);
    // Without the group the three series would stand on top of each other at the same keys.
    auto* group = new QCPBarsGroup(&plot);
    QVector<double> keys(PointsPerSeries);
    for (int i = 0; i < PointsPerSeries; ++i) keys[i] = i;
    for (int s = 0; s < SeriesCount; ++s) {
        auto* bars = new QCPBars(plot.xAxis, plot.yAxis);
        bars->setAntialiased(false);
        bars->setPen(QPen(Qt::black, 1));
        bars->setBrush(QColor::fromRgb(Fills[s]));
        const auto& list = values[static_cast<std::size_t>(s)];
        // The last argument promises that the keys already ascend, which spares QCustomPlot a
        // sort.
        bars->setData(keys, QVector<double>(list.begin(), list.end()), true);
        bars->setBarsGroup(group);
    }
    // Needs the data of all three series, so it follows the loop; it also stays outside the
    // measured time.
    plot.rescaleAxes();

    std::vector<double> ourTimes, peerTimes;
    std::unique_ptr<QImage> ourPicture;
    QPixmap peerPicture;
    for (int run = 0; run < Runs; ++run) {
        // The two sides alternate within a run, so a passing slowdown of the machine touches both.
        // Each picture replaces the one before, and the checks below see the last run's.
        ourTimes.push_back(benchshapes::Seconds([&] { ourPicture = chart.CreatePanelBitmap(); }));
        peerTimes.push_back(benchshapes::Seconds([&] { peerPicture = plot.toPixmap(Width, Height); }));
    }
    if (!ourPicture || peerPicture.isNull()) {
        std::printf("no picture: ours %s, peer %s\n", ourPicture ? "yes" : "no", peerPicture.isNull() ? "no" : "yes");
        return 1;
    }
    double ourMin = 1e300, ourMax = -1e300;
    for (TBarSeries* series : ours) {
        ourMin = std::min(ourMin, series->YValues()->GetMinimum());
        ourMax = std::max(ourMax, series->YValues()->GetMaximum());
    }
    double peerMin = 1e300, peerMax = -1e300;
    for (int s = 0; s < SeriesCount; ++s) {
        bool found = false;
        // Plottables are indexed in the order they were created, so s is the same series as in the
        // filling loop.
        const QCPRange range = plot.plottable(s)->getValueRange(found, QCP::sdBoth);
        if (!found) {
            std::printf("peer found no value range\n");
            return 1;
        }
        peerMin = std::min(peerMin, range.lower);
        peerMax = std::max(peerMax, range.upper);
    }
    // The peer's range of bars includes their base at 0, as ours does through the origin.
    if (ourMin != dataMin || ourMax != dataMax || peerMax != dataMax || peerMin > dataMin) {
        std::printf("ranges differ: data %g .. %g, ours %g .. %g, peer %g .. %g\n", dataMin, dataMax, ourMin, ourMax,
                    peerMin, peerMax);
        return 1;
    }
    // Turning the peer's pixmap into an image happens here, after the timing, and does not count
    // against it.
    const long ourPixels = benchbars::BarPixels(*ourPicture, {Fills[0], Fills[1], Fills[2]}),
               peerPixels = benchbars::BarPixels(peerPicture.toImage(), {Fills[0], Fills[1], Fills[2]});
    if (ourPixels == 0 || peerPixels == 0) {
        std::printf("no bars painted: ours %ld pixels, peer %ld pixels\n", ourPixels, peerPixels);
        return 1;
    }
    const double ourMedian = Median(ourTimes), peerMedian = Median(peerTimes);
    std::printf("%d bars in %d series, %d x %d: bar series %.3f s (%ld bar pixels), QCustomPlot %.3f s (%ld bar pixels), "
                "medians of %d\n",
                SeriesCount * PointsPerSeries, SeriesCount, Width, Height, ourMedian, ourPixels, peerMedian, peerPixels,
                Runs);
    // Below 1 the chart was faster than QCustomPlot.
    std::printf("ratio: %.3f\n", ourMedian / peerMedian);
    return 0;
}
