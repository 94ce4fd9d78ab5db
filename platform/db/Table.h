#pragma once
// A dataset on one dBase table file. TableName is a path, or a bare name looked up in the
// folder of the database named by DatabaseName; ".dbf" is added when the name has no extension.
// Deleted records are hidden; IndexFieldNames ("A;B") orders the records by those fields.
//
// Open reads the first records only (a few megabytes) and leaves the rest to a walk on a thread
// of its own, which finds the deleted records, the largest ID and the unreadable values while the
// user works; Close and Refresh end it first. Every position the dataset hands out is final (no
// deleted record is ever shown): moving among the records waits only for the walk to pass them,
// and what needs them all (the record count, the last record, a new record) waits for its end.
// What it found is taken over on the owner's thread only. An index order is walked whole at once.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/DbfFile.h"

class TTable : public TDataSet {
public:
    TTable() = default;
    ~TTable() override;
    std::string ClassName() const override { return "TTable"; }

    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const std::string& name);
    const std::string& TableName() const { return tableName_; }
    void SetTableName(const std::string& name);
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const std::string& names);  // re-orders an open table
    bool ReadOnly = false;
    TDbfOtherWriters OtherWriters = TDbfOtherWriters::Refuse;  // opening while another program writes
    bool InUseElsewhere() const { return file_ && file_->InUseElsewhere(); }
    std::string CountNote() const { return file_ ? file_->CountNote() : std::string(); }  // see TDbfFile
    // What the program tells the user, once, of number and date fields whose bytes hold no such
    // value and read as empty (the first few records and fields, and the count); "" when none.
    // Found by the walk over the records at Open and Refresh: "" until it ends (AfterWalk).
    const std::string& UnreadableNote() const { return unreadableNote_; }
    // Told on the owner's thread when a walk that Open or Refresh left to the background has
    // ended (through the post SetWalkEndPost gives, else when the table is next used).
    TDataSetNotifyEvent AfterWalk;
    // How a walk's thread asks the owner's thread to take over what it found: the program's
    // start-up gives its event loop's queue (which runs it later, never at once), before any
    // table opens.
    static void SetWalkEndPost(std::function<void(std::function<void()>)> post);
    // For tests: the bytes of records Open reads itself, the bytes the walk reads at a time, and
    // a call the walk's thread makes before each read (0 and none: as the program has them).
    struct TWalkSeam {
        size_t OpenBytes = 0;
        size_t RunBytes = 0;
        std::function<void()> BeforeRun;
    };
    static void SetWalkSeam(TWalkSeam seam);
    std::string MemoNote() const { return file_ ? file_->MemoNote() : std::string(); }    // see TDbfFile
    int TableLevel = 4;  // of new tables: 3 dBase III memos, 4 dBase IV memos

    std::string FilePath() const;  // the resolved table file
    bool Exists() const;
    void CreateTable();  // a new, empty table file from FieldDefs (replaces an existing one)
    bool CanModify() const override;
    // The largest value of a number field over the visible records; none when no record holds one.
    // One walk over the file in large reads.
    std::optional<double> LargestNumber(const std::string& fieldName);
    // A number field whose largest value the walk over the records at Open and Refresh finds on
    // the way, so a large table is not walked again for it; the table's own posts keep it.
    // LargestNumberFound waits for the walk's end; it answers false when the table has no such
    // number field, or when a change since may have lowered it (the record that held it was
    // deleted or changed), so that LargestNumber walks the table again.
    std::string LargestNumberField;
    bool LargestNumberFound(std::optional<double>& largest);
    // Why the open table takes no change although its files could be written: another program
    // writes it, or no lock can be taken there; "" otherwise.
    std::string ReadOnlyReason() const;
    std::string ReadOnlyCause() const override;
    // Records appended between these two (an import, a batch move) reach the file together, in
    // one write with one count update (in steps of a few megabytes); the table shows them at once.
    // A single post outside a batch is written at once. Closing ends the batch.
    void BeginAppendBatch();
    void EndAppendBatch();
    // Instead of EndAppendBatch: the records appended since BeginAppendBatch leave the table and
    // its files again, so the table is as it was before the batch.
    void CancelAppendBatch();

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    int InternalRecordCount() const override;
    int InternalRecordCountUpTo(int wanted) const override;
    void InternalLoadRecord(int position) override;
    void InternalInitRecord() override;
    void InternalEdit() override;
    void InternalCancel() override;
    int InternalPost(bool inserting) override;
    void InternalDelete(int position) override;
    void InternalRefresh() override;
    TBookmark InternalBookmark(int position) const override { return order_.At(size_t(position)); }
    int InternalBookmarkPosition(TBookmark bookmark) const override;
    Variant GetFieldData(const TField& field) const override;
    bool FieldIsBlank(const TField& field) const override;
    void SetFieldData(const TField& field, const Variant& value) override;

private:
    // The visible records' file indexes in the table's order. In file order it keeps only the
    // deleted ones below a record count, so a table of tens of millions of records costs what
    // its deletions cost; an index order keeps the whole list.
    class TRecordOrder {
    public:
        void SetFileOrder(uint32_t records, std::vector<uint32_t> deleted);
        void SetList(std::vector<uint32_t> list);
        void BackToFileOrder(uint32_t records);  // the records below the count not in the list are the deleted
        std::vector<uint32_t> FileOrderList() const;  // the visible indexes in file order
        std::vector<uint32_t>& List() { return list_; }
        size_t Size() const { return isList_ ? list_.size() : records_ - deleted_.size(); }
        uint32_t At(size_t position) const;
        int PositionOf(uint32_t index, bool sortedList) const;  // -1 when the record is not in it
        size_t Append(uint32_t index);  // a record appended to the file; its position
        // In file order: the records below records have been walked, with these deleted (ascending, all at or above the count before).
        void AddWalked(uint32_t records, const std::vector<uint32_t>& deleted);
        uint32_t Walked() const { return records_; }
        void Erase(size_t position);
        void DropFrom(uint32_t count);  // the records at or above count leave
        void Clear() { SetFileOrder(0, {}); }

    private:
        bool isList_ = false;
        std::vector<uint32_t> list_;
        uint32_t records_ = 0;
        std::vector<uint32_t> deleted_;  // ascending, below records_
    };

    template <class Visit>
    void ForEachRecord(Visit visit, bool skipZeros, uint32_t first = 0, uint32_t end = UINT32_MAX);
    bool ZerosHoldNoNumber(int field) const;
    class TRecordLook;
    struct TWalk;
    void StartWalk(uint32_t first, TRecordLook look);
    bool TakeWalk(size_t wanted);  // takes over what the walk found; waits until wanted records are known or it ended
    void StopWalk();
    void TakeLook(const TRecordLook& look);
    void Touch(uint32_t index, const char* record);
    void RefuseTooManyRecords() const;
    void DefineFields(const TDbfFile& file);
    void ReadOrder();
    void SortOrder();
    std::vector<int> IndexFields() const;
    bool KeyLess(const std::vector<Variant>& a, const std::vector<Variant>& b) const;
    std::vector<Variant> KeyOf(const char* record, const std::vector<int>& fields) const;
    int PlaceInOrder(uint32_t recordIndex, const char* record);
    bool Editing() const { return State() == dsEdit || State() == dsInsert; }

    std::string databaseName_;
    std::string tableName_;
    std::string indexFieldNames_;
    std::unique_ptr<TDbfFile> file_;
    std::optional<TDbfFile::TAppendMark> batchStart_;  // where the outermost append batch began
    TRecordOrder order_;
    std::shared_ptr<TWalk> walk_;  // while a walk runs
    uint64_t walkNumber_ = 0;      // of the last walk begun or stopped
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // a walk's end posted to the owner's thread asks it
    std::string unreadableNote_;
    // The largest value of LargestNumberField over the visible records, and a record holding it,
    // while known; the changes made while the walk runs, which it then replays.
    std::optional<double> largestFound_;
    uint32_t largestIndex_ = 0;
    bool largestKnown_ = false;
    struct TChange {
        uint32_t Index;
        std::optional<double> Value;  // none: deleted, or no number
        bool Deleted;
    };
    std::vector<TChange> changesWhileWalking_;
    void ApplyChange(const TChange& change);
    std::string current_;           // the current record's bytes
    uint32_t currentIndex_ = 0;     // its index in the file
    std::string buffer_;            // the edit buffer
    std::vector<std::optional<Variant>> memoEdits_;  // memo values set in the edit buffer
    // The fields an edit set: its post writes them over the record as it then stands in the file,
    // so what another handle of the program posted to the other fields meanwhile stays.
    std::vector<bool> setFields_;
};
