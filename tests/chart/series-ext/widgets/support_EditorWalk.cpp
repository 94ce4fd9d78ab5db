/*
 * Walks the chart editor's pages and gathers layout faults as text in a set the caller owns.
 * WalkShown checks the part now shown, then hands its outermost page controls to WalkTabs, which
 * recurses into nested ones through OuterPages. Both call KeepSize before looking for faults, so a
 * form that resized itself is judged at the expected size. Open has to run first because it
 * records that size, and Report turns the collected set into test failures at the end.
 */
#include "chart/series-ext/widgets/support_EditorWalk.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>
#include <typeinfo>

#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvEditorForm.h"
#include "support/WindowChecks.h"

namespace seriesexteditortest {

namespace {

// The editor forms of its own a tab of a form holds (the ones in them not counted).
std::string FormsIn(QWidget* tab)
{
    std::string forms;
    for (QWidget* child : tab->findChildren<QWidget*>()) {
        const auto* form = dynamic_cast<const TDuvEditorForm*>(child);
        if (!form) continue;
        bool inner = false;
        // The climb ends at the first form found between child and tab, so a form embedded in
        // another one is left out and only the outermost are listed.
        for (QWidget* above = child->parentWidget(); above && above != tab && !inner; above = above->parentWidget())
            inner = dynamic_cast<const TDuvEditorForm*>(above) != nullptr;
        if (!inner) forms += std::string(typeid(*form).name()) + ",";
    }
    return forms;
}

// The editor grew for a series page wider than its sheet: just enough to show it with no bar
// across, or to its screen's width.
bool GrewForSeriesPage(TChartEditForm& form, QSize opened)
{
    auto* area = form.TabSeries->findChild<QScrollArea*>("TabSeriesScroll");
    if (!area || !area->isVisible() || form.height() != opened.height() || form.width() < opened.width()) return false;
    // With a sheet 700 wide, a page needing 700 grew the form by just enough. A page needing 900
    // passes only if the frame already spans the screen's available width, and one needing 600
    // means the form grew too far.
    const int kept = area->widget()->minimumWidth(), sheet = area->viewport()->width();
    const bool screenWide = form.frameGeometry().width() == form.screen()->availableGeometry().width();
    return kept == sheet || (kept > sheet && screenWide);
}

}  // namespace

std::vector<QTabWidget*> EditorWalkFixture::OuterPages(QWidget* part)
{
    std::vector<QTabWidget*> outer;
    for (QTabWidget* pages : part->findChildren<QTabWidget*>()) {
        bool inOther = false;
        // The climb stops below part without testing it, and page controls above part are not seen
        // either. That is why a control nested in the tab being walked still counts as outer
        // there.
        for (QWidget* above = pages->parentWidget(); above && above != part; above = above->parentWidget())
            inOther = inOther || qobject_cast<QTabWidget*>(above);
        if (pages->isVisible() && !inOther) outer.push_back(pages);
    }
    return outer;
}

std::unique_ptr<TChartEditForm> EditorWalkFixture::Open()
{
    auto form = std::make_unique<TChartEditForm>();
    form->SetChart(chart);
    form->show();
    QApplication::processEvents();
    // Taken after the events have run, so layout done while showing is part of the reference
    // KeepSize compares with.
    opened_ = form->size();
    return form;
}

void EditorWalkFixture::KeepSize(TChartEditForm& form, const std::string& where, std::set<std::string>& faults)
{
    QApplication::processEvents();
    if (form.size() == opened_) return;
    if (GrewForSeriesPage(form, opened_)) {
        // The wider size becomes the new reference, so later pages are not blamed for the same
        // growth.
        opened_ = form.size();
        return;
    }
    faults.insert(where + ": the editor changed its size by itself to " + std::to_string(form.width()) + "x" +
                  std::to_string(form.height()));
    // Going back to the reference size keeps one unwanted resize from being reported again on each
    // page that follows.
    form.resize(opened_);
    QApplication::processEvents();
}

// A tab of a form class, with the same forms in it, is walked once: it is the same page again.
bool EditorWalkFixture::WalkedBefore(QTabWidget* pages, int index)
{
    const TDuvEditorForm* owner = nullptr;
    for (QWidget* above = pages->parentWidget(); above && !owner; above = above->parentWidget())
        owner = dynamic_cast<const TDuvEditorForm*>(above);
    // Tabs that belong to the chart editor itself, or to no form, are walked each time.
    if (!owner || dynamic_cast<const TChartEditForm*>(owner)) return false;
    // The insert succeeds only for a new key, hence the negation. The set lives as long as the
    // fixture, so a tab seen under one tree node is skipped under the next.
    return !walkedTabs_.insert(std::string(typeid(*owner).name()) + "/" + pages->objectName().toStdString() + "/" +
                               pages->tabText(index).toStdString() + "/" + FormsIn(pages->widget(index)))
                .second;
}

void EditorWalkFixture::WalkTabs(TChartEditForm& form, QTabWidget* pages, const std::string& where,
                                 std::set<std::string>& faults)
{
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i)) continue;
        // The tab is shown before WalkedBefore looks at it, because the key lists the forms inside
        // and some are made only on the first visit. Showing it also makes its inner page controls
        // visible, which OuterPages requires.
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        if (WalkedBefore(pages, i)) continue;
        const std::string here = where + " / " + pages->tabText(i).toStdString();
        KeepSize(form, here, faults);
        for (const std::string& fault : qbtest::CutControls(&form, pages->widget(i))) faults.insert(here + ": " + fault);
        for (const std::string& fault : qbtest::UncaptionedSliders(&form, pages->widget(i))) faults.insert(here + ": " + fault);
        for (QTabWidget* inner : OuterPages(pages->widget(i))) WalkTabs(form, inner, here, faults);
    }
}

void EditorWalkFixture::WalkShown(TChartEditForm& form, const std::string& where, std::set<std::string>& faults)
{
    QApplication::processEvents();
    KeepSize(form, where, faults);
    for (const std::string& fault : qbtest::CutControls(&form)) faults.insert(where + ": " + fault);
    for (const std::string& fault : qbtest::UncaptionedSliders(&form, form.TreeClient())) faults.insert(where + ": " + fault);
    for (QTabWidget* pages : OuterPages(form.TreeClient())) WalkTabs(form, pages, where, faults);
}

std::vector<QTreeWidgetItem*> EditorWalkFixture::Nodes(TChartEditForm& form, TChartEditForm::TTreeNodeKind kind)
{
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(form.Tree); *it; ++it)
        if (TChartEditForm::TreeNodeKind(*it) == kind) nodes.push_back(*it);
    return nodes;
}

void EditorWalkFixture::Report(const std::set<std::string>& faults, const std::vector<TOpen>& open)
{
    const auto leftOpen = [&](const std::string& fault) {
        for (const TOpen& entry : open)
            if (fault.starts_with(entry.Page) && fault.find(entry.Fault) != std::string::npos) return true;
        return false;
    };
    int shown = 0, count = 0;
    for (const std::string& fault : faults) {
        if (leftOpen(fault)) continue;
        ++count;
        // Only the first 60 faults are printed, but counting goes on: 75 faults give 60 messages
        // and a final count of 75.
        if (++shown <= 60) ADD_FAILURE() << fault;
    }
    EXPECT_EQ(count, 0) << " faults";
}

}  // namespace seriesexteditortest
