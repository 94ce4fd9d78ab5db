/*
 * Runs SQL over dBase files by giving an in-memory SQLite database a virtual table for each file a
 * statement names. Prepare keeps CREATE TABLE, CREATE INDEX and DROP TABLE as text for RunDdl and
 * compiles other statements, attaching tables as SQLite reports them missing. BeginRun goes before
 * the stepping, as it sets the bounds and the deadline that Progress watches and Fail later
 * explains. Limits, progress hook and cancel counter are shared by the engines of the program. A
 * statement refers to its engine and must not outlive it.
 */
#include "platform/db/SqlEngine.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <new>
#include <set>

#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "platform/db/CollectionFiles.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfFile.h"
#include "platform/db/DbfVirtualTable.h"
#include "platform/db/SqlFormat.h"
#include "platform/db/SqlLexer.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Guards gLimits and gProgressHook.
std::mutex gLimitsMutex;
TSqlLimits gLimits;
std::function<void()> gProgressHook;
// A counter instead of a flag: a run remembers the value it started with, so one increment stops
// the runs under way, and later runs need no reset.
std::atomic<unsigned> gCancelGeneration{0};

enum class TStop { None, Time, Cancel };

// The statement running on an engine: when it must end and why it was stopped.
struct TRunState {
    // The run's own copy, so an error message names the bounds the run really had.
    TSqlLimits limits;
    Clock::time_point deadline;
    Clock::time_point nextHook;
    unsigned generation = 0;
    TStop stop = TStop::None;
};

constexpr int kProgressSteps = 1000;  // virtual machine steps between two looks at the clock

// SQLite calls this during a run, and a result other than 0 interrupts the statement. The reason
// stays in the run state, because SQLite itself reports only that it was interrupted.
int Progress(void* data)
{
    auto* run = static_cast<TRunState*>(data);
    if (run->stop != TStop::None) return 1;
    const Clock::time_point now = Clock::now();
    if (now >= run->nextHook) {
        // The hook runs at most about ten times a second, however often SQLite calls in.
        run->nextHook = now + std::chrono::milliseconds(100);
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(gLimitsMutex);
            // Copied under the lock and called outside it, so the hook may itself set limits or
            // another hook without a deadlock.
            hook = gProgressHook;
        }
        try {
            if (hook) hook();
        } catch (...) {
            run->stop = TStop::Cancel;  // nothing may unwind through the engine
        }
    }
    // Looked at after the hook, so a cancel made inside it takes effect at once; a cancel also
    // wins over a deadline passed at the same moment.
    if (gCancelGeneration.load() != run->generation) run->stop = TStop::Cancel;
    else if (now >= run->deadline) run->stop = TStop::Time;
    return run->stop == TStop::None ? 0 : 1;
}

// Rounds up: 1 byte gives "1 MB" and 1048577 bytes give "2 MB".
std::string Megabytes(long long bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

[[noreturn]] void LimitError(const std::string& message) { throw ESqlLimitError(message); }

[[noreturn]] void OutOfMemory(const TSqlLimits& limits)
{
    LimitError("The query needs more memory than allowed (" + Megabytes(limits.MemoryBytes) +
               ") and was stopped. Narrow it down, for instance with a WHERE condition.");
}

}  // namespace

TSqlLimits SqlLimits()
{
    std::lock_guard<std::mutex> lock(gLimitsMutex);
    return gLimits;
}

void SetSqlLimits(const TSqlLimits& limits)
{
    std::lock_guard<std::mutex> lock(gLimitsMutex);
    // A run under way keeps the copy it took in BeginRun; the new bounds count from the next run.
    gLimits = limits;
    SetLongestMemo(limits.ValueBytes);
}

void CancelSqlStatements() { ++gCancelGeneration; }

void SetSqlProgressHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(gLimitsMutex);
    gProgressHook = std::move(hook);
}

// SQLite holds the addresses of module, run and the Impl itself, so the Impl must stay in place
// until the connection is closed.
struct TSqlEngine::Impl {
    TDbfModuleContext module;
    TRunState run;
    std::unique_ptr<TSqlFormatFunctions> format;
    bool attaching = false;  // our own CREATE VIRTUAL TABLE is running
    std::vector<std::pair<std::string, std::string>> tables;  // name in statements, file
};

namespace {

// Names the schema in which AttachTable creates the virtual tables, so the record statements
// further down reach the same ones.
std::string TempTable(const std::string& name) { return "temp." + SqlQuotedName(name); }

// "NUMERIC(8,2)" -> word NUMERIC, numbers 8 and 2.
bool ParseDeclared(const std::string& declared, std::string& word, std::vector<int>& numbers)
{
    const std::string text = UpperCase(Trim(declared));
    size_t pos = 0;
    // "NUMERIC TEXT(20,0)": words with single blanks between them
    while (pos < text.size() && (std::isalpha(static_cast<unsigned char>(text[pos])) ||
                                 (text[pos] == ' ' && pos + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[pos + 1])))))
        ++pos;
    word = text.substr(0, pos);
    numbers.clear();
    // A type without brackets is valid and has no numbers.
    if (pos == text.size()) return !word.empty();
    if (text[pos] != '(' || text.back() != ')') return false;
    for (size_t start = pos + 1; start < text.size();) {
        int value = 0;
        int used = 0;
        // sscanf does not count %n in its result, so 1 means that a number was read. For
        // "NUMERIC(8,2)" the first pass reads 8 at position 8 and stops at the comma, the second
        // reads 2 and stops at the bracket.
        if (std::sscanf(text.c_str() + start, " %d %n", &value, &used) != 1) return false;
        numbers.push_back(value);
        start += used;
        // The closing bracket has to be the last character, so "NUMERIC(8)(2)" is refused.
        if (text[start] == ')') return start == text.size() - 1;
        if (text[start] != ',') return false;
        ++start;
    }
    return false;
}

void BindValue(sqlite3_stmt* stmt, int index, const Variant& value)
{
    switch (value.Type()) {
    case TVarType::Null: sqlite3_bind_null(stmt, index); return;
    case TVarType::Integer:
    case TVarType::Boolean: sqlite3_bind_int64(stmt, index, value.IntegerValue()); return;
    case TVarType::Float: {
        // Digits a double would change go as a whole number, else as text the table reads digit by digit.
        std::string digits = value.Digits();
        // A whole number past 2^53 goes by its digits, which a wide column takes as they are;
        // bound as a double it would count as one computed with lost digits.
        if (const double v = value.FloatValue(); digits.empty() && std::isfinite(v) && std::fabs(v) >= 9007199254740992.0)
            digits = ShortestDecimal(v);
        // No digits means the double is exact enough. 9007199254740993 fits 64 bits and goes as an
        // integer; 12345678901234567890 does not and goes as text. from_chars would stop at the
        // point of "12.5" and answer 12, hence the separate search for one.
        if (digits.empty()) {
            sqlite3_bind_double(stmt, index, value.FloatValue());
        } else if (sqlite3_int64 whole = 0; std::from_chars(digits.data(), digits.data() + digits.size(), whole).ec == std::errc() &&
                                            digits.find('.') == std::string::npos) {
            sqlite3_bind_int64(stmt, index, whole);
        } else {
            sqlite3_bind_text(stmt, index, digits.data(), int(digits.size()), SQLITE_TRANSIENT);
        }
        return;
    }
    case TVarType::String: {
        const std::string iso = IsoDateOfText(value.StringValue());  // as date literals in the text
        const std::string& text = iso.empty() ? value.StringValue() : iso;
        sqlite3_bind_text(stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case TVarType::Date: {
        int y = 0, m = 0, d = 0;
        DecodeDate(value.FloatValue(), y, m, d);
        char iso[16];
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", y, m, d);
        // The buffer is local, so SQLite has to take its own copy.
        sqlite3_bind_text(stmt, index, iso, -1, SQLITE_TRANSIENT);
        return;
    }
    }
}

std::string ColumnText(sqlite3_stmt* stmt, int column)
{
    // The text is asked for before its length, since reading it may convert the value and change
    // the byte count. The length keeps zero bytes inside the text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, sqlite3_column_bytes(stmt, column)) : std::string();
}

Variant UntypedValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return Variant();
    case SQLITE_INTEGER: return Variant::Integer(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: return Variant::Float(sqlite3_column_double(stmt, column));
    default: return Variant::String(ColumnText(stmt, column));
    }
}

Variant DateValue(const std::string& text)
{
    int y = 0, m = 0, d = 0;
    TDateTime date = 0;
    // Text after the day is ignored here. What is not a calendar date comes back as the string it
    // was, so nothing is lost from view.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d", &y, &m, &d) == 3 && TryEncodeDate(y, m, d, date)) return Variant::Date(date);
    return Variant::String(text);
}

// A wide number column's text ("-12345678901234567890.50") with every digit; another text as it is.
Variant DecimalValue(const std::string& text)
{
    const std::string plain = PlainDecimal(text, '.');
    double number = 0;
    // Text that is no plain decimal may still be a number in another notation; failing that, it
    // stays text.
    if (plain.empty()) return TryStrToFloat(text, number, TFormatSettings::Invariant()) ? Variant::Float(number) : Variant::String(text);
    std::from_chars(plain.data(), plain.data() + plain.size(), number, std::chars_format::fixed);
    // Digits come back only when the double lost some; the Variant then carries both the number
    // and its full digits.
    std::string digits = DigitsBeyondDouble(plain, number);
    return digits.empty() ? Variant::Float(number) : Variant::Number(number, std::move(digits));
}

// A column value as the column's field type holds it.
Variant ColumnValue(sqlite3_stmt* stmt, int column, TFieldType type)
{
    // Tested first, because the typed reads below would turn NULL into 0 or empty text.
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return Variant();
    switch (type) {
    case ftString:
    case ftMemo: return Variant::String(ColumnText(stmt, column));
    case ftFloat: {
        // A wide number column answers text, as a double could not hold its digits.
        if (sqlite3_column_type(stmt, column) == SQLITE_TEXT) return DecimalValue(ColumnText(stmt, column));
        if (sqlite3_column_type(stmt, column) != SQLITE_INTEGER) return Variant::Float(sqlite3_column_double(stmt, column));
        const sqlite3_int64 whole = sqlite3_column_int64(stmt, column);  // past 2^53 a double changes it
        std::string digits = DigitsBeyondDouble(std::to_string(whole), double(whole));
        return digits.empty() ? Variant::Float(double(whole)) : Variant::Number(double(whole), std::move(digits));
    }
    case ftInteger: return Variant::Integer(sqlite3_column_int64(stmt, column));
    case ftBoolean: return Variant::Boolean(sqlite3_column_int64(stmt, column) != 0);
    case ftDate: return DateValue(ColumnText(stmt, column));
    default: return UntypedValue(stmt, column);
    }
}

int Utf8Length(const std::string& text)
{
    // Skips the continuation bytes (binary 10xxxxxx), so a two-byte letter such as C3 A9 counts as
    // one character.
    return int(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A date as the engine gives date columns: exactly "yyyy-mm-dd", a day of the calendar.
bool IsEngineDate(const std::string& text, TDateTime& date)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    // The digits are checked before std::stoi sees them, as it would throw on anything else.
    for (size_t i = 0; i < text.size(); ++i)
        if (i != 4 && i != 7 && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return TryEncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2)), date);
}

// Type of an expression column from the values it produced. The engine answers dates as text, so
// MIN(COUNTDATE) or a CASE over dates would show "1990-01-01" beside the grid's own date format:
// a column whose every value is such a date is a date column.
void TypeFromValues(TSqlColumn& column, std::vector<std::vector<Variant>>& rows, size_t index)
{
    column.DataType = ftString;
    // A column of NULLs only ends up as text of size 1.
    column.Size = 1;
    bool typed = false, dates = true;
    TDateTime date = 0;
    for (const auto& row : rows) {
        const Variant& v = row[index];
        if (v.IsNull()) continue;
        // The first value that is not NULL decides the type.
        if (!typed) column.DataType = v.Type() == TVarType::Integer ? ftInteger : v.Type() == TVarType::Float ? ftFloat : ftString;
        typed = true;
        if (v.Type() == TVarType::String) column.Size = std::max(column.Size, Utf8Length(v.StringValue()));
        dates = dates && v.Type() == TVarType::String && IsEngineDate(v.StringValue(), date);
    }
    // typed keeps a column of NULLs from becoming a date column. The values "1990-01-01" and NULL
    // give ftDate with size 0, while one other text among them leaves the column as text.
    if (typed && dates) {
        column.DataType = ftDate;
        for (auto& row : rows)
            if (!row[index].IsNull() && IsEngineDate(row[index].StringValue(), date)) row[index] = Variant::Date(date);
    }
    if (column.DataType != ftString) column.Size = 0;
}

// Statements reach files only through the tables they name: no other database files, no
// engine settings, no tables of our module made by hand.
int Authorize(void* data, int action, const char*, const char*, const char*, const char*)
{
    const auto* impl = static_cast<const TSqlEngine::Impl*>(data);
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA: return SQLITE_DENY;
    case SQLITE_CREATE_VTABLE: return impl->attaching ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_OK;
    }
}

bool IsTableToken(const TSqlToken& token)
{
    // A table name may also stand in string quotes; ParseColumns does not allow that for column
    // names.
    return token.Kind == TSqlTokenKind::Word || token.Kind == TSqlTokenKind::String || token.Kind == TSqlTokenKind::QuotedName;
}

[[noreturn]] void DdlSyntax(const std::string& what) { DatabaseError("SQL syntax error: " + what); }

// Checks that tokens[at] is `word`; answers the position after it.
size_t Expect(const std::vector<TSqlToken>& tokens, size_t at, const char* word)
{
    if (at >= tokens.size() || !tokens[at].Is(word)) DdlSyntax(std::string("'") + word + "' expected");
    return at + 1;
}

const TSqlToken& TableNameAt(const std::vector<TSqlToken>& tokens, size_t at)
{
    if (at >= tokens.size() || !IsTableToken(tokens[at])) DdlSyntax("table name expected");
    return tokens[at];
}

// Nothing but ';' may follow a statement.
void ExpectEnd(const std::vector<TSqlToken>& tokens, size_t at)
{
    for (; at < tokens.size(); ++at)
        if (!tokens[at].Is(";")) DdlSyntax("unexpected '" + tokens[at].Value + "'");
}

// One column of CREATE TABLE as a dBase field.
TDbfField FieldOfColumn(const std::string& name, const std::string& declared)
{
    // Turns the declared type into dBase type letter, length and decimals: NUMERIC(8,2) becomes N
    // with 8 and 2, NUMERIC(8) the same without decimals. Dates, logicals and memos have the fixed
    // record widths 8, 1 and 10, and the first number of BLOB(n,1) is not used.
    std::string word;
    std::vector<int> n;
    if (declared.empty()) DatabaseError("Column " + name + " has no type");
    if (!ParseDeclared(declared, word, n)) DatabaseError("Invalid field type '" + declared + "' of column " + name);
    TDbfField f;
    f.Name = name;
    if (word == "CHARACTER" && n.size() == 1) f.Type = 'C', f.Length = n[0];
    else if (word == "NUMERIC" && (n.size() == 1 || n.size() == 2)) f.Type = 'N', f.Length = n[0], f.Decimals = n.size() == 2 ? n[1] : 0;
    else if (word == "DATE" && n.empty()) f.Type = 'D', f.Length = 8;
    else if (word == "BOOLEAN" && n.empty()) f.Type = 'L', f.Length = 1;
    else if (word == "BLOB" && n.size() == 2 && n[1] == 1) f.Type = 'M', f.Length = 10;
    else if (word == "BLOB") DatabaseError("Column " + name + ": a dBase table holds only memo BLOBs (BLOB(n,1))");
    else DatabaseError("Invalid field type '" + declared + "' of column " + name);
    return f;
}

std::vector<TDbfField> ParseColumns(const std::vector<TSqlToken>& tokens, const std::string& sql, size_t& at)
{
    at = Expect(tokens, at, "(");
    std::vector<TDbfField> fields;
    while (true) {
        if (at >= tokens.size() || (tokens[at].Kind != TSqlTokenKind::Word && tokens[at].Kind != TSqlTokenKind::QuotedName))
            DdlSyntax("column name expected");
        const std::string name = tokens[at++].Value;
        const size_t typeStart = at;
        // A comma ends the column only outside brackets, so the one in NUMERIC(8,2) stays part of
        // the type.
        int depth = 0;
        while (at < tokens.size() && !(depth == 0 && (tokens[at].Is(",") || tokens[at].Is(")")))) {
            depth += tokens[at].Is("(") ? 1 : tokens[at].Is(")") ? -1 : 0;
            ++at;
        }
        if (at >= tokens.size()) DdlSyntax("')' expected");
        const size_t from = typeStart < at ? tokens[typeStart].Start : 0;
        // Cut from the statement itself, so the type appears in messages as it was written. With
        // no token after the name it is empty, which FieldOfColumn refuses.
        const std::string declared = typeStart < at ? sql.substr(from, tokens[at - 1].Start + tokens[at - 1].Length - from) : "";
        for (const TDbfField& f : fields)
            if (SameText(f.Name, name)) DatabaseError("Duplicate column name " + name);
        fields.push_back(FieldOfColumn(name, declared));
        // Steps over the comma or the closing bracket; after the bracket, at stands behind the
        // list, where the caller checks for the end.
        if (tokens[at++].Is(")")) return fields;
    }
}

}  // namespace

bool FieldTypeOfDeclared(const std::string& declared, TSqlColumn& column)
{
    std::string word;
    std::vector<int> n;
    if (!ParseDeclared(declared, word, n)) return false;
    // Cleared first, since only text and number types set them.
    column.Size = column.Precision = 0;
    // Size means characters for text but decimals for numbers: NUMERIC(8,2) gives Precision 8 and
    // Size 2.
    if (word == "CHARACTER" && n.size() == 1) column.DataType = ftString, column.Size = n[0];
    else if ((word == "NUMERIC" || word == "NUMERIC TEXT") && n.size() == 2) column.DataType = ftFloat, column.Precision = n[0], column.Size = n[1];
    else if (word == "DATE") column.DataType = ftDate;
    else if (word == "BOOLEAN") column.DataType = ftBoolean;
    else if (word == "INTEGER") column.DataType = ftInteger;
    else if (word == "BLOB") column.DataType = ftMemo;
    else return false;
    return true;
}

// ---- statements

TSqlStatement::TSqlStatement(TSqlEngine& engine, std::string ddl, sqlite3_stmt* stmt, std::string liveTable)
    : engine_(engine), ddl_(std::move(ddl)), stmt_(stmt), liveTable_(std::move(liveTable))
{
}

// Our own DDL has no compiled statement; finalizing a null pointer does nothing.
TSqlStatement::~TSqlStatement() { sqlite3_finalize(stmt_); }

bool TSqlStatement::AnswersRows() const { return stmt_ && sqlite3_column_count(stmt_) > 0; }

void TSqlStatement::Bind(const TSqlParamValues& params)
{
    // SQLite refuses to bind values to a statement that was stepped and not reset.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    for (int i = 1; i <= sqlite3_bind_parameter_count(stmt_); ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt_, i);
        // Steps over the leading ':' of the name.
        const std::string wanted = name ? name + 1 : "";
        // SQLite takes :Code and :CODE for two parameters; comparing without case gives both the
        // same value.
        const auto found = std::find_if(params.begin(), params.end(), [&](const auto& p) { return SameText(p.first, wanted); });
        if (found == params.end()) DatabaseError("No value for parameter '" + wanted + "'");
        BindValue(stmt_, i, found->second);
    }
}

int TSqlStatement::Execute(const TSqlParamValues& params)
{
    if (!stmt_) {
        engine_.RunDdl(ddl_);
        return 0;
    }
    Bind(params);
    engine_.BeginRun();
    int rc;
    // Rows are passed over; the statement has to be stepped to its end to do its whole work.
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {}
    // Ends the statement before any error is raised; the connection keeps the error for Fail.
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE) engine_.Fail("SQL error");
    return sqlite3_changes(engine_.db_);
}

std::vector<TSqlColumn> TSqlStatement::DescribeColumns(int first) const
{
    std::vector<TSqlColumn> columns;
    for (int i = first; i < sqlite3_column_count(stmt_); ++i) {
        TSqlColumn column;
        column.Name = sqlite3_column_name(stmt_, i);
        const char* declared = sqlite3_column_decltype(stmt_, i);
        // An expression has no declared type, so Fetch works it out from the values.
        if (!declared || !FieldTypeOfDeclared(declared, column)) column.DataType = ftUnknown;
        // Null for an expression, which leaves OriginField empty and so makes the column read-only
        // in TQuery. The call needs an SQLite built with column metadata.
        const char* origin = sqlite3_column_origin_name(stmt_, i);
        if (origin) column.OriginField = origin;
        columns.push_back(column);
    }
    return columns;
}

std::vector<TSqlColumn> TSqlStatement::Columns() const
{
    return stmt_ ? DescribeColumns(liveTable_.empty() ? 0 : 1) : std::vector<TSqlColumn>();
}

TSqlResult TSqlStatement::Fetch(const TSqlParamValues& params)
{
    if (!AnswersRows()) DatabaseError("The SQL statement answers no rows; run it with ExecSQL");
    Bind(params);
    // A live statement has the record number as column 0. It goes to RecordIndexes and is not
    // shown as a column.
    const int first = liveTable_.empty() ? 0 : 1;
    TSqlResult result;
    result.Columns = DescribeColumns(first);
    result.LiveTable = liveTable_;
    engine_.BeginRun();
    const TSqlLimits& limits = engine_.impl_->run.limits;
    // The rows are held whole: count what they take, so a huge result stops with a message
    // before memory runs out.
    const long long rowBytes = sizeof(std::vector<Variant>) + (long long)(result.Columns.size() + first) * sizeof(Variant);
    // Bytes held by the rows copied so far, without what SQLite itself uses.
    long long held = 0;
    int rc;
    try {
        while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
            // The row's values are measured before they are copied: copying a huge one only to
            // refuse it would take long.
            long long incoming = rowBytes;
            for (size_t c = 0; c < result.Columns.size(); ++c) incoming += sqlite3_column_bytes(stmt_, int(c) + first);
            // With a bound of 100 MB, 70 MB held, 10 MB in SQLite and a row of 25 MB, the sum is
            // 105 MB and the query stops before copying. sqlite3_memory_used counts the whole
            // process, so other engines' memory weighs in too.
            if (held + incoming + sqlite3_memory_used() > limits.MemoryBytes) {
                sqlite3_reset(stmt_);
                OutOfMemory(limits);
            }
            if (first) result.RecordIndexes.push_back(sqlite3_column_int64(stmt_, 0));
            std::vector<Variant> row;
            row.reserve(result.Columns.size());
            held += rowBytes;
            for (size_t c = 0; c < result.Columns.size(); ++c) {
                row.push_back(ColumnValue(stmt_, int(c) + first, result.Columns[c].DataType));
                // The capacity counts, as that is what the string takes on the heap.
                if (row.back().Type() == TVarType::String) held += (long long)row.back().StringValue().capacity();
            }
            result.Rows.push_back(std::move(row));
            // The engine's heap still holds the row it made: both count against one bound.
            if (held + sqlite3_memory_used() > limits.MemoryBytes) {
                sqlite3_reset(stmt_);
                OutOfMemory(limits);
            }
        }
    } catch (const std::bad_alloc&) {
        sqlite3_reset(stmt_);
        // Lets go of the rows first, so there is memory again to build the message.
        result = TSqlResult();
        OutOfMemory(limits);
    }
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE) engine_.Fail("SQL error");
    // Done after the last row, because a column is a date column only if none of its values says
    // otherwise.
    for (size_t c = 0; c < result.Columns.size(); ++c)
        if (result.Columns[c].DataType == ftUnknown) TypeFromValues(result.Columns[c], result.Rows, c);
    return result;
}

// ---- the engine

TSqlEngine::TSqlEngine(std::string folder) : folder_(std::move(folder)), impl_(std::make_unique<Impl>())
{
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // A failed open may still leave a handle that has to be closed.
        sqlite3_close(db_);
        DatabaseError("Cannot start the local SQL engine");
    }
    try {
        RegisterDbfModule(db_, &impl_->module);
        impl_->format = std::make_unique<TSqlFormatFunctions>(db_);
        if (sqlite3_exec(db_, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr) != SQLITE_OK) Fail("Cannot start the local SQL engine");
        // Sorts and temporary results stay in memory, where the memory bound covers them, instead
        // of growing files without bound.
        if (sqlite3_exec(db_, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK) Fail("Cannot start the local SQL engine");
        sqlite3_set_authorizer(db_, Authorize, impl_.get());
        sqlite3_progress_handler(db_, kProgressSteps, Progress, &impl_->run);
        // Puts the length and heap bounds in force before the first statement is compiled.
        BeginRun();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the connection is closed here.
        sqlite3_close(db_);
        throw;
    }
}

// Statements must be finalized by now: sqlite3_close refuses to close a connection that still has
// some.
TSqlEngine::~TSqlEngine() { sqlite3_close(db_); }

void TSqlEngine::Fail(const std::string& context) const
{
    const TRunState& run = impl_->run;
    // The reason noted by Progress comes first, since the error code would only say that the
    // statement was interrupted.
    if (run.stop == TStop::Cancel) LimitError("The query was cancelled.");
    if (run.stop == TStop::Time)
        LimitError("The query ran longer than " + std::to_string(int(run.limits.Seconds + 0.5)) + " seconds and was stopped.");
    switch (sqlite3_errcode(db_)) {
    case SQLITE_NOMEM: OutOfMemory(run.limits);
    case SQLITE_TOOBIG:
        LimitError("The query makes a text or value longer than allowed (" + Megabytes(run.limits.ValueBytes) + ") and was stopped.");
    default: DatabaseError(context + ": " + sqlite3_errmsg(db_));
    }
}

// Every run starts with the bounds in force now and a fresh deadline.
void TSqlEngine::BeginRun()
{
    TRunState& run = impl_->run;
    run.limits = SqlLimits();
    // A negative time counts as 0, so the run stops at the first look at the clock. The cap of 1e9
    // seconds, about 31 years, keeps the conversion to clock ticks from overflowing.
    const auto seconds = std::chrono::duration<double>(std::max(0.0, run.limits.Seconds));
    run.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::min(seconds, std::chrono::duration<double>(1e9)));
    run.nextHook = Clock::now() + std::chrono::milliseconds(100);
    run.generation = gCancelGeneration.load();
    run.stop = TStop::None;
    // The floors matter: a negative value would leave SQLite's limits as they were, and 0 would
    // switch the heap limit off. The heap limit holds for the whole process, so the run started
    // last sets it for the other engines too.
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, std::max(1000, run.limits.ValueBytes));
    sqlite3_hard_heap_limit64(std::max(16LL << 20, run.limits.MemoryBytes));
}

std::string TSqlEngine::ResolveTable(const std::string& name) const
{
    const fs::path path = TablePath(name);
    std::error_code error;
    // The name as written wins over one that differs only in case.
    if (fs::is_regular_file(path, error)) return path.string();
    // Names written in another case, as on the system the tables come from.
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // Only the file name is compared without case, the folder must match as written: "customer"
    // finds CUSTOMER.DBF. An unreadable folder ends the search like a missing file, with an empty
    // answer.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (SameText(it->path().filename().string(), path.filename().string()) && it->is_regular_file(error)) return it->path().string();
    return "";
}

void TSqlEngine::AttachTable(const std::string& name)
{
    const std::string path = ResolveTable(name);
    if (path.empty()) DatabaseError("Table does not exist: " + name);
    // The CREATE statement names no file, so the path travels beside it.
    impl_->module.PendingPath = path;
    const std::string sql = "CREATE VIRTUAL TABLE " + TempTable(name) + " USING dbf";
    // Lets Authorize pass this one statement; cleared right after it, whether it worked or not.
    impl_->attaching = true;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    impl_->attaching = false;
    if (rc != SQLITE_OK) Fail("Cannot open table " + name);
    // Noted only after success, so that DetachTablesOf can find the table by its file.
    impl_->tables.emplace_back(name, path);
}

sqlite3_stmt* TSqlEngine::Compile(const std::string& sql)
{
    // Names attached for this statement. One that is reported missing again after attaching ends
    // the loop, which would otherwise never stop.
    std::set<std::string> attached;
    // Each pass attaches the one table SQLite misses: a statement over two new tables is compiled
    // three times.
    while (true) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &stmt, &tail) == SQLITE_OK) {
            // SQLite succeeds without a statement when the text holds only blanks or comments.
            if (!stmt) DatabaseError("The SQL text is empty");
            try {
                // The tail is what follows the first statement; only semicolons may be left in it.
                ExpectEnd(TokenizeSql(std::string(tail, sql.data() + sql.size())), 0);
            } catch (...) {
                sqlite3_finalize(stmt);
                DatabaseError("Only one SQL statement can be run at a time");
            }
            return stmt;
        }
        const std::string message = sqlite3_errmsg(db_);
        const std::string missing = "no such table: ";
        // The name is known only from SQLite's message, so this depends on its exact wording.
        if (message.rfind(missing, 0) != 0) DatabaseError("SQL error: " + message);
        const std::string name = message.substr(missing.size());
        if (!attached.insert(name).second) DatabaseError("Table does not exist: " + name);
        AttachTable(name);
    }
}

std::unique_ptr<TSqlStatement> TSqlEngine::Prepare(const std::string& sql, bool live)
{
    std::vector<TSqlToken> tokens = TokenizeSql(sql);
    if (tokens.empty()) DatabaseError("The SQL text is empty");
    const bool ownDdl = (tokens[0].Is("CREATE") && tokens.size() > 1 && (tokens[1].Is("TABLE") || tokens[1].Is("INDEX") || tokens[1].Is("UNIQUE"))) ||
                        (tokens[0].Is("DROP") && tokens.size() > 1 && tokens[1].Is("TABLE"));
    // Nothing is checked yet: errors in such a statement are raised when it is executed.
    if (ownDdl) return std::unique_ptr<TSqlStatement>(new TSqlStatement(*this, sql, nullptr, ""));
    const std::string dated = RewriteDateLiterals(sql, tokens);
    // Tokens hold positions in the text they were made from, so the rewritten text is split again.
    const std::string text = RewriteWideNumbers(dated, TokenizeSql(dated));
    if (live) {
        const size_t at = LiveSelectInsertPoint(TokenizeSql(text));
        if (at != std::string::npos) {
            // Adds the record number as the first column, which Fetch and Columns then keep apart
            // from the others.
            sqlite3_stmt* stmt = Compile(text.substr(0, at) + " _rowid_," + text.substr(at));
            // The first column that comes from a table names the one to edit. If there are only
            // expressions, the statement is dropped and the text compiled unchanged as a read-only
            // query.
            for (int i = 1; i < sqlite3_column_count(stmt); ++i)
                if (const char* table = sqlite3_column_table_name(stmt, i))
                    return std::unique_ptr<TSqlStatement>(new TSqlStatement(*this, "", stmt, table));
            sqlite3_finalize(stmt);
        }
    }
    return std::unique_ptr<TSqlStatement>(new TSqlStatement(*this, "", Compile(text), ""));
}

int TSqlEngine::ExecSQL(const std::string& sql, const TSqlParamValues& params) { return Prepare(sql)->Execute(params); }

TSqlResult TSqlEngine::Select(const std::string& sql, const TSqlParamValues& params, bool live)
{
    return Prepare(sql, live)->Fetch(params);
}

// ---- our own DDL

std::string TSqlEngine::TablePath(const std::string& name) const
{
    fs::path path(name);
    // "customer" becomes customer.dbf in the engine's folder; a name with an extension keeps it,
    // and an absolute path ignores the folder.
    if (path.extension().empty()) path += ".dbf";
    if (path.is_relative() && !folder_.empty()) path = fs::path(folder_) / path;
    return path.string();
}

std::string TSqlEngine::ExistingTable(const TSqlToken& name) const
{
    const std::string path = ResolveTable(name.Value);
    if (path.empty()) DatabaseError("Table does not exist: " + name.Value);
    return path;
}

void TSqlEngine::RunDdl(const std::string& sql)
{
    const std::vector<TSqlToken> tokens = TokenizeSql(sql);
    // Prepare has made sure that the first two tokens exist.
    if (tokens[0].Is("DROP")) return DropTable(tokens);
    if (tokens[1].Is("TABLE")) return CreateTable(tokens, sql);
    CreateIndex(tokens);
}

void TSqlEngine::CreateTable(const std::vector<TSqlToken>& tokens, const std::string& sql)
{
    const std::string path = TablePath(TableNameAt(tokens, 2).Value);
    size_t at = 3;
    const std::vector<TDbfField> fields = ParseColumns(tokens, sql, at);
    // The whole statement is checked before a file is made, so a syntax error leaves nothing
    // behind.
    ExpectEnd(tokens, at);
    std::error_code error;
    if (fs::exists(path, error)) DatabaseError("Table already exists: " + path);
    TDbfFile::Create(path, fields, 4, ProgramCodePage());
}

void TSqlEngine::CreateIndex(const std::vector<TSqlToken>& tokens)
{
    size_t at = tokens[1].Is("UNIQUE") ? 2 : 1;
    at = Expect(tokens, at, "INDEX");
    if (at >= tokens.size() || !IsTableToken(tokens[at])) DdlSyntax("index name expected");
    at = Expect(tokens, at + 1, "ON");
    // Opened read-only, to check the field names against the table.
    const TDbfFile file(ExistingTable(TableNameAt(tokens, at)), true);
    at = Expect(tokens, at + 1, "(");
    while (true) {
        if (at >= tokens.size() || !IsTableToken(tokens[at])) DdlSyntax("field name expected");
        if (file.FieldIndex(tokens[at].Value) < 0) DatabaseError("Field '" + tokens[at].Value + "' not found in table " + file.Path());
        ++at;
        // The direction after a field name is optional.
        if (at < tokens.size() && (tokens[at].Is("ASC") || tokens[at].Is("DESC"))) ++at;
        if (at < tokens.size() && tokens[at].Is(")")) break;
        at = Expect(tokens, at, ",");
    }
    ExpectEnd(tokens, at + 1);
}

void TSqlEngine::DropTable(const std::vector<TSqlToken>& tokens)
{
    const std::string path = ExistingTable(TableNameAt(tokens, 2));
    ExpectEnd(tokens, 3);
    // Only a dBase table is dropped, with the memo file it reads; any other file stays.
    std::string memoPath;
    // Opening the file proves that it is a dBase table and tells its memo file; the block closes
    // it again before the delete.
    try {
        const TDbfFile table(path, true);
        memoPath = table.MemoPath();
    } catch (const EDatabaseError& e) {
        DatabaseError("Cannot drop " + path + ": it is not a dBase table (" + e.what() + ")");
    }
    // Another program's table is not taken from under it.
    const TTableWriterLock lock(path);
    // The engine's own virtual tables on the file go before the file does.
    DetachTablesOf(path);
    std::error_code error;
    if (!fs::remove(path, error)) DatabaseError("Cannot delete table " + path + ": " + error.message());
    // Deleted after the table, so a failed drop keeps the memos. An error here is passed over, as
    // the table is already gone.
    if (!memoPath.empty()) fs::remove(memoPath, error);
}

void TSqlEngine::DetachTablesOf(const std::string& path)
{
    auto& tables = impl_->tables;
    // Goes through the whole list, since one file may be attached under several names, such as
    // "cust" and "cust.dbf".
    for (auto it = tables.begin(); it != tables.end();) {
        if (it->second != path) {
            ++it;
            continue;
        }
        sqlite3_exec(db_, ("DROP TABLE " + TempTable(it->first)).c_str(), nullptr, nullptr, nullptr);
        it = tables.erase(it);
    }
}

// ---- records of an editable result

sqlite3_stmt* TSqlEngine::CompileBound(const std::string& sql, const std::vector<Variant>& values)
{
    sqlite3_stmt* stmt = Compile(sql);
    // SQLite numbers parameters from 1. The caller has to finalize the statement, which Run does.
    for (size_t i = 0; i < values.size(); ++i) BindValue(stmt, int(i) + 1, values[i]);
    return stmt;
}

void TSqlEngine::Run(sqlite3_stmt* stmt)
{
    BeginRun();
    // One step does the whole work of an INSERT, UPDATE or DELETE.
    const int rc = sqlite3_step(stmt);
    // Finalized before Fail can throw, so the statement does not leak.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail("Cannot write the record");
}

void TSqlEngine::UpdateRecord(const std::string& table, long long index, const std::vector<std::string>& fields,
                              const std::vector<Variant>& values)
{
    // With no changed field there is nothing to write, and an empty SET list would be a syntax
    // error.
    if (fields.empty()) return;
    std::string sql = "UPDATE " + TempTable(table) + " SET ";
    for (size_t i = 0; i < fields.size(); ++i) sql += (i ? ", " : "") + SqlQuotedName(fields[i]) + " = ?";
    std::vector<Variant> bound = values;
    // Bound last, as the record number's mark stands last: SET "A" = ?, "B" = ? WHERE _rowid_ = ?.
    bound.push_back(Variant::Integer(index));
    Run(CompileBound(sql + " WHERE _rowid_ = ?", bound));
}

long long TSqlEngine::InsertRecord(const std::string& table, const std::vector<std::string>& fields, const std::vector<Variant>& values)
{
    std::string names, marks;
    for (size_t i = 0; i < fields.size(); ++i) {
        names += (i ? ", " : "") + SqlQuotedName(fields[i]);
        marks += i ? ", ?" : "?";
    }
    const std::string target = "INSERT INTO " + TempTable(table);
    // A record posted without any value needs its own form, since SQL allows no empty column list.
    Run(CompileBound(fields.empty() ? target + " DEFAULT VALUES" : target + " (" + names + ") VALUES (" + marks + ")", values));
    // Holds the new record's number only until the next insert on this connection.
    return sqlite3_last_insert_rowid(db_);
}

void TSqlEngine::DeleteRecord(const std::string& table, long long index)
{
    Run(CompileBound("DELETE FROM " + TempTable(table) + " WHERE _rowid_ = ?", {Variant::Integer(index)}));
}

std::vector<Variant> TSqlEngine::ReadRecord(const std::string& table, long long index, const std::vector<std::string>& fields)
{
    std::string names;
    for (size_t i = 0; i < fields.size(); ++i) names += (i ? ", " : "") + SqlQuotedName(fields[i]);
    // Read through TSqlStatement so that values get the same types as in the first fetch. fields
    // must name at least one column, or the SELECT has no list.
    TSqlStatement statement(*this, "", Compile("SELECT " + names + " FROM " + TempTable(table) + " WHERE _rowid_ = :record"), "");
    const TSqlResult result = statement.Fetch({{"record", Variant::Integer(index)}});
    // A record that is not found gives an empty row.
    return result.Rows.empty() ? std::vector<Variant>() : result.Rows[0];
}
