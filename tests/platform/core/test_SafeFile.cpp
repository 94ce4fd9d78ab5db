/*
 * Checks how a file is replaced through a temporary beside it, and how temporaries that outlived
 * their writer are cleared away. The first tests follow single writes: new bytes wait in the
 * temporary, Commit puts them in the target's place, and a writer dropped earlier leaves the old
 * file. The later ones make real leftovers by ending a child process mid-write, then run the
 * clean-up directly or in the background through TStartCleanUp. Writers and clean-up meet in the
 * registry folder "pending" under the settings folder, whose records name temporaries. Tests count
 * directory entries because a stray temporary shows only there.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/SafeFile.h"
#include "platform/core/SettingsFolder.h"
#include "platform/core/TemporaryFiles.h"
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

    // The unnamed object dies at the end of this statement, so the checks below see the folder
    // after both Commit and the destructor.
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

    // The new bytes must take the place of the link's target. A temporary renamed onto the link's
    // own path would turn the link into a plain file and leave "old" in the target.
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
        // Two bytes are allowed and "new" has three, so the write cannot finish. The limit object
        // is gone before the handler runs.
        const qbtest::FileSizeLimit limit(2);  // as a full disk
        TPendingFile(path, "new").Commit();
        FAIL() << "no error";
    } catch (const EFileWriteError& e) {
        EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
        // An empty Reason would be found in any message, so the search below proves nothing
        // without this check.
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
    // The lengths are 255, 255, 254, 255 and 254 bytes (249 + 2 + 2 + 1). Where a name may have
    // 255 bytes, none leaves room for the eleven that a temporary's name adds.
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
                // The first write makes the file and the second replaces it, so a long name is
                // tried both ways.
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
    // The 243 letters and ".tmp-" make 243 + 5 = 248 characters. The last six are left open, and
    // only the total of 254 is checked.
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
    // All three end in ".tmp-" and six characters, as a real temporary does, so the name alone
    // cannot tell them apart. What must save them is that no writer made them.
    const std::string lookalikes[] = {path + ".tmp-backup", path + ".tmp-Ab12Cd", dir.file("other.txt.tmp-x1y2z3")};
    for (const std::string& name : lookalikes) WriteFileBytes(name, "the user's");
    const auto count = [&] { return std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()); };
    // Leaves two temporaries, one beside kill_tab.txt and one beside other.dat. The writers need a
    // child process, since skipping their destructors means ending the process they run in.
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
        // Made after the count of six, so the clean-up must bring seven entries down to five. It
        // dies uncommitted at the end of the pass, which lets the next pass start from four
        // entries again.
        TPendingFile live(dir.file("live.txt"), "live");
        clean();
        EXPECT_EQ(count(), 1 + 3 + 1) << "the live writer's stays";
        for (const std::string& name : lookalikes) EXPECT_EQ(ReadFileBytes(name), "the user's");
        EXPECT_EQ(ReadFileBytes(path), "old");
    }
    killedWriters();
    // Takes only the leftover of its own target; the one beside other.dat is the fifth entry until
    // the clean-up below.
    WriteFileSafely(path, "new");
    EXPECT_EQ(count(), 1 + 3 + 1) << "the next write of the file removes its own";
    for (const std::string& name : lookalikes) EXPECT_EQ(ReadFileBytes(name), "the user's");
    RemoveLeftTemporaries();
    EXPECT_EQ(count(), 1 + 3);
}

namespace {

// Every entry under a folder, recursively: a file's bytes, "-> <target>" for a link, "folder".
std::map<std::string, std::string> TreeState(const fs::path& folder)
{
    std::map<std::string, std::string> state;
    // By default the iterator does not descend into linked folders, so what lies behind a link
    // stays out of the state.
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).string();
        // Links are asked about first, because is_directory follows them and would report a link
        // to a folder as a folder.
        if (it->is_symlink()) state[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory()) state[name] = "folder";
        else state[name] = ReadFileBytes(it->path().string());
    }
    return state;
}

// The registry's entry for a temporary's path is named by the path's FNV-1a hash: a planted
// record under that name is the strongest one.
std::string EntryNameOf(const std::string& path)
{
    std::uint64_t hash = 14695981039346656037ull;
    // The byte is unsigned so that values above 0x7F are not sign-extended into the upper bits;
    // overflow wraps modulo 2^64, as the hash requires.
    for (unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Builds a record's text: the path alone or, when identified, the path, a zero byte, and device
// and inode in decimal, such as "7 42". The file must exist by then, since stat supplies the
// numbers. stat follows links, so a link yields those of its target.
std::string RecordText(const std::string& path, bool identified)
{
    struct stat info{};
    ::stat(path.c_str(), &info);
    return path + (identified ? std::string(1, '\0') + std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) : "");
}

// A writer killed with its temporary made: the one thing the clean-up must remove.
std::string KilledWritersTemporary(const std::string& target)
{
    return qbtest::RunInChild([&] {
               std::string name;
               CreateTemporaryBeside(target, name);
               return name;
           }).Output;
}

}  // namespace

// The registry of temporaries may be damaged or planted: the start-up clean-up removes only a
// temporary's name that its record names by device and inode, never reads the registry or a
// record through a link, and never removes a folder holding what was not staged in it.
TEST(SafeFile, TheStartUpCleanUpRemovesOnlyWhatTheProgramMade)
{
    const qbtest::ScopedConfigDir config;
    const fs::path pending = fs::path(SettingsFolder()) / "pending";
    TempDir dir, outside;
    WriteFileBytes(outside.file("a.txt"), "a user's");
    fs::create_directory(outside.file("docs"));
    WriteFileBytes(outside.file("docs/report.txt"), "a user's report");
    const auto plant = [&](const std::string& entry, const std::string& text) {
        fs::create_directories(pending);
        WriteFileBytes((pending / entry).string(), text);
    };
    // Files the record under the hash its path calls for, so that the naming rule is met and some
    // other check has to refuse it.
    const auto plantFor = [&](const std::string& path, bool identified) { plant(EntryNameOf(path), RecordText(path, identified)); };
    struct TCase {
        const char* what;
        std::function<void()> plant;
    };
    const TCase cases[] = {
        {"an empty file of a temporary's name, by its name only",
         [&] {
             WriteFileBytes(dir.file("empty.txt.tmp-AbCdEf"), "");
             plantFor(dir.file("empty.txt.tmp-AbCdEf"), false);
         }},
        {"a file by its device and inode", [&] { plantFor(outside.file("a.txt"), true); }},
        {"a folder by its device and inode", [&] { plantFor(outside.file("docs"), true); }},
        {"a folder of a temporary's name holding what was not staged",
         [&] {
             // Path, device and inode all match here. The third field names mine.txt.tmp-Ab12Cd as
             // staged while the folder holds mine.txt, so the folder must stay.
             fs::create_directory(dir.file("out.dbf.tmp-Xy12Zq"));
             WriteFileBytes(dir.file("out.dbf.tmp-Xy12Zq/mine.txt"), "a user's");
             plant(EntryNameOf(dir.file("out.dbf.tmp-Xy12Zq")),
                   RecordText(dir.file("out.dbf.tmp-Xy12Zq"), true) + std::string(1, '\0') + "mine.txt.tmp-Ab12Cd");
         }},
        {"a link of a temporary's name, by its target's device and inode",
         [&] {
             // The record gets the numbers of a.txt, while the link has an inode of its own. A
             // check that followed the link would find a match.
             fs::create_symlink(outside.file("a.txt"), dir.file("x.txt.tmp-Qw12Er"));
             plantFor(dir.file("x.txt.tmp-Qw12Er"), true);
         }},
        {"a record under another entry's name",
         [&] {
             WriteFileBytes(dir.file("y.txt.tmp-Zz99Yy"), "a user's");
             plant("0123456789abcdef", RecordText(dir.file("y.txt.tmp-Zz99Yy"), true));
         }},
        {"a record that is a link to a file elsewhere",
         [&] {
             // Path, numbers and entry name all match, so the link is the only ground for refusing
             // this record.
             WriteFileBytes(dir.file("z.txt.tmp-Ab34Cd"), "a user's");
             WriteFileBytes(outside.file("record"), RecordText(dir.file("z.txt.tmp-Ab34Cd"), true));
             fs::create_directories(pending);
             fs::create_symlink(outside.file("record"), pending / EntryNameOf(dir.file("z.txt.tmp-Ab34Cd")));
         }},
        {"the registry a link to a folder of records",
         [&] {
             fs::create_directory(outside.file("records"));
             WriteFileBytes(outside.file("records/" + EntryNameOf(outside.file("a.txt"))), RecordText(outside.file("a.txt"), true));
             WriteFileBytes(outside.file("records/notes.txt"), "a user's");
             // This also takes away the killed writer's genuine record, so its leftover is
             // expected to stay in this case.
             fs::remove_all(pending);
             fs::create_symlink(outside.file("records"), pending);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A true leftover stands beside the planted entry, so a clean-up that does nothing cannot
        // pass the cases that keep its record.
        const std::string left = KilledWritersTemporary(dir.file("data.txt"));
        ASSERT_TRUE(fs::exists(left));
        c.plant();
        // Taken after planting, so the planted entries belong to the state that must survive.
        const auto ours = TreeState(dir.path()), theirs = TreeState(outside.path());
        {
            TStartCleanUp start;
            start.Wait();
        }
        auto expected = ours;
        if (!fs::is_symlink(pending)) expected.erase(fs::path(left).filename().string());  // else its record went
        EXPECT_EQ(TreeState(dir.path()), expected);
        EXPECT_EQ(TreeState(outside.path()), theirs);
        RemoveLeftTemporaries();  // a second start changes nothing more
        EXPECT_EQ(TreeState(dir.path()), expected);
        EXPECT_EQ(TreeState(outside.path()), theirs);
        if (fs::is_symlink(pending)) fs::remove(pending);
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
    }
}

// Any number of left records does not hold the start: the clean-up walks them in the background
// (here it waits for another program's clean-up to let the records go).
TEST(SafeFile, TheStartDoesNotWaitForTheCleanUp)
{
    const qbtest::ScopedConfigDir config;
    TempDir dir;
    const std::string left = KilledWritersTemporary(dir.file("data.txt"));
    ASSERT_TRUE(fs::exists(left));
    const std::string pending = (fs::path(SettingsFolder()) / "pending").string();
    const int other = ::open(pending.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    // A flock belongs to the open file description, not to the process, so this one can stand for
    // another program's.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const auto began = std::chrono::steady_clock::now();
    TStartCleanUp start;
    // The lock is released only further down in this same thread, so a start that waited for it
    // would never get here.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    EXPECT_TRUE(fs::exists(left));
    ::close(other);
    // Must follow the close, which gives up the lock; before it the clean-up could not finish.
    start.Wait();
    EXPECT_FALSE(fs::exists(left));
}
