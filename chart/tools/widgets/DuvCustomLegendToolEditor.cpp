/*
 * Adds "Options" and "Grid" pages to the annotation editor for a custom legend. The options are
 * bound to properties of the tool, but the grid's numbers are not, so they take their own path.
 * One array, GridValues, ties each up-down to a getter and a setter of the grid: LoadControls
 * walks it to fill the controls, and GridChange walks it to write a changed one back and ask for a
 * repaint. A new grid number needs a row in the table and an entry in that array.
 */
#include "chart/tools/widgets/DuvCustomLegendToolEditor.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/tools/DuvCustomLegendTool.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The grid's up-downs and the grid values they show and write.
struct TGridValue {
    // Name of the up-down's row in the table. The constructor, the load and the write all find the
    // control by it, so a mismatch breaks the link between them.
    const char* Edit;
    // Pointers to members of the grid, so one loop can serve all the values. For "UDFixedCols"
    // they call FixedCols to show the number and SetFixedCols to store it.
    int (TLegendGrid::*Get)() const;
    void (TLegendGrid::*Set)(int);
};

// The grid has no size of its own (it fills the box): width and height are its cells'.
const TGridValue GridValues[] = {
    {"UDColCount", &TLegendGrid::ColCount, &TLegendGrid::SetColCount},
    {"UDRowCount", &TLegendGrid::RowCount, &TLegendGrid::SetRowCount},
    {"UDFixedCols", &TLegendGrid::FixedCols, &TLegendGrid::SetFixedCols},
    {"UDFixedRows", &TLegendGrid::FixedRows, &TLegendGrid::SetFixedRows},
    {"UDGridWidth", &TLegendGrid::DefaultColWidth, &TLegendGrid::SetDefaultColWidth},
    {"UDGridHeight", &TLegendGrid::DefaultRowHeight, &TLegendGrid::SetDefaultRowHeight},
};

// Given as the Unbound text of each grid up-down, where a bound row would have a Property.
constexpr const char* kGridValue = "a setting of the legend's grid, which the tool does not publish";

}  // namespace

// The new tab sheets name "PageControl1" as parent, though no row here creates it: it comes from
// the annotation editor's table that this one extends. Renaming it there would break these rows.
const TControlTable& TCustomLegendToolEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table = Extended(
        "CustomLegendToolEditor", &TCustomLegendTool::StaticClass,
        {
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBDrag1", .Caption = "Allow &Drag", .Place = {8, 8, 140, 20},
             .Parent = "TabOptions", .Property = "AllowDrag"},
            {.Kind = K::CheckBox, .Name = "CBResize1", .Caption = "Allow &Resize", .Place = {8, 34, 140, 20},
             .Parent = "TabOptions", .Property = "AllowResize"},
            {.Kind = K::TabSheet, .Name = "TabGrid", .Caption = "Grid", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LColCount", .Caption = "&Col count:", .Place = {8, 12, 72, 16},
             .Parent = "TabGrid", .Buddy = "UDColCount"},
            {.Kind = K::SpinEdit, .Name = "UDColCount", .Accessible = "Col count", .Place = {84, 8, 64, 22},
             .Parent = "TabGrid", .Min = 0, .Max = 1000, .Unbound = kGridValue},
            {.Kind = K::Label, .Name = "LRowCount", .Caption = "&Row count:", .Place = {8, 42, 72, 16},
             .Parent = "TabGrid", .Buddy = "UDRowCount"},
            {.Kind = K::SpinEdit, .Name = "UDRowCount", .Accessible = "Row count", .Place = {84, 38, 64, 22},
             .Parent = "TabGrid", .Min = 0, .Max = 1000, .Unbound = kGridValue},
            {.Kind = K::Label, .Name = "LFixedCols", .Caption = "Fixed &cols:", .Place = {152, 12, 74, 16},
             .Parent = "TabGrid", .Buddy = "UDFixedCols"},
            {.Kind = K::SpinEdit, .Name = "UDFixedCols", .Accessible = "Fixed cols", .Place = {228, 8, 60, 22},
             .Parent = "TabGrid", .Min = 0, .Max = 1000, .Unbound = kGridValue},
            {.Kind = K::Label, .Name = "LFixedRows", .Caption = "Fixed &rows:", .Place = {152, 42, 74, 16},
             .Parent = "TabGrid", .Buddy = "UDFixedRows"},
            {.Kind = K::SpinEdit, .Name = "UDFixedRows", .Accessible = "Fixed rows", .Place = {228, 38, 60, 22},
             .Parent = "TabGrid", .Min = 0, .Max = 1000, .Unbound = kGridValue},
            {.Kind = K::Label, .Name = "LGridWidth", .Caption = "&Width:", .Place = {8, 72, 72, 16},
             .Parent = "TabGrid", .Buddy = "UDGridWidth"},
            {.Kind = K::SpinEdit, .Name = "UDGridWidth", .Accessible = "Width", .Place = {84, 68, 64, 22},
             .Parent = "TabGrid", .Min = 0, .Max = 32000, .Unbound = kGridValue},
            {.Kind = K::Label, .Name = "LGridHeight", .Caption = "&Height:", .Place = {152, 72, 74, 16},
             .Parent = "TabGrid", .Buddy = "UDGridHeight"},
            {.Kind = K::SpinEdit, .Name = "UDGridHeight", .Accessible = "Height", .Place = {228, 68, 60, 22},
             .Parent = "TabGrid", .Min = 0, .Max = 32000, .Unbound = kGridValue},
        });
    return table;
}

TCustomLegendToolEditor::TCustomLegendToolEditor(QWidget* owner) : TAnnotationToolEdit(owner, Table())
{
    const TBuiltForm& b = Built();
    TabOptions = b.Control("TabOptions");
    TabGrid = b.Control("TabGrid");
    UDColCount = b.Get<QSpinBox>("UDColCount");
    UDRowCount = b.Get<QSpinBox>("UDRowCount");
    UDFixedCols = b.Get<QSpinBox>("UDFixedCols");
    UDFixedRows = b.Get<QSpinBox>("UDFixedRows");
    UDGridWidth = b.Get<QSpinBox>("UDGridWidth");
    UDGridHeight = b.Get<QSpinBox>("UDGridHeight");
    // All six up-downs share one handler, so each connection captures its own control to tell
    // GridChange which one changed. The pointer is captured by value because the loop variable is
    // gone when the signal arrives.
    for (const TGridValue& value : GridValues) {
        QSpinBox* edit = b.Get<QSpinBox>(value.Edit);
        connect(edit, &QSpinBox::valueChanged, this, [this, edit] { RunHandler([this, edit] { GridChange(edit); }); });
    }
}

// Null both when the tool is no custom legend and when Tool() itself is null, so a grid that is
// not null also means there is a tool.
TLegendGrid* TCustomLegendToolEditor::Grid() const
{
    auto* tool = dynamic_cast<TCustomLegendTool*>(Tool());
    return tool ? tool->Grid() : nullptr;
}

// After the inherited load, the "Grid" page is shown or hidden on every load, since the tool may
// differ from the last one. At design time the page is hidden; without a grid it is disabled and
// its numbers are left as they were.
void TCustomLegendToolEditor::LoadControls()
{
    TAnnotationToolEdit::LoadControls();
    TAnnotationTool* tool = Tool();
    if (!tool) return;
    // A legend being designed gets its grid filled by the application's code.
    PageControl1->setTabVisible(PageControl1->indexOf(TabGrid), !(tool->ComponentState() & csDesigning));
    TLegendGrid* grid = Grid();
    TabGrid->setEnabled(grid != nullptr);
    if (!grid) return;
    // Each value is read through its getter and put in the control quietly, so that showing the
    // grid's numbers does not count as an edit.
    for (const TGridValue& value : GridValues) SetValueQuietly(Built().Get<QSpinBox>(value.Edit), (grid->*value.Get)());
}

// Finds the entry whose control is the given one and calls its setter. Setting "UDRowCount" to 5
// matches the second entry and calls SetRowCount(5); a control outside the array changes nothing
// in the grid. Loads are ignored, so values being shown are not written back.
void TCustomLegendToolEditor::GridChange(QSpinBox* edit)
{
    TLegendGrid* grid = Grid();
    if (Loading() || !grid) return;
    for (const TGridValue& value : GridValues)
        if (Built().Control(value.Edit) == edit) (grid->*value.Set)(edit->value());
    // Tool() needs no null test here, because Grid() got the grid from it. The repaint comes after
    // the setter so that the chart is drawn with the new number.
    Tool()->RequestRepaint();
}

// The tool's editor is looked up by this class name, and the entry carries this class's own table,
// not the annotation editor's.
void DuvCustomLegendToolEditorInitialization()
{
    RegisterEditorFormClass("TCustomLegendToolEditor", &CreateEditorFormOf<TCustomLegendToolEditor>,
                            &TCustomLegendToolEditor::Table());
}

void DuvCustomLegendToolEditorFinalization() { UnregisterEditorFormClass("TCustomLegendToolEditor"); }
