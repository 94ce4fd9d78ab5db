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
#include <vector>

#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvEditTools.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/widgets/support_EditorWalk.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/engine/DuvProcs.h"

namespace {

class EditorRoom : public seriesexteditortest::EditorWalkFixture {
protected:
    // The sheets the tree lists, in its order.
    static std::vector<QTreeWidgetItem*> Sheets(TChartEditForm& form) { return Nodes(form, TChartEditForm::TTreeNodeKind::Sheet); }

    static void Report(const std::set<std::string>& faults) { EditorWalkFixture::Report(faults, {}); }

    static void EnterSheet(TChartEditForm& form, const QString& caption)
    {
        for (QTreeWidgetItem* sheet : Sheets(form))
            if (sheet->text(0) == caption) form.Tree->setCurrentItem(sheet);
        QApplication::processEvents();
    }

    // The shown control of that name on the tree's page; null when none shows.
    static QWidget* ShownControl(TChartEditForm& form, const char* name)
    {
        QWidget* control = nullptr;
        for (QWidget* shown : form.TreeClient()->findChildren<QWidget*>(name))
            if (shown->isVisible()) control = shown;
        return control;
    }

    // The control lies whole inside the viewport of each scroll area around it.
    static void ExpectInSight(TChartEditForm& form, const QWidget* control)
    {
        for (const QScrollArea* area : form.TreeClient()->findChildren<QScrollArea*>()) {
            if (!area->isVisible() || !area->isAncestorOf(control)) continue;
            const QRect inView(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
            EXPECT_TRUE(area->viewport()->rect().contains(inView))
                << control->objectName().toStdString() << " at " << inView.x() << "," << inView.y() << " "
                << inView.width() << "x" << inView.height() << " in " << area->viewport()->width() << "x"
                << area->viewport()->height();
        }
    }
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
    // At least the designed size, grown for the pages that need more.
    ASSERT_GE(form->width(), kOpened.width());
    ASSERT_GE(form->height(), kOpened.height());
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

// Opened with no size stored, in tree and in tabs mode, on a chart with a tool and an animation
// group: every page shows whole, its commands (the Export page's Copy, Save, Send and Preview,
// the Print page's controls) under no scroll bar, and no page changes the editor's size.
TEST_F(EditorRoom, TheFirstSizeShowsEveryPageWhole)
{
    TMemoryStream animated("object Chart1: TChart\n"
                           "  object Player1: TDuvAnimationTool\n"
                           "    object Slide: TTransformAnimation\n"
                           "    end\n"
                           "  end\n"
                           "end\n");
    LoadChartFromStream(*chart, animated);
    CreateChartSeries(&owner, chart, TLineSeries::StaticClass(), nullptr)->FillSampleValues(0);
    TFormDuvTools::CreateTool(chart->Tools(), *GetToolClassList().ToolClassAt(0), "ChartTool");
    std::set<std::string> faults;
    const auto walk = [&](TChartEditForm& form, const QSize opened, QWidget* part, const std::string& where) {
        QApplication::processEvents();
        if (form.size() != opened)
            faults.insert(where + ": the editor changed its size to " + std::to_string(form.width()) + "x" +
                          std::to_string(form.height()));
        for (const QScrollArea* area : part->findChildren<QScrollArea*>())
            if (area->isVisible() && (area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0))
                faults.insert(where + ": scrolls " + std::to_string(area->horizontalScrollBar()->maximum()) + "," +
                              std::to_string(area->verticalScrollBar()->maximum()) + " in " +
                              area->objectName().toStdString());
    };
    for (const bool tree : {true, false}) {
        WriteEditorBool("TreeMode", tree);
        auto form = Open();
        const QSize opened = form->size();
        EXPECT_TRUE(form->screen()->availableGeometry().contains(form->frameGeometry()));
        if (tree) {
            for (QTreeWidgetItem* sheet : Sheets(*form)) {
                form->Tree->setCurrentItem(sheet);
                walk(*form, opened, form->TreeClient(), "tree / " + sheet->text(0).toStdString());
            }
        } else {
            for (QTabWidget* pages : {form->MainPage, form->SubPage})
                for (int i = 0; i < pages->count(); ++i) {
                    if (!pages->isTabVisible(i) || pages->widget(i) == form->TabSeries) continue;
                    if (pages == form->SubPage) form->MainPage->setCurrentWidget(form->TabChart);
                    pages->setCurrentIndex(i);
                    walk(*form, opened, pages->widget(i), "tabs / " + pages->tabText(i).toStdString());
                }
        }
        // The Export page's commands were made in the walk.
        for (const char* command : {"BCopy", "BSave", "BSend", "BPreview"})
            EXPECT_NE(form->findChild<QWidget*>(command), nullptr) << command;
        // The next mode opens with no size stored either.
        form->RememberSize = false;
    }
    Report(faults);
}

// The tools page fits the sheet's width: its buttons are in sight without scrolling across.
TEST_F(EditorRoom, TheToolsPageTakesTheSheetsWidth)
{
    CreateChartSeries(&owner, chart, TLineSeries::StaticClass(), nullptr)->FillSampleValues(0);
    auto form = Open();
    EnterSheet(*form, "Tools");
    QWidget* down = ShownControl(*form, "BMoveDown");
    ASSERT_NE(down, nullptr);
    for (const QScrollArea* area : form->TreeClient()->findChildren<QScrollArea*>()) {
        if (!area->isVisible() || !area->isAncestorOf(down)) continue;
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << area->objectName().toStdString();
    }
    ExpectInSight(*form, down);
    std::set<std::string> faults;
    KeepSize(*form, "Tools", faults);
    Report(faults);
}

// The Animations page opens with its list buttons in sight, with no group (the list alone) and
// with one (its player, animations and editor beside): they once lay under lists that stretched
// into the room the page keeps, reached only by scrolling down.
TEST_F(EditorRoom, TheAnimationsPageShowsItsListButtonsWhenItOpens)
{
    struct TCase {
        const char* Name;
        const char* Chart;
        std::vector<const char*> Buttons;
    };
    // In this order: the chart has no group until the second case loads one.
    const std::vector<TCase> cases{
        {"no group", nullptr, {"BAdd", "BDelete", "BRename"}},
        {"a group",
         "object Chart1: TChart\n"
         "  object Player1: TDuvAnimationTool\n"
         "    object Slide: TTransformAnimation\n"
         "    end\n"
         "  end\n"
         "end\n",
         {"BAdd", "BDelete", "BRename", "SBAddItem", "BDeleteItem"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Chart) {
            TMemoryStream text(c.Chart);
            LoadChartFromStream(*chart, text);
        }
        ASSERT_EQ(chart->Animations()->Count(), c.Chart ? 1 : 0);
        auto form = Open();
        EnterSheet(*form, "Animations");
        for (const char* name : c.Buttons) {
            const QWidget* button = ShownControl(*form, name);
            ASSERT_NE(button, nullptr) << name;
            ExpectInSight(*form, button);
        }
        std::set<std::string> faults;
        KeepSize(*form, std::string("Animations with ") + c.Name, faults);
        Report(faults);
    }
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
