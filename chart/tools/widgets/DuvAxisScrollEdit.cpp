/*
 * Edits an axis scroll tool with a check box and a combo box placed below the inherited axis
 * panel. Both name their tool property in the table, so no handlers are connected here, and the
 * one change to the inherited behaviour is that the border button is hidden.
 */
#include "chart/tools/widgets/DuvAxisScrollEdit.h"

#include <QCheckBox>
#include <QComboBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvToolsAxisScroll.h"
#include "platform/ui/FormTable.h"

const TControlTable& TAxisScrollEditor::Table()
{
    using K = TControlKind;
    // With TopHeight 73 the form is 143 high and the check box sits at 81.
    constexpr int top = TopHeight;
    static const TControlTable table =
        Extended("AxisScrollEditor", &TAxisScrollTool::StaticClass, {300, top + 70},
                 {
                     {.Kind = K::CheckBox, .Name = "CBInverted", .Caption = "Scroll &Inverted",
                      .Place = {8, top + 8, 200, 20}, .Property = "ScrollInverted"},
                     {.Kind = K::Label, .Name = "LLimit", .Caption = "&Limit scroll:", .Place = {8, top + 40, 80, 16},
                      .Buddy = "CBLimit"},
                     {.Kind = K::ComboBox, .Name = "CBLimit", .Accessible = "Limit scroll",
                      .Place = {92, top + 36, 120, 22}, .Property = "Limit",
                      .Choices = {"None", "Minimum", "Maximum", "Both"}},
                 });
    return table;
}

TAxisScrollEditor::TAxisScrollEditor(QWidget* owner) : TAxisToolEditor(owner, Table())
{
}

void TAxisScrollEditor::LoadControls()
{
    TAxisToolEditor::LoadControls();
    // Must follow the base call, which sets the button's visibility from the tool's published Pen
    // on each load and could show it again.
    BPen->hide();
}

void DuvAxisScrollEditInitialization()
{
    RegisterEditorFormClass("TAxisScrollEditor", &CreateEditorFormOf<TAxisScrollEditor>, &TAxisScrollEditor::Table());
}

void DuvAxisScrollEditFinalization() { UnregisterEditorFormClass("TAxisScrollEditor"); }
