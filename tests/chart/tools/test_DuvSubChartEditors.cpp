// The sub-chart tool's editor (the list of inner charts, their places and a chart editor for
// each) and the scroll pager's editor, which embeds it for the pager's overview.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "chart/editor/DuvEdit.h"
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvScrollPagerTool.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "platform/core/ComponentRef.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvColorBandEdit.h"
#include "chart/tools/widgets/DuvScrollPagerEditor.h"
#include "chart/tools/widgets/DuvSubChartEditor.h"
#include "platform/core/Colors.h"
#include "platform/ui/ScriptedUiServices.h"
#include "platform/ui/UpDown.h"

using namespace toolstest;

namespace {

// Returns the captions from top to bottom, so one comparison checks number, order and wording of
// the lines together. An empty list gives an empty QStringList.
QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

// Holds two tools of the same class, each on its own chart: the editor works on edited, while
// coded gets the same settings by code so that the two saved files can be compared. The member
// order matters, because later members refer to earlier ones: install needs ui, and the two
// references need edited. Destruction runs in reverse, so nothing outlives what it refers to.
class SubChartEditor : public testing::Test {
protected:
    // A tool with the inner charts named (an empty name: none).
    void AddCharts(TToolOnChart& on, std::initializer_list<const char*> names)
    {
        for (const char* name : names) on.Tool<TSubChartTool>().Charts()->AddChart(name);
        // Adding charts may ask for repaints. Taking them here lets a later count show only what
        // the test itself caused.
        on.TakeRepaints();
    }
    TSubChartEditor& Form(TEmbeddedToolEditor& e) { return e.As<TSubChartEditor>(); }

    TScriptedUiServices ui;
    // Scripted answers replace real dialogs for the whole life of the fixture, so a click that
    // asks something finds its answer waiting.
    const TScopedUiServices install{ui};
    TToolOnChart edited{TSubChartTool::StaticClass()};
    TToolOnChart coded{TSubChartTool::StaticClass()};
    // Both names are shortcuts into edited and own nothing. Changes made through the editor show
    // up in them at once.
    TSubChartTool& tool = edited.Tool<TSubChartTool>();
    TChartCollection& charts = *tool.Charts();
};

TEST_F(SubChartEditor, TheListNamesEachInnerChartByItsNameOrItsNumber)
{
    AddCharts(edited, {"", "", "Prices"});
    // The snapshot is taken before the editor exists, so the comparison further down proves that
    // filling the controls writes nothing back to the tool.
    const std::vector<std::string> before = PublishedValues(tool);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    // A chart without a name is shown as "Chart" and its place counted from one: items 0 and 1
    // read Chart1 and Chart2, while the third shows its own name.
    EXPECT_EQ(Lines(editor.LBCharts), QStringList({"Chart1", "Chart2", "Prices"}));
    EXPECT_EQ(editor.LBCharts->currentRow(), 0);
    // Row 0 of three has no line above it but does have one below, so just the Up button is off.
    EXPECT_FALSE(editor.BUp->isEnabled());
    EXPECT_TRUE(editor.BDown->isEnabled());
    EXPECT_TRUE(editor.BDelete->isEnabled());
    EXPECT_TRUE(editor.PageControl1->isEnabled());
    EXPECT_EQ(ChangedValues(before, PublishedValues(tool)), std::vector<std::string>{});
    EXPECT_EQ(edited.TakeRepaints(), 0);
}

TEST_F(SubChartEditor, AddProposesTheNextNumberAndAddsOnlyOnOK)
{
    AddCharts(edited, {"", "", ""});
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    // The answer has to be queued before the click, since the click asks its question while it
    // runs.
    ui.Push(TUiAnswer::Cancel(TUiCallKind::Input));
    editor.BAdd->click();
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log()[0].Caption, "New Chart");
    EXPECT_EQ(ui.Log()[0].Text, "Chart Name:");
    // The proposal is the present count plus one: three charts give Chart4. It is only a default,
    // as the later answer "Volumes" shows.
    EXPECT_EQ(ui.Log()[0].Default, "Chart4");
    // Cancel leaves both the collection and the list at three, so no chart may be created before
    // the prompt is answered.
    EXPECT_EQ(charts.Count(), 3);
    EXPECT_EQ(editor.LBCharts->count(), 3);
    ui.Push(TUiAnswer::Input("Volumes"));
    editor.BAdd->click();
    ASSERT_EQ(charts.Count(), 4);
    EXPECT_EQ(charts[3]->Chart()->Name(), "Volumes");
    EXPECT_EQ(editor.LBCharts->currentItem()->text(), "Volumes");
    // The new chart goes to the end and becomes the selected line, which is row 3 of four.
    EXPECT_EQ(editor.LBCharts->currentRow(), 3);
}

TEST_F(SubChartEditor, ARefusedNameIsReportedAndChangesNothing)
{
    AddCharts(edited, {"Prices", "Volumes"});
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    struct Case {
        const char* Name;
        const char* Why;
    };
    // The first name starts with a digit and holds a space; the second already belongs to the
    // other chart. Both must be refused alike by Rename and by Add.
    for (const Case& c : {Case{"1 bad", "not a name"}, Case{"Volumes", "taken"}}) {
        SCOPED_TRACE(c.Why);
        // Rename acts on the selected line, so each case starts from "Prices".
        editor.LBCharts->setCurrentRow(0);
        ui.Push(TUiAnswer::Input(c.Name));
        // One click uses two answers in this order: the first goes to the name prompt, the second
        // closes the message that reports the refusal.
        ui.Push(TUiAnswer::Press(mrOk));
        editor.BRename->click();
        EXPECT_EQ(ui.Log().back().Kind, TUiCallKind::Message) << "the refusal is shown";
        EXPECT_EQ(charts[0]->Chart()->Name(), "Prices");
        EXPECT_EQ(Lines(editor.LBCharts), QStringList({"Prices", "Volumes"}));
        ui.Push(TUiAnswer::Input(c.Name));
        ui.Push(TUiAnswer::Press(mrOk));
        editor.BAdd->click();
        // The count stays at two after each pass, so a chart made for a refused name has to be
        // removed again along with its line.
        EXPECT_EQ(charts.Count(), 2) << "no nameless chart is left behind";
        EXPECT_EQ(editor.LBCharts->count(), 2);
    }
    // A good name still works after the four refusals. No row is set here, so renaming charts[0]
    // also shows that the refused additions left the selection on the first line.
    ui.Push(TUiAnswer::Input("Costs"));
    editor.BRename->click();
    EXPECT_EQ(charts[0]->Chart()->Name(), "Costs");
    EXPECT_EQ(editor.LBCharts->item(0)->text(), "Costs");
    // Unused answers would be listed here. If a refusal had passed without a message, its OK would
    // still be waiting.
    EXPECT_EQ(ui.Leftovers(), std::vector<std::string>{});
}

TEST_F(SubChartEditor, ACloneLiesTwentyPixelsFurtherUnderTheCopysName)
{
    AddCharts(edited, {"", ""});
    // The source is put at a known place, so the copy's place can be worked out: 50 + 20 = 70 in
    // both directions.
    charts[1]->SetLeft(50);
    charts[1]->SetTop(50);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    editor.LBCharts->setCurrentRow(1);
    editor.BClone->click();
    ASSERT_EQ(charts.Count(), 3);
    EXPECT_EQ(charts[2]->Left(), 70);
    EXPECT_EQ(charts[2]->Top(), 70);
    // The source has no name of its own, so the copy is called after the caption shown in the
    // list, "Chart2", with "_Copy" added.
    EXPECT_EQ(charts[2]->Chart()->Name(), "Chart2_Copy");
    EXPECT_EQ(Lines(editor.LBCharts), QStringList({"Chart1", "Chart2", "Chart2_Copy"}));
    EXPECT_EQ(editor.LBCharts->currentRow(), 2);
    // The position page follows the selection to the copy: it shows 70, not the source's 50.
    EXPECT_EQ(editor.UDLeft->value(), 70);
}

TEST_F(SubChartEditor, ACloneUnderATakenNameIsReportedAndLeavesNothingBehind)
{
    AddCharts(edited, {"A"});
    // The copy takes the chart's series along: they too must go with a refused copy.
    auto* series = new TLineSeries(&edited.chart);
    series->SetName("SeriesA");
    // The series is built on the host chart but shown by the inner one. That is why the checks
    // below look at the host's component count as well as at the inner chart.
    series->SetParentChart(charts[0]->Chart());
    series->AddXYArrays(std::vector<double>{1, 2}, std::vector<double>{3, 4});
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    // This first clone succeeds and takes the name A_Copy, which the second clone of A will then
    // want too.
    editor.BClone->click();
    ASSERT_EQ(charts.Count(), 2);
    EXPECT_EQ(charts[1]->Chart()->CountSeries(), 1);
    // Both baselines are taken after the successful clone, so any difference later comes from the
    // refused one alone.
    const int components = edited.chart.ComponentCount();
    const std::string file = Saved(edited.chart, true);
    // Selecting A again makes the next clone propose the same A_Copy rather than a copy of the
    // copy.
    editor.LBCharts->setCurrentRow(0);
    // A clone asks for no name, so the only answer needed is the OK for the refusal.
    ui.Push(TUiAnswer::Press(mrOk));
    editor.BClone->click();
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log()[0].Kind, TUiCallKind::Message) << "the refusal is shown";
    EXPECT_EQ(charts.Count(), 2) << "no copy is left behind";
    EXPECT_EQ(Lines(editor.LBCharts), QStringList({"A", "A_Copy"}));
    // The selection and the chart panel stay with A; neither may be left pointing at the copy that
    // was withdrawn.
    EXPECT_EQ(editor.LBCharts->currentRow(), 0);
    EXPECT_EQ(editor.ChartPanel()->Chart(), charts[0]->Chart());
    EXPECT_EQ(edited.chart.ComponentCount(), components) << "nor its chart or series";
    // The saved text is compared as well, because an equal number of components would not show a
    // changed property.
    EXPECT_EQ(Saved(edited.chart, true), file);
    EXPECT_EQ(ui.Leftovers(), std::vector<std::string>{});
}

TEST_F(SubChartEditor, DeletingSelectsTheLineNowInItsPlace)
{
    // The arguments are the deleted row and the number of lines left. The row is kept if it still
    // exists, otherwise the last one is taken: row 2 with two left gives 1. With none left the
    // result is -1, Qt's value for no current row.
    EXPECT_EQ(TSubChartEditor::LineAfterDelete(2, 2), 1) << "the last went: the new last";
    EXPECT_EQ(TSubChartEditor::LineAfterDelete(0, 2), 0);
    EXPECT_EQ(TSubChartEditor::LineAfterDelete(0, 0), -1);
    AddCharts(edited, {"A", "B", "C"});
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    editor.LBCharts->setCurrentRow(2);
    // Deletion asks first. Answering No must leave the chart in place, still selected for the
    // second try.
    ui.Push(TUiAnswer::Press(mrNo));
    editor.BDelete->click();
    EXPECT_EQ(ui.Log().back().Text, "Delete C ?");
    EXPECT_EQ(charts.Count(), 3) << "No keeps it";
    ui.Push(TUiAnswer::Press(mrYes));
    editor.BDelete->click();
    EXPECT_EQ(charts.Count(), 2);
    EXPECT_EQ(Lines(editor.LBCharts), QStringList({"A", "B"}));
    // C was row 2 and two lines remain, so B at row 1 is selected, and the chart panel has to move
    // from the deleted chart to B's.
    EXPECT_EQ(editor.LBCharts->currentRow(), 1);
    EXPECT_EQ(editor.ChartPanel()->Chart(), charts[1]->Chart());
    // Removes B and then A. Each click asks its own question, so one Yes is queued per pass.
    for (int i = 0; i < 2; ++i) {
        ui.Push(TUiAnswer::Press(mrYes));
        editor.BDelete->click();
    }
    EXPECT_EQ(charts.Count(), 0);
    // With no inner chart left there is nothing for the controls to write to, so the pages and the
    // buttons that need a selection are off and the panel is gone.
    EXPECT_FALSE(editor.PageControl1->isEnabled());
    EXPECT_FALSE(editor.PageControl1->isTabVisible(0));
    EXPECT_FALSE(editor.UDLeft->isEnabled());
    EXPECT_FALSE(editor.BDelete->isEnabled());
    EXPECT_FALSE(editor.BClone->isEnabled());
    EXPECT_FALSE(editor.BRename->isEnabled());
    EXPECT_EQ(editor.ChartPanel(), nullptr);
}

TEST_F(SubChartEditor, ADeletedChartTakesItsSeriesAndToolsAlong)
{
    AddCharts(edited, {"A", "B"});
    // Counted with both inner charts present but before the series and the tool are added. After
    // the deletion the expected count is therefore one less: B's chart is gone, and so are the two
    // additions.
    const int components = edited.chart.ComponentCount();
    TInnerChart* inner = charts[1]->Chart();
    auto* series = new TLineSeries(&edited.chart);
    series->SetName("SeriesB");
    series->SetParentChart(inner);
    // These references become null when their component is destroyed, so they can be asked after
    // the deletion. The plain series pointer must not be used then.
    TComponentRef<TDuvCustomTool> tool;
    tool = inner->Tools()->CreateTool(TColorLineTool::StaticClass());
    TComponentRef<TLineSeries> held;
    held = series;
    // Makes sure the additions really raise the host's count; otherwise the final count would
    // prove nothing about them.
    ASSERT_GT(edited.chart.ComponentCount(), components);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    editor.LBCharts->setCurrentRow(1);
    ui.Push(TUiAnswer::Press(mrYes));
    editor.BDelete->click();
    ASSERT_EQ(charts.Count(), 1);
    EXPECT_EQ(held.Get(), nullptr) << "the series went";
    EXPECT_EQ(tool.Get(), nullptr) << "the tool went";
    EXPECT_EQ(edited.chart.ComponentCount(), components - 1) << "the host keeps A alone";
    EXPECT_EQ(Saved(edited.chart, true).find("SeriesB"), std::string::npos);
}

TEST_F(SubChartEditor, UpAndDownSwapTheLinesAndTheDrawingOrder)
{
    AddCharts(edited, {"A", "B", "C"});
    // The tool draws its inner charts in the collection's order.
    const auto drawn = [this] {
        QStringList order;
        for (int i = 0; i < charts.Count(); ++i) order << QString::fromStdString(charts[i]->Chart()->Name());
        return order;
    };
    ASSERT_EQ(drawn(), QStringList({"A", "B", "C"}));
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    // Kept to tell a moved chart from a renamed one: after the swap the very same object must
    // stand at the new index.
    TInnerChart* b = charts[1]->Chart();
    edited.TakeRepaints();
    editor.LBCharts->setCurrentRow(1);
    editor.BUp->click();
    EXPECT_EQ(Lines(editor.LBCharts), QStringList({"B", "A", "C"}));
    EXPECT_EQ(charts[0]->Chart(), b);
    EXPECT_EQ(editor.LBCharts->currentRow(), 0);
    EXPECT_FALSE(editor.BUp->isEnabled());
    EXPECT_GT(edited.TakeRepaints(), 0);
    EXPECT_EQ(drawn(), QStringList({"B", "A", "C"})) << "the host draws them in the new order";
    // Two steps down take B from the top to the end: B A C, then A B C, then A C B. The second
    // click works on B only because the selection moves along with it.
    editor.BDown->click();
    editor.BDown->click();
    EXPECT_EQ(Lines(editor.LBCharts), QStringList({"A", "C", "B"}));
    EXPECT_EQ(charts[2]->Chart(), b);
    EXPECT_FALSE(editor.BDown->isEnabled());
    EXPECT_EQ(drawn(), QStringList({"A", "C", "B"}));
}

TEST_F(SubChartEditor, ThePositionPageWritesTheSelectedInnerChart)
{
    // Both tools start with an inner chart of the same name, since the two files are compared
    // whole at the end.
    AddCharts(edited, {"A"});
    AddCharts(coded, {"A"});
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    TInnerChart& inner = *charts[0]->Chart();
    EXPECT_TRUE(editor.CBTransp->isChecked()) << "an inner chart starts without a colour";
    editor.UDLeft->setValue(15);
    EXPECT_EQ(inner.Left(), 15);
    EXPECT_GT(edited.TakeRepaints(), 0) << "the host shows the move";
    editor.UDTop->setValue(25);
    editor.UDWidth->setValue(180);
    editor.UDHeight->setValue(120);
    // TRect holds edges, not sizes: 15 + 180 = 195 on the right and 25 + 120 = 145 at the bottom.
    EXPECT_EQ(charts[0]->Bounds(), (TRect{15, 25, 195, 145}));
    editor.CBAllowDrag->click();
    editor.CBAllowResize->click();
    EXPECT_TRUE(charts[0]->AllowDrag());
    EXPECT_TRUE(charts[0]->AllowResize());
    // The box was ticked, so this click clears it, and the inner chart receives the button face
    // colour.
    editor.CBTransp->click();
    EXPECT_EQ(inner.Color(), clBtnFace);
    editor.CBVisible->click();
    EXPECT_FALSE(inner.Visible);
    EXPECT_GT(edited.TakeRepaints(), 0);
    // Repeats the same settings by code. SetBounds takes left, top, width and height, so 180 and
    // 120 are sizes here.
    TSubChart& same = *coded.Tool<TSubChartTool>().Charts()->GetItem(0);
    same.Chart()->SetBounds(15, 25, 180, 120);
    same.SetAllowDrag(true);
    same.SetAllowResize(true);
    same.Chart()->SetColor(clBtnFace);
    same.Chart()->Visible = false;
    // Equal files show that the editor wrote these settings and nothing besides, in both forms
    // that Saved can produce.
    EXPECT_EQ(Saved(edited.chart, true), Saved(coded.chart, true));
    EXPECT_EQ(Saved(edited.chart), Saved(coded.chart));
}

TEST_F(SubChartEditor, TransparentHidesTheBackgroundGradient)
{
    AddCharts(edited, {"A"});
    TInnerChart& inner = *charts[0]->Chart();
    // An inner chart starts without a colour, so it gets one here. Otherwise the box would already
    // be ticked and the click would turn transparency off.
    inner.SetColor(clWhite);
    inner.GetGradient()->SetVisible(true);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    EXPECT_FALSE(editor.CBTransp->isChecked());
    editor.CBTransp->click();
    // One click has to write two properties: a gradient left visible would still paint the
    // background after the colour is gone.
    EXPECT_EQ(inner.Color(), TColor(0x1FFFFFFF));
    EXPECT_FALSE(inner.GetGradient()->Visible());
}

TEST_F(SubChartEditor, TheChartPageEditsTheSelectedInnerChartWithoutTheTree)
{
    AddCharts(edited, {"A", "B"});
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    editor.LBCharts->setCurrentRow(1);
    editor.PageControl1->setCurrentWidget(editor.TabChart);
    TChartEditorPanel* panel = editor.ChartPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Chart(), charts[1]->Chart());
    EXPECT_EQ(panel->parentWidget(), editor.TabChart);
    // Qt reports a widget as visible only when its parents are visible too, so this also proves
    // that the chart page is the one showing.
    EXPECT_TRUE(panel->isVisible());
    // The embedded form edits a single chart chosen in the list outside, and its own tree stays
    // hidden.
    EXPECT_FALSE(panel->Form()->Tree->isVisible());
    EXPECT_EQ(panel->Form()->Chart(), charts[1]->Chart());
}

TEST_F(SubChartEditor, AChangeOnTheChartPageReachesTheInnerChartNotTheHost)
{
    AddCharts(edited, {"A", "B"});
    TInnerChart& inner = *charts[1]->Chart();
    // The starting values are remembered instead of assumed, so the test holds whatever the
    // defaults are.
    const bool inner3D = inner.View3D(), host3D = edited.chart.View3D();
    // Snapshots of the host and of the neighbour A, which must both come out unchanged when B is
    // edited.
    const std::vector<std::string> hostBefore = PublishedValues(edited.chart);
    const std::vector<std::string> otherBefore = PublishedValues(*charts[0]->Chart());
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    editor.LBCharts->setCurrentRow(1);
    editor.PageControl1->setCurrentWidget(editor.TabChart);
    TChartEditForm* form = editor.ChartPanel()->Form();
    // The pages are opened from the outer level to the inner one before the form of the 3D page is
    // asked for.
    form->MainPage->setCurrentWidget(form->TabChart);
    form->SubPage->setCurrentWidget(form->Tab3D);
    TDuvEditorForm* page = form->PageForm(form->Tab3D);
    ASSERT_NE(page, nullptr);
    // findChild returns null when no child has this object name, hence the check before it is
    // used.
    auto* view3D = page->findChild<QCheckBox*>("CBView3D");
    ASSERT_NE(view3D, nullptr);
    EXPECT_EQ(view3D->isChecked(), inner3D) << "the page shows the inner chart";
    // Clears what opening the pages may have caused, so the count at the end belongs to the click.
    edited.TakeRepaints();
    view3D->click();
    EXPECT_EQ(inner.View3D(), !inner3D);
    EXPECT_EQ(edited.chart.View3D(), host3D);
    EXPECT_EQ(ChangedValues(hostBefore, PublishedValues(edited.chart)), std::vector<std::string>{});
    EXPECT_EQ(ChangedValues(otherBefore, PublishedValues(*charts[0]->Chart())), std::vector<std::string>{});
    EXPECT_GT(edited.TakeRepaints(), 0) << "the host shows its inner chart changed";
}

// ------------------------------------------------------------------ the scroll pager editor

class ScrollPagerEditor : public testing::Test {
protected:
    TScrollPagerEditor& Form(TEmbeddedToolEditor& e) { return e.As<TScrollPagerEditor>(); }

    TToolOnChart edited{TScrollPagerTool::StaticClass()};
    TToolOnChart coded{TScrollPagerTool::StaticClass()};
    // A shortcut into edited, so it has to be declared after it.
    TScrollPagerTool& pager = edited.Tool<TScrollPagerTool>();
};

TEST_F(ScrollPagerEditor, TheDivisionArrowsTakeTheBoxsNumberOrThree)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    EXPECT_EQ(e.form->windowTitle(), "ScrollPager Tool");
    EXPECT_EQ(editor.Edit1->text(), "3");
    struct Case {
        const char* Text;
        bool Up;
        double Ratio;
    };
    // Up and Down do the same thing here: each writes the number in the box, 2.5 or 6. Text that
    // is not a number, such as "abc" or nothing, gives 3 instead.
    for (const Case& c : {Case{"2.5", true, 2.5}, Case{"abc", true, 3.0}, Case{"6", false, 6.0}, Case{"", false, 3.0}}) {
        SCOPED_TRACE(c.Text);
        // 1.5 is none of the expected results, so an arrow that did nothing would fail in each
        // case.
        pager.SetDivisionRatio(1.5);
        editor.Edit1->setText(c.Text);
        EXPECT_EQ(pager.DivisionRatio(), 1.5) << "typing alone changes nothing";
        (c.Up ? editor.udDivision->UpButton() : editor.udDivision->DownButton())->click();
        EXPECT_EQ(pager.DivisionRatio(), c.Ratio);
        // The box keeps what was typed even when the ratio fell back: "abc" stays while the pager
        // gets 3.
        EXPECT_EQ(editor.Edit1->text(), c.Text);
    }
}

TEST_F(ScrollPagerEditor, TheOptionsWriteThrough)
{
    TEmbeddedToolEditor editor(edited.tool);
    // A row names a control, what is done to it, and the property with the value it must then
    // have.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"CBAlign", Choose(1), "Align", "saBefore"},
                            {"CBNoLimitDrag", Click(), "NoLimitDrag", false},
                        });
    // This fixture has no scripted dialogs of its own, so they are installed here, before the
    // click that opens the colour dialog.
    TScriptedUiServices ui;
    const TScopedUiServices install(ui);
    ui.Push(TUiAnswer::ChooseColor(0x0000FF00));
    Form(editor).BHighlight->click();
    EXPECT_EQ(pager.PointerHighlightColor(), TColor(0x0000FF00));
}

TEST_F(ScrollPagerEditor, ThePagesEmbedTheOverviewBandAndMarkerEditors)
{
    auto* series = new TLineSeries(&edited.chart);
    series->SetParentChart(&edited.chart);
    series->AddXYArrays(std::vector<double>{1, 2, 3}, std::vector<double>{4, 5, 6});
    pager.SetSeries(series);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    EXPECT_EQ(editor.PageControl1->currentWidget(), editor.tsOptions);
    // The embedded editors are made when their page is first shown, so callers must expect null
    // until then.
    EXPECT_EQ(editor.SubChartEditor(), nullptr);
    editor.PageControl1->setCurrentWidget(editor.tsSubChartTool);
    TSubChartEditor* sub = editor.SubChartEditor();
    ASSERT_NE(sub, nullptr);
    // The embedded editor works on the pager's own inner tool and not on a copy.
    EXPECT_EQ(sub->Tag(), pager.PeekSubChartTool());
    EXPECT_EQ(sub->LBCharts->count(), 1) << "the overview chart is its only line";
    EXPECT_EQ(sub->Selected(), pager.OverviewItem());
    editor.PageControl1->setCurrentWidget(editor.tsColorBandTool);
    ASSERT_NE(editor.ColorBandEditor(), nullptr);
    EXPECT_EQ(editor.ColorBandEditor()->Tag(), pager.PeekColorBandTool());
    editor.PageControl1->setCurrentWidget(editor.TabPointers);
    ASSERT_NE(editor.StartEditor(), nullptr);
    EXPECT_EQ(editor.StartEditor()->Tag(), pager.StartLinePointer());
    // Opening the pointers page shows its first tab only. The editor for the end line waits until
    // that tab is opened as well.
    EXPECT_EQ(editor.EndEditor(), nullptr);
    editor.PagePointers->setCurrentWidget(editor.TabEnd);
    ASSERT_NE(editor.EndEditor(), nullptr);
    EXPECT_EQ(editor.EndEditor()->Tag(), pager.EndLinePointer());
}

}  // namespace
