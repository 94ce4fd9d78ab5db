// The open collection's own files, given to the table window's writers under any name: each
// refuses on the screen, naming the file, and the files stay as they were.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FSelectField.h"
#include "app/FTable.h"
#include "app/support_Dialogs.h"
#include "app/support_MainForm.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class CollectionFilesTest : public qbtest::SurveyWindowTest {
protected:
    TFormTable& TableWindow()
    {
        main.Form->TB_TableClick();
        TFormTable* window = BrowseTableWindow(0);
        EXPECT_NE(window, nullptr);
        return *window;
    }
    std::vector<std::string> Errors()
    {
        std::vector<std::string> texts;
        for (const TUiCall& call : main.Ui.Log())
            if (call.Kind == TUiCallKind::Message && call.MsgType == TMsgDlgType::mtError) texts.push_back(call.Text);
        return texts;
    }
};

}  // namespace

// "Save as text", "Copy" to a text, dBase or Paradox file and to a workbook, given the collection's
// definition, table or memo file by its own name, a hard link or a symbolic link: an error on the
// screen names the file, no success is reported, and every file of the collection is unchanged.
TEST_F(CollectionFilesTest, WritersRefuseTheOpenCollectionsFilesOnTheScreen)
{
    TFormMain& form = *main.Form;
    form.Table.Append();
    form.Table.FieldByName("OBSERVER").SetAsString("kept");
    form.Table.Post();
    TFormTable& window = TableWindow();
    const std::string table = main.Form->TablePath();
    fs::create_hard_link(table, main.Dir.file("hard.txt"));
    fs::create_symlink(table, main.Dir.file("link.db"));
    fs::create_symlink(definition, main.Dir.file("definition.xlsx"));
    fs::create_symlink(table, main.Dir.file("link.dbf"));
    const std::vector<std::string> files = {definition, table};
    std::vector<std::string> before;
    for (const std::string& file : files) before.push_back(qbtest::ReadFileBytes(file));

    const std::pair<std::string, std::function<void(const std::string&)>> writers[] = {
        {"save as text",
         [&](const std::string& path) {
             main.Ui.Push(TUiAnswer::SaveFile(path));
             qbtest::WhenDialogShows<TFormSelectField>([](TFormSelectField& chooser) {
                 chooser.BtnSelAll->click();
                 chooser.BtnOK->click();
             });
             main.Ui.Push(TUiAnswer::Press(mrOk));  // the error
             window.BtnExport->click();
         }},
        {"copy",
         [&](const std::string& path) {
             main.Ui.Push(TUiAnswer::SaveFile(path));
             if (fs::path(path).extension() != ".xlsx")  // "Copy" where a file stands
                 qbtest::AnswerChoiceDialogs({3}, std::make_shared<std::vector<qbtest::ShownChoiceDialog>>());
             main.Ui.Push(TUiAnswer::Press(mrOk));  // the error
             window.BtnDBcopy->click();
         }},
    };
    const std::string targets[] = {definition, table, main.Dir.file("hard.txt"), main.Dir.file("link.db"),
                                   main.Dir.file("definition.xlsx"), main.Dir.file("link.dbf")};
    for (const auto& [what, write] : writers) {
        for (const std::string& target : targets) {
            SCOPED_TRACE(what + " onto " + target);
            const size_t errorsBefore = Errors().size();
            main.TakeMessages();
            write(target);
            const std::vector<std::string> errors = Errors();
            ASSERT_EQ(errors.size(), errorsBefore + 1) << "no error shown";
            // The table copied onto itself (its own records are the copy's source) is refused so.
            const bool itself = errors.back().find("A table cannot be copied onto itself") != std::string::npos;
            EXPECT_TRUE(errors.back().find("of the collection open in this program") != std::string::npos || itself)
                << errors.back();
            if (!itself) {
                EXPECT_NE(errors.back().find(target), std::string::npos) << errors.back();
            }
            EXPECT_EQ(main.TakeMessages(), std::vector<std::string>{errors.back()}) << "nothing reported as done";
            for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(qbtest::ReadFileBytes(files[i]), before[i]);
        }
    }
    EXPECT_EQ(main.Ui.Pending(), 0);
    form.Table.Refresh();
    EXPECT_EQ(form.Table.FieldByName("OBSERVER").AsString(), "kept");
}

// The workbook is written under a fresh name of its own: a user's file under the name its
// temporary once had stays, and a link planted there does not make it write the linked file.
TEST_F(CollectionFilesTest, TheWorkbookLeavesWhatIsNotItsOwnAlone)
{
    TFormTable& window = TableWindow();
    qbtest::TempDir outside;
    const std::string victim = outside.file("victim");
    qbtest::WriteFileBytes(victim, "the user's own");
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link planted" : "a file planted");
        const std::string path = main.Dir.file(link ? "linked.xlsx" : "filed.xlsx");
        if (link) fs::create_symlink(victim, path + ".tmp");
        else qbtest::WriteFileBytes(path + ".tmp", "the user's");
        main.Ui.Push(TUiAnswer::Press(mrOk));  // "written"
        window.CopyToFile(path);
        EXPECT_TRUE(fs::is_regular_file(path));
        if (link) {
            EXPECT_EQ(fs::read_symlink(path + ".tmp"), victim);
        } else {
            EXPECT_EQ(qbtest::ReadFileBytes(path + ".tmp"), "the user's");
        }
        EXPECT_EQ(qbtest::ReadFileBytes(victim), "the user's own");
    }
}

// A collection whose table holds records its header does not count (a program that did not
// count them, an append cut short) opens with the counted ones; the records past them are kept
// in a file beside the table that the window names, not cut away unseen.
TEST_F(CollectionFilesTest, RecordsPastTheCountAreKeptAsideAndNamed)
{
    TFormMain& form = *main.Form;
    for (const char* observer : {"first", "second", "third"}) {
        form.Table.Append();
        form.Table.FieldByName("OBSERVER").SetAsString(observer);
        form.Table.Post();
    }
    const std::string table = form.TablePath();
    form.TB_Close->click();
    ASSERT_EQ(form.Definition(), nullptr);
    std::string bytes = qbtest::ReadFileBytes(table);
    bytes[4] = 1;  // counts the first record only
    qbtest::WriteFileBytes(table, bytes);
    main.TakeMessages();
    ASSERT_TRUE(main.Open(definition, 1));
    const std::vector<std::string> messages = main.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("2 whole records past the 1"), std::string::npos) << messages[0];
    const std::string aside = (fs::path(table).parent_path() / fs::path(table).stem()).string() + ".past-count.dbf";
    EXPECT_NE(messages[0].find(aside), std::string::npos) << messages[0];
    EXPECT_EQ(form.Table.RecordCount(), 1);
    TTable kept;
    kept.SetTableName(aside);
    kept.Open();
    std::vector<std::string> observers;
    for (kept.First(); !kept.Eof(); kept.Next()) observers.push_back(kept.FieldByName("OBSERVER").AsString());
    EXPECT_EQ(observers, (std::vector<std::string>{"second", "third"}));
}

// A collection whose table was cut after its count was written (a power loss) opens with the
// records the file holds; the window says how many the header claimed and how many are there.
TEST_F(CollectionFilesTest, ATableCutShortOpensWithWhatItHoldsAndSaysSo)
{
    TFormMain& form = *main.Form;
    for (const char* observer : {"first", "second", "third"}) {
        form.Table.Append();
        form.Table.FieldByName("OBSERVER").SetAsString(observer);
        form.Table.Post();
    }
    const std::string table = form.TablePath();
    form.TB_Close->click();
    ASSERT_EQ(form.Definition(), nullptr);
    const std::string bytes = qbtest::ReadFileBytes(table);
    const size_t recordLength = size_t(uint8_t(bytes[10])) | size_t(uint8_t(bytes[11])) << 8;
    qbtest::WriteFileBytes(table, bytes.substr(0, bytes.size() - 1 - recordLength / 2));  // half the last record
    main.TakeMessages();
    ASSERT_TRUE(main.Open(definition, 1));
    const std::vector<std::string> messages = main.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("counts 3 records, but the file holds 2 whole records"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(table + ".header"), std::string::npos) << messages[0];
    EXPECT_EQ(form.Table.RecordCount(), 2);
}
