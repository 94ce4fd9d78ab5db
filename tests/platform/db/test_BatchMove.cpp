// Batch moves in every mode from a table or a query into dBase tables, checked with dbfread.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/core/CodePage.h"
#include "platform/core/SafeFile.h"
#include "platform/core/SettingsFolder.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfFile.h"
#include "platform/db/ParadoxFile.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/TestSupport.h"
#include "support_DbTools.h"
#include "support_SqlTables.h"

namespace {

using Rows = std::vector<std::string>;

// Gives each test a fresh folder with the survey table as source_, and a destination_ that the
// test points at a file. The program's code page is global state, so TearDown puts it back to 0
// for the tests that follow. dir_ is declared before the tables and is therefore destroyed after
// them, when they no longer use its files.
class BatchMoveTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetProgramCodePage(1250);
        sourcePath_ = dbtest::MakeSurveyTable(dir_.path().string());
        source_.SetTableName(sourcePath_);
    }
    void TearDown() override { SetProgramCodePage(0); }

    // dest.dbf: ID N(6,0), NAME C(6), EXTRA C(3), with the given IDs named "old".
    std::string MakeDestination(const std::vector<int>& ids, int idWidth = 6)
    {
        // The file name is the same on each call, so a later call replaces the earlier table and a
        // path kept from the first call stays good. An idWidth of 1 makes a column that holds no
        // ID above 9, which the problem tests rely on.
        const std::string path = dir_.file("dest.dbf");
        TDbfFile::Create(path, {{"ID", 'N', idWidth, 0}, {"NAME", 'C', 6, 0}, {"EXTRA", 'C', 3, 0}}, 4, 1250);
        TTable table;
        table.SetTableName(path);
        table.Open();
        for (int id : ids) {
            table.Append();
            table.FieldByName("ID").SetAsInteger(id);
            table.FieldByName("NAME").SetAsString("old");
            table.FieldByName("EXTRA").SetAsString("x");
            table.Post();
        }
        // The records were written through the local table; destination_ is only given the name
        // here and is left for the move to open.
        destination_.SetTableName(path);
        return path;
    }

    // Runs one move with the default handling of problems and returns its count. For the modes
    // that match by key, the caller must have set the index of destination_ first.
    int Move(TBatchMode mode, TDataSet& source)
    {
        TBatchMove move;
        move.Source = &source;
        move.SetDestination(&destination_);
        move.Mode = mode;
        move.Execute();
        return move.MovedCount();
    }

    qbtest::TempDir dir_;
    std::string sourcePath_;
    TTable source_;
    TTable destination_;
};

// One mode with the IDs the destination starts with, the count the move should report and the rows
// it should leave, in file order.
struct ModeCase {
    const char* what;
    TBatchMode mode;
    std::vector<int> existing;
    int moved;
    Rows expected;  // dbfread rows of dest.dbf
};

// The source has IDs 1 to 6 and no EXTRA column. In "update by key" the destination holds 2, 9 and
// 4: records 2 and 4 get their new names and keep their "x", 9 has no partner and stays "old", and
// source records without a match are not added, so 2 are moved. "append and update" changes 2 and
// appends the other five, which makes 6.
const ModeCase kModes[] = {
    {"append", batAppend, {9}, 6,
     {"9|old|x", "1|Karel|", "2|karla|", "3|Kamil|", "4|Eva|", "5|Zdena|", "6|O'Neil|"}},
    {"update by key", batUpdate, {2, 9, 4}, 2, {"2|karla|x", "9|old|x", "4|Eva|x"}},
    {"append and update", batAppendUpdate, {2, 9}, 6,
     {"2|karla|x", "9|old|x", "1|Karel|", "3|Kamil|", "4|Eva|", "5|Zdena|", "6|O'Neil|"}},
    {"delete by key", batDelete, {2, 9, 4}, 2, {"9|old|x"}},
};

TEST_F(BatchMoveTest, ModesMatchColumnsByNameAndRecordsByKey)
{
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.what);
        const std::string path = MakeDestination(c.existing);
        // The keyed modes find the matching record through this index. Append needs none and adds
        // its six records behind record 9.
        destination_.SetIndexFieldNames(c.mode == batAppend ? "" : "ID");
        EXPECT_EQ(Move(c.mode, source_), c.moved);
        EXPECT_EQ(dbtest::DbfReadRows(path), c.expected);
    }
}

TEST_F(BatchMoveTest, CopyCreatesTheDestinationWithTheSourceFields)
{
    const std::string path = dir_.file("copy.dbf");
    destination_.SetTableName(path);
    EXPECT_EQ(Move(batCopy, source_), 6);
    // Both files go through the same reader, so this compares values, blanks and memos; the field
    // definitions are checked separately below.
    EXPECT_EQ(dbtest::DbfReadRows(path), dbtest::DbfReadRows(sourcePath_));
    const std::string fields = dbtest::RunPython(R"(
import sys, dbfread
for f in dbfread.DBF(sys.argv[1]).fields: print(f.name, f.type, f.length, f.decimal_count)
)",
                                                 {path});
    EXPECT_EQ(dbtest::Lines(fields), (Rows{"ID N 6 0", "NAME C 20 0", "AGE N 5 1", "BORN D 8 0", "SMOKER L 1 0", "TOWN C 10 0", "NOTE M 10 0"}));

    // Copying over an existing table replaces its records and fields.
    MakeDestination({7, 8});
    TQuery query;
    query.SetDatabaseName(dir_.path().string());
    query.SQL().Add("select TOWN, count(*) as N from 'data.dbf' group by TOWN");
    EXPECT_EQ(Move(batCopy, query), 3);
    // The group without a town comes first and holds only Zdena, and dbfread shows its blank text
    // as an empty string. The old ID, NAME and EXTRA columns are gone, since copy takes its fields
    // from the query.
    EXPECT_EQ(dbtest::DbfReadRows(dir_.file("dest.dbf")), (Rows{"|1", "Brno|3", "Praha|2"}));
}

TEST_F(BatchMoveTest, ProblemsAbortOrAreSkipped)
{
    TQuery doubled;  // IDs 2, 4, .. 12: the last two do not fit N(1,0)
    doubled.SetDatabaseName(dir_.path().string());
    doubled.SQL().Add("SELECT ID * 2 AS ID, NAME FROM 'data.dbf' ORDER BY ID");

    const std::string path = MakeDestination({}, 1);
    TBatchMove move;
    move.Source = &doubled;
    move.SetDestination(&destination_);
    move.AbortOnProblem = false;
    move.Execute();
    // The doubled IDs 2, 4, 6 and 8 fit one digit and are moved; 10 and 12 are skipped and counted
    // as problems.
    EXPECT_EQ(move.MovedCount(), 4);
    EXPECT_EQ(move.ProblemCount(), 2);
    EXPECT_EQ(dbtest::DbfReadRows(path).size(), 4u);

    // Starts again from an empty table under the same path. The same move object is executed a
    // second time, so the count of 0 below also shows that Execute does not carry over the 4 from
    // the first run.
    MakeDestination({}, 1);
    move.AbortOnProblem = true;
    EXPECT_THROW(move.Execute(), EDatabaseError);
    EXPECT_EQ(move.MovedCount(), 0);  // refused before the first record moved
    EXPECT_EQ(dbtest::DbfReadRows(path).size(), 0u);
}

// A move that is all or nothing leaves the destination's files as they were when it stops: at a
// problem, or when its progress says stop. Its records, also those the batch wrote in an earlier
// step, and its memos leave the files again; the table goes on working.
TEST_F(BatchMoveTest, AllOrNothingTakesItsAppendsBackWhenItStops)
{
    // The fields are shared with the big table below, except for ID, which is wider there.
    const std::vector<TDbfField> fields = {{"ID", 'N', 6, 0}, {"NAME", 'C', 200, 0}, {"NOTE", 'M', 10, 0}};
    const std::string path = dir_.file("memo.dbf");
    TDbfFile::Create(path, fields, 4, 1250);
    destination_.SetTableName(path);
    destination_.Open();
    // One record with a memo gives both files content that has to survive: the table's bytes and
    // the memo file's bytes are compared after each stop.
    destination_.Append();
    destination_.FieldByName("ID").SetAsInteger(1);
    destination_.FieldByName("NOTE").SetAsString("kept");
    destination_.Post();
    destination_.Close();
    // 6 MB of records with a memo now and then; record 29,000's ID does not fit the destination.
    constexpr int kBig = 30000, kBad = 29000;
    const std::string bigPath = dir_.file("big.dbf");
    // The ID is eight digits wide here, so 12345678 can be stored in the source but not in the six
    // digits of the destination. NAME stays blank and is there for its 200 bytes per record.
    TDbfFile::Create(bigPath, {{"ID", 'N', 8, 0}, fields[1], fields[2]}, 4, 1250);
    {
        TDbfFile big(bigPath, false);
        big.BeginAppendBatch();
        std::string record = big.BlankRecord();
        for (int i = 0; i < kBig; ++i) {
            big.SetValue(record.data(), 0, Variant::Float(i == kBad ? 12345678 : i % 1000));
            // One record buffer serves the whole loop, so the memo has to be cleared with an empty
            // Variant on the other passes; otherwise the records after 0 would keep its memo.
            // Memos fall on records 0, 5000, 10000 and so on.
            big.SetValue(record.data(), 2, i % 5000 == 0 ? Variant::String("memo " + std::to_string(i)) : Variant());
            big.AppendRecord(record.data());
        }
        big.EndAppendBatch();
    }
    TTable big;
    big.SetTableName(bigPath);
    // Taken while destination_ is closed, so these are the complete files from before the first
    // move.
    const std::string tableBytes = qbtest::ReadFileBytes(path);
    const std::string memoBytes = qbtest::ReadFileBytes(dir_.file("memo.dbt"));

    // The order matters: the first pass needs the record that does not fit, and its last lines
    // repair that record so that the second pass gets as far as its progress callback.
    for (const bool problem : {true, false}) {
        SCOPED_TRACE(problem ? "a problem" : "stopped by its progress");
        TBatchMove move;
        move.Source = &big;
        move.SetDestination(&destination_);
        move.AllOrNothing = true;
        int calls = 0;
        move.OnProgress = [&](int done, int total) {
            // The callback runs once per moved record, with done counting from 1. In the second
            // pass it first answers false at done 29000, so calls ends at 29000, while in the
            // first pass it is not reached.
            EXPECT_EQ(done, ++calls);
            EXPECT_EQ(total, kBig);
            return problem || done < kBad;
        };
        if (problem) {
            EXPECT_THROW(move.Execute(), EDatabaseError);
        } else {
            move.Execute();
            EXPECT_TRUE(move.Stopped());
            EXPECT_EQ(move.MovedCount(), 0);
        }
        EXPECT_EQ(calls, problem ? 0 : kBad) << "a value that does not fit is found before any record moves";
        // The header's date of the last change may differ; everything else is as it was.
        const std::string bytes = qbtest::ReadFileBytes(path);
        EXPECT_EQ(bytes.size(), tableBytes.size());
        // The first four bytes are left out: the version byte and the three bytes of the date.
        // What follows includes the record count, so a count left too high would show here.
        EXPECT_TRUE(bytes.substr(4) == tableBytes.substr(4));
        EXPECT_TRUE(qbtest::ReadFileBytes(dir_.file("memo.dbt")) == memoBytes);
        EXPECT_EQ(dbtest::DbfReadRows(path), (Rows{"1||kept"}));
        if (!problem) continue;
        // Without the record that does not fit, the move runs until its progress stops it.
        big.Close();
        // Opened for writing after the source table was closed, and closed again at the end of the
        // loop body, before the next pass reads the file.
        TDbfFile file(bigPath, false);
        std::string record = file.BlankRecord();
        // Records are addressed from 0 here, so index kBad is the one the loop above wrote with i
        // == kBad. Its ID becomes 1, which fits.
        file.ReadRecord(kBad, record.data());
        file.SetValue(record.data(), 0, Variant::Float(1));
        file.WriteRecord(kBad, record.data());
    }

    // After a stop the open table shows its records and takes new ones; without AllOrNothing a
    // stop keeps what was moved.
    destination_.Open();
    TBatchMove move;
    move.Source = &big;
    move.SetDestination(&destination_);
    move.AllOrNothing = true;
    // Answers false once the third record has been moved. With AllOrNothing those three are taken
    // back and one record remains; without it they stay, which makes 1 + 3 = 4.
    move.OnProgress = [](int done, int) { return done < 3; };
    move.Execute();
    EXPECT_EQ(destination_.RecordCount(), 1);
    EXPECT_EQ(destination_.FieldByName("NOTE").AsString(), "kept");
    move.AllOrNothing = false;
    move.Execute();
    EXPECT_TRUE(move.Stopped());
    EXPECT_EQ(move.MovedCount(), 3);
    EXPECT_EQ(destination_.RecordCount(), 4);
    destination_.Close();
    // The kept records are source records 0, 1 and 2. Only record 0 has a memo, because 0 % 5000
    // is 0; dbfread prints None for the others.
    EXPECT_EQ(dbtest::DbfReadRows(path), (Rows{"1||kept", "0||memo 0", "1||None", "2||None"}));
}

TEST_F(BatchMoveTest, RefusedMovesWriteNothing)
{
    const std::string path = MakeDestination({2});
    const std::string before = qbtest::ReadFileBytes(path);
    // Each of these modes looks up records by key, so without an index the move is refused as a
    // whole. The destination's bytes are compared after the loop, so a write by one of the three
    // would show.
    for (TBatchMode mode : {batUpdate, batAppendUpdate, batDelete}) {  // no index on the destination
        TBatchMove move;
        move.Source = &source_;
        move.SetDestination(&destination_);
        move.Mode = mode;
        EXPECT_THROW(move.Execute(), EDatabaseError);
    }
    EXPECT_EQ(qbtest::ReadFileBytes(path), before);

    // A second table object on the source's own file: a copy would replace the very records it is
    // reading. The six records counted below show that the refusal comes before the file is
    // touched.
    TTable same;
    same.SetTableName(sourcePath_);
    TBatchMove onto;
    onto.Source = &source_;
    onto.SetDestination(&same);
    onto.Mode = batCopy;
    EXPECT_THROW(onto.Execute(), EDatabaseError);
    EXPECT_EQ(dbtest::DbfReadRows(sourcePath_).size(), 6u);

    // Has a source but no destination.
    TBatchMove incomplete;
    incomplete.Source = &source_;
    EXPECT_THROW(incomplete.Execute(), EDatabaseError);
}

}  // namespace

// An import killed midway (kill -9 once several megabytes of its records reached the file) leaves
// nothing of it: the table holds its old records, every reader agrees, and the next program to
// write it cuts the uncounted bytes away.
TEST_F(BatchMoveTest, ImportKilledMidwayLeavesNothingInTheTable)
{
    const std::vector<TDbfField> fields = {{"ID", 'N', 6, 0}, {"NAME", 'C', 200, 0}, {"NOTE", 'M', 10, 0}};
    const std::string path = dir_.file("memo.dbf");
    TDbfFile::Create(path, fields, 4, 1250);
    destination_.SetTableName(path);
    destination_.Open();
    destination_.Append();
    destination_.FieldByName("ID").SetAsInteger(1);
    destination_.FieldByName("NOTE").SetAsString("kept");
    destination_.Post();
    destination_.Close();
    constexpr int kBig = 30000, kKilledAt = 25000;  // 5 MB moved when it dies
    const std::string bigPath = dir_.file("big.dbf");
    TDbfFile::Create(bigPath, fields, 4, 1250);
    {
        TDbfFile big(bigPath, false);
        big.BeginAppendBatch();
        std::string record = big.BlankRecord();
        for (int i = 0; i < kBig; ++i) {
            big.SetValue(record.data(), 0, Variant::Float(i % 1000));
            big.SetValue(record.data(), 2, i % 5000 == 0 ? Variant::String("memo " + std::to_string(i)) : Variant());
            big.AppendRecord(record.data());
        }
        big.EndAppendBatch();
    }
    // Measured before the fork, with the table closed, as the length the file must return to.
    const uint64_t size = std::filesystem::file_size(path);

    // The child is a separate process, so killing it leaves the files as a crash would, while the
    // parent and its fixture live on to inspect them.
    const pid_t child = fork();
    if (child == 0) {
        TTable big;
        big.SetTableName(bigPath);
        TBatchMove move;
        move.Source = &big;
        move.SetDestination(&destination_);
        move.AllOrNothing = true;
        move.OnProgress = [](int done, int) {
            // SIGKILL cannot be caught, so no destructor, rollback or buffer flush runs in the
            // child.
            if (done == kKilledAt) raise(SIGKILL);
            return true;
        };
        move.Execute();
        // Reached only if the kill did not happen. _exit skips destructors and exit handlers; a
        // normal return would run the fixture's clean-up in the child and delete the folder the
        // parent still needs.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the import was not killed";
    // A record takes 1 + 6 + 200 + 10 = 217 bytes, so 25000 of them come to about 5.4 MB. The
    // limit of 4 MB leaves room for records still buffered when the process died.
    EXPECT_GT(std::filesystem::file_size(path), size + 4000000) << "its records had reached the file";

    EXPECT_EQ(dbtest::DbfReadRows(path), (Rows{"1||kept"}));
    destination_.Open();
    EXPECT_EQ(destination_.RecordCount(), 1);
    EXPECT_EQ(destination_.FieldByName("NOTE").AsString(), "kept");
    destination_.Close();
    // The longer file is cut back by opening and closing the table here; no record had to be
    // written for it.
    EXPECT_EQ(std::filesystem::file_size(path), size);
}

// Files that belong together are replaced as one: a writer of two files killed at any of its
// renames leaves, after the next start, either both older files or both new ones, byte for byte,
// and nothing else (the table then reads its own memos). The kill-at-every-rename table is
// printed for the record.
namespace killed_renames {
// Both are changed only in forked children. The parent's copies stay 0, so each child starts
// counting its renames from 0.
int gKillAt = 0, gCalls = 0;
void KillAtNthReplace()
{
    // Counts before comparing, so the first call is number 1 and a gKillAt of 0 never matches.
    if (++gCalls == gKillAt) raise(SIGKILL);
}
}  // namespace killed_renames

TEST_F(BatchMoveTest, AWriterOfTwoFilesKilledAtAnyRenameLeavesTheOldPairOrTheNewOne)
{
    namespace fs = std::filesystem;
    // The older pair: five records, each with a memo that names its ID.
    const std::string olderFolder = dir_.file("older");
    fs::create_directory(olderFolder);
    const std::string older = olderFolder + "/out.dbf";
    TDbfFile::Create(older, {{"ID", 'N', 6, 0}, {"NOTE", 'M', 10, 0}}, 4, 1250);
    {
        TDbfFile file(older, false);
        std::string record = file.BlankRecord();
        for (int id = 1; id <= 5; ++id) {
            file.SetValue(record.data(), 0, Variant::Float(id));
            file.SetValue(record.data(), 1, Variant::String("old memo of " + std::to_string(id)));
            file.AppendRecord(record.data());
        }
    }
    // A table without a memo field, as the source for the case where the new version has no memo
    // file and the old one has to go.
    const std::string plainPath = olderFolder + "/plain.dbf";
    TDbfFile::Create(plainPath, {{"ID", 'N', 6, 0}}, 4, 1250);
    {
        TDbfFile file(plainPath, false);
        std::string record = file.BlankRecord();
        file.SetValue(record.data(), 0, Variant::Float(7));
        file.AppendRecord(record.data());
    }
    // older names the file the pair is copied to, and its extension decides whether that copy is
    // dBase or Paradox. write then replaces this copy, first undisturbed and then once per kill
    // point.
    struct TWriter {
        const char* what;
        std::string older;  // made over the older pair's copy of this kind
        std::function<void(const std::string& path)> write;
    };
    const auto copyFrom = [](const std::string& sourcePath) {
        // sourcePath is captured by value, since the parameter is gone by the time the returned
        // function runs.
        return [sourcePath](const std::string& path) {
            TTable source;
            source.SetTableName(sourcePath);
            dbtest::CopyInto(path, source);
        };
    };
    const TWriter writers[] = {
        {"copy to dBase, table and memo", "out.dbf", copyFrom(sourcePath_)},
        {"copy to dBase, no memos over a table with them", "out.dbf", copyFrom(plainPath)},
        {"copy to Paradox, table and blobs", "out.db", copyFrom(sourcePath_)},
        {"table layer's Create over a table with memos", "out.dbf",
         [](const std::string& path) { TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NOTE", 'M', 10, 0}}, 4, 1250); }},
        {"Paradox table layer's Create over a table with blobs", "out.db",
         [this](const std::string& path) {
             TTable source;
             source.SetTableName(sourcePath_);
             source.Open();
             TParadoxTable table;
             table.TableName = path;
             CopyFieldDefs(source, table.FieldDefs());
             table.CreateTable();
         }},
    };
    // Puts the folder back to a recorded state: entries not in it are removed and the files are
    // rewritten with their bytes. Folders are left alone, because the state holds only their
    // presence.
    const auto setState = [&](const std::map<std::string, std::string>& state) {
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            if (!state.count(entry.path().filename().string())) fs::remove_all(entry.path());
        for (const auto& [name, bytes] : state)
            if (bytes != "folder") qbtest::WriteFileBytes(dir_.file(name), bytes);
    };
    // A Paradox header holds the second it was written at.
    const auto stateNow = [&] {
        // Zeroes four bytes from 0x60 in Paradox tables, so that two writes in different seconds
        // compare equal. The size test keeps the replacement inside the string.
        auto state = dbtest::FolderState(dir_.path().string());
        for (auto& [name, bytes] : state)
            if (fs::path(name).extension() == ".db" && bytes.size() > 0x64) bytes.replace(0x60, 4, 4, '\0');
        return state;
    };
    const fs::path settings = SettingsFolder();
    std::string table = "writer | rename N | state after the next start\n";
    for (const TWriter& writer : writers) {
        SCOPED_TRACE(writer.what);
        const std::string path = dir_.file(writer.older);
        // Takes away what the previous writer left, so that each case starts with only the older
        // pair of its own kind.
        fs::remove(dir_.file("out.dbf"));
        fs::remove(dir_.file("out.dbt"));
        fs::remove(dir_.file("out.db"));
        fs::remove(dir_.file("out.mb"));
        TTable olderTable;
        olderTable.SetTableName(older);
        dbtest::CopyInto(path, olderTable);
        // Two snapshots with different uses: before has the Paradox time blanked and serves for
        // comparison, bytesBefore has the real bytes and serves to restore the files.
        const auto before = stateNow();
        const auto bytesBefore = dbtest::FolderState(dir_.path().string());
        writer.write(path);
        const auto after = stateNow();
        // If the writer changed nothing, the older and the new pair could not be told apart and
        // the checks below would prove nothing.
        ASSERT_NE(after, before);
        // Kills the writer at its first rename, then at its second, and so on, until a child gets
        // through. A writer with three renames is killed for n = 1, 2 and 3 and exits normally at
        // n = 4.
        for (int n = 1;; ++n) {
            setState(bytesBefore);
            const pid_t child = fork();
            if (child == 0) {
                killed_renames::gKillAt = n;
                SetReplaceHook(&killed_renames::KillAtNthReplace);
                writer.write(path);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            if (WIFEXITED(status)) {
                // A child that exits at n made fewer than n renames, so n above 2 shows that at
                // least two kill points were tried.
                ASSERT_GT(n, 2) << "fewer renames than files";
                break;
            }
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            {
                // Plays the part of the next program start. Wait returns before the state is read,
                // so a clean-up still running cannot blur the result.
                TStartCleanUp start;
                start.Wait();
            }
            const auto state = stateNow();
            const char* outcome = state == before ? "older pair" : state == after ? "new pair" : "MIXED";
            table += std::string(writer.what) + " | " + std::to_string(n) + " | " + outcome + "\n";
            EXPECT_TRUE(state == before || state == after) << "killed at rename " << n;
            // Neither entry may remain in the settings folder, whichever way the interrupted
            // replacement was settled.
            EXPECT_FALSE(fs::exists(settings / "pending")) << "killed at rename " << n;
            EXPECT_FALSE(fs::exists(settings / "replacing")) << "killed at rename " << n;
        }
    }
    std::printf("%s", table.c_str());
}

// A copy killed midway (kill -9 with half its records moved) leaves the files it would replace
// whole, byte for byte, for every kind of file a copy writes; the next start removes what the
// killed copy left, and the next copy replaces them.
TEST_F(BatchMoveTest, CopyKilledMidwayLeavesTheOldFilesWhole)
{
    constexpr int kBig = 20000, kKilledAt = 10000;
    const std::string bigPath = dir_.file("big.dbf");
    TDbfFile::Create(bigPath, {{"ID", 'N', 6, 0}, {"NAME", 'C', 200, 0}, {"NOTE", 'M', 10, 0}}, 4, 1250);
    {
        TDbfFile big(bigPath, false);
        big.BeginAppendBatch();
        std::string record = big.BlankRecord();
        for (int i = 0; i < kBig; ++i) {
            big.SetValue(record.data(), 0, Variant::Float(i));
            // A memo on every thousandth record, so memos are already among the first 10000
            // records when the copy dies.
            big.SetValue(record.data(), 2, i % 1000 == 0 ? Variant::String("memo " + std::to_string(i)) : Variant());
            big.AppendRecord(record.data());
        }
        big.EndAppendBatch();
    }
    // The files of earlier passes stay in the folder and belong to the next snapshot, so a later
    // copy that disturbed them would fail too.
    for (const char* name : {"out.dbf", "out.db", "out.txt"}) {
        SCOPED_TRACE(name);
        const std::string path = dir_.file(name);
        ASSERT_EQ(dbtest::CopyInto(path, source_), 6);
        const auto before = dbtest::FolderState(dir_.path().string());

        const pid_t child = fork();
        if (child == 0) {
            TTable big;
            big.SetTableName(bigPath);
            dbtest::CopyInto(path, big, batCopy, [](int done, int) {
                if (done == kKilledAt) raise(SIGKILL);
                return true;
            });
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the copy was not killed";

        EXPECT_EQ(dbtest::FolderState(dir_.path().string()).size(), before.size() + 1) << "the copy's own folder stays until the next start";
        // Called in the parent once the child is dead, in place of a new start. The folder must
        // then equal the snapshot in names as well as in bytes.
        RemoveLeftTemporaries();
        EXPECT_EQ(dbtest::FolderState(dir_.path().string()), before);

        TTable big;
        big.SetTableName(bigPath);
        EXPECT_EQ(dbtest::CopyInto(path, big), kBig);
        // The finished copy replaces files under the same names and leaves no working folder
        // behind, so the number of entries is unchanged.
        EXPECT_EQ(dbtest::FolderState(dir_.path().string()).size(), before.size());
    }
}
