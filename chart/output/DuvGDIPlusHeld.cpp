// Lines and plain fills held back by the smooth canvas and drawn together on the machine's cores.
//
// The picture is cut into bands (of columns or of rows); each band is a picture of its own over
// the same pixels, with a painter of its own on a thread of its own, and draws, in their order,
// the figures that reach it. The painter works out a figure's coverage from the figure alone
// and writes only the pixels inside its picture, so a band sets exactly the pixels the whole
// picture's painter sets there, provided that the figure is not cut: the painter cuts a line
// reaching more than a pixel past its picture and works on from the cut point, whose rounding
// differs. A figure that such a cut would touch in a band is drawn between the bands' work, on
// the whole picture, with every band waiting.
#include <QPainter>
#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <climits>
#include <cmath>
#include <latch>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>

#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DrawingWatch.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/output/UprightLines.h"

namespace {

// Fewer figures than this are drawn at once on this thread: the threads cost more.
constexpr std::size_t FewFigures = 2048;
constexpr int MostBands = 8;
// Runs of lines go in this many bands a thread, taken by the threads as each is free, so that a
// thread the machine holds up delays little; runs alone known to go forward in more, each smaller
// than the one before, so that the last ones taken are short. MostRunBands at most.
constexpr int BandsPerThread = 3;
constexpr int ShrinkingBandsPerThread = 4;
constexpr int MostRunBands = MostBands * ShrinkingBandsPerThread;
// How far a band's picture reaches past the band: more than a figure's pixels lie from it.
constexpr int Margin = 4;
// A band in the held figures' band list that reaches none.
constexpr std::uint8_t Cut = 0xFF;
// The band list's mark of a run of lines, which keeps its own; and a run's line in no band.
constexpr std::uint8_t RunBand = 0xFE;
constexpr std::uint8_t NoBand = 0xFD;

struct TSpan {
    double Low, High;
};

// Whether the figure spanning low..high along the bands' direction is drawn alike in the band
// from..to (pixels, to excluded) of a picture extent long: the band's painter does not cut it
// where the whole picture's painter does not, and a fractional end stays off the negative side,
// where the painter's fixed-point rounding goes the other way.
bool Uncut(const TSpan& span, int from, int to, int extent)
{
    const bool lowWhole = span.Low == std::floor(span.Low);
    const bool lowSide = from == 0 || span.Low >= from || (lowWhole && span.Low >= from - 1);
    const bool highSide = to == extent || span.High <= to + 1;
    return lowSide && highSide;
}

// Runs work(begin, end) (or work(begin, end, run)) over 0..count cut into a run per thread (none
// empty, but for nothing at all), on as many threads, and gives back the sum of what the runs
// returned; on this thread what no other thread could be had for.
template <class TWork>
std::size_t InRuns(std::size_t count, int threads, const TWork& work)
{
    const std::size_t runs = std::clamp<std::size_t>(count, 1, static_cast<std::size_t>(threads));
    std::vector<std::size_t> results(runs);
    const auto run = [&](std::size_t r) {
        if constexpr (std::is_invocable_v<TWork, std::size_t, std::size_t, std::size_t>)
            results[r] = work(count * r / runs, count * (r + 1) / runs, r);
        else
            results[r] = work(count * r / runs, count * (r + 1) / runs);
    };
    std::vector<TPooledThread> workers;
    workers.reserve(runs);
    std::size_t r = 1;
    try {
        for (; r < runs; ++r) workers.emplace_back([&run, r] { run(r); });
    } catch (const std::system_error&) {
    }
    for (std::size_t left = r; left < runs; ++left) run(left);
    run(0);
    for (TPooledThread& worker : workers) worker.join();
    std::size_t sum = 0;
    for (const std::size_t result : results) sum += result;
    return sum;
}

}  // namespace

void TGDIPlusCanvas::HoldFigures()
{
    if (!held_.empty()) DrawHeld();
    holding_ = true;
}

void TGDIPlusCanvas::DrawHeldFigures()
{
    if (!held_.empty()) DrawHeld();
    holding_ = false;
}

// Only what the painter draws the same in every band: a smoothed picture of 32-bit pixels,
// blended over, moved and scaled only, clipped to a rectangle of whole pixels or not at all.
bool TGDIPlusCanvas::HoldsNow(QPainter*& painter)
{
    painter = ReferenceCanvas();
    if (!holding_ || !painter || Reaching() || !Smoothing() || XorPen()) return false;
    const QPaintDevice* device = painter->device();
    if (!device || device->devType() != QInternal::Image || static_cast<const QImage*>(device)->depth() != 32) return false;
    if (painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1.0 ||
        painter->viewTransformEnabled() || painter->worldTransform().type() > QTransform::TxScale)
        return false;
    QRect clip;
    if (painter->hasClipping()) {
        const QRect* pixels = PixelClip();
        if (!pixels) return false;
        clip = *pixels;
    }
    if (!held_.empty() && clip != heldClip_) return false;
    heldClip_ = clip;
    return true;
}

bool TGDIPlusCanvas::HoldLine(const QPointF& p0, const QPointF& p1)
{
    QPainter* painter = nullptr;
    if (!HoldsNow(painter) || !GdiPen()) return false;
    if (const TDuvBrush* fill = Pen().PeekFill(); fill && fill->HasGradient()) return false;
    const QPen& pen = *gdiPen_;
    // The pen of the line before (one shared copy) was looked at then.
    const bool samePen = !heldPens_.empty() && heldPens_.back() == pen;
    // Wider pens may go into the picture as rectangles (LineAsRectangle).
    if (!samePen && (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.widthF() >= 2))
        return false;
    const QPoint a = p0.toPoint(), b = p1.toPoint();
    if (QPointF(a) != p0 || QPointF(b) != p1 || held_.size() >= UINT32_MAX / 4) return false;
    if (!samePen) {
        if (heldPens_.size() >= 0xFFFF) return false;
        heldPens_.push_back(pen);
    }
    held_.push_back({static_cast<std::uint32_t>(heldPoints_.size()), static_cast<std::uint16_t>(heldPens_.size() - 1), 2});
    heldPoints_.push_back(a);
    heldPoints_.push_back(b);
    return true;
}

bool TGDIPlusCanvas::HoldRun(const TLineEnds* lines, std::size_t count)
{
    // Held as one by one: what let the first line be held (the painter, the pen) holds for the
    // rest, and the ends are whole pixels.
    if (count < 2 || !holding_ || heldRuns_.size() >= UINT32_MAX ||
        !HoldLine(QPointF(lines[0].From.X, lines[0].From.Y), QPointF(lines[0].To.X, lines[0].To.Y)))
        return false;
    THeldFigure& run = held_.back();
    heldPoints_.resize(run.First);
    run.First = static_cast<std::uint32_t>(heldRuns_.size());
    run.Count = 0;
    position_ = lines[count - 1].To;
    return true;
}

void TGDIPlusCanvas::LinesInOrder(const TLineEnds* lines, std::size_t count)
{
    if (!HoldRun(lines, count)) return TDuvCanvas3D::LinesInOrder(lines, count);
    heldRuns_.emplace_back(lines, lines + count);
    heldRunsKnown_.emplace_back();
}

void TGDIPlusCanvas::TakeLinesInOrder(std::vector<TLineEnds>& lines, const TLinesKnown& known)
{
    if (!HoldRun(lines.data(), lines.size())) return TDuvCanvas3D::TakeLinesInOrder(lines, known);
    heldRuns_.push_back(std::move(lines));
    heldRunsKnown_.push_back(known);
    lines.clear();
}

bool TGDIPlusCanvas::HoldFill(const QPolygonF& polygon, const QBrush& brush)
{
    QPainter* painter = nullptr;
    if (!HoldsNow(painter) || brush.style() != Qt::SolidPattern || polygon.size() < 3 || polygon.size() > 255 ||
        held_.size() >= UINT32_MAX / 4)
        return false;
    for (const QPointF& p : polygon)
        if (p != QPointF(p.toPoint())) return false;
    // Its fill would change no pixel (the pieces of an area of many points on a pixel column).
    if (CoversNoArea(polygon)) return true;
    if (heldBrushes_.empty() || heldBrushes_.back() != brush) {
        if (heldBrushes_.size() >= 0xFFFF) return false;
        heldBrushes_.push_back(brush);
    }
    held_.push_back({static_cast<std::uint32_t>(heldPoints_.size()), static_cast<std::uint16_t>(heldBrushes_.size() - 1),
                     static_cast<std::uint8_t>(polygon.size())});
    for (const QPointF& p : polygon) heldPoints_.push_back(p.toPoint());
    return true;
}

void TGDIPlusCanvas::DrawHeld()
{
    QPainter* painter = ReferenceCanvas();
    std::vector<THeldFigure> figures;
    std::vector<QPoint> points;
    std::vector<QPen> pens;
    std::vector<QBrush> brushes;
    std::vector<std::vector<TLineEnds>> runs;
    std::vector<TLinesKnown> runsKnown;
    figures.swap(held_);
    points.swap(heldPoints_);
    pens.swap(heldPens_);
    brushes.swap(heldBrushes_);
    runs.swap(heldRuns_);
    runsKnown.swap(heldRunsKnown_);
    if (!painter || figures.empty()) return;

    // Draws a figure as the canvas would have; the painter's pen and brush change only as needed.
    // Upright lines of a thin pen go straight into the pixels when the painter moves its figures
    // by whole pixels only (upright), everything else through the painter, once the blends waiting
    // under it are written.
    std::atomic<bool> blended{false};
    struct TState {
        int Pen = -1, Brush = -1, Color = -1;
        std::size_t Lines = 0, Colors = 0;
        std::optional<TUprightLines> Upright;
        QPoint Shift;
    };
    auto* image = static_cast<QImage*>(painter->device());
    const QTransform world = painter->worldTransform();
    const int width = image->width(), height = image->height();
    // Whether a band's painter, or the whole picture's, moves figures by whole pixels only, smoothed,
    // on a picture whose upright lines the canvas blends itself.
    const bool uprightWorld = world.type() <= QTransform::TxTranslate && world.dx() == std::round(world.dx()) &&
                              world.dy() == std::round(world.dy()) && painter->testRenderHint(QPainter::Antialiasing) &&
                              TUprightLines::TakesPicture(image->format());
    const QPoint shift = uprightWorld ? QPoint(static_cast<int>(world.dx()), static_cast<int>(world.dy())) : QPoint();
    // bits: the pixels of a picture whose origin is at offset in the whole one.
    const auto startUpright = [&](TState& state, uchar* bits, qsizetype stride, const QRect& clip,
                                  const QPoint& offset) {
        if (!uprightWorld) return;
        state.Shift = shift - offset;
        state.Upright.emplace(bits, stride, clip);
    };
    // What the painter draws of a figure lies within two pixels of its corners.
    const auto settle = [](TState& state, QRect touched) {
        if (state.Upright) state.Upright->Settle(touched.translated(state.Shift).adjusted(-2, -2, 2, 2));
    };
    const auto settleFigure = [&](TState& state, const THeldFigure& f) {
        if (!state.Upright) return;
        if (f.Count == 0) {
            state.Upright->Settle();
            return;
        }
        const QPoint* at = points.data() + f.First;
        QRect touched(at[0], at[0]);
        for (int i = 1; i < f.Count; ++i) touched |= QRect(at[i], at[i]);
        settle(state, touched);
    };
    std::vector<char> uprightPens(pens.size());
    for (std::size_t k = 0; k < pens.size(); ++k) uprightPens[k] = TUprightLines::Takes(pens[k], image->format());
    const auto drawLine = [&](QPainter& p, TState& state, int style, const QPoint& a, const QPoint& b) {
        const QPen& pen = pens[static_cast<std::size_t>(style)];
        bool upright =
            state.Upright && a.x() == b.x() && a.y() != b.y() && uprightPens[static_cast<std::size_t>(style)];
        // Each change of colour costs the blend tables: pens that change every few lines stay
        // the painter's.
        if (upright && state.Color != style && ++state.Colors * 64 > state.Lines + 4096) {
            state.Upright.reset();
            upright = false;
        }
        if (upright) {
            if (state.Color != style) state.Upright->SetColor(qPremultiply(pen.color().rgba()));
            state.Color = style;
            ++state.Lines;
            state.Upright->Draw(a.x() + state.Shift.x(), a.y() + state.Shift.y(), b.y() + state.Shift.y());
            return;
        }
        settle(state, QRect(a, b).normalized());
        if (state.Pen != style) p.setPen(pen);
        state.Pen = style;
        p.drawLine(QLineF(a, b));
    };
    const auto lineAt = [](const TLineEnds& line, QPoint& a, QPoint& b) {
        a = QPoint(line.From.X, line.From.Y);
        b = QPoint(line.To.X, line.To.Y);
    };
    // Draws the run's line i and gives the index after it, or, when the line went to the upright
    // blending, after the upright lines on its column that follow it, which go there together.
    const auto drawRunLine = [&](QPainter& p, TState& state, int style, const std::vector<TLineEnds>& run,
                                 std::size_t i) {
        QPoint a, b;
        lineAt(run[i], a, b);
        drawLine(p, state, style, a, b);
        if (!state.Upright || state.Color != style || a.x() != b.x() || a.y() == b.y() ||
            !uprightPens[static_cast<std::size_t>(style)])
            return i + 1;
        std::size_t end = i + 1;
        while (end < run.size() && run[end].From.X == a.x() && run[end].To.X == a.x() &&
               run[end].From.Y != run[end].To.Y)
            ++end;
        state.Upright->Draw(a.x() + state.Shift.x(), run.data() + i + 1, end - i - 1, state.Shift.y());
        state.Lines += end - i - 1;
        return end;
    };
    const auto draw = [&](QPainter& p, TState& state, const THeldFigure& f) {
        const QPoint* at = points.data() + f.First;
        if (f.Count == 0) {
            const std::vector<TLineEnds>& run = runs[f.First];
            for (std::size_t i = 0; i < run.size();) i = drawRunLine(p, state, f.Style, run, i);
        } else if (f.Count == 2) {
            drawLine(p, state, f.Style, at[0], at[1]);
        } else {
            settleFigure(state, f);
            if (state.Pen != -2) p.setPen(Qt::NoPen);
            state.Pen = -2;
            if (state.Brush != f.Style) p.setBrush(brushes[f.Style]);
            state.Brush = f.Style;
            QPolygonF polygon;
            polygon.reserve(f.Count);
            for (int i = 0; i < f.Count; ++i) polygon.append(QPointF(at[i]));
            p.drawPolygon(polygon, Qt::OddEvenFill);
        }
    };
    TState mainState;
    const auto drawHere = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) draw(*painter, mainState, figures[k]);
    };
    // The painter is left as drawing the last figure here would leave it.
    const auto leave = [&] {
        const THeldFigure& last = figures.back();
        if (last.Count <= 2) {
            if (mainState.Pen != last.Style) painter->setPen(pens[last.Style]);
        } else {
            painter->setPen(Qt::NoPen);
            if (mainState.Brush != last.Style) painter->setBrush(brushes[last.Style]);
        }
    };

    // All on this thread: the painter's pixels are this thread's alone.
    const auto drawAllHere = [&] {
        startUpright(mainState, const_cast<uchar*>(image->constBits()), image->bytesPerLine(),
                     painter->hasClipping() ? heldClip_ & image->rect() : image->rect(), QPoint());
        drawHere(0, figures.size());
        if (mainState.Upright) mainState.Upright->Settle();
        if (mainState.Lines > 0) blended = true;
        leave();
        if (blended) TDrawingWatch::Tell(TDrawingStep::UprightLinesBlended);
    };
    std::size_t work = figures.size();
    for (const std::vector<TLineEnds>& run : runs) work += run.size();
    const int threads = std::min(TDuvCPU::CountProcessors(), MostBands);
    if (threads < 2 || work < FewFigures) {
        drawAllHere();
        return;
    }
    // Each figure's device extent across columns and across rows, with the pen's reach.
    std::vector<TSpan> across(figures.size()), down(figures.size());
    std::vector<char> inside(figures.size());
    // A pen of a pixel or less is a run of coverages beside its line; a wider one an outline
    // around it, whose corners are not whole.
    std::vector<double> reaches(pens.size());
    const double scale = std::max(std::abs(world.m11()), std::abs(world.m22()));
    for (std::size_t k = 0; k < pens.size(); ++k)
        if (pens[k].widthF() * scale > 1) reaches[k] = pens[k].widthF() * scale;
    const bool moved = world.type() <= QTransform::TxTranslate;
    const auto device = [&](const QPoint& at) {
        return moved ? QPointF(at) + QPointF(world.dx(), world.dy()) : world.map(QPointF(at));
    };
    // The line's extent across columns and across rows, and whether the whole picture's painter
    // cuts nothing of it either.
    const auto lineSpans = [&](const QPoint& a, const QPoint& b, int style, TSpan& x, TSpan& y) {
        const double reach = reaches[static_cast<std::size_t>(style)];
        const QPointF p = device(a), q = device(b);
        x = {std::min(p.x(), q.x()) - reach, std::max(p.x(), q.x()) + reach};
        y = {std::min(p.y(), q.y()) - reach, std::max(p.y(), q.y()) + reach};
        return x.Low >= -1 && x.High <= width + 1 && y.Low >= -1 && y.High <= height + 1;
    };
    bool anyRun = false;
    // Figures besides runs are few where runs are many: threads of their own cost more than they do.
    const int figureThreads =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), 1 + figures.size() / FewFigures));
    InRuns(figures.size(), figureThreads, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const THeldFigure& f = figures[k];
            if (f.Count == 0) continue;
            if (f.Count == 2) {
                inside[k] = lineSpans(points[f.First], points[f.First + 1], f.Style, across[k], down[k]);
                continue;
            }
            TSpan x{1e300, -1e300}, y{1e300, -1e300};
            for (int i = 0; i < f.Count; ++i) {
                const QPointF p = device(points[f.First + i]);
                x = {std::min(x.Low, p.x()), std::max(x.High, p.x())};
                y = {std::min(y.Low, p.y()), std::max(y.High, p.y())};
            }
            across[k] = x;
            down[k] = y;
            inside[k] = x.Low >= -1 && x.High <= width + 1 && y.Low >= -1 && y.High <= height + 1;
        }
        return std::size_t{0};
    });
    for (const THeldFigure& f : figures) anyRun = anyRun || f.Count == 0;
    // Runs known to go left to right, of thin pens, moved by whole pixels and all inside the
    // picture: none of their lines is cut by a band of columns, and a band's lines follow each
    // other in the run, found without looking at every line.
    const bool wholeShift = moved && world.dx() == std::round(world.dx()) && world.dy() == std::round(world.dy());
    const int dx = wholeShift ? static_cast<int>(world.dx()) : 0, dy = wholeShift ? static_cast<int>(world.dy()) : 0;
    std::vector<char> forward(runs.size());
    bool forwardAll = anyRun;  // and each run starting where the one before ended, or right of it
    int runsEnd = INT_MIN;
    for (const THeldFigure& f : figures) {
        if (f.Count != 0) continue;
        const TLinesKnown& known = runsKnown[f.First];
        forward[f.First] = wholeShift && known.Forward && known.Widest <= 2 && reaches[f.Style] == 0 &&
                           known.MinX + dx >= 0 && known.MaxX + dx < width && known.MinY + dy >= 0 &&
                           known.MaxY + dy < height;
        const std::vector<TLineEnds>& run = runs[f.First];
        forwardAll = forwardAll && forward[f.First] && run.front().From.X >= runsEnd;
        runsEnd = run.back().To.X;
    }
    // The runs' lines one after another; and those of the runs not known to go forward.
    std::vector<std::size_t> runStarts(1, 0), slowStarts(1, 0);
    std::vector<std::size_t> runOf, slowOf;
    for (std::size_t k = 0; k < figures.size(); ++k)
        if (figures[k].Count == 0) {
            runOf.push_back(k);
            runStarts.push_back(runStarts.back() + runs[figures[k].First].size());
            if (forward[figures[k].First]) continue;
            slowOf.push_back(k);
            slowStarts.push_back(slowStarts.back() + runs[figures[k].First].size());
        }
    const std::size_t runLines = runStarts.back();
    // Shrinking bands want every band free: beside the runs only lines no band cuts (inside the
    // picture, of thin pens, at most two columns across, as a run's are).
    bool shrinking = forwardAll;
    for (std::size_t k = 0; k < figures.size() && shrinking; ++k)
        shrinking = figures[k].Count == 0 || (figures[k].Count == 2 && inside[k] &&
                                              across[k].High - across[k].Low <= 2 && reaches[figures[k].Style] == 0);
    const int bands = anyRun ? threads * (shrinking ? ShrinkingBandsPerThread : BandsPerThread) : threads;
    // Bands of the way that leaves fewer figures for the whole picture; runs of lines go in bands
    // of columns, where their upright lines stay whole, each band about as many of their lines:
    // the plot, where they lie, is narrower than the picture.
    std::vector<int> runEdges;
    if (forwardAll && width > 0) {
        // Each band starts at the column of its share's first line; shrinking, band b has
        // bands - b parts of the lines.
        runEdges.assign(static_cast<std::size_t>(bands) + 1, width);
        runEdges[0] = 0;
        const auto n = static_cast<std::size_t>(bands);
        for (int b = 1; b < bands; ++b) {
            const auto k = static_cast<std::size_t>(b);
            const std::size_t share =
                shrinking ? runLines * (k * n - k * (k - 1) / 2) / (n * (n + 1) / 2) : runLines * k / n;
            const auto found = std::upper_bound(runStarts.begin(), runStarts.end(), share);
            const auto r = static_cast<std::size_t>(found - runStarts.begin()) - 1;
            const TLineEnds& line = runs[figures[runOf[r]].First][share - runStarts[r]];
            runEdges[static_cast<std::size_t>(b)] = line.From.X + dx;
        }
    } else if (anyRun && width > 0) {
        std::vector<std::vector<std::size_t>> counts(static_cast<std::size_t>(threads));
        std::vector<const std::vector<TLineEnds>*> all;
        for (const std::vector<TLineEnds>& run : runs) all.push_back(&run);
        // Some 65,536 lines looked at are enough to share them out: other edges change no pixel.
        std::size_t lines = 0;
        for (const std::vector<TLineEnds>& run : runs) lines += run.size();
        const std::size_t every = std::max<std::size_t>(lines / 65536, 1);
        InRuns(all.size(), threads, [&](std::size_t begin, std::size_t end, std::size_t part) {
            std::vector<std::size_t>& count = counts[part];
            count.assign(static_cast<std::size_t>(width), 0);
            for (std::size_t r = begin; r < end; ++r)
                for (std::size_t i = 0; i < all[r]->size(); i += every) {
                    const TLineEnds& line = (*all[r])[i];
                    const double x = device(QPoint(line.From.X, line.From.Y)).x();
                    ++count[static_cast<std::size_t>(std::clamp(x, 0.0, width - 1.0))];
                }
            return std::size_t{0};
        });
        std::vector<std::size_t> sum(static_cast<std::size_t>(width) + 1);
        for (int x = 0; x < width; ++x) {
            sum[static_cast<std::size_t>(x) + 1] = sum[static_cast<std::size_t>(x)];
            for (const std::vector<std::size_t>& count : counts)
                if (!count.empty()) sum[static_cast<std::size_t>(x) + 1] += count[static_cast<std::size_t>(x)];
        }
        runEdges.assign(static_cast<std::size_t>(bands) + 1, width);
        for (int b = 0; b < bands; ++b) {
            const std::size_t share = sum.back() * static_cast<std::size_t>(b) / static_cast<std::size_t>(bands);
            runEdges[static_cast<std::size_t>(b)] =
                static_cast<int>(std::lower_bound(sum.begin() + 1, sum.end(), share + (b > 0)) - sum.begin()) - 1;
        }
        runEdges[0] = 0;
    }
    const auto edge = [bands, &runEdges](int extent, int band) {
        if (!runEdges.empty()) return runEdges[static_cast<std::size_t>(band)];
        return static_cast<int>(static_cast<long long>(extent) * band / bands);
    };
    // The bands a figure spanning span reaches, first to last, or none when a band would cut it.
    const auto bandsReached = [&](const TSpan& span, int extent, std::uint8_t& first, std::uint8_t& last) {
        first = last = Cut;
        // The pixels a figure may set lie within two of its extent.
        const double low = span.Low - 2, high = span.High + 2;
        for (int b = 0; b < bands; ++b) {
            const int from = edge(extent, b), to = edge(extent, b + 1);
            if (high < from) break;
            if (to <= from || low >= to) continue;
            if (first == Cut) first = static_cast<std::uint8_t>(b);
            last = static_cast<std::uint8_t>(b);
            if (!Uncut(span, std::max(from - Margin, 0), std::min(to + Margin, extent), extent)) {
                first = last = Cut;
                return false;
            }
        }
        return true;
    };
    const auto bandsOf = [&](const std::vector<TSpan>& spans, int extent, std::vector<std::uint8_t>& first,
                             std::vector<std::uint8_t>& last) {
        first.resize(spans.size());
        last.resize(spans.size());
        return InRuns(spans.size(), figureThreads, [&](std::size_t begin, std::size_t end) {
            std::size_t cut = 0;
            for (std::size_t k = begin; k < end; ++k) {
                if (figures[k].Count == 0) {
                    first[k] = last[k] = RunBand;
                    continue;
                }
                if (!inside[k] || !bandsReached(spans[k], extent, first[k], last[k])) {
                    first[k] = last[k] = Cut;
                    ++cut;
                }
            }
            return cut;
        });
    };
    std::vector<std::uint8_t> firstX, lastX, firstY, lastY;
    const std::size_t cutX = bandsOf(across, width, firstX, lastX);
    const std::size_t cutY = anyRun ? cutX + 1 : bandsOf(down, height, firstY, lastY);
    const bool columns = cutX <= cutY;
    const std::vector<std::uint8_t>& first = columns ? firstX : firstY;
    const std::vector<std::uint8_t>& last = columns ? lastX : lastY;
    // Many figures for the whole picture make many waits: those draw here in order.
    if ((columns ? cutX : cutY) * 8 > work) {
        drawAllHere();
        return;
    }
    // The bands each line of a run not known to go forward reaches, first to last, looked at on
    // the threads: Cut for a line a band would cut, drawn on the whole picture with every band
    // waiting; NoBand for none.
    struct TRunBands {
        std::vector<std::uint8_t> First, Last;
        // Each band's lines lie in Begin..End (End excluded), with every line for the whole picture.
        std::array<std::size_t, MostRunBands> Begin, End;
    };
    std::vector<TRunBands> runBands(runs.size());
    for (const std::size_t k : slowOf) {
        runBands[figures[k].First].First.resize(runs[figures[k].First].size());
        runBands[figures[k].First].Last.resize(runs[figures[k].First].size());
    }
    std::vector<std::uint8_t> bandOfColumn(static_cast<std::size_t>(std::max(width, 0)));
    for (int b = 0; b < bands; ++b)
        for (int x = edge(width, b); x < edge(width, b + 1); ++x)
            bandOfColumn[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(b);
    // Each thread's first and last line of each band in each run.
    struct TReach {
        std::size_t Begin = SIZE_MAX, End = 0;
    };
    const std::size_t unknown = slowStarts.back();
    std::vector<TReach> lineReaches(static_cast<std::size_t>(threads) * runs.size() * MostRunBands);
    const std::size_t wholeLines = InRuns(unknown, threads, [&](std::size_t begin, std::size_t end, std::size_t part) {
        std::size_t whole = 0;
        const auto found = std::upper_bound(slowStarts.begin(), slowStarts.end(), begin);
        std::size_t r = static_cast<std::size_t>(found - slowStarts.begin()) - 1;
        for (std::size_t at = begin; at < end; ++r) {
            const THeldFigure& f = figures[slowOf[r]];
            const std::vector<TLineEnds>& run = runs[f.First];
            TRunBands& lineBands = runBands[f.First];
            const bool upright = uprightWorld && uprightPens[f.Style];
            const std::size_t stop = std::min(end, slowStarts[r + 1]);
            TReach* reach = lineReaches.data() + (part * runs.size() + f.First) * MostRunBands;
            // Where the lines' bands begin and end: lines one after another with the same bands
            // are taken together.
            struct {
                std::uint8_t From = NoBand, To = 0;
                std::size_t Begin = 0, End = 0;
            } same;
            const auto reached = [&] {
                if (same.From == NoBand) return;
                for (int b = same.From == Cut ? 0 : same.From; b <= (same.From == Cut ? bands - 1 : same.To); ++b) {
                    reach[b].Begin = std::min(reach[b].Begin, same.Begin);
                    reach[b].End = std::max(reach[b].End, same.End);
                }
            };
            // The column of the upright line before: upright lines on it have its bands.
            int uprightX = INT_MIN;
            for (std::size_t i = at - slowStarts[r]; at < stop; ++at, ++i) {
                std::uint8_t& from = lineBands.First[i];
                std::uint8_t& to = lineBands.Last[i];
                const TLineEnds& line = run[i];
                if (line.From.X == uprightX && line.To.X == uprightX && line.From.Y != line.To.Y) {
                    from = same.From;
                    to = same.To;
                    same.End = i + 1;
                    continue;
                }
                uprightX = INT_MIN;
                QPoint a, b;
                lineAt(line, a, b);
                if (upright && a.x() == b.x() && a.y() != b.y()) {
                    // Blended by the bands holding either of its two columns.
                    const int x = a.x() + shift.x();
                    from = x > 0 && x <= width ? bandOfColumn[static_cast<std::size_t>(x - 1)] : x == 0 ? 0 : NoBand;
                    to = x >= 0 && x < width ? bandOfColumn[static_cast<std::size_t>(x)] : x == width ? from : 0;
                    uprightX = a.x();
                } else {
                    TSpan across, down;
                    if (!lineSpans(a, b, f.Style, across, down) || !bandsReached(across, width, from, to) ||
                        from == Cut) {
                        // Beside the picture it sets no pixel.
                        if (across.High + 2 < 0 || across.Low - 2 >= width) {
                            from = NoBand;
                            to = 0;
                        } else {
                            from = to = Cut;
                            ++whole;
                        }
                    }
                }
                if (from != same.From || to != same.To) {
                    reached();
                    same = {from, to, i, i + 1};
                } else {
                    same.End = i + 1;
                }
            }
            reached();
        }
        return whole;
    });
    if (wholeLines * 8 > runLines + 64 * runs.size()) {
        drawAllHere();
        return;
    }
    for (const std::size_t k : slowOf)
        for (int b = 0; b < bands; ++b) {
            const std::size_t r = figures[k].First;
            TReach all;
            for (int part = 0; part < threads; ++part) {
                const TReach& reach = lineReaches[(static_cast<std::size_t>(part) * runs.size() + r) * MostRunBands +
                                                  static_cast<std::size_t>(b)];
                all = {std::min(all.Begin, reach.Begin), std::max(all.End, reach.End)};
            }
            runBands[r].Begin[static_cast<std::size_t>(b)] = std::min(all.Begin, all.End);
            runBands[r].End[static_cast<std::size_t>(b)] = all.End;
        }
    // Steps: runs drawn in bands, and runs of cut figures drawn on the whole picture between.
    struct TStep {
        std::size_t Begin, End;
        bool Whole;
    };
    std::vector<TStep> steps;
    for (std::size_t k = 0; k < figures.size();) {
        const bool whole = first[k] == Cut;
        std::size_t end = k + 1;
        while (end < figures.size() && first[end] != RunBand && first[k] != RunBand && (first[end] == Cut) == whole)
            ++end;
        steps.push_back({k, end, whole});
        k = end;
    }
    // Without figures for the whole picture the bands need not wait for each other: the threads
    // take them one by one. Else each thread draws as many bands side by side, all waiting
    // around what is drawn on the whole picture.
    bool free = wholeLines == 0 && anyRun;
    for (const TStep& step : steps) free = free && !step.Whole;
    const int group = free ? 1 : bands / threads;
    const QRect clip = painter->hasClipping() ? heldClip_ : QRect();
    uchar* bits = const_cast<uchar*>(image->constBits());
    const qsizetype stride = image->bytesPerLine();
    const QPainter::RenderHints hints = painter->renderHints();
    std::barrier<> stepDone(threads);
    std::latch started(1);
    std::atomic<bool> alone{false};
    // Draws bands b * group to b * group + group - 1 as one.
    const auto band = [&](int b) {
        const int low = b * group, high = low + group - 1;
        const int extent = columns ? width : height;
        const int from = edge(extent, low), to = edge(extent, high + 1);
        // The band's picture reaches a margin past the band on either side, where its painter
        // does not write: a figure there is not cut.
        const int partFrom = std::max(from - Margin, 0), partTo = std::min(to + Margin, extent);
        QImage part = columns ? QImage(bits + 4 * static_cast<qsizetype>(partFrom), partTo - partFrom, height, stride,
                                       image->format())
                              : QImage(bits + stride * partFrom, width, partTo - partFrom, stride, image->format());
        const QRect own = (columns ? QRect(from, 0, to - from, height) : QRect(0, from, width, to - from)) &
                          (clip.isNull() ? QRect(0, 0, width, height) : clip);
        std::optional<QPainter> p;
        TState state;
        if (!own.isEmpty()) {
            p.emplace(&part);
            p->setRenderHints(hints);
            p->setCompositionMode(QPainter::CompositionMode_SourceOver);
            p->setClipRect(columns ? own.translated(-partFrom, 0) : own.translated(0, -partFrom));
            p->setWorldTransform(world * QTransform::fromTranslate(columns ? -partFrom : 0, columns ? 0 : -partFrom));
            startUpright(state, columns ? bits + 4 * static_cast<qsizetype>(partFrom) : bits + stride * partFrom,
                         stride, columns ? own.translated(-partFrom, 0) : own.translated(0, -partFrom),
                         columns ? QPoint(partFrom, 0) : QPoint(0, partFrom));
        }
        // A line the bands would cut: waiting blends under it written, then drawn on the whole
        // picture here while the other bands wait.
        const auto wholeLine = [&](int style, const QPoint& a, const QPoint& c) {
            settle(state, QRect(a, c).normalized());
            stepDone.arrive_and_wait();
            if (b == 0) drawLine(*painter, mainState, style, a, c);
            stepDone.arrive_and_wait();
        };
        const auto drawRun = [&](const THeldFigure& f) {
            const std::vector<TLineEnds>& run = runs[f.First];
            if (forward[f.First]) {
                if (!p) return;
                // The lines reaching the band (within two pixels of it): from the first ending
                // there to the last starting there.
                const auto begin = std::partition_point(
                    run.begin(), run.end(), [&](const TLineEnds& line) { return line.To.X + dx + 2 < from; });
                const auto end = std::partition_point(begin, run.end(),
                                                      [&](const TLineEnds& line) { return line.From.X + dx - 2 < to; });
                const auto last = static_cast<std::size_t>(end - run.begin());
                for (auto i = static_cast<std::size_t>(begin - run.begin()); i < last;)
                    i = drawRunLine(*p, state, f.Style, run, i);
                return;
            }
            const TRunBands& reach = runBands[f.First];
            std::size_t begin = SIZE_MAX, end = 0;
            for (int k = low; k <= high; ++k) {
                begin = std::min(begin, reach.Begin[static_cast<std::size_t>(k)]);
                end = std::max(end, reach.End[static_cast<std::size_t>(k)]);
            }
            QPoint a, c;
            for (std::size_t i = begin; i < end;) {
                const std::uint8_t from = reach.First[i];
                if (from == Cut) {
                    lineAt(run[i], a, c);
                    wholeLine(f.Style, a, c);
                } else if (from <= high && low <= reach.Last[i] && p) {
                    // Upright lines following on the line's column are in its band too.
                    i = drawRunLine(*p, state, f.Style, run, i);
                    continue;
                }
                ++i;
            }
        };
        for (const TStep& step : steps) {
            if (first[step.Begin] == RunBand) {
                drawRun(figures[step.Begin]);
            } else if (step.Whole) {
                // What waits to be blended under the figures is written before they are drawn; the
                // bands go on when they are.
                for (std::size_t k = step.Begin; k < step.End; ++k) settleFigure(state, figures[k]);
                stepDone.arrive_and_wait();
                if (b == 0) drawHere(step.Begin, step.End);
                stepDone.arrive_and_wait();
            } else if (p) {
                for (std::size_t k = step.Begin; k < step.End; ++k)
                    if (first[k] <= high && low <= last[k]) draw(*p, state, figures[k]);
            }
        }
        if (state.Upright) state.Upright->Settle();
        if (state.Lines > 0) blended = true;
    };
    // Free bands go to whichever thread asks first, the first ones too: a thread woken late
    // takes what is left.
    std::atomic<int> next{0};
    const auto take = [&](int b) {
        started.wait();
        if (alone) return;
        if (!free) return band(b);
        for (int more = next++; more < bands; more = next++) band(more);
    };
    std::vector<TPooledThread> workers;
    try {
        workers.reserve(static_cast<std::size_t>(threads - 1));
        for (int b = 1; b < threads; ++b) workers.emplace_back([&take, b] { take(b); });
    } catch (const std::system_error&) {
        // No thread for a band: the started ones end at once and all is drawn here.
        alone = true;
    }
    started.count_down();
    if (alone) {
        for (TPooledThread& worker : workers) worker.join();
        drawAllHere();
        return;
    }
    TDrawingWatch::Tell(TDrawingStep::HeldInBands);
    take(0);
    for (TPooledThread& worker : workers) worker.join();
    leave();
    if (blended) TDrawingWatch::Tell(TDrawingStep::UprightLinesBlended);
}
