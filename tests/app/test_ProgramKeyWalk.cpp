// The data road with the keyboard alone, as a new user walks it: start, open the example
// collection, enter records, show the table, delete one, run a query, save its result as text,
// open the statistics window of the frequency graph's series, and close the program. No mouse event is sent and no control is given the focus by
// hand; a dialog of the UI services is answered as the user would type into it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <string>

#include "app/DataModules.h"
#include "app/FFieldGraph.h"
#include "app/FMain.h"
#include "app/FSelectField.h"
#include "app/FSetQuery.h"
#include "app/FTable.h"
#include "app/ULng.h"
#include "app/support_Dialogs.h"
#include "app/support_MainForm.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/DBNavigator.h"
#include "stats/FChartProp.h"
#include "stats/FStatResults.h"

using namespace qbtest;

namespace {

QWidget* Focus() { return QApplication::focusWidget(); }

// A key goes where the keyboard sends it: into an open menu, else to the focus.
void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = Focus() ? Focus() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << "no window is active";
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

bool InGrid(QWidget* w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->tabKeyNavigation()) return true;
    return false;
}

// Tab (Ctrl+Tab out of a grid, as a user leaves one) until reached() holds for the focus.
bool TabUntil(const std::function<bool(QWidget*)>& reached, int limit = 80)
{
    for (int i = 0; i < limit && !(Focus() && reached(Focus())); ++i)
        Key(Qt::Key_Tab, InGrid(Focus()) ? Qt::ControlModifier : Qt::NoModifier);
    return Focus() && reached(Focus());
}

void TabTo(QWidget* target)
{
    ASSERT_TRUE(TabUntil([target](QWidget* w) { return w == target; }))
        << "keyboard trap: Tab never reaches " << target->objectName().toStdString();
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

    // Records (four, so that the statistics of three stay offered after a delete): Ctrl+I, a
    // name typed, Enter to Next on every panel; Yes to a new record.
    const std::vector<std::string> names{"Anna", "Ben", "Cecil", "Dora"};
    Key(Qt::Key_I, Qt::ControlModifier);
    for (const std::string& name : names) {
        ASSERT_EQ(&h.Current(), &h.Panel(0));
        TypeText(h.Panel(0).Edit(), name);
        for (int panel = 0; panel < form.PanelCount(); ++panel) {
            TabTo(h.Panel(panel).BtnNextModule);
            if (panel == form.PanelCount() - 1 && name == names.back()) break;
            if (panel == form.PanelCount() - 1) h.Ui.Push(TUiAnswer::Press(mrYes));
            Key(Qt::Key_Return);
        }
    }
    Key(Qt::Key_I, Qt::ControlModifier);  // leaves input mode, the last record saved
    ASSERT_EQ(form.Table.RecordCount(), 4);
    EXPECT_EQ(form.Table.FieldByName("OBSERVER").AsString(), "Dora");

    // Show the table and delete the current record with the table window's navigator.
    Key(Qt::Key_T, Qt::ControlModifier);
    TFormTable* table = BrowseTableWindow(0);
    ASSERT_NE(table, nullptr);
    ActivateWindowOf(table);
    // The navigator is one Tab stop; arrows make its Delete button current.
    TDBNavigator& navigator = *table->DBNavigator;
    ASSERT_TRUE(TabUntil([&navigator](QWidget* w) { return navigator.isAncestorOf(w); }))
        << "keyboard trap: Tab never reaches the table window's navigator";
    QToolButton* remove = navigator.Button(nbDelete);
    for (int i = 0; i < kNavButtonCount && Focus() != remove; ++i) Key(Qt::Key_Right);
    ASSERT_EQ(Focus(), remove);
    h.Ui.Push(TUiAnswer::Press(mrOk));  // "Delete record?"
    Key(Qt::Key_Space);
    EXPECT_EQ(form.Table.RecordCount(), 3);
    table->close();  // the window manager's close key
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A query: Ctrl+F, the builder writes the SQL text for every field, OK runs it.
    h.Modals.reset();  // the builder is driven below, not closed unseen
    ActivateWindowOf(&form);
    bool builderSeen = false;
    WhenModal([&builderSeen](QWidget* modal) {
        auto* builder = qobject_cast<TFormSetQuery*>(modal);
        ASSERT_NE(builder, nullptr) << "the query builder did not show";
        builderSeen = true;
        ASSERT_TRUE(WaitFor([builder] { return builder->isActiveWindow(); }, 10000));
        TabTo(builder->BtnSQL);
        Key(Qt::Key_Space);
        ASSERT_TRUE(builder->BtnOK->isEnabled()) << "the SQL text was not written";
        TabTo(builder->BtnOK);
        Key(Qt::Key_Space);
    });
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(builderSeen);
    ASSERT_EQ(QueryTableWindows().size(), 1u);
    TFormTable* result = QueryTableWindows().front();
    ActivateWindowOf(result);
    EXPECT_EQ(result->LblCount->text(), "3");

    // Save the result as text: the file named in the save dialog, every field chosen.
    const std::string exported = h.Dir.file("result.txt");
    TabTo(result->BtnExport);
    h.Ui.Push(TUiAnswer::SaveFile(exported));
    WhenModal([](QWidget* modal) {
        auto* chooser = qobject_cast<TFormSelectField*>(modal);
        ASSERT_NE(chooser, nullptr) << "the field chooser did not show";
        ASSERT_TRUE(WaitFor([chooser] { return chooser->isActiveWindow(); }, 10000));
        TabTo(chooser->BtnSelAll);
        Key(Qt::Key_Space);
        TabTo(chooser->BtnOK);
        Key(Qt::Key_Space);
    });
    Key(Qt::Key_Space);
    ASSERT_TRUE(std::filesystem::exists(exported));
    const std::string text = ReadFileBytes(exported);
    for (const std::string& name : names)
        EXPECT_EQ(text.find(name) != std::string::npos, name != "Dora") << text;
    result->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The statistics window: Ctrl+G, the observer's name typed into the field list, Show, then
    // Properties; in the series list Shift+F10 opens the series menu, whose "Statistics" part
    // gives "Basic statistics" (the quantile question answered).
    CloseTableWindows();
    ActivateWindowOf(&form);
    Key(Qt::Key_G, Qt::ControlModifier);
    auto* graph = form.findChild<TFormFieldGraph*>();
    ASSERT_NE(graph, nullptr) << "the frequency graph did not open";
    ActivateWindowOf(graph);
    TabTo(graph->FieldListBox);
    Key(Qt::Key_O);
    ASSERT_NE(graph->FieldListBox->currentItem(), nullptr);
    EXPECT_EQ(graph->FieldListBox->currentItem()->text(), "OBSERVER");
    TabTo(graph->BtnShow);
    Key(Qt::Key_Space);
    TabTo(graph->BtnProperties);
    Key(Qt::Key_Space);
    ASSERT_NE(FormChartProp, nullptr);
    TFormChartProp& properties = *FormChartProp;
    ASSERT_TRUE(WaitFor([&properties] { return properties.isActiveWindow(); }, 10000));
    TabTo(properties.ListSeries);
    ASSERT_EQ(properties.ListSeries->currentRow(), 0);
    Key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), properties.PopupSeries) << "Shift+F10 opened no series menu";
    QAction* statistics = properties.MenuStatistics->menuAction();
    for (int i = 0; i < 30 && properties.PopupSeries->activeAction() != statistics; ++i) Key(Qt::Key_Down);
    ASSERT_EQ(properties.PopupSeries->activeAction(), statistics);
    Key(Qt::Key_Right);
    ASSERT_EQ(QApplication::activePopupWidget(), properties.MenuStatistics);
    QuantileProbability = -1;
    h.Ui.Push(TUiAnswer::Input("5"));
    Key(Qt::Key_B);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    TFormStatResults& results = FormStatResults();
    EXPECT_TRUE(results.isVisible()) << "the statistics window did not open";
    ASSERT_EQ(results.PageCount(), 1);
    EXPECT_EQ(results.PageCaption(*results.Page(0)), "Statistics: OBSERVER");
    EXPECT_EQ(results.Page(0)->Cells(1, 1), "3") << "the count of the three observers' bars";
    FreeFormStatResults();
    delete FormChartProp;
    QuantileProbability = -1;  // asked again in the next test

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
