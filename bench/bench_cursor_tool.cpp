// A cross-hair following the mouse over a 1000 x 600 2D chart of one fast line of a million
// points (x = i, y a fixed-seed random walk), axes fixed to the data, aliased 1-pixel pens, in a
// widget under the offscreen platform, against QCustomPlot with the same graph on its main layer
// and a buffered "cursor" layer above it. Both are drawn once before timing. Then 2000 mouse
// positions across the plot area, each handled and followed by rendering the widget into a
// 1000 x 600 picture (QWidget::render); median per move, in two cases:
//   (a) free cross-hair: ours follows the mouse (both lines, no snap); the peer moves two straight
//       line items on the cursor layer to the mouse's coordinates and replots that layer;
//   (b) snapping: ours snaps by X to the series; the peer moves a cross-hair tracer on its graph
//       (no interpolation) to the mouse's key and replots the cursor layer.
// Both cases run on our plain canvas, on the smooth canvas a new chart takes by default and on
// the anti-aliased canvas; each against the peer run again beside it.
// After each case both pictures must show the cross-hair on the same pixel column and row (within
// one pixel), and in (b) on the same point index; else, or when the peer fails, the bench fails.
// Last line: "ratio: <ours/peer>" of the worst case.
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
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/tools/DuvAntiAlias.h"
#include "chart/tools/DuvCursorTool.h"

#include "BenchWalk.h"

namespace {

using namespace benchwalk;

constexpr int Points = 1000000;
constexpr int Width = 1000, Height = 600;
constexpr int Moves = 2000;
constexpr QRgb CrossColor = 0xFF00C000;

enum class TCanvasKind { Plain, Smooth, AntiAliased };

const char* CanvasName(TCanvasKind kind)
{
    switch (kind) {
    case TCanvasKind::Plain: return "plain canvas";
    case TCanvasKind::Smooth: return "smooth canvas";
    case TCanvasKind::AntiAliased: return "anti-aliased canvas";
    }
    return "";
}

struct TResult {
    double Median = 0;
    int Column = -1, Row = -1;  // of the cross-hair in the last picture
    int Index = -1;             // the point snapped to
};

// The mouse positions: left to right across the plot area, up and down within it.
std::vector<QPoint> Path(const QRect& area)
{
    std::vector<QPoint> path;
    for (int i = 0; i < Moves; ++i) {
        const double t = (i + 0.5) / Moves;
        const int x = area.left() + 2 + static_cast<int>(t * (area.width() - 5));
        const int y = area.top() + area.height() / 2 + static_cast<int>((area.height() / 2 - 3) * std::sin(t * 37.0));
        path.push_back({x, y});
    }
    return path;
}

void Move(QWidget& widget, const QPoint& at)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The column and the row holding most cross-hair pixels.
void FindCross(const QImage& image, int& column, int& row)
{
    std::vector<int> columns(static_cast<std::size_t>(image.width())), rows(static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000) == CrossColor) {
                ++columns[static_cast<std::size_t>(x)];
                ++rows[static_cast<std::size_t>(y)];
            }
    }
    column = static_cast<int>(std::max_element(columns.begin(), columns.end()) - columns.begin());
    row = static_cast<int>(std::max_element(rows.begin(), rows.end()) - rows.begin());
    if (columns[static_cast<std::size_t>(column)] < 20) column = -1;
    if (rows[static_cast<std::size_t>(row)] < 20) row = -1;
}

class TOurs {
public:
    TOurs(const std::vector<double>& xs, const std::vector<double>& ys, double minY, double maxY)
    {
        chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
        series = benchlayers::WalkChart(chart, Width, Height, xs, ys, minY, maxY, clRed);
        cursor = new TCursorTool(&chart);
        cursor->SetParentChart(&chart);
        cursor->SetFollowMouse(true);
        cursor->Pen().SetColor(0x00C000);  // green, as 0xBBGGRR
        host = std::make_unique<TDuvPanelHost>(chart);
        host->resize(Width, Height);
        host->show();
        QApplication::processEvents();
    }
    ~TOurs()
    {
        host.reset();
        cursor->Free();
        series->SetParentChart(nullptr);
    }
    QRect PlotArea() const { return benchlayers::PlotAreaOf(chart); }
    // The key our chart reads at a mouse position: the peer's tracer is given the same.
    double KeyAt(int x) const { return chart.BottomAxis()->CalcPosPoint(x); }
    void UseCanvas(TCanvasKind kind)
    {
        if (kind == TCanvasKind::Plain) chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
        if (kind == TCanvasKind::Smooth) chart.ReplaceCanvas(std::make_unique<TGDIPlusCanvas>(), "TGDIPlusCanvas");
        if (kind == TCanvasKind::AntiAliased)
            chart.ReplaceCanvas(std::make_unique<TAntiAliasCanvas>(), "TAntiAliasCanvas");
        chart.Invalidate();
        QApplication::processEvents();
    }
    TResult Run(bool snap, const std::vector<QPoint>& path, QImage& image)
    {
        cursor->SetSeries(snap ? series : nullptr);
        cursor->SetSnap(snap);
        cursor->SetSnapStyle(ssVertical);
        chart.Invalidate();
        host->render(&image);
        std::vector<double> times;
        for (const QPoint& at : path)
            times.push_back(Milliseconds([&] {
                Move(*host, at);
                host->render(&image);
            }));
        TResult r;
        r.Median = Median(times);
        FindCross(image, r.Column, r.Row);
        if (snap) r.Index = static_cast<int>(std::lround(cursor->XValue()));
        return r;
    }

    TChart chart;
    TFastLineSeries* series = nullptr;
    TCursorTool* cursor = nullptr;
    std::unique_ptr<TDuvPanelHost> host;
};

class TPeer {
public:
    // The axis rectangle is given ours, so both map values to the same pixels.
    TPeer(const QVector<double>& keys, const QVector<double>& values, double minY, double maxY, const QRect& area)
    {
        layer = benchlayers::WalkPlot(plot, Width, Height, area, keys, values, minY, maxY, QColor(0xFF, 0, 0), "cursor");
        graph = plot.graph(0);
        const QPen pen(QColor::fromRgb(CrossColor), 1);
        vertical = new QCPItemStraightLine(&plot);
        horizontal = new QCPItemStraightLine(&plot);
        tracer = new QCPItemTracer(&plot);
        for (QCPAbstractItem* item : {static_cast<QCPAbstractItem*>(vertical), static_cast<QCPAbstractItem*>(horizontal),
                                      static_cast<QCPAbstractItem*>(tracer)})
            item->setLayer(layer);
        vertical->setPen(pen);
        horizontal->setPen(pen);
        tracer->setPen(pen);
        tracer->setStyle(QCPItemTracer::tsCrosshair);
        tracer->setGraph(graph);
        tracer->setInterpolating(false);
        plot.show();
        plot.replot();
        QApplication::processEvents();
    }
    QRect PlotArea() const { return plot.axisRect()->rect(); }
    TResult Run(bool snap, const std::vector<QPoint>& path, const std::vector<double>& keys, QImage& image)
    {
        vertical->setVisible(!snap);
        horizontal->setVisible(!snap);
        tracer->setVisible(snap);
        plot.replot();
        plot.render(&image);
        std::vector<double> times;
        for (std::size_t i = 0; i < path.size(); ++i)
            times.push_back(Milliseconds([&] {
                const QPoint& at = path[i];
                Move(plot, at);
                const double key = plot.xAxis->pixelToCoord(at.x()), value = plot.yAxis->pixelToCoord(at.y());
                if (snap) {
                    // The key our chart read there: both look for the nearest point to one key.
                    tracer->setGraphKey(keys[i]);
                } else {
                    vertical->point1->setCoords(key, 0);
                    vertical->point2->setCoords(key, 1);
                    horizontal->point1->setCoords(0, value);
                    horizontal->point2->setCoords(1, value);
                }
                layer->replot();
                plot.render(&image);
            }));
        TResult r;
        r.Median = Median(times);
        FindCross(image, r.Column, r.Row);
        if (snap) {
            tracer->updatePosition();
            r.Index = static_cast<int>(std::lround(tracer->position->key()));
        }
        return r;
    }

    QCustomPlot plot;
    QCPGraph* graph = nullptr;
    QCPLayer* layer = nullptr;
    QCPItemStraightLine* vertical = nullptr;
    QCPItemStraightLine* horizontal = nullptr;
    QCPItemTracer* tracer = nullptr;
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
    const std::vector<QPoint> path = Path(area);
    std::vector<double> pathKeys;
    for (const QPoint& at : path) pathKeys.push_back(ours.KeyAt(at.x()));

    double worst = 0;
    for (TCanvasKind kind : {TCanvasKind::Plain, TCanvasKind::Smooth, TCanvasKind::AntiAliased}) {
        ours.UseCanvas(kind);
        for (bool snap : {false, true}) {
            QImage ourImage(Width, Height, QImage::Format_RGB32), peerImage(Width, Height, QImage::Format_RGB32);
            const TResult peerResult = peer.Run(snap, path, pathKeys, peerImage);
            const TResult ourResult = ours.Run(snap, path, ourImage);
            const std::string name =
                std::string(snap ? "(b) snapping" : "(a) free cross-hair") + ", " + CanvasName(kind);
            if (std::getenv("QB_BENCH_PICTURES")) {
                ourImage.save(QString("bench_cursor_tool_ours_%1_%2.png").arg(static_cast<int>(kind)).arg(snap));
                peerImage.save(QString("bench_cursor_tool_peer_%1_%2.png").arg(static_cast<int>(kind)).arg(snap));
            }
            if (peerResult.Column < 0 || peerResult.Row < 0) Fail(name + ": the peer shows no cross-hair");
            if (ourResult.Column < 0 || ourResult.Row < 0) Fail(name + ": our chart shows no cross-hair");
            if (std::abs(ourResult.Column - peerResult.Column) > 1 || std::abs(ourResult.Row - peerResult.Row) > 1)
                Fail(name + ": cross-hair at " + std::to_string(ourResult.Column) + "," +
                     std::to_string(ourResult.Row) + ", peer's at " + std::to_string(peerResult.Column) + "," +
                     std::to_string(peerResult.Row));
            if (snap && ourResult.Index != peerResult.Index)
                Fail("snapped to point " + std::to_string(ourResult.Index) + ", the peer to " +
                     std::to_string(peerResult.Index));
            std::printf("%s: %d moves, cross-hair at column %d row %d%s; median per move ours %.3f ms, QCustomPlot "
                        "%.3f ms (%.3f)\n",
                        name.c_str(), Moves, ourResult.Column, ourResult.Row,
                        snap ? (" point " + std::to_string(ourResult.Index)).c_str() : "", ourResult.Median,
                        peerResult.Median, ourResult.Median / peerResult.Median);
            worst = std::max(worst, ourResult.Median / peerResult.Median);
        }
    }
    std::printf("ratio: %.3f\n", worst);
    return 0;
}
