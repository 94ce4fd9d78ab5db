/*
 * Extends the series tool editor with a panel that hosts a legend editor for the tool's own
 * legend. The first FormShow with a tool in Tag creates that editor, and later shows keep it.
 * LoadControls then points the existing editor at another legend when Tag has moved to another
 * tool.
 */
#include "chart/tools/widgets/DuvExtraLegendToolEditor.h"

#include "chart/editor/DuvEdiLege.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/ChartLegend.h"
#include "chart/tools/DuvExtraLegendTool.h"
#include "platform/ui/FormTable.h"

const TControlTable& TExtraLegendEditor::Table()
{
    using K = TControlKind;
    // The panel starts at this height and takes 360 - top, so it ends exactly at the design height
    // of 360.
    constexpr int top = TopHeight;
    static const TControlTable table = Extended(
        "ExtraLegendEditor", &TExtraLegendTool::StaticClass, {420, 360},
        {
            {.Kind = K::Panel, .Name = "PanelLegend", .Accessible = "Legend", .Place = {0, top, 420, 360 - top},
             .Anchors = faAll},
        });
    return table;
}

TExtraLegendEditor::TExtraLegendEditor(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    PanelLegend = Built().Control("PanelLegend");
}

TExtraLegendTool* TExtraLegendEditor::ExtraLegend() const { return dynamic_cast<TExtraLegendTool*>(Tag()); }

void TExtraLegendEditor::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    // Bound to another tool: the page follows that tool's legend.
    TExtraLegendTool* tool = ExtraLegend();
    // Before the first FormShow there is no embedded editor, and nothing to redirect. An unchanged
    // legend is not loaded again here.
    if (tool && legendEditor_ && legendEditor_->Legend() != tool->Legend()) legendEditor_->RefreshControls(tool->Legend());
}

void TExtraLegendEditor::FormShow()
{
    TSeriesToolEditor::FormShow();
    TExtraLegendTool* tool = ExtraLegend();
    // Without this test a second show would embed another legend editor in the same panel.
    if (!tool || legendEditor_) return;
    TChartLegend* legend = tool->Legend();
    legendEditor_ = EmbedScrolledWith(PanelLegend, [legend](QWidget* host) {
        TFormDuvLegend* editor = TFormDuvLegend::CreateForLegend(host, legend);
        editor->SetAlign(alClient);
        EmbedFormWithTag(editor, host, legend);
        return editor;
    });
}

void DuvExtraLegendToolEditorInitialization()
{
    RegisterEditorFormClass("TExtraLegendEditor", &CreateEditorFormOf<TExtraLegendEditor>,
                            &TExtraLegendEditor::Table());
}

void DuvExtraLegendToolEditorFinalization() { UnregisterEditorFormClass("TExtraLegendEditor"); }
