// A colour band dragged across a 1000 x 600 2D chart of one fast line of a million points (x = i,
// y a fixed-seed random walk), axes fixed to the data, on the smooth canvas a new chart takes by
// default, in a widget under the offscreen platform; against QCustomPlot with the same graph on
// its main layer and a half transparent red rectangle on a buffered "band" layer above it. Ours:
// the band in front of the series, half transparent red, no edge pen. Both are drawn once before
// timing. Then the mouse takes the band at its middle and drags it over 2000 positions left and
// right across the plot area, each move handled and followed by rendering the widget into a
// 1000 x 600 picture (QWidget::render); the peer moves its rectangle to the key range ours holds
// after the same move and replots the band layer. Median per move.
// Afterwards both pictures must show the band over the same columns (within one pixel) and the
// peer's band must show; else the bench fails. Last line: "ratio: <ours/peer>".
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <qcustomplot.h>

#include "BenchLayers.h"
#include "BenchStart.h"
#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsColorLine.h"

#include "BenchWalk.h"

namespace {

using namespace benchwalk;

constexpr int Points = 1000000;
constexpr int Width = 1000, Height = 600;
constexpr int Moves = 2000;
constexpr double BandWidth = 60000;  // in x

// Where the mouse goes: from the band's middle, swinging left and right within the plot area.
std::vector<int> Path(const QRect& area, int start)
{
    std::vector<int> path;
    const int reach = std::min(start - area.left(), area.right() - start) - 2;
    for (int i = 1; i <= Moves; ++i) path.push_back(start + static_cast<int>(reach * std::sin(i * 0.01)));
    return path;
}

void Send(QWidget& widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The first and the last column of the reddish run in a row: the band's edges there.
void BandColumns(const QImage& image, int row, int& first, int& last)
{
    first = last = -1;
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
    for (int x = 0; x < image.width(); ++x) {
        const QRgb p = line[x];
        if (qRed(p) > 200 && qGreen(p) > 80 && qGreen(p) < 180 && qBlue(p) > 80 && qBlue(p) < 180) {
            if (first < 0) first = x;
            last = x;
        }
    }
}

class TOurs {
public:
    TOurs(const std::vector<double>& xs, const std::vector<double>& ys, double minY, double maxY)
    {
        series = benchlayers::WalkChart(chart, Width, Height, xs, ys, minY, maxY, clBlue);
        band = new TColorBandTool(&chart);
        band->SetParentChart(&chart);
        band->SetAxis(chart.BottomAxis());
        band->SetDrawBehind(false);
        band->SetColor(clRed);
        band->SetTransparency(50);
        band->Pen().SetVisible(false);
        const double middle = (xs.front() + xs.back()) / 2;
        band->SetStartValue(middle - BandWidth / 2);
        band->SetEndValue(middle + BandWidth / 2);
        host = std::make_unique<TDuvPanelHost>(chart);
        host->resize(Width, Height);
        host->show();
        QApplication::processEvents();
    }
    ~TOurs()
    {
        host.reset();
        band->Free();
        series->SetParentChart(nullptr);
    }
    bool Smooth() const { return dynamic_cast<TGDIPlusCanvas*>(&chart.Canvas()) != nullptr; }
    QRect PlotArea() const { return benchlayers::PlotAreaOf(chart); }
    int Middle() const { return chart.BottomAxis()->CalcPosValue((band->StartValue() + band->EndValue()) / 2); }
    // The band's key range after each move, for the peer.
    double Run(const std::vector<int>& path, int y, QImage& image, std::vector<std::pair<double, double>>& ranges)
    {
        chart.Invalidate();
        host->render(&image);
        Send(*host, QEvent::MouseButtonPress, {Middle(), y}, Qt::LeftButton, Qt::LeftButton);
        std::vector<double> times;
        for (int x : path) {
            times.push_back(Milliseconds([&] {
                Send(*host, QEvent::MouseMove, {x, y}, Qt::NoButton, Qt::LeftButton);
                host->render(&image);
            }));
            ranges.emplace_back(band->StartValue(), band->EndValue());
        }
        Send(*host, QEvent::MouseButtonRelease, {path.back(), y}, Qt::LeftButton, Qt::NoButton);
        return Median(times);
    }

    TChart chart;
    TFastLineSeries* series = nullptr;
    TColorBandTool* band = nullptr;
    std::unique_ptr<TDuvPanelHost> host;
};

class TPeer {
public:
    TPeer(const QVector<double>& keys, const QVector<double>& values, double minY, double maxY, const QRect& area)
    {
        layer = benchlayers::WalkPlot(plot, Width, Height, area, keys, values, minY, maxY, QColor(0, 0, 0xFF), "band");
        rect = new QCPItemRect(&plot);
        rect->setLayer(layer);
        rect->setPen(Qt::NoPen);
        rect->setBrush(QColor(255, 0, 0, 128));
        rect->setClipToAxisRect(true);
        plot.show();
        plot.replot();
        QApplication::processEvents();
    }
    QRect PlotArea() const { return plot.axisRect()->rect(); }
    void Place(double start, double end)
    {
        // Beyond the value range on both sides: the axis rectangle clips it to the plot's height.
        const QCPRange values = plot.yAxis->range();
        rect->topLeft->setCoords(start, values.upper + values.size());
        rect->bottomRight->setCoords(end, values.lower - values.size());
    }
    double Run(const std::vector<int>& path, int y, QImage& image, const std::vector<std::pair<double, double>>& ranges)
    {
        Place(ranges.front().first, ranges.front().second);
        plot.replot();
        plot.render(&image);
        std::vector<double> times;
        for (std::size_t i = 0; i < path.size(); ++i)
            times.push_back(Milliseconds([&] {
                Send(plot, QEvent::MouseMove, {path[i], y}, Qt::NoButton, Qt::LeftButton);
                Place(ranges[i].first, ranges[i].second);
                layer->replot();
                plot.render(&image);
            }));
        return Median(times);
    }

    QCustomPlot plot;
    QCPLayer* layer = nullptr;
    QCPItemRect* rect = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchstart::UpToTools();

    benchlayers::TSideBySide<TOurs, TPeer> sides(Points);
    TOurs& ours = sides.Ours;
    TPeer& peer = sides.Peer;
    const QRect area = sides.Area;
    if (!ours.Smooth()) Fail("a new chart does not draw on the smooth canvas");
    const int y = area.top() + area.height() / 2;
    const std::vector<int> path = Path(area, ours.Middle());

    QImage ourImage(Width, Height, QImage::Format_RGB32), peerImage(Width, Height, QImage::Format_RGB32);
    std::vector<std::pair<double, double>> ranges;
    const double ourTime = ours.Run(path, y, ourImage, ranges);
    if (ranges.size() != path.size() || ranges.front() == ranges.back())
        Fail("our band did not follow the mouse");
    const double peerTime = peer.Run(path, y, peerImage, ranges);
    if (std::getenv("QB_BENCH_PICTURES")) {
        ourImage.save("bench_color_band_drag_ours.png");
        peerImage.save("bench_color_band_drag_peer.png");
    }
    // A row near the top, which the walk rarely reaches: the band shows over the background there.
    const int row = area.top() + 3;
    int ourFirst = -1, ourLast = -1, peerFirst = -1, peerLast = -1;
    BandColumns(peerImage, row, peerFirst, peerLast);
    BandColumns(ourImage, row, ourFirst, ourLast);
    if (peerFirst < 0) Fail("the peer shows no band");
    if (ourFirst < 0) Fail("our chart shows no band");
    if (std::abs(ourFirst - peerFirst) > 1 || std::abs(ourLast - peerLast) > 1)
        Fail("band over columns " + std::to_string(ourFirst) + ".." + std::to_string(ourLast) + ", the peer's over " +
             std::to_string(peerFirst) + ".." + std::to_string(peerLast));
    std::printf("band dragged over %d moves, last over columns %d..%d; median per move ours %.3f ms, QCustomPlot "
                "%.3f ms (%.3f)\n",
                Moves, ourFirst, ourLast, ourTime, peerTime, ourTime / peerTime);
    std::printf("ratio: %.3f\n", ourTime / peerTime);
    return 0;
}
