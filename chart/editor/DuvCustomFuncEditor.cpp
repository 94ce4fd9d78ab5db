/*
 * Builds a page of three number fields and moves their texts to and from a function's start,
 * period and point count. The table gives the labels and starting texts, the constructor fetches
 * the built edits and watches them, LoadFromFunction fills them and ApplyToFunction writes them
 * back. A text change only enables Apply; the three values change when ApplyToFunction runs. A
 * function that is no TCustomDuvFunction gets only the base class's treatment in both directions.
 */
#include "chart/editor/DuvCustomFuncEditor.h"

#include <QLineEdit>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/DuvFunci.h"
#include "platform/core/NumText.h"

const TControlTable& TCustomFunctionEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "CustomFunctionEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::Label, .Name = "LStart", .Caption = "&Start X:", .Place = {8, 12, 90, 16}, .Buddy = "EStart"},
            {.Kind = K::Edit, .Name = "EStart", .Caption = "Start X", .Place = {102, 8, 90, 22}, .Text = "0",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::Label, .Name = "LStep", .Caption = "S&tep:", .Place = {8, 44, 90, 16}, .Buddy = "EStep"},
            {.Kind = K::Edit, .Name = "EStep", .Caption = "Step", .Place = {102, 40, 90, 22}, .Text = "1",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::Label, .Name = "LNum", .Caption = "&Num. points:", .Place = {8, 76, 90, 16}, .Buddy = "ENum"},
            {.Kind = K::Edit, .Name = "ENum", .Caption = "Num. points", .Place = {102, 72, 90, 22}, .Text = "100",
             .Unbound = kUnboundTakenAtApply},
        },
    };
    return table;
}

TCustomFunctionEditor::TCustomFunctionEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    EStart = Built().Get<QLineEdit>("EStart");
    EStep = Built().Get<QLineEdit>("EStep");
    ENum = Built().Get<QLineEdit>("ENum");
    // setText emits textChanged just as typing does, so the handler goes through RunUnlessLoading
    // to keep a load from counting as an edit.
    for (QLineEdit* edit : {EStart, EStep, ENum})
        connect(edit, &QLineEdit::textChanged, this, [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
}

void TCustomFunctionEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    const auto* function = dynamic_cast<const TCustomDuvFunction*>(Function());
    if (!function) return;
    EStart->setText(QString::fromStdString(FloatToStr(function->StartX)));
    // The Step field shows the function's Period, and ApplyToFunction sends it back through
    // SetPeriod.
    EStep->setText(QString::fromStdString(FloatToStr(function->Period())));
    ENum->setText(QString::fromStdString(IntToStr(function->NumPoints)));
}

void TCustomFunctionEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    auto* function = dynamic_cast<TCustomDuvFunction*>(Function());
    if (!function) return;
    const double start = StrToFloat(EStart->text().toStdString());
    const double step = StrToFloat(EStep->text().toStdString());
    const int count = StrToInt(ENum->text().toStdString());
    function->StartX = start;
    function->SetPeriod(step);
    function->NumPoints = count;
}

void DuvCustomFuncEditorInitialization()
{
    // Finalization unregisters by the same name, so the two strings must stay alike.
    RegisterEditorFormClass("TCustomFunctionEditor", &CreateEditorFormOf<TCustomFunctionEditor>,
                            &TCustomFunctionEditor::Table());
}

void DuvCustomFuncEditorFinalization() { UnregisterEditorFormClass("TCustomFunctionEditor"); }
