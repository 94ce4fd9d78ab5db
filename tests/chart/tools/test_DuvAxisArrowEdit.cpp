// The axis arrow tool's editor: each control writes its property as code would, only the arrows'
// look repaints the chart, letters typed into a number keep it, and the pen and fill pages come
// on first sight.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvAxisArrowTool.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/widgets/DuvAxisArrowEdit.h"

using namespace toolstest;

namespace {

// Holds two charts that each carry an axis arrow tool. The editor changes the one in edited, while
// coded stands beside it for the same values set by code.
class AxisArrowEditor : public testing::Test {
protected:
    AxisArrowEditor()
    {
        // Both tools get their chart's bottom axis so they start out alike. The repaints counted
        // up to here are then taken away, so a test sees just those its own controls cause.
        for (TToolOnChart* on : {&edited, &coded}) on->Tool<TAxisArrowTool>().SetAxis(on->chart.BottomAxis());
        edited.TakeRepaints();
    }

    TToolOnChart edited{TAxisArrowTool::StaticClass()};
    TToolOnChart coded{TAxisArrowTool::StaticClass()};
    // A reference into edited, so it must stay declared after it: members are built in the order
    // they are declared.
    TAxisArrowTool& tool = edited.Tool<TAxisArrowTool>();
};

TEST_F(AxisArrowEditor, EachControlWritesItsProperty)
{
    TEmbeddedToolEditor editor(edited.tool);
    EXPECT_EQ(editor.As<TAxisArrowToolEditor>().PageControl1->currentWidget(),
              editor.As<TAxisArrowToolEditor>().TabOptions);
    // Each row gives a control, what is done to it, and the property and value that must follow.
    // The first entry of CBPos, for example, must store aaStart.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"UDLength", SpinTo(30), "Length", 30},
                            {"CBPos", Choose(0), "Position", "aaStart"},
                            {"UDScroll", SpinTo(25), "ScrollPercent", 25},
                            {"CBInv", Click(), "ScrollInverted", true},
                            {"UDSize", SpinTo(70), "SizePercent", 70},
                            {"UDWidth", SpinTo(12), "HeadWidth", 12},
                        });
}

TEST_F(AxisArrowEditor, OnlyTheArrowsLookRepaintsTheChart)
{
    TEmbeddedToolEditor editor(edited.tool);
    // The last number is the repaints expected. The scroll share and its direction matter when an
    // arrow is clicked, not when it is drawn, so they expect 0.
    ExpectRepaints(editor, edited, {{"UDLength", SpinTo(20), 1}, {"CBPos", Choose(1), 1}, {"UDSize", SpinTo(40), 1},
                          {"UDWidth", SpinTo(9), 1}, {"UDScroll", SpinTo(30), 0}, {"CBInv", Click(), 0}});
}

TEST_F(AxisArrowEditor, LettersTypedIntoANumberKeepIt)
{
    TEmbeddedToolEditor editor(edited.tool);
    auto* length = editor.Control<QSpinBox>("UDLength");
    auto* text = length->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    // With the whole number selected, typed letters would replace it if the field took them. The
    // end of editing is signalled by hand because the focus never leaves the field, and 16 is the
    // length the tool began with.
    text->selectAll();
    QTest::keyClicks(text, "ab");
    emit length->editingFinished();
    EXPECT_EQ(tool.Length(), 16);
    EXPECT_EQ(length->value(), 16);
}

TEST_F(AxisArrowEditor, TheBorderAndPatternPagesEditThePenAndTheBrushOnFirstSight)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TAxisArrowToolEditor>();
    EXPECT_EQ(editor.BorderEditor(), nullptr);
    EXPECT_EQ(editor.PatternEditor(), nullptr);
    // A page's editor is null until its tab is shown for the first time. It is then tagged with
    // the tool's own pen or brush, not with a copy.
    editor.PageControl1->setCurrentWidget(editor.TabBorder);
    ASSERT_NE(editor.BorderEditor(), nullptr);
    EXPECT_EQ(editor.BorderEditor()->Tag(), &tool.Pen());
    editor.PageControl1->setCurrentWidget(editor.TabPattern);
    ASSERT_NE(editor.PatternEditor(), nullptr);
    EXPECT_EQ(editor.PatternEditor()->Tag(), &tool.Brush());
    EXPECT_EQ(editor.BPen->LinkedPen(), &tool.Pen());
}

TEST_F(AxisArrowEditor, EveryPageFitsItsControls)
{
    TEmbeddedToolEditor editor(edited.tool, {300, 290});
    ExpectPagesFit(editor, "axis-arrow");
}

}  // namespace
