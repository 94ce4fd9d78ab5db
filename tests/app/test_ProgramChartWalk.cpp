// The program walked as a new user walks it, with every chart module started as the program
// starts them: the chart editor on the table window's chart (bound to the table) and on the
// frequency graph's chart, each page of it opened, every theme applied, the galleries opened
// again and again. Windows keep their size, fit a 1366 x 768 screen and show no error.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QRadioButton>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <set>

#include "app/ChartModules.h"
#include "app/FFieldGraph.h"
#include "app/FTable.h"
#include "app/support_MainForm.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvGally.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/DuvThemeEditor.h"
#include "chart/editor/DuvToolsGallery.h"
#include "chart/output/DBChart.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/output/widgets/DuvCommaBar.h"
#include "chart/output/DuvComma.h"
#include "chart/output/DuvStore.h"
#include "chart/output/widgets/DuvNavigator.h"
#include "chart/series/ArrowCha.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "stats/FAddRegression.h"
#include "stats/FBrokenLine.h"
#include "stats/FChartProp.h"
#include "stats/FGraph.h"
#include "stats/FSeriesTransform.h"
#include "stats/FStatResults.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"

using namespace qbtest;

namespace {

constexpr int kScreenWidth = 1366, kScreenHeight = 768;

class ProgramChartWalkTest : public SurveyWindowTest {
protected:
    static void SetUpTestSuite()
    {
        modules = new TChartModules;
        QApplication::setFont(FormFont());
    }
    static void TearDownTestSuite()
    {
        qbtest::RestoreApplicationFont();
        delete modules;
        modules = nullptr;
    }
    static inline TChartModules* modules = nullptr;
    ~ProgramChartWalkTest() override { delete FormChartProp; }

    // Twelve weather values, each one to three times.
    void AddRecords()
    {
        TDataSet& data = main.Form->Table;
        for (int value = 1, id = 1; value <= 12; ++value)
            for (int n = 0; n <= value % 3; ++n, ++id) {
                data.Append();
                data.FieldByName("ID").SetAsInteger(id);
                data.FieldByName("WEATH").SetAsInteger(value);
                data.Post();
            }
    }

    // The table window's chart with a line of WEATH over ID, opened from the main window.
    TFormTable* TableChart()
    {
        main.Form->TB_Table->click();
        TFormTable* table = BrowseTableWindow(0);
        if (!table) return nullptr;
        table->BtnGraph->click();
        table->CB_X->setCurrentText("ID");
        table->CB_Y->setCurrentText("WEATH");
        table->BtnAddLine->click();
        return table;
    }

    // The frequency graph of WEATH and its chart properties dialog.
    TFormFieldGraph* FrequencyGraph()
    {
        main.Form->TB_graph->click();
        auto* graph = main.Form->findChild<TFormFieldGraph*>();
        if (!graph) return nullptr;
        const QList<QListWidgetItem*> weather = graph->FieldListBox->findItems("WEATH", Qt::MatchExactly);
        if (weather.size() != 1) return nullptr;
        graph->FieldListBox->setCurrentItem(weather.front());
        graph->BtnShow->click();
        graph->BtnProperties->click();
        return graph;
    }

    // Runs open (which shows the chart editor modally) with walk done on the editor; the editor
    // is closed afterwards.
    void InEditor(const std::function<void()>& open, const std::function<void(TChartEditForm&)>& walk)
    {
        bool walked = false;
        WhenModal([&](QWidget* window) {
            auto* form = dynamic_cast<TChartEditForm*>(window);
            if (form) {
                walk(*form);
                walked = true;
            }
            if (window) window->close();
        });
        open();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(walked) << "the chart editor did not open";
    }

    // The table window's chart saved as a chart file from its toolbar. The save dialog lists the
    // chart file among the pictures (found by its caption: a test program starts the chart
    // modules again and again, and a restart leaves the file extension empty).
    bool SaveChartFile(TFormTable* table, const std::string& file)
    {
        main.Ui.Push(TUiAnswer::Cancel(TUiCallKind::SaveFile));
        dynamic_cast<QAbstractButton*>(table->DuvCommander->ControlWidget(dcSave))->click();
        if (main.Ui.Log().empty()) return false;
        const std::string filter = main.Ui.Log().back().Text;
        int chartFile = 0;
        std::size_t at = 0;
        for (int part = 0; at != std::string::npos; ++part, at = filter.find('|', at + 1))
            if (part % 2 == 0 && filter.compare(at ? at + 1 : 0, 14, "Plotwise files") == 0) chartFile = part / 2 + 1;
        EXPECT_GT(chartFile, 0) << filter;
        if (chartFile == 0) return false;
        main.Ui.Push(TUiAnswer::SaveFile(file, chartFile));
        dynamic_cast<QAbstractButton*>(table->DuvCommander->ControlWidget(dcSave))->click();
        return true;
    }

    void ExpectFits(QWidget* window, const std::string& where)
    {
        const QRect frame = window->frameGeometry();
        EXPECT_LE(frame.width(), kScreenWidth) << where << ": " << Describe(window);
        EXPECT_LE(frame.height(), kScreenHeight) << where << ": " << Describe(window);
        for (const std::string& fault : LayoutFaults(window))
            if (fault.find("screen") == std::string::npos) ADD_FAILURE() << where << ": " << fault;
    }

    // No message box since the last call.
    void ExpectNoMessage(const std::string& where)
    {
        const std::vector<std::string> messages = main.TakeMessages();
        EXPECT_TRUE(messages.empty()) << where << ": " << messages.front();
    }
};

// With QB_ROAD_SHOTS naming a folder, a picture of the whole screen goes there for a person to
// look at (under a virtual X desktop with a window manager, the windows' frames show too).
void Shot(const std::string& name)
{
    const QString folder = qEnvironmentVariable("QB_ROAD_SHOTS");
    if (folder.isEmpty() || !QGuiApplication::primaryScreen()) return;
    QApplication::processEvents();
    QDir().mkpath(folder);
    QString file = QString::fromStdString(name).toLower();
    file.replace(' ', '_').replace('/', '-').replace('\'', '-');
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/" + file + ".png");
}

// A key pressed where the keyboard focus is in window (the window itself when nothing has it),
// with the text a keyboard gives it.
void PressKey(QWidget* window, Qt::Key key)
{
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    const QString text = key == Qt::Key_Escape ? QStringLiteral("\x1b") : QString();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Every page of the editor shown in turn, as a user clicks through them, and look called with
// its name: the tree's sheet nodes depth first in tree mode, else each visible main tab and,
// on the Chart tab, each visible sub-tab.
void EveryPage(TChartEditForm& form, const std::function<void(const std::string&)>& look)
{
    if (form.TreeActive()) {
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
            if (TChartEditForm::TreeNodeSheet(node)) {
                form.Tree->setCurrentItem(node);
                QApplication::processEvents();
                look(node->text(0).toStdString());
            }
            for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
        };
        for (int i = 0; i < form.Tree->topLevelItemCount(); ++i) walk(form.Tree->topLevelItem(i));
        return;
    }
    for (int i = 0; i < form.MainPage->count(); ++i) {
        if (!form.MainPage->isTabVisible(i)) continue;
        form.MainPage->setCurrentIndex(i);
        QApplication::processEvents();
        const std::string tab = form.MainPage->tabText(i).toStdString();
        if (form.MainPage->widget(i) != form.TabChart) {
            look(tab);
            continue;
        }
        for (int j = 0; j < form.SubPage->count(); ++j) {
            if (!form.SubPage->isTabVisible(j)) continue;
            form.SubPage->setCurrentIndex(j);
            QApplication::processEvents();
            look(tab + "-" + form.SubPage->tabText(j).toStdString());
        }
    }
}

// The tools page, by the tree or by its tab.
void ShowToolsPage(TChartEditForm& form)
{
    if (form.TreeActive()) form.Tree->setCurrentItem(form.ToolsNode());
    else form.MainPage->setCurrentWidget(form.TabTools);
    QApplication::processEvents();
}

// The size of a modal window that opens from the click, a picture of it, and what look does
// with it; Escape closes it.
QSize ModalSize(QAbstractButton* button, const std::string& shot,
                const std::function<void(QWidget*)>& look = {})
{
    QSize size;
    WhenModal([&](QWidget* window) {
        if (!window) return;
        size = window->frameGeometry().size();
        Shot(shot);
        if (look) look(window);
        PressKey(window, Qt::Key_Escape);
        if (window->isVisible()) {
            ADD_FAILURE() << "Escape left " << Describe(window) << " open";
            window->close();
        }
    });
    button->click();
    return size;
}

// In the series gallery: a chart low on a long page picked, then each other page opened.
void LookThroughThePages(QWidget* window)
{
    auto* gallery = dynamic_cast<TDuvGallery*>(window);
    if (!gallery || gallery->TabPages->count() < 2) return;
    QTabBar* pages = gallery->TabPages;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == "Extended") pages->setCurrentIndex(i);
    QScrollBar* bar = gallery->ChartGalleryPanel1->verticalScrollBar();
    bar->setValue(bar->maximum());
    Shot("item6-extended-scrolled");
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        Shot("item6-page-" + pages->tabText(i).toStdString());
    }
}

}  // namespace

// Every page of the editor opens on both charts without an error and fits the screen, every
// standard theme applies to both, and the editor and its galleries open at one size each time.
TEST_F(ProgramChartWalkTest, TheEditorWalkedOnBothCharts)
{
    AddRecords();
    TFormTable* table = TableChart();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->DBChart->CountSeries(), 1);
    TFormFieldGraph* graph = FrequencyGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(FormChartProp, nullptr);
    ExpectNoMessage("opening both charts");

    struct Chart {
        const char* name;
        const char* shot;
        std::function<void()> openEditor;
    } charts[] = {
        {"the table window's chart", "table",
         [&] { dynamic_cast<QAbstractButton*>(table->DuvCommander->ControlWidget(dcEdit))->click(); }},
        {"the frequency graph's chart", "frequency", [&] { FormChartProp->BtnEditor->click(); }},
    };
    for (const Chart& chart : charts) {
        SCOPED_TRACE(chart.name);
        // Every page, every theme.
        InEditor(chart.openEditor, [&](TChartEditForm& form) {
            EveryPage(form, [&](const std::string& page) {
                Shot(std::string(chart.shot) + "-page-" + page);
                ExpectFits(&form, page);
                ExpectNoMessage(page);
                if (form.ChartGrid1->isVisible() && form.ChartGrid1->model()) {
                    form.ChartGrid1->setFocus();
                    PressKey(&form, Qt::Key_F2);
                    Shot(std::string(chart.shot) + "-item4-data-editing");
                    PressKey(&form, Qt::Key_Escape);
                }
                // The selector has no meta-object of its own: looked for by its class.
                TChartThemeSelector* themes = nullptr;
                for (QWidget* child : form.findChildren<QWidget*>())
                    if ((themes = dynamic_cast<TChartThemeSelector*>(child))) break;
                if (!themes || !themes->isVisible() || !themes->StandardNode()) return;
                for (int i = 0; i < themes->StandardNode()->childCount(); ++i) {
                    QTreeWidgetItem* theme = themes->StandardNode()->child(i);
                    const std::string name = theme->text(0).toStdString();
                    themes->LBThemes->setCurrentItem(theme);
                    QApplication::processEvents();
                    ExpectNoMessage("choosing the theme " + name);
                    EXPECT_TRUE(themes->BOK->isEnabled()) << name;
                    if (i == 0) Shot(std::string(chart.shot) + "-item3-theme-chosen");
                    themes->BOK->click();
                    ExpectNoMessage("applying the theme " + name);
                }
            });
        });
        // The editor, its series gallery and its tools gallery opened three times each.
        std::vector<QSize> editor, series, tools;
        for (int opening = 0; opening < 3; ++opening)
            InEditor(chart.openEditor, [&](TChartEditForm& form) {
                const std::string at = std::string(chart.shot) + "-opening" + std::to_string(opening + 1);
                editor.push_back(form.frameGeometry().size());
                Shot(at + "-item1-editor");
                ExpectFits(&form, "the editor");
                series.push_back(ModalSize(form.BAddSeries, at + "-item2-series-gallery",
                                           opening == 0 ? LookThroughThePages : std::function<void(QWidget*)>()));
                ShowToolsPage(form);
                if (auto* page = dynamic_cast<TFormDuvTools*>(form.ToolsForm()))
                    tools.push_back(ModalSize(page->BAdd, at + "-item2-tools-gallery"));
            });
        for (const std::vector<QSize>* sizes : {&editor, &series, &tools}) {
            ASSERT_EQ(sizes->size(), 3u);
            EXPECT_EQ(sizes->at(1), sizes->at(0));
            EXPECT_EQ(sizes->at(2), sizes->at(0));
            EXPECT_LE(sizes->at(0).width(), kScreenWidth);
            EXPECT_LE(sizes->at(0).height(), kScreenHeight);
        }
        ExpectNoMessage("the openings");
    }
}

// A line added to the table window's chart, three points typed into its Manual grid and three
// tools added, all in the chart editor; the chart saved as a chart file from its toolbar and
// opened again holds the points and three tools of different names.
TEST_F(ProgramChartWalkTest, TypedPointsAndAddedToolsComeBackFromTheChartFile)
{
    AddRecords();
    TFormTable* table = TableChart();
    ASSERT_NE(table, nullptr);
    TDBChart* chart = table->DBChart;
    ASSERT_EQ(chart->CountSeries(), 1);
    auto accept = [](QWidget* window) {
        if (window) QMetaObject::invokeMethod(window, "accept", Qt::DirectConnection);
    };
    const char* typed[] = {"5", "8", "3"};
    InEditor([&] { dynamic_cast<QAbstractButton*>(table->DuvCommander->ControlWidget(dcEdit))->click(); },
             [&](TChartEditForm& form) {
                 WhenModal(accept);
                 form.BAddSeries->click();
                 ASSERT_EQ(chart->CountSeries(), 2);
                 auto* line = dynamic_cast<TChartSeries*>(chart->GetSeries(1));
                 ASSERT_NE(line, nullptr);
                 ASSERT_EQ(line->PointCount(), 0);
                 if (form.TreeActive()) {
                     form.Tree->setCurrentItem(form.Tree->topLevelItem(0)->child(1));
                 } else {
                     form.LBSeries->SelectSeries(line);
                     form.LBSeriesEditSeries();
                 }
                 QApplication::processEvents();
                 auto* page = dynamic_cast<TFormDuvSeries*>(form.SeriesPageForm());
                 ASSERT_NE(page, nullptr);
                 page->PageSeries->setCurrentWidget(page->TabDataSource);
                 QApplication::processEvents();
                 Shot("item1-manual-grid-before");
                 TChartGrid* grid = page->ChartGrid1;
                 ASSERT_TRUE(grid->isVisible());
                 int yColumn = -1;
                 for (int col = 0; col < grid->Model().columnCount(); ++col) {
                     TChartValueList* list = nullptr;
                     if (grid->Model().SeriesOfColumn(col, list) == line && list == line->YValues()) yColumn = col;
                 }
                 ASSERT_GE(yColumn, 0);
                 const int headerRows = grid->Model().HeaderRowCount();
                 form.activateWindow();
                 QApplication::processEvents();
                 auto typingTarget = [grid] { return QApplication::focusWidget() ? QApplication::focusWidget() : grid; };
                 for (int i = 0; i < 3; ++i) {
                     if (i > 0) page->ChartGridNavigator1->Button(TDuvNavigateBtn::nbInsert)->click();
                     grid->setFocus();
                     grid->SetCurrentCell(yColumn, headerRows + i);
                     for (const QChar digit : QString(typed[i])) {
                         const auto key = static_cast<Qt::Key>(Qt::Key_0 + digit.digitValue());
                         QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(digit));
                         QApplication::sendEvent(typingTarget(), &press);
                         QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(digit));
                         QApplication::sendEvent(typingTarget(), &release);
                     }
                     QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                     QApplication::sendEvent(typingTarget(), &tab);
                     QApplication::processEvents();
                 }
                 Shot("item1-manual-grid-typed");
                 ASSERT_EQ(line->PointCount(), 3);
                 ShowToolsPage(form);
                 auto* tools = dynamic_cast<TFormDuvTools*>(form.ToolsForm());
                 ASSERT_NE(tools, nullptr);
                 for (int i = 0; i < 3; ++i) {
                     WhenModal(accept);
                     tools->BAdd->click();
                 }
                 Shot("item2-three-tools");
             });
    ASSERT_EQ(chart->Tools()->Count(), 3);

    const std::string file = main.Dir.file("walk.duv");
    ASSERT_TRUE(SaveChartFile(table, file));
    ExpectNoMessage("saving the chart");

    TComponentPtr<TChart> opened = MakeComponent<TChart>(nullptr);
    LoadChartFromFile(*opened, file);
    ASSERT_EQ(opened->CountSeries(), 2);
    auto* line = dynamic_cast<TChartSeries*>(opened->GetSeries(1));
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->PointCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(line->YValues()->GetValueAt(i), std::stod(typed[i])) << "point " << i;
    ASSERT_EQ(opened->Tools()->Count(), 3);
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) names.insert(opened->Tools()->GetTool(i)->Name());
    EXPECT_EQ(names.size(), 3u);
}

namespace {

// Each series' colour and each point's colour, as the chart draws them.
std::vector<TColor> DrawnColours(TCustomChart& chart)
{
    std::vector<TColor> colours;
    for (int i = 0; i < chart.CountSeries(); ++i) {
        TCustomChartSeries* series = chart.GetSeries(i);
        colours.push_back(series->GetSeriesColor());
        for (int p = 0; p < series->GetPointCount(); ++p) colours.push_back(series->GetPointColor(p));
    }
    return colours;
}

}  // namespace

// Bars added beside the table's line in the chart editor, themed "Microsoft Excel" and then
// "Opera" on its Themes page with "View 3D" unticked: the chart stays flat, and saved from the
// toolbar and opened again it draws every series in the colours it showed.
TEST_F(ProgramChartWalkTest, ThemedColoursComeBackFromTheChartFile)
{
    AddRecords();
    TFormTable* table = TableChart();
    ASSERT_NE(table, nullptr);
    TDBChart* chart = table->DBChart;
    ASSERT_EQ(chart->CountSeries(), 1);
    std::vector<std::vector<TColor>> shown;
    InEditor([&] { dynamic_cast<QAbstractButton*>(table->DuvCommander->ControlWidget(dcEdit))->click(); },
             [&](TChartEditForm& form) {
                 WhenModal([](QWidget* window) {
                     auto* gallery = dynamic_cast<TDuvGallery*>(window);
                     if (!gallery) return;
                     TChartGalleryPanel* panel = gallery->ChartGalleryPanel1;
                     for (TGalleryChart* mini : panel->Charts())
                         if (mini->CountSeries() > 0 && dynamic_cast<TBarSeries*>(mini->GetSeries(0))) {
                             panel->SelectChart(mini);
                             break;
                         }
                     QMetaObject::invokeMethod(window, "accept", Qt::DirectConnection);
                 });
                 form.BAddSeries->click();
                 ASSERT_EQ(chart->CountSeries(), 2);
                 auto* bars = dynamic_cast<TBarSeries*>(chart->GetSeries(1));
                 ASSERT_NE(bars, nullptr);
                 for (double y : {4.0, 7.0, 5.0}) bars->AddPointY(y);

                 TChartThemeSelector* themes = nullptr;
                 if (form.TreeActive()) {
                     for (int i = 0; i < form.Tree->topLevelItemCount(); ++i)
                         if (form.Tree->topLevelItem(i)->text(0) == "Themes") form.Tree->setCurrentItem(form.Tree->topLevelItem(i));
                 } else {
                     for (int i = 0; i < form.MainPage->count(); ++i)
                         if (form.MainPage->tabText(i) == "Themes") form.MainPage->setCurrentIndex(i);
                 }
                 QApplication::processEvents();
                 for (QWidget* child : form.findChildren<QWidget*>())
                     if ((themes = dynamic_cast<TChartThemeSelector*>(child))) break;
                 ASSERT_NE(themes, nullptr);
                 // Flat, as the "View 3D" tick says: the themes keep it so.
                 if (themes->View3D->isChecked()) themes->View3D->trigger();
                 ASSERT_FALSE(themes->View3D->isChecked());
                 for (const QString& theme : {QString::fromUtf8("Microsoft\u00ae Excel"), QString("Opera")}) {
                     QTreeWidgetItem* node = nullptr;
                     for (int i = 0; i < themes->StandardNode()->childCount(); ++i)
                         if (themes->StandardNode()->child(i)->text(0) == theme) node = themes->StandardNode()->child(i);
                     ASSERT_NE(node, nullptr) << theme.toStdString();
                     themes->LBThemes->setCurrentItem(node);
                     QApplication::processEvents();
                     themes->BOK->click();
                     QApplication::processEvents();
                     Shot("themed-" + theme.toStdString());
                     ExpectNoMessage("applying the theme " + theme.toStdString());
                     shown.push_back(DrawnColours(*chart));
                     EXPECT_FALSE(chart->View3D()) << theme.toStdString();
                 }
             });
    Shot("themed-table-window");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]) << "the palettes of the two themes differ";
    EXPECT_EQ(DrawnColours(*chart), shown[1]);

    const std::string file = main.Dir.file("themed.duv");
    ASSERT_TRUE(SaveChartFile(table, file));
    ExpectNoMessage("saving the chart");
    TComponentPtr<TChart> opened = MakeComponent<TChart>(nullptr);
    LoadChartFromFile(*opened, file);
    ASSERT_EQ(opened->CountSeries(), 2);
    EXPECT_EQ(DrawnColours(*opened), shown[1]);
}

namespace {

// What the "Data Source" tab of a series shows: the kind chosen and, on a database page, the
// dataset and the fields of X, Y and the labels.
struct TSourceTab {
    std::string Kind, DataSet, X, Y, Labels;
    bool operator==(const TSourceTab&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TSourceTab& tab)
{
    return out << '"' << tab.Kind << "\" dataset \"" << tab.DataSet << "\" X \"" << tab.X << "\" Y \"" << tab.Y
               << "\" labels \"" << tab.Labels << '"';
}

// The series chosen in the editor as a user chooses it (its node in tree mode), its
// "Data Source" tab opened.
TSourceTab SourceTabOf(TChartEditForm& form, TCustomChartSeries* series)
{
    if (form.TreeActive()) {
        form.SelectSeriesNode(series);
    } else {
        form.MainPage->setCurrentIndex(0);
        form.LBSeries->SelectSeries(series);
        form.LBSeriesEditSeries();
    }
    QApplication::processEvents();
    auto* page = dynamic_cast<TFormDuvSeries*>(form.SeriesPageForm());
    if (!page) return {"no series page", "", "", "", ""};
    page->PageSeries->setCurrentWidget(page->TabDataSource);
    QApplication::processEvents();
    TSourceTab tab{page->CBDataSourcestyle->currentText().toStdString(), "", "", "", ""};
    if (auto* editor = dynamic_cast<TDBChartSourceEditor*>(page->SourceEditor())) {
        tab.DataSet = editor->CBSources->currentText().toStdString();
        tab.X = editor->Built().Get<QLineEdit>("EValuesX")->text().toStdString();
        tab.Y = editor->Built().Get<QLineEdit>("EValuesY")->text().toStdString();
        tab.Labels = editor->Built().Get<QLineEdit>("ELabels")->text().toStdString();
    }
    return tab;
}

}  // namespace

// Every chart series the program makes shows on its "Data Source" tab where its values come
// from: the table window's line and points over the table and over a query's result take every
// record of their dataset, the frequency graph's bars hold counts of their own; the same after
// choosing another series and back, and after the chart was saved as a file.
TEST_F(ProgramChartWalkTest, TheDataSourceTabNamesWhereEverySeriesTakesItsValuesFrom)
{
    AddRecords();
    TFormTable* table = TableChart();
    ASSERT_NE(table, nullptr);
    table->CB_X->setCurrentText("WEATH");
    table->CB_Y->setCurrentText("ID");
    table->BtnAddPoints->click();
    ASSERT_EQ(table->DBChart->CountSeries(), 2);

    TQuery query;
    query.SetDatabaseName(main.Form->Table.DatabaseName());
    query.SQL().Add("select ID, WEATH from '" + main.Form->Table.TableName() + "'");
    query.Open();
    TDataSource link;
    link.SetDataSet(&query);
    auto* queried = new TFormTable;
    SetupTableWindow(queried, 409);
    ShowTableWindowWithCallback(queried, -1, &link, queried, [](QObject*) {});
    queried->BtnGraph->click();
    queried->CB_X->setCurrentText("ID");
    queried->CB_Y->setCurrentText("WEATH");
    queried->BtnAddLine->click();
    ASSERT_EQ(queried->DBChart->CountSeries(), 1);
    TFormFieldGraph* graph = FrequencyGraph();
    ASSERT_NE(graph, nullptr);
    ExpectNoMessage("making the series");

    const std::string tableFile = std::filesystem::path(main.Form->Table.TableName()).filename().string();
    const std::string querySql = query.SQL().Text().substr(0, query.SQL().Text().find_last_not_of("\r\n") + 1);
    auto editButton = [](TFormTable* window) {
        return [window] { dynamic_cast<QAbstractButton*>(window->DuvCommander->ControlWidget(dcEdit))->click(); };
    };
    struct Binding {
        const char* name;
        std::function<void()> openEditor;
        TCustomAxisPanel* chart;
        std::vector<TSourceTab> tabs;  // by series
    };
    const std::vector<Binding> bindings = {
        {"the table window's chart", editButton(table), table->DBChart,
         {{"Dataset", tableFile, "ID", "WEATH", ""}, {"Dataset", tableFile, "WEATH", "ID", ""}}},
        {"a query window's chart", editButton(queried), queried->DBChart, {{"Dataset", querySql, "ID", "WEATH", ""}}},
        {"the frequency graph's chart", [] { FormChartProp->BtnEditor->click(); }, graph->Chart1(), {{"Manual", "", "", "", ""}}},
    };
    for (const Binding& binding : bindings) {
        SCOPED_TRACE(binding.name);
        ASSERT_EQ(binding.chart->CountSeries(), int(binding.tabs.size()));
        InEditor(binding.openEditor, [&](TChartEditForm& form) {
            // Each series, then each again after the others: the tab follows the series chosen.
            for (int round = 0; round < 2; ++round)
                for (int i = 0; i < binding.chart->CountSeries(); ++i)
                    EXPECT_EQ(SourceTabOf(form, binding.chart->GetSeries(i)), binding.tabs[i])
                        << "series " << i << ", round " << round;
            Shot(std::string("item7-data-source-") + binding.name);
        });
        ExpectNoMessage("the data source tabs");
    }

    // Saved as a chart file, the table window's chart still shows its binding.
    ASSERT_TRUE(SaveChartFile(table, main.Dir.file("bound.duv")));
    ExpectNoMessage("saving the chart");
    InEditor(editButton(table), [&](TChartEditForm& form) {
        EXPECT_EQ(SourceTabOf(form, table->DBChart->GetSeries(1)), bindings[0].tabs[1]);
        EXPECT_EQ(SourceTabOf(form, table->DBChart->GetSeries(0)), bindings[0].tabs[0]);
    });
    queried->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// The chart properties dialog's line of the series made current and its popup prepared, as a
// right click on it does.
void ChartPropLine(TChartSeries* series)
{
    TFormChartProp* dialog = FormChartProp;
    dialog->FormActivate();
    for (int row = 0; row < dialog->ListSeries->count(); ++row)
        if (dialog->SeriesOfLine(row) == series) dialog->ListSeries->setCurrentRow(row);
    ASSERT_EQ(dialog->SeriesOfLine(dialog->ListSeries->currentRow()), series) << series->Title();
    dialog->ListSeriesContextPopup();
    dialog->PopupSeriesPopup();
}

void ChartPropTrigger(std::initializer_list<const char*> path)
{
    QAction* action = MenuItem(FormChartProp->PopupSeries, path);
    ASSERT_NE(action, nullptr) << *path.begin();
    action->trigger();
}

void ChartPropCommand(TChartSeries* series, std::initializer_list<const char*> path)
{
    ChartPropLine(series);
    ChartPropTrigger(path);
}

TChartSeries* SeriesTitled(TCustomAxisPanel& chart, const std::string& title)
{
    for (int i = 0; i < chart.CountSeries(); ++i)
        if (chart.GetSeries(i)->Title() == title) return dynamic_cast<TChartSeries*>(chart.GetSeries(i));
    return nullptr;
}

}  // namespace

// Every series the statistics windows write into a chart holds values of its own: the regression
// line, the broken-line window's lines (in its graph window and on the chart), a transformation's
// result, points turned into arrows and series merged into one. Their "Data Source" tab shows
// "Manual", never "Random", which would tell the user the values are made up and offer to
// replace them.
TEST_F(ProgramChartWalkTest, EverySeriesTheStatisticsWindowsWriteShowsItsValuesAsItsOwn)
{
    AddRecords();
    TFormFieldGraph* graph = FrequencyGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(FormChartProp, nullptr);
    TCustomAxisPanel& chart = *graph->Chart1();
    ASSERT_EQ(chart.CountSeries(), 1);
    auto* bars = dynamic_cast<TChartSeries*>(chart.GetSeries(0));
    ASSERT_NE(bars, nullptr);

    ChartPropCommand(bars, {"Add regression"});
    ASSERT_NE(FormAddRegression, nullptr);
    FormAddRegression->BtnCalculate->click();
    FormAddRegression->BtnAddLine->click();
    ASSERT_EQ(chart.CountSeries(), 2) << "the regression line";
    auto* regression = dynamic_cast<TChartSeries*>(chart.GetSeries(1));

    // The scan fills the graph window's lines; Draw puts the chosen break's two lines on the chart.
    ChartPropCommand(bars, {"Statistics", "Broken line regression"});
    ASSERT_NE(FormBrokenLine, nullptr);
    main.Ui.Push(TUiAnswer::ChooseCase(0));
    FormBrokenLine->btnCalculate->click();
    main.Ui.Push(TUiAnswer::ChooseCase(3));
    FormBrokenLine->btnBPgraph->click();
    FormBrokenLine->btnDraw->click();
    ASSERT_NE(FormGraph, nullptr);
    TCustomAxisPanel& graphChart = *FormGraph->Chart();
    ASSERT_EQ(graphChart.CountSeries(), 3) << "two statistics lines and the chosen one";
    ASSERT_EQ(chart.CountSeries(), 4) << "the two regression lines of the break";

    main.Ui.Push(TUiAnswer::Press(mrNo));  // the source series stays
    ChartPropCommand(regression, {"Y value transformation"});
    ASSERT_NE(FormSeriesTransform, nullptr);
    FormSeriesTransform->rb_normalize->setChecked(true);
    FormSeriesTransform->ChangeSet();
    FormSeriesTransform->btnProcess->click();
    ASSERT_EQ(chart.CountSeries(), 5) << "the transformation's result";

    // A line turned into points (the editor's Change type), then the points into arrows in their place.
    TChartSeries* second = SeriesTitled(chart, "Set 2 regression");
    ASSERT_NE(second, nullptr);
    ConvertSeriesClass(second, TPointSeries::StaticClass());
    for (const char* answer : {"0", "0", "1", "1"}) main.Ui.Push(TUiAnswer::Input(answer));
    ChartPropCommand(second, {"&Point series", "Point to &arrow"});
    ASSERT_EQ(chart.CountSeries(), 5) << "the arrows in the points' place";
    ASSERT_NE(dynamic_cast<TArrowSeries*>(SeriesTitled(chart, "Set 2 regression")), nullptr);

    // The first break line takes the transformation's points.
    TChartSeries* first = SeriesTitled(chart, "Set 1 regression");
    TChartSeries* transformed = SeriesTitled(chart, "Trans(" + regression->Title() + ")");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(transformed, nullptr);
    ChartPropLine(first);
    for (int row = 0; row < FormChartProp->ListSeries->count(); ++row) {
        TChartSeries* line = FormChartProp->SeriesOfLine(row);
        FormChartProp->ListSeries->item(row)->setSelected(line == first || line == transformed);
    }
    ChartPropTrigger({"&Merge"});
    ASSERT_EQ(chart.CountSeries(), 4) << "the transformation's result merged into the first break line";
    main.TakeMessages();
    // The statistics windows stay open while the editor opens, as a user leaves them.

    struct Walked {
        const char* name;
        TCustomAxisPanel* chart;
        std::function<void()> showProperties;
    };
    const Walked charts[] = {
        {"the frequency graph's chart", &chart, [graph] { graph->BtnProperties->click(); }},
        {"the broken line's graph window", &graphChart, [] { FormGraph->btnProperties->click(); }},
    };
    for (const Walked& walked : charts) {
        SCOPED_TRACE(walked.name);
        walked.showProperties();
        ASSERT_EQ(FormChartProp->Chart(), walked.chart);
        InEditor([] { FormChartProp->BtnEditor->click(); }, [&](TChartEditForm& form) {
            for (int round = 0; round < 2; ++round)
                for (int i = 0; i < walked.chart->CountSeries(); ++i)
                    EXPECT_EQ(SourceTabOf(form, walked.chart->GetSeries(i)).Kind, "Manual")
                        << walked.chart->GetSeries(i)->Title() << ", round " << round;
            Shot(std::string("data-source-of-") + walked.name);
        });
        ExpectNoMessage("the data source tabs");
    }
    FreeFormStatResults();
    delete FormSeriesTransform;
    delete FormBrokenLine;
    delete FormAddRegression;
    delete FormGraph;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
