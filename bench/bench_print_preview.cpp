// The print preview of a chart of 51 fast line series of 20,000 points (fixed-seed random walks,
// no axes, legend or title) opened in its dialog and one margin changed by a step of its box;
// the peer draws the same 51 polylines with QPainter alone into pictures of the sizes the chart
// takes on the preview's paper, before and after the change. Each side is timed over both
// drawings: ours from making the dialog to the preview's first paint, then from the margin's
// change to the next paint. Both must show the same lines: in at least 90 % of the picture's
// columns the topmost and the bottommost line pixels agree within three pixels, after opening
// and after the change, else the bench fails.
// Last line: "ratio: <ours/peer>".
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchStart.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/output/widgets/DuvPrevi.h"
#include "chart/series/Series.h"

namespace {

constexpr int kSeries = 51, kPoints = 20000, kWidth = 1000, kHeight = 600;

[[noreturn]] void Fail(const std::string& why)
{
    std::printf("FAILED: %s\n", why.c_str());
    std::exit(1);
}

// Counts the preview's paints.
struct TPaints {
    int Count = 0;
    void Drawn(TObject*) { ++Count; }
};

// Runs the event loop until the preview has painted more than seen times.
void WaitForPaint(const TPaints& paints, int seen)
{
    QElapsedTimer limit;
    limit.start();
    while (paints.Count <= seen) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (limit.elapsed() > 100000) Fail("the preview never painted");
    }
}

// The topmost and bottommost pixel of each column in a line's colour, -1 without: a pixel of
// strong colour (the lines' are; paper, frame and smoothed edges are pale or grey).
std::vector<std::pair<int, int>> Envelope(const QImage& image)
{
    std::vector<std::pair<int, int>> columns(static_cast<std::size_t>(image.width()), {-1, -1});
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            if (std::max({r, g, b}) - std::min({r, g, b}) < 120) continue;
            auto& [top, bottom] = columns[static_cast<std::size_t>(x)];
            if (top < 0) top = y;
            bottom = y;
        }
    }
    return columns;
}

void Compare(const QImage& ours, const QImage& peer, const char* when)
{
    if (ours.size() != peer.size()) Fail(std::string(when) + ": the pictures differ in size");
    const auto a = Envelope(ours), b = Envelope(peer);
    int agree = 0, drawn = 0;
    for (std::size_t x = 0; x < a.size(); ++x) {
        if (a[x].first < 0 && b[x].first < 0) continue;
        ++drawn;
        if (a[x].first >= 0 && b[x].first >= 0 && std::abs(a[x].first - b[x].first) <= 3 &&
            std::abs(a[x].second - b[x].second) <= 3)
            ++agree;
    }
    if (drawn < ours.width() / 2 || agree < drawn * 9 / 10)
        Fail(std::string(when) + ": the lines agree in " + std::to_string(agree) + " of " + std::to_string(drawn) +
             " columns");
}

struct TLines {
    std::vector<std::vector<double>> Y;
    std::vector<QRgb> Colours;
    double MinY = 0, MaxY = 0;
};

// The peer: the lines scaled from the chart's plot rectangle at its own size into a picture of
// the size the chart takes on the paper.
QImage DrawPeer(const TLines& lines, const QSize& size, const TRect& plot, double sx, double sy)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(sx, sy);
    std::vector<QPointF> points(kPoints);
    const double dx = static_cast<double>(plot.Width()) / (kPoints - 1);
    const double dy = plot.Height() / (lines.MaxY - lines.MinY);
    for (std::size_t s = 0; s < lines.Y.size(); ++s) {
        painter.setPen(QPen(QColor::fromRgb(lines.Colours[s]), 0));
        for (int i = 0; i < kPoints; ++i)
            points[static_cast<std::size_t>(i)] = {plot.Left + i * dx, plot.Bottom - (lines.Y[s][static_cast<std::size_t>(i)] - lines.MinY) * dy};
        painter.drawPolyline(points.data(), kPoints);
    }
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The dialog reads and writes its placement: a settings folder of the run's own.
    QTemporaryDir settings;
    qputenv("QUELLBROOK_CONFIG_DIR", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchstart::UpToEditor();

    TLines lines;
    std::mt19937 random(20261216);
    std::normal_distribution<double> step(0, 1);
    TChart chart;
    chart.SetBounds(0, 0, kWidth, kHeight);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    chart.Title()->SetVisible(false);
    chart.SetColor(clWhite);
    for (TChartAxis* axis : {chart.LeftAxis(), chart.BottomAxis()}) axis->SetVisible(false);
    std::vector<double> xs(kPoints);
    for (int i = 0; i < kPoints; ++i) xs[static_cast<std::size_t>(i)] = i;
    lines.MinY = 1e300;
    lines.MaxY = -1e300;
    for (int s = 0; s < kSeries; ++s) {
        std::vector<double> ys(kPoints);
        double y = s * 20.0;
        for (double& v : ys) {
            y += step(random);
            v = y;
            lines.MinY = std::min(lines.MinY, v);
            lines.MaxY = std::max(lines.MaxY, v);
        }
        auto* series = new TFastLineSeries(&chart);
        series->SetParentChart(&chart);
        series->AddXYArrays(xs, ys);
        // Strong colours: a line drawn smoothed over the paper stays apart from the grey frame.
        const QColor colour = QColor::fromHsv((s * 47) % 360, 255, 220);
        series->SetSeriesColor(static_cast<TColor>(colour.red() | colour.green() << 8 | colour.blue() << 16));
        lines.Colours.push_back(colour.rgb());
        lines.Y.push_back(std::move(ys));
    }
    chart.BottomAxis()->SetMinMax(0, kPoints - 1);
    chart.LeftAxis()->SetMinMax(lines.MinY, lines.MaxY);

    // Ours: the dialog opened and painted, then the left margin a step wider.
    TPaints paints;
    QElapsedTimer clock;
    clock.start();
    TChartPreview dialog(nullptr, ChartPageNavigatorClass);
    dialog.resize(1200, 900);
    TDuvPreviewPanel& preview = dialog.Preview();
    preview.SetPanel(&chart);
    preview.OnAfterDraw = {&paints, &TPaints::Drawn};
    dialog.show();
    WaitForPaint(paints, 0);
    const double openMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const auto shot = [&] {
        const TRect r = preview.ImageRect();
        return dialog.findChild<QWidget*>("DuvPreviewPanel1")->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(r.Left, r.Top, r.Width(), r.Height());
    };
    const QImage opened = shot();
    const TRect plot = chart.ChartRect;
    auto* left = dialog.findChild<QSpinBox*>("SELeft");
    if (!left) Fail("no left margin box");
    const int seen = paints.Count;
    clock.restart();
    left->setValue(left->value() + left->singleStep());
    WaitForPaint(paints, seen);
    const double changeMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const QImage changed = shot();
    const double ours = openMs + changeMs;

    // The peer: the same lines into pictures of the same two sizes.
    const auto scales = [&](const QImage& image, double& sx, double& sy) {
        sx = static_cast<double>(image.width()) / kWidth;
        sy = static_cast<double>(image.height()) / kHeight;
    };
    double sx = 0, sy = 0, tx = 0, ty = 0;
    scales(opened, sx, sy);
    scales(changed, tx, ty);
    clock.restart();
    const QImage peerOpened = DrawPeer(lines, opened.size(), plot, sx, sy);
    const QImage peerChanged = DrawPeer(lines, changed.size(), plot, tx, ty);
    const double peer = static_cast<double>(clock.nsecsElapsed()) / 1e6;

    Compare(opened, peerOpened, "opened");
    Compare(changed, peerChanged, "after the margin's change");
    std::printf("%d series x %d points, paper pictures %dx%d and %dx%d: preview opened %.1f ms, margin changed %.1f ms; "
                "QPainter %.1f ms for both\n",
                kSeries, kPoints, opened.width(), opened.height(), changed.width(), changed.height(), openMs, changeMs, peer);
    std::printf("ratio: %.3f\n", ours / peer);
    return 0;
}
