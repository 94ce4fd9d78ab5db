// The box plot, funnel and donut editors offscreen: what each control writes, bad numbers, the
// tabs they add to the series page once and take with them, the pen pages made on their first
// visit, and every page's names and fit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvCircledEdit.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPieEdit.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/editor/support_SeriesEditors.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/DuvBoxPlot.h"
#include "chart/series-ext/DuvDonut.h"
#include "chart/series-ext/DuvFunnel.h"
#include "chart/series-ext/widgets/DuvBoxPlotEdit.h"
#include "chart/series-ext/widgets/DuvDonutEdit.h"
#include "chart/series-ext/widgets/DuvFunnelEdit.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/WindowChecks.h"

namespace {

using editortest::Change;
using seriesexteditortest::EditorFixture;

// Shared setup for the tests below. Open shows one editor as a window of its own, Page puts the
// editor inside the series page, where it can add tabs beside itself, and the scripted services
// answer the dialogs that the controls bring up.
class BoxFunnelDonutEditors : public EditorFixture {
protected:
    // The editor of series, shown alone (not in a series page).
    template <class E>
    std::unique_ptr<E> Open(TChartSeries* series)
    {
        // The series' saved state is taken before the editor exists. Filling controls from a
        // series can set off their change handlers, and comparing the two states catches such a
        // write back.
        const std::string before = Saved();
        auto editor = std::make_unique<E>();
        // The tag is how the editor is given its series. It is set before show, so the editor has
        // it by the time it first appears.
        editor->SetTag(series);
        editor->resize(420, 320);
        editor->show();
        // Runs the events that showing has queued, so that a write made by one of them also falls
        // before the comparison.
        QApplication::processEvents();
        EXPECT_EQ(Saved(), before) << "showing the editor wrote to the series";
        return editor;
    }
    // The chart editor's series page on series.
    std::unique_ptr<TFormDuvSeries> Page(TChartSeries* series)
    {
        auto page = std::make_unique<TFormDuvSeries>();
        page->resize(620, 460);
        page->show();
        page->SetEditedSeries(series);
        page->RefreshSeries();
        QApplication::processEvents();
        return page;
    }
    static int TabCount(QTabWidget* pages, const std::string& caption)
    {
        int count = 0;
        // Each comparison adds 0 or 1. Counting, rather than stopping at the first match, lets a
        // test tell a doubled tab (2) from a missing one (0).
        for (int i = 0; i < pages->count(); ++i) count += pages->tabText(i).toStdString() == caption;
        return count;
    }
    // Must stay declared before scope, which refers to it: members are destroyed in reverse order,
    // so scope ends while ui still exists.
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
};

TEST_F(BoxFunnelDonutEditors, BoxEditorTakesNumbersOnly)
{
    auto* box = Add<TBoxSeries>("Box1");
    box->SetPosition(2.5);
    auto editor = Open<TBoxSeriesEditor>(box);
    EXPECT_EQ(editor->EPos->text().toStdString(), "2.5");
    // The test sets no whisker length, so 1.5 is what a new box series starts with.
    EXPECT_EQ(editor->ELength->text().toStdString(), "1.5");
    Change(editor->EPos, "4");
    EXPECT_EQ(box->Position(), 4);
    Change(editor->ELength, "2.25");
    EXPECT_EQ(box->WhiskerLength(), 2.25);
    Change(editor->EPos, "");
    EXPECT_EQ(box->Position(), 4) << "an empty text is passed over";
    EXPECT_TRUE(ui.Log().empty());
    // The answer is queued before the change, because the message comes up while Change is still
    // running.
    ui.Push(TUiAnswer::Press(mrOk));
    Change(editor->ELength, "long");
    EXPECT_EQ(box->WhiskerLength(), 2.25);
    // Stops the test here if nothing was logged, since back() on an empty log is undefined.
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log().back().Text, "'long' is not a valid floating point value");
}

TEST_F(BoxFunnelDonutEditors, BoxEditorMakesItsPenPagesOnTheirFirstVisit)
{
    // The horizontal box series is opened in the same editor class as the upright one.
    auto* box = Add<THorizBoxSeries>("Box1");
    auto editor = Open<TBoxSeriesEditor>(box);
    auto* pages = editor->Built().Get<QTabWidget>("PageControl1");
    const struct {
        const char* Sheet;
        const TDuvPen* Pen;
    } tabs[] = {{"TabMedian", box->MedianPen()}, {"TabWhisker", box->WhiskerPen()}};
    for (const auto& t : tabs) {
        // In the second round this also shows that visiting TabMedian did not make the page of
        // TabWhisker.
        EXPECT_EQ(editor->SubEditor(t.Sheet), nullptr) << t.Sheet;
        pages->setCurrentWidget(editor->Built().Control(t.Sheet));
        TDuvEditorForm* made = editor->SubEditor(t.Sheet);
        ASSERT_NE(made, nullptr) << t.Sheet;
        EXPECT_EQ(made->Tag(), t.Pen);
    }
    // Alone, the editor adds no pointer tabs.
    EXPECT_TRUE(editor->PointerTabs().empty());
}

TEST_F(BoxFunnelDonutEditors, BoxEditorAddsThreePointerTabsOnceAndTakesThemAlong)
{
    auto* box = Add<TBoxSeries>("Box1");
    auto* other = Add<TBoxSeries>("Box2");
    auto page = Page(box);
    auto* editor = dynamic_cast<TBoxSeriesEditor*>(page->SeriesEditor());
    ASSERT_NE(editor, nullptr);
    const struct {
        const char* Caption;
        // The array order is the expected tab order. Pointer() gives a reference and the other two
        // give pointers, so the first needs its address taken for the identity check below.
        const TPersistent* Edited;
    } tabs[] = {{"Box", &box->Pointer()}, {"ExtrOut", box->ExtrOut()}, {"MildOut", box->MildOut()}};
    // Fatal on a wrong size, because the loop indexes the list up to 2.
    ASSERT_EQ(editor->PointerTabs().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(tabs[i].Caption);
        EXPECT_EQ(TabCount(page->PageSeries, tabs[i].Caption), 1);
        QWidget* sheet = page->PageByCaption(tabs[i].Caption);
        ASSERT_NE(sheet, nullptr);
        // Index 0 is taken by another tab, so the three pointer tabs stand at 1, 2 and 3.
        EXPECT_EQ(page->PageSeries->indexOf(sheet), static_cast<int>(i) + 1);
        auto* pointerEditor = dynamic_cast<TSeriesPointerEditor*>(editor->PointerTabs()[i].data());
        ASSERT_NE(pointerEditor, nullptr);
        EXPECT_EQ(pointerEditor->Pointer(), tabs[i].Edited);
    }
    // Shown again, no tab is added twice.
    editor->hide();
    editor->show();
    QApplication::processEvents();
    EXPECT_EQ(TabCount(page->PageSeries, "ExtrOut"), 1);
    // The next series' editor replaces them: the old tabs go with their editor.
    const QPointer<TDuvEditorForm> first = editor->PointerTabs()[1];
    // The editor is replaced from here on, so the raw pointer to it is not used again. The
    // QPointer was taken beforehand because it turns null by itself when its form is destroyed.
    page->SetEditedSeries(other);
    page->RefreshSeries();
    QApplication::processEvents();
    EXPECT_TRUE(first.isNull());
    // One means both halves of the swap happened: a leftover old tab would give 2, and a new
    // editor that added none would give 0.
    EXPECT_EQ(TabCount(page->PageSeries, "ExtrOut"), 1);
    EXPECT_EQ(TabCount(page->PageSeries, "Box"), 1);
}

TEST_F(BoxFunnelDonutEditors, FunnelEditorBindsItsButtonsAndLimit)
{
    auto* funnel = Add<TFunnelSeries>("Funnel1");
    // The limit is fractional but the spin box holds whole numbers: 12.6 shows as 13, where
    // cutting off would show 12. The check in Open also covers that the rounded 13 is not written
    // back over 12.6.
    funnel->SetDifferenceLimit(12.6);
    auto editor = Open<TFunnelSeriesEditor>(funnel);
    EXPECT_EQ(editor->ButtonPen1->LinkedPen(), funnel->LinesPen());
    EXPECT_EQ(editor->ButtonPen2->LinkedPen(), &funnel->Pen());
    EXPECT_EQ(editor->Built().Get<QSpinBox>("DifLimit")->value(), 13);
    const struct {
        TButtonColor* Button;
        // A pointer to the getter lets one loop read back the colour that belongs to each button.
        TColor (TFunnelSeries::*Colour)() const;
    } colours[] = {{editor->AboveColor, &TFunnelSeries::AboveColor},
                   {editor->WithinColor, &TFunnelSeries::WithinColor},
                   {editor->BelowColor, &TFunnelSeries::BelowColor}};
    for (const auto& c : colours) {
        // Queued before the click, as the colour is asked for during it.
        ui.Push(TUiAnswer::ChooseColor(0x123456));
        c.Button->Click();
        EXPECT_EQ((funnel->*c.Colour)(), 0x123456) << c.Button->objectName().toStdString();
    }
    Change(editor->Built().Get<QSpinBox>("DifLimit"), "25");
    EXPECT_EQ(funnel->DifferenceLimit(), 25);
    // The limit stays within 1 .. 50.
    editor->Built().Get<QSpinBox>("DifLimit")->setValue(80);
    EXPECT_EQ(funnel->DifferenceLimit(), 50);
    // A step up from the top of the range has to leave 50 in place, neither passing it nor
    // wrapping round to 1.
    editor->Built().Get<QSpinBox>("DifLimit")->stepUp();
    EXPECT_EQ(funnel->DifferenceLimit(), 50);
    editor->Built().Get<QSpinBox>("DifLimit")->setValue(0);
    EXPECT_EQ(funnel->DifferenceLimit(), 1);
}

TEST_F(BoxFunnelDonutEditors, DonutEditorStepsByFiveAndAddsThePieTabsOnce)
{
    auto* donut = Add<TDonutSeries>("Donut1");
    auto* other = Add<TDonutSeries>("Donut2");
    auto page = Page(donut);
    auto* editor = dynamic_cast<TDonutSeriesEditor*>(page->SeriesEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Built().Get<QSpinBox>("UDDonut")->value(), 50);
    EXPECT_EQ(editor->Built().Get<QSpinBox>("UDDonut")->singleStep(), 5);
    editor->Built().Get<QSpinBox>("UDDonut")->stepUp();
    // One step of 5 from the starting 50.
    EXPECT_EQ(donut->DonutPercent(), 55);
    // The "Donut" tab holds a pie editor of the same series, with its "Circled" tab beside it.
    EXPECT_EQ(TabCount(page->PageSeries, "Donut"), 1);
    EXPECT_EQ(TabCount(page->PageSeries, "Circled"), 1);
    TPieSeriesEditor* pie = editor->PieEditor();
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->Series(), donut);
    // Also guards the end of the test: a circled editor that never existed would make oldCircled
    // null from the start, and its check would pass without proving anything.
    ASSERT_NE(pie->CircledEditor(), nullptr);
    editor->hide();
    editor->show();
    QApplication::processEvents();
    EXPECT_EQ(TabCount(page->PageSeries, "Donut"), 1);
    EXPECT_EQ(TabCount(page->PageSeries, "Circled"), 1);
    // Taken before the swap, since pie itself must not be used once its form is gone. These two
    // turn null when the forms are destroyed.
    const QPointer<TDuvEditorForm> oldPie = pie, oldCircled = pie->CircledEditor();
    page->SetEditedSeries(other);
    page->RefreshSeries();
    QApplication::processEvents();
    EXPECT_TRUE(oldPie.isNull());
    EXPECT_TRUE(oldCircled.isNull());
    EXPECT_EQ(TabCount(page->PageSeries, "Donut"), 1);
}

// Every page of the three editors inside the series page: names and fit; pictures for a person.
TEST_F(BoxFunnelDonutEditors, EveryPageIsNamedAndFits)
{
    TChartSeries* cases[] = {Add<TBoxSeries>("Box1"), Add<TFunnelSeries>("Funnel1"), Add<TDonutSeries>("Donut1")};
    for (TChartSeries* series : cases) {
        SCOPED_TRACE(series->GetEditorClassName());
        auto page = Page(series);
        ASSERT_NE(page->SeriesEditor(), nullptr);
        for (int i = 0; i < page->PageSeries->count(); ++i) {
            page->PageSeries->setCurrentIndex(i);
            // Lets the newly shown tab finish its layout before its controls are measured.
            QApplication::processEvents();
            std::vector<std::string> faults;
            int controls = 0;
            qbtest::AppendAccessibilityFaults(page.get(), faults, controls);
            for (const std::string& fault : qbtest::LayoutFaults(page.get())) faults.push_back(fault);
            // Drops the first letter of the class name and adds the tab's caption:
            // TBoxSeriesEditor on the tab "Box" gives "BoxSeriesEditor-Box". The result labels
            // both the failures and the picture.
            const std::string shot =
                series->GetEditorClassName().substr(1) + "-" + page->PageSeries->tabText(i).toStdString();
            // ADD_FAILURE does not end the test, so every fault of the page is reported, the
            // picture is still taken and the remaining tabs are still visited.
            for (const std::string& fault : faults) ADD_FAILURE() << shot << ": " << fault;
            seriesexteditortest::Shoot(page.get(), shot);
        }
    }
}

}  // namespace
