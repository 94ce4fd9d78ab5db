// What a screen reader hears of the main window, the input panels, the memo viewer and the table
// window over the desktop's accessibility bus: one focused control after every command (also in a
// read-only collection), a memo focused as one object, a cell's editor focused under its column's
// name, and the values the status bar and the panels show, read and announced.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "app/DataModules.h"
#include "app/FMain.h"
#include "app/FMemoField.h"
#include "app/FTable.h"
#include "app/support_MainForm.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrid.h"
#include "support/WindowChecks.h"
#include "support_AtSpi.h"

using namespace qbtest;

namespace {

void ReaderActivate(QWidget* window)
{
    window->activateWindow();
    EXPECT_TRUE(WaitFor([window] { return window->isActiveWindow(); }, 10000)) << "the window was not activated";
}

std::string ControlWhere(const QWidget* control)
{
    return control ? control->metaObject()->className() + std::string(" ") + control->objectName().toStdString() +
                         " '" + control->accessibleName().toStdString() + "'"
                   : std::string("(nothing)");
}

// The window's focus is on a control of its own, which the bus tells focused and which is the
// one focused object of the window.
void ExpectOneFocus(AtSpiReader& reader, QWidget* window, const std::string& after)
{
    SCOPED_TRACE(after);
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no control has the focus";
    EXPECT_EQ(focus->window(), window) << ControlWhere(focus);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(focus);
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->text(QAccessible::Name).isEmpty()) << ControlWhere(focus) << " has no name";
    EXPECT_TRUE(reader.Focused(AtSpiReader::PathOf(face))) << ControlWhere(focus);
    // A focused table tells its current cell focused with it.
    std::vector<QAccessibleInterface*> focused = qbtest::FocusedObjects(window);
    std::erase_if(focused, [face](QAccessibleInterface* f) { return f->role() == QAccessible::Cell && f->parent() == face; });
    EXPECT_EQ(focused.size(), 1u) << ControlWhere(focus);
    for (QAccessibleInterface* other : focused)
        if (other != face)
            ADD_FAILURE() << "also focused: role " << other->role() << " '" << other->text(QAccessible::Name).toStdString()
                          << "' beside " << ControlWhere(focus);
}

// Every label of the window is read as what it shows, also one that shows a value under a name of
// its own (the main window has some).
void ExpectLabelsRead(AtSpiReader& reader, QWidget* window, bool valuesUnderNames)
{
    int named = 0;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || !label->pixmap().isNull()) continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
        const QString path = AtSpiReader::PathOf(face);
        EXPECT_EQ(reader.Text(path).toStdString(), label->text().toStdString()) << ControlWhere(label);
        if (label->accessibleName().isEmpty() || label->accessibleName() == label->text()) continue;
        ++named;
        EXPECT_EQ(reader.Name(path), label->accessibleName()) << ControlWhere(label);
        EXPECT_EQ(face->text(QAccessible::Value).toStdString(), label->text().toStdString()) << ControlWhere(label);
    }
    if (valuesUnderNames) {
        EXPECT_GT(named, 0) << "no label of " << window->objectName().toStdString() << " shows a value under its name";
    }
}

bool LabelAnnounced(AtSpiReader& reader, QLabel* label, const QString& text)
{
    const QString path = AtSpiReader::PathOf(QAccessible::queryAccessibleInterface(label));
    return reader.WaitForEvent(
        [&](const AtSpiEvent& e) { return e.Path == path && e.Member == "TextChanged" && e.Detail == "insert" && e.Text == text; },
        2000);
}

// The registry tells the program's bridge of a new listener by a signal of its own: until the
// bridge has it, changes go unannounced. A line of the test's own is changed until one is heard.
bool LabelBridgeAnnounces(AtSpiReader& reader)
{
    QLineEdit line;
    line.show();
    QApplication::processEvents();
    const QString path = AtSpiReader::PathOf(QAccessible::queryAccessibleInterface(&line));
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
        const QString text = line.text() == "1" ? "2" : "1";
        line.setText(text);
        if (reader.WaitForEvent([&](const AtSpiEvent& e) { return e.Path == path && e.Detail == "insert" && e.Text == text; }, 250))
            return true;
    }
    return false;
}

// Every control of the shown panel that takes the focus: its input controls and buttons.
std::vector<QWidget*> PanelFocusStops(TDataModule& panel)
{
    std::vector<QWidget*> stops;
    for (QWidget* control : panel.findChildren<QWidget*>())
        if (control->isVisibleTo(&panel) && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) &&
            !qobject_cast<QAbstractScrollArea*>(control->parentWidget()))  // a viewport, or its scroll bars' home
            stops.push_back(control);
    return stops;
}

}  // namespace

// Run on a desktop of its own by the test below.
TEST(ScreenReaderFocus, DISABLED_OnTheBus)
{
    AtSpiReader reader;
    ASSERT_TRUE(reader.Ready()) << reader.Failure();
    ASSERT_TRUE(LabelBridgeAnnounces(reader)) << "the program announced no change of a line in 20 s";

    MainFormHarness h;
    for (const char* name : {"SetQuery409.lng", "NvgHint409.lng"})  // the table window's texts
        std::filesystem::copy_file(ShippedCommonFolder() + name, h.Dir.file(std::string("common/") + name));
    TFormMain& form = *h.Form;
    ReaderActivate(&form);
    ExpectOneFocus(reader, &form, "the start");

    const std::string definition =
        h.WriteDefinition("survey.ini", JoinSections({kObserverSection, kWeatherSection, kBirdsSection, kNotesSection}));
    ASSERT_TRUE(h.Open(definition));
    ReaderActivate(&form);
    ExpectOneFocus(reader, &form, "Open");
    EXPECT_EQ(reader.Text(AtSpiReader::PathOf(QAccessible::queryAccessibleInterface(form.StatusPanels[2]))).toStdString(),
              definition);

    // Input mode: the record number and the section are read and their changes heard.
    reader.Events.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_FALSE(h.Current().isHidden());
    EXPECT_TRUE(LabelAnnounced(reader, form.StatusPanels[1], "Observer"));
    EXPECT_TRUE(LabelAnnounced(reader, form.StatusPanels[0], "1"));
    EXPECT_EQ(reader.Text(AtSpiReader::PathOf(QAccessible::queryAccessibleInterface(h.Current().IDtext))), "1");
    ExpectLabelsRead(reader, &form, true);
    // Every control of every panel, the memos among them, is one focused object.
    const char* const kSections[] = {"Observer", "Weather", "Birds", "Notes"};
    for (int i = 0; i < form.PanelCount(); ++i) {
        ASSERT_EQ(form.CurrentPanel(), &h.Panel(i));
        ExpectOneFocus(reader, &form, "panel " + std::to_string(i) + " shown");
        for (QWidget* stop : PanelFocusStops(h.Current())) {
            stop->setFocus(Qt::TabFocusReason);
            ExpectOneFocus(reader, &form, "Tab to " + ControlWhere(stop));
        }
        if (i + 1 == form.PanelCount()) break;
        reader.Events.clear();
        h.Current().BtnNextModule->click();
        EXPECT_TRUE(LabelAnnounced(reader, form.StatusPanels[1], kSections[i + 1]));
    }

    // The memo viewer.
    TFormMemoField* viewer = BrowseMemoField(&form.DataSource, &form.Table.FieldByName("NOTES"));
    ASSERT_NE(viewer, nullptr);
    ReaderActivate(viewer);
    viewer->DBMemo->setFocus();
    ExpectOneFocus(reader, viewer, "the memo viewer");
    viewer->close();

    // The table window: a cell being edited has its editor focused, under its column's name.
    ReaderActivate(&form);
    form.TB_Table->click();
    ASSERT_NE(FormTable, nullptr);
    TFormTable* table = FormTable;
    ReaderActivate(table);
    ExpectOneFocus(reader, table, "the table window");
    ExpectLabelsRead(reader, table, false);
    TDBGrid* grid = table->DBGrid;
    int observer = -1;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        if (grid->model()->headerData(column, Qt::Horizontal).toString() == "OBSERVER") observer = column;
    ASSERT_GE(observer, 0);
    grid->setCurrentIndex(grid->model()->index(0, observer));
    grid->edit(grid->currentIndex());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(grid->CellEditorOpen());
    ASSERT_NE(editor, grid);
    ExpectOneFocus(reader, table, "a cell edited");
    QAccessibleInterface* tableFace = QAccessible::queryAccessibleInterface(grid);
    QAccessibleInterface* editorFace = QAccessible::queryAccessibleInterface(editor);
    EXPECT_EQ(editorFace->text(QAccessible::Name), "OBSERVER");
    EXPECT_GE(tableFace->indexOfChild(editorFace), 0) << "the editor is not among the table's children";
    QTest::keyClick(editor, Qt::Key_Escape);
    h.Ui.Push(TUiAnswer::Press(mrYes));  // the record entered in the panels is kept
    table->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A collection that is read-only: input mode still has a focused control.
    ReaderActivate(&form);
    form.TB_Close->click();
    for (const char* file : {"survey.dbf", "survey.dbt"})
        std::filesystem::permissions(h.Dir.file(file),
                                     std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
    ASSERT_TRUE(h.Open(definition, 1));
    ASSERT_FALSE(form.Table.CanModify());
    ReaderActivate(&form);
    ExpectOneFocus(reader, &form, "Open of a read-only collection");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_FALSE(h.Current().isHidden());
    ExpectOneFocus(reader, &form, "input mode in a read-only collection");
    EXPECT_TRUE(h.Current().isAncestorOf(QApplication::focusWidget())) << ControlWhere(QApplication::focusWidget());
    h.TakeMessages();
}

TEST(ScreenReaderFocus, EveryCommandLeavesOneNamedFocusAndEveryValueIsRead)
{
    AtSpiDesktop desktop;
    ASSERT_TRUE(desktop.Started()) << desktop.Failure();
    std::string output;
    const int exitCode = desktop.RunTest("ScreenReaderFocus.DISABLED_OnTheBus", output, 300);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}
