// Every stop the Tab key meets on the series page of every gallery entry, on each of its tabs and
// the tabs inside them as the user opens them (their pages are built on the first visit), has a
// name a screen reader can say.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <memory>
#include <set>
#include <typeinfo>

#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/series/RuRazaziFunction.h"
#include "chart/series/Series.h"
#include "support/WindowChecks.h"

namespace editortest {
namespace {

class SeriesPageFocus : public ChartEditorFixture {};

// Opens each tab of every page control right under sheet, checking the window's stops there,
// then the tabs within; a tab of an editor met before on another series is not opened again.
int VisitTabs(QWidget* window, QWidget* sheet, const std::string& where, std::set<std::string>& opened)
{
    QApplication::processEvents();
    for (const std::string& fault : qbtest::FocusStopFaults(window)) ADD_FAILURE() << where << ": " << fault;
    int visited = 1;
    for (QTabWidget* pages : sheet->findChildren<QTabWidget*>()) {
        if (!pages->isVisibleTo(window)) continue;
        bool inner = false;
        for (QWidget* w = pages->parentWidget(); w && w != sheet; w = w->parentWidget())
            inner = inner || qobject_cast<QTabWidget*>(w) != nullptr;
        if (inner) continue;
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i)) continue;
            const TDuvEditorForm* editor = nullptr;
            for (QWidget* w = pages; w && !editor && w != window; w = w->parentWidget())
                editor = dynamic_cast<const TDuvEditorForm*>(w);
            const std::string tab = pages->tabText(i).toStdString();
            if (editor && !opened.insert(typeid(*editor).name() + pages->objectName().toStdString() + tab).second)
                continue;
            pages->setCurrentIndex(i);
            visited += VisitTabs(window, pages->widget(i), where + " / " + tab, opened);
        }
        pages->setCurrentIndex(0);
    }
    return visited;
}

TEST_F(SeriesPageFocus, EveryFocusStopOfEverySeriesPageHasAName)
{
    int entries = 0, visited = 0;
    std::set<std::string> opened;
    // One page, given each series in turn as the chart editor gives it the series a user picks.
    std::unique_ptr<TFormDuvSeries> page;
    for (int i = 0; i < GetGalleryTypeList().Count(); ++i) {
        const TDuvSeriesType& entry = *GetGalleryTypeList().TypeAt(i);
        if (entry.SubIndex != 0 || (entry.SeriesClass && entry.SeriesClass->IsAbstract())) continue;
        const TClassInfo& cls = entry.SeriesClass ? *entry.SeriesClass : TLineSeries::StaticClass();
        const std::string what = cls.Name() + (entry.FunctionClass ? " of " + entry.FunctionClass->Name() : "");
        while (chart->CountSeries() > 0) FreeComponent(chart->GetSeries(0));
        auto* series = static_cast<TChartSeries*>(cls.Create(&owner));
        series->SetName("Series1");
        series->SetParentChart(chart);
        series->FillSampleValues(6);
        if (entry.FunctionClass) series->SetFunction(dynamic_cast<TDuvFunction*>(entry.FunctionClass->Create(&owner)));
        if (!page) {
            page = std::make_unique<TFormDuvSeries>();
            page->resize(560, 420);
            page->show();
        }
        page->SetEditedSeries(series);
        page->RefreshSeries();
        visited += VisitTabs(page.get(), page.get(), what, opened);
        ++entries;
    }
    EXPECT_GT(entries, 30);
    EXPECT_GT(visited, entries * 10) << "the walk opened too few tabs";
}

}  // namespace
}  // namespace editortest
