/*
 * Edits a selector tool through a form built from a static table. The size and the two check boxes
 * are tied to tool properties by their rows, while the pen, the colour and the cursor are
 * connected by code. LoadControls shows the tool in Tag, and the two cursor handlers write the
 * choice back to it. All of them go through Tool() and leave the tool alone when there is none.
 */
#include "chart/tools/widgets/DuvSelectorToolEditor.h"

#include <QComboBox>
#include <QPushButton>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/tools/DuvSelectorTool.h"
#include "chart/tools/widgets/DuvToolCursorChoice.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TSelectorToolEditor::Table()
{
    using K = TControlKind;
    // The pen and colour buttons name no Property here because LoadControls links them to the
    // tool's pen and brush. CBCursor is Unbound for a like reason: its handler turns the chosen
    // item into a cursor.
    static const TControlTable table{
        .Name = "SelectorToolEditor",
        .Caption = "Selector",
        .DesignClient = {280, 170},
        .Edited = &TSelectorTool::StaticClass,
        .Rows = {
            {.Kind = K::Custom, .Name = "ButtonPen1", .Caption = "&Handles...", .Place = {8, 8, 100, 25},
             .Class = "TButtonPen"},
            {.Kind = K::Custom, .Name = "ButtonColor1", .Caption = "&Color...", .Place = {116, 8, 100, 25},
             .Class = "TButtonColor"},
            {.Kind = K::Label, .Name = "LSize", .Caption = "&Size:", .Place = {8, 46, 60, 16}, .Buddy = "UDSize"},
            {.Kind = K::SpinEdit, .Name = "UDSize", .Accessible = "Size", .Place = {72, 42, 64, 22},
             .Property = "HandleSize", .Min = 1, .Max = 100},
            {.Kind = K::CheckBox, .Name = "CBAllowDrag", .Caption = "&Allow Drag", .Place = {8, 74, 200, 20},
             .Property = "AllowDrag"},
            {.Kind = K::CheckBox, .Name = "CBResizeChart", .Caption = "Allow &Resize Chart", .Place = {8, 98, 200, 20},
             .Property = "AllowResizeChart"},
            {.Kind = K::Label, .Name = "LCursor", .Caption = "C&ursor:", .Place = {8, 134, 60, 16}, .Buddy = "CBCursor"},
            {.Kind = K::ComboBox, .Name = "CBCursor", .Accessible = "Cursor", .Place = {72, 130, 150, 22},
             .Unbound = kCursorNames},
            {.Kind = K::Button, .Name = "SpeedButton1", .Caption = "...", .Hint = "Cursor editor",
             .Accessible = "Cursor editor", .Place = {226, 130, 28, 22}},
        },
    };
    return table;
}

TSelectorToolEditor::TSelectorToolEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    // The controls must be built before Built() is read below, since the lookups by name find what
    // this call makes.
    BuildControls(Table());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    ButtonPen1 = b.Get<TButtonPen>("ButtonPen1");
    ButtonColor1 = b.Get<TButtonColor>("ButtonColor1");
    CBCursor = b.Get<QComboBox>("CBCursor");
    SpeedButton1 = b.Get<QPushButton>("SpeedButton1");
    connect(CBCursor, &QComboBox::currentIndexChanged, this, Guarded(this, &TSelectorToolEditor::CBCursorChange));
    connect(SpeedButton1, &QPushButton::clicked, this, Guarded(this, &TSelectorToolEditor::SpeedButton1Click));
}

// Null when Tag is empty or holds another kind of object.
TSelectorTool* TSelectorToolEditor::Tool() const { return dynamic_cast<TSelectorTool*>(Tag()); }

void TSelectorToolEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TSelectorTool* tool = Tool();
    ButtonPen1->LinkPen(tool ? &tool->Pen() : nullptr);
    // The colour edited belongs to the tool's brush, so the link goes to the brush's Color and not
    // to a property of the tool. With no tool both buttons are handed null, so neither is left
    // pointing at the previous tool's parts by this code.
    ButtonColor1->LinkProperty(tool ? &tool->Brush() : nullptr, "Color");
    if (tool) ShowCursorChoice(CBCursor, tool->Cursor());
}

// An index change can also come from filling the list, and the Loading() test keeps such a change
// from being written to the tool.
void TSelectorToolEditor::CBCursorChange()
{
    TSelectorTool* tool = Tool();
    if (!tool || Loading()) return;
    tool->SetCursor(ChosenCursor(CBCursor, tool->Cursor()));
}

void TSelectorToolEditor::SpeedButton1Click()
{
    // Whatever EditCursorChoice returns is set on the tool. There is no Loading() test, as this
    // runs from a button click and not from a change of value.
    if (TSelectorTool* tool = Tool()) tool->SetCursor(EditCursorChoice(CBCursor, tool, tool->Cursor()));
}

void DuvSelectorToolEditorInitialization()
{
    // The table is a function static, so its address stays good for as long as the registration
    // may use it.
    RegisterEditorFormClass("TSelectorToolEditor", &CreateEditorFormOf<TSelectorToolEditor>,
                            &TSelectorToolEditor::Table());
}

void DuvSelectorToolEditorFinalization() { UnregisterEditorFormClass("TSelectorToolEditor"); }
