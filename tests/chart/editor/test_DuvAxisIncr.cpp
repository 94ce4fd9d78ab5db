/*
 * Checks how axis increments and axis limits become text and are read back, first through the
 * plain conversion functions and then through the two modal dialogs. Most of the checks are tables
 * of rows run in a loop, with a trace naming the row, so a failure points at its data. The text
 * tests switch between two sets of format settings, because the decimal sign changes both what is
 * written and what is accepted. The dialog tests share a chart with one line and its bottom axis.
 * They queue a callback before opening a dialog, since the opening call returns once the dialog
 * has closed.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <functional>

#include "chart/editor/DuvAxMaxMin.h"
#include "chart/editor/DuvAxisIncr.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"

namespace {

using editortest::EnglishFormatSettings;
using editortest::SwappedFormatSettings;

// ---------------------------------------------------------------- texts

struct IncrementTextCase {
    bool DateTime, Exact;
    const char* Format;
    double Value;
    const char* English;
    const char* Swapped;
};

TEST(AxisIncrementTexts, TheAxisPageShowsIncrementsAsTheirStepOrText)
{
    // Whole days print as a bare number and a fraction as a time of day: 1.5 is one day plus 0.5 x
    // 24 hours, hence "1 12:00:00". A step name needs both the exact flag and a matching step. On
    // a number axis the format is used where it keeps the value: 0.25 under "0" would lose its
    // decimals, so the full number appears instead.
    const IncrementTextCase cases[] = {
        {true, true, "", 1, "One Day", "One Day"},
        {true, false, "", 1, "1", "1"},
        {true, false, "", 1.5, "1 12:00:00", "1 12:00:00"},
        {true, true, "", 1.5, "1 12:00:00", "1 12:00:00"},  // no step of 1.5 days
        {true, true, "", 7, "One Week", "One Week"},
        {true, true, "", 1.0 / 24, "One Hour", "One Hour"},
        {true, false, "", 0, "00:00:01", "00:00:01"},  // automatic: one second suggested
        {true, false, "", 0.25, "06:00:00", "06:00:00"},
        {false, false, "0", 0.25, "0.25", "0,25"},  // the format would round it
        {false, false, "0", 2, "2", "2"},
        {false, false, "0.00", 0.5, "0.50", "0,50"},
        {false, false, "#,##0.###", 0.125, "0.125", "0,125"},
    };
    for (const bool swapped : {false, true}) {
        // Lives for one pass of the loop, so the whole table runs under one locale before the
        // other is set.
        const ScopedFormatSettings locale(swapped ? SwappedFormatSettings() : EnglishFormatSettings());
        for (const IncrementTextCase& c : cases) {
            SCOPED_TRACE(std::string(swapped ? "swapped " : "en-US ") + std::to_string(c.Value) + " " + c.Format);
            EXPECT_EQ(AxisIncrementText(c.DateTime, c.Exact, c.Format, c.Value), swapped ? c.Swapped : c.English);
        }
    }
}

struct ReadCase {
    const char* Text;
    double Days;  // NAN: refused
    // Stays empty in rows that are read successfully; refused rows give the full message.
    const char* Error = "";
};

TEST(AxisIncrementTexts, CustomIncrementsReadAsDaysAndTimeOfDay)
{
    // "2 06:00:00" is 2 + 6/24 = 2.25. With two parts, the message quotes the part that failed
    // ("noon" or "x"). A single text that is neither a number nor a time is reported as a bad
    // number, which is why "25:00" gets the floating point message.
    const ReadCase english[] = {
        {"2 06:00:00", 2.25},
        {"3", 3},
        {"06:00", 0.25},
        {"1.5", 1.5},
        {"0 00:00:01", 1.0 / 86400},
        {"abc", NAN, "'abc' is not a valid floating point value"},
        {"", NAN, "'' is not a valid floating point value"},
        {"2 noon", NAN, "'noon' is not a valid time"},
        {"x 06:00", NAN, "'x' is not a valid floating point value"},
        {"1/2/2000", NAN, "'1/2/2000' is not a valid floating point value"},  // a date is no time
        {"25:00", NAN, "'25:00' is not a valid floating point value"},
    };
    const ReadCase swapped[] = {{"1,5", 1.5}, {"2 06:00", 2.25}, {"1.5", NAN, "'1.5' is not a valid floating point value"}};
    const auto check = [](const ReadCase& c) {
        SCOPED_TRACE(c.Text);
        // NAN compares unequal to everything, itself included, so the refusal mark has to be
        // tested with isnan.
        if (std::isnan(c.Days)) {
            try {
                ReadCustomIncrement(c.Text);
                // Reached when nothing was thrown; without the failure below, a text wrongly
                // accepted would pass unnoticed.
                ADD_FAILURE() << "read";
            } catch (const EConvertError& error) {
                EXPECT_EQ(std::string(error.what()), c.Error);
            }
        } else {
            // The tolerance is in days: 1e-9 is under a tenth of a millisecond, while one second
            // is about 1.2e-5, so a result one second off still fails.
            EXPECT_NEAR(ReadCustomIncrement(c.Text), c.Days, 1e-9);
        }
    };
    {
        const ScopedFormatSettings locale(EnglishFormatSettings());
        for (const ReadCase& c : english) check(c);
    }
    const ScopedFormatSettings locale(SwappedFormatSettings());
    for (const ReadCase& c : swapped) check(c);
}

TEST(AxisIncrementTexts, ShownCustomIncrementsReadBack)
{
    for (const bool swapped : {false, true}) {
        const ScopedFormatSettings locale(swapped ? SwappedFormatSettings() : EnglishFormatSettings());
        // Covers whole days, a pure time of day (1/1440 is one minute), both together (10.75 is
        // ten days and 18 hours) and a span longer than a year.
        for (const double days : {1.0, 1.5, 2.25, 0.5, 1.0 / 1440, 10.75, 400.0}) {
            SCOPED_TRACE(days);
            EXPECT_NEAR(ReadCustomIncrement(CustomIncrementText(days)), days, 1e-9);
        }
    }
}

TEST(AxisLimitTexts, DatesOnlyWithinTheDaysDatesCanShow)
{
    const ScopedFormatSettings locale(EnglishFormatSettings());
    // One day before the first date that can be shown and, on the next line, one day after the
    // last; both give an empty text instead of an error.
    EXPECT_EQ(AxisLimitDateText(-657435), "");
    EXPECT_EQ(AxisLimitDateText(2958466), "");
    EXPECT_EQ(AxisLimitDateText(1e300), "");
    EXPECT_EQ(AxisLimitDateText(-657434), "1/1/0100");
    // The time is shown even where the date cannot be, as it needs just the fraction of the value.
    EXPECT_EQ(AxisLimitTimeText(3e6 + 0.5), "12:00:00");
    // Below zero the fraction counts by its size: -0.25 gives 06:00, not 18:00.
    EXPECT_EQ(AxisLimitTimeText(-3e6 - 0.25), "06:00:00");
    EXPECT_EQ(AxisLimitTimeText(40000.75), "18:00:00");
    // Half a day into the last date still belongs to that date, so the upper bound is the start of
    // the following day.
    EXPECT_EQ(AxisLimitDateText(2958465.5), "12/31/9999");
    // An empty date counts as day zero, leaving the time alone: 6/24 = 0.25.
    EXPECT_NEAR(ReadAxisLimit(true, "", "06:00"), 0.25, 1e-9);
    EXPECT_NEAR(ReadAxisLimit(true, "1/2/2000", "12:00"), EncodeDate(2000, 1, 2) + 0.5, 1e-9);
    // For a number the second text is not looked at; "ignored" would otherwise be refused as a
    // time.
    EXPECT_EQ(ReadAxisLimit(false, "-2.5", "ignored"), -2.5);
    EXPECT_THROW(ReadAxisLimit(false, "a", ""), EConvertError);
    EXPECT_THROW(ReadAxisLimit(true, "", "a"), EConvertError);
    EXPECT_THROW(ReadAxisLimit(true, "13/45/2000", "00:00"), EConvertError);
    const ScopedFormatSettings swapped(SwappedFormatSettings());
    EXPECT_EQ(ReadAxisLimit(false, "-2,5", ""), -2.5);
}

// ---------------------------------------------------------------- the dialogs

class AxisDialogs : public editortest::ChartEditorFixture {
protected:
    AxisDialogs()
    {
        series = AddLine("Line");
        axis = chart->BottomAxis();
    }
    void DateTimeAxis() { series->XValues()->SetDateTime(true); }
    // Runs EditAxis, letting act drive the dialog.
    bool EditIncrement(const std::function<void(TAxisIncrement&)>& act)
    {
        // Stays false if no increment dialog turns up. The checks inside act would then be skipped
        // silently, so the flag is tested afterwards.
        bool reached = false;
        qbtest::WhenModal([&](QWidget* window) {
            auto* dialog = dynamic_cast<TAxisIncrement*>(window);
            if (!dialog) return;
            reached = true;
            // act has to close the dialog itself, by OK or Cancel, or EditAxis would not return.
            act(*dialog);
        });
        const bool ok = TAxisIncrement::EditAxis(nullptr, axis);
        EXPECT_TRUE(reached);
        return ok;
    }
    // Initialised before the constructor body runs, so the English texts expected below hold for
    // the whole test.
    const ScopedFormatSettings locale{EnglishFormatSettings()};
    TLineSeries* series = nullptr;
    TChartAxis* axis = nullptr;
};

struct IncrementDialogCase {
    const char* Name;
    bool DateTime, Exact;
    double Increment;
    std::function<void(TAxisIncrement&)> Act;  // then OK
    double Written;
    bool WrittenExact;
};

TEST_F(AxisDialogs, IncrementDialogWritesWhatItsControlsSay)
{
    const IncrementDialogCase cases[] = {
        {"one day exact opens on its step", true, true, 1,
         [](TAxisIncrement& d) {
             EXPECT_TRUE(d.RBStandard->isChecked());
             EXPECT_EQ(d.CBSteps->currentText(), "One Day");
             EXPECT_EQ(d.EIncrement->text(), "");
             EXPECT_FALSE(d.EIncrement->isEnabled());
             EXPECT_TRUE(d.CBExact->isChecked());
         },
         1, true},
        {"automatic opens custom with one second", true, true, 0,
         [](TAxisIncrement& d) {
             // An increment of 0 is shown as one second, and pressing OK untouched writes that
             // second, 1/86400, in place of the 0. The exact flag goes too, as it does with the
             // other custom increments here.
             EXPECT_TRUE(d.RBCustom->isChecked());
             EXPECT_EQ(d.EIncrement->text(), "00:00:01");
             EXPECT_EQ(d.CBSteps->currentIndex(), -1);
             EXPECT_FALSE(d.CBExact->isEnabled());
         },
         1.0 / 86400, false},
        {"exact without a step opens custom", true, true, 1.5,
         [](TAxisIncrement& d) {
             EXPECT_TRUE(d.RBCustom->isChecked());
             EXPECT_EQ(d.EIncrement->text(), "1 12:00:00");
         },
         1.5, false},
        {"number axis clears exact", false, true, 0.5,
         [](TAxisIncrement& d) {
             EXPECT_FALSE(d.CBSteps->isVisible());
             EXPECT_FALSE(d.CBExact->isVisible());
             EXPECT_EQ(d.EIncrement->text(), "0.5");
             EXPECT_EQ(d.EIncrement->y(), 40);
             EXPECT_TRUE(d.LIncrement->isVisible());
             d.EIncrement->setText("0.25");
         },
         0.25, false},
        {"days and time", true, false, 1, [](TAxisIncrement& d) { d.EIncrement->setText("2 06:00:00"); }, 2.25,
         false},
        {"days", true, false, 1, [](TAxisIncrement& d) { d.EIncrement->setText("3"); }, 3, false},
        {"time of day", true, false, 1, [](TAxisIncrement& d) { d.EIncrement->setText("06:00"); }, 0.25, false},
        {"one week", true, false, 1,
         [](TAxisIncrement& d) {
             // click() emits clicked() as a user's press does, which setChecked() would not.
             // Choosing a standard step also ticks the exact box and locks the text field.
             d.RBStandard->click();
             EXPECT_TRUE(d.CBExact->isChecked());
             EXPECT_FALSE(d.EIncrement->isEnabled());
             d.CBSteps->setCurrentIndex(d.CBSteps->findText("One Week"));
         },
         7, true},
        {"unchecking exact goes custom", true, true, 7,
         [](TAxisIncrement& d) {
             // Without the exact flag a named step cannot stand, so One Week turns into the custom
             // text "7" and the value stays the same.
             d.CBExact->click();
             EXPECT_TRUE(d.RBCustom->isChecked());
             EXPECT_TRUE(d.EIncrement->isEnabled());
             EXPECT_EQ(d.EIncrement->text(), "7");
         },
         7, false},
    };
    for (const IncrementDialogCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The rows share one axis, so all three inputs are set again each time; otherwise a row
        // would start from what the previous one wrote.
        series->XValues()->SetDateTime(c.DateTime);
        axis->SetIncrement(c.Increment);
        axis->SetExactDateTime(c.Exact);
        EXPECT_TRUE(EditIncrement([&](TAxisIncrement& d) {
            EXPECT_EQ(d.windowTitle().toStdString().rfind("Desired ", 0), 0u);
            c.Act(d);
            d.BOK->click();
        }));
        EXPECT_NEAR(axis->Increment(), c.Written, 1e-9);
        EXPECT_EQ(axis->ExactDateTime(), c.WrittenExact);
    }
}

TEST_F(AxisDialogs, ABadIncrementKeepsTheDialogOpenAndCancelChangesNothing)
{
    DateTimeAxis();
    axis->SetIncrement(1);
    axis->SetExactDateTime(true);
    // The refused text raises a message, whose answer must be queued before the dialog runs.
    ui.Push(TUiAnswer::Press(mrOk));
    EXPECT_FALSE(EditIncrement([](TAxisIncrement& d) {
        // Exact with an increment of 1 opens on a named step with the text field disabled, so
        // custom is chosen first.
        d.RBCustom->click();
        d.EIncrement->setText("abc");
        d.BOK->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.ModalResult(), mrNone);
        d.BCancel->click();
    }));
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log()[0].Text, "Incorrect value. Reason: 'abc' is not a valid floating point value");
    EXPECT_EQ(axis->Increment(), 1);
    EXPECT_TRUE(axis->ExactDateTime());
}

struct LimitCase {
    const char* Name;
    bool DateTime;
    double Value;
    const char* DateShown;
    const char* TimeShown;  // nullptr: hidden
    const char* DateTyped;
    const char* TimeTyped;
    double Read;
};

TEST_F(AxisDialogs, LimitDialogShowsAndReadsTheLimit)
{
    // The middle row has no date to show, and typing just 06:00 replaces the whole value:
    // 3000000.5 becomes 0.25, and the old day number is not kept.
    const LimitCase cases[] = {
        {"date and time", true, EncodeDate(2000, 1, 2) + 0.25, "1/2/2000", "06:00:00", "1/3/2000", "12:00:00",
         EncodeDate(2000, 1, 3) + 0.5},
        {"outside the dates: time only", true, 3e6 + 0.5, "", "12:00:00", "", "06:00", 0.25},
        {"number", false, 1.5, "1.5", nullptr, "-4.25", "", -4.25},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAxisMaxMin dialog;
        dialog.IsDateTime = c.DateTime;
        dialog.Value = c.Value;
        // The checks run while the dialog is open, because isVisible() is false for controls of a
        // window not yet shown.
        qbtest::WhenModal([&](QWidget*) {
            EXPECT_EQ(dialog.EDate->text().toStdString(), c.DateShown);
            EXPECT_EQ(dialog.ETime->isVisible(), c.TimeShown != nullptr);
            if (c.TimeShown) {
                EXPECT_EQ(dialog.ETime->text().toStdString(), c.TimeShown);
            }
            if (!c.DateTime) {
                EXPECT_EQ(dialog.LDate->text(), "Value:");
            }
            dialog.EDate->setText(c.DateTyped);
            dialog.ETime->setText(c.TimeTyped);
            dialog.BOK->click();
        });
        EXPECT_EQ(dialog.ShowModal(), mrOk);
        EXPECT_NEAR(dialog.Value, c.Read, 1e-9);
    }
}

TEST_F(AxisDialogs, ABadLimitKeepsTheDialogOpen)
{
    TAxisMaxMin dialog;
    dialog.Value = 3;
    ui.Push(TUiAnswer::Press(mrOk));
    qbtest::WhenModal([&](QWidget*) {
        dialog.EDate->setText("three");
        dialog.BOK->click();
        EXPECT_TRUE(dialog.isVisible());
        // The refused OK leaves the dialog running, so Cancel is needed for ShowModal to return;
        // Value then still holds the 3 set at the start.
        dialog.BCancel->click();
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(dialog.Value, 3);
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log()[0].Text, "Incorrect value. Reason: 'three' is not a valid floating point value");
}

}  // namespace
