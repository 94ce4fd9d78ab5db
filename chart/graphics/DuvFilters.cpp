/*
 * Turns, scales, recolours and outlines 32-bit pictures, one class per effect. A filter that
 * overrides ApplyToRect calls the base first, which fills the row table, gives up when that table
 * is empty, and then works through Row or on a copy of the picture. Colour effects clip the
 * rectangle and change pixels in place, while effects that alter the size assign a new picture and
 * clear the row table, because its addresses belong to the old one. Work foretells the resulting
 * size and pixel count, so its conditions have to match those of ApplyToRect. The sharpen, emboss
 * and soften classes only set weights for the convolution base. Initialization registers the
 * classes and installs the rotation hook for gradients; finalization takes both back.
 */
#include "chart/graphics/DuvFilters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvBlend.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "platform/core/NumText.h"

namespace {

// Parameters come from chart files: out-of-range values saturate instead of overflowing.
int Nearest(double value)
{
    // NaN compares false with both limits, so the clamp would let it through and the cast to int
    // would be undefined; it becomes 0 instead.
    if (std::isnan(value)) return 0;
    // The clamp has to come before the cast, since converting a double beyond the int range is
    // undefined. 1e12 ends as 2147483647.
    return static_cast<int>(Rnd(std::clamp(value, -2147483648.0, 2147483647.0)));
}

// Takes long long so that callers can add a full-range int parameter to a channel before limiting
// it: 250 + 20 gives 255, and 10 - 30 gives 0.
std::uint8_t Clamp255(long long value)
{
    return static_cast<std::uint8_t>(std::clamp<long long>(value, 0, 255));
}

// The rectangle limited to the picture.
TRect Clipped(const TRect& rect, const QImage& bitmap)
{
    // Both rectangles are inclusive, hence width - 1 and height - 1. A rectangle beyond the
    // picture comes out reversed: Left 12 on a picture 10 wide gives Right 9, and loops from Left
    // to Right then do nothing.
    return {std::max(0, rect.Left), std::max(0, rect.Top), std::min(rect.Right, bitmap.width() - 1),
            std::min(rect.Bottom, bitmap.height() - 1)};
}

// Calls change with a reference to each pixel of the inclusive rectangle, row by row. Nothing is
// checked here: the filter's row table must be filled and the rectangle must lie inside the
// picture. A reversed rectangle visits no pixel.
template <class F>
void ForEachPixel(const TDuvFilter& filter, const TRect& r, F&& change)
{
    for (int y = r.Top; y <= r.Bottom; ++y) {
        TRGBQuad* row = filter.Row(y);
        for (int x = r.Left; x <= r.Right; ++x) change(row[x]);
    }
}

// Each of blue, green and red through the same function.
template <class F>
void ForEachChannel(const TDuvFilter& filter, const TRect& r, F&& change)
{
    // Alpha is not passed to change, so it keeps its value. The function sees one channel at a
    // time; effects that mix channels use ForEachPixel.
    ForEachPixel(filter, r, [&change](TRGBQuad& p) {
        p.Blue = change(p.Blue);
        p.Green = change(p.Green);
        p.Red = change(p.Red);
    });
}

void SetGrey(TRGBQuad& p, int grey)
{
    // Writes the three colours and leaves alpha as it was; a grey outside 0..255 is limited.
    p.Blue = p.Green = p.Red = Clamp255(grey);
}

TRGBQuad QuadOf(TColor color)
{
    // Alpha starts opaque because only the three colours are filled in below. Filters that write
    // such a colour into a picture put the pixel's own alpha back.
    TRGBQuad quad{0, 0, 0, 0xFF};
    ColorToRGBTriple(color, quad.Blue, quad.Green, quad.Red);
    return quad;
}

// Copies source's pixels into destination with source's top-left at (x, y), clipped.
void CopyPixels(QImage& destination, const QImage& source, int x, int y)
{
    // The rows are copied below as raw four-byte pixels, so both pictures must share one format;
    // the destination is expected to be a 32-bit one already.
    const QImage s = source.format() == destination.format() ? source : source.convertToFormat(destination.format());
    // Columns in destination coordinates. With x = -20, a source 140 wide and a destination 100
    // wide, x0 is 0 and x1 is 100, so source columns 20 to 119 are used.
    const int x0 = std::max(0, x), x1 = std::min(destination.width(), x + s.width());
    if (x1 <= x0) return;
    for (int row = std::max(0, y); row < std::min(destination.height(), y + s.height()); ++row) {
        // Subtracting x and y turns destination coordinates back into source ones, which skips the
        // part cut off at the left and the top.
        const auto* from = reinterpret_cast<const TRGBQuad*>(s.constScanLine(row - y)) + (x0 - x);
        // scanLine gives a QImage that shares its data its own memory first, so other QImage
        // copies of the destination do not change along with it.
        std::copy_n(from, x1 - x0, reinterpret_cast<TRGBQuad*>(destination.scanLine(row)) + x0);
    }
}

// Nearest-neighbour scaling of the whole picture, keeping its format.
QImage Stretched(const QImage& source, int width, int height)
{
    // The conversion at the end guarantees the source's format even if scaling hands back another
    // one.
    return source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(source.format());
}

// A blank white picture in bitmap's format. Sides are raised to at least 1 because a QImage
// without width or height is a null image that holds no pixels.
QImage SameFormat(const QImage& bitmap, int width, int height)
{
    QImage result(std::max(1, width), std::max(1, height), bitmap.format());
    result.fill(Qt::white);
    return result;
}

// Start and inclusive end of each block along one side: full blocks of size while they stay
// short of the end, then one block up to the end.
std::vector<std::pair<int, int>> BlockSpans(int start, int end, int size)
{
    // size must be at least 1, or the loop would not advance. From 0 to 9 with size 4 the spans
    // are 0-3, 4-7 and 8-9. From 0 to 8 they are 0-3 and 4-8, so the last block can be one pixel
    // longer than size. When start equals end there is no span.
    std::vector<std::pair<int, int>> spans;
    int s = start;
    for (; s < end - size; s += size) spans.emplace_back(s, s + size - 1);
    if (s < end) spans.emplace_back(s, end);
    return spans;
}

}  // namespace

// ---------------------------------------------------------------- colour model

THLS ChannelsToHLS(int red, int green, int blue)
{
    // Hue, luminance and saturation use a scale of 0 to 240, with red at hue 0, green at 80 and
    // blue at 160. The largest and smallest channel decide luminance and saturation, and the order
    // of the channels decides the hue.
    const int mx = std::max({red, green, blue}), mn = std::min({red, green, blue});
    const double lum = ((mx + mn) * 240.0 + 255) / 510;
    THLS hls;
    hls.Luminance = Nearest(lum);
    // A grey has no hue, so a fixed 160 stands in for it. Returning here also keeps the divisions
    // by spread below from dividing by zero.
    if (mx == mn) {
        hls.Hue = 160;
        hls.Saturation = 0;
        return hls;
    }
    const double spread = mx - mn;
    // Saturation is the spread relative to the widest spread possible at this lightness: mx + mn
    // in the dark half, 510 - mx - mn in the light half. Neither divisor can be zero once the
    // channels differ.
    if (lum <= 120)
        hls.Saturation = Nearest((spread * 240 + (mx + mn) / 2.0) / (mx + mn));
    else
        hls.Saturation = Nearest((spread * 240 + (510.0 - mx - mn) / 2) / (510.0 - mx - mn));
    // How far a channel lies below the largest one, on a scale of 0 to 40 plus one half. The half
    // cancels out because the hue uses differences of two such values.
    auto delta = [mx, spread](int channel) { return ((mx - channel) * 40.0 + spread / 2) / spread; };
    double hue;
    // The largest channel picks the base hue and the other two shift it by up to 40 either way.
    // Yellow (255, 255, 0) takes the red case: 40.5 - 0.5 = 40, halfway between red and green.
    if (red == mx)
        hue = delta(blue) - delta(green);
    else if (green == mx)
        hue = 80 + delta(red) - delta(blue);
    else
        hue = 160 + delta(green) - delta(red);
    // Hues just below red come out negative and are wrapped round the circle. Magenta (255, 0,
    // 255) gives 0.5 - 40.5 = -40, which becomes 200.
    if (hue < 0) hue += 240;
    if (hue > 240) hue -= 240;
    hls.Hue = Nearest(hue);
    return hls;
}

// Splits the colour into channels and leaves the conversion to ChannelsToHLS; alpha plays no part.
THLS ColorToHLS(TColor color)
{
    const TRGBQuad q = QuadOf(color);
    return ChannelsToHLS(q.Red, q.Green, q.Blue);
}

namespace {
// One channel of a colour as a function of hue: it climbs from m1 to m2 over 0 to 40, stays at m2
// up to 120, falls back by 160 and stays at m1 for the rest of the circle.
int HLSChannelValue(double m1, double m2, double hue)
{
    // Callers pass the hue shifted by 80 either way, so it can leave the circle. One turn is added
    // or removed, which is enough for a hue of 0 to 255 with that shift.
    if (hue < 0) hue += 240;
    if (hue > 240) hue -= 240;
    int channel;
    if (hue < 40)
        channel = Nearest(m1 + ((m2 - m1) * hue + 20) / 40);
    else if (hue < 120)
        channel = Nearest(m2);
    else if (hue < 160)
        channel = Nearest(m1 + ((m2 - m1) * (160 - hue) + 20) / 40);
    else
        channel = Nearest(m1);
    // From the 0..240 scale to 0..255. A full 240 comes to 255.5 here, and the clamp holds the
    // result at 255.
    return Clamp255(Nearest((channel * 255.0 + 120) / 240));
}

// Red goes into the lowest byte and blue into the third. Each argument must already be 0 to 255,
// as a larger value would spill into its neighbour's bits.
TColor RGBColor(int red, int green, int blue)
{
    return static_cast<TColor>(red | (green << 8) | (blue << 16));
}
}  // namespace

TColor ColorFromHLS(int hue, int luminance, int saturation)
{
    // Without saturation the hue does not matter, and luminance alone is rescaled from 240 to 255
    // steps: 80 gives a grey of 85.
    if (saturation == 0) {
        const int grey = Clamp255(Nearest(luminance * 255.0 / 240));
        return RGBColor(grey, grey, grey);
    }
    const double l = luminance, s = saturation;
    // m2 is the highest level a channel reaches and m1 the lowest, placed evenly around the
    // luminance. For luminance 60 and saturation 120, m2 is (60 * 360 + 120) / 240 = 90.5 and m1
    // is 29.5.
    const double m2 = l <= 120 ? (l * (s + 240) + 120) / 240 : l + s - (l * s + 120) / 240;
    const double m1 = 2 * l - m2;
    // The three channels follow the same curve a third of the circle apart. At hue 0 red is read
    // at 80, on the upper level, while blue wraps to 160, on the lower one.
    return RGBColor(HLSChannelValue(m1, m2, hue + 80), HLSChannelValue(m1, m2, hue), HLSChannelValue(m1, m2, hue - 80));
}

// The result is RGB32 whatever the input, so alpha is lost; a caller that needs an alpha format
// converts the copy back. Sides below 1 are raised to 1.
QImage ResizedCopy(const QImage& bitmap, int width, int height)
{
    QImage result(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    result.fill(Qt::white);
    ResampleBitmap(bitmap, result);
    return result;
}

void RotateGradientBitmap(TCustomDuvGradient& gradient, QImage& bitmap)
{
    // Multiplied as long long, since the product of two int sides can overflow. Pictures of more
    // than 16777215 pixels stay unturned: 4096 x 4096 is already one pixel over.
    if (static_cast<long long>(bitmap.width()) * bitmap.height() > 16777215) return;
    TRotateFilter rotate;
    rotate.Angle = gradient.Angle();
    // The turn works on a second QImage because the size and format of the original are still
    // needed for centring.
    QImage turned = bitmap;
    rotate.Apply(turned);
    // The gradient draws the turned bitmap where the unturned one was: the turned picture's
    // centre goes to the bitmap's centre and the bitmap keeps its size.
    QImage centred = SameFormat(bitmap, bitmap.width(), bitmap.height());
    // Offsets may be negative, which CopyPixels handles by trimming. A turned width of 140 on a
    // bitmap 100 wide starts at 50 - 70 = -20 and loses 20 columns on each side.
    CopyPixels(centred, turned, bitmap.width() / 2 - turned.width() / 2, bitmap.height() / 2 - turned.height() / 2);
    bitmap = centred;
}

// ---------------------------------------------------------------- resize and crop

void TResizeFilter::DeclareProperties(TPropertyDeclarer<TResizeFilter>& p)
{
    p.Integer("Width", &TResizeFilter::Width).Default(0);
    p.Integer("Height", &TResizeFilter::Height).Default(0);
}

// Resizes the whole picture and ignores the rectangle. A Width or Height of zero or less leaves
// the picture at its size.
void TResizeFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty() || Width <= 0 || Height <= 0) return;
    QImage copy = ResizedCopy(bitmap, Width, Height);
    // ResizedCopy returns RGB32, so a picture with an alpha channel is brought back to its own
    // format.
    bitmap = bitmap.hasAlphaChannel() ? copy.convertToFormat(bitmap.format()) : copy;
    // The row addresses still point into the picture that was just replaced; an empty table keeps
    // them from being used again.
    Lines.clear();
}

// Has to answer for the same cases as ApplyToRect: unset sides mean no change and no extra pixels.
// The product is formed in 64 bits because two large int sides would overflow.
TDuvFilter::TWork TResizeFilter::Work(std::int64_t width, std::int64_t height) const
{
    if (width <= 0 || height <= 0 || Width <= 0 || Height <= 0) return {width, height, 0};
    return {Width, Height, std::int64_t{Width} * Height};
}

void TResizeFilter::FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify)
{
    TDuvFilter::FillEditor(builder, notify);
    // These limits apply to the editor's control only. ApplyToRect itself just requires values
    // above zero.
    builder.AddIntegerControl("Width", DuvMsgWidth, 0, 10000);
    builder.AddIntegerControl("Height", DuvMsgHeight, 0, 10000);
}

std::string TResizeFilter::Description() const
{
    return DuvMsgFilterResize;
}

void TResizeFilter::SetGalleryDefaults()
{
    Width = 50;
    Height = 50;
}

void TCropFilter::DeclareProperties(TPropertyDeclarer<TCropFilter>& p)
{
    p.Integer("Left", &TCropFilter::Left).Default(0);
    p.Integer("Top", &TCropFilter::Top).Default(0);
    p.Boolean("Smooth", &TCropFilter::Smooth).Default(false);
}

// Cuts out a part and scales it up or down to fill the picture, whose own size stays the same. It
// calls TDuvFilter's version directly, because the one in TResizeFilter would change the size.
void TCropFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty() || Width <= 0 || Height <= 0) return;
    // Exactly Width by Height pixels from (Left, Top); outside the picture is black.
    const QImage part = bitmap.copy(Left, Top, Width, Height).convertToFormat(bitmap.format());
    // Built at the picture's full size in RGB32; CopyPixels converts it to the picture's format
    // when writing it back.
    QImage filled(bitmap.width(), bitmap.height(), QImage::Format_RGB32);
    if (Smooth)
        ResampleBitmap(part, filled);
    else
        filled = Stretched(part, bitmap.width(), bitmap.height());
    // Copying into the existing picture instead of assigning a new one keeps its size, and its
    // memory too as long as the QImage data is not shared.
    CopyPixels(bitmap, filled, 0, 0);
}

TDuvFilter::TWork TCropFilter::Work(std::int64_t width, std::int64_t height) const
{
    // The part is copied at its own size before it fills the picture.
    if (width <= 0 || height <= 0 || Width <= 0 || Height <= 0) return {width, height, 0};
    // The picture keeps its size, yet the cut-out part may be far larger. A crop of 2000 x 2000 on
    // a 100 x 100 picture reports 100 x 100 with 4,000,000 pixels.
    return {width, height, std::int64_t{Width} * Height};
}

void TCropFilter::FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify)
{
    TResizeFilter::FillEditor(builder, notify);
    builder.AddIntegerControl("Left", DuvMsgLeft, 0, 10000);
    builder.AddIntegerControl("Top", DuvMsgTop, 0, 10000);
    builder.AddCheckBoxControl("Smooth", DuvMsgSmooth);
}

std::string TCropFilter::Description() const
{
    return DuvMsgFilterCrop;
}

// ---------------------------------------------------------------- flip, reverse, rotate, mirror

void TFlipFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    const TRect r = Clipped(rect, bitmap);
    // Swaps the top and bottom rows of the rectangle, moving inwards. Going only half way matters,
    // as a full pass would swap each row back; with five rows k is 0 and 1 and the middle row
    // stays.
    for (int k = 0; k < (r.Bottom - r.Top + 1) / 2; ++k)
        std::swap_ranges(Row(r.Top + k) + r.Left, Row(r.Top + k) + r.Right + 1, Row(r.Bottom - k) + r.Left);
}

std::string TFlipFilter::Description() const
{
    return DuvMsgFilterFlip;
}

void TReverseFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    const TRect r = Clipped(rect, bitmap);
    // Swaps pixels from both ends of each row towards the middle, so an odd width leaves the
    // centre column in place.
    for (int y = r.Top; y <= r.Bottom; ++y)
        for (int k = 0; k < (r.Right - r.Left + 1) / 2; ++k) std::swap(Row(y)[r.Left + k], Row(y)[r.Right - k]);
}

std::string TReverseFilter::Description() const
{
    return DuvMsgFilterReverse;
}

void TRotateFilter::DeclareProperties(TPropertyDeclarer<TRotateFilter>& p)
{
    p.Float("Angle", &TRotateFilter::Angle);
    p.Boolean("AutoSize", &TRotateFilter::AutoSize).Default(true);
    p.Color("BackColor", &TRotateFilter::BackColor).Default(clWhite);
}

namespace {
// Whole turns off, leaving 0 < angle <= 360 (a far-off angle would never finish by subtraction).
double WithinOneTurn(double angle)
{
    // 450 becomes 90 and 720 becomes 360. An angle of 360 or less, including zero and negative
    // ones, is returned as it is.
    return angle > 360 ? (std::fmod(angle, 360) == 0 ? 360 : std::fmod(angle, 360)) : angle;
}
}  // namespace

// Turns the whole picture clockwise for positive angles, without regard to the rectangle. The row
// table filled by the base call is what RotateBy reads the old pixels from, so it must stay valid
// until that returns.
void TRotateFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    // An infinite or NaN angle has no usable sine or cosine; the picture stays as it is.
    if (!std::isfinite(Angle)) return;
    // The reduced angle is stored back in the property, and RotateBy relies on it when it compares
    // with 90 and 270.
    Angle = WithinOneTurn(Angle);
    // A half turn equals a flip plus a reverse. Both swap pixels in place, so it is exact and
    // needs no second picture.
    if (Angle == 180) {
        ApplyFilterClass(TFlipFilter::StaticClass(), bitmap);
        ApplyFilterClass(TReverseFilter::StaticClass(), bitmap);
    } else if (Angle != 0) {
        RotateBy(bitmap);
    }
    // RotateBy replaces the picture, after which the old row addresses must not be used.
    Lines.clear();
}

namespace {
// The size of a picture of w x h turned by angle (0 < angle <= 360).
TSize TurnedSize(double angle, bool autoSize, int w, int h)
{
    // Quarter turns exchange the sides even when autoSize is off, which is why this test comes
    // first.
    if (angle == 90 || angle == 270) return {h, w};
    if (!autoSize) return {w, h};
    // Using 360 - angle gives the sine and cosine of the turn back from the new picture to the old
    // one, the direction in which RotateBy looks up pixels.
    const double a = (360 - angle) * std::numbers::pi / 180, s = std::sin(a), c = std::cos(a);
    // The sign makes both terms add up in size, giving |w*c| + |h*s| for the width and |w*s| +
    // |h*c| for the height. A 100 x 100 picture turned by 45 degrees gives 70.7 + 70.7, so 141
    // each way.
    const double sign = s * c > 0 ? 1 : -1;
    return {std::abs(Nearest(w * c + sign * h * s)), std::abs(Nearest(w * s + sign * h * c))};
}
}  // namespace

TDuvFilter::TWork TRotateFilter::Work(std::int64_t width, std::int64_t height) const
{
    // The upper limits allow the casts to int below; with such sizes or an angle that is not
    // finite, the size is reported unchanged.
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX || !std::isfinite(Angle)) return {width, height, 0};
    // Reduced into a local value, as this method is const and must not touch the property.
    // ApplyToRect makes the same reduction before it acts.
    const double angle = WithinOneTurn(Angle);
    // No turn at all, and the half turn done by swapping in place, need no extra picture.
    if (angle == 0 || angle == 180) return {width, height, 0};
    const TSize size = TurnedSize(angle, AutoSize, static_cast<int>(width), static_cast<int>(height));
    // The minimum of 1 matches what SameFormat does for the real picture.
    const std::int64_t w = std::max(1, size.cx), h = std::max(1, size.cy);
    return {w, h, w * h};
}

// Builds the turned picture from the current one and assigns it to bitmap. It needs this filter's
// row table for the old picture and an angle already reduced by ApplyToRect, which also clears the
// table afterwards.
void TRotateFilter::RotateBy(QImage& bitmap)
{
    const int w = bitmap.width(), h = bitmap.height();
    const double a = (360 - Angle) * std::numbers::pi / 180, s = std::sin(a), c = std::cos(a);
    const TSize size = TurnedSize(Angle, AutoSize, w, h);
    int nw = size.cx, nh = size.cy;
    QImage turned = SameFormat(bitmap, nw, nh);
    if (w > 1 && h > 1) {
        // No background colour means the uncovered corners become transparent, which takes a
        // format with an alpha channel. White needs no step of its own because SameFormat has
        // already filled the picture with it.
        if (BackColor == clNone) {
            turned = turned.convertToFormat(QImage::Format_ARGB32);
            turned.fill(Qt::transparent);
        } else if (BackColor != clWhite) {
            const TRGBQuad back = QuadOf(BackColor);
            turned.fill(QColor(back.Red, back.Green, back.Blue));
        }
    }
    // This plain filter serves only as a second row table, for writing into turned while the
    // filter's own table reads bitmap. It is prepared after filling and converting, since those
    // steps can move the pixels to other memory.
    TDuvFilter target;
    target.PrepareLines(turned);
    // The size is read back because SameFormat may have raised a side to 1.
    nw = turned.width();
    nh = turned.height();
    auto put = [&](int tx, int ty, int sx, int sy) { target.Row(ty)[tx] = Row(sy)[sx]; };
    if (Angle == 90 || Angle == 270) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // In a picture 4 wide and 3 high, the top-left pixel goes to column 2, row 0 at 90
                // degrees, the new top-right corner. At 270 degrees it goes to column 0, row 3,
                // the new bottom-left corner. No rounding is involved.
                if (Angle == 90)
                    put(h - 1 - y, x, x, y);
                else
                    put(y, w - 1 - x, x, y);
            }
    } else {
        // Goes through the target's pixels and looks up the source pixel for each. Moving source
        // pixels forward instead would leave gaps where rounding sends two of them to one place.
        for (int j = 0; j < nh; ++j) {
            const int v = j - nh / 2;
            for (int i = 0; i < nw; ++i) {
                const int u = i - nw / 2;
                // u and v are measured from the centre of the new picture; after the turn, half
                // the old size is added to get back to source coordinates.
                const int sx = Nearest(u * c - v * s + w / 2), sy = Nearest(u * s + v * c + h / 2);
                // Target pixels that fall outside the source keep the background.
                if (sx >= 0 && sx < w && sy >= 0 && sy < h) put(i, j, sx, sy);
            }
        }
    }
    bitmap = turned;
}

void TRotateFilter::FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify)
{
    TDuvFilter::FillEditor(builder, notify);
    builder.AddScrollControl("Angle", 0, 360);
    builder.AddColorControl("BackColor", DuvMsgBack);
    builder.AddCheckBoxControl("AutoSize", DuvMsgAutosize);
}

std::string TRotateFilter::Description() const
{
    return DuvMsgFilterRotate;
}

TMirrorFilter::TMirrorFilter(TCollection* collection) : TDuvFilter(collection)
{
    // The effect doubles the picture, so it is applied to the whole of it and not to a region.
    AllowRegion = false;
}

void TMirrorFilter::DeclareProperties(TPropertyDeclarer<TMirrorFilter>& p)
{
    p.Enum("Direction", &TMirrorFilter::Direction).Default(mdDown);
}

// Places the picture and its mirror image side by side or one above the other in a picture of
// twice the size. Direction names the side on which the mirror image appears.
void TMirrorFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    const int w = bitmap.width(), h = bitmap.height();
    const bool vertical = Direction == mdDown || Direction == mdUp;
    QImage doubled = SameFormat(bitmap, vertical ? w : 2 * w, vertical ? 2 * h : h);
    // A separate copy, because the flip or reverse works in place and the unchanged picture is
    // still needed for the other half.
    QImage mirrored = bitmap.copy();
    ApplyFilterClass(vertical ? TFlipFilter::StaticClass() : TReverseFilter::StaticClass(), mirrored);
    // Where the unchanged picture goes; the mirror image takes the other half.
    const bool unchangedFirst = Direction == mdDown || Direction == mdRight;
    // Offset of the second half. For mdDown the original goes to (0, 0) and the mirror image to
    // (0, h); for mdUp the two places are exchanged.
    const int dx = vertical ? 0 : w, dy = vertical ? h : 0;
    CopyPixels(doubled, bitmap, unchangedFirst ? 0 : dx, unchangedFirst ? 0 : dy);
    CopyPixels(doubled, mirrored, unchangedFirst ? dx : 0, unchangedFirst ? dy : 0);
    bitmap = doubled;
    // The table still refers to the picture before doubling.
    Lines.clear();
}

TDuvFilter::TWork TMirrorFilter::Work(std::int64_t width, std::int64_t height) const
{
    if (width <= 0 || height <= 0) return {width, height, 0};
    const bool vertical = Direction == mdDown || Direction == mdUp;
    // The doubled side depends on Direction, but the pixel count is twice the input either way.
    return {vertical ? width : 2 * width, vertical ? 2 * height : height, 2 * width * height};
}

void TMirrorFilter::FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify)
{
    TDuvFilter::FillEditor(builder, notify);
    builder.AddChoiceControl("Direction");
}

std::string TMirrorFilter::Description() const
{
    return DuvMsgFilterMirror;
}

// ---------------------------------------------------------------- tile and zoom

void TTileFilter::DeclareProperties(TPropertyDeclarer<TTileFilter>& p)
{
    p.Integer("NumCols", &TTileFilter::NumCols).Default(3);
    p.Integer("NumRows", &TTileFilter::NumRows).Default(3);
}

void TTileFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    // Counts below 1 are raised, and stored back in the properties, so that the divisions below
    // cannot divide by zero.
    NumCols = std::max(1, NumCols);
    NumRows = std::max(1, NumRows);
    const TRect r = Clipped(rect, bitmap);
    // Whole pixels only, taken from the distance between the edges. A picture 100 wide with three
    // columns gives 99 / 3 = 33, so the tiles cover columns 0 to 98 and column 99 keeps its old
    // pixels.
    const int tw = (r.Right - r.Left) / NumCols, th = (r.Bottom - r.Top) / NumRows;
    // More tiles than pixels along a side would give empty tiles; the picture is then left alone.
    if (tw < 1 || th < 1) return;
    // The scaled tile must be finished before the first paste, as pasting overwrites the picture
    // it is made from.
    const QImage tile = ResizedCopy(bitmap, tw, th);
    for (int row = 0; row < NumRows; ++row)
        for (int col = 0; col < NumCols; ++col) CopyPixels(bitmap, tile, tw * col, th * row);
}

void TTileFilter::FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify)
{
    TDuvFilter::FillEditor(builder, notify);
    builder.AddIntegerControl("NumCols", DuvMsgColumns, 1, 1000);
    builder.AddIntegerControl("NumRows", DuvMsgRows, 1, 1000);
}

std::string TTileFilter::Description() const
{
    return DuvMsgFilterTile;
}

void TZoomFilter::DeclareProperties(TPropertyDeclarer<TZoomFilter>& p)
{
    p.Float("Percent", &TZoomFilter::Percent);
    p.Boolean("Smooth", &TZoomFilter::Smooth).Default(false);
}

// Zooms by cropping an inner part and letting TCropFilter stretch it back to the full area, so the
// size does not change.
void TZoomFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    const TRect r = Clipped(rect, bitmap);
    const int w = r.Right - r.Left + 1, h = r.Bottom - r.Top + 1;
    if (w < 1 || h < 1) return;
    // The margin cut from each side is half of Percent. For a width of 200 and 50 percent it is
    // 50, leaving 100 columns that are stretched to 200. A negative Percent gives negative
    // margins, so the crop reaches past the edges and the picture shrinks. The clamp keeps huge
    // values within the int range.
    const int mx = Nearest(std::clamp(w * Percent * 0.005, -1.0 * w, 1.0 * w));
    const int my = Nearest(std::clamp(h * Percent * 0.005, -1.0 * h, 1.0 * h));
    TCropFilter crop;
    // At 100 percent nothing would be left, and the crop does nothing with a size of zero, so at
    // least one pixel remains.
    crop.Width = std::max(1, w - 2 * mx);
    crop.Height = std::max(1, h - 2 * my);
    crop.Smooth = Smooth;
    // When the rectangle is the whole picture, the crop can work on it directly without a second
    // copy.
    if (bitmap.width() == w && bitmap.height() == h) {
        crop.Left = r.Left + mx;
        crop.Top = r.Top + my;
        crop.Apply(bitmap);
        return;
    }
    // For a smaller region the crop runs on a copy of just that part, because it fills whatever
    // picture it is given. The result is pasted back where the part came from.
    QImage work = bitmap.copy(r.Left, r.Top, w, h);
    crop.Left = mx;
    crop.Top = my;
    crop.Apply(work);
    CopyPixels(bitmap, work, r.Left, r.Top);
}

void TZoomFilter::FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify)
{
    TDuvFilter::FillEditor(builder, notify);
    builder.AddScrollControl("Percent", 0, 100);
    builder.AddCheckBoxControl("Smooth", DuvMsgSmooth);
}

std::string TZoomFilter::Description() const
{
    return DuvMsgFilterZoom;
}

// ---------------------------------------------------------------- invert and grey

void TInvertFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    // 255 - v stays within 0 to 255, so no clamp is needed.
    ForEachChannel(*this, Clipped(rect, bitmap), [](int v) { return static_cast<std::uint8_t>(255 - v); });
}

std::string TInvertFilter::Description() const
{
    return DuvMsgFilterInvert;
}

void TGrayScaleFilter::DeclareProperties(TPropertyDeclarer<TGrayScaleFilter>& p)
{
    p.Enum("Method", &TGrayScaleFilter::Method).Default(gmSimple);
}

namespace {
// Reduces a pixel to one grey level. Pure red (255, 0, 0) gives 76 for gmEye, 87 for gmEye2, 127
// for gmLight and 85 for gmSimple.
int GreyOf(TGrayMethod method, const TRGBQuad& p)
{
    switch (method) {
    case gmEye:
        return Nearest(0.299 * p.Red + 0.587 * p.Green + 0.114 * p.Blue);
    case gmEye2:
        // The weights add up to 32, so shifting by 5 bits divides by their sum and white stays
        // 255.
        return (11 * p.Red + 16 * p.Green + 5 * p.Blue) >> 5;
    case gmLight:
        return (std::max({p.Red, p.Green, p.Blue}) + std::min({p.Red, p.Green, p.Blue})) >> 1;
    // Leaves the switch for the plain average below, which also serves a value that matches none
    // of the cases.
    case gmSimple:
        break;
    }
    return (p.Blue + p.Green + p.Red) / 3;
}
}  // namespace

void TGrayScaleFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    ForEachPixel(*this, Clipped(rect, bitmap), [this](TRGBQuad& p) { SetGrey(p, GreyOf(Method, p)); });
}

void TGrayScaleFilter::FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify)
{
    TDuvFilter::FillEditor(builder, notify);
    builder.AddChoiceControl("Method");
}

std::string TGrayScaleFilter::Description() const
{
    return DuvMsgFilterGrayScale;
}

// ---------------------------------------------------------------- amount filters

void TAmountFilter::DeclareProperties(TPropertyDeclarer<TAmountFilter>& p)
{
    p.Integer("Amount", &TAmountFilter::Amount).Default(5);
    p.Boolean("Percent", &TAmountFilter::Percent).Default(true);
}

// Lower end of the Amount scroll bar. It depends on Percent, so it has to be asked again whenever
// that changes.
int TAmountFilter::ScrollMin() const
{
    if (OnlyPositive) return 0;
    return Percent ? -100 : -255;
}

int TAmountFilter::ScrollMax() const
{
    return Percent ? 100 : 255;
}

// Gives the existing scroll bar the range that fits the current Percent setting. There is none
// until FillEditor has run, hence the test.
void TAmountFilter::ResetScroll()
{
    if (scroll_) scroll_->SetRange(ScrollMin(), ScrollMax());
}

void TAmountFilter::FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify)
{
    TDuvFilter::FillEditor(builder, notify);
    // The control is remembered so that ResetScroll can change its range later; it must still
    // exist when that happens.
    scroll_ = builder.AddScrollControl("Amount", ScrollMin(), ScrollMax());
    // The callback holds this filter's address, so the filter has to outlive the check box.
    builder.AddCheckBoxControl("Percent", DuvMsgPercent, [this] { ResetScroll(); });
}

TMosaicFilter::TMosaicFilter(TCollection* collection) : TAmountFilter(collection)
{
    // Blocks of 8 pixels by default. These values match the defaults declared in DeclareProperties
    // and should be changed together with them.
    Amount = 8;
    Percent = false;
    OnlyPositive = true;
}

void TMosaicFilter::DeclareProperties(TPropertyDeclarer<TMosaicFilter>& p)
{
    p.Integer("Amount", &TMosaicFilter::Amount).Default(8);
    p.Boolean("Percent", &TMosaicFilter::Percent).Default(false);
}

void TMosaicFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    // BlockSpans would never finish with a block size of 0, so amounts below 1 stop here.
    if (LinesEmpty() || Amount < 1) return;
    const TRect r = Clipped(rect, bitmap);
    // With Percent set, the block is a share of the shorter side: an extent of 200 at 10 percent
    // gives blocks of 20 pixels. Small shares are raised to one pixel.
    const int size = Percent ? std::max(1, Nearest(static_cast<double>(std::min(r.Right - r.Left, r.Bottom - r.Top)) * Amount * 0.01)) : Amount;
    for (auto [top, bottom] : BlockSpans(r.Top, r.Bottom, size))
        for (auto [left, right] : BlockSpans(r.Left, r.Right, size)) MeanBlock(left, top, right, bottom);
}

// Replaces a block by its average colour in two passes: the first sums each channel, the second
// writes the mean. The bounds are inclusive and must come from a clipped rectangle that holds at
// least one pixel.
void TMosaicFilter::MeanBlock(int left, int top, int right, int bottom)
{
    const TRect block{left, top, right, bottom};
    long long blue = 0, green = 0, red = 0;
    ForEachPixel(*this, block, [&](const TRGBQuad& p) {
        blue += p.Blue;
        green += p.Green;
        red += p.Red;
    });
    // The pixel count is multiplied as double, so a large block cannot overflow an int.
    const double share = 1.0 / ((right - left + 1) * static_cast<double>(bottom - top + 1));
    const TRGBQuad mean{Clamp255(Rnd(blue * share)), Clamp255(Rnd(green * share)), Clamp255(Rnd(red * share)), 0};
    // The zero alpha in mean is not used; each pixel keeps its own.
    ForEachPixel(*this, block, [&mean](TRGBQuad& p) { p = {mean.Blue, mean.Green, mean.Red, p.Alpha}; });
}

std::string TMosaicFilter::Description() const
{
    return DuvMsgFilterMosaic;
}

void TBrightnessFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty() || Amount == 0) return;
    // With Percent set, Amount is a share of the full range: 20 percent adds 51 to each channel.
    // Kept as long long so that adding a channel to an extreme Amount cannot overflow.
    const long long offset = Percent ? Nearest(static_cast<double>(Amount * 0.01f) * 255) : Amount;
    ForEachChannel(*this, Clipped(rect, bitmap), [offset](int v) { return Clamp255(v + offset); });
}

std::string TBrightnessFilter::Description() const
{
    return DuvMsgFilterBrightness;
}

// Pushes channels away from the middle value 128 for a positive Amount and towards it for a
// negative one. 128 itself does not move.
void TContrastFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    const double factor = Amount * 0.01f;
    const int amount = Amount;
    const bool percent = Percent;
    ForEachChannel(*this, Clipped(rect, bitmap), [=](int v) {
        // With Percent set the weight grows with the channel's own value. At 50 percent, 200 has
        // weight 100 and gains 100 * 72 / 256 = 28, giving 228, while 100 has weight 50 and drops
        // by 5 to 95.
        const long long weight = percent ? Nearest(v * factor) : amount;
        return Clamp255(v + weight * (v - 128) / 256);
    });
}

std::string TContrastFilter::Description() const
{
    return DuvMsgFilterContrast;
}

TGammaCorrectionFilter::TGammaCorrectionFilter(TCollection* collection) : TAmountFilter(collection)
{
    Amount = 70;
    OnlyPositive = true;
}

void TGammaCorrectionFilter::DeclareProperties(TPropertyDeclarer<TGammaCorrectionFilter>& p)
{
    p.Integer("Amount", &TGammaCorrectionFilter::Amount).Default(70);
}

void TGammaCorrectionFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    // The sign of Amount does not count, and the lower limit of 0.001 keeps the division by gamma
    // below from dividing by zero. The default of 70 means a gamma of 0.7 with Percent set.
    const double gamma = std::max(0.001, Percent ? std::abs(Amount * 0.01) : std::abs(Amount / 255.0));
    std::uint8_t table[256] = {0};
    // Raises each level to the power 1 / gamma once, so the pixels need only a lookup. Entry 0 is
    // skipped because log(0) is minus infinity, and it stays 0. With gamma 0.7, level 128 becomes
    // 95; a gamma below 1 darkens and one above 1 brightens.
    for (int i = 1; i < 256; ++i) table[i] = Clamp255(Nearest(std::exp(std::log(i / 255.0) / gamma) * 255));
    ForEachChannel(*this, Clipped(rect, bitmap), [&table](int v) { return table[v]; });
}

std::string TGammaCorrectionFilter::Description() const
{
    return DuvMsgFilterGamma;
}

// ---------------------------------------------------------------- colour filters

void TColorFilter::DeclareProperties(TPropertyDeclarer<TColorFilter>& p)
{
    p.Integer("Blue", &TColorFilter::Blue).Default(0);
    p.Integer("Green", &TColorFilter::Green).Default(0);
    p.Integer("Red", &TColorFilter::Red).Default(0);
}

void TColorFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty() || (Red == 0 && Green == 0 && Blue == 0)) return;
    ForEachPixel(*this, Clipped(rect, bitmap), [this](TRGBQuad& p) {
        // Widened before adding, since a parameter near the int limits plus a channel would
        // overflow.
        p.Blue = Clamp255(p.Blue + static_cast<long long>(Blue));
        p.Green = Clamp255(p.Green + static_cast<long long>(Green));
        p.Red = Clamp255(p.Red + static_cast<long long>(Red));
    });
}

void TColorFilter::FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify)
{
    TDuvFilter::FillEditor(builder, notify);
    for (const char* name : {"Red", "Green", "Blue"}) builder.AddScrollControl(name, -255, 255);
}

std::string TColorFilter::Description() const
{
    return DuvMsgFilterColor;
}

void TColorReplaceFilter::DeclareProperties(TPropertyDeclarer<TColorReplaceFilter>& p)
{
    p.Integer("ToValue", &TColorReplaceFilter::ToValue).Default(0);
    p.Integer("FromValue", &TColorReplaceFilter::FromValue).Default(0);
    p.Enum("Method", &TColorReplaceFilter::Method).Default(cmHue);
    p.Color("Color", &TColorReplaceFilter::Color).Default(clWhite);
}

void TColorReplaceFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    const TRGBQuad replacement = QuadOf(Color);
    ForEachPixel(*this, Clipped(rect, bitmap), [&](TRGBQuad& p) {
        const THLS hls = ChannelsToHLS(p.Red, p.Green, p.Blue);
        // Method chooses which of the three values is compared. ChannelsToHLS gives greys the hue
        // 160, so a hue range that includes 160 replaces greys as well.
        const int value = Method == cmHue ? hls.Hue : Method == cmLum ? hls.Luminance : hls.Saturation;
        // Both ends belong to the range, and a FromValue above ToValue matches nothing. The pixel
        // keeps its own alpha.
        if (value >= FromValue && value <= ToValue) p = {replacement.Blue, replacement.Green, replacement.Red, p.Alpha};
    });
}

void TColorReplaceFilter::FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify)
{
    TDuvFilter::FillEditor(builder, notify);
    builder.AddChoiceControl("Method");
    builder.AddScrollControl("FromValue", 0, 255);
    builder.AddScrollControl("ToValue", 0, 255);
    builder.AddColorControl("Color", DuvMsgFilterColor);
}

std::string TColorReplaceFilter::Description() const
{
    return DuvMsgFilterColorReplacer;
}

void THueLumSatFilter::DeclareProperties(TPropertyDeclarer<THueLumSatFilter>& p)
{
    p.Integer("Hue", &THueLumSatFilter::Hue).Default(0);
    p.Integer("Luminance", &THueLumSatFilter::Luminance).Default(0);
    p.Integer("Saturation", &THueLumSatFilter::Saturation).Default(0);
}

void THueLumSatFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    // With nothing to shift the pixels are left untouched, which avoids the rounding of a
    // conversion to HLS and back.
    if (LinesEmpty() || (Hue == 0 && Luminance == 0 && Saturation == 0)) return;
    // A part with no shift passes through unchanged; a shifted one is held within 0 to 255. The
    // hue therefore stops at the end and does not wrap here: 200 + 100 gives 255.
    auto shifted = [](int value, int amount) { return amount == 0 ? value : Clamp255(static_cast<long long>(value) + amount); };
    ForEachPixel(*this, Clipped(rect, bitmap), [&](TRGBQuad& p) {
        const THLS hls = ChannelsToHLS(p.Red, p.Green, p.Blue);
        const TRGBQuad q = QuadOf(ColorFromHLS(shifted(hls.Hue, Hue), shifted(hls.Luminance, Luminance),
                                               shifted(hls.Saturation, Saturation)));
        p = {q.Blue, q.Green, q.Red, p.Alpha};
    });
}

void THueLumSatFilter::FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify)
{
    TDuvFilter::FillEditor(builder, notify);
    for (const char* name : {"Hue", "Luminance", "Saturation"}) builder.AddScrollControl(name, -255, 255);
}

std::string THueLumSatFilter::Description() const
{
    return DuvMsgFilterHueLumSat;
}

void TSepiaFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    ForEachPixel(*this, Clipped(rect, bitmap), [](TRGBQuad& p) {
        // All three channels are saved first, because each result needs the original values and
        // the pixel is overwritten line by line.
        const double r = p.Red, g = p.Green, b = p.Blue;
        // The weights for red add up to 1.351 and those for green to 1.203, so bright pixels pass
        // 255 and need the clamp. White becomes red 255, green 255, blue 239.
        p.Red = Clamp255(Rnd(0.393 * r + 0.769 * g + 0.189 * b));
        p.Green = Clamp255(Rnd(0.349 * r + 0.686 * g + 0.168 * b));
        p.Blue = Clamp255(Rnd(0.272 * r + 0.534 * g + 0.131 * b));
    });
}

std::string TSepiaFilter::Description() const
{
    return DuvMsgFilterSepia;
}

// ---------------------------------------------------------------- fixed kernels

TSharpenFilter::TSharpenFilter(TCollection* collection) : TConvolveFilter(collection)
{
    // Eight neighbours at -0.125 and a centre of 2 add up to 1, so evenly coloured areas keep
    // their level while differences from the neighbours are strengthened.
    std::fill(std::begin(Weights), std::end(Weights), -0.125f);
    Weights[4] = 2.0f;
}

std::string TSharpenFilter::Description() const
{
    return DuvMsgFilterSharpen;
}

TEmbossFilter::TEmbossFilter(TCollection* collection) : TConvolveFilter(collection)
{
    // The pixel and its right neighbour count positive, those above, to the left and below count
    // negative, and the corners are left out. The weights add up to -1.
    const float weights[9] = {0, -1, 0, -1, 1, 1, 0, -1, 0};
    std::copy(std::begin(weights), std::end(weights), Weights);
}

std::string TEmbossFilter::Description() const
{
    return DuvMsgFilterEmboss;
}

TSoftenFilter::TSoftenFilter(TCollection* collection) : TConvolveFilter(collection)
{
    // Equal weight for the pixel and its neighbours to the right, below and diagonally below
    // right: a 2 x 2 block, with weights adding up to 4.
    const float weights[9] = {0, 0, 0, 0, 1, 1, 0, 1, 1};
    std::copy(std::begin(weights), std::end(weights), Weights);
}

std::string TSoftenFilter::Description() const
{
    return DuvMsgAntialias;
}

// ---------------------------------------------------------------- bevel, equalize, sobel

void TBevelFilter::DeclareProperties(TPropertyDeclarer<TBevelFilter>& p)
{
    p.Integer("Bright", &TBevelFilter::Bright).Default(64);
    p.Integer("Size", &TBevelFilter::Size).Default(15);
}

// Draws a raised frame as nested rings, lighter at the top and left and darker at the bottom and
// right. Bright is the strength and Size the number of rings.
void TBevelFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    const TRect r = Clipped(rect, bitmap);
    const long long bright = Bright;
    // Each function limits only the end it moves towards, so Bright is expected to be zero or
    // more; the editor offers 1 to 255.
    auto lighten = [bright](int v) { return static_cast<std::uint8_t>(std::min<long long>(255, v + bright)); };
    auto darken = [bright](int v) { return static_cast<std::uint8_t>(std::max<long long>(0, v - bright)); };
    // Rings beyond half the longer side would have nothing left to draw. A rectangle 100 wide and
    // 40 high allows at most 49, so a Size of 15 is used as it is.
    const int depth = std::min(Size, std::max((r.Bottom - r.Top) / 2, (r.Right - r.Left) / 2));
    for (int k = 0; k < depth; ++k) {
        // Rows and columns each stop at half of their own side, so opposite edges do not cross
        // when the rectangle is much longer one way.
        if (k < (r.Bottom - r.Top) / 2) {
            ForEachChannel(*this, {r.Left + k, r.Top + k, r.Right - k, r.Top + k}, lighten);
            ForEachChannel(*this, {r.Left + k, r.Bottom - k, r.Right - k, r.Bottom - k}, darken);
        }
        if (k < (r.Right - r.Left) / 2) {
            // Starting one row lower keeps the top corners, already changed with the top row, from
            // being changed twice.
            ForEachChannel(*this, {r.Left + k, r.Top + k + 1, r.Left + k, r.Bottom - k}, lighten);
            ForEachChannel(*this, {r.Right - k, r.Top + k + 1, r.Right - k, r.Bottom - k}, darken);
        }
    }
}

void TBevelFilter::FillEditor(IFilterControlBuilder& builder, const TChangeHandler& notify)
{
    TDuvFilter::FillEditor(builder, notify);
    builder.AddScrollControl("Bright", 1, 255);
    builder.AddScrollControl("Size", 1, 1000);
}

std::string TBevelFilter::Description() const
{
    return DuvMsgFilterBevel;
}

// Stretches each channel so that its lowest value becomes 0 and its highest 255. One pass finds
// the limits and a second applies them.
void TEqualizeFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    const TRect c = Clipped(rect, bitmap);
    // The outermost pixels are neither measured nor changed, so a rectangle less than three pixels
    // wide or high has nothing to work on.
    const TRect inner{c.Left + 1, c.Top + 1, c.Right - 1, c.Bottom - 1};
    if (inner.Right < inner.Left || inner.Bottom < inner.Top) return;
    // Each limit starts at the opposite end, so the first pixel replaces both.
    int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    ForEachPixel(*this, inner, [&](const TRGBQuad& p) {
        const int v[3] = {p.Blue, p.Green, p.Red};
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], v[k]);
            high[k] = std::max(high[k], v[k]);
        }
    });
    // The channels already span the full range, and stretching would change nothing.
    if (low[0] == 0 && low[1] == 0 && low[2] == 0 && high[0] == 255 && high[1] == 255 && high[2] == 255) return;
    float factor[3];
    // A channel with a single value would divide by zero; its factor is 0 instead, so it comes out
    // as 0. With limits 50 and 150 the factor is 2.55, and a value of 90 becomes 40 * 2.55 = 102.
    for (int k = 0; k < 3; ++k) factor[k] = high[k] == low[k] ? 0.0f : 255.0f / static_cast<float>(high[k] - low[k]);
    auto stretch = [&](std::uint8_t& v, int k) { v = Clamp255(Rnd((v - low[k]) * static_cast<double>(factor[k]))); };
    ForEachPixel(*this, inner, [&](TRGBQuad& p) {
        stretch(p.Blue, 0);
        stretch(p.Green, 1);
        stretch(p.Red, 2);
    });
}

std::string TEqualizeFilter::Description() const
{
    return DuvMsgFilterEqualize;
}

// Shows edges as bright lines on black by measuring how strongly the grey level changes across
// each pixel's neighbours. The outermost pixels of the rectangle are not changed.
void TSobelFilter::ApplyToRect(QImage& bitmap, const TRect& rect)
{
    TDuvFilter::ApplyToRect(bitmap, rect);
    if (LinesEmpty()) return;
    const TRect c = Clipped(rect, bitmap);
    const int w = c.Right - c.Left + 1, h = c.Bottom - c.Top + 1;
    // Each result needs a neighbour on every side, so anything below 3 x 3 is left as it is.
    if (w < 3 || h < 3) return;
    // The grey levels are collected before anything is written, as otherwise pixels already turned
    // into edge values would serve as neighbours. Cells on the rim are not filled and count as 0.
    std::vector<int> grey(static_cast<std::size_t>(w) * h, 0);
    auto at = [&grey, w](int x, int y) -> int& { return grey[static_cast<std::size_t>(y) * w + x]; };
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const TRGBQuad& p = Row(c.Top + y)[c.Left + x];
            at(x, y) = (p.Blue + p.Green + p.Red) / 3;
        }
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            // Left column minus right column, with the middle row counted twice; gy below does the
            // same for the rows above and below. On an even area away from the rim both are 0.
            const int gx = at(x - 1, y - 1) + 2 * at(x - 1, y) + at(x - 1, y + 1) - at(x + 1, y - 1) -
                           2 * at(x + 1, y) - at(x + 1, y + 1);
            const int gy = at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1) - at(x - 1, y + 1) -
                           2 * at(x, y + 1) - at(x + 1, y + 1);
            // The two slopes are added by size and capped. A vertical edge with a step of 10 gives
            // 4 * 10 = 40, and a step of 64 or more reaches 255.
            SetGrey(Row(c.Top + y)[c.Left + x], std::min(255, std::abs(gx) + std::abs(gy)));
        }
}

std::string TSobelFilter::Description() const
{
    return DuvMsgFilterSobel;
}

// ---------------------------------------------------------------- module

namespace {
// The classes to register, in the order in which the filter list will name them. A new filter
// class has to be added here to be listed and found by streams. The list is built on the first
// call.
const std::vector<const TClassInfo*>& ConcreteFilterClasses()
{
    static const std::vector<const TClassInfo*> classes = {
        &TInvertFilter::StaticClass(),     &TGrayScaleFilter::StaticClass(),
        &TMosaicFilter::StaticClass(),     &TFlipFilter::StaticClass(),
        &TReverseFilter::StaticClass(),    &TBrightnessFilter::StaticClass(),
        &TContrastFilter::StaticClass(),   &TColorFilter::StaticClass(),
        &TColorReplaceFilter::StaticClass(), &THueLumSatFilter::StaticClass(),
        &TBlurFilter::StaticClass(),       &TSharpenFilter::StaticClass(),
        &TGammaCorrectionFilter::StaticClass(), &TEmbossFilter::StaticClass(),
        &TSoftenFilter::StaticClass(),     &TCropFilter::StaticClass(),
        &TResizeFilter::StaticClass(),     &TRotateFilter::StaticClass(),
        &TMirrorFilter::StaticClass(),     &TTileFilter::StaticClass(),
        &TBevelFilter::StaticClass(),      &TEqualizeFilter::StaticClass(),
        &TZoomFilter::StaticClass(),       &TSobelFilter::StaticClass(),
        &TSepiaFilter::StaticClass(),
    };
    return classes;
}
}  // namespace

void DuvFiltersInitialization()
{
    RegisterFilterClasses(ConcreteFilterClasses());
    // Gradient code reaches RotateGradientBitmap through this pointer, so it is set only between
    // initialization and finalization.
    GradientRotateHook = &RotateGradientBitmap;
}

// Undoes the initialization. The whole class list is freed, including classes that other code has
// registered, so nothing should look up filters by name afterwards.
void DuvFiltersFinalization()
{
    GradientRotateHook = nullptr;
    FreeFilterClassList();
}
