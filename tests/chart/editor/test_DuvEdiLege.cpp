// The Legend page driven as a user drives it: each control writes its property, the custom
// position and margin rules, the custom item list, item fonts, and a chart whose legend was set
// through the page compared with a picture a person has looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>

#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvEdiLege.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvSymbolEditor.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/ChartLegend.h"
#include "chart/graphics/DuvFont.h"
#include "support/TestSupport.h"

namespace {

// The fixture gives the tests a small chart with two line series and a page that edits its legend.
// Tests set the legend up first, call Show to load it into a page, drive the page's widgets, then
// read the legend back, or go the other way to check loading. Pages that switch to a sub-tab do so
// after the legend is prepared, because the tab's contents are loaded or made on activation. The
// legend outlives the pages, so a second Show proves what was really stored.
class LegendPage : public editortest::ChartEditorFixture {
protected:
    LegendPage()
    {
        // A fixed size keeps the drawn picture and the legend's places independent of whatever
        // size a new chart starts with.
        chart->SetBounds(0, 0, 400, 260);
        // Two series give two computed legend items once the chart has painted;
        // TheCustomFlagsEnableTheirControls counts on that number and on "Rivers" being first.
        AddLine("Rivers", 4);
        AddLine("Lakes", 4);
    }
    // The page embedded in a sheet as the chart editor shows it.
    TFormDuvLegend* Show(TCustomChartLegend* legend)
    {
        // The new sheet is built before the old one is deleted by the assignment. Treat a page
        // pointer from an earlier Show as dead after this line, since its sheet is gone.
        host = std::make_unique<QWidget>();
        host->resize(402, 235);
        TFormDuvLegend* page = TDuvEditorForm::Embed<TFormDuvLegend>(legend, host.get());
        host->show();
        // Runs the pending show events, so that whatever the page does on being shown is done
        // before a test reads its controls.
        QApplication::processEvents();
        return page;
    }
    TLegendItems& Items() { return chart->Legend()->Items(); }
    // Custom items at the tops given, aligned and placed apart.
    void CustomItems(std::initializer_list<int> tops)
    {
        int n = 0;
        for (int top : tops) {
            // ItemAt makes the item when the index does not exist yet, so counting up from 0 fills
            // an empty list. Peek, used in the checks, only looks. The setters below also turn on
            // the list's custom and custom-position flags, which
            // PlusAddsAFourthItemBelowThreeCustomOnes finds ticked on the page.
            TLegendItem* item = Items().ItemAt(n);
            item->SetText("Item " + std::to_string(n));
            item->SetLeft(20 + n);
            item->SetTop(top);
            // Only the third item is aligned differently (2 instead of 0), and the lefts run 20,
            // 21, 22, so a copy of the last item can be told from a copy of the first.
            item->SetAlign(n == 2 ? 2 : 0);
            ++n;
        }
    }
    // Owns the sheet of the latest Show. Tests that make their own chart reset it before changing
    // that chart's state.
    std::unique_ptr<QWidget> host;
};

// Gives null both when the sheet has no form and when the form is of another class, so callers
// must check the result before using it.
TFormDuvLegend* ShownLegendPage(TChartEditForm& form) { return dynamic_cast<TFormDuvLegend*>(form.PageForm(form.TabLegend)); }

TEST_F(LegendPage, TheChartEditorsLegendSheetShowsThePageForTheChartsLegend)
{
    auto form = Open([](TChartEditForm& f) { f.DefaultTab = cetLegend; });
    TFormDuvLegend* page = ShownLegendPage(*form);
    ASSERT_NE(page, nullptr) << "registered under the name the chart editor asks for";
    EXPECT_EQ(page->Legend(), chart->Legend());
    EXPECT_EQ(page->Tag(), static_cast<TPersistent*>(chart->Legend()));
    EXPECT_EQ(page->PageControl1->currentWidget(), page->TabStyle);
    // The symbol editor is embedded when the page shows.
    ASSERT_NE(page->SymbolEditor(), nullptr);
    EXPECT_EQ(page->SymbolEditor()->Symbol(), chart->Legend()->Symbol());

    // Made without a parent, so nothing else deletes this page and the unique_ptr below has to.
    TFormDuvLegend* made = TFormDuvLegend::CreateForLegend(nullptr, chart->Legend());
    std::unique_ptr<TFormDuvLegend> free(made);
    EXPECT_EQ(made->Legend(), chart->Legend());
    EXPECT_EQ(made->PageControl1->currentWidget(), made->TabStyle);
}

TEST_F(LegendPage, EachControlWritesItsProperty)
{
    using L = TCustomChartLegend;
    // Each case pairs one user action with a test of the property it should change. The cases run
    // in order on one page and one legend, and their effects add up, so a new case must not undo
    // an earlier one: the last loop checks them all again.
    const struct {
        const char* Name;
        std::function<void(TFormDuvLegend&)> Change;
        std::function<bool(const L&)> Holds;
    } cases[] = {
        {"Visible", [](TFormDuvLegend& p) { p.Built().Get<QCheckBox>("CBVisible")->click(); }, [](const L& l) { return !l.Visible(); }},
        {"Inverted", [](TFormDuvLegend& p) { p.Built().Get<QCheckBox>("CBInverted")->click(); },
         [](const L& l) { return l.Inverted(); }},
        {"DrawBehind", [](TFormDuvLegend& p) { p.Built().Get<QCheckBox>("CBDrawBehind")->click(); },
         [](const L& l) { return l.DrawBehind(); }},
        {"FontSeriesColor", [](TFormDuvLegend& p) { p.Built().Get<QCheckBox>("CBFontSeriesColor")->click(); },
         [](const L& l) { return l.FontSeriesColor(); }},
        {"LegendStyle", [](TFormDuvLegend& p) { p.Built().Get<QComboBox>("CBLegStyle")->setCurrentIndex(4); },
         [](const L& l) { return l.LegendStyle() == lsSeriesGroups; }},
        {"TextStyle", [](TFormDuvLegend& p) { p.Built().Get<QComboBox>("CBTextStyle")->setCurrentIndex(10); },
         [](const L& l) { return l.TextStyle() == ltsXAndText; }},
        {"VertSpacing", [](TFormDuvLegend& p) { p.Built().Get<QSpinBox>("SEVertSpacing")->setValue(-7); },
         [](const L& l) { return l.VertSpacing() == -7; }},
        {"Transparency", [](TFormDuvLegend& p) { p.Built().Get<QSlider>("TBTransp")->setValue(35); },
         [](const L& l) { return l.GlobalTransparency() == 35; }},
        {"HorizJustify", [](TFormDuvLegend& p) { p.Built().Get<QComboBox>("CBHorizJustify")->setCurrentIndex(2); },
         [](const L& l) { return l.HorizJustify() == ljNo; }},
        {"TopPos", [](TFormDuvLegend& p) { p.Built().Get<QSpinBox>("SETopPos")->setValue(-40); },
         [](const L& l) { return l.TopPos() == -40; }},
        {"ResizeChart", [](TFormDuvLegend& p) { p.Built().Get<QCheckBox>("CBResize")->click(); }, [](const L& l) { return !l.ResizeChart(); }},
        {"TextSymbolGap", [](TFormDuvLegend& p) { p.Built().Get<QSlider>("TBGap")->setValue(12); },
         [](const L& l) { return l.TextSymbolGap() == 12; }},
        {"Alignment", [](TFormDuvLegend& p) { p.Built().Get<QRadioButton>("RBBottom")->click(); },
         [](const L& l) { return l.Alignment() == laBottom; }},
    };
    TFormDuvLegend* page = Show(chart->Legend());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Guards against an empty proof: if the property already had the wanted value, the control
        // could do nothing and the next check would still pass.
        ASSERT_FALSE(c.Holds(*chart->Legend()));
        c.Change(*page);
        EXPECT_TRUE(c.Holds(*chart->Legend()));
    }
    // The label follows the slider moved in the Transparency case.
    EXPECT_EQ(page->LTranspValue->text().toStdString(), "35 %");
    // Showing again loads what was written, and loading writes nothing.
    TFormDuvLegend* again = Show(chart->Legend());
    EXPECT_EQ(again->Built().Get<QComboBox>("CBLegStyle")->currentIndex(), 4);
    EXPECT_EQ(again->Built().Get<QComboBox>("CBTextStyle")->currentIndex(), 10);
    EXPECT_TRUE(again->Built().Get<QRadioButton>("RBBottom")->isChecked());
    EXPECT_EQ(again->LTranspValue->text().toStdString(), "35 %");
    // Goes through all the cases again after the reload. A page that wrote its controls' starting
    // values while loading, or a control that overwrote another's property, would show up here by
    // name.
    for (const auto& c : cases) EXPECT_TRUE(c.Holds(*chart->Legend())) << c.Name;
}

// One list stands for two properties, whether there are boxes and which style they have. "No check
// boxes" clears only the first, so the style survives while the boxes are off.
TEST_F(LegendPage, TheCheckBoxListSetsTheBoxesAndTheirStyle)
{
    TCustomChartLegend& l = *chart->Legend();
    TFormDuvLegend* page = Show(&l);
    EXPECT_EQ(page->CBBoxes->currentText().toStdString(), "No check boxes");
    // Lines are found by their text, so the test does not depend on their order in the list.
    page->CBBoxes->setCurrentIndex(page->CBBoxes->findText("Radio buttons"));
    EXPECT_TRUE(l.CheckBoxes());
    EXPECT_EQ(l.CheckBoxesStyle(), cbsRadio);
    page->CBBoxes->setCurrentIndex(page->CBBoxes->findText("No check boxes"));
    EXPECT_FALSE(l.CheckBoxes());
    EXPECT_EQ(l.CheckBoxesStyle(), cbsRadio) << "only the boxes go";
    page->CBBoxes->setCurrentIndex(page->CBBoxes->findText("Check boxes"));
    EXPECT_TRUE(l.CheckBoxes());
    EXPECT_EQ(l.CheckBoxesStyle(), cbsCheck);
    // Changed behind the page's back while the boxes are on, so the fresh page must work out its
    // line from both properties.
    l.SetCheckBoxesStyle(cbsRadio);
    EXPECT_EQ(Show(&l)->CBBoxes->currentText().toStdString(), "Radio buttons");
}

TEST_F(LegendPage, CustomPositionSwapsTheEnabledControlsAndStopsResizing)
{
    TCustomChartLegend& l = *chart->Legend();
    // The pixel place (120, 30) and the percent place (15, 25) use four different numbers, so a
    // spin box showing the wrong unit or the wrong axis is noticed.
    l.SetLeft(120);
    l.SetTop(30);
    l.SetLeftPercent(15);
    l.SetTopPercent(25);
    l.SetCustomPosition(false);  // placing it made it free
    TFormDuvLegend* page = Show(&l);
    const std::vector<QWidget*> offset{page->Built().Get<QCheckBox>("CBResize"), page->SEMargin, page->Built().Get<QSpinBox>("SETopPos")};
    const std::vector<QWidget*> place{page->SELeft, page->SETop, page->CBPercent};
    for (QWidget* w : offset) EXPECT_TRUE(w->isEnabled());
    for (QWidget* w : place) EXPECT_FALSE(w->isEnabled());
    // Left and top write nothing while the position is not custom.
    page->SELeft->setValue(200);
    EXPECT_EQ(l.Left(), 120);

    // The click must be what turns resizing off, so it has to be on beforehand.
    ASSERT_TRUE(l.ResizeChart());
    page->CBCustomPos->click();
    QApplication::processEvents();  // the box follows the resizing the legend announces
    EXPECT_TRUE(l.CustomPosition());
    EXPECT_FALSE(l.ResizeChart());
    EXPECT_FALSE(page->Built().Get<QCheckBox>("CBResize")->isChecked());
    for (QWidget* w : offset) EXPECT_FALSE(w->isEnabled());
    for (QWidget* w : place) EXPECT_TRUE(w->isEnabled());
    // The box was left at 200 by the refused edit above; 120 shows that switching to a custom
    // position loads the legend's own value again.
    EXPECT_EQ(page->SELeft->value(), 120) << "reloaded in pixels";
    page->SELeft->setValue(140);
    page->SETop->setValue(45);
    EXPECT_EQ(l.Left(), 140);
    EXPECT_EQ(l.Top(), 45);

    // "Percent" switches the units and shows left and top in them.
    page->CBPercent->click();
    EXPECT_EQ(l.PositionUnits(), muPercent);
    EXPECT_EQ(page->SELeft->value(), 15);
    EXPECT_EQ(page->SETop->value(), 25);
    page->SELeft->setValue(40);
    EXPECT_EQ(l.LeftPercent(), 40);
    // The two units are stored apart: writing 40 percent leaves the 140 pixels alone, and going
    // back to pixels below shows 140 again.
    EXPECT_EQ(l.Left(), 140);
    page->CBPercent->click();
    EXPECT_EQ(l.PositionUnits(), muPixels);
    EXPECT_EQ(page->SELeft->value(), 140);

    // Loading a legend placed freely (as a file may hold it) shows its settings and changes none.
    l.SetResizeChart(true);
    TFormDuvLegend* again = Show(&l);
    EXPECT_TRUE(l.ResizeChart());
    EXPECT_TRUE(again->Built().Get<QCheckBox>("CBResize")->isChecked());
    EXPECT_TRUE(again->CBCustomPos->isChecked());
    EXPECT_FALSE(again->Built().Get<QCheckBox>("CBResize")->isEnabled());
    EXPECT_FALSE(again->SEMargin->isEnabled());
}

TEST_F(LegendPage, TheMarginIsHorizontalBesideTheChartAndVerticalAboveOrBelow)
{
    const struct {
        TLegendAlignment Alignment;
        bool Horizontal;
    } cases[] = {{laLeft, true}, {laRight, true}, {laTop, false}, {laBottom, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Alignment));
        TCustomChartLegend& l = *chart->Legend();
        l.SetAlignment(c.Alignment);
        // Different margins on the two axes tell which one the single spin box is showing. For
        // laTop it shows 22, and writing 33 makes the vertical margin 33 while the horizontal one
        // stays 11.
        l.SetHorizMargin(11);
        l.SetVertMargin(22);
        TFormDuvLegend* page = Show(&l);
        // Indexed by the alignment's numeric value, so the names must stay in the order of the
        // enumeration: left, right, top, bottom.
        const char* const positions[] = {"RBLeft", "RBRight", "RBTop", "RBBottom"};
        EXPECT_TRUE(page->Built().Get<QRadioButton>(positions[c.Alignment])->isChecked());
        EXPECT_EQ(page->SEMargin->value(), c.Horizontal ? 11 : 22);
        page->SEMargin->setValue(33);
        EXPECT_EQ(l.HorizMargin(), c.Horizontal ? 33 : 11);
        EXPECT_EQ(l.VertMargin(), c.Horizontal ? 22 : 33);
    }
    // Moving the legend shows the other margin.
    TFormDuvLegend* page = Show(chart->Legend());
    // The loop ended at laBottom with a vertical margin of 33 and a horizontal one of 11, so the
    // box has to change from 33 to 11 on this click.
    page->Built().Get<QRadioButton>("RBLeft")->click();
    EXPECT_EQ(page->SEMargin->value(), chart->Legend()->HorizMargin());
}

// The new top is the last top plus the gap between the last two: 10 and 25 give 25 + 15 = 40, and
// 30 and 50 give 50 + 20 = 70. With one item there is no gap and its top is repeated; with none,
// the place is 0.
TEST_F(LegendPage, AddingAnItemContinuesTheSpacing)
{
    const struct {
        const char* Name;
        std::vector<int> Tops;
        int Top;
    } cases[] = {{"none", {}, 0}, {"one", {10}, 10}, {"two", {10, 25}, 40}, {"three", {10, 30, 50}, 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A chart of its own for each case, so no items are carried over from the case before.
        TChart other(nullptr);
        TCustomChartLegend& items = *other.Legend();
        for (std::size_t n = 0; n < c.Tops.size(); ++n) {
            TLegendItem* item = items.Items().ItemAt(static_cast<int>(n));
            // Record stores left, top and alignment without marking the list as custom-positioned,
            // which the flag check at the end relies on. Only the last item gets alignment 6, so
            // the added item must have copied that one.
            item->Record(30 + static_cast<int>(n), c.Tops[n], n == c.Tops.size() - 1 ? 6 : 0, "", "");
        }
        const int index = AddLegendItem(items.Items());
        EXPECT_EQ(index, static_cast<int>(c.Tops.size()));
        const TLegendItem* added = items.Items().Peek(index);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->Top(), c.Top);
        // The last item's left is 30 + (size - 1), which is 29 + size; with three items that is
        // 32.
        EXPECT_EQ(added->Left(), c.Tops.empty() ? 0 : 29 + static_cast<int>(c.Tops.size()));
        EXPECT_EQ(added->Align(), c.Tops.empty() ? 0 : 6);
        EXPECT_FALSE(items.Items().CustomPositioned) << "copying a place sets no flag";
    }
}

TEST_F(LegendPage, PlusAddsAFourthItemBelowThreeCustomOnes)
{
    CustomItems({10, 30, 50});
    TFormDuvLegend* page = Show(chart->Legend());
    // Activating the tab fills the list and selects its first line, as the checks below expect.
    page->PageControl1->setCurrentWidget(page->TabItems);
    EXPECT_TRUE(page->CBCustomItems->isChecked());
    EXPECT_TRUE(page->CBItemsPosition->isChecked());
    ASSERT_EQ(page->LBItems->count(), 3);
    // A line is the item's index, a space and its text, so the first "1" is the index and the
    // second belongs to the text.
    EXPECT_EQ(page->LBItems->item(1)->text().toStdString(), "1 Item 1");
    EXPECT_EQ(page->LBItems->currentRow(), 0);
    EXPECT_TRUE(page->BDeleteItem->isEnabled());
    page->BAddItem->click();
    ASSERT_EQ(Items().Count(), 4);
    const TLegendItem* fourth = Items().Peek(3);
    // The last two tops are 30 and 50, so the fourth comes at 50 + 20 = 70. Left 22 and alignment
    // 2 are the third item's.
    EXPECT_EQ(fourth->Top(), 70);
    EXPECT_EQ(fourth->Left(), 22);
    EXPECT_EQ(fourth->Align(), 2);
    EXPECT_EQ(page->LBItems->count(), 4);
    EXPECT_EQ(page->LBItems->currentRow(), 3);
    EXPECT_EQ(page->SEItemTop->value(), 70);
    EXPECT_EQ(page->CBItemAlign->currentText().toStdString(), "Right");
    EXPECT_TRUE(page->BDeleteItem->isEnabled());
}

// The value 8 is the bottom flag and does not count for the line shown: 14 is 8 + 6 and shows as 6
// does, 10 is 8 + 2 and shows as 2 does. 24 leaves 16, which is neither 0 nor 6, and shows as
// "Right".
TEST_F(LegendPage, AlignmentLinesLeaveTheBottomFlagOut)
{
    const struct {
        int Align;
        const char* Shown;
    } cases[] = {{0, "Left"}, {6, "Center"}, {2, "Right"}, {8, "Left"}, {14, "Center"}, {10, "Right"}, {24, "Right"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Align);
        CustomItems({10});
        Items().ItemAt(0)->SetAlign(c.Align);
        TFormDuvLegend* page = Show(chart->Legend());
        page->PageControl1->setCurrentWidget(page->TabItems);
        EXPECT_EQ(page->CBItemAlign->currentText().toStdString(), c.Shown);
        // Matters most for 8, 14, 10 and 24: the list has no line that keeps their extra flags, so
        // writing back on load would lose them.
        EXPECT_EQ(Items().Peek(0)->Align(), c.Align) << "showing writes nothing";
    }
    // The three lines must survive the way to an alignment value and back, or choosing a line
    // would show another one on the next load.
    for (int line = 0; line < 3; ++line) EXPECT_EQ(LegendItemAlignLine(LegendItemAlignOf(line)), line);
}

TEST_F(LegendPage, ItemControlsWriteTheSelectedItemOnly)
{
    CustomItems({10, 30});
    TFormDuvLegend* page = Show(chart->Legend());
    page->PageControl1->setCurrentWidget(page->TabItems);
    page->LBItems->setCurrentRow(1);
    page->EItemText->setText("Wells");
    page->EItemText2->setText("12");
    page->CBItemAlign->setCurrentIndex(1);
    page->SEItemLeft->setValue(90);
    page->SEItemTop->setValue(120);
    const TLegendItem* item = Items().Peek(1);
    EXPECT_EQ(item->Text(), "Wells");
    EXPECT_EQ(item->Text2(), "12");
    EXPECT_EQ(item->Align(), 6);
    EXPECT_EQ(item->Left(), 90);
    EXPECT_EQ(item->Top(), 120);
    EXPECT_EQ(page->LBItems->item(1)->text().toStdString(), "1 Wells");
    EXPECT_EQ(Items().Peek(0)->Text(), "Item 0");

    // Without a selection nothing is written and the item panel is off.
    page->LBItems->setCurrentRow(-1);
    EXPECT_FALSE(page->PanelItem->isEnabled());
    EXPECT_FALSE(page->BDeleteItem->isEnabled());
    page->EItemText->setText("Nobody's");
    page->SEItemTop->setValue(300);
    // Handlers are called directly because clicking a disabled control does nothing. The font
    // handler must return before it opens its modal editor; nothing here would answer it and the
    // test would hang.
    page->SEItemLeftChange();
    page->CBItemDefaultClick();
    page->BItemFontClick();
    EXPECT_EQ(Items().Peek(0)->Text(), "Item 0");
    EXPECT_EQ(Items().Peek(1)->Text(), "Wells");
    EXPECT_EQ(Items().Peek(1)->Top(), 120);
}

TEST_F(LegendPage, TheCustomFlagsEnableTheirControls)
{
    TFormDuvLegend* page = Show(chart->Legend());
    // The legend records its computed items as it paints.
    chart->CreatePanelBitmap();
    ASSERT_EQ(Items().Count(), 2);
    ASSERT_FALSE(Items().Custom);
    page->PageControl1->setCurrentWidget(page->TabItems);
    EXPECT_EQ(page->LBItems->count(), 2);
    EXPECT_EQ(page->LBItems->item(0)->text().toStdString(), "0 Rivers");
    EXPECT_FALSE(Items().Custom) << "showing an item does not make the list custom";
    for (QWidget* w : std::initializer_list<QWidget*>{page->BAddItem, page->CBItemsPosition, page->PanelItem,
                                                      page->BDeleteItem})
        EXPECT_FALSE(w->isEnabled());

    page->CBCustomItems->click();
    EXPECT_TRUE(Items().Custom);
    EXPECT_TRUE(page->BAddItem->isEnabled());
    EXPECT_TRUE(page->PanelItem->isEnabled());
    EXPECT_TRUE(page->BDeleteItem->isEnabled());
    // There are two steps: a custom list allows adding, deleting and editing, but left, top and
    // alignment wait for the custom position flag as well.
    EXPECT_FALSE(page->SEItemLeft->isEnabled()) << "places need a custom position";
    page->CBItemsPosition->click();
    EXPECT_TRUE(Items().CustomPositioned);
    EXPECT_TRUE(page->SEItemLeft->isEnabled());
    EXPECT_TRUE(page->CBItemAlign->isEnabled());

    // Switching the list off shows it again as the legend has it.
    page->CBCustomItems->click();
    EXPECT_FALSE(Items().Custom);
    EXPECT_FALSE(page->BAddItem->isEnabled());
    EXPECT_FALSE(page->PanelItem->isEnabled());
}

// The row number stays the same while the items move up. Deleting row 1 of three selects the
// former item 2, now at 1; deleting that leaves one item, so the selection falls back to row 0,
// and then to -1 when the list is empty.
TEST_F(LegendPage, MinusSelectsTheNextItem)
{
    CustomItems({10, 30, 50});
    TFormDuvLegend* page = Show(chart->Legend());
    page->PageControl1->setCurrentWidget(page->TabItems);
    page->LBItems->setCurrentRow(1);
    page->BDeleteItem->click();
    ASSERT_EQ(Items().Count(), 2);
    EXPECT_EQ(Items().Peek(1)->Text(), "Item 2");
    EXPECT_EQ(page->LBItems->currentRow(), 1);
    EXPECT_EQ(page->EItemText->text().toStdString(), "Item 2");
    // The last one gone, the new last is selected.
    page->BDeleteItem->click();
    EXPECT_EQ(page->LBItems->currentRow(), 0);
    page->BDeleteItem->click();
    EXPECT_EQ(Items().Count(), 0);
    EXPECT_EQ(page->LBItems->currentRow(), -1);
    EXPECT_FALSE(page->BDeleteItem->isEnabled());
}

TEST_F(LegendPage, AnItemFontCancelledLeavesNoFontBehind)
{
    CustomItems({10});
    TFormDuvLegend* page = Show(chart->Legend());
    page->PageControl1->setCurrentWidget(page->TabItems);
    TLegendItem* item = Items().ItemAt(0);
    // PeekFont returns null while the item has no font of its own and makes none. The checks use
    // it because asking for the font in the ordinary way could create the very thing being tested.
    ASSERT_EQ(item->PeekFont(), nullptr);
    EXPECT_TRUE(page->CBItemDefault->isChecked());
    EXPECT_FALSE(page->CBItemDefault->isEnabled());
    // Must be called before the click that opens the editor. The editor is modal and holds up the
    // click, so the zero timer is queued first and fires inside the editor's own event loop, where
    // it finds the visible editor among the top-level windows.
    const auto answerFontEditor = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* editor = dynamic_cast<TDuvFontEditor*>(window); editor && editor->isVisible()) {
                    // The size is changed for both answers, so cancelling has a real edit to throw
                    // away.
                    editor->TBSize->setValue(19);
                    if (ok) editor->SetModalResult(mrOk);
                    else editor->reject();
                }
        });
    };
    answerFontEditor(false);
    // Returns only once the timer has closed the editor, so the result can be checked straight
    // away.
    page->BItemFont->click();
    EXPECT_EQ(item->PeekFont(), nullptr) << "the font reading made is dropped again";
    EXPECT_TRUE(page->CBItemDefault->isChecked());
    EXPECT_FALSE(page->CBItemDefault->isEnabled());

    answerFontEditor(true);
    page->BItemFont->click();
    ASSERT_NE(item->PeekFont(), nullptr);
    EXPECT_EQ(item->PeekFont()->Size(), 19);
    EXPECT_FALSE(page->CBItemDefault->isChecked());
    EXPECT_TRUE(page->CBItemDefault->isEnabled());

    // Cancelled on an item with its own font, the font stays (as it was).
    answerFontEditor(false);
    page->BItemFont->click();
    ASSERT_NE(item->PeekFont(), nullptr);
    EXPECT_EQ(item->PeekFont()->Size(), 19);

    // Ticking "default" drops the item's own font and disables the box again, since there is then
    // nothing left to drop.
    page->CBItemDefault->click();
    EXPECT_EQ(item->PeekFont(), nullptr);
    EXPECT_FALSE(page->CBItemDefault->isEnabled());
}

TEST_F(LegendPage, TheItemsTabIsHiddenWhileTheChartIsDesigned)
{
    for (const bool designing : {false, true}) {
        SCOPED_TRACE(designing);
        // Handed to the fixture's owner, so the test does not delete it.
        auto* designed = new editortest::TDesignedChart(&owner);
        designed->SetStateFlags(csDesigning, designing);
        TFormDuvLegend* page = Show(designed->Legend());
        const int items = page->PageControl1->indexOf(page->TabItems);
        // The tab is hidden, not removed, so its index stays valid and can still be asked about.
        EXPECT_EQ(page->PageControl1->isTabVisible(items), !designing);
        for (int i = 0; i < page->PageControl1->count(); ++i)
            if (i != items) {
                EXPECT_TRUE(page->PageControl1->isTabVisible(i));
            }
        // The page goes before its chart's state changes again, so it is not left showing a legend
        // in a state it was not loaded for.
        host.reset();
        designed->SetStateFlags(csDesigning, false);
    }
}

TEST_F(LegendPage, EachEditorTabEditsItsPartOfTheLegend)
{
    TCustomChartLegend& l = *chart->Legend();
    TFormDuvLegend* page = Show(&l);
    // The title, format and line editors are made when their tab is first opened, so their
    // accessors can return null before that. The symbol editor is there from the start.
    EXPECT_EQ(page->TitleEditor(), nullptr) << "made on first activation";
    page->PageControl1->setCurrentWidget(page->TabTitle);
    ASSERT_NE(page->TitleEditor(), nullptr);
    EXPECT_EQ(page->TitleEditor()->Shape(), l.PeekTitle());
    page->PageControl1->setCurrentWidget(page->TabFormat);
    ASSERT_NE(page->FormatEditor(), nullptr);
    // The format editor gets the legend itself as its shape, while the title editor gets the
    // legend's title.
    EXPECT_EQ(page->FormatEditor()->Shape(), &l);
    page->PageControl1->setCurrentWidget(page->TabLines);
    ASSERT_NE(page->LinesEditor(), nullptr);
    EXPECT_EQ(page->LinesEditor()->Pen(), l.DividingLines());
    page->PageControl1->setCurrentWidget(page->TabSymbols);
    page->SymbolEditor()->Built().Get<QComboBox>("CBSymbolPos")->setCurrentIndex(1);
    EXPECT_EQ(l.Symbol()->Position(), spRight);
}

TEST_F(LegendPage, WithoutALegendNothingIsLoadedOrWritten)
{
    // The page must also work with no legend at all: the steps below run its handlers with nothing
    // to write to, and must neither crash nor reach the chart's own legend.
    TFormDuvLegend* page = Show(nullptr);
    EXPECT_EQ(page->Legend(), nullptr);
    page->CBCustomPos->click();
    page->CBBoxes->setCurrentIndex(2);
    page->Built().Get<QRadioButton>("RBLeft")->click();
    page->SEMargin->setValue(5);
    page->PageControl1->setCurrentWidget(page->TabItems);
    page->BAddItem->click();
    page->PageControl1->setCurrentWidget(page->TabTitle);
    // Even opening the tab makes no editor here, because there is no title to hand it.
    EXPECT_EQ(page->TitleEditor(), nullptr);
    EXPECT_FALSE(chart->Legend()->CustomPosition());
}

// A legend set through the page: a free place, radio buttons, a title, dividing lines and a
// bottom row of its own, drawn on the real canvas as a person looked at it. Rerun with
// QB_UPDATE_PICTURES set to write the picture anew after a deliberate change.
TEST_F(LegendPage, AChartWithItsLegendSetThroughThePage)
{
    AddLine("Springs", 4);
    chart->Title()->Lines().SetText("Water sources");
    // The text was put straight into the lines object, so the title is told of the change
    // afterwards.
    chart->Title()->LinesChanged();
    TCustomChartLegend& l = *chart->Legend();
    TFormDuvLegend* page = Show(&l);
    // Has to come before left and top, which are ignored until the position is custom.
    page->CBCustomPos->click();
    page->SELeft->setValue(60);
    page->SETop->setValue(70);
    page->CBBoxes->setCurrentIndex(page->CBBoxes->findText("Radio buttons"));
    page->Built().Get<QCheckBox>("CBFontSeriesColor")->click();
    page->PageControl1->setCurrentWidget(page->TabTitle);
    page->TitleEditor()->MemoText->setPlainText("Sources");
    page->PageControl1->setCurrentWidget(page->TabLines);
    auto* linesVisible = page->LinesEditor()->Built().Get<QCheckBox>("CBVisible");
    // A click toggles, so it is made only when the box is off; otherwise it would hide the lines
    // the picture needs.
    if (!linesVisible->isChecked()) linesVisible->click();
    ASSERT_TRUE(l.DividingLines()->Visible());
    const std::unique_ptr<QImage> picture = chart->CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/editor/legend_page.png", 200));
}

}  // namespace
