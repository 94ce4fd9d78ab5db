/*
 * Checks how language modules load numbered texts from files named after a module and a language
 * number, and how navigator hints are read. Tests write small files into a temporary
 * CommonDirectory or beside the test program, then ask GetLngModule or LoadNavigatorHints for
 * them. Warnings get scripted answers, which have to be queued before the call that raises them.
 * Modules and directory names are global state shared by the tests, so the fixture's destructor
 * resets them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "app/FInfo.h"
#include "app/ULng.h"
#include "app/support_MainForm.h"
#include "platform/core/CodePage.h"
#include "platform/core/Registry.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

// A common directory of its own, scripted answers, and no module left over from another test.
class LngTest : public testing::Test {
protected:
    // The trailing slash matters: WriteCommon and the expected warnings join directory and file
    // name without a separator.
    LngTest() : scope_(ui_) { CommonDirectory = common_.path().string() + "/"; }
    // Members are destroyed only after this block, so ui_ can still be asked. An answer left in
    // the queue means that an announced warning was not shown.
    ~LngTest() override
    {
        EXPECT_EQ(ui_.Pending(), 0) << "an expected warning did not come";
        // Modules are kept by name, so without this a later test asking for the same name and
        // number would get the old texts.
        FreeLngModules();
        CommonDirectory.clear();
        ShippedDirectory.clear();
        for (const std::string& path : besideProgram_)
            std::filesystem::remove(path);
    }

    void WriteCommon(const std::string& name, const std::string& bytes) { qbtest::WriteFileBytes(CommonDirectory + name, bytes); }
    // Files beside the test program are removed with the fixture.
    void WriteBesideProgram(const std::string& name, const std::string& bytes)
    {
        // The path is noted before the file is written, so the destructor removes it even when the
        // write stops halfway.
        besideProgram_.push_back(ProgramFolder() + name);
        qbtest::WriteFileBytes(besideProgram_.back(), bytes);
    }
    // Each expected warning is answered with OK.
    void ExpectWarnings(int count)
    {
        for (int i = 0; i < count; ++i)
            ui_.Push(TUiAnswer::Press(mrOk));
    }
    // The log is not emptied between steps, so a test with several warnings has to compare a
    // growing count or look at the last entry.
    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> texts;
        for (const TUiCall& call : ui_.Log())
            texts.push_back(call.Caption + ": " + call.Text);
        return texts;
    }

    qbtest::TempDir common_;
    // ui_ has to stand before scope_, because members are built in this order and scope_ is
    // constructed from ui_.
    TScriptedUiServices ui_;
    TScopedUiServices scope_;
    std::vector<std::string> besideProgram_;
};

TEST_F(LngTest, TextsAreLookedUpByNumber)
{
    // A hex escape ends at the first character that is no hex digit, here the s after FA. The
    // leading zero of 0610 makes the lookup of 610 find no line.
    WriteCommon("Texts409.lng", "1=query builder\r\n20=The query failed\r\n5=\r\n0610=padded\r\n2022=\xFAst\xED\r\n");  // "ústí" in Windows-1250
    TLngModule* module = GetLngModule(409, "Texts");
    struct Case {
        int id;
        char append;
        const char* plain;
        const char* capitalized;
    };
    // append is added after the text, and after the bracketed number too when there is no text:
    // 610 with '?' gives [610]?. The value 0 adds nothing.
    const Case cases[] = {
        {1, 0, "query builder", "Query builder"},
        {20, '.', "The query failed.", "The query failed."},
        {5, 0, "", ""},                  // a line without text is a text
        {610, 0, "[610]", "[610]"},      // names are matched as written
        {610, '?', "[610]?", "[610]?"},
        {2022, 0, "ústí", "ústí"},       // only ASCII letters are upper-cased
        {-3, 0, "[-3]", "[-3]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(module->GetText(c.id, c.append), c.plain) << c.id;
        EXPECT_EQ(module->GetTextCapitalized(c.id, c.append), c.capitalized) << c.id;
    }
    EXPECT_EQ(module->LoadedLanguage(), 409);
    EXPECT_EQ(module->ModuleName(), "Texts");
    EXPECT_TRUE(ui_.Log().empty());
}

TEST_F(LngTest, FilesAreReadInTheProgramCodePage)
{
    SetProgramCodePage(1250);
    // "přírůstek", "Zápis hodnot" in Windows-1250
    WriteCommon("Czech405.lng", "2022=p\xF8\xEDr\xF9stek\r\n2000=Z\xE1pis hodnot\r\n");
    TLngModule* module = GetLngModule(405, "Czech");
    EXPECT_EQ(module->GetText(2022), "přírůstek");
    EXPECT_EQ(module->GetText(2000), "Zápis hodnot");
    // EXPECT does not leave the test, so this reset runs even after a failed comparison.
    SetProgramCodePage(0);
}

TEST_F(LngTest, AMissingFileIsReportedAndEveryTextShowsItsNumber)
{
    ExpectWarnings(1);
    TLngModule* module = GetLngModule(409, "Nothing");
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Warning: Language file " + CommonDirectory + "Nothing409.lng does not exist!");
    EXPECT_EQ(ui_.Log()[0].Buttons, mbOK);
    EXPECT_EQ(module->Count(), 0);
    EXPECT_EQ(module->GetText(1), "[1]");
    EXPECT_EQ(module->LoadedLanguage(), 0);
}

// A FIFO (or a folder) under the language file's name is said to be no regular file, not missing,
// and nothing waits for a writer.
TEST_F(LngTest, SomethingOtherThanAFileIsReportedAsSuch)
{
    const std::pair<const char*, std::function<void(const std::string&)>> others[] = {
        {"Fifo409.lng", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"Folder409.lng", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    size_t shown = 0;
    for (const auto& [name, make] : others) {
        SCOPED_TRACE(name);
        make(CommonDirectory + name);
        ExpectWarnings(1);
        // Cuts the seven characters 409.lng off the end: Fifo409.lng has 11, so 4 remain and the
        // module is Fifo.
        TLngModule* module = GetLngModule(409, std::string(name).substr(0, std::strlen(name) - 7));
        ASSERT_EQ(Warnings().size(), ++shown);
        EXPECT_EQ(Warnings().back(), "Warning: Language file " + CommonDirectory + name + " is not a regular file!");
        EXPECT_EQ(module->GetText(1), "[1]");
    }
}

TEST_F(LngTest, AFileBesideTheProgramWinsOverTheCommonDirectory)
{
    WriteCommon("LngBesideTest409.lng", "1=common\r\n");
    WriteBesideProgram("LngBesideTest409.lng", "1=beside\r\n");
    EXPECT_EQ(GetLngModule(409, "LngBesideTest")->GetText(1), "beside");
}

TEST_F(LngTest, WithoutACommonDirectoryOnlyTheProgramFolderIsSearched)
{
    // A file of that name in the current folder must not be picked up by its bare name.
    qbtest::TempDir elsewhere;
    qbtest::WriteFileBytes(elsewhere.file("LngStrayTest409.lng"), "1=stray\r\n");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current folder belongs to the whole process. It is put back before the first check and
    // before elsewhere is destroyed, so a failing check cannot leave later tests in a removed
    // folder.
    std::filesystem::current_path(elsewhere.path());
    CommonDirectory.clear();
    ExpectWarnings(1);
    TLngModule* module = GetLngModule(409, "LngStrayTest");
    std::filesystem::current_path(previous);
    EXPECT_EQ(module->GetText(1), "[1]");
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Warning: Language file " + ProgramFolder() + "LngStrayTest409.lng does not exist!");

    // The earlier failure must not be remembered: the same module and number are asked for again,
    // and this time the file is found.
    WriteBesideProgram("LngStrayTest409.lng", "1=beside\r\n");
    EXPECT_EQ(GetLngModule(409, "LngStrayTest")->GetText(1), "beside");
}

TEST_F(LngTest, ALoadedNumberIsReadOnceAndModulesAreFoundWithoutRegardToCase)
{
    WriteCommon("Once409.lng", "1=first\r\n");
    WriteCommon("Once405.lng", "1=second language\r\n");
    TLngModule* module = GetLngModule(409, "Once");
    // The file changes while its number stays loaded, so the next request, in other letter case,
    // must return the same object with its old text.
    WriteCommon("Once409.lng", "1=changed\r\n");
    EXPECT_EQ(GetLngModule(409, "ONCE"), module);
    EXPECT_EQ(module->GetText(1), "first") << "the same number is not read again";

    // A module holds one language at a time. Loading 405 replaces the texts of 409, so the next
    // request reads the 409 file again and meets the changed text.
    EXPECT_EQ(GetLngModule(405, "once")->GetText(1), "second language");
    EXPECT_EQ(GetLngModule(409, "Once")->GetText(1), "changed");
    ExpectWarnings(1);
    EXPECT_NE(GetLngModule(409, "Other"), module);

    FreeLngModules();
    EXPECT_EQ(GetLngModule(409, "Once")->GetText(1), "changed") << "freed modules start afresh";
}

TEST_F(LngTest, AMissingLanguageDoesNotHideTheOneLoadedBefore)
{
    WriteCommon("Switch409.lng", "1=english\r\n");
    TLngModule* module = GetLngModule(409, "Switch");
    ExpectWarnings(1);
    GetLngModule(405, "Switch");
    // The failed switch to 405 has emptied this same object, so the number is shown instead of a
    // text in the language that was not asked for.
    EXPECT_EQ(module->GetText(1), "[1]");
    EXPECT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(GetLngModule(409, "Switch")->GetText(1), "english") << "asking for 409 again reads it again";
}

TEST_F(LngTest, NavigatorHintsComeFromTheCommonDirectoryOrTheProgramFolder)
{
    WriteCommon("NvgHint409.lng", "First\r\nPrior\r\nNext\r\n");
    TStringList hints;
    hints.Add("old");
    LoadNavigatorHints(409, hints);
    EXPECT_EQ(hints.Text(), "First\r\nPrior\r\nNext\r\n");

    ExpectWarnings(1);
    LoadNavigatorHints(405, hints);
    EXPECT_EQ(hints.Text(), "First\r\nPrior\r\nNext\r\n") << "a missing file leaves the hints";
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Warning: Language file " + CommonDirectory + "NvgHint405.lng does not exist!");

    CommonDirectory.clear();
    WriteBesideProgram("NvgHint7.lng", "Only\r\n");
    LoadNavigatorHints(7, hints);
    EXPECT_EQ(hints.Text(), "Only\r\n");
}

TEST_F(LngTest, TextsMissingInTheChosenCommonDirectoryComeFromTheShippedFiles)
{
    // An installed program and a common directory the user chose, which holds no language file.
    const std::string prefix = common_.file("usr");
    std::filesystem::create_directories(prefix + "/bin");
    std::filesystem::create_directories(prefix + "/share/quellbrook/common");
    for (const char* name : {"SetQuery409.lng", "NvgHint409.lng"})
        std::filesystem::copy_file(qbtest::ShippedCommonFolder() + name, prefix + "/share/quellbrook/common/" + name);
    qbtest::TempDir chosen;
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    registry.OpenKey("\\Software\\ORU", true);
    registry.WriteString("CommonPath", chosen.path().string());
    // Only the folders around the program path were created, not the program. The CommonPath value
    // becomes the common directory, while the shipped files must be found in the share folder next
    // to bin.
    CommonDirectory = InitCommonDirectory(prefix + "/bin/quellbrook");
    ASSERT_EQ(CommonDirectory, chosen.path().string() + "/");

    TLngModule* module = GetLngModule(409, "SetQuery");
    for (const int id : {1, 510, 610, 650})
        EXPECT_NE(module->GetText(id), "[" + std::to_string(id) + "]") << id;
    TStringList hints;
    LoadNavigatorHints(409, hints);
    EXPECT_EQ(hints.Count(), 10);
    EXPECT_TRUE(Warnings().empty()) << Warnings()[0];

    // A text file of the common directory still wins over the shipped one.
    FreeLngModules();
    // The modules are freed first, or 409 would count as loaded and this file would not be read.
    qbtest::WriteFileBytes(CommonDirectory + "SetQuery409.lng", "650=Fill it\r\n");
    EXPECT_EQ(GetLngModule(409, "SetQuery")->GetText(650), "Fill it");
    registry.DeleteKey("\\Software\\ORU");
}

TEST_F(LngTest, ShippedTextsCoverEveryNumberTheWindowsRead)
{
    CommonDirectory = qbtest::ShippedCommonFolder();
    TLngModule* module = GetLngModule(409, "SetQuery");
    ASSERT_TRUE(Warnings().empty()) << Warnings()[0];
    // The query builder, the table window, the text export and the fill form.
    const int used[] = {1,    10,   20,   30,   40,   50,   60,   70,   80,   90,   100,  110,  120,  121,  122,
                        123,  510,  511,  520,  530,  540,  550,  560,  610,  615,  620,  630,  640,  650,  660,
                        670,  680,  690,  710,  1010, 1015, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 2000, 2010,
                        2020, 2021, 2022, 2030, 2040, 2041, 2050, 2051, 2060, 2070, 2080, 2081, 2082};
    // A line without text gives an empty string and a missing line gives the bracketed number, so
    // both have to be ruled out.
    for (const int id : used) {
        const std::string text = module->GetText(id);
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_NE(text, "[" + std::to_string(id) + "]") << id;
    }

    std::set<std::string> names;
    for (int i = 0; i < module->Count(); ++i) {
        const std::string name = module->Names(i);
        // An empty name needs a check of its own, because the digit check below would pass it:
        // find_first_not_of finds nothing in it and returns npos.
        EXPECT_FALSE(name.empty()) << "line " << i;
        EXPECT_EQ(name.find_first_not_of("0123456789"), std::string::npos) << name;
        EXPECT_TRUE(names.insert(name).second) << "number " << name << " twice";
    }

    TStringList hints;
    LoadNavigatorHints(409, hints);
    EXPECT_EQ(hints.Count(), 10) << "one hint per navigator button";

    for (const char* file : {"SetQuery409.lng", "NvgHint409.lng"}) {
        const std::string bytes = qbtest::ReadFileBytes(qbtest::ShippedCommonFolder() + file);
        ASSERT_FALSE(bytes.empty()) << file;
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << file;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                // The test of i comes first, so a line feed at the very start fails the check
                // instead of reading before the string.
                EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << file << ": line ends are CR LF";
            }
        }
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(bytes)), bytes) << file << " is text of the code page";
    }
}

}  // namespace
