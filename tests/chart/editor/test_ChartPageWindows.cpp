// The Panel, 3D, Paging, Walls, Titles and Legend pages inside the chart editor, on every tab and sub-tab:
// every control has its names, every caption fits its control, nothing of a page is cut off by
// the editor's sheet, and the editor fits a 1366 x 768 screen. With QB_EDITOR_SHOTS naming a
// folder, a picture of the editor at each tab is written there (scripts/editor_shots.sh runs
// this under Xvfb for a person to look at).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <functional>

#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvEdi3D.h"
#include "chart/editor/DuvEdiLege.h"
#include "chart/editor/DuvEdiPage.h"
#include "chart/editor/DuvEdiPane.h"
#include "chart/editor/DuvEdiTitl.h"
#include "chart/editor/DuvEdiWall.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/ChartLegend.h"
#include "support/WindowChecks.h"

namespace {

class ChartPageWindows : public editortest::ChartEditorFixture {
protected:
    ChartPageWindows()
    {
        chart->SetBounds(0, 0, 500, 320);
        chart->Title()->Lines().SetText("Survey heights");
        chart->Title()->LinesChanged();
        AddLine("Heights", 6);
    }
};

bool InsideScrollArea(QWidget* widget, QWidget* page)
{
    for (QWidget* above = widget->parentWidget(); above && above != page; above = above->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(above)) return true;
    return false;
}

// What the user sees of the editor now: names, caption fits, the page inside its sheet.
void CheckShown(TChartEditForm& form, QWidget* sheet, TDuvEditorForm* page, const std::string& where)
{
    SCOPED_TRACE(where);
    QApplication::processEvents();
    std::vector<std::string> faults;
    int controls = 0;
    qbtest::AppendAccessibilityFaults(&form, faults, controls);
    for (const std::string& fault : qbtest::LayoutFaults(&form)) faults.push_back(fault);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
    const QSize frame = form.frameGeometry().size();
    EXPECT_LE(frame.width(), 1366);
    EXPECT_LE(frame.height(), 768);
    EXPECT_TRUE(QRect(QPoint(), ScrolledHost(sheet)->size()).contains(page->geometry()))
        << "the page fills what it scrolls in inside its sheet";
    for (QWidget* child : page->findChildren<QWidget*>()) {
        if (!child->isVisible() || InsideScrollArea(child, page)) continue;
        const QRect shown(child->mapTo(page, QPoint()), child->size());
        EXPECT_TRUE(page->rect().contains(shown)) << qbtest::Describe(child) << " is cut off";
    }
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    if (shots.isEmpty()) return;
    QDir().mkpath(shots);
    QString file = QString::fromStdString(where).toLower();
    file.replace(' ', '_').replace('/', '-').remove('&');
    form.grab().save(shots + "/" + file + ".png");
}

// Every visible tab of every page control of the page, depth first.
void WalkTabs(TChartEditForm& form, QWidget* sheet, TDuvEditorForm* page, QTabWidget* pages, const std::string& where)
{
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i)) continue;
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        const std::string here = where + " / " + pages->tabText(i).toStdString();
        CheckShown(form, sheet, page, here);
        for (QTabWidget* inner : pages->widget(i)->findChildren<QTabWidget*>())
            if (inner->isVisible() && inner->parentWidget() && inner->window() == &form)
                WalkTabs(form, sheet, page, inner, here);
    }
}

TEST_F(ChartPageWindows, EveryTabOfTheSixPagesInsideTheEditor)
{
    const struct {
        const char* name;
        TChartEditorTab tab;
        QWidget* TChartEditForm::*sheet;
        std::function<bool(TDuvEditorForm*)> isPage;
    } cases[] = {
        {"panel", cetPanel, &TChartEditForm::TabPanel, [](TDuvEditorForm* f) { return dynamic_cast<TFormDuvPanel*>(f); }},
        {"3d", cet3D, &TChartEditForm::Tab3D, [](TDuvEditorForm* f) { return dynamic_cast<TFormDuv3D*>(f); }},
        {"paging", cetPaging, &TChartEditForm::TabPaging, [](TDuvEditorForm* f) { return dynamic_cast<TFormDuvPage*>(f); }},
        {"walls", cetWalls, &TChartEditForm::TabWalls, [](TDuvEditorForm* f) { return dynamic_cast<TFormDuvWall*>(f); }},
        {"titles", cetTitles, &TChartEditForm::TabTitle, [](TDuvEditorForm* f) { return dynamic_cast<TFormDuvTitle*>(f); }},
        {"legend", cetLegend, &TChartEditForm::TabLegend, [](TDuvEditorForm* f) { return dynamic_cast<TFormDuvLegend*>(f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = Open([&](TChartEditForm& f) { f.DefaultTab = c.tab; });
        QWidget* sheet = (*form).*c.sheet;
        TDuvEditorForm* page = form->PageForm(sheet);
        ASSERT_TRUE(c.isPage(page)) << "the page registered under the name the editor asks for";
        EXPECT_EQ(page->Tag(), c.tab == cetWalls    ? static_cast<TPersistent*>(chart->LeftWall())
                               : c.tab == cetTitles ? static_cast<TPersistent*>(chart->Title())
                               : c.tab == cetLegend ? static_cast<TPersistent*>(chart->Legend())
                                                    : static_cast<TPersistent*>(chart));
        CheckShown(*form, sheet, page, c.name);
        for (QTabWidget* pages : page->findChildren<QTabWidget*>())
            if (pages->parentWidget() == page || pages->parentWidget()->parentWidget() == page)
                WalkTabs(*form, sheet, page, pages, c.name);
        // Walls: every wall, since the shape pages differ between them.
        if (auto* walls = dynamic_cast<TFormDuvWall*>(page))
            for (int wall = 1; wall < 4; ++wall) {
                walls->TabControl1->setCurrentIndex(wall);
                WalkTabs(*form, sheet, page, walls->PageControl1,
                         std::string(c.name) + " " + walls->TabControl1->tabText(wall).toStdString());
            }
    }
}

}  // namespace
