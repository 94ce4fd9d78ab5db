#include "platform/db/DbfFile.h"

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/core/Streams.h"
#include "platform/core/StringList.h"
#include "platform/db/CollectionFiles.h"
#include "platform/db/DbError.h"

namespace {
// The SQL engine keeps it at its longest value (SetSqlLimits), so a memo and a value share one bound.
std::atomic<int> gLongestMemo{100 * 1000 * 1000};
}  // namespace

int LongestMemo() { return gLongestMemo.load(); }
void SetLongestMemo(int bytes) { gLongestMemo.store(bytes); }

namespace {

constexpr uint8_t kDescriptorEnd = 0x0D;
constexpr char kEndOfFile = 0x1A;
constexpr int kHeaderSize = 32;
constexpr int kMemoHeaderSize = 512;
constexpr size_t kReadAheadBytes = 256 * 1024;
constexpr size_t kBatchBytes = 4 * 1024 * 1024;  // pending appends written in one step

struct CodePageMark {
    uint8_t mark;
    int codePage;
};
// The language drivers of the header byte 29. Marks we write come first for their code page;
// the others are only read.
constexpr CodePageMark kCodePageMarks[] = {
    {0x03, 1252}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257},  // Windows
    {0x01, 437},  {0x02, 850},  {0x64, 852},  {0x57, 1252}, {0x58, 1252}, {0x59, 1252},
    {0x65, 866},  {0x66, 865},  {0x67, 861},  {0x68, 895},  {0x69, 620},  {0x6A, 737},  // DOS
    {0x6B, 857},  {0x6C, 863},
    {0x7B, 932},  {0x7A, 936},  {0x79, 949},  {0x78, 950},  {0x7C, 874},  {0x7D, 1255}, {0x7E, 1256},
    {0x04, 10000}, {0x96, 10007}, {0x97, 10029}, {0x98, 10006},  // Macintosh
    // Country drivers of the DOS code pages
    {0x08, 865}, {0x09, 437}, {0x0A, 850}, {0x0B, 437}, {0x0D, 437}, {0x0E, 850}, {0x0F, 437}, {0x10, 850},
    {0x11, 437}, {0x12, 850}, {0x13, 932}, {0x14, 850}, {0x15, 437}, {0x16, 850}, {0x17, 865}, {0x18, 437},
    {0x19, 437}, {0x1A, 850}, {0x1B, 437}, {0x1C, 863}, {0x1D, 850}, {0x1F, 852}, {0x22, 852}, {0x23, 852},
    {0x24, 860}, {0x25, 850}, {0x26, 866}, {0x37, 850}, {0x40, 852}, {0x4D, 936}, {0x4E, 949}, {0x4F, 950},
    {0x50, 874}, {0x86, 737}, {0x87, 852}, {0x88, 857},
};

// What a refusal calls the code pages a mark may stand for.
std::string CodePageTitle(int codePage)
{
    static const std::map<int, const char*> kNames = {
        {437, "DOS US"}, {620, "DOS Mazovia"}, {737, "DOS Greek"}, {850, "DOS Multilingual"}, {852, "DOS Latin 2"},
        {857, "DOS Turkish"}, {860, "DOS Portuguese"}, {861, "DOS Icelandic"}, {863, "DOS French Canadian"},
        {865, "DOS Nordic"}, {866, "DOS Russian"}, {895, "DOS Kamenicky"}, {874, "Thai"}, {932, "Japanese"},
        {936, "Chinese Simplified"}, {949, "Korean"}, {950, "Chinese Traditional"}, {1250, "Windows Central European"},
        {1251, "Windows Cyrillic"}, {1252, "Windows Western"}, {1253, "Windows Greek"}, {1254, "Windows Turkish"},
        {1255, "Windows Hebrew"}, {1256, "Windows Arabic"}, {1257, "Windows Baltic"}, {10000, "Macintosh Roman"},
        {10006, "Macintosh Greek"}, {10007, "Macintosh Cyrillic"}, {10029, "Macintosh Central European"},
    };
    const auto found = kNames.find(codePage);
    return "code page " + std::to_string(codePage) + (found != kNames.end() ? std::string(" (") + found->second + ")" : "");
}

uint32_t GetLE32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (uint32_t(u[3]) << 24);
}
uint16_t GetLE16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint16_t(u[0] | (u[1] << 8));
}
uint32_t GetBE32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t(u[0]) << 24) | (u[1] << 16) | (u[2] << 8) | u[3];
}
uint16_t GetBE16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint16_t((u[0] << 8) | u[1]);
}
void PutLE32(char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}
void PutLE16(char* p, uint16_t v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}
void PutBE32(char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * (3 - i))) & 0xFF);
}

bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
}

std::string Hex(unsigned value)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", value);
    return buf;
}

// Today's date as the three header bytes (years since 1900); looked up at most once a minute,
// since every post writes it.
void Today(char* out)
{
    static thread_local std::time_t looked = 0;
    static thread_local char today[3];
    const std::time_t now = std::time(nullptr);
    if (now - looked >= 60 || now < looked) {
        std::tm local{};
        localtime_r(&now, &local);
        today[0] = char(local.tm_year);
        today[1] = char(local.tm_mon + 1);
        today[2] = char(local.tm_mday);
        looked = now;
    }
    std::memcpy(out, today, 3);
}

bool VersionHasFoxProMemo(uint8_t version) { return version == 0xF5 || version == 0x30 || version == 0x31; }
bool KnownVersion(uint8_t version)
{
    switch (version) {
    case 0x03: case 0x04: case 0x83: case 0x84: case 0x8B: case 0xF5: case 0x30: case 0x31: return true;
    default: return false;
    }
}

// Rules for a field definition: names, type letters and their lengths.
std::string CheckFieldDefinition(const TDbfField& f)
{
    if (f.Name.empty() || f.Name.size() > 10) return "field name '" + f.Name + "' must have 1 to 10 characters";
    if (!std::isalpha((unsigned char)f.Name[0])) return "field name '" + f.Name + "' must start with a letter";
    for (char c : f.Name)
        if (!std::isalnum((unsigned char)c) && c != '_') return "field name '" + f.Name + "' holds an invalid character";
    auto bad = [&](const std::string& what) { return "field " + f.Name + ": " + what; };
    switch (f.Type) {
    case 'C': return f.Length >= 1 && f.Length <= 254 ? "" : bad("character length must be 1 to 254");
    case 'N':
    case 'F':
        if (f.Length < 1 || f.Length > 20) return bad("numeric length must be 1 to 20");
        if (f.Decimals < 0 || (f.Decimals > 0 && f.Decimals > f.Length - 2)) return bad("too many decimals for the length");
        return "";
    case 'D': return f.Length == 8 ? "" : bad("date length must be 8");
    case 'L': return f.Length == 1 ? "" : bad("logical length must be 1");
    case 'M': return f.Length == 10 ? "" : bad("memo length must be 10");
    case 'I': return f.Length == 4 ? "" : bad("integer length must be 4");
    default: return bad(std::string("unsupported field type '") + f.Type + "'");
    }
}

// Reading is more lenient than creating: only what the decoders need.
std::string CheckStoredField(const TDbfField& f)
{
    switch (f.Type) {
    case 'C': return "";
    case 'N':
    case 'F': return f.Length <= 32 ? "" : "numeric length above 32";
    case 'D': return f.Length == 8 ? "" : "date length is not 8";
    case 'L': return f.Length == 1 ? "" : "logical length is not 1";
    case 'M': return f.Length == 10 ? "" : "memo length is not 10";
    case 'm':
    case 'I': return f.Length == 4 ? "" : "binary length is not 4";
    default: return std::string("unsupported field type '") + f.Type + "'";
    }
}

int ExpectedLength(char type)
{
    switch (type) {
    case 'D': return 8;
    case 'L': return 1;
    case 'I': return 4;
    default: return 0;
    }
}

std::string ReadReason(ssize_t got, size_t wanted)
{
    if (got < 0) return std::strerror(errno);
    return "short read (" + std::to_string(got) + " of " + std::to_string(wanted) + " bytes)";
}

std::string MemoHeader(int level, const std::string& tablePath)
{
    std::string header(kMemoHeaderSize, '\0');
    PutLE32(header.data(), 1);  // next free block
    if (level >= 4) {
        std::string base = std::filesystem::path(tablePath).stem().string().substr(0, 8);
        std::memcpy(header.data() + 8, base.data(), base.size());
        PutLE16(header.data() + 20, kMemoHeaderSize);
    } else {
        header[16] = 0x03;
    }
    return header;
}

// The memo file of another program's table may differ from the table's name in the case of its
// extension or stem (MEMOTEST.FPT beside memotest.dbf): the file of the folder whose name is
// the memo name but for case, the one first in order where several are; the name itself when none.
std::string MemoFileOtherCase(const std::string& memoPath)
{
    const std::filesystem::path path(memoPath);
    const std::string wanted = path.filename().string();
    std::string found;
    std::error_code error;
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (strcasecmp(name.c_str(), wanted.c_str()) != 0 || !entry->is_regular_file(error)) continue;
        if (found.empty() || name < found) found = name;
    }
    return found.empty() ? memoPath : (path.parent_path() / found).string();
}

// A new table put in place of one another program writes would take its records away from it.
void RefuseIfWrittenElsewhere(const std::string& path)
{
    if (TDbfFile::WrittenElsewhere(path))
        throw ETableInUse("The table " + path + " is in use by another program; it cannot be made anew while that program has it open.");
}

}  // namespace

TPendingTableFile::TPendingTableFile(const std::string& path, const std::string& bytes) : path_(path)
{
    try {
        file_.emplace(path, bytes);
    } catch (const EFileWriteError& e) {
        DatabaseError("Cannot write table file '" + path_ + "': " + e.Reason);
    }
}

void TPendingTableFile::Commit()
{
    try {
        file_->Commit();
    } catch (const EFileWriteError& e) {
        DatabaseError("Cannot write table file '" + path_ + "': " + e.Reason);
    }
}

uint8_t DbfCodePageMark(int codePage)
{
    for (const auto& entry : kCodePageMarks)
        if (entry.codePage == codePage) return entry.mark;
    return 0;
}

int DbfCodePageOfMark(uint8_t mark)
{
    for (const auto& entry : kCodePageMarks)
        if (entry.mark == mark) return entry.codePage;
    return 0;
}

bool TDbfFile::WrittenElsewhere(const std::string& path)
{
    std::string reason;
    const int fd = OpenFileForReading(path, reason, true);
    if (fd < 0) return false;
    const TLockTaken taken = TakeWriterLock(fd, reason);
    if (taken == TLockTaken::Shared || taken == TLockTaken::First) ReleaseWriterLock(fd);
    ::close(fd);
    return taken == TLockTaken::Busy;
}

std::string TDbfFile::WriteRefusal(const std::string& path)
{
    std::string reason;
    const int fd = OpenFileForReading(path, reason, true);
    if (fd < 0) return "";
    const TLockTaken taken = TakeWriterLock(fd, reason);
    if (taken == TLockTaken::Shared || taken == TLockTaken::First) ReleaseWriterLock(fd);
    ::close(fd);
    if (taken == TLockTaken::Busy) return "the table " + path + " is in use by another program";
    if (taken == TLockTaken::Unsupported) return "the table " + path + " cannot be locked against other programs' writes (" + reason + ")";
    return "";
}

std::string TDbfFile::MemoPathFor(const std::string& tablePath, bool foxPro)
{
    std::filesystem::path p(tablePath);
    const bool upper = !p.extension().string().empty() && std::isupper((unsigned char)p.extension().string().back());
    std::string ext = foxPro ? ".fpt" : ".dbt";
    if (upper) std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
    return p.replace_extension(ext).string();
}

// Both files are made in a folder of their own and put in place as one set.
void CreateTableFiles(const std::string& path, const std::string& memoPath, const std::string& table, const std::string& memo)
{
    const std::string tableName = std::filesystem::path(path).filename().string();
    const std::string memoName = std::filesystem::path(memoPath).filename().string();
    const auto write = [](const std::string& shown, const std::function<void()>& step) {
        try {
            step();
        } catch (const EFileWriteError& e) {
            DatabaseError("Cannot write table file '" + shown + "': " + e.Reason);
        }
    };
    write(memoPath, [&] { RefuseHeldFile(memoPath, memoPath); });
    std::optional<TStagedFiles> staged;
    write(path, [&] { staged.emplace(path); });
    if (!memo.empty()) write(memoPath, [&] { WriteFileSafely(staged->PathOf(memoName), memo); });
    write(path, [&] { WriteFileSafely(staged->PathOf(tableName), table); });
    std::error_code error;
    const bool staleMemo = memo.empty() && std::filesystem::exists(memoPath, error);
    write(path, [&] { staged->Commit({memoName, tableName}, staleMemo ? std::vector<std::string>{memoName} : std::vector<std::string>{}); });
}


void TDbfFile::Create(const std::string& path, std::vector<TDbfField> fields, int level, int codePage)
{
    if (fields.empty()) DatabaseError("Cannot create table '" + path + "': no fields");
    if (fields.size() > 255) DatabaseError("Cannot create table '" + path + "': more than 255 fields");
    int offset = 1;
    bool hasMemo = false;
    std::vector<std::string> names;
    for (auto& f : fields) {
        std::transform(f.Name.begin(), f.Name.end(), f.Name.begin(), ::toupper);
        if (f.Type == 'D' || f.Type == 'L' || f.Type == 'I') f.Length = ExpectedLength(f.Type);
        if (f.Type == 'M') f.Length = 10;
        if (f.Type != 'N' && f.Type != 'F') f.Decimals = 0;
        std::string problem = CheckFieldDefinition(f);
        if (!problem.empty()) DatabaseError("Cannot create table '" + path + "': " + problem);
        if (std::find(names.begin(), names.end(), f.Name) != names.end())
            DatabaseError("Cannot create table '" + path + "': duplicate field name '" + f.Name + "'");
        names.push_back(f.Name);
        f.Offset = offset;
        offset += f.Length;
        hasMemo = hasMemo || f.Type == 'M';
    }
    if (offset > 32767) DatabaseError("Cannot create table '" + path + "': record longer than 32767 bytes");

    const int headerLength = kHeaderSize + 32 * int(fields.size()) + 1;
    std::string bytes(headerLength, '\0');
    bytes[0] = char(!hasMemo ? 0x03 : level >= 4 ? 0x8B : 0x83);
    Today(bytes.data() + 1);
    PutLE16(bytes.data() + 8, uint16_t(headerLength));
    PutLE16(bytes.data() + 10, uint16_t(offset));
    bytes[29] = char(DbfCodePageMark(codePage));
    for (size_t i = 0; i < fields.size(); ++i) {
        char* d = bytes.data() + kHeaderSize + 32 * i;
        std::memcpy(d, fields[i].Name.data(), fields[i].Name.size());
        d[11] = fields[i].Type;
        d[16] = char(fields[i].Length);
        d[17] = char(fields[i].Decimals);
    }
    bytes[headerLength - 1] = char(kDescriptorEnd);
    bytes += kEndOfFile;

    RefuseIfWrittenElsewhere(path);
    CreateTableFiles(path, MemoPathFor(path, false), bytes, hasMemo ? MemoHeader(level, path) : std::string());
}

TDbfFile::TDbfFile(const std::string& path, bool readOnly, TDbfOtherWriters others) : path_(path), readOnly_(readOnly)
{
    std::string reason;
    fd_ = OpenFileForReading(path, reason, !readOnly);
    if (fd_ < 0) DatabaseError("Cannot open table '" + path + "': " + reason);
    try {
        const bool firstWriter = !readOnly_ && LockForWriting(others);
        ReadHeader();
        OpenMemo();
        if (!readOnly_ && claimedCount_ > 0) {
            KeepHeaderAsFound();
            KeepTailAside();
        } else if (firstWriter) {
            DropUncountedTail();
        }
        if (memoFd_ >= 0) CheckMemoLength();
        // No writer replaces a table the program reads or writes.
        heldTable_.emplace(path_, "table file", false);
        if (memoFd_ >= 0) heldMemo_.emplace(memoPath_, "memo file", false);
    } catch (...) {
        if (memoFd_ >= 0) ::close(memoFd_);
        if (writerLock_) ReleaseWriterLock(fd_);
        ::close(fd_);
        throw;
    }
}

// Answers whether this handle is the program's first writer on the file.
bool TDbfFile::LockForWriting(TDbfOtherWriters others)
{
    std::string reason;
    const TLockTaken taken = TakeWriterLock(fd_, reason);
    writerLock_ = taken == TLockTaken::Shared || taken == TLockTaken::First;
    if (writerLock_) return taken == TLockTaken::First;
    if (taken == TLockTaken::Unsupported) {
        // Writing without the lock could overwrite another program's appends: read only.
        if (others != TDbfOtherWriters::ReadOnly) Fail(NoLockText(reason));
        readOnly_ = true;
        noLockReason_ = reason;
        return false;
    }
    if (others == TDbfOtherWriters::Refuse)
        throw ETableInUse("The table " + path_ + " is in use by another program; it can be changed here when that program has closed it.");
    readOnly_ = true;
    inUseElsewhere_ = true;
    return false;
}

// Bytes past the counted records (an import or an append killed before its count was written,
// or a program that did not count its records) are no part of the table. Only the program's
// first writer may cut them: another handle of this program may be writing a batch there. What
// they hold is kept beside the table first.
void TDbfFile::DropUncountedTail()
{
    const uint64_t end = uint64_t(headerLength_) + uint64_t(recordCount_) * recordLength_;
    if (fileSize_ <= end + 1) return;
    KeepTailAside();
    WriteAt(fd_, end, &kEndOfFile, 1, false);
    if (::ftruncate(fd_, off_t(end + 1)) != 0) Fail(std::string("cannot cut the records past its count: ") + std::strerror(errno));
    fileSize_ = end + 1;
}

// A new file beside the table for what is kept of it: nameOf(1), or nameOf(2) and on when that
// name holds something else (or its companion, when it has one, is taken). Answers its
// descriptor and name, or -1 and the name of one that holds same (another handle kept it).
int TDbfFile::NewFileBeside(const std::function<std::string(int)>& nameOf, const std::string& same, std::string& name,
                            const std::string& companionSuffix) const
{
    for (int n = 1; n < 100; ++n) {
        name = nameOf(n);
        struct stat taken {};
        if (!companionSuffix.empty() && ::lstat(MemoPathFor(name, strcasecmp(companionSuffix.c_str(), ".fpt") == 0).c_str(), &taken) == 0)
            continue;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        if (errno != EEXIST) Fail("cannot keep a file beside it in " + name + ": " + std::strerror(errno));
        if (same.empty()) continue;
        std::string reason;
        const int kept = OpenFileForReading(name, reason);
        std::string bytes(same.size() + 1, '\0');
        const ssize_t got = kept < 0 ? -1 : ::pread(kept, bytes.data(), bytes.size(), 0);
        if (kept >= 0) ::close(kept);
        if (got == ssize_t(same.size()) && bytes.compare(0, same.size(), same) == 0) return -1;
    }
    Fail("cannot keep a file beside it: " + nameOf(99) + " is taken");
}

// The header as found beside the table, in a new file of its own, before anything corrects it:
// "<table>.header", or "<table>.header-2" and on when that name holds something else. Another
// handle that kept the same header already is not repeated.
void TDbfFile::KeepHeaderAsFound()
{
    std::string name;
    const int fd = NewFileBeside([this](int n) { return path_ + ".header" + (n > 1 ? "-" + std::to_string(n) : ""); }, header_, name);
    if (fd >= 0) {
        const bool written = ::write(fd, header_.data(), header_.size()) == ssize_t(header_.size()) && ::fsync(fd) == 0;
        const int error = errno;
        ::close(fd);
        if (!written) Fail("cannot keep its header as found in " + name + ": " + std::strerror(error));
    }
    countNote_ += " The header as found is kept in " + name + "; the next change writes the count the file holds.";
}

// What lies past the records the table holds (whole records its header does not count, and a
// record cut short after them) goes, before anything cuts it, into "<table>.past-count.dbf": a
// dBase table of its own with the table's fields and those whole records (and a copy of the memo
// file, which holds their memos), the piece of a record after its end mark. CountNote names it.
void TDbfFile::KeepTailAside()
{
    const uint64_t end = uint64_t(headerLength_) + uint64_t(recordCount_) * recordLength_;
    if (tailKept_ || fileSize_ <= end) return;
    const uint64_t tail = fileSize_ - end;
    const uint64_t whole = tail / recordLength_;
    size_t torn = size_t(tail % recordLength_);
    char last = 0;
    ReadAt(fd_, fileSize_ - 1, &last, 1, false);
    if (torn == 1 && last == kEndOfFile) torn = 0;  // the end mark
    if (whole == 0 && torn == 0) return;
    if (whole > UINT32_MAX - 1) Fail("it holds more records past its count than a table can");
    std::string head = header_;
    PutLE32(head.data() + 4, uint32_t(whole));
    std::string piece(torn, '\0');
    if (torn > 0) ReadAt(fd_, fileSize_ - torn, piece.data(), torn, false);
    // A piece alone is small, and each writer handle meets it: one that kept it already is not repeated.
    const std::string same = whole == 0 ? head + char(kEndOfFile) + piece : std::string();
    const std::filesystem::path table(path_);
    const std::string extension = table.extension().string();
    const std::string stem = (table.parent_path() / table.stem()).string();
    const bool memos = whole > 0 && memoFd_ >= 0;
    const std::string memoExtension = std::filesystem::path(memoPath_).extension().string();
    std::string name;
    const int fd = NewFileBeside([&](int n) { return stem + ".past-count" + (n > 1 ? "-" + std::to_string(n) : "") + extension; },
                                 same, name, memos ? memoExtension : std::string());
    if (fd >= 0) {
        int error = 0;
        const auto put = [&error](int to, const std::string& bytes) {
            if (error == 0 && ::write(to, bytes.data(), bytes.size()) != ssize_t(bytes.size())) error = errno ? errno : ENOSPC;
        };
        put(fd, head);
        const uint64_t step = std::max<uint64_t>(1, kReadAheadBytes / recordLength_);
        std::string chunk;
        for (uint64_t done = 0; done < whole && error == 0;) {
            const uint64_t n = std::min(step, whole - done);
            chunk.resize(size_t(n) * recordLength_);
            ReadAt(fd_, end + done * recordLength_, chunk.data(), chunk.size(), false);
            // An append cut short left an end mark in its records' flag bytes.
            for (uint64_t i = 0; i < n; ++i)
                if (chunk[size_t(i) * recordLength_] == kEndOfFile) chunk[size_t(i) * recordLength_] = ' ';
            put(fd, chunk);
            done += n;
        }
        put(fd, std::string(1, kEndOfFile) + piece);
        if (error == 0 && ::fsync(fd) != 0) error = errno;
        ::close(fd);
        const std::string memoName = memos ? MemoPathFor(name, strcasecmp(memoExtension.c_str(), ".fpt") == 0) : std::string();
        if (memos && error == 0) {
            const int memo = ::open(memoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (memo < 0) error = errno;
            struct stat info {};
            const uint64_t size = memo >= 0 && ::fstat(memoFd_, &info) == 0 ? uint64_t(info.st_size) : 0;
            for (uint64_t done = 0; memo >= 0 && done < size && error == 0;) {
                chunk.resize(size_t(std::min<uint64_t>(kReadAheadBytes, size - done)));
                ReadAt(memoFd_, done, chunk.data(), chunk.size(), true);
                put(memo, chunk);
                done += chunk.size();
            }
            if (memo >= 0 && error == 0 && ::fsync(memo) != 0) error = errno;
            if (memo >= 0) ::close(memo);
        }
        if (error != 0) {
            ::unlink(name.c_str());
            if (memos) ::unlink(memoName.c_str());
            Fail("cannot keep what lies past its records in " + name + ": " + std::strerror(error));
        }
    }
    tailKept_ = true;
    const std::string pieceText = std::to_string(torn) + " bytes of a record cut short";
    if (whole == 0) {
        countNote_ += (countNote_.empty() ? "The table " + path_ + " ends in " + pieceText + "; they are"
                                          : " The " + pieceText + " after them are") +
                      " kept in " + name + ".";
        return;
    }
    countNote_ += (countNote_.empty() ? "" : " ") + std::string("The table ") + path_ + " holds " + std::to_string(whole) +
                  " whole records past the " + std::to_string(recordCount_) + " its header counts" +
                  (torn > 0 ? " and " + pieceText : "") +
                  " (an append or import that was cut short leaves them, or a program that did not count them). They are "
                  "no part of the table, which is opened with its " +
                  std::to_string(recordCount_) + " records, and are kept in " + name + ", a table of their own.";
}

// A header count above the whole records gives way to theirs at the first change, and the piece
// of a record after them goes.
void TDbfFile::CorrectClaimedCount()
{
    if (claimedCount_ == 0 || readOnly_) return;
    WriteHeaderCount(recordCount_);
    claimedCount_ = 0;
    DropUncountedTail();
}

// What a count is about to cover reaches the disk first.
void TDbfFile::SyncRecords()
{
    if (memoUnsynced_ && ::fdatasync(memoFd_) != 0) FailMemo(std::string("cannot write it to the disk: ") + std::strerror(errno));
    memoUnsynced_ = false;
    if (::fdatasync(fd_) != 0) Fail(std::string("cannot write the records to the disk: ") + std::strerror(errno));
}

// The memo file is watched as the table is: one another program replaced or cut since the table
// was opened takes no more writes. Memos other handles appended count.
void TDbfFile::WatchMemo()
{
    if (memoFd_ < 0) return;
    struct stat info {}, named {};
    const bool sameFile = ::fstat(memoFd_, &info) == 0 && ::stat(memoPath_.c_str(), &named) == 0 &&
                          info.st_ino == named.st_ino && info.st_dev == named.st_dev;
    if (!sameFile || uint64_t(info.st_size) < memoSize_)
        FailMemo("the file was changed by another program since the table was opened; close the table and open it again");
    memoSize_ = uint64_t(info.st_size);
}

TDbfFile::~TDbfFile()
{
    // Owners end their batches, where a failure reaches the caller; this is the last resort.
    try {
        WritePendingAppends();
    } catch (const EDatabaseError&) {
    }
    if (memoFd_ >= 0) ::close(memoFd_);
    if (writerLock_) ReleaseWriterLock(fd_);
    if (fd_ >= 0) ::close(fd_);
}

void TDbfFile::Fail(const std::string& reason) const { DatabaseError("Table '" + path_ + "': " + reason); }

void TDbfFile::FailReadOnly() const
{
    if (!noLockReason_.empty()) Fail(NoLockText(noLockReason_));
    Fail(inUseElsewhere_ ? "the table is in use by another program and open here for reading only" : "the table is open read-only");
}
void TDbfFile::FailMemo(const std::string& reason) const { DatabaseError("Memo file '" + memoPath_ + "': " + reason); }

void TDbfFile::ReadAt(int fd, uint64_t offset, char* data, size_t size, bool memo) const
{
    ssize_t got = ::pread(fd, data, size, off_t(offset));
    if (got == ssize_t(size)) return;
    memo ? FailMemo(ReadReason(got, size)) : Fail(ReadReason(got, size));
}

void TDbfFile::WriteAt(int fd, uint64_t offset, const char* data, size_t size, bool memo) const
{
    if (readOnly_) FailReadOnly();
    ssize_t put = ::pwrite(fd, data, size, off_t(offset));
    if (put == ssize_t(size)) return;
    std::string reason = std::string("write failed: ") + (put < 0 ? std::strerror(errno) : "disk full");
    memo ? FailMemo(reason) : Fail(reason);
}

void TDbfFile::ReadHeader()
{
    struct stat info {};
    if (::fstat(fd_, &info) != 0) Fail(std::strerror(errno));
    fileSize_ = uint64_t(info.st_size);
    if (fileSize_ < kHeaderSize + 1) Fail("not a dBase table (file too short)");
    char head[kHeaderSize];
    ReadAt(fd_, 0, head, kHeaderSize, false);
    version_ = uint8_t(head[0]);
    if (!KnownVersion(version_)) Fail("not a dBase table (unknown version byte " + Hex(version_) + ")");
    std::memcpy(updated_, head + 1, 3);
    recordCount_ = GetLE32(head + 4);
    headerLength_ = GetLE16(head + 8);
    recordLength_ = GetLE16(head + 10);
    if (headerLength_ < kHeaderSize + 1 || uint64_t(headerLength_) > fileSize_)
        Fail("broken header (header length " + std::to_string(headerLength_) + ")");
    if (recordLength_ < 2) {
        // A header whose descriptors end at once describes a table of no fields, not a broken one.
        char first = 0;
        if (headerLength_ > kHeaderSize) ReadAt(fd_, kHeaderSize, &first, 1, false);
        if (first == char(kDescriptorEnd)) Fail("the table has no fields");
        Fail("broken header (record length " + std::to_string(recordLength_) + ")");
    }
    std::string header(headerLength_, '\0');
    ReadAt(fd_, 0, header.data(), header.size(), false);
    ReadFieldDescriptors(header);
    const uint64_t whole = (fileSize_ - uint64_t(headerLength_)) / uint64_t(recordLength_);
    if (recordCount_ > whole) {
        claimedCount_ = recordCount_;
        recordCount_ = uint32_t(whole);
        countNote_ = "The header of the table " + path_ + " counts " + std::to_string(claimedCount_) +
                     " records, but the file holds " + std::to_string(recordCount_) +
                     " whole records (it was cut short, maybe by a power loss); the table is opened with those " +
                     std::to_string(recordCount_) + ".";
    }
    // A table in a code page we cannot decode would read as garbled text and be written so.
    const uint8_t mark = uint8_t(head[29]);
    codePage_ = DbfCodePageOfMark(mark);
    if (mark != 0 && codePage_ == 0)
        Fail("its code page mark " + Hex(mark) + " stands for no code page this program knows, so its text cannot be read");
    if (codePage_ != 0 && !IsCodePageSupported(codePage_))
        Fail("its code page mark " + Hex(mark) + " stands for " + CodePageTitle(codePage_) + ", which this program cannot read");
    if (codePage_ == 0) codePage_ = ProgramCodePage();
    header_ = std::move(header);
}

// The header as the file holds it now. Another program may have cut or rewritten the file since
// it was opened; a write then would land in a table this handle no longer knows, so it stops
// with that reason. Only the date and the count may change (other handles append).
uint32_t TDbfFile::CurrentHeaderCount()
{
    std::string now(header_.size(), '\0');
    const ssize_t got = ::pread(fd_, now.data(), now.size(), 0);
    struct stat info {}, named {};
    // A file put in its place (written elsewhere and renamed over it) would take no more writes.
    const bool sameFile = ::fstat(fd_, &info) == 0 && ::stat(path_.c_str(), &named) == 0 && info.st_ino == named.st_ino &&
                          info.st_dev == named.st_dev;
    const bool same = sameFile && got == ssize_t(now.size()) && now[0] == header_[0] &&
                      now.compare(8, std::string::npos, header_, 8, std::string::npos) == 0;
    uint32_t count = same ? GetLE32(now.data() + 4) : 0;
    if (claimedCount_ > 0 && count == claimedCount_) count = recordCount_;  // until it is corrected
    if (!same || count < recordCount_ ||
        uint64_t(headerLength_) + uint64_t(count) * uint64_t(recordLength_) > uint64_t(info.st_size))
        Fail("the file was changed by another program since the table was opened; close the table and open it again");
    fileSize_ = uint64_t(info.st_size);
    std::memcpy(updated_, now.data() + 1, 3);
    return count;
}

void TDbfFile::ReadFieldDescriptors(const std::string& header)
{
    int limit = (headerLength_ - 1 - kHeaderSize) / 32;
    if (version_ == 0x30 || version_ == 0x31) limit = std::max(0, (headerLength_ - 1 - kHeaderSize - 263) / 32);
    int offset = 1;
    for (int i = 0; i < limit && uint8_t(header[kHeaderSize + 32 * i]) != kDescriptorEnd; ++i) {
        const char* d = header.data() + kHeaderSize + 32 * i;
        TDbfField f;
        f.Name.assign(d, strnlen(d, 11));
        f.Type = char(std::toupper((unsigned char)d[11]));
        f.Length = (unsigned char)d[16];
        f.Decimals = (unsigned char)d[17];
        f.Offset = offset;
        if (f.Name.empty()) Fail("field " + std::to_string(i + 1) + " has no name");
        if (f.Length == 0) Fail("field " + f.Name + " has length 0");
        if (f.Type == 'M' && f.Length == 4 && (version_ == 0x30 || version_ == 0x31)) f.Type = 'm';  // binary pointer
        const std::string problem = CheckStoredField(f);
        if (!problem.empty()) Fail("field " + f.Name + ": " + problem);
        if (FieldIndex(f.Name) >= 0) Fail("field name " + f.Name + " occurs twice");
        offset += f.Length;
        fields_.push_back(std::move(f));
    }
    if (fields_.empty()) Fail("the table has no fields");
    if (offset > recordLength_) Fail("the fields are longer than the record length " + std::to_string(recordLength_));
}

void TDbfFile::OpenMemo()
{
    const bool hasMemo = std::any_of(fields_.begin(), fields_.end(), [](const TDbfField& f) { return f.Type == 'M' || f.Type == 'm'; });
    if (!hasMemo) return;
    const bool fox = VersionHasFoxProMemo(version_);
    memoPath_ = MemoPathFor(path_, fox);
    if (!std::filesystem::exists(memoPath_)) memoPath_ = MemoFileOtherCase(memoPath_);
    std::string reason;
    memoFd_ = OpenFileForReading(memoPath_, reason, !readOnly_);
    if (memoFd_ < 0) Fail("cannot open its memo file '" + memoPath_ + "': " + reason);
    struct stat info {};
    if (::fstat(memoFd_, &info) != 0) FailMemo(std::strerror(errno));
    memoSize_ = uint64_t(info.st_size);
    if (memoSize_ < kMemoHeaderSize) FailMemo("broken memo file (shorter than its header)");
    char head[kMemoHeaderSize];
    ReadAt(memoFd_, 0, head, sizeof head, true);
    if (fox) {
        memoFormat_ = TDbfMemoFormat::FoxPro;
        memoBlockSize_ = GetBE16(head + 6);
    } else {
        const uint16_t size = GetLE16(head + 20);
        memoFormat_ = MemoLayoutOf(size) ;
        memoBlockSize_ = memoFormat_ == TDbfMemoFormat::DBase4 && size != 0 ? size : 512;
    }
    if (memoBlockSize_ == 0) FailMemo("broken memo file (block size 0)");
}

// A memo file cut short (a copy that stopped, a full disk) still counts the blocks it had: the
// memos that lay in the lost part are told at the open, by record and field, not when a record is
// first read. The records are walked only then; no memo is written into such a file (WriteMemo).
void TDbfFile::CheckMemoLength()
{
    char head[4];
    ReadAt(memoFd_, 0, head, sizeof head, true);
    const bool sized = memoFormat_ != TDbfMemoFormat::DBase3;  // its memos fill whole blocks
    const uint32_t stored = sized && memoFormat_ == TDbfMemoFormat::FoxPro ? GetBE32(head) : GetLE32(head);
    const uint64_t endBlock = (memoSize_ + memoBlockSize_ - 1) / memoBlockSize_;
    if (sized ? uint64_t(stored) * memoBlockSize_ <= memoSize_ : stored <= endBlock) return;
    std::vector<int> memoFields;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].Type == 'M' || fields_[i].Type == 'm') memoFields.push_back(int(i));
    // The memos that start past the end, and the last one that starts before it, which the cut may
    // have shortened.
    struct TLost {
        uint64_t Record = 0;
        int Field = 0;
        uint32_t Block = 0;
    };
    std::vector<TLost> lost;
    std::optional<TLost> last;
    const uint32_t count = RecordCount();
    const uint32_t run = uint32_t(std::max<size_t>(1, (4u << 20) / size_t(recordLength_)));
    std::string records;
    for (uint32_t at = 0; at < count; at += std::min(run, count - at)) {
        const uint32_t n = std::min(run, count - at);
        records.resize(size_t(n) * recordLength_);
        ReadRecords(at, n, records.data());
        for (uint32_t i = 0; i < n; ++i) {
            const char* record = records.data() + size_t(i) * recordLength_;
            if (IsDeleted(record)) continue;
            for (int field : memoFields) {
                const TLost memo{uint64_t(at) + i + 1, field, MemoBlockOf(record, field)};
                if (memo.Block == 0) continue;
                if (uint64_t(memo.Block) * memoBlockSize_ >= memoSize_) lost.push_back(memo);
                else if (!last || memo.Block > last->Block) last = memo;
            }
        }
    }
    if (last && sized) {
        char memoHead[8];
        const uint64_t offset = uint64_t(last->Block) * memoBlockSize_;
        uint64_t end = offset + 8;
        if (end <= memoSize_) {
            ReadAt(memoFd_, offset, memoHead, sizeof memoHead, true);
            end += memoFormat_ == TDbfMemoFormat::FoxPro ? GetBE32(memoHead + 4) : std::max<uint32_t>(GetLE32(memoHead + 4), 8) - 8;
        }
        if (end > memoSize_) lost.insert(std::lower_bound(lost.begin(), lost.end(), *last, [](const TLost& a, const TLost& b) {
                                             return a.Record < b.Record || (a.Record == b.Record && a.Field < b.Field);
                                         }), *last);
    }
    // A last block left unfilled by its writer is no loss, and a header that counts blocks no memo
    // uses is refused by the first write that would use them (WriteMemo); a memo past the end is.
    if (lost.empty()) return;
    memoNote_ = "The memo file " + memoPath_ + " is shorter than the memos it holds (it was cut short): the memo of record " +
                std::to_string(lost[0].Record) + ", field " + fields_[lost[0].Field].Name +
                (lost.size() > 1 ? ", and " + std::to_string(lost.size() - 1) + " more memos lie" : std::string(", lies")) +
                " beyond its end";
    memoNote_ += ". Those memos cannot be read, and no memo is written into the file until it is whole again.";
}

// A .dbt file does not say its layout plainly: the version byte, the block size and the first
// block's signature decide.
TDbfMemoFormat TDbfFile::MemoLayoutOf(uint16_t blockSize)
{
    if (version_ == 0x83) return TDbfMemoFormat::DBase3;
    if (blockSize != 0 && blockSize != 512) return TDbfMemoFormat::DBase4;
    if (version_ == 0x8B || version_ == 0x84 || version_ == 0x04) return TDbfMemoFormat::DBase4;
    char sig[3] = {0, 0, 0};
    if (memoSize_ >= kMemoHeaderSize + 3) ReadAt(memoFd_, kMemoHeaderSize, sig, 3, true);
    const bool signed4 = uint8_t(sig[0]) == 0xFF && uint8_t(sig[1]) == 0xFF && sig[2] == 0x08;
    return signed4 ? TDbfMemoFormat::DBase4 : TDbfMemoFormat::DBase3;
}

void TDbfFile::LastUpdate(int& year, int& month, int& day) const
{
    const int y = updated_[0];
    year = y >= 100 ? 1900 + y : y < 80 ? 2000 + y : 1900 + y;
    month = updated_[1];
    day = updated_[2];
}

int TDbfFile::FieldIndex(const std::string& name) const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (strcasecmp(fields_[i].Name.c_str(), name.c_str()) == 0) return int(i);
    return -1;
}

uint32_t TDbfFile::ReloadRecordCount()
{
    WritePendingAppends();
    const uint32_t count = CurrentHeaderCount();
    struct stat info {};
    // Its memos, too; a memo file cut short stays known as it was, so the next write refuses it.
    if (memoFd_ >= 0 && ::fstat(memoFd_, &info) == 0) memoSize_ = std::max(memoSize_, uint64_t(info.st_size));
    recordCount_ = count;
    cacheCount_ = 0;
    return count;
}

std::string TDbfFile::BlankRecord() const
{
    std::string record(recordLength_, ' ');
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].Type == 'L') record[fields_[i].Offset] = '?';
        else if (fields_[i].Type == 'I' || fields_[i].Type == 'm') std::memset(record.data() + fields_[i].Offset, 0, fields_[i].Length);
    return record;
}

void TDbfFile::ReadRecord(uint32_t index, char* record)
{
    const uint32_t onDisk = recordCount_ + uncounted_;
    if (index >= onDisk && index - onDisk < pendingCount_) {
        std::memcpy(record, pending_.data() + size_t(index - onDisk) * recordLength_, recordLength_);
        return;
    }
    if (index >= onDisk) Fail("record " + std::to_string(index + 1) + " does not exist");
    if (index < cacheFirst_ || index >= cacheFirst_ + cacheCount_) {
        const uint32_t window = uint32_t(std::max<size_t>(1, kReadAheadBytes / recordLength_));
        // A walk towards the start (the record just before the run held) reads the run that ends
        // here: reading ahead from each record would read the rest of the run again for every one.
        const bool backwards = cacheCount_ > 0 && index < cacheFirst_ && cacheFirst_ - index <= window;
        const uint32_t first = backwards && index + 1 > window ? index + 1 - window : backwards ? 0 : index;
        const uint32_t count = std::min<uint32_t>(onDisk - first, window);
        cache_.resize(size_t(count) * recordLength_);
        ReadAt(fd_, uint64_t(headerLength_) + uint64_t(first) * recordLength_, cache_.data(), cache_.size(), false);
        cacheFirst_ = first;
        cacheCount_ = count;
    }
    std::memcpy(record, cache_.data() + size_t(index - cacheFirst_) * recordLength_, recordLength_);
    if (index >= recordCount_) record[0] = uncountedFlags_[index - recordCount_];  // on disk it is an end mark
}

void TDbfFile::ReadStoredRecord(uint32_t index, char* record)
{
    CurrentHeaderCount();  // a file another program rewrote is refused, not read as this table
    cacheCount_ = 0;
    ReadRecord(index, record);
}

void TDbfFile::ReadRecords(uint32_t first, uint32_t count, char* records)
{
    if (first > RecordCount() || count > RecordCount() - first)
        Fail("records " + std::to_string(uint64_t(first) + 1) + " to " + std::to_string(uint64_t(first) + count) +
             " do not exist");
    const uint32_t onDisk = recordCount_ + uncounted_;
    const uint32_t fromDisk = first < onDisk ? std::min(count, onDisk - first) : 0;
    if (fromDisk > 0)
        ReadAt(fd_, uint64_t(headerLength_) + uint64_t(first) * recordLength_, records, size_t(fromDisk) * recordLength_,
               false);
    for (uint32_t i = std::max(first, recordCount_); i < first + fromDisk; ++i)
        records[size_t(i - first) * recordLength_] = uncountedFlags_[i - recordCount_];  // on disk it is an end mark
    if (fromDisk < count)
        std::memcpy(records + size_t(fromDisk) * recordLength_,
                    pending_.data() + size_t(first + fromDisk - onDisk) * recordLength_,
                    size_t(count - fromDisk) * recordLength_);
}

uint32_t TDbfFile::FirstRecordWithData(uint32_t first) const
{
    return FirstRecordWithData(fd_, headerLength_, recordLength_, first, recordCount_);
}

uint32_t TDbfFile::FirstRecordWithData(int fd, int headerLength, int recordLength, uint32_t first, uint32_t count)
{
    if (first >= count) return first;
    const uint64_t offset = uint64_t(headerLength) + uint64_t(first) * recordLength;
    uint64_t data = 0;
    if (const off_t found = ::lseek(fd, off_t(offset), SEEK_DATA); found >= 0) {
        data = uint64_t(found);
    } else {
        struct stat info{};
        if (errno != ENXIO || ::fstat(fd, &info) != 0) return first;
        data = uint64_t(info.st_size);  // a hole up to the end; records past it are not there to skip
    }
    if (data <= offset) return first;
    return uint32_t(std::min<uint64_t>((data - uint64_t(headerLength)) / uint64_t(recordLength), count));
}

void TDbfFile::WriteHeaderCount(uint32_t count)
{
    if (readOnly_) FailReadOnly();
    char bytes[7];
    Today(bytes);
    PutLE32(bytes + 3, count);
    WriteAt(fd_, 1, bytes, sizeof bytes, false);
    std::memcpy(updated_, bytes, 3);
}

// Keeps the read-ahead in step with a record just written, so reading it back costs nothing.
void TDbfFile::CacheWritten(uint32_t index, const char* record)
{
    if (index >= cacheFirst_ && index < cacheFirst_ + cacheCount_) {
        std::memcpy(cache_.data() + size_t(index - cacheFirst_) * recordLength_, record, recordLength_);
    } else if (index == cacheFirst_ + cacheCount_ && cache_.size() < kReadAheadBytes) {
        cache_.append(record, recordLength_);
        ++cacheCount_;
    } else {
        cache_.assign(record, recordLength_);
        cacheFirst_ = index;
        cacheCount_ = 1;
    }
}

uint32_t TDbfFile::AppendRecord(const char* record)
{
    if (readOnly_) FailReadOnly();
    if (batchDepth_ > 0) {
        if (pendingCount_ == 0 && uncounted_ == 0) {
            // The batch starts where a single append would: behind what another handle appended.
            const uint32_t index = std::max(CurrentHeaderCount(), recordCount_);
            WatchMemo();
            CorrectClaimedCount();
            if (index > 0 && (index != recordCount_ || !tailChecked_)) FinishInterruptedAppend(index - 1);
            tailChecked_ = true;
            if (index != recordCount_) cacheCount_ = 0;
            recordCount_ = index;
        }
        pending_.append(record, recordLength_);
        ++pendingCount_;
        const uint32_t index = recordCount_ + uncounted_ + pendingCount_ - 1;
        if (pending_.size() >= kBatchBytes) WriteUncountedRecords();
        return index;
    }
    // Another handle on the same file may have appended since we last looked.
    const uint32_t index = std::max(CurrentHeaderCount(), recordCount_);
    WatchMemo();
    CorrectClaimedCount();
    if (index > 0 && (index != recordCount_ || !tailChecked_)) FinishInterruptedAppend(index - 1);
    tailChecked_ = true;
    // Readers that scan to the end mark instead of trusting the count must not see the record
    // before the count covers it: its flag byte stays an end mark until the count is written.
    const uint64_t offset = uint64_t(headerLength_) + uint64_t(index) * recordLength_;
    writeBuffer_.assign(record, recordLength_);
    writeBuffer_[0] = kEndOfFile;
    writeBuffer_ += kEndOfFile;
    WriteAt(fd_, offset, writeBuffer_.data(), writeBuffer_.size(), false);
    SyncRecords();
    WriteHeaderCount(index + 1);
    WriteAt(fd_, offset, record, 1, false);
    if (index != recordCount_) cacheCount_ = 0;
    recordCount_ = index + 1;
    fileSize_ = std::max<uint64_t>(fileSize_, uint64_t(headerLength_) + uint64_t(recordCount_) * recordLength_ + 1);
    CacheWritten(index, record);
    return index;
}

void TDbfFile::EndAppendBatch()
{
    if (batchDepth_ == 0) return;
    if (--batchDepth_ == 0) WritePendingAppends();
}

// A step of a long batch goes to the file behind the counted records, each with an end mark in
// its flag byte: until the batch ends and the count covers them, they are no part of the table,
// so a crash in the middle of an import leaves nothing of it. A failed write drops the batch's
// records written so far.
void TDbfFile::WriteUncountedRecords()
{
    if (pendingCount_ == 0) return;
    std::string records, written;
    records.swap(pending_);
    written.swap(uncountedFlags_);
    const uint32_t count = pendingCount_, before = uncounted_;
    pendingCount_ = 0;
    uncounted_ = 0;
    cacheCount_ = 0;
    const uint64_t offset = uint64_t(headerLength_) + uint64_t(recordCount_ + before) * recordLength_;
    std::string flags(count, ' ');
    for (uint32_t i = 0; i < count; ++i) {
        flags[i] = records[size_t(i) * recordLength_];
        records[size_t(i) * recordLength_] = kEndOfFile;
    }
    records += kEndOfFile;
    WriteAt(fd_, offset, records.data(), records.size(), false);
    fileSize_ = std::max<uint64_t>(fileSize_, offset + records.size());
    uncountedFlags_ = std::move(written) + flags;
    uncounted_ = before + count;
}

void TDbfFile::WritePendingAppends()
{
    if (pendingCount_ == 0 && uncounted_ == 0) return;
    try {
        CurrentHeaderCount();
    } catch (const EDatabaseError&) {
        DropUncounted();
        throw;
    }
    WriteUncountedRecords();
    const uint32_t first = recordCount_, count = uncounted_;
    std::string flags;
    flags.swap(uncountedFlags_);
    uncounted_ = 0;
    SyncRecords();
    WriteHeaderCount(first + count);
    recordCount_ = first + count;
    // Now the flag bytes, in runs read back from the file.
    const uint32_t step = uint32_t(std::max<size_t>(1, kReadAheadBytes / recordLength_));
    std::string chunk;
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(step, count - done);
        const uint64_t offset = uint64_t(headerLength_) + uint64_t(first + done) * recordLength_;
        chunk.resize(size_t(n) * recordLength_);
        ReadAt(fd_, offset, chunk.data(), chunk.size(), false);
        for (uint32_t i = 0; i < n; ++i) chunk[size_t(i) * recordLength_] = flags[done + i];
        WriteAt(fd_, offset, chunk.data(), chunk.size(), false);
        done += n;
    }
    cacheCount_ = 0;
}

void TDbfFile::DropUncounted()
{
    pending_.clear();
    pendingCount_ = 0;
    uncounted_ = 0;
    uncountedFlags_.clear();
    cacheCount_ = 0;
}

// An append killed after its count was written but before its flag bytes: the records are
// whole (they went to disk before the count), only the end marks in their flag bytes have to
// go: one for a single post, a run at the end for a batch.
void TDbfFile::FinishInterruptedAppend(uint32_t last)
{
    char flag = 0;
    ReadAt(fd_, uint64_t(headerLength_) + uint64_t(last) * recordLength_, &flag, 1, false);
    if (flag != kEndOfFile) return;
    const uint32_t step = uint32_t(std::max<size_t>(1, kReadAheadBytes / recordLength_));
    std::string chunk;
    for (uint32_t end = last + 1; end > 0;) {
        const uint32_t begin = end - std::min(end, step);
        chunk.resize(size_t(end - begin) * recordLength_);
        const uint64_t offset = uint64_t(headerLength_) + uint64_t(begin) * recordLength_;
        ReadAt(fd_, offset, chunk.data(), chunk.size(), false);
        uint32_t marked = end;
        while (marked > begin && chunk[size_t(marked - 1 - begin) * recordLength_] == kEndOfFile)
            chunk[size_t(--marked - begin) * recordLength_] = ' ';
        if (marked < end)
            WriteAt(fd_, offset + uint64_t(marked - begin) * recordLength_, chunk.data() + size_t(marked - begin) * recordLength_,
                    size_t(end - marked) * recordLength_, false);
        if (marked > begin) break;
        end = begin;
    }
    cacheCount_ = 0;
}

TDbfFile::TAppendMark TDbfFile::AppendMark()
{
    WritePendingAppends();
    TAppendMark mark;
    mark.Records = std::max(CurrentHeaderCount(), recordCount_);
    mark.MemoSize = memoSize_;
    if (memoFd_ >= 0) ReadAt(memoFd_, 0, mark.MemoNext, sizeof mark.MemoNext, true);
    return mark;
}

void TDbfFile::RollBackAppends(const TAppendMark& mark)
{
    const bool uncounted = uncounted_ > 0;
    DropUncounted();
    const uint64_t end = uint64_t(headerLength_) + uint64_t(mark.Records) * recordLength_;
    if (recordCount_ > mark.Records || uncounted || fileSize_ > end + 1) {
        // The count first: a crash after it leaves only bytes behind the records it covers.
        if (recordCount_ > mark.Records) WriteHeaderCount(mark.Records);
        recordCount_ = std::min(recordCount_, mark.Records);
        WriteAt(fd_, end, &kEndOfFile, 1, false);
        if (::ftruncate(fd_, off_t(end + 1)) != 0) Fail("cannot shorten the file");
        fileSize_ = end + 1;
    }
    if (memoFd_ >= 0 && memoSize_ > mark.MemoSize) {
        WriteAt(memoFd_, 0, mark.MemoNext, sizeof mark.MemoNext, true);
        if (::ftruncate(memoFd_, off_t(mark.MemoSize)) != 0) FailMemo("cannot shorten the file");
        memoSize_ = mark.MemoSize;
    }
}

void TDbfFile::WriteRecord(uint32_t index, const char* record)
{
    WritePendingAppends();
    CurrentHeaderCount();
    WatchMemo();
    CorrectClaimedCount();
    if (index >= recordCount_) Fail("record " + std::to_string(index + 1) + " does not exist");
    WriteAt(fd_, uint64_t(headerLength_) + uint64_t(index) * recordLength_, record, recordLength_, false);
    CacheWritten(index, record);
}

void TDbfFile::SetDeleted(uint32_t index, bool deleted)
{
    WritePendingAppends();
    CurrentHeaderCount();
    CorrectClaimedCount();
    if (index >= recordCount_) Fail("record " + std::to_string(index + 1) + " does not exist");
    const char flag = deleted ? '*' : ' ';
    WriteAt(fd_, uint64_t(headerLength_) + uint64_t(index) * recordLength_, &flag, 1, false);
    cacheCount_ = 0;
}

std::string TDbfFile::ToUtf8(std::string text) const
{
    return IsAscii(text) ? text : ConvertCodePage(text, codePage_, 65001);
}

// A character the table's code page cannot hold is refused with the field's name, before the
// record takes the value, instead of being stored as '?'.
std::string TDbfFile::FromUtf8(const std::string& text, const TDbfField& field, const std::string& shownName) const
{
    if (IsAscii(text)) return text;
    std::string bytes = ConvertCodePage(text, 65001, codePage_);
    if (std::count(bytes.begin(), bytes.end(), '?') == std::count(text.begin(), text.end(), '?')) return bytes;
    const std::vector<std::string> missing = CharactersMissingIn(text, codePage_);
    if (missing.empty()) return bytes;  // only broken bytes, which were never characters
    std::string list;
    for (size_t i = 0; i < missing.size() && i < 5; ++i) list += (i ? ", \"" : "\"") + missing[i] + "\"";
    if (missing.size() > 5) list += ", ...";
    const std::string name = shownName.empty() || shownName == field.Name ? field.Name : "'" + shownName + "'";
    DatabaseError("The field " + name + " cannot hold " + list + ": the table keeps its text in code page " +
                  std::to_string(codePage_) + ", which has no such character.");
}

bool TDbfFile::IsBlank(const char* record, int field) const
{
    const TDbfField& f = fields_[field];
    const char* p = record + f.Offset;
    return std::all_of(p, p + f.Length, [](char c) { return c == ' ' || c == '\0'; });
}

namespace {

// What the bytes of a number or date field hold.
enum class TFieldBytes { Blank, Value, NoValue };

// A number field's bytes. Programs that write such files put the decimal point as '.' or ',' and
// very large or small values in exponent form ("1.5E+03"); those read as their value. Anything
// else (a letter, a blank inside, a sign at the end, dBase's '*' overflow marks) is no number:
// never the number its first bytes would make. Without `value` only the kind is told.
TFieldBytes DecodeNumber(const char* p, int length, Variant* value)
{
    const char* end = p + length;
    while (p < end && (*p == ' ' || *p == '\0')) ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\0')) --end;
    if (p == end) return TFieldBytes::Blank;
    char text[260];  // a field is at most 255 bytes
    size_t n = 0;
    const char* q = p;
    if (*q == '-') text[n++] = *q++;
    else if (*q == '+') ++q;
    size_t digits = 0;
    for (; q < end && *q >= '0' && *q <= '9'; ++q, ++digits) text[n++] = *q;
    if (q < end && (*q == '.' || *q == ',')) {
        text[n++] = '.';
        for (++q; q < end && *q >= '0' && *q <= '9'; ++q, ++digits) text[n++] = *q;
    }
    if (digits == 0) return TFieldBytes::NoValue;
    const bool exponent = q < end && (*q == 'e' || *q == 'E');
    if (exponent) {
        text[n++] = 'e';
        if (++q < end && (*q == '+' || *q == '-')) text[n++] = *q++;
        if (q == end) return TFieldBytes::NoValue;
        for (; q < end && *q >= '0' && *q <= '9'; ++q) text[n++] = *q;
    }
    if (q != end) return TFieldBytes::NoValue;
    if (!value && !exponent) return TFieldBytes::Value;  // a plain decimal of 255 digits still fits a double
    double number = 0;
    const auto [stop, error] = std::from_chars(text, text + n, number);
    if (error != std::errc() || stop != text + n) return TFieldBytes::NoValue;  // past the doubles
    if (!value) return TFieldBytes::Value;
    if (exponent || digits <= 15) {  // too short for digits a double loses
        *value = Variant::Float(number);
        return TFieldBytes::Value;
    }
    std::string kept = DigitsBeyondDouble(PlainDecimal(std::string(text, n), '.'), number);
    *value = kept.empty() ? Variant::Float(number) : Variant::Number(number, std::move(kept));
    return TFieldBytes::Value;
}

// A date field's bytes: "yyyymmdd" of a calendar day; all blanks, or the zeros some programs
// write, are no date; anything else is no value the field can have.
TFieldBytes DecodeDateDigits(const char* p, Variant& value)
{
    if (std::all_of(p, p + 8, [](char c) { return c == ' ' || c == '\0'; }) || std::string_view(p, 8) == "00000000")
        return TFieldBytes::Blank;
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    for (int i = 0, pos = 0; i < 3; pos += widths[i], ++i) {
        auto [stop, error] = std::from_chars(p + pos, p + pos + widths[i], parts[i]);
        if (error != std::errc() || stop != p + pos + widths[i] || p[pos] == '-') return TFieldBytes::NoValue;
    }
    TDateTime date = 0;
    if (!TryEncodeDate(parts[0], parts[1], parts[2], date)) return TFieldBytes::NoValue;
    value = Variant::Date(date);
    return TFieldBytes::Value;
}

Variant DecodeLogical(char c)
{
    switch (c) {
    case 'T': case 't': case 'Y': case 'y': return Variant::Boolean(true);
    case 'F': case 'f': case 'N': case 'n': return Variant::Boolean(false);
    default: return Variant();
    }
}

}  // namespace

bool TDbfFile::HoldsUnreadable(const char* record, const TDbfField& f)
{
    const char* p = record + f.Offset;
    Variant value;
    return f.Type == 'N' || f.Type == 'F' ? DecodeNumber(p, f.Length, nullptr) == TFieldBytes::NoValue
           : f.Type == 'D'                ? DecodeDateDigits(p, value) == TFieldBytes::NoValue
                                          : false;
}

Variant TDbfFile::NumberIn(const char* record, const TDbfField& f)
{
    const char* p = record + f.Offset;
    if (f.Type == 'I') return Variant::Integer(int32_t(GetLE32(p)));
    Variant value;
    if (f.Type == 'N' || f.Type == 'F') DecodeNumber(p, f.Length, &value);  // no number reads as none (UnreadableBytes tells)
    return value;
}

int TDbfFile::OpenReadHandle() const
{
    // Through the process's own link to the handle: a file renamed since still answers, and the
    // new handle has an offset of its own.
    const int fd = ::open(("/proc/self/fd/" + std::to_string(fd_)).c_str(), O_RDONLY | O_CLOEXEC);
    return fd >= 0 ? fd : ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
}

std::string TDbfFile::UnreadableBytes(const char* record, int field) const
{
    const TDbfField& f = fields_[field];
    if (!HoldsUnreadable(record, f)) return "";
    const char* p = record + f.Offset;
    std::string bytes(p, size_t(f.Length));
    std::replace(bytes.begin(), bytes.end(), '\0', ' ');
    return ToUtf8(Trim(bytes));
}

uint32_t TDbfFile::MemoBlockOf(const char* record, int field) const
{
    const TDbfField& f = fields_[field];
    const char* p = record + f.Offset;
    if (f.Type == 'm') return GetLE32(p);
    const char* end = p + f.Length;
    while (p < end && (*p == ' ' || *p == '\0')) ++p;
    uint32_t block = 0;
    auto [stop, error] = std::from_chars(p, end, block);
    if (error != std::errc()) return 0;
    (void)stop;
    return block;
}

Variant TDbfFile::GetValue(const char* record, int field, int64_t recordIndex)
{
    const TDbfField& f = fields_[field];
    const char* p = record + f.Offset;
    switch (f.Type) {
    case 'C': {
        int length = f.Length;
        while (length > 0 && (p[length - 1] == ' ' || p[length - 1] == '\0')) --length;
        if (length == 0) return Variant();
        return Variant::String(ToUtf8(std::string(p, length)));
    }
    case 'N':
    case 'F':
    case 'I': return NumberIn(record, f);
    case 'D': {
        Variant value;
        DecodeDateDigits(p, value);
        return value;
    }
    case 'L': return DecodeLogical(*p);
    default: {
        const uint32_t block = MemoBlockOf(record, field);
        if (block == 0) return Variant();
        std::string text = ReadMemo(block, recordIndex, f.Name.c_str());
        if (text.empty()) return Variant();
        return Variant::String(ToUtf8(std::move(text)));
    }
    }
}

void TDbfFile::PutNumber(char* out, const TDbfField& f, const Variant& value) const
{
    if (!std::isfinite(value.FloatValue())) Fail("field " + f.Name + ": the value is not a finite number");
    // The field is text: digits a double would change are written as they came.
    const std::string text = value.Digits().empty() ? FixedDecimal(value.FloatValue(), f.Decimals) : RoundDecimal(value.Digits(), f.Decimals);
    const int length = int(text.size());
    if (length > f.Length)
        DatabaseError("Value " + text + " does not fit into field " + f.Name + " N(" +
                      std::to_string(f.Length) + "," + std::to_string(f.Decimals) + ") of table '" + path_ + "'");
    std::memset(out, ' ', f.Length - length);
    std::memcpy(out + f.Length - length, text.data(), length);
}

void TDbfFile::SetValue(char* record, int field, const Variant& value)
{
    const TDbfField& f = fields_[field];
    char* p = record + f.Offset;
    if (value.IsNull()) {
        if (f.Type == 'I' || f.Type == 'm') std::memset(p, 0, f.Length);
        else std::memset(p, f.Type == 'L' ? '?' : ' ', f.Type == 'L' ? 1 : f.Length);
        return;
    }
    switch (f.Type) {
    case 'C': {
        std::string text = FromUtf8(value.StringValue(), f);
        while (text.size() > size_t(f.Length) && text.back() == ' ') text.pop_back();  // blanks are the padding anyway
        // Never cut without a word: the end of a text would be lost in silence.
        if (text.size() > size_t(f.Length))
            Fail("field " + f.Name + ": a text of " + std::to_string(text.size()) + " characters does not fit into its " +
                 std::to_string(f.Length));
        const size_t length = text.size();
        std::memcpy(p, text.data(), length);
        std::memset(p + length, ' ', f.Length - length);
        return;
    }
    case 'N':
    case 'F': return PutNumber(p, f, value);
    case 'D': {
        int y = 0, m = 0, d = 0;
        DecodeDate(value.FloatValue(), y, m, d);
        if (y < 1 || y > 9999) Fail("field " + f.Name + ": date out of range");
        const int digits[8] = {y / 1000, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, d / 10, d % 10};
        for (int i = 0; i < 8; ++i) p[i] = char('0' + digits[i]);
        return;
    }
    case 'L': *p = value.BooleanValue() ? 'T' : 'F'; return;
    case 'I': {
        const double v = value.FloatValue();
        if (!(v >= -2147483648.0 && v <= 2147483647.0)) Fail("field " + f.Name + ": value out of range");  // NaN too
        PutLE32(p, uint32_t(int32_t(std::llround(v))));
        return;
    }
    default: {
        const std::string bytes = FromUtf8(value.StringValue(), f);
        const uint32_t block = bytes.empty() ? 0 : WriteMemo(bytes);
        if (f.Type == 'm') return PutLE32(p, block);
        if (block == 0) return (void)std::memset(p, ' ', f.Length);
        const std::string digits = std::to_string(block);
        std::memset(p, ' ', f.Length);
        std::memcpy(p + f.Length - digits.size(), digits.data(), digits.size());
        return;
    }
    }
}

std::string TDbfFile::ReadMemo(uint32_t block, int64_t recordIndex, const char* fieldName)
{
    if (memoFd_ < 0) Fail("the table has no memo file");
    const uint64_t offset = uint64_t(block) * memoBlockSize_;
    if (offset < kMemoHeaderSize || offset >= memoSize_)
        FailMemo("memo block " + std::to_string(block) +
                 (recordIndex >= 0 ? " of record " + std::to_string(recordIndex + 1) : std::string()) +
                 (fieldName ? std::string(", field ") + fieldName : std::string()) + " lies outside the file");
    // A memo without its end mark, or with a length field of gigabytes, is refused before it
    // fills the memory: no value the program works with may be longer.
    const uint64_t bound = uint64_t(std::max(1000, LongestMemo()));
    try {
        return memoFormat_ == TDbfMemoFormat::DBase3 ? ReadMemoDBase3(offset, bound) : ReadMemoSized(offset, bound);
    } catch (const std::length_error&) {
        FailMemoTooLarge(block, recordIndex, bound);
    }
}

void TDbfFile::FailMemoTooLarge(uint32_t block, int64_t recordIndex, uint64_t bound) const
{
    const std::string which = recordIndex >= 0 ? "of record " + std::to_string(recordIndex + 1) : "in block " + std::to_string(block);
    const std::string limit = bound % 1000000 == 0 ? std::to_string(bound / 1000000) + " MB" : std::to_string(bound) + " bytes";
    DatabaseError("The memo " + which + " in " + path_ + " is larger than " + limit +
                  ", the longest text a field may hold; it was not read.");
}

std::string TDbfFile::ReadMemoDBase3(uint64_t offset, uint64_t bound)
{
    std::string text;
    char chunk[4096];
    while (offset < memoSize_) {
        const size_t want = size_t(std::min<uint64_t>(sizeof chunk, memoSize_ - offset));
        ReadAt(memoFd_, offset, chunk, want, true);
        const char* mark = static_cast<const char*>(std::memchr(chunk, kEndOfFile, want));
        text.append(chunk, mark ? size_t(mark - chunk) : want);
        if (mark) break;
        if (text.size() > bound) throw std::length_error("memo");
        offset += want;
    }
    if (text.size() > bound) throw std::length_error("memo");
    return text;
}

std::string TDbfFile::ReadMemoSized(uint64_t offset, uint64_t bound)
{
    if (offset + 8 > memoSize_) FailMemo("memo block header lies outside the file");
    char head[8];
    ReadAt(memoFd_, offset, head, 8, true);
    uint64_t length = 0;
    if (memoFormat_ == TDbfMemoFormat::FoxPro) {
        length = GetBE32(head + 4);
    } else {
        if (uint8_t(head[0]) != 0xFF || uint8_t(head[1]) != 0xFF || head[2] != 0x08 || head[3] != 0x00)
            return ReadMemoDBase3(offset, bound);  // some writers put dBase III memos into dBase IV tables
        length = GetLE32(head + 4);
        if (length < 8) FailMemo("memo at offset " + std::to_string(offset) + " has a broken length");
        length -= 8;
    }
    if (offset + 8 + length > memoSize_)
        FailMemo("memo at offset " + std::to_string(offset) + " is longer than the file");
    if (length > bound) throw std::length_error("memo");
    std::string text(size_t(length), '\0');
    if (length > 0) ReadAt(memoFd_, offset + 8, text.data(), text.size(), true);
    return text;
}

uint32_t TDbfFile::WriteMemo(const std::string& bytes)
{
    if (memoFd_ < 0) Fail("the table has no memo file");
    if (!memoNote_.empty()) DatabaseError(memoNote_);  // a new memo would land on the lost ones
    WatchMemo();
    char head[8];
    ReadAt(memoFd_, 0, head, 8, true);
    const bool fox = memoFormat_ == TDbfMemoFormat::FoxPro;
    const uint32_t firstFree = uint32_t((kMemoHeaderSize + memoBlockSize_ - 1) / memoBlockSize_);
    const uint64_t endBlock = (memoSize_ + memoBlockSize_ - 1) / memoBlockSize_;
    const uint32_t stored = fox ? GetBE32(head) : GetLE32(head);
    // A next free block past the file's end would put the memo terabytes away; one inside the
    // header would overwrite it.
    if (stored < firstFree || stored > endBlock)
        FailMemo("broken header: its next free block " + std::to_string(stored) + " lies " +
                 (stored < firstFree ? "inside the header" : "beyond the file's end") + "; no memo was written");
    // A next-free number behind the file's end would make us overwrite memos: trust the file size.
    const uint32_t block = uint32_t(std::max<uint64_t>(stored, endBlock));

    std::string data;
    if (memoFormat_ == TDbfMemoFormat::DBase3) {
        data = bytes + std::string(2, kEndOfFile);
    } else {
        data.assign(8, '\0');
        if (fox) {
            PutBE32(data.data(), 1);
            PutBE32(data.data() + 4, uint32_t(bytes.size()));
        } else {
            data[0] = char(0xFF), data[1] = char(0xFF), data[2] = 0x08;
            PutLE32(data.data() + 4, uint32_t(bytes.size() + 8));
        }
        data += bytes;
    }
    const uint32_t blocks = uint32_t((data.size() + memoBlockSize_ - 1) / memoBlockSize_);
    if (memoFormat_ != TDbfMemoFormat::DBase3) data.resize(size_t(blocks) * memoBlockSize_, '\0');
    const uint64_t offset = uint64_t(block) * memoBlockSize_;
    WriteAt(memoFd_, offset, data.data(), data.size(), true);
    memoUnsynced_ = true;
    memoSize_ = std::max<uint64_t>(memoSize_, offset + data.size());
    char next[4];
    fox ? PutBE32(next, block + blocks) : PutLE32(next, block + blocks);
    WriteAt(memoFd_, 0, next, 4, true);
    return block;
}
