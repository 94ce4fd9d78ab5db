/*
 * Edits how a function groups its points, as one of three exclusive kinds: a date period, a time
 * period or a number of points. One stored ordinal covers both period lists, and the function's
 * period holds the count, where 0 means that a list decides. Loading turns these two values into a
 * checked radio button with a list index or a count, and applying turns them back. While the user
 * works, the change handlers and the event filter keep the radio buttons in step with the lists
 * and the count field.
 */
#include "chart/editor/DuvCompressOHLC.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

#include "chart/editor/DuvFormRegistry.h"
#include "platform/core/NumText.h"
#include "platform/ui/UpDown.h"

namespace {

// The ordinal of the function's "Compress"; 0 (the day) when it has none.
int CompressOrdinal(TDuvFunction& function)
{
    // The value is read as text and looked up in the property's enum to get its ordinal. The max
    // lifts a negative ordinal to 0, so the result can serve as a list index.
    const TPropInfo* info = GetPropInfo(&function, "Compress");
    if (!info || !info->Enum) return 0;
    return std::max(0, info->Enum->Ordinal(GetPropValue(&function, "Compress").AsString()));
}

}  // namespace

const TControlTable& TCompressFuncEditor::Table()
{
    using K = TControlKind;
    // The order of the choices is data. The date entries stand for ordinals 0 to 5 and the time
    // entries for 6 to 19, so moving or inserting an entry changes what gets stored, and a new
    // date entry also needs a different kFirstTimePeriod.
    static const TControlTable table{
        .Name = "CompressFuncEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::RadioButton, .Name = "RadioDate", .Caption = "&Date period:", .Place = {8, 10, 130, 18},
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::ComboBox, .Name = "CBDatePeriod", .Caption = "Date period", .Place = {142, 8, 150, 22},
             .Choices = {"Daily (none)", "Weekly", "Monthly", "Bi-Monthly", "Quarterly", "Yearly"},
              .Unbound = kUnboundTakenAtApply},
            {.Kind = K::RadioButton, .Name = "RadioTime", .Caption = "&Time period:", .Place = {8, 42, 130, 18},
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::ComboBox, .Name = "CBTimePeriod", .Caption = "Time period", .Place = {142, 40, 150, 22},
             .Choices = {"Second", "TenSecond", "Minute", "TwoMinutes", "FiveMinutes", "TenMinutes", "FifteenMinutes",
                         "TwentyMinutes", "HalfHour", "Hour", "TwoHours", "ThreeHour", "SixHour", "TwelveHour"},
                          .Unbound = kUnboundTakenAtApply},
            {.Kind = K::RadioButton, .Name = "RadioPoints", .Caption = "&Number of points:", .Place = {8, 74, 130, 18},
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::Edit, .Name = "ENum", .Caption = "Number of points", .Place = {142, 72, 60, 22}, .Text = "1",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UpDown1", .Caption = "Number of points", .Place = {202, 72, 16, 22},
             .Buddy = "ENum", .Max = 32767},
        },
    };
    return table;
}

TCompressFuncEditor::TCompressFuncEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    RadioDate = Built().Get<QRadioButton>("RadioDate");
    CBDatePeriod = Built().Get<QComboBox>("CBDatePeriod");
    RadioTime = Built().Get<QRadioButton>("RadioTime");
    CBTimePeriod = Built().Get<QComboBox>("CBTimePeriod");
    RadioPoints = Built().Get<QRadioButton>("RadioPoints");
    ENum = Built().Get<QLineEdit>("ENum");
    UpDown1 = Built().Get<TUpDown>("UpDown1");
    // The starting state is set before this constructor connects its handlers, so building the
    // page neither enables Apply nor moves the focus through them.
    RadioDate->setChecked(true);
    UpDown1->SetPosition(1);
    // The two period buttons are missing here because their own handlers, connected below, enable
    // Apply themselves.
    EnableApplyOnChange({RadioPoints, ENum});
    const std::pair<QRadioButton*, QComboBox*> kinds[] = {{RadioDate, CBDatePeriod}, {RadioTime, CBTimePeriod}};
    for (const auto& kind : kinds) {
        QRadioButton* radio = kind.first;
        QComboBox* combo = kind.second;
        // The signal is also raised on the button that loses its check; only the one that gains it
        // may act, or the focus would go to the wrong list.
        connect(radio, &QRadioButton::toggled, this, [this, combo](bool on) {
            if (on) RunUnlessLoading(this, [this, combo] { RadioPeriodClick(combo); });
        });
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, radio] { RunUnlessLoading(this, [this, radio] { ComboPeriodClick(radio); }); });
    }
    // Clicking a list without changing its entry raises no index change, so the mouse press itself
    // is watched in order to choose the kind.
    for (QWidget* clickable : {static_cast<QWidget*>(CBDatePeriod), static_cast<QWidget*>(CBTimePeriod),
                               static_cast<QWidget*>(ENum)})
        clickable->installEventFilter(this);
}

void TCompressFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    TDuvFunction* function = Function();
    if (!function) return;
    // Both lists go back to their first entry, so the one not used below does not keep the choice
    // of an earlier load.
    SetIndexQuietly(CBDatePeriod, 0);
    SetIndexQuietly(CBTimePeriod, 0);
    const int points = static_cast<int>(Rnd(function->Period()));
    const int compress = CompressOrdinal(*function);
    // A count outranks the ordinal: period 10 with ordinal 7 shows 10 points. With period 0,
    // ordinal 7 selects time entry 7 - 6 = 1, "TenSecond", and ordinal 2 selects the date entry
    // "Monthly".
    if (points != 0) {
        UpDown1->SetPosition(points);
        RadioPoints->setChecked(true);
    } else if (compress >= kFirstTimePeriod) {
        CBTimePeriod->setCurrentIndex(compress - kFirstTimePeriod);
        RadioTime->setChecked(true);
    } else {
        CBDatePeriod->setCurrentIndex(compress);
        RadioDate->setChecked(true);
    }
}

void TCompressFuncEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    TDuvFunction* function = Function();
    if (!function) return;
    // The reverse of loading: "Monthly" gives 2, and "HalfHour" at index 8 gives 14. With
    // RadioPoints checked the time list's ordinal is written too, but a count other than 0
    // outranks it on the next load.
    const int compress =
        RadioDate->isChecked() ? CBDatePeriod->currentIndex() : CBTimePeriod->currentIndex() + kFirstTimePeriod;
    if (GetPropInfo(function, "Compress")) SetPropValue(function, "Compress", compress);
    function->SetPeriod(RadioPoints->isChecked() ? UpDown1->Position() : 0);
}

void TCompressFuncEditor::RadioPeriodClick(QComboBox* combo)
{
    // Writing the count does not pull the choice back to RadioPoints: that button is checked by a
    // mouse press on ENum, not by a change of its text.
    UpDown1->SetPosition(0);
    combo->setFocus();
    EnableApply();
}

void TCompressFuncEditor::ComboPeriodClick(QRadioButton* radio)
{
    // If a period button was not yet checked, this raises its toggled signal and so runs
    // RadioPeriodClick. If it already was, nothing is raised, which is why Apply is enabled here
    // as well.
    radio->setChecked(true);
    EnableApply();
}

bool TCompressFuncEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && !Loading()) {
        if (watched == CBDatePeriod) ComboPeriodClick(RadioDate);
        if (watched == CBTimePeriod) ComboPeriodClick(RadioTime);
        if (watched == ENum) ComboPeriodClick(RadioPoints);
    }
    // The press is only observed here; the base class decides whether it goes on to the control,
    // which still has to open its list or place its cursor.
    return TBaseFunctionEditor::eventFilter(watched, event);
}

void DuvCompressOHLCInitialization()
{
    RegisterEditorFormClass("TCompressFuncEditor", &CreateEditorFormOf<TCompressFuncEditor>,
                            &TCompressFuncEditor::Table());
}

void DuvCompressOHLCFinalization() { UnregisterEditorFormClass("TCompressFuncEditor"); }
