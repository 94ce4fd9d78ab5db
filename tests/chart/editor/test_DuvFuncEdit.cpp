/*
 * Drives the page that edits the function of a chart series through its real widgets: buttons,
 * lists and combo boxes are operated and the series is then checked. The fixture builds a chart
 * with two filled line series and an empty output series, hosts the editor on that output and
 * waits until its timers are idle. Picking another function attaches it at once, while period,
 * alignment and sources stay on the page until Apply is clicked. Message boxes are answered from a
 * scripted queue that must be filled before the click that raises them. The last test stands apart
 * and checks how a long number is placed in a narrow box.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "chart/editor/DuvAxisIncr.h"
#include "chart/editor/DuvBaseFuncEdit.h"
#include "platform/core/NumText.h"
#include "chart/editor/DuvEdiPeri.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvFuncEdit.h"
#include "chart/editor/DuvGally.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvSelectList.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziValues.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/DuvFunci.h"
#include "chart/series/OHLChart.h"
#include "chart/series/Series.h"
#include "chart/series/StatChar.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

// Counts how often it fills its output series.
class TCountingFunction : public TAddDuvFunction {
    QB_CLASS(TCountingFunction, TAddDuvFunction)
public:
    using TAddDuvFunction::TAddDuvFunction;
    // Static, so the count runs across instances. SetUp clears it, and a test that counts clears
    // it again just before the step it measures, because hosting the editor may already have
    // calculated.
    static int Calculations;
    void CalculateFromSources(TChartSeries* source) override
    {
        // Only the count is added; the base class still does the real calculation, so the output
        // gets the same values as with TAddDuvFunction.
        ++Calculations;
        TAddDuvFunction::CalculateFromSources(source);
    }
};
int TCountingFunction::Calculations = 0;

// Names an option page nobody registered.
class TUnlistedPageFunction : public TAddDuvFunction {
    QB_CLASS(TUnlistedPageFunction, TAddDuvFunction)
public:
    using TAddDuvFunction::TAddDuvFunction;
    std::string GetEditorClassName() const override { return "TNoSuchFunctionEditor"; }
};

// Handed over by address when the function is registered, so static lifetime keeps that pointer
// valid for as long as the registry may use it.
std::string unlistedPageDescription = "Unlisted page";

// Texts come in display order, so comparing the result checks the order of the rows as well as
// their content.
std::vector<std::string> Rows(const QListWidget& list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.count(); ++i) rows.push_back(list.item(i)->text().toStdString());
    return rows;
}

std::vector<std::string> ComboTexts(const QComboBox& combo)
{
    std::vector<std::string> items;
    for (int i = 0; i < combo.count(); ++i) items.push_back(combo.itemText(i).toStdString());
    return items;
}

// Returns the component pointers themselves, so a comparison checks the identity and order of the
// sources and not merely their titles.
std::vector<TComponent*> Sources(const TChartSeries& series)
{
    std::vector<TComponent*> sources;
    for (int i = 0; i < series.DataSourceCount(); ++i) sources.push_back(series.DataSource(i));
    return sources;
}

// Reads the Y values in point order. Tests compare the result exactly, without a tolerance, so
// both sides must hold identical doubles.
std::vector<double> Values(const TChartSeries& series)
{
    std::vector<double> values;
    for (int i = 0; i < series.PointCount(); ++i) values.push_back(series.YValues()->GetValueAt(i));
    return values;
}

// Asks whether the tab is offered in the tab bar, which is independent of the page in front. A
// widget that is not in the control has index -1 and reads as not shown.
bool EditorTabShown(const TDuvFuncEditor& editor, QWidget* tab)
{
    return editor.PageControl1->isTabVisible(editor.PageControl1->indexOf(tab));
}

// Fresh chart, series and host page for each test. Host and HostFedBy return an editor that is
// already settled; it is a child of the page, so it goes with the page unless the test deletes it
// sooner to host another.
class FunctionEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        editortest::StartEditorModules();
        TCountingFunction::Calculations = 0;
        // The order of these calls is the order of the series in the chart, and the lists are
        // expected to show Rainfall before Snow until a test exchanges the two.
        source = AddLine("Source", "Rainfall");
        // Y runs from 10 at x = 0 to 60 at x = 5. The other series holds 0 to 5, so values copied
        // from the wrong series would show.
        for (int i = 0; i < 6; ++i) source->AddPointXY(i, 10 * (i + 1));
        other = AddLine("Other", "Snow");
        for (int i = 0; i < 6; ++i) other->AddPointXY(i, i);
        output = AddLine("Output", "Computed");
    }

    // Name and title are given separately because the editor's lists are checked by title. Tests
    // also call this while an editor is open, to see the lists take up a new series.
    TLineSeries* AddLine(const char* name, const char* title)
    {
        auto* series = new TLineSeries(&chart);
        series->SetName(name);
        series->SetTitle(title);
        series->SetParentChart(&chart);
        return series;
    }

    // As the series tab hosts it: made by name, embedded with the series as Tag, on a page the
    // user sees (so tabs really show and hide the pages).
    TDuvFuncEditor* Host(TChartSeries* series)
    {
        page->show();
        // The cast gives null if the name is registered for a different form, so the check below
        // covers both a missing and a wrong registration.
        auto* editor = dynamic_cast<TDuvFuncEditor*>(CreateEditorFormByName("TDuvFuncEditor", page.get()));
        EXPECT_NE(editor, nullptr);
        EmbedFormWithTag(editor, page.get(), series);
        editor->AfterEmbed();
        // Pages may still be loading on a timer after embedding. Without this wait a test could
        // look for an options page that has not arrived yet.
        Settle(*editor);
        return editor;
    }

    // The output computed by function from the source, hosted.
    TDuvFuncEditor* HostFedBy(TDuvFunction* function)
    {
        // Replaces whatever function the output had, which lets table tests call this once per row
        // with a new function.
        output->SetFunction(function);
        output->SetDataSource(source);
        return Host(output);
    }

    // Lets the page timers run.
    static void Settle(TDuvFuncEditor& editor)
    {
        // Processes events while it waits and returns as soon as both timers are stopped, so the
        // 60000 ms are only the limit for a slow machine. An editor that is already idle costs no
        // wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.Timer1->isActive() && !editor.Timer2->isActive(); }, 60000));
    }

    // Picks an entry of the function list as a user would; a null class stands for "Copy". The
    // combo box signals only a change of index, so choosing the entry already selected does
    // nothing. A failed assertion here leaves only this helper, not the calling test.
    static void Choose(TDuvFuncEditor& editor, const TClassInfo* functionClass)
    {
        int index = -1;
        for (int i = 0; i < editor.CBSources->count(); ++i)
            if (editor.CBSources->itemText(i) == QString::fromStdString(DuvMsgFunctionCopy) && !functionClass) index = i;
        if (functionClass) {
            const std::string description = FunctionDescription(*functionClass);
            // Gives -1 when no entry has exactly this text, which the assertion below reports
            // instead of clearing the selection.
            index = editor.CBSources->findText(QString::fromStdString(description));
        }
        ASSERT_GE(index, 0);
        editor.CBSources->setCurrentIndex(index);
        Settle(editor);
    }

    // Finds the list text of a function through the gallery. Entries that also name a series class
    // are skipped, since those describe a series type that merely uses the function. The first
    // match wins, and a class without an entry gives an empty string.
    static std::string FunctionDescription(const TClassInfo& functionClass)
    {
        for (int i = 0; i < GetGalleryTypeList().Count(); ++i) {
            const TDuvSeriesType& entry = *GetGalleryTypeList().TypeAt(i);
            if (!entry.SeriesClass && entry.FunctionClass == &functionClass) return FlatDescription(entry);
        }
        return {};
    }

    // Null both when the editor has no options form and when the form is of another kind, so tests
    // can use it to ask whether the period page is the one loaded.
    static TDuvFunctionEditor* PeriodPage(const TDuvFuncEditor& editor)
    {
        return dynamic_cast<TDuvFunctionEditor*>(editor.OptionsEditor());
    }

    // Declared before the scope object that refers to it, and therefore destroyed after it. Its
    // log and its queued answers last for one test.
    TScriptedUiServices ui;
    TScopedUiServices scoped{ui};
    TChart chart;
    // Declared after the chart so that it is destroyed first: editors still hosted in it go away
    // while the series they edit exist.
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    TLineSeries* source = nullptr;
    TLineSeries* other = nullptr;
    TLineSeries* output = nullptr;
};

// ---------------------------------------------------------------- the period page

TEST_F(FunctionEditorTest, ThePeriodPageShowsTheStoredPeriod)
{
    // Choice is the index in the style box: 0 for all points, 1 for a number of points, 2 for a
    // range.
    struct Case {
        const char* Name;
        bool Moving;
        TFunctionPeriodStyle Style;
        double Period;
        TFunctionPeriodAlign Align;
        int Choice;
        const char* Text;
        bool NumberEnabled, ChangeEnabled;
    };
    // For points the stored period is rounded before the choice is made: 0.4 becomes 0 and reads
    // as all points, 2.5 becomes 2, and -3 stays a number of points but shows "0". A range keeps
    // its fraction, 7.5. A moving window has no range, so psRange with 3 shows as three points
    // with the Change button off.
    const Case cases[] = {
        {"no period", false, psNumPoints, 0, paCenter, 0, "", false, false},
        {"points", false, psNumPoints, 5, paFirst, 1, "5", true, false},
        {"a period that rounds to no points", false, psNumPoints, 0.4, paLast, 0, "", false, false},
        {"a half rounds to even", false, psNumPoints, 2.5, paCenter, 1, "2", true, false},
        {"a stored negative period", false, psNumPoints, -3, paCenter, 1, "0", true, false},
        {"range", false, psRange, 7.5, paLast, 2, "7.5", true, true},
        {"moving window asked for a range", true, psRange, 3, paFirst, 1, "3", true, false},
        {"moving window of no points", true, psRange, 0.4, paLast, 0, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The two branches are pointers to sibling classes with no common type, so one of them is
        // cast to the base for the conditional to compile.
        TDuvFunction* function = c.Moving ? static_cast<TDuvFunction*>(new TSmoothedMovAvgFunction(&chart))
                                          : new TAddDuvFunction(&chart);
        // StorePeriod takes even the -3 of the negative row, a value that is refused when it comes
        // from Apply.
        function->StorePeriod(c.Period);
        function->SetPeriodStyle(c.Style);
        function->SetPeriodAlign(c.Align);
        TDuvFuncEditor* editor = HostFedBy(function);
        TDuvFunctionEditor* periods = PeriodPage(*editor);
        ASSERT_NE(periods, nullptr);
        EXPECT_EQ(periods->CBStyle->currentIndex(), c.Choice);
        EXPECT_EQ(periods->ENum->text().toStdString(), c.Text);
        EXPECT_EQ(periods->ENum->isEnabled(), c.NumberEnabled);
        EXPECT_EQ(periods->BChange->isEnabled(), c.ChangeEnabled);
        EXPECT_EQ(periods->CBAlign->currentIndex(), static_cast<int>(c.Align));
        // Loading is no change.
        EXPECT_FALSE(editor->BApply->isEnabled());
        // Removes this row's editor before the next row gives the output another function.
        delete editor;
    }
}

// One editor goes through the rows in order and each builds on the last. 2.75 is shown whole as a
// range, becomes "3" as a number of points, then "31" after typing, stays so when the alignment
// changes, and is cleared by all points. Reordering the rows changes the expected texts.
TEST_F(FunctionEditorTest, EveryPeriodControlEnablesApply)
{
    auto* function = new TAddDuvFunction(&chart);
    function->StorePeriod(2.75);
    TDuvFuncEditor* editor = HostFedBy(function);
    TDuvFunctionEditor* periods = PeriodPage(*editor);
    ASSERT_NE(periods, nullptr);
    struct Case {
        const char* Name;
        std::function<void()> Act;
        const char* Text;
        bool NumberEnabled, ChangeEnabled;
    };
    const Case cases[] = {
        {"range", [&] { periods->CBStyle->setCurrentIndex(2); }, "2.75", true, true},
        {"points", [&] { periods->CBStyle->setCurrentIndex(1); }, "3", true, false},
        {"typing",
         [&] {
             // Brings the options page to the front, as a user would have to before typing. The
             // key then lands behind the "3" already in the box.
             editor->PageControl1->setCurrentWidget(editor->TabOptions);
             QTest::keyClicks(periods->ENum, "1");
         },
         "31", true, false},
        {"alignment", [&] { periods->CBAlign->setCurrentIndex(0); }, "31", true, false},
        {"all points", [&] { periods->CBStyle->setCurrentIndex(0); }, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Switched off before the step, so finding it on afterwards proves that this very control
        // enabled it.
        editor->BApply->setEnabled(false);
        c.Act();
        EXPECT_TRUE(editor->BApply->isEnabled());
        EXPECT_EQ(periods->ENum->text().toStdString(), c.Text);
        EXPECT_EQ(periods->ENum->isEnabled(), c.NumberEnabled);
        EXPECT_EQ(periods->BChange->isEnabled(), c.ChangeEnabled);
    }
    // Nothing reached the function before Apply.
    EXPECT_EQ(function->Period(), 2.75);
    // Still the alignment the function began with, although the box was moved to index 0.
    EXPECT_EQ(function->PeriodAlign(), paCenter);
}

// An edit lives only in the widgets until Apply, so the period page must not be reloaded when the
// user changes tabs or picks another source.
TEST_F(FunctionEditorTest, UnappliedPageEditsSurviveTabsAndSourceChoices)
{
    auto* function = new TAddDuvFunction(&chart);
    function->StorePeriod(2);
    TDuvFuncEditor* editor = HostFedBy(function);
    TDuvFunctionEditor* periods = PeriodPage(*editor);
    ASSERT_NE(periods, nullptr);
    editor->PageControl1->setCurrentWidget(editor->TabOptions);
    // The style goes first because choosing one rewrites the number box; a text set earlier could
    // be replaced.
    periods->CBStyle->setCurrentIndex(2);
    periods->ENum->setText("5");
    struct Case {
        const char* Name;
        std::function<void()> Act;
    };
    const Case cases[] = {
        {"tabs", [&] {
             editor->PageControl1->setCurrentWidget(editor->TabSource);
             editor->PageControl1->setCurrentWidget(editor->TabOptions);
         }},
        {"a source chosen", [&] {
             // Rainfall already feeds the output, so the first candidate left is Snow. Moving it
             // over makes the two sources counted at the end.
             editor->Chooser()->FromList->item(0)->setSelected(true);
             editor->Chooser()->BRightOne->click();
             Settle(*editor);
             editor->PageControl1->setCurrentWidget(editor->TabOptions);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Act();
        // Compares the form itself, not just its contents: a page created anew would have lost the
        // edits, and the pointer used below would no longer be the one on screen.
        ASSERT_EQ(PeriodPage(*editor), periods);
        EXPECT_EQ(periods->CBStyle->currentIndex(), 2);
        EXPECT_EQ(periods->ENum->text().toStdString(), "5");
        EXPECT_TRUE(editor->BApply->isEnabled());
    }
    // One click writes both kinds of pending change, the period from the options page and the
    // added source.
    editor->BApply->click();
    EXPECT_EQ(function->PeriodStyle(), psRange);
    EXPECT_EQ(function->Period(), 5);
    EXPECT_EQ(output->DataSourceCount(), 2);
}

TEST_F(FunctionEditorTest, ApplyWritesThePeriodPage)
{
    struct Case {
        const char* Name;
        int Choice;
        const char* Text;
        int Align;
        TFunctionPeriodStyle Style;
        double Period;
    };
    // Text that is no number is written as period 0, the same result as choosing all points. The
    // range row keeps its fraction, 2.5.
    const Case cases[] = {
        {"points", 1, "4", 2, psNumPoints, 4},
        {"range", 2, "2.5", 0, psRange, 2.5},
        {"not a number", 1, "abc", 1, psNumPoints, 0},
        {"all points", 0, "", 1, psNumPoints, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* function = new TAddDuvFunction(&chart);
        // Starts from 9, a value no row expects, so a period of 0 afterwards must have been
        // written by Apply.
        function->StorePeriod(9);
        TDuvFuncEditor* editor = HostFedBy(function);
        TDuvFunctionEditor* periods = PeriodPage(*editor);
        ASSERT_NE(periods, nullptr);
        periods->CBStyle->setCurrentIndex(c.Choice);
        periods->ENum->setText(c.Text);
        periods->CBAlign->setCurrentIndex(c.Align);
        // Setting a control to what it already shows may signal nothing, and click() on a disabled
        // button does nothing, so the button is switched on by hand.
        editor->BApply->setEnabled(true);
        editor->BApply->click();
        EXPECT_FALSE(editor->BApply->isEnabled());
        EXPECT_EQ(function->PeriodStyle(), c.Style);
        EXPECT_EQ(function->Period(), c.Period);
        EXPECT_EQ(function->PeriodAlign(), static_cast<TFunctionPeriodAlign>(c.Align));
        delete editor;
    }
}

TEST_F(FunctionEditorTest, ChangeAsksForTheRangeInTheIncrementDialog)
{
    struct Case {
        const char* Name;
        bool DateTimeSource;
        double Period;
        std::function<void(TAxisIncrement&)> Answer;
        const char* Text;
    };
    const Case cases[] = {
        {"plain values", false, 2.5, [](TAxisIncrement& d) { d.EIncrement->setText("12.5"); }, "12.5"},
        {"dates", true, 1,
         [](TAxisIncrement& d) {
             // A period of 1 matches one of the standard date steps, so the dialog must open on
             // the step list with that step selected. Choosing the step for 7 comes back to the
             // page as the text "7".
             EXPECT_TRUE(d.RBStandard->isChecked());
             EXPECT_EQ(d.CBSteps->currentIndex(), MatchDateTimeStep(1));
             d.CBSteps->setCurrentIndex(MatchDateTimeStep(7));
         },
         "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The date flag on the source's X values is what makes the dialog offer date steps instead
        // of a plain number.
        source->XValues()->SetDateTime(c.DateTimeSource);
        auto* function = new TAddDuvFunction(&chart);
        function->SetPeriodStyle(psRange);
        function->SetPeriod(c.Period);
        TDuvFuncEditor* editor = HostFedBy(function);
        TDuvFunctionEditor* periods = PeriodPage(*editor);
        ASSERT_NE(periods, nullptr);
        ASSERT_TRUE(periods->BChange->isEnabled());
        bool seen = false;
        // Must be set up before the button is clicked, because the click does not return until the
        // modal dialog closes. The assertion inside leaves only this callback, which is why the
        // flag is checked again outside.
        qbtest::WhenModal([&](QWidget* window) {
            auto* dialog = dynamic_cast<TAxisIncrement*>(window);
            ASSERT_NE(dialog, nullptr);
            seen = true;
            EXPECT_EQ(dialog->windowTitle().toStdString(), "Period range");
            EXPECT_EQ(dialog->IsDateTime, c.DateTimeSource);
            // Asked for exact steps; a plain value has none and the dialog drops the flag.
            EXPECT_EQ(dialog->Exact, c.DateTimeSource);
            EXPECT_EQ(dialog->Value, c.Period);
            c.Answer(*dialog);
            dialog->BOK->click();
        });
        // Off before the dialog opens, so that being on afterwards is the effect of the accepted
        // dialog.
        editor->BApply->setEnabled(false);
        periods->BChange->click();
        // Without this the test could pass with no dialog shown, since the checks on the dialog
        // live in the callback.
        EXPECT_TRUE(seen);
        EXPECT_EQ(periods->ENum->text().toStdString(), c.Text);
        EXPECT_TRUE(editor->BApply->isEnabled());
        EXPECT_EQ(function->Period(), c.Period);  // not before Apply
        delete editor;
    }
}

TEST_F(FunctionEditorTest, ANegativePeriodIsRefusedByTheFunctionAndTheSeriesKeepsItsValues)
{
    auto* function = new TAddDuvFunction(&chart);
    function->SetPeriod(2);
    output->SetFunction(function);
    output->SetDataSource(source);
    // Taken with the valid period 2 in force, and required to be non-empty so that the later
    // comparison means something.
    const std::vector<double> before = Values(*output);
    ASSERT_FALSE(before.empty());
    TDuvFuncEditor* editor = Host(output);
    TDuvFunctionEditor* periods = PeriodPage(*editor);
    ASSERT_NE(periods, nullptr);
    periods->ENum->setText("-3");
    // Called directly, so the test does not depend on a text set by code counting as an edit.
    periods->EnableApply();
    // The answer has to be queued before the click, since the message appears while Apply is still
    // running.
    ui.Push(TUiAnswer::Press(mrOk));
    editor->BApply->click();
    ASSERT_FALSE(ui.Log().empty());
    EXPECT_EQ(ui.Log().back().Text, "Function Period should be >= 0");
    EXPECT_EQ(function->Period(), 2);
    // The refused -3 must leave the calculated points as they were, not cleared or half refilled.
    EXPECT_EQ(Values(*output), before);
    EXPECT_TRUE(editor->BApply->isEnabled());  // nothing was applied
}

// ---------------------------------------------------------------- the function editor

TEST_F(FunctionEditorTest, TheFunctionClassDecidesThePages)
{
    RegisterDefaultPageFunction(&TUnlistedPageFunction::StaticClass(), &unlistedPageDescription);
    // The gallery list is shared by the whole process. The guard takes the entry out on every way
    // out of the test, including a failed assertion, so other tests do not find an extra function
    // in the list.
    const TScopeGuard unregister([] { RemoveGalleryEntries(false, &TUnlistedPageFunction::StaticClass()); });
    struct Case {
        const char* Name;
        const TClassInfo* Class;  // none: "Copy"
        bool Fed;
        bool SourcePage, Single, ValueList, Chooser, OptionsPage;
        int PeriodPage;  // the options page holds the period editor; -1: its own page may come later
        bool OpensOnOptions;
    };
    // The columns follow the struct: whether the source tab shows, whether it holds the single
    // source box with its value list or the chooser with two lists, whether the options tab shows,
    // and which tab is in front. The two average rows differ only in being fed, and that alone
    // decides which tab opens.
    const Case cases[] = {
        {"moving average", &TSmoothedMovAvgFunction::StaticClass(), true, true, true, true, false, true, 1, true},
        // Fed, it asks for its options: the chooser's page does not take their place.
        {"average of several", &TAverageDuvFunction::StaticClass(), true, true, false, false, true, true, -1, true},
        {"average of several, unfed", &TAverageDuvFunction::StaticClass(), false, true, false, false, true, true, -1, false},
        {"needs no source", &TCustomDuvFunction::StaticClass(), false, false, false, false, true, true, -1, true},
        {"hides the value list", &TOBVFunction::StaticClass(), false, true, true, false, false, true, -1, false},
        {"unregistered page", &TUnlistedPageFunction::StaticClass(), true, true, false, false, true, true, 0, false},
        {"no page", &TCrossPointsFunction::StaticClass(), true, true, false, false, true, false, 0, false},
        {"copy", nullptr, true, true, false, false, true, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row starts from the add function, which none of the rows chooses, so Choose always
        // makes a real change.
        auto* before = new TAddDuvFunction(&chart);
        output->SetFunction(before);
        output->SetDataSource(c.Fed ? source : nullptr);
        TDuvFuncEditor* editor = Host(output);
        Choose(*editor, c.Class);
        EXPECT_EQ(EditorTabShown(*editor, editor->TabSource), c.SourcePage);
        // isHidden reports whether the widget itself was hidden. isVisible would also be false for
        // a panel on the tab behind and would confuse the two.
        EXPECT_EQ(!editor->PanSingle->isHidden(), c.Single);
        // The value list keeps its own flag when its panel is hidden, so both must be asked.
        EXPECT_EQ(!editor->PanSingle->isHidden() && !editor->CBValues->isHidden(), c.ValueList);
        EXPECT_EQ(!editor->Chooser()->isHidden(), c.Chooser);
        EXPECT_EQ(EditorTabShown(*editor, editor->TabOptions), c.OptionsPage);
        // Rows with -1 make no claim about the period editor and skip the check.
        if (c.PeriodPage >= 0) {
            EXPECT_EQ(PeriodPage(*editor) != nullptr, c.PeriodPage == 1);
        }
        EXPECT_EQ(editor->PageControl1->currentWidget(), c.OpensOnOptions ? editor->TabOptions : editor->TabSource);
        if (c.Class) {
            // Another function is attached at once; the rest waits for Apply.
            ASSERT_NE(output->Function(), nullptr);
            // Class objects are compared by address, so a derived class would not pass for the
            // chosen one.
            EXPECT_EQ(&output->Function()->ClassType(), c.Class);
            // A search from the back limited to position 0 tests for a prefix: the new function's
            // name must begin with "DuvFunction", whatever follows.
            EXPECT_EQ(output->Function()->Name().rfind("DuvFunction", 0), 0u) << output->Function()->Name();
            // The options form has to edit the function just attached. One still tagged with the
            // earlier function would write its settings to the wrong object.
            if (editor->OptionsEditor()) {
                EXPECT_EQ(editor->OptionsEditor()->Tag(), output->Function());
            }
        } else {
            // Choosing "Copy" leaves the function in place; it is removed only by Apply.
            EXPECT_EQ(output->Function(), before);
        }
        delete editor;
    }
}

TEST_F(FunctionEditorTest, TheFunctionListHasCopyAndEachFunctionOnceInOrder)
{
    TDuvFuncEditor* editor = Host(output);
    const std::vector<std::string> items = ComboTexts(*editor->CBSources);
    std::vector<std::string> sorted = items;
    // A stable sort keeps entries that compare equal in their places, so the two lists differ only
    // when the editor's order is really wrong.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    EXPECT_EQ(items, sorted);
    EXPECT_EQ(std::count(items.begin(), items.end(), "Copy"), 1);
    EXPECT_EQ(std::count(items.begin(), items.end(), FunctionDescription(TAverageDuvFunction::StaticClass())), 1);
    // No function: "Copy", and nothing to apply yet but the choice itself.
    EXPECT_EQ(editor->CBSources->currentText().toStdString(), "Copy");
    EXPECT_TRUE(editor->BApply->isEnabled());
}

// The counting class is not registered in the gallery, so no list entry matches it. The editor
// must still report that class as selected, and an Apply forced by hand must not swap the function
// for a listed one.
TEST_F(FunctionEditorTest, AFunctionOfAClassTheListLacksStays)
{
    auto* function = new TCountingFunction(&chart);
    TDuvFuncEditor* editor = HostFedBy(function);
    EXPECT_EQ(output->Function(), function);
    EXPECT_EQ(editor->SelectedFunctionClass(), &TCountingFunction::StaticClass());
    EXPECT_FALSE(editor->BApply->isEnabled());
    editor->BApply->setEnabled(true);
    editor->BApply->click();
    EXPECT_EQ(output->Function(), function);
}

TEST_F(FunctionEditorTest, TheGalleryButtonChoosesTheFunction)
{
    struct Case {
        const char* Name;
        bool Chosen;
        const TClassInfo* After;
    };
    const Case cases[] = {
        {"chosen", true, &TAverageDuvFunction::StaticClass()},
        {"cancelled", false, &TAddDuvFunction::StaticClass()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDuvFuncEditor* editor = HostFedBy(new TAddDuvFunction(&chart));
        // Set up before the click, which blocks until the gallery closes.
        qbtest::WhenModal([&](QWidget* window) {
            auto* gallery = dynamic_cast<TDuvGallery*>(window);
            ASSERT_NE(gallery, nullptr);
            if (c.Chosen)
                gallery->BOK->click();  // the functions gallery starts on the average
            else
                gallery->reject();
        });
        editor->SpeedButton1->click();
        // Accepting the gallery may load a new options page, so the timers have to finish before
        // the result is read.
        Settle(*editor);
        ASSERT_NE(output->Function(), nullptr);
        EXPECT_EQ(&output->Function()->ClassType(), c.After);
        // After a cancel both the attached function and the editor's selection are still the add
        // function.
        EXPECT_EQ(editor->SelectedFunctionClass(), c.After);
        delete editor;
    }
}

TEST_F(FunctionEditorTest, ApplySetsTheSources)
{
    // A price series brings several value lists, so a source list other than the default, such as
    // "High", can be picked.
    auto* prices = new TOHLCSeries(&chart);
    prices->SetName("Prices");
    prices->SetParentChart(&chart);
    prices->AddPriceBar(1, 5, 9, 4, 6);
    prices->AddPriceBar(2, 6, 8, 5, 7);
    struct Case {
        const char* Name;
        const TClassInfo* Class;
        std::vector<TComponent*> Before;
        std::function<void(TDuvFuncEditor&)> Act;
        std::vector<TComponent*> After;
        const char* ValueSource;
    };
    // The series is picked first because the entries of the value list belong to the chosen
    // series.
    auto pickValues = [&](TDuvFuncEditor& e, const char* series, const char* values) {
        e.CBSingle->setCurrentIndex(e.CBSingle->findText(series));
        e.CBValues->setCurrentIndex(e.CBValues->findText(values));
    };
    // Clears first so that exactly one row is moved by the following click. The text must be in
    // the list, as the first match is used without a check.
    auto select = [](QListWidget& list, const char* text) {
        list.clearSelection();
        list.findItems(text, Qt::MatchExactly).front()->setSelected(true);
    };
    const Case cases[] = {
        {"single source with a value list", &TSmoothedMovAvgFunction::StaticClass(), {},
         [&](TDuvFuncEditor& e) { pickValues(e, "Prices", "High"); }, {prices}, "High"},
        {"none", &TSmoothedMovAvgFunction::StaticClass(), {source},
         [](TDuvFuncEditor& e) { e.BNone->click(); }, {}, ""},
        {"chosen sources in list order", &TAverageDuvFunction::StaticClass(), {},
         [&](TDuvFuncEditor& e) {
             // Snow is moved first, so it must come first among the sources, although Rainfall
             // stands before it in the chart.
             select(*e.Chooser()->FromList, "Snow");
             e.Chooser()->BRightOne->click();
             select(*e.Chooser()->FromList, "Rainfall");
             e.Chooser()->BRightOne->click();
         },
         {other, source}, ""},
        {"reordered", &TAverageDuvFunction::StaticClass(), {source, other},
         [](TDuvFuncEditor& e) {
             // Row 1 is Snow; moving it up turns Rainfall, Snow into Snow, Rainfall.
             e.Chooser()->ToList->setCurrentRow(1);
             e.Chooser()->BMoveUP->click();
         },
         {other, source}, ""},
        {"nothing chosen", &TAverageDuvFunction::StaticClass(), {source, other},
         [](TDuvFuncEditor& e) { e.Chooser()->BLeftAll->click(); }, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        output->SetFunction(static_cast<TDuvFunction*>(c.Class->Create(&chart)));
        output->SetDataSource(nullptr);
        for (TComponent* s : c.Before) output->AddDataSource(s);
        // Fed rows begin with "Y", so the empty value source expected after the None button shows
        // that Apply cleared it.
        output->MandatoryList()->SetValueSource(c.Before.empty() ? "" : "Y");
        TDuvFuncEditor* editor = Host(output);
        c.Act(*editor);
        ASSERT_TRUE(editor->BApply->isEnabled());
        editor->BApply->click();
        EXPECT_FALSE(editor->BApply->isEnabled());
        EXPECT_EQ(Sources(*output), c.After);
        // The value source is compared only for functions with the single source box; the chooser
        // offers none.
        if (!editor->PanSingle->isHidden()) {
            EXPECT_EQ(output->MandatoryList()->ValueSource(), c.ValueSource);
        }
        delete editor;
    }
}

TEST_F(FunctionEditorTest, CopyRemovesTheFunctionAndMirrorsTheSource)
{
    TDuvFuncEditor* editor = HostFedBy(new TAverageDuvFunction(&chart));
    Choose(*editor, nullptr);
    editor->BApply->click();
    EXPECT_EQ(output->Function(), nullptr);
    EXPECT_EQ(Sources(*output), std::vector<TComponent*>{source});
    // Without a function the output repeats its source point for point, here 10 to 60.
    EXPECT_EQ(Values(*output), Values(*source));
    // A later apply with "Copy" still chosen has no function to write into.
    editor->BApply->setEnabled(true);
    editor->BApply->click();
    EXPECT_EQ(output->Function(), nullptr);
    EXPECT_TRUE(ui.Log().empty());
}

// Style, number, alignment and an added source are four pending changes. Apply has to write them
// as one batch, since a separate update for each would count more than one calculation.
TEST_F(FunctionEditorTest, OneApplyRecalculatesOnce)
{
    auto* function = new TCountingFunction(&chart);
    TDuvFuncEditor* editor = HostFedBy(function);
    TDuvFunctionEditor* periods = PeriodPage(*editor);
    ASSERT_NE(periods, nullptr);
    periods->CBStyle->setCurrentIndex(1);
    periods->ENum->setText("2");
    periods->CBAlign->setCurrentIndex(2);
    editor->Chooser()->FromList->item(0)->setSelected(true);
    editor->Chooser()->BRightOne->click();
    // Cleared after the edits, so the count covers the click alone.
    TCountingFunction::Calculations = 0;
    editor->BApply->click();
    EXPECT_EQ(TCountingFunction::Calculations, 1);
    EXPECT_EQ(function->Period(), 2);
    EXPECT_EQ(function->PeriodAlign(), paLast);
    EXPECT_EQ(output->DataSourceCount(), 2);
}

// ---------------------------------------------------------------- candidates

TEST_F(FunctionEditorTest, TheListsOfferOnlySeriesThatMayFeedTheOutput)
{
    TLineSeries* hidden = AddLine("Hidden", "Internal");
    hidden->HiddenFromLists = true;
    TLineSeries* fed = AddLine("Fed", "Downstream");
    // Downstream takes its values from the output, so offering it as a source would close a
    // circle.
    fed->AddDataSource(output);
    TLineSeries* refused = AddLine("Refused", "Refused");
    struct Refuser {
        TComponent* Refused;
        void ValidSource(TCustomAxisPanel*, TCustomChartSeries*, TComponent* component, bool& valid)
        {
            // Only ever turns the answer to no, and only for the one series; for the others the
            // value passed in stands.
            if (component == Refused) valid = false;
        }
    } refuser{refused};
    // Connected before the editor is hosted, because the lists are filled while it loads.
    chart.OnValidDataSource = TValidDataSourceEvent(&refuser, &Refuser::ValidSource);
    output->SetFunction(new TAverageDuvFunction(&chart));
    output->AddDataSource(source);
    TDuvFuncEditor* editor = Host(output);
    EXPECT_EQ(Rows(*editor->Chooser()->FromList), (std::vector<std::string>{"Snow"}));
    EXPECT_EQ(Rows(*editor->Chooser()->ToList), (std::vector<std::string>{"Rainfall"}));
    // The single source box is not split in two, so it lists the source in use together with the
    // free candidate. The output itself appears in neither place.
    EXPECT_EQ(ComboTexts(*editor->CBSingle), (std::vector<std::string>{"Rainfall", "Snow"}));

    // For a single source the current one is selected with its value list.
    Choose(*editor, &TSmoothedMovAvgFunction::StaticClass());
    editor->CBSingle->setCurrentIndex(editor->CBSingle->findText("Rainfall"));
    editor->BApply->click();
    // A second editor is hosted to check what is read back from the series, not what the first one
    // still shows.
    delete editor;
    output->MandatoryList()->SetValueSource("Y");
    editor = Host(output);
    EXPECT_EQ(editor->CBSingle->currentText().toStdString(), "Rainfall");
    EXPECT_EQ(ComboTexts(*editor->CBValues), (std::vector<std::string>{"Y"}));
    EXPECT_EQ(editor->CBValues->currentText().toStdString(), "Y");
    EXPECT_FALSE(editor->BApply->isEnabled());
}

// The rows run in order on one editor and one chart: the series added by the first row is freed by
// the fourth. Every row first moves all chosen sources back, so a list of chosen sources that is
// full again afterwards must have been read from the output. After the exchange the single box
// follows the chart's order while the chosen list keeps the order of the sources.
TEST_F(FunctionEditorTest, TheListsFollowTheChart)
{
    output->SetFunction(new TAverageDuvFunction(&chart));
    output->AddDataSource(source);
    output->AddDataSource(other);
    TDuvFuncEditor* editor = Host(output);
    struct Case {
        const char* Name;
        std::function<void()> Act;
        std::vector<std::string> Available, Chosen, Single;
        bool ApplyAfter;
    };
    // Captured by reference, since the first row assigns it and a later row frees it.
    TLineSeries* late = nullptr;
    const Case cases[] = {
        {"added", [&] { late = AddLine("Late", "Hail"); }, {"Hail"}, {"Rainfall", "Snow"}, {"Rainfall", "Snow", "Hail"},
         true},
        {"exchanged", [&] { chart.ExchangeSeries(0, 1); }, {"Hail"}, {"Rainfall", "Snow"}, {"Snow", "Rainfall", "Hail"},
         true},
        // A freed series is offered no more, nor kept as a chosen source.
        {"a source removed", [&] { other->Free(); }, {"Hail"}, {"Rainfall"}, {"Rainfall", "Hail"}, true},
        {"a candidate removed", [&] { late->Free(); }, {}, {"Rainfall"}, {"Rainfall"}, true},
        // Events about the edited series leave the lists as the user left them.
        {"the output leaves", [&] { output->SetParentChart(nullptr); }, {"Rainfall"}, {}, {"Rainfall"}, false},
        {"the output comes back", [&] { output->SetParentChart(&chart); }, {"Rainfall"}, {}, {"Rainfall"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A choice not yet applied is given up for the chart's new state.
        editor->Chooser()->BLeftAll->click();
        // Switched on for every row, so where it is expected to be off the event itself must have
        // done that.
        editor->BApply->setEnabled(true);
        c.Act();
        EXPECT_EQ(Rows(*editor->Chooser()->FromList), c.Available);
        EXPECT_EQ(Rows(*editor->Chooser()->ToList), c.Chosen);
        EXPECT_EQ(ComboTexts(*editor->CBSingle), c.Single);
        EXPECT_EQ(editor->BApply->isEnabled(), c.ApplyAfter);
    }
}

// ---------------------------------------------------------------- leaving

TEST_F(FunctionEditorTest, LeavingWithPendingChangesAsks)
{
    // Allowed is the answer of the close query. It also tells the state of the button: a cancel
    // keeps the change pending, while yes applies it and leaves nothing to do.
    struct Case {
        const char* Name;
        int Pressed;
        bool Allowed;
        std::vector<TComponent*> Sources;
    };
    const Case cases[] = {
        {"cancel keeps the page", mrCancel, false, {source}},
        {"yes applies", mrYes, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDuvFuncEditor* editor = HostFedBy(new TAverageDuvFunction(&chart));
        editor->Chooser()->BLeftAll->click();
        ASSERT_TRUE(editor->BApply->isEnabled());
        // Queued before the query, which asks its question and waits for the answer inside the
        // call.
        ui.Push(TUiAnswer::Press(c.Pressed));
        EXPECT_EQ(editor->FormCloseQuery(), c.Allowed);
        ASSERT_FALSE(ui.Log().empty());
        EXPECT_EQ(ui.Log().back().Text, "Apply Changes ?");
        EXPECT_EQ(editor->BApply->isEnabled(), !c.Allowed);
        // Moving the sources out of the list touches the output only if the user says yes; after a
        // cancel Rainfall still feeds it.
        EXPECT_EQ(Sources(*output), c.Sources);
        delete editor;
    }
}

}  // namespace

// A number longer than its box (a gauge's value of fifteen digits) reads from its first digits.
TEST(ShownNumbers, ALongNumberShowsItsStart)
{
    QLineEdit box;
    // Too narrow for the whole number. A line edit scrolls to keep its cursor in view, so a cursor
    // left at the end would show the last digits and hide the leading ones.
    box.resize(60, 22);
    ShowNumber(&box, 1.7259550187737);
    EXPECT_EQ(box.text().toStdString(), FloatToStr(1.7259550187737));
    EXPECT_EQ(box.cursorPosition(), 0);
}
