/*
 * Edits the three highlight colours of a surface nearest tool and the surface it follows. Index 0,
 * 1 or 2 picks the cell, row or column colour throughout, in the controls as in the property
 * names. LoadControls links the colour buttons to the tool, fills the series chooser and calls
 * ShowBoxes, which derives the check boxes from the tool's colours. A click on a box goes through
 * SetColor, which writes the property and calls ShowBoxes again, so the boxes follow the tool
 * rather than their own state.
 */
#include "chart/series-ext/widgets/DuvSurfaceToolEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/EditChart.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/DuvSurfaceTool.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/NamedControls.h"

namespace {

// Both values lie above 0xFFFFFF, so no colour made of three 8-bit parts alone can equal them.
// ShowBoxes compares for equality, so both must match exactly what the tool stores.
constexpr TColor DefaultColor = static_cast<TColor>(0x20000000);
constexpr TColor NoColor = static_cast<TColor>(0x1FFFFFFF);

// The order must agree with the captions in ColorRows and the colours read in ShowBoxes.
// LinkProperty and SetPropValue take these names, so they must be the tool's property names.
const char* const ColorProperties[TSurfaceNearest::Colors] = {"CellColor", "RowColor", "ColumnColor"};

// Ticking gives the colour a value that stands for the default or for none; unticking does nothing.
constexpr const char* kColourStandIn = "sets a colour to the value that stands for the default or for none";

std::vector<TControlRow> ColorRows()
{
    using K = TControlKind;
    static const char* const buttons[] = {"ButtonColor1", "ButtonColor2", "ButtonColor3"};
    static const char* const captions[] = {"&Cell...", "&Row...", "&Column..."};
    static const char* const defaults[] = {"CheckBox1", "CheckBox2", "CheckBox3"};
    static const char* const nones[] = {"CheckBox4", "CheckBox5", "CheckBox6"};
    static const char* const defaultNames[] = {"Cell default", "Row default", "Column default"};
    static const char* const noneNames[] = {"Cell none", "Row none", "Column none"};
    std::vector<TControlRow> rows;
    for (int i = 0; i < TSurfaceNearest::Colors; ++i) {
        // The lines are 32 apart: the buttons start at TopHeight + 10, + 42 and + 74. The last one
        // is 25 high and ends at TopHeight + 99, inside the form height of TopHeight + 110 given
        // in Table. The boxes sit 3 lower to centre them roughly on the button.
        const int y = TSeriesToolEditor::TopHeight + 10 + 32 * i;
        rows.push_back({.Kind = K::Custom, .Name = buttons[i], .Caption = captions[i], .Place = {8, y, 100, 25},
                        .Class = "TButtonColor"});
        // The caption repeats on all three lines, so the accessible name tells the boxes apart.
        rows.push_back({.Kind = K::CheckBox, .Name = defaults[i], .Caption = "Default", .Accessible = defaultNames[i],
                        .Place = {116, y + 3, 80, 20}, .Unbound = kColourStandIn});
        rows.push_back({.Kind = K::CheckBox, .Name = nones[i], .Caption = "None", .Accessible = noneNames[i],
                        .Place = {200, y + 3, 80, 20}, .Unbound = kColourStandIn});
    }
    return rows;
}

}  // namespace

const TControlTable& TSurfaceNearest::Table()
{
    static const TControlTable table =
        Extended("SurfaceNearest", &TSurfaceNearestTool::StaticClass, {300, TopHeight + 110}, ColorRows());
    return table;
}

TSurfaceNearest::TSurfaceNearest(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    SetCaption(Label1, DuvMsgGallerySurface);
    for (int i = 0; i < Colors; ++i) {
        // The numbering follows ColorRows: for i = 2 these are ButtonColor3, CheckBox3 and
        // CheckBox6.
        ColorButtons[i] = b.Get<TButtonColor>("ButtonColor" + std::to_string(i + 1));
        DefaultBoxes[i] = b.Get<QCheckBox>("CheckBox" + std::to_string(i + 1));
        NoneBoxes[i] = b.Get<QCheckBox>("CheckBox" + std::to_string(i + 4));
        // A colour chosen is neither the default nor none.
        ColorButtons[i]->OnClick = [this] { ShowBoxes(); };
        // The outer function takes i by value because it outlives this turn of the loop.
        connect(DefaultBoxes[i], &QCheckBox::clicked, this, [this, i] { RunUnlessLoading(this, [&] { DefaultClick(i); }); });
        connect(NoneBoxes[i], &QCheckBox::clicked, this, [this, i] { RunUnlessLoading(this, [&] { NoneClick(i); }); });
    }
}

TSurfaceNearestTool* TSurfaceNearest::Nearest() const { return dynamic_cast<TSurfaceNearestTool*>(Tag()); }

void TSurfaceNearest::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    TSurfaceNearestTool* tool = Nearest();
    // This comes before the null test, so a missing tool is passed to the buttons as well.
    for (int i = 0; i < Colors; ++i) ColorButtons[i]->LinkProperty(tool, ColorProperties[i]);
    if (!tool) return;
    // The tool keeps only a surface: the chooser offers no other series.
    FillSeriesCombo(CBSeries, TSurfaceSeries::StaticClass(), true);
    {
        // Signals are blocked so that filling the chooser does not pass for a choice by the user.
        // The added first row carries a null pointer, so a tool without a series selects row 0. A
        // series absent from the list gives -1, which leaves nothing selected.
        const QSignalBlocker quiet(CBSeries);
        CBSeries->insertItem(0, NoSeriesText(), QVariant::fromValue<void*>(nullptr));
        CBSeries->setCurrentIndex(CBSeries->findData(QVariant::fromValue<void*>(tool->Series())));
    }
    ShowBoxes();
}

void TSurfaceNearest::ShowBoxes()
{
    TSurfaceNearestTool* tool = Nearest();
    if (!tool) return;
    // The two special values differ, so the boxes of one line are never both ticked: a row colour
    // equal to NoColor ticks None and clears Default.
    const TColor colors[Colors] = {tool->CellColor(), tool->RowColor(), tool->ColumnColor()};
    for (int i = 0; i < Colors; ++i) {
        SetCheckedQuietly(DefaultBoxes[i], colors[i] == DefaultColor);
        SetCheckedQuietly(NoneBoxes[i], colors[i] == NoColor);
        ColorButtons[i]->update();
    }
}

void TSurfaceNearest::SetColor(int color, unsigned value)
{
    TSurfaceNearestTool* tool = Nearest();
    if (!tool || color < 0 || color >= Colors) return;
    // The value is written whether the click ticked or unticked the box. Clicking a ticked Default
    // therefore stores the default again, and ShowBoxes puts the tick back.
    SetPropValue(tool, ColorProperties[color], TVariant(static_cast<TColor>(value)));
    ShowBoxes();
}

void TSurfaceNearest::DefaultClick(int color) { SetColor(color, DefaultColor); }

void TSurfaceNearest::NoneClick(int color) { SetColor(color, NoColor); }

void DuvSurfaceToolEditorInitialization()
{
    RegisterEditorFormClass("TSurfaceNearest", &CreateEditorFormOf<TSurfaceNearest>, &TSurfaceNearest::Table());
}

void DuvSurfaceToolEditorFinalization() { UnregisterEditorFormClass("TSurfaceNearest"); }
