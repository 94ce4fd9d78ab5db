// Tables: names resolved through databases, sessions and aliases, ordering by index fields,
// refresh after another writer, read-only files, and tables created from field definitions.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/CodePage.h"
#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "platform/db/BatchMove.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfFile.h"
#include "platform/db/ParadoxFile.h"
#include "platform/db/Table.h"
#include "platform/db/TextTable.h"
#include "support/TestSupport.h"
#include "support_DbTools.h"

namespace {

class TableTest : public testing::Test {
protected:
    void SetUp() override { SetProgramCodePage(1250); }
    void TearDown() override { SetProgramCodePage(0); }

    void MakeTable(const std::string& path, const std::vector<std::pair<int, std::string>>& rows)
    {
        TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NAME", 'C', 20, 0}}, 4, 1250);
        TTable table;
        table.SetTableName(path);
        table.Open();
        for (const auto& [id, name] : rows) {
            table.Append();
            table.FieldByName("ID").SetAsInteger(id);
            table.FieldByName("NAME").SetAsString(name);
            table.Post();
        }
    }
    static std::string Column(TTable& table, const char* field)
    {
        std::string text;
        for (table.First(); !table.Eof(); table.Next()) text += (text.empty() ? "" : ",") + table.FieldByName(field).AsString();
        return text;
    }

    qbtest::TempDir dir_;
};

}  // namespace

TEST_F(TableTest, NamesResolveThroughDatabasesAliasesAndFolders)
{
    std::filesystem::create_directory(dir_.file("data"));
    MakeTable(dir_.file("data/survey.dbf"), {{1, "a"}});
    TDatabase database;
    database.SetDatabaseName("collection");
    database.DriverName = "STANDARD";
    database.Params.Add("PATH=" + dir_.file("data"));
    database.Params.Add("DEFAULT DRIVER=PARADOX");
    if (!Session().IsAlias("surveyAlias")) Session().AddStandardAlias("surveyAlias", dir_.file("data"), "DBASE");

    const struct {
        const char* database;
        std::string table;
    } cases[] = {
        {"collection", "survey"},
        {"COLLECTION", "survey.dbf"},
        {"surveyAlias", "survey"},
        {"", dir_.file("data/survey.dbf")},
        {"collection", dir_.file("data/survey")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.database) + " " + c.table);
        TTable table;
        table.SetDatabaseName(c.database);
        table.SetTableName(c.table);
        EXPECT_EQ(std::filesystem::path(table.FilePath()), std::filesystem::path(dir_.file("data/survey.dbf")));
        table.Open();
        EXPECT_EQ(table.RecordCount(), 1);
    }
    EXPECT_TRUE(database.Connected());  // opening a table connects its database

    TTable unknown;
    unknown.SetDatabaseName("nowhere");
    unknown.SetTableName("survey");
    EXPECT_THROW(unknown.Open(), EDatabaseError);
    TTable missing;
    missing.SetDatabaseName("collection");
    missing.SetTableName("absent");
    EXPECT_FALSE(missing.Exists());
    try {
        missing.Open();
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("absent.dbf"), std::string::npos) << e.what();
    }
}

TEST_F(TableTest, IndexFieldNamesOrderTheRecords)
{
    const std::string path = dir_.file("t.dbf");
    MakeTable(path, {{3, "b"}, {1, "c"}, {2, "a"}, {4, "a"}});
    TTable table;
    table.SetTableName(path);
    table.SetIndexFieldNames("NAME;ID");
    table.Open();
    EXPECT_EQ(Column(table, "ID"), "2,4,3,1");
    table.SetIndexFieldNames("ID");
    EXPECT_EQ(Column(table, "ID"), "1,2,3,4");

    table.Append();  // a new record takes its place in the order
    table.FieldByName("ID").SetAsInteger(0);
    table.Post();
    EXPECT_EQ(table.RecNo(), 1);
    table.Last();
    table.Edit();  // and a changed key moves its record
    table.FieldByName("ID").SetAsInteger(-1);
    table.Post();
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(Column(table, "ID"), "-1,0,1,2,3");

    EXPECT_THROW(table.SetIndexFieldNames("NOPE"), EDatabaseError);
    EXPECT_EQ(table.IndexFieldNames(), "ID");
    table.SetIndexFieldNames("");
    EXPECT_EQ(Column(table, "ID"), "3,1,2,-1,0");  // file order
}

TEST_F(TableTest, RefreshShowsWhatAnotherHandleWrote)
{
    const std::string path = dir_.file("t.dbf");
    MakeTable(path, {{1, "a"}, {2, "b"}});
    TTable first, second;
    for (TTable* t : {&first, &second}) t->SetTableName(path), t->Open();
    second.Append();
    second.FieldByName("ID").SetAsInteger(3);
    second.Post();
    first.Last();
    first.Delete();  // the record with ID 2
    first.Append();  // must not overwrite the other handle's record
    first.FieldByName("ID").SetAsInteger(4);
    first.Post();
    EXPECT_EQ(Column(first, "ID"), "1,4");
    first.Refresh();
    EXPECT_EQ(Column(first, "ID"), "1,3,4");
    second.Refresh();
    EXPECT_EQ(Column(second, "ID"), "1,3,4");
}

// Two windows of one program on one table (the query builder's table and the input panels): an
// edit started after the other posted starts from the record as it stands in the file, and one
// started before writes only the fields it set, so the other's post to the record stays.
TEST_F(TableTest, AnEditKeepsWhatAnotherHandlePostedToTheRecord)
{
    for (const bool editingFirst : {false, true}) {
        SCOPED_TRACE(editingFirst ? "edit started before the other's post" : "edit started after it");
        const std::string path = dir_.file(editingFirst ? "before.dbf" : "after.dbf");
        MakeTable(path, {{1, "a"}, {2, "b"}});
        TTable first, second;
        for (TTable* t : {&first, &second}) t->SetTableName(path), t->Open();
        first.Last();
        if (editingFirst) first.Edit();
        second.Last();
        second.Edit();
        second.FieldByName("NAME").SetAsString("changed");
        second.Post();
        if (!editingFirst) {
            first.Edit();
            EXPECT_EQ(first.FieldByName("NAME").AsString(), "changed");
        }
        first.FieldByName("ID").SetAsInteger(7);
        first.Post();
        EXPECT_EQ(Column(first, "ID") + " " + Column(first, "NAME"), "1,7 a,changed");
        second.Refresh();
        EXPECT_EQ(Column(second, "ID") + " " + Column(second, "NAME"), "1,7 a,changed");
    }
}

TEST_F(TableTest, RefreshReadsMemosAnotherHandleWrote)
{
    for (int level : {3, 4}) {
        SCOPED_TRACE(level);
        const std::string path = dir_.file("m" + std::to_string(level) + ".dbf");
        TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NOTE", 'M', 10, 0}}, level, 1250);
        TTable first, second;
        for (TTable* t : {&first, &second}) t->SetTableName(path), t->Open();
        for (auto [table, id] : {std::pair{&second, 1}, std::pair{&first, 2}, std::pair{&second, 3}}) {
            table->Append();
            table->FieldByName("ID").SetAsInteger(id);
            table->FieldByName("NOTE").SetAsString(std::string(700, char('a' + id)));
            table->Post();
        }
        for (TTable* t : {&first, &second}) {
            t->Refresh();
            EXPECT_EQ(Column(*t, "ID"), "1,2,3");
            std::string notes;
            for (t->First(); !t->Eof(); t->Next()) notes += t->FieldByName("NOTE").AsString().substr(0, 2);
            EXPECT_EQ(notes, "bbccdd");
        }
    }
}

// A post that the table file refuses (here a file size limit: the memo file is still below it)
// keeps the memo edit; the post that follows stores it.
TEST_F(TableTest, FailedPostKeepsPendingMemoEdits)
{
    const std::string path = dir_.file("m.dbf");
    TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NAME", 'C', 200, 0}, {"NOTE", 'M', 10, 0}}, 4, 1250);
    TTable table;
    table.SetTableName(path);
    table.Open();
    for (int id = 1; id <= 10; ++id) {
        table.Append();
        table.FieldByName("ID").SetAsInteger(id);
        table.Post();
    }
    table.Append();
    table.FieldByName("ID").SetAsInteger(11);
    table.FieldByName("NOTE").SetAsString("kept note");
    bool failed = false;
    {
        dbtest::FileSizeLimit limit(std::filesystem::file_size(path) - 1);  // no room for one more record
        try {
            table.Post();
        } catch (const EDatabaseError&) {
            failed = true;
        }
    }
    ASSERT_TRUE(failed);
    EXPECT_EQ(table.State(), dsInsert);
    EXPECT_EQ(table.FieldByName("NOTE").AsString(), "kept note");
    table.Post();
    table.Close();
    table.Open();
    table.Last();
    EXPECT_EQ(table.FieldByName("ID").AsInteger(), 11);
    EXPECT_EQ(table.FieldByName("NOTE").AsString(), "kept note");
}

TEST_F(TableTest, ReadOnlyTablesCannotBeModified)
{
    const std::string path = dir_.file("t.dbf");
    MakeTable(path, {{1, "a"}});
    TTable table;
    table.SetTableName(path);
    EXPECT_FALSE(table.CanModify());
    table.Open();
    EXPECT_TRUE(table.CanModify());
    table.Close();
    table.ReadOnly = true;
    table.Open();
    EXPECT_FALSE(table.CanModify());
    EXPECT_THROW(table.Edit(), EDatabaseError);
    EXPECT_THROW(table.Append(), EDatabaseError);
    EXPECT_THROW(table.Delete(), EDatabaseError);
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_THROW(table.SetTableName("other"), EDatabaseError);
    table.Close();

    if (geteuid() != 0) {  // root writes anyway
        chmod(path.c_str(), 0444);
        table.ReadOnly = false;
        table.Open();
        EXPECT_FALSE(table.CanModify());
    }
}

// A refused change says which file takes none and why: opened read-only, a read-only table or
// memo file. (Another program's lock and a file system without locks: test_WriterLock.)
TEST_F(TableTest, RefusedChangesNameTheFileAndWhyItIsReadOnly)
{
    const std::string path = dir_.file("t.dbf");
    const std::string memo = dir_.file("t.dbt");
    TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NOTE", 'M', 10, 0}}, 4, 1250);
    struct Case {
        const char* what;
        mode_t tableMode, memoMode;
        std::string cause;
    };
    std::vector<Case> cases = {{"opened read-only", 0644, 0644, "the table " + path + " is open read-only"}};
    if (geteuid() != 0) {  // root writes anyway
        cases.push_back({"read-only table file", 0444, 0644, "the table " + path + " is a read-only file"});
        cases.push_back({"read-only memo file", 0644, 0444, "the memo file " + memo + " is a read-only file"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chmod(path.c_str(), c.tableMode);
        chmod(memo.c_str(), c.memoMode);
        TTable table;
        table.SetTableName(path);
        table.ReadOnly = true;  // as the main window opens files it cannot write
        table.Open();
        EXPECT_EQ(table.ReadOnlyCause(), c.cause);
        for (const auto& write : std::vector<std::function<void()>>{[&] { table.Append(); }, [&] { table.Edit(); }}) {
            try {
                write();
                ADD_FAILURE() << "changed";
            } catch (const EDatabaseError& error) {
                EXPECT_EQ(std::string(error.what()), "Cannot modify a read-only dataset: " + c.cause);
            }
        }
    }
    chmod(path.c_str(), 0644);
    chmod(memo.c_str(), 0644);
}

// A table made from field definitions: dBase III or IV memos, read back by dbfread.
TEST_F(TableTest, CreateTableFromFieldDefinitions)
{
    for (int level : {3, 4}) {
        SCOPED_TRACE(level);
        TTable table;
        table.SetTableName(dir_.file("new" + std::to_string(level)));
        table.TableLevel = level;
        table.FieldDefs().Add("ID", ftInteger).Precision = 6;
        table.FieldDefs().Add("Name", ftString, 30);
        table.FieldDefs().Add("Price", ftFloat, 2).Precision = 10;
        table.FieldDefs().Add("Born", ftDate);
        table.FieldDefs().Add("Done", ftBoolean);
        table.FieldDefs().Add("Note", ftMemo);
        table.CreateTable();
        table.Open();
        table.Append();
        table.FieldByName("ID").SetAsInteger(1);
        table.FieldByName("NOTE").SetAsString("poznámka");
        table.Post();
        table.Close();
        const std::string out = dbtest::RunPython(R"(
import sys
from dbfread import DBF
t = DBF(sys.argv[1])
print(hex(t.header.dbversion))
print(','.join('%s %s %d %d' % (f.name, f.type, f.length, f.decimal_count) for f in t.fields))
for r in t: print(r['ID'], r['NOTE'].rstrip('\x00'))
)",
                                                  {table.FilePath()});
        EXPECT_EQ(out, std::string(level == 3 ? "0x83" : "0x8b") +
                           "\nID N 6 0,NAME C 30 0,PRICE N 10 2,BORN D 8 0,DONE L 1 0,NOTE M 10 0\n1 poznámka\n");
    }
    TTable bad;
    bad.SetTableName(dir_.file("bad"));
    bad.FieldDefs().Add("P", ftGraphic);
    EXPECT_THROW(bad.CreateTable(), EDatabaseError);
    EXPECT_THROW(bad.FieldDefs().Add("p", ftString, 3), EDatabaseError);
}

TEST_F(TableTest, DatabasesAndSessionAliases)
{
    TSession session;
    TStringList params;
    params.Add("ODBC DSN=MSAccessToTables");
    params.Add("OPEN MODE=READ/WRITE");
    EXPECT_FALSE(session.IsAlias("MSAccessToTables"));
    session.AddAlias("MSAccessToTables", "Microsoft Access Driver", params);
    EXPECT_TRUE(session.IsAlias("msaccesstotables"));
    EXPECT_THROW(session.AddAlias("MSACCESSTOTABLES", "x", params), EDatabaseError);
    TStringList got;
    session.GetAliasParams("MSAccessToTables", got);
    EXPECT_EQ(got.Text(), params.Text());
    EXPECT_EQ(session.GetAliasDriverName("MSAccessToTables"), "Microsoft Access Driver");

    MakeTable(dir_.file("b.dbf"), {});
    MakeTable(dir_.file("a.DBF"), {});
    qbtest::WriteFileBytes(dir_.file("notes.txt"), "x");
    TDatabase database(&session);
    database.SetDatabaseName("collection");
    database.Params.Add("Path=" + dir_.path().string());
    database.GetTableNames(got);
    EXPECT_EQ(got.CommaText(), "a.DBF,b.dbf");
    EXPECT_TRUE(database.Connected());
    EXPECT_EQ(session.FindDatabase("COLLECTION"), &database);
    EXPECT_THROW(database.SetDatabaseName("other"), EDatabaseError);
    database.Close();

    TDatabase twin(&session);
    EXPECT_THROW(twin.SetDatabaseName("Collection"), EDatabaseError);
    const struct {
        const char* what;
        std::string alias;
        std::string path;
    } failures[] = {
        {"missing folder", "", dir_.file("nope")},
        {"unknown alias", "noSuchAlias", ""},
        {"driver not available", "MSAccessToTables", ""},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        TDatabase db(&session);
        db.AliasName = f.alias;
        if (!f.path.empty()) db.Params.Add("PATH=" + f.path);
        EXPECT_THROW(db.Open(), EDatabaseError);
        EXPECT_FALSE(db.Connected());
    }
}

// A database whose alias names a source of a registered connection kind connects through that
// kind with the alias's parameters, lists the source's tables, and lets go of it when closed.
TEST_F(TableTest, DatabasesConnectThroughRegisteredKinds)
{
    struct TListConnection : TDatabaseConnection {
        explicit TListConnection(std::vector<std::string> names) : names_(std::move(names)) {}
        std::vector<std::string> TableNames(bool) override { return names_; }
        std::vector<std::string> names_;
    };
    RegisterConnectionKind({"TEST SOURCE", [](const TDatabase& database, const std::string& value) {
                                return std::make_unique<TListConnection>(
                                    std::vector<std::string>{value, database.Param("USER NAME")});
                            }});
    TSession session;
    TStringList params;
    params.Add("TEST SOURCE=Survey");
    params.Add("USER NAME=anna");
    session.AddAlias("TestSource", "Test driver", params);
    TDatabase database(&session);
    database.AliasName = "TestSource";
    TStringList names;
    database.GetTableNames(names);
    EXPECT_TRUE(database.Connected());
    EXPECT_NE(database.Connection(), nullptr);
    EXPECT_EQ(names.CommaText(), "Survey,anna");
    database.Close();
    EXPECT_EQ(database.Connection(), nullptr);
}

namespace {

// A character the table's code page has no byte for is refused when the field takes it, naming
// the field and the characters, so that the record is never stored with '?' in their place.
TEST_F(TableTest, CharactersTheCodePageCannotHoldAreRefusedNamingTheField)
{
    const std::string path = dir_.file("names.dbf");
    TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NAME", 'C', 40, 0}, {"NOTE", 'M', 10, 0}}, 4, 1250);
    TTable table;
    table.SetTableName(path);
    table.Open();
    const struct {
        const char* field;
        const char* text;
        const char* message;  // "" when the text is stored as it is
    } cases[] = {
        {"NAME", "Åsa Lindström ☃ Ωmega", "The field NAME cannot hold \"Å\", \"☃\", \"Ω\": the table keeps its text in code page 1250, "
                                          "which has no such character."},
        {"NOTE", "snowman ☃☃", "The field NOTE cannot hold \"☃\": the table keeps its text in code page 1250, which has no "
                               "such character."},
        {"NAME", "Žluťoučký kůň? Müller", ""},
        {"NOTE", "Příliš žluťoučký kůň?", ""},
    };
    int stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        table.Append();
        table.FieldByName("ID").SetAsInteger(++stored);
        try {
            table.FieldByName(c.field).SetAsString(c.text);
            table.Post();  // a memo reaches its file here
            EXPECT_STREQ(c.message, "");
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
            table.Cancel();
            --stored;
        }
        EXPECT_EQ(table.RecordCount(), stored);
    }
    table.Close();
    EXPECT_EQ(dbtest::RunPython(R"(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], encoding='cp1250'): print(r['ID'], r['NAME'], (r['NOTE'] or '').rstrip('\0'))
)",
                                {path}),
              "1 Žluťoučký kůň? Müller \n2  Příliš žluťoučký kůň?\n");
}

}  // namespace

// A numeric field is text in the file: it keeps the digits typed at every width, also those a
// double would change, and the grid, a copy and a text export read the same digits.
TEST_F(TableTest, NumbersKeepTheDigitsTypedAtEveryWidth)
{
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.DecimalSeparator = ',';  // typed and shown with the user's separator, stored with '.'
    const ScopedFormatSettings scope(settings);
    const std::vector<TDbfField> fields = {{"W", 'N', 20, 0}, {"D", 'N', 20, 2}, {"F", 'N', 20, 18}, {"S", 'N', 17, 0}};
    struct Case {
        const char* field;
        const char* typed;
        const char* stored;  // the field's text in the file, '.' decimals
        const char* shown;   // as the grid and the text export show it, '.' decimals
    };
    const Case cases[] = {
        {"W", "123456789012345", "123456789012345", "123456789012345"},
        {"W", "1234567890123456", "1234567890123456", "1234567890123456"},
        {"W", "12345678901234567", "12345678901234567", "12345678901234567"},
        {"W", "1234567890123456789", "1234567890123456789", "1234567890123456789"},
        {"W", "12345678901234567890", "12345678901234567890", "12345678901234567890"},
        {"W", "9007199254740993", "9007199254740993", "9007199254740993"},
        {"W", "99999999999999999999", "99999999999999999999", "99999999999999999999"},
        {"W", "-1234567890123456789", "-1234567890123456789", "-1234567890123456789"},
        {"W", " 00012345678901234567 ", "12345678901234567", "12345678901234567"},
        {"D", "12345678901234567.89", "12345678901234567.89", "12345678901234567.89"},
        {"D", "-1234567890123456.7", "-1234567890123456.70", "-1234567890123456.70"},
        {"D", "1234567890123456.785", "1234567890123456.79", "1234567890123456.79"},
        {"D", "2.5", "2.50", "2.5"},
        {"F", "0.123456789012345678", "0.123456789012345678", "0.123456789012345678"},
        {"F", "0.1", "0.100000000000000000", "0.1"},
    };
    const std::string path = dir_.file("numbers.dbf");
    TDbfFile::Create(path, fields, 4, 1250);
    auto typedText = [](std::string text) {
        std::replace(text.begin(), text.end(), '.', ',');
        return text;
    };
    {
        TTable table;
        table.SetTableName(path);
        table.Open();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            table.Append();
            table.FieldByName(c.field).SetAsString(typedText(c.typed));
            table.Post();
            EXPECT_EQ(table.FieldByName(c.field).AsString(), typedText(c.shown));
            // Statistics read the nearest double of the same digits.
            EXPECT_EQ(table.FieldByName(c.field).AsFloat(), std::stod(c.stored));
        }
    }
    const std::string bytes = qbtest::ReadFileBytes(path);
    const size_t headerLength = uint8_t(bytes[8]) | uint8_t(bytes[9]) << 8;
    const size_t recordLength = uint8_t(bytes[10]) | uint8_t(bytes[11]) << 8;
    auto fileText = [&](size_t record, const std::string& name) {
        size_t offset = headerLength + record * recordLength + 1;
        size_t length = 0;
        for (const TDbfField& f : fields) {
            if (f.Name == name) {
                length = size_t(f.Length);
                break;
            }
            offset += size_t(f.Length);
        }
        return Trim(bytes.substr(offset, length));
    };
    TTable table;
    table.SetTableName(path);
    table.Open();
    ASSERT_EQ(table.RecordCount(), int(std::size(cases)));
    // A copy into another table keeps them; a text export writes them.
    const std::string copyPath = dir_.file("copy.dbf");
    TTable copy;
    copy.SetTableName(copyPath);
    TBatchMove toCopy;
    toCopy.Source = &table;
    toCopy.SetDestination(&copy);
    toCopy.Mode = batCopy;
    toCopy.Execute();
    const std::string copyBytes = qbtest::ReadFileBytes(copyPath);
    TTextTable text(dir_.file("numbers.txt"));
    TBatchMove toText;
    toText.Source = &table;
    toText.SetDestination(std::make_unique<TTextTableDestination>(text));
    toText.Mode = batCopy;
    toText.Execute();
    TStringList lines;
    lines.LoadFromFile(dir_.file("numbers.txt"));
    ASSERT_EQ(lines.Count(), int(std::size(cases)) + 1);
    table.First();
    for (size_t i = 0; i < std::size(cases); ++i, table.Next()) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(fileText(i, c.field), c.stored);
        EXPECT_EQ(table.FieldByName(c.field).AsString(), typedText(c.shown)) << "read back";
        EXPECT_NE(copyBytes.find(std::string(20 - std::strlen(c.stored), ' ') + c.stored), std::string::npos) << "copy";
        EXPECT_NE(lines[int(i) + 1].find(c.shown), std::string::npos) << lines[int(i) + 1];
    }
}

// One rounding rule from the digits as typed, whatever the width: half away from zero, though
// 1.005 or 2.675 are stored a little below themselves as doubles. The field shows at once what
// the file then holds, and so does a copy of a wider field into a narrower one.
TEST_F(TableTest, TypedNumbersRoundHalfAwayFromZeroAtEveryWidth)
{
    const std::vector<TDbfField> fields = {{"W", 'N', 6, 0}, {"D", 'N', 8, 2}, {"L", 'N', 20, 2}, {"T", 'N', 10, 3}};
    struct Case {
        const char* field;
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"W", "2.5", "3"}, {"W", "0.5", "1"}, {"W", "-2.5", "-3"}, {"W", "3.5", "4"}, {"W", "-0.4", "0"},
        {"D", "0.125", "0.13"}, {"D", "1.125", "1.13"}, {"D", "1.005", "1.01"}, {"D", "2.675", "2.68"},
        {"D", "-1.115", "-1.12"}, {"D", "1.0049", "1.00"}, {"D", "9.995", "10.00"},
        {"L", "12345678901234567.125", "12345678901234567.13"}, {"L", "2.675", "2.68"},
        {"T", "2.675", "2.675"}, {"T", "1.0005", "1.001"},
    };
    auto shown = [](std::string text) {  // as the grid shows it: no trailing zeros
        if (text.find('.') == std::string::npos) return text;
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    };
    const std::string path = dir_.file("ties.dbf");
    TDbfFile::Create(path, fields, 4, 1250);
    {
        TTable table;
        table.SetTableName(path);
        table.Open();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            table.Append();
            table.FieldByName(c.field).SetAsString(c.typed);
            EXPECT_EQ(table.FieldByName(c.field).AsString(), shown(c.stored)) << "before the post";
            table.Post();
            EXPECT_EQ(table.FieldByName(c.field).AsString(), shown(c.stored)) << "after the post";
        }
        // A double from a computation rounds as its digits read.
        table.Append();
        table.FieldByName("D").SetAsFloat(2.675);
        EXPECT_EQ(table.FieldByName("D").AsString(), "2.68");
        table.Cancel();
    }
    const std::string bytes = qbtest::ReadFileBytes(path);
    const size_t headerLength = uint8_t(bytes[8]) | uint8_t(bytes[9]) << 8;
    const size_t recordLength = uint8_t(bytes[10]) | uint8_t(bytes[11]) << 8;
    auto fileText = [&](size_t record, const std::string& name) {
        size_t offset = headerLength + record * recordLength + 1;
        for (const TDbfField& f : fields) {
            if (f.Name == name) return Trim(bytes.substr(offset, size_t(f.Length)));
            offset += size_t(f.Length);
        }
        return std::string();
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(fileText(i, cases[i].field), cases[i].stored) << cases[i].typed;

    // The three decimals of T copied into a field of two: 2.675 -> 2.68, as typed there.
    const std::string narrowPath = dir_.file("narrow.dbf");
    TDbfFile::Create(narrowPath, {{"T", 'N', 8, 2}}, 4, 1250);
    TTable table, narrow;
    table.SetTableName(path);
    narrow.SetTableName(narrowPath);
    TBatchMove move;
    move.Source = &table;
    move.SetDestination(&narrow);
    move.Mode = batAppend;
    move.Execute();
    narrow.Open();
    EXPECT_EQ(Column(narrow, "T"), "2.68,1");
}

// What the field cannot hold is refused naming the field and showing the number as typed; a
// Paradox table, whose numbers are doubles, refuses the digits it would change.
TEST_F(TableTest, NumbersThatDoNotFitAreRefusedAsTyped)
{
    const std::string path = dir_.file("narrow.dbf");
    TDbfFile::Create(path, {{"W", 'N', 20, 0}, {"S", 'N', 17, 0}}, 4, 1250);
    TTable table;
    table.SetTableName(path);
    table.Open();
    struct Case {
        const char* field;
        const char* typed;
    };
    for (const Case& c : {Case{"W", "-99999999999999999999"}, Case{"W", "123456789012345678901"}, Case{"S", "123456789012345678"}}) {
        SCOPED_TRACE(c.typed);
        table.Append();
        try {
            table.FieldByName(c.field).SetAsString(c.typed);
            ADD_FAILURE() << "taken";
        } catch (const EDatabaseError& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("Value ") + c.typed + " does not fit into field " + c.field),
                      std::string::npos)
                << error.what();
        }
        table.Cancel();
    }
    table.Append();
    table.FieldByName("W").SetAsString("12345678901234567890");
    table.Post();
    TTable paradox;
    paradox.SetTableName(dir_.file("narrow.db"));
    TBatchMove move;
    move.Source = &table;
    move.SetDestination(MakeBatchDestination(paradox));
    move.Mode = batCopy;
    try {
        move.Execute();
        ADD_FAILURE() << "copied";
    } catch (const EDatabaseError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("'W'"), std::string::npos) << message;
        EXPECT_NE(message.find("12345678901234567890"), std::string::npos) << message;
        EXPECT_NE(message.find("9007199254740992"), std::string::npos) << message;
    }
}

namespace {

// Heap bytes in use now, as the allocator counts them.
size_t HeapInUse() { return mallinfo2().uordblks; }

// Bytes this process has read from files so far, as the system counts them.
long long BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = -1;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return -1;
}

std::vector<TBookmark> Bookmarks(TTable& table)
{
    std::vector<TBookmark> marks;
    for (table.First(); !table.Eof(); table.Next()) marks.push_back(table.GetBookmark());
    return marks;
}

}  // namespace

// In file order the deleted records are left out at any place (first, a run, last, appended
// after), and positions and bookmarks keep pointing at the same records through deletes and
// appends, an index order and back, and a refresh.
TEST_F(TableTest, DeletedRecordsLeaveTheFileOrderWhereverTheyStand)
{
    const std::string path = dir_.file("t.dbf");
    std::vector<std::pair<int, std::string>> rows;
    for (int id = 1; id <= 12; ++id) rows.emplace_back(id, std::string(1, char('m' - id)));
    MakeTable(path, rows);
    {
        TTable writer;
        writer.SetTableName(path);
        writer.Open();
        for (int id : {1, 5, 6, 12}) {
            ASSERT_TRUE(writer.Locate("ID", Variant::Float(id)));
            writer.Delete();
        }
    }
    TTable table;
    table.SetTableName(path);
    table.Open();
    EXPECT_EQ(table.RecordCount(), 8);
    EXPECT_EQ(Column(table, "ID"), "2,3,4,7,8,9,10,11");
    const auto idsAtBookmarks = [&table](const std::vector<TBookmark>& marks) {
        std::string ids;
        for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark) {  // backwards: each is found anew
            table.GotoBookmark(*mark);
            ids = table.FieldByName("ID").AsString() + "@" + std::to_string(table.RecNo()) + (ids.empty() ? "" : ",") + ids;
        }
        return ids;
    };
    std::vector<TBookmark> marks = Bookmarks(table);
    EXPECT_EQ(idsAtBookmarks(marks), "2@1,3@2,4@3,7@4,8@5,9@6,10@7,11@8");

    table.Append();
    table.FieldByName("ID").SetAsInteger(13);
    table.Post();
    EXPECT_EQ(table.RecNo(), 9);
    ASSERT_TRUE(table.Locate("ID", Variant::Float(7)));
    const TBookmark gone = table.GetBookmark();
    table.Delete();
    EXPECT_FALSE(table.BookmarkValid(gone));
    std::erase(marks, gone);
    marks.push_back(Bookmarks(table).back());
    EXPECT_EQ(idsAtBookmarks(marks), "2@1,3@2,4@3,8@4,9@5,10@6,11@7,13@8");

    table.SetIndexFieldNames("NAME");
    EXPECT_EQ(Column(table, "ID"), "13,11,10,9,8,4,3,2");
    table.SetIndexFieldNames("");
    EXPECT_EQ(Column(table, "ID"), "2,3,4,8,9,10,11,13");
    EXPECT_EQ(idsAtBookmarks(marks), "2@1,3@2,4@3,8@4,9@5,10@6,11@7,13@8");
    table.Refresh();
    EXPECT_EQ(Column(table, "ID"), "2,3,4,8,9,10,11,13");
    table.Last();
    table.Delete();
    table.Append();
    table.FieldByName("ID").SetAsInteger(14);
    table.Post();
    EXPECT_EQ(Column(table, "ID"), "2,3,4,8,9,10,11,14");
}

TEST_F(TableTest, LargestNumberSkipsDeletedAndBlankRecords)
{
    const struct {
        const char* name;
        std::vector<std::optional<int>> ids;
        std::vector<int> deleted;  // positions
        std::optional<double> largest;
    } cases[] = {
        {"empty", {}, {}, std::nullopt},
        {"all blank", {std::nullopt, std::nullopt}, {}, std::nullopt},
        {"in the middle", {3, 90, std::nullopt, -4, 7}, {}, 90.0},
        {"negative only", {-8, -3}, {}, -3.0},
        {"the largest deleted", {3, 90, 7}, {1}, 7.0},
        {"every one deleted", {3, 90}, {0, 0}, std::nullopt},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.file("largest" + std::to_string(++made) + ".dbf");
        TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NAME", 'C', 20, 0}}, 4, 1250);
        TTable table;
        table.SetTableName(path);
        table.Open();
        for (const std::optional<int>& id : c.ids) {
            table.Append();
            if (id) table.FieldByName("ID").SetAsInteger(*id);
            table.Post();
        }
        for (int position : c.deleted) {
            table.First();
            table.MoveBy(position);
            table.Delete();
        }
        EXPECT_EQ(table.LargestNumber("id"), c.largest);
        table.Close();
        table.Open();
        EXPECT_EQ(table.LargestNumber("ID"), c.largest);
        EXPECT_THROW(table.LargestNumber("NOPE"), EDatabaseError);
    }
}

// An open table keeps nothing per record in file order: a table of tens of millions of records
// would hold hundreds of megabytes for what its deletions alone tell.
TEST_F(TableTest, AnOpenTableKeepsNoMemoryPerRecord)
{
    constexpr uint32_t kRecords = 1000000;
    const std::string path = dir_.file("big.dbf");
    TDbfFile::Create(path, {{"ID", 'N', 7, 0}}, 4, 1250);
    dbtest::AppendNumberedRecords(path, int(kRecords));
    TTable table;
    table.SetTableName(path);
    const size_t before = HeapInUse();
    table.Open();
    // Counted once the walk over the records has ended: its reading buffer is no record's.
    EXPECT_EQ(table.RecordCount(), int(kRecords));
    const size_t held = HeapInUse() - std::min(HeapInUse(), before);
    EXPECT_LT(held, kRecords) << "bytes held by the open table (a read-ahead of a few hundred kilobytes)";
    table.Last();
    EXPECT_EQ(table.FieldByName("ID").AsInteger(), int(kRecords));
    EXPECT_EQ(table.LargestNumber("ID"), double(kRecords));
}

namespace {

// A dense table of records numbered from 1 (ID N(6), VAL N(4)); the IDs given instead, the
// deleted records and VAL bytes that hold no number where asked.
constexpr uint32_t kWalkRecords = 3000;
constexpr size_t kWalkRecordLength = 11;

std::string WalkTableBytes(const std::map<uint32_t, int>& ids, const std::vector<uint32_t>& deleted,
                           const std::vector<uint32_t>& unreadable, uint32_t count = kWalkRecords)
{
    std::vector<std::string> records;
    for (uint32_t i = 0; i < count; ++i) {
        const auto id = ids.find(i);
        const std::string number = std::to_string(id == ids.end() ? int(i) + 1 : id->second);
        const bool bad = std::find(unreadable.begin(), unreadable.end(), i) != unreadable.end();
        records.push_back(std::string(6 - number.size(), ' ') + number + (bad ? "ab1 " : "  12"));
    }
    std::string bytes = dbtest::ForeignTableBytes(0x03, 0x03, {{"ID", 'N', 6}, {"VAL", 'N', 4}}, records);
    const size_t header = bytes.size() - 1 - count * kWalkRecordLength;
    for (uint32_t i : deleted) bytes[header + i * kWalkRecordLength] = '*';
    return bytes;
}

// The walk's seam for one test: the first records Open reads itself, small runs, and a gate
// the walk's thread waits at before each read until the test opens it. Lives longer than the
// tables walking under it.
class WalkGate {
public:
    WalkGate() { TTable::SetWalkSeam({10 * kWalkRecordLength, 97 * kWalkRecordLength, [this] { Wait(); }}); }
    ~WalkGate()
    {
        Open();
        TTable::SetWalkSeam({});
    }
    WalkGate(const WalkGate&) = delete;
    WalkGate& operator=(const WalkGate&) = delete;
    void Open()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    bool Reached()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return reached_;
    }

private:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        reached_ = true;
        // A walk the test never lets go would hold the test for ever.
        opened_.wait_for(lock, std::chrono::seconds(30), [this] { return open_; });
    }
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    bool reached_ = false;
};

// What a table shows of its records: the file indexes in order (walked as a user walks them),
// the count, the largest ID and the note of unreadable values.
struct WalkResult {
    std::vector<TBookmark> records;
    int count = 0;
    bool largestFound = false;
    std::optional<double> largest;
    std::string note;
    bool operator==(const WalkResult&) const = default;
};

WalkResult Shown(TTable& table)
{
    WalkResult result;
    for (table.First(); !table.Eof(); table.Next()) result.records.push_back(table.GetBookmark());
    result.count = table.RecordCount();
    result.largestFound = table.LargestNumberFound(result.largest);
    result.note = table.UnreadableNote();
    return result;
}

void PrintTo(const WalkResult& r, std::ostream* out)
{
    *out << r.records.size() << " records, count " << r.count << ", largest " << (r.largestFound ? "" : "not ") << "found "
         << (r.largest ? std::to_string(*r.largest) : "none") << ", note \"" << r.note << "\"";
}

}  // namespace

// A large table opens with its first records: the walk that finds the deleted records, the
// largest ID and the unreadable values runs on while the user works, and what the table shows
// meanwhile and at its end is what a walk at open finds. The open read the whole file (a 2 GB
// collection table in 5 s, a 5 GB one in 12-16 s).
TEST_F(TableTest, ALargeTableOpensBeforeItsRecordsAreWalked)
{
    {
        // Larger than the read-ahead of the first record the open shows.
        constexpr uint32_t kRecords = 120000;
        const std::string path = dir_.file("large.dbf");
        qbtest::WriteFileBytes(path, WalkTableBytes({}, {kRecords - 1}, {}, kRecords));
        WalkGate gate;
        TTable table;
        table.SetTableName(path);
        table.LargestNumberField = "ID";
        const long long before = BytesReadSoFar();
        table.Open();
        EXPECT_LT(BytesReadSoFar() - before, static_cast<long long>(kRecords * kWalkRecordLength / 4)) << "the open walked the records";
        EXPECT_EQ(table.FieldByName("ID").AsInteger(), 1);
        gate.Open();
        EXPECT_EQ(table.RecordCount(), int(kRecords) - 1);
    }
    const struct {
        const char* name;
        std::vector<uint32_t> deleted;
        std::vector<uint32_t> unreadable;
        uint32_t largestAt;
    } cases[] = {
        {"deleted at the start", {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, {2, 1500}, 2999},
        {"deleted in the middle, the largest among them", {1200, 1201, 2000}, {5, 1201, 2998}, 1200},
        {"deleted at the end, the largest among them", {2990, 2991, 2992, 2993, 2994, 2995, 2996, 2997, 2998, 2999}, {7, 2995}, 2995},
        {"none deleted, many unreadable", {}, {11, 12, 13, 14, 15, 16, 17}, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.file("walked.dbf");
        qbtest::WriteFileBytes(path, WalkTableBytes({{c.largestAt, 90000}}, c.deleted, c.unreadable));
        WalkResult atOnce;
        {
            TTable table;  // small enough to be walked whole at open
            table.SetTableName(path);
            table.LargestNumberField = "ID";
            table.Open();
            atOnce = Shown(table);
        }
        ASSERT_EQ(atOnce.count, int(kWalkRecords - c.deleted.size()));
        ASSERT_FALSE(atOnce.note.empty());
        WalkGate gate;
        TTable table;
        table.SetTableName(path);
        table.LargestNumberField = "ID";
        table.Open();
        EXPECT_TRUE(table.UnreadableNote().empty());
        EXPECT_EQ(table.GetBookmark(), atOnce.records.front());
        table.Next();
        EXPECT_EQ(table.GetBookmark(), atOnce.records[1]);
        gate.Open();
        table.GotoBookmark(atOnce.records.back());
        EXPECT_EQ(table.RecNo(), atOnce.count);
        EXPECT_EQ(Shown(table), atOnce);
        EXPECT_TRUE(gate.Reached());
    }
}

// A new record takes the ID after the largest even while the walk that finds it runs: the post
// waits for it, and the changes made meanwhile count (a record raised above it, or the record
// that held it deleted, after which the table is walked again).
TEST_F(TableTest, ANewRecordWhileTheWalkRunsTakesTheIdAfterTheLargest)
{
    const struct {
        const char* name;
        std::optional<int> raisedFirst;  // the first record's new ID, set while the walk runs
        bool deleteFirst;
        bool found;
        int newId;
    } cases[] = {
        {"no change meanwhile", std::nullopt, false, true, 90001},
        {"a record raised above the largest", 95000, false, true, 95001},
        {"raised, then deleted", 95000, true, false, 90001},
        {"a record deleted", std::nullopt, true, true, 90001},
    };
    const std::string path = dir_.file("posted.dbf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qbtest::WriteFileBytes(path, WalkTableBytes({{2500, 90000}}, {1, 2800}, {}));
        WalkGate gate;
        TTable table;
        table.SetTableName(path);
        table.LargestNumberField = "ID";
        table.Open();
        if (c.raisedFirst) {
            table.Edit();
            table.FieldByName("ID").SetAsInteger(*c.raisedFirst);
            table.Post();
        }
        if (c.deleteFirst) table.Delete();
        std::thread opener([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate.Open();
        });
        table.Append();
        std::optional<double> largest;
        const bool found = table.LargestNumberFound(largest);
        EXPECT_EQ(found, c.found);
        if (!found) largest = table.LargestNumber("ID");
        table.FieldByName("ID").SetAsInteger(int(*largest) + 1);
        table.Post();
        opener.join();
        EXPECT_EQ(table.FieldByName("ID").AsInteger(), c.newId);
        EXPECT_EQ(table.RecNo(), table.RecordCount());
        EXPECT_EQ(table.RecordCount(), int(kWalkRecords) - 2 - int(c.deleteFirst) + 1);
        EXPECT_TRUE(table.LargestNumberFound(largest));
        EXPECT_EQ(largest, double(c.newId));
        EXPECT_EQ(table.LargestNumber("ID"), double(c.newId));
    }
}

// The walk's end reaches the owner's thread through the post it was given; a table closed or
// walking again by then takes nothing from an older walk.
TEST_F(TableTest, TheWalksEndIsToldOnTheOwnersThread)
{
    const std::string path = dir_.file("told.dbf");
    qbtest::WriteFileBytes(path, WalkTableBytes({}, {}, {2000}));
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    TTable::SetWalkEndPost([&](std::function<void()> take) {
        const std::lock_guard<std::mutex> lock(mutex);
        posted.push_back(std::move(take));
    });
    const auto waitPosted = [&](size_t count) {
        for (int i = 0; i < 3000; ++i) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (posted.size() >= count) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    {
        WalkGate gate;
        TTable table;
        table.SetTableName(path);
        int told = 0;
        table.AfterWalk = [&](TDataSet&) {
            ++told;
            EXPECT_NE(table.UnreadableNote().find("record 2001, field VAL: \"ab1\""), std::string::npos) << table.UnreadableNote();
        };
        table.Open();
        gate.Open();
        waitPosted(1);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_TRUE(table.UnreadableNote().empty()) << "taken over on the walk's own thread";
        posted[0]();
        EXPECT_EQ(told, 1);
        table.Close();  // a second walk, ended by Refresh, and a third, by Close: none is told
        table.Open();
        waitPosted(2);
        table.Refresh();
        waitPosted(3);
        table.Close();
        const std::lock_guard<std::mutex> lock(mutex);
        for (size_t i = 1; i < posted.size(); ++i) posted[i]();
        EXPECT_EQ(told, 1);
    }
    TTable::SetWalkEndPost(nullptr);
}

// A table with more records than a dataset can count is refused at once, before its records are
// walked, naming its size and the bound (a sparse file: its records take no disk).
TEST_F(TableTest, ATableWithMoreRecordsThanTheProgramCountsIsRefusedAtOnce)
{
    const std::string path = dir_.file("huge.dbf");
    TDbfFile::Create(path, {{"C", 'C', 1, 0}}, 4, 1250);
    const uint32_t records = uint32_t(std::numeric_limits<int>::max()) + 1;
    const uint64_t headerLength = std::filesystem::file_size(path) - 1;
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        const char count[4] = {char(records & 0xFF), char((records >> 8) & 0xFF), char((records >> 16) & 0xFF),
                               char(records >> 24)};
        file.seekp(4);
        file.write(count, sizeof count);
    }
    const uint64_t size = headerLength + uint64_t(records) * 2 + 1;
    std::filesystem::resize_file(path, size);
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        TTable table;
        table.SetTableName(path);
        table.ReadOnly = readOnly;
        const long long before = BytesReadSoFar();
        try {
            table.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(std::string(error.what()), "The table " + path + " (" + std::to_string(size) + " bytes) holds 2147483648 "
                                                 "records, more than the 2147483647 records a table can have in this program");
        }
        EXPECT_FALSE(table.Active());
        EXPECT_LT(BytesReadSoFar() - before, 1 << 20) << "its records are not walked";
    }
}

// A sparse table (a file whose holes take no disk and read as zero bytes) opens without reading
// its holes: such records are neither deleted nor hold an ID. The records written among the holes
// are read: the deleted ones leave the order and the largest ID is found. The open read every
// record (2,147,483,647 of them in 9-21 s).
TEST_F(TableTest, ASparseTableOpensWithoutReadingItsHoles)
{
    constexpr uint32_t kRecords = 1u << 26;
    const std::string path = dir_.file("sparse.dbf");
    TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NAME", 'C', 2, 0}}, 4, 1250);
    const uint64_t headerLength = std::filesystem::file_size(path) - 1;
    constexpr uint64_t kLength = 9;
    struct Written {
        uint32_t index;
        const char* bytes;
    };
    const Written written[] = {
        {0, "     5ab"}, {1, "*    99cd"}, {kRecords / 2, "    70ef"}, {kRecords - 2, "    -3gh"}, {kRecords - 1, "*   120ij"},
    };
    std::filesystem::resize_file(path, headerLength + uint64_t(kRecords) * kLength + 1);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        const char count[4] = {char(kRecords & 0xFF), char((kRecords >> 8) & 0xFF), char((kRecords >> 16) & 0xFF),
                               char(kRecords >> 24)};
        file.seekp(4);
        file.write(count, sizeof count);
        for (const Written& w : written) {
            const std::string record = w.bytes[0] == '*' ? std::string(w.bytes) : " " + std::string(w.bytes);
            ASSERT_EQ(record.size(), kLength);
            file.seekp(std::streamoff(headerLength + w.index * kLength));
            file.write(record.data(), std::streamsize(kLength));
        }
    }
    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    ASSERT_LT(uint64_t(info.st_blocks) * 512, uint64_t(info.st_size) / 100) << "the file system made no holes";
    for (const char* largestField : {"ID", ""}) {
        SCOPED_TRACE(largestField);
        TTable table;
        table.SetTableName(path);
        table.LargestNumberField = largestField;
        const long long before = BytesReadSoFar();
        table.Open();
        EXPECT_LT(BytesReadSoFar() - before, 64 << 20) << "the holes were read";
        EXPECT_EQ(table.RecordCount(), int(kRecords) - 2);
        std::optional<double> largest;
        EXPECT_EQ(table.LargestNumberFound(largest), *largestField != 0);
        EXPECT_EQ(largest, *largestField ? std::optional<double>(70.0) : std::nullopt);
        table.Last();
        EXPECT_EQ(table.FieldByName("NAME").AsString(), "gh");
        table.First();
        table.Next();
        EXPECT_TRUE(table.FieldByName("ID").IsNull());
        EXPECT_EQ(table.LargestNumber("ID"), 70.0);
    }
}
