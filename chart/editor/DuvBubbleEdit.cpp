/*
 * Gives bubble series the series pointer editor under a form name of its own, by passing that
 * editor's constructor a changed copy of its control table.
 */
#include "chart/editor/DuvBubbleEdit.h"

#include "chart/editor/DuvFormRegistry.h"
#include "platform/ui/FormTable.h"

namespace {

// The pointer editor's table with its "Visible" box hidden.
const TControlTable& BubbleSeriesTable()
{
    // The lambda runs once and alters a copy, so the pointer editor's own table still shows the
    // box. The row is hidden, not removed, so its control stays in the table.
    static const TControlTable table = [] {
        TControlTable t = TSeriesPointerEditor::Table();
        t.Name = "BubbleSeriesEditor";
        for (TControlRow& row : t.Rows)
            if (std::string(row.Name) == "CBDrawPoint") row.Hidden = true;
        return t;
    }();
    return table;
}

}  // namespace

TBubbleSeriesEditor::TBubbleSeriesEditor(QWidget* owner) : TSeriesPointerEditor(owner, BubbleSeriesTable()) {}

const TControlTable& TBubbleSeriesEditor::Table() { return BubbleSeriesTable(); }

void DuvBubbleEditInitialization()
{
    RegisterEditorFormClass("TBubbleSeriesEditor", &CreateEditorFormOf<TBubbleSeriesEditor>, &TBubbleSeriesEditor::Table());
}

void DuvBubbleEditFinalization() { UnregisterEditorFormClass("TBubbleSeriesEditor"); }
