// Two programs on one table: posts of both reach the file, each with its own ID and memo, and a
// program that finds the table written elsewhere is refused or reads only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfFile.h"
#include "platform/db/ParadoxFile.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/FileLimits.h"
#include "support/TestSupport.h"

namespace {

constexpr const char* kChildTable = "QB_WRITER_TABLE";  // the writer run by the child program
constexpr const char* kChildTag = "QB_WRITER_TAG";
constexpr const char* kChildStart = "QB_WRITER_START";  // gives a byte when both writers may start
constexpr int kRounds = 150;

// A memo of two blocks that names its record, so a block handed out twice shows.
std::string MemoOf(const std::string& tag) { return "memo of " + tag + " " + std::string(600, tag.back()) + " end " + tag; }

int MaxId(const std::string& path)
{
    TQuery query;
    query.SetDatabaseName(std::filesystem::path(path).parent_path().string());
    query.SQL().Add("select max(ID) from '" + std::filesystem::path(path).filename().string() + "'");
    query.Open();
    return query.IsEmpty() ? 0 : query.Fields().Fields(0).AsInteger();
}

// Opens the table for writing once the other program has closed it, trying again meanwhile.
void OpenWhenFree(TTable& table)
{
    for (;;) {
        try {
            table.Open();
            return;
        } catch (const ETableInUse&) {
            usleep(200);
        }
    }
}

void CreateCollection(const std::string& path)
{
    TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"TAG", 'C', 12, 0}, {"NOTE", 'M', 10, 0}}, 4, 1250);
}

// Starts this test program again as a writer of the table; its standard output comes back
// through the answered descriptor.
pid_t StartWriter(const std::string& path, const std::string& tag, int start, int& output)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        setenv(kChildTable, path.c_str(), 1);
        setenv(kChildTag, tag.c_str(), 1);
        setenv(kChildStart, std::to_string(start).c_str(), 1);
        execl("/proc/self/exe", "writer", "--gtest_also_run_disabled_tests", "--gtest_filter=WriterLock.DISABLED_ChildPostsRounds",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    output = fds[0];
    return child;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(got));
    close(fd);
    return text;
}

}  // namespace

// The writer the two-program test starts: as the input panels post, round after round it opens
// the collection, appends a record with the largest ID + 1 and a memo, posts and closes, and
// says "posted <tag>" for every post that reported done.
TEST(WriterLock, DISABLED_ChildPostsRounds)
{
    const char* path = std::getenv(kChildTable);
    const char* tag = std::getenv(kChildTag);
    const char* start = std::getenv(kChildStart);
    ASSERT_TRUE(path && tag && start);
    SetProgramCodePage(1250);
    std::printf("ready\n");
    std::fflush(stdout);
    char go = 0;
    ASSERT_EQ(read(std::atoi(start), &go, 1), 1);
    for (int round = 1; round <= kRounds; ++round) {
        TTable table;
        table.SetTableName(path);
        OpenWhenFree(table);
        table.Append();
        table.FieldByName("ID").SetAsInteger(MaxId(path) + 1);
        const std::string name = std::string(tag) + std::to_string(round);
        table.FieldByName("TAG").SetAsString(name);
        table.FieldByName("NOTE").SetAsString(MemoOf(name));
        table.Post();
        table.Close();
        std::printf("posted %s\n", name.c_str());
        std::fflush(stdout);
    }
}

// Two programs post to one collection at once, many rounds: every post either reported done is
// in the file, no ID twice, every record with its own memo.
TEST(WriterLock, TwoProgramsPostingAtOnceLoseNothing)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("survey.dbf");
    SetProgramCodePage(1250);
    CreateCollection(path);
    int outputs[2] = {-1, -1}, start[2];
    ASSERT_EQ(pipe(start), 0);
    const pid_t writers[2] = {StartWriter(path, "A", start[0], outputs[0]), StartWriter(path, "B", start[0], outputs[1])};
    ASSERT_GT(writers[0], 0);
    ASSERT_GT(writers[1], 0);
    for (int output : outputs)  // both wait at the start line, so their rounds overlap
        for (char c = 0; c != '\n' && read(output, &c, 1) == 1;) {
        }
    ASSERT_EQ(write(start[1], "gg", 2), 2);
    close(start[0]);
    close(start[1]);
    std::set<std::string> reported;
    for (int i = 0; i < 2; ++i) {
        const std::string text = ReadAll(outputs[i]);
        for (size_t at = text.find("posted "); at != std::string::npos; at = text.find("posted ", at + 1))
            reported.insert(text.substr(at + 7, text.find('\n', at) - at - 7));
        int status = 0;
        waitpid(writers[i], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << i << ":\n" << text.substr(0, 2000);
    }
    EXPECT_EQ(reported.size(), size_t(2 * kRounds));

    TTable table;
    table.SetTableName(path);
    table.Open();
    std::set<int> ids;
    std::set<std::string> stored;
    std::vector<std::string> faults;
    for (table.First(); !table.Eof(); table.Next()) {
        const std::string tag = table.FieldByName("TAG").AsString();
        if (!ids.insert(table.FieldByName("ID").AsInteger()).second) faults.push_back("ID twice: " + tag);
        if (table.FieldByName("NOTE").AsString() != MemoOf(tag)) faults.push_back("another memo: " + tag);
        stored.insert(tag);
    }
    for (const std::string& tag : reported)
        if (!stored.count(tag)) faults.push_back("lost: " + tag);
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_EQ(table.RecordCount(), 2 * kRounds);
    SetProgramCodePage(0);
}

// While another program writes the table, opening it for writing here is refused with a clear
// message, or opens it for reading only, or waits until the other has closed it; a new table is
// not put in its place, nor is it dropped. A Paradox table the other program writes is refused
// alike.
TEST(WriterLock, TableWrittenElsewhereIsRefusedReadOrWaitedFor)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("survey.dbf");
    const std::string paradoxPath = dir.file("copy.db");
    SetProgramCodePage(1250);
    CreateCollection(path);
    TParadoxFile::Create(paradoxPath, std::vector<TParadoxField>{{"ID", TParadoxType::Long, 4, 0}}, 1250);
    const std::string paradoxBytes = qbtest::ReadFileBytes(paradoxPath);
    int release[2], ready[2];
    ASSERT_EQ(pipe(release), 0);
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    if (other == 0) {
        close(ready[0]);
        close(release[1]);
        TDbfFile file(path, false);
        TParadoxFile paradox(paradoxPath, false);
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(2);
        if (read(release[0], &byte, 1) != 0) _exit(3);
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

    try {
        TDbfFile refused(path, false);
        ADD_FAILURE() << "opened for writing";
    } catch (const ETableInUse& e) {
        EXPECT_EQ(std::string(e.what()), "The table " + path +
                                             " is in use by another program; it can be changed here when that program has closed it.");
    }
    EXPECT_THROW(TDbfFile::Create(path, {{"ID", 'N', 6, 0}}, 4, 1250), ETableInUse);
    {
        TTable reader;
        reader.SetTableName(path);
        reader.OtherWriters = TDbfOtherWriters::ReadOnly;
        reader.Open();
        EXPECT_TRUE(reader.InUseElsewhere());
        EXPECT_FALSE(reader.CanModify());
        EXPECT_EQ(reader.FieldCount(), 3);
        EXPECT_EQ(reader.ReadOnlyReason(), "the table " + path + " is in use by another program");
        try {
            reader.Append();
            ADD_FAILURE() << "appended";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot modify a read-only dataset: the table " + path + " is in use by another program");
        }
    }
    const std::string tableBytes = qbtest::ReadFileBytes(path);
    for (const char* statement : {"insert into 'survey.dbf' (ID) values (1)", "drop table 'survey.dbf'"}) {
        TQuery query;
        query.SetDatabaseName(dir.path().string());
        query.SQL().Add(statement);
        try {
            query.ExecSQL();
            ADD_FAILURE() << statement << " ran";
        } catch (const EDatabaseError& e) {
            const std::string message = e.what();
            EXPECT_TRUE(message.find(path) != std::string::npos && message.find("is in use by another program") != std::string::npos)
                << message;
        }
        EXPECT_EQ(qbtest::ReadFileBytes(path), tableBytes) << statement;
        EXPECT_EQ(MaxId(path), 0) << "reading it by SQL goes on";
    }
    EXPECT_THROW(TParadoxFile(paradoxPath, false), ETableInUse);
    EXPECT_THROW(TParadoxFile::Create(paradoxPath, std::vector<TParadoxField>{{"N", TParadoxType::Long, 4, 0}}, 1250), ETableInUse);
    EXPECT_EQ(TParadoxFile(paradoxPath, true).RecordCount(), 0) << "read it still is";
    EXPECT_EQ(qbtest::ReadFileBytes(paradoxPath), paradoxBytes);
    // An editable query of it is read only: its window offers no change it could not save.
    const auto liveQueryCanModify = [&] {
        TQuery query;
        query.SetDatabaseName(dir.path().string());
        query.RequestLive = true;
        query.SQL().Add("SELECT * FROM 'survey.dbf'");
        query.Open();
        return query.CanModify();
    };
    EXPECT_FALSE(liveQueryCanModify());
    close(release[1]);  // the other program closes the table and ends
    release[1] = -1;
    TTable waited;
    waited.SetTableName(path);
    OpenWhenFree(waited);
    EXPECT_TRUE(waited.CanModify());
    EXPECT_TRUE(liveQueryCanModify()) << "writable beside this program's own writer";
    waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    SetProgramCodePage(0);
}

namespace {

// From now on this process's record locks fail as on a file system without locks (ENOLCK).
bool RefuseRecordLocks()
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLK, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLKW, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

// Where no lock can be taken (a share without locks), a table is never written unlocked: a
// writer is refused naming the reason, a reader that allows it opens it read-only and says why,
// and nothing of the files changes.
TEST(WriterLock, WithoutLocksATableIsOnlyRead)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("survey.dbf");
    const std::string paradoxPath = dir.file("copy.db");
    SetProgramCodePage(1250);
    CreateCollection(path);
    {
        TTable table;
        table.SetTableName(path);
        table.Open();
        table.Append();
        table.FieldByName("ID").SetAsInteger(1);
        table.FieldByName("NOTE").SetAsString("kept");
        table.Post();
    }
    TParadoxFile::Create(paradoxPath, std::vector<TParadoxField>{{"ID", TParadoxType::Long, 4, 0}}, 1250);
    const std::string before = qbtest::ReadFileBytes(path) + qbtest::ReadFileBytes(dir.file("survey.dbt")) +
                               qbtest::ReadFileBytes(paradoxPath);
    const std::string noLock = "cannot be locked against other programs' writes (" + std::string(std::strerror(ENOLCK)) + ")";
    const qbtest::ChildResult child = qbtest::RunInChild([&] {
        if (!RefuseRecordLocks()) return std::string("no filter");
        std::string seen;
        const auto attempt = [&](const char* what, const std::function<void()>& body) {
            try {
                body();
                seen += std::string(what) + ": done\n";
            } catch (const std::exception& e) {
                seen += std::string(what) + ": " + e.what() + "\n";
            }
        };
        attempt("refuse", [&] { TDbfFile file(path, false); });
        attempt("reader", [&] {
            TDbfFile file(path, false, TDbfOtherWriters::ReadOnly);
            seen += "read-only " + std::to_string(file.ReadOnly()) + " in use " + std::to_string(file.InUseElsewhere()) + "\n";
            file.AppendRecord(file.BlankRecord().data());
        });
        attempt("table", [&] {
            TTable table;
            table.SetTableName(path);
            table.OtherWriters = TDbfOtherWriters::ReadOnly;
            table.Open();
            seen += "records " + std::to_string(table.RecordCount()) + ", " + table.ReadOnlyReason() + "\n";
            table.Edit();
        });
        attempt("sql", [&] {
            TQuery query;
            query.SetDatabaseName(dir.path().string());
            query.SQL().Add("update 'survey.dbf' set TAG = 'x'");
            query.ExecSQL();
        });
        attempt("drop", [&] {
            TQuery query;
            query.SetDatabaseName(dir.path().string());
            query.SQL().Add("drop table 'survey.dbf'");
            query.ExecSQL();
        });
        attempt("paradox", [&] { TParadoxFile file(paradoxPath, false); });
        return seen;
    });
    const std::string table = "Table '" + path + "': ";
    EXPECT_EQ(child.Output,
              "refuse: " + table + "it " + noLock + ", so nothing is written to it\n"
              "read-only 1 in use 0\n"
              "reader: " + table + "it " + noLock + ", so nothing is written to it\n"
              "records 1, the table " + path + " " + noLock + "\n"
              "table: Cannot modify a read-only dataset: the table " + path + " " + noLock + "\n"
              "sql: SQL error: Table '" + path + "' can only be read here: it " + noLock + "\n"
              "drop: The table " + path + ": it " + noLock + ", so nothing is written to it.\n"
              "paradox: The table " + paradoxPath + ": it " + noLock + ", so nothing is written to it.\n");
    EXPECT_EQ(qbtest::ReadFileBytes(path) + qbtest::ReadFileBytes(dir.file("survey.dbt")) + qbtest::ReadFileBytes(paradoxPath), before);
    SetProgramCodePage(0);
}

// Two threads of this program opening the first writers of one table at once: both are this
// program's writers, so neither may be told that another program has the table.
TEST(WriterLock, TwoThreadsOpeningTheFirstWritersOfATableAreBothWriters)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("survey.dbf");
    CreateCollection(path);
    constexpr int kPairs = 200;
    std::atomic<int> refused{0};
    for (int round = 0; round < kPairs; ++round) {
        std::barrier start(2);
        const auto writer = [&] {
            start.arrive_and_wait();
            try {
                TDbfFile file(path, false);
            } catch (const ETableInUse&) {
                ++refused;
            }
        };
        std::thread first(writer);
        std::thread second(writer);
        first.join();
        second.join();
    }
    EXPECT_EQ(refused.load(), 0) << "of " << kPairs << " pairs";
}
