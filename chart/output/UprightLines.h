#pragma once
// Upright lines of a thin smoothed pen between whole pixels, blended straight into a picture of
// premultiplied 32-bit pixels exactly as the painter blends them, without the pixels such a
// line can no longer change.
//
// The painter draws such a line from (x, a) to (x, b), a < b, as two columns of coverages: x - 1
// takes 127 and x takes 128 on the rows a to b - 1, and 63 and 64 on the rows a - 1 and b (the
// pen's half-pixel ends), each pixel blended once: d = c + d * (1 - alpha(c)) per byte, with c the
// pen's colour times the coverage, every product rounded as the painter rounds it. Lines of a
// million points on a picture a thousand pixels wide stack hundreds deep on every column, and
// after a few of them most pixels reach a value that a further blend of this pen leaves as it
// is: a pixel known to stand still under a coverage is passed over by it. On the way there a
// pixel's middle blends are counted and written at once (n blends in a row are one look-up in
// the table of that blend done n times), when the count reaches the blends after which they stop
// changing, or when something else comes to the pixel (an end row, the column's other middle
// coverage, the painter).
#include <QImage>
#include <QPen>
#include <QRect>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "chart/graphics/DuvCanvas.h"

class TUprightLines {
public:
    // Whether lines go here on a picture of this format, drawn smoothed, blended over and moved
    // by whole pixels only; and lines of this pen.
    static bool TakesPicture(QImage::Format format);
    static bool Takes(const QPen& pen, QImage::Format format);

    // The picture's pixels, rows stride bytes apart, of which only clip is written.
    TUprightLines(uchar* bits, qsizetype stride, const QRect& clip);
    // Whatever waits is written.
    ~TUprightLines() { Settle(); }
    TUprightLines(const TUprightLines&) = delete;
    TUprightLines& operator=(const TUprightLines&) = delete;

    // The pen's colour, premultiplied: what waits in the last colour is written, what stood still
    // under it is forgotten.
    void SetColor(QRgb premultiplied);
    // The line from (x, y0) to (x, y1) of a pen Takes took, y0 != y1, in the picture's pixels.
    void Draw(int x, int y0, int y1);
    // The lines, each from (x, From.Y + dy) to (x, To.Y + dy), as Draw draws them one after
    // another: a column's pixels are changed by its lines alone, so each column takes all of them
    // in turn.
    void Draw(int x, const TLineEnds* lines, std::size_t count, int dy);
    // Something else is drawn over these pixels next: their waiting blends are written now, and
    // what stood still there may move.
    void Settle(const QRect& pixels);
    // Every waiting blend written.
    void Settle();

private:
    enum TCoverage { End0, Middle0, End1, Middle1, Coverages };
    static constexpr std::array<std::uint8_t, Coverages> Alpha{63, 127, 64, 128};
    // Repeats of a middle blend kept in tables.
    static constexpr int MostRepeats = 32;
    using TTable = std::array<std::array<std::uint8_t, 256>, 4>;

    // The longest stretch of rows (from the clip's top) of the column standing still under both
    // coverages, from to to (none: to < from).
    void LongestStill(const std::uint64_t* still, TCoverage end, TCoverage middle, int& from, int& to) const;
    void Moving(std::size_t column, std::uint64_t* still, int low, int high, TCoverage end, TCoverage middle);
    void Blend(std::uint64_t* still, std::size_t column, int row, TCoverage coverage);
    // Writes the middle blends counted on a row (from the clip's top) or on the whole column.
    void SettleRow(std::size_t column, std::uint64_t* still, int row);
    void SettleColumn(std::size_t column);
    std::uint32_t* Pixel(std::size_t column, int row) const
    {
        return reinterpret_cast<std::uint32_t*>(bits_ + stride_ * (clip_.top() + row)) + clip_.left() +
               static_cast<qsizetype>(column);
    }
    static void Apply(std::uint32_t* pixel, const TTable& table);
    // A column's words of bits, the four coverages' words of each 64 rows side by side; those
    // of a colour before are cleared on the way.
    std::uint64_t* Still(int x);
    void Know(std::size_t column, std::uint64_t* still, int row, std::uint32_t pixel);

    uchar* bits_;
    qsizetype stride_;
    QRect clip_;
    std::size_t words_;
    // A bit a pixel of clip and a coverage, by columns: the pixel stands still under it. A
    // column's bits belong to the colour it was last drawn in (colours are counted).
    std::vector<std::uint64_t> still_;
    std::vector<std::uint32_t> columnColor_;
    std::uint32_t color_ = 0;
    // The bits of the clip's rows in a column's last word.
    std::uint64_t lastWord_;
    // Each byte's blend under each coverage, and the coverages a byte's value stands still under.
    std::array<TTable, Coverages> blended_{};
    // For each byte's value: a bit for each coverage it moves under (in their order), and how many
    // blends of each middle coverage it takes to stand still under it (at least one, at most
    // counts_ or MostSteps), as that many low bits from Steps0 and Steps1.
    static constexpr int Steps0 = 4, Steps1 = 32, MostSteps = 28;
    std::array<std::array<std::uint64_t, 256>, 4> known_{};
    // A middle blend done n times (repeated_[m][n], m 0 for Middle0 and 1 for Middle1), up to
    // counts_[m]: where a further blend changes nothing, or MostRepeats.
    std::array<std::vector<TTable>, 2> repeated_;
    std::array<int, 2> counts_{};
    // For each pixel (by columns, each middle coverage's rows in turn) the blends of the middle
    // coverage it takes to stand still: its count is written when it gets there. A pixel not
    // known in the colour waits counts_.
    std::vector<std::uint8_t> targets_;
    // The middle blends waiting on each pixel (by columns), the middle coverage they are of
    // (-1: none), and the columns listed as having some.
    std::size_t rows_;
    std::vector<std::uint8_t> waiting_;
    std::vector<std::int8_t> waitingMiddle_;
    std::vector<char> listed_;
    std::vector<std::size_t> waitingColumns_;
};
