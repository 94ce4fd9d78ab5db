// The chart editor at the size it opens with (the tree beside the pages): every page and the
// editor of every tool, on each of their tabs, show their controls whole or let the user scroll
// to them, and the editor keeps its size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvEditorForm.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "chart/series/ChartSeriesCopy.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"

namespace {

class EditorRoom : public seriesexteditortest::EditorFixture {
protected:
    static constexpr QSize kOpened{557, 329};

    // The editor as the program opens it: tree mode, no size remembered.
    std::unique_ptr<TChartEditForm> Open()
    {
        auto form = std::make_unique<TChartEditForm>();
        form->SetChart(chart);
        form->show();
        QApplication::processEvents();
        return form;
    }

    // The shown page controls in part that lie in no other page control there.
    static std::vector<QTabWidget*> OuterPages(QWidget* part)
    {
        std::vector<QTabWidget*> outer;
        for (QTabWidget* pages : part->findChildren<QTabWidget*>()) {
            bool inOther = false;
            for (QWidget* above = pages->parentWidget(); above && above != part; above = above->parentWidget())
                inOther = inOther || qobject_cast<QTabWidget*>(above);
            if (pages->isVisible() && !inOther) outer.push_back(pages);
        }
        return outer;
    }

    // The editor keeps the size it opens with; one that grew is walked at that size all the same.
    static void KeepSize(TChartEditForm& form, const std::string& where, std::set<std::string>& faults)
    {
        QApplication::processEvents();
        if (form.size() == kOpened) return;
        faults.insert(where + ": the editor changed its size by itself to " + std::to_string(form.width()) + "x" +
                      std::to_string(form.height()));
        form.resize(kOpened);
        QApplication::processEvents();
    }

    // The editor forms of its own a tab of a form holds (the ones in them not counted).
    static std::string FormsIn(QWidget* tab)
    {
        std::string forms;
        for (QWidget* child : tab->findChildren<QWidget*>()) {
            const auto* form = dynamic_cast<const TDuvEditorForm*>(child);
            if (!form) continue;
            bool inner = false;
            for (QWidget* above = child->parentWidget(); above && above != tab && !inner; above = above->parentWidget())
                inner = dynamic_cast<const TDuvEditorForm*>(above) != nullptr;
            if (!inner) forms += std::string(typeid(*form).name()) + ",";
        }
        return forms;
    }

    // A tab of a form class, with the same forms in it, is walked once: it is the same page again.
    bool WalkedBefore(QTabWidget* pages, int index)
    {
        const TDuvEditorForm* owner = nullptr;
        for (QWidget* above = pages->parentWidget(); above && !owner; above = above->parentWidget())
            owner = dynamic_cast<const TDuvEditorForm*>(above);
        if (!owner || dynamic_cast<const TChartEditForm*>(owner)) return false;
        return !walkedTabs_.insert(std::string(typeid(*owner).name()) + "/" + pages->objectName().toStdString() + "/" +
                                   pages->tabText(index).toStdString() + "/" + FormsIn(pages->widget(index)))
                    .second;
    }

    // Each tab of pages and of the page controls its tabs hold, depth first; at each, what is cut.
    void WalkTabs(TChartEditForm& form, QTabWidget* pages, const std::string& where, std::set<std::string>& faults)
    {
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i)) continue;
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            if (WalkedBefore(pages, i)) continue;
            const std::string here = where + " / " + pages->tabText(i).toStdString();
            KeepSize(form, here, faults);
            for (const std::string& fault : qbtest::CutControls(&form, pages->widget(i))) faults.insert(here + ": " + fault);
            for (QTabWidget* inner : OuterPages(pages->widget(i))) WalkTabs(form, inner, here, faults);
        }
    }

    // The part the tree shows now, then each of its page controls' tabs.
    void WalkShown(TChartEditForm& form, const std::string& where, std::set<std::string>& faults)
    {
        QApplication::processEvents();
        KeepSize(form, where, faults);
        for (const std::string& fault : qbtest::CutControls(&form)) faults.insert(where + ": " + fault);
        for (QTabWidget* pages : OuterPages(form.TreeClient())) WalkTabs(form, pages, where, faults);
    }

    // The sheets the tree lists, in its order.
    static std::vector<QTreeWidgetItem*> Sheets(TChartEditForm& form)
    {
        std::vector<QTreeWidgetItem*> sheets;
        for (QTreeWidgetItemIterator it(form.Tree); *it; ++it)
            if (TChartEditForm::TreeNodeKind(*it) == TChartEditForm::TTreeNodeKind::Sheet) sheets.push_back(*it);
        return sheets;
    }

    static void Report(const std::set<std::string>& faults)
    {
        int shown = 0;
        for (const std::string& fault : faults)
            if (++shown <= 60) ADD_FAILURE() << fault;
        EXPECT_EQ(faults.size(), 0u) << " cut controls";
    }

    std::set<std::string> walkedTabs_;
    qbtest::ScopedConfigDir config;
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
};

// Every sheet of the tree, each tab of its pages; an animation group, so the Animations page shows
// its player and editor beside the group list.
TEST_F(EditorRoom, EveryChartPageShowsItsControlsOrScrollsToThem)
{
    TMemoryStream animated("object Chart1: TChart\n"
                           "  object Player1: TDuvAnimationTool\n"
                           "    object Slide: TTransformAnimation\n"
                           "    end\n"
                           "  end\n"
                           "end\n");
    LoadChartFromStream(*chart, animated);
    ASSERT_EQ(chart->Animations()->Count(), 1);
    CreateChartSeries(&owner, chart, TLineSeries::StaticClass(), nullptr)->FillSampleValues(0);
    auto form = Open();
    ASSERT_TRUE(form->TreeActive());
    const std::vector<QTreeWidgetItem*> sheets = Sheets(*form);
    EXPECT_GT(sheets.size(), 12u);
    std::set<std::string> faults;
    for (QTreeWidgetItem* sheet : sheets) {
        form->Tree->setCurrentItem(sheet);
        WalkShown(*form, sheet->text(0).toStdString(), faults);
    }
    Report(faults);
}

// Each sheet opens at the top of what it scrolls, and neither it nor a pattern's "Custom" tab
// changes the editor's size (those that did kept it grown for good).
TEST_F(EditorRoom, TheEditorKeepsItsSizeOnEveryPage)
{
    CreateChartSeries(&owner, chart, TLineSeries::StaticClass(), nullptr)->FillSampleValues(0);
    auto form = Open();
    ASSERT_EQ(form->size(), kOpened);
    const auto chosen = [&](QWidget* part, const QString& caption) {
        for (QTabWidget* pages : part->findChildren<QTabWidget*>())
            for (int i = 0; i < pages->count(); ++i)
                if (pages->isVisible() && pages->isTabVisible(i) && pages->tabText(i) == caption) {
                    pages->setCurrentIndex(i);
                    QApplication::processEvents();
                    return true;
                }
        return false;
    };
    std::set<std::string> faults;
    int patterns = 0;
    for (QTreeWidgetItem* sheet : Sheets(*form)) {
        const std::string name = sheet->text(0).toStdString();
        form->Tree->setCurrentItem(sheet);
        QApplication::processEvents();
        for (const QScrollArea* area : form->TreeClient()->findChildren<QScrollArea*>())
            if (area->isVisible() && (area->verticalScrollBar()->value() != 0 || area->horizontalScrollBar()->value() != 0))
                faults.insert(name + ": opens scrolled to " + std::to_string(area->horizontalScrollBar()->value()) + "," +
                              std::to_string(area->verticalScrollBar()->value()));
        KeepSize(*form, name, faults);
        if (chosen(form->TreeClient(), "Pattern") && chosen(form->TreeClient(), "Custom")) {
            ++patterns;
            KeepSize(*form, name + " / Pattern / Custom", faults);
        }
    }
    EXPECT_GT(patterns, 0);
    form->Tree->setCurrentItem(Sheets(*form).front());
    KeepSize(*form, "back on the first page", faults);
    Report(faults);
}

// A tool of each registered class in one chart; each tool's node shows its editor (the frame
// tool's pages among them), whole or in a scroll area, at the editor's size.
TEST_F(EditorRoom, EveryToolsEditorShowsItsControlsOrScrollsToThem)
{
    CreateChartSeries(&owner, chart, TLineSeries::StaticClass(), nullptr)->FillSampleValues(0);
    const TDuvToolTypes& classes = GetToolClassList();
    for (int i = 0; i < classes.Count(); ++i) TFormDuvTools::CreateTool(chart->Tools(), *classes.ToolClassAt(i), "ChartTool");
    ASSERT_GT(chart->Tools()->Count(), 30);
    auto form = Open();
    ASSERT_TRUE(form->TreeActive());
    std::vector<QTreeWidgetItem*> tools;
    for (QTreeWidgetItemIterator it(form->Tree); *it; ++it)
        if (TChartEditForm::TreeNodeKind(*it) == TChartEditForm::TTreeNodeKind::Tool) tools.push_back(*it);
    EXPECT_EQ(static_cast<int>(tools.size()), chart->Tools()->Count());
    std::set<std::string> faults, walked;
    for (QTreeWidgetItem* node : tools) {
        form->Tree->setCurrentItem(node);
        walked.insert(TChartEditForm::TreeNodeObject(node)->ClassName());
        WalkShown(*form, TChartEditForm::TreeNodeObject(node)->ClassName(), faults);
    }
    // The frame tool's editor once ran past the Tools tab.
    EXPECT_EQ(walked.count("TFrameTool"), 1u);
    Report(faults);
}

}  // namespace
