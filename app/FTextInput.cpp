/*
 * Updates records of a dataset from the lines of a text file; it inserts none, and a line that
 * matches no record is passed over. LoadFile fills the dialog with the field names and the text,
 * and the user assigns the text's columns to fields in a grid. After OK, RunImport turns the grid
 * into a TImportMapping and gives the lines to RunTextImport, which first tries the values against
 * their fields, then finds the record of each line by its key and writes the value columns.
 * ImportLine does this for a single line without the trial.
 */
#include "app/FTextInput.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/core/CodePage.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldFit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/WindowFit.h"

// Stands in the field column of the grid for a column of the text that is not imported.
const char* const kSkippedColumn = ".NULL.";
const char* const kImportProgressText = "Importing the lines of the text file";

namespace {
// Begins the mark of a constant: "P:5" makes 5 part of the key for all lines, while a plain "P"
// marks a key column.
const char* const kConstantPrefix = "P:";
constexpr int kFieldColumnWidth = 120;
constexpr int kMarkColumnWidth = 20;
constexpr int kMarkColumnSlack = 30;

// Blanks and control characters around a line go, but not the separator: it marks a column.
bool DroppedAtLineEnds(char c, char separator)
{
    // With a tab as separator the line "\tA" keeps its tab, and so its empty first column. With a
    // blank as separator the outer blanks go. The cast keeps bytes of 128 and more, parts of UTF-8
    // letters, from counting as negative and being dropped.
    return static_cast<unsigned char>(c) <= ' ' && (c != separator || separator == ' ');
}
}  // namespace

// ---- The mapping -------------------------------------------------------------------------

TMapRowKind MapRowKind(const std::string& field, const std::string& mark)
{
    // Tested before the general case, or "P:5" would pass for a key column. "P:" alone is a
    // constant with an empty text; other marks that are not empty, whatever they say, make a key.
    if (mark.size() > 1 && mark.rfind(kConstantPrefix, 0) == 0)
        return TMapRowKind::Constant;
    if (!mark.empty())
        return TMapRowKind::Key;
    // A row without a field still stands for a column, which nothing can take.
    if (field == kSkippedColumn || field.empty())
        return TMapRowKind::Skip;
    return TMapRowKind::Value;
}

// Rows ID "P", NAME "", YEAR "P:2020", REGION "P:5" give the columns ID (key) and NAME (value),
// the constants REGION and YEAR, and the key fields "ID;REGION;YEAR".
TImportMapping BuildImportMapping(const std::vector<TMapRow>& rows)
{
    TImportMapping mapping;
    // The constants are gathered from the last row to the first. Their names and values are both
    // read from this list later, so the two stay paired whatever its order.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (MapRowKind(row->Field, row->Mark) == TMapRowKind::Constant)
            mapping.Constants.push_back({row->Field, row->Mark.substr(2)});

    std::string keys;
    for (const TMapRow& row : rows) {
        const TMapRowKind kind = MapRowKind(row.Field, row.Mark);
        // A constant has no column in the text, so it must not take a place in Columns.
        if (kind == TMapRowKind::Constant)
            continue;
        // Skipped rows are added too: the index in Columns is the index of the text in a line, and
        // leaving one out would shift the columns behind it.
        mapping.Columns.push_back({kind, row.Field});
        if (kind == TMapRowKind::Key)
            keys += (keys.empty() ? "" : ";") + row.Field;
    }
    // Constants alone are not enough, as all lines would then look for the same record.
    if (keys.empty())
        throw Exception("The import needs at least one key column (\"Par -->\") to find the records");
    for (const TMapRow& constant : mapping.Constants)
        keys += ";" + constant.Field;
    mapping.KeyFields = keys;
    return mapping;
}

// Gives the values in the order of KeyFields: the key columns first, then the constants.
std::optional<std::vector<Variant>> TImportMapping::KeyValues(const std::vector<std::string>& texts) const
{
    std::vector<Variant> values;
    for (size_t i = 0; i < Columns.size(); ++i) {
        if (Columns[i].Kind != TMapRowKind::Key)
            continue;
        // A line too short to reach a key column has no key and yields nothing. One that lacks
        // just trailing value columns still does.
        if (i >= texts.size())
            return std::nullopt;
        values.push_back(Variant::String(texts[i]));
    }
    // Here Mark holds the bare constant; BuildImportMapping has cut off the prefix.
    for (const TMapRow& constant : Constants)
        values.push_back(Variant::String(constant.Mark));
    return values;
}

// ---- Lines -------------------------------------------------------------------------------

std::vector<std::string> SplitLine(const std::string& line, char separator, int columnCount)
{
    // The range from first to end is the line without its outer blanks. With ';' and two columns "
    // a;b;c " gives "a" and "b"; the rest is not read.
    size_t first = 0;
    size_t end = line.size();
    while (first < end && DroppedAtLineEnds(line[first], separator)) ++first;
    while (end > first && DroppedAtLineEnds(line[end - 1], separator)) --end;

    std::vector<std::string> texts;
    // A blank line gives no texts, hence no key, and is passed over by the import.
    if (first == end)
        return texts;
    size_t start = first;
    while (static_cast<int>(texts.size()) < columnCount) {
        const size_t at = line.find(separator, start);
        // A separator at or behind end occurs when blanks separate: in "a b  " the blanks after b
        // were trimmed, and the first of them must not open another column.
        if (at == std::string::npos || at >= end) {
            texts.push_back(line.substr(start, end - start));
            break;
        }
        // Two separators in a row give an empty text between them, and one at the end gives an
        // empty last text: "a;" becomes "a" and "".
        texts.push_back(line.substr(start, at - start));
        start = at + 1;
        // Several blanks count as one separator, so columns lined up with blanks can be read.
        if (separator == ' ')
            while (start < end && line[start] == ' ') ++start;
    }
    return texts;
}

namespace {

// The found record put into edit mode, its value columns written and posted; a value the field
// refuses leaves the record as it was.
void UpdateFoundRecord(TDataSet& dataSet, const TImportMapping& mapping, const std::vector<std::string>& texts)
{
    // Stands outside the try block: if Edit itself fails there is no edit to cancel.
    dataSet.Edit();
    try {
        // Both limits matter: a line may have fewer texts than the mapping has columns, and the
        // fields of the missing ones keep their values.
        for (size_t i = 0; i < mapping.Columns.size() && i < texts.size(); ++i)
            if (mapping.Columns[i].Kind == TMapRowKind::Value)
                dataSet.FieldByName(mapping.Columns[i].Field).SetAsString(texts[i]);
        dataSet.Post();
    } catch (...) {
        dataSet.Cancel();
        throw;
    }
}

std::vector<TField*> KeyFieldsOf(TDataSet& dataSet, const std::string& names)
{
    std::vector<TField*> fields;
    for (size_t start = 0;;) {
        const size_t end = names.find(';', start);
        // For the last name end is npos, and substr cuts the far too large count at the end of the
        // text.
        fields.push_back(&dataSet.FieldByName(Trim(names.substr(start, end - start))));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

// The records of a dataset by their key values, read once: every line of an import then finds
// its record at once, as Locate would (exact values, the first record in the dataset's order).
class TRecordFinder {
public:
    // going is asked now and then while the records are read (a large table takes seconds); once
    // it answers false the finder stops reading.
    TRecordFinder(TDataSet& dataSet, std::vector<TField*> fields, const std::function<bool()>& going)
        : dataSet_(dataSet), fields_(std::move(fields))
    {
        dataSet_.CheckBrowseMode();
        const int count = dataSet_.RecordCount();
        records_.reserve(size_t(count));
        std::vector<Variant> values(fields_.size());
        constexpr int kRecordsAStep = 1024;
        for (int position = 0; position < count; ++position) {
            // Asked at positions 0, 1024, 2048 and so on. After a false the index is incomplete;
            // the import asks the same callback again before it looks up its first line.
            if (position % kRecordsAStep == 0 && !going()) return;
            dataSet_.ReadRecordAt(position, [&] {
                for (size_t i = 0; i < fields_.size(); ++i)
                    values[i] = fields_[i]->Value();
            });
            // emplace leaves an existing entry alone, which is what makes the first of several
            // records with equal keys win.
            if (const auto key = KeyOf(values))
                records_.emplace(*key, dataSet_.BookmarkAt(position));
        }
    }

    // Positions the dataset on the record with these values (converted as Locate converts them).
    bool Find(const std::vector<Variant>& values)
    {
        // The texts of the line are converted by the key fields themselves, so that "7" for an
        // integer field becomes the same kind of value as the one read from the record. Without
        // this the kinds in the two keys would differ and nothing would match.
        std::vector<Variant> converted;
        try {
            for (size_t i = 0; i < fields_.size() && i < values.size(); ++i)
                converted.push_back(fields_[i]->Convert(values[i]));
        } catch (const Exception&) {
            return false;  // a value the field cannot hold matches no record
        }
        const auto key = KeyOf(converted);
        const auto found = key ? records_.find(*key) : records_.end();
        if (found == records_.end())
            return false;
        dataSet_.GotoBookmark(found->second);
        return true;
    }

private:
    // The values as their equality compares them: kind and value. None for a value equal to
    // nothing (not a number).
    static std::optional<std::string> KeyOf(const std::vector<Variant>& values)
    {
        std::string key;
        for (const Variant& value : values) {
            // The kind goes in front so that a number and a text that looks like it give different
            // keys. A null is its kind alone, so two nulls match.
            key += char('0' + int(value.Type()));
            switch (value.Type()) {
            case TVarType::Null:
                break;
            case TVarType::String:
                // The length in front keeps neighbouring texts apart: "ab", "c" and "a", "bc"
                // would otherwise both end in "abc".
                key += std::to_string(value.StringValue().size()) + ':' + value.StringValue();
                break;
            case TVarType::Float:
            case TVarType::Date: {
                const double number = value.FloatValue();
                // Not-a-number is the one value that differs from itself.
                if (number != number)
                    return std::nullopt;
                const double same = number == 0 ? 0.0 : number;  // -0 equals 0
                // The raw bytes compare the exact value, with no rounding to decimal digits. Their
                // fixed size needs no end mark.
                key.append(reinterpret_cast<const char*>(&same), sizeof same);
                break;
            }
            default:
                // The semicolon ends the digits, or the kind of the next value would read as one
                // more digit.
                key += std::to_string(value.IntegerValue()) + ';';
            }
        }
        return key;
    }

    TDataSet& dataSet_;
    std::vector<TField*> fields_;
    // Filled once and not brought up to date when records are posted, so it is valid just as long
    // as the import leaves the key fields alone; WritesKeyField decides that.
    std::unordered_map<std::string, TBookmark> records_;
};

// Whether a value column writes one of the key fields: the records' keys then change under the
// import, and every line has to look its record up anew.
bool WritesKeyField(TDataSet& dataSet, const TImportMapping& mapping, const std::vector<TField*>& keys)
{
    // Compares the field objects, not their names. The buttons of the form map a field once, but
    // its grid cells can be typed into, so one field can be both key and value.
    for (const TImportMapping::Column& column : mapping.Columns)
        if (column.Kind == TMapRowKind::Value &&
            std::find(keys.begin(), keys.end(), dataSet.FindField(column.Field)) != keys.end())
            return true;
    return false;
}

}  // namespace

bool ImportLine(TDataSet& dataSet, const TImportMapping& mapping, const std::vector<std::string>& texts)
{
    // False means that the line is too short for its key or that no record matches; the dataset is
    // then not edited. A value refused by its field comes out as an exception.
    const auto keys = mapping.KeyValues(texts);
    if (!keys || !dataSet.Locate(mapping.KeyFields, *keys))
        return false;
    UpdateFoundRecord(dataSet, mapping, texts);
    return true;
}

// Returns the number of lines that updated a record, so a record met by two lines counts twice.
// progress may be empty; otherwise it is called with the lines done and their total, and answers
// false to stop.
int RunTextImport(TDataSet& dataSet, const TImportMapping& mapping, const TStringList& lines, char separator,
                  const TImportProgress& progress)
{
    const int columnCount = static_cast<int>(mapping.Columns.size());
    const std::vector<TField*> keys = KeyFieldsOf(dataSet, mapping.KeyFields);
    // The grid and the panels show the dataset once the import has ended, not after every line.
    dataSet.DisableControls();
    // Being a guard, it also switches the controls on again when the trial or a post fails.
    const TScopeGuard showAgain([&dataSet] { dataSet.EnableControls(); });
    // Every value is tried against its field before the first record changes: an import that
    // cannot be done whole is refused, naming the lines whose values do not fit.
    TFitReport report;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::vector<std::string> texts = SplitLine(lines[i], separator, columnCount);
        // Key texts are not tried here: one that its field cannot hold just finds no record. An
        // empty value is tried as null, and lines are reported counting from 1.
        for (size_t c = 0; c < mapping.Columns.size() && c < texts.size(); ++c)
            if (mapping.Columns[c].Kind == TMapRowKind::Value)
                report.Check(dataSet.FieldByName(mapping.Columns[c].Field),
                             texts[c].empty() ? Variant() : Variant::String(texts[c]), i + 1);
    }
    if (!report.Empty())
        DatabaseError(report.Text());
    // Stays empty when the import writes a key field; the loop below then uses Locate for each
    // line.
    std::optional<TRecordFinder> finder;
    // The records are read before the first line: the progress shows (at nought) and Cancel
    // works meanwhile.
    if (!WritesKeyField(dataSet, mapping, keys))
        finder.emplace(dataSet, keys, [&] { return !progress || progress(0, lines.Count()); });
    int updated = 0;
    for (int i = 0; i < lines.Count(); ++i) {
        // Stopping here falls between two lines, so no record is left half written. Records
        // already posted stay changed and are in the count returned.
        if (progress && !progress(i, lines.Count()))
            break;
        const std::vector<std::string> texts = SplitLine(lines[i], separator, columnCount);
        const auto values = mapping.KeyValues(texts);
        // Lines without a usable key or a matching record are neither counted nor reported.
        if (!values || !(finder ? finder->Find(*values) : dataSet.Locate(mapping.KeyFields, *values)))
            continue;
        UpdateFoundRecord(dataSet, mapping, texts);
        ++updated;
    }
    return updated;
}

// ---- The form ----------------------------------------------------------------------------

// The dialog edits no object: what it reads, it reads when the data are imported.
constexpr const char* kSeparator = "the separator of the data's columns, read when they are imported";

// The names in this table are the keys by which the constructor fetches its controls, and Parent
// and Buddy refer to them as well. A renamed control has to be changed in all these places.
const TControlTable& FormTextInputTable()
{
    using K = TControlKind;
    // Built on the first call and shared by later ones, so the reference returned stays valid.
    static const TControlTable table{
        .Name = "FormTextInput",
        .Caption = "Načtení dat z textového souboru",
        .DesignClient = {560, 420},
        .Layout = TFormLayout::Grid,
        .ColumnStretch = {{2, 1}},
        .RowStretch = {{3, 1}},
        .Rows = {
            {.Kind = K::Label, .Name = "LabelAttrib", .Caption = "Atributy tabulky", .Cell = {0, 0}, .Buddy = "ListBoxAttrib"},
            {.Kind = K::ListBox, .Name = "ListBoxAttrib", .Caption = "Atributy tabulky", .Cell = {1, 0},
             .Unbound = "picks the attribute the buttons map a column to"},
            {.Kind = K::VBox, .Name = "Commands", .Cell = {1, 1}},
            {.Kind = K::Button, .Name = "BtnAdd1", .Caption = "Par -->", .Hint = "Datový sloupec je vazebný atribut",
             .Parent = "Commands"},
            {.Kind = K::Button, .Name = "BtnAdd2", .Caption = "Val -->",
             .Hint = "Datový sloupec je načten jako hodnota atributu", .Parent = "Commands"},
            {.Kind = K::Button, .Name = "BtnAdd3", .Caption = "Přeskočit", .Parent = "Commands"},
            {.Kind = K::Label, .Name = "LabelCnd", .Caption = "Constant condition", .Parent = "Commands", .Buddy = "EditCnd"},
            {.Kind = K::Edit, .Name = "EditCnd", .Caption = "Constant condition", .Parent = "Commands",
             .Unbound = "the constant its button adds to the mapping"},
            {.Kind = K::Button, .Name = "BtnAddC", .Caption = "Par C-->", .Parent = "Commands"},
            {.Kind = K::Button, .Name = "BtnDel", .Caption = "<--", .Parent = "Commands"},
            {.Kind = K::Stretch, .Parent = "Commands"},
            {.Kind = K::StringGrid, .Name = "SelectGrid", .Caption = "Mapping", .Cell = {1, 2}},
            {.Kind = K::Label, .Name = "LabelData", .Caption = "Data", .Cell = {2, 0, 1, 3}, .Buddy = "DataMemo"},
            {.Kind = K::Memo, .Name = "DataMemo", .Caption = "Data", .Cell = {3, 0, 1, 3},
             .Unbound = "the text imported, read as it stands", .TakesTab = true},
            {.Kind = K::HBox, .Name = "Separators", .Cell = {4, 0, 1, 3}},
            {.Kind = K::Label, .Name = "LabelSep", .Caption = "Oddělovač:", .Parent = "Separators", .Buddy = "EditSep"},
            {.Kind = K::RadioButton, .Name = "RBsep1", .Caption = "tabulátor", .Parent = "Separators",
             .Unbound = kSeparator},
            {.Kind = K::RadioButton, .Name = "RBsep2", .Caption = "mezera", .Parent = "Separators",
             .Unbound = kSeparator},
            {.Kind = K::RadioButton, .Name = "RBsep3", .Caption = "jiný", .Parent = "Separators",
             .Unbound = kSeparator},
            {.Kind = K::Edit, .Name = "EditSep", .Caption = "Oddělovač:", .Parent = "Separators", .Text = ";",
             .Unbound = kSeparator},
            {.Kind = K::Stretch, .Parent = "Separators"},
            {.Kind = K::Button, .Name = "BtnOK", .Caption = "Import", .Parent = "Separators"},
            {.Kind = K::Button, .Name = "BtnCancel", .Caption = "Cancel", .Parent = "Separators"},
        },
    };
    return table;
}

// Keeps a reference to the dataset, which therefore has to outlive the dialog. The controls are
// created by BuildForm in the initializer list; the body fetches them by name and then sets what
// the table does not.
TFormTextInput::TFormTextInput(TDataSet& dataSet, QWidget* parent)
    : QDialog(parent), dataSet_(dataSet), form_(BuildForm(this, FormTextInputTable()))
{
    LabelAttrib = form_.Get<QLabel>("LabelAttrib");
    ListBoxAttrib = form_.Get<QListWidget>("ListBoxAttrib");
    BtnAdd1 = form_.Get<QPushButton>("BtnAdd1");
    BtnAdd2 = form_.Get<QPushButton>("BtnAdd2");
    BtnAdd3 = form_.Get<QPushButton>("BtnAdd3");
    LabelCnd = form_.Get<QLabel>("LabelCnd");
    EditCnd = form_.Get<QLineEdit>("EditCnd");
    BtnAddC = form_.Get<QPushButton>("BtnAddC");
    BtnDel = form_.Get<QPushButton>("BtnDel");
    SelectGrid = form_.Get<QTableWidget>("SelectGrid");
    LabelData = form_.Get<QLabel>("LabelData");
    DataMemo = form_.Get<QPlainTextEdit>("DataMemo");
    LabelSep = form_.Get<QLabel>("LabelSep");
    RBsep1 = form_.Get<QRadioButton>("RBsep1");
    RBsep2 = form_.Get<QRadioButton>("RBsep2");
    RBsep3 = form_.Get<QRadioButton>("RBsep3");
    EditSep = form_.Get<QLineEdit>("EditSep");
    BtnOK = form_.Get<QPushButton>("BtnOK");
    BtnCancel = form_.Get<QPushButton>("BtnCancel");
    setFont(FormFont());
    KeepOnScreen(this);

    RBsep1->setChecked(true);
    EditSep->setMaxLength(1);
    DataMemo->setLineWrapMode(QPlainTextEdit::NoWrap);

    // The one empty row is where AddRow puts the first field.
    SelectGrid->setRowCount(1);
    SelectGrid->setColumnCount(2);
    SelectGrid->horizontalHeader()->hide();
    // Dragging a row header changes the order of the text's columns. Qt moves just the visual
    // position and keeps the logical index, which is why the cells are read through LogicalRow.
    SelectGrid->verticalHeader()->setSectionsMovable(true);
    SelectGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SelectGrid->installEventFilter(this);

    connect(BtnAdd1, &QPushButton::clicked, this, Guarded(this, &TFormTextInput::BtnAdd1Click));
    connect(BtnAdd2, &QPushButton::clicked, this, Guarded(this, &TFormTextInput::BtnAdd2Click));
    connect(BtnAdd3, &QPushButton::clicked, this, Guarded(this, &TFormTextInput::BtnAdd3Click));
    connect(BtnAddC, &QPushButton::clicked, this, Guarded(this, &TFormTextInput::BtnAddCClick));
    connect(BtnDel, &QPushButton::clicked, this, Guarded(this, &TFormTextInput::BtnDelClick));
    connect(BtnOK, &QPushButton::clicked, this, Guarded(this, &TFormTextInput::BtnOKClick));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ReadTextFileLines(const std::string& fileName, TStringList& lines)
{
    TStringList raw;
    raw.LoadFromFile(fileName, kUtf8CodePage);  // the bytes as they are
    // The conversion works on the whole text; SetText then splits the result into lines.
    lines.SetText(TextBytesToUtf8(raw.Text()));
}

void TFormTextInput::LoadFile(const std::string& fileName)
{
    TStringList names;
    dataSet_.GetFieldNames(names);
    // Keeps the names from appearing twice if a second file is loaded into the same form.
    ListBoxAttrib->clear();
    for (int i = 0; i < names.Count(); ++i)
        ListBoxAttrib->addItem(QText(names[i]));
    SelectGrid->setColumnWidth(0, kFieldColumnWidth);
    SelectGrid->setColumnWidth(1, kMarkColumnWidth);
    TStringList lines;
    ReadTextFileLines(fileName, lines);
    QStringList texts;
    for (int i = 0; i < lines.Count(); ++i)
        texts << QText(lines[i]);
    // From here on the memo is the source: RunImport reads it and not the file, so the user's
    // edits to the text are imported.
    DataMemo->setPlainText(texts.join('\n'));
}

// After the third row has been dragged to the top, visual row 0 gives logical row 2.
int TFormTextInput::LogicalRow(int visualRow) const { return SelectGrid->verticalHeader()->logicalIndex(visualRow); }

std::string TFormTextInput::Cell(int visualRow, int column) const
{
    const QTableWidgetItem* item = SelectGrid->item(LogicalRow(visualRow), column);
    // A cell that was never filled has no item and reads as empty.
    return item ? item->text().toStdString() : std::string();
}

void TFormTextInput::SetCell(int visualRow, int column, const std::string& text)
{
    // The table takes ownership of the new item and deletes the one it replaces.
    SelectGrid->setItem(LogicalRow(visualRow), column, new QTableWidgetItem(QText(text)));
}

std::vector<TMapRow> TFormTextInput::MapRows() const
{
    std::vector<TMapRow> rows;
    // The visual order from top to bottom is the order of the columns in the text.
    for (int row = 0; row < SelectGrid->rowCount(); ++row)
        rows.push_back({Cell(row, 0), Cell(row, 1)});
    return rows;
}

char TFormTextInput::Separator() const
{
    if (RBsep1->isChecked())
        return '\t';
    if (RBsep2->isChecked())
        return ' ';
    const std::string text = EditSep->text().toStdString();
    // Counts bytes of UTF-8, because SplitLine compares single bytes: an empty field is refused,
    // and so is a letter such as "ř", which takes two.
    if (text.size() != 1)
        throw Exception("Enter one character as the separator");
    return text[0];
}

int TFormTextInput::RunImport()
{
    // The mapping and the separator are read before the progress window is made, so an error in
    // them appears without it.
    const TImportMapping mapping = BuildImportMapping(MapRows());
    const char separator = Separator();
    TStringList lines;
    lines.SetText(DataMemo->toPlainText().toStdString());
    // The lambda below holds this object by reference; that is sound because RunTextImport uses it
    // only until it returns.
    TProgressWindow progress(windowTitle().toStdString(), kImportProgressText, parentWidget());
    return RunTextImport(dataSet_, mapping, lines, separator,
                         [&progress](int done, int total) { return progress.Step(done, total); });
}

bool TFormTextInput::GridHasField(const std::string& field) const
{
    for (int row = 0; row < SelectGrid->rowCount(); ++row)
        if (Cell(row, 0) == field)
            return true;
    return false;
}

// Fills the first row whose field is empty and appends a row when there is none. A skipped column
// has kSkippedColumn as its field, so its row is not taken for an empty one.
void TFormTextInput::AddRow(const std::string& field, const std::string& mark)
{
    int row = 0;
    while (row < SelectGrid->rowCount() && !Cell(row, 0).empty()) ++row;
    if (row == SelectGrid->rowCount())
        SelectGrid->insertRow(row);
    SetCell(row, 0, field);
    SetCell(row, 1, mark);
}

void TFormTextInput::AddSelectedField(const std::string& mark)
{
    const QListWidgetItem* item = ListBoxAttrib->currentItem();
    // The current item of a list can be unselected, and then nothing is added.
    if (!item || !item->isSelected())
        return;
    const std::string field = item->text().toStdString();
    // A field already in the grid is left as it is; to change its mark the row is removed and the
    // field added again, or the cell is edited.
    if (!GridHasField(field))
        AddRow(field, mark);
}

void TFormTextInput::BtnAdd1Click() { AddSelectedField("P"); }
void TFormTextInput::BtnAdd2Click() { AddSelectedField(""); }
// Goes past the duplicate test in AddSelectedField, since a text may have several columns to skip.
void TFormTextInput::BtnAdd3Click() { AddRow(kSkippedColumn, ""); }

void TFormTextInput::BtnAddCClick()
{
    AddSelectedField(kConstantPrefix + EditCnd->text().toStdString());
    EditCnd->clear();
}

void TFormTextInput::BtnDelClick()
{
    // currentRow and removeRow both work with logical rows, so LogicalRow has no place here.
    const int current = SelectGrid->currentRow();
    if (current < 0)
        return;
    SelectGrid->removeRow(current);
    if (SelectGrid->rowCount() == 0)
        SelectGrid->insertRow(0);  // the grid keeps one row to type into
}

void TFormTextInput::BtnOKClick()
{
    BuildImportMapping(MapRows());  // an unusable mapping is reported while the form stays open
    // Called for its exception alone: a separator that cannot be used ends the handler before
    // accept closes the form.
    Separator();
    accept();
}

void TFormTextInput::FitMarkColumn()
{
    // Gives the mark column the width that the field column leaves: a grid of 400 pixels with a
    // field column of 120 gives 400 - 120 - 30 = 250.
    SelectGrid->setColumnWidth(1, SelectGrid->width() - SelectGrid->columnWidth(0) - kMarkColumnSlack);
}

bool TFormTextInput::eventFilter(QObject* watched, QEvent* event)
{
    // The event goes on to the base class afterwards, so the grid still handles its own resizing.
    if (watched == SelectGrid && event->type() == QEvent::Resize)
        FitMarkColumn();
    return QDialog::eventFilter(watched, event);
}

// False means that the dialog was cancelled. True means that the import ran, even if it changed no
// record or was stopped midway, since the count from RunImport is not passed on.
bool ImportFromTextFile(const std::string& fileName, TDataSet& dataSet, QWidget* owner)
{
    auto form = std::make_unique<TFormTextInput>(dataSet, owner);
    form->LoadFile(fileName);
    if (form->exec() != QDialog::Accepted)
        return false;
    // The dialog is closed by now, but the form object still lives and its controls supply the
    // mapping, the separator and the text.
    form->RunImport();
    return true;
}
