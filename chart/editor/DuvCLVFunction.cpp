/*
 * Takes the volume page's control table, adds an accumulate box, and carries the volume series and
 * the accumulate flag between the controls and the edited function. The volume list is filled by
 * LoadVolumeList and read back by ChosenVolume. Changing either control only enables the apply
 * step; the function is written in ApplyToFunction.
 */
#include "chart/editor/DuvCLVFunction.h"

#include <QCheckBox>
#include <QComboBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvOBVFunction.h"
#include "chart/series/StatCharIndicators.h"

const TControlTable& TCLVFuncEditor::Table()
{
    // The volume page's rows and the accumulate box.
    static const TControlTable table = [] {
        // This is a copy, so the new name and the extra row do not reach the volume page's own
        // table. The lambda runs once, on the first call.
        TControlTable rows = TOBVFuncEditor::Table();
        rows.Name = "CLVFuncEditor";
        rows.Rows.push_back({.Kind = TControlKind::CheckBox, .Name = "CBAccumulate", .Caption = "&Accumulate",
                             .Place = {102, 40, 120, 18}, .Unbound = kUnboundTakenAtApply});
        return rows;
    }();
    return table;
}

TCLVFuncEditor::TCLVFuncEditor(QWidget* owner) : TCLVFuncEditor(owner, Table()) {}

// The table given here must have rows named CBVolume and CBAccumulate, because both controls are
// fetched by name. A subclass can use this constructor to bring a table of its own.
TCLVFuncEditor::TCLVFuncEditor(QWidget* owner, const TControlTable& table) : TBaseFunctionEditor(owner, table)
{
    CBVolume = Built().Get<QComboBox>("CBVolume");
    CBAccumulate = Built().Get<QCheckBox>("CBAccumulate");
    connect(CBVolume, &QComboBox::currentIndexChanged, this,
            [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
    connect(CBAccumulate, &QCheckBox::toggled, this, [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
}

void TCLVFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    LoadVolumeList(*this, CBVolume);
    if (const auto* function = dynamic_cast<const TCLVFunction*>(Function()))
        SetCheckedQuietly(CBAccumulate, function->Accumulate());
}

void TCLVFuncEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    // The two casts are independent: a volume-linked function that is no TCLVFunction still gets
    // its volume, and only the accumulate flag is skipped.
    if (auto* function = dynamic_cast<TVolumeLinkedFunction*>(Function())) function->SetVolume(ChosenVolume(CBVolume));
    if (auto* function = dynamic_cast<TCLVFunction*>(Function())) function->SetAccumulate(CBAccumulate->isChecked());
}

void DuvCLVFunctionInitialization()
{
    RegisterEditorFormClass("TCLVFuncEditor", &CreateEditorFormOf<TCLVFuncEditor>, &TCLVFuncEditor::Table());
}

void DuvCLVFunctionFinalization() { UnregisterEditorFormClass("TCLVFuncEditor"); }
