// The nearest point tool's editor: each control writes its property as code would, the mark's
// look repaints the chart and the rest does not, the hint styles are the series editor's marks
// styles, and the pen, line and fill pages come on first sight.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvToolsNearest.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/widgets/DuvNearestToolEditor.h"
#include "platform/core/StringList.h"

using namespace toolstest;

namespace {

class NearestEditor : public testing::Test {
protected:
    // Each test gets two fresh charts: edited is driven through the controls and coded is there
    // for comparison, so no test sees values left by another.
    TToolOnChart edited{TNearestTool::StaticClass()};
    TToolOnChart coded{TNearestTool::StaticClass()};
    TNearestTool& tool = edited.Tool<TNearestTool>();
};

TEST_F(NearestEditor, EachControlWritesItsProperty)
{
    TEmbeddedToolEditor editor(edited.tool);
    // Clicking a check box inverts it, so the expected values also fix the starting state:
    // FullRepaint begins as true and Hint as false.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"UDSize", SpinTo(35), "Size", 35},
                            {"CBStyle", Choose(3), "Style", "hsDiamond"},
                            {"CBFull", Click(), "FullRepaint", false},
                            {"UDDistance", SpinTo(400), "Distance", 400},
                            {"CBShowHint", Click(), "Hint", true},
                            {"CBHintStyle", Choose(1), "HintStyle", "smsPercent"},
                        });
}

TEST_F(NearestEditor, OnlyTheMarksLookRepaintsTheChart)
{
    TEmbeddedToolEditor editor(edited.tool);
    // The last number of each step is its expected count of repaints: 1 for size and style, 0 for
    // the others.
    ExpectRepaints(editor, edited, {{"UDSize", SpinTo(25), 1}, {"CBStyle", Choose(2), 1}, {"CBFull", Click(), 0},
                          {"UDDistance", SpinTo(10), 0}, {"CBShowHint", Click(), 0},
                          {"CBHintStyle", Choose(0), 0}});
}

TEST_F(NearestEditor, TheHintStylesAreTheSeriesEditorsMarksStyles)
{
    TEmbeddedToolEditor editor(edited.tool);
    auto* styles = editor.Control<QComboBox>("CBHintStyle");
    TStringList names;
    TFormDuvSeries::GetMarksStyleItems(names);
    ASSERT_EQ(styles->count(), names.Count());
    for (int i = 0; i < names.Count(); ++i) EXPECT_EQ(styles->itemText(i).toStdString(), names[i]);
    // The index is the numeric value of the enum, so the list has to keep the enum's order.
    EXPECT_EQ(styles->currentIndex(), static_cast<int>(tool.HintStyle()));
}

TEST_F(NearestEditor, ThePenLineAndPatternPagesComeOnFirstSight)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TNearestToolEdit>();
    // No page editor is made with the form; each of the three page switches below has to create
    // its own.
    EXPECT_EQ(editor.BorderEditor(), nullptr);
    editor.PageControl1->setCurrentWidget(editor.TabBorder);
    editor.PageControl1->setCurrentWidget(editor.TabLine);
    editor.PageControl1->setCurrentWidget(editor.TabPattern);
    // These are ASSERTs because the Tag checks dereference the three pointers.
    ASSERT_NE(editor.BorderEditor(), nullptr);
    ASSERT_NE(editor.LineEditor(), nullptr);
    ASSERT_NE(editor.PatternEditor(), nullptr);
    // Tag holds the object being edited, so equal addresses show that each page works on the
    // tool's own pen, line pen or brush, and that none of them are swapped.
    EXPECT_EQ(editor.BorderEditor()->Tag(), &tool.Pen());
    EXPECT_EQ(editor.LineEditor()->Tag(), tool.GetLinePen());
    EXPECT_EQ(editor.PatternEditor()->Tag(), &tool.Brush());
}

TEST_F(NearestEditor, EveryPageFitsItsControls)
{
    // The form is given a fixed size of 320 by 250, so a control that needs more room on some page
    // shows up here.
    TEmbeddedToolEditor editor(edited.tool, {320, 250});
    ExpectPagesFit(editor, "nearest");
}

}  // namespace
