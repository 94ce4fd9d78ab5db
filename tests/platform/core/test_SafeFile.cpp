#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/SafeFile.h"
#include "platform/core/Streams.h"
#include "support/FileLimits.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using qbtest::ReadFileBytes;
using qbtest::TempDir;
using qbtest::WriteFileBytes;

TEST(SafeFile, TargetChangesOnlyOnCommitAndNoTemporaryStays)
{
    TempDir dir;
    const std::string path = dir.file("data.txt");
    WriteFileBytes(path, "old");
    {
        TPendingFile pending(path, "new");
        EXPECT_EQ(ReadFileBytes(path), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    }  // never committed
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    TPendingFile(path, "new").Commit();
    EXPECT_EQ(ReadFileBytes(path), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SafeFile, WritesThroughALinkAndKeepsTheMode)
{
    TempDir dir;
    const std::string target = dir.file("target.txt");
    const std::string link = dir.file("link.txt");
    WriteFileBytes(target, "old");
    ::chmod(target.c_str(), 0600);
    fs::create_symlink(target, link);

    WriteFileSafely(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "new");
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(SafeFile, FailureNamesTheFileAndItsCauseAndLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("data.txt");
    WriteFileBytes(path, "old");
    try {
        const qbtest::FileSizeLimit limit(2);  // as a full disk
        TPendingFile(path, "new").Commit();
        FAIL() << "no error";
    } catch (const EFileWriteError& e) {
        EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
        EXPECT_FALSE(e.Reason.empty());
        EXPECT_NE(e.Message().find(e.Reason), std::string::npos);
    }
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Every name the folder takes can be written, however long: the temporary name is cut to fit
// (at a character's start), and nothing stays beside the file.
TEST(SafeFile, LongestNamesAreWritten)
{
    const auto stream = [](const std::string& path, const std::string& bytes) {
        TFileStream file(path, fmCreate);
        file.WriteString(bytes);
        file.Commit();
    };
    const std::pair<const char*, std::function<void(const std::string&, const std::string&)>> writers[] = {
        {"whole file", [](const std::string& path, const std::string& bytes) { WriteFileSafely(path, bytes); }},
        {"file stream", stream},
    };
    const std::string twoByte = "\xC3\xA9";  // é
    const std::string names[] = {
        std::string(251, 'd') + ".ini", std::string(251, 'd') + ".dbt", std::string(250, 'c') + ".duv",
        std::string(255, 'x'), std::string(249, 'a') + twoByte + twoByte + "e",
    };
    for (const auto& [what, write] : writers) {
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(what) + ", " + std::to_string(name.size()) + " bytes");
            TempDir dir;
            const std::string path = dir.file(name);
            try {
                write(path, "old");
                write(path, "new");
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            EXPECT_EQ(ReadFileBytes(path), "new");
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
        }
    }
    TempDir dir;
    std::string temp;
    // 255 - 11 bytes of the name would end inside the first é: the cut goes before it.
    const int fd = CreateTemporaryBeside(dir.file(std::string(243, 'a') + twoByte + twoByte + "e"), temp);
    ASSERT_GE(fd, 0);
    const std::string tempName = fs::path(temp).filename().string();
    EXPECT_EQ(tempName.substr(0, 248), std::string(243, 'a') + ".tmp-");
    EXPECT_EQ(tempName.size(), 243u + 11u);
    ::unlink(temp.c_str());
    TemporaryGone(temp);
    ::close(fd);
}

// Temporary files that killed writers left go at the next start (and at the next write of their
// file); a live writer's stays, and a user's file that only looks like one is never touched.
TEST(SafeFile, LeftTemporariesGoAtTheNextStartAndOnlyOurs)
{
    TempDir dir;
    const std::string path = dir.file("kill_tab.txt");
    WriteFileBytes(path, "old");
    const std::string lookalikes[] = {path + ".tmp-backup", path + ".tmp-Ab12Cd", dir.file("other.txt.tmp-x1y2z3")};
    for (const std::string& name : lookalikes) WriteFileBytes(name, "the user's");
    const auto count = [&] { return std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()); };
    const auto killedWriters = [&] {
        const qbtest::ChildResult child = qbtest::RunInChild([&] {
            TFileStream file(path, fmCreate);
            file.WriteString("half");
            TPendingFile pending(dir.file("other.dat"), "half");
            ::_exit(3);  // killed: no destructor runs
            return std::string();
        });
        EXPECT_EQ(child.ExitCode, 3);
    };
    const std::pair<const char*, std::function<void()>> cleaners[] = {
        {"next start", [] { RemoveLeftTemporaries(); }},
        {"next start, twice", [] { RemoveLeftTemporaries(); RemoveLeftTemporaries(); }},
    };
    for (const auto& [what, clean] : cleaners) {
        SCOPED_TRACE(what);
        killedWriters();
        ASSERT_EQ(count(), 1 + 3 + 2);  // the file, the look-alikes, two left
        TPendingFile live(dir.file("live.txt"), "live");
        clean();
        EXPECT_EQ(count(), 1 + 3 + 1) << "the live writer's stays";
        for (const std::string& name : lookalikes) EXPECT_EQ(ReadFileBytes(name), "the user's");
        EXPECT_EQ(ReadFileBytes(path), "old");
    }
    killedWriters();
    WriteFileSafely(path, "new");
    EXPECT_EQ(count(), 1 + 3 + 1) << "the next write of the file removes its own";
    for (const std::string& name : lookalikes) EXPECT_EQ(ReadFileBytes(name), "the user's");
    RemoveLeftTemporaries();
    EXPECT_EQ(count(), 1 + 3);
}
