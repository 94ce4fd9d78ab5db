/*
 * Builds the axis arrow tool's editor from a control table that extends the shared axis tool
 * table. Rows with a Property name a setting of the tool, so the Options page needs no handlers
 * here. The pen and brush editors are made when their tab is first opened, and from then on
 * LoadControls points them at the current tool. Arrow() reads the tool from the form's Tag at each
 * call, so nothing here caches it. Initialization registers the form under its class name and
 * Finalization removes it by the same name.
 */
#include "chart/tools/widgets/DuvAxisArrowEdit.h"

#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvAxisArrowTool.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

// The table is a function static: it is built on the first call, and the constructor and the
// registration share that one object. Rows refer to each other by Name through Parent and Buddy,
// so renaming one means changing those references and the lookups in the constructor too.
const TControlTable& TAxisArrowToolEditor::Table()
{
    using K = TControlKind;
    // The pages start below the inherited panel: with TopHeight 73 the page control gets 290 - 73
    // = 217 of the form's height.
    constexpr int top = TopHeight;
    static const TControlTable table = Extended(
        "AxisArrowToolEditor", &TAxisArrowTool::StaticClass, {300, 290},
        {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Axis arrow pages",
             .Place = {0, top, 300, 290 - top}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LLength", .Caption = "&Length:", .Place = {8, 12, 70, 16}, .Parent = "TabOptions",
             .Buddy = "UDLength"},
            {.Kind = K::SpinEdit, .Name = "UDLength", .Accessible = "Length", .Place = {82, 8, 64, 22},
             .Parent = "TabOptions", .Property = "Length", .Min = 0, .Max = 1000},
            {.Kind = K::Label, .Name = "LPos", .Caption = "P&osition:", .Place = {8, 42, 70, 16}, .Parent = "TabOptions",
             .Buddy = "CBPos"},
            {.Kind = K::ComboBox, .Name = "CBPos", .Accessible = "Position", .Place = {82, 38, 100, 22},
             .Parent = "TabOptions", .Property = "Position", .Choices = {"Start", "End", "Both"}},
            {.Kind = K::Label, .Name = "LScroll", .Caption = "&Scroll:", .Place = {8, 72, 70, 16}, .Parent = "TabOptions",
             .Buddy = "UDScroll"},
            {.Kind = K::SpinEdit, .Name = "UDScroll", .Accessible = "Scroll", .Place = {82, 68, 64, 22},
             .Parent = "TabOptions", .Property = "ScrollPercent", .Min = 1, .Max = 100},
            {.Kind = K::Label, .Name = "LScrollPercent", .Caption = "%", .Place = {150, 72, 14, 16},
             .Parent = "TabOptions"},
            {.Kind = K::CheckBox, .Name = "CBInv", .Caption = "&Inverted Scroll", .Place = {8, 98, 150, 20},
             .Parent = "TabOptions", .Property = "ScrollInverted"},
            {.Kind = K::Label, .Name = "LSize", .Caption = "Si&ze:", .Place = {8, 130, 70, 16}, .Parent = "TabOptions",
             .Buddy = "UDSize"},
            {.Kind = K::SpinEdit, .Name = "UDSize", .Accessible = "Size", .Place = {82, 126, 64, 22},
             .Parent = "TabOptions", .Property = "SizePercent", .Min = 0, .Max = 100},
            {.Kind = K::Label, .Name = "LSizePercent", .Caption = "%", .Place = {150, 130, 14, 16}, .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LWidth", .Caption = "&Width:", .Place = {8, 160, 70, 16}, .Parent = "TabOptions",
             .Buddy = "UDWidth"},
            {.Kind = K::SpinEdit, .Name = "UDWidth", .Accessible = "Width", .Place = {82, 156, 64, 22},
             .Parent = "TabOptions", .Property = "HeadWidth", .Min = 0, .Max = 1000},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
        });
    return table;
}

TAxisArrowToolEditor::TAxisArrowToolEditor(QWidget* owner) : TAxisToolEditor(owner, Table())
{
    // The names looked up here must match the Name of a row in Table().
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabBorder = b.Control("TabBorder");
    TabPattern = b.Control("TabPattern");
    // Options is selected before the signal is connected, so this change of page does not run
    // PageControl1Change during construction.
    PageControl1->setCurrentWidget(TabOptions);
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TAxisArrowToolEditor::PageControl1Change));
}

// Gives null when Tag holds no tool or one of another class, so callers check the result before
// they use it.
TAxisArrowTool* TAxisArrowToolEditor::Arrow() const { return dynamic_cast<TAxisArrowTool*>(Tag()); }

void TAxisArrowToolEditor::LoadControls()
{
    TAxisToolEditor::LoadControls();
    TAxisArrowTool* tool = Arrow();
    // An editor pointer stays null until its tab has been opened. One that exists is handed the
    // pen or brush of the tool now loaded, otherwise it would go on showing the former tool's.
    if (tool && borderEditor_) borderEditor_->RefreshControls(&tool->Pen());
    if (tool && patternEditor_) patternEditor_->RefreshControls(&tool->Brush());
}

void TAxisArrowToolEditor::PageControl1Change()
{
    TAxisArrowTool* tool = Arrow();
    // Without a tool nothing is embedded and the pointers stay null, so a later visit to the tab
    // can still make the editor.
    if (!tool) return;
    QWidget* page = PageControl1->currentWidget();
    // The null checks make embedding happen once per page; coming back to the tab finds the editor
    // already in place.
    if (page == TabBorder && !borderEditor_)
        borderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(&tool->Pen()), TabBorder);
    if (page == TabPattern && !patternEditor_) patternEditor_ = EmbedScrolled<TBrushDialog>(&tool->Brush(), TabPattern);
}

void DuvAxisArrowEditInitialization()
{
    RegisterEditorFormClass("TAxisArrowToolEditor", &CreateEditorFormOf<TAxisArrowToolEditor>,
                            &TAxisArrowToolEditor::Table());
}

void DuvAxisArrowEditFinalization() { UnregisterEditorFormClass("TAxisArrowToolEditor"); }
