/*
 * Shows the two settings of a smoothing function and writes them back on apply. The constructor
 * builds the page from the static table and fetches the controls by their names there, so those
 * names must match. LoadFromFunction and ApplyToFunction mirror each other: each runs the base's
 * step first, then casts Function() and adds nothing when there is no smoothing function.
 */
#include "chart/editor/DuvSmoothFuncEdit.h"

#include <QCheckBox>
#include <QLineEdit>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/DuvSpline.h"
#include "platform/ui/UpDown.h"

const TControlTable& TSmoothFuncEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "SmoothFuncEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::CheckBox, .Name = "CBInterp", .Caption = "&Interpolate", .Place = {82, 10, 120, 18},
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::Label, .Name = "LFactor", .Caption = "&Factor:", .Place = {8, 44, 70, 16}, .Buddy = "Edit1"},
            {.Kind = K::Edit, .Name = "Edit1", .Caption = "Factor", .Place = {82, 40, 60, 22}, .Text = "1",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UpDown1", .Caption = "Factor", .Place = {142, 40, 16, 22}, .Buddy = "Edit1",
             .Min = 1, .Max = 1000},
        },
    };
    return table;
}

TSmoothFuncEditor::TSmoothFuncEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    CBInterp = Built().Get<QCheckBox>("CBInterp");
    Edit1 = Built().Get<QLineEdit>("Edit1");
    UpDown1 = Built().Get<TUpDown>("UpDown1");
    // Both settings wait for an apply, so a change of either must make applying possible.
    EnableApplyOnChange({CBInterp, Edit1});
}

void TSmoothFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    const auto* function = dynamic_cast<const TSmoothingFunction*>(Function());
    if (!function) return;
    CBInterp->setChecked(function->Interpolate());
    UpDown1->SetPosition(function->Factor());
}

void TSmoothFuncEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    auto* function = dynamic_cast<TSmoothingFunction*>(Function());
    if (!function) return;
    function->SetInterpolate(CBInterp->isChecked());
    // The factor is taken as the up-down's integer position, not parsed from the text in Edit1;
    // the table gives that position the range 1 to 1000.
    function->SetFactor(UpDown1->Position());
}

void DuvSmoothFuncEditInitialization()
{
    RegisterEditorFormClass("TSmoothFuncEditor", &CreateEditorFormOf<TSmoothFuncEditor>, &TSmoothFuncEditor::Table());
}

void DuvSmoothFuncEditFinalization() { UnregisterEditorFormClass("TSmoothFuncEditor"); }
