/*
 * Builds an option page from a static control table and carries two values, a constant and a
 * period, between its controls and the function being edited. Loading copies the function's values
 * into the controls, applying copies them back, and a change in between only enables the apply
 * step. When the edited function is no TCCIFunction, both directions stop after the base class's
 * part. The initialization routine makes the page available under its class name and the
 * finalization routine takes that name away again.
 */
#include "chart/editor/DuvCCIFunction.h"

#include <QLineEdit>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/StatCharIndicators.h"
#include "platform/core/NumText.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/UpDown.h"

const TControlTable& TCCIFuncEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "CCIFuncEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::Label, .Name = "LConst", .Caption = "&Constant:", .Place = {8, 12, 70, 16},
             .Buddy = "EConst"},
            {.Kind = K::Edit, .Name = "EConst", .Caption = "Constant", .Place = {82, 8, 80, 22}, .Text = "0.015",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::Label, .Name = "LPeriod", .Caption = "&Period:", .Place = {8, 44, 70, 16},
             .Buddy = "EPeriod"},
            {.Kind = K::Edit, .Name = "EPeriod", .Caption = "Period", .Place = {82, 40, 60, 22}, .Text = "20",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UDPeriod", .Caption = "Period", .Place = {142, 40, 16, 22},
             .Buddy = "EPeriod", .Min = 1, .Max = 10000},
        },
    };
    return table;
}

TCCIFuncEditor::TCCIFuncEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    EConst = Built().Get<QLineEdit>("EConst");
    EPeriod = Built().Get<QLineEdit>("EPeriod");
    UDPeriod = Built().Get<TUpDown>("UDPeriod");
    // The resource's text is in the program's notation; the user reads the locale's.
    EConst->setText(QString::fromStdString(FloatToStr(0.015)));
    // RunUnlessLoading filters the text changes, so the ones that arrive while the page is being
    // loaded do not count as edits by the user.
    for (QLineEdit* edit : {EConst, EPeriod})
        connect(edit, &QLineEdit::textChanged, this, [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
}

void TCCIFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    const auto* function = dynamic_cast<const TCCIFunction*>(Function());
    if (!function) return;
    EConst->setText(QString::fromStdString(FloatToStr(function->Constant())));
    // The up-down counts in whole steps, so the period is rounded on the way in: 19.6 shows as 20,
    // and applying then writes 20 to the function.
    UDPeriod->SetPosition(static_cast<int>(Rnd(function->Period())));
}

void TCCIFuncEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    auto* function = dynamic_cast<TCCIFunction*>(Function());
    if (!function) return;
    // The constant is written only when the text parses; the period below is written either way.
    if (const std::optional<double> constant = TypedNumber(EConst)) function->SetConstant(*constant);
    function->SetPeriod(UDPeriod->Position());
}

void DuvCCIFunctionInitialization()
{
    RegisterEditorFormClass("TCCIFuncEditor", &CreateEditorFormOf<TCCIFuncEditor>, &TCCIFuncEditor::Table());
}

void DuvCCIFunctionFinalization() { UnregisterEditorFormClass("TCCIFuncEditor"); }
