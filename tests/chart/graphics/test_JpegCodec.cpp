/*
 * Checks JPEG encoding and decoding, using libjpeg's own djpeg program as an outside reference for
 * sizes and pixels. Pictures are made in memory, encoded, and read back through DecodeJpeg or
 * TJPEGImage with different scales, palettes and qualities. Since JPEG loses detail, pixels are
 * compared by their mean difference and not for equality. Damaged, oversized or needlessly long
 * files must end in an EInvalidGraphic whose message names the reason.
 */
#include "chart/graphics/JpegCodec.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/core/Streams.h"
#include "support/TestSupport.h"
#include "support_Pictures.h"

using pictures::Pattern;
using pictures::PnmSize;
using pictures::RunProgram;

namespace {

// A photograph-like picture: smooth gradients with many colours.
QImage Photo(int width, int height)
{
    // Each channel follows the position and stays below 255: at width 80 the last column has red
    // 79 * 255 / 80 = 251.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x + y) * 255 / (width + height)));
    return image;
}

int ColourCount(const QImage& image)
{
    // The set keeps one entry per colour, so its size is the number of different colours in use.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// Mean absolute difference per channel.
double Difference(const QImage& a, const QImage& b)
{
    // Walks the size of the first picture, so the second must be at least as large and the first
    // must not be empty. The result is in colour levels: 1.0 means that channels are off by one
    // level on average.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// A progressive file whose last scan is repeated extra times before its end (libjpeg only warns
// about a repeated scan); each copy makes the decoder walk the whole picture again.
std::string WithRepeatedLastScan(const std::string& progressive, int extra)
{
    // FF DA marks the start of a scan. Inside the compressed data an FF byte is followed by a zero
    // or a restart marker, so the last match is a real scan header. The input must contain one, or
    // substr throws.
    const std::size_t last = progressive.rfind("\xFF\xDA");
    const std::size_t end = progressive.size() - 2;  // EOI
    const std::string scan = progressive.substr(last, end - last);
    // The end marker is left off here and added after the copies, since a decoder stops reading at
    // it.
    std::string out = progressive.substr(0, end);
    for (int i = 0; i < extra; ++i) out += scan;
    return out + progressive.substr(end);
}

void ExpectJpegError(const std::function<void()>& action, const std::string& reason)
{
    try {
        action();
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        // Searching backwards from position 0 can only match at the very start, so this tests the
        // prefix.
        EXPECT_EQ(e.Message().rfind("JPEG error: ", 0), 0u) << e.Message();
        EXPECT_NE(e.Message().find(reason), std::string::npos) << e.Message();
    }
}

}  // namespace

TEST(JpegCodec, ScaledDecodingGivesTheSizesOfLibjpegsDecoder)
{
    struct Case {
        TJPEGScale scale;
        const char* djpegScale;
    };
    const Case cases[] = {{jsFullSize, "1/1"}, {jsHalf, "1/2"}, {jsQuarter, "1/4"}, {jsEighth, "1/8"}};
    qbtest::TempDir dir;
    const std::string file = dir.file("odd.jpg");
    // 101 and 67 are not divisible by 2, 4 or 8, so each reduced size shows how the decoder
    // rounds.
    qbtest::WriteFileBytes(file, EncodeJpeg(Photo(101, 67), 90, false, false));
    TJPEGImage jpeg;
    jpeg.LoadFromFile(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.djpegScale);
        // The file is loaded once; a new scale must change the reported size without loading it
        // again.
        jpeg.SetScale(c.scale);
        int width = 0, height = 0;
        PnmSize(RunProgram({"djpeg", "-scale", c.djpegScale, "-pnm", file}), width, height);
        EXPECT_EQ(jpeg.Width(), width);
        EXPECT_EQ(jpeg.Height(), height);
    }
    // The loop ended with jsEighth, which is still set here. The height is 67 / 8 = 8.4, rounded
    // up to 9.
    EXPECT_EQ(jpeg.Width(), 13);  // 101 / 8 rounded up
    EXPECT_EQ(jpeg.Height(), 9);
}

TEST(JpegCodec, QuantizedDecodingKeepsToThePalette)
{
    struct Case {
        int colors;
        bool grayscale;
        bool fast;
    };
    // libjpeg's smallest palettes: 8 colours, 2 shades of grey
    const Case cases[] = {{256, false, false}, {16, false, false}, {8, false, false}, {2, true, false}, {64, false, true}};
    TJPEGImage jpeg;
    jpeg.SetImage(Photo(80, 60));
    jpeg.Compress();
    // The full picture must have more colours than the largest palette, or the limits below would
    // hold without any reduction.
    ASSERT_GT(ColourCount(jpeg.Image()), 256);
    jpeg.SetPixelFormat(jf8Bit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colors);
        // The same object serves all the cases, so each one sets all three options and nothing
        // carries over from the case before.
        jpeg.SetPaletteColors(c.colors);
        jpeg.SetGrayscale(c.grayscale);
        jpeg.SetPerformance(c.fast ? jpBestSpeed : jpBestQuality);
        const QImage& image = jpeg.Image();
        EXPECT_EQ(image.format(), QImage::Format_Indexed8);
        EXPECT_LE(image.colorCount(), c.colors);
        // The table's length and the colours really used are checked separately, since pixels need
        // not use the whole table. The lower bound of 2 catches a picture reduced to one flat
        // colour.
        EXPECT_LE(ColourCount(image), c.colors);
        EXPECT_GE(ColourCount(image), 2);
        for (QRgb colour : image.colorTable()) {
            if (c.grayscale) {
                EXPECT_TRUE(qRed(colour) == qGreen(colour) && qGreen(colour) == qBlue(colour));
            }
        }
    }
}

TEST(JpegCodec, WhatWeWriteLibjpegsDecoderReads)
{
    struct Case {
        int quality;
        bool progressive;
        bool grayscale;
        const char* magic;  // of djpeg's output: P6 colour, P5 grey
    };
    const Case cases[] = {{90, false, false, "P6"}, {20, false, false, "P6"}, {75, true, false, "P6"}, {90, false, true, "P5"}};
    qbtest::TempDir dir;
    const QImage picture = Photo(45, 31);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        TJPEGImage jpeg;
        jpeg.SetCompressionQuality(c.quality);
        jpeg.SetProgressiveEncoding(c.progressive);
        jpeg.SetGrayscale(c.grayscale);
        jpeg.SetImage(picture);
        const std::string file = dir.file("written.jpg");
        jpeg.SaveToFile(file);
        const std::string pnm = RunProgram({"djpeg", "-pnm", file});
        int width = 0, height = 0;
        PnmSize(pnm, width, height);
        EXPECT_EQ(pnm.substr(0, 2), c.magic);
        EXPECT_EQ(width, 45);
        EXPECT_EQ(height, 31);
        // djpeg's pixels and ours agree, and both are close to what was written
        const QImage theirs = QImage::fromData(QByteArray::fromStdString(pnm), "PPM").convertToFormat(QImage::Format_RGB32);
        TJPEGImage readBack;
        readBack.LoadFromFile(file);
        // Both decoders read the same file, so this limit is tight: the loss from compression is
        // in both pictures and cancels out.
        EXPECT_LT(Difference(theirs, readBack.Image()), 1.0);
        // A grey file has lost the colours of the original, so comparing it with the colour
        // picture would say nothing about the codec.
        if (!c.grayscale) {
            // Quality 20 throws away far more detail than 75 or 90, so it gets the wider limit.
            EXPECT_LT(Difference(picture, readBack.Image()), c.quality >= 75 ? 2.0 : 6.0);
        }
    }
}

TEST(JpegCodec, HigherQualityWritesMoreBytesAndLosesLess)
{
    const QImage picture = Pattern(64, 48);
    const std::string low = EncodeJpeg(picture, 10, false, false);
    const std::string high = EncodeJpeg(picture, 95, false, false);
    EXPECT_LT(low.size(), high.size());
    EXPECT_LT(Difference(picture, DecodeJpeg(high, {})), Difference(picture, DecodeJpeg(low, {})));
}

TEST(JpegCodec, BadDataGivesAClearError)
{
    const std::string good = EncodeJpeg(Photo(40, 40), 80, false, false);
    std::string huge = good;
    // the frame header's height and width (SOF0 at a known place after the JFIF header)
    const std::size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // After the marker come two bytes of length and one of precision, so the height starts at +5
    // and the width at +7. Changing their high bytes turns 40 into 0x7F28, or 32552, in both
    // directions.
    huge[sof + 5] = huge[sof + 7] = '\x7F';
    // One row more than 4096 x 4096, the bound of a picture in a chart file.
    std::string bounded = good;
    // Height 0x1001 is 4097 and width 0x1000 is 4096, just one row over the bound.
    bounded.replace(sof + 5, 4, std::string("\x10\x01\x10\x00", 4));
    const std::size_t scan = good.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The cut case ends halfway between the start of the scan and the end of the file, so its
    // headers are whole and only picture data is missing.
    const Case cases[] = {
        {"empty", "", "empty"},
        {"garbage", "GIF89a but not really a picture at all", "Not a JPEG file"},
        {"header only", good.substr(0, 100), "JPEG"},
        {"cut inside the scan", good.substr(0, (scan + good.size()) / 2), "Premature end of JPEG file"},
        {"too large", huge, "too large"},
        {"beyond the picture bound", bounded, "too large"},
        {"thousands of scans", WithRepeatedLastScan(EncodeJpeg(Photo(64, 64), 50, true, true), 5000), "scans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectJpegError([&] { DecodeJpeg(c.bytes, {}); }, c.reason);
        TJPEGImage jpeg;
        TMemoryStream stream(c.bytes);
        // The same bytes go through the class as well, which must report the same reason and stay
        // empty after the failure.
        ExpectJpegError([&] { jpeg.LoadFromStream(stream); }, c.reason);
        EXPECT_TRUE(jpeg.Empty());
    }
}

TEST(JpegCodec, AProgressiveFileOfAFewMoreScansStillReads)
{
    const QImage picture = Photo(64, 64);
    const std::string progressive = EncodeJpeg(picture, 50, true, false);
    // The counterpart of the case with 5000 repeated scans: a limit on scans must still let 20
    // extra ones through.
    EXPECT_EQ(DecodeJpeg(WithRepeatedLastScan(progressive, 20), {}).size(), picture.size());
}

TEST(JpegCodec, CmykFilesComeOutInTheirColours)
{
    qbtest::TempDir dir;
    const std::string file = dir.file("cmyk.jpg");
    RunProgram({"convert", "-size", "4x4", "xc:rgb(200,40,90)", "-colorspace", "CMYK", file});
    // Makes sure the file really is CMYK. If convert had written plain RGB, the colour checks
    // below would pass without testing the conversion.
    ASSERT_NE(RunProgram({"identify", "-format", "%[colorspace]", file}).find("CMYK"), std::string::npos);
    TJPEGImage jpeg;
    jpeg.LoadFromFile(file);
    // The picture is one flat colour, so any pixel would do. The tolerance of 4 allows for
    // rounding in the colour conversions and the JPEG compression.
    const QRgb pixel = jpeg.Image().pixel(2, 2);
    EXPECT_NEAR(qRed(pixel), 200, 4);
    EXPECT_NEAR(qGreen(pixel), 40, 4);
    EXPECT_NEAR(qBlue(pixel), 90, 4);
}
