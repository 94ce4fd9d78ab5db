/*
 * Exports a small source table to an MS SQL server in tests, with a SQLite ODBC driver in the
 * server's place. The fixture writes the settings file and the source table, runs the copy with
 * prepared answers and reads the result back over a connection of its own. Answers travel two
 * ways: choice lists take theirs by index from the list given to Copy, while input and message
 * boxes take theirs from the queue in ui_. Both have to be in place before the copy starts, and
 * the fixture's destructor fails a test that leaves a queued answer unused.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/FInfo.h"
#include "app/UMSSql.h"
#include "app/support_Dialogs.h"
#include "platform/core/DateTime.h"
#include "platform/db/Database.h"
#include "platform/db/Odbc.h"
#include "platform/db/Table.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support_OdbcTools.h"

namespace {

namespace fs = std::filesystem;
using qbtest::kAddChoice;
using qbtest::kCancelChoice;
using Shown = std::vector<qbtest::ShownChoiceDialog>;

TEST(MSSqlTables, OnlyTablesOfTheDboSchemaAreOffered)
{
    TStringList names;
    // Names with the dbo prefix lose it and a name without a schema passes as it is; sys.T2 and
    // guest.T3 are dropped.
    for (const char* name : {"dbo.T1", "sys.T2", "dbo.Long Name", "Plain", "guest.T3"}) names.Add(name);
    TStringList offered;
    FilterMSSqlTableNames(names, offered);
    // Joined into one text so that a single comparison covers both contents and order. The blank
    // in Long Name is what puts it in quotes.
    offered.Delimiter = ';';
    offered.QuoteChar = '"';
    EXPECT_EQ(offered.DelimitedText(), "T1;\"Long Name\";Plain");
}

TEST(MSSqlSettings, RegistryRootsAndDataSourceValues)
{
    // The last pair shows the fallback: a name that is not known gives HKEY_LOCAL_MACHINE, not an
    // error.
    const std::pair<const char*, HKEY> roots[] = {{"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                                                  {"HKEY_USERS", HKEY_USERS},
                                                  {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                                                  {"anything", HKEY_LOCAL_MACHINE}};
    for (const auto& [name, root] : roots) EXPECT_EQ(MSSqlRegistryRoot(name), root) << name;

    qbtest::TempDir dir;
    qbtest::WriteFileBytes(dir.file("odbc.ini"), "[Src]\nServer = HOST\n");
    TOdbcIniFile ini(dir.file("odbc.ini"));
    struct Case {
        bool writable;
        const char* name;
        const char* value;
        bool answer;
        const char* stored;
    };
    // The cases share one file and run in order. The three read-only ones come first and must
    // still find HOST; the writable ones then change it for good, so moving them up would break
    // the expectations above them.
    const Case cases[] = {{false, "Server", "host", true, "HOST"},  // equal but for case: nothing written
                          {false, "Server", "other", false, "HOST"},
                          {false, "Database", "db", false, ""},
                          {true, "Server", "other", true, "other"},
                          {true, "Database", "db", true, "db"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CheckOrWriteRegistryString(ini, c.writable, "Src", c.name, c.value), c.answer) << c.name << c.value;
        // Read back after each case, because the answer alone does not show whether a read-only
        // call wrote something. A missing key is expected as an empty text.
        std::string stored;
        ini.ReadString("Src", c.name, stored);
        EXPECT_EQ(stored, c.stored) << c.name << c.value;
    }
}

// Gives every test its own folder, settings file, server database and three source records. Tests
// differ in the answers they queue and in what they find on the server afterwards.
class MSSqlCopyTest : public testing::Test {
protected:
    MSSqlCopyTest() : scope_(ui_)
    {
        odbctest::ResetOdbcFiles();
        setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);  // the user's own settings copies
        fs::create_directories(dir_.file("common"));
        // Set before WriteSettings, which builds its path from it. File names are appended
        // directly, so the closing slash has to be there.
        CommonDirectory = dir_.file("common") + "/";
        WriteSettings("local", database_);
        WriteSource();
    }
    // Checks what must hold after every test, whatever it was about: no database left open, no
    // queued answer left over, no failure noted by the scripted services.
    ~MSSqlCopyTest() override
    {
        EXPECT_EQ(MSSqlDatabase(), nullptr) << "every copy closes the database";
        EXPECT_EQ(ui_.Pending(), 0) << "a scripted answer was not asked for";
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(ui_.Failures().empty()) << ui_.Failures().front();
        // CommonDirectory is program-wide; a later test must not be sent to this test's folder.
        CommonDirectory.clear();
    }

    // Rewrites the whole file, so a test can call it again to replace the constructor's settings.
    // A server or database that begins with a question mark makes the opening ask the user; regKey
    // decides whose data source entries are written.
    void WriteSettings(const std::string& server, const std::string& database, const std::string& regKey = "HKEY_CURRENT_USER")
    {
        qbtest::WriteFileBytes(CommonDirectory + "MSSqlODBC.ini",
                               "[MSSQL]\r\nODBCname=QbSql\r\nServer=" + server + "\r\nDatabase=" + database +
                                   "\r\nRegKey=" + regKey + "\r\nDriver=libsqlite3odbc.so\r\nTrusted_Connection=Yes\r\n"
                                   "ODBCdriver=" + odbctest::kSqliteDriver + "\r\n");
    }

    // Leaves source_ open, as Copy hands it straight to the export. The rows hold a leap day, a
    // date before 1970 and letters outside ASCII, which a careless conversion would damage.
    void WriteSource()
    {
        source_.SetTableName(dir_.file("people.dbf"));
        source_.FieldDefs().Add("ID", ftInteger).Precision = 6;
        source_.FieldDefs().Add("NAME", ftString, 20);
        source_.FieldDefs().Add("BORN", ftDate);
        source_.CreateTable();
        source_.Open();
        const std::pair<const char*, TDateTime> rows[] = {
            {"Anna", EncodeDate(2000, 2, 29)}, {"Bohumil Říha", EncodeDate(1963, 7, 1)}, {"Cyril", EncodeDate(1990, 1, 1)}};
        int id = 0;
        for (const auto& [name, born] : rows) {
            source_.Append();
            // Gives the IDs 10, 20 and 30, on which kCopied and the CHECK constraint in
            // DroppedRowsAreReportedAsAFailure rely.
            source_.FieldByName("ID").SetAsInteger(id += 10);
            source_.FieldByName("NAME").SetAsString(name);
            source_.FieldByName("BORN").SetAsDateTime(born);
            source_.Post();
        }
    }

    // Runs one export. Each choice answers one choice dialog, in the order they appear: an index
    // from zero, kAddChoice or kCancelChoice. The result tells what those dialogs showed. Answers
    // for input and message boxes must already be pushed to ui_.
    Shown Copy(std::vector<int> choices)
    {
        // Shared with the installed answering hook, which records each dialog here while the copy
        // runs.
        auto shown = std::make_shared<Shown>();
        qbtest::AnswerChoiceDialogs(std::move(choices), shown);
        CopyToMSSqlServer(source_, nullptr);
        return *shown;
    }

    // Opened at the first use and then kept. It has a data source name of its own, so reading the
    // results does not touch the QbSql entries that the copy writes and the tests examine. Both
    // names lead to the same database file.
    TOdbcConnection& Server()
    {
        if (!server_) {
            odbctest::AddSqliteDataSource("QbSqlReader", database_);
            server_ = std::make_unique<TOdbcConnection>("QbSqlReader");
        }
        return *server_;
    }
    // Turns each row into one line with bars between the values, so that 10, Anna and a date
    // become "10|Anna|2000-02-29". A null or a value of another type adds nothing between its
    // bars.
    std::vector<std::string> Rows(const std::string& sql)
    {
        std::vector<std::string> rows;
        for (const auto& row : Server().Select(sql).Rows) {
            std::string line;
            for (const Variant& value : row) {
                // Comparing addresses finds the first column even when a later one holds an equal
                // value.
                line += &value == &row.front() ? "" : "|";
                if (value.Type() == TVarType::String) line += value.StringValue();
                // The second term is multiplied by false for an integer, so only the integer value
                // counts there. A float adds its value with the fraction cut off.
                if (value.Type() == TVarType::Integer || value.Type() == TVarType::Float)
                    line += std::to_string(value.IntegerValue() + (long long)value.FloatValue() * (value.Type() == TVarType::Float));
                if (value.Type() == TVarType::Date) line += FormatDateTime("yyyy-mm-dd", value.FloatValue());
            }
            rows.push_back(line);
        }
        return rows;
    }
    // Gives an empty text when nothing was shown. Input boxes are logged too, so this is the text
    // of the latest box of either kind.
    std::string LastMessage() const { return ui_.Log().empty() ? "" : ui_.Log().back().Text; }

    // The first copy: the user adds the new table's name to the list.
    void CopyToNewTable(const std::string& name)
    {
        // Pushed in the order the boxes appear: first the name of the table, then OK for the
        // closing message.
        ui_.Push(TUiAnswer::Input(name));
        ui_.Push(TUiAnswer::Press(mrOk));
        Copy({kAddChoice});
    }

    // The order of the members matters. scope_ takes ui_, and database_ is built from dir_, so
    // each follows what it needs. server_ stands last and is destroyed first, which closes the
    // connection while dir_ still exists.
    TScriptedUiServices ui_;
    TScopedUiServices scope_;
    qbtest::TempDir dir_;
    std::string database_ = dir_.file("server.sqlite");
    TTable source_;
    std::unique_ptr<TOdbcConnection> server_;
};

// The three source records as Rows gives them by ID. It serves both for a finished copy and for a
// table that must have stayed unchanged.
const std::vector<std::string> kCopied = {"10|Anna|2000-02-29", "20|Bohumil Říha|1963-07-01", "30|Cyril|1990-01-01"};

// Three copies into one table, each building on the one before: a new table with 3 records, an
// append that makes 6, and a replacing copy that brings it back to 3.
TEST_F(MSSqlCopyTest, NewTableThenAppendWithANewIndex)
{
    CopyToNewTable("People");
    EXPECT_EQ(LastMessage(), "Data copy successful.");
    EXPECT_EQ(ui_.Log().back().MsgType, TMsgDlgType::mtWarning);
    EXPECT_EQ(Rows("SELECT ID, NAME, BORN FROM People ORDER BY ID"), kCopied);

    const TOdbcIniFile ini(odbctest::UserOdbcIni());
    // The entries that the copy made for the data source from the settings file. The driver is
    // expected as the library the test tools name, and the list of data sources must lead from
    // QbSql to the driver's name.
    const std::pair<const char*, std::string> values[] = {{"Database", database_},
                                                          {"Driver", odbctest::SqliteDriverLibrary()},
                                                          {"Server", "local"},
                                                          {"Trusted_Connection", "Yes"}};
    for (const auto& [key, value] : values) {
        std::string stored;
        EXPECT_TRUE(ini.ReadString("QbSql", key, stored)) << key;
        EXPECT_EQ(stored, value) << key;
    }
    std::string driver;
    EXPECT_TRUE(ini.ReadString("ODBC Data Sources", "QbSql", driver));
    EXPECT_EQ(driver, odbctest::kSqliteDriver);
    EXPECT_EQ(Session().GetAliasDriverName("QbSql"), odbctest::kSqliteDriver);

    ui_.Push(TUiAnswer::Press(mrOk));
    const Shown shown = Copy({0, 0, 0});  // People, Append, index on ID
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, "Export to MS SQL server");
    EXPECT_EQ(shown[0].group, "Select table");
    EXPECT_EQ(shown[0].items, std::vector<std::string>{"People"});
    // No table is chosen beforehand, whereas the copy mode below starts at index 3, Copy.
    EXPECT_EQ(shown[0].preselected, -1);
    EXPECT_EQ(shown[1].caption, "Select");
    EXPECT_EQ(shown[1].group, "Copy mode");
    EXPECT_EQ(shown[1].items, (std::vector<std::string>{"Append", "Update", "Append and Update", "Copy", "Delete"}));
    EXPECT_EQ(shown[1].preselected, 3);
    EXPECT_EQ(shown[2].caption, "Define new index");
    EXPECT_EQ(shown[2].items, (std::vector<std::string>{"ID", "NAME", "BORN"}));
    EXPECT_EQ(LastMessage(), "Data copy successful.");
    // 3 records from the first copy and 3 appended ones. Nothing keeps the IDs from repeating.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM People"), std::vector<std::string>{"6"});
    // The third choice was column 0, and the index takes that column's name.
    EXPECT_EQ(Rows("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'People'"),
              std::vector<std::string>{"ID"});
    // Names in identifier quotes: a server takes a name in single quotes for a text.
    EXPECT_EQ(CreateIndexText(Server(), "Long Name", "ID"), "CREATE INDEX \"ID\" ON \"Long Name\" (\"ID\")");

    ui_.Push(TUiAnswer::Press(mrOk));
    Copy({0, 3});  // People, Copy: replaces the contents
    EXPECT_EQ(Rows("SELECT ID, NAME, BORN FROM People ORDER BY ID"), kCopied);
}

TEST_F(MSSqlCopyTest, DroppedRowsAreReportedAsAFailure)
{
    // The constraint refuses the record with ID 20, so the server itself drops one of the three.
    // The table also lacks BORN, yet the other two records arrive with the columns it has.
    Server().Execute("CREATE TABLE Checked (ID INTEGER CHECK (ID <> 20), NAME VARCHAR(20))");
    ui_.Push(TUiAnswer::Press(mrOk));
    Copy({0, 0, kCancelChoice});  // Checked, Append, no index
    EXPECT_EQ(LastMessage(), "Data copy failed: 1 of 3 records were not copied.");
    EXPECT_EQ(Rows("SELECT ID, NAME FROM Checked ORDER BY ID"), (std::vector<std::string>{"10|Anna", "30|Cyril"}));
}

TEST_F(MSSqlCopyTest, CancelledChoicesAbortTheCopy)
{
    CopyToNewTable("People");
    struct Case {
        std::vector<int> choices;
        std::string message;
    };
    // One case for each dialog that can be cancelled here. Cancelling the table list gives the
    // plain message; cancelling the copy mode, after an existing table was chosen, also says that
    // the table exists.
    const Case cases[] = {{{kCancelChoice}, "Copy to MS SQL server was aborted."},
                          {{0, kCancelChoice}, "Copy to MS SQL server was aborted. Selected export table exists."}};
    for (const Case& c : cases) {
        ui_.Push(TUiAnswer::Press(mrOk));
        Copy(c.choices);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(Rows("SELECT ID, NAME, BORN FROM People ORDER BY ID"), kCopied) << c.message;
    }
}

// The copy runs under a progress window; cancelled there, it leaves the server's tables as they
// were: no records appended, the copied-over table whole, a new table not made.
TEST_F(MSSqlCopyTest, CancelledCopyLeavesTheTablesAsTheyWere)
{
    CopyToNewTable("People");
    // With both times at zero the window is due at once, so even a copy of three records has
    // something to cancel.
    const TProgressTiming immediate(0, 0);
    const struct {
        const char* what;
        std::vector<int> choices;
        const char* newTable;  // the name typed for a new table
    } cases[] = {
        {"append", {0, 0, kCancelChoice}, nullptr},  // People, Append, no index
        {"copy over", {0, 3}, nullptr},              // People, Copy
        {"new table", {kAddChoice}, "Other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.newTable) ui_.Push(TUiAnswer::Input(c.newTable));
        // Counted after the answer is pushed but before the copy. Typing the new table's name logs
        // one input box, hence one more entry in that case; a closing message would make the count
        // too high.
        const size_t messages = ui_.Log().size();
        qbtest::CancelProgressWindowWhenShown();
        Copy(c.choices);
        EXPECT_EQ(ui_.Log().size(), messages + (c.newTable ? 1 : 0)) << "a cancelled copy tells nothing";
        EXPECT_EQ(Rows("SELECT ID, NAME, BORN FROM People ORDER BY ID"), kCopied);
        EXPECT_FALSE(Server().TableExists("Other"));
    }
}

TEST_F(MSSqlCopyTest, ServerAndDatabaseAskedOfTheUser)
{
    // The entries after the question mark are the list to choose from, so index 1 below picks b. A
    // question mark alone has no list, and the name is typed into an input box instead.
    WriteSettings("?;a;b", "?");
    ui_.Push(TUiAnswer::Input(database_));  // the database's input box
    const auto shown = std::make_shared<Shown>();
    qbtest::AnswerChoiceDialogs({1}, shown);
    ASSERT_TRUE(OpenMSSqlDatabase("", "", nullptr));
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_EQ(shown->front().caption, "Select MS SQL server");
    EXPECT_EQ(shown->front().items, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ui_.Log().back().Caption, "Select database of MS SQL server");
    EXPECT_EQ(ui_.Log().back().Text, "Server b");
    EXPECT_EQ(MSSqlDatabase()->DatabaseName(), database_);
    // Opened directly here and not by a copy, so the test has to close it; otherwise the
    // destructor reports an open database.
    CloseMSSqlDatabase();

    // The test driver makes the chosen database as a file: it goes into the test's own folder.
    const std::string x = dir_.file("x"), y = dir_.file("y");
    // Here the first entry follows the question mark without a semicolon. This form and the one
    // with a semicolon both give a list of two.
    WriteSettings("local", "?" + x + ";" + y);
    // Records into the same list as before, which is why the checks look at back() from here on.
    qbtest::AnswerChoiceDialogs({0}, shown);
    ASSERT_TRUE(OpenMSSqlDatabase("", "", nullptr));
    EXPECT_EQ(shown->back().caption, "Select database of MS SQL server");
    EXPECT_EQ(shown->back().group, "Server local");
    EXPECT_EQ(shown->back().items, (std::vector<std::string>{x, y}));
    EXPECT_EQ(MSSqlDatabase()->DatabaseName(), x);
    CloseMSSqlDatabase();
}

TEST_F(MSSqlCopyTest, MissingSettingsFileIsReported)
{
    fs::remove(CommonDirectory + "MSSqlODBC.ini");
    ui_.Push(TUiAnswer::Press(mrOk));
    // No choices are given: the missing file stops the copy before a table list is shown.
    Copy({});
    EXPECT_EQ(LastMessage(), "File " + CommonDirectory + "MSSqlODBC.ini with MS SQL ODBC settings does not exist!");
    EXPECT_EQ(ui_.Log().back().MsgType, TMsgDlgType::mtError);
}

TEST_F(MSSqlCopyTest, SystemDataSourceAndTheUsersOwnSettings)
{
    // The user's own copy wins over the common one.
    fs::create_directories(dir_.file("CommonFilesORU"));
    fs::rename(CommonDirectory + "MSSqlODBC.ini", dir_.file("CommonFilesORU/MSSqlODBC.ini"));
    CommonDirectory = dir_.file("common") + "/";
    // Replaces the moved file with settings that have neither a section line nor a RegKey. The
    // copy still reads them, and without a RegKey it writes the data source to the system's
    // entries.
    qbtest::WriteFileBytes(dir_.file("CommonFilesORU/MSSqlODBC.ini"),
                           "ODBCname=QbSql\r\nServer=local\r\nDatabase=" + database_ +
                               "\r\nDriver=libsqlite3odbc.so\r\nTrusted_Connection=Yes\r\nODBCdriver=SQLite3\r\n");
    CopyToNewTable("People");
    EXPECT_EQ(LastMessage(), "Data copy successful.");
    EXPECT_TRUE(TOdbcIniFile(odbctest::SystemOdbcIni()).SectionExists("QbSql")) << "no RegKey: the system entries";
    EXPECT_FALSE(TOdbcIniFile(odbctest::UserOdbcIni()).SectionExists("QbSql"));
}

}  // namespace
