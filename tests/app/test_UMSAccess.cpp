/*
 * Exports a dBASE table through ODBC into a database file and checks the rows, the dialogs and the
 * data source entries that result. Plain tests cover column definitions and settings; the others
 * use a fixture that writes a settings file, a template database and a source table of three
 * people. Export takes the answers for the choice dialogs, while prompts and messages are answered
 * from ui_, so those have to be queued beforehand in the order they come. Results are read back
 * through a separate connection, with SQLite as the database behind the Access names.
 */
#include <gtest/gtest.h>

#include <QProgressBar>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/FInfo.h"
#include "app/UMSAccess.h"
#include "app/support_Dialogs.h"
#include "platform/core/DateTime.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfFile.h"
#include "platform/db/Odbc.h"
#include "platform/db/Table.h"
#include "platform/ui/ProgressWindow.h"
#include "support/FileLimits.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support_OdbcTools.h"

namespace {

namespace fs = std::filesystem;
using qbtest::kCancelChoice;

TEST(AccessColumns, EachSourceTypeGetsItsColumnAndCopyKind)
{
    struct Case {
        const char* name;
        TFieldType type;
        int size;
        const char* column;
        int kind;
    };
    // Size reaches the column only for text: AGE has size 2 and still becomes a plain float. BCD,
    // graphic and blob fields get an empty definition, and so does a field called id, because the
    // export adds an ID column of its own.
    const Case cases[] = {
        {"NAME", ftString, 20, "[NAME] text(20)", ekText},       {"RAW", ftBytes, 8, "[RAW] text(8)", ekText},
        {"VRAW", ftVarBytes, 9, "[VRAW] text(9)", ekText},       {"CODE", ftFixedChar, 3, "[CODE] text(3)", ekText},
        {"WIDE", ftWideString, 40, "[WIDE] text(40)", ekText},   {"SMALL", ftSmallint, 0, "[SMALL] SMALLINT", ekInteger},
        {"COUNT", ftInteger, 0, "[COUNT] INTEGER", ekInteger},   {"W", ftWord, 0, "[W] INTEGER", ekInteger},
        {"AUTO", ftAutoInc, 0, "[AUTO] INTEGER", ekInteger},     {"BIG", ftLargeint, 0, "[BIG] INTEGER", ekInteger},
        {"OK", ftBoolean, 0, "[OK] SMALLINT", ekBoolean},        {"AGE", ftFloat, 2, "[AGE] float", ekFloat},
        {"PRICE", ftCurrency, 0, "[PRICE] MONEY", ekFloat},      {"BORN", ftDate, 0, "[BORN] DATETIME", ekDateTime},
        {"AT", ftTime, 0, "[AT] DATETIME", ekDateTime},          {"WHEN", ftDateTime, 0, "[WHEN] DATETIME", ekDateTime},
        {"NOTE", ftMemo, 0, "[NOTE] MEMO", ekText},              {"RTF", ftFmtMemo, 0, "[RTF] MEMO", ekText},
        {"SUM", ftBCD, 4, "", ekNone},                           {"PIC", ftGraphic, 0, "", ekNone},
        {"DATA", ftBlob, 0, "", ekNone},                         {"id", ftInteger, 0, "", ekNone},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a call that leaves kind alone is noticed even
        // where ekNone is due.
        int kind = 99;
        EXPECT_EQ(AccessColumnDefinition(c.name, c.type, c.size, kind), c.column) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
}

TEST(AccessColumns, CreateTableTextOfASourceTable)
{
    std::vector<std::string> columns;
    int kind = 0;
    // The first element is spelled out as a tuple to give the list its type; the rest are
    // converted to it. ID and SUM yield empty definitions and drop out, so four of the six fields
    // remain.
    for (const auto& [name, type, size] : {std::tuple{"ID", ftInteger, 0}, {"NAME", ftString, 20}, {"AGE", ftFloat, 2},
                                           {"BORN", ftDate, 0}, {"NOTE", ftMemo, 0}, {"SUM", ftBCD, 4}})
        if (const std::string column = AccessColumnDefinition(name, type, size, kind); !column.empty())
            columns.push_back(column);
    // The ID column comes from AccessCreateTableText itself, so it appears once here and is there
    // even for an empty column list.
    EXPECT_EQ(AccessCreateTableText("People", columns),
              "create table People\r\n([ID] integer,\r\n[NAME] text(20),\r\n[AGE] float,\r\n[BORN] DATETIME,\r\n"
              "[NOTE] MEMO\r\n);");
    EXPECT_EQ(AccessCreateTableText("Empty", {}), "create table Empty\r\n([ID] integer\r\n);");
}

TEST(AccessSettings, RootsDriversAndSettingLines)
{
    odbctest::ResetOdbcFiles();
    struct RootCase {
        const char* name;
        HKEY root;
        std::string ini;
    };
    // Names are matched with their letter case, so hkey_current_user gives 0 like an unknown name,
    // and root 0 has no ini file. Both user roots share one file.
    const RootCase roots[] = {{"HKEY_CURRENT_USER", HKEY_CURRENT_USER, odbctest::UserOdbcIni()},
                              {"HKEY_USERS", HKEY_USERS, odbctest::UserOdbcIni()},
                              {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, odbctest::SystemOdbcIni()},
                              {"hkey_current_user", 0, ""},
                              {"", 0, ""}};
    for (const RootCase& c : roots) {
        EXPECT_EQ(RegistryRootFromName(c.name), c.root) << c.name;
        EXPECT_EQ(OdbcIniOfRoot(c.root), c.ini) << c.name;
    }
    EXPECT_EQ(OdbcDriverPath("/opt/odbc/libaccess.so"), "/opt/odbc/libaccess.so");
    EXPECT_EQ(OdbcDriverPath(odbctest::kSqliteDriver), odbctest::kSqliteDriver) << "a driver the manager knows";
    EXPECT_EQ(OdbcDriverPath("libsqlite3odbc.so"), odbctest::SqliteDriverLibrary());

    qbtest::TempDir dir;
    // Blanks around name and value are cut, UID= is kept with an empty value, and the second = of
    // the aodbc line belongs to its value.
    qbtest::WriteFileBytes(dir.file("s.ini"), "[ODBC]\r\n Driver = lib.so \r\nno value line\r\nUID=\r\naodbc=Name=x\r\n");
    const TStringList settings = ReadOdbcSettings(dir.file("s.ini"));
    EXPECT_EQ(settings.Values("DRIVER"), "lib.so");
    EXPECT_EQ(settings.Values("AODBC"), "Name=x");
    // Index 1 shows what was dropped: the section line and the line without = are not stored, so
    // Driver is entry 0 and UID entry 1.
    EXPECT_EQ(settings.IndexOfName("uid"), 1);
}

// A source table of the table window: three people; their IDs are not copied.
std::string WriteSource(const std::string& path)
{
    TTable table;
    table.SetTableName(path);
    table.FieldDefs().Add("ID", ftInteger).Precision = 6;
    table.FieldDefs().Add("NAME", ftString, 20);
    table.FieldDefs().Add("AGE", ftFloat, 2).Precision = 6;
    table.FieldDefs().Add("BORN", ftDate);
    table.FieldDefs().Add("OK", ftBoolean);
    table.FieldDefs().Add("NOTE", ftMemo);
    table.CreateTable();
    table.Open();
    const struct {
        const char* name;
        double age;
        TDateTime born;
        bool ok;
        const char* note;
    } rows[] = {{"Anna", 24.5, EncodeDate(2000, 2, 29), true, "likes\r\ncats"},
                {"Bohumil Říha", 61.25, EncodeDate(1963, 7, 1), false, ""},
                {"", 0, 0, false, ""}};
    // The records get the IDs 20, 30 and 40. The export numbers its rows 1, 2 and 3, so copied IDs
    // would show up at once.
    int id = 10;
    for (const auto& row : rows) {
        table.Append();
        table.FieldByName("ID").SetAsInteger(id += 10);
        // The third person has no name, so everything but ID stays unset in that record; it shows
        // how empty fields are exported.
        if (*row.name) {
            table.FieldByName("NAME").SetAsString(row.name);
            table.FieldByName("AGE").SetAsFloat(row.age);
            table.FieldByName("BORN").SetAsDateTime(row.born);
            table.FieldByName("OK").SetAsBoolean(row.ok);
        }
        if (*row.note) table.FieldByName("NOTE").SetAsString(row.note);
        table.Post();
    }
    return path;
}

// Each entry has the form Rows() prints: name, age, birth date, OK as 1 or 0, note. The third
// matches no real row; a test puts its own text there or leaves that row out.
const std::vector<std::string> kExported = {"Anna|24.5|2000-02-29|1|likes\r\ncats", "Bohumil Říha|61.25|1963-07-01|0|",
                                            "|||X|"};

class AccessExportTest : public testing::Test {
protected:
    AccessExportTest() : scope_(ui_)
    {
        odbctest::ResetOdbcFiles();
        CommonDirectory = dir_.path().string() + "/";
        WriteSettings("HKEY_CURRENT_USER", "");
        MakeTemplate();
        source_.SetTableName(WriteSource(dir_.file("people.dbf")));
        source_.Open();
        database_.SetDatabaseName("dbAccess");
        database_.DriverName = "Microsoft Access Driver (*.mdb)";
    }
    ~AccessExportTest() override
    {
        EXPECT_EQ(ui_.Pending(), 0) << "a scripted answer was not asked for";
        EXPECT_TRUE(ui_.Failures().empty()) << ui_.Failures().front();
        CommonDirectory.clear();
    }

    void WriteSettings(const std::string& regKey, const std::string& dbq, const std::string& driver = "libsqlite3odbc.so")
    {
        qbtest::WriteFileBytes(dir_.file("MSAccessODBC.ini"),
                               "[ODBC]\r\nRegKey=" + regKey + "\r\nDBQ=" + dbq + "\r\nDriver=" + driver +
                                   "\r\nDriverId=25\r\nFIL=MS Access;\r\nSafeTransactions=0\r\nUID=\r\n"
                                   "ImplicitCommitSync=\r\nMaxBufferSize=2048\r\nPageTimeout=5\r\nThreads=3\r\n"
                                   "UserCommitSync=Yes\r\nAODBC=" + odbctest::kSqliteDriver + "\r\n");
    }

    // The empty database the export copies: a SQLite file with one table of its own.
    void MakeTemplate()
    {
        odbctest::AddSqliteDataSource("TemplateMaker", dir_.file("NewEmptyDB.mdb"));
        // The temporary connection ends with this statement, before an export copies the file.
        // Marker comes first in the table list, so <New table> is choice 1 in a fresh copy.
        TOdbcConnection("TemplateMaker").Execute("CREATE TABLE Marker (A INTEGER)");
    }

    // Runs the export answering the choice dialogs; returns what the choice dialogs showed.
    std::vector<qbtest::ShownChoiceDialog> Export(std::vector<int> choices)
    {
        // Shared with the dialog hook, which fills the list while the export runs. Choices are
        // used in the order of the dialogs: first the table list, then the process list for a
        // table that exists.
        auto shown = std::make_shared<std::vector<qbtest::ShownChoiceDialog>>();
        qbtest::AnswerChoiceDialogs(std::move(choices), shown);
        ExportToMSAccess(source_, file_, database_, &progress_, nullptr);
        return *shown;
    }

    std::vector<std::string> Rows(const std::string& sql)
    {
        odbctest::AddSqliteDataSource("Reader", file_);
        TOdbcConnection connection("Reader");
        std::vector<std::string> rows;
        for (const auto& row : connection.Select(sql).Rows) {
            std::string line;
            for (const Variant& value : row) {
                // Comparing addresses finds the first value, which gets no bar before it. A null
                // matches none of the types below and adds nothing, so a row of five nulls prints
                // as ||||.
                line += &value == &row.front() ? "" : "|";
                if (value.Type() == TVarType::String) line += value.StringValue();
                if (value.Type() == TVarType::Integer) line += std::to_string(value.IntegerValue());
                if (value.Type() == TVarType::Float) line += FormatFloat("0.##", value.FloatValue());
                if (value.Type() == TVarType::Date) line += FormatDateTime("yyyy-mm-dd", value.FloatValue());
            }
            rows.push_back(line);
        }
        return rows;
    }
    std::vector<std::string> People() { return Rows("SELECT NAME, AGE, BORN, OK, NOTE FROM People ORDER BY ID"); }
    std::vector<std::string> Ids() { return Rows("SELECT ID FROM People ORDER BY ID"); }

    void ExpectSuccess() { ui_.Push(TUiAnswer::Press(mrOk)); }
    std::string LastMessage() const { return ui_.Log().empty() ? "" : ui_.Log().back().Text; }

    // Creates People through the export.
    void ExportNewTable()
    {
        // The name prompt comes before the closing message, and the answers are queued in that
        // order. Choice 1 is <New table> only while the file holds nothing but Marker, so this
        // suits the first export to a file.
        ui_.Push(TUiAnswer::Input("People"));
        ExpectSuccess();
        Export({1});
    }

    // The order of these members counts: scope_ is built from ui_, and file_ takes its path from
    // dir_. The source table stands after dir_, so it is destroyed before the folder is.
    TScriptedUiServices ui_;
    TScopedUiServices scope_;
    qbtest::TempDir dir_;
    TTable source_;
    TDatabase database_;
    QProgressBar progress_;
    std::string file_ = dir_.file("export.mdb");
};

// The driver manager keeps the driver of a data source for the life of the process once it has
// looked for it, so a child process tries the export.
TEST_F(AccessExportTest, AMissingDriverStopsTheExportWithItsName)
{
    WriteSettings("HKEY_CURRENT_USER", "", "/var/nowhere/libaccessodbc.so");
    // Exit code 0 means that the database error came and the connection was closed, 2 that it
    // stayed open, 1 that no error came.
    EXPECT_EXIT(
        {
            try {
                Export({});
            } catch (const EDatabaseError& error) {
                std::fputs(error.what(), stderr);
                // _Exit ends the child without destructors or exit handlers, so the fixture's
                // checks and clean-up run only in the parent.
                std::_Exit(database_.Connected() ? 2 : 0);
            }
            std::_Exit(1);
        },
        testing::ExitedWithCode(0), "the driver library /var/nowhere/libaccessodbc.so does not exist");
}

TEST_F(AccessExportTest, NewFileNewTableAndTheDataSourceEntries)
{
    ui_.Push(TUiAnswer::Input("People"));
    ExpectSuccess();
    const auto shown = Export({1});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Export to mdb");
    EXPECT_EQ(shown[0].group, "Table");
    EXPECT_EQ(shown[0].items, (std::vector<std::string>{"Marker", "<New table>"})) << "the template was copied";
    EXPECT_EQ(shown[0].preselected, 1);
    EXPECT_EQ(ui_.Log()[0].Caption, "Export to mdb");
    EXPECT_EQ(ui_.Log()[0].Text, "New table name");
    EXPECT_EQ(ui_.Log()[0].Default, "NewTable");
    EXPECT_EQ(LastMessage(), "MS Access table was exported successfully.");
    EXPECT_EQ(ui_.Log().back().MsgType, TMsgDlgType::mtInformation);

    EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2", "3"}));
    auto expected = kExported;
    expected[2] = "||||";  // empty source values leave the columns empty
    EXPECT_EQ(People(), expected);
    EXPECT_EQ(progress_.value(), 75);  // 3 of 3 records against the record count + 1
    EXPECT_FALSE(database_.Connected());

    const std::string file = fs::absolute(file_).string();
    const TOdbcIniFile ini(odbctest::UserOdbcIni());
    const std::pair<const char*, std::string> values[] = {
        {"DBQ", file}, {"Database", file}, {"Driver", odbctest::SqliteDriverLibrary()}, {"DriverId", "25"},
        {"FIL", "MS Access;"}, {"SafeTransactions", "0"}, {"UID", ""}, {"ImplicitCommitSync", ""},
        {"MaxBufferSize", "2048"}, {"PageTimeout", "5"}, {"Threads", "3"}, {"UserCommitSync", "Yes"}};
    for (const auto& [key, value] : values) {
        std::string stored;
        // The return value tells whether the key exists, which separates an empty setting such as
        // UID from a missing one.
        EXPECT_TRUE(ini.ReadString(kAccessDataSource, key, stored)) << key;
        EXPECT_EQ(stored, value) << key;
    }
    std::string driver;
    EXPECT_TRUE(ini.ReadString("ODBC Data Sources", kAccessDataSource, driver));
    EXPECT_EQ(driver, odbctest::kSqliteDriver);
    // RegKey is HKEY_CURRENT_USER, so the entries belong in the user's ini file alone.
    EXPECT_FALSE(TOdbcIniFile(odbctest::SystemOdbcIni()).SectionExists(kAccessDataSource));

    TStringList params;
    Session().GetAliasParams(kAccessDataSource, params);
    EXPECT_EQ(Session().GetAliasDriverName(kAccessDataSource), odbctest::kSqliteDriver);
    EXPECT_EQ(params.Values("ODBC DSN"), kAccessDataSource);
    EXPECT_EQ(params[0], "DATABASE NAME=");
    EXPECT_EQ(params[15], "BLOBS TO CACHE=64");
}

TEST_F(AccessExportTest, AppendNumbersAfterTheLargestIdAndRewriteStartsAgain)
{
    ExportNewTable();
    Rows("SELECT 1");  // the reader data source
    {
        odbctest::AddSqliteDataSource("Editor", file_);
        TOdbcConnection("Editor").Execute("DELETE FROM People WHERE ID = 2");  // 2 rows left, largest ID 3
    }
    ExpectSuccess();
    const auto shown = Export({1, 1});  // People, "Append data"
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].items, (std::vector<std::string>{"Marker", "People", "<New table>"}));
    EXPECT_EQ(shown[1].caption, "Table People exists");
    EXPECT_EQ(shown[1].group, "Select process");
    EXPECT_EQ(shown[1].items, (std::vector<std::string>{"Re-write data", "Append data", "Change table name"}));
    EXPECT_EQ(shown[1].preselected, 0);
    // Numbering by row count would start at 2 + 1 = 3 and collide with the ID that is left; going
    // on from the largest ID gives 4, 5 and 6.
    EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "3", "4", "5", "6"}));
    const auto rows = People();
    // The rows are now Anna, the empty person and the three appended ones. Skipping two and
    // dropping the last leaves Anna and Bohumil, compared with kExported without its third entry.
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 2, rows.end() - 1),
              std::vector<std::string>(kExported.begin(), kExported.end() - 1));

    ExpectSuccess();
    Export({1, 0});  // People, "Re-write data"
    EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(AccessExportTest, CancelledChoicesChangeNothing)
{
    ExportNewTable();
    const auto before = People();
    struct Case {
        const char* what;
        std::vector<int> choices;
        std::vector<TUiAnswer> answers;
        std::string message;
        size_t dialogs;
    };
    // Choices are positions in the dialogs: in the table list 1 is People and 2 is <New table>,
    // while 2 in the process list is "Change table name", which brings the table list up again.
    // That makes three dialogs in the last case.
    const Case cases[] = {
        {"table list closed", {kCancelChoice}, {}, "", 1},
        {"new table name cancelled", {2}, {TUiAnswer::Cancel(TUiCallKind::Input)}, "New table name", 1},
        {"process closed", {1, kCancelChoice}, {TUiAnswer::Press(mrOk)}, "Export cancelled.", 2},
        {"another name, then closed", {1, 2, kCancelChoice}, {}, "", 3},
    };
    for (const Case& c : cases) {
        for (const TUiAnswer& answer : c.answers) ui_.Push(answer);
        // The log keeps the entries of earlier cases, so only growth from here on counts.
        // Cancelling the name prompt logs the prompt itself, hence the expected text "New table
        // name".
        const size_t logged = ui_.Log().size();
        const auto shown = Export(c.choices);
        EXPECT_EQ(shown.size(), c.dialogs) << c.what;
        EXPECT_EQ(shown.front().items, (std::vector<std::string>{"Marker", "People", "<New table>"})) << c.what;
        EXPECT_EQ(ui_.Log().size() > logged ? ui_.Log().back().Text : "", c.message) << c.what;
        EXPECT_EQ(People(), before) << c.what;
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), std::vector<std::string>{"2"})
            << c.what;
    }
}

// The export runs under a progress window; cancelled there, it leaves the file as it was: a
// file it made goes again, and a table it rewrote, appended to or added is taken back.
TEST_F(AccessExportTest, CancelledExportLeavesTheFileAsItWas)
{
    // With both values 0 the progress window appears at once, even for three records, so there is
    // something to cancel. The object is reset for the normal export between the cancelled ones.
    std::optional<TProgressTiming> immediate(std::in_place, 0, 0);
    ui_.Push(TUiAnswer::Input("People"));
    qbtest::CancelProgressWindowWhenShown();
    Export({1});
    EXPECT_FALSE(fs::exists(file_)) << "the new file stayed";

    immediate.reset();
    ExportNewTable();
    immediate.emplace(0, 0);
    // The whole file is kept, not just the rows: what a cancelled export takes back must leave it
    // the same byte for byte.
    const std::string before = qbtest::ReadFileBytes(file_);
    const auto people = People();
    const struct {
        const char* what;
        std::vector<int> choices;
        bool newTable;
    } cases[] = {
        {"rewrite", {1, 0}, false},
        {"append", {1, 1}, false},
        {"new table", {2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.newTable) ui_.Push(TUiAnswer::Input("Other"));
        qbtest::CancelProgressWindowWhenShown();
        const size_t logged = ui_.Log().size();
        Export(c.choices);
        // A new table asks for its name, which is one log entry; rewriting and appending ask
        // nothing through ui_.
        EXPECT_EQ(ui_.Log().size(), logged + (c.newTable ? 1 : 0)) << "a cancelled export tells nothing";
        // Compared inside EXPECT_TRUE so that a failure does not print two whole database files.
        EXPECT_TRUE(qbtest::ReadFileBytes(file_) == before);
    }
    EXPECT_EQ(People(), people);
}

// A source record whose memo pointer lies past the end of its memo file stops the export with
// the table's message, and the file it made goes again.
TEST_F(AccessExportTest, ADamagedMemoStopsTheExportWithItsMessage)
{
    // The table is closed while its file is changed underneath it, and the inner block ends the
    // TDbfFile before the table is opened again.
    source_.Close();
    {
        TDbfFile file(source_.FilePath(), false);
        std::string record(file.RecordLength(), ' ');
        file.ReadRecord(0, record.data());
        // Field 5 is NOTE, counting from ID as 0. Its memo pointer is ten characters of
        // right-aligned digits, here eight blanks and 99. The memo file holds one short note, so
        // block 99 lies past its end; record 0 is reported as record 1.
        std::memcpy(record.data() + file.Fields()[5].Offset, "        99", 10);
        file.WriteRecord(0, record.data());
    }
    source_.Open();
    ui_.Push(TUiAnswer::Input("People"));
    std::string message;
    try {
        Export({1});
    } catch (const EDatabaseError& error) {
        message = error.what();
    }
    EXPECT_NE(message.find("memo block 99 of record 1, field NOTE lies outside the file"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(AccessExportTest, TheChosenFileWinsOverADbqSetting)
{
    // The local machine root sends the entries to the system ini file. The DBQ line names another
    // file, which must neither reach the data source nor be created.
    WriteSettings("HKEY_LOCAL_MACHINE", dir_.file("elsewhere.mdb"));
    ExportNewTable();
    std::string dbq;
    EXPECT_TRUE(TOdbcIniFile(odbctest::SystemOdbcIni()).ReadString(kAccessDataSource, "DBQ", dbq));
    EXPECT_EQ(dbq, fs::absolute(file_).string());
    EXPECT_FALSE(fs::exists(dir_.file("elsewhere.mdb")));
    EXPECT_EQ(People().size(), 3u);
}

// Table names are typed by the user: blanks, quotes and semicolons stay part of the name.
TEST_F(AccessExportTest, ATableNameOfAnyTextIsCreatedAppendedAndRewritten)
{
    // Registered here because QuoteName below needs a connection to Reader before Rows has set it
    // up.
    odbctest::AddSqliteDataSource("Reader", file_);
    for (const std::string name : {"Plot Data", "Plot \"B\"", "Plot;Data", "Plot]x"}) {
        // Each name starts from a fresh template copy, so choice 1 is <New table> in the first
        // export and the table itself in the two that follow.
        fs::remove(file_);
        ui_.Push(TUiAnswer::Input(name));
        ExpectSuccess();
        Export({1});  // <New table>
        EXPECT_EQ(LastMessage(), "MS Access table was exported successfully.") << name;
        const std::string quoted = TOdbcConnection("Reader").QuoteName(name);
        EXPECT_EQ(Rows("SELECT ID FROM " + quoted + " ORDER BY ID"), (std::vector<std::string>{"1", "2", "3"})) << name;

        ExpectSuccess();
        Export({1, 1});  // the table, "Append data"
        // Count and largest ID are read together: three rows plus three appended give 6|6, and the
        // rewrite below brings both back to 3|3.
        EXPECT_EQ(Rows("SELECT COUNT(*), MAX(ID) FROM " + quoted), std::vector<std::string>{"6|6"}) << name;

        ExpectSuccess();
        Export({1, 0});  // the table, "Re-write data"
        EXPECT_EQ(Rows("SELECT COUNT(*), MAX(ID) FROM " + quoted), std::vector<std::string>{"3|3"}) << name;
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), std::vector<std::string>{"2"}) << name;
    }
}

TEST_F(AccessExportTest, ProblemsOfTheSetUpAreReported)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string message;
        TMsgDlgType type;
    };
    // The cases run in this order and build on each other. The second writes the settings file
    // that the first removed. The third keeps the unknown root yet expects the copy error, so the
    // template is copied before the registry is opened. It removes file_ too, because an existing
    // file needs no template.
    const Case cases[] = {
        {"no settings", [&] { fs::remove(dir_.file("MSAccessODBC.ini")); },
         "File " + dir_.file("MSAccessODBC.ini") + " with ODBC settings does not exist!", TMsgDlgType::mtError},
        {"unknown root", [&] { WriteSettings("HKEY_CLASSES_ROOT", ""); }, "Open registry error: \\SOFTWARE\\ODBC\\ODBC.INI",
         TMsgDlgType::mtInformation},
        {"no template", [&] { fs::remove(dir_.file("NewEmptyDB.mdb")), fs::remove(file_); }, "Cannot copy/create file " + file_,
         TMsgDlgType::mtWarning},
    };
    for (const Case& c : cases) {
        c.arrange();
        ui_.Push(TUiAnswer::Press(mrOk));
        Export({});
        ASSERT_FALSE(ui_.Log().empty()) << c.what;
        EXPECT_EQ(ui_.Log().back().Text, c.message) << c.what;
        EXPECT_EQ(ui_.Log().back().MsgType, c.type) << c.what;
        EXPECT_FALSE(database_.Connected()) << c.what;
    }
}

// A template copy cut short (a full disk) leaves no file: a half-copied template would pass for
// an existing database at the next export.
TEST_F(AccessExportTest, ATemplateCopyCutShortLeavesNoFile)
{
    const auto size = fs::file_size(dir_.file("NewEmptyDB.mdb"));
    ui_.Push(TUiAnswer::Press(mrOk));
    {
        // Half the template's size stops the copy midway. The limit ends with this block, so the
        // export after it can write a full file.
        const qbtest::FileSizeLimit limit(size / 2);
        Export({});
    }
    EXPECT_EQ(LastMessage(), "Cannot copy/create file " + file_);
    EXPECT_FALSE(fs::exists(file_));
    // This export picks choice 1 as in a fresh file, which works only if a new, whole template
    // copy is made.
    ExportNewTable();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
