// The cursor tool's editor: each control writes its property as code would, repainting the chart
// only for the settings that change its look; snapping needs a series, the scope's controls a
// scope style; the axis annotation is edited without its text, which the cursor writes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvPenDlg.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "chart/tools/widgets/DuvCursorEdit.h"

using namespace toolstest;

namespace {

// Drives the cursor tool's editor through its child controls, found by object name, and checks the
// tool, the enabled state of the rows or the chart's repaints afterwards. The editor is always
// built on the tool of `edited`; `coded` is a second chart whose tool the first test compares with
// it. Tests that need a series or a scope style set it on the tool before building the editor,
// because the dependent controls start disabled. Repaints left over from such preparation are
// taken first, so that only the control's own are counted.
class CursorEditor : public testing::Test {
protected:
    TLineSeries* AddSeries(TToolOnChart& on)
    {
        auto* series = new TLineSeries(&on.chart);
        // Both charts get a series of the same name, so the edited and the coded tool refer to
        // like-named series.
        series->SetName("Series1");
        series->SetParentChart(&on.chart);
        on.TakeRepaints();
        return series;
    }

    TToolOnChart edited{TCursorTool::StaticClass()};
    TToolOnChart coded{TCursorTool::StaticClass()};
    // A reference into `edited`, so it has to stay declared after it.
    TCursorTool& tool = edited.Tool<TCursorTool>();
};

TEST_F(CursorEditor, EachControlWritesItsProperty)
{
    // Without a series CBSnap, CBSnapStyle and CBZ are disabled and could not be operated.
    tool.SetSeries(AddSeries(edited));
    coded.Tool<TCursorTool>().SetSeries(AddSeries(coded));
    TEmbeddedToolEditor editor(edited.tool);
    // Controls that enable others come before them: CBStyle picks cssScope ahead of UDScope and
    // CBScopeStyle, and CBSnap is switched on ahead of CBSnapStyle.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"CBStyle", Choose(3), "Style", "cssScope"},
                            {"UDHorizSize", SpinTo(5), "HorizSize", 5},
                            {"UDVertSize", SpinTo(7), "VertSize", 7},
                            {"UDScope", SpinTo(9), "ScopeSize", 9},
                            {"CBScopeStyle", Choose(1), "ScopeStyle", "scsCircle"},
                            {"CBFullRepaint", Click(), "FullRepaint", true},
                            {"CBSnap", Click(), "Snap", true},
                            {"CBSnapStyle", Choose(2), "SnapStyle", "ssVertical"},
                            {"CBZ", Click(), "UseSeriesZ", true},
                            {"CBFollow", Click(), "FollowMouse", true},
                            {"UDClick", SpinTo(8), "ClickTolerance", 8},
                        });
}

TEST_F(CursorEditor, OnlyTheLookRepaintsTheChart)
{
    tool.SetSeries(AddSeries(edited));
    // A scope style from the start keeps UDScope and CBScopeStyle enabled; Choose(4) below moves
    // to cssScopeOnly, which is a scope style too.
    tool.SetStyle(cssScope);
    edited.TakeRepaints();
    TEmbeddedToolEditor editor(edited.tool);
    // The last number of each row is the count of repaints expected from that one action.
    ExpectRepaints(editor, edited, {{"CBStyle", Choose(4), 1}, {"UDHorizSize", SpinTo(3), 1},
                          {"UDScope", SpinTo(12), 1}, {"CBScopeStyle", Choose(2), 1},
                          {"CBSnap", Click(), 0}, {"CBSnapStyle", Choose(1), 0},
                          {"CBFollow", Click(), 0}, {"UDClick", SpinTo(6), 0}});
}

TEST_F(CursorEditor, SnappingNeedsASeriesAndItsStyleNeedsSnapping)
{
    TLineSeries* series = AddSeries(edited);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TCursorToolEditor>();
    struct Case {
        const char* Step;
        std::function<void()> Act;
        bool Snap, SnapStyle, Z;
    };
    // The cases run in order on one tool and build on each other. Snap, once clicked on, survives
    // the loss of the series, so setting a series by code enables the snap style at once, without
    // another click. Entry 0 of CBSeries stands for no series and entry 1 for the one added above.
    for (const Case& c : {Case{"no series", [] {}, false, false, false},
                          Case{"a series chosen", [&] { editor.CBSeries->setCurrentIndex(1); }, true, false, true},
                          Case{"snapping", [&] { editor.Built().Get<QCheckBox>("CBSnap")->click(); }, true, true, true},
                          Case{"none chosen", [&] { editor.CBSeries->setCurrentIndex(0); }, false, false, false},
                          // The tool's series set elsewhere: the rows follow the tool's announcement.
                          Case{"a series set by code", [&] { tool.SetSeries(series); }, true, true, true},
                          Case{"taken away by code", [&] { tool.SetSeries(nullptr); }, false, false, false}}) {
        SCOPED_TRACE(c.Step);
        c.Act();
        Settle();
        EXPECT_EQ(editor.Built().Get<QCheckBox>("CBSnap")->isEnabled(), c.Snap);
        EXPECT_EQ(editor.Built().Get<QComboBox>("CBSnapStyle")->isEnabled(), c.SnapStyle);
        EXPECT_EQ(editor.Built().Get<QCheckBox>("CBZ")->isEnabled(), c.Z);
        // The static rule is asked with the tool alone and must agree with what the widgets show.
        const auto states = TCursorToolEditor::SnapStates(tool);
        EXPECT_EQ(states.Snap, c.Snap);
        EXPECT_EQ(states.SnapStyle, c.SnapStyle);
    }
    // Taking the series away disables the snap rows but leaves the Snap property itself on.
    EXPECT_EQ(tool.Series(), nullptr);
    EXPECT_TRUE(tool.Snap());
}

TEST_F(CursorEditor, TheScopeControlsServeOnlyTheScopeStyles)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TCursorToolEditor>();
    auto* style = e.Control<QComboBox>("CBStyle");
    for (TCursorToolStyle s : {cssHorizontal, cssVertical, cssBoth, cssScope, cssScopeOnly}) {
        // The enumerator serves directly as the index, so the combo's entries must keep the order
        // of TCursorToolStyle.
        style->setCurrentIndex(s);
        const bool scope = s == cssScope || s == cssScopeOnly;
        EXPECT_EQ(TCursorToolEditor::ScopeControlsEnabled(s), scope) << s;
        EXPECT_EQ(editor.Built().Get<QSpinBox>("UDScope")->isEnabled(), scope) << s;
        EXPECT_EQ(editor.Built().Get<QComboBox>("CBScopeStyle")->isEnabled(), scope) << s;
    }
}

TEST_F(CursorEditor, TheBorderAndAnnotationPagesEditThePenAndTheAxisAnnotationWithoutItsText)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TCursorToolEditor>();
    // The pages' editors are made only when their tab is first shown, so both are null until the
    // tabs are switched below.
    EXPECT_EQ(editor.BorderEditor(), nullptr);
    EXPECT_EQ(editor.AnnotationEditor(), nullptr);
    EXPECT_EQ(tool.PeekAxisAnnotation(), nullptr) << "showing makes no annotation";
    editor.PageControl1->setCurrentWidget(editor.TabBorder);
    ASSERT_NE(editor.BorderEditor(), nullptr);
    // Tag holds the address of the object being edited, which proves that the page works on the
    // tool's own pen and not on a copy.
    EXPECT_EQ(editor.BorderEditor()->Tag(), &tool.Pen());
    editor.PageControl1->setCurrentWidget(editor.TabAnnotation);
    Settle();
    TAnnotationToolEdit* annotation = editor.AnnotationEditor();
    ASSERT_NE(annotation, nullptr);
    // Read through Peek again, as above, so that the check does not ask the tool to make the
    // annotation.
    EXPECT_EQ(annotation->Tag(), tool.PeekAxisAnnotation());
    EXPECT_TRUE(annotation->HideTextPage());
    EXPECT_FALSE(annotation->PageControl1->isTabVisible(annotation->PageControl1->indexOf(annotation->TabPosition)));
}

TEST_F(CursorEditor, EveryPageFitsItsControls)
{
    TEmbeddedToolEditor editor(edited.tool, {330, 250});
    ExpectPagesFit(editor, "cursor");
}

}  // namespace
