/*
 * Edits the weight and period alignment of an exponential average function. A static table
 * describes the two controls; loading copies the function's values into them, a user's change
 * calls EnableApply without touching the function, and applying writes both values back.
 */
#include "chart/editor/DuvExpAveFuncEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/StatChar.h"
#include "platform/core/NumText.h"

const TControlTable& TExpAveFuncEditor::Table()
{
    using K = TControlKind;
    // The order of the alignment choices is a contract: the combo index is cast straight to and
    // from TFunctionPeriodAlign.
    static const TControlTable table{
        .Name = "ExpAveFuncEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::Label, .Name = "LWeight", .Caption = "&Weight:", .Place = {8, 12, 80, 16}, .Buddy = "Edit1"},
            {.Kind = K::Edit, .Name = "Edit1", .Caption = "Weight", .Place = {92, 8, 80, 22}, .Text = "0.2",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::Label, .Name = "LAlign", .Caption = "Alig&nment:", .Place = {8, 44, 80, 16},
             .Buddy = "CBAlign"},
            {.Kind = K::ComboBox, .Name = "CBAlign", .Caption = "Alignment", .Place = {92, 40, 110, 22},
             .Choices = {"First", "Center", "Last"}, .Unbound = kUnboundTakenAtApply},
        },
    };
    return table;
}

TExpAveFuncEditor::TExpAveFuncEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    // The names must match the table's rows.
    Edit1 = Built().Get<QLineEdit>("Edit1");
    CBAlign = Built().Get<QComboBox>("CBAlign");
    connect(Edit1, &QLineEdit::textChanged, this, [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
    connect(CBAlign, &QComboBox::currentIndexChanged, this,
            [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
}

void TExpAveFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    const auto* function = dynamic_cast<const TExpAverageFunction*>(Function());
    if (!function) return;
    // Unlike the combo below, this emits textChanged, so only the loading flag keeps EnableApply
    // from running.
    Edit1->setText(QString::fromStdString(FloatToStr(function->Weight())));
    SetIndexQuietly(CBAlign, static_cast<int>(function->PeriodAlign()));
}

void TExpAveFuncEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    auto* function = dynamic_cast<TExpAverageFunction*>(Function());
    if (!function) return;
    function->SetWeight(StrToFloat(Edit1->text().toStdString()));
    // With nothing selected the index is -1, which clamps to 0 and applies First.
    function->SetPeriodAlign(static_cast<TFunctionPeriodAlign>(std::clamp(CBAlign->currentIndex(), 0, 2)));
}

void DuvExpAveFuncEditInitialization()
{
    // The name given here must be the one the finalization unregisters.
    RegisterEditorFormClass("TExpAveFuncEditor", &CreateEditorFormOf<TExpAveFuncEditor>,
                            &TExpAveFuncEditor::Table());
}

void DuvExpAveFuncEditFinalization() { UnregisterEditorFormClass("TExpAveFuncEditor"); }
