/*
 * Edits an arrow tool with sliders, spin edits and check boxes bound to its properties by name,
 * and with nested pen and brush editors for its border and pattern. The constructor builds the
 * controls from the table and connects the page change. Tag then supplies the tool, LoadControls
 * shows its values, and PageControl1Change makes a nested editor the first time its page is
 * opened. Once made, the nested editors are refreshed with every load, so they show the same tool
 * as the bound controls.
 */
#include "chart/tools/widgets/DuvArrowToolEditor.h"

#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvArrowTool.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The end points use spin edits because they are exact coordinates and may be negative, down to
// -32700. The other numbers are sliders, whose Frequency divides the range: Angle runs from 0 to
// 360 by 45, which gives 8 parts, and Z from -1000 to 1000 by 200, which gives 10. TabBorder and
// TabPattern have no child rows, since PageControl1Change fills them.
const TControlTable& ArrowToolEditorTable()
{
    using K = TControlKind;
    // A static local, so the address passed at registration and the references handed out by Table
    // stay valid until the program ends.
    static const TControlTable table{
        .Name = "ArrowToolEditor",
        .Caption = "Arrow",
        .DesignClient = {360, 230},
        .Edited = &TArrowTool::StaticClass,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Arrow pages", .Place = {0, 0, 360, 230},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabPosition", .Caption = "Position", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LFromX", .Caption = "From &X:", .Place = {8, 12, 60, 16}, .Parent = "TabPosition",
             .Buddy = "UDFromX"},
            {.Kind = K::SpinEdit, .Name = "UDFromX", .Accessible = "From X", .Place = {72, 8, 80, 22},
             .Parent = "TabPosition", .Property = "FromPoint.X", .Min = -32700, .Max = 32700},
            {.Kind = K::Label, .Name = "LFromY", .Caption = "From &Y:", .Place = {8, 42, 60, 16}, .Parent = "TabPosition",
             .Buddy = "UDFromY"},
            {.Kind = K::SpinEdit, .Name = "UDFromY", .Accessible = "From Y", .Place = {72, 38, 80, 22},
             .Parent = "TabPosition", .Property = "FromPoint.Y", .Min = -32700, .Max = 32700},
            {.Kind = K::Label, .Name = "LToX", .Caption = "T&o X:", .Place = {164, 12, 50, 16}, .Parent = "TabPosition",
             .Buddy = "UDToX"},
            {.Kind = K::SpinEdit, .Name = "UDToX", .Accessible = "To X", .Place = {218, 8, 80, 22},
             .Parent = "TabPosition", .Property = "ToPoint.X", .Min = -32700, .Max = 32700},
            {.Kind = K::Label, .Name = "LToY", .Caption = "&To Y:", .Place = {164, 42, 50, 16}, .Parent = "TabPosition",
             .Buddy = "UDToY"},
            {.Kind = K::SpinEdit, .Name = "UDToY", .Accessible = "To Y", .Place = {218, 38, 80, 22},
             .Parent = "TabPosition", .Property = "ToPoint.Y", .Min = -32700, .Max = 32700},
            {.Kind = K::TabSheet, .Name = "TabSize", .Caption = "Size", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LWidth", .Caption = "&Width:", .Place = {8, 14, 96, 16}, .Parent = "TabSize",
             .Buddy = "TBWidth"},
            {.Kind = K::TrackBar, .Name = "TBWidth", .Accessible = "Width", .Place = {108, 8, 190, 28},
             .Parent = "TabSize", .Property = "Width", .Min = 0, .Max = 1000, .Frequency = 100},
            {.Kind = K::Label, .Name = "LHeight", .Caption = "&Height:", .Place = {8, 50, 96, 16}, .Parent = "TabSize",
             .Buddy = "TBHeight"},
            {.Kind = K::TrackBar, .Name = "TBHeight", .Accessible = "Height", .Place = {108, 44, 190, 28},
             .Parent = "TabSize", .Property = "Height", .Min = 0, .Max = 1000, .Frequency = 100},
            {.Kind = K::Label, .Name = "LPercent", .Caption = "&Percent body:", .Place = {8, 86, 96, 16},
             .Parent = "TabSize", .Buddy = "TBPercent"},
            {.Kind = K::TrackBar, .Name = "TBPercent", .Accessible = "Percent body", .Place = {108, 80, 190, 28},
             .Parent = "TabSize", .Property = "Percent", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LAngle", .Caption = "&Angle:", .Place = {8, 14, 90, 16}, .Parent = "TabOptions",
             .Buddy = "TBAngle"},
            {.Kind = K::TrackBar, .Name = "TBAngle", .Accessible = "Angle", .Place = {102, 8, 196, 28},
             .Parent = "TabOptions", .Property = "Angle", .Min = 0, .Max = 360, .Frequency = 45},
            {.Kind = K::Label, .Name = "LZ", .Caption = "&Z:", .Place = {8, 50, 90, 16}, .Parent = "TabOptions",
             .Buddy = "TBZ"},
            {.Kind = K::TrackBar, .Name = "TBZ", .Accessible = "Z", .Place = {102, 44, 196, 28}, .Parent = "TabOptions",
             .Property = "Z", .Min = -1000, .Max = 1000, .Frequency = 200},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 86, 90, 16},
             .Parent = "TabOptions", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {102, 80, 196, 28},
             .Parent = "TabOptions", .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::CheckBox, .Name = "CBDraw2D", .Caption = "Draw &2D", .Place = {8, 118, 140, 20},
             .Parent = "TabOptions", .Property = "Draw2D"},
            {.Kind = K::CheckBox, .Name = "CBFilled", .Caption = "&Filled", .Place = {8, 142, 140, 20},
             .Parent = "TabOptions", .Property = "Filled"},
            {.Kind = K::CheckBox, .Name = "CBRotateGradient", .Caption = "&Rotate Gradient", .Place = {8, 166, 160, 20},
             .Parent = "TabOptions", .Property = "RotateGradient"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

TArrowToolEditor::TArrowToolEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    // The controls must exist before the lookups below. The names there have to match the table's
    // rows letter for letter, as the members found by them are used without further tests.
    BuildControls(ArrowToolEditorTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabPosition = b.Control("TabPosition");
    TabBorder = b.Control("TabBorder");
    TabPattern = b.Control("TabPattern");
    // Done before the signal is connected, so choosing the first page does not run
    // PageControl1Change during construction.
    PageControl1->setCurrentWidget(TabPosition);
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TArrowToolEditor::PageControl1Change));
}

const TControlTable& TArrowToolEditor::Table() { return ArrowToolEditorTable(); }

// Null when Tag is empty or holds something other than an arrow tool; LoadControls and
// PageControl1Change check for that before they touch the pen or the brush.
TArrowTool* TArrowToolEditor::Tool() const { return dynamic_cast<TArrowTool*>(Tag()); }

void TArrowToolEditor::LoadControls()
{
    // The base class loads the bound rows first, with or without a tool; only the nested editors
    // depend on the check that follows.
    TDuvEditorForm::LoadControls();
    TArrowTool* tool = Tool();
    if (!tool) return;
    // An editor whose page was never opened is still null and is skipped; it will take the tool's
    // current pen or brush when it is made. An existing one is given the object again because Tag
    // may hold a different tool by now.
    if (borderEditor_) borderEditor_->RefreshControls(&tool->Pen());
    if (patternEditor_) patternEditor_->RefreshControls(&tool->Brush());
}

void TArrowToolEditor::PageControl1Change()
{
    TArrowTool* tool = Tool();
    if (!tool) return;
    QWidget* page = PageControl1->currentWidget();
    // The null test keeps a second visit from putting another editor on the page. If there was no
    // tool on the first visit, the pointer is still null and the next visit makes the editor.
    if (page == TabBorder && !borderEditor_)
        borderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(&tool->Pen()), TabBorder);
    // The brush editor follows the same rule with its own pointer, so opening one page never makes
    // the editor of the other.
    if (page == TabPattern && !patternEditor_) patternEditor_ = EmbedScrolled<TBrushDialog>(&tool->Brush(), TabPattern);
}

void DuvArrowToolEditorInitialization()
{
    // Registers the class name together with the function that creates the form and the table that
    // describes it. The finalization below must use the same name to remove the entry.
    RegisterEditorFormClass("TArrowToolEditor", &CreateEditorFormOf<TArrowToolEditor>, &TArrowToolEditor::Table());
}

void DuvArrowToolEditorFinalization() { UnregisterEditorFormClass("TArrowToolEditor"); }
