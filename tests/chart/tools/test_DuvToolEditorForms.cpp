// The editors of the series and axis tools as a user meets them: the chart editor's Tools tab
// opens each tool's own form without changing the tool, and every form shows the captions,
// items, ranges and steps its controls are documented with.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvAxisArrowTool.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/DuvDrawLineTool.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "chart/tools/DuvToolsImage.h"
#include "chart/tools/DuvToolsMarks.h"
#include "chart/tools/DuvToolsNearest.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"

using namespace toolstest;

namespace {

// Checks the tool editors from two sides. The first test puts one tool of each listed class on a
// chart and has the shared helpers open its form on the Tools tab and compare the tool before and
// after. The second creates forms by name without a tool and turns what a control presents into a
// short string, which is compared with a table. Shown() does that conversion, so the table's
// strings must follow its format.
TEST(ToolEditors, TheToolsTabOpensEachSeriesAndAxisToolsOwnFormAndChangesNothing)
{
    TChart chart;
    // A row pairs a tool class with the name of the form expected for it. The rows' order is also
    // the order of the tools built from them, which the index used below relies on.
    const std::vector<TToolsTabCase> cases = {
        {&TCursorTool::StaticClass, "CursorToolEditor", "cursor"},
        {&TDragMarksTool::StaticClass, "DragMarksToolEditor", "drag-marks"},
        {&TMarksTipTool::StaticClass, "MarksTipToolEdit", "marks-tip"},
        {&TAxisArrowTool::StaticClass, "AxisArrowToolEditor", "axis-arrow"},
        {&TNearestTool::StaticClass, "NearestToolEdit", "nearest"},
        {&TDrawLineTool::StaticClass, "DrawLineEdit", "draw-line"},
        {&TChartImageTool::StaticClass, "ChartImageToolEditor", "image"},
        {&TColorLineTool::StaticClass, "ColorLineToolEditor", "color-line"},
        {&TColorBandTool::StaticClass, "ColorBandToolEditor", "color-band"},
        {&TRotateTool::StaticClass, "RotateToolEditor", "rotate"},
    };
    const std::vector<TDuvCustomTool*> tools = ToolsOnChart(chart, cases);
    // Counting from zero, row 8 is the colour band; a row inserted above it shifts this index. The
    // end value is set before the tab opens, so it belongs to the state that must stay unchanged.
    dynamic_cast<TColorBandTool*>(tools[8])->SetEndValue(5);
    ExpectToolsTabOpensEachUnchanged(chart, tools, cases);
}

// What a control shows: a page control its tabs, a list its items, a number field its range and
// step, a scroll bar its range, a panel its height, any other its caption.
std::string Shown(QWidget* control)
{
    // Tabs and combo items are joined with a bar, so the expected string fixes their number and
    // order as well as their wording: "Start|End|Both" fails if two items change places.
    auto join = [](const QStringList& parts) { return parts.join('|').toStdString(); };
    // The class of the control picks the format, and the first cast that succeeds returns. A new
    // kind of control needs its own branch before the final height, or the table can check nothing
    // but its size.
    if (auto* pages = qobject_cast<QTabWidget*>(control)) {
        QStringList tabs;
        for (int i = 0; i < pages->count(); ++i) tabs << pages->tabText(i);
        return join(tabs);
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return join(items);
    }
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        std::string range = std::to_string(spin->minimum()) + ".." + std::to_string(spin->maximum());
        // A step of 1 is left out: a field from 0 to 1000 gives "0..1000", while one with steps of
        // 50 gives "0..32000 step 50".
        return spin->singleStep() == 1 ? range : range + " step " + std::to_string(spin->singleStep());
    }
    // A scroll bar reports its two ends without a step, so the table cannot notice a changed step
    // here.
    if (auto* bar = qobject_cast<QScrollBar*>(control))
        return std::to_string(bar->minimum()) + ".." + std::to_string(bar->maximum());
    // Push buttons, check boxes and radio buttons share this base class. The text keeps its
    // ampersand, so a shortcut moved to another letter counts as a difference.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text().toStdString();
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title().toStdString();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text().toStdString();
    // Reached by plain panels. It reads the height the form gave the control when it was built, as
    // the form is not shown in this test.
    return "height " + std::to_string(control->height());
}

TEST(ToolEditorForms, EveryControlShowsItsCaptionItemsRangeAndStep)
{
    // The forms below are looked up by name, so the modules have to be started before the first
    // lookup.
    StartToolsModules();
    // A row holds a form's name and pairs of control name and expected string. Similar lists are
    // not interchangeable: the mouse buttons run Left, Right, Middle in the drawing form but Left,
    // Middle, Right in the rotate form, so the same index means different buttons.
    const struct {
        const char* Form;
        std::vector<std::pair<const char*, const char*>> Controls;
    } forms[] = {
        {"TSeriesToolEditor", {{"Panel1", "height 29"}, {"Label1", "&Series:"}}},
        {"TAxisToolEditor", {{"PanelTop", "height 73"}, {"Label1", "&Axis:"}, {"BPen", "&Border..."}}},
        {"TCursorToolEditor",
         {{"PageControl1", "Style|Snap|Mouse|Border|Annotation"},
          {"CBStyle", "Horizontal|Vertical|Both|Scope|Scope only"},
          {"UDHorizSize", "0..1000"}, {"UDVertSize", "0..1000"}, {"UDScope", "0..1000"},
          {"CBScopeStyle", "Rectangle|Circle|Diamond|Empty|Camera"}, {"CBFullRepaint", "&Full Repaint"},
          {"CBSnap", "S&nap"}, {"CBSnapStyle", "Default|Horizontal|Vertical"}, {"CBZ", "Use Series &Z"},
          {"CBFollow", "&Follow mouse"}, {"LClick", "Click &tolerance:"}, {"UDClick", "0..1000"}}},
        {"TDragMarksToolEditor", {{"Button1", "&Reset positions"}}},
        {"TMarksTipToolEdit",
         {{"PageControl1", "Options|Format"}, {"LMarkStyle", "S&tyle:"}, {"RGMouseAction", "Mouse action:"},
          {"RBMove", "&Move"}, {"RBClick", "&Click"}, {"LDelay", "&Delay:"}, {"UDDelay", "0..32000 step 50"},
          {"LDelayUnit", "msec."}, {"LHideDelay", "&Hide Delay:"}, {"UDHideDelay", "0..32000 step 50"},
          {"LHideDelayUnit", "msec."}, {"CBSystem", "Sys&tem Hints"}}},
        {"TAxisArrowToolEditor",
         {{"PageControl1", "Options|Border|Pattern"}, {"LLength", "&Length:"}, {"LPos", "P&osition:"},
          {"CBPos", "Start|End|Both"}, {"LScroll", "&Scroll:"}, {"CBInv", "&Inverted Scroll"}, {"LSize", "Si&ze:"},
          {"LWidth", "&Width:"}}},
        {"TNearestToolEdit",
         {{"PageControl1", "Options|Border|Line|Pattern"}, {"LSize", "S&ize:"}, {"UDSize", "0..200"},
          {"CBStyle", "None|Circle|Rectangle|Diamond|Series"}, {"CBFull", "&Full Repaint"},
          {"LDistance", "&Distance:"}, {"UDDistance", "0..10000"}, {"CBShowHint", "Show &Hint"}}},
        {"TDrawLineEdit",
         {{"PageControl1", "Options|Border"}, {"LButton", "&Mouse button:"}, {"CBButton", "Left|Right|Middle"},
          {"CBEnable", "&Enable drawing"}, {"CBSelect", "E&nable Select"}, {"CBSelectNew", "Select ne&w lines"},
          {"LClick", "Click &tolerance:"}, {"UDClick", "0..1000"}, {"LPixels", "pixels"},
          {"CBStyle", "Line|Horiz. Parallel|Vert. Parallel|Rectangle|Ellipse"}, {"CBFullRepaint", "&Full Repaint"}}},
        {"TChartImageToolEditor",
         {{"PageControl1", "Image|Border"}, {"Button1", "B&rowse..."}, {"BSave", "&Save..."},
          {"Button2", "&Filters..."}}},
        {"TColorLineToolEditor",
         {{"PageControl1", "Value|Options|Border|Annotation"}, {"LValue", "&Value: "},
          {"CBStyle", "Custom|Axis Maximum|Axis Center|Axis Minimum"}, {"LStyle", "&Style:"},
          {"CBAnnValue", "Show Value &Annotation"}, {"CBAllowDrag", "Allow &Drag"},
          {"CBDragRepaint", "Drag &Repaint"}, {"CBNoLimitDrag", "No &Limit Drag"}, {"CBDrawBehind", "Dra&w Behind"},
          {"CBDraw3D", "Draw &3D"}}},
        {"TColorBandToolEditor",
         {{"PanelTop", "height 38"}, {"PageControl1", "Options|Start|End|Pattern|Border|Picture"},
          {"ButtonColor1", "&Color..."}, {"LTrans", "&Transparency:"}, {"UDTrans", "0..100"},
          {"CBDrawBehind", "&Draw Behind"}, {"CBBeforeAxes", "&Draw Behind A&xes"}, {"CBAllowDrag", "A&llow Drag"},
          {"LCursor", "C&ursor:"}, {"SpeedButton1", "..."}, {"LStart", "&Start value:"}, {"LEnd", "&End value:"},
          {"CBStart", "Allo&w drag"}, {"CBEnd", "Allow &drag"}, {"CBStartActive", "Active"},
          {"CBEndActive", "Active"}, {"CBStartAnnValue", "Show Value &Annotation"},
          {"CBEndAnnValue", "Show Value &Annotation"}}},
        {"TRotateToolEditor",
         {{"PageControl1", "Options|Cursor|Outline"}, {"CBInverted", "&Inverted"},
          {"CBStyle", "All|Rotation|Elevation"}, {"CBButton", "Left|Middle|Right"}, {"LSpeed", "Sp&eed:"},
          {"UDSpeed", "0..300 step 5"}, {"LInertia", "&Inertia:"}, {"SBInertia", "0..100"}, {"LCursor", "&Cursor:"},
          {"SpeedButton1", "..."}}},
    };
    for (const auto& f : forms) {
        // Adds the form's name to failures, since names such as PageControl1 and CBStyle occur in
        // several forms.
        SCOPED_TRACE(f.Form);
        // Created without a parent, so this pointer owns the form and deletes it, with its
        // controls, before the next row.
        std::unique_ptr<TDuvEditorForm> form(CreateEditorFormByName(f.Form, nullptr));
        // A form that cannot be created ends the whole test here, because there would be nothing
        // to search for controls.
        ASSERT_TRUE(form);
        for (const auto& [name, shown] : f.Controls) {
            // The search goes down through nested children, so a control on a tab that is not in
            // front is found too.
            auto* control = form->findChild<QWidget*>(name);
            if (!control) {
                // A missing control is recorded and skipped. This keeps a null pointer away from
                // Shown() and lets one run report the form's other differences as well.
                ADD_FAILURE() << "no control " << name;
                continue;
            }
            // The left side is a std::string, so this compares text and not the address of the
            // table's literal.
            EXPECT_EQ(Shown(control), shown) << name;
        }
    }
}

}  // namespace
