/*
 * Writes AVI files with one video stream, uncompressed or as Motion JPEG, and reads the first
 * video stream of such files. The writer goes Create, CreateStream, WriteFrame, Close: sizes and
 * counts are written as zeros first and patched once known, and a recording that outgrows
 * RiffLimit continues in further RIFF lists tied together by an OpenDML index. The reader parses
 * the structure on opening into a list of frame offsets and sizes, and decodes a picture only when
 * Frame asks for it.
 */
#include "chart/tools/DuvAviFile.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "chart/graphics/JpegCodec.h"
#include "platform/core/ReadBudget.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

// One gibibyte. WriteFrame starts a new RIFF list when the next frame and the indexes would go
// past it; being a plain static, the limit holds for all writers at once.
std::uint64_t TAviWriter::RiffLimit = std::uint64_t(1) << 30;
// When set and answering true, it makes WriteFrame treat the frame as a failed write.
std::function<bool()> TAviWriter::FailOutput;

namespace {

constexpr std::uint32_t ckRIFF = MakeFourCC("RIFF");
constexpr std::uint32_t ckLIST = MakeFourCC("LIST");
constexpr std::uint32_t ckJUNK = MakeFourCC("JUNK");
constexpr std::uint32_t ckMJPG = MakeFourCC("MJPG");
constexpr std::uint32_t ckVids = MakeFourCC("vids");
constexpr std::uint32_t ckMovi = MakeFourCC("movi");
constexpr std::uint32_t aviKeyFrame = 0x10;
constexpr std::uint32_t aviHasIndex = 0x10;
// Room for the super index: one entry per RIFF list, 256 of them (256 GiB at the usual limit).
constexpr std::uint32_t superIndexEntries = 256;
// Payload only, without the 8-byte chunk header: 24 bytes of index header and 16 per entry, 24 +
// 16 * 256 = 4120.
constexpr std::uint32_t superIndexSize = 24 + 16 * superIndexEntries;
constexpr std::uint32_t dmlhSize = 248;
// Frames larger than this are refused by the reader (and never written).
constexpr std::int64_t maxFramePixels = std::int64_t(1) << 28;

std::uint32_t GetU32(const char* p)
{
    // Copied by memcpy since fields in the file need not be aligned. The bytes are taken in the
    // machine's order, so AVI's little-endian numbers come out right on a little-endian machine.
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
std::uint16_t GetU16(const char* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
std::uint64_t GetU64(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

void Append(std::string& out, std::uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }
void Append16(std::string& out, std::uint16_t value) { out.append(reinterpret_cast<const char*>(&value), 2); }
void Append64(std::string& out, std::uint64_t value) { out.append(reinterpret_cast<const char*>(&value), 8); }

// Opens a list in the bytes; answers where its size goes, for CloseList.
std::size_t OpenList(std::string& out, std::uint32_t id, std::uint32_t type)
{
    Append(out, id);
    const std::size_t at = out.size();
    Append(out, 0);
    Append(out, type);
    return at;
}

void CloseList(std::string& out, std::size_t at)
{
    // The size counts the type code and the contents but not the identifier or the size field
    // itself: a list opened in an empty string has at = 4 and 12 bytes, so closing it at once
    // stores 4.
    const std::uint32_t size = static_cast<std::uint32_t>(out.size() - at - 4);
    std::memcpy(out.data() + at, &size, 4);
}

// A chunk's header; answers where its data starts.
std::size_t ChunkHeader(std::string& out, std::uint32_t id, std::uint32_t size)
{
    Append(out, id);
    Append(out, size);
    return out.size();
}

std::string StreamHeaderBytes(const TAviStreamInfo& s)
{
    // The order of the fields is the file's layout, and PatchHeaders relies on it for the offsets
    // 32 (Length) and 36 (SuggestedBufferSize). The sum is 12 + 4 + 32 + 8 = 56 bytes.
    std::string out;
    for (std::uint32_t v : {s.Type, s.Handler, s.Flags}) Append(out, v);
    Append16(out, s.Priority);
    Append16(out, s.Language);
    for (std::uint32_t v : {s.InitialFrames, s.Scale, s.Rate, s.Start, s.Length, s.SuggestedBufferSize, s.Quality,
                            s.SampleSize})
        Append(out, v);
    for (std::int16_t v : {s.Left, s.Top, s.Right, s.Bottom}) Append16(out, static_cast<std::uint16_t>(v));
    assert(out.size() == 56);
    return out;
}

TAviStreamInfo ReadStreamHeader(const std::string& b)
{
    // Needs at least 48 bytes, which Parse checks first. The frame rectangle is read only if all
    // 56 are there; otherwise it keeps the defaults of TAviStreamInfo.
    TAviStreamInfo s;
    const char* p = b.data();
    s.Type = GetU32(p);
    s.Handler = GetU32(p + 4);
    s.Flags = GetU32(p + 8);
    s.Priority = GetU16(p + 12);
    s.Language = GetU16(p + 14);
    s.InitialFrames = GetU32(p + 16);
    s.Scale = GetU32(p + 20);
    s.Rate = GetU32(p + 24);
    s.Start = GetU32(p + 28);
    s.Length = GetU32(p + 32);
    s.SuggestedBufferSize = GetU32(p + 36);
    s.Quality = GetU32(p + 40);
    s.SampleSize = GetU32(p + 44);
    if (b.size() >= 56) {
        s.Left = static_cast<std::int16_t>(GetU16(p + 48));
        s.Top = static_cast<std::int16_t>(GetU16(p + 50));
        s.Right = static_cast<std::int16_t>(GetU16(p + 52));
        s.Bottom = static_cast<std::int16_t>(GetU16(p + 54));
    }
    return s;
}

// The chunk identifier of stream n's frames with that two-letter kind ("db", "dc").
std::uint32_t StreamChunkId(int stream, const char* kind)
{
    // Two decimal digits limit the stream to 0..99: stream 7 with "dc" gives 07dc.
    const char code[5] = {char('0' + stream / 10), char('0' + stream % 10), kind[0], kind[1], 0};
    return MakeFourCC(code);
}

bool IsFrameChunk(std::uint32_t id, int stream)
{
    // The first two characters sit in the low 16 bits and hold the stream number; the high 16 bits
    // hold the kind. Both kinds are accepted, whatever the stream's compression.
    return (id & 0xFFFF) == (StreamChunkId(stream, "db") & 0xFFFF) &&
           ((id >> 16) == (MakeFourCC("00db") >> 16) || (id >> 16) == (MakeFourCC("00dc") >> 16));
}

bool SameCodeIgnoringCase(std::uint32_t a, std::uint32_t b)
{
    for (int i = 0; i < 4; ++i)
        if (std::toupper((a >> (8 * i)) & 0xFF) != std::toupper((b >> (8 * i)) & 0xFF)) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- results and codes

std::string AviErrorText(TAviResult result)
{
    char text[32];
    std::snprintf(text, sizeof text, "AVI Error: %08X", static_cast<unsigned>(result));
    return text;
}

void CheckAvi(TAviResult result)
{
    if (result != TAviResult::Ok) throw Exception(AviErrorText(result));
}

std::uint32_t FourCCOf(const std::string& text)
{
    // Empty text gives 0, the code used here for uncompressed frames. Otherwise exactly four
    // characters count: shorter text is padded with blanks, longer text is cut, and the first
    // character lands in the lowest byte, so "MJPG Motion JPEG" gives 0x47504A4D.
    if (text.empty()) return 0;
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : ' ';
        code |= std::uint32_t(std::uint8_t(c)) << (8 * i);
    }
    return code;
}

std::string FourCCText(std::uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>((code >> (8 * i)) & 0xFF);
    return text;
}

const std::vector<std::string>& AviCompressorList()
{
    static const std::vector<std::string> list{"No Compression", "MJPG Motion JPEG"};
    return list;
}

int FindAviCompressor(const std::string& code)
{
    // Answers the position in AviCompressorList, or -1 for empty or unknown text. The search
    // starts at 1 so that the label at 0 cannot be taken for a code.
    if (code.empty()) return -1;
    const std::uint32_t wanted = FourCCOf(code);
    const auto& list = AviCompressorList();
    for (std::size_t i = 1; i < list.size(); ++i)
        if (SameCodeIgnoringCase(FourCCOf(list[i]), wanted)) return static_cast<int>(i);
    return -1;
}

// The division brings the setting to JPEG's scale of 1 to 100: 7500 gives 75, while 50 divides to
// 0 and is raised to 1.
int AviJpegQuality(int compressionQuality) { return std::clamp(compressionQuality / 100, 1, 100); }

// ---------------------------------------------------------------- writer

TAviWriter::~TAviWriter() { Close(); }

TAviResult TAviWriter::Create(const std::string& fileName)
{
    Close();
    try {
        // The bytes go to a staged path and reach the wanted name through Commit in Close.
        staged_ = std::make_unique<TStagedFiles>(fileName);
    } catch (const EFileWriteError&) {
        return TAviResult::FileOpen;
    }
    name_ = std::filesystem::path(fileName).filename().string();
    file_ = std::fopen(staged_->PathOf(name_).c_str(), "wb+");
    if (!file_) {
        staged_.reset();
        return TAviResult::FileOpen;
    }
    info_ = {};
    formatSet_ = broken_ = openDml_ = false;
    frames_ = 0;
    largest_ = 0;
    riffs_.clear();
    return TAviResult::Ok;
}

TAviResult TAviWriter::CreateStream(const TAviStreamInfo& info)
{
    if (!file_) return TAviResult::BadParam;
    // Scale and Rate are divisors later on, in PatchHeaders and WriteHeaders, so zero is refused
    // here.
    if (info.Type != ckVids || info.Scale == 0 || info.Rate == 0) return TAviResult::BadParam;
    if (info.Handler != 0 && info.Handler != ckMJPG && !SameCodeIgnoringCase(info.Handler, ckMJPG))
        return TAviResult::NoCompressor;
    info_ = info;
    if (info_.Handler != 0) info_.Handler = ckMJPG;
    return TAviResult::Ok;
}

TAviResult TAviWriter::Fail(TAviResult result)
{
    // Stays set until the next Create, so WriteFrame refuses further frames; Close still completes
    // the file with what was written.
    broken_ = true;
    return result;
}

bool TAviWriter::Put(const void* data, std::size_t size)
{
    return std::fwrite(data, 1, size, file_) == size;
}

bool TAviWriter::PutU32(std::uint32_t value) { return Put(&value, 4); }

std::uint64_t TAviWriter::Tell() const { return static_cast<std::uint64_t>(ftello(file_)); }

bool TAviWriter::PutAt(std::uint64_t offset, std::uint32_t value)
{
    const std::uint64_t here = Tell();
    return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0 && PutU32(value) &&
           fseeko(file_, static_cast<off_t>(here), SEEK_SET) == 0;
}

TAviResult TAviWriter::SetFormat(int width, int height, int quality)
{
    // The size is fixed once per recording because the headers are written right away.
    if (!file_ || formatSet_) return TAviResult::BadParam;
    // Multiplied in 64 bits so that a huge size cannot wrap; 16384 x 16384 is exactly the limit
    // and passes.
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > maxFramePixels) return TAviResult::BadSize;
    width_ = width;
    height_ = height;
    quality_ = quality;
    info_.Left = info_.Top = 0;
    // The stream rectangle has 16-bit fields and is capped; the full size goes into the avih and
    // strf chunks.
    info_.Right = static_cast<std::int16_t>(std::min(width, 32767));
    info_.Bottom = static_cast<std::int16_t>(std::min(height, 32767));
    if (!WriteHeaders()) return Fail(TAviResult::FileWrite);
    formatSet_ = true;
    return TAviResult::Ok;
}

bool TAviWriter::WriteHeaders()
{
    const bool compressed = info_.Handler != 0;
    // The header is put together in memory from file offset 0, so positions in h are also file
    // offsets. avihAt_, strhAt_ and dmlhAt_ remember where chunk data starts for PatchHeaders. The
    // RIFF and movi lists are left open, with size 0, until EndRiff.
    std::string h;
    const std::size_t riff = OpenList(h, ckRIFF, MakeFourCC("AVI "));
    const std::size_t hdrl = OpenList(h, ckLIST, MakeFourCC("hdrl"));
    avihAt_ = ChunkHeader(h, MakeFourCC("avih"), 56);
    // Microseconds per frame: Scale 1 and Rate 25 give 40000.
    Append(h, static_cast<std::uint32_t>(std::llround(1e6 * info_.Scale / info_.Rate)));
    for (int i = 0; i < 3; ++i) Append(h, i == 2 ? aviHasIndex : 0);  // bytes per second, padding, flags
    for (std::uint32_t v : {0u, 0u, 1u, 0u, std::uint32_t(width_), std::uint32_t(height_), 0u, 0u, 0u, 0u}) Append(h, v);
    const std::size_t strl = OpenList(h, ckLIST, MakeFourCC("strl"));
    strhAt_ = ChunkHeader(h, MakeFourCC("strh"), 56);
    h += StreamHeaderBytes(info_);
    ChunkHeader(h, MakeFourCC("strf"), 40);
    // A positive height means that the bottom row comes first, which is how WriteFrame stores raw
    // frames.
    for (std::uint32_t v : {40u, std::uint32_t(width_), std::uint32_t(height_)}) Append(h, v);
    Append16(h, 1);
    Append16(h, compressed ? 24 : 32);
    Append(h, compressed ? ckMJPG : 0);
    Append(h, std::uint32_t(width_) * std::uint32_t(height_) * (compressed ? 3 : 4));
    for (int i = 0; i < 4; ++i) Append(h, 0);
    // Kept for the super index, which only a recording past the RIFF limit needs.
    indxAt_ = ChunkHeader(h, ckJUNK, superIndexSize) - 8;
    // Zeroed at its full size, so PatchHeaders can write the super index over it without moving
    // what follows.
    h.append(superIndexSize, '\0');
    CloseList(h, strl);
    const std::size_t odml = OpenList(h, ckLIST, MakeFourCC("odml"));
    dmlhAt_ = ChunkHeader(h, MakeFourCC("dmlh"), dmlhSize);
    h.append(dmlhSize, '\0');
    CloseList(h, odml);
    CloseList(h, hdrl);
    riffs_.push_back({});
    riffs_.back().Start = riff - 4;
    riffs_.back().MoviStart = h.size();
    OpenList(h, ckLIST, ckMovi);
    return Put(h.data(), h.size());
}

bool TAviWriter::BeginRiff(bool)
{
    TRiff riff;
    riff.Start = Tell();
    riff.MoviStart = riff.Start + 12;
    riffs_.push_back(riff);
    for (std::uint32_t v : {ckRIFF, 0u, MakeFourCC("AVIX"), ckLIST, 0u, ckMovi})
        if (!PutU32(v)) return false;
    return true;
}

bool TAviWriter::WriteStandardIndex(TRiff& riff)
{
    const std::uint32_t chunkId = StreamChunkId(0, info_.Handler ? "dc" : "db");
    std::string b;
    Append(b, MakeFourCC("ix00"));
    // 24 bytes of fixed fields and 8 per frame, without the chunk header: two frames give 40.
    Append(b, static_cast<std::uint32_t>(24 + 8 * riff.Frames.size()));
    Append16(b, 2);
    b.push_back(0);
    b.push_back(1);  // an index of chunks
    Append(b, static_cast<std::uint32_t>(riff.Frames.size()));
    Append(b, chunkId);
    Append64(b, riff.Start);
    Append(b, 0);
    for (const TIndexEntry& e : riff.Frames) {
        // Measured from the list's start, written above as the base, to the frame's bytes behind
        // their 8-byte header. Relative offsets are what let 32 bits suffice in a file larger than
        // 4 GiB.
        Append(b, static_cast<std::uint32_t>(e.Offset + 8 - riff.Start));
        Append(b, e.Size);  // the high bit clear: a key frame
    }
    riff.IndexOffset = Tell();
    riff.IndexSize = static_cast<std::uint32_t>(b.size());
    return Put(b.data(), b.size());
}

bool TAviWriter::EndRiff()
{
    TRiff& riff = riffs_.back();
    // Must come before moviEnd is taken, because this index lies inside the movi list.
    if (openDml_ && !WriteStandardIndex(riff)) return false;
    const std::uint64_t moviEnd = Tell();
    if (!PutAt(riff.MoviStart + 4, static_cast<std::uint32_t>(moviEnd - riff.MoviStart - 8))) return false;
    // Only the first list gets an idx1, placed behind the movi list. Its offsets count from the
    // movi code at MoviStart + 8 to the chunk header, so the first frame, at MoviStart + 12, is
    // entered as 4.
    if (riffs_.size() == 1) {
        const std::uint32_t chunkId = StreamChunkId(0, info_.Handler ? "dc" : "db");
        std::string b;
        Append(b, MakeFourCC("idx1"));
        Append(b, static_cast<std::uint32_t>(16 * riff.Frames.size()));
        for (const TIndexEntry& e : riff.Frames) {
            Append(b, chunkId);
            Append(b, aviKeyFrame);
            Append(b, static_cast<std::uint32_t>(e.Offset - (riff.MoviStart + 8)));
            Append(b, e.Size);
        }
        if (!Put(b.data(), b.size())) return false;
    }
    return PutAt(riff.Start + 4, static_cast<std::uint32_t>(Tell() - riff.Start - 8));
}

TAviResult TAviWriter::WriteFrame(const QImage& frame)
{
    if (!file_) return TAviResult::BadParam;
    if (broken_) return TAviResult::FileWrite;
    // The first frame settles the size when SetFormat was not called; later frames must match it.
    if (!formatSet_) {
        const TAviResult result = SetFormat(frame.width(), frame.height(), quality_);
        if (result != TAviResult::Ok) return result;
    }
    if (frame.width() != width_ || frame.height() != height_) return TAviResult::BadSize;
    std::string data;
    if (info_.Handler) {
        try {
            // Charts are sharp coloured edges: their colour is kept at full resolution.
            data = EncodeJpeg(frame, AviJpegQuality(quality_), false, false, true);
        } catch (const std::exception&) {
            return Fail(TAviResult::Memory);
        }
    } else {
        // Raw frames are stored as four bytes per pixel with the bottom row first, so picture row
        // 0 is copied to the end of data.
        const QImage rgb = frame.format() == QImage::Format_RGB32 ? frame : frame.convertToFormat(QImage::Format_RGB32);
        const std::size_t row = std::size_t(width_) * 4;
        data.resize(row * std::size_t(height_));
        for (int y = 0; y < height_; ++y)
            std::memcpy(data.data() + row * std::size_t(height_ - 1 - y), rgb.constScanLine(y), row);
    }
    const std::uint32_t size = static_cast<std::uint32_t>(data.size());
    // Header, data and a pad byte after odd sizes, since chunks start at even offsets: 101 bytes
    // take 8 + 101 + 1 = 110.
    const std::uint64_t chunk = 8 + size + (size & 1);
    TRiff* riff = &riffs_.back();
    // What the list must still hold after this frame: its indexes.
    const std::uint64_t indexes = 32 + 8 * (riff->Frames.size() + 1) +
                                  (riffs_.size() == 1 ? 8 + 16 * (riff->Frames.size() + 1) : 0);
    // With 9 frames in the first list, the indexes are reckoned at 32 + 8 * 10 + 8 + 16 * 10 = 280
    // bytes. An empty list takes its frame whatever the size; otherwise a frame above the limit
    // would leave an empty list behind.
    if (!riff->Frames.empty() && Tell() - riff->Start + chunk + indexes > RiffLimit) {
        if (riffs_.size() >= superIndexEntries) return Fail(TAviResult::BadSize);
        // Set before EndRiff, so that the list now ending, the first one included, gets its
        // standard index.
        openDml_ = true;
        if (!EndRiff() || !BeginRiff(false)) return Fail(TAviResult::FileWrite);
        riff = &riffs_.back();
    }
    const std::uint64_t at = Tell();
    const std::uint32_t header[2] = {StreamChunkId(0, info_.Handler ? "dc" : "db"), size};
    const char pad = 0;
    if ((FailOutput && FailOutput()) || !Put(header, 8) || !Put(data.data(), data.size()) ||
        ((size & 1) && !Put(&pad, 1))) {
        // The frame is cut off again: the file keeps the frames before it.
        if (fseeko(file_, static_cast<off_t>(at), SEEK_SET) == 0) {
            // Buffered bytes must be out before the cut, or they could be written behind it
            // afterwards.
            std::fflush(file_);
            if (ftruncate(fileno(file_), static_cast<off_t>(at)) != 0) clearerr(file_);
        }
        return Fail(TAviResult::FileWrite);
    }
    // Reached only after the complete chunk is written, so the indexes and counts do not name a
    // missing frame.
    riff->Frames.push_back({at, size});
    ++frames_;
    largest_ = std::max(largest_, size);
    return TAviResult::Ok;
}

bool TAviWriter::PatchHeaders()
{
    const std::uint32_t total = static_cast<std::uint32_t>(frames_);
    const std::uint32_t first = static_cast<std::uint32_t>(riffs_.front().Frames.size());
    // An upper estimate from the largest frame: 50000 bytes at Rate 25 and Scale 1 give 1250000
    // per second, held at the 32-bit maximum.
    const std::uint32_t perSecond =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(0xFFFFFFFF, std::uint64_t(largest_) * info_.Rate / info_.Scale));
    // In a recording of several lists avih counts only the first list's frames, while strh and
    // dmlh hold the total.
    if (!PutAt(avihAt_ + 4, perSecond) || !PutAt(avihAt_ + 16, openDml_ ? first : total) ||
        !PutAt(avihAt_ + 28, largest_) || !PutAt(strhAt_ + 32, total) || !PutAt(strhAt_ + 36, largest_) ||
        !PutAt(dmlhAt_, total))
        return false;
    if (!openDml_) return true;
    const std::uint32_t chunkId = StreamChunkId(0, info_.Handler ? "dc" : "db");
    std::string b;
    Append(b, MakeFourCC("indx"));
    Append(b, superIndexSize);
    Append16(b, 4);
    b.push_back(0);
    b.push_back(0);  // an index of indexes
    Append(b, static_cast<std::uint32_t>(riffs_.size()));
    Append(b, chunkId);
    for (int i = 0; i < 3; ++i) Append(b, 0);
    for (const TRiff& riff : riffs_) {
        Append64(b, riff.IndexOffset);
        Append(b, riff.IndexSize);
        Append(b, static_cast<std::uint32_t>(riff.Frames.size()));
    }
    // Filled up to the placeholder's 4128 bytes, chunk header included; the fixed fields take 24
    // bytes, so 256 entries fit exactly.
    b.resize(8 + superIndexSize, '\0');
    const std::uint64_t here = Tell();
    return fseeko(file_, static_cast<off_t>(indxAt_), SEEK_SET) == 0 && Put(b.data(), b.size()) &&
           fseeko(file_, static_cast<off_t>(here), SEEK_SET) == 0;
}

TAviResult TAviWriter::Close()
{
    if (!file_) return TAviResult::Ok;
    bool ok = true;
    // A recording without frames still gets its headers, at the stream's frame size.
    if (!formatSet_ && info_.Right > 0 && info_.Bottom > 0)
        ok = SetFormat(info_.Right, info_.Bottom, quality_) == TAviResult::Ok;
    if (formatSet_) {
        // A failed frame may have left the error flag set and the position elsewhere; the indexes
        // belong at the end of what remains.
        clearerr(file_);
        if (fseeko(file_, 0, SEEK_END) != 0) ok = false;
        ok = ok && EndRiff() && PatchHeaders();
    }
    // fclose writes out the last buffered bytes, so it can fail too, and it has to come before
    // Commit gets the file.
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    formatSet_ = false;
    riffs_.clear();
    try {
        staged_->Commit({name_});
    } catch (const EFileWriteError&) {
        ok = false;
    }
    staged_.reset();
    return ok ? TAviResult::Ok : TAviResult::FileWrite;
}

// ---------------------------------------------------------------- reader

// The bytes of the file (or of a buffer), read only inside their size.
class TAviReader::TSource {
public:
    explicit TSource(std::FILE* file) : file_(file)
    {
        if (fseeko(file_, 0, SEEK_END) == 0) size_ = static_cast<std::uint64_t>(std::max<off_t>(0, ftello(file_)));
    }
    explicit TSource(std::string bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {}
    ~TSource()
    {
        if (file_) std::fclose(file_);
    }
    TSource(const TSource&) = delete;
    TSource& operator=(const TSource&) = delete;

    std::uint64_t Size() const { return size_; }
    // Compared by subtraction, because offset + count could wrap for values taken from the file:
    // size 100, offset 90 and count 20 ask for 20 <= 10 and fail.
    bool Fits(std::uint64_t offset, std::uint64_t count) const { return offset <= size_ && count <= size_ - offset; }
    bool Read(std::uint64_t offset, std::uint64_t count, std::string& out) const
    {
        if (!Fits(offset, count)) return false;
        if (!file_) {
            out.assign(bytes_, static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
            return true;
        }
        // Fits ran first, so the buffer cannot grow beyond the file's size.
        out.resize(static_cast<std::size_t>(count));
        return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0 &&
               std::fread(out.data(), 1, out.size(), file_) == out.size();
    }

private:
    std::FILE* file_ = nullptr;
    std::string bytes_;
    std::uint64_t size_ = 0;
};

namespace {

struct TChunkHeader {
    std::uint32_t Id = 0;
    std::uint32_t Size = 0;
    std::uint32_t ListType = 0;  // lists only
    std::uint64_t Offset = 0;    // of the header
    std::uint64_t Data() const { return Offset + 8; }
    // Padded to an even length: a chunk at 100 with Size 5 has its data at 108 and ends at 114.
    std::uint64_t End() const { return Data() + Size + (Size & 1); }
};

// The chunks from begin to end, each checked to lie inside that range (a last pad byte may be
// missing).
bool ReadChunks(const TAviReader::TSource& source, std::uint64_t begin, std::uint64_t end,
                std::vector<TChunkHeader>& chunks)
{
    std::string b;
    // Reads one level only; callers pass Data() + 4 to go into a list. Fewer than 8 bytes at the
    // end hold no header and are ignored.
    while (begin + 8 <= end) {
        if (!source.Read(begin, 12 <= end - begin ? 12 : 8, b)) return false;
        TChunkHeader c;
        c.Offset = begin;
        c.Id = GetU32(b.data());
        c.Size = GetU32(b.data() + 4);
        if (c.Data() + c.Size > end) return false;
        if ((c.Id == ckLIST || c.Id == ckRIFF) && (c.Size < 4 || b.size() < 12)) return false;
        if (c.Id == ckLIST || c.Id == ckRIFF) c.ListType = GetU32(b.data() + 8);
        chunks.push_back(c);
        // Bounds the memory for a file made of tiny chunks; even an empty chunk moves begin on by
        // 8, so the loop ends.
        if (chunks.size() > 1'000'000) return false;
        begin = std::min(c.End(), end);
    }
    return true;
}

}  // namespace

TAviReader::TAviReader() = default;
TAviReader::~TAviReader() = default;

void TAviReader::Close()
{
    // tooLarge_ is left alone, because OpenSource calls Close after a failure and its message has
    // to outlast that.
    source_.reset();
    info_ = {};
    format_ = {};
    frames_.clear();
}

TAviResult TAviReader::Open(const std::string& fileName)
{
    Close();
    std::string reason;
    const int fd = OpenFileForReading(fileName, reason);
    std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "rb");
    if (!file) {
        if (fd >= 0) ::close(fd);
        return TAviResult::FileOpen;
    }
    source_ = std::make_unique<TSource>(file);
    return OpenSource(fileName);
}

TAviResult TAviReader::OpenBytes(std::string bytes)
{
    Close();
    source_ = std::make_unique<TSource>(std::move(bytes));
    return OpenSource("(memory)");
}

TAviResult TAviReader::OpenSource(const std::string& name)
{
    tooLarge_.clear();
    TAviResult result = TAviResult::Ok;
    try {
        TReadBudget budget;
        // Parse runs under a budget that addFrame draws on; going over it is reported as Memory,
        // with the text in tooLarge_.
        result = budget.Run([this] { return Parse(); });
    } catch (const EReadBudgetExceeded& e) {
        tooLarge_ = ReadBudgetMessage("video", name, e.what());
        result = TAviResult::Memory;
    }
    if (result != TAviResult::Ok) Close();
    return result;
}

TAviResult TAviReader::Parse()
{
    const TSource& src = *source_;
    std::string b;
    if (!src.Read(0, 12, b) || GetU32(b.data()) != ckRIFF || GetU32(b.data() + 8) != MakeFourCC("AVI "))
        return TAviResult::BadFormat;
    // The first list and any 'AVIX' lists after it.
    std::vector<TChunkHeader> riffs;
    // The 12 bytes read above guarantee that riffs[0] exists once this succeeds.
    if (!ReadChunks(src, 0, src.Size(), riffs)) return TAviResult::BadFormat;
    std::vector<TChunkHeader> top;
    if (!ReadChunks(src, 12, riffs[0].Data() + riffs[0].Size, top)) return TAviResult::BadFormat;

    int stream = -1;
    std::uint64_t superIndex = 0, superIndexSize = 0;
    std::vector<TChunkHeader> movis;
    std::uint64_t idx1 = 0, idx1Size = 0;
    for (const TChunkHeader& c : top) {
        if (c.Id == ckLIST && c.ListType == MakeFourCC("hdrl") && stream < 0) {
            std::vector<TChunkHeader> hdrl;
            if (!ReadChunks(src, c.Data() + 4, c.Data() + c.Size, hdrl)) return TAviResult::BadFormat;
            // Counts strl lists only, as this number forms the first two characters of the frame
            // chunks' identifiers. The first video stream is taken and the search ends there.
            int number = 0;
            for (const TChunkHeader& l : hdrl) {
                if (l.Id != ckLIST || l.ListType != MakeFourCC("strl")) continue;
                std::vector<TChunkHeader> strl;
                if (!ReadChunks(src, l.Data() + 4, l.Data() + l.Size, strl)) return TAviResult::BadFormat;
                bool video = false, formatRead = false;
                for (const TChunkHeader& s : strl) {
                    if (s.Id == MakeFourCC("strh")) {
                        if (s.Size < 48 || !src.Read(s.Data(), std::min<std::uint32_t>(s.Size, 56), b))
                            return TAviResult::BadFormat;
                        const TAviStreamInfo info = ReadStreamHeader(b);
                        // strf and indx count only after a strh that announced video, so the order
                        // in the list matters.
                        video = info.Type == ckVids;
                        if (video) info_ = info;
                    } else if (video && s.Id == MakeFourCC("strf")) {
                        if (s.Size < 40 || !src.Read(s.Data(), s.Size, b)) return TAviResult::BadFormat;
                        const char* p = b.data();
                        const std::uint32_t headerSize = GetU32(p);
                        if (headerSize < 40 || headerSize > s.Size) return TAviResult::BadFormat;
                        format_.Width = static_cast<std::int32_t>(GetU32(p + 4));
                        format_.Height = static_cast<std::int32_t>(GetU32(p + 8));
                        format_.Planes = GetU16(p + 12);
                        format_.BitCount = GetU16(p + 14);
                        format_.Compression = GetU32(p + 16);
                        format_.SizeImage = GetU32(p + 20);
                        format_.XPelsPerMeter = static_cast<std::int32_t>(GetU32(p + 24));
                        format_.YPelsPerMeter = static_cast<std::int32_t>(GetU32(p + 28));
                        format_.ClrUsed = GetU32(p + 32);
                        format_.ClrImportant = GetU32(p + 36);
                        if (format_.BitCount <= 8 && format_.BitCount > 0) {
                            // No colour count means the full 2^BitCount. The table is held to 256
                            // and to what the chunk contains: 8 bits, count 0 and 400 bytes behind
                            // the header give 100 colours.
                            std::uint32_t colors = format_.ClrUsed ? format_.ClrUsed : 1u << format_.BitCount;
                            colors = std::min({colors, 256u, (s.Size - headerSize) / 4});
                            for (std::uint32_t i = 0; i < colors; ++i)
                                format_.Colors.push_back(GetU32(p + headerSize + 4 * i) & 0xFFFFFF);
                        }
                        formatRead = true;
                    } else if (video && s.Id == MakeFourCC("indx")) {
                        superIndex = s.Data();
                        superIndexSize = s.Size;
                    }
                }
                if (video) {
                    if (!formatRead) return TAviResult::BadFormat;
                    stream = number;
                    break;
                }
                ++number;
                if (number > 99) break;
            }
        } else if (c.Id == ckLIST && c.ListType == ckMovi) {
            movis.push_back(c);
        } else if (c.Id == MakeFourCC("idx1")) {
            idx1 = c.Data();
            idx1Size = c.Size;
        }
    }
    if (stream < 0 || movis.empty()) return TAviResult::NoData;
    // Widened before abs, since the smallest 32-bit value has no positive counterpart.
    const std::int64_t width = format_.Width, height = std::abs(std::int64_t(format_.Height));
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768 || width * height > maxFramePixels)
        return TAviResult::BadFormat;
    for (std::size_t i = 1; i < riffs.size(); ++i) {
        if (riffs[i].Id != ckRIFF || riffs[i].ListType != MakeFourCC("AVIX")) continue;
        std::vector<TChunkHeader> more;
        if (!ReadChunks(src, riffs[i].Data() + 4, riffs[i].Data() + riffs[i].Size, more)) return TAviResult::BadFormat;
        for (const TChunkHeader& c : more)
            if (c.Id == ckLIST && c.ListType == ckMovi) movis.push_back(c);
    }

    const auto addFrame = [&](std::uint64_t offset, std::uint32_t size) {
        // A frame reaching past the end of the source is refused and does not enter the list.
        if (!src.Fits(offset, size)) return false;
        TReadBudget::Spend(TReadItem::VideoFrames, 1);
        frames_.push_back({offset, size});
        return true;
    };
    // The OpenDML indexes first: they reach every list.
    if (superIndex && superIndexSize >= 24 && src.Read(superIndex, 24, b) && GetU16(b.data()) == 4 &&
        b[3] == 0) {
        // Held to the entries the chunk has room for, whatever count it states.
        const std::uint32_t entries = std::min<std::uint64_t>(GetU32(b.data() + 4), (superIndexSize - 24) / 16);
        // Each standard index is read once, however often the super index names it.
        std::unordered_set<std::uint64_t> indexesRead;
        for (std::uint32_t i = 0; i < entries; ++i) {
            if (!src.Read(superIndex + 24 + 16 * std::uint64_t(i), 16, b)) return TAviResult::BadFormat;
            const std::uint64_t at = GetU64(b.data());
            if (!indexesRead.insert(at).second) continue;
            std::string ix;
            if (!src.Read(at, 32, ix)) return TAviResult::BadFormat;
            const std::uint32_t ixSize = GetU32(ix.data() + 4);
            if (ixSize < 24 || !src.Fits(at + 8, ixSize) || GetU16(ix.data() + 8) != 2 || ix[11] != 1)
                return TAviResult::BadFormat;
            const std::uint32_t count = std::min<std::uint64_t>(GetU32(ix.data() + 12), (ixSize - 24) / 8);
            const std::uint64_t base = GetU64(ix.data() + 20);
            std::string entriesBytes;
            if (!src.Read(at + 32, 8 * std::uint64_t(count), entriesBytes)) return TAviResult::BadFormat;
            for (std::uint32_t k = 0; k < count; ++k) {
                const std::uint64_t offset = base + GetU32(entriesBytes.data() + 8 * k);
                // The high bit marks a frame that is not a key frame and is no part of the size;
                // the first test catches a sum that wrapped.
                if (offset < base || !addFrame(offset, GetU32(entriesBytes.data() + 8 * k + 4) & 0x7FFFFFFF))
                    return TAviResult::BadFormat;
            }
        }
    }
    // Else the old index, its offsets from the movi list or from the file's start.
    if (frames_.empty() && idx1 && idx1Size >= 16) {
        const std::uint64_t count = idx1Size / 16;
        std::string entries;
        if (!src.Read(idx1, count * 16, entries)) return TAviResult::BadFormat;
        // Settled by the stream's first entry and then used for the rest. With the movi data at
        // 2000, offset 4 lies below it and gives 2000 + 4 + 8 = 2012; offset 2004 is taken from
        // the file's start and gives 2012 too.
        std::int64_t base = -1;
        for (std::uint64_t k = 0; k < count; ++k) {
            const char* e = entries.data() + 16 * k;
            if (!IsFrameChunk(GetU32(e), stream)) continue;
            const std::uint64_t offset = GetU32(e + 8);
            if (base < 0) base = offset < movis[0].Data() ? static_cast<std::int64_t>(movis[0].Data()) : 0;
            if (!addFrame(std::uint64_t(base) + offset + 8, GetU32(e + 12))) return TAviResult::BadFormat;
        }
    }
    // Else the chunks themselves.
    if (frames_.empty()) {
        // Walks the movi lists in file order and looks one level into rec groups. ReadChunks has
        // already kept the chunks inside the file, so addFrame's answer is not needed.
        for (const TChunkHeader& movi : movis) {
            std::vector<TChunkHeader> chunks;
            if (!ReadChunks(src, movi.Data() + 4, movi.Data() + movi.Size, chunks)) return TAviResult::BadFormat;
            for (const TChunkHeader& c : chunks) {
                if (c.Id == ckLIST && c.ListType == MakeFourCC("rec ")) {
                    std::vector<TChunkHeader> inner;
                    if (!ReadChunks(src, c.Data() + 4, c.Data() + c.Size, inner)) return TAviResult::BadFormat;
                    for (const TChunkHeader& i : inner)
                        if (IsFrameChunk(i.Id, stream)) addFrame(i.Data(), i.Size);
                } else if (IsFrameChunk(c.Id, stream)) {
                    addFrame(c.Data(), c.Size);
                }
            }
        }
    }
    // Positions from the start on stay within int.
    info_.Start = std::min<std::uint32_t>(info_.Start, static_cast<std::uint32_t>(INT_MAX - Length()));
    return TAviResult::Ok;
}

bool TAviReader::CanDecode() const
{
    if (!source_) return false;
    // The code is compared without regard to case, so files marked mjpg are decoded as well.
    if (SameCodeIgnoringCase(format_.Compression, ckMJPG)) return true;
    if (format_.Compression != 0) return false;
    return format_.BitCount == 32 || format_.BitCount == 24 || (format_.BitCount == 8 && !format_.Colors.empty());
}

QImage TAviReader::DecodeRaw(const std::string& data) const
{
    const int width = format_.Width, height = std::abs(format_.Height), bits = format_.BitCount;
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 =
    // 16 bytes.
    const std::size_t stride = (std::size_t(width) * std::size_t(bits) + 31) / 32 * 4;
    if (data.size() < stride * std::size_t(height)) return {};
    QImage image(width, height, QImage::Format_RGB32);
    const bool bottomUp = format_.Height > 0;
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const std::uint8_t*>(data.data()) +
                          stride * std::size_t(bottomUp ? height - 1 - y : y);
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        switch (bits) {
        case 32:
            for (int x = 0; x < width; ++x) out[x] = 0xFF000000u | src[4 * x] | src[4 * x + 1] << 8 | src[4 * x + 2] << 16;
            break;
        case 24:
            for (int x = 0; x < width; ++x) out[x] = 0xFF000000u | src[3 * x] | src[3 * x + 1] << 8 | src[3 * x + 2] << 16;
            break;
        default:
            // An index beyond the colour table becomes black.
            for (int x = 0; x < width; ++x)
                out[x] = 0xFF000000u | (src[x] < format_.Colors.size() ? format_.Colors[src[x]] : 0);
        }
    }
    return image;
}

QImage TAviReader::Frame(int position) const
{
    if (!CanDecode()) return {};
    // An empty chunk repeats the frame before it.
    std::int64_t index = std::int64_t(position) - info_.Start;
    while (index >= 0 && index < std::int64_t(frames_.size()) && frames_[std::size_t(index)].Size == 0) --index;
    // Positions count from info_.Start: with Start 3, position 3 is the first chunk. Earlier or
    // later positions, and empty chunks with no picture before them, give a null image.
    if (index < 0 || index >= std::int64_t(frames_.size())) return {};
    const TChunk& chunk = frames_[std::size_t(index)];
    std::string data;
    if (!source_->Read(chunk.Offset, chunk.Size, data)) return {};
    if (format_.Compression == 0) return DecodeRaw(data);
    try {
        // Frames without Huffman tables get the standard ones from the decoder.
        TJpegDecodeOptions options;
        options.FloatDct = true;
        QImage image = DecodeJpeg(data, options);
        // The JPEG states its own size, which Parse did not check, so the limit is applied here
        // again.
        if (std::int64_t(image.width()) * image.height() > maxFramePixels) return {};
        return image.convertToFormat(QImage::Format_RGB32);
    } catch (const std::exception&) {
        return {};
    }
}
