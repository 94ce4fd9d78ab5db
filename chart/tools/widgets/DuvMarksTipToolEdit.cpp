/*
 * Builds the form that edits a mark tips tool: a static control table describes the widgets, and
 * the base constructor receives it. The options are bound to the tool through the property names
 * in the table rows, while the tip's format has a separate text shape editor embedded in its tab.
 * That editor is made on the first visit to the tab and kept in formatEditor_, which LoadControls
 * and PageControl1Change both consult. The tool is looked up through Tag() on each use, so nothing
 * here holds a pointer to it.
 */
#include "chart/tools/widgets/DuvMarksTipToolEdit.h"

#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/tools/DuvToolsMarks.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TMarksTipToolEdit::Table()
{
    using K = TControlKind;
    // The page control starts below the strip of height TopHeight and takes what is left of the
    // 260 design height, so its bottom edge stays at top + (260 - top) = 260 whatever TopHeight
    // is.
    constexpr int top = TopHeight;
    static const TControlTable table = Extended(
        "MarksTipToolEdit", &TMarksTipTool::StaticClass, {320, 260},
        {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Mark tips pages",
             .Place = {0, top, 320, 260 - top}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LMarkStyle", .Caption = "S&tyle:", .Place = {8, 12, 76, 16},
             .Parent = "TabOptions", .Buddy = "CBMarkStyle"},
            {.Kind = K::ComboBox, .Name = "CBMarkStyle", .Accessible = "Style", .Place = {88, 8, 180, 22},
             .Parent = "TabOptions", .Property = "Style", .Choices = MarksStyleChoices()},
            {.Kind = K::RadioGroup, .Name = "RGMouseAction", .Caption = "Mouse action:", .Place = {8, 38, 160, 66},
             .Parent = "TabOptions", .Property = "MouseAction"},
            {.Kind = K::RadioButton, .Name = "RBMove", .Caption = "&Move", .Place = {10, 20, 120, 20},
             .Parent = "RGMouseAction", .Value = mtmMove},
            {.Kind = K::RadioButton, .Name = "RBClick", .Caption = "&Click", .Place = {10, 42, 120, 20},
             .Parent = "RGMouseAction", .Value = mtmClick},
            {.Kind = K::Label, .Name = "LDelay", .Caption = "&Delay:", .Place = {8, 118, 76, 16}, .Parent = "TabOptions",
             .Buddy = "UDDelay"},
            {.Kind = K::SpinEdit, .Name = "UDDelay", .Accessible = "Delay", .Place = {88, 114, 72, 22},
             .Parent = "TabOptions", .Property = "MouseDelay", .Min = 0, .Max = 32000, .Frequency = 50},
            {.Kind = K::Label, .Name = "LDelayUnit", .Caption = "msec.", .Place = {166, 118, 40, 16},
             .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LHideDelay", .Caption = "&Hide Delay:", .Place = {8, 148, 76, 16},
             .Parent = "TabOptions", .Buddy = "UDHideDelay"},
            {.Kind = K::SpinEdit, .Name = "UDHideDelay", .Accessible = "Hide Delay", .Place = {88, 144, 72, 22},
             .Parent = "TabOptions", .Property = "HideDelay", .Min = 0, .Max = 32000, .Frequency = 50},
            {.Kind = K::Label, .Name = "LHideDelayUnit", .Caption = "msec.", .Place = {166, 148, 40, 16},
             .Parent = "TabOptions"},
            {.Kind = K::CheckBox, .Name = "CBSystem", .Caption = "Sys&tem Hints", .Place = {8, 176, 160, 20},
             .Parent = "TabOptions", .Property = "SystemHints"},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
        });
    return table;
}

// The base is built from the same table first, so the named controls can be looked up in the body.
// The signal is connected last because its handler reads PageControl1 and TabFormat.
TMarksTipToolEdit::TMarksTipToolEdit(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabFormat = b.Control("TabFormat");
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TMarksTipToolEdit::PageControl1Change));
}

// Null when no tool is set or the tag is of another class; callers test for it before use.
TMarksTipTool* TMarksTipToolEdit::Tips() const { return dynamic_cast<TMarksTipTool*>(Tag()); }

void TMarksTipToolEdit::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    TMarksTipTool* tool = Tips();
    if (!tool) return;
    // Before the first visit to the Format page there is no editor to refresh. Afterwards it must
    // be handed the current tool's format, or it would go on showing the one it was made with.
    if (formatEditor_) formatEditor_->RefreshControls(tool->GetFormat());
}

void TMarksTipToolEdit::PageControl1Change()
{
    TMarksTipTool* tool = Tips();
    // The null test on formatEditor_ makes a second visit do nothing, so the tab never receives
    // two editors.
    if (!tool || PageControl1->currentWidget() != TabFormat || formatEditor_) return;
    formatEditor_ = EmbedScrolled<TTextShapeEditor>(static_cast<TCustomTextShape*>(tool->GetFormat()), TabFormat);
    // The tool writes the tip's text itself.
    formatEditor_->PageControl1->setTabVisible(formatEditor_->PageControl1->indexOf(formatEditor_->TabText), false);
}

void DuvMarksTipToolEditInitialization()
{
    // The class name is the key of the registration, so finalization has to pass the same string.
    RegisterEditorFormClass("TMarksTipToolEdit", &CreateEditorFormOf<TMarksTipToolEdit>, &TMarksTipToolEdit::Table());
}

void DuvMarksTipToolEditFinalization() { UnregisterEditorFormClass("TMarksTipToolEdit"); }
