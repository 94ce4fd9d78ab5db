// The chart road of a new user, offscreen in the program's fonts: records in the survey, the
// table window with its graph strip, the frequency graph, its chart properties dialog and every
// window that dialog opens. Each window fits its texts and the screen and stands above its owner.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <initializer_list>

#include "app/FFieldGraph.h"
#include "app/FSelectCase.h"
#include "app/FTable.h"
#include "app/support_Dialogs.h"
#include "app/support_MainForm.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"
#include "chart/engine/ChartEngineModules.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/output/ChartOutputModules.h"
#include "chart/output/DBChart.h"
#include "chart/series/ChartSeriesModules.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvCursorTool.h"
#include "platform/ui/Application.h"
#include "stats/FAddRegression.h"
#include "stats/FBrokenLine.h"
#include "stats/FChartProp.h"
#include "stats/FGraph.h"
#include "stats/FSeriesTransform.h"
#include "stats/FStatResults.h"

using namespace qbtest;

namespace {

class ProgramChartRoadTest : public SurveyWindowTest {
protected:
    static void SetUpTestSuite()
    {
        InitializeChartGraphicsModules();  // registers the fonts the forms name
        InitializeChartEngineModules();
        InitializeChartSeriesModules();
        InitializeChartOutputModules();
        QApplication::setFont(FormFont());
    }
    static void TearDownTestSuite()
    {
        qbtest::RestoreApplicationFont();
        FinalizeChartOutputModules();
        FinalizeChartSeriesModules();
        FinalizeChartEngineModules();
        FinalizeChartGraphicsModules();
    }
    ~ProgramChartRoadTest() override
    {
        delete FormAddRegression;
        delete FormBrokenLine;
        delete FormSeriesTransform;
        delete FormGraph;
        FreeFormStatResults();
        delete FormChartProp;
        QuantileProbability = -1;
    }

    TDataSet& Data() { return main.Form->Table; }

    // The frequency graph of WEATH, opened by its command; none when it did not open.
    TFormFieldGraph* ShowWeatherGraph()
    {
        main.Form->TB_graph->click();
        auto* graph = main.Form->findChild<TFormFieldGraph*>();
        if (!graph) return nullptr;
        const QList<QListWidgetItem*> weather = graph->FieldListBox->findItems("WEATH", Qt::MatchExactly);
        EXPECT_EQ(weather.size(), 1);
        if (weather.empty()) return nullptr;
        graph->FieldListBox->setCurrentItem(weather.front());
        graph->BtnShow->click();
        return graph;
    }

    // Twelve weather values, each one to three times, so the frequency bars differ in height;
    // record 2 has a remark.
    void AddRecords()
    {
        for (int value = 1, id = 1; value <= 12; ++value) {
            for (int n = 0; n <= value % 3; ++n, ++id) {
                Data().Append();
                Data().FieldByName("ID").SetAsInteger(id);
                Data().FieldByName("WEATH").SetAsInteger(value);
                Data().FieldByName("NOTES").SetAsString(id == 2 ? "windy morning" : "");
                Data().Post();
            }
        }
    }
};

// Scripted, except that the choice among cases runs the program's own chooser window.
class TProgramChooserUi : public TScriptedUiServices {
public:
    int SelectCaseFixed(QWidget* owner, const std::string& caption, const std::string& groupCaption, int defaultIndex,
                        const std::string& itemsText) override
    {
        return TUiServices::SelectCaseFixed(owner, caption, groupCaption, defaultIndex, itemsText);
    }
};

// A window that was open already keeps its place; only one that opens now is placed by its owner.
void Check(QWidget* window, QWidget* owner, bool openedNow = true)
{
    ASSERT_NE(window, nullptr);
    SCOPED_TRACE(Describe(window));
    EXPECT_TRUE(window->isVisible());
    for (const std::string& fault : LayoutFaults(window)) ADD_FAILURE() << fault;
    for (const std::string& fault : StackingFaults(window, owner))
        if (openedNow || fault.find("title bar") == std::string::npos) ADD_FAILURE() << fault;
}

}  // namespace

TEST_F(ProgramChartRoadTest, EveryWindowFitsAndStandsAboveItsOwner)
{
    TScriptedUiServices& ui = main.Ui;
    AddRecords();
    const std::size_t logged = ui.Log().size();

    // The table window beside the main window, with its graph strip; a memo is refused by name.
    main.Form->TB_Table->click();
    TFormTable* table = BrowseTableWindow(0);
    ASSERT_NE(table, nullptr);
    table->BtnGraph->click();
    Check(table, main.Form.get());
    table->CB_X->setCurrentText("ID");
    table->CB_Y->setCurrentText("NOTES");
    ui.Push(TUiAnswer::Press(mrOk));
    table->BtnAddLine->click();
    ASSERT_EQ(ui.Log().size(), logged + 1);
    EXPECT_EQ(ui.Log().back().Text,
              "The Y field NOTES holds \"windy morning\", which is not a number: choose a field of numbers or dates.");
    EXPECT_EQ(table->DBChart->CountSeries(), 0);
    table->CB_Y->setCurrentText("WEATH");
    table->BtnAddPoints->click();
    EXPECT_EQ(table->DBChart->CountSeries(), 1);
    ScreenShotIfAsked("table-window-chart-strip");
    // Closed and opened again it is on the screen again, beside the main window.
    table->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.Form->TB_Table->click();
    Check(BrowseTableWindow(0), main.Form.get());

    // The frequency graph of WEATH and its chart properties dialog.
    TFormFieldGraph* graph = ShowWeatherGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->Chart1()->CountSeries(), 1);
    Check(graph, main.Form.get());
    graph->BtnProperties->click();
    TFormChartProp* properties = FormChartProp;
    Check(properties, graph);
    auto select = [&] {
        properties->FormActivate();
        properties->ListSeries->setCurrentRow(0);
        properties->PopupSeriesPopup();
    };
    auto trigger = [&](std::initializer_list<const char*> path) {
        QAction* action = MenuItem(properties->PopupSeries, path);
        ASSERT_NE(action, nullptr) << *(path.end() - 1);
        action->trigger();
    };

    struct Step {
        const char* command;
        std::function<void()> run;
        std::function<QWidget*()> window;
        std::function<QWidget*()> owner;
    };
    const auto dialog = [&] { return static_cast<QWidget*>(properties); };
    const Step steps[] = {
        {"Add regression", [&] { trigger({"Add regression"}); }, [] { return FormAddRegression; }, dialog},
        {"Basic statistics",
         [&] {
             ui.Push(TUiAnswer::Input("5"));
             trigger({"Statistics", "&Basic statistics"});
         },
         [] { return &FormStatResults(); }, dialog},
        {"Correlation", [&] { trigger({"Statistics", "&Correlation"}); }, [] { return &FormStatResults(); }, dialog},
        {"X value transformation", [&] { trigger({"X value transformation"}); }, [] { return FormSeriesTransform; },
         dialog},
        {"Broken line regression", [&] { trigger({"Statistics", "Broken line regression"}); },
         [] { return FormBrokenLine; }, dialog},
        {"the broken-line result graph",
         [&] {
             ui.Push(TUiAnswer::ChooseCase(0));
             FormBrokenLine->btnCalculate->click();
         },
         [] { return FormGraph; }, [] { return FormBrokenLine; }},
        {"the broken-line statistics", [] {}, [] { return &FormStatResults(); }, [] { return FormBrokenLine; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        select();
        const bool open = step.window() && step.window()->isVisible();
        step.run();
        Check(step.window(), step.owner(), !open);
    }

    // The broken line's chooser as the program shows it, its own window rather than the script's
    // answer: it stands above the graph window the scan showed last, which stays on top, so the
    // user does not face a graph that takes no click while the chooser waits beneath it.
    {
        TProgramChooserUi programChooser;
        TScopedUiServices scope(programChooser);
        const TCaseChooser saved = SetCaseChooser(&SelectCaseFixed);
        bool shown = false;
        WhenDialogShows<TFormSelectCase>([&](TFormSelectCase& form) {
            shown = true;
            ScreenShotIfAsked("broken-line-chooser-over-the-graph");
            ASSERT_NE(FormGraph, nullptr);
            EXPECT_TRUE(FormGraph->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            for (const std::string& fault : ModalFaults(&form, FormGraph)) ADD_FAILURE() << fault;
            form.reject();
        });
        FormBrokenLine->btnCalculate->click();
        SetCaseChooser(saved);
        EXPECT_TRUE(shown);
    }

    // Shown in the legend, the bar series keeps its place there when a regression line joins.
    select();
    trigger({"&Show in legend", "&Yes"});
    FormAddRegression->BtnCalculate->click();
    FormAddRegression->BtnAddLine->click();
    TChart& chart = *graph->Chart1();
    ASSERT_EQ(chart.CountSeries(), 2);
    chart.Legend()->CalcLegend();
    EXPECT_EQ(chart.Legend()->ResolveStyle(), lsSeries);
    std::vector<std::string> items;
    for (int i = 0; i <= chart.Legend()->LastShownIndex(); ++i) {
        std::string text;
        chart.Legend()->ItemText(i, text);
        items.push_back(text);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"WEATH", "Regression (1)"}));

    EXPECT_EQ(ui.Pending(), 0);
    EXPECT_TRUE(ui.Failures().empty()) << ui.Failures().front();
}

namespace {

// The window's charts reached by Tab alone, each with a cursor on it: the arrows move the cursor,
// so the keys reach the chart's tools wherever the program shows a chart. Answers the charts met.
int ExpectArrowsMoveACursorOnEachChart(QWidget* window)
{
    SCOPED_TRACE(Describe(window));
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        ADD_FAILURE() << "the window did not become active";
        return 0;
    }
    int charts = 0;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        auto* host = dynamic_cast<TDuvPanelHost*>(child);  // the host declares no meta-object of its own
        if (!host || !host->isVisible()) continue;
        auto* chart = dynamic_cast<TCustomChart*>(&host->Panel());
        if (!chart) continue;
        SCOPED_TRACE(Describe(host));
        auto* cursor = new TCursorTool(chart);
        cursor->SetParentChart(chart);
        host->repaint();  // the cursor takes its place at the first paint
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        for (QWidget* first : window->findChildren<QWidget*>())
            if ((first->focusPolicy() & Qt::TabFocus) && first->isVisible() && first->isEnabled() && first != host) {
                first->setFocus(Qt::TabFocusReason);
                break;
            }
        for (int i = 0; i < 60 && QApplication::focusWidget() != host; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), host) << "Tab never reached the chart";
        if (QApplication::focusWidget() == host) {
            const double x = cursor->XValue(), y = cursor->YValue();
            QTest::keyClick(host, Qt::Key_Right);
            EXPECT_NE(cursor->XValue(), x) << "Right did not move the cursor";
            QTest::keyClick(host, Qt::Key_Up);
            EXPECT_NE(cursor->YValue(), y) << "Up did not move the cursor";
            EXPECT_EQ(QApplication::focusWidget(), host) << "an arrow took the focus away";
        }
        FreeComponent(cursor);
        ++charts;
    }
    return charts;
}

}  // namespace

// Every window of the program that shows a chart: the table window's strip, the frequency graph
// and the result graph of the statistics.
TEST_F(ProgramChartRoadTest, EveryChartWindowHandsTheArrowsToTheChartsTools)
{
    AddRecords();
    int charts = 0;
    main.Form->TB_Table->click();
    TFormTable* table = BrowseTableWindow(0);
    ASSERT_NE(table, nullptr);
    table->BtnGraph->click();
    table->CB_X->setCurrentText("ID");
    table->CB_Y->setCurrentText("WEATH");
    table->BtnAddPoints->click();
    charts += ExpectArrowsMoveACursorOnEachChart(table);

    TFormFieldGraph* graph = ShowWeatherGraph();
    ASSERT_NE(graph, nullptr);
    charts += ExpectArrowsMoveACursorOnEachChart(graph);

    ShowGraph(main.Form.get());
    ASSERT_NE(FormGraph, nullptr);
    TLineSeries* line = FormGraph->AddLine(1, clRed, "line", psSolid);
    for (int x = 0; x < 10; ++x) line->AddPointXY(x, x * x);
    charts += ExpectArrowsMoveACursorOnEachChart(FormGraph);
    EXPECT_EQ(charts, 3);
}
