// 1,000,000 price bars (a fixed-seed random walk; each open is the previous close, high and low
// beyond both by a random amount) drawn as flat candle sticks into a 1000 x 600 RGB32 picture on
// the aliased canvas, against QCustomPlot's financial plottable with the same two colours, aliased
// drawing, the same plot rectangle and the same axis ranges. The first drawing after setting the
// data is timed cold, then the median of ten full redraws (ours invalidated first, reusing no
// buffer; the peer replots). Both pictures must show the same price envelope: in at least 99 % of
// the plot's pixel columns the topmost and bottommost candle pixels agree within two pixels.
//
// Where a bar lands: both sides map a value to the same exact position in the same rectangle. Ours
// rounds it to a pixel and draws the wick in that column and a body two pixels wide over the
// columns either side. The peer draws from the exact position: its lines rounded to the nearest
// pixel, its rectangle edges rounded down. For every bar whose position has a fraction of one
// half or more its body therefore stands one column left of its wick, and a body edge at a
// fraction of a row leaves a pixel in the next column; there are about a thousand bars a column,
// so those stray pixels show bars far along the walk. The peer therefore gets every bar at the
// pixel ours rounds it to (moved by under half a pixel), and it still draws all of them. At a
// body one pixel wide the two can never match: the peer centres it on the position, ours adds
// its second pixel on the right of the wick.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cmath>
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
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series-ext/CandleCh.h"

namespace {
constexpr int Bars = 1000000, Width = 1000, Height = 600, Runs = 10, CandlePixels = 2;
const QRgb Up = qRgb(0, 160, 0), Down = qRgb(200, 0, 0);

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

TColor ChartColor(QRgb rgb) { return static_cast<TColor>(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16); }

bool IsCandle(QRgb p)
{
    p |= 0xFF000000u;
    return p == Up || p == Down;
}

// The topmost and bottommost candle pixel of a column; -1 and -1 without one.
std::pair<int, int> Extent(const QImage& image, int x)
{
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        if (IsCandle(image.pixel(x, y))) {
            if (top < 0) top = y;
            bottom = y;
        }
    return {top, bottom};
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchstart::UpToSeries();

    benchbars::TBars bars = benchbars::RandomWalkBars(Bars);
    const std::vector<double>&keys = bars.Keys, &open = bars.Open, &high = bars.High, &low = bars.Low, &close = bars.Close;
    const double lowest = *std::min_element(low.begin(), low.end());
    const double highest = *std::max_element(high.begin(), high.end());

    TChart chart(nullptr);
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    chart.SetBounds(0, 0, Width, Height);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    chart.BottomAxis()->Grid()->SetVisible(false);
    chart.LeftAxis()->Grid()->SetVisible(false);
    auto* candles = new TCandleSeries(&chart);
    candles->SetParentChart(&chart);
    candles->Marks().SetVisible(false);
    candles->SetAutoSize(false);
    candles->SetCandleWidth(CandlePixels);
    candles->SetUpCloseColor(ChartColor(Up));
    candles->SetDownCloseColor(ChartColor(Down));
    candles->SetBorderColor(cbSameAsCandle);
    candles->SetHighLowColor(cbSameAsCandle);
    chart.BottomAxis()->SetMinMax(-0.5, Bars - 0.5);
    chart.LeftAxis()->SetMinMax(lowest, highest);

    QCustomPlot plot;
    plot.resize(Width, Height);
    plot.setNotAntialiasedElements(QCP::aeAll);
    plot.xAxis->grid()->setVisible(false);
    plot.yAxis->grid()->setVisible(false);
    auto* financial = new QCPFinancial(plot.xAxis, plot.yAxis);
    financial->setChartStyle(QCPFinancial::csCandlestick);
    financial->setWidthType(QCPFinancial::wtAbsolute);
    financial->setWidth(CandlePixels);
    financial->setTwoColored(true);
    financial->setAntialiased(false);
    financial->setBrushPositive(QColor::fromRgb(Up));
    financial->setBrushNegative(QColor::fromRgb(Down));
    financial->setPenPositive(QPen(QColor::fromRgb(Up)));
    financial->setPenNegative(QPen(QColor::fromRgb(Down)));
    plot.xAxis->setRange(-0.5, Bars - 0.5);
    plot.yAxis->setRange(lowest, highest);

    std::unique_ptr<QImage> ours;
    QPixmap peer;
    candles->SuspendUpdates();
    for (int i = 0; i < Bars; ++i) candles->AddCandle(keys[i], open[i], high[i], low[i], close[i]);
    candles->ResumeUpdates();
    const double ourFirst = benchshapes::Seconds([&] { ours = chart.CreatePanelBitmap(); });
    // The same plot rectangle on both sides, so a pixel column holds the same bars. The peer puts
    // its lowest value on the last row inside its rectangle and its highest one row above it, ours
    // on the rectangle's bottom edge and on its top row: its rectangle sits one row lower.
    const TRect& plotRect = chart.ChartRect;
    plot.axisRect()->setAutoMargins(QCP::msNone);
    plot.axisRect()->setMargins(
        QMargins(plotRect.Left, plotRect.Top + 1, Width - plotRect.Right, Height - plotRect.Bottom - 1));
    // Each bar a quarter pixel right of and below the corner of the pixel ours rounds it to, in the
    // peer's mappings (key = lower + (pixel - left) * range / width, value = lower + (bottom -
    // pixel) * range / height of its rectangle): the peer rounds its lines to the nearest pixel and
    // its rectangle edges down, and both then give that pixel.
    const double keysPerPixel = static_cast<double>(Bars) / (plotRect.Right - plotRect.Left);
    const double valuesPerPixel = (highest - lowest) / (plotRect.Bottom - plotRect.Top);
    const TChartAxis* across = chart.BottomAxis();
    const TChartAxis* up = chart.LeftAxis();
    auto peerKey = [&](double key) { return -0.5 + (across->CalcXPosValue(key) + 0.25 - plotRect.Left) * keysPerPixel; };
    auto peerValue = [&](double value) { return lowest + (plotRect.Bottom - up->CalcPosValue(value) - 0.25) * valuesPerPixel; };
    QVector<double> peerKeys(Bars), peerOpen(Bars), peerHigh(Bars), peerLow(Bars), peerClose(Bars);
    for (int i = 0; i < Bars; ++i) {
        peerKeys[i] = peerKey(keys[i]);
        peerOpen[i] = peerValue(open[i]);
        peerHigh[i] = peerValue(high[i]);
        peerLow[i] = peerValue(low[i]);
        peerClose[i] = peerValue(close[i]);
    }
    financial->setData(peerKeys, peerOpen, peerHigh, peerLow, peerClose, true);
    const double peerFirst = benchshapes::Seconds([&] { peer = plot.toPixmap(Width, Height); });
    std::vector<double> ourTimes, peerTimes;
    for (int run = 0; run < Runs; ++run) {
        ourTimes.push_back(benchshapes::Seconds([&] {
            chart.Invalidate();
            ours = chart.CreatePanelBitmap();
        }));
        peerTimes.push_back(benchshapes::Seconds([&] { peer = plot.toPixmap(Width, Height); }));
    }
    if (!ours || peer.isNull() || candles->PointCount() != Bars || financial->data()->size() != Bars) {
        std::printf("no picture or missing bars: ours %d bars, peer %d bars\n", candles->PointCount(),
                    financial->data()->size());
        return 1;
    }

    // Column by column across the plot rectangle, the same pixel column and rows on both sides.
    const QImage ourImage = ours->convertToFormat(QImage::Format_RGB32);
    const QImage peerImage = peer.toImage().convertToFormat(QImage::Format_RGB32);
    int columns = 0, agreeing = 0;
    for (int x = plotRect.Left; x < plotRect.Right; ++x) {
        const auto [ourTop, ourBottom] = Extent(ourImage, x);
        const auto [peerTop, peerBottom] = Extent(peerImage, x);
        if (ourTop < 0 && peerTop < 0) continue;
        ++columns;
        if (ourTop >= 0 && peerTop >= 0 && std::abs(peerTop - ourTop) <= 2 && std::abs(peerBottom - ourBottom) <= 2)
            ++agreeing;

    }
    const double ourMedian = Median(ourTimes), peerMedian = Median(peerTimes);
    std::printf("%d candles, %d x %d: candle series first %.3f s, redraw %.3f s; QCustomPlot first %.3f s, redraw "
                "%.3f s; envelopes agree in %d of %d columns; medians of %d\n",
                Bars, Width, Height, ourFirst, ourMedian, peerFirst, peerMedian, agreeing, columns, Runs);
    if (columns == 0 || agreeing * 100 < columns * 99) {
        std::printf("price envelopes differ: %d of %d columns agree\n", agreeing, columns);
        return 1;
    }
    std::printf("ratio: %.3f\n", ourMedian / peerMedian);
    return 0;
}
