#pragma once
// Batch moves: records of a source dataset into a destination, columns matched by name.
//   batAppend        appends every source record;
//   batUpdate        replaces the destination record with the same key, skips the others;
//   batAppendUpdate  replaces where the key exists, appends otherwise;
//   batDelete        deletes the destination records whose key a source record has;
//   batCopy          creates the destination anew with the source's fields, then appends; a
//                    file destination is made beside its files and put in their place only when
//                    every record is in, so a copy that fails, stops or is killed midway leaves
//                    the old files whole.
// The key is the destination's index fields (IndexFieldNames of a table).
// A record the destination refuses (a value that does not fit) is a problem: with
// AbortOnProblem the move stops with the error, else the record is skipped and counted.
// OnProgress hears of every record and may stop the move. A move that is AllOrNothing takes back
// the records it appended when it stops, by a problem or by OnProgress.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/SafeFile.h"
#include "platform/db/DataSet.h"

class TTable;

enum TBatchMode { batAppend, batUpdate, batAppendUpdate, batDelete, batCopy };

// The modes as the copy commands offer them: their choice list and the mode of each choice.
inline constexpr const char* kCopyModeItems = "Append;Update;\"Append and Update\";Copy;Delete";
inline constexpr TBatchMode kCopyModes[] = {batAppend, batUpdate, batAppendUpdate, batCopy, batDelete};
inline constexpr int kCopyModeDefault = 3;  // Copy

// What a batch move needs of its destination besides its records, so that kinds of
// destination other than dBase tables can be added.
class TBatchDestination {
public:
    virtual ~TBatchDestination() = default;
    virtual TDataSet& DataSet() = 0;
    virtual std::string KeyFieldNames() const = 0;             // ';'-separated; "" when unindexed
    virtual void Recreate(TDataSet& source) = 0;              // empty, with the source's fields; closed
    // After the copy's records are in and the dataset is closed: what Recreate made takes the
    // place of the destination's files. Without it (a failure, a stop) DiscardRecreate drops what
    // Recreate made and answers whether the copy's records went with it.
    virtual void CommitRecreate() {}
    virtual bool DiscardRecreate() { return false; }
    virtual bool IsSameAs(const TDataSet& source) const = 0;  // the source's own records
    // Raises when the destination's file may not be written at all, before its records are read.
    virtual void CheckWritable() const {}
    // Around the move's records: a destination may write its appends together.
    virtual void BeginAppends() {}
    virtual void EndAppends() {}
    // Instead of EndAppends, for a move that stopped: the appends since BeginAppends leave the
    // destination again. A destination that cannot keeps them.
    virtual void CancelAppends() { EndAppends(); }
};

// The source's field definitions into a destination's, for a copy that creates it anew.
void CopyFieldDefs(TDataSet& source, TFieldDefs& defs);

// For IsSameAs: both paths name one existing file (through links or other spellings, too).
bool SameExistingFile(const std::string& first, const std::string& second);

// A copy's table file and its memo or blob file made anew under their own names in a temporary
// folder beside them (TStagedFiles); Commit puts them in place, the memo or blob file first (an
// old one the copy has none of goes), while a copy not committed leaves the old files whole.
class TStagedTable {
public:
    // companion: the path of the table's memo or blob file, or "" for a table of one file.
    TStagedTable(const std::string& tablePath, const std::string& companion);
    std::string Path() const { return files_.PathOf(tableName_); }  // where the copy is made
    void Commit();

private:
    std::string tableName_;
    std::string companion_;
    TStagedFiles files_;
};

// Commits a destination's staged copy and lets it go, committed or not; a failure raises
// EDatabaseError naming the file.
void CommitStaged(std::optional<TStagedTable>& staged);

// Recreate for a destination that makes its storage from FieldDefs with CreateTable.
template <class TableKind>
void RecreateWithFieldsOf(TableKind& table, TDataSet& source)
{
    table.Close();
    CopyFieldDefs(source, table.FieldDefs());
    table.CreateTable();
}

// A dBase table as destination.
class TTableDestination : public TBatchDestination {
public:
    explicit TTableDestination(TTable& table) : table_(table) {}
    TDataSet& DataSet() override;
    std::string KeyFieldNames() const override;
    void Recreate(TDataSet& source) override;
    bool IsSameAs(const TDataSet& source) const override;
    void CommitRecreate() override;
    bool DiscardRecreate() override;
    void BeginAppends() override;
    void EndAppends() override;
    void CancelAppends() override;

private:
    void RestoreNames();
    TTable& table_;
    std::optional<TStagedTable> staged_;
    std::string databaseName_, tableName_;  // the table's names while it points at the copy
};

class TBatchMove : public TObject {
public:
    std::string ClassName() const override { return "TBatchMove"; }

    TDataSet* Source = nullptr;
    void SetDestination(TTable* table);
    void SetDestination(std::unique_ptr<TBatchDestination> destination) { destination_ = std::move(destination); }
    TBatchMode Mode = batAppend;
    bool AbortOnProblem = true;
    bool AllOrNothing = false;
    // After each source record: the records done and the source's record count; false stops the move.
    std::function<bool(int done, int total)> OnProgress;
    // With the destination's record holding the source's values, before it is posted: a last
    // say on them (a key the destination already has).
    std::function<void(TDataSet& destination)> OnValuesSet;

    void Execute();
    int MovedCount() const { return movedCount_; }      // records appended, changed or deleted
    int ProblemCount() const { return problemCount_; }  // records skipped as problems
    bool Stopped() const { return stopped_; }           // by OnProgress

private:
    struct Run;
    std::unique_ptr<TBatchDestination> destination_;
    int movedCount_ = 0;
    int problemCount_ = 0;
    bool stopped_ = false;
};
