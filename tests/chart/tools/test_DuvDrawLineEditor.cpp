// The draw line tool's editor: each control writes its property as code would (the mouse button
// by the button's value), only ending selection repaints the chart (the selected line goes), and the pen page comes on first sight.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTabWidget>

#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvDrawLineTool.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/widgets/DuvDrawLineEditor.h"

using namespace toolstest;

namespace {

class DrawLineEditor : public testing::Test {
protected:
    TToolOnChart edited{TDrawLineTool::StaticClass()};
    TToolOnChart coded{TDrawLineTool::StaticClass()};
    TDrawLineTool& tool = edited.Tool<TDrawLineTool>();
};

TEST_F(DrawLineEditor, EachControlWritesItsProperty)
{
    TEmbeddedToolEditor editor(edited.tool);
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"CBButton", Choose(2), "Button", "mbMiddle"},
                            {"CBEnable", Click(), "EnableDraw", false},
                            {"CBSelect", Click(), "EnableSelect", false},
                            {"CBSelectNew", Click(), "SelectNewLines", false},
                            {"UDClick", SpinTo(6), "ClickTolerance", 6},
                            {"CBStyle", Choose(4), "Style", "dlEllipse"},
                            {"CBFullRepaint", Click(), "FullRepaint", true},
                            {"CBButton", Choose(1), "Button", "mbRight"},
                        });
}

TEST_F(DrawLineEditor, TheButtonListShowsTheToolsButton)
{
    for (TMouseButton button : {mbLeft, mbRight, mbMiddle}) {
        tool.SetButton(button);
        TEmbeddedToolEditor e(edited.tool);
        EXPECT_EQ(e.Control<QComboBox>("CBButton")->currentIndex(), static_cast<int>(button));
    }
}

// Full Repaint changes how the lines are drawn (inverting pen or their own): they are drawn again.
TEST_F(DrawLineEditor, EndingSelectionAndFullRepaintRepaintTheChart)
{
    TEmbeddedToolEditor editor(edited.tool);
    ExpectRepaints(editor, edited, {{"CBButton", Choose(1), 0}, {"CBEnable", Click(), 0},
                          {"CBSelectNew", Click(), 0}, {"UDClick", SpinTo(4), 0},
                          {"CBStyle", Choose(2), 0},
                          {"CBSelect", Click(), 1}, {"CBFullRepaint", Click(), 1}, {"CBFullRepaint", Click(), 1}});
}

TEST_F(DrawLineEditor, TheBorderPageEditsTheToolsPen)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TDrawLineEdit>();
    EXPECT_EQ(editor.BorderEditor(), nullptr);
    editor.PageControl1->setCurrentWidget(editor.TabBorder);
    ASSERT_NE(editor.BorderEditor(), nullptr);
    EXPECT_EQ(editor.BorderEditor()->Tag(), &tool.Pen());
}

TEST_F(DrawLineEditor, EveryPageFitsItsControls)
{
    TEmbeddedToolEditor editor(edited.tool, {320, 260});
    ExpectPagesFit(editor, "draw-line");
}

}  // namespace
