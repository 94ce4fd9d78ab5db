// Every writer that replaces a file, walked together: none writes onto a file the program holds
// open as a collection's, however it is named, and none touches a file it did not make under the
// names temporaries used to have.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/SafeFile.h"
#include "platform/db/CollectionFiles.h"
#include "platform/core/Streams.h"
#include "platform/core/StringList.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbfFile.h"
#include "platform/db/Odbc.h"
#include "platform/db/ParadoxFile.h"
#include "platform/db/Table.h"
#include "platform/db/TextTable.h"
#include "support/SyscallFault.h"
#include "support/TestSupport.h"
#include "support_SqlTables.h"

namespace fs = std::filesystem;

namespace {

using dbtest::CopyInto;
using dbtest::FolderState;

struct Writer {
    const char* what;
    const char* extension;     // of the files it writes
    const char* companion;     // the extension of a second file it writes, or ""
    bool needsOld;             // rewrites an existing file
    bool anyName;              // writes its kind of file under any name (a copy goes by the extension)
    std::function<void(const std::string& path, TDataSet& source)> write;
};

const std::vector<Writer>& Writers()
{
    static const std::vector<Writer> writers = {
        {"whole file", ".txt", "", false, true, [](const std::string& path, TDataSet&) { WriteFileSafely(path, "new"); }},
        {"file stream", ".txt", "", false, true,
         [](const std::string& path, TDataSet&) {
             TFileStream file(path, fmCreate);
             file.WriteString("new");
             file.Commit();
         }},
        {"file stream in place", ".txt", "", true, true,
         [](const std::string& path, TDataSet&) {
             TFileStream file(path, fmOpenReadWrite);
             file.Seek(0, TSeekOrigin::soEnd);
             file.WriteString("more");
             file.Commit();
         }},
        {"string list", ".txt", "", false, true,
         [](const std::string& path, TDataSet&) {
             TStringList lines;
             lines.Add("new");
             lines.SaveToFile(path);
         }},
        {"ODBC settings", ".ini", "", false, true,
         [](const std::string& path, TDataSet&) {
             TOdbcIniFile ini(path);
             ini.WriteString("Source", "Driver", "x");
             ini.Save();
         }},
        {"new dBase table", ".dbf", ".dbt", false, true,
         [](const std::string& path, TDataSet&) { TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NOTE", 'M', 10, 0}}, 4, 1250); }},
        {"new Paradox table", ".db", ".mb", false, true,
         [](const std::string& path, TDataSet&) {
             TFieldDefs defs(nullptr);
             defs.Add("ID", ftInteger);
             defs.Add("NOTE", ftMemo);
             TParadoxFile::Create(path, defs, 1250);
         }},
        {"copy to dBase", ".dbf", ".dbt", false, true, [](const std::string& path, TDataSet& source) { CopyInto(path, source); }},
        {"copy to Paradox", ".db", ".mb", false, false, [](const std::string& path, TDataSet& source) { CopyInto(path, source); }},
        {"copy to text", ".txt", "", false, false, [](const std::string& path, TDataSet& source) { CopyInto(path, source); }},
        {"append to text", ".txt", "", true, false,
         [](const std::string& path, TDataSet& source) { CopyInto(path, source, batAppend); }},
    };
    return writers;
}

class WritersTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetProgramCodePage(1250);
        source_.SetTableName(dbtest::MakeSurveyTable(sources_.path().string()));
    }
    void TearDown() override { SetProgramCodePage(0); }

    qbtest::TempDir sources_;
    TTable source_;
};

}  // namespace

// No writer writes onto a file held open as a collection's definition, table or memo, whether it
// is given the file's own name, another spelling of it, a hard link or a symbolic link: it
// refuses naming the file, and nothing in the folder changes.
TEST_F(WritersTest, NoWriterWritesOntoAFileHeldOpenAsACollections)
{
    for (const Writer& writer : Writers()) {
        qbtest::TempDir dir;
        const std::string definition = dir.file("survey.ini"), held = dir.file("survey.dbf"), heldMemo = dir.file("survey.dbt");
        qbtest::WriteFileBytes(definition, "[Section]\r\n");
        TDbfFile::Create(held, {{"ID", 'N', 6, 0}, {"NOTE", 'M', 10, 0}}, 4, 1250);
        const THeldFile holds[] = {{definition, "data definition file"}, {held, "data table"}, {heldMemo, "memo file"}};
        const std::string ext = writer.extension;
        fs::create_directory(dir.file("sub"));
        fs::create_hard_link(held, dir.file("hard" + ext));
        fs::create_symlink(held, dir.file("link" + ext));
        struct Spelling {
            std::string what, path, named;  // named: the file the refusal names
        };
        std::vector<Spelling> spellings = {
            {"a hard link", dir.file("hard" + ext), dir.file("hard" + ext)},
            {"a symbolic link", dir.file("link" + ext), dir.file("link" + ext)},
        };
        if (writer.anyName) {
            spellings.push_back({"the definition", definition, definition});
            spellings.push_back({"the table's own name", held, held});
            spellings.push_back({"another spelling", dir.file("sub/../survey.dbf"), dir.file("sub/../survey.dbf")});
        }
        if (*writer.companion) {  // a table whose second file would be the held memo
            const std::string link = dir.file(std::string("other") + writer.companion);
            fs::create_symlink(heldMemo, link);
            spellings.push_back({"its second file a link to the memo", dir.file("other" + ext), link});
        }
        for (const Spelling& spelling : spellings) {
            SCOPED_TRACE(std::string(writer.what) + ", " + spelling.what);
            const auto before = FolderState(dir.path().string());
            try {
                writer.write(spelling.path, source_);
                ADD_FAILURE() << "written";
            } catch (const std::exception& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find("of the collection open in this program"), std::string::npos) << message;
                // A new table's memo file goes first: its name is the one refused then.
                const std::string memoNamed = *writer.companion ? fs::path(spelling.named).replace_extension(writer.companion).string() : "";
                EXPECT_TRUE(message.find(spelling.named) != std::string::npos ||
                            (!memoNamed.empty() && message.find(memoNamed) != std::string::npos)) << message;
            }
            EXPECT_EQ(FolderState(dir.path().string()), before);
        }
    }
}

// Every writer makes its temporaries under fresh names: a user's own files and links planted
// under the names temporaries had (out.txt.tmp, out.dbf.tmp~, ...) stay as they were, and the
// file a link points to is never written.
TEST_F(WritersTest, TemporariesLeaveWhatIsNotTheirsAlone)
{
    for (const bool links : {false, true}) {
        for (const Writer& writer : Writers()) {
            SCOPED_TRACE(std::string(writer.what) + (links ? ", links planted" : ", files planted"));
            qbtest::TempDir dir, outside;
            const std::string victim = outside.file("victim");
            qbtest::WriteFileBytes(victim, "the user's own");
            const std::string path = dir.file(std::string("out") + writer.extension);
            if (writer.needsOld) CopyInto(path, source_);
            std::vector<std::string> names = {path};
            if (*writer.companion) names.push_back(dir.file(std::string("out") + writer.companion));
            for (const std::string& name : names)
                for (const char* suffix : {".tmp", ".tmp~", ".new"}) {
                    if (links) fs::create_symlink(victim, name + suffix);
                    else qbtest::WriteFileBytes(name + suffix, "the user's " + std::string(suffix));
                }
            auto expected = FolderState(dir.path().string());
            writer.write(path, source_);
            auto after = FolderState(dir.path().string());
            for (const std::string& name : names) {  // what the writer writes
                after.erase(fs::path(name).filename().string());
                expected.erase(fs::path(name).filename().string());
            }
            EXPECT_EQ(after, expected);
            EXPECT_EQ(qbtest::ReadFileBytes(victim), "the user's own");
            EXPECT_NE(qbtest::ReadFileBytes(path), "") << "the target is written";
        }
    }
}

namespace {

// The file a writer replaces, made by the writer itself (or by a copy, for one that rewrites).
void MakeOldFile(const Writer& writer, const std::string& path, TDataSet& source)
{
    if (writer.needsOld) CopyInto(path, source);
    else writer.write(path, source);
}

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const std::string& path)
{
    struct stat info{};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_dev, info.st_ino};
}

}  // namespace

// A symbolic link the user chose leads every writer to the file it names: that file is replaced,
// the link stays, and nothing named like the link appears in the target's folder. Written
// through a chain of links and a relative link alike.
TEST_F(WritersTest, EveryWriterReplacesTheFileALinkLeadsTo)
{
    for (const Writer& writer : Writers()) {
        for (const bool chain : {false, true}) {
            SCOPED_TRACE(std::string(writer.what) + (chain ? ", a chain of links" : ", one link"));
            qbtest::TempDir dir;
            fs::create_directories(dir.file("coll"));
            fs::create_directories(dir.file("other"));
            const std::string ext = writer.extension;
            const std::string book = dir.file("other/book" + ext), link = dir.file("coll/out" + ext);
            MakeOldFile(writer, book, source_);
            const Identity old = IdentityOf(book);
            const auto otherBefore = FolderState(dir.file("other"));
            if (chain) {
                fs::create_symlink("../other/book" + ext, dir.file("coll/middle" + ext));
                fs::create_symlink("middle" + ext, link);
            } else {
                fs::create_symlink("../other/book" + ext, link);
            }
            try {
                writer.write(link, source_);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            EXPECT_TRUE(fs::is_symlink(link));
            EXPECT_FALSE(IdentityOf(book) == old) << "the file the link leads to is replaced";
            std::set<std::string> otherNames, namesBefore;
            for (const auto& [name, bytes] : FolderState(dir.file("other"))) otherNames.insert(name);
            for (const auto& [name, bytes] : otherBefore) namesBefore.insert(name);
            EXPECT_EQ(otherNames, namesBefore) << "nothing new beside the target";
        }
    }
}

// What no writer replaces: a link to a folder or to nothing, a folder, a FIFO. Each is refused
// naming the path given, and neither folder changes.
TEST_F(WritersTest, NoWriterReplacesWhatIsNoRegularFile)
{
    struct Target {
        const char* what;
        std::function<void(const std::string& path, const std::string& outside)> make;
        const char* reason;
    };
    const Target targets[] = {
        {"a link to nothing", [](const std::string& path, const std::string& outside) { fs::create_symlink(outside + "/gone", path); },
         "which does not exist"},
        {"a link to a folder", [](const std::string& path, const std::string& outside) { fs::create_symlink(outside, path); },
         "is a link to the folder"},
        {"a folder", [](const std::string& path, const std::string&) { fs::create_directory(path); }, "It is a folder"},
        {"a FIFO", [](const std::string& path, const std::string&) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
         "not a regular file"},
    };
    for (const Writer& writer : Writers()) {
        for (const Target& target : targets) {
            if (writer.needsOld && std::string(target.what) != "a FIFO") continue;  // they open the old file first
            SCOPED_TRACE(std::string(writer.what) + ", " + target.what);
            qbtest::TempDir dir, outside;
            const std::string path = dir.file(std::string("out") + writer.extension);
            target.make(path, outside.path().string());
            const auto before = FolderState(dir.path().string()), outsideBefore = FolderState(outside.path().string());
            try {
                writer.write(path, source_);
                ADD_FAILURE() << "written";
            } catch (const std::exception& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find(path), std::string::npos) << message;
                // A writer that reads the old file first may stop at reading it.
                if (!writer.needsOld && message.find("Cannot open file") == std::string::npos) {
                    EXPECT_NE(message.find(target.reason), std::string::npos) << message;
                }
            }
            EXPECT_EQ(FolderState(dir.path().string()), before);
            EXPECT_EQ(FolderState(outside.path().string()), outsideBefore);
        }
    }
}

// A read-only file is replaced only when the user says yes to a question naming it; no, or no
// one to ask, keeps it as it was.
TEST_F(WritersTest, EveryWriterAsksBeforeItReplacesAReadOnlyFile)
{
    struct Answer {
        const char* what;
        bool ask, yes;
    };
    const Answer answers[] = {{"no", true, false}, {"yes", true, true}, {"no one to ask", false, false}};
    for (const Writer& writer : Writers()) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(writer.what) + ", " + answer.what);
            qbtest::TempDir dir;
            const std::string path = dir.file(std::string("out") + writer.extension);
            MakeOldFile(writer, path, source_);
            ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
            const Identity old = IdentityOf(path);
            const std::string oldBytes = qbtest::ReadFileBytes(path);
            std::vector<std::string> asked;
            if (answer.ask) {
                SetReadOnlyQuestion([&](const std::string& file) {
                    asked.push_back(file);
                    return answer.yes;
                });
            } else {
                SetReadOnlyQuestion(nullptr);
            }
            bool written = true;
            try {
                writer.write(path, source_);
            } catch (const std::exception& e) {
                written = false;
                EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            }
            SetReadOnlyQuestion(nullptr);
            EXPECT_EQ(asked, answer.ask ? std::vector<std::string>{path} : std::vector<std::string>{});
            EXPECT_EQ(written, answer.yes);
            EXPECT_EQ(IdentityOf(path) == old, !answer.yes);
            if (!answer.yes) {
                EXPECT_EQ(qbtest::ReadFileBytes(path), oldBytes);
            }
            struct stat info{};
            ASSERT_EQ(::stat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0444u) << "the new file stays read-only";
        }
    }
}

// A table open in the program, opened alone and not as a collection's, is no writer's target:
// not under its own name nor through a link, and the open table still reads its records.
TEST_F(WritersTest, NoWriterReplacesATableOpenInTheProgram)
{
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.what);
        qbtest::TempDir dir;
        TTable open;
        open.SetTableName(dbtest::MakeSurveyTable(dir.path().string()));
        open.Open();
        const std::string ext = writer.extension;
        fs::create_symlink(open.TableName(), dir.file("link" + ext));
        std::vector<std::string> paths = {dir.file("link" + ext)};
        if (writer.anyName) paths.push_back(open.TableName());
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            const auto before = FolderState(dir.path().string());
            try {
                writer.write(path, source_);
                ADD_FAILURE() << "written";
            } catch (const std::exception& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find("open in this program"), std::string::npos) << message;
            }
            EXPECT_EQ(FolderState(dir.path().string()), before);
        }
        EXPECT_EQ(dbtest::RowTexts(open).size(), 6u);
    }
}

// A sync of the folder that fails (a failing disk) fails every writer: it raises naming the file
// and the cause instead of reporting the write done.
TEST_F(WritersTest, AFailedSyncOfTheFolderFailsEveryWriter)
{
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.what);
        qbtest::TempDir dir;
        const std::string path = dir.file(std::string("out") + writer.extension);
        if (writer.needsOld) CopyInto(path, source_);
        const qbtest::ChildResult result = qbtest::RunWithFaultyCall("fsync", "error=EIO", dir.path().string(), [&] {
            try {
                writer.write(path, source_);
                return std::string("written");
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
        });
        // A new table's memo file goes first: it may be the one named.
        const std::string companion = *writer.companion ? fs::path(path).replace_extension(writer.companion).string() : path;
        EXPECT_TRUE(result.Output.find(path) != std::string::npos || result.Output.find(companion) != std::string::npos)
            << result.Output;
        EXPECT_NE(result.Output.find(std::strerror(EIO)), std::string::npos) << result.Output;
    }
}
