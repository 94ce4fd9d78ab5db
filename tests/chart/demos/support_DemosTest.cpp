/*
 * Drives the tools gallery the way a person would and hands the demo charts to the tests. A
 * fixture starts the modules, shows a gallery and lets events run; Select or SelectLine then
 * chooses a line and returns the chart that appears. The panel queries look at whatever demo is
 * shown at that moment, so they belong after a selection. CheckEachDemo joins these steps for a
 * list of expectations, and the animation fixture reuses them over another gallery.
 */
#include "chart/demos/support_DemosTest.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include "chart/demos/ChartDemosModules.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/widgets/DuvAnimationsGallery.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "platform/core/Random.h"

namespace demostest {

std::vector<const TClassInfo*> GallerySeriesClasses()
{
    std::vector<const TClassInfo*> classes;
    TDuvSeriesTypes& types = GetGalleryTypeList();
    for (int i = 0; i < types.Count(); ++i) {
        const TDuvSeriesType* type = types.TypeAt(i);
        if (type->FunctionClass || !type->SeriesClass) continue;
        // Several gallery types may share one series class. The first one sets its place, and the
        // plain search keeps the gallery's order, which a sorted set would lose.
        if (std::find(classes.begin(), classes.end(), type->SeriesClass) == classes.end())
            classes.push_back(type->SeriesClass);
    }
    return classes;
}

bool InWalkShare(std::size_t index)
{
    // Without the variable this is share 1 of 1, which takes every index.
    std::size_t shard = 1, shards = 1;
    if (const char* given = std::getenv("QB_WALK_SHARD")) {
        // A bad value fails the test and leaves the item out. Since shard must be at least 1 and
        // no more than shards, shards cannot be zero in the division below.
        if (std::sscanf(given, "%zu/%zu", &shard, &shards) != 2 || shard < 1 || shard > shards) {
            ADD_FAILURE() << "QB_WALK_SHARD " << given;
            return false;
        }
    }
    // Shares count from 1 and indexes from 0: with 2/3 the items 1, 4, 7 and so on are taken.
    return index % shards == shard - 1;
}

void StartDemoModules()
{
    // A static local is initialised once per program, so any number of fixtures can call this
    // without starting the modules twice.
    static const bool started = [] {
        seriesexteditortest::StartSeriesExtEditorModules();
        InitializeChartDemosModules();
        return true;
    }();
    (void)started;
}

void ExpectDemoView3D(TChart& chart)
{
    EXPECT_TRUE(chart.View3D());
    EXPECT_FALSE(chart.View3DOptions().Orthogonal());
    EXPECT_EQ(chart.View3DOptions().Perspective(), 100);
    EXPECT_EQ(chart.View3DOptions().Zoom(), 75);
    EXPECT_EQ(chart.Chart3DPercent(), 75);
}

DemoFixture::DemoFixture() : DemoFixture(nullptr)
{
    // Only this constructor moves to the last tab. A gallery passed in keeps the tab it opens
    // with.
    gallery->TabControl1->setCurrentIndex(gallery->TabControl1->count() - 1);
}

DemoFixture::DemoFixture(std::unique_ptr<TDuvToolsGallery> shown)
{
    // Comes before the gallery is made, so that it is built with the modules already started.
    StartDemoModules();
    gallery = shown ? std::move(shown) : std::make_unique<TDuvToolsGallery>();
    gallery->show();
    // Lets Qt handle the events that showing the window has queued before a test touches it.
    QApplication::processEvents();
}

DemoFixture::~DemoFixture() = default;

TChart* DemoFixture::Select(const std::string& toolClassName)
{
    QListWidget* list = gallery->LBTool;
    for (int row = 0; row < list->count(); ++row) {
        // The row's class, as the gallery keeps it with the row.
        const auto* rowClass = reinterpret_cast<const TClassInfo*>(list->item(row)->data(Qt::UserRole + 1).value<quintptr>());
        // A row may carry no class; it is passed over before its name is asked for.
        if (!rowClass || rowClass->Name() != toolClassName) continue;
        // Qt signals a change only when the current row really differs. Leaving the row first
        // makes the gallery react even if the wanted one is already chosen.
        if (list->currentRow() == row) list->setCurrentRow(-1);
        list->setCurrentRow(row);
        QApplication::processEvents();
        return dynamic_cast<TChart*>(gallery->DemoChart());
    }
    ADD_FAILURE() << toolClassName << " is not listed in the tools gallery";
    return nullptr;
}

TChart* DemoFixture::SelectLine(const std::string& caption)
{
    QListWidget* list = gallery->LBTool;
    for (int row = 0; row < list->count(); ++row) {
        // Compares the whole caption as shown, and the first line that matches wins.
        if (list->item(row)->text().toStdString() != caption) continue;
        if (list->currentRow() == row) list->setCurrentRow(-1);
        list->setCurrentRow(row);
        QApplication::processEvents();
        return dynamic_cast<TChart*>(gallery->DemoChart());
    }
    ADD_FAILURE() << caption << " is not listed in the gallery";
    return nullptr;
}

int DemoFixture::ChartsInPanel() const
{
    // The hosts are plain widgets to Qt's own lookup: buttons and labels inside a demo are not charts.
    int hosts = 0;
    // Each host adds 1 and each other widget 0.
    for (QWidget* widget : gallery->PanelDemos->findChildren<QWidget*>()) hosts += dynamic_cast<TDuvPanelHost*>(widget) != nullptr;
    return hosts;
}

TDuvPanelHost* DemoFixture::DemoHost() const
{
    for (QWidget* widget : gallery->PanelDemos->findChildren<QWidget*>())
        if (auto* host = dynamic_cast<TDuvPanelHost*>(widget)) return host;
    return nullptr;
}

TDuvCustomTool* DemoFixture::AnyToolAt(TChart& chart, int index)
{
    // Only the upper end is checked, so index must be zero or more.
    return index < chart.Tools()->Count() ? chart.Tools()->GetTool(index) : nullptr;
}

void DemoFixture::CheckEachDemo(const std::vector<TDemoExpectation>& expectations)
{
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    if (!shots.isEmpty()) QDir().mkpath(shots);
    for (const TDemoExpectation& expectation : expectations) {
        SCOPED_TRACE(expectation.ToolClass);
        // Seeded anew before each selection, so a demo that draws random values gets the same ones
        // whatever ran before it.
        SetRandSeed(1);
        TChart* chart = Select(expectation.ToolClass);
        // A missing chart ends the whole walk, since the checks below would use it; the EXPECT
        // lines let it go on.
        ASSERT_NE(chart, nullptr);
        ASSERT_GT(chart->Tools()->Count(), 0);
        // More than one would mean that the previous demo's chart is still in the panel.
        EXPECT_EQ(ChartsInPanel(), 1);
        expectation.Check(*chart);
        TDuvPanelHost* host = DemoHost();
        ASSERT_NE(host, nullptr);
        // Grabbing makes the widget paint itself, so this also tests the drawing when no pictures
        // are kept.
        const QImage shown = host->grab().toImage();
        EXPECT_FALSE(shown.isNull());
        if (!shots.isEmpty()) shown.save(shots + "/demo-" + expectation.ToolClass + ".png");
    }
}

AnimationDemoFixture::AnimationDemoFixture() : DemoFixture(std::make_unique<TDuvAnimationsGallery>()) {}

TDuvAnimationTool* AnimationDemoFixture::DemoGroup() const
{
    TCustomChart* chart = gallery->DemoChart();
    // An empty list has no first entry to ask for.
    if (!chart || chart->Animations()->Count() == 0) return nullptr;
    return dynamic_cast<TDuvAnimationTool*>(chart->Animations()->GetTool(0));
}

QPushButton* AnimationDemoFixture::AnimateButton() const
{
    // Found by its object name, because the caption may change while the demo runs.
    for (QPushButton* button : gallery->PanelDemos->findChildren<QPushButton*>())
        if (button->objectName() == "DemoButton") return button;
    return nullptr;
}

}  // namespace demostest
