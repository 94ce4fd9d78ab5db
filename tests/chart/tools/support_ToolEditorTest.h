#pragma once
// The tool editors' tests: a tool on a chart as the chart editor's Tools page edits it, the
// editor that page would embed for it, every published value of the tool, and the walk that
// drives controls one by one and compares the chart's file with one whose tool was set in code.
#include <QApplication>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/DuvEditorForm.h"
#include "chart/engine/Chart.h"
#include "platform/core/Properties.h"
#include "support/TestSupport.h"

class QComboBox;
class TDuvCustomTool;
class TRecordingCanvas;

namespace toolstest {

// Every published value of the object and of the objects it holds, one "path=value" each.
std::vector<std::string> PublishedValues(TPersistent& object);
// The values of after that before did not hold ("path=value"), and those it lost ("-path=value").
std::vector<std::string> ChangedValues(const std::vector<std::string>& before, const std::vector<std::string>& after);

// A 400 x 300 chart "Chart1" on the recording canvas holding one tool "Tool1" of the class.
class TToolOnChart {
public:
    explicit TToolOnChart(const TClassInfo& toolClass);
    template <class T>
    T& Tool() const
    {
        return dynamic_cast<T&>(*tool);
    }
    TRecordingCanvas& Canvas();
    // Repaints asked for since the last call.
    int TakeRepaints();

    TChart chart;
    TDuvCustomTool* tool = nullptr;
};

// The editor the Tools page shows for a tool: made by the name the tool answers, filling a
// shown sheet, the tool in its Tag; the events that follow showing (its timers) have run.
class TEmbeddedToolEditor {
public:
    explicit TEmbeddedToolEditor(TDuvCustomTool* tool, QSize size = {700, 520});
    // The form of class formClass editing that object (null: a form with nothing to edit).
    TEmbeddedToolEditor(TPersistent* edited, const char* formClass, QSize size = {700, 520});
    template <class F>
    F& As() const
    {
        return dynamic_cast<F&>(*form);
    }
    template <class W = QWidget>
    W* Control(const std::string& name) const
    {
        W* control = form->findChild<W*>(QString::fromStdString(name));
        if (!control) ADD_FAILURE() << "no control " << name;
        return control;
    }

    mutable QWidget sheet;
    TDuvEditorForm* form = nullptr;
};

// One tool the chart editor's Tools tab lists: its class, the form it opens (the form's object
// name) and the name of its picture (taken with QB_EDITOR_SHOTS naming a folder).
struct TToolsTabCase {
    const TClassInfo& (*Tool)();
    const char* Form;
    const char* Shot;
};

// A 400 x 300 chart "Chart1" with a line series "Series1" of the points (x, y) and one tool of each
// case ("Tool1", ...), put on the series and on the bottom axis where the tool takes them.
std::vector<TDuvCustomTool*> ToolsOnChart(TChart& chart, const std::vector<TToolsTabCase>& cases,
                                          const std::vector<std::pair<double, double>>& points = {});

// Choosing each tool on the Tools tab shows the form of its case with the tool in its Tag, and
// changes no published value of the tool and nothing of the chart's file.
void ExpectToolsTabOpensEachUnchanged(TChart& chart, const std::vector<TDuvCustomTool*>& tools,
                                      const std::vector<TToolsTabCase>& cases);

// Runs the events pending (timers of interval 0 and 1 included).
void Settle();

// The texts of the combo box's items, in order.
QStringList ComboItems(const QComboBox* combo);

// What a user does to a control.
using TControlAction = std::function<void(QWidget* control)>;
TControlAction Click();  // a check box or button
TControlAction Choose(int index);  // a combo box item
TControlAction SpinTo(int value);  // an up-down
TControlAction SlideTo(int value);  // a track bar or scroll bar
TControlAction Type(const std::string& text);  // an edit, then leaving it

// One control, what is done to it, and the property it then holds.
struct TControlCase {
    const char* Control;
    TControlAction Act;
    const char* Path;
    TVariant Value;
};

// Does each case to the editor of edited in turn, expecting its property to take the value,
// and sets the same values on coded in code; then both charts' files must be byte for byte
// alike, so the controls write exactly what they say.
void ExpectControlsWrite(const TEmbeddedToolEditor& editor, TToolOnChart& edited, TToolOnChart& coded,
                         const std::vector<TControlCase>& cases);

// One control, what is done to it, and how many repaints the chart then asks for.
struct TRepaintCase {
    const char* Control;
    TControlAction Act;
    int Repaints;
};

// Showing the editor asked for no repaint; then each case in turn asks for its count: the
// settings of the look go through the setters, the others are stored directly.
void ExpectRepaints(const TEmbeddedToolEditor& editor, TToolOnChart& edited, const std::vector<TRepaintCase>& cases);

// The window of class W a modal run shows.
template <class W>
W* ShownWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<W*>(window); form && form->isVisible()) return form;
    return nullptr;
}

// Every control shown on each page of every page control of the editor lies inside its parent
// without overlapping another
// and fits its text, and every control has its names;
// with QB_EDITOR_SHOTS naming a folder, a picture of each page goes there as <name>-<page>.png.
void ExpectPagesFit(const TEmbeddedToolEditor& editor, const std::string& name);

}  // namespace toolstest
