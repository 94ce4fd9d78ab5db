// Lines and plain fills the smooth canvas holds back and draws together in bands, each on a
// thread of its own: the picture is the one of drawing them one by one, pixel for pixel.
#include <gtest/gtest.h>
#include <sched.h>

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DrawingWatch.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/output/UprightLines.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesFastLine.h"
#include "support_SmoothCanvas.h"

using namespace outputtest;

namespace {

int HeldPixelsApart(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// Draws on a smooth canvas straight onto a picture (white unless given) through a painter scaled
// by scale and moved by shift.
QImage DrawnOnCanvas(int w, int h, double scale, const std::function<void(TGDIPlusCanvas&)>& draw,
                     QImage::Format format = QImage::Format_ARGB32_Premultiplied, QRgb background = 0xFFFFFFFF,
                     QPoint shift = {})
{
    QImage image(w, h, format);
    image.fill(QColor::fromRgba(background));
    QPainter painter(&image);
    painter.translate(shift);
    painter.scale(scale, scale);
    TGDIPlusCanvas canvas;
    canvas.SetBufferedDisplay(false);
    canvas.InitWindow(&painter, nullptr, clWhite, false, {0, 0, w, h});
    draw(canvas);
    canvas.SetCanvas(nullptr);
    return image;
}

// Lines drawn one by one with LineTo, or gathered and handed over in runs (by copy and by
// taking the vector, in turns) where anything else comes between.
class TLinePen {
public:
    TLinePen(TGDIPlusCanvas& canvas, bool runs) : canvas_(canvas), runs_(runs) {}
    void LineTo(const TPoint& from, const TPoint& to)
    {
        if (!runs_) return canvas_.LineTo(to.X, to.Y);
        lines_.push_back({from, to});
    }
    // Before anything else is drawn or the pen changes.
    void Flush()
    {
        if (lines_.empty()) return;
        if (take_)
            canvas_.TakeLinesInOrder(lines_, Known(lines_));
        else
            canvas_.LinesInOrder(lines_.data(), lines_.size());
        lines_.clear();
        take_ = !take_;
    }

private:
    TGDIPlusCanvas& canvas_;
    bool runs_;
    bool take_ = false;
    std::vector<TLineEnds> lines_;

    // What a caller knows of the lines and tells with them.
    static TLinesKnown Known(const std::vector<TLineEnds>& lines)
    {
        TLinesKnown known{true, INT_MAX, INT_MIN, INT_MAX, INT_MIN, 0};
        int lastTo = INT_MIN;
        for (const TLineEnds& line : lines) {
            known.Forward = known.Forward && line.From.X <= line.To.X && line.From.X >= lastTo;
            lastTo = line.To.X;
            known.MinX = std::min({known.MinX, line.From.X, line.To.X});
            known.MaxX = std::max({known.MaxX, line.From.X, line.To.X});
            known.MinY = std::min({known.MinY, line.From.Y, line.To.Y});
            known.MaxY = std::max({known.MaxY, line.From.Y, line.To.Y});
            known.Widest = std::max(known.Widest, std::abs(line.To.X - line.From.X));
        }
        return known;
    }
};

// The calling thread kept to one processor while it lives: the canvas then draws what it held
// on this thread alone, in order.
class TOneProcessor {
public:
    TOneProcessor()
    {
        sched_getaffinity(0, sizeof(saved_), &saved_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &saved_)) continue;
            CPU_SET(cpu, &one);
            break;
        }
        sched_setaffinity(0, sizeof(one), &one);
    }
    ~TOneProcessor() { sched_setaffinity(0, sizeof(saved_), &saved_); }
    TOneProcessor(const TOneProcessor&) = delete;
    TOneProcessor& operator=(const TOneProcessor&) = delete;

private:
    cpu_set_t saved_;
};

}  // namespace

// Random pictures of thousands of figures: noisy lines running up and down (held in bands of
// columns) or to and fro (bands of rows), area pieces under them, long lines across every band
// and past the picture's edges, pens of their own colours, see-through colours and widths (the
// widest not held), clipped or not, at the picture's size or scaled as a printout's page is.
// Held back and drawn at the end, one by one or handed over in runs of lines, they set every
// pixel as drawing each at once does.
TEST(GDIPlusHeldFigures, HeldFiguresSetThePixelsOfDrawingEachAtOnce)
{
    StartOutputModules();
    std::mt19937 random(20261218);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int banded[2] = {0, 0};  // one by one, in runs
    bool runs = false;
    const TDrawingWatch watch([&](TDrawingStep step) { banded[runs] += step == TDrawingStep::HeldInBands; });
    constexpr double scales[] = {1.0, 1.0, 0.62, 1.37};
    constexpr int cases = 16;
    for (int c = 0; c < cases; ++c) {
        const int w = 60 + below(160), h = 50 + below(120);
        const double scale = scales[c % 4];
        const bool upright = c % 2 == 0, clipped = below(2) == 1, areas = below(3) == 0;
        // Left to right within the picture, as a line series' points go.
        const bool forward = c % 4 == 0;
        const TRect clip{below(20), below(20), w - below(20), h - below(20)};
        const int figures = 2200 + below(600);
        const unsigned seed = static_cast<unsigned>(random());
        SCOPED_TRACE("case " + std::to_string(c) + ": " + std::to_string(w) + " x " + std::to_string(h) +
                     (upright ? ", upright" : ", level") + (forward ? ", forward" : "") + (clipped ? ", clipped" : "") +
                     (areas ? ", areas" : "") + ", scale " + std::to_string(scale));
        const auto draw = [&](TGDIPlusCanvas& canvas, bool hold, bool runs) {
            std::mt19937 figure(seed);
            const auto take = [&figure](int n) { return static_cast<int>(figure() % static_cast<unsigned>(n)); };
            TLinePen lines(canvas, runs);
            if (clipped) canvas.ClipToRect(clip);
            if (hold) canvas.HoldFigures();
            // In the picture's coordinates, whatever the scale.
            const int across = static_cast<int>((upright ? w : h) / scale), along = static_cast<int>((upright ? h : w) / scale);
            const auto point = [upright](int a, int b) { return upright ? TPoint{a, b} : TPoint{b, a}; };
            TPoint last = point(0, take(along));
            canvas.MoveTo(last.X, last.Y);
            for (int i = 0; i < figures; ++i) {
                const int kind = take(400);
                if (kind < 1) {
                    lines.Flush();
                    static constexpr TColor colors[] = {clRed, clBlue, 0x40008000, 0x60FF00FF, clBlack};
                    static constexpr int widths[] = {0, 1, 1, 1, 2};
                    canvas.Pen().SetColor(colors[take(5)]);
                    canvas.Pen().SetWidth(widths[take(5)]);
                    continue;
                }
                // Noise along the bands' way, a step across now and then.
                TPoint next = forward ? point(i * across / figures, take(along))
                                      : point(i * across / figures + take(3) - 1, take(along + 2) - 1);
                if (kind < 3 && !forward) next = {take(w + 40) - 20, take(h + 40) - 20};
                if (areas && kind % 2 == 0 && kind >= 3) {
                    lines.Flush();
                    canvas.Pen().SetStyle(psClear);
                    canvas.Brush().SetColor(kind % 4 == 0 ? clYellow : static_cast<TColor>(0x6000FF00));
                    const TPoint base = point(upright ? 0 : 0, along / 2);
                    const TPoint foot0 = upright ? TPoint{last.X, base.Y} : TPoint{base.X, last.Y};
                    const TPoint foot1 = upright ? TPoint{next.X, base.Y} : TPoint{base.X, next.Y};
                    canvas.Polygon({foot0, last, next, foot1});
                    canvas.Pen().SetStyle(psSolid);
                }
                lines.LineTo(last, next);
                last = next;
            }
            lines.Flush();
            if (hold) canvas.DrawHeldFigures();
        };
        const QImage atOnce = DrawnOnCanvas(w, h, scale, [&](TGDIPlusCanvas& canvas) { draw(canvas, false, false); });
        for (const bool inRuns : {false, true}) {
            SCOPED_TRACE(inRuns ? "in runs" : "one by one");
            runs = inRuns;
            const QImage held = DrawnOnCanvas(w, h, scale, [&](TGDIPlusCanvas& canvas) { draw(canvas, true, runs); });
            runs = false;
            EXPECT_EQ(HeldPixelsApart(held, atOnce), 0);
        }
    }
    if (TDuvCPU::CountProcessors() > 1) {
        EXPECT_GE(banded[0], cases / 3) << "the figures went into the picture in bands";
        EXPECT_GE(banded[1], cases / 8) << "the runs went into the picture in bands";
    }
}

// A line and an area of noisy points jumping across the plot at every point, in a chart on the
// smooth canvas as the windows draw it: the series hands its segments to the canvas together,
// which draws them on several threads, and the picture is the one drawn on one.
TEST(GDIPlusHeldFigures, ANoisyLineOrAreaDrawsInBandsAsOnOneThread)
{
    StartOutputModules();
    if (TDuvCPU::CountProcessors() < 2) GTEST_SKIP() << "one processor draws on one thread";
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> value(0, 100);
    std::vector<double> xs(6000), ys(6000);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = static_cast<double>(i);
        ys[i] = value(random);
    }
    const std::function<TChartSeries*(TChart&)> kinds[] = {
        [](TChart& chart) { return new TLineSeries(&chart); },
        [](TChart& chart) { return new TAreaSeries(&chart); },
        [](TChart& chart) { return new TFastLineSeries(&chart); },
    };
    for (const auto& make : kinds) {
        TChart chart;
        chart.SetBounds(0, 0, 320, 200);
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        chart.SetDefaultCanvas("TGDIPlusCanvas");
        chart.SelectCanvasClass();
        ASSERT_NE(dynamic_cast<TGDIPlusCanvas*>(&chart.Canvas()), nullptr);
        // Straight into the picture: a headless chart has no window to show a buffer in.
        chart.Canvas().SetBufferedDisplay(false);
        TChartSeries* series = make(chart);
        series->SetParentChart(&chart);
        series->Marks().SetVisible(false);
        series->AddXYArrays(xs, ys);
        SCOPED_TRACE(series->ClassName());
        const auto drawn = [&chart] {
            QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            chart.Invalidate();
            chart.DrawToCanvas(&painter, {0, 0, 320, 200});
            return image;
        };
        int banded = 0;
        QImage inBands;
        {
            const TDrawingWatch watch([&banded](TDrawingStep step) { banded += step == TDrawingStep::HeldInBands; });
            inBands = drawn();
        }
        EXPECT_EQ(banded, 1);
        QImage onOne;
        {
            const TOneProcessor one;
            onOne = drawn();
        }
        EXPECT_EQ(HeldPixelsApart(inBands, onOne), 0);
    }
}

// An area of many points on few pixel columns, drawn at once (not held) on the smooth canvas and
// on the plain one, at the picture's size or scaled as a printout's page is: its pieces of no
// width are left out, and the picture is the one of a painter filling every piece.
TEST(GDIPlusFills, PiecesOfNoWidthLeaveThePictureOfFillingEveryPiece)
{
    StartOutputModules();
    constexpr int w = 150, h = 90, points = 1500;
    struct TCase {
        bool smooth;
        double scale;
        TColor color;
    };
    const TCase cases[] = {{true, 1.0, clYellow}, {true, 0.62, static_cast<TColor>(0x6000FF00)},
                           {true, 1.37, clYellow}, {false, 1.0, static_cast<TColor>(0x6000FF00)},
                           {false, 0.62, clYellow}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.smooth ? "smooth" : "plain") + ", scale " + std::to_string(c.scale));
        std::mt19937 random(20261218);
        std::vector<TPointArray> pieces;
        TPoint last{0, 45};
        for (int i = 1; i < points; ++i) {
            // Ten points a column, jumping up and down.
            const TPoint next{i / 10, static_cast<int>(random() % 80) + 5};
            pieces.push_back({{last.X, 88}, last, next, {next.X, 88}});
            last = next;
        }
        const QImage canvasPicture = DrawnOnCanvas(w, h, c.scale, [&](TGDIPlusCanvas& canvas) {
            canvas.SetAntiAlias(c.smooth);
            canvas.Pen().SetStyle(psClear);
            canvas.Brush().SetColor(c.color);
            for (const TPointArray& piece : pieces) canvas.Polygon(piece);
        });
        QImage everyPiece(w, h, QImage::Format_ARGB32_Premultiplied);
        everyPiece.fill(Qt::white);
        {
            QPainter painter(&everyPiece);
            painter.scale(c.scale, c.scale);
            painter.setRenderHint(QPainter::Antialiasing, c.smooth);
            painter.setPen(Qt::NoPen);
            const auto value = static_cast<std::uint32_t>(c.color);
            painter.setBrush(QColor(static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF),
                                    static_cast<int>(value >> 16 & 0xFF), 255 - static_cast<int>(value >> 24)));
            for (const TPointArray& piece : pieces) {
                QPolygonF polygon;
                for (const TPoint& p : piece) polygon.append(QPointF(p.X, p.Y));
                painter.drawPolygon(polygon, Qt::OddEvenFill);
            }
        }
        EXPECT_EQ(HeldPixelsApart(canvasPicture, everyPiece), 0);
        EXPECT_GT(InkBounds(canvasPicture).width(), w / 2) << "the area was drawn";
    }
}

// Upright lines of thin pens between whole pixels, stacked hundreds deep on a few columns so that
// most pixels stop changing, blended into the picture by the canvas itself: every pixel is the
// painter's, whatever the picture's kind and background, the pen's colour, ends and width, the
// clip, the painter's whole-pixel move and the lines drawn between by the painter, on one thread
// and in bands, handed over one by one or in runs. Lines the painter draws otherwise (flat ends,
// pictures of other kinds) stay its.
TEST(GDIPlusHeldFigures, UprightLinesBlendedByTheCanvasSetThePaintersPixels)
{
    StartOutputModules();
    struct TCase {
        QImage::Format format;
        QRgb background;
        TColor color;
        TPenEndStyle ends;
        int width;
        bool clipped;
        QPoint shift;
        bool oneThread;
        bool blended;
    };
    constexpr auto premultiplied = QImage::Format_ARGB32_Premultiplied;
    const TCase cases[] = {
        {premultiplied, 0xFFFFFFFF, static_cast<TColor>(0xA36644), esRound, 1, false, {}, false, true},
        {premultiplied, 0xFFFFFFFF, static_cast<TColor>(0xA36644), esRound, 1, false, {}, true, true},
        {premultiplied, 0xFF203040, clRed, esSquare, 0, true, {3, -2}, false, true},
        {premultiplied, 0x00000000, static_cast<TColor>(0x60FF00FF), esRound, 1, true, {}, true, true},
        {premultiplied, 0x80406080, static_cast<TColor>(0x30FFFF00), esSquare, 1, false, {-1, 4}, false, true},
        {QImage::Format_RGB32, 0xFFFFFFFF, clBlack, esRound, 1, true, {2, 0}, false, true},
        {QImage::Format_RGB32, 0xFF808080, static_cast<TColor>(0x60FF00FF), esRound, 1, false, {}, true, false},
        {premultiplied, 0xFFFFFFFF, clBlue, esFlat, 1, false, {}, false, false},
        {QImage::Format_ARGB32, 0xFFFFFFFF, clBlue, esRound, 1, false, {}, true, false},
    };
    constexpr int w = 90, h = 70, lines = 6000;
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        const TCase& k = cases[c];
        SCOPED_TRACE("case " + std::to_string(c));
        const auto draw = [&](TGDIPlusCanvas& canvas, bool hold, bool runs) {
            std::mt19937 random(static_cast<unsigned>(c) + 7);
            const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
            TLinePen pen(canvas, runs);
            if (k.clipped) canvas.ClipToRect({5, 9, w - 11, h - 4});
            if (hold) canvas.HoldFigures();
            canvas.Pen().SetColor(k.color);
            canvas.Pen().SetWidth(k.width);
            canvas.Pen().SetEndStyle(k.ends);
            TPoint last{10, 30};
            canvas.MoveTo(last.X, last.Y);
            for (int i = 0; i < lines; ++i) {
                // Up and down on one column, a step to the next now and then, and every so often a
                // line across the picture and past its edges.
                TPoint next{last.X, below(h + 20) - 10};
                if (below(300) == 0) next.X = 2 + (last.X + 1) % (w - 4);
                const bool across = below(500) == 0;
                // Half of them in the line's own pen.
                const bool green = across && below(2) == 0;
                if (across) next = {below(w + 20) - 10, below(h + 20) - 10};
                if (green) {
                    pen.Flush();
                    canvas.Pen().SetColor(clGreen);
                }
                pen.LineTo(last, next);
                if (green) pen.Flush();
                canvas.Pen().SetColor(k.color);
                last = next;
            }
            pen.Flush();
            if (hold) canvas.DrawHeldFigures();
        };
        std::optional<TOneProcessor> one;
        if (k.oneThread) one.emplace();
        const QImage atOnce = DrawnOnCanvas(
            w, h, 1.0, [&](TGDIPlusCanvas& canvas) { draw(canvas, false, false); }, k.format, k.background, k.shift);
        for (const bool runs : {false, true}) {
            SCOPED_TRACE(runs ? "in runs" : "one by one");
            int blended = 0;
            QImage held;
            {
                const TDrawingWatch watch(
                    [&blended](TDrawingStep step) { blended += step == TDrawingStep::UprightLinesBlended; });
                held = DrawnOnCanvas(
                    w, h, 1.0, [&](TGDIPlusCanvas& canvas) { draw(canvas, true, runs); }, k.format, k.background,
                    k.shift);
            }
            EXPECT_EQ(HeldPixelsApart(held, atOnce), 0);
            EXPECT_EQ(blended, k.blended ? 1 : 0);
        }
    }
}

// The blending itself against the painter's, on random pictures: backgrounds and pens of any
// colour and transparency, round and square ends, lines reaching far past the picture or
// inside it, clipped or not, and the painter's own lines between them.
TEST(UprightLines, EveryPixelIsThePaintersBlend)
{
    std::mt19937 random(20261218);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    constexpr int w = 40, h = 60;
    for (int trial = 0; trial < 300; ++trial) {
        const bool rgb = trial % 5 == 0;
        const QImage::Format format = rgb ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
        QImage painted(w, h, format);
        const QRgb background = trial % 3 == 0 ? 0xFFFFFFFF : static_cast<QRgb>(random()) | (rgb ? 0xFF000000u : 0);
        painted.fill(QColor::fromRgba(rgb ? background : qUnpremultiply(qPremultiply(background))));
        QImage blended = painted.copy();
        const QColor color = QColor::fromRgba(static_cast<QRgb>(random()) | (rgb || trial % 4 == 0 ? 0xFF000000u : 0));
        QPen pen(color, trial % 7 == 0 ? 0 : 1);
        pen.setCapStyle(trial % 2 == 0 ? Qt::RoundCap : Qt::SquareCap);
        ASSERT_TRUE(TUprightLines::Takes(pen, format));
        const QRect clip = trial % 3 == 1 ? QRect(below(10), below(20), 10 + below(30), 20 + below(40)) : QRect();
        TUprightLines upright(blended.bits(), blended.bytesPerLine(), clip.isNull() ? blended.rect() : clip & blended.rect());
        upright.SetColor(qPremultiply(color.rgba()));
        QPainter painter(&painted), between(&blended);
        for (QPainter* p : {&painter, &between}) {
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(pen);
            if (!clip.isNull()) p->setClipRect(clip);
        }
        // A few columns, so that pixels come to stand still.
        const int columns[] = {-1, 0, 1 + below(w - 2), 1 + below(w - 2), w - 1, w};
        for (int i = 0; i < 400; ++i) {
            const int x = columns[below(6)], reach = i % 3 == 0 ? 2000 : 6;
            const int y0 = below(h + reach) - reach / 2, y1 = below(h + reach) - reach / 2;
            if (y0 == y1) continue;
            painter.drawLine(QLineF(x, y0, x, y1));
            upright.Draw(x, y0, y1);
            if (i % 50 == 0) {
                const QLine across(x, y0, below(w), y1);
                painter.drawLine(QLineF(across));
                upright.Settle(QRect(across.p1(), across.p2()).normalized().adjusted(-2, -2, 2, 2));
                between.drawLine(QLineF(across));
            }
        }
        upright.Settle();
        painter.end();
        between.end();
        ASSERT_EQ(HeldPixelsApart(painted, blended), 0) << "trial " << trial;
    }
}
