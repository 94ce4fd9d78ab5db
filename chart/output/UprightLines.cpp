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
      columnColor_(static_cast<std::size_t>(std::max(clip.width(), 0))),
      summarized_(words_ <= 64),
      rows_(static_cast<std::size_t>(std::max(clip.height(), 0))),
      waitingMiddle_(columnColor_.size(), -1),
      listed_(columnColor_.size())
{
}

void TUprightLines::SetColor(QRgb premultiplied)
{
    Settle();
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
    for (int m = 0; m < 2; ++m) {
        const TTable& once = blended_[m == 0 ? Middle0 : Middle1];
        std::vector<TTable>& repeats = repeated_[m];
        repeats.resize(1);
        for (int byte = 0; byte < 4; ++byte)
            for (unsigned v = 0; v < 256; ++v) repeats[0][byte][v] = static_cast<std::uint8_t>(v);
        // A blend done again gives what it gave once more blends ago: the repeats end there.
        while (static_cast<int>(repeats.size()) <= MostRepeats) {
            TTable next;
            for (int byte = 0; byte < 4; ++byte)
                for (unsigned v = 0; v < 256; ++v) next[byte][v] = once[byte][repeats.back()[byte][v]];
            if (next == repeats.back()) break;
            repeats.push_back(next);
        }
        counts_[m] = std::max(static_cast<int>(repeats.size()) - 1, 1);
        if (repeats.size() < 2) repeats.push_back(repeats.back());
    }
    if (still_.empty()) {
        still_.resize(words_ * Coverages * columnColor_.size());
        if (summarized_) summary_.resize(2 * columnColor_.size());
        waiting_.resize(rows_ * columnColor_.size());
        waitingRows_.resize(words_ * columnColor_.size());
    }
    ++color_;
}

void TUprightLines::Apply(std::uint32_t* pixel, const TTable& table)
{
    const std::uint32_t v = *pixel;
    *pixel = table[0][v & 0xFF] | (table[1][(v >> 8) & 0xFF] << 8) | (table[2][(v >> 16) & 0xFF] << 16) |
             (static_cast<std::uint32_t>(table[3][v >> 24]) << 24);
}

void TUprightLines::SettleRow(std::size_t column, std::uint64_t* still, int row)
{
    std::uint8_t& count = waiting_[column * rows_ + static_cast<std::size_t>(row)];
    if (count == 0) return;
    std::uint32_t* pixel = Pixel(column, row);
    Apply(pixel, repeated_[waitingMiddle_[column] == Middle0 ? 0 : 1][count]);
    Know(column, still, row, *pixel);
    count = 0;
    waitingRows_[column * words_ + static_cast<std::size_t>(row / 64)] &= ~(std::uint64_t{1} << (row % 64));
}

void TUprightLines::SettleColumn(std::size_t column)
{
    if (waitingMiddle_[column] == -1) return;
    std::uint64_t* still = still_.data() + column * Coverages * words_;
    std::uint64_t* rows = waitingRows_.data() + column * words_;
    for (std::size_t w = 0; w < words_; ++w)
        for (std::uint64_t bits = rows[w]; bits; bits &= bits - 1)
            SettleRow(column, still, static_cast<int>(w * 64) + std::countr_zero(bits));
    waitingMiddle_[column] = -1;
}

void TUprightLines::Settle()
{
    for (const std::size_t column : waitingColumns_) {
        SettleColumn(column);
        listed_[column] = 0;
    }
    waitingColumns_.clear();
}

std::uint64_t* TUprightLines::Still(int x)
{
    const auto column = static_cast<std::size_t>(x - clip_.left());
    std::uint64_t* still = still_.data() + column * Coverages * words_;
    if (columnColor_[column] != color_) {
        std::fill(still, still + Coverages * words_, 0);
        if (summarized_) summary_[column * 2] = summary_[column * 2 + 1] = 0;
        columnColor_[column] = color_;
    }
    return still;
}

void TUprightLines::Know(std::size_t column, std::uint64_t* still, int row, std::uint32_t pixel)
{
    const unsigned stands = stands_[0][pixel & 0xFF] & stands_[1][(pixel >> 8) & 0xFF] &
                            stands_[2][(pixel >> 16) & 0xFF] & stands_[3][pixel >> 24];
    const int w = row / 64;
    std::uint64_t* words = still + static_cast<std::size_t>(w) * Coverages;
    const std::uint64_t bit = std::uint64_t{1} << (row % 64);
    for (int c = 0; c < Coverages; ++c) words[c] = (stands >> c) & 1 ? words[c] | bit : words[c] & ~bit;
    if (!summarized_) return;
    // The last word has bits for the clip's rows only.
    const std::uint64_t full =
        static_cast<std::size_t>(w) + 1 == words_ && rows_ % 64 != 0 ? Bits(0, static_cast<int>(rows_ % 64) - 1) : Ones;
    const std::uint64_t word = std::uint64_t{1} << w;
    std::uint64_t* summary = summary_.data() + column * 2;
    summary[0] = (words[End0] & words[Middle0]) == full ? summary[0] | word : summary[0] & ~word;
    summary[1] = (words[End1] & words[Middle1]) == full ? summary[1] | word : summary[1] & ~word;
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
        SettleColumn(column);
        std::uint64_t* still = still_.data() + column * Coverages * words_;
        for (int w = from / 64; w <= to / 64; ++w) {
            const std::uint64_t kept = ~Bits(std::max(from - w * 64, 0), std::min(to - w * 64, 63));
            for (int c = 0; c < Coverages; ++c) still[static_cast<std::size_t>(w) * Coverages + c] &= kept;
        }
        if (summarized_) {
            summary_[column * 2] &= ~Bits(from / 64, to / 64);
            summary_[column * 2 + 1] &= ~Bits(from / 64, to / 64);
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
    const auto column = static_cast<std::size_t>(x - clip_.left());
    std::uint64_t* still = Still(x);
    // Rows whose every pixel stands still under the line's end and middle coverages, the line's
    // rows among them: the line changes nothing. (Blends of the other middle coverage waiting in
    // the column would make those bits old.)
    if (summarized_ && waitingMiddle_[column] != (middle == Middle0 ? Middle1 : Middle0)) {
        const int first = std::max(low - 1, clip_.top()) - clip_.top(),
                  last = std::min(high, clip_.bottom()) - clip_.top();
        if (first > last) return;
        const std::uint64_t words = Bits(first / 64, last / 64);
        if ((summary_[column * 2 + (middle == Middle0 ? 0 : 1)] & words) == words) return;
    }
    if (waitingMiddle_[column] != middle) {
        SettleColumn(column);
        waitingMiddle_[column] = static_cast<std::int8_t>(middle);
        if (!listed_[column]) waitingColumns_.push_back(column);
        listed_[column] = 1;
    }
    for (const int y : {low - 1, high}) {
        if (y < clip_.top() || y > clip_.bottom()) continue;
        SettleRow(column, still, y - clip_.top());
        Blend(still, x, y, end);
    }
    const int m = middle == Middle0 ? 0 : 1, most = counts_[m];
    std::uint8_t* counts = waiting_.data() + column * rows_;
    std::uint64_t* rows = waitingRows_.data() + column * words_;
    const int from = std::max(low, clip_.top()) - clip_.top(), to = std::min(high - 1, clip_.bottom()) - clip_.top();
    for (int w = from / 64; from <= to && w <= to / 64; ++w) {
        std::uint64_t moving = ~still[static_cast<std::size_t>(w) * Coverages + middle] &
                               Bits(std::max(from - w * 64, 0), std::min(to - w * 64, 63));
        if (moving) rows[w] |= moving;
        while (moving) {
            const int row = w * 64 + std::countr_zero(moving);
            // Written when a further blend changes nothing: then it stands still.
            if (++counts[row] == most) SettleRow(column, still, row);
            moving &= moving - 1;
        }
    }
}

void TUprightLines::Blend(std::uint64_t* still, int x, int y, TCoverage coverage)
{
    if (y < clip_.top() || y > clip_.bottom()) return;
    const int row = y - clip_.top();
    if ((still[static_cast<std::size_t>(row / 64) * Coverages + coverage] >> (row % 64)) & 1) return;
    const auto column = static_cast<std::size_t>(x - clip_.left());
    auto* pixel = reinterpret_cast<std::uint32_t*>(bits_ + stride_ * y) + x;
    const std::uint32_t v = *pixel;
    const auto& table = blended_[coverage];
    *pixel = table[0][v & 0xFF] | (table[1][(v >> 8) & 0xFF] << 8) | (table[2][(v >> 16) & 0xFF] << 16) |
             (static_cast<std::uint32_t>(table[3][v >> 24]) << 24);
    Know(column, still, row, *pixel);
}
