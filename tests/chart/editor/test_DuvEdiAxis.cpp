/*
 * Drives the axis page of the chart editor: the axis list, scales and limits, labels, titles,
 * ticks, positions and custom label items. The fixture embeds a page on one axis, and from then on
 * the row selected in the list decides which axis the controls read and write. Pen, shape and
 * margin editors are made when their tab is first shown and are moved to the new axis whenever the
 * list changes. Refused input raises a message whose answer must be queued beforehand, and the
 * tests then check that axis and control both hold their earlier value. The last tests look at the
 * page inside the full chart editor and at a chart in design state.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <memory>
#include <numbers>

#include "chart/editor/DuvEdiAxis.h"
#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvFormatting.h"
#include "chart/editor/DuvMargins.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/RuRazaziAxis.h"
#include "platform/core/NumText.h"
#include "platform/core/StringList.h"

namespace {

// The chart starts with one line series, which gives the axes a range to work from.
class AxisPage : public editortest::ChartEditorFixture {
protected:
    AxisPage() { series = AddLine("Line"); }
    // The page shown on axis, as the chart editor embeds it.
    TFormDuvAxis* Show(TChartAxis* axis)
    {
        // Each call replaces the host and deletes the one before with its child widgets, so page
        // pointers from an earlier call must not be kept.
        host = std::make_unique<QWidget>();
        host->resize(560, 330);
        TFormDuvAxis* page = TDuvEditorForm::Embed<TFormDuvAxis>(axis, host.get());
        host->show();
        return page;
    }
    // Fixes the decimal point for the whole life of the test, so typed numbers such as "0.5" are
    // read the same under any system locale. The lambda lets the settings be adjusted before they
    // go into a const member.
    const ScopedFormatSettings locale{[] {
        TFormatSettings s = TFormatSettings::Invariant();
        s.DecimalSeparator = '.';
        return s;
    }()};
    TLineSeries* series = nullptr;
    // Declared last and so destroyed first, while the format settings above are still in force.
    std::unique_ptr<QWidget> host;
};

// A text typed into a range box and given, as leaving the box or Enter gives it.
void Give(QLineEdit* box, const QString& text)
{
    box->setText(text);
    // QLineEdit emits editingFinished when the user presses Enter or leaves the box, but not from
    // setText, so it is emitted by hand.
    emit box->editingFinished();
}

TEST_F(AxisPage, TheListEndsInTheCustomAxesThatOnlyMinusDeletes)
{
    chart->CustomAxes()->AddAxis();
    chart->CustomAxes()->AddAxis();
    TStringList names;
    FillAxesList(chart, names, true);
    // Eight entries are the six standard axes, in rows 0 to 5, followed by the two custom ones
    // just added.
    ASSERT_EQ(names.Count(), 8);
    EXPECT_EQ(names[5], "Depth Top");
    EXPECT_EQ(names[6], "Custom 0");
    EXPECT_EQ(names[7], "Custom 1");
    // The same list is filled again and ends up with four names, so filling replaces the old
    // content and does not append. A null chart is accepted.
    FillAxesList(nullptr, names, false);
    EXPECT_EQ(names.Count(), 4);

    TFormDuvAxis* page = Show(chart->LeftAxis());
    ASSERT_EQ(page->LBAxes->count(), 8);
    EXPECT_EQ(page->LBAxes->currentRow(), 0);
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        page->LBAxes->setCurrentRow(row);
        // Rows 6 and 7 are custom axes and may be deleted. The standard axes above them may not.
        EXPECT_EQ(page->BDelete->isEnabled(), row > 5);
    }
    // Keeps the axis itself, since its index falls from 7 to 6 when the first custom axis is
    // deleted.
    TChartAxis* second = chart->AxesList().GetAxis(7);
    page->LBAxes->setCurrentRow(6);
    page->BDelete->click();
    EXPECT_EQ(page->LBAxes->count(), 7);
    // After the deletion the selection moves up to row 5 and not on to the remaining custom axis.
    // Row 5 is a standard axis, so the delete button is disabled again.
    EXPECT_EQ(page->LBAxes->currentItem()->text(), "Depth Top");
    EXPECT_EQ(page->Axis(), chart->DepthTopAxis());
    EXPECT_EQ(chart->AxesList().GetAxis(6), second);
    EXPECT_FALSE(page->BDelete->isEnabled());
    page->BAdd->click();
    EXPECT_EQ(page->LBAxes->count(), 8);
    // The added axis goes to the end of the list and is selected, and the page is already editing
    // it.
    EXPECT_EQ(page->LBAxes->currentRow(), 7);
    EXPECT_EQ(page->Axis(), chart->AxesList().GetAxis(7));
    EXPECT_TRUE(page->BDelete->isEnabled());
}

// A text given to the log base box and the state expected afterwards. A refused text expects the
// base that was in force before it.
struct LogBaseCase {
    const char* Typed;
    double Base;
    bool EChecked, EEnabled;
};

TEST_F(AxisPage, TheLogBaseTakesNeitherZeroNorOne)
{
    TChartAxis* axis = chart->LeftAxis();
    TFormDuvAxis* page = Show(axis);
    // The base box becomes usable only once the axis is logarithmic.
    page->Built().Get<QCheckBox>("CBLogarithmic")->click();
    ASSERT_TRUE(axis->Logarithmic());
    EXPECT_TRUE(page->ELogBase->isEnabled());
    // The cases run in this order on one axis. "0", "1" and "x" each leave the base at 10, and "2"
    // is the first to be taken.
    const LogBaseCase cases[] = {
        {"0", 10, false, true}, {"1", 10, false, true}, {"x", 10, false, true}, {"2", 2, false, true},
    };
    for (const LogBaseCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Give(page->ELogBase, c.Typed);
        EXPECT_EQ(axis->LogarithmicBase(), c.Base);
        EXPECT_EQ(page->CBLogE->isChecked(), c.EChecked);
        EXPECT_EQ(page->CBLogE->isEnabled(), c.EEnabled);
    }
    // Choosing e checks the box and also disables it, so it cannot be clicked off, which would
    // leave no base to go to.
    page->CBLogE->click();
    EXPECT_EQ(axis->LogarithmicBase(), std::numbers::e);
    EXPECT_TRUE(page->CBLogE->isChecked());
    EXPECT_FALSE(page->CBLogE->isEnabled());
}

TEST_F(AxisPage, LogarithmicOverNegativeValuesIsRefused)
{
    // A value of -3 takes the left axis below zero, where a logarithmic scale is undefined.
    series->AddPointXY(5, -3);
    TChartAxis* axis = chart->LeftAxis();
    TFormDuvAxis* page = Show(axis);
    // Queued before the click, because the message opens inside the click and needs its answer
    // there.
    ui.Push(TUiAnswer::Press(mrOk));
    page->Built().Get<QCheckBox>("CBLogarithmic")->click();
    EXPECT_FALSE(axis->Logarithmic());
    // The click has already checked the box by itself, so the page has to set it back when the
    // axis refuses.
    EXPECT_FALSE(page->Built().Get<QCheckBox>("CBLogarithmic")->isChecked());
    EXPECT_FALSE(page->ELogBase->isEnabled());
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log()[0].MsgType, TMsgDlgType::mtError);
}

TEST_F(AxisPage, ALimitTypedAboveTheMaximumIsRefusedAndStaysAutomatic)
{
    TChartAxis* axis = chart->LeftAxis();
    // Works out the automatic limits from the series. Without it the maximum read on the next line
    // might not be current.
    axis->UpdateInternalRange();
    ASSERT_GT(axis->Maximum(), 1);
    TFormDuvAxis* page = Show(axis);
    ASSERT_TRUE(axis->AutomaticMinimum());
    const double minimum = axis->Minimum();
    // Typing the maximum plus 100 as a minimum is refused with one message, which uses up this
    // answer.
    ui.Push(TUiAnswer::Press(mrOk));
    Give(page->EMinimum, QString::number(axis->Maximum() + 100));
    EXPECT_EQ(ui.Log().size(), 1u);
    EXPECT_TRUE(axis->AutomaticMinimum());
    EXPECT_TRUE(page->CBAutoMin->isChecked());
    // The flag and the number are both checked: a refused limit must not switch the axis to a
    // fixed minimum, nor leave the rejected number behind.
    EXPECT_EQ(axis->Minimum(), minimum);

    // Valid because the maximum was asserted to be above 1. Accepting a typed limit turns the
    // automatic minimum off, and the check box follows.
    Give(page->EMinimum, "0.5");
    EXPECT_FALSE(axis->AutomaticMinimum());
    EXPECT_FALSE(page->CBAutoMin->isChecked());
    EXPECT_EQ(axis->Minimum(), 0.5);
    page->CBAutoMin->click();
    EXPECT_TRUE(axis->AutomaticMinimum());
    // Rounding a limit makes sense only for an automatic one, so the box is available again after
    // the switch back.
    EXPECT_TRUE(page->Built().Get<QCheckBox>("CBRoundMin")->isEnabled());
}

// A limit typed by keys is checked when the box is left or Enter is pressed, never at a key:
// "3" of "300000" is below the minimum, and says nothing. A limit refused then says so once and
// the focus is back in its box.
TEST_F(AxisPage, ALimitTypedByKeysIsCheckedWhenGivenNotAtEachKey)
{
    // The far point spreads the bottom axis widely enough for limits of six digits.
    series->AddPointXY(1000000, 1);
    TChartAxis* axis = chart->BottomAxis();
    axis->UpdateInternalRange();
    TFormDuvAxis* page = Show(axis);
    host->activateWindow();
    // Keyboard focus works only in an active window, so the test stops here if the window cannot
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    auto* automatic = page->Built().Get<QCheckBox>("CBAutomatic");
    // Clicked only if it is checked, so that in either case the axis ends up with fixed limits.
    if (automatic->isChecked()) automatic->click();
    ASSERT_FALSE(axis->AutomaticMinimum());
    page->PageScales->setCurrentWidget(page->Built().Control("TabMinimum"));
    page->EMinimum->setFocus();
    // Ctrl+A selects the old text, so the keys that follow replace it and are not added to it.
    QTest::keyClick(page->EMinimum, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(page->EMinimum, "200000");
    // Enter gives the value while the box keeps the focus. The maximum below is given the other
    // way, by leaving with Tab.
    QTest::keyClick(page->EMinimum, Qt::Key_Return);
    ASSERT_EQ(axis->Minimum(), 200000);
    page->PageScales->setCurrentWidget(page->Built().Control("TabMaximum"));
    page->EMaximum->setFocus();
    QTest::keyClick(page->EMaximum, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(page->EMaximum, "300000");
    // GoogleTest evaluates the streamed part only when the check fails, so front() is not called
    // on an empty log.
    EXPECT_TRUE(ui.Log().empty()) << "checked at a key: " << ui.Log().front().Text;
    QTest::keyClick(page->EMaximum, Qt::Key_Tab);
    EXPECT_EQ(axis->Maximum(), 300000);
    EXPECT_TRUE(ui.Log().empty());

    page->EMaximum->setFocus();
    QTest::keyClick(page->EMaximum, Qt::Key_A, Qt::ControlModifier);
    // 100000 lies below the minimum of 200000 set earlier, but nothing may be reported while it is
    // still being typed.
    QTest::keyClicks(page->EMaximum, "100000");
    EXPECT_TRUE(ui.Log().empty());
    // The message comes up as Tab takes the focus away, so its answer has to be waiting before
    // that key.
    ui.Push(TUiAnswer::Press(mrOk));
    QTest::keyClick(page->EMaximum, Qt::Key_Tab);
    // Lets pending events run before the focus is examined, so a focus change posted for later has
    // taken effect.
    QApplication::processEvents();
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log()[0].Text, "Axis Maximum Value must be >= Minimum");
    // The refused text leaves the accepted maximum of 300000 in place.
    EXPECT_EQ(axis->Maximum(), 300000);
    EXPECT_EQ(QApplication::focusWidget(), page->EMaximum) << "the focus is back in the refused box";
}

TEST_F(AxisPage, OnADateTimeAxisOnlyTheDialogsEditLimitsAndIncrement)
{
    // Marking the X values as date and time makes the bottom axis a date axis, on which plain
    // number boxes do not fit.
    series->XValues()->SetDateTime(true);
    TChartAxis* axis = chart->BottomAxis();
    // Date values count days, so an increment of 7 is shown as "One Week".
    axis->SetIncrement(7);
    axis->SetExactDateTime(true);
    TFormDuvAxis* page = Show(axis);
    page->PageScales->setCurrentIndex(3);
    EXPECT_FALSE(page->EMinimum->isEnabled());
    EXPECT_FALSE(page->EMaximum->isEnabled());
    EXPECT_FALSE(page->EIncrement->isEnabled());
    EXPECT_EQ(page->EIncrement->text(), "One Week");
    // The text box is read only in effect, and this button remains the way to change the
    // increment.
    EXPECT_TRUE(page->BChangeIncrement->isEnabled());
}

// A text given to the increment box, the increment the axis should then have, and whether the
// automatic box should be checked.
struct IncrementCase {
    const char* Typed;
    double Increment;
    bool AutoChecked;
};

TEST_F(AxisPage, TheIncrementAndItsAutomaticBox)
{
    TChartAxis* axis = chart->LeftAxis();
    TFormDuvAxis* page = Show(axis);
    EXPECT_TRUE(page->CBIncrementAuto->isChecked());
    // At an increment of 0 the automatic box is checked and disabled. It becomes clickable only
    // when there is a fixed increment to give up.
    EXPECT_FALSE(page->CBIncrementAuto->isEnabled());
    // The cases build on each other: "oops" is no number, so the 5 from the case before stays.
    // Giving "0" is the same as choosing automatic.
    const IncrementCase cases[] = {{"5", 5, false}, {"oops", 5, false}, {"0", 0, true}, {"2.5", 2.5, false}};
    for (const IncrementCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Give(page->EIncrement, c.Typed);
        EXPECT_EQ(axis->Increment(), c.Increment);
        EXPECT_EQ(page->CBIncrementAuto->isChecked(), c.AutoChecked);
        EXPECT_EQ(page->CBIncrementAuto->isEnabled(), !c.AutoChecked);
    }
    // The last case left 2.5, so the box is enabled here, and the click puts the increment back to
    // 0 in both axis and text.
    page->CBIncrementAuto->click();
    EXPECT_EQ(axis->Increment(), 0);
    EXPECT_EQ(page->EIncrement->text(), "0");

    // A separation of 0 means that no label is left out, which the page presents as a checked box.
    page->Built().Get<QSpinBox>("ESeparation")->setValue(0);
    EXPECT_EQ(axis->Labels().Separation(), 0);
    EXPECT_TRUE(page->CBShowAll->isChecked());
    page->CBShowAll->click();
    // Unchecking needs some separation other than 0, and the page uses 10. Checking again goes
    // back to 0.
    EXPECT_EQ(axis->Labels().Separation(), 10);
    page->CBShowAll->click();
    EXPECT_EQ(axis->Labels().Separation(), 0);
}

// Each bound control writes its property of the edited axis.
struct BoundCase {
    // The control's name in the page's table, through which the widget is looked up.
    const char* Control;
    // Receives the widget as a plain QWidget and casts it without a check, so the action must
    // match the real class of the named control.
    std::function<void(QWidget*)> Act;
    // Looks at the axis and not at the control, so it passes only if the change has arrived there.
    std::function<bool(TChartAxis&)> Written;
};

TEST_F(AxisPage, BoundControlsWriteTheirProperty)
{
    // The cases run one after another on the same axis, so their order matters. The rounding boxes
    // come before CBAutomatic, because they are disabled once the limits are fixed and Qt ignores
    // a click on a disabled box. EMinorCount and EMinorGridCount write the same tick count, first
    // 7 and then 2.
    const BoundCase cases[] = {
        {"CBInverted", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](const TChartAxis& a) { return a.Inverted(); }},
        {"CBAxisVisible", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](const TChartAxis& a) { return !a.Visible(); }},
        {"EMinOffset", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(-7); },
         [](const TChartAxis& a) { return a.MinimumOffset() == -7; }},
        {"EMaxOffset", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(12); },
         [](const TChartAxis& a) { return a.MaximumOffset() == 12; }},
        {"CBRoundMin", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](const TChartAxis& a) { return a.MinimumRound(); }},
        {"CBRoundMax", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](const TChartAxis& a) { return a.MaximumRound(); }},
        {"EPositionPercent", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(15); },
         [](const TChartAxis& a) { return a.PositionPercent() == 15; }},
        {"EZ", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(30); },
         [](const TChartAxis& a) { return a.ZPosition() == 30; }},
        {"CBUnits", [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(1); },
         [](const TChartAxis& a) { return a.PositionUnits() == muPixels; }},
        {"CBOtherSide", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](const TChartAxis& a) { return a.OtherSide(); }},
        {"ETitle",
         [](QWidget* w) {
             auto* edit = static_cast<QLineEdit*>(w);
             edit->setText("Depth");
             Q_EMIT edit->editingFinished();  // as leaving the edit does
         },
         [](TChartAxis& a) { return a.GetTitle()->Caption() == "Depth"; }},
        {"ETitleAngle", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(90); },
         [](TChartAxis& a) { return a.GetTitle()->Angle() == 90; }},
        {"ETitleSize", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(20); },
         [](const TChartAxis& a) { return a.TitleSize() == 20; }},
        {"CBTitleVisible", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](TChartAxis& a) { return !a.GetTitle()->Visible(); }},
        {"CBTitleFormat", [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(1); },
         [](TChartAxis& a) { return a.GetTitle()->TextFormat() == ttfHtml; }},
        {"CBLabels", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](TChartAxis& a) { return !a.Labels().Visible(); }},
        {"CBMultiLine", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](TChartAxis& a) { return a.Labels().MultiLine(); }},
        {"CBRoundFirst", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](TChartAxis& a) { return !a.Labels().RoundFirst(); }},
        {"CBLabelOnAxis", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](TChartAxis& a) { return !a.Labels().OnAxis(); }},
        {"CBAlternate", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](TChartAxis& a) { return a.Labels().Alternate(); }},
        {"CBLabelsBehind", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](TChartAxis& a) { return a.Labels().Behind(); }},
        {"CBAutomatic", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](TChartAxis& a) { return !a.Automatic() && !a.AutomaticMinimum() && !a.AutomaticMaximum(); }},
        {"ELabelsSize", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(33); },
         [](TChartAxis& a) { return a.Labels().Size() == 33; }},
        {"ELabelsAngle", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(90); },
         [](TChartAxis& a) { return a.Labels().Angle() == 90; }},
        {"CBLabelStyle", [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(4); },
         [](TChartAxis& a) { return a.Labels().Style() == talText; }},
        {"CBExponent", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](TChartAxis& a) { return a.Labels().Exponent(); }},
        {"ETickLength", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(-6); },
         [](TChartAxis& a) { return a.TickLength() == -6; }},
        {"CBTickOnLabels", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](TChartAxis& a) { return !a.TickOnLabelsOnly(); }},
        {"ETickInnerLength", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(4); },
         [](TChartAxis& a) { return a.TickInnerLength() == 4; }},
        {"EMinorLength", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(3); },
         [](TChartAxis& a) { return a.MinorTickLength() == 3; }},
        {"EMinorCount", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(7); },
         [](TChartAxis& a) { return a.MinorTickCount() == 7; }},
        {"EMinorGridCount", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(2); },
         [](TChartAxis& a) { return a.MinorTickCount() == 2; }},
        {"CBGridCentered", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](TChartAxis& a) { return a.GridCentered(); }},
        {"CBDrawAlways", [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
         [](TChartAxis& a) { return a.Grid()->DrawAlways(); }},
        {"EGridZ", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(40); },
         [](TChartAxis& a) { return a.Grid()->ZPosition() == 40; }},
        {"EDrawEvery", [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(3); },
         [](TChartAxis& a) { return a.Grid()->DrawEvery() == 3; }},
        {"RBTitleEnd", [](QWidget* w) { static_cast<QRadioButton*>(w)->click(); },
         [](TChartAxis& a) { return a.GetTitle()->Position() == tpEnd; }},
        {"RBTitleStart", [](QWidget* w) { static_cast<QRadioButton*>(w)->click(); },
         [](TChartAxis& a) { return a.GetTitle()->Position() == tpStart; }},
    };
    // A custom axis is used because some rows, such as CBOtherSide, are disabled for a standard
    // axis and would ignore the click.
    chart->CustomAxes()->AddAxis();
    TFormDuvAxis* page = Show(chart->LeftAxis());
    page->LBAxes->setCurrentRow(6);  // a custom axis: the page follows the list
    // List rows and the chart's axis list share their numbering, so row 6 is axis 6, the first
    // custom one.
    TChartAxis* axis = chart->AxesList().GetAxis(6);
    ASSERT_EQ(page->Axis(), axis);
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.Control);
        c.Act(page->Built().Control(c.Control));
        EXPECT_TRUE(c.Written(*axis));
    }
    // The page was opened on the left axis, which must stay untouched after the list has moved on
    // to another.
    EXPECT_FALSE(chart->LeftAxis()->Inverted());
}

TEST_F(AxisPage, StartAndEndKeepTheirOrder)
{
    TChartAxis* axis = chart->LeftAxis();
    TFormDuvAxis* page = Show(axis);
    page->PageAxis->setCurrentWidget(page->Built().Control("TabPosition"));
    // Start is 0 at this point, so an end of 50 is in order and accepted.
    page->EEnd->setValue(50);
    EXPECT_EQ(axis->EndPosition(), 50);
    // Equal to the end, which is already too far: the start has to stay below it. The axis keeps 0
    // and the box goes back to it.
    page->EStart->setValue(50);
    EXPECT_EQ(axis->StartPosition(), 0);
    EXPECT_EQ(page->EStart->value(), 0);
    page->EStart->setValue(20);
    EXPECT_EQ(axis->StartPosition(), 20);
    // The mirror case: an end of 10 would lie before the start of 20, so both axis and box return
    // to 50.
    page->EEnd->setValue(10);
    EXPECT_EQ(axis->EndPosition(), 50);
    EXPECT_EQ(page->EEnd->value(), 50);
}

// A write through any bound row shows the axis again; a row the axis cannot use stays disabled.
TEST_F(AxisPage, AWriteLeavesDisabledTheRowsTheAxisCannotUse)
{
    const struct {
        const char* Name;
        // Prepares the axis and returns it. It is called twice for a row, which does no harm
        // because repeating the setting changes nothing.
        std::function<TChartAxis*(TChart&)> Axis;
        const char* Tab;
        // The control that is written, and below it the one that must still be disabled
        // afterwards. Both lie on the tab named above.
        const char* Written;
        const char* Disabled;
    } cases[] = {
        {"round minimum of a fixed minimum",
         [](TChart& c) {
             c.LeftAxis()->SetAutomaticMinimum(false);
             return c.LeftAxis();
         },
         "TabScales", "EMinOffset", "CBRoundMin"},
        {"round maximum of a fixed maximum",
         [](TChart& c) {
             c.LeftAxis()->SetAutomaticMaximum(false);
             return c.LeftAxis();
         },
         "TabScales", "EMaxOffset", "CBRoundMax"},
        {"other side of a standard axis", [](TChart& c) { return c.BottomAxis(); }, "TabPosition",
         "EPositionPercent", "CBOtherSide"},
        {"Z of a depth axis", [](TChart& c) { return c.DepthAxis(); }, "TabPosition", "EPositionPercent", "EZ"},
        {"logarithmic depth axis", [](TChart& c) { return c.DepthAxis(); }, "TabScales", "CBInverted",
         "CBLogarithmic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFormDuvAxis* page = Show(c.Axis(*chart));
        page->ShowObject(c.Axis(*chart));
        page->PageAxis->setCurrentWidget(page->Built().Control(c.Tab));
        // The row has to be disabled beforehand, otherwise the check after the write would say
        // nothing about the refresh.
        ASSERT_FALSE(page->Built().Control(c.Disabled)->isEnabled());
        QWidget* written = page->Built().Control(c.Written);
        // The cast gives null for anything but a spin box. The remaining case, CBInverted, is a
        // check box and is clicked.
        if (auto* spin = qobject_cast<QSpinBox*>(written))
            spin->setValue(spin->value() + 1);
        else
            static_cast<QCheckBox*>(written)->click();
        // The write makes the page show the axis afresh. Enabling by tab alone, without asking the
        // axis, would bring the control back to life here.
        EXPECT_FALSE(page->Built().Control(c.Disabled)->isEnabled());
    }
}

TEST_F(AxisPage, OnlyACustomAxisTurnsHorizontal)
{
    chart->CustomAxes()->AddAxis();
    TFormDuvAxis* page = Show(chart->LeftAxis());
    std::vector<TChartAxis*> turned;
    // Records each axis reported as turned, so the test can tell a refusal from a change that was
    // undone.
    page->OnChangeHorizAxis = [&](TChartAxis* axis) { turned.push_back(axis); };
    page->PageAxis->setCurrentWidget(page->Built().Control("TabPosition"));
    EXPECT_FALSE(page->CBHorizontal->isEnabled());
    EXPECT_FALSE(page->Built().Get<QCheckBox>("CBOtherSide")->isEnabled());
    page->CBHorizontal->setChecked(true);  // as a click that reached it anyway
    // setChecked does not emit clicked, so the handler is called by name. It must refuse by itself
    // and uncheck the box, not merely rely on the disabled control.
    page->CBHorizontalClick();
    EXPECT_FALSE(chart->LeftAxis()->Horizontal());
    EXPECT_FALSE(page->CBHorizontal->isChecked());
    // A refused change is not reported to the listener.
    EXPECT_TRUE(turned.empty());

    page->LBAxes->setCurrentRow(6);
    TChartAxis* custom = chart->AxesList().GetAxis(6);
    EXPECT_TRUE(page->CBHorizontal->isEnabled());
    page->CBHorizontal->click();
    EXPECT_TRUE(custom->Horizontal());
    // One click on a custom axis gives exactly one report, carrying that axis.
    EXPECT_EQ(turned, std::vector<TChartAxis*>{custom});
}

TEST_F(AxisPage, TheLabelsFormatListUsesTheLocalesSeparators)
{
    TFormatSettings swapped = TFormatSettings::Invariant();
    swapped.DecimalSeparator = ',';
    swapped.ThousandSeparator = '.';
    // Replaces the fixture's settings for this test. It is destroyed at the end of the body,
    // before the fixture's own.
    const ScopedFormatSettings scoped(swapped);
    TChartAxis* axis = chart->LeftAxis();
    TFormDuvAxis* page = Show(axis);
    page->PageAxis->setCurrentWidget(page->Built().Control("TabLabels"));
    EXPECT_EQ(page->LFormat->text(), "Values For&mat:");
    // The axis stores formats with a comma for thousands and a point for decimals. The page swaps
    // them for display, so a stored "#,##0.###" reads "#.##0,###" here.
    EXPECT_EQ(page->CBFormat->currentText(), "#.##0,###");
    const int preset = page->CBFormat->findText("#.##0,00;(#.##0,00)");
    ASSERT_GE(preset, 0);
    page->CBFormat->setCurrentIndex(preset);
    // Choosing from the list converts back to the stored form in both halves of the format,
    // including the part in parentheses for negative values.
    EXPECT_EQ(axis->AxisValuesFormat(), "#,##0.00;(#,##0.00)");

    page->CBFormat->setEditText("#.##0,00");
    // Typed text is converted as well, and written as it changes, without the box being left.
    EXPECT_EQ(axis->AxisValuesFormat(), "#,##0.00");
    // The format editor composes in the locale's separators; the axis gets the stored form.
    qbtest::WhenModal([](QWidget* window) {
        auto* editor = dynamic_cast<TFormatEditor*>(window);
        // Inside the lambda a failed assertion returns from the lambda only, and the test body
        // goes on.
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->CBThousands->isChecked());
        // The dialog was opened on "#.##0,00" and has to recognise the separator and the two
        // decimals under the swapped settings.
        EXPECT_EQ(editor->EDecimals->value(), 2);
        // With no fixed integer digits the last 0 before the decimals becomes #, so "#.##0,00"
        // turns into "#.###,00".
        editor->EFixed->setValue(0);
        editor->BOK->click();
    });
    // The dialog runs inside this click, which is why the action on it was registered before.
    page->BFormat->click();
    EXPECT_EQ(page->CBFormat->currentText(), "#.###,00");
    EXPECT_EQ(axis->AxisValuesFormat(), "#,###.00");
}

struct DateFormatCase {
    // Shown in the failure trace.
    const char* Name;
    double Last;  // the axis range is 0 to Last
    // The format expected both at the top of the list and as the current text.
    const char* FirstItem;
};

TEST_F(AxisPage, TheDateTimeFormatListFollowsTheRange)
{
    // Dates count days, so a range of 10 is ten days and offers the short date first, while 0.5 is
    // twelve hours and offers the short time.
    const DateFormatCase cases[] = {{"days", 10, "M/d/yyyy"}, {"hours", 0.5, "h:mm AMPM"}};
    for (const DateFormatCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFormatSettings settings = TFormatSettings::Invariant();
        // Set explicitly, so the expected first entries do not depend on what the invariant
        // settings contain.
        settings.ShortDateFormat = "M/d/yyyy";
        settings.ShortTimeFormat = "h:mm AMPM";
        const ScopedFormatSettings scoped(settings);
        series->XValues()->SetDateTime(true);
        TChartAxis* axis = chart->BottomAxis();
        // Sets both ends of the range together, so the list is chosen for exactly 0 to Last.
        axis->SetMinMax(0, c.Last);
        axis->SetDateTimeFormat("");  // shown: the range's own format
        TFormDuvAxis* page = Show(axis);
        page->PageAxis->setCurrentWidget(page->Built().Control("TabLabels"));
        EXPECT_EQ(page->LFormat->text(), "DateTime For&mat:");
        EXPECT_EQ(page->CBFormat->itemText(0).toStdString(), c.FirstItem);
        EXPECT_EQ(page->CBFormat->currentText().toStdString(), c.FirstItem);
        page->CBFormat->setEditText("yyyy");
        EXPECT_EQ(axis->DateTimeFormat(), "yyyy");
    }
}

TEST_F(AxisPage, PenEditorsAreMadeWhenShownAndFollowTheAxis)
{
    chart->CustomAxes()->AddAxis();
    TFormDuvAxis* page = Show(chart->LeftAxis());
    // Looks the editor up in its panel on each call and gives null if there is none, so one helper
    // serves for absence, creation and reuse.
    const auto editorIn = [&](const char* panel) {
        return page->Built().Control(panel)->findChild<TPenDialog*>();
    };
    EXPECT_EQ(editorIn("PanelAxisPen"), nullptr);
    page->PageAxis->setCurrentWidget(page->Built().Control("TabAxisLine"));
    TPenDialog* axisPen = editorIn("PanelAxisPen");
    ASSERT_NE(axisPen, nullptr);
    EXPECT_EQ(axisPen->Tag(), chart->LeftAxis()->Axis());
    // Showing one tab creates only that tab's editor. The ticks editor has to wait for its own.
    EXPECT_EQ(editorIn("PanelTicks"), nullptr);

    page->LBAxes->setCurrentRow(6);
    // The dialog made for the left axis is kept and pointed at the new axis. Creating another
    // would fail the first check, and forgetting to rebind it would fail the second.
    EXPECT_EQ(editorIn("PanelAxisPen"), axisPen);
    EXPECT_EQ(axisPen->Tag(), chart->AxesList().GetAxis(6)->Axis());

    page->PageAxis->setCurrentWidget(page->Built().Control("TabTicks"));
    ASSERT_NE(editorIn("PanelTicks"), nullptr);
    EXPECT_EQ(editorIn("PanelTicksInner"), nullptr);
    // The inner pages follow the same rule: the inner ticks editor appears only when its sub-tab
    // is chosen, and then starts on the axis now selected.
    page->Built().Get<QTabWidget>("PageTicks")->setCurrentIndex(1);
    ASSERT_NE(editorIn("PanelTicksInner"), nullptr);
    EXPECT_EQ(editorIn("PanelTicksInner")->Tag(), chart->AxesList().GetAxis(6)->TicksInner());
}

TEST_F(AxisPage, CustomLabelsAreEditedInTheItemsTab)
{
    TChartAxis* axis = chart->LeftAxis();
    axis->Items().Add("low", 1);
    axis->Items().Add("high", 9);
    // With automatic labels on, the list and the item panel are disabled, so they are turned off
    // before the page is shown.
    axis->Items().AutomaticLabels = false;
    TFormDuvAxis* page = Show(axis);
    page->PageAxis->setCurrentWidget(page->Built().Control("TabItems"));
    ASSERT_EQ(page->LBItems->count(), 2);
    EXPECT_EQ(page->LBItems->currentRow(), 0);
    EXPECT_EQ(page->EItemValue->text(), "1");
    EXPECT_EQ(page->MItemText->toPlainText(), "low");

    // Searches anew each time, because the editor is gone while no item is selected.
    const auto formatEditor = [&] {
        return page->Built().Control("PanelItemFormat")->findChild<TFormDuvShape*>();
    };
    ASSERT_NE(formatEditor(), nullptr);
    EXPECT_EQ(formatEditor()->Shape(), axis->Items().Item(0)->GetFormat());
    page->LBItems->setCurrentRow(1);
    // Moving to another row points the format editor at that item's own format.
    EXPECT_EQ(formatEditor()->Shape(), axis->Items().Item(1)->GetFormat());
    EXPECT_EQ(page->EItemValue->text(), "9");
    page->EItemValue->setText("7.5");
    // The value waits for the end of editing, while the text below is written, and repeated in the
    // list, as soon as it changes.
    Q_EMIT page->EItemValue->editingFinished();
    EXPECT_EQ(axis->Items().Item(1)->Value(), 7.5);
    page->MItemText->setPlainText("top");
    EXPECT_EQ(axis->Items().Item(1)->Text(), "top");
    EXPECT_EQ(page->LBItems->item(1)->text(), "top");

    // No number: the error reaches the application, the item keeps its value.
    ui.Push(TUiAnswer::Press(mrOk));
    page->EItemValue->setText("seven");
    Q_EMIT page->EItemValue->editingFinished();
    EXPECT_EQ(axis->Items().Item(1)->Value(), 7.5);
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log()[0].Text, "'seven' is not a valid floating point value");

    // Row -1 clears the selection. The format editor must go, since there is no item left for it
    // to edit, and the value box is disabled.
    page->LBItems->setCurrentRow(-1);
    EXPECT_EQ(formatEditor(), nullptr);
    EXPECT_FALSE(page->EItemValue->isEnabled());

    // Back to automatic labels: the flag is set on the axis and the custom items can no longer be
    // selected.
    page->CBItemsAuto->click();
    EXPECT_TRUE(axis->Items().AutomaticLabels);
    EXPECT_FALSE(page->LBItems->isEnabled());
    EXPECT_FALSE(page->Built().Control("PanelItem")->isEnabled());
}

TEST_F(AxisPage, VisibleAndBehindEditEveryAxisOfTheChart)
{
    TFormDuvAxis* page = Show(chart->LeftAxis());
    EXPECT_TRUE(page->CBShow->isChecked());
    page->CBShow->click();
    // The flag is read from the chart and not from the left axis the page was opened on, since it
    // applies to the axes as a whole.
    EXPECT_FALSE(chart->AxisVisible());
    // Read first and compared with its opposite, so no default is assumed.
    const bool behind = chart->AxisBehind();
    page->CBBehind->click();
    EXPECT_EQ(chart->AxisBehind(), !behind);
}

// An entry of the axis list and whether the default alignment box is enabled for it.
struct AlignCase {
    const char* Entry;
    bool Enabled;
};

TEST_F(AxisPage, DefaultAlignmentOnlyOnVerticalAxesAndLabelsPosition)
{
    TFormDuvAxis* page = Show(chart->LeftAxis());
    page->PageAxis->setCurrentWidget(page->Built().Control("TabLabels"));
    // In list order, since the loop uses the index as the row. Only the left and right axes are
    // vertical in the sense of this box, and both depth axes count as not.
    const AlignCase cases[] = {{"Left Axis", true},   {"Right Axis", true},   {"Top Axis", false},
                               {"Bottom Axis", false}, {"Depth Right", false}, {"Depth Top", false}};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(cases[row].Entry);
        page->LBAxes->setCurrentRow(row);
        EXPECT_EQ(page->LBAxes->currentItem()->text().toStdString(), cases[row].Entry);
        EXPECT_EQ(page->CBDefaultAlign->isEnabled(), cases[row].Enabled);
    }
    page->LBAxes->setCurrentRow(0);
    TChartAxis* axis = chart->LeftAxis();
    EXPECT_TRUE(page->CBDefaultAlign->isChecked());
    // The box maps to two alignments: unchecked is alOpposite and checked is alDefault.
    page->CBDefaultAlign->click();
    EXPECT_EQ(axis->Labels().Align(), alOpposite);
    page->CBDefaultAlign->click();
    EXPECT_EQ(axis->Labels().Align(), alDefault);
    // Index 3 of the position list is lpCenter.
    page->CBLabelsPosition->setCurrentIndex(3);
    EXPECT_EQ(axis->Labels().Position(), lpCenter);
}

TEST_F(AxisPage, ShapeEditorsOfTitleAndLabelsFollowTheAxis)
{
    TFormDuvAxis* page = Show(chart->LeftAxis());
    // Finds the shape editor inside a panel, or null while its sub-tab has not been shown.
    const auto shapeIn = [&](const char* panel) {
        return page->Built().Control(panel)->findChild<TFormDuvShape*>();
    };
    page->PageAxis->setCurrentWidget(page->Built().Control("TabLabels"));
    auto* labels = page->Built().Get<QTabWidget>("PageLabels");
    EXPECT_EQ(shapeIn("PanelLabelsFormat"), nullptr);
    labels->setCurrentWidget(page->Built().Control("TabLabelsFormat"));
    ASSERT_NE(shapeIn("PanelLabelsFormat"), nullptr);
    EXPECT_EQ(shapeIn("PanelLabelsFormat")->Shape(), chart->LeftAxis()->Labels().Format());
    labels->setCurrentWidget(page->Built().Control("TabLabelsMargins"));
    // Held across the axis change below, so the later check proves that the same editor is moved
    // and not replaced.
    auto* margins = page->Built().Control("PanelLabelsMargins")->findChild<TMarginsEditor*>();
    ASSERT_NE(margins, nullptr);
    EXPECT_EQ(margins->Margins(), chart->LeftAxis()->Labels().Format()->Margins());
    labels->setCurrentWidget(page->Built().Control("TabLabelsBack"));
    TFormDuvShape* back = shapeIn("PanelLabelsBack");
    ASSERT_NE(back, nullptr);
    // The background editor leaves out its font page. The tab is hidden and not removed, so its
    // index is still valid.
    EXPECT_FALSE(back->PC1->isTabVisible(back->PC1->indexOf(back->TabFont)));

    // Row 3 is the bottom axis. The three editors made so far must follow it although only one of
    // them is on the tab being shown.
    page->LBAxes->setCurrentRow(3);
    TChartAxis* bottom = chart->BottomAxis();
    EXPECT_EQ(shapeIn("PanelLabelsFormat")->Shape(), bottom->Labels().Format());
    EXPECT_EQ(margins->Margins(), bottom->Labels().Format()->Margins());
    // The background belongs to the axis's own shape, whereas the two editors checked above work
    // on the format of the labels.
    EXPECT_EQ(back->Shape(), bottom->GetShape());

    page->PageAxis->setCurrentWidget(page->Built().Control("TabTitle"));
    page->Built().Get<QTabWidget>("PageTitle")->setCurrentIndex(1);
    ASSERT_NE(shapeIn("PanelTitleFormat"), nullptr);
    // This editor is created after the change of axis and so starts on the bottom axis straight
    // away.
    EXPECT_EQ(shapeIn("PanelTitleFormat")->Shape(), bottom->GetTitle());
}

// Deleting the custom axis shown moves the pen and shape editors of every tab, shown or not,
// to the axis shown next before any of them can load the axis that went.
TEST_F(AxisPage, DeletingACustomAxisRebindsThePartEditorsOfEveryTab)
{
    chart->CustomAxes()->AddAxis();
    TFormDuvAxis* page = Show(chart->LeftAxis());
    page->LBAxes->setCurrentRow(6);
    // Visiting the two tabs creates their editors while the custom axis is still selected, so both
    // hold parts of the axis that is about to be deleted.
    page->PageAxis->setCurrentWidget(page->Built().Control("TabAxisLine"));
    page->PageAxis->setCurrentWidget(page->Built().Control("TabTitle"));
    page->Built().Get<QTabWidget>("PageTitle")->setCurrentIndex(1);
    auto* pen = page->Built().Control("PanelAxisPen")->findChild<TPenDialog*>();
    auto* title = page->Built().Control("PanelTitleFormat")->findChild<TFormDuvShape*>();
    ASSERT_NE(pen, nullptr);
    ASSERT_NE(title, nullptr);
    // Leaves both editors on tabs that are not shown, which is the case where a refresh limited to
    // the visible tab would miss them.
    page->PageAxis->setCurrentWidget(page->Built().Control("TabScales"));
    page->BDelete->click();
    TChartAxis* shown = page->Axis();
    ASSERT_EQ(shown, chart->DepthTopAxis());
    // Checked before either tab is shown again, so the rebinding must have happened during the
    // deletion itself.
    EXPECT_EQ(pen->Tag(), shown->Axis());
    EXPECT_EQ(title->Shape(), shown->GetTitle());
    // Showing the tabs again loads the axis shown.
    page->PageAxis->setCurrentWidget(page->Built().Control("TabAxisLine"));
    EXPECT_TRUE(pen->isEnabled());
    page->PageAxis->setCurrentWidget(page->Built().Control("TabTitle"));
    EXPECT_EQ(title->Shape(), shown->GetTitle());
}

TEST_F(AxisPage, TheChartEditorShowsItOnItsAxisSheet)
{
    // The function given to Open sets the form up, here to start on its axis tab.
    auto form = Open([](TChartEditForm& f) { f.DefaultTab = cetAxis; });
    ASSERT_EQ(form->SubPage->currentWidget(), form->TabAxis);
    // A dynamic_cast of null is null, so the assertion below covers both a missing page form and
    // one of another class.
    auto* page = dynamic_cast<TFormDuvAxis*>(form->PageForm(form->TabAxis));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Axis(), chart->LeftAxis());
    // No custom axis was added, so only the six standard ones are listed.
    EXPECT_EQ(page->LBAxes->count(), 6);
}

// In the chart editor at its default size every control of every tab and sub-tab lies inside
// its parent; the embedded editors scroll inside their panels, each keeping room for all it
// placed.
TEST_F(AxisPage, EveryTabFitsTheEditorsAxisSheetAtItsDefaultSize)
{
    // An item with automatic labels off gives the Items tab an enabled list and a format editor,
    // so that tab is measured with content in it.
    chart->LeftAxis()->Items().Add("low", 1);
    chart->LeftAxis()->Items().AutomaticLabels = false;
    auto form = Open([](TChartEditForm& f) { f.DefaultTab = cetAxis; });
    auto* page = dynamic_cast<TFormDuvAxis*>(form->PageForm(form->TabAxis));
    ASSERT_NE(page, nullptr);
    const auto settle = [] {
        // Several rounds, because handling one layout event can post another that only the next
        // round delivers.
        for (int round = 0; round < 3; ++round) QApplication::processEvents();
    };
    // Translates the control's corner into the other widget's coordinates and asks whether its
    // whole rectangle lies within that widget.
    const auto inside = [](const QWidget* control, const QWidget* within) {
        return QRect(QPoint(0, 0), within->size()).contains(QRect(control->mapTo(within, QPoint(0, 0)), control->size()));
    };
    const auto check = [&](const std::string& tab) {
        SCOPED_TRACE(tab);
        settle();
        for (const TControlRow& row : TFormDuvAxis::Table().Rows) {
            using K = TControlKind;
            // Sheets, layout boxes and stretches only arrange other controls, so they are left out
            // of the measuring.
            if (row.Kind == K::TabSheet || row.Kind == K::VBox || row.Kind == K::HBox || row.Kind == K::Grid ||
                row.Kind == K::Stretch)
                continue;
            QWidget* control = page->Built().Control(row.Name);
            // Controls of other tabs are not visible now. They are measured when their own tab is
            // current.
            if (!control->isVisible()) continue;
            EXPECT_TRUE(inside(control, control->parentWidget())) << row.Name << " is cut off";
        }
        for (QScrollArea* scroll : page->findChildren<QScrollArea*>()) {
            if (!scroll->isVisible()) continue;
            // Measured against the scrolled widget and not the visible part of the area. Content
            // may be larger than the panel, but must not stick out of what can be scrolled to.
            QWidget* host = scroll->widget();
            for (QWidget* control : host->findChildren<QWidget*>()) {
                // Widgets without a name, or with a name starting with "qt_", are internal parts
                // of Qt's controls and not placed by an editor.
                if (!control->isVisible() || control->objectName().isEmpty() || control->objectName().startsWith("qt_"))
                    continue;
                EXPECT_TRUE(inside(control, host))
                    << scroll->objectName().toStdString() << ": " << control->objectName().toStdString();
            }
        }
    };
    // Without this, a page that had no tabs would pass with nothing measured.
    ASSERT_GT(page->PageAxis->count(), 0);
    EXPECT_LE(page->width(), 420);
    for (int i = 0; i < page->PageAxis->count(); ++i) {
        // A hidden tab could not be measured, so its presence would go unnoticed. Outside design
        // state each of them must be visible.
        ASSERT_TRUE(page->PageAxis->isTabVisible(i));
        page->PageAxis->setCurrentIndex(i);
        const std::string tab = page->PageAxis->tabText(i).toStdString();
        // The search goes through nested children. A tab without an inner page control is measured
        // once, and one that has it is measured for each sub-tab.
        auto* inner = page->PageAxis->widget(i)->findChild<QTabWidget*>();
        if (!inner) {
            check(tab);
            continue;
        }
        for (int j = 0; j < inner->count(); ++j) {
            inner->setCurrentIndex(j);
            // Names both levels in the trace, so a failure tells which sub-tab was showing.
            check(tab + " / " + inner->tabText(j).toStdString());
        }
    }
}

// Custom labels belong to a chart at run time: a chart being designed shows no Items tab.
using editortest::TDesignedChart;

TEST_F(AxisPage, TheItemsTabIsHiddenWhileTheChartIsDesigned)
{
    for (const bool designing : {false, true}) {
        SCOPED_TRACE(designing);
        auto* designed = new TDesignedChart(&owner);
        // Set before the page is shown, since the page decides on its tabs when it loads the axis.
        designed->SetStateFlags(csDesigning, designing);
        TFormDuvAxis* page = Show(designed->LeftAxis());
        // Hiding a tab keeps it in the control, so its index is found in both passes.
        const int items = page->PageAxis->indexOf(page->Built().Control("TabItems"));
        ASSERT_GE(items, 0);
        EXPECT_EQ(page->PageAxis->isTabVisible(items), !designing);
        for (int i = 0; i < page->PageAxis->count(); ++i)
            if (i != items) {
                // The design state must affect the Items tab alone.
                EXPECT_TRUE(page->PageAxis->isTabVisible(i));
            }
        // The page is destroyed first, so it is not there any more when the chart under it leaves
        // the design state.
        host.reset();
        designed->SetStateFlags(csDesigning, false);
    }
}

}  // namespace
