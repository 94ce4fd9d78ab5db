/*
 * Draws a chart's flat and projected 3D primitives through a QPainter, which paints either on an
 * image kept here or on a device handed in. InitWindow chooses the target, the Apply methods turn
 * the chart's pen, brush, font and clip into device objects that SetCanvas hands to a newly
 * attached painter, and ShowBuffer shows the image. Plain polygons and lines may be written
 * straight into image memory; when the painter's state rules that out, the painter draws them.
 * Drawing reports the area it reaches beforehand, so layers can be repainted by region. The 3D
 * calls cut to the world box, project, and end in the flat ones.
 */
#include "chart/graphics/DuvCanvas3D.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/graphics/BrushPattern.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvBasePath.h"
#include "chart/graphics/DuvBlend.h"
#include "chart/graphics/DuvDeviceFont.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/PixelRange.h"
#include "chart/graphics/DrawingWatch.h"
#include "chart/graphics/DuvPenScale.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/SpanFill.h"
#include "chart/graphics/SpanStroke.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/DuvSolids.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

// AsQPoints casts on this basis. The assertion covers the size alone, so the order and the type of
// the two fields have to match QPoint's as well.
static_assert(sizeof(TPoint) == sizeof(QPoint), "a point array is handed to the device as it is");

namespace {
// Float figures are put on whole pixels here, so that PolygonFloat and PolylineFloat can hand over
// to the integer routines and cover the same pixels as those.
TPointArray Rounded(const TPointFloatArray& points)
{
    TPointArray rounded(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) rounded[i] = {RndToInt(points[i].X), RndToInt(points[i].Y)};
    return rounded;
}

// A view of the array's own memory, not a copy: it is good only until the array is resized or
// destroyed, so callers pass it straight on.
const QPoint* AsQPoints(const TPointArray& points) { return reinterpret_cast<const QPoint*>(points.data()); }

// Coordinates from a chart file or an extreme zoom may span the whole int range; beyond this
// they are far off any device, and inside it a width or height always fits an int.
constexpr std::int64_t kDeviceLimit = std::int64_t{1} << 28;

// With both sides held to 268435456 either way, their difference is at most 536870912, which an
// int holds. The difference of two raw ints could overflow.
int DeviceCoordinate(int value) { return static_cast<int>(std::clamp<std::int64_t>(value, -kDeviceLimit, kDeviceLimit)); }

// The right and bottom given are exclusive: left 10 and right 20 make a width of 10, pixels 10 to
// 19. Corners in the wrong order make a negative size, which callers needing an ordered box put
// right with normalized().
QRect DeviceRect(int left, int top, int right, int bottom)
{
    const int l = DeviceCoordinate(left), t = DeviceCoordinate(top);
    return QRect(l, t, DeviceCoordinate(right) - l, DeviceCoordinate(bottom) - t);
}

// Gradients drawn pixel step by pixel step are left out beyond this size: a huge rectangle from
// a chart file or an extreme zoom would otherwise take minutes.
constexpr std::int64_t kMaxStepGradient = 67108864;

// A gradient band cut to the coordinates drawing can reach: the sides of a rectangle from a file
// may span more than int.
TRect ReachableBand(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height)
{
    // Sums are made in 64 bits and each edge is clamped afterwards. A band partly within reach
    // keeps that part, and one wholly beyond it ends up with two equal edges, a size of zero that
    // BandFill drops.
    const std::int64_t limit = DrawingCoordinateLimit;
    const auto reach = [&](std::int64_t v) { return static_cast<int>(std::clamp(v, -limit, limit)); };
    return {reach(left), reach(top), reach(left + width), reach(top + height)};
}

// Qt gives up on a region from a polygon over 100000 pixels tall and leaks what it built for it
// each time: polygons are cut to a box larger than any canvas first (even-odd parity survives).
QRegion PolygonClipRegion(const QPolygon& polygon)
{
    // The usual case takes the short way: a polygon already inside the box becomes a region as it
    // is. An empty one does too and gives an empty region.
    constexpr double box = 32768;
    const QRect bounds = polygon.boundingRect();
    if (bounds.left() >= -box && bounds.right() <= box && bounds.top() >= -box && bounds.bottom() <= box)
        return QRegion(polygon, Qt::OddEvenFill);
    std::vector<QPointF> points(polygon.begin(), polygon.end()), kept;
    // One side of the box at a time: (axis, sign), axis 0 being x; sign +1 keeps values up to +box.
    for (const std::pair<int, int>& side : {std::pair{0, 1}, std::pair{0, -1}, std::pair{1, 1}, std::pair{1, -1}}) {
        // The sign turns a lower bound into an upper one, so one comparison serves four sides. For
        // (0, -1) the value is -x, and -x <= 32768 keeps the points from x = -32768 up.
        const auto at = [side](const QPointF& p) { return side.second * (side.first == 0 ? p.x() : p.y()); };
        kept.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QPointF& a = points[i];
            // The index wraps round, so the edge from the last point back to the first is cut as
            // well and the polygon needs no repeated closing point.
            const QPointF& b = points[(i + 1) % points.size()];
            const bool aIn = at(a) <= box, bIn = at(b) <= box;
            if (aIn) kept.push_back(a);
            // An edge that crosses the side adds its crossing point. From x = 0 to x = 65536 the
            // fraction is 32768 / 65536 = 0.5, so the point halfway along is kept, on the side
            // itself.
            if (aIn != bIn) kept.push_back(a + (b - a) * ((box - at(a)) / (at(b) - at(a))));
        }
        // The output of one side is the input of the next. When a side leaves no points the
        // polygon lies wholly outside the box, and the empty region lets nothing through.
        points.swap(kept);
        if (points.empty()) return {};
    }
    QPolygon cut;
    for (const QPointF& p : points) cut.append(p.toPoint());
    return QRegion(cut, Qt::OddEvenFill);
}

bool TooLargeToStep(const TRect& r)
{
    // The single sides are tested before the product: each may come near 4.3 billion, and the
    // product of two such would overflow 64 bits, while two sides within the limit multiply to
    // 2^52 at most. A rectangle of 10000 by 10000 is 100000000 pixels and so too large.
    const std::int64_t w = std::int64_t{r.Right} - r.Left, h = std::int64_t{r.Bottom} - r.Top;
    return w > kMaxStepGradient || h > kMaxStepGradient || w * h > kMaxStepGradient;
}

// The box of a device ellipse: its right and bottom edges are exclusive.
QRect EllipseBox(int x1, int y1, int x2, int y2)
{
    // Qt's outline of a box covers one pixel more than its width, hence the one taken off: corners
    // 0 and 10 make a width of 9, and the outline covers pixels 0 to 9. The corners may come in
    // either order.
    return QRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) - 1, std::abs(y2 - y1) - 1);
}

// The angle (degrees, counterclockwise) of the radial through (x, y) of the ellipse in the box.
double RadialAngle(const QRect& box, int x, int y)
{
    // The one EllipseBox took off is added again, so the centre and radii are those of the full
    // figure. Corners (0, 0) and (20, 10) give centre (10, 5) and radii 10 and 5. The lower bound
    // of 1 keeps a flat box from dividing by zero.
    const double cx = box.left() + (box.width() + 1) / 2.0, cy = box.top() + (box.height() + 1) / 2.0;
    const double rx = std::max(box.width() + 1, 1) / 2.0, ry = std::max(box.height() + 1, 1) / 2.0;
    // Dividing by the radii first gives the ellipse's own parameter rather than the plain angle,
    // as Qt's arcs count it. The y difference is turned round because device rows grow downwards:
    // in a box of corners (0, 0) and (20, 10), point (10, 0) is at 90 and point (10, 10) at -90,
    // which becomes 270.
    double a = std::atan2((cy - y) / ry, (x - cx) / rx) / kRadiansPerDegree;
    if (a < 0) a += 360;
    return a;
}

// Sweep counterclockwise from start to end, a whole turn when they meet.
double Sweep(double start, double end)
{
    // From 350 to 10 the difference is -340, and one turn added makes 20. Equal angles start at 0
    // and become 360, so the result is greater than zero.
    double sweep = end - start;
    while (sweep <= 0) sweep += 360;
    return sweep;
}

// Dash patterns of the device's cosmetic pens, in pen widths.
QList<qreal> DashPattern(TPenStyle style)
{
    // An empty list stands for an unbroken line: ApplyPen then sets no pattern on the pen.
    switch (style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    case psAlternate: return {1, 1};
    default: return {};
    }
}

// The device's raster operations for the sixteen pen modes.
constexpr QPainter::CompositionMode PenModes[] = {
    QPainter::RasterOp_ClearDestination,          // pmBlack
    QPainter::RasterOp_SetDestination,            // pmWhite
    QPainter::CompositionMode_Destination,        // pmNop
    QPainter::RasterOp_NotDestination,            // pmNot
    QPainter::CompositionMode_SourceOver,         // pmCopy
    QPainter::RasterOp_NotSource,                 // pmNotCopy
    QPainter::RasterOp_SourceOrNotDestination,    // pmMergePenNot
    QPainter::RasterOp_SourceAndNotDestination,   // pmMaskPenNot
    QPainter::RasterOp_NotSourceOrDestination,    // pmMergeNotPen
    QPainter::RasterOp_NotSourceAndDestination,   // pmMaskNotPen
    QPainter::RasterOp_SourceOrDestination,       // pmMerge
    QPainter::RasterOp_NotSourceAndNotDestination,  // pmNotMerge
    QPainter::RasterOp_SourceAndDestination,      // pmMask
    QPainter::RasterOp_NotSourceOrNotDestination,  // pmNotMask
    QPainter::RasterOp_SourceXorDestination,      // pmXor
    QPainter::RasterOp_NotSourceXorDestination,   // pmNotXor
};

Qt::BrushStyle HatchStyle(TBrushStyle style)
{
    switch (style) {
    case bsSolid: return Qt::SolidPattern;
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    }
    // Reached by a value outside the enumeration, which a cast can produce; such a brush fills
    // solid.
    return Qt::SolidPattern;
}

// The length is passed along, so a zero byte inside the text does not end it.
QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

TColor Grey(TColor c)
{
    // A plain mean of the three channels, without weights for brightness: pure red (255, 0, 0)
    // becomes (85, 85, 85).
    const int g = (ColorChannel(c, 0) + ColorChannel(c, 8) + ColorChannel(c, 16)) / 3;
    return static_cast<TColor>(g | (g << 8) | (g << 16));
}

// A figure built by the chart on this canvas, on whole pixels: filled with the brush (its
// picture or gradient when it has one) and outlined with the pen when that is visible.
class TDuvPath : public TDuvBasePath {
public:
    void AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle) override
    {
        // Both corners are rounded, not the corner and the size, so two arcs sharing an edge in
        // float coordinates share it in pixels too.
        const QRectF box(QPointF(RndToInt(x), RndToInt(y)), QPointF(RndToInt(x + width), RndToInt(y + height)));
        // Qt counts angles counterclockwise, this interface clockwise: both the start and the
        // sweep change sign.
        path_.arcTo(box, -startAngle, -sweepAngle);
    }
    void CloseFigure() override { path_.closeSubpath(); }
    // A closed run of points is a figure of its own; an open one continues the current figure.
    void AddPoints(const TPointArray& points, int last, bool closed) override
    {
        // last is the index of the final point, not a count. It is cut to the array, and an empty
        // array or a negative last adds nothing.
        last = std::min(last, static_cast<int>(points.size()) - 1);
        if (last < 0) return;
        for (int i = 0; i <= last; ++i) {
            const QPointF p(points[i].X, points[i].Y);
            // An open run joins on with a line from wherever the figure stands. Only a closed run,
            // or the first point of an empty path, starts afresh.
            if (i == 0 && (closed || path_.elementCount() == 0))
                path_.moveTo(p);
            else
                path_.lineTo(p);
        }
        if (!closed) return;
        path_.closeSubpath();
        // Closing a figure moves Qt's current point away from the run's end. This puts it back, so
        // that a line or arc added next starts at the last point given.
        path_.moveTo(points[last].X, points[last].Y);
    }
    void AddPolygon(const TPointArray& points) override
    {
        if (points.empty()) return;
        path_.addPolygon(QPolygonF(QPolygon(QList<QPoint>(AsQPoints(points), AsQPoints(points) + points.size()))));
        // Qt adds a polygon as an unclosed figure, so without this the outline would lack the side
        // from the last point to the first.
        path_.closeSubpath();
    }
    void SetFillRule(TPathFillRule rule) override { path_.setFillRule(QtFillRule(rule)); }
    void Draw(TDuvCanvas& canvas) override
    {
        // The figure needs FillAndStrokePath, which belongs to this canvas class. On a canvas of
        // another class the cast gives null and the call draws nothing.
        if (auto* gdi = dynamic_cast<TDuvCanvas3D*>(&canvas)) gdi->FillAndStrokePath(path_);
    }
    void LineTo(float x, float y) override { path_.lineTo(RndToInt(x), RndToInt(y)); }
    void MoveTo(float x, float y) override { path_.moveTo(RndToInt(x), RndToInt(y)); }

private:
    QPainterPath path_;
};
}  // namespace

// The pixels that the points cover, with exclusive right and bottom edges: a single point (5, 5)
// gives a box from (5, 5) to (6, 6), one pixel in size. No points give an empty box.
QRectF PointsBounds(const TPointArray& points)
{
    if (points.empty()) return {};
    int left = points[0].X, top = points[0].Y, right = left, bottom = top;
    for (const TPoint& p : points) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    return QRectF(QPointF(left, top), QPointF(right + 1, bottom + 1));
}

// ---------------------------------------------------------------- construction

TDuvCanvas3D::TDuvCanvas3D()
{
    FontZoom = 100;
    FontZoomActive = true;
    ResetState();
}

TDuvCanvas3D::~TDuvCanvas3D()
{
    // The canvas lets go of its painter before the buffer and the buffer's painter are destroyed,
    // so no pointer to a deleted painter is held in between.
    SetCanvas(nullptr);
    FreeBufferBitmap();
}

// Needs an attached painter. Methods that may run without one test ReferenceCanvas() first, and
// helpers such as PlainImage rely on their callers having done so.
QPainter& TDuvCanvas3D::Device() { return *ReferenceCanvas(); }

void TDuvCanvas3D::SetCanvas(QPainter* device)
{
    // The base call comes first because ApplyCompositionMode and ApplyClip below reach the painter
    // through ReferenceCanvas(). A fresh painter has Qt's defaults, so the pen, brush, font,
    // background, mode and clip kept here are set on it one by one.
    TDuvCanvas::SetCanvas(device);
    if (!device) return;
    // Edges stay on whole pixels. PlainImage and SolidLinePicture refuse a smoothed painter, so
    // with this hint on the direct writes into the image would stop being used.
    device->setRenderHint(QPainter::Antialiasing, false);
    device->setPen(devicePen_);
    device->setBrush(deviceBrush_);
    device->setFont(deviceFont_);
    device->setBackground(ToQColor(backColor_));
    device->setBackgroundMode(backMode_ == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    ApplyCompositionMode();
    ApplyClip();
}

namespace {
// One factor for each thread, so a thread drawing at an enlarged scale leaves the pens of the
// others alone.
thread_local int penScale = 1;
}

// The factor holds while the object lives and the previous one comes back at its end, so scopes
// may be nested. It acts when ApplyPen runs: a device pen made earlier keeps its width.
TPenScale::TPenScale(int factor) : before_(penScale) { penScale = factor; }

TPenScale::~TPenScale() { penScale = before_; }

// A pen of width 0 counts as one pixel when enlarged: factor 3 makes it 3 wide. At factor 1 the
// width is returned untouched, so 0 stays 0.
int TPenScale::Widen(int width) { return penScale > 1 ? std::max(width, 1) * penScale : width; }

namespace {
// Palette colours are read when the device pen or brush is made and may change between draws.
bool IsPaletteColor(TColor color) { return (static_cast<std::uint32_t>(color) & 0xFF000000u) == 0xFF000000u; }

// The entry made from key, made by make into the next slot when none is.
template <class Key, class Value, std::size_t N, class Make>
const Value& Cached(std::array<std::pair<Key, Value>, N>& cache, int& used, int& next, const Key& key, Make make)
{
    // A linear search over the filled slots. The result refers into the cache and is overwritten
    // once its slot is used again, so callers copy it at once.
    for (int i = 0; i < used; ++i)
        if (cache[static_cast<std::size_t>(i)].first == key) return cache[static_cast<std::size_t>(i)].second;
    auto& slot = cache[static_cast<std::size_t>(next)];
    slot = {key, make()};
    // Slots are reused in turn, the oldest first. With four slots, used goes 1, 2, 3 and, when
    // next wraps to 0, 4; from then on it stays at 4.
    next = (next + 1) % static_cast<int>(N);
    used = std::max(used, next == 0 ? static_cast<int>(N) : next);
    return slot.second;
}
}  // namespace

void TDuvCanvas3D::ApplyPen()
{
    TDuvPen& pen = Pen();
    // A pen can be switched off in two ways, by its visibility or by its style, and both end as a
    // device pen that draws nothing.
    if (!pen.Visible() || pen.Style() == psClear) {
        devicePen_ = QPen(Qt::NoPen);
    } else {
        const int width = TPenScale::Widen(pen.Width());
        const auto make = [&] {
            // Width 0 is Qt's cosmetic pen, one device pixel wide under any transform.
            // ThinLineEnd, XorLineIntoBuffer and StrokedBySpans know a thin line by this zero.
            QPen made(ToQColor(pen.Color()), width <= 1 ? 0 : width);
            // Small dots take precedence over the pen's style. A space of 2 gives the pattern 1
            // on, 3 off, and the gap does not go below 1.
            const QList<qreal> dashes = pen.SmallDots()
                                            ? QList<qreal>{1, static_cast<qreal>(std::max(pen.SmallSpace() + 1, 1))}
                                            : DashPattern(pen.Style());
            if (!dashes.isEmpty()) made.setDashPattern(dashes);
            if (width <= 1) {
                // A thin line leaves out its last pixel.
                made.setCapStyle(Qt::FlatCap);
            } else {
                // Both tables are indexed by the pen's enumerations: their order has to follow
                // EndStyle() and JoinStyle(), and a value added there needs an entry here.
                static constexpr Qt::PenCapStyle caps[] = {Qt::RoundCap, Qt::SquareCap, Qt::FlatCap};
                static constexpr Qt::PenJoinStyle joins[] = {Qt::RoundJoin, Qt::BevelJoin, Qt::MiterJoin};
                made.setCapStyle(caps[pen.EndStyle()]);
                made.setJoinStyle(joins[pen.JoinStyle()]);
            }
            return made;
        };
        // The cache key has to name whatever make reads from the pen, or two different pens would
        // share an entry. The width in it is the widened one, so pens made under another TPenScale
        // are told apart.
        if (IsPaletteColor(pen.Color()))
            devicePen_ = make();
        else
            devicePen_ = Cached(penCache_, penCacheUsed_, penCacheNext_,
                                TDevicePenKey{pen.Color(), width, pen.Style(), pen.SmallSpace(), pen.EndStyle(),
                                              pen.JoinStyle(), pen.SmallDots()},
                                make);
    }
    // Applied for a hidden pen as well, since the composition mode governs the painter's fills and
    // not only its lines.
    ApplyPenMode(pen);
    if (ReferenceCanvas()) Device().setPen(devicePen_);
}

void TDuvCanvas3D::ApplyPenMode(TDuvPen& pen)
{
    // The mode is an index into the table of sixteen, so a value out of range is clamped to the
    // nearest end instead of being read beyond it.
    compositionMode_ = PenModes[std::clamp(static_cast<int>(pen.Mode()), 0, 15)];
    ApplyCompositionMode();
}

void TDuvCanvas3D::ApplyCompositionMode()
{
    // SetPixel, DrawGraphic, StretchDraw and GradientFill draw under a mode of their own and call
    // this to bring back the pen's. Without a painter the mode waits in compositionMode_ until
    // SetCanvas.
    if (ReferenceCanvas()) Device().setCompositionMode(static_cast<QPainter::CompositionMode>(compositionMode_));
}

void TDuvCanvas3D::ApplyBrush(TDuvBrush& brush)
{
    // The device brush carries a colour and a hatch only. A picture or gradient of the chart's
    // brush is painted by FillSpecial or FillGradient when a figure is drawn, which is why the
    // cache key can be so short.
    const auto make = [&] { return QBrush(ToQColor(brush.Color()), HatchStyle(brush.Style())); };
    if (IsPaletteColor(brush.Color()))
        deviceBrush_ = make();
    else
        deviceBrush_ = Cached(brushCache_, brushCacheUsed_, brushCacheNext_,
                              TDeviceBrushKey{brush.Color(), brush.Style()}, make);
    if (ReferenceCanvas()) Device().setBrush(deviceBrush_);
    TDuvCanvas::ApplyBrush(brush);
}

void TDuvCanvas3D::RestoreDeviceBrush()
{
    // The counterpart of FillSpecial, which leaves the painter without a brush so that only the
    // outline is drawn after it.
    if (ReferenceCanvas()) Device().setBrush(deviceBrush_);
}

void TDuvCanvas3D::ApplyFont()
{
    TDuvCanvas::ApplyFont();
    deviceFont_ = DeviceFont(0);
    if (ReferenceCanvas()) Device().setFont(deviceFont_);
}

QFont PlatformFontOf(TDuvFont& font, int characterSpacing)
{
    QFont result(QString::fromStdString(font.Name()));
    // Points become pixels at the font's own resolution: 9 points at 96 per inch are 9 * 96 / 72 =
    // 12 pixels. Qt does not accept a pixel size of zero, hence the lower bound.
    result.setPixelSize(std::max(1, RndToInt(font.GetSizeFloat() * font.PixelsPerInch() / 72.0)));
    const TFontStyles style = font.Style();
    result.setBold(style.Contains(fsBold));
    result.setItalic(style.Contains(fsItalic));
    result.setUnderline(style.Contains(fsUnderline));
    result.setStrikeOut(style.Contains(fsStrikeOut));
    if (characterSpacing != 0) result.setLetterSpacing(QFont::AbsoluteSpacing, characterSpacing);
    return result;
}

bool TextInkOf(const QFont& font, const QString& text, int& left, int& right)
{
    // The outline, not the font's bounding boxes: those miss glyphs of no advance (a segment
    // font's decimal point, drawn into the gap before it) and the faces that stand in for
    // missing glyphs.
    QPainterPath path;
    path.addText(0, 0, font, text);
    // Text that leaves no ink, such as blanks, gives false, and left and right keep what the
    // caller had in them.
    if (path.isEmpty()) return false;
    const QRectF bounds = path.boundingRect();
    if (!(bounds.width() > 0)) return false;
    // Rounded outwards, so that partly covered pixels count: ink from -0.3 to 7.2 gives -1 and 8.
    // The left end may be negative, since a glyph can reach in front of its origin.
    left = static_cast<int>(std::floor(bounds.left()));
    right = static_cast<int>(std::ceil(bounds.right()));
    return true;
}

QFont TDuvCanvas3D::DeviceFont(double) const
{
    // Font() is not a const method, and the cast lets this const one read the font without
    // changing it.
    TDuvFont& font = const_cast<TDuvCanvas3D*>(this)->Font();
    QFont result = PlatformFontOf(font, characterSpacing_);
    const TFontQuality quality = font.Quality();
    // A font of default quality follows the canvas's TextQuality, where 1 means unsmoothed.
    // fqNormal is unsmoothed whatever that setting says.
    const bool plain = quality == fqNormal || (quality == fqDefault && TextQuality == 1);
    result.setStyleStrategy(plain ? QFont::NoAntialias : QFont::PreferAntialias);
    return result;
}

void TDuvCanvas3D::SetCharacterSpacing(int extra)
{
    if (characterSpacing_ == extra) return;
    characterSpacing_ = extra;
    // The font in use is changed in place rather than rebuilt. ApplyFont passes characterSpacing_
    // on, so the spacing survives a later change of font, and TextExtent drops its kept widths
    // because the font no longer compares equal.
    deviceFont_.setLetterSpacing(QFont::AbsoluteSpacing, extra);
    if (ReferenceCanvas()) Device().setFont(deviceFont_);
}

void TDuvCanvas3D::SetBackColor(TColor color)
{
    backColor_ = color;
    // The colour is kept as well as set: SetCanvas gives it to the next painter, and FillRect uses
    // it beneath a hatch.
    if (ReferenceCanvas()) Device().setBackground(ToQColor(color));
}

void TDuvCanvas3D::SetBackMode(int mode)
{
    backMode_ = mode;
    if (ReferenceCanvas()) Device().setBackgroundMode(mode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
}

void TDuvCanvas3D::SetFastLineMode(bool on) { fastLine_ = on; }

void TDuvCanvas3D::FastLineTo(int x, int y) { LineTo(x, y); }

void TDuvCanvas3D::SetMonochrome(bool on)
{
    if (Monochrome == on) return;
    Monochrome = on;
    // The buffer still holds the picture in its former colours. Marked dirty, it is no longer
    // reused by ReuseBuffer or CopyBufferTo, and the repaint draws it anew with FillGradient
    // reading the flag.
    dirty_ = true;
    if (View3DOptions) View3DOptions->Repaint();
}

TColor TDuvCanvas3D::GetPixel(int x, int y)
{
    // The colour is read from the image being drawn on. A point outside it, or a device that is no
    // image, gives clNone.
    QImage* image = DrawingImage();
    if (!image || !image->valid(x, y)) return clNone;
    return FromQRgb(image->pixel(x, y));
}

void TDuvCanvas3D::SetPixel(int x, int y, TColor color)
{
    if (!ReferenceCanvas()) return;
    QPainter& d = Device();
    // The pixel is replaced outright, whatever the pen's mode, and that mode is put back at the
    // end.
    d.setCompositionMode(QPainter::CompositionMode_Source);
    ReachesFilled(QRectF(x, y, 1, 1));
    d.fillRect(x, y, 1, 1, ToQColor(color));
    ApplyCompositionMode();
}

// ---------------------------------------------------------------- buffer

void TDuvCanvas3D::AttachBuffer()
{
    // Whatever is drawn through the painter may change the alpha of a pixel, so the remembered
    // opacity is forgotten as soon as the buffer is open for drawing.
    opaque_.reset();
    if (!bufferPainter_) bufferPainter_ = std::make_unique<QPainter>(buffer_.get());
    SetCanvas(bufferPainter_.get());
}

// Returns the rectangle to draw in. With a buffer it starts at the origin: a window rectangle of
// (100, 50, 500, 350) gives (0, 0, 400, 300), and ShowBuffer adds the offset again. Without one,
// the rectangle comes back as it was and drawing goes straight to the destination.
TRect TDuvCanvas3D::InitWindow(QPainter* destination, TView3DOptions* options, TColor, bool is3D, const TRect& rect)
{
    Bounds = rect;
    if (options) {
        FontZoom = options->FontZoom();
        FontZoomActive = options->ZoomText() != ztNo;
    }
    SetUpProjection(options, is3D);
    TRect result = rect;
    if (GetBufferedDisplay()) {
        const int w = std::max(rect.Right - rect.Left, 1), h = std::max(rect.Bottom - rect.Top, 1);
        // A buffer of the right size is kept with its old contents; only a new one is filled with
        // white. The size is at least one pixel each way, since an image without pixels cannot be
        // painted on.
        if (!buffer_ || buffer_->width() != w || buffer_->height() != h) {
            // The order matters: the canvas forgets the painter, the painter is destroyed, and
            // only then is its image replaced. A QPainter has to end before the image it paints on
            // goes away.
            if (ReferenceCanvas() == bufferPainter_.get()) TDuvCanvas::SetCanvas(nullptr);
            bufferPainter_.reset();
            buffer_ = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
            buffer_->fill(Qt::white);
        }
        AttachBuffer();
        result = {0, 0, rect.Right - rect.Left, rect.Bottom - rect.Top};
    } else {
        SetCanvas(destination);
    }
    SetBackMode(OPAQUE);
    return result;
}

void TDuvCanvas3D::SetBufferBitmap(std::unique_ptr<QImage> bitmap)
{
    // Takes ownership of the picture, null included, which frees the buffer. As in InitWindow, the
    // old painter goes before its image. No painter is made for the new picture until
    // AttachBuffer.
    if (ReferenceCanvas() == bufferPainter_.get()) TDuvCanvas::SetCanvas(nullptr);
    bufferPainter_.reset();
    buffer_ = std::move(bitmap);
    opaque_.reset();
}

void TDuvCanvas3D::FreeBufferBitmap() { SetBufferBitmap(nullptr); }

namespace {
// Every pixel of the picture within r is opaque. Drawing such a picture over the destination
// gives what replacing gives.
// The pixels are ANDed two at a time into four words, so the scan runs at memory speed.
bool OpaqueIn(const QImage& image, const QRect& r)
{
    // Without an alpha channel there is nothing to scan. Alpha formats other than the two 32-bit
    // ones are answered with false, which costs a slower blit but leaves the picture right.
    if (!image.hasAlphaChannel()) return true;
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32) return false;
    const QRect area = r.intersected(image.rect());
    // All bits start set and each pixel can only clear some. A row of 11 pixels has 5 pairs: four
    // go through the wide loop, one through the next, and the odd pixel is taken by itself.
    std::uint64_t a0 = ~0ULL, a1 = ~0ULL, a2 = ~0ULL, a3 = ~0ULL;
    const int pairs = area.width() / 2;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* line = image.constScanLine(y) + area.left() * 4;
        std::uint64_t pair[4];
        int x = 0;
        for (; x + 4 <= pairs; x += 4) {
            std::memcpy(pair, line + x * 8, sizeof pair);
            a0 &= pair[0];
            a1 &= pair[1];
            a2 &= pair[2];
            a3 &= pair[3];
        }
        for (; x < pairs; ++x) {
            std::memcpy(pair, line + x * 8, 8);
            a0 &= pair[0];
        }
        if (area.width() % 2 != 0) {
            std::uint32_t last = 0;
            std::memcpy(&last, line + (area.width() - 1) * 4, 4);
            // The upper half is filled with ones, so the single pixel in the lower half does not
            // disturb the other half's result.
            a0 &= 0xFFFFFFFF00000000ULL | last;
        }
    }
    const std::uint64_t all = a0 & a1 & a2 & a3;
    // A word holds two pixels, with their alpha in bits 24 to 31 and 56 to 63. A single pixel of
    // alpha 254 clears bit 24, and the test fails. An area without pixels leaves all bits set and
    // counts as opaque.
    return ((all >> 24) & 0xFFu) == 0xFFu && (all >> 56) == 0xFFu;
}
}  // namespace

void TDuvCanvas3D::BlitBuffer(int x, int y, QPainter* destination)
{
    // The buffer is not drawn onto itself, which would have its own painter read the image it is
    // writing.
    if (!destination || !buffer_ || destination == bufferPainter_.get()) return;
    if (HasParentWindow && !HasParentWindow()) return;
    // The scan over all pixels is made once and its answer kept until AttachBuffer or
    // SetBufferBitmap forgets it, so showing an unchanged buffer again costs only the copy.
    if (!opaque_) opaque_ = OpaqueIn(*buffer_, buffer_->rect());
    destination->save();
    if (*opaque_ && buffer_->format() == QImage::Format_ARGB32_Premultiplied) {
        // Opaque premultiplied pixels are the same words as opaque RGB32 ones: shown as such, they
        // are copied, not blended.
        const QImage asOpaque(buffer_->constBits(), buffer_->width(), buffer_->height(), buffer_->bytesPerLine(),
                              QImage::Format_RGB32);
        destination->setCompositionMode(QPainter::CompositionMode_SourceOver);
        destination->drawImage(x, y, asOpaque);
    } else {
        // A picture with transparent pixels replaces the destination instead of being blended over
        // it, so nothing of an earlier picture shows through.
        destination->setCompositionMode(*opaque_ ? QPainter::CompositionMode_SourceOver
                                                 : QPainter::CompositionMode_Source);
        destination->drawImage(x, y, *buffer_);
    }
    destination->restore();
}

void TDuvCanvas3D::ShowBuffer(QPainter* destination, QPainter* panelCanvas, const TRect& rect)
{
    if (GetBufferedDisplay() && buffer_) {
        // The blit comes before SetCanvas: it shows what was drawn through the buffer's painter,
        // and only then do further calls go to the panel's painter. Once shown, the buffer is
        // current and ReuseBuffer may offer it again.
        BlitBuffer(rect.Left, rect.Top, destination);
        dirty_ = false;
    }
    SetCanvas(panelCanvas);
}

bool TDuvCanvas3D::BeginLayerRepaint()
{
    // Layers can be redrawn on the finished picture only when nothing else is being drawn and the
    // buffer is current. On false nothing has been changed; on true, EndLayerRepaint has to
    // follow.
    if (ReferenceCanvas() || dirty_ || !buffer_ || !GetBufferedDisplay() || !CanDrawDirect()) return false;
    // Saved before AttachBuffer, which forgets it. EndLayerRepaint uses it to avoid a scan of the
    // whole buffer.
    opaqueBeforeLayers_ = opaque_;
    AttachBuffer();
    repaintingLayers_ = true;
    return true;
}

void TDuvCanvas3D::EndLayerRepaint(const QRegion& changed, bool same)
{
    repaintingLayers_ = false;
    if (ReferenceCanvas() == bufferPainter_.get()) TDuvCanvas::SetCanvas(nullptr);
    // Unchanged, it is as opaque as it was: the next show need not look at every pixel again.
    if (same) {
        opaque_ = opaqueBeforeLayers_;
        opaqueBeforeLayers_.reset();
        return;
    }
    // Outside what changed the picture is as opaque as before: only the changed part is checked.
    if (buffer_ && !changed.isEmpty() && opaqueBeforeLayers_.value_or(false)) {
        opaque_ = std::all_of(changed.begin(), changed.end(), [this](const QRect& r) { return OpaqueIn(*buffer_, r); });
    }
    // Where the buffer was not known to be opaque, or no changed region was given, opaque_ stays
    // unset from AttachBuffer on, and the next BlitBuffer scans the whole picture.
    opaqueBeforeLayers_.reset();
}

namespace {
// Rows of the rectangles of the region from one picture into the other (same size and format).
// n pixels of a row: a column a few pixels wide is copied without a call a row.
void CopyPixels(std::uint32_t* to, const std::uint32_t* from, std::size_t n)
{
    if (n <= 8)
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    else
        std::memcpy(to, from, n * sizeof(std::uint32_t));
}

void CopyRows(QImage& to, const QImage& from, const QRegion& region)
{
    const qsizetype bytesPerPixel = to.depth() / 8;
    // The rows are found from the first one: a scan line asked for row by row is a call each.
    uchar* toBits = to.bits();
    const uchar* fromBits = from.constBits();
    const qsizetype toStride = to.bytesPerLine(), fromStride = from.bytesPerLine();
    // The region is cut to the target, and callers have checked with SamePicture that both images
    // have the same size, so the rows lie inside both.
    for (const QRect& r : region.intersected(to.rect())) {
        const auto offset = static_cast<std::size_t>(r.left() * bytesPerPixel);
        const auto width = static_cast<std::size_t>(r.width() * bytesPerPixel);
        // Pixels of 32 bits go through CopyPixels, which spares narrow columns a call to memcpy
        // for each row. Other depths are copied as bytes.
        if (bytesPerPixel == sizeof(std::uint32_t)) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                CopyPixels(reinterpret_cast<std::uint32_t*>(toBits + y * toStride + offset),
                           reinterpret_cast<const std::uint32_t*>(fromBits + y * fromStride + offset),
                           static_cast<std::size_t>(r.width()));
            continue;
        }
        for (int y = r.top(); y <= r.bottom(); ++y) std::memcpy(toBits + y * toStride + offset, fromBits + y * fromStride + offset, width);
    }
}

// The condition for copying or comparing by rows: equal size and format make the same row and
// column mean the same pixel in both pictures.
bool SamePicture(const QImage& a, const QImage& b) { return a.size() == b.size() && a.format() == b.format(); }

// Whether n pixels of two rows are the same. A plain loop the compiler turns into wide compares:
// the rows of a figure's reach are short, and a call to memcmp each costs more than the compare.
bool SamePixels(const std::uint32_t* a, const std::uint32_t* b, int n)
{
    std::uint32_t differ = 0;
    for (int i = 0; i < n; ++i) differ |= a[i] ^ b[i];
    return differ == 0;
}

// The first and last pixel in which two rows of 32-bit pixels differ; false when they do not.
// Whole blocks are compared first: a figure changes few pixels of a row.
bool DifferingSpan(const std::uint32_t* a, const std::uint32_t* b, int width, int& first, int& last)
{
    constexpr int Block = 16;
    int x = 0;
    while (x + Block <= width && SamePixels(a + x, b + x, Block)) x += Block;
    while (x < width && a[x] == b[x]) ++x;
    if (x == width) return false;
    // Take rows of 40 pixels that differ from 18 to 20. The first block of 16 is skipped whole and
    // single steps reach 18. From the end, the block 24 to 39 is skipped, and single steps go back
    // from there to 20. Both backward loops stop at first at the latest, since that pixel is known
    // to differ.
    first = x;
    int end = width;
    while (end - Block > first && SamePixels(a + end - Block, b + end - Block, Block)) end -= Block;
    while (a[end - 1] == b[end - 1]) --end;
    last = end - 1;
    return true;
}
}  // namespace

void TDuvCanvas3D::JoinReach(const QRectF& r, bool stroked)
{
    const QPainter* d = ReferenceCanvas();
    if (!d) return;
    // A pen reaches its width beyond the figure's bounds (a mitred corner no further): a
    // cosmetic one in device pixels, any other in the painter's units. A pixel more takes a
    // smoothed edge and the engine's rounding.
    const QPen& pen = d->pen();
    // A figure drawn without a visible pen reaches only its own bounds.
    const bool stroke = stroked && pen.style() != Qt::NoPen;
    const bool cosmetic = stroke && pen.isCosmetic();
    // A thin pen has width 0 but paints a whole pixel, so it counts as 1. A cosmetic width is
    // added after the mapping, in device pixels, and any other before it, so that it grows with
    // the transform: width 5 at scale 2 takes 10 pixels on each side.
    const qreal width = stroke ? std::max<qreal>(pen.widthF(), 1) : 0;
    const qreal around = cosmetic ? 0 : width;
    const int room = 1 + (cosmetic ? static_cast<int>(std::ceil(width)) : 0);
    const QRect mapped =
        d->combinedTransform().mapRect(r.normalized().adjusted(-around, -around, around, around)).toAlignedRect();
    JoinReachRect(mapped.adjusted(-room, -room, room, room));
}

namespace {
std::int64_t Area(const QRect& r) { return static_cast<std::int64_t>(r.width()) * r.height(); }
}  // namespace

// A rectangle goes into one it overlaps when the two together cover no more than both apart
// (a figure drawn piece by piece); otherwise it is kept apart while there is room, else joined
// to the one it enlarges least.
void TDuvCanvas3D::JoinReachRect(const QRect& r)
{
    // Must run before the pixels are written: KeepBeforeDrawing gets its chance to keep the old
    // ones here, and after the drawing they would be gone.
    if (r.isEmpty()) return;
    KeepBeforeDrawing();
    int least = 0;
    std::int64_t leastGrowth = -1;
    for (int i = 0; i < reachCount_; ++i) {
        const QRect joined = reach_[i] | r;
        const std::int64_t growth = Area(joined) - Area(reach_[i]);
        // Two boxes of 10 by 10 side by side join to 200 pixels, a growth of 100 that is no more
        // than the new box, so they become one. With 80 pixels between them the joined box has
        // 1000, a growth of 900, and they stay apart.
        if (growth <= Area(r)) {
            reach_[i] = joined;
            return;
        }
        if (leastGrowth < 0 || growth < leastGrowth) {
            leastGrowth = growth;
            least = i;
        }
    }
    // Once the array is full, precision is given up instead of coverage: the box that grows least
    // takes the new one in, so the reach still holds all that was drawn.
    if (reachCount_ < kReachRects)
        reach_[reachCount_++] = r;
    else
        reach_[least] |= r;
}

QRegion TDuvCanvas3D::StopReach()
{
    // Ends the recording and hands over what was gathered. The count goes back to zero, so a
    // following recording starts empty.
    reaching_ = false;
    keepOnReach_ = nullptr;
    QRegion reach;
    // A canvas drawing on another's painter has no buffer of its own: the other one cuts.
    for (int i = 0; i < reachCount_; ++i) reach += buffer_ ? reach_[i] & buffer_->rect() : reach_[i];
    reachCount_ = 0;
    return reach;
}

void TDuvCanvas3D::KeepBufferIn(QImage& kept) const
{
    if (!buffer_) return;
    // The picture passed in is used again when it fits, so keeping the buffer repeatedly needs no
    // new image. If the allocation fails it stays null, and RestoreBufferFrom then does nothing,
    // because a null image does not match the buffer.
    if (!SamePicture(kept, *buffer_)) kept = QImage(buffer_->size(), buffer_->format());
    if (kept.isNull()) return;
    std::memcpy(kept.bits(), buffer_->constBits(), static_cast<std::size_t>(buffer_->sizeInBytes()));
    ++picturesKept_;
}

void TDuvCanvas3D::RestoreBufferFrom(const QImage& kept, const QRegion& region)
{
    // A kept picture of another size or format, as after a resize, is ignored rather than copied
    // askew.
    if (buffer_ && SamePicture(kept, *buffer_)) CopyRows(*buffer_, kept, region);
}

void TDuvCanvas3D::CopyBufferInto(QImage& kept, const QRegion& region) const
{
    if (buffer_ && SamePicture(kept, *buffer_)) CopyRows(kept, *buffer_, region);
}

namespace {
// Reads through constBits(), which unlike bits() does not make a shared image copy itself.
const std::uint32_t* PixelRow(const QImage& image, int y)
{
    return reinterpret_cast<const std::uint32_t*>(image.constBits() + y * image.bytesPerLine());
}

// DifferingSpan for a row of at most 32 pixels, as a figure's line reaches down a column: one
// bit a pixel, without a branch a pixel. A row of at most 8 is compared as 8 (the caller makes
// sure they are there), which the compiler does in a few wide compares.
constexpr int NarrowWidth = 32, ShortRow = 8;
// Bit i of the result is set when pixel i differs. With N as 8 the rows are read as eight pixels
// whatever their width, and the bits beyond the width are masked off; with N as 0 just width
// pixels are read.
template <int N>
std::uint32_t DifferingBits(const std::uint32_t* a, const std::uint32_t* b, int width)
{
#if defined(__SSE2__)
    // The compiler leaves the loop below a compare a pixel; a cross-hair's column is one such
    // row for each of its pixels.
    if constexpr (N == ShortRow) {
        const auto same = [](const std::uint32_t* x, const std::uint32_t* y) {
            const __m128i equal = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)),
                                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
            return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(equal)));
        };
        const std::uint32_t equal = same(a, b) | same(a + 4, b + 4) << 4;
        // For width 3 with pixels 0 and 2 different and the rest equal, equal is 11111010 in
        // binary. Its complement cut to three bits is 101, which SpanOfBits turns into first 0 and
        // last 2.
        return ~equal & ((1u << width) - 1);
    }
#endif
    std::uint32_t differ = 0;
    for (int i = 0; i < (N > 0 ? N : width); ++i) differ |= static_cast<std::uint32_t>(a[i] != b[i]) << i;
    // The mask is used only for the fixed length, where width is at most 8. A free width may be
    // 32, and shifting a 32-bit one by that much is undefined.
    return N > 0 ? differ & ((1u << width) - 1) : differ;
}

bool SpanOfBits(std::uint32_t differ, int& first, int& last)
{
    if (differ == 0) return false;
    // For the bits 10110 the lowest set one is 1 and the bit width 5, so the span is 1 to 4. Equal
    // pixels between the ends are part of it.
    first = std::countr_zero(differ);
    last = std::bit_width(differ) - 1;
    return true;
}

// Adds to changed where the rows of area in a (the buffer) differ from those in b, each given
// from area's top left pixel on with its distance from row to row in pixels: one span a row,
// rows of the same span joined.
void AddChangedRows(QRegion& changed, std::vector<QRect>& rows, const QRect& area, const std::uint32_t* a,
                    qsizetype aStride, const std::uint32_t* b, qsizetype bStride, int rowWidth)
{
    // Reading eight pixels from the left edge has to stay inside the picture's row: with a width
    // of 100, an area starting at 95 would reach 103 and goes the slower way.
    const bool wholeShortRows = area.left() + ShortRow <= rowWidth;
    rows.clear();
    const int width = area.width();
    for (int y = area.top(); y <= area.bottom(); ++y, a += aStride, b += bStride) {
        int first = 0, last = 0;
        if (width <= ShortRow && wholeShortRows) {
            if (!SpanOfBits(DifferingBits<ShortRow>(a, b, width), first, last)) continue;
        } else if (width <= NarrowWidth) {
            if (!SpanOfBits(DifferingBits<0>(a, b, width), first, last)) continue;
        } else if (!DifferingSpan(a, b, width, first, last)) {
            continue;
        }
        // The span is counted from the area's left edge so far; the region is in the picture's
        // coordinates.
        first += area.left();
        last += area.left();
        // An upright line of 300 pixels would otherwise become 300 rectangles. Rows are joined
        // only when they follow each other directly and cover the same columns.
        if (!rows.empty() && rows.back().bottom() == y - 1 && rows.back().left() == first && rows.back().right() == last)
            rows.back().setBottom(y);
        else
            rows.emplace_back(QPoint(first, y), QPoint(last, y));
    }
    if (rows.empty()) return;
    QRegion part;
    // setRects needs rectangles sorted from top to bottom that do not overlap. Going down the rows
    // with one span for each meets that without further sorting.
    part.setRects(rows.data(), static_cast<int>(rows.size()));
    changed += part;
}
}  // namespace

void TDuvCanvas3D::KeepBufferBefore(const QRegion& region)
{
    // Emptied first, so that after an early return BufferChangedSince finds nothing kept here and
    // compares with the other picture throughout.
    beforeReach_ = QRegion();
    if (!buffer_ || buffer_->depth() != 32) return;
    beforeReach_ = region.intersected(buffer_->rect());
    std::size_t size = 0;
    for (const QRect& r : beforeReach_) size += static_cast<std::size_t>(Area(r));
    // Room for a short row read whole at the end.
    before_.resize(size + ShortRow);
    std::uint32_t* to = before_.data();
    // The rows are packed one behind the other without gaps, rectangle by rectangle in the
    // region's order. BufferChangedSince walks the same region in the same order to find them
    // again.
    for (const QRect& r : beforeReach_) {
        const auto width = static_cast<std::size_t>(r.width());
        for (int y = r.top(); y <= r.bottom(); ++y, to += width) CopyPixels(to, PixelRow(*buffer_, y) + r.left(), width);
    }
}

QRegion TDuvCanvas3D::BufferChangedSince(const QImage& under, const QRegion& within)
{
    if (!buffer_) return {};
    // The kept pixels are good for one comparison: the region is taken out here, so a second call
    // without a new KeepBufferBefore does not use outdated ones.
    const QRegion kept = std::exchange(beforeReach_, QRegion());
    const QRegion all = within.intersected(buffer_->rect());
    // Where the two pictures cannot be compared pixel by pixel, the whole area counts as changed.
    // That may be too much but misses nothing.
    if (!SamePicture(under, *buffer_) || buffer_->depth() != 32) return all;
    QRegion changed;
    const std::uint32_t* before = before_.data();
    const qsizetype stride = buffer_->bytesPerLine() / 4, underStride = under.bytesPerLine() / 4;
    for (const QRect& area : kept) {
        AddChangedRows(changed, changedRows_, area, PixelRow(*buffer_, area.top()) + area.left(), stride, before, area.width(),
                       buffer_->width());
        // Steps over the packed pixels of this rectangle to those of the next: one of 10 by 4
        // takes 40.
        before += Area(area);
    }
    // Outside the part saved by KeepBufferBefore, the picture beneath is the earlier state, and
    // the buffer is compared with that.
    for (const QRect& area : all.subtracted(kept))
        AddChangedRows(changed, changedRows_, area, PixelRow(*buffer_, area.top()) + area.left(), stride,
                       PixelRow(under, area.top()) + area.left(), underStride, buffer_->width());
    return changed;
}

bool TDuvCanvas3D::ReuseBuffer()
{
    // False asks for a full drawing. True says that the buffer is current, even when BlitBuffer
    // finds no painter to show it on.
    if (dirty_ || !buffer_) return false;
    BlitBuffer(0, 0, ReferenceCanvas());
    return true;
}

bool TDuvCanvas3D::CopyBufferTo(QImage& graphic, const TRect& rect)
{
    if (dirty_ || !GetBufferedDisplay() || !buffer_) return false;
    // The buffer starts at the origin, so only a request for exactly its whole area can be met by
    // a copy; any other is left to the caller.
    if (!(rect == TRect{0, 0, buffer_->width(), buffer_->height()})) return false;
    graphic = buffer_->copy();
    return true;
}

void TDuvCanvas3D::SetBufferedDisplay(bool on)
{
    if (bufferedDisplay_ == on) return;
    bufferedDisplay_ = on;
    if (!buffer_) return;
    if (on) {
        // A buffer that is already there is used again at once. Without one nothing happens here,
        // and InitWindow makes it when it next runs.
        AttachBuffer();
    } else if (!KeepBuffer) {
        FreeBufferBitmap();
        // With the buffer gone there is no current picture. KeepBuffer leaves both the buffer and
        // its state as they are.
        dirty_ = true;
    }
}

TDuvBlend* TDuvCanvas3D::CreateBlend(const TRect& rect)
{
    // The blend puts its rectangle back mixed at its end.
    ReachesFilled(QRectF(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom)));
    return new TDuvBitmapBlend(*this, rect);
}

bool TDuvCanvas3D::PaintsWholePixels()
{
    // True only for an unsmoothed, fully opaque painter on an image or pixmap. Printers and
    // recordings have device types of their own and give false.
    const QPainter* painter = ReferenceCanvas();
    if (!painter || !painter->device() || painter->testRenderHint(QPainter::Antialiasing) || painter->opacity() != 1.0)
        return false;
    const int type = painter->device()->devType();
    return type == QInternal::Image || type == QInternal::Pixmap;
}

QImage* TDuvCanvas3D::DrawingImage()
{
    if (buffer_ && GetBufferedDisplay()) return buffer_.get();
    return TDuvCanvas::DrawingImage();
}

// Only the clip is asked: with none in force, points outside the canvas count as visible too.
bool TDuvCanvas3D::PointVisible(int x, int y) { return !clip_ || clip_->contains(QPoint(x, y)); }

namespace {
// A GDI canvas on an image of its own painter: pictures painted apart (a gradient before it is
// turned) come out exactly as on the screen.
class TImageCanvas : public TDuvCanvas3D {
public:
    explicit TImageCanvas(QImage& image) : painter_(&image)
    {
        // Buffering goes off before InitWindow, which would otherwise make a second image and draw
        // on that instead of the one passed in.
        SetBufferedDisplay(false);
        InitWindow(&painter_, nullptr, clWhite, false, {0, 0, image.width(), image.height()});
    }
    // painter_ is destroyed before the base class's destructor runs, so the canvas has to let go
    // of it here.
    ~TImageCanvas() override { SetCanvas(nullptr); }

private:
    QPainter painter_;
};
}  // namespace

std::unique_ptr<TDuvCanvas> TDuvCanvas3D::CreateImageCanvas(QImage& image)
{
    // The canvas paints on the image itself and does not own it, so the image has to outlive the
    // canvas.
    return std::make_unique<TImageCanvas>(image);
}

// ---------------------------------------------------------------- clipping

void TDuvCanvas3D::ApplyClip()
{
    if (!ReferenceCanvas()) return;
    // The list is filled only for a clip of several rectangles. One rectangle is fully described
    // by its bounds, which SpanTarget and FilledByBands take from clip_. Edges are inclusive here.
    clipRects_.clear();
    if (!clip_) return Device().setClipping(false);
    if (clip_->rectCount() > 1) {
        for (const QRect& r : *clip_) clipRects_.push_back({r.left(), r.top(), r.right(), r.bottom()});
        assert(TSpanFill::Banded(clipRects_.data(), static_cast<int>(clipRects_.size())));
    }
    // Regions are in device pixels: a transform pushed meanwhile must not move them.
    QPainter& d = Device();
    if (d.transform().isIdentity()) {
        d.setClipRegion(*clip_);
    } else {
        const QTransform world = d.transform();
        // A painter maps a region through its transform when it is set, so the transform is taken
        // off for the moment and put back afterwards.
        d.resetTransform();
        d.setClipRegion(*clip_);
        d.setTransform(world);
    }
    // After clipping was switched off, the raster engine puts a new region into its switched-off
    // clip and leaves it off, so the shape would fill its whole box: switch it on again.
    d.setClipping(false);
    d.setClipping(true);
}

TDuvTransform* TDuvCanvas3D::PushTransform(const std::string&, TDuvTransform* transform, void*)
{
    // An entry is pushed even when the transform is disabled, so that pushes and pops stay paired.
    // Without a saved matrix, PopTransform only removes it.
    TTransformEntry entry;
    if (transform && transform->Enabled && ReferenceCanvas()) {
        QPainter& d = Device();
        entry.Saved = d.transform();
        if (transform->Clip) {
            // The clip's rectangle is in device pixels: ApplyClip sets regions without the
            // transform, so the translation and scaling below do not move it.
            ClipToRect(transform->ClipRect);
            entry.Clipped = true;
        }
        const TDuvTransform& t = *transform;
        if (t.TranslateX != 0 || t.TranslateY != 0) d.translate(t.TranslateX, t.TranslateY);
        if (t.ScaleX != 1 || t.ScaleY != 1 || t.Rotation != 0) {
            // Painter transforms act on points in reverse order: a point is taken relative to the
            // pivot, scaled, rotated, moved back and last translated. With pivot 100, scale 2 and
            // a shift of 5, x = 110 goes to 10, 20, 120 and 125.
            d.translate(t.PivotX, t.PivotY);
            if (t.Rotation != 0) d.rotate(t.Rotation);
            if (t.ScaleX != 1 || t.ScaleY != 1) d.scale(t.ScaleX, t.ScaleY);
            d.translate(-t.PivotX, -t.PivotY);
        }
    }
    transforms_.push_back(entry);
    return transform;
}

void TDuvCanvas3D::PopTransform()
{
    if (transforms_.empty()) return;
    const TTransformEntry entry = transforms_.back();
    transforms_.pop_back();
    if (!entry.Saved || !ReferenceCanvas()) return;
    Device().setTransform(*entry.Saved);
    // Only what this transform clipped is undone: the caller's clip stays.
    if (entry.Clipped) Unclip();
}

void TDuvCanvas3D::SetCanvasRegion(const QRegion& region, int mode)
{
    // Only a clip already in force is stored. The outermost one leaves the history empty, which
    // Unclip reads as going back to no clip at all.
    if (clip_) clipHistory_.push_back(*clip_);
    const QRegion whole = ReferenceCanvas() && Device().device()
                              ? QRegion(0, 0, Device().device()->width(), Device().device()->height())
                              : region;
    // Without a clip the whole device is the starting area, which the exclusive modes need: taking
    // a polygon from it leaves everything around the polygon.
    const QRegion current = clip_ ? *clip_ : whole;
    switch (mode) {
    case RGN_XOR: clip_ = current.xored(region); break;
    case RGN_DIFF: clip_ = current.subtracted(region); break;
    default: clip_ = current.intersected(region); break;
    }
    ApplyClip();
}

void TDuvCanvas3D::Unclip()
{
    // Undoes exactly one SetCanvasRegion, so clips come back in the reverse of the order in which
    // they were made. Each clip has to be matched by one call.
    if (clipHistory_.empty()) {
        clip_.reset();
    } else {
        clip_ = clipHistory_.back();
        clipHistory_.pop_back();
    }
    ApplyClip();
}

void TDuvCanvas3D::ClipToRect(const TRect& rect)
{
    SetCanvasRegion(QRegion(DeviceRect(rect.Left, rect.Top, rect.Right, rect.Bottom).normalized()), RGN_AND);
}

void TDuvCanvas3D::ClipToRoundRect(const TRect& rect, int cornerWidth, int cornerHeight)
{
    QPainterPath path;
    // The corner sizes are those of the whole corner ellipse, while Qt takes radii, hence the
    // halves.
    path.addRoundedRect(QRectF(DeviceRect(rect.Left, rect.Top, rect.Right, rect.Bottom)), cornerWidth / 2.0,
                        cornerHeight / 2.0);
    SetCanvasRegion(PolygonClipRegion(path.toFillPolygon().toPolygon()), RGN_AND);
}

void TDuvCanvas3D::ClipToEllipse(const TRect& rect, bool exclusiveOr)
{
    const QRegion ellipse(DeviceRect(rect.Left, rect.Top, rect.Right, rect.Bottom).normalized(), QRegion::Ellipse);
    // In the exclusive mode with no clip in force, the region is the device without the ellipse,
    // so drawing lands around it.
    SetCanvasRegion(ellipse, exclusiveOr ? RGN_XOR : RGN_AND);
}

void TDuvCanvas3D::ClipToPolygon(const TPointArray& points, int count, bool exclude)
{
    // No points (a polygon cut away by the canvas edge) leave nothing to draw in, and are undone
    // by one Unclip like any other clip.
    count = std::clamp<int>(count, 0, static_cast<int>(points.size()));
    const QRegion polygon = PolygonClipRegion(QPolygon(QList<QPoint>(AsQPoints(points), AsQPoints(points) + count)));
    SetCanvasRegion(polygon, exclude ? RGN_DIFF : RGN_AND);
}

void TDuvCanvas3D::ClipCube(const TRect& rect, int z0, int z1)
{
    if (!Is3D()) {
        ClipToRect({rect.Left + 1, rect.Top + 1, rect.Right, rect.Bottom - 1});
        return;
    }
    // In depth, the clip is the outline of the projected box between z0 and z1, a polygon instead
    // of a rectangle.
    TPointArray outline;
    CubeOutline(rect, z0, z1, outline);
    ClipToPolygon(outline, static_cast<int>(outline.size()), false);
}

// ---------------------------------------------------------------- filled shapes

template <class Clip>
bool TDuvCanvas3D::FillSpecial(const TRect& bounds, const Clip& clip, bool pictureToo)
{
    // Paints the inside of a figure when its brush has a picture or gradient. On false nothing was
    // done, and the caller draws inside and outline in one go. On true the painter is left without
    // a brush, so the caller's next call adds only the outline, after which RestoreDeviceBrush is
    // due.
    constexpr bool clipped = !std::is_same_v<Clip, TNoClip>;
    TDuvBrush& brush = Brush();
    // Ellipse and Pie pass false for pictureToo: a picture in the brush is then passed over, and
    // the gradient or the device brush fills the figure.
    const bool picture = pictureToo && brush.HasImage();
    if (!picture && !UsesGradient()) return false;
    // The clip passed in has to make exactly one SetCanvasRegion, since a single Unclip below
    // takes it back. A rectangle needs none, for its bounds are the figure.
    if constexpr (clipped) clip();
    if (picture) {
        // Declared outside the call that fills it, so that it still exists while graphic is in
        // use.
        QImage recoloured;
        const QImage& graphic =
            PatternInBrushColors(*brush.PeekImage()->GetFiltered(bounds.Right - bounds.Left, bounds.Bottom - bounds.Top),
                                 brush.Color(), brush.BackColor(), recoloured);
        const QRect target = DeviceRect(bounds.Left, bounds.Top, bounds.Right, bounds.Bottom).normalized();
        ReachesFilled(target);
        Device().drawImage(target, graphic);
    } else {
        FillGradient(*brush.GetGradient(), bounds);
    }
    if constexpr (clipped) Unclip();
    Device().setBrush(Qt::NoBrush);
    return true;
}

void TDuvCanvas3D::Rectangle(int left, int top, int right, int bottom)
{
    if (!ReferenceCanvas()) return;
    // The corners come in either order; the edge left out is the right and the bottom one of
    // the ordered rectangle, never a side the caller named first.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const bool special = FillSpecial({left, top, right, bottom}, TNoClip{}, true);
    // Qt outlines one pixel beyond the width: for left 0 and right 10 the box is 9 wide and its
    // frame covers pixels 0 to 9.
    const QRect box = DeviceRect(left, top, right - 1, bottom - 1);
    Reaches(box);
    Device().drawRect(box);
    if (special) RestoreDeviceBrush();
}

void TDuvCanvas3D::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight)
{
    if (!ReferenceCanvas()) return;
    const TRect r{x1, y1, x2, y2};
    // The picture or gradient fills a plain rectangle, so the rounded corners are cut out by the
    // clip. The outline is then drawn over that edge without it.
    const bool special = FillSpecial(r, [&] { ClipToRoundRect(r, cornerWidth, cornerHeight); }, true);
    const QRect box = DeviceRect(x1, y1, x2 - 1, y2 - 1);
    Reaches(box);
    Device().drawRoundedRect(box, cornerWidth / 2.0, cornerHeight / 2.0);
    if (special) RestoreDeviceBrush();
}

void TDuvCanvas3D::Ellipse(int x1, int y1, int x2, int y2)
{
    if (!ReferenceCanvas()) return;
    // The gradient's box is one pixel larger to the right and below than the corners given, as its
    // edges are exclusive.
    const TRect r{x1, y1, x2 + 1, y2 + 1};
    FillSpecial(r, [&] { ClipToEllipse(r, false); }, false);
    Reaches(EllipseBox(x1, y1, x2, y2));
    Device().drawEllipse(EllipseBox(x1, y1, x2, y2));
    RestoreDeviceBrush();
}

void TDuvCanvas3D::Polygon(const TPointArray& points)
{
    if (!ReferenceCanvas() || points.empty()) return;
    const int count = static_cast<int>(points.size());
    // The cheaper way is tried first: FilledByBands writes the gradient into the image and returns
    // false without having drawn when it cannot, and then FillSpecial paints through a clip. Both
    // leave the painter without a brush on success.
    const bool special = FilledByBands(points) ||
                         FillSpecial(PolygonBoundsOrEmpty(points, count - 1),
                                     [this, &points, count] { ClipToPolygon(points, count, false); }, true);
    ReachesBy([&] { return QRectF(PointsBounds(points)); });
    TSpanFill::TTarget target;
    const bool spans = SpanTarget(target);
    QPainter& d = Device();
    // After a special fill the device brush is none: only the outline is left.
    const bool noFill = d.brush().style() == Qt::NoBrush;
    // The inside and the outline each have a quick way. If the inside is written by spans, or
    // there is none to fill, only the outline remains, by spans or by the painter with its brush
    // taken off. If the inside cannot be done that way, the painter draws both together.
    if (spans && (noFill || FilledBySpans(target, points.data(), count))) {
        if (d.pen().style() != Qt::NoPen && !StrokedBySpans(target, points.data(), count)) {
            if (!noFill) d.setBrush(Qt::NoBrush);
            d.drawPolygon(AsQPoints(points), count, Qt::OddEvenFill);
            TDrawingWatch::Tell(TDrawingStep::PainterPolygon);
            if (!noFill) d.setBrush(deviceBrush_);
        }
    } else {
        d.drawPolygon(AsQPoints(points), count, Qt::OddEvenFill);
        TDrawingWatch::Tell(TDrawingStep::PainterPolygon);
    }
    // Later fills need the brush again even when the chart does not change it.
    if (special) RestoreDeviceBrush();
}

bool TDuvCanvas3D::FilledByBands(const TPointArray& points)
{
    // A quick way for straight gradients on a plain image. Instead of clipping the painter to the
    // polygon, it collects the gradient's bands as boxes with colours and writes them row by row
    // within the polygon's rectangles.
    TDuvBrush& brush = Brush();
    if (brush.HasImage() || !UsesGradient()) return false;
    QImage* image = PlainImage();
    if (!image) return false;
    TCustomDuvGradient& gradient = *brush.GetGradient();
    const TGradientDirection direction = gradient.Direction();
    // These four directions consist of bands reaching right across the box. The others are made of
    // many small pieces or slanted lines and are left to FillSpecial.
    if (gradient.Angle() != 0 || (direction != gdTopBottom && direction != gdBottomTop && direction != gdLeftRight &&
                                  direction != gdRightLeft))
        return false;
    const int count = static_cast<int>(points.size());
    bands_.clear();
    // While this is set, BandFill appends to the list instead of drawing. The guard clears it on
    // each way out, as later gradients would otherwise vanish into the list.
    bandSink_ = &bands_;
    const TScopeGuard drawAgain([this] { bandSink_ = nullptr; });
    FillGradient(gradient, PolygonBoundsOrEmpty(points, count - 1));
    for (const TBand& band : bands_)
        if (qAlpha(band.Pixel) != 255) return false;
    // The pixels a clip to the polygon would let through, as ClipToPolygon makes that clip: any
    // clip in force, however many rectangles it holds, narrowed to the polygon.
    TSpanFill::TTarget target;
    // The target's bounds are those of the image and the clip. A clip of several rectangles is
    // added as a list, since its bounds alone would let too much through.
    Target(*image, clip_ ? image->rect() & clip_->boundingRect() : image->rect(), target);
    if (!clipRects_.empty()) {
        target.Rects = clipRects_.data();
        target.RectCount = static_cast<int>(clipRects_.size());
    }
    QRegion unkept;
    // A kept shape is relative to the polygon's first point and is moved by origin. When none can
    // be kept, the region is made in real coordinates, and origin becomes zero.
    const std::vector<QRect>* shape = ShapeRegion(points);
    QPoint origin(points[0].X, points[0].Y);
    if (!shape) {
        unkept = PolygonClipRegion(QPolygon(QList<QPoint>(AsQPoints(points), AsQPoints(points) + count)));
        bandParts_.assign(unkept.begin(), unkept.end());
        shape = &bandParts_;
        origin = {};
    }
    if (target.Rects && !shape->empty()) {
        // A shape wholly inside the clip needs no look-up per row.
        QRect box;
        for (const QRect& part : *shape) box |= part;
        box.translate(origin);
        target = TSpanFill::Narrowed(target, {box.left(), box.top(), box.right(), box.bottom()});
    }
    TSpanFill::TBandCursor cursor;
    // BandsAcross turns the bands into one colour for each column or row. If they do not line up,
    // each band is cut with each rectangle of the shape instead; later bands are written over
    // earlier ones either way.
    if (!BandsAcross(direction == gdLeftRight || direction == gdRightLeft, target)) {
        for (const TBand& band : bands_)
            for (const QRect& part : *shape) {
                const QRect piece = part.translated(origin) & band.Box;
                const QRgb pixel = band.Pixel;
                for (int y = piece.top(); y <= piece.bottom(); ++y) {
                    std::uint32_t* row = target.Bits + y * target.Stride;
                    TSpanFill::ClipSpan(target, cursor, y, piece.left(), piece.right() + 1,
                                        [row, pixel](int from, int to) { std::fill(row + from, row + to, pixel); });
                }
            }
    } else if (direction == gdLeftRight || direction == gdRightLeft) {
        const std::uint32_t* colors = bandColors_.data();
        const int left = target.Left;
        // When no column lacks a colour, a whole stretch is copied at once. Otherwise zeros mark
        // columns without a band, and those pixels stay as they are.
        const bool tiled = std::find(bandColors_.begin(), bandColors_.end(), 0u) == bandColors_.end();
        for (const QRect& part : *shape) {
            const QRect piece = part.translated(origin);
            for (int y = piece.top(); y <= piece.bottom(); ++y) {
                std::uint32_t* row = target.Bits + y * target.Stride;
                TSpanFill::ClipSpan(target, cursor, y, piece.left(), piece.right() + 1, [&](int from, int to) {
                    if (tiled) {
                        // The colours start at the target's left edge: with left 10, the pixels 12
                        // to 15 take entries 2 to 5.
                        std::copy(colors + (from - left), colors + (to - left), row + from);
                        return;
                    }
                    for (int x = from; x < to; ++x)
                        if (const std::uint32_t pixel = colors[x - left]) row[x] = pixel;
                });
            }
        }
    } else {
        for (const QRect& part : *shape) {
            const QRect piece = part.translated(origin);
            for (int y = piece.top(); y <= piece.bottom(); ++y) {
                // Tested before the look-up, because rows outside the target have no entry in
                // bandColors_.
                if (y < target.Top || y > target.Bottom) continue;
                const std::uint32_t pixel = bandColors_[static_cast<std::size_t>(y - target.Top)];
                if (!pixel) continue;
                std::uint32_t* row = target.Bits + y * target.Stride;
                TSpanFill::ClipSpan(target, cursor, y, piece.left(), piece.right() + 1,
                                    [row, pixel](int from, int to) { std::fill(row + from, row + to, pixel); });
            }
        }
    }
    // The same ending as FillSpecial: Polygon draws only the outline next and then restores the
    // brush.
    Device().setBrush(Qt::NoBrush);
    return true;
}

bool TDuvCanvas3D::BandsAcross(bool columns, TSpanFill::TTarget& target)
{
    if (bands_.empty()) {
        // A right edge before the left one makes a target with nothing in it, so the caller's
        // loops write no pixel. That counts as success, for nothing had to be drawn.
        target.Right = target.Left - 1;
        target.Bottom = target.Top - 1;
        bandColors_.clear();
        return true;
    }
    const QRect& first = bands_.front().Box;
    int from = INT_MAX, to = INT_MIN;
    for (const TBand& band : bands_) {
        const QRect& b = band.Box;
        // One colour for each column only works when all bands have the same top and bottom; for
        // rows, the same left and right. Otherwise the caller has to go band by band.
        if (columns ? b.top() != first.top() || b.bottom() != first.bottom()
                    : b.left() != first.left() || b.right() != first.right())
            return false;
        from = std::min(from, columns ? b.left() : b.top());
        to = std::max(to, columns ? b.right() : b.bottom());
    }
    // The pixels no band reaches are left alone: bands pass round the clip by the target's bounds.
    const QRect area = columns ? QRect(QPoint(from, first.top()), QPoint(to, first.bottom()))
                               : QRect(QPoint(first.left(), from), QPoint(first.right(), to));
    // The target is narrowed to where bands and clip overlap. Bands over rows 0 to 19, changing
    // colour at 10, under a clip of rows 5 to 14 leave ten entries, five of either colour.
    const QRect kept = QRect(QPoint(target.Left, target.Top), QPoint(target.Right, target.Bottom)) & area;
    if (kept.isEmpty()) {
        target.Right = target.Left - 1;
        target.Bottom = target.Top - 1;
        bandColors_.clear();
        return true;
    }
    target.Left = kept.left(), target.Top = kept.top(), target.Right = kept.right(), target.Bottom = kept.bottom();
    const int start = columns ? kept.left() : kept.top(), end = columns ? kept.right() : kept.bottom();
    // Zero is no band's (each band's pixel is opaque): a later band covers an earlier.
    bandColors_.assign(static_cast<std::size_t>(end - start + 1), 0);
    for (const TBand& band : bands_) {
        const int a = std::max(start, columns ? band.Box.left() : band.Box.top());
        const int b = std::min(end, columns ? band.Box.right() : band.Box.bottom());
        for (int i = a; i <= b; ++i) bandColors_[static_cast<std::size_t>(i - start)] = band.Pixel;
    }
    return true;
}

std::size_t TDuvCanvas3D::TShapeHash::operator()(const TShapeKey& key) const
{
    // Only the first Count offsets are mixed in. They are relative to the first point, so a figure
    // moved elsewhere has the same hash and finds the same region.
    std::size_t h = static_cast<std::size_t>(key.Count);
    for (int i = 0; i < key.Count; ++i) {
        const TPoint& p = key.Offsets[static_cast<std::size_t>(i)];
        h = h * 1000003u ^ static_cast<std::size_t>(static_cast<std::uint32_t>(p.X) * 2654435761u ^ static_cast<std::uint32_t>(p.Y));
    }
    return h;
}

// The rectangles a polygon covers, kept for figures drawn again at other places. Points (100, 50),
// (110, 50), (105, 60) and the same triangle 200 pixels on both have the offsets (0, 0), (10, 0),
// (5, 10). Null means that the figure cannot be kept and the caller has to make its region.
const std::vector<QRect>* TDuvCanvas3D::ShapeRegion(const TPointArray& points)
{
    const int count = static_cast<int>(points.size());
    if (count > kShapePoints) return nullptr;
    // Beyond the box PolygonClipRegion cuts to, a moved polygon is cut elsewhere.
    constexpr int reach = 16384;
    TShapeKey key;
    key.Count = count;
    const TPoint origin = points[0];
    for (int i = 0; i < count; ++i) {
        const TPoint& p = points[static_cast<std::size_t>(i)];
        // Two coordinates within 16384 of zero differ by at most 32768, the box of
        // PolygonClipRegion, so the shape made from the offsets is not cut there.
        if (std::abs(p.X) > reach || std::abs(p.Y) > reach) return nullptr;
        key.Offsets[static_cast<std::size_t>(i)] = {p.X - origin.X, p.Y - origin.Y};
    }
    if (const auto found = shapeRegions_.find(key); found != shapeRegions_.end()) return &found->second;
    QPolygon shape;
    for (int i = 0; i < count; ++i) shape << QPoint(key.Offsets[static_cast<std::size_t>(i)].X, key.Offsets[static_cast<std::size_t>(i)].Y);
    const QRegion region = PolygonClipRegion(shape);
    // The shapes of a picture's figures are few; a bound on the rectangles kept keeps a canvas
    // drawing many tall kinds small.
    constexpr std::size_t kKeptRects = 1 << 20;
    // When the total would pass the bound, all shapes are dropped together, which needs no record
    // of their use. A pointer handed out before is no longer valid then, so callers use it before
    // asking for another shape.
    if (shapeRects_ + static_cast<std::size_t>(region.rectCount()) > kKeptRects) {
        shapeRegions_.clear();
        shapeRects_ = 0;
    }
    shapeRects_ += static_cast<std::size_t>(region.rectCount());
    return &shapeRegions_.emplace(key, std::vector<QRect>(region.begin(), region.end())).first->second;
}

QImage* TDuvCanvas3D::PlainImage()
{
    // Gives the image only when writing a pixel's word has the same result as the painter's own
    // fill. Smoothing, another mode or partial opacity would blend, and another engine or format
    // would not hold such words.
    QPainter& d = Device();
    if (d.testRenderHint(QPainter::Antialiasing) || d.compositionMode() != QPainter::CompositionMode_SourceOver || d.opacity() != 1.0)
        return nullptr;
    QPaintDevice* device = d.device();
    if (!device || device->devType() != QInternal::Image || d.paintEngine()->type() != QPaintEngine::Raster) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    // In these three formats an opaque pixel is the same 32-bit word, so one colour value serves
    // for all of them.
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    // Callers pass canvas coordinates straight on as image coordinates, so no transform may lie
    // between the two.
    if (!d.deviceTransform().isIdentity()) return nullptr;
    // Only the canvas's own clip is known here.
    if (d.hasClipping() && !clip_) return nullptr;
    return image;
}

void TDuvCanvas3D::Target(QImage& image, const QRect& area, TSpanFill::TTarget& target)
{
    // The painter writes where the image stood at its start: a detaching bits() would not.
    target.Bits = reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(image.constBits()));
    // Counted in pixels, not bytes, since Bits points to 32-bit words. The four edges that follow
    // are inclusive.
    target.Stride = image.bytesPerLine() / 4;
    target.Left = area.left();
    target.Top = area.top();
    target.Right = area.right();
    target.Bottom = area.bottom();
}

bool TDuvCanvas3D::SpanTarget(TSpanFill::TTarget& target)
{
    QImage* image = PlainImage();
    if (!image) return false;
    QRect area = image->rect();
    // The clip exists here: PlainImage has refused a painter that clips while clip_ is empty.
    if (Device().hasClipping()) area &= clip_->boundingRect();
    Target(*image, area, target);
    if (!clipRects_.empty()) {
        target.Rects = clipRects_.data();
        target.RectCount = static_cast<int>(clipRects_.size());
    }
    return true;
}

bool TDuvCanvas3D::FilledBySpans(const TSpanFill::TTarget& target, const TPoint* points, int count)
{
    const QBrush& brush = Device().brush();
    // Spans overwrite pixels, so only a solid and fully opaque brush will do. On false the painter
    // has to fill. The filler is made at first use and kept for the next polygon.
    if (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255) return false;
    if (!spanFill_) spanFill_ = std::make_unique<TSpanFill>();
    return spanFill_->Fill(target, points, count, 0xFF000000u | brush.color().rgb());
}

bool TDuvCanvas3D::StrokedBySpans(const TSpanFill::TTarget& target, const TPoint* points, int count)
{
    const QPen& pen = Device().pen();
    // Only the thin, solid, opaque pen that ApplyPen makes with width 0 can be written directly.
    // Wider or dashed outlines go back to the painter.
    if (pen.style() != Qt::SolidLine || pen.widthF() != 0 || pen.brush().style() != Qt::SolidPattern ||
        pen.color().alpha() != 255)
        return false;
    if (!spanStroke_) spanStroke_ = std::make_unique<TSpanStroke>();
    return spanStroke_->Outline(target, points, count, 0xFF000000u | pen.color().rgb());
}

void TDuvCanvas3D::PolygonFloat(const TPointFloatArray& points) { Polygon(Rounded(points)); }

void TDuvCanvas3D::Polyline(const TPointArray& points)
{
    if (!ReferenceCanvas() || points.size() < 2) return;
    QList<QPointF> line;
    line.reserve(static_cast<qsizetype>(points.size()));
    for (const TPoint& p : points) line.append(QPointF(p.X, p.Y));
    // Only the very end is shortened: the inner points are joints, where the next piece starts on
    // the pixel left out by the one before.
    line.back() = ThinLineEnd(points[points.size() - 2], points.back());
    ReachesBy([&] { return QRectF(PointsBounds(points)); });
    Device().drawPolyline(line.data(), static_cast<int>(line.size()));
}

void TDuvCanvas3D::PolylineFloat(const TPointFloatArray& points) { Polyline(Rounded(points)); }

void TDuvCanvas3D::FillRect(const TRect& rect)
{
    if (!ReferenceCanvas()) return;
    if (UsesGradient()) {
        FillGradient(*Brush().GetGradient(), rect);
        return;
    }
    QPainter& d = Device();
    const QRect r = DeviceRect(rect.Left, rect.Top, rect.Right, rect.Bottom).normalized();
    // Reported for the whole rectangle, even when the brush then turns out to paint nothing; a
    // reach may be larger than what is drawn but not smaller.
    ReachesFilled(r);
    if (deviceBrush_.style() == Qt::SolidPattern || deviceBrush_.style() == Qt::NoBrush) {
        if (deviceBrush_.style() == Qt::SolidPattern) d.fillRect(r, deviceBrush_.color());
        return;
    }
    // A hatch paints only its lines. In opaque mode the back colour goes beneath it first;
    // otherwise the old picture shows in the gaps.
    if (backMode_ == OPAQUE) d.fillRect(r, ToQColor(backColor_));
    d.fillRect(r, deviceBrush_);
}

// Nothing is drawn or told to the device: the position is kept here and used by the next LineTo or
// ArcTo.
void TDuvCanvas3D::MoveTo(int x, int y) { position_ = {x, y}; }

// A thin line stops one pixel before its end point: the end is pulled back by one step along
// the major axis, which keeps the slope and so the pixels before it.
QPointF TDuvCanvas3D::ThinLineEnd(const TPoint& from, const TPoint& to) const
{
    // From (0, 0) to (10, 5) the longer way is 10, so the end becomes (9, 4.5), still on the same
    // slope. The differences are made in 64 bits, as two far apart ints could overflow. A wider
    // pen and a line without length keep their end.
    const long long dx = static_cast<long long>(to.X) - from.X, dy = static_cast<long long>(to.Y) - from.Y,
                    n = std::max(std::llabs(dx), std::llabs(dy));
    if (devicePen_.widthF() > 0 || n == 0) return QPointF(to.X, to.Y);
    return QPointF(to.X - static_cast<double>(dx) / n, to.Y - static_cast<double>(dy) / n);
}

// A thin level or upright line in an exclusive-or mode goes straight into the buffer: the paint
// engine hands each scan line of such a line to worker threads, which costs far more than the
// few hundred pixels (tools draw them between paints at every mouse move). The pixels are those
// the paint engine gives: the line without its end point, the pen's colour (inverted for
// not-XOR) XORed into each.
bool TDuvCanvas3D::XorLineIntoBuffer(const TPoint& from, const TPoint& to)
{
    // False means that nothing was drawn and LineTo uses the painter. The direct way needs the
    // buffer's own painter, an upright or level line, and no clip, transform or opacity that would
    // alter the result.
    if (!buffer_ || !bufferPainter_ || ReferenceCanvas() != bufferPainter_.get()) return false;
    if (from.X != to.X && from.Y != to.Y) return false;
    QPainter& d = *bufferPainter_;
    const QPainter::CompositionMode mode = d.compositionMode();
    if (mode != QPainter::RasterOp_SourceXorDestination && mode != QPainter::RasterOp_NotSourceXorDestination)
        return false;
    if (devicePen_.widthF() != 0 || devicePen_.style() != Qt::SolidLine || d.hasClipping() ||
        !d.transform().isIdentity() || d.opacity() != 1.0)
        return false;
    // Only the colour bits are used, so the alpha of the pixels stays as it was. Drawing the same
    // line a second time brings the old picture back.
    QRgb color = devicePen_.color().rgb() & 0xFFFFFF;
    if (mode == QPainter::RasterOp_NotSourceXorDestination) color = ~color & 0xFFFFFF;
    const int w = buffer_->width(), h = buffer_->height();
    ReachesPixels(QRect(QPoint(std::min(from.X, to.X), std::min(from.Y, to.Y)), QPoint(std::max(from.X, to.X), std::max(from.Y, to.Y))));
    // The pixels from the start up to the end, without it, within the picture.
    const bool level = from.Y == to.Y;
    const int start = level ? from.X : from.Y, end = level ? to.X : to.Y;
    int first = std::min(start, end), last = std::max(start, end);
    // The start is drawn and the end is not, in either direction: from 5 to 10 gives pixels 5 to
    // 9, from 10 to 5 gives 6 to 10.
    if (end > start) --last;
    else ++first;
    const int across = level ? from.Y : from.X, size = level ? w : h;
    // A line beside the picture has no pixels to write, and true tells the caller that it is dealt
    // with.
    if (across < 0 || across >= (level ? h : w)) return true;
    first = std::max(first, 0);
    last = std::min(last, size - 1);
    const auto stride = static_cast<std::ptrdiff_t>(buffer_->bytesPerLine() / 4);
    auto* bits = reinterpret_cast<QRgb*>(buffer_->bits());
    if (level) {
        QRgb* row = bits + across * stride;
        for (int x = first; x <= last; ++x) row[x] ^= color;
    } else {
        for (int y = first; y <= last; ++y) bits[y * stride + across] ^= color;
    }
    return true;
}

// The same for a solid line of a one-pixel pen, not smoothed: a cross-hair drawn at every move
// of the mouse would spend most of its time in the paint engine's line stroking, and so would
// the upright stretches a line of a million points draws on its pixel columns. The pixels are the
// engine's for such a pen with a round or square end: those holding the two ends and all
// between them. Its rounding elsewhere than on whole or half pixels is not repeated here.
QImage* TDuvCanvas3D::SolidLinePicture(const QRect* clip, QRect& area)
{
    QPainter* painter = ReferenceCanvas();
    if (!painter) return nullptr;
    QImage* picture = nullptr;
    if (buffer_ && bufferPainter_ && painter == bufferPainter_.get())
        picture = buffer_.get();
    else if (painter->device() && painter->device()->devType() == QInternal::Image)
        picture = static_cast<QImage*>(painter->device());
    // A picture shared with a copy would part from it at the write, and the painter then draws
    // on the copy.
    if (!picture || !picture->isDetached()) return nullptr;
    const QImage::Format format = picture->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    QPainter& d = *painter;
    const QPen& pen = d.pen();
    // A move is the only transform allowed, as any scale would change the line's width. A painter
    // that clips is accepted only when the caller states the clip's rectangle, because it is that
    // rectangle which limits the writing below.
    if (d.testRenderHint(QPainter::Antialiasing) || d.compositionMode() != QPainter::CompositionMode_SourceOver ||
        (d.hasClipping() && !clip) || d.opacity() != 1.0 || d.transform().type() > QTransform::TxTranslate ||
        d.deviceTransform() != d.transform())
        return nullptr;
    // This is a pen of real width 1, not the cosmetic pen of width 0 that ApplyPen makes for thin
    // lines. A flat end is refused because it would leave out part of the end pixels.
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255 ||
        pen.isCosmetic() || pen.widthF() != 1 || pen.capStyle() == Qt::FlatCap)
        return nullptr;
    area = d.hasClipping() ? picture->rect().intersected(*clip) : picture->rect();
    return picture;
}

std::optional<QRect> TDuvCanvas3D::SolidLinePixels(const QPointF& from, const QPointF& to) const
{
    // Slanted lines and lines without length are not a plain block of pixels, so the caller has to
    // draw them another way.
    if (from == to || (from.x() != to.x() && from.y() != to.y())) return std::nullopt;
    const QTransform& transform = ReferenceCanvas()->transform();
    const QPointF a = transform.map(from), b = transform.map(to);
    // Twice the value has to be whole: 3.5 gives 7 and passes, 3.25 gives 6.5 and does not. The
    // range test keeps the later casts to int within bounds.
    const auto halves = [](qreal v) { return std::abs(v) < kWholeReach && v * 2 == std::floor(v * 2); };
    if (!halves(a.x()) || !halves(a.y()) || !halves(b.x()) || !halves(b.y())) return std::nullopt;
    // Both ends are rounded down and both pixels belong to the line: from x = 2.5 to x = 6 on row
    // 3, it covers pixels 2 to 6 of that row.
    return QRect(QPoint(static_cast<int>(std::floor(std::min(a.x(), b.x()))),
                        static_cast<int>(std::floor(std::min(a.y(), b.y())))),
                 QPoint(static_cast<int>(std::floor(std::max(a.x(), b.x()))),
                        static_cast<int>(std::floor(std::max(a.y(), b.y())))));
}

bool TDuvCanvas3D::SolidLineIntoBuffer(const QPointF& from, const QPointF& to, const QRect* clip)
{
    QRect area;
    QImage* picture = SolidLinePicture(clip, area);
    if (!picture) return false;
    const std::optional<QRect> pixels = SolidLinePixels(from, to);
    if (!pixels) return false;
    const QRect line = pixels->intersected(area);
    // A line wholly outside the picture or clip is finished: true keeps the caller from drawing it
    // a second time.
    if (line.isEmpty()) return true;
    ReachesPixels(line);
    const QRgb color = ReferenceCanvas()->pen().color().rgb() | 0xFF000000u;
    const auto stride = static_cast<std::ptrdiff_t>(picture->bytesPerLine() / 4);
    auto* bits = reinterpret_cast<QRgb*>(picture->bits());
    if (line.width() == 1) {
        // An upright stretch: one store per row, no fill set up for a single pixel.
        QRgb* pixel = bits + line.top() * stride + line.left();
        for (int y = line.top(); y <= line.bottom(); ++y, pixel += stride) *pixel = color;
        return true;
    }
    for (int y = line.top(); y <= line.bottom(); ++y)
        std::fill_n(bits + y * stride + line.left(), line.width(), color);
    return true;
}

bool TDuvCanvas3D::SolidLinesIntoBuffer(const TLineEnds* lines, std::size_t count, const QRect* clip)
{
    QRect area;
    QImage* picture = SolidLinePicture(clip, area);
    if (!picture) return false;
    // All or nothing: the caller draws them its own way otherwise.
    std::vector<QRect> shown;
    shown.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::optional<QRect> pixels =
            SolidLinePixels(QPointF(lines[k].From.X, lines[k].From.Y), QPointF(lines[k].To.X, lines[k].To.Y));
        // Leaves before the first pixel is written, so on false the caller can draw the whole set
        // itself without doubling any line.
        if (!pixels) return false;
        if (const QRect line = pixels->intersected(area); !line.isEmpty()) shown.push_back(line);
    }
    // All lines share one opaque colour, so the order of writing does not show. That allows level
    // lines first and upright ones in bands of rows.
    const QRgb color = ReferenceCanvas()->pen().color().rgb() | 0xFF000000u;
    const auto stride = static_cast<std::ptrdiff_t>(picture->bytesPerLine() / 4);
    auto* bits = reinterpret_cast<QRgb*>(picture->bits());
    // Starts as an empty range, with the top below the bottom. If no upright line widens it, the
    // loop over bands does not run.
    int top = area.bottom() + 1, bottom = area.top() - 1;
    for (const QRect& line : shown) {
        ReachesPixels(line);
        if (line.width() > 1) {
            for (int y = line.top(); y <= line.bottom(); ++y)
                std::fill_n(bits + y * stride + line.left(), line.width(), color);
        } else {
            top = std::min(top, line.top());
            bottom = std::max(bottom, line.bottom());
        }
    }
    // Upright ones a band of rows at a time: written one after another, each row of a long
    // stretch would be a cache line and a page of its own.
    constexpr int kBand = 16;
    // Upright lines over rows 5 to 40 are written as rows 5 to 20, 21 to 36 and 37 to 40. A line
    // that does not reach a band gets a start after its end, and the inner loop writes nothing.
    for (int band = top; band <= bottom; band += kBand) {
        const int bandEnd = std::min(band + kBand - 1, bottom);
        for (const QRect& line : shown) {
            if (line.width() > 1) continue;
            const int from = std::max(band, line.top()), to = std::min(bandEnd, line.bottom());
            QRgb* pixel = bits + from * stride + line.left();
            for (int y = from; y <= to; ++y, pixel += stride) *pixel = color;
        }
    }
    return true;
}

void TDuvCanvas3D::LineTo(int x, int y)
{
    const TPoint to{x, y};
    // A thin line leaves out its end pixel, so one without length has no pixels at all. A wider
    // pen still draws a dot there. XorLineIntoBuffer reports its own reach, which is why Reaches
    // stands only in the other branch.
    if (ReferenceCanvas() && !(to == position_ && devicePen_.widthF() == 0) && !XorLineIntoBuffer(position_, to))
    {
        Reaches(QRectF(QPointF(position_.X, position_.Y), QPointF(x, y)));
        Device().drawLine(QLineF(QPointF(position_.X, position_.Y), ThinLineEnd(position_, to)));
    }
    // The position moves on even when nothing was drawn, as the next line starts from it.
    position_ = to;
}

void TDuvCanvas3D::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!ReferenceCanvas()) return;
    const QRect box = EllipseBox(x1, y1, x2, y2);
    // The two points only give directions from the centre and need not lie on the ellipse. When
    // both have the same direction, Sweep makes the arc a whole turn.
    const double start = RadialAngle(box, x3, y3), end = RadialAngle(box, x4, y4);
    Reaches(box);
    // Qt takes arc angles in sixteenths of a degree: 90 degrees are passed as 1440.
    Device().drawArc(box, RndToInt(start * 16), RndToInt(Sweep(start, end) * 16));
}

void TDuvCanvas3D::ArcTo(int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2, bool clockwise)
{
    const QRect box = EllipseBox(left, top, right, bottom);
    const double start = RadialAngle(box, xr1, yr1), end = RadialAngle(box, xr2, yr2);
    // Going clockwise, the way is measured from the end back to the start and its sign turned:
    // from 90 to 0 that is a sweep of -90, where the other direction would take 270.
    const double sweep = clockwise ? -Sweep(end, start) : Sweep(start, end);
    QPainterPath path(QPointF(position_.X, position_.Y));
    path.arcTo(QRectF(box), start, sweep);
    DrawPath(path, false, true);
    const QPointF last = path.currentPosition();
    // The path starts at the old position and is joined to the arc by a straight line. The arc's
    // end becomes the new position, so a run of lines and arcs stays connected.
    position_ = {RndToInt(last.x()), RndToInt(last.y())};
}

void TDuvCanvas3D::DrawPath(const QPainterPath& path, bool fill, bool stroke)
{
    if (!ReferenceCanvas()) return;
    QPainter& d = Device();
    // The painter's brush or pen is taken off for this one call and both are put back from the
    // kept device objects, so the canvas's state is the same afterwards.
    if (!fill) d.setBrush(Qt::NoBrush);
    if (!stroke) d.setPen(Qt::NoPen);
    // The control points enclose the curve, so their box may be too large but not too small, and
    // it is cheaper to find than the exact bounds.
    ReachesBy([&] { return QRectF(path.controlPointRect()); });
    d.drawPath(path);
    d.setBrush(deviceBrush_);
    d.setPen(devicePen_);
}

void TDuvCanvas3D::FillAndStrokePath(const QPainterPath& path)
{
    if (!ReferenceCanvas()) return;
    const bool stroke = Pen().Visible();
    const QRegion figure(path.toFillPolygon().toPolygon());
    const QRect box = figure.boundingRect();
    // QRect's right and bottom are the last pixels inside, while the bounds expected here are
    // exclusive, hence the one added to each.
    const bool special = !figure.isEmpty() && FillSpecial({box.left(), box.top(), box.right() + 1, box.bottom() + 1},
                                                          [&] { SetCanvasRegion(figure, RGN_AND); }, true);
    // After a picture or gradient the inside is done and only the outline is left. With a clear
    // brush and a hidden pen, nothing is drawn at all.
    const bool fill = !special && Brush().Style() != bsClear;
    if (special) RestoreDeviceBrush();
    if (fill || stroke) DrawPath(path, fill, stroke);
}

void TDuvCanvas3D::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!ReferenceCanvas()) return;
    const QRect box = EllipseBox(x1, y1, x2, y2);
    const double start = RadialAngle(box, x3, y3), end = RadialAngle(box, x4, y4);
    const bool special = FillSpecial({x1, y1, x2, y2}, [&] {
        QPainterPath path(QPointF(box.center()));
        path.arcTo(QRectF(box), start, Sweep(start, end));
        path.closeSubpath();
        // The clip is the wedge itself: from the centre along the arc and back. FillSpecial then
        // covers the whole box with the gradient, so its colours run across the ellipse and not
        // across the slice.
        SetCanvasRegion(PolygonClipRegion(path.toFillPolygon().toPolygon()), RGN_AND);
    }, false);
    Reaches(box);
    // Equal points would make Sweep return a whole turn, although here they come from a slice too
    // thin to show. Whole turns are sent to EllipseRect by PieAngles.
    if (x3 != x4 || y3 != y4) Device().drawPie(box, RndToInt(start * 16), RndToInt(Sweep(start, end) * 16));
    if (special) RestoreDeviceBrush();
}

void TDuvCanvas3D::PieAngles(const TRect& rect, double startAngle, double endAngle)
{
    if (std::abs(endAngle - startAngle - 360) < 0.001) return EllipseRect(rect);
    const double cx = (rect.Left + rect.Right) * 0.5, cy = (rect.Top + rect.Bottom) * 0.5;
    auto radial = [&](double a) {
        // The points lie at the full width and height from the centre, twice the ellipse's radii.
        // Only their direction counts in Pie, and rounding to pixels turns it less the further out
        // they are.
        return TPoint{RndToInt(std::cos(a * kRadiansPerDegree) * (rect.Right - rect.Left) + cx),
                      RndToInt(cy - std::sin(a * kRadiansPerDegree) * (rect.Bottom - rect.Top))};
    };
    const TPoint s = radial(startAngle), e = radial(endAngle);
    if (s == e && std::abs(endAngle - startAngle - 360) < 0.01) return EllipseRect(rect);
    Pie(rect.Left, rect.Top, rect.Right, rect.Bottom, s.X, s.Y, e.X, e.Y);
}

void TDuvCanvas3D::DonutSlice(int xCenter, int yCenter, int xRadius, int yRadius, double startAngle, double endAngle,
                              double holePercent)
{
    if (!ReferenceCanvas()) return;
    // The hole is a share of the outer radii: 50 percent of radius 100 leaves an inner radius of
    // 50. The angles of this method are in radians, unlike those of PieAngles.
    const double ix = xRadius * holePercent * 0.01, iy = yRadius * holePercent * 0.01;
    auto outer = [&](double a) {
        return QPointF(xCenter + RndToInt(std::cos(a) * xRadius), yCenter - RndToInt(std::sin(a) * yRadius));
    };
    const QRectF outerBox(xCenter - xRadius, yCenter - yRadius, 2.0 * xRadius, 2.0 * yRadius);
    const QRectF innerBox(xCenter - RndToInt(ix), yCenter - RndToInt(iy), 2.0 * RndToInt(ix), 2.0 * RndToInt(iy));
    QPainterPath path(outer(startAngle));
    if (std::abs(startAngle - endAngle) > 2 * std::numbers::pi - 0.01) {
        // A whole ring has no cut: two closed ellipses, the hole left out by the odd-even rule.
        path = QPainterPath();
        path.addEllipse(outerBox);
        path.addEllipse(innerBox);
    } else if (outer(startAngle) != outer(endAngle)) {
        const double start = startAngle / kRadiansPerDegree, sweep = (endAngle - startAngle) / kRadiansPerDegree;
        // From 0 to 90 degrees the path runs along the outer arc, in a straight line to the inner
        // one, back along that from 90 to 0, and closes with the other straight side.
        path.arcTo(outerBox, start, sweep);
        path.arcTo(innerBox, start + sweep, -sweep);
        path.closeSubpath();
    } else {
        path.lineTo(outer(endAngle));
    }
    if (!UsesGradient()) return DrawPath(path, true, true);
    // With a gradient the steps are separate: the ring becomes the clip, the gradient fills the
    // box of the whole ring so that slices match each other, and the outline is drawn once the
    // clip is off.
    SetCanvasRegion(PolygonClipRegion(path.toFillPolygon().toPolygon()), RGN_AND);
    FillGradient(*Brush().GetGradient(), {xCenter - xRadius, yCenter - yRadius, xCenter + xRadius, yCenter + yRadius});
    Unclip();
    DrawPath(path, false, true);
}

std::unique_ptr<TDuvBasePath> TDuvCanvas3D::CreatePath() { return std::make_unique<TDuvPath>(); }

void TDuvCanvas3D::DrawCheckBox(int x, int y, bool checkBox, TColor, bool marked)
{
    if (!ReferenceCanvas()) return;
    QPainter& d = Device();
    // The box has its own colours. Saving and restoring the painter keeps its pen, brush and mode
    // in step with the device objects that the canvas believes to be set.
    d.save();
    d.setCompositionMode(QPainter::CompositionMode_SourceOver);
    d.setPen(QPen(Qt::darkGray, 0));
    d.setBrush(Qt::white);
    const QRect box(x, y, 12, 12);
    // Wider than the box by two pixels on each side, which leaves room for the frame and the
    // thicker pen of the mark.
    ReachesFilled(box.adjusted(-2, -2, 2, 2));
    if (checkBox)
        d.drawRect(box);
    else
        d.drawEllipse(box);
    if (marked) {
        d.setPen(QPen(Qt::black, 2));
        d.setBrush(Qt::black);
        if (checkBox)
            d.drawPolyline(QPolygon({QPoint(x + 3, y + 6), QPoint(x + 5, y + 9), QPoint(x + 10, y + 3)}));
        else
            d.drawEllipse(QRect(x + 4, y + 4, 4, 4));
    }
    d.restore();
}

// ---------------------------------------------------------------- pictures

QImage TDuvCanvas3D::CopyUnderGraphic(const QImage& graphic, const TRect& rect)
{
    const QRect r = DeviceRect(rect.Left, rect.Top, rect.Right, rect.Bottom).normalized();
    // At least one pixel each way, so that an empty rectangle still gives a valid image. Where
    // there is no buffer to copy, the ground stays white.
    QImage result(std::max(r.width(), 1), std::max(r.height(), 1), QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter painter(&result);
    if (buffer_) painter.drawImage(0, 0, *buffer_, r.left(), r.top(), r.width(), r.height());
    // The graphic is stretched over the copied ground, and its transparent parts show the picture
    // beneath.
    painter.drawImage(result.rect(), graphic);
    return result;
}

QImage TDuvCanvas3D::CopyUnderGraphicAt(const QImage& graphic, int x, int y)
{
    return CopyUnderGraphic(graphic, {x, y, x + graphic.width(), y + graphic.height()});
}

void TDuvCanvas3D::DrawGraphic(int x, int y, const QImage& graphic)
{
    if (!ReferenceCanvas() || graphic.isNull()) return;
    QPainter& d = Device();
    d.setCompositionMode(QPainter::CompositionMode_SourceOver);
    ReachesFilled(QRectF(x, y, graphic.width(), graphic.height()));
    d.drawImage(x, y, graphic);
    ApplyCompositionMode();
}

void TDuvCanvas3D::StretchDraw(const TRect& rect, const QImage& graphic)
{
    if (!ReferenceCanvas() || graphic.isNull()) return;
    const QRect target = DeviceRect(rect.Left, rect.Top, rect.Right, rect.Bottom).normalized();
    QPainter& d = Device();
    d.setCompositionMode(QPainter::CompositionMode_SourceOver);
    ReachesFilled(target);
    // The resampler writes an image without alpha, so a picture with transparency goes to the
    // painter's own scaling, and so does any picture at low quality.
    if (StretchQuality == sqLow || graphic.hasAlphaChannel()) {
        d.drawImage(target, graphic);
    } else {
        StretchVisiblePart(QRect(target.topLeft(), target.size().expandedTo({1, 1})), graphic);
    }
    ApplyCompositionMode();
}

// Only the part of the target that can show is resampled: a huge target (a chart file's or an
// extreme zoom's) would need an image far beyond memory. A failed allocation draws nothing.
void TDuvCanvas3D::StretchVisiblePart(const QRect& target, const QImage& graphic)
{
    QPainter& d = Device();
    QRect visible = target;
    // The device's area is taken back through the transform, because the target is in the
    // painter's coordinates and not in device pixels.
    if (const QPaintDevice* device = d.device())
        visible &= d.transform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
    if (d.hasClipping()) visible &= d.clipBoundingRect().toAlignedRect();
    if (visible.isEmpty()) return;
    // Only as large as what shows: a target 10000 pixels wide on a device of 800 needs an image
    // 800 wide at most. The offset passed below tells the resampler which part of the full size
    // this is.
    QImage resampled(visible.size(), QImage::Format_RGB32);
    if (resampled.isNull() ||
        !ResampleBitmapPart(graphic, target.size(), visible.topLeft() - target.topLeft(), resampled))
        return;
    d.drawImage(visible.topLeft(), resampled);
}

// ---------------------------------------------------------------- text

TSize TDuvCanvas3D::TextExtent(const std::string& text)
{
    // Texts of a drawing are few (labels, titles); a text never seen again must not grow it.
    constexpr std::size_t kKeptWidths = 4096;
    // The kept widths belong to one font and go when it changes. An empty cache goes this way as
    // well, so textHeight_ has been measured before a kept width is ever returned with it.
    if (deviceFont_ != widthsFont_ || textWidths_.empty()) {
        textWidths_.clear();
        widthsFont_ = deviceFont_;
    } else if (const auto kept = textWidths_.find(text); kept != textWidths_.end()) {
        return {kept->second, textHeight_};
    }
    const QFontMetrics metrics(deviceFont_);
    const int width = metrics.horizontalAdvance(ToQString(text));
    textHeight_ = metrics.height();
    if (textWidths_.size() >= kKeptWidths) textWidths_.clear();
    textWidths_.emplace(text, width);
    return {width, textHeight_};
}

TRect TDuvCanvas3D::TextBounds(int x, int y, const std::string& text)
{
    TPointFloat size;
    // The box of the text before any rotation. The alignment decides whether x is its left edge,
    // centre or right edge, while y is taken as its top in all cases.
    TextSizeFloat(text, size);
    int a = GetTextAlign();
    if (a > 7) a -= 8;
    const int w = RndToInt(size.X), h = RndToInt(size.Y);
    if (a == TA_RIGHT) return {x - w, y, x, y + h};
    if (a == TA_CENTER) return {x - w / 2, y, x + w / 2, y + h};
    return {x, y, x + w, y + h};
}

int TDuvCanvas3D::PainterTextWidth(const QFont& font, const QPaintDevice* device, const std::string& text,
                                   const QString& qtext)
{
    constexpr std::size_t kKeptWidths = 4096;
    // The painter's font is resolved at its device's resolution, which its comparison leaves out.
    const int dpi = device ? device->logicalDpiY() : 0;
    // Kept apart from the widths of TextExtent, which measures deviceFont_ without a device. A
    // change of device, resolution or font empties the cache, as the same text may then have
    // another width.
    if (device != painterWidthsDevice_ || dpi != painterWidthsDpi_ || font != painterWidthsFont_ ||
        painterTextWidths_.empty()) {
        painterTextWidths_.clear();
        painterWidthsFont_ = font;
        painterWidthsDevice_ = device;
        painterWidthsDpi_ = dpi;
    } else if (const auto kept = painterTextWidths_.find(text); kept != painterTextWidths_.end()) {
        return kept->second;
    }
    const int width = QFontMetrics(font).horizontalAdvance(qtext);
    if (painterTextWidths_.size() >= kKeptWidths) painterTextWidths_.clear();
    painterTextWidths_.emplace(text, width);
    return width;
}

void TDuvCanvas3D::DrawPlainText(int x, int y, const std::string& plain, double angle, TColor color)
{
    QPainter& d = Device();
    const QString text = ToQString(plain);
    const QFontMetrics metrics(d.font());
    const int width = PainterTextWidth(d.font(), d.device(), plain, text);
    // Qt places text by its baseline, while y means the top of the line here, so the ascent is
    // added unless the alignment asks for the baseline or the bottom.
    int dx = 0, dy = metrics.ascent();
    // The combined values are tested whole and first: the bits of TA_CENTER include that of
    // TA_RIGHT, and those of TA_BASELINE include that of TA_BOTTOM, so a test for the single bit
    // would be true for both.
    if ((textAlign_ & TA_CENTER) == TA_CENTER)
        dx = -width / 2;
    else if (textAlign_ & TA_RIGHT)
        dx = -width;
    if ((textAlign_ & TA_BASELINE) == TA_BASELINE)
        dy = 0;
    else if (textAlign_ & TA_BOTTOM)
        dy = -metrics.descent();
    d.save();
    d.setCompositionMode(QPainter::CompositionMode_SourceOver);
    d.setPen(ToQColor(color));
    d.translate(x, y);
    // The painter turns clockwise and the chart's angles run the other way. Since the move comes
    // first, the text turns about its anchor (x, y) and not about the corner of the canvas.
    if (angle != 0) d.rotate(-angle);
    // The glyphs' own box, with room for overhangs the advance leaves out.
    const int overhang = metrics.height() / 2;
    Reaches(QRectF(dx - overhang, dy - metrics.ascent() - overhang, width + 2 * overhang, metrics.height() + 2 * overhang));
    d.drawText(dx, dy, text);
    d.restore();
}

QPainterPath TDuvCanvas3D::TextPath(int x, int y, const QString& text, double angle) const
{
    const QFontMetrics metrics(deviceFont_);
    const int width = metrics.horizontalAdvance(text);
    int dx = 0;
    if ((textAlign_ & TA_CENTER) == TA_CENTER)
        dx = -width / 2;
    else if (textAlign_ & TA_RIGHT)
        dx = -width;
    QPainterPath path;
    // The outline of the same text for filling or stroking, placed by the horizontal alignment as
    // in DrawPlainText, with y as the top of the line.
    path.addText(dx, metrics.ascent(), deviceFont_, text);
    QTransform turn;
    turn.translate(x, y);
    turn.rotate(-angle);
    return turn.map(path);
}

void TDuvCanvas3D::DrawTextEffect(TDuvShadow& effect, int sign, int& x, int& y, const std::string& text, double angle)
{
    if (!effect.Visible() || (effect.HorizSize() == 0 && effect.VertSize() == 0)) return;
    int ex = x, ey = y;
    // A positive size moves the effect, a negative one moves the text instead. With sign +1, a
    // size of 3 puts the shadow 3 pixels to the right; a size of -3 leaves the shadow at x and
    // moves the text to x + 3. The caller's x and y carry that on to what is drawn next.
    if (effect.HorizSize() < 0)
        x -= effect.HorizSize() * sign;
    else
        ex += effect.HorizSize() * sign;
    if (effect.VertSize() < 0)
        y -= effect.VertSize() * sign;
    else
        ey += effect.VertSize() * sign;
    TDuvBlend* blend = nullptr;
    if (effect.Transparency() > 0)
        blend = BeginBlending(NativeBlending ? TRect{} : TextBounds(ex, ey, text), effect.Transparency());
    DrawPlainText(ex, ey, text, angle, effect.Color());
    // Blurring reads and writes pixels, so it happens only when drawing goes to the buffer.
    // Elsewhere the effect stays sharp.
    if (effect.Smooth() && buffer_ && ReferenceCanvas() == bufferPainter_.get()) {
        const TSize extent = TextExtent(text);
        int left = ex;
        if ((textAlign_ & TA_CENTER) == TA_CENTER)
            left -= extent.cx / 2;
        else if (textAlign_ & TA_RIGHT)
            left -= extent.cx;
        // The box of the shadow's text, found from the alignment and cut to the buffer. These
        // edges are inclusive, hence the ones taken off.
        const TRect blurred{std::max(0, left - 1), std::max(0, ey), std::min(buffer_->width() - 1, left + extent.cx),
                            std::min(buffer_->height() - 1, ey + extent.cy - 1)};
        const int blur = std::max(1, effect.SmoothBlur());
        ReachesPixels(QRect(QPoint(blurred.Left, blurred.Top), QPoint(blurred.Right, blurred.Bottom)).adjusted(-blur, -blur, blur, blur));
        BlurImageRect(*buffer_, blurred, blur);
    }
    // Ends after the blur, so that the finished soft shadow is mixed with the picture, not the
    // sharp one.
    if (effect.Transparency() > 0) EndBlending(blend);
}

void TDuvCanvas3D::DrawTextWithEffects(int x, int y, const std::string& text, double angle)
{
    TDuvFont& font = Font();
    // The order matters: shadow and emboss come first because the text has to lie on top, and
    // because they may move x and y to where the text belongs.
    if (TDuvShadow* shadow = font.PeekShadow()) DrawTextEffect(*shadow, +1, x, y, text, angle);
    if (TDuvEmboss* emboss = font.PeekEmboss()) DrawTextEffect(*emboss, -1, x, y, text, angle);
    TDuvPen* outline = font.PeekOutLine();
    const bool hasOutline = outline && outline->Visible();
    TDuvBrush* fill = font.Brush();
    const bool gradient = fill && fill->HasGradient();
    const bool picture = fill && fill->HasImage();
    // Ordinary text ends here and is drawn by the painter as glyphs. Only an outline, a gradient
    // or a picture needs the text as a path.
    if (!hasOutline && !gradient && !picture) return DrawPlainText(x, y, text, angle, font.Color());
    const QString qtext = ToQString(text);
    const QPainterPath path = TextPath(x, y, qtext, angle);
    if (gradient || picture) {
        // The glyphs become the clip, and the gradient or picture is painted across the text's
        // whole box. If a font has both, the gradient is used.
        SetCanvasRegion(PolygonClipRegion(path.toFillPolygon().toPolygon()), RGN_AND);
        const TRect bounds = TextBounds(x, y, text);
        if (gradient)
            fill->GetGradient()->Draw(*this, bounds, 0);
        else
            StretchDraw(bounds, *fill->PeekImage()->GetFiltered(bounds.Right - bounds.Left, bounds.Bottom - bounds.Top));
        Unclip();
    }
    if (!hasOutline) return;
    AssignPenColor(*outline, outline->Color());
    // The inside is already filled, or is meant to stay empty for clNone, so only the outline is
    // stroked.
    if (font.Color() == clNone || gradient || picture) return DrawPath(path, false, true);
    // This changes the canvas's own brush, which stays solid in the font's colour after the call.
    Brush().SetStyle(bsSolid);
    Brush().SetColor(font.Color());
    DrawPath(path, true, true);
}

void TDuvCanvas3D::TextOut(int x, int y, const std::string& text)
{
    if (!ReferenceCanvas()) return;
    DrawTextWithEffects(x, y, text, 0);
}

void TDuvCanvas3D::RotateLabel(int x, int y, const std::string& text, double angle, bool)
{
    while (angle > 360) angle -= 360;
    if (angle == 0) return TextOut(x, y, text);
    if (!ReferenceCanvas()) return;
    if (RotateAroundPoint) {
        // The anchor is turned about RotationPoint, and the text then turns about the anchor. At
        // 90 degrees an anchor 10 to the right of that point ends up 10 above it: x becomes
        // RotationPoint.X and y becomes RotationPoint.Y - 10.
        const double a = angle * kRadiansPerDegree;
        const int dx = textAlign_ == TA_CENTER ? 0 : x - RotationPoint.X, dy = y - RotationPoint.Y;
        x = RndToInt(std::cos(a) * dx + std::sin(a) * dy + RotationPoint.X);
        y = RndToInt(-std::sin(a) * dx + std::cos(a) * dy + RotationPoint.Y);
    }
    DrawTextWithEffects(x, y, text, angle);
}

void TDuvCanvas3D::TextOut3D(int x, int y, int z, const std::string& text, bool markup)
{
    TPoint p;
    Project(x, y, z, p);
    // With a hook set, marked-up text is left wholly to it, at the projected position; otherwise
    // the text is drawn as it stands.
    if (markup && DrawHtmlTextHook) return DrawHtmlTextHook(*this, p.X, p.Y, text);
    if (ReferenceCanvas()) DrawTextWithEffects(p.X, p.Y, text, 0);
}

void TDuvCanvas3D::RotateLabel3D(int x, int y, int z, const std::string& text, double angle, bool flag)
{
    TPoint p;
    Project(x, y, z, p);
    RotateLabel(p.X, p.Y, text, angle, flag);
}

// ---------------------------------------------------------------- gradients

void TDuvCanvas3D::BandFill(int left, int top, int width, int height, TColor color)
{
    if (width > 0 && height > 0) {
        // Reported even when the band is only collected, because FilledByBands writes the
        // collected bands into the image later without another report.
        ReachesFilled(QRectF(left, top, width, height));
        if (bandSink_)
            bandSink_->push_back({QRect(left, top, width, height), ToQColor(color).rgba()});
        else
            Device().fillRect(left, top, width, height, ToQColor(color));
    }
}

void TDuvCanvas3D::GradientFill(const TRect& rect, TColor startColor, TColor endColor, TGradientDirection direction,
                                int balance, int radialX, int radialY)
{
    if (!ReferenceCanvas()) return;
    const TRect r = OrientRect(rect);
    if (direction == gdRadial) {
        // A radial gradient is drawn by the gradient class, so the loose values are put into a
        // temporary object that does it.
        TDuvGradient radial;
        radial.SetDirection(gdRadial);
        radial.SetStartColor(startColor);
        radial.SetEndColor(endColor);
        radial.SetBalance(balance);
        radial.SetRadialX(radialX);
        radial.SetRadialY(radialY);
        radial.DrawRadial(*this, r);
        return;
    }
    // The helpers run their colours in one fixed sense. For the remaining directions the two ends
    // are exchanged instead of giving each a loop of its own.
    if (direction != gdTopBottom && direction != gdLeftRight && direction != gdDiagonalUp &&
        direction != gdDiagonalDown)
        std::swap(startColor, endColor);
    int c0[3], d[3];
    for (int k = 0; k < 3; ++k) {
        c0[k] = ColorChannel(startColor, 8 * k);
        d[k] = ColorChannel(endColor, 8 * k) - c0[k];
    }
    // A balance of 50 gives exponent 1, an even run; 0 gives 0.5 and 100 gives 1.5, which bend the
    // run towards one end or the other.
    const double exponent = balance / 100.0 + 0.5;
    auto color = [&](int i, int n) {
        int c[3];
        // An even run is reckoned in whole numbers: from 0 to 200 over 255 steps, step 51 gives 51
        // * 200 / 255 = 40. The division needs n above zero, which the helpers see to.
        for (int k = 0; k < 3; ++k)
            c[k] = balance == 50 ? c0[k] + i * d[k] / n : RndToInt(d[k] * std::pow((i + 1.0) / (n + 1), exponent)) + c0[k];
        return static_cast<TColor>(c[0] | (c[1] << 8) | (c[2] << 16));
    };
    QPainter& device = Device();
    device.setCompositionMode(QPainter::CompositionMode_SourceOver);
    switch (direction) {
    case gdTopBottom:
    case gdBottomTop: GradientBands(r, true, color); break;
    case gdLeftRight:
    case gdRightLeft: GradientBands(r, false, color); break;
    case gdFromCenter: GradientFromCenter(r, color); break;
    case gdFromTopLeft:
    case gdFromBottomLeft: GradientFromCorner(r, direction == gdFromBottomLeft, color); break;
    default: GradientDiagonal(r, direction == gdDiagonalDown, color); break;
    }
    ApplyCompositionMode();
}

void TDuvCanvas3D::GradientBands(const TRect& r, bool vertical, const std::function<TColor(int, int)>& color)
{
    // 64 bits: the sides of a rectangle from a file or a zoomed chart may span more than int.
    const std::int64_t width = std::int64_t{r.Right} - r.Left, height = std::int64_t{r.Bottom} - r.Top;
    const std::int64_t a = vertical ? height : width;
    // At most 256 bands, as a colour channel has no more steps than that. A side shorter than two
    // pixels gives no bands and draws nothing.
    const int n = static_cast<int>(std::min<std::int64_t>(a, 256)), last = n - 1;
    if (last <= 0) return;
    for (int i = 0; i < n; ++i) {
        // Counted from the bottom or right edge, where the first colour lies. Height 1000 in 256
        // bands gives 0 to 3 for the first and 3 to 7 for the second: a band starts where the
        // previous one ended, so rounding leaves no gap.
        const std::int64_t from = a * (i + 1) / n, to = a * i / n;
        const TRect band = vertical ? ReachableBand(r.Left, r.Bottom - from, width, from - to)
                                    : ReachableBand(r.Right - from, r.Top, from - to, height);
        BandFill(band.Left, band.Top, band.Right - band.Left, band.Bottom - band.Top, color(i, last));
    }
}

void TDuvCanvas3D::GradientFromCenter(const TRect& r, const std::function<TColor(int, int)>& color)
{
    if (TooLargeToStep(r)) return;
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    // The sum of both half sides, since the two insets grow up to these and their sum picks the
    // colour.
    const int n = std::max(1, w / 2 + h / 2);
    int a = 0, b = 0;
    for (bool grew = true; grew;) {
        const TColor c = color(a + b, n);
        // One frame, a pixel thick, as two upright and two level strips. The frames go from the
        // edge inwards, so the first colour is at the rim.
        BandFill(r.Left + b, r.Top + a, 1, h - 2 * a, c);
        BandFill(r.Right - b - 1, r.Top + a, 1, h - 2 * a, c);
        BandFill(r.Left + b, r.Top + a, w - 2 * b, 1, c);
        BandFill(r.Left + b, r.Bottom - a - 1, w - 2 * b, 1, c);
        grew = false;
        // The insets grow separately. In a box of 100 by 40 the upper one stops at 20 while the
        // side one goes on to 50, and the loop ends when neither grew.
        if (a < h / 2) ++a, grew = true;
        if (b < w / 2) ++b, grew = true;
    }
}

void TDuvCanvas3D::GradientFromCorner(const TRect& r, bool fromBottom, const std::function<TColor(int, int)>& color)
{
    if (TooLargeToStep(r)) return;
    const int y0 = fromBottom ? r.Bottom : r.Top;
    const int w = r.Right - r.Left, h = r.Bottom - r.Top, n = std::max(1, w + h);
    int i = 0, j = 0, y = y0;
    bool done = false;
    do {
        const TColor c = color(i + j, n);
        // Each pass adds a column and a row of one colour, working outwards from the corner. On
        // the first pass both have no length and BandFill drops them, so nothing lands left of the
        // box.
        if (!done) BandFill(r.Left + i - 1, std::min(y, y0), 1, std::abs(y0 - y), c);
        if (j < h) {
            ++j;
            if (fromBottom) {
                BandFill(r.Left, y - 1, i, 1, c);
                if (y > r.Top) --y;
            } else {
                BandFill(r.Left, y, i, 1, c);
                if (y < r.Bottom) ++y;
            }
        }
        // Set after the column of the last width step has been drawn, so that a tall box goes on
        // with rows only and does not draw that column again.
        done = done || i >= w;
        if (i < w) ++i;
    } while (!(j >= h && i >= w));
}

void TDuvCanvas3D::GradientDiagonal(TRect r, bool down, const std::function<TColor(int, int)>& color)
{
    if (TooLargeToStep(r)) return;
    // The rectangle is a copy, so moving it up by a pixel for this direction does not affect the
    // caller.
    if (down) {
        --r.Top;
        --r.Bottom;
    }
    const int y0 = down ? r.Top : r.Bottom, yFar = down ? r.Bottom : r.Top, step = down ? 1 : -1;
    const int n = (r.Right - r.Left) + (r.Bottom - r.Top), big = std::max(1, std::min(255, n - 1));
    QPainter& d = Device();
    const QPen saved = d.pen();
    // Both ends start in one corner. One walks along the horizontal edge and then the upright one,
    // the other the opposite way round, so the line between them sweeps across the whole box in n
    // steps.
    QPoint first(r.Left, y0), second(r.Left, y0);
    for (int c = 0; c < n; ++c) {
        // The steps are spread over at most 255 colours. The painter's pen is replaced here
        // directly, without ApplyPen, and the saved one goes back at the end.
        d.setPen(QPen(ToQColor(color(c * big / n, big)), 0, Qt::SolidLine, Qt::FlatCap));
        Reaches(QRectF(first, second));
        d.drawLine(first, second);
        if (second.x() < r.Right)
            second.rx() += 1;
        else if (second.y() != yFar)
            second.ry() += step;
        if (first.y() != yFar)
            first.ry() += step;
        else if (first.x() < r.Right)
            first.rx() += 1;
    }
    d.setPen(saved);
}

void TDuvCanvas3D::FillGradient(TCustomDuvGradient& gradient, const TRect& rect)
{
    // A turned gradient draws itself and takes no further part here, so the greying and the split
    // at the middle colour below are for unturned ones.
    if (gradient.Angle() != 0) return gradient.DrawRotated(*this, rect);
    TColor start = gradient.StartColor(), end = gradient.EndColor(), middle = gradient.MidColor();
    if (Monochrome) {
        start = Grey(start);
        end = Grey(end);
        // clNone means that there is no middle colour. Made grey it would become a real one and
        // split the gradient.
        if (middle != clNone) middle = Grey(middle);
    }
    const TGradientDirection direction = gradient.Direction();
    if (direction == gdRadial)
        return GradientFill(rect, start, end, gdRadial, gradient.Balance(), gradient.RadialX(), gradient.RadialY());
    if (middle == clNone) return GradientFill(rect, start, end, direction, gradient.Balance(), 0, 0);
    const bool vertical = direction == gdTopBottom || direction == gdBottomTop;
    // Only the four straight directions can be halved into two simple gradients. The others run
    // from start to end without the middle colour.
    if (!vertical && direction != gdLeftRight && direction != gdRightLeft)
        return GradientFill(rect, start, end, direction, 50, 0, 0);
    TRect first = rect, second = rect;
    if (vertical)
        first.Bottom = second.Top = (rect.Top + rect.Bottom) / 2;
    else
        first.Right = second.Left = (rect.Left + rect.Right) / 2;
    // The half nearer the start of the direction's colour runs carries middle to end.
    const bool firstToEnd = direction == gdTopBottom || direction == gdLeftRight;
    // For gdTopBottom, GradientBands puts its first colour at the bottom. The upper half therefore
    // goes from middle at its bottom to end at its top, the lower one from start to middle, and
    // they meet in the middle colour.
    GradientFill(first, firstToEnd ? middle : start, firstToEnd ? end : middle, direction, 50, 0, 0);
    GradientFill(second, firstToEnd ? start : middle, firstToEnd ? middle : end, direction, 50, 0, 0);
}

// ---------------------------------------------------------------- shadows

void TDuvCanvas3D::DrawShadow(TDuvShadow& shadow, const TRect& rect, bool ellipse, int cornerSize,
                              const TPointArray& points, int high, double holePercent, double startAngle,
                              double endAngle)
{
    // A soft shadow works on pixels, so it needs the buffer as the target of drawing. In all other
    // cases the base class draws the shadow.
    if (shadow.Smooth() && !Metafiling && buffer_ && ReferenceCanvas() == bufferPainter_.get()) {
        // The blur spreads past the figure by its own measures.
        ReachWhole();
        SmoothShadow(shadow, *this, rect, points, high, ellipse, holePercent, cornerSize);
        return;
    }
    TCanvas3D::DrawShadow(shadow, rect, ellipse, cornerSize, points, high, holePercent, startAngle, endAngle);
}

// ---------------------------------------------------------------- 3D primitives

bool TDuvCanvas3D::DrewCutFace(std::initializer_list<TPoint3D> corners)
{
    // False means that the face needs no cutting, either without a world box or with all corners
    // inside it, and the caller projects and draws it as usual. The box is convex, so corners
    // inside mean that the whole face is.
    const TWorldBox* box = WorldClip();
    if (!box) return false;
    TPoint3DFloat face[8];
    int n = 0;
    bool inside = true;
    for (const TPoint3D& p : corners) {
        if (n == 8) break;
        face[n++] = {static_cast<float>(p.X), static_cast<float>(p.Y), static_cast<float>(p.Z)};
        inside = inside && box->Contains(face[n - 1].X, face[n - 1].Y, face[n - 1].Z);
    }
    if (inside) return false;
    const TPointArray& cut = ClippedPolygon(face, n);
    // Fewer than three points left means that the face lies outside the box. True is returned all
    // the same, so the caller does not draw it uncut.
    if (cut.size() >= 3) Polygon(cut);
    return true;
}

void TDuvCanvas3D::Polyline3D(const std::vector<TPoint3D>& points)
{
    if (WorldClip() && !points.empty()) {
        // With a world box the pieces are drawn one at a time, as each may be cut differently.
        // Otherwise the points are projected and drawn as one line, which gives proper joints.
        MoveTo3DPoint(points[0]);
        for (std::size_t i = 1; i < points.size(); ++i) LineTo3DPoint(points[i]);
        return;
    }
    TPointFloatArray projected;
    projected.reserve(points.size());
    for (const TPoint3D& p : points) {
        TPointFloat f{static_cast<float>(p.X), static_cast<float>(p.Y)};
        ProjectFloat(f, static_cast<float>(p.Z));
        projected.push_back(f);
    }
    PolylineFloat(projected);
}

TColor TDuvCanvas3D::GetPixel3D(int x, int y, int z)
{
    ProjectXYZ(x, y, z);
    return GetPixel(x, y);
}

void TDuvCanvas3D::SetPixel3D(int x, int y, int z, TColor color)
{
    ProjectXYZ(x, y, z);
    if (Pen().Width() == 1) return SetPixel(x, y, color);
    // A line without length: LineTo draws it for a pen wider than one pixel as a dot of the pen's
    // size.
    MoveTo(x, y);
    LineTo(x, y);
}

void TDuvCanvas3D::RectangleAtZ(const TRect& rect, int z)
{
    if (DrewCutFace({{rect.Left, rect.Top, z}, {rect.Right, rect.Top, z}, {rect.Right, rect.Bottom, z}, {rect.Left, rect.Bottom, z}}))
        return;
    // PlanePoints is shared by the plane methods. All four corners have to be set before
    // DrawPlaneBuffer, and they go round the face in order, since a crossed order would draw a bow
    // tie.
    ProjectRectCorners(rect, z, PlanePoints);
    DrawPlaneBuffer();
}

void TDuvCanvas3D::PlaneAtX(int x, int y0, int y1, int z0, int z1)
{
    if (DrewCutFace({{x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y1, z0}})) return;
    Project(x, y0, z0, PlanePoints[0]);
    Project(x, y0, z1, PlanePoints[1]);
    Project(x, y1, z1, PlanePoints[2]);
    Project(x, y1, z0, PlanePoints[3]);
    DrawPlaneBuffer();
}

void TDuvCanvas3D::PlaneAtY(int x0, int y, int x1, int z0, int z1)
{
    if (DrewCutFace({{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}})) return;
    Project(x0, y, z0, PlanePoints[0]);
    Project(x1, y, z0, PlanePoints[1]);
    Project(x1, y, z1, PlanePoints[2]);
    Project(x0, y, z1, PlanePoints[3]);
    DrawPlaneBuffer();
}

void TDuvCanvas3D::PlaneFour3D(const TPoint& p1, const TPoint& p2, const TPoint& p3, const TPoint& p4, int z)
{
    if (DrewCutFace({{p1.X, p1.Y, z}, {p2.X, p2.Y, z}, {p3.X, p3.Y, z}, {p4.X, p4.Y, z}})) return;
    ProjectPointAt(p1, z, PlanePoints[0]);
    ProjectPointAt(p2, z, PlanePoints[1]);
    ProjectPointAt(p3, z, PlanePoints[2]);
    ProjectPointAt(p4, z, PlanePoints[3]);
    DrawPlaneBuffer();
}

void TDuvCanvas3D::Polygon3D(const std::vector<TPoint3D>& points)
{
    if (const TWorldBox* box = WorldClip()) {
        // The same test as in DrewCutFace, but for any number of points, so the corners go through
        // clipPoints_, whose memory is used again by later calls.
        const bool inside = std::all_of(points.begin(), points.end(), [box](const TPoint3D& p) {
            return box->Contains(static_cast<float>(p.X), static_cast<float>(p.Y), static_cast<float>(p.Z));
        });
        if (!inside) {
            clipPoints_.clear();
            for (const TPoint3D& p : points)
                clipPoints_.push_back({static_cast<float>(p.X), static_cast<float>(p.Y), static_cast<float>(p.Z)});
            const TPointArray& cut = ClippedPolygon(clipPoints_.data(), static_cast<int>(clipPoints_.size()));
            if (cut.size() >= 3) Polygon(cut);
            return;
        }
    }
    TPointArray projected(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) ProjectPoint3D(points[i], projected[i]);
    Polygon(projected);
}

bool TDuvCanvas3D::ClippedAtDepth(int left, int top, int right, int bottom, int z)
{
    const TWorldBox* box = WorldClip();
    if (!box) return false;
    // Two opposite corners are enough, as both the figure's bounds and the world box have sides
    // parallel to the axes.
    if (box->Contains(static_cast<float>(std::min(left, right)), static_cast<float>(std::min(top, bottom)),
                      static_cast<float>(z)) &&
        box->Contains(static_cast<float>(std::max(left, right)), static_cast<float>(std::max(top, bottom)),
                      static_cast<float>(z)))
        return false;
    // The box's cut at that depth is a flat face: what lies in that plane shows inside its
    // projection and nowhere else.
    TPoint corners[4];
    ProjectRectCorners({RndToInt(box->X0), RndToInt(box->Y0), RndToInt(box->X1), RndToInt(box->Y1)}, z, corners);
    // Leaves a clip in force when it returns true, and the caller has to undo it. EllipseWithZ and
    // Arrow3D do so through a scope guard.
    ClipToPolygon(TPointArray(corners, corners + 4), 4, false);
    return true;
}

void TDuvCanvas3D::EllipseWithZ(int x1, int y1, int x2, int y2, int z)
{
    // A figure that does not touch the world box at all is left out before any clip is made.
    if (!ReachesWorldClip(x1, y1, x2, y2, z, z)) return;
    const bool clipped = ClippedAtDepth(x1, y1, x2, y2, z);
    // The guard takes the clip off on whichever of the returns below is used.
    const TScopeGuard unclip([this, clipped] {
        if (clipped) Unclip();
    });
    // In the orthogonal view the ellipse is drawn upright between its two projected corners.
    // Otherwise it may be tilted, and it is drawn as a polygon of points projected one by one.
    if (IsOrthogonal) {
        TPoint a, b;
        Project(x1, y1, z, a);
        Project(x2, y2, z, b);
        return Ellipse(a.X, a.Y, b.X, b.Y);
    }
    if (!Is3D()) return Ellipse(x1, y1, x2 + 1, y2 + 1);
    const TPointFloatArray points = EllipsePoints(x1, y1, x2, y2, EllipsePointCount);
    const int high = static_cast<int>(points.size()) - 1;
    // high is the index of the last point. With a clear brush only the line round the points is
    // drawn, and with a clear pen as well, nothing.
    if (Brush().Style() != bsClear)
        PolygonWithZFloat(points, high, static_cast<float>(z));
    else if (Pen().Style() != psClear)
        PolylineWithZFloat(points, high, static_cast<float>(z));
}

void TDuvCanvas3D::Sphere(int x, int y, int z, double radius)
{
    // Shown as a flat circle at depth z through the centre, with the radius rounded to whole
    // pixels.
    const int k = RndToInt(radius);
    EllipseWithZ(x - k, y - k, x + k, y + k, z);
}

void TDuvCanvas3D::Cube(int left, int right, int top, int bottom, int z0, int z1, bool darkSides, int)
{
    // A box cut to a box is a box.
    if (!ClipBoxToWorld(left, right, top, bottom, z0, z1)) return;
    DrawCube(*this, left, right, top, bottom, z0, z1, darkSides);
}

void TDuvCanvas3D::Cone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides,
                        int conePercent)
{
    // Cut, a cone or pyramid would be another solid: one that reaches into the box is drawn whole
    // (the screen clip still holds), one wholly outside not at all.
    if (!ReachesWorldClip(left, top, right, bottom, z0, z1)) return;
    DrawConeShape(*this, vertical, left, top, right, bottom, z0, z1, darkSides, conePercent);
}

void TDuvCanvas3D::Cylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides)
{
    // Cut along its length a cylinder stays one; cut across, it keeps the box's width.
    if (!ClipBoxToWorld(left, right, top, bottom, z0, z1)) return;
    // A cylinder is the cone shape at 100 percent, where both ends are equally large.
    DrawConeShape(*this, vertical, left, top, right, bottom, z0, z1, darkSides, 100);
}

void TDuvCanvas3D::Pyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides)
{
    // Like a cone, it is either drawn whole or left out, since a cut pyramid would need other
    // faces.
    if (!ReachesWorldClip(left, top, right, bottom, z0, z1)) return;
    DrawPyramid(*this, vertical, left, top, right, bottom, z0, z1, darkSides);
}

void TDuvCanvas3D::Pie3D(const TPie3DSlice& slice) { DrawPie3D(*this, slice); }

void TDuvCanvas3D::PlaneWithZ(const TPoint& p1, const TPoint& p2, int z0, int z1)
{
    if (DrewCutFace({{p1.X, p1.Y, z1}, {p2.X, p2.Y, z1}, {p2.X, p2.Y, z0}, {p1.X, p1.Y, z0}})) return;
    ProjectPointAt(p1, z1, PlanePoints[0]);
    ProjectPointAt(p2, z1, PlanePoints[1]);
    ProjectPointAt(p2, z0, PlanePoints[2]);
    ProjectPointAt(p1, z0, PlanePoints[3]);
    DrawPlaneBuffer();
}

void TDuvCanvas3D::PlaneFromPoints(const TPoint& p1, const TPoint& p2, const TPoint& p3, const TPoint& p4, int z0,
                                   int z1)
{
    if (DrewCutFace({{p1.X, p1.Y, z0}, {p2.X, p2.Y, z0}, {p3.X, p3.Y, z1}, {p4.X, p4.Y, z1}})) return;
    ProjectPointAt(p1, z0, PlanePoints[0]);
    ProjectPointAt(p2, z0, PlanePoints[1]);
    ProjectPointAt(p3, z1, PlanePoints[2]);
    ProjectPointAt(p4, z1, PlanePoints[3]);
    DrawPlaneBuffer();
}

void TDuvCanvas3D::Triangle3D(const TPoint3D points[3], const TColor colors[3])
{
    if (WorldClip()) {
        // The whole triangle gets the first of the three colours. It has to be set before
        // DrewCutFace, which draws the cut face itself. A clear brush is left as it is, so only
        // the outline is drawn.
        if (Brush().Style() != bsClear) Brush().SetColor(colors[0]);
        if (DrewCutFace({points[0], points[1], points[2]})) return;
    }
    TPoint projected[3];
    ProjectTriangle(points, projected);
    if (Brush().Style() != bsClear) Brush().SetColor(colors[0]);
    Polygon(TPointArray(projected, projected + 3));
}

void TDuvCanvas3D::TriangleWithZ(const TPoint& p0, const TPoint& p1, const TPoint& p2, int z)
{
    if (DrewCutFace({{p0.X, p0.Y, z}, {p1.X, p1.Y, z}, {p2.X, p2.Y, z}})) return;
    TPointArray projected(3);
    ProjectPointAt(p0, z, projected[0]);
    ProjectPointAt(p1, z, projected[1]);
    ProjectPointAt(p2, z, projected[2]);
    Polygon(projected);
}

void TDuvCanvas3D::Arrow3D(bool filled, const TPoint& from, const TPoint& to, int headWidth, int headHeight, int z0,
                           int z1, double bodyPercent)
{
    // The arrow is flat and lies halfway through the depth given: from 10 to 20 it is drawn at 15.
    const int z = (z0 + z1) / 2;
    if (!ReachesWorldClip(std::min(from.X, to.X), std::min(from.Y, to.Y), std::max(from.X, to.X),
                          std::max(from.Y, to.Y), z, z))
        return;
    const bool clipped = ClippedAtDepth(from.X, from.Y, to.X, to.Y, z);
    const TScopeGuard unclip([this, clipped] {
        if (clipped) Unclip();
    });
    DrawArrow3D(*this, filled, from, to, headWidth, headHeight, (z0 + z1) / 2, bodyPercent);
}

// ---------------------------------------------------------------- canvas class list

std::vector<TCanvasClass>* CanvasClassList = nullptr;

namespace {
const TCanvasClass& GdiCanvasClass()
{
    // Made at first use, so this class can be returned even before DuvCanvas3DInitialization has
    // run or after the list is gone.
    static const TCanvasClass gdi{"TDuvCanvas3D", [] { return std::make_unique<TDuvCanvas3D>(); }};
    return gdi;
}
}  // namespace

const TCanvasClass& FindCanvasClass(const std::string& name)
{
    // An empty or unknown name, or a missing list, gives the standard canvas instead of an error.
    // A result from the list refers into it and does not outlast a change to the list.
    if (CanvasClassList && !name.empty())
        for (const TCanvasClass& c : *CanvasClassList)
            if (c.ClassName == name) return c;
    return GdiCanvasClass();
}

void RegisterCanvasClass(const TCanvasClass& canvasClass)
{
    // Takes effect only between initialization and finalization; without the list the class is not
    // recorded.
    if (CanvasClassList) CanvasClassList->push_back(canvasClass);
}

void UnregisterCanvasClass(const std::string& className)
{
    if (!CanvasClassList) return;
    // All entries of that name go, so a class registered twice is fully removed by one call.
    std::erase_if(*CanvasClassList, [&](const TCanvasClass& c) { return c.ClassName == className; });
}

namespace {
// The identifiers of fonts loaded into the application, kept so that finalization can unload
// exactly those.
std::vector<int> substituteFonts;

// The faces chart texts and forms name, answered by the free fonts the program ships with.
// The theme charts name the serif, monospace, Verdana and thin Roboto faces.
const std::pair<const char*, const char*> kFontSubstitutes[] = {
    {"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}, {"Lucida Console", "Liberation Mono"},
    {"Verdana", "DejaVu Sans"},   {"Roboto Th", "Roboto Thin"},
};

void RegisterSubstituteFonts()
{
    // Recorded for the font matcher: a name on the left that is not installed is answered by the
    // one on the right.
    for (const auto& [face, substitute] : kFontSubstitutes) QFont::insertSubstitution(face, substitute);
    // Loading a font file needs a running QGuiApplication, while the substitutions above do not.
    if (!qGuiApp) return;
    // Only the regular Tahoma: Wine's "bold" face draws strokes as thin as the regular one, and
    // a face registered as bold is drawn as it is, while a missing one is emboldened.
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    // A negative identifier means that the file is missing or unreadable. Nothing is kept then,
    // and Tahoma is left to the usual font matching.
    if (id >= 0) substituteFonts.push_back(id);
}
}  // namespace

std::vector<std::string> SubstitutedFontFaces()
{
    // Tahoma stands first as it comes from a font file and not from the table. It is listed
    // whether or not that file could be loaded.
    std::vector<std::string> faces{"Tahoma"};
    for (const auto& [face, substitute] : kFontSubstitutes) faces.emplace_back(face);
    return faces;
}

void DuvCanvas3DInitialization()
{
    // The list doubles as the sign that this has run: a second call changes nothing, so fonts are
    // not loaded twice.
    if (CanvasClassList) return;
    RegisterSubstituteFonts();
    CanvasClassList = new std::vector<TCanvasClass>{GdiCanvasClass()};
}

void DuvCanvas3DFinalization()
{
    delete CanvasClassList;
    // Set back to null so that a later initialization starts anew and the register functions see
    // that there is no list. The fonts loaded are removed, while the substitutions stay in place.
    CanvasClassList = nullptr;
    for (int id : substituteFonts) QFontDatabase::removeApplicationFont(id);
    substituteFonts.clear();
}
