/*
 * Edits an axis scroll bar tool: its own options on one page and an embedded TScrollbarEditor on
 * the other. The inherited axis chooser reaches the bar's axis through the GetAxis and SetAxis
 * overrides. The embedded editor is made with the form but receives the tool when the Format page
 * is first opened; after that LoadControls refreshes it along with the rest.
 */
#include "chart/tools/widgets/DuvAxisScrollBarEdit.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvToolsScrollBar.h"
#include "chart/tools/widgets/DuvLegendScrollBarEditor.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TAxisScrollBarEditor::Table()
{
    using K = TControlKind;
    constexpr int top = TopHeight;
    // Built through a lambda so that the caption can be set before the table becomes const.
    static const TControlTable table = [] {
        TControlTable made = Extended(
            "AxisScrollBarEditor", &TAxisScrollBarTool::StaticClass, {528, 330 + top},
            {
                {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Axis scroll bar pages",
                 .Place = {0, top, 528, 330}, .Anchors = faAll},
                {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
                {.Kind = K::CheckBox, .Name = "CBAllowResize", .Caption = "Allow &Resize",
                 .Place = {8, 10, 160, 20}, .Parent = "TabOptions", .Property = "AllowResize"},
                {.Kind = K::Label, .Name = "LMargin", .Caption = "&Margin:", .Place = {8, 42, 70, 16},
                 .Parent = "TabOptions", .Buddy = "UDMargin"},
                {.Kind = K::SpinEdit, .Name = "UDMargin", .Accessible = "Margin", .Place = {82, 38, 70, 22},
                 .Parent = "TabOptions", .Property = "Margin", .Min = 0, .Max = 300},
                {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
            });
        made.Caption = "Axis ScrollBar";
        return made;
    }();
    return table;
}

TAxisScrollBarEditor::TAxisScrollBarEditor(QWidget* owner) : TAxisToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabFormat = b.Control("TabFormat");
    PageControl1->setCurrentWidget(TabOptions);
    // Made here so that FormatEditor() has a form to return before the page is opened, and hidden
    // so that it does not appear over this form meanwhile.
    formatEditor_ = new TScrollbarEditor(this);
    formatEditor_->hide();
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TAxisScrollBarEditor::PageControl1Change));
}

TAxisScrollBarTool* TAxisScrollBarEditor::Bar() const { return dynamic_cast<TAxisScrollBarTool*>(Tag()); }

// The base version looks for a TDuvCustomToolAxis; this one asks the scroll bar tool for its axis.
// SetAxis must be overridden with it, since the chooser reads through one and writes through the
// other.
TChartAxis* TAxisScrollBarEditor::GetAxis() const
{
    TAxisScrollBarTool* bar = Bar();
    return bar ? bar->Axis() : nullptr;
}

void TAxisScrollBarEditor::SetAxis(TChartAxis* axis)
{
    if (TAxisScrollBarTool* bar = Bar()) bar->SetAxis(axis);
}

void TAxisScrollBarEditor::LoadControls()
{
    TAxisToolEditor::LoadControls();
    // formatEditor_ is set from construction on, so the flag rather than the pointer tells whether
    // it is in use.
    if (formatEmbedded_) formatEditor_->RefreshControls(Bar());
}

void TAxisScrollBarEditor::PageControl1Change()
{
    TAxisScrollBarTool* bar = Bar();
    // Returning before the flag is set matters when there is no tool: the page can still be filled
    // on a later visit.
    if (!bar || formatEmbedded_ || PageControl1->currentWidget() != TabFormat) return;
    // Set before the embedding, so a nested page change during it cannot embed the form a second
    // time.
    formatEmbedded_ = true;
    // On a page the embedded form is not a dialog to accept or cancel, so its button panel goes; a
    // null panel is accepted.
    if (QWidget* panel = formatEditor_->OKCancelPanel()) panel->hide();
    formatEditor_->SetAlign(alClient);
    EmbedFormWithTag(formatEditor_, TabFormat, bar);
}

void DuvAxisScrollBarEditInitialization()
{
    RegisterEditorFormClass("TAxisScrollBarEditor", &CreateEditorFormOf<TAxisScrollBarEditor>,
                            &TAxisScrollBarEditor::Table());
}

void DuvAxisScrollBarEditFinalization() { UnregisterEditorFormClass("TAxisScrollBarEditor"); }
