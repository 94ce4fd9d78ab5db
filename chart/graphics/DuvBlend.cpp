#include "chart/graphics/DuvBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include <QPainter>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/graphics/CanvasHelpers.h"
#include "platform/core/NumText.h"

namespace {
int ByteOf(QRgb pixel, int k) { return static_cast<int>((pixel >> (8 * k)) & 0xFF); }

QRgb FromBytes(const int bytes[3])
{
    return 0xFF000000u | static_cast<QRgb>(bytes[0]) | (static_cast<QRgb>(bytes[1]) << 8) |
           (static_cast<QRgb>(bytes[2]) << 16);
}

QImage As32(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}
}  // namespace

// ---------------------------------------------------------------- blend object

TDuvBitmapBlend::TDuvBitmapBlend(TDuvCanvas& canvas, const TRect& rect) : TDuvBlend(canvas, rect)
{
    SetRectangle(rect);
}

void TDuvBitmapBlend::SetRectangle(const TRect& rect)
{
    TRect r = OrientRect(rect);
    // A part drawn through a transform (a sliding legend) lands elsewhere on the picture: the
    // background is taken from where the drawing goes.
    if (const QPainter* painter = Canvas().ReferenceCanvas(); painter && painter->isActive()) {
        const QTransform& device = painter->deviceTransform();
        if (!device.isIdentity()) {
            const QRect mapped = device.mapRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)));
            r = {mapped.left(), mapped.top(), mapped.right() + 1, mapped.bottom() + 1};
        }
    }
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::max(r.Right, 0);
    r.Bottom = std::max(r.Bottom, 0);
    if (r.Right - r.Left <= 0) r.Right = r.Left + 1;
    if (r.Bottom - r.Top <= 0) r.Bottom = r.Top + 1;
    const TRect& bounds = Canvas().Bounds;
    r.Right = std::min(r.Right, bounds.Right);
    r.Bottom = std::min(r.Bottom, bounds.Bottom);
    StoreRectangle(r);
    valid_ = r.Right > r.Left && r.Bottom > r.Top;
    if (!valid_) return;
    const QImage* image = Canvas().DrawingImage();
    background_ = image ? image->copy(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top) : QImage();
}

void TDuvBitmapBlend::BlendOnto(int transparency)
{
    if (Canvas().Metafiling || !valid_ || background_.isNull()) return;
    QImage* image = Canvas().DrawingImage();
    if (!image) return;
    BlendBitmaps(background_, *image, Rectangle().Left, Rectangle().Top, nullptr, 100 - transparency);
}

// ---------------------------------------------------------------- pixel mixing

namespace {
// Under an active painter the image keeps the data the painter draws on: a detach would part them.
uchar* WritableLine(QImage& image, int y)
{
    return image.paintingActive() ? const_cast<uchar*>(image.constScanLine(y)) : image.scanLine(y);
}

// Writes a premultiplied part back at (x, y) in the destination's own format.
void PutBack(const QImage& part, QImage& destination, int x, int y)
{
    const QImage converted = part.convertToFormat(destination.format(), destination.colorTable());
    const int depth = destination.depth();
    for (int r = 0; r < converted.height(); ++r) {
        if (depth % 8 == 0) {
            const int bytes = depth / 8;
            std::memcpy(WritableLine(destination, y + r) + x * bytes, converted.constScanLine(r),
                        static_cast<std::size_t>(converted.width() * bytes));
        } else {
            for (int c = 0; c < converted.width(); ++c) destination.setPixel(x + c, y + r, converted.pixelIndex(c, r));
        }
    }
}

// Premultiplied pixels mix in all four bytes, the alpha too: mixing premultiplied colours is
// what drawing with the opacity over the saved background gives.
template <class TLine>
void MixPremultiplied(const QImage& s, const QImage* m, int f, int w, int h, const TLine& line)
{
    for (int r = 0; r < h; ++r) {
        QRgb* d = line(r);
        const auto* sr = reinterpret_cast<const QRgb*>(s.constScanLine(r));
        const auto* mr = m ? reinterpret_cast<const QRgb*>(m->constScanLine(r)) : nullptr;
        for (int c = 0; c < w; ++c) {
            QRgb dp = d[c];
            if ((dp & 0xFFFFFF) == 0xFFFFFF) dp = 0xFFFEFFFF;  // pure white loses a step of red
            int bytes[4];
            for (int k = 0; k < 4; ++k) {
                const int weight = !mr ? f : k < 3 ? ByteOf(mr[c], k) : std::max({ByteOf(mr[c], 0), ByteOf(mr[c], 1), ByteOf(mr[c], 2)});
                const int dk = ByteOf(dp, k);
                bytes[k] = dk + ((ByteOf(sr[c], k) - dk) * weight >> 8);
            }
            // Channels mixed by different mask bytes may overtake the alpha.
            for (int k = 0; k < 3; ++k) bytes[k] = std::min(bytes[k], bytes[3]);
            d[c] = static_cast<QRgb>(bytes[0]) | (static_cast<QRgb>(bytes[1]) << 8) | (static_cast<QRgb>(bytes[2]) << 16) |
                   (static_cast<QRgb>(bytes[3]) << 24);
        }
    }
}
#if defined(__SSE2__)
// The RGB32 mix below, four pixels a step, for 0 <= f <= 256; answers how many pixels it mixed
// (the rest is left to the loop that follows).
int MixRow32(const QRgb* source, QRgb* destination, int w, int f)
{
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF), white = _mm_set1_epi32(static_cast<int>(0xFFFEFFFFu));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u)), zero = _mm_setzero_si128();
    const __m128i weight = _mm_set1_epi16(static_cast<short>(f));
    // d + ((s - d) * f >> 8) in 16-bit lanes: the 32-bit product's bits 8..23 are its shifted
    // value, which lies in -255 .. 255.
    const auto mix = [&](__m128i d, __m128i s) {
        const __m128i delta = _mm_sub_epi16(s, d);
        const __m128i low = _mm_mullo_epi16(delta, weight), high = _mm_mulhi_epi16(delta, weight);
        return _mm_add_epi16(d, _mm_or_si128(_mm_srli_epi16(low, 8), _mm_slli_epi16(high, 8)));
    };
    int c = 0;
    for (; c + 4 <= w; c += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + c));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + c));
        // Pure white loses a step of red.
        const __m128i isWhite = _mm_cmpeq_epi32(_mm_and_si128(d, colour), colour);
        d = _mm_or_si128(_mm_andnot_si128(isWhite, d), _mm_and_si128(isWhite, white));
        const __m128i lo = mix(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
        const __m128i hi = mix(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + c), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
    return c;
}
#else
int MixRow32(const QRgb*, QRgb*, int, int) { return 0; }
#endif
}  // namespace

void BlendBitmaps(const QImage& source, QImage& destination, int x, int y, const QImage* mask, int percent)
{
    x = std::max(x, 0);
    y = std::max(y, 0);
    const int w = std::min(source.width(), destination.width() - x);
    const int h = std::min(source.height(), destination.height() - y);
    if (w < 1 || h < 1) return;
    const int f = 256 - RndToInt(percent * 2.56);
    // The destination is mixed in its own format, never replaced: a painter may still draw on it.
    if (destination.format() != QImage::Format_RGB32) {
        const QImage s = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage m = mask ? As32(*mask) : QImage();
        const QImage* mp = mask ? &m : nullptr;
        if (destination.format() == QImage::Format_ARGB32_Premultiplied) {
            MixPremultiplied(s, mp, f, w, h,
                             [&](int r) { return reinterpret_cast<QRgb*>(WritableLine(destination, y + r)) + x; });
            return;
        }
        QImage part = destination.copy(x, y, w, h).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        MixPremultiplied(s, mp, f, w, h, [&](int r) { return reinterpret_cast<QRgb*>(part.scanLine(r)); });
        PutBack(part, destination, x, y);
        return;
    }
    const QImage s = As32(source);
    const QImage m = mask ? As32(*mask) : QImage();
    for (int r = 0; r < h; ++r) {
        auto* d = reinterpret_cast<QRgb*>(WritableLine(destination, y + r)) + x;
        const auto* sr = reinterpret_cast<const QRgb*>(s.constScanLine(r));
        const auto* mr = mask ? reinterpret_cast<const QRgb*>(m.constScanLine(r)) : nullptr;
        const int c0 = mr || f < 0 || f > 256 ? 0 : MixRow32(sr, d, w, f);
        for (int c = c0; c < w; ++c) {
            QRgb dp = d[c];
            if ((dp & 0xFFFFFF) == 0xFFFFFF) dp = 0xFFFEFFFF;  // pure white loses a step of red
            int bytes[3];
            for (int k = 0; k < 3; ++k) {
                const int dk = ByteOf(dp, k), weight = mr ? ByteOf(mr[c], k) : f;
                bytes[k] = dk + ((ByteOf(sr[c], k) - dk) * weight >> 8);
            }
            d[c] = FromBytes(bytes);
        }
    }
}

// ---------------------------------------------------------------- resampling

double TriangleKernel(double x)
{
    x = std::abs(x);
    return x < 1 ? 1 - x : 0;
}

double LanczosKernel(double x)
{
    if (x == 0) return 1;
    x = std::abs(x);
    if (x >= 3) return 0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px * std::sin(px / 3) / (px / 3);
}

namespace {
// Scale of an axis; an axis of one pixel on either side averages (or repeats) instead.
float AxisScale(int n, int length)
{
    if (n > 1 && length > 1) return static_cast<float>(n - 1) / static_cast<float>(length - 1);
    return static_cast<float>(n) / static_cast<float>(length);
}

int Mirror(int j, int length)
{
    if (j < 0) return std::min(-j, length - 1);
    if (j < length) return j;
    return std::max(2 * length - 1 - j, 0);
}
}  // namespace

namespace {
// Rounded kernel weights rarely add up to exactly 1 (and a kernel cut off at the window's edge
// may miss by much): brought to a sum of 1024 so a flat picture keeps its colour. A list that
// already adds up to 1024 stays as it is.
void NormaliseWeights(std::vector<TContributor>& contributors, int nearest)
{
    long total = 0;
    for (const TContributor& c : contributors) total += c.Weight;
    if (total == 1024) return;
    if (total <= 0) {
        contributors = {{nearest, 1024}};
        return;
    }
    long sum = 0;
    for (TContributor& c : contributors) sum += c.Weight = static_cast<int>(std::lround(c.Weight * 1024.0 / total));
    auto largest = std::max_element(contributors.begin(), contributors.end(),
                                    [](const TContributor& a, const TContributor& b) { return a.Weight < b.Weight; });
    largest->Weight += static_cast<int>(1024 - sum);
}
}  // namespace

TContributorList ResampleContributors(int n, int length, double (*kernel)(double), double support, int first,
                                      int count)
{
    if (count < 0) count = n - first;
    TContributorList list(static_cast<std::size_t>(std::max(count, 0)));
    if (length == 1) {
        for (auto& entry : list) entry.push_back({0, 1024});
        return list;
    }
    const double s = AxisScale(n, length);
    const double d = support / s, e = s >= 1 ? 1024 : 1024 * s;
    // A single destination position samples the middle of the source and averages the whole axis.
    const double offset = n == 1 ? (length - 1) / 2.0 : 0;
    for (int k = 0; k < count; ++k) {
        const int i = first + k;
        const double f = n == 1 ? offset : i / s;
        for (int j = static_cast<int>(std::floor(f - d)); j <= static_cast<int>(std::ceil(f + d)); ++j) {
            const int weight = RndToInt(s >= 1 ? e * kernel(f - j) : e * kernel(s * (f - j)));
            if (weight != 0) list[k].push_back({Mirror(j, length), weight});
        }
        NormaliseWeights(list[k], Mirror(RndToInt(f), length));
    }
    return list;
}

namespace {
// Called for every pixel of both passes: the pixel reader is inlined, not called through.
template <class TPixelAt>
QRgb Weighted(const std::vector<TContributor>& contributors, const TPixelAt& pixel)
{
    long sums[3] = {0, 0, 0};
    for (const TContributor& c : contributors) {
        const QRgb p = pixel(c.Index);
        for (int k = 0; k < 3; ++k) sums[k] += static_cast<long>(c.Weight) * ByteOf(p, k);
    }
    int bytes[3];
    for (int k = 0; k < 3; ++k) bytes[k] = sums[k] >= 261121 ? 255 : sums[k] < 0 ? 0 : static_cast<int>(sums[k] >> 10);
    return FromBytes(bytes);
}
}  // namespace

namespace {
// The three colour bytes side by side in 21-bit lanes of one word. Weights that are none of
// them negative and add up to at most 1024 keep every lane below 255 x 1024, so one multiply
// and add per contributor gives the three sums Weighted gives, with nothing to clamp.
std::uint64_t Spread(QRgb p)
{
    return (p & 0xFFu) | (static_cast<std::uint64_t>(p & 0xFF00u) << 13) | (static_cast<std::uint64_t>(p & 0xFF0000u) << 26);
}

QRgb Gather(std::uint64_t sums)
{
    return 0xFF000000u | static_cast<QRgb>((sums >> 10) & 0xFF) | (static_cast<QRgb>((sums >> 31) & 0xFF) << 8) |
           (static_cast<QRgb>((sums >> 52) & 0xFF) << 16);
}

bool FitsLanes(const TContributorList& list)
{
    return std::all_of(list.begin(), list.end(), [](const std::vector<TContributor>& contributors) {
        long total = 0;
        for (const TContributor& c : contributors) {
            if (c.Weight < 0) return false;
            total += c.Weight;
        }
        return total <= 1024;
    });
}

// Weights of both signs (the sharp kernel's): the positive and the negative products summed
// apart, each in lanes. Neither side's weights may add up to more than 8192, which keeps a lane
// below 255 x 8192 < 2^21.
bool FitsSignedLanes(const TContributorList& list)
{
    return std::all_of(list.begin(), list.end(), [](const std::vector<TContributor>& contributors) {
        long positive = 0, negative = 0;
        for (const TContributor& c : contributors) (c.Weight < 0 ? negative : positive) += std::abs(c.Weight);
        return positive <= 8192 && negative <= 8192;
    });
}

// Each lane's sum is the positive lane less the negative one, clamped to a byte as Weighted clamps.
QRgb GatherSigned(std::uint64_t positive, std::uint64_t negative)
{
    QRgb out = 0xFF000000u;
    for (int k = 0; k < 3; ++k) {
        const long sum = static_cast<long>((positive >> (21 * k)) & 0x1FFFFFu) - static_cast<long>((negative >> (21 * k)) & 0x1FFFFFu);
        out |= static_cast<QRgb>(sum >= 261121 ? 255 : sum < 0 ? 0 : sum >> 10) << (8 * k);
    }
    return out;
}

// The weighted sum of one list of contributors in signed lanes.
template <class TPixelAt>
QRgb WeightedSigned(const std::vector<TContributor>& contributors, const TPixelAt& pixel)
{
    std::uint64_t positive = 0, negative = 0;
    for (const TContributor& c : contributors) {
        const std::uint64_t spread = Spread(pixel(c.Index));
        if (c.Weight < 0) negative += static_cast<std::uint64_t>(-c.Weight) * spread;
        else positive += static_cast<std::uint64_t>(c.Weight) * spread;
    }
    return GatherSigned(positive, negative);
}

bool Resample(const QImage& source, QSize full, QPoint origin, QImage& destination, bool fast)
{
    const int sw = source.width(), sh = source.height(), dw = destination.width(), dh = destination.height();
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1) return true;
    double (*kernel)(double) = fast ? &TriangleKernel : &LanczosKernel;
    const double support = fast ? 1 : 3;
    const QImage s = As32(source);
    if (destination.format() != QImage::Format_RGB32) destination = destination.convertToFormat(QImage::Format_RGB32);
    QImage rows(dw, sh, QImage::Format_RGB32);
    if (s.isNull() || destination.isNull() || rows.isNull()) return false;
    const TContributorList columns = ResampleContributors(full.width(), sw, kernel, support, origin.x(), dw);
    const bool columnLanes = FitsLanes(columns);
    const bool columnSignedLanes = !columnLanes && FitsSignedLanes(columns);
    for (int y = 0; y < sh; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(s.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(rows.scanLine(y));
        for (int x = 0; x < dw; ++x) {
            if (columnSignedLanes) {
                out[x] = WeightedSigned(columns[x], [in](int i) { return in[i]; });
                continue;
            }
            if (!columnLanes) {
                out[x] = Weighted(columns[x], [in](int i) { return in[i]; });
                continue;
            }
            std::uint64_t sums = 0;
            for (const TContributor& c : columns[x]) sums += static_cast<std::uint64_t>(c.Weight) * Spread(in[c.Index]);
            out[x] = Gather(sums);
        }
    }
    const TContributorList lines = ResampleContributors(full.height(), sh, kernel, support, origin.y(), dh);
    const QRgb* const rowPixels = reinterpret_cast<const QRgb*>(rows.constBits());
    const auto rowStride = static_cast<std::size_t>(rows.bytesPerLine() / 4);
    if (FitsLanes(lines)) {
        // Whole source rows are weighted into one row of sums: the rows are read in order.
        std::vector<std::uint64_t> sums(static_cast<std::size_t>(dw));
        for (int y = 0; y < dh; ++y) {
            std::fill(sums.begin(), sums.end(), 0);
            for (const TContributor& c : lines[y]) {
                const QRgb* row = rowPixels + static_cast<std::size_t>(c.Index) * rowStride;
                const auto weight = static_cast<std::uint64_t>(c.Weight);
                for (int x = 0; x < dw; ++x) sums[static_cast<std::size_t>(x)] += weight * Spread(row[x]);
            }
            auto* out = reinterpret_cast<QRgb*>(destination.scanLine(y));
            for (int x = 0; x < dw; ++x) out[x] = Gather(sums[static_cast<std::size_t>(x)]);
        }
        return true;
    }
    if (FitsSignedLanes(lines)) {
        // As above, the positive and the negative products in rows of their own.
        std::vector<std::uint64_t> positive(static_cast<std::size_t>(dw)), negative(static_cast<std::size_t>(dw));
        for (int y = 0; y < dh; ++y) {
            std::fill(positive.begin(), positive.end(), 0);
            std::fill(negative.begin(), negative.end(), 0);
            for (const TContributor& c : lines[y]) {
                const QRgb* row = rowPixels + static_cast<std::size_t>(c.Index) * rowStride;
                std::vector<std::uint64_t>& sums = c.Weight < 0 ? negative : positive;
                const auto weight = static_cast<std::uint64_t>(std::abs(c.Weight));
                for (int x = 0; x < dw; ++x) sums[static_cast<std::size_t>(x)] += weight * Spread(row[x]);
            }
            auto* out = reinterpret_cast<QRgb*>(destination.scanLine(y));
            for (int x = 0; x < dw; ++x)
                out[x] = GatherSigned(positive[static_cast<std::size_t>(x)], negative[static_cast<std::size_t>(x)]);
        }
        return true;
    }
    for (int y = 0; y < dh; ++y) {
        auto* out = reinterpret_cast<QRgb*>(destination.scanLine(y));
        for (int x = 0; x < dw; ++x)
            out[x] = Weighted(lines[y], [rowPixels, rowStride, x](int i) { return rowPixels[i * rowStride + x]; });
    }
    return true;
}
}  // namespace

void ResampleBitmapQuality(const QImage& source, QImage& destination, bool fast)
{
    Resample(source, destination.size(), {0, 0}, destination, fast);
}

bool ResampleBitmapPart(const QImage& source, QSize full, QPoint origin, QImage& destination)
{
    return Resample(source, full, origin, destination, false);
}

void ResampleBitmap(const QImage& source, QImage& destination) { ResampleBitmapQuality(source, destination, false); }

// ---------------------------------------------------------------- blur

void BlurImageRect(QImage& image, const TRect& rect, int steps)
{
    const int left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
    const int right = std::min(rect.Right, image.width() - 1), bottom = std::min(rect.Bottom, image.height() - 1);
    if (right < left || bottom < top) return;
    const int w = right - left + 1, h = bottom - top + 1;
    // Blurred in the image's own format, never replaced: the canvas's painter stays on it.
    // Premultiplied pixels average all four bytes; plain RGB32 keeps an opaque alpha.
    const QImage::Format format = image.format();
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    QImage part = direct ? QImage() : image.copy(left, top, w, h).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage& work = direct ? image : part;
    const int ox = direct ? left : 0, oy = direct ? top : 0;
    const bool opaque = format == QImage::Format_RGB32;
    for (int step = 0; step < steps; ++step) {
        const QImage before = work.copy(ox, oy, w, h);
        auto at = [&before](int x, int y) {
            x = std::clamp(x, 0, before.width() - 1);
            y = std::clamp(y, 0, before.height() - 1);
            return reinterpret_cast<const QRgb*>(before.constScanLine(y))[x];
        };
        for (int y = 0; y < h; ++y) {
            auto* out = reinterpret_cast<QRgb*>(WritableLine(work, oy + y)) + ox;
            for (int x = 0; x < w; ++x) {
                int sums[4] = {0, 0, 0, 0};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        for (int k = 0; k < 4; ++k) sums[k] += ByteOf(at(x + dx, y + dy), k);
                for (int& v : sums) v /= 9;
                out[x] = opaque ? FromBytes(sums)
                                : (FromBytes(sums) & 0x00FFFFFFu) | (static_cast<QRgb>(sums[3]) << 24);
            }
        }
    }
    if (!direct) PutBack(part, image, left, top);
}

// ---------------------------------------------------------------- geometry

TPoint PointBackFrom(const TPoint& p0, const TPoint& p1, double d)
{
    TPoint result = p1;
    if (p0.X == p1.X) {
        result.Y += p1.Y < p0.Y ? RndToInt(d) : -RndToInt(d);
        return result;
    }
    const double a = std::atan2(p1.Y - p0.Y, p1.X - p0.X);
    result.X -= RndToInt(d * std::cos(a));
    result.Y -= RndToInt(d * std::sin(a));
    return result;
}

TPointFloat PointBackFromFloat(const TPointFloat& p0, const TPointFloat& p1, double d)
{
    TPointFloat result = p1;
    if (p0.X == p1.X) {
        result.Y += static_cast<float>(p1.Y < p0.Y ? d : -d);
        return result;
    }
    const double a = std::atan2(p1.Y - p0.Y, p1.X - p0.X);
    result.X -= static_cast<float>(d * std::cos(a));
    result.Y -= static_cast<float>(d * std::sin(a));
    return result;
}

double DistanceXY(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

QImage BottomLeftColourTransparent(const QImage& picture)
{
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull()) return result;
    const QRgb key = result.pixel(0, result.height() - 1) | 0xFF000000u;
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((row[x] | 0xFF000000u) == key) row[x] = 0;
    }
    return result;
}
