/*
 * Small geometry and colour routines for drawing code: rounding to pixels, rectangle arithmetic,
 * polygon bounds and hit tests, and conversion between TColor and Qt colours. The polygon routines
 * build on one another: a triangle or a bounded array goes through PolygonBounds, and the
 * polygon-in-polygon test asks PointInPolygon for each vertex. Colours are taken apart into byte
 * channels with red lowest and put together again by ColorFromBytes. Nothing is kept between
 * calls; results depend on the arguments, except that system colours are looked up in the
 * application palette.
 */
#include "chart/graphics/CanvasHelpers.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <algorithm>
#include <climits>
#include <limits>

#include "chart/graphics/PixelRange.h"
#include "platform/core/NumText.h"

int RndToInt(double value) { return static_cast<int>(Rnd(value)); }

int RndPlus(double value, int offset)
{
    // Holding the rounded value to this range first keeps the addition itself from overflowing
    // long long. A value of 3e9 with offset -5 gives 2999999995, which the last clamp turns into
    // INT_MAX.
    constexpr long long kEnd = 1LL << 40;  // beyond any int, with room for the offset
    const long long sum = std::clamp(Rnd(value), -kEnd, kEnd) + offset;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

TPoint PointOf(int x, int y) { return {x, y}; }

void OffsetPoint(TPoint& point, int amount)
{
    point.X += amount;
    point.Y += amount;
}

TRect MakeRect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }

TRect RectFromSize(int width, int height) { return {0, 0, width, height}; }

TRect OrientRect(const TRect& rect) { return OrientRectValues(rect.Left, rect.Top, rect.Right, rect.Bottom); }

TRect OrientRectValues(int x0, int y0, int x1, int y1)
{
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// Sizes are signed: a rectangle whose edges are swapped gives negative numbers, so use OrientRect
// first where that matters.
void RectSize(const TRect& rect, int& width, int& height)
{
    width = rect.Right - rect.Left;
    height = rect.Bottom - rect.Top;
}

void RectCenter(const TRect& rect, int& x, int& y)
{
    // Integer division drops the half towards zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    x = (rect.Left + rect.Right) / 2;
    y = (rect.Top + rect.Bottom) / 2;
}

TPoint RectCenterPoint(const TRect& rect)
{
    TPoint p;
    RectCenter(rect, p.X, p.Y);
    return p;
}

// Far-off points (a value that maps past the pixel range) sit at the ends of int: keep them there.
static int SaturatedInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Negative amounts shrink the rectangle, and the edges are not put back in order if they cross.
// The sums are made in long long, so a Right of INT_MAX grown by 3 stays INT_MAX instead of
// wrapping to the far left.
void InflateRectBy(TRect& rect, int dx, int dy)
{
    rect.Left = SaturatedInt(static_cast<long long>(rect.Left) - dx);
    rect.Right = SaturatedInt(static_cast<long long>(rect.Right) + dx);
    rect.Top = SaturatedInt(static_cast<long long>(rect.Top) - dy);
    rect.Bottom = SaturatedInt(static_cast<long long>(rect.Bottom) + dy);
}

void InflateFloatRect(TFloatRect& rect, float dx, float dy)
{
    rect.Left -= dx;
    rect.Right += dx;
    rect.Top -= dy;
    rect.Bottom += dy;
}

// All four edges count as inside, unlike the exclusive right and bottom that PolygonBounds
// returns.
bool PointInRect(const TRect& rect, int x, int y)
{
    return rect.Left <= x && x <= rect.Right && rect.Top <= y && y <= rect.Bottom;
}

bool PointInRectP(const TRect& rect, const TPoint& point) { return PointInRect(rect, point.X, point.Y); }

bool PointInFloatRect(const TFloatRect& rect, int x, int y)
{
    return rect.Left <= x && x <= rect.Right && rect.Top <= y && y <= rect.Bottom;
}

// The points (2,3) and (5,9) give Left 2, Top 3, Right 6, Bottom 10.
TRect PolygonBounds(const TPoint* points, int count)
{
    // Must come before the first read of points[0]; an empty array arrives here with count 0.
    if (count <= 0) return {};
    TRect r{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (int i = 1; i < count; ++i) {
        r.Left = std::min(r.Left, points[i].X);
        r.Right = std::max(r.Right, points[i].X);
        r.Top = std::min(r.Top, points[i].Y);
        r.Bottom = std::max(r.Bottom, points[i].Y);
    }
    // One past the far edge, held at INT_MAX for points there.
    r.Right = SaturatedInt(std::int64_t{r.Right} + 1);
    r.Bottom = SaturatedInt(std::int64_t{r.Bottom} + 1);
    return r;
}

TRect TriangleBounds(const TPoint& p0, const TPoint& p1, const TPoint& p2)
{
    const TPoint points[] = {p0, p1, p2};
    return PolygonBounds(points, 3);
}

// The high argument is the last index, not a count, and is cut to the array's size.
TRect PolygonBoundsOrEmpty(const TPointArray& points, int high)
{
    if (high < 0) return {};
    return PolygonBounds(points.data(), std::min<int>(high + 1, static_cast<int>(points.size())));
}

// Right and Bottom are the largest coordinates themselves, without the extra one of the integer
// version.
TFloatRect FloatPolygonBounds(const TPointFloatArray& points, int high)
{
    high = std::min<int>(high, static_cast<int>(points.size()) - 1);
    if (high < 0) return {};
    TFloatRect r{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (int i = 1; i <= high; ++i) {
        r.Left = std::min(r.Left, points[i].X);
        r.Right = std::max(r.Right, points[i].X);
        r.Top = std::min(r.Top, points[i].Y);
        r.Bottom = std::max(r.Bottom, points[i].Y);
    }
    return r;
}

// Even-odd test: each edge that crosses the point's height at or to the right of it flips the
// answer. In a square from 0 to 10, (10,5) crosses only the right edge and is inside, while (0,5)
// crosses both sides and is outside.
bool PointInPolygon(const TPoint& point, const TPointArray& polygon)
{
    bool inside = false;
    const int n = static_cast<int>(polygon.size());
    // j trails i by one and starts at the last point, so the closing edge is tested without
    // repeating the first point.
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const TPoint& pi = polygon[i];
        const TPoint& pj = polygon[j];
        // Each edge owns its smaller Y but not its larger one, so a vertex shared by two edges is
        // not counted twice. Horizontal edges never pass, which keeps the division below from
        // having a zero divisor.
        const bool straddles = (point.Y >= pi.Y && point.Y < pj.Y) || (point.Y >= pj.Y && point.Y < pi.Y);
        if (!straddles) continue;
        // In long double: the differences of points near the ends of int do not fit an int.
        const long double crossX = (static_cast<long double>(pj.X) - pi.X) * (static_cast<long double>(point.Y) - pi.Y) /
                                       (static_cast<long double>(pj.Y) - pi.Y) +
                                   pi.X;
        if (point.X <= crossX) inside = !inside;
    }
    return inside;
}

// Only the vertices up to high are tested, not the edges between them; with no vertices the answer
// is true.
bool PolygonInsidePolygon(const TPointArray& inner, int high, const TPointArray& outer)
{
    high = std::min<int>(high, static_cast<int>(inner.size()) - 1);
    for (int i = 0; i <= high; ++i)
        if (!PointInPolygon(inner[i], outer)) return false;
    return true;
}

TPointFloat PolygonCentroid(const TPointArray& points)
{
    const std::size_t n = points.size();
    if (n == 0) return {};
    if (n == 1) return {static_cast<float>(points[0].X), static_cast<float>(points[0].Y)};
    if (n == 2)
        return {static_cast<float>((points[0].X + points[1].X) * 0.5),
                static_cast<float>((points[0].Y + points[1].Y) * 0.5)};
    double sx = 0, sy = 0, area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TPoint& pi = points[i];
        const TPoint& pk = points[(i + 1) % n];
        // Cross product of neighbouring points, widened before multiplying because the products of
        // large coordinates exceed int. Its sum is twice the signed area.
        const double c = static_cast<double>(static_cast<long long>(pk.Y) * pi.X - static_cast<long long>(pk.X) * pi.Y);
        sx += c * (pk.X + pi.X);
        sy += c * (pk.Y + pi.Y);
        area += c;
    }
    // Points on one line enclose no area; returning here avoids dividing by zero.
    if (area == 0) return {};
    // For the square 0 to 10, area is 200 and sx is 3000, so the factor is 1/600 and the centre 5.
    // The direction of the points does not matter, as both signs cancel.
    const float factor = static_cast<float>(1.0 / (6.0 * area / 2.0));
    return {static_cast<float>(sx) * factor, static_cast<float>(sy) * factor};
}

namespace {
TColor FromChannels(int red, int green, int blue)
{
    // The zero top byte marks a plain colour, so ToQColor will not take the result for a system
    // colour.
    return static_cast<TColor>(ColorFromBytes(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                              static_cast<std::uint8_t>(blue), 0));
}
}  // namespace

TColor DarkenColor(TColor color, std::uint8_t amount)
{
    // Computed in int and stopped at 0, so a channel of 30 darkened by 50 does not wrap round.
    auto down = [amount](std::uint8_t c) { return c <= amount ? 0 : c - amount; };
    return FromChannels(down(ColorChannel(color, 0)), down(ColorChannel(color, 8)), down(ColorChannel(color, 16)));
}

TColor LightenColor(TColor color, std::uint8_t amount)
{
    auto up = [amount](std::uint8_t c) { return std::min(c + amount, 255); };
    return FromChannels(up(ColorChannel(color, 0)), up(ColorChannel(color, 8)), up(ColorChannel(color, 16)));
}

std::uint32_t ColorFromBytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    // The top byte is widened to unsigned first, since shifting it as an int could reach the sign
    // bit.
    return b0 | (b1 << 8) | (b2 << 16) | (static_cast<std::uint32_t>(b3) << 24);
}

void ColorToRGBTriple(TColor color, std::uint8_t& blue, std::uint8_t& green, std::uint8_t& red)
{
    blue = ColorChannel(color, 16);
    green = ColorChannel(color, 8);
    red = ColorChannel(color, 0);
}

void SetBitmapSize(QImage& bitmap, int width, int height)
{
    // A bitmap already of this size keeps its pixels; otherwise it is replaced and must be painted
    // anew, as the old content is not carried over.
    if (bitmap.width() == width && bitmap.height() == height) return;
    const QImage::Format format = bitmap.isNull() ? QImage::Format_RGB32 : bitmap.format();
    bitmap = QImage(width, height, format);
}

void SetBitmapResolution(QImage& bitmap, int dotsPerInch)
{
    // Qt stores resolution per metre: 96 dots per inch become 3780.
    const int perMetre = static_cast<int>(Rnd(dotsPerInch * 39.370079));
    bitmap.setDotsPerMeterX(perMetre);
    bitmap.setDotsPerMeterY(perMetre);
}

QColor ToQColor(TColor color)
{
    const auto value = static_cast<std::uint32_t>(color);
    // A top byte of 0xFF means the low byte is a palette index rather than red.
    if ((value & 0xFF000000u) == 0xFF000000u) {
        // System colours: the few the charts use, taken from the application palette.
        const QPalette palette = QGuiApplication::palette();
        switch (value & 0xFF) {
        case 5: return palette.color(QPalette::Base);
        case 8: return palette.color(QPalette::Text);
        case 15: return palette.color(QPalette::Button);
        case 18: return palette.color(QPalette::ButtonText);
        default: return palette.color(QPalette::Window);
        }
    }
    return QColor(ColorChannel(color, 0), ColorChannel(color, 8), ColorChannel(color, 16));
}

// Swaps red and blue, which QRgb holds the other way round, and drops alpha: 0xFF112233 becomes
// 0x00332211.
TColor FromQRgb(QRgb rgb) { return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16)); }
