/*
 * Edits the period of a TRVIFunction and gives access to its signal pen. Loading puts the period
 * into the up-down and links the pen button to the function's own pen. Applying writes back the
 * period alone, since the button already works on that pen.
 */
#include "chart/editor/DuvRVIFuncEditor.h"

#include <QLineEdit>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/DuvPen.h"
#include "chart/series/StatCharIndicators.h"
#include "platform/core/NumText.h"
#include "platform/ui/UpDown.h"

const TControlTable& TRVIFuncEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "RVIFuncEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::Label, .Name = "LPeriod", .Caption = "&Period:", .Place = {8, 12, 70, 16}, .Buddy = "EPeriod"},
            {.Kind = K::Edit, .Name = "EPeriod", .Caption = "Period", .Place = {82, 8, 60, 22}, .Text = "2",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UDPeriod", .Caption = "Period", .Place = {142, 8, 16, 22},
             .Buddy = "EPeriod", .Min = 2, .Max = 32767},
            {.Kind = K::Custom, .Name = "BSignal", .Caption = "&Signal...", .Place = {82, 42, 100, 25},
             .Class = "TButtonPen"},
        },
    };
    return table;
}

TRVIFuncEditor::TRVIFuncEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    EPeriod = Built().Get<QLineEdit>("EPeriod");
    UDPeriod = Built().Get<TUpDown>("UDPeriod");
    BSignal = Built().Get<TButtonPen>("BSignal");
    // The edit is the one control listed here; the up-down names it as its Buddy in the table.
    EnableApplyOnChange({EPeriod}, true);
}

void TRVIFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    const auto* function = dynamic_cast<const TRVIFunction*>(Function());
    // With a function of another class the controls keep what they show, and applying writes no
    // period.
    if (!function) return;
    // The period is rounded before the cast because a bare cast cuts off the fraction: 13.9 would
    // become 13 instead of 14.
    UDPeriod->SetPosition(static_cast<int>(Rnd(function->Period())));
    BSignal->LinkPen(function->SignalPen());
}

void TRVIFuncEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    // The period comes from the up-down's position, not from the edit's text, so no text has to be
    // parsed here.
    if (auto* function = dynamic_cast<TRVIFunction*>(Function())) function->SetPeriod(UDPeriod->Position());
}

void DuvRVIFuncEditorInitialization()
{
    RegisterEditorFormClass("TRVIFuncEditor", &CreateEditorFormOf<TRVIFuncEditor>, &TRVIFuncEditor::Table());
}

void DuvRVIFuncEditorFinalization() { UnregisterEditorFormClass("TRVIFuncEditor"); }
