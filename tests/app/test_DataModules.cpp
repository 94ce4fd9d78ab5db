/*
 * Checks how the text of a survey definition becomes input panels and table columns, and how those
 * panels carry a record's values to and from the table. The first tests need no window: they parse
 * lines into controls, stored values, memo links and column declarations, or expect a refusal. The
 * later ones open a definition in the main form, start a record, work the panel by mouse, keys or
 * accessibility interface, and read the table after the values are posted. Such a test keeps an
 * order: open, insert, change, post, then compare. The last tests drive the radio group by
 * keyboard, first alone and then inside a panel.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <functional>

#include "app/DataModules.h"
#include "app/support_MainForm.h"
#include "platform/core/IniFiles.h"
#include "platform/ui/DBCtrls.h"
#include "support/WindowChecks.h"

using namespace qbtest;

namespace {

TStringList TextLines(const std::string& text)
{
    TStringList lines;
    lines.SetText(text);
    return lines;
}

// One letter per control, picked by the numeric value of its kind, so the letters must stay in the
// order of the enumerators: two labels and an edit give "LLE". A kind added or moved there needs
// the same change in this string.
std::string Kinds(const TSectionDefinition& d)
{
    std::string kinds;
    for (const TSectionControl& c : d.Controls) kinds += "LEMCR"[int(c.Kind)];
    return kinds;
}

// The separator depends on the text so far, not on the position, so empty parts at the front leave
// no trace: "", "a" gives "a". An empty list gives an empty string, which the table below uses for
// sections without choices or columns.
std::string JoinAll(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace

// Each row runs one small section through the reader. A choice without a value line stores its own
// number, or True for a check box. A memo column is named from the base name, the choice number
// and the memo's place among the section's memos counted from 0, so condtext=0 followed by
// condtext=1 gives R_0_0 and R_1_1.
TEST(SectionDefinition, ReadsControlsValuesAndColumns)
{
    const struct {
        const char* name;
        const char* lines;
        const char* kinds;     // controls in file order: Label Edit Memo Check Radio
        const char* values;    // stored value of each choice
        const char* links;     // conditional memo of each choice
        const char* columns;
    } cases[] = {
        {"weather example", "text=Weather at the time of counting\nfn=WEATH\ntype=NUMERIC(2,0)\nfield=switch\nitem1=clear\n"
                            "item2=rain\nitem3=snow\nvalue3=9\ncondtext=2;Rain intensity",
         "LRRR", "1, 2, 9", "-1 0 -1", "WEATH NUMERIC(2,0), WEATH_2_0 BLOB(0,1)"},
        {"keys and kinds ignore case", "TEXT=a\nText=b\nFN=Size\nType=numeric(3,1)\nFIELD=Edit", "LLE", "", "",
         "Size NUMERIC(3,1)"},
        {"check boxes store True", "fn=B\ntype=MultiBool\nfield=Check\nitem1=x\nitem2=y\nvalue2=yes", "CC", "True, yes", "-1 -1",
         "B_1 BOOLEAN, B_2 BOOLEAN"},
        {"check boxes keep a plain type", "fn=B\ntype=CHARACTER(1)\nfield=check\nitem1=x", "C", "True", "-1", "B_1 CHARACTER(1)"},
        {"items and item7 both add the next choice", "fn=R\ntype=CHARACTER(1)\nfield=switch\nitems=a\nitem7=b", "RR", "1, 2",
         "-1 -1", "R CHARACTER(1)"},
        {"condtext 0 gives a free memo", "fn=R\ntype=NUMERIC(1,0)\nfield=switch\nitem1=a\ncondtext=0;Remarks\ncondtext=1",
         "R", "1", "1", "R NUMERIC(1,0), R_0_0 BLOB(0,1), R_1_1 BLOB(0,1)"},
        {"a choice keeps its first memo", "fn=R\ntype=NUMERIC(1,0)\nfield=switch\nitem1=a\ncondtext=1;x\ncondtext=1;y", "R", "1",
         "0", "R NUMERIC(1,0), R_1_0 BLOB(0,1), R_1_1 BLOB(0,1)"},
        {"a number naming no choice links nothing", "fn=R\ntype=NUMERIC(1,0)\nfield=switch\nitem1=a\ncondtext=4", "R", "1", "-1",
         "R NUMERIC(1,0), R_4_0 BLOB(0,1)"},
        {"comments and lines without '=' do nothing", "; fn=X\nfn=M\njust words\ntype=BLOB(0,1)\nfield=memo\nfield=radio", "M",
         "", "", "M BLOB(0,1)"},
        {"later fn and type replace earlier ones", "fn=A\ntype=DATE\nfn=B\ntype=date\nfield=edit", "E", "", "", "B DATE"},
        {"edit and memo share the base column", "fn=T\ntype=CHARACTER(9)\nfield=memo\nfield=edit", "ME", "", "",
         "T CHARACTER(9)"},
        {"labels only", "text=Heading\ntext=More", "LL", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TSectionDefinition d = ReadSectionDefinition(0, TextLines(c.lines));
        EXPECT_EQ(Kinds(d), c.kinds);
        EXPECT_EQ(JoinAll(d.ChoiceValues), c.values);
        // Links are indexes into the section's memos, with -1 for a choice without one. In the
        // weather row rain is the second choice and owns the first memo, hence "-1 0 -1".
        std::string links;
        for (int link : d.MemoLinks) links += (links.empty() ? "" : " ") + std::to_string(link);
        EXPECT_EQ(links, c.links);
        // Order counts here: the base columns come first and the memo columns follow, whatever the
        // order of the lines.
        EXPECT_EQ(JoinAll(SectionColumns(d)), c.columns);
    }
}

// The number handed to the reader comes back at the head of each message, so a user can tell which
// section is meant. Lines are judged as they are met: value2 fails in the first row although item2
// follows later, and value lines with no number, a letter or 0 name no choice either.
TEST(SectionDefinition, RefusesLinesItCannotBuildFrom)
{
    const struct {
        const char* lines;
        const char* message;
    } cases[] = {
        {"fn=W\nfield=switch\nvalue2=5\nitem1=a\nitem2=b", "3: The line \"value2=5\" names no choice above it."},
        {"fn=W\nfield=switch\nitem1=a\nvalue=5", "3: The line \"value=5\" names no choice above it."},
        {"fn=W\nfield=switch\nitem1=a\nvaluex=5", "3: The line \"valuex=5\" names no choice above it."},
        {"fn=W\nfield=check\nitem1=a\nvalue0=5", "3: The line \"value0=5\" names no choice above it."},
        {"fn=W\nfield=switch\nitem1=a\ncondtext=x;label", "3: The line \"condtext=x;label\" has no choice number."},
        {"fn=W\nfield=switch\nitem1=a\ncondtext= ;label", "3: The line \"condtext= ;label\" has no choice number."},
        {"fn=W\nitem1=a\nfield=switch", "3: The line \"item1=a\" comes before any field=check or field=switch line."},
        {"fn=W\nfield=check\nitem1=a\nfield=switch\nitem2=b", "3: Check boxes and radio choices can't share a section."},
        {"fn=W\nfield=edit\nfield=edit", "3: A section holds at most one field=edit and one field=memo line."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        try {
            // The reader has to throw, so reaching the next line is the failure. Only Exception is
            // caught; anything else would leave the loop and end the test with the remaining rows
            // unchecked.
            ReadSectionDefinition(3, TextLines(c.lines));
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}

// A dBase field name holds at most ten characters, and the suffixes count towards that. The check
// returns the offending name, or an empty string when the names fit.
TEST(SectionDefinition, ColumnNamesAreCheckedForTheDbaseLimit)
{
    std::string lines = "fn=ABCDEFGH\ntype=MULTIBOOL\nfield=check\n";
    for (int i = 1; i <= 9; ++i) lines += "item" + std::to_string(i) + "=x\n";
    EXPECT_EQ(TooLongColumnName(SectionColumns(ReadSectionDefinition(0, TextLines(lines)))), "") << "ABCDEFGH_9 fits";
    // The tenth box makes the suffix one digit longer: ABCDEFGH_9 has ten characters, ABCDEFGH_10
    // has eleven. The same eight-letter base name is therefore fine for nine boxes and too long
    // for ten.
    lines += "item10=x\n";
    EXPECT_EQ(TooLongColumnName(SectionColumns(ReadSectionDefinition(0, TextLines(lines)))), "ABCDEFGH_10");
    EXPECT_EQ(TooLongColumnName(SectionColumns(ReadSectionDefinition(0, TextLines("fn=ABCDEFGHIJK\ntype=DATE\nfield=edit")))),
              "ABCDEFGHIJK");
    // The memo column is what breaks the limit here: the box's own column ABCDEFG_1 has nine
    // characters, while _1_0 brings the memo's name to eleven.
    EXPECT_EQ(TooLongColumnName(SectionColumns(ReadSectionDefinition(0, TextLines("fn=ABCDEFG\nfield=check\nitem1=a\ncondtext=1")))),
              "ABCDEFG_1_0");
    // The index counts from 0 and the suffix from 1.
    EXPECT_EQ(CheckFieldName("B", 0), "B_1");
}

// Edits that leave the data table as it is (labels, captions, stored values) against edits that
// need another table.
TEST(SectionDefinition, DefinitionColumnsChangeOnlyWithTheTable)
{
    const std::string base = "[Weather]\nText=Weather\nFN=WEATH\nType=NUMERIC(2,0)\nField=Switch\nItem1=clear\nItem2=rain\n";
    const struct {
        const char* edit;
        std::string text;
        bool sameTable;
    } cases[] = {
        {"another label", "[Weather]\nText=Sky\nFN=WEATH\nType=NUMERIC(2,0)\nField=Switch\nItem1=clear\nItem2=rain\n", true},
        {"other captions and values", "[Weather]\nText=Weather\nFN=WEATH\nType=NUMERIC(2,0)\nField=Switch\nItem1=sun\nItem2=rain\nValue2=7\n", true},
        {"another module name", "[Sky]\nText=Weather\nFN=WEATH\nType=NUMERIC(2,0)\nField=Switch\nItem1=clear\nItem2=rain\n", true},
        {"the name in lower case", "[Weather]\nText=Weather\nFN=weath\nType=numeric(2,0)\nField=Switch\nItem1=clear\nItem2=rain\n", true},
        {"another size", "[Weather]\nText=Weather\nFN=WEATH\nType=NUMERIC(3,0)\nField=Switch\nItem1=clear\nItem2=rain\n", false},
        {"another name", "[Weather]\nText=Weather\nFN=SKY\nType=NUMERIC(2,0)\nField=Switch\nItem1=clear\nItem2=rain\n", false},
        {"a conditional text", base + "CondText=2;How much\n", false},
        {"one more module", base + "[Notes]\nFN=NOTES\nType=BLOB(0,1)\nField=Memo\n", false},
    };
    TempDir dir;
    // The same path is rewritten for each text, so a difference between two results can come only
    // from the contents of the definition, not from the file's name.
    auto columns = [&](const std::string& text) {
        const std::string path = dir.file("survey.ini");
        WriteFileBytes(path, text);
        return DefinitionColumns(TMemIniFile(path));
    };
    // The whole definition adds the record ID in front of the columns its sections ask for.
    const std::vector<std::string> before = columns(base);
    EXPECT_EQ(JoinAll(before), "ID NUMERIC(6,0), WEATH NUMERIC(2,0)");
    // The lists are compared as exact strings, so the lower-case row holds only because the names
    // come out in one case here. SectionColumns by itself keeps the case of a name, as "Size
    // NUMERIC(3,1)" shows further up.
    for (const auto& c : cases) EXPECT_EQ(columns(c.text) == before, c.sameTable) << c.edit;
    // A section that cannot be read makes the column list throw as well, instead of giving a
    // shorter list that might pass for another table.
    EXPECT_THROW(columns("[W]\nFN=W\nField=Switch\nValue2=5\n"), Exception);
}

// The panel is laid out from top to bottom, each part starting 5 pixels below the one before it.
// Expected places are derived from the neighbour's real geometry, because label heights depend on
// the font.
TEST(DataModule, WeatherPanelPlacementAndDescription)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
    h.Form->TB_DataInsert->click();
    TDataModule& panel = h.Panel(0);
    EXPECT_EQ(panel.BtnPreviousModule->geometry(), QRect(15, 5, 50, 20));
    EXPECT_EQ(panel.BtnNextModule->geometry(), QRect(70, 5, 50, 20));
    EXPECT_EQ(panel.BtnPreviousModule->toolTip(), "Previous data field(s)");
    EXPECT_EQ(panel.BtnNextModule->toolTip(), "Next data field(s)");
    EXPECT_EQ(panel.IDtext->toolTip(), "Record ID");
    EXPECT_EQ(panel.IDtext->geometry().topLeft(), QPoint(130, 6));
    EXPECT_EQ(panel.IDtext->DataField(), "ID");
    ASSERT_EQ(panel.Labels().size(), 2u);
    const int width = panel.viewport()->width();
    QLabel* heading = panel.Labels()[0];
    EXPECT_EQ(heading->geometry().topLeft(), QPoint(10, 35));
    const QRect group = panel.RadioGroup()->geometry();
    // QRect::bottom() is the last pixel inside the rectangle, so 1 is added before the gap: a
    // heading at y 35 that is 16 high ends at 50, and the group starts at 56. The width follows
    // the viewport, not the panel's outer frame.
    EXPECT_EQ(group, QRect(10, heading->geometry().bottom() + 1 + 5, width - 15, 72));
    EXPECT_EQ(panel.Labels()[1]->text(), "Rain intensity");
    EXPECT_EQ(panel.Labels()[1]->y(), group.bottom() + 1 + 5);
    TDBMemo* memo = panel.ConditionalMemos()[0];
    EXPECT_EQ(memo->geometry(), QRect(10, panel.Labels()[1]->geometry().bottom() + 1 + 5, width - 20, 40));
    EXPECT_EQ(memo->DataField(), "WEATH_2_0");
    EXPECT_EQ(panel.RadioGroup()->Button(2)->text(), "snow");
    // Three countings meet in this text: the panel and the memo are numbered from 0, the choices
    // from 1. After the bar stands the stored value, which for snow is 9 and not its number 3.
    EXPECT_EQ(panel.GetDescription(),
              "0: Weather at the time of counting\r\n"
              "- Data fields:\r\n"
              " WEATH\r\n"
              "- Value list:\r\n"
              " [1]: clear | 1\r\n"
              " [2]: rain | 2\r\n"
              " [3]: snow | 9\r\n"
              "- Conditional text fields (memos):\r\n"
              " 0: WEATH_2_0");
}

TEST(DataModule, DescriptionOfCheckBoxesEditAndMemo)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("birds.ini",
                                         "[Birds]\nfn=BIRD\ntype=MULTIBOOL\nfield=check\nitem1=heron\nitem2=stork\n"
                                         "[Notes]\nfn=NOTES\ntype=CHARACTER(30)\nfield=edit\ntext=Remarks\n"
                                         "[Long]\ntext=Story\nfn=STORY\ntype=BLOB(0,1)\nfield=memo\n"
                                         "[Choice]\nfn=C\ntype=CHARACTER(2)\nfield=switch\nitem1=a\nvalue1=\n")));
    // A section without a text line keeps its number and colon with nothing after them. Check
    // boxes are listed as fields with their captions, since each box has a column of its own and
    // there is no shared value list.
    EXPECT_EQ(h.Panel(0).GetDescription(), "0: \r\n- Data fields:\r\n BIRD_1 - heron\r\n BIRD_2 - stork");
    EXPECT_EQ(h.Panel(1).GetDescription(), "1: Remarks\r\n- Data fields:\r\n NOTES");
    EXPECT_EQ(h.Panel(2).GetDescription(), "2: Story\r\n- Data fields:\r\n STORY");
    // An explicitly empty value replaces the default number, and the description then drops the
    // bar along with the value.
    EXPECT_EQ(h.Panel(3).GetDescription(), "3: \r\n- Data fields:\r\n C\r\n- Value list:\r\n [1]: a");
    // The memo's height is the client height less its place above the gap less 60.
    h.Form->ShowDataModule(2);
    TDataModule& story = h.Panel(2);
    const QRect memo = story.Memo()->geometry();
    // The 5 taken off the top is the gap above the memo. With the memo at y 60 in a viewport 400
    // high this gives 400 - 55 - 60 = 285, so the memo ends 55 pixels above the lower edge at
    // whatever height it starts.
    EXPECT_EQ(memo.height(), story.viewport()->height() - (memo.top() - 5) - 60);
}

TEST(DataModule, ChoiceClicksMarkThePanelAndFocusLinkedMemos)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("birds.ini", "[Birds]\nfn=BIRD\ntype=MULTIBOOL\nfield=check\nitem1=heron\nitem2=stork\n"
                                                      "condtext=1;How many herons\n")));
    // A widget reports focus only while its window is the active one, so without this the focus
    // checks below could not succeed.
    h.Form->activateWindow();
    h.Form->TB_DataInsert->click();
    TDataModule& panel = h.Panel(0);
    EXPECT_FALSE(panel.Modified());
    // The background of the record ID is the visible sign of the modified mark: aqua while nothing
    // is changed, red once a choice is.
    const QColor aqua = panel.IDtext->palette().color(QPalette::Window);
    EXPECT_EQ(aqua, QColor(0, 255, 255));
    panel.CheckBoxes()[1]->click();  // no memo of its own
    EXPECT_TRUE(panel.Modified());
    EXPECT_EQ(panel.IDtext->palette().color(QPalette::Window), QColor(255, 0, 0));
    panel.CheckBoxes()[0]->click();
    // The focus may arrive after the click has returned, so it is polled for instead of read once.
    EXPECT_TRUE(WaitFor([&] { return panel.ConditionalMemos()[0]->hasFocus(); }));
    // Focus is taken off the memo first; otherwise the check after the next click would see the
    // focus left over from ticking.
    panel.CheckBoxes()[1]->setFocus();
    panel.CheckBoxes()[0]->click();  // unticking never moves the focus
    EXPECT_FALSE(panel.ConditionalMemos()[0]->hasFocus());
    panel.PostValues();
    EXPECT_FALSE(panel.Modified());
    // The first box was clicked twice and the second once, so the posted record holds False and
    // True. Posting also took the modified mark away.
    EXPECT_FALSE(h.Form->Table.FieldByName("BIRD_1").AsBoolean());
    EXPECT_TRUE(h.Form->Table.FieldByName("BIRD_2").AsBoolean());
}

// A choice made through an assistive tool (the toggle action of the accessibility interface, as
// AT-SPI's Toggle does) marks the panel and is stored, as a mouse click is.
TEST(DataModule, ChoicesMadeThroughAccessibilityAreStored)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", "[Kind]\nfn=KIND\ntype=CHARACTER(3)\nfield=switch\nitem1=a\nitem2=b\n"
                                                       "value2=Abc\n\n[Birds]\nfn=BIRD\ntype=MULTIBOOL\nfield=check\n"
                                                       "item1=heron\nitem2=stork\n")));
    // The assertions in this lambda leave only the lambda, not the test, so a failed step is
    // reported and the checks after it still run. The button must start unchecked if it is a radio
    // button, as toggling the chosen one of a group would not change it.
    const auto act = [](QAbstractButton* button, const QString& action) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(action)) << action.toStdString();
        const bool was = button->isChecked();
        accessible->actionInterface()->doAction(action);
        EXPECT_NE(button->isChecked(), was);
    };
    const QString action = QAccessibleActionInterface::toggleAction();
    {
        h.Form->TB_DataInsert->click();
        TDataModule& kind = h.Panel(0);
        act(kind.RadioGroup()->Button(1), action);
        EXPECT_TRUE(kind.Modified());
        kind.PostValues();
        // The choice's caption is "b", so "Abc" proves that the value line was stored and not the
        // caption or the choice's number.
        EXPECT_EQ(h.Form->Table.FieldByName("KIND").AsString(), "Abc");
        TDataModule& birds = h.Panel(1);
        // The second panel is not the one on view after the insert, so it is shown before its box
        // is toggled and hidden again afterwards.
        birds.ShowPanel();
        act(birds.CheckBoxes()[1], action);
        EXPECT_TRUE(birds.Modified());
        birds.PostValues();
        EXPECT_FALSE(h.Form->Table.FieldByName("BIRD_1").AsBoolean());
        EXPECT_TRUE(h.Form->Table.FieldByName("BIRD_2").AsBoolean());
        birds.HidePanel();
    }
}

// Text an assistive tool puts into a field (AT-SPI's EditableText: replace the contents, insert
// at a place) is stored as typed text is, in the edit line as in the memos: what a field shows is
// what is stored.
TEST(DataModule, TextSetThroughAccessibilityIsStored)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", JoinSections({kObserverSection, kWeatherSection, kNotesSection}))));
    h.Form->TB_DataInsert->click();
    // The rows follow the order of the panels, because the loop moves on with the Next button and
    // expects to find the following row's panel in front.
    const struct {
        const char* field;
        int panel;
        std::function<QWidget*(TDataModule&)> control;
    } fields[] = {
        {"OBSERVER", 0, [](TDataModule& p) -> QWidget* { return p.Edit(); }},
        {"WEATH_2_0", 1, [](TDataModule& p) -> QWidget* { return p.ConditionalMemos()[0]; }},
        {"NOTES", 2, [](TDataModule& p) -> QWidget* { return p.Memo(); }},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        TDataModule& panel = h.Panel(f.panel);
        // Confirms that the Next click of the previous round really turned to this panel, before
        // its control is used.
        ASSERT_EQ(&h.Current(), &panel);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(f.control(panel));
        ASSERT_NE(accessible, nullptr);
        QAccessibleEditableTextInterface* text = accessible->editableTextInterface();
        ASSERT_NE(text, nullptr);
        // The range from 0 to the character count covers the whole contents, so the text is
        // replaced and not added to. Offset 3 is then the end of "Ada", which makes "Ada L.".
        text->replaceText(0, accessible->textInterface()->characterCount(), "Ada");
        text->insertText(3, " L.");
        EXPECT_EQ(accessible->textInterface()->text(0, accessible->textInterface()->characterCount()), "Ada L.");
        // Next on the last panel asks a question instead of turning the page. The answer has to be
        // queued before the click, since the click itself runs into the question.
        if (f.panel == 2) h.Ui.Push(TUiAnswer::Press(mrNo));  // "Append new record?"
        panel.BtnNextModule->click();
        EXPECT_EQ(h.Form->Table.FieldByName(f.field).AsString(), "Ada L.");
    }
    // Reads the table's file and not the open record, so text that reached only the record in
    // memory would be noticed here.
    const std::string stored = DbfDump(h.Dir.file("survey.dbf"));
    EXPECT_NE(stored.find("OBSERVER=Ada L.|"), std::string::npos) << stored;
    EXPECT_NE(stored.find("WEATH_2_0=Ada L.|NOTES=Ada L."), std::string::npos) << stored;
}

// Loading a record's values into the choices marks nothing.
TEST(DataModule, LoadedChoicesLeaveThePanelUnmarked)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("birds.ini", "[Birds]\nfn=BIRD\ntype=MULTIBOOL\nfield=check\nitem1=heron\nitem2=stork\n")));
    h.Form->TB_DataInsert->click();
    TDataModule& panel = h.Panel(0);
    // The value goes into the field behind the panel's back and LoadValues brings it to the box. A
    // check box emits toggled whether a program or a user changes it, so the panel has to tell a
    // load from a choice, or browsing records would mark them as changed.
    h.Form->Table.FieldByName("BIRD_2").SetAsBoolean(true);
    panel.LoadValues();
    EXPECT_TRUE(panel.CheckBoxes()[1]->isChecked());
    EXPECT_FALSE(panel.Modified());
}

TEST(DataModule, RadioGroupStoresChoiceValuesAndNothingWithoutSelection)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", "[Kind]\nfn=KIND\ntype=CHARACTER(3)\nfield=switch\nitem1=a\nitem2=b\n"
                                                       "value2=Abc\n")));
    h.Form->TB_DataInsert->click();
    TDataModule& panel = h.Panel(0);
    TField& field = h.Form->Table.FieldByName("KIND");
    EXPECT_EQ(panel.RadioGroup()->ItemIndex(), -1);
    panel.RadioGroup()->Button(1)->click();
    panel.PostValues();
    EXPECT_EQ(field.AsString(), "Abc");
    // The record was posted just before, so it must be put into edit state again before the field
    // can be given a value, and posted before the panel reloads it.
    h.Form->Table.Edit();
    field.SetAsString("ABC");  // compared without regard to case
    h.Form->Table.Post();
    panel.LoadValues();
    EXPECT_EQ(panel.RadioGroup()->ItemIndex(), 1);
    h.Form->Table.Edit();
    field.SetAsString("zz");
    h.Form->Table.Post();
    panel.LoadValues();
    EXPECT_EQ(panel.RadioGroup()->ItemIndex(), -1) << "no choice matches";
    // No button was clicked, so the mark is set by hand. Posting with index -1 then writes an
    // empty value over "zz": a value that matches no choice does not survive a post of the marked
    // panel.
    panel.SetModified(true);
    panel.PostValues();
    EXPECT_EQ(field.AsString(), "");
}

namespace {

// Work the widgets receive while it watches: geometry changes of the radio choices and of their
// group, and widgets made.
struct TWidgetWork : QObject {
    int GroupResizes = 0;
    int ChoiceGeometry = 0;
    int WidgetsMade = 0;
    // A filter on the application object sees the events of the widgets in its thread, including
    // ones made later, so nothing has to be hooked up per widget. The counter is declared after
    // the harness in the tests and so goes first, leaving the window's teardown uncounted.
    TWidgetWork() { QApplication::instance()->installEventFilter(this); }
    ~TWidgetWork() override { QApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // When ChildAdded arrives the child may still be under construction, so only
            // isWidgetType() may be asked; a cast to a widget class could fail. The bool adds 0 or
            // 1. Widgets made without a parent send no such event.
            WidgetsMade += static_cast<QChildEvent*>(event)->child()->isWidgetType();
            break;
        case QEvent::Resize:
        case QEvent::Move:
            if (qobject_cast<QRadioButton*>(watched)) ++ChoiceGeometry;
            else if (event->type() == QEvent::Resize && dynamic_cast<TRadioGroup*>(watched)) ++GroupResizes;
            break;
        default: break;
        }
        // Passes each event on, so the counting does not change what it measures.
        return false;
    }
};

}  // namespace

// The group grows with each choice while it is built but is placed as one control: opening,
// showing and widening the window resize it a few times whatever its size, and move and resize
// each choice a few times (placed once per growth, each choice was laid out thousands of times).
TEST(DataModule, PanelWithManyChoicesShowsInLinearTime)
{
    // Two sizes tell a fixed cost per choice from a growing one: the limit on group resizes is 4
    // for both, while the limit on choice events grows with the count, 4000 for 500 choices and
    // 32000 for 4000.
    for (const int items : {500, 4000}) {
        SCOPED_TRACE(items);
        MainFormHarness h;
        std::string text = "[Many]\nfn=MANY\ntype=CHARACTER(5)\nfield=switch\n";
        for (int i = 1; i <= items; ++i) text += "item" + std::to_string(i) + "=choice " + std::to_string(i) + "\n";
        const std::string path = h.WriteDefinition("many.ini", text);
        // Created once the main form exists and the definition is written, so only opening,
        // showing and widening are counted.
        TWidgetWork work;
        ASSERT_TRUE(h.Open(path));
        h.Form->ShowDataModule(0);
        QApplication::processEvents();
        h.Form->resize(h.Form->width() + 40, h.Form->height());
        QApplication::processEvents();
        EXPECT_TRUE(h.Panel(0).isVisible());
        EXPECT_EQ(h.Panel(0).RadioGroup()->Count(), items);
        EXPECT_LE(work.GroupResizes, 4);
        EXPECT_LE(work.ChoiceGeometry, 8 * items);
    }
}

// A definition needing more fields than a table holds is refused before any panel is built.
TEST(DataModule, DefinitionBeyondTheFieldLimitIsRefusedBeforeBuilding)
{
    // Sections of one edit each: with the record ID, n sections need n + 1 table fields.
    auto sections = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "[S" + std::to_string(i) + "]\nfn=F" + std::to_string(i) + "\ntype=CHARACTER(5)\nfield=edit\n";
        return text;
    };
    {
        MainFormHarness h;
        const std::string path = h.WriteDefinition("huge.ini", sections(10000));
        TWidgetWork work;
        EXPECT_FALSE(h.Open(path, 1));
        EXPECT_EQ(work.WidgetsMade, 0) << "widgets made for a definition that is refused";
        const std::vector<std::string> messages = h.TakeMessages();
        ASSERT_EQ(messages.size(), 1u);
        // Sections count from S0, so S254 is the 255th, and with the record ID that makes 256
        // fields. The message names the section where the limit is crossed, not the 10001 fields
        // of the whole file.
        EXPECT_EQ(messages[0], "The data definition file " + path + " was not opened:\r\n"
                              "Up to the section [S254] the definition describes 256 table fields; a table holds at "
                              "most 255.");
        EXPECT_EQ(h.Form->PanelCount(), 0);
        // The refusal comes before the table is created, so no file is left behind.
        EXPECT_FALSE(std::filesystem::exists(h.Dir.file("huge.dbf")));
    }
    MainFormHarness h;  // at the limit the definition opens
    // 254 sections and the record ID make exactly 255 fields, the largest number accepted.
    EXPECT_TRUE(h.Open(h.WriteDefinition("full.ini", sections(254))));
    EXPECT_EQ(h.Form->Table.FieldCount(), 255);
}

// The input panel's choice by keys: arrows choose (the panel is told, so the choice is stored),
// also when nothing was chosen, and Tab enters at the choice a record has, else at the first item,
// not at the item focused for another record.
TEST(InputPanelChoice, ArrowsChooseAndTabEntersAtTheRecordsChoice)
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* group = new TRadioGroup(&window);
    group->setGeometry(0, 30, 200, 90);
    for (const char* item : {"clear", "rain", "snow"}) group->Add(item);
    int told = 0;
    group->OnClick = [&] { ++told; };
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Each entry starts from the line edit in front of the group, so the result shows where Tab
    // goes in and not where the focus was before.
    const auto tabIn = [&] {
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    EXPECT_EQ(tabIn(), group->Button(0));
    QTest::keyClick(group->Button(0), Qt::Key_Down);
    QTest::keyClick(group->Button(1), Qt::Key_Down);
    EXPECT_EQ(group->ItemIndex(), 2);
    // Two arrow presses, two calls: entering the group with Tab moved the focus without telling
    // the panel of a choice.
    EXPECT_EQ(told, 2);
    group->SetItemIndex(1);  // the next record's choice
    // The last item focused was the third one, so landing on the second shows that Tab follows the
    // record's choice and not the old focus.
    EXPECT_EQ(tabIn(), group->Button(1));
    group->SetItemIndex(-1);  // a new record
    EXPECT_EQ(tabIn(), group->Button(0));
    EXPECT_EQ(group->ItemIndex(), -1);
}

// A choice whose memo is linked by keys alone: the panel opens on a choice the arrows move (not on
// the group's frame), arrows walk every choice, also past one with a memo, and Tab takes the
// chosen item's memo, whichever memo that is; Shift+Tab comes back to the choice.
TEST(InputPanelChoice, ArrowsWalkPastLinkedMemosAndTabTakesTheChosenOnesMemo)
{
    MainFormHarness h;
    // The added line gives snow a memo beside rain's, so the panel holds two: index 0 belongs to
    // the second choice and index 1 to the third.
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", std::string(kWeatherSection) + "condtext=3;Snow depth\n")));
    h.Form->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return h.Form->isActiveWindow(); }, 10000));
    h.Form->TB_DataInsert->click();
    TDataModule& panel = h.Panel(0);
    TRadioGroup* group = panel.RadioGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(panel.ConditionalMemos().size(), 2u);
    // Sends the key to whatever has the focus at that moment and returns what has it afterwards,
    // so a step that strays makes the following steps start from the wrong place too.
    const auto key = [](int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), modifiers);
        return QApplication::focusWidget();
    };
    ASSERT_EQ(QApplication::focusWidget(), group->Button(0)) << "the panel opens on the frame";
    const struct {
        int key;
        int choice;  // chosen and focused afterwards
    } walk[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_Up, 0}, {Qt::Key_Right, 1}, {Qt::Key_Down, 2}};
    // The walk lands on rain three times, and the focus must stay on the button each time. Ticking
    // a choice with the mouse jumps to its memo; if arrows did the same, snow could not be reached
    // by keys from above.
    for (const auto& step : walk) {
        EXPECT_EQ(key(step.key), group->Button(step.choice)) << "towards choice " << step.choice;
        EXPECT_EQ(group->ItemIndex(), step.choice);
    }
    ScreenShotIfAsked("choice_snow_by_arrows");
    EXPECT_EQ(key(Qt::Key_Tab), panel.ConditionalMemos()[1]) << "snow's memo";
    EXPECT_EQ(key(Qt::Key_Tab, Qt::ShiftModifier), group->Button(2));
    // Goes from snow back to rain, so the next Tab has to find the other memo: the target follows
    // the present choice and is not fixed when the panel is built.
    key(Qt::Key_Up);
    EXPECT_EQ(key(Qt::Key_Tab), panel.ConditionalMemos()[0]) << "rain's memo";
    EXPECT_TRUE(panel.Modified());
    panel.PostValues();
    // Rain has no value line and so stores its number, 2. Snow would have stored 9, so this also
    // shows that the last arrow press was the one that counted.
    EXPECT_EQ(h.Form->Table.FieldByName("WEATH").AsString(), "2");
}
