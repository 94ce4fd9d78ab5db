/*
 * Edits an axis increment held in Value: a plain number, or on a date-time axis either a
 * predefined step from a list or a custom count of days and time. EditAxis fills the fields from
 * the axis, runs the dialog and writes Value and Exact back after OK. The radio buttons switch
 * between the two ways and keep Exact in line with them: a predefined step is exact, a custom
 * increment is not. The text conversions are free functions that work without the dialog.
 */
#include "chart/editor/DuvAxisIncr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <cmath>
#include <memory>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/UiServices.h"

namespace {

// The captions of the predefined steps, in the order of their values.
const std::array<const char*, DateTimeStepCount> stepCaptions = {
    "One Microsecond", "One Millisecond", "One Second",     "Five Seconds", "Ten Seconds",  "Fifteen Seconds",
    "Thirty Seconds",  "One Minute",      "Five Minutes",   "Ten Minutes",  "Fifteen Minutes", "Thirty Minutes",
    "One Hour",        "Two Hours",       "Six Hours",      "Twelve Hours", "One Day",      "Two Days",
    "Three Days",      "One Week",        "Half Month",     "One Month",    "Two Months",   "Three Months",
    "Four Months",     "Six Months",      "One Year"};

constexpr double OneSecond = 1.0 / 86400.0;
constexpr int NumberEditTop = 40;  // where the edit moves on a number axis, with no step list above it

// The dialog edits its own answer, which the caller gives the axis after OK.
constexpr const char* kAnswer = "a part of the dialog's answer, given to the axis after OK";

const TControlTable& AxisIncrementTable()
{
    using K = TControlKind;
    // LIncrement and EIncrement lie over the group box but are not its children, because FormShow
    // hides the group on a number axis and the edit has to stay. On the form RBCustom sits at 32 +
    // 56 = 88, so the edit at 86 lines up with it.
    static const TControlTable table{
        .Name = "AxisIncrement",
        .Caption = "Axis Increment",
        .DesignClient = {300, 170},
        .Rows = {
            {.Kind = K::CheckBox, .Name = "CBExact", .Caption = "&Exact Date Time", .Place = {8, 8, 200, 20},
             .Unbound = kAnswer},
            {.Kind = K::GroupBox, .Name = "RGIncrement", .Caption = "Increment:", .Place = {8, 32, 284, 92}},
            {.Kind = K::RadioButton, .Name = "RBStandard", .Caption = "&Standard:", .Place = {8, 22, 92, 20},
             .Parent = "RGIncrement", .Unbound = kAnswer},
            {.Kind = K::ComboBox, .Name = "CBSteps", .Accessible = "Standard increment", .Place = {104, 20, 172, 22},
             .Parent = "RGIncrement",
             .Choices = std::vector<std::string>(stepCaptions.begin(), stepCaptions.end()), .Unbound = kAnswer},
            {.Kind = K::RadioButton, .Name = "RBCustom", .Caption = "&Custom:", .Place = {8, 56, 92, 20},
             .Parent = "RGIncrement", .Unbound = kAnswer},
            {.Kind = K::Label, .Name = "LIncrement", .Caption = "&Increment:", .Place = {16, 90, 90, 16},
             .Buddy = "EIncrement", .MayOverlap = true},
            {.Kind = K::Edit, .Name = "EIncrement", .Caption = "&Increment:", .Place = {112, 86, 172, 22},
             .Unbound = kAnswer, .MayOverlap = true},
            {.Kind = K::Button, .Name = "BOK", .Caption = "OK", .Place = {136, 136, 75, 25},
             .Anchors = faRight | faBottom},
            {.Kind = K::Button, .Name = "BCancel", .Caption = "Cancel", .Place = {217, 136, 75, 25},
             .Anchors = faRight | faBottom},
        },
    };
    return table;
}

}  // namespace

// A negative step turns into a huge index, so at() throws std::out_of_range for it just as for one
// past the end.
std::string DateTimeStepCaption(int step) { return stepCaptions.at(static_cast<std::size_t>(step)); }

std::string CustomIncrementText(double value)
{
    // NaN would pass both comparisons below and has no days or time to split off.
    if (!std::isfinite(value)) return FloatToStr(value);
    if (value <= 0) return TimeToStr(OneSecond);
    if (value < 1) return TimeToStr(value);
    // With 24-hour times, 1.5 becomes "1 12:00:00", while 2 has no time left over and becomes "2".
    const double days = std::floor(value);
    const double time = value - days;
    return FloatToStr(days) + (time != 0 ? " " + TimeToStr(time) : std::string());
}

// Gives the fraction of a day, from 0 up to but not including 1, so 06:00:00 is 0.25. Whatever the
// reason for refusing a text, the caller gets the same error quoting it.
double ReadTimeOfDay(const std::string& text)
{
    TDateTime value = 0;
    // A date would read too; a time of day has none of its separator and stays within a day.
    if (text.find(FormatSettings().DateSeparator) == std::string::npos && TryStrToDateTime(text, value) &&
        value >= 0 && value < 1)
        return value;
    throw EConvertError("'" + text + "' is not a valid time");
}

double ReadCustomIncrement(const std::string& text)
{
    double value = 0;
    // A blank separates days from time: "2 06:00:00" is 2 + 0.25 = 2.25. Without one, a number is
    // tried before a time, so that "2" means two days.
    const std::size_t blank = text.find(' ');
    if (blank != std::string::npos)
        value = StrToFloat(text.substr(0, blank)) + ReadTimeOfDay(text.substr(blank + 1, 255));
    else if (!TryStrToFloat(text, value)) {
        try {
            value = ReadTimeOfDay(text);
        } catch (const EConvertError&) {
            value = StrToFloat(text);  // its error is the one the user sees
        }
    }
    // Keeps an infinity or NaN from becoming the increment, whichever way the text was read.
    if (!std::isfinite(value)) throw EConvertError("'" + text + "' is not a valid floating point value");
    return value;
}

std::string AxisIncrementText(bool isDateTime, bool exact, const std::string& valuesFormat, double value)
{
    if (isDateTime) {
        const int step = MatchDateTimeStep(value);
        // The caption needs both the exact flag and a matching step; one day on an axis that is
        // not exact shows as "1", not "One Day".
        if (exact && step != NoDateTimeStep) return DateTimeStepCaption(step);
        return CustomIncrementText(value);
    }
    const std::string text = FormatFloat(valuesFormat, value);
    double back = 0;
    // A text that cannot be read back, for instance because the format adds words, counts as 0, so
    // any other value falls through to the general text. Likewise 0.25 in a one-decimal format
    // does not read back as 0.25 and is shown in full.
    if (!TryStrToFloat(text, back)) back = 0;
    // A format that rounds the increment would hide its value.
    return back == value ? text : FloatToStr(value);
}

void ShowIncorrectValue(const std::string& message)
{
    UiServices().MessageDlg("Incorrect value. Reason: " + message, TMsgDlgType::mtError, mbOK);
}

// ---------------------------------------------------------------- the dialog

TAxisIncrement::TAxisIncrement(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(AxisIncrementTable());
    Position = poOwnerFormCenter;
    const TBuiltForm& b = Built();
    CBExact = b.Get<QCheckBox>("CBExact");
    RBStandard = b.Get<QRadioButton>("RBStandard");
    RBCustom = b.Get<QRadioButton>("RBCustom");
    CBSteps = b.Get<QComboBox>("CBSteps");
    CBSteps->setMaxVisibleItems(18);
    LIncrement = b.Get<QLabel>("LIncrement");
    EIncrement = b.Get<QLineEdit>("EIncrement");
    BOK = b.Get<QPushButton>("BOK");
    BCancel = b.Get<QPushButton>("BCancel");
    BOK->setDefault(true);
    // The buttons and the check box use clicked, which setChecked does not raise, so FormShow
    // calls the handlers itself. The list uses currentIndexChanged, which setCurrentIndex does
    // raise, so Step also follows changes made by code.
    connect(RBStandard, &QRadioButton::clicked, this, [this] { RBStandardClick(); });
    connect(RBCustom, &QRadioButton::clicked, this, [this] { RBCustomClick(); });
    connect(CBExact, &QCheckBox::clicked, this, [this] { CBExactClick(); });
    connect(CBSteps, &QComboBox::currentIndexChanged, this, [this] { CBStepsChange(); });
    connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

TAxisIncrement::~TAxisIncrement() = default;

const TControlTable& TAxisIncrement::Table() { return AxisIncrementTable(); }

void TAxisIncrement::FormShow()
{
    CBExact->setVisible(IsDateTime);
    SetCheckedQuietly(CBExact, Exact);
    if (IsDateTime) {
        LIncrement->hide();
        EIncrement->setToolTip("Enter [Number of Days] [hh:nn:ss]");
        EIncrement->setText(QString::fromStdString(CustomIncrementText(Value)));
        // An exact axis whose increment matches no predefined step opens as custom, and
        // RBCustomClick then clears Exact.
        if (Exact && Step != NoDateTimeStep) {
            const int step = Step;
            RBStandard->setChecked(true);
            RBStandardClick();
            CBSteps->setCurrentIndex(step);
            EIncrement->clear();
            EIncrement->setEnabled(false);
            CBSteps->setFocus();
        } else {
            RBCustom->setChecked(true);
            RBCustomClick();
            // No step is selected while the increment is custom, and setting this quietly leaves
            // Step alone.
            SetIndexQuietly(CBSteps, -1);
        }
    } else {
        // The radio buttons vanish with their group, yet RBCustom is still checked so that the
        // edit is enabled and filled by the same handler.
        Built().Control("RGIncrement")->hide();
        CBSteps->hide();
        RBCustom->setChecked(true);
        RBCustomClick();
        EIncrement->setToolTip("");
        EIncrement->setText(QString::fromStdString(FloatToStr(Value)));
        // The label moves by as much as the edit: from the table's places the shift is 40 - 86 =
        // -46, taking the label from 90 to 44. Showing the form again gives a shift of 0.
        const int shift = NumberEditTop - EIncrement->y();
        EIncrement->move(EIncrement->x(), NumberEditTop);
        LIncrement->move(LIncrement->x(), LIncrement->y() + shift);
        EIncrement->selectAll();
        EIncrement->setFocus();
    }
    TranslateControl(this);
}

void TAxisIncrement::RBStandardClick()
{
    EIncrement->setEnabled(false);
    // Quietly, as the handler sets Exact itself. The box becomes usable here because clearing it
    // is a way over to a custom increment.
    SetCheckedQuietly(CBExact, true);
    CBExact->setEnabled(true);
    Exact = true;
    CBSteps->setEnabled(true);
    // With no step known the first one is offered. Moving the list from -1 to 0 raises its change
    // signal, so CBStepsChange records that step.
    CBSteps->setCurrentIndex(Step == NoDateTimeStep ? 0 : Step);
    CBSteps->setFocus();
}

void TAxisIncrement::RBCustomClick()
{
    EIncrement->setEnabled(true);
    SetCheckedQuietly(CBExact, false);
    // A custom increment cannot be exact, so the box is locked until Standard is chosen again.
    CBExact->setEnabled(false);
    Exact = false;
    CBSteps->setEnabled(false);
    // Value changes only on OK, so the edit returns to the increment the dialog was opened with,
    // not to the step last picked in the list.
    EIncrement->setText(QString::fromStdString(IsDateTime ? CustomIncrementText(Value) : FloatToStr(Value)));
    EIncrement->setFocus();
}

void TAxisIncrement::CBExactClick()
{
    if (CBExact->isChecked()) {
        Exact = true;
        return;
    }
    // Clearing the box means leaving the predefined steps, so it acts like a click on Custom,
    // which then disables the box.
    RBCustom->setChecked(true);
    RBCustomClick();
}

void TAxisIncrement::CBStepsChange()
{
    // An index of -1 means no selection and must not replace the last step, which RBStandardClick
    // brings back.
    if (CBSteps->currentIndex() >= 0) Step = CBSteps->currentIndex();
}

void TAxisIncrement::BOKClick()
{
    // A predefined step takes its day count from DateTimeSteps at the list's index, with no
    // selection counting as the first. If reading a text throws, Value keeps its old number and
    // the dialog stays open.
    try {
        if (!IsDateTime)
            Value = StrToFloat(EIncrement->text().toStdString());
        else if (RBStandard->isChecked())
            Value = DateTimeSteps[static_cast<std::size_t>(std::max(CBSteps->currentIndex(), 0))];
        else
            Value = ReadCustomIncrement(EIncrement->text().toStdString());
    } catch (const EConvertError& error) {
        ShowIncorrectValue(error.what());
        return;
    }
    SetModalResult(mrOk);
}

bool TAxisIncrement::EditAxis(QWidget* owner, TChartAxis* axis)
{
    // Held here and not left to the owner, so the dialog is gone on every way out, including an
    // exception from the axis.
    std::unique_ptr<TAxisIncrement> dialog(new TAxisIncrement(owner));
    std::string name;
    // Without a chart as parent the name stays empty and the title simply lacks it.
    if (auto* chart = dynamic_cast<TCustomChart*>(axis->ParentChart())) chart->AxisDisplayName(axis, name);
    dialog->setWindowTitle(QString::fromStdString("Desired " + name + " Increment"));
    dialog->IsDateTime = axis->ShowsDateTime();
    dialog->Exact = axis->ExactDateTime();
    dialog->Value = axis->Increment();
    // All four fields must be set before ShowModal, because FormShow chooses its layout and its
    // radio button from them.
    dialog->Step = MatchDateTimeStep(dialog->Value);
    if (dialog->ShowModal() != mrOk) return false;
    // Set before the exact flag, so a refused increment leaves that flag unchanged as well.
    axis->SetIncrement(dialog->Value);  // refuses a negative increment with its own error
    axis->SetExactDateTime(dialog->Exact);
    return true;
}

void DuvAxisIncrInitialization()
{
    RegisterEditorFormClass("TAxisIncrement", &CreateEditorFormOf<TAxisIncrement>, &TAxisIncrement::Table());
}

void DuvAxisIncrFinalization() { UnregisterEditorFormClass("TAxisIncrement"); }
