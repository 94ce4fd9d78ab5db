/*
 * Checks the bitmap reader and writer against each other, against ImageMagick and against files
 * assembled byte by byte. Generated pictures go through WriteBitmapData and back, and the outside
 * program confirms size, depth and resolution. TBmpBuilder supplies row orders, headers and
 * compressions for the reader, and damaged or oversized files must raise EInvalidGraphic with a
 * fitting reason. The last test stamps a resolution into finished bytes and reads it back.
 */
#include "chart/graphics/BmpCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>

#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/GraphicClasses.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"
#include "support_Pictures.h"

using pictures::Pattern;
using pictures::RunProgram;

namespace {

QImage Indexed(int width, int height, int colors)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    // The falling blue value keeps up to 256 entries distinct. With two colours the table is (0,
    // 0, 255) and (255, 77, 254); max() avoids a division by zero for a single colour.
    for (int i = 0; i < colors; ++i) table << qRgb(i * 255 / std::max(1, colors - 1), (i * 77) % 256, 255 - i);
    image.setColorTable(table);
    // The shift of 3 per row makes neighbouring rows differ: with 16 colours, row 0 starts at
    // index 0 and row 1 at index 3.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, static_cast<uint>((x + 3 * y) % colors));
    return image;
}

QImage Translucent(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // At 6 by 4 the alpha runs from 0 to 200. The corner pixel is fully transparent yet has blue
    // 99, so a comparison of whole pixels also catches colour lost under zero alpha.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(x * 20, y * 30, 99, (x + y) * 25 % 256));
    return image;
}

void ExpectSamePixels(const QImage& expected, const QImage& actual)
{
    // The sizes must match before pixels are read. A failed ASSERT leaves only this helper, and
    // the calling test goes on.
    ASSERT_EQ(expected.size(), actual.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(expected.pixel(x, y), actual.pixel(x, y)) << x << "," << y;
}

std::uint32_t FieldAt(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // Little-endian, so the highest byte is taken first: 18 00 00 00 in hexadecimal gives 24. The
    // cast stops bytes above 127 from being sign-extended. At least four bytes must remain from
    // the given position.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// Bitmap files built byte by byte, for the forms our writer never makes.
class TBmpBuilder {
public:
    TBmpBuilder& U8(int v) { bytes_ += static_cast<char>(v); return *this; }
    TBmpBuilder& U16(int v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
    // The low word goes first. A negative value keeps its two's complement form, so -2 is written
    // as FE FF FF FF, which a top-down height needs.
    TBmpBuilder& U32(std::int64_t v) { return U16(static_cast<int>(v & 0xFFFF)).U16(static_cast<int>((v >> 16) & 0xFFFF)); }
    TBmpBuilder& Bytes(std::initializer_list<int> values)
    {
        for (int v : values) U8(v);
        return *this;
    }
    // File header and a 40-byte information header; the pixel offset is set by Finish.
    TBmpBuilder& InfoHeader(int width, int height, int bits, int compression, int colors)
    {
        // These 14 bytes and the 40 that follow put whatever comes next at byte 54. The file size
        // and image size stay 0, so the reader has to manage without them.
        U8('B').U8('M').U32(0).U32(0).U32(0);
        return U32(40).U32(width).U32(height).U16(1).U16(bits).U32(compression).U32(0).U32(2835).U32(2835).U32(colors).U32(0);
    }
    TBmpBuilder& PixelsStart()
    {
        // Must be called after the palette or bit masks and before the first pixel byte, because
        // the current length becomes the offset stored in bytes 10 to 13. Two 4-byte palette
        // entries after the 54 header bytes give 62.
        const auto at = bytes_.size();
        for (int i = 0; i < 4; ++i) bytes_[10 + i] = static_cast<char>((at >> (8 * i)) & 0xFF);
        return *this;
    }
    std::string bytes_;
};

}  // namespace

// The odd widths make rows need padding to four bytes: 7 pixels of 24 bits take 21 bytes and are
// stored in 24.
TEST(BmpCodec, WrittenFilesReadBackAndOpenInImageMagick)
{
    struct Case {
        const char* name;
        QImage image;
        int bits;        // bits per pixel in the file
        int imageDepth;  // what ImageMagick calls the depth: bits per index, or per channel
        int dpi;
    };
    const Case cases[] = {
        {"true colour, odd width", Pattern(7, 5), 24, 8, 96},
        {"with alpha", Translucent(6, 4), 32, 8, 300},
        {"two colours", Indexed(9, 3, 2), 1, 1, 72},
        {"sixteen colours", Indexed(5, 4, 16), 4, 4, 150},
        {"two hundred colours", Indexed(21, 13, 200), 8, 8, 96},
    };
    qbtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = c.image;
        // Set before writing, since the resolution travels in the file and is compared both after
        // our own reading and in ImageMagick's answer.
        SetBitmapResolution(image, c.dpi);
        const std::string bytes = WriteBitmapData(image);
        // The bit count is a 16-bit field at byte 28; the mask removes the start of the
        // compression field behind it.
        EXPECT_EQ(FieldAt(bytes, 28) & 0xFFFF, static_cast<std::uint32_t>(c.bits));
        ExpectSamePixels(image, ReadBitmapData(bytes));
        EXPECT_EQ(ReadBitmapData(bytes).dotsPerMeterX(), image.dotsPerMeterX());

        const std::string file = dir.file("picture.bmp");
        qbtest::WriteFileBytes(file, bytes);
        std::istringstream seen(RunProgram({"identify", "-format", "%w %h %z %x", file}));
        int width = 0, height = 0, depth = 0;
        double perCentimetre = 0;
        seen >> width >> height >> depth >> perCentimetre;
        EXPECT_EQ(width, image.width());
        EXPECT_EQ(height, image.height());
        EXPECT_EQ(depth, c.imageDepth);
        // The program reports dots per centimetre, so 37.8 stands for 3780 per metre. Rounding
        // absorbs the decimals lost in the printed text.
        EXPECT_EQ(std::lround(perCentimetre * 100), image.dotsPerMeterX());
    }
}

TEST(BmpCodec, ReadsWhatImageMagickWrites)
{
    struct Case {
        const char* name;
        std::vector<std::string> options;  // between the source and the target
        const char* format;                // BMP3 has the 40-byte header, BMP the longer ones
    };
    const Case cases[] = {
        {"24 bits", {}, "BMP3:"},
        {"run-length 8 bits", {"-colors", "5", "-compress", "RLE"}, "BMP3:"},
        {"16 bits 5-6-5", {"-define", "bmp:subtype=RGB565"}, "BMP:"},
        {"palette of 4 bits", {"-colors", "12", "-depth", "4", "-type", "palette"}, "BMP3:"},
        {"32 bits with alpha", {"-alpha", "on", "-channel", "A", "-evaluate", "set", "50%", "+channel"}, "BMP:"},
    };
    qbtest::TempDir dir;
    const std::string source = dir.file("source.png");
    Pattern(13, 6).save(QString::fromStdString(source));
    // File names are reused, so each case overwrites the files of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> convert = {"convert", source};
        convert.insert(convert.end(), c.options.begin(), c.options.end());
        const std::string bmp = dir.file("made.bmp");
        convert.push_back(c.format + bmp);
        RunProgram(convert);
        // ImageMagick's own decoding of its file is the reference.
        const std::string reference = dir.file("reference.png");
        // The PNG32 prefix forces 8-bit channels with alpha, whatever the bitmap held, so one
        // comparison serves all the cases.
        RunProgram({"convert", bmp, "PNG32:" + reference});
        const QImage expected(QString::fromStdString(reference));
        const QImage ours = ReadBitmapData(qbtest::ReadFileBytes(bmp));
        ASSERT_EQ(ours.size(), expected.size());
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb a = ours.pixel(x, y), b = expected.pixel(x, y);
                // The limit is on the sum of the three channels and leaves room for different
                // rounding when 5 or 6 bits are widened to 8.
                ASSERT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 3)
                    << x << "," << y;
                ASSERT_NEAR(qAlpha(a), qAlpha(b), 1) << x << "," << y;
            }
    }
}

TEST(BmpCodec, ReadsHandMadeForms)
{
    struct Case {
        const char* name;
        std::function<std::string()> file;
        std::vector<QRgb> pixels;  // row by row from the top
    };
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    const Case cases[] = {
        {"core header, 3-byte palette, 1 bit",
         [] {
             TBmpBuilder b;
             // The 12-byte header holds 16-bit sizes: 3 wide, 2 high, one plane, 1 bit per pixel.
             b.U8('B').U8('M').U32(0).U32(0).U32(0).U32(12).U16(3).U16(2).U16(1).U16(1);
             // Palette entries are blue, green, red, so index 0 is red and index 1 is blue.
             b.Bytes({0, 0, 255, 255, 0, 0}).PixelsStart();
             // The bottom row comes first: bits 010 are red, blue, red, and 101 above them are
             // blue, red, blue. Each row is padded to four bytes.
             return b.Bytes({0b01000000, 0, 0, 0, 0b10100000, 0, 0, 0}).bytes_;
         },
         {blue, red, blue, red, blue, red}},
        {"top-down rows",
         [] {
             TBmpBuilder b;
             // The negative height marks the first stored row as the top one, so red is expected
             // before blue.
             b.InfoHeader(1, -2, 24, 0, 0).PixelsStart();
             return b.Bytes({0, 0, 255, 0, 255, 0, 0, 0}).bytes_;
         },
         {red, blue}},
        {"run-length 8 bits with a delta and an odd absolute run",
         [] {
             TBmpBuilder b;
             // Stored low byte first, the two entries become white for index 0 and red for index
             // 1. Pixels that no run covers are expected in colour 0, hence the white ones at the
             // end of the bottom row.
             b.InfoHeader(4, 2, 8, 1, 2).U32(0x00FFFFFF).U32(0x00FF0000).PixelsStart();
             // bottom row: two of colour 1, skip one pixel; top row: absolute run 1, 0, 1
             return b.Bytes({2, 1, 0, 2, 1, 0, 0, 0, 0, 3, 1, 0, 1, 0, 0, 1}).bytes_;
         },
         {red, white, red, white, red, red, white, white}},
        {"run-length 4 bits",
         [] {
             TBmpBuilder b;
             b.InfoHeader(3, 1, 4, 2, 2).U32(0x00000000).U32(0x00FF0000).PixelsStart();
             // A run of 3 alternates between the two halves of 0x10, giving indices 1, 0, 1; the
             // pair 0, 1 ends the bitmap.
             return b.Bytes({3, 0x10, 0, 1}).bytes_;
         },
         {red, black, red}},
        {"16 bits with bit fields 5-6-5",
         [] {
             TBmpBuilder b;
             // The three masks follow the header, moving the pixels to byte 66. The words 0xF800
             // and 0x001F fill the red and blue masks, and a full 5-bit channel must widen to 255.
             b.InfoHeader(2, 1, 16, 3, 0).U32(0xF800).U32(0x07E0).U32(0x001F).PixelsStart();
             return b.Bytes({0x00, 0xF8, 0x1F, 0x00}).bytes_;
         },
         {red, blue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = ReadBitmapData(c.file());
        // Compares the count first, so that the index arithmetic below stays inside the picture.
        ASSERT_EQ(image.width() * image.height(), static_cast<int>(c.pixels.size()));
        for (int i = 0; i < static_cast<int>(c.pixels.size()); ++i)
            EXPECT_EQ(image.pixel(i % image.width(), i / image.width()), c.pixels[i]) << i;
    }
}

TEST(BmpCodec, BadFilesGiveAClearError)
{
    // This file has 54 header bytes and 8 rows of 24 bytes, 246 in all. Cutting it at 30 ends
    // inside the information header, and cutting it at 54 leaves no pixels.
    const std::string good = WriteBitmapData(Pattern(8, 8));
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Returns headers without pixel data. The oversized cases therefore also prove that the size
    // is checked before missing pixels are noticed.
    auto header = [](int width, int height, int bits, int compression) {
        TBmpBuilder b;
        return b.InfoHeader(width, height, bits, compression, 0).PixelsStart().bytes_;
    };
    const Case cases[] = {
        {"empty", "", "no bitmap file header"},
        {"garbage", "this is not a picture at all, only text", "no bitmap file header"},
        {"header cut", good.substr(0, 30), "header is truncated"},
        {"pixels cut", good.substr(0, good.size() - 10), "pixel data is truncated"},
        {"no pixels", good.substr(0, 54), "pixel data is truncated"},
        {"7 bits", header(2, 2, 7, 0) + std::string(16, '\0'), "7 bits per pixel"},
        {"zero width", header(0, 2, 24, 0), "size 0 x 2"},
        {"huge", header(1000000, 1000000, 24, 0), "too large"},
        // The bound of a picture in a chart file holds for a bitmap opened on its own.
        {"one pixel more than 4096 x 4096", header(4097, 4096, 24, 0), "too large (4097 x 4096)"},
        {"run-length on 24 bits", header(2, 2, 24, 1), "compression 1"},
        {"embedded PNG", header(2, 2, 24, 5), "compression 5"},
        {"run-length without end", header(4, 4, 8, 1).substr(0, 54) + std::string(1024, '\0') + "\x04\x01", "run-length data is truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadBitmapData(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphic& e) {
            // Both the general text and the particular reason must appear, so a case cannot pass
            // by failing for another cause.
            EXPECT_NE(e.Message().find("Bitmap image is not valid"), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find(c.reason), std::string::npos) << e.Message();
        }
    }
}

TEST(BmpCodec, ResolutionStampFillsBothFields)
{
    struct Case {
        int dpi;
        // Dots per inch divided by 0.0254 and rounded: 96 gives 3779.5, stored as 3780.
        std::uint32_t perMetre;
    };
    // 2000 dpi needs more than the low 16 bits of the field.
    const Case cases[] = {{96, 3780}, {72, 2835}, {300, 11811}, {2000, 78740}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        TMemoryStream stream(WriteBitmapData(Pattern(3, 2)));
        ASSERT_TRUE(WriteBitmapResolution(stream, c.dpi));
        EXPECT_EQ(FieldAt(stream.Bytes(), kBitmapXResolutionOffset), c.perMetre);
        EXPECT_EQ(FieldAt(stream.Bytes(), kBitmapYResolutionOffset), c.perMetre);
        // Reading the stamped file again shows that the rest of it survived the change.
        EXPECT_EQ(ReadBitmapData(stream.Bytes()).dotsPerMeterY(), static_cast<int>(c.perMetre));
    }
    // Forty bytes end before the resolution fields do, so the call must refuse and leave the
    // stream exactly as it was, not half stamped.
    TMemoryStream tooShort(std::string(40, 'x'));
    EXPECT_FALSE(WriteBitmapResolution(tooShort, 96));
    EXPECT_EQ(tooShort.Bytes(), std::string(40, 'x'));
}
