/*
 * Turns a number, date or geographic format text into the state of a dialog and back into text.
 * AnalyseFormat splits the text into flags and digit counts, ShowState puts these into the
 * controls, State reads the controls again and ComposeFormat writes the text. A text the number
 * rows cannot express is carried whole as custom text. Separators and currency come from
 * FormatSettings in both directions, so a text must be analysed under the settings it was composed
 * with. EditFormat wraps one modal run of the dialog.
 */
#include "chart/editor/DuvFormatting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <memory>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/DuvProcs.h"
#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "platform/ui/FormTable.h"

namespace {

constexpr int MaxDigits = 20;  // the range of both up-downs

bool Contains(const std::vector<std::string>& items, const std::string& text)
{
    // Exact and case-sensitive, since "mmm" and "MMM" are separate date items.
    return std::find(items.begin(), items.end(), text) != items.end();
}

// Removes the first occurrence of part; false when there is none.
bool RemoveFirst(std::string& text, const std::string& part)
{
    // Searching for an empty text succeeds at position 0, so without this test a locale with no
    // currency string would switch the currency flag on for every format.
    if (part.empty()) return false;
    const std::size_t at = text.find(part);
    if (at == std::string::npos) return false;
    text.erase(at, part.size());
    return true;
}

// The dialog composes one format text from all its rows; none is a property of its own.
constexpr const char* kFormatPart = "a part of the format text the dialog composes";

// The row names are the keys the form's constructor looks its controls up by, so a rename has to
// be made in both places. The table is static because the form registry keeps a pointer to it.
const TControlTable& FormatEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "FormatEditor",
        .Caption = "Numeric Format",
        .DesignClient = {344, 252},
        .Rows = {
            {.Kind = K::RadioButton, .Name = "RBInteger", .Caption = "&Number", .Place = {8, 8, 120, 20},
             .Unbound = kFormatPart},
            {.Kind = K::CheckBox, .Name = "CBPercent", .Caption = "&Percent", .Place = {24, 32, 120, 20},
             .Unbound = kFormatPart},
            {.Kind = K::CheckBox, .Name = "CBThousands", .Caption = "&Thousands", .Place = {24, 54, 120, 20},
             .Unbound = kFormatPart},
            {.Kind = K::CheckBox, .Name = "CBCurrency", .Caption = "C&urrency", .Place = {24, 76, 120, 20},
             .Unbound = kFormatPart},
            {.Kind = K::CheckBox, .Name = "CBFixed", .Caption = "F&ixed", .Place = {24, 98, 120, 20},
             .Unbound = kFormatPart},
            {.Kind = K::Label, .Name = "LDecimals", .Caption = "D&ecimals:", .Place = {160, 34, 80, 16},
             .Buddy = "EDecimals"},
            {.Kind = K::SpinEdit, .Name = "EDecimals", .Caption = "D&ecimals:", .Place = {244, 30, 64, 22}, .Min = 0,
             .Max = MaxDigits, .Unbound = kFormatPart},
            {.Kind = K::Label, .Name = "LFixed", .Caption = "&Fixed:", .Place = {160, 64, 80, 16}, .Buddy = "EFixed"},
            {.Kind = K::SpinEdit, .Name = "EFixed", .Caption = "&Fixed:", .Place = {244, 60, 64, 22}, .Min = 0,
             .Max = MaxDigits, .Unbound = kFormatPart},
            {.Kind = K::RadioButton, .Name = "RBDate", .Caption = "&Date Time:", .Place = {8, 130, 110, 20},
             .Unbound = kFormatPart},
            {.Kind = K::ComboBox, .Name = "CBDate", .Caption = "&Date Time:", .Place = {122, 128, 214, 22},
             .Unbound = kFormatPart},
            {.Kind = K::RadioButton, .Name = "RBCustom", .Caption = "&Custom:", .Place = {8, 160, 110, 20},
             .Unbound = kFormatPart},
            {.Kind = K::ComboBox, .Name = "CBCustom", .Caption = "&Custom:", .Place = {122, 158, 214, 22},
             .Unbound = kFormatPart},
            {.Kind = K::RadioButton, .Name = "RBGeo", .Caption = "&Geographic:", .Place = {8, 190, 110, 20},
             .Unbound = kFormatPart},
            {.Kind = K::ComboBox, .Name = "CBGeo", .Caption = "&Geographic:", .Place = {122, 188, 214, 22},
             .Unbound = kFormatPart},
            {.Kind = K::Button, .Name = "BOK", .Caption = "OK", .Place = {176, 222, 75, 25},
             .Anchors = faRight | faBottom},
            {.Kind = K::Button, .Name = "BCancel", .Caption = "Cancel", .Place = {261, 222, 75, 25},
             .Anchors = faRight | faBottom},
        },
    };
    return table;
}

}  // namespace

std::vector<std::string> FormatDateItems()
{
    std::vector<std::string> items{"mm-yyyy", "mm-dd-yy", "dd-mm-yyyy", "mmm",     "ddd",    "MMM",
                                   "yy",      "MMM-yyyy", "yyyy",      "yyyy-MMM", "yyyy-mm", "yy-MMM"};
    // The locale's own short formats join the list unless they are empty or already there. Leaving
    // out an empty one also keeps an empty format from being matched as a date in AnalyseFormat.
    for (const std::string& own : {FormatSettings().ShortDateFormat, FormatSettings().ShortTimeFormat})
        if (!own.empty() && !Contains(items, own)) items.push_back(own);
    return items;
}

std::vector<std::string> FormatGeographicItems()
{
    // The two escaped bytes are the degree sign in UTF-8, which QString::fromStdString expects. A
    // hex escape swallows every hex digit after it, so the blank or closing quote that follows
    // must stay. The first item is what the form fills in when the geographic choice has no text
    // yet.
    return {"ddd\xC2\xB0 mm' ss\".zzz", "ddd mm' ss\".zzz", "ddd deg mm' ss\".zzz", "ddd mm ss.zzz",
            "ddd mm ss",                "ddd mm",           "ddd\xC2\xB0",          "ddd"};
}

// Recognises whole texts first, then peels the known parts off a copy; what is left over decides
// between number and custom. With "." and "," as separators, "#,##0.00" loses its comma, then
// ".00" gives two fixed decimals, and the remaining "###0" gives one fixed digit. ComposeFormat
// builds the same text from that.
TFormatState AnalyseFormat(const std::string& format)
{
    const TFormatSettings& fs = FormatSettings();
    TFormatState s;
    s.DateItems = FormatDateItems();
    s.CustomItems = {"#.#", "0.0%"};
    s.GeographicItems = FormatGeographicItems();
    // Dates are tried before geographic formats, so "ddd", which is in both lists, counts as a
    // date.
    if (Contains(s.DateItems, format)) {
        s.Kind = TFormatKind::DateTime;
        s.DateText = format;
        return s;
    }
    if (Contains(s.GeographicItems, format)) {
        s.Kind = TFormatKind::Geographic;
        s.GeographicText = format;
        return s;
    }
    std::string rest = format;
    if (RemoveFirst(rest, "%")) {
        // Checking the percent box clears and disables the two boxes that do not go with it.
        s.Percent = true;
        s.ThousandsEnabled = s.CurrencyEnabled = false;
    }
    // The currency goes before the separators are looked for: a currency string that itself
    // contains a point or comma would otherwise be torn apart.
    if (RemoveFirst(rest, fs.CurrencyString)) s.Currency = true;
    // Only one separator is taken. In "#,###,##0" the second comma stays in the rest, and the text
    // ends up as custom.
    if (RemoveFirst(rest, std::string(1, fs.ThousandSeparator))) s.Thousands = true;
    const std::size_t point = rest.find(fs.DecimalSeparator);
    if (point != std::string::npos) {
        // Runs over the digit marks right after the decimal separator and stops at anything else,
        // such as a quote or exponent, which then stays in the rest.
        std::size_t end = point + 1;
        while (end < rest.size() && (rest[end] == '#' || rest[end] == '0')) ++end;
        const int digits = static_cast<int>(end - point - 1);
        s.Decimals = std::min(digits, MaxDigits);
        // The first decimal mark decides for all of them, as the dialog has one box for the whole
        // group. The length test keeps the index in range when nothing follows the separator.
        s.FixedDecimals = digits >= 1 && rest[point + 1] == '0';
        rest.erase(point, end - point);
    }
    // Anything but digit marks left over means the rows cannot hold the format. "##0.## %" leaves
    // a blank, for example, so the original text is kept unchanged and offered in the custom list.
    if (rest.find_first_not_of("#0") != std::string::npos) {
        s.Kind = TFormatKind::Custom;
        s.CustomText = format;
        if (!Contains(s.CustomItems, format)) s.CustomItems.push_back(format);
        return s;
    }
    // Only zeros count as fixed digits; the "#" marks are dropped, because ComposeFormat puts back
    // those it needs. An empty format gives 0 here.
    s.Fixed = std::min(static_cast<int>(std::count(rest.begin(), rest.end(), '0')), MaxDigits);
    return s;
}

// The inverse of AnalyseFormat for numbers, in a fixed order: currency, integer part, decimals,
// percent. The other kinds return their text as it stands and ignore the number fields.
std::string ComposeFormat(const TFormatState& s)
{
    switch (s.Kind) {
    case TFormatKind::Custom: return s.CustomText;
    case TFormatKind::DateTime: return s.DateText;
    case TFormatKind::Geographic: return s.GeographicText;
    case TFormatKind::Number: break;
    }
    const TFormatSettings& fs = FormatSettings();
    const std::string thousands(1, fs.ThousandSeparator);
    // Clamped again because the state can come from any caller; a negative count would turn into a
    // huge length in the string constructors below.
    const int f = std::clamp(s.Fixed, 0, MaxDigits);
    const int d = std::clamp(s.Decimals, 0, MaxDigits);
    std::string result = s.Currency ? fs.CurrencyString : std::string();
    // With "," as separator and thousands on, f = 2 gives "#,#00", f = 4 gives "0,000", f = 6
    // gives "000,000" and f = 0 gives "#,###". With thousands off, f = 2 gives "00" and f = 0
    // gives "#".
    if (f > 0 && !s.Thousands)
        result += std::string(f, '0');
    else if (f > 0 && f < 4)
        result += "#" + thousands + std::string(3 - f, '#') + std::string(f, '0');
    else if (f >= 4)
        result += std::string(f - 3, '0') + thousands + "000";
    else
        // The locale's separator here too: callers read the result back from the locale form.
        result += s.Thousands ? "#" + thousands + "###" : "#";
    if (d > 0) result += std::string(1, fs.DecimalSeparator) + std::string(d, s.FixedDecimals ? '0' : '#');
    if (s.Percent) result += "%";
    return result;
}

std::vector<std::string> DefaultNumberFormats()
{
    // Written with literal points and commas, not with the separators of FormatSettings.
    return {"#,##0.###", "##0.## %", "#.0 \"x10\" E+0", "0",     "0.0",
            "0.#",       "#.#",      "#,##0.00;(#,##0.00)", "00e-0", "#.# x10E-#"};
}

// ---------------------------------------------------------------- the form

TFormatEditor::TFormatEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(FormatEditorTable());
    Position = poScreenCenter;
    BorderStyle = TFormBorderStyle::bsDialog;
    const TBuiltForm& b = Built();
    RBInteger = b.Get<QRadioButton>("RBInteger");
    CBPercent = b.Get<QCheckBox>("CBPercent");
    CBThousands = b.Get<QCheckBox>("CBThousands");
    CBCurrency = b.Get<QCheckBox>("CBCurrency");
    CBFixed = b.Get<QCheckBox>("CBFixed");
    EDecimals = b.Get<QSpinBox>("EDecimals");
    EFixed = b.Get<QSpinBox>("EFixed");
    RBDate = b.Get<QRadioButton>("RBDate");
    CBDate = b.Get<QComboBox>("CBDate");
    RBCustom = b.Get<QRadioButton>("RBCustom");
    CBCustom = b.Get<QComboBox>("CBCustom");
    RBGeo = b.Get<QRadioButton>("RBGeo");
    CBGeo = b.Get<QComboBox>("CBGeo");
    BOK = b.Get<QPushButton>("BOK");
    BCancel = b.Get<QPushButton>("BCancel");
    // Editable, so a format outside the list can be typed. Each combo stays disabled until its
    // radio button is chosen.
    for (QComboBox* combo : {CBDate, CBCustom, CBGeo}) {
        combo->setEditable(true);
        combo->setEnabled(false);
    }
    BOK->setDefault(true);
    // A change of choice toggles two buttons, one off and one on; acting on the one going on
    // handles it once. Setting a button from code fires this signal too, which is why ShowState
    // raises settingRadios_.
    for (QRadioButton* radio : {RBInteger, RBDate, RBCustom, RBGeo})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on) RadioGroup1Click();
        });
    // The check boxes use clicked, which setChecked does not emit, so ShowState and CBPercentClick
    // can set them without running these handlers.
    connect(CBThousands, &QCheckBox::clicked, this, [this] { RadioGroup1Click(); });
    connect(CBCurrency, &QCheckBox::clicked, this, [this] { RadioGroup1Click(); });
    connect(CBPercent, &QCheckBox::clicked, this, [this] { CBPercentClick(); });
    connect(BOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(BCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

TFormatEditor::~TFormatEditor() = default;

const TControlTable& TFormatEditor::Table() { return FormatEditorTable(); }

void TFormatEditor::ShowState(const TFormatState& s)
{
    // Keeps RadioGroup1Click out while the controls are being set; otherwise it would fill empty
    // combos and move the focus halfway through.
    settingRadios_ = true;
    const auto fill = [](QComboBox* combo, const std::vector<std::string>& items, const std::string& text) {
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
        // Set after the items, because a combo selects the first item added to it. A kind that is
        // not in use thus shows an empty text, which RadioGroup1Click replaces when that kind is
        // chosen.
        combo->setEditText(QString::fromStdString(text));
    };
    fill(CBDate, s.DateItems, s.DateText);
    fill(CBCustom, s.CustomItems, s.CustomText);
    fill(CBGeo, s.GeographicItems, s.GeographicText);
    CBPercent->setChecked(s.Percent);
    CBThousands->setChecked(s.Thousands);
    CBCurrency->setChecked(s.Currency);
    CBThousands->setEnabled(s.ThousandsEnabled);
    CBCurrency->setEnabled(s.CurrencyEnabled);
    CBFixed->setChecked(s.FixedDecimals);
    EDecimals->setValue(s.Decimals);
    EFixed->setValue(s.Fixed);
    QRadioButton* radio = s.Kind == TFormatKind::DateTime ? RBDate
                          : s.Kind == TFormatKind::Custom ? RBCustom
                          : s.Kind == TFormatKind::Geographic ? RBGeo
                                                                : RBInteger;
    radio->setChecked(true);
    // Done here by hand, since the radio handler is held off.
    CBDate->setEnabled(RBDate->isChecked());
    CBCustom->setEnabled(RBCustom->isChecked());
    CBGeo->setEnabled(RBGeo->isChecked());
    CBPercent->setEnabled(!CBCustom->isEnabled());
    // Puts the focus on the combo in use; for a number format it stays where it is.
    if (QComboBox* combo = CBDate->isEnabled() ? CBDate : CBCustom->isEnabled() ? CBCustom
                                                    : CBGeo->isEnabled()       ? CBGeo
                                                                               : nullptr)
        combo->setFocus();
    settingRadios_ = false;
}

void TFormatEditor::FormShow()
{
    // Reads TheFormat at each showing, so it must be set before the form is shown.
    ShowState(AnalyseFormat(TheFormat));
    TranslateControl(this);
}

// Reads the controls back into a state ComposeFormat can use. The item lists are not filled, as
// composing does not need them.
TFormatState TFormatEditor::State() const
{
    TFormatState s;
    s.Kind = RBDate->isChecked()     ? TFormatKind::DateTime
             : RBCustom->isChecked() ? TFormatKind::Custom
             : RBGeo->isChecked()    ? TFormatKind::Geographic
                                     : TFormatKind::Number;
    // The custom combo's text wins whenever it is enabled.
    if (CBCustom->isEnabled()) s.Kind = TFormatKind::Custom;
    s.Percent = CBPercent->isChecked();
    s.Thousands = CBThousands->isChecked();
    s.Currency = CBCurrency->isChecked();
    s.FixedDecimals = CBFixed->isChecked();
    s.Decimals = EDecimals->value();
    s.Fixed = EFixed->value();
    s.ThousandsEnabled = CBThousands->isEnabled();
    s.CurrencyEnabled = CBCurrency->isEnabled();
    s.DateText = CBDate->currentText().toStdString();
    s.CustomText = CBCustom->currentText().toStdString();
    s.GeographicText = CBGeo->currentText().toStdString();
    // Reached when neither the number button nor another one is checked; the empty custom text
    // makes ComposeFormat return an empty format.
    if (s.Kind == TFormatKind::Number && !RBInteger->isChecked()) {
        s.Kind = TFormatKind::Custom;  // no radio checked: no format
        s.CustomText.clear();
    }
    return s;
}

// Brings the combos in line with the radio buttons. The enabling comes first because a disabled
// control cannot take the focus, and the tests below read the state just set.
void TFormatEditor::RadioGroup1Click()
{
    if (settingRadios_) return;
    CBDate->setEnabled(RBDate->isChecked());
    CBCustom->setEnabled(RBCustom->isChecked());
    CBGeo->setEnabled(RBGeo->isChecked());
    if (RBDate->isChecked()) {
        if (CBDate->currentText().isEmpty())
            CBDate->setEditText(QString::fromStdString(FormatSettings().ShortDateFormat));
        CBDate->setFocus();
    } else if (RBGeo->isChecked()) {
        if (CBGeo->currentText().isEmpty() && CBGeo->count() > 0) CBGeo->setEditText(CBGeo->itemText(0));
        CBGeo->setFocus();
    } else {
        // A custom text carries its own percent sign, so the box is available only for numbers.
        CBPercent->setEnabled(!CBCustom->isEnabled());
        if (CBCustom->isEnabled()) CBCustom->setFocus();
    }
}

void TFormatEditor::CBPercentClick()
{
    // Unchecking makes the two boxes available again but does not bring back their earlier checks.
    const bool percent = CBPercent->isChecked();
    CBThousands->setEnabled(!percent);
    CBCurrency->setEnabled(!percent);
    if (percent) {
        CBThousands->setChecked(false);
        CBCurrency->setChecked(false);
    }
}

bool TFormatEditor::EditFormat(QWidget* owner, const std::string& format, std::string& result, bool showDate)
{
    std::unique_ptr<TFormatEditor> editor(new TFormatEditor(owner));
    editor->TheFormat = format;
    editor->RBDate->setVisible(showDate);
    editor->CBDate->setVisible(showDate);
    const bool ok = editor->ShowModal() == mrOk;
    // The result is written either way: on Cancel the caller gets the format it passed in.
    result = ok ? editor->Compose() : format;
    return ok;
}

void TFormatEditor::AddDefaultFormats(TStringList& list)
{
    for (const std::string& format : DefaultNumberFormats()) list.Add(format);
}

void TFormatEditor::AddDefaultFormats(QComboBox* list)
{
    // Appends to whatever the combo holds; list must not be null.
    for (const std::string& format : DefaultNumberFormats()) list->addItem(QString::fromStdString(format));
}

void DuvFormattingInitialization()
{
    // From here until the finalization, the dialog can be made by name through
    // CreateEditorFormByName.
    RegisterEditorFormClass("TFormatEditor", &CreateEditorFormOf<TFormatEditor>, &TFormatEditor::Table());
}

void DuvFormattingFinalization() { UnregisterEditorFormClass("TFormatEditor"); }
