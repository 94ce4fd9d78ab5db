/*
 * Turns stored bytes into pictures and back by way of one table of graphic kinds, searched by
 * class name or file extension. The entry found creates an empty graphic, which then reads its own
 * bytes from the stream. Bitmaps and the Qt formats share a class that differs just in its decoder
 * and encoder functions. Registering and unregistering change the same table that the lookups
 * return pointers into.
 */
#include "chart/graphics/GraphicClasses.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cstring>

#include "chart/graphics/BmpCodec.h"
#include "chart/graphics/JpegCodec.h"
#include "platform/core/Properties.h"
#include "platform/core/ReadBudget.h"
#include "platform/core/Streams.h"

namespace {

std::string ReadRest(TStream& stream)
{
    // A negative remainder counts as zero; cast to an unsigned size it would ask for a huge
    // string.
    std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, stream.Remaining())), '\0');
    stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return bytes;
}

// Graphics whose whole state is a picture and the bytes it was read from.
class TCodecGraphic : public TGraphic {
public:
    using TDecoder = QImage (*)(const std::string& bytes);
    using TEncoder = std::string (*)(const QImage& image);
    TCodecGraphic(std::string className, TDecoder decode, TEncoder encode)
        : className_(std::move(className)), decode_(decode), encode_(encode) {}

    std::string ClassName() const override { return className_; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TCodecGraphic>(*this); }
    const QImage& Image() const override { return image_; }
    void SetImage(const QImage& image) override
    {
        image_ = image;
        // Without this, SaveToStream would write the bytes of the previous picture instead of
        // encoding the new one.
        data_.clear();
    }
    void LoadFromStream(TStream& stream) override
    {
        std::string bytes = ReadRest(stream);
        // Decoding comes before data_ is replaced, so a decoder that throws leaves the earlier
        // picture and its bytes together.
        image_ = decode_(bytes);
        data_ = std::move(bytes);
    }
    void SaveToStream(TStream& stream) const override
    {
        // Loaded bytes go out as they came, a picture that was set is encoded now, and a graphic
        // with neither writes an empty string.
        stream.WriteString(data_.empty() && !image_.isNull() ? encode_(image_) : data_);
    }

private:
    std::string className_;
    TDecoder decode_;
    TEncoder encode_;
    QImage image_;
    std::string data_;
};

// Formats read and written by Qt's own image handlers.
struct TQtFormat {
    const char* format;
    const char* description;
};

constexpr TQtFormat kPng{"png", "PNG image"};
constexpr TQtFormat kGif{"gif", "GIF image"};
constexpr TQtFormat kIcon{"ico", "Icon image"};

// The PNG up to its first chunk whose data runs past the end. The PNG reader takes a chunk's
// length on trust and makes a buffer of it (gigabytes for a few hostile bytes) before it finds
// the data missing; cut there, the picture fails as soon as the bytes run out. A chunk short
// of its check sum alone is kept: the reader accepts that at the end of a file.
std::size_t PngLengthWithinData(const std::string& bytes)
{
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte check sum. A first chunk at
    // 8 with 13 data bytes puts the next at 8 + 8 + 13 + 4 = 33.
    constexpr std::size_t signature = 8, header = 8;
    std::size_t at = signature;
    while (at + header <= bytes.size()) {
        const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
        // The length is big-endian and held in 64 bits, so adding it to the offset cannot wrap
        // even at 0xFFFFFFFF.
        const std::uint64_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        // In 50 bytes, a chunk at 33 that declares 1000 would end at 1041, so 33 is returned and
        // the chunk is dropped with its header.
        if (at + header + length > bytes.size()) return at;
        if (bytes.compare(at + 4, 4, "IEND") == 0) break;
        at += header + length + 4;
    }
    return bytes.size();
}

QImage DecodeWithQt(const std::string& bytes, const TQtFormat& f)
{
    // The format is recognised by address, so f has to refer to kPng itself; a copy of it would
    // skip the cut.
    const std::size_t kept = &f == &kPng ? PngLengthWithinData(bytes) : bytes.size();
    // Wraps the bytes without copying them, which holds because the caller's string outlives the
    // reader.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(kept));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, f.format);
    // Pictures are counted at the size they decode to, before their pixels are made.
    const QSize size = reader.size();
    if (size.isValid() && !PictureFits(std::int64_t{size.width()} * size.height()))
        throw EInvalidGraphic(std::string(f.description) + " is too large (" + std::to_string(size.width()) + " x " +
                              std::to_string(size.height()) + ")");
    // Spends ahead of decoding just when the budget does not allow the picture. One that is
    // allowed is charged once, after it has been read.
    if (size.isValid() && !TReadBudget::Allows(TReadItem::PicturePixels, std::int64_t{size.width()} * size.height()))
        TReadBudget::Spend(TReadItem::PicturePixels, std::int64_t{size.width()} * size.height());
    QImage image;
    if (!reader.read(&image)) throw EInvalidGraphic(std::string(f.description) + " is not valid: " + reader.errorString().toStdString());
    // Checked again on the real image, because the reader may have given no valid size beforehand.
    if (!PictureFits(std::int64_t{image.width()} * image.height()))
        throw EInvalidGraphic(std::string(f.description) + " is too large (" + std::to_string(image.width()) + " x " +
                              std::to_string(image.height()) + ")");
    TReadBudget::Spend(TReadItem::PicturePixels, std::int64_t{image.width()} * image.height());
    return image;
}

std::string EncodeWithQt(const QImage& image, const TQtFormat& f)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, f.format);
    if (!writer.write(image)) throw EInvalidGraphic(std::string(f.description) + " cannot be written: " + writer.errorString().toStdString());
    return data.toStdString();
}

// The format is a template argument and not a capture, which lets the lambdas convert to the plain
// function pointers that TCodecGraphic stores.
template <const TQtFormat& F>
std::unique_ptr<TGraphic> CreateQtGraphic(const char* className)
{
    return std::make_unique<TCodecGraphic>(
        className, [](const std::string& bytes) { return DecodeWithQt(bytes, F); },
        [](const QImage& image) { return EncodeWithQt(image, F); });
}

std::unique_ptr<TGraphic> CreateBitmap()
{
    return std::make_unique<TCodecGraphic>(
        "TBitmap", &ReadBitmapData, static_cast<std::string (*)(const QImage&)>(&WriteBitmapData));
}

std::unique_ptr<TGraphic> CreateJpeg() { return std::make_unique<TJPEGImage>(); }
std::unique_ptr<TGraphic> CreatePng() { return CreateQtGraphic<kPng>("TPngImage"); }
std::unique_ptr<TGraphic> CreateGif() { return CreateQtGraphic<kGif>("TGIFImage"); }
std::unique_ptr<TGraphic> CreateIcon() { return CreateQtGraphic<kIcon>("TIcon"); }

std::string LowerExtension(std::string extension)
{
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string ExtensionOf(const std::string& fileName)
{
    const std::size_t dot = fileName.find_last_of('.');
    const std::size_t slash = fileName.find_last_of('/');
    // A dot before the last slash belongs to a folder: "a.b/picture" has no extension, while
    // "a/picture.png" gives ".png" with its dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return fileName.substr(dot);
}

constexpr std::uint32_t kNoLength = 0xFFFFFFFFu;

// The length some kinds write before their bytes; older writers left it out, so it is only
// taken as a length when it matches what follows.
std::uint32_t PeekLength(TStream& stream)
{
    std::uint32_t length = 0;
    const std::int64_t at = stream.Position();
    // If the four bytes say 100 and exactly 100 follow, the stream stays after the length.
    // Otherwise, a short read included, it goes back so that those bytes are read as picture data.
    if (stream.Read(&length, 4) == 4 && length == static_cast<std::uint64_t>(stream.Remaining())) return length;
    stream.SetPosition(at);
    return kNoLength;
}

}  // namespace

void TGraphic::LoadFromFile(const std::string& fileName)
{
    TFileStream stream(fileName, fmOpenRead);
    TReadBudget budget;
    try {
        budget.Run([&] { LoadFromStream(stream); });
    } catch (const EReadBudgetExceeded& e) {
        // Inside another budget's run the exception passes through unchanged, leaving the
        // outermost level to report it.
        if (!budget.Outermost()) throw;
        throw EInvalidGraphic(ReadBudgetMessage("picture", fileName, e.what()));
    }
}

void TGraphic::SaveToFile(const std::string& fileName) const
{
    // The graphic is encoded into memory first, so an encoder that throws does so before the file
    // is opened for writing.
    TMemoryStream data;
    SaveToStream(data);
    TFileStream stream(fileName, fmCreate);
    stream.WriteString(data.Bytes());
    stream.Commit();
}

namespace {

std::vector<TGraphicClass>& RegisteredGraphicClasses()
{
    // Built on first call, so a registration during another module's static initialisation already
    // finds the built-in kinds.
    static std::vector<TGraphicClass> classes = {
        {{"TBitmap"}, {"bmp"}, &CreateBitmap, true},
        {{"TJPEGImage"}, {"jpg", "jpeg", "jpe", "jfif"}, &CreateJpeg, true},
        {{"TPngImage", "TPNGObject"}, {"png"}, &CreatePng, false},
        {{"TGIFImage"}, {"gif"}, &CreateGif, false},
        {{"TIcon"}, {"ico"}, &CreateIcon, false},
    };
    return classes;
}

}  // namespace

const std::vector<TGraphicClass>& GraphicClasses() { return RegisteredGraphicClasses(); }

void RegisterGraphicClass(const TGraphicClass& kind)
{
    // The first name is compared with all names listed, older ones included; a kind without names
    // is ignored.
    if (!kind.Names.empty() && !FindGraphicClass(kind.Names.front())) RegisteredGraphicClasses().push_back(kind);
}

void UnregisterGraphicClass(const std::string& className)
{
    auto& classes = RegisteredGraphicClasses();
    // Matches the first name alone: "TPNGObject" removes nothing, "TPngImage" removes the PNG
    // kind.
    std::erase_if(classes, [&](const TGraphicClass& c) { return !c.Names.empty() && SameIdent(c.Names.front(), className); });
}

const TGraphicClass* FindGraphicClass(const std::string& className)
{
    for (const TGraphicClass& c : GraphicClasses())
        for (const std::string& name : c.Names)
            if (SameIdent(name, className)) return &c;
    return nullptr;
}

const TGraphicClass* GraphicClassOfExtension(const std::string& extension)
{
    const std::string wanted = LowerExtension(extension);
    // Just the wanted extension is lowered, so a kind registered with capitals in its extensions
    // would not be found.
    for (const TGraphicClass& c : GraphicClasses())
        if (std::find(c.Extensions.begin(), c.Extensions.end(), wanted) != c.Extensions.end()) return &c;
    return nullptr;
}

std::unique_ptr<TGraphic> LoadGraphicFile(const std::string& fileName)
{
    const std::string extension = ExtensionOf(fileName);
    // The file name alone decides the kind; the content is not examined to choose another.
    const TGraphicClass* kind = GraphicClassOfExtension(extension);
    if (!kind) throw EInvalidGraphic("Unknown picture file extension (" + extension + ")");
    std::unique_ptr<TGraphic> graphic = kind->Create();
    graphic->LoadFromFile(fileName);
    return graphic;
}

std::unique_ptr<TGraphic> ReadPictureData(TStream& stream)
{
    std::uint8_t length = 0;
    if (stream.Read(&length, 1) != 1) throw EReadError("Stream read error");
    std::string className(length, '\0');
    stream.ReadBuffer(className.data(), length);
    // A zero length byte means an empty picture, whereas a missing one is a read error.
    if (className.empty()) return nullptr;
    const TGraphicClass* kind = FindGraphicClass(className);
    if (!kind) throw EInvalidGraphic("Unknown picture format " + className);
    std::unique_ptr<TGraphic> graphic = kind->Create();
    // The returned length is dropped; the call matters for moving the stream past it.
    // LoadFromStream then takes all that remains, so the picture has to come last in its stream.
    if (kind->SizeFirst) PeekLength(stream);
    graphic->LoadFromStream(stream);
    return graphic;
}

void WritePictureData(TStream& stream, const TGraphic* graphic)
{
    const TGraphicClass* kind = graphic ? FindGraphicClass(graphic->ClassName()) : nullptr;
    // Thrown before anything is written, so an unknown kind leaves the stream untouched.
    if (graphic && !kind) throw EInvalidGraphic("Unknown picture format " + graphic->ClassName());
    const std::string className = kind ? kind->Names.front() : "";
    const auto length = static_cast<std::uint8_t>(className.size());
    stream.WriteBuffer(&length, 1);
    stream.WriteString(className);
    if (!graphic) return;
    // Collected in memory because the length has to precede bytes whose number is known only after
    // saving.
    TMemoryStream data;
    graphic->SaveToStream(data);
    if (kind->SizeFirst) {
        const auto size = static_cast<std::uint32_t>(data.Size());
        stream.WriteBuffer(&size, 4);
    }
    stream.WriteString(data.Bytes());
}
