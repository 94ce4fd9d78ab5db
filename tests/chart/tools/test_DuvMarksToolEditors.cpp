// The editors of the drag marks and mark tips tools: "(all)" stands for every series, the reset
// button puts back the marks of the chosen series or of all of them, the tip's controls write
// their properties as code would, its style list is the series editor's, its delays step by 50
// up to 32000, and its shape is edited without the text the tool writes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvToolsMarks.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/widgets/DuvDragMarksEdit.h"
#include "chart/tools/widgets/DuvMarksTipToolEdit.h"
#include "platform/core/StringList.h"
#include "platform/ui/HintSettings.h"
#include "support/WindowChecks.h"

using namespace toolstest;

namespace {

// A chart with two series whose first two marks were moved by the user.
class DragMarksEditor : public testing::Test {
protected:
    // Both series get stored positions for marks 0 and 1, at (0, 20) and (10, 20) and each 30 by
    // 12, so every test starts with something to reset in either series.
    DragMarksEditor()
    {
        // The casts give the braced list one element type; a range-for cannot deduce it from a
        // TLineSeries* next to a TBarSeries*.
        for (TChartSeries* series : {static_cast<TChartSeries*>(line), static_cast<TChartSeries*>(bar)}) {
            series->SetParentChart(&edited.chart);
            for (int i = 0; i < 2; ++i) {
                TSeriesMarkPosition moved;
                moved.LeftTop = {10 * i, 20};
                moved.Width = 30;
                moved.Height = 12;
                series->Marks().Positions().StorePosition(i, moved);
            }
        }
        // The series list shows these titles, so they are set before a test builds its editor.
        line->SetTitle("Line");
        bar->SetTitle("Bars");
    }
    // One custom position is enough for true; false means that no mark of the series is custom any
    // more.
    bool Moved(TChartSeries* series) const { return series->Marks().Positions().AnyCustomPosition(); }

    // The order of these members matters: C++ initialises them as declared, and both series and
    // the tool reference are taken from edited.
    TToolOnChart edited{TDragMarksTool::StaticClass()};
    TLineSeries* line = new TLineSeries(&edited.chart);
    TBarSeries* bar = new TBarSeries(&edited.chart);
    TDragMarksTool& tool = edited.Tool<TDragMarksTool>();
};

TEST_F(DragMarksEditor, AllStandsForEverySeriesAndIsShownForAToolWithoutOne)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TDragMarksToolEditor>();
    // The entry "(all)" takes index 0, so the series on the chart follow from index 1: Line is 1
    // and Bars is 2.
    EXPECT_EQ(ComboItems(editor.CBSeries), QStringList({"(all)", "Line", "Bars"}));
    EXPECT_EQ(editor.CBSeries->currentIndex(), 0);
    editor.CBSeries->setCurrentIndex(2);
    EXPECT_EQ(tool.Series(), bar);
    // Going back to the first entry must clear the series chosen a moment ago, not merely leave
    // the tool as it was.
    editor.CBSeries->setCurrentIndex(0);
    EXPECT_EQ(tool.Series(), nullptr);
}

TEST_F(DragMarksEditor, ResetPositionsPutsBackTheMarksOfTheChosenSeriesOrOfAll)
{
    // Without these two checks the later EXPECT_FALSE could pass on marks that were never moved.
    ASSERT_TRUE(Moved(line));
    ASSERT_TRUE(Moved(bar));
    // The series is set before the editor is built, so the reset below depends on the editor
    // taking its choice from the tool.
    tool.SetSeries(bar);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TDragMarksToolEditor>();
    // Earlier repaints are taken off the count here, so the check after the click sees only those
    // of the reset.
    edited.TakeRepaints();
    editor.Button1->click();
    EXPECT_TRUE(Moved(line));
    EXPECT_FALSE(Moved(bar));
    EXPECT_GE(edited.TakeRepaints(), 1);
    // Bars was just reset, so one of its marks is made custom again; otherwise the reset of all
    // would have only Line to prove itself on.
    bar->Marks().Positions().PositionAt(1)->Custom = true;
    editor.CBSeries->setCurrentIndex(0);
    editor.Button1->click();
    EXPECT_FALSE(Moved(line));
    EXPECT_FALSE(Moved(bar));
}

class MarksTipEditor : public testing::Test {
protected:
    MarksTipEditor()
    {
        // The tool's own delays, not the application's.
        for (TToolOnChart* on : {&edited, &coded}) on->Tool<TMarksTipTool>().SetSystemHints(false);
        // The setup may have asked for repaints; they are dropped so that a test can expect
        // exactly 0 afterwards.
        edited.TakeRepaints();
    }

    // Two charts with the same tool: edited is worked through the editor's controls, coded is the
    // one to compare it with.
    TToolOnChart edited{TMarksTipTool::StaticClass()};
    TToolOnChart coded{TMarksTipTool::StaticClass()};
    TMarksTipTool& tool = edited.Tool<TMarksTipTool>();
};

TEST_F(MarksTipEditor, EachControlWritesItsPropertyWithoutRepainting)
{
    TEmbeddedToolEditor editor(edited.tool);
    EXPECT_EQ(ComboItems(editor.As<TMarksTipToolEdit>().CBSeries).front(), "(all)");
    // The steps run on one tool, and RBMove comes after RBClick so that its click switches the
    // action back from mtmClick instead of pressing a radio button that is already checked.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"CBMarkStyle", Choose(2), "Style", "smsLabel"},
                            {"RBClick", Click(), "MouseAction", "mtmClick"},
                            {"UDDelay", SpinTo(750), "MouseDelay", 750},
                            {"UDHideDelay", SpinTo(4000), "HideDelay", 4000},
                            {"RBMove", Click(), "MouseAction", "mtmMove"},
                        });
    EXPECT_EQ(edited.TakeRepaints(), 0);
}

TEST_F(MarksTipEditor, SystemHintsMakeTheDelaysTheApplicationsHintPauses)
{
    // The hint settings are shared by the whole application, so a copy is kept and put back at the
    // end; a pause of 3050 would otherwise leak into later tests.
    const THintSettings saved = ApplicationHints();
    {
        // The inner block destroys the editor before the settings are restored, so no control is
        // alive to act on them.
        TEmbeddedToolEditor e(edited.tool);
        auto* system = e.Control<QAbstractButton>("CBSystem");
        auto* hide = e.Control<QSpinBox>("UDHideDelay");
        system->click();
        EXPECT_TRUE(tool.SystemHints());
        EXPECT_EQ(hide->value(), ApplicationHints().HintHidePause) << "the field shows the pause it now edits";
        hide->setValue(3050);
        EXPECT_EQ(ApplicationHints().HintHidePause, 3050);
    }
    ApplicationHints() = saved;
}

TEST_F(MarksTipEditor, TheStyleListIsTheSeriesEditorsMarksStyles)
{
    // A style is set before the editor opens, so the index checked at the end has to come from the
    // tool.
    tool.SetStyle(smsPercentTotal);
    TEmbeddedToolEditor e(edited.tool);
    auto* styles = e.Control<QComboBox>("CBMarkStyle");
    TStringList names;
    TFormDuvSeries::GetMarksStyleItems(names);
    // This has to be an ASSERT: the loop below indexes both lists with the same i.
    ASSERT_EQ(styles->count(), names.Count());
    for (int i = 0; i < names.Count(); ++i) EXPECT_EQ(styles->itemText(i).toStdString(), names[i]);
    // The enum value serves as the list index, so the names must stay in the order of the enum.
    EXPECT_EQ(styles->currentIndex(), static_cast<int>(smsPercentTotal));
}

TEST_F(MarksTipEditor, TheDelaysStepBy50UpTo32000AndKeepTheirValueOnLetters)
{
    // One step takes 500 to 550, while 31980 + 50 = 32030 passes the top and is cut to 32000.
    tool.SetMouseDelay(500);
    tool.SetHideDelay(31980);
    TEmbeddedToolEditor e(edited.tool);
    auto* delay = e.Control<QSpinBox>("UDDelay");
    auto* hide = e.Control<QSpinBox>("UDHideDelay");
    delay->stepUp();
    EXPECT_EQ(tool.MouseDelay(), 550);
    hide->stepUp();
    EXPECT_EQ(tool.HideDelay(), 32000) << "the top of the range";
    // Zero is the bottom of the range, so a step down from it stays there instead of giving -50.
    delay->setValue(0);
    delay->stepDown();
    EXPECT_EQ(tool.MouseDelay(), 0);
    // The typing goes to the line edit inside the spin box, with its text selected so that
    // accepted letters would replace the number.
    auto* text = delay->findChild<QLineEdit*>();
    text->selectAll();
    QTest::keyClicks(text, "soon");
    // The signal is sent by hand, since the test neither presses Enter nor moves the focus away to
    // end the editing.
    emit delay->editingFinished();
    EXPECT_EQ(tool.MouseDelay(), 0);
}

TEST_F(MarksTipEditor, TheFormatPageEditsTheTipsShapeWithoutItsText)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TMarksTipToolEdit>();
    // The shape editor does not exist until its page is shown; switching to the page is what
    // creates it.
    EXPECT_EQ(editor.FormatEditor(), nullptr);
    editor.PageControl1->setCurrentWidget(editor.TabFormat);
    TTextShapeEditor* format = editor.FormatEditor();
    ASSERT_NE(format, nullptr);
    // Comparing addresses proves that the page edits the tool's own shape and not a copy.
    EXPECT_EQ(format->Shape(), &tool.Format());
    EXPECT_FALSE(format->PageControl1->isTabVisible(format->PageControl1->indexOf(format->TabText)));
}

TEST_F(MarksTipEditor, EveryPageFitsItsControls)
{
    TEmbeddedToolEditor editor(edited.tool, {320, 260});
    ExpectPagesFit(editor, "marks-tip");
}

TEST_F(DragMarksEditor, TheFormFitsItsControls)
{
    TEmbeddedToolEditor editor(edited.tool, {300, 80});
    // Each fault is reported as a failure of its own, so one run lists them all.
    for (const std::string& fault : qbtest::LayoutFaults(&editor.sheet)) ADD_FAILURE() << fault;
}

}  // namespace
