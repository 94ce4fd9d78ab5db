/*
 * Serves one dBase file to SQLite as a virtual table, and defines the DECIMAL collation that
 * orders wide numbers by exact value. Connect opens the file and declares its columns in field
 * order, so a column number is also a field number in every later callback. A scan runs from
 * BestIndex to Filter, then alternates Column and Next until Eof, with the cursor holding the
 * bytes of the current record. Writes go through Update straight into the file, between Begin,
 * which marks where the appends start, and Commit or Rollback, which drop or replay the undo data
 * kept in DbfTable. Values cross between SQLite and the file through ResultOf on the way out and
 * VariantOf on the way in.
 */
#include "platform/db/DbfVirtualTable.h"

#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfFile.h"
#include "platform/db/SqlLexer.h"

namespace {

// SchemaOf writes this name into the column declarations and RegisterDbfModule defines it, so both
// must use the same constant.
constexpr const char* kDecimalCollation = "DECIMAL";

// The length of a field with decimals includes the point, which is not a digit. So (16,2) has 15
// places and still fits a double, while (16,0) and (17,2) have 16 and do not.
bool HoldsMoreDigitsThanADouble(int length, int decimals) { return length - (decimals > 0 ? 1 : 0) > 15; }

// The base member stands first because SQLite holds only a pointer to it, which TableOf casts back
// to the whole struct. DbfCursor follows the same rule.
struct DbfTable {
    sqlite3_vtab base{};
    std::unique_ptr<TDbfFile> file;
    // A statement's changes until it commits: where the table's appends began and each record
    // it changed in place as it was before, so a statement that fails takes them all back.
    std::optional<TDbfFile::TAppendMark> start;
    // Keyed by record index, with one image for each record however often the statement changes
    // it.
    std::map<uint32_t, std::string> before;
    std::vector<uint32_t> deleted;  // shown records it deleted: only their flags change
};

struct DbfCursor {
    sqlite3_vtab_cursor base{};
    // Filled by SkipDeleted and decoded by Column, so it must stay as it is between two moves of
    // the cursor.
    std::string record;
    uint32_t index = 0;
    uint32_t end = 0;  // one past the last record this scan visits
};

DbfTable* TableOf(sqlite3_vtab* vtab) { return reinterpret_cast<DbfTable*>(vtab); }
DbfCursor* CursorOf(sqlite3_vtab_cursor* cursor) { return reinterpret_cast<DbfCursor*>(cursor); }
TDbfFile& FileOf(sqlite3_vtab_cursor* cursor) { return *TableOf(cursor->pVtab)->file; }

// Runs a callback body; a database error becomes the statement's error message.
template <typename Body>
int Guarded(sqlite3_vtab* vtab, Body body)
{
    // SQLite calls these functions from C code, which an exception must not pass through, so it is
    // turned into a result code here.
    try {
        return body();
    } catch (const std::exception& error) {
        // SQLite frees zErrMsg with its own allocator, so an older message is released the same
        // way and the new one comes from sqlite3_mprintf. The "%s" keeps a percent sign in the
        // message from being read as a format.
        sqlite3_free(vtab->zErrMsg);
        vtab->zErrMsg = sqlite3_mprintf("%s", error.what());
        return SQLITE_ERROR;
    }
}

// A number field that can hold more digits than a double keeps (NUMERIC(20,0)): inside SQL its
// values are their decimal text, compared and ordered by value (see DbfVirtualTable.h).
bool IsWideNumber(const TDbfField& f) { return (f.Type == 'N' || f.Type == 'F') && HoldsMoreDigitsThanADouble(f.Length, f.Decimals); }

// A field of type N with length 20 and no decimals becomes its quoted name followed by NUMERIC
// TEXT(20,0) COLLATE DECIMAL. The order of the columns must stay that of Fields(), since Column
// and FillRecord use the column number as the field index.
std::string SchemaOf(const TDbfFile& file)
{
    std::string schema = "CREATE TABLE x(";
    for (size_t i = 0; i < file.Fields().size(); ++i) {
        const TDbfField& f = file.Fields()[i];
        if (i > 0) schema += ", ";
        schema += SqlQuotedName(f.Name) + " " + DeclaredTypeOfField(f.Type, f.Length, f.Decimals);
        if (IsWideNumber(f)) schema += " COLLATE " + std::string(kDecimalCollation);
    }
    return schema + ")";
}

// Serves both xCreate and xConnect. The path is read from the shared context at the moment of the
// call, so PendingPath must already name the right file.
int Connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** error)
{
    auto* context = static_cast<TDbfModuleContext*>(aux);
    auto table = std::make_unique<DbfTable>();
    // Guarded cannot be used yet because there is no sqlite3_vtab to carry a message, so the text
    // goes out through the error argument.
    try {
        const std::string& path = context->PendingPath;
        // A table another program writes is still read; a change to it is refused by name.
        table->file = std::make_unique<TDbfFile>(path, ::access(path.c_str(), W_OK) != 0, TDbfOtherWriters::ReadOnly);
    } catch (const std::exception& e) {
        *error = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    const int rc = sqlite3_declare_vtab(db, SchemaOf(*table->file).c_str());
    // On failure the unique_ptr still owns the table and frees it; ownership passes to SQLite only
    // with the release below, and ends in Disconnect.
    if (rc != SQLITE_OK) return rc;
    *out = &table.release()->base;
    return SQLITE_OK;
}

// Also serves xDestroy, so DROP TABLE does no more here than closing the connection does: it frees
// the DbfTable and the TDbfFile it owns.
int Disconnect(sqlite3_vtab* vtab)
{
    delete TableOf(vtab);
    return SQLITE_OK;
}

// A rowid equality is a direct record read; anything else scans the file.
int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info)
{
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        // Column -1 is the rowid. A constraint that is not usable has no value yet in the join
        // order being weighed, so it cannot be passed to Filter.
        if (c.usable && c.iColumn == -1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            // Position 1 delivers the compared value to Filter as argv[0].
            info->aConstraintUsage[i].argvIndex = 1;
            // SQLite may skip its own test of the equality, so Filter has to give no row at all
            // when the value matches no record.
            info->aConstraintUsage[i].omit = 1;
            // This number is the only sign Filter gets that a single record is wanted; a full scan
            // leaves it at 0.
            info->idxNum = 1;
            info->estimatedCost = 1;
            info->estimatedRows = 1;
            info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
            return SQLITE_OK;
        }
    }
    const double rows = TableOf(vtab)->file->RecordCount();
    // The added 10 keeps a scan dearer than the direct read's cost of 1, even for an empty table.
    info->estimatedCost = rows + 10;
    info->estimatedRows = (sqlite3_int64)rows + 1;
    return SQLITE_OK;
}

// SQLite sets pVtab in the base after this returns, so FileOf works on the cursor only from Filter
// on. The buffer is sized here once and reused for each record.
int Open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out)
{
    auto* cursor = new DbfCursor;
    cursor->record.assign(TableOf(vtab)->file->RecordLength(), ' ');
    *out = &cursor->base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor)
{
    delete CursorOf(cursor);
    return SQLITE_OK;
}

// Reads records from the cursor's index on until one is not deleted (or the scan ends).
void SkipDeleted(DbfCursor* cursor, TDbfFile& file)
{
    // On return the cursor either stands on a shown record whose bytes are in the buffer, or index
    // equals end and Eof reports true. Rowids are not renumbered: with record 1 deleted out of
    // three, the scan shows 0 and 2.
    for (; cursor->index < cursor->end; ++cursor->index) {
        file.ReadRecord(cursor->index, cursor->record.data());
        if (!TDbfFile::IsDeleted(cursor->record.data())) return;
    }
}

int Filter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv)
{
    return Guarded(base->pVtab, [&] {
        DbfCursor* cursor = CursorOf(base);
        TDbfFile& file = FileOf(base);
        const uint32_t count = file.ReloadRecordCount();  // another writer may have appended
        cursor->index = 0;
        // The end is fixed when the scan starts, so records appended while it runs, as by an
        // INSERT that selects from the same table, are not visited by it.
        cursor->end = count;
        if (idxNum == 1 && argc == 1) {
            const sqlite3_int64 wanted = sqlite3_value_int64(argv[0]);
            // The range is checked in 64 bits before the value is narrowed, so 4294967299 is not
            // mistaken for record 3. With 10 records, rowid 3 gives the range 3 to 4, while 12,
            // -1, NULL or 'abc' give index and end both 10, an empty scan.
            const bool valid = sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER && wanted >= 0 && wanted < count;
            cursor->index = valid ? uint32_t(wanted) : count;
            cursor->end = valid ? cursor->index + 1 : count;
        }
        // Needed for a single record too: if the wanted one is deleted, this moves index to end
        // and the scan is empty.
        SkipDeleted(cursor, file);
        return SQLITE_OK;
    });
}

int Next(sqlite3_vtab_cursor* base)
{
    return Guarded(base->pVtab, [&] {
        // Steps off the current record first, since SkipDeleted stops at once on a record that is
        // shown.
        ++CursorOf(base)->index;
        SkipDeleted(CursorOf(base), FileOf(base));
        return SQLITE_OK;
    });
}

int Eof(sqlite3_vtab_cursor* base) { return CursorOf(base)->index >= CursorOf(base)->end; }

// Year first with padded zeros makes byte order the same as date order: 2024-02-09 sorts before
// 2024-10-01.
std::string IsoDate(double date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

void ResultOf(sqlite3_context* context, const TDbfField& field, const Variant& value)
{
    switch (value.Type()) {
    case TVarType::Null: return sqlite3_result_null(context);
    // SQLITE_TRANSIENT makes SQLite copy the text at once. The Variant and the local strings below
    // are gone before SQLite reads the result.
    case TVarType::String: return sqlite3_result_text(context, value.StringValue().data(), int(value.StringValue().size()), SQLITE_TRANSIENT);
    case TVarType::Integer:
    case TVarType::Boolean: return sqlite3_result_int64(context, value.IntegerValue());
    case TVarType::Date: {
        const std::string text = IsoDate(value.FloatValue());
        return sqlite3_result_text(context, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    case TVarType::Float: {
        const double v = value.FloatValue();
        const std::string& digits = value.Digits();
        if (IsWideNumber(field)) {  // the field's text, every digit as stored
            // Stored digits are preferred; the double is turned into text only when the value
            // carries none.
            const std::string text = RoundDecimal(digits.empty() ? ShortestDecimal(v) : digits, field.Decimals);
            return sqlite3_result_text(context, text.data(), int(text.size()), SQLITE_TRANSIENT);
        }
        // Up to 19 digits a whole number is exact in SQL too.
        if (sqlite3_int64 whole = 0; !digits.empty()) {
            const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
            // The number counts as whole only if the entire text was consumed. "123.45" stops at
            // the point and goes on to the double below, as does a value beyond the 64-bit range,
            // which sets an error.
            if (error == std::errc() && stop == digits.data() + digits.size()) return sqlite3_result_int64(context, whole);
        }
        // The limit lies just under 2^53, below which each whole double converts exactly. A field
        // without decimals thus yields the integer 42 and not 42.0.
        if (field.Decimals == 0 && std::fabs(v) < 9e15 && v == std::trunc(v)) return sqlite3_result_int64(context, sqlite3_int64(v));
        return sqlite3_result_double(context, v);
    }
    }
}

int Column(sqlite3_vtab_cursor* base, sqlite3_context* context, int column)
{
    // Leaving the result unset is what makes sqlite3_value_nochange true for this column in
    // FillRecord.
    if (sqlite3_vtab_nochange(context)) return SQLITE_OK;  // an UPDATE that leaves this column alone
    return Guarded(base->pVtab, [&] {
        TDbfFile& file = FileOf(base);
        ResultOf(context, file.Fields()[column], file.GetValue(CursorOf(base)->record.data(), column, CursorOf(base)->index));
        return SQLITE_OK;
    });
}

// Record indexes count from 0, so the first record of the file has rowid 0.
int Rowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid)
{
    *rowid = CursorOf(base)->index;
    return SQLITE_OK;
}

// ---- writing

std::string TextOf(sqlite3_value* value)
{
    // The text must be fetched before its length: sqlite3_value_text may convert the value, and
    // sqlite3_value_bytes then measures the converted form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    // The explicit length keeps zero bytes inside the text, and a null pointer becomes an empty
    // string.
    return text ? std::string(text, sqlite3_value_bytes(value)) : std::string();
}

// Never returns, which lets DateOf and LogicalOf end on it without a value; Guarded passes the
// message on to the statement.
[[noreturn]] void BadValue(const TDbfField& field, const std::string& text, const char* kind)
{
    DatabaseError("'" + text + "' is not a valid " + kind + " for field " + field.Name);
}

Variant NumberOf(const TDbfField& field, sqlite3_value* value)
{
    // Whole numbers past 2^53 and long texts keep their digits; the field is text.
    auto exact = [](double number, std::string digits) {
        digits = DigitsBeyondDouble(digits, number);
        return digits.empty() ? Variant::Float(number) : Variant::Number(number, std::move(digits));
    };
    if (sqlite3_value_type(value) == SQLITE_INTEGER) {
        const sqlite3_int64 whole = sqlite3_value_int64(value);
        // The digits come from the integer itself, because the double may have lost some:
        // 9007199254740993 becomes 9007199254740992 as a double.
        return exact(double(whole), std::to_string(whole));
    }
    if (sqlite3_value_type(value) == SQLITE_FLOAT) {
        // A double past 2^53 computed from a stored value (N * 1, AVG of one) has lost the digits
        // that value had: refused, not written as digits nobody stored.
        const double number = sqlite3_value_double(value);
        // The limit is 2^53, from where neighbouring doubles are at least 2 apart. Smaller
        // numbers, and fields that are not wide, take the double as it is.
        if (IsWideNumber(field) && std::fabs(number) >= 9007199254740992.0 && std::isfinite(number)) {
            char text[32];
            const std::string shown(text, std::to_chars(text, text + sizeof text, number, std::chars_format::scientific).ptr);
            DatabaseError("Value " + shown + " for field " + field.Name +
                          " is a computed number that keeps about 16 digits: the digits of the value it came from would "
                          "change. Write the number with its digits instead.");
        }
        return Variant::Float(number);
    }
    const std::string text = Trim(TextOf(value));
    double number = 0;
    // Empty or blank text is stored as null and not refused as a bad number.
    if (text.empty()) return Variant();
    if (!TryStrToFloat(text, number, TFormatSettings::Invariant())) BadValue(field, text, "number");
    return exact(number, PlainDecimal(text, '.'));
}

Variant DateOf(const TDbfField& field, sqlite3_value* value)
{
    const std::string text = Trim(TextOf(value));
    if (text.empty()) return Variant();
    int y = 0, m = 0, d = 0;
    char rest = 0;
    TDateTime date = 0;
    // The trailing %c shows what follows the day. "2024-03-05" gives 3 parts, and "2024-03-05
    // 10:00" gives 4 with a space, so its time is dropped. A "T" in that place fails the test
    // below and leaves the text to TryStrToDate.
    const int parts = std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest);
    if ((parts == 3 || (parts == 4 && rest == ' ')) && TryEncodeDate(y, m, d, date)) return Variant::Date(date);
    if (TryStrToDate(text, date)) return Variant::Date(date);
    BadValue(field, text, "date");
}

Variant LogicalOf(const TDbfField& field, sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_INTEGER || sqlite3_value_type(value) == SQLITE_FLOAT)
        return Variant::Boolean(sqlite3_value_double(value) != 0);
    // Case and outer blanks do not matter, but only the words listed below count: the text '1' is
    // refused although the number 1 is true.
    const std::string text = UpperCase(Trim(TextOf(value)));
    if (text.empty()) return Variant();
    if (text == "T" || text == "TRUE" || text == "Y") return Variant::Boolean(true);
    if (text == "F" || text == "FALSE" || text == "N") return Variant::Boolean(false);
    BadValue(field, text, "logical value");
}

Variant VariantOf(const TDbfField& field, sqlite3_value* value)
{
    // NULL is settled before the type is looked at, so it means the same for every field type.
    if (sqlite3_value_type(value) == SQLITE_NULL) return Variant();
    switch (field.Type) {
    case 'N':
    case 'F':
    case 'I': return NumberOf(field, value);
    case 'D': return DateOf(field, value);
    case 'L': return LogicalOf(field, value);
    default: {
        std::string text = TextOf(value);
        // Empty text becomes null, so the record does not tell '' from NULL. Other text is passed
        // on untrimmed.
        return text.empty() ? Variant() : Variant::String(std::move(text));
    }
    }
}

// Puts the statement's values into a record; unchanged columns keep their bytes.
void FillRecord(TDbfFile& file, std::string& record, sqlite3_value** values)
{
    // A value that cannot be converted throws midway, which leaves only the caller's buffer half
    // filled; Update writes to the file after this has returned.
    for (size_t i = 0; i < file.Fields().size(); ++i)
        if (!sqlite3_value_nochange(values[i])) file.SetValue(record.data(), int(i), VariantOf(file.Fields()[i], values[i]));
}

// A record the statement changes for the first time, as it was (appended ones go as a whole).
void KeepBefore(DbfTable& table, uint32_t index, const std::string& record)
{
    // emplace ignores an index already present, so a second change to a record does not replace
    // its first image. Indexes from start->Records on were appended by this statement and need no
    // image, as RollBackAppends removes them.
    if (table.start && index < table.start->Records) table.before.emplace(index, record);
}

// Each statement is one transaction over every table it writes (the engine runs no others): its
// records reach the file as it goes, and a failure puts back what it changed.
int Begin(sqlite3_vtab* vtab)
{
    return Guarded(vtab, [&] {
        DbfTable& table = *TableOf(vtab);
        table.before.clear();
        table.deleted.clear();
        // Reset before AppendMark is called, so that a failure there leaves no earlier mark for
        // Rollback to act on.
        table.start.reset();
        // A read-only table gets no mark, and Rollback then has nothing to do.
        if (!table.file->ReadOnly()) table.start = table.file->AppendMark();
        return SQLITE_OK;
    });
}

int Sync(sqlite3_vtab*) { return SQLITE_OK; }  // every write is on its way to the disk already

// The records are already in the file, so committing means only forgetting how to undo them.
int Commit(sqlite3_vtab* vtab)
{
    DbfTable& table = *TableOf(vtab);
    table.start.reset();
    table.before.clear();
    table.deleted.clear();
    return SQLITE_OK;
}

int Rollback(sqlite3_vtab* vtab)
{
    return Guarded(vtab, [&] {
        DbfTable& table = *TableOf(vtab);
        if (!table.start) return SQLITE_OK;
        const TDbfFile::TAppendMark start = *table.start;
        std::map<uint32_t, std::string> before;
        std::vector<uint32_t> deleted;
        // The undo data is moved out of the table before any file work, so it is used once: if a
        // write below throws, a later Rollback finds no mark and does nothing.
        before.swap(table.before);
        deleted.swap(table.deleted);
        table.start.reset();
        TDbfFile& file = *table.file;
        file.RollBackAppends(start);
        // A delete changes only the flag, so clearing it restores the record.
        for (const uint32_t index : deleted) file.SetDeleted(index, false);
        // Whole images go in after the flags, so a record both updated and deleted ends with the
        // bytes and flag it had at first.
        for (const auto& [index, record] : before) file.WriteRecord(index, record.data());  // with their own flags
        file.ReloadRecordCount();
        return SQLITE_OK;
    });
}

// SQLite's argument layout picks the operation: argc 1 is a delete of rowid argv[0], a NULL
// argv[0] is an insert, and anything else updates that record. argv[1] is the new rowid and the
// columns start at argv[2].
int Update(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* rowid)
{
    return Guarded(vtab, [&] {
        TDbfFile& file = *TableOf(vtab)->file;
        // The particular reasons are tested before the plain read-only state, so the message names
        // the cause.
        if (file.InUseElsewhere())
            DatabaseError("Table '" + file.Path() + "' is in use by another program and can only be read here");
        if (!file.NoLockReason().empty())
            DatabaseError("Table '" + file.Path() + "' can only be read here: it cannot be locked against other programs' writes (" +
                          file.NoLockReason() + ")");
        if (file.ReadOnly()) DatabaseError("Table '" + file.Path() + "' is read-only");
        file.ReloadRecordCount();
        if (argc == 1) {
            const uint32_t index = uint32_t(sqlite3_value_int64(argv[0]));
            DbfTable& table = *TableOf(vtab);
            // Noted before the flag is set, so a failure during the write is undone as well.
            // Records this statement appended are left out, because they are cut off as a whole.
            if (table.start && index < table.start->Records) table.deleted.push_back(index);
            file.SetDeleted(index, true);
            return SQLITE_OK;
        }
        // A rowid is a position in the file and cannot be chosen. An ordinary UPDATE passes the
        // same number twice and gets through; an INSERT that names a rowid, or an UPDATE that
        // changes one, is refused.
        if (sqlite3_value_type(argv[1]) != SQLITE_NULL && (sqlite3_value_type(argv[0]) == SQLITE_NULL ||
                                                            sqlite3_value_int64(argv[0]) != sqlite3_value_int64(argv[1])))
            DatabaseError("The record number of table '" + file.Path() + "' cannot be set");
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            std::string record = file.BlankRecord();
            FillRecord(file, record, argv + 2);
            *rowid = file.AppendRecord(record.data());
            return SQLITE_OK;
        }
        const uint32_t index = uint32_t(sqlite3_value_int64(argv[0]));
        std::string record(file.RecordLength(), ' ');
        // The present bytes are read first because FillRecord overwrites only the columns the
        // statement sets.
        file.ReadRecord(index, record.data());
        // Must come before FillRecord, which changes this same buffer; afterwards the old bytes
        // would be lost to Rollback.
        KeepBefore(*TableOf(vtab), index, record);
        FillRecord(file, record, argv + 2);
        file.WriteRecord(index, record.data());
        return SQLITE_OK;
    });
}

sqlite3_module MakeModule()
{
    // The braces set every callback not assigned below to null, which tells SQLite that the
    // optional ones are not offered.
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = Connect;
    m.xConnect = Connect;
    m.xBestIndex = BestIndex;
    m.xDisconnect = Disconnect;
    m.xDestroy = Disconnect;
    m.xOpen = Open;
    m.xClose = Close;
    m.xFilter = Filter;
    m.xNext = Next;
    m.xEof = Eof;
    m.xColumn = Column;
    m.xRowid = Rowid;
    m.xUpdate = Update;
    m.xBegin = Begin;
    m.xSync = Sync;
    m.xCommit = Commit;
    m.xRollback = Rollback;
    return m;
}

// SQLite keeps a pointer to the module and not a copy, so it has to live as long as the
// connections that use it.
const sqlite3_module kDbfModule = MakeModule();

}  // namespace

std::string DeclaredTypeOfField(char type, int length, int decimals)
{
    // SQLite derives a column's affinity from parts of these names: CHAR and TEXT give text, INT
    // gives integer, BLOB gives none, and the others here are numeric. Changing a name can
    // therefore change how values compare. Type N of (8,2) gives NUMERIC(8,2), and (20,0) gives
    // NUMERIC TEXT(20,0).
    switch (type) {
    case 'C': return "CHARACTER(" + std::to_string(length) + ")";
    case 'N':
    case 'F':
        // Text affinity keeps a wide column's digits from being made a double when it is compared.
        return std::string(HoldsMoreDigitsThanADouble(length, decimals) ? "NUMERIC TEXT(" : "NUMERIC(") + std::to_string(length) +
               "," + std::to_string(decimals) + ")";
    case 'D': return "DATE";
    case 'L': return "BOOLEAN";
    case 'I': return "INTEGER";
    default: return "BLOB(" + std::to_string(length) + ",1)";
    }
}

namespace {

// A decimal text ("-12.50", "1.5e+19", "007") as sign, significant digits and the place of
// the point after the first of them; false for any other text.
struct TDecimalKey {
    bool negative = false;
    // Points into the text being read or into joined, so a key must not outlive that text or be
    // copied.
    std::string_view digits;  // no leading or trailing zeros; empty for zero
    // The value is 0.digits times ten to this power: "12.5" is 125 with 2, "1200" is 12 with 4,
    // and "0.005" is 5 with -2.
    long exponent = 0;
    std::string joined;  // the digits when they had to be taken from both sides of the point
};

bool ReadDecimalKey(std::string_view text, TDecimalKey& key)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) key.negative = text[i++] == '-';
    const size_t wholeStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const size_t wholeEnd = i;
    size_t fractionStart = i, fractionEnd = i;
    if (i < text.size() && text[i] == '.') {
        fractionStart = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        fractionEnd = i;
    }
    // One digit on either side of the point is enough: ".5" and "5." are numbers, "." and "-" are
    // not.
    if (wholeEnd == wholeStart && fractionEnd == fractionStart) return false;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool minus = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) minus = text[i++] == '-';
        const size_t start = i;
        // Capped at 100000 so that a long run of digits cannot overflow; the loop still consumes
        // them all.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), 100000L);
        if (i == start) return false;
        if (minus) exponent = -exponent;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (i != text.size()) return false;
    std::string_view whole = text.substr(wholeStart, wholeEnd - wholeStart);
    std::string_view fraction = text.substr(fractionStart, fractionEnd - fractionStart);
    while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
    // Taken after leading zeros are gone but before trailing ones are cut, since those still count
    // for the size: "1200" must give 4.
    key.exponent = long(whole.size()) + exponent;
    if (whole.empty()) {
        while (!fraction.empty() && fraction.front() == '0') {
            fraction.remove_prefix(1);
            --key.exponent;
        }
    }
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    // Trailing zeros of the whole part may go only when no fraction is left. In "100.5" they stand
    // between digits, and the key is 1005 with exponent 3.
    if (fraction.empty()) {
        while (!whole.empty() && whole.back() == '0') whole.remove_suffix(1);
        key.digits = whole;
    } else if (whole.empty()) {
        key.digits = fraction;
    } else {
        key.joined = std::string(whole) + std::string(fraction);
        key.digits = key.joined;
    }
    // Makes "-0.00" equal to "0", since the comparison looks at the sign first.
    if (key.digits.empty()) key.negative = false;
    return true;
}

int CompareMagnitude(const TDecimalKey& a, const TDecimalKey& b)
{
    // Zero is settled first because its exponent means nothing: "0.00" ends with -2 and "0" with
    // 0.
    if (a.digits.empty() || b.digits.empty()) return int(!a.digits.empty()) - int(!b.digits.empty());
    // With no leading zeros in the digits, the larger exponent is the larger number: 1200 has 4
    // and 999 has 3.
    if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
    // At equal exponents the digits compare like fractions, left to right: 12.5 against 13 is
    // "125" against "13", which is less, and a shorter prefix such as "12" comes before "125".
    const int order = a.digits.compare(b.digits);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Decimal texts by value, exactly at any number of digits; they come before other texts, which
// keep their byte order.
int CompareDecimals(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    // SQLite passes lengths with the texts and does not promise a closing zero, so the views are
    // built from both.
    const std::string_view textA(static_cast<const char*>(a), size_t(lengthA));
    const std::string_view textB(static_cast<const char*>(b), size_t(lengthB));
    TDecimalKey keyA, keyB;
    const bool numberA = ReadDecimalKey(textA, keyA), numberB = ReadDecimalKey(textB, keyB);
    if (numberA && numberB) {
        if (keyA.negative != keyB.negative) return keyA.negative ? -1 : 1;
        const int magnitude = CompareMagnitude(keyA, keyB);
        // Among negative numbers the larger magnitude comes first: -12 against -5 has magnitude
        // order 1 and returns -1.
        return keyA.negative ? -magnitude : magnitude;
    }
    // Ranking every number before every other text keeps the order consistent, which sorting and
    // grouping rely on.
    if (numberA != numberB) return numberA ? -1 : 1;
    const int order = textA.compare(textB);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace

// SQLite stores the context pointer and hands it to each Connect, so the context must outlive the
// connection. Both registrations belong to this one connection and must precede its first dbf
// table, whose wide columns name the collation.
void RegisterDbfModule(sqlite3* db, TDbfModuleContext* context)
{
    if (sqlite3_create_module(db, "dbf", &kDbfModule, context) != SQLITE_OK ||
        sqlite3_create_collation(db, kDecimalCollation, SQLITE_UTF8, nullptr, CompareDecimals) != SQLITE_OK)
        DatabaseError(std::string("Cannot start the local SQL engine: ") + sqlite3_errmsg(db));
}
