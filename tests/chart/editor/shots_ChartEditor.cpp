// Opens an example chart in the chart editor at each start page and saves what the screen
// shows: the editor's own picture and the whole screen (ImageMagick's import); the General and
// Axis pages tab by tab; then the series gallery (each tab, a search, list mode) and the tools
// gallery; the editor in tree mode with its series groups, one shot per kind of node. A person
// looks at them; scripts/editor_shots.sh runs this under a virtual X server.
// Later pages add their start pages to the list below.
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>
#include <string>

#include "chart/editor/ChartEditorModules.h"
#include "chart/editor/DuvEdiAxis.h"
#include "chart/editor/DuvEdiGene.h"
#include "chart/editor/DuvGally.h"
#include "chart/editor/DuvToolsGallery.h"
#include "chart/editor/DuvEdit.h"
#include "chart/engine/ChartEngineModules.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/output/ChartOutputModules.h"
#include "chart/output/widgets/ChartOutputWidgetModules.h"
#include "chart/series/ChartSeriesModules.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/ChartToolsModules.h"

namespace {

// The example: the heights of a survey's plots as bars, their mean as a line.
TChart* ExampleChart(TComponent& owner)
{
    auto* chart = new TChart(&owner);
    chart->SetName("ExampleChart");
    chart->SetBounds(0, 0, 500, 320);
    chart->Title()->Lines().SetText("Survey heights");
    auto* bars = new TBarSeries(&owner);
    bars->SetName("Heights");
    bars->SetTitle("Heights");
    bars->SetParentChart(chart);
    auto* mean = new TLineSeries(&owner);
    mean->SetName("Mean");
    mean->SetTitle("Mean");
    mean->SetParentChart(chart);
    const double heights[] = {12.5, 14.0, 9.5, 16.25, 11.0, 13.5};
    for (int i = 0; i < 6; ++i) {
        bars->AddPointXY(i, heights[i], "Plot " + std::to_string(i + 1));
        mean->AddPointXY(i, 12.79);
    }
    return chart;
}

bool Shoot(TChartEditor& editor, const QString& folder, const QString& name)
{
    bool saved = false;
    QTimer::singleShot(300, [&] {
        auto* form = dynamic_cast<TChartEditForm*>(QApplication::activeModalWidget());
        if (!form) return;
        QApplication::processEvents();
        bool grabbed = form->grab().save(folder + "/" + name + "-form.png");
        const int screen = QProcess::execute("import", {"-window", "root", folder + "/" + name + "-screen.png"});
        // The General page: each of its own pages as well, the zoom's pen and pattern too.
        // (a plain dynamic cast: the page forms carry no meta-object of their own)
        TFormDuvGeneral* general = nullptr;
        for (QWidget* child : form->findChildren<QWidget*>())
            if (!general) general = dynamic_cast<TFormDuvGeneral*>(child);
        // The Axis page: every tab, and every sub-tab of the tabs that hold pages of their own.
        TFormDuvAxis* axis = nullptr;
        for (QWidget* child : form->findChildren<QWidget*>())
            if (!axis) axis = dynamic_cast<TFormDuvAxis*>(child);
        if (axis) {
            for (int i = 0; i < axis->PageAxis->count(); ++i) {
                if (!axis->PageAxis->isTabVisible(i)) continue;
                axis->PageAxis->setCurrentIndex(i);
                for (int round = 0; round < 3; ++round) QApplication::processEvents();
                const QString tab = axis->PageAxis->tabText(i).toLower().remove('&');
                QTabWidget* inner = axis->PageAxis->widget(i)->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
                if (!inner) {
                    grabbed = form->grab().save(folder + "/" + name + "-" + tab + "-form.png") && grabbed;
                    continue;
                }
                for (int j = 0; j < inner->count(); ++j) {
                    inner->setCurrentIndex(j);
                    // Editors made for the sub-tab lay out over a few rounds.
                    for (int round = 0; round < 3; ++round) QApplication::processEvents();
                    const QString sub = inner->tabText(j).toLower().remove('&');
                    grabbed = form->grab().save(folder + "/" + name + "-" + tab + "-" + sub + "-form.png") && grabbed;
                }
            }
        }
        if (general) {
            const auto shootPages = [&](QTabWidget* pages, const QString& prefix) {
                for (int i = 0; i < pages->count(); ++i) {
                    pages->setCurrentIndex(i);
                    for (int round = 0; round < 3; ++round) QApplication::processEvents();
                    const QString page = pages->tabText(i).toLower().remove('&');
                    grabbed = form->grab().save(folder + "/" + name + "-" + prefix + page + "-form.png") && grabbed;
                }
            };
            general->PageControl1->setCurrentWidget(general->TabZoom);
            shootPages(general->PageControlZoom, "zoom-");
            shootPages(general->PageControl1, "");
        }
        saved = grabbed && screen == 0;
        form->BClose->click();
    });
    editor.Execute();
    return saved;
}

// The editor in tree mode with the groups panel: the whole screen once, then the editor with
// each node below chosen.
bool ShootTree(TChart& chart, const QString& folder)
{
    TChartEditor editor;
    editor.SetChart(&chart);
    editor.TreeView = true;
    editor.Options.Include(ceGroups);
    editor.Options.Include(ceGroupAll);
    bool saved = false;
    QTimer::singleShot(300, [&] {
        auto* form = dynamic_cast<TChartEditForm*>(QApplication::activeModalWidget());
        if (!form) return;
        QApplication::processEvents();
        bool grabbed = QProcess::execute("import", {"-window", "root", folder + "/tree-screen.png"}) == 0;
        const std::pair<const char*, const char*> nodes[] = {
            {"Series", "series-groups"}, {"Heights", "series"}, {"Chart", "chart"}, {"Bottom Axis", "axis"},
            {"SubTitle", "title"},       {"Back", "wall"},      {"Tools", "tools"}, {"Data", "data"}};
        for (const auto& [caption, name] : nodes) {
            QTreeWidgetItem* node = nullptr;
            for (QTreeWidgetItemIterator it(form->Tree); *it && !node; ++it)
                if ((*it)->text(0) == caption) node = *it;
            if (!node) {
                std::fprintf(stderr, "no tree node \"%s\"\n", caption);
                grabbed = false;
                continue;
            }
            form->Tree->setCurrentItem(node);
            for (int round = 0; round < 3; ++round) QApplication::processEvents();
            grabbed = form->grab().save(folder + "/tree-" + name + "-form.png") && grabbed;
        }
        // The chart's first tool, shown by its own editor.
        if (QTreeWidgetItem* tools = form->ToolsNode(); tools && tools->childCount() > 0) {
            form->Tree->setCurrentItem(tools->child(0));
            for (int round = 0; round < 3; ++round) QApplication::processEvents();
            grabbed = form->grab().save(folder + "/tree-tool-form.png") && grabbed;
        }
        saved = grabbed;
        form->BClose->click();
    });
    editor.Execute();
    return saved;
}

// A window shown at its own size: its picture and the screen's.
bool ShootWindow(QWidget* window, const QString& folder, const QString& name)
{
    QApplication::processEvents();
    const bool grabbed = window->grab().save(folder + "/" + name + "-form.png");
    const int screen = QProcess::execute("import", {"-window", "root", folder + "/" + name + "-screen.png"});
    return grabbed && screen == 0;
}

// The series gallery on each of its tabs, after a search and in list mode; the tools gallery on
// each of its tabs.
int ShootGalleries(const QString& folder)
{
    int failures = 0;
    const auto count = [&](bool saved, const char* what) {
        if (saved) return;
        std::fprintf(stderr, "no shot of the %s\n", what);
        ++failures;
    };
    {
        TDuvGallery gallery;
        gallery.show();
        for (int i = 0; i < gallery.TabTypes->count(); ++i) {
            gallery.TabTypes->setCurrentIndex(i);
            const QString tab = gallery.TabTypes->tabText(i).toLower().remove('&');
            count(ShootWindow(&gallery, folder, "gallery-" + tab), "series gallery");
        }
        gallery.TabTypes->setCurrentIndex(0);
        gallery.ESearch->setText("bar");
        count(ShootWindow(&gallery, folder, "gallery-search"), "gallery's search");
    }
    {
        TDuvGallery gallery;
        gallery.ListMode = true;
        gallery.show();
        count(ShootWindow(&gallery, folder, "gallery-list"), "gallery's list mode");
    }
    TDuvToolsGallery tools;
    tools.show();
    for (int i = 0; i < tools.TabControl1->count(); ++i) {
        tools.TabControl1->setCurrentIndex(i);
        const QString tab = tools.TabControl1->tabText(i).toLower().remove('&').replace(' ', '-');
        count(ShootWindow(&tools, folder, "tools-gallery-" + tab), "tools gallery");
    }
    return failures;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: editor_shots <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    InitializeChartGraphicsModules();
    InitializeChartEngineModules();
    InitializeChartSeriesModules();
    InitializeChartOutputModules();
    InitializeChartOutputWidgetModules();
    InitializeChartEditorModules();
    // The tools gallery lists the registered tools.
    InitializeChartToolsModules();
    int failures = 0;
    {
        TComponent owner(nullptr);
        TChart* chart = ExampleChart(owner);
        const struct {
            TChartEditorTab tab;
            const char* name;
        } pages[] = {
            {cetMain, "series-list"}, {cetGeneral, "general"}, {cetAxis, "axis"},       {cetTitles, "titles"},
            {cetLegend, "legend"},    {cetPanel, "panel"},     {cetPaging, "paging"},   {cetWalls, "walls"},
            {cet3D, "3d"},            {cetSeriesData, "data"}, {cetExport, "export"},   {cetPrintPreview, "print"},
        };
        for (const auto& page : pages) {
            TChartEditor editor;
            editor.SetChart(chart);
            editor.DefaultTab = page.tab;
            if (!Shoot(editor, folder, page.name)) {
                std::fprintf(stderr, "no shot of the %s page\n", page.name);
                ++failures;
            }
        }
        // A tool for the tree's tool node, and two groups of the example's series for the groups panel.
        if (GetToolClassList().Count() > 0) chart->Tools()->CreateTool(*GetToolClassList().ToolClassAt(0));
        chart->SeriesList().AddGroup("Measured")->AddSeries(chart->GetSeries(0));
        chart->SeriesList().AddGroup("Derived")->AddSeries(chart->GetSeries(1));
        if (!ShootTree(*chart, folder)) {
            std::fprintf(stderr, "no shots of the tree\n");
            ++failures;
        }
    }
    failures += ShootGalleries(folder);
    FinalizeChartToolsModules();
    FinalizeChartEditorModules();
    FinalizeChartOutputWidgetModules();
    FinalizeChartOutputModules();
    FinalizeChartSeriesModules();
    FinalizeChartEngineModules();
    FinalizeChartGraphicsModules();
    return failures == 0 ? 0 : 1;
}
