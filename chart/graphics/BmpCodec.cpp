/*
 * Turns the bytes of a Windows bitmap file into a QImage and back. Reading goes through
 * ReadBitmapData: ReadHeader checks the headers and fills a TBitmapHeader, which then selects the
 * run-length, indexed or direct reader. TBytes does not test bounds in a release build, so the
 * length checks in the header code and in ReadBitmapData must come before the reads that rely on
 * them. Writing sizes one zero-filled string up front and stores headers, masks, palette and rows
 * at computed offsets in it. Malformed input ends in EInvalidGraphic, while WriteBitmapResolution
 * patches a finished file in a stream and reports failure by its result.
 */
#include "chart/graphics/BmpCodec.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "chart/graphics/GraphicClasses.h"
#include "platform/core/NumText.h"
#include "platform/core/ReadBudget.h"
#include "platform/core/Streams.h"

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;
constexpr int kInfoHeaderSize = 40;

// The numbers are those stored in the file, so the raw header field is compared with them
// directly; a value not listed here fails in CheckFormat.
enum TBitmapCompression : std::uint32_t { biRGB = 0, biRLE8 = 1, biRLE4 = 2, biBitFields = 3, biAlphaBitFields = 6 };

// Being noreturn, it lets the checks below stand as plain statements: code after a failed check is
// not reached.
[[noreturn]] void Invalid(const std::string& reason)
{
    throw EInvalidGraphic("Bitmap image is not valid: " + reason);
}

// Little-endian fields of a byte string whose length was checked by the caller.
class TBytes {
public:
    explicit TBytes(const std::string& bytes) : bytes_(bytes) {}
    std::size_t Size() const { return bytes_.size(); }
    std::uint8_t U8(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(U8(at) | U8(at + 1) << 8); }
    std::uint32_t U32(std::size_t at) const
    {
        // The upper half is widened to unsigned before the shift; as a promoted int, a half of
        // 0x8000 or more would be shifted into the sign bit.
        return static_cast<std::uint32_t>(U16(at)) | static_cast<std::uint32_t>(U16(at + 2)) << 16;
    }
    std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
    std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
    // count bytes from at, which the caller has checked lie within the data.
    const char* Span(std::size_t at, std::size_t count) const
    {
        assert(at + count <= bytes_.size());
        (void)count;
        return bytes_.data() + at;
    }

private:
    // Only a reference: the string must outlive this object and everything that reads through it.
    const std::string& bytes_;
};

// What the pixel readers need to know of a file. Width and height have 64 bits so that negating
// the lowest 32-bit height and multiplying the two sides cannot overflow. A paletteCount of 0
// after ReadInfoHeader means "not stated", which ReadHeader resolves by the bit depth.
struct TBitmapHeader {
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, always positive
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = biRGB;
    std::uint32_t masks[4] = {};  // red, green, blue, alpha
    std::size_t paletteAt = 0;
    int paletteEntrySize = 4;
    int paletteCount = 0;
    std::size_t pixelsAt = 0;
    int xPelsPerMeter = 0;
    int yPelsPerMeter = 0;
};

// The masks of a bit-field file: inside a long header, else right after the 40-byte header.
void ReadMasks(const TBytes& in, std::size_t headerSize, TBitmapHeader& h)
{
    // Byte 54 serves both layouts: a long header has its mask fields exactly where a 40-byte
    // header ends.
    const std::size_t at = kFileHeaderSize + kInfoHeaderSize;
    // A fourth mask is read when the compression promises one or the header is long enough to hold
    // it: 40 bytes plus four masks of 4 make 56.
    const int count = h.compression == biAlphaBitFields || headerSize >= 56 ? 4 : 3;
    if (at + 4 * count > in.Size()) Invalid("the colour masks are missing");
    for (int i = 0; i < count; ++i) h.masks[i] = in.U32(at + 4 * i);
    // Behind a 40-byte header the masks push the palette back by 12 or 16 bytes. A longer header
    // already counts them in its own size.
    if (headerSize == kInfoHeaderSize) h.paletteAt += 4 * (h.compression == biAlphaBitFields ? 4 : 3);
}

// For files that carry no masks: 5-5-5 for 16 bits, one byte a channel for 24 and 32. The alpha
// mask stays 0, and ReadDirect decides about alpha itself.
void DefaultMasks(TBitmapHeader& h)
{
    if (h.bitCount == 16) {
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    } else {
        h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
    }
}

// Relies on ReadHeader having checked that headerSize bytes are present; sizes under 40 other than
// 12 are refused before a field beyond them is read.
void ReadInfoHeader(const TBytes& in, std::size_t headerSize, TBitmapHeader& h)
{
    constexpr std::size_t at = kFileHeaderSize;
    // The short header has 16-bit sides and palette entries of three bytes without a filler. It
    // has no compression or colour count, so those keep their defaults: uncompressed, count not
    // stated.
    if (headerSize == kCoreHeaderSize) {
        h.width = in.U16(at + 4);
        h.height = in.I16(at + 6);
        h.bitCount = in.U16(at + 10);
        h.paletteEntrySize = 3;
    } else {
        if (headerSize < kInfoHeaderSize) Invalid("unknown header size " + std::to_string(headerSize));
        h.width = in.I32(at + 4);
        h.height = in.I32(at + 8);
        h.bitCount = in.U16(at + 14);
        h.compression = in.U32(at + 16);
        h.xPelsPerMeter = in.I32(at + 24);
        h.yPelsPerMeter = in.I32(at + 28);
        // Capped while still unsigned: a stored 0xFFFFFFFF becomes 256, not a negative int, and
        // the palette size computed from it stays small.
        h.paletteCount = static_cast<int>(std::min<std::uint32_t>(in.U32(at + 32), 256));
    }
    h.paletteAt = at + headerSize;
    // A negative height marks a file whose first row is the top one. The sign moves into topDown
    // so that later code can count rows with a positive height.
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }
}

void CheckFormat(const TBitmapHeader& h)
{
    static const int kBitCounts[] = {1, 4, 8, 16, 24, 32};
    if (std::find(std::begin(kBitCounts), std::end(kBitCounts), h.bitCount) == std::end(kBitCounts))
        Invalid(std::to_string(h.bitCount) + " bits per pixel");
    // Uncompressed data may have any of the depths above; run-length coding is tied to its own
    // depth, and masks make sense only for pixels of 16 or 32 bits.
    const bool fits = (h.compression == biRGB) || (h.compression == biRLE8 && h.bitCount == 8) ||
                      (h.compression == biRLE4 && h.bitCount == 4) ||
                      ((h.compression == biBitFields || h.compression == biAlphaBitFields) &&
                       (h.bitCount == 16 || h.bitCount == 32));
    if (!fits) Invalid("compression " + std::to_string(h.compression) + " with " + std::to_string(h.bitCount) + " bits per pixel");
    // Must come before the products below: with both sides positive and at most 2^31, width times
    // height fits 64 bits.
    if (h.width <= 0 || h.height <= 0) Invalid("size " + std::to_string(h.width) + " x " + std::to_string(h.height));
    // Inside a chart file's read its budget names the bound; a picture read on its own meets the same one.
    TReadBudget::Spend(TReadItem::PicturePixels, h.width * h.height);
    if (!PictureFits(h.width * h.height)) Invalid("too large (" + std::to_string(h.width) + " x " + std::to_string(h.height) + ")");
}

// The order matters: the format is checked before masks are read, and masks may move the palette,
// whose end in turn bounds where the pixels can start.
TBitmapHeader ReadHeader(const TBytes& in)
{
    // The length is tested first, as 18 bytes cover the signature, the pixel offset and the header
    // size read below.
    if (in.Size() < kFileHeaderSize + 4 || in.U8(0) != 'B' || in.U8(1) != 'M') Invalid("no bitmap file header");
    const std::size_t headerSize = in.U32(kFileHeaderSize);
    // Compared by subtraction, which cannot wrap after the check above.
    if (headerSize > in.Size() - kFileHeaderSize) Invalid("the header is truncated");
    TBitmapHeader h;
    ReadInfoHeader(in, headerSize, h);
    CheckFormat(h);
    if (h.compression == biBitFields || h.compression == biAlphaBitFields)
        ReadMasks(in, headerSize, h);
    else if (h.bitCount > 8)
        DefaultMasks(h);
    // No stated count means a full palette: a 4-bit file gets 1 << 4 = 16 entries.
    if (h.bitCount <= 8 && h.paletteCount == 0) h.paletteCount = 1 << h.bitCount;
    // A palette in a file of more than 8 bits is not used for its pixels; the stored pixel offset
    // leads past it.
    if (h.bitCount > 8) h.paletteCount = 0;
    const std::size_t paletteEnd = h.paletteAt + static_cast<std::size_t>(h.paletteCount) * h.paletteEntrySize;
    if (paletteEnd > in.Size()) Invalid("the palette is truncated");
    const std::uint32_t offset = in.U32(10);
    // An offset that points into the headers or the palette is replaced by the palette's end. With
    // a 40-byte header and 256 colours that end is 14 + 40 + 1024 = 1078, so a stored 0 gives
    // 1078.
    h.pixelsAt = offset >= paletteEnd ? offset : paletteEnd;
    // ReadBitmapData subtracts pixelsAt from the size, so this check also keeps that difference
    // from wrapping.
    if (h.pixelsAt > in.Size()) Invalid("the pixel data is missing");
    return h;
}

// Palette of an indexed image; indices beyond the stored entries are black.
QList<QRgb> ReadPalette(const TBytes& in, const TBitmapHeader& h)
{
    // The table has a colour for every value the depth can express, so no pixel index can fall
    // outside it, even when the file stores fewer entries.
    QList<QRgb> table(1 << h.bitCount, qRgb(0, 0, 0));
    // The second bound matters when the file states more colours than its depth can address: a
    // 4-bit file with 256 entries uses the first 16.
    for (int i = 0; i < h.paletteCount && i < table.size(); ++i) {
        const std::size_t at = h.paletteAt + static_cast<std::size_t>(i) * h.paletteEntrySize;
        // Entries are stored blue, green, red.
        table[i] = qRgb(in.U8(at + 2), in.U8(at + 1), in.U8(at));
    }
    return table;
}

// Bytes of one stored row, padded to a multiple of four. Five pixels of 24 bits are 120 bits: (120
// + 31) / 32 = 4 words, so 16 bytes, the last one filler.
std::int64_t RowStride(std::int64_t width, int bitCount)
{
    return (width * bitCount + 31) / 32 * 4;
}

// Files store the bottom row first unless topDown is set: with a height of 10, file row 0 lands in
// image row 9.
int TargetRow(const TBitmapHeader& h, std::int64_t fileRow)
{
    return static_cast<int>(h.topDown ? fileRow : h.height - 1 - fileRow);
}

// The new pixels are not initialised; a reader must write each of them or fill the image first.
QImage NewImage(const TBitmapHeader& h, QImage::Format format)
{
    QImage image(static_cast<int>(h.width), static_cast<int>(h.height), format);
    if (image.isNull()) Invalid("no memory for " + std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels");
    return image;
}

// Unpacks 1, 4 or 8 bits a pixel to one index byte each. ReadBitmapData has already checked that
// all rows are present.
QImage ReadIndexed(const TBytes& in, const TBitmapHeader& h)
{
    QImage image = NewImage(h, QImage::Format_Indexed8);
    image.setColorTable(ReadPalette(in, h));
    const std::int64_t stride = RowStride(h.width, h.bitCount);
    const int perByte = 8 / h.bitCount;
    const int mask = (1 << h.bitCount) - 1;
    for (std::int64_t row = 0; row < h.height; ++row) {
        const std::size_t at = h.pixelsAt + static_cast<std::size_t>(row * stride);
        uchar* line = image.scanLine(TargetRow(h, row));
        // A byte a pixel: the row as it is, not a call per pixel (a tall picture has millions).
        if (h.bitCount == 8) {
            std::memcpy(line, in.Span(at, std::size_t(h.width)), std::size_t(h.width));
            continue;
        }
        for (std::int64_t x = 0; x < h.width; ++x) {
            const int byte = in.U8(at + static_cast<std::size_t>(x / perByte));
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 8 - 4 * 1 =
            // 4 and x = 1 by 0.
            const int shift = 8 - h.bitCount * static_cast<int>(x % perByte + 1);
            line[x] = static_cast<uchar>((byte >> shift) & mask);
        }
    }
    return image;
}

// One colour channel of a bit-field pixel scaled to 0..255.
struct TChannel {
    // Mask 0x07E0 gives shift 5 and, with six bits set, top 63, the channel's largest value.
    explicit TChannel(std::uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0)
    {
        const int bits = m ? std::popcount(m) : 0;
        // Shifting a 32-bit one by 32 is undefined, hence the separate case for a full mask.
        top = bits >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << bits) - 1;
    }
    int Value(std::uint32_t pixel) const
    {
        // Also keeps the division below from meeting a top of 0.
        if (!mask) return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        // Rounds to the nearest: for five bits, 16 becomes (16 * 255 + 15) / 31 = 132. The product
        // needs 64 bits for wide masks, and the cap catches masks with gaps, whose shifted value
        // can exceed top.
        return static_cast<int>(std::min<std::uint64_t>(255, (v * 255 + top / 2) / top));
    }
    std::uint32_t mask;
    int shift;
    std::uint32_t top;
};

// Steps four bytes a pixel, so it is for 32-bit files only; it stops at the first pixel with any
// alpha.
bool AnyAlpha(const TBytes& in, const TBitmapHeader& h, std::int64_t stride, const TChannel& alpha)
{
    for (std::int64_t row = 0; row < h.height; ++row)
        for (std::int64_t x = 0; x < h.width; ++x)
            if (alpha.Value(in.U32(h.pixelsAt + static_cast<std::size_t>(row * stride + x * 4)))) return true;
    return false;
}

QImage ReadDirect(const TBytes& in, const TBitmapHeader& h)
{
    const std::int64_t stride = RowStride(h.width, h.bitCount);
    const int bytesPerPixel = h.bitCount / 8;
    const TChannel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    // A 32-bit file without an alpha mask keeps alpha in its fourth byte only when any is set.
    TChannel alpha(h.masks[3]);
    if (h.bitCount == 32 && h.compression == biRGB) alpha = TChannel(0xFF000000u);
    // This applies to files with an alpha mask too: if alpha is zero throughout, the picture is
    // read as opaque instead of wholly invisible.
    const bool hasAlpha = h.bitCount == 32 && alpha.mask && AnyAlpha(in, h, stride, alpha);
    QImage image = NewImage(h, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (std::int64_t row = 0; row < h.height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(TargetRow(h, row)));
        for (std::int64_t x = 0; x < h.width; ++x) {
            const std::size_t at = h.pixelsAt + static_cast<std::size_t>(row * stride + x * bytesPerPixel);
            // Three-byte pixels are put together from 2 + 1 bytes. A four-byte read would pass the
            // end of the data at the last pixel of a row without filler, such as one four pixels
            // wide.
            const std::uint32_t pixel = bytesPerPixel == 2 ? in.U16(at)
                                        : bytesPerPixel == 3 ? in.U16(at) | static_cast<std::uint32_t>(in.U8(at + 2)) << 16
                                                             : in.U32(at);
            line[x] = qRgba(red.Value(pixel), green.Value(pixel), blue.Value(pixel), hasAlpha ? alpha.Value(pixel) : 255);
        }
    }
    return image;
}

// Run-length coded 4- and 8-bit files; pixels the codes never reach keep index 0.
class TRleDecoder {
public:
    TRleDecoder(const TBytes& in, const TBitmapHeader& h, QImage& image)
        : in_(in), h_(h), pixels_(image.bits()), rowBytes_(image.bytesPerLine()), at_(h.pixelsAt) {}

    // Takes the codes in pairs: a positive count repeats the second byte, a zero count makes it a
    // command. Only the end code returns; data that stops earlier throws in Next. Each round uses
    // at least two bytes, so the loop ends on any input.
    void Run()
    {
        for (;;) {
            const int count = Next();
            const int code = Next();
            if (count > 0) {
                // At 4 bits the byte holds two alternating indices: count 5 with 0x3A puts 3, 10,
                // 3, 10, 3.
                for (int i = 0; i < count; ++i) Put(Nibble(code, i));
            } else if (code == 0) {
                x_ = 0, ++y_;
            } else if (code == 1) {
                return;
            } else if (code == 2) {
                // A jump right and up or down the file's rows; the column offset comes first in
                // the data, so these two reads must keep their order.
                x_ += Next();
                y_ += Next();
            } else {
                Absolute(code);
            }
        }
    }

private:
    int Next()
    {
        // Tested for each byte, since the coded length cannot be worked out from the picture's
        // size.
        if (at_ >= in_.Size()) Invalid("the run-length data is truncated");
        return in_.U8(at_++);
    }
    int Nibble(int byte, int i) const
    {
        if (h_.bitCount == 8) return byte;
        return i % 2 == 0 ? byte >> 4 : byte & 0x0F;
    }
    // Literal pixels, padded to an even number of bytes. Five pixels at 4 bits take (5 + 1) / 2 =
    // 3 bytes, so one filler byte is skipped; without that the next pair would be read out of
    // step.
    void Absolute(int count)
    {
        const int bytes = h_.bitCount == 8 ? count : (count + 1) / 2;
        int byte = 0;
        for (int i = 0; i < count; ++i) {
            if (h_.bitCount == 8 || i % 2 == 0) byte = Next();
            Put(Nibble(byte, i));
        }
        if (bytes % 2) Next();
    }
    void Put(int index)
    {
        // Codes may run past the picture: such pixels are dropped and do not wrap to the next row.
        // The position only grows or returns to column 0, so the upper bounds are enough, and they
        // must be tested before TargetRow computes an offset.
        if (x_ < h_.width && y_ < h_.height) pixels_[TargetRow(h_, y_) * rowBytes_ + x_] = static_cast<uchar>(index);
        ++x_;
    }

    const TBytes& in_;
    const TBitmapHeader& h_;
    uchar* pixels_;  // the picture's rows, detached once
    qsizetype rowBytes_;
    std::size_t at_;
    std::int64_t x_ = 0;
    std::int64_t y_ = 0;
};

QImage ReadRunLength(const TBytes& in, const TBitmapHeader& h)
{
    QImage image = NewImage(h, QImage::Format_Indexed8);
    image.setColorTable(ReadPalette(in, h));
    // Needed because the codes may skip pixels or end early, and a new image holds undefined
    // bytes.
    image.fill(0);
    TRleDecoder(in, h, image).Run();
    return image;
}

// ---------------------------------------------------------------- writing

void PutU16(std::string& out, std::size_t at, std::uint32_t value)
{
    // Overwrites bytes in place, low byte first; the string must already reach past the field.
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& out, std::size_t at, std::uint32_t value)
{
    PutU16(out, at, value & 0xFFFF);
    PutU16(out, at + 2, value >> 16);
}

// The smallest depth the format offers for that many colours: three colours already need 4 bits.
int PaletteBits(int colorCount)
{
    if (colorCount <= 2) return 1;
    if (colorCount <= 16) return 4;
    return 8;
}

// The reverse of ReadIndexed for an image in Format_Indexed8, one index byte a pixel.
void WriteIndexedRow(const QImage& image, int y, int bits, char* out)
{
    const uchar* line = image.constScanLine(y);
    if (bits == 8) {
        std::memcpy(out, line, std::size_t(image.width()));
        return;
    }
    const int perByte = 8 / bits;
    for (int x = 0; x < image.width(); ++x) {
        const int shift = 8 - bits * (x % perByte + 1);
        // Pixels are merged in with OR, so the row must be zero on entry, which the zero-filled
        // output string ensures.
        out[x / perByte] = static_cast<char>(out[x / perByte] | (line[x] & ((1 << bits) - 1)) << shift);
    }
}

void WriteDirectRow(const QImage& image, int y, int bytesPerPixel, char* out)
{
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
        char* p = out + x * bytesPerPixel;
        // Stored blue, green, red and, with four bytes, alpha. Filler at the row's end is left as
        // it is, zero.
        p[0] = static_cast<char>(qBlue(line[x]));
        p[1] = static_cast<char>(qGreen(line[x]));
        p[2] = static_cast<char>(qRed(line[x]));
        if (bytesPerPixel == 4) p[3] = static_cast<char>(qAlpha(line[x]));
    }
}

// Two bytes a pixel: 5 bits each of red, green, blue, or 5-6-5.
void WriteWordRow(const QImage& image, int y, bool sixGreen, char* out)
{
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
        const QRgb c = line[x];
        // The low bits of each channel are cut off, not rounded. Red 255, green 128, blue 0 in
        // 5-6-5 give 31 << 11 | 32 << 5 = 0xFC00.
        const std::uint32_t word = sixGreen ? (qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | qBlue(c) >> 3
                                            : (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3;
        out[2 * x] = static_cast<char>(word & 0xFF);
        out[2 * x + 1] = static_cast<char>(word >> 8);
    }
}

int PelsPerMeter(int value)
{
    return value > 0 ? value : 3780;  // 96 dpi
}

}  // namespace

QImage ReadBitmapData(const std::string& bytes)
{
    const TBytes in(bytes);
    const TBitmapHeader h = ReadHeader(in);
    QImage image;
    // Run-length data has no fixed size to check beforehand; its decoder checks as it goes.
    if (h.compression == biRLE8 || h.compression == biRLE4) {
        image = ReadRunLength(in, h);
    } else {
        const std::int64_t need = RowStride(h.width, h.bitCount) * h.height;
        if (need > static_cast<std::int64_t>(in.Size() - h.pixelsAt)) Invalid("the pixel data is truncated");
        image = h.bitCount <= 8 ? ReadIndexed(in, h) : ReadDirect(in, h);
    }
    // A zero or negative resolution is ignored, and the image keeps the one it was created with.
    if (h.xPelsPerMeter > 0) image.setDotsPerMeterX(h.xPelsPerMeter);
    if (h.yPelsPerMeter > 0) image.setDotsPerMeterY(h.yPelsPerMeter);
    return image;
}

// Depth 0 leaves the choice to the picture: its palette size, or 32 bits with alpha and 24
// without.
std::string WriteBitmapData(const QImage& source) { return WriteBitmapData(source, 0); }

std::string WriteBitmapData(const QImage& source, int bitsPerPixel)
{
    if (source.isNull()) throw EInvalidGraphic("Bitmap image is not valid: the picture is empty");
    QImage image = source;
    const bool wantsPalette = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8;
    const bool indexed = bitsPerPixel == 0 ? image.format() == QImage::Format_Indexed8 ||
                                                 image.format() == QImage::Format_Mono ||
                                                 image.format() == QImage::Format_MonoLSB
                                           : wantsPalette;
    // The row writers depend on this: they read either one index byte or one QRgb per pixel,
    // whatever the source's format was.
    if (indexed) image = image.convertToFormat(QImage::Format_Indexed8);
    else image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int colors = indexed ? static_cast<int>(image.colorTable().size()) : 0;
    // 15 and 16 both store two bytes a pixel; 15 means 5-5-5 without masks, 16 means 5-6-5 with
    // them.
    const int bits = bitsPerPixel == 15                     ? 16
                     : bitsPerPixel != 0                    ? bitsPerPixel
                     : indexed                              ? PaletteBits(colors)
                     : image.hasAlphaChannel()              ? 32
                                                            : 24;
    // A requested depth is not raised silently: 200 colours at 4 bits throw, as only 16 fit.
    if (indexed && colors > (1 << bits))
        throw EInvalidGraphic("Bitmap image is not valid: " + std::to_string(colors) + " colours need more than " +
                              std::to_string(bits) + " bits");
    // 16 bits per pixel are 5-5-5 unless masks say otherwise; 5-6-5 carries its three masks.
    const bool masks = bitsPerPixel == 16;
    const int maskBytes = masks ? 12 : 0;
    const std::int64_t stride = RowStride(image.width(), bits);
    // Four colours without masks put the pixels at 14 + 40 + 16 = 70.
    const std::size_t pixelsAt = kFileHeaderSize + kInfoHeaderSize + maskBytes + 4 * static_cast<std::size_t>(colors);
    // The zeros matter: they serve as row filler, as the header fields not set below and as the
    // start value for packed pixels.
    std::string out(pixelsAt + static_cast<std::size_t>(stride * image.height()), '\0');
    out[0] = 'B', out[1] = 'M';
    PutU32(out, 2, static_cast<std::uint32_t>(out.size()));
    PutU32(out, 10, static_cast<std::uint32_t>(pixelsAt));
    PutU32(out, 14, kInfoHeaderSize);
    PutU32(out, 18, static_cast<std::uint32_t>(image.width()));
    // Written positive, which declares the bottom row first; the row loop below must match.
    PutU32(out, 22, static_cast<std::uint32_t>(image.height()));
    PutU16(out, 26, 1);
    PutU16(out, 28, static_cast<std::uint32_t>(bits));
    PutU32(out, 30, masks ? biBitFields : biRGB);
    PutU32(out, 34, static_cast<std::uint32_t>(stride * image.height()));
    PutU32(out, kBitmapXResolutionOffset, static_cast<std::uint32_t>(PelsPerMeter(image.dotsPerMeterX())));
    PutU32(out, kBitmapYResolutionOffset, static_cast<std::uint32_t>(PelsPerMeter(image.dotsPerMeterY())));
    PutU32(out, 46, static_cast<std::uint32_t>(colors));
    if (masks) {
        // The masks follow the 40-byte header directly, where ReadMasks looks for them.
        PutU32(out, kFileHeaderSize + kInfoHeaderSize, 0xF800);
        PutU32(out, kFileHeaderSize + kInfoHeaderSize + 4, 0x07E0);
        PutU32(out, kFileHeaderSize + kInfoHeaderSize + 8, 0x001F);
    }
    for (int i = 0; i < colors; ++i) {
        const QRgb c = image.colorTable()[i];
        // No mask bytes are counted here: masks go with 16 bits and a palette with at most 8, so a
        // file has one or the other.
        char* p = out.data() + kFileHeaderSize + kInfoHeaderSize + 4 * i;
        p[0] = static_cast<char>(qBlue(c)), p[1] = static_cast<char>(qGreen(c)), p[2] = static_cast<char>(qRed(c));
    }
    for (int y = 0; y < image.height(); ++y) {
        // Image row 0 goes to the last stored row, as TargetRow expects when reading back.
        char* row = out.data() + pixelsAt + static_cast<std::size_t>((image.height() - 1 - y) * stride);
        if (indexed) WriteIndexedRow(image, y, bits, row);
        else if (bits == 16) WriteWordRow(image, y, masks, row);
        else WriteDirectRow(image, y, bits / 8, row);
    }
    return out;
}

// All four bytes of each field: writing only the low half would leave the old upper half in
// place and stamp a wrong resolution from 1665 dpi on.
bool WriteBitmapResolution(TStream& stream, int dotsPerInch)
{
    // The file counts pixels per metre, and a metre has about 39.37 inches: 96 dpi comes to about
    // 3779.5 before rounding.
    const auto perMetre = static_cast<std::uint32_t>(Rnd(dotsPerInch * 39.370079));
    std::string field(4, '\0');
    PutU32(field, 0, perMetre);
    // Tested before the first write, so a stream too short for both fields is left unchanged.
    if (stream.Size() < kBitmapYResolutionOffset + 4) return false;
    for (int offset : {kBitmapXResolutionOffset, kBitmapYResolutionOffset}) {
        stream.SetPosition(offset);
        if (stream.Write(field.data(), 4) != 4) return false;
    }
    return true;
}
