/*
 * Adds one check box to the inherited function page, deciding whether null points count in an
 * average. Loading sets the box quietly from the function, a user's toggle only enables Apply, and
 * the function itself changes when ApplyToFunction runs.
 */
#include "chart/editor/DuvAvgFuncEditor.h"

#include <QCheckBox>

#include "chart/editor/DuvFormRegistry.h"

const TControlTable& TAverageFuncEditor::Table()
{
    static const TControlTable table = [] {
        // A copy of the base table, so the added row leaves the base's own static table as it was.
        TControlTable rows = TDuvFunctionEditor::Table();
        rows.Name = "AverageFuncEditor";
        rows.Rows.push_back({.Kind = TControlKind::CheckBox, .Name = "CBNulls", .Caption = "&Include Null values",
                             .Place = {122, 104, 170, 18}, .Unbound = kUnboundTakenAtApply});
        return rows;
    }();
    return table;
}

TAverageFuncEditor::TAverageFuncEditor(QWidget* owner) : TDuvFunctionEditor(owner, Table())
{
    CBNulls = Built().Get<QCheckBox>("CBNulls");
    connect(CBNulls, &QCheckBox::toggled, this, [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
}

void TAverageFuncEditor::LoadFromFunction()
{
    // The inherited fields go first; the box stays untouched when there is no function to read.
    TDuvFunctionEditor::LoadFromFunction();
    if (const TDuvFunction* function = Function()) SetCheckedQuietly(CBNulls, function->IncludeNulls());
}

void TAverageFuncEditor::ApplyToFunction()
{
    TDuvFunctionEditor::ApplyToFunction();
    if (TDuvFunction* function = Function()) function->SetIncludeNulls(CBNulls->isChecked());
}

void DuvAvgFuncEditorInitialization()
{
    RegisterEditorFormClass("TAverageFuncEditor", &CreateEditorFormOf<TAverageFuncEditor>,
                            &TAverageFuncEditor::Table());
}

void DuvAvgFuncEditorFinalization() { UnregisterEditorFormClass("TAverageFuncEditor"); }
