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
#include <atomic>
#include <barrier>
#include <cmath>
#include <latch>
#include <optional>
#include <system_error>
#include <thread>

#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DrawingWatch.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/output/UprightLines.h"

namespace {

// Fewer figures than this are drawn at once on this thread: the threads cost more.
constexpr std::size_t FewFigures = 2048;
constexpr int MostBands = 8;
// How far a band's picture reaches past the band: more than a figure's pixels lie from it.
constexpr int Margin = 4;
// A band in the held figures' band list that reaches none.
constexpr std::uint8_t Cut = 0xFF;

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

// Runs work(begin, end) over 0..count cut into a run per thread, on as many threads, and gives
// back the sum of what the runs returned; on this thread what no other thread could be had for.
template <class TWork>
std::size_t InRuns(std::size_t count, int threads, const TWork& work)
{
    const auto runs = static_cast<std::size_t>(threads);
    std::vector<std::size_t> results(runs);
    const auto run = [&](std::size_t r) { results[r] = work(count * r / runs, count * (r + 1) / runs); };
    std::vector<std::thread> workers;
    std::size_t r = 1;
    try {
        for (; r < runs; ++r) workers.emplace_back(run, r);
    } catch (const std::system_error&) {
    }
    for (std::size_t left = r; left < runs; ++left) run(left);
    run(0);
    for (std::thread& worker : workers) worker.join();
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

void TGDIPlusCanvas::LinesInOrder(const TLineEnds* lines, std::size_t count)
{
    // Held as one by one: what let the first line be held (the painter, the pen) holds for the
    // rest, and the ends are whole pixels.
    if (count == 0 || !holding_ || !HoldLine(QPointF(lines[0].From.X, lines[0].From.Y), QPointF(lines[0].To.X, lines[0].To.Y)))
        return TDuvCanvas3D::LinesInOrder(lines, count);
    const THeldFigure like = held_.back();
    const std::size_t room = std::min(count, std::size_t{UINT32_MAX / 4} - held_.size() + 1);
    for (std::size_t k = 1; k < room; ++k) {
        held_.push_back({static_cast<std::uint32_t>(heldPoints_.size()), like.Style, 2});
        heldPoints_.emplace_back(lines[k].From.X, lines[k].From.Y);
        heldPoints_.emplace_back(lines[k].To.X, lines[k].To.Y);
    }
    position_ = lines[room - 1].To;
    if (room < count) TDuvCanvas3D::LinesInOrder(lines + room, count - room);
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
    figures.swap(held_);
    points.swap(heldPoints_);
    pens.swap(heldPens_);
    brushes.swap(heldBrushes_);
    if (!painter || figures.empty()) return;

    // Draws a figure as the canvas would have; the painter's pen and brush change only as needed.
    // Upright lines of a thin pen go straight into the pixels when the painter moves its figures
    // by whole pixels only (upright), everything else through the painter (told to upright).
    std::atomic<bool> blended{false};
    struct TState {
        int Pen = -1, Brush = -1, Color = -1;
        std::size_t Lines = 0, Colors = 0;
        std::optional<TUprightLines> Upright;
        QPoint Shift;
    };
    const auto startUpright = [&](QPainter& p, TState& state, uchar* bits, qsizetype stride, const QRect& clip) {
        const QTransform world = p.deviceTransform();
        const auto* device = static_cast<const QImage*>(p.device());
        if (world.type() > QTransform::TxTranslate || world.dx() != std::round(world.dx()) ||
            world.dy() != std::round(world.dy()) || !p.testRenderHint(QPainter::Antialiasing) ||
            !TUprightLines::TakesPicture(device->format()))
            return;
        state.Shift = QPoint(static_cast<int>(world.dx()), static_cast<int>(world.dy()));
        state.Upright.emplace(bits, stride, clip);
    };
    // What the painter drew of a figure, and no more than two pixels around it, may move now.
    const auto forget = [&](TState& state, const THeldFigure& f) {
        if (!state.Upright) return;
        const QPoint* at = points.data() + f.First;
        QRect touched(at[0], at[0]);
        for (int i = 1; i < f.Count; ++i) touched |= QRect(at[i], at[i]);
        state.Upright->Forget(touched.translated(state.Shift).adjusted(-2, -2, 2, 2));
    };
    std::vector<char> uprightPens(pens.size());
    for (std::size_t k = 0; k < pens.size(); ++k)
        uprightPens[k] = TUprightLines::Takes(pens[k], static_cast<const QImage*>(painter->device())->format());
    const auto draw = [&](QPainter& p, TState& state, const THeldFigure& f) {
        const QPoint* at = points.data() + f.First;
        if (f.Count == 2) {
            const QPen& pen = pens[f.Style];
            bool upright = state.Upright && at[0].x() == at[1].x() && at[0].y() != at[1].y() && uprightPens[f.Style];
            // Each change of colour costs the blend tables: pens that change every few lines stay
            // the painter's.
            if (upright && state.Color != f.Style && ++state.Colors * 64 > state.Lines + 4096) {
                state.Upright.reset();
                upright = false;
            }
            if (upright) {
                if (state.Color != f.Style) state.Upright->SetColor(qPremultiply(pen.color().rgba()));
                state.Color = f.Style;
                ++state.Lines;
                blended.store(true, std::memory_order_relaxed);
                state.Upright->Draw(at[0].x() + state.Shift.x(), at[0].y() + state.Shift.y(), at[1].y() + state.Shift.y());
                return;
            }
            if (state.Pen != f.Style) p.setPen(pen);
            state.Pen = f.Style;
            p.drawLine(QLineF(at[0], at[1]));
        } else {
            if (state.Pen != -2) p.setPen(Qt::NoPen);
            state.Pen = -2;
            if (state.Brush != f.Style) p.setBrush(brushes[f.Style]);
            state.Brush = f.Style;
            QPolygonF polygon;
            polygon.reserve(f.Count);
            for (int i = 0; i < f.Count; ++i) polygon.append(QPointF(at[i]));
            p.drawPolygon(polygon, Qt::OddEvenFill);
        }
        forget(state, f);
    };
    TState mainState;
    const auto drawHere = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) draw(*painter, mainState, figures[k]);
    };
    // The painter is left as drawing the last figure here would leave it.
    const auto leave = [&] {
        const THeldFigure& last = figures.back();
        if (last.Count == 2) {
            if (mainState.Pen != last.Style) painter->setPen(pens[last.Style]);
        } else {
            painter->setPen(Qt::NoPen);
            if (mainState.Brush != last.Style) painter->setBrush(brushes[last.Style]);
        }
    };

    auto* image = static_cast<QImage*>(painter->device());
    // All on this thread: the painter's pixels are this thread's alone.
    const auto drawAllHere = [&] {
        startUpright(*painter, mainState, const_cast<uchar*>(image->constBits()), image->bytesPerLine(),
                     painter->hasClipping() ? heldClip_ & image->rect() : image->rect());
        drawHere(0, figures.size());
        leave();
        if (blended) TDrawingWatch::Tell(TDrawingStep::UprightLinesBlended);
    };
    const int threads = std::min(TDuvCPU::CountProcessors(), MostBands);
    if (threads < 2 || figures.size() < FewFigures) {
        drawAllHere();
        return;
    }
    const QTransform world = painter->worldTransform();
    const int width = image->width(), height = image->height();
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
    InRuns(figures.size(), threads, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const THeldFigure& f = figures[k];
            const double reach = f.Count == 2 ? reaches[f.Style] : 0;
            TSpan x{1e300, -1e300}, y{1e300, -1e300};
            for (int i = 0; i < f.Count; ++i) {
                const QPointF at(points[f.First + i]);
                const QPointF p = moved ? at + QPointF(world.dx(), world.dy()) : world.map(at);
                x = {std::min(x.Low, p.x() - reach), std::max(x.High, p.x() + reach)};
                y = {std::min(y.Low, p.y() - reach), std::max(y.High, p.y() + reach)};
            }
            across[k] = x;
            down[k] = y;
            // The whole picture's painter cuts nothing of it either.
            inside[k] = x.Low >= -1 && x.High <= width + 1 && y.Low >= -1 && y.High <= height + 1;
        }
        return std::size_t{0};
    });
    // Bands of the way that leaves fewer figures for the whole picture.
    const auto edge = [threads](int extent, int band) {
        return static_cast<int>(static_cast<long long>(extent) * band / threads);
    };
    const auto bandsOf = [&](const std::vector<TSpan>& spans, int extent, std::vector<std::uint8_t>& first,
                             std::vector<std::uint8_t>& last) {
        std::vector<int> edges(static_cast<std::size_t>(threads) + 1);
        for (int b = 0; b <= threads; ++b) edges[static_cast<std::size_t>(b)] = edge(extent, b);
        first.resize(spans.size());
        last.resize(spans.size());
        return InRuns(spans.size(), threads, [&](std::size_t begin, std::size_t end) {
            std::size_t cut = 0;
            for (std::size_t k = begin; k < end; ++k) {
                first[k] = last[k] = Cut;
                if (!inside[k]) {
                    ++cut;
                    continue;
                }
                // The pixels a figure may set lie within two of its extent.
                const double low = spans[k].Low - 2, high = spans[k].High + 2;
                bool uncut = true;
                for (int b = 0; b < threads && uncut; ++b) {
                    const int from = edges[static_cast<std::size_t>(b)], to = edges[static_cast<std::size_t>(b) + 1];
                    if (high < from) break;
                    if (to <= from || low >= to) continue;
                    if (first[k] == Cut) first[k] = static_cast<std::uint8_t>(b);
                    last[k] = static_cast<std::uint8_t>(b);
                    uncut = Uncut(spans[k], std::max(from - Margin, 0), std::min(to + Margin, extent), extent);
                }
                if (!uncut) {
                    first[k] = last[k] = Cut;
                    ++cut;
                }
            }
            return cut;
        });
    };
    std::vector<std::uint8_t> firstX, lastX, firstY, lastY;
    const std::size_t cutX = bandsOf(across, width, firstX, lastX);
    const std::size_t cutY = bandsOf(down, height, firstY, lastY);
    const bool columns = cutX <= cutY;
    const std::vector<std::uint8_t>& first = columns ? firstX : firstY;
    const std::vector<std::uint8_t>& last = columns ? lastX : lastY;
    // Many figures for the whole picture make many waits: those draw here in order.
    if ((columns ? cutX : cutY) * 8 > figures.size()) {
        drawAllHere();
        return;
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
        while (end < figures.size() && (first[end] == Cut) == whole) ++end;
        steps.push_back({k, end, whole});
        k = end;
    }
    const QRect clip = painter->hasClipping() ? heldClip_ : QRect();
    uchar* bits = const_cast<uchar*>(image->constBits());
    const qsizetype stride = image->bytesPerLine();
    const QPainter::RenderHints hints = painter->renderHints();
    std::barrier<> stepDone(threads);
    std::latch started(1);
    std::atomic<bool> alone{false};
    const auto band = [&](int b) {
        started.wait();
        if (alone) return;
        const int extent = columns ? width : height;
        const int from = edge(extent, b), to = edge(extent, b + 1);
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
            startUpright(*p, state, columns ? bits + 4 * static_cast<qsizetype>(partFrom) : bits + stride * partFrom,
                         stride, columns ? own.translated(-partFrom, 0) : own.translated(0, -partFrom));
        }
        for (const TStep& step : steps) {
            if (step.Whole) {
                if (b == 0) drawHere(step.Begin, step.End);
            } else if (p) {
                for (std::size_t k = step.Begin; k < step.End; ++k)
                    if (first[k] <= b && b <= last[k]) draw(*p, state, figures[k]);
            }
            // A band's painter writes its pixels at each figure's end: after the step's wait the
            // next step may draw over them.
            stepDone.arrive_and_wait();
            if (step.Whole)
                for (std::size_t k = step.Begin; k < step.End; ++k) forget(state, figures[k]);
        }
    };
    std::vector<std::thread> workers;
    try {
        workers.reserve(static_cast<std::size_t>(threads - 1));
        for (int b = 1; b < threads; ++b) workers.emplace_back(band, b);
    } catch (const std::system_error&) {
        // No thread for a band: the started ones end at once and all is drawn here.
        alone = true;
    }
    started.count_down();
    if (alone) {
        for (std::thread& worker : workers) worker.join();
        drawAllHere();
        return;
    }
    TDrawingWatch::Tell(TDrawingStep::HeldInBands);
    band(0);
    for (std::thread& worker : workers) worker.join();
    leave();
    if (blended) TDrawingWatch::Tell(TDrawingStep::UprightLinesBlended);
}
