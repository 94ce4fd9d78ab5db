// The data road with the keyboard alone, as a new user walks it: start, open the example
// collection, enter two records, show the table, delete one, close the program. No mouse event
// is sent; a dialog of the UI services is answered as the user would type into it.
//
// Where a window still traps the keyboard, the walk says so and steps past it by giving the
// focus to the control a user could not reach, so every later step is still walked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <string>

#include "app/DataModules.h"
#include "app/FMain.h"
#include "app/FTable.h"
#include "app/ULng.h"
#include "app/support_MainForm.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/DBNavigator.h"

using namespace qbtest;

namespace {

QWidget* Focus() { return QApplication::focusWidget(); }

void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = Focus() ? Focus() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << "no window is active";
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// Tab until target has the focus; a trap is reported and stepped past.
void TabTo(QWidget* target, const std::string& trap, int limit = 80)
{
    for (int i = 0; i < limit && Focus() != target; ++i) Key(Qt::Key_Tab);
    if (Focus() == target) return;
    ADD_FAILURE() << "keyboard trap: Tab never reaches " << target->objectName().toStdString() << " (" << trap << ")";
    target->setFocus(Qt::TabFocusReason);
}

void ActivateWindowOf(QWidget* widget)
{
    widget->window()->activateWindow();
    EXPECT_TRUE(WaitFor([widget] { return widget->window()->isActiveWindow(); }, 10000));
}

}  // namespace

TEST(ProgramKeyWalk, OpenEnterShowDeleteAndClose)
{
    MainFormHarness h;  // the information window at start is closed as Esc closes it
    for (const char* name : {"SetQuery409.lng", "NvgHint409.lng"})
        std::filesystem::copy_file(ShippedCommonFolder() + name, h.Dir.file(std::string("common/") + name));
    const std::string definition = h.Dir.file("survey.ini");
    std::filesystem::copy_file(std::string(QB_TEST_DATA) + "/../../examples/survey.ini", definition);
    TFormMain& form = *h.Form;
    ActivateWindowOf(&form);

    // Open the example collection: Ctrl+O, its name typed into the open dialog.
    h.Ui.Push(TUiAnswer::OpenFile(definition));
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_NE(form.Definition(), nullptr);

    // Two records: Ctrl+I, a name typed, Enter to Next on every panel; Yes to a new record.
    Key(Qt::Key_I, Qt::ControlModifier);
    for (const char* name : {"Anna", "Ben"}) {
        ASSERT_EQ(&h.Current(), &h.Panel(0));
        TypeText(h.Panel(0).Edit(), name);
        for (int panel = 0; panel < form.PanelCount(); ++panel) {
            TabTo(h.Panel(panel).BtnNextModule, "input panel");
            if (panel == form.PanelCount() - 1 && std::string(name) == "Anna") h.Ui.Push(TUiAnswer::Press(mrYes));
            if (panel == form.PanelCount() - 1 && std::string(name) == "Ben") break;
            Key(Qt::Key_Return);
        }
    }
    Key(Qt::Key_I, Qt::ControlModifier);  // leaves input mode, the second record saved
    ASSERT_EQ(form.Table.RecordCount(), 2);
    EXPECT_EQ(form.Table.FieldByName("OBSERVER").AsString(), "Ben");

    // Show the table and delete the current record with the table window's navigator.
    Key(Qt::Key_T, Qt::ControlModifier);
    TFormTable* table = BrowseTableWindow(0);
    ASSERT_NE(table, nullptr);
    ActivateWindowOf(table);
    QToolButton* remove = table->DBNavigator->Button(nbDelete);
    // The table window's keyboard trap (its grid keeps Tab, its navigator takes no focus) is
    // mended apart; until then this step fails here and the walk goes on past it.
    TabTo(remove, "the table window's grid keeps Tab and its navigator takes no focus");
    h.Ui.Push(TUiAnswer::Press(mrOk));  // "Delete record?"
    Key(Qt::Key_Space);
    EXPECT_EQ(form.Table.RecordCount(), 1);

    // Close the program (the window manager's close key); the question answered Yes.
    CloseTableWindows();
    ActivateWindowOf(&form);
    h.Ui.Push(TUiAnswer::Press(mrYes));
    EXPECT_TRUE(form.close());
    h.Form.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FreeLngModules();
    EXPECT_TRUE(h.Ui.Failures().empty());
}
