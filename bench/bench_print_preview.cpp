// The print preview of a chart of 51 fast line series of 20,000 points (fixed-seed random walks,
// no axes, legend or title) opened in its dialog, then its left margin and its top margin widened
// a step each in their boxes, against QPainter alone drawing the same lines into pictures of the
// sizes the chart takes on the preview's paper after each of the three.
// Ours is timed from making the dialog to the preview's first paint, then from each margin's
// change to the next paint. Opening must draw the chart once and a step at most once, else the
// bench fails (the left step keeps the height, which sets the drawing's resolution here, so the
// preview only stretches its drawing anew; the top step draws it again). The chart draws as the
// program's charts do: smoothed, each fast line segment by segment (the series' default style),
// so the peer draws the same segments, antialiased with a one-pixel pen, scaled from the chart's
// plot rectangle at its own size. Both must show the same lines: in at least 90 % of a picture's
// columns the topmost and the bottommost line pixels agree within three pixels, for each of the
// three pictures, else the bench fails. Each side runs five times; the medians count. The growth
// of the peak resident memory of each side is printed beside the times, and for reference the
// peer's time for one polyline a series.
// Last line: "ratio: <ours/peer>".
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchStart.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/output/widgets/DuvPrevi.h"
#include "chart/series/Series.h"

namespace {

constexpr int kSeries = 51, kPoints = 20000, kWidth = 1000, kHeight = 600, kRounds = 5;

[[noreturn]] void Fail(const std::string& why)
{
    std::printf("FAILED: %s\n", why.c_str());
    std::exit(1);
}

// Counts paints of the preview or drawings of the chart.
struct TCounter {
    int Count = 0;
    void Counted(TObject*) { ++Count; }
};

// Runs the event loop until the preview has painted more than seen times.
void WaitForPaint(const TCounter& paints, int seen)
{
    QElapsedTimer limit;
    limit.start();
    while (paints.Count <= seen) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (limit.elapsed() > 100000) Fail("the preview never painted");
    }
}

// A line of /proc/self/status in kB.
long StatusKb(const char* key)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(static_cast<int>(std::strlen(key)) + 1).trimmed().split(' ').front().toLong();
    return 0;
}

// Measures how far the peak resident memory grows over a piece of work, in MB.
class TPeakGrowth {
public:
    TPeakGrowth()
    {
        // "5" resets the peak to the present.
        QFile clear("/proc/self/clear_refs");
        if (clear.open(QIODevice::WriteOnly)) clear.write("5");
        start_ = StatusKb("VmRSS:");
    }
    double Mb() const { return static_cast<double>(StatusKb("VmHWM:") - start_) / 1024; }

private:
    long start_ = 0;
};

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
// the size the chart takes on the paper, smoothed, each segment its own line (one call a series),
// or one polyline a series.
QImage DrawPeer(const TLines& lines, const QSize& size, const TRect& plot, bool polyline)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(static_cast<double>(size.width()) / kWidth, static_cast<double>(size.height()) / kHeight);
    std::vector<QPointF> points(kPoints), pairs(2 * (kPoints - 1));
    const double dx = static_cast<double>(plot.Width()) / (kPoints - 1);
    const double dy = plot.Height() / (lines.MaxY - lines.MinY);
    for (std::size_t s = 0; s < lines.Y.size(); ++s) {
        painter.setPen(QPen(QColor::fromRgb(lines.Colours[s]), 0));
        for (std::size_t i = 0; i < kPoints; ++i)
            points[i] = {plot.Left + static_cast<double>(i) * dx, plot.Bottom - (lines.Y[s][i] - lines.MinY) * dy};
        if (polyline) {
            painter.drawPolyline(points.data(), kPoints);
            continue;
        }
        for (std::size_t i = 1; i < kPoints; ++i) {
            pairs[2 * i - 2] = points[i - 1];
            pairs[2 * i - 1] = points[i];
        }
        painter.drawLines(pairs.data(), kPoints - 1);
    }
    return image;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    TCounter draws;
    chart.OnAfterDraw = {&draws, &TCounter::Counted};
    const TRect openingMargins = chart.PrintMargins;
    const bool openingProportional = chart.PrintProportional();

    // What the user does: open the preview, then widen the left margin a step and the top one.
    struct TStage {
        const char* Name;
        const char* Box;  // the margin's box, none to open
        std::vector<double> Ms = {};
        int Draws = 0;
        QImage Picture = {};
    };
    std::vector<TStage> stages = {{"opened", nullptr}, {"left margin a step wider", "SELeft"},
                                  {"top margin a step wider", "SETop"}};
    std::vector<double> oursMs, oursMb, peerMs, peerMb, polylineMs;
    for (int round = 0; round < kRounds; ++round) {
        chart.PrintMargins = openingMargins;
        chart.SetPrintProportional(openingProportional);
        TCounter paints;
        const TPeakGrowth oursPeak;
        double together = 0;
        {
            std::unique_ptr<TChartPreview> dialog;
            for (TStage& stage : stages) {
                const int seen = paints.Count, drawsBefore = draws.Count;
                QElapsedTimer clock;
                clock.start();
                if (!stage.Box) {
                    dialog = std::make_unique<TChartPreview>(nullptr, ChartPageNavigatorClass);
                    dialog->resize(1200, 900);
                    dialog->Preview().SetPanel(&chart);
                    dialog->Preview().OnAfterDraw = {&paints, &TCounter::Counted};
                    dialog->show();
                } else {
                    auto* box = dialog->findChild<QSpinBox*>(stage.Box);
                    if (!box) Fail(std::string("no margin box ") + stage.Box);
                    box->setValue(box->value() + box->singleStep());
                }
                WaitForPaint(paints, seen);
                stage.Ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                together += stage.Ms.back();
                stage.Draws = draws.Count - drawsBefore;
                // Opening draws the chart; a step draws it at most once more.
                if (stage.Draws > 1 || (!stage.Box && stage.Draws != 1))
                    Fail(std::string("the chart was drawn ") + std::to_string(stage.Draws) + " times: " + stage.Name);
                const TRect r = dialog->Preview().ImageRect();
                stage.Picture = dialog->PreviewHost()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(
                    r.Left, r.Top, r.Width(), r.Height());
            }
        }
        oursMs.push_back(together);
        oursMb.push_back(oursPeak.Mb());

        // The peer: the same lines into pictures of the same sizes.
        const TRect plot = chart.ChartRect;
        const TPeakGrowth peerPeak;
        QElapsedTimer clock;
        clock.start();
        std::vector<QImage> pictures;
        for (const TStage& stage : stages) pictures.push_back(DrawPeer(lines, stage.Picture.size(), plot, false));
        peerMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        peerMb.push_back(peerPeak.Mb());
        for (std::size_t i = 0; i < stages.size(); ++i) Compare(stages[i].Picture, pictures[i], stages[i].Name);

        clock.restart();
        for (const TStage& stage : stages) DrawPeer(lines, stage.Picture.size(), plot, true);
        polylineMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }

    const double ours = Median(oursMs), peer = Median(peerMs);
    std::printf("%d series x %d points, medians of %d rounds:\n", kSeries, kPoints, kRounds);
    for (const TStage& stage : stages)
        std::printf("ours: %s %.1f ms (paper picture %dx%d, chart drawn %d times)\n", stage.Name, Median(stage.Ms),
                    stage.Picture.width(), stage.Picture.height(), stage.Draws);
    std::printf("ours: together %.1f ms; peak memory +%.1f MB\n", ours, Median(oursMb));
    std::printf("peer: QPainter segments for the %zu pictures %.1f ms; peak memory +%.1f MB (one polyline a series: %.1f ms)\n",
                stages.size(), peer, Median(peerMb), Median(polylineMs));
    std::printf("ratio: %.3f\n", ours / peer);
    return 0;
}
