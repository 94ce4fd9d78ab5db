/*
 * Builds the form that edits a chart's data table: its position, legend, fonts and the pens of its
 * rows and columns. Simple settings are bound by the control table, and larger ones are handled by
 * embedded editors. These are made at two moments: FormShow makes the symbol editor and both font
 * editors together, while PageControl1Change makes each pen editor on the first visit to its page.
 * LoadControls only refreshes those that exist, so either order of loading and showing works.
 */
#include "chart/tools/widgets/DuvDataTableEditor.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvSymbolEditor.h"
#include "chart/engine/ChartLegend.h"
#include "chart/tools/DuvDataTableTool.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// This table stands alone instead of extending another one, so it gives its own name, caption,
// size and edited class. Names must be unique over the whole form: there are two pages captioned
// "Format" and two captioned "Text", told apart by "TabLegendFormat" and "TabLegendText".
// Properties such as "Legend.Visible" reach into the tool's legend. The left and top fields carry
// "!CBAutoPos", so they can be edited only while automatic positioning is off.
const TControlTable& DataTableEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "DataTableEditor",
        .Caption = "DataTable editor",
        .DesignClient = {340, 250},
        .Edited = &TDataTableTool::StaticClass,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Data table pages", .Place = {0, 0, 340, 250},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBInverted", .Caption = "&Inverted", .Place = {8, 10, 150, 20},
             .Parent = "TabFormat", .Property = "Inverted"},
            {.Kind = K::GroupBox, .Name = "GroupPosition", .Caption = "Position:", .Place = {8, 38, 200, 110},
             .Parent = "TabFormat"},
            {.Kind = K::CheckBox, .Name = "CBAutoPos", .Caption = "&Automatic", .Place = {10, 22, 150, 20},
             .Parent = "GroupPosition", .Property = "AutoPosition"},
            {.Kind = K::Label, .Name = "LLeft", .Caption = "&Left:", .Place = {10, 52, 50, 16}, .Parent = "GroupPosition",
             .Buddy = "UDLeft", .EnabledBy = "!CBAutoPos"},
            {.Kind = K::SpinEdit, .Name = "UDLeft", .Accessible = "Left", .Place = {64, 48, 80, 22},
             .Parent = "GroupPosition", .Property = "Left", .Min = -1000, .Max = 1000, .EnabledBy = "!CBAutoPos"},
            {.Kind = K::Label, .Name = "LTop", .Caption = "&Top:", .Place = {10, 80, 50, 16}, .Parent = "GroupPosition",
             .Buddy = "UDTop", .EnabledBy = "!CBAutoPos"},
            {.Kind = K::SpinEdit, .Name = "UDTop", .Accessible = "Top", .Place = {64, 76, 80, 22},
             .Parent = "GroupPosition", .Property = "Top", .Min = -1000, .Max = 1000, .EnabledBy = "!CBAutoPos"},
            {.Kind = K::TabSheet, .Name = "TabLegend", .Caption = "Legend", .Parent = "PageControl1"},
            {.Kind = K::PageControl, .Name = "PageLegend", .Accessible = "Legend pages", .Place = {4, 4, 326, 212},
             .Parent = "TabLegend"},
            {.Kind = K::TabSheet, .Name = "TabLegendFormat", .Caption = "Format", .Parent = "PageLegend"},
            {.Kind = K::CheckBox, .Name = "CBLegVisible", .Caption = "&Visible", .Place = {8, 10, 200, 20},
             .Parent = "TabLegendFormat", .Property = "Legend.Visible"},
            {.Kind = K::CheckBox, .Name = "CBFontColor", .Caption = "Font Series &Color", .Place = {8, 34, 200, 20},
             .Parent = "TabLegendFormat", .Property = "Legend.FontSeriesColor"},
            {.Kind = K::CheckBox, .Name = "CBOtherSide", .Caption = "&Other Side", .Place = {8, 58, 200, 20},
             .Parent = "TabLegendFormat", .Property = "Legend.OtherSide"},
            {.Kind = K::TabSheet, .Name = "TabSymbol", .Caption = "Symbol", .Parent = "PageLegend"},
            {.Kind = K::TabSheet, .Name = "TabLegendText", .Caption = "Text", .Parent = "PageLegend"},
            {.Kind = K::TabSheet, .Name = "TabText", .Caption = "Text", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabRows", .Caption = "Rows", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabColumns", .Caption = "Columns", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

// BuildControls must come before Built() is used, as it creates the controls that are looked up by
// name below.
TDataTableEditor::TDataTableEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(DataTableEditorTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    PageLegend = b.Get<QTabWidget>("PageLegend");
    TabFormat = b.Control("TabFormat");
    TabLegend = b.Control("TabLegend");
    TabLegendFormat = b.Control("TabLegendFormat");
    TabSymbol = b.Control("TabSymbol");
    TabLegendText = b.Control("TabLegendText");
    TabText = b.Control("TabText");
    TabRows = b.Control("TabRows");
    TabColumns = b.Control("TabColumns");
    // Both page controls are set to their first page before the signal is connected, so this
    // choice does not run PageControl1Change.
    PageControl1->setCurrentWidget(TabFormat);
    PageLegend->setCurrentWidget(TabLegendFormat);
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TDataTableEditor::PageControl1Change));
}

// Makes the file's own table available to callers outside, such as the form registry.
const TControlTable& TDataTableEditor::Table() { return DataTableEditorTable(); }

// Null for an empty tag or an object that is no data table; loading, showing and page changes then
// leave the embedded editors alone.
TDataTableTool* TDataTableEditor::Tool() const { return dynamic_cast<TDataTableTool*>(Tag()); }

// Hands each embedded editor the matching part of the current tool, since one made for an earlier
// tool would otherwise keep editing that tool. Before the first show all five pointers can be
// null, and the row and column editors stay null until their pages are opened.
void TDataTableEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TDataTableTool* tool = Tool();
    if (!tool) return;
    if (symbolEditor_) symbolEditor_->RefreshControls(&tool->Legend().Symbol());
    if (fontEditor_) fontEditor_->RefreshControls(&tool->Font());
    if (legendFontEditor_) legendFontEditor_->RefreshControls(tool->Legend().Font());
    if (rowsEditor_) rowsEditor_->RefreshControls(&tool->RowPen());
    if (columnsEditor_) columnsEditor_->RefreshControls(&tool->ColumnPen());
}

// The symbol editor's pointer stands for all three editors made here, so they must be created
// together: showing the form again finds it set and adds nothing. If there is no tool yet, nothing
// is made and the next show tries again.
void TDataTableEditor::FormShow()
{
    TDuvEditorForm::FormShow();
    TDataTableTool* tool = Tool();
    if (tool && !symbolEditor_) {
        symbolEditor_ = TSymbolEditor::Embed(&tool->Legend().Symbol(), TabSymbol);
        fontEditor_ = EmbedFontEditor(TabText);
        // EmbedFontEditor is given only the page to sit on, so the font to edit has to be passed
        // in this separate step.
        fontEditor_->RefreshControls(&tool->Font());
        // The legend's pages lie inside a page and are lower than the font editor: it scrolls there.
        legendFontEditor_ = EmbedScrolledWith(TabLegendText, [](QWidget* host) { return EmbedFontEditor(host); });
        legendFontEditor_->RefreshControls(tool->Legend().Font());
    }
}

// Listens to the outer pages only, not to the legend's inner ones, whose editors FormShow has
// made. The pen editors are built on the first visit and reused after that; if the tool changes in
// between, LoadControls moves them to the new pens.
void TDataTableEditor::PageControl1Change()
{
    TDataTableTool* tool = Tool();
    if (!tool) return;
    QWidget* page = PageControl1->currentWidget();
    if (page == TabRows && !rowsEditor_) rowsEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(&tool->RowPen()), TabRows);
    if (page == TabColumns && !columnsEditor_)
        columnsEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(&tool->ColumnPen()), TabColumns);
}

// Registers the form under its class name with its creator and table; the finalization below
// removes it by the same name.
void DuvDataTableEditorInitialization()
{
    RegisterEditorFormClass("TDataTableEditor", &CreateEditorFormOf<TDataTableEditor>, &TDataTableEditor::Table());
}

void DuvDataTableEditorFinalization() { UnregisterEditorFormClass("TDataTableEditor"); }
