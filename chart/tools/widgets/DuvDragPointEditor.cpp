/*
 * Edits the drag style of a drag point tool and the cursor of the series it works on. The style is
 * bound to the tool by the table, while the cursor belongs to the series and so goes through
 * handlers. Loading the form or choosing another series leads to ShowCursor, and the combo box and
 * the button beside it write back to that series.
 */
#include "chart/tools/widgets/DuvDragPointEditor.h"

#include <QComboBox>
#include <QPushButton>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/tools/DuvDragPoint.h"
#include "chart/tools/widgets/DuvToolCursorChoice.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TDragPointToolEdit::Table()
{
    using K = TControlKind;
    constexpr int top = TopHeight;
    // Places inside the group count from the group's own corner: the last radio button ends at 64
    // + 20 = 84, within the group's height of 90. The other rows are offset by the top height.
    static const TControlTable table = Extended(
        "DragPointToolEdit", &TDragPointTool::StaticClass, {300, top + 130},
        {
            {.Kind = K::RadioGroup, .Name = "RGStyle", .Caption = "Drag Style:", .Place = {8, top + 6, 120, 90}, .Property = "DragStyle"},
            {.Kind = K::RadioButton, .Name = "RBX", .Caption = "&X", .Place = {10, 20, 100, 20}, .Parent = "RGStyle", .Value = dsX},
            {.Kind = K::RadioButton, .Name = "RBY", .Caption = "&Y", .Place = {10, 42, 100, 20}, .Parent = "RGStyle", .Value = dsY},
            {.Kind = K::RadioButton, .Name = "RBBoth", .Caption = "&Both", .Place = {10, 64, 100, 20},
             .Parent = "RGStyle", .Value = dsBoth},
            {.Kind = K::Label, .Name = "LCursor", .Caption = "&Cursor:", .Place = {8, top + 108, 50, 16},
             .Buddy = "CBCursor"},
            {.Kind = K::ComboBox, .Name = "CBCursor", .Accessible = "Cursor", .Place = {62, top + 104, 150, 22},
             .Unbound = "names the cursors; it sets the cursor of the tool's series"},
            {.Kind = K::Button, .Name = "SpeedButton1", .Caption = "...", .Hint = "Cursor editor",
             .Accessible = "Cursor editor", .Place = {216, top + 104, 28, 22}},
        });
    return table;
}

TDragPointToolEdit::TDragPointToolEdit(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    CBCursor = b.Get<QComboBox>("CBCursor");
    SpeedButton1 = b.Get<QPushButton>("SpeedButton1");
    connect(CBCursor, &QComboBox::currentIndexChanged, this, Guarded(this, &TDragPointToolEdit::CBCursorChange));
    connect(SpeedButton1, &QPushButton::clicked, this, Guarded(this, &TDragPointToolEdit::SpeedButton1Click));
}

TDragPointTool* TDragPointToolEdit::DragPoint() const { return dynamic_cast<TDragPointTool*>(Tag()); }

// Null when no series is chosen or it is not a TChartSeries; each caller has to allow for that.
TChartSeries* TDragPointToolEdit::CursorSeries() const { return dynamic_cast<TChartSeries*>(GetToolSeries()); }

void TDragPointToolEdit::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    if (!DragPoint()) return;
    ShowCursor();
}

void TDragPointToolEdit::ShowCursor()
{
    TChartSeries* series = CursorSeries();
    // Without a series the box shows the default cursor and both controls are disabled, as there
    // is nothing to write to.
    ShowCursorChoice(CBCursor, series ? series->Cursor() : crDefault);
    CBCursor->setEnabled(series != nullptr);
    SpeedButton1->setEnabled(series != nullptr);
}

void TDragPointToolEdit::CBSeriesChange()
{
    TSeriesToolEditor::CBSeriesChange();
    // During a load LoadControls calls ShowCursor itself, after the base class has finished.
    if (!Loading()) ShowCursor();
}

void TDragPointToolEdit::CBCursorChange()
{
    TChartSeries* series = CursorSeries();
    // An index change during a load does not come from the user and must not reach the series.
    if (!series || Loading()) return;
    series->SetCursor(ChosenCursor(CBCursor, series->Cursor()));
}

void TDragPointToolEdit::SpeedButton1Click()
{
    if (TChartSeries* series = CursorSeries())
        series->SetCursor(EditCursorChoice(CBCursor, DragPoint(), series->Cursor()));
}

void DuvDragPointEditorInitialization()
{
    RegisterEditorFormClass("TDragPointToolEdit", &CreateEditorFormOf<TDragPointToolEdit>,
                            &TDragPointToolEdit::Table());
}

void DuvDragPointEditorFinalization() { UnregisterEditorFormClass("TDragPointToolEdit"); }
