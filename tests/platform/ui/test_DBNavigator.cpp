// The navigator on a real table: which buttons may act in each state of the dataset, inserts,
// posts, deletes and cancels reaching the file, the delete question, hints and a refused post.
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBNavigator.h"
#include "support_DbWidgets.h"

using uitest::DbWidgetTest;

namespace {

// Drives a navigator and two edits that share one data source with the table, and checks the
// outcome in the buttons, in the edits' text and in the rows read back from the file. The tests
// that touch records call MakeTable first, then act through the buttons or the keyboard rather
// than on the table. An answer to a message box is queued in ui_ before the click that raises it,
// because the box comes up inside that click; ui_ also logs what was asked.
class DBNavigatorTest : public DbWidgetTest {
protected:
    DBNavigatorTest()
    {
        navigator.SetDataSource(&source_);
        for (auto [edit, field] : {std::pair{&idEdit, "ID"}, std::pair{&nameEdit, "NAME"}}) {
            edit->setParent(&window);
            edit->SetDataSource(&source_);
            edit->SetDataField(field);
        }
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Collects the bit of each button that is enabled, so that one comparison covers the buttons
    // that must be grey as well as those that must not.
    TNavButtonSet Enabled() const
    {
        TNavButtonSet set = 0;
        for (int i = 0; i < kNavButtonCount; ++i)
            if (navigator.Button(TNavigateBtn(i))->isEnabled()) set |= NavButton(TNavigateBtn(i));
        return set;
    }
    // QToolButton's click() does nothing on a disabled button and does not move the focus, so an
    // edit typed into just before keeps it.
    void Click(TNavigateBtn button) { navigator.Button(button)->click(); }
    // Selecting everything first makes the typed text replace the old value instead of joining it.
    void TypeInto(TDBEdit& edit, const QString& text)
    {
        edit.setFocus();
        edit.selectAll();
        Type(&edit, text);
    }

    // The window must stay declared before its children: members are destroyed in reverse order,
    // so navigator and edits detach from it first. The other way round, the window would try to
    // delete children that were never allocated on the heap.
    QWidget window;
    TDBNavigator navigator{&window};
    TDBEdit idEdit, nameEdit;
};

constexpr TNavButtonSet kMoves = NavButtons({nbFirst, nbPrior, nbNext, nbLast});
// Post and Cancel are missing because nothing is pending while browsing.
constexpr TNavButtonSet kBrowseEdits = NavButtons({nbInsert, nbDelete, nbEdit, nbRefresh});

}  // namespace

TEST_F(DBNavigatorTest, ButtonsFollowPositionAndState)
{
    // Each reach starts on the first record of a newly made table, or on none when rows is empty.
    // While editing, Edit goes grey and Post and Cancel come on; an empty table still offers Edit
    // but not Delete.
    const struct {
        const char* state;
        std::vector<uitest::SurveyRow> rows;
        std::function<void(TTable&)> reach;
        TNavButtonSet enabled;
    } cases[] = {
        {"closed", uitest::ThreeRows(), [](TTable& t) { t.Close(); }, 0},
        {"first record", uitest::ThreeRows(), [](TTable&) {}, NavButtons({nbNext, nbLast}) | kBrowseEdits},
        {"middle", uitest::ThreeRows(), [](TTable& t) { t.Next(); }, kMoves | kBrowseEdits},
        {"past the last", uitest::ThreeRows(), [](TTable& t) { t.Last(); }, NavButtons({nbFirst, nbPrior}) | kBrowseEdits},
        {"editing", uitest::ThreeRows(), [](TTable& t) { t.Next(); t.Edit(); },
         kMoves | NavButtons({nbInsert, nbDelete, nbPost, nbCancel, nbRefresh})},
        {"empty", {}, [](TTable&) {}, NavButtons({nbInsert, nbEdit, nbRefresh})},
        {"inserting into empty", {}, [](TTable& t) { t.Append(); }, NavButtons({nbInsert, nbPost, nbCancel, nbRefresh})},
        {"read-only", uitest::ThreeRows(), [](TTable& t) { t.Close(); t.ReadOnly = true; t.Open(); t.Next(); },
         kMoves | NavButton(nbRefresh)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // The cases share table_, so the flag set by the read-only case would otherwise stay on
        // for one placed after it.
        table_.ReadOnly = false;
        MakeTable(c.rows);
        c.reach(table_);
        EXPECT_EQ(Enabled(), c.enabled);
    }
    navigator.SetDataSource(nullptr);
    EXPECT_EQ(Enabled(), 0u);
}

TEST_F(DBNavigatorTest, InsertPostDeleteAndCancelReachTheFile)
{
    MakeTable(uitest::ThreeRows());
    Click(nbInsert);
    TypeInto(idEdit, "4");
    TypeInto(nameEdit, "Dogwood");
    Click(nbPost);  // the edit still has the focus: its text goes in with the post
    // The new record is last in the file although Insert was clicked on the first one; the three
    // fields without an edit stay empty.
    EXPECT_EQ(FileRows().back(), "4|Dogwood|||");

    Click(nbInsert);
    TypeInto(nameEdit, "Elm");
    Click(nbCancel);
    EXPECT_EQ(FileRows().size(), 4u);
    // Cancelling returns to the record that was current before the insert.
    EXPECT_EQ(nameEdit.text(), "Dogwood");

    Click(nbFirst);
    ui_.Push(TUiAnswer::Press(mrCancel));
    Click(nbDelete);
    EXPECT_EQ(FileRows().size(), 4u);
    ui_.Push(TUiAnswer::Press(mrOk));
    Click(nbDelete);
    EXPECT_EQ(FileRows(), (std::vector<std::string>{"2|Birch|False|2|", "3|Cedar|True|x|third", "4|Dogwood|||"}));
    // The record after the deleted one becomes current.
    EXPECT_EQ(nameEdit.text(), "Birch");
    ASSERT_EQ(ui_.Log().size(), 2u);
    EXPECT_EQ(ui_.Log()[0].Text, "Delete record?");
    EXPECT_EQ(ui_.Log()[0].MsgType, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(ui_.Log()[0].Buttons, mbOKCancel);
    EXPECT_EQ(ui_.Log()[0].DefaultButton, mbCancel) << "Enter keeps the record";

    // No answer is queued here: the log staying at two entries shows that no question was raised.
    navigator.ConfirmDelete = false;
    Click(nbDelete);
    EXPECT_EQ(FileRows().size(), 2u);
    EXPECT_EQ(ui_.Log().size(), 2u);
}

TEST_F(DBNavigatorTest, EditAndRefreshShowWhatTheFileHolds)
{
    MakeTable(uitest::ThreeRows());
    Click(nbNext);
    Click(nbEdit);
    EXPECT_EQ(table_.State(), dsEdit);
    TypeInto(nameEdit, "Beech");
    Click(nbNext);  // leaving the record posts it
    EXPECT_EQ(FileRows()[1], "2|Beech|False|2|");
    EXPECT_EQ(nameEdit.text(), "Cedar");

    {
        // A second table changes the record the navigator stands on, the third, behind the back of
        // table_.
        TTable other;
        other.SetTableName(path_);
        other.Open();
        other.Last();
        other.Edit();
        other.FieldByName("NAME").SetAsString("Cypress");
        other.Post();
    }
    Click(nbRefresh);
    EXPECT_EQ(nameEdit.text(), "Cypress");
}

TEST_F(DBNavigatorTest, RefusedPostIsReportedAndLosesNothing)
{
    MakeTable(uitest::ThreeRows());
    Click(nbEdit);
    TypeInto(nameEdit, "Aspen");
    // Eight digits against the six that N(6,0) holds, while the name typed before it is valid.
    TypeInto(idEdit, "12345678");
    ui_.Push(TUiAnswer::Press(mrOk));
    Click(nbPost);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Value 12345678 does not fit into field ID N(6,0)");
    EXPECT_EQ(table_.State(), dsEdit);
    // The valid name has not reached the file either: a post is refused as a whole.
    EXPECT_EQ(FileRows(), (std::vector<std::string>{"1|Alder|True|1|first\\r\\nnote", "2|Birch|False|2|", "3|Cedar|True|x|third"}));
    EXPECT_EQ(idEdit.text(), "12345678");  // nothing typed is gone either
    EXPECT_EQ(nameEdit.text(), "Aspen");

    // Only the ID is typed again; the name kept from the refused post goes in with it.
    TypeInto(idEdit, "11");
    Click(nbPost);
    EXPECT_EQ(FileRows()[0], "11|Aspen|True|1|first\\r\\nnote");
    EXPECT_EQ(table_.State(), dsBrowse);
}

TEST_F(DBNavigatorTest, HintsNameTheButtons)
{
    // Indexed by TNavigateBtn, so the texts must keep the order of the enum.
    const char* defaults[kNavButtonCount] = {"First record", "Prior record", "Next record", "Last record", "Insert record",
                                             "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data"};
    for (int i = 0; i < kNavButtonCount; ++i) {
        EXPECT_EQ(navigator.Button(TNavigateBtn(i))->toolTip(), defaults[i]);
        EXPECT_EQ(navigator.Button(TNavigateBtn(i))->accessibleName(), defaults[i]);
    }
    // Lines from a hint file: an empty or missing line keeps the default.
    TStringList hints;
    for (const char* hint : {"Erster", "", "Nächster"}) hints.Add(hint);
    navigator.SetHints(hints);
    EXPECT_EQ(navigator.Button(nbFirst)->accessibleName(), "Erster");
    EXPECT_EQ(navigator.Button(nbPrior)->accessibleName(), "Prior record");
    EXPECT_EQ(navigator.Button(nbNext)->toolTip(), "Nächster");
    EXPECT_EQ(navigator.Button(nbRefresh)->toolTip(), "Refresh data");
    EXPECT_EQ(navigator.Button(nbLast)->objectName(), "nbLast");
}

TEST_F(DBNavigatorTest, OnlyTheChosenButtonsShow)
{
    navigator.SetVisibleButtons(NavButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete}));
    for (int i = 0; i < kNavButtonCount; ++i) {
        SCOPED_TRACE(i);
        // The comparison works because the six chosen buttons are the first six of the enum,
        // ending at nbDelete. isVisible() also needs the window shown, which the constructor did.
        EXPECT_EQ(navigator.Button(TNavigateBtn(i))->isVisible(), i <= nbDelete);
    }
    // A new set replaces the earlier one: Insert disappears while Delete stays.
    navigator.SetVisibleButtons(NavButtons({nbFirst, nbRefresh}) | NavButton(nbDelete));
    EXPECT_TRUE(navigator.Button(nbDelete)->isVisible());
    EXPECT_FALSE(navigator.Button(nbInsert)->isVisible());
}

// Without a mouse: Tab reaches the navigator as one stop at a button that can act, arrows move
// over the buttons that can act, Enter and Space press one, and the focus stays in the navigator
// when the button it was on can no longer act (the last record reached, a record deleted).
TEST_F(DBNavigatorTest, TheKeyboardReachesAndPressesItsButtons)
{
    MakeTable(uitest::ThreeRows());
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto focused = [] { return QApplication::focusWidget(); };
    // The focused widget is looked up again at each press, so every key goes where the previous
    // one left the focus.
    const auto press = [&](int key) { QTest::keyClick(focused(), Qt::Key(key)); };
    const auto onButton = [&](TNavigateBtn button) { return focused() == navigator.Button(button); };
    idEdit.setFocus();
    // The navigator was made as a child of the window before the edits joined it, so it comes just
    // before idEdit in the Tab order.
    QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(onButton(nbNext)) << "First and Prior cannot act on the first record";
    press(Qt::Key_Right);
    EXPECT_TRUE(onButton(nbLast));
    press(Qt::Key_Return);
    EXPECT_EQ(nameEdit.text(), "Cedar");
    EXPECT_TRUE(onButton(nbInsert)) << "Last went grey under the focus";
    press(Qt::Key_Home);
    EXPECT_TRUE(onButton(nbFirst));
    press(Qt::Key_Right);
    // From First the arrows go to Prior and then straight to Insert.
    press(Qt::Key_Right);
    EXPECT_TRUE(onButton(nbInsert)) << "Next and Last cannot act on the last record";
    press(Qt::Key_Right);
    ASSERT_TRUE(onButton(nbDelete));
    ui_.Push(TUiAnswer::Press(mrOk));
    press(Qt::Key_Space);
    EXPECT_EQ(FileRows().size(), 2u);
    EXPECT_EQ(ui_.Log().size(), 1u);
    // Which button has the focus after the delete is left open; it only has to be one inside the
    // navigator.
    EXPECT_TRUE(navigator.isAncestorOf(focused()));
    // One stop: Tab goes on to the edit after it.
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), &idEdit);
}
