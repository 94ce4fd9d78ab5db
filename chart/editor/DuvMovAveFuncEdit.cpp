/*
 * Shows a moving average function's settings in controls and copies them back when the page is
 * applied. The control table drives the form: the constructor passes it to the base class, then
 * fetches the built controls by their row names. Loading and applying both run the base class step
 * first and go no further when the edited function is not a TMovingAverageFunction. Registration
 * ties the class name to a creator and to the same table.
 */
#include "chart/editor/DuvMovAveFuncEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/StatChar.h"
#include "platform/core/NumText.h"
#include "platform/ui/UpDown.h"

const TControlTable& TMovAveFuncEditor::Table()
{
    using K = TControlKind;
    // Built at the first call and kept until the program ends, so the address given at
    // registration stays valid. The order of the choices matters: loading and applying use the
    // item indexes as TAverageStyle and TFunctionPeriodAlign values.
    static const TControlTable table{
        .Name = "MovAveFuncEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::Label, .Name = "LPeriod", .Caption = "&Period:", .Place = {8, 12, 80, 16}, .Buddy = "Edit1"},
            {.Kind = K::Edit, .Name = "Edit1", .Caption = "Period", .Place = {92, 8, 60, 22}, .Text = "1",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UpDown1", .Caption = "Period", .Place = {152, 8, 16, 22}, .Buddy = "Edit1",
             .Min = 1, .Max = 32767},
            {.Kind = K::Label, .Name = "LStyle", .Caption = "&Average:", .Place = {8, 44, 80, 16}, .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Caption = "Average", .Place = {92, 40, 140, 22},
             .Choices = {"Normal", "Weighted", "Weighted by Index"}, .Unbound = kUnboundTakenAtApply},
            {.Kind = K::Label, .Name = "LAlign", .Caption = "Alig&nment:", .Place = {8, 76, 80, 16},
             .Buddy = "CBAlign"},
            {.Kind = K::ComboBox, .Name = "CBAlign", .Caption = "Alignment", .Place = {92, 72, 110, 22},
             .Choices = {"First", "Center", "Last"}, .Unbound = kUnboundTakenAtApply},
        },
    };
    return table;
}

TMovAveFuncEditor::TMovAveFuncEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    Edit1 = Built().Get<QLineEdit>("Edit1");
    UpDown1 = Built().Get<TUpDown>("UpDown1");
    CBStyle = Built().Get<QComboBox>("CBStyle");
    CBAlign = Built().Get<QComboBox>("CBAlign");
    EnableApplyOnChange({Edit1, CBStyle, CBAlign});
}

void TMovAveFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    const auto* function = dynamic_cast<const TMovingAverageFunction*>(Function());
    if (!function) return;
    UpDown1->SetPosition(static_cast<int>(Rnd(function->Period())));
    // Weighted is tested first, so a function with both flags set shows as "Weighted", and the
    // next apply passes false to SetWeightedIndex.
    const TAverageStyle style =
        function->Weighted() ? asWeighted : (function->WeightedIndex() ? asWeightedIndex : asNormal);
    CBStyle->setCurrentIndex(style);
    CBAlign->setCurrentIndex(static_cast<int>(function->PeriodAlign()));
}

void TMovAveFuncEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    auto* function = dynamic_cast<TMovingAverageFunction*>(Function());
    if (!function) return;
    function->SetPeriod(UpDown1->Position());
    // A combo without a selection has index -1; the clamp turns it into 0 before the cast.
    function->SetPeriodAlign(static_cast<TFunctionPeriodAlign>(std::clamp(CBAlign->currentIndex(), 0, 2)));
    // Both flags come from the one index, so they are not both set to true: item 2 gives false
    // here and true below, and item 0 gives false twice.
    function->SetWeighted(CBStyle->currentIndex() == asWeighted);
    function->SetWeightedIndex(CBStyle->currentIndex() == asWeightedIndex);
}

void DuvMovAveFuncEditInitialization()
{
    RegisterEditorFormClass("TMovAveFuncEditor", &CreateEditorFormOf<TMovAveFuncEditor>, &TMovAveFuncEditor::Table());
}

void DuvMovAveFuncEditFinalization() { UnregisterEditorFormClass("TMovAveFuncEditor"); }
