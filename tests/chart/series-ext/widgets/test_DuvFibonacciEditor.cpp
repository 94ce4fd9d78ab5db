// The Fibonacci tool's editor offscreen, as the chart editor's Tools page embeds it: what each
// control writes, the level list's buttons and selection, typed numbers, and its pages' fit.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>

#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvToolsGallery.h"
#include "chart/series-ext/DuvFibonacci.h"
#include "chart/series-ext/widgets/DuvFibonacciEditor.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

// Starts the modules from a constructor, so that a fixture can have it done ahead of its other
// members by declaring this one first.
struct TStarted {
    TStarted() { seriesexteditortest::StartSeriesExtEditorModules(); }
};

// Members are built in the order declared, and that order matters: started comes before the two
// tools made from the Fibonacci class, and edited before the reference tool, which points into it.
class FibonacciEditorForm : public testing::Test {
protected:
    TStarted started;
    toolstest::TToolOnChart edited{TFibonacciTool::StaticClass()};
    // A second tool of the same class, handed to ExpectControlsWrite together with edited; the
    // other tests leave it alone.
    toolstest::TToolOnChart coded{TFibonacciTool::StaticClass()};
    TFibonacciTool& tool = edited.Tool<TFibonacciTool>();

    // The level values in list order, so one comparison covers both which levels are left and how
    // they are arranged.
    std::vector<double> Values() const
    {
        std::vector<double> values;
        for (int i = 0; i < tool.Levels()->Count(); ++i) values.push_back(tool.Levels()->Level(i)->Value());
        return values;
    }
};

TEST_F(FibonacciEditorForm, IsTheEditorTheToolsPageMakesAndLoadsTheTool)
{
    tool.SetStartX(1.5);
    tool.SetEndY(-2);
    tool.SetDrawStyle(fsFan);
    // Throws away the repaints the setters above caused, so the count at the end belongs to
    // opening the editor alone.
    edited.TakeRepaints();
    toolstest::TEmbeddedToolEditor editor(&tool);
    auto& form = editor.As<TFibonacciEditor>();
    EXPECT_EQ(form.Built().Get<QComboBox>("CBStyle")->currentText().toStdString(), "Fans");
    EXPECT_EQ(form.Built().Get<QLineEdit>("EXStart")->text().toStdString(), "1.5");
    EXPECT_EQ(form.Built().Get<QLineEdit>("EYEnd")->text().toStdString(), "-2");
    EXPECT_EQ(form.UDLevel->value(), 0);
    EXPECT_EQ(form.ELevelValue->text().toStdString(), "38.2");
    EXPECT_EQ(form.BTrendPen->LinkedPen(), tool.TrendPen());
    // The level controls follow the index in UDLevel, so at 0 the pen button must hold the first
    // level's pen and the edit its value, 38.2.
    EXPECT_EQ(form.BLevelPen->LinkedPen(), tool.Levels()->Level(0)->Pen());
    EXPECT_EQ(form.CBSeries->currentText().toStdString(), "(none)");
    EXPECT_EQ(edited.TakeRepaints(), 0) << "showing wrote nothing";
}

TEST_F(FibonacciEditorForm, EachControlWritesItsProperty)
{
    toolstest::TEmbeddedToolEditor editor(&tool);
    // Each row names a control, the user's act, the property and its value afterwards. Typing
    // "1e3" expects 1000, so exponents are accepted, and the single click on CBLabels expects
    // false, so labels start out shown.
    toolstest::ExpectControlsWrite(editor, edited, coded,
                                   {
                                       {"CBStyle", toolstest::Choose(2), "DrawStyle", "fsRetracement"},
                                       {"EXStart", toolstest::Type("2.5"), "StartX", 2.5},
                                       {"EYStart", toolstest::Type("-4"), "StartY", -4.0},
                                       {"EXEnd", toolstest::Type("1e3"), "EndX", 1000.0},
                                       {"EYEnd", toolstest::Type("7.25"), "EndY", 7.25},
                                       {"CBLabels", toolstest::Click(), "ShowLabels", false},
                                       {"UDAngle", toolstest::SpinTo(45), "LabelsAngle", 45},
                                   });
}

TEST_F(FibonacciEditorForm, TextThatIsNoNumberLeavesTheCoordinatesAlone)
{
    tool.SetStartX(3);
    tool.SetEndY(4);
    toolstest::TEmbeddedToolEditor editor(&tool);
    auto& form = editor.As<TFibonacciEditor>();
    // StartX is 3 and EndY is 4 beforehand, so a failed conversion written as 0 would show up; the
    // two coordinates left at 0 could not reveal that.
    for (QLineEdit* edit : {form.Built().Get<QLineEdit>("EXStart"), form.Built().Get<QLineEdit>("EYStart"), form.Built().Get<QLineEdit>("EXEnd"), form.Built().Get<QLineEdit>("EYEnd")}) toolstest::Type("abc")(edit);
    EXPECT_EQ(tool.StartX(), 3);
    EXPECT_EQ(tool.StartY(), 0);
    EXPECT_EQ(tool.EndX(), 0);
    EXPECT_EQ(tool.EndY(), 4);
    // The bad text goes in first and a number after it, to show that a refused entry does not stop
    // the same edit from writing later.
    toolstest::Type("x9")(form.ELevelValue);
    EXPECT_EQ(tool.Levels()->Level(0)->Value(), 38.2) << "the level keeps its value";
    toolstest::Type("23.6")(form.ELevelValue);
    EXPECT_EQ(tool.Levels()->Level(0)->Value(), 23.6);
}

TEST_F(FibonacciEditorForm, TheLevelButtonsKeepASelectionInRange)
{
    toolstest::TEmbeddedToolEditor editor(&tool);
    auto& form = editor.As<TFibonacciEditor>();
    // Three levels become four. The new one has value 0 and index 3, and the up-down, the pen
    // button and the edit all have to move to it.
    form.Button1->click();
    EXPECT_EQ(tool.Levels()->Count(), 4);
    EXPECT_EQ(form.UDLevel->value(), 3) << "Add selects the new level";
    EXPECT_EQ(form.BLevelPen->LinkedPen(), tool.Levels()->Level(3)->Pen());
    EXPECT_EQ(form.ELevelValue->text().toStdString(), "0");

    toolstest::SpinTo(1)(form.UDLevel);
    EXPECT_EQ(form.ELevelValue->text().toStdString(), "50") << "the up-down shows its level";
    EXPECT_EQ(form.BLevelPen->LinkedPen(), tool.Levels()->Level(1)->Pen());
    // Removing index 1 from 38.2, 50, 61.8, 0 moves 61.8 into that place, so the index stays while
    // the value and pen shown must change.
    form.BRemoveLevel->click();
    EXPECT_EQ(Values(), (std::vector<double>{38.2, 61.8, 0}));
    EXPECT_EQ(form.UDLevel->value(), 1) << "the same index";
    EXPECT_EQ(form.ELevelValue->text().toStdString(), "61.8");

    // Index 2 is the last of the three levels left. After its removal only 0 and 1 exist, so the
    // selection has to drop to 1.
    toolstest::SpinTo(2)(form.UDLevel);
    form.BRemoveLevel->click();
    EXPECT_EQ(form.UDLevel->value(), 1) << "limited to the last";
    // Two more removals empty the list. The pen button must then let go of its pen, as there is no
    // level left for it to edit.
    form.BRemoveLevel->click();
    form.BRemoveLevel->click();
    EXPECT_EQ(tool.Levels()->Count(), 0);
    EXPECT_FALSE(form.GBLevels->isEnabled());
    EXPECT_FALSE(form.BRemoveLevel->isEnabled());
    EXPECT_EQ(form.BLevelPen->LinkedPen(), nullptr);
    // Qt ignores click() on a disabled button, so the count stays at 0.
    form.BRemoveLevel->click();
    EXPECT_EQ(tool.Levels()->Count(), 0);

    // With the list empty the up-down has no level to show, and Reset must still bring back the
    // three default levels and enable the controls again.
    toolstest::SpinTo(0)(form.UDLevel);
    form.Button3->click();
    EXPECT_EQ(Values(), (std::vector<double>{38.2, 50, 61.8}));
    EXPECT_EQ(form.UDLevel->value(), 0) << "Reset selects level 0";
    EXPECT_TRUE(form.GBLevels->isEnabled());
    EXPECT_TRUE(form.BRemoveLevel->isEnabled());
}

TEST_F(FibonacciEditorForm, TheAngleStepsByFiveAndWraps)
{
    // Starting at 355, one step of five reaches 360, the next wraps to 0, and a step down from
    // there returns to 360. Both ends are separate stops, although they mean the same direction.
    tool.SetLabelsAngle(355);
    toolstest::TEmbeddedToolEditor editor(&tool);
    auto* angle = editor.As<TFibonacciEditor>().Built().Get<QSpinBox>("UDAngle");
    EXPECT_EQ(angle->minimum(), 0);
    EXPECT_EQ(angle->maximum(), 360);
    angle->stepUp();
    EXPECT_EQ(tool.LabelsAngle(), 360);
    angle->stepUp();
    EXPECT_EQ(tool.LabelsAngle(), 0) << "past the top it wraps";
    angle->stepDown();
    EXPECT_EQ(tool.LabelsAngle(), 360);
}

// The font button opens the font editor on the labels' font; the font the system dialog gives
// there reaches the tool at once and the chart repaints; OK keeps it, Cancel gives the old one back.
TEST_F(FibonacciEditorForm, TheFontButtonEditsTheLabelsFont)
{
    TScriptedUiServices ui;
    // While scope lives, the font dialog is answered from the script in ui rather than by a user.
    TScopedUiServices scope(ui);
    tool.LabelsFont()->SetName("Liberation Sans");
    tool.LabelsFont()->SetSize(10);
    toolstest::TEmbeddedToolEditor editor(&tool);
    auto& form = editor.As<TFibonacciEditor>();
    form.PageControl1->setCurrentWidget(editor.Control("TabLabels"));
    // Cancel has to run first. It expects the original Liberation Sans at size 10, while the OK
    // pass leaves the scripted font on the tool.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        edited.TakeRepaints();
        TFontChoice chosen;
        chosen.Name = "Zz Scripted";
        chosen.Size = 17;
        chosen.Bold = true;
        ui.Push(TUiAnswer::ChooseFont(chosen));
        const TFont* opened = nullptr;
        std::string nameWhileOpen;
        int sizeWhileOpen = 0;
        int repaintsWhileOpen = 0;
        // The handler is set up before the click that opens the editor, because that click returns
        // only once the modal window is closed. It copies what it sees into locals, which are
        // checked afterwards.
        qbtest::WhenModal([&](QWidget* modal) {
            auto* fonts = dynamic_cast<TDuvFontEditor*>(modal);
            if (!fonts) {
                ADD_FAILURE() << "no font editor shown";
                if (modal) modal->close();
                return;
            }
            // The pointer is compared with the tool's own font below: the editor works on that
            // object directly, which is why a choice shows on the chart before OK.
            opened = fonts->EditedFont();
            fonts->BFont->click();
            nameWhileOpen = tool.LabelsFont()->Name();
            sizeWhileOpen = tool.LabelsFont()->Size();
            // Taking the count here also resets it, so the repaints checked after Cancel come only
            // from putting the old font back.
            repaintsWhileOpen = edited.TakeRepaints();
            if (ok) fonts->SetModalResult(mrOk);
            else fonts->reject();
        });
        form.Button2->click();
        EXPECT_EQ(opened, tool.LabelsFont());
        EXPECT_EQ(nameWhileOpen, "Zz Scripted");
        EXPECT_EQ(sizeWhileOpen, 17);
        EXPECT_GT(repaintsWhileOpen, 0) << "the chart shows the chosen font at once";
        // Nothing pending means the scripted answer was used, so the font dialog really was asked
        // for.
        EXPECT_EQ(ui.Pending(), 0);
        EXPECT_EQ(tool.LabelsFont()->Name(), ok ? "Zz Scripted" : "Liberation Sans");
        EXPECT_EQ(tool.LabelsFont()->Size(), ok ? 17 : 10);
        EXPECT_EQ(tool.LabelsFont()->Style().Contains(fsBold), ok);
        if (!ok) {
            EXPECT_GT(edited.TakeRepaints(), 0) << "giving the old font back repaints";
        }
    }
}

TEST_F(FibonacciEditorForm, WithoutAToolNothingIsWritten)
{
    // With no tool to choose the editor by, its class name is given. The clicks and the typed
    // number must pass without a tool to write to, leaving no pen linked and the level group
    // disabled.
    toolstest::TEmbeddedToolEditor editor(nullptr, "TFibonacciEditor");
    auto& form = editor.As<TFibonacciEditor>();
    form.Button1->click();
    form.Button3->click();
    toolstest::Type("5")(form.Built().Get<QLineEdit>("EXStart"));
    EXPECT_EQ(form.BTrendPen->LinkedPen(), nullptr);
    EXPECT_FALSE(form.GBLevels->isEnabled());
}

TEST_F(FibonacciEditorForm, PagesFit)
{
    toolstest::TEmbeddedToolEditor editor(&tool);
    EXPECT_TRUE(editor.As<TFibonacciEditor>().Button2->isEnabled());
    toolstest::ExpectPagesFit(editor, "FibonacciEditor");
}

// The user picks "Fibonacci" among the series tools of the chart editor's Tools page; the page
// then shows the tool's editor, and the chart draws the new tool.
TEST(FibonacciFromToolsPage, TheGalleryAddsTheToolAndThePageShowsItsEditor)
{
    seriesexteditortest::StartSeriesExtEditorModules();
    // The added tool belongs to the chart's owner, as it would to the window holding the chart.
    TComponent form{nullptr};
    TChart& chart = *new TChart(&form);
    chart.SetName("Chart1");
    // Declared after form, so the page is destroyed before the chart it shows.
    const std::unique_ptr<TFormDuvTools> page = toolstest::ShownToolsPage(chart);
    ASSERT_TRUE(page);
    std::string summary;
    // Set up before BAdd is clicked, since the gallery is modal and the click returns only when it
    // closes.
    qbtest::WhenModal([&summary](QWidget* window) {
        auto* gallery = dynamic_cast<TDuvToolsGallery*>(window);
        ASSERT_NE(gallery, nullptr);
        gallery->TabControl1->setCurrentIndex(0);
        const QList<QListWidgetItem*> found = gallery->LBTool->findItems("Fibonacci", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        gallery->LBTool->setCurrentItem(found.front());
        // Selecting the item from code is not a user's click, so the click handler is called
        // directly; the description is read after it.
        gallery->LBToolClick();
        // Copied out while the gallery is still open, because BOk closes it.
        summary = gallery->MemoDesc->toPlainText().toStdString();
        gallery->BOk->click();
    });
    page->BAdd->click();
    EXPECT_EQ(summary, "Draws Fibonacci arcs and fans over financial data.");
    // The count is asserted before the first tool is fetched, so a gallery that added nothing ends
    // the test here.
    ASSERT_EQ(chart.Tools()->Count(), 1);
    auto* tool = dynamic_cast<TFibonacciTool*>(chart.Tools()->GetTool(0));
    ASSERT_NE(tool, nullptr);
    auto* editor = dynamic_cast<TFibonacciEditor*>(page->ToolEditor());
    ASSERT_NE(editor, nullptr);
    // The embedded editor must be bound to the very tool the gallery added, and the 38.2 below
    // shows that its first level was loaded.
    EXPECT_EQ(editor->Tag(), tool);
    EXPECT_EQ(editor->ELevelValue->text().toStdString(), "38.2");
}

}  // namespace
