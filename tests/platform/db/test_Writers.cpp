// Every writer that replaces a file, walked together: none writes onto a file the program holds
// open as a collection's, however it is named, and none touches a file it did not make under the
// names temporaries used to have.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/SafeFile.h"
#include "platform/core/Streams.h"
#include "platform/core/StringList.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbfFile.h"
#include "platform/db/Odbc.h"
#include "platform/db/ParadoxFile.h"
#include "platform/db/Table.h"
#include "platform/db/TextTable.h"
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
