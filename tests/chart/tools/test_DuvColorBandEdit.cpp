// The colour band tool's editor: each control writes its property as code would, the value
// fields read '.' decimals and keep the value on other text, an edge's "Active" and "Allow drag"
// boxes show and hide the edge line, each edge page embeds a colour line editor that opens on its
// "Border" page a tick later, and the fill, frame and picture pages come on first sight.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/widgets/DuvColorBandEdit.h"
#include "chart/tools/widgets/DuvColorLineEditor.h"
#include "platform/ui/ScriptedUiServices.h"

using namespace toolstest;

namespace {

// Holds two equal band tools, each on a chart of its own. The tests drive `edited` through the
// editor, and `coded` goes to ExpectControlsWrite as the counterpart to compare with.
class ColorBandEditor : public testing::Test {
protected:
    // Both bands start from the same state, 20 to 60 on a bottom axis fixed at 0 to 100. The band
    // thus lies well inside the axis, and a difference found later comes from the test and not
    // from the set-up.
    ColorBandEditor()
    {
        for (TToolOnChart* on : {&edited, &coded}) {
            auto& band = on->Tool<TColorBandTool>();
            band.SetAxis(on->chart.BottomAxis());
            band.SetStartValue(20);
            band.SetEndValue(60);
            on->chart.BottomAxis()->SetMinMax(0, 100);
        }
        // The setters above may have asked for repaints. Taking them here resets the count, so a
        // test that counts repaints starts from zero.
        edited.TakeRepaints();
    }
    TColorBandToolEditor& Form(TEmbeddedToolEditor& e) { return e.As<TColorBandToolEditor>(); }
    // The drawing calls of one paint made with the pen colour.
    int CallsInColor(TColor color)
    {
        // The canvas keeps recording from paint to paint. Without clearing it first, calls of an
        // earlier paint would be counted too, and an edge just hidden would still seem to be
        // drawn.
        edited.Canvas().Clear();
        edited.chart.DrawToCanvas(nullptr, edited.chart.GetPanelRect());
        const auto& calls = edited.Canvas().Calls;
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [color](const TRecordedCall& call) {
            return call.PenVisible && call.PenColor == color;
        }));
    }

    TToolOnChart edited{TColorBandTool::StaticClass()};
    TToolOnChart coded{TColorBandTool::StaticClass()};
    // A reference into `edited`, so it must be declared after it: members are initialised in the
    // order of their declaration.
    TColorBandTool& band = edited.Tool<TColorBandTool>();
};

TEST_F(ColorBandEditor, EachControlWritesItsProperty)
{
    TEmbeddedToolEditor editor(edited.tool);
    EXPECT_EQ(Form(editor).PageControl1->currentWidget(), Form(editor).TabOptions);
    // The cursor is picked by its text, so the table below does not depend on the order of the
    // list.
    auto* cursors = editor.Control<QComboBox>("CBCursor");
    // Each row names a control, the action on it, the property and the value expected afterwards.
    // A click flips a box, so the expected values also show the defaults: DrawBehind and AllowDrag
    // start true, DrawBehindAxes, ResizeStart and ResizeEnd false. The end value -7.25 lies below
    // both the start value and the axis minimum, and must still be written as typed.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"UDTrans", SpinTo(40), "Transparency", 40},
                            {"CBDrawBehind", Click(), "DrawBehind", false},
                            {"CBBeforeAxes", Click(), "DrawBehindAxes", true},
                            {"CBAllowDrag", Click(), "AllowDrag", false},
                            {"CBCursor", Choose(cursors->findText("Cross")), "Cursor", static_cast<int>(crCross)},
                            {"EStart", Type("12.5"), "StartValue", 12.5},
                            {"EEnd", Type("-7.25"), "EndValue", -7.25},
                            {"CBStart", Click(), "ResizeStart", true},
                            {"CBEnd", Click(), "ResizeEnd", true},
                        });
}

TEST_F(ColorBandEditor, TheLookRepaintsTheChartAndTheCursorDoesNot)
{
    TEmbeddedToolEditor editor(edited.tool);
    auto* cursors = editor.Control<QComboBox>("CBCursor");
    // The last number of a row is the count of repaints expected. EStart goes from 20 to 25 and
    // costs one, while EEnd is given the 60 it already has and must cost none.
    ExpectRepaints(editor, edited,
                   {{"UDTrans", SpinTo(30), 1}, {"CBDrawBehind", Click(), 1}, {"CBBeforeAxes", Click(), 1},
                    {"EStart", Type("25"), 1}, {"EEnd", Type("60"), 0}, {"CBStartActive", Click(), 1},
                    {"CBCursor", Choose(cursors->findText("IBeam")), 0}});
}

TEST_F(ColorBandEditor, TheValueFieldsReadDotDecimalsAndKeepTheValueOnOtherText)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    EXPECT_EQ(editor.EStart->text(), "20");
    EXPECT_EQ(editor.EEnd->text(), "60");
    struct Case {
        QLineEdit* Edit;
        const char* Typed;
        double Start, End;
        const char* Shown;
    };
    // The cases build on each other, as they share one band. "0.5" moves the start, and "half"
    // then leaves it at 0.5 and puts "0.5" back into the field. The empty text and "7,5" with its
    // comma both bring back 60. "-1e2" is read as -100, yet the field keeps the text as it was
    // typed.
    for (const Case& c : {Case{editor.EStart, "0.5", 0.5, 60, "0.5"}, Case{editor.EStart, "half", 0.5, 60, "0.5"},
                          Case{editor.EEnd, "", 0.5, 60, "60"}, Case{editor.EEnd, "7,5", 0.5, 60, "60"},
                          Case{editor.EEnd, "-1e2", 0.5, -100, "-1e2"}}) {
        SCOPED_TRACE(c.Typed);
        Type(c.Typed)(c.Edit);
        // Both ends are compared in each case, so a field that wrote to the wrong end would show.
        EXPECT_EQ(band.StartValue(), c.Start);
        EXPECT_EQ(band.EndValue(), c.End);
        EXPECT_EQ(c.Edit->text().toStdString(), c.Shown);
    }
}

// "Allow drag" makes an edge draggable and draws it; clearing "Active" takes it away again.
TEST_F(ColorBandEditor, AnEdgesBoxesShowAndHideItsLine)
{
    // The two edges get different pen colours, so that CallsInColor can tell the lines apart in a
    // single recorded paint.
    band.StartLinePen()->SetColor(clRed);
    band.EndLinePen()->SetColor(clBlue);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    struct Case {
        bool Start;
        TColor Color;
    };
    for (const Case& c : {Case{true, clRed}, Case{false, clBlue}}) {
        SCOPED_TRACE(c.Start ? "start" : "end");
        TColorLineTool& line = c.Start ? band.StartLine() : band.EndLine();
        QCheckBox* drag = c.Start ? editor.CBStart : editor.CBEnd;
        QCheckBox* active = c.Start ? editor.CBStartActive : editor.CBEndActive;
        EXPECT_FALSE(active->isChecked());
        EXPECT_EQ(CallsInColor(c.Color), 0) << "an edge is not drawn before it is active";
        // A single click has to set AllowDrag and Active on the line and tick the other box. All
        // of this is checked straight away, without running the event loop.
        drag->click();
        EXPECT_TRUE(line.Active());
        EXPECT_TRUE(line.AllowDrag());
        EXPECT_TRUE(active->isChecked());
        EXPECT_GT(CallsInColor(c.Color), 0);
        // Drops the repaints caused by the drag box, so the single one expected below belongs to
        // clearing "Active".
        edited.TakeRepaints();
        active->click();
        QApplication::processEvents();  // the editor shows what the edge announced
        EXPECT_FALSE(line.Active());
        EXPECT_FALSE(drag->isChecked()) << "an inactive edge cannot be dragged";
        EXPECT_EQ(edited.TakeRepaints(), 1);
        EXPECT_EQ(CallsInColor(c.Color), 0);
    }
}

TEST_F(ColorBandEditor, TheValueAnnotationBoxShowsTheEdgesValue)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    // The annotation does not exist until something needs it, and PeekAnnotation looks without
    // creating it. Ticking the box is what brings it into being, and only for the end edge.
    EXPECT_EQ(band.EndLine().PeekAnnotation(), nullptr);
    editor.CBEndAnnValue->click();
    EXPECT_TRUE(band.EndLine().AnnotationValue());
    EXPECT_NE(band.EndLine().PeekAnnotation(), nullptr);
    EXPECT_FALSE(band.StartLine().AnnotationValue());
    // Changed elsewhere (the line editor's own annotation page): the box follows when its page shows.
    band.StartLine().SetAnnotationValue(true);
    editor.PageControl1->setCurrentWidget(editor.TabStart);
    EXPECT_TRUE(editor.CBStartAnnValue->isChecked());
}

TEST_F(ColorBandEditor, EachEdgePageEmbedsALineEditorThatOpensOnItsBorderPageATickLater)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    EXPECT_EQ(editor.StartEditor(), nullptr);
    EXPECT_EQ(editor.EndEditor(), nullptr);
    struct Case {
        QWidget* Page;
        // A pointer to a const getter, so that one loop body can ask for the start or the end
        // editor through (editor.*c.Editor)().
        TColorLineToolEditor* (TColorBandToolEditor::*Editor)() const;
        TColorLineTool* Line;
    };
    for (const Case& c : {Case{editor.TabStart, &TColorBandToolEditor::StartEditor, &band.StartLine()},
                          Case{editor.TabEnd, &TColorBandToolEditor::EndEditor, &band.EndLine()}}) {
        editor.PageControl1->setCurrentWidget(c.Page);
        TColorLineToolEditor* line = (editor.*c.Editor)();
        ASSERT_NE(line, nullptr);
        // The embedded editor has to work on the band's own edge line, hence the comparison of
        // pointers.
        EXPECT_EQ(line->Tag(), c.Line);
        EXPECT_EQ(line->BorderEditor(), nullptr) << "not before the tick";
        // The line editor exists as soon as its page shows, but its "Border" page waits for a
        // timer, which fires only while events are processed. qWaitFor runs them and returns as
        // soon as the condition holds; the long limit matters only on failure.
        EXPECT_TRUE(QTest::qWaitFor([&] { return line->BorderEditor() != nullptr; }, 60000));
        EXPECT_EQ(line->PageControl1->currentWidget(), line->TabBorder);
        EXPECT_EQ(line->BorderEditor()->Tag(), c.Line->GetPen());
        // Only the line's own pages, filling the form.
        EXPECT_FALSE(line->PanelTop->isVisible());
        // isTabVisible takes an index, so each page is looked up first. The value and options
        // pages are hidden inside the band's form, while the annotation page stays.
        EXPECT_FALSE(line->PageControl1->isTabVisible(line->PageControl1->indexOf(line->TabValue)));
        EXPECT_FALSE(line->PageControl1->isTabVisible(line->PageControl1->indexOf(line->TabOptions)));
        EXPECT_TRUE(line->PageControl1->isTabVisible(line->PageControl1->indexOf(line->TabAnnotation)));
        EXPECT_EQ(line->PageControl1->geometry(), line->rect());
        EXPECT_EQ(line->size(), line->parentWidget()->size());
        // Shown again: the same editor.
        editor.PageControl1->setCurrentWidget(editor.TabOptions);
        editor.PageControl1->setCurrentWidget(c.Page);
        // Lets pending events run before counting, so a second editor created late would be found
        // as well.
        Settle();
        EXPECT_EQ((editor.*c.Editor)(), line);
        // The getter alone could not reveal a duplicate. The search goes through all widgets below
        // the page, nested ones included, and has to meet exactly one line editor.
        const QList<QWidget*> children = c.Page->findChildren<QWidget*>();
        EXPECT_EQ(std::count_if(children.begin(), children.end(),
                                [](QWidget* w) { return dynamic_cast<TColorLineToolEditor*>(w) != nullptr; }),
                  1);
    }
    EXPECT_FALSE(band.StartLine().Active()) << "looking at an edge changes nothing";
}

TEST_F(ColorBandEditor, ThePatternBorderAndPicturePagesComeOnFirstSight)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    EXPECT_EQ(band.PeekPicture(), nullptr);
    editor.PageControl1->setCurrentWidget(editor.TabPattern);
    ASSERT_NE(editor.PatternEditor(), nullptr);
    // The page is bound to the band's own brush, as the border page below is to its pen.
    EXPECT_EQ(editor.PatternEditor()->Tag(), band.GetBrush());
    editor.PageControl1->setCurrentWidget(editor.TabBorder);
    ASSERT_NE(editor.BorderEditor(), nullptr);
    EXPECT_EQ(editor.BorderEditor()->Tag(), band.GetPen());
    editor.PageControl1->setCurrentWidget(editor.TabPicture);
    ASSERT_NE(editor.PictureEditor(), nullptr);
    // This comparison would also hold for two null pointers. The check after it rules that out and
    // shows that opening the page created the picture, which was still missing at the start.
    EXPECT_EQ(editor.PictureEditor()->Picture(), band.PeekPicture());
    EXPECT_NE(band.PeekPicture(), nullptr);
}

TEST_F(ColorBandEditor, TheColorButtonAndTheCursorEditorWriteTheBand)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    {
        TScriptedUiServices ui;
        const TScopedUiServices install(ui);
        // The answer must be queued before the click, because the button asks for its colour
        // during the click. The scripted services serve only until the end of this block.
        ui.Push(TUiAnswer::ChooseColor(0x00336699));
        editor.ButtonColor1->click();
        EXPECT_EQ(band.Color(), TColor(0x00336699));
        EXPECT_EQ(edited.TakeRepaints(), 1);
    }
    // The timer has to be set before the click: the band's cursor is checked right after click()
    // returns, so the choice must be made while the cursor window is open. Closing that window
    // lets the click finish.
    QTimer::singleShot(0, [] {
        if (auto* cursors = ShownWindow<TMouseCursorEdit>()) {
            cursors->CBCursor->setCurrentIndex(cursors->CBCursor->findText("SizeAll"));
            cursors->close();
        }
    });
    editor.SpeedButton1->click();
    EXPECT_EQ(band.Cursor(), crSizeAll);
    // The form's own list has to follow the choice made in the other window.
    EXPECT_EQ(editor.CBCursor->currentText(), "SizeAll");
}

TEST_F(ColorBandEditor, EveryPageFitsItsControls)
{
    TEmbeddedToolEditor editor(edited.tool, {390, 330});
    ExpectPagesFit(editor, "color-band");
}

}  // namespace
