// Memory and file streams; file writes replace the target only when complete.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>

#include "platform/core/FileSizeSignal.h"
#include "platform/core/SafeFile.h"
#include "platform/core/StreamWindow.h"
#include "platform/core/Streams.h"
#include "support/FileLimits.h"
#include "support/TestSupport.h"

namespace {

TEST(Streams, MemoryStreamReadsWritesAndSeeks)
{
    TMemoryStream s;
    s.WriteString("hello");
    s.SetPosition(1);
    s.WriteString("E");
    EXPECT_EQ(s.Bytes(), "hEllo");
    s.Seek(-2, TSeekOrigin::soEnd);
    char two[3] = {};
    EXPECT_EQ(s.Read(two, 5), 2);  // fewer at the end
    EXPECT_STREQ(two, "lo");
    EXPECT_THROW(s.ReadBuffer(two, 1), EReadError);
    s.SetSize(2);
    EXPECT_EQ(s.Position(), 2);
    EXPECT_EQ(s.Bytes(), "hE");
}

// A window is a piece of its base: positions count from the piece, reads end at its end, and a
// reading window writes nothing.
TEST(Streams, AReadingWindowEndsWhereItsPieceEnds)
{
    TMemoryStream base("0123456789");
    TStreamWindow window(base, 3, 4);
    EXPECT_EQ(window.Size(), 4);
    char got[8] = {};
    EXPECT_EQ(window.Read(got, 8), 4);
    EXPECT_STREQ(got, "3456");
    EXPECT_EQ(window.Read(got, 1), 0);
    window.Seek(-1, TSeekOrigin::soEnd);
    EXPECT_EQ(window.Position(), 3);
    EXPECT_EQ(window.Read(got, 8), 1);
    EXPECT_EQ(got[0], '6');
    window.SetPosition(9);
    EXPECT_EQ(window.Read(got, 1), 0);
    EXPECT_THROW(window.WriteBuffer("x", 1), EWriteError);
    EXPECT_THROW(window.SetSize(2), EWriteError);
    EXPECT_EQ(base.Bytes(), "0123456789");
}

// A growing window gathers small writes and hands them on in order, also around a large write
// and a write back over what it holds.
TEST(Streams, AGrowingWindowPutsEveryWriteInItsPlace)
{
    const std::string large(100000, 'L');
    struct Step {
        std::int64_t at;  // -1: at the end
        std::string bytes;
    };
    const std::vector<Step> steps = {{-1, "ab"}, {-1, "cd"}, {-1, large}, {-1, "ef"}, {1, "XY"}, {-1, "gh"}, {0, "Z"}};
    TMemoryStream base("head");
    std::string expected;
    {
        TStreamWindow window(base, 4);
        for (const Step& step : steps) {
            const std::size_t at = step.at < 0 ? expected.size() : static_cast<std::size_t>(step.at);
            window.SetPosition(static_cast<std::int64_t>(at));
            window.WriteString(step.bytes);
            expected.replace(at, std::min(step.bytes.size(), expected.size() - std::min(at, expected.size())), step.bytes);
            EXPECT_EQ(window.Size(), static_cast<std::int64_t>(expected.size()));
        }
        window.Flush();
        EXPECT_EQ(base.Bytes(), "head" + expected);
        // Reading flushes first and sees the window's own bytes only.
        window.Seek(0, TSeekOrigin::soEnd);
        window.WriteString("ij");
        expected += "ij";
        window.SetPosition(0);
        std::string back(expected.size() + 5, '\0');
        EXPECT_EQ(window.Read(back.data(), static_cast<std::int64_t>(back.size())), static_cast<std::int64_t>(expected.size()));
        EXPECT_EQ(back.substr(0, expected.size()), expected);
    }
    EXPECT_EQ(base.Bytes(), "head" + expected);
}

TEST(Streams, FileWritesReplaceTheTargetOnlyWhenComplete)
{
    qbtest::TempDir dir;
    std::string path = dir.file("chart.duv");
    qbtest::WriteFileBytes(path, "old content");
    try {
        TFileStream file(path, fmCreate);
        file.WriteString("half of the new");
        throw std::runtime_error("crash while writing");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(qbtest::ReadFileBytes(path), "old content");
    {
        TFileStream file(path, fmOpenReadWrite);
        EXPECT_EQ(file.Size(), 11);
        file.SetPosition(4);
        file.WriteString("CONTENT");
        EXPECT_EQ(qbtest::ReadFileBytes(path), "old content");  // not yet
        file.Commit();
    }
    EXPECT_EQ(qbtest::ReadFileBytes(path), "old CONTENT");
    {
        TFileStream file(path, fmCreate);
        file.WriteString("new");
        file.Commit();
    }
    EXPECT_EQ(qbtest::ReadFileBytes(path), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
    TMemoryStream copy;
    copy.LoadFromFile(path);
    EXPECT_EQ(copy.Bytes(), "new");
}

// Rewriting a file keeps what the user set up around it: its permissions and a link to it.
TEST(Streams, RewrittenFileKeepsItsModeAndLink)
{
    namespace fs = std::filesystem;
    qbtest::TempDir dir;
    std::string real = dir.file("secret.ini");
    std::string link = dir.file("link.ini");
    qbtest::WriteFileBytes(real, "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(real, link);
    for (unsigned mode : {unsigned{fmCreate}, unsigned{fmOpenReadWrite}}) {
        SCOPED_TRACE(mode);
        {
            TFileStream file(link, mode);
            file.SetSize(0);
            file.WriteString("new");
            file.Commit();
        }
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(qbtest::ReadFileBytes(real), "new");
        EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        qbtest::WriteFileBytes(real, "old");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);  // no temporary left
}

TEST(Streams, OpenErrorsNameTheFile)
{
    qbtest::TempDir dir;
    try {
        TFileStream file(dir.file("missing.duv"), fmOpenRead);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + dir.file("missing.duv") + "\". No such file or directory");
    }
    EXPECT_THROW(TFileStream(dir.file("no/such/dir/x"), fmCreate), EFCreateError);
    EXPECT_THROW(TFileStream(dir.path().string(), fmOpenRead), EFOpenError);
}

// A writer that forgets Commit loses its own work only: neither an existing file nor a new
// name changes, and no temporary stays.
TEST(Streams, WriterWithoutCommitChangesNothing)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("chart.duv");
    qbtest::WriteFileBytes(path, "old content");
    for (unsigned mode : {unsigned{fmCreate}, unsigned{fmOpenReadWrite}}) {
        SCOPED_TRACE(mode);
        TFileStream file(path, mode);
        file.WriteString("forgotten");
    }
    {
        TFileStream file(dir.file("new.duv"), fmCreate);
        file.WriteString("forgotten");
    }
    EXPECT_EQ(qbtest::ReadFileBytes(path), "old content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A write past a size limit names the file and the cause; the old file stays whole.
TEST(Streams, FailedWriteNamesTheFileAndItsCause)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("export.txt");
    qbtest::WriteFileBytes(path, "old content");
    std::string message;
    {
        qbtest::FileSizeLimit limit(4096);
        try {
            TFileStream file(path, fmCreate);
            file.WriteString(std::string(10000, 'x'));
            file.Commit();
        } catch (const EWriteError& e) {
            message = e.what();
        }
    }
    EXPECT_EQ(message, "Cannot write file \"" + path + "\". File too large");
    EXPECT_EQ(qbtest::ReadFileBytes(path), "old content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// From the program's start a size limit is an error like any other, not the end of the program.
TEST(Streams, FileSizeLimitIsReportedNotFatal)
{
    qbtest::TempDir dir;
    const std::string path = dir.file("export.txt");
    const qbtest::ChildResult child = qbtest::RunInChild([&] {
        IgnoreFileSizeSignal();
        struct rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            TFileStream file(path, fmCreate);
            file.WriteString(std::string(10000, 'x'));
            file.Commit();
        } catch (const EWriteError& e) {
            return std::string(e.what());
        }
        return std::string("written");
    });
    EXPECT_EQ(child.Signal, 0);
    EXPECT_EQ(child.Output, "Cannot write file \"" + path + "\". File too large");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A writer killed mid-write leaves its temporary file; the next write of that file removes it,
// but never the file of a writer that still works.
TEST(Streams, TemporaryFileOfAKilledWriterGoesWithTheNextWrite)
{
    namespace fs = std::filesystem;
    using Writer = void (*)(const std::string& path, const std::string& bytes);
    const std::pair<const char*, Writer> writers[] = {
        {"file stream",
         [](const std::string& path, const std::string& bytes) {
             TFileStream file(path, fmCreate);
             file.WriteString(bytes);
             file.Commit();
         }},
        {"whole file", [](const std::string& path, const std::string& bytes) { WriteFileSafely(path, bytes); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        qbtest::TempDir dir;
        const std::string path = dir.file("export.txt");
        qbtest::WriteFileBytes(path, "old");
        const qbtest::ChildResult child = qbtest::RunInChild([&] {
            TFileStream file(path, fmCreate);
            file.WriteString("half");
            TPendingFile pending(path, "half");
            ::_exit(3);  // killed: no destructor runs
            return std::string();
        });
        EXPECT_EQ(child.ExitCode, 3);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 3);  // the file and two leftovers

        TFileStream working(path, fmCreate);
        working.WriteString("other writer");
        write(path, "new");
        EXPECT_EQ(qbtest::ReadFileBytes(path), "new");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);  // the file and the live writer's
        working.Commit();
        EXPECT_EQ(qbtest::ReadFileBytes(path), "other writer");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
    }
}

}  // namespace
