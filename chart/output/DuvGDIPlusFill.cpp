// The fill side of the smooth canvas: brushes of the chart's brush (solid, hatch, texture,
// linear and path gradients, all with the canvas's opacity), pictures, shadows and the
// lighting of 3D pie slices.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "chart/graphics/BrushPattern.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/output/DuvGDIPOBJ.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/output/OutputUnits.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {
// True for the directions whose stops Stops reads in stored order; for the others it reads them
// from last to first. LinearMode sets the geometry separately, so a change to one direction has to
// be checked in both.
bool Reversed(TGradientDirection direction)
{
    return direction == gdBottomTop || direction == gdRightLeft || direction == gdFromBottomLeft ||
           direction == gdDiagonalDown;
}

// Mode picks the end points in LinearGradientBrush when the gradient has no angle of its own;
// otherwise BaseAngle, in degrees, is added to that angle and Mode is unused.
struct TLinearMode {
    int Mode;  // 0 horizontal, 1 vertical, 2 forward diagonal, 3 backward diagonal
    double BaseAngle;
};

TLinearMode LinearMode(TGradientDirection direction)
{
    switch (direction) {
    case gdBottomTop: return {1, 270};
    case gdLeftRight: return {0, 0};
    case gdRightLeft: return {0, 180};
    case gdFromTopLeft: return {2, 45};
    case gdFromBottomLeft: return {3, 135};
    case gdDiagonalUp: return {3, 45};
    case gdDiagonalDown: return {2, 135};
    // Top to bottom lands here, as do the directions not listed above. 90 degrees points down
    // because y grows downwards.
    default: return {1, 90};
    }
}

Qt::BrushStyle HatchStyle(TBrushStyle style)
{
    switch (style) {
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    // Styles without a case of their own become a diagonal cross. Solid does not get here, since
    // PlainBrush asks for a hatch only when the style is not bsSolid.
    default: return Qt::DiagCrossPattern;
    }
}

// The picture with its alpha scaled by opacity / 255.
QImage WithOpacity(const QImage& picture, int opacity)
{
    // The result may share its pixels with the argument until it is painted on; the painter then
    // detaches it, so the caller's picture stays as it was.
    QImage result = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (opacity >= 255) return result;
    QPainter painter(&result);
    // DestinationIn multiplies what is already there by the alpha of the source, so the black
    // itself does not show. With opacity 128 a pixel of alpha 200 ends at about 100.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(result.rect(), QColor(0, 0, 0, opacity));
    return result;
}

// A path-gradient of a star-shaped outline painted into a picture: every edge with the centre
// is a triangle whose colour runs from the edge (position 0) to the centre (position 1), as the
// library's path gradients do. Outside the outline the picture stays transparent.
QBrush PaintedPathGradient(const QPolygonF& outline, const QPointF& centre, const QGradientStops& stops,
                           const std::optional<QRectF>& ellipse)
{
    const QRect area = outline.boundingRect().toAlignedRect();
    if (area.isEmpty()) return QBrush(stops.isEmpty() ? QColor() : stops.last().second);
    // A huge outline (an extreme zoom) keeps the colour of its centre.
    if (static_cast<long long>(area.width()) * area.height() > 16LL * 1024 * 1024) return QBrush(stops.last().second);
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and those outside the outline are not painted below.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Moves the outline's corner to pixel (0, 0) of the picture; the transform of the finished
    // brush moves it back.
    painter.translate(-area.topLeft());
    if (ellipse) {
        // Rays from the centre to an ellipse: a radial gradient on the unit circle, stretched.
        const QPointF c = ellipse->center();
        // The lower limit keeps a flat ellipse from dividing by zero in the next line.
        const double rx = std::max(ellipse->width() / 2, 1e-6), ry = std::max(ellipse->height() / 2, 1e-6);
        // The centre becomes the focal point in unit-circle coordinates. For an ellipse 80 wide
        // and 40 high around (100, 50), a centre at (120, 50) gives the focal point (0.5, 0).
        QRadialGradient gradient(QPointF(0, 0), 1, QPointF((centre.x() - c.x()) / rx, (centre.y() - c.y()) / ry));
        QGradientStops inverted;
        // A radial gradient counts from the focal point outwards, the stops from the outline
        // inwards. Walking backwards keeps the positions ascending: 0, 0.3, 1 becomes 0, 0.7, 1.
        for (auto it = stops.rbegin(); it != stops.rend(); ++it) inverted.append({1 - it->first, it->second});
        gradient.setStops(inverted);
        QBrush brush(gradient);
        brush.setTransform(QTransform(rx, 0, 0, ry, c.x(), c.y()));
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path;
        path.addEllipse(*ellipse);
        painter.fillPath(path, brush);
    } else {
        // The default pen would draw a line around each triangle.
        painter.setPen(Qt::NoPen);
        const qsizetype n = outline.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF a = outline[i], b = outline[(i + 1) % n];
            const QPointF ab = b - a;
            const double length2 = QPointF::dotProduct(ab, ab);
            // Skips repeated points, which would divide by zero below. A closed outline that
            // repeats its first point at the end has such an edge at the wrap-around.
            if (length2 <= 0) continue;
            // Foot of the perpendicular from the centre on the edge's line, as a fraction of the
            // edge. Starting the gradient there keeps its bands parallel to the edge. For the edge
            // (0, 0) to (10, 0) and the centre (4, 6), u is 0.4 and the foot (4, 0), so y = 3 gets
            // position 0.5. The foot may lie beyond either end of the edge.
            const double u = QPointF::dotProduct(centre - a, ab) / length2;
            QLinearGradient gradient(a + u * ab, centre);
            gradient.setStops(stops);
            painter.setBrush(gradient);
            painter.drawPolygon(QPolygonF({a, b, centre}));
        }
    }
    // Painting has to end before the picture is handed to the brush.
    painter.end();
    QBrush brush(picture);
    // A texture starts at the origin of the canvas, so it is shifted to where the outline lies.
    // Beyond the picture it would repeat, which does not show as long as the fill stays inside the
    // outline.
    brush.setTransform(QTransform::fromTranslate(area.left(), area.top()));
    return brush;
}

// Exactly equal: the painted picture of a nearly equal outline may differ in a pixel.
bool SamePoint(const QPointF& a, const QPointF& b) { return a.x() == b.x() && a.y() == b.y(); }

bool SamePoints(const QPolygonF& a, const QPolygonF& b)
{
    // This form of std::equal also compares the lengths, so an outline that is only the beginning
    // of the other does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SamePoint);
}

bool SameEllipse(const std::optional<QRectF>& a, const std::optional<QRectF>& b)
{
    // Two missing ellipses are equal; one missing and one present are not.
    if (!a || !b) return !a && !b;
    return SamePoint(a->topLeft(), b->topLeft()) && SamePoint(a->bottomRight(), b->bottomRight());
}

// Area-weighted centre of an outline (its first point when it has no area).
QPointF OutlineCentre(const QPolygonF& outline)
{
    double area = 0, cx = 0, cy = 0;
    const qsizetype n = outline.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = outline[i], b = outline[(i + 1) % n];
        // The cross products add up to twice the signed area, hence the division by 3 * area below
        // instead of 6. For the square (0, 0) to (2, 2), area is 8 and cx is 24, which gives x =
        // 1. The winding does not matter, as its sign cancels.
        const double cross = a.x() * b.y() - b.x() * a.y();
        area += cross;
        cx += (a.x() + b.x()) * cross;
        cy += (a.y() + b.y()) * cross;
    }
    // Without area the division has no meaning: the middle of the bounding rectangle is used, and
    // the origin for an empty outline.
    if (std::abs(area) < 1e-9) return n > 0 ? outline.boundingRect().center() : QPointF();
    return QPointF(cx / (3 * area), cy / (3 * area));
}
}  // namespace

// ---------------------------------------------------------------- brushes

QColor TGDIPlusCanvas::StopColor(TColor color, int transparency) const
{
    QColor result = ArgbColor(ColorWithAlpha(color, 0));
    const auto value = static_cast<std::uint32_t>(color);
    // The top byte of a colour counts as transparency to take off, except 0xFF, which counts as
    // none.
    const int top = (value & 0xFF000000u) == 0xFF000000u ? 0 : static_cast<int>(value >> 24);
    // Transparency is in percent, opacity_ runs to 255. Transparency 40 at opacity 128 gives 76.8,
    // rounded to 77; a top byte of 32 leaves 45. The top byte is taken off after the scaling, so
    // the result can fall below zero and is clamped.
    result.setAlpha(std::clamp(NearestInt((100 - transparency) * 2.55 * opacity_ / 255) - top, 0, 255));
    return result;
}

// The first source that yields something wins: image, bitmap, hatch, plain colour. An image
// without a usable picture falls through to the next. The area only sets the size at which the
// image is asked for, rounded up to whole pixels.
QBrush TGDIPlusCanvas::PlainBrush(TDuvBrush& brush, std::optional<QColor>* back, const QSizeF& area)
{
    if (brush.HasImage()) {
        const QImage* picture = brush.PeekImage()->GetFiltered(static_cast<int>(std::ceil(area.width())),
                                                               static_cast<int>(std::ceil(area.height())));
        QImage recoloured;
        if (picture && !picture->isNull())
            return QBrush(WithOpacity(PatternInBrushColors(*picture, brush.Color(), brush.BackColor(), recoloured), opacity_));
    }
    if (const QImage* bitmap = brush.Bitmap(); bitmap && !bitmap->isNull()) {
        QImage recoloured;
        return QBrush(WithOpacity(PatternInBrushColors(*bitmap, brush.Color(), brush.BackColor(), recoloured), opacity_));
    }
    if (brush.Style() != bsSolid) {
        // A hatch brush paints just its lines. The colour between them goes back to the caller,
        // who has to fill with it first; with clNone, or without a place to put it, the gaps stay
        // open.
        if (back && brush.BackColor() != clNone) *back = ArgbColor(brush.BackColor());
        return QBrush(ArgbColor(brush.Color()), HatchStyle(brush.Style()));
    }
    return QBrush(ArgbColor(brush.Color()));
}

QBrush TGDIPlusCanvas::FillBrush(const QRectF& bounds, const QPolygonF* points, std::optional<QColor>* back)
{
    TDuvBrush& brush = Brush();
    if (!UsesGradient()) return PlainBrush(brush, back, bounds.size());
    TCustomDuvGradient& gradient = *brush.GetGradient();
    // GradientPolygon overrides the shape being filled. ShadeSliceEdges uses this to lay one
    // gradient over the whole pie while it fills a single slice.
    if (!GradientPolygon.empty()) {
        const QPolygonF polygon = [&] {
            QPolygonF p;
            for (const TPointFloat& q : GradientPolygon) p.append(QPointF(q.X, q.Y));
            return p;
        }();
        return GradientBrushForPoints(gradient, polygon);
    }
    if (points) return GradientBrushForPoints(gradient, *points);
    return GradientBrushForRect(gradient, bounds);
}

// The stops by position along the brush: from colour 1 to colour 2 for linear brushes, from the
// outline to the centre for path brushes.
QGradientStops TGDIPlusCanvas::Stops(TCustomDuvGradient& gradient, bool linear)
{
    TDuvGradientColors& colors = *gradient.GetColors();
    const int n = colors.Count();
    QGradientStops stops;
    if (n == 0) return stops;
    const bool reversed = Reversed(gradient.Direction());
    // Unless the direction is reversed, i counts from the last stop. The positions below become 1
    // - offset to match, so ascending offsets stay ascending: 0, 0.3, 1 is read as 1, 0.3, 0 and
    // gives 0, 0.7, 1.
    auto stop = [&](int i) { return colors.Stop(reversed ? i : n - 1 - i); };
    // One or two stops of a linear brush go to the very ends and their offsets are ignored. A
    // single stop is used for both ends.
    if (linear && n <= 2) {
        stops.append({0, StopColor(stop(0)->Color(), stop(0)->Transparency())});
        stops.append({1, StopColor(stop(n - 1)->Color(), stop(n - 1)->Transparency())});
        return stops;
    }
    std::vector<QColor> blendColors;
    std::vector<double> positions;
    for (int i = 0; i < n; ++i) {
        const TDuvGradientColor* s = stop(i);
        blendColors.push_back(StopColor(s->Color(), s->Transparency()));
        positions.push_back(reversed ? s->Offset() : 1 - s->Offset());
    }
    // Only a carrier for the stops. If SetPresetBlend does not return gpOk, the list stays empty,
    // which PathGradientBrush turns into no brush.
    QLinearGradient blend;
    if (SetPresetBlend(blend, blendColors, positions) == gpOk) stops = blend.stops();
    return stops;
}

QBrush TGDIPlusCanvas::LinearGradientBrush(TCustomDuvGradient& gradient, const QRectF& r)
{
    const TLinearMode mode = LinearMode(gradient.Direction());
    QPointF start, end;
    if (gradient.Angle() != 0) {
        // The gradient runs at the angle (clockwise on the screen) across the whole rectangle.
        const double a = (mode.BaseAngle + gradient.Angle()) * kDegreeInRadians;
        const QPointF u(std::cos(a), std::sin(a));
        const QPointF c = r.center();
        // Projects the corners on the direction to find how far the rectangle reaches each way
        // from its centre. For a rectangle 100 by 50 and a total of 90 degrees this gives -25 and
        // 25, so the gradient runs from the top edge to the bottom edge.
        double low = 0, high = 0;
        for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
            const double d = QPointF::dotProduct(corner - c, u);
            low = std::min(low, d);
            high = std::max(high, d);
        }
        start = c + low * u;
        end = c + high * u;
    } else {
        // k scales the diagonal so that position 1 falls exactly on the opposite corner, and the
        // two other corners get 0.5. For 40 by 30, k is 0.96 and the end lies (28.8, 38.4) from
        // the start. An empty rectangle gives 0 instead of dividing by zero.
        const double w = r.width(), h = r.height(), k = w * w + h * h > 0 ? 2 * w * h / (w * w + h * h) : 0;
        switch (mode.Mode) {
        case 0: start = r.topLeft(), end = r.topRight(); break;
        case 1: start = r.topLeft(), end = r.bottomLeft(); break;
        // The diagonals keep their bands parallel to the other diagonal.
        case 2: start = r.topLeft(), end = r.topLeft() + k * QPointF(h, w); break;
        default: start = r.topRight(), end = r.topRight() + k * QPointF(-h, w); break;
        }
    }
    QLinearGradient linear(start, end);
    linear.setStops(Stops(gradient, true));
    // Beyond its ends the gradient starts again, so a pixel just before the start shows the end
    // colour.
    linear.setSpread(QGradient::RepeatSpread);
    return QBrush(linear);
}

QBrush TGDIPlusCanvas::PathGradientBrush(TCustomDuvGradient& gradient, const QPainterPath& path, const QPointF& centre)
{
    const QGradientStops stops = Stops(gradient, false);
    // Also guards PaintedPathGradient, which reads the last stop of a huge outline without asking
    // whether there is one.
    if (stops.isEmpty()) return QBrush(Qt::NoBrush);
    std::optional<QRectF> ellipse;
    // Only radial gradients take the ellipse route; for them both callers pass an elliptical path,
    // so its bounding rectangle describes it fully.
    if (gradient.Direction() == gdRadial) ellipse = path.boundingRect();
    const QPolygonF outline = path.toFillPolygon();
    // The comparison has to cover everything the picture is painted from. Opacity needs no field
    // of its own, because StopColor has already worked it into the stops.
    for (const TPaintedGradient& kept : paintedGradients_)
        if (SamePoints(kept.Outline, outline) && SamePoint(kept.Centre, centre) && kept.Stops == stops &&
            SameEllipse(kept.Ellipse, ellipse))
            return kept.Brush;
    QBrush brush = PaintedPathGradient(outline, centre, stops, ellipse);
    // A few are kept: a pie's glow, band and side alternate.
    if (paintedGradients_.size() >= 4) paintedGradients_.erase(paintedGradients_.begin());
    // New pictures go to the back and the front one is dropped, so the oldest goes first; a hit
    // does not move an entry.
    paintedGradients_.push_back({outline, centre, stops, ellipse, brush});
    return brush;
}

QBrush TGDIPlusCanvas::GradientBrushForRect(TCustomDuvGradient& gradient, QRectF rect)
{
    double left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
    const TGradientDirection direction = gradient.Direction();
    // The rectangle starts one unit further left with its right edge unchanged: 10 to 50 becomes 9
    // to 50. This keeps the left edge of the fill clear of the point where the repeating gradient
    // wraps.
    if (direction != gdFromCenter && direction != gdRadial)
        return LinearGradientBrush(gradient, QRectF(left - 1, top, right - left + 1, bottom - top));
    QPainterPath path;
    if (direction == gdFromCenter) {
        path.addRect(QRectF(left, top, right + 1 - left, bottom + 1 - top));
    } else {
        // A quarter more on each side makes the ellipse 1.5 times the rectangle. That is more than
        // the factor 1.42 needed to hold the corners, so the whole rectangle lies inside the
        // painted picture.
        const double w = (right - left) / 4, h = (bottom - top) / 4;
        left -= w, right += w, top -= h, bottom += h;
        path.addEllipse(QRectF(left - 1, top - 1, right + 2 - left, bottom + 2 - top));
    }
    const QPointF centre((left + right) / 2 + gradient.RadialX(), (top + bottom) / 2 + gradient.RadialY());
    return PathGradientBrush(gradient, path, centre);
}

QBrush TGDIPlusCanvas::GradientBrushForPoints(TCustomDuvGradient& gradient, const QPolygonF& points)
{
    QRectF bounds = points.boundingRect();
    const TGradientDirection direction = gradient.Direction();
    if (direction != gdFromCenter && direction != gdRadial) return LinearGradientBrush(gradient, bounds);
    QPainterPath path;
    if (direction == gdFromCenter) {
        path.addRect(bounds);
    } else {
        // Same enlargement as in GradientBrushForRect, but in whole units and without the extra
        // unit around it.
        const double w = NearestInt(bounds.width() / 4), h = NearestInt(bounds.height() / 4);
        bounds.adjust(-w, -h, w, h);
        path.addEllipse(bounds);
    }
    QPointF centre = bounds.center();
    // The centre is rounded only when it is shifted: 10.7 stays 10.7 without a shift, and becomes
    // 14 with a shift of 3.
    if (gradient.RadialX() != 0 || gradient.RadialY() != 0)
        centre = QPointF(NearestInt(centre.x()) + gradient.RadialX(), NearestInt(centre.y()) + gradient.RadialY());
    return PathGradientBrush(gradient, path, centre);
}

void TGDIPlusCanvas::GradientFill(const TRect& rect, TColor startColor, TColor endColor, TGradientDirection direction,
                                  int balance, int radialX, int radialY)
{
    // These settings go into the brush's own gradient and remain after the call, even when there
    // is no painter. Later fills with this brush start from them.
    TDuvGradient& gradient = *Brush().GetGradient();
    gradient.SetVisible(true);
    gradient.SetStartColor(startColor);
    gradient.SetEndColor(endColor);
    gradient.SetMidColor(clNone);
    gradient.SetDirection(direction);
    gradient.SetBalance(balance);
    gradient.SetRadialX(radialX);
    gradient.SetRadialY(radialY);
    QPainter* painter = Painter();
    if (!painter) return;
    const QRectF r(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom));
    ReachesFilled(r);
    painter->fillRect(r, GradientBrushForRect(gradient, r));
}

// ---------------------------------------------------------------- pictures

void TGDIPlusCanvas::DrawGraphic(int x, int y, const QImage& graphic)
{
    QPainter* painter = Painter();
    if (!painter || graphic.isNull()) return;
    // The painter is shared with the other drawing of the canvas, so the opacity must not outlast
    // this picture.
    painter->save();
    painter->setOpacity(opacity_ / 255.0);
    ReachesFilled(QRectF(x, y, graphic.width(), graphic.height()));
    painter->drawImage(QPointF(x, y), graphic);
    painter->restore();
}

void TGDIPlusCanvas::StretchDraw(const TRect& rect, const QImage& graphic)
{
    QPainter* painter = Painter();
    if (!painter || graphic.isNull()) return;
    painter->save();
    // Without smoothing the nearest pixel is taken, which keeps hard edges when enlarging.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, StretchQuality == sqHigh);
    painter->setOpacity(opacity_ / 255.0);
    // Transparent pixels of the picture stay transparent: its alpha channel is kept.
    ReachesFilled(QRectF(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom)));
    painter->drawImage(QRectF(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom)), graphic);
    painter->restore();
}

void TGDIPlusCanvas::StretchBitmap(const QImage& source, QImage& target)
{
    if (source.isNull() || target.isNull()) return;
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Source mode replaces the target's pixels together with their alpha; the default mode would
    // let the old content show through transparent parts. The canvas's opacity plays no part here.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(0, 0, target.width(), target.height()), source);
}

// ---------------------------------------------------------------- shadows

// Transparent white at the outline, the colour from the inner position to the centre.
void TGDIPlusCanvas::SoftFill(const QPainterPath& path, TColor color, double innerPosition,
                              const std::optional<QRectF>& ellipse)
{
    QPainter* painter = Painter();
    if (!painter) return;
    const QColor c = ArgbColor(ColorWithAlpha(color, 0));
    // When metafiling all three stops get the same opaque colour, so the shadow becomes a flat
    // area instead of a fade.
    QColor outline = Metafiling ? QColor(c.red(), c.green(), c.blue()) : QColor(255, 255, 255, 0);
    QGradientStops stops{{0, outline}, {innerPosition, Metafiling ? outline : c}, {1, Metafiling ? outline : c}};
    const QPolygonF polygon = path.toFillPolygon();
    // The centre is where the triangles of PaintedPathGradient meet; only a full ellipse brings
    // its own.
    const QPointF centre = ellipse ? ellipse->center() : OutlineCentre(polygon);
    ReachesBy([&] { return QRectF(path.controlPointRect()); }, false);
    painter->fillPath(path, PaintedPathGradient(polygon, centre, stops, ellipse));
}

// The shape is chosen in this order: points, rounded corners, ellipse (pie or ring), and last a
// rectangle with corners of 4. Points count only when high, the index of the last one to use, is
// not negative.
void TGDIPlusCanvas::DrawShadow(TDuvShadow& shadow, const TRect& rect, bool ellipse, int cornerSize,
                                const TPointArray& points, int high, double holePercent, double startAngle,
                                double endAngle)
{
    const QRectF box(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom));
    QPainterPath path;
    std::optional<QRectF> round;
    if (high >= 0 && !points.empty()) {
        QPolygonF polygon;
        for (int i = 0; i <= high && i < static_cast<int>(points.size()); ++i) polygon.append(QPointF(points[i].X, points[i].Y));
        path.addPolygon(polygon);
        path.closeSubpath();
    } else if (cornerSize != 0) {
        path = RoundRectPath(box, cornerSize, cornerSize);
    } else if (ellipse) {
        if (holePercent <= 0) {
            if (startAngle - endAngle != 360 && endAngle - startAngle != 360) {
                // An end of 0 stands for the full turn: 270 to 0 sweeps 90 degrees. An end before
                // the start wraps instead: 300 to 60 gives 60 + 360 - 300 = 120.
                const double end = endAngle == 0 ? 360 : endAngle;
                const double sweep = startAngle <= end ? end - startAngle : endAngle + 360 - startAngle;
                path.moveTo(box.center());
                path.arcTo(box, startAngle, sweep);
                path.closeSubpath();
            } else {
                path.addEllipse(box);
                // Only the full ellipse is passed on to SoftFill as one; pies and rings are shaded
                // from their outline.
                round = box;
            }
        } else {
            // The hole shares the centre of the box: 40 percent of a box 200 wide is 80 wide.
            const QRectF inner(box.center().x() - box.width() / 2 * holePercent / 100,
                               box.center().y() - box.height() / 2 * holePercent / 100,
                               box.width() * holePercent / 100, box.height() * holePercent / 100);
            // Moves to the start of the arc first; arcTo alone would draw a line to it from the
            // origin.
            path.arcMoveTo(box, startAngle);
            path.arcTo(box, startAngle, endAngle - startAngle);
            // The inner arc runs back from the end angle, so the connecting lines join matching
            // ends and the outline does not cross itself.
            path.arcTo(inner, endAngle, startAngle - endAngle);
            path.closeSubpath();
        }
    } else {
        path = RoundRectPath(box, 4, 4);
    }
    TColor color = shadow.Color();
    if (shadow.Smooth()) {
        // Negative means that the top bit is set, so the value is not a plain colour; such shadows
        // are black.
        if (static_cast<std::int32_t>(color) < 0) color = clBlack;
        // The blur moves the point where the full colour is reached: 0 gives 0.1 and 100 gives 0.3
        // of the way to the centre.
        SoftFill(path, color, shadow.SmoothBlur() * 0.002 + 0.1, round);
        return;
    }
    if (QPainter* painter = Painter()) {
        ReachesBy([&] { return QRectF(path.controlPointRect()); }, false);
        painter->fillPath(path, StopColor(color, shadow.Transparency()));
    }
}

// ---------------------------------------------------------------- pie lighting

void TGDIPlusCanvas::ShadeSliceEdges(TEdgeStyle style, int depth, const TPie3DSlice& slice)
{
    const int x = slice.XCenter, y = slice.YCenter, xr = slice.XRadius, yr = slice.YRadius;
    const TRect top{x - xr, y - yr, x + xr, y + yr};
    TRect bevel0 = top, bevel1{top.Left, top.Top + depth, top.Right, top.Bottom + depth};
    if (slice.BevelPercent > 0) {
        // Bevel height as a share of the depth. With 20 percent of a depth of 50, u is 10: radii
        // 100 and 60 shrink to 90 and 50 for bevel0, while bevel1 keeps the full size, 10 lower.
        const double u = slice.BevelPercent * depth * 0.01;
        bevel0 = {x - NearestInt(xr - u), y - NearestInt(yr - u), x + NearestInt(xr - u), y + NearestInt(yr - u)};
        bevel1 = {top.Left, top.Top + NearestInt(u), top.Right, top.Bottom + NearestInt(u)};
    }
    TRect inner;
    const bool donut = slice.DonutPercent > 0;
    if (donut) {
        const int hx = NearestInt(slice.DonutPercent * xr * 0.01), hy = NearestInt(slice.DonutPercent * yr * 0.01);
        inner = {x - hx, y - hy, x + hx, y + hy};
    }
    const int start = NearestInt(slice.StartAngle / kDegreeInRadians);
    int end = NearestInt(slice.EndAngle / kDegreeInRadians);
    // A slice across the zero angle gets an end above 360, so the arcs can count upwards: 350 to
    // 20 becomes 350 to 380.
    if (end < start) end += 360;

    TDuvPen& pen = Pen();
    const TPenStyle penStyle = pen.Style();
    TDuvGradient saved;
    saved.Assign(Brush().GetGradient());
    // Runs on each way out, including the early returns below. Without clearing GradientPolygon,
    // later gradient fills would still be laid out over the pie.
    const TScopeGuard restore([&] {
        pen.SetStyle(penStyle);
        Brush().GetGradient()->Assign(&saved);
        GradientPolygon.clear();
    });
    pen.SetStyle(psClear);
    auto at = [&](const TRect& r, int angle) { return PointOnEllipse(r, depth, angle, false); };
    auto arc = [&](TPointFloatArray& points, const TRect& r, int from, int to) {
        const int step = to >= from ? 1 : -1;
        // The end is tested after the point is added, so both ends are included in either
        // direction, and equal angles give one point.
        for (int a = from;; a += step) {
            points.push_back(at(r, a));
            if (a == to) break;
        }
    };
    TDuvGradient& gradient = *Brush().GetGradient();
    auto setStops = [&](std::initializer_list<std::pair<int, double>> stops) {
        TDuvGradientColors& colors = *gradient.GetColors();
        colors.Clear();
        for (const auto& [transparency, offset] : stops) colors.AddStop(clWhite, transparency, offset);
    };

    // The glow over the whole slice, from its top-left.
    GradientPolygon.clear();
    // The whole ellipse, not the slice, so the glow of neighbouring slices joins up.
    arc(GradientPolygon, bevel0, 0, 360);
    // For a radial gradient Stops turns the offsets round, so offset 0, opaque white, lies at the
    // centre and the glow fades out towards the outline.
    setStops({{0, 0}, {100, 1}});
    gradient.SetVisible(true);
    gradient.SetAngle(0);
    gradient.SetDirection(gdRadial);
    // Half the size to the left and up puts the centre on the corner of the bounds. For bounds of
    // 180 by 100 the enlarged ellipse has radii 135 and 75, so (-90, -50) is still inside it.
    gradient.SetRadialX(-(bevel0.Width() / 2));
    gradient.SetRadialY(-(bevel0.Height() / 2));
    TPointFloatArray slicePoints;
    if (!donut) {
        TPoint c;
        Project(x, y, depth, c);
        slicePoints.push_back({static_cast<float>(c.X), static_cast<float>(c.Y)});
        arc(slicePoints, bevel0, start, end);
    } else {
        arc(slicePoints, bevel0, start, end);
        // Back along the hole from end to start, which closes the ring segment without crossing
        // lines.
        arc(slicePoints, inner, end, start);
    }
    PolygonFloat(slicePoints);

    // The band of light on the edge facing the light, only where the slice is.
    if (style == edNone) return;
    // Cuts the band of 295 to 335 degrees to the slice: a slice from 300 to 400 gets 300 to 335.
    // An empty rest is skipped.
    const int s = std::max(start, 295), e = std::min(end, 335);
    if (s >= e) return;
    GradientPolygon.clear();
    // The gradient again spans the full band, although only the part from s to e is filled, so the
    // light does not depend on where slices meet.
    arc(GradientPolygon, bevel1, 295, 335);
    arc(GradientPolygon, bevel0, 335, 295);
    if (style == edFlat) {
        setStops({{100, 0}, {20, 0.5}, {100, 1}});
        gradient.SetDirection(gdTopBottom);
        // Added to the 90 degrees of top to bottom this gives 180, so the light runs along the
        // width of the band. The stops are symmetrical: clear at both ends, strongest in the
        // middle.
        gradient.SetAngle(90);
        gradient.SetRadialX(0);
        gradient.SetRadialY(0);
    } else {
        const TFloatRect b = FloatPolygonBounds(GradientPolygon, static_cast<int>(GradientPolygon.size()) - 1);
        setStops({{0, 0}, {100, 1}});
        gradient.SetDirection(gdRadial);
        // Moves the brightest point an eighth of the band's size to the left and up: 10 for a band
        // 80 wide. The angle is still 0 from the glow.
        gradient.SetRadialX(-NearestInt((b.Right - b.Left) * 0.125));
        gradient.SetRadialY(-NearestInt((b.Bottom - b.Top) * 0.125));
    }
    TPointFloatArray band;
    arc(band, bevel1, s, e);
    arc(band, bevel0, e, s);
    PolygonFloat(band);
}
