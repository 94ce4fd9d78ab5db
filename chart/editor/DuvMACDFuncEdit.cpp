/*
 * Builds the MACD option page from a static control table and moves values between its controls
 * and the function. The periods travel by load and apply: LoadFromFunction puts them into the
 * up-downs and ApplyToFunction writes them back. The pens take no part in apply, because their
 * buttons are linked to the function's own pen objects while loading.
 */
#include "chart/editor/DuvMACDFuncEdit.h"

#include <QLineEdit>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/DuvPen.h"
#include "chart/series/StatCharIndicators.h"
#include "platform/core/NumText.h"
#include "platform/ui/UpDown.h"

const TControlTable& TMACDFuncEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "MACDFuncEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::Label, .Name = "LPeriod1", .Caption = "Period &1:", .Place = {8, 12, 70, 16}, .Buddy = "Edit1"},
            {.Kind = K::Edit, .Name = "Edit1", .Caption = "Period 1", .Place = {82, 8, 60, 22}, .Text = "26",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UpDown1", .Caption = "Period 1", .Place = {142, 8, 16, 22}, .Buddy = "Edit1",
             .Max = 30000},
            {.Kind = K::Label, .Name = "LPeriod2", .Caption = "Period &2:", .Place = {8, 44, 70, 16}, .Buddy = "Edit2"},
            {.Kind = K::Edit, .Name = "Edit2", .Caption = "Period 2", .Place = {82, 40, 60, 22}, .Text = "12",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UpDown2", .Caption = "Period 2", .Place = {142, 40, 16, 22}, .Buddy = "Edit2",
             .Max = 30000},
            {.Kind = K::Label, .Name = "LPeriod3", .Caption = "Period &3:", .Place = {8, 76, 70, 16}, .Buddy = "Edit3"},
            {.Kind = K::Edit, .Name = "Edit3", .Caption = "Period 3", .Place = {82, 72, 60, 22}, .Text = "9",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UpDown3", .Caption = "Period 3", .Place = {142, 72, 16, 22}, .Buddy = "Edit3",
             .Max = 30000},
            {.Kind = K::Custom, .Name = "BHistogram", .Caption = "&Histogram...", .Place = {184, 6, 110, 25},
             .Class = "TButtonPen"},
            {.Kind = K::Custom, .Name = "BMACDExp", .Caption = "&Exp. Line...", .Place = {184, 38, 110, 25},
             .Class = "TButtonPen"},
            {.Kind = K::Custom, .Name = "BMACD", .Caption = "&MACD...", .Place = {184, 70, 110, 25},
             .Class = "TButtonPen"},
        },
    };
    return table;
}

TMACDFuncEditor::TMACDFuncEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    // These names must match the rows of Table(), from which the base constructor has already
    // built the controls.
    Edit1 = Built().Get<QLineEdit>("Edit1");
    UpDown1 = Built().Get<TUpDown>("UpDown1");
    Edit2 = Built().Get<QLineEdit>("Edit2");
    UpDown2 = Built().Get<TUpDown>("UpDown2");
    Edit3 = Built().Get<QLineEdit>("Edit3");
    UpDown3 = Built().Get<TUpDown>("UpDown3");
    BHistogram = Built().Get<TButtonPen>("BHistogram");
    BMACDExp = Built().Get<TButtonPen>("BMACDExp");
    BMACD = Built().Get<TButtonPen>("BMACD");
    // Only the period edits are watched for Apply; the pen buttons work on the pens directly.
    EnableApplyOnChange({Edit1, Edit2, Edit3});
}

// Without a MACD function behind the page the controls keep what they show, at first the table's
// 26, 12 and 9.
void TMACDFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    const auto* function = dynamic_cast<const TMACDFunction*>(Function());
    if (!function) return;
    // The first two periods are rounded to fit the whole-number up-down, so 12.6 shows as 13. The
    // third is passed on as it is.
    UpDown1->SetPosition(static_cast<int>(Rnd(function->Period())));
    UpDown2->SetPosition(static_cast<int>(Rnd(function->Period2())));
    UpDown3->SetPosition(function->Period3());
    BHistogram->LinkPen(function->HistogramPen());
    BMACD->LinkPen(function->MACDPen());
    BMACDExp->LinkPen(function->MACDExpPen());
}

// Reads the up-downs, not the edit texts, and leaves the pens alone. The base class applies its
// part first, even when the function is no MACD.
void TMACDFuncEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    auto* function = dynamic_cast<TMACDFunction*>(Function());
    if (!function) return;
    function->SetPeriod(UpDown1->Position());
    function->SetPeriod2(UpDown2->Position());
    function->SetPeriod3(UpDown3->Position());
}

void DuvMACDFuncEditInitialization()
{
    // Finalization unregisters by this same name, so the two strings must stay equal.
    RegisterEditorFormClass("TMACDFuncEditor", &CreateEditorFormOf<TMACDFuncEditor>, &TMACDFuncEditor::Table());
}

void DuvMACDFuncEditFinalization() { UnregisterEditorFormClass("TMACDFuncEditor"); }
