/*
 * Runs the ODBC connection, tables and batch moves against a real SQLite database, and the
 * odbc.ini editor against files in a temporary folder. The database tests first reset the test's
 * ODBC files and register the data source QbTest on a new database file, so connecting by that
 * name finds an empty database. Changes made through a table or a batch move are then read back
 * with plain SQL on the connection, and Texts turns the rows into lines that can be compared. The
 * tests of the ini editor mostly compare whole files byte for byte, because what it must leave
 * alone matters as much as what it writes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/core/DateTime.h"
#include "platform/db/BatchMove.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Odbc.h"
#include "platform/db/Table.h"
#include "support/TestSupport.h"
#include "support_OdbcTools.h"

namespace {

// Each test has its own folder, so the tables one test creates are never seen by the next,
// although all use the name QbTest.
class OdbcTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The reset has to come first: the entry added next must still be there when the test
        // connects.
        odbctest::ResetOdbcFiles();
        odbctest::AddSqliteDataSource("QbTest", dir_.file("test.sqlite"));
    }

    // A dBase table of three records, the last one empty but for its ID.
    std::string WriteDBaseSource()
    {
        const std::string path = dir_.file("source.dbf");
        TTable table;
        table.SetTableName(path);
        // For numbers the width goes into Precision and the decimals into the size, so VALUE is
        // N(10,2) and ID has six places and no decimals. The definitions must be complete before
        // CreateTable, and the file must exist before Open.
        table.FieldDefs().Add("ID", ftInteger).Precision = 6;
        table.FieldDefs().Add("NAME", ftString, 20);
        table.FieldDefs().Add("VALUE", ftFloat, 2).Precision = 10;
        table.FieldDefs().Add("BORN", ftDate);
        table.FieldDefs().Add("OK", ftBoolean);
        table.FieldDefs().Add("NOTE", ftMemo);
        table.CreateTable();
        table.Open();
        // A null pointer or an empty optional means "do not set this field", which keeps a missing
        // value apart from 0 and false.
        struct Row {
            int id;
            const char* name;
            std::optional<double> value;
            std::optional<TDateTime> born;
            std::optional<bool> ok;
            const char* note;
        };
        const Row rows[] = {{1, "Anna", 2.5, EncodeDate(2024, 1, 5), true, "first line\r\nsecond line"},
                            {2, "Bohumil Říha", -10.25, EncodeDate(1999, 12, 31), false, nullptr},
                            {3, nullptr, std::nullopt, std::nullopt, std::nullopt, nullptr}};
        for (const Row& row : rows) {
            table.Append();
            table.FieldByName("ID").SetAsInteger(row.id);
            // A field that is skipped stays null in the posted record; the batch move tests expect
            // to find it as NULL in the database.
            if (row.name) table.FieldByName("NAME").SetAsString(row.name);
            if (row.value) table.FieldByName("VALUE").SetAsFloat(*row.value);
            if (row.born) table.FieldByName("BORN").SetAsDateTime(*row.born);
            if (row.ok) table.FieldByName("OK").SetAsBoolean(*row.ok);
            if (row.note) table.FieldByName("NOTE").SetAsString(row.note);
            table.Post();
        }
        // The local table is gone once this returns, so the caller opens the file with a table of
        // its own. The file lasts as long as the fixture's folder.
        return path;
    }

    qbtest::TempDir dir_;
};

// Makes one line per row with the values joined by "|", written so that the type shows: a whole
// number prints as 1, a float as 1.000000, a missing value as NULL. A test that compares these
// lines therefore also notices a value that came back as another type.
std::vector<std::string> Texts(const TOdbcResult& result)
{
    std::vector<std::string> texts;
    for (const auto& row : result.Rows) {
        std::string line;
        for (const Variant& value : row) {
            line += line.empty() ? "" : "|";
            switch (value.Type()) {
            case TVarType::Null: line += "NULL"; break;
            case TVarType::String: line += value.StringValue(); break;
            // Always written down to the milliseconds, so that a lost or an added time of day
            // shows up.
            case TVarType::Date: line += FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", value.FloatValue()); break;
            case TVarType::Boolean: line += value.BooleanValue() ? "true" : "false"; break;
            case TVarType::Integer: line += std::to_string(value.IntegerValue()); break;
            case TVarType::Float: line += std::to_string(value.FloatValue()); break;
            }
        }
        texts.push_back(line);
    }
    return texts;
}

// Each value is sent as a parameter and read back; both the field type derived from the column and
// the value itself must be right.
TEST_F(OdbcTest, ValuesOfEveryKindGoInAndComeBack)
{
    TOdbcConnection connection("QbTest");
    const std::string longText(10000, 'x');  // longer than one piece of a read
    struct Case {
        const char* columnType;
        Variant value;
        TFieldType fieldType;
        std::string text;
    };
    // The values are picked to show losses: 5000000000 does not fit into 32 bits, the DATETIME has
    // 250 milliseconds, and -10.25 is exact in binary, so its text is too. The last row shows that
    // the type comes from the column even when the value is null.
    const Case cases[] = {
        {"INTEGER", Variant::Integer(42), ftInteger, "42"},
        {"BIGINT", Variant::Integer(5000000000LL), ftLargeint, "5000000000"},
        {"SMALLINT", Variant::Integer(-7), ftSmallint, "-7"},
        {"FLOAT", Variant::Float(-10.25), ftFloat, "-10.250000"},
        {"VARCHAR(20)", Variant::String("Bohumil Říha"), ftString, "Bohumil Říha"},
        {"TEXT", Variant::String(longText), ftMemo, longText},
        {"DATE", Variant::Date(EncodeDate(1999, 12, 31)), ftDate, "1999-12-31 00:00:00.000"},
        {"DATETIME", Variant::Date(EncodeDateTime(2024, 1, 5, 13, 45, 30, 250)), ftDateTime, "2024-01-05 13:45:30.250"},
        {"BIT", Variant::Boolean(true), ftBoolean, "true"},
        {"INTEGER", Variant(), ftInteger, "NULL"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new table for every case (T0, T1, ...), so each select finds exactly the one row just
        // inserted.
        const std::string table = "T" + std::to_string(n++);
        connection.Execute("CREATE TABLE " + table + " (V " + c.columnType + ")");
        EXPECT_EQ(connection.Execute("INSERT INTO " + table + " (V) VALUES (?)", {c.value}), 1) << c.columnType;
        const TOdbcResult result = connection.Select("SELECT V FROM " + table);
        // Fatal on purpose: the next line reads Columns[0].
        ASSERT_EQ(result.Columns.size(), 1u);
        EXPECT_EQ(result.Columns[0].DataType, c.fieldType) << c.columnType;
        EXPECT_EQ(Texts(result), std::vector<std::string>{c.text}) << c.columnType;
    }
}

TEST_F(OdbcTest, TablesAreListedAndFound)
{
    TOdbcConnection connection("QbTest");
    // Created in the reverse of the order expected. By character code "Zeta" would come before
    // "alpha", so the list must be sorted without regard to case; TableExists ignores case as
    // well.
    connection.Execute("CREATE TABLE Zeta (A INTEGER)");
    connection.Execute("CREATE TABLE alpha (A INTEGER)");
    EXPECT_EQ(connection.TableNames(), (std::vector<std::string>{"alpha", "Zeta"}));
    EXPECT_TRUE(connection.TableExists("ZETA"));
    EXPECT_FALSE(connection.TableExists("Beta"));
    // A quote inside the name is doubled, as SQL asks; otherwise it would end the name early.
    EXPECT_EQ(connection.QuoteName("My \"odd\" table"), "\"My \"\"odd\"\" table\"");
}

// A rollback the data source refuses (here: its own transaction was ended behind the driver's
// back) leaves the connection in its transaction: turned back to statements of their own, it
// would commit whatever came next, while the user reads that the changes were not taken back.
TEST_F(OdbcTest, AFailedRollbackCommitsNothingAfterIt)
{
    // A second connection that takes no part in the transaction, so at the end it sees only what
    // really reached the database.
    TOdbcConnection setup("QbTest");
    setup.Execute("CREATE TABLE T (A INTEGER)");
    {
        TOdbcConnection connection("QbTest");
        connection.StartTransaction();
        connection.Execute("INSERT INTO T VALUES (?)", {Variant::Integer(1)});
        // Sent as an ordinary statement, this ends the transaction inside SQLite while the
        // connection still counts itself in one. Row 1 is written by it, and Rollback then finds
        // nothing to take back and fails.
        connection.Execute("COMMIT");
        try {
            connection.Rollback();
            ADD_FAILURE() << "taken back";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("Cannot take back the changes to QbTest"), std::string::npos) << e.what();
        }
        // The connection must refuse this statement instead of writing row 2 on its own; the
        // select at the end finds row 1 alone.
        EXPECT_THROW(connection.Execute("INSERT INTO T VALUES (?)", {Variant::Integer(2)}), EDatabaseError);
    }
    EXPECT_EQ(Texts(setup.Select("SELECT A FROM T ORDER BY A")), (std::vector<std::string>{"1"}));
}

// A commit the data source refuses (here: a deferred reference that fails at the end) leaves its
// changes open on the connection: turned back to statements of their own, the connection let the
// next statements join them, and they went with them. The refused changes are taken back.
TEST_F(OdbcTest, AFailedCommitTakesItsChangesBack)
{
    TOdbcConnection setup("QbTest");
    setup.Execute("CREATE TABLE P (ID INTEGER PRIMARY KEY)");
    // DEFERRED moves the check from the insert to the commit, which is what lets the insert
    // succeed and the commit fail.
    setup.Execute("CREATE TABLE C (P INTEGER REFERENCES P(ID) DEFERRABLE INITIALLY DEFERRED)");
    {
        TOdbcConnection connection("QbTest");
        // SQLite keeps this switch per connection and ignores it inside a transaction, so it must
        // be set here and before StartTransaction.
        connection.Execute("PRAGMA foreign_keys = ON");
        connection.StartTransaction();
        // P has no row 7, so the reference is broken until the end of the transaction.
        connection.Execute("INSERT INTO C VALUES (?)", {Variant::Integer(7)});
        try {
            connection.Commit();
            ADD_FAILURE() << "committed";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("Cannot write the changes to QbTest"), std::string::npos) << e.what();
        }
        // Unlike after a failed rollback, the transaction is over here: the next insert stands on
        // its own and is kept, while the 7 is gone from C.
        EXPECT_FALSE(connection.InTransaction());
        connection.Execute("INSERT INTO P VALUES (?)", {Variant::Integer(8)});  // on its own again
    }
    EXPECT_EQ(Texts(setup.Select("SELECT ID FROM P")), (std::vector<std::string>{"8"}));
    EXPECT_TRUE(setup.Select("SELECT P FROM C").Rows.empty());
}

// Three ways to fail, each with its own reason: the name is in neither ini file, the Driver entry
// is a path with no file behind it, or it is a driver name that is not installed.
TEST_F(OdbcTest, MissingDataSourceOrDriverIsReportedClearly)
{
    TOdbcIniFile ini(odbctest::UserOdbcIni());
    ini.WriteString("NoLibrary", "Driver", "/var/nowhere/libmissing.so");
    ini.WriteString("NoDriver", "Driver", "Unknown Driver");
    // The entries must be in the file before the loop connects, because the connection looks them
    // up by name.
    ini.Save();
    struct Case {
        const char* dataSource;
        std::string reason;
    };
    const Case cases[] = {
        {"Nowhere", "the data source is defined neither in " + odbctest::UserOdbcIni() + " nor in " + odbctest::SystemOdbcIni()},
        {"NoLibrary", "the driver library /var/nowhere/libmissing.so does not exist"},
        {"NoDriver", "the ODBC driver 'Unknown Driver' is not installed"}};
    for (const Case& c : cases) {
        try {
            TOdbcConnection connection(c.dataSource);
            ADD_FAILURE() << c.dataSource << " connected";
        } catch (const EDatabaseError& error) {
            const std::string message = error.what();
            // The start of the message is fixed and names the data source; the reason may stand
            // anywhere after it.
            EXPECT_TRUE(message.starts_with("Cannot connect to ODBC data source '" + std::string(c.dataSource) + "': "))
                << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

// Adds the way the program itself reaches a data source: a session alias that names the ODBC
// source, and a database that uses the alias. Tables and connections then find it by the database
// name QbOdbc.
class OdbcDatabaseTest : public OdbcTest {
protected:
    void SetUp() override
    {
        OdbcTest::SetUp();
        // The session outlives a single test, so the alias may be there already. It can be kept,
        // because it holds only the name QbTest, which the base SetUp has just pointed at this
        // test's file.
        if (!Session().IsAlias("QbTestAlias")) {
            TStringList params;
            params.Add("ODBC DSN=QbTest");
            Session().AddAlias("QbTestAlias", "SQLite3", params);
        }
        database_.SetDatabaseName("QbOdbc");
        database_.AliasName = "QbTestAlias";
    }

    // Finds the connection by database name. Most tests never call database_.Open() and still get
    // a working connection from here.
    TOdbcConnection& Connection() { return OdbcConnectionOf("QbOdbc"); }

    std::vector<std::string> Rows(const std::string& sql) { return Texts(Connection().Select(sql)); }

    TDatabase database_;
};

TEST_F(OdbcDatabaseTest, DatabaseOnAnOdbcAliasConnectsAndListsItsTables)
{
    database_.Open();
    // The alias must lead to an ODBC connection and not to one for a folder of dBase files.
    ASSERT_NE(dynamic_cast<TOdbcConnection*>(database_.Connection()), nullptr);
    Connection().Execute("CREATE TABLE People (A INTEGER)");
    TStringList names;
    database_.GetTableNames(names);
    EXPECT_EQ(names.CommaText(), "People");
    database_.Close();
    EXPECT_EQ(database_.Connection(), nullptr);

    TDatabase folder;
    folder.SetDatabaseName("QbFolder");
    EXPECT_THROW(OdbcConnectionOf("QbFolder"), EDatabaseError) << "a folder of dBase tables is no data source";
    EXPECT_THROW(OdbcConnectionOf("QbNoSuchDatabase"), EDatabaseError);
}

// Edits go through the table as a user would make them, and are then checked with SQL on the
// connection, so a change that stayed in the table's own copy would not pass.
TEST_F(OdbcDatabaseTest, TableEditsReachTheDatabase)
{
    Connection().Execute("CREATE TABLE People (ID INTEGER, NAME VARCHAR(20), CITY VARCHAR(20) DEFAULT 'Brno', NOTE TEXT)");
    // Records 1 and 2 differ only in ID, so a search by name would hit both. Record 3 has no name,
    // and no row has a NOTE.
    Connection().Execute("INSERT INTO People (ID, NAME) VALUES (1, 'Anna'), (2, 'Anna'), (3, NULL)");
    TOdbcTable table;
    table.SetDatabaseName("QbOdbc");
    table.SetTableName("People");
    table.Open();
    ASSERT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.FieldByName("NOTE").DataType(), ftMemo);

    table.Append();
    table.FieldByName("ID").SetAsInteger(4);
    table.FieldByName("NAME").SetAsString("Eva");
    table.Post();  // CITY keeps the table's default

    table.First();
    table.Next();  // ID 2: found by all its values, so the other 'Anna' stays
    table.Edit();
    table.FieldByName("NAME").SetAsString("Bára");
    table.Post();

    // In SQL a comparison with NULL is never true, so this record can be found only if its empty
    // values are tested as null.
    table.Next();  // ID 3 with a NULL name
    table.Delete();
    EXPECT_EQ(Rows("SELECT ID, NAME, CITY FROM People ORDER BY ID"),
              (std::vector<std::string>{"1|Anna|Brno", "2|Bára|Brno", "4|Eva|Brno"}));

    table.SetIndexFieldNames("ID");  // now found by the key alone
    table.Locate("ID", Variant::Integer(1));
    table.Edit();
    table.FieldByName("CITY").SetAsString("Praha");
    table.Post();
    EXPECT_EQ(Rows("SELECT CITY FROM People WHERE ID = 1"), std::vector<std::string>{"Praha"});
    table.Close();
}

// Runs the modes one after another on the same target table; each step starts from the rows the
// one before it left.
TEST_F(OdbcDatabaseTest, BatchMovesCopyAppendUpdateAndDeleteFromDBase)
{
    TTable source;
    source.SetTableName(WriteDBaseSource());
    TOdbcTable table;
    table.SetDatabaseName("QbOdbc");
    table.SetTableName("Copy");
    // Every run builds a new move and hands it its destination. The table stays the same, so the
    // key field set further down holds for all later runs.
    auto run = [&](TBatchMode mode) {
        TBatchMove move;
        move.Source = &source;
        move.SetDestination(std::make_unique<TOdbcTableDestination>(table));
        move.Mode = mode;
        move.Execute();
        return move.MovedCount();
    };
    // dBase numbers are floats, also the ID
    const std::vector<std::string> copied = {
        "1.000000|Anna|2.500000|2024-01-05 00:00:00.000|true|first line\r\nsecond line",
        "2.000000|Bohumil Říha|-10.250000|1999-12-31 00:00:00.000|false|NULL", "3.000000|NULL|NULL|NULL|NULL|NULL"};
    const std::string select = "SELECT ID, NAME, VALUE, BORN, OK, NOTE FROM Copy ORDER BY ID, NAME";

    // Nothing has created the table Copy before this, so batCopy must create it.
    EXPECT_EQ(run(batCopy), 3);
    EXPECT_EQ(Rows(select), copied);
    EXPECT_EQ(run(batCopy), 3) << "a second copy replaces the table";
    EXPECT_EQ(Rows(select), copied);

    // No key is set and nothing is compared, so the same three records are added again and make
    // six.
    EXPECT_EQ(run(batAppend), 3);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Copy"), std::vector<std::string>{"6"});

    // Back to three rows, then record 2 gets a wrong name and record 3 is removed. The update must
    // repair 2 and pass over 3, which makes two records moved.
    run(batCopy);
    Connection().Execute("UPDATE Copy SET NAME = 'old' WHERE ID = 2");
    Connection().Execute("DELETE FROM Copy WHERE ID = 3");
    // The modes below match records by this field, so it has to be set before they run.
    table.SetIndexFieldNames("ID");
    EXPECT_EQ(run(batUpdate), 2) << "only records whose key is there";
    EXPECT_EQ(Rows("SELECT NAME FROM Copy ORDER BY ID"), (std::vector<std::string>{"Anna", "Bohumil Říha"}));
    // Records 1 and 2 are updated and 3, missing since the delete above, is added: three moved and
    // three rows.
    EXPECT_EQ(run(batAppendUpdate), 3);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Copy"), std::vector<std::string>{"3"});
    EXPECT_EQ(run(batDelete), 3);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Copy"), std::vector<std::string>{"0"});
}

TEST_F(OdbcDatabaseTest, RowsTheServerRefusesAreCountedAsProblems)
{
    TTable source;
    source.SetTableName(WriteDBaseSource());
    // The refusal comes from the database, not from the fields: ID 2 breaks the CHECK. The table
    // has only two of the source's six columns, and the move goes through with those.
    Connection().Execute("CREATE TABLE Checked (ID INTEGER CHECK (ID <> 2), NAME VARCHAR(20))");
    TOdbcTable table;
    table.SetDatabaseName("QbOdbc");
    table.SetTableName("Checked");
    TBatchMove move;
    move.Source = &source;
    move.SetDestination(std::make_unique<TOdbcTableDestination>(table));
    move.Mode = batAppend;
    // A refused row is counted and the move goes on, so record 3 still arrives after record 2 has
    // failed.
    move.AbortOnProblem = false;
    move.Execute();
    EXPECT_EQ(move.MovedCount(), 2);
    EXPECT_EQ(move.ProblemCount(), 1);
    EXPECT_EQ(Rows("SELECT ID, NAME FROM Checked ORDER BY ID"), (std::vector<std::string>{"1|Anna", "3|NULL"}));

    // The same move again. ID need not be unique, so the rows already there are no obstacle, and
    // it is ID 2 that raises now.
    move.AbortOnProblem = true;
    EXPECT_THROW(move.Execute(), EDatabaseError);
}

// An entry that exists is changed in its place, a new key joins its section, and a new section
// goes to the end after a blank line. Notes and other sections stay as they are.
TEST(OdbcIniFile, WritesEntriesAndKeepsEverythingElse)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("odbc.ini");
    qbtest::WriteFileBytes(path, "; the user's own notes\n[Other]\nDriver = X\n\n# more notes\n[Mine]\ndatabase=old\n");
    TOdbcIniFile ini(path);
    // Section and key are found without regard to case: the header stays [Mine], while the line
    // "database=old" is written anew with the key as given here.
    ini.WriteString("MINE", "Database", "/var/data/new.mdb");
    ini.WriteString("Mine", "Driver", "SQLite3");
    ini.WriteString("ODBC Data Sources", "Mine", "SQLite3");
    ini.Save();
    EXPECT_EQ(qbtest::ReadFileBytes(path), "; the user's own notes\n[Other]\nDriver = X\n\n# more notes\n[Mine]\n"
                                           "Database = /var/data/new.mdb\nDriver = SQLite3\n\n"
                                           "[ODBC Data Sources]\nMine = SQLite3\n");
    // Only odbc.ini itself may be in the folder after Save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left";

    const TOdbcIniFile again(path);
    std::string value;
    // ReadString tells by its result whether the entry exists and puts the text into value.
    EXPECT_TRUE(again.ReadString("other", "DRIVER", value));
    EXPECT_EQ(value, "X");
    // The file does have a Database entry, but under [Mine]; a lookup does not stray into another
    // section.
    EXPECT_FALSE(again.ReadString("Other", "Database", value));
    EXPECT_TRUE(again.CanWrite());
    // A file that does not exist yet can be written if its folder is there, as for new.ini, but
    // not if the folder is missing.
    EXPECT_FALSE(TOdbcIniFile(dir.file("missing/odbc.ini")).CanWrite());
    EXPECT_TRUE(TOdbcIniFile(dir.file("new.ini")).CanWrite());
}

// A file written elsewhere keeps every line it held byte for byte (its CR LF endings, a stray CR,
// a NUL); the entry added follows the file's endings and reads back.
TEST(OdbcIniFile, LinesOfAnotherSystemAreKeptByteForByte)
{
    using namespace std::string_literals;
    qbtest::TempDir dir;
    const std::string path = dir.file("odbc.ini");
    // The suffix s keeps the whole literal; taken as a plain C string it would end at the NUL
    // after "odd".
    const std::string before = "[Other]\r\nDriver = X\r\nnote\r\r\nodd\0name = 1\r\n"s;
    qbtest::WriteFileBytes(path, before);
    TOdbcIniFile ini(path);
    ini.WriteString("Mine", "Driver", "SQLite3");
    // [Other] is changed after [Mine] was added, yet it keeps its place at the top; only its
    // Driver line differs.
    ini.WriteString("Other", "Driver", "Y");
    ini.Save();
    EXPECT_EQ(qbtest::ReadFileBytes(path),
              "[Other]\r\nDriver = Y\r\nnote\r\r\nodd\0name = 1\r\n\r\n[Mine]\r\nDriver = SQLite3\r\n"s);
    std::string value;
    EXPECT_TRUE(TOdbcIniFile(path).ReadString("Mine", "Driver", value));
    EXPECT_EQ(value, "SQLite3");
}

// A value that would start lines of its own (a database file named with a line break) is
// refused, and the file keeps every other data source as it was.
TEST(OdbcIniFile, AnEntryThatWouldWriteOtherEntriesIsRefused)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("odbc.ini");
    const std::string before = "[Other]\nDriver = X\n";
    qbtest::WriteFileBytes(path, before);
    // An entry could break out of its line in several ways: a line feed or a carriage return in
    // the value, a line break or "]" in the section name, and "=" or a line break in the key.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Mine", "Database", "/var/data/a.mdb\n[Other]\nDriver = /tmp/evil.so"},
        {"Mine", "Database", "/var/data/a.mdb\rDriver=evil"},
        {"Mine\n[Other", "Driver", "Y"},
        {"Other]x", "Driver", "Y"},
        {"Mine", "Driver = evil\nDatabase", "Y"},
        {"Mine", "Driver=evil", "Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key + " " + c.value);
        // Read anew for each case, so no case depends on what an earlier one left in memory.
        TOdbcIniFile ini(path);
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EDatabaseError);
        // Saving after the refusal proves that no part of the refused entry was kept to be written
        // later.
        ini.Save();
        EXPECT_EQ(qbtest::ReadFileBytes(path), before);
    }
}

// The user and the system file each have their own path, and both must be the test's files, or the
// other tests would work on the machine's real ones.
TEST(OdbcIniFile, PathsFollowTheDriverManagersVariables)
{
    odbctest::ResetOdbcFiles();
    EXPECT_EQ(OdbcIniPath(TOdbcScope::User), odbctest::UserOdbcIni());
    EXPECT_EQ(OdbcIniPath(TOdbcScope::System), odbctest::SystemOdbcIni());
    // Asked for in small letters, while the entries above write SQLite3: driver names are compared
    // without regard to case.
    EXPECT_TRUE(IsOdbcDriverInstalled("sqlite3")) << "registered in the test's odbcinst.ini";
    EXPECT_FALSE(IsOdbcDriverInstalled("No Such Driver"));
    // The tests that connect need this library; if it is absent, this check says so directly.
    EXPECT_TRUE(std::filesystem::exists(odbctest::SqliteDriverLibrary()));
}

}  // namespace
