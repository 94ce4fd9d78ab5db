/*
 * Drives the series editors through their own controls and checks what arrives in the series. The
 * tests put a series on the fixture's chart, open its editor with Show or the whole series page
 * with Page, work the controls with Change or with real clicks and keys, and read the series back.
 * Answers to dialogs, such as a picked colour, must be pushed to ui before the click that asks for
 * them. Tests that go through several kinds of series call Clear before each one. The last two
 * tests judge whole windows and pictures: one walks the editor tabs for names and layout, the
 * other compares the drawn chart with a stored image.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "chart/editor/DuvAreaEdit.h"
#include "chart/editor/DuvArrowEdi.h"
#include "chart/editor/DuvBubbleEdit.h"
#include "chart/editor/DuvCustEdit.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvFLineEdi.h"
#include "chart/editor/DuvGanttEdi.h"
#include "chart/editor/DuvShapeEdi.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/DuvStringsEditor.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/editor/support_SeriesEditors.h"
#include "chart/engine/ChartLegend.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/output/DuvStore.h"
#include "chart/series/ArrowCha.h"
#include "chart/series/BubbleCh.h"
#include "chart/series/SeriesShape.h"
#include "chart/series/GanttCh.h"
#include "chart/series/OHLChart.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesPie.h"
#include "chart/series/SeriesFastLine.h"
#include "platform/core/Streams.h"
#include "support/WindowChecks.h"

using namespace editortest;

namespace {

// Every control of each editor writes its property, and showing the editor writes nothing.
TEST_F(SeriesEditors, EachControlWritesItsPropertyAndLoadingWritesNothing)
{
    // A TMake is a recipe, not a series: the loop runs it after Clear, so many rows can share one
    // recipe and still start from a new series each time.
    const TMake line = Made<TLineSeries>("Line1");
    const TMake area = Made<TAreaSeries>("Area1");
    const TMake fast = Made<TFastLineSeries>("Fast1");
    const TMake arrow = Made<TArrowSeries>("Arrow1");
    const TMake gantt = Made<TGanttSeries>("Gantt1");
    const TMake shape = Made<TChartShape>("Shape1");
    // These recipes first bring the series into the state that a control depends on. SEOrigin, for
    // example, is enabled only while the origin is in use, and the loop stops at a disabled
    // control. areaStacked also serves the row that goes back to maNone, which needs another value
    // to start from.
    const TMake stairs = Made<TLineSeries>("Line1", [](TLineSeries& s) { s.SetStairs(true); });
    const TMake areaStairs = Made<TAreaSeries>("Area1", [](TAreaSeries& s) { s.SetStairs(true); });
    const TMake areaOrigin = Made<TAreaSeries>("Area1", [](TAreaSeries& s) { s.SetUseYOrigin(true); });
    const TMake areaStacked = Made<TAreaSeries>("Area1", [](TAreaSeries& s) { s.SetMultiArea(maStacked); });
    const TMake fastStairs = Made<TFastLineSeries>("Fast1", [](TFastLineSeries& s) { s.SetStairs(true); });
    const TMake fastEvery = Made<TFastLineSeries>("Fast1", [](TFastLineSeries& s) { s.SetDrawAllPoints(false); });
    const TMake rectangle = Made<TChartShape>("Shape1", [](TChartShape& s) { s.SetStyle(chasRectangle); });
    // Value is text for every kind of control: "1" or "0" for boxes and radio buttons, the caption
    // for a combo box, the number for a spin box or slider. Expected is the property as text, so
    // the caption "Curve" must arrive as "dsCurve". Property may be a dotted path, as in
    // "Pointer.VertSize".
    struct Case {
        const char* Name;
        TMake Make;
        const char* Control;
        const char* Value;
        const char* Property;
        const char* Expected;
        bool View3D = false;
    };
    // A new row needs an Expected that differs from the value its recipe leaves in the property;
    // otherwise it passes even when the control writes nothing.
    const Case cases[] = {
        {"line colour each", line, "CBColorEach", "1", "ColorEachPoint", "True"},
        {"line colour each line", line, "CBColorEachLine", "0", "ColorEachLine", "False"},
        {"line dark 3D", line, "CBDark3D", "0", "Dark3D", "False", true},
        {"line pointer behind", line, "CBPointerBehind", "1", "PointerBehind", "True"},
        {"line transparency", line, "TBTransp", "30", "Transparency", "30"},
        {"line draw style", line, "CBDrawStyle", "Curve", "DrawStyle", "dsCurve"},
        {"line stairs", line, "CBStairs", "1", "Stairs", "True"},
        {"line inverted stairs", stairs, "CBInverted", "1", "InvertedStairs", "True"},
        {"line stack", line, "CBStack", "Stack 100%", "Stacked", "cssStack100"},
        {"line height 3D", line, "SEHeight", "12", "LineHeight", "12", true},
        {"line clickable", line, "CBClickable", "0", "ClickableLine", "False"},
        {"line nulls", line, "CBNulls", "Skip", "TreatNulls", "tnSkip"},
        {"line click tolerance", line, "SEClickTolerance", "7", "ClickTolerance", "7"},
        {"area stairs", area, "CBStairs", "1", "Stairs", "True"},
        {"area inverted stairs", areaStairs, "CBInverted", "1", "InvertedStairs", "True"},
        {"area dark 3D", area, "CBDark3D", "0", "Dark3D", "False", true},
        {"area colour each", area, "CBColorEach", "1", "ColorEachPoint", "True"},
        {"area transparency", area, "TBTransp", "25", "Transparency", "25"},
        {"area nulls", area, "CBNulls", "Ignore", "TreatNulls", "tnIgnore"},
        {"area draw style", area, "CBDrawStyle", "All", "DrawStyle", "dsAll"},
        {"area stacked", area, "RBStacked", "1", "MultiArea", "maStacked"},
        {"area stacked 100%", area, "RBStacked100", "1", "MultiArea", "maStacked100"},
        {"area not stacked", areaStacked, "RBNone", "1", "MultiArea", "maNone"},
        {"area use origin", area, "CBUseOrigin", "1", "UseYOrigin", "True"},
        {"area origin", areaOrigin, "SEOrigin", "-40", "YOrigin", "-40"},
        {"area stack group", areaStacked, "SEStackGroup", "3", "StackGroup", "3"},
        {"fast line stairs", fast, "CBStairs", "1", "Stairs", "True"},
        {"fast line inverted stairs", fastStairs, "CBInverted", "1", "InvertedStairs", "True"},
        {"fast line nulls", fast, "CBNulls", "Skip", "TreatNulls", "tnSkip"},
        {"fast line draw all", fast, "CBDrawAll", "0", "DrawAllPoints", "False"},
        {"fast line draw all style", fastEvery, "CBDrawAllStyle", "Min and Max", "DrawAllPointsStyle", "daMinMax"},
        {"fast line fast pen", fast, "CBFastPen", "1", "FastPen", "True"},
        {"fast line draw style", fast, "CBDrawStyle", "All", "DrawStyle", "flAll"},
        {"arrow width", arrow, "SEWidth", "12", "ArrowWidth", "12"},
        {"arrow height", arrow, "SEHeight", "9", "ArrowHeight", "9"},
        {"arrow size", arrow, "SBPercent", "70", "ArrowPercent", "70"},
        {"arrow transparency", arrow, "SETransp", "40", "Transparency", "40"},
        {"arrow colour each", arrow, "CBColorEach", "1", "ColorEachPoint", "True"},
        {"arrow fill in 2D", arrow, "CBFill2D", "1", "Fill2D", "True"},
        {"Gantt bar height", gantt, "SEHeight", "14", "Pointer.VertSize", "14"},
        {"Gantt colour each", gantt, "CBColorEach", "1", "ColorEachPoint", "True"},
        {"Gantt transparency", gantt, "TBTransp", "20", "Transparency", "20"},
        {"shape style", shape, "CBStyle", "Star", "Style", "chasStar"},
        {"shape transparent", shape, "CBTransparent", "1", "Transparent", "True"},
        {"shape round rectangle", rectangle, "CBRound", "1", "RoundRectangle", "True"},
        {"shape transparency", shape, "TBTransp", "15", "Transparency", "15"},
        {"shape units", shape, "CBUnits", "Pixels", "XYStyle", "xysPixels"},
        {"shape top alignment", shape, "RBTop", "1", "VertAlign", "vaTop"},
        {"shape bottom alignment", shape, "RBBottom", "1", "VertAlign", "vaBottom"},
        {"shape left alignment", shape, "RBLeft", "1", "Alignment", "taLeftJustify"},
        {"shape right alignment", shape, "RBRight", "1", "Alignment", "taRightJustify"},
        {"shape left", shape, "ELeft", "12.5", "X0", "12.5"},
        {"shape right", shape, "ERight", "80", "X1", "80"},
        {"shape top", shape, "ETop", "-3", "Y0", "-3"},
        {"shape bottom", shape, "EBottom", "40.25", "Y1", "40.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Clear();
        chart->SetView3D(c.View3D);
        TChartSeries* series = c.Make(*this);
        // Taken after the recipe and the 3D setting have done their writing, so a difference after
        // Show can only come from opening the editor.
        const std::string before = ChartText(*chart);
        TDuvEditorForm* editor = Show(series);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(ChartText(*chart), before) << "showing the editor wrote something";
        auto* control = editor->findChild<QWidget*>(c.Control);
        ASSERT_NE(control, nullptr) << c.Control;
        // The control is reached on its page, as the user reaches it.
        Reveal(control, editor);
        // Change acts from code, so it might also reach a control that a user could not. These two
        // checks make sure that the row tests something a user can do. A failed ASSERT leaves the
        // whole test, and the rows after it do not run.
        ASSERT_TRUE(control->isVisible()) << c.Control;
        ASSERT_TRUE(control->isEnabled()) << c.Control;
        Change(control, c.Value);
        EXPECT_EQ(GetPropValue(series, c.Property).AsString(), c.Expected);
    }
}

TEST_F(SeriesEditors, EachSeriesFindsItsEditorByTheNameItGives)
{
    struct Case {
        TMake Make;
        const char* Editor;
    };
    // Horizontal line and area series share the editor of their upright kind, and the OHLC series
    // shares the line's.
    const Case cases[] = {
        {Made<TLineSeries>("A"), "TCustomSeriesEditor"},
        {Made<THorizLineSeries>("A"), "TCustomSeriesEditor"},
        {Made<TOHLCSeries>("A"), "TCustomSeriesEditor"},
        {Made<TAreaSeries>("A"), "TAreaSeriesEditor"},
        {Made<THorizAreaSeries>("A"), "TAreaSeriesEditor"},
        {Made<TFastLineSeries>("A"), "TFastLineSeriesEditor"},
        {Made<TArrowSeries>("A"), "TArrowSeriesEditor"},
        {Made<TBubbleSeries>("A"), "TBubbleSeriesEditor"},
        {Made<TGanttSeries>("A"), "TGanttSeriesEditor"},
        {Made<TChartShape>("A"), "TChartShapeEditor"},
    };
    for (const Case& c : cases) {
        Clear();
        TChartSeries* series = c.Make(*this);
        SCOPED_TRACE(series->ClassName());
        // Inside the chart editor's series page: the "Format" tab holds it, open on its first page.
        const auto shown = Page(series);
        TFormDuvSeries& page = *shown;
        TDuvEditorForm* editor = page.SeriesEditor();
        ASSERT_NE(editor, nullptr);
        // A second editor is made by name, without a series, only to compare classes. typeid on
        // the two references gives their run-time types, so a class merely derived from the
        // expected one fails too.
        const std::unique_ptr<TDuvEditorForm> named(CreateEditorFormByName(c.Editor, nullptr));
        const TDuvEditorForm& made = *named;
        EXPECT_EQ(typeid(*editor), typeid(made));
        if (auto* pages = editor->findChild<QTabWidget*>("PageControl1")) {
            EXPECT_EQ(pages->currentIndex(), 0);
        }
    }
}

TEST_F(SeriesEditors, ALineEditorShowsOnlyWhatAnOHLCSeriesHas)
{
    for (const bool ohlc : {false, true}) {
        SCOPED_TRACE(ohlc ? "OHLC" : "line");
        Clear();
        // The cast gives both branches of the conditional one pointer type; from here on the two
        // kinds are handled through their base class.
        TChartSeries* series = ohlc ? static_cast<TChartSeries*>(Add<TOHLCSeries>("A")) : Add<TLineSeries>("A");
        auto* e = dynamic_cast<TCustomSeriesEditor*>(Show(series));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(TabShown(e->Pages(), "Pattern"), !ohlc);
        EXPECT_EQ(TabShown(e->Pages(), "Outline"), !ohlc);
        EXPECT_TRUE(TabShown(e->Pages(), "Border"));
        e->Pages()->setCurrentIndex(1);
        // isHidden is compared with ohlc itself, so one line covers both passes: the controls must
        // be shown for a line and hidden for an OHLC series.
        for (const char* name : {"GBLineMode", "CBDark3D", "SEHeight", "CBDrawStyle"}) {
            QWidget* w = e->Built().Control(name);
            EXPECT_EQ(w->isHidden(), ohlc) << name;
        }
    }
}

TEST_F(SeriesEditors, ColorEachDisablesTheColourButtonExceptInTheLineEditor)
{
    struct Case {
        TMake Make;
        // True where the colour button must go grey while each point has its own colour.
        bool Follows;
    };
    const Case cases[] = {
        {Made<TLineSeries>("A"), false},
        {Made<TAreaSeries>("A"), true},
        {Made<TArrowSeries>("A"), true},
        {Made<TGanttSeries>("A"), true},
    };
    for (const Case& c : cases) {
        Clear();
        TChartSeries* series = c.Make(*this);
        SCOPED_TRACE(series->ClassName());
        // Starts from a known "off", so that the first check has a fixed state and the later
        // change to "1" is a real change.
        series->SetColorEachPoint(false);
        TDuvEditorForm* e = Show(series);
        auto* button = e->findChild<TButtonColor*>("BColor");
        auto* each = e->findChild<QCheckBox*>("CBColorEach");
        ASSERT_TRUE(button && each);
        EXPECT_TRUE(button->isEnabled());
        Change(each, "1");
        EXPECT_TRUE(series->ColorEachPoint());
        EXPECT_EQ(button->isEnabled(), !c.Follows);
        Change(each, "0");
        EXPECT_TRUE(button->isEnabled());
    }
}

TEST_F(SeriesEditors, TheDefaultColourBoxShowsWhetherTheSeriesHasItsOwnColour)
{
    // Line: the box follows SeriesColor being the automatic colour; area: an explicit colour.
    for (const bool isArea : {false, true}) {
        SCOPED_TRACE(isArea ? "area" : "line");
        Clear();
        TChartSeries* series = isArea ? static_cast<TChartSeries*>(Add<TAreaSeries>("A")) : Add<TLineSeries>("A");
        // Removes any colour the series was given when it was added, so both kinds start with a
        // checked box. The box is then disabled, as there is no own colour to drop.
        series->ResetSeriesColor();
        TDuvEditorForm* e = Show(series);
        auto* box = e->findChild<QCheckBox*>(isArea ? "CBDefault" : "CBDefaultColor");
        auto* button = e->findChild<TButtonColor*>("BColor");
        ASSERT_TRUE(box && button);
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
        // A pick gives the series a colour of its own: the box clears and may be checked again.
        ui.Push(TUiAnswer::ChooseColor(0x00123456));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(series->SeriesColor(), TColor(0x00123456));
        EXPECT_FALSE(box->isChecked());
        EXPECT_TRUE(box->isEnabled());
        // Checking the box is the way back: the series returns to clDefault, and the box locks
        // itself again as it was before the pick.
        Change(box, "1");
        EXPECT_EQ(series->SeriesColor(), clDefault);
        EXPECT_FALSE(series->HasExplicitColor());
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
}

TEST_F(SeriesEditors, APickedLineColourSurvivesTheBrushResetOfA3DChart)
{
    chart->SetView3D(true);
    TLineSeries* line = Add<TLineSeries>("A");
    // The brush gets its own green so that its reset can be seen. After the pick the brush must be
    // back at clDefault while the series keeps 0x000080FF, so the reset must not take the new
    // colour with it.
    line->Brush().SetColor(0x00FF00);
    auto* e = dynamic_cast<TCustomSeriesEditor*>(Show(line));
    ui.Push(TUiAnswer::ChooseColor(0x000080FF));
    QTest::mouseClick(e->BColor, Qt::LeftButton);
    EXPECT_EQ(line->SeriesColor(), TColor(0x000080FF));
    EXPECT_EQ(line->Brush().Color(), clDefault);
    EXPECT_FALSE(e->CBDefaultColor->isChecked());
}

TEST_F(SeriesEditors, StairsGateInvertedAndStackingGatesTheStackGroup)
{
    TAreaSeries* area = Add<TAreaSeries>("A");
    auto* e = dynamic_cast<TAreaSeriesEditor*>(Show(area));
    // Stacking and origin controls are on page 1, the stairs on page 0. The stack group is
    // followed both ways, on with RBStacked and off again with RBNone; the origin and the stairs
    // are tried only in the enabling direction.
    e->Pages()->setCurrentIndex(1);
    EXPECT_FALSE(e->Built().Get<QSpinBox>("SEStackGroup")->isEnabled());
    Change(e->Built().Control("RBStacked"), "1");
    EXPECT_TRUE(e->Built().Get<QSpinBox>("SEStackGroup")->isEnabled());
    Change(e->Built().Control("RBNone"), "1");
    EXPECT_FALSE(e->Built().Get<QSpinBox>("SEStackGroup")->isEnabled());
    EXPECT_FALSE(e->Built().Get<QSpinBox>("SEOrigin")->isEnabled());
    Change(e->Built().Get<QCheckBox>("CBUseOrigin"), "1");
    EXPECT_TRUE(e->Built().Get<QSpinBox>("SEOrigin")->isEnabled());
    e->Pages()->setCurrentIndex(0);
    EXPECT_FALSE(e->Built().Get<QCheckBox>("CBInverted")->isEnabled());
    Change(e->Built().Get<QCheckBox>("CBStairs"), "1");
    EXPECT_TRUE(e->Built().Get<QCheckBox>("CBInverted")->isEnabled());
    // The smoothed flag is no published property: the box sets it.
    Change(e->CBSmoothed, "1");
    EXPECT_TRUE(area->Smoothed());
}

TEST_F(SeriesEditors, TheFastLineNullsChoiceSetsIgnoreNullsOnlyForIgnore)
{
    TFastLineSeries* fast = Add<TFastLineSeries>("A");
    auto* e = dynamic_cast<TFastLineSeriesEditor*>(Show(fast));
    ASSERT_NE(e, nullptr);
    // Compares addresses: the editor must work on the series' own pen, not on a copy, or the
    // colour picked at the end would not reach LinePen.
    EXPECT_EQ(e->Pen(), &fast->LinePen());
    EXPECT_FALSE(e->PanelButtons->isVisible());
    EXPECT_EQ(e->Options().Get<QComboBox>("CBNulls")->currentText().toStdString(), "Ignore");
    // The order of the rows matters. The box already shows "Ignore", and a combo box reports no
    // change when its current entry is chosen again, so "Skip" comes first and each row differs
    // from the one before.
    const struct {
        const char* Choice;
        TTreatNullsStyle Treat;
        bool Ignore;
    } cases[] = {{"Skip", tnSkip, false}, {"Ignore", tnIgnore, true}, {"Dont Paint", tnDontPaint, false}};
    e->PageControl1->setCurrentWidget(e->TabOptions);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Choice);
        Change(e->Options().Get<QComboBox>("CBNulls"), c.Choice);
        EXPECT_EQ(fast->TreatNulls(), c.Treat);
        EXPECT_EQ(fast->IgnoreNulls(), c.Ignore);
    }
    // The pen's colour becomes the series' colour.
    e->PageControl1->setCurrentIndex(0);
    ui.Push(TUiAnswer::ChooseColor(0x00405060));
    QTest::mouseClick(e->BColor, Qt::LeftButton);
    EXPECT_EQ(fast->LinePen().Color(), TColor(0x00405060));
    EXPECT_EQ(fast->SeriesColor(), TColor(0x00405060));
}

TEST_F(SeriesEditors, TheArrowSizeLabelAndColourEachReachThePointer)
{
    TArrowSeries* arrow = Add<TArrowSeries>("A");
    // A pointer colour is set beforehand so that its loss can be seen: turning on colour each must
    // put the pointer back to clDefault, or the fixed blue would remain.
    arrow->Pointer().SetColor(0x00FF0000);
    arrow->SetColorEachPoint(false);
    auto* e = dynamic_cast<TArrowSeriesEditor*>(Show(arrow));
    EXPECT_EQ(e->LPercent->text().toStdString(), "50%");
    Change(e->Built().Get<QScrollBar>("SBPercent"), "65");
    EXPECT_EQ(e->LPercent->text().toStdString(), "65%");
    Change(e->Built().Get<QCheckBox>("CBColorEach"), "1");
    EXPECT_EQ(arrow->Pointer().GetColor(), clDefault);
}

TEST_F(SeriesEditors, RoundRectangleFollowsTheStyleAndTheChartsDepth)
{
    chart->SetView3D(true);
    TChartShape* shape = Add<TChartShape>("A");
    shape->SetStyle(chasRectangle);
    auto* e = dynamic_cast<TChartShapeEditor*>(Show(shape));
    EXPECT_FALSE(e->CBRound->isEnabled()) << "a 3D chart draws no round corners";
    // The detour over "Circle" is needed because the box already shows "Rectangle", and choosing
    // it again would be no change. The chart stays 3D throughout, so the last check shows that
    // depth counts only when the editor opens, not after a choice.
    Change(e->Built().Get<QComboBox>("CBStyle"), "Circle");
    EXPECT_FALSE(e->CBRound->isEnabled());
    Change(e->Built().Get<QComboBox>("CBStyle"), "Rectangle");
    EXPECT_TRUE(e->CBRound->isEnabled()) << "a style the user chose decides alone";
}

TEST_F(SeriesEditors, AShapePositionTakesNumbersOnly)
{
    TChartShape* shape = Add<TChartShape>("A");
    shape->SetX0(10);
    auto* e = dynamic_cast<TChartShapeEditor*>(Show(shape));
    e->Pages()->setCurrentIndex(2);
    EXPECT_EQ(e->ELeft->text().toStdString(), "10");
    // Two kinds of bad input are told apart. An empty text leaves X0 at 10 without a message, as
    // the empty log shows; "ten" also leaves it at 10 but raises one message.
    Change(e->ELeft, "");
    EXPECT_EQ(shape->X0(), 10) << "an empty text is passed over";
    EXPECT_TRUE(ui.Log().empty());
    // The message asks for an answer, so the OK press has to be waiting before the bad text is
    // entered.
    ui.Push(TUiAnswer::Press(mrOk));
    Change(e->ELeft, "ten");
    EXPECT_EQ(shape->X0(), 10);
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log().back().Text, "'ten' is not a valid floating point value");
}

TEST_F(SeriesEditors, TheShapeTextIsTypedAndEditedInTheShapesFont)
{
    TChartShape* shape = Add<TChartShape>("A");
    // The font is set before Show, because the memo is expected to have taken it over by the time
    // the editor is open.
    shape->Font().SetName("Courier New");
    shape->Font().SetSize(14);
    auto* e = dynamic_cast<TChartShapeEditor*>(Show(shape));
    e->Pages()->setCurrentIndex(1);
    EXPECT_EQ(e->MemoText->font().family().toStdString(), "Courier New");
    EXPECT_EQ(e->MemoText->font().pointSize(), 14);
    // Real key events are sent, so the path from typing to the shape is tested, with Return
    // starting a second entry in the shape's text list.
    QTest::keyClicks(e->MemoText, "Hi");
    QTest::keyClick(e->MemoText, Qt::Key_Return);
    QTest::keyClicks(e->MemoText, "there");
    ASSERT_EQ(shape->Text().Count(), 2);
    EXPECT_EQ(shape->Text()[0], "Hi");
    EXPECT_EQ(shape->Text()[1], "there");
}

TEST_F(SeriesEditors, TheTextEditorsLinesReachTheShapeThroughTheMemo)
{
    TChartShape* shape = Add<TChartShape>("A");
    shape->Text().Add("Old");
    auto* e = dynamic_cast<TChartShapeEditor*>(Show(shape));
    e->Pages()->setCurrentIndex(1);
    // Set only inside the callback. Without it the test could not tell a dialog that behaved from
    // one that did not open, since the checks in the callback would simply not run.
    bool shown = false;
    // Registered before the click, because a modal dialog holds the click until it closes. The
    // callback plays the user: it reads the old text, replaces it and presses OK, after which the
    // new lines must be in both the memo and the shape.
    qbtest::WhenModal([&](QWidget* window) {
        auto* editor = dynamic_cast<TStringsEditor*>(window);
        if (!editor) return;
        shown = true;
        EXPECT_EQ(editor->Memo1->toPlainText().toStdString(), "Old");
        editor->Memo1->setPlainText("First\nSecond");
        editor->BOK->click();
    });
    QTest::mouseClick(e->BEdit, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(e->MemoText->toPlainText().toStdString(), "First\nSecond");
    ASSERT_EQ(shape->Text().Count(), 2);
    EXPECT_EQ(shape->Text()[1], "Second");
}

// Pointer tabs join the series page once, and go with their editor.
TEST_F(SeriesEditors, PointerTabsAreInsertedOnceAndFreedWithTheirEditor)
{
    struct Case {
        TMake Make;
        const char* Caption;
        // Whether the pointer's own size box is shown. The Gantt editor sets the same
        // Pointer.VertSize with its SEHeight, so its pointer tab is expected to leave the box out.
        bool Sizes;
    };
    const Case cases[] = {
        {Made<TLineSeries>("A"), "Point", true},
        {Made<TAreaSeries>("A"), "Point", true},
        {Made<TGanttSeries>("A"), "Gantt", false},
    };
    for (const Case& c : cases) {
        Clear();
        TChartSeries* series = c.Make(*this);
        SCOPED_TRACE(c.Caption);
        const auto shown = Page(series);
        TFormDuvSeries& page = *shown;
        // Counts the tabs with this caption by adding up comparisons, each 0 or 1, so a doubled
        // tab gives 2 and a removed one 0.
        auto count = [&] {
            int n = 0;
            for (int i = 0; i < page.PageSeries->count(); ++i) n += page.PageSeries->tabText(i) == c.Caption;
            return n;
        };
        EXPECT_EQ(count(), 1);
        // Showing the editor again (back from another tab) adds none.
        page.PageSeries->setCurrentWidget(page.TabGeneral);
        page.PageSeries->setCurrentWidget(page.TheTabSheet);
        QApplication::processEvents();
        EXPECT_EQ(count(), 1);
        auto* editor = dynamic_cast<TSeriesEditorForm*>(page.SeriesEditor());
        ASSERT_NE(editor, nullptr);
        TSeriesPointerEditor* pointer = editor->PointerEditor();
        ASSERT_NE(pointer, nullptr);
        page.PageSeries->setCurrentWidget(page.PageByCaption(c.Caption));
        QApplication::processEvents();
        EXPECT_EQ(pointer->SEPointVertSize->isHidden(), !c.Sizes);
        // Only the editor is deleted while the page lives on, so the inserted tab must take itself
        // out. Neither editor nor pointer may be used after this line.
        delete editor;
        EXPECT_EQ(count(), 0);
    }
}

TEST_F(SeriesEditors, TheBubbleEditorIsThePointerEditorWithoutVisible)
{
    TBubbleSeries* bubble = Add<TBubbleSeries>("A");
    auto* e = dynamic_cast<TBubbleSeriesEditor*>(Show(bubble));
    ASSERT_NE(e, nullptr);
    // isVisibleTo asks whether the box would show if the editor did, so the answer does not depend
    // on the window being on the screen.
    EXPECT_FALSE(e->Built().Get<QCheckBox>("CBDrawPoint")->isVisibleTo(e));
    EXPECT_EQ(e->Pointer(), &bubble->Pointer());
}

TEST_F(SeriesEditors, SubEditorTabsAreMadeWhenFirstShownOnTheirObject)
{
    TAreaSeries* area = Add<TAreaSeries>("A");
    auto* e = dynamic_cast<TAreaSeriesEditor*>(Show(area));
    // Each sheet is paired with the address of the part of the series that its sub-editor must be
    // given. TabPattern gets the area's brush and TabAreaTop the series' general brush, two
    // objects that are easily swapped.
    const struct {
        const char* Sheet;
        TPersistent* Object;
    } cases[] = {{"TabBorder", &area->LinePen()},
                 {"TabPattern", &area->AreaChartBrush()},
                 {"TabAreaLines", &area->AreaLinesPen()},
                 {"TabAreaTop", &area->Brush()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sheet);
        // All rows use one editor, so a sheet must not have been shown by an earlier row; going
        // back to page 0 in between opens none of the listed ones.
        EXPECT_EQ(e->SubEditor(c.Sheet), nullptr);
        e->Pages()->setCurrentWidget(e->findChild<QWidget*>(c.Sheet));
        TDuvEditorForm* sub = e->SubEditor(c.Sheet);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->Tag(), c.Object);
        // Leaves the sheet and returns. The same pointer afterwards means that the sub-editor was
        // kept and not built a second time.
        e->Pages()->setCurrentIndex(0);
        e->Pages()->setCurrentWidget(e->findChild<QWidget*>(c.Sheet));
        EXPECT_EQ(e->SubEditor(c.Sheet), sub);
    }
}

// The page controls inside sheet that no other page control inside it holds.
std::vector<QTabWidget*> OuterPageControls(QWidget* sheet)
{
    std::vector<QTabWidget*> outer;
    // findChildren searches the whole tree below sheet, so it also returns page controls that sit
    // inside others; those are sorted out by looking at their parents.
    for (QTabWidget* pages : sheet->findChildren<QTabWidget*>()) {
        bool nested = false;
        // Climbs from the page control towards sheet and stops at the first page control met on
        // the way. With B on a page of A, the climb from B meets A and B is left out, while A
        // reaches sheet and is kept. sheet itself does not count, even when it is a page control.
        for (QWidget* w = pages->parentWidget(); w && w != sheet && !nested; w = w->parentWidget())
            nested = qobject_cast<QTabWidget*>(w) != nullptr;
        if (!nested) outer.push_back(pages);
    }
    return outer;
}

// Shows every visible tab inside sheet, depth first, and checks each leaf (named by the captions
// on its way); sub-editors are made as their tabs show.
void WalkEditorTabs(QWidget* sheet, const std::string& name, const std::function<void(const std::string&)>& check)
{
    QApplication::processEvents();
    // Collected after the events have run, so that page controls built by showing this tab are
    // found. The pointers are used through the whole loop, so showing a tab must not delete a
    // control already listed.
    const std::vector<QTabWidget*> pages = OuterPageControls(sheet);
    if (pages.empty()) {
        check(name);
        return;
    }
    for (QTabWidget* control : pages) {
        for (int j = 0; j < control->count(); ++j) {
            // A tab hidden for this kind of series cannot be reached by a user, so it is neither
            // opened nor checked.
            if (!control->isTabVisible(j)) continue;
            control->setCurrentIndex(j);
            // Captions are joined on the way down: a Border tab inside Format is checked as
            // "Format Border", and its own sub-tabs would add their captions after that.
            WalkEditorTabs(control->widget(j), name + " " + control->tabText(j).toStdString(), check);
        }
        // Back to the first tab, so that the next control on the same sheet is checked with this
        // one in a known state.
        control->setCurrentIndex(0);
    }
}

// Every tab of each editor inside the series page: names for the accessibility walk, nothing cut
// off or outside, the page on a 1366 x 768 screen; pictures for a person when QB_EDITOR_SHOTS names
// a folder.
TEST_F(SeriesEditors, EveryEditorTabHasItsNamesAndFits)
{
    chart->SetView3D(false);
    const std::pair<const char*, TMake> kinds[] = {
        {"line", Made<TLineSeries>("Line1")},
        {"area", Made<TAreaSeries>("Area1")},
        {"fastline", Made<TFastLineSeries>("Fast1")},
        {"arrow", Made<TArrowSeries>("Arrow1")},
        {"bubble", Made<TBubbleSeries>("Bubble1")},
        {"gantt", Made<TGanttSeries>("Gantt1")},
        {"shape", Made<TChartShape>("Shape1")},
        {"bar", Made<TBarSeries>("Bar1")},
        {"horizbar", Made<THorizBarSeries>("HorizBar1")},
        {"pie", Made<TPieSeries>("Pie1")},
    };
    // An unset variable gives an empty string, and then no picture is written.
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    for (const auto& [kindName, make] : kinds) {
        const char* const kind = kindName;  // clang 14 lets no lambda capture a structured binding
        SCOPED_TRACE(kind);
        Clear();
        TChartSeries* series = make(*this);
        const auto shown = Page(series);
        TFormDuvSeries& page = *shown;
        auto check = [&](const std::string& name) {
            // Events handled in one round can post new ones, such as layout requests, so several
            // rounds let the page settle before it is measured.
            for (int round = 0; round < 3; ++round) QApplication::processEvents();
            SCOPED_TRACE(name);
            // Both checks add to one list, and each entry is reported as its own failure that does
            // not stop the walk, so one run shows the faults of all tabs.
            std::vector<std::string> faults;
            int controls = 0;
            qbtest::AppendAccessibilityFaults(&page, faults, controls);
            for (const std::string& fault : qbtest::LayoutFaults(&page)) faults.push_back(fault);
            for (const std::string& fault : faults) ADD_FAILURE() << fault;
            EXPECT_LE(page.frameGeometry().width(), 1366);
            EXPECT_LE(page.frameGeometry().height(), 768);
            if (shots.isEmpty()) return;
            QDir().mkpath(shots);
            QString file = QString::fromStdString(std::string("editor_") + kind + "_" + name + ".png");
            // Captions become a file name: a slash would be read as a folder, and the ampersand
            // only marks a shortcut key. "Format Border" of the line gives
            // editor_line_Format_Border.png.
            file.replace(' ', '_').replace('/', '-').remove('&');
            page.grab().save(shots + "/" + file);
        };
        TDuvEditorForm* editor = page.SeriesEditor();
        ASSERT_NE(editor, nullptr);
        for (int i = 0; i < page.PageSeries->count(); ++i) {
            QWidget* sheet = page.PageSeries->widget(i);
            // Leaves out three sheets of the series page, so the walk keeps to the editor and the
            // tabs it inserted. The count is read anew on each pass, so a tab added during the
            // walk is visited too.
            if (!page.PageSeries->isTabVisible(i) || sheet == page.TabGeneral || sheet == page.TabMarks ||
                sheet == page.TabDataSource)
                continue;
            page.PageSeries->setCurrentIndex(i);
            const std::string tab = page.PageSeries->tabText(i).toStdString();
            // The editor's own pages, or those of the form in an inserted tab, sub-tabs and the
            // pages of the sub-editors they hold too.
            WalkEditorTabs(sheet, tab, check);
        }
    }
}

// A line, an area and a shape series after a handful of edits through their editors, on the real
// canvas, compared with a picture a person has looked at (QB_UPDATE_PICTURES writes it anew).
TEST_F(SeriesEditors, EditedSeriesLookAsTheirPicture)
{
    chart->SetBounds(0, 0, 520, 300);
    chart->SetView3D(false);
    chart->Legend()->SetVisible(false);
    auto* area = new TAreaSeries(&owner);
    area->SetParentChart(chart);
    auto* line = new TLineSeries(&owner);
    line->SetParentChart(chart);
    const double values[] = {12, 18, 9, 22, 15, 19, 11};
    for (int i = 0; i < 7; ++i) {
        // The area runs 6 below the line, giving 6, 12, 3, 16, 9, 13 and 5. With the origin later
        // set to 4, the point at x = 2 has the value 3 and falls on the other side of it, so the
        // picture shows both cases.
        area->AddPointXY(i, values[i] - 6);
        line->AddPointXY(i, values[i]);
    }
    auto* shape = new TChartShape(&owner);
    shape->SetParentChart(chart);
    // The shape spans 1.5 to 3.5 across and 20 to 24 up, around the line's highest point of 22 at
    // x = 3, which the text "Peak" then names.
    shape->SetX0(1.5);
    shape->SetY0(20);
    shape->SetX1(3.5);
    shape->SetY1(24);

    // Queues the answer and then clicks, in that order. It is called before the page control moves
    // on to page 1, while the colour button's page is still in front.
    auto pick = [&](TDuvEditorForm* e, TColor colour) {
        ui.Push(TUiAnswer::ChooseColor(colour));
        QTest::mouseClick(e->findChild<TButtonColor*>("BColor"), Qt::LeftButton);
    };
    TDuvEditorForm* e = Show(line);
    pick(e, 0x000000C0);
    e->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    Change(e->findChild<QCheckBox*>("CBStairs"), "1");
    e = Show(area);
    pick(e, 0x0000A000);
    e->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    Change(e->findChild<QCheckBox*>("CBUseOrigin"), "1");
    Change(e->findChild<QSpinBox*>("SEOrigin"), "4");
    e = Show(shape);
    Change(e->findChild<QComboBox*>("CBStyle"), "Diamond");
    pick(e, 0x00FF8000);
    e->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    QTest::keyClicks(e->findChild<QPlainTextEdit*>("MemoText"), "Peak");
    sheet.reset();

    // The panel is drawn into an image only after all edits, so the comparison covers their
    // combined effect. The ASSERT keeps a null picture from being dereferenced in the comparison.
    const std::unique_ptr<QImage> picture = chart->CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/editor/edited_series.png", 100));
}

}  // namespace
