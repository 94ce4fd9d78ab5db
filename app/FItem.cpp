/*
 * Lets the user edit a definition file whose sections are modules, each a name with its key=value
 * lines. LoadDefinition or CreateDefinition fills the list modules_ and runs the window; one of
 * them has to come before a save, because they set definition_. ShowModule turns a module's lines
 * into a TModuleContent and then into the controls, StoreModule goes the way back, and
 * WriteDefinition writes modules_ to the file when the window is accepted. fieldNames_ runs beside
 * modules_ index by index and current_ says which module the controls belong to. modified_ marks
 * edits still in the controls, changed_ those already in the list, and filling_ keeps grid changes
 * made by the program from counting as typing.
 */
#include "app/FItem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/DataModules.h"
#include "platform/core/SafeFile.h"
#include "platform/db/CollectionFiles.h"
#include "platform/db/DbfFile.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/WindowFit.h"

namespace {

// A position here is the radio button's id in moduleTypes_ and the index into kModuleTypeEffects,
// so the two arrays must keep the same order. The texts also complete the control names
// "RadioModType_..." and are written as the Field value.
const char* const kModuleTypes[] = {"Edit", "Memo", "Switch", "Check"};
// The name a module added in the editor is given until the user names it.
const char* const kNewModuleName = "NewDefinition_";
// These fill the choices of CB_Type. CB_TypeChange compares the chosen text exactly with
// kColumnTypeDefaults, so a type has to be spelled alike in both tables.
const char* const kColumnTypes[] = {"CHARACTER", "NUMERIC", "DATE", "BLOB", "BOOLEAN", "MultiBool"};

// What choosing a module type does to the column type and the item grid.
struct TModuleTypeEffect {
    const char* ColumnType;  // "" for none
    bool ItemsEnabled;
    bool ItemsVisible;
};
// Indexed by module type: id 2, "Switch", selects NUMERIC and shows a usable item grid, while id
// 1, "Memo", selects BLOB and hides the grid.
const TModuleTypeEffect kModuleTypeEffects[] = {
    {"CHARACTER", false, false}, {"BLOB", false, false}, {"NUMERIC", true, true}, {"MultiBool", true, true}};
// Used while no radio button is checked: no column type, and a grid that is visible but disabled.
const TModuleTypeEffect kNoModuleType = {"", false, true};

// The defaults a column type sets for its length and precision.
struct TColumnTypeDefaults {
    const char* Type;
    const char* Length;
    bool LengthVisible;
    const char* Precision;
    bool PrecisionVisible;
};
// Choosing NUMERIC fills in 4 and 0, which TypeText writes as "NUMERIC(4,0)". An edit is hidden
// where TypeText leaves its number out, as with the precision of CHARACTER.
const TColumnTypeDefaults kColumnTypeDefaults[] = {
    {"CHARACTER", "20", true, "0", false}, {"NUMERIC", "4", true, "0", true}, {"DATE", "10", false, "0", false},
    {"BLOB", "0", true, "1", true},        {"BOOLEAN", "0", false, "0", false}, {"MultiBool", "0", false, "0", false}};

constexpr int kModuleNameLength = 24;
constexpr int kFieldNameLength = 8;
constexpr int kItemColumnWidth = 165;
constexpr int kItemRowHeight = 18;

// Keys the editor writes itself; any other line after a Text line continues the module text.
bool IsModuleKey(const std::string& name)
{
    for (const char* key : {"Text", "Field", "FN", "Type", "CondText"})
        if (SameText(name, key)) return true;
    // Only the beginning is compared, so Item1, ITEM12 and value3 all count as keys. A text line
    // whose name part begins with one of these words therefore ends the module text too.
    const std::string lower = LowerCase(name);
    return lower.rfind("item", 0) == 0 || lower.rfind("value", 0) == 0;
}

std::string ModuleText(const TStringList& lines)
{
    // The text runs from the first line named Text up to the next key. The lines "Text=Wing",
    // "left side", "Field=Edit" give "Wing\r\nleft side".
    int first = 0;
    while (first < lines.Count() && !SameText(lines.Names(first), "Text")) ++first;
    if (first == lines.Count()) return "";
    std::string text = lines.ValueFromIndex(first);
    // The whole line is added, not its value, so a continuation line that contains '=' keeps both
    // halves.
    for (int i = first + 1; i < lines.Count() && !IsModuleKey(lines.Names(i)); ++i) text += "\r\n" + lines[i];
    return text;
}

// A condtext value "n;text" or "n". A number that names no item row, or a row that has its
// conditional text already, makes a further text field, as the input panels treat it.
void AddCondText(TModuleContent& module, const std::string& value)
{
    const size_t semicolon = value.find(';');
    // Without a semicolon, substr gets npos as its length and takes the whole value, so "3" reads
    // as row 3 with an empty text.
    const int n = StrToInt(value.substr(0, semicolon));
    const std::string text = semicolon == std::string::npos ? "" : value.substr(semicolon + 1);
    // The range is tested before Items is indexed. In a module with two items, "2;Which one?" goes
    // to the second item, a further "2;Since when?" goes to OtherTexts, and so do "0;..." and
    // "5;...".
    if (n >= 1 && n <= int(module.Items.size()) && module.Items[n - 1].CondText.empty())
        module.Items[n - 1].CondText = text;
    else
        module.OtherTexts.push_back(text);
}

std::string ToCrLf(const QString& text)
{
    // Expects lines that end in '\n' alone, as QPlainTextEdit::toPlainText gives them; a text that
    // already held "\r\n" would come out with a doubled '\r'.
    std::string lines = text.toStdString();
    std::string result;
    for (const char c : lines) result += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return result;
}

// The way back from ToCrLf, for showing stored text in the memo.
QString FromCrLf(const std::string& text) { return QText(text).replace("\r\n", "\n"); }

// The definition read from its file as text, or "" when there is no such file.
std::string DefinitionText(const std::string& path)
{
    // With an error code passed, exists does not throw on a file system error but answers false,
    // so a path that can't be examined counts as no file.
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return "";
    TStringList lines;
    // The file goes through TMemIniFile here as it does in LoadDefinition, so WriteDefinition
    // compares texts that were read in the same way.
    TMemIniFile(path).GetStrings(lines);
    return lines.Text();
}

// The columns of a definition's table; none when its sections can't be read (such a file
// never had a table that fits, so its table is not kept).
std::optional<std::vector<std::string>> TableColumns(const TMemIniFile& definition)
{
    try {
        return DefinitionColumns(definition);
    } catch (const std::exception&) {
        // WriteDefinition counts a missing column list as a change of columns, whatever the other
        // side holds.
        return std::nullopt;
    }
}

std::string TableFile(const std::string& definitionPath, const std::string& suffix, const char* extension)
{
    // Names a file beside the definition: "data/birds.ini" with "_backup1" and ".dbt" gives
    // "data/birds_backup1.dbt", and an empty suffix gives the name of the table itself. Only the
    // last extension is cut off, so "a.b.ini" leads to "a.b.dbf".
    std::filesystem::path path(definitionPath);
    path.replace_filename(path.stem().string() + suffix + extension);
    return path.string();
}

// The limit is for typing: a longer name from a file is shown and kept whole.
void SetLimitedText(QLineEdit* edit, const std::string& text, int limit)
{
    const QString shown = QText(text);
    // The limit must be set before the text, because QLineEdit cuts a text to its maximum length.
    // Setting it anew for each module also takes back the wider limit a long name needed before.
    edit->setMaxLength(std::max<int>(limit, int(shown.size())));
    edit->setText(shown);
}

void PrepareGrid(QTableWidget* grid, int columns)
{
    grid->setColumnCount(columns);
    grid->verticalHeader()->setDefaultSectionSize(kItemRowHeight);
    // With this policy Qt emits customContextMenuRequested, which ConnectEditEvents uses to open
    // the grid menu.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
}

}  // namespace

// ---- A module as the editor's controls hold it -------------------------------------------

TStringList ModuleValueLines(const TModuleContent& module)
{
    // Writes what ReadModuleContent reads: the head lines first, then the items with their values
    // and conditional texts, then the texts that belong to no item. Empty values leave no line.
    TStringList lines;
    const std::pair<const char*, const std::string*> heads[] = {
        {"Text", &module.Text}, {"Field", &module.Field}, {"FN", &module.FieldName}, {"Type", &module.Type}};
    // A module text of several lines goes in as one entry with its line ends inside. After the
    // file is read again it is several entries; ModuleText reads both forms.
    for (const auto& [key, value] : heads)
        if (!value->empty()) lines.Add(std::string(key) + "=" + *value);
    int n = 0;
    for (const TModuleItem& item : module.Items) {
        // A row without item text is dropped together with its value and conditional text. The
        // number counts only the rows written, so the rows "Yes", "", "No" become Item1 and Item2;
        // a gap would make ReadModuleContent stop early.
        if (item.Text.empty()) continue;
        const std::string number = std::to_string(++n);
        lines.Add("Item" + number + "=" + item.Text);
        if (!item.Value.empty()) lines.Add("Value" + number + "=" + item.Value);
        if (!item.CondText.empty()) lines.Add("CondText=" + number + ";" + item.CondText);
    }
    // Number 0 names no item row, so AddCondText puts the text back among OtherTexts on reading.
    for (const std::string& text : module.OtherTexts)
        if (!text.empty()) lines.Add("CondText=0;" + text);
    return lines;
}

TModuleContent ReadModuleContent(const TStringList& lines)
{
    // Takes a module's lines apart in the order that AddCondText needs: the items must be complete
    // before the conditional texts are handed out by row number.
    TModuleContent module;
    module.Text = ModuleText(lines);
    module.Field = lines.Values("Field");
    module.FieldName = lines.Values("FN");
    module.Type = lines.Values("Type");
    for (int n = 1;; ++n) {
        const std::string item = lines.Values("Item" + std::to_string(n));
        // The first number without an item text ends the list: with Item1 and Item3 but no Item2,
        // only Item1 is read.
        if (item.empty()) break;
        // The conditional text starts empty, which is how AddCondText recognizes a row that can
        // still take one.
        module.Items.push_back({item, lines.Values("Value" + std::to_string(n)), ""});
    }
    // Hand-written files spell the key in any case, and the input panels read them all.
    for (int i = 0; i < lines.Count(); ++i)
        if (SameText(lines.Names(i), "CondText")) AddCondText(module, lines.ValueFromIndex(i));
    return module;
}

// Splits a column type at its parentheses: "NUMERIC(6,2)" gives the name NUMERIC with length 6 and
// precision 2, "CHARACTER(20)" gives length 20 and precision 0. "DATE" returns early with the name
// alone, and ShowContent then leaves the defaults of the type in place.
TColumnTypeText ParseTypeText(const std::string& value)
{
    TColumnTypeText type;
    const size_t open = value.find('(');
    type.Name = value.substr(0, open);
    if (open == std::string::npos) return type;
    const size_t close = value.find(')', open);
    // When the closing parenthesis is missing, the rest of the value is taken as the numbers, so
    // "BLOB(0,1" still reads as 0 and 1.
    const std::string numbers = value.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    const size_t comma = numbers.find(',');
    type.HasNumbers = true;
    type.Length = StrToInt(numbers.substr(0, comma));
    type.Precision = comma == std::string::npos ? 0 : StrToInt(numbers.substr(comma + 1));
    return type;
}

// Builds the text that ParseTypeText reads, with the numbers as they stand in the edits. CHARACTER
// ignores the precision; "NUMERIC" with "6" and "2" gives "NUMERIC(6,2)".
std::string TypeText(const std::string& columnType, const std::string& length, const std::string& precision)
{
    if (columnType == "CHARACTER") return "CHARACTER(" + length + ")";
    if (columnType == "NUMERIC" || columnType == "BLOB") return columnType + "(" + length + "," + precision + ")";
    return columnType;  // DATE, BOOLEAN, MultiBool, or none
}

// Returns "" for a name without control characters, otherwise the message to show. It copies the
// path with each control character replaced by its name in angle brackets: a tab between a and b
// is shown as "a<TAB>b", and "TAB" is named as the first one found.
std::string DefinitionNameRefusal(const std::string& path)
{
    const auto nameOf = [](unsigned char c) -> std::string {
        switch (c) {
        case '\r': return "CR";
        case '\n': return "LF";
        case '\t': return "TAB";
        default: {
            // The longest text is four characters such as "0x1F" and the closing zero, so eight
            // bytes are enough.
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", c);
            return code;
        }
        }
    };
    std::string shown, first;
    for (const char c : path) {
        // Where char is signed, the bytes of a UTF-8 letter are negative and would fail the test
        // against 0x20; as unsigned values they pass and are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        if (first.empty()) first = nameOf(byte);
        shown += "<" + nameOf(byte) + ">";
    }
    if (first.empty()) return "";
    return "The name " + shown + " holds the control character " + first +
           ": a collection of that name could not be opened again. Choose a name without it.";
}

// Moves the table and memo file of a definition aside under one free backup number and returns the
// new paths, none when neither file exists. A move that fails raises EInOutError.
std::vector<std::string> BackupDataTableFiles(const std::string& definitionPath)
{
    const char* const extensions[] = {".dbf", ".dbt"};
    std::error_code error;
    std::string suffix;
    // One number must be free for both extensions: if only "birds_backup1.dbt" exists, the table
    // still goes to "birds_backup2.dbf". Once the .dbf name has cleared the suffix, the .dbt pass
    // looks at the memo file's own name, which can do no more than clear it again.
    for (int n = 1; suffix.empty(); ++n) {
        suffix = "_backup" + std::to_string(n);
        for (const char* extension : extensions)  // a link, even one that leads nowhere, is a name taken
            if (std::filesystem::exists(std::filesystem::symlink_status(TableFile(definitionPath, suffix, extension), error)))
                suffix.clear();
    }
    std::vector<std::pair<std::string, std::string>> moves;
    for (const char* extension : extensions) {
        const std::string from = TableFile(definitionPath, "", extension);
        // A table without memos has no .dbt file, so only files that exist are put on the list.
        if (std::filesystem::exists(from, error)) moves.emplace_back(from, TableFile(definitionPath, suffix, extension));
    }
    // The table and its memos move as one: a table apart from its memo file reads another's.
    std::size_t failed = 0;
    // The result is an error number that strerror can put into words, with 0 for success, and
    // failed then holds the position in moves of the pair that could not be renamed.
    if (const int cause = RenameTogether(moves, failed); cause != 0)
        throw EInOutError("The data table file " + moves[failed].first + " could not be moved to " + moves[failed].second + ": " +
                          std::strerror(cause));
    std::vector<std::string> moved;
    for (const auto& move : moves) moved.push_back(move.second);
    return moved;
}

std::string BackupMessage(const std::vector<std::string>& backupFiles)
{
    std::string message = "The data table of the former definition was kept as:";
    for (const std::string& file : backupFiles) message += "\r\n" + file;
    return message;
}

// ---- The window ---------------------------------------------------------------------------

// The dialog edits the module shown, a text of the module list the window keeps, not an object.
constexpr const char* kModulePart = "a part of the module shown, stored in the module list on moving on";

// The static table is built at the first call and shared afterwards. A parent stands before its
// children and a buddy before its label. BuildControls finds the controls by these names, so
// renaming a row means renaming it there too.
const TControlTable& FormItemTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "FormItem",
        .Caption = "Setting - Module definition",
        .DesignClient = {662, 365},
        .Rows = {
            {.Kind = K::VBox, .Name = "FormLayout"},
            {.Kind = K::Grid, .Name = "TopLayout", .Parent = "FormLayout", .StretchColumn = 0},
            {.Kind = K::Edit, .Name = "EditName", .Caption = "Module name", .Hint = "Short module name", .Cell = {1, 0},
             .Parent = "TopLayout", .Unbound = kModulePart},
            {.Kind = K::Label, .Name = "LabelName", .Caption = "Module name", .Cell = {0, 0}, .Parent = "TopLayout",
             .Buddy = "EditName"},
            {.Kind = K::Memo, .Name = "MemoModText", .Caption = "Module text", .Cell = {3, 0}, .Parent = "TopLayout",
             .Unbound = kModulePart},
            {.Kind = K::Label, .Name = "LabelModText", .Caption = "Module text", .Cell = {2, 0}, .Parent = "TopLayout",
             .Buddy = "MemoModText"},
            {.Kind = K::GroupBox, .Name = "RadioModType", .Caption = "Module type", .Cell = {0, 1, 4, 1}, .Parent = "TopLayout"},
            {.Kind = K::VBox, .Name = "TypeLayout", .Parent = "RadioModType"},
            {.Kind = K::RadioButton, .Name = "RadioModType_Edit", .Caption = "Edit", .Parent = "TypeLayout",
             .Unbound = kModulePart},
            {.Kind = K::RadioButton, .Name = "RadioModType_Memo", .Caption = "Memo", .Parent = "TypeLayout",
             .Unbound = kModulePart},
            {.Kind = K::RadioButton, .Name = "RadioModType_Switch", .Caption = "Switch", .Parent = "TypeLayout",
             .Unbound = kModulePart},
            {.Kind = K::RadioButton, .Name = "RadioModType_Check", .Caption = "Check", .Parent = "TypeLayout",
             .Unbound = kModulePart},
            // The field panel at the top right comes before the grids below: Tab reads the form
            // line by line.
            {.Kind = K::Panel, .Name = "PanelField", .Accessible = "Basic field", .Cell = {0, 2, 4, 1}, .Parent = "TopLayout"},
            {.Kind = K::Grid, .Name = "FieldLayout", .Parent = "PanelField", .Margin = 0},
            {.Kind = K::Edit, .Name = "EditFieldName", .Caption = "Basic field name", .Cell = {1, 0, 1, 2},
             .Parent = "FieldLayout", .Unbound = kModulePart},
            {.Kind = K::Label, .Name = "LabelFieldName", .Caption = "Basic field name", .Cell = {0, 0, 1, 2},
             .Parent = "FieldLayout", .Buddy = "EditFieldName"},
            {.Kind = K::ComboBox, .Name = "CB_Type", .Caption = "Select field type", .Hint = "Select field type",
             .Cell = {2, 0, 1, 2}, .Parent = "FieldLayout",
             .Choices = {std::begin(kColumnTypes), std::end(kColumnTypes)}, .Unbound = kModulePart},
            {.Kind = K::Edit, .Name = "EditTypeLen", .Caption = "Field length", .Hint = "Field length", .Cell = {3, 0},
             .Parent = "FieldLayout", .Text = "0", .Unbound = kModulePart},
            {.Kind = K::Edit, .Name = "EditTypePrec", .Caption = "Number precission / blob type",
             .Hint = "Number precission / blob type", .Cell = {3, 1}, .Parent = "FieldLayout", .Text = "0",
             .Unbound = kModulePart},
            {.Kind = K::StringGrid, .Name = "GridItems", .Caption = "Items", .Parent = "FormLayout", .Stretch = 1},
            {.Kind = K::Grid, .Name = "BottomLayout", .Parent = "FormLayout"},
            {.Kind = K::StringGrid, .Name = "CondTextGrid", .Caption = "Other (optional) text fields:", .Cell = {1, 0, 2, 1},
             .Parent = "BottomLayout"},
            {.Kind = K::Label, .Name = "LabelCondText", .Caption = "Other (optional) text fields:", .Cell = {0, 0},
             .Parent = "BottomLayout", .Buddy = "CondTextGrid"},
            {.Kind = K::Panel, .Name = "PanelNavigation", .Accessible = "Module navigation", .Cell = {0, 1, 2, 2},
             .Parent = "BottomLayout"},
            {.Kind = K::Grid, .Name = "NavigationLayout", .Parent = "PanelNavigation", .Margin = 0},
            {.Kind = K::Label, .Name = "LabelNavigation", .Caption = "Module ID/total count:", .Cell = {0, 0, 1, 2},
             .Parent = "NavigationLayout"},
            {.Kind = K::Label, .Name = "LabelCounting", .Accessible = "Module ID/total count:", .Cell = {0, 2, 1, 2},
             .Parent = "NavigationLayout"},
            {.Kind = K::Button, .Name = "BtnFirst", .Caption = "<<", .Hint = "First module", .Cell = {1, 0},
             .Parent = "NavigationLayout"},
            {.Kind = K::Button, .Name = "BtnPrevious", .Caption = "<", .Hint = "Previous module", .Cell = {1, 1},
             .Parent = "NavigationLayout"},
            {.Kind = K::Button, .Name = "BtnNext", .Caption = ">", .Hint = "Next module", .Cell = {1, 2},
             .Parent = "NavigationLayout"},
            {.Kind = K::Button, .Name = "BtnLast", .Caption = ">>", .Hint = "Last module", .Cell = {1, 3},
             .Parent = "NavigationLayout"},
            {.Kind = K::Button, .Name = "BtnAdd", .Caption = "Add", .Hint = "Add a module", .Cell = {2, 0, 1, 2},
             .Parent = "NavigationLayout"},
            {.Kind = K::Button, .Name = "BtnDel", .Caption = "Delete", .Hint = "Delete this module", .Cell = {2, 2, 1, 2},
             .Parent = "NavigationLayout"},
            {.Kind = K::CheckBox, .Name = "cbCanRewrite", .Caption = "Can rewrite modules", .Cell = {2, 1},
             .Parent = "BottomLayout", .Unbound = "decides whether storing a module checks its name is new"},
            {.Kind = K::HBox, .Name = "ClosingLayout", .Parent = "FormLayout"},
            {.Kind = K::Label, .Name = "LabelInUse", .Accessible = "Read-only notice", .Parent = "ClosingLayout"},
            {.Kind = K::Stretch, .Parent = "ClosingLayout"},
            {.Kind = K::Button, .Name = "BtnSave", .Caption = "Save", .Hint = "Save setting and close form",
             .Parent = "ClosingLayout", .Picture = QStyle::SP_DialogOkButton},
            {.Kind = K::Button, .Name = "BtnCancel", .Caption = "Cancel", .Hint = "Cancel changes and form close",
             .Parent = "ClosingLayout", .Picture = QStyle::SP_DialogCancelButton},
        },
    };
    return table;
}

// The initializer list builds the controls from the table, so form_ can already hand them out when
// BuildControls runs. ConnectEditEvents has to follow BuildControls, because it needs the control
// pointers, the button group and the menu actions.
TFormItem::TFormItem(QWidget* parent) : QDialog(parent), form_(BuildForm(this, FormItemTable()))
{
    setFont(FormFont());
    KeepOnScreen(this);
    // The value lists that LoadDefinition and BtnAddClick create with new belong to modules_; no
    // other code here deletes them.
    modules_.OwnsObjects = true;
    SaveDlg.DefaultExt = "ini";
    SaveDlg.Filter = "DefinitionFile (*.ini)|*.ini";
    BuildControls();
    ConnectEditEvents();
    ClearModuleFields();
    UpdateCounting();
}

TFormItem::~TFormItem() = default;

// Fetches the controls by their table names into the members the other methods use, then sets what
// the table does not describe.
void TFormItem::BuildControls()
{
    EditName = form_.Get<QLineEdit>("EditName");
    LabelName = form_.Get<QLabel>("LabelName");
    MemoModText = form_.Get<QPlainTextEdit>("MemoModText");
    LabelModText = form_.Get<QLabel>("LabelModText");
    RadioModType = form_.Get<QGroupBox>("RadioModType");
    GridItems = form_.Get<QTableWidget>("GridItems");
    CondTextGrid = form_.Get<QTableWidget>("CondTextGrid");
    LabelCondText = form_.Get<QLabel>("LabelCondText");
    PanelField = form_.Control("PanelField");
    EditFieldName = form_.Get<QLineEdit>("EditFieldName");
    LabelFieldName = form_.Get<QLabel>("LabelFieldName");
    CB_Type = form_.Get<QComboBox>("CB_Type");
    EditTypeLen = form_.Get<QLineEdit>("EditTypeLen");
    EditTypePrec = form_.Get<QLineEdit>("EditTypePrec");
    PanelNavigation = form_.Control("PanelNavigation");
    LabelNavigation = form_.Get<QLabel>("LabelNavigation");
    LabelCounting = form_.Get<QLabel>("LabelCounting");
    BtnFirst = form_.Get<QPushButton>("BtnFirst");
    BtnPrevious = form_.Get<QPushButton>("BtnPrevious");
    BtnNext = form_.Get<QPushButton>("BtnNext");
    BtnLast = form_.Get<QPushButton>("BtnLast");
    BtnAdd = form_.Get<QPushButton>("BtnAdd");
    BtnDel = form_.Get<QPushButton>("BtnDel");
    cbCanRewrite = form_.Get<QCheckBox>("cbCanRewrite");
    BtnSave = form_.Get<QPushButton>("BtnSave");
    BtnCancel = form_.Get<QPushButton>("BtnCancel");
    LabelInUse = form_.Get<QLabel>("LabelInUse");
    LabelInUse->setWordWrap(true);
    // Stays hidden until ShowCollectionState has a reason to show.
    LabelInUse->hide();

    EditName->setMaxLength(kModuleNameLength);
    // The button ids are the indexes into kModuleTypes, so ModuleTypeIndex can be used directly as
    // an array index once it is known not to be -1.
    moduleTypes_ = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i)
        moduleTypes_->addButton(form_.Get<QRadioButton>(std::string("RadioModType_") + kModuleTypes[i]), i);

    PrepareGrid(GridItems, 3);
    GridItems->setHorizontalHeaderLabels({"Item text", "Value", "Conditional text field"});
    for (int column = 0; column < 3; ++column) GridItems->setColumnWidth(column, kItemColumnWidth);
    // The user can drag rows into another order. The view then shows a row at a place other than
    // its index in the table, which is why Cell and SetCell translate between the two.
    GridItems->verticalHeader()->setSectionsMovable(true);
    PrepareGrid(CondTextGrid, 1);
    CondTextGrid->horizontalHeader()->hide();
    CondTextGrid->horizontalHeader()->setStretchLastSection(true);
    CondTextGrid->setFixedWidth(400);

    EditFieldName->setMaxLength(kFieldNameLength);
    LabelCounting->setAutoFillBackground(true);
    // Wide enough for "999/999" from the start, so the box does not grow with the count.
    LabelCounting->setAlignment(Qt::AlignCenter);
    LabelCounting->setFixedWidth(LabelCounting->fontMetrics().horizontalAdvance("9999/9999"));
    QPalette palette = LabelCounting->palette();
    palette.setColor(QPalette::Window, Qt::cyan);
    LabelCounting->setPalette(palette);
    BtnSave->setDefault(true);

    // A module type hides the item grid or the length edits; the others keep their places.
    for (QWidget* control : std::initializer_list<QWidget*>{GridItems, EditTypeLen, EditTypePrec}) {
        QSizePolicy policy = control->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        control->setSizePolicy(policy);
    }
    BuildGridPopup();
}

// Both grids share this one menu; popupGrid_ tells its actions which grid they work on.
void TFormItem::BuildGridPopup()
{
    GridPopup = new QMenu(this);
    GridPopup->setObjectName("GridPopup");
    GridPopup->setAccessibleName("Grid rows");
    // The pairs hold the addresses of the action members so that the loop can fill them; names
    // lists the object names in the same order.
    const std::pair<QAction**, const char*> items[] = {
        {&I_DeleteRow1, "&Delete row"}, {&I_ClearRow1, "&Clear row"}, {&I_AddRow1, "&Add row"}};
    const char* const names[] = {"I_DeleteRow1", "I_ClearRow1", "I_AddRow1"};
    for (int i = 0; i < 3; ++i) {
        *items[i].first = GridPopup->addAction(items[i].second);
        (*items[i].first)->setObjectName(names[i]);
    }
}

// Joins the signals to the handlers. Some of these signals also come when the program itself
// changes a control, and the handlers and callers have to allow for that.
void TFormItem::ConnectEditEvents()
{
    // textChanged also comes from setText, so filling the edits marks the module as modified;
    // ShowModule clears the mark after the filling.
    for (QLineEdit* edit : {EditName, EditFieldName, EditTypeLen, EditTypePrec})
        connect(edit, &QLineEdit::textChanged, this, [this] { SetModified(); });
    connect(MemoModText, &QPlainTextEdit::textChanged, this, [this] { SetModified(); });
    // idClicked comes from a click and not from setChecked, so ShowContent calls RadioModTypeClick
    // itself after choosing a button.
    connect(moduleTypes_, &QButtonGroup::idClicked, this, Guarded(this, &TFormItem::RadioModTypeClick));
    // In the same way, activated reports the user's choice and not setCurrentIndex; code that sets
    // the type calls CB_TypeChange afterwards.
    connect(CB_Type, &QComboBox::activated, this, Guarded(this, &TFormItem::CB_TypeChange));
    // cellChanged also reports cells set by the program; the handlers ignore those while filling_
    // is set.
    connect(GridItems, &QTableWidget::cellChanged, this,
            [this](int row, int column) { RunHandler([&] { GridItemsSetEditText(row, column); }); });
    connect(CondTextGrid, &QTableWidget::cellChanged, this,
            [this](int row, int) { RunHandler([&] { CondTextGridSetEditText(row); }); });
    const std::pair<QTableWidget*, void (TFormItem::*)()> grids[] = {
        {GridItems, &TFormItem::GridItemsContextPopup}, {CondTextGrid, &TFormItem::CondTextGridContextPopup}};
    // The captures copy grid and handler, which exist only for one pass of the loop. The handler
    // runs before the menu opens, so popupGrid_ is set by the time an action is chosen.
    for (const auto& [grid, handler] : grids)
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid = grid, handler = handler](const QPoint& at) {
            (this->*handler)();
            // An item view reports the position relative to its viewport, so it is the viewport
            // that must translate it.
            GridPopup->popup(grid->viewport()->mapToGlobal(at));
        });
    connect(I_AddRow1, &QAction::triggered, this, Guarded(this, &TFormItem::I_AddRow1Click));
    connect(I_ClearRow1, &QAction::triggered, this, Guarded(this, &TFormItem::I_ClearRow1Click));
    connect(I_DeleteRow1, &QAction::triggered, this, Guarded(this, &TFormItem::I_DeleteRow1Click));
    const std::pair<QPushButton*, void (TFormItem::*)()> buttons[] = {
        {BtnFirst, &TFormItem::BtnFirstClick}, {BtnPrevious, &TFormItem::BtnPreviousClick},
        {BtnNext, &TFormItem::BtnNextClick},   {BtnLast, &TFormItem::BtnLastClick},
        {BtnAdd, &TFormItem::BtnAddClick},     {BtnDel, &TFormItem::BtnDelClick}};
    for (const auto& [button, handler] : buttons) connect(button, &QPushButton::clicked, this, Guarded(this, handler));
    // accept and reject both end in done, where FormCloseQuery decides whether the window may
    // close.
    connect(BtnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- Definition -----------------------------------------------------------------------------

void TFormItem::CreateDefinition()
{
    // Leaves the window closed when the file dialog is cancelled or the chosen name is refused;
    // definition_ and modules_ are replaced only after both tests.
    if (!UiServices().SaveFileDialog(SaveDlg)) return;
    if (const std::string refusal = DefinitionNameRefusal(SaveDlg.FileName); !refusal.empty()) {
        UiServices().ShowError(refusal);
        return;
    }
    // A file of that name stays as it is until Save replaces it.
    definition_ = std::make_unique<TMemIniFile>("");
    // The object starts without a file and then takes the chosen name; false keeps it from loading
    // a file that already has that name.
    definition_->Rename(SaveDlg.FileName, false);
    modules_.Clear();
    fieldNames_.Clear();
    // A new definition counts as changed from the start: cancelling asks first, and saving goes on
    // to compare the text with an existing file instead of leaving it at once.
    changed_ = true;
    ShowCollectionState();
    // showEvent asks for module 0 of the empty list, so the window opens with the question whether
    // to add a module.
    exec();
}

// A definition whose table another program writes is that program's: shown, not saved.
void TFormItem::ShowCollectionState()
{
    // An empty refusal means the table can be written. Any other text disables Save and is shown
    // as the reason, also to screen readers through the accessible description.
    const std::string refusal = TDbfFile::WriteRefusal(TableFile(definition_->FileName(), "", ".dbf"));
    BtnSave->setEnabled(refusal.empty());
    const QString notice = refusal.empty() ? QString() : QText("The definition cannot be saved here: " + refusal + ".");
    LabelInUse->setText(notice);
    LabelInUse->setAccessibleDescription(notice);
    LabelInUse->setVisible(!notice.isEmpty());
}

// Replaces the state of the window with the sections of the file, then runs the window and returns
// when it closes.
void TFormItem::LoadDefinition(const std::string& path)
{
    definition_ = std::make_unique<TMemIniFile>(path);
    modules_.Clear();
    fieldNames_.Clear();
    // Sections are taken from the whole text, so two sections of one name keep their own lines.
    TStringList text;
    definition_->GetStrings(text);
    TStringList* values = nullptr;
    for (int i = 0; i < text.Count(); ++i) {
        const std::string& line = text[i];
        // A header needs its brackets as the first and last characters of the line; otherwise the
        // line goes to the section above it.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            values = new TStringList;
            modules_.AddObject(line.substr(1, line.size() - 2), values);
        } else if (values && !line.empty()) {
            // Lines ahead of the first header belong to no module and are left out, as are empty
            // lines.
            values->Add(line);
        }
    }
    // Runs through the finished list so that fieldNames_ has one entry per module, "" for a module
    // without an FN line.
    for (int i = 0; i < modules_.Count(); ++i) SetModuleFieldName(i, ModuleValues(i).Values("FN"));
    changed_ = false;
    ShowCollectionState();
    exec();
}

// Gives "" until a save has gone through. A save that found nothing to change counts as well,
// because WriteDefinition sets saved_ in that case too.
std::string TFormItem::GetSavedFileName() const { return saved_ && definition_ ? definition_->FileName() : ""; }

// The cast relies on AddObject being given a TStringList for each module, and the index has to be
// within modules_.
const TStringList& TFormItem::ModuleValues(int index) const
{
    return *static_cast<TStringList*>(modules_.Objects(index));
}

void TFormItem::SetModuleFieldName(int index, const std::string& name)
{
    while (fieldNames_.Count() <= index) fieldNames_.Add("");
    // The loop before has filled the list up with empty names if needed, so replacing the entry
    // also works for a module just added at the end.
    fieldNames_.PutString(index, name);
}

// Builds the file text from modules_ and replaces the file only if that text differs. It also
// records for later use whether the text and the table's columns changed. The controls are not
// read here, so the shown module has to be stored first.
void TFormItem::WriteDefinition()
{
    TStringList text;
    for (int i = 0; i < modules_.Count(); ++i) {
        text.Add("[" + modules_[i] + "]");
        text.AddStrings(ModuleValues(i));
    }
    const std::string file = definition_->FileName();
    const std::string before = DefinitionText(file);
    // Edits that lead back to the same text take this way out too, even though changed_ is set.
    if (!before.empty() && (!changed_ || before == text.Text())) {
        // Nothing changed: the file keeps its own bytes (comments, line ends) and its table.
        savedChanged_ = savedColumnsChanged_ = false;
        saved_ = true;
        return;
    }
    // The collection's table is locked before the definition is touched, and stays locked until
    // the editor goes, so the table can be moved aside under the same lock.
    try {
        // If another writer holds the table, this fails while the definition file is still
        // untouched.
        tableLock_ = std::make_unique<TTableWriterLock>(TableFile(file, "", ".dbf"));
    } catch (const EDatabaseError& error) {
        // The exception passes through FormCloseQuery before it can return true, so done does not
        // close the window and the edits remain.
        throw Exception("The data definition file " + file + " was not saved: " + error.what());
    }
    // The former columns must be read now, since UpdateFile replaces the file they come from.
    const auto columnsBefore = before.empty() ? std::nullopt : TableColumns(TMemIniFile(file));
    // The callback runs when the table is locked and the former definition still stands in its
    // file.
    if (BeforeWrite) BeforeWrite(file);
    definition_->SetStrings(text);
    definition_->UpdateFile();
    TStringList after;
    // The text is taken back from definition_, the form in which DefinitionText delivered the
    // former one, so the comparison sees real changes only.
    definition_->GetStrings(after);
    savedChanged_ = before.empty() || before != after.Text();
    const auto columnsAfter = TableColumns(*definition_);
    // Columns count as unchanged only if both lists could be read and are equal; a new file, which
    // has no former list, counts as changed.
    savedColumnsChanged_ = !columnsBefore || !columnsAfter || *columnsBefore != *columnsAfter;
    saved_ = true;
}

// ---- Showing and storing a module ------------------------------------------------------------

void TFormItem::ShowModule(int index)
{
    // Previous on the first module asks for index -1, and Last on an empty list does the same;
    // both leave the window as it is.
    if (index < 0) return;
    // One past the end offers a new module: with three modules, Next on index 2 arrives here with
    // 3. An empty list gets here with index 0. BtnAddClick calls back with an index that exists.
    if (index >= modules_.Count()) {
        if (UiServices().AskYesNo("Add a new module?")) BtnAddClick();
        return;
    }
    // Everything that can fail is read before the controls change, so a refused module leaves
    // the shown one as it was.
    const TModuleContent content = ReadModuleContent(ModuleValues(index));
    const TColumnTypeText type = ParseTypeText(content.Type);
    ShowContent(modules_[index], content, type);
    current_ = index;
    UpdateCounting();
    // Must come last, because filling the edits and running the type handlers above has set the
    // mark again.
    modified_ = false;
}

void TFormItem::ShowContent(const std::string& name, const TModuleContent& content, const TColumnTypeText& type)
{
    // Starts from empty controls, so values the module lacks do not remain from the one shown
    // before, and the items begin in the first row.
    ClearModuleFields();
    SetLimitedText(EditName, name, kModuleNameLength);
    MemoModText->setPlainText(FromCrLf(content.Text));
    if (!content.Field.empty()) {
        // Stays -1 for a Field value that is none of the four types, which leaves the radio
        // buttons unchecked.
        int selected = -1;
        for (int i = 0; i < 4; ++i)
            if (SameText(content.Field, kModuleTypes[i])) selected = i;
        SetModuleTypeIndex(selected);
        // Chooses the usual column type and lengths for this module type; the module's own Type
        // line replaces them further down. With "Field=Switch" and "Type=NUMERIC(6,2)" the lengths
        // go from 4 and 0 to 6 and 2.
        RadioModTypeClick();
    }
    SetLimitedText(EditFieldName, content.FieldName, kFieldNameLength);
    if (!content.Type.empty()) {
        SetColumnType(type.Name);
        // Sets the default lengths and which edits are visible, so the stored numbers have to be
        // put in after it.
        CB_TypeChange();
        if (type.HasNumbers) {
            EditTypeLen->setText(QString::number(type.Length));
            EditTypePrec->setText(QString::number(type.Precision));
        }
    }
    for (size_t i = 0; i < content.Items.size(); ++i) {
        AddItemRow(content.Items[i].Text, content.Items[i].Value);
        // AddItemRow leaves filling_ off, so it is set again for the third column. The item lies
        // in row i + 1, because the grid was emptied and the items that ReadModuleContent delivers
        // have a text.
        filling_ = true;
        SetCell(GridItems, int(i) + 1, 2, content.Items[i].CondText);
        filling_ = false;
    }
    for (const std::string& text : content.OtherTexts) AddCondTextRow(text);
}

// Collects the controls into the form that ModuleValueLines writes. Blank grid rows come along and
// are dropped there. Cell reads by visible position, so rows the user has dragged are stored in
// the order seen.
TModuleContent TFormItem::ShownContent() const
{
    TModuleContent content;
    content.Text = Trim(ToCrLf(MemoModText->toPlainText()));
    content.Field = ModuleTypeIndex() < 0 ? "" : kModuleTypes[ModuleTypeIndex()];
    content.FieldName = EditFieldName->text().toStdString();
    content.Type = GetTypeText();
    // Blanks alone count as empty: the file would keep nothing of them.
    for (int row = 1; row < ItemRowCount(); ++row)
        content.Items.push_back({Trim(ItemCell(row, 0)), Trim(ItemCell(row, 1)), Trim(ItemCell(row, 2))});
    for (int row = 0; row < CondTextRowCount(); ++row) content.OtherTexts.push_back(Trim(CondTextCell(row)));
    return content;
}

// Puts the controls back into modules_ and returns false only if CheckModuleNames refused a name;
// callers then stay on the module. With no module shown there is nothing to store and the answer
// is true.
bool TFormItem::StoreModule()
{
    if (current_ < 0 || current_ >= modules_.Count()) return true;  // no module shown
    if (!cbCanRewrite->isChecked() && !CheckModuleNames()) return false;
    modules_.PutString(current_, EditName->text().toStdString());
    // The lines go into the existing list object, so modules_ goes on owning the same one.
    static_cast<TStringList*>(modules_.Objects(current_))->Assign(ModuleValueLines(ShownContent()));
    SetModuleFieldName(current_, EditFieldName->text().toStdString());
    modified_ = false;
    changed_ = true;
    return true;
}

// A module's own stored names are no clash: moving on from a module edited but not renamed asks
// nothing. A new module's given name (NewDefinition_<n>) is not its own: it keeps it only when
// "Can rewrite modules" is ticked.
bool TFormItem::NameListed(const TStringList& names, const std::string& name, int own)
{
    // An own index of -1 leaves no entry out. The listed names are trimmed here, while the name
    // looked for must come trimmed from the caller.
    for (int i = 0; i < names.Count(); ++i)
        if (i != own && SameText(Trim(names[i]), name)) return true;
    return false;
}

// Runs before the new names are stored, so modules_ still holds the former name. An empty name is
// refused like a clash.
bool TFormItem::CheckModuleNames()
{
    const std::string name = Trim(EditName->text().toStdString());
    const std::string fieldName = Trim(EditFieldName->text().toStdString());
    const std::string stored = Trim(modules_[current_]);
    const std::string prefix = kNewModuleName;
    // True for "NewDefinition_3" but not for the bare prefix. The module's own entry is then
    // compared as well, so leaving the given name unchanged is reported as a clash.
    const bool given = stored.size() > prefix.size() && SameText(stored.substr(0, prefix.size()), prefix);
    const bool nameClash = name.empty() || NameListed(modules_, name, given ? -1 : current_);
    // Field names have no such given form, so the module's own entry is left out of the search in
    // each case.
    const bool fieldClash = fieldName.empty() || NameListed(fieldNames_, fieldName, current_);
    // One warning for what clashes, not a box for each name.
    std::string warning = nameClash ? "Use another module name" : "";
    if (fieldClash) warning += (warning.empty() ? "" : "\r\n") + std::string("Use another basic field name");
    if (!warning.empty()) UiServices().ShowWarning(warning);
    return !nameClash && !fieldClash;
}

// Empties the controls without touching modules_. Going through 0 rows replaces the cells with
// fresh ones; a count of 2 then means one line to type into in the item grid, whose header counts
// as a row, and two in the other grid. Clearing the edits can set modified_, so ShowModule and
// BtnDelClick reset it afterwards.
void TFormItem::ClearModuleFields()
{
    filling_ = true;
    for (QTableWidget* grid : {GridItems, CondTextGrid}) {
        grid->setRowCount(0);
        SetRowCount(grid, 2);
    }
    filling_ = false;
    SetModuleTypeIndex(-1);
    GridItems->setEnabled(kNoModuleType.ItemsEnabled);
    GridItems->setVisible(kNoModuleType.ItemsVisible);
    MemoModText->clear();
    EditFieldName->clear();
    EditName->clear();
    CB_Type->setCurrentIndex(-1);
    EditTypeLen->setText("0");
    EditTypePrec->setText("0");
}

void TFormItem::UpdateCounting()
{
    // Counts from 1 for the user: the first of three modules shows "1/3", and "0/3" means that
    // none is shown, since current_ is -1 then.
    LabelCounting->setText(QString("%1/%2").arg(current_ + 1).arg(modules_.Count()));
    LabelCounting->setAccessibleName(LabelCounting->text());  // the caption beside it says what it counts
}

// ---- Module type and column type ----------------------------------------------------------

QRadioButton* TFormItem::ModuleTypeButton(int index) const
{
    // BuildControls puts only radio buttons into the group, which makes the cast valid.
    return static_cast<QRadioButton*>(moduleTypes_->button(index));
}

// QButtonGroup answers -1 when no button is checked.
int TFormItem::ModuleTypeIndex() const { return moduleTypes_->checkedId(); }

void TFormItem::SetModuleTypeIndex(int index)
{
    if (index >= 0) {
        ModuleTypeButton(index)->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // the buttons are cleared.
    moduleTypes_->setExclusive(false);
    for (QAbstractButton* button : moduleTypes_->buttons()) button->setChecked(false);
    moduleTypes_->setExclusive(true);
}

void TFormItem::SetColumnType(const std::string& name)
{
    // A name that matches no entry, "" included, leaves the box without a choice. Upper and lower
    // case don't matter, so "numeric" in a file selects NUMERIC.
    CB_Type->setCurrentIndex(-1);
    for (int i = 0; i < CB_Type->count(); ++i)
        if (SameText(name, CB_Type->itemText(i).toStdString())) CB_Type->setCurrentIndex(i);
}

// Applies the effect of the checked module type. CB_TypeChange comes after SetColumnType because
// it reads the box, and it replaces lengths typed earlier with the defaults of the new type.
// ShowContent calls this method too.
void TFormItem::RadioModTypeClick()
{
    const int index = ModuleTypeIndex();
    const TModuleTypeEffect& effect = index < 0 ? kNoModuleType : kModuleTypeEffects[index];
    SetColumnType(effect.ColumnType);
    GridItems->setEnabled(effect.ItemsEnabled);
    GridItems->setVisible(effect.ItemsVisible);
    CB_TypeChange();
    SetModified();
}

// Puts the defaults of the chosen column type into the length edits and shows those the type uses.
// With no type chosen no entry matches, and both edits keep their text and visibility.
void TFormItem::CB_TypeChange()
{
    const std::string type = CB_Type->currentText().toStdString();
    for (const TColumnTypeDefaults& defaults : kColumnTypeDefaults) {
        if (type != defaults.Type) continue;
        EditTypeLen->setText(defaults.Length);
        EditTypeLen->setVisible(defaults.LengthVisible);
        EditTypePrec->setText(defaults.Precision);
        EditTypePrec->setVisible(defaults.PrecisionVisible);
    }
    SetModified();
}

// Without a chosen type the result is "", and ModuleValueLines then writes no Type line.
std::string TFormItem::GetTypeText() const
{
    if (CB_Type->currentIndex() < 0) return "";
    return TypeText(CB_Type->currentText().toStdString(), EditTypeLen->text().toStdString(),
                    EditTypePrec->text().toStdString());
}

// ---- Navigation -------------------------------------------------------------------------------

void TFormItem::Navigate(int index)
{
    // Edits are stored before another module takes over the controls; a refused name keeps the
    // present module on screen for correction.
    if (!modified_ || StoreModule()) ShowModule(index);
}

void TFormItem::BtnFirstClick() { Navigate(0); }
void TFormItem::BtnPreviousClick() { Navigate(current_ - 1); }
void TFormItem::BtnNextClick() { Navigate(current_ + 1); }
void TFormItem::BtnLastClick() { Navigate(modules_.Count() - 1); }

// Adds an empty module at the end under a given name and shows it; with two modules in the list it
// is called "NewDefinition_3". Edits of the present module are stored first, because showing the
// new one overwrites the controls.
void TFormItem::BtnAddClick()
{
    if (modified_ && !StoreModule()) return;
    modules_.AddObject(kNewModuleName + std::to_string(modules_.Count() + 1), new TStringList);
    // Keeps fieldNames_ as long as modules_.
    SetModuleFieldName(modules_.Count() - 1, "");
    changed_ = true;
    ShowModule(modules_.Count() - 1);
}

// Removes the shown module at once, with any edits not yet stored, and shows the one before it, or
// the new first one if the first was deleted. Deleting the last remaining module leads to
// ShowModule's question about adding one.
void TFormItem::BtnDelClick()
{
    if (current_ < 0 || current_ >= modules_.Count()) return;
    const int shown = current_ > 0 ? current_ - 1 : 0;
    modules_.Delete(current_);
    // Both lists must lose the same index, or the field names behind it would belong to the wrong
    // modules.
    fieldNames_.Delete(current_);
    changed_ = true;
    // Until another module shows, the controls belong to none.
    ClearModuleFields();
    // StoreModule does nothing at -1, so the emptied controls can't be written over the module
    // that moved into the deleted place.
    current_ = -1;
    modified_ = false;
    UpdateCounting();
    ShowModule(shown);
}

// ---- Grids ---------------------------------------------------------------------------------------

int TFormItem::ItemRowCount() const { return GridItems->rowCount() + 1; }
std::string TFormItem::ItemCell(int row, int column) const { return Cell(GridItems, row, column); }
int TFormItem::CondTextRowCount() const { return CondTextGrid->rowCount(); }
std::string TFormItem::CondTextCell(int row) const { return Cell(CondTextGrid, row, 0); }

// Rows count as the string grid counts them: the item grid's header is its row 0.
void TFormItem::SetRowCount(QTableWidget* grid, int rows)
{
    const int header = grid == GridItems ? 1 : 0;
    const int first = grid->rowCount();
    // The former value is kept because callers such as AddItemRow are already filling when they
    // get here.
    const bool filling = filling_;
    filling_ = true;  // new cells are no edits of the user
    grid->setRowCount(rows - header);
    // New table rows have no items of their own, and SetCell writes to the item without testing
    // for one, so each new cell gets one here. A smaller count skips the loop.
    for (int row = first; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column) grid->setItem(row, column, new QTableWidgetItem);
    filling_ = filling;
}

// The row is the visible one, counted with the header for the item grid, and is translated to the
// table's own index. A cell without an item reads as "".
std::string TFormItem::Cell(const QTableWidget* grid, int row, int column) const
{
    const int visual = row - (grid == GridItems ? 1 : 0);
    const QTableWidgetItem* item = grid->item(grid->verticalHeader()->logicalIndex(visual), column);
    return item ? item->text().toStdString() : "";
}

// The row must already exist, since SetRowCount creates its items. Setting the text raises
// cellChanged, so the callers set filling_ first.
void TFormItem::SetCell(QTableWidget* grid, int row, int column, const std::string& text)
{
    const int visual = row - (grid == GridItems ? 1 : 0);
    grid->item(grid->verticalHeader()->logicalIndex(visual), column)->setText(QText(text));
}

// Returns the first visible row whose first cell is empty and adds one if there is none. In an
// item grid with rows 1 and 2 filled, the new row is 3 and the count becomes 4, header included.
int TFormItem::RowToFill(QTableWidget* grid)
{
    const int header = grid == GridItems ? 1 : 0;
    for (int row = header; row < grid->rowCount() + header; ++row)
        if (Cell(grid, row, 0).empty()) return row;
    const int row = grid->rowCount() + header;
    SetRowCount(grid, row + 1);
    return row;
}

void TFormItem::AddItemRow(const std::string& itemText, const std::string& value)
{
    filling_ = true;
    const int row = RowToFill(GridItems);
    SetCell(GridItems, row, 0, itemText);
    SetCell(GridItems, row, 1, value);
    // A row counts as free when its item text is empty, so its third cell may still hold an old
    // conditional text.
    SetCell(GridItems, row, 2, "");
    filling_ = false;
}

void TFormItem::AddCondTextRow(const std::string& text)
{
    filling_ = true;
    SetCell(CondTextGrid, RowToFill(CondTextGrid), 0, text);
    filling_ = false;
}

void TFormItem::GridItemsSetEditText(int logicalRow, int column)
{
    if (filling_) return;
    SetModified();  // the grid reports only texts that differ from the cell's
    // The signal gives the table's own row index; the visible position plus 1 for the header is
    // the row as ItemRowCount counts it.
    const int row = GridItems->verticalHeader()->visualIndex(logicalRow) + 1;
    // Typing an item text into the last row adds an empty one below. SetRowCount fills the new
    // cells under filling_, so this does not set off another round.
    if (column == 0 && row == ItemRowCount() - 1) SetRowCount(GridItems, ItemRowCount() + 1);
}

void TFormItem::CondTextGridSetEditText(int logicalRow)
{
    if (filling_) return;
    SetModified();
    // This grid has no header row to count, so positions start at 0 and the last is one less than
    // the count.
    if (CondTextGrid->verticalHeader()->visualIndex(logicalRow) == CondTextRowCount() - 1)
        SetRowCount(CondTextGrid, CondTextRowCount() + 1);
}

void TFormItem::GridItemsContextPopup() { popupGrid_ = GridItems; }
void TFormItem::CondTextGridContextPopup() { popupGrid_ = CondTextGrid; }

void TFormItem::I_AddRow1Click()
{
    if (!popupGrid_) return;
    const int header = popupGrid_ == GridItems ? 1 : 0;
    // SetRowCount expects the header in the count: an item grid with two table rows passes 2 + 1 +
    // 1 = 4 and ends up with three.
    SetRowCount(popupGrid_, popupGrid_->rowCount() + header + 1);
    SetModified();
}

void TFormItem::I_ClearRow1Click()
{
    // currentRow is -1 when no cell has been chosen, and then there is no row to clear.
    if (!popupGrid_ || popupGrid_->currentRow() < 0) return;
    // Without this, emptying the cells would run the edit handlers, and clearing the last row
    // would add another one below it.
    filling_ = true;
    for (int column = 0; column < popupGrid_->columnCount(); ++column)
        popupGrid_->item(popupGrid_->currentRow(), column)->setText("");
    filling_ = false;
    SetModified();
}

void TFormItem::I_DeleteRow1Click()
{
    if (!popupGrid_ || popupGrid_->currentRow() < 0) return;
    // The grid keeps one row to type into.
    if (popupGrid_->rowCount() == 1) return I_ClearRow1Click();
    // currentRow and removeRow both use the table's own row index, so no translation is needed
    // even after rows were dragged.
    popupGrid_->removeRow(popupGrid_->currentRow());
    SetModified();
}

// ---- Showing and closing ----------------------------------------------------------------------

// Module 0 shows when the window shows. A later activation (after one of the editor's own
// message boxes) keeps the shown module and its edits.
void TFormItem::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RunHandler([this] { ShowModule(0); });
}

// Save, Cancel and the Escape key all come through here. close becomes true only when
// FormCloseQuery returns true, so an error while saving leaves the window open.
void TFormItem::done(int result)
{
    bool close = false;
    RunHandler([&] { close = FormCloseQuery(result); });
    if (close) QDialog::done(result);
}

bool TFormItem::FormCloseQuery(int result)
{
    if (result == Accepted) {
        // WriteDefinition works from modules_, so edits still in the controls have to be stored
        // first; a refused name stops the save.
        if (modified_ && !StoreModule()) return false;
        WriteDefinition();
        return true;
    }
    // Edits of the shown module not stored yet are changes too.
    if (!changed_ && !modified_) return true;
    return UiServices().AskYesNo("Cancel all changes?", mbNo);
}
