#include "platform/db/Table.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/core/CodePage.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

namespace {

constexpr size_t kRunBytes = 4 << 20;  // a walk over the records reads runs of this size

struct DbfTypeLetter {
    char letter;
    TFieldType type;
};
constexpr DbfTypeLetter kFileTypes[] = {
    {'C', ftString}, {'N', ftFloat}, {'F', ftFloat}, {'D', ftDate},
    {'L', ftBoolean}, {'M', ftMemo}, {'m', ftMemo}, {'I', ftInteger},
};

TFieldType FieldTypeOfLetter(char letter)
{
    for (const auto& m : kFileTypes)
        if (m.letter == letter) return m.type;
    return ftUnknown;
}

// A field definition as a dBase field; numbers without a width get the widest one.
TDbfField FileFieldOf(const TFieldDef& def)
{
    TDbfField f;
    f.Name = def.Name;
    switch (def.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString: f.Type = 'C', f.Length = def.Size; break;
    case ftFloat:
    case ftCurrency:
    case ftBCD: f.Type = 'N', f.Length = def.Precision > 0 ? def.Precision : 20, f.Decimals = def.Size; break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: f.Type = 'N', f.Length = def.Precision > 0 ? def.Precision : 11; break;
    case ftDate:
    case ftDateTime: f.Type = 'D', f.Length = 8; break;
    case ftBoolean: f.Type = 'L', f.Length = 1; break;
    case ftMemo:
    case ftFmtMemo:
    case ftBlob: f.Type = 'M', f.Length = 10; break;
    default: DatabaseError("Field '" + def.Name + "': a dBase table cannot hold this field type");
    }
    return f;
}

// A whole number as a number field usually stores it (blanks, a sign, digits, blanks) without
// building a value; false for anything else, which the file's own reading then decides.
bool ReadPlainInteger(const char* p, int length, bool& blank, int64_t& value)
{
    const char* end = p + length;
    while (p < end && (*p == ' ' || *p == '\0')) ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\0')) --end;
    blank = p == end;
    if (blank) return true;
    const bool negative = *p == '-';
    if (negative || *p == '+') ++p;
    if (p == end || end - p > 18) return false;
    int64_t number = 0;
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9') return false;
        number = number * 10 + (*p - '0');
    }
    value = negative ? -number : number;
    return true;
}

int CompareValues(const Variant& a, const Variant& b)
{
    if (a.IsNull() || b.IsNull()) return int(!a.IsNull()) - int(!b.IsNull());
    if (a.Type() == TVarType::String && b.Type() == TVarType::String) return a.StringValue().compare(b.StringValue());
    const double x = a.FloatValue(), y = b.FloatValue();
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

// ---- the record order

void TTable::TRecordOrder::SetFileOrder(uint32_t records, std::vector<uint32_t> deleted)
{
    isList_ = false;
    list_ = {};
    records_ = records;
    deleted_ = std::move(deleted);
}

void TTable::TRecordOrder::SetList(std::vector<uint32_t> list)
{
    isList_ = true;
    list_ = std::move(list);
    records_ = 0;
    deleted_ = {};
}

std::vector<uint32_t> TTable::TRecordOrder::FileOrderList() const
{
    std::vector<uint32_t> list;
    if (isList_) {
        list = list_;
        std::sort(list.begin(), list.end());
        return list;
    }
    list.reserve(Size());
    auto deleted = deleted_.begin();
    for (uint32_t index = 0; index < records_; ++index) {
        if (deleted != deleted_.end() && *deleted == index) ++deleted;
        else list.push_back(index);
    }
    return list;
}

uint32_t TTable::TRecordOrder::At(size_t position) const
{
    if (isList_) return list_[position];
    // deleted_[j] - j records stand before the j-th deleted one: those not above the position
    // push it on by one each.
    size_t low = 0, high = deleted_.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (deleted_[middle] - middle <= position) low = middle + 1;
        else high = middle;
    }
    return uint32_t(position + low);
}

int TTable::TRecordOrder::PositionOf(uint32_t index, bool sortedList) const
{
    if (isList_) {
        const auto found = sortedList ? std::lower_bound(list_.begin(), list_.end(), index)
                                      : std::find(list_.begin(), list_.end(), index);
        return found == list_.end() || *found != index ? -1 : int(found - list_.begin());
    }
    if (index >= records_) return -1;
    const auto deleted = std::lower_bound(deleted_.begin(), deleted_.end(), index);
    if (deleted != deleted_.end() && *deleted == index) return -1;
    return int(index - uint32_t(deleted - deleted_.begin()));
}

size_t TTable::TRecordOrder::Append(uint32_t index)
{
    if (isList_) {
        list_.push_back(index);
        return list_.size() - 1;
    }
    if (index < records_) {  // not at the end after all: the whole list keeps it
        SetList(FileOrderList());
        return Append(index);
    }
    for (uint32_t skipped = records_; skipped < index; ++skipped) deleted_.push_back(skipped);
    records_ = index + 1;
    return Size() - 1;
}

void TTable::TRecordOrder::Erase(size_t position)
{
    if (isList_) {
        list_.erase(list_.begin() + std::ptrdiff_t(position));
        return;
    }
    const uint32_t index = At(position);
    deleted_.insert(std::lower_bound(deleted_.begin(), deleted_.end(), index), index);
}

void TTable::TRecordOrder::AddWalked(uint32_t records, const std::vector<uint32_t>& deleted)
{
    records_ = records;
    deleted_.insert(deleted_.end(), deleted.begin(), deleted.end());
}

void TTable::TRecordOrder::BackToFileOrder(uint32_t records)
{
    if (!isList_) return;
    const std::vector<uint32_t> visible = FileOrderList();
    std::vector<uint32_t> deleted;
    uint32_t next = 0;
    for (uint32_t index : visible) {
        for (; next < index; ++next) deleted.push_back(next);
        next = index + 1;
    }
    records = std::max(records, next);
    for (; next < records; ++next) deleted.push_back(next);
    SetFileOrder(records, std::move(deleted));
}

void TTable::TRecordOrder::DropFrom(uint32_t count)
{
    if (isList_) {
        std::erase_if(list_, [count](uint32_t index) { return index >= count; });
        return;
    }
    if (count >= records_) return;
    records_ = count;
    deleted_.erase(std::lower_bound(deleted_.begin(), deleted_.end(), count), deleted_.end());
}

// ---- the table

TTable::~TTable() { CloseDestroying(); }

void TTable::SetDatabaseName(const std::string& name)
{
    CheckInactive();
    databaseName_ = name;
}

void TTable::SetTableName(const std::string& name)
{
    CheckInactive();
    tableName_ = name;
}

std::string TTable::FilePath() const
{
    std::filesystem::path name(tableName_);
    if (name.extension().empty()) name += ".dbf";
    if (name.is_absolute()) return name.string();
    const std::string folder = Session().DatabasePath(databaseName_);
    return folder.empty() ? name.string() : (std::filesystem::path(folder) / name).string();
}

bool TTable::Exists() const { return std::filesystem::is_regular_file(FilePath()); }

bool TTable::CanModify() const { return Active() && file_ && !file_->ReadOnly(); }

std::string TTable::ReadOnlyReason() const
{
    if (!Active() || !file_) return "";
    if (file_->InUseElsewhere()) return "the table " + file_->Path() + " is in use by another program";
    if (!file_->NoLockReason().empty())
        return "the table " + file_->Path() + " cannot be locked against other programs' writes (" + file_->NoLockReason() + ")";
    return "";
}

std::string TTable::ReadOnlyCause() const
{
    if (CanModify() || !file_) return "";
    if (std::string reason = ReadOnlyReason(); !reason.empty()) return reason;
    if (std::string cause = FileReadOnlyCause("the table", file_->Path()); !cause.empty()) return cause;
    if (std::string cause = FileReadOnlyCause("the memo file", file_->MemoPath()); !cause.empty()) return cause;
    return "the table " + file_->Path() + " is open read-only";
}

void TTable::CreateTable()
{
    CheckInactive();
    std::vector<TDbfField> fields;
    for (int i = 0; i < FieldDefs().Count(); ++i) fields.push_back(FileFieldOf(FieldDefs().Items(i)));
    TDbfFile::Create(FilePath(), fields, TableLevel, ProgramCodePage());
}

void TTable::DefineFields(const TDbfFile& file)
{
    FieldDefs().Clear();
    for (const TDbfField& f : file.Fields()) {
        const TFieldType type = FieldTypeOfLetter(f.Type);
        const bool number = f.Type == 'N' || f.Type == 'F';
        TFieldDef& def = FieldDefs().Add(f.Name, type, type == ftString ? f.Length : number ? f.Decimals : 0);
        def.Precision = number ? f.Length : 0;
    }
}

void TTable::InternalInitFieldDefs()
{
    TDbfFile file(FilePath(), true);
    DefineFields(file);
}

void TTable::InternalOpen()
{
    if (tableName_.empty()) DatabaseError("Table name is missing");
    const std::string path = FilePath();
    const bool readOnly = ReadOnly || ::access(path.c_str(), W_OK) != 0;
    file_ = std::make_unique<TDbfFile>(path, readOnly, OtherWriters);
    try {
        DefineFields(*file_);
        ReadOrder();
    } catch (...) {
        file_.reset();
        throw;
    }
    current_.assign(file_->RecordLength(), ' ');
}

// Positions in a dataset are ints: a table with more records is refused at once, before its
// records are walked, naming its size.
void TTable::RefuseTooManyRecords() const
{
    const uint64_t records = file_->RecordCount();
    if (records <= uint64_t(std::numeric_limits<int>::max())) return;
    std::error_code error;
    const uintmax_t bytes = std::filesystem::file_size(file_->Path(), error);
    DatabaseError("The table " + file_->Path() + (error ? "" : " (" + std::to_string(bytes) + " bytes)") + " holds " +
                  std::to_string(records) + " records, more than the " + std::to_string(std::numeric_limits<int>::max()) +
                  " records a table can have in this program");
}

void TTable::BeginAppendBatch()
{
    CheckActive();
    if (!batchStart_ && !file_->ReadOnly()) batchStart_ = file_->AppendMark();
    file_->BeginAppendBatch();
}

void TTable::CancelAppendBatch()
{
    if (!file_) return;
    if (!batchStart_) return EndAppendBatch();
    const TDbfFile::TAppendMark start = *batchStart_;
    batchStart_.reset();
    if (State() != dsBrowse) Cancel();
    file_->RollBackAppends(start);
    file_->EndAppendBatch();
    Refresh();  // the order and the cursor without the records taken back
}

void TTable::EndAppendBatch()
{
    batchStart_.reset();
    if (!file_) return;
    // Records whose write failed are not in the file: they leave the order too.
    TScopeGuard keepWritten([this] { order_.DropFrom(file_->RecordCount()); });
    file_->EndAppendBatch();
}

void TTable::InternalClose()
{
    StopWalk();
    batchStart_.reset();
    if (file_) file_->WritePendingAppends();
    file_.reset();
    order_.Clear();
    largestFound_.reset();
    largestKnown_ = false;
    changesWhileWalking_.clear();
    unreadableNote_.clear();
    memoEdits_.clear();
}

// Visits every record of the file in order (index, raw bytes), reading runs of a few megabytes.
// With skipZeros, records in a hole of a sparse file (all zero bytes) are not visited: the visit
// must take nothing from such a record.
template <class Visit>
void TTable::ForEachRecord(Visit visit, bool skipZeros, uint32_t first, uint32_t end)
{
    const uint32_t count = std::min(end, file_->RecordCount());
    const uint32_t run = uint32_t(std::max<size_t>(1, kRunBytes / size_t(file_->RecordLength())));
    const size_t length = size_t(file_->RecordLength());
    std::string records;
    for (; first < count; first += std::min(run, count - first)) {
        if (skipZeros && (first = file_->FirstRecordWithData(first)) >= count) break;
        const uint32_t n = std::min(run, count - first);
        records.resize(size_t(n) * length);
        file_->ReadRecords(first, n, records.data());
        for (uint32_t i = 0; i < n; ++i) visit(first + i, records.data() + size_t(i) * length);
    }
}

// What a walk over the records finds: the deleted records, the largest value of one number field
// (and a record holding it), and the number and date fields whose bytes hold no such value (the
// first few, and how many in all). It reads the records' bytes and the field layout alone, which
// stays as it is while the table is open, so the walk's thread uses it as the open does.
class TTable::TRecordLook {
public:
    TRecordLook(const TDbfFile& file, int largestField) : fields_(file.Fields()), largestField_(largestField)
    {
        for (int i = 0; i < int(fields_.size()); ++i)
            if (const char type = fields_[i].Type; type == 'N' || type == 'F' || type == 'D') checked_.push_back(i);
    }
    void Look(uint32_t index, const char* record)
    {
        if (TDbfFile::IsDeleted(record)) return Deleted.push_back(index);
        if (largestField_ >= 0) TakeLargest(fields_[size_t(largestField_)], index, record, Largest, LargestIndex);
        for (const int field : checked_) {
            if (!TDbfFile::HoldsUnreadable(record, fields_[size_t(field)])) continue;
            if (++unreadable_ <= kShown) shown_.push_back({index, field, std::string(record, size_t(RecordLength()))});
        }
    }
    // A value larger than largest becomes it.
    static void TakeLargest(const TDbfField& f, uint32_t index, const char* record, std::optional<double>& largest,
                            uint32_t& largestIndex)
    {
        bool blank = false;
        int64_t whole = 0;
        double number = 0;
        if ((f.Type == 'N' || f.Type == 'F') && f.Decimals == 0 && ReadPlainInteger(record + f.Offset, f.Length, blank, whole)) {
            if (blank) return;
            number = double(whole);
        } else {
            const Variant value = TDbfFile::NumberIn(record, f);
            if (value.IsNull()) return;
            number = value.FloatValue();
        }
        if (!largest || number > *largest) largest = number, largestIndex = index;
    }
    // The note for the user; the bytes are read in the table's code page, on the owner's thread.
    std::string Note(TDbfFile& file) const
    {
        if (unreadable_ == 0) return "";
        std::string list;
        for (const TShown& shown : shown_)
            list += (list.empty() ? "" : "; ") + std::string("record ") + std::to_string(shown.Index + 1) + ", field " +
                    fields_[size_t(shown.Field)].Name + ": \"" + file.UnreadableBytes(shown.Record.data(), shown.Field) + "\"";
        const std::string what = unreadable_ == 1 ? " value that is not a number or date as its field needs; it reads"
                                                  : " values that are not numbers or dates as their fields need; they read";
        const std::string more =
            unreadable_ > kShown ? "; ... (the first " + std::to_string(kShown) + " of " + std::to_string(unreadable_) + ")" : "";
        return "The table " + file.Path() + " holds " + std::to_string(unreadable_) + what + " as empty: " + list + more + ".";
    }
    bool TakesLargest() const { return largestField_ >= 0; }

    std::vector<uint32_t> Deleted;  // ascending; taken away as the walk goes
    std::optional<double> Largest;
    uint32_t LargestIndex = 0;

private:
    int RecordLength() const { return fields_.back().Offset + fields_.back().Length; }
    struct TShown {
        uint32_t Index;
        int Field;
        std::string Record;
    };
    static constexpr long long kShown = 5;
    std::vector<TDbfField> fields_;
    int largestField_;
    std::vector<int> checked_;
    long long unreadable_ = 0;
    std::vector<TShown> shown_;
};

namespace {
std::function<void(std::function<void()>)> gWalkEndPost;  // set at start-up, before any walk
TTable::TWalkSeam gWalkSeam;
constexpr size_t kOpenBytes = 4 << 20;

size_t OpenBytes() { return gWalkSeam.OpenBytes ? gWalkSeam.OpenBytes : kOpenBytes; }
}  // namespace

void TTable::SetWalkEndPost(std::function<void(std::function<void()>)> post) { gWalkEndPost = std::move(post); }

void TTable::SetWalkSeam(TWalkSeam seam) { gWalkSeam = std::move(seam); }

// The walk over the records Open left, on a thread of its own and a read-only handle of its own.
// The owner sets the first part before the thread starts and never changes it; the rest is
// shared under the mutex.
struct TTable::TWalk {
    explicit TWalk(TRecordLook look) : Look(std::move(look)) {}
    int Fd = -1;
    std::string Path;
    int HeaderLength = 0;
    int RecordLength = 0;
    uint32_t First = 0, End = 0;
    bool SkipZeros = true;
    size_t RunBytes = kRunBytes;
    std::function<void()> BeforeRun;
    std::function<void()> TakeOver;  // posted to the owner's thread at the end

    std::mutex Mutex;
    std::condition_variable Moved;
    uint32_t Walked = 0;             // the records below are looked at
    std::vector<uint32_t> Deleted;   // found among them, not taken over yet
    bool Done = false;
    std::exception_ptr Failure;
    TRecordLook Look;                // the thread's until Done

    std::jthread Thread;  // last: it ends before the rest goes

    void Run(std::stop_token stop);
    void Read(uint32_t first, uint32_t count, std::string& records) const;
};

void TTable::TWalk::Read(uint32_t first, uint32_t count, std::string& records) const
{
    records.resize(size_t(count) * size_t(RecordLength));
    const off_t offset = off_t(uint64_t(HeaderLength) + uint64_t(first) * uint64_t(RecordLength));
    for (size_t done = 0; done < records.size();) {
        const ssize_t got = ::pread(Fd, records.data() + done, records.size() - done, offset + off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0)
            DatabaseError("Table '" + Path + "': records " + std::to_string(uint64_t(first) + 1) + " to " +
                          std::to_string(uint64_t(first) + count) + " cannot be read (" +
                          (got < 0 ? std::string(std::strerror(errno)) : std::string("the file ends before them")) + ")");
        done += size_t(got);
    }
}

void TTable::TWalk::Run(std::stop_token stop)
{
    const uint32_t run = uint32_t(std::max<size_t>(1, RunBytes / size_t(RecordLength)));
    std::string records;
    uint32_t first = First;
    std::exception_ptr failure;
    try {
        while (first < End && !stop.stop_requested()) {
            if (BeforeRun) BeforeRun();
            if (SkipZeros && (first = TDbfFile::FirstRecordWithData(Fd, HeaderLength, RecordLength, first, End)) >= End) break;
            const uint32_t n = std::min(run, End - first);
            Read(first, n, records);
            for (uint32_t i = 0; i < n; ++i) Look.Look(first + i, records.data() + size_t(i) * size_t(RecordLength));
            first += n;
            std::lock_guard<std::mutex> lock(Mutex);
            Deleted.insert(Deleted.end(), Look.Deleted.begin(), Look.Deleted.end());
            Look.Deleted.clear();
            Walked = first;
            Moved.notify_all();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    std::string().swap(records);  // given back before the end is told: no reader waits on it
    {
        std::lock_guard<std::mutex> lock(Mutex);
        if (!failure && !stop.stop_requested()) Walked = End;  // a hole at the end holds no record to look at
        Failure = failure;
        Done = true;
        Moved.notify_all();
    }
    if (gWalkEndPost && TakeOver && !stop.stop_requested()) gWalkEndPost(TakeOver);
}

void TTable::ReadOrder()
{
    StopWalk();
    const std::vector<int> keyFields = IndexFields();  // checks the names before anything changes
    RefuseTooManyRecords();
    const int field = LargestNumberField.empty() ? -1 : file_->FieldIndex(LargestNumberField);
    const char type = field < 0 ? ' ' : file_->Fields()[field].Type;
    const bool number = type == 'N' || type == 'F' || type == 'I';
    // A record of zero bytes is not deleted and holds no unreadable bytes (zeros read as blanks):
    // the holes of a sparse file are not read, unless zeros are a number there.
    const bool skipZeros = !number || ZerosHoldNoNumber(field);
    TRecordLook look(*file_, number ? field : -1);
    const uint32_t count = file_->RecordCount();
    // An index order reads every record to sort it, and a batch's records are not all on disk:
    // those walk the whole table at once.
    const uint64_t openRecords = std::max<uint64_t>(1, OpenBytes() / uint64_t(file_->RecordLength()));
    const uint32_t atOnce = keyFields.empty() && !batchStart_ ? uint32_t(std::min<uint64_t>(count, openRecords)) : count;
    ForEachRecord([&](uint32_t index, const char* record) { look.Look(index, record); }, skipZeros, 0, atOnce);
    order_.SetFileOrder(atOnce, std::move(look.Deleted));
    look.Deleted.clear();
    changesWhileWalking_.clear();
    if (atOnce < count) return StartWalk(atOnce, std::move(look));
    TakeLook(look);
    SortOrder();
}

void TTable::StartWalk(uint32_t first, TRecordLook look)
{
    auto walk = std::make_shared<TWalk>(std::move(look));
    walk->Fd = file_->OpenReadHandle();
    if (walk->Fd < 0) DatabaseError("Table '" + file_->Path() + "': " + std::strerror(errno));
    walk->Path = file_->Path();
    walk->HeaderLength = file_->HeaderLength();
    walk->RecordLength = file_->RecordLength();
    walk->First = walk->Walked = first;
    walk->End = file_->RecordCount();
    walk->SkipZeros = walk->Look.TakesLargest() ? ZerosHoldNoNumber(file_->FieldIndex(LargestNumberField)) : true;
    if (gWalkSeam.RunBytes) walk->RunBytes = gWalkSeam.RunBytes;
    walk->BeforeRun = gWalkSeam.BeforeRun;
    // Run later on the owner's thread, where the table may be gone, or closed, or walking again:
    // only the walk it belongs to is taken over (the table may have done so already) and told.
    // A table used on another thread than the post's takes it over when it is next used.
    walk->TakeOver = [this, alive = std::weak_ptr<char>(alive_), number = ++walkNumber_, owner = std::this_thread::get_id()] {
        if (std::this_thread::get_id() != owner || alive.expired() || walkNumber_ != number) return;
        TakeWalk(std::numeric_limits<size_t>::max());
        if (AfterWalk) AfterWalk(*this);
    };
    TWalk* running = walk.get();  // the table ends the thread before it lets the walk go
    try {
        walk->Thread = std::jthread([running](std::stop_token stop) { running->Run(stop); });
    } catch (...) {
        ::close(walk->Fd);
        throw;
    }
    walk_ = std::move(walk);
}

bool TTable::TakeWalk(size_t wanted)
{
    if (!walk_) return true;
    TWalk& walk = *walk_;
    std::unique_lock<std::mutex> lock(walk.Mutex);
    walk.Moved.wait(lock, [&] {
        return walk.Done || order_.Size() + (walk.Walked - order_.Walked()) - walk.Deleted.size() >= wanted;
    });
    order_.AddWalked(walk.Walked, walk.Deleted);
    walk.Deleted.clear();
    if (!walk.Done) return false;
    lock.unlock();
    const std::shared_ptr<TWalk> ended = std::move(walk_);
    ended->Thread.join();
    ::close(ended->Fd);
    // The records past a failed read stay out of the table; the failure is told once.
    if (ended->Failure) std::rethrow_exception(ended->Failure);
    TakeLook(ended->Look);
    return true;
}

void TTable::StopWalk()
{
    ++walkNumber_;  // a walk's end still on its way to the owner's thread is not told
    if (!walk_) return;
    const std::shared_ptr<TWalk> walk = std::move(walk_);
    walk->Thread.request_stop();
    walk->Thread.join();
    ::close(walk->Fd);
}

// What the walk found, with the changes made meanwhile.
void TTable::TakeLook(const TRecordLook& look)
{
    unreadableNote_ = look.Note(*file_);
    largestKnown_ = look.TakesLargest();
    largestFound_ = look.Largest;
    largestIndex_ = look.LargestIndex;
    for (const TChange& change : changesWhileWalking_) ApplyChange(change);
    changesWhileWalking_.clear();
}

// A record the table wrote or deleted, for the largest value: every record the user reaches has
// been walked, so the walk saw it as it was before.
void TTable::Touch(uint32_t index, const char* record)
{
    const int field = LargestNumberField.empty() || !file_ ? -1 : file_->FieldIndex(LargestNumberField);
    if (field < 0) return;
    TChange change{index, std::nullopt, record == nullptr};
    if (record) {
        uint32_t ignored = 0;
        TRecordLook::TakeLargest(file_->Fields()[size_t(field)], index, record, change.Value, ignored);
    }
    if (walk_) changesWhileWalking_.push_back(change);
    else ApplyChange(change);
}

void TTable::ApplyChange(const TChange& change)
{
    if (!largestKnown_) return;
    if (largestFound_ && change.Index == largestIndex_) {
        // The record that held the largest: it stays the largest only where it did not fall.
        if (change.Value && *change.Value >= *largestFound_) largestFound_ = change.Value;
        else largestKnown_ = false;
        return;
    }
    if (change.Value && (!largestFound_ || *change.Value > *largestFound_)) {
        largestFound_ = change.Value;
        largestIndex_ = change.Index;
    }
}

bool TTable::LargestNumberFound(std::optional<double>& largest)
{
    CheckActive();
    TakeWalk(std::numeric_limits<size_t>::max());
    largest = largestFound_;
    return largestKnown_;
}

int TTable::InternalRecordCount() const
{
    // Taking over what the walk found moves no record the caller knows: the order only grows.
    const_cast<TTable*>(this)->TakeWalk(std::numeric_limits<size_t>::max());
    return int(order_.Size());
}

int TTable::InternalRecordCountUpTo(int wanted) const
{
    if (walk_ && order_.Size() < size_t(std::max(wanted, 0))) const_cast<TTable*>(this)->TakeWalk(size_t(wanted));
    return int(order_.Size());
}

std::optional<double> TTable::LargestNumber(const std::string& fieldName)
{
    CheckActive();
    const int field = file_->FieldIndex(fieldName);
    if (field < 0) DatabaseError("Field '" + fieldName + "' not found");
    std::optional<double> largest;
    uint32_t largestIndex = 0;
    ForEachRecord([&](uint32_t index, const char* record) {
        if (!TDbfFile::IsDeleted(record)) TRecordLook::TakeLargest(file_->Fields()[size_t(field)], index, record, largest, largestIndex);
    }, ZerosHoldNoNumber(field));
    const char type = file_->Fields()[size_t(field)].Type;
    const bool number = type == 'N' || type == 'F' || type == 'I';
    if (!walk_ && number && field == (LargestNumberField.empty() ? -1 : file_->FieldIndex(LargestNumberField))) {
        largestFound_ = largest;  // known again, and kept by the posts from here on
        largestIndex_ = largestIndex;
        largestKnown_ = true;
    }
    return largest;
}

// Whether a record of zero bytes holds no value in the number field: a text number reads its
// zero bytes as blanks (a binary integer reads them as 0).
bool TTable::ZerosHoldNoNumber(int field) const
{
    const TDbfField& f = file_->Fields()[field];
    bool blank = false;
    int64_t whole = 0;
    const std::string zeros(size_t(f.Length), '\0');
    return (f.Type == 'N' || f.Type == 'F') && f.Decimals == 0 && ReadPlainInteger(zeros.data(), f.Length, blank, whole) && blank;
}

std::vector<int> TTable::IndexFields() const
{
    std::vector<int> fields;
    for (size_t start = 0; !indexFieldNames_.empty();) {
        const size_t end = indexFieldNames_.find(';', start);
        const std::string name = Trim(indexFieldNames_.substr(start, end - start));
        const int index = file_->FieldIndex(name);
        if (index < 0) DatabaseError("Field '" + name + "' not found");
        fields.push_back(index);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fields;
}

std::vector<Variant> TTable::KeyOf(const char* record, const std::vector<int>& fields) const
{
    std::vector<Variant> key;
    for (int f : fields) key.push_back(file_->GetValue(record, f));
    return key;
}

bool TTable::KeyLess(const std::vector<Variant>& a, const std::vector<Variant>& b) const
{
    for (size_t i = 0; i < a.size(); ++i)
        if (const int c = CompareValues(a[i], b[i])) return c < 0;
    return false;
}

void TTable::SortOrder()
{
    TakeWalk(std::numeric_limits<size_t>::max());
    const std::vector<int> fields = IndexFields();
    if (fields.empty()) {
        order_.BackToFileOrder(file_->RecordCount());
        return;
    }
    std::vector<uint32_t> order = order_.FileOrderList();
    std::vector<std::pair<std::vector<Variant>, uint32_t>> keyed;
    keyed.reserve(order.size());
    std::string record(file_->RecordLength(), ' ');
    for (uint32_t index : order) {
        file_->ReadRecord(index, record.data());
        keyed.emplace_back(KeyOf(record.data(), fields), index);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [this](const auto& a, const auto& b) { return KeyLess(a.first, b.first); });
    for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
    order_.SetList(std::move(order));
}

void TTable::SetIndexFieldNames(const std::string& names)
{
    if (!Active()) {
        indexFieldNames_ = names;
        return;
    }
    CheckBrowseMode();
    const TBookmark bookmark = GetBookmark();
    const std::string previous = indexFieldNames_;
    indexFieldNames_ = names;
    try {
        IndexFields();
    } catch (...) {
        indexFieldNames_ = previous;
        throw;
    }
    SortOrder();  // from file order, so equal keys keep it
    ResyncToBookmark(bookmark);
}

// Where a new or changed record goes in the order: after the records with keys not above its own.
int TTable::PlaceInOrder(uint32_t recordIndex, const char* record)
{
    const std::vector<int> fields = IndexFields();
    if (fields.empty()) return int(order_.Append(recordIndex));
    const std::vector<Variant> key = KeyOf(record, fields);
    std::string other(file_->RecordLength(), ' ');
    std::vector<uint32_t>& order = order_.List();
    auto place = std::upper_bound(order.begin(), order.end(), key, [&](const std::vector<Variant>& k, uint32_t index) {
        file_->ReadRecord(index, other.data());
        return KeyLess(k, KeyOf(other.data(), fields));
    });
    const auto inserted = order.insert(place, recordIndex);
    return int(inserted - order.begin());
}

void TTable::InternalLoadRecord(int position)
{
    currentIndex_ = order_.At(size_t(position));
    file_->ReadRecord(currentIndex_, current_.data());
}

void TTable::InternalInitRecord()
{
    buffer_ = file_->BlankRecord();
    memoEdits_.assign(file_->Fields().size(), std::nullopt);
}

void TTable::InternalEdit()
{
    // From the record as it stands: another handle of the program may have posted to it.
    file_->ReadStoredRecord(currentIndex_, current_.data());
    buffer_ = current_;
    memoEdits_.assign(file_->Fields().size(), std::nullopt);
    setFields_.assign(file_->Fields().size(), false);
}

void TTable::InternalCancel() { memoEdits_.clear(); }

int TTable::InternalPost(bool inserting)
{
    // Memo blocks go to the memo file before the record that points to them.
    for (size_t f = 0; f < memoEdits_.size(); ++f)
        if (memoEdits_[f]) {
            file_->SetValue(buffer_.data(), int(f), *memoEdits_[f]);
            if (f < setFields_.size()) setFields_[f] = true;
        }
    memoEdits_.assign(memoEdits_.size(), std::nullopt);
    buffer_[0] = ' ';
    if (inserting) {
        TakeWalk(std::numeric_limits<size_t>::max());  // the new record's place follows all others
        const uint32_t index = file_->AppendRecord(buffer_.data());
        Touch(index, buffer_.data());
        return PlaceInOrder(index, buffer_.data());
    }

    const int position = RecNo() - 1;
    const uint32_t index = order_.At(size_t(position));
    std::string stored(buffer_.size(), ' ');
    file_->ReadStoredRecord(index, stored.data());
    for (size_t f = 0; f < setFields_.size(); ++f)
        if (setFields_[f]) {
            const TDbfField& field = file_->Fields()[f];
            stored.replace(size_t(field.Offset), size_t(field.Length), buffer_, size_t(field.Offset), size_t(field.Length));
        }
    stored[0] = ' ';
    buffer_ = std::move(stored);
    setFields_.assign(setFields_.size(), false);
    file_->WriteRecord(index, buffer_.data());
    Touch(index, buffer_.data());
    if (indexFieldNames_.empty()) return position;
    order_.Erase(size_t(position));
    return PlaceInOrder(index, buffer_.data());
}

void TTable::InternalDelete(int position)
{
    const uint32_t index = order_.At(size_t(position));
    file_->SetDeleted(index, true);
    order_.Erase(size_t(position));
    Touch(index, nullptr);
}

void TTable::InternalRefresh()
{
    StopWalk();
    file_->ReloadRecordCount();
    ReadOrder();
}

int TTable::InternalBookmarkPosition(TBookmark bookmark) const
{
    // Without an index the records stand in file order, so a bookmark is found by halving: going
    // to each record of a table by bookmark stays linear.
    if (bookmark < 0 || bookmark > TBookmark(UINT32_MAX)) return -1;
    // A record the walk has not passed yet: until it has (or has ended).
    while (walk_ && uint32_t(bookmark) >= order_.Walked()) (void)InternalRecordCountUpTo(int(order_.Size()) + 1);
    return order_.PositionOf(uint32_t(bookmark), indexFieldNames_.empty());
}

Variant TTable::GetFieldData(const TField& field) const
{
    const int index = field.FieldNo() - 1;
    if (ShowsEditBuffer()) {
        if (memoEdits_[index]) return *memoEdits_[index];
        return file_->GetValue(buffer_.data(), index, State() == dsEdit ? int64_t(currentIndex_) : -1);
    }
    if (!HasCurrentRecord()) return Variant();
    return file_->GetValue(current_.data(), index, currentIndex_);
}

// A memo is told by its block number alone: reading it whole would cost what the grid's
// "(MEMO)" never shows.
bool TTable::FieldIsBlank(const TField& field) const
{
    const int index = field.FieldNo() - 1;
    const char type = file_->Fields()[index].Type;
    if (type != 'M' && type != 'm') return TDataSet::FieldIsBlank(field);
    if (ShowsEditBuffer()) {
        if (memoEdits_[index]) return memoEdits_[index]->IsNull();
        return !file_->HasMemo(buffer_.data(), index);
    }
    return !HasCurrentRecord() || !file_->HasMemo(current_.data(), index);
}

void TTable::SetFieldData(const TField& field, const Variant& value)
{
    const int index = field.FieldNo() - 1;
    const char type = file_->Fields()[index].Type;
    // Refused as the user sees the field; a memo when the control is left, as a text line is,
    // not first when the record posts.
    const bool text = type == 'C' || type == 'M' || type == 'm';
    if (text && value.Type() == TVarType::String) file_->CheckText(index, value.StringValue(), field.DisplayName());
    if (type == 'M' || type == 'm') {
        memoEdits_[index] = value;
        return;
    }
    file_->SetValue(buffer_.data(), index, value);
    if (State() == dsEdit && size_t(index) < setFields_.size()) setFields_[size_t(index)] = true;
}
