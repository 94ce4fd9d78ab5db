// A million points (x = i, y a fixed-seed random walk) as a fast line in a 1000 x 600 RGB32 chart
// with a scroll pager (DivisionRatio 3: the overview takes the bottom 200 rows), against the same
// work in QCustomPlot: one plot with two axis rects, the main graph over the same third of the
// data and an overview graph of all points under a half-transparent QCPItemRect band. Both use
// aliased 1-pixel pens and draw the per-column envelope (our daMinMax, the peer's adaptive
// sampling). Timed: 50 steps that move the band by 1 % of the range (25 forth, 25 back), each
// followed by a full drawing of both charts (ours invalidates first: no buffer is reused).
// Both must end on the same axis range and show the same overview envelope (100 bins within 1 %
// of the line's height), else the bench fails.
// Last line: "ratio: <ours/peer>" of the median step.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <qcustomplot.h>

#include "BenchStart.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/tools/DuvScrollPagerTool.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvTools.h"

#include "BenchWalk.h"

namespace {

using namespace benchwalk;

constexpr int Points = 1000000;
constexpr int Width = 1000, Height = 600;
constexpr int OverviewTop = 400;
constexpr int Steps = 50;
constexpr QRgb LineColor = 0xFF0000FF;
constexpr TColor OurLineColor = 0xFF0000;

// The band's start after step i (25 steps forth by 1 % of the range, then 25 back).
double StepStart(double start, double step, int i) { return start + step * (i < Steps / 2 ? i + 1 : Steps - 1 - i); }

struct Overview {
    TRect rect;            // the overview's plot rectangle in the picture
    double minY = 0, maxY = 0, minX = 0, maxX = 0;
    // Pixels of the axis ends: of minX, maxX across and of minY, maxY down.
    int px0 = 0, px1 = 0, py0 = 0, py1 = 0;
};

struct Run {
    double step = 0;  // median milliseconds per step
    double minX = 0, maxX = 0;
};

Run Ours(const std::vector<double>& xs, const std::vector<double>& ys, QImage& image, Overview& overview)
{
    TChart chart;
    chart.SetBounds(0, 0, Width, Height);
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    chart.Canvas().SetBufferedDisplay(false);
    auto* series = new TFastLineSeries(&chart);
    series->SetParentChart(&chart);
    series->SetDrawAllPoints(false);
    series->SetDrawAllPointsStyle(daMinMax);
    series->LinePen().SetWidth(1);
    series->SetSeriesColor(OurLineColor);
    series->AddXYArrays(xs, ys);
    auto* pager = new TScrollPagerTool(&chart);
    pager->SetParentChart(&chart);
    pager->SetDivisionRatio(3);
    pager->SetSeries(series);
    TChart* small = pager->SubChartTChart();
    small->ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    TColorBandTool* band = pager->ColorBandTool();
    const double start = band->StartValue(), width = band->EndValue() - band->StartValue();
    const double step = (xs.back() - xs.front()) / 100;
    const TRect rect{0, 0, Width, Height};
    auto draw = [&] {
        QPainter painter(&image);
        chart.Invalidate();
        chart.DrawToCanvas(&painter, rect);
    };
    draw();
    std::vector<double> times;
    for (int i = 0; i < Steps; ++i)
        times.push_back(Milliseconds([&] {
            const double s = StepStart(start, step, i);
            band->SetStartValue(s);
            band->SetEndValue(s + width);
            draw();
        }));
    overview.rect = small->ChartRect;
    overview.minY = small->LeftAxis()->CurMinimum;
    overview.maxY = small->LeftAxis()->CurMaximum;
    overview.minX = small->BottomAxis()->CurMinimum;
    overview.maxX = small->BottomAxis()->CurMaximum;
    overview.px0 = small->BottomAxis()->CalcPosValue(overview.minX);
    overview.px1 = small->BottomAxis()->CalcPosValue(overview.maxX);
    overview.py0 = small->LeftAxis()->CalcPosValue(overview.minY);
    overview.py1 = small->LeftAxis()->CalcPosValue(overview.maxY);
    Run run{Median(times), chart.BottomAxis()->Minimum(), chart.BottomAxis()->Maximum()};
    FreeComponent(pager);
    return run;
}

Run Peer(const QVector<double>& keys, const QVector<double>& values, double start, double width, const Overview& shape,
         QImage& image)
{
    QCustomPlot plot;
    plot.resize(Width, Height);
    plot.setNotAntialiasedElements(QCP::aeAll);
    auto* small = new QCPAxisRect(&plot);
    plot.plotLayout()->addElement(1, 0, small);
    plot.plotLayout()->setRowSpacing(0);
    plot.plotLayout()->setMargins(QMargins(0, 0, 0, 0));
    // The overview row is exactly as high as ours: the rows of the layout would share the rest.
    small->setSizeConstraintRect(QCPLayoutElement::scrOuterRect);
    small->setMinimumSize(0, Height - OverviewTop);
    small->setMaximumSize(QWIDGETSIZE_MAX, Height - OverviewTop);
    // The overview's plot area where ours has it.
    small->setAutoMargins(QCP::msNone);
    small->setMargins(QMargins(shape.rect.Left, shape.rect.Top - OverviewTop, Width - shape.rect.Right,
                               Height - shape.rect.Bottom));
    QCPGraph* main = plot.addGraph();
    main->setPen(QPen(QColor::fromRgb(LineColor), 1));
    main->setData(keys, values, true);
    QCPGraph* whole = plot.addGraph(small->axis(QCPAxis::atBottom), small->axis(QCPAxis::atLeft));
    whole->setPen(QPen(QColor::fromRgb(LineColor), 1));
    whole->setData(keys, values, true);
    small->axis(QCPAxis::atBottom)->setRange(shape.minX, shape.maxX);
    small->axis(QCPAxis::atLeft)->setRange(shape.minY, shape.maxY);
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    plot.yAxis->setRange(*low, *high);
    auto* band = new QCPItemRect(&plot);
    band->setClipAxisRect(small);
    band->topLeft->setAxes(small->axis(QCPAxis::atBottom), small->axis(QCPAxis::atLeft));
    band->bottomRight->setAxes(small->axis(QCPAxis::atBottom), small->axis(QCPAxis::atLeft));
    band->setPen(Qt::NoPen);
    band->setBrush(QColor(0, 0, 255, 128));
    const double step = (keys.back() - keys.front()) / 100;
    auto draw = [&] {
        image.fill(Qt::white);
        QCPPainter painter(&image);
        plot.toPainter(&painter, Width, Height);
    };
    // The axes' ends on the same pixels as ours: each library rounds its rectangle its own way.
    draw();
    QCPAxis* x = small->axis(QCPAxis::atBottom);
    QCPAxis* y = small->axis(QCPAxis::atLeft);
    const auto off = [](int ours, double peer) { return ours - static_cast<int>(std::lround(peer)); };
    QMargins m = small->margins();
    m.setLeft(m.left() + off(shape.px0, x->coordToPixel(shape.minX)));
    m.setRight(m.right() - off(shape.px1, x->coordToPixel(shape.maxX)));
    m.setTop(m.top() + off(shape.py1, y->coordToPixel(shape.maxY)));
    m.setBottom(m.bottom() - off(shape.py0, y->coordToPixel(shape.minY)));
    small->setMargins(m);
    std::vector<double> times;
    for (int i = 0; i < Steps; ++i)
        times.push_back(Milliseconds([&] {
            const double s = StepStart(start, step, i);
            plot.xAxis->setRange(s, s + width);
            band->topLeft->setCoords(s, shape.maxY);
            band->bottomRight->setCoords(s + width, shape.minY);
            draw();
        }));
    return {Median(times), plot.xAxis->range().lower, plot.xAxis->range().upper};
}

// The line's blue, also where the band's own half-transparent blue lies over it.
bool IsLine(QRgb p) { return qRed(p) < 48 && qGreen(p) < 48 && qBlue(p) > 208; }

// Top and bottom row of the line in each column of the overview's plot area; -1 without line.
std::vector<std::pair<int, int>> ColumnSpans(const QImage& image, const TRect& r)
{
    std::vector<std::pair<int, int>> spans;
    for (int x = r.Left; x < r.Right; ++x) {
        int top = -1, bottom = -1;
        for (int y = r.Top; y < r.Bottom; ++y)
            if (IsLine(image.pixel(x, y))) {
                if (top < 0) top = y;
                bottom = y;
            }
        spans.emplace_back(top, bottom);
    }
    return spans;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchstart::UpToOutput();
    DuvToolsInitialization();
    DuvSubChartInitialization();
    DuvScrollPagerToolInitialization();

    std::vector<double> xs, ys;
    RandomWalk(Points, xs, ys);
    const QVector<double> keys(xs.begin(), xs.end()), values(ys.begin(), ys.end());

    QImage ourImage(Width, Height, QImage::Format_RGB32), peerImage(Width, Height, QImage::Format_RGB32);
    Overview shape;
    const Run ours = Ours(xs, ys, ourImage, shape);
    const double span = xs.back() - xs.front();
    const double start = xs.front() + span * 0.33333333333333333334;
    const Run peer = Peer(keys, values, start, span - 2 * span * 0.33333333333333333334, shape, peerImage);

    if (std::getenv("QB_BENCH_PICTURES")) {
        ourImage.save("bench_scroll_pager_ours.png");
        peerImage.save("bench_scroll_pager_peer.png");
    }
    if (std::abs(ours.minX - peer.minX) > 1e-6 * span || std::abs(ours.maxX - peer.maxX) > 1e-6 * span)
        Fail("the axis ranges differ: ours " + std::to_string(ours.minX) + " .. " + std::to_string(ours.maxX) +
             ", peer " + std::to_string(peer.minX) + " .. " + std::to_string(peer.maxX));
    // The overview strips compared as the line benchmarks compare plots: the per-column envelope
    // in 100 bins. Both reduce each column to its span but join neighbouring columns differently,
    // so single columns differ by a few pixels; the share of columns within 1 pixel is printed.
    const QRect strip(shape.rect.Left, shape.rect.Top, shape.rect.Right - shape.rect.Left,
                      shape.rect.Bottom - shape.rect.Top);
    const Envelope ourEnvelope = EnvelopeOf(ourImage.copy(strip), IsLine, 100);
    const Envelope peerEnvelope = EnvelopeOf(peerImage.copy(strip), IsLine, 100);
    if (peerEnvelope.top.empty()) Fail("the peer drew no overview line");
    if (ourEnvelope.top.empty()) Fail("our overview drew no line");
    const double difference = EnvelopeDifference(ourEnvelope, peerEnvelope);
    if (difference > 0.01) Fail("the overview envelopes differ by " + std::to_string(difference) + " of the line's height");
    const auto ourSpans = ColumnSpans(ourImage, shape.rect), peerSpans = ColumnSpans(peerImage, shape.rect);
    int agree = 0;
    for (std::size_t i = 0; i < ourSpans.size(); ++i)
        agree += std::abs(ourSpans[i].first - peerSpans[i].first) <= 1 &&
                 std::abs(ourSpans[i].second - peerSpans[i].second) <= 1;
    const double share = static_cast<double>(agree) / static_cast<double>(ourSpans.size());

    std::printf("%d points, %d band steps in %d x %d, overview envelopes agree within %.3f (columns within 1 pixel "
                "%.1f %%): median step ours %.2f ms, QCustomPlot %.2f ms\n",
                Points, Steps, Width, Height, difference, share * 100, ours.step, peer.step);
    std::printf("ratio: %.3f\n", ours.step / peer.step);
    return 0;
}
