#include "chart/output/DuvGDIPlus.h"

#include <QPainter>
#include <QPaintEngine>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DrawingWatch.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPenScale.h"
#include "chart/output/DuvGDIPOBJ.h"
#include "chart/output/OutputUnits.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {
QRectF BoundsOf(const QPointF& a, const QPointF& b) { return QRectF(a, b).normalized(); }

QPolygonF PolygonOf(const TPointArray& points)
{
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const TPoint& p : points) polygon.append(QPointF(p.X, p.Y));
    return polygon;
}

QPolygonF PolygonOf(const TPointFloatArray& points)
{
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const TPointFloat& p : points) polygon.append(QPointF(p.X, p.Y));
    return polygon;
}

// Arc angles of the library: degrees, clockwise on the screen (y down).
void AddGdiArc(QPainterPath& path, const QRectF& box, double start, double sweep)
{
    if (path.elementCount() == 0) path.arcMoveTo(box, -start);
    path.arcTo(box, -start, -sweep);
}

// The library's dash patterns, in pen widths.
QList<qreal> GdiDashes(TPenStyle style)
{
    switch (style) {
    case psDash: return {3, 1};
    case psDot: return {1, 1};
    case psDashDot: return {3, 1, 1, 1};
    case psDashDotDot: return {3, 1, 1, 1, 1, 1};
    default: return {};
    }
}

}  // namespace

QPainterPath RoundRectPath(const QRectF& r, int cornerWidth, int cornerHeight)
{
    const double cw = std::clamp<double>(cornerWidth / 2 * 2, 1, std::max(1.0, r.width()));
    const double ch = std::clamp<double>(cornerHeight / 2 * 2, 1, std::max(1.0, r.height()));
    QPainterPath path;
    AddGdiArc(path, QRectF(r.right() - cw, r.top(), cw, ch), 270, 90);
    AddGdiArc(path, QRectF(r.right() - cw, r.bottom() - ch, cw, ch), 0, 90);
    AddGdiArc(path, QRectF(r.left(), r.bottom() - ch, cw, ch), 90, 90);
    AddGdiArc(path, QRectF(r.left(), r.top(), cw, ch), 180, 90);
    path.closeSubpath();
    return path;
}

namespace {
// Qt hands a fill that blends more than 95 spans (runs of one coverage in a row) at once to its
// thread pool. A figure of a layer drawn again between paints is filled again at each move of the
// mouse, and starting those threads costs more than the fill: the figure is filled in bands of
// whole device rows, each clipped to its rows and of fewer spans, which sets the same pixels on
// this thread. Each band rasterizes the whole figure again, so a paint, which fills each figure
// once, leaves it to Qt; so does a large fill and one on a page whose window is mapped (a printout).
constexpr int PooledSpans = 96;
constexpr double FewPixels = 128.0 * 1024;

// A count kept within low..high, in real numbers first: a figure may reach far beyond int.
int Within(double value, double low, double high) { return static_cast<int>(std::isnan(value) ? low : std::clamp(value, low, high)); }

// The spans a fill of the outline (device pixels) makes at most in each row from top on, in
// halves: the run inside after each crossing edge is half a span (two edges bound it); smoothed,
// each pixel the edge passes through in the row is one more, of a coverage of its own.
void CountHalfSpans(const QPolygonF& outline, bool smoothed, int top, std::vector<int>& halves)
{
    const int rows = static_cast<int>(halves.size());
    for (qsizetype i = 0; i < outline.size(); ++i) {
        QPointF p = outline[i], q = outline[(i + 1) % outline.size()];
        if (p.y() > q.y()) std::swap(p, q);
        const int first = Within(std::floor(p.y()) - top, 0, rows);
        const int last = Within(std::ceil(q.y()) - 1 - top, -1, rows - 1);
        for (int r = first; r <= last; ++r) {
            int& row = halves[static_cast<std::size_t>(r)];
            ++row;
            if (!smoothed) continue;
            // Where the edge is within the row, and the pixels it passes through.
            const double y0 = std::max<double>(p.y(), top + r), y1 = std::min<double>(q.y(), top + r + 1);
            const auto xAt = [&](double y) { return q.y() > p.y() ? p.x() + (q.x() - p.x()) * (y - p.y()) / (q.y() - p.y()) : p.x(); };
            const double x0 = std::min(xAt(y0), xAt(y1)), x1 = std::max(xAt(y0), xAt(y1));
            const bool onAColumnEdge = x0 == x1 && x0 == std::floor(x0);
            if (!onAColumnEdge) row += 2 * Within(std::floor(x1) - std::floor(x0) + 1, 1, PooledSpans);
        }
    }
}

// Fills the figure (the painter's coordinates) by calling fill; in bands (a layer drawn again),
// on this thread where Qt would hand it to its threads. fillRows, when given, fills the figure's
// device rows top to bottom itself; else fill is clipped to them.
void FillOnThisThread(bool inBands, QPainter& painter, const QPainterPath& figure, const std::function<void()>& fill,
                      const std::function<void(int top, int bottom)>& fillRows = {})
{
    if (!inBands) return fill();
    const QPaintDevice* device = painter.device();
    const QTransform world = painter.worldTransform();
    // Cut to the device in real numbers first: a figure may reach the ends of int.
    const QRect page = device ? QRect(0, 0, device->width(), device->height()) : QRect();
    const QRect rows =
        (world.map(figure.controlPointRect()).boundingRect().adjusted(0, -1, 0, 1) & QRectF(page)).toAlignedRect() & page;
    if (!device || device->devType() != QInternal::Image ||
        painter.viewTransformEnabled() || rows.isEmpty() ||
        static_cast<double>(rows.width()) * rows.height() > FewPixels) {
        fill();
        return;
    }
    std::vector<int> halves(static_cast<std::size_t>(rows.height()), 0);
    const bool smoothed = painter.testRenderHint(QPainter::Antialiasing);
    for (const QPolygonF& outline : figure.toSubpathPolygons(world)) CountHalfSpans(outline, smoothed, rows.top(), halves);
    constexpr int Limit = 2 * PooledSpans - 2;
    if (std::accumulate(halves.begin(), halves.end(), 0) <= Limit) {
        fill();
        return;
    }
    TDrawingWatch::Tell(TDrawingStep::FillInBands);
    for (int top = 0; top < rows.height();) {
        int bottom = top, count = halves[static_cast<std::size_t>(top)];
        while (bottom + 1 < rows.height() && count + halves[static_cast<std::size_t>(bottom + 1)] <= Limit)
            count += halves[static_cast<std::size_t>(++bottom)];
        if (fillRows) {
            fillRows(rows.top() + top, rows.top() + bottom);
        } else {
            painter.save();
            painter.setWorldTransform(QTransform());
            painter.setClipRect(QRect(0, rows.top() + top, device->width(), bottom - top + 1), Qt::IntersectClip);
            painter.setWorldTransform(world);
            fill();
            painter.restore();
        }
        top = bottom + 1;
    }
}

void FillOnThisThread(bool inBands, QPainter& painter, const QPainterPath& figure, const QBrush& brush)
{
    FillOnThisThread(inBands, painter, figure, [&] { painter.fillPath(figure, brush); });
}

// A rectangle moved by whole pixels only is cut into rectangles of whole rows, which meet
// without covering a pixel twice: cheaper than a clip for each.
void FillOnThisThread(bool inBands, QPainter& painter, const QRectF& r, const QBrush& brush)
{
    if (!inBands) return painter.fillRect(r, brush);
    QPainterPath figure;
    figure.addRect(r);
    const QTransform& world = painter.worldTransform();
    const bool wholePixels = world.type() <= QTransform::TxTranslate && world.dx() == std::floor(world.dx()) &&
                             world.dy() == std::floor(world.dy());
    const auto cut = [&](int top, int bottom) {
        const double from = std::max(r.top(), top - world.dy()), to = std::min(r.bottom(), bottom + 1 - world.dy());
        if (to > from) painter.fillRect(QRectF(r.left(), from, r.width(), to - from), brush);
    };
    FillOnThisThread(true, painter, figure, [&] { painter.fillRect(r, brush); },
                     wholePixels && r.width() >= 0 && r.height() >= 0 ? std::function<void(int, int)>(cut)
                                                                      : std::function<void(int, int)>());
}

// Counterclockwise start and end of a pie as the library's clockwise start and sweep.
void PieSweep(double startAngle, double endAngle, double& start, double& sweep)
{
    const double end = endAngle == 0 ? 360 : endAngle;
    sweep = startAngle <= end ? end - startAngle : endAngle + 360 - startAngle;
    start = 360 - startAngle - sweep;
}

// A smooth canvas drawing straight onto an image of its own painter.
class TGDIPlusImageCanvas : public TGDIPlusCanvas {
public:
    explicit TGDIPlusImageCanvas(QImage& image) : painter_(&image)
    {
        SetBufferedDisplay(false);
        InitWindow(&painter_, nullptr, clWhite, false, {0, 0, image.width(), image.height()});
    }
    ~TGDIPlusImageCanvas() override { SetCanvas(nullptr); }

private:
    QPainter painter_;
};
}  // namespace

// ---------------------------------------------------------------- construction

TGDIPlusCanvas::TGDIPlusCanvas()
{
    StartGDIPlus();
    TextQuality = fqDefault;
    NativeBlending = true;
    NoTransformSupport = false;
    inner_ = std::make_unique<TDuvCanvas3D>();
    inner_->SetBufferedDisplay(false);
    MakeFont();
}

TGDIPlusCanvas::~TGDIPlusCanvas()
{
    inner_->SetCanvas(nullptr);
    SetCanvas(nullptr);
}

QPainter* TGDIPlusCanvas::GetGraphics()
{
    QPainter* painter = Painter();
    if (painter) ApplySmoothing(*painter, Smoothing());
    return painter;
}

bool TGDIPlusCanvas::PaintsWholePixels()
{
    const QPainter* painter = Painter();
    if (!painter || !painter->device() || Smoothing() || opacity_ != 255 || painter->opacity() != 1.0) return false;
    const int type = painter->device()->devType();
    return type == QInternal::Image || type == QInternal::Pixmap;
}

void TGDIPlusCanvas::ApplySmoothing(QPainter& painter, bool on)
{
    painter.setRenderHint(QPainter::Antialiasing, on);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, StretchQuality != sqLow);
}

void TGDIPlusCanvas::SetCanvas(QPainter* device)
{
    if (!held_.empty()) DrawHeld();
    TDuvCanvas3D::SetCanvas(device);
    if (!device) return;
    ApplySmoothing(*device, Smoothing());
    device->setCompositionMode(QPainter::CompositionMode_SourceOver);
    device->setBackgroundMode(Qt::TransparentMode);
    ApplyClip(*device);
}

TRect TGDIPlusCanvas::InitWindow(QPainter* destination, TView3DOptions* options, TColor background, bool is3D,
                                 const TRect& rect)
{
    if (!held_.empty()) DrawHeld();
    if (GetBufferedDisplay()) {
        const int w = std::max(rect.Right - rect.Left, 1), h = std::max(rect.Bottom - rect.Top, 1);
        const QImage* buffer = BufferBitmap();
        if (!buffer || buffer->width() != w || buffer->height() != h ||
            buffer->format() != QImage::Format_ARGB32_Premultiplied) {
            auto image = std::make_unique<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
            image->fill(Qt::white);
            SetBufferBitmap(std::move(image));
        }
    }
    clip_ = {};
    clipHistory_.clear();
    pixelClipKnown_ = false;
    transforms_.clear();
    // A paint cut short inside a blending must not leave the next one drawing faded.
    opacity_ = 255;
    opacityStack_.clear();
    Transparency = 0;
    TransparencyStack.clear();
    const TRect result = TDuvCanvas3D::InitWindow(destination, options, background, is3D, rect);
    if (GetBufferedDisplay() && Painter()) Painter()->resetTransform();
    position_ = {};
    currentZ_ = 0;
    GetGraphics();
    return result;
}

bool TGDIPlusCanvas::IsSupported() { return GDIPlusAvailable(); }

std::unique_ptr<TDuvCanvas> TGDIPlusCanvas::CreateImageCanvas(QImage& image)
{
    return std::make_unique<TGDIPlusImageCanvas>(image);
}

void TGDIPlusCanvas::SetAntiAlias(bool value)
{
    if (antiAlias_ == value) return;
    antiAlias_ = value;
    if (QPainter* painter = Painter()) ApplySmoothing(*painter, Smoothing());
    if (View3DOptions) View3DOptions->Repaint();
}

void TGDIPlusCanvas::SetSmoothing(bool on)
{
    smoothing_ = on;
    if (QPainter* painter = Painter()) ApplySmoothing(*painter, Smoothing());
    GdiPen();
}

void TGDIPlusCanvas::SetFastLineMode(bool on) { SetSmoothing(!on); }

// ---------------------------------------------------------------- colours, opacity, pen

QColor TGDIPlusCanvas::ArgbColor(TColor color) const
{
    // The absent colour: whatever is drawn in it leaves the pixels as they were.
    if (color == clNone) return QColor(0, 0, 0, 0);
    const auto value = static_cast<std::uint32_t>(color);
    // System colours carry their index, not a transparency, in the top byte.
    const int top = (value & 0xFF000000u) == 0xFF000000u ? 0 : static_cast<int>(value >> 24);
    QColor result = ToQColor(color);
    result.setAlpha(std::max(0, opacity_ - top));
    return result;
}

// The canvas blends by itself, but still hands out a blend object: callers end a blending only
// when they were given one, and the opacity must come back.
TDuvBlend* TGDIPlusCanvas::BeginBlending(const TRect& rect, int transparency)
{
    PushTransparency();
    Transparency = 100 - NearestInt((100 - Transparency) * (100 - transparency) * 0.01);
    opacityStack_.push_back(opacity_);
    opacity_ = static_cast<std::uint8_t>(std::clamp(NearestInt((100 - transparency) * 2.55 * opacity_ / 255), 0, 255));
    gdiPen_.reset();
    return new TDuvBlend(*this, rect);
}

void TGDIPlusCanvas::EndBlending(TDuvBlend* blend)
{
    delete blend;
    PopTransparency();
    if (opacityStack_.empty()) return;
    opacity_ = opacityStack_.back();
    opacityStack_.pop_back();
    gdiPen_.reset();
}

void TGDIPlusCanvas::ApplyPen() { gdiPen_.reset(); }

void TGDIPlusCanvas::ApplyBrush(TDuvBrush& brush) { TDuvCanvas::ApplyBrush(brush); }

const QPen* TGDIPlusCanvas::GdiPen()
{
    if (gdiPen_) return &*gdiPen_;
    TDuvPen& pen = Pen();
    if (!pen.Visible() || pen.Style() == psClear || pen.Color() == clNone) return nullptr;
    const TPenMade made{pen.Color(),
                        pen.Width(),
                        TPenScale::Widen(std::max(pen.Width(), 0)),
                        TPenScale::Widen(1),
                        opacity_,
                        static_cast<int>(pen.Style()),
                        static_cast<int>(pen.EndStyle()),
                        static_cast<int>(pen.JoinStyle()),
                        pen.SmallDots()};
    // A system colour's value is looked up when made.
    const bool system = (static_cast<std::uint32_t>(pen.Color()) & 0xFF000000u) == 0xFF000000u;
    if (!system && penMade_ == made) {
        widenedThin_ = madeWidenedThin_;
        gdiPen_ = madePen_;
        return &*gdiPen_;
    }
    QPen result(ArgbColor(pen.Color()), TPenScale::Widen(std::max(pen.Width(), 0)));
    const QList<qreal> dashes = GdiDashes(pen.SmallDots() ? psDot : pen.Style());
    if (!dashes.isEmpty()) result.setDashPattern(dashes);
    static constexpr Qt::PenCapStyle caps[] = {Qt::RoundCap, Qt::SquareCap, Qt::FlatCap};
    static constexpr Qt::PenJoinStyle joins[] = {Qt::RoundJoin, Qt::BevelJoin, Qt::MiterJoin};
    result.setCapStyle(caps[std::clamp(static_cast<int>(pen.EndStyle()), 0, 2)]);
    result.setJoinStyle(joins[std::clamp(static_cast<int>(pen.JoinStyle()), 0, 2)]);
    // A thin pen widened for a picture drawn larger stands for a line of one pixel, which reaches
    // half a pixel beyond its ends: square ends of the wider pen. The painter takes lines of such
    // a pen to its line rasterizer; round ends send each one through its general stroker.
    widenedThin_ = pen.Width() <= 1 && TPenScale::Widen(1) > 1;
    if (widenedThin_ && result.capStyle() == Qt::RoundCap) result.setCapStyle(Qt::SquareCap);
    gdiPen_ = result;
    penMade_ = made;
    madePen_ = result;
    madeWidenedThin_ = widenedThin_;
    return &*gdiPen_;
}

bool TGDIPlusCanvas::PenReady(const QRectF& bounds)
{
    if (!GdiPen()) return false;
    TDuvBrush* fill = Pen().PeekFill();
    if (fill && fill->HasGradient()) {
        const double half = gdiPen_->widthF() / 2;
        const QRectF grown = bounds.adjusted(-half, -half, half, half);
        gdiPen_->setBrush(GradientBrushForRect(*fill->GetGradient(), grown));
    }
    return true;
}

bool TGDIPlusCanvas::XorPen() const
{
    const TPenMode mode = const_cast<TGDIPlusCanvas*>(this)->Pen().Mode();
    return mode == pmXor || mode == pmNotXor;
}

// The GDI canvas draws on the same painter; the painter's state (clip, transform, smoothing,
// raster operation) is saved around it.
void TGDIPlusCanvas::XorDraw(const std::function<void(TDuvCanvas3D&)>& draw)
{
    QPainter* painter = Painter();
    if (!painter) return;
    painter->save();
    const TScopeGuard restore([&] {
        inner_->SetCanvas(nullptr);
        painter->restore();
    });
    const QTransform world = painter->transform();
    const bool clipping = painter->hasClipping();
    const QPainterPath clip = clipping ? painter->clipPath() : QPainterPath();
    inner_->SetCanvas(painter);
    painter->setTransform(world);
    if (clipping) painter->setClipPath(clip);
    inner_->AssignPenColor(Pen(), Pen().Color());
    // The inner canvas finds where its own drawing reaches; it is this canvas's.
    if (!Reaching()) return draw(*inner_);
    // Its reach is known only once it drew.
    KeepBeforeDrawing();
    inner_->StartReach();
    draw(*inner_);
    ReachesPixels(inner_->StopReach());
}

void TGDIPlusCanvas::SetPixel(int x, int y, TColor color)
{
    QPen pen = GdiPen() ? *gdiPen_ : QPen(Qt::black, 1);
    pen.setColor(ArgbColor(color));
    gdiPen_ = pen;
    if (QPainter* painter = Painter()) {
        painter->setPen(pen);
        Reaches(QRectF(x, y, 1, 1));
        painter->drawLine(x, y, x + 1, y);
    }
}

void TGDIPlusCanvas::SetPixel3D(int x, int y, int z, TColor color)
{
    ProjectXYZ(x, y, z);
    SetPixel(x, y, color);
}

// ---------------------------------------------------------------- lines

void TGDIPlusCanvas::StrokeLine(const QPointF& p0, const QPointF& p1, bool floatLine, bool xor_)
{
    const TScopeGuard moved([&] { position_ = {NearestInt(p1.x()), NearestInt(p1.y())}; });
    if (holding_ && !floatLine && HoldLine(p0, p1)) return;
    QPainter* painter = Painter();
    if (!painter || !PenReady(BoundsOf(p0, p1))) return;
    if (xor_ && XorPen())
        return XorDraw([&](TDuvCanvas3D& inner) {
            inner.Line(NearestInt(p0.x()), NearestInt(p0.y()), NearestInt(p1.x()), NearestInt(p1.y()));
        });
    painter->setPen(*gdiPen_);
    // A thin pen's float lines go on whole pixels.
    const bool thin = floatLine && gdiPen_->widthF() == 0 && Smoothing();
    if (thin) painter->setRenderHint(QPainter::Antialiasing, false);
    if (!SolidLineIntoBuffer(p0, p1, PixelClip())) {
        Reaches(QRectF(p0, p1));
        if (!LineAsRectangle(*painter, p0, p1)) painter->drawLine(QLineF(p0, p1));
    }
    if (thin) painter->setRenderHint(QPainter::Antialiasing, true);
}

// A level or upright line of a square-ended opaque pen of even width, on whole pixels, covers
// whole pixels only: filled as a rectangle it sets them at a fraction of the line's cost (grids
// of a picture drawn larger to be shrunk have such lines by the hundred).
bool TGDIPlusCanvas::LineAsRectangle(QPainter& painter, const QPointF& p0, const QPointF& p1)
{
    const QPen& pen = *gdiPen_;
    const double width = pen.widthF();
    if (pen.style() != Qt::SolidLine || pen.capStyle() != Qt::SquareCap || pen.brush().style() != Qt::SolidPattern ||
        pen.color().alpha() != 255 || pen.isCosmetic() || width < 2 || width != std::floor(width) || std::fmod(width, 2) != 0 ||
        painter.transform().type() > QTransform::TxTranslate || p0 == p1 || (p0.x() != p1.x() && p0.y() != p1.y()))
        return false;
    const QRectF line = QRectF(p0, p1).normalized().adjusted(-width / 2, -width / 2, width / 2, width / 2);
    const QRectF covered = painter.transform().mapRect(line);
    const auto whole = [](double v) { return v == std::floor(v) && std::abs(v) < (1 << 20); };
    if (!whole(covered.left()) || !whole(covered.top()) || !whole(covered.right()) || !whole(covered.bottom())) return false;
    painter.fillRect(line, pen.color());
    return true;
}

void TGDIPlusCanvas::MoveTo(int x, int y) { position_ = {x, y}; }

void TGDIPlusCanvas::LineTo(int x, int y)
{
    StrokeLine(QPointF(position_.X, position_.Y), QPointF(x, y), false, true);
}

void TGDIPlusCanvas::Line(int x0, int y0, int x1, int y1) { StrokeLine(QPointF(x0, y0), QPointF(x1, y1), false, true); }

void TGDIPlusCanvas::HorizLine(int x0, int x1, int y) { StrokeLine(QPointF(x0, y), QPointF(x1, y), true, true); }

void TGDIPlusCanvas::VertLine(int x, int y0, int y1) { StrokeLine(QPointF(x, y0), QPointF(x, y1), true, true); }

void TGDIPlusCanvas::LinesInAnyOrder(const TLineEnds* lines, std::size_t count)
{
    QPainter* painter = Painter();
    // A pen filled with a gradient is laid out over each line's own bounds.
    if (count > 0 && painter && !XorPen() && !Pen().PeekFill() && GdiPen()) {
        painter->setPen(*gdiPen_);
        if (SolidLinesIntoBuffer(lines, count, PixelClip())) {
            position_ = lines[count - 1].To;
            return;
        }
    }
    TDuvCanvas3D::LinesInAnyOrder(lines, count);
}

void TGDIPlusCanvas::FastLineTo(int x, int y)
{
    if (holding_ && gdiPen_ && HoldLine(QPointF(position_.X, position_.Y), QPointF(x, y))) {
        position_ = {x, y};
        return;
    }
    QPainter* painter = Painter();
    if (painter && gdiPen_) {
        painter->setPen(*gdiPen_);
        Reaches(QRectF(QPointF(position_.X, position_.Y), QPointF(x, y)));
        painter->drawLine(QLineF(position_.X, position_.Y, x, y));
    }
    position_ = {x, y};
}

void TGDIPlusCanvas::HorizLine3D(int x0, int x1, int y, int z)
{
    if (WorldClip()) {
        MoveTo3D(x0, y, z);
        LineTo3D(x1, y, z);
        return;
    }
    TPoint a, b;
    Project(x0, y, z, a);
    Project(x1, y, z, b);
    StrokeLine(QPointF(a.X, a.Y), QPointF(b.X, b.Y), false, true);
}

void TGDIPlusCanvas::VertLine3D(int x, int y0, int y1, int z)
{
    if (WorldClip()) {
        MoveTo3D(x, y0, z);
        LineTo3D(x, y1, z);
        return;
    }
    TPoint a, b;
    Project(x, y0, z, a);
    Project(x, y1, z, b);
    StrokeLine(QPointF(a.X, a.Y), QPointF(b.X, b.Y), false, true);
}

void TGDIPlusCanvas::ZLine3D(int x, int y, int z0, int z1)
{
    if (WorldClip()) {
        MoveTo3D(x, y, z0);
        LineTo3D(x, y, z1);
        return;
    }
    TPoint a, b;
    Project(x, y, z0, a);
    Project(x, y, z1, b);
    StrokeLine(QPointF(a.X, a.Y), QPointF(b.X, b.Y), false, true);
}

void TGDIPlusCanvas::LineWithZ(int x0, int y0, int x1, int y1, int z)
{
    if (WorldClip()) {
        MoveTo3D(x0, y0, z);
        LineTo3D(x1, y1, z);
        return;
    }
    TPoint a, b;
    Project(x0, y0, z, a);
    Project(x1, y1, z, b);
    StrokeLine(QPointF(a.X, a.Y), QPointF(b.X, b.Y), false, false);
}

void TGDIPlusCanvas::MoveTo3D(int x, int y, int z)
{
    Pen3D = {x, y, z};
    currentZ_ = z;
    TPoint p;
    Project(x, y, z, p);
    position_ = p;
}

void TGDIPlusCanvas::LineTo3D(int x, int y, int z)
{
    // Cut to the world clip in chart space first; the plain lines go through this canvas' own.
    if (WorldClip()) return TCanvas3D::LineTo3D(x, y, z);
    Pen3D = {x, y, z};
    TPoint p;
    Project(x, y, z, p);
    LineTo(p.X, p.Y);
}

void TGDIPlusCanvas::StrokePolyline(const QPolygonF& polygon)
{
    QPainter* painter = Painter();
    if (!painter || polygon.size() < 2 || !PenReady(polygon.boundingRect())) return;
    painter->setPen(*gdiPen_);
    ReachesBy([&] { return QRectF(polygon.boundingRect()); });
    painter->drawPolyline(polygon);
}

void TGDIPlusCanvas::Polyline(const TPointArray& points) { StrokePolyline(PolygonOf(points)); }

void TGDIPlusCanvas::PolylineFloat(const TPointFloatArray& points) { StrokePolyline(PolygonOf(points)); }

// ---------------------------------------------------------------- arcs

void TGDIPlusCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (Pen().Style() == psClear) return;
    double start = 0, end = 0;
    PointsToAngles(x1, y1, x2, y2, x3, y3, x4, y4, start, end);
    ArcAngles(x1, y1, x2, y2, start, end);
}

void TGDIPlusCanvas::ArcAngles(int left, int top, int right, int bottom, double startAngle, double endAngle)
{
    QPainter* painter = Painter();
    const QRectF box(left, std::min(top, bottom), std::abs(right - left), std::abs(bottom - top));
    if (!painter || !PenReady(box)) return;
    QPainterPath path;
    AddGdiArc(path, box, -startAngle, -(endAngle - startAngle));
    StrokePath(*painter, path);
}

void TGDIPlusCanvas::ArcTo(int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2, bool clockwise)
{
    QPainter* painter = Painter();
    double start = 0, end = 0;
    PointsToAngles(left, top, right, bottom, xr1, yr1, xr2, yr2, start, end);
    double sweep = end - start;
    if (clockwise) {
        while (sweep >= 0) sweep -= 360;
    } else {
        while (sweep <= 0) sweep += 360;
    }
    const QRectF box = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    QPainterPath path(QPointF(position_.X, position_.Y));
    path.arcTo(box, start, sweep);
    const QPointF last = path.currentPosition();
    position_ = {NearestInt(last.x()), NearestInt(last.y())};
    if (painter && PenReady(box)) StrokePath(*painter, path);
}

// A closed outline goes to the painter's general stroker, which outlines the figure and fills that
// (many times the cost of its lines). A widened thin pen draws, as the thin pen does, each edge
// as a line, whose square ends fill the corners; opaque, so where two edges meet a pixel covered
// twice shows as covered once.
bool TGDIPlusCanvas::StrokeEdges(QPainter& painter, const QPolygonF& polygon)
{
    if (!widenedThin_ || !Smoothing() || gdiPen_->style() != Qt::SolidLine || gdiPen_->brush().style() != Qt::SolidPattern ||
        gdiPen_->color().alpha() != 255 || polygon.isEmpty())
        return false;
    QPen pen = *gdiPen_;
    pen.setCapStyle(Qt::SquareCap);
    edges_.clear();
    const qsizetype n = polygon.size();
    // An edge of no length, or running straight back over the one before (a wall seen edge on),
    // adds nothing to the outline and would cover its pixels twice.
    const auto retraces = [](const QLineF& edge, const QLineF& before) { return edge.p1() == before.p2() && edge.p2() == before.p1(); };
    for (qsizetype i = 0; i < n; ++i) {
        const QLineF edge(polygon[i], polygon[i + 1 < n ? i + 1 : 0]);
        if (edge.p1() == edge.p2() || (!edges_.empty() && retraces(edge, edges_.back()))) continue;
        if (i + 1 == n && !edges_.empty() && retraces(edge, edges_.front())) continue;
        edges_.push_back(edge);
    }
    if (edges_.empty()) return false;
    painter.setPen(pen);
    Reaches(polygon.boundingRect());
    painter.drawLines(edges_.data(), static_cast<int>(edges_.size()));
    return true;
}

void TGDIPlusCanvas::StrokePath(QPainter& painter, const QPainterPath& path)
{
    painter.setPen(*gdiPen_);
    painter.setBrush(Qt::NoBrush);
    ReachesBy([&] { return QRectF(path.controlPointRect()); });
    painter.drawPath(path);
}

// ---------------------------------------------------------------- filled figures

// Fills the figure by the fill-brush rule: nothing for a clear brush; a gradient over the
// figure's bounds (or its points, or the gradient polygon); else the plain brush.
void TGDIPlusCanvas::FillShape(QPainter& painter, const QPainterPath& path, const QRectF& bounds,
                               const QPolygonF* points)
{
    if (Brush().Style() == bsClear) return;
    std::optional<QColor> back;
    const QBrush brush = FillBrush(bounds, points, &back);
    ReachesBy([&] { return QRectF(path.controlPointRect()); }, false);
    if (back) FillOnThisThread(FillsInBands(), painter, path, *back);
    FillOnThisThread(FillsInBands(), painter, path, brush);
}

void TGDIPlusCanvas::FillAndStroke(const QPainterPath& path, const QRectF& bounds)
{
    QPainter* painter = Painter();
    if (!painter) return;
    FillShape(*painter, path, bounds, nullptr);
    if (PenReady(bounds)) StrokePath(*painter, path);
}

void TGDIPlusCanvas::FillRect(const TRect& rect)
{
    QPainter* painter = Painter();
    if (!painter || Brush().Style() == bsClear) return;
    const QRectF r(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom));
    std::optional<QColor> back;
    const QBrush brush = FillBrush(r, nullptr, &back);
    ReachesFilled(r);
    if (back) FillOnThisThread(FillsInBands(), *painter, r, *back);
    FillOnThisThread(FillsInBands(), *painter, r, brush);
}

void TGDIPlusCanvas::Rectangle(int left, int top, int right, int bottom)
{
    const TRect r = OrientRectValues(left, top, right, bottom);
    if (XorPen()) {
        return XorDraw([&](TDuvCanvas3D& inner) {
            inner.AssignBrushColor(Brush(), Brush().Color(), Brush().BackColor());
            inner.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        });
    }
    QPainter* painter = Painter();
    if (!painter) return;
    const QRectF box(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom));
    if (Brush().Style() != bsClear) {
        const QPen* pen = GdiPen();
        const double half = pen && pen->widthF() > 1 ? pen->widthF() / 2 : 0;
        const QRectF inside = box.adjusted(half, half, -half, -half);
        std::optional<QColor> back;
        const QBrush brush = FillBrush(inside, nullptr, &back);
        ReachesFilled(inside);
        if (back) FillOnThisThread(FillsInBands(), *painter, inside, *back);
        FillOnThisThread(FillsInBands(), *painter, inside, brush);
    }
    if (!PenReady(box)) return;
    painter->setPen(*gdiPen_);
    painter->setBrush(Qt::NoBrush);
    Reaches(box);
    painter->drawRect(box);
}

void TGDIPlusCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight)
{
    QRectF r(QPointF(x1, y1), QPointF(x2, y2));
    if (!antiAlias_) r.adjust(0, 0, -1, -1);
    FillAndStroke(RoundRectPath(r, cornerWidth, cornerHeight), r);
}

void TGDIPlusCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    QPainter* painter = Painter();
    if (!painter) return;
    const QRectF box(QPointF(x1, y1), QPointF(x2, y2));
    if (Brush().Style() != bsClear) {
        const QPen* pen = GdiPen();
        const double half = pen && pen->widthF() >= 2 ? pen->widthF() / 2 : 0;
        const QRectF inside = box.adjusted(half, half, -half, -half);
        QPainterPath path;
        path.addEllipse(inside);
        FillShape(*painter, path, inside, nullptr);
    }
    if (!PenReady(box)) return;
    if (XorPen()) {
        return XorDraw([&](TDuvCanvas3D& inner) {
            inner.AssignBrushColor(Brush(), Brush().Color(), Brush().BackColor());
            inner.Ellipse(x1, y1, x2, y2);
        });
    }
    painter->setPen(*gdiPen_);
    painter->setBrush(Qt::NoBrush);
    Reaches(box);
    painter->drawEllipse(box);
}

void TGDIPlusCanvas::PieAngles(const TRect& rect, double startAngle, double endAngle)
{
    double start = 0, sweep = 0;
    PieSweep(startAngle, endAngle, start, sweep);
    const QRectF box(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom));
    QPainterPath path;
    if (sweep >= 360) {
        path.addEllipse(box);
    } else {
        path.moveTo(box.center());
        path.arcTo(box, -start, -sweep);
        path.closeSubpath();
    }
    QPainter* painter = Painter();
    if (!painter) return;
    const QPolygonF polygon = PolygonOf(GradientPolygon);
    FillShape(*painter, path, box, GradientPolygon.empty() ? nullptr : &polygon);
    if (PenReady(box)) StrokePath(*painter, path);
}

void TGDIPlusCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    double start = 0, end = 0;
    PointsToAngles(x1, y1, x2, y2, x3, y3, x4, y4, start, end);
    PieAngles(OrientRectValues(x1, y1, x2, y2), start, end);
}

void TGDIPlusCanvas::DonutSlice(int xCenter, int yCenter, int xRadius, int yRadius, double startAngle, double endAngle,
                                double holePercent)
{
    const double s = startAngle / kDegreeInRadians, e = endAngle / kDegreeInRadians;
    const QRectF outer(xCenter - xRadius, yCenter - yRadius, 2.0 * xRadius, 2.0 * yRadius);
    const double ix = xRadius * holePercent / 100, iy = yRadius * holePercent / 100;
    const QRectF inner(xCenter - ix, yCenter - iy, 2 * ix, 2 * iy);
    QPainterPath path;
    if (std::abs(e - s) > 359.99) {
        // A whole ring has no cut: two closed ellipses, the hole left out by the odd-even rule.
        path.addEllipse(outer);
        path.addEllipse(inner);
    } else {
        AddGdiArc(path, outer, 360 - e, e - s);
        AddGdiArc(path, inner, 360 - s, s - e);
        path.closeSubpath();
    }
    FillAndStroke(path, outer);
}

bool TGDIPlusCanvas::CoversNoArea(const QPolygonF& polygon)
{
    bool level = true, upright = true;
    for (const QPointF& p : polygon) {
        level = level && p.y() == polygon.front().y();
        upright = upright && p.x() == polygon.front().x();
    }
    return level || upright;
}

void TGDIPlusCanvas::Polygon(const TPointArray& points)
{
    // A plain fill without an outline (an area's piece) may wait with the lines.
    if (holding_ && Brush().Style() != bsClear && !UsesGradient() && !FillsInBands() && !GdiPen()) {
        const QPolygonF polygon = PolygonOf(points);
        std::optional<QColor> back;
        const QBrush brush = PlainBrush(Brush(), &back, polygon.boundingRect().size());
        if (!back && HoldFill(polygon, brush)) return;
    }
    QPainter* painter = Painter();
    if (!painter || points.empty()) return;
    const QPolygonF polygon = PolygonOf(points);
    const QRectF bounds = polygon.boundingRect();
    if (Brush().Style() != bsClear) {
        const QPolygonF gradientPoints = GradientPolygon.empty() ? polygon : PolygonOf(GradientPolygon);
        std::optional<QColor> back;
        const QBrush brush = FillBrush(bounds, &gradientPoints, &back);
        painter->setPen(Qt::NoPen);
        ReachesFilled(bounds);
        const bool inBands = FillsInBands();
        QPainterPath figure;
        if (inBands) figure.addPolygon(polygon);
        // The raster painter's fill of a figure of no width changes no pixel (an area of many
        // points on a pixel column is mostly such pieces); other painters (a printer's, a vector
        // file's) still get it.
        const bool paints = painter->paintEngine()->type() != QPaintEngine::Raster || !CoversNoArea(polygon);
        const auto fill = [painter, &polygon, paints](const QBrush& with) {
            painter->setBrush(with);
            if (paints) painter->drawPolygon(polygon, Qt::OddEvenFill);
        };
        if (back) FillOnThisThread(inBands, *painter, figure, [&] { fill(*back); });
        FillOnThisThread(inBands, *painter, figure, [&] { fill(brush); });
    }
    if (!PenReady(bounds)) return;
    if (XorPen()) {
        return XorDraw([&](TDuvCanvas3D& inner) {
            inner.AssignBrushColor(Brush(), Brush().Color(), Brush().BackColor());
            inner.Polygon(points);
        });
    }
    if (StrokeEdges(*painter, polygon)) return;
    painter->setPen(*gdiPen_);
    painter->setBrush(Qt::NoBrush);
    Reaches(bounds);
    painter->drawPolygon(polygon, Qt::OddEvenFill);
}

void TGDIPlusCanvas::PolygonFloat(const TPointFloatArray& points)
{
    QPainter* painter = Painter();
    if (!painter || points.empty()) return;
    const QPolygonF polygon = PolygonOf(points);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(polygon);
    path.closeSubpath();
    const QPolygonF gradientPoints = GradientPolygon.empty() ? polygon : PolygonOf(GradientPolygon);
    FillShape(*painter, path, polygon.boundingRect(), &gradientPoints);
    if (PenReady(polygon.boundingRect()) && !StrokeEdges(*painter, polygon)) StrokePath(*painter, path);
}

void TGDIPlusCanvas::PolygonOrPolyline(const TPointArray& points, bool filled, int, double tension)
{
    QPainter* painter = Painter();
    if (!painter || points.size() < 2) return;
    std::vector<QPointF> curvePoints;
    for (const TPoint& p : points) curvePoints.emplace_back(p.X, p.Y);
    const QPolygonF polygon = PolygonOf(points);
    if (Brush().Style() != bsClear) {
        QPainterPath closedCurve;
        AddCardinalCurve(closedCurve, curvePoints, tension, true);
        const QPolygonF gradientPoints = GradientPolygon.empty() ? polygon : PolygonOf(GradientPolygon);
        FillShape(*painter, closedCurve, polygon.boundingRect(), &gradientPoints);
    }
    const double width = GdiPen() ? gdiPen_->widthF() : 0;
    if (!PenReady(polygon.boundingRect().adjusted(-width / 2, -width / 2, width / 2, width / 2))) return;
    QPainterPath curve;
    AddCardinalCurve(curve, curvePoints, tension, filled);
    StrokePath(*painter, curve);
}

// ---------------------------------------------------------------- clipping

void TGDIPlusCanvas::SaveClip() { clipHistory_.push_back(clip_); }

namespace {

// The pixels a clip of one rectangle with whole-pixel corners keeps: those whose centres it
// holds; none when the figure is anything else.
std::optional<QRect> WholePixelRect(const QPainterPath& figure)
{
    const QList<QPolygonF> outlines = figure.toFillPolygons();
    if (outlines.size() != 1) return {};
    const QRectF box = figure.boundingRect();
    const auto whole = [](qreal v) { return v == std::floor(v) && std::abs(v) < (1 << 28); };
    if (box.isEmpty() || !whole(box.left()) || !whole(box.top()) || !whole(box.right()) || !whole(box.bottom()))
        return {};
    const QPolygonF& outline = outlines.front();
    double area = 0;
    for (qsizetype i = 0; i < outline.size(); ++i) {
        const QPointF& a = outline[i];
        const QPointF& b = outline[(i + 1) % outline.size()];
        const bool corner = (a.x() == box.left() || a.x() == box.right()) && (a.y() == box.top() || a.y() == box.bottom());
        if (!corner || (a.x() != b.x() && a.y() != b.y())) return {};
        area += a.x() * b.y() - b.x() * a.y();
    }
    if (std::abs(area) / 2 != box.width() * box.height()) return {};
    return QRect(QPoint(static_cast<int>(box.left()), static_cast<int>(box.top())),
                 QPoint(static_cast<int>(box.right()) - 1, static_cast<int>(box.bottom()) - 1));
}

}  // namespace

const QRect* TGDIPlusCanvas::PixelClip()
{
    const QPainter* painter = ReferenceCanvas();
    // A clip the painter was given from outside is not known here.
    if (!clip_.Clipping || !painter || !painter->hasClipping()) return nullptr;
    if (!pixelClipKnown_) {
        if (clip_.Region)
            pixelClip_ = clip_.Region->rectCount() == 1 ? std::optional<QRect>(clip_.Region->boundingRect()) : std::nullopt;
        else
            pixelClip_ = WholePixelRect(clip_.Path);
        pixelClipKnown_ = true;
    }
    return pixelClip_ ? &*pixelClip_ : nullptr;
}

const QPainterPath& TGDIPlusCanvas::ClipPath()
{
    if (clip_.Region && clip_.Path.isEmpty()) clip_.Path.addRegion(*clip_.Region);
    return clip_.Path;
}

// Only the world transform goes: a printout's window and viewport stay in force.
void TGDIPlusCanvas::ApplyClip(QPainter& painter)
{
    if (!clip_.Clipping) return painter.setClipping(false);
    const QTransform world = painter.worldTransform();
    painter.setWorldTransform(QTransform());
    if (clip_.Region) {
        painter.setClipRegion(*clip_.Region);
        // A region set while clipping is switched off stays off in the raster engine (see the
        // plain canvas): switch it on again.
        painter.setClipping(false);
        painter.setClipping(true);
    } else {
        painter.setClipPath(clip_.Path);
    }
    painter.setWorldTransform(world);
}

namespace {

// A clip figure cut to the page it can act on. Qt fills a clip path row by row over all of its
// extent: a 3D chart of thousands of series has a cube outline thousands of pages deep, and
// each series' clip then cost in proportion to their number.
QPainterPath WithinReach(const QPainter* painter, const QPainterPath& figure)
{
    const QPaintDevice* device = painter ? painter->device() : nullptr;
    if (!device) return figure;
    // The device's page in the figure's coordinates: a printout's window maps only the chart's
    // own part of the page, and the chart may stand anywhere on it.
    QRectF page(0, 0, device->width(), device->height());
    if (painter->viewTransformEnabled()) {
        bool invertible = false;
        const QTransform view = painter->worldTransform().inverted() * painter->deviceTransform();
        const QTransform back = view.inverted(&invertible);
        if (invertible) page = back.mapRect(page);
    }
    const QRectF reach = page.adjusted(-2, -2, 2, 2);
    if (reach.contains(figure.boundingRect())) return figure;
    QPainterPath box;
    box.addRect(reach);
    return figure.intersected(box);
}

}  // namespace

// Clip paths are kept without the world transform (a printout's window and viewport still map
// them): a clip restored later lands where it was, whatever transform is in force then.
void TGDIPlusCanvas::SetClip(const QPainterPath& path, Qt::ClipOperation operation)
{
    QPainter* painter = Painter();
    const QTransform world = painter ? painter->transform() : QTransform();
    QPainterPath figure = world.map(path);
    figure.setFillRule(path.fillRule());
    if (operation == Qt::NoClip) {
        // Exclusion: what was visible, less the figure.
        QPainterPath visible;
        if (clip_.Clipping) {
            visible = ClipPath();
        } else {
            const QPaintDevice* device = painter ? painter->device() : nullptr;
            visible.addRect(device ? QRectF(0, 0, device->width(), device->height()) : figure.boundingRect());
        }
        clip_ = {true, visible.subtracted(figure), {}};
    } else if (clip_.Clipping) {
        clip_ = {true, ClipPath().intersected(figure), {}};
    } else {
        clip_ = {true, WithinReach(painter, figure), {}};
    }
    pixelClipKnown_ = false;
    if (painter) ApplyClip(*painter);
}

void TGDIPlusCanvas::ClipToRect(const TRect& rect)
{
    SaveClip();
    QPainterPath path;
    // One pixel more above and below: the library's clip of a chart rectangle.
    path.addRect(QRectF(rect.Left, rect.Top - 1, rect.Right - rect.Left, rect.Bottom - rect.Top + 2));
    SetClip(path, Qt::IntersectClip);
}

void TGDIPlusCanvas::ClipToRoundRect(const TRect& rect, int cornerWidth, int cornerHeight)
{
    if (cornerWidth <= 0 && cornerHeight <= 0) return ClipToRect(rect);
    SaveClip();
    SetClip(RoundRectPath(QRectF(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom)), cornerWidth, cornerHeight),
            Qt::IntersectClip);
}

void TGDIPlusCanvas::ClipToEllipse(const TRect& rect, bool)
{
    SaveClip();
    QPainterPath path;
    path.addEllipse(QRectF(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom)));
    SetClip(path, Qt::IntersectClip);
}

void TGDIPlusCanvas::ClipToPolygon(const TPointArray& points, int count, bool exclude)
{
    // No points leave nothing to draw in (see the plain canvas).
    count = std::clamp<int>(count, 0, static_cast<int>(points.size()));
    SaveClip();
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(PolygonOf(TPointArray(points.begin(), points.begin() + count)));
    path.closeSubpath();
    SetClip(path, exclude ? Qt::NoClip : Qt::IntersectClip);
}

void TGDIPlusCanvas::Unclip()
{
    if (clipHistory_.empty()) return;
    clip_ = clipHistory_.back();
    clipHistory_.pop_back();
    pixelClipKnown_ = false;
    if (QPainter* painter = Painter()) ApplyClip(*painter);
}

bool TGDIPlusCanvas::PointVisible(int x, int y)
{
    if (clip_.Region) return clip_.Region->contains(QPoint(x, y));
    return !clip_.Clipping || clip_.Path.contains(QPointF(x + 0.5, y + 0.5));
}

// ---------------------------------------------------------------- transforms

TDuvTransform* TGDIPlusCanvas::PushTransform(const std::string&, TDuvTransform* transform, void*)
{
    TTransformEntry entry;
    if (transform && transform->Enabled) {
        QPainter* painter = Painter();
        entry.Saved = painter ? painter->transform() : QTransform();
        ApplyTransform(*transform, entry);
    }
    transforms_.push_back(entry);
    return transform;
}

// Scaled and turned about the pivot first, then moved.
void TGDIPlusCanvas::ApplyTransform(const TDuvTransform& t, TTransformEntry& entry)
{
    if (t.Clip) {
        ClipToRect(t.ClipRect);
        entry.Clipped = true;
    }
    QPainter* painter = Painter();
    if (!painter) return;
    if (t.TranslateX != 0 || t.TranslateY != 0) painter->translate(t.TranslateX, t.TranslateY);
    if (t.ScaleX != 1 || t.ScaleY != 1 || t.Rotation != 0) {
        painter->translate(t.PivotX, t.PivotY);
        if (t.Rotation != 0) painter->rotate(t.Rotation);
        if (t.ScaleX != 1 || t.ScaleY != 1) painter->scale(t.ScaleX, t.ScaleY);
        painter->translate(-t.PivotX, -t.PivotY);
    }
}

void TGDIPlusCanvas::PopTransform()
{
    if (transforms_.empty()) return;
    const TTransformEntry entry = transforms_.back();
    transforms_.pop_back();
    if (!entry.Saved) return;
    if (QPainter* painter = Painter()) painter->setTransform(*entry.Saved);
    // Only what this transform clipped is undone: the caller's clip stays.
    if (entry.Clipped) Unclip();
}

// ---------------------------------------------------------------- 3D

void TGDIPlusCanvas::RectangleWithZRounded(const TRect& rect, int z, int cornerSize)
{
    if (!IsOrthogonal) return RectangleAtZ(rect, z);
    TRect projected;
    ProjectRect(rect, z, projected);
    RoundRectCorners(projected, cornerSize, cornerSize, nullptr);
}

void TGDIPlusCanvas::TextOut3D(int x, int y, int z, const std::string& text, bool markup)
{
    TPoint p;
    Project(x, y, z, p);
    TextOutFormatted(p.X, p.Y, markup, text);
}

std::unique_ptr<TDuvBasePath> TGDIPlusCanvas::CreatePath() { return std::make_unique<TDuvGDIPlusPath>(); }

// ---------------------------------------------------------------- path

void AddCardinalCurve(QPainterPath& path, const std::vector<QPointF>& points, double tension, bool closed)
{
    const std::size_t n = points.size();
    if (n == 0) return;
    if (closed || path.elementCount() == 0)
        path.moveTo(points[0]);
    else
        path.lineTo(points[0]);
    if (n == 1) return;
    // The library's tangents: a third of the tension-scaled chord of the neighbours.
    const double t = tension * 0.3;
    auto at = [&](std::ptrdiff_t i) {
        if (closed) return points[static_cast<std::size_t>((i % static_cast<std::ptrdiff_t>(n) + n) % n)];
        return points[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(n) - 1))];
    };
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const auto k = static_cast<std::ptrdiff_t>(i);
        const QPointF p0 = at(k), p1 = at(k + 1);
        // The open curve's ends lean on their one neighbour.
        const QPointF d0 = (!closed && i == 0) ? p1 - p0 : at(k + 1) - at(k - 1);
        const QPointF d1 = (!closed && i + 1 == segments) ? (p1 - p0) : at(k + 2) - at(k);
        path.cubicTo(p0 + t * d0, p1 - t * d1, p1);
    }
    if (closed) path.closeSubpath();
}

void TDuvGDIPlusPath::ContinueAt(const QPointF& point)
{
    if (path_.elementCount() == 0 || figureClosed_)
        path_.moveTo(point);
    else if (path_.currentPosition() != point)
        path_.lineTo(point);
    figureClosed_ = false;
}

void TDuvGDIPlusPath::AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle)
{
    // Joined to the figure's last point; the current point of LineTo stays where it was.
    const QRectF box(x, y, width, height);
    if (figureClosed_) path_.arcMoveTo(box, -startAngle);
    figureClosed_ = false;
    AddGdiArc(path_, box, startAngle, sweepAngle);
}

void TDuvGDIPlusPath::CloseFigure()
{
    path_.closeSubpath();
    figureClosed_ = true;
}

void TDuvGDIPlusPath::AddPoints(const TPointArray& points, int last, bool closed)
{
    last = std::min(last, static_cast<int>(points.size()) - 1);
    if (last < 0) return;
    std::vector<QPointF> curve;
    for (int i = 0; i <= last; ++i) curve.emplace_back(points[i].X, points[i].Y);
    if (figureClosed_ && !closed) path_.moveTo(curve.front());
    AddCardinalCurve(path_, curve, 0.5, closed);
    figureClosed_ = closed;
    current_ = {static_cast<float>(points[last].X), static_cast<float>(points[last].Y)};
}

void TDuvGDIPlusPath::AddPolygon(const TPointArray& points)
{
    if (points.empty()) return;
    path_.addPolygon(PolygonOf(points));
    path_.closeSubpath();
    figureClosed_ = true;
    current_ = {static_cast<float>(points.back().X), static_cast<float>(points.back().Y)};
}

void TDuvGDIPlusPath::SetFillRule(TPathFillRule rule) { path_.setFillRule(QtFillRule(rule)); }

void TDuvGDIPlusPath::Draw(TDuvCanvas& canvas)
{
    auto* smooth = dynamic_cast<TGDIPlusCanvas*>(&canvas);
    if (!smooth) return;
    QPainter* painter = smooth->GetGraphics();
    if (!painter) return;
    if (canvas.Brush().Style() != bsClear) {
        const QPolygonF points = path_.toFillPolygon();
        std::optional<QColor> back;
        const QBrush brush = smooth->FillBrush(points.boundingRect(), &points, &back);
        smooth->ReachesBy([&] { return QRectF(path_.controlPointRect()); }, false);
        if (back) FillOnThisThread(smooth->FillsInBands(), *painter, path_, *back);
        FillOnThisThread(smooth->FillsInBands(), *painter, path_, brush);
    }
    if (const QPen* pen = smooth->GdiPen()) {
        painter->setPen(*pen);
        painter->setBrush(Qt::NoBrush);
        smooth->ReachesBy([&] { return QRectF(path_.controlPointRect()); });
        painter->drawPath(path_);
    }
}

void TDuvGDIPlusPath::LineTo(float x, float y)
{
    ContinueAt(QPointF(current_.X, current_.Y));
    path_.lineTo(x, y);
    current_ = {x, y};
}

void TDuvGDIPlusPath::MoveTo(float x, float y) { current_ = {x, y}; }

// ---------------------------------------------------------------- switch component

TDuvGDIPlus::TDuvGDIPlus(TComponent* owner) : TComponent(owner) {}

TDuvGDIPlus::~TDuvGDIPlus()
{
    if (TGDIPlusCanvas* canvas = GetCanvas(); canvas && canvas->GDIPlus == this) canvas->GDIPlus = nullptr;
    SetDuvPanel(nullptr);
}

void TDuvGDIPlus::DeclareProperties(TPropertyDeclarer<TDuvGDIPlus>& p)
{
    p.Boolean("Active", &TDuvGDIPlus::Active, &TDuvGDIPlus::SetActive).Default(false);
    p.Boolean("Antialias", &TDuvGDIPlus::Antialias, &TDuvGDIPlus::SetAntialias).Default(true);
    p.Enum("AntiAliasText", &TDuvGDIPlus::AntiAliasText, &TDuvGDIPlus::SetAntiAliasText).Default(gpfDefault);
    p.Component("DuvPanel", &TDuvGDIPlus::DuvPanel, &TDuvGDIPlus::SetDuvPanel);
}

TGDIPlusCanvas* TDuvGDIPlus::GetCanvas() const
{
    return panel_ ? dynamic_cast<TGDIPlusCanvas*>(&panel_->Canvas()) : nullptr;
}

void TDuvGDIPlus::SetActive(bool value)
{
    if (active_ == value) return;
    active_ = value;
    Apply();
}

void TDuvGDIPlus::SetAntialias(bool value)
{
    if (antialias_ == value) return;
    antialias_ = value;
    PassSettings();
}

void TDuvGDIPlus::SetAntiAliasText(TGDIPlusFontQuality value)
{
    if (antiAliasText_ == value) return;
    antiAliasText_ = value;
    PassSettings();
}

void TDuvGDIPlus::PassSettings()
{
    if (TGDIPlusCanvas* canvas = GetCanvas()) {
        canvas->SetAntiAlias(antialias_);
        canvas->SetTextQuality(antiAliasText_);
    }
}

void TDuvGDIPlus::RestoreGdiCanvas(TCustomDuvPanel& panel)
{
    if (dynamic_cast<TGDIPlusCanvas*>(&panel.Canvas())) panel.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
}

void TDuvGDIPlus::SetDuvPanel(TCustomDuvPanel* value)
{
    if (panel_ == value) return;
    if (TCustomDuvPanel* old = panel_) RestoreGdiCanvas(*old);
    panel_ = value;
    if (!panel_) active_ = false;
    Apply();
}

void TDuvGDIPlus::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove || component != panel_) return;
    panel_ = nullptr;
    active_ = false;
}

void TDuvGDIPlus::Apply()
{
    if (!panel_) return;
    if (active_) {
        auto canvas = std::make_unique<TGDIPlusCanvas>();
        canvas->SetBufferedDisplay(panel_->Canvas().GetBufferedDisplay());
        TGDIPlusCanvas& installed = *canvas;
        panel_->ReplaceCanvas(std::move(canvas), "TGDIPlusCanvas");
        installed.SetAntiAlias(antialias_);
        installed.SetTextQuality(antiAliasText_);
        installed.GDIPlus = this;
        installed.GetGraphics();
        return;
    }
    if (TGDIPlusCanvas* canvas = GetCanvas()) {
        if (canvas->GDIPlus == this) canvas->GDIPlus = nullptr;
        RestoreGdiCanvas(*panel_);
    }
}

// ---------------------------------------------------------------- module

void DuvGDIPlusInitialization()
{
    RegisterClassForStreaming(TDuvGDIPlus::StaticClass());
    UnregisterCanvasClass("TGDIPlusCanvas");
    RegisterCanvasClass({"TGDIPlusCanvas", [] { return std::make_unique<TGDIPlusCanvas>(); }});
}

void DuvGDIPlusFinalization()
{
    UnregisterCanvasClass("TGDIPlusCanvas");
    UnregisterClass(TDuvGDIPlus::StaticClass());
}
