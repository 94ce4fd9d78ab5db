/*
 * Edits the two periods and the percentage flag of a TPVOFunction. The constructor fetches the
 * controls built from the table and connects their changes to the Apply button, with changes made
 * while the page loads filtered out. Loading fills the controls from the function and applying
 * writes them back, both after the base class step; with another kind of function the controls
 * here are neither filled nor read.
 */
#include "chart/editor/DuvPVOFunction.h"

#include <QCheckBox>
#include <QLineEdit>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/StatCharIndicators.h"
#include "platform/core/NumText.h"
#include "platform/ui/UpDown.h"

const TControlTable& TPVOFuncEditor::Table()
{
    using K = TControlKind;
    // Row names are lookup keys: the constructor's Get calls and the Buddy entries must change
    // along with them.
    static const TControlTable table{
        .Name = "PVOFuncEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::Label, .Name = "LPeriod", .Caption = "&Period 1:", .Place = {8, 12, 70, 16},
             .Buddy = "EPeriod"},
            {.Kind = K::Edit, .Name = "EPeriod", .Caption = "Period 1", .Place = {82, 8, 60, 22}, .Text = "12",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UDPeriod", .Caption = "Period 1", .Place = {142, 8, 16, 22},
             .Buddy = "EPeriod", .Min = 1, .Max = 10000},
            {.Kind = K::Label, .Name = "LPeriod2", .Caption = "P&eriod 2:", .Place = {8, 44, 70, 16},
             .Buddy = "Edit1"},
            {.Kind = K::Edit, .Name = "Edit1", .Caption = "Period 2", .Place = {82, 40, 60, 22}, .Text = "26",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UDPeriod2", .Caption = "Period 2", .Place = {142, 40, 16, 22},
             .Buddy = "Edit1", .Min = 1, .Max = 10000},
            {.Kind = K::CheckBox, .Name = "CBPercent", .Caption = "Pe&rcentage", .Place = {82, 74, 120, 18},
             .Unbound = kUnboundTakenAtApply},
        },
    };
    return table;
}

TPVOFuncEditor::TPVOFuncEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    EPeriod = Built().Get<QLineEdit>("EPeriod");
    UDPeriod = Built().Get<TUpDown>("UDPeriod");
    // Edit1 belongs to the second period: it is the buddy of UDPeriod2, while EPeriod is the buddy
    // of UDPeriod.
    Edit1 = Built().Get<QLineEdit>("Edit1");
    UDPeriod2 = Built().Get<TUpDown>("UDPeriod2");
    CBPercent = Built().Get<QCheckBox>("CBPercent");
    // Ticked before the toggled signal is connected below, so this starting state does not run the
    // handler that enables Apply.
    CBPercent->setChecked(true);
    for (QLineEdit* edit : {EPeriod, Edit1})
        connect(edit, &QLineEdit::textChanged, this, [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
    connect(CBPercent, &QCheckBox::toggled, this, [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
}

void TPVOFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    const auto* function = dynamic_cast<const TPVOFunction*>(Function());
    if (!function) return;
    // The up-down holds whole numbers, so a period with a fraction is not kept: applying writes
    // the whole position back.
    UDPeriod->SetPosition(static_cast<int>(Rnd(function->Period())));
    UDPeriod2->SetPosition(function->Period2());
    CBPercent->setChecked(function->Percentage());
}

void TPVOFuncEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    auto* function = dynamic_cast<TPVOFunction*>(Function());
    if (!function) return;
    // The periods are taken from the up-downs, whose rows set a range of 1 to 10000, and not
    // parsed from the edits' text.
    function->SetPeriod(UDPeriod->Position());
    function->SetPeriod2(UDPeriod2->Position());
    function->SetPercentage(CBPercent->isChecked());
}

void DuvPVOFunctionInitialization()
{
    // The table is handed over by address, which works because it is a static that outlives this
    // call.
    RegisterEditorFormClass("TPVOFuncEditor", &CreateEditorFormOf<TPVOFuncEditor>, &TPVOFuncEditor::Table());
}

void DuvPVOFunctionFinalization() { UnregisterEditorFormClass("TPVOFuncEditor"); }
