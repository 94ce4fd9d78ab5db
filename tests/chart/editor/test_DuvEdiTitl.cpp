/*
 * Drives the titles page of the chart editor against a real chart, checking both what a control
 * writes to a title and what state the page then shows. The fixture embeds the page in a small
 * host widget. The combo box decides which title the shared controls edit, so a test selects a
 * title first and clicks or types afterwards. Enabling that depends on the title's own
 * announcement is checked after the event loop has run. The last test opens the whole editor form
 * instead and looks at which widgets were kept out of translation.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

#include "chart/editor/DuvEdiTitl.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/support_TestSeries.h"
#include "platform/core/StringList.h"

namespace {

class TitlesPage : public editortest::ChartEditorFixture {
protected:
    TFormDuvTitle* Show(TChartTitle* title)
    {
        // A second call replaces the host and destroys the former one, so a page pointer from an
        // earlier call must not be used after it.
        host = std::make_unique<QWidget>();
        host->resize(402, 235);
        TFormDuvTitle* page = TDuvEditorForm::Embed<TFormDuvTitle>(title, host.get());
        host->show();
        return page;
    }
    // Being a member of the derived fixture, the host is destroyed before the members of the base
    // fixture.
    std::unique_ptr<QWidget> host;
};

TEST_F(TitlesPage, TheListPicksTheTitleThatEveryControlEdits)
{
    TFormDuvTitle* page = Show(chart->Title());
    EXPECT_EQ(page->PageControl1->currentWidget(), page->TextEditor()->TabText);
    const struct {
        const char* name;
        TChartTitle* title;
    } cases[] = {{"Title", chart->Title()}, {"SubTitle", chart->SubTitle()}, {"SubFoot", chart->SubFoot()},
                 {"Foot", chart->Foot()}};
    for (int index = 0; index < 4; ++index) {
        const auto& c = cases[index];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(page->CBTitles->itemText(index), c.name);
        EXPECT_EQ(TitleOfIndex(*chart, index), c.title);
        EXPECT_EQ(IndexOfTitle(*chart, c.title), index);
        page->CBTitles->setCurrentIndex(index);
        EXPECT_EQ(page->Title(), c.title);
        // The old value is read first because the click toggles the box: the expectation is the
        // opposite of whatever the title started with.
        const bool adjust = c.title->AdjustFrame();
        page->Built().Get<QCheckBox>("CBAdjustFrame")->click();
        EXPECT_EQ(c.title->AdjustFrame(), !adjust);
        page->TextMemo()->setPlainText(QString(c.name) + "\nsecond line");
        ASSERT_EQ(c.title->Lines().Count(), 2);
        EXPECT_EQ(c.title->Lines()[0], c.name);
        EXPECT_EQ(c.title->Lines()[1], "second line");
    }
    // By now the memo has been rewritten for three other titles, so this fails if switching the
    // list carried text back into the first title.
    EXPECT_EQ(chart->Title()->Lines()[0], "Title") << "each title kept its own text";
    // A title that matches none of the first three falls through to index 3, and null takes the
    // same path.
    EXPECT_EQ(IndexOfTitle(*chart, nullptr), 3) << "none of the first three is the foot";
}

TEST_F(TitlesPage, CustomPositionSwapsTheMarginForLeftAndTop)
{
    TFormDuvTitle* page = Show(chart->SubFoot());
    page->PageControl1->setCurrentWidget(page->TabPosition);
    EXPECT_FALSE(page->SELeft->isEnabled());
    EXPECT_FALSE(page->SETop->isEnabled());
    EXPECT_TRUE(page->Built().Get<QSpinBox>("SEVertMargin")->isEnabled());
    page->Built().Get<QSpinBox>("SEVertMargin")->setValue(12);
    EXPECT_EQ(chart->SubFoot()->VertMargin(), 12);

    page->CBCustom->click();
    QApplication::processEvents();  // the margin follows the place the title announces
    EXPECT_TRUE(chart->SubFoot()->CustomPosition());
    EXPECT_TRUE(page->SELeft->isEnabled());
    EXPECT_TRUE(page->SETop->isEnabled());
    EXPECT_FALSE(page->Built().Get<QSpinBox>("SEVertMargin")->isEnabled());
    page->SELeft->setValue(40);
    page->SETop->setValue(-15);
    EXPECT_EQ(chart->SubFoot()->Left(), 40);
    EXPECT_EQ(chart->SubFoot()->Top(), -15);

    page->CBCustom->click();
    QApplication::processEvents();
    EXPECT_FALSE(chart->SubFoot()->CustomPosition());
    EXPECT_FALSE(page->SELeft->isEnabled());
    EXPECT_TRUE(page->Built().Get<QSpinBox>("SEVertMargin")->isEnabled());
}

TEST_F(TitlesPage, LeftAndTopWriteOnlyWhatDiffersFromTheTitle)
{
    enginetest::TCountingWindow window;
    chart->SetWindow(&window);
    chart->Title()->SetCustomPosition(true);
    chart->Title()->SetLeft(10);
    TFormDuvTitle* page = Show(chart->Title());
    // The title moved elsewhere (dragged by the mouse) while the page still shows 10.
    chart->Title()->SetLeft(50);
    // Counted after the direct SetLeft(50), so a repaint caused by that move is not charged to the
    // spin box.
    const int before = window.Repaints;
    // The box goes from 10 to 50 and so does signal a change, but the title is already at 50 and
    // nothing is written. The next value, 55, differs from the title and must repaint.
    page->SELeft->setValue(50);
    EXPECT_EQ(window.Repaints, before) << "the title already stands there";
    page->SELeft->setValue(55);
    EXPECT_EQ(chart->Title()->Left(), 55);
    EXPECT_GT(window.Repaints, before);
    // The counting window is a local of this test while the chart belongs to the fixture, so it is
    // detached before it goes out of scope.
    chart->SetWindow(nullptr);
}

}  // namespace

namespace {

// The title list is translated once, when the page is made (before it holds any user text);
// every later translation leaves the user's lines and the translated list alone.
TEST_F(TitlesPage, TheEditorLeavesTheTextAndTheTitleListUntranslated)
{
    editortest::TRecordingTranslation services;
    TScopedChartEditorServices installed(services);
    auto form = Open([](TChartEditForm& f) { f.DefaultTab = cetTitles; });
    auto* page = dynamic_cast<TFormDuvTitle*>(form->PageForm(form->TabTitle));
    ASSERT_NE(page, nullptr);
    std::vector<std::vector<QWidget*>> translations;
    for (const auto& t : services.Translated)
        if (t.Form == page) translations.push_back(t.Excluded);
    ASSERT_GE(translations.size(), 2u);
    // Starts at 1 because the first translation is the one that does cover the list. The assertion
    // above guarantees at least one later translation, so the loop cannot pass by being empty.
    for (std::size_t i = 1; i < translations.size(); ++i) {
        SCOPED_TRACE(i);
        for (QWidget* kept : {static_cast<QWidget*>(page->TextMemo()), static_cast<QWidget*>(page->CBTitles)})
            EXPECT_NE(std::find(translations[i].begin(), translations[i].end(), kept), translations[i].end());
    }
}

}  // namespace
