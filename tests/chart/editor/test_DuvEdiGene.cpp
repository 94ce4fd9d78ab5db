#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <memory>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiGene.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/RuRazaziSelect.h"
#include "platform/core/Component.h"

namespace {

class GeneralPage : public testing::Test {
protected:
    void SetUp() override
    {
        editortest::StartEditorModules();
        chart = new TChart(&owner);
    }
    // The page for the chart, shown (the edits write only while shown).
    std::unique_ptr<TFormDuvGeneral> Open()
    {
        auto form = std::make_unique<TFormDuvGeneral>();
        form->RefreshControls(chart);
        form->show();
        return form;
    }
    static void Choose(TFormDuvGeneral& form, TMouseButton button, int choice)
    {
        form.ButtonCombo(button)->setCurrentIndex(choice);
        form.ButtonChange(button);
    }
    TComponent owner{nullptr};
    TChart* chart = nullptr;
};

constexpr int Z = TFormDuvGeneral::ciZoom, S = TFormDuvGeneral::ciScroll, N = TFormDuvGeneral::ciNothing;

TEST_F(GeneralPage, RegisteredAsTheChartEditorsGeneralPage)
{
    const TEditorFormClass* found = FindEditorFormClass("TFormDuvGeneral");
    ASSERT_NE(found, nullptr);
    std::unique_ptr<TDuvEditorForm> form(found->Create(nullptr));
    EXPECT_NE(dynamic_cast<TFormDuvGeneral*>(form.get()), nullptr);

    TChartEditForm editor;
    editor.SetChart(chart);
    editor.SubPage->setCurrentWidget(editor.TabGeneral);
    auto* page = dynamic_cast<TFormDuvGeneral*>(editor.PageForm(editor.TabGeneral));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Tag(), chart);
}

TEST_F(GeneralPage, ButtonCombosAtShowFollowZoomAndScroll)
{
    struct Case {
        const char* name;
        bool zoomAllow;
        TMouseButton zoomButton;
        TPanningMode panning;
        TMouseButton scrollButton;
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
        chart->Zoom().Allow = c.zoomAllow;
        chart->Zoom().MouseButton = c.zoomButton;
        chart->SetAllowPanning(c.panning);
        chart->SetScrollMouseButton(c.scrollButton);
        auto form = Open();
        EXPECT_EQ(form->CBLeft->currentIndex(), c.left);
        EXPECT_EQ(form->CBMiddle->currentIndex(), c.middle);
        EXPECT_EQ(form->CBRight->currentIndex(), c.right);
        EXPECT_EQ(form->CBScrollButton->isEnabled(), c.panning != pmNone);
    }
}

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
        int choice;
        // afterwards
        bool zoomAllowAfter;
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
        chart->Zoom().Allow = c.zoomAllow;
        chart->Zoom().MouseButton = c.zoomButton;
        chart->SetAllowPanning(c.panning);
        chart->SetScrollMouseButton(c.scrollButton);
        auto form = Open();
        Choose(*form, c.button, c.choice);
        EXPECT_EQ(chart->Zoom().Allow, c.zoomAllowAfter);
        EXPECT_EQ(chart->Zoom().MouseButton, c.zoomAfter);
        EXPECT_EQ(chart->AllowPanning(), c.panningAfter);
        EXPECT_EQ(chart->ScrollMouseButton(), c.scrollAfter);
        EXPECT_EQ(form->CBLeft->currentIndex(), c.left);
        EXPECT_EQ(form->CBMiddle->currentIndex(), c.middle);
        EXPECT_EQ(form->CBRight->currentIndex(), c.right);
    }
}

TEST_F(GeneralPage, WheelLoadsFromTheThreeWheelSettings)
{
    struct Case {
        const char* name;
        TMouseWheelStyle panning, zoom, chartZoom;
        const char* ticked;
        bool inverted, invertedEnabled;
    } cases[] = {
        {"scroll", pmwInverted, pmwNormal, pmwNormal, "RBWheelScroll", true, true},
        {"data zoom", pmwNone, pmwNormal, pmwInverted, "RBWheelZoom", false, true},
        {"chart zoom", pmwNone, pmwNone, pmwInverted, "RBWheelChart", true, true},
        {"nothing", pmwNone, pmwNone, pmwNone, "RBWheelNothing", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart->Panning().MouseWheel = c.panning;
        chart->Zoom().MouseWheel = c.zoom;
        chart->SetZoomWheel(c.chartZoom);
        auto form = Open();
        for (QRadioButton* radio : {form->RBWheelScroll, form->RBWheelZoom, form->RBWheelChart, form->RBWheelNothing})
            EXPECT_EQ(radio->isChecked(), radio->objectName() == c.ticked) << radio->objectName().toStdString();
        EXPECT_EQ(form->CBWheelInverted->isChecked(), c.inverted);
        EXPECT_EQ(form->CBWheelInverted->isEnabled(), c.invertedEnabled);
    }
}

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
        chart->Panning().MouseWheel = pmwInverted;
        chart->Zoom().MouseWheel = pmwNormal;
        chart->SetZoomWheel(pmwInverted);
        auto form = Open();
        form->CBWheelInverted->setChecked(c.inverted);
        auto* radio = form->findChild<QRadioButton*>(c.radio);
        radio->click();
        EXPECT_EQ(chart->Panning().MouseWheel, c.panning);
        EXPECT_EQ(chart->Zoom().MouseWheel, c.zoom);
        EXPECT_EQ(chart->ZoomWheel(), c.chartZoom);
    }
    // Ticking inverted afterwards turns the chosen one over.
    auto form = Open();
    form->RBWheelZoom->click();
    form->CBWheelInverted->click();
    EXPECT_EQ(chart->Zoom().MouseWheel, form->CBWheelInverted->isChecked() ? pmwInverted : pmwNormal);
    EXPECT_EQ(chart->Panning().MouseWheel, pmwNone);
}

TEST_F(GeneralPage, ZoomScrollAndHoverControlsWriteTheirProperties)
{
    auto form = Open();
    form->CBAnimatedZoom->click();
    EXPECT_TRUE(chart->Zoom().Animated);
    form->CBUpLeft->click();
    EXPECT_TRUE(chart->Zoom().UpLeftZooms);
    form->CBAspect->click();
    EXPECT_TRUE(chart->Zoom().KeepAspectRatio);
    form->CBFullRepaint->click();
    EXPECT_TRUE(chart->Zoom().FullRepaint);
    form->CBZoomDirection->setCurrentIndex(1);
    emit form->CBZoomDirection->activated(1);
    EXPECT_EQ(chart->Zoom().Direction, tzdVertical);
    form->CBZoomButton->setCurrentIndex(2);
    emit form->CBZoomButton->activated(2);
    EXPECT_EQ(chart->Zoom().MouseButton, mbMiddle);
    EXPECT_EQ(form->CBMiddle->currentIndex(), Z);
    form->EZoomSteps->setValue(20);
    EXPECT_EQ(chart->Zoom().AnimatedSteps, 20);
    form->EMinPixels->setValue(5);
    EXPECT_EQ(chart->Zoom().MinimumPixels, 5);

    form->RBPanning[pmNone]->click();
    EXPECT_EQ(chart->AllowPanning(), pmNone);
    EXPECT_FALSE(form->CBScrollButton->isEnabled());
    form->RBPanning[pmVertical]->click();
    EXPECT_EQ(chart->AllowPanning(), pmVertical);
    EXPECT_TRUE(form->CBScrollButton->isEnabled());
    form->CBScrollButton->setCurrentIndex(0);
    emit form->CBScrollButton->activated(0);
    EXPECT_EQ(chart->ScrollMouseButton(), mbLeft);
    form->CBInsideBounds->click();
    EXPECT_TRUE(chart->Panning().InsideBounds);

    const bool hover = chart->Hover()->Visible();
    form->CBHover->click();
    EXPECT_EQ(chart->Hover()->Visible(), !hover);
}

TEST_F(GeneralPage, HistoricalUnzoomOffClearsTheHistory)
{
    chart->Zoom().SetHistory(true);
    chart->Zoom().ZoomHistory().Add();
    auto form = Open();
    ASSERT_TRUE(form->CBHistory->isChecked());
    form->CBHistory->click();
    EXPECT_FALSE(chart->Zoom().History());
    ASSERT_NE(chart->Zoom().PeekZoomHistory(), nullptr);
    EXPECT_EQ(chart->Zoom().PeekZoomHistory()->Count(), 0);
}

TEST_F(GeneralPage, StepsAndMinimumPixelsWriteOnlyWhileShown)
{
    auto form = Open();
    form->hide();
    form->EZoomSteps->setValue(30);
    form->EMinPixels->setValue(40);
    EXPECT_EQ(chart->Zoom().AnimatedSteps, 8);
    EXPECT_EQ(chart->Zoom().MinimumPixels, 16);
}

TEST_F(GeneralPage, ZoomControlsFollowAllow)
{
    chart->Zoom().Allow = false;
    auto form = Open();
    const QWidget* dependent[] = {form->CBAnimatedZoom, form->EZoomSteps, form->EMinPixels, form->CBZoomDirection,
                                  form->CBZoomButton,   form->CBUpLeft,   form->CBHistory,  form->CBAspect};
    for (const QWidget* control : dependent) EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    form->CBAllowZoom->click();
    EXPECT_TRUE(chart->Zoom().Allow);
    for (const QWidget* control : dependent) EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(form->CBLeft->currentIndex(), Z);
}

}  // namespace

namespace {

TEST_F(GeneralPage, SubEditorsAreEmbeddedOnTheFirstVisitOfTheirPage)
{
    auto form = Open();
    EXPECT_EQ(form->ZoomPenEditor(), nullptr);
    EXPECT_EQ(form->ZoomBrushEditor(), nullptr);
    EXPECT_EQ(form->CursorEditor(), nullptr);

    form->PageControl1->setCurrentWidget(form->TabZoom);
    form->PageControlZoom->setCurrentWidget(form->TabZoomBorder);
    ASSERT_NE(form->ZoomPenEditor(), nullptr);
    EXPECT_EQ(form->ZoomPenEditor()->Tag(), chart->Zoom().PeekPen());
    EXPECT_EQ(form->ZoomPenEditor()->parentWidget(), form->TabZoomBorder);
    form->PageControlZoom->setCurrentWidget(form->TabZoomPattern);
    ASSERT_NE(form->ZoomBrushEditor(), nullptr);
    EXPECT_EQ(form->ZoomBrushEditor()->Tag(), chart->Zoom().PeekBrush());

    // Later visits keep the editors made first.
    TDuvEditorForm* pen = form->ZoomPenEditor();
    form->PageControlZoom->setCurrentWidget(form->TabZoomOptions);
    form->PageControlZoom->setCurrentWidget(form->TabZoomBorder);
    EXPECT_EQ(form->ZoomPenEditor(), pen);
}

TEST_F(GeneralPage, TheCursorPagePicksTheChartsCursor)
{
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
    editor->CBCursorChange();
    EXPECT_EQ(chart->Cursor(), crHandPoint);
    EXPECT_EQ(chart->SavedCursor, crHandPoint);

    // The cursor names stay as they are when the page is translated.
    const std::vector<QWidget*> excluded = form->TranslationExclusions();
    EXPECT_NE(std::find(excluded.begin(), excluded.end(), editor->CBCursor), excluded.end());
}

}  // namespace
