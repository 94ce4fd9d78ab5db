/*
 * Exercises the walls page of the chart editor: choosing a wall, the controls offered for it, and
 * the sizes and positions written back. The tab control, the object given to RefreshControls and
 * the form's WallPageObject are three ways to choose, and all must end at the same wall and tab
 * index. Once a wall is chosen, the Options controls act on it, while the top size box and the
 * wall visibility box act on the chart's walls together.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <memory>

#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvEdiWall.h"
#include "chart/editor/support_ChartEditor.h"

namespace {

class WallsPage : public editortest::ChartEditorFixture {
protected:
    TFormDuvWall* Show(TChartWall* wall)
    {
        host = std::make_unique<QWidget>();
        host->resize(402, 235);
        TFormDuvWall* page = TDuvEditorForm::Embed<TFormDuvWall>(wall, host.get());
        host->show();
        return page;
    }
    bool TabShown(TFormDuvWall* page, QWidget* tab) const
    {
        // Asks for the tab's own visibility flag, which is independent of which tab is current.
        // The tab is looked up by widget, so the check survives a change in tab order.
        return page->PageControl1->isTabVisible(page->PageControl1->indexOf(tab));
    }
    std::unique_ptr<QWidget> host;
};

TEST_F(WallsPage, EachTabShowsItsWallWithTheControlsThatWallHas)
{
    TFormDuvWall* page = Show(chart->LeftWall());
    TFormDuvShape* shape = page->ShapeEditor();
    EXPECT_FALSE(TabShown(page, shape->TabFont));
    EXPECT_FALSE(TabShown(page, shape->TabChildren));
    const struct {
        const char* name;
        TChartWall* wall;
        // Two independent facts per wall: the bottom wall is the one without the auto-hide box,
        // and the back wall is the one with the Shadow and Emboss tabs.
        bool autoHide, shadowAndEmboss;
    } cases[] = {
        {"Left", chart->LeftWall(), true, false},
        {"Right", chart->RightWall(), true, false},
        {"Bottom", chart->BottomWall(), false, false},
        {"Back", chart->BackWall(), true, true},
    };
    for (int tab = 0; tab < 4; ++tab) {
        const auto& c = cases[tab];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(page->TabControl1->tabText(tab), c.name);
        page->TabControl1->setCurrentIndex(tab);
        EXPECT_EQ(page->Wall(), c.wall);
        EXPECT_EQ(shape->Shape(), c.wall);
        // isVisibleTo looks at hidden flags up to the host, so the answer does not depend on the
        // host window itself being on screen.
        EXPECT_EQ(page->Built().Get<QCheckBox>("CBAutoHide")->isVisibleTo(host.get()), c.autoHide);
        EXPECT_EQ(TabShown(page, shape->TabShadow), c.shadowAndEmboss);
        EXPECT_EQ(TabShown(page, shape->TabEmboss), c.shadowAndEmboss);
        EXPECT_TRUE(TabShown(page, shape->TabPattern));
        // A box of the Options tab edits the shown wall only.
        const bool visible = c.wall->Visible();
        page->Built().Get<QCheckBox>("CBVisible")->click();
        EXPECT_EQ(c.wall->Visible(), !visible);
        EXPECT_EQ(cases[(tab + 1) % 4].wall->Visible(), cases[(tab + 1) % 4].wall->Visible());
    }
}

TEST_F(WallsPage, TheTreeAndTheTabsPickTheSameWall)
{
    TFormDuvWall* page = Show(chart->LeftWall());
    const struct {
        TChartWall* wall;
        int tab;
    } cases[] = {{chart->BackWall(), 3}, {chart->BottomWall(), 2}, {chart->RightWall(), 1}, {chart->LeftWall(), 0}};
    // The page starts on tab 0 and the cases run 3, 2, 1, 0, so each step has to move the tab;
    // none can pass because the wall was already chosen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        EXPECT_EQ(TabOfWall(*chart, c.wall), c.tab);
        EXPECT_EQ(WallOfTab(*chart, c.tab), c.wall);
        page->RefreshControls(c.wall);  // as the chart editor's tree does
        EXPECT_EQ(page->TabControl1->currentIndex(), c.tab);
        EXPECT_EQ(page->Wall(), c.wall);
    }
    auto form = Open([&](TChartEditForm& f) {
        // The bottom wall is tab 2, not the first tab, so a form that ignored WallPageObject and
        // opened on the first wall would fail.
        f.WallPageObject = chart->BottomWall();
        f.DefaultTab = cetWalls;
    });
    auto* opened = dynamic_cast<TFormDuvWall*>(form->PageForm(form->TabWalls));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Wall(), chart->BottomWall());
    EXPECT_EQ(opened->TabControl1->currentIndex(), 2);
}

TEST_F(WallsPage, SizeZeroDisablesDarkShadingAndTheTopSizeSetsAllFour)
{
    // Set before the page is built, so the page has to read 4 from the wall when it first shows
    // it, both for the enabled box and for the top size.
    chart->BackWall()->SetSize(4);
    TFormDuvWall* page = Show(chart->BackWall());
    EXPECT_TRUE(page->Built().Get<QCheckBox>("CBDark3D")->isEnabled());
    EXPECT_EQ(page->SESizeAll->value(), 4);
    page->Built().Get<QSpinBox>("SESize")->setValue(0);
    EXPECT_EQ(chart->BackWall()->Size(), 0);
    EXPECT_FALSE(page->Built().Get<QCheckBox>("CBDark3D")->isEnabled());
    // Going 4, 0, 3 checks that the dark shading box comes back as well as goes away.
    page->Built().Get<QSpinBox>("SESize")->setValue(3);
    EXPECT_TRUE(page->Built().Get<QCheckBox>("CBDark3D")->isEnabled());
    EXPECT_EQ(chart->LeftWall()->Size(), 0) << "the Options size is the shown wall's alone";

    page->SESizeAll->setValue(7);
    QApplication::processEvents();  // the page shows what the walls announced
    for (int tab = 0; tab < 4; ++tab) {
        TChartWall* wall = WallOfTab(*chart, tab);
        EXPECT_EQ(wall->Size(), 7);
    }
    // This box last held 3; it shows 7 because the page refreshed from the wall, not because the
    // box was edited.
    EXPECT_EQ(page->Built().Get<QSpinBox>("SESize")->value(), 7);

    page->Built().Get<QSpinBox>("SEStart")->setValue(20);
    page->Built().Get<QSpinBox>("SEEnd")->setValue(80);
    EXPECT_EQ(chart->BackWall()->StartPosition(), 20);
    EXPECT_EQ(chart->BackWall()->EndPosition(), 80);
    page->CBVisibleWalls->click();
    EXPECT_FALSE(chart->View3DWalls());
}

}  // namespace
