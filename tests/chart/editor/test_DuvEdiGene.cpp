/*
 * Tests the chart editor's General page, the page navigator with its printing, and the list of
 * fonts in a chart. A GeneralPage test sets up a chart, opens the page on it, works a control and
 * reads the chart back, and often checks that other controls follow, since one setting can show on
 * several tabs. Dialogs are answered from a scripted queue that is filled before the call that
 * asks. Where Qt sends no signal for a change made in code, a test calls the page's handler or
 * emits the signal itself.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QGroupBox>
#include <QListWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvEdiGene.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/output/widgets/DuvPrevi.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartPalettes.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/series/RuRazaziMarks.h"
#include "platform/core/Component.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Printers.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

// Gives each test a new chart and the helpers to set its mouse settings, open the page on it and
// compare the controls with it.
class GeneralPage : public testing::Test {
protected:
    void SetUp() override
    {
        editortest::StartEditorModules();
        // Made with the fixture's owner and not deleted here; tests use the raw pointer while the
        // fixture lives.
        chart = new TChart(&owner);
    }
    // The page for the chart, shown (the edits write only while shown).
    std::unique_ptr<TFormDuvGeneral> Open()
    {
        auto form = std::make_unique<TFormDuvGeneral>();
        // The controls are filled before show(). As some edits are written only while the page is
        // shown, filling those boxes first cannot write back to the chart.
        form->RefreshControls(chart);
        form->show();
        return form;
    }
    // Sets all four values at once, so a table row does not inherit a setting from the row before
    // it.
    void SetMouse(bool zoomAllow, TMouseButton zoomButton, TPanningMode panning, TMouseButton scrollButton)
    {
        chart->Zoom().SetAllow(zoomAllow);
        chart->Zoom().SetMouseButton(zoomButton);
        chart->SetAllowPanning(panning);
        chart->SetScrollMouseButton(scrollButton);
    }
    // The arguments are list positions, given as Z, S or N, for the three combos that tell what
    // each mouse button does.
    static void ExpectCombos(const TFormDuvGeneral& form, int left, int middle, int right)
    {
        EXPECT_EQ(form.CBLeft->currentIndex(), left);
        EXPECT_EQ(form.CBMiddle->currentIndex(), middle);
        EXPECT_EQ(form.CBRight->currentIndex(), right);
    }
    // The Zoom and Scroll pages show what the chart holds, with their enabling.
    static void ExpectPages(const TFormDuvGeneral& form, bool zoomAllow, TMouseButton zoomButton, TPanningMode panning,
                            TMouseButton scrollButton)
    {
        EXPECT_EQ(form.Built().Get<QCheckBox>("CBAllowZoom")->isChecked(), zoomAllow);
        EXPECT_EQ(form.Built().Get<QComboBox>("CBZoomButton")->currentIndex(), static_cast<int>(zoomButton));
        // The zoom button and direction can be chosen only while zooming is allowed, but the
        // button is still shown when it is off.
        EXPECT_EQ(form.Built().Get<QComboBox>("CBZoomButton")->isEnabled(), zoomAllow);
        EXPECT_EQ(form.Built().Get<QComboBox>("CBZoomDirection")->isEnabled(), zoomAllow);
        // Indexed by the TPanningMode value, so the order here has to match none, horizontal,
        // vertical, both.
        const char* const scrolls[] = {"RBPanNone", "RBPanHoriz", "RBPanVert", "RBPanBoth"};
        EXPECT_TRUE(form.Built().Get<QRadioButton>(scrolls[panning])->isChecked());
        EXPECT_EQ(form.Built().Get<QComboBox>("CBScrollButton")->currentIndex(), static_cast<int>(scrollButton));
        // The scroll button depends on the panning mode alone; with pmNone there is nothing for it
        // to start.
        EXPECT_EQ(form.Built().Get<QComboBox>("CBScrollButton")->isEnabled(), panning != pmNone);
    }
    // Plays a user's choice in a button's combo: the index is set first because ButtonChange is
    // then told only the button, not the choice.
    static void Choose(TFormDuvGeneral& form, TMouseButton button, int choice)
    {
        form.ButtonCombo(button)->setCurrentIndex(choice);
        form.ButtonChange(button);
    }
    TComponent owner{nullptr};
    TChart* chart = nullptr;
};

// Serve both as the choice to make and as the combo position to expect, which keeps the tables
// below narrow.
constexpr int Z = TFormDuvGeneral::ciZoom, S = TFormDuvGeneral::ciScroll, N = TFormDuvGeneral::ciNothing;

TEST_F(GeneralPage, RegisteredAsTheChartEditorsGeneralPage)
{
    const TEditorFormClass* found = FindEditorFormClass("TFormDuvGeneral");
    ASSERT_NE(found, nullptr);
    // Created without a parent, so the smart pointer is its owner.
    std::unique_ptr<TDuvEditorForm> form(found->Create(nullptr));
    EXPECT_NE(dynamic_cast<TFormDuvGeneral*>(form.get()), nullptr);

    TChartEditForm editor;
    editor.SetChart(chart);
    // The page is asked for after its tab was selected, and must already be bound to the editor's
    // chart, which its Tag shows.
    editor.SubPage->setCurrentWidget(editor.TabGeneral);
    auto* page = dynamic_cast<TFormDuvGeneral*>(editor.PageForm(editor.TabGeneral));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Tag(), chart);
}

// A combo shows a function only if that function is on: with zoom off, the left combo reads
// Nothing although the zoom's button is still mbLeft.
TEST_F(GeneralPage, ButtonCombosAtShowFollowZoomAndScroll)
{
    struct Case {
        const char* name;
        bool zoomAllow;
        TMouseButton zoomButton;
        TPanningMode panning;
        TMouseButton scrollButton;
        // Expected positions of the three combos. With zoom on the middle button and horizontal
        // scrolling on the left, they read S, Z, N.
        int left, middle, right;
    } cases[] = {
        {"defaults", true, mbLeft, pmBoth, mbRight, Z, N, S},
        {"zoom off", false, mbLeft, pmBoth, mbRight, N, N, S},
        {"scroll off", true, mbLeft, pmNone, mbRight, Z, N, N},
        {"both off", false, mbMiddle, pmNone, mbLeft, N, N, N},
        {"zoom middle scroll left", true, mbMiddle, pmHorizontal, mbLeft, S, Z, N},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMouse(c.zoomAllow, c.zoomButton, c.panning, c.scrollButton);
        auto form = Open();
        ExpectCombos(*form, c.left, c.middle, c.right);
        EXPECT_EQ(form->Built().Get<QComboBox>("CBScrollButton")->isEnabled(), c.panning != pmNone);
    }
}

// Two functions cannot share a button. When one takes the other's button, the other moves: away
// from left or middle it goes to right, away from right it goes to left. With scroll on right,
// choosing zoom for right leaves zoom on right and scroll on left.
TEST_F(GeneralPage, ButtonChoicesMoveZoomAndScrollToTheirPartners)
{
    struct Case {
        const char* name;
        // starting state
        bool zoomAllow;
        TMouseButton zoomButton;
        TPanningMode panning;
        TMouseButton scrollButton;
        // the choice
        TMouseButton button;
        // Choosing scroll while panning is pmNone turns on pmBoth, but a one-way mode such as
        // pmHorizontal is kept. Choosing nothing switches off only the function that was on that
        // button.
        int choice;
        // afterwards
        bool zoomAllowAfter;
        // A function that was switched off keeps its button: nothing on the left button clears
        // zoom's Allow, while its MouseButton stays mbLeft.
        TMouseButton zoomAfter;
        TPanningMode panningAfter;
        TMouseButton scrollAfter;
        int left, middle, right;
    } cases[] = {
        {"zoom on left takes scroll's place: scroll goes right", true, mbRight, pmBoth, mbLeft, mbLeft, Z, true, mbLeft,
         pmBoth, mbRight, Z, N, S},
        {"zoom on right displaces scroll to left", true, mbLeft, pmBoth, mbRight, mbRight, Z, true, mbRight, pmBoth,
         mbLeft, S, N, Z},
        {"zoom on middle displaces scroll to right", true, mbLeft, pmVertical, mbMiddle, mbMiddle, Z, true, mbMiddle,
         pmVertical, mbRight, N, Z, S},
        {"zoom switched on again", false, mbRight, pmNone, mbRight, mbLeft, Z, true, mbLeft, pmNone, mbRight, Z, N, N},
        {"scroll on a chart without scrolling scrolls both ways", true, mbLeft, pmNone, mbRight, mbMiddle, S, true,
         mbLeft, pmBoth, mbMiddle, Z, S, N},
        {"scroll keeps a one-way mode", true, mbLeft, pmHorizontal, mbRight, mbMiddle, S, true, mbLeft, pmHorizontal,
         mbMiddle, Z, S, N},
        {"scroll on zoom's left moves zoom right", true, mbLeft, pmBoth, mbRight, mbLeft, S, true, mbRight, pmBoth,
         mbLeft, S, N, Z},
        {"scroll on zoom's right moves zoom left", true, mbRight, pmBoth, mbMiddle, mbRight, S, true, mbLeft, pmBoth,
         mbRight, Z, N, S},
        {"nothing on the zoom button stops zooming only", true, mbLeft, pmBoth, mbRight, mbLeft, N, false, mbLeft,
         pmBoth, mbRight, N, N, S},
        {"nothing on the scroll button stops scrolling only", true, mbLeft, pmBoth, mbRight, mbRight, N, true, mbLeft,
         pmNone, mbRight, Z, N, N},
        {"nothing on a free button changes nothing", true, mbLeft, pmBoth, mbRight, mbMiddle, N, true, mbLeft, pmBoth,
         mbRight, Z, N, S},
        // The combo that held the moved function no longer claims it.
        {"zoom moved away from left", true, mbLeft, pmBoth, mbRight, mbMiddle, Z, true, mbMiddle, pmBoth, mbRight, N,
         Z, S},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMouse(c.zoomAllow, c.zoomButton, c.panning, c.scrollButton);
        auto form = Open();
        // The page is not reopened after the choice, so the checks below also show that the two
        // other combos and the Zoom and Scroll tabs were updated in place.
        Choose(*form, c.button, c.choice);
        EXPECT_EQ(chart->Zoom().Allow(), c.zoomAllowAfter);
        EXPECT_EQ(chart->Zoom().MouseButton(), c.zoomAfter);
        EXPECT_EQ(chart->AllowPanning(), c.panningAfter);
        EXPECT_EQ(chart->ScrollMouseButton(), c.scrollAfter);
        ExpectCombos(*form, c.left, c.middle, c.right);
        ExpectPages(*form, c.zoomAllowAfter, c.zoomAfter, c.panningAfter, c.scrollAfter);
    }
}

// Three settings feed one group of radio buttons, and the first that is not pmwNone wins, in the
// order panning, zoom, chart zoom. In the first row all three are set, and scroll is ticked.
TEST_F(GeneralPage, WheelLoadsFromTheThreeWheelSettings)
{
    struct Case {
        const char* name;
        TMouseWheelStyle panning, zoom, chartZoom;
        const char* ticked;
        // Taken from the winning setting alone: in the data zoom row the chart zoom is inverted,
        // yet the box stays unticked because the zoom itself is pmwNormal. With nothing chosen the
        // box is disabled.
        bool inverted, invertedEnabled;
    } cases[] = {
        {"scroll", pmwInverted, pmwNormal, pmwNormal, "RBWheelScroll", true, true},
        {"data zoom", pmwNone, pmwNormal, pmwInverted, "RBWheelZoom", false, true},
        {"chart zoom", pmwNone, pmwNone, pmwInverted, "RBWheelChart", true, true},
        {"nothing", pmwNone, pmwNone, pmwNone, "RBWheelNothing", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart->Panning().SetMouseWheel(c.panning);
        chart->Zoom().SetMouseWheel(c.zoom);
        chart->SetZoomWheel(c.chartZoom);
        auto form = Open();
        // Goes through the whole group by object name, so a second ticked button would fail as
        // well as a missing one.
        for (QRadioButton* radio : {form->RBWheelScroll, form->RBWheelZoom, form->RBWheelChart, form->RBWheelNothing})
            EXPECT_EQ(radio->isChecked(), radio->objectName() == c.ticked) << radio->objectName().toStdString();
        EXPECT_EQ(form->CBWheelInverted->isChecked(), c.inverted);
        EXPECT_EQ(form->CBWheelInverted->isEnabled(), c.invertedEnabled);
    }
}

// The settings exclude each other when written: the chosen one gets pmwNormal or pmwInverted, and
// the other two are reset to pmwNone.
TEST_F(GeneralPage, WheelClicksWriteAllThreeSettings)
{
    struct Case {
        const char* radio;
        bool inverted;
        TMouseWheelStyle panning, zoom, chartZoom;
    } cases[] = {
        {"RBWheelScroll", false, pmwNormal, pmwNone, pmwNone},  {"RBWheelScroll", true, pmwInverted, pmwNone, pmwNone},
        {"RBWheelZoom", true, pmwNone, pmwInverted, pmwNone},   {"RBWheelChart", false, pmwNone, pmwNone, pmwNormal},
        {"RBWheelNothing", true, pmwNone, pmwNone, pmwNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.radio) + (c.inverted ? " inverted" : ""));
        // All three start switched on, so a setting that the click failed to reset would stand
        // out.
        chart->Panning().SetMouseWheel(pmwInverted);
        chart->Zoom().SetMouseWheel(pmwNormal);
        chart->SetZoomWheel(pmwInverted);
        auto form = Open();
        // Set before the radio button is clicked, because the value written on that click depends
        // on it.
        form->CBWheelInverted->setChecked(c.inverted);
        auto* radio = form->findChild<QRadioButton*>(c.radio);
        // With panning on, the page opens with RBWheelScroll already ticked. Qt's click() sends
        // clicked even then, so the scroll rows still write; a handler tied to toggled alone would
        // not run.
        radio->click();
        EXPECT_EQ(chart->Panning().MouseWheel(), c.panning);
        EXPECT_EQ(chart->Zoom().MouseWheel(), c.zoom);
        EXPECT_EQ(chart->ZoomWheel(), c.chartZoom);
    }
    // Ticking inverted afterwards turns the chosen one over.
    auto form = Open();
    // The last row left all three settings off, and such a page opens with the inverted box
    // disabled. Qt ignores click() on a disabled button, so a wheel function is chosen first.
    form->RBWheelZoom->click();
    form->CBWheelInverted->click();
    EXPECT_EQ(chart->Zoom().MouseWheel(), form->CBWheelInverted->isChecked() ? pmwInverted : pmwNormal);
    EXPECT_EQ(chart->Panning().MouseWheel(), pmwNone);
}

// Walks through the controls of the Zoom and Scroll tabs on one open page. The steps build on each
// other, so the zoom button moved to the middle is still there when the scroll settings are tried.
TEST_F(GeneralPage, ZoomScrollAndHoverControlsWriteTheirProperties)
{
    auto form = Open();
    form->Built().Get<QCheckBox>("CBAnimatedZoom")->click();
    // Each of these clicks toggles, so expecting true relies on a new chart having the option off.
    EXPECT_TRUE(chart->Zoom().Animated());
    form->Built().Get<QCheckBox>("CBUpLeft")->click();
    EXPECT_TRUE(chart->Zoom().UpLeftZooms());
    form->Built().Get<QCheckBox>("CBAspect")->click();
    EXPECT_TRUE(chart->Zoom().KeepAspectRatio());
    form->CBFullRepaint->click();
    EXPECT_TRUE(chart->Zoom().FullRepaint);
    form->Built().Get<QComboBox>("CBZoomDirection")->setCurrentIndex(1);
    // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the signal
    // is emitted by hand after the index is set.
    emit form->Built().Get<QComboBox>("CBZoomDirection")->activated(1);
    EXPECT_EQ(chart->Zoom().Direction(), tzdVertical);
    // List positions follow TMouseButton, in which the middle button is 2 and not 1.
    form->Built().Get<QComboBox>("CBZoomButton")->setCurrentIndex(2);
    emit form->Built().Get<QComboBox>("CBZoomButton")->activated(2);
    EXPECT_EQ(chart->Zoom().MouseButton(), mbMiddle);
    // The same setting is shown twice: a change on the Zoom tab has to reach the button combos as
    // well.
    EXPECT_EQ(form->CBMiddle->currentIndex(), Z);
    form->Built().Get<QSpinBox>("EZoomSteps")->setValue(20);
    EXPECT_EQ(chart->Zoom().AnimatedSteps(), 20);
    form->Built().Get<QSpinBox>("EMinPixels")->setValue(5);
    EXPECT_EQ(chart->Zoom().MinimumPixels(), 5);

    form->Built().Get<QRadioButton>("RBPanNone")->click();
    EXPECT_EQ(chart->AllowPanning(), pmNone);
    EXPECT_FALSE(form->Built().Get<QComboBox>("CBScrollButton")->isEnabled());
    // Leaving pmNone has to enable the scroll button again at once, without the page being opened
    // anew.
    form->Built().Get<QRadioButton>("RBPanVert")->click();
    EXPECT_EQ(chart->AllowPanning(), pmVertical);
    EXPECT_TRUE(form->Built().Get<QComboBox>("CBScrollButton")->isEnabled());
    form->Built().Get<QComboBox>("CBScrollButton")->setCurrentIndex(0);
    emit form->Built().Get<QComboBox>("CBScrollButton")->activated(0);
    EXPECT_EQ(chart->ScrollMouseButton(), mbLeft);
    form->Built().Get<QCheckBox>("CBInsideBounds")->click();
    EXPECT_TRUE(chart->Panning().InsideBounds());

    // Read before the click, so the check holds whether the hover starts visible or not.
    const bool hover = chart->Hover()->Visible();
    form->Built().Get<QCheckBox>("CBHover")->click();
    EXPECT_EQ(chart->Hover()->Visible(), !hover);
}

// A zoom option writes only itself: the zoom's mouse button, moved by the Mouse page's combos
// after the page was shown, is not put back by a later tick of another option.
TEST_F(GeneralPage, AZoomOptionKeepsTheButtonTheMousePageMoved)
{
    SetMouse(true, mbLeft, pmBoth, mbRight);
    auto form = Open();
    // Scroll takes the left button and pushes zoom to the right one. From here the chart differs
    // from what it held when the page was shown.
    Choose(*form, mbLeft, S);
    ASSERT_EQ(chart->Zoom().MouseButton(), mbRight);
    for (QCheckBox* option : {form->Built().Get<QCheckBox>("CBAnimatedZoom"), form->Built().Get<QCheckBox>("CBUpLeft"), form->Built().Get<QCheckBox>("CBAspect")}) {
        SCOPED_TRACE(option->objectName().toStdString());
        option->click();
        EXPECT_EQ(chart->Zoom().MouseButton(), mbRight);
        EXPECT_EQ(chart->ScrollMouseButton(), mbLeft);
        // The combos must keep showing the swap too: scroll on left, nothing on middle, zoom on
        // right.
        ExpectCombos(*form, S, N, Z);
    }
}

TEST_F(GeneralPage, HistoricalUnzoomOffClearsTheHistory)
{
    chart->Zoom().SetHistory(true);
    // One entry is put in the history, so the count of 0 at the end can only come from clearing
    // it.
    chart->Zoom().ZoomHistory().Add();
    auto form = Open();
    ASSERT_TRUE(form->Built().Get<QCheckBox>("CBHistory")->isChecked());
    form->Built().Get<QCheckBox>("CBHistory")->click();
    EXPECT_FALSE(chart->Zoom().History());
    // The history object itself stays when the option is switched off; only its entries go.
    ASSERT_NE(chart->Zoom().PeekZoomHistory(), nullptr);
    EXPECT_EQ(chart->Zoom().PeekZoomHistory()->Count(), 0);
}

TEST_F(GeneralPage, StepsAndMinimumPixelsWriteOnlyWhileShown)
{
    auto form = Open();
    // The boxes still take the new values while the page is hidden, but 30 and 40 must not reach
    // the chart, which keeps the 8 and 16 it started with.
    form->hide();
    form->Built().Get<QSpinBox>("EZoomSteps")->setValue(30);
    form->Built().Get<QSpinBox>("EMinPixels")->setValue(40);
    EXPECT_EQ(chart->Zoom().AnimatedSteps(), 8);
    EXPECT_EQ(chart->Zoom().MinimumPixels(), 16);
}

// Every zoom control but the allow box itself goes with that box, which must stay usable so that
// zooming can be switched on again.
TEST_F(GeneralPage, ZoomControlsFollowAllow)
{
    chart->Zoom().SetAllow(false);
    auto form = Open();
    // The same pointers are checked before and after the click, so the controls have to change
    // state in place.
    const QWidget* dependent[] = {form->Built().Get<QCheckBox>("CBAnimatedZoom"), form->Built().Get<QSpinBox>("EZoomSteps"), form->Built().Get<QSpinBox>("EMinPixels"), form->Built().Get<QComboBox>("CBZoomDirection"),
                                  form->Built().Get<QComboBox>("CBZoomButton"),   form->Built().Get<QCheckBox>("CBUpLeft"),   form->Built().Get<QCheckBox>("CBHistory"),  form->Built().Get<QCheckBox>("CBAspect")};
    for (const QWidget* control : dependent) EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    form->Built().Get<QCheckBox>("CBAllowZoom")->click();
    EXPECT_TRUE(chart->Zoom().Allow());
    for (const QWidget* control : dependent) EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    // Allowing zoom gives its button back to the combo: zoom returns to the left button, which it
    // held all the time.
    EXPECT_EQ(form->CBLeft->currentIndex(), Z);
}

}  // namespace

namespace {

TEST_F(GeneralPage, SubEditorsAreEmbeddedOnTheFirstVisitOfTheirPage)
{
    auto form = Open();
    // Before a visit the three getters return null, so a caller has to allow for an editor that
    // was not made yet.
    EXPECT_EQ(form->ZoomPenEditor(), nullptr);
    EXPECT_EQ(form->ZoomBrushEditor(), nullptr);
    EXPECT_EQ(form->CursorEditor(), nullptr);

    // Two levels of tabs: the Zoom tab first, then the border tab inside it, whose visit makes the
    // pen editor.
    form->PageControl1->setCurrentWidget(form->TabZoom);
    form->PageControlZoom->setCurrentWidget(form->TabZoomBorder);
    ASSERT_NE(form->ZoomPenEditor(), nullptr);
    // The editor's Tag holds the object being edited, here the zoom's own pen and not a copy.
    EXPECT_EQ(form->ZoomPenEditor()->Tag(), chart->Zoom().PeekPen());
    EXPECT_EQ(form->ZoomPenEditor()->parentWidget(), form->TabZoomBorder);
    form->PageControlZoom->setCurrentWidget(form->TabZoomPattern);
    ASSERT_NE(form->ZoomBrushEditor(), nullptr);
    EXPECT_EQ(form->ZoomBrushEditor()->Tag(), chart->Zoom().PeekBrush());

    // Later visits keep the editors made first.
    TDuvEditorForm* pen = form->ZoomPenEditor();
    form->PageControlZoom->setCurrentWidget(form->TabZoomOptions);
    form->PageControlZoom->setCurrentWidget(form->TabZoomBorder);
    // Making a second editor on the way back would leave two of them on one tab and break pointers
    // taken earlier.
    EXPECT_EQ(form->ZoomPenEditor(), pen);
}

TEST_F(GeneralPage, TheCursorPagePicksTheChartsCursor)
{
    // Set before the page opens, so the cursor editor has a value to load that differs from the
    // one picked later.
    chart->SetCursor(crCross);
    auto form = Open();
    form->PageControl1->setCurrentWidget(form->TabCursor);
    TMouseCursorEdit* editor = form->CursorEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget(), form->TabCursor);
    EXPECT_EQ(editor->Cursor(), crCross);
    EXPECT_EQ(editor->CBCursor->currentText(), "Cross");

    const int index = editor->CBCursor->findText("HandPoint");
    ASSERT_GE(index, 0);
    editor->CBCursor->setCurrentIndex(index);
    // The handler is called directly after the index is set, as if the user had picked the entry.
    editor->CBCursorChange();
    EXPECT_EQ(chart->Cursor(), crHandPoint);
    // The choice is stored in both places; with only Cursor written, SavedCursor would still hold
    // crCross.
    EXPECT_EQ(chart->SavedCursor, crHandPoint);

    // The cursor names stay as they are when the page is translated.
    const std::vector<QWidget*> excluded = form->TranslationExclusions();
    // The combo is matched by pointer, so the exclusion covers this very widget, which exists only
    // after the Cursor tab was visited.
    EXPECT_NE(std::find(excluded.begin(), excluded.end(), editor->CBCursor), excluded.end());
}

}  // namespace

namespace {

// Reads the palette back from what the list shows, so a test can compare the display with the
// chart.
std::vector<TColor> ListColors(const TFormDuvGeneral& form)
{
    std::vector<TColor> colors;
    for (int i = 0; i < form.LBColors->count(); ++i) {
        const QColor c = form.LBColors->item(i)->background().color();
        // TColor has red in the lowest byte: pure red is 0x0000FF, and a QColor of (18, 52, 86)
        // becomes 0x563412.
        colors.push_back(static_cast<TColor>(c.red() | c.green() << 8 | c.blue() << 16));
    }
    return colors;
}

// Row 0 is the added "Default" entry, so palette n sits at row n + 1: index 5 is row 6. Index 0 is
// the exception and shows as row 0, like -1. Index -2 means a custom palette.
TEST_F(GeneralPage, PaletteNamesAndIndexMapping)
{
    struct Case {
        int index;
        int row;
        bool custom;
    } cases[] = {{-1, 0, false}, {0, 0, false}, {1, 2, false}, {5, 6, false}, {-2, -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        chart->SetColorPaletteIndex(c.index);
        auto form = Open();
        ASSERT_NE(ChartPaletteNames, nullptr);
        EXPECT_EQ(form->LBPalette->count(), ChartPaletteNames->Count() + 1);
        EXPECT_EQ(form->LBPalette->item(0)->text(), "Default");
        // For a custom palette the row is not checked, as -1 in the table only marks that.
        if (c.row >= 0) {
            EXPECT_EQ(form->LBPalette->currentRow(), c.row);
        }
        EXPECT_EQ(form->CBCustom->isChecked(), c.custom);
        // The names and the colour buttons exclude each other: one group is enabled only while the
        // other is not.
        EXPECT_EQ(form->LBPalette->isEnabled(), !c.custom);
        EXPECT_EQ(form->GBColors->isEnabled(), c.custom);
        // A chart without colours of its own shows the default palette, so the list is not left
        // empty.
        EXPECT_EQ(ListColors(*form), chart->CustomPalette.empty() ? DefaultColorPalette : chart->CustomPalette);
    }
    // Choosing a name applies its palette.
    chart->SetColorPaletteIndex(-1);
    auto form = Open();
    form->LBPalette->setCurrentRow(3);
    // Selecting a row in code is no click, so the handler is run by hand. Row 3 then gives palette
    // index 2.
    form->LBPaletteClick();
    EXPECT_EQ(chart->ColorPaletteIndex(), 2);
    EXPECT_EQ(ListColors(*form), TColorPalettes::BuiltInPalette(2));
}

// Each edit starts from a built-in palette and has to do two things: change the colours and turn
// the index into -2, since the result no longer matches the named palette.
TEST_F(GeneralPage, EveryPaletteEditMakesThePaletteCustom)
{
    struct Case {
        const char* name;
        std::function<void(TFormDuvGeneral&, TScriptedUiServices&)> edit;
        // Makes the same edit on a plain vector, which gives the colours to expect without using
        // the page.
        std::function<std::vector<TColor>(std::vector<TColor>)> expected;
    } cases[] = {
        {"add", [](TFormDuvGeneral& f, TScriptedUiServices& ui) {
             // The answer is queued before the handler runs, because the handler opens the colour
             // dialog and reads the answer at once.
             ui.Push(TUiAnswer::ChooseColor(0x123456));
             f.BAddColorClick();
         },
         [](std::vector<TColor> c) { c.push_back(0x123456); return c; }},
        {"delete", [](TFormDuvGeneral& f, TScriptedUiServices&) {
             f.LBColors->setCurrentRow(1);
             f.BDeleteColorClick();
         },
         [](std::vector<TColor> c) { c.erase(c.begin() + 1); return c; }},
        {"change", [](TFormDuvGeneral& f, TScriptedUiServices& ui) {
             f.LBColors->setCurrentRow(2);
             ui.Push(TUiAnswer::ChooseColor(0x00ABCD));
             f.BChangeColorClick();
         },
         [](std::vector<TColor> c) { c[2] = 0x00ABCD; return c; }},
        {"down", [](TFormDuvGeneral& f, TScriptedUiServices&) {
             f.LBColors->setCurrentRow(0);
             f.CBCustom->click();
             // The row is selected again after the custom box was clicked, so the move starts at
             // row 0 whatever that click did to the selection.
             f.LBColors->setCurrentRow(0);
             f.BColorDownClick();
         },
         [](std::vector<TColor> c) { std::swap(c[0], c[1]); return c; }},
        {"dropped on another", [](TFormDuvGeneral& f, TScriptedUiServices&) {
             f.LBColors->setCurrentRow(3);
             // Dropping row 3 on row 1 exchanges the two colours; the ones between keep their
             // places, unlike a move by insertion.
             f.LBColorsDragDrop(1);
         },
         [](std::vector<TColor> c) { std::swap(c[3], c[1]); return c; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart->SetColorPaletteIndex(1);
        const std::vector<TColor> before = TColorPalettes::BuiltInPalette(1);
        // Choosing a palette by index copies its colours into CustomPalette, and the edits then
        // work on those.
        ASSERT_EQ(chart->CustomPalette, before);
        TScriptedUiServices ui;
        // Declared after ui and so destroyed before it, which ends the use of the scripted
        // services while they still exist.
        TScopedUiServices installed(ui);
        auto form = Open();
        c.edit(*form, ui);
        EXPECT_EQ(chart->ColorPaletteIndex(), -2);
        EXPECT_TRUE(form->CBCustom->isChecked());
        EXPECT_FALSE(form->LBPalette->isEnabled());
        EXPECT_EQ(chart->CustomPalette, c.expected(before));
        EXPECT_EQ(ListColors(*form), chart->CustomPalette);
    }
}

// The three bars are offsets from the colours the page started with, not from the last result.
// Each part is held within 0..240: a hue of 200 moved by 100 becomes 240 and does not wrap to 60.
TEST_F(GeneralPage, HueLuminanceAndSaturationShiftFromTheSavedColours)
{
    chart->SetColorPaletteIndex(-2);
    // Black, white and grey stand at the ends and the middle of the scale, so large shifts run
    // into the limits in both directions.
    chart->CustomPalette = {0x0000FF, 0x00FF00, 0x808080, 0x000000, 0xFFFFFF, 0x1E90FF};
    const std::vector<TColor> saved = chart->CustomPalette;
    auto form = Open();
    struct Shift {
        int luminance, hue, saturation;
    } shifts[] = {{40, 0, 0}, {0, 100, 0}, {-128, 128, -50}, {128, -128, 128}};
    for (const Shift& s : shifts) {
        SCOPED_TRACE(testing::Message() << s.luminance << " " << s.hue << " " << s.saturation);
        // The bars are set one after another and each may recompute the palette; only the state
        // after the third is compared.
        form->SBLuminance->setValue(s.luminance);
        form->SBHue->setValue(s.hue);
        form->SBSaturation->setValue(s.saturation);
        ASSERT_EQ(chart->CustomPalette.size(), saved.size());
        for (std::size_t i = 0; i < saved.size(); ++i) {
            // The expected colour is worked out afresh from the saved one, so shifts that piled up
            // from row to row would fail here.
            const THLS hls = ColorToHLS(saved[i]);
            EXPECT_EQ(chart->CustomPalette[i],
                      ColorFromHLS(std::clamp(hls.Hue + s.hue, 0, 240), std::clamp(hls.Luminance + s.luminance, 0, 240),
                                   std::clamp(hls.Saturation + s.saturation, 0, 240)))
                << i;
        }
    }
    form->SBLuminance->setValue(0);
    form->SBHue->setValue(0);
    form->SBSaturation->setValue(0);
    // With all bars at zero the exact starting colours must return. Shifts applied to earlier
    // results could not give that, as the limits lose information.
    EXPECT_EQ(chart->CustomPalette, saved);
}

TEST_F(GeneralPage, PaletteFilesThroughTheDialogs)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("colours.txt");
    chart->SetColorPaletteIndex(-2);
    chart->CustomPalette = {0x112233, 0x445566};
    TScriptedUiServices ui;
    TScopedUiServices installed(ui);
    auto form = Open();
    ui.Push(TUiAnswer::SaveFile(path));
    form->BSavePaletteClick();
    // The file written by the page is read back by the library function, so both have to agree on
    // the format.
    EXPECT_EQ(LoadColorPaletteFile(path), chart->CustomPalette);

    // A good file replaces the palette, a bad one leaves it as it was.
    SaveColorPaletteFile(path, {0x010203, 0x040506, 0x070809});
    // Selecting a built-in palette first means that the index of -2 further down has to come from
    // the loading.
    chart->SetColorPaletteIndex(3);
    ui.Push(TUiAnswer::OpenFile(path));
    form->BLoadPaletteClick();
    EXPECT_EQ(chart->ColorPaletteIndex(), -2);
    EXPECT_EQ(chart->CustomPalette, (std::vector<TColor>{0x010203, 0x040506, 0x070809}));
    EXPECT_EQ(ListColors(*form), chart->CustomPalette);

    {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the page reads it. The second line is the bad one, after a line that could
        // already have been taken over.
        std::ofstream(path, std::ios::binary) << "$00000001\nnot a colour\n";
    }
    chart->SetColorPaletteIndex(4);
    const std::vector<TColor> before = chart->CustomPalette;
    ui.Push(TUiAnswer::OpenFile(path));
    // The error is passed on to the caller, but only before anything was applied: the index stays
    // 4 and the colours stay whole, without the good first line.
    EXPECT_THROW(form->BLoadPaletteClick(), EConvertError);
    EXPECT_EQ(chart->ColorPaletteIndex(), 4);
    EXPECT_EQ(chart->CustomPalette, before);
}

}  // namespace

namespace {

// The chart, the scripted ui and AddLine used in these tests come from the base fixture.
class PageNavigator : public editortest::ChartEditorFixture {};

// Keeps the buttons it was told about in order, so a missing and a doubled notification both show.
struct ClickRecorder {
    std::vector<TDuvNavigateBtn> told;
    void Clicked(TDuvNavigateBtn b) { told.push_back(b); }
};

TEST_F(PageNavigator, ButtonsFollowThePageAndClicksMoveIt)
{
    AddLine("One", 10);
    chart->Pages()->SetMaxPointsPerPage(3);
    // Ten points at three to a page make pages of 3, 3, 3 and 1.
    ASSERT_EQ(chart->GetPageCount(), 4);
    TChartPageNavigator bar;
    bar.SetChart(chart);
    // Gives one digit for each button in the order first, prior, next, last, 1 for enabled. On the
    // first page only next and last can be used: "0011".
    const auto states = [&] {
        std::string s;
        for (TDuvNavigateBtn b : {TDuvNavigateBtn::nbFirst, TDuvNavigateBtn::nbPrior, TDuvNavigateBtn::nbNext,
                                  TDuvNavigateBtn::nbLast})
            s += bar.Button(b)->isEnabled() ? '1' : '0';
        return s;
    };
    struct Case {
        int page;
        const char* states;
    } shown[] = {{1, "0011"}, {2, "1111"}, {4, "1100"}};
    for (const Case& c : shown) {
        // Set from elsewhere: the page change event refreshes the bar.
        chart->Pages()->SetCurrent(c.page);
        EXPECT_EQ(states(), c.states) << c.page;
    }
    struct Click {
        int from;
        TDuvNavigateBtn button;
        // The page afterwards. Next on page 4 and prior on page 1 stay where they are, so the
        // navigator has to keep the page within 1..4.
        int to;
        const char* states;
    } clicks[] = {
        {1, TDuvNavigateBtn::nbNext, 2, "1111"},  {2, TDuvNavigateBtn::nbLast, 4, "1100"},
        {4, TDuvNavigateBtn::nbPrior, 3, "1111"}, {3, TDuvNavigateBtn::nbFirst, 1, "0011"},
        {4, TDuvNavigateBtn::nbNext, 4, "1100"},  {1, TDuvNavigateBtn::nbPrior, 1, "0011"},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(testing::Message() << c.from << " " << static_cast<int>(c.button));
        chart->Pages()->SetCurrent(c.from);
        ClickRecorder recorder;
        bar.OnButtonClicked = {&recorder, &ClickRecorder::Clicked};
        // Called on the bar and not on the button, which allows the end cases to be tried although
        // their buttons are disabled there.
        bar.ButtonClicked(c.button);
        EXPECT_EQ(chart->Pages()->Current(), c.to);
        EXPECT_EQ(states(), c.states);
        // The handler is told once for each click, even when the page could not move.
        EXPECT_EQ(recorder.told, std::vector<TDuvNavigateBtn>{c.button});
        // The recorder ends with this round while the bar lives on, so the handler must be cleared
        // before it points to a dead object.
        bar.OnButtonClicked = nullptr;
    }
}

TEST_F(PageNavigator, ChangedValuesRefreshTheButtons)
{
    TLineSeries* series = AddLine("One", 3);
    chart->Pages()->SetMaxPointsPerPage(3);
    TChartPageNavigator bar;
    bar.SetChart(chart);
    // Three points fill exactly one page, so there is no next one yet.
    EXPECT_FALSE(bar.Button(TDuvNavigateBtn::nbNext)->isEnabled());
    for (int i = 0; i < 3; ++i) series->AddPointXY(10 + i, i);
    // Three more points make six, which is two pages. The event is what has to make the bar look
    // again, as nobody turned a page.
    chart->NotifySeriesEvent(series, TSeriesEventKind::DataChanged);
    EXPECT_TRUE(bar.Button(TDuvNavigateBtn::nbNext)->isEnabled());
}

TEST_F(PageNavigator, ThePrintPreviewOfAChartMakesThePageNavigator)
{
    ASSERT_TRUE(ChartPageNavigatorClass);
    QWidget parent;
    // Declared after its parent and so deleted first; Qt then takes it off the parent, which does
    // not delete it a second time.
    std::unique_ptr<TCustomDuvNavigator> bar(ChartPageNavigatorClass(&parent));
    EXPECT_NE(dynamic_cast<TChartPageNavigator*>(bar.get()), nullptr);
}

}  // namespace

namespace {

// A one-page chart prints its page without asking; a longer one prints the range the print
// dialog answers (offering every page, every page preselected), and nothing when it is cancelled.
TEST_F(PageNavigator, PrintAsksForTheRangeOfAPagedChart)
{
    struct Case {
        int points;
        std::vector<TUiAnswer> script;
        const char* offered;  // "" when no dialog may open
        // Page numbers count from 1, in the order they should come out. An empty list stands for a
        // cancelled dialog.
        std::vector<int> printed;
    } cases[] = {
        {3, {}, "", {1}},
        {10, {TUiAnswer::PrintPages(1, 4)}, "1-4", {1, 2, 3, 4}},
        {10, {TUiAnswer::PrintPages(2, 3)}, "1-4", {2, 3}},
        {10, {TUiAnswer::PrintPages(4, 4)}, "1-4", {4}},
        {10, {TUiAnswer::Cancel(TUiCallKind::Print)}, "1-4", {}},
    };
    TLineSeries* series = AddLine("One", 0);
    chart->Pages()->SetMaxPointsPerPage(3);
    TChartPageNavigator bar;
    bar.SetChart(chart);
    // Prints into a recording printer and copies out the pages and steps. The copies are taken
    // before the former printer is put back, because that call hands back the recording one, which
    // is then dropped.
    const auto print = [&](std::vector<QImage>& pages, std::vector<std::string>& steps) {
        auto owned = std::make_unique<TRecordingPrinter>(400, 300);
        TRecordingPrinter* printer = owned.get();
        std::unique_ptr<TPrinter> previous = SetPrinter(std::move(owned));
        bar.Print();
        pages = printer->Pages();
        steps = printer->Steps;
        SetPrinter(std::move(previous));
    };
    // Each page of the longer chart as printing all of them gives it: the judge of which pages a
    // range printed.
    for (int i = 0; i < 10; ++i) series->AddPointXY(i, i * i % 7);
    std::vector<QImage> every;
    std::vector<std::string> steps;
    // The longer chart has four pages, so even this reference run opens the dialog and needs an
    // answer.
    ui.Push(TUiAnswer::PrintPages(1, 4));
    print(every, steps);
    ASSERT_EQ(every.size(), 4u);
    // Pages that looked alike could not tell which range was printed, so the first two must
    // differ.
    EXPECT_NE(every[0], every[1]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        series->ClearPoints();
        for (int i = 0; i < c.points; ++i) series->AddPointXY(i, i * i % 7);
        // Starts on page 2 where there is one, so a return to page 1 after printing would be
        // noticed. The three-point chart has a single page and stays on 1.
        chart->Pages()->SetCurrent(2 <= chart->GetPageCount() ? 2 : 1);
        const int current = chart->Pages()->Current();
        for (const TUiAnswer& answer : c.script) ui.Push(answer);
        // The log keeps growing over the cases, so a new dialog is recognised by one entry more
        // than at this point.
        const size_t logged = ui.Log().size();
        std::vector<QImage> pages;
        print(pages, steps);
        if (c.offered[0]) {
            ASSERT_EQ(ui.Log().size(), logged + 1);
            EXPECT_EQ(ui.Log().back().Kind, TUiCallKind::Print);
            EXPECT_EQ(ui.Log().back().Text, c.offered);
            // The preselected range equals the one offered, so accepting the dialog unchanged
            // prints the whole chart.
            EXPECT_EQ(ui.Log().back().Default, c.offered);
        } else {
            EXPECT_EQ(ui.Log().size(), logged);
        }
        ASSERT_EQ(pages.size(), c.printed.size());
        // The reference pages come from the ten-point chart, so the pictures are compared only for
        // that one. Printed page 3 is every[2], as the vector counts from 0.
        for (size_t i = 0; i < pages.size() && c.points == 10; ++i)
            EXPECT_EQ(pages[i], every[c.printed[i] - 1]) << "page " << c.printed[i];
        // A cancelled dialog must not even start a print job: the printer saw no step at all.
        EXPECT_EQ(steps.empty(), c.printed.empty());
        // Printing leaves the user on the page shown.
        EXPECT_EQ(chart->Pages()->Current(), current);
    }
}

// Runs the real Qt printer instead of the recording one. One page is enough, as it asks for no
// range and so needs no scripted answer.
TEST_F(PageNavigator, AOnePageChartPrintsToAPdfFile)
{
    AddLine("One", 3);
    qbtest::TempDir dir;
    auto pdf = std::make_unique<TQtPrinter>();
    pdf->SetOutputFileName(dir.file("chart.pdf"));
    std::unique_ptr<TPrinter> previous = SetPrinter(std::move(pdf));
    TChartPageNavigator bar;
    bar.SetChart(chart);
    bar.Print();
    // Puts the former printer back and drops the PDF one before the file is read.
    SetPrinter(std::move(previous));
    std::ifstream file(dir.file("chart.pdf"), std::ios::binary);
    std::string head(5, '\0');
    file.read(head.data(), 5);
    // PDF files begin with these five characters. If the file was missing or empty, head would
    // keep its zero bytes and fail here.
    EXPECT_EQ(head, "%PDF-");
}

}  // namespace

namespace {

class FontItems : public editortest::ChartEditorFixture {};

// Pins the order, the texts and the objects of the list. The order matters to callers that work
// with positions, as the check of all[6] at the end does.
TEST_F(FontItems, EveryChartPartInOrderWithTheFontItEdits)
{
    TLineSeries* line = AddLine("Heights", 2);
    TChartAxis* custom = chart->CustomAxes()->AddAxis();
    // With true, an object without a font of its own is left out, so the line series appears only
    // through its marks.
    const std::vector<TFontItem> items = FillFontItems(chart, true);
    struct Expected {
        const char* text;
        // The item refers to the chart part, not to the font; FontOfItem finds the font from it.
        // For an axis that is the font of its labels, while the axis title is an item of its own.
        TPersistent* object;
        TDuvFont* font;
    } expected[] = {
        {"Legend", chart->Legend(), chart->Legend()->Font()},
        {"Legend title", chart->Legend()->GetTitle(), chart->Legend()->GetTitle()->Font()},
        {"Title", chart->Title(), chart->Title()->Font()},
        {"Footer", chart->Foot(), chart->Foot()->Font()},
        {"SubTitle", chart->SubTitle(), chart->SubTitle()->Font()},
        {"SubFoot", chart->SubFoot(), chart->SubFoot()->Font()},
        // A line series has no font of its own: only its marks.
        {"Heights (Marks)", &line->Marks(), line->Marks().Font()},
        {"Left Axis", chart->LeftAxis(), chart->LeftAxis()->Labels().Font()},
        {"Left Axis (Axis Title)", chart->LeftAxis()->GetTitle(), chart->LeftAxis()->GetTitle()->Font()},
        {"Right Axis", chart->RightAxis(), chart->RightAxis()->Labels().Font()},
        {"Right Axis (Axis Title)", chart->RightAxis()->GetTitle(), chart->RightAxis()->GetTitle()->Font()},
        {"Top Axis", chart->TopAxis(), chart->TopAxis()->Labels().Font()},
        {"Top Axis (Axis Title)", chart->TopAxis()->GetTitle(), chart->TopAxis()->GetTitle()->Font()},
        {"Bottom Axis", chart->BottomAxis(), chart->BottomAxis()->Labels().Font()},
        {"Bottom Axis (Axis Title)", chart->BottomAxis()->GetTitle(), chart->BottomAxis()->GetTitle()->Font()},
        {"Depth Top", chart->DepthTopAxis(), chart->DepthTopAxis()->Labels().Font()},
        {"Depth Top (Axis Title)", chart->DepthTopAxis()->GetTitle(), chart->DepthTopAxis()->GetTitle()->Font()},
        {"Depth Right", chart->DepthAxis(), chart->DepthAxis()->Labels().Font()},
        {"Depth Right (Axis Title)", chart->DepthAxis()->GetTitle(), chart->DepthAxis()->GetTitle()->Font()},
        {"Custom axis 0", custom, custom->Labels().Font()},
        {"Custom axis 0 (Axis Title)", custom->GetTitle(), custom->GetTitle()->Font()},
    };
    // Stops the test on a different length, since the loop below indexes both lists together.
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(items[i].Text, expected[i].text);
        EXPECT_EQ(items[i].Object, expected[i].object);
        // Without this a part whose font is null on both sides would count as a match.
        ASSERT_NE(expected[i].font, nullptr);
        EXPECT_EQ(FontOfItem(items[i].Object), expected[i].font);
    }
    // Without the flag the series is listed even without a font of its own.
    const std::vector<TFontItem> all = FillFontItems(chart, false);
    EXPECT_EQ(all.size(), items.size() + 1);
    // Six items for the legend and the titles take positions 0 to 5, so the series comes at 6,
    // just before its marks.
    EXPECT_EQ(all[6].Text, "Heights");
}

}  // namespace

namespace {

// Finds the list row of a chart part by the object it stands for, not by its text. Returns null if
// the list has no row for it.
QListWidgetItem* FontItem(const TFormDuvGeneral& form, TPersistent* object)
{
    for (int i = 0; i < form.LBFonts->count(); ++i)
        if (form.FontItemObject(form.LBFonts->item(i)) == object) return form.LBFonts->item(i);
    return nullptr;
}

TEST_F(GeneralPage, TheFontsPageEditsTheTitleFirstAndSelectsAll)
{
    auto form = Open();
    form->PageControl1->setCurrentWidget(form->TabFonts);
    ASSERT_NE(form->FontEditor(), nullptr);
    EXPECT_TRUE(form->PanelFont->isAncestorOf(form->FontEditor()));
    EXPECT_EQ(form->EditedFont(), chart->Title()->Font());
    // The page's own idea of the edited font and the embedded editor's binding are checked apart,
    // as both have to move together when another item is picked.
    EXPECT_EQ(form->FontEditor()->EditedFont(), chart->Title()->Font());
    EXPECT_EQ(form->LBFonts->count(), static_cast<int>(form->FontItems().size()));

    form->CBAllFonts->click();
    // The box selects every row; clicking it again must go back to the title alone and not to an
    // empty selection.
    EXPECT_EQ(form->LBFonts->selectedItems().size(), form->LBFonts->count());
    form->CBAllFonts->click();
    ASSERT_EQ(form->LBFonts->selectedItems().size(), 1);
    EXPECT_EQ(form->FontItemObject(form->LBFonts->selectedItems()[0]), chart->Title());

    // Another item: its font is edited, the title's gets its own handler back.
    form->LBFonts->setCurrentItem(FontItem(*form, chart->LeftAxis()));
    EXPECT_EQ(form->EditedFont(), chart->LeftAxis()->Labels().Font());
    EXPECT_EQ(form->FontEditor()->EditedFont(), chart->LeftAxis()->Labels().Font());
}

// While the page edits the title's font, it listens to that font's OnChange and passes a change on
// to the other selected fonts. Only the changed property may be copied, because the fonts can
// differ in all the others.
TEST_F(GeneralPage, AChangeOfTheEditedFontCopiesOnlyWhatChangedToTheOtherSelectedFonts)
{
    struct Case {
        const char* name;
        std::function<void(TDuvFont&)> change;
        // Also run on the axis font, whose shadow may not have been made, so the shadow rows peek
        // and test for null. Toggled flags are compared with a new TDuvShadow, as the changed
        // value is the opposite of its default.
        std::function<bool(const TDuvFont&)> changed;
    } cases[] = {
        {"name", [](TDuvFont& f) { f.SetName("Courier New"); }, [](const TDuvFont& f) { return f.Name() == "Courier New"; }},
        {"size", [](TDuvFont& f) { f.SetSize(23); }, [](const TDuvFont& f) { return f.Size() == 23; }},
        {"style", [](TDuvFont& f) { f.SetStyle(TFontStyles{fsItalic}); },
         [](const TDuvFont& f) { return f.Style() == TFontStyles{fsItalic}; }},
        {"colour", [](TDuvFont& f) { f.SetColor(0x0000FE); }, [](const TDuvFont& f) { return f.Color() == 0x0000FE; }},
        {"spacing", [](TDuvFont& f) { f.SetInterCharSize(4); }, [](const TDuvFont& f) { return f.InterCharSize() == 4; }},
        {"shadow across", [](TDuvFont& f) { f.GetShadow()->SetHorizSize(7); },
         [](const TDuvFont& f) { return f.PeekShadow() && f.PeekShadow()->HorizSize() == 7; }},
        {"shadow down", [](TDuvFont& f) { f.GetShadow()->SetVertSize(6); },
         [](const TDuvFont& f) { return f.PeekShadow() && f.PeekShadow()->VertSize() == 6; }},
        {"shadow colour", [](TDuvFont& f) { f.GetShadow()->SetColor(0x00FE00); },
         [](const TDuvFont& f) { return f.PeekShadow() && f.PeekShadow()->Color() == 0x00FE00; }},
        {"shadow visible", [](TDuvFont& f) { f.GetShadow()->SetVisible(!f.GetShadow()->Visible()); },
         [](const TDuvFont& f) { return f.PeekShadow() && f.PeekShadow()->Visible() != TDuvShadow().Visible(); }},
        {"shadow transparency", [](TDuvFont& f) { f.GetShadow()->SetTransparency(33); },
         [](const TDuvFont& f) { return f.PeekShadow() && f.PeekShadow()->Transparency() == 33; }},
        {"shadow smoothing", [](TDuvFont& f) { f.GetShadow()->SetSmooth(!f.GetShadow()->Smooth()); },
         [](const TDuvFont& f) { return f.PeekShadow() && f.PeekShadow()->Smooth() != TDuvShadow().Smooth(); }},
        // The font's gradient does not tell the font of its changes: the change is told by hand.
        {"gradient visible", [](TDuvFont& f) {
             // SetVisible alone would go unheard, so the row calls the handler just as the font
             // itself does for its other properties.
             f.GetGradient()->SetVisible(true);
             if (f.OnChange) f.OnChange(&f);
         },
         [](const TDuvFont& f) { return const_cast<TDuvFont&>(f).GetGradient()->Visible(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TComponent caseOwner(nullptr);
        auto* fresh = new TChart(&caseOwner);
        // The fixture's pointer is turned to this round's chart, since Open() binds the page to
        // it. A new chart for each row keeps one row's change out of the next.
        chart = fresh;
        TDuvFont* title = chart->Title()->Font();
        TDuvFont* foot = chart->Foot()->Font();
        TDuvFont* axis = chart->LeftAxis()->Labels().Font();
        // The footer differs from the title, so a whole copy would show.
        foot->SetName("Foot Face");
        foot->SetSize(31);
        int oldCalls = 0;
        const TChangeHandler old = title->OnChange;
        // Wraps the title's handler to count its calls. This must come before Open(), so that the
        // page finds the wrapper as the handler to keep and restore.
        title->OnChange = [&](TObject* sender) {
            ++oldCalls;
            if (old) old(sender);
        };
        auto form = Open();
        form->PageControl1->setCurrentWidget(form->TabFonts);
        // setSelected adds the footer to the selection without making it the current row, so the
        // title stays the edited font.
        FontItem(*form, chart->Foot())->setSelected(true);
        ASSERT_EQ(form->EditedFont(), title);
        const std::string footName = foot->Name();
        const int footSize = foot->Size();
        c.change(*title);
        EXPECT_TRUE(c.changed(*foot));
        EXPECT_FALSE(c.changed(*axis)) << "not selected";
        // The former handler must still be called while the page listens, or the chart would not
        // hear of the change.
        EXPECT_GE(oldCalls, 1);
        // What did not change stays as it was.
        if (std::string(c.name) != "name") {
            EXPECT_EQ(foot->Name(), footName);
        }
        if (std::string(c.name) != "size") {
            EXPECT_EQ(foot->Size(), footSize);
        }
        // Destroying the page has to give the title its handler back; otherwise the next change
        // would call into a page that is gone.
        form.reset();
        EXPECT_EQ(title->OnChange != nullptr, true);
        const int before = oldCalls;
        title->SetSize(title->Size() + 1);
        // Exactly one more call: a handler left in place twice would count two.
        EXPECT_EQ(oldCalls, before + 1) << "the title's own handler is back";
    }
}

}  // namespace

namespace {

TEST_F(GeneralPage, ZoomTextEnablesTheSizeOnlyWhenManual)
{
    struct Case {
        TCanvasZoomText zoom;
        bool sizeEnabled;
    } cases[] = {{ztManual, true}, {ztNo, false}, {ztAuto, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.zoom));
        // Each round starts from manual, so the box is enabled when the page opens and the choice
        // has to disable it for the two other modes.
        chart->View3DOptions().SetZoomText(ztManual);
        chart->View3DOptions().SetFontZoom(120);
        auto form = Open();
        EXPECT_EQ(form->Built().Get<QSpinBox>("EFontZoom")->value(), 120);
        form->Built().Get<QComboBox>("CBZoomText")->setCurrentIndex(static_cast<int>(c.zoom));
        // As with the other combos, setCurrentIndex sends no activated signal, so it is emitted
        // here. The item positions equal the TCanvasZoomText values.
        emit form->Built().Get<QComboBox>("CBZoomText")->activated(static_cast<int>(c.zoom));
        EXPECT_EQ(chart->View3DOptions().ZoomText(), c.zoom);
        EXPECT_EQ(form->Built().Get<QSpinBox>("EFontZoom")->isEnabled(), c.sizeEnabled);
    }
    auto form = Open();
    form->Built().Get<QSpinBox>("EFontZoom")->setValue(135);
    EXPECT_EQ(chart->View3DOptions().FontZoom(), 135);
    form->hide();
    form->Built().Get<QSpinBox>("EFontZoom")->setValue(140);
    EXPECT_EQ(chart->View3DOptions().FontZoom(), 135) << "written only while shown";
}

}  // namespace

namespace {

class GeneralSheet : public editortest::ChartEditorFixture {};

// In the chart editor at its default size the Fonts page keeps the editor's width: the font
// editor scrolls beside the list, keeping room for every control of each of its pages.
TEST_F(GeneralSheet, TheFontEditorFitsTheEditorAtItsDefaultSize)
{
    AddLine("Heights");
    // The callback sets the tab to open on, so the General page is made as part of the editor's
    // normal start.
    auto form = Open([](TChartEditForm& f) { f.DefaultTab = cetGeneral; });
    // Taken before the Fonts tab is visited, to notice a font editor that makes the whole window
    // wider.
    const int width = form->width();
    TFormDuvGeneral* general = nullptr;
    for (QWidget* child : form->findChildren<QWidget*>())
        if (!general) general = dynamic_cast<TFormDuvGeneral*>(child);
    ASSERT_NE(general, nullptr);
    general->PageControl1->setCurrentWidget(general->TabFonts);
    // Handling one layout event can post another, so the queue is run several times before sizes
    // are read.
    const auto settle = [] {
        for (int round = 0; round < 3; ++round) QApplication::processEvents();
    };
    settle();
    TDuvFontEditor* editor = general->FontEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(form->width(), width);
    const auto inside = [](const QWidget* control, const QWidget* within) {
        // Moves the control's rectangle into the other widget's coordinates first, as the two need
        // not be parent and child directly. A control 50 wide at x 280 does not fit a width of
        // 320, since it ends at 330.
        return QRect(QPoint(0, 0), within->size()).contains(QRect(control->mapTo(within, QPoint(0, 0)), control->size()));
    };
    for (const char* name : {"PanelFontList", "PanelFont", "LBFonts", "CBAllFonts", "CBZoomText", "EFontZoom"})
        EXPECT_TRUE(inside(general->Built().Control(name), general->TabFonts)) << name;
    // The list keeps its designed width; the font editor takes the rest.
    EXPECT_EQ(general->Built().Control("PanelFontList")->width(),
              general->Built().Table().Row("PanelFontList").Place.width());
    // The widget that directly holds the font editor. The controls are measured against it and not
    // against the tab, since part of the tab is taken by the list.
    QWidget* host = editor->parentWidget();
    ASSERT_NE(host, nullptr);
    for (int i = 0; i < editor->PageControl1->count(); ++i) {
        // Each page is brought to the front and laid out before it is measured, because Qt does
        // not show the controls of the other pages.
        editor->PageControl1->setCurrentIndex(i);
        settle();
        SCOPED_TRACE(editor->PageControl1->tabText(i).toStdString());
        for (const TControlRow& row : editor->Built().Table().Rows) {
            using K = TControlKind;
            // Sheets, layout boxes and stretches only arrange other controls, so they are passed
            // over and the controls inside them are measured.
            if (row.Kind == K::TabSheet || row.Kind == K::VBox || row.Kind == K::HBox || row.Kind == K::Grid ||
                row.Kind == K::Stretch)
                continue;
            QWidget* control = editor->Built().Control(row.Name);
            // Skips the rows that belong to the other pages or are hidden on this one.
            if (!control->isVisible()) continue;
            EXPECT_TRUE(inside(control, host)) << row.Name;
        }
    }
}

}  // namespace
