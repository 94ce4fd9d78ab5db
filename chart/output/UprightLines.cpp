#include "chart/output/UprightLines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>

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

// Each bit of a byte as a byte of 0 or 1, in their order.
constexpr std::array<std::uint64_t, 256> Spread = [] {
    std::array<std::uint64_t, 256> spread{};
    for (unsigned mask = 0; mask < 256; ++mask)
        for (int bit = 0; bit < 8; ++bit)
            if ((mask >> bit) & 1) spread[mask] |= std::uint64_t{1} << (8 * bit);
    return spread;
}();

// A bit for each byte of x that is zero.
constexpr unsigned ZeroBytes(std::uint64_t x)
{
    constexpr std::uint64_t low = 0x7F7F7F7F7F7F7F7F;
    const std::uint64_t zero = ~(((x & low) + low) | x | low);
    return static_cast<unsigned>(((zero >> 7) * 0x0102040810204080) >> 56);
}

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
      lastWord_(clip.height() % 64 != 0 ? Bits(0, clip.height() % 64 - 1) : Ones),
      rows_(static_cast<std::size_t>(std::max(clip.height(), 0))),
      waitingMiddle_(columnColor_.size(), -1),
      listed_(columnColor_.size())
{
}

void TUprightLines::SetColor(QRgb premultiplied)
{
    Settle();
    for (auto& byte : known_) byte.fill(0);
    for (int c = 0; c < Coverages; ++c) {
        const unsigned keep = 255 - ByteMul(qAlpha(premultiplied), Alpha[c]);
        for (int byte = 0; byte < 4; ++byte) {
            const unsigned pen = ByteMul((premultiplied >> (8 * byte)) & 0xFF, Alpha[c]);
            for (unsigned v = 0; v < 256; ++v) {
                blended_[c][byte][v] = static_cast<std::uint8_t>(pen + ByteMul(v, keep));
                if (blended_[c][byte][v] != v) known_[byte][v] |= 1 << c;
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
        // The blends each byte's value takes to stand still under it, at least one and at most the
        // repeats kept.
        for (int byte = 0; byte < 4; ++byte)
            for (unsigned v = 0; v < 256; ++v) {
                int n = 0;
                for (unsigned b = v; n < std::min(counts_[m], MostSteps) && once[byte][b] != b; b = once[byte][b]) ++n;
                known_[byte][v] |= ((std::uint64_t{1} << std::max(n, 1)) - 1) << (m == 0 ? Steps0 : Steps1);
            }
    }
    if (still_.empty()) {
        still_.resize(words_ * Coverages * columnColor_.size());
        // Eight counts and targets are read and written together: the last ones' go past.
        waiting_.resize(rows_ * columnColor_.size() + 8);
        targets_.resize(2 * rows_ * columnColor_.size() + 8);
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
}

void TUprightLines::SettleColumn(std::size_t column)
{
    if (waitingMiddle_[column] == -1) return;
    std::uint64_t* still = still_.data() + column * Coverages * words_;
    const std::uint8_t* counts = waiting_.data() + column * rows_;
    // Eight counts at a time: most are none.
    for (std::size_t row = 0; row < rows_; row += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, counts + row, std::min<std::size_t>(8, rows_ - row));
        for (std::size_t r = row; eight; eight >>= 8, ++r)
            if (eight & 0xFF) SettleRow(column, still, static_cast<int>(r));
    }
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
        std::uint8_t* targets = targets_.data() + column * 2 * rows_;
        std::fill(targets, targets + rows_, static_cast<std::uint8_t>(counts_[0]));
        std::fill(targets + rows_, targets + 2 * rows_, static_cast<std::uint8_t>(counts_[1]));
        columnColor_[column] = color_;
    }
    return still;
}

void TUprightLines::Know(std::size_t column, std::uint64_t* still, int row, std::uint32_t pixel)
{
    // The bytes' marks together: a coverage a byte moves under moves the pixel; the pixel takes
    // the most steps of its bytes.
    const std::uint64_t known = known_[0][pixel & 0xFF] | known_[1][(pixel >> 8) & 0xFF] |
                                known_[2][(pixel >> 16) & 0xFF] | known_[3][pixel >> 24];
    std::uint8_t* targets = targets_.data() + column * 2 * rows_ + static_cast<std::size_t>(row);
    targets[0] = static_cast<std::uint8_t>(std::bit_width((known >> Steps0) & ((std::uint64_t{1} << MostSteps) - 1)));
    targets[rows_] = static_cast<std::uint8_t>(std::bit_width(known >> Steps1));
    const int w = row / 64;
    std::uint64_t* words = still + static_cast<std::size_t>(w) * Coverages;
    const std::uint64_t bit = std::uint64_t{1} << (row % 64);
    words[End0] = (words[End0] | bit) ^ (bit & -(known & 1));
    words[Middle0] = (words[Middle0] | bit) ^ (bit & -((known >> 1) & 1));
    words[End1] = (words[End1] | bit) ^ (bit & -((known >> 2) & 1));
    words[Middle1] = (words[Middle1] | bit) ^ (bit & -((known >> 3) & 1));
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
    }
}

void TUprightLines::Draw(int x, int y0, int y1)
{
    const TLineEnds line{{x, y0}, {x, y1}};
    Draw(x, &line, 1, 0);
}

void TUprightLines::Draw(int x, const TLineEnds* lines, std::size_t count, int dy)
{
    for (const auto& [column, end, middle] : {std::tuple{x - 1, End0, Middle0}, std::tuple{x, End1, Middle1}}) {
        if (column < clip_.left() || column > clip_.right()) continue;
        const auto at = static_cast<std::size_t>(column - clip_.left());
        std::uint64_t* still = Still(column);
        const std::int8_t other = middle == Middle0 ? Middle1 : Middle0;
        const int top = clip_.top(), bottom = clip_.bottom();
        // A line within the longest stretch of still rows changes nothing; the stretch only grows
        // while the column takes these lines, and is looked up anew now and then.
        int stillFrom = 0, stillTo = -1, unseen = 0;
        // Blends of the other middle coverage waiting here are written first, by Moving.
        if (waitingMiddle_[at] != other) LongestStill(still, end, middle, stillFrom, stillTo);
        for (std::size_t k = 0; k < count; ++k) {
            const int y0 = lines[k].From.Y + dy, y1 = lines[k].To.Y + dy;
            const int low = std::min(y0, y1), high = std::max(y0, y1);
            const int first = std::max(low - 1, top) - top, last = std::min(high, bottom) - top;
            if (first >= stillFrom && last <= stillTo) continue;
            if (waitingMiddle_[at] != other) {
                if (first > last) continue;
                // Every row of the line standing still.
                bool standing = true;
                for (int w = first / 64; standing && w <= last / 64; ++w) {
                    const std::uint64_t rows = Bits(std::max(first - w * 64, 0), std::min(last - w * 64, 63));
                    const std::uint64_t* words = still + static_cast<std::size_t>(w) * Coverages;
                    standing = (words[end] & words[middle] & rows) == rows;
                }
                if (standing) continue;
            }
            Moving(at, still, low, high, end, middle);
            if (++unseen == 16) {
                unseen = 0;
                LongestStill(still, end, middle, stillFrom, stillTo);
            }
        }
    }
}

void TUprightLines::LongestStill(const std::uint64_t* still, TCoverage end, TCoverage middle, int& from, int& to) const
{
    from = 0;
    to = -1;
    int start = -1;
    const auto close = [&](int after) {
        if (start >= 0 && after - 1 - start > to - from) {
            from = start;
            to = after - 1;
        }
        start = -1;
    };
    for (std::size_t w = 0; w < words_; ++w) {
        std::uint64_t bits = still[w * Coverages + end] & still[w * Coverages + middle];
        if (w + 1 == words_) bits &= lastWord_;
        const int base = static_cast<int>(w) * 64;
        for (int r = 0; r < 64;) {
            const std::uint64_t rest = bits >> r;
            if (rest & 1) {
                if (start < 0) start = base + r;
                r += std::countr_one(rest);
            } else {
                close(base + r);
                r += rest == 0 ? 64 - r : std::countr_zero(rest);
            }
        }
    }
    close(static_cast<int>(words_) * 64);
}

void TUprightLines::Moving(std::size_t column, std::uint64_t* still, int low, int high, TCoverage end, TCoverage middle)
{
    if (waitingMiddle_[column] != middle) {
        SettleColumn(column);
        waitingMiddle_[column] = static_cast<std::int8_t>(middle);
        if (!listed_[column]) waitingColumns_.push_back(column);
        listed_[column] = 1;
    }
    std::uint8_t* counts = waiting_.data() + column * rows_;
    for (const int y : {low - 1, high}) {
        if (y < clip_.top() || y > clip_.bottom()) continue;
        const int row = y - clip_.top();
        // Nothing waits there and the end's blend changes nothing.
        if (counts[row] == 0 && (still[static_cast<std::size_t>(row / 64) * Coverages + end] >> (row % 64)) & 1)
            continue;
        SettleRow(column, still, row);
        Blend(still, column, row, end);
    }
    const std::uint8_t* targets = targets_.data() + (column * 2 + (middle == Middle0 ? 0 : 1)) * rows_;
    const int from = std::max(low, clip_.top()) - clip_.top(), to = std::min(high - 1, clip_.bottom()) - clip_.top();
    for (int w = from / 64; from <= to && w <= to / 64; ++w) {
        const std::uint64_t moving = ~still[static_cast<std::size_t>(w) * Coverages + middle] &
                                     Bits(std::max(from - w * 64, 0), std::min(to - w * 64, 63));
        // Counted eight rows at a time (no count passes its target, at most MostRepeats); a row
        // is written when a further blend changes nothing, and then stands still.
        std::uint64_t reached = 0;
        for (std::uint64_t rest = moving; rest;) {
            const int eighth = std::countr_zero(rest) / 8;
            const auto mask = static_cast<unsigned>(moving >> (8 * eighth)) & 0xFF;
            std::uint8_t* eight = counts + w * 64 + 8 * eighth;
            std::uint64_t counted, goal;
            std::memcpy(&counted, eight, 8);
            std::memcpy(&goal, targets + w * 64 + 8 * eighth, 8);
            counted += Spread[mask];
            std::memcpy(eight, &counted, 8);
            reached |= static_cast<std::uint64_t>(ZeroBytes(counted ^ goal) & mask) << (8 * eighth);
            rest &= ~(std::uint64_t{0xFF} << (8 * eighth));
        }
        // Their pixels lie a row apart each: all asked for before the first is written.
        for (std::uint64_t ask = reached; ask; ask &= ask - 1)
            __builtin_prefetch(Pixel(column, w * 64 + std::countr_zero(ask)), 1);
        for (; reached; reached &= reached - 1) SettleRow(column, still, w * 64 + std::countr_zero(reached));
    }
}

void TUprightLines::Blend(std::uint64_t* still, std::size_t column, int row, TCoverage coverage)
{
    if ((still[static_cast<std::size_t>(row / 64) * Coverages + coverage] >> (row % 64)) & 1) return;
    std::uint32_t* pixel = Pixel(column, row);
    Apply(pixel, blended_[coverage]);
    Know(column, still, row, *pixel);
}
