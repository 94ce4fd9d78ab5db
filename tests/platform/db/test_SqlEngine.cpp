// The local SQL engine: our DDL writing dBase files, SQL writes reaching the file, the dBase
// comparison rules, GROUP BY counts judged by GDAL, and bad input that leaves everything as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/core/CodePage.h"
#include "platform/core/NumText.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfFile.h"
#include "platform/db/SqlEngine.h"
#include "platform/db/SqlFormat.h"
#include "platform/db/Table.h"
#include "support/FileLimits.h"
#include "support/TestSupport.h"
#include "support_DbTools.h"
#include "support_SqlTables.h"

namespace {

using Rows = std::vector<std::string>;
namespace fs = std::filesystem;

struct ErrorCase {
    const char* sql;
    const char* message;  // a part of the error text
};

class SqlEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetProgramCodePage(1250);
        path_ = dbtest::MakeSurveyTable(dir_.path().string());
    }
    void TearDown() override { SetProgramCodePage(0); }

    long long Count(const std::string& sql)
    {
        const TSqlResult result = engine_.Select(sql);
        return result.Rows.at(0).at(0).IntegerValue();
    }
    // The statement fails with a message that contains `message`.
    void ExpectError(const std::string& sql, const std::string& message)
    {
        try {
            engine_.ExecSQL(sql);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    std::string DbfFields(const std::string& path)
    {
        return dbtest::RunPython(R"(
import sys, dbfread
for f in dbfread.DBF(sys.argv[1]).fields: print(f.name, f.type, f.length, f.decimal_count)
)",
                                 {path});
    }

    qbtest::TempDir dir_;
    std::string path_;
    TSqlEngine engine_{dir_.path().string()};
};

TEST_F(SqlEngineTest, CreateTableAsTheProgramWritesItMakesADBaseTable)
{
    const std::string path = dir_.file("survey.dbf");
    engine_.ExecSQL("CREATE TABLE \"" + path + "\"\r\n(\r\nID NUMERIC(6,0),\r\nNAME CHARACTER(20),\r\nWEIGHT NUMERIC(8,2),\r\n"
                    "BORN DATE,\r\nF_1 BOOLEAN,\r\nWEATH_2_0 BLOB(0,1)\r\n)");
    EXPECT_EQ(dbtest::Lines(DbfFields(path)),
              (Rows{"ID N 6 0", "NAME C 20 0", "WEIGHT N 8 2", "BORN D 8 0", "F_1 L 1 0", "WEATH_2_0 M 10 0"}));
    EXPECT_TRUE(fs::exists(dir_.file("survey.dbt")));
    EXPECT_EQ(Count("select count(*) from 'survey.dbf'"), 0);

    engine_.ExecSQL("create table bare (A character(3))");  // relative, no extension
    EXPECT_EQ(dbtest::Lines(DbfFields(dir_.file("bare.dbf"))), Rows{"A C 3 0"});
}

TEST_F(SqlEngineTest, BadCreateTableWritesNothing)
{
    const ErrorCase cases[] = {
        {"CREATE TABLE \"t.dbf\" (A VARCHAR(5))", "Invalid field type 'VARCHAR(5)' of column A"},
        {"CREATE TABLE \"t.dbf\" (A CHARACTER(5), B)", "Column B has no type"},
        {"CREATE TABLE \"t.dbf\" (A CHARACTER(5), a DATE)", "Duplicate column name a"},
        {"CREATE TABLE \"t.dbf\" (A BLOB(0,2))", "only memo BLOBs"},
        {"CREATE TABLE \"t.dbf\" (A NUMERIC(6,0)", "SQL syntax error"},
        {"CREATE TABLE \"t.dbf\" (A NUMERIC(6,0)) extra", "SQL syntax error: unexpected 'extra'"},
        {"CREATE TABLE \"t.dbf\" (AVERYLONGNAME DATE)", "Cannot create table"},
        {"CREATE TABLE \"data.dbf\" (A DATE)", "Table already exists"},
    };
    const std::string before = qbtest::ReadFileBytes(path_);
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.sql);
        ExpectError(c.sql, c.message);
        EXPECT_FALSE(fs::exists(dir_.file("t.dbf")));
    }
    EXPECT_EQ(qbtest::ReadFileBytes(path_), before);
}

TEST_F(SqlEngineTest, CreateIndexChecksAndDropTableDeletes)
{
    const std::string before = qbtest::ReadFileBytes(path_);
    engine_.ExecSQL("CREATE INDEX NAME ON 'data.dbf' (NAME)");
    engine_.ExecSQL("create unique index I2 on data (TOWN, ID desc);");
    EXPECT_EQ(qbtest::ReadFileBytes(path_), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2);  // data.dbf, data.dbt
    EXPECT_THROW(engine_.ExecSQL("CREATE INDEX X ON 'data.dbf' (NOPE)"), EDatabaseError);
    EXPECT_THROW(engine_.ExecSQL("CREATE INDEX X ON 'nothere.dbf' (A)"), EDatabaseError);

    EXPECT_EQ(Count("select count(*) from 'data.dbf'"), 6);  // the engine holds the table now
    engine_.ExecSQL("DROP TABLE 'data.dbf'");
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_FALSE(fs::exists(dir_.file("data.dbt")));
    EXPECT_THROW(engine_.Select("select count(*) from 'data.dbf'"), EDatabaseError);
    EXPECT_THROW(engine_.ExecSQL("DROP TABLE 'data.dbf'"), EDatabaseError);
}

// Only what opens as a dBase table is dropped: other files of any name stay, with their namesakes.
TEST_F(SqlEngineTest, DropTableLeavesFilesThatAreNoTables)
{
    const std::map<std::string, std::string> files = {
        {"notes.txt", "field notes, not a table"}, {"notes.dbt", "a memo file's namesake"}, {"notes.fpt", "another one"},
        {"fake.dbf", "text in a .dbf"},             {"fake.dbt", "its memo namesake"},       {"empty.dbf", ""},
    };
    for (const auto& [name, bytes] : files) qbtest::WriteFileBytes(dir_.file(name), bytes);
    const ErrorCase cases[] = {
        {"DROP TABLE 'notes.txt'", "it is not a dBase table"},
        {"DROP TABLE fake", "it is not a dBase table"},
        {"DROP TABLE \"empty.dbf\"", "it is not a dBase table"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.sql);
        ExpectError(c.sql, c.message);
    }
    for (const auto& [name, bytes] : files) EXPECT_EQ(qbtest::ReadFileBytes(dir_.file(name)), bytes) << name;

    // A table without memo fields goes alone: a memo namesake is no file of it.
    engine_.ExecSQL("CREATE TABLE plain (A CHARACTER(3))");
    qbtest::WriteFileBytes(dir_.file("plain.fpt"), "not its memo");
    engine_.ExecSQL("DROP TABLE plain");
    EXPECT_FALSE(fs::exists(dir_.file("plain.dbf")));
    EXPECT_EQ(qbtest::ReadFileBytes(dir_.file("plain.fpt")), "not its memo");
}

// A field name holding a double quote is one column, read and compared under its own name.
// Such names no dBase tool lets one type, but a file can hold them: one that reads as two
// columns when its quote is not doubled, and a lone quote.
TEST_F(SqlEngineTest, FieldNamesWithQuotesAreColumnsOfTheirOwn)
{
    for (const std::string name : {"B\" INT,\"X", "\""}) {
        SCOPED_TRACE(name);
        const std::string path = dir_.file("quoted.dbf");
        fs::remove(path);
        TDbfFile::Create(path, {{"A", 'C', 5, 0}, {"B", 'C', 5, 0}, {"C", 'N', 4, 0}}, 4, 1250);
        {
            TDbfFile file(path, false);
            for (int i = 1; i <= 2; ++i) {
                std::string record = file.BlankRecord();
                file.SetValue(record.data(), 0, Variant::String("a" + std::to_string(i)));
                file.SetValue(record.data(), 1, Variant::String("b" + std::to_string(i)));
                file.SetValue(record.data(), 2, Variant::Float(i));
                file.AppendRecord(record.data());
            }
        }
        std::string bytes = qbtest::ReadFileBytes(path);
        bytes.replace(32 + 32, name.size(), name);
        qbtest::WriteFileBytes(path, bytes);

        TSqlEngine engine(dir_.path().string());
        const TSqlResult all = engine.Select("SELECT * FROM 'quoted.dbf'");
        ASSERT_EQ(all.Columns.size(), 3u);
        EXPECT_EQ(all.Columns[1].Name, name);
        ASSERT_EQ(all.Rows.size(), 2u);
        EXPECT_EQ(all.Rows[1][1].StringValue(), "b2");
        EXPECT_EQ(all.Rows[1][2].FloatValue(), 2);
        const TSqlResult one = engine.Select("SELECT A FROM 'quoted.dbf' WHERE " + SqlQuotedName(name) + " = 'b1' AND C = 1");
        ASSERT_EQ(one.Rows.size(), 1u);
        EXPECT_EQ(one.Rows[0][0].StringValue(), "a1");
    }
}

// Sets the bounds of statements for one test.
class ScopedSqlLimits {
public:
    explicit ScopedSqlLimits(const TSqlLimits& limits) : old_(SqlLimits()) { SetSqlLimits(limits); }
    ~ScopedSqlLimits()
    {
        SetSqlLimits(old_);
        SetSqlProgressHook(nullptr);
    }
    ScopedSqlLimits(const ScopedSqlLimits&) = delete;
    ScopedSqlLimits& operator=(const ScopedSqlLimits&) = delete;

private:
    TSqlLimits old_;
};

std::string ErrorOf(TSqlEngine& engine, const std::string& sql)
{
    try {
        engine.Select(sql);
    } catch (const EDatabaseError& e) {
        return e.what();
    }
    return "no error";
}

// Statements that would run until the memory or the patience runs out stop at their bound with
// a message saying which; the engine answers the next statement as before.
TEST_F(SqlEngineTest, StatementsStopAtTheirBoundsWithAClearMessage)
{
    const std::string endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ";
    const std::string crossJoin = "SELECT a.NAME, b.NAME, c.NAME, d.NAME, e.NAME, f.NAME, g.NAME, h.NAME, i.NAME FROM 'data.dbf' a, "
                                  "'data.dbf' b, 'data.dbf' c, 'data.dbf' d, 'data.dbf' e, 'data.dbf' f, 'data.dbf' g, 'data.dbf' h, 'data.dbf' i";
    const struct {
        std::string sql;
        double seconds;
        const char* message;
    } cases[] = {
        {endless + "SELECT x FROM c", 120, "The query needs more memory than allowed (64 MB) and was stopped."},
        {crossJoin, 120, "The query needs more memory than allowed (64 MB) and was stopped."},
        {endless + "SELECT x, randomblob(900) FROM c ORDER BY 2", 120,
         "The query needs more memory than allowed (64 MB) and was stopped."},
        {endless + "SELECT count(*) FROM c", 1, "The query ran longer than 1 seconds and was stopped."},
        {"SELECT zeroblob(1000000000)", 120, "The query makes a text or value longer than allowed (1 MB) and was stopped."},
        {"SELECT length(group_concat(a.NAME || zeroblob(100000))) FROM 'data.dbf' a, 'data.dbf' b", 120,
         "The query makes a text or value longer than allowed (1 MB) and was stopped."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        TSqlLimits limits;
        limits.Seconds = c.seconds;
        limits.MemoryBytes = 64LL << 20;
        limits.ValueBytes = 1000000;
        ScopedSqlLimits scope(limits);
        // The message names the bound that stopped the statement; the time bound ends any other.
        const std::string error = ErrorOf(engine_, c.sql);
        EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message) << error;
        EXPECT_EQ(Count("select count(*) from 'data.dbf'"), 6);
    }
    // printf past the length bound answers NULL at once (the engine's own rule), taking no memory.
    TSqlLimits limits;
    limits.ValueBytes = 1000000;
    ScopedSqlLimits scope(limits);
    for (const char* sql : {"SELECT printf('%*d', 1000000000, 1) IS NULL", "SELECT printf('%.*f', 1000000000, 1.5) IS NULL"})
        EXPECT_EQ(Count(sql), 1) << sql;
}

long ResidentKilobytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) >> 10);
}

// Under the bounds in force by default, a query whose rows hold 1 GB of values is refused early: in
// the time of a few of its rows, before the values held and the engine's own memory together pass
// the bound.
TEST_F(SqlEngineTest, HugeResultsAreRefusedEarlyUnderTheDefaultBounds)
{
    ScopedSqlLimits scope{TSqlLimits()};
    const std::string sql = "SELECT randomblob(90000000) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                            "WHERE x < 12) SELECT x FROM c)";
    // Processor time, weighed against one row's below: it grows on a busy machine, wall time more.
    const auto cpuSeconds = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    };
    const qbtest::ChildResult child = qbtest::RunInChild([&] {
        const long before = ResidentKilobytes();
        const double start = cpuSeconds();
        const std::string error = ErrorOf(engine_, sql);
        const double seconds = cpuSeconds() - start;
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return error + "\n" + std::to_string(seconds) + "\n" + std::to_string((usage.ru_maxrss - before) >> 10);
    });
    // One row's value alone, made in a child of its own as the query's first row is, so that a
    // busy machine slows both alike.
    const qbtest::ChildResult oneRow = qbtest::RunInChild([&] {
        const double start = cpuSeconds();
        ErrorOf(engine_, "SELECT length(randomblob(90000000))");
        return std::to_string(cpuSeconds() - start);
    });
    std::istringstream lines(child.Output);
    std::string error, seconds, megabytes;
    std::getline(lines, error);
    std::getline(lines, seconds);
    std::getline(lines, megabytes);
    EXPECT_EQ(error.substr(0, 48), "The query needs more memory than allowed (256 MB") << child.Output;
    // Refused after a few of its twelve rows: well before half of them were made.
    EXPECT_LT(std::atof(seconds.c_str()), 6 * std::atof(oneRow.Output.c_str()))
        << child.Output << "\none row: " << oneRow.Output;
    // The sanitizers slow the engine down and keep freed memory a while; the bound of 1 GB that this
    // replaced took 13-29 s and 1,168 MB either way.
    double kSlower = 1.0;
#if defined(__SANITIZE_ADDRESS__)
    kSlower = 4.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    kSlower = 4.0;
#endif
#endif
    EXPECT_LT(std::atol(megabytes.c_str()), kSlower > 1 ? 500 : 300) << child.Output;
}

// printf repeats a %c once per unit of its precision, and went on long after the text had passed
// the length bound, with no look at the clock or at a Cancel: such a format now answers NULL at
// once, as any printf past the bound does, and ordinary formats keep the engine's own results.
TEST_F(SqlEngineTest, PrintfPastTheLengthBoundAnswersAtOnce)
{
    TSqlLimits limits;
    limits.ValueBytes = 1000000;
    ScopedSqlLimits scope(limits);
    const auto start = std::chrono::steady_clock::now();
    for (const char* sql : {"SELECT printf('%.*c', 1000000000, 'x') IS NULL", "SELECT format('%.2000000c', 'x') IS NULL",
                            "SELECT zeroblob(1000), printf('%.*c', 1000000000, 'x') IS NULL FROM 'data.dbf' LIMIT 1"}) {
        const TSqlResult result = engine_.Select(sql);
        EXPECT_EQ(result.Rows.at(0).back().IntegerValue(), 1) << sql;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    const struct {
        const char* sql;
        const char* text;
    } formats[] = {
        {"SELECT printf('%5.2f|%c|%s|%.3c|%%|%-3d|', 3.14159, 'y', 'ab', 'z', 7)", " 3.14|y|ab|zzz|%|7  |"},
        {"SELECT format('%q %.*c', 'it''s', 4, '-')", "it''s ----"},
        {"SELECT printf('%.999999999s', NAME) FROM 'data.dbf' WHERE ID = 1", "Karel"},
        {"SELECT printf('%d', ID) FROM 'data.dbf' WHERE ID = 6", "6"},
    };
    for (const auto& f : formats) EXPECT_EQ(engine_.Select(f.sql).Rows.at(0).at(0).StringValue(), f.text) << f.sql;
    EXPECT_TRUE(engine_.Select("SELECT printf(NULL)").Rows.at(0).at(0).IsNull());
}

TEST(SqlFormat, WidthsAndCharacterRepeatsAboveTheBound)
{
    const struct {
        const char* format;
        std::vector<long long> arguments;
        bool exceeds;
    } cases[] = {
        {"%.*c", {1000000000}, true},
        {"%.*c", {-1000000000}, true},
        {"%.1001c", {}, true},
        {"%.1000c", {}, false},
        {"%2000d", {}, true},
        {"%-*s", {5000}, true},
        {"%.999999999s", {}, false},   // a precision only cuts a text
        {"%.999999999f", {}, false},   // the engine answers NULL for it without a loop
        {"%d %.*c", {2000, 5}, false}, // the first argument is the %d's value
        {"%d %.*c", {1, 2000}, true},
        {"%% %.*c", {2000}, true},
        {"%lld%,5d%!.3f", {1, 2, 3}, false},
        {"ends in %", {}, false},
        {"%.*", {5000}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatExceedsLength(c.format, c.arguments, 1000), c.exceeds) << c.format;
}

// The user can stop a statement: from the progress hook (a Cancel button) or from another thread.
// A cancel while nothing runs stops nothing later.
TEST_F(SqlEngineTest, RunningStatementsCanBeCancelled)
{
    TSqlLimits limits;
    limits.Seconds = 60;
    ScopedSqlLimits scope(limits);
    const std::string endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c";
    CancelSqlStatements();
    EXPECT_EQ(Count("select count(*) from 'data.dbf'"), 6);

    int calls = 0;
    SetSqlProgressHook([&] {
        if (++calls == 3) CancelSqlStatements();
    });
    EXPECT_EQ(ErrorOf(engine_, endless), "The query was cancelled.");
    EXPECT_EQ(calls, 3);
    SetSqlProgressHook(nullptr);

    // The other thread cancels once the statement runs (its progress hook has been called); a
    // statement the cancel missed would end at the time bound with another message.
    std::atomic<bool> running{false}, ended{false};
    SetSqlProgressHook([&] { running = true; });
    std::thread canceller([&] {
        while (!running && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CancelSqlStatements();
    });
    EXPECT_EQ(ErrorOf(engine_, endless), "The query was cancelled.");
    ended = true;
    canceller.join();
    SetSqlProgressHook(nullptr);
    EXPECT_EQ(Count("select count(*) from 'data.dbf'"), 6);
}

TEST_F(SqlEngineTest, InsertUpdateDeleteReachTheFile)
{
    EXPECT_EQ(engine_.ExecSQL("INSERT INTO 'data.dbf' (ID, NAME, AGE, BORN, SMOKER, NOTE) "
                              "VALUES (7, 'Žofie', 19.26, '2005-02-28', TRUE, 'nová poznámka')"),
              1);
    EXPECT_EQ(engine_.ExecSQL("UPDATE 'data.dbf' SET TOWN = 'Ostrava', AGE = AGE + 1 WHERE TOWN = 'Brno'"), 3);
    EXPECT_EQ(engine_.ExecSQL("DELETE FROM 'data.dbf' WHERE NAME LIKE 'K%'"), 2);
    EXPECT_EQ(engine_.ExecSQL("UPDATE data SET NOTE = NULL, SMOKER = FALSE WHERE ID = 7"), 1);
    EXPECT_EQ(dbtest::DbfReadRows(path_), (Rows{"2|karla|25.0|1995-06-01|False|Praha|None", "4|Eva|41.0|None|True|Praha|None",
                                                "5|Zdena|25.0|2001-03-03|None||None", "6|O'Neil|61.0|1961-07-20|False|Ostrava|None",
                                                "7|Žofie|19.3|2005-02-28|False||None"}));
}

TEST_F(SqlEngineTest, ComparisonsFollowTheDBaseDriver)
{
    ScopedFormatSettings format([] {
        TFormatSettings s = TFormatSettings::Invariant();
        s.DateSeparator = '.';
        s.ShortDateFormat = "d.M.yyyy";
        return s;
    }());
    struct Case {
        const char* where;
        long long count;
    };
    const Case cases[] = {
        {"NAME LIKE 'ka%'", 1},          {"NAME LIKE 'K%'", 2},       {"NAME LIKE '%A%'", 0},
        {"NAME = 'karel'", 0},           {"SMOKER = TRUE", 2},        {"SMOKER = FALSE", 3},
        {"NOT SMOKER", 3},               {"BORN > '2000-01-01'", 1},  {"BORN = '20.7.1961'", 1},
        {"BORN BETWEEN '1.1.1980' AND '31.12.1990'", 2},              {"TOWN IS NULL", 1},
        {"AGE = 25", 2},                 {"ID = 3.0", 1},             {"NOTE LIKE 'likes%'", 1},
        {"NAME = '1.1.1980'", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(Count(std::string("select count(*) from 'data.dbf' where ") + c.where), c.count);
    }
}

// GDAL reads the same file and counts with its own SQLite dialect. (Its dialect fails on deleted
// records, so the table here has none; DELETE is checked with dbfread above.)
std::map<std::string, std::string> GdalCounts(const std::string& folder, const std::string& layer, const std::string& field)
{
    const Rows lines = dbtest::Lines(dbtest::Run("ogrinfo -ro -q -dialect sqlite -sql 'select " + field + ", count(*) as n from " + layer +
                                                 " group by " + field + "' " + folder + "/" + layer + ".dbf"));
    std::map<std::string, std::string> counts;
    std::string value;
    for (const std::string& line : lines) {
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos) continue;
        if (line.find("  n (") == 0) counts[value] = line.substr(eq + 3);
        else value = line.substr(eq + 3);
    }
    return counts;
}

TEST_F(SqlEngineTest, GroupByCountsEqualGdals)
{
    const std::string path = dir_.file("many.dbf");
    TDbfFile::Create(path, {{"CAT", 'C', 10, 0}, {"NUM", 'N', 4, 0}}, 4, 1250);
    {
        TDbfFile file(path, false);
        for (int i = 0; i < 3000; ++i) {
            std::string record = file.BlankRecord();
            if (i % 11 != 0) file.SetValue(record.data(), 0, Variant::String("c" + std::to_string(i * 7 % 13)));
            if (i % 5 != 0) file.SetValue(record.data(), 1, Variant::Float(i % 17 * (i % 3)));
            file.AppendRecord(record.data());
        }
    }
    for (const char* field : {"CAT", "NUM"}) {
        SCOPED_TRACE(field);
        std::map<std::string, std::string> ours;
        const TSqlResult result = engine_.Select(std::string("select ") + field + ", count(*) as n from 'many.dbf' group by " + field);
        for (const auto& row : result.Rows) {
            const Variant& v = row[0];
            const std::string text = v.IsNull() ? "(null)" : v.Type() == TVarType::String ? v.StringValue() : std::to_string(int(v.FloatValue()));
            ours[text] = std::to_string(row[1].IntegerValue());
        }
        const auto gdal = GdalCounts(dir_.path().string(), "many", field);
        EXPECT_GT(gdal.size(), 10u);
        EXPECT_EQ(ours, gdal);
    }
    EXPECT_EQ(Count("select count(*) from 'many.dbf' where CAT = 'c3' group by CAT"), std::stoll(GdalCounts(dir_.path().string(), "many", "CAT")["c3"]));
}

// Values of a wide number field keep every stored digit through SQL: read, compared and ordered
// exactly (12345678901234567890 and ...891 are one double), found by MIN and MAX, picked by a
// literal or a parameter, and copied digit for digit; a double computed from them that lost
// digits is not written.
TEST_F(SqlEngineTest, WideNumbersKeepTheirDigitsThroughReadsComparesAndWrites)
{
    const std::string path = dir_.file("wide.dbf");
    TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"N", 'N', 20, 0}, {"D", 'N', 20, 2}}, 4, 1250);
    const char* const values[][2] = {
        {"12345678901234567890", "12345678901234567.89"}, {"-9999999999999999999", "-1.50"}, {"12345678901234567891", "0.10"},
        {"9007199254740993", "99982813206518889.96"},      {"5", nullptr},                    {nullptr, "-9998281320651888.96"},
        {"10000000000000000000", "7"},
    };
    {
        TTable table;
        table.SetTableName(path);
        table.Open();
        for (size_t i = 0; i < std::size(values); ++i) {
            table.Append();
            table.FieldByName("ID").SetAsInteger(int(i) + 1);
            if (values[i][0]) table.FieldByName("N").SetAsString(values[i][0]);
            if (values[i][1]) table.FieldByName("D").SetAsString(values[i][1]);
            table.Post();
        }
    }
    auto rows = [&](const std::string& sql, const TSqlParamValues& params = {}) {
        std::string text;
        for (const auto& row : engine_.Select(sql, params).Rows) {
            std::string line;
            for (const Variant& v : row)
                line += (line.empty() ? "" : "|") + (v.IsNull() ? std::string("NULL") : !v.Digits().empty() ? v.Digits()
                                                     : v.Type() == TVarType::String                     ? v.StringValue()
                                                                                                       : ShortestDecimal(v.FloatValue()));
            text += (text.empty() ? "" : ",") + line;
        }
        return text;
    };
    struct Case {
        const char* sql;
        const char* rows;
    };
    const Case cases[] = {
        {"SELECT N FROM wide WHERE ID IN (1, 2, 7)", "12345678901234567890,-9999999999999999999,10000000000000000000"},
        {"SELECT ID FROM wide ORDER BY N", "6,2,5,4,7,1,3"},
        {"SELECT ID FROM wide ORDER BY D DESC", "4,1,7,3,2,6,5"},
        {"SELECT ID FROM wide WHERE N = 12345678901234567890", "1"},
        {"SELECT ID FROM wide WHERE N = -9999999999999999999", "2"},
        {"SELECT ID FROM wide WHERE N IN (12345678901234567891, 5)", "3,5"},
        {"SELECT ID FROM wide WHERE N > 10000000000000000000", "1,3"},
        {"SELECT ID FROM wide WHERE N < 0 OR N = 5.0", "2,5"},
        {"SELECT ID FROM wide WHERE N = 9007199254740992", ""},
        {"SELECT ID FROM wide WHERE D = 12345678901234567.89", "1"},
        {"SELECT MAX(N), MIN(N), MAX(D) FROM wide", "12345678901234567891|-9999999999999999999|99982813206518889.96"},
        {"SELECT DISTINCT N FROM wide WHERE N > 1e19 ORDER BY 1", "12345678901234567890,12345678901234567891"},
    };
    for (const Case& c : cases) EXPECT_EQ(rows(c.sql), c.rows) << c.sql;
    EXPECT_EQ(rows("SELECT ID FROM wide WHERE N = :n", {{"n", Variant::Number(12345678901234567891.0, "12345678901234567891")}}), "3");

    engine_.ExecSQL("INSERT INTO wide (ID, N, D) SELECT ID + 100, N, D FROM wide");
    EXPECT_EQ(rows("SELECT N, D FROM wide WHERE ID > 100 ORDER BY ID"), rows("SELECT N, D FROM wide WHERE ID < 100 ORDER BY ID"));
    engine_.ExecSQL("UPDATE wide SET N = N + 1 WHERE ID = 4");
    engine_.ExecSQL("UPDATE wide SET N = -9999999999999999998 WHERE ID = 5");
    engine_.ExecSQL("UPDATE wide SET N = :n WHERE ID = 6", {{"n", Variant::Float(1e20 / 2)}});  // as a grid edit binds it
    EXPECT_EQ(rows("SELECT N FROM wide WHERE ID IN (4, 5, 6)"), "9007199254740994,-9999999999999999998,50000000000000000000");
    for (const char* sql : {"UPDATE wide SET N = N * 1 WHERE ID = 1", "UPDATE wide SET N = N + 1 WHERE ID = 3"}) {
        SCOPED_TRACE(sql);
        ExpectError(sql, "Value 1.2345678901234567e+19 for field N");
    }
    EXPECT_EQ(rows("SELECT N FROM wide WHERE ID IN (1, 3)"), "12345678901234567890,12345678901234567891");
}

// A statement that fails part way leaves the table and its memos as they were: the records it
// appended go, the records it changed or deleted come back, with the memos it wrote.
TEST_F(SqlEngineTest, AStatementThatFailsPartWayLeavesEveryTableAsItWas)
{
    const std::string memoPath = fs::path(path_).replace_extension(".dbt").string();
    const std::string copyPath = dir_.file("copy.dbf");
    TDbfFile::Create(copyPath, {{"ID", 'N', 6, 0}, {"AGE", 'N', 5, 1}}, 4, 1250);
    engine_.ExecSQL("INSERT INTO 'copy.dbf' SELECT ID, AGE FROM 'data.dbf' WHERE ID <= 2");
    const ErrorCase cases[] = {
        // AGE * 20 of the last record (60) is 1200, too wide for N(5,1)
        {"INSERT INTO 'data.dbf' (ID, AGE, NOTE) SELECT ID + 100, AGE * 20, 'copied ' || ID FROM 'data.dbf'", "does not fit into field AGE"},
        {"UPDATE 'data.dbf' SET AGE = AGE * 20, NOTE = 'changed' WHERE ID <> 3", "does not fit into field AGE"},
        {"UPDATE 'copy.dbf' SET AGE = AGE * 40", "does not fit into field AGE"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::string table = qbtest::ReadFileBytes(path_), memos = qbtest::ReadFileBytes(memoPath);
        const std::string copy = qbtest::ReadFileBytes(copyPath);
        ExpectError(c.sql, c.message);
        EXPECT_EQ(qbtest::ReadFileBytes(path_), table);
        EXPECT_EQ(qbtest::ReadFileBytes(memoPath), memos);
        EXPECT_EQ(qbtest::ReadFileBytes(copyPath), copy);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM 'data.dbf'"), 6);
    // The table goes on taking statements, its memos with it.
    engine_.ExecSQL("INSERT INTO 'data.dbf' (ID, NOTE) VALUES (7, 'after')");
    const TSqlResult result = engine_.Select("SELECT NOTE FROM 'data.dbf' WHERE ID IN (3, 7) ORDER BY ID");
    ASSERT_EQ(result.Rows.size(), 2u);
    EXPECT_EQ(result.Rows[0][0].StringValue(), "x");
    EXPECT_EQ(result.Rows[1][0].StringValue(), "after");
}

TEST_F(SqlEngineTest, BadStatementsGiveAMessageWriteNothingAndLeaveTheTableUsable)
{
    TTable table;
    table.SetTableName(path_);
    table.Open();
    const std::string before = qbtest::ReadFileBytes(path_);
    const ErrorCase cases[] = {
        {"SELECT * FORM 'data.dbf'", "SQL error: near \"FORM\": syntax error"},
        {"SELECT * FROM 'nothere.dbf'", "Table does not exist: nothere.dbf"},
        {"UPDATE nothere SET A = 1", "Table does not exist: nothere"},
        {"DELETE FROM 'data.dbf' WHERE", "SQL error: incomplete input"},
        {"SELECT NAME FROM 'data.dbf' WHERE (NAME='O'Neil')", "syntax error"},
        {"SELECT NAME FROM 'data.dbf' WHERE (NAME=Karel)", "no such column: Karel"},
        {"SELECT 1; DELETE FROM 'data.dbf'", "Only one SQL statement"},
        {"UPDATE 'data.dbf' SET NAME = 'x' WHERE NAME = 'unterminated", "unterminated quoted text"},
        {"UPDATE 'data.dbf' SET AGE = 123456 WHERE ID = 1", "does not fit into field AGE"},
        {"UPDATE 'data.dbf' SET BORN = 'tomorrow' WHERE ID = 1", "'tomorrow' is not a valid date for field BORN"},
        {"INSERT INTO 'data.dbf' (ID, SMOKER) VALUES (9, 'perhaps')", "'PERHAPS' is not a valid logical value for field SMOKER"},
        {"  ", "The SQL text is empty"},
        {"ATTACH DATABASE 'other.db' AS other", "not authorized"},
        {"PRAGMA case_sensitive_like = OFF", "not authorized"},
        {"CREATE VIRTUAL TABLE temp.x USING dbf", "not authorized"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.sql);
        ExpectError(c.sql, c.message);
    }
    EXPECT_EQ(qbtest::ReadFileBytes(path_), before);
    EXPECT_FALSE(fs::exists(dir_.file("other.db")));

    EXPECT_EQ(table.RecordCount(), 6);
    table.Edit();
    table.FieldByName("NAME").SetAsString("Karl");
    table.Post();
    EXPECT_EQ(Count("select count(*) from 'data.dbf' where NAME = 'Karl'"), 1);
}

}  // namespace
