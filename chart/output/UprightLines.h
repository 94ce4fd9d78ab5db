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
// is: a pixel known to stand still under a coverage is passed over by it.
#include <QImage>
#include <QPen>
#include <QRect>
#include <array>
#include <cstdint>
#include <vector>

class TUprightLines {
public:
    // Whether lines go here on a picture of this format, drawn smoothed, blended over and moved
    // by whole pixels only; and lines of this pen.
    static bool TakesPicture(QImage::Format format);
    static bool Takes(const QPen& pen, QImage::Format format);

    // The picture's pixels, rows stride bytes apart, of which only clip is written.
    TUprightLines(uchar* bits, qsizetype stride, const QRect& clip);

    // The pen's colour, premultiplied: what stood still under the last colour is forgotten.
    void SetColor(QRgb premultiplied);
    // The line from (x, y0) to (x, y1) of a pen Takes took, y0 != y1, in the picture's pixels.
    void Draw(int x, int y0, int y1);
    // Something else is drawn over these pixels next: what stood still there may move.
    void Settle(const QRect& pixels);
    // Every blend is in the picture (each is written as its line is drawn).
    void Settle() {}

private:
    enum TCoverage { End0, Middle0, End1, Middle1, Coverages };
    static constexpr std::array<std::uint8_t, Coverages> Alpha{63, 127, 64, 128};

    void Column(int x, int low, int high, TCoverage end, TCoverage middle);
    void Blend(std::uint64_t* still, int x, int y, TCoverage coverage);
    // A column's words of bits, the four coverages' words of each 64 rows side by side; those
    // of a colour before are cleared on the way.
    std::uint64_t* Still(int x);
    void Know(std::uint64_t* still, int row, std::uint32_t pixel) const;

    uchar* bits_;
    qsizetype stride_;
    QRect clip_;
    std::size_t words_;
    // A bit a pixel of clip and a coverage, by columns: the pixel stands still under it. A
    // column's bits belong to the colour it was last drawn in (colours are counted).
    std::vector<std::uint64_t> still_;
    std::vector<std::uint32_t> columnColor_;
    std::uint32_t color_ = 0;
    // Each byte's blend under each coverage, and the coverages a byte's value stands still under.
    std::array<std::array<std::array<std::uint8_t, 256>, 4>, Coverages> blended_{};
    std::array<std::array<std::uint8_t, 256>, 4> stands_{};
};
