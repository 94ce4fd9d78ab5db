/*
 * Checks the editor page for a chart panel: margins, colour, borders and the sub-editors on its
 * tabs. Most tests embed the page in a host widget through Show, change a control and compare the
 * panel with what the control then displays. A panel changed behind the page's back needs
 * RefreshControls before the controls are used, and that same call moves the page to another
 * panel. Answers to colour dialogs are queued in ui before the click that opens them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvEdiPane.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/support_TestSeries.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "platform/core/Colors.h"

namespace {

class PanelPage : public editortest::ChartEditorFixture {
protected:
    // The 400 by 300 bounds are relied on further down, where the filter preview must come out at
    // that size.
    PanelPage()
    {
        AddLine("Line");
        chart->SetBounds(0, 0, 400, 300);
    }
    // Takes the panel to edit, so a test can bind the page to something other than the fixture's
    // chart. The page lives in host and goes when host is replaced.
    TFormDuvPanel* Show(TCustomDuvPanel* panel)
    {
        host = std::make_unique<QWidget>();
        host->resize(402, 235);
        TFormDuvPanel* page = TFormDuvPanel::Embed(host.get(), panel);
        host->show();
        return page;
    }
    std::unique_ptr<QWidget> host;
};

// In percent a margin and its opposite must add up to less than 100: 70 beside 30 is refused and
// 69 beside 30 is taken. In pixels the opposite margin does not count.
TEST(PanelMargins, PercentMarginsLeaveSomeOfThePanel)
{
    const struct {
        TDuvUnits units;
        int value, opposite;
        bool accepted;
    } cases[] = {
        {muPercent, 70, 30, false}, {muPercent, 69, 30, true}, {muPercent, 0, 99, true},
        {muPercent, 100, 0, false}, {muPixels, 70, 30, true},  {muPixels, -2000, 3000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " beside " + std::to_string(c.opposite));
        EXPECT_EQ(MarginAccepted(c.units, c.value, c.opposite), c.accepted);
    }
    // The range limits one edit by itself, both ends included. 100 percent is therefore within the
    // range and still refused by MarginAccepted, even beside 0.
    EXPECT_EQ(MarginRange(muPercent), (std::pair{0, 100}));
    EXPECT_EQ(MarginRange(muPixels), (std::pair{-2000, 2000}));
}

TEST_F(PanelPage, TypedMarginsFollowTheUnitsAndSpringBackWhenRefused)
{
    TFormDuvPanel* page = Show(chart);
    page->PageControl1->setCurrentWidget(page->TabMargins);
    const struct {
        const char* name;
        TDuvUnits units;
        // Pointers to members let one table name both the edit to type into and the getter to
        // read, and the loop applies them to the page and the chart.
        QSpinBox* TFormDuvPanel::*edit;
        int typed;
        int (TCustomDuvPanel::*margin)() const;
        int expected;
    } cases[] = {
        {"30 left refuses 70 right", muPercent, &TFormDuvPanel::ERight, 70, &TCustomDuvPanel::MarginRight, 3},
        {"30 left takes 69 right", muPercent, &TFormDuvPanel::ERight, 69, &TCustomDuvPanel::MarginRight, 69},
        {"the top against the bottom", muPercent, &TFormDuvPanel::ETop, 96, &TCustomDuvPanel::MarginTop, 96},
        {"pixels go below zero", muPixels, &TFormDuvPanel::ELeft, -2000, &TCustomDuvPanel::MarginLeft, -2000},
        {"pixels ignore the opposite", muPixels, &TFormDuvPanel::ERight, 1500, &TCustomDuvPanel::MarginRight, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chart->SetMarginUnits(c.units);
        // Every case starts from these four margins. Right falls back to 3 when 70 is refused
        // beside 30, and top may go to 96 because 96 and the bottom's 3 make 99.
        chart->SetMarginLeft(30);
        chart->SetMarginRight(3);
        chart->SetMarginTop(4);
        chart->SetMarginBottom(3);
        // The chart was changed directly, so the edits must be reloaded. Without this the spin box
        // would still have the range of the earlier units and would cut -2000 off at 0.
        page->RefreshControls(chart);
        QSpinBox* edit = page->*c.edit;
        edit->setValue(c.typed);
        EXPECT_EQ((chart->*c.margin)(), c.expected);
        EXPECT_EQ(edit->value(), c.expected) << "the edit shows what the chart keeps";
    }
}

TEST_F(PanelPage, TheUnitsListSwitchesTheMarginRanges)
{
    chart->SetMarginUnits(muPercent);
    TFormDuvPanel* page = Show(chart);
    for (QSpinBox* edit : {page->ETop, page->ELeft, page->EBottom, page->ERight}) {
        EXPECT_EQ(edit->minimum(), 0);
        EXPECT_EQ(edit->maximum(), 100);
    }
    // Row 1 of the list is pixels and row 0 is percent.
    page->CBUnits->setCurrentIndex(1);
    EXPECT_EQ(chart->MarginUnits(), muPixels);
    for (QSpinBox* edit : {page->ETop, page->ELeft, page->EBottom, page->ERight}) {
        EXPECT_EQ(edit->minimum(), -2000);
        EXPECT_EQ(edit->maximum(), 2000);
    }
    // A spin box clamps to its range, so -2000 arrives only if the minimum really moved.
    page->ELeft->setValue(-2000);
    EXPECT_EQ(chart->MarginLeft(), -2000);
    page->CBUnits->setCurrentIndex(0);
    EXPECT_EQ(page->ETop->minimum(), 0);
}

TEST_F(PanelPage, DefaultIsCheckedAndDisabledExactlyOnTheButtonFaceColour)
{
    chart->SetColor(clBtnFace);
    TFormDuvPanel* page = Show(chart);
    EXPECT_TRUE(page->CBDefault->isChecked());
    EXPECT_FALSE(page->CBDefault->isEnabled());

    // The answer has to be queued before the click, because the click opens the colour choice and
    // waits for its result.
    ui.Push(TUiAnswer::ChooseColor(clRed));
    page->BColor->click();
    EXPECT_EQ(chart->Color(), clRed);
    EXPECT_FALSE(page->CBDefault->isChecked());
    EXPECT_TRUE(page->CBDefault->isEnabled());

    // The click writes the button face colour and the box then disables itself; picking another
    // colour enables it again.
    page->CBDefault->click();
    EXPECT_EQ(chart->Color(), clBtnFace);
    EXPECT_TRUE(page->CBDefault->isChecked());
    EXPECT_FALSE(page->CBDefault->isEnabled());
}

TEST_F(PanelPage, WritingTheSameBevelAgainChangesNothing)
{
    enginetest::TCountingWindow window;
    chart->SetWindow(&window);
    TFormDuvPanel* page = Show(chart);
    page->PageControl1->setCurrentWidget(page->TabBorders);
    const struct {
        const char* row;
        std::function<void()> choose;
        std::function<bool()> chosen;
    } cases[] = {
        {"CBBevelInner", [&] { page->Built().Get<QComboBox>("CBBevelInner")->setCurrentIndex(2); }, [&] { return chart->BevelInner() == bvRaised; }},
        {"CBBevelOuter", [&] { page->Built().Get<QComboBox>("CBBevelOuter")->setCurrentIndex(1); }, [&] { return chart->BevelOuter() == bvLowered; }},
        {"EBevelWidth", [&] { page->Built().Get<QSpinBox>("EBevelWidth")->setValue(4); }, [&] { return chart->BevelWidth() == 4; }},
        {"ESeparation", [&] { page->Built().Get<QSpinBox>("ESeparation")->setValue(6); }, [&] { return chart->BorderWidth() == 6; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The test compares counts instead of fixing one, as a single change may repaint more than
        // once.
        const int before = window.Repaints;
        c.choose();
        EXPECT_TRUE(c.chosen());
        EXPECT_GT(window.Repaints, before);
        const int changed = window.Repaints;
        // Setting the control to the value it has would emit no signal, so the row is written
        // through the binder to reach the panel a second time.
        page->Binder()->Write(c.row);  // the same choice once more
        EXPECT_EQ(window.Repaints, changed);
    }
    // The window is a local and the chart belongs to the fixture, so the chart must let go of it
    // before this scope ends.
    chart->SetWindow(nullptr);
}

TEST_F(PanelPage, EachSubTabEditsItsPartOfThePanelAndFollowsARebind)
{
    TFormDuvPanel* page = Show(chart);
    EXPECT_EQ(page->BorderEditor(), nullptr) << "made on the first visit only";
    // Opening each tab once makes its editor, which the checks below need.
    for (QWidget* tab : {page->TabBorders, page->TabGradient, page->TabShadow, page->TabEmboss, page->TabImage})
        page->PageControl1->setCurrentWidget(tab);
    // Compares addresses: each sub-editor's Tag must be the very part that belongs to the given
    // panel.
    const auto bound = [&](TCustomDuvPanelExtended* panel) {
        EXPECT_EQ(page->BorderEditor()->Tag(), &panel->Border());
        EXPECT_EQ(page->GradientEditor()->Tag(), panel->GetGradient());
        EXPECT_EQ(page->ShadowEditor()->Tag(), &panel->Shadow());
        EXPECT_EQ(page->EmbossEditor()->Tag(), &panel->Emboss());
        EXPECT_EQ(page->BackImageEditor()->Tag(), panel->GetBackImage());
    };
    bound(chart);
    // Another panel: every sub-editor edits it from now on, the emboss editor too.
    auto* other = new TChart(&owner);
    // No tab is visited again after this, so the call itself has to rebind all five editors and
    // not just the one on the open tab.
    page->RefreshControls(other);
    bound(other);

    page->PageControl1->setCurrentWidget(page->TabImage);
    page->Built().Get<QCheckBox>("CBInside")->click();
    EXPECT_TRUE(other->GetBackImage()->Inside());
    EXPECT_FALSE(chart->GetBackImage()->Inside());
}

TEST_F(PanelPage, TheRoundBarWritesTheRoundingAndShowsIt)
{
    TFormDuvPanel* page = Show(chart);
    page->PageControl1->setCurrentWidget(page->TabBorders);
    page->Built().Get<QSlider>("TBRound")->setValue(25);
    EXPECT_EQ(chart->BorderRound(), 25);
    EXPECT_EQ(page->LRoundValue->text(), "25");
}

TEST_F(PanelPage, TheFilterPreviewIsNeverEmptyWhateverTheCanvas)
{
    for (const char* canvas : {"TDuvCanvas3D", "TGDIPlusCanvas"}) {
        SCOPED_TRACE(canvas);
        const TCanvasClass& chosen = FindCanvasClass(canvas);
        // Makes sure the lookup returned the class asked for, so that a substitute cannot pass for
        // it.
        ASSERT_EQ(chosen.ClassName, canvas);
        chart->ReplaceCanvas(chosen.Create(), chosen.ClassName);
        const std::unique_ptr<QImage> picture = FilterPreviewPicture(*chart);
        ASSERT_TRUE(picture);
        EXPECT_FALSE(picture->isNull());
        // The picture takes the chart's own size, set in the fixture's constructor.
        EXPECT_EQ(picture->size(), QSize(400, 300));
    }
}

TEST_F(PanelPage, ThePrintPreviewGetsThePageForItsPanel)
{
    QWidget sheet;
    sheet.resize(402, 235);
    // A bare panel and not a chart, as the service has to work for both.
    auto* panel = new TCustomDuvPanelExtended(&owner);
    ASSERT_TRUE(ChartEditorServices().EmbedPanelEditor(&sheet, *panel));
    TFormDuvPanel* page = nullptr;
    // EmbedPanelEditor reports only success, so the page is looked for among the sheet's children
    // and the first match is taken.
    for (QWidget* child : sheet.findChildren<QWidget*>())
        if (!page) page = dynamic_cast<TFormDuvPanel*>(child);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Panel(), panel);
}

}  // namespace
