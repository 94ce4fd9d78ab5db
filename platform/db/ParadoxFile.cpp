/*
 * Reads and writes Paradox tables and their blob files with positioned file calls, and puts a
 * dataset and a batch-move destination on top. Opening a TParadoxFile checks the header, builds
 * the field list, then follows the block chain to map each record number to a block and slot.
 * Reads decode the bytes at that place into Variants; writes encode the whole record first, then
 * store it, with counts in block and header following the record data. TParadoxTable holds one
 * such file while open, plus a bookmark list parallel to its records. TParadoxDestination fills a
 * staged table that takes the real name only on commit.
 */
#include "platform/db/ParadoxFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <strings.h>

#include "platform/core/CodePage.h"
#include "platform/core/Streams.h"
#include "platform/db/CollectionFiles.h"
#include "platform/db/Database.h"
#include "platform/db/DbfFile.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"

namespace {

constexpr int kUtf8 = 65001;
constexpr int kFixedEnd = 0x58;       // end of the fixed header area; variable area of old tables
constexpr int kVariableStart = 0x78;  // variable area of version 4 and later tables
constexpr int kBlockHeader = 6;
constexpr int kMaxFieldName = 25;
// Bytes of a new memo or blob field that hold the start of the value in the record itself. With
// kBlobTail added, such a field takes 20 record bytes.
constexpr int kMemoLeader = 10;
constexpr int kBlobTail = 10;  // location, length, modification number after the leader
// The blob file is laid out in units of this size: its header fills the first unit, and a blob
// block starts on a multiple of 4096.
constexpr int kBlobBlock = 4096;
constexpr int kBlobBlockHeader = 9;
// A shared blob block carries 64 slot entries of 5 bytes from offset 12, so the entries end at
// byte 332.
constexpr int kSlotCount = 64;
constexpr int kSlotTable = 0x0C;
constexpr uint8_t kSortAnsiIntl = 0x62;
constexpr char kSortName[] = "ANSIINTL";
constexpr int kTableNameLength = 79;     // 261 from version 7 on
constexpr int kTableNameLength7 = 261;
constexpr int kDayOfZeroDate = 693594;   // day number (0001-01-01 = 1) of 1899-12-30
constexpr double kMsPerDay = 86400000.0;
constexpr uint64_t kTopBit64 = uint64_t(1) << 63;

// Header integers are little-endian; user data in records big-endian.
uint64_t GetLE(const char* p, int size)
{
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}
uint64_t GetBE(const char* p, int size)
{
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}
void PutLE(char* p, int size, uint64_t v)
{
    for (int i = 0; i < size; ++i, v >>= 8) p[i] = char(v & 0xFF);
}
void PutBE(char* p, int size, uint64_t v)
{
    for (int i = size - 1; i >= 0; --i, v >>= 8) p[i] = char(v & 0xFF);
}

bool AllZero(const char* p, int size)
{
    return std::all_of(p, p + size, [](char c) { return c == 0; });
}

// Integers: big-endian two's complement with the sign bit inverted, so 0 bytes mean blank.
void PutInteger(char* p, int size, long long value)
{
    const uint64_t topBit = uint64_t(1) << (8 * size - 1);
    PutBE(p, size, uint64_t(value) ^ topBit);
}
// Undoes the inverted sign bit, then sign-extends: the value is shifted to the top of 64 bits and
// back down arithmetically. In 2 bytes, 5 is stored as 80 05 and -1 as 7F FF; the latter turns
// into FFFF here and comes out as -1.
long long GetInteger(const char* p, int size)
{
    const int bits = 8 * size;
    const uint64_t raw = GetBE(p, size) ^ (uint64_t(1) << (bits - 1));
    return (long long)(raw << (64 - bits)) >> (64 - bits);
}

// Doubles: a value with the sign bit clear gets it set; a negative one has every bit inverted.
void PutDouble(char* p, double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    PutBE(p, 8, bits & kTopBit64 ? ~bits : bits | kTopBit64);
}
double GetDouble(const char* p)
{
    const uint64_t raw = GetBE(p, 8);
    return std::bit_cast<double>(raw & kTopBit64 ? raw & ~kTopBit64 : ~raw);
}

// The record bytes of a field, -1 when the size byte does not suit the type.
int RecordBytesOf(TParadoxType type, int sizeByte)
{
    switch (type) {
    case TParadoxType::Alpha:
    case TParadoxType::Bytes: return sizeByte >= 1 ? sizeByte : -1;
    case TParadoxType::Short: return sizeByte == 2 ? 2 : -1;
    case TParadoxType::Logical: return sizeByte == 1 ? 1 : -1;
    case TParadoxType::Date:
    case TParadoxType::Long:
    case TParadoxType::Time:
    case TParadoxType::AutoInc: return sizeByte == 4 ? 4 : -1;
    case TParadoxType::Money:
    case TParadoxType::Number:
    case TParadoxType::TimeStamp: return sizeByte == 8 ? 8 : -1;
    case TParadoxType::Memo:
    case TParadoxType::FmtMemo: return sizeByte > kBlobTail ? sizeByte : -1;
    case TParadoxType::Blob:
    case TParadoxType::Ole:
    case TParadoxType::Graphic: return sizeByte >= kBlobTail ? sizeByte : -1;
    case TParadoxType::Bcd: return sizeByte <= 32 ? 17 : -1;
    }
    return -1;
}

bool IsBlobType(TParadoxType type)
{
    return type == TParadoxType::Memo || type == TParadoxType::FmtMemo || type == TParadoxType::Blob ||
           type == TParadoxType::Ole || type == TParadoxType::Graphic;
}

// Text blobs are converted between UTF-8 and the table's code page; the other blob types pass
// through byte for byte.
bool IsTextBlob(TParadoxType type) { return type == TParadoxType::Memo || type == TParadoxType::FmtMemo; }

bool HasBlobField(const std::vector<TParadoxField>& fields)
{
    return std::any_of(fields.begin(), fields.end(), [](const TParadoxField& f) { return IsBlobType(f.Type); });
}

std::string ErrnoText() { return std::strerror(errno); }

// The block-size byte of a record size: 2 KiB blocks, 4 KiB when a record needs them.
int BlockKiBFor(int recordSize)
{
    for (int kib : {2, 4})
        if (recordSize <= kib * 1024 - kBlockHeader) return kib;
    return 0;
}

// Runs before any file is touched. The name limit counts bytes of the UTF-8 name, and a NUL is
// refused because names are stored NUL-terminated. Names are compared without regard to case, as
// FieldIndex does, since ReadFieldList would refuse a table with such duplicates.
void CheckNewFields(const std::vector<TParadoxField>& fields, const std::string& path)
{
    auto fail = [&](const std::string& reason) { DatabaseError("Cannot create Paradox table '" + path + "': " + reason); };
    if (fields.empty() || fields.size() > 255) fail("a table has 1 to 255 fields");
    for (size_t i = 0; i < fields.size(); ++i) {
        const TParadoxField& f = fields[i];
        if (f.Name.empty() || f.Name.size() > kMaxFieldName || f.Name.find('\0') != std::string::npos)
            fail("field name '" + f.Name + "' is empty or longer than 25 characters");
        for (size_t k = 0; k < i; ++k)
            if (strcasecmp(fields[k].Name.c_str(), f.Name.c_str()) == 0) fail("field name '" + f.Name + "' occurs twice");
        // Leaving out Bcd makes the size byte equal to the record bytes for the remaining types,
        // so Create and NewHeader can simply add up Size.
        if (f.Size > 255 || RecordBytesOf(f.Type, f.Size) < 0 || f.Type == TParadoxType::Bcd)
            fail("field '" + f.Name + "' has a type or size a table cannot hold");
    }
}

// Header of a new, empty unkeyed table.
std::string NewHeader(const std::vector<TParadoxField>& fields, const std::string& tableName, int codePage)
{
    std::string variable;
    for (const TParadoxField& f : fields) variable += {char(f.Type), char(f.Size)};
    variable.append(4 + 4 * fields.size(), '\0');  // in-memory pointers
    // Cut to 78 bytes so that the padding below leaves at least one NUL after the name.
    std::string name = ConvertCodePage(tableName, kUtf8, codePage).substr(0, kTableNameLength - 1);
    name.resize(kTableNameLength, '\0');
    variable += name;
    for (const TParadoxField& f : fields) variable += ConvertCodePage(f.Name, kUtf8, codePage) + '\0';
    for (size_t i = 1; i <= fields.size(); ++i) variable += {char(i & 0xFF), char(i >> 8)};
    variable += std::string(kSortName) + '\0';

    const int used = kVariableStart + int(variable.size());
    // Rounded up to a whole multiple of kHeaderSize; the data blocks start after this padding,
    // while the exact length in use goes to 0x51.
    const int headerSize = (used + TParadoxFile::kHeaderSize - 1) / TParadoxFile::kHeaderSize * TParadoxFile::kHeaderSize;
    int recordSize = 0;
    for (const TParadoxField& f : fields) recordSize += f.Size;
    std::string h(headerSize, '\0');
    char* p = h.data();
    PutLE(p + 0x00, 2, recordSize);
    PutLE(p + 0x02, 2, headerSize);
    p[0x04] = 2;  // unkeyed data table
    p[0x05] = char(BlockKiBFor(recordSize));
    PutLE(p + 0x21, 2, fields.size());
    PutLE(p + 0x25, 4, 0xFF00FF00u);  // encryption: see 0x5C
    p[0x29] = char(kSortAnsiIntl);
    p[0x2D] = 2;  // change counts
    p[0x2E] = 1;
    p[0x39] = TParadoxFile::kFileVersion;
    p[0x3E] = 0x1F;
    p[0x3F] = 0x0F;
    PutLE(p + 0x51, 2, used);
    p[0x56] = 0x20;
    PutLE(p + 0x58, 2, 0x0100 + TParadoxFile::kFileVersion);
    PutLE(p + 0x5A, 2, 0x0100 + TParadoxFile::kFileVersion);
    PutLE(p + 0x60, 4, uint32_t(std::time(nullptr)));
    PutLE(p + 0x64, 2, fields.size() + 1);
    // ReadHeader takes the code page from here when it opens the table, so it must be the one the
    // names above were converted with.
    PutLE(p + 0x6A, 2, codePage);
    std::memcpy(p + kVariableStart, variable.data(), variable.size());
    return h;
}

// One block, zero after the fixed bytes. The two bytes at offset 3 are the modification counter
// that WriteBlobData raises; it starts at 0, so the first stored blob gets number 1.
std::string NewBlobHeader()
{
    std::string h(kBlobBlock, '\0');
    const char fixed[] = {0x00, 0x01, 0x00, 0x00, 0x00, char(0x82), 0x73, 0x02, 0x00, 0x29, 0x00,
                          0x00, 0x10, 0x00, 0x10, 0x00, 0x10, 0x40, 0x00, 0x00, 0x08};
    std::memcpy(h.data(), fixed, sizeof fixed);
    return h;
}

// The table is searched in both directions, so the order of entries matters for both.
// ParadoxFieldOf takes the first entry with the dataset type: ftBlob gives Blob, not Ole or
// Graphic, and ftString gives Alpha, not Bytes. FieldDefOf takes the first entry with the Paradox
// type, so Long shows as ftInteger although ftWord is stored as Long too.
struct TypeMapping {
    TFieldType fieldType;
    TParadoxType paradoxType;
    int size;  // 0: from the definition
};
// The first entry for a Paradox type is what a dataset shows for it.
constexpr TypeMapping kTypeMappings[] = {
    {ftString, TParadoxType::Alpha, 0},      {ftFixedChar, TParadoxType::Alpha, 0},
    {ftWideString, TParadoxType::Alpha, 0},  {ftFloat, TParadoxType::Number, 8},
    {ftBCD, TParadoxType::Number, 8},        {ftCurrency, TParadoxType::Money, 8},
    {ftSmallint, TParadoxType::Short, 2},    {ftInteger, TParadoxType::Long, 4},
    {ftWord, TParadoxType::Long, 4},         {ftLargeint, TParadoxType::Number, 8},
    {ftAutoInc, TParadoxType::AutoInc, 4},   {ftDate, TParadoxType::Date, 4},
    {ftDateTime, TParadoxType::TimeStamp, 8}, {ftTime, TParadoxType::Time, 4},
    {ftBoolean, TParadoxType::Logical, 1},   {ftMemo, TParadoxType::Memo, kMemoLeader + kBlobTail},
    {ftFmtMemo, TParadoxType::FmtMemo, kMemoLeader + kBlobTail}, {ftBlob, TParadoxType::Blob, kMemoLeader + kBlobTail},
    {ftBlob, TParadoxType::Ole, 0},          {ftBlob, TParadoxType::Graphic, 0},
    {ftString, TParadoxType::Bytes, 0},      {ftFloat, TParadoxType::Bcd, 0},
};

}  // namespace

// Turns a dataset definition into a field for a new table. AutoInc entries are passed over in the
// loop and handled after it. The offset stays 0 here; real offsets are worked out by ReadFieldList
// when the table is opened.
TParadoxField ParadoxFieldOf(const TFieldDef& def)
{
    for (const TypeMapping& m : kTypeMappings) {
        if (m.fieldType != def.DataType || m.paradoxType == TParadoxType::AutoInc) continue;
        TParadoxField field{def.Name, m.paradoxType, m.size ? m.size : def.Size, 0};
        // In effect a check of text sizes: entries with a size of their own are in range already,
        // so only a size taken from the definition can fail.
        if (field.Size < 1 || field.Size > 255)
            DatabaseError("Field '" + def.Name + "': a Paradox text field holds 1 to 255 characters");
        return field;
    }
    // An automatic number is copied as a plain integer: the copy keeps the values.
    if (def.DataType == ftAutoInc) return {def.Name, TParadoxType::Long, 4, 0};
    DatabaseError("Field '" + def.Name + "': a Paradox table cannot hold this field type");
}

TFieldDef FieldDefOf(const TParadoxField& field)
{
    TFieldDef def;
    def.Name = field.Name;
    for (const TypeMapping& m : kTypeMappings) {
        if (m.paradoxType != field.Type) continue;
        def.DataType = m.fieldType;
        break;
    }
    // Only these two types have a length the dataset must know; for the others Size keeps its
    // default.
    if (field.Type == TParadoxType::Alpha || field.Type == TParadoxType::Bytes) def.Size = field.Size;
    // Time of day and timestamps show as date-times, the kind the datasets have.
    if (field.Type == TParadoxType::Time) def.DataType = ftDateTime;
    return def;
}

bool IsParadoxTableName(const std::string& name)
{
    return strcasecmp(std::filesystem::path(name).extension().string().c_str(), ".db") == 0;
}

// ---- TParadoxFile: creating

std::string TParadoxFile::BlobPathFor(const std::string& tablePath)
{
    std::filesystem::path p(tablePath);
    const std::string ext = p.extension().string();
    const bool upper = !ext.empty() && std::isupper(static_cast<unsigned char>(ext.back()));
    return p.replace_extension(upper ? ".MB" : ".mb").string();
}

// Checks and builds everything in memory before it takes the writer lock, so a bad definition
// fails without touching an existing table. The blob image is empty when no field needs a blob
// file.
void TParadoxFile::Create(const std::string& path, const std::vector<TParadoxField>& fields, int codePage)
{
    CheckNewFields(fields, path);
    int recordSize = 0;
    for (const TParadoxField& f : fields) recordSize += f.Size;
    if (BlockKiBFor(recordSize) == 0)
        DatabaseError("Cannot create Paradox table '" + path + "': a record of " + std::to_string(recordSize) +
                      " bytes is longer than a block holds");
    const std::string header = NewHeader(fields, std::filesystem::path(path).filename().string(), codePage);
    // The header size is stored in two bytes at 0x02, so a larger header could not be recorded.
    if (header.size() > 0xF800) DatabaseError("Cannot create Paradox table '" + path + "': the field names are too long");
    const std::string blobPath = BlobPathFor(path);
    const TTableWriterLock lock(path);  // not in place of a table another program writes
    CreateTableFiles(path, blobPath, header, HasBlobField(fields) ? NewBlobHeader() : std::string());
}

void TParadoxFile::Create(const std::string& path, const TFieldDefs& defs, int codePage)
{
    std::vector<TParadoxField> fields;
    for (int i = 0; i < defs.Count(); ++i) fields.push_back(ParadoxFieldOf(defs.Items(i)));
    Create(path, fields, codePage);
}

// ---- opening and checking

TParadoxFile::TParadoxFile(const std::string& path, bool readOnly)
    : path_(path), blobPath_(BlobPathFor(path)), readOnly_(readOnly)
{
    std::string reason;
    fd_ = OpenFileForReading(path, reason, !readOnly);
    if (fd_ < 0) DatabaseError("Cannot open table '" + path + "': " + reason);
    try {
        if (!readOnly) lock_ = std::make_unique<TTableWriterLock>(path);
        ReadHeader();
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

TParadoxFile::~TParadoxFile()
{
    if (blobFd_ >= 0) ::close(blobFd_);
    ::close(fd_);
}

void TParadoxFile::Fail(const std::string& reason) const { DatabaseError("Table '" + path_ + "': " + reason); }
void TParadoxFile::FailBlob(const std::string& reason) const { DatabaseError("Blob file '" + blobPath_ + "': " + reason); }

// Reads exactly size bytes or fails; a short read counts as an error, so callers need not check
// the length. The descriptor decides whether the message names the table or the blob file.
std::string TParadoxFile::ReadAt(int fd, uint64_t offset, size_t size) const
{
    std::string bytes(size, '\0');
    const ssize_t got = ::pread(fd, bytes.data(), size, off_t(offset));
    if (got == ssize_t(size)) return bytes;
    const std::string reason = got < 0 ? ErrnoText() : "the file ends early (" + std::to_string(got) + " of " +
                                                           std::to_string(size) + " bytes at " + std::to_string(offset) + ")";
    fd == fd_ ? Fail(reason) : FailBlob(reason);
}

// Record, block, header and blob writes to open files go through here, so the read-only check
// covers them in one place. A short write is an error as well, and the bytes already put are not
// taken back.
void TParadoxFile::WriteAt(int fd, uint64_t offset, const std::string& bytes) const
{
    if (readOnly_) Fail("the table is open read-only");
    const ssize_t put = ::pwrite(fd, bytes.data(), bytes.size(), off_t(offset));
    if (put == ssize_t(bytes.size())) return;
    const std::string reason = "write failed: " + (put < 0 ? ErrnoText() : std::string("disk full"));
    fd == fd_ ? Fail(reason) : FailBlob(reason);
}

// Reads in two steps, because the length of the fixed part depends on the version byte inside it.
// The order matters: sizes are checked before they are used as divisors or offsets, the code page
// is settled before field names are converted, and the block chain needs the checked record size.
void TParadoxFile::ReadHeader()
{
    struct stat info {};
    if (::fstat(fd_, &info) != 0) Fail(ErrnoText());
    fileSize_ = uint64_t(info.st_size);
    if (fileSize_ < kFixedEnd) Fail("the file is too short for a Paradox table");
    const std::string fixed = ReadAt(fd_, 0, kFixedEnd);
    const char* h = fixed.data();
    recordSize_ = int(GetLE(h + 0x00, 2));
    headerSize_ = int(GetLE(h + 0x02, 2));
    const int fileType = h[0x04];
    blockSize_ = static_cast<unsigned char>(h[0x05]) * 1024;
    version_ = static_cast<unsigned char>(h[0x39]);
    fileBlocks_ = int(GetLE(h + 0x0C, 2));
    if (fileType != 0 && fileType != 2) Fail("this is no Paradox data table (file type " + std::to_string(fileType) + ")");
    if (version_ < 3 || version_ > 15) Fail("unknown file version " + std::to_string(version_));
    if (blockSize_ < 1024 || blockSize_ > 32 * 1024) Fail("bad block size");
    const int variableStart = version_ >= 5 ? kVariableStart : kFixedEnd;
    if (headerSize_ < variableStart || uint64_t(headerSize_) > fileSize_) Fail("bad header size " + std::to_string(headerSize_));
    // At least one record must fit into a block after its 6 header bytes. This also keeps the
    // record size above zero, by which ReadBlockChain divides.
    if (recordSize_ < 1 || recordSize_ > blockSize_ - kBlockHeader) Fail("bad record size " + std::to_string(recordSize_));
    // Kept in memory for WriteHeaderCounts, which changes the counts in it and writes it back, so
    // the other bytes keep the values read here.
    head_ = ReadAt(fd_, 0, variableStart);
    // Older headers have no code page, and a newer one may hold 0; both fall back to the program's
    // code page.
    codePage_ = version_ >= 5 ? int(GetLE(head_.data() + 0x6A, 2)) : 0;
    if (codePage_ == 0) codePage_ = ProgramCodePage();
    CheckCodePage();
    ReadFieldList(variableStart);
    ReadBlockChain(uint32_t(GetLE(h + 0x06, 4)), int(GetLE(h + 0x0E, 2)));
}

// Tries the conversion once at opening, so that an unknown code page is reported as a fault of the
// table and not later in the middle of a record.
void TParadoxFile::CheckCodePage()
{
    try {
        ConvertCodePage("A", codePage_, kUtf8);
    } catch (const EConvertError&) {
        Fail("unknown code page " + std::to_string(codePage_));
    }
}

void TParadoxFile::ReadFieldList(int variableStart)
{
    const std::string header = ReadAt(fd_, 0, headerSize_);
    const int count = int(int16_t(GetLE(header.data() + 0x21, 2)));
    if (count < 1 || count > 255) Fail("bad field count " + std::to_string(count));
    const int nameLength = version_ >= 0x0C ? kTableNameLength7 : kTableNameLength;
    // Start of the field names, after the pairs, the pointers and the table name. With 3 fields, a
    // start at 120 and a 79-byte name this is 120 + 6 + 4 + 12 + 79 = 221.
    size_t pos = size_t(variableStart) + 2 * count + 4 + 4 * count + nameLength;
    if (pos > header.size()) Fail("the field list runs past the header");
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        const char* pair = header.data() + variableStart + 2 * i;
        const auto type = static_cast<TParadoxType>(static_cast<unsigned char>(pair[0]));
        const int size = RecordBytesOf(type, static_cast<unsigned char>(pair[1]));
        const size_t end = header.find('\0', pos);
        if (size < 0) Fail("field " + std::to_string(i + 1) + " has an unknown type or a bad size");
        if (end == std::string::npos) Fail("the field names run past the header");
        TParadoxField field{ConvertCodePage(header.substr(pos, end - pos), codePage_, kUtf8), type, size, offset};
        // Tested before the field joins the list, so it is compared only with earlier ones. Unique
        // names let FieldIndex return the first match.
        if (FieldIndex(field.Name) >= 0) Fail("field name '" + field.Name + "' occurs twice");
        fields_.push_back(field);
        offset += size;
        pos = end + 1;
    }
    // The offsets are running sums of the sizes, so this equality guarantees that each field lies
    // inside the record and DecodeValue never reads past it.
    if (offset != recordSize_) Fail("the field sizes do not add up to the record size");
}

// The records are the first numRecords of the block chain; a header that lags behind an
// interrupted append counts fewer, and a chain that ends early holds what it holds.
void TParadoxFile::ReadBlockChain(uint32_t numRecords, int firstBlock)
{
    // Indexed by block number. Blocks count from 1, as 0 ends the chain, hence the extra element.
    // Only records the header counts are entered, so a record left over from an interrupted append
    // has its slot used again by the next one.
    blockCount_.assign(fileBlocks_ + 1, 0);
    std::vector<bool> visited(fileBlocks_ + 1, false);
    for (int block = firstBlock; block != 0 && records_.size() < numRecords;) {
        if (block > fileBlocks_) Fail("the block chain points past the " + std::to_string(fileBlocks_) + " blocks");
        // Without this a circle of empty blocks would never end, because they add nothing to the
        // record count that stops the loop.
        if (visited[block]) Fail("the block chain runs in a circle");
        visited[block] = true;
        const std::string head = ReadAt(fd_, BlockOffset(block), kBlockHeader);
        // The block stores the offset of its last record, counted from the first, as a signed
        // number. With 100-byte records 300 means 4 records, 0 means one, and -100 means an empty
        // block.
        const int last = int(int16_t(GetLE(head.data() + 4, 2)));
        const int count = last / recordSize_ + 1;
        if (last % recordSize_ != 0 || count < 0 || count > RecordsPerBlock())
            Fail("block " + std::to_string(block) + " has a bad record count");
        if (BlockOffset(block) + kBlockHeader + uint64_t(count) * recordSize_ > fileSize_)
            Fail("block " + std::to_string(block) + " lies past the end of the file");
        chain_.push_back(block);
        for (int slot = 0; slot < count && records_.size() < numRecords; ++slot) {
            records_.push_back({block, slot});
            ++blockCount_[block];
        }
        block = int(GetLE(head.data(), 2));
    }
}

int TParadoxFile::FieldIndex(const std::string& name) const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (strcasecmp(fields_[i].Name.c_str(), name.c_str()) == 0) return int(i);
    return -1;
}

// ---- values

std::vector<Variant> TParadoxFile::ReadRecord(int index)
{
    if (index < 0 || index >= RecordCount()) Fail("record " + std::to_string(index + 1) + " does not exist");
    const std::string record = ReadAt(fd_, RecordOffset(records_[index]), recordSize_);
    std::vector<Variant> values;
    for (const TParadoxField& f : fields_) values.push_back(DecodeValue(record.data() + f.Offset, f));
    return values;
}

// Zero bytes throughout mean null for each type, so this is tested before the type is looked at.
// Real zeros are not caught by it, because integers and doubles store 0 with the top bit set.
Variant TParadoxFile::DecodeValue(const char* data, const TParadoxField& field)
{
    if (AllZero(data, field.Size)) return Variant();
    switch (field.Type) {
    case TParadoxType::Alpha: {
        // A text that fills the field has no NUL behind it, so the length is bounded by the field
        // size.
        const std::string text(data, strnlen(data, field.Size));
        return text.empty() ? Variant() : Variant::String(ConvertCodePage(text, codePage_, kUtf8));
    }
    case TParadoxType::Bytes: return Variant::String(std::string(data, field.Size));
    case TParadoxType::Date: return Variant::Date(double(GetInteger(data, 4) - kDayOfZeroDate));
    case TParadoxType::Short: return Variant::Integer(GetInteger(data, 2));
    case TParadoxType::Long:
    case TParadoxType::AutoInc: return Variant::Integer(GetInteger(data, 4));
    case TParadoxType::Money:
    case TParadoxType::Number: return Variant::Float(GetDouble(data));
    case TParadoxType::Logical: return Variant::Boolean(static_cast<unsigned char>(data[0]) != 0x80);
    case TParadoxType::Time: return Variant::Date(double(GetInteger(data, 4)) / kMsPerDay);
    case TParadoxType::TimeStamp: {
        const double ms = GetDouble(data);
        // Splits the milliseconds into whole days and time of day before the day number is shifted
        // to the dataset's zero date. Day 693592 at 6:00 gives date -2 and time 0.25, which
        // becomes -2.25, not -1.75.
        const double day = std::floor(ms / kMsPerDay);
        const double time = (ms - day * kMsPerDay) / kMsPerDay;
        const double date = day - kDayOfZeroDate;
        return Variant::Date(date < 0 ? date - time : date + time);  // the fraction is the time also before 1899-12-30
    }
    case TParadoxType::Bcd: return Variant();  // no field kind of ours
    default: return DecodeBlob(data, field);
    }
}

// Starts from a zeroed record, so null values and fields beyond the end of the list stay blank.
// Long blobs are written to the blob file during this step, before the caller stores the record
// that points at them.
std::string TParadoxFile::EncodeRecord(const std::vector<Variant>& values)
{
    if (values.size() > fields_.size()) Fail("a record has " + std::to_string(fields_.size()) + " fields");
    std::string record(recordSize_, '\0');
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].IsNull()) continue;
        EncodeValue(record.data() + fields_[i].Offset, fields_[i], values[i]);
    }
    return record;
}

void TParadoxFile::EncodeValue(char* out, const TParadoxField& field, const Variant& value)
{
    auto refuse = [&](const std::string& why) { Fail("field '" + field.Name + "': " + why); };
    const bool text = value.Type() == TVarType::String;
    const bool number = !text && value.Type() != TVarType::Boolean;
    // The range is symmetric on purpose of the coding: -32768 in a Short would be stored as two
    // zero bytes and read back as null. Fractions are rounded to the nearest integer, halves away
    // from zero, so 2.5 is stored as 3.
    auto integer = [&](long long limit) {
        const double v = value.FloatValue();
        if (!number || std::isnan(v) || v < -double(limit) || v > double(limit)) refuse("the value does not fit");
        return std::llround(v);
    };
    switch (field.Type) {
    case TParadoxType::Alpha:
    case TParadoxType::Bytes: {
        if (!text) refuse("takes text");
        const std::string bytes = field.Type == TParadoxType::Alpha ? ConvertCodePage(value.StringValue(), kUtf8, codePage_)
                                                                     : value.StringValue();
        if (int(bytes.size()) > field.Size) refuse("the text is longer than " + std::to_string(field.Size) + " characters");
        // Shorter values are padded with the zeros already in the record. Alpha drops them on
        // reading; Bytes comes back at full field size with the padding. An empty text leaves the
        // field blank and reads back as null.
        std::memcpy(out, bytes.data(), bytes.size());
        return;
    }
    case TParadoxType::Short: return PutInteger(out, 2, integer(32767));
    case TParadoxType::Long:
    case TParadoxType::AutoInc: return PutInteger(out, 4, integer(2147483647));
    case TParadoxType::Money:
    case TParadoxType::Number:
        if (!number) refuse("takes a number");
        if (!value.Digits().empty())
            refuse("the number " + value.Digits() + " would be changed; it keeps numbers exactly up to 15 digits "
                   "and whole numbers up to 9007199254740992");
        return PutDouble(out, value.FloatValue());
    case TParadoxType::Logical:
        if (value.Type() != TVarType::Boolean) refuse("takes True or False");
        out[0] = char(value.BooleanValue() ? 0x81 : 0x80);
        return;
    case TParadoxType::Date: {
        // Written as a negated comparison so that NaN is refused as well. The bound also keeps the
        // conversion to an integer day within range.
        if (!number || !(std::fabs(value.FloatValue()) < 3e6)) refuse("takes a date");
        // Cutting toward zero drops the time of day, also for dates before the zero date: -2.25
        // gives day 693592, the same as -2.
        const long long day = (long long)std::trunc(value.FloatValue()) + kDayOfZeroDate;
        if (day < 1) refuse("the date lies before the year 1");
        return PutInteger(out, 4, day);
    }
    case TParadoxType::Time: {
        if (!number || !(std::fabs(value.FloatValue()) < 3e6)) refuse("takes a time");
        const double v = std::fabs(value.FloatValue());
        // Only the fraction counts, so a full date-time stores its time of day. A fraction that
        // would round up to 86400000 is held at the last millisecond, since the day it would carry
        // into is not stored.
        return PutInteger(out, 4, std::min<long long>(std::llround((v - std::trunc(v)) * kMsPerDay), 86399999));
    }
    case TParadoxType::TimeStamp: {
        if (!number || !(std::fabs(value.FloatValue()) < 3e6)) refuse("takes a date and time");
        const double v = value.FloatValue();
        const double day = std::trunc(v) + kDayOfZeroDate;
        if (day < 1) refuse("the date lies before the year 1");
        // The inverse of the split in DecodeValue: the size of the fraction is added to the day
        // whatever the sign. -2.25 becomes day 693592 plus 21600000 ms. A fraction that rounds up
        // to a full day carries into the next one.
        return PutDouble(out, day * kMsPerDay + std::round(std::fabs(v - std::trunc(v)) * kMsPerDay));
    }
    case TParadoxType::Bcd: Fail("field '" + field.Name + "': BCD values cannot be written");
    default: return EncodeBlob(out, field, value);
    }
}

// ---- blobs

void TParadoxFile::OpenBlobFile(bool forWriting)
{
    if (blobFd_ >= 0) return;
    std::string reason;
    blobFd_ = OpenFileForReading(blobPath_, reason, !readOnly_);
    if (blobFd_ < 0 && forWriting && errno == ENOENT) {
        TPendingTableFile(blobPath_, NewBlobHeader()).Commit();
        blobFd_ = OpenFileForReading(blobPath_, reason, true);
    }
    if (blobFd_ < 0) FailBlob("cannot open: " + reason);
    struct stat info {};
    if (::fstat(blobFd_, &info) != 0) FailBlob(ErrnoText());
    // Taken once here and then kept up to date by WriteBlobData, which places new blocks by it.
    blobSize_ = uint64_t(info.st_size);
}

// Field layout: leader, 4-byte location, 4-byte length, 2-byte modification number. In a 20-byte
// memo field a 5-byte text sits whole in the leader with location 0. Of a 25-byte text the first
// 10 bytes go into the leader and all 25 into the blob file.
void TParadoxFile::EncodeBlob(char* out, const TParadoxField& field, const Variant& value)
{
    if (value.Type() != TVarType::String) Fail("field '" + field.Name + "': takes text");
    const std::string bytes = IsTextBlob(field.Type) ? ConvertCodePage(value.StringValue(), kUtf8, codePage_) : value.StringValue();
    // The cast to int below relies on this limit.
    if (bytes.size() > 0x7FFFFFFFu) Fail("field '" + field.Name + "': the value is too long");
    const int leader = field.Size - kBlobTail;
    char* tail = out + leader;
    std::memcpy(out, bytes.data(), std::min<size_t>(leader, bytes.size()));
    PutLE(tail + 4, 4, bytes.size());
    if (int(bytes.size()) <= leader) return;  // whole in the leader: location 0, modification 0
    uint16_t modification = 0;
    PutLE(tail, 4, WriteBlobData(bytes, modification));
    PutLE(tail + 8, 2, modification);
}

// A block of its own at the end of the file, then the header's modification counter.
uint32_t TParadoxFile::WriteBlobData(const std::string& bytes, uint16_t& modification)
{
    OpenBlobFile(true);
    if (blobSize_ < kBlobBlock) FailBlob("the header is missing");
    // Whole blocks needed for the 9-byte block header plus the data: 4087 bytes fit into one
    // block, 4088 take two.
    const uint64_t units = (kBlobBlockHeader + bytes.size() + kBlobBlock - 1) / kBlobBlock;
    // Rounded up so that the block starts on a 4096 boundary even if the file does not end on one.
    // Existing blocks are left alone, so each long value written, even an unchanged one, takes new
    // blocks.
    const uint64_t offset = (blobSize_ + kBlobBlock - 1) / kBlobBlock * kBlobBlock;
    // The unit count has two bytes in the block header, and the location four in the record.
    if (units > 0xFFFF || offset + units * kBlobBlock > 0xFFFFF000u) FailBlob("the file is full");
    // Two bytes wide, so it returns to 0 after 65535. The same number goes into the block, the
    // file header and the record's tail.
    modification = uint16_t(GetLE(ReadAt(blobFd_, 3, 2).data(), 2) + 1);
    std::string block(units * kBlobBlock, '\0');
    block[0] = 0x02;
    PutLE(block.data() + 1, 2, units);
    PutLE(block.data() + 3, 4, bytes.size());
    PutLE(block.data() + 7, 2, modification);
    std::memcpy(block.data() + kBlobBlockHeader, bytes.data(), bytes.size());
    WriteAt(blobFd_, offset, block);
    std::string counter(2, '\0');
    PutLE(counter.data(), 2, modification);
    WriteAt(blobFd_, 3, counter);
    blobSize_ = offset + block.size();
    // The low byte of a location selects a slot, and 0xFF stands for a block with a single blob.
    // The offset is a multiple of 4096, so these bits are free: offset 4096 gives 0x10FF.
    return uint32_t(offset) | 0xFF;
}

// Location 0 means the value is whole in the leader, and its length may not exceed that. Otherwise
// the leader is ignored and the full value comes from the blob file. A value of length 0 reads as
// null.
Variant TParadoxFile::DecodeBlob(const char* data, const TParadoxField& field)
{
    const int leader = field.Size - kBlobTail;
    const char* tail = data + leader;
    const uint32_t location = uint32_t(GetLE(tail, 4));
    const uint32_t length = uint32_t(GetLE(tail + 4, 4));
    std::string bytes;
    if (location == 0) {
        if (length > uint32_t(leader)) Fail("field '" + field.Name + "' has a bad blob length");
        bytes.assign(data, length);
    } else {
        bytes = ReadBlobData(location, length);
    }
    if (bytes.empty()) return Variant();
    return Variant::String(IsTextBlob(field.Type) ? ConvertCodePage(bytes, codePage_, kUtf8) : bytes);
}

// Splits the location into block offset and slot index, then reads by the block's type byte: 0x02
// holds one blob, 0x03 several small ones. The length from the record must agree with the one in
// the blob file, so a stale or damaged location is reported instead of returning other data.
// WriteBlobData creates only the single kind; shared blocks are just read.
std::string TParadoxFile::ReadBlobData(uint32_t location, uint32_t length)
{
    OpenBlobFile(false);
    const uint64_t offset = location & ~0xFFu;
    const int index = int(location & 0xFF);
    const std::string where = " at " + std::to_string(offset);
    if (offset == 0 || offset % kBlobBlock != 0 || offset + kBlobBlock > blobSize_) FailBlob("no blob block" + where);
    const std::string head = ReadAt(blobFd_, offset, kBlobBlockHeader);
    if (head[0] == 0x02 && index == 0xFF) {
        if (GetLE(head.data() + 3, 4) != length || offset + kBlobBlockHeader + length > blobSize_)
            FailBlob("bad blob length" + where);
        return ReadAt(blobFd_, offset + kBlobBlockHeader, length);
    }
    if (head[0] == 0x03 && index < kSlotCount) {
        const std::string slot = ReadAt(blobFd_, offset + kSlotTable + 5 * index, 5);
        // Start and length count in 16-byte chunks, and the last chunk may be partly used. Slot
        // bytes of 21 for the start, 3 chunks and 5 used in the last give offset 336 and length 2
        // * 16 + 5 = 37.
        const int start = static_cast<unsigned char>(slot[0]) * 16;
        const int chunks = static_cast<unsigned char>(slot[1]);
        const int lastUsed = static_cast<unsigned char>(slot[4]);
        const uint32_t slotLength = uint32_t((chunks - 1) * 16 + lastUsed);
        if (chunks < 1 || lastUsed < 1 || lastUsed > 16 || slotLength != length || start + slotLength > kBlobBlock)
            FailBlob("bad blob slot" + where);
        return ReadAt(blobFd_, offset + start, length);
    }
    FailBlob("no blob" + where);
}

// ---- writing records

void TParadoxFile::WriteBlockCount(int block)
{
    std::string word(2, '\0');
    PutLE(word.data(), 2, uint64_t((blockCount_[block] - 1) * recordSize_));
    WriteAt(fd_, BlockOffset(block) + 4, word);
}

// Copies the counts and chain ends from memory into the kept header and writes it whole. Append
// and delete call it last, after the blocks are on file; WriteRecord needs no call because it
// changes no count.
void TParadoxFile::WriteHeaderCounts()
{
    char* h = head_.data();
    PutLE(h + 0x06, 4, records_.size());
    PutLE(h + 0x0A, 2, fileBlocks_);  // no free blocks: all in use
    PutLE(h + 0x0C, 2, fileBlocks_);
    PutLE(h + 0x0E, 2, chain_.empty() ? 0 : chain_.front());
    PutLE(h + 0x10, 2, chain_.empty() ? 0 : chain_.back());
    PutLE(h + 0x3A, 2, fileBlocks_);
    WriteAt(fd_, 0, head_);
}

// Fills the last block of the chain first, also one emptied by deletes, and adds a block at the
// end of the file only when that one is full or there is none. The data go out before the counts
// and links that make them reachable.
void TParadoxFile::AppendRecord(const std::vector<Variant>& values)
{
    // Refused before EncodeRecord, which may already create or extend the blob file.
    if (readOnly_) Fail("the table is open read-only");
    const std::string record = EncodeRecord(values);
    const int last = chain_.empty() ? 0 : chain_.back();
    if (last != 0 && blockCount_[last] < RecordsPerBlock()) {
        const Place place{last, blockCount_[last]};
        WriteAt(fd_, RecordOffset(place), record);
        ++blockCount_[last];
        WriteBlockCount(last);
        records_.push_back(place);
    } else {
        // Block numbers take two bytes in the header and in the links.
        if (fileBlocks_ >= 0xFFFF) Fail("the table is full");
        const int block = fileBlocks_ + 1;
        // The zeros serve as values too: next block 0 ends the chain, and a last-record offset of
        // 0 means one record.
        std::string bytes(blockSize_, '\0');
        PutLE(bytes.data() + 2, 2, last);
        std::memcpy(bytes.data() + kBlockHeader, record.data(), record.size());
        WriteAt(fd_, BlockOffset(block), bytes);
        if (last != 0) {
            std::string next(2, '\0');
            PutLE(next.data(), 2, block);
            // The link is set only after the new block is complete, so the chain never leads to a
            // block not yet written.
            WriteAt(fd_, BlockOffset(last), next);
        }
        fileBlocks_ = block;
        blockCount_.resize(block + 1, 0);
        blockCount_[block] = 1;
        chain_.push_back(block);
        records_.push_back({block, 0});
    }
    WriteHeaderCounts();
}

// Records have a fixed length, so the new bytes replace the old ones in place and no position or
// count changes.
void TParadoxFile::WriteRecord(int index, const std::vector<Variant>& values)
{
    if (index < 0 || index >= RecordCount()) Fail("record " + std::to_string(index + 1) + " does not exist");
    WriteAt(fd_, RecordOffset(records_[index]), EncodeRecord(values));
}

// The block is rewritten at once without the record; an emptied block stays in the chain.
void TParadoxFile::DeleteRecord(int index)
{
    if (index < 0 || index >= RecordCount()) Fail("record " + std::to_string(index + 1) + " does not exist");
    const Place place = records_[index];
    const int count = blockCount_[place.block];
    std::string bytes = ReadAt(fd_, BlockOffset(place.block), kBlockHeader + size_t(count) * recordSize_);
    bytes.erase(kBlockHeader + size_t(place.slot) * recordSize_, recordSize_);
    // The count still includes the removed record, so the last of the remaining ones lies at
    // (count - 2) records. From three 100-byte records this gives 100; from a single one -100,
    // which reads back as an empty block.
    PutLE(bytes.data() + 4, 2, uint64_t((count - 2) * recordSize_));
    WriteAt(fd_, BlockOffset(place.block), bytes);
    --blockCount_[place.block];
    records_.erase(records_.begin() + index);
    // Later records of the same block have moved down one slot. Those in other blocks keep their
    // places.
    for (Place& p : records_)
        if (p.block == place.block && p.slot > place.slot) --p.slot;
    // Written after the block: if this step is lost, the header counts one record too many, which
    // ReadBlockChain accepts by stopping at the end of the chain.
    WriteHeaderCounts();
}

// ---- TParadoxTable

TParadoxTable::~TParadoxTable() { CloseDestroying(); }

// Adds .db to a name without an extension. An absolute name is used as it is; a relative one goes
// below the folder of DatabaseName, or stays relative if there is none.
std::string TParadoxTable::FilePath() const
{
    std::filesystem::path name(TableName);
    if (name.extension().empty()) name += ".db";
    if (name.is_absolute()) return name.string();
    const std::string folder = Session().DatabasePath(DatabaseName);
    return folder.empty() ? name.string() : (std::filesystem::path(folder) / name).string();
}

bool TParadoxTable::Exists() const { return std::filesystem::is_regular_file(FilePath()); }

bool TParadoxTable::CanModify() const { return Active() && file_ && !file_->ReadOnly(); }

// Empty when the table can be modified or is closed. A cause found for the file itself goes before
// the general message.
std::string TParadoxTable::ReadOnlyCause() const
{
    if (CanModify() || !file_) return "";
    if (std::string cause = FileReadOnlyCause("the table", file_->Path()); !cause.empty()) return cause;
    return "the table " + file_->Path() + " is open read-only";
}

void TParadoxTable::CreateTable()
{
    CheckInactive();
    TParadoxFile::Create(FilePath(), FieldDefs(), ProgramCodePage());
}

void TParadoxTable::DefineFields(const TParadoxFile& file)
{
    FieldDefs().Clear();
    for (const TParadoxField& f : file.Fields()) {
        const TFieldDef def = FieldDefOf(f);
        FieldDefs().Add(def.Name, def.DataType, def.Size);
    }
}

void TParadoxTable::InternalInitFieldDefs()
{
    // A temporary read-only object: it takes no writer lock and is gone when the definitions are
    // filled.
    TParadoxFile file(FilePath(), true);
    DefineFields(file);
}

void TParadoxTable::InternalOpen()
{
    if (TableName.empty()) DatabaseError("Table name is missing");
    const std::string path = FilePath();
    // A file without write permission is opened read-only instead of failing, and ReadOnlyCause
    // explains it later.
    file_ = std::make_unique<TParadoxFile>(path, ReadOnly || ::access(path.c_str(), W_OK) != 0);
    DefineFields(*file_);
    ids_.clear();
    NumberRecords();
}

// Dropping file_ closes both descriptors and releases the writer lock.
void TParadoxTable::InternalClose()
{
    file_.reset();
    ids_.clear();
    current_.clear();
    buffer_.clear();
}

// Records that are still there keep their bookmarks; new ones get new bookmarks.
void TParadoxTable::NumberRecords()
{
    ids_.resize(std::min<size_t>(ids_.size(), file_->RecordCount()));
    while (int(ids_.size()) < file_->RecordCount()) ids_.push_back(nextId_++);
}

void TParadoxTable::InternalLoadRecord(int position) { current_ = file_->ReadRecord(position); }
void TParadoxTable::InternalInitRecord() { buffer_.assign(file_->Fields().size(), Variant()); }
// Edits work on a copy; current_ stays as loaded until the record is read again.
void TParadoxTable::InternalEdit() { buffer_ = current_; }

int TParadoxTable::InternalPost(bool inserting)
{
    if (!inserting) {
        // RecNo counts from 1, the file's records from 0.
        const int position = RecNo() - 1;
        file_->WriteRecord(position, buffer_);
        return position;
    }
    // An unkeyed table keeps records in the order they came: an insert goes to the end.
    file_->AppendRecord(buffer_);
    // Done only after the append succeeded, which keeps ids_ as long as the file's record list.
    // The new record's position is then the last index.
    ids_.push_back(nextId_++);
    return int(ids_.size()) - 1;
}

void TParadoxTable::InternalDelete(int position)
{
    file_->DeleteRecord(position);
    ids_.erase(ids_.begin() + position);
}

// Reopens the file to read header and chain afresh. If that fails, the assignment does not happen
// and the old file object stays in use.
void TParadoxTable::InternalRefresh()
{
    file_ = std::make_unique<TParadoxFile>(file_->Path(), file_->ReadOnly());
    NumberRecords();
}

// Returns -1 for a bookmark whose record is gone.
int TParadoxTable::InternalBookmarkPosition(TBookmark bookmark) const
{
    const auto found = std::find(ids_.begin(), ids_.end(), bookmark);
    return found == ids_.end() ? -1 : int(found - ids_.begin());
}

Variant TParadoxTable::GetFieldData(const TField& field) const
{
    // FieldNo counts from 1. A number of 0 wraps to a huge index, which the size check turns into
    // null here and into no action in SetFieldData.
    const size_t index = size_t(field.FieldNo() - 1);
    const bool editing = ShowsEditBuffer();
    const std::vector<Variant>& values = editing ? buffer_ : current_;
    if ((!editing && !HasCurrentRecord()) || index >= values.size()) return Variant();
    return values[index];
}

void TParadoxTable::SetFieldData(const TField& field, const Variant& value)
{
    const size_t index = size_t(field.FieldNo() - 1);
    if (index < buffer_.size()) buffer_[index] = value;
}

// ---- batch move destination

void TParadoxDestination::Name()
{
    if (table_.Active()) return;
    table_.DatabaseName = named_.DatabaseName();
    table_.TableName = staged_ ? staged_->Path() : named_.FilePath();
    table_.IndexFieldNames = named_.IndexFieldNames();
}

TDataSet& TParadoxDestination::DataSet()
{
    Name();
    return table_;
}

std::string TParadoxDestination::KeyFieldNames() const { return named_.IndexFieldNames(); }

// Builds the new table under the staged path, so the named table stays untouched until
// CommitRecreate. Closing the table and dropping an earlier staging come first, because Name does
// nothing on an open table.
void TParadoxDestination::Recreate(TDataSet& source)
{
    table_.Close();
    staged_.reset();
    const std::string path = named_.FilePath();
    try {
        staged_.emplace(path, TParadoxFile::BlobPathFor(path));
    } catch (const EFileWriteError& e) {
        DatabaseError("Cannot write table file '" + path + "': " + e.Reason);
    }
    Name();  // only a closed table takes the names
    RecreateWithFieldsOf(table_, source);
}

void TParadoxDestination::CommitRecreate()
{
    if (!staged_) return;
    // Closed first so that the table no longer holds the staged files when they are put in place.
    table_.Close();
    CommitStaged(staged_);
}

// Gives up the staged files and tells whether there were any. With staged_ empty, the next call of
// DataSet points the table at the real name again.
bool TParadoxDestination::DiscardRecreate()
{
    if (!staged_) return false;
    table_.Close();
    staged_.reset();
    return true;
}

// Compares the files and not the names, so two spellings of one path count as the same. A source
// that is no Paradox table is never the same.
bool TParadoxDestination::IsSameAs(const TDataSet& source) const
{
    const auto* table = dynamic_cast<const TParadoxTable*>(&source);
    return table && SameExistingFile(table->FilePath(), named_.FilePath());
}

// The extension of the full path decides. FilePath is used because the table name alone may lack
// one.
std::unique_ptr<TBatchDestination> MakeBatchDestination(TTable& table)
{
    if (IsParadoxTableName(table.FilePath())) return std::make_unique<TParadoxDestination>(table);
    return std::make_unique<TTableDestination>(table);
}
