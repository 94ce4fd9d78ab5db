#include "chart/editor/DuvCLVFunction.h"

#include <QCheckBox>
#include <QComboBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvOBVFunction.h"
#include "chart/series/StatCharIndicators.h"

const TControlTable& TCLVFuncEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "CLVFuncEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::Label, .Name = "LVolume", .Caption = "&Volume series:", .Place = {8, 12, 90, 16},
             .Buddy = "CBVolume"},
            {.Kind = K::ComboBox, .Name = "CBVolume", .Caption = "Volume series", .Place = {102, 8, 170, 22}},
            {.Kind = K::CheckBox, .Name = "CBAccumulate", .Caption = "&Accumulate", .Place = {102, 40, 120, 18}},
        },
    };
    return table;
}

TCLVFuncEditor::TCLVFuncEditor(QWidget* owner) : TCLVFuncEditor(owner, Table()) {}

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
    if (auto* function = dynamic_cast<TVolumeLinkedFunction*>(Function())) function->SetVolume(ChosenVolume(CBVolume));
    if (auto* function = dynamic_cast<TCLVFunction*>(Function())) function->SetAccumulate(CBAccumulate->isChecked());
}

void DuvCLVFunctionInitialization()
{
    RegisterEditorFormClass("TCLVFuncEditor", &CreateEditorFormOf<TCLVFuncEditor>, &TCLVFuncEditor::Table());
}

void DuvCLVFunctionFinalization() { UnregisterEditorFormClass("TCLVFuncEditor"); }
