// The series pages of the chart editor at the size it opens with (the tree beside the pages):
// the page of every gallery type, on each of its tabs, shows its controls whole or lets the user
// scroll to them, and the editor keeps its size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvLisB.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/widgets/support_EditorWalk.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series-ext/DuvOrgSeries.h"
#include "chart/series-ext/DuvTreeMapSeries.h"
#include "chart/series-ext/widgets/DuvGriEd.h"
#include "chart/series-ext/widgets/DuvOrgSeriesEditor.h"
#include "support/WindowChecks.h"

namespace {

using seriesexteditortest::EditorWalkFixture;

class SeriesPagesRoom : public EditorWalkFixture {
protected:
    // The tabs the shown part offers, each page control's in turn: two series pages with the
    // same editor and these tabs are the same page.
    static std::string TabSet(QWidget* part)
    {
        std::string set;
        for (QTabWidget* pages : part->findChildren<QTabWidget*>()) {
            set += "|" + pages->objectName().toStdString() + ":";
            for (int i = 0; i < pages->count(); ++i)
                if (pages->isTabVisible(i)) set += pages->tabText(i).toStdString() + ",";
        }
        return set;
    }
    // Each gallery type (with sub-styles, or only each class once) on one chart as the gallery
    // adds it, named by class and sub-style, with its first series.
    std::vector<std::pair<std::string, TChartSeries*>> ShowGalleryTypes(bool subStyles)
    {
        const TDuvSeriesTypes& types = GetGalleryTypeList();
        std::vector<std::pair<std::string, TChartSeries*>> shown;
        for (int t = 0; t < types.Count(); ++t) {
            const TDuvSeriesType& type = *types.TypeAt(t);
            if (!type.SeriesClass || type.FunctionClass || (type.SubIndex != 0 && !subStyles)) continue;
            const int before = chart->CountSeries();
            seriesexttest::ShowGalleryType(*chart, type);
            EXPECT_GT(chart->CountSeries(), before) << type.SeriesClass->Name();
            if (chart->CountSeries() == before) continue;
            shown.emplace_back(type.SeriesClass->Name() + " " + std::to_string(type.SubIndex),
                               dynamic_cast<TChartSeries*>(chart->GetSeries(before)));
        }
        return shown;
    }
    // The series' page after its node is chosen in the tree.
    static TFormDuvSeries* ShowSeriesPage(TChartEditForm& form, QTreeWidgetItem* node)
    {
        form.Tree->setCurrentItem(node);
        QApplication::processEvents();
        return dynamic_cast<TFormDuvSeries*>(form.SeriesPageForm());
    }
    // Each tab the page shows, made current in turn: visit(tab, where).
    template <class Visit>
    static void ForEachTab(TFormDuvSeries& page, const std::string& name, Visit&& visit)
    {
        for (int i = 0; i < page.PageSeries->count(); ++i) {
            if (!page.PageSeries->isTabVisible(i)) continue;
            page.PageSeries->setCurrentIndex(i);
            QApplication::processEvents();
            visit(page.PageSeries->widget(i), name + " / " + page.PageSeries->tabText(i).toStdString());
        }
    }
    // Each shown tab of the page controls in part, at every depth: visit(tab, where), then the
    // tabs inside it; then each page control shows its tab of before again. A tab of an editor
    // walked before is the same page: it is not walked again.
    template <class Visit>
    void WalkInnerTabs(QWidget* part, const std::string& where, Visit&& visit)
    {
        for (QTabWidget* pages : OuterPages(part)) {
            const int before = pages->currentIndex();
            for (int j = 0; j < pages->count(); ++j) {
                if (!pages->isTabVisible(j)) continue;
                pages->setCurrentIndex(j);
                QApplication::processEvents();
                if (WalkedBefore(pages, j)) continue;
                const std::string here = where + " / " + pages->tabText(j).toStdString();
                visit(pages->widget(j), here);
                WalkInnerTabs(pages->widget(j), here, visit);
            }
            pages->setCurrentIndex(before);
            QApplication::processEvents();
        }
    }
    // The page of each series shown, in turn, in form: visit(name, page).
    template <class Visit>
    static void ForEachSeriesPage(TChartEditForm& form, const std::vector<std::pair<std::string, TChartSeries*>>& shown,
                                  Visit&& visit)
    {
        std::map<TObject*, QTreeWidgetItem*> nodes = SeriesNodes(form);
        for (const auto& [name, series] : shown) {
            ASSERT_TRUE(series && nodes.count(series)) << name;
            TFormDuvSeries* page = ShowSeriesPage(form, nodes[series]);
            ASSERT_NE(page, nullptr) << name;
            visit(name, *page);
        }
    }
    // The series' nodes in the editor's tree.
    static std::map<TObject*, QTreeWidgetItem*> SeriesNodes(TChartEditForm& form)
    {
        std::map<TObject*, QTreeWidgetItem*> nodes;
        for (QTreeWidgetItem* node : Nodes(form, TChartEditForm::TTreeNodeKind::Series))
            nodes[TChartEditForm::TreeNodeObject(node)] = node;
        return nodes;
    }
    // A page that scrolls across must need it: reports where it does.
    static void ExpectNoBarAcross(TChartEditForm& form, const std::string& where, std::set<std::string>& faults)
    {
        auto* area = form.TreeClient()->findChild<QScrollArea*>("TabSeriesScroll");
        const int need = area->widget()->minimumWidth();
        if (area->horizontalScrollBar()->isVisible())
            faults.insert(where + ": scrolls across, " + std::to_string(need) + " wide in a sheet of " +
                          std::to_string(area->viewport()->width()));
    }
    // The room a tab of a series' page takes: it shows whole or scrolls, takes the sheet's width
    // when it fits (no horizontal bar, nothing under the vertical one), and keeps more only where
    // it needs it; then its inner tabs each shown, and the one shown before again.
    void ExpectRoomFollows(TChartEditForm& form, QWidget* tab, const std::string& where,
                           std::map<std::string, int>& widths, std::set<std::string>& faults)
    {
        KeepSize(form, where, faults);
        auto* area = form.TreeClient()->findChild<QScrollArea*>("TabSeriesScroll");
        ASSERT_NE(area, nullptr) << where;
        ExpectNoBarAcross(form, where, faults);
        const int width = area->widget()->width(), room = area->viewport()->width();
        widths[where] = width;
        if (width > room && !area->horizontalScrollBar()->isVisible())
            faults.insert(where + ": " + std::to_string(width - room) + " pixels under the vertical bar");
        if (width != room && area->horizontalScrollBar()->isVisible() == false)
            faults.insert(where + ": " + std::to_string(width) + " wide in a sheet of " + std::to_string(room));
        for (const std::string& fault : qbtest::CutControls(&form, tab)) faults.insert(where + ": " + fault);
        if (width > room) {
            // Room kept across must be needed: at the sheet's width something is cut.
            QWidget* host = area->widget();
            const QSize kept = host->minimumSize();
            host->setMinimumSize(0, kept.height());
            host->resize(room, host->height());
            if (qbtest::CutControls(&form, tab).empty())
                faults.insert(where + ": " + std::to_string(width) + " wide where " + std::to_string(room) + " shows it whole");
            host->setMinimumSize(kept);
            QApplication::processEvents();
        }
        // Its inner tabs shown, for the room they keep, then the one shown before again: some
        // choose a setting of the series (the colouring of the palette series), and the other
        // order is to find the series as this one did.
        std::vector<std::pair<QTabWidget*, int>> inner;
        for (QTabWidget* pages : tab->findChildren<QTabWidget*>())
            if (pages->isVisible()) inner.emplace_back(pages, pages->currentIndex());
        for (const auto& [pages, before] : inner) {
            for (int j = pages->count() - 1; j >= 0; --j) {
                pages->setCurrentIndex(j);
                QApplication::processEvents();
                ExpectNoBarAcross(form, where + " / " + pages->tabText(j).toStdString(), faults);
            }
            pages->setCurrentIndex(before);
            QApplication::processEvents();
        }
    }
    // The series page's scroll bars show where the page is, and it shows from its top when asked.
    static void ExpectBarsShowWhere(TChartEditForm& form, const std::string& where, bool atTop,
                                    std::set<std::string>& faults)
    {
        auto* area = form.TreeClient()->findChild<QScrollArea*>("TabSeriesScroll");
        ASSERT_NE(area, nullptr) << where;
        const QPoint at = area->widget()->pos();
        const int across = area->horizontalScrollBar()->value(), down = area->verticalScrollBar()->value();
        if (-at.x() != across || -at.y() != down)
            faults.insert(where + ": the page shows " + std::to_string(-at.x()) + "," + std::to_string(-at.y()) +
                          " where its bars say " + std::to_string(across) + "," + std::to_string(down));
        if (atTop && (down != 0 || across != 0)) faults.insert(where + ": opens scrolled to " + std::to_string(down));
    }

    // What one editor finds going through every series class's page in the gallery's order, on
    // each tab of it, for the tests that only look at those pages: the walk is made once for all.
    struct TGalleryWalk {
        bool Started = false, Ended = false;
        std::set<std::string> Room, Nested, Bars;
        std::map<std::string, int> Widths;
        int NestedTabs = 0;
    };
    // The walk, made by the first test that asks, on its chart (the series added after the
    // editor opened: its tree follows them); the gallery types it showed are then in shown_.
    const TGalleryWalk& GalleryWalk()
    {
        static TGalleryWalk walk;
        if (!walk.Started) {
            walk.Started = true;
            WalkGallery(walk);
        }
        EXPECT_TRUE(walk.Ended) << "the walk over the series pages stopped (see the first test that made it)";
        return walk;
    }
    std::vector<std::pair<std::string, TChartSeries*>> shown_;

private:
    void WalkGallery(TGalleryWalk& walk)
    {
        auto form = Open();
        shown_ = ShowGalleryTypes(false);
        EXPECT_GT(shown_.size(), 60u);
        ForEachSeriesPage(*form, shown_, [&](const std::string& name, TFormDuvSeries& page) {
            ExpectBarsShowWhere(*form, name, true, walk.Bars);
            ForEachTab(page, name, [&](QWidget* tab, const std::string& where) {
                ExpectBarsShowWhere(*form, where, true, walk.Bars);
                ExpectRoomFollows(*form, tab, where, walk.Widths, walk.Room);
                // Every tab nested in it, at any depth: each shows its controls whole with no bar
                // across (the editor growing for one only as far as it needs).
                WalkInnerTabs(tab, where, [&](QWidget* inner, const std::string& here) {
                    ++walk.NestedTabs;
                    KeepSize(*form, here, walk.Nested);
                    auto* area = form->TreeClient()->findChild<QScrollArea*>("TabSeriesScroll");
                    if (area && area->horizontalScrollBar()->isVisible())
                        walk.Nested.insert(here + ": scrolls across, " + std::to_string(area->widget()->minimumWidth()) +
                                           " wide in a sheet of " + std::to_string(area->viewport()->width()));
                    for (const std::string& fault : qbtest::CutControls(form.get(), inner))
                        walk.Nested.insert(here + ": " + fault);
                });
                // Scrolled to its end before the next tab or series shows.
                auto* area = form->TreeClient()->findChild<QScrollArea*>("TabSeriesScroll");
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
                QApplication::processEvents();
                ExpectBarsShowWhere(*form, where + " scrolled", false, walk.Bars);
            });
            page.PageSeries->setCurrentIndex(0);
            QApplication::processEvents();
        });
        walk.Ended = !HasFatalFailure();
    }
};

// Each gallery type on one chart as the gallery adds it; one editor goes through the first
// series of each in its tree, and walks a page whose editor and tabs it has not walked yet.
TEST_F(SeriesPagesRoom, EverySeriesPageShowsItsControlsOrScrollsToThem)
{
    const std::vector<std::pair<std::string, TChartSeries*>> shown = ShowGalleryTypes(true);
    EXPECT_GT(shown.size(), 50u);
    auto form = Open();
    ASSERT_TRUE(form->TreeActive());
    std::map<TObject*, QTreeWidgetItem*> nodes = SeriesNodes(*form);
    std::set<std::string> faults, kinds;
    for (const auto& [name, series] : shown) {
        ASSERT_TRUE(series && nodes.count(series)) << name;
        form->Tree->setCurrentItem(nodes[series]);
        QApplication::processEvents();
        KeepSize(*form, name, faults);
        if (!kinds.insert(series->GetEditorClassName() + TabSet(form->TreeClient())).second) continue;
        WalkShown(*form, name, faults);
    }
    EXPECT_GT(kinds.size(), 20u);
    Report(faults, {});
}

// One editor shows every series class after the other, in the gallery's order and reversed: each
// tab of a series' page takes the room it needs, whatever tabs and inner tabs were shown before. It shows whole or scrolls, takes the sheet's
// width when it fits (no horizontal bar, nothing under the vertical one) and is as wide in both
// orders. (The gallery's order is the shared walk's; the reversed order an editor of its own.)
TEST_F(SeriesPagesRoom, TheRoomFollowsThePageShownInEitherOrder)
{
    const TGalleryWalk& walk = GalleryWalk();
    std::vector<std::pair<std::string, TChartSeries*>> shown = shown_.empty() ? ShowGalleryTypes(false) : shown_;
    EXPECT_GT(shown.size(), 60u);
    std::set<std::string> faults = walk.Room;
    std::map<std::string, int> reversed;
    std::reverse(shown.begin(), shown.end());
    {
        auto form = Open();
        ForEachSeriesPage(*form, shown, [&](const std::string& name, TFormDuvSeries& page) {
            ForEachTab(page, name, [&](QWidget* tab, const std::string& where) {
                ExpectRoomFollows(*form, tab, where, reversed, faults);
            });
            page.PageSeries->setCurrentIndex(0);
            QApplication::processEvents();
        });
    }
    for (const auto& [where, width] : walk.Widths)
        if (reversed.count(where) && reversed[where] != width)
            faults.insert(where + ": " + std::to_string(width) + " wide in the gallery's order, " +
                          std::to_string(reversed[where]) + " reversed");
    // The pie's and donut's combo boxes reach past their sheet by their arrow at the sheet's
    // width: the cut measure passes them by their natural size, the room shows the arrow.
    Report(faults, {{"TPieSeries 0 / Format", " shows it whole"},
                    {"TDonutSeries 0 / Donut", " shows it whole"}});
}

// One editor shows every series class after the other, and on each tab of its page every tab
// nested in it, at any depth: each shows its controls whole with no bar across (the editor
// growing for one only as far as it needs).
TEST_F(SeriesPagesRoom, EveryNestedTabShowsWholeAtAnyDepth)
{
    const TGalleryWalk& walk = GalleryWalk();
    EXPECT_GT(walk.NestedTabs, 100);
    Report(walk.Nested, {});
}

// One editor shows every series class after the other, each tab of its page scrolled to its end
// before the next tab or series shows: the series page's scroll bars show where the page is, at
// the top of the next one and wherever a scroll bar sets it.
TEST_F(SeriesPagesRoom, TheScrollBarsShowWhereThePageIs)
{
    Report(GalleryWalk().Bars, {});
}

// The Grid 3D page of a palette series that is no grid has no grid size panel: its colouring
// pages take that room and fit the sheet on each of them, with no bar to scroll across.
TEST_F(SeriesPagesRoom, TheColouringPagesTakeTheRoomOfAHiddenGridPanel)
{
    const std::vector<std::pair<std::string, TChartSeries*>> shown = ShowGalleryTypes(false);
    auto form = Open();
    std::map<TObject*, QTreeWidgetItem*> nodes = SeriesNodes(*form);
    std::set<std::string> faults;
    int walked = 0;
    for (const auto& [name, series] : shown) {
        TFormDuvSeries* page = ShowSeriesPage(*form, nodes[series]);
        ASSERT_NE(page, nullptr) << name;
        TGrid3DSeriesEditor* grid = nullptr;
        for (QWidget* w : page->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<TGrid3DSeriesEditor*>(w)) grid = found;
        if (!grid || !grid->PanelGrid->isHidden()) continue;
        ++walked;
        page->PageSeries->setCurrentWidget(grid->parentWidget());
        QApplication::processEvents();
        auto* area = form->TreeClient()->findChild<QScrollArea*>("TabSeriesScroll");
        for (int i = 0; i < grid->PageControl1->count(); ++i) {
            grid->PageControl1->setCurrentIndex(i);
            QApplication::processEvents();
            const std::string where = name + " / Grid 3D / " + grid->PageControl1->tabText(i).toStdString();
            if (area->horizontalScrollBar()->isVisible()) faults.insert(where + ": scrolls across");
            for (const std::string& fault : qbtest::CutControls(form.get(), grid)) faults.insert(where + ": " + fault);
        }
    }
    EXPECT_GT(walked, 3);
    Report(faults, {});
}

using SeriesListIcons = SeriesPagesRoom;

// The editor's series list at the default font: each registered class's picture lies in its row
// and in the picture column, and the row shows all of it.
TEST_F(SeriesListIcons, EveryTypesPictureShowsWholeInItsRow)
{
    const std::vector<std::pair<std::string, TChartSeries*>> shown = ShowGalleryTypes(false);
    EXPECT_GT(shown.size(), 60u);
    auto form = Open();
    form->Tree->setCurrentItem(Nodes(*form, TChartEditForm::TTreeNodeKind::Series).front()->parent());
    QApplication::processEvents();
    TChartListBox* list = form->LBSeries;
    ASSERT_TRUE(list->isVisible());
    ASSERT_GE(list->count(), static_cast<int>(shown.size()));
    for (int row = 0; row < list->count(); ++row) {
        TCustomChartSeries* series = list->SeriesAt(row);
        ASSERT_NE(series, nullptr);
        SCOPED_TRACE(series->ClassType().Name());
        list->scrollToItem(list->item(row));
        QApplication::processEvents();
        const QRect rowRect = list->visualItemRect(list->item(row));
        const QImage& picture = SeriesClassPicture(series->ClassType());
        ASSERT_FALSE(picture.isNull());
        const QRect icon(rowRect.left() + list->ColumnLeft(lcIcon), rowRect.top(), picture.width(), picture.height());
        EXPECT_TRUE(rowRect.contains(icon)) << picture.width() << "x" << picture.height() << " in a row of "
                                            << rowRect.height();
        EXPECT_LE(picture.width(), list->Column(lcIcon).Width);
        const QImage painted = list->viewport()->grab(icon).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(painted, picture.convertToFormat(QImage::Format_RGB32)) << "the row shows part of its picture";
    }
}

// An organisation or tree map series without nodes hides its item pages; the first node added
// through "+" shows them, and they show whole or scroll like the rest of the page.
TEST_F(SeriesPagesRoom, ItemPagesShownByTheFirstNodeShowWholeOrScroll)
{
    for (const TClassInfo* type : {&TTreeMapSeries::StaticClass(), &TOrgSeries::StaticClass()})
        seriesexttest::ShowGalleryType(*chart, *GetGalleryTypeList().FindSeriesType(type, 0));
    for (int i = 0; i < chart->CountSeries(); ++i) dynamic_cast<TChartSeries*>(chart->GetSeries(i))->ClearPoints();
    auto form = Open();
    std::set<std::string> faults;
    for (QTreeWidgetItem* node : Nodes(*form, TChartEditForm::TTreeNodeKind::Series)) {
        form->Tree->setCurrentItem(node);
        QApplication::processEvents();
        auto* page = dynamic_cast<TFormDuvSeries*>(form->SeriesPageForm());
        ASSERT_NE(page, nullptr);
        page->PageSeries->setCurrentWidget(page->TheTabSheet);
        QApplication::processEvents();
        TOrgSeriesEditor* editor = nullptr;
        for (QWidget* w : form->TreeClient()->findChildren<QWidget*>())
            if (auto* shown = dynamic_cast<TOrgSeriesEditor*>(w); shown && shown->isVisible()) editor = shown;
        ASSERT_NE(editor, nullptr) << node->text(0).toStdString();
        editor->PageControl1->setCurrentWidget(editor->TabNodes);
        QApplication::processEvents();
        ASSERT_FALSE(editor->PageItem->isVisible());
        editor->SBAdd->click();
        QApplication::processEvents();
        ASSERT_TRUE(editor->PageItem->isVisible());
        WalkShown(*form, node->text(0).toStdString() + " after its first node", faults);
    }
    Report(faults, {});
}

// An organisation or tree map item with its own format shows the shape editor's pages among its
// item pages, designed wider than the series page. Opened at a stored size too narrow for them,
// in tree and in tabs mode, the editor grows for them once, within its screen, so none scrolls
// across: wider after their first showing than before it, no wider after the second; shown again
// they keep the same room, and the width stored leaves the added room out, so the next opening
// has the size of the first.
TEST_F(SeriesPagesRoom, AnItemsOwnFormatPagesGrowTheEditorOnce)
{
    for (const TClassInfo* type : {&TOrgSeries::StaticClass(), &TTreeMapSeries::StaticClass()})
        seriesexttest::ShowGalleryType(*chart, *GetGalleryTypeList().FindSeriesType(type, 0));
    for (const bool tree : {true, false}) {
        SCOPED_TRACE(tree ? "tree mode" : "tabs mode");
        WriteEditorBool("TreeMode", tree);
        // The least size the editor takes: the pages ask for more.
        WriteEditorInteger("Width", 100);
        WriteEditorInteger("Height", 100);
        auto form = Open();
        const QSize opened = form->size();
        const int stored = form->WidthWithoutTree();
        int grown = 0;
        for (int s = 0; s < chart->CountSeries(); ++s) {
            auto* series = dynamic_cast<TChartSeries*>(chart->GetSeries(s));
            const std::string name = series->ClassType().Name();
            if (tree) {
                ShowSeriesPage(*form, SeriesNodes(*form)[series]);
            } else {
                form->LBSeries->SelectSeries(series);
                form->MainPage->setCurrentWidget(form->TabSeries);
                QApplication::processEvents();
            }
            auto* page = dynamic_cast<TFormDuvSeries*>(form->SeriesPageForm());
            ASSERT_NE(page, nullptr) << name;
            page->PageSeries->setCurrentWidget(page->TheTabSheet);
            QApplication::processEvents();
            TOrgSeriesEditor* editor = nullptr;
            for (QWidget* w : page->findChildren<QWidget*>())
                if (auto* shown = dynamic_cast<TOrgSeriesEditor*>(w); shown && shown->isVisible()) editor = shown;
            ASSERT_NE(editor, nullptr) << name;
            editor->PageControl1->setCurrentWidget(editor->TabNodes);
            editor->TreeNodes->setCurrentItem(editor->TreeNodes->topLevelItem(0));
            QApplication::processEvents();
            if (editor->CBDefault->isChecked()) editor->CBDefault->click();
            QApplication::processEvents();
            auto* area = form->TabSeries->findChild<QScrollArea*>("TabSeriesScroll");
            const int before = form->width();
            int kept[2] = {0, 0}, width[2] = {0, 0};
            for (int round = 0; round < 2; ++round) {
                for (int i = 0; i < editor->PageItem->count(); ++i) {
                    if (!editor->PageItem->isTabVisible(i)) continue;
                    editor->PageItem->setCurrentIndex(i);
                    QApplication::processEvents();
                    SCOPED_TRACE(name + " / " + editor->PageItem->tabText(i).toStdString());
                    EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << area->widget()->minimumWidth()
                                                                           << " wide in a sheet of "
                                                                           << area->viewport()->width();
                    const QRect screen = form->screen()->availableGeometry(), window = form->frameGeometry();
                    EXPECT_TRUE(screen.contains(window)) << window.x() << "," << window.y() << " " << window.width()
                                                         << "x" << window.height() << " on " << screen.width()
                                                         << "x" << screen.height();
                }
                kept[round] = area->widget()->minimumWidth();
                width[round] = form->width();
            }
            EXPECT_EQ(kept[1], kept[0]) << name << ": the pages shown again keep more room";
            EXPECT_EQ(width[1], width[0]) << name << ": the editor grew again for pages it showed before";
            if (width[0] > before) ++grown;
            EXPECT_GT(editor->PageItem->count(), 5) << name;
        }
        // The first item's pages grew it; the second's found the room made.
        EXPECT_EQ(grown, 1);
        EXPECT_GT(form->width(), opened.width());
        if (tree) {
            EXPECT_EQ(form->WidthWithoutTree(), stored);
        }
        form.reset();
        form = Open();
        EXPECT_EQ(form->size(), opened) << "the next opening";
    }
}

// A series page whose controls fit beside the tree takes the sheet's width, also with its
// vertical scroll bar shown: the colour swatch at its right follows that width, and the
// General and the bar's Options pages fit it, instead of making every page scroll across.
TEST_F(SeriesPagesRoom, APageThatFitsTakesTheSheetsWidth)
{
    for (const TClassInfo* type : {&TLineSeries::StaticClass(), &TBarSeries::StaticClass()})
        seriesexttest::ShowGalleryType(*chart, *GetGalleryTypeList().FindSeriesType(type, 0));
    auto form = Open();
    for (QTreeWidgetItem* node : Nodes(*form, TChartEditForm::TTreeNodeKind::Series)) {
        form->Tree->setCurrentItem(node);
        QApplication::processEvents();
        auto* area = form->TreeClient()->findChild<QScrollArea*>("TabSeriesScroll");
        auto* page = dynamic_cast<TFormDuvSeries*>(form->SeriesPageForm());
        ASSERT_TRUE(area && page);
        for (int i = 0; i < page->PageSeries->count(); ++i) {
            if (!page->PageSeries->isTabVisible(i)) continue;
            page->PageSeries->setCurrentIndex(i);
            QApplication::processEvents();
            SCOPED_TRACE(node->text(0).toStdString() + " / " + page->PageSeries->tabText(i).toStdString());
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
            EXPECT_LE(page->PaintBox1->mapTo(area->viewport(), QPoint(page->PaintBox1->width(), 0)).x(),
                      area->viewport()->width());
        }
    }
}

// The walk's measure: a group box, framed panel, page control or slider cut at its parent's edge
// is cut even where its natural size shows (a slider's handle goes to the ends of its track); one
// the user can scroll to, or a frame without a frame, is not.
TEST(WalkMeasure, AContainerCutAtItsParentsEdgeIsCut)
{
    enum TKind { Group, Panel, Pages, Bare, Slider };
    struct TCase {
        TKind Kind;
        QRect Place;
        bool Scrolled;
        bool Cut;
    };
    const TCase cases[] = {
        {Group, {100, 10, 150, 60}, false, true},  // past the right edge
        {Panel, {10, 50, 150, 100}, false, true},  // past the bottom
        {Pages, {100, 10, 150, 60}, false, true},
        {Group, {10, 10, 150, 60}, false, false},
        {Bare, {100, 10, 150, 60}, false, false},
        {Group, {100, 10, 150, 60}, true, false},
        {Slider, {100, 10, 110, 28}, false, true},  // 10 pixels of its track past the edge
        {Slider, {60, 10, 110, 28}, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Kind) + (c.Scrolled ? " scrolled" : ""));
        QWidget window;
        window.resize(200, 100);
        QWidget* parent = &window;
        if (c.Scrolled) {
            auto* area = new QScrollArea(&window);
            area->setGeometry(0, 0, 200, 100);
            parent = new QWidget;
            parent->resize(300, 200);
            area->setWidget(parent);
        }
        QWidget* container = nullptr;
        QWidget* inside = nullptr;
        if (c.Kind == Slider) {
            auto* slider = new QSlider(Qt::Horizontal, parent);
            slider->setObjectName("Container");
            slider->setGeometry(c.Place);
            window.show();
            QApplication::processEvents();
            EXPECT_EQ(qbtest::CutControls(&window).size(), c.Cut ? 1u : 0u);
            continue;
        }
        if (c.Kind == Pages) {
            auto* pages = new QTabWidget(parent);
            inside = new QWidget;
            pages->addTab(inside, "Page");
            container = pages;
        } else if (c.Kind == Group) {
            container = inside = new QGroupBox("Group", parent);
        } else {
            auto* frame = new QFrame(parent);
            frame->setFrameShape(c.Kind == Panel ? QFrame::Box : QFrame::NoFrame);
            container = inside = frame;
        }
        container->setObjectName("Container");
        container->setGeometry(c.Place);
        auto* shown = new QCheckBox("On", inside);
        shown->setObjectName("Shown");
        shown->move(8, 8);
        window.show();
        QApplication::processEvents();
        const std::vector<std::string> cut = qbtest::CutControls(&window);
        EXPECT_EQ(cut.size(), c.Cut ? 1u : 0u) << (cut.empty() ? "" : cut.front());
        for (const std::string& fault : cut) EXPECT_NE(fault.find("(Container)"), std::string::npos) << fault;
    }
}

}  // namespace
