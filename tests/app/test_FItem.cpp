/*
 * Drives the module definition editor through its own controls and compares the definition files
 * it writes byte for byte, then does the same from the main window, where saving can also move the
 * data table aside. Answers to message boxes and file dialogs are queued in the order they will be
 * asked, and what to do in the editor is armed beforehand; both must be ready when the blocking
 * call needs them. A shared table of module cases supplies the input and the expected bytes,
 * columns and choices. The table backup is also tested on plain files, once in child processes
 * killed between renames.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "app/DataModules.h"
#include "app/FItem.h"
#include "app/FMain.h"
#include "app/support_Dialogs.h"
#include "app/support_MainForm.h"
#include "platform/core/SafeFile.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/FileLimits.h"
#include "support/WindowChecks.h"

using namespace qbtest;

namespace {

// The values from 0 are the indexes of the module type buttons. -1 is what the editor reports when
// none is chosen, and Fill clicks no button for it.
enum { kEdit = 0, kMemo = 1, kSwitch = 2, kCheck = 3, kNoType = -1 };

// Runs action on the editor once it shows; an editor still open afterwards is closed without
// its questions, so a failing check cannot leave the test waiting.
void WhenEditorShows(std::function<void(TFormItem&)> action)
{
    // The action is copied into the callback because it runs later, after this function has
    // returned. Locals that the action captures by reference have to live until the editor is
    // closed.
    WhenDialogShows<TFormItem>([action](TFormItem& form) {
        action(form);
        // The qualified call goes straight to QDialog::done and bypasses an override in the form,
        // so no question can hold the editor open.
        if (form.isVisible()) form.QDialog::done(QDialog::Rejected);
    });
}

// One module as a user fills it in, what the editor writes for it and how it reads back.
struct ModuleCase {
    const char* Title;
    const char* Name;
    const char* Text;  // lines separated by '\n'
    int ModuleType;
    const char* FieldName;
    const char* ColumnType;  // "" keeps what the module type chose
    const char* Length;      // "" keeps the default
    const char* Precision;
    std::vector<std::array<std::string, 3>> Items;  // item text, value, conditional text; grid rows from 1
    // Texts that belong to no item, typed into the second grid. Empty ones are skipped when the
    // file is written.
    std::vector<std::string> OtherTexts;
    // The exact bytes of the section: CR LF line ends and an empty line after the last entry.
    const char* Written;
    std::vector<std::string> Columns;
    const char* Choices;  // "<caption>=<stored value>;..."
};

// In the switch case the length 2 replaces the default of 4, giving NUMERIC(2,0). Items without a
// value are stored by their position, so clear is 1 and rain is 2, while snow keeps its own 9. In
// the check case the empty second row is dropped and the items are renumbered: stork from the
// third row becomes Item2, and its value and text follow as Value2 and CondText=2. A text tied to
// no item is written with 0. The case without a module type has no Field line and yields no
// columns.
const ModuleCase kModuleCases[] = {
    {"edit", "Observer", "Name of the observer", kEdit, "OBSERVER", "", "", "", {}, {},
     "[Observer]\r\nText=Name of the observer\r\nField=Edit\r\nFN=OBSERVER\r\nType=CHARACTER(20)\r\n\r\n",
     {"OBSERVER CHARACTER(20)"}, ""},
    {"memo", "Notes", "Remarks", kMemo, "NOTES", "", "", "", {}, {},
     "[Notes]\r\nText=Remarks\r\nField=Memo\r\nFN=NOTES\r\nType=BLOB(0,1)\r\n\r\n", {"NOTES BLOB(0,1)"}, ""},
    {"switch", "Weather", "Weather at the time of counting", kSwitch, "WEATH", "", "2", "",
     {{"clear", "", ""}, {"rain", "", "Rain intensity"}, {"snow", "9", ""}}, {},
     "[Weather]\r\nText=Weather at the time of counting\r\nField=Switch\r\nFN=WEATH\r\nType=NUMERIC(2,0)\r\n"
     "Item1=clear\r\nItem2=rain\r\nCondText=2;Rain intensity\r\nItem3=snow\r\nValue3=9\r\n\r\n",
     {"WEATH NUMERIC(2,0)", "WEATH_2_0 BLOB(0,1)"}, "clear=1;rain=2;snow=9;"},
    {"check, an empty row between items, further text fields", "Birds", "Birds seen", kCheck, "BIRD", "", "", "",
     {{"heron", "", ""}, {"", "", ""}, {"stork", "yes", "Which stork"}}, {"", "Remarks"},
     "[Birds]\r\nText=Birds seen\r\nField=Check\r\nFN=BIRD\r\nType=MultiBool\r\n"
     "Item1=heron\r\nItem2=stork\r\nValue2=yes\r\nCondText=2;Which stork\r\nCondText=0;Remarks\r\n\r\n",
     {"BIRD_1 BOOLEAN", "BIRD_2 BOOLEAN", "BIRD_2_0 BLOB(0,1)", "BIRD_0_1 BLOB(0,1)"}, "heron=True;stork=yes;"},
    {"date", "Seen", "Date of the count", kEdit, "SEEN", "DATE", "", "", {}, {},
     "[Seen]\r\nText=Date of the count\r\nField=Edit\r\nFN=SEEN\r\nType=DATE\r\n\r\n", {"SEEN DATE"}, ""},
    {"module text of two lines", "Checked", "Line one\nLine two", kEdit, "CHECKED", "BOOLEAN", "", "", {}, {},
     "[Checked]\r\nText=Line one\r\nLine two\r\nField=Edit\r\nFN=CHECKED\r\nType=BOOLEAN\r\n\r\n", {"CHECKED BOOLEAN"},
     ""},
    {"numeric with precision, no module text", "Count", "", kEdit, "COUNT", "NUMERIC", "6", "2", {}, {},
     "[Count]\r\nField=Edit\r\nFN=COUNT\r\nType=NUMERIC(6,2)\r\n\r\n", {"COUNT NUMERIC(6,2)"}, ""},
    {"no module type", "Heading", "Only a heading", kNoType, "HEAD", "CHARACTER", "", "", {}, {},
     "[Heading]\r\nText=Only a heading\r\nFN=HEAD\r\nType=CHARACTER(20)\r\n\r\n", {}, ""},
};

class DefinitionEditor : public testing::Test {
protected:
    TScriptedUiServices ui;
    // Needs ui to exist already, so it stays below it; in destruction the scope ends before the
    // services it refers to.
    TScopedUiServices scope{ui};
    TempDir dir;

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        WriteFileBytes(dir.file(name), bytes);
        return dir.file(name);
    }
    // Message box texts in the order they showed.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        // The log covers the whole test, so the result grows from call to call. A test that loops
        // over cases has to remember the earlier count and compare what came after.
        for (const TUiCall& call : ui.Log())
            if (call.Kind == TUiCallKind::Message) texts.push_back(call.Text);
        return texts;
    }
};

void EnsureItemRows(TFormItem& form, int rows)
{
    // The row commands are shared by both grids. The popup call makes the item grid the one they
    // act on; without it rows could be added to the other grid and this loop would not end.
    form.GridItemsContextPopup();
    while (form.ItemRowCount() < rows) form.I_AddRow1Click();
}

void EnsureCondTextRows(TFormItem& form, int rows)
{
    // Points the shared row commands at the text grid, since filling the items may have left them
    // on the item grid.
    form.CondTextGridContextPopup();
    while (form.CondTextRowCount() < rows) form.I_AddRow1Click();
}

// Types into a cell the way the grid reports a user's edit.
void EditCell(QTableWidget* grid, int visualRow, int column, const std::string& text)
{
    // Rows can be dragged, so the position on screen is translated into the grid's own row number
    // first. The cell must already hold an item, which is why the rows are ensured before.
    grid->item(grid->verticalHeader()->logicalIndex(visualRow), column)->setText(QString::fromStdString(text));
}

void SelectColumnType(TFormItem& form, const char* type)
{
    // findText gives -1 for a text that is not listed, which would leave no type selected.
    form.CB_Type->setCurrentIndex(form.CB_Type->findText(type));
    // Called directly after the choice made in code, so that length and precision take the new
    // type's defaults before a caller sets its own.
    form.CB_TypeChange();
}

void Fill(TFormItem& form, const ModuleCase& c)
{
    form.EditName->setText(c.Name);
    form.MemoModText->setPlainText(c.Text);
    // The order of these steps matters. Choosing the module type sets the column type, length and
    // precision, and choosing a column type sets the last two again, so each more specific value
    // has to come after the general one or it would be overwritten.
    if (c.ModuleType >= 0) form.ModuleTypeButton(c.ModuleType)->click();
    form.EditFieldName->setText(c.FieldName);
    if (*c.ColumnType) SelectColumnType(form, c.ColumnType);
    if (*c.Length) form.EditTypeLen->setText(c.Length);
    if (*c.Precision) form.EditTypePrec->setText(c.Precision);
    for (size_t i = 0; i < c.Items.size(); ++i) {
        // Asks for one row more than the one being filled: the first item wants 2, the number a
        // new form already has, and the third wants 4.
        EnsureItemRows(form, int(i) + 2);
        for (int column = 0; column < 3; ++column) EditCell(form.GridItems, int(i), column, c.Items[i][column]);
    }
    for (size_t i = 0; i < c.OtherTexts.size(); ++i) {
        // No spare row is asked for here: the first text needs 1 row, and a new form has 2.
        EnsureCondTextRows(form, int(i) + 1);
        EditCell(form.CondTextGrid, int(i), 0, c.OtherTexts[i]);
    }
}

// Creates a definition of the given modules through the editor's controls and saves it.
void CreateWith(TFormItem& form, TScriptedUiServices& ui, const std::string& path, const std::vector<const ModuleCase*>& modules)
{
    // The answers are taken in this order: first the file to save to, then the question that
    // creates the first module.
    ui.Push(TUiAnswer::SaveFile(path));
    ui.Push(TUiAnswer::Press(mrYes));  // "Add a new module?"
    WhenEditorShows([&](TFormItem& editor) {
        for (size_t i = 0; i < modules.size(); ++i) {
            // The first module exists already through the queued Yes, so Add is clicked from the
            // second one on.
            if (i > 0) editor.BtnAdd->click();
            Fill(editor, *modules[i]);
        }
        editor.BtnSave->click();
    });
    form.CreateDefinition();
}

std::string Choices(const TSectionDefinition& d)
{
    std::string text;
    // ChoiceValues runs parallel to the check boxes and radio items alone, not to the whole
    // control list, so it has a counter of its own. at() throws if there are fewer values than
    // choices. The switch case gives "clear=1;rain=2;snow=9;".
    size_t choice = 0;
    for (const TSectionControl& control : d.Controls)
        if (control.Kind == TSectionControlKind::CheckBox || control.Kind == TSectionControlKind::RadioItem)
            text += control.Text + "=" + d.ChoiceValues.at(choice++) + ";";
    return text;
}

std::string CrLfLines(const char* text)
{
    std::string result;
    // Puts a CR before each line feed: "[A]\n" becomes "[A]\r\n". The input must use plain line
    // feeds, since an existing pair would gain a second CR.
    for (const char* c = text; *c; ++c) result += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    return result;
}

}  // namespace

TEST_F(DefinitionEditor, WindowAsDesigned)
{
    // The form is built but not shown, so the checks below see what the constructor set up.
    TFormItem form;
    EXPECT_EQ(form.windowTitle(), "Setting - Module definition");
    EXPECT_EQ(form.size(), QSize(662, 365));
    EXPECT_EQ(form.font().family(), "Tahoma");
    EXPECT_EQ(form.EditName->maxLength(), 24);
    EXPECT_EQ(form.EditName->toolTip(), "Short module name");
    EXPECT_EQ(form.EditFieldName->maxLength(), 8);
    EXPECT_EQ(form.RadioModType->title(), "Module type");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form.ModuleTypeButton(i)->text().toStdString(), (std::vector<std::string>{"Edit", "Memo", "Switch", "Check"}[i]));
    EXPECT_EQ(form.GridItems->columnCount(), 3);
    const char* const headers[] = {"Item text", "Value", "Conditional text field"};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(form.GridItems->horizontalHeaderItem(column)->text(), headers[column]);
        EXPECT_EQ(form.GridItems->columnWidth(column), 165);
    }
    EXPECT_EQ(form.GridItems->verticalHeader()->defaultSectionSize(), 18);
    EXPECT_TRUE(form.GridItems->verticalHeader()->sectionsMovable());
    EXPECT_EQ(form.ItemRowCount(), 2);
    EXPECT_EQ(form.CondTextGrid->columnCount(), 1);
    EXPECT_EQ(form.CondTextGrid->width(), 400);
    EXPECT_EQ(form.CondTextRowCount(), 2);
    std::vector<std::string> types;
    for (int i = 0; i < form.CB_Type->count(); ++i) types.push_back(form.CB_Type->itemText(i).toStdString());
    EXPECT_EQ(types, (std::vector<std::string>{"CHARACTER", "NUMERIC", "DATE", "BLOB", "BOOLEAN", "MultiBool"}));
    EXPECT_EQ(form.CB_Type->currentIndex(), -1);
    EXPECT_EQ(form.EditTypeLen->text(), "0");
    EXPECT_EQ(form.EditTypePrec->text(), "0");
    EXPECT_EQ(form.LabelCounting->text(), "0/0");
    EXPECT_EQ(form.SaveDlg.DefaultExt, "ini");
    EXPECT_EQ(form.SaveDlg.Filter, "DefinitionFile (*.ini)|*.ini");
    std::vector<std::string> popup;
    for (QAction* action : form.GridPopup->actions()) popup.push_back(action->text().toStdString());
    EXPECT_EQ(popup, (std::vector<std::string>{"&Delete row", "&Clear row", "&Add row"}));
    EXPECT_EQ(form.I_AddRow1->objectName(), "I_AddRow1");

    // The columns after the widget are its object name, accessible name and hint. An empty hint
    // means that the control must have no tooltip.
    const std::tuple<QWidget*, const char*, const char*, const char*> controls[] = {
        {form.EditName, "EditName", "Module name", "Short module name"},
        {form.MemoModText, "MemoModText", "Module text", ""},
        {form.LabelCondText, "LabelCondText", "Other (optional) text fields:", ""},
        {form.CB_Type, "CB_Type", "Select field type", "Select field type"},
        {form.EditTypeLen, "EditTypeLen", "Field length", "Field length"},
        {form.EditTypePrec, "EditTypePrec", "Number precission / blob type", "Number precission / blob type"},
        {form.LabelNavigation, "LabelNavigation", "Module ID/total count:", ""},
        {form.BtnFirst, "BtnFirst", "<<", "First module"},
        {form.BtnPrevious, "BtnPrevious", "<", "Previous module"},
        {form.BtnNext, "BtnNext", ">", "Next module"},
        {form.BtnLast, "BtnLast", ">>", "Last module"},
        {form.BtnAdd, "BtnAdd", "Add", "Add a module"},
        {form.BtnDel, "BtnDel", "Delete", "Delete this module"},
        {form.cbCanRewrite, "cbCanRewrite", "Can rewrite modules", ""},
        {form.BtnSave, "BtnSave", "Save", "Save setting and close form"},
        {form.BtnCancel, "BtnCancel", "Cancel", "Cancel changes and form close"}};
    for (const auto& [control, name, accessible, hint] : controls) {
        EXPECT_EQ(control->objectName(), name);
        EXPECT_EQ(control->accessibleName(), accessible) << name;
        EXPECT_EQ(control->toolTip(), hint) << name;
    }
    // Covers controls that the table above does not list. Unnamed children and those whose name
    // starts with "qt_" are skipped, since these are the inner parts of Qt's own widgets.
    for (QWidget* child : form.findChildren<QWidget*>())
        if (!child->objectName().isEmpty() && !child->objectName().startsWith("qt_")) {
            EXPECT_FALSE(child->accessibleName().isEmpty()) << child->objectName().toStdString();
        }
}

TEST_F(DefinitionEditor, WritesEveryKindOfModuleByteForByteAndReadsItBack)
{
    for (const ModuleCase& c : kModuleCases) {
        SCOPED_TRACE(c.Title);
        const std::string path = dir.file(std::string(c.Name) + ".ini");
        TFormItem form;
        CreateWith(form, ui, path, {&c});
        // Fatal on failure, because the rest of the pass reads this file.
        ASSERT_EQ(form.GetSavedFileName(), path);
        EXPECT_EQ(ReadFileBytes(path), c.Written);

        // The input panels read the same section from it.
        TMemIniFile written(path);
        TStringList lines;
        written.ReadSectionValues(c.Name, lines);
        // Reads the written section with the same function that serves the input panels, so editor
        // and panels are held to one understanding of the file, not merely to the expected bytes.
        const TSectionDefinition definition = ReadSectionDefinition(0, lines);
        EXPECT_EQ(SectionColumns(definition), c.Columns);
        EXPECT_EQ(Choices(definition), c.Choices);

        // The editor shows it as it was filled in, and saving it unchanged writes the same bytes.
        TFormItem again;
        WhenEditorShows([&](TFormItem& editor) {
            EXPECT_EQ(editor.EditName->text(), c.Name);
            EXPECT_EQ(editor.MemoModText->toPlainText(), c.Text);
            EXPECT_EQ(editor.ModuleTypeIndex(), c.ModuleType);
            EXPECT_EQ(editor.EditFieldName->text(), c.FieldName);
            EXPECT_EQ(editor.GetTypeText(), written.ReadString(c.Name, "Type", ""));
            // Counts the rows that were kept. In the check case stork was typed into the third
            // row, but the empty row before it was not written, so it is expected in row 2.
            int row = 1;
            for (const auto& item : c.Items) {
                if (item[0].empty()) continue;
                for (int column = 0; column < 3; ++column) EXPECT_EQ(editor.ItemCell(row, column), item[column]);
                ++row;
            }
            int other = 0;
            for (const std::string& text : c.OtherTexts)
                if (!text.empty()) {
                    EXPECT_EQ(editor.CondTextCell(other++), text);
                }
            // Loading puts texts into the same controls a user types into, and that must not count
            // as an edit.
            EXPECT_FALSE(editor.Modified());
            // Ends the editor, which lets LoadDefinition below return; nothing was edited, so the
            // file has to stay as it is.
            editor.BtnSave->click();
        });
        again.LoadDefinition(path);
        EXPECT_EQ(ReadFileBytes(path), c.Written);
        EXPECT_FALSE(again.SavedFileChanged());
        EXPECT_TRUE(ui.Failures().empty());
    }
}

TEST_F(DefinitionEditor, ModulesFollowOneAnotherInTheirOrder)
{
    const std::string path = dir.file("survey.ini");
    TFormItem form;
    // The cases are given out of table order, so the file can match only if it follows the order
    // in which the modules were added.
    CreateWith(form, ui, path, {&kModuleCases[2], &kModuleCases[0], &kModuleCases[1]});
    EXPECT_EQ(ReadFileBytes(path), std::string(kModuleCases[2].Written) + kModuleCases[0].Written + kModuleCases[1].Written);
    EXPECT_EQ(form.LabelCounting->text(), "3/3");
    // The question belongs to a definition without modules; the two modules made with Add ask
    // nothing.
    EXPECT_TRUE(Messages() == std::vector<std::string>{"Add a new module?"});
}

TEST_F(DefinitionEditor, NewDefinitionAsksForItsFirstModule)
{
    const std::string path = dir.file("new.ini");
    TFormItem form;
    ui.Push(TUiAnswer::SaveFile(path));
    // Declining leaves the editor open with no modules, and Next then asks again instead of
    // moving.
    ui.Push(TUiAnswer::Press(mrNo));   // "Add a new module?" when it shows
    ui.Push(TUiAnswer::Press(mrYes));  // again after Next
    for (int i = 0; i < 2; ++i) ui.Push(TUiAnswer::Press(mrOk));  // the name checks
    WhenEditorShows([&](TFormItem& editor) {
        EXPECT_EQ(editor.ModuleCount(), 0);
        EXPECT_EQ(editor.LabelCounting->text(), "0/0");
        editor.BtnNext->click();
        EXPECT_EQ(editor.ModuleCount(), 1);
        EXPECT_EQ(editor.EditName->text(), "NewDefinition_1");
        EXPECT_EQ(editor.LabelCounting->text(), "1/1");
        // The name it was given is listed already, and the basic field name is empty: the
        // editor stays until the module has names of its own.
        editor.MemoModText->setPlainText("Text");
        // Three saves lead to the end. The first is refused for both names in one message, the
        // second for the module name alone once the field name is F, and the third passes with the
        // name Start.
        editor.BtnSave->click();
        EXPECT_TRUE(editor.isVisible());
        editor.EditFieldName->setText("F");
        editor.BtnSave->click();
        EXPECT_TRUE(editor.isVisible());
        editor.EditName->setText("Start");
        editor.BtnSave->click();
        EXPECT_FALSE(editor.isVisible());
    });
    form.CreateDefinition();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Add a new module?", "Add a new module?",
                                                    "Use another module name\r\nUse another basic field name",
                                                    "Use another module name"}));
    // No module type was chosen, so the file has neither a Field nor a Type line.
    EXPECT_EQ(ReadFileBytes(path), "[Start]\r\nText=Text\r\nFN=F\r\n\r\n");
}

// Ticking "Can rewrite modules" lets the new module keep the name it was given.
TEST_F(DefinitionEditor, NewModuleKeepsItsGivenNameOnlyWhenRewritingIsAllowed)
{
    const std::string path = dir.file("new.ini");
    TFormItem form;
    ui.Push(TUiAnswer::SaveFile(path));
    ui.Push(TUiAnswer::Press(mrYes));  // "Add a new module?"
    WhenEditorShows([&](TFormItem& editor) {
        // The field name is still needed, since the new module starts with an empty one; the
        // listed module name is what the tick lets through.
        editor.EditFieldName->setText("F");
        editor.cbCanRewrite->setChecked(true);
        editor.BtnSave->click();
        EXPECT_FALSE(editor.isVisible());
    });
    form.CreateDefinition();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Add a new module?"}));
    EXPECT_EQ(ReadFileBytes(path), "[NewDefinition_1]\r\nFN=F\r\n\r\n");
}

// Every name the lists hold clashes but the shown module's own stored ones: moving on from a module
// edited but not renamed asks nothing; what clashes is told in one warning.
TEST_F(DefinitionEditor, NameCheckRefusesEveryListedNameUnlessRewriting)
{
    const std::string path = Write("survey.ini", CrLfLines("[Observer]\nField=Edit\nFN=OBSERVER\n\n[Weather]\nField=Switch\nFN=WEATH\n"));
    struct Case {
        const char* Name;
        const char* FieldName;
        bool CanRewrite;
        std::vector<std::string> Messages;
    };
    // Names are compared without regard to case: "weather" is still the module's own name and
    // passes, while "observer" clashes with the first module. A blank name or field name is
    // refused as well. The last case clashes on both and passes because rewriting is allowed.
    const Case cases[] = {
        {"Weather", "WEATH", false, {}},
        {"Weather 2", "WEATH2", false, {}},
        {"Wetter", "weath", false, {}},
        {"weather", "WEATH2", false, {}},
        {"observer", "WEATH2", false, {"Use another module name"}},
        {"Weather 2", "Observer", false, {"Use another basic field name"}},
        {"Observer", "observer", false, {"Use another module name\r\nUse another basic field name"}},
        {" ", "", false, {"Use another module name\r\nUse another basic field name"}},
        {"Observer", "OBSERVER", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + "/" + c.FieldName);
        // The services live through the whole loop, so the messages of earlier cases are counted
        // here and left out of the comparison below.
        const size_t before = Messages().size();
        for (size_t i = 0; i < c.Messages.size(); ++i) ui.Push(TUiAnswer::Press(mrOk));
        bool moved = false;
        TFormItem form;
        WhenEditorShows([&](TFormItem& editor) {
            editor.BtnNext->click();  // Weather, not edited: no check
            editor.cbCanRewrite->setChecked(c.CanRewrite);
            // Marks the module as edited even in the first case, whose names stay the same.
            // Without an edit the check would not run and the case would prove nothing.
            editor.MemoModText->setPlainText("Weather today");
            editor.EditName->setText(c.Name);
            editor.EditFieldName->setText(c.FieldName);
            // Moving away is what starts the check. A refusal keeps the editor on the second
            // module.
            editor.BtnFirst->click();
            moved = editor.Current() == 0;
            if (!moved) {
                EXPECT_EQ(editor.EditName->text(), c.Name);  // the edits stay shown
            }
            editor.BtnCancel->click();
        });
        // Queued behind the answers for the name warnings because Cancel comes last in the editor.
        ui.Push(TUiAnswer::Press(mrYes));  // "Cancel all changes?"
        form.LoadDefinition(path);
        const std::vector<std::string> all = Messages();
        ASSERT_TRUE(!all.empty() && all.back() == "Cancel all changes?");
        EXPECT_EQ(ui.Log().back().DefaultButton, mbNo) << "Enter keeps the edits";
        // Cuts off the earlier cases in front and the cancel question at the end, leaving the
        // warnings of this case.
        const std::vector<std::string> shown(all.begin() + before, all.end() - 1);
        EXPECT_EQ(shown, c.Messages);
        EXPECT_EQ(moved, c.Messages.empty());
        // The form's own list is asked, not the file. It holds the new name when the move stored
        // the module and the old one when the move was refused.
        EXPECT_EQ(form.ModuleName(1), moved ? c.Name : "Weather");
    }
}

TEST_F(DefinitionEditor, HandWrittenDefinitionShowsEveryText)
{
    // Keys are in lower case and the text runs over two lines, unlike anything the editor writes,
    // so reading must accept both.
    const std::string path = Write("weather.ini", CrLfLines(
        "[Weather]\n"
        "text=Weather\n"
        "at the time of counting\n"
        "fn=WEATH\n"
        "type=numeric(2,0)\n"
        "field=switch\n"
        "item1=clear\n"
        "item2=rain\n"
        "value2=5\n"
        "condtext=2;Rain intensity\n"
        "condtext=0;Remarks\n"
        "CondText=7;Far away\n"
        "condtext=2;Rain again\n"));
    TFormItem form;
    WhenEditorShows([&](TFormItem& editor) {
        EXPECT_EQ(editor.MemoModText->toPlainText(), "Weather\nat the time of counting");
        EXPECT_EQ(editor.ModuleTypeIndex(), kSwitch);
        EXPECT_EQ(editor.GetTypeText(), "NUMERIC(2,0)");
        EXPECT_EQ(editor.ItemCell(1, 0), "clear");
        EXPECT_EQ(editor.ItemCell(2, 1), "5");
        EXPECT_EQ(editor.ItemCell(2, 2), "Rain intensity");
        // A number naming no item, or an item with its text already, gives a further text field.
        const std::vector<std::string> others = {editor.CondTextCell(0), editor.CondTextCell(1), editor.CondTextCell(2)};
        EXPECT_EQ(others, (std::vector<std::string>{"Remarks", "Far away", "Rain again"}));
        editor.cbCanRewrite->setChecked(true);
        editor.EditFieldName->setText("WEATHER");
        editor.BtnSave->click();
    });
    form.LoadDefinition(path);
    // The rewritten file has the editor's own spelling and order of keys. Texts that belonged to
    // no item come out with 0: "7;Far away" becomes "0;Far away", and the second text for item 2
    // does too.
    EXPECT_EQ(ReadFileBytes(path),
              "[Weather]\r\nText=Weather\r\nat the time of counting\r\nField=Switch\r\nFN=WEATHER\r\nType=NUMERIC(2,0)\r\n"
              "Item1=clear\r\nItem2=rain\r\nValue2=5\r\nCondText=2;Rain intensity\r\n"
              "CondText=0;Remarks\r\nCondText=0;Far away\r\nCondText=0;Rain again\r\n\r\n");
    EXPECT_TRUE(form.SavedFileChanged());
}

// Tab alone goes round the whole editor both ways in reading order: out of "Module text" without
// typing into it, into the module type at its choice, through the field panel on the right of
// those, then the item grid below, the other text fields, the navigation and on.
TEST_F(DefinitionEditor, TabGoesRoundTheWholeEditorBothWays)
{
    const std::string path = Write("weather.ini", CrLfLines(
        "[Weather]\ntext=Weather\nfn=WEATH\ntype=numeric(2,0)\nfield=switch\nitem1=clear\nitem2=rain\n"
        "condtext=0;Remarks\n"));
    TFormItem form;
    WhenEditorShows([&](TFormItem& editor) {
        editor.activateWindow();
        // Focus moves only in an active window, so the keys would go astray if the test went on
        // before.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        for (const bool forward : {true, false}) {
            SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
            // Starts in the multi-line text, the control that would swallow Tab as a typed
            // character if it were not told to pass it on.
            editor.MemoModText->setFocus();
            std::vector<QWidget*> stops;
            // Runs until focus is back at the start. The limit of 100 stops ends the loop when the
            // chain closes somewhere else.
            do {
                // Shift+Tab reaches Qt widgets as the separate key Backtab with Shift held, so it
                // is sent in that form.
                QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                                forward ? Qt::NoModifier : Qt::ShiftModifier);
                stops.push_back(QApplication::focusWidget());
            } while (stops.back() != editor.MemoModText && stops.size() < 100);
            EXPECT_EQ(stops.back(), editor.MemoModText) << "Tab never came back";
            for (QWidget* control : std::initializer_list<QWidget*>{editor.ModuleTypeButton(kSwitch), editor.GridItems,
                                                                    editor.CondTextGrid, editor.EditFieldName,
                                                                    editor.BtnSave, editor.EditName})
                EXPECT_NE(std::find(stops.begin(), stops.end(), control), stops.end()) << Describe(control);
            EXPECT_EQ(std::find(stops.begin(), stops.end(), editor.ModuleTypeButton(kEdit)), stops.end())
                << "the module type entered at an item not chosen";
            std::vector<QWidget*> order{editor.EditName,    editor.MemoModText, editor.ModuleTypeButton(kSwitch),
                                        editor.EditFieldName, editor.CB_Type,   editor.EditTypeLen,
                                        editor.EditTypePrec, editor.GridItems,  editor.CondTextGrid,
                                        editor.BtnFirst,    editor.BtnPrevious, editor.BtnNext,
                                        editor.BtnLast,     editor.BtnAdd,      editor.BtnDel,
                                        editor.cbCanRewrite, editor.BtnSave,    editor.BtnCancel};
            if (!forward) std::reverse(order.begin(), order.end());
            // Read from the first control of the order round to it.
            std::rotate(stops.begin(), std::find(stops.begin(), stops.end(), order.front()), stops.end());
            long previous = -1;
            for (QWidget* control : order) {
                // A control that is hidden or disabled for this module takes no focus and is left
                // out of the order.
                if (!control->isVisibleTo(&editor) || !control->isEnabled()) continue;
                const long index = std::find(stops.begin(), stops.end(), control) - stops.begin();
                ASSERT_LT(index, static_cast<long>(stops.size())) << Describe(control) << " never reached";
                // Other stops may lie between two listed controls, so the index has to grow but
                // need not grow by one.
                EXPECT_GT(index, previous) << Describe(control) << " out of reading order";
                previous = index;
            }
        }
        // No tab character was typed into the text in either direction.
        EXPECT_EQ(editor.MemoModText->toPlainText(), "Weather");
    });
    form.LoadDefinition(path);
}

TEST_F(DefinitionEditor, SectionsOfOneNameKeepTheirOwnLines)
{
    const std::string path = Write("twice.ini", CrLfLines("[A]\nField=Edit\nFN=X\n\n[A]\nField=Memo\nFN=Y\n"));
    TFormItem form;
    WhenEditorShows([&](TFormItem& editor) {
        // Both sections are called A, so a lookup by name would show the first one's lines. Y and
        // Memo prove that the second module kept its own.
        editor.BtnLast->click();
        EXPECT_EQ(editor.EditFieldName->text(), "Y");
        EXPECT_EQ(editor.ModuleTypeIndex(), kMemo);
        editor.BtnSave->click();
    });
    form.LoadDefinition(path);
    EXPECT_EQ(ReadFileBytes(path), "[A]\r\nField=Edit\r\nFN=X\r\n\r\n[A]\r\nField=Memo\r\nFN=Y\r\n");  // not rewritten
    EXPECT_FALSE(form.SavedFileChanged());
}

TEST_F(DefinitionEditor, NamesLongerThanTypingAllowsStayWhole)
{
    // The section name has 32 characters and the field name 9, more than the 24 and 8 the edits
    // let a user type. Loading must not cut them, or the next save would rename the module and its
    // column.
    const std::string path = Write("long.ini", CrLfLines("[Weather at the time of the count]\nField=Edit\nFN=WEATHER10\nType=CHARACTER(30)\n"));
    TFormItem form;
    WhenEditorShows([&](TFormItem& editor) {
        editor.cbCanRewrite->setChecked(true);  // the module keeps its names
        editor.MemoModText->setPlainText("Weather");
        editor.BtnSave->click();
    });
    form.LoadDefinition(path);
    EXPECT_EQ(ReadFileBytes(path), "[Weather at the time of the count]\r\nText=Weather\r\nField=Edit\r\nFN=WEATHER10\r\nType=CHARACTER(30)\r\n\r\n");
}

TEST_F(DefinitionEditor, ModuleTypeSetsColumnTypeAndItemGrid)
{
    struct Case {
        int ModuleType;
        const char* Column;
        const char* Length;
        const char* Precision;
        bool LengthShown, PrecisionShown, ItemsEnabled, ItemsShown;
    };
    // Expected state after the module type is chosen: the defaults for length and precision,
    // whether their edits are shown, and whether the item grid can be used.
    const Case cases[] = {
        {kEdit, "CHARACTER", "20", "0", true, false, false, false},
        {kMemo, "BLOB", "0", "1", true, true, false, false},
        {kSwitch, "NUMERIC", "4", "0", true, true, true, true},
        {kCheck, "MultiBool", "0", "0", false, false, true, true},
    };
    TFormItem form;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Column);
        form.ModuleTypeButton(c.ModuleType)->click();
        EXPECT_EQ(form.CB_Type->currentText(), c.Column);
        EXPECT_EQ(form.EditTypeLen->text(), c.Length);
        EXPECT_EQ(form.EditTypePrec->text(), c.Precision);
        // Asks for the control's own hidden flag, since the form is not shown and isVisible would
        // be false throughout.
        EXPECT_EQ(!form.EditTypeLen->isHidden(), c.LengthShown);
        EXPECT_EQ(!form.EditTypePrec->isHidden(), c.PrecisionShown);
        EXPECT_EQ(form.GridItems->isEnabled(), c.ItemsEnabled);
        EXPECT_EQ(!form.GridItems->isHidden(), c.ItemsShown);
        EXPECT_TRUE(form.Modified());
    }
    SelectColumnType(form, "DATE");
    // A date has a length of 10 behind the scenes, but its edit is hidden and the type text leaves
    // the number out.
    EXPECT_EQ(form.EditTypeLen->text(), "10");
    EXPECT_TRUE(form.EditTypeLen->isHidden());
    EXPECT_EQ(form.GetTypeText(), "DATE");
}

TEST_F(DefinitionEditor, ModuleTypesAndTheCountLeaveTheControlsInPlace)
{
    // Twelve modules make the counter grow from "1/12" to "12/12", a wider text that could push
    // its neighbours aside.
    std::string text;
    for (int i = 1; i <= 12; ++i)
        text += "[Module" + std::to_string(i) + "]\r\nText=Module " + std::to_string(i) +
                "\r\nField=Edit\r\nFN=F" + std::to_string(i) + "\r\nType=CHARACTER(20)\r\n\r\n";
    const std::string path = Write("twelve.ini", text);
    WhenEditorShows([](TFormItem& form) {
        // Positions are taken relative to the form, so a control that moves because its panel
        // moved is noticed too.
        const auto places = [&form] {
            std::map<std::string, QRect> rects;
            for (QWidget* control : form.findChildren<QWidget*>())
                if (!control->objectName().isEmpty() && !control->objectName().startsWith("qt_") && control->isVisible())
                    rects[control->objectName().toStdString()] = QRect(control->mapTo(&form, QPoint()), control->size());
            return rects;
        };
        const auto expectSame = [](const std::map<std::string, QRect>& before, const std::map<std::string, QRect>& after,
                                   const char* step) {
            // Compares controls that are visible both before and after; one that has just appeared
            // has no earlier place and is passed over.
            for (const auto& [name, rect] : after) {
                const auto found = before.find(name);
                EXPECT_TRUE(found == before.end() || found->second == rect) << name << " after " << step;
            }
        };
        // Layout changes are posted as events. They are delivered at once here and after the steps
        // below, because otherwise the old positions would be measured.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const auto first = places();
        ASSERT_EQ(form.LabelCounting->text(), "1/12");
        // The order goes from types with an item grid to types without one and back, so both
        // showing and hiding the grid are covered.
        for (const int type : {kSwitch, kEdit, kCheck, kMemo, kEdit}) {
            form.ModuleTypeButton(type)->click();
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            expectSame(first, places(), form.ModuleTypeButton(type)->text().toStdString().c_str());
        }
        form.cbCanRewrite->setChecked(true);
        form.BtnLast->click();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(form.LabelCounting->text(), "12/12");
        expectSame(first, places(), "the last module");
    });
    TFormItem form;
    form.LoadDefinition(path);
}

TEST_F(DefinitionEditor, ModuleWithABadTypeIsRefusedAndTheShownOneStays)
{
    // The length of the second module is not a number, so the error arises when that module is
    // about to be shown.
    const std::string path = Write("bad.ini", CrLfLines("[Good]\nField=Edit\nFN=GOOD\n\n[Bad]\nField=Edit\nFN=BAD\nType=CHARACTER(x)\n"));
    TFormItem form;
    ui.Push(TUiAnswer::Press(mrOk));  // the conversion error
    WhenEditorShows([&](TFormItem& editor) {
        // The move fails halfway, and the first module has to stay current with its own texts in
        // the controls. The action leaves the editor open; WhenEditorShows closes it.
        editor.BtnNext->click();
        EXPECT_EQ(editor.Current(), 0);
        EXPECT_EQ(editor.EditName->text(), "Good");
        EXPECT_EQ(editor.EditFieldName->text(), "GOOD");
    });
    form.LoadDefinition(path);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("'x' is not a valid integer"), std::string::npos) << Messages()[0];
}

TEST_F(DefinitionEditor, DeleteModuleAndGridRows)
{
    const std::string path = Write("three.ini", CrLfLines("[A]\nFN=A\n\n[B]\nFN=B\nField=Switch\nItem1=one\nItem2=two\nItem3=three\n\n[C]\nFN=C\n"));
    TFormItem form;
    WhenEditorShows([&](TFormItem& editor) {
        editor.BtnNext->click();
        editor.GridItemsContextPopup();
        // The grid counts rows from 0, while ItemCell counts from 1. This removes "two", after
        // which "three" is in row 2.
        editor.GridItems->setCurrentCell(1, 0);
        editor.I_DeleteRow1Click();
        EXPECT_EQ(editor.ItemRowCount(), 3);
        EXPECT_EQ(editor.ItemCell(2, 0), "three");
        editor.GridItems->setCurrentCell(0, 0);
        // Clearing empties the cells and keeps the row; the blank row is dropped later, on
        // writing.
        editor.I_ClearRow1Click();
        EXPECT_EQ(editor.ItemCell(1, 0), "");
        editor.I_AddRow1Click();
        EXPECT_EQ(editor.ItemRowCount(), 4);
        EXPECT_TRUE(editor.Modified());
        editor.cbCanRewrite->setChecked(true);
        // Leaving B stores its rows, and this has to happen before C is deleted.
        editor.BtnLast->click();  // stores B
        editor.BtnDel->click();   // C goes, B shows
        EXPECT_EQ(editor.EditName->text(), "B");
        EXPECT_EQ(editor.LabelCounting->text(), "2/2");
        editor.BtnSave->click();
    });
    form.LoadDefinition(path);
    // The cleared and the added row leave no trace: "three" moves up to Item1. B had no Type line
    // and gets the default of a switch module.
    EXPECT_EQ(ReadFileBytes(path), "[A]\r\nFN=A\r\n\r\n[B]\r\nField=Switch\r\nFN=B\r\nType=NUMERIC(4,0)\r\nItem1=three\r\n\r\n");
}

TEST_F(DefinitionEditor, CancelAsksOnlyAfterChangesAndWritesNothing)
{
    const std::string bytes = CrLfLines("[A]\nField=Edit\nFN=A\n");
    const std::string path = Write("keep.ini", bytes);
    struct Case {
        const char* Title;
        bool Edit;
        std::vector<int> Answers;  // to "Cancel all changes?"
    };
    const Case cases[] = {{"nothing changed", false, {}}, {"edited, No then Yes", true, {mrNo, mrYes}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        // One answer per click on Cancel; the unchanged case queues none, as no question may show.
        for (int answer : c.Answers) ui.Push(TUiAnswer::Press(answer));
        TFormItem form;
        std::vector<bool> openAfterCancel;
        WhenEditorShows([&](TFormItem& editor) {
            if (c.Edit) editor.EditName->setText("B");
            // Clicks once when there are no answers and otherwise once per answer. No keeps the
            // editor open and Yes closes it, which gives the expected pair true, false.
            for (size_t i = 0; i < std::max<size_t>(1, c.Answers.size()); ++i) {
                editor.BtnCancel->click();
                openAfterCancel.push_back(editor.isVisible());
            }
        });
        form.LoadDefinition(path);
        EXPECT_EQ(ReadFileBytes(path), bytes);
        // An empty name tells the caller that nothing was saved.
        EXPECT_EQ(form.GetSavedFileName(), "");
        if (c.Edit)
            EXPECT_EQ(openAfterCancel, (std::vector<bool>{true, false}));
        else
            EXPECT_EQ(openAfterCancel, (std::vector<bool>{false}));
    }
}

TEST_F(DefinitionEditor, CreatingKeepsAnExistingFileUntilSave)
{
    const std::string bytes = CrLfLines("[Old]\nFN=OLD\n");
    const std::string path = Write("old.ini", bytes);
    TFormItem cancelled;
    ui.Push(TUiAnswer::SaveFile(path));
    ui.Push(TUiAnswer::Press(mrNo));   // "Add a new module?"
    // Cancelling a new definition asks even though no module was added: the creation itself counts
    // as a change.
    ui.Push(TUiAnswer::Press(mrYes));  // "Cancel all changes?"
    WhenEditorShows([&](TFormItem& editor) {
        // Choosing an existing file in the save dialog must not empty or remove it while the
        // editor is still open.
        EXPECT_TRUE(std::filesystem::exists(path));
        editor.BtnCancel->click();
    });
    cancelled.CreateDefinition();
    EXPECT_EQ(ReadFileBytes(path), bytes);

    // The same file again, this time saved: the old section is replaced as a whole, not added to.
    TFormItem saved;
    CreateWith(saved, ui, path, {&kModuleCases[0]});
    EXPECT_EQ(ReadFileBytes(path), kModuleCases[0].Written);
    EXPECT_TRUE(saved.SavedFileChanged());
}

namespace killed_backup {
// Both count inside the child process. The parent's copies stay at zero, so a new child starts
// counting from the beginning.
int gKillAt = 0, gCalls = 0;
void KillAtNthReplace()
{
    // SIGKILL cannot be caught, so no cleanup code runs: the files stay as they were at that
    // moment.
    if (++gCalls == gKillAt) ::raise(SIGKILL);
}
}  // namespace killed_backup

// The table and its memo move to their backup names as one: killed at any of the moves, the next
// start leaves both under their old names or both under the new ones, never a table apart from
// its memos (the table made next would take the memo file's name).
TEST(DefinitionTableBackup, AMoveKilledMidwayIsCompletedByTheNextStart)
{
    TempDir dir;
    const std::string definition = dir.file("survey.ini");
    // The two states that are allowed after a kill. Contents are included, so a table and a memo
    // that swapped names would be noticed as well.
    const std::map<std::string, std::string> before = {{"survey.dbf", "table"}, {"survey.dbt", "memo"}},
                                             after = {{"survey_backup1.dbf", "table"}, {"survey_backup1.dbt", "memo"}};
    // Takes in whatever lies in the folder, so a leftover temporary file makes the comparison fail
    // too.
    const auto state = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
        return files;
    };
    std::string table = "writer | rename N | state after the next start\n";
    // Has no upper limit: n grows until the child gets through without being killed, which means
    // that the moves were fewer than n.
    for (int n = 1;; ++n) {
        // Every round starts again from the table and memo under their old names.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry.path());
        for (const auto& [name, bytes] : before) WriteFileBytes(dir.file(name), bytes);
        const qbtest::ChildResult child = qbtest::RunInChild([&] {
            killed_backup::gKillAt = n;
            // The hook is set in the child, so the parent's own file operations are not affected.
            SetReplaceHook(&killed_backup::KillAtNthReplace);
            BackupDataTableFiles(definition);
            return std::string("done");
        });
        if (child.Output == "done") {
            // The child must have been killed at least at the first and the second move; otherwise
            // the loop would have ended without testing the gap between the two files.
            EXPECT_GT(n, 2);
            break;
        }
        ASSERT_EQ(child.Signal, SIGKILL);
        // Stands for the next start of the program, which finishes or undoes a move that was cut
        // short.
        RemoveLeftTemporaries();
        const auto now = state();
        table += "definition editor's table backup | " + std::to_string(n) + " | " +
                 (now == before ? "older names" : now == after ? "backup names" : "SPLIT") + "\n";
        EXPECT_TRUE(now == before || now == after) << "killed at move " << n;
    }
    // Prints the outcome for each kill point, so a split state can be traced to its move in the
    // test log.
    std::printf("%s", table.c_str());
}

TEST(DefinitionTableBackup, MovesTableFilesToNamesNotTakenYet)
{
    TempDir dir;
    const std::string definition = dir.file("survey.ini");
    // Without a table there is nothing to move, and the list of new names is empty.
    EXPECT_TRUE(BackupDataTableFiles(definition).empty());
    WriteFileBytes(dir.file("survey.dbf"), "table 1");
    WriteFileBytes(dir.file("survey.dbt"), "memo 1");
    EXPECT_EQ(BackupDataTableFiles(definition),
              (std::vector<std::string>{dir.file("survey_backup1.dbf"), dir.file("survey_backup1.dbt")}));
    WriteFileBytes(dir.file("survey.dbf"), "table 2");
    // Only the memo's name with number 2 is taken and this table has no memo, yet the number is
    // passed over. A number has to be free for both files, or the table would end up beside a memo
    // that is not its own.
    WriteFileBytes(dir.file("survey_backup2.dbt"), "someone's file");
    EXPECT_EQ(BackupDataTableFiles(definition), (std::vector<std::string>{dir.file("survey_backup3.dbf")}));
    EXPECT_EQ(ReadFileBytes(dir.file("survey_backup1.dbf")), "table 1");
    EXPECT_EQ(ReadFileBytes(dir.file("survey_backup1.dbt")), "memo 1");
    EXPECT_EQ(ReadFileBytes(dir.file("survey_backup3.dbf")), "table 2");
    EXPECT_FALSE(std::filesystem::exists(dir.file("survey.dbf")));

    // A link under a backup name, even one that leads nowhere, is a name taken: it stays.
    WriteFileBytes(dir.file("survey.dbf"), "table 3");
    // exists() follows links and reports false for one that leads nowhere, so the search for a
    // free name has to look at the link itself. Number 4 is skipped and 5 is used.
    std::filesystem::create_symlink(dir.file("gone.dbf"), dir.file("survey_backup4.dbf"));
    EXPECT_EQ(BackupDataTableFiles(definition), (std::vector<std::string>{dir.file("survey_backup5.dbf")}));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("survey_backup4.dbf")));
    EXPECT_EQ(ReadFileBytes(dir.file("survey_backup5.dbf")), "table 3");
}

// ---- From the main window ---------------------------------------------------------------------

namespace {

// Has plain line feeds, which the editor does not write, so a test can tell an untouched file from
// a rewritten one.
const char* const kObserver = "[Observer]\nText=Name\nField=Edit\nFN=OBSERVER\nType=CHARACTER(20)\n";

class DefinitionCommands : public testing::Test {
protected:
    void SetUp() override { h.Modals.reset(); }  // the editor is driven, not closed at once
    MainFormHarness h;
};

}  // namespace

TEST_F(DefinitionCommands, CreateSavesAndOpensTheNewDefinition)
{
    const std::string path = h.Dir.file("birds.ini");
    // The answers follow the course of the command: the file name, the first module, then the
    // question after the editor has closed.
    h.Ui.Push(TUiAnswer::SaveFile(path));
    h.Ui.Push(TUiAnswer::Press(mrYes));  // "Add a new module?"
    h.Ui.Push(TUiAnswer::Press(mrYes));  // "Open editted ...?"
    WhenEditorShows([&](TFormItem& editor) {
        Fill(editor, kModuleCases[2]);
        editor.BtnSave->click();
    });
    h.Form->TB_CreateDefIni->click();
    EXPECT_EQ(h.TakeMessages(), (std::vector<std::string>{"Add a new module?", "Open editted " + path + "?"}));
    EXPECT_EQ(ReadFileBytes(path), kModuleCases[2].Written);
    ASSERT_NE(h.Form->Definition(), nullptr);
    EXPECT_EQ(h.Form->StatusPanels[2]->text().toStdString(), path);
    EXPECT_EQ(h.Form->PanelCount(), 1);
    // Opening the new definition also created its table beside it.
    EXPECT_TRUE(std::filesystem::exists(h.Dir.file("birds.dbf")));
}

TEST_F(DefinitionCommands, ModifyingTheOpenDefinitionIsRefused)
{
    const std::string path = h.WriteDefinition("observer.ini", kObserver);
    ASSERT_TRUE(h.Open(path));
    h.TakeMessages();
    // The second name is the same file spelled with "./", so the refusal cannot rest on comparing
    // the texts of the paths.
    for (const std::string& name : {path, h.Dir.file("./observer.ini")}) {
        h.Ui.Push(TUiAnswer::OpenFile(name));
        h.Ui.Push(TUiAnswer::Press(mrOk));
        h.Form->TB_EditDefIni->click();
        EXPECT_EQ(h.TakeMessages(), (std::vector<std::string>{"It is not possible to modify the opened file."}));
    }
    // Both answers were used up and no further question came, so the editor did not open.
    EXPECT_EQ(h.Ui.Pending(), 0);
    EXPECT_TRUE(h.Ui.Failures().empty());
}

// A control character in a definition's name is refused when the definition is created or
// opened, named in the message: its table could never be opened again.
TEST_F(DefinitionCommands, ANameWithAControlCharacterIsRefused)
{
    // The message names the first control character alone, CR in the first case, while the shown
    // file name has a mark for each of them: <CR><LF>. Characters without a usual short name
    // appear as a hexadecimal number.
    const struct {
        const char* name;
        const char* character;
        const char* shown;
    } cases[] = {{"pond\r\nsurvey.ini", "CR", "pond<CR><LF>survey.ini"}, {"pond\tsurvey.ini", "TAB", "pond<TAB>survey.ini"},
                 {"pond\x1bsurvey.ini", "0x1B", "pond<0x1B>survey.ini"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        const std::string path = h.Dir.file(c.name);
        const std::string refusal = "The name " + h.Dir.file(c.shown) + " holds the control character " + c.character +
                                    ": a collection of that name could not be opened again. Choose a name without it.";
        h.Ui.Push(TUiAnswer::SaveFile(path));
        h.Ui.Push(TUiAnswer::Press(mrOk));
        h.Form->TB_CreateDefIni->click();
        EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{refusal});
        EXPECT_FALSE(std::filesystem::exists(path));

        // Written directly, since the file system accepts such a name. This makes a definition
        // that exists and must still be refused when it is opened.
        WriteFileBytes(path, kObserver);
        EXPECT_FALSE(h.Open(path, 1));
        EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"The data definition file " + path + " was not opened:\r\n" + refusal});
        // The refusal has to come before the table is created.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).replace_extension(".dbf")));
    }
    EXPECT_EQ(h.Ui.Pending(), 0);
}

// Save with nothing changed leaves the file as the user wrote it: its comment and line ends.
TEST_F(DefinitionCommands, SaveWithoutAChangeRewritesNothing)
{
    const std::string path = h.Dir.file("observer.ini");
    // The comment and the bare line feeds would both be lost if the editor wrote the file again,
    // so equal bytes prove that it did not.
    const std::string bytes = std::string("; kept by hand\n") + kObserver + "\n[Notes]\nText=Notes\nField=Memo\nFN=NOTES\nType=BLOB(0,1)\n";
    WriteFileBytes(path, bytes);
    // Walking through the modules loads them into the controls one after another, which must not
    // count as a change either.
    for (const bool visited : {false, true}) {
        SCOPED_TRACE(visited ? "after walking the modules" : "at once");
        h.Ui.Push(TUiAnswer::OpenFile(path));
        h.Ui.Push(TUiAnswer::Press(mrNo));  // "Open editted ...?"
        WhenEditorShows([visited](TFormItem& editor) {
            if (visited) {
                editor.BtnNext->click();
                editor.BtnFirst->click();
            }
            editor.BtnSave->click();
        });
        h.Form->TB_EditDefIni->click();
        EXPECT_EQ(h.TakeMessages(), (std::vector<std::string>{"Open editted " + path + "?"}));
        EXPECT_EQ(ReadFileBytes(path), bytes);
    }
}

// The table is moved aside only when a new one would have other columns; a changed label keeps it.
TEST_F(DefinitionCommands, ModifyKeepsTheOldTableUnderABackupNameWhenItsColumnsChange)
{
    const std::string path = h.WriteDefinition("observer.ini", kObserver);
    ASSERT_TRUE(h.Open(path));
    h.Form->TB_DataInsertClick();
    h.Form->TB_CloseClick();
    // The definition has no memo column, so a memo file is put there by hand to show that it moves
    // along with the table.
    WriteFileBytes(h.Dir.file("observer.dbt"), "memo");
    // Kept for comparison: the same bytes must be found first under the old name and finally under
    // the backup name.
    const std::string table = ReadFileBytes(h.Dir.file("observer.dbf"));
    h.TakeMessages();

    // Saved without a change: the table stays where it is.
    h.Ui.Push(TUiAnswer::OpenFile(path));
    h.Ui.Push(TUiAnswer::Press(mrNo));  // "Open editted ...?"
    WhenEditorShows([](TFormItem& editor) { editor.BtnSave->click(); });
    h.Form->TB_EditDefIni->click();
    EXPECT_EQ(h.TakeMessages(), (std::vector<std::string>{"Open editted " + path + "?"}));
    EXPECT_EQ(ReadFileBytes(h.Dir.file("observer.dbf")), table);

    // Only the label changed: the table stays and opens with its record.
    h.Ui.Push(TUiAnswer::OpenFile(path));
    h.Ui.Push(TUiAnswer::Press(mrYes));  // "Open editted ...?"
    WhenEditorShows([](TFormItem& editor) {
        editor.cbCanRewrite->setChecked(true);  // the module keeps its names
        editor.MemoModText->setPlainText("Name of the observer");
        editor.BtnSave->click();
    });
    h.Form->TB_EditDefIni->click();
    EXPECT_EQ(h.TakeMessages(), (std::vector<std::string>{"Open editted " + path + "?"}));
    EXPECT_NE(ReadFileBytes(path).find("Text=Name of the observer"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(h.Dir.file("observer.dbf")), table);
    EXPECT_FALSE(std::filesystem::exists(h.Dir.file("observer_backup1.dbf")));
    ASSERT_NE(h.Form->Definition(), nullptr);
    // The record inserted before the edit is still there, so the old table was opened and not a
    // new one.
    EXPECT_EQ(h.Form->Table.RecordCount(), 1);
    h.Form->TB_CloseClick();

    // A column's size changed: the table moves aside and the user is told where.
    h.Ui.Push(TUiAnswer::OpenFile(path));
    // The backup message comes before the question about opening, and the answers are queued in
    // that order.
    h.Ui.Push(TUiAnswer::Press(mrOk));   // the backup message
    h.Ui.Push(TUiAnswer::Press(mrYes));  // "Open editted ...?"
    WhenEditorShows([](TFormItem& editor) {
        editor.cbCanRewrite->setChecked(true);
        // The length goes from 20 to 30, which gives the table another column size; the new table
        // below shows OBSERVER C 30 0.
        editor.EditTypeLen->setText("30");
        editor.BtnSave->click();
    });
    h.Form->TB_EditDefIni->click();
    const std::string backup = h.Dir.file("observer_backup1.dbf");
    EXPECT_EQ(h.TakeMessages(), (std::vector<std::string>{BackupMessage({backup, h.Dir.file("observer_backup1.dbt")}),
                                                          "Open editted " + path + "?"}));
    EXPECT_EQ(ReadFileBytes(backup), table);
    EXPECT_EQ(ReadFileBytes(h.Dir.file("observer_backup1.dbt")), "memo");
    // The record went with the table to its backup name.
    EXPECT_NE(DbfDump(backup).find("ID=1"), std::string::npos) << DbfDump(backup);
    ASSERT_NE(h.Form->Definition(), nullptr);  // opened on a new, empty table
    EXPECT_EQ(h.Form->Table.RecordCount(), 0);
    EXPECT_NE(DbfDump(h.Dir.file("observer.dbf")).find("OBSERVER C 30 0"), std::string::npos);
    EXPECT_EQ(h.Ui.Pending(), 0);
    EXPECT_TRUE(h.Ui.Failures().empty());
}

TEST_F(DefinitionCommands, CreatingOverTheOpenDefinitionClosesItBeforeItsTableMoves)
{
    const std::string path = h.WriteDefinition("observer.ini", kObserver);
    ASSERT_TRUE(h.Open(path));
    // Leaves the definition open with one record in its table, so the command meets a table that
    // is in use.
    h.Form->TB_DataInsertClick();
    h.TakeMessages();
    h.Ui.Push(TUiAnswer::SaveFile(path));
    h.Ui.Push(TUiAnswer::Press(mrYes));  // "Add a new module?"
    h.Ui.Push(TUiAnswer::Press(mrOk));   // the backup message
    h.Ui.Push(TUiAnswer::Press(mrNo));   // "Open editted ...?"
    WhenEditorShows([](TFormItem& editor) {
        Fill(editor, kModuleCases[1]);
        editor.BtnSave->click();
    });
    h.Form->TB_CreateDefIni->click();
    // The old definition was closed before its table moved, and the answer No keeps the new one
    // from being opened.
    EXPECT_EQ(h.Form->Definition(), nullptr);
    EXPECT_FALSE(h.Form->Table.Active());
    EXPECT_EQ(ReadFileBytes(path), kModuleCases[1].Written);
    // No table stands under the old name: the former one was moved, and a new one is made when the
    // definition is opened.
    EXPECT_FALSE(std::filesystem::exists(h.Dir.file("observer.dbf")));
    EXPECT_NE(DbfDump(h.Dir.file("observer_backup1.dbf")).find("ID=1"), std::string::npos);
    EXPECT_EQ(h.Ui.Pending(), 0);
    EXPECT_TRUE(h.Ui.Failures().empty());
}
