// A million points (x = i, y a fixed-seed random walk) as a fast line in a 1000 x 600 RGB32 chart
// with a scroll pager (DivisionRatio 3: the overview takes the bottom 200 rows), against the same
// work in QCustomPlot: one plot with two axis rects, the main graph over the same third of the
// data and an overview graph of all points under a half-transparent QCPItemRect band. Both use
// aliased 1-pixel pens and draw the per-column envelope (our daMinMax, the peer's adaptive
// sampling). Timed: 50 steps that move the band by 1 % of the range (25 forth, 25 back), each
// followed by a full drawing of both charts (ours invalidates first: no buffer is reused).
// Both must end on the same axis range, and the overview line's top and bottom pixel must agree
// within 1 pixel in at least 99 % of the overview's columns, read from both pictures (how a
// column may differ where the two join neighbouring columns is said at ColumnsAgree), else the
// bench fails.
// Last line: "ratio: <ours/peer>" of the median step.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <qcustomplot.h>

#include "BenchFloor.h"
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
    // The columns of the band's edge lines, which cover our line there.
    int edge0 = 0, edge1 = 0;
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
    overview.edge0 = small->BottomAxis()->CalcPosValue(band->StartValue());
    overview.edge1 = small->BottomAxis()->CalcPosValue(band->EndValue());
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
    // The peer gathers a column's points from the column's left edge (its pixels are not
    // rounded), ours around the column's middle: its overview axis moves by half a column, so
    // that both reduce the same points into each column.
    draw();
    const double a = x->coordToPixel(shape.minX), b = x->coordToPixel(shape.maxX);
    const double perPixel = (shape.maxX - shape.minX) / (shape.px1 - shape.px0);
    const double lower = shape.minX - (shape.px0 + 0.5 - a) * perPixel;
    x->setRange(lower, lower + perPixel * (b - a));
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

struct Agreement {
    int lined = 0;      // columns compared
    int agreeing = 0;   // of them, agreeing
    int strict = 0;     // of them, agreeing without a join told apart
};

// Each column's top and bottom pixel, compared within 1 pixel. Both libraries draw a column's
// own span whole and leave it from its top, but enter the next column differently (we at its
// first point, the peer at its bottom), so the connecting segment, half of which lies in each
// column, may reach a few pixels farther in one picture than in the other. Where one picture
// reaches farther, the column still agrees when that reach ends within the neighbouring column's
// line in the same picture: a connector goes no farther. A point left out or drawn in a wrong
// place still fails: it stands out of its neighbours too. The columns under the band's edge
// lines, which cover our line, are not compared.
Agreement ColumnsAgree(const std::vector<std::pair<int, int>>& ours, const std::vector<std::pair<int, int>>& peer,
                       const std::vector<int>& skipped)
{
    const auto top = [](const std::vector<std::pair<int, int>>& s, std::size_t i) { return s[i].first; };
    const auto bottom = [](const std::vector<std::pair<int, int>>& s, std::size_t i) { return s[i].second; };
    // How far up (down) the neighbours of column i reach in one picture; a column without line
    // reaches nowhere.
    const auto neighbourTop = [&](const std::vector<std::pair<int, int>>& s, std::size_t i) {
        int reach = INT_MAX;
        if (i > 0 && top(s, i - 1) >= 0) reach = std::min(reach, top(s, i - 1));
        if (i + 1 < s.size() && top(s, i + 1) >= 0) reach = std::min(reach, top(s, i + 1));
        return reach;
    };
    const auto neighbourBottom = [&](const std::vector<std::pair<int, int>>& s, std::size_t i) {
        int reach = -1;
        if (i > 0) reach = std::max(reach, bottom(s, i - 1));
        if (i + 1 < s.size()) reach = std::max(reach, bottom(s, i + 1));
        return reach;
    };
    Agreement a;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (std::find(skipped.begin(), skipped.end(), static_cast<int>(i)) != skipped.end()) continue;
        if (top(ours, i) < 0 && top(peer, i) < 0) continue;
        ++a.lined;
        if (top(ours, i) < 0 || top(peer, i) < 0) continue;
        const bool topsClose = std::abs(top(ours, i) - top(peer, i)) <= 1;
        const bool bottomsClose = std::abs(bottom(ours, i) - bottom(peer, i)) <= 1;
        a.strict += topsClose && bottomsClose;
        // The picture reaching higher (lower) must stay within its own neighbours' reach.
        const bool topsJoin = topsClose || (top(ours, i) < top(peer, i) ? top(ours, i) >= neighbourTop(ours, i)
                                                                        : top(peer, i) >= neighbourTop(peer, i));
        const bool bottomsJoin = bottomsClose || (bottom(ours, i) > bottom(peer, i) ? bottom(ours, i) <= neighbourBottom(ours, i)
                                                                                     : bottom(peer, i) <= neighbourBottom(peer, i));
        a.agreeing += topsJoin && bottomsJoin;
    }
    return a;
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
    const auto ourSpans = ColumnSpans(ourImage, shape.rect), peerSpans = ColumnSpans(peerImage, shape.rect);
    const Agreement agreement = ColumnsAgree(ourSpans, peerSpans, {shape.edge0 - shape.rect.Left, shape.edge1 - shape.rect.Left});
    if (agreement.lined == 0) Fail("the overviews show no line");
    const double share = static_cast<double>(agreement.agreeing) / agreement.lined;
    if (share < 0.99)
        Fail("the overview lines agree within 1 pixel in " + std::to_string(share * 100) + " % of the columns");
    std::printf("%d points, %d band steps in %d x %d, overview columns agreeing within 1 pixel %.1f %% (%.1f %% without "
                "telling joins apart): median step ours %.2f ms, QCustomPlot %.2f ms\n",
                Points, Steps, Width, Height, share * 100, 100.0 * agreement.strict / agreement.lined, ours.step, peer.step);
    // A step reads every point for the overview and a third of them for the main chart, and
    // writes the picture.
    benchfloor::Print("a step", Points * 16.0 * 4 / 3, Width * Height * 4.0, ours.step / 1e3);
    std::printf("ratio: %.3f\n", ours.step / peer.step);
    return 0;
}
