/*
 * Turns comma-separated text into rows of Variant values and back. On opening, the whole file is
 * read and parsed; edits then touch memory only, and closing writes them out. Rows and their
 * bookmark ids sit in two vectors kept in step, while readRows_ and rewrite_ decide whether
 * closing appends to the old bytes or writes the file anew. The batch-move destination points the
 * table at a staged copy and has to close it before each change of path.
 */
#include "platform/db/TextTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/core/HeldFiles.h"
#include "platform/core/NumText.h"
#include "platform/core/Streams.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfFile.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSeparator = ',';
constexpr char kQuote = '"';
const char* const kLineEnd = "\r\n";

// Doubles inner quotes so that ParseField can tell them from the closing one: say "hi" becomes
// "say ""hi""".
std::string Quoted(const std::string& text)
{
    std::string result(1, kQuote);
    for (char c : text) {
        if (c == kQuote) result += kQuote;
        result += c;
    }
    return result + kQuote;
}

std::string DateText(double value)
{
    // The time is written only when there is a fraction of a day: 1.0 gives 1899-12-31, 1.5 gives
    // 1899-12-31 12:00:00.
    const bool wholeDay = value == std::floor(value);
    return FormatDateTime(wholeDay ? "yyyy-mm-dd" : "yyyy-mm-dd hh:nn:ss", value, TFormatSettings::Invariant());
}

std::string ValueText(const Variant& value)
{
    switch (value.Type()) {
    case TVarType::Null: return "";
    case TVarType::String: return Quoted(value.StringValue());
    case TVarType::Integer: return std::to_string(value.IntegerValue());
    case TVarType::Float: {
        // These digits are more exact than the double, so they are written unchanged.
        if (!value.Digits().empty()) return value.Digits();
        // Where 15 significant digits would round the number (1234567890123456), all of them.
        const std::string general = FloatToStr(value.FloatValue(), TFormatSettings::Invariant());
        double shown = 0;
        // The short form is kept only if it parses back to the same double. Infinity and NaN leave
        // here too, as fixed notation has no digits for them.
        if (!std::isfinite(value.FloatValue()) || (TryStrToFloat(general, shown, TFormatSettings::Invariant()) && shown == value.FloatValue()))
            return general;
        // Large enough for fixed notation, where the largest double takes 309 digits.
        char text[400];
        return std::string(text, std::to_chars(text, text + sizeof text, value.FloatValue(), std::chars_format::fixed).ptr);
    }
    case TVarType::Boolean: return value.BooleanValue() ? "T" : "F";
    case TVarType::Date: return DateText(value.FloatValue());
    }
    return "";
}

std::string LineOf(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += (i ? std::string(1, kSeparator) : "") + fields[i];
    return line + kLineEnd;
}

// Reads one field starting at `at`; leaves `at` on the separator or line end after it.
std::string ParseField(const std::string& text, size_t& at)
{
    std::string field;
    // A quote opens quoted text only as the first character of a field; later in an unquoted field
    // it is an ordinary character. Without a closing quote the field runs to the end of the text.
    if (at < text.size() && text[at] == kQuote) {
        for (++at; at < text.size(); ++at) {
            if (text[at] != kQuote) {
                field += text[at];
            } else if (at + 1 < text.size() && text[at + 1] == kQuote) {
                field += kQuote, ++at;
            } else {
                // Characters between the closing quote and the next separator still join the
                // field: "ab"cd reads as abcd.
                ++at;
                break;
            }
        }
    }
    while (at < text.size() && text[at] != kSeparator && text[at] != '\r' && text[at] != '\n') field += text[at++];
    return field;
}

// Takes CR LF, a lone CR or a lone LF as one line end.
void SkipLineEnd(const std::string& text, size_t& at)
{
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
}

}  // namespace

std::vector<std::vector<std::string>> ParseDelimitedText(const std::string& text)
{
    std::vector<std::vector<std::string>> records;
    size_t at = 0;
    while (at < text.size()) {
        // ParseField stops on a separator, a line end or the end of the text, so each pass moves
        // forward. A blank line becomes a record with one empty field, "a," gives two fields, and
        // a final line end adds no record.
        std::vector<std::string> fields{ParseField(text, at)};
        while (at < text.size() && text[at] == kSeparator) fields.push_back(ParseField(text, ++at));
        SkipLineEnd(text, at);
        records.push_back(std::move(fields));
    }
    return records;
}

// ---- the table

TTextTable::~TTextTable() { CloseDestroying(); }

void TTextTable::SetPath(const std::string& path)
{
    // InternalClose writes to path_, so a change while open would send the rows to another file.
    CheckInactive();
    path_ = path;
}

bool TTextTable::Exists() const
{
    std::error_code error;
    // The error_code overload makes a path that cannot be examined count as absent instead of
    // throwing.
    return fs::is_regular_file(path_, error);
}

void TTextTable::CreateTable()
{
    CheckInactive();
    rows_.clear();
    WriteFile();
    // Makes the next InternalOpen keep the given field types and the next WriteFile write
    // everything; InternalClose resets it.
    created_ = true;
}

// The file's bytes (kept for appending after them) as text, in the encoding they show.
std::string TTextTable::ReadText()
{
    try {
        bytes_ = ReadFileWhole(path_);
    } catch (const EFOpenError& e) {
        DatabaseError(e.Message());
    }
    const bool marked8 = bytes_.rfind("\xEF\xBB\xBF", 0) == 0;
    const bool marked16 = bytes_.rfind("\xFF\xFE", 0) == 0 || bytes_.rfind("\xFE\xFF", 0) == 0;
    const bool ascii = std::all_of(bytes_.begin(), bytes_.end(), [](char c) { return (unsigned char)c < 0x80; });
    const std::string text = TextBytesToUtf8(bytes_);
    // Marks are tested first. Unmarked bytes count as UTF-8 only if they go beyond ASCII and the
    // conversion left them unchanged; plain ASCII, and so an empty file, counts as code page.
    encoding_ = marked8 ? TEncoding::Utf8Marked : marked16 ? TEncoding::Utf16 : !ascii && text == bytes_ ? TEncoding::Utf8 : TEncoding::CodePage;
    return text;
}

void TTextTable::InternalInitFieldDefs()
{
    // Without a file the definitions are the ones the caller gave for CreateTable.
    if (!Exists()) return;
    const auto parsed = ParseDelimitedText(ReadText());
    // Cleared only after the read, so a file that cannot be read leaves the definitions alone.
    FieldDefs().Clear();
    if (parsed.empty()) return;
    // Every column reads back as text of any length.
    for (const std::string& name : parsed.front()) FieldDefs().Add(name, ftMemo);
}

void TTextTable::InternalOpen()
{
    if (!Exists()) DatabaseError("Table does not exist: " + path_);
    // A table just created keeps the field types it was given; a file read back holds text.
    if (!created_) InternalInitFieldDefs();
    // Has to follow the field definitions, whose count sets the width of each row.
    ReadFile();
    current_ = -1;
    changed_ = false;
}

void TTextTable::ReadFile()
{
    auto records = ParseDelimitedText(ReadText());
    rows_.clear();
    ids_.clear();
    // Record 0 is the header. With three fields, a line of two leaves the third null, and a fourth
    // value is not taken into the row.
    for (size_t r = 1; r < records.size(); ++r) {
        std::vector<Variant> row(FieldDefs().Count());
        for (size_t c = 0; c < row.size() && c < records[r].size(); ++c)
            if (!records[r][c].empty()) row[c] = Variant::String(records[r][c]);
        rows_.push_back(std::move(row));
        // nextId_ is not reset on close, so a bookmark from an earlier opening matches no row.
        ids_.push_back(nextId_++);
    }
    readRows_ = rows_.size();
    rewrite_ = false;
}

std::string TTextTable::Encoded(const std::string& text) const
{
    switch (encoding_) {
    case TEncoding::Utf8: return text;
    case TEncoding::Utf8Marked: return "\xEF\xBB\xBF" + text;
    default: return Utf8ToAnsi(text);
    }
}

// A file in an encoding this table does not write takes no change; text the file's code page
// has no character for is refused rather than written as '?'.
void TTextTable::CheckWritable() const
{
    if (encoding_ == TEncoding::Utf16)
        DatabaseError("The text table " + path_ + " is in UTF-16, which is not written here; nothing is written to it.");
    // UTF-8 can hold any character, so only code page text needs the check below.
    if (encoding_ != TEncoding::CodePage) return;
    for (const Variant& value : buffer_) {
        if (value.Type() != TVarType::String) continue;
        const std::vector<std::string> missing = CharactersMissingIn(value.StringValue(), ProgramCodePage());
        if (!missing.empty())
            DatabaseError("The text table " + path_ + " keeps its text in code page " + std::to_string(ProgramCodePage()) +
                          ", which has no \"" + missing.front() + "\"; the record is not written.");
    }
}

void TTextTable::WriteFile()
{
    // Records only appended go after the file's bytes, which stay as they are.
    const bool append = !created_ && !rewrite_ && !bytes_.empty();
    std::string text;
    if (!append) {
        std::vector<std::string> names;
        for (int i = 0; i < FieldDefs().Count(); ++i) names.push_back(Quoted(FieldDefs().Items(i).Name));
        text += LineOf(names);
    }
    // With 10 rows read and 2 added, an append writes only rows 10 and 11.
    for (size_t r = append ? readRows_ : 0; r < rows_.size(); ++r) {
        std::vector<std::string> fields;
        for (const Variant& value : rows_[r]) fields.push_back(ValueText(value));
        text += LineOf(fields);
    }
    if (!append) {
        TPendingTableFile(path_, Encoded(text)).Commit();
        return;
    }
    // Without this, the first new record would run on from an unfinished last line.
    const bool lineEnded = bytes_.back() == '\n' || bytes_.back() == '\r';
    std::string bytes = bytes_ + (lineEnded ? "" : kLineEnd);
    // Encoded is not used here, as it would put a second byte-order mark in the middle of the
    // file.
    bytes += encoding_ == TEncoding::CodePage ? Utf8ToAnsi(text) : text;
    TPendingTableFile(path_, bytes).Commit();
}

void TTextTable::InternalClose()
{
    // Comes before the clearing, which drops what WriteFile needs; if it throws, the rows and
    // changed_ stay.
    if (changed_) WriteFile();
    rows_.clear();
    ids_.clear();
    buffer_.clear();
    bytes_.clear();
    encoding_ = TEncoding::CodePage;
    readRows_ = 0;
    rewrite_ = false;
    current_ = -1;
    changed_ = false;
    created_ = false;
}

void TTextTable::InternalInitRecord() { buffer_.assign(FieldDefs().Count(), Variant()); }

int TTextTable::InternalPost(bool inserting)
{
    // Checked before anything changes, so a refused record leaves the rows as they were.
    CheckWritable();
    changed_ = true;
    if (!inserting) {
        rows_[current_] = buffer_;
        // With 10 rows read, editing row 3 forces a rewrite; editing row 10, so far only in
        // memory, does not.
        rewrite_ = rewrite_ || size_t(current_) < readRows_;
        return current_;
    }
    rows_.push_back(buffer_);
    ids_.push_back(nextId_++);
    return int(rows_.size()) - 1;
}

void TTextTable::InternalDelete(int position)
{
    // The code page check is skipped because it looks at buffer_, which has no part in a delete.
    if (encoding_ == TEncoding::Utf16) CheckWritable();
    // Must precede the decrement: deleting row 9 of 10 read rows would otherwise compare 9 with 9,
    // and an append would keep the deleted record in the file.
    rewrite_ = rewrite_ || size_t(position) < readRows_;
    readRows_ -= size_t(position) < readRows_ ? 1 : 0;
    rows_.erase(rows_.begin() + position);
    ids_.erase(ids_.begin() + position);
    changed_ = true;
}

int TTextTable::InternalBookmarkPosition(TBookmark bookmark) const
{
    const auto found = std::find(ids_.begin(), ids_.end(), bookmark);
    // -1 when the row has been deleted or the id is from an earlier opening.
    return found == ids_.end() ? -1 : int(found - ids_.begin());
}

Variant TTextTable::GetFieldData(const TField& field) const
{
    // Field numbers start at 1, columns at 0.
    const int column = field.FieldNo() - 1;
    if (ShowsEditBuffer()) return buffer_[column];
    if (current_ < 0) return Variant();
    return rows_[current_][column];
}

// Changes the buffer only; InternalPost carries it into the rows.
void TTextTable::SetFieldData(const TField& field, const Variant& value) { buffer_[field.FieldNo() - 1] = value; }

// ---- as destination of a batch move

void TTextTableDestination::Recreate(TDataSet& source)
{
    // Closing first writes pending changes to the path they belong to.
    table_.Close();
    DiscardRecreate();
    try {
        staged_.emplace(table_.Path(), "");
    } catch (const EFileWriteError& e) {
        DatabaseError("Cannot write table file '" + table_.Path() + "': " + e.Reason);
    }
    // Saved after DiscardRecreate, which has put the real path back if an earlier copy was still
    // staged.
    path_ = table_.Path();
    table_.SetPath(staged_->Path());
    RecreateWithFieldsOf(table_, source);
}

void TTextTableDestination::CommitRecreate()
{
    if (!staged_) return;
    // Closing writes the rows into the staged copy, so it must come before both the path change
    // and the commit.
    table_.Close();
    table_.SetPath(path_);
    CommitStaged(staged_);
}

bool TTextTableDestination::DiscardRecreate()
{
    if (!staged_) return false;
    // Closed while still pointing at the copy, so that unsaved rows cannot reach the real file.
    table_.Close();
    table_.SetPath(path_);
    staged_.reset();
    return true;
}

bool TTextTableDestination::IsSameAs(const TDataSet& source) const
{
    const auto* text = dynamic_cast<const TTextTable*>(&source);
    return text && SameExistingFile(text->Path(), table_.Path());
}

void TTextTableDestination::CheckWritable() const
{
    try {
        RefuseHeldFile(table_.Path(), table_.Path());
    } catch (const EFileWriteError& e) {
        DatabaseError("Cannot write table file '" + table_.Path() + "': " + e.Reason);
    }
}
