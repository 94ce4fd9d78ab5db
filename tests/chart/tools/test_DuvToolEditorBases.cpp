// The editors every series tool and axis tool starts from: the series chooser with its "no
// series" entry, the series of one class for derived editors, and the axis chooser whose entries
// stand for the chart's axes with and without the depth axes.
#include <gtest/gtest.h>

#include <QComboBox>

#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvAxisArrowTool.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/DuvToolsAxisScroll.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvAxisToolEdit.h"
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

using namespace toolstest;

namespace {

// Checks the two base editors that let a tool choose its series or its axis from a combo box. The
// fixtures put one tool on a chart along with known series or custom axes, open the form for it,
// and then compare combo entries with the tool's property both after showing and after choosing.
// Entry positions carry the meaning, so the order in which series and axes are added decides the
// expected numbers. The tests outside the fixtures cover a tool without a chart, a form without a
// tool and a tool class without a pen.
class SeriesToolEditor : public testing::Test {
protected:
    // The members below are already constructed when this body runs. The order of the list fixes
    // the combo entries: line is 1, bar is 2 and line2 is 3, after "(none)" at 0.
    SeriesToolEditor()
    {
        line->SetTitle("Prices");
        for (TCustomChartSeries* series : std::initializer_list<TCustomChartSeries*>{line, bar, line2})
            series->SetParentChart(&edited.chart);
    }
    TSeriesToolEditor& Shown(TEmbeddedToolEditor& e) { return e.As<TSeriesToolEditor>(); }

    // Must stay the first member: the series take its chart in their constructors, and the tool
    // reference points into it.
    TToolOnChart edited{TCursorTool::StaticClass()};
    TLineSeries* line = new TLineSeries(&edited.chart);
    TBarSeries* bar = new TBarSeries(&edited.chart);
    TLineSeries* line2 = new TLineSeries(&edited.chart);
    TCursorTool& tool = edited.Tool<TCursorTool>();
};

TEST_F(SeriesToolEditor, ListsNoneFirstThenTheChartsSeriesAndSelectsTheToolsOne)
{
    tool.SetSeries(bar);
    TEmbeddedToolEditor e(&tool, "TSeriesToolEditor");
    auto& editor = Shown(e);
    // Three series and the "(none)" entry make four, which puts the bar series at index 2.
    ASSERT_EQ(editor.CBSeries->count(), 4);
    EXPECT_EQ(editor.CBSeries->itemText(0), "(none)");
    EXPECT_EQ(editor.CBSeries->itemText(1), "Prices");
    EXPECT_EQ(editor.CBSeries->currentIndex(), 2);
    EXPECT_TRUE(editor.CBSeries->isEnabled());
    EXPECT_EQ(tool.Series(), bar) << "showing writes nothing";

    // Choosing an entry writes to the tool at once; entry 0 stands for no series and stores null.
    editor.CBSeries->setCurrentIndex(3);
    EXPECT_EQ(tool.Series(), line2);
    editor.CBSeries->setCurrentIndex(0);
    EXPECT_EQ(tool.Series(), nullptr);
}

TEST_F(SeriesToolEditor, AToolWhoseSeriesWasDeletedShowsNone)
{
    tool.SetSeries(line2);
    // The series is freed while the tool still refers to it. The form opened afterwards must find
    // neither the old entry nor a dangling selection: two series and "(none)" remain.
    line2->Free();
    TEmbeddedToolEditor e(&tool, "TSeriesToolEditor");
    auto& editor = Shown(e);
    EXPECT_EQ(editor.CBSeries->count(), 3);
    EXPECT_EQ(editor.CBSeries->currentText(), "(none)");
}

TEST(SeriesToolEditorAlone, AToolWithoutAChartListsOnlyNone)
{
    TModulesStarted started;
    TCursorTool tool;
    TEmbeddedToolEditor e(&tool, "TSeriesToolEditor");
    auto& editor = e.As<TSeriesToolEditor>();
    EXPECT_EQ(ComboItems(editor.CBSeries), QStringList({"(none)"}));
    EXPECT_FALSE(editor.CBSeries->isEnabled());
    EXPECT_EQ(editor.GetToolSeries(), nullptr);
}

TEST_F(SeriesToolEditor, FillsACombosWithTheSeriesOfOneClass)
{
    tool.SetSeries(line2);
    TEmbeddedToolEditor e(&tool, "TSeriesToolEditor");
    auto& editor = Shown(e);
    QComboBox combo;
    // A foreign entry shows whether the list is emptied first: with Clear on, the first case ends
    // with 2 entries instead of 3.
    combo.addItem("left over");
    struct Case {
        const TClassInfo& SeriesClass;
        bool Clear;
        int Count;
        int Selected;
        bool Enabled;
    };
    // The cases share one combo, so their order matters. The line series give 2 entries with line2
    // at index 1. The bar case leaves 1 entry and no selection, because the tool's series is not a
    // bar. The third case does not clear, so two lines follow that bar and line2 lands at index 2.
    // No series is of the scroll tool's class, so the last list is empty and disabled.
    for (const Case& c : {Case{TLineSeries::StaticClass(), true, 2, 1, true},
                          Case{TBarSeries::StaticClass(), true, 1, -1, true},
                          Case{TLineSeries::StaticClass(), false, 3, 2, true},
                          Case{TAxisScrollTool::StaticClass(), true, 0, -1, false}}) {
        SCOPED_TRACE(c.SeriesClass.Name());
        editor.FillSeriesCombo(&combo, c.SeriesClass, c.Clear);
        EXPECT_EQ(combo.count(), c.Count);
        EXPECT_EQ(combo.currentIndex(), c.Selected);
        EXPECT_EQ(combo.isEnabled(), c.Enabled);
    }
    EXPECT_EQ(tool.Series(), line2) << "filling chooses nothing";
}

class AxisToolEditor : public testing::Test {
protected:
    // Two custom axes are enough to tell a shifted index from a correct one once the depth axes
    // push them down the list.
    AxisToolEditor()
    {
        custom0 = chart.CustomAxes()->AddAxis();
        custom1 = chart.CustomAxes()->AddAxis();
    }
    // The form with the depth axes listed as derived editors ask before showing.
    TAxisToolEditor& ShownWithDepth(QWidget& sheet)
    {
        sheet.resize(400, 300);
        sheet.show();
        // The form gets the caller's sheet as its parent, so the returned reference is good only
        // while the caller keeps that sheet.
        auto* form = new TAxisToolEditor(&sheet);
        // Set before the form receives its tool, because it decides which entries the list has.
        form->ShowDepthAxes = true;
        EmbedFormWithTag(form, &sheet, &tool);
        Settle();
        return *form;
    }

    TToolOnChart edited{TAxisArrowTool::StaticClass()};
    // This reference and the next point into the member above, which therefore has to be declared
    // first.
    TChart& chart = edited.chart;
    TAxisArrowTool& tool = edited.Tool<TAxisArrowTool>();
    TChartAxis* custom0 = nullptr;
    TChartAxis* custom1 = nullptr;
};

TEST_F(AxisToolEditor, EntriesStandForTheChartsAxes)
{
    // The four standard axes hold entries 0 to 3. Listing the depth axes inserts two more at 4 and
    // 5, which moves the first custom axis from 4 to 6. A null axis and entry -1 stand for each
    // other.
    struct Case {
        TChartAxis* Axis;
        bool Depth;
        int Entry;
    };
    for (const Case& c : {Case{chart.LeftAxis(), false, 0}, Case{chart.RightAxis(), false, 1},
                          Case{chart.TopAxis(), false, 2}, Case{chart.BottomAxis(), false, 3},
                          Case{custom0, false, 4}, Case{custom1, false, 5}, Case{chart.LeftAxis(), true, 0},
                          Case{chart.BottomAxis(), true, 3}, Case{chart.DepthAxis(), true, 4},
                          Case{chart.DepthTopAxis(), true, 5}, Case{custom0, true, 6}, Case{custom1, true, 7},
                          Case{nullptr, false, -1}}) {
        SCOPED_TRACE(testing::Message() << "entry " << c.Entry << (c.Depth ? " with depth axes" : ""));
        // Both directions are checked with the same row, so the two functions must remain inverses
        // of each other.
        EXPECT_EQ(TAxisToolEditor::AxisEntry(chart, c.Axis, c.Depth), c.Entry);
        EXPECT_EQ(TAxisToolEditor::EntryAxis(chart, c.Entry, c.Depth), c.Axis);
    }
    // Four standard and two custom axes end at entry 5, so 6 is the first one without an axis.
    EXPECT_EQ(TAxisToolEditor::EntryAxis(chart, 6, false), nullptr) << "past the custom axes";
}

TEST_F(AxisToolEditor, ListsTheAxesAndAppliesTheChosenOne)
{
    tool.SetAxis(chart.BottomAxis());
    TEmbeddedToolEditor e(&tool, "TAxisToolEditor");
    auto& editor = e.As<TAxisToolEditor>();
    EXPECT_EQ(ComboItems(editor.CBAxis),
              QStringList({"Left Axis", "Right Axis", "Top Axis", "Bottom Axis", "Custom 0", "Custom 1"}));
    EXPECT_EQ(editor.CBAxis->currentIndex(), 3);
    EXPECT_TRUE(editor.CBAxis->isEnabled());
    EXPECT_TRUE(editor.BPen->isVisibleTo(&editor));
    // Addresses are compared: the button must edit the tool's own pen, not a copy of it.
    EXPECT_EQ(editor.BPen->LinkedPen(), &tool.Pen());

    // No entry repeats the one before it, so every step is a real change of the combo. The path
    // goes to custom 0, right, custom 1 and top.
    for (int entry : {4, 1, 5, 2}) {
        editor.CBAxis->setCurrentIndex(entry);
        EXPECT_EQ(tool.Axis(), TAxisToolEditor::EntryAxis(chart, entry, false)) << entry;
    }
}

TEST_F(AxisToolEditor, WithTheDepthAxesTheFirstCustomAxisIsEntrySix)
{
    tool.SetAxis(custom0);
    QWidget sheet;
    TAxisToolEditor& editor = ShownWithDepth(sheet);
    EXPECT_EQ(ComboItems(editor.CBAxis), QStringList({"Left Axis", "Right Axis", "Top Axis", "Bottom Axis",
                                                      "Depth Right", "Depth Top", "Custom 0", "Custom 1"}));
    EXPECT_EQ(editor.CBAxis->currentIndex(), 6);
    editor.CBAxis->setCurrentIndex(5);
    EXPECT_EQ(tool.Axis(), chart.DepthTopAxis());
    editor.CBAxis->setCurrentIndex(7);
    EXPECT_EQ(tool.Axis(), custom1);
}

TEST_F(AxisToolEditor, AToolWithoutAnAxisTakesTheFirstEntry)
{
    // A new tool has no axis, which is the precondition that makes the change below visible.
    ASSERT_EQ(tool.Axis(), nullptr);
    TEmbeddedToolEditor e(&tool, "TAxisToolEditor");
    EXPECT_EQ(e.As<TAxisToolEditor>().CBAxis->currentIndex(), 0);
    // Opening the form writes here: the list has no "(none)" entry, so a tool without an axis is
    // given the left one.
    EXPECT_EQ(tool.Axis(), chart.LeftAxis());
}

TEST(AxisToolEditorAlone, AToolWithoutAChartGivesAnEmptyDisabledListThatDoesNothing)
{
    TModulesStarted started;
    TAxisArrowTool tool;
    TEmbeddedToolEditor e(&tool, "TAxisToolEditor");
    auto& editor = e.As<TAxisToolEditor>();
    EXPECT_EQ(editor.CBAxis->count(), 0);
    EXPECT_FALSE(editor.CBAxis->isEnabled());
    // Called directly, since an empty combo has no entry whose choice could trigger it. The
    // handler has to cope with there being no current entry and no chart.
    editor.CBAxisChange();
    EXPECT_EQ(tool.Axis(), nullptr);
    EXPECT_EQ(tool.ParentChart(), nullptr);
}

TEST(AxisToolEditorAlone, WithoutAToolNothingIsEnabled)
{
    TModulesStarted started;
    // The form is opened with no tool at all, so both the axis list and the pen button have
    // nothing to work on.
    TEmbeddedToolEditor e(nullptr, "TAxisToolEditor");
    auto& editor = e.As<TAxisToolEditor>();
    EXPECT_FALSE(editor.CBAxis->isEnabled());
    EXPECT_FALSE(editor.BPen->isEnabled());
}

TEST(AxisToolEditorAlone, AToolClassWithoutAPublishedPenShowsNoBorderButton)
{
    TToolOnChart edited{TAxisScrollTool::StaticClass()};
    TEmbeddedToolEditor e(edited.tool, "TAxisToolEditor");
    auto& editor = e.As<TAxisToolEditor>();
    // Asks whether the button is hidden within the form itself, whatever the state of the window
    // around it. The axis list stays usable without the button.
    EXPECT_FALSE(editor.BPen->isVisibleTo(&editor));
    EXPECT_TRUE(editor.CBAxis->isEnabled());
}

}  // namespace
