// The editors of the axis breaks, the data table and the arrow: the break list and its start and
// end boxes (numbers, or dates on a date axis), the table's placement, legend and pages, and the
// arrow's points, sizes and turn.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvSymbolEditor.h"
#include "chart/engine/ChartLegend.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvArrowTool.h"
#include "chart/tools/DuvAxisBreaks.h"
#include "chart/tools/DuvDataTableTool.h"
#include "chart/tools/DuvLegendScrollBar.h"
#include "chart/tools/DuvScrollPagerTool.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvToolsAxisScroll.h"
#include "chart/tools/DuvToolsGridBand.h"
#include "chart/tools/DuvToolsScrollBar.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvArrowToolEditor.h"
#include "chart/tools/widgets/DuvAxisBreaksEditor.h"
#include "chart/tools/widgets/DuvDataTableEditor.h"
#include "platform/core/DateTime.h"
#include "platform/ui/ScriptedUiServices.h"

using namespace toolstest;

namespace {

// ------------------------------------------------------------------ the axis breaks editor

class AxisBreaksEditor : public testing::Test {
protected:
    // Runs after the members are built and gives each tool the bottom axis of its own chart, so
    // that the edited and the coded chart start alike.
    AxisBreaksEditor()
    {
        for (TToolOnChart* on : {&edited, &coded})
            on->Tool<TAxisBreaksTool>().SetAxis(on->chart.BottomAxis());
    }
    TAxisBreaksEditor& Form(TEmbeddedToolEditor& e) { return e.As<TAxisBreaksEditor>(); }
    // Looks the break up again at each call, so it stays right after a Clear or a delete. The
    // result is dereferenced unchecked: the index has to exist.
    TAxisBreak& Break(int index) { return *tool.Breaks()->Break(index); }

    // Nothing the user types here may raise a box: the script holds no answer.
    TScriptedUiServices ui;
    // Declared after the script it refers to, so it is destroyed first and never outlives it.
    const TScopedUiServices install{ui};
    TToolOnChart edited{TAxisBreaksTool::StaticClass()};
    // The twin of the edited chart: what a test does there through the editor is done here by
    // calls in code, and the two can then be compared.
    TToolOnChart coded{TAxisBreaksTool::StaticClass()};
    // A reference into the edited chart's tool, so it has to be declared after that member.
    TAxisBreaksTool& tool = edited.Tool<TAxisBreaksTool>();
};

TEST_F(AxisBreaksEditor, AnEmptyToolShowsNothingToEditUntilABreakIsAdded)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    EXPECT_EQ(e.form->windowTitle(), "AxisBreaksEditor");
    EXPECT_EQ(editor.LBreaks->count(), 0);
    // With no break selected there is nothing the boxes could write to or the button could delete,
    // so all three are off.
    for (QWidget* control : std::initializer_list<QWidget*>{editor.EStart, editor.EEnd, editor.SBDelete})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(editor.EStart->text(), "");
    // This button adds a break from 0 to 0. Its line becomes the current one, and that selection
    // is what fills the two boxes and enables them and the delete button.
    editor.SpeedButton1->click();
    ASSERT_EQ(tool.Breaks()->Count(), 1);
    EXPECT_EQ(Break(0).StartValue(), 0);
    EXPECT_EQ(Break(0).EndValue(), 0);
    ASSERT_EQ(editor.LBreaks->count(), 1);
    // A line in the list carries the start value of its break as text, and its check mark carries
    // the enabled state.
    EXPECT_EQ(editor.LBreaks->item(0)->text(), "0");
    EXPECT_EQ(editor.LBreaks->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(editor.LBreaks->currentRow(), 0);
    EXPECT_EQ(editor.EStart->text(), "0");
    EXPECT_EQ(editor.EEnd->text(), "0");
    EXPECT_TRUE(editor.EStart->isEnabled());
    EXPECT_TRUE(editor.SBDelete->isEnabled());
}

TEST_F(AxisBreaksEditor, AStartAboveTheEndOrAnEndBelowTheStartMovesTheOtherAlong)
{
    // Both rules compare strictly: a start of 11 pushes an end of 10, but 10 against 10 leaves it
    // alone. A break of no length is therefore allowed, which is also what a newly added one is.
    EXPECT_TRUE(TAxisBreaksEditor::StartPushesEnd(11, 10));
    EXPECT_FALSE(TAxisBreaksEditor::StartPushesEnd(10, 10));
    EXPECT_TRUE(TAxisBreaksEditor::EndPushesStart(4, 5));
    EXPECT_FALSE(TAxisBreaksEditor::EndPushesStart(5, 5));
    struct Case {
        const char* Box;
        const char* Text;
        double Start, End;
        const char* StartText;
        const char* EndText;
    };
    // Each row starts from a break of 5 to 10. Typing 15 as the start passes the end, so both
    // become 15 and the other box is rewritten as well; typing 12.5 as the end stays above 5 and
    // moves nothing else. Text that is no number stays in its box while the break keeps its value.
    const Case cases[] = {
        {"EStart", "15", 15, 15, "15", "15"},  // above the end: both
        {"EStart", "7", 7, 10, "7", "10"},     // within: the start alone
        {"EEnd", "2", 2, 2, "2", "2"},         // below the start: both
        {"EEnd", "12.5", 5, 12.5, "5", "12.5"},
        {"EStart", "abc", 5, 10, "abc", "10"},  // no number: the value stays
        {"EEnd", "", 5, 10, "5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Box) + " " + c.Text);
        // The break is put back before the form is built, so the form opens on 5 to 10 and no row
        // sees what the one before it typed.
        tool.Breaks()->Clear();
        tool.Breaks()->AddBreak(5, 10);
        TEmbeddedToolEditor e(edited.tool);
        // Setting the text counts as typing: the break has to follow at once, with no Enter key
        // and no change of focus.
        e.Control<QLineEdit>(c.Box)->setText(c.Text);
        EXPECT_EQ(Break(0).StartValue(), c.Start);
        EXPECT_EQ(Break(0).EndValue(), c.End);
        EXPECT_EQ(Form(e).EStart->text(), c.StartText);
        EXPECT_EQ(Form(e).EEnd->text(), c.EndText);
    }
    // Even the rows with "abc" and with an empty box must leave the log of the scripted services
    // empty.
    EXPECT_EQ(ui.Log().size(), 0u);
}

TEST_F(AxisBreaksEditor, DeletingSelectsTheLineBeforeTheDeletedOne)
{
    EXPECT_EQ(TAxisBreaksEditor::LineAfterDelete(2, 2), 1);
    EXPECT_EQ(TAxisBreaksEditor::LineAfterDelete(0, 2), 0);
    EXPECT_EQ(TAxisBreaksEditor::LineAfterDelete(0, 0), -1);
    // Three breaks, 10 to 15, 20 to 25 and 30 to 35, so the text in the boxes tells which one is
    // selected.
    for (double at : {10, 20, 30}) tool.Breaks()->AddBreak(at, at + 5);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    editor.LBreaks->setCurrentRow(2);
    editor.SBDelete->click();
    ASSERT_EQ(tool.Breaks()->Count(), 2);
    EXPECT_EQ(editor.LBreaks->currentRow(), 1);
    EXPECT_EQ(editor.EStart->text(), "20");
    EXPECT_EQ(editor.EEnd->text(), "25");
    // Deleting the first line moves the break at 20 up to index 0. The row number stays the same,
    // but the boxes must be filled from the break that is there now.
    editor.LBreaks->setCurrentRow(0);
    editor.SBDelete->click();
    ASSERT_EQ(tool.Breaks()->Count(), 1);
    EXPECT_EQ(Break(0).StartValue(), 20);
    EXPECT_EQ(editor.LBreaks->currentRow(), 0);
    EXPECT_EQ(editor.EStart->text(), "20");
    // Removing the only break left brings the form back to its empty state, with the boxes blank
    // and disabled.
    editor.SBDelete->click();
    EXPECT_EQ(editor.LBreaks->count(), 0);
    EXPECT_FALSE(editor.EStart->isEnabled());
    EXPECT_EQ(editor.EStart->text(), "");
}

TEST_F(AxisBreaksEditor, CheckMarksEnableTheBreaksAndTheGapBarWritesTheGap)
{
    tool.Breaks()->AddBreak(1, 2);
    tool.Breaks()->AddBreak(3, 4);
    // Switched off before the form is built, so the unchecked mark below shows that the list reads
    // the state when it opens.
    Break(1).SetEnabled(false);
    coded.Tool<TAxisBreaksTool>().Breaks()->AddBreak(1, 2);
    coded.Tool<TAxisBreaksTool>().Breaks()->AddBreak(3, 4);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    EXPECT_EQ(editor.LBreaks->item(1)->checkState(), Qt::Unchecked);
    // The two marks are changed in opposite directions, so a mark that wrote to the wrong break or
    // only ever switched on would show.
    editor.LBreaks->item(1)->setCheckState(Qt::Checked);
    editor.LBreaks->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(Break(1).Enabled());
    EXPECT_FALSE(Break(0).Enabled());
    // The edited chart now has its first break off and its second on. The twin's breaks were both
    // on from the start, so this one call brings it level before both charts go into the
    // comparison.
    coded.Tool<TAxisBreaksTool>().Breaks()->Break(0)->SetEnabled(false);
    ExpectControlsWrite(e, edited, coded, {{"TrackBar1", SlideTo(40), "GapSize", 40}});
}

TEST_F(AxisBreaksEditor, TheBorderAndPatternButtonsEditTheMarksPenAndBrush)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    // Compared by address: the button has to work on the tool's own pen, not on a copy whose
    // changes would be lost.
    EXPECT_EQ(editor.BPen->LinkedPen(), &tool.Pen());
    // From here on this local name hides the fixture's chart of the same name; the form above was
    // built from the member.
    TPersistent* edited = nullptr;
    // The click below opens a modal dialog and does not return until it closes, so this has to be
    // queued first. It runs in the dialog's own event loop, notes the object being edited and
    // cancels. If no such dialog appears the pointer stays null and the last check fails.
    QTimer::singleShot(0, [&edited] {
        if (auto* dialog = ShownWindow<TBrushDialog>()) {
            edited = dialog->Tag();
            dialog->SetModalResult(mrCancel);
        }
    });
    editor.BBrush->click();
    EXPECT_EQ(edited, &tool.Brush());
}

TEST_F(AxisBreaksEditor, OnADateAxisTheBoxesShowDatesAndAHalfTypedDateKeepsTheValue)
{
    // X values marked as dates are what make the bottom axis a date axis. This has to be in place
    // before the form is built, as the boxes are filled then.
    auto* series = new TLineSeries(&edited.chart);
    series->SetParentChart(&edited.chart);
    series->XValues()->SetDateTime(true);
    const TDateTime first = EncodeDate(2024, 3, 1), second = EncodeDate(2024, 3, 20);
    tool.Breaks()->AddBreak(first, second);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    // The expected text comes from DateToStr itself, so the test does not hang on one date format.
    EXPECT_EQ(editor.EStart->text().toStdString(), DateToStr(first));
    EXPECT_EQ(editor.EEnd->text().toStdString(), DateToStr(second));
    // Typing a date a key at a time: no box at each key; the value changes only when the text
    // reads as a date (a start beyond the end takes the end along).
    const std::string typed = DateToStr(EncodeDate(2024, 3, 25));
    // The test's own record of what the break should hold, carried from one key to the next.
    TDateTime start = first, end = second;
    // Grows the text from its first character to the whole date, as typing would.
    for (std::size_t n = 1; n <= typed.size(); ++n) {
        const std::string text = typed.substr(0, n);
        editor.EStart->setText(QString::fromStdString(text));
        TDateTime read = 0;
        // Which beginnings of the text already read as a date depends on the format, so the test
        // asks the same question for each of them instead of listing them.
        if (TryStrToDateTime(text, read)) {
            // An end that was pushed does not come back: if a half-typed text happens to read as a
            // later date, the end stays there. This is why the check after the loop names only the
            // start.
            if (read > end) end = read;
            start = read;
        }
        EXPECT_EQ(Break(0).StartValue(), start) << text;
        EXPECT_EQ(Break(0).EndValue(), end) << text;
    }
    EXPECT_EQ(Break(0).StartValue(), EncodeDate(2024, 3, 25));
    EXPECT_EQ(ui.Log().size(), 0u) << "no conversion error is raised while typing";
}

// ------------------------------------------------------------------ the data table editor

class DataTableEditor : public testing::Test {
protected:
    TDataTableEditor& Form(TEmbeddedToolEditor& e) { return e.As<TDataTableEditor>(); }

    TToolOnChart edited{TDataTableTool::StaticClass()};
    TToolOnChart coded{TDataTableTool::StaticClass()};
    TDataTableTool& tool = edited.Tool<TDataTableTool>();
};

TEST_F(DataTableEditor, SwitchingAutomaticOffEnablesTheBoxesAtTheLastPlace)
{
    // The automatic placement keeps the place it computed in Left and Top.
    auto* series = new TLineSeries(&edited.chart);
    series->SetParentChart(&edited.chart);
    series->AddXYArrays(std::vector<double>{1, 2, 3}, std::vector<double>{4, 5, 6});
    // The paint runs the automatic placement. It needs a series with points, added above, to have
    // a table to place.
    edited.chart.DrawToCanvas(nullptr, edited.chart.GetPanelRect());
    const int left = tool.Left(), top = tool.Top();
    // If both were still 0, the checks on the boxes below would also pass for boxes that never
    // took the table's place over.
    ASSERT_NE(left + top, 0) << "the table was placed";
    // Throws away the repaints caused by setting up, so the count taken after the form opens
    // belongs to the opening alone.
    edited.TakeRepaints();
    const std::vector<std::string> before = PublishedValues(tool);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    EXPECT_EQ(e.form->windowTitle(), "DataTable editor");
    // Filling the controls must not write back: opening the editor changes no published property
    // and asks for no repaint.
    EXPECT_EQ(ChangedValues(before, PublishedValues(tool)), std::vector<std::string>{});
    EXPECT_EQ(edited.TakeRepaints(), 0);
    EXPECT_TRUE(editor.Built().Get<QCheckBox>("CBAutoPos")->isChecked());
    EXPECT_FALSE(editor.Built().Get<QSpinBox>("UDLeft")->isEnabled());
    EXPECT_FALSE(editor.Built().Get<QSpinBox>("UDTop")->isEnabled());
    // Switching the automatic placement off must leave the table where it was, so the boxes open
    // at the computed place and Left keeps its value.
    editor.Built().Get<QCheckBox>("CBAutoPos")->click();
    EXPECT_FALSE(tool.AutoPosition());
    EXPECT_TRUE(editor.Built().Get<QSpinBox>("UDLeft")->isEnabled());
    EXPECT_TRUE(editor.Built().Get<QSpinBox>("UDTop")->isEnabled());
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDLeft")->value(), left);
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDTop")->value(), top);
    EXPECT_EQ(tool.Left(), left);
}

TEST_F(DataTableEditor, EachControlWritesItsProperty)
{
    TEmbeddedToolEditor editor(edited.tool);
    // CBAutoPos stands before the two place boxes because they are disabled while the automatic
    // placement is on. The value expected for Legend.Visible is the opposite of the one read here,
    // before any control is touched.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"CBInverted", Click(), "Inverted", true},
                            {"CBAutoPos", Click(), "AutoPosition", false},
                            {"UDLeft", SpinTo(20), "Left", 20},
                            {"UDTop", SpinTo(-5), "Top", -5},
                            {"CBLegVisible", Click(), "Legend.Visible", !tool.Legend().Visible()},
                            {"CBFontColor", Click(), "Legend.FontSeriesColor", true},
                            {"CBOtherSide", Click(), "Legend.OtherSide", true},
                        });
}

TEST_F(DataTableEditor, ThePagesEditTheTablesSymbolFontsAndPens)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    ASSERT_NE(editor.SymbolEditor(), nullptr);
    // The checks here compare addresses: each embedded editor has to hold the tool's own object,
    // so that a change made in it reaches the table directly.
    EXPECT_EQ(editor.SymbolEditor()->Symbol(), &tool.Legend().Symbol());
    ASSERT_NE(editor.FontEditor(), nullptr);
    EXPECT_EQ(editor.FontEditor()->Tag(), &tool.Font());
    ASSERT_NE(editor.LegendFontEditor(), nullptr);
    EXPECT_EQ(editor.LegendFontEditor()->Tag(), tool.Legend().Font());
    // The rows page gets its editor only when it is first shown, so code that asks for it earlier
    // has to expect null.
    EXPECT_EQ(editor.RowsEditor(), nullptr);
    editor.PageControl1->setCurrentWidget(editor.TabRows);
    ASSERT_NE(editor.RowsEditor(), nullptr);
    EXPECT_EQ(editor.RowsEditor()->Tag(), &tool.RowPen());
    editor.PageControl1->setCurrentWidget(editor.TabColumns);
    ASSERT_NE(editor.ColumnsEditor(), nullptr);
    EXPECT_EQ(editor.ColumnsEditor()->Tag(), &tool.ColumnPen());
    EXPECT_EQ(editor.PageControl1->indexOf(editor.TabFormat), 0);
    EXPECT_EQ(editor.PageLegend->currentWidget(), editor.TabLegendFormat);
}

TEST_F(DataTableEditor, AChangeOnEachPageReachesItsObjectAndTheChart)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = Form(e);
    using TOpen = QWidget* (*)(TDataTableEditor&);
    const struct {
        const char* Page;
        // Has to show the page first, because the editors for rows and columns do not exist before
        // that.
        TOpen Control;  // shows the page, then its control
        TControlAction Act;
        // The full difference expected from the action: the new value, then the old one with a
        // minus sign. Another property changing along with it would make the lists unequal.
        std::vector<std::string> Changed;
        void (*Code)(TDataTableTool&);
    } cases[] = {
        {"Legend / Symbol",
         [](TDataTableEditor& f) -> QWidget* {
             f.PageControl1->setCurrentWidget(f.TabLegend);
             f.PageLegend->setCurrentWidget(f.TabSymbol);
             return f.SymbolEditor()->Built().Get<QCheckBox>("CBContinuous");
         },
         Click(), {"Legend.Symbol.Continuous=True", "-Legend.Symbol.Continuous=False"}, [](TDataTableTool& t) { t.Legend().Symbol().SetContinuous(true); }},
        {"Legend / Text",
         [](TDataTableEditor& f) -> QWidget* {
             f.PageLegend->setCurrentWidget(f.TabLegendText);
             return f.LegendFontEditor()->CBBold;
         },
         Click(), {"Legend.Font.Style=1", "-Legend.Font.Style=0"},
         [](TDataTableTool& t) { t.Legend().Font()->SetStyle(TFontStyles{fsBold}); }},
        {"Text",
         [](TDataTableEditor& f) -> QWidget* {
             f.PageControl1->setCurrentWidget(f.TabText);
             return f.FontEditor()->CBItalic;
         },
         Click(), {"Font.Style=2", "-Font.Style=0"}, [](TDataTableTool& t) { t.Font().SetStyle(TFontStyles{fsItalic}); }},
        {"Rows",
         [](TDataTableEditor& f) -> QWidget* {
             f.PageControl1->setCurrentWidget(f.TabRows);
             return f.RowsEditor()->TBSize;
         },
         SlideTo(3), {"RowPen.Width=3", "-RowPen.Width=1"}, [](TDataTableTool& t) { t.RowPen().SetWidth(3); }},
        {"Columns",
         [](TDataTableEditor& f) -> QWidget* {
             f.PageControl1->setCurrentWidget(f.TabColumns);
             return f.ColumnsEditor()->TBSize;
         },
         SlideTo(2), {"ColumnPen.Width=2", "-ColumnPen.Width=1"}, [](TDataTableTool& t) { t.ColumnPen().SetWidth(2); }},
    };
    edited.TakeRepaints();
    // The rows share one form and run in order. "Legend / Text" switches only the inner tabs and
    // leaves the outer one on the legend page that the first row opened.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Page);
        // Fetched before the values are read, so that the difference below holds what the action
        // did and not what showing the page did.
        QWidget* control = c.Control(editor);
        ASSERT_NE(control, nullptr);
        const std::vector<std::string> before = PublishedValues(tool);
        c.Act(control);
        EXPECT_EQ(ChangedValues(before, PublishedValues(tool)), c.Changed);
        EXPECT_GT(edited.TakeRepaints(), 0) << "the chart shows the change";
        // Makes the same change on the twin in code; the changes pile up on both charts until the
        // comparison after the loop.
        c.Code(coded.Tool<TDataTableTool>());
    }
    // Compared in both forms that Saved writes, with its second argument true and with it left
    // out.
    EXPECT_EQ(Saved(edited.chart, true), Saved(coded.chart, true));
    EXPECT_EQ(Saved(edited.chart), Saved(coded.chart));
}

// ------------------------------------------------------------------ the arrow editor

class ArrowEditor : public testing::Test {
protected:
    TToolOnChart edited{TArrowTool::StaticClass()};
    TToolOnChart coded{TArrowTool::StaticClass()};
    TArrowTool& tool = edited.Tool<TArrowTool>();
};

TEST_F(ArrowEditor, TheAngleAndBodyBarsShowTheValuesRoundedHalvesToEven)
{
    struct Case {
        double Value;
        int Shown;
    };
    // The first two rows together tell the rounding apart: halves rounded up would give 23 and 24,
    // halves cut off 22 and 23, but halves to even give 22 and 24. The other two lie on either
    // side of a half and round the usual way.
    for (const Case& c : {Case{22.5, 22}, Case{23.5, 24}, Case{22.4, 22}, Case{22.6, 23}}) {
        SCOPED_TRACE(c.Value);
        tool.SetAngle(c.Value);
        tool.SetPercent(c.Value);
        // A new form for each row, as the bars take their position from the tool when the form is
        // built.
        TEmbeddedToolEditor e(edited.tool);
        EXPECT_EQ(e.Control<QSlider>("TBAngle")->value(), c.Shown);
        EXPECT_EQ(e.Control<QSlider>("TBPercent")->value(), c.Shown);
        // A bar holds whole numbers only, so writing its position back on opening would turn 22.5
        // into 22.
        EXPECT_EQ(tool.Angle(), c.Value) << "showing keeps the value";
    }
}

TEST_F(ArrowEditor, EachControlWritesItsProperty)
{
    TEmbeddedToolEditor editor(edited.tool);
    EXPECT_EQ(editor.As<TArrowToolEditor>().PageControl1->currentWidget(), editor.As<TArrowToolEditor>().TabPosition);
    // One click is expected to turn Filled and RotateGradient off, so a new arrow has both on,
    // while Draw2D starts off. The negative values for FromPoint.Y and Z check that those controls
    // reach below zero.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"UDFromX", SpinTo(10), "FromPoint.X", 10},
                            {"UDFromY", SpinTo(-20), "FromPoint.Y", -20},
                            {"UDToX", SpinTo(300), "ToPoint.X", 300},
                            {"UDToY", SpinTo(150), "ToPoint.Y", 150},
                            {"TBWidth", SlideTo(40), "Width", 40},
                            {"TBHeight", SlideTo(35), "Height", 35},
                            {"TBPercent", SlideTo(60), "Percent", 60},
                            {"TBAngle", SlideTo(90), "Angle", 90},
                            {"TBZ", SlideTo(-30), "Z", -30},
                            {"TBTransp", SlideTo(45), "Transparency", 45},
                            {"CBDraw2D", Click(), "Draw2D", true},
                            {"CBFilled", Click(), "Filled", false},
                            {"CBRotateGradient", Click(), "RotateGradient", false},
                        });
}

TEST_F(ArrowEditor, TheBorderAndPatternPagesEditThePenAndBrush)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TArrowToolEditor>();
    // The border page builds its editor when it is first shown, like the rows page of the data
    // table.
    EXPECT_EQ(editor.BorderEditor(), nullptr);
    editor.PageControl1->setCurrentWidget(editor.TabBorder);
    ASSERT_NE(editor.BorderEditor(), nullptr);
    EXPECT_EQ(editor.BorderEditor()->Tag(), &tool.Pen());
    editor.PageControl1->setCurrentWidget(editor.TabPattern);
    ASSERT_NE(editor.PatternEditor(), nullptr);
    EXPECT_EQ(editor.PatternEditor()->Tag(), &tool.Brush());
}

// ------------------------------------------------------------------ all of them

TEST(ScrollAndChartToolEditorPages, EveryPageFitsItsControls)
{
    const struct {
        // A pointer to the function that returns the class, called in the loop when the tool is
        // created.
        const TClassInfo& (*Tool)();
        QSize Size;
        const char* Shot;
    } cases[] = {
        {&TLegendScrollBar::StaticClass, {528, 328}, "scroll-bar"},
        {&TAxisScrollBarTool::StaticClass, {528, 403}, "axis-scroll-bar"},
        {&TAxisScrollTool::StaticClass, {300, 143}, "axis-scroll"},
        {&TGridBandTool::StaticClass, {340, 373}, "grid-band"},
        {&TSubChartTool::StaticClass, {460, 300}, "sub-chart"},
        {&TScrollPagerTool::StaticClass, {470, 359}, "scroll-pager"},
        {&TAxisBreaksTool::StaticClass, {320, 273}, "axis-breaks"},
        {&TDataTableTool::StaticClass, {340, 250}, "data-table"},
        {&TArrowTool::StaticClass, {360, 230}, "arrow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shot);
        // A new chart and tool for each row, so nothing set for one editor carries over to the
        // next.
        TToolOnChart on(c.Tool());
        // The cast gives null for the other tools, so this touches the sub-chart tool alone; the
        // next line does the same for the breaks.
        if (auto* sub = dynamic_cast<TSubChartTool*>(on.tool)) sub->Charts()->AddChart("Inner1");
        // Without a break the boxes would be blank and disabled; with one, the page is checked
        // with its controls filled.
        if (auto* breaks = dynamic_cast<TAxisBreaksTool*>(on.tool)) breaks->Breaks()->AddBreak(1, 2);
        TEmbeddedToolEditor editor(on.tool, c.Size);
        ExpectPagesFit(editor, c.Shot);
    }
}

}  // namespace
