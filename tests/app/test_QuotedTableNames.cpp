// Tables whose file or folder name holds a quote, as in "O'Brien's survey" or a folder named
// with double quotes, are named in SQL with the quote doubled, so every statement the windows
// write about them still runs. File names whose bytes are not UTF-8 pass as bytes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "app/FInfo.h"
#include "app/FSelectField.h"
#include "app/FSetQuery.h"
#include "app/FTable.h"
#include "app/ULng.h"
#include "app/support_MainForm.h"
#include "platform/core/StringList.h"
#include "platform/db/Database.h"
#include "platform/db/ParadoxFile.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/TestSupport.h"
#include "support_DbTools.h"

namespace {

using Lines = std::vector<std::string>;

void WriteIdTable(const std::string& path, std::initializer_list<int> ids)
{
    TTable table;
    table.SetTableName(path);
    table.FieldDefs().Add("ID", ftInteger).Precision = 4;
    table.CreateTable();
    table.Open();
    for (int id : ids) {
        table.Append();
        table.FieldByName("ID").SetAsInteger(id);
        table.Post();
    }
    table.Close();
}

Lines RunSql(const Lines& sql)
{
    TQuery query;
    query.SetDatabaseName("collection");
    for (const std::string& line : sql) query.SQL().Add(line);
    query.Open();
    Lines rows;
    for (query.First(); !query.Eof(); query.Next()) rows.push_back(query.Fields().Fields(0).AsString());
    return rows;
}

}  // namespace

TEST(QuotedTableNames, QueryBuilderStatementsRunOnTablesWithQuotesInTheirNames)
{
    qbtest::TempDir dir;
    std::filesystem::create_directory(dir.path() / "o'brien");
    TDatabase database;
    database.SetDatabaseName("collection");
    database.LoginPrompt = false;
    database.Params.Add("PATH=" + dir.path().string());
    const std::string inFolder = dir.file("o'brien/data.dbf");
    struct Case {
        const char* name;
        std::string table;  // as the builder gets it: a file of the database's folder or a full path
        std::string from;
    };
    const Case cases[] = {
        {"plain file", "data.dbf", "'data.dbf'"},
        {"quote in the file name", "it's.dbf", "'it''s.dbf'"},
        {"quote in the folder", inFolder, "'" + dir.file("o''brien/data.dbf") + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIdTable(c.table[0] == '/' ? c.table : dir.file(c.table), {3, 1, 3});
        EXPECT_EQ(FromClause(c.table), c.from);
        EXPECT_EQ(TemplateSqlText("ID", c.table).front(), "SELECT ID FROM " + c.from);
        EXPECT_EQ(RunSql({TemplateSqlText("ID", c.table).front()}).size(), 3u);
        EXPECT_EQ(RunSql(QuerySqlText("ID", true, c.table, {"(ID>1)"})), Lines{"3"});
        EXPECT_EQ(RunSql(ValueListSql("ID", c.table, {})), (Lines{"1", "3"}));
    }
}

// Opening the definition creates its table; new records then get their ids.
TEST(QuotedTableNames, NewRecordsGetTheirIdInAFolderWithAQuote)
{
    for (const char* folder : {"o'brien", "the \"north\" plot"}) {
        SCOPED_TRACE(folder);
        qbtest::MainFormHarness h;
        std::filesystem::create_directory(h.Dir.path() / folder);
        ASSERT_TRUE(h.Open(h.WriteDefinition(std::string(folder) + "/survey.ini", qbtest::kObserverSection)));
        EXPECT_TRUE(std::filesystem::exists(h.Dir.path() / folder / "survey.dbf"));
        TTable& table = h.Form->Table;
        EXPECT_EQ(h.Form->GetMaxRecordId(), 0);
        for (int record = 0; record < 2; ++record) {
            table.Append();  // the insert event numbers the record
            table.Post();
        }
        EXPECT_EQ(h.RecordId(), "2");
        EXPECT_EQ(h.Form->GetMaxRecordId(), 2);
        EXPECT_TRUE(h.Ui.Failures().empty());
    }
}

// A collection named with a byte that is not UTF-8 (names copied from older systems) or with a
// space and a quote: the query builder's own query runs, and every copy and export is written
// under the name asked for and reads back.
TEST(QuotedTableNames, OddlyNamedCollectionsAreQueriedAndExported)
{
    namespace fs = std::filesystem;
    for (const std::string& name : {std::string("b\xE9h"), std::string("o'brien survey")}) {
        SCOPED_TRACE(name == "b\xE9h" ? "not UTF-8" : name);
        qbtest::MainFormHarness h;
        ASSERT_TRUE(h.Open(h.WriteDefinition(name + ".ini", qbtest::kObserverSection)));
        ASSERT_TRUE(fs::exists(h.Dir.path() / (name + ".dbf")));
        CommonDirectory = qbtest::ShippedCommonFolder();  // the builder's and the window's texts
        TTable& table = h.Form->Table;
        for (const char* observer : {"Ada", "Bea"}) {
            table.Append();
            table.FieldByName("OBSERVER").SetAsString(observer);
            table.Post();
        }

        // The builder as the main window starts it, its SQL text made by its own button.
        FormSetQuery = new TFormSetQuery;
        TFormSetQuery& form = *FormSetQuery;
        form.ApplyLanguage(409);
        form.SetDatabaseAndTable("collection", name + ".dbf");
        form.EditQueryFields->setText("OBSERVER");
        form.BtnSQL->click();
        EXPECT_TRUE(form.RunSQL()) << form.FailureReason();
        EXPECT_EQ(form.Query.RecordCount(), 2);
        form.Query.Close();
        emit form.CBtables->activated(form.CBtables->currentIndex());
        EXPECT_TRUE(form.Table.Active());
        EXPECT_EQ(form.Table.RecordCount(), 2);
        delete FormSetQuery;
        FormSetQuery = nullptr;

        // Every copy format and Save as text, each beside the collection under its name.
        auto* window = new TFormTable;
        SetupTableWindow(window, 409);
        window->SetDatabaseName("collection");
        ShowTableWindow(window, 0, &h.Form->DataSource);
        const std::string base = (h.Dir.path() / (name + " copy")).string();
        window->CopyToFile(base + ".dbf");
        window->CopyToFile(base + ".db");
        window->CopyToFile(base + ".txt");
        h.Ui.Push(TUiAnswer::Press(mrOk));  // "has been written"
        window->CopyToFile(base + ".xlsx");
        TStringList fields;
        fields.Add("OBSERVER");
        EXPECT_TRUE(WriteTextExport(base + " export.txt", table, fields));
        TTable dbase;
        dbase.SetTableName(base + ".dbf");
        dbase.Open();
        EXPECT_EQ(dbase.RecordCount(), 2);
        TParadoxTable paradox;
        paradox.TableName = base + ".db";
        paradox.Open();
        EXPECT_EQ(paradox.RecordCount(), 2);
        for (const std::string& text : {base + ".txt", base + " export.txt"}) {
            const std::string bytes = qbtest::ReadFileBytes(text);
            EXPECT_NE(bytes.find("Ada"), std::string::npos) << text;
            EXPECT_NE(bytes.find("Bea"), std::string::npos) << text;
        }
        ASSERT_TRUE(fs::exists(base + ".xlsx"));
        fs::copy_file(base + ".xlsx", h.Dir.file("plain.xlsx"));
        EXPECT_EQ(dbtest::RunPython("import sys\nfrom openpyxl import load_workbook\n"
                                    "print(load_workbook(sys.argv[1]).active.max_row)",
                                    {h.Dir.file("plain.xlsx")}),
                  "3\n");
        const std::vector<std::string> messages = h.TakeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "File " + base + ".xlsx has been written.");
        window->close();
        CloseTableWindows();
        FreeLngModules();
    }
    CommonDirectory.clear();
}
