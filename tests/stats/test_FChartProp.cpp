// The chart properties dialog offscreen: what activation shows, what each control writes, the
// series list with its commands, and a chart or series freed while the dialog holds it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <functional>

#include "chart/engine/ChartLegend.h"
#include "chart/editor/DuvEdit.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/ArrowCha.h"
#include "chart/series/BubbleCh.h"
#include "chart/series/SeriesShape.h"
#include "chart/series/GanttCh.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/series/SeriesPie.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "platform/ui/ScriptedUiServices.h"
#include "stats/FChartProp.h"
#include "stats/FGraph.h"
#include "stats/FMemoDlg.h"
#include "stats/UChartProp.h"
#include "support/WindowChecks.h"
#include "support_ChartProp.h"
#include "support/FileLimits.h"
#include "support/TestSupport.h"

namespace {

using statstest::MenuItem;

// The texts come back in row order from top to bottom, so one vector comparison checks the count,
// the order and the wording together. An empty list gives an empty vector.
std::vector<std::string> Lines(const QListWidget* list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

using ChartProp = statstest::ChartPropFixture;

}  // namespace

// The chart is changed directly, behind the dialog's back, so FormActivate is the step that has to
// carry the new values into the controls. The values are read back from the widgets and compared
// as text.
TEST_F(ChartProp, ActivationShowsTheChartsSettings)
{
    TStringList title;
    title.Add("Heights");
    title.Add("2026");
    chart.Title()->SetLines(title);
    chart.Title()->SetAlignment(taRightJustify);
    chart.LeftAxis()->SetAutomatic(false);
    chart.LeftAxis()->SetMaximum(12.5);
    chart.LeftAxis()->SetMinimum(-2);
    chart.LeftAxis()->SetIncrement(0.5);
    chart.LeftAxis()->SetAxisValuesFormat("0.00");
    chart.LeftAxis()->GetTitle()->SetCaption("cm");
    // The bottom grid is switched off while the left one is left alone. The table then expects
    // "ticked" for the left box and "clear" for the bottom one, which catches a box that reads the
    // wrong axis.
    chart.BottomAxis()->Grid()->SetVisible(false);
    chart.SetBorderStyle(1);
    chart.Legend()->SetColorWidth(27);
    chart.Legend()->GetTitle()->AssignText("Kinds");
    chart.SetBevelOuter(bvNone);
    chart.SetBevelInner(bvNone);
    form->FormActivate();

    // The shown member is a callable, so a row reads its control when the loop reaches it, and the
    // control name labels a failure.
    struct Case {
        const char* control;
        std::function<std::string()> shown;
        std::string expected;
    };
    // These helpers take a widget and hand back a reader. The inner lambda copies the pointer, so
    // the reader stays usable after the helper has returned.
    auto text = [](QLineEdit* e) { return [e] { return e->text().toStdString(); }; };
    auto ticked = [](QCheckBox* b) { return [b] { return std::string(b->isChecked() ? "ticked" : "clear"); }; };
    // Expected numbers go through FloatToStr, so they follow the decimal separator in force. The
    // maximum is expected as FloatToStr(12.5) although the axis format is "0.00": the field shows
    // the plain value, and the format applies to the axis labels.
    const Case cases[] = {
        {"MemoTitle", [this] { return form->MemoTitle->toPlainText().toStdString(); }, "Heights\n2026"},
        {"CB_TitleVisible", ticked(Box("CB_TitleVisible")), "ticked"},
        {"CB_TitleAlignment", [this] { return form->CB_TitleAlignment->currentText().toStdString(); }, "right"},
        {"CB_LeftAutomatic", ticked(Box("CB_LeftAutomatic")), "clear"},
        {"EditLeftMin", text(Edit("EditLeftMin")), FloatToStr(-2)},
        {"EditLeftMax", text(Edit("EditLeftMax")), FloatToStr(12.5)},
        {"EditLeftIncrement", text(Edit("EditLeftIncrement")), FloatToStr(0.5)},
        {"EditLeftFormat", text(Edit("EditLeftFormat")), "0.00"},
        {"EditLeftTitle", text(Edit("EditLeftTitle")), "cm"},
        {"CB_LeftGrid", ticked(Box("CB_LeftGrid")), "ticked"},
        {"CB_BottomAutomatic", ticked(Box("CB_BottomAutomatic")), "ticked"},
        {"CB_BottomGrid", ticked(Box("CB_BottomGrid")), "clear"},
        {"CB_Border", ticked(form->CB_Border), "ticked"},
        {"CB_Legend", ticked(Box("CB_Legend")), "ticked"},
        {"EditLegTitle", text(form->EditLegTitle), "Kinds"},
        {"EditColorWidth", text(form->EditColorWidth), "27"},
        {"CB_bevel", ticked(form->CB_bevel), "clear"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown(), c.expected) << c.control;

    // The legend keeps its title "Kinds" in the chart and is merely hidden. The second activation
    // therefore has to overwrite the text left by the first one, not just skip the field.
    chart.Legend()->SetVisible(false);
    form->FormActivate();
    EXPECT_EQ(form->EditLegTitle->text(), "") << "a hidden legend shows no title";
    EXPECT_TRUE(form->isWindow());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->BtnEditor->isEnabled());
}

// The Editor button runs the dialog's own editor component on its chart: the editor opens modal
// over the dialog, so it stays above that stay-on-top window, and the dialog then shows what the
// editor changed.
TEST_F(ChartProp, TheEditorButtonOpensTheEditorOnTheDialogsChart)
{
    editortest::StartEditorModules();
    Add<TLineSeries>("Heights", {{1, 2}, {2, 3}});
    form->FormActivate();
    ASSERT_TRUE(form->BtnEditor->isEnabled());
    EXPECT_TRUE(Box("CB_Legend")->isChecked());
    // The editor exists only while the button's click is running, so what is seen there is stored
    // here and checked afterwards. The defaults, opened false and rows -1, cannot be mistaken for
    // a real observation.
    struct Seen {
        bool opened = false;
        TCustomChart* chart = nullptr;
        int rows = -1;
        std::vector<std::string> stacking;
    } seen;
    // This must be queued before the click, because the click does not return until the modal
    // editor closes. The zero timer then fires inside the editor's event loop. If another widget
    // is modal, the early return leaves opened false and the assertion below reports it.
    QTimer::singleShot(0, [&] {
        auto* editor = dynamic_cast<TChartEditForm*>(QApplication::activeModalWidget());
        if (!editor) return;
        // The values are copied before the editor is closed, since its form is gone once the click
        // returns.
        seen = {true, editor->Chart(), editor->LBSeries->count(), qbtest::StackingFaults(editor, form)};
        // Hiding the legend stands in for an edit made in the editor. The dialog showed the box
        // ticked beforehand, so a clear box afterwards proves that it read the chart again.
        chart.Legend()->SetVisible(false);
        editor->BClose->click();
    });
    form->BtnEditor->click();
    ASSERT_TRUE(seen.opened) << "the editor opened modally";
    EXPECT_EQ(seen.chart, &chart);
    EXPECT_EQ(seen.rows, 1);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(seen.stacking.empty()) << seen.stacking.front();
    EXPECT_FALSE(Box("CB_Legend")->isChecked()) << "the dialog shows what the editor changed";
    EXPECT_EQ(form->ChartEditor1()->Form(), nullptr) << "the editor form goes when it closes";
    EXPECT_TRUE(ui.Log().empty());
}

// The rows share one chart and one form and are not reset between them, so their order counts.
// CB_LeftAutomatic releases the left axis before its limits are edited, and the emptied
// EditColorWidth expects the 41 written by the row before it.
TEST_F(ChartProp, EachControlWritesToTheChart)
{
    struct Case {
        const char* control;
        std::function<void()> act;
        std::function<bool()> written;
    };
    // QLineEdit does not send editingFinished for setText, so the signal is emitted by hand as if
    // the user had left the field. This also reaches a disabled field, such as EditBottomMax while
    // the bottom axis is still automatic.
    auto leave = [](QLineEdit* edit, const std::string& text) {
        edit->setText(QString::fromStdString(text));
        emit edit->editingFinished();
    };
    const Case cases[] = {
        {"MemoTitle",
         [&] {
             form->MemoTitle->setPlainText("One\nTwo");
             // The exit handler is called directly, since a QPlainTextEdit has no editingFinished
             // signal. The memo's "One\nTwo" arrives in the chart as lines ending in CR LF, the
             // last one included.
             form->MemoTitleExit();
         },
         [&] { return chart.Title()->Lines().Text() == "One\r\nTwo\r\n"; }},
        {"CB_TitleVisible", [&] { Box("CB_TitleVisible")->click(); }, [&] { return !chart.Title()->Visible(); }},
        {"CB_TitleAlignment",
         [&] {
             // Setting the index from code does not send activated, which Qt keeps for a choice
             // made by the user. Both steps are needed: the first changes the box, the second runs
             // the dialog's handler.
             form->CB_TitleAlignment->setCurrentIndex(1);
             emit form->CB_TitleAlignment->activated(1);
         },
         [&] { return chart.Title()->Alignment() == taLeftJustify; }},
        {"CB_LeftAutomatic", [&] { Box("CB_LeftAutomatic")->click(); }, [&] { return !chart.LeftAxis()->Automatic(); }},
        {"EditLeftMax", [&] { leave(Edit("EditLeftMax"), FloatToStr(40)); }, [&] { return chart.LeftAxis()->Maximum() == 40; }},
        {"EditLeftMin", [&] { leave(Edit("EditLeftMin"), FloatToStr(2.5)); }, [&] { return chart.LeftAxis()->Minimum() == 2.5; }},
        {"EditLeftIncrement", [&] { leave(Edit("EditLeftIncrement"), FloatToStr(5)); },
         [&] { return chart.LeftAxis()->Increment() == 5; }},
        {"EditBottomMax", [&] { leave(Edit("EditBottomMax"), FloatToStr(8)); },
         [&] { return chart.BottomAxis()->Maximum() == 8; }},
        {"EditLeftFormat", [&] { leave(Edit("EditLeftFormat"), "0.0"); }, [&] { return chart.LeftAxis()->AxisValuesFormat() == "0.0"; }},
        {"EditBottomTitle", [&] { leave(Edit("EditBottomTitle"), "Days"); },
         [&] { return chart.BottomAxis()->GetTitle()->Caption() == "Days"; }},
        {"CB_LeftGrid", [&] { Box("CB_LeftGrid")->click(); }, [&] { return !chart.LeftAxis()->Grid()->Visible(); }},
        {"CB_BottomGrid", [&] { Box("CB_BottomGrid")->click(); }, [&] { return !chart.BottomAxis()->Grid()->Visible(); }},
        {"CB_Border", [&] { form->CB_Border->click(); }, [&] { return chart.GetBorderStyle() == 1; }},
        {"CB_Legend", [&] { Box("CB_Legend")->click(); }, [&] { return !chart.Legend()->Visible(); }},
        {"EditLegTitle", [&] { leave(form->EditLegTitle, "Kinds"); },
         [&] { return chart.Legend()->GetTitle()->ReadFirstLine() == "Kinds"; }},
        {"EditColorWidth", [&] { leave(form->EditColorWidth, "41"); }, [&] { return chart.Legend()->ColorWidth() == 41; }},
        {"EditColorWidth emptied", [&] { leave(form->EditColorWidth, ""); },
         [&] { return chart.Legend()->ColorWidth() == 41; }},
        {"BtnColor",
         [&] {
             // The answer has to be in the queue before the click, because the colour dialog is
             // answered from it during the click. The value holds red in its low byte, so 0x123456
             // is red 0x56, green 0x34 and blue 0x12.
             ui.Push(TUiAnswer::ChooseColor(0x123456));
             form->BtnColor->click();
         },
         [&] { return chart.Color() == 0x123456; }},
        {"BtnTitleFont",
         [&] {
             ui.Push(TUiAnswer::ChooseFont({"Liberation Mono", 17, true, false, false, false, 0xFF}));
             form->BtnTitleFont->click();
         },
         [&] { return chart.Title()->Font()->Name() == "Liberation Mono" && chart.Title()->Font()->Size() == 17; }},
        {"BtnLeftLFont",
         [&] {
             // The three font rows use the sizes 17, 6 and 19, so a button that wrote to another
             // row's font would not pass by chance.
             ui.Push(TUiAnswer::ChooseFont({"Tahoma", 6, false, true, false, false, 0}));
             form->BtnLeftLFont->click();
         },
         [&] { return chart.LeftAxis()->Labels().Font()->Size() == 6; }},
        {"BtnBottomTFont",
         [&] {
             ui.Push(TUiAnswer::ChooseFont({"Tahoma", 19, false, false, false, false, 0}));
             form->BtnBottomTFont->click();
         },
         [&] { return chart.BottomAxis()->GetTitle()->Font()->Size() == 19; }},
    };
    // The effect is checked straight after the action, before a later row can change the same
    // property again.
    for (const Case& c : cases) {
        c.act();
        EXPECT_TRUE(c.written()) << c.control;
    }
    // Four rows queue an answer: one colour and three fonts. An empty queue shows that the four
    // buttons really opened their dialogs.
    EXPECT_EQ(ui.Pending(), 0);
}

TEST_F(ChartProp, RejectedNumbersKeepTheAxisAndShowTheError)
{
    // The message member is a fragment that is searched for in the logged text, so the rest of the
    // wording is free to differ.
    struct Case {
        const char* name;
        QLineEdit* edit;
        const char* text;
        const char* message;
    };
    // Taking the axis off automatic enables its number fields. The limits are read after this
    // click, so the comparison below does not pick up a change made by the click itself.
    Box("CB_LeftAutomatic")->click();
    const double min = chart.LeftAxis()->Minimum(), max = chart.LeftAxis()->Maximum();
    const Case cases[] = {
        {"not a number", Edit("EditLeftMin"), "abc", "not a valid floating point value"},
        {"minimum above maximum", Edit("EditLeftMin"), "1000000", "Axis Minimum Value must be <= Maximum"},
        {"negative increment", Edit("EditLeftIncrement"), "-1", "Axis increment must be >= 0"},
    };
    for (const Case& c : cases) {
        // The error box waits for a button, so an OK is queued before the field is left.
        ui.Push(TUiAnswer::Press(mrOk));
        c.edit->setText(c.text);
        emit c.edit->editingFinished();
        ASSERT_FALSE(ui.Log().empty());
        EXPECT_NE(ui.Log().back().Text.find(c.message), std::string::npos) << c.name << ": " << ui.Log().back().Text;
        // Both limits are compared in all three rows. A bad minimum must not be resolved by moving
        // the maximum, and a bad increment must not disturb either of them.
        EXPECT_EQ(chart.LeftAxis()->Minimum(), min) << c.name;
        EXPECT_EQ(chart.LeftAxis()->Maximum(), max) << c.name;
    }
}

// A number field says what is wrong with its text when it is left (here by Enter), not while the
// user is still typing.
TEST_F(ChartProp, NumberFieldsAreCheckedWhenLeftNotAtEachKey)
{
    // The axis fields are enabled only while their axis is not automatic, and a disabled widget
    // ignores key presses. Both axes are therefore released before anything is typed.
    Box("CB_LeftAutomatic")->click();
    Box("CB_BottomAutomatic")->click();
    const int width = chart.Legend()->ColorWidth();
    const double min = chart.LeftAxis()->Minimum();
    for (QLineEdit* edit : {Edit("EditLeftMin"), Edit("EditLeftMax"), Edit("EditLeftIncrement"), Edit("EditBottomMin"),
                            Edit("EditBottomMax"), Edit("EditBottomIncrement"), form->EditColorWidth}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        ASSERT_TRUE(edit->isEnabled());
        edit->clear();
        // The log grows from field to field, so the size is taken afresh here and the checks below
        // count just this field's messages.
        const std::size_t before = ui.Log().size();
        // The text passes through "4", a valid number, to "4x", which is not one. Real key events
        // are sent rather than setText, so whatever the dialog does on a key press would run here.
        for (const auto& [key, text] : {std::pair{Qt::Key_4, "4"}, std::pair{Qt::Key_X, "x"}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(edit, &press);
        }
        EXPECT_EQ(edit->text(), "4x");
        EXPECT_EQ(ui.Log().size(), before) << "a message while typing";
        ui.Push(TUiAnswer::Press(mrOk));
        // Return makes a QLineEdit send editingFinished, so the check runs without moving the
        // focus. The log must then have grown by exactly one entry.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        ASSERT_EQ(ui.Log().size(), before + 1);
        // The phrase stops before the kind of number is named, so the same check serves the
        // floating point axis fields and the whole-number colour width.
        EXPECT_NE(ui.Log().back().Text.find("'4x' is not a valid"), std::string::npos) << ui.Log().back().Text;
    }
    EXPECT_EQ(chart.Legend()->ColorWidth(), width);
    EXPECT_EQ(chart.LeftAxis()->Minimum(), min);
}

// The colour dialogs start at the colour as it shows: a system colour as the desktop paints it.
TEST_F(ChartProp, ColourDialogsStartAtTheColourShown)
{
    const QColor button = QGuiApplication::palette().color(QPalette::Button);
    // Red goes into the low byte, green into the next and blue above them. A palette colour of red
    // 1, green 2 and blue 3 would give 0x030201. Reading the palette keeps the expected value
    // right under any desktop theme.
    const TColor buttonFace = button.red() | (button.green() << 8) | (button.blue() << 16);
    auto* series = Add<TLineSeries>("A");
    // The colour is what gets stored, and shown is what the dialog must start with. They differ
    // only in the system colour row, where the stored value is not itself an RGB colour.
    struct Case {
        const char* what;
        std::function<void(TColor)> set;
        std::function<void()> open;
        TColor colour;
        TColor shown;
    };
    // The plain chart colour comes after the system colour and the last row touches only the
    // series. The chart must therefore still hold 0x123456 after the loop.
    const Case cases[] = {
        {"chart, system colour", [&](TColor c) { chart.SetColor(c); }, [&] { form->BtnColor->click(); }, clBtnFace,
         buttonFace},
        {"chart", [&](TColor c) { chart.SetColor(c); }, [&] { form->BtnColor->click(); }, 0x123456, 0x123456},
        {"series", [&](TColor c) { series->SetSeriesColor(c); },
         [&] {
             Select(0);
             Trigger({"&Color"});
         },
         0x00AB12, 0x00AB12},
    };
    for (const Case& c : cases) {
        c.set(c.colour);
        ui.Push(TUiAnswer::Cancel(TUiCallKind::Color));
        c.open();
        ASSERT_FALSE(ui.Log().empty());
        EXPECT_EQ(ui.Log().back().Kind, TUiCallKind::Color);
        // The log keeps the starting colour as decimal text, so 0x123456 is expected as "1193046".
        // The cast to unsigned avoids a minus sign for values with the top bit set.
        EXPECT_EQ(ui.Log().back().Default, std::to_string(static_cast<std::uint32_t>(c.shown))) << c.what;
    }
    EXPECT_EQ(chart.Color(), 0x123456) << "a cancelled dialog changes nothing";
}

// The "Show in legend" submenu marks the series' current choice.
TEST_F(ChartProp, ShowInLegendMarksTheCurrentChoice)
{
    auto* a = Add<TBarSeries>("A");
    a->SetShowInLegend(false);
    Add<TBarSeries>("B");
    // Row 0 is visited twice, with row 1 in between. The second visit shows that the marks are set
    // again for the newly selected series and do not linger from the last one.
    for (const auto& [row, shown] : {std::pair{0, false}, std::pair{1, true}, std::pair{0, false}}) {
        Select(row);
        EXPECT_EQ(MenuItem(form->PopupSeries, {"&Show in legend", "&Yes"})->isChecked(), shown) << row;
        EXPECT_EQ(MenuItem(form->PopupSeries, {"&Show in legend", "&No"})->isChecked(), !shown) << row;
    }
    Trigger({"&Show in legend", "&Yes"});
    // The line is selected again before the marks are read, so that they reflect the series after
    // the command and not the state before it.
    Select(0);
    EXPECT_TRUE(MenuItem(form->PopupSeries, {"&Show in legend", "&Yes"})->isChecked());
    EXPECT_FALSE(MenuItem(form->PopupSeries, {"&Show in legend", "&No"})->isChecked());
}

TEST_F(ChartProp, AxisEditsFollowAutomaticAndBevelStepsAndWidthHasAFloor)
{
    // The two axes are given opposite settings, so a field that followed the wrong axis would
    // fail. Going true, false, true covers the change in both directions.
    for (bool automatic : {true, false, true}) {
        chart.LeftAxis()->SetAutomatic(automatic);
        chart.BottomAxis()->SetAutomatic(!automatic);
        form->FormActivate();
        for (QLineEdit* edit : {Edit("EditLeftMin"), Edit("EditLeftMax"), Edit("EditLeftIncrement")})
            EXPECT_EQ(edit->isEnabled(), !automatic) << edit->objectName().toStdString();
        for (QLineEdit* edit : {Edit("EditBottomMin"), Edit("EditBottomMax"), Edit("EditBottomIncrement")})
            EXPECT_EQ(edit->isEnabled(), automatic) << edit->objectName().toStdString();
        // The click reverses the setting. With automatic true the field was disabled, and it is
        // enabled afterwards, so the expected state is now equal to automatic itself. The next
        // round sets both axes anew.
        Box("CB_LeftAutomatic")->click();
        EXPECT_EQ(Edit("EditLeftMin")->isEnabled(), automatic);
    }

    // Repeated ticking steps the bevel width through 1 to 5, from any start (0 too).
    struct BevelCase {
        int start;
        std::vector<int> widths;
    };
    // A tick adds one to the width, and 5 goes back to 1, so 0 does not come round again. Starting
    // at 3, six ticks give 4, 5, 1, 2, 3, 4.
    for (const BevelCase& c : {BevelCase{0, {1, 2, 3, 4, 5, 1}}, BevelCase{3, {4, 5, 1, 2, 3, 4}}}) {
        SCOPED_TRACE(c.start);
        chart.SetBevelWidth(c.start);
        // Outer none and inner lowered are the opposite of what ticking has to leave behind,
        // raised outside and none inside. The checks in the loop thus show that both bevels are
        // written.
        chart.SetBevelOuter(bvNone);
        chart.SetBevelInner(bvLowered);
        EXPECT_EQ(chart.BevelWidth(), c.start);
        form->FormActivate();
        std::vector<int> widths;
        for (int i = 0; i < 6; ++i) {
            // The width moves on when the box is ticked, not when it is cleared. A box that is
            // already ticked is cleared first, which removes the outer bevel, and then one tick is
            // counted. The condition also copes with either state after activation.
            if (form->CB_bevel->isChecked()) {
                form->CB_bevel->click();
                EXPECT_EQ(chart.BevelOuter(), bvNone);
            }
            form->CB_bevel->click();
            widths.push_back(chart.BevelWidth());
            EXPECT_EQ(chart.BevelOuter(), bvRaised);
            EXPECT_EQ(chart.BevelInner(), bvNone);
        }
        EXPECT_EQ(widths, c.widths);
    }

    // A request below MinimumWidth is raised to it and a larger one is kept, so the expected width
    // is the greater of the two.
    for (int width : {100, 324, 325, 500}) {
        form->resize(width, 400);
        EXPECT_EQ(form->width(), std::max(width, TFormChartProp::MinimumWidth)) << width;
    }
}

TEST_F(ChartProp, LegendFontGivesTheVisibleTitleOnePointMore)
{
    struct Case {
        bool titleVisible;
        int titleSize;
    };
    // The chosen legend font has size 11. A visible title gets 11 + 1 = 12, while a hidden one
    // keeps the 8 it is given below.
    for (const Case c : {Case{true, 12}, Case{false, 8}}) {
        chart.Legend()->GetTitle()->SetVisible(c.titleVisible);
        // The size is put back to 8 in both rounds, or the 12 from the first round would still be
        // there in the second.
        chart.Legend()->GetTitle()->Font()->SetSize(8);
        ui.Push(TUiAnswer::ChooseFont({"Liberation Sans", 11, true, false, false, false, 0x00FF00}));
        form->BtnLegendFont->click();
        EXPECT_EQ(chart.Legend()->Font()->Size(), 11);
        EXPECT_EQ(chart.Legend()->Font()->Color(), 0x00FF00);
        EXPECT_EQ(chart.Legend()->GetTitle()->Font()->Size(), c.titleSize);
    }
}

TEST_F(ChartProp, RebindsAndNeverTouchesAChartThatIsGone)
{
    // This chart is created on the heap so that it can be freed while the dialog is still bound to
    // it.
    auto* other = new seriestest::TTestChart;
    other->Title()->AssignText("Other");
    ShowChartProperties(other);
    EXPECT_EQ(FormChartProp, form) << "one window";
    EXPECT_EQ(form->Chart(), other);
    EXPECT_EQ(form->MemoTitle->toPlainText(), "Other");
    // The form must let go of the chart as it is destroyed. Had it kept the old pointer, the
    // clicks below would write into freed memory.
    FreeComponent(other);
    EXPECT_EQ(form->Chart(), nullptr);
    // Controls left with nothing bound write nowhere.
    Box("CB_Legend")->click();
    form->CB_bevel->click();
    Edit("EditLeftMin")->setText("3");
    emit Edit("EditLeftMin")->editingFinished();
    // Activation with no chart bound shows a message box, which needs this OK.
    ui.Push(TUiAnswer::Press(mrOk));
    form->FormActivate();
    EXPECT_EQ(ui.Log().back().Text, "No initialization of the form");

    // The graph window's chart goes with that window.
    ShowGraph();
    ASSERT_NE(FormGraph, nullptr);
    // The graph window's button binds the dialog that is already open to the graph's own chart.
    FormGraph->btnProperties->click();
    EXPECT_EQ(form->Chart(), FormGraph->Chart());
    FormGraph->AddLine(2, clRed, "Scan", psDash);
    form->FormActivate();
    ASSERT_EQ(form->ListSeries->count(), 1);
    // A line is made current before the window is deleted, so the dialog holds both a chart and a
    // series that are about to go. Both must read as null afterwards.
    form->ListSeries->setCurrentRow(0);
    delete FormGraph;
    EXPECT_EQ(FormGraph, nullptr);
    EXPECT_EQ(form->Chart(), nullptr);
    EXPECT_EQ(form->SelectedSeries(), nullptr);
    // The handlers are called directly, so they run whatever state their buttons are in. With no
    // chart and no series they have to return without doing anything.
    form->RenameClick();
    form->btnDelAllClick();
}

// The kind name and the submenu are separate choices. A fast line is named "FLine" but uses the
// line submenu, bubble and Gantt series count as points, and an unknown class is shown as "?".
TEST_F(ChartProp, KindNamesAndTheirSubmenus)
{
    struct Case {
        TChartSeries* series;
        const char* kind;
        QMenu* menu;
    };
    // The entries of a braced list are evaluated in order, so the series are added in table order
    // and line i of the list belongs to cases[i].
    const Case cases[] = {
        {Add<TLineSeries>("Height"), "Line", form->MenuLine},
        {Add<TBarSeries>("B"), "Bar", form->MenuBar},
        {Add<TArrowSeries>("Arr"), "Arrow", form->MenuArrow},
        {Add<TPointSeries>("Pts"), "Point", form->MenuPoint},
        {Add<TFastLineSeries>("Fast"), "FLine", form->MenuLine},
        {Add<TAreaSeries>("Ar"), "Area", nullptr},
        {Add<THorizBarSeries>("HB"), "HBar", nullptr},
        {Add<TPieSeries>("Pie"), "Pie", nullptr},
        {Add<TChartShape>("Sh"), "Shape", form->MenuShape},
        {Add<TBubbleSeries>("Bub"), "Point", form->MenuPoint},
        {Add<TGanttSeries>("Gan"), "Point", form->MenuPoint},
        {Add<seriestest::TTestSeries>("Odd"), "?", nullptr},
    };
    form->FormActivate();
    ASSERT_EQ(form->ListSeries->count(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < form->ListSeries->count(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(form->ListSeries->item(i)->text().toStdString(),
                  std::to_string(i) + " " + c.kind + ": " + c.series->Title());
        Select(i);
        // A null menu in the table matches none of the five, so for such a kind all of them must
        // be hidden. Visibility is read from the menu's action, which is its entry in the parent
        // menu.
        for (QMenu* menu : {form->MenuLine, form->MenuPoint, form->MenuArrow, form->MenuBar, form->MenuShape})
            EXPECT_EQ(menu->menuAction()->isVisible(), menu == c.menu) << c.kind << " " << menu->title().toStdString();
    }
}

TEST_F(ChartProp, ListFollowsTheCurrentLineAndMovesWithoutRenumbering)
{
    auto* a = Add<TLineSeries>("A");
    auto* b = Add<TBarSeries>("B");
    Add<TPointSeries>("C");
    form->FormActivate();
    // With no current line there is nothing to act on, so the popup is detached and both move
    // buttons are off. Choosing the first line then enables just the downward move.
    EXPECT_FALSE(form->PopupAttached());
    EXPECT_FALSE(form->btnUp->isEnabled());
    EXPECT_FALSE(form->btnDown->isEnabled());
    form->ListSeries->setCurrentRow(0);
    EXPECT_TRUE(form->PopupAttached());
    EXPECT_FALSE(form->btnUp->isEnabled());
    EXPECT_TRUE(form->btnDown->isEnabled());
    // The move swaps the series in the chart as well as the lines, but the texts keep their old
    // numbers, giving 1, 0, 2. The current row follows the moved series to row 1.
    form->btnDown->click();
    EXPECT_EQ(Lines(form->ListSeries), (std::vector<std::string>{"1 Bar: B", "0 Line: A", "2 Point: C"}));
    EXPECT_EQ(chart.GetSeries(0), b);
    EXPECT_EQ(chart.GetSeries(1), a);
    EXPECT_EQ(form->ListSeries->currentRow(), 1);
    form->ListSeries->setCurrentRow(2);
    EXPECT_FALSE(form->btnDown->isEnabled());
    // A click on the disabled button would do nothing, so the handler is called directly to test
    // its own check for the last row. C stays at row 2, and the upward move that follows brings it
    // to row 1.
    form->btnDownClick();
    form->btnUp->click();
    EXPECT_EQ(Lines(form->ListSeries), (std::vector<std::string>{"1 Bar: B", "2 Point: C", "0 Line: A"}));
    EXPECT_EQ(chart.GetSeries(2), a);
    // Activation rebuilds the list from the chart, and the numbers then agree with the new order.
    form->FormActivate();
    EXPECT_EQ(Lines(form->ListSeries), (std::vector<std::string>{"0 Bar: B", "1 Point: C", "2 Line: A"}));
}

// A series without a title (one added in the chart editor has only its name) is listed by the
// name the legend shows, never as a bare kind.
TEST_F(ChartProp, AnUntitledSeriesIsListedByItsName)
{
    struct TCase {
        const char* Title;
        const char* Name;
        const char* Line;
    };
    // A title wins over a name when there are both, and a title made of blanks counts as no title.
    const TCase cases[] = {
        {"Height", "Series1", "0 Line: Height"},
        {"", "Series2", "1 Line: Series2"},
        {"   ", "Series3", "2 Line: Series3"},
    };
    std::vector<std::string> expected;
    for (const TCase& c : cases) {
        Add<TLineSeries>(c.Title)->SetName(c.Name);
        expected.push_back(c.Line);
    }
    form->FormActivate();
    EXPECT_EQ(Lines(form->ListSeries), expected);
}

TEST_F(ChartProp, DeleteRenameActiveLegendAndColour)
{
    auto* a = Add<TLineSeries>("A");
    auto* b = Add<TLineSeries>("B");
    // The second line is selected, so a command that fell back to the first series would change A
    // instead of B.
    Select(1);
    ui.Push(TUiAnswer::Input("Weight"));
    Trigger({"&Rename"});
    EXPECT_EQ(ui.Log().back().Caption, "Rename");
    EXPECT_EQ(ui.Log().back().Text, "Series title [1]");
    EXPECT_EQ(ui.Log().back().Default, "B");
    EXPECT_EQ(b->Title(), "Weight");
    EXPECT_EQ(form->ListSeries->item(1)->text(), "1 Line: Weight");

    // The series starts out active and shown in the legend, so "No" comes first. That way both
    // commands of a pair make a real change.
    Trigger({"&Active", "&No"});
    EXPECT_FALSE(b->Active());
    Trigger({"&Active", "&Yes"});
    EXPECT_TRUE(b->Active());
    Trigger({"&Show in legend", "&No"});
    EXPECT_FALSE(b->ShowInLegend());
    Trigger({"&Show in legend", "&Yes"});
    EXPECT_TRUE(b->ShowInLegend());
    ui.Push(TUiAnswer::ChooseColor(0x00AB12));
    Trigger({"&Color"});
    EXPECT_EQ(b->GetSeriesColor(), 0x00AB12);

    // Deleting comes last among the commands on b, because the pointer is not used once its series
    // has left the chart.
    Trigger({"&Delete"});
    EXPECT_EQ(chart.CountSeries(), 1);
    EXPECT_EQ(chart.GetSeries(0), a);
    EXPECT_EQ(Lines(form->ListSeries), (std::vector<std::string>{"0 Line: A"}));

    Add<TBarSeries>("C");
    form->FormActivate();
    form->btnDelAll->click();
    EXPECT_EQ(chart.CountSeries(), 0);
    EXPECT_EQ(form->ListSeries->count(), 0);
    EXPECT_EQ(ui.Pending(), 0);
}

TEST_F(ChartProp, LineHoldsItsSeriesNotAnIndex)
{
    auto* a = Add<TLineSeries>("A");
    auto* b = Add<TLineSeries>("B");
    Select(1);
    FreeComponent(b);  // freed elsewhere; the line stays
    ASSERT_EQ(form->ListSeries->count(), 2);
    EXPECT_EQ(form->SelectedSeries(), nullptr);
    // No answers are queued, and the log has to stay empty: rename, colour and save must stop
    // before opening a dialog. A staying active and still in the chart shows that the commands
    // were not passed on to the other series.
    Trigger({"&Rename"});
    Trigger({"&Active", "&No"});
    Trigger({"&Delete"});
    Trigger({"&Color"});
    Trigger({"Save data"});
    EXPECT_TRUE(a->Active());
    EXPECT_EQ(chart.CountSeries(), 1);
    EXPECT_TRUE(ui.Log().empty());

    // After a move the line still names its own series.
    auto* c = Add<TLineSeries>("C");
    Select(0);
    form->btnDownClick();
    EXPECT_EQ(form->SeriesOfLine(1), a);
    EXPECT_EQ(form->SeriesOfLine(0), c);
}

TEST_F(ChartProp, KindSubmenusSetTheirStylesWithCheckMarks)
{
    auto* line = Add<TLineSeries>("L");
    auto* points = Add<TPointSeries>("P");
    auto* bar = Add<TBarSeries>("B");
    auto* shape = Add<TChartShape>("S");

    Select(0);
    Trigger({"&Line series", "&Style", "&3 Dot"});
    EXPECT_EQ(line->Pen().Style(), psDot);
    // The check marks are read after a fresh selection, which is when they are set from the
    // series' current style.
    Select(0);
    EXPECT_TRUE(MenuItem(form->PopupSeries, {"&Line series", "&Style", "&3 Dot"})->isChecked());
    EXPECT_FALSE(MenuItem(form->PopupSeries, {"&Line series", "&Style", "&1 Solid"})->isChecked());
    ui.Push(TUiAnswer::Input("4"));
    Trigger({"&Line series", "&Width"});
    EXPECT_EQ(ui.Log().back().Caption, "Line series [0] L");
    EXPECT_EQ(ui.Log().back().Text, "Pen width");
    EXPECT_EQ(line->Pen().Width(), 4);

    Select(1);
    Trigger({"&Point series", "&Style", "&8 Diamond"});
    EXPECT_EQ(points->Pointer().Style(), psDiamond);
    Select(1);
    EXPECT_TRUE(MenuItem(form->PopupSeries, {"&Point series", "&Style", "&8 Diamond"})->isChecked());
    // The two sizes differ, 9 and 7, so horizontal and vertical values stored the wrong way round
    // would be noticed.
    ui.Push(TUiAnswer::Input("9"));
    Trigger({"&Point series", "&Horizontal size"});
    EXPECT_EQ(ui.Log().back().Caption, "Point series [1] P");
    EXPECT_EQ(ui.Log().back().Text, "Horizontal size of marks");
    ui.Push(TUiAnswer::Input("7"));
    Trigger({"&Point series", "&Vertical size"});
    EXPECT_EQ(points->Pointer().HorizSize(), 9);
    EXPECT_EQ(points->Pointer().VertSize(), 7);

    Select(2);
    Trigger({"Bar series", "Brush", "&7 Cross"});
    EXPECT_EQ(bar->Brush().Style(), bsCross);
    Select(2);
    EXPECT_TRUE(MenuItem(form->PopupSeries, {"Bar series", "Brush", "&7 Cross"})->isChecked());
    // "Marked" switches the marks over instead of setting a fixed state, so the starting state is
    // read first and the test expects the opposite.
    const bool marked = bar->Marks().Visible();
    Trigger({"Bar series", "Marked"});
    EXPECT_NE(bar->Marks().Visible(), marked);
    // The width 12 is taken. Zero and the negative number are then asked for in the same way but
    // leave the 12 in place.
    for (const char* answer : {"12", "0", "-3"}) {
        ui.Push(TUiAnswer::Input(answer));
        Trigger({"Bar series", "Width"});
    }
    EXPECT_EQ(ui.Log().back().Caption, "Bar width");
    EXPECT_EQ(bar->CustomBarWidth(), 12);

    Select(3);
    // "Clear bitmap" is offered only while the brush has a bitmap. It is hidden here and appears
    // once a picture has been loaded and the line selected again.
    EXPECT_FALSE(form->ItemClearBitmap->isVisible());
    Trigger({"Chart s&hape", "&Brush", "&2 Clear"});
    EXPECT_EQ(shape->Brush().Style(), bsClear);
    Trigger({"Chart s&hape", "&Transparant", "&Yes"});
    EXPECT_TRUE(shape->Transparent());
    // The outline is switched through the pen style, clear for off and solid for on.
    Trigger({"Chart s&hape", "Outline", "Off"});
    EXPECT_EQ(shape->Pen().Style(), psClear);
    Trigger({"Chart s&hape", "Outline", "On"});
    EXPECT_EQ(shape->Pen().Style(), psSolid);
    ui.Push(TUiAnswer::ChooseFont({"Liberation Serif", 15, false, false, true, false, 0}));
    Trigger({"Chart s&hape", "&Font"});
    EXPECT_EQ(shape->Font().Size(), 15);
    // The picture is wider than it is high, so the size check would also reveal exchanged
    // dimensions.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    const std::string picture = dir.file("brush.bmp");
    ASSERT_TRUE(image.save(QString::fromStdString(picture), "BMP"));
    ui.Push(TUiAnswer::OpenFile(picture));
    Trigger({"Chart s&hape", "Bit&map"});
    ASSERT_NE(shape->Brush().Bitmap(), nullptr);
    EXPECT_EQ(shape->Brush().Bitmap()->size(), QSize(4, 3));
    Select(3);
    EXPECT_TRUE(form->ItemClearBitmap->isVisible());
    Trigger({"Chart s&hape", "&Clear bitmap"});
    EXPECT_EQ(shape->Brush().Bitmap(), nullptr);
    EXPECT_EQ(ui.Pending(), 0);
}

TEST_F(ChartProp, PointsBecomeArrowsAndArrowsStretch)
{
    auto* points = Add<TPointSeries>("P", {{1, 3}, {2, -1}});
    points->SetSeriesColor(0x0000C0);
    Select(0);
    // The answers give a start at (0, 0), a length multiplier of 2 and a pen width of 3. An arrow
    // runs from the start to twice its point's distance, so (1, 3) ends at (2, 6) and the Y of -1
    // becomes -2.
    for (const char* answer : {"0", "0", "2", "3"}) ui.Push(TUiAnswer::Input(answer));
    Trigger({"&Point series", "Point to &arrow"});
    ASSERT_EQ(chart.CountSeries(), 1);
    // The conversion replaces the point series with a new object of another class, so the series
    // is fetched from the chart again and the old pointer is not used any more.
    auto* arrows = dynamic_cast<TArrowSeries*>(chart.GetSeries(0));
    ASSERT_NE(arrows, nullptr);
    EXPECT_EQ(ui.Log()[2].Default, std::string("1") + FormatSettings().DecimalSeparator + "0");
    EXPECT_EQ(ui.Log()[0].Caption, "Arrow common parameters");
    EXPECT_EQ(arrows->Title(), "P");
    EXPECT_FALSE(arrows->ShowInLegend());
    EXPECT_EQ(arrows->Pointer().Pen().Width(), 3);
    // The head size follows from the pen width at four to one: a width of 3 gives 12, and the
    // later width of 2 gives 8.
    EXPECT_EQ(arrows->ArrowWidth(), 12);
    EXPECT_EQ(arrows->ArrowHeight(), 12);
    ASSERT_EQ(arrows->PointCount(), 2);
    EXPECT_EQ(arrows->EndXValues()->GetValueAt(0), 2);
    EXPECT_EQ(arrows->EndYValues()->GetValueAt(0), 6);
    EXPECT_EQ(arrows->EndYValues()->GetValueAt(1), -2);
    EXPECT_EQ(arrows->StartXValues()->GetValueAt(1), 0);
    EXPECT_EQ(arrows->GetPointColor(0), arrows->GetSeriesColor()) << "the arrows take their series' own colour";
    EXPECT_EQ(Lines(form->ListSeries), (std::vector<std::string>{"0 Arrow: P"}));

    Select(0);
    // The multiplier works on the arrows as they are now, not on the original points. The end (2,
    // 6) is halved to (1, 3) while the start stays at 0.
    ui.Push(TUiAnswer::Input("0.5"));
    Trigger({"Arro&w series", "&Length multiplier"});
    EXPECT_EQ(arrows->EndXValues()->GetValueAt(0), 1);
    EXPECT_EQ(arrows->EndYValues()->GetValueAt(0), 3);
    EXPECT_EQ(arrows->StartYValues()->GetValueAt(0), 0);
    ui.Push(TUiAnswer::Input("2"));
    Trigger({"Arro&w series", "&Width"});
    EXPECT_EQ(arrows->Pointer().Pen().Width(), 2);
    EXPECT_EQ(arrows->ArrowWidth(), 8);
    // This sets the head size by itself. The prompt offers the current 8, and the 5 applies to
    // width and height alike.
    ui.Push(TUiAnswer::Input("5"));
    Trigger({"Arro&w series", "&Arrow size"});
    EXPECT_EQ(ui.Log().back().Default, "8");
    EXPECT_EQ(arrows->ArrowWidth(), 5);
    EXPECT_EQ(arrows->ArrowHeight(), 5);
    EXPECT_EQ(ui.Pending(), 0);
}

TEST_F(ChartProp, MergeKeepsTheFirstWithAllPointsInOrder)
{
    // Only the pointer to the first series is kept, because the others that take part in the merge
    // are gone from the chart afterwards.
    auto* a = Add<TPointSeries>("A", {{1, 1}});
    Add<TPointSeries>("B", {{2, 2}, {3, 3}});
    Add<TLineSeries>("Skip", {{9, 9}});
    Add<TPointSeries>("C", {{4, 4}});
    Select(0);
    // Opening the popup decides whether merging is offered. With one line selected it is hidden,
    // and with several point series selected it appears.
    form->ListSeriesContextPopup();
    EXPECT_FALSE(form->ItemMerge->isVisible());
    // Row 2, the line series, is left out of the selection and must survive the merge with its
    // place in the list renumbered from 2 to 1.
    for (int row : {0, 1, 3}) form->ListSeries->item(row)->setSelected(true);
    form->ListSeriesContextPopup();
    EXPECT_TRUE(form->ItemMerge->isVisible());
    Trigger({"&Merge"});
    EXPECT_EQ(seriestest::Describe(*a), "1:1 2:2 3:3 4:4");
    EXPECT_EQ(Lines(form->ListSeries), (std::vector<std::string>{"0 Point: A", "1 Line: Skip"}));
}

TEST_F(ChartProp, SaveDataWritesTheExactBytes)
{
    // The code page is set before the expected texts are built, since Utf8ToAnsi converts with it.
    // The accented letters of the header all exist in 1250.
    SetProgramCodePage(1250);
    chart.BottomAxis()->GetTitle()->SetCaption("Den měření");
    auto* series = Add<TPointSeries>("Výška", {{1.5, -2.25}, {10, 1e-7}});
    auto* dated = Add<TLineSeries>("Dated");
    // With this flag the X values are written as dates. A whole day gives the date alone, and the
    // 0.75 added to the second point is three quarters of a day, so the time 18:00 follows the
    // date.
    dated->XValues()->SetDateTime(true);
    const TDateTime day = EncodeDate(2026, 3, 7);
    dated->AddPointXY(day, 4.5);
    dated->AddPointXY(day + 0.75, 5);
    (void)series;
    struct Case {
        int row;
        std::string expected;
    };
    // The first line holds the bottom axis title and the series title in quotes. Numbers are
    // written with a point and the fields are parted by semicolons, so 1e-7 is expected as 1E-7.
    const Case cases[] = {
        {0, Utf8ToAnsi("\"Den měření\";\"Výška\"\r\n1.5;-2.25\r\n10;1E-7\r\n")},
        {1, Utf8ToAnsi("\"Den měření\";\"Dated\"\r\n" + DateToStr(day) + ";4.5\r\n" + DateToStr(day) + " " +
                       TimeToStr(day + 0.75) + ";5\r\n")},
    };
    for (const Case& c : cases) {
        Select(c.row);
        const std::string path = dir.file("data" + std::to_string(c.row) + ".csv");
        ui.Push(TUiAnswer::SaveFile(path));
        Trigger({"Save data"});
        EXPECT_EQ(ui.Log().back().Caption, "Save data as");
        // The file is compared as raw bytes, so the encoding and the CR LF line ends are checked
        // too.
        EXPECT_EQ(qbtest::ReadFileBytes(path), c.expected) << c.row;
    }
    ui.Push(TUiAnswer::Cancel(TUiCallKind::SaveFile));
    Trigger({"Save data"});
}

TEST_F(ChartProp, FailedWritesKeepTheOldFiles)
{
    auto* series = Add<TPointSeries>("P");
    // A data line takes at least five bytes, as in "0;0" with its line end, so 400 points need
    // over 2000 bytes and cannot fit within the limit of 1000 set below.
    for (int i = 0; i < 400; ++i) series->AddPointXY(i, i * 0.5);
    Select(0);
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> write;
    };
    const Case cases[] = {
        {"settings file", [&](const std::string& path) { SaveChartSettings(chart, path, {}); }},
        {"series data",
         [&](const std::string& path) {
             ui.Push(TUiAnswer::SaveFile(path));
             // The handler is called directly, so its exception comes straight back to the catch
             // below instead of passing through Qt's signal delivery.
             form->SaveDataClick();
         }},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("kept.out");
        qbtest::WriteFileBytes(path, "old contents");
        std::string error;
        {
            // The limit is confined to this inner block, so reading the file back and reporting
            // results happen without it.
            qbtest::FileSizeLimit limit(1000);
            try {
                c.write(path);
            } catch (const EInOutError& e) {
                error = e.what();
            }
        }
        // The text stays empty if nothing is thrown, so this check fails both for a missing
        // exception and for one that does not name the file.
        EXPECT_NE(error.find("kept.out"), std::string::npos) << c.name << ": " << error;
        // The old contents survive only if the writer leaves the existing file untouched until the
        // new data has been written in full.
        EXPECT_EQ(qbtest::ReadFileBytes(path), "old contents") << c.name;
    }
}

TEST_F(ChartProp, ShapeTextGoesThroughTheTextLinesDialog)
{
    auto* shape = Add<TChartShape>("S");
    TStringList text;
    text.Add("first");
    shape->SetText(text);
    Select(0);
    // The handler must be set up before the command runs, because the dialog blocks until it is
    // closed. Its "one\ntwo" comes back in the shape as two lines ending in CR LF.
    qbtest::WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TFormMemoDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Edit chart shape text");
        dialog->Memo->setPlainText("one\ntwo");
        dialog->BtnOK->click();
    });
    Trigger({"Chart s&hape", "Te&xt"});
    EXPECT_EQ(shape->Text().Text(), "one\r\ntwo\r\n");
}

// The dialog stays on top, so the boxes it opens stay on top too instead of opening beneath it.
TEST_F(ChartProp, ItsOwnBoxesOpenAboveIt)
{
    form->show();
    Add<TChartShape>("S");
    Select(0);
    std::vector<std::string> shown;
    // The same check serves both boxes. It notes the title, tests the flag and then rejects the
    // box, without which the call that opened it would not return.
    const auto check = [&shown](QWidget* modal) {
        ASSERT_NE(modal, nullptr);
        shown.push_back(modal->windowTitle().toStdString());
        EXPECT_TRUE(modal->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << shown.back();
        static_cast<QDialog*>(modal)->reject();
    };
    qbtest::WhenModal(check);
    Trigger({"Chart s&hape", "Te&xt"});
    qbtest::WhenModal(check);
    // The file choice is answered from the script, while the box that saving opens is a real
    // window and goes to the check above.
    ui.Push(TUiAnswer::SaveFile(dir.file("look.gsf")));
    form->BtnSave->click();
    // Two recorded titles prove that both boxes appeared. Without this count, a box that failed to
    // open would go unnoticed.
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(ui.Pending(), 0);
}

TEST(TextLines, CancelKeepsAndOkReplaces)
{
    struct Case {
        const char* name;
        bool ok;
        bool result;
        std::string expected;
    };
    // The memo is changed to "a\nc" in both rows. Cancelling must therefore discard a real edit
    // and return false, while OK replaces the three lines with two and returns true.
    const Case cases[] = {
        {"cancelled", false, false, "a\r\nb\r\nc\r\n"},
        {"confirmed after deleting one", true, true, "a\r\nc\r\n"},
    };
    for (const Case& c : cases) {
        TStringList lines;
        for (const char* line : {"a", "b", "c"}) lines.Add(line);
        std::string shown;
        // Capturing by reference works here because EditTextLines does not return until the dialog
        // has closed, so shown and c are still alive when this runs.
        qbtest::WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TFormMemoDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            shown = dialog->Memo->toPlainText().toStdString();
            dialog->Memo->setPlainText("a\nc");
            (c.ok ? dialog->BtnOK : dialog->BtnCancel)->click();
        });
        EXPECT_EQ(EditTextLines(lines, "Lines"), c.result) << c.name;
        EXPECT_EQ(shown, "a\nb\nc");
        EXPECT_EQ(lines.Text(), c.expected) << c.name;
    }
}
