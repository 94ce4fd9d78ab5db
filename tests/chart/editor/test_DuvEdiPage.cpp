/*
 * Checks the editor page that splits a chart's points into pages and numbers them. A test puts
 * data or a tool class in place, shows the page on the fixture's chart, drives the controls as a
 * user would, and then reads both the controls and the chart's Pages(), Legend() and Tools(). The
 * page-number tool is found through the class registry, so the tests that depend on it first fix
 * whether that class is registered and put the registry back afterwards.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "chart/editor/DuvEdiGene.h"
#include "chart/editor/DuvEdiPage.h"
#include "chart/editor/DuvToolsGallery.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/editor/support_EditorDialogs.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ClassRegistry.h"

namespace {

// Stands for the tools library's page-number tool, which the page finds by this class name.
class TPageNumTool : public TDuvCustomTool {
    QB_CLASS(TPageNumTool, TDuvCustomTool)
public:
    explicit TPageNumTool(TComponent* owner = nullptr) : TDuvCustomTool(owner) {}
};

class TOtherTool : public TDuvCustomTool {
    QB_CLASS(TOtherTool, TDuvCustomTool)
public:
    explicit TOtherTool(TComponent* owner = nullptr) : TDuvCustomTool(owner) {}
};

// The page-number tool class registered, as the tools library registers it, or not, for one test.
class TScopedPageNumClass {
public:
    // before_ is initialised ahead of the constructor body, so it holds what the registry had
    // before this object changed it.
    explicit TScopedPageNumClass(bool registered) : before_(PageNumToolClass()) { Register(registered); }
    // before_ serves as a yes or no here: non-null registers TPageNumTool again, null takes it
    // out.
    ~TScopedPageNumClass() { Register(before_ != nullptr); }

private:
    static void Register(bool registered)
    {
        if (registered)
            RegisterClass(TPageNumTool::StaticClass());
        else
            UnregisterClass(TPageNumTool::StaticClass());
    }
    const TClassInfo* before_;
};

class PagingPage : public editortest::ChartEditorFixture {
protected:
    // The page comes back as a raw pointer into host, so it is good only while host lives. A
    // second call replaces host and with it the earlier page.
    TFormDuvPage* Show()
    {
        host = std::make_unique<QWidget>();
        host->resize(402, 235);
        TFormDuvPage* page = TDuvEditorForm::Embed<TFormDuvPage>(chart, host.get());
        host->show();
        return page;
    }
    std::unique_ptr<QWidget> host;
};

// With 25 points a limit of 10 gives 3 pages, the last with 5 points, and a limit of 7 gives 4
// pages, since three full ones hold only 21. A limit of 0, typed or from an empty edit, means no
// paging and so one page.
TEST_F(PagingPage, PointsPerPageAndNoPagesFollowEachOther)
{
    AddLine("Line", 25);
    TFormDuvPage* page = Show();
    EXPECT_TRUE(page->CBNoPages->isChecked());
    // Without a limit the box is checked and disabled, because it can only take a limit away, not
    // set one.
    EXPECT_FALSE(page->CBNoPages->isEnabled());
    const struct {
        const char* typed;
        int points;
        bool noPages;
        const char* label;
    } cases[] = {
        {"10", 10, false, "Page 1 of 3"},
        {"0", 0, true, "Page 1 of 1"},
        {"7", 7, false, "Page 1 of 4"},
        {"", 0, true, "Page 1 of 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        page->EPointsPerPage->setText(c.typed);
        // setText does not emit editingFinished, so the test emits the signal that leaving the
        // edit would send.
        emit page->EPointsPerPage->editingFinished();  // left, or Enter
        EXPECT_EQ(chart->Pages()->MaxPointsPerPage(), c.points);
        EXPECT_EQ(page->CBNoPages->isChecked(), c.noPages);
        EXPECT_EQ(page->CBNoPages->isEnabled(), !c.noPages);
        EXPECT_EQ(page->LPage->text().toStdString(), c.label);
    }
    // The last row left paging off and the box disabled, and click() does nothing on a disabled
    // box, so a limit is set again first.
    page->EPointsPerPage->setText("10");
    emit page->EPointsPerPage->editingFinished();
    page->CBNoPages->click();
    EXPECT_EQ(chart->Pages()->MaxPointsPerPage(), 0);
    EXPECT_EQ(page->EPointsPerPage->text(), "0");
}

TEST_F(PagingPage, TheBoxesEditThePagesAndTheLegend)
{
    TFormDuvPage* page = Show();
    // The getters are closures rather than stored values, so they can be asked again after the
    // click.
    const struct {
        QCheckBox* box;
        std::function<bool()> value;
    } cases[] = {
        {page->Built().Get<QCheckBox>("CBScaleLast"), [&] { return chart->Pages()->ScaleLastPage(); }},
        {page->Built().Get<QCheckBox>("CBCurrentLegend"), [&] { return chart->Legend()->CurrentPage(); }},
        {page->Built().Get<QCheckBox>("CBAutoScale"), [&] { return chart->Pages()->AutoScale(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->text().toStdString());
        EXPECT_EQ(c.box->isChecked(), c.value());
        // Comparing with the value before the click keeps the test free of what the defaults are.
        const bool before = c.value();
        c.box->click();
        EXPECT_EQ(c.value(), !before);
    }
}

TEST_F(PagingPage, TheNavigatorLabelFollowsThePage)
{
    AddLine("Line", 25);
    chart->Pages()->SetMaxPointsPerPage(10);
    TFormDuvPage* page = Show();
    EXPECT_EQ(page->LPage->text(), "Page 1 of 3");
    // The clicks build on each other, 1, 2, 3, 2, 1, 3, so rows cannot be moved without changing
    // the labels expected.
    const struct {
        TDuvNavigateBtn button;
        const char* label;
    } clicks[] = {{TDuvNavigateBtn::nbNext, "Page 2 of 3"},
                  {TDuvNavigateBtn::nbNext, "Page 3 of 3"},
                  {TDuvNavigateBtn::nbPrior, "Page 2 of 3"},
                  {TDuvNavigateBtn::nbFirst, "Page 1 of 3"},
                  {TDuvNavigateBtn::nbLast, "Page 3 of 3"}};
    for (const auto& c : clicks) {
        page->Navigator->Button(c.button)->click();
        EXPECT_EQ(page->LPage->text().toStdString(), c.label);
    }
    // Current() counts from 1: the closing nbLast click leaves it at 3, not 2.
    EXPECT_EQ(chart->Pages()->Current(), 3);
    EXPECT_EQ(PageOfText(2, 5), "Page 2 of 5");
}

TEST_F(PagingPage, WithoutAPageNumberClassThePageOffersNone)
{
    const TScopedPageNumClass none(false);
    TFormDuvPage* page = Show();
    // isVisibleTo(host) tells whether the control would show along with host, so the answer does
    // not depend on the window system.
    EXPECT_FALSE(page->CBShowPageNum->isVisibleTo(host.get()));
    EXPECT_FALSE(page->BEdit->isVisibleTo(host.get()));
    // With no class registered the lookup answers null instead of making some other tool.
    EXPECT_EQ(FindOrCreatePageNumTool(chart), nullptr);
}

TEST_F(PagingPage, ShowPageNumberMakesTheToolOnceAndSwitchesIt)
{
    const TScopedPageNumClass toolClass(true);
    // A tool of another class is already on the chart, so finding the page-number tool has to go
    // by class and not by taking the first tool.
    auto* other = new TOtherTool(&owner);
    other->SetName("Other");
    chart->Tools()->AddTool(other);
    TFormDuvPage* page = Show();
    EXPECT_TRUE(page->CBShowPageNum->isVisibleTo(host.get()));
    EXPECT_TRUE(page->CBShowPageNum->isEnabled());
    EXPECT_FALSE(page->CBShowPageNum->isChecked());
    EXPECT_TRUE(page->BEdit->isVisibleTo(host.get()));
    EXPECT_FALSE(page->BEdit->isEnabled());

    page->CBShowPageNum->click();
    TDuvCustomTool* tool = FindPageNumTool(chart);
    ASSERT_NE(tool, nullptr);
    // "Other" uses up no number, so the new tool gets the first one.
    EXPECT_EQ(tool->Name(), "ChartTool1");
    EXPECT_EQ(tool->Owner(), &owner);
    EXPECT_TRUE(tool->Active());
    EXPECT_EQ(chart->Tools()->Count(), 2);
    EXPECT_TRUE(page->BEdit->isEnabled());

    page->CBShowPageNum->click();
    EXPECT_FALSE(tool->Active());
    EXPECT_EQ(chart->Tools()->Count(), 2) << "the tool is switched, not made again";

    std::vector<TDuvCustomTool*> edited;
    TScriptedEditorDialogs dialogs;
    dialogs.ToolEditor = [&](QWidget*, TDuvCustomTool& t) { edited.push_back(&t); };
    {
        // The scripted dialogs are installed for this one click and taken out at the end of the
        // block.
        TScopedChartEditorServices installed(dialogs);
        page->BEdit->click();
    }
    EXPECT_EQ(edited, std::vector<TDuvCustomTool*>{tool});
}

TEST_F(PagingPage, TheNewToolTakesTheFirstFreeNameOfItsOwner)
{
    const TScopedPageNumClass toolClass(true);
    // A plain component holds the name, not a tool, so the search for a free name has to look at
    // everything the owner has.
    auto* taken = new TComponent(&owner);
    taken->SetName("ChartTool1");
    TDuvCustomTool* tool = FindOrCreatePageNumTool(chart);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Name(), "ChartTool2");
    EXPECT_EQ(FindOrCreatePageNumTool(chart), tool);

    // This chart has its own set of names: "ChartTool1" is free here although it is taken under
    // owner.
    TChart alone(nullptr);
    TDuvCustomTool* own = FindOrCreatePageNumTool(&alone);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Owner(), &alone) << "a chart without owner owns the tool itself";
    EXPECT_EQ(own->Name(), "ChartTool1");
}

}  // namespace
