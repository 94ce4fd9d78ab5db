/*
 * Adds one pen button to the pointer editor and links it to the lines' pen of the series being
 * edited. The base builds the button from the extended table, the constructor finds it by name,
 * and LoadControls renews the link at each load.
 */
#include "chart/series-ext/widgets/DuvLinePointEditor.h"

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/series-ext/MyPoint.h"
#include "platform/ui/FormTable.h"

namespace {

const TControlTable& LinePointTable()
{
    // Works on a copy, so the pointer editor's own table keeps its rows. The button's parent,
    // "TabFormat", must be among the copied rows.
    static const TControlTable table = [] {
        TControlTable t = TSeriesPointerEditor::Table();
        t.Name = "LinePointEditor";
        t.Rows.push_back({.Kind = TControlKind::Custom, .Name = "BLines", .Caption = "&Lines...",
                          .Place = {150, 56, 120, 25}, .Parent = "TabFormat", .Class = "TButtonPen"});
        return t;
    }();
    return table;
}

}  // namespace

TLinePointEditor::TLinePointEditor(QWidget* owner) : TSeriesPointerEditor(owner, LinePointTable())
{
    BLines = Built().Get<TButtonPen>("BLines");
}

const TControlTable& TLinePointEditor::Table() { return LinePointTable(); }

void TLinePointEditor::LoadControls()
{
    TSeriesPointerEditor::LoadControls();
    auto* series = dynamic_cast<TMyPointSeries*>(Tag());
    // A tag of another class links null, so a pen from an earlier series is not carried over.
    BLines->LinkPen(series ? series->LinesPen() : nullptr);
}

void DuvLinePointEditorInitialization()
{
    RegisterEditorFormClass("TLinePointEditor", &CreateEditorFormOf<TLinePointEditor>, &TLinePointEditor::Table());
}

void DuvLinePointEditorFinalization() { UnregisterEditorFormClass("TLinePointEditor"); }
