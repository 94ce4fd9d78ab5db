#include "chart/output/UprightLines.h"

#include <algorithm>
#include <bit>

namespace {

// x * a / 255 rounded, as the painter multiplies a byte by a coverage.
constexpr unsigned ByteMul(unsigned x, unsigned a)
{
    const unsigned t = x * a;
    return (t + (t >> 8) + 0x80) >> 8;
}

constexpr std::uint64_t Ones = ~std::uint64_t{0};

// The bits first to last of a word.
constexpr std::uint64_t Bits(int first, int last) { return (Ones >> (63 - last)) & (Ones << first); }

}  // namespace

bool TUprightLines::TakesPicture(QImage::Format format)
{
    return format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32;
}

bool TUprightLines::Takes(const QPen& pen, QImage::Format format)
{
    // Pens of one pixel or less go through the painter's line rasterizer, whose coverages above
    // are those of square and round ends; flat ends give other end rows.
    return TakesPicture(format) && pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern &&
           pen.widthF() <= 1 && pen.capStyle() != Qt::FlatCap &&
           (format != QImage::Format_RGB32 || pen.color().alpha() == 255);
}

TUprightLines::TUprightLines(uchar* bits, qsizetype stride, const QRect& clip)
    : bits_(bits),
      stride_(stride),
      clip_(clip),
      words_(static_cast<std::size_t>(std::max(clip.height(), 0) + 63) / 64),
      columnColor_(static_cast<std::size_t>(std::max(clip.width(), 0)))
{
}

void TUprightLines::SetColor(QRgb premultiplied)
{
    for (auto& byte : stands_) byte.fill(0);
    for (int c = 0; c < Coverages; ++c) {
        const unsigned keep = 255 - ByteMul(qAlpha(premultiplied), Alpha[c]);
        for (int byte = 0; byte < 4; ++byte) {
            const unsigned pen = ByteMul((premultiplied >> (8 * byte)) & 0xFF, Alpha[c]);
            for (unsigned v = 0; v < 256; ++v) {
                blended_[c][byte][v] = static_cast<std::uint8_t>(pen + ByteMul(v, keep));
                if (blended_[c][byte][v] == v) stands_[byte][v] |= 1 << c;
            }
        }
    }
    if (still_.empty()) still_.resize(words_ * Coverages * columnColor_.size());
    ++color_;
}

std::uint64_t* TUprightLines::Still(int x)
{
    const auto column = static_cast<std::size_t>(x - clip_.left());
    std::uint64_t* still = still_.data() + column * Coverages * words_;
    if (columnColor_[column] != color_) {
        std::fill(still, still + Coverages * words_, 0);
        columnColor_[column] = color_;
    }
    return still;
}

void TUprightLines::Know(std::uint64_t* still, int row, std::uint32_t pixel) const
{
    const unsigned stands = stands_[0][pixel & 0xFF] & stands_[1][(pixel >> 8) & 0xFF] &
                            stands_[2][(pixel >> 16) & 0xFF] & stands_[3][pixel >> 24];
    std::uint64_t* words = still + static_cast<std::size_t>(row / 64) * Coverages;
    const std::uint64_t bit = std::uint64_t{1} << (row % 64);
    for (int c = 0; c < Coverages; ++c) words[c] = (stands >> c) & 1 ? words[c] | bit : words[c] & ~bit;
}

void TUprightLines::Settle(const QRect& pixels)
{
    const QRect part = pixels & clip_;
    if (part.isEmpty() || still_.empty()) return;
    const int from = part.top() - clip_.top(), to = part.bottom() - clip_.top();
    for (int x = part.left(); x <= part.right(); ++x) {
        const auto column = static_cast<std::size_t>(x - clip_.left());
        // A column not drawn in this colour knows nothing yet.
        if (columnColor_[column] != color_) continue;
        std::uint64_t* still = still_.data() + column * Coverages * words_;
        for (int w = from / 64; w <= to / 64; ++w) {
            const std::uint64_t kept = ~Bits(std::max(from - w * 64, 0), std::min(to - w * 64, 63));
            for (int c = 0; c < Coverages; ++c) still[static_cast<std::size_t>(w) * Coverages + c] &= kept;
        }
    }
}

void TUprightLines::Draw(int x, int y0, int y1)
{
    const int low = std::min(y0, y1), high = std::max(y0, y1);
    Column(x - 1, low, high, End0, Middle0);
    Column(x, low, high, End1, Middle1);
}

void TUprightLines::Column(int x, int low, int high, TCoverage end, TCoverage middle)
{
    if (x < clip_.left() || x > clip_.right()) return;
    std::uint64_t* still = Still(x);
    Blend(still, x, low - 1, end);
    Blend(still, x, high, end);
    const int from = std::max(low, clip_.top()) - clip_.top(), to = std::min(high - 1, clip_.bottom()) - clip_.top();
    for (int w = from / 64; from <= to && w <= to / 64; ++w) {
        std::uint64_t moving = ~still[static_cast<std::size_t>(w) * Coverages + middle] &
                               Bits(std::max(from - w * 64, 0), std::min(to - w * 64, 63));
        while (moving) {
            Blend(still, x, clip_.top() + w * 64 + std::countr_zero(moving), middle);
            moving &= moving - 1;
        }
    }
}

void TUprightLines::Blend(std::uint64_t* still, int x, int y, TCoverage coverage)
{
    if (y < clip_.top() || y > clip_.bottom()) return;
    const int row = y - clip_.top();
    if ((still[static_cast<std::size_t>(row / 64) * Coverages + coverage] >> (row % 64)) & 1) return;
    auto* pixel = reinterpret_cast<std::uint32_t*>(bits_ + stride_ * y) + x;
    const std::uint32_t v = *pixel;
    const auto& table = blended_[coverage];
    *pixel = table[0][v & 0xFF] | (table[1][(v >> 8) & 0xFF] << 8) | (table[2][(v >> 16) & 0xFF] << 16) |
             (static_cast<std::uint32_t>(table[3][v >> 24]) << 24);
    Know(still, row, *pixel);
}
