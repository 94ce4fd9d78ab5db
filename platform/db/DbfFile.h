#pragma once
// dBase III/IV and FoxPro 2 table files (.dbf) with their memo files (.dbt, .fpt).
// This is the one place that knows the byte layout: every other part of the database layer
// (tables, local SQL, batch moves) reads and writes table files through TDbfFile.
//
// Crash safety: an append writes memo blocks first, then the record (with a new end mark, and
// an end mark in its flag byte), syncs the memo and table files to disk (fdatasync), then writes
// the header count, then the flag byte. The count is written only after the records it covers
// reached the disk, readers that scan to the end mark stop before a record the count does not
// cover yet, and a kill at any moment leaves a table that opens with every earlier record
// intact. A record whose flag byte still holds the end mark under the count is whole; the next
// append finishes it.
//
// A batch of appends (an import, a batch move) goes the same way: its records, each with an end
// mark in its flag byte, and an end mark after the last, in steps of a few megabytes behind the
// counted records; then, when the batch ends, one sync and the count once; then their own flags.
// A kill before the count leaves none of them in the table; a kill after it leaves a run of
// marked records at the end, under the count, which the next append finishes.
//
// A header whose count covers more than the file's whole records (a power loss on a system that
// wrote the count before the records) opens with the records the file holds; CountNote says so,
// and the first writer keeps the header as found in a file beside the table before the next
// change writes the count the file holds.
//
// One program writes a table at a time: opening for writing takes a lock on the table file that
// every handle of this program shares and the system drops when the program ends, however it
// ends. So the record count, the next ID and the memo file's next free block that an append reads
// cannot change under it. A program that finds the lock taken is refused or reads only; where the
// file system takes no lock the table is refused or read only, never written unlocked.
// Records past the header count are no part of the table; the first writer cuts them away after
// keeping them (and a record cut short after them) in a table of their own beside it.
//
// Every write first reads the header again and looks at the memo file: a table or memo file
// another program cut, rewrote with another layout or replaced since the table was opened is
// refused with a clear error, not written into.
#include <cstdint>
#include <functional>
#include <sys/types.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/SafeFile.h"
#include "platform/db/CollectionFiles.h"
#include "platform/db/DbError.h"
#include "platform/db/Variants.h"

// The longest memo one read takes; a longer one is refused by its record.
int LongestMemo();
void SetLongestMemo(int bytes);

enum class TDbfMemoFormat { None, DBase3, DBase4, FoxPro };

struct TDbfField {
    std::string Name;  // ASCII, up to 10 characters
    char Type = 'C';   // C N F D L M (I read and written for tables that have it)
    int Length = 0;
    int Decimals = 0;
    int Offset = 0;    // byte offset in the record; byte 0 is the deletion flag
};

// The code-page mark of the header for a Windows or DOS code page and back (0 = not stated).
uint8_t DbfCodePageMark(int codePage);
int DbfCodePageOfMark(uint8_t mark);  // 0 for an unknown or missing mark

// A table file written crash-safely (see TPendingFile); failures raise EDatabaseError naming it.
class TPendingTableFile {
public:
    TPendingTableFile(const std::string& path, const std::string& bytes);
    void Commit();

private:
    std::string path_;
    std::optional<TPendingFile> file_;
};

// A new table file and its memo or blob file (memo "": the table has none) put in place as one
// set: a kill at any moment leaves the older table with its own memos, or the new one with its
// own; a memo file of an older table goes with the set. Failures raise EDatabaseError naming the file.
void CreateTableFiles(const std::string& path, const std::string& memoPath, const std::string& table, const std::string& memo);

// What opening a table for writing does while another program writes it.
enum class TDbfOtherWriters {
    Refuse,    // raises ETableInUse
    ReadOnly,  // opens it for reading only (InUseElsewhere tells)
};

class TDbfFile {
public:
    // Opens and checks a table; a file that is no sound table raises EDatabaseError naming it.
    TDbfFile(const std::string& path, bool readOnly, TDbfOtherWriters others = TDbfOtherWriters::Refuse);
    ~TDbfFile();
    TDbfFile(const TDbfFile&) = delete;
    TDbfFile& operator=(const TDbfFile&) = delete;

    // Writes a new, empty table (and its memo file when a field is a memo) under a temporary
    // name and renames it over `path`. level 3 writes dBase III memos, level 4 dBase IV memos.
    // Field names are upper-cased; bad definitions raise EDatabaseError.
    static void Create(const std::string& path, std::vector<TDbfField> fields, int level, int codePage);
    // The memo file that belongs to a table path (".dbt"; ".fpt" for FoxPro tables).
    static std::string MemoPathFor(const std::string& tablePath, bool foxPro);
    // Whether another program holds the table open for writing now (a file not there or not
    // writable here: no).
    static bool WrittenElsewhere(const std::string& path);
    // Why this program may not write the table now ("the table <path> is in use by another
    // program", or why no lock can be taken there); "" when it may (or the file is not there or
    // not writable here).
    static std::string WriteRefusal(const std::string& path);

    const std::string& Path() const { return path_; }
    const std::string& MemoPath() const { return memoPath_; }  // "" when no field is a memo
    bool ReadOnly() const { return readOnly_; }
    bool InUseElsewhere() const { return inUseElsewhere_; }  // read-only because another program writes
    // What the program tells the user of a header that counts records the file does not hold;
    // "" for a sound header.
    const std::string& CountNote() const { return countNote_; }
    // What the program tells the user of a memo file shorter than the blocks its header counts,
    // naming the first record and field whose memo is lost; "" for a whole one.
    const std::string& MemoNote() const { return memoNote_; }
    // Read-only because the file system takes no lock (its reason); "" otherwise.
    const std::string& NoLockReason() const { return noLockReason_; }
    const std::vector<TDbfField>& Fields() const { return fields_; }
    int FieldIndex(const std::string& name) const;  // ignores case; -1 when missing
    int RecordLength() const { return recordLength_; }
    uint32_t RecordCount() const { return recordCount_ + uncounted_ + pendingCount_; }  // with a batch's records
    uint32_t ReloadRecordCount();  // re-reads the header and file sizes (another writer may have appended)
    int CodePage() const { return codePage_; }
    uint8_t VersionByte() const { return version_; }
    TDbfMemoFormat MemoFormat() const { return memoFormat_; }
    void LastUpdate(int& year, int& month, int& day) const;

    // Records as raw bytes (RecordLength each, deletion flag first).
    std::string BlankRecord() const;
    void ReadRecord(uint32_t index, char* record);
    // The record as the file holds it now, past what this handle read ahead: another handle of
    // the program may have written it since.
    void ReadStoredRecord(uint32_t index, char* record);
    // A run of whole records into one buffer (count * RecordLength bytes), for walks over the
    // whole table: one read for the run instead of one copy per record.
    void ReadRecords(uint32_t first, uint32_t count, char* records);
    // The first counted record at or after first that the file may hold bytes for: those before
    // it lie in a hole of a sparse file and read as zero bytes. first when it cannot tell.
    uint32_t FirstRecordWithData(uint32_t first) const;
    // The same on a handle of OpenReadHandle, for the count records below.
    static uint32_t FirstRecordWithData(int fd, int headerLength, int recordLength, uint32_t first, uint32_t count);
    static bool IsDeleted(const char* record) { return record[0] == '*'; }
    uint32_t AppendRecord(const char* record);  // answers the new record's index
    // Between these two, AppendRecord collects its records (readable at once through ReadRecord)
    // and they reach the file in steps of a few megabytes behind the counted records; the count
    // covers them all at once when the outermost batch ends, so a crash in between leaves none of
    // them in the table. Any other change ends the batch's count first. One writer on the file
    // during a batch.
    void BeginAppendBatch() { ++batchDepth_; }
    void EndAppendBatch();
    void WritePendingAppends();
    // Where the table's appends stand, and a return there: the records appended since leave the
    // file, and memo blocks written since are given back (an import that failed or was
    // cancelled). Records are only appended in between, by this handle.
    struct TAppendMark {
        uint32_t Records = 0;
        uint64_t MemoSize = 0;
        char MemoNext[4] = {0, 0, 0, 0};  // the memo file's next free block, as stored
    };
    TAppendMark AppendMark();
    void RollBackAppends(const TAppendMark& mark);
    void WriteRecord(uint32_t index, const char* record);
    void SetDeleted(uint32_t index, bool deleted);

    // Values of one field inside a raw record. Text is UTF-8 outside, the table's code page inside.
    // Setting a memo writes its blocks to the memo file at once (before the record that points
    // to them is written); setting a value that does not fit raises EDatabaseError.
    // One memo is read up to the bound of one SQL value; a longer one raises EDatabaseError
    // naming the record (recordIndex, when the caller knows it), and the other fields still read.
    Variant GetValue(const char* record, int field, int64_t recordIndex = -1);
    void SetValue(char* record, int field, const Variant& value);
    // Raises as SetValue would for a text the field's code page cannot hold, naming the field as
    // the user sees it (shownName, when not empty); writes nothing.
    void CheckText(int field, const std::string& text, const std::string& shownName = {}) const
    {
        (void)FromUtf8(text, fields_[field], shownName);
    }
    bool IsBlank(const char* record, int field) const;
    // From a record's bytes and the field's layout alone, touching no open file, so that a walk
    // on another thread may use them: a number field's value (N F I; none for blanks and bytes
    // that hold no number), and whether a number or date field holds bytes UnreadableBytes names.
    static Variant NumberIn(const char* record, const TDbfField& field);
    static bool HoldsUnreadable(const char* record, const TDbfField& field);
    // A new read-only handle on the table file (the caller closes it), for a walk on another
    // thread that reads the counted records below: record i lies at HeaderLength() + i * RecordLength().
    int OpenReadHandle() const;
    int HeaderLength() const { return headerLength_; }
    // The bytes of a number or date field that hold no value the field can have ("12abc",
    // "20231345"), which GetValue reads as none; "" for a value, a blank and other fields.
    std::string UnreadableBytes(const char* record, int field) const;
    bool HasMemo(const char* record, int field) const { return MemoBlockOf(record, field) != 0; }  // reads no memo
    std::string ReadMemo(uint32_t block, int64_t recordIndex = -1, const char* fieldName = nullptr);  // raw bytes of one memo

private:
    [[noreturn]] void Fail(const std::string& reason) const;
    [[noreturn]] void FailReadOnly() const;
    bool LockForWriting(TDbfOtherWriters others);
    void DropUncountedTail();
    void KeepHeaderAsFound();
    int NewFileBeside(const std::function<std::string(int)>& nameOf, const std::string& same, std::string& name,
                      const std::string& companionSuffix = "") const;
    void KeepTailAside();
    void CorrectClaimedCount();
    void SyncRecords();
    void WatchMemo();
    [[noreturn]] void FailMemo(const std::string& reason) const;
    void ReadHeader();
    void ReadFieldDescriptors(const std::string& header);
    void OpenMemo();
    void CheckMemoLength();
    TDbfMemoFormat MemoLayoutOf(uint16_t blockSize);
    void ReadAt(int fd, uint64_t offset, char* data, size_t size, bool memo) const;
    void WriteAt(int fd, uint64_t offset, const char* data, size_t size, bool memo) const;
    void WriteHeaderCount(uint32_t count);
    uint32_t CurrentHeaderCount();
    void CacheWritten(uint32_t index, const char* record);
    void WriteUncountedRecords();
    void DropUncounted();
    void FinishInterruptedAppend(uint32_t last);
    uint32_t MemoBlockOf(const char* record, int field) const;
    uint32_t WriteMemo(const std::string& bytes);
    std::string ReadMemoDBase3(uint64_t offset, uint64_t bound);
    std::string ReadMemoSized(uint64_t offset, uint64_t bound);
    [[noreturn]] void FailMemoTooLarge(uint32_t block, int64_t recordIndex, uint64_t bound) const;
    std::string ToUtf8(std::string text) const;
    std::string FromUtf8(const std::string& text, const TDbfField& field, const std::string& shownName = {}) const;
    void PutNumber(char* out, const TDbfField& field, const Variant& value) const;

    std::string path_;
    std::string memoPath_;
    bool readOnly_ = true;
    bool inUseElsewhere_ = false;
    std::string noLockReason_;
    bool writerLock_ = false;  // this handle counts among the users of the program's lock
    int fd_ = -1;
    std::string header_;  // the header as the table was opened
    std::string writeBuffer_;
    bool tailKept_ = false;     // what lay past the records is kept beside the table
    bool tailChecked_ = false;  // the last record's flag was looked at since the table opened
    int memoFd_ = -1;
    uint64_t fileSize_ = 0;
    uint8_t version_ = 0;
    uint8_t updated_[3] = {0, 0, 0};
    uint32_t recordCount_ = 0;
    uint32_t claimedCount_ = 0;  // a header count above the whole records, until it is corrected
    std::string countNote_;
    std::string memoNote_;
    int headerLength_ = 0;
    int recordLength_ = 0;
    int codePage_ = 0;
    std::vector<TDbfField> fields_;
    TDbfMemoFormat memoFormat_ = TDbfMemoFormat::None;
    uint32_t memoBlockSize_ = 512;
    uint64_t memoSize_ = 0;
    bool memoUnsynced_ = false;  // memo blocks written since the last sync

    // A batch's records: first those on disk behind the count (with their flag bytes here, the
    // file holding end marks there), then those not yet written.
    uint32_t uncounted_ = 0;
    std::string uncountedFlags_;
    std::string pending_;
    uint32_t pendingCount_ = 0;
    int batchDepth_ = 0;
    std::optional<THeldFile> heldTable_, heldMemo_;

    // Read-ahead for scans: a run of whole records starting at cacheFirst_.
    std::string cache_;
    uint32_t cacheFirst_ = 0;
    uint32_t cacheCount_ = 0;
};
