#pragma once
// AVI video files of the video tools: a writer that records one video stream of frames and a
// reader that plays one back.
//
// What always holds:
//  - the writer's file is a complete, readable AVI after Close, whatever failed before it: a
//    frame that could not be written is cut off again, the headers and indexes describe exactly
//    the frames written;
//  - a file that grows past RiffLimit bytes continues in further 'AVIX' lists with the OpenDML
//    indexes, so players read all of it;
//  - the reader keeps nothing of a file it refused: every size and offset is checked against the
//    file before it is used, and Open either succeeds whole or leaves the reader closed.
//
// Results are the library's result codes (0 for success); CheckAvi turns any other into the
// one "AVI Error: " exception.
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/SafeFile.h"

// The result codes of the video library, one table for the writer, the reader and the tools.
enum class TAviResult : std::uint32_t {
    Ok = 0,
    Unsupported = 0x80044065,
    BadFormat = 0x80044066,
    Memory = 0x80044067,
    BadParam = 0x8004406A,
    BadSize = 0x8004406B,
    FileRead = 0x8004406D,
    FileWrite = 0x8004406E,
    FileOpen = 0x8004406F,
    NoCompressor = 0x80044071,
    NoData = 0x80044073,
};

// Raises Exception "AVI Error: " with the result as 8 hexadecimal digits unless it is Ok.
void CheckAvi(TAviResult result);
std::string AviErrorText(TAviResult result);

// Four-character codes as stored: the first character in the lowest byte.
constexpr std::uint32_t MakeFourCC(const char (&code)[5])
{
    return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
           std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}
// The code of a text: its first four characters, blanks for the missing ones; 0 for none.
std::uint32_t FourCCOf(const std::string& text);
std::string FourCCText(std::uint32_t code);

// The stream header of a video stream, as stored in 'strh'.
struct TAviStreamInfo {
    std::uint32_t Type = MakeFourCC("vids");
    std::uint32_t Handler = 0;
    std::uint32_t Flags = 0;
    std::uint16_t Priority = 0;
    std::uint16_t Language = 0;
    std::uint32_t InitialFrames = 0;
    std::uint32_t Scale = 1;
    std::uint32_t Rate = 1000;
    std::uint32_t Start = 0;
    std::uint32_t Length = 0;
    std::uint32_t SuggestedBufferSize = 0;
    std::uint32_t Quality = 0;
    std::uint32_t SampleSize = 0;
    std::int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The 40-byte bitmap information header of 'strf' and, for 8 bits or fewer, its colour table.
struct TAviBitmapInfo {
    std::int32_t Width = 0;
    std::int32_t Height = 0;  // negative: rows top-down
    std::uint16_t Planes = 1;
    std::uint16_t BitCount = 32;
    std::uint32_t Compression = 0;
    std::uint32_t SizeImage = 0;
    std::int32_t XPelsPerMeter = 0;
    std::int32_t YPelsPerMeter = 0;
    std::uint32_t ClrUsed = 0;
    std::uint32_t ClrImportant = 0;
    std::vector<std::uint32_t> Colors;  // 0x00RRGGBB as stored (blue first)
};

// The compressors a recording can use: "No Compression" first, then one entry per codec made of
// its four characters, a blank and its short name.
const std::vector<std::string>& AviCompressorList();
// The entry of the list (not the first) whose four characters equal the code's without regard
// to case; -1 for none.
int FindAviCompressor(const std::string& code);
// The JPEG quality of a codec quality 0..10000.
int AviJpegQuality(int compressionQuality);

class TAviWriter {
public:
    TAviWriter() = default;
    ~TAviWriter();  // closes
    TAviWriter(const TAviWriter&) = delete;
    TAviWriter& operator=(const TAviWriter&) = delete;

    // Starts the file; it is written beside the target and replaces it at Close, so a recording
    // killed midway leaves the old file whole.
    TAviResult Create(const std::string& fileName);
    // The stream: its header (Handler: 0 or a compressor's code) and the frame size.
    TAviResult CreateStream(const TAviStreamInfo& info);
    // The frame format, fixed for every frame: width and height of the frames given to
    // WriteFrame; quality 0..10000 for a compressor.
    TAviResult SetFormat(int width, int height, int quality);
    // One frame of the format's size (any format; converted to 32-bit).
    TAviResult WriteFrame(const QImage& frame);
    // Completes the file; also after a failure, with the frames written until then.
    TAviResult Close();

    bool IsOpen() const { return file_ != nullptr; }
    int FrameCount() const { return static_cast<int>(frames_); }
    int RiffCount() const { return static_cast<int>(riffs_.size()); }

    // Bytes a RIFF list may grow to before the recording continues in an 'AVIX' list.
    static std::uint64_t RiffLimit;
    // Tests make the output fail: asked before each frame is written, true fails it.
    static std::function<bool()> FailOutput;

private:
    struct TIndexEntry {
        std::uint64_t Offset;  // of the chunk's header
        std::uint32_t Size;    // of the chunk's data
    };
    struct TRiff {
        std::uint64_t Start = 0;      // of "RIFF"
        std::uint64_t MoviStart = 0;  // of "LIST" of the movi list
        std::vector<TIndexEntry> Frames;
        std::uint64_t IndexOffset = 0;  // of its 'ix00' chunk
        std::uint32_t IndexSize = 0;
    };
    bool Put(const void* data, std::size_t size);
    bool PutU32(std::uint32_t value);
    bool PutAt(std::uint64_t offset, std::uint32_t value);
    std::uint64_t Tell() const;
    bool BeginRiff(bool first);
    bool EndRiff();
    bool WriteHeaders();
    bool WriteStandardIndex(TRiff& riff);
    bool PatchHeaders();
    TAviResult Fail(TAviResult result);
    void Release();

    std::FILE* file_ = nullptr;
    std::unique_ptr<TStagedFiles> staged_;  // where file_ is written until Close
    std::string name_;                      // of the target in its folder
    TAviStreamInfo info_;
    int width_ = 0, height_ = 0, quality_ = 0;
    bool formatSet_ = false;
    bool broken_ = false;
    bool openDml_ = false;
    std::uint64_t frames_ = 0;
    std::uint32_t largest_ = 0;
    std::vector<TRiff> riffs_;
    // Places patched at the end.
    std::uint64_t avihAt_ = 0, strhAt_ = 0, indxAt_ = 0, dmlhAt_ = 0;
    std::vector<std::uint8_t> rowBuffer_;
};

class TAviReader {
public:
    TAviReader();
    ~TAviReader();
    TAviReader(const TAviReader&) = delete;
    TAviReader& operator=(const TAviReader&) = delete;

    // Reads the headers and the index of the file's first video stream. A file that asks for
    // more frames than the read budget allows answers Memory, with TooLarge saying why.
    TAviResult Open(const std::string& fileName);
    // The same from bytes in memory (the fuzz target).
    TAviResult OpenBytes(std::string bytes);
    // Why the last Open refused the file as too large, naming it; empty otherwise.
    const std::string& TooLarge() const { return tooLarge_; }
    void Close();
    bool IsOpen() const { return source_ != nullptr; }

    const TAviStreamInfo& StreamInfo() const { return info_; }
    const TAviBitmapInfo& Format() const { return format_; }
    int Start() const { return static_cast<int>(info_.Start); }
    // The budget keeps both, and their sum, within int.
    int Length() const { return static_cast<int>(frames_.size()); }
    // Whether the frames can be decoded: uncompressed 8 (with colour table), 24 or 32 bits,
    // or Motion-JPEG.
    bool CanDecode() const;
    // The frame at a position from Start on, as a 32-bit picture; a null picture when the
    // position is outside the stream or the frame's data is broken.
    QImage Frame(int position) const;

    class TSource;

private:
    struct TChunk {
        std::uint64_t Offset;  // of the data
        std::uint32_t Size;
    };
    TAviResult Parse();
    TAviResult OpenSource(const std::string& name);
    QImage DecodeRaw(const std::string& data) const;

    std::unique_ptr<TSource> source_;
    TAviStreamInfo info_;
    TAviBitmapInfo format_;
    std::vector<TChunk> frames_;
    std::string tooLarge_;
};
