// A 1000 x 600 chart of four line series of 10,000 points each (pen width 2, axes, grid, labels,
// legend) drawn through the anti-alias tool's canvas, ten full redraws, against a hand-written
// QPainter routine drawing the same lines, polylines, rectangles and texts, antialiased, on the
// same kind of picture. The routine's work is what our chart asked its painter for, taken once
// before the clock starts by a paint device that records the painter's commands with their pens,
// brushes and fonts; so both sides do the same painting, and the ratio shows what the chart and
// canvas layers cost on top of it. The two pictures must agree (mean absolute difference per
// channel below 2), else the bench fails.
#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <utility>
#include <variant>
#include <vector>

#include "BenchStart.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvAntiAlias.h"

namespace {

constexpr int Width = 1000, Height = 600, SeriesCount = 4, Points = 10000, Redraws = 10;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------- the painter's commands

struct TState {
    // Each entry is a complete snapshot, not a change from the one before, so Replay can apply any
    // of them without going through the earlier ones.
    QPen Pen;
    QBrush Brush;
    QFont Font;
    QPainter::RenderHints Hints;
    QTransform Transform;
    qreal Opacity = 1;
    bool Clipping = false;
    QPainterPath Clip;
};
struct TLines {
    std::vector<QLineF> Lines;
};
struct TPolygon {
    QPolygonF Points;
    // Tells an open polyline from a filled polygon, and which fill rule the polygon uses.
    QPaintEngine::PolygonDrawMode Mode;
};
struct TRects {
    std::vector<QRectF> Rects;
};
struct TPath {
    QPainterPath Path;
};
struct TText {
    QPointF At;
    QString Text;
    // The font that came with the text item, kept apart from the state's font because the two may
    // differ.
    QFont Font;
};
struct TPicture {
    QRectF Target;
    QImage Image;
    QRectF Source;
};
struct TEllipse {
    QRectF Rect;
};
using TShape = std::variant<TLines, TPolygon, TRects, TPath, TText, TPicture, TEllipse>;
struct TCommand {
    // The index stays valid because snapshots are only appended.
    int State;  // index into the states
    TShape Shape;
};

class TRecordingEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating some of them, so operations reach the
    // engine as they were asked for and not broken into simpler ones.
    TRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<TState> States;
    std::vector<TCommand> Commands;

    bool begin(QPaintDevice*) override
    {
        // A default snapshot goes in first, so a command always has a state to point at, even when
        // nothing was set before it. Returning false would leave the painter inactive.
        States.push_back({});
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Qt passes only what changed, marked by the dirty flags. The last snapshot is copied and the
    // marked parts are overwritten: if state 3 has a red pen and only the brush changes, state 4
    // has the red pen and the new brush.
    void updateState(const QPaintEngineState& state) override
    {
        TState next = States.empty() ? TState{} : States.back();
        const QPaintEngine::DirtyFlags flags = state.state();
        if (flags & DirtyPen) next.Pen = state.pen();
        if (flags & DirtyBrush) next.Brush = state.brush();
        if (flags & DirtyFont) next.Font = state.font();
        if (flags & DirtyHints) next.Hints = state.renderHints();
        if (flags & DirtyTransform) next.Transform = state.transform();
        if (flags & DirtyOpacity) next.Opacity = state.opacity();
        if (flags & DirtyClipEnabled) next.Clipping = state.isClipEnabled();
        if (flags & (DirtyClipPath | DirtyClipRegion)) {
            next.Clipping = state.clipOperation() != Qt::NoClip;
            next.Clip = flags & DirtyClipPath ? state.clipPath() : QPainterPath();
            // A region is turned into a path, so Replay has a single kind of clip to set.
            if (flags & DirtyClipRegion) next.Clip.addRegion(state.clipRegion());
        }
        States.push_back(next);
    }
    void drawLines(const QLineF* lines, int count) override
    {
        // The array belongs to the caller and is good only during the call, so the lines are
        // copied. The same holds for the other array overloads.
        Add(TLines{std::vector<QLineF>(lines, lines + count)});
    }
    void drawLines(const QLine* lines, int count) override
    {
        TLines shape;
        // Integer coordinates are widened to floating point, so one shape type serves both
        // overloads.
        for (int i = 0; i < count; ++i) shape.Lines.emplace_back(lines[i]);
        Add(std::move(shape));
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        Add(TPolygon{QPolygonF(QList<QPointF>(points, points + count)), mode});
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i) polygon << QPointF(points[i]);
        Add(TPolygon{polygon, mode});
    }
    void drawRects(const QRectF* rects, int count) override { Add(TRects{std::vector<QRectF>(rects, rects + count)}); }
    void drawRects(const QRect* rects, int count) override
    {
        TRects shape;
        for (int i = 0; i < count; ++i) shape.Rects.emplace_back(rects[i]);
        Add(std::move(shape));
    }
    void drawPath(const QPainterPath& path) override { Add(TPath{path}); }
    // The base class would turn the ellipse into a path or polygon. Keeping it lets Replay make
    // the matching painter call.
    void drawEllipse(const QRectF& rect) override { Add(TEllipse{rect}); }
    // The text item lives only for this call, so its text and font are copied out. The point is
    // the baseline origin, which is also what drawText takes in Replay.
    void drawTextItem(const QPointF& at, const QTextItem& item) override { Add(TText{at, item.text(), item.font()}); }
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override
    {
        // The conversion is done once while recording, so its cost doesn't enter the timed
        // replays.
        Add(TPicture{target, pixmap.toImage(), source});
    }
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source, Qt::ImageConversionFlags) override
    {
        Add(TPicture{target, image, source});
    }

private:
    // Ties the shape to the newest snapshot. This relies on updateState running before the drawing
    // call it affects, which is the order Qt keeps.
    void Add(TShape shape) { Commands.push_back({static_cast<int>(States.size()) - 1, std::move(shape)}); }
};

class TRecordingDevice : public QPaintDevice {
public:
    // Qt declares this function const but wants a changeable engine, hence the mutable member. The
    // device owns the engine, so references from Engine() end with the device.
    QPaintEngine* paintEngine() const override { return &engine_; }
    TRecordingEngine& Engine() const { return engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return Width;
        case PdmHeight: return Height;
        // Millimetres at 96 dots per inch in whole numbers: 1000 * 254 / 960 = 264, and the height
        // gives 158. These must change together with the DPI values below.
        case PdmWidthMM: return Width * 254 / 960;
        case PdmHeightMM: return Height * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this value by the same scale, so the ratio comes out as 1.
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    mutable TRecordingEngine engine_;
};

// The routine the bench measures our chart against: plain painter calls, state set only when
// it changes.
void Replay(const TRecordingEngine& recorded, QPainter& painter)
{
    // No state has index -1, so the first command always sets its state.
    int current = -1;
    for (const TCommand& command : recorded.Commands) {
        // Neighbouring commands that share a snapshot set it once. Snapshots that no command
        // points at are never applied.
        if (command.State != current) {
            const TState& s = recorded.States[static_cast<std::size_t>(command.State)];
            painter.setPen(s.Pen);
            painter.setBrush(s.Brush);
            painter.setFont(s.Font);
            painter.setRenderHints(s.Hints);
            // Must come before the clip, since setClipPath reads its path under the transform in
            // force at that moment.
            painter.setTransform(s.Transform);
            painter.setOpacity(s.Opacity);
            if (s.Clipping) {
                painter.setClipPath(s.Clip);
            } else {
                painter.setClipping(false);
            }
            current = command.State;
        }
        // The branch is chosen at compile time for each shape type. There is no final else, so a
        // type added to TShape without its own branch would compile and draw nothing.
        std::visit(
            [&](const auto& shape) {
                using T = std::decay_t<decltype(shape)>;
                if constexpr (std::is_same_v<T, TLines>)
                    painter.drawLines(shape.Lines.data(), static_cast<int>(shape.Lines.size()));
                else if constexpr (std::is_same_v<T, TPolygon>) {
                    // A polyline is left open and unfilled. Every mode other than winding takes
                    // the odd-even rule, convex polygons included; for those both rules fill the
                    // same area.
                    if (shape.Mode == QPaintEngine::PolylineMode)
                        painter.drawPolyline(shape.Points);
                    else
                        painter.drawPolygon(shape.Points, shape.Mode == QPaintEngine::WindingMode ? Qt::WindingFill
                                                                                                   : Qt::OddEvenFill);
                } else if constexpr (std::is_same_v<T, TRects>)
                    painter.drawRects(shape.Rects.data(), static_cast<int>(shape.Rects.size()));
                else if constexpr (std::is_same_v<T, TPath>)
                    painter.drawPath(shape.Path);
                else if constexpr (std::is_same_v<T, TText>) {
                    // This replaces the state's font until the next state change. That does no
                    // harm, as each text command sets its own font first.
                    painter.setFont(shape.Font);
                    painter.drawText(shape.At, shape.Text);
                } else if constexpr (std::is_same_v<T, TPicture>)
                    painter.drawImage(shape.Target, shape.Image, shape.Source);
                else if constexpr (std::is_same_v<T, TEllipse>)
                    painter.drawEllipse(shape.Rect);
            },
            command.Shape);
    }
}

// ---------------------------------------------------------------- the chart

void Fill(TChart& chart)
{
    chart.SetBounds(0, 0, Width, Height);
    chart.SetView3D(false);
    chart.SetColor(clWhite);
    // One generator with a fixed seed runs on through all the series, so each gets a different
    // walk but every run of the bench draws the same ones.
    std::mt19937 generator(20261212);
    std::normal_distribution<double> step(0, 1);
    for (int s = 0; s < SeriesCount; ++s) {
        auto* line = new TLineSeries(&chart);
        line->SetParentChart(&chart);
        line->SetTitle("Series " + std::to_string(s + 1));
        line->Pen().SetWidth(2);
        // The walks start 100 units apart, at 0, 100, 200 and 300.
        double y = 100 * s;
        for (int i = 0; i < Points; ++i) {
            y += step(generator);
            line->AddPointXY(i, y);
        }
    }
    // main checks that attaching this tool has made the anti-alias canvas the chart's default.
    auto* tool = new TAntiAliasTool(&chart);
    tool->SetParentChart(&chart);
}

// Both images must be Width x Height with 32-bit pixels. Alpha is left out, and the sum is spread
// over 1,800,000 channel values. A black pixel against a white one adds 765, so about 4,700 such
// pixels, 0.8% of the picture, bring the mean to main's limit of 2.
double MeanAbsoluteDifference(const QImage& a, const QImage& b)
{
    double total = 0;
    for (int y = 0; y < Height; ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < Width; ++x)
            total += std::abs(qRed(ra[x]) - qRed(rb[x])) + std::abs(qGreen(ra[x]) - qGreen(rb[x])) +
                     std::abs(qBlue(ra[x]) - qBlue(rb[x]));
    }
    return total / (3.0 * Width * Height);
}

double MedianOf(std::vector<double> times)
{
    // With ten redraws index 5 is taken, the sixth smallest. The vector is a copy, so sorting it
    // is harmless.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Each side's median over the redraws, the two taking turns so that a busy machine weighs on both.
template <class A, class B>
std::pair<double, double> Medians(A first, B second)
{
    std::vector<double> a, b;
    // Takes the drawing routine by reference, so it isn't copied for each run.
    const auto time = [](auto& draw) {
        const auto start = Clock::now();
        draw();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (int run = 0; run < Redraws; ++run) {
        a.push_back(time(first));
        b.push_back(time(second));
    }
    return {MedianOf(a), MedianOf(b)};
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchstart::UpToTools();

    TChart chart;
    Fill(chart);
    // Without this check the bench could time another canvas and still print a ratio.
    if (chart.DefaultCanvas() != "TAntiAliasCanvas") {
        std::printf("the chart does not draw through the anti-alias canvas\n");
        return 1;
    }
    const TRect area = chart.GetPanelRect();
    QImage ours(Width, Height, QImage::Format_ARGB32_Premultiplied);
    const auto drawOurs = [&] {
        chart.Invalidate();
        // Wipes the previous redraw. Antialiased edges blended over their own earlier result would
        // grow darker with each run, and the comparison would suffer.
        ours.fill(Qt::white);
        QPainter painter(&ours);
        chart.DrawToCanvasUnbuffered(&painter, area);
    };
    // Draws once before the recording and outside the clock, so work done only on a first drawing
    // isn't in the medians.
    drawOurs();

    // What our chart asks its painter for, taken once.
    TRecordingDevice device;
    {
        // The inner scope ends this painter, and with it the recording, before the commands are
        // read.
        QPainter painter(&device);
        chart.DrawToCanvasUnbuffered(&painter, area);
    }
    // Refers into device, which therefore has to outlive every call of drawPeer.
    const TRecordingEngine& recorded = device.Engine();
    QImage peer(Width, Height, QImage::Format_ARGB32_Premultiplied);
    const auto drawPeer = [&] {
        peer.fill(Qt::white);
        QPainter painter(&peer);
        // The painter is destroyed when the lambda returns, so finishing the picture is part of
        // the timed work, as it is in drawOurs.
        Replay(recorded, painter);
    };
    drawPeer();
    if (recorded.Commands.empty()) {
        std::printf("the peer routine has nothing to draw\n");
        return 1;
    }

    // Two empty pictures would agree as well.
    long long inked = 0;
    // The mask drops alpha, so a pixel counts as inked when its colour is anything but pure white.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) inked += (ours.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
    // The limit is a twentieth of the picture, 30,000 of 600,000 pixels.
    if (inked < Width * Height / 20) {
        std::printf("our chart drew almost nothing (%lld pixels)\n", inked);
        return 1;
    }
    // The variable's value is the file name to save under.
    if (qEnvironmentVariableIsSet("QB_BENCH_PICTURE")) ours.save(qEnvironmentVariable("QB_BENCH_PICTURE"));

    // Afterwards ours and peer hold each side's last redraw, and those are the pictures compared
    // next.
    const auto [oursSeconds, peerSeconds] = Medians(drawOurs, drawPeer);
    const double difference = MeanAbsoluteDifference(ours, peer);
    std::printf("%d x %d, %d line series of %d points, pen width 2, axes, grid, labels, legend\n", Width, Height,
                SeriesCount, Points);
    std::printf("painter commands replayed: %zu\n", recorded.Commands.size());
    std::printf("mean absolute difference per channel: %.3f\n", difference);
    // Written as a negation so that a difference that is not a number fails too.
    if (!(difference < 2)) {
        ours.save("bench_antialias_ours.png");
        peer.save("bench_antialias_peer.png");
        std::printf("the pictures differ (saved as bench_antialias_ours.png and bench_antialias_peer.png)\n");
        return 1;
    }
    std::printf("ours (anti-alias canvas): %.4f s (median of %d)\n", oursSeconds, Redraws);
    std::printf("hand-written QPainter: %.4f s (median of %d)\n", peerSeconds, Redraws);
    // A ratio of 1.25 means the chart and canvas layers add a quarter to the bare painting time.
    std::printf("ratio: %.3f\n", oursSeconds / peerSeconds);
    return 0;
}
