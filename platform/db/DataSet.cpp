/*
 * Keeps the cursor, the browse/edit/insert state and the field access that every kind of dataset
 * shares, and leaves the records themselves to the Internal* operations of the derived class.
 * Moves go through GoTo, which stores the 0-based position and loads that record, while Resync
 * repairs position and end flags after records changed. An edit runs from Edit or BeginInsert
 * through SetFieldValue to Post or Cancel, and navigation first calls CheckBrowseMode, which
 * settles a pending edit. DataEvent carries each change to the attached data sources, or holds it
 * back while controls are disabled. Where possible the code asks InternalRecordCountUpTo for just
 * enough records instead of the full count.
 */
#include "platform/db/DataSet.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"

namespace {
// How many records a position needs before it (and n more), for the count a source knows.
int CountThrough(long long position, int more = 0) { return int(std::clamp(position + 1 + more, 1LL, (long long)INT_MAX)); }
}  // namespace

TDataSet::TDataSet() : fieldDefs_(this) {}

TDataSet::~TDataSet()
{
    // Loops over a copy, so the list may change while the sources are being detached.
    for (TDataSource* source : std::vector<TDataSource*>(dataSources_)) source->SetDataSet(nullptr);
}

void TDataSet::Fire(const TDataSetNotifyEvent& event, TDataSet& dataSet)
{
    if (event) event(dataSet);
}

void TDataSet::CheckActive() const
{
    if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const
{
    if (Active()) DatabaseError("Cannot perform this operation on an open dataset");
}

void TDataSet::CheckCanModify() const
{
    if (CanModify()) return;
    const std::string cause = ReadOnlyCause();
    DatabaseError("Cannot modify a read-only dataset" + (cause.empty() ? std::string() : ": " + cause));
}

std::string TDataSet::FileReadOnlyCause(const std::string& what, const std::string& path)
{
    // errno is read only after access has failed. A missing file counts as no cause, so the answer
    // is empty then too.
    if (path.empty() || ::access(path.c_str(), W_OK) == 0 || errno == ENOENT) return "";
    return what + " " + path + (errno == EROFS ? " is on a read-only file system" : " is a read-only file");
}

// ---- state and notifications

void TDataSet::SetState(TDataSetState state)
{
    if (state_ == state) return;
    state_ = state;
    modified_ = false;
    DataEvent(deUpdateState);
}

void TDataSet::DataEvent(TDataEvent event, TField* field)
{
    // While disabled, events are dropped, deUpdateRecord included. Only a close or a layout change
    // leaves a trace, as the deLayoutChange that EnableControls sends later.
    if (disableCount_ > 0) {
        if ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange) enableEvent_ = deLayoutChange;
        return;
    }
    for (TDataSource* source : std::vector<TDataSource*>(dataSources_)) source->DataEvent(event, field);
}

void TDataSet::DisableControls()
{
    if (disableCount_++ == 0) {
        disabledState_ = state_;
        enableEvent_ = deDataSetChange;
    }
}

void TDataSet::EnableControls()
{
    // An unmatched call does nothing, and of nested calls only the outermost reports. A dataset
    // closed and reopened meanwhile is back in its old state, so no deUpdateState goes out, but
    // the remembered deLayoutChange still does.
    if (disableCount_ == 0 || --disableCount_ > 0) return;
    if (state_ != disabledState_) DataEvent(deUpdateState);
    if (state_ != dsInactive || enableEvent_ == deLayoutChange) DataEvent(enableEvent_);
}

// ---- opening

void TDataSet::SetActive(bool active)
{
    if (active == Active()) return;
    if (active) {
        // The cursor is opened before the state changes, so a failed open leaves the dataset
        // inactive. Closing goes the other way: the sources hear of dsInactive while the fields
        // still exist.
        OpenCursor();
        SetState(dsBrowse);
        Fire(AfterOpen, *this);
        if (!IsEmpty()) Fire(AfterScroll, *this);
        return;
    }
    SetState(dsInactive);
    CloseCursor();
    Fire(AfterClose, *this);
}

void TDataSet::OpenCursor()
{
    InternalOpen();
    // From here the source is open, so a failure to create the fields must close it again. A throw
    // from InternalOpen itself goes out without InternalClose.
    try {
        fields_.Create(this, fieldDefs_);
    } catch (...) {
        InternalClose();
        throw;
    }
    position_ = -1;
    bof_ = true;
    eof_ = InternalRecordCountUpTo(1) == 0;
    if (!eof_) GoTo(0);
}

void TDataSet::CloseCursor()
{
    InternalClose();
    fields_.Clear();
    position_ = -1;
    bof_ = eof_ = true;
}

void TDataSet::UpdateFieldDefs()
{
    if (!Active()) InternalInitFieldDefs();
}

void TDataSet::GetFieldNames(TStringList& list)
{
    if (Active()) return fields_.GetFieldNames(list);
    UpdateFieldDefs();
    list.Clear();
    for (int i = 0; i < fieldDefs_.Count(); ++i) list.Add(fieldDefs_.Items(i).Name);
}

// ---- navigation

bool TDataSet::IsEmpty() const
{
    CheckActive();
    // A record being inserted counts, even when none is stored yet.
    return InternalRecordCountUpTo(1) == 0 && state_ != dsInsert;
}

int TDataSet::RecordCount() const
{
    CheckActive();
    return InternalRecordCount();
}

int TDataSet::RecNo() const
{
    CheckActive();
    return state_ == dsInsert || position_ < 0 ? -1 : position_ + 1;
}

void TDataSet::GoTo(int position)
{
    position_ = position;
    if (position_ >= 0) InternalLoadRecord(position_);
}

// Puts the cursor on a record after the records changed under it and tells the controls.
void TDataSet::Resync(int position)
{
    // Asks for one record past the position to learn whether it is the last. For position 4 it
    // wants 6: an answer of 5 means the last record, 6 or more means others follow, and 3 clamps
    // the cursor to position 2. The flags are only kept or cleared here unless the dataset is
    // empty, so callers reset them first where the cursor counts as newly placed.
    const int count = InternalRecordCountUpTo(CountThrough(std::max(position, 0), 1));  // and whether it is the last
    GoTo(count == 0 ? -1 : std::clamp(position, 0, count - 1));
    bof_ = count == 0 ? true : bof_ && position_ == 0;
    eof_ = count == 0 ? true : eof_ && position_ == count - 1;
    DataEvent(deDataSetChange);
}

void TDataSet::First()
{
    CheckBrowseMode();
    Fire(BeforeScroll, *this);
    GoTo(InternalRecordCountUpTo(1) > 0 ? 0 : -1);
    bof_ = true;
    eof_ = position_ < 0;
    DataEvent(deDataSetChange);
    Fire(AfterScroll, *this);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    Fire(BeforeScroll, *this);
    // The last position needs the full count; with no records this gives -1, which loads nothing.
    GoTo(InternalRecordCount() - 1);
    eof_ = true;
    bof_ = position_ < 0;
    DataEvent(deDataSetChange);
    Fire(AfterScroll, *this);
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    Fire(BeforeScroll, *this);
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
    // The sum is made in long long so that a large distance cannot overflow. From position 3 of 5
    // records, a distance of 4 gives target 7, cut to 4 with eof_ set, and the result is 1. On the
    // last record Next moves 0 but sets eof_, which is what ends a loop on Eof.
    long long target = (long long)position_ + distance;
    const int count = InternalRecordCountUpTo(CountThrough(target));
    bof_ = eof_ = false;
    if (target >= count) target = count - 1, eof_ = true;
    if (target < 0) target = 0, bof_ = true;
    const int moved = int(target) - position_;
    if (moved != 0) {
        GoTo(int(target));
        DataEvent(deDataSetScroll);
    }
    Fire(AfterScroll, *this);
    return moved;
}

// ---- editing

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (state_ != dsEdit && state_ != dsInsert) return;
    // Controls may still hold typed values, and putting them into the fields sets modified_, so it
    // is tested only afterwards. An untouched insert is cancelled, not stored.
    UpdateRecord();
    if (modified_) Post();
    else Cancel();
}

void TDataSet::UpdateRecord()
{
    if (state_ != dsEdit && state_ != dsInsert) DatabaseError("Dataset not in edit or insert mode");
    DataEvent(deUpdateRecord);
}

void TDataSet::Edit()
{
    if (state_ == dsEdit || state_ == dsInsert) return;
    CheckActive();
    CheckCanModify();
    if (InternalRecordCountUpTo(1) == 0) return Insert();
    // The buffer is filled before the state changes, so listeners to the new state find it ready,
    // and a failure here leaves the dataset browsing.
    InternalEdit();
    SetState(dsEdit);
    DataEvent(deRecordChange);
}

void TDataSet::BeginInsert(bool append)
{
    CheckBrowseMode();
    CheckCanModify();
    Fire(BeforeScroll, *this);
    // position_ itself stays on the old record during the insert; Cancel returns to the saved one.
    savedPosition_ = position_;
    if (append) eof_ = true;
    InternalInitRecord();
    SetState(dsInsert);
    DataEvent(deDataSetChange);
    Fire(AfterInsert, *this);
    Fire(AfterScroll, *this);
}

void TDataSet::SetFieldValue(TField& field, const Variant& value)
{
    if (state_ != dsEdit && state_ != dsInsert) DatabaseError("Dataset not in edit or insert mode");
    SetFieldData(field, value);
    modified_ = true;
    DataEvent(deFieldChange, &field);
}

void TDataSet::Post()
{
    UpdateRecord();
    // If this throws, the state is still dsEdit or dsInsert, so the record can be corrected and
    // posted again or cancelled. The returned position may differ from the old one, since a
    // changed value can move the record in the current order.
    const int position = InternalPost(state_ == dsInsert);
    bof_ = eof_ = false;
    GoTo(position);
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    Fire(AfterPost, *this);
}

void TDataSet::Cancel()
{
    if (state_ != dsEdit && state_ != dsInsert) return;
    InternalCancel();
    // Must be worked out before SetState, which overwrites the state it depends on.
    const int position = state_ == dsInsert ? savedPosition_ : position_;
    SetState(dsBrowse);
    Resync(position);
}

void TDataSet::Delete()
{
    CheckActive();
    if (state_ == dsInsert) return Cancel();
    if (InternalRecordCountUpTo(1) == 0) DatabaseError("Cannot perform this operation on an empty dataset");
    CheckCanModify();
    Fire(BeforeDelete, *this);
    Fire(BeforeScroll, *this);
    InternalDelete(position_);
    SetState(dsBrowse);
    bof_ = eof_ = false;
    // The same position now shows the record that followed the deleted one. Deleting position 4 of
    // 5 leaves 4 records, so the cursor is clamped to 3.
    Resync(position_);
    Fire(AfterDelete, *this);
    Fire(AfterScroll, *this);
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    // A bookmark is kept rather than the position, because refreshing may shift the records.
    const TBookmark bookmark = GetBookmark();
    InternalRefresh();
    ResyncToBookmark(bookmark);
}

void TDataSet::ResyncToBookmark(TBookmark bookmark)
{
    const int position = bookmark < 0 ? -1 : InternalBookmarkPosition(bookmark);
    bof_ = eof_ = false;
    // If the record is gone the cursor stays near its old position. Without a bookmark and with
    // position_ at -1, it lands on the first record, if there is one.
    Resync(position < 0 ? position_ : position);
}

void TDataSet::CloseDestroying()
{
    // Meant for a derived class's destructor: once ~TDataSet runs, virtual calls no longer reach
    // the derived InternalClose. Clearing the handlers first keeps them from being called with a
    // half-destroyed object.
    AfterOpen = AfterClose = AfterInsert = AfterPost = BeforeDelete = AfterDelete = BeforeScroll = AfterScroll = nullptr;
    try {
        Close();
    } catch (...) {
        // A destructor has nobody to report to; a close that writes (a text table) and fails
        // keeps the file it had, and must not end the program.
    }
}

// ---- bookmarks

TBookmark TDataSet::GetBookmark() const
{
    CheckActive();
    return position_ < 0 || state_ == dsInsert ? -1 : InternalBookmark(position_);
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    return Active() && bookmark >= 0 && InternalBookmarkPosition(bookmark) >= 0;
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    CheckBrowseMode();
    const int position = bookmark < 0 ? -1 : InternalBookmarkPosition(bookmark);
    if (position < 0) DatabaseError("Record not found");
    Fire(BeforeScroll, *this);
    bof_ = eof_ = false;
    GoTo(position);
    DataEvent(deDataSetChange);
    Fire(AfterScroll, *this);
}

// ---- Locate

bool TDataSet::RecordMatches(const std::vector<TField*>& fields, const std::vector<Variant>& values) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (!(GetFieldData(*fields[i]) == values[i])) return false;
    return true;
}

bool TDataSet::Locate(const std::string& keyFields, const std::vector<Variant>& values)
{
    CheckBrowseMode();
    std::vector<TField*> fields;
    for (size_t start = 0;;) {
        const size_t end = keyFields.find(';', start);
        // For "A;B" the first pass takes "A" and continues at 2; the second finds no separator and
        // takes the rest, "B".
        fields.push_back(&FieldByName(Trim(keyFields.substr(start, end - start))));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (fields.size() != values.size())
        DatabaseError("Locate needs one value for each of the fields '" + keyFields + "'");
    std::vector<Variant> wanted;
    try {
        // Converts each value as its field would, so that RecordMatches compares like with like.
        for (size_t i = 0; i < fields.size(); ++i) wanted.push_back(fields[i]->Convert(values[i]));
    } catch (const Exception&) {
        return false;  // a value the field cannot hold matches no record
    }
    Fire(BeforeScroll, *this);
    // The count is asked anew for each position, so a source that finds its records gradually has
    // to supply them only as far as the first match.
    for (int position = 0; position < InternalRecordCountUpTo(position + 1); ++position) {
        try {
            InternalLoadRecord(position);
            if (!RecordMatches(fields, wanted)) continue;
        } catch (...) {
            GoTo(position_);  // the cursor's own record again, not the one that failed
            throw;
        }
        position_ = position;
        bof_ = eof_ = false;
        DataEvent(deDataSetChange);
        Fire(AfterScroll, *this);
        return true;
    }
    // The search loaded other records without moving position_, so the cursor's own is loaded
    // again. The end flags stay as they were.
    GoTo(position_);
    return false;
}

// ---- reading a record beside the cursor

TBookmark TDataSet::BookmarkAt(int position) const
{
    CheckActive();
    if (position < 0 || position >= InternalRecordCountUpTo(CountThrough(position))) DatabaseError("Record not found");
    return InternalBookmark(position);
}

void TDataSet::ReadRecordAt(int position, const std::function<void()>& read)
{
    CheckActive();
    if (position < 0 || position >= InternalRecordCountUpTo(CountThrough(position))) DatabaseError("Record not found");
    // The cursor's own record comes back, whatever the reader did; an edit buffer is not touched.
    readingAt_ = true;
    // Set up before the load, so a load that fails is undone too. readingAt_ makes ShowsEditBuffer
    // answer false, which lets the fields show the other record during an edit.
    const TScopeGuard back([this] {
        readingAt_ = false;
        GoTo(position_);
    });
    InternalLoadRecord(position);
    read();
}
