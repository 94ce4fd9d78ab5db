/*
 * Holds the settings of a shadow or an emboss, reports changes to them, and prepares its drawing
 * on a canvas. The setters store a value and notify through Changed when it differs from the old
 * one. The draw methods move their shape by the sizes, open a blend in BeginDraw, hand the shape
 * to the canvas's DrawShadow and close the blend in EndDraw, with the blend kept in the object in
 * between. SmoothShadow paints a shape in the shadow colour on white; BlurShadowOnto then softens
 * it and multiplies it into the canvas's picture.
 */
#include "chart/graphics/DuvShadow.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/CanvasHelpers.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/NumText.h"

// The handler is stored after the defaults, and SetDefaultValues writes the fields directly, so
// construction notifies no one.
TDuvShadow::TDuvShadow(TChangeHandler changed)
{
    SetDefaultValues(true, clSilver, 0);
    OnChange = std::move(changed);
}

// The fixed defaults given here repeat the initial values of the fields in the header; the two
// must be changed together, or a value left out of a stream would read back as a different one.
void TDuvShadow::DeclareProperties(TPropertyDeclarer<TDuvShadow>& p)
{
    p.Boolean("Clip", &TDuvShadow::Clip, &TDuvShadow::SetClip).Default(false);
    // Defaults are those the owner gave; a value equal to one that a new owner does not share is
    // still written, as the writer compares it with a new owner's.
    p.Color("Color", &TDuvShadow::Color, &TDuvShadow::SetColor).DefaultFrom(&TDuvShadow::defaultColor_);
    p.Integer("HorizSize", &TDuvShadow::HorizSize, &TDuvShadow::SetHorizSize).DefaultFrom(&TDuvShadow::defaultSize_);
    p.Boolean("Smooth", &TDuvShadow::Smooth, &TDuvShadow::SetSmooth).Default(true);
    p.Integer("SmoothBlur", &TDuvShadow::SmoothBlur, &TDuvShadow::SetSmoothBlur).Default(0);
    p.Integer("Transparency", &TDuvShadow::Transparency, &TDuvShadow::SetTransparency).Default(50);
    p.Integer("VertSize", &TDuvShadow::VertSize, &TDuvShadow::SetVertSize).DefaultFrom(&TDuvShadow::defaultSize_);
    p.Boolean("Visible", &TDuvShadow::Visible, &TDuvShadow::SetVisible).DefaultFrom(&TDuvShadow::defaultVisible_);
}

void TDuvShadow::Changed()
{
    AnnounceChange(this);
    if (OnChange) OnChange(this);
}

void TDuvShadow::SetClip(bool value)
{
    if (SetIfChanged(clip_, value)) Changed();
}

void TDuvShadow::SetColor(TColor value)
{
    if (SetIfChanged(color_, value)) Changed();
}

void TDuvShadow::SetHorizSize(int value)
{
    if (SetIfChanged(horizSize_, value)) Changed();
}

void TDuvShadow::SetSmooth(bool value)
{
    if (SetIfChanged(smooth_, value)) Changed();
}

void TDuvShadow::SetSmoothBlur(int value)
{
    if (SetIfChanged(smoothBlur_, value)) Changed();
}

// The value is limited before it is compared, so 150 is stored as 100 and setting 150 again does
// not notify.
void TDuvShadow::SetTransparency(int value)
{
    if (SetIfChanged(transparency_, std::clamp(value, 0, 100))) Changed();
}

void TDuvShadow::SetVertSize(int value)
{
    if (SetIfChanged(vertSize_, value)) Changed();
}

void TDuvShadow::SetVisible(bool value)
{
    if (SetIfChanged(visible_, value)) Changed();
}

// Goes through both setters, so a change of both sizes notifies twice, the first time with the old
// vertical size still in place.
void TDuvShadow::SetSize(int value)
{
    SetHorizSize(value);
    SetVertSize(value);
}

// Sizes may be negative, which throws the shadow left or up: -8 and 3 give 8.
int TDuvShadow::GetSize() const { return std::max(std::abs(horizSize_), std::abs(vertSize_)); }

bool TDuvShadow::IsActive() const { return visible_ && (horizSize_ != 0 || vertSize_ != 0); }

// Moving the stored defaults along with the values makes the owner's starting look count as
// unchanged when properties are written. The fields are set directly, without a notification.
void TDuvShadow::SetDefaultValues(bool visible, TColor color, int size)
{
    visible_ = defaultVisible_ = visible;
    color_ = defaultColor_ = color;
    horizSize_ = vertSize_ = defaultSize_ = size;
}

void TDuvShadow::InitVisible(bool value) { visible_ = defaultVisible_ = value; }

// The stored defaults, the lent clip and the blur radius are not in the property table, so the
// target keeps its own. A source that is no shadow is left to the base class.
void TDuvShadow::Assign(const TPersistent* source)
{
    auto* shadow = dynamic_cast<const TDuvShadow*>(source);
    if (!shadow) return TPersistent::Assign(source);
    // Everything a shadow holds is published: the copy takes it through the property table.
    AssignPublishedProperties(*this, const_cast<TDuvShadow&>(*shadow));
}

bool TDuvShadow::SameValues(const TDuvShadow& other) const
{
    return clip_ == other.clip_ && color_ == other.color_ && horizSize_ == other.horizSize_ && smooth_ == other.smooth_ &&
           smoothBlur_ == other.smoothBlur_ && transparency_ == other.transparency_ && vertSize_ == other.vertSize_ &&
           visible_ == other.visible_;
}

// Hides the emboss and makes hidden its stored default too, so that switching it on is what counts
// as a change.
TDuvEmboss::TDuvEmboss(TChangeHandler changed) : TDuvShadow(std::move(changed)) { InitVisible(false); }

// ---------------------------------------------------------------- drawing

TRect TDuvShadow::OffsetRectangle(const TRect& rect) const
{
    // With sizes 3 and 5 a shadow moves right 3 and down 5, an emboss left 3 and up 5.
    const int dx = OffsetSign() * horizSize_, dy = OffsetSign() * vertSize_;
    return {rect.Left + dx, rect.Top + dy, rect.Right + dx, rect.Bottom + dy};
}

// Corners come out in the order left top, right top, right bottom, left bottom. Y grows downwards,
// so a positive angle turns counterclockwise on screen: for 0,0,20,10 and 90 degrees the centre is
// 10,5 and the left top corner lands on 5,15.
void RotateRectCorners(const TRect& rect, double angle, TPoint corners[4])
{
    const int cx = (rect.Left + rect.Right) / 2, cy = (rect.Top + rect.Bottom) / 2;
    const double s = std::sin(angle * std::numbers::pi / 180), c = std::cos(angle * std::numbers::pi / 180);
    const TPoint in[4] = {{rect.Left, rect.Top}, {rect.Right, rect.Top}, {rect.Right, rect.Bottom}, {rect.Left, rect.Bottom}};
    for (int i = 0; i < 4; ++i) {
        const double dx = in[i].X - cx, dy = in[i].Y - cy;
        corners[i] = {RndToInt(dx * c + dy * s) + cx, RndToInt(-dx * s + dy * c) + cy};
    }
}

// Visible is not tested here; that is left to the caller. A true result must be followed by
// EndDraw, a false one must not, since the fields EndDraw reads may then be left from an earlier
// drawing.
bool TDuvShadow::BeginDraw(TDuvCanvas& canvas, const TRect& rect, double angle)
{
    if (color_ == clNone || (horizSize_ == 0 && vertSize_ == 0)) return false;
    drawTransparency_ = transparency_ != 0 ? transparency_ : canvas.Transparency;
    drawBlend_ = nullptr;
    if (drawTransparency_ == 0) return true;
    if (canvas.NativeBlending) {
        drawBlend_ = canvas.BeginBlending({}, transparency_);
        return true;
    }
    TRect b = OffsetRectangle(rect);
    if (smooth_) {
        const int wx = 2 * std::abs(horizSize_), wy = 2 * std::abs(vertSize_);
        // A blurred shadow spreads past the moved rectangle, so the area grows by twice each size
        // on both sides: 10,10,50,40 with sizes 3 and 5 becomes 4,0,56,50.
        b = {rect.Left - wx, rect.Top - wy, rect.Right + wx, rect.Bottom + wy};
    }
    if (angle != 0) {
        TPoint corners[4];
        RotateRectCorners(b, angle, corners);
        b = PolygonBounds(corners, 4);
    }
    drawBlend_ = canvas.BeginBlending(b, transparency_);
    return true;
}

void TDuvShadow::EndDraw(TDuvCanvas& canvas)
{
    // Tests the same value that made BeginDraw open a blend, and forgets the blend so that the
    // pointer is not used twice.
    if (drawTransparency_ != 0) canvas.EndBlending(std::exchange(drawBlend_, nullptr));
}

void TDuvShadow::DrawRect(TCanvas3D& canvas, const TRect& rect, double angle, int cornerSize)
{
    const TPenStyle style = canvas.Pen().Style();
    const TColor color = canvas.Pen().Color();
    if (BeginDraw(canvas, rect, angle)) {
        TRect shape = OffsetRectangle(rect);
        TPointArray points;
        if (angle != 0) {
            points.resize(4);
            RotateRectCorners(shape, angle, points.data());
            shape = PolygonBounds(points.data(), 4);
        }
        // Without an angle there are no points and the last index is -1, the value for which
        // SmoothShadow takes the rectangle instead of a polygon.
        canvas.DrawShadow(*this, shape, false, cornerSize, points, static_cast<int>(points.size()) - 1, 0, 0, 360);
        EndDraw(canvas);
    }
    // Drawing the shadow may change the pen, and the shape itself is still to be drawn with the
    // caller's.
    canvas.Pen().SetStyle(style);
    canvas.Pen().SetColor(color);
}

void TDuvShadow::DrawPolygon(TCanvas3D& canvas, const TPointArray& points, int high)
{
    DrawPolygonCount(canvas, points, high + 1);
}

void TDuvShadow::DrawPolygonCount(TCanvas3D& canvas, const TPointArray& points, int count)
{
    // Limits the count to the points there are; a count of 0 or less draws nothing.
    count = std::min<int>(count, static_cast<int>(points.size()));
    if (count < 1) return;
    TPointArray moved(points.begin(), points.begin() + count);
    for (TPoint& p : moved) {
        p.X += OffsetSign() * horizSize_;
        p.Y += OffsetSign() * vertSize_;
    }
    const bool native = canvas.NativeBlending;
    // BeginDraw applies the offset itself, so it gets the bounds of the unmoved points, while
    // DrawShadow gets those of the moved copy. With native blending neither is worked out.
    const TRect before = native ? TRect{} : PolygonBounds(points.data(), count);
    const TRect after = native ? TRect{} : PolygonBounds(moved.data(), count);
    if (!BeginDraw(canvas, before, 0)) return;
    canvas.DrawShadow(*this, after, false, 0, moved, count - 1, 0, 0, 360);
    EndDraw(canvas);
}

void TDuvShadow::DrawEllipse(TCanvas3D& canvas, const TRect& rect, double startAngle, double endAngle,
                             double holePercent)
{
    if (!BeginDraw(canvas, rect, 0)) return;
    canvas.DrawShadow(*this, OffsetRectangle(rect), true, 0, {}, -1, holePercent, startAngle, endAngle);
    EndDraw(canvas);
}

// ---------------------------------------------------------------- smooth shadow

std::vector<int> ShadowKernel(int radius, int smoothBlur)
{
    std::vector<int> kernel(static_cast<std::size_t>(2 * radius + 1));
    kernel[radius] = 100000;
    // The base is 1.8 for a blur of 0, and a larger blur value makes the weights fall off faster.
    // With radius 4 the weights at distances 0, 1, 2 and 4 are 100000, 86334, 55556 and 9526.
    const float base = static_cast<float>((smoothBlur + 180) * 0.01);
    for (int d = 1; d <= radius; ++d) {
        const float exponent = -static_cast<float>(d * d) / static_cast<float>(radius);
        kernel[radius - d] = kernel[radius + d] = RndToInt(100000.0 * std::pow(base, exponent));
    }
    return kernel;
}

// The blur runs in two passes, along rows into a byte buffer and then along columns, which costs
// far less than a square window per pixel. The destination is accessed as QRgb, so it must have 32
// bits per pixel.
void BlurShadowOnto(const QImage& shape, QImage& destination, int dx, int dy, bool clip, TDuvCanvas& canvas,
                    int smoothBlur, int radius)
{
    const int w = shape.width(), h = shape.height(), size = 2 * radius + 1;
    const std::vector<int> kernel = ShadowKernel(radius, smoothBlur);
    const QImage s = shape.convertToFormat(QImage::Format_RGB32);
    const int x0 = dx < 0 ? -dx : 0, y0 = dy < 0 ? -dy : 0;
    // Keeps to the part of the shape that lands inside the destination: a shape 50 wide at dx 80
    // in a picture 100 wide ends at column 19.
    const int x1 = w + dx < destination.width() ? w - 1 : destination.width() - dx - 1;
    const int y1 = dy + h < destination.height() ? h - 1 : destination.height() - dy - 1;
    if (x1 < x0 || y1 < y0) return;
    // Each cell holds a whole mean of 0..255, so a byte per channel is enough for large shapes.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 3, 0);
    auto cell = [&](int x, int y) { return &rows[(static_cast<std::size_t>(y) * w + x) * 3]; };
    for (int y = y0; y <= y1; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(s.constScanLine(y));
        for (int x = x0; x <= x1; ++x) {
            long long sums[3] = {0, 0, 0}, weights = 0;
            // Starts the window and the column together so that the centre weight falls on x: for
            // x = 1 and radius 4 it begins with weight 3 on column 0. Dividing by the weights used
            // keeps the edges from darkening.
            for (int k = std::max(0, radius - x), col = std::max(0, x - radius); k < size && col < w; ++k, ++col) {
                for (int c = 0; c < 3; ++c) sums[c] += static_cast<long long>(kernel[k]) * ((line[col] >> (8 * c)) & 0xFF);
                weights += kernel[k];
            }
            if (weights == 0) continue;
            for (int c = 0; c < 3; ++c) cell(x, y)[c] = static_cast<std::uint8_t>(sums[c] / weights);
        }
    }
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            if (clip && !canvas.PointVisible(x + dx, y + dy)) continue;
            // The window stays within the rows that were blurred, centred on the row itself.
            double sums[3] = {0, 0, 0};
            long long weights = 0;
            for (int k = std::max(0, radius - y), row = std::max(0, y - radius); k < size && row <= y1; ++k, ++row) {
                for (int c = 0; c < 3; ++c) sums[c] += static_cast<double>(kernel[k]) * cell(x, row)[c];
                weights += kernel[k];
            }
            if (weights == 0) continue;
            auto& pixel = reinterpret_cast<QRgb*>(destination.scanLine(y + dy))[x + dx];
            int out[3];
            // Multiplying leaves the picture unchanged where the blurred shape is white; a channel
            // of 200 under a mean of 128 becomes 100.
            for (int c = 0; c < 3; ++c) out[c] = RndToInt(((pixel >> (8 * c)) & 0xFF) * (sums[c] / weights) / 255);
            pixel = 0xFF000000u | static_cast<QRgb>(out[0]) | (static_cast<QRgb>(out[1]) << 8) | (static_cast<QRgb>(out[2]) << 16);
        }
    }
}

// The rectangle is taken as already moved by the shadow's sizes. For a polygon its left top must
// be that of the moved points, as the picture is placed there.
void SmoothShadow(TDuvShadow& shadow, TDuvCanvas& canvas, const TRect& rect, const TPointArray& points, int high,
                  bool ellipse, double holePercent, int cornerSize)
{
    QImage* buffer = canvas.DrawingImage();
    if (!buffer) return;
    const int m = shadow.BlurRadius();
    TPointArray moved;
    int width = std::max(1, rect.Right - rect.Left), height = std::max(1, rect.Bottom - rect.Top);
    if (high >= 0) {
        moved.assign(points.begin(), points.begin() + std::min<std::size_t>(high + 1, points.size()));
        const TRect before = PolygonBounds(moved.data(), static_cast<int>(moved.size()));
        // Brings the points from canvas coordinates into the small picture, one pixel in from its
        // left top.
        for (TPoint& p : moved) p = {p.X - before.Left + 1, p.Y - before.Top + 1};
        const TRect b = PolygonBounds(moved.data(), static_cast<int>(moved.size()));
        width = std::max(1, b.Right + m - b.Left);
        height = std::max(1, b.Bottom + m - b.Top);
    }
    QImage shape(width, height, QImage::Format_RGB32);
    shape.fill(Qt::white);
    {
        QPainter painter(&shape);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToQColor(shadow.Color()));
        // The inset leaves a white border for the blur to fade into; with radius 4 a 40 x 30
        // picture gets a 36 x 26 shape.
        const QRect inner(m / 2, m / 2, width - 2 * (m / 2), height - 2 * (m / 2));
        if (high >= 0) {
            QPolygon polygon;
            for (const TPoint& p : moved) polygon << QPoint(p.X, p.Y);
            painter.drawPolygon(polygon);
        } else if (ellipse) {
            // Round shapes throw round shadows; a ring leaves its hole white.
            painter.drawEllipse(inner);
            if (holePercent != 0) {
                // This is the thickness of the ring on each side: a hole of 40 percent in a width
                // of 100 gives 30.
                const int hx = RndToInt((100 - holePercent) * (rect.Right - rect.Left) * 0.005);
                const int hy = RndToInt((100 - holePercent) * (rect.Bottom - rect.Top) * 0.005);
                painter.setBrush(Qt::white);
                painter.drawEllipse(inner.adjusted(hx, hy, -hx, -hy));
            }
        } else if (cornerSize != 0) {
            painter.drawRoundedRect(inner, cornerSize / 2.0, cornerSize / 2.0);
        } else {
            painter.fillRect(inner, ToQColor(shadow.Color()));
        }
    }
    BlurShadowOnto(shape, *buffer, rect.Left, rect.Top, shadow.DrawClip(), canvas, shadow.SmoothBlur(), m);
}
