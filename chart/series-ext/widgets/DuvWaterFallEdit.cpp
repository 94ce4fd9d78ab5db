/*
 * Extends the surface series editor to the water-fall series by adding one page, which edits the
 * pen of the water lines through an embedded pen dialog.
 */
#include "chart/series-ext/widgets/DuvWaterFallEdit.h"

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "platform/ui/FormTable.h"

const TControlTable& TWaterFallEditor::Table()
{
    static const TControlTable table = [] {
        TControlTable t{
            .Name = "WaterFallEditor",
            .Caption = "Water Fall",
            .DesignClient = TSurfaceSeriesEditor::Table().DesignClient,
            .Edited = &TWaterFallSeries::StaticClass,
            .Rows = Rows(),
        };
        // The new sheet goes after the inherited rows, which supply the PageControl1 it names as
        // Parent.
        t.Rows.push_back({.Kind = TControlKind::TabSheet, .Name = "TabLines", .Caption = "Lines", .Parent = "PageControl1"});
        return t;
    }();
    return table;
}

TWaterFallEditor::TWaterFallEditor(QWidget* owner) : TSurfaceSeriesEditor(owner, Table())
{
    // The base constructor has built the controls from this class's table by now, so the sheet can
    // be found by name.
    TabLines = Built().Control("TabLines");
    AddTab(TabLines, [this](QWidget* tab) { return TPenDialog::Embed(WaterFall()->WaterLines(), tab); });
}

void DuvWaterFallEditInitialization()
{
    RegisterEditorFormClass("TWaterFallEditor", &CreateEditorFormOf<TWaterFallEditor>, &TWaterFallEditor::Table());
}

void DuvWaterFallEditFinalization() { UnregisterEditorFormClass("TWaterFallEditor"); }
