/*
 * Opens Excel workbooks and returns a rectangle of their cells as texts and numbers. The first
 * bytes of a file choose between two readers behind one interface: one for zipped XML workbooks,
 * one for the older binary format. Either reader lists the sheets while it is constructed, so a
 * file that is no workbook is refused before a caller holds an object; cells are read later,
 * afresh for each range asked for. Both keep shared texts in the same kind of pool, filled under a
 * read budget and handed to cells as shared copies. Whatever is wrong in a file surfaces as
 * ESpreadsheetError, except a budget limit passed inside a larger read, which travels on to that
 * read.
 */
#include "chart/output/DuvSpreadsheet.h"

#include <zip.h>

#include <QIODevice>
#include <QXmlStreamReader>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

#include "platform/core/ReadBudget.h"
#include "platform/core/Streams.h"
#include "platform/core/StringList.h"

// ---------------------------------------------------------------- cell references

bool ParseCellReference(const std::string& text, int& row, int& col)
{
    // Letters count in base 26 without a zero, and both results are zero-based: "$B$3" gives
    // column 2 and number 3, so row 2 and col 1; "AA1" gives 1 * 26 + 1 = 27, so col 26. The
    // outputs are written only at the very end, so a refused text leaves the caller's row and col
    // as they were.
    std::size_t i = 0;
    const std::string s = Trim(text);
    if (i < s.size() && s[i] == '$') ++i;
    long long column = 0;
    const std::size_t lettersStart = i;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
        column = column * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
        // The limits, 16384 columns and 1048576 rows, are tested after every character, so a long
        // run of letters or digits stops here before the sum can overflow.
        if (column > 16384) return false;
        ++i;
    }
    if (i == lettersStart) return false;
    if (i < s.size() && s[i] == '$') ++i;
    long long number = 0;
    const std::size_t digitsStart = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        number = number * 10 + (s[i] - '0');
        if (number > 1048576) return false;
        ++i;
    }
    // Refuses missing digits, anything left over after them, and row 0, which would become -1
    // below.
    if (i == digitsStart || i != s.size() || number == 0) return false;
    row = static_cast<int>(number - 1);
    col = static_cast<int>(column - 1);
    return true;
}

TCellRect CellRange(const std::string& from, const std::string& to)
{
    // The corners may come in any order, as each axis is sorted by itself: "C5" and "A2" give rows
    // 1 to 4 and columns 0 to 2.
    TCellRect r;
    if (!ParseCellReference(from, r.Row0, r.Col0)) throw ESpreadsheetError("Not a cell reference: \"" + from + "\"");
    if (!ParseCellReference(to, r.Row1, r.Col1)) throw ESpreadsheetError("Not a cell reference: \"" + to + "\"");
    if (r.Row0 > r.Row1) std::swap(r.Row0, r.Row1);
    if (r.Col0 > r.Col1) std::swap(r.Col0, r.Col1);
    // The product is taken in 64 bits: a whole sheet is 1048576 * 16384 = 2^34 cells, more than an
    // int holds. Range reads allocate one cell for each place in the rectangle, so this limit also
    // bounds their memory.
    if (static_cast<long long>(r.Rows()) * r.Cols() > kMaxRangeCells)
        throw ESpreadsheetError("The range " + from + ":" + to + " holds too many cells");
    return r;
}

int TSpreadsheetFile::SheetIndex(const std::string& sheet)
{
    // Names are tried before numbers, so a sheet that is called "2" wins over the second sheet.
    // Case is ignored, and of equal names the first one counts.
    const std::vector<std::string> names = SheetNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (LowerCase(names[i]) == LowerCase(sheet)) return static_cast<int>(i);
    // A text that names no sheet may be its one-based number: "2" gives index 1. The whole trimmed
    // text must be digits in range, so "2x" or "0" ends in the error below.
    int number = 0;
    const std::string text = Trim(sheet);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc() && end == text.data() + text.size() && number >= 1 && number <= int(names.size()))
        return number - 1;
    throw ESpreadsheetError("The workbook has no worksheet \"" + sheet + "\"");
}

namespace {

// ---------------------------------------------------------------- shared texts

// A workbook's shared texts, stored once in one run of bytes; every cell naming a text gets the
// same held copy of it. Their number and bytes spend from the read budget, so a small file of
// millions of texts, or of one huge text, is refused as it is read.
class TSharedTexts {
public:
    void Add(std::string_view text)
    {
        // The budget is charged before the bytes are stored, so a text that passes the limit is
        // never appended.
        TReadBudget::Spend(TReadItem::SharedTexts, 1);
        TReadBudget::Spend(TReadItem::SharedTextBytes, static_cast<std::int64_t>(text.size()));
        bytes_.append(text);
        ends_.push_back(bytes_.size());
    }
    std::size_t Count() const { return ends_.size(); }
    // The index must be below Count(); callers check it first. A text's own string is made at its
    // first use and then shared, so texts that no cell asks for cost only their bytes in the run.
    std::shared_ptr<const std::string> At(std::size_t index)
    {
        std::shared_ptr<const std::string>& held = held_[index];
        if (!held) {
            // A text starts where the one before it ended. After "ab", "" and "cde" the ends are
            // 2, 2 and 5, so index 2 takes 3 bytes from offset 2 and index 1 is empty.
            const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
            held = std::make_shared<const std::string>(bytes_, begin, ends_[index] - begin);
        }
        return held;
    }
    void Clear() { *this = TSharedTexts(); }

private:
    std::string bytes_;
    // The end offset of each text in bytes_, in order of adding; it never decreases.
    std::vector<std::size_t> ends_;
    std::unordered_map<std::size_t, std::shared_ptr<const std::string>> held_;
};

// Runs a part of the workbook's read; a limit it passes comes out as the workbook's error, unless
// a larger read (a chart file) is in progress and reports it itself.
template <class TRead>
void ReadWithinBudget(const std::string& fileName, TRead read)
{
    // Only the budget's own exception is caught here. An ESpreadsheetError raised by the read,
    // such as one about a damaged part, passes through unchanged.
    TReadBudget budget;
    try {
        budget.Run(read);
    } catch (const EReadBudgetExceeded& e) {
        if (!budget.Outermost()) throw;
        throw ESpreadsheetError(ReadBudgetMessage("spreadsheet", fileName, e.what()));
    }
}

// ---------------------------------------------------------------- xlsx

[[noreturn]] void NotReadable(const std::string& fileName, const std::string& why)
{
    throw ESpreadsheetError("The spreadsheet file \"" + fileName + "\" is not a readable spreadsheet: " + why);
}


// No part of a workbook we read is larger; a bigger one is refused, not read.
constexpr zip_uint64_t kMaxPartSize = 256u << 20;
// Nor does one of its texts (a shared text, a cell's value) span more bytes of XML: the XML
// reader holds a text whole before it hands it on, so only the part's reading can stop one
// (Excel keeps at most 32,767 characters in a cell).
constexpr zip_uint64_t kMaxTextXmlBytes = 4u << 20;

// True only when the whole trimmed text is a number, with a point as the decimal sign whatever the
// locale. Go by the result and not by value: "12abc" returns false although value has already
// become 12.
bool ParseNumber(const std::string& text, double& value)
{
    const std::string s = Trim(text);
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size() && !s.empty();
}

// The reader of zipped XML workbooks. The archive stays open for the object's life, and each
// ReadRange streams its worksheet again; only the sheet list and, once needed, the shared texts
// are kept between calls.
class TXlsxFile : public TSpreadsheetFile {
public:
    TXlsxFile(std::string bytes, const std::string& fileName) : bytes_(std::move(bytes)), fileName_(fileName)
    {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 tells libzip not to free the buffer: the source merely points into bytes_, which
        // therefore must not change or move while zip_ is open.
        zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
        // A successful open takes over the source. After a failed one it is still ours, which is
        // why the branch below frees it.
        if (source) zip_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
        if (!zip_) {
            if (source) zip_source_free(source);
            zip_error_fini(&error);
            NotReadable(fileName_, "it is no zip file of an Excel workbook");
        }
        zip_error_fini(&error);
        // This part is what makes a zip a workbook here. Testing for it first lets the message
        // name what the archive holds instead of reporting a lacking part.
        if (!HasPart("xl/workbook.xml")) NotReadable(fileName_, KindOfOtherZip() + "; Excel workbooks (.xlsx, .xls) are read");
        ReadWorkbook();
    }

    std::vector<std::string> SheetNames() override { return names_; }
    std::vector<TSheetCell> ReadRange(int sheet, const TCellRect& rect) override;

private:
    bool HasPart(const std::string& name) { return zip_name_locate(zip_.get(), name.c_str(), 0) >= 0; }
    // What a zip without an Excel workbook holds, as far as its parts tell.
    std::string KindOfOtherZip()
    {
        if (HasPart("mimetype") && HasPart("content.xml")) {
            const std::string type = ReadPart("mimetype");
            if (type.find("spreadsheet") != std::string::npos) return "it is an OpenDocument spreadsheet (.ods)";
            // The type comes from the file and may be of any length, so only its first 80 bytes go
            // into the message.
            return "it is an OpenDocument file (" + type.substr(0, 80) + ")";
        }
        if (HasPart("xl/workbook.bin")) return "it is an Excel binary workbook (.xlsb)";
        return "it is a zip archive without an Excel workbook";
    }
    std::string ReadPart(const std::string& name);
    void ReadWorkbook();
    void ReadSharedStrings();

    // Declared before zip_, hence destroyed after it: the archive reads from these bytes until it
    // is discarded.
    std::string bytes_;
    std::string fileName_;
    // Freed also when the constructor fails after opening.
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip_{nullptr, &zip_discard};
    // Parallel lists: parts_[i] is the path inside the zip of the sheet called names_[i].
    std::vector<std::string> names_, parts_;
    TSharedTexts shared_;
    // Set only after the shared texts have been read to their end, so a read that failed is
    // started over by the next cell that needs them.
    bool sharedRead_ = false;
};

std::string TXlsxFile::ReadPart(const std::string& name)
{
    // Holds the unpacked part whole in memory, which suits the workbook's list parts; worksheets
    // and shared texts go through TZipPart instead. The file handle is closed on every way out
    // once it is open.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(zip_.get(), name.c_str(), 0, &stat) != 0) throw ESpreadsheetError("The workbook lacks its part " + name);
    zip_file_t* file = zip_fopen(zip_.get(), name.c_str(), 0);
    if (!file) throw ESpreadsheetError("The workbook part " + name + " cannot be read");
    std::string data;
    char buffer[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
        // The limit is held against the bytes actually unpacked, before they are appended, and not
        // against a size the archive states.
        if (data.size() + zip_uint64_t(got) > kMaxPartSize) {
            zip_fclose(file);
            throw ESpreadsheetError("The workbook part " + name + " is too large");
        }
        data.append(buffer, std::size_t(got));
    }
    zip_fclose(file);
    if (got < 0) throw ESpreadsheetError("The workbook part " + name + " is damaged");
    return data;
}

// A part of the workbook read from the zip as the XML reader asks for it, so that a part is never
// held whole (nor decoded whole) in memory; past kMaxPartSize it ends, and Check says why.
class TZipPart : public QIODevice {
public:
    // Throws before there is a file handle or not at all, so the destructor, which does not run
    // after a throwing constructor, leaves nothing open. Each object has its own handle, which
    // lets the shared texts be read while a worksheet is still half read.
    TZipPart(zip_t* zip, const std::string& name, const std::string& fileName) : name_(name), fileName_(fileName)
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(zip, name.c_str(), 0, &stat) != 0) throw ESpreadsheetError("The workbook lacks its part " + name);
        file_ = zip_fopen(zip, name.c_str(), 0);
        if (!file_) throw ESpreadsheetError("The workbook part " + name + " cannot be read");
        open(QIODevice::ReadOnly);
    }
    ~TZipPart() override { zip_fclose(file_); }
    TZipPart(const TZipPart&) = delete;
    TZipPart& operator=(const TZipPart&) = delete;
    bool isSequential() const override { return true; }
    // A part that stopped reading (damaged, too large) is at its end too: the XML reader asks
    // the device whether more may come after a premature end, and would wait for ever.
    bool atEnd() const override { return ended_ || damaged_ || tooLarge_ || textTooLarge_; }
    // The XML reader handed on a token: the next one starts counting here.
    void TokenRead() { tokenStart_ = read_; }
    // Raises when the part could not be read to its end.
    void Check() const
    {
        if (textTooLarge_)
            throw ESpreadsheetError(ReadBudgetMessage("spreadsheet", fileName_,
                                                      "it holds a text of more than " + std::to_string(kMaxTextXmlBytes) + " bytes"));
        if (tooLarge_) throw ESpreadsheetError("The workbook part " + name_ + " is too large");
        if (damaged_) throw ESpreadsheetError("The workbook part " + name_ + " is damaged");
    }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        if (tooLarge_ || damaged_ || textTooLarge_) return -1;
        // Reads at most what the XML reader asked for. The counters below therefore run in
        // unpacked bytes pulled from the zip, which may be ahead of what has been parsed.
        const zip_int64_t got = zip_fread(file_, data, zip_uint64_t(std::max<qint64>(most, 0)));
        if (got < 0) {
            damaged_ = true;
            return -1;
        }
        // Zero bytes is the regular end and no failure, so Check stays silent about it.
        if (got == 0) ended_ = true;
        read_ += zip_uint64_t(got);
        if (read_ > kMaxPartSize) {
            tooLarge_ = true;
            return -1;
        }
        // The bytes since the last TokenRead stand in for the length of the text being gathered. A
        // value whose XML goes on past 4 MiB (4,194,304 bytes) without a token coming out stops
        // the part here, while the XML reader is still collecting it.
        if (read_ - tokenStart_ > kMaxTextXmlBytes) {
            textTooLarge_ = true;
            return -1;
        }
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::string name_, fileName_;
    zip_file_t* file_ = nullptr;
    // read_ is the total unpacked so far; tokenStart_ is what that total was when the last token
    // was handed on.
    zip_uint64_t read_ = 0, tokenStart_ = 0;
    bool ended_ = false, tooLarge_ = false, damaged_ = false, textTooLarge_ = false;
};

// Matches the plain or the prefixed name. The prefixed one is needed for "r:id", whose plain name
// is only "id". A missing attribute and an empty one both give an empty text.
std::string Attribute(const QXmlStreamReader& xml, const char* name)
{
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == QLatin1String(name) || a.qualifiedName() == QLatin1String(name)) return a.value().toString().toStdString();
    return {};
}

// A premature end is let through, because a TZipPart that stopped at a limit looks just like one
// to the XML reader. For streamed parts, call the part's Check first: it knows the real reason,
// and this function would pass over it.
void CheckXml(const QXmlStreamReader& xml, const std::string& part)
{
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        throw ESpreadsheetError("The workbook part " + part + " is damaged: " + xml.errorString().toStdString());
}

// Targets are given relative to the workbook's folder, or from the package root.
std::string ResolveTarget(const std::string& target)
{
    // "/xl/worksheets/sheet1.xml" loses its slash, "../data.xml" becomes "data.xml" (one step up
    // from the xl folder is the root), and "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml". Names in a zip carry no leading slash.
    if (target.starts_with("/")) return target.substr(1);
    if (target.starts_with("../")) return target.substr(3);
    return "xl/" + target;
}

void TXlsxFile::ReadWorkbook()
{
    // Relationship ids to targets. The sheet list names its parts only by such ids, so this table
    // has to be complete before the list is read.
    std::map<std::string, std::string> targets;
    if (HasPart("xl/_rels/workbook.xml.rels")) {
        const std::string rels = ReadPart("xl/_rels/workbook.xml.rels");
        // fromRawData does not copy: rels must outlive the XML reader and stay unchanged, as must
        // workbook for the reader further down.
        QXmlStreamReader xml(QByteArray::fromRawData(rels.data(), qsizetype(rels.size())));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                targets[Attribute(xml, "Id")] = Attribute(xml, "Target");
        }
        CheckXml(xml, "xl/_rels/workbook.xml.rels");
    }
    const std::string workbook = ReadPart("xl/workbook.xml");
    QXmlStreamReader xml(QByteArray::fromRawData(workbook.data(), qsizetype(workbook.size())));
    int sheetNumber = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet")) continue;
        // Counts each sheet entry, also those found by relationship, so the fallback path goes by
        // position: a third sheet whose id is unknown is looked for as "xl/worksheets/sheet3.xml".
        ++sheetNumber;
        names_.push_back(Attribute(xml, "name"));
        const std::string id = Attribute(xml, "r:id");
        const auto found = targets.find(id);
        parts_.push_back(found != targets.end() ? ResolveTarget(found->second)
                                                : "xl/worksheets/sheet" + std::to_string(sheetNumber) + ".xml");
    }
    CheckXml(xml, "xl/workbook.xml");
}

void TXlsxFile::ReadSharedStrings()
{
    // Runs at the first cell in a range that refers to a shared text, so ranges of plain numbers
    // never pay for it. Without the part the pool stays empty, and the caller then refuses the
    // cell's index.
    if (sharedRead_ || !HasPart("xl/sharedStrings.xml")) return;
    TZipPart part(zip_.get(), "xl/sharedStrings.xml", fileName_);
    QXmlStreamReader xml(&part);
    // A refused or damaged table is not kept half read.
    shared_.Clear();
    ReadWithinBudget(fileName_, [&] {
        // Depth counters rather than flags for the elements that matter: text counts only inside
        // an open entry, within a text element and outside phonetic hints, so the reading aid of a
        // word is not mixed into it.
        int phonetic = 0, inText = 0;
        bool open = false;
        std::string text;
        // Cells refer to texts by position, so an entry without any text must still be added, as
        // an empty one; leaving it out would shift all later indexes. With no entry open nothing
        // is added, which makes the extra call after the loop harmless.
        const auto finish = [&] {
            if (open) shared_.Add(text);
            text.clear();
            open = false;
        };
        while (!xml.atEnd()) {
            xml.readNext();
            part.TokenRead();
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("si")) {
                    finish();
                    open = true;
                } else if (xml.name() == QLatin1String("rPh")) {
                    ++phonetic;
                } else if (xml.name() == QLatin1String("t")) {
                    ++inText;
                }
            } else if (xml.isCharacters() && inText > 0 && open && phonetic == 0) {
                // An entry may come in several formatted runs, and the reader may split one text
                // into several tokens. Appending joins them: runs "Ab" and "c" give the text
                // "Abc".
                text += xml.text().toString().toStdString();
                // The text in progress counts before it is whole: one huge text is refused as it grows.
                TReadBudget::Spend(TReadItem::SharedTextBytes, 0, static_cast<std::int64_t>(text.size()));
            } else if (xml.isEndElement()) {
                if (xml.name() == QLatin1String("rPh")) --phonetic;
                else if (xml.name() == QLatin1String("t")) --inText;
                else if (xml.name() == QLatin1String("si")) finish();
            }
        }
        finish();
        // The part speaks before the XML does: when it stopped at a limit, the XML reader saw only
        // a premature end, which CheckXml accepts.
        part.Check();
        CheckXml(xml, "xl/sharedStrings.xml");
    });
    sharedRead_ = true;
}

std::vector<TSheetCell> TXlsxFile::ReadRange(int sheet, const TCellRect& rect)
{
    if (sheet < 0 || sheet >= int(parts_.size())) throw ESpreadsheetError("The workbook has no such worksheet");
    // One cell for each place in the rectangle, row by row. Places the sheet says nothing about
    // keep the default cell, so the result's size depends on the rectangle alone.
    std::vector<TSheetCell> cells(std::size_t(rect.Rows()) * std::size_t(rect.Cols()));
    TZipPart part(zip_.get(), parts_[std::size_t(sheet)], fileName_);
    QXmlStreamReader xml(&part);
    // Position of the last cell seen, zero-based; -1 means before the first, so a first row or
    // cell without a reference lands on 0.
    int row = -1, col = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        part.TokenRead();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("row")) {
            const std::string r = Attribute(xml, "r");
            int number = 0;
            // A row without a number follows the one before it: after a row numbered 5 (index 4)
            // an unnumbered row gets index 5. The column starts over for each row.
            row = !r.empty() && std::from_chars(r.data(), r.data() + r.size(), number).ec == std::errc() ? number - 1 : row + 1;
            col = -1;
            continue;
        }
        if (xml.name() != QLatin1String("c")) continue;
        const std::string ref = Attribute(xml, "r");
        // Default place for a cell without a reference: right after the previous one. A reference
        // overrides both row and column, and the cells after it go on from there.
        int cellRow = row, cellCol = col + 1;
        if (!ref.empty() && !ParseCellReference(ref, cellRow, cellCol))
            throw ESpreadsheetError("The worksheet names a bad cell \"" + ref + "\"");
        row = cellRow;
        col = cellCol;
        const std::string type = Attribute(xml, "t");
        std::string value, inlineText;
        bool hasValue = false;
        // Reads on to the cell's own end tag. This also happens for cells outside the range, since
        // the reader can only go forward and must leave the cell before the next is looked for.
        while (!xml.atEnd()) {
            xml.readNext();
            part.TokenRead();
            if (xml.isEndElement() && xml.name() == QLatin1String("c")) break;
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText().toStdString();
                hasValue = true;
            } else if (xml.name() == QLatin1String("t")) {
                // Inline text may come in several runs, so the pieces are joined, while a value
                // element simply replaces what was there.
                inlineText += xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
                hasValue = true;
            }
        }
        // Cells outside the range go no further, so they neither load the shared texts nor have
        // their index checked.
        if (!hasValue || row < rect.Row0 || row > rect.Row1 || col < rect.Col0 || col > rect.Col1) continue;
        // Row by row from the rectangle's corner: with rows 1 to 4 and columns 0 to 2, cell B3
        // (row 2, col 1) is element (2 - 1) * 3 + 1 = 4.
        TSheetCell& cell = cells[std::size_t(row - rect.Row0) * std::size_t(rect.Cols()) + std::size_t(col - rect.Col0)];
        if (type == "s") {
            ReadSharedStrings();
            int index = -1;
            // The index comes from the file and At does not test it, so negative, unreadable and
            // too large ones are stopped here.
            if (std::from_chars(value.data(), value.data() + value.size(), index).ec != std::errc() || index < 0 ||
                std::size_t(index) >= shared_.Count())
                throw ESpreadsheetError("The worksheet names a missing shared text " + value);
            cell.Kind = TSheetCell::ckText;
            cell.SetText(shared_.At(std::size_t(index)));
        } else if (type == "inlineStr") {
            cell.Kind = TSheetCell::ckText;
            cell.SetText(std::move(inlineText));
        } else if (type == "str" || type == "e" || type == "d") {
            cell.Kind = TSheetCell::ckText;
            cell.SetText(std::move(value));
        } else if (ParseNumber(value, cell.Value)) {
            cell.Kind = TSheetCell::ckNumber;  // numbers, booleans and cached formula results
            cell.SetText(std::move(value));
        } else if (!value.empty()) {
            cell.Kind = TSheetCell::ckText;
            cell.SetText(std::move(value));
        }
    }
    // Check has to come before CheckXml, for a part that stopped at a limit reaches the latter
    // only as an accepted premature end.
    part.Check();
    CheckXml(xml, parts_[std::size_t(sheet)]);
    return cells;
}

// The whole file, up to the largest we read.
std::string ReadSpreadsheetFile(const std::string& fileName)
{
    try {
        // Failures to open or to read are turned into ESpreadsheetError, so callers of Open have
        // one kind of error to handle.
        return ReadFileWhole(fileName, kMaxPartSize);
    } catch (const EFOpenError& e) {
        throw ESpreadsheetError(e.Message());
    } catch (const EReadError&) {
        throw ESpreadsheetError("The spreadsheet file is too large");
    }
}

// ---------------------------------------------------------------- xls
//
// Our own reader of the Excel 97 and later format: the compound file holding the workbook
// stream, then the BIFF8 records the ranges need. What always holds:
//  - every sector, chain, record and string length is checked against the bytes that hold it;
//  - a sector chain that loops or leaves the file is an error, never followed twice;
//  - the shared strings are held once and bounded by the read budget; a range's cells are the
//    only cells kept.

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
// As a link this is out of range for ReadChain anyway; it is named only so that the message can
// tell a free sector from a broken chain.
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;

// Little-endian, put together byte by byte, so neither the machine's byte order nor the alignment
// of p matters: bytes 34 12 give 0x1234. Callers must have made sure that the bytes exist.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) { return std::uint32_t(U16(p)) | std::uint32_t(U16(p + 2)) << 16; }
double F64(const std::uint8_t* p)
{
    const std::uint64_t bits = std::uint64_t(U32(p)) | std::uint64_t(U32(p + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Expects a code of at most 0x10FFFF that is no surrogate, which AppendUtf16 sees to. For example
// 0x20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD.
void AppendUtf16(std::string& out, const std::vector<std::uint16_t>& units)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t code = units[i];
        // A high unit followed by a low one makes a single character, and ++i uses up the second:
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
    }
}

// The compound file: sectors, the sector and short-sector tables, and the directory.
class TCompoundFile {
public:
    // The order matters: the sector size and count bound the sector table, and the table is needed
    // to follow the directory's chain.
    TCompoundFile(std::string bytes, const std::string& fileName) : bytes_(std::move(bytes)), fileName_(fileName)
    {
        static constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (bytes_.size() < 512 || std::memcmp(bytes_.data(), kSignature, 8) != 0) Fail("it is no compound file");
        const std::uint16_t shift = U16(At(0x1E));
        if (shift != 9 && shift != 12) Fail("its sector size is unknown");
        if (U16(At(0x20)) != 6) Fail("its short sector size is unknown");
        // A shift of 9 gives sectors of 512 bytes, 12 gives 4096.
        sectorSize_ = std::size_t(1) << shift;
        // A last sector cut short reads as zeros.
        const std::size_t whole = (bytes_.size() + sectorSize_ - 1) / sectorSize_ * sectorSize_;
        bytes_.resize(std::max(whole, sectorSize_));
        // The header takes up the first sector's space and is not counted: a file of 1300 bytes
        // with 512-byte sectors is padded to 1536 and has 3 - 1 = 2 sectors.
        sectorCount_ = bytes_.size() / sectorSize_ - 1;
        ReadSectorTable();
        directory_ = ReadChain(U32(At(0x30)), fat_, sectorSize_, false);
        miniCutoff_ = U32(At(0x38));
    }

    // The named stream of the directory (case ignored), or nothing.
    bool FindStream(const std::string& name, std::string& data)
    {
        // Walks the 128-byte directory entries in file order instead of following their tree, so
        // the first stream of that name wins wherever it is stored. data is left alone when there
        // is none.
        for (std::size_t at = 0; at + 128 <= directory_.size(); at += 128) {
            const auto* entry = reinterpret_cast<const std::uint8_t*>(directory_.data() + at);
            if (entry[0x42] != 2) continue;
            // The stated name length is in bytes; the field holds 64, so a larger figure is cut to
            // that.
            const std::size_t length = std::min<std::size_t>(U16(entry + 0x40), 64);
            std::string entryName;
            for (std::size_t i = 0; i + 1 < length && (entry[i] || entry[i + 1]); i += 2)
                entryName += entry[i + 1] ? '?' : static_cast<char>(std::tolower(entry[i]));
            if (entryName != LowerCase(name)) continue;
            data = StreamOf(entry);
            return true;
        }
        return false;
    }

private:
    [[noreturn]] void Fail(const std::string& why) const { NotReadable(fileName_, why); }
    const std::uint8_t* At(std::size_t offset) const { return reinterpret_cast<const std::uint8_t*>(bytes_.data() + offset); }
    // The + 1 steps over the header: with 512-byte sectors, sector 0 starts at offset 512. The
    // index must be below sectorCount_, which callers test first.
    const std::uint8_t* Sector(std::uint32_t index) const { return At((std::size_t(index) + 1) * sectorSize_); }

    void ReadSectorTable()
    {
        const std::size_t perSector = sectorSize_ / 4;
        const std::uint32_t fatSectors = U32(At(0x2C));
        // Bounds the loops and the memory below by the size of the file, whatever count the header
        // claims.
        if (fatSectors > sectorCount_) Fail("its sector table is larger than the file");
        std::vector<std::uint32_t> tableSectors;
        // The header has room for the numbers of the first 109 table sectors; the rest come from a
        // linked list of further sectors.
        for (std::size_t i = 0; i < 109 && tableSectors.size() < fatSectors; ++i) tableSectors.push_back(U32(At(0x4C + 4 * i)));
        std::vector<bool> seen(sectorCount_, false);
        std::uint32_t next = U32(At(0x44));
        while (tableSectors.size() < fatSectors) {
            // Also catches a list that ends too early: the end mark is no valid sector number, and
            // the loop runs only while table sectors are still wanted.
            if (next >= sectorCount_ || seen[next]) Fail("its sector table list is broken");
            seen[next] = true;
            const std::uint8_t* sector = Sector(next);
            // The last four bytes of such a sector link to the next one, so a 512-byte sector
            // gives 127 numbers and one link.
            for (std::size_t i = 0; i + 1 < perSector && tableSectors.size() < fatSectors; ++i) tableSectors.push_back(U32(sector + 4 * i));
            next = U32(sector + sectorSize_ - 4);
        }
        fat_.reserve(tableSectors.size() * perSector);
        for (std::uint32_t index : tableSectors) {
            if (index >= sectorCount_) Fail("its sector table lies outside the file");
            const std::uint8_t* sector = Sector(index);
            // Laid end to end the table sectors form one array in which fat_[n] is the sector that
            // follows sector n.
            for (std::size_t i = 0; i < perSector; ++i) fat_.push_back(U32(sector + 4 * i));
        }
    }

    // The bytes of a chain of sectors (short sectors when mini): each link must stay inside the
    // table and the data, and no sector may come twice.
    std::string ReadChain(std::uint32_t start, const std::vector<std::uint32_t>& table, std::size_t unit, bool mini)
    {
        // With start 5, table[5] = 6 and table[6] the end mark, the result is the bytes of sectors
        // 5 and 6. It comes in whole units, so callers trim it to the stated size. As no unit is
        // taken twice, it cannot outgrow the data it is read from. A start that is the end mark
        // gives an empty text.
        const std::size_t units = mini ? miniStream_.size() / unit : sectorCount_;
        std::vector<bool> seen(units, false);
        std::string data;
        for (std::uint32_t at = start; at != kEndOfChain;) {
            if (at >= units || at >= table.size() || seen[at]) Fail(at == kFreeSector ? "a stream ends in a free sector" : "a sector chain is broken");
            seen[at] = true;
            if (mini) data.append(miniStream_, std::size_t(at) * unit, unit);
            else data.append(reinterpret_cast<const char*>(Sector(at)), unit);
            at = table[at];
        }
        return data;
    }

    std::string StreamOf(const std::uint8_t* entry)
    {
        const std::uint64_t size = U32(entry + 0x78);
        const std::uint32_t start = U32(entry + 0x74);
        std::string data;
        // Small streams live in 64-byte short sectors. With a cutoff of 4096 a stream of 3000
        // bytes takes 47 of them (3008 bytes), while one of 5000 bytes takes ten ordinary 512-byte
        // sectors (5120 bytes).
        if (size < miniCutoff_) {
            ReadMiniStream();
            data = ReadChain(start, miniFat_, 64, true);
        } else {
            data = ReadChain(start, fat_, sectorSize_, false);
        }
        // Tested before the resize, which would otherwise fill up a short stream with zeros
        // instead of only cutting the last sector's slack.
        if (data.size() < size) Fail("a stream is cut short");
        data.resize(std::size_t(size));
        return data;
    }

    void ReadMiniStream()
    {
        // Done once, at the first small stream; a second pass would append the short-sector table
        // to itself.
        if (miniRead_) return;
        miniRead_ = true;
        if (directory_.size() < 128) Fail("it has no root entry");
        // The first directory entry is the root. Its stream, kept in ordinary sectors, is the
        // store that all short sectors are cut from.
        const auto* root = reinterpret_cast<const std::uint8_t*>(directory_.data());
        const std::uint32_t first = U32(At(0x3C));
        if (first != kEndOfChain) {
            const std::string table = ReadChain(first, fat_, sectorSize_, false);
            for (std::size_t i = 0; i + 4 <= table.size(); i += 4) miniFat_.push_back(U32(reinterpret_cast<const std::uint8_t*>(table.data() + i)));
        }
        const std::uint32_t start = U32(root + 0x74);
        if (start != kEndOfChain) miniStream_ = ReadChain(start, fat_, sectorSize_, false);
        miniStream_.resize(std::min<std::size_t>(miniStream_.size(), U32(root + 0x78)));
    }

    std::string bytes_;
    std::string fileName_;
    std::size_t sectorSize_ = 512;
    std::size_t sectorCount_ = 0;
    // Each entry gives the number of the next sector in its chain, fat_ for ordinary sectors and
    // miniFat_ for short ones.
    std::vector<std::uint32_t> fat_, miniFat_;
    std::string directory_, miniStream_;
    std::uint32_t miniCutoff_ = 4096;
    bool miniRead_ = false;
};

// One record's data followed by its CONTINUE records, read as one run of bytes; characters of a
// string that cross into a CONTINUE record start there with a new flags byte.
class TRecordRun {
public:
    // Only the pointer is kept, so the workbook stream must outlive the run and must not be
    // changed meanwhile.
    void Add(const std::uint8_t* data, std::size_t size) { parts_.push_back({data, size}); }
    bool AtEnd()
    {
        // Settling first makes a used-up part followed only by empty ones count as the end.
        Settle();
        return part_ >= parts_.size();
    }
    // Runs on across record borders without expecting a flags byte, unlike Chars. When it returns
    // false the bytes up to the end have been consumed.
    bool Bytes(std::size_t count, std::uint8_t* out)
    {
        for (std::size_t i = 0; i < count; ++i) {
            Settle();
            if (part_ >= parts_.size()) return false;
            if (out) out[i] = parts_[part_].first[pos_];
            ++pos_;
        }
        return true;
    }
    // Moves part by part, not byte by byte, so a huge count from a damaged file ends as soon as
    // the data does.
    bool Skip(std::uint64_t count)
    {
        while (count > 0) {
            Settle();
            if (part_ >= parts_.size()) return false;
            const std::size_t step = std::size_t(std::min<std::uint64_t>(count, parts_[part_].second - pos_));
            pos_ += step;
            count -= step;
        }
        return true;
    }
    // count characters, 8-bit or 16-bit as the flags say, appended to out as UTF-8.
    bool Chars(std::size_t count, bool wide, std::string& out)
    {
        std::vector<std::uint16_t> units;
        units.reserve(count);
        while (units.size() < count) {
            // Settle is not called here on purpose: it would cross the border silently and take
            // the flags byte for a character. For 10 characters of which 6 fit as single bytes,
            // the next record may begin with flags 1 and hold the other 4 in two bytes each.
            if (part_ < parts_.size() && pos_ >= parts_[part_].second) {
                ++part_;
                pos_ = 0;
                std::uint8_t flags = 0;
                if (!Bytes(1, &flags)) return false;
                wide = flags & 1;
            }
            if (part_ >= parts_.size()) return false;
            const std::uint8_t* p = parts_[part_].first + pos_;
            const std::size_t left = parts_[part_].second - pos_;
            if (wide) {
                // A 16-bit character must lie whole within one record; a single byte left over
                // means damaged data.
                if (left < 2) return false;
                units.push_back(U16(p));
                pos_ += 2;
            } else {
                units.push_back(*p);
                ++pos_;
            }
        }
        // Converted only when all units are together, so a surrogate pair split between two
        // records still becomes one character.
        AppendUtf16(out, units);
        return true;
    }
    // A string with a 16-bit count and a flags byte, with its rich-text runs and phonetic data.
    bool UnicodeString(std::string& out)
    {
        // The sizes of the formatting runs and the phonetic data stand before the characters, the
        // data itself after them. Both are skipped at the end, as the next string in the run
        // starts right behind them.
        std::uint8_t head[3];
        if (!Bytes(3, head)) return false;
        const std::size_t count = U16(head);
        const std::uint8_t flags = head[2];
        std::uint8_t extra[4] = {};
        std::uint32_t runs = 0, phonetic = 0;
        if (flags & 0x08) {
            if (!Bytes(2, extra)) return false;
            runs = U16(extra);
        }
        if (flags & 0x04) {
            if (!Bytes(4, extra)) return false;
            phonetic = U32(extra);
        }
        return Chars(count, flags & 1, out) && Skip(std::uint64_t(runs) * 4) && Skip(phonetic);
    }

private:
    // Afterwards pos_ lies inside a part that has bytes left, or part_ is past the last one. Empty
    // records are stepped over by the loop.
    void Settle()
    {
        while (part_ < parts_.size() && pos_ >= parts_[part_].second) {
            ++part_;
            pos_ = 0;
        }
    }
    std::vector<std::pair<const std::uint8_t*, std::size_t>> parts_;
    std::size_t part_ = 0, pos_ = 0;
};

// The record types the reader acts on. Others are stepped over by their stated size.
enum : std::uint16_t {
    rtFormula = 0x0006, rtEof = 0x000A, rtFilePass = 0x002F, rtContinue = 0x003C, rtBoundSheet = 0x0085,
    rtMulRk = 0x00BD, rtSst = 0x00FC, rtLabelSst = 0x00FD, rtNumber = 0x0203, rtLabel = 0x0204, rtBoolErr = 0x0205,
    rtString = 0x0207, rtRk = 0x027E, rtBof = 0x0809,
};

// Bit 1 tells a 30-bit signed integer from the upper 30 bits of a double, and bit 0 asks for
// division by 100. So 49383 = 12345 * 4 + 3 gives 12345 / 100 = 123.45, and 0x3FF00000 gives 1.
double RkValue(std::uint32_t rk)
{
    double value;
    if (rk & 2) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 1 ? value / 100 : value;
}

// A code outside the table reads as "#N/A", so an error cell always gets a text.
std::string ErrorText(std::uint8_t code)
{
    static const std::map<std::uint8_t, const char*> texts = {{0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"},
        {0x17, "#REF!"}, {0x1D, "#NAME?"}, {0x24, "#NUM!"}, {0x2A, "#N/A"}};
    const auto found = texts.find(code);
    return found != texts.end() ? found->second : "#N/A";
}

// The shortest text that reads back as the same double, so 0.1 gives "0.1"; such a text fits well
// within the 32 bytes.
std::string NumberText(double value)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// Excel 2 to 4 kept a worksheet as a bare record stream starting with its BOF record, outside a
// compound file; its version names it.
void RefuseOlderWorksheet(const std::string& bytes, const std::string& fileName)
{
    // Simply returns when the bytes do not look like such a worksheet, leaving the verdict to the
    // compound file reader.
    if (bytes.size() < 4 || bytes[0] != 0x09 || (bytes[1] != 0 && bytes[1] != 2 && bytes[1] != 4)) return;
    const int version = bytes[1] == 0 ? 2 : bytes[1] == 2 ? 3 : 4;
    NotReadable(fileName, "it is an Excel " + std::to_string(version) + " worksheet (BIFF" + std::to_string(version) +
                              "), a format older than Excel 97 that is not read");
}

// The reader of binary workbooks. Only the workbook stream is kept; every ReadRange walks the
// records of its sheet anew, while the shared texts are loaded once with the sheet list.
class TXlsFile : public TSpreadsheetFile {
public:
    TXlsFile(std::string bytes, const std::string& fileName) : fileName_(fileName)
    {
        // Must come before the next line, which moves the bytes away and would report such a
        // worksheet only as no compound file.
        RefuseOlderWorksheet(bytes, fileName);
        TCompoundFile file(std::move(bytes), fileName);
        if (!file.FindStream("Workbook", stream_)) {
            std::string old;
            NotReadable(fileName, file.FindStream("Book", old) ? "it is older than Excel 97" : "it holds no workbook");
        }
        ReadGlobals();
    }

    std::vector<std::string> SheetNames() override { return names_; }
    std::vector<TSheetCell> ReadRange(int sheet, const TCellRect& rect) override;

private:
    [[noreturn]] void Fail(const std::string& why) const { NotReadable(fileName_, why); }
    const std::uint8_t* Data(std::size_t at) const { return reinterpret_cast<const std::uint8_t*>(stream_.data() + at); }

    // The record at position at: its type and the bounds of its data; false past the end.
    bool Record(std::size_t at, std::uint16_t& type, std::size_t& dataAt, std::size_t& size) const
    {
        // Records follow each other without gaps, each with a 4-byte head of type and size: one at
        // 0 with 16 bytes of data has dataAt 4, and the next starts at 20. False means the stream
        // ended exactly at a record's border, and then the outputs are unchanged; an end inside a
        // record raises.
        if (at >= stream_.size()) return false;
        if (stream_.size() - at < 4) Fail("a record is cut short");
        type = U16(Data(at));
        size = U16(Data(at + 2));
        dataAt = at + 4;
        if (stream_.size() - dataAt < size) Fail("a record is cut short");
        return true;
    }
    // The record's data with the CONTINUE records after it; at moves past them.
    TRecordRun Run(std::size_t& at) const
    {
        // Call it only with at on a record that has already been read, as the first result is not
        // tested here.
        TRecordRun run;
        std::uint16_t type = 0;
        std::size_t dataAt = 0, size = 0;
        Record(at, type, dataAt, size);
        run.Add(Data(dataAt), size);
        at = dataAt + size;
        while (Record(at, type, dataAt, size) && type == rtContinue) {
            run.Add(Data(dataAt), size);
            at = dataAt + size;
        }
        return run;
    }
    void CheckBof(std::size_t at, std::uint16_t kind) const
    {
        std::uint16_t type = 0;
        std::size_t dataAt = 0, size = 0;
        // Also catches a sheet start from the file that points past the stream or into the middle
        // of something else.
        if (!Record(at, type, dataAt, size) || type != rtBof || size < 4) Fail("a part does not begin as a workbook part");
        if (U16(Data(dataAt)) != 0x0600) Fail("it is older than Excel 97");
        // A kind of 0 accepts any part, which is how ReadRange asks for a sheet.
        if (U16(Data(dataAt + 2)) != kind && kind != 0) Fail("a part is of the wrong kind");
    }
    void ReadGlobals();

    std::string fileName_;
    std::string stream_;
    std::vector<std::string> names_;
    std::vector<std::size_t> sheetStarts_;
    TSharedTexts shared_;
};

void TXlsFile::ReadGlobals()
{
    CheckBof(0, 0x0005);
    std::uint16_t type = 0;
    std::size_t dataAt = 0, size = 0;
    std::size_t at = 0;
    Record(at, type, dataAt, size);
    at = dataAt + size;
    while (Record(at, type, dataAt, size) && type != rtEof) {
        // Stops at once, because the contents of the records after this one are encrypted and
        // would be read as nonsense.
        if (type == rtFilePass) Fail("it is protected by a password");
        if (type == rtBoundSheet) {
            if (size < 6) Fail("a sheet entry is cut short");
            TRecordRun name;
            // The name follows 6 bytes into the entry, with a count of one byte and a flags byte
            // before its characters.
            name.Add(Data(dataAt + 6), size - 6);
            std::uint8_t head[2];
            std::string text;
            if (!name.Bytes(2, head) || !name.Chars(head[0], head[1] & 1, text)) Fail("a sheet name is cut short");
            // names_ and sheetStarts_ grow together, so a sheet's index selects both its name and
            // the stream position of its first record.
            names_.push_back(text);
            sheetStarts_.push_back(U32(Data(dataAt)));
        }
        if (type == rtSst) {
            TRecordRun run = Run(at);
            std::uint8_t counts[8];
            // The two counts are read only to get past them: strings are taken until the data
            // ends, so a wrong count does no harm.
            if (!run.Bytes(8, counts)) Fail("the shared strings are cut short");
            ReadWithinBudget(fileName_, [&] {
                std::string text;
                while (!run.AtEnd()) {
                    text.clear();
                    if (!run.UnicodeString(text)) Fail("a shared string is cut short");
                    shared_.Add(text);
                }
            });
            // Run has already moved at past the record and its CONTINUE records, so the ordinary
            // step below must not set it back.
            continue;
        }
        at = dataAt + size;
    }
}

std::vector<TSheetCell> TXlsFile::ReadRange(int sheet, const TCellRect& rect)
{
    if (sheet < 0 || sheet >= int(sheetStarts_.size())) throw ESpreadsheetError("The workbook has no such worksheet");
    std::vector<TSheetCell> cells(std::size_t(rect.Rows()) * std::size_t(rect.Cols()));
    // Records hold zero-based rows and columns, like the rectangle. A cell outside it gives null,
    // which setNumber and setText ignore, so the cases below need not ask.
    const auto cellAt = [&](std::uint16_t row, std::uint16_t col) -> TSheetCell* {
        if (row < rect.Row0 || row > rect.Row1 || col < rect.Col0 || col > rect.Col1) return nullptr;
        return &cells[std::size_t(row - rect.Row0) * std::size_t(rect.Cols()) + std::size_t(col - rect.Col0)];
    };
    const auto setNumber = [](TSheetCell* cell, double value) {
        if (!cell) return;
        cell->Kind = TSheetCell::ckNumber;
        cell->Value = value;
        cell->SetText(NumberText(value));
    };
    const auto setText = [](TSheetCell* cell, std::string text) {
        if (!cell) return;
        cell->Kind = TSheetCell::ckText;
        cell->SetText(std::move(text));
    };

    std::size_t at = sheetStarts_[std::size_t(sheet)];
    CheckBof(at, 0);
    std::uint16_t type = 0;
    std::size_t dataAt = 0, size = 0;
    Record(at, type, dataAt, size);
    at = dataAt + size;
    // Points into cells, which is never resized after its creation, so the pointer stays good
    // until the text arrives.
    TSheetCell* pendingString = nullptr;  // a formula whose text result comes in the next STRING record
    while (Record(at, type, dataAt, size) && type != rtEof) {
        const std::uint8_t* d = Data(dataAt);
        // Takes the text even when no formula waits for it, or the formula lay outside the range;
        // setText then drops it.
        if (type == rtString) {
            TRecordRun run = Run(at);
            std::string text;
            if (!run.UnicodeString(text)) Fail("a formula's text is cut short");
            setText(pendingString, std::move(text));
            pendingString = nullptr;
            continue;
        }
        at = dataAt + size;
        // A cell record begins with row, column and format, two bytes each. Shorter records of
        // other types are passed over here, which also makes the unsigned size - 6 below valid;
        // the two exempt types test their own size.
        if (type != rtFormula && type != rtMulRk && size < 6) continue;
        switch (type) {
        case rtNumber:
            if (size < 14) Fail("a number cell is cut short");
            setNumber(cellAt(U16(d), U16(d + 2)), F64(d + 6));
            break;
        case rtRk:
            if (size < 10) Fail("a number cell is cut short");
            setNumber(cellAt(U16(d), U16(d + 2)), RkValue(U32(d + 6)));
            break;
        case rtMulRk: {
            if (size < 6) Fail("a number cell row is cut short");
            const std::uint16_t row = U16(d);
            // Row and first column come first, then 6 bytes for each cell (format and packed
            // number), then the last column. A size of 18 gives (18 - 6) / 6 = 2 cells, and with
            // first column 3 they are columns 3 and 4.
            const std::size_t count = (size - 6) / 6;
            for (std::size_t i = 0; i < count; ++i)
                setNumber(cellAt(row, static_cast<std::uint16_t>(U16(d + 2) + i)), RkValue(U32(d + 4 + 6 * i + 2)));
            break;
        }
        case rtLabelSst: {
            if (size < 10) Fail("a text cell is cut short");
            const std::uint32_t index = U32(d + 6);
            // Tested before the range is looked at, so a bad index is refused even for a cell
            // nobody asked for.
            if (index >= shared_.Count()) Fail("a text cell names a missing shared string");
            if (TSheetCell* cell = cellAt(U16(d), U16(d + 2))) {
                cell->Kind = TSheetCell::ckText;
                cell->SetText(shared_.At(index));
            }
            break;
        }
        case rtLabel: {
            TRecordRun run;
            run.Add(d + 6, size - 6);
            std::uint8_t head[3];
            std::string text;
            if (!run.Bytes(3, head) || !run.Chars(U16(head), head[2] & 1, text)) Fail("a text cell is cut short");
            setText(cellAt(U16(d), U16(d + 2)), std::move(text));
            break;
        }
        case rtBoolErr:
            if (size < 8) Fail("a cell is cut short");
            // Byte 7 tells an error from a boolean, and byte 6 holds the error code or the truth
            // value. Booleans become the numbers 1 and 0.
            if (d[7]) setText(cellAt(U16(d), U16(d + 2)), ErrorText(d[6]));
            else setNumber(cellAt(U16(d), U16(d + 2)), d[6] ? 1 : 0);
            break;
        case rtFormula: {
            if (size < 14) Fail("a formula cell is cut short");
            TSheetCell* cell = cellAt(U16(d), U16(d + 2));
            // Drops a formula whose text never came, so that it cannot receive the text of a later
            // one.
            pendingString = nullptr;
            // The cached result is a double unless its last two bytes are FFFF, a pattern that as
            // a double would be no number. Then byte 6 gives the kind: 0 text in a later record, 1
            // boolean, 2 error, 3 empty text.
            if (U16(d + 12) != 0xFFFF) setNumber(cell, F64(d + 6));
            else if (d[6] == 0) pendingString = cell;
            else if (d[6] == 1) setNumber(cell, d[8] ? 1 : 0);
            else if (d[6] == 2) setText(cell, ErrorText(d[8]));
            else if (d[6] == 3) setText(cell, {});
            break;
        }
        default: break;
        }
    }
    return cells;
}

}  // namespace

std::unique_ptr<TSpreadsheetFile> TSpreadsheetFile::OpenXlsxBytes(std::string bytes)
{
    // The constructor does the checking, so an object that is returned has its sheet list read
    // already.
    return std::make_unique<TXlsxFile>(std::move(bytes), std::string());
}

std::unique_ptr<TSpreadsheetFile> TSpreadsheetFile::OpenXls(const std::string& fileName)
{
    // Goes straight to the binary reader without looking at the first bytes, so a zipped workbook
    // is refused here.
    return std::make_unique<TXlsFile>(ReadSpreadsheetFile(fileName), fileName);
}

std::unique_ptr<TSpreadsheetFile> TSpreadsheetFile::Open(const std::string& fileName)
{
    std::string bytes = ReadSpreadsheetFile(fileName);
    // The content decides, not the extension: zip files start with "PK", so a renamed workbook
    // still opens. Everything else goes to the binary reader, whose checks give the message for
    // files that are neither.
    if (!bytes.starts_with("PK")) return std::make_unique<TXlsFile>(std::move(bytes), fileName);
    return std::make_unique<TXlsxFile>(std::move(bytes), fileName);
}
