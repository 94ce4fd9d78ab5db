/*
 * Adds the Gantt tool's own controls to the inherited series editor and keeps them in step with
 * the tool. Rows of the table that name a Property are tied to the tool by that name, while the
 * two cursor choosers are unbound and are handled here. LoadControls shows the tool's series and
 * cursors, and the change and button handlers write a new cursor back. The form class is
 * registered by name together with its factory and table, and unregistered under the same name.
 */
#include "chart/tools/widgets/DuvGanttToolEditor.h"

#include <QComboBox>
#include <QPushButton>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/GanttCh.h"
#include "chart/tools/DuvGanttTool.h"
#include "chart/tools/widgets/DuvToolCursorChoice.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TGanttToolEditor::Table()
{
    using K = TControlKind;
    // Rows are placed relative to TopHeight, so they move together if it changes. The lowest
    // chooser starts at top + 122 and is 22 high, ending at top + 144 inside a form height of top
    // + 160.
    constexpr int top = TopHeight;
    // Built on the first call and kept for the life of the program, so the reference and the
    // address given to the registry stay valid.
    static const TControlTable table = Extended(
        "GanttToolEditor", &TGanttTool::StaticClass, {320, top + 160},
        {
            {.Kind = K::Label, .Name = "LMinPixels", .Caption = "&Resize pixels tolerance:", .Place = {8, top + 12, 150, 16},
             .Buddy = "UpDown1"},
            {.Kind = K::SpinEdit, .Name = "UpDown1", .Accessible = "Resize pixels tolerance", .Place = {162, top + 8, 64, 22},
             .Property = "MinPixels", .Min = 0, .Max = 100},
            {.Kind = K::CheckBox, .Name = "CBAllowDrag", .Caption = "Allow &Drag", .Place = {8, top + 40, 200, 20},
             .Property = "AllowDrag"},
            {.Kind = K::Label, .Name = "LCursorDrag", .Caption = "&Cursor:", .Place = {26, top + 68, 50, 16},
             .Buddy = "CBCursorDrag"},
            {.Kind = K::ComboBox, .Name = "CBCursorDrag", .Accessible = "Drag cursor", .Place = {80, top + 64, 150, 22},
             .Unbound = kCursorNames},
            {.Kind = K::Button, .Name = "SpeedButton1", .Caption = "...", .Hint = "Drag cursor editor",
             .Accessible = "Drag cursor editor", .Place = {234, top + 64, 28, 22}},
            {.Kind = K::CheckBox, .Name = "CBAllowResize", .Caption = "Allow &Resize", .Place = {8, top + 98, 200, 20},
             .Property = "AllowResize"},
            {.Kind = K::Label, .Name = "LCursorResize", .Caption = "C&ursor:", .Place = {26, top + 126, 50, 16},
             .Buddy = "CBCursorResize"},
            {.Kind = K::ComboBox, .Name = "CBCursorResize", .Accessible = "Resize cursor",
             .Place = {80, top + 122, 150, 22}, .Unbound = kCursorNames},
            {.Kind = K::Button, .Name = "SpeedButton2", .Caption = "...", .Hint = "Resize cursor editor",
             .Accessible = "Resize cursor editor", .Place = {234, top + 122, 28, 22}},
        });
    return table;
}

TGanttToolEditor::TGanttToolEditor(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    // The base constructor has received the table, so the controls are fetched here by the names
    // given in its rows; a name changed there must be changed here too.
    const TBuiltForm& b = Built();
    CBCursorDrag = b.Get<QComboBox>("CBCursorDrag");
    CBCursorResize = b.Get<QComboBox>("CBCursorResize");
    SpeedButton1 = b.Get<QPushButton>("SpeedButton1");
    SpeedButton2 = b.Get<QPushButton>("SpeedButton2");
    // currentIndexChanged is also emitted when code changes the selection, which is why the
    // handlers test Loading() before they write.
    connect(CBCursorDrag, &QComboBox::currentIndexChanged, this, Guarded(this, &TGanttToolEditor::CBCursorDragChange));
    connect(CBCursorResize, &QComboBox::currentIndexChanged, this,
            Guarded(this, &TGanttToolEditor::CBCursorResizeChange));
    connect(SpeedButton1, &QPushButton::clicked, this, Guarded(this, &TGanttToolEditor::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this, Guarded(this, &TGanttToolEditor::SpeedButton2Click));
}

// Null when the tag is unset or is not a Gantt tool; the callers here test for that before using
// it.
TGanttTool* TGanttToolEditor::Gantt() const { return dynamic_cast<TGanttTool*>(Tag()); }

void TGanttToolEditor::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    TGanttTool* tool = Gantt();
    if (!tool) return;
    // Only Gantt bars can be dragged: the chooser offers no other series.
    FillSeriesCombo(CBSeries, TGanttSeries::StaticClass(), true);
    {
        // Inserting the row and selecting an entry would otherwise signal a series change although
        // the user chose nothing.
        const QSignalBlocker quiet(CBSeries);
        CBSeries->insertItem(0, NoSeriesText(), QVariant::fromValue<void*>(nullptr));
        // Looked up after the insertion, which shifts the other rows down by one. A tool without a
        // series matches the null data of row 0; a series that is not in the list gives -1 and
        // leaves nothing selected.
        CBSeries->setCurrentIndex(CBSeries->findData(QVariant::fromValue<void*>(tool->Series())));
    }
    ShowCursorChoice(CBCursorDrag, tool->CursorDrag());
    ShowCursorChoice(CBCursorResize, tool->CursorResize());
}

void TGanttToolEditor::CBCursorDragChange()
{
    TGanttTool* tool = Gantt();
    // Without the Loading() test, showing the tool's cursor during a load could write the
    // chooser's value back to the tool.
    if (!tool || Loading()) return;
    tool->SetCursorDrag(ChosenCursor(CBCursorDrag, tool->CursorDrag()));
}

void TGanttToolEditor::CBCursorResizeChange()
{
    TGanttTool* tool = Gantt();
    if (!tool || Loading()) return;
    tool->SetCursorResize(ChosenCursor(CBCursorResize, tool->CursorResize()));
}

void TGanttToolEditor::SpeedButton1Click()
{
    // No Loading() test is needed, since filling the controls does not emit clicked. The tool's
    // present cursor is passed in, and the result is set on the tool at once.
    if (TGanttTool* tool = Gantt()) tool->SetCursorDrag(EditCursorChoice(CBCursorDrag, tool, tool->CursorDrag()));
}

void TGanttToolEditor::SpeedButton2Click()
{
    if (TGanttTool* tool = Gantt())
        tool->SetCursorResize(EditCursorChoice(CBCursorResize, tool, tool->CursorResize()));
}

void DuvGanttToolEditorInitialization()
{
    RegisterEditorFormClass("TGanttToolEditor", &CreateEditorFormOf<TGanttToolEditor>, &TGanttToolEditor::Table());
}

void DuvGanttToolEditorFinalization() { UnregisterEditorFormClass("TGanttToolEditor"); }
