/*
 * Extends the bar series editor by one control: the base form's table is copied, renamed and given
 * a pen button, and the constructor hands the result to the base class. Each load then links that
 * button to the join pen of the series being edited.
 */
#include "chart/series-ext/widgets/DuvBarJoinEditor.h"

#include "chart/editor/DuvPenDlg.h"
#include "chart/series-ext/MyPoint.h"
#include "platform/ui/FormTable.h"

namespace {

const TControlTable& BarJoinTable()
{
    static const TControlTable table = [] {
        TControlTable t = TBarSeriesEditor::Table();
        t.Name = "BarJoinEditor";
        t.Edited = &TBarJoinSeries::StaticClass;
        t.Rows.push_back({.Kind = TControlKind::Custom, .Name = "BJoin", .Caption = "&Join...",
                          .Place = {8, 140, 100, 27}, .Parent = "TabOptions", .Class = "TButtonPen"});
        return t;
    }();
    return table;
}

}  // namespace

TBarJoinEditor::TBarJoinEditor(QWidget* owner) : TBarSeriesEditor(owner, BarJoinTable())
{
    BJoin = Built().Get<TButtonPen>("BJoin");
}

const TControlTable& TBarJoinEditor::Table() { return BarJoinTable(); }

void TBarJoinEditor::LoadSeries()
{
    TBarSeriesEditor::LoadSeries();
    auto* series = dynamic_cast<TBarJoinSeries*>(Series());
    // For a series of another class the button is linked to null, after the base has loaded its
    // own controls.
    BJoin->LinkPen(series ? series->JoinPen() : nullptr);
}

void DuvBarJoinEditorInitialization()
{
    RegisterEditorFormClass("TBarJoinEditor", &CreateEditorFormOf<TBarJoinEditor>, &TBarJoinEditor::Table());
}

void DuvBarJoinEditorFinalization() { UnregisterEditorFormClass("TBarJoinEditor"); }
