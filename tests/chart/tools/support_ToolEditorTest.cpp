/*
 * Checks tool editors by comparing what a tool publishes and what its chart saves before and after
 * the editor is used. PublishedValues flattens a tool into strings, ChangedValues compares two
 * such lists, and Saved gives the chart's file. The editor is either embedded alone in a sheet or
 * reached through the Tools page. Control actions are functions applied to a widget found by name,
 * so one table of cases can drive many kinds of control. Settle has to follow whatever shows or
 * switches a form, because part of that work runs from timers and posted events.
 */
#include "chart/tools/support_ToolEditorTest.h"

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <algorithm>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>

#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/Series.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Collection.h"
#include "support/WindowChecks.h"

namespace toolstest {

namespace {

// Walks the published properties depth first and builds the path on the way down. A collection
// held as Items gives its own properties as "Items.X" and those of its first item as "Items[0].X".
// An object met at depth 8 is not entered and adds no line, which also ends the walk if objects
// hold each other in a ring.
void AppendValues(TPersistent& object, const std::string& prefix, std::vector<std::string>& values, int depth)
{
    for (const TPropInfo* info : object.ClassType().Properties()) {
        const std::string path = prefix + info->Name;
        switch (info->Kind) {
        case TPropKind::Event:
        // Neither kind is listed, so a changed event handler or component reference does not show
        // when two lists are compared.
        case TPropKind::Component: break;
        case TPropKind::Object:
        case TPropKind::Collection: {
            // Made on first read: a part made by a look of the editor counts as it would read.
            auto* held = info->Object ? dynamic_cast<TPersistent*>(info->Object(object, true)) : nullptr;
            if (!held) {
                values.push_back(path + "=none");
            } else if (depth < 8) {
                AppendValues(*held, path + ".", values, depth + 1);
                if (auto* list = dynamic_cast<TCollection*>(held))
                    for (int i = 0; i < list->Count(); ++i)
                        AppendValues(*list->Items(i), path + "[" + std::to_string(i) + "].", values, depth + 1);
            }
            break;
        }
        default:
            // A property only written (kept for reading old files) has nothing to show.
            if (info->Get) values.push_back(path + "=" + info->Get(object).AsString());
        }
    }
}

}  // namespace

std::vector<std::string> PublishedValues(TPersistent& object)
{
    std::vector<std::string> values;
    AppendValues(object, "", values, 0);
    return values;
}

// Compares whole strings, ignoring order: {"A=1", "B=2"} against {"A=1", "B=3"} gives {"B=3",
// "-B=2"}. A changed value therefore appears twice, new entries first and lost ones after them.
// How often a string occurs is not compared.
std::vector<std::string> ChangedValues(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::vector<std::string> changed;
    for (const std::string& value : after)
        if (std::find(before.begin(), before.end(), value) == before.end()) changed.push_back(value);
    for (const std::string& value : before)
        if (std::find(after.begin(), after.end(), value) == after.end()) changed.push_back("-" + value);
    return changed;
}

TToolOnChart::TToolOnChart(const TClassInfo& toolClass)
{
    StartToolsModules();
    chart.SetName("Chart1");
    PlainChart(chart, 400, 300);
    tool = dynamic_cast<TDuvCustomTool*>(toolClass.Create(&chart));
    tool->SetName("Tool1");
    tool->SetParentChart(&chart);
    // Drops the repaints the setup itself asked for, so the first count a test takes starts from
    // zero.
    TakeRepaints();
}

TRecordingCanvas& TToolOnChart::Canvas() { return dynamic_cast<TRecordingCanvas&>(chart.Canvas()); }

// Counts the recorded Invalidate entries, then clears the record so that the next call counts only
// what came after this one.
int TToolOnChart::TakeRepaints()
{
    const int count = static_cast<int>(Canvas().Texts("Invalidate").size());
    Canvas().Clear();
    return count;
}

TEmbeddedToolEditor::TEmbeddedToolEditor(TDuvCustomTool* tool, QSize size)
    : TEmbeddedToolEditor(tool, tool->GetEditorClassName().c_str(), size)
{
}

TEmbeddedToolEditor::TEmbeddedToolEditor(TPersistent* edited, const char* formClass, QSize size)
{
    sheet.resize(size);
    sheet.show();
    form = CreateEditorFormByName(formClass, &sheet);
    // The fatal ASSERT macros cannot be used in a constructor, so the failure is recorded by hand
    // and form stays null.
    if (!form) {
        ADD_FAILURE() << "no editor form " << formClass;
        return;
    }
    form->SetAlign(alClient);
    EmbedFormWithTag(form, &sheet, edited);
    Settle();
}

std::vector<TDuvCustomTool*> ToolsOnChart(TChart& chart, const std::vector<TToolsTabCase>& cases,
                                          const std::vector<std::pair<double, double>>& points)
{
    StartToolsModules();
    chart.SetName("Chart1");
    PlainChart(chart, 400, 300);
    auto* series = new TLineSeries(&chart);
    series->SetName("Series1");
    series->SetParentChart(&chart);
    for (const auto& [x, y] : points) series->AddXYArrays(&x, &y, 1);
    std::vector<TDuvCustomTool*> tools;
    for (const TToolsTabCase& c : cases) {
        auto* tool = dynamic_cast<TDuvCustomTool*>(c.Tool().Create(&chart));
        // Numbered by position: the case at index 0 gives "Tool1". The result keeps the order of
        // the cases, and ExpectToolsTabOpensEachUnchanged relies on tools[i] belonging to
        // cases[i].
        tool->SetName("Tool" + std::to_string(tools.size() + 1));
        tool->SetParentChart(&chart);
        if (auto* onSeries = dynamic_cast<TDuvCustomToolSeries*>(tool)) onSeries->SetSeries(series);
        if (auto* onAxis = dynamic_cast<TDuvCustomToolAxis*>(tool)) onAxis->SetAxis(chart.BottomAxis());
        tools.push_back(tool);
    }
    return tools;
}

void ExpectToolsTabOpensEachUnchanged(TChart& chart, const std::vector<TDuvCustomTool*>& tools,
                                      const std::vector<TToolsTabCase>& cases)
{
    // Saved before the page exists, so a change made by merely opening the page is caught too.
    const std::string file = Saved(chart, true);
    std::unique_ptr<TFormDuvTools> page = ShownToolsPage(chart);
    ASSERT_TRUE(page);
    page->resize(760, 560);
    Settle();
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    for (std::size_t i = 0; i < tools.size(); ++i) {
        SCOPED_TRACE(cases[i].Form);
        // Reading the values also makes the parts that are created on first read, so the editor
        // creating one does not count as a change.
        const std::vector<std::string> before = PublishedValues(*tools[i]);
        page->LBTools->setCurrentRow(static_cast<int>(i));
        // Setting the row in code emits no click signal, so the page's handler is called directly.
        page->LBToolsClick();
        Settle();
        TDuvEditorForm* editor = page->ToolEditor();
        // Ends the whole walk when no editor came up, because the checks below dereference it.
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->objectName().toStdString(), cases[i].Form);
        EXPECT_EQ(editor->Tag(), tools[i]);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(ChangedValues(before, PublishedValues(*tools[i])), std::vector<std::string>{});
        if (!shots.isEmpty()) page->grab().save(shots + "/tools_page_" + cases[i].Shot + ".png");
    }
    EXPECT_EQ(Saved(chart, true), file);
}

void Settle()
{
    // Two rounds: a timer of interval 1 may start another. Each round first lets such a timer
    // come due: on a busy machine the round could otherwise end before it is.
    for (int i = 0; i < 2; ++i) {
        QThread::msleep(2);
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

QStringList ComboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// This action and the ones below use the cast result at once, so a case has to name a control of
// the matching kind. A disabled button ignores click().
TControlAction Click()
{
    return [](QWidget* control) { qobject_cast<QAbstractButton*>(control)->click(); };
}

TControlAction Choose(int index)
{
    return [index](QWidget* control) { qobject_cast<QComboBox*>(control)->setCurrentIndex(index); };
}

// setValue clamps to the control's range and signals nothing if the value is already there, so a
// case meant to write needs a different value within the range. The same holds for SlideTo.
TControlAction SpinTo(int value)
{
    return [value](QWidget* control) { qobject_cast<QSpinBox*>(control)->setValue(value); };
}

TControlAction SlideTo(int value)
{
    return [value](QWidget* control) { qobject_cast<QAbstractSlider*>(control)->setValue(value); };
}

TControlAction Type(const std::string& text)
{
    return [text](QWidget* control) {
        auto* edit = qobject_cast<QLineEdit*>(control);
        edit->setText(QString::fromStdString(text));
        // setText does not emit editingFinished, so it is emitted here to stand for the user
        // leaving the edit.
        emit edit->editingFinished();
    };
}

// Cases build on each other: a control that an earlier setting enables has to come after it in the
// table. Both charts must start out alike, since the files are compared whole at the end.
void ExpectControlsWrite(const TEmbeddedToolEditor& editor, TToolOnChart& edited, TToolOnChart& coded,
                         const std::vector<TControlCase>& cases)
{
    for (const TControlCase& c : cases) {
        SCOPED_TRACE(c.Control);
        QWidget* control = editor.Control(c.Control);
        // Control has already recorded the failure. Skipping the case leaves both tools without
        // its value, so the file comparison still means something.
        if (!control) continue;
        // Checked separately, because setting a value in code also works on a disabled combo box,
        // spin box or slider.
        EXPECT_TRUE(control->isEnabled());
        c.Act(control);
        EXPECT_EQ(GetPropValue(edited.tool, c.Path).AsString(), c.Value.AsString()) << c.Path;
        SetPropValue(coded.tool, c.Path, c.Value);
    }
    // The text form comes first since its differences can be read; the default form is compared as
    // well.
    EXPECT_EQ(Saved(edited.chart, true), Saved(coded.chart, true));
    EXPECT_EQ(Saved(edited.chart), Saved(coded.chart));
}

void ExpectRepaints(const TEmbeddedToolEditor& editor, TToolOnChart& edited, const std::vector<TRepaintCase>& cases)
{
    // This call also empties the record, so the first case is charged only with its own repaints.
    EXPECT_EQ(edited.TakeRepaints(), 0) << "loading repaints nothing";
    for (const TRepaintCase& c : cases) {
        QWidget* control = editor.Control(c.Control);
        if (!control) continue;
        c.Act(control);
        EXPECT_EQ(edited.TakeRepaints(), c.Repaints) << c.Control;
    }
}

// Finds the page controls through the form's control table, then turns to each visible tab in turn
// and checks the controls as they are laid out there.
void ExpectPagesFit(const TEmbeddedToolEditor& editor, const std::string& name)
{
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    const TBuiltForm& built = editor.form->Built();
    for (const TControlRow& row : built.Table().Rows) {
        if (row.Kind != TControlKind::PageControl) continue;
        auto* pages = built.Get<QTabWidget>(row.Name);
        // QTabWidget keeps its pages in a stack. For a nested page control the parent is thus the
        // outer page, the next parent the stack, and the one above it the outer tab widget; for
        // one that is not nested the cast below gives null.
        QWidget* sheet = pages->parentWidget();
        QWidget* stack = sheet->parentWidget();
        // The page control of a page shows with its page, and its pictures are named after it.
        QString prefix = QString::fromStdString(name) + "-";
        if (auto* outer = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr)) {
            // isVisible is true only if every ancestor shows, so without this the inner controls
            // would be passed over unchecked.
            outer->setCurrentWidget(sheet);
            // With name "Tool", an outer tab "&Pen Style" and an inner tab "Format", the picture
            // becomes "Tool-pen-style-format.png".
            prefix += outer->tabText(outer->indexOf(sheet)).remove('&').replace(' ', '-').toLower() + "-";
        }
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i)) continue;
            pages->setCurrentIndex(i);
            Settle();
            QWidget* page = pages->widget(i);
            const std::string where = name + "/" + pages->tabText(i).remove('&').toStdString();
            std::vector<QWidget*> shown;
            // Direct children only: their geometry is relative to this page, while that of deeper
            // controls is relative to another parent.
            for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!control->isVisible()) continue;
                EXPECT_TRUE(QRect(QPoint(0, 0), page->size()).contains(control->geometry()))
                    << where << ": " << control->objectName().toStdString();
                // Each control is compared with those already seen, so every pair is checked once.
                // Rectangles that merely touch, such as columns 0 to 9 and 10 to 19, do not
                // intersect.
                for (QWidget* other : shown)
                    EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                        << where << ": " << control->objectName().toStdString() << " overlaps "
                        << other->objectName().toStdString();
                shown.push_back(control);
            }
            // Repeated for each tab, because controls on a hidden page are not laid out for show
            // until it is chosen; both checks are given the whole sheet, not just the page.
            std::vector<std::string> faults = qbtest::LayoutFaults(&editor.sheet);
            int controls = 0;
            qbtest::AppendAccessibilityFaults(&editor.sheet, faults, controls);
            for (const std::string& fault : faults) ADD_FAILURE() << where << ": " << fault;
            const QString tab = pages->tabText(i).remove('&').replace(' ', '-').toLower();
            if (!shots.isEmpty()) editor.sheet.grab().save(shots + "/" + prefix + tab + ".png");
        }
    }
}

}  // namespace toolstest
