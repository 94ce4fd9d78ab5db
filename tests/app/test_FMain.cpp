#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <functional>

#include "app/DataModules.h"
#include "app/FFtp.h"
#include "app/FMain.h"
#include "app/FItem.h"
#include "app/FTable.h"
#include "app/FText.h"
#include "app/support_Dialogs.h"
#include "app/support_MainForm.h"
#include "support/WindowChecks.h"
#include "support_DbTools.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/DBCtrls.h"
#include "platform/db/DbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/db/DbfFile.h"

using namespace qbtest;

namespace {

// One section of every kind of input.
const std::string kEveryInputSurvey = JoinSections({kObserverSection, kWeatherSection, kBirdsSection, kNotesSection});

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> ToolBarOrder(const TFormMain& form)
{
    std::vector<std::string> names;
    for (QAction* action : form.ToolBar->actions())
        if (QWidget* widget = form.ToolBar->widgetForAction(action)) names.push_back(widget->objectName().toStdString());
    return names;
}

// Which of the state-following buttons are enabled, in toolbar order.
std::string EnabledButtons(const TFormMain& form)
{
    std::string states;
    for (QToolButton* b : {form.TB_CreateDefIni, form.TB_EditDefIni, form.TB_Open, form.TB_Close, form.TB_Table,
                           form.TB_DataInsert, form.TB_Descriptions, form.TB_SQL, form.TB_Import, form.TB_graph,
                           form.TB_SendViaFTP, form.TB_About})
        states += b->isEnabled() ? '1' : '0';
    return states;
}

void ClickNext(MainFormHarness& h) { h.Current().BtnNextModule->click(); }

}  // namespace

TEST(FormMain, WindowToolbarAndStatusBarAsDesigned)
{
    MainFormHarness h;
    TFormMain& form = *h.Form;
    EXPECT_EQ(form.windowTitle(), "Quellbrook");
    EXPECT_EQ(form.size(), QSize(643, 348));
    EXPECT_EQ(form.font().family(), "Tahoma");
    EXPECT_EQ(ToolBarOrder(form),
              (std::vector<std::string>{"TB_CreateDefIni", "TB_EditDefIni", "TB_Open", "TB_Close", "ToolButton1", "TB_Table",
                                        "TB_DataInsert", "TB_Descriptions", "ToolButton2", "DBNavigator", "ToolButton4",
                                        "TB_SQL", "TB_Import", "TB_graph", "TB_SendViaFTP", "TB_About"}));
    const std::pair<QToolButton*, const char*> hints[] = {
        {form.TB_CreateDefIni, "Create data definition file"}, {form.TB_EditDefIni, "Modify data definition file"},
        {form.TB_Open, "Open data definition file"}, {form.TB_Close, "Close data definition file"},
        {form.TB_Table, "Show data table"}, {form.TB_DataInsert, "Input data mode"},
        {form.TB_Descriptions, "List descriptions"}, {form.TB_SQL, "SQL select"}, {form.TB_Import, "Import data"},
        {form.TB_graph, "Graph"}, {form.TB_SendViaFTP, "Send data"}, {form.TB_About, "About Quellbrook"}};
    for (const auto& [button, hint] : hints) {
        // The hint, then the command's key (the keys have a test of their own).
        EXPECT_TRUE(button->toolTip().startsWith(QString(hint) + " (")) << button->toolTip().toStdString();
        EXPECT_EQ(button->accessibleName(), hint);
        EXPECT_FALSE(button->icon().isNull());
    }
    EXPECT_EQ(form.ToolButton1->width(), 8);
    EXPECT_EQ(form.ToolButton2->width(), 8);
    EXPECT_EQ(form.ToolButton4->width(), 32);
    EXPECT_EQ(form.DBNavigator->VisibleButtons(), NavButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete}));
    EXPECT_EQ(form.DBNavigator->DataSource(), &form.DataSource);
    EXPECT_EQ(form.StatusPanels[0]->width(), 50);
    EXPECT_EQ(form.StatusPanels[1]->width(), 150);
    EXPECT_EQ(form.StatusPanels[0]->alignment(), Qt::AlignCenter);
    EXPECT_EQ(form.OpenDlg.Filter, "Setting file (ini)|*.ini|All files|*.*");
    EXPECT_EQ(form.OpenDlgImp.Filter, "dBase/FoxPro table|*.dbf");
    EXPECT_EQ(form.OpenDlgImp.Title, "Select table for data import");
    EXPECT_EQ(form.Database1.DatabaseName(), "collection");
    EXPECT_EQ(form.Table.DatabaseName(), "collection");
    EXPECT_EQ(form.Query.DatabaseName(), "collection");
}

TEST(FormMain, FirstActivationShowsInformationOnceAndSetsNoDefinitionState)
{
    MainFormHarness h;
    EXPECT_EQ(h.Modals->Shown, std::vector<std::string>{"FormInfo"});
    EXPECT_EQ(CommonDirectory, h.Dir.file("common") + "/");
    // No FTP settings file lies beside the test program, so Send data is off for the run.
    EXPECT_EQ(EnabledButtons(*h.Form), "111000000001");
    // Closing the modal window activates the main window again: nothing more happens.
    h.Form->FormActivate();
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(h.Form.get(), &activation);
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(h.Modals->Shown.size(), 1u);
    h.Form->TB_About->click();
    EXPECT_EQ(h.Modals->Shown, (std::vector<std::string>{"FormInfo", "FormInfo"}));
}

TEST(FormMain, ToolbarFollowsDefinitionAndInputMode)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
    EXPECT_EQ(EnabledButtons(*h.Form), "110111111101") << "definition open";
    EXPECT_EQ(h.Form->StatusPanels[2]->text().toStdString(), h.Dir.file("survey.ini"));
    h.Form->TB_DataInsert->click();
    EXPECT_FALSE(h.Current().isHidden());
    EXPECT_EQ(EnabledButtons(*h.Form), "110111111101") << "input mode changes no button";
    h.Form->TB_DataInsert->click();
    EXPECT_TRUE(h.Current().isHidden()) << "the same button leaves input mode";
    h.Ui.Push(TUiAnswer::Press(mrOk));
    h.Form->TB_OpenClick();  // the button itself is disabled now
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"Close opened file firstly"});
    h.Form->TB_Close->click();
    EXPECT_EQ(EnabledButtons(*h.Form), "111000000001") << "closed";
    EXPECT_EQ(h.Form->PanelCount(), 0);
    EXPECT_EQ(h.Form->Definition(), nullptr);
    for (QLabel* panel : h.Form->StatusPanels) EXPECT_TRUE(panel->text().isEmpty());
    EXPECT_FALSE(h.Form->Database1.Connected());
}

TEST(FormMain, SendDataNeedsAnOpenDefinitionAndFtpSettings)
{
    MainFormHarness h;
    TftpSetting settings;
    settings.Host = "127.0.0.1";
    settings.SaveToFile(h.Dir.file("Quellbrook.ftp"));
    h.Form->LoadFtpSettings(h.Dir.file("Quellbrook.ftp"));
    EXPECT_EQ(EnabledButtons(*h.Form), "111000000001") << "settings found, no definition open";
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
    EXPECT_EQ(EnabledButtons(*h.Form), "110111111111") << "definition open";
    h.Form->TB_Close->click();
    EXPECT_EQ(EnabledButtons(*h.Form), "111000000001") << "closed";
}

// How much of a picture shows: the darkness of its pixels weighted by their opacity.
double Ink(const QIcon& icon, QIcon::Mode mode)
{
    const QImage image = icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            ink += qAlpha(pixel) / 255.0 * (255 - qGray(pixel)) / 255.0;
        }
    return ink;
}

TEST(FormMain, DisabledButtonsLookDisabledAndCreateLooksUsable)
{
    MainFormHarness h;
    std::vector<QToolButton*> buttons;
    for (QToolButton* button : h.Form->ToolBar->findChildren<QToolButton*>())
        if (!button->objectName().startsWith("qt_") && !button->isHidden()) buttons.push_back(button);
    ASSERT_GE(buttons.size(), 18u) << "the toolbar's buttons and the navigator's";
    double shown = 0;
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        const double normal = Ink(button->icon(), QIcon::Normal);
        EXPECT_LT(Ink(button->icon(), QIcon::Disabled), normal * 0.6) << "the disabled picture is clearly fainter";
        if (button != h.Form->TB_CreateDefIni) shown = std::max(shown, normal);
    }
    EXPECT_GT(Ink(h.Form->TB_CreateDefIni->icon(), QIcon::Normal), shown * 0.3)
        << "Create is no fainter than a disabled picture";
    EXPECT_TRUE(h.Form->TB_CreateDefIni->isEnabled());
}

TEST(FormMain, NavigatorButtonsKeepTheirSizeInAWideWindow)
{
    MainFormHarness h;
    h.Form->resize(1366, 700);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const TNavigateBtn kind : {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete}) {
        QToolButton* button = h.Form->DBNavigator->Button(kind);
        EXPECT_LE(button->width(), button->sizeHint().width() * 3 / 2) << button->objectName().toStdString();
    }
}

TEST(FormMain, WeatherExampleCreatesItsTable)
{
    MainFormHarness h;
    const std::string definition = h.WriteDefinition("survey.ini", kWeatherSection);
    ASSERT_TRUE(h.Open(definition));
    const std::string table = h.Dir.file("survey.dbf");
    EXPECT_EQ(h.Form->TablePath(), table);
    EXPECT_EQ(h.Form->Query.SQL().Text(), "CREATE TABLE \"" + table + "\"\r\n(\r\nID NUMERIC(6,0),\r\nWEATH NUMERIC(2,0),\r\nWEATH_2_0 BLOB(0,1)\r\n)\r\n");
    EXPECT_TRUE(Exists(h.Dir.file("survey.dbt")));
    EXPECT_EQ(DbfDump(table), "ID N 6 0\nWEATH N 2 0\nWEATH_2_0 M 10 0\n--\n");
    EXPECT_TRUE(h.TakeMessages().empty());
}

// A definition given by a path relative to the current folder (a saved setting, a script) is
// that file: its table stands beside it, and a second open finds it.
TEST(FormMain, ARelativeDefinitionPathKeepsTheTableBesideTheDefinition)
{
    MainFormHarness h;
    h.WriteDefinition("survey.ini", kWeatherSection);
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(h.Dir.path());
    const TScopeGuard back([&was] { std::filesystem::current_path(was); });
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "made" : "opened again");
        ASSERT_TRUE(h.Form->OpenDefinitionFile("survey.ini")) << (h.TakeMessages().empty() ? "" : h.TakeMessages().front());
        EXPECT_EQ(h.Form->TablePath(), h.Dir.file("survey.dbf"));
        EXPECT_TRUE(Exists(h.Dir.file("survey.dbf")));
        h.Form->TB_Close->click();
    }
    EXPECT_TRUE(h.TakeMessages().empty());
}

// A collection whose files are marked read-only opens for viewing, and the main window and the
// table window say why, as they do for a collection another program writes.
TEST(FormMain, AReadOnlyCollectionSaysWhyInItsWindows)
{
    MainFormHarness h;
    for (const char* name : {"SetQuery409.lng", "NvgHint409.lng"})  // the table window's texts
        std::filesystem::copy_file(ShippedCommonFolder() + name, h.Dir.file(std::string("common/") + name));
    const std::string definition = h.WriteDefinition("survey.ini", kWeatherSection);
    ASSERT_TRUE(h.Open(definition));
    h.Form->TB_Close->click();
    const std::string table = h.Dir.file("survey.dbf");
    std::filesystem::permissions(table, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read);
    h.TakeMessages();
    ASSERT_TRUE(h.Open(definition, 1));  // told that the records can be viewed only
    EXPECT_FALSE(h.Form->Table.CanModify());
    EXPECT_TRUE(h.Form->ReadOnlyNotice->isVisibleTo(h.Form.get()));
    const std::string notice = h.Form->ReadOnlyNotice->text().toStdString();
    EXPECT_NE(notice.find("Read-only: the table " + table), std::string::npos) << notice;
    h.Form->TB_Table->click();
    TFormTable* browse = BrowseTableWindow(0);
    ASSERT_NE(browse, nullptr);
    EXPECT_TRUE(browse->LblReadOnly->isVisibleTo(browse));
    EXPECT_EQ(browse->LblReadOnly->text().toStdString(), notice);
    browse->close();
}

TEST(FormMain, CreateTableTextJoinsSectionsInOrder)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kEveryInputSurvey)));
    const std::string table = h.Dir.file("survey.dbf");
    EXPECT_EQ(h.Form->Query.SQL().Text(),
              "CREATE TABLE \"" + table + "\"\r\n(\r\nID NUMERIC(6,0),\r\nOBSERVER CHARACTER(20),\r\nWEATH NUMERIC(2,0),\r\n"
              "WEATH_2_0 BLOB(0,1),\r\nBIRD_1 BOOLEAN,\r\nBIRD_2 BOOLEAN,\r\nNOTES BLOB(0,1)\r\n)\r\n");
    EXPECT_EQ(DbfDump(table), "ID N 6 0\nOBSERVER C 20 0\nWEATH N 2 0\nWEATH_2_0 M 10 0\nBIRD_1 L 1 0\nBIRD_2 L 1 0\nNOTES M 10 0\n--\n");
}

TEST(FormMain, MultiBoolCheckBoxesBecomeBooleanColumns)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("birds.ini", "[Birds]\nfn=SPECIES\ntype=MultiBool\nfield=check\nitem1=a\nitem2=b\nitem3=c\n")));
    EXPECT_EQ(DbfDump(h.Dir.file("birds.dbf")), "ID N 6 0\nSPECIES_1 L 1 0\nSPECIES_2 L 1 0\nSPECIES_3 L 1 0\n--\n");
    EXPECT_EQ(h.Panel(0).CheckBoxes().size(), 3u);
}

TEST(FormMain, TooLongCheckBoxNameCreatesNoTableAndLeavesNothingOpen)
{
    MainFormHarness h;
    std::string text = "[Birds]\nfn=ABCDEFGH\ntype=MULTIBOOL\nfield=check\n";
    for (int i = 1; i <= 10; ++i) text += "item" + std::to_string(i) + "=bird " + std::to_string(i) + "\n";
    const std::string definition = h.WriteDefinition("birds.ini", text);
    EXPECT_FALSE(h.Open(definition, 2));
    const std::vector<std::string> messages = h.TakeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "0: Error in the field name (max length): ABCDEFGH");
    EXPECT_EQ(h.Ui.Log()[h.Ui.Log().size() - 2].MsgType, TMsgDlgType::mtError);
    EXPECT_NE(messages[1].find("was not opened"), std::string::npos) << messages[1];
    EXPECT_FALSE(Exists(h.Dir.file("birds.dbf")));
    EXPECT_FALSE(Exists(h.Dir.file("birds.dbt")));
    // Nothing of the failed opening blocks the next one.
    EXPECT_EQ(h.Form->PanelCount(), 0);
    EXPECT_EQ(EnabledButtons(*h.Form), "111000000001");
    EXPECT_TRUE(h.Form->StatusPanels[2]->text().isEmpty());
    EXPECT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
    EXPECT_TRUE(h.Ui.Failures().empty());
}

// Each of these fails the opening; none may leave a table file or a half-open definition.
TEST(FormMain, FailedOpeningsShowWhyAndLeaveNoTable)
{
    const struct {
        const char* name;
        const char* text;
        const char* message;
    } cases[] = {
        {"labels only", "[Intro]\ntext=Just a heading\n", "was not created: the section [Intro] has no input field"},
        {"invalid column type", "[Size]\nfn=SIZE\ntype=INTEGER\nfield=edit\n", "INTEGER"},
        {"MULTIBOOL on an edit", "[Size]\nfn=SIZE\ntype=MULTIBOOL\nfield=edit\n", "MULTIBOOL"},
        {"duplicate column", "[A]\nfn=SIZE\ntype=NUMERIC(3,0)\nfield=edit\n[B]\nfn=SIZE\ntype=NUMERIC(3,0)\nfield=edit\n", "SIZE"},
        {"value before its item", "[W]\nfn=W\ntype=NUMERIC(1,0)\nfield=switch\nvalue2=5\nitem1=a\nitem2=b\n", "value2=5"},
        {"no sections", "; nothing here\n", "has no sections"},
        {"quoted base name", "[Size]\nfn=\"SIZE\"\ntype=NUMERIC(3,0)\nfield=edit\n", "\"SIZE\""},
        // Cut short: the last line stops without its line end, plainly unfinished.
        {"cut after an item's key", "[W]\nfn=W\ntype=NUMERIC(1,0)\nfield=switch\nitem1=clear\nitem2=",
         "It ends in the middle of line 6 (\"item2=\"): the file was cut short."},
        {"cut in a section's name", "[A]\nfn=A\ntype=NUMERIC(1,0)\nfield=edit\n\n[Wea",
         "It ends in the middle of line 6 (\"[Wea\"): the file was cut short."},
        {"cut in a key", "[A]\nfn=A\ntype=NUMERIC(1,0)\nfield=edit\nite", "line 5 (\"ite\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainFormHarness h;
        const std::string definition = h.WriteDefinition("broken.ini", c.text);
        EXPECT_FALSE(h.Open(definition, 1));
        const std::vector<std::string> messages = h.TakeMessages();
        ASSERT_FALSE(messages.empty());
        EXPECT_NE(messages.back().find(c.message), std::string::npos) << messages.back();
        EXPECT_FALSE(Exists(h.Dir.file("broken.dbf")));
        EXPECT_FALSE(Exists(h.Dir.file("broken.dbt")));
        EXPECT_EQ(h.Form->Definition(), nullptr);
        EXPECT_FALSE(h.Form->Database1.Connected());
        EXPECT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
    }
    // A last line that is whole but has no line end, as some editors save it, opens.
    MainFormHarness h;
    EXPECT_TRUE(h.Open(h.WriteDefinition("plain.ini", "[A]\nfn=A\ntype=NUMERIC(1,0)\nfield=edit")));
    EXPECT_TRUE(h.TakeMessages().empty());
}

// A memo file cut short is told when the collection opens, naming the file, the first record and
// field whose memo is lost; nothing is written over the lost memos.
TEST(FormMain, AMemoFileCutShortIsToldAtTheOpenAndNotWrittenOver)
{
    MainFormHarness h;
    const std::string definition = h.WriteDefinition("survey.ini", JoinSections({kObserverSection, kNotesSection}));
    ASSERT_TRUE(h.Open(definition));
    for (const char* name : {"Anna", "Ben", "Cleo"}) {
        h.Form->Table.Append();
        h.Form->Table.FieldByName("OBSERVER").SetAsString(name);
        h.Form->Table.FieldByName("NOTES").SetAsString(std::string(600, name[0]));
        h.Form->Table.Post();
    }
    h.Form->TB_Close->click();
    const std::string memo = h.Dir.file("survey.dbt"), table = h.Dir.file("survey.dbf");
    const std::string whole = ReadFileBytes(memo);
    ASSERT_EQ(whole.size(), 512u * 7) << "a header block and two blocks per memo";
    const std::string tail = " beyond its end. Those memos cannot be read, and no memo is written into the file until it is whole again.";
    const struct {
        size_t size;
        std::string lost;
    } cuts[] = {
        {512 * 5 + 300, "the memo of record 3, field NOTES, lies"},
        {512 * 3 + 300, "the memo of record 2, field NOTES, and 1 more memos lie"},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.size);
        WriteFileBytes(memo, whole.substr(0, cut.size));
        const std::string cutMemo = ReadFileBytes(memo), records = ReadFileBytes(table);
        ASSERT_TRUE(h.Open(definition, 1));
        EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"The memo file " + memo +
                                                             " is shorter than the memos it holds (it was cut short): " +
                                                             cut.lost + tail});
        TTable& data = h.Form->Table;
        data.First();
        EXPECT_EQ(data.FieldByName("NOTES").AsString(), std::string(600, 'A'));
        data.Edit();
        data.FieldByName("NOTES").SetAsString("new");
        EXPECT_THROW(data.Post(), EDatabaseError);
        data.Cancel();
        data.Append();
        data.FieldByName("NOTES").SetAsString("new");
        EXPECT_THROW(data.Post(), EDatabaseError);
        data.Cancel();
        h.Form->TB_Close->click();
        EXPECT_EQ(ReadFileBytes(memo), cutMemo);
        EXPECT_EQ(ReadFileBytes(table), records);
    }
    EXPECT_TRUE(h.Ui.Failures().empty());
}

// Field names and types are checked as a dBase table takes them before any statement is built:
// the refusal names the section and the field, and no text of the definition reaches SQL.
TEST(FormMain, FieldNamesAndTypesAreCheckedBeforeTheTableIsMade)
{
    const std::string badName = ", which a dBase table does not take (a letter, then letters, digits or underscores).";
    const std::string badType =
        ", which a dBase table does not take (CHARACTER(n), NUMERIC(n,m), DATE, BOOLEAN, BLOB(n,m), or MULTIBOOL with field=check).";
    const struct {
        const char* lines;  // of the section [Size]
        std::string refusal;
    } cases[] = {
        {"fn=A\"B\ntype=NUMERIC(3,0)\nfield=edit", "the field name A\"B" + badName},
        {"fn=A'B\ntype=NUMERIC(3,0)\nfield=edit", "the field name A'B" + badName},
        {"fn=1SIZE\ntype=NUMERIC(3,0)\nfield=edit", "the field name 1SIZE" + badName},
        {"fn=_SIZE\ntype=NUMERIC(3,0)\nfield=edit", "the field name _SIZE" + badName},
        {"fn=SI ZE\ntype=NUMERIC(3,0)\nfield=edit", "the field name SI ZE" + badName},
        {"fn=SIZE)--\ntype=NUMERIC(3,0)\nfield=edit", "the field name SIZE)--" + badName},
        {"fn=SIZE\ntype=NUMERIC(3,0)\nfield=switch\nitem1=a\ncondtext=-1;x", "the field name SIZE_-1_0" + badName},
        {"type=NUMERIC(3,0)\nfield=edit", "no field name (an fn line)."},
        {"fn=SIZE\nfield=edit", "the field SIZE of the type (none)" + badType},
        {"fn=SIZE\ntype=INTEGER\nfield=edit", "the field SIZE of the type INTEGER" + badType},
        {"fn=SIZE\ntype=MULTIBOOL\nfield=edit", "the field SIZE of the type MULTIBOOL" + badType},
        {"fn=SIZE\ntype=NUMERIC(3,0)) , X CHARACTER(5\nfield=edit", "the field SIZE of the type NUMERIC(3,0)) , X CHARACTER(5" + badType},
        {"fn=SIZE\ntype=CHARACTER(\"5\")\nfield=edit", "the field SIZE of the type CHARACTER(\"5\")" + badType},
        {"fn=SIZE\ntype=CHARACTER(9999999999)\nfield=edit", "the field SIZE of the type CHARACTER(9999999999)" + badType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        MainFormHarness h;
        EXPECT_FALSE(h.Open(h.WriteDefinition("broken.ini", std::string("[Size]\n") + c.lines + "\n"), 1));
        const std::vector<std::string> messages = h.TakeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "The data definition file " + h.Dir.file("broken.ini") + " was not opened:\r\nThe data table " +
                                   h.Dir.file("broken.dbf") + " was not created: the section [Size] has " + c.refusal);
        EXPECT_FALSE(Exists(h.Dir.file("broken.dbf")));
    }
    // What a dBase table takes opens, written as the statement wants it.
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("fine.ini", "[Size]\nfn=size_2\ntype=numeric ( 6, 2 )\nfield=edit\n"
                                                     "[Note]\nfn=N\ntype=blob(0, 1)\nfield=memo\ncondtext=0;x\n")));
    EXPECT_EQ(DbfDump(h.Dir.file("fine.dbf")), "ID N 6 0\nSIZE_2 N 6 2\nN M 10 0\nN_0_0 M 10 0\n--\n");
}

// A table another program wrote without an ID field, found where the collection's table goes,
// is refused naming the table and what it lacks.
TEST(FormMain, TableWithoutAnIdIsRefusedAsTheCollectionsTable)
{
    MainFormHarness h;
    const std::string definition = h.WriteDefinition("survey.ini", kWeatherSection);
    TDbfFile::Create(h.Dir.file("survey.dbf"), {{"WEATH", 'N', 2, 0}, {"WEATH_2_0", 'M', 10, 0}}, 4, 1250);
    EXPECT_FALSE(h.Open(definition, 1));
    const std::vector<std::string> messages = h.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("The data table " + h.Dir.file("survey.dbf") +
                               " has no field ID; a collection's table needs an ID field to number its records."),
              std::string::npos)
        << messages[0];
}

// A definition's encoding: a UTF-8 one with its byte-order mark opens whole (the mark hid the
// first section), a UTF-16 one is refused with the name of its encoding.
TEST(FormMain, DefinitionEncodingsAreRecognised)
{
    MainFormHarness h;
    const std::string sections = "[Observer]\r\ntext=Pozorovatel \xC4\x8D\r\nfield=edit\r\nfn=OBS\r\ntype=CHARACTER(20)\r\n\r\n"
                                 "[Weather]\r\nfield=switch\r\nfn=WEATHER\r\ntype=CHARACTER(10)\r\nitem=Slunce\r\n";
    const std::string marked = h.Dir.file("marked.ini");
    WriteFileBytes(marked, "\xEF\xBB\xBF" + sections);
    ASSERT_TRUE(h.Open(marked));
    ASSERT_EQ(h.Form->PanelCount(), 2);
    EXPECT_EQ(h.Panel(0).accessibleName(), "Observer");
    EXPECT_EQ(h.Panel(0).Labels().at(0)->text(), QString::fromUtf8("Pozorovatel \xC4\x8D"));
    EXPECT_NE(h.Form->Table.FindField("OBS"), nullptr);
    h.Form->TB_Close->click();

    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("[Observer]\r\nfield=edit\r\nfn=OBS\r\ntype=CHARACTER(20)\r\n")) utf16 += std::string{c, '\0'};
    const std::string wide = h.Dir.file("wide.ini");
    WriteFileBytes(wide, utf16);
    EXPECT_FALSE(h.Open(wide, 1));
    const std::vector<std::string> messages = h.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("was not opened"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("UTF-16 (little-endian)"), std::string::npos) << messages[0];
    EXPECT_FALSE(Exists(h.Dir.file("wide.dbf")));
}

// A definition saved under the name of its own table or memo file (or a companion that is a link
// to it) is refused naming both; the definition keeps its bytes and no table file is made.
TEST(FormMain, DefinitionThatWouldBeItsOwnCompanionFileIsRefused)
{
    const std::string text = "[Obs]\r\ntext=Observation\r\nfn=OBS\r\ntype=CHARACTER(20)\r\nfield=edit\r\n\r\n"
                             "[Note]\r\ntext=Note\r\nfn=NOTE\r\ntype=BLOB(0,1)\r\nfield=memo\r\n";
    const struct {
        const char* definition;
        const char* link;  // a companion made a hard link to the definition, if any
        const char* companion;
    } cases[] = {
        {"survey.dbt", nullptr, "memo file"},
        {"survey.dbf", nullptr, "data table"},
        {"survey.fpt", nullptr, "memo file"},
        {"linked.ini", "linked.dbt", "memo file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        MainFormHarness h;
        const std::string path = h.WriteDefinition(c.definition, text);
        const std::string bytes = ReadFileBytes(path);
        if (c.link) std::filesystem::create_hard_link(path, h.Dir.file(c.link));
        EXPECT_FALSE(h.Open(path, 1));
        const std::vector<std::string> messages = h.TakeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("The " + std::string(c.companion) + " "), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("of the data definition file " + path + " would be the definition file itself"),
                  std::string::npos)
            << messages[0];
        EXPECT_EQ(ReadFileBytes(path), bytes);
        for (const char* extension : {".dbf", ".dbt", ".fpt"}) {
            const std::string companion = std::filesystem::path(path).replace_extension(extension).string();
            EXPECT_TRUE(!Exists(companion) || companion == path || std::filesystem::equivalent(companion, path)) << companion;
        }
    }
}

// Thousands of heading-only sections would make as many panels, with or without a table to
// open: the definition is refused with the limit before any panel is built.
TEST(FormMain, DefinitionOfMorePanelsThanAPersonCanUseIsRefused)
{
    const auto definition = [](int headings) {
        std::string text = "[Observer]\ntext=Observer\nfield=edit\nfn=OBS\ntype=CHARACTER(20)\n\n";
        for (int i = 0; i < headings; ++i) text += "[sectionprefixforlookup" + std::to_string(1000000 + i) + "]\ntext=x\n";
        return text;
    };
    MainFormHarness h;
    // First without its table, then with a table made by a definition of the same name.
    const std::string path = h.WriteDefinition("headings.ini", definition(3000));
    for (const bool withTable : {false, true}) {
        SCOPED_TRACE(withTable ? "with its table" : "without a table");
        if (withTable) {
            ASSERT_TRUE(h.Open(h.WriteDefinition("headings.ini", definition(0))));
            h.Form->TB_Close->click();
            h.WriteDefinition("headings.ini", definition(3000));
        }
        EXPECT_FALSE(h.Open(path, 1));
        const std::vector<std::string> messages = h.TakeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("3001 sections"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("at most " + std::to_string(kMaxPanels) + " panels"), std::string::npos) << messages[0];
        EXPECT_EQ(h.Form->PanelCount(), 0);
        EXPECT_EQ(Exists(h.Dir.file("headings.dbf")), withTable);
    }
    // At the limit the definition opens (with its table: heading-only sections give no column).
    ASSERT_TRUE(h.Open(h.WriteDefinition("limit.ini", definition(0))));
    h.Form->TB_Close->click();
    EXPECT_TRUE(h.Open(h.WriteDefinition("limit.ini", definition(kMaxPanels - 1))));
    EXPECT_EQ(h.Form->PanelCount(), kMaxPanels);
}

TEST(FormMain, ExistingTableOpensWithoutColumnDerivation)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
    h.Form->TB_Close->click();
    // The too long name goes unnoticed while the table exists; the section still binds WEATH.
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", std::string(kWeatherSection) + "[Extra]\nfn=VERYLONGNAME1\n")));
    EXPECT_TRUE(h.TakeMessages().empty());
}

TEST(FormMain, EnteringRecordsThroughThePanelsReachesTheFile)
{
    MainFormHarness h;
    const std::string definition = h.WriteDefinition("survey.ini", kEveryInputSurvey);
    ASSERT_TRUE(h.Open(definition));
    TFormMain& form = *h.Form;

    // Input mode on the empty table appends the first record.
    form.TB_DataInsert->click();
    EXPECT_EQ(h.RecordId(), "1");
    EXPECT_EQ(form.StatusPanels[0]->text(), "1");
    EXPECT_EQ(form.StatusPanels[1]->text(), "Observer");
    TypeText(h.Panel(0).Edit(), "Anna");
    ClickNext(h);
    EXPECT_EQ(h.Form->CurrentPanel(), &h.Panel(1));
    EXPECT_EQ(form.StatusPanels[1]->text(), "Weather");
    h.Panel(1).RadioGroup()->Button(1)->click();
    EXPECT_TRUE(h.Panel(1).Modified());
    TypeText(h.Panel(1).ConditionalMemos()[0], "heavy");
    ClickNext(h);
    h.Panel(2).CheckBoxes()[0]->click();
    ClickNext(h);
    TypeText(h.Panel(3).Memo(), "first line");
    h.Ui.Push(TUiAnswer::Press(mrYes));
    ClickNext(h);  // past the last panel of the last record
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"Append new record?"});
    EXPECT_EQ(h.RecordId(), "2");
    EXPECT_EQ(h.Form->CurrentPanel(), &h.Panel(0));

    TypeText(h.Panel(0).Edit(), "Ben");
    ClickNext(h);
    h.Panel(1).RadioGroup()->Button(2)->click();
    ClickNext(h);
    h.Panel(2).CheckBoxes()[1]->click();
    ClickNext(h);
    h.Ui.Push(TUiAnswer::Press(mrNo));
    ClickNext(h);
    EXPECT_EQ(h.RecordId(), "2") << "No shows the first panel of the same record";
    EXPECT_EQ(h.Form->CurrentPanel(), &h.Panel(0));
    h.Panel(0).BtnPreviousModule->click();
    EXPECT_EQ(h.Form->CurrentPanel(), &h.Panel(0)) << "Previous on the first panel does nothing";

    // Moving back shows the first record's values in the visible panel.
    form.DBNavigator->BtnClick(nbFirst);
    EXPECT_EQ(form.StatusPanels[0]->text(), "1");
    EXPECT_EQ(h.Panel(0).Edit()->text(), "Anna");
    ClickNext(h);
    EXPECT_EQ(h.Panel(1).RadioGroup()->ItemIndex(), 1);
    EXPECT_FALSE(h.Panel(1).Modified());
    EXPECT_EQ(h.Panel(1).ConditionalMemos()[0]->toPlainText(), "heavy");
    h.Panel(1).BtnPreviousModule->click();
    EXPECT_EQ(h.Form->CurrentPanel(), &h.Panel(0));

    form.TB_Close->click();
    EXPECT_EQ(DbfDump(h.Dir.file("survey.dbf")),
              "ID N 6 0\nOBSERVER C 20 0\nWEATH N 2 0\nWEATH_2_0 M 10 0\nBIRD_1 L 1 0\nBIRD_2 L 1 0\nNOTES M 10 0\n--\n"
              "ID=1|OBSERVER=Anna|WEATH=2|WEATH_2_0=heavy|BIRD_1=True|BIRD_2=False|NOTES=first line\n"
              "ID=2|OBSERVER=Ben|WEATH=9|WEATH_2_0=None|BIRD_1=False|BIRD_2=True|NOTES=None\n");

    // Opening again: input mode on a filled table appends nothing and shows the stored values.
    ASSERT_TRUE(h.Open(definition));
    form.TB_DataInsert->click();
    EXPECT_EQ(form.Table.RecordCount(), 2);
    EXPECT_EQ(h.Panel(0).Edit()->text(), "Anna");
    ClickNext(h);
    ClickNext(h);
    EXPECT_TRUE(h.Panel(2).CheckBoxes()[0]->isChecked());
    EXPECT_FALSE(h.Panel(2).CheckBoxes()[1]->isChecked());
    EXPECT_TRUE(h.Ui.Failures().empty());
}

TEST(FormMain, NextPastTheLastPanelFollowsRecordPositionNotId)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
    TTable& table = h.Form->Table;
    for (int id : {5, 7}) {  // a gap, and IDs above the record count
        table.Append();
        table.FieldByName("ID").SetAsInteger(id);
        table.Post();
    }
    table.First();
    h.Form->TB_DataInsert->click();
    EXPECT_EQ(h.RecordId(), "5");
    ClickNext(h);  // moves on to the next record without a question
    EXPECT_EQ(h.RecordId(), "7");
    EXPECT_TRUE(h.TakeMessages().empty());
    h.Ui.Push(TUiAnswer::Press(mrYes));
    ClickNext(h);
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"Append new record?"});
    EXPECT_EQ(h.RecordId(), "8") << "largest ID + 1";
    EXPECT_TRUE(h.Ui.Failures().empty());
}

TEST(FormMain, MaxRecordIdOfEmptyAndFilledTables)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
    EXPECT_EQ(h.Form->GetMaxRecordId(), 0);
    TTable& table = h.Form->Table;
    table.Append();  // ID 1 from the insert event
    table.Post();
    table.Append();
    EXPECT_EQ(h.RecordId(), "2");
    table.Post();
    table.Last();
    table.Delete();  // the largest ID is free again
    table.Append();
    EXPECT_EQ(h.RecordId(), "2");
    table.Cancel();

    // Opened again, the largest ID is the one opening found, not the last record's.
    for (int id : {7, 3}) {
        table.Append();
        table.FieldByName("ID").SetAsInteger(id);
        table.Post();
    }
    h.Form->TB_Close->click();
    ASSERT_TRUE(h.Open(h.Dir.file("survey.ini")));
    h.Form->Table.Append();
    EXPECT_EQ(h.RecordId(), "8");
    h.Form->Table.Cancel();
}

TEST(FormMain, DescriptionsListEveryPanel)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
    h.Form->TB_Descriptions->click();
    ASSERT_NE(FormText, nullptr);
    TFormText* window = FormText;
    EXPECT_EQ(window->windowTitle(), "Data descriptions");
    EXPECT_EQ(window->PlainText(),
              "Data file: " + h.Dir.file("survey.ini") + "\n\n"
              "Weather\n0: Weather at the time of counting\n"
              "- Data fields:\n"
              " WEATH\n"
              "- Value list:\n"
              " [1]: clear | 1\n"
              " [2]: rain | 2\n"
              " [3]: snow | 9\n"
              "- Conditional text fields (memos):\n"
              " 0: WEATH_2_0\n\n\n");
    delete window;
}

TEST(FormMain, ImportAppendsTheRecordsOfAnotherTable)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("source.ini", kWeatherSection)));
    TTable& table = h.Form->Table;
    for (int weather : {1, 9}) {
        table.Append();
        table.FieldByName("WEATH").SetAsInteger(weather);
        table.Post();
    }
    h.Form->TB_Close->click();
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
    h.Ui.Push(TUiAnswer::OpenFile(h.Dir.file("source.dbf")));
    h.Ui.Push(TUiAnswer::Press(mrOk));
    h.Form->TB_Import->click();
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"2 records were imported."});
    EXPECT_EQ(h.Ui.Log()[h.Ui.Log().size() - 2].Caption, "Select table for data import");
    EXPECT_FALSE(h.Form->TableImp.Active());
    EXPECT_EQ(table.RecordCount(), 2);
    h.Form->TB_Close->click();
    EXPECT_EQ(DbfDump(h.Dir.file("survey.dbf")), "ID N 6 0\nWEATH N 2 0\nWEATH_2_0 M 10 0\n--\n"
                                                 "ID=1|WEATH=1|WEATH_2_0=None\nID=2|WEATH=9|WEATH_2_0=None\n");
}

// The import moves the table to another record without scrolling it: the status bar still
// names the record the table is at, as after any other move.
TEST(FormMain, StatusBarNamesTheCurrentRecordAfterAnImport)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("source.ini", kWeatherSection)));
    TTable& table = h.Form->Table;
    for (int id : {7, 8}) {
        table.Append();
        table.FieldByName("ID").SetAsInteger(id);
        table.Post();
    }
    h.Form->TB_Close->click();
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
    table.Append();
    table.Post();
    table.First();
    EXPECT_EQ(h.Form->StatusPanels[0]->text(), "1");
    h.Ui.Push(TUiAnswer::OpenFile(h.Dir.file("source.dbf")));
    h.Ui.Push(TUiAnswer::Press(mrOk));
    h.Form->TB_Import->click();
    ASSERT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(h.Form->StatusPanels[0]->text().toStdString(), table.FieldByName("ID").AsString());
    ScreenShotIfAsked("main-window-after-import");
    h.Form->TB_Close->click();
    EXPECT_TRUE(h.Form->StatusPanels[0]->text().isEmpty());
}

// A chart's refill or a check of every record walks the table with its controls disabled: the
// visible panel stays on its record during the walk (a million records took seconds of panel
// work) and shows the record the walk leaves the table on once the controls are back.
TEST(FormMain, AWalkOverTheRecordsMovesThePanelOnlyWhenItEnds)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
    TTable& table = h.Form->Table;
    // Clear and rain by turns: a panel following the walk switches at every record.
    for (int id = 1; id <= 40; ++id) {
        table.Append();
        table.FieldByName("ID").SetAsInteger(id);
        table.FieldByName("WEATH").SetAsInteger(id % 2 == 1 ? 1 : 2);
        table.Post();
    }
    table.First();
    h.Form->TB_DataInsert->click();
    TRadioGroup& weather = *h.Current().RadioGroup();
    ASSERT_TRUE(h.Current().isVisible());
    ASSERT_EQ(weather.ItemIndex(), 0);
    int switches = 0;
    for (int i = 0; i < 3; ++i)
        QObject::connect(weather.Button(i), &QAbstractButton::toggled, [&switches] { ++switches; });
    table.DisableControls();
    for (table.First(); !table.Eof(); table.Next()) {
    }
    EXPECT_EQ(switches, 0);
    EXPECT_EQ(weather.ItemIndex(), 0);
    table.EnableControls();
    EXPECT_EQ(weather.ItemIndex(), 1);
    EXPECT_EQ(h.Form->StatusPanels[0]->text(), "40");
}

// A start that can't go on says why in a window: started from a desktop, nobody reads the
// console.
TEST(FormMain, AFailedStartIsExplainedInAnErrorBox)
{
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    ui.Push(TUiAnswer::Press(mrOk));
    const std::string reason = "The statistics settings file /data/ORUStatistics.ini can't be used: in the line "
                               "LibraryMode-N=abc, 'abc' is not a valid integer value. Correct the value or remove the line.";
    EXPECT_EQ(ExplainFailedStart(reason), 1);
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log()[0].MsgType, TMsgDlgType::mtError);
    EXPECT_EQ(ui.Log()[0].Text, reason + "\r\nQuellbrook does not start.");
}

namespace {

// A dBase table of the given WEATH values, with an ID field (IDs from 10 on) or without.
std::string WriteWeatherSource(const std::string& path, const std::vector<int>& weathers, bool withId)
{
    std::vector<TDbfField> fields = {{"WEATH", 'N', 3, 0}};
    if (withId) fields.insert(fields.begin(), {"ID", 'N', 6, 0});
    TDbfFile::Create(path, fields, 4, 1250);
    TDbfFile file(path, false);
    std::string record = file.BlankRecord();
    for (size_t i = 0; i < weathers.size(); ++i) {
        if (withId) file.SetValue(record.data(), 0, Variant::Float(10 + double(i)));
        file.SetValue(record.data(), withId ? 1 : 0, Variant::Float(weathers[i]));
        file.AppendRecord(record.data());
    }
    return path;
}

class ImportTest : public testing::Test {
protected:
    ImportTest()
    {
        EXPECT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
        for (int weather : {1, 9}) {
            table.Append();
            table.FieldByName("WEATH").SetAsInteger(weather);
            table.Post();
        }
    }

    void Import(const std::string& source)
    {
        h.Ui.Push(TUiAnswer::OpenFile(source));
        h.Ui.Push(TUiAnswer::Press(mrOk));
        h.Form->TB_Import->click();
    }

    MainFormHarness h;
    TTable& table = h.Form->Table;
};

}  // namespace

// A table another program wrote without a code page mark, holding every byte: the import stores
// each in the collection's memos as it was, the bytes 1250 has no character for too.
TEST_F(ImportTest, EveryByteOfAnUnmarkedTableIsImportedAsItWas)
{
    std::vector<std::string> records;
    for (int value = 0; value < 256; ++value) records.push_back(std::string("<") + char(value) + ">");
    const std::string source = h.Dir.file("fox.dbf");
    WriteFileBytes(source, dbtest::ForeignTableBytes(0xF5, 0, {{"WEATH_2_0", 'C', 3}}, records));
    Import(source);
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"256 records were imported."});
    h.Form->TB_Close->click();
    const std::string memos = ReadFileBytes(h.Dir.file("survey.dbt"));
    for (const std::string& record : records) {
        // A dBase IV memo block: its mark, its length with the 8 bytes of its header, the bytes.
        const std::string block = std::string("\xFF\xFF\x08\x00\x0B\x00\x00\x00", 8) + record;
        EXPECT_NE(memos.find(block), std::string::npos) << int(static_cast<unsigned char>(record[1]));
    }
}

// Records without an ID of their own count on from the largest ID// Records without an ID of their own count on from the largest ID, also while the import holds
// its records back to write them together; the import's progress window comes and goes.
TEST_F(ImportTest, RecordsWithoutAnIdCountOnFromTheLargest)
{
    table.Last();
    table.Edit();
    table.FieldByName("ID").SetAsInteger(5);
    table.Post();
    h.Modals.reset();
    const TProgressTiming immediate(0, 0);
    std::string shown;
    QTimer::singleShot(0, [&shown] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "ProgressWindow" && widget->isVisible()) shown = widget->windowTitle().toStdString();
    });
    Import(WriteWeatherSource(h.Dir.file("source.dbf"), {2, 1, 9}, false));
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"3 records were imported."});
    EXPECT_EQ(shown, "Import data");
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->objectName() == "ProgressWindow" && widget->isVisible());
    h.Form->TB_Close->click();
    EXPECT_EQ(DbfDump(h.Dir.file("survey.dbf")), "ID N 6 0\nWEATH N 2 0\nWEATH_2_0 M 10 0\n--\n"
                                                 "ID=1|WEATH=1|WEATH_2_0=None\nID=5|WEATH=9|WEATH_2_0=None\n"
                                                 "ID=6|WEATH=2|WEATH_2_0=None\nID=7|WEATH=1|WEATH_2_0=None\n"
                                                 "ID=8|WEATH=9|WEATH_2_0=None\n");
}

namespace {
// Bytes this process has read from files so far, as the system counts them.
long long BytesReadSoFar()
{
    const std::string io = ReadFileBytes("/proc/self/io");
    const size_t at = io.find("rchar: ");
    return at == std::string::npos ? -1 : std::stoll(io.substr(at + 7));
}
}  // namespace

// The next ID is found while the collection opens, in the one walk over the table that opening
// takes: a post reads a few records, not the whole table again, the first one included (counted
// in bytes read, so a busy machine cannot change the outcome).
TEST(FormMain, PostsFindTheNextIdWithoutReadingTheTableAgain)
{
    MainFormHarness h;
    const std::string definition = h.WriteDefinition("survey.ini", kWeatherSection);
    ASSERT_TRUE(h.Open(definition));
    h.Form->TB_Close->click();
    constexpr int kRecords = 100000;
    const std::string path = h.Dir.file("survey.dbf");
    dbtest::AppendNumberedRecords(path, kRecords);
    const long long tableSize = static_cast<long long>(std::filesystem::file_size(path));
    const long long beforeOpen = BytesReadSoFar();
    ASSERT_TRUE(h.Open(definition));
    EXPECT_LT(BytesReadSoFar() - beforeOpen, tableSize + tableSize / 5) << "opening walks the table once";
    TTable& table = h.Form->Table;
    std::vector<long long> read;
    for (int post = 1; post <= 4; ++post) {
        const long long before = BytesReadSoFar();
        table.Append();
        table.FieldByName("WEATH").SetAsInteger(post);
        table.Post();
        read.push_back(BytesReadSoFar() - before);
        EXPECT_EQ(h.RecordId(), std::to_string(kRecords + post));
    }
    for (size_t i = 0; i < read.size(); ++i) EXPECT_LT(read[i], tableSize / 20) << "post " << i + 1;

    // Deleting another record leaves the largest ID as it was; deleting the one that holds it frees it.
    const auto appendAfterDeleting = [&](bool last) {
        last ? table.Last() : table.First();
        table.Delete();
        const long long before = BytesReadSoFar();
        table.Append();
        const std::string id = h.RecordId();
        table.Post();
        return std::make_pair(id, BytesReadSoFar() - before);
    };
    const auto [afterFirst, readAfterFirst] = appendAfterDeleting(false);
    EXPECT_EQ(afterFirst, std::to_string(kRecords + 5));
    EXPECT_LT(readAfterFirst, tableSize / 20);
    EXPECT_EQ(appendAfterDeleting(true).first, std::to_string(kRecords + 5));
}

// A large collection opens with its first record at once: the walk over the rest tells what it
// found through the event loop (here a weather value that is no number), and the first new record
// takes the ID after the largest it found.
TEST(FormMain, ALargeCollectionOpensBeforeItsRecordsAreWalked)
{
    MainFormHarness h;
    const std::string definition = h.WriteDefinition("survey.ini", kWeatherSection);
    ASSERT_TRUE(h.Open(definition));
    h.Form->TB_Close->click();
    constexpr int kRecords = 3000;
    const std::string path = h.Dir.file("survey.dbf");
    dbtest::AppendNumberedRecords(path, kRecords);
    int recordLength = 0;
    {
        TDbfFile file(path, false);
        recordLength = file.RecordLength();
        std::string record(size_t(recordLength), ' ');
        file.ReadRecord(2499, record.data());
        record.replace(size_t(file.Fields()[size_t(file.FieldIndex("WEATH"))].Offset), 2, "x?");
        file.WriteRecord(2499, record.data());
    }
    InstallTableWalkPost();
    TTable::SetWalkSeam({size_t(10 * recordLength), size_t(100 * recordLength), {}});
    const TScopeGuard usual([] {
        TTable::SetWalkSeam({});
        TTable::SetWalkEndPost(nullptr);
    });
    ASSERT_TRUE(h.Open(definition));
    EXPECT_EQ(h.RecordId(), "1");
    h.Ui.Push(TUiAnswer::Press(mrOk));
    std::vector<std::string> messages;
    for (int i = 0; i < 500 && messages.empty(); ++i) {
        QCoreApplication::processEvents();
        messages = h.TakeMessages();
        if (messages.empty()) usleep(10000);
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("record 2500, field WEATH: \"x?\""), std::string::npos) << messages[0];
    h.Form->Table.Append();
    EXPECT_EQ(h.RecordId(), std::to_string(kRecords + 1));
    h.Form->Table.Post();
}

// The ID is the collection's key: an imported record whose ID the collection (or an earlier
// imported record) holds, or that has none, gets the next free one; the others keep theirs.
TEST_F(ImportTest, ImportedRecordsWhoseIdIsTakenGetTheNextFreeOnes)
{
    const std::string source = h.Dir.file("ids.dbf");
    TDbfFile::Create(source, {{"ID", 'N', 6, 0}, {"WEATH", 'N', 3, 0}}, 4, 1250);
    {
        TDbfFile file(source, false);
        std::string record = file.BlankRecord();
        const struct {
            std::optional<int> id;
            int weather;
        } rows[] = {{2, 1}, {12, 2}, {1, 9}, {12, 1}, {std::nullopt, 2}};
        for (const auto& row : rows) {
            file.SetValue(record.data(), 0, row.id ? Variant::Float(*row.id) : Variant());
            file.SetValue(record.data(), 1, Variant::Float(row.weather));
            file.AppendRecord(record.data());
        }
    }
    Import(source);
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"5 records were imported.\r\n"
                                                         "4 of them were given new IDs, as their IDs were taken or missing."});
    h.Form->TB_Close->click();
    EXPECT_EQ(DbfDump(h.Dir.file("survey.dbf")), "ID N 6 0\nWEATH N 2 0\nWEATH_2_0 M 10 0\n--\n"
                                                 "ID=1|WEATH=1|WEATH_2_0=None\nID=2|WEATH=9|WEATH_2_0=None\n"
                                                 "ID=3|WEATH=1|WEATH_2_0=None\nID=12|WEATH=2|WEATH_2_0=None\n"
                                                 "ID=13|WEATH=9|WEATH_2_0=None\nID=14|WEATH=1|WEATH_2_0=None\n"
                                                 "ID=15|WEATH=2|WEATH_2_0=None\n");
}

// A text longer than the collection's field is not cut: the import is refused before it writes,
// naming the field and its first ten records.
TEST(FormMain, AnImportWhoseTextsDoNotFitIsRefusedWhole)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kObserverSection)));
    h.Form->TB_Close->click();
    const std::string survey = h.Dir.file("survey.dbf");
    const std::string before = ReadFileBytes(survey);
    const std::string source = h.Dir.file("long.dbf");
    TDbfFile::Create(source, {{"ID", 'N', 6, 0}, {"OBSERVER", 'C', 100, 0}}, 4, 1250);
    {
        TDbfFile file(source, false);
        std::string record = file.BlankRecord();
        for (int i = 1; i <= 13; ++i) {
            file.SetValue(record.data(), 0, Variant::Float(i));
            file.SetValue(record.data(), 1, Variant::String(i == 2 ? "short" : std::string(21 + i, 'x')));
            file.AppendRecord(record.data());
        }
    }
    ASSERT_TRUE(h.Open(h.Dir.file("survey.ini")));
    h.Ui.Push(TUiAnswer::OpenFile(source));
    h.Ui.Push(TUiAnswer::Press(mrOk));
    h.Form->TB_Import->click();
    const std::vector<std::string> messages = h.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].substr(0, messages[0].find('\n', messages[0].find("OBSERVER"))),
              "None of the records was written: the values of 12 records do not fit their fields.\r\n"
              "Field OBSERVER, records 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, ... (12 records): The text "
              "\"xxxxxxxxxxxxxxxxxxxxxx\" has 22 characters; field OBSERVER holds 20");
    EXPECT_EQ(h.Form->Table.RecordCount(), 0);
    h.Form->TB_Close->click();
    EXPECT_EQ(ReadFileBytes(survey), before);
}

// An import that fails at a record, or that the user cancels, appends none of its records: the
// table's files are as they were, and the user is told.
TEST_F(ImportTest, AFailedOrCancelledImportLeavesTheTableAsItWas)
{
    h.Modals.reset();
    const std::string survey = h.Dir.file("survey.dbf");
    const std::string before = ReadFileBytes(survey).substr(4);
    // WEATH 100 does not fit the collection's two digits.
    Import(WriteWeatherSource(h.Dir.file("bad.dbf"), {1, 2, 100, 1}, true));
    const std::vector<std::string> messages = h.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("WEATH"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[0].substr(messages[0].size() - std::string(kImportTakenBack).size()), kImportTakenBack);
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(ReadFileBytes(survey).substr(4), before);

    std::optional<TProgressTiming> immediate(std::in_place, 0, 0);
    qbtest::CancelProgressWindowWhenShown();
    std::vector<int> many(300, 1);
    Import(WriteWeatherSource(h.Dir.file("many.dbf"), many, true));
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{kImportCancelled});
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(ReadFileBytes(survey).substr(4), before);
    EXPECT_FALSE(h.Form->TableImp.Active());

    // The table takes the next import as usual.
    immediate.reset();
    Import(h.Dir.file("many.dbf"));
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"300 records were imported."});
    EXPECT_EQ(table.RecordCount(), 302);
}

// Once the largest ID is the largest the table's ID field holds, every way of adding a record is
// refused in the collection's terms, and no record without an ID is left behind.
TEST_F(ImportTest, ANewRecordPastTheLastIdIsRefusedInTheCollectionsTerms)
{
    h.Modals.reset();
    table.Last();
    table.Edit();
    table.FieldByName("ID").SetAsInteger(999999);
    table.Post();
    const std::string survey = h.Dir.file("survey.dbf");
    const std::string before = ReadFileBytes(survey);
    const std::string refusal = "No new record can be added: this collection numbers its records with IDs from 1 to "
                                "999,999, and ID 999,999 is taken. 999,997 lower IDs are unused, but a new record "
                                "always takes the ID after the largest.";
    const struct {
        const char* name;
        std::function<void()> add;
        std::vector<std::string> messages;
    } ways[] = {
        {"the navigator's Insert", [&] {
             h.Ui.Push(TUiAnswer::Press(mrOk));
             h.Form->DBNavigator->Button(nbInsert)->click();
         }, {refusal}},
        {"Next past the last panel", [&] {
             h.Form->TB_DataInsert->click();
             h.Ui.Push(TUiAnswer::Press(mrYes));  // "Append new record?"
             h.Ui.Push(TUiAnswer::Press(mrOk));
             h.Current().BtnNextModule->click();
             EXPECT_EQ(h.Form->CurrentPanel(), &h.Panel(0));
             EXPECT_FALSE(h.Current().isHidden()) << "the user stays on the record they were on";
             h.Form->TB_DataInsert->click();
         }, {"Append new record?", refusal}},
        {"an import", [&] { Import(WriteWeatherSource(h.Dir.file("source.dbf"), {2}, false)); },
         {refusal + "\n" + kImportTakenBack}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.add();
        EXPECT_EQ(h.TakeMessages(), way.messages);
        EXPECT_EQ(table.State(), dsBrowse);
        EXPECT_EQ(table.RecordCount(), 2);
        EXPECT_EQ(ReadFileBytes(survey), before);
    }
    h.Form->TB_Close->click();
    EXPECT_EQ(DbfDump(survey), "ID N 6 0\nWEATH N 2 0\nWEATH_2_0 M 10 0\n--\n"
                               "ID=1|WEATH=1|WEATH_2_0=None\nID=999999|WEATH=9|WEATH_2_0=None\n");
}

// The box telling how an import ended stands alone: the progress window has gone before it.
TEST_F(ImportTest, TheResultBoxShowsWithoutTheProgressWindow)
{
    h.Modals.reset();
    const TProgressTiming immediate(0, 0);
    const std::vector<int> many(300, 1);
    // The bad source fails at its last record, long after the progress window showed.
    std::vector<int> failing = many;
    failing.back() = 100;
    const struct {
        const char* name;
        std::string source;
        bool cancel;
    } cases[] = {
        {"imported", WriteWeatherSource(h.Dir.file("good.dbf"), many, true), false},
        {"failed", WriteWeatherSource(h.Dir.file("bad.dbf"), failing, true), false},
        {"cancelled", h.Dir.file("good.dbf"), true},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cancel) qbtest::CancelProgressWindowWhenShown();
        Import(c.source);
        ASSERT_EQ(h.TakeMessages().size(), 1u);
        const std::vector<std::string>& shown = h.Ui.Log().back().ShownWindows;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "ProgressWindow"), 0);
    }
}

TEST(FormMain, ClosingTheWindowAsksFirst)
{
    MainFormHarness h;
    h.Ui.Push(TUiAnswer::Press(mrNo));
    EXPECT_FALSE(h.Form->close());
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"Do you want exit the program really?"});
    h.Ui.Push(TUiAnswer::Press(mrYes));
    EXPECT_TRUE(h.Form->close());
}

// A value typed into the visible panel belongs to the record whichever way the data is closed.
TEST(FormMain, ClosingKeepsTheValueTypedIntoTheVisiblePanel)
{
    const struct {
        const char* name;
        std::function<void(MainFormHarness&)> close;
    } ways[] = {
        {"Close button", [](MainFormHarness& h) { h.Form->TB_Close->click(); }},
        {"closing the window", [](MainFormHarness& h) {
             h.Ui.Push(TUiAnswer::Press(mrYes));  // "Save the changes of the current record?"
             h.Ui.Push(TUiAnswer::Press(mrYes));
             EXPECT_TRUE(h.Form->close());
             h.Form.reset();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        MainFormHarness h;
        ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kEveryInputSurvey)));
        h.Form->TB_DataInsert->click();
        TypeText(h.Panel(0).Edit(), "Cleo");
        way.close(h);
        EXPECT_NE(DbfDump(h.Dir.file("survey.dbf")).find("ID=1|OBSERVER=Cleo|"), std::string::npos);
    }
}

// A name the collection's code page cannot hold is refused with a message that names its field,
// instead of being stored with '?' in place of its letters; a name it can hold is stored.
TEST(FormMain, TextTheCodePageCannotHoldIsRefusedNamingItsField)
{
    MainFormHarness h;
    const std::string definition = h.WriteDefinition("survey.ini", kEveryInputSurvey);
    ASSERT_TRUE(h.Open(definition));
    h.Form->TB_DataInsert->click();
    TypeText(h.Panel(0).Edit(), "\u00C5sa Lindstr\u00F6m \u2603");
    h.Ui.Push(TUiAnswer::Press(mrYes));
    h.Form->TB_Close->click();
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"The field 'Name of the observer' cannot hold \"\u00C5\", \"\u2603\": the table keeps "
                                                         "its text in code page 1250, which has no such character.\r\n"
                                                         "Discard the input that can't be saved?"});
    // The record keeps its other values; the name is dropped, not stored with '?'.
    const std::string dump = DbfDump(h.Dir.file("survey.dbf"));
    EXPECT_EQ(dump.substr(dump.find("--")), "--\nID=1|OBSERVER=|WEATH=None|WEATH_2_0=None|BIRD_1=None|BIRD_2=None|NOTES=None\n");

    ASSERT_TRUE(h.Open(definition));
    h.Form->TB_DataInsert->click();
    TypeText(h.Panel(0).Edit(), "Lindstr\u00F6m");
    h.Form->TB_Close->click();
    EXPECT_NE(DbfDump(h.Dir.file("survey.dbf")).find("ID=1|OBSERVER=Lindstr\u00F6m|"), std::string::npos)
        << DbfDump(h.Dir.file("survey.dbf"));
}

TEST(FormMain, ShippedExampleOpensWithEveryKindOfInput)
{
    MainFormHarness h;
    const std::string definition = h.Dir.file("survey.ini");
    std::filesystem::copy_file(std::string(QB_TEST_DATA) + "/../../examples/survey.ini", definition);
    ASSERT_TRUE(h.Open(definition));
    EXPECT_EQ(h.Form->PanelCount(), 5);
    EXPECT_NE(h.Panel(0).Edit(), nullptr);
    EXPECT_NE(h.Panel(2).RadioGroup(), nullptr);
    EXPECT_EQ(h.Panel(3).CheckBoxes().size(), 3u);
    EXPECT_NE(h.Panel(4).Memo(), nullptr);
    EXPECT_EQ(DbfDump(h.Dir.file("survey.dbf")),
              "ID N 6 0\nOBSERVER C 30 0\nCOUNTDATE D 8 0\nWEATH N 2 0\nWEATH_2_0 M 10 0\nBIRD_1 L 1 0\nBIRD_2 L 1 0\n"
              "BIRD_3 L 1 0\nBIRD_1_0 M 10 0\nBIRD_0_1 M 10 0\nNOTES M 10 0\n--\n");
}

TEST(FormMain, DeleteDataTableFilesRemovesTableAndMemo)
{
    TempDir dir;
    for (const char* name : {"survey.dbf", "survey.dbt", "survey.ini"}) WriteFileBytes(dir.file(name), "x");
    TFormMain::DeleteDataTableFiles(dir.file("survey.ini"));
    EXPECT_FALSE(Exists(dir.file("survey.dbf")));
    EXPECT_FALSE(Exists(dir.file("survey.dbt")));
    EXPECT_TRUE(Exists(dir.file("survey.ini")));
    TFormMain::DeleteDataTableFiles(dir.file("survey.ini"));  // missing files are no error
}

// ---- Input that can't be saved, read-only collections, the first record ---------------------

namespace {

void MakeReadOnly(const std::string& path)
{
    using std::filesystem::perms;
    std::filesystem::permissions(path, perms::owner_write | perms::group_write | perms::others_write,
                                 std::filesystem::perm_options::remove);
}

// Every control of a panel that takes input.
std::vector<QWidget*> InputControls(TDataModule& panel)
{
    std::vector<QWidget*> controls(panel.CheckBoxes().begin(), panel.CheckBoxes().end());
    controls.insert(controls.end(), panel.ConditionalMemos().begin(), panel.ConditionalMemos().end());
    for (QWidget* control : {static_cast<QWidget*>(panel.Edit()), static_cast<QWidget*>(panel.Memo()),
                             static_cast<QWidget*>(panel.RadioGroup())})
        if (control) controls.push_back(control);
    return controls;
}

}  // namespace

// Files the user may not write: the collection opens for viewing, says so once, takes no input
// and never stands in the way of closing.
TEST(FormMainReadOnly, ReadOnlyCollectionOpensForViewingOnly)
{
    MainFormHarness h;
    const std::string definition = h.WriteDefinition("survey.ini", kEveryInputSurvey);
    ASSERT_TRUE(h.Open(definition));
    h.Form->TB_DataInsert->click();
    TypeText(h.Panel(0).Edit(), "Anna");
    h.Form->TB_Close->click();
    const std::string table = DbfDump(h.Dir.file("survey.dbf"));
    for (const char* file : {"survey.dbf", "survey.dbt"}) MakeReadOnly(h.Dir.file(file));

    ASSERT_TRUE(h.Open(definition, 1));
    const std::string notice = "The data table " + h.Dir.file("survey.dbf") +
                               " is read-only. The records can be viewed, but no changes can be saved.";
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{notice});
    EXPECT_EQ(h.Ui.Log().back().MsgType, TMsgDlgType::mtInformation);
    for (int i = 0; i < h.Form->PanelCount(); ++i)
        for (QWidget* control : InputControls(h.Panel(i)))
            EXPECT_FALSE(control->isEnabled()) << i << " " << control->objectName().toStdString();

    // Walking through the record shows its values and asks nothing, also past the last panel.
    h.Form->TB_DataInsert->click();
    EXPECT_EQ(h.Panel(0).Edit()->text(), "Anna");
    for (int i = 0; i < h.Form->PanelCount(); ++i) ClickNext(h);
    EXPECT_EQ(h.Form->CurrentPanel(), &h.Panel(0));
    ClickNext(h);
    h.Current().BtnPreviousModule->click();
    EXPECT_EQ(h.Form->CurrentPanel(), &h.Panel(0));
    h.Form->TB_DataInsert->click();
    h.Form->TB_DataInsert->click();
    EXPECT_EQ(h.Form->Table.RecordCount(), 1);
    EXPECT_EQ(h.RecordId(), "1");
    h.Form->TB_Close->click();
    EXPECT_EQ(h.Form->Definition(), nullptr);
    ASSERT_TRUE(h.Open(definition, 1));
    h.Form->TB_DataInsert->click();
    h.Ui.Push(TUiAnswer::Press(mrYes));
    EXPECT_TRUE(h.Form->close());
    EXPECT_EQ(h.TakeMessages(), (std::vector<std::string>{notice, "Do you want exit the program really?"}));
    h.Form.reset();
    EXPECT_EQ(DbfDump(h.Dir.file("survey.dbf")), table);
    EXPECT_EQ(h.Ui.Pending(), 0);
    EXPECT_TRUE(h.Ui.Failures().empty());
}

// A collection another program has open for writing opens here for viewing: the second program
// says so, takes no input, and the other program's records are not touched.
TEST(FormMainReadOnly, CollectionWrittenByAnotherProgramOpensForViewingOnly)
{
    MainFormHarness h;
    const std::string definition = h.WriteDefinition("survey.ini", kEveryInputSurvey);
    ASSERT_TRUE(h.Open(definition));
    h.Form->TB_Close->click();
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t other = fork();
    if (other == 0) {
        close(ready[0]);
        close(release[1]);
        TDbfFile file(h.Dir.file("survey.dbf"), false);
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1 || read(release[0], &byte, 1) != 0) _exit(2);
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    int status = -1;
    const auto releaseOther = [&] {  // the other program closes the table and ends, in every case
        if (release[1] < 0) return;
        close(release[1]);
        release[1] = -1;
        waitpid(other, &status, 0);
    };
    const TScopeGuard ended(releaseOther);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);

    ASSERT_TRUE(h.Open(definition, 1));
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"The data table " + h.Dir.file("survey.dbf") +
                                                         " is in use by another program. The records can be viewed, but "
                                                         "no changes can be saved until it is closed there."});
    EXPECT_FALSE(h.Form->Table.CanModify());
    for (int i = 0; i < h.Form->PanelCount(); ++i)
        for (QWidget* control : InputControls(h.Panel(i))) EXPECT_FALSE(control->isEnabled()) << i;
    h.Form->TB_Close->click();
    releaseOther();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(h.Open(definition, 0));
    EXPECT_TRUE(h.Form->Table.CanModify()) << "writable again once the other program closed it";
    EXPECT_TRUE(h.Ui.Failures().empty());
}

// A choice the table refuses to store is reported once and dropped: it blocks neither Close
// nor quitting.
TEST(FormMainReadOnly, ARefusedChoiceNeverBlocksClosing)
{
    // The refusal names the table and why it takes no change.
    static const auto Refused = [](MainFormHarness& h) {
        return "Cannot modify a read-only dataset: the table " + h.Dir.file("survey.dbf") + " is open read-only";
    };
    const struct {
        const char* name;
        std::function<void(MainFormHarness&)> close;
    } ways[] = {
        {"Close button", [](MainFormHarness& h) {
             h.Ui.Push(TUiAnswer::Press(mrOk));
             h.Form->TB_Close->click();
             EXPECT_EQ(h.Form->Definition(), nullptr);
             EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{Refused(h)});
         }},
        {"closing the window", [](MainFormHarness& h) {
             h.Ui.Push(TUiAnswer::Press(mrOk));
             h.Ui.Push(TUiAnswer::Press(mrYes));
             EXPECT_TRUE(h.Form->close());
             EXPECT_EQ(h.TakeMessages(), (std::vector<std::string>{Refused(h), "Do you want exit the program really?"}));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        MainFormHarness h;
        ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
        TTable& table = h.Form->Table;
        table.Append();
        table.Post();
        // The files became read-only while the collection was open.
        table.Close();
        table.ReadOnly = true;
        table.Open();
        h.Panel(0).BindFields();
        h.Form->TB_DataInsert->click();
        h.Panel(0).RadioGroup()->Button(1)->click();
        ASSERT_TRUE(h.Panel(0).Modified());
        way.close(h);
        for (const TUiCall& call : h.Ui.Log()) {
            if (call.Text == Refused(h)) {
                EXPECT_EQ(call.MsgType, TMsgDlgType::mtError);
            }
        }
        EXPECT_EQ(h.Ui.Pending(), 0);
        EXPECT_TRUE(h.Ui.Failures().empty());
    }
}

// Back to the first panel of a new table's first record: that record is still being entered,
// and no second one may come of it.
TEST(FormMainFirstRecord, ReturningToTheFirstPanelAddsNoRecord)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kEveryInputSurvey)));
    h.Form->TB_DataInsert->click();
    TypeText(h.Panel(0).Edit(), "Anna");
    ClickNext(h);
    h.Current().BtnPreviousModule->click();
    EXPECT_EQ(h.Form->CurrentPanel(), &h.Panel(0));
    EXPECT_EQ(h.RecordId(), "1");
    EXPECT_EQ(h.Panel(0).Edit()->text(), "Anna");
    h.Form->TB_DataInsert->click();  // leaving input mode and entering it again
    h.Form->TB_DataInsert->click();
    EXPECT_EQ(h.RecordId(), "1");
    h.Form->TB_Close->click();
    const std::string dump = DbfDump(h.Dir.file("survey.dbf"));
    EXPECT_EQ(dump.substr(dump.find("--\n")), "--\nID=1|OBSERVER=Anna|WEATH=None|WEATH_2_0=None|BIRD_1=None|BIRD_2=None|NOTES=None\n");
    EXPECT_TRUE(h.Ui.Failures().empty());
}

// The example's date item: the message names the format the program reads, and a date it can't
// read can be dropped when the program closes.
TEST(FormMainDates, AnInvalidDateNamesTheFormatAndCanBeDiscarded)
{
    const ScopedFormatSettings settings(TFormatSettings::Invariant());  // month/day/year, as under LANG=C
    MainFormHarness h;
    const std::string definition = h.Dir.file("survey.ini");
    std::filesystem::copy_file(std::string(QB_TEST_DATA) + "/../../examples/survey.ini", definition);
    ASSERT_TRUE(h.Open(definition));
    ASSERT_FALSE(h.Panel(1).Labels().empty());
    EXPECT_EQ(h.Panel(1).Labels()[0]->text(), "Date of the count (in the short date format of your system)");
    h.Form->TB_DataInsert->click();
    TypeText(h.Panel(0).Edit(), "Anna");
    ClickNext(h);
    TypeText(h.Panel(1).Edit(), "12.05.2024");

    const std::string question = "'12.05.2024' is not a valid date for field 'Date of the count (in the short date format of "
                                 "your system)'; write it as month/day/year, "
                                 "for example 12/31/2024\r\nDiscard the input that can't be saved?";
    const std::string save = "Save the changes of the current record?";
    h.Ui.Push(TUiAnswer::Press(mrYes));
    h.Ui.Push(TUiAnswer::Press(mrNo));  // the user corrects it
    EXPECT_FALSE(h.Form->close());
    EXPECT_EQ(h.TakeMessages(), (std::vector<std::string>{save, question}));
    EXPECT_EQ(h.Ui.Log().back().Buttons, mbYesNo);
    EXPECT_EQ(h.Ui.Log().back().DefaultButton, mbNo);
    EXPECT_EQ(h.Panel(1).Edit()->text(), "12.05.2024");

    h.Ui.Push(TUiAnswer::Press(mrYes));
    h.Ui.Push(TUiAnswer::Press(mrYes));
    h.Ui.Push(TUiAnswer::Press(mrYes));
    EXPECT_TRUE(h.Form->close());
    EXPECT_EQ(h.TakeMessages(), (std::vector<std::string>{save, question, "Do you want exit the program really?"}));
    h.Form.reset();
    EXPECT_NE(DbfDump(h.Dir.file("survey.dbf")).find("ID=1|OBSERVER=Anna|COUNTDATE=None|"), std::string::npos);
    EXPECT_EQ(h.Ui.Pending(), 0);
    EXPECT_TRUE(h.Ui.Failures().empty());
}

// Enter answers No where Yes would delete data.
TEST(FormMainQuestions, RewritingAnExistingTableDefaultsToNo)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kWeatherSection)));
    h.Ui.Push(TUiAnswer::Press(mrNo));
    EXPECT_FALSE(h.Form->CreateDataTable());
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"Table " + h.Dir.file("survey.dbf") + " exists.\r\nRewrite it?"});
    EXPECT_EQ(h.Ui.Log().back().DefaultButton, mbNo);
    EXPECT_TRUE(Exists(h.Dir.file("survey.dbf")));
}

// Every Next puts what the panel shows into the file at once, so a crash after it loses nothing:
// an outside reader sees each step while the program still has the table open.
TEST(FormMain, EachNextWritesWhatThePanelShowsToTheFile)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kEveryInputSurvey)));
    h.Form->TB_DataInsert->click();
    const struct {
        const char* what;
        std::function<void()> enter;
        const char* stored;
    } steps[] = {
        {"a typed name", [&] { TypeText(h.Panel(0).Edit(), "Anna"); }, "ID=1|OBSERVER=Anna|WEATH=None|"},
        {"a choice and its memo", [&] {
             h.Panel(1).RadioGroup()->Button(1)->click();
             TypeText(h.Panel(1).ConditionalMemos()[0], "heavy");
         }, "|WEATH=2|WEATH_2_0=heavy|"},
        {"a check box", [&] { h.Panel(2).CheckBoxes()[1]->click(); }, "|BIRD_1=False|BIRD_2=True|"},
        {"a memo, past the last panel", [&] {
             TypeText(h.Panel(3).Memo(), "first line");
             h.Ui.Push(TUiAnswer::Press(mrNo));  // "Append new record?"
         }, "|NOTES=first line\n"},
        {"a stored name changed", [&] { TypeText(h.Panel(0).Edit(), " B."); }, "ID=1|OBSERVER=Anna B.|"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.enter();
        ClickNext(h);
        const std::string stored = DbfDump(h.Dir.file("survey.dbf"));
        EXPECT_NE(stored.find(step.stored), std::string::npos) << stored;
    }
    EXPECT_EQ(h.Form->Table.RecordCount(), 1);
    EXPECT_TRUE(h.Ui.Failures().empty());
}

// On exit, input not yet in the table is the user's to keep, drop or go back to; without any,
// only the exit question comes.
TEST(FormMainExit, UnsavedInputIsAskedAboutBeforeTheProgramEnds)
{
    const std::string save = "Save the changes of the current record?";
    const std::string exit = "Do you want exit the program really?";
    const struct {
        const char* what;
        std::function<void(MainFormHarness&)> enter;
        std::vector<int> answers;
        std::vector<std::string> asked;
        bool closes;
        const char* stored;  // a part of the record in the file afterwards
    } cases[] = {
        {"typed text, saved", [](MainFormHarness& h) { TypeText(h.Panel(0).Edit(), "Cleo"); }, {mrYes, mrYes}, {save, exit},
         true, "ID=1|OBSERVER=Cleo|"},
        {"typed text, dropped", [](MainFormHarness& h) {
             TypeText(h.Panel(0).Edit(), "Anna");
             ClickNext(h);
             h.Panel(1).BtnPreviousModule->click();
             TypeText(h.Panel(0).Edit(), " B.");
         }, {mrNo, mrYes}, {save, exit}, true, "ID=1|OBSERVER=Anna|"},
        {"a clicked choice, saved", [](MainFormHarness& h) {
             ClickNext(h);
             h.Panel(1).RadioGroup()->Button(2)->click();
         }, {mrYes, mrYes}, {save, exit}, true, "|WEATH=9|"},
        {"typed text, Cancel", [](MainFormHarness& h) { TypeText(h.Panel(0).Edit(), "Dora"); }, {mrCancel}, {save}, false,
         "ID=1|OBSERVER=Dora|"},
        {"nothing typed", [](MainFormHarness& h) {
             TypeText(h.Panel(0).Edit(), "Eva");
             ClickNext(h);
         }, {mrYes}, {exit}, true, "ID=1|OBSERVER=Eva|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainFormHarness h;
        ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kEveryInputSurvey)));
        h.Form->TB_DataInsert->click();
        c.enter(h);
        h.TakeMessages();
        for (const int answer : c.answers) h.Ui.Push(TUiAnswer::Press(answer));
        EXPECT_EQ(h.Form->close(), c.closes);
        EXPECT_EQ(h.TakeMessages(), c.asked);
        if (c.asked.front() == save) {
            const auto& question = h.Ui.Log()[h.Ui.Log().size() - c.asked.size()];
            EXPECT_EQ(question.Buttons, mbYes | mbNo | mbCancel);
        }
        if (!c.closes) {
            EXPECT_TRUE(h.Current().isVisible()) << "the input stays to go on with";
            EXPECT_EQ(h.Panel(0).Edit()->text(), "Dora");
            h.Ui.Push(TUiAnswer::Press(mrYes));
            h.Ui.Push(TUiAnswer::Press(mrYes));
            EXPECT_TRUE(h.Form->close());
        }
        h.Form.reset();
        const std::string stored = DbfDump(h.Dir.file("survey.dbf"));
        EXPECT_NE(stored.find(c.stored), std::string::npos) << stored;
        EXPECT_TRUE(h.Ui.Failures().empty());
    }
}

// Opening an edited definition first closes the open collection with its table window and the
// series on that window's chart, though the closed window only goes once the program is idle
// again: its chart must not refresh from the new table, which lacks the series' field.
TEST(FormMainEditedDefinition, OpensWhileTheClosedTableWindowHasASeries)
{
    MainFormHarness h;
    h.Modals.reset();  // the editor is driven
    for (const char* name : {"SetQuery409.lng", "NvgHint409.lng"})
        std::filesystem::copy_file(ShippedCommonFolder() + name, h.Dir.file(std::string("common/") + name));
    ASSERT_TRUE(h.Open(h.WriteDefinition("lake.ini", kEveryInputSurvey)));
    const std::string other = h.WriteDefinition("observer.ini", kObserverSection);
    for (int weather : {1, 2, 9}) {
        h.Form->Table.Append();
        h.Form->Table.FieldByName("WEATH").SetAsInteger(weather);
        h.Form->Table.Post();
    }
    h.Form->TB_Table->click();
    TFormTable* window = BrowseTableWindow(0);
    ASSERT_NE(window, nullptr);
    window->BtnGraph->click();
    ASSERT_NE(window->AddLineSeries("ID", "WEATH"), nullptr);
    h.TakeMessages();

    h.Ui.Push(TUiAnswer::OpenFile(other));
    h.Ui.Push(TUiAnswer::Press(mrYes));  // "Open editted ...?"
    WhenDialogShows<TFormItem>([](TFormItem& editor) { editor.BtnSave->click(); });
    h.Form->TB_EditDefIni->click();
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"Open editted " + other + "?"});
    ASSERT_NE(h.Form->Definition(), nullptr);
    EXPECT_EQ(h.Form->Definition()->FileName(), other);
    EXPECT_EQ(h.Form->StatusPanels[2]->text().toStdString(), other);
    EXPECT_TRUE(Exists(h.Dir.file("observer.dbf")));
    EXPECT_EQ(BrowseTableWindow(0), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(h.Ui.Failures().empty());
}

namespace {

void Press(int key)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(focus, &release);
}

}  // namespace

// With the keyboard alone: Tab walks the visible panel's controls and its Previous and Next,
// never the tool bar or the panel itself; Enter in a one-line field goes on (to Next when the
// field is the panel's last input) and Enter on Next moves to the next panel with the value saved.
TEST(FormMainKeyboard, TabWalksThePanelAndEnterGoesOn)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", JoinSections({kObserverSection, kWeatherSection}))));
    h.Form->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return h.Form->isActiveWindow(); }, 10000));
    h.Form->TB_DataInsert->click();
    TDataModule& observer = h.Panel(0);
    ASSERT_EQ(QApplication::focusWidget(), observer.Edit());

    std::vector<QWidget*> stops;
    for (const int width : {643, 300}) {  // narrow, the tool bar shows its button for the hidden ones
        SCOPED_TRACE(width);
        h.Form->resize(width, h.Form->height());
        QApplication::processEvents();
        stops.clear();
        for (int i = 0; i < 40 && (stops.empty() || stops.back() != observer.Edit()); ++i) {
            Press(Qt::Key_Tab);
            stops.push_back(QApplication::focusWidget());
        }
        EXPECT_EQ(stops, (std::vector<QWidget*>{observer.BtnPreviousModule, observer.BtnNextModule, observer.Edit()}));
    }
    h.Form->resize(643, h.Form->height());

    TypeText(observer.Edit(), "Anna");
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), observer.BtnNextModule);
    EXPECT_EQ(h.Form->Table.FieldByName("OBSERVER").AsString(), "Anna");
    Press(Qt::Key_Return);
    EXPECT_EQ(&h.Current(), &h.Panel(1));
    EXPECT_NE(DbfDump(h.Dir.file("survey.dbf")).find("ID=1|OBSERVER=Anna|"), std::string::npos);

    // The weather panel: its choices, its memo (where Tab leaves instead of typing a tab), and
    // back round to Previous.
    TDataModule& weather = h.Panel(1);
    stops.clear();
    for (int i = 0; i < 40 && (stops.empty() || stops.back() != weather.BtnPreviousModule); ++i) {
        Press(Qt::Key_Tab);
        stops.push_back(QApplication::focusWidget());
    }
    for (QWidget* stop : stops) {
        ASSERT_NE(stop, nullptr);
        EXPECT_TRUE(stop->isVisible()) << stop->objectName().toStdString();
        EXPECT_TRUE(weather.isAncestorOf(stop)) << stop->objectName().toStdString();
    }
    EXPECT_NE(std::find(stops.begin(), stops.end(), weather.ConditionalMemos()[0]), stops.end());
    EXPECT_EQ(weather.ConditionalMemos()[0]->toPlainText(), "");
    EXPECT_TRUE(h.Ui.Failures().empty());
}
