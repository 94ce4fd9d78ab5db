// The colour line tool's editor: each control writes its property as code would, the value field
// reads '.' decimals and keeps the value on text that is no number, serves only the custom
// style, and loading the form writes nothing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "chart/tools/widgets/DuvColorLineEditor.h"

using namespace toolstest;

namespace {

// Two equal colour line tools on charts of their own, as in the band's tests: one is worked
// through the editor, the other serves ExpectControlsWrite as the counterpart.
class ColorLineEditor : public testing::Test {
protected:
    ColorLineEditor()
    {
        // A line takes its position from an axis, so both tools are put on the left axis of their
        // own chart before a test begins.
        for (TToolOnChart* on : {&edited, &coded}) on->Tool<TColorLineTool>().SetAxis(on->chart.LeftAxis());
    }

    TToolOnChart edited{TColorLineTool::StaticClass()};
    TToolOnChart coded{TColorLineTool::StaticClass()};
    // Refers into `edited` and therefore has to stay below it.
    TColorLineTool& line = edited.Tool<TColorLineTool>();
};

TEST_F(ColorLineEditor, EachControlWritesItsProperty)
{
    TEmbeddedToolEditor editor(edited.tool);
    // The style row stands last for a reason: index 2 is not the custom style, and choosing it
    // disables the EValue field that the first row types into. The style is compared by its name,
    // "clCenter".
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"EValue", Type("12.5"), "Value", 12.5},
                            {"CBAnnValue", Click(), "AnnotationValue", true},
                            {"CBAllowDrag", Click(), "AllowDrag", false},
                            {"CBDragRepaint", Click(), "DragRepaint", true},
                            {"CBNoLimitDrag", Click(), "NoLimitDrag", true},
                            {"CBDrawBehind", Click(), "DrawBehind", true},
                            {"CBDraw3D", Click(), "Draw3D", false},
                            {"CBStyle", Choose(2), "Style", "clCenter"},
                        });
}

TEST_F(ColorLineEditor, TheValueFieldReadsDotDecimalsAndKeepsTheValueOnOtherText)
{
    line.SetValue(3);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TColorLineToolEditor>();
    EXPECT_EQ(editor.EValue->text(), "3");
    struct Case {
        const char* Typed;
        double Value;
        const char* Shown;
    };
    // Each case starts from the value the one before left. "abc" brings "-0.25" back. "1e3" sets
    // 1000 and stays as typed, but the refused empty text after it makes the field write the value
    // anew, now as "1000". "7,5" is refused for its comma.
    for (const Case& c : {Case{"-0.25", -0.25, "-0.25"}, Case{"abc", -0.25, "-0.25"}, Case{"1e3", 1000, "1e3"},
                          Case{"", 1000, "1000"}, Case{"7,5", 1000, "1000"}}) {
        Type(c.Typed)(editor.EValue);
        EXPECT_EQ(line.Value(), c.Value) << c.Typed;
        EXPECT_EQ(editor.EValue->text().toStdString(), c.Shown) << c.Typed;
    }
}

TEST_F(ColorLineEditor, AnAxisEndStyleTakesTheValueFieldAwayAndCustomGivesItBack)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TColorLineToolEditor>();
    auto* style = e.Control<QComboBox>("CBStyle");
    // The list returns to 0 after 1 and again after 3, so the field has to be given back as well
    // as taken away.
    for (int s : {1, 0, 2, 3, 0}) {
        style->setCurrentIndex(s);
        EXPECT_EQ(editor.EValue->isEnabled(), s == 0) << s;
        // The static rule and the field's real state must agree for every style tried.
        EXPECT_EQ(TColorLineToolEditor::ValueEditable(s), s == 0) << s;
    }
}

TEST_F(ColorLineEditor, LoadingWritesNothing)
{
    // None of the three has its default here. A form that wrote its controls' initial state back
    // while loading would change at least one of them.
    line.SetStyle(clMaximum);
    line.SetAnnotationValue(true);
    line.SetDraw3D(false);
    // The snapshot and the emptied repaint count come right before the editor is built, so what is
    // measured is the loading alone.
    const auto before = PublishedValues(line);
    edited.TakeRepaints();
    TEmbeddedToolEditor e(edited.tool);
    EXPECT_EQ(ChangedValues(before, PublishedValues(line)), std::vector<std::string>{});
    EXPECT_EQ(edited.TakeRepaints(), 0);
    EXPECT_FALSE(e.As<TColorLineToolEditor>().EValue->isEnabled());
}

TEST_F(ColorLineEditor, TheTimerOpensTheBorderPageAndTheAnnotationPageShowsItsText)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TColorLineToolEditor>();
    EXPECT_FALSE(editor.Timer1->isActive()) << "only the band editor starts it";
    EXPECT_EQ(editor.Timer1->interval(), 1);
    // Starting the timer only arms it. The border page opens once the wait below lets events run.
    editor.Timer1->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.Timer1->isActive(); }, 60000));
    EXPECT_EQ(editor.PageControl1->currentWidget(), editor.TabBorder);
    ASSERT_NE(editor.BorderEditor(), nullptr);
    EXPECT_EQ(editor.BorderEditor()->Tag(), line.GetPen());
    editor.PageControl1->setCurrentWidget(editor.TabAnnotation);
    // Pending events run before the annotation editor is looked for.
    Settle();
    ASSERT_NE(editor.AnnotationEditor(), nullptr);
    EXPECT_EQ(editor.AnnotationEditor()->Tag(), line.PeekAnnotation());
    EXPECT_FALSE(editor.AnnotationEditor()->HideTextPage());
}

TEST_F(ColorLineEditor, EveryPageFitsItsControls)
{
    TEmbeddedToolEditor editor(edited.tool, {320, 260});
    ExpectPagesFit(editor, "color-line");
}

}  // namespace
