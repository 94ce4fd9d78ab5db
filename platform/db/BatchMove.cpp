#include "platform/db/BatchMove.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <unordered_map>

#include "platform/core/HeldFiles.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldFit.h"
#include "platform/db/Table.h"

bool SameExistingFile(const std::string& first, const std::string& second)
{
    std::error_code error;
    return std::filesystem::is_regular_file(first, error) && std::filesystem::is_regular_file(second, error) &&
           std::filesystem::equivalent(first, second, error);
}

void CopyFieldDefs(TDataSet& source, TFieldDefs& defs)
{
    defs.Clear();
    for (int i = 0; i < source.FieldDefs().Count(); ++i) {
        const TFieldDef& def = source.FieldDefs().Items(i);
        defs.Add(def.Name, def.DataType, def.Size).Precision = def.Precision;
    }
}

// ---- a table made anew beside its files

namespace {
std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }
}  // namespace

TStagedTable::TStagedTable(const std::string& tablePath, const std::string& companion)
    : tableName_(FileNameOf(tablePath)), companion_(companion), files_(tablePath)
{
    if (!companion_.empty()) files_.PathOf(FileNameOf(companion_));  // the table layer makes it beside the table
}

void TStagedTable::Commit()
{
    if (companion_.empty()) return files_.Commit({tableName_});
    const std::string companionName = FileNameOf(companion_);
    std::error_code error;
    const bool madeCompanion = std::filesystem::exists(files_.PathOf(companionName), error);
    if (!madeCompanion) RefuseHeldFile(companion_, companion_);
    // A former table's memos go with it, as one step of the set.
    const bool oldCompanion = !madeCompanion && std::filesystem::exists(companion_, error);
    files_.Commit({companionName, tableName_}, oldCompanion ? std::vector<std::string>{companionName} : std::vector<std::string>{});
}

void CommitStaged(std::optional<TStagedTable>& staged)
{
    const TScopeGuard dropped([&staged] { staged.reset(); });  // committed or not, it is done
    try {
        staged->Commit();
    } catch (const EFileWriteError& e) {
        DatabaseError(e.Message());
    }
}

// ---- a dBase table as destination

TDataSet& TTableDestination::DataSet() { return table_; }

std::string TTableDestination::KeyFieldNames() const { return table_.IndexFieldNames(); }

void TTableDestination::Recreate(TDataSet& source)
{
    table_.Close();
    RestoreNames();
    const std::string path = table_.FilePath();
    // Its records would be taken away from the program that writes it.
    if (TDbfFile::WrittenElsewhere(path))
        throw ETableInUse("The table " + path + " is in use by another program; it cannot be made anew while that program has it open.");
    try {
        staged_.emplace(path, TDbfFile::MemoPathFor(path, false));
    } catch (const EFileWriteError& e) {
        DatabaseError("Cannot write table file '" + path + "': " + e.Reason);
    }
    databaseName_ = table_.DatabaseName();
    tableName_ = table_.TableName();
    table_.SetDatabaseName("");
    table_.SetTableName(staged_->Path());
    RecreateWithFieldsOf(table_, source);
}

void TTableDestination::RestoreNames()
{
    if (!staged_) return;
    table_.Close();
    table_.SetDatabaseName(databaseName_);
    table_.SetTableName(tableName_);
}

void TTableDestination::CommitRecreate()
{
    if (!staged_) return;
    RestoreNames();
    const std::string path = table_.FilePath();
    if (TDbfFile::WrittenElsewhere(path)) {
        staged_.reset();
        throw ETableInUse("The table " + path + " is in use by another program; it cannot be made anew while that program has it open.");
    }
    CommitStaged(staged_);
}

bool TTableDestination::DiscardRecreate()
{
    if (!staged_) return false;
    RestoreNames();
    staged_.reset();
    return true;
}

bool TTableDestination::IsSameAs(const TDataSet& source) const
{
    const auto* table = dynamic_cast<const TTable*>(&source);
    return table && SameExistingFile(table->FilePath(), table_.FilePath());
}

void TTableDestination::BeginAppends() { table_.BeginAppendBatch(); }

void TTableDestination::EndAppends() { table_.EndAppendBatch(); }

void TTableDestination::CancelAppends() { table_.CancelAppendBatch(); }

// ---- the move

namespace {

std::string KeyPart(const Variant& value)
{
    char number[40];
    switch (value.Type()) {
    case TVarType::Null: return "0";
    case TVarType::String: return "S" + value.StringValue();
    case TVarType::Boolean: return value.BooleanValue() ? "BT" : "BF";
    case TVarType::Float:
        if (!value.Digits().empty()) return "D" + value.Digits();  // two such keys may share a double
        [[fallthrough]];
    default: std::snprintf(number, sizeof number, "N%.17g", value.FloatValue()); return number;
    }
}

std::vector<std::string> KeyFieldNames(const std::string& names)
{
    std::vector<std::string> list;
    for (size_t start = 0;;) {
        const size_t end = names.find(';', start);
        list.push_back(Trim(names.substr(start, end - start)));
        if (end == std::string::npos) return list;
        start = end + 1;
    }
}

// A step of the move that ends once: through Finish on success, where a failure reaches the
// caller, else in the destructor, when the error that stopped the move is already on its way.
class EndsOnce {
public:
    explicit EndsOnce(std::function<void()> end) : end_(std::move(end)) {}
    ~EndsOnce()
    {
        try {
            Finish();
        } catch (...) {
            // the error that stopped the move is already on its way
        }
    }
    EndsOnce(const EndsOnce&) = delete;
    EndsOnce& operator=(const EndsOnce&) = delete;

    void Finish()
    {
        if (!end_) return;
        const std::function<void()> end = std::move(end_);
        end_ = nullptr;
        end();
    }

private:
    std::function<void()> end_;
};

// Opens a dataset for the move and closes it again afterwards when it was closed before.
// Closing may write the records (a text table), so it is a step that ends once.
EndsOnce OpenedForMove(TDataSet& dataSet)
{
    const bool wasActive = dataSet.Active();
    dataSet.Open();
    dataSet.DisableControls();
    return EndsOnce([&dataSet, wasActive] {
        dataSet.EnableControls();
        if (!wasActive) dataSet.Close();
    });
}

// The destination's appends of one move go out together. Records appended before a failure are
// written too, unless the move is all or nothing: then they are taken back.
class BatchedAppends {
public:
    BatchedAppends(TBatchDestination& destination, bool allOrNothing) : destination_(destination), takeBack_(allOrNothing)
    {
        destination_.BeginAppends();
    }
    ~BatchedAppends()
    {
        if (!open_) return;
        try {
            takeBack_ ? destination_.CancelAppends() : destination_.EndAppends();
        } catch (...) {
            // the error that stopped the move is already on its way
        }
    }
    BatchedAppends(const BatchedAppends&) = delete;
    BatchedAppends& operator=(const BatchedAppends&) = delete;

    void Finish()
    {
        open_ = false;
        destination_.EndAppends();
    }
    void TakeBack()
    {
        open_ = false;
        destination_.CancelAppends();
    }

private:
    TBatchDestination& destination_;
    bool takeBack_;
    bool open_ = true;
};

}  // namespace

struct TBatchMove::Run {
    TBatchMove& move;
    TDataSet& source;
    TDataSet& destination;
    std::vector<std::pair<TField*, TField*>> columns;  // source field, destination field
    std::vector<std::pair<TField*, TField*>> key;
    std::unordered_map<std::string, TBookmark> keyed;  // destination records by key

    Run(TBatchMove& m, TDataSet& s, TDataSet& d) : move(m), source(s), destination(d) {}

    void MatchColumns()
    {
        for (int i = 0; i < destination.FieldCount(); ++i) {
            TField& target = destination.Fields().Fields(i);
            if (TField* from = source.FindField(target.FieldName())) columns.emplace_back(from, &target);
        }
    }

    // Records that take no value of the source would be empty rows, not the source's records.
    void RefuseWithoutColumns() const
    {
        if (!columns.empty() || destination.FieldCount() == 0 || source.FieldCount() == 0) return;
        auto names = [](TDataSet& dataSet) {
            std::string list;
            for (int i = 0; i < dataSet.FieldCount(); ++i) list += (i ? ", " : "") + dataSet.Fields().Fields(i).FieldName();
            return list;
        };
        DatabaseError("No column of the destination (" + names(destination) + ") has the name of a field of the source (" +
                      names(source) + "); nothing was written.");
    }

    void MatchKey(const std::string& names)
    {
        if (names.empty()) DatabaseError("This batch move mode needs an index on the destination");
        for (const std::string& name : KeyFieldNames(names)) {
            TField* from = source.FindField(name);
            if (!from) DatabaseError("Key field '" + name + "' of the destination is missing in the source");
            key.emplace_back(from, &destination.FieldByName(name));
        }
        for (destination.First(); !destination.Eof(); destination.Next()) keyed[DestinationKey()] = destination.GetBookmark();
    }

    std::string DestinationKey() const
    {
        std::string text;
        for (const auto& [from, target] : key) text += KeyPart(target->Value()) + '\x1f';
        return text;
    }

    // The source record's key as the destination stores it; "" when it cannot be stored there.
    std::string SourceKey() const
    {
        std::string text;
        try {
            for (const auto& [from, target] : key) text += KeyPart(target->Convert(from->Value())) + '\x1f';
        } catch (const Exception&) {
            return "";
        }
        return text;
    }

    // Every value the move would set, tried against its field before anything is written: a
    // move that stops at a problem is refused whole, naming each field and its records.
    void CheckFit()
    {
        TFitReport report;
        int record = 0;
        for (source.First(); !source.Eof(); source.Next()) {
            ++record;
            for (const auto& [from, target] : columns) report.Check(*target, from->Value(), record);
        }
        if (!report.Empty()) DatabaseError(report.Text());
    }

    void CopyFields()
    {
        for (const auto& [from, target] : columns) target->SetValue(from->Value());
    }

    bool MoveRecord(TBatchMode mode)
    {
        const std::string sourceKey = mode == batAppend || mode == batCopy ? "" : SourceKey();
        const auto found = keyed.find(sourceKey);
        const bool exists = !sourceKey.empty() && found != keyed.end();
        if (mode == batDelete || mode == batUpdate || (mode == batAppendUpdate && exists)) {
            if (!exists) return false;
            destination.GotoBookmark(found->second);
            if (mode == batDelete) {
                destination.Delete();
                keyed.erase(found);
                return true;
            }
            destination.Edit();
        } else {
            destination.Append();
        }
        CopyFields();
        if (move.OnValuesSet) move.OnValuesSet(destination);
        destination.Post();
        if (mode == batAppendUpdate && !exists) keyed[sourceKey] = destination.GetBookmark();
        return true;
    }

    // Answers false when OnProgress stopped the move.
    bool MoveAll(TBatchMode mode)
    {
        const int total = move.OnProgress ? source.RecordCount() : 0;
        int done = 0;
        for (source.First(); !source.Eof(); source.Next()) {
            try {
                move.movedCount_ += MoveRecord(mode);
            } catch (const Exception&) {
                destination.Cancel();
                if (move.AbortOnProblem) throw;
                ++move.problemCount_;
            }
            if (move.OnProgress && !move.OnProgress(++done, total)) return false;
        }
        return true;
    }
};

void TBatchMove::SetDestination(TTable* table)
{
    destination_ = table ? std::make_unique<TTableDestination>(*table) : nullptr;
}

void TBatchMove::Execute()
{
    if (!Source || !destination_) DatabaseError("A batch move needs a source and a destination");
    movedCount_ = problemCount_ = 0;
    stopped_ = false;
    EndsOnce source = OpenedForMove(*Source);
    const bool copy = Mode == batCopy;
    if (copy && destination_->IsSameAs(*Source)) DatabaseError("A table cannot be copied onto itself");
    if (!copy) destination_->CheckWritable();
    // Ends after the destination is closed: the copy's files go only once nothing has them open.
    EndsOnce recreated([this, copy] {
        if (copy) destination_->DiscardRecreate();
    });
    if (copy) destination_->Recreate(*Source);
    EndsOnce destination = OpenedForMove(destination_->DataSet());
    Run run(*this, *Source, destination_->DataSet());
    run.MatchColumns();
    if (Mode != batCopy && Mode != batDelete) run.RefuseWithoutColumns();
    if (Mode != batAppend && Mode != batCopy) run.MatchKey(destination_->KeyFieldNames());
    if (AbortOnProblem && Mode != batDelete && Mode != batCopy) run.CheckFit();
    BatchedAppends appends(*destination_, AllOrNothing);
    stopped_ = !run.MoveAll(Mode);
    if (stopped_ && AllOrNothing) {
        appends.TakeBack();
        movedCount_ = 0;
    } else {
        appends.Finish();
    }
    destination.Finish();
    if (copy && stopped_) {
        if (destination_->DiscardRecreate()) movedCount_ = 0;
    } else if (copy) {
        destination_->CommitRecreate();
    }
    recreated.Finish();
    source.Finish();
}
