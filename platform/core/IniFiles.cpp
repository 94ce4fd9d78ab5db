/*
 * Parses ini text into an ordered list of sections with their lines, and turns it back into text
 * for saving. LoadFile and SetStrings feed AddLine, which fills sections_ and, through AddSection,
 * the index of folded names that FindSection uses. Typed reads and writes go through ReadString
 * and WriteString. Methods that edit the content call Changed last, where a derived class may save
 * at once, so sections and index must agree by then. Loading does not call it.
 */
#include "platform/core/IniFiles.h"

#include <charconv>
#include <climits>
#include <filesystem>

#include "platform/core/CaseFold.h"
#include "platform/core/CodePage.h"
#include "platform/core/NumText.h"
#include "platform/core/SafeFile.h"
#include "platform/core/SysUtils.h"

namespace {

const std::string kUtf8Mark = "\xEF\xBB\xBF";

// The name of a UTF-16 byte-order mark at the start of bytes, "" for none.
const char* Utf16MarkName(const std::string& bytes)
{
    if (bytes.rfind("\xFF\xFE", 0) == 0) return "UTF-16 (little-endian)";
    if (bytes.rfind("\xFE\xFF", 0) == 0) return "UTF-16 (big-endian)";
    return "";
}

bool IsSectionLine(const std::string& line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

// Decimal with an optional sign, or hexadecimal written "$1F" or "0x1F".
bool ParseInteger(const std::string& text, int& value)
{
    // The sign comes before the base mark, so "-$1F" gives -31. value is set on success alone;
    // trailing characters, blanks included, make the text fail.
    size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++pos;
    int base = 10;
    if (text.compare(pos, 1, "$") == 0) {
        base = 16;
        pos += 1;
    } else if (text.size() > pos + 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    // from_chars takes a minus sign of its own, so a second sign, as in "--5" or "$-5", must be
    // turned away here, and so must text with no digits after the sign or mark.
    if (pos >= text.size() || text[pos] == '-' || text[pos] == '+') return false;
    long long magnitude = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + pos, end, magnitude, base);
    if (error != std::errc() || stop != end) return false;
    // Negated as long long, so that the magnitude 2147483648 of INT_MIN fits before the range
    // check.
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue < INT_MIN || signedValue > INT_MAX) return false;
    value = static_cast<int>(signedValue);
    return true;
}

}  // namespace

TMemIniFile::TMemIniFile(const std::string& fileName, int codePage) : fileName_(fileName), codePage_(codePage)
{
    LoadFile();
}

void TMemIniFile::LoadFile()
{
    // State is reset before the early return, so that a reload from a missing file leaves no old
    // sections or mark behind.
    sections_.clear();
    index_.clear();
    utf8Mark_ = false;
    std::error_code ec;
    if (fileName_.empty() || !std::filesystem::exists(fileName_, ec)) return;
    std::string bytes = LoadFileBytes(fileName_);
    if (const std::string utf16 = Utf16MarkName(bytes); !utf16.empty())
        throw EConvertError("The file " + fileName_ + " is written in " + utf16 +
                            ". It can be read in the code page " + std::to_string(FileCodePage()) +
                            " or in UTF-8: save it in one of them.");
    if (bytes.rfind(kUtf8Mark, 0) == 0) {
        // The mark would hide the first line, mostly a section's name.
        utf8Mark_ = true;
        bytes.erase(0, kUtf8Mark.size());
    }
    TStringList lines;
    // utf8Mark_ must be settled by now, as FileCodePage answers UTF-8 when it is set.
    lines.SetText(ConvertCodePage(bytes, FileCodePage(), kUtf8CodePage));
    for (int i = 0; i < lines.Count(); ++i) AddLine(lines[i]);
}

int TMemIniFile::FileCodePage() const
{
    if (utf8Mark_) return kUtf8CodePage;
    return codePage_ != 0 ? codePage_ : ProgramCodePage();
}

void TMemIniFile::AddSection(const std::string& name)
{
    // sections_.size() is the place the new section is about to take, so this runs before
    // push_back. try_emplace leaves an existing entry alone, which keeps the first of two equal
    // names as the one found.
    index_.try_emplace(FoldCase(name), sections_.size());
    sections_.push_back({name, TStringList()});
}

void TMemIniFile::IndexSections()
{
    // Erasing from the vector shifts the later sections down, so the stored places are worked out
    // again from the start.
    index_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i) index_.try_emplace(FoldCase(sections_[i].name), i);
}

void TMemIniFile::AddLine(const std::string& rawLine)
{
    const std::string line = Trim(rawLine);
    // Skipped lines are not stored, so comments in a file are gone once UpdateFile writes it back.
    if (line.empty() || line[0] == ';') return;
    if (IsSectionLine(line)) {
        AddSection(Trim(line.substr(1, line.size() - 2)));
        return;
    }
    if (sections_.empty()) return;
    TStringList& lines = sections_.back().lines;
    // Splits at the first '=', so "a = b=c" is stored as "a=b=c".
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        lines.Add(line);
    else
        lines.Add(Trim(line.substr(0, equals)) + "=" + Trim(line.substr(equals + 1)));
}

// ---- Sections -----------------------------------------------------------------------------

const TMemIniFile::Section* TMemIniFile::FindSection(const std::string& name) const
{
    const auto found = index_.find(FoldCase(name));
    // The pointer goes into the vector, so adding or erasing a section can make it invalid.
    return found == index_.end() ? nullptr : &sections_[found->second];
}

TMemIniFile::Section* TMemIniFile::FindSection(const std::string& name)
{
    return const_cast<Section*>(static_cast<const TMemIniFile*>(this)->FindSection(name));
}

TMemIniFile::Section& TMemIniFile::SectionForWriting(const std::string& name)
{
    // A missing section is added at the end, in the spelling given. The reference is good until
    // the next section is added or erased.
    if (Section* section = FindSection(name)) return *section;
    AddSection(name);
    return sections_.back();
}

void TMemIniFile::ReadSections(TStringList& strings) const
{
    strings.Clear();
    for (const Section& section : sections_) strings.Add(section.name);
}

void TMemIniFile::ReadSection(const std::string& section, TStringList& strings) const
{
    strings.Clear();
    const Section* found = FindSection(section);
    if (!found) return;
    for (int i = 0; i < found->lines.Count(); ++i)
        if (found->lines[i].find('=') != std::string::npos) strings.Add(found->lines.Names(i));
}

void TMemIniFile::ReadSectionValues(const std::string& section, TStringList& strings) const
{
    strings.Clear();
    if (const Section* found = FindSection(section)) strings.AddStrings(found->lines);
}

bool TMemIniFile::SectionExists(const std::string& section) const { return FindSection(section) != nullptr; }

bool TMemIniFile::ValueExists(const std::string& section, const std::string& ident) const
{
    const Section* found = FindSection(section);
    return found && found->lines.IndexOfName(ident) >= 0;
}

void TMemIniFile::EraseSection(const std::string& section)
{
    // Just the first match goes. With "[A]" listed twice, rebuilding the index makes the second
    // one the section that look-ups find.
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (!SameText(it->name, section)) continue;
        sections_.erase(it);
        IndexSections();
        Changed();
        return;
    }
}

void TMemIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    Section* found = FindSection(section);
    const int index = found ? found->lines.IndexOfName(ident) : -1;
    // A missing section or key returns before Changed, so TIniFile does not rewrite its file for
    // nothing.
    if (index < 0) return;
    found->lines.Delete(index);
    Changed();
}

// ---- Values -------------------------------------------------------------------------------

std::string TMemIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& defaultValue) const
{
    const Section* found = FindSection(section);
    const int index = found ? found->lines.IndexOfName(ident) : -1;
    return index < 0 ? defaultValue : found->lines.ValueFromIndex(index);
}

void TMemIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    TStringList& lines = SectionForWriting(section).lines;
    const std::string line = ident + "=" + value;
    const int index = lines.IndexOfName(ident);
    if (index < 0)
        lines.Add(line);
    else
        lines.PutString(index, line);
    Changed();
}

int TMemIniFile::ReadInteger(const std::string& section, const std::string& ident, int defaultValue) const
{
    int value = 0;
    // An absent key reads as empty text, which ParseInteger refuses, so it gives the default just
    // as malformed text does.
    return ParseInteger(ReadString(section, ident, ""), value) ? value : defaultValue;
}

void TMemIniFile::WriteInteger(const std::string& section, const std::string& ident, int value)
{
    WriteString(section, ident, std::to_string(value));
}

bool TMemIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const
{
    // The default travels as 1 or 0, so text that is no integer, such as "true", gives the
    // default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(const std::string& section, const std::string& ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

double TMemIniFile::ReadFloat(const std::string& section, const std::string& ident, double defaultValue) const
{
    double value = 0;
    const std::string text = ReadString(section, ident, "");
    return TryStrToFloat(text, value, TFormatSettings::Invariant()) ? value : defaultValue;
}

void TMemIniFile::WriteFloat(const std::string& section, const std::string& ident, double value)
{
    WriteString(section, ident, FloatToStr(value, TFormatSettings::Invariant()));
}

// ---- Whole text and file ------------------------------------------------------------------

void TMemIniFile::GetStrings(TStringList& strings) const
{
    strings.Clear();
    for (const Section& section : sections_) {
        strings.Add("[" + section.name + "]");
        strings.AddStrings(section.lines);
        strings.Add("");
    }
}

void TMemIniFile::SetStrings(const TStringList& strings)
{
    sections_.clear();
    index_.clear();
    for (int i = 0; i < strings.Count(); ++i) AddLine(strings[i]);
    Changed();
}

void TMemIniFile::Clear()
{
    sections_.clear();
    index_.clear();
    Changed();
}

void TMemIniFile::UpdateFile()
{
    TStringList text;
    GetStrings(text);
    // A file without a mark is saved in its code page. With one, the text is UTF-8 already, and
    // the mark that LoadFile cut off is put back.
    if (!utf8Mark_) {
        text.SaveToFile(fileName_, FileCodePage());
        return;
    }
    WriteFileSafely(fileName_, kUtf8Mark + text.Text());
}

void TMemIniFile::Rename(const std::string& fileName, bool reload)
{
    fileName_ = fileName;
    // Without reload the sections and utf8Mark_ stay, so the next UpdateFile writes the current
    // content under the new name.
    if (reload) LoadFile();
}
