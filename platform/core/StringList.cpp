/*
 * Implements a string list whose items pair a UTF-8 text with an object pointer, plus the
 * case-folding, trimming and file-loading helpers it rests on. Lookups, sorting and duplicate
 * checks go through CompareStrings, so CaseSensitive decides what counts as equal and in which
 * order a sorted list stands. The parsers for lines and delimited text clear the list and then
 * feed each piece to Add, which places it by the sorting and duplicate rules. File contents are
 * converted to UTF-8 before parsing and back from it before saving. While the sorted flag is set,
 * binary search relies on the items being in CompareStrings order.
 */
#include "platform/core/StringList.h"

#include <QChar>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/CaseFold.h"
#include "platform/core/CodePage.h"
#include "platform/core/SafeFile.h"
#include "platform/core/Streams.h"

namespace {


// The cast matters where char is signed: the bytes of a multi-byte UTF-8 letter would be negative
// there and pass for control characters.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// ---- UTF-8 walking for the case-insensitive helpers -------------------------------------
// A byte that starts no valid sequence stands for itself above the Unicode range, so two
// different broken texts never compare equal and are copied through unchanged.
constexpr char32_t kRawByteBase = 0x110000;

// Returns the code point at pos and advances pos past it.
char32_t NextCodePoint(const std::string& text, size_t& pos)
{
    // Callers must pass pos < text.size(). At least one byte is consumed on each call, which is
    // what ends the loops built on it.
    const auto lead = static_cast<unsigned char>(text[pos]);
    const size_t length = ValidUtf8Length(text.data() + pos, text.size() - pos);
    if (length == 0) {
        ++pos;
        return kRawByteBase + lead;
    }
    // Indexed by sequence length: the mask strips the length marker from the lead byte, and each
    // following byte adds six bits. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = lead & kLeadMask[length];
    for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[pos + k]) & 0x3F);
    pos += length;
    return code;
}

// The inverse of NextCodePoint: 0xE9 becomes 0xC0 | 3 = C3 and 0x80 | 0x29 = A9. A code from
// kRawByteBase up turns back into its single byte, so 0x1100FF is written as FF.
void AppendCodePoint(std::string& out, char32_t code)
{
    if (code >= kRawByteBase) {
        out += static_cast<char>(code - kRawByteBase);
    } else if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Raw-byte codes lie outside Unicode and must not reach the Qt tables, so they pass through as
// they are.
char32_t Folded(char32_t code) { return code >= kRawByteBase ? code : QChar::toCaseFolded(code); }

// Maps one code point to one code point, so a letter whose other case takes several characters is
// not expanded: "ß" stays "ß" in upper case. The byte length may still change, so the reserve is
// only a starting size.
template <typename Map>
std::string MapCodePoints(const std::string& text, Map map)
{
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const char32_t code = NextCodePoint(text, pos);
        AppendCodePoint(out, code >= kRawByteBase ? code : map(code));
    }
    return out;
}

// ---- Files --------------------------------------------------------------------------------

std::string SystemErrorText(int error) { return std::strerror(error); }

// A given reason takes precedence over the system's text for error; the number goes into ErrorCode
// either way. Read failures are reported through here as well.
[[noreturn]] void RaiseOpenError(const std::string& path, int error, const std::string& reason = "")
{
    throw EInOutError("Cannot open file \"" + path + "\". " + (reason.empty() ? SystemErrorText(error) : reason), error);
}

std::string ReadWholeFile(const std::string& path)
{
    std::string reason;
    const int fd = OpenFileForReading(path, reason);
    if (fd < 0) RaiseOpenError(path, errno, reason);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before it moved any data; trying again loses nothing.
            if (errno == EINTR) continue;
            // Saved first because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            RaiseOpenError(path, error);
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace

// ---- Text helpers -------------------------------------------------------------------------

int CompareText(const std::string& a, const std::string& b)
{
    // Compares code point by code point after folding, with separate positions because equal
    // letters may take different numbers of bytes in the two texts. The order is by folded code
    // value, not by any language's alphabet: "a" against "B" compares 0x61 with 0x62 and gives -1.
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = Folded(NextCodePoint(a, i));
        const char32_t y = Folded(NextCodePoint(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    // One text ran out with everything equal so far: the longer one is the greater, so "ab" comes
    // before "abc".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool SameText(const std::string& a, const std::string& b) { return CompareText(a, b) == 0; }

std::string UpperCase(const std::string& text)
{
    return MapCodePoints(text, [](char32_t code) { return QChar::toUpper(code); });
}

std::string LowerCase(const std::string& text)
{
    return MapCodePoints(text, [](char32_t code) { return QChar::toLower(code); });
}

std::string FoldCase(const std::string& text) { return MapCodePoints(text, Folded); }

std::string LoadFileBytes(const std::string& path) { return ReadWholeFile(path); }

std::string Trim(const std::string& text)
{
    // Narrows the range [first, last) from both ends. In "  a b\n" it becomes [2, 5), giving "a
    // b"; a text of blanks alone ends with first == last and gives "".
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlankOrControl(text[first])) ++first;
    while (last > first && IsBlankOrControl(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// ---- TStringList: life cycle --------------------------------------------------------------

TStringList::~TStringList() { FreeObjects(); }

// OwnsObjects keeps its default of false, so the two lists share the object pointers but the copy
// does not delete them.
TStringList::TStringList(const TStringList& other) : TObject(), items_(other.items_) { CopySettings(other); }

TStringList& TStringList::operator=(const TStringList& other)
{
    if (this != &other) Assign(other);
    return *this;
}

TStringList::TStringList(TStringList&& other) noexcept
    : TObject(), OwnsObjects(other.OwnsObjects), items_(std::move(other.items_))
{
    CopySettings(other);
    // The source keeps its OwnsObjects flag, so it must be left without items, or its destructor
    // would delete the objects that now belong here.
    other.items_.clear();
}

TStringList& TStringList::operator=(TStringList&& other) noexcept
{
    if (this == &other) return *this;
    // Must run before OwnsObjects is overwritten: whether the old objects are deleted depends on
    // this list's own flag, not on the incoming one.
    FreeObjects();
    CopySettings(other);
    OwnsObjects = other.OwnsObjects;
    items_ = std::move(other.items_);
    other.items_.clear();
    return *this;
}

// Everything but the items and the ownership of their objects.
void TStringList::CopySettings(const TStringList& other)
{
    // The sorted flag is copied without sorting. That holds because the callers take their items
    // from the same list, already in the order these settings describe.
    NameValueSeparator = other.NameValueSeparator;
    Delimiter = other.Delimiter;
    QuoteChar = other.QuoteChar;
    StrictDelimiter = other.StrictDelimiter;
    CaseSensitive = other.CaseSensitive;
    Duplicates = other.Duplicates;
    sorted_ = other.sorted_;
}

void TStringList::FreeObjects()
{
    if (!OwnsObjects) return;
    for (Item& item : items_) {
        delete item.object;
        // Cleared so that a second pass over the same items does not delete an object twice.
        item.object = nullptr;
    }
}

// ---- Items --------------------------------------------------------------------------------

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count()) throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStringList::CheckUnsorted() const
{
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
}

const std::string& TStringList::Strings(int index) const
{
    CheckIndex(index);
    return items_[index].text;
}

void TStringList::PutString(int index, const std::string& text)
{
    // Replacing a text in place could break the order that binary search needs, so a sorted list
    // refuses it; SetValue takes the item out and adds it again instead.
    CheckUnsorted();
    CheckIndex(index);
    items_[index].text = text;
}

TObject* TStringList::Objects(int index) const
{
    CheckIndex(index);
    return items_[index].object;
}

void TStringList::PutObject(int index, TObject* object)
{
    // Allowed on a sorted list, since the order depends on the texts alone.
    CheckIndex(index);
    items_[index].object = object;
}

int TStringList::Add(const std::string& text) { return AddObject(text, nullptr); }

int TStringList::AddObject(const std::string& text, TObject* object)
{
    if (!sorted_) {
        items_.push_back({text, object});
        return Count() - 1;
    }
    // The position found is that of the first item not less than text. It therefore serves both as
    // the place to look for a duplicate and as the place to insert; an accepted duplicate lands
    // before its equals.
    const int index = FindSortedIndex(text);
    const bool found = index < Count() && CompareStrings(items_[index].text, text) == 0;
    // The index of the existing item is returned, and the object passed in is not stored.
    if (found && Duplicates == TDuplicates::dupIgnore) return index;
    if (found && Duplicates == TDuplicates::dupError) throw EStringListError("String list does not allow duplicates");
    items_.insert(items_.begin() + index, Item{text, object});
    return index;
}

void TStringList::AddStrings(const TStringList& other)
{
    const std::vector<Item> copy = other.items_;  // other may be this list
    for (const Item& item : copy) AddObject(item.text, item.object);
}

void TStringList::Insert(int index, const std::string& text) { InsertObject(index, text, nullptr); }

void TStringList::InsertObject(int index, const std::string& text, TObject* object)
{
    CheckUnsorted();
    // Unlike CheckIndex, this accepts index == Count(), which appends.
    if (index < 0 || index > Count()) throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    items_.insert(items_.begin() + index, Item{text, object});
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    if (OwnsObjects) delete items_[index].object;
    items_.erase(items_.begin() + index);
}

void TStringList::Clear()
{
    FreeObjects();
    items_.clear();
}

void TStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(items_[index1], items_[index2]);
}

void TStringList::Move(int currentIndex, int newIndex)
{
    // An equal pair returns before the checks, so it raises nothing, even on a sorted list or out
    // of range.
    if (currentIndex == newIndex) return;
    CheckUnsorted();
    CheckIndex(currentIndex);
    CheckIndex(newIndex);
    Item item = std::move(items_[currentIndex]);
    items_.erase(items_.begin() + currentIndex);
    // newIndex is the item's final position, counted after its removal. Moving 0 to 2 in a, b, c,
    // d leaves b, c, d and then gives b, c, a, d.
    items_.insert(items_.begin() + newIndex, std::move(item));
}

void TStringList::Assign(const TStringList& other)
{
    // Without this test, Clear would empty the very list being copied.
    if (this == &other) return;
    Clear();
    CopySettings(other);
    items_ = other.items_;
}

bool TStringList::Equals(const TStringList& other) const
{
    // The texts must match byte for byte, whatever CaseSensitive says.
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (items_[i].text != other.items_[i].text) return false;
    return true;
}

// ---- Lookup -------------------------------------------------------------------------------

int TStringList::CompareStrings(const std::string& a, const std::string& b) const
{
    // The case-sensitive order is plain byte order.
    if (CaseSensitive) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return CompareText(a, b);
}

int TStringList::FindSortedIndex(const std::string& text) const
{
    // The items must already be in order under the present CaseSensitive. The result is Count()
    // when every item is less than text, so callers check the range before using it.
    const auto it = std::lower_bound(items_.begin(), items_.end(), text,
                                     [this](const Item& item, const std::string& t) { return CompareStrings(item.text, t) < 0; });
    return static_cast<int>(it - items_.begin());
}

int TStringList::IndexOf(const std::string& text) const
{
    if (sorted_) {
        const int index = FindSortedIndex(text);
        return index < Count() && CompareStrings(items_[index].text, text) == 0 ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(items_[i].text, text) == 0) return i;
    return -1;
}

int TStringList::IndexOfObject(const TObject* object) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[i].object == object) return i;
    return -1;
}

int TStringList::IndexOfName(const std::string& name) const
{
    // Searches from the start even when sorted, because the order is that of whole lines, not of
    // names: "a-b=1" stands before "a=1" since '-' is less than '=', although "a" comes before
    // "a-b". Items without a separator are skipped, and the first match wins.
    for (int i = 0; i < Count(); ++i) {
        const std::string& text = items_[i].text;
        const size_t separator = text.find(NameValueSeparator);
        if (separator != std::string::npos && CompareStrings(text.substr(0, separator), name) == 0) return i;
    }
    return -1;
}

// ---- Name=Value pairs ---------------------------------------------------------------------

std::string TStringList::Names(int index) const
{
    const std::string& text = Strings(index);
    const size_t separator = text.find(NameValueSeparator);
    return separator == std::string::npos ? std::string() : text.substr(0, separator);
}

std::string TStringList::ValueFromIndex(int index) const
{
    const std::string& text = Strings(index);
    const size_t separator = text.find(NameValueSeparator);
    return separator == std::string::npos ? std::string() : text.substr(separator + 1);
}

std::string TStringList::Values(const std::string& name) const
{
    // A missing name and a pair with nothing after its separator both give "".
    const int index = IndexOfName(name);
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValue(const std::string& name, const std::string& value)
{
    const int index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    const std::string line = name + NameValueSeparator + value;
    if (index < 0) {
        Add(line);
    } else if (sorted_) {  // the new text may belong elsewhere in the order
        // The item is taken out and added again with its object. In a sorted list of b=5 and b=7,
        // setting b to 9 removes b=5 and inserts b=9 after b=7.
        Item old = items_[index];
        items_.erase(items_.begin() + index);
        try {
            AddObject(line, old.object);
        } catch (...) {
            // Adding can raise, for instance when dupError meets an equal line; the old pair then
            // goes back to its former index, so the order still holds.
            items_.insert(items_.begin() + index, std::move(old));
            throw;
        }
    } else {
        items_[index].text = line;
    }
}

// ---- Whole-list texts ---------------------------------------------------------------------

std::string TStringList::Text() const
{
    size_t size = 0;
    // The 2 is for the CR LF after each item.
    for (const Item& item : items_) size += item.text.size() + 2;
    std::string text;
    text.reserve(size);
    for (const Item& item : items_) {
        text += item.text;
        text += "\r\n";
    }
    return text;
}

void TStringList::SetText(const std::string& text)
{
    Clear();
    size_t pos = 0;
    // A line end at the very end adds no empty item, so the output of Text reads back with the
    // same count: "a\r\n" is one item, while "a\r\n\r\nb" gives "a", "" and "b".
    while (pos < text.size()) {
        const size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            Add(text.substr(pos));
            return;
        }
        Add(text.substr(pos, end - pos));
        pos = end;
        // The two tests together take CR LF as one line end, and a lone CR or LF as one too.
        if (text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
}

bool TStringList::NeedsQuotes(const std::string& text) const
{
    // Blanks call for quotes even under StrictDelimiter, where they would not separate items.
    return std::any_of(text.begin(), text.end(),
                       [this](char c) { return IsBlankOrControl(c) || c == QuoteChar || c == Delimiter; });
}

std::string TStringList::DelimitedText() const
{
    // A single empty item would otherwise give an empty text, which reads back as no items at all.
    if (Count() == 1 && items_[0].text.empty()) return std::string(2, QuoteChar);
    std::string result;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0) result += Delimiter;
        const std::string& text = items_[i].text;
        if (!NeedsQuotes(text)) {
            result += text;
            continue;
        }
        result += QuoteChar;
        for (char c : text) {
            // A quote inside an item is doubled, which ExtractQuoted undoes: c"d is written as
            // "c""d".
            if (c == QuoteChar) result += QuoteChar;
            result += c;
        }
        result += QuoteChar;
    }
    return result;
}

namespace {

// Reads a quoted item starting at the quote; a doubled quote stands for one, a missing closing
// quote takes the rest of the text. Leaves pos after the closing quote.
std::string ExtractQuoted(const std::string& text, size_t& pos, char quote)
{
    std::string item;
    ++pos;
    while (pos < text.size()) {
        if (text[pos] != quote) {
            item += text[pos++];
            continue;
        }
        // Looks one character ahead to tell a doubled quote from the closing one. For "c""d" the
        // item is c"d and pos ends at 6, just past the last quote.
        if (pos + 1 < text.size() && text[pos + 1] == quote) {
            item += quote;
            pos += 2;
            continue;
        }
        ++pos;
        break;
    }
    return item;
}

}  // namespace

void TStringList::SetDelimitedText(const std::string& text)
{
    Clear();
    const bool blanksSeparate = !StrictDelimiter;
    auto skipBlanks = [&](size_t& pos) {
        while (blanksSeparate && pos < text.size() && IsBlankOrControl(text[pos])) ++pos;
    };
    size_t pos = 0;
    skipBlanks(pos);
    while (pos < text.size()) {
        // Quotes count only at the start of an item; elsewhere they are ordinary characters.
        if (text[pos] == QuoteChar) {
            Add(ExtractQuoted(text, pos, QuoteChar));
        } else {
            const size_t start = pos;
            while (pos < text.size() && text[pos] != Delimiter && !(blanksSeparate && IsBlankOrControl(text[pos]))) ++pos;
            Add(text.substr(start, pos - start));
        }
        skipBlanks(pos);
        if (pos < text.size() && text[pos] == Delimiter) {
            // A delimiter at the end of the text has an empty item after it, which the loop would
            // not reach: "a," gives "a" and "".
            if (pos + 1 == text.size()) Add(std::string());
            ++pos;
            skipBlanks(pos);
        }
    }
}

std::string TStringList::CommaText() const
{
    // Works on a copy because this method is const and the settings must change. The copy does not
    // own the objects, so its destruction leaves them alone.
    TStringList copy(*this);
    copy.Delimiter = ',';
    copy.QuoteChar = '"';
    copy.StrictDelimiter = false;
    return copy.DelimitedText();
}

void TStringList::SetCommaText(const std::string& text)
{
    // SetDelimitedText reads these three settings from the list, so they are switched for the call
    // and put back on both ways out; Add may raise on a duplicate.
    const char delimiter = Delimiter;
    const char quote = QuoteChar;
    const bool strict = StrictDelimiter;
    Delimiter = ',';
    QuoteChar = '"';
    StrictDelimiter = false;
    try {
        SetDelimitedText(text);
    } catch (...) {
        Delimiter = delimiter;
        QuoteChar = quote;
        StrictDelimiter = strict;
        throw;
    }
    Delimiter = delimiter;
    QuoteChar = quote;
    StrictDelimiter = strict;
}

// ---- Sorting ------------------------------------------------------------------------------

void TStringList::SetSorted(bool sorted)
{
    // Sorts only when the flag goes from off to on. After CaseSensitive changes on a list already
    // sorted, Sort has to be called directly to restore the order.
    if (sorted && !sorted_) Sort();
    sorted_ = sorted;
}

void TStringList::Sort()
{
    // Stable, so items with equal texts keep their relative order and each object moves with its
    // text. The sorted flag is not touched.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
}

// ---- Files --------------------------------------------------------------------------------

void TStringList::LoadFromFile(const std::string& path) { LoadFromFile(path, ProgramCodePage()); }

void TStringList::SaveToFile(const std::string& path) const { SaveToFile(path, ProgramCodePage()); }

void TStringList::LoadFromFile(const std::string& path, int codePage)
{
    // The file is read and converted before SetText clears the list, so a failed read leaves the
    // old items in place.
    SetText(ConvertCodePage(ReadWholeFile(path), codePage, kUtf8CodePage));
}

void TStringList::SaveToFile(const std::string& path, int codePage) const
{
    WriteFileSafely(path, ConvertCodePage(Text(), kUtf8CodePage, codePage));
}
