// The editors of the scroll bars, the axis scroll tool and the grid bands, and the Tools tab
// opening each of the scroll, chart-in-chart, breaks, table and arrow tools' forms untouched.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvArrowTool.h"
#include "chart/tools/DuvAxisBreaks.h"
#include "chart/tools/DuvDataTableTool.h"
#include "chart/tools/DuvLegendScrollBar.h"
#include "chart/tools/DuvScrollPagerTool.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvToolsAxisScroll.h"
#include "chart/tools/DuvToolsGridBand.h"
#include "chart/tools/DuvToolsScrollBar.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvAxisScrollBarEdit.h"
#include "chart/tools/widgets/DuvAxisScrollEdit.h"
#include "chart/tools/widgets/DuvGridBandToolEdit.h"
#include "chart/tools/widgets/DuvLegendScrollBarEditor.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/ScriptedUiServices.h"

using namespace toolstest;

namespace {

// Rows of cases and entries of tools share one index: tools[1], tools[4] and tools[6] are the axis
// scroll bar, the sub-chart and the axis breaks tool. A row inserted higher up shifts these, and
// the unchecked dynamic_cast would then give a null pointer.
TEST(ScrollAndChartToolEditors, TheToolsTabOpensEachToolsOwnFormAndChangesNothing)
{
    TChart chart;
    const std::vector<TToolsTabCase> cases = {
        {&TLegendScrollBar::StaticClass, "ScrollbarEditor", "scroll-bar"},
        {&TAxisScrollBarTool::StaticClass, "AxisScrollBarEditor", "axis-scroll-bar"},
        {&TAxisScrollTool::StaticClass, "AxisScrollEditor", "axis-scroll"},
        {&TGridBandTool::StaticClass, "GridBandToolEdit", "grid-band"},
        {&TSubChartTool::StaticClass, "SubChartEditor", "sub-chart"},
        {&TScrollPagerTool::StaticClass, "ScrollPagerEditor", "scroll-pager"},
        {&TAxisBreaksTool::StaticClass, "AxisBreaksEditor", "axis-breaks"},
        {&TDataTableTool::StaticClass, "DataTableEditor", "data-table"},
        {&TArrowTool::StaticClass, "ArrowToolEditor", "arrow"},
    };
    const std::vector<TDuvCustomTool*> tools = ToolsOnChart(chart, cases, {{1, 2}, {2, 3}});
    // The axis, the inner chart and the break are set before the forms open, so the check that
    // nothing changes also covers tools that already hold something.
    dynamic_cast<TAxisScrollBarTool*>(tools[1])->SetAxis(chart.BottomAxis());
    dynamic_cast<TSubChartTool*>(tools[4])->Charts()->AddChart("Inner1");
    dynamic_cast<TAxisBreaksTool*>(tools[6])->Breaks()->AddBreak(1.2, 1.4);
    ExpectToolsTabOpensEachUnchanged(chart, tools, cases);
}

// ------------------------------------------------------------------ the scroll bar editor

class ScrollBarEditor : public testing::Test {
protected:
    TScrollbarEditor& Form(TEmbeddedToolEditor& e) { return e.As<TScrollbarEditor>(); }

    // Two charts with the same tool: the form works on edited, plain code makes the same change on
    // coded, and the two are then compared. Anything set on one before the comparison must be set
    // on the other too.
    TToolOnChart edited{TLegendScrollBar::StaticClass()};
    TToolOnChart coded{TLegendScrollBar::StaticClass()};
    // A reference into edited, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    TLegendScrollBar& bar = edited.Tool<TLegendScrollBar>();
};

// The bar asks for "TScrollBarEditor" while the form is called "ScrollbarEditor". They differ in
// the leading T and in the case of the B, so an exact comparison of the names would open no form.
TEST_F(ScrollBarEditor, TheLegendsBarFindsItUnderAnyCaseOfItsName)
{
    EXPECT_EQ(bar.GetEditorClassName(), "TScrollBarEditor");
    TEmbeddedToolEditor e(edited.tool);
    EXPECT_EQ(e.form->objectName(), "ScrollbarEditor");
}

TEST_F(ScrollBarEditor, OpeningShowsSizeAndDelayWithoutChangingThem)
{
    bar.SetSize(23);
    bar.SetInitialDelay(310);
    // Both snapshots are taken after the two setters and before the form opens, so a difference
    // can come only from opening the form.
    const std::vector<std::string> before = PublishedValues(bar);
    const std::string file = Saved(edited.chart, true);
    // Drops the repaints that the setters above asked for. Without this the count at the end would
    // include them and not be 0.
    edited.TakeRepaints();
    TEmbeddedToolEditor e(edited.tool);
    EXPECT_EQ(e.Control<QSpinBox>("UDSize")->value(), 23);
    EXPECT_EQ(e.Control<QSpinBox>("UDDelay")->value(), 310);
    EXPECT_EQ(ChangedValues(before, PublishedValues(bar)), std::vector<std::string>{});
    EXPECT_EQ(Saved(edited.chart, true), file);
    EXPECT_EQ(edited.TakeRepaints(), 0);
}

// Each row names a control, what is done to it, the property it writes and the value expected
// afterwards. CBAuto and CBArrows end at false after one click, so both boxes have to open
// checked.
TEST_F(ScrollBarEditor, EachControlWritesItsProperty)
{
    TEmbeddedToolEditor editor(edited.tool);
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"CBAuto", Click(), "AutoRepeat", false},
                            {"UDSize", SpinTo(24), "Size", 24},
                            {"UDDelay", SpinTo(525), "InitialDelay", 525},
                            {"CBArrows", Click(), "Arrows", false},
                            {"UDThumbSize", SpinTo(40), "ThumbSize", 40},
                            {"CBBevel", Choose(1), "Bevel", "bvLowered"},
                            {"UDRoundSize", SpinTo(6), "RoundSize", 6},
                        });
}

TEST_F(ScrollBarEditor, APictureThumbTakesItsPicturesSize)
{
    {
        // The inner block closes this form before a second one opens on the same bar.
        TEmbeddedToolEditor e(edited.tool);
        // Choosing a picture style also overwrites two sizes: index 2 is stsThumb2, after which
        // ThumbSize and Size both read 12 though neither spin box was touched.
        e.Control<QComboBox>("CBStyle")->setCurrentIndex(2);
    }
    EXPECT_EQ(bar.Thumb()->Style(), stsThumb2);
    EXPECT_EQ(bar.ThumbSize(), 12);
    EXPECT_EQ(bar.Size(), 12);
    // A fresh form fills its controls from the bar, so this shows that the sizes and the style are
    // kept in the tool and not just in the controls of the closed form.
    TEmbeddedToolEditor again(edited.tool);
    EXPECT_EQ(again.Control<QSpinBox>("UDSize")->value(), 12);
    EXPECT_EQ(again.Control<QSpinBox>("UDThumbSize")->value(), 12);
    EXPECT_EQ(again.Control<QComboBox>("CBStyle")->currentText(), "Thumb 2");
}

TEST_F(ScrollBarEditor, TheFormatAndThumbPagesEditTheBarsPensAndBrushes)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    // A nested editor is created when its page is first shown, so its accessor returns null until
    // then. Code that uses one has to switch to the page first.
    EXPECT_EQ(editor.BorderEditor(), nullptr) << "pages fill when they first show";
    editor.PageControl1->setCurrentWidget(editor.TabFormat);
    ASSERT_NE(editor.BorderEditor(), nullptr) << "the shown inner page fills with its outer page";
    // An editor's Tag is the object it edits. Comparing pointers proves that the page works on the
    // bar's own pen and not on a copy.
    EXPECT_EQ(editor.BorderEditor()->Tag(), bar.GetPen());
    struct Case {
        QWidget* Page;
        TDuvEditorForm* (*Editor)(TScrollbarEditor&);
        TPersistent* Edited;
    };
    // The lambdas capture nothing and spell out their return type, because each has to convert to
    // the one function pointer type in Case, whichever editor class its accessor returns.
    const Case cases[] = {
        {editor.TabBack, [](TScrollbarEditor& f) -> TDuvEditorForm* { return f.BackEditor(); }, bar.GetBrush()},
        {editor.TabArrows, [](TScrollbarEditor& f) -> TDuvEditorForm* { return f.ArrowsEditor(); }, bar.ArrowBrush()},
        {editor.TabDisabled, [](TScrollbarEditor& f) -> TDuvEditorForm* { return f.DisabledEditor(); },
         bar.DisabledArrow()},
    };
    for (const Case& c : cases) {
        editor.PageFormat->setCurrentWidget(c.Page);
        ASSERT_NE(c.Editor(editor), nullptr);
        EXPECT_EQ(c.Editor(editor)->Tag(), c.Edited);
    }
    editor.PageControl1->setCurrentWidget(editor.TabThumb);
    editor.PageThumb->setCurrentWidget(editor.TabThumbBorder);
    ASSERT_NE(editor.ThumbBorderEditor(), nullptr);
    EXPECT_EQ(editor.ThumbBorderEditor()->Tag(), bar.Thumb()->GetPen());
    editor.PageThumb->setCurrentWidget(editor.TabThumbPattern);
    ASSERT_NE(editor.ThumbPatternEditor(), nullptr);
    EXPECT_EQ(editor.ThumbPatternEditor()->Tag(), bar.Thumb()->GetBrush());
    // No form was ever opened on the coded tool, so it still has its starting values and serves as
    // the baseline here.
    EXPECT_EQ(ChangedValues(PublishedValues(*coded.tool), PublishedValues(bar)), std::vector<std::string>{})
        << "showing the pages changes nothing";
}

// The cases run in order on one open form and build on each other. The Back, Arrows and Disabled
// rows switch only the inner page and rely on the Border row having shown the Format page; Thumb /
// Pattern relies on Thumb / Border in the same way. Moving a first row breaks those after it.
TEST_F(ScrollBarEditor, AChangeOnEachPenAndBrushPageReachesItsObjectAndTheChart)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    using TOpen = QWidget* (*)(TScrollbarEditor&);
    const struct {
        const char* Page;
        TOpen Control;  // shows the page, then its control
        TControlAction Act;
        // The expected difference lists the new values first, then the old ones with a leading
        // minus: a pen going from width 1 to 4 gives "Pen.Width=4" and "-Pen.Width=1".
        std::vector<std::string> Changed;
        // Makes the same change directly on the coded bar, so that both charts can be compared as
        // files once all cases have run.
        void (*Code)(TLegendScrollBar&);
    } cases[] = {
        {"Format / Border",
         [](TScrollbarEditor& f) -> QWidget* {
             f.PageControl1->setCurrentWidget(f.TabFormat);
             f.PageFormat->setCurrentWidget(f.TabBorder);
             return f.BorderEditor()->TBSize;
         },
         SlideTo(4), {"Pen.Width=4", "-Pen.Width=1"}, [](TLegendScrollBar& b) { b.GetPen()->SetWidth(4); }},
        {"Format / Back",
         [](TScrollbarEditor& f) -> QWidget* {
             f.PageFormat->setCurrentWidget(f.TabBack);
             return f.BackEditor()->CBClear;
         },
         Click(), {"Brush.Style=bsClear", "-Brush.Style=bsSolid"}, [](TLegendScrollBar& b) { b.GetBrush()->SetStyle(bsClear); }},
        {"Format / Arrows",
         [](TScrollbarEditor& f) -> QWidget* {
             f.PageFormat->setCurrentWidget(f.TabArrows);
             return f.ArrowsEditor()->CBClear;
         },
         Click(), {"ArrowBrush.Style=bsClear", "-ArrowBrush.Style=bsSolid"}, [](TLegendScrollBar& b) { b.ArrowBrush()->SetStyle(bsClear); }},
        {"Format / Disabled",
         [](TScrollbarEditor& f) -> QWidget* {
             f.PageFormat->setCurrentWidget(f.TabDisabled);
             return f.DisabledEditor()->CBClear;
         },
         Click(), {"DisabledArrow.Style=bsClear", "-DisabledArrow.Style=bsSolid"}, [](TLegendScrollBar& b) { b.DisabledArrow()->SetStyle(bsClear); }},
        {"Thumb / Border",
         [](TScrollbarEditor& f) -> QWidget* {
             f.PageControl1->setCurrentWidget(f.TabThumb);
             f.PageThumb->setCurrentWidget(f.TabThumbBorder);
             return f.ThumbBorderEditor()->TBSize;
         },
         SlideTo(2), {"Thumb.Pen.Width=2", "-Thumb.Pen.Width=1"}, [](TLegendScrollBar& b) { b.Thumb()->GetPen()->SetWidth(2); }},
        {"Thumb / Pattern",
         [](TScrollbarEditor& f) -> QWidget* {
             // The thumb's brush is published under two names, Thumb.Brush and ThumbBrush, so this
             // one click shows up as two new values and two old ones.
             f.PageThumb->setCurrentWidget(f.TabThumbPattern);
             return f.ThumbPatternEditor()->CBClear;
         },
         Click(), {"Thumb.Brush.Style=bsClear", "ThumbBrush.Style=bsClear", "-Thumb.Brush.Style=bsSolid",
                  "-ThumbBrush.Style=bsSolid"}, [](TLegendScrollBar& b) { b.Thumb()->GetBrush()->SetStyle(bsClear); }},
    };
    edited.TakeRepaints();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Page);
        // Switches the page and finds the control before the snapshot is taken, so the difference
        // below holds only what the action itself changed.
        QWidget* control = c.Control(editor);
        ASSERT_NE(control, nullptr);
        const std::vector<std::string> before = PublishedValues(bar);
        c.Act(control);
        EXPECT_EQ(ChangedValues(before, PublishedValues(bar)), c.Changed);
        EXPECT_GT(edited.TakeRepaints(), 0) << "the chart shows the change";
        c.Code(coded.Tool<TLegendScrollBar>());
    }
    // The changes of all six cases are compared at once, as text and then as binary. A side effect
    // that no single case lists would still show up here.
    EXPECT_EQ(Saved(edited.chart, true), Saved(coded.chart, true));
    EXPECT_EQ(Saved(edited.chart), Saved(coded.chart));
}

TEST_F(ScrollBarEditor, TheBackColorButtonWritesTheBarsColor)
{
    TEmbeddedToolEditor e(edited.tool);
    TScriptedUiServices ui;
    // Declared after ui, so it is destroyed first and the scripted services are no longer
    // installed when ui goes away.
    const TScopedUiServices install(ui);
    // The answer has to be queued before the click, because the color is asked for while the click
    // is being handled.
    ui.Push(TUiAnswer::ChooseColor(0x00123456));
    Form(e).ButtonColor1->click();
    EXPECT_EQ(bar.BackColor(), TColor(0x00123456));
}

TEST_F(ScrollBarEditor, EveryPageFitsItsControls)
{
    TEmbeddedToolEditor editor(edited.tool, {528, 328});
    ExpectPagesFit(editor, "scroll-bar");
}

// ------------------------------------------------------------------ the axis scroll bar editor

class AxisScrollBarEditor : public testing::Test {
protected:
    AxisScrollBarEditor()
    {
        // Both charts get the same axis, otherwise they would differ before any control is used.
        // The members are declared further down but are already built when this body runs.
        for (TToolOnChart* on : {&edited, &coded})
            on->Tool<TAxisScrollBarTool>().SetAxis(on->chart.BottomAxis());
    }
    TToolOnChart edited{TAxisScrollBarTool::StaticClass()};
    TToolOnChart coded{TAxisScrollBarTool::StaticClass()};
    TAxisScrollBarTool& bar = edited.Tool<TAxisScrollBarTool>();
};

// Covers the two controls listed here. The size and style controls belong to the scroll bar editor
// nested in the Format page, which the next test reaches.
TEST_F(AxisScrollBarEditor, EachControlWritesItsProperty)
{
    TEmbeddedToolEditor editor(edited.tool);
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"CBAllowResize", Click(), "AllowResize", false},
                            {"UDMargin", SpinTo(12), "Margin", 12},
                        });
}

TEST_F(AxisScrollBarEditor, TheFormatPageHoldsTheScrollBarEditorWithoutTheThumbSize)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TAxisScrollBarEditor>();
    EXPECT_EQ(e.form->windowTitle(), "Axis ScrollBar");
    EXPECT_EQ(editor.CBAxis->currentText(), "Bottom Axis");
    editor.PageControl1->setCurrentWidget(editor.TabFormat);
    TScrollbarEditor* format = editor.FormatEditor();
    ASSERT_NE(format, nullptr);
    // The nested editor works on the same bar as the outer form, so there is no second copy of the
    // values to keep in step.
    EXPECT_EQ(format->Tag(), &bar);
    EXPECT_EQ(format->parentWidget(), editor.TabFormat);
    EXPECT_TRUE(format->isVisible());
    // isHidden tells whether the control itself was hidden. isVisible would also be false for a
    // control on an inner page that is not showing, and could not tell the two cases apart.
    EXPECT_TRUE(format->Built().Control("UDThumbSize")->isHidden());
    EXPECT_TRUE(format->Built().Control("LThumbSize")->isHidden());
    EXPECT_FALSE(format->Built().Control("UDRoundSize")->isHidden());
    // One write through the nested editor, to prove that it is connected to the bar and not merely
    // shown.
    format->Built().Get<QSpinBox>("UDSize")->setValue(30);
    EXPECT_EQ(bar.Size(), 30);
}

// ------------------------------------------------------------------ the axis scroll editor

class AxisScrollEditor : public testing::Test {
protected:
    AxisScrollEditor()
    {
        // Done on both charts so that they start out equal, as in the other fixtures with a coded
        // chart.
        for (TToolOnChart* on : {&edited, &coded})
            on->Tool<TAxisScrollTool>().SetAxis(on->chart.LeftAxis());
    }
    TToolOnChart edited{TAxisScrollTool::StaticClass()};
    TToolOnChart coded{TAxisScrollTool::StaticClass()};
};

TEST_F(AxisScrollEditor, ThePenButtonIsHiddenAndEachControlWritesItsProperty)
{
    TEmbeddedToolEditor editor(edited.tool);
    EXPECT_TRUE(editor.As<TAxisScrollEditor>().BPen->isHidden());
    // CBLimit is used twice, going to slBoth and from there to slMinimum. The second row therefore
    // starts from a value that the first one wrote, and two items of the list are tied to their
    // enum values.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"CBInverted", Click(), "ScrollInverted", true},
                            {"CBLimit", Choose(3), "Limit", "slBoth"},
                            {"CBLimit", Choose(1), "Limit", "slMinimum"},
                        });
}

// ------------------------------------------------------------------ the grid band editor

class GridBandEditor : public testing::Test {
protected:
    GridBandEditor()
    {
        // The band tool also gets its axis on both charts, so that the only differences are those
        // made through the form.
        for (TToolOnChart* on : {&edited, &coded})
            on->Tool<TGridBandTool>().SetAxis(on->chart.LeftAxis());
    }
    TToolOnChart edited{TGridBandTool::StaticClass()};
    TToolOnChart coded{TGridBandTool::StaticClass()};
    TGridBandTool& tool = edited.Tool<TGridBandTool>();
};

TEST_F(GridBandEditor, OpeningShowsBothTransparenciesAndTheFirstBandsBrush)
{
    // The two values differ on purpose: with equal ones, a form that mixed up the bands would
    // still pass.
    tool.Band1()->SetTransparency(30);
    tool.Band2()->SetTransparency(65);
    const std::vector<std::string> before = PublishedValues(tool);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TGridBandToolEdit>();
    EXPECT_TRUE(editor.BPen->isHidden());
    EXPECT_EQ(editor.PageControl1->currentWidget(), editor.TabBand1);
    EXPECT_EQ(editor.TBTransp1->value(), 30);
    EXPECT_EQ(editor.LTransp1->text(), "30");
    EXPECT_EQ(editor.TBTransp2->value(), 65);
    EXPECT_EQ(editor.LTransp2->text(), "65");
    ASSERT_NE(editor.BandEditor(1), nullptr);
    EXPECT_EQ(editor.BandEditor(1)->Tag(), tool.Band1());
    // The second band's editor does not exist until its tab is shown, while the first band's is
    // there at once because its tab is the one in front.
    EXPECT_EQ(editor.BandEditor(2), nullptr);
    editor.PageControl1->setCurrentWidget(editor.TabBand2);
    ASSERT_NE(editor.BandEditor(2), nullptr);
    EXPECT_EQ(editor.BandEditor(2)->Tag(), tool.Band2());
    // The snapshot dates from before the form opened, so this covers both the opening and the
    // switch to the second tab.
    EXPECT_EQ(ChangedValues(before, PublishedValues(tool)), std::vector<std::string>{});
}

TEST_F(GridBandEditor, TheTrackBarsWriteTheBandsTransparency)
{
    TEmbeddedToolEditor editor(edited.tool);
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"TBTransp1", SlideTo(40), "Band1.Transparency", 40},
                            {"TBTransp2", SlideTo(85), "Band2.Transparency", 85},
                        });
    // The label follows the track bar as it moves. 85 is what the last row above left there.
    EXPECT_EQ(editor.As<TGridBandToolEdit>().LTransp2->text(), "85");
}

}  // namespace
