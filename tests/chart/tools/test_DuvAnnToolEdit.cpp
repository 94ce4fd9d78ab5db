// The annotation tool's editor: opening it changes nothing, each control writes its property and
// the enable states follow, percent units cut the custom position, a callout position that is
// no number is refused, and other tools' editors embed it without its position and text pages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/tools/DuvBannerTool.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/DuvCustomLegendTool.h"
#include "chart/tools/DuvFrameTool.h"
#include "chart/tools/DuvLinkTool.h"
#include "chart/tools/DuvMagnifyTool.h"
#include "chart/tools/DuvPageNumTool.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "platform/ui/ScriptedUiServices.h"

using namespace toolstest;

namespace {

// Every editor of this family, on a tool whose settings are not the defaults.
TEST(ToolEditors, OpeningAnEditorChangesNothingOnItsTool)
{
    // The table keeps pointers to the StaticClass functions, and the loop calls them to make a
    // tool. The first three tools share one editor class, so that form must cope with more than
    // the plain annotation.
    const struct {
        const TClassInfo& (*Tool)();
        const char* Editor;
    } cases[] = {
        {&TAnnotationTool::StaticClass, "TAnnotationToolEdit"}, {&TRectangleTool::StaticClass, "TAnnotationToolEdit"},
        {&TRepaintMonitor::StaticClass, "TAnnotationToolEdit"}, {&TLinkTool::StaticClass, "TLinkToolEditor"},
        {&TBannerTool::StaticClass, "TBannerEditor"},           {&TPageNumTool::StaticClass, "TPageNumToolEdit"},
        {&TCustomLegendTool::StaticClass, "TCustomLegendToolEditor"},
        {&TMagnifyTool::StaticClass, "TMagnifyToolEditor"},     {&TFrameTool::StaticClass, "TFrameToolEditor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Editor);
        // A new chart and tool are made for each row, so no setting carries over to the next
        // editor.
        TToolOnChart on(c.Tool());
        if (auto* annotation = dynamic_cast<TAnnotationTool*>(on.tool)) {
            // A custom position in percent beyond 100, and a callout: nothing may cut or round them.
            annotation->SetLeft(250);
            annotation->SetTop(-40);
            annotation->SetPositionUnits(muPercent);
            annotation->SetWidth(77);
            annotation->Callout().SetXPosition(31);
            annotation->Callout().SetDistance(-3);
            annotation->SetZ(9);
        }
        // A fraction is used because a control that holds whole numbers would turn 62.5 into 62 or
        // 63 if the form wrote its value back while loading.
        if (auto* magnify = dynamic_cast<TMagnifyTool*>(on.tool)) magnify->SetPercent(62.5);
        if (auto* frame = dynamic_cast<TFrameTool*>(on.tool)) frame->SetStyle(6);
        // Both snapshots are taken after the settings above and before the form exists. The first
        // covers the tool's published values; the second is the chart as saved, so a change made
        // elsewhere in the chart counts too.
        const std::vector<std::string> before = PublishedValues(*on.tool);
        const std::string file = Saved(on.chart, true);
        TEmbeddedToolEditor editor(on.tool);
        ASSERT_NE(editor.form, nullptr);
        // Adding 1 to the character pointer skips the leading T, so "TLinkToolEditor" is compared
        // as "LinkToolEditor".
        EXPECT_EQ(editor.form->objectName().toStdString(), c.Editor + 1);
        EXPECT_EQ(editor.form->Tag(), on.tool);
        // The list of differences is compared with an empty one, not just counted, so a failure
        // prints the values that moved.
        EXPECT_EQ(ChangedValues(before, PublishedValues(*on.tool)), std::vector<std::string>{});
        EXPECT_EQ(Saved(on.chart, true), file);
    }
}

// Two equal annotations sit on charts of their own. The form works on edited, and coded is the
// twin that ExpectControlsWrite uses for the same settings made in code. The tool reference is
// bound to edited, so it must stay declared after it.
class AnnotationEditor : public testing::Test {
protected:
    TToolOnChart edited{TAnnotationTool::StaticClass()};
    TToolOnChart coded{TAnnotationTool::StaticClass()};
    TAnnotationTool& tool = edited.Tool<TAnnotationTool>();
};

TEST_F(AnnotationEditor, TheTimerOpensTheTextPageWithTheShapesEditor)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TAnnotationToolEdit>();
    // Nothing in this test waits, unlike the tests that call Embed and then Settle. The helper's
    // constructor must therefore return with the form's delayed loading already done.
    EXPECT_EQ(editor.PageControl1->currentWidget(), editor.TabShape);
    ASSERT_NE(editor.ShapeEditor(), nullptr);
    EXPECT_EQ(editor.ShapeEditor()->Shape(), &tool.Shape());
    EXPECT_EQ(editor.ShapeEditor()->PageControl1->currentWidget(), editor.ShapeEditor()->TabText);
    // Being the current page does not prove that the page's tab is shown, so visibility is checked
    // separately.
    EXPECT_TRUE(editor.ShapeEditor()->PageControl1->isTabVisible(editor.ShapeEditor()->PageControl1->indexOf(editor.ShapeEditor()->TabText)));
}

TEST_F(AnnotationEditor, EachControlWritesItsProperty)
{
    TEmbeddedToolEditor editor(edited.tool);
    // The rows act on one form in turn, so their order matters. CBCustPos comes before UDLeft,
    // UDTop and CBUnits, which are disabled until it is checked, and CBAutoSize is switched off
    // before the width and height. Left is 40 when the units become percent, below the limit of
    // 100, so the switch does not cut it. The last row picks an automatic position again after the
    // custom one.
    ExpectControlsWrite(editor, edited, coded,
                        {
                            {"CBPos", Choose(3), "Position", "ppRightBottom"},
                            {"CBCustPos", Click(), "Shape.CustomPosition", true},
                            {"UDLeft", SpinTo(40), "Left", 40},
                            {"UDTop", SpinTo(-30), "Top", -30},
                            {"CBUnits", Choose(0), "PositionUnits", "muPercent"},
                            {"CBDraw3D", Click(), "Draw3D", true},
                            {"UDZPos", SpinTo(12), "Z", 12},
                            {"CBAutoSize", Click(), "AutoSize", false},
                            {"UDWidth", SpinTo(120), "Width", 120},
                            {"UDHeight", SpinTo(44), "Height", 44},
                            {"EX", Type("15"), "Callout.XPosition", 15},
                            {"EY", Type("-16"), "Callout.YPosition", -16},
                            {"EZ", Type("17"), "Callout.ZPosition", 17},
                            {"UDArrowDist", SpinTo(7), "Callout.Distance", 7},
                            {"CBHead", Choose(2), "Callout.ArrowHead", "ahSolid"},
                            {"UDHeadSize", SpinTo(11), "Callout.ArrowHeadSize", 11},
                            {"CBPos", Choose(4), "Position", "ppCenter"},
                        });
}

TEST_F(AnnotationEditor, TheCustomPositionAndAutomaticSizeEnableTheirControls)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TAnnotationToolEdit>();
    // The controls are gathered into two sets because each set is switched as a whole: the
    // position set follows CBCustPos, and the size set follows CBAutoSize.
    const std::vector<QWidget*> position = {editor.Built().Control("UDLeft"), editor.Built().Control("UDTop"),
                                            editor.Built().Control("CBUnits")};
    const std::vector<QWidget*> size = {editor.Built().Get<QSpinBox>("UDWidth"), editor.Built().Get<QSpinBox>("UDHeight")};
    // The object name is added to the message, since a bare true or false would not tell which
    // control of the set failed.
    const auto enabled = [](const std::vector<QWidget*>& controls, bool on) {
        for (QWidget* control : controls) EXPECT_EQ(control->isEnabled(), on) << control->objectName().toStdString();
    };
    // A new annotation has an automatic position and an automatic size, so both sets start
    // disabled.
    enabled(position, false);
    enabled(size, false);
    editor.Built().Get<QCheckBox>("CBCustPos")->click();
    enabled(position, true);
    // An automatic position switches the custom one off again.
    editor.Built().Get<QComboBox>("CBPos")->setCurrentIndex(2);
    EXPECT_FALSE(tool.IsCustomPosition());
    EXPECT_FALSE(editor.Built().Get<QCheckBox>("CBCustPos")->isChecked());
    enabled(position, false);
    editor.Built().Get<QCheckBox>("CBAutoSize")->click();
    enabled(size, true);
    // The up-downs show the box as it is when they come on.
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDWidth")->value(), tool.Width());
    editor.Built().Get<QCheckBox>("CBAutoSize")->click();
    enabled(size, false);
    // A width set in code switches AutoSize off, which the form shows when it loads again.
    tool.SetWidth(90);
    // The width was set on the tool and not through the form, so the form is told to load again
    // before its controls are read.
    editor.RefreshControls(&tool);
    EXPECT_FALSE(editor.Built().Get<QCheckBox>("CBAutoSize")->isChecked());
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDWidth")->value(), 90);
    enabled(size, true);
}

TEST_F(AnnotationEditor, PercentUnitsCutACustomPositionBeyondAHundred)
{
    // Both values are set while the units are still pixels. When they become percent, Left goes
    // from 250 to the limit of 100, while Top is within the range and stays 60.
    tool.SetLeft(250);
    tool.SetTop(60);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TAnnotationToolEdit>();
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDLeft")->value(), 250);
    auto* units = editor.Built().Get<QComboBox>("CBUnits");
    // In this list index 0 is percent and index 1 is pixels.
    units->setCurrentIndex(0);
    EXPECT_EQ(tool.PositionUnits(), muPercent);
    EXPECT_EQ(editor.Built().Get<QSpinBox>("UDLeft")->value(), 100);
    // The cut has to reach the tool as well as the box. Otherwise the form would show 100 while
    // the chart still placed the annotation at 250.
    EXPECT_EQ(tool.Left(), 100);
    EXPECT_EQ(tool.Top(), 60);
    // Back in pixels the whole range is open again.
    units->setCurrentIndex(1);
    // In percent the box would hold this value at 100, so getting 300 back proves that the upper
    // limit was lifted.
    editor.Built().Get<QSpinBox>("UDLeft")->setValue(300);
    EXPECT_EQ(tool.Left(), 300);
}

TEST_F(AnnotationEditor, ACalloutPositionThatIsNoNumberKeepsTheOldOne)
{
    // The value 21 differs from the texts typed below, so finding it again shows that the old
    // number was kept.
    tool.Callout().SetXPosition(21);
    TScriptedUiServices ui;
    // The scripted services are installed before the form opens, so a message would end up in
    // their log. They must also outlive the form, which the order of declaration ensures.
    const TScopedUiServices install(ui);
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TAnnotationToolEdit>();
    // The refused texts are letters, nothing at all, digits followed by a letter, and a number too
    // large for a 32-bit integer, whose highest value is 2147483647.
    for (const char* text : {"abc", "", "12x", "9999999999"}) {
        SCOPED_TRACE(text);
        // Type returns a function that is applied to a control. The tables pass it to
        // ExpectControlsWrite, while here it is called directly.
        Type(text)(editor.Built().Get<QLineEdit>("EX"));
        EXPECT_EQ(tool.Callout().XPosition(), 21);
        // The box must go back to the old number too, or it would show a value that the tool does
        // not have.
        EXPECT_EQ(editor.Built().Get<QLineEdit>("EX")->text(), "21");
    }
    EXPECT_TRUE(ui.Log().empty()) << "no message for a refused number";
}

TEST_F(AnnotationEditor, TheCalloutsBorderAndPointerPagesEmbedTheirEditorsOnce)
{
    TEmbeddedToolEditor e(edited.tool);
    auto& editor = e.As<TAnnotationToolEdit>();
    // Both editors are missing until their pages are first visited, so a form that built them on
    // opening would fail here.
    EXPECT_EQ(editor.ArrowEditor(), nullptr);
    EXPECT_EQ(editor.PointerEditor(), nullptr);
    editor.PageControl1->setCurrentWidget(editor.TabCallout);
    // The first round creates the editors, and the second would reveal a duplicate. Each round
    // ends on the options page, so the next visit to the border page is a real change of page; Qt
    // sends no signal for choosing the current one.
    for (int round = 0; round < 2; ++round) {
        editor.PageControl3->setCurrentWidget(editor.TabBorder);
        editor.PageControl3->setCurrentWidget(editor.TabPointer);
        editor.PageControl3->setCurrentWidget(editor.TabCalloutOptions);
    }
    ASSERT_NE(editor.ArrowEditor(), nullptr);
    ASSERT_NE(editor.PointerEditor(), nullptr);
    // The accessors return one pointer each and could not reveal a second form, so the children on
    // the page are counted.
    EXPECT_EQ(editor.TabBorder->findChildren<TPenDialog*>().size(), 1u);
    EXPECT_EQ(editor.TabPointer->findChildren<TSeriesPointerEditor*>().size(), 1u);
    // The two editors work on different objects: the pen dialog gets the callout's arrow, and the
    // pointer editor gets the callout itself.
    EXPECT_EQ(editor.ArrowEditor()->Tag(), tool.Callout().GetArrow());
    EXPECT_EQ(editor.PointerEditor()->Tag(), &tool.Callout());
}

// A cursor tool's editor shows its axis annotation with neither the position page nor the text
// page of the shape editor: the cursor places the annotation and writes its text.
TEST(AnnotationEditorEmbedded, ACursorsAnnotationShowsNoPositionAndNoTextPage)
{
    TToolOnChart on(TCursorTool::StaticClass());
    // The annotation comes from the cursor tool and is not made by the test, so the form is given
    // an object that another tool manages.
    TAnnotationTool* annotation = on.Tool<TCursorTool>().AxisAnnotation();
    ASSERT_NE(annotation, nullptr);
    const std::vector<std::string> before = PublishedValues(*annotation);
    // The sheet is declared after the tool and so is destroyed first. The embedded form is its
    // child and goes with it while the annotation still exists.
    QWidget sheet;
    sheet.resize(420, 340);
    sheet.show();
    // The last argument decides whether the position page is shown; the next test passes true.
    TAnnotationToolEdit* editor = TAnnotationToolEdit::Embed(annotation, &sheet, false);
    // The choice is made before Settle, and the page must still be hidden after it, so the form
    // has to remember the choice until the shape editor is there to apply it to.
    editor->SetHideTextPage(true);
    Settle();
    EXPECT_EQ(editor->parentWidget(), &sheet);
    EXPECT_EQ(editor->Tool(), annotation);
    EXPECT_FALSE(editor->PageControl1->isTabVisible(editor->PageControl1->indexOf(editor->TabPosition)));
    // The size page is checked as well, so a form that hid more than the position page would not
    // pass.
    EXPECT_TRUE(editor->PageControl1->isTabVisible(editor->PageControl1->indexOf(editor->TabSize)));
    ASSERT_NE(editor->ShapeEditor(), nullptr);
    QTabWidget* shapePages = editor->ShapeEditor()->PageControl1;
    EXPECT_FALSE(shapePages->isTabVisible(shapePages->indexOf(editor->ShapeEditor()->TabText)));
    EXPECT_EQ(ChangedValues(before, PublishedValues(*annotation)), std::vector<std::string>{});
    // Shown again, the pages stay as they were chosen.
    editor->SetHideTextPage(false);
    EXPECT_TRUE(shapePages->isTabVisible(shapePages->indexOf(editor->ShapeEditor()->TabText)));
}

TEST(AnnotationEditorEmbedded, ThePositionPageShowsWhenAskedFor)
{
    TToolOnChart on(TAnnotationTool::StaticClass());
    QWidget sheet;
    sheet.show();
    TAnnotationToolEdit* editor = TAnnotationToolEdit::Embed(&on.Tool<TAnnotationTool>(), &sheet, true);
    Settle();
    EXPECT_TRUE(editor->PageControl1->isTabVisible(editor->PageControl1->indexOf(editor->TabPosition)));
    // The custom position is switched on first because the position controls are disabled without
    // it.
    editor->Built().Get<QCheckBox>("CBCustPos")->click();
    editor->Built().Get<QSpinBox>("UDLeft")->setValue(5);
    EXPECT_EQ(on.Tool<TAnnotationTool>().Left(), 5);
}

TEST(AnnotationEditorPages, EveryPageFitsAndShows)
{
    TToolOnChart on(TAnnotationTool::StaticClass());
    // The size of 303 by 253 is also used for the derived editors, which show these pages together
    // with their own.
    TEmbeddedToolEditor editor(on.tool, {303, 253});
    ExpectPagesFit(editor, "annotation");
}

}  // namespace

namespace {

// The chart editor's Tools tab embeds the form each tool names, with the tool in its Tag; with
// QB_EDITOR_SHOTS naming a folder a picture of the tab goes there for each tool.
TEST(ToolEditors, TheChartEditorsToolsTabEmbedsTheFormEachToolNames)
{
    // The modules are started before the chart and its tools are made, and before the form is
    // asked for by name.
    StartToolsModules();
    TChart chart;
    chart.SetName("Chart1");
    // The order of the rows counts: a row's index is also the index into tools and the row chosen
    // in the form's list.
    const struct {
        const TClassInfo& (*Tool)();
        const char* Editor;
        const char* Shot;
    } cases[] = {
        {&TAnnotationTool::StaticClass, "TAnnotationToolEdit", "annotation"},
        {&TRectangleTool::StaticClass, "TAnnotationToolEdit", "rectangle"},
        {&TLinkTool::StaticClass, "TLinkToolEditor", "link"},
        {&TBannerTool::StaticClass, "TBannerEditor", "banner"},
        {&TPageNumTool::StaticClass, "TPageNumToolEdit", "page-number"},
        {&TCustomLegendTool::StaticClass, "TCustomLegendToolEditor", "custom-legend"},
        {&TMagnifyTool::StaticClass, "TMagnifyToolEditor", "magnify"},
        {&TFrameTool::StaticClass, "TFrameToolEditor", "frame"},
    };
    std::vector<TDuvCustomTool*> tools;
    for (const auto& c : cases) {
        // The chart is passed as the owner, and the vector keeps plain pointers that it never
        // frees.
        auto* tool = dynamic_cast<TDuvCustomTool*>(c.Tool().Create(&chart));
        // The tool joins the vector only at the end of the turn, so 1 is added to the size: the
        // first is Tool1 and the last is Tool8.
        tool->SetName("Tool" + std::to_string(tools.size() + 1));
        tool->SetParentChart(&chart);
        tools.push_back(tool);
    }
    // Index 3 is the banner's row in the table, so this index must move with it. A new banner
    // scrolls, and this stops it before the form is shown.
    if (auto* banner = dynamic_cast<TBannerTool*>(tools[3])) banner->SetScroll(false);
    // The form is made from its name and the cast checks nothing, so the name and the type must
    // agree. The test for null follows before the pointer is used.
    std::unique_ptr<TFormDuvTools> page(static_cast<TFormDuvTools*>(CreateEditorFormByName("TFormDuvTools", nullptr)));
    ASSERT_TRUE(page);
    page->SetTag(&chart);
    page->resize(760, 560);
    page->show();
    Settle();
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    for (std::size_t i = 0; i < tools.size(); ++i) {
        SCOPED_TRACE(cases[i].Editor);
        page->LBTools->setCurrentRow(static_cast<int>(i));
        // Choosing a row from code is not a click, so the click handler is called directly. Settle
        // then lets the embedded form finish loading.
        page->LBToolsClick();
        Settle();
        // The editor is asked for again on each turn, because a pointer kept from the tool before
        // could refer to a form that is no longer the one shown.
        TDuvEditorForm* editor = page->ToolEditor();
        ASSERT_NE(editor, nullptr);
        // A form's object name is its class name without the T.
        EXPECT_EQ(editor->objectName().toStdString(), cases[i].Editor + 1);
        EXPECT_EQ(editor->Tag(), tools[i]);
        EXPECT_TRUE(editor->isVisible());
        // The picture is taken after the checks and only when a folder was named; the banner's
        // file is tools_page_banner.png.
        if (!shots.isEmpty()) page->grab().save(shots + "/tools_page_" + cases[i].Shot + ".png");
    }
}

}  // namespace
