/*
 * Edits one axis limit held in Value, as a number or, when IsDateTime is set, as a date and a time
 * in two boxes. The caller sets both fields before showing the form, since FormShow turns them
 * into text. OK reads the text back into Value through ReadAxisLimit, and the caller takes it from
 * there after mrOk.
 */
#include "chart/editor/DuvAxMaxMin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "chart/editor/DuvAxisIncr.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/NamedControls.h"

namespace {

// The first day dates can show, and one past the last.
constexpr double FirstDate = -657435;
constexpr double PastLastDate = 2958466;

// The date and the time read together make one limit, given to the axis after OK.
constexpr const char* kLimitPart = "read with the other box as one limit, given to the axis after OK";

const TControlTable& AxisMaxMinTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "AxisMaxMin",
        .Caption = "Axis Maximum and Minimum",
        .DesignClient = {340, 96},
        .Rows = {
            {.Kind = K::Label, .Name = "LDate", .Caption = "&Date:", .Place = {8, 8, 140, 16}, .Buddy = "EDate"},
            {.Kind = K::Edit, .Name = "EDate", .Caption = "&Date:", .Hint = "Enter Date", .Place = {8, 26, 140, 22},
             .Unbound = kLimitPart},
            {.Kind = K::Label, .Name = "LTime", .Caption = "&Time:", .Place = {156, 8, 176, 16}, .Buddy = "ETime"},
            {.Kind = K::Edit, .Name = "ETime", .Caption = "&Time:", .Hint = "Enter Time", .Place = {156, 26, 176, 22},
             .Unbound = kLimitPart},
            {.Kind = K::Button, .Name = "BOK", .Caption = "OK", .Place = {176, 62, 75, 25},
             .Anchors = faRight | faBottom},
            {.Kind = K::Button, .Name = "BCancel", .Caption = "Cancel", .Place = {257, 62, 75, 25},
             .Anchors = faRight | faBottom},
        },
    };
    return table;
}

}  // namespace

std::string AxisLimitDateText(double value)
{
    // Both bounds are exclusive, because the part of day is cut off towards zero: -657434.75 still
    // lies on day -657434, and 2958465.99 on day 2958465. NaN fails both comparisons and gives an
    // empty text.
    return value > FirstDate && value < PastLastDate ? DateToStr(value) : std::string();
}

std::string AxisLimitTimeText(double value)
{
    // NaN and the infinities have no fraction to show as a time.
    if (!std::isfinite(value)) return std::string();
    if (value > FirstDate && value < PastLastDate) return TimeToStr(value);
    // The date conversions refuse such a day; its time of day is still the fraction.
    return TimeToStr(std::abs(value - std::trunc(value)));
}

double ReadAxisLimit(bool isDateTime, const std::string& dateOrValue, const std::string& time)
{
    if (!isDateTime) return StrToFloat(dateOrValue);
    // With no date the time is the whole limit: 06:00:00 gives 0.25.
    if (dateOrValue.empty()) return ReadTimeOfDay(time);
    // Read as one text instead of adding two values, because before day 0 the fraction counts away
    // from zero: day -2 at 06:00 is -2.25, not -1.75.
    return StrToDateTime(dateOrValue + " " + time);
}

TAxisMaxMin::TAxisMaxMin(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(AxisMaxMinTable());
    Position = poScreenCenter;
    const TBuiltForm& b = Built();
    LDate = b.Get<QLabel>("LDate");
    EDate = b.Get<QLineEdit>("EDate");
    LTime = b.Get<QLabel>("LTime");
    ETime = b.Get<QLineEdit>("ETime");
    BOK = b.Get<QPushButton>("BOK");
    BCancel = b.Get<QPushButton>("BCancel");
    BOK->setDefault(true);
    connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

TAxisMaxMin::~TAxisMaxMin() = default;

const TControlTable& TAxisMaxMin::Table() { return AxisMaxMinTable(); }

void TAxisMaxMin::FormShow()
{
    if (IsDateTime) {
        EDate->setText(QString::fromStdString(AxisLimitDateText(Value)));
        ETime->setText(QString::fromStdString(AxisLimitTimeText(Value)));
    } else {
        // A number axis reuses the date box for the plain value, so its hint, label and accessible
        // name must stop speaking of a date.
        EDate->setToolTip("");
        ETime->setToolTip("");
        SetCaption(LDate, "Value:");
        EDate->setAccessibleName("Value");
        EDate->setText(QString::fromStdString(FloatToStr(Value)));
        LTime->hide();
        ETime->hide();
    }
    // Comes last, so that the caption set above is already in place when the form is translated.
    TranslateControl(this);
}

void TAxisMaxMin::BOKClick()
{
    try {
        // A failed read throws before the assignment, so Value keeps the old limit and the dialog
        // stays open for a correction.
        Value = ReadAxisLimit(IsDateTime, EDate->text().toStdString(), ETime->text().toStdString());
    } catch (const EConvertError& error) {
        ShowIncorrectValue(error.what());
        return;
    }
    SetModalResult(mrOk);
}

void DuvAxMaxMinInitialization()
{
    RegisterEditorFormClass("TAxisMaxMin", &CreateEditorFormOf<TAxisMaxMin>, &TAxisMaxMin::Table());
}

void DuvAxMaxMinFinalization() { UnregisterEditorFormClass("TAxisMaxMin"); }
