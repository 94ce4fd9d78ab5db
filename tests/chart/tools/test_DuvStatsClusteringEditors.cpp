// The editors of the series statistics and clustering tools, driven offscreen: the statistics
// editor's function pairs find, make, show, hide, edit and remove the function series of the
// tool's series; the clustering editor's settings go to the clustering objects, recalculate only
// on request and report each cluster as an outside judge computes it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/CurvFitt.h"
#include "chart/tools/DuvClusteringTool.h"
#include "chart/series/DuvFunci.h"
#include "chart/series/DuvSeriesStats.h"
#include "chart/series/RuRazaziFunction.h"
#include "chart/series/Series.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvClusteringToolEditor.h"
#include "chart/tools/widgets/DuvSeriesStatsEditor.h"
#include "platform/core/StringList.h"
#include "platform/ui/ScriptedUiServices.h"

using namespace toolstest;

namespace {

// The chart is both owner and parent here: the constructor argument makes it own the series, so no
// test deletes one, and SetParentChart is the separate step that lists it among the chart's
// series. The two vectors are read in step as point pairs.
TLineSeries* AddLineXY(TChart& chart, const std::string& name, const std::vector<double>& xs,
                       const std::vector<double>& ys)
{
    auto* series = new TLineSeries(&chart);
    series->SetName(name);
    series->SetParentChart(&chart);
    series->AddXYArrays(xs, ys);
    return series;
}

// Typed key by key, then left: each keystroke is a change of the text.
TControlAction TypeKeys(const std::string& text)
{
    // The text is captured by value because the action runs after TypeKeys has returned. The box
    // is emptied first, so an editor listening to text changes sees "2.5" as "", "2", "2." and
    // "2.5". An empty text sends no keys and just leaves the box empty. The box never really loses
    // the focus offscreen, so editingFinished is emitted by hand to stand for leaving it.
    return [text](QWidget* control) {
        auto* edit = qobject_cast<QLineEdit*>(control);
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, QString::fromStdString(text));
        emit edit->editingFinished();
    };
}

TEST(StatsClusteringEditor, TheToolsTabOpensEachToolsOwnFormAndChangesNothing)
{
    const std::vector<TToolsTabCase> cases = {
        {&TSeriesStatsTool::StaticClass, "SeriesStatsEditor", "series-stats"},
        {&TClusteringTool::StaticClass, "ClusteringToolEditor", "clustering"},
    };
    TChart chart;
    ExpectToolsTabOpensEachUnchanged(chart, ToolsOnChart(chart, cases, {{1, 4}, {2, 1}, {3, 3}, {4, 2}}), cases);
}

// ---------------------------------------------------------------- statistics

class StatsEditor : public testing::Test {
protected:
    // The members below are initialised before this body runs, so the chart, the tool and the
    // source series already exist when the tool is given its series.
    StatsEditor() { tool.SetSeries(source); }

    TSeriesStatsEditor& Form(TEmbeddedToolEditor& e) { return e.As<TSeriesStatsEditor>(); }
    // The chart's series fed by the source, with their functions' classes.
    std::vector<std::string> FunctionSeries()
    {
        // Only the first data source is compared, and the series' Active state is not looked at,
        // so hidden function series are listed too. The result follows the order of the chart's
        // series, and the cast relies on each of them being a TChartSeries.
        std::vector<std::string> found;
        for (int i = 0; i < on.chart.CountSeries(); ++i) {
            auto* series = dynamic_cast<TChartSeries*>(on.chart.GetSeries(i));
            if (series->Function() && series->DataSourceCount() > 0 && series->DataSource(0) == source)
                found.push_back(series->Function()->ClassName());
        }
        return found;
    }

    // Must stay the first member: the reference and the series below are both taken from this
    // object's tool and chart, and members are initialised in the order they are declared.
    TToolOnChart on{TSeriesStatsTool::StaticClass()};
    TSeriesStatsTool& tool = on.Tool<TSeriesStatsTool>();
    // The chart's only series when a test starts, which is why the tests expect the first function
    // series right behind it and a count of 1 once all functions are removed.
    TLineSeries* source = AddLineXY(on.chart, "Series1", {1, 2, 3, 4, 5}, {2, 4, 3, 8, 5});
};

TEST_F(StatsEditor, EachPairStandsForItsFunctionAndOpensDisabledWithoutAFunction)
{
    TEmbeddedToolEditor e(on.tool);
    auto& editor = Form(e);
    EXPECT_EQ(editor.PageControl1->currentWidget(), editor.TabStats);
    // The order is that of the editor's pairs, and the other tests pick pairs by these positions:
    // 0 average, 1 trend, 2 low, 3 high, 4 median. The loop runs to Pairs and indexes this table,
    // so a pair added to the editor needs its name here as well.
    const char* classes[] = {"TAverageDuvFunction", "TTrendFunction", "TLowDuvFunction",
                             "THighDuvFunction", "TMedianDuvFunction", "TCurveFittingFunction"};
    for (int i = 0; i < TSeriesStatsEditor::Pairs; ++i) {
        SCOPED_TRACE(classes[i]);
        EXPECT_EQ(TSeriesStatsEditor::FunctionClass(i).Name(), classes[i]);
        EXPECT_EQ(editor.ButtonCheck(editor.Buttons[i]), editor.CheckBoxes[i]);
        EXPECT_TRUE(editor.CheckBoxes[i]->isEnabled());
        EXPECT_FALSE(editor.CheckBoxes[i]->isChecked());
        // A check box can always be used while the tool has a series, but an edit button needs a
        // function series that is shown, and none has been made yet.
        EXPECT_FALSE(editor.Buttons[i]->isEnabled());
    }
    EXPECT_FALSE(editor.BRemoveAll->isEnabled());
}

TEST_F(StatsEditor, CheckingANewFunctionMakesItAndItsHiddenSeriesOnTheToolsSeries)
{
    // With the source alone on the chart this is 1. It serves both as the expected count less one
    // and as the index at which the new series must appear, since new series go to the end.
    const int before = on.chart.CountSeries();
    TEmbeddedToolEditor e(on.tool);
    auto& editor = Form(e);
    editor.CheckBoxes[1]->click();
    ASSERT_EQ(on.chart.CountSeries(), before + 1);
    auto* made = dynamic_cast<TChartSeries*>(on.chart.GetSeries(before));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), "TLineSeries") << "the class of the tool's series";
    EXPECT_FALSE(made->ShowInEditor);
    EXPECT_EQ(made->ParentChart(), &on.chart);
    ASSERT_EQ(made->DataSourceCount(), 1);
    EXPECT_EQ(made->DataSource(0), source);
    ASSERT_NE(made->Function(), nullptr);
    EXPECT_EQ(made->Function()->ClassName(), "TTrendFunction");
    // Series and function get the tool's owner rather than the editor as theirs, so their lifetime
    // is not tied to the form that made them.
    EXPECT_EQ(made->Owner(), tool.Owner());
    EXPECT_EQ(made->Function()->Owner(), tool.Owner());
    EXPECT_EQ(editor.CheckFunction(editor.CheckBoxes[1]), made->Function());
    EXPECT_EQ(tool.FindFunctionOfClass(TTrendFunction::StaticClass()), made->Function());
    EXPECT_TRUE(editor.Buttons[1]->isEnabled());
    EXPECT_TRUE(editor.BRemoveAll->isEnabled());
    // Unchecking hides the series; checking again shows the same one.
    editor.CheckBoxes[1]->click();
    // The pointer taken before is used again on purpose: unchecking only clears Active, and the
    // unchanged count below shows that checking again made no second series.
    EXPECT_FALSE(made->Active());
    EXPECT_FALSE(editor.Buttons[1]->isEnabled());
    editor.CheckBoxes[1]->click();
    EXPECT_TRUE(made->Active());
    EXPECT_EQ(on.chart.CountSeries(), before + 1);
}

TEST_F(StatsEditor, CheckingAverageReusesTheChartsAverageOfTheToolsSeries)
{
    TChartSeries* average = CreateChartSeries(&on.chart, &on.chart, TLineSeries::StaticClass(),
                                              &TAverageDuvFunction::StaticClass());
    average->SetDataSource(source);
    // The average is hidden before the editor opens, so the two checks after opening tell
    // "function found" from "series shown": the box is unchecked although CheckFunction already
    // returns the function.
    average->SetActive(false);
    const int before = on.chart.CountSeries();
    TEmbeddedToolEditor e(on.tool);
    auto& editor = Form(e);
    EXPECT_FALSE(editor.CheckBoxes[0]->isChecked()) << "its series is hidden";
    EXPECT_EQ(editor.CheckFunction(editor.CheckBoxes[0]), average->Function());
    editor.CheckBoxes[0]->click();
    EXPECT_TRUE(average->Active());
    EXPECT_EQ(on.chart.CountSeries(), before) << "no second average";
    // The count alone would not show which series is left, so the list is compared too: exactly
    // one function series fed by the source, the one made by hand above.
    EXPECT_EQ(FunctionSeries(), std::vector<std::string>{"TAverageDuvFunction"});
    EXPECT_TRUE(editor.Buttons[0]->isEnabled());
}

TEST_F(StatsEditor, EditOpensTheModalSeriesEditorOnTheFunctionsSeries)
{
    TEmbeddedToolEditor e(on.tool);
    auto& editor = Form(e);
    editor.CheckBoxes[3]->click();
    TChartSeries* made = editor.CheckFunction(editor.CheckBoxes[3])->OutputSeries();
    ASSERT_NE(made, nullptr);
    TChartSeries* shown = nullptr;
    // The click below does not return until the modal form is closed, so the look at the form has
    // to be queued before it. The zero timer fires inside the form's own event loop, notes which
    // series is edited and rejects the form, which lets the click return. If the modal window is
    // not the series editor, shown stays null and the final comparison fails.
    QTimer::singleShot(0, [&] {
        if (auto* form = dynamic_cast<TFormDuvSeries*>(QApplication::activeModalWidget())) {
            shown = form->EditedSeries();
            form->reject();
        }
    });
    editor.Buttons[3]->click();
    EXPECT_EQ(shown, made);
}

TEST_F(StatsEditor, RemoveAllUnchecksEverythingAndDisablesEveryEditButton)
{
    TEmbeddedToolEditor e(on.tool);
    auto& editor = Form(e);
    // Every second pair is checked, average, low and median, so that removal meets checked and
    // unchecked pairs side by side.
    for (int i : {0, 2, 4}) editor.CheckBoxes[i]->click();
    ASSERT_EQ(FunctionSeries().size(), 3u);
    editor.BRemoveAll->click();
    EXPECT_EQ(FunctionSeries(), std::vector<std::string>{});
    for (int i = 0; i < TSeriesStatsEditor::Pairs; ++i) {
        EXPECT_FALSE(editor.CheckBoxes[i]->isChecked()) << i;
        EXPECT_FALSE(editor.Buttons[i]->isEnabled()) << i;
        // After the removal the editor has to look up nothing at all for each pair; a function
        // pointer kept from before would point to a deleted object.
        EXPECT_EQ(editor.CheckFunction(editor.CheckBoxes[i]), nullptr) << i;
    }
    EXPECT_FALSE(editor.BRemoveAll->isEnabled());
    EXPECT_EQ(on.chart.CountSeries(), 1);
}

TEST_F(StatsEditor, TheInfoPageShowsTheToolsReportAndIsEmptiedWithoutASeries)
{
    TEmbeddedToolEditor e(on.tool);
    auto& editor = Form(e);
    editor.PageControl1->setCurrentWidget(editor.TabInfo);
    TStringList lines;
    tool.FillStatistics(lines);
    // An empty report has to be ruled out first, because splitting an empty text still gives one
    // empty entry and the comparison of sizes would then fail without saying why.
    ASSERT_GT(lines.Count(), 0);
    const QStringList shown = editor.Memo1->toPlainText().split('\n');
    // Equal sizes also mean that the memo ends without a line break, as a trailing one would add
    // an empty last entry to the split.
    ASSERT_EQ(shown.size(), lines.Count());
    for (int i = 0; i < lines.Count(); ++i) EXPECT_EQ(shown[i].toStdString(), lines[i]);
    // Entry 0 of the chooser stands for no series, so the chart's first series is entry 1.
    // Choosing it empties the tool's series, and with that the report and the use of all check
    // boxes.
    editor.CBSeries->setCurrentIndex(0);
    EXPECT_EQ(tool.Series(), nullptr);
    EXPECT_EQ(editor.Memo1->toPlainText(), "");
    for (QCheckBox* check : editor.CheckBoxes) EXPECT_FALSE(check->isEnabled());
}

TEST_F(StatsEditor, TheSeriesChooserWritesAsTheCodeDoes)
{
    // A second chart with the same data and the same series name takes the setting by code. Both
    // charts are then saved and compared, so anything the editor changes beyond the series would
    // show as a difference.
    TToolOnChart coded{TSeriesStatsTool::StaticClass()};
    AddLineXY(coded.chart, "Series1", {1, 2, 3, 4, 5}, {2, 4, 3, 8, 5});
    // The fixture has already given the tool its series. It is taken away before the editor opens,
    // so that choosing entry 1 is a real change and the chooser has something to write.
    tool.SetSeries(nullptr);
    TEmbeddedToolEditor e(on.tool);
    Form(e).CBSeries->setCurrentIndex(1);
    coded.Tool<TSeriesStatsTool>().SetSeries(coded.chart.GetSeries(0));
    EXPECT_EQ(Saved(on.chart, true), Saved(coded.chart, true));
    EXPECT_EQ(Saved(on.chart), Saved(coded.chart));
}

// ---------------------------------------------------------------- clustering

class ClusteringEditor : public testing::Test {
protected:
    ClusteringEditor()
    {
        // Both charts get identical points, five near the origin and four around (21, 31), so that
        // the edited and the coded chart can differ only through the settings made later.
        for (TToolOnChart* chart : {&edited, &coded}) {
            // Two groups far apart, each spread in X and Y.
            TLineSeries* points = AddLineXY(chart->chart, "Series1", {1, 2, 1.5, 2.5, 3, 20, 21, 22.5, 20.5},
                                            {1, 2.5, 3, 1.5, 2, 30, 31.5, 30.5, 33});
            chart->Tool<TClusteringTool>().SetSeries(points);
        }
    }
    TClusteringToolEditor& Form(TEmbeddedToolEditor& e) { return e.As<TClusteringToolEditor>(); }

    // The editor works on this chart, while its twin below receives the same settings by code. The
    // tool reference belongs to the edited one and must be declared after it.
    TToolOnChart edited{TClusteringTool::StaticClass()};
    TToolOnChart coded{TClusteringTool::StaticClass()};
    TClusteringTool& tool = edited.Tool<TClusteringTool>();
};

TEST_F(ClusteringEditor, EachControlWritesItsSetting)
{
    TEmbeddedToolEditor editor(edited.tool);
    EXPECT_EQ(Form(editor).PageControl1->currentWidget(), Form(editor).TabView);
    EXPECT_EQ(Form(editor).windowTitle(), "Clustering Tool");
    // Each row names the control, the action on it, the property path and the value to expect. The
    // order matters: ELambda can be typed into only after CBDistance has chosen Minkowski, the two
    // EQT boxes need the QT method, and ECount writes to the k-means object in its first row but
    // to the hierarchical one after CBMethod has moved on.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"CBColorEach", Click(), "ColorEach", false},
                            {"CBBounds", Click(), "ShowBounds", false},
                            {"TBTransp", SlideTo(30), "Transparency", 30},
                            {"ECount", TypeKeys("3"), "KMeans.NumClusters", 3},
                            {"CBDistance", Choose(3), "Distance", "dmMinkowski"},
                            {"ELambda", TypeKeys("2.5"), "MinkowskiLambda", 2.5},
                            {"CBLinkage", Choose(4), "Linkage", "lmWard"},
                            {"CBMethod", Choose(1), "Method", "cmHierarchical"},
                            {"ECount", TypeKeys("4"), "Hierarchical.NumClusters", 4},
                            {"CBMethod", Choose(2), "Method", "cmQT"},
                            {"EQTMin", TypeKeys("2"), "QTClustering.MinCount", 2},
                            {"EQTMax", TypeKeys("4.5"), "QTClustering.MaxDiameter", 4.5},
                        });
    // ECount was later typed to 4 under the hierarchical method. That must not reach the k-means
    // object, which keeps the 3 from the earlier row.
    EXPECT_EQ(tool.KMeans()->NumClusters, 3) << "the k-means count stays";
}

TEST_F(ClusteringEditor, TheMethodAndDistanceEnableTheirBoxes)
{
    // A count unlike the 5 of the k-means object shows which object the count box reads after each
    // change of method.
    tool.Hierarchical()->NumClusters = 7;
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    const struct {
        int Method;
        const char* Count;
        bool CountOn, QTOn, DepthOn;
    } methods[] = {
        // Any method but k-means counts in the hierarchical object.
        {2, "7", false, true, false},
        {1, "7", true, false, true},
        {0, "5", true, false, false},
    };
    // Consecutive rows differ in method, so each later step is a real change of the combo box. The
    // first row shows that the count box still displays the hierarchical 7 while it is disabled.
    for (const auto& m : methods) {
        SCOPED_TRACE(m.Method);
        editor.Built().Get<QComboBox>("CBMethod")->setCurrentIndex(m.Method);
        EXPECT_EQ(editor.ECount->text().toStdString(), m.Count);
        EXPECT_EQ(editor.ECount->isEnabled(), m.CountOn);
        EXPECT_EQ(editor.Built().Get<QLineEdit>("EQTMin")->isEnabled(), m.QTOn);
        EXPECT_EQ(editor.Built().Get<QLineEdit>("EQTMax")->isEnabled(), m.QTOn);
        EXPECT_EQ(editor.UDDepth->isEnabled(), m.DepthOn);
    }
    for (int distance = 0; distance < editor.Built().Get<QComboBox>("CBDistance")->count(); ++distance) {
        SCOPED_TRACE(distance);
        editor.Built().Get<QComboBox>("CBDistance")->setCurrentIndex(distance);
        // The entry is recognised by its text, so the loop covers however many distances the box
        // lists and does not depend on their order.
        const bool minkowski = editor.Built().Get<QComboBox>("CBDistance")->currentText() == "Minkowski";
        EXPECT_EQ(editor.ELambda->isEnabled(), minkowski);
        EXPECT_EQ(editor.LLambda->isEnabled(), minkowski);
    }
}

// Typing goes key by key: what is not a value yet keeps the old one without an error box, and
// leaving the box shows the value kept. Each row types its texts in turn into a fresh editor.
TEST_F(ClusteringEditor, TypingKeepsTheOldValueUntilTheTextIsAValue)
{
    // Rows with one text start from the tool's own defaults, 1 for both QT limits and 5 for both
    // counts. Rows with two show that the last accepted value is kept: after "0.5", typing "0"
    // empties the box and then offers a zero, neither of which is taken, so property and box end
    // at 0.5. After "3", the empty text only clears the box, and leaving it brings the 3 back.
    const struct {
        const char* Control;
        TClusteringMethod Method;
        std::vector<std::string> Typed;
        const char* Path;
        const char* Value;  // the property and the box afterwards
    } cases[] = {
        {"ELambda", cmQT, {"0.5"}, "MinkowskiLambda", "0.5"},
        {"ELambda", cmQT, {"0.5", "0"}, "MinkowskiLambda", "0.5"},
        {"EQTMax", cmQT, {"-"}, "QTClustering.MaxDiameter", "1"},
        {"EQTMin", cmQT, {"x"}, "QTClustering.MinCount", "1"},
        {"ECount", cmKMeans, {"x"}, "KMeans.NumClusters", "5"},
        {"ECount", cmKMeans, {"3", "-"}, "KMeans.NumClusters", "3"},
        {"ECount", cmKMeans, {"3", ""}, "KMeans.NumClusters", "3"},
        {"ECount", cmHierarchical, {"abc"}, "Hierarchical.NumClusters", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Control) + " " + c.Typed.back());
        TToolOnChart on{TClusteringTool::StaticClass()};
        auto& fresh = on.Tool<TClusteringTool>();
        // Distance and method are set before the editor opens because they decide which boxes are
        // enabled, and keys typed into a disabled box would prove nothing.
        fresh.SetDistance(dmMinkowski);
        fresh.SetMethod(c.Method);
        TEmbeddedToolEditor editor(on.tool);
        auto* box = editor.Control<QLineEdit>(c.Control);
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->isEnabled());
        // Declared before the scoped installer, so the installer is undone first at the end of
        // each round and never refers to services already gone.
        TScriptedUiServices ui;  // an error box would be a call it does not expect
        const TScopedUiServices install(ui);
        for (const std::string& text : c.Typed) TypeKeys(text)(box);
        EXPECT_EQ(GetPropValue(on.tool, c.Path).AsString(), c.Value);
        EXPECT_EQ(box->text().toStdString(), c.Value);
        EXPECT_TRUE(ui.Log().empty());
    }
}

TEST_F(ClusteringEditor, RecalculateRunsTheClusteringAndEachClusterReportsAsTheJudgeComputes)
{
    tool.KMeans()->NumClusters = 2;
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    editor.PageControl1->setCurrentWidget(editor.TabClusters);
    // Picking a method may write a setting but must not start the clustering: the list stays empty
    // until the button below is clicked.
    editor.Built().Get<QComboBox>("CBMethod")->setCurrentIndex(0);
    EXPECT_EQ(editor.LBClusters->count(), 0) << "settings do not recalculate";
    editor.Button4->click();
    ASSERT_EQ(editor.LBClusters->count(), 2);
    EXPECT_EQ(editor.LBClusters->item(0)->text(), "0");
    EXPECT_EQ(editor.LBClusters->item(1)->text(), "1");
    EXPECT_EQ(editor.LBClusters->currentRow(), 0);
    qbtest::TempDir dir;
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        editor.LBClusters->setCurrentRow(row);
        const std::string path = dir.file("cluster" + std::to_string(row) + ".txt");
        {
            std::ofstream out(path);
            char line[64];
            for (const TClusterItem* p : tool.CurrentClusters()->Cluster(row)->Points()) {
                // Seventeen significant digits bring a double back exactly, so the judge works on
                // the same coordinates as the tool. Two such numbers take at most 24 characters
                // each, which with the blank, the line break and the closing null makes 51 of the
                // 64 available.
                std::snprintf(line, sizeof line, "%.17g %.17g\n", p->X, p->Y);
                out << line;
            }
        }
        // Starts as a failure, so a run that never sets it cannot pass for a success.
        int exitCode = -1;
        const std::string judged = qbtest::RunProgram(
            {"/usr/bin/python3", qbtest::DataPath("chart/series/clustering_judge.py"), "stats", path}, exitCode);
        ASSERT_EQ(exitCode, 0);
        // The judge ends its last line with a line break and the memo's text does not, hence the
        // one added here.
        EXPECT_EQ(editor.Memo1->toPlainText().toStdString() + "\n", judged);
    }
}

TEST_F(ClusteringEditor, TheFormatPagesEditThePointersPenAndBrushOnFirstSight)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    // Opening the format tab brings its first inner page into sight as well, so the centroid
    // editor must exist without a further step. The other three are asked for only after their own
    // page has been selected.
    editor.PageControl1->setCurrentWidget(editor.TabFormat);
    ASSERT_NE(editor.CentroidsEditor(), nullptr);
    EXPECT_EQ(editor.CentroidsEditor()->Tag(), tool.Centroids());
    editor.PageFormat->setCurrentWidget(editor.TabCenter);
    ASSERT_NE(editor.CenterEditor(), nullptr);
    EXPECT_EQ(editor.CenterEditor()->Tag(), tool.Centers());
    editor.PageFormat->setCurrentWidget(editor.TabBorder);
    ASSERT_NE(editor.BorderEditor(), nullptr);
    // The tags are compared by address: each page has to edit the tool's own object and not a copy
    // of it. Pen and Brush return references, so their addresses are taken here.
    EXPECT_EQ(editor.BorderEditor()->Tag(), &tool.Pen());
    editor.PageFormat->setCurrentWidget(editor.TabPattern);
    ASSERT_NE(editor.PatternEditor(), nullptr);
    EXPECT_EQ(editor.PatternEditor()->Tag(), &tool.Brush());
}

TEST(StatsClusteringEditor, EveryPageFitsItsControls)
{
    for (const TClassInfo* toolClass : {&TSeriesStatsTool::StaticClass(), &TClusteringTool::StaticClass()}) {
        SCOPED_TRACE(toolClass->Name());
        // A fresh chart for each tool keeps the form of the first from influencing the
        // measurements of the second.
        TToolOnChart on{*toolClass};
        AddLineXY(on.chart, "Series1", {1, 2, 3}, {3, 1, 2});
        TEmbeddedToolEditor editor(on.tool, {400, 360});
        ExpectPagesFit(editor, toolClass == &TSeriesStatsTool::StaticClass() ? "series-stats" : "clustering");
    }
}

}  // namespace
