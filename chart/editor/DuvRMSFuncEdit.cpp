/*
 * Extends the function period page with one check box. The control table adds a row to the base
 * table, the constructor looks up the box built from it, and loading and applying carry the flag
 * between box and function. A toggle merely enables Apply; the function changes when the page is
 * applied.
 */
#include "chart/editor/DuvRMSFuncEdit.h"

#include <QCheckBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/StatChar.h"

const TControlTable& TRMSFuncEditor::Table()
{
    static const TControlTable table = [] {
        // This is a copy, so the added row does not appear in the base editor's own table.
        TControlTable rows = TDuvFunctionEditor::Table();
        rows.Name = "RMSFuncEditor";
        rows.Rows.push_back({.Kind = TControlKind::CheckBox, .Name = "CBComplete", .Caption = "C&omplete R.M.S.",
                             .Place = {122, 104, 170, 18}, .Unbound = kUnboundTakenAtApply});
        return rows;
    }();
    return table;
}

TRMSFuncEditor::TRMSFuncEditor(QWidget* owner) : TDuvFunctionEditor(owner, Table())
{
    CBComplete = Built().Get<QCheckBox>("CBComplete");
    connect(CBComplete, &QCheckBox::toggled, this, [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
}

void TRMSFuncEditor::LoadFromFunction()
{
    TDuvFunctionEditor::LoadFromFunction();
    const TDuvFunction* function = Function();
    // A function of none of the three classes below shows the box unchecked.
    bool complete = false;
    if (const auto* rms = dynamic_cast<const TRMSFunction*>(function))
        complete = rms->Complete();
    else if (const auto* deviation = dynamic_cast<const TStdDeviationFunction*>(function))
        complete = deviation->Complete();
    else if (const auto* skewness = dynamic_cast<const TSkewnessFunction*>(function))
        complete = skewness->Complete();
    SetCheckedQuietly(CBComplete, complete);
}

void TRMSFuncEditor::ApplyToFunction()
{
    // The base page writes its own settings first. The box is then written to two classes only: a
    // skewness function shows its flag on load but keeps it on apply.
    TDuvFunctionEditor::ApplyToFunction();
    TDuvFunction* function = Function();
    if (auto* rms = dynamic_cast<TRMSFunction*>(function))
        rms->SetComplete(CBComplete->isChecked());
    else if (auto* deviation = dynamic_cast<TStdDeviationFunction*>(function))
        deviation->SetComplete(CBComplete->isChecked());
}

void DuvRMSFuncEditInitialization()
{
    RegisterEditorFormClass("TRMSFuncEditor", &CreateEditorFormOf<TRMSFuncEditor>, &TRMSFuncEditor::Table());
}

void DuvRMSFuncEditFinalization() { UnregisterEditorFormClass("TRMSFuncEditor"); }
