/*
 * Turns the key=value lines of one definition section into an input panel and into the table
 * columns behind it. ReadSectionDefinition parses the lines into a TSectionDefinition, from which
 * SectionColumnParts derives the columns and BuildControls the controls, so both follow the same
 * names. The panel's section lines must be in place before BuildControls, and the fields must be
 * found before ShowPanel loads the choices. Edits and memos work on their fields through the data
 * source, while check boxes and radio choices are copied by LoadValues and PostValues. Choices are
 * matched by position throughout: ChoiceValues, MemoLinks and the controls share one index.
 */
#include "app/DataModules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <regex>

#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/NamedControls.h"

namespace {

// A decimal integer with an optional sign and nothing else, as the choice numbers are written.
bool ParseNumber(const std::string& text, int& number)
{
    // The sign takes up one place, so "-12" has its digits from index 1. A sign alone is refused
    // by the next line, as is an empty text.
    const std::size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Nine digits at most keep std::stoi within int: 999999999 still fits, while ten digits could
    // overflow and throw. On a refusal number keeps its old value.
    if (text.size() == digits || text.size() - digits > 9) return false;
    for (std::size_t i = digits; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    number = std::stoi(text);
    return true;
}

// Marked noreturn because callers go on as if the condition they tested were settled. The index in
// front of the text tells which section is meant.
[[noreturn]] void SectionError(int index, const std::string& text) { throw Exception(std::to_string(index) + ": " + text); }

// The item handler a field=check or field=switch line chooses.
enum class TChoiceKind { None, Check, Switch };

// Fills a TSectionDefinition in two passes. Within the first the order of lines matters: a
// field=check or field=switch line before its items, an item before its value line. The definition
// is held by reference and must outlive the reader.
class TSectionReader {
public:
    TSectionReader(int index, TSectionDefinition& definition) : index_(index), d_(definition) {}

    // Keys arrive in lower case from SplitLine. Whatever follows "item" in a key is ignored, since
    // an item's number is its position, but what follows "value" is the choice number. Other keys,
    // condtext among them, fall through without an error.
    void FirstPass(const std::string& key, const std::string& value, const std::string& line)
    {
        if (key == "text") d_.Controls.push_back({TSectionControlKind::Label, value});
        else if (key == "fn") d_.BaseName = value;
        else if (key == "type") d_.ColumnType = UpperCase(value);
        else if (key == "field") Field(LowerCase(value));
        else if (key.compare(0, 4, "item") == 0) Item(value, line);
        else if (key.compare(0, 5, "value") == 0) Value(key.substr(5), value, line);
    }

    // Handles one condtext line, whose value is a choice number with an optional label after a
    // semicolon: "2;Reason" gives number 2 and the label Reason, "2" gives no label, and "2;"
    // gives a label that is present but empty.
    void SecondPass(const std::string& value, const std::string& line)
    {
        const std::size_t semicolon = value.find(';');
        // Without a semicolon find returns npos, and substr then takes the whole value as the
        // number.
        const std::string number = value.substr(0, semicolon);
        int n = 0;
        if (!ParseNumber(number, n)) SectionError(index_, "The line \"" + line + "\" has no choice number.");
        TConditionalMemoDef memo;
        memo.HasLabel = semicolon != std::string::npos;
        if (memo.HasLabel) memo.Label = value.substr(semicolon + 1);
        // The running count at the end keeps names apart when two lines name the same choice: with
        // the base name F12, two lines for choice 2 give F12_2_0 and F12_2_1.
        memo.FieldName = d_.BaseName + "_" + number + "_" + std::to_string(d_.ConditionalMemos.size());
        // Choice numbers count from 1, MemoLinks from 0. The first memo named for a choice keeps
        // the link; a later one, or one whose number matches no choice, still gets its control and
        // column but is linked to nothing.
        if (n >= 1 && n <= int(d_.MemoLinks.size()) && d_.MemoLinks[n - 1] == -1)
            d_.MemoLinks[n - 1] = int(d_.ConditionalMemos.size());
        // Added only now, because the count used above for the name and the link must be the index
        // this memo is about to get.
        d_.ConditionalMemos.push_back(memo);
    }

private:
    void Field(const std::string& kind)
    {
        if (kind == "edit" || kind == "memo") {
            const auto control = kind == "edit" ? TSectionControlKind::Edit : TSectionControlKind::Memo;
            // The panel has one edit and one memo, both on the base column.
            if (d_.Has(control)) SectionError(index_, "A section holds at most one field=edit and one field=memo line.");
            d_.Controls.push_back({control, ""});
        } else if (kind == "check") {
            // Adds no control yet: the kind stays in force for the item lines that follow, until
            // another check or switch line changes it.
            choice_ = TChoiceKind::Check;
        } else if (kind == "switch") {
            choice_ = TChoiceKind::Switch;
        }
    }

    // Adds one choice to three lists: its control, its stored value and its memo link. The last
    // two must grow together, as one index serves both.
    void Item(const std::string& caption, const std::string& line)
    {
        if (choice_ == TChoiceKind::None)
            SectionError(index_, "The line \"" + line + "\" comes before any field=check or field=switch line.");
        const bool check = choice_ == TChoiceKind::Check;
        // Check boxes and radio choices would share one list of values and one field list.
        if (check ? hasRadioItems_ : hasCheckBoxes_) SectionError(index_, "Check boxes and radio choices can't share a section.");
        (check ? hasCheckBoxes_ : hasRadioItems_) = true;
        d_.Controls.push_back({check ? TSectionControlKind::CheckBox : TSectionControlKind::RadioItem, caption});
        // A radio choice is stored as its number unless a value line replaces it: the size is read
        // before the push, so the first item gets "1" and the third "3".
        d_.ChoiceValues.push_back(check ? "True" : std::to_string(d_.ChoiceValues.size() + 1));
        // -1 means no linked memo; SecondPass may replace it.
        d_.MemoLinks.push_back(-1);
    }

    void Value(const std::string& number, const std::string& value, const std::string& line)
    {
        int n = 0;
        // Only choices already read can be named: after two items "value2" changes
        // ChoiceValues[1], while "value3" or "value0" is an error.
        if (!ParseNumber(number, n) || n < 1 || n > int(d_.ChoiceValues.size()))
            SectionError(index_, "The line \"" + line + "\" names no choice above it.");
        d_.ChoiceValues[n - 1] = value;
    }

    int index_;
    TSectionDefinition& d_;
    TChoiceKind choice_ = TChoiceKind::None;
    bool hasCheckBoxes_ = false;  // kept here: counting the controls at every item is quadratic
    bool hasRadioItems_ = false;
};

// Key and value of a section line; false for lines without '=', which carry no key.
bool SplitLine(const std::string& line, std::string& key, std::string& value)
{
    // The first '=' divides the line, so "text=a=b" has the key text and the value a=b.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    key = LowerCase(Trim(line.substr(0, equals)));
    value = Trim(line.substr(equals + 1));
    return true;
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? separator : "") + parts[i];
    return text;
}

const QColor kIdColor(0, 255, 255);        // aqua
const QColor kModifiedIdColor(255, 0, 0);  // red

// Changes the Window role only, which a control shows when it fills its own background; IDtext has
// that switched on in the constructor.
void SetBackground(QWidget* control, const QColor& color)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, color);
    control->setPalette(palette);
}

}  // namespace

// Tells the panel when its table opens or closes: the fields of a table closed and opened again
// (for an upload, say) are new objects.
class TPanelDataLink : public TDataLink {
public:
    std::function<void()> OnActiveChange;

protected:
    void ActiveChanged() override
    {
        if (OnActiveChange) OnActiveChange();
    }
};

int TSectionDefinition::Count(TSectionControlKind kind) const
{
    return int(std::count_if(Controls.begin(), Controls.end(), [kind](const TSectionControl& c) { return c.Kind == kind; }));
}

// Throws on the first line that breaks a rule, so a returned definition has passed both passes.
// The index serves only the error texts.
TSectionDefinition ReadSectionDefinition(int index, const TStringList& lines)
{
    TSectionDefinition definition;
    TSectionReader reader(index, definition);
    std::string key;
    std::string value;
    for (int i = 0; i < lines.Count(); ++i)
        if (SplitLine(lines[i], key, value)) reader.FirstPass(key, value, Trim(lines[i]));
    // A second walk, because condtext lines need the final base name and the full list of choices;
    // in a single walk a condtext line above its item would find no link to set.
    for (int i = 0; i < lines.Count(); ++i)
        if (SplitLine(lines[i], key, value) && key == "condtext") reader.SecondPass(value, Trim(lines[i]));
    return definition;
}

// Turns the zero-based index of a check box into a name counted from 1: F12 and 0 give F12_1.
// Columns, binding and error texts all rely on this one rule.
std::string CheckFieldName(const std::string& baseName, int i) { return baseName + "_" + std::to_string(i + 1); }

// Derives the columns in a fixed order: base column, check boxes, radio choice, conditional memos.
// With the base name F12, the type MULTIBOOL and two boxes the result is F12_1 BOOLEAN and F12_2
// BOOLEAN.
std::vector<TSectionColumn> SectionColumnParts(const TSectionDefinition& d)
{
    std::vector<TSectionColumn> columns;
    const std::string& f = d.BaseName;
    // An edit and a memo in one section show the same field, so together they make one column.
    if (d.Has(TSectionControlKind::Edit) || d.Has(TSectionControlKind::Memo)) columns.push_back({f, d.ColumnType});
    // MULTIBOOL is no column type of its own: it says that each box gets a BOOLEAN column.
    const std::string boxType = d.ColumnType == "MULTIBOOL" ? "BOOLEAN" : d.ColumnType;
    for (int i = 0; i < d.Count(TSectionControlKind::CheckBox); ++i) columns.push_back({CheckFieldName(f, i), boxType});
    // However many radio choices there are, they share one column, which holds the value of the
    // chosen one.
    if (d.Has(TSectionControlKind::RadioItem)) columns.push_back({f, d.ColumnType});
    for (const TConditionalMemoDef& memo : d.ConditionalMemos) columns.push_back({memo.FieldName, "BLOB(0,1)"});
    return columns;
}

std::vector<std::string> SectionColumns(const TSectionDefinition& d)
{
    std::vector<std::string> columns;
    for (const TSectionColumn& column : SectionColumnParts(d)) columns.push_back(column.Name + " " + column.Type);
    return columns;
}

bool IsTableFieldName(const std::string& name)
{
    // Plain ASCII ranges, so the answer doesn't change with the locale as std::isalpha's could.
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.empty() || name.size() > kMaxFieldNameLength || !letter(name[0])) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

// Returns the type without spaces and tabs, or an empty text if it is refused: "NUMERIC(6, 0)"
// becomes "NUMERIC(6,0)". Upper case is expected, which FirstPass sees to.
std::string TableColumnType(const std::string& declared)
{
    std::string text;
    for (const char c : declared)
        if (c != ' ' && c != '\t') text += c;
    // The word, then as many numbers in brackets as the type takes; numbers of up to 9 digits.
    static const std::regex kTypes(R"(CHARACTER\(\d{1,9}\)|NUMERIC\(\d{1,9}(,\d{1,9})?\)|DATE|BOOLEAN|BLOB\(\d{1,9},\d{1,9}\))");
    // regex_match must cover the whole text, so anything after a valid type, such as a further
    // clause, makes it refused.
    return std::regex_match(text, kTypes) ? text : std::string();
}

// Gives the reason for the first column that can't be created, worded to continue a sentence, or
// an empty text if all can.
std::string ColumnRefusal(const std::vector<TSectionColumn>& columns)
{
    for (const TSectionColumn& column : columns) {
        if (column.Name.empty()) return "no field name (an fn line)";
        // Tested before IsTableFieldName, which would refuse a long name too but lead to the less
        // exact message.
        if (column.Name.size() > kMaxFieldNameLength)
            return "the field name " + column.Name + ", longer than " + std::to_string(kMaxFieldNameLength) + " characters";
        if (!IsTableFieldName(column.Name))
            return "the field name " + column.Name + ", which a dBase table does not take (a letter, then letters, digits or underscores)";
        if (TableColumnType(column.Type).empty())
            return "the field " + column.Name + " of the type " + (column.Type.empty() ? "(none)" : column.Type) +
                   ", which a dBase table does not take (CHARACTER(n), NUMERIC(n,m), DATE, BOOLEAN, BLOB(n,m), or MULTIBOOL with field=check)";
    }
    return {};
}

std::string TooLongColumnName(const std::vector<std::string>& columns)
{
    for (const std::string& column : columns) {
        // Works on the "NAME TYPE" texts of SectionColumns, so the name ends at the first space.
        const std::string name = column.substr(0, column.find(' '));
        if (name.size() > kMaxFieldNameLength) return name;
    }
    return {};
}

// Lists the columns for the whole definition: the record ID first, then those of each section in
// order, in upper case. A faulty section throws from ReadSectionDefinition.
std::vector<std::string> DefinitionColumns(const TMemIniFile& definition)
{
    std::vector<std::string> columns{"ID NUMERIC(6,0)"};
    TStringList sections;
    definition.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
        TStringList lines;
        definition.ReadSectionValues(sections[i], lines);
        for (const std::string& column : SectionColumns(ReadSectionDefinition(i, lines))) columns.push_back(UpperCase(column));
    }
    return columns;
}

void CheckTableFieldCount(const TMemIniFile& definition, const TStringList& sections)
{
    int fields = 1;  // the record ID
    TStringList lines;
    for (int i = 0; i < sections.Count(); ++i) {
        definition.ReadSectionValues(sections[i], lines);
        // The total runs on over the sections and is tested after each, so the message can name
        // the section that goes over the limit.
        fields += int(SectionColumns(ReadSectionDefinition(i, lines)).size());
        if (fields > kMaxTableFields)
            throw Exception("Up to the section [" + sections[i] + "] the definition describes " + std::to_string(fields) +
                            " table fields; a table holds at most " + std::to_string(kMaxTableFields) + ".");
    }
    // A section with nothing but text lines adds no field and passes the test above, so the number
    // of panels needs its own limit.
    if (sections.Count() > kMaxPanels)
        throw Exception("The definition has " + std::to_string(sections.Count()) +
                        " sections, each an input panel; a definition makes at most " + std::to_string(kMaxPanels) +
                        " panels, as many as its table could have fields.");
}

// ---------------------------------------------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(8, 2, 8, 2);
    layout_->setSpacing(0);
    // The button that became checked, however the user checked it (mouse, keys, an assistive
    // tool's action); SetItemIndex is quiet.
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // Changing the choice toggles two buttons, the old one off and the new one on; passing on
        // only the second runs OnClick once per change.
        if (checked && OnClick) RunHandler(OnClick);
    });
}

// The button's id is its index in buttons_, so the id must be taken before the push. The item
// names start with the group's object name, which therefore has to be set before the first call.
void TRadioGroup::Add(const std::string& caption)
{
    auto* button = new QRadioButton(QText(caption), this);
    button->setObjectName(objectName() + QString("Item%1").arg(Count()));
    button->setAccessibleName(QText(caption));
    group_->addButton(button, Count());
    layout_->addWidget(button);
    buttons_.push_back(button);
}

// The button that should take the focus on entering the group: the checked one, else the first, or
// null for a group without items.
QRadioButton* TRadioGroup::EntryButton() const
{
    const int chosen = ItemIndex();
    if (chosen >= 0) return buttons_.at(chosen);
    return buttons_.empty() ? nullptr : buttons_.front();
}

std::string TRadioGroup::Caption(int index) const { return buttons_.at(index)->text().toStdString(); }

// checkedId is -1 when no button is checked, which StoreSwitch and EntryButton take as no choice.
int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

// Checks the button at index and clears the others; -1 leaves none checked.
void TRadioGroup::SetItemIndex(int index)
{
    // Blocks the group's signals, so idToggled doesn't reach OnClick and loading a value doesn't
    // count as a user's change.
    const QSignalBlocker quiet(group_);
    // An exclusive group keeps one button checked; clearing needs it off for a moment.
    group_->setExclusive(false);
    for (int i = 0; i < Count(); ++i) buttons_[i]->setChecked(i == index);
    group_->setExclusive(true);
}

// ---------------------------------------------------------------------------------------------

const TControlTable& DataModuleTable()
{
    // The fixed head of the panel; the data definition's controls follow below it.
    static const TControlTable table{
        .Name = "DataModuleClient",
        .DesignClient = {200, 30},
        .Rows = {
            {.Kind = TControlKind::Button, .Name = "BtnPreviousModule", .Caption = "Previous", .Hint = "Previous data field(s)",
             .Place = {15, 5, 50, 20}},
            {.Kind = TControlKind::Button, .Name = "BtnNextModule", .Caption = "Next", .Hint = "Next data field(s)",
             .Place = {70, 5, 50, 20}},
            {.Kind = TControlKind::DBText, .Name = "IDtext", .Hint = "Record ID", .Place = {130, 6, 60, 13}},
        },
    };
    return table;
}

TDataModule::TDataModule(QWidget* owner) : QScrollArea(owner), content_(new QWidget), link_(std::make_unique<TPanelDataLink>())
{
    setObjectName("DataModule");
    setAccessibleName("Input panel");
    setFocusPolicy(Qt::NoFocus);  // the keyboard walks the panel's controls, not the panel
    // Closing a table invalidates the field pointers in boundFields_, so the panel must hear of
    // each opening and closing.
    link_->OnActiveChange = [this] { FollowDataSet(); };
    content_->setObjectName("DataModuleClient");
    setWidget(content_);
    setWidgetResizable(true);
    // The content widget's resizes arrive in eventFilter, which moves the anchored controls.
    content_->installEventFilter(this);
    form_ = BuildForm(content_, DataModuleTable());
    BtnPreviousModule = form_.Get<QPushButton>("BtnPreviousModule");
    BtnNextModule = form_.Get<QPushButton>("BtnNextModule");
    IDtext = form_.Get<TDBText>("IDtext");
    // Enter on a focused button presses it.
    for (QPushButton* button : {BtnPreviousModule, BtnNextModule}) button->setAutoDefault(true);
    connect(BtnPreviousModule, &QPushButton::clicked, this, Guarded(this, &TDataModule::GoPrevious));
    connect(BtnNextModule, &QPushButton::clicked, this, Guarded(this, &TDataModule::GoNext));
    IDtext->setAutoFillBackground(true);
    SetBackground(IDtext, kIdColor);
}

// The members, link_ among them, are destroyed after this body. With both callbacks cleared,
// nothing they do on the way out can call into a panel already half gone.
TDataModule::~TDataModule()
{
    OwnerCallback = nullptr;
    link_->OnActiveChange = nullptr;
}

QSize TDataModule::ClientSize() const
{
    // The frame takes its width on both sides: a frame of 1 pixel makes the client area 2 pixels
    // narrower and lower.
    const int frame = 2 * frameWidth();
    return size() - QSize(frame, frame);
}

// Builds the controls below the fixed head. Meant to run once per panel, as the lists of labels,
// boxes and memos are appended to and never cleared here.
void TDataModule::BuildControls(int index, TDataSource* dataSource)
{
    // Has to come first: the design widths and the anchor set below are taken from ClientSize.
    if (parentWidget()) setGeometry(parentWidget()->rect());
    index_ = index;
    dataSource_ = dataSource;
    // QRect::bottom is the last row inside, hence the + 1. For buttons 20 high at top 5 it is 24,
    // so y_ starts at 30 and Place puts the first control at 35.
    y_ = BtnPreviousModule->geometry().bottom() + 1 + 5;
    anchors_ = std::make_unique<TAnchorSet>(ClientSize());
    IDtext->SetDataSource(dataSource);
    IDtext->SetDataField("ID");
    link_->SetDataSource(dataSource);
    definition_ = ReadSectionDefinition(index, sectionLines_);
    baseName_ = definition_.BaseName;
    columnType_ = definition_.ColumnType;
    for (const TSectionControl& control : definition_.Controls) {
        switch (control.Kind) {
        case TSectionControlKind::Label: AddLabelLine(control.Text); break;
        case TSectionControlKind::Edit: AddEdit(); break;
        case TSectionControlKind::Memo: AddMemo(); break;
        case TSectionControlKind::CheckBox: AddCheckBox(control.Text); break;
        case TSectionControlKind::RadioItem: AddRadioItem(control.Text); break;
        }
    }
    // These come after the loop and so stand below all other controls, wherever their lines are in
    // the section.
    for (const TConditionalMemoDef& memo : definition_.ConditionalMemos) AddConditionalMemo(memo);
    if (edit_) edit_->SetDataField(baseName_);
    if (memo_) memo_->SetDataField(baseName_);
    // A minimum height larger than the visible area makes the scroll area show its bar instead of
    // squeezing the controls.
    content_->setMinimumHeight(y_ + 5);
    // Choices laid out while hidden: moved once the panel shows, each would be repainted alone.
    if (radioGroup_) radioGroup_->layout()->activate();
    update();
}

// Every control stands at left 10, 5 pixels below the one before it.
void TDataModule::Place(QWidget* control, int height, int widthInset, TFormAnchors anchors)
{
    // The inset covers the left margin of 10 as well: in a client width of 400 an inset of 20
    // gives a width of 380, from 10 to 390.
    const QRect design(10, y_ + 5, ClientSize().width() - widthInset, height);
    anchors_->Add(control, design, anchors);
    y_ = design.top() + design.height();
}

void TDataModule::AddLabelLine(const std::string& text)
{
    auto* label = new QLabel(QText(text), content_);
    label->setObjectName(QString("Label%1").arg(labels_.size() + 1));
    label->setAccessibleName(QText(text));
    label->setWordWrap(false);
    const QSize fitted = label->sizeHint();
    Place(label, fitted.height(), 0, faLeft | faTop);
    // Place gave the label the full client width; this cuts it back to the size of its text.
    label->resize(fitted);
    labels_.push_back(label);
}

void TDataModule::AddEdit()
{
    edit_ = new TDBEdit(content_);
    edit_->setObjectName("Edit");
    edit_->SetDataSource(dataSource_);
    // Enter confirms the line and goes on as Tab does; from the panel's last input to Next, not
    // round to Previous, so Enter twice moves on.
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        // sendEvent handles the key before it returns, so the event can live on the stack and the
        // next line already sees where the focus went.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(edit_, &tab);
        if (BtnPreviousModule->hasFocus()) BtnNextModule->setFocus(Qt::TabFocusReason);
    });
    Place(edit_, 21, 20, faLeft | faTop | faRight);
}

// The height depends on what stands above: with 400 pixels of client height and y_ at 100 it is
// 240, while y_ at 350 would give -10 and the minimum of 40 applies.
void TDataModule::AddMemo()
{
    memo_ = new TDBMemo(content_);
    memo_->setObjectName("Memo");
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->SetDataSource(dataSource_);
    // The memo reaches down to 60 pixels above the bottom edge, but stays usable when placed low.
    const int height = std::max(40, ClientSize().height() - y_ - 60);
    Place(memo_, height, 20, faLeft | faTop | faRight);
}

void TDataModule::AddCheckBox(const std::string& caption)
{
    auto* box = new QCheckBox(QText(caption), content_);
    box->setObjectName(QString("CheckBox%1").arg(checkBoxes_.size() + 1));
    box->setAccessibleName(QText(caption));
    // Toggled, not clicked: a choice made by keys or an assistive tool's action is stored too.
    connect(box, &QCheckBox::toggled, this, [this, box] { RunHandler([this, box] { ChoiceClick(box); }); });
    Place(box, 17, 20, faLeft | faTop | faRight);
    // The position in this list is the choice index: it selects the column, the bound field and
    // the memo link of the box.
    checkBoxes_.push_back(box);
}

void TDataModule::AddRadioItem(const std::string& caption)
{
    // The first item creates the group; later ones join it, even after a second field=switch line.
    if (!radioGroup_) {
        radioGroup_ = new TRadioGroup(content_);
        radioGroup_->setObjectName("RadioGroup");
        radioGroup_->setAccessibleName(QText(baseName_));
        radioGroup_->OnClick = [this] { ChoiceClick(radioGroup_); };
        // A height of 0 only fixes the top edge; the real height is set below and grows with each
        // item.
        Place(radioGroup_, 0, 15, faLeft | faTop | faRight);
    }
    radioGroup_->Add(caption);
    // 18 pixels a row and one row extra: three choices make a group 72 high.
    const QRect design(10, radioGroup_->y(), ClientSize().width() - 15, 18 * (radioGroup_->Count() + 1));
    anchors_->Add(radioGroup_, design, faLeft | faTop | faRight);
    y_ = design.top() + design.height();
}

void TDataModule::AddConditionalMemo(const TConditionalMemoDef& definition)
{
    if (definition.HasLabel) AddLabelLine(definition.Label);
    auto* memo = new TDBMemo(content_);
    memo->setObjectName(QString("CondMemo%1").arg(conditionalMemos_.size()));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->SetDataSource(dataSource_);
    memo->SetDataField(definition.FieldName);
    Place(memo, 40, 20, faLeft | faTop | faRight);
    // Must keep the order of definition_.ConditionalMemos, because MemoLinks holds indexes that
    // are used on both lists.
    conditionalMemos_.push_back(memo);
}

bool TDataModule::eventFilter(QObject* watched, QEvent* event)
{
    // anchors_ is null until BuildControls, so resizes before that are passed over. The event
    // still goes on to the base class, which needs it for scrolling.
    if (watched == content_ && event->type() == QEvent::Resize && anchors_) anchors_->Apply(content_->size());
    return QScrollArea::eventFilter(watched, event);
}

// Throws where there is no data set, so callers use the reference without a test of their own.
TDataSet& TDataModule::DataSet() const
{
    if (!dataSource_ || !dataSource_->DataSet()) throw Exception("The input panel has no data set");
    return *dataSource_->DataSet();
}

void TDataModule::BindFields()
{
    TDataSet& dataSet = DataSet();
    // Holds either one field per check box or, at index 0, the field of the radio group. The
    // reader keeps the two out of one section, so an index has one meaning.
    boundFields_.clear();
    for (int i = 0; i < int(checkBoxes_.size()); ++i) boundFields_.push_back(&dataSet.FieldByName(GetCheckFieldName(i)));
    if (radioGroup_) boundFields_.push_back(&dataSet.FieldByName(baseName_));
    // The data-aware controls would stay silently empty on a missing column.
    if (edit_ || memo_) dataSet.FieldByName(baseName_);
    for (const TConditionalMemoDef& memo : definition_.ConditionalMemos) dataSet.FieldByName(memo.FieldName);
    LabelFields(dataSet);
}

// A refused value is told by the label the user sees it under, not by its column's name.
void TDataModule::LabelFields(TDataSet& dataSet) const
{
    // The first label that isn't empty stands for the base column and for conditional memos
    // without a label of their own.
    std::string label;
    for (const TSectionControl& control : definition_.Controls)
        if (control.Kind == TSectionControlKind::Label && label.empty()) label = control.Text;
    const auto name = [&dataSet](const std::string& fieldName, const std::string& shown) {
        if (TField* field = dataSet.FindField(fieldName); field && !shown.empty()) field->SetDisplayLabel(shown);
    };
    // With check boxes as the only inputs there is no column of the bare base name; the lambda
    // then finds no field and does nothing.
    name(baseName_, label);
    for (std::size_t i = 0; i < checkBoxes_.size(); ++i) name(GetCheckFieldName(int(i)), checkBoxes_[i]->text().toStdString());
    for (const TConditionalMemoDef& memo : definition_.ConditionalMemos) name(memo.FieldName, memo.HasLabel ? memo.Label : label);
}

// Opened, the table's fields are found again; a missing one is reported when it is used.
// Closed, the panel holds none of them.
void TDataModule::FollowDataSet()
{
    // Cleared before any test, so a closed table leaves no stale pointers behind.
    boundFields_.clear();
    TDataSet* dataSet = link_->Active() ? link_->DataSet() : nullptr;
    if (!dataSet) return;
    // A field that isn't found goes in as null, keeping the later indexes in step; BoundField
    // reports it on use.
    for (int i = 0; i < int(checkBoxes_.size()); ++i) boundFields_.push_back(dataSet->FindField(GetCheckFieldName(i)));
    if (radioGroup_) boundFields_.push_back(dataSet->FindField(baseName_));
    LabelFields(*dataSet);
}

TField& TDataModule::BoundField(std::size_t i) const
{
    if (i < boundFields_.size() && boundFields_[i]) return *boundFields_[i];
    // Rebuilds the expected column name for the message: indexes within the check boxes have
    // numbered names, otherwise it is the base column.
    const std::string name = i < checkBoxes_.size() ? GetCheckFieldName(int(i)) : baseName_;
    throw Exception("The field '" + name + "' of the input panel is not in the open table.");
}

// Returns the section's part of a column list, such as F12_1 BOOLEAN and F12_2 BOOLEAN divided by
// a comma and line break. An empty text comes back for a section without columns and for a refused
// one; only a name that is too long is also shown to the user.
std::string TDataModule::GetColumnDefinitions()
{
    const std::vector<TSectionColumn> columns = SectionColumnParts(definition_);
    if (!TooLongColumnName(SectionColumns(definition_)).empty()) {
        UiServices().ShowError(std::to_string(index_) + ": Error in the field name (max length): " + baseName_);
        return {};
    }
    // Nothing of a definition reaches the statement but names and types checked here.
    if (!ColumnRefusal(columns).empty()) return {};
    std::vector<std::string> checked;
    for (const TSectionColumn& column : columns) checked.push_back(column.Name + " " + TableColumnType(column.Type));
    return Join(checked, ",\r\n");
}

void TDataModule::ShowPanel()
{
    LoadValues();
    ShowAndFocus();
}

// What the panel shows is in the file once the user goes on, so a crash after it loses nothing.
void TDataModule::HidePanel()
{
    // Posting comes before hiding: if it throws, the panel stays visible with its input.
    PostValues();
    hide();
}

void TDataModule::PostValues()
{
    // modified_ speaks only for check boxes and radio choices. It is reset after they are stored,
    // so a failed store leaves the panel marked as changed.
    if (modified_) {
        if (!checkBoxes_.empty()) StoreCheckBoxes();
        if (radioGroup_) StoreSwitch();
        SetModified(false);
    }
    TDataSet& dataSet = DataSet();
    // A data set that is only browsing has nothing to post and is left alone.
    if (dataSet.State() == dsEdit || dataSet.State() == dsInsert) dataSet.Post();
}

void TDataModule::LoadValues()
{
    if (!checkBoxes_.empty()) LoadCheckBoxes();
    if (radioGroup_) LoadSwitch();
    SetModified(false);
}

void TDataModule::EnsureEditing() const
{
    // Only a browsing record is switched to editing; one being inserted stays an insert.
    if (DataSet().State() == dsBrowse) DataSet().Edit();
}

void TDataModule::StoreCheckBoxes()
{
    EnsureEditing();
    // Writes each box, changed or not, so that unticked ones are stored as false.
    for (std::size_t i = 0; i < checkBoxes_.size(); ++i) BoundField(i).SetAsBoolean(checkBoxes_[i]->isChecked());
}

void TDataModule::LoadCheckBoxes()
{
    for (std::size_t i = 0; i < checkBoxes_.size(); ++i) {
        // Without the blocker, setChecked would run ChoiceClick, which could mark the panel as
        // changed and move the focus to a memo.
        const QSignalBlocker quiet(checkBoxes_[i]);
        checkBoxes_[i]->setChecked(BoundField(i).AsBoolean());
    }
}

void TDataModule::StoreSwitch()
{
    EnsureEditing();
    const int item = radioGroup_->ItemIndex();
    // With no choice made the field is emptied. Otherwise the value is stored, not the caption:
    // with "value2=B" the second button stores B.
    BoundField(0).SetAsString(item >= 0 ? definition_.ChoiceValues.at(item) : std::string());
}

void TDataModule::LoadSwitch()
{
    const std::string text = BoundField(0).AsString();
    int selected = -1;
    // The loop stops at the first match, so of two choices with the same value the upper one is
    // shown. A text that matches none leaves -1, which clears the group.
    for (int i = 0; i < int(definition_.ChoiceValues.size()) && selected < 0; ++i)
        if (SameText(definition_.ChoiceValues[i], text)) selected = i;
    radioGroup_->SetItemIndex(selected);
    FollowLinkedMemoInTabs(selected);
}

void TDataModule::ShowAndFocus()
{
    show();
    // The panel fills its parent's rectangle, so it has to be raised above whatever else lies
    // there.
    raise();
    FocusFirst();
}

// Prefers the edit, then the memo, the first check box and the radio group. If that one can't take
// the focus, the first control in Tab order that can is used; false means there is none.
bool TDataModule::FocusFirst()
{
    QWidget* first = edit_ ? static_cast<QWidget*>(edit_)
                   : memo_ ? static_cast<QWidget*>(memo_)
                   : !checkBoxes_.empty() ? static_cast<QWidget*>(checkBoxes_[0])
                   : radioGroup_ ? static_cast<QWidget*>(radioGroup_->EntryButton())
                                 : nullptr;
    // isVisibleTo asks whether the control would show along with this panel, so a hidden parent
    // further up doesn't rule it out.
    const auto takes = [this](const QWidget* control) {
        return control && control->isEnabled() && control->isVisibleTo(this) && (control->focusPolicy() & Qt::TabFocus);
    };
    for (QWidget* next = widget(); !takes(first) && next;) {
        next = next->nextInFocusChain();
        // The focus chain is a ring through the whole window, so the walk ends on coming back to
        // its start or on leaving the panel.
        if (next == widget() || !isAncestorOf(next)) break;
        if (takes(next)) first = next;
    }
    if (!takes(first)) return false;
    first->setFocus();
    return true;
}

// Posts first and then tells the owner: if posting throws, the callback isn't reached and the user
// stays here. Whether there is a next panel is for the owner to decide.
void TDataModule::GoNext()
{
    HidePanel();
    if (OwnerCallback) OwnerCallback(index_ + 1);
}

void TDataModule::GoPrevious()
{
    // The first panel has no predecessor, so it stays open and nothing is posted.
    if (index_ <= 0) return;
    HidePanel();
    if (OwnerCallback) OwnerCallback(index_ - 1);
}

// Switches only the inputs; the Previous and Next buttons keep working, so a read-only record can
// still be paged through.
void TDataModule::SetReadOnly(bool readOnly)
{
    std::vector<QWidget*> inputs(checkBoxes_.begin(), checkBoxes_.end());
    inputs.insert(inputs.end(), conditionalMemos_.begin(), conditionalMemos_.end());
    for (QWidget* control : {static_cast<QWidget*>(edit_), static_cast<QWidget*>(memo_), static_cast<QWidget*>(radioGroup_)})
        if (control) inputs.push_back(control);
    for (QWidget* control : inputs) control->setEnabled(!readOnly);
}

std::vector<TFieldControl*> TDataModule::TextControls() const
{
    std::vector<TFieldControl*> controls(conditionalMemos_.begin(), conditionalMemos_.end());
    if (edit_) controls.push_back(edit_);
    if (memo_) controls.push_back(memo_);
    return controls;
}

void TDataModule::DiscardValues()
{
    // Text controls drop their own pending changes; the choices are then read again from the
    // fields, which also resets the changed mark.
    for (TFieldControl* control : TextControls()) control->DiscardChange();
    LoadValues();
}

bool TDataModule::HasPendingInput() const
{
    const std::vector<TFieldControl*> controls = TextControls();
    // Two sources are needed: modified_ for the choices, and each text control's own state for
    // typed text that modified_ doesn't know of.
    return modified_ || std::any_of(controls.begin(), controls.end(), [](TFieldControl* c) { return c->Modified(); });
}

void TDataModule::SetModified(bool flag)
{
    modified_ = flag;
    // The ID's background is the visible sign of choices not yet stored: red while there are any,
    // aqua otherwise.
    SetBackground(IDtext, flag ? kModifiedIdColor : kIdColor);
}

void TDataModule::ChoiceClick(QWidget* sender)
{
    // Toggles on a hidden panel are not the user's: they must neither mark it as changed nor move
    // the focus.
    if (isHidden()) return;
    SetModified(true);
    int choice = -1;
    if (sender == radioGroup_) {
        // Arrows walk on through the choices: the linked memo is the next stop of Tab instead.
        return FollowLinkedMemoInTabs(radioGroup_->ItemIndex());
    } else if (auto* box = qobject_cast<QCheckBox*>(sender); box && box->isChecked()) {
        // Only a box being ticked gets an index. Unticking marks the panel as changed but leaves
        // choice at -1, so the focus stays put.
        choice = int(std::find(checkBoxes_.begin(), checkBoxes_.end(), box) - checkBoxes_.begin());
    }
    FocusLinkedMemo(choice);
}

void TDataModule::FollowLinkedMemoInTabs(int choice)
{
    if (choice < 0 || choice >= int(definition_.MemoLinks.size())) return;
    const int memo = definition_.MemoLinks[choice];
    // The memo goes behind the group's last button, whichever is chosen, so the buttons stay
    // together in the Tab order. A choice without a memo leaves the order as it was.
    if (memo != -1) QWidget::setTabOrder(radioGroup_->Button(radioGroup_->Count() - 1), conditionalMemos_.at(memo));
}

void TDataModule::FocusLinkedMemo(int choice)
{
    // -1 and indexes past the list mean no choice, so there is nothing to focus.
    if (choice < 0 || choice >= int(definition_.MemoLinks.size())) return;
    const int memo = definition_.MemoLinks[choice];
    if (memo != -1) conditionalMemos_.at(memo)->setFocus();
}

// Builds a readable summary of the panel, headed by its index and first label. Bound fields are
// listed only while the panel holds them, and one missing from the table throws from BoundField.
std::string TDataModule::GetDescription() const
{
    std::vector<std::string> lines;
    lines.push_back(std::to_string(index_) + ": " + (labels_.empty() ? std::string() : labels_[0]->text().toStdString()));
    lines.push_back("- Data fields:");
    for (std::size_t i = 0; i < boundFields_.size(); ++i) {
        std::string line = " " + BoundField(i).FieldName();
        if (i < checkBoxes_.size()) line += " - " + checkBoxes_[i]->text().toStdString();
        lines.push_back(line);
    }
    if (edit_) lines.push_back(" " + edit_->DataField());
    if (memo_) lines.push_back(" " + memo_->DataField());
    if (radioGroup_) {
        lines.push_back("- Value list:");
        for (int i = 0; i < radioGroup_->Count(); ++i) {
            const std::string& value = definition_.ChoiceValues.at(i);
            // Numbers count from 1 as in the definition, and an empty value is left out: the
            // second choice, caption Other and value B, reads " [2]: Other | B".
            lines.push_back(" [" + std::to_string(i + 1) + "]: " + radioGroup_->Caption(i) + (value.empty() ? "" : " | " + value));
        }
    }
    if (!conditionalMemos_.empty()) {
        lines.push_back("- Conditional text fields (memos):");
        for (std::size_t k = 0; k < conditionalMemos_.size(); ++k)
            lines.push_back(" " + std::to_string(k) + ": " + conditionalMemos_[k]->DataField());
    }
    return Join(lines, "\r\n");
}
