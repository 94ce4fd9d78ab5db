// The keys that move the focus, sent as the keyboard sends them to the focused control: Tab
// leaves memos whose text takes no TAB, Ctrl+Tab leaves the others and every grid, Tab leaves a
// grid past its last cell, Ctrl+Tab and Ctrl+PageDown switch tabs from inside a page, arrows
// choose in a radio group and Tab enters a group at its choice, Shift+F10 and the Menu key open
// the focused control's context menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QCheckBox>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "platform/ui/FocusKeys.h"
#include "platform/ui/FormTable.h"

namespace {

// A window of an edit, the control under test and another edit, in that Tab order.
class FocusKeysTest : public testing::Test {
protected:
    FocusKeysTest() { InstallFocusKeys(); }

    // The control goes last but for the edit after it.
    void Place(QWidget* control)
    {
        control->setParent(&window);
        layout->addWidget(control);
        after = new QLineEdit(&window);
        layout->addWidget(after);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }
    static void Focus(QWidget* control)
    {
        control->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
    }

    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QLineEdit* before = new QLineEdit(&window);
    QLineEdit* after = nullptr;
};

const TControlTable& MemoTable()
{
    static const TControlTable table{
        .Name = "FocusMemos",
        .Rows = {
            {.Kind = TControlKind::Memo, .Name = "Plain", .Caption = "Plain"},
            {.Kind = TControlKind::Memo, .Name = "Tabbed", .Caption = "Tabbed", .TakesTab = true},
        },
    };
    return table;
}

}  // namespace

// Every kind of memo: Tab types into none but those whose text takes TAB; the keys that leave
// leave forward and back, and the text stays as it was.
TEST_F(FocusKeysTest, TabLeavesAMemoUnlessItsTextTakesTab)
{
    auto* host = new QWidget;
    const TBuiltForm built = BuildForm(host, MemoTable());
    auto* byHand = new QPlainTextEdit;
    auto* tabbedByHand = new QPlainTextEdit;
    SetTakesTab(tabbedByHand);
    const struct {
        const char* memo;
        QPlainTextEdit* control;
        bool takesTab;
    } cases[] = {
        {"made by hand", byHand, false},
        {"table row", built.Get<QPlainTextEdit>("Plain"), false},
        {"table row taking TAB", built.Get<QPlainTextEdit>("Tabbed"), true},
        {"made by hand, taking TAB", tabbedByHand, true},
    };
    layout->addWidget(host);
    for (const auto& c : cases) {
        c.control->setParent(&window);
        layout->addWidget(c.control);
    }
    Place(new QWidget);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memo);
        c.control->setPlainText("text");
        const Qt::KeyboardModifiers leave = c.takesTab ? Qt::ControlModifier : Qt::NoModifier;
        Focus(c.control);
        if (c.takesTab) {
            Press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), c.control);
            EXPECT_EQ(c.control->toPlainText(), "\ttext");
            c.control->setPlainText("text");
        }
        Press(Qt::Key_Tab, leave);
        EXPECT_NE(QApplication::focusWidget(), c.control) << "forward";
        Focus(c.control);
        Press(Qt::Key_Backtab, leave | Qt::ShiftModifier);
        EXPECT_NE(QApplication::focusWidget(), c.control) << "back";
        EXPECT_EQ(c.control->toPlainText(), "text");
    }
}

// A grid keeps Tab for its cells up to the last one (Shift+Tab down to the first, past a heading
// row), then lets it go; Ctrl+Tab leaves from any cell, also from an open cell editor, whose
// text is kept.
TEST_F(FocusKeysTest, AGridLetsTabGoAtItsEndsAndCtrlTabAnywhere)
{
    auto* grid = new QTableWidget(3, 2);  // a heading and two rows
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column) {
            grid->setItem(row, column, new QTableWidgetItem("c"));
            if (row == 0) grid->item(row, column)->setFlags(Qt::ItemIsEnabled);
        }
    Place(grid);
    const struct {
        const char* step;
        int row, column, key;
        Qt::KeyboardModifiers modifiers;
        QWidget* focus;  // after the key; null: still in the grid
        int rowAfter, columnAfter;
    } cases[] = {
        {"Tab to the next cell", 1, 0, Qt::Key_Tab, Qt::NoModifier, nullptr, 1, 1},
        {"Tab to the next row", 1, 1, Qt::Key_Tab, Qt::NoModifier, nullptr, 2, 0},
        {"Tab past the last cell", 2, 1, Qt::Key_Tab, Qt::NoModifier, after, 2, 1},
        {"Shift+Tab back", 2, 0, Qt::Key_Backtab, Qt::ShiftModifier, nullptr, 1, 1},
        {"Shift+Tab before the first cell", 1, 0, Qt::Key_Backtab, Qt::ShiftModifier, before, 1, 0},
        {"Ctrl+Tab from a middle cell", 1, 1, Qt::Key_Tab, Qt::ControlModifier, after, 1, 1},
        {"Ctrl+Shift+Tab from a middle cell", 2, 0, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, before, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Focus(grid);
        grid->setCurrentCell(c.row, c.column);
        Press(c.key, c.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), c.focus ? c.focus : grid);
        EXPECT_EQ(grid->currentRow(), c.rowAfter);
        EXPECT_EQ(grid->currentColumn(), c.columnAfter);
    }
    // From a cell being typed into.
    Focus(grid);
    grid->setCurrentCell(1, 0);
    grid->editItem(grid->item(1, 0));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid);
    QTest::keyClicks(editor, "new");
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(grid->item(1, 0)->text(), "new");
}

// Ctrl+Tab and Ctrl+PageDown switch to the next tab wherever the focus is in the tab widget,
// also in a control that takes the arrows and Tab for itself, skipping a disabled tab and going
// round; with Shift, and Ctrl+PageUp, back. A tab bar of its own switches for the pages it shows.
TEST_F(FocusKeysTest, CtrlTabSwitchesTabsFromInsideAPage)
{
    auto* tabs = new QTabWidget;
    QListWidget* lists[3];
    for (int i = 0; i < 3; ++i) {
        lists[i] = new QListWidget;
        lists[i]->addItems({"a", "b"});
        tabs->addTab(lists[i], QString("Page %1").arg(i));
    }
    tabs->setTabEnabled(1, false);
    auto* pages = new QWidget;
    auto* bar = new QTabBar(pages);
    for (const char* page : {"Standard", "Extended"}) bar->addTab(page);
    auto* charts = new QListWidget(pages);
    auto* pagesLayout = new QVBoxLayout(pages);
    pagesLayout->addWidget(bar);
    pagesLayout->addWidget(charts);
    SetTabBarOf(pages, bar);
    layout->addWidget(pages);
    Place(tabs);
    const struct {
        const char* key;
        int key_;
        Qt::KeyboardModifiers modifiers;
        int tab;
    } cases[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 2},
        {"Ctrl+Tab round", Qt::Key_Tab, Qt::ControlModifier, 0},
        {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, 2},
        {"Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier, 0},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Focus(lists[tabs->currentIndex()]);
        Press(c.key_, c.modifiers);
        EXPECT_EQ(tabs->currentIndex(), c.tab);
    }
    Focus(charts);
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(bar->currentIndex(), 1);
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), charts);
}

// A control beside the tabs of its page (a list left of them), and the page's own container
// when it holds the focus, switch the page's tabs by Ctrl+PageDown and Ctrl+PageUp.
TEST_F(FocusKeysTest, CtrlPageDownSwitchesThePagesTabsFromBesideThem)
{
    auto* page = new QWidget;
    page->setFocusPolicy(Qt::StrongFocus);
    auto* beside = new QListWidget(page);
    beside->addItems({"Left", "Right"});
    auto* tabs = new QTabWidget(page);
    for (const char* name : {"Scales", "Title", "Labels"}) tabs->addTab(new QCheckBox(name), name);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->addWidget(beside);
    pageLayout->addWidget(tabs);
    Place(page);
    for (QWidget* focus : {static_cast<QWidget*>(beside), page}) {
        SCOPED_TRACE(focus == page ? "the page" : "the list beside the tabs");
        tabs->setCurrentIndex(0);
        Focus(focus);
        Press(Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), 1);
        Press(Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), focus);
    }
}

// In either kind of radio group, arrows choose the neighbouring item (none chosen yet or not),
// and Tab enters the group at the item chosen now, else at the first: not at the one focused last,
// which belonged to another record.
TEST_F(FocusKeysTest, ArrowsChooseAndTabEntersAGroupAtItsChoice)
{
    const auto group = [](bool buttonGroup) {
        auto* box = new QGroupBox("Kind");
        auto* boxLayout = new QVBoxLayout(box);
        auto* exclusive = buttonGroup ? new QButtonGroup(box) : nullptr;
        for (const char* item : {"One", "Two", "Three"}) {
            auto* radio = new QRadioButton(item, box);
            boxLayout->addWidget(radio);
            if (exclusive) exclusive->addButton(radio);
        }
        return box;
    };
    QGroupBox* boxes[] = {group(false), group(true)};
    layout->addWidget(boxes[0]);
    Place(boxes[1]);
    for (QGroupBox* box : boxes) {
        SCOPED_TRACE(box == boxes[0] ? "buttons of one parent" : "button group");
        const QList<QRadioButton*> items = box->findChildren<QRadioButton*>();
        const auto checked = [&] {
            for (int i = 0; i < items.size(); ++i)
                if (items[i]->isChecked()) return i;
            return -1;
        };
        // Into the group before anything is chosen: the first item.
        Focus(before);
        for (int guard = 0; guard < 4 && !box->isAncestorOf(QApplication::focusWidget()); ++guard) Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), items[0]);
        EXPECT_EQ(checked(), -1) << "Tab alone chooses nothing";
        Press(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), items[1]);
        EXPECT_EQ(checked(), 1);
        Press(Qt::Key_Down);
        Press(Qt::Key_Up);
        EXPECT_EQ(checked(), 1);
        Press(Qt::Key_Down);
        EXPECT_EQ(checked(), 2);
        // Another record chooses the first item: Tab enters there.
        items[0]->setChecked(true);
        Focus(before);
        for (int guard = 0; guard < 4 && !box->isAncestorOf(QApplication::focusWidget()); ++guard) Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), items[0]);
        // A record with no choice: at the first item, also from behind.
        Press(Qt::Key_Down);
        ASSERT_EQ(checked(), 1);
        QButtonGroup* buttons = items[0]->group();
        for (QRadioButton* item : items) {
            item->setAutoExclusive(false);
            if (buttons) buttons->setExclusive(false);
            item->setChecked(false);
        }
        for (QRadioButton* item : items) item->setAutoExclusive(!buttons);
        if (buttons) buttons->setExclusive(true);
        ASSERT_EQ(checked(), -1);
        Focus(after);
        for (int guard = 0; guard < 4 && !box->isAncestorOf(QApplication::focusWidget()); ++guard)
            Press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), items[0]);
        EXPECT_EQ(checked(), -1);
    }
}

namespace {

// A control with a menu of its own handler.
class TOwnMenuBox : public QLineEdit {
public:
    QPoint At{-1, -1};
    QContextMenuEvent::Reason Reason = QContextMenuEvent::Other;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        At = event->pos();
        Reason = event->reason();
    }
};

}  // namespace

// Shift+F10 and the Menu key open the focused control's context menu, whichever way it has one:
// a list's custom menu opens at its current item (in the viewport's points, as a right click
// gives them), a control's own menu handler hears a keyboard request, a control with actions
// shows them; the key types nothing, and a control without a menu passes it to its parent.
TEST_F(FocusKeysTest, ShiftF10AndTheMenuKeyOpenTheFocusedControlsMenu)
{
    auto* list = new QListWidget;
    list->addItems({"one", "two", "three"});
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QPoint listAt(-1, -1);
    QObject::connect(list, &QWidget::customContextMenuRequested, list, [&listAt](const QPoint& at) { listAt = at; });
    auto* own = new TOwnMenuBox;
    auto* actions = new QLineEdit;
    actions->setContextMenuPolicy(Qt::ActionsContextMenu);
    actions->addAction("Command");
    auto* panel = new QWidget;
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    int panelMenus = 0;
    QObject::connect(panel, &QWidget::customContextMenuRequested, panel, [&panelMenus] { ++panelMenus; });
    auto* plain = new QLineEdit(panel);
    plain->setContextMenuPolicy(Qt::NoContextMenu);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(plain);
    layout->addWidget(list);
    layout->addWidget(own);
    layout->addWidget(actions);
    Place(panel);

    const std::pair<int, Qt::KeyboardModifiers> keys[] = {{Qt::Key_F10, Qt::ShiftModifier}, {Qt::Key_Menu, Qt::NoModifier}};
    for (const auto& [key, modifiers] : keys) {
        SCOPED_TRACE(key == Qt::Key_Menu ? "Menu" : "Shift+F10");
        Focus(list);
        list->setCurrentRow(1);
        listAt = {-1, -1};
        Press(key, modifiers);
        EXPECT_EQ(listAt, list->visualItemRect(list->item(1)).center());

        Focus(own);
        own->At = {-1, -1};
        Press(key, modifiers);
        EXPECT_EQ(own->Reason, QContextMenuEvent::Keyboard);
        EXPECT_TRUE(own->rect().contains(own->At)) << own->At.x() << "," << own->At.y();
        EXPECT_EQ(own->text(), "");

        Focus(actions);
        QList<QAction*> shown;
        QTimer::singleShot(0, [&shown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = menu->actions();
                menu->close();
            }
        });
        Press(key, modifiers);
        EXPECT_EQ(shown, actions->actions()) << "the actions' menu did not open";
        QApplication::setActiveWindow(&window);  // the closed menu took the activation with it
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        Focus(plain);
        panelMenus = 0;
        Press(key, modifiers);
        EXPECT_EQ(panelMenus, 1);
    }
}

// What each key decides for each kind of control, asked without a key sent or a window shown.
TEST(FocusKeyDecisions, EachControlsKeysDecideAsTheFilterActs)
{
    using TAction = TFocusKeyDecision::TAction;
    QWidget window;
    auto* plain = new QPlainTextEdit(&window);
    auto* tabbed = new QPlainTextEdit(&window);
    SetTakesTab(tabbed);
    auto* readOnly = new QPlainTextEdit(&window);
    SetTakesTab(readOnly);
    readOnly->setReadOnly(true);
    auto* grid = new QTableWidget(2, 2, &window);
    auto* pages = new QTabWidget(&window);
    auto* inPage = new QLineEdit;
    pages->addTab(inPage, "One");
    pages->addTab(new QWidget, "Two");
    auto* group = new QGroupBox(&window);
    auto* first = new QRadioButton("a", group);
    new QRadioButton("b", group);
    const auto at = [grid](int row, int column) {
        grid->setCurrentCell(row, column);
        return grid;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    const struct {
        const char* Name;
        std::function<QWidget*()> Focus;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        TAction Action;
        std::function<QWidget*()> Target;  // none: the focus
        bool Next;
    } cases[] = {
        {"Tab in a memo", [&] { return plain; }, Qt::Key_Tab, none, TAction::Leave, nullptr, true},
        {"Shift+Tab in a memo", [&] { return plain; }, Qt::Key_Backtab, shift, TAction::Leave, nullptr, false},
        {"Tab in a memo that takes it", [&] { return tabbed; }, Qt::Key_Tab, none, TAction::EnterChoice, nullptr, true},
        {"Ctrl+Tab in a memo that takes Tab", [&] { return tabbed; }, Qt::Key_Tab, ctrl, TAction::Leave, nullptr, true},
        {"Tab in its viewport", [&] { return tabbed->viewport(); }, Qt::Key_Tab, ctrl, TAction::Leave,
         [&] { return tabbed; }, true},
        {"Tab in a read-only memo", [&] { return readOnly; }, Qt::Key_Tab, none, TAction::Leave, nullptr, true},
        {"Tab at a grid's last cell", [&] { return at(1, 1); }, Qt::Key_Tab, none, TAction::Leave, nullptr, true},
        {"Tab inside a grid", [&] { return at(0, 1); }, Qt::Key_Tab, none, TAction::EnterChoice, nullptr, true},
        {"Shift+Tab at a grid's first cell", [&] { return at(0, 0); }, Qt::Key_Backtab, shift, TAction::Leave, nullptr,
         false},
        {"Ctrl+Tab inside a grid", [&] { return at(0, 1); }, Qt::Key_Tab, ctrl, TAction::Leave, nullptr, true},
        {"Ctrl+Tab in a page", [&] { return inPage; }, Qt::Key_Tab, ctrl, TAction::SwitchTab,
         [&] { return pages->tabBar(); }, true},
        {"Ctrl+PageUp in a page", [&] { return inPage; }, Qt::Key_PageUp, ctrl, TAction::SwitchTab,
         [&] { return pages->tabBar(); }, false},
        {"Ctrl+PageDown outside pages", [&] { return plain; }, Qt::Key_PageDown, ctrl, TAction::None, nullptr, true},
        {"Down on a radio button", [&] { return first; }, Qt::Key_Down, none, TAction::Choose, nullptr, true},
        {"Left on a radio button", [&] { return first; }, Qt::Key_Left, none, TAction::Choose, nullptr, false},
        {"Ctrl+Down on a radio button", [&] { return first; }, Qt::Key_Down, ctrl, TAction::None, nullptr, true},
        {"Shift+F10", [&] { return inPage; }, Qt::Key_F10, shift, TAction::OpenMenu, nullptr, true},
        {"the Menu key", [&] { return grid; }, Qt::Key_Menu, none, TAction::OpenMenu, nullptr, true},
        {"Alt+Tab", [&] { return plain; }, Qt::Key_Tab, Qt::AltModifier, TAction::None, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget* focus = c.Focus();
        const TFocusKeyDecision decision = DecideFocusKey(focus, c.Key, c.Modifiers);
        EXPECT_EQ(decision.Action, c.Action);
        if (c.Action == TAction::None) continue;
        EXPECT_EQ(decision.Target, c.Target ? c.Target() : focus);
        EXPECT_EQ(decision.Next, c.Next);
    }
}

// A widget's state goes with it: a memo made later (at the same address or not) takes no TAB.
TEST(FocusKeyDecisions, AWidgetsStateGoesWithIt)
{
    for (int i = 0; i < 20; ++i) {
        auto fresh = std::make_unique<QPlainTextEdit>();
        ASSERT_FALSE(TakesTab(fresh.get())) << i;
        SetTakesTab(fresh.get());
        ASSERT_TRUE(TakesTab(fresh.get()));
    }
}
