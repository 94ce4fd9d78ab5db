// The editors of the selector, drag point, series band, region, pie slices, Gantt drag, extra
// legend and transpose series tools, driven offscreen as the chart editor's Tools tab embeds them:
// each control writes what setting the property in code writes, and the choosers, enablings and
// buttons behave as a user expects.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiLege.h"
#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/ChartLegend.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/GanttCh.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesPie.h"
#include "chart/tools/DuvDragPoint.h"
#include "chart/tools/DuvExtraLegendTool.h"
#include "chart/tools/DuvGanttTool.h"
#include "chart/tools/DuvPieTool.h"
#include "chart/tools/DuvSelectorTool.h"
#include "chart/tools/DuvSeriesBandTool.h"
#include "chart/tools/DuvSeriesRegion.h"
#include "chart/tools/DuvTransposeSeries.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvDragPointEditor.h"
#include "chart/tools/widgets/DuvExtraLegendToolEditor.h"
#include "chart/tools/widgets/DuvGanttToolEditor.h"
#include "chart/tools/widgets/DuvPieToolEditor.h"
#include "chart/tools/widgets/DuvSelectorToolEditor.h"
#include "chart/tools/widgets/DuvSeriesBandToolEditor.h"
#include "chart/tools/widgets/DuvSeriesRegionEditor.h"
#include "chart/tools/widgets/DuvTransposeSeriesEditor.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/WindowChecks.h"

using namespace toolstest;

namespace {

// Tests eight tool editors by working their controls as a user would. Many tests build two equal
// charts: the editor changes the first, code sets the same property on the second, and the results
// must agree. Others read the tool's getters after a click or a choice. AddSeries and SameSeries
// fill the charts, and AnswerCursor prepares the reply to a cursor window, so it has to run before
// the click that opens one. Both charts of a pair need the same names, values and order of steps,
// or their files differ for reasons unrelated to the editor.
template <class S>
S* AddSeries(TChart& chart, const std::string& name, const std::vector<double>& values = {1, 3, 2})
{
    auto* series = new S(&chart);
    series->SetName(name);
    series->SetParentChart(&chart);
    // An empty list leaves the series without points, which the Gantt test uses to add its bar
    // itself.
    series->AddValueArray(values);
    return series;
}

// Both charts of a comparison hold the same series; the tools work on the first.
void SameSeries(TToolOnChart& on, bool attach = true)
{
    TLineSeries* first = AddSeries<TLineSeries>(on.chart, "Series1");
    AddSeries<TLineSeries>(on.chart, "Series2", {4, 5, 6});
    // A tool that is not a series tool still gets the two series on its chart, but nothing is
    // assigned to it. With attach false, a series tool also starts without a series.
    if (auto* tool = dynamic_cast<TDuvCustomToolSeries*>(on.tool); tool && attach) tool->SetSeries(first);
    // Forgets the repaints caused by this preparation, so later counts start from the editor's own
    // work.
    on.TakeRepaints();
}

// The cursor editor, opened by a "..." button, answers with the cursor named.
void AnswerCursor(const char* name)
{
    // The timer fires once the cursor window runs its event loop inside the click. The name is
    // captured as a bare pointer, so it must outlive the click; the callers pass string literals.
    QTimer::singleShot(0, [name] {
        if (auto* cursors = ShownWindow<TMouseCursorEdit>()) {
            cursors->CBCursor->setCurrentIndex(cursors->CBCursor->findText(name));
            // Closing the window lets the click that opened it return, and the test goes on from
            // there.
            cursors->close();
        }
    });
}

TEST(InteractionToolsEditor, TheToolsTabOpensEachToolsOwnFormAndChangesNothing)
{
    const std::vector<TToolsTabCase> cases = {
        {&TSelectorTool::StaticClass, "SelectorToolEditor", "selector"},
        {&TDragPointTool::StaticClass, "DragPointToolEdit", "drag-point"},
        {&TSeriesBandTool::StaticClass, "SeriesBandToolEdit", "series-band"},
        {&TSeriesRegionTool::StaticClass, "SeriesRegionEditor", "series-region"},
        {&TPieTool::StaticClass, "PieToolEditor", "pie-slices"},
        {&TGanttTool::StaticClass, "GanttToolEditor", "gantt-drag"},
        {&TExtraLegendTool::StaticClass, "ExtraLegendEditor", "extra-legend"},
        {&TTransposeSeriesTool::StaticClass, "TransposeSeriesToolEdit", "transpose-series"},
    };
    TChart chart;
    // The tools are made from the same table that is passed to the check below, so each tool is
    // matched with its own row.
    const std::vector<TDuvCustomTool*> tools = ToolsOnChart(chart, cases);
    // The legend editor shows the tool's legend: made here, so the file holds it from the
    // start, custom placed and so not resizing the chart, as the legend page keeps it.
    for (TDuvCustomTool* tool : tools)
        if (auto* extra = dynamic_cast<TExtraLegendTool*>(tool)) extra->Legend()->SetResizeChart(false);
    ExpectToolsTabOpensEachUnchanged(chart, tools, cases);
}

// ---------------------------------------------------------------- selector

TEST(SelectorEditor, EachControlWritesItsProperty)
{
    TToolOnChart edited{TSelectorTool::StaticClass()};
    TToolOnChart coded{TSelectorTool::StaticClass()};
    TEmbeddedToolEditor editor(edited.tool);
    // The cursor is looked up by its caption, so the table does not depend on the order of the
    // entries in the box.
    auto* cursors = editor.Control<QComboBox>("CBCursor");
    // Each row gives a control, what is done to it, the property it should write and the value
    // expected there. A click flips a box, so the expected value is the opposite of the starting
    // one: AllowDrag starts on and AllowResizeChart starts off.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"UDSize", SpinTo(6), "HandleSize", 6},
                            {"CBAllowDrag", Click(), "AllowDrag", false},
                            {"CBResizeChart", Click(), "AllowResizeChart", true},
                            {"CBCursor", Choose(cursors->findText("Cross")), "Cursor", static_cast<int>(crCross)},
                        });
}

TEST(SelectorEditor, TheButtonsEditTheHandlesPenColourAndCursor)
{
    TToolOnChart on{TSelectorTool::StaticClass()};
    auto& tool = on.Tool<TSelectorTool>();
    TEmbeddedToolEditor e(on.tool);
    auto& editor = e.As<TSelectorToolEditor>();
    // Comparing addresses shows that the button edits the tool's own pen and not a copy.
    EXPECT_EQ(editor.ButtonPen1->LinkedPen(), &tool.Pen());
    {
        // The scripted services are needed for the colour dialog alone and are removed at the end
        // of this block. The cursor window below is answered by a timer instead.
        TScriptedUiServices ui;
        const TScopedUiServices install(ui);
        ui.Push(TUiAnswer::ChooseColor(0x00224466));
        editor.ButtonColor1->click();
        EXPECT_EQ(tool.Brush().Color(), TColor(0x00224466));
    }
    AnswerCursor("SizeAll");
    editor.SpeedButton1->click();
    EXPECT_EQ(tool.Cursor(), crSizeAll);
    // The box must follow the choice made in the cursor window, not just the tool's property.
    EXPECT_EQ(editor.CBCursor->currentText(), "SizeAll");
}

// ---------------------------------------------------------------- drag point

TEST(DragPointEditor, TheStyleWritesTheToolAndTheCursorTheSeries)
{
    TToolOnChart edited{TDragPointTool::StaticClass()};
    TToolOnChart coded{TDragPointTool::StaticClass()};
    // Both charts get the same series, because the cursor is written to the tool's series and
    // needs one on either side.
    SameSeries(edited);
    SameSeries(coded);
    TEmbeddedToolEditor editor(edited.tool);
    auto* cursors = editor.Control<QComboBox>("CBCursor");
    // The cursor's property path goes through the series, as the drag point tool shows the cursor
    // of the series it drags. RBBoth comes last, when dsY is in force, so that clicking it is a
    // real change.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"RBX", Click(), "DragStyle", "dsX"},
                            {"RBY", Click(), "DragStyle", "dsY"},
                            {"CBCursor", Choose(cursors->findText("Cross")), "Series.Cursor",
                             static_cast<int>(crCross)},
                            {"RBBoth", Click(), "DragStyle", "dsBoth"},
                        });
}

TEST(DragPointEditor, TheCursorBoxIsDisabledWhileNoSeriesIsChosen)
{
    TToolOnChart on{TDragPointTool::StaticClass()};
    // The chart has two series to choose from, but the tool is not bound to either yet.
    SameSeries(on, false);
    TEmbeddedToolEditor e(on.tool);
    auto& editor = e.As<TDragPointToolEdit>();
    EXPECT_FALSE(editor.CBCursor->isEnabled());
    EXPECT_FALSE(editor.SpeedButton1->isEnabled());
    editor.CBSeries->setCurrentIndex(editor.CBSeries->findText("Series2"));
    // The chart counts its series from 0, so Series2 is number 1 here.
    auto* second = dynamic_cast<TChartSeries*>(on.chart.GetSeries(1));
    ASSERT_EQ(on.Tool<TDragPointTool>().Series(), second);
    EXPECT_TRUE(editor.CBCursor->isEnabled());
    AnswerCursor("HandPoint");
    editor.SpeedButton1->click();
    EXPECT_EQ(second->Cursor(), crHandPoint);
    // The first entry takes the series away again, and with it the object whose cursor the box
    // would edit.
    editor.CBSeries->setCurrentIndex(0);
    EXPECT_FALSE(editor.CBCursor->isEnabled());
}

// ---------------------------------------------------------------- series band

TEST(SeriesBandEditor, EachControlWritesItsProperty)
{
    TToolOnChart edited{TSeriesBandTool::StaticClass()};
    TToolOnChart coded{TSeriesBandTool::StaticClass()};
    SameSeries(edited);
    SameSeries(coded);
    TEmbeddedToolEditor editor(edited.tool);
    auto& band = editor.As<TSeriesBandToolEdit>();
    EXPECT_EQ(band.PageControl1->currentWidget(), band.TabOptions);
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"EBound", Type("2.5"), "BoundValue", 2.5},
                            {"RBLower", Click(), "Condition", "bcLower"},
                            {"CBDrawBehindSeries", Click(), "DrawBehindSeries", false},
                            {"TBTransp", SlideTo(40), "Transparency", 40},
                        });
    // The label beside the slider has to show the value that was just written to the tool.
    EXPECT_EQ(band.Built().Get<QLabel>("LTransp")->text(), "40");
}

TEST(SeriesBandEditor, NoneForTheSecondSeriesEnablesTheBoundAgainAndNoNumberIsNotWritten)
{
    TToolOnChart on{TSeriesBandTool::StaticClass()};
    SameSeries(on);
    auto& tool = on.Tool<TSeriesBandTool>();
    // This value must survive both the change of the second series and the unreadable texts below.
    tool.SetBoundValue(1.5);
    TEmbeddedToolEditor e(on.tool);
    auto& editor = e.As<TSeriesBandToolEdit>();
    EXPECT_EQ(ComboItems(editor.CBSeries2), QStringList({"(none)", "Series1", "Series2"}));
    EXPECT_TRUE(editor.EBound->isEnabled());
    // The list starts with "(none)", so its entries are one ahead of the chart's series: entry 2
    // is series 1, named Series2. While a second series is chosen, the fixed bound is disabled.
    editor.CBSeries2->setCurrentIndex(2);
    EXPECT_EQ(tool.Series2(), on.chart.GetSeries(1));
    EXPECT_FALSE(editor.EBound->isEnabled());
    editor.CBSeries2->setCurrentIndex(0);
    EXPECT_EQ(tool.Series2(), nullptr);
    EXPECT_TRUE(editor.EBound->isEnabled());
    // Letters, nothing at all and a number with two points are all refused. After each, the tool
    // keeps 1.5 and the box shows it again, so one case cannot affect the next.
    for (const char* text : {"abc", "", "1.5.2"}) {
        SCOPED_TRACE(text);
        Type(text)(editor.EBound);
        EXPECT_EQ(tool.BoundValue(), 1.5);
        EXPECT_EQ(editor.EBound->text(), "1.5");
    }
}

TEST(SeriesBandEditor, TheSecondSeriesChooserIsDisabledOnAChartWithoutSeries)
{
    // SameSeries is left out on purpose here: with no series on the chart, "(none)" is the one
    // entry and there is nothing to choose.
    TToolOnChart on{TSeriesBandTool::StaticClass()};
    TEmbeddedToolEditor e(on.tool);
    auto& editor = e.As<TSeriesBandToolEdit>();
    EXPECT_EQ(ComboItems(editor.CBSeries2), QStringList({"(none)"}));
    EXPECT_FALSE(editor.CBSeries2->isEnabled());
}

TEST(SeriesBandEditor, TheBorderAndPatternPagesEditTheBandsPenAndBrush)
{
    TToolOnChart on{TSeriesBandTool::StaticClass()};
    auto& tool = on.Tool<TSeriesBandTool>();
    TEmbeddedToolEditor e(on.tool);
    auto& editor = e.As<TSeriesBandToolEdit>();
    editor.PageControl1->setCurrentWidget(editor.TabBorder);
    // The assertion stops the test before the next line uses the pointer. Tag is compared by
    // address, so the page must hold the band's own pen.
    ASSERT_NE(editor.BorderEditor(), nullptr);
    EXPECT_EQ(editor.BorderEditor()->Tag(), tool.GetPen());
    editor.PageControl1->setCurrentWidget(editor.TabPattern);
    ASSERT_NE(editor.PatternEditor(), nullptr);
    EXPECT_EQ(editor.PatternEditor()->Tag(), tool.GetBrush());
}

// ---------------------------------------------------------------- series region

TEST(SeriesRegionEditor, EachControlWritesItsProperty)
{
    TToolOnChart edited{TSeriesRegionTool::StaticClass()};
    TToolOnChart coded{TSeriesRegionTool::StaticClass()};
    SameSeries(edited);
    SameSeries(coded);
    TEmbeddedToolEditor editor(edited.tool);
    auto& region = editor.As<TSeriesRegionEditor>();
    EXPECT_EQ(region.PageControl1->currentWidget(), region.TabOptions);
    EXPECT_FALSE(region.ELower->isEnabled()) << "automatic bounds";
    // The first row has to stay first: the lower bound's box is disabled while the bounds are
    // automatic. The origin is typed after UseOrigin is turned off, so its value must be written
    // even when it is not in use.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"CBAutoBounds", Click(), "AutoBounds", false},
                            {"ELower", Type("1.5"), "LowerBound", 1.5},
                            {"EUpper", Type("7"), "UpperBound", 7.0},
                            {"CBUseOrigin", Click(), "UseOrigin", false},
                            {"EOrigin", Type("-2.25"), "Origin", -2.25},
                            {"CBBehind", Click(), "DrawBehindSeries", false},
                            {"TBTransp", SlideTo(25), "Transparency", 25},
                        });
    EXPECT_EQ(region.Built().Get<QLabel>("LTransp")->text(), "25");
}

TEST(SeriesRegionEditor, ABoundThatIsNoNumberLeavesTheBoundUnchanged)
{
    TToolOnChart on{TSeriesRegionTool::StaticClass()};
    auto& tool = on.Tool<TSeriesRegionTool>();
    // Automatic bounds are turned off first, so that the bounds set next are the ones in force and
    // their boxes can be edited.
    tool.SetAutoBounds(false);
    tool.SetLowerBound(1);
    tool.SetUpperBound(2);
    tool.SetOrigin(3);
    TEmbeddedToolEditor e(on.tool);
    auto& editor = e.As<TSeriesRegionEditor>();
    // The three kept values differ, so a box wired to the wrong property would show up. Each row
    // pairs a box with a pointer to the getter that reads its property.
    const struct {
        QLineEdit* Edit;
        double (TSeriesRegionTool::*Value)() const;
        double Kept;
    } cases[] = {
        {editor.ELower, &TSeriesRegionTool::LowerBound, 1},
        {editor.EUpper, &TSeriesRegionTool::UpperBound, 2},
        {editor.EOrigin, &TSeriesRegionTool::Origin, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Edit->objectName().toStdString());
        Type("abc")(c.Edit);
        EXPECT_EQ((tool.*c.Value)(), c.Kept);
        // The text is compared as a number, so the way the box formats it does not matter.
        EXPECT_EQ(c.Edit->text().toDouble(), c.Kept) << "the kept value shows again";
    }
}

TEST(SeriesRegionEditor, TheColourButtonAndThePenPagesEditTheRegion)
{
    TToolOnChart on{TSeriesRegionTool::StaticClass()};
    auto& tool = on.Tool<TSeriesRegionTool>();
    TEmbeddedToolEditor e(on.tool);
    auto& editor = e.As<TSeriesRegionEditor>();
    {
        TScriptedUiServices ui;
        const TScopedUiServices install(ui);
        ui.Push(TUiAnswer::ChooseColor(0x00102030));
        editor.ButtonColor1->click();
        EXPECT_EQ(tool.Color(), TColor(0x00102030));
    }
    editor.PageControl1->setCurrentWidget(editor.TabOrigin);
    // The region has two pens, one for the origin line and one for the border. Each page must edit
    // its own, which the two address checks tell apart.
    ASSERT_NE(editor.OriginEditor(), nullptr);
    EXPECT_EQ(editor.OriginEditor()->Tag(), tool.OriginPen());
    editor.PageControl1->setCurrentWidget(editor.TabBorder);
    ASSERT_NE(editor.BorderEditor(), nullptr);
    EXPECT_EQ(editor.BorderEditor()->Tag(), tool.GetPen());
}

// ---------------------------------------------------------------- pie slices

TEST(PieSlicesEditor, TheChooserListsOnlyPiesAndSetsTheToolsSeries)
{
    TToolOnChart edited{TPieTool::StaticClass()};
    TToolOnChart coded{TPieTool::StaticClass()};
    // Both charts get one line and two pies in the same order, so series numbers mean the same on
    // either side.
    for (TToolOnChart* on : {&edited, &coded}) {
        AddSeries<TLineSeries>(on->chart, "Series1");
        AddSeries<TPieSeries>(on->chart, "Series2");
        AddSeries<TPieSeries>(on->chart, "Series3");
    }
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TPieToolEditor>();
    EXPECT_EQ(editor.LPie->text(), "Pie");
    // The line is left out and there is no "(none)" entry, so entry 1 is Series3, which is series
    // 2 of the chart. Until something is chosen, the current entry is -1.
    EXPECT_EQ(ComboItems(editor.CBPieSeries), QStringList({"Series2", "Series3"}));
    EXPECT_TRUE(editor.CBPieSeries->isEnabled());
    EXPECT_EQ(editor.CBPieSeries->currentIndex(), -1);
    editor.CBPieSeries->setCurrentIndex(1);
    EXPECT_EQ(edited.Tool<TPieTool>().Series(), edited.chart.GetSeries(2));
    // The choice made in the box is repeated in code before the comparison, otherwise the two
    // tools would differ by their series as well as by their style.
    coded.Tool<TPieTool>().SetSeries(coded.chart.GetSeries(2));
    ExpectControlsWrite(e, edited, coded, {{"RBExplode", Click(), "Style", "ptExplode"}});
}

TEST(PieSlicesEditor, TheChooserIsDisabledWithoutAPie)
{
    TToolOnChart on{TPieTool::StaticClass()};
    AddSeries<TLineSeries>(on.chart, "Series1");
    TEmbeddedToolEditor e(on.tool);
    auto& editor = e.As<TPieToolEditor>();
    EXPECT_EQ(editor.CBPieSeries->count(), 0);
    EXPECT_FALSE(editor.CBPieSeries->isEnabled());
    // Without a pie the rest of the form still shows the tool's state, here the style it starts
    // with.
    EXPECT_TRUE(editor.Built().Get<QRadioButton>("RBFocus")->isChecked());
    editor.PageControl1->setCurrentWidget(editor.TabBorder);
    ASSERT_NE(editor.BorderEditor(), nullptr);
    EXPECT_EQ(editor.BorderEditor()->Tag(), &on.tool->Pen());
}

// ---------------------------------------------------------------- Gantt drag

TEST(GanttDragEditor, EachControlWritesItsProperty)
{
    TToolOnChart edited{TGanttTool::StaticClass()};
    TToolOnChart coded{TGanttTool::StaticClass()};
    TEmbeddedToolEditor editor(edited.tool);
    auto* drag = editor.Control<QComboBox>("CBCursorDrag");
    auto* resize = editor.Control<QComboBox>("CBCursorResize");
    // The two cursor boxes are given different cursors, so a form that mixed up dragging and
    // resizing would fail.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"UpDown1", SpinTo(9), "MinPixels", 9},
                            {"CBAllowDrag", Click(), "AllowDrag", false},
                            {"CBAllowResize", Click(), "AllowResize", false},
                            {"CBCursorDrag", Choose(drag->findText("Cross")), "CursorDrag", static_cast<int>(crCross)},
                            {"CBCursorResize", Choose(resize->findText("SizeNS")), "CursorResize",
                             static_cast<int>(crSizeNS)},
                        });
}

TEST(GanttDragEditor, TheChooserListsOnlyGanttSeriesAndTheCursorButtonsAskTheCursorEditor)
{
    TToolOnChart on{TGanttTool::StaticClass()};
    AddSeries<TLineSeries>(on.chart, "Series1");
    // The series starts empty and then gets a single bar from 1 to 3 on row 0.
    auto* gantt = AddSeries<TGanttSeries>(on.chart, "Series2", {});
    gantt->AddGantt(1, 3, 0);
    auto& tool = on.Tool<TGanttTool>();
    TEmbeddedToolEditor e(on.tool);
    auto& editor = e.As<TGanttToolEditor>();
    // The line series is filtered out, so entry 1 is the Gantt series although the chart holds it
    // as number 1 behind the line.
    EXPECT_EQ(ComboItems(editor.CBSeries), QStringList({"(none)", "Series2"}));
    editor.CBSeries->setCurrentIndex(1);
    EXPECT_EQ(tool.Series(), gantt);
    // Each row ties a button to the cursor it should change, read through a pointer to the getter.
    const struct {
        QAbstractButton* Button;
        const char* Answer;
        TCursor (TGanttTool::*Cursor)() const;
        int Expected;
    } cases[] = {
        {editor.SpeedButton1, "IBeam", &TGanttTool::CursorDrag, crIBeam},
        {editor.SpeedButton2, "SizeAll", &TGanttTool::CursorResize, crSizeAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        AnswerCursor(c.Answer);
        c.Button->click();
        EXPECT_EQ((tool.*c.Cursor)(), c.Expected);
    }
    // Both boxes are read after both buttons were used, so this also shows that the second choice
    // left the first one alone.
    EXPECT_EQ(editor.CBCursorDrag->currentText(), "IBeam");
    EXPECT_EQ(editor.CBCursorResize->currentText(), "SizeAll");
}

// ---------------------------------------------------------------- extra legend

TEST(ExtraLegendEditor, TheLegendPageEditsTheToolsLegendMadeForIt)
{
    TToolOnChart on{TExtraLegendTool::StaticClass()};
    SameSeries(on);
    auto& tool = on.Tool<TExtraLegendTool>();
    // PeekLegend looks without creating, while Legend makes the legend on first use. Asking
    // through Legend here would hide whether opening the editor made it.
    ASSERT_EQ(tool.PeekLegend(), nullptr);
    TEmbeddedToolEditor e(on.tool);
    auto& editor = e.As<TExtraLegendEditor>();
    ASSERT_NE(tool.PeekLegend(), nullptr);
    TFormDuvLegend* page = editor.LegendEditor();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Legend(), tool.PeekLegend());
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(editor.PanelLegend->isAncestorOf(page));
    EXPECT_EQ(editor.CBSeries->currentText(), "Series1");
    // Bound to another extra legend, the page edits that one's legend.
    auto* other = new TExtraLegendTool(&on.chart);
    other->SetParentChart(&on.chart);
    // The page created for the first tool is kept and bound to the other tool's legend, which this
    // call also makes if it is missing.
    editor.RefreshControls(other);
    ASSERT_NE(other->PeekLegend(), nullptr);
    EXPECT_EQ(editor.LegendEditor(), page);
    EXPECT_EQ(page->Legend(), other->PeekLegend());
}

// Opening makes the tool's legend when it has none, custom placed and listing values. Nothing else
// of the chart's file changes: the legend page shows a custom placed legend's Resize Chart as it
// is, and a legend placed by its alignment keeps resizing.
TEST(ExtraLegendEditor, OpeningMakesTheLegendAndChangesNothingElse)
{
    using TLegendStep = void (*)(TChartLegend&);
    // Before prepares the legend on both charts. Opening repeats in code what opening the editor
    // does; where it is null, opening must leave the file as it was.
    const struct {
        const char* Name;
        bool Made;  // the tool has its legend before opening
        TLegendStep Before;  // on both charts
        TLegendStep Opening;  // what opening does, set in code on the other chart
    } cases[] = {
        {"none", false, nullptr, [](TChartLegend&) {}},
        {"custom", true, [](TChartLegend& l) { l.SetResizeChart(false); l.SetLeft(40); l.SetTop(30); }, nullptr},
        {"custom resizing", true, nullptr, nullptr},
        {"placed", true,
         [](TChartLegend& l) {
             l.SetCustomPosition(false);
             l.SetAlignment(laBottom);
             l.SetTopPos(20);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TToolOnChart edited{TExtraLegendTool::StaticClass()};
        TToolOnChart coded{TExtraLegendTool::StaticClass()};
        SameSeries(edited);
        SameSeries(coded);
        auto& tool = edited.Tool<TExtraLegendTool>();
        auto& codedTool = coded.Tool<TExtraLegendTool>();
        if (c.Made)
            for (TExtraLegendTool* t : {&tool, &codedTool}) {
                // Asking for the legend is what makes it, so the "custom resizing" row needs no
                // further step.
                TChartLegend& legend = *t->Legend();
                if (c.Before) c.Before(legend);
            }
        // Taken before the editor opens, since opening is the very step that may change the file.
        const std::string before = Saved(edited.chart, true);
        TEmbeddedToolEditor e(edited.tool);
        ASSERT_NE(tool.PeekLegend(), nullptr);
        EXPECT_EQ(e.As<TExtraLegendEditor>().LegendEditor()->Legend(), tool.PeekLegend());
        // These two settings are checked on a legend that the editor made. One that existed before
        // keeps its own.
        if (!c.Made) {
            EXPECT_TRUE(tool.PeekLegend()->CustomPosition());
            EXPECT_EQ(tool.PeekLegend()->LegendStyle(), lsValues);
        }
        // For the "none" row the function itself does nothing: evaluating its argument makes the
        // legend on the coded chart, which is the whole effect to be matched.
        if (c.Opening) c.Opening(*codedTool.Legend());
        else EXPECT_EQ(Saved(edited.chart, true), before);
        // The text form is compared first because a difference in it can be read; the binary form
        // must agree as well.
        EXPECT_EQ(Saved(edited.chart, true), Saved(coded.chart, true));
        EXPECT_EQ(Saved(edited.chart), Saved(coded.chart));
    }
}

TEST(ExtraLegendEditor, TheSeriesChooserWritesAsTheCodeDoes)
{
    TToolOnChart edited{TExtraLegendTool::StaticClass()};
    TToolOnChart coded{TExtraLegendTool::StaticClass()};
    SameSeries(edited, false);
    SameSeries(coded, false);
    // Called for its effect, with the result unused: opening the editor gives the edited tool a
    // legend, so the coded tool needs one before the files can match.
    coded.Tool<TExtraLegendTool>().Legend();
    TEmbeddedToolEditor e(edited.tool);
    // Entry 2 is Series2 because "(none)" comes first; the line below sets the same series in code
    // by its number, 1.
    e.As<TExtraLegendEditor>().CBSeries->setCurrentIndex(2);
    coded.Tool<TExtraLegendTool>().SetSeries(coded.chart.GetSeries(1));
    EXPECT_EQ(Saved(edited.chart, true), Saved(coded.chart, true));
}

// ---------------------------------------------------------------- transpose series

TEST(TransposeSeriesEditor, TransposeNowTransposesTheChartsSeries)
{
    TToolOnChart edited{TTransposeSeriesTool::StaticClass()};
    TToolOnChart coded{TTransposeSeriesTool::StaticClass()};
    SameSeries(edited);
    SameSeries(coded);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TTransposeSeriesToolEdit>();
    EXPECT_EQ(editor.BTranspose->text(), "&Transpose now");
    editor.BTranspose->click();
    coded.Tool<TTransposeSeriesTool>().Transpose();
    // Asserted before the files are compared: if both sides failed to transpose, the files could
    // still be equal.
    ASSERT_EQ(edited.chart.CountSeries(), 3) << "two series of three become three of two";
    EXPECT_EQ(Saved(edited.chart, true), Saved(coded.chart, true));
    // The new series belong to the chart's owner; these charts have none, so they go here.
    for (TChart* chart : {&edited.chart, &coded.chart})
        while (chart->CountSeries() > 0) {
            TCustomChartSeries* series = chart->GetSeries(0);
            // Taking the series off the chart lowers the count, which ends the loop, and it must
            // happen before the series is freed so that the chart does not keep a pointer to it.
            series->SetParentChart(nullptr);
            FreeComponent(series);
        }
}

TEST(InteractionToolsEditor, EveryPageFitsItsControls)
{
    const struct {
        const TClassInfo& (*Tool)();
        const char* Shot;
    } cases[] = {
        {&TSelectorTool::StaticClass, "selector"}, {&TDragPointTool::StaticClass, "drag-point"},
        {&TSeriesBandTool::StaticClass, "series-band"}, {&TSeriesRegionTool::StaticClass, "series-region"},
        {&TPieTool::StaticClass, "pie-slices"}, {&TGanttTool::StaticClass, "gantt-drag"},
        {&TTransposeSeriesTool::StaticClass, "transpose-series"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shot);
        // A new chart for every tool, so no tool or series from one case can influence the layout
        // in the next.
        TToolOnChart on{c.Tool()};
        SameSeries(on);
        TEmbeddedToolEditor editor(on.tool, {400, 320});
        ExpectPagesFit(editor, c.Shot);
        // The forms without pages are looked at whole.
        std::vector<std::string> faults = qbtest::LayoutFaults(&editor.sheet);
        // The second check adds its findings to the same list and counts controls along the way;
        // the count is not tested. Comparing the list with an empty one prints every finding when
        // the test fails.
        int controls = 0;
        qbtest::AppendAccessibilityFaults(&editor.sheet, faults, controls);
        EXPECT_EQ(faults, std::vector<std::string>{});
    }
}

}  // namespace
