/*
 * Checks how picture kinds are found by file extension or class name, and how pictures pass
 * through files and streams. Files written by an outside program are loaded and saved through
 * TDuvPicture, and damaged ones must raise EInvalidGraphic and leave the picture empty. The stream
 * tests cover the stored form, a class name followed by a length and the picture's bytes,
 * including the form without a length. Writing has to find the class before it puts anything in
 * the stream.
 */
#include "chart/graphics/GraphicClasses.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <algorithm>
#include <chrono>

#include "chart/graphics/DuvPicture.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"
#include "support_Pictures.h"

using pictures::Pattern;
using pictures::RunProgram;

TEST(GraphicClasses, ExtensionsAndNamesFindTheirKind)
{
    struct Case {
        const char* key;
        const char* className;  // nullptr: none
    };
    // Extensions are matched in either case, with or without the dot.
    const Case extensions[] = {
        {".BMP", "TBitmap"}, {"jpg", "TJPEGImage"}, {".Jpeg", "TJPEGImage"}, {".png", "TPngImage"},
        {"GIF", "TGIFImage"}, {".ico", "TIcon"}, {".tif", nullptr}, {"", nullptr},
    };
    for (const Case& c : extensions) {
        SCOPED_TRACE(c.key);
        const TGraphicClass* kind = GraphicClassOfExtension(c.key);
        if (!c.className) {
            EXPECT_EQ(kind, nullptr);
            // There is no class to create from here, so the rest of the loop body would use a null
            // pointer.
            continue;
        }
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->Create()->ClassName(), c.className);
    }
    // Comparing the pointers shows that the older name leads to the same class entry and not to a
    // second one. The lower-case spelling also shows that case is ignored.
    EXPECT_EQ(FindGraphicClass("tpngobject"), FindGraphicClass("TPngImage"));  // the older name
    EXPECT_EQ(FindGraphicClass("TMetafile"), nullptr);
}

TEST(GraphicClasses, FilesOfEveryKindLoadAndSaveThroughThePicture)
{
    struct Case {
        const char* file;
        std::vector<std::string> make;  // an outside program's command writing the file ("%" = path)
        const char* className;
    };
    const Case cases[] = {
        {"a.gif", {"convert", "-size", "6x4", "gradient:red-blue", "%"}, "TGIFImage"},
        {"a.png", {"convert", "-size", "6x4", "gradient:red-blue", "%"}, "TPngImage"},
        {"a.ico", {"convert", "-size", "6x4", "gradient:red-blue", "%"}, "TIcon"},
        {"a.bmp", {"convert", "-size", "6x4", "gradient:red-blue", "BMP3:%"}, "TBitmap"},
        {"a.jpg", {"convert", "-size", "6x4", "gradient:red-blue", "%"}, "TJPEGImage"},
    };
    qbtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = dir.file(c.file);
        std::vector<std::string> command = c.make;
        // The placeholder stands in the last argument of each command. Only the % is replaced, so
        // a format prefix such as BMP3: stays in front of the path. A command without % would make
        // replace throw.
        std::string& target = command.back();
        target.replace(target.find('%'), 1, file);
        RunProgram(command);
        TDuvPicture picture;
        picture.LoadFromFile(file);
        ASSERT_TRUE(picture.HasGraphic());
        EXPECT_EQ(picture.GetGraphic()->ClassName(), c.className);
        EXPECT_EQ(picture.Graphic()->size(), QSize(6, 4));
        // saved unchanged, byte for byte
        const std::string copy = dir.file(std::string("copy-") + c.file);
        picture.SaveToFile(copy);
        // Equal bytes matter most for the JPEG, where decoding and encoding again would lose
        // quality with each save.
        EXPECT_EQ(qbtest::ReadFileBytes(copy), qbtest::ReadFileBytes(file));
    }
}

TEST(GraphicClasses, BadFilesGiveAClearError)
{
    QByteArray png;
    {
        // The inner block ends the buffer's life before the bytes in png are used.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        Pattern(30, 30).save(&buffer, "PNG");
    }
    struct Case {
        const char* file;
        std::string bytes;
        const char* message;
    };
    // Strings with zero bytes inside are given an explicit length, since the literal would
    // otherwise end at the first zero. The .tiff case fails on its extension, so its contents do
    // not matter.
    const Case cases[] = {
        {"garbage.png", "not a picture, only some words", "PNG image is not valid"},
        {"cut.png", png.left(png.size() / 2).toStdString(), "PNG image is not valid"},
        {"empty.png", "", "PNG image is not valid"},
        {"garbage.gif", "GIF89a\x01", "GIF image is not valid"},
        {"garbage.ico", std::string("\x00\x00\x01\x00\x05\x00", 6), "Icon image is not valid"},
        {"garbage.bmp", "BM and nothing more", "Bitmap image is not valid"},
        {"garbage.jpg", std::string("\xFF\xD8\xFF\xE0", 4), "JPEG error"},
        {"picture.tiff", "II*\0", "Unknown picture file extension (.tiff)"},
    };
    qbtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = dir.file(c.file);
        qbtest::WriteFileBytes(file, c.bytes);
        TDuvPicture picture;
        try {
            picture.LoadFromFile(file);
            // Reached only if the load did not throw, so a bad file that is quietly accepted fails
            // the test.
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
        EXPECT_FALSE(picture.HasGraphic());
    }
}

// A PNG chunk that claims far more bytes than follow (1.7 GB in a file of 276 bytes) fails as
// soon as the bytes run out: it costs no more than one that claims a few kilobytes.
TEST(GraphicClasses, APngChunkLongerThanItsFileFailsAtOnce)
{
    // The picture's bytes follow its class name; the bad chunk's length stands at 215 of them.
    const std::string seed = qbtest::ReadFileBytes(qbtest::DataPath("fuzz/fuzz_PictureData/png-slow-read-error.bin"));
    // Ten bytes are the room taken by a length byte and the nine letters of TPngImage.
    const std::string huge = seed.substr(10);
    // A PNG chunk starts with a four-byte length followed by its four-letter type. Finding tEXt at
    // 219 proves that 215 is the length field; if the seed file changes, the test stops here
    // instead of patching other bytes.
    ASSERT_EQ(huge.compare(215 + 4, 4, "tEXt"), 0);
    std::string modest = huge;
    // The length is big-endian, so these bytes claim 4096. Four bytes replace four, which keeps
    // both files the same size and leaves the claim as the only difference.
    modest.replace(215, 4, std::string("\x00\x00\x10\x00", 4));
    qbtest::TempDir dir;
    // Returns the shortest of several runs, because other work on the machine can only make a load
    // slower. The hour is just a starting value above any real result.
    const auto fastestLoad = [&](const std::string& bytes, int tries) {
        const std::string file = dir.file("long-chunk.png");
        qbtest::WriteFileBytes(file, bytes);
        std::chrono::steady_clock::duration fastest = std::chrono::hours(1);
        for (int i = 0; i < tries; ++i) {
            TDuvPicture picture;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_THROW(picture.LoadFromFile(file), EInvalidGraphic);
            fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
        }
        return fastest;
    };
    const auto modestTime = fastestLoad(modest, 5);
    // The limit is relative, so it holds on slow machines too. The huge claim is some 400,000
    // times the modest one, so a reader whose cost grew with the claim would go far beyond a
    // factor of 20.
    EXPECT_LT(fastestLoad(huge, 3), modestTime * 20);
}

TEST(GraphicClasses, PictureDataCarriesTheClassNameAndLength)
{
    auto bitmap = FindGraphicClass("TBitmap")->Create();
    bitmap->SetImage(Pattern(2, 2));
    TMemoryStream stream;
    WritePictureData(stream, bitmap.get());
    const std::string& bytes = stream.Bytes();
    // One length byte and seven letters fill bytes 0 to 7, the data length takes 8 to 11, and the
    // bitmap starts at 12.
    ASSERT_EQ(bytes.substr(0, 8), "\x07TBitmap");
    // The length is stored low byte first. Two of its bytes are enough for a 2 by 2 bitmap, and
    // the casts keep a byte above 127 from turning negative where char is signed.
    const std::uint32_t length = static_cast<std::uint8_t>(bytes[8]) | static_cast<std::uint8_t>(bytes[9]) << 8;
    EXPECT_EQ(length, bytes.size() - 12);
    EXPECT_EQ(bytes.substr(12, 2), "BM");

    // read with and without the length, as older files have it
    for (const std::string& data : {bytes, bytes.substr(0, 8) + bytes.substr(12)}) {
        // The second string leaves out bytes 8 to 11, so BM follows the name directly and the
        // reader has to notice that no length is there.
        TMemoryStream in(data);
        auto graphic = ReadPictureData(in);
        ASSERT_NE(graphic, nullptr);
        EXPECT_EQ(graphic->Image().pixel(1, 0), Pattern(2, 2).pixel(1, 0));
    }
    // A name of length zero stands for no graphic: the result is null and not an error, unlike the
    // unknown name below.
    TMemoryStream none(std::string(1, '\0'));
    EXPECT_EQ(ReadPictureData(none), nullptr);
    TMemoryStream unknown(std::string("\x09TMetafile\x01\x02", 12));
    EXPECT_THROW(ReadPictureData(unknown), EInvalidGraphic);
}

namespace {
// A graphic of a kind no registered class names.
class TUnregisteredGraphic : public TGraphic {
public:
    explicit TUnregisteredGraphic(std::string name) : name_(std::move(name)) {}
    std::string ClassName() const override { return name_; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TUnregisteredGraphic>(name_); }
    const QImage& Image() const override { return image_; }
    void SetImage(const QImage& image) override { image_ = image; }
    void LoadFromStream(TStream&) override {}
    // Writes something on purpose: if the writer saved the graphic before looking up its class,
    // the stream would not stay empty.
    void SaveToStream(TStream& stream) const override { stream.WriteString("data"); }

private:
    std::string name_;
    QImage image_;
};
}  // namespace

TEST(GraphicClasses, WritingAnUnregisteredGraphicGivesAClearErrorAndWritesNothing)
{
    // TBitmapX begins with a registered name, so a lookup that compared only the beginning would
    // wrongly accept it.
    for (const std::string name : {"TMetafile", "", "TBitmapX"}) {
        const TUnregisteredGraphic graphic(name);
        TMemoryStream stream;
        try {
            WritePictureData(stream, &graphic);
            ADD_FAILURE() << "no error for '" << name << "'";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(std::string(e.what()).find("Unknown picture format"), std::string::npos) << e.what();
        }
        // A name or length left behind by a failed write would spoil whatever is stored next in
        // the same stream.
        EXPECT_EQ(stream.Size(), 0) << name;
    }
}
