// Two programs on one collection: the first writes it; the second, a real program of its own,
// shows it read-only, offers no command that writes and says why, and whatever is tried there
// leaves the first one's files as they were, byte for byte.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTableWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/FItem.h"
#include "app/FMain.h"
#include "app/FSetQuery.h"
#include "app/FTable.h"
#include "app/ULng.h"
#include "app/support_Dialogs.h"
#include "app/support_MainForm.h"
#include "platform/ui/DBNavigator.h"

using namespace qbtest;

namespace {

constexpr const char* kFirstDefinition = "QB_FIRST_PROGRAM_DEFINITION";

// A comment and bare line feeds: a rewrite of the file would show.
const char* const kHeldSurvey =
    "; pond survey, kept by hand\n"
    "[Observer]\n"
    "text=Name of the observer\n"
    "fn=OBSERVER\n"
    "type=CHARACTER(20)\n"
    "field=edit\n"
    "\n"
    "[Notes]\n"
    "text=Remarks\n"
    "fn=NOTES\n"
    "type=BLOB(0,1)\n"
    "field=memo\n";

// Every file of the folder with its bytes.
std::map<std::string, std::string> HeldFolderBytes(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
    return files;
}

// The first program: this test program started again on the collection, posting when told.
class TFirstProgram {
public:
    explicit TFirstProgram(const std::string& definition)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kFirstDefinition, QString::fromStdString(definition));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QCoreApplication::applicationFilePath(),
                       {"--gtest_also_run_disabled_tests", "--gtest_filter=TwoProgramsOneCollection.DISABLED_FirstProgram"});
    }
    ~TFirstProgram()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(60000)) process_.kill();
        process_.waitForFinished();
    }
    // Waits for a line of the program that starts with the text; answers the line.
    std::string WaitForLine(const std::string& start)
    {
        for (int waits = 0; waits < 600; ++waits) {
            while (process_.canReadLine()) {
                const std::string line = process_.readLine().trimmed().toStdString();
                output_ += line + "\n";
                if (line.rfind(start, 0) == 0) return line;
            }
            if (process_.state() == QProcess::NotRunning) break;
            process_.waitForReadyRead(100);
        }
        return "(no line '" + start + "'; the program wrote:\n" + output_ + ")";
    }
    void Tell(const std::string& command) { process_.write((command + "\n").c_str()); }
    bool Ended()
    {
        process_.closeWriteChannel();
        return process_.waitForFinished(60000) && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

private:
    QProcess process_;
    std::string output_;
};

}  // namespace

// Started by the test below as the first program: opens the collection for writing, says
// "ready", posts a record at each "post" and says "posted <ID>" (or why not), ends at the end
// of its input.
TEST(TwoProgramsOneCollection, DISABLED_FirstProgram)
{
    const char* definition = std::getenv(kFirstDefinition);
    ASSERT_NE(definition, nullptr);
    MainFormHarness h;
    ASSERT_TRUE(h.Open(definition));
    ASSERT_TRUE(h.Form->Table.CanModify());
    std::printf("ready\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        if (line != "post") continue;
        try {
            h.Form->Table.Append();
            h.Form->Table.FieldByName("OBSERVER").SetAsString("first again");
            h.Form->Table.Post();
            std::printf("posted %s\n", h.RecordId().c_str());
        } catch (const std::exception& e) {
            std::printf("refused %s\n", e.what());
        }
        std::fflush(stdout);
    }
    h.Form->TB_Close->click();
}

TEST(TwoProgramsOneCollection, TheSecondProgramWritesNothingOfTheFirstOnesCollection)
{
    MainFormHarness h;
    h.Modals.reset();
    for (const char* name : {"SetQuery409.lng", "NvgHint409.lng"})
        std::filesystem::copy_file(ShippedCommonFolder() + name, h.Dir.file(std::string("common/") + name));
    const std::string definition = h.Dir.file("survey.ini");
    WriteFileBytes(definition, kHeldSurvey);
    const std::string table = h.Dir.file("survey.dbf");
    ASSERT_TRUE(h.Open(definition));
    for (const char* observer : {"Ann", "Bob"}) {
        h.Form->Table.Append();
        h.Form->Table.FieldByName("OBSERVER").SetAsString(observer);
        h.Form->Table.FieldByName("NOTES").SetAsString(std::string("notes of ") + observer);
        h.Form->Table.Post();
    }
    h.Form->TB_Close->click();

    TFirstProgram first(definition);
    ASSERT_EQ(first.WaitForLine("ready"), "ready");
    const std::map<std::string, std::string> before = HeldFolderBytes(h.Dir.path());
    const std::string inUse = "the table " + table + " is in use by another program";

    // Main window: opened for viewing, told why, no command that writes.
    h.TakeMessages();
    ASSERT_TRUE(h.Open(definition, 1));
    ASSERT_EQ(h.TakeMessages().size(), 1u);
    TFormMain& form = *h.Form;
    EXPECT_FALSE(form.Table.CanModify());
    EXPECT_TRUE(form.ReadOnlyNotice->isVisibleTo(&form));
    EXPECT_EQ(form.ReadOnlyNotice->text().toStdString(), "Read-only: " + inUse);
    EXPECT_FALSE(form.TB_Import->isEnabled());
    EXPECT_FALSE(form.DBNavigator->Button(nbInsert)->isEnabled());
    EXPECT_FALSE(form.DBNavigator->Button(nbDelete)->isEnabled());
    form.TB_DataInsert->click();
    EXPECT_EQ(h.RecordId(), "1");
    EXPECT_THROW(form.Table.Edit(), EDatabaseError);
    form.TB_DataInsert->click();
    // The import itself, reached some other way, is refused naming the table and why.
    h.Ui.Push(TUiAnswer::Press(mrOk));
    form.TB_ImportClick();
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"No records can be imported into " + table + ": " + inUse + "."});

    // Table window: the commands that write are off, and it says why.
    form.TB_Table->click();
    TFormTable* browse = BrowseTableWindow(0);
    ASSERT_NE(browse, nullptr);
    for (QWidget* command : std::initializer_list<QWidget*>{browse->BtnDelAll, browse->BtnImport, browse->BtnFill})
        EXPECT_FALSE(command->isEnabled() || command->isVisibleTo(browse)) << command->objectName().toStdString();
    EXPECT_FALSE(browse->DBNavigator->Button(nbDelete)->isEnabled());
    EXPECT_TRUE(browse->LblReadOnly->isVisibleTo(browse));
    EXPECT_EQ(browse->LblReadOnly->text().toStdString(), "Read-only: " + inUse);
    browse->BtnDelAll->click();
    browse->BtnImport->click();
    browse->BtnFill->click();
    // Fill reached some other way is refused before its form, saying why.
    {
        qbtest::ModalCloser closer;
        h.Ui.Push(TUiAnswer::Press(mrOk));
        browse->BtnFillClick();
        EXPECT_TRUE(closer.Shown.empty()) << "the fill form showed";
    }
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"No values can be filled in: " + inUse + "."});
    browse->close();

    // Query builder: SELECT runs; a statement that changes data is refused.
    qbtest::WhenDialogShows<TFormSetQuery>([](TFormSetQuery& builder) {
        builder.SetSqlLines({"SELECT * FROM 'survey.dbf'"});
        builder.BtnOK->click();
    });
    form.TB_SQL->click();
    ASSERT_EQ(QueryTableWindows().size(), 1u);
    EXPECT_EQ(QueryTableWindows().front()->LblCount->text(), "2");
    QueryTableWindows().front()->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const char* statement : {"DELETE FROM 'survey.dbf'", "UPDATE 'survey.dbf' SET OBSERVER='x'",
                                  "INSERT INTO 'survey.dbf' (ID) VALUES (9)", "DROP TABLE 'survey.dbf'"}) {
        qbtest::WhenDialogShows<TFormSetQuery>([statement](TFormSetQuery& builder) {
            builder.SetSqlLines({statement});
            builder.BtnOK->click();
        });
        h.Ui.Push(TUiAnswer::Press(mrCancel));
        form.TB_SQL->click();
        EXPECT_EQ(h.TakeMessages().size(), 1u) << statement;
        EXPECT_TRUE(QueryTableWindows().empty());
    }

    // Definition editor: the open definition is refused; closed, it shows but is not saved.
    h.Ui.Push(TUiAnswer::OpenFile(definition));
    h.Ui.Push(TUiAnswer::Press(mrOk));
    form.TB_EditDefIni->click();
    EXPECT_EQ(h.TakeMessages(), std::vector<std::string>{"It is not possible to modify the opened file."});
    form.TB_Close->click();
    const std::string refusal = "The data definition file " + definition + " was not saved: The table " + table +
                                " is in use by another program; it can be changed here when that program has closed it.";
    const auto trySaving = [&](TFormItem& editor) {
        EXPECT_FALSE(editor.BtnSave->isEnabled());
        EXPECT_TRUE(editor.LabelInUse->isVisibleTo(&editor));
        EXPECT_EQ(editor.LabelInUse->text().toStdString(), "The definition cannot be saved here: " + inUse + ".");
        editor.cbCanRewrite->setChecked(true);
        editor.EditTypeLen->setText("30");
        editor.accept();  // Enter, with the button off
        EXPECT_TRUE(editor.isVisible()) << "the editor stays for Cancel";
    };
    h.Ui.Push(TUiAnswer::OpenFile(definition));
    h.Ui.Push(TUiAnswer::Press(mrOk));
    h.Ui.Push(TUiAnswer::Press(mrYes));  // "Cancel all changes?"
    qbtest::WhenDialogShows<TFormItem>(trySaving);
    form.TB_EditDefIni->click();
    EXPECT_EQ(h.TakeMessages(), (std::vector<std::string>{refusal, "Cancel all changes?"}));
    h.Ui.Push(TUiAnswer::SaveFile(definition));
    h.Ui.Push(TUiAnswer::Press(mrNo));  // "Add a new module?"
    h.Ui.Push(TUiAnswer::Press(mrOk));
    h.Ui.Push(TUiAnswer::Press(mrYes));
    qbtest::WhenDialogShows<TFormItem>(trySaving);
    form.TB_CreateDefIni->click();
    EXPECT_EQ(h.TakeMessages(), (std::vector<std::string>{"Add a new module?", refusal, "Cancel all changes?"}));
    EXPECT_EQ(form.Definition(), nullptr);

    EXPECT_EQ(HeldFolderBytes(h.Dir.path()), before);
    // The first program goes on as if the second had never been there.
    first.Tell("post");
    EXPECT_EQ(first.WaitForLine("posted"), "posted 3");
    EXPECT_TRUE(first.Ended());
    CloseTableWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FreeLngModules();
    EXPECT_EQ(h.Ui.Pending(), 0);
    EXPECT_TRUE(h.Ui.Failures().empty());
}
