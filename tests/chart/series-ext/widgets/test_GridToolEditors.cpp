// The editors of the grid transpose and surface nearest tools, driven offscreen as the chart
// editor's Tools tab embeds them: the choosers offer only the series the tools take, the
// transpose button waits for a grid, and the colour boxes say and set the default and no colour.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/DuvSurfaColorGrid.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/DuvSurfaceTool.h"
#include "chart/series-ext/DuvTransposeTool.h"
#include "chart/series-ext/widgets/DuvSurfaceToolEditor.h"
#include "chart/series-ext/widgets/DuvTransposeToolEditor.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "chart/series/Series.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/WindowChecks.h"

namespace {

// Two neighbouring marker values, 0x1FFFFFFF being one below 0x20000000. Both lie above 0xFFFFFF,
// so no plain 24-bit colour can be mistaken for either.
constexpr TColor DefaultColor = static_cast<TColor>(0x20000000);
constexpr TColor NoColor = static_cast<TColor>(0x1FFFFFFF);

// Does its work in the constructor, so a fixture can hold it as its first member and have the
// editor modules started before its tools and charts are built.
struct TEditorModules {
    TEditorModules() { seriesexteditortest::StartSeriesExtEditorModules(); }
};

// After the chart's first series: a colour grid "Series2" and a surface "Series3" of four columns
// by three rows.
void AddGrids(TChart& chart)
{
    // Expects exactly one series on the chart. The first pass counts one and takes "Series2";
    // attaching that grid raises the count to two, so the next pass takes "Series3". Attaching
    // before naming would upset this.
    for (const TClassInfo* gridClass : {&TColorGridSeries::StaticClass(), &TSurfaceSeries::StaticClass()}) {
        auto* grid = dynamic_cast<TCustom3DGridSeries*>(gridClass->Create(&chart));
        grid->SetName(chart.CountSeries() == 1 ? "Series2" : "Series3");
        grid->SetParentChart(&chart);
        // The values run from 0 to 23, for example 3 + 10 * 2 = 23 at x 3, z 2. All twelve differ,
        // so a cell that ends up in the wrong place changes the saved chart.
        for (int z = 0; z < 3; ++z)
            for (int x = 0; x < 4; ++x) grid->AddXYZ(x, x + 10 * z, z);
    }
}

// A line, a colour grid and a surface, named alike on every chart.
void GridSeries(TChart& chart)
{
    // Takes index 0, which puts the colour grid at 1 and the surface at 2, the index the tests
    // fetch it by. It also gives the choosers a series they must leave out.
    auto* line = new TLineSeries(&chart);
    line->SetName("Series1");
    line->SetParentChart(&chart);
    line->AddValueArray({1, 2});
    AddGrids(chart);
}

QStringList Items(const QComboBox* combo)
{
    // Keeps the list order, so comparing the result also checks the order and whether an entry for
    // no series is present.
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// Each tool chosen on the chart editor's Tools tab embeds its own form; opening leaves the tool
// and the chart's file as they were, with a grid chosen or none, and with colours that are the
// default, none or the tool's own.
TEST(GridToolsTab, TheToolsTabOpensEachToolsOwnFormAndChangesNothing)
{
    TEditorModules modules;
    // Each tool class appears twice: the first of a pair is given the surface below, the one
    // marked "none" keeps no series.
    const std::vector<toolstest::TToolsTabCase> cases = {
        {&TGridTransposeTool::StaticClass, "GridTransposeToolEdit", "grid-transpose"},
        {&TGridTransposeTool::StaticClass, "GridTransposeToolEdit", "grid-transpose-none"},
        {&TSurfaceNearestTool::StaticClass, "SurfaceNearest", "surface-nearest"},
        {&TSurfaceNearestTool::StaticClass, "SurfaceNearest", "surface-nearest-none"},
    };
    TChart chart;
    const std::vector<TDuvCustomTool*> tools = toolstest::ToolsOnChart(chart, cases, {{1, 2}, {2, 3}});
    // Comes after ToolsOnChart, since the naming in AddGrids needs the chart's first series to be
    // there already.
    AddGrids(chart);
    auto* surface = dynamic_cast<TCustom3DGridSeries*>(chart.GetSeries(2));
    dynamic_cast<TGridTransposeTool&>(*tools[0]).SetSeries(surface);
    auto& nearest = dynamic_cast<TSurfaceNearestTool&>(*tools[2]);
    nearest.SetSeries(surface);
    // The three colours cover the three states the form has to show without altering them: none,
    // default and a colour of the tool's own.
    nearest.SetCellColor(NoColor);
    nearest.SetRowColor(DefaultColor);
    nearest.SetColumnColor(static_cast<TColor>(0x00345678));
    toolstest::ExpectToolsTabOpensEachUnchanged(chart, tools, cases);
}

// Holds two charts built alike. A test works the form on the edited one, makes the same change by
// direct calls on the coded one, and compares the saved results, which catches side effects of the
// form that single property checks would miss.
class GridTransposeEditor : public testing::Test {
protected:
    GridTransposeEditor()
    {
        GridSeries(edited.chart);
        GridSeries(coded.chart);
    }

    TEditorModules modules;
    toolstest::TToolOnChart edited{TGridTransposeTool::StaticClass()};
    toolstest::TToolOnChart coded{TGridTransposeTool::StaticClass()};
};

TEST_F(GridTransposeEditor, TheButtonWaitsForAGridSeriesAndThenTransposesIt)
{
    toolstest::TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TGridTransposeToolEdit>();
    // The line series is missing and there is no "(none)" entry, so index 1 below means Series3.
    EXPECT_EQ(Items(editor.CBSeries), QStringList({"Series2", "Series3"}));
    EXPECT_FALSE(editor.BTranspose->isEnabled());
    editor.CBSeries->setCurrentIndex(1);
    auto* surface = dynamic_cast<TCustom3DGridSeries*>(edited.chart.GetSeries(2));
    EXPECT_EQ(edited.Tool<TGridTransposeTool>().Series(), surface);
    ASSERT_TRUE(editor.BTranspose->isEnabled());
    editor.BTranspose->click();
    // Four columns by three rows become three by four.
    EXPECT_EQ(surface->XValues()->GetMaximum(), 2);
    EXPECT_EQ(surface->ZValues()->GetMaximum(), 3);
    // Repeats the change without the form: same surface, then a direct Transpose. The two charts
    // must save alike.
    auto& codedTool = coded.Tool<TGridTransposeTool>();
    codedTool.SetSeries(dynamic_cast<TCustom3DGridSeries*>(coded.chart.GetSeries(2)));
    codedTool.Transpose();
    EXPECT_EQ(toolstest::Saved(edited.chart, true), toolstest::Saved(coded.chart, true));
    EXPECT_EQ(toolstest::Saved(edited.chart), toolstest::Saved(coded.chart));
}

TEST_F(GridTransposeEditor, AToolWithASeriesOpensWithItChosenAndChangesNothing)
{
    auto* surface = dynamic_cast<TCustom3DGridSeries*>(edited.chart.GetSeries(2));
    edited.Tool<TGridTransposeTool>().SetSeries(surface);
    // Taken after the series is set but before the editor exists, so a write made while the form
    // loads would show as a difference.
    const std::string file = toolstest::Saved(edited.chart, true);
    toolstest::TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TGridTransposeToolEdit>();
    EXPECT_EQ(editor.CBSeries->currentText(), "Series3");
    EXPECT_TRUE(editor.BTranspose->isEnabled());
    EXPECT_EQ(toolstest::Saved(edited.chart, true), file);
}

// Follows the same pattern of an edited and a coded chart for the nearest tool, with a shortcut to
// the form and to the edited tool.
class SurfaceNearestEditor : public testing::Test {
protected:
    SurfaceNearestEditor()
    {
        GridSeries(edited.chart);
        GridSeries(coded.chart);
    }
    TSurfaceNearest& Form(toolstest::TEmbeddedToolEditor& e) { return e.As<TSurfaceNearest>(); }

    TEditorModules modules;
    toolstest::TToolOnChart edited{TSurfaceNearestTool::StaticClass()};
    toolstest::TToolOnChart coded{TSurfaceNearestTool::StaticClass()};
    // Refers to the tool inside the edited member, so it has to stay declared after it.
    TSurfaceNearestTool& tool = edited.Tool<TSurfaceNearestTool>();
};

TEST_F(SurfaceNearestEditor, TheChooserOffersOnlySurfaces)
{
    toolstest::TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    EXPECT_EQ(editor.Label1->text(), "Surface");
    // Unlike the transpose form this list begins with "(none)", which moves Series3 to index 1.
    // The colour grid is left out although it is a grid too.
    EXPECT_EQ(Items(editor.CBSeries), QStringList({"(none)", "Series3"}));
    editor.CBSeries->setCurrentIndex(1);
    EXPECT_EQ(tool.Series(), edited.chart.GetSeries(2));
    coded.Tool<TSurfaceNearestTool>().SetSeries(coded.chart.GetSeries(2));
    EXPECT_EQ(toolstest::Saved(edited.chart, true), toolstest::Saved(coded.chart, true));
}

TEST_F(SurfaceNearestEditor, TheBoxesShowWhetherEachColourIsTheDefaultOrNone)
{
    tool.SetCellColor(NoColor);
    tool.SetRowColor(DefaultColor);
    toolstest::TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    // Rows follow the order cell, row, column. The column colour is not set here, and with it
    // neither box may be checked.
    const struct {
        bool Default, None;
    } expected[] = {{false, true}, {true, false}, {false, false}};
    for (int i = 0; i < TSurfaceNearest::Colors; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(editor.DefaultBoxes[i]->isChecked(), expected[i].Default);
        EXPECT_EQ(editor.NoneBoxes[i]->isChecked(), expected[i].None);
    }
}

TEST_F(SurfaceNearestEditor, DefaultAndNoneSetTheirColour)
{
    toolstest::TEmbeddedToolEditor editor(edited.tool);
    // The cell colour is set twice, to the default by CheckBox1 and to none by CheckBox4 at the
    // end. The checks below rely on that order: none must win and clear the default box.
    toolstest::ExpectControlsWrite(editor, edited, coded,
                                   {
                                       {"CheckBox1", toolstest::Click(), "CellColor", static_cast<int>(DefaultColor)},
                                       {"CheckBox5", toolstest::Click(), "RowColor", static_cast<int>(NoColor)},
                                       {"CheckBox3", toolstest::Click(), "ColumnColor", static_cast<int>(DefaultColor)},
                                       {"CheckBox4", toolstest::Click(), "CellColor", static_cast<int>(NoColor)},
                                   });
    auto& form = Form(editor);
    EXPECT_FALSE(form.DefaultBoxes[0]->isChecked()) << "None took the default's place";
    EXPECT_TRUE(form.NoneBoxes[0]->isChecked());
    // Clicking a checked box again keeps its colour and its check.
    form.NoneBoxes[0]->click();
    // An ordinary check box toggles when clicked, so a second click would clear it; this form has
    // to hold the check and leave the colour alone.
    EXPECT_EQ(tool.CellColor(), NoColor);
    EXPECT_TRUE(form.NoneBoxes[0]->isChecked());
}

TEST_F(SurfaceNearestEditor, AColourChosenClearsItsDefaultBox)
{
    tool.SetRowColor(DefaultColor);
    toolstest::TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    ASSERT_TRUE(editor.DefaultBoxes[1]->isChecked());
    // Declared ahead of the scope that refers to it, and installed before the click, which takes
    // the queued colour.
    TScriptedUiServices ui;
    const TScopedUiServices install(ui);
    ui.Push(TUiAnswer::ChooseColor(0x00345678));
    // Index 1 is the row colour, the one set to the default above. Picking a real colour must
    // clear the default box without checking the none box.
    editor.ColorButtons[1]->click();
    EXPECT_EQ(tool.RowColor(), TColor(0x00345678));
    EXPECT_FALSE(editor.DefaultBoxes[1]->isChecked());
    EXPECT_FALSE(editor.NoneBoxes[1]->isChecked());
}

TEST_F(SurfaceNearestEditor, EveryControlFitsAndIsNamed)
{
    toolstest::TEmbeddedToolEditor editor(edited.tool, {320, 160});
    toolstest::ExpectPagesFit(editor, "surface-nearest");
    std::vector<std::string> faults = qbtest::LayoutFaults(&editor.sheet);
    int controls = 0;
    qbtest::AppendAccessibilityFaults(&editor.sheet, faults, controls);
    // Compared with an empty list rather than tested for emptiness, so a failure prints the faults
    // themselves.
    EXPECT_EQ(faults, std::vector<std::string>{});
    // The form is named outright because the coded tool of this fixture is a nearest tool, which
    // would otherwise bring up its own form.
    toolstest::TEmbeddedToolEditor transpose(coded.tool, "TGridTransposeToolEdit", {320, 100});
    // Assignment drops the first form's findings, so what is reported from here on belongs to the
    // transpose form.
    faults = qbtest::LayoutFaults(&transpose.sheet);
    qbtest::AppendAccessibilityFaults(&transpose.sheet, faults, controls);
    EXPECT_EQ(faults, std::vector<std::string>{});
    // Pictures are written only when the variable names a folder; an ordinary run leaves no files
    // here.
    if (const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS"); !shots.isEmpty()) {
        editor.sheet.grab().save(shots + "/surface-nearest.png");
        transpose.sheet.grab().save(shots + "/grid-transpose.png");
    }
}

}  // namespace
