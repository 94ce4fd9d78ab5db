/*
 * Edits the acceleration factor and maximum step of a TSARFunction as two typed numbers. Loading
 * writes the function's values into the edits as text, a change of either text enables Apply, and
 * applying parses the texts and sets the values that are numbers.
 */
#include "chart/editor/DuvSAR.h"

#include <QLineEdit>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/OHLChart.h"
#include "platform/core/NumText.h"
#include "platform/ui/TypedNumber.h"

const TControlTable& TSARFuncEditor::Table()
{
    using K = TControlKind;
    // The texts 0 and 20 stand only until LoadFromFunction replaces them with the function's
    // values.
    static const TControlTable table{
        .Name = "SARFuncEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::Label, .Name = "LAccel", .Caption = "&Acceleration:", .Place = {8, 12, 90, 16},
             .Buddy = "EAccel"},
            {.Kind = K::Edit, .Name = "EAccel", .Caption = "Acceleration", .Place = {102, 8, 80, 22}, .Text = "0",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::Label, .Name = "LMaxStep", .Caption = "&Max. Step:", .Place = {8, 44, 90, 16},
             .Buddy = "EMaxStep"},
            {.Kind = K::Edit, .Name = "EMaxStep", .Caption = "Max. Step", .Place = {102, 40, 80, 22}, .Text = "20",
             .Unbound = kUnboundTakenAtApply},
        },
    };
    return table;
}

TSARFuncEditor::TSARFuncEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    EAccel = Built().Get<QLineEdit>("EAccel");
    EMaxStep = Built().Get<QLineEdit>("EMaxStep");
    // QLineEdit sends textChanged for setText too, so without RunUnlessLoading merely loading the
    // page would enable Apply.
    for (QLineEdit* edit : {EAccel, EMaxStep})
        connect(edit, &QLineEdit::textChanged, this, [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
}

void TSARFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    const auto* function = dynamic_cast<const TSARFunction*>(Function());
    // With a function of another class the edits keep their present texts.
    if (!function) return;
    EAccel->setText(QString::fromStdString(FloatToStr(function->AccelerationFactor())));
    EMaxStep->setText(QString::fromStdString(FloatToStr(function->MaxStep())));
}

void TSARFuncEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    auto* function = dynamic_cast<TSARFunction*>(Function());
    if (!function) return;
    // Each edit is judged by itself: with "abc" as acceleration and "0.2" as step, the factor
    // stays as it was and the step is still set.
    if (const std::optional<double> factor = TypedNumber(EAccel)) function->SetAccelerationFactor(*factor);
    if (const std::optional<double> step = TypedNumber(EMaxStep)) function->SetMaxStep(*step);
}

void DuvSARInitialization()
{
    RegisterEditorFormClass("TSARFuncEditor", &CreateEditorFormOf<TSARFuncEditor>, &TSARFuncEditor::Table());
}

void DuvSARFinalization() { UnregisterEditorFormClass("TSARFuncEditor"); }
