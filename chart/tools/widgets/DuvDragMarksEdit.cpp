/*
 * Puts dragged series marks back in place from a single button added to the series tool form. The
 * table describes the button, the constructor finds it by name and wires it, and a click resets
 * either the chosen series or the whole chart. Registration under the class name lets the form be
 * created by name.
 */
#include "chart/tools/widgets/DuvDragMarksEdit.h"

#include <QPushButton>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/tools/DuvToolsMarks.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TDragMarksToolEditor::Table()
{
    using K = TControlKind;
    constexpr int top = TopHeight;
    static const TControlTable table = Extended(
        "DragMarksToolEditor", &TDragMarksTool::StaticClass, {300, 80},
        {
            {.Kind = K::Button, .Name = "Button1", .Caption = "&Reset positions", .Place = {8, top + 12, 130, 25}},
        });
    return table;
}

TDragMarksToolEditor::TDragMarksToolEditor(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    Button1 = Built().Get<QPushButton>("Button1");
    connect(Button1, &QPushButton::clicked, this, Guarded(this, &TDragMarksToolEditor::Button1Click));
}

void TDragMarksToolEditor::Button1Click()
{
    TDuvCustomToolSeries* tool = Tool();
    if (!tool) return;
    // A series that is not a TChartSeries fails the cast and is passed over, so a mixed list needs
    // no check in the loop below.
    auto reset = [](TCustomChartSeries* series) {
        if (auto* marked = dynamic_cast<TChartSeries*>(series)) marked->Marks().ResetPositions();
    };
    // A chosen series wins. The chart's list is walked only without one, and with neither a series
    // nor a parent chart the click does nothing.
    if (TCustomChartSeries* series = GetToolSeries()) {
        reset(series);
    } else if (TCustomAxisPanel* chart = tool->ParentChart()) {
        const TChartSeriesList& list = chart->SeriesList();
        for (int i = 0; i < list.Count(); ++i) reset(list.GetSeries(i));
    }
}

void DuvDragMarksEditInitialization()
{
    RegisterEditorFormClass("TDragMarksToolEditor", &CreateEditorFormOf<TDragMarksToolEditor>,
                            &TDragMarksToolEditor::Table());
}

void DuvDragMarksEditFinalization() { UnregisterEditorFormClass("TDragMarksToolEditor"); }
