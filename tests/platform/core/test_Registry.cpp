/*
 * Runs the TRegistry settings store against real files in a temporary folder. The fixture points
 * QUELLBROOK_CONFIG_DIR at that folder before the test body starts, and the store keeps one ini
 * file there for each root key it has written. Some tests write through a TRegistry and check the
 * result by reading it back or from the raw bytes of the file; others plant the bytes first and
 * check what the store makes of them. The folder is chosen through environment variables shared by
 * the whole process, so a test that changes one must put it back, or later tests would work in the
 * wrong place.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <optional>

#include "platform/core/Registry.h"
#include "platform/core/TemporaryFiles.h"
#include "support/FileLimits.h"
#include "support/TestSupport.h"
#include "support_StringLists.h"

namespace {

// Copies the value out, because a later setenv may overwrite or free the text getenv points to. An
// unset variable gives nullopt, which keeps it apart from one set to an empty string.
std::optional<std::string> Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// A variable that was unset is removed again; setting it to "" would leave it defined, which is a
// different state for code that tests for its presence.
void RestoreEnv(const char* name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// Every test gets its own empty settings folder.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override { setenv("QUELLBROOK_CONFIG_DIR", folder.path().c_str(), 1); }
    // Runs before the members below are destroyed, so the variable stops naming the folder while
    // the folder object still exists.
    void TearDown() override { RestoreEnv("QUELLBROOK_CONFIG_DIR", saved); }
    // Reads the file directly, past the store, so a test can check the exact bytes on disk. The
    // name is that of the root key, such as HKEY_CURRENT_USER.
    std::string Hive(const std::string& name) const { return qbtest::ReadFileBytes(folder.file(name + ".ini")); }

    // Initialised while the fixture is constructed, which comes before SetUp overwrites the
    // variable.
    std::optional<std::string> saved = Env("QUELLBROOK_CONFIG_DIR");
    qbtest::TempDir folder;
};

// Runs the action and returns the text of the ERegistryException it raises. Other exception types
// pass through and fail the test, and an action that raises nothing yields "no exception", which
// matches none of the expected messages.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ERegistryException& e) {
        return e.Message();
    }
    return "no exception";
}

}  // namespace

TEST_F(RegistryTest, OpenWithAndWithoutCreate)
{
    TRegistry registry;
    EXPECT_EQ(registry.RootKey(), HKEY_CURRENT_USER);
    EXPECT_FALSE(registry.KeyExists("\\Software\\ORU"));
    EXPECT_FALSE(registry.OpenKey("\\Software\\ORU", false));
    EXPECT_FALSE(registry.OpenKeyReadOnly("Software\\ORU"));
    // Neither the queries nor an open without the create flag may leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.file("HKEY_CURRENT_USER.ini")));  // nothing created

    ASSERT_TRUE(registry.OpenKey("\\Software\\ORU", true));
    // The path is reported without its leading backslash and without the root key.
    EXPECT_EQ(registry.CurrentPath(), "Software\\ORU");
    // Keys match whatever their case and with or without the leading backslash, and one trailing
    // backslash is ignored. A partial name such as OR does not match ORU, and an empty part in the
    // middle of a path names no key.
    struct Case {
        std::string key;
        bool exists;
    } cases[] = {
        {"\\Software\\ORU", true}, {"Software\\ORU", true}, {"\\SOFTWARE\\oru", true}, {"\\Software", true},
        {"\\Software\\ORU\\", true}, {"\\Software\\OR", false}, {"\\Software\\\\ORU", false}, {"\\Other", false},
    };
    // A new object for each case has no key open, so "Software\\ORU" is looked up from the root.
    // On the object above it would be relative to the open key.
    for (const Case& c : cases) EXPECT_EQ(TRegistry().KeyExists(c.key), c.exists) << c.key;

    // Relative to the open key.
    ASSERT_TRUE(registry.OpenKey("Sub\\Deeper", true));
    EXPECT_EQ(registry.CurrentPath(), "Software\\ORU\\Sub\\Deeper");

    // The hives are separate files.
    TRegistry machine;
    // The key now exists under HKEY_CURRENT_USER; the same path must still be absent here until it
    // is created in this hive too.
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.KeyExists("\\Software\\ORU"));
    ASSERT_TRUE(machine.OpenKey("\\Software\\ORU", true));
    EXPECT_NE(Hive("HKEY_LOCAL_MACHINE").find("[Software\\ORU]"), std::string::npos);
}

TEST_F(RegistryTest, ValuesReadBackAsWritten)
{
    // The values hold quotes, backslashes, line breaks, tabs and outer blanks; the names hold
    // characters with a meaning in an ini file, such as '=', ';' and '['. Each must survive the
    // trip through the file unchanged. The empty name stands for the default value of the key.
    struct Case {
        std::string name, value;
    } cases[] = {
        {"CommonPath", "/var/home/user/CommonFilesORU"},
        {"Blanks", "  around  "},
        {"Quotes", "say \"hi\" \\ back\\slash"},
        {"Lines", "one\r\ntwo\tthree"},
        {"Equals", "a=b;c"},
        {"Czech", "Příliš žluťoučký kůň"},
        {"Empty", ""},
        {"name=with equals", "1"},
        {" blank name ", "2"},
        {";semicolon", "3"},
        {"[bracket]", "4"},
        {"100%", "5"},
        {"", "default value"},
    };
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("\\Software\\ORU", true));
        for (const Case& c : cases) registry.WriteString(c.name, c.value);
        registry.WriteInteger("AutoCloseInfoForm", 10);
        registry.WriteInteger("Negative", -2);
        registry.WriteBool("Flag", true);
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\software\\oru"));
    for (const Case& c : cases) {
        EXPECT_TRUE(registry.ValueExists(c.name)) << c.name;
        EXPECT_EQ(registry.ReadString(c.name), c.value) << c.name;
    }
    // Value names, like key names, are found whatever their case.
    EXPECT_TRUE(registry.ValueExists("COMMONPATH"));
    EXPECT_EQ(registry.ReadInteger("AutoCloseInfoForm"), 10);
    EXPECT_EQ(registry.ReadInteger("Negative"), -2);
    EXPECT_TRUE(registry.ReadBool("Flag"));

    TStringList names;
    registry.GetValueNames(names);
    // 13 cases plus the two integers and the flag make 16; the default value with its empty name
    // is counted as well.
    EXPECT_EQ(names.Count(), static_cast<int>(std::size(cases)) + 3);
    EXPECT_GE(names.IndexOf("name=with equals"), 0);
    EXPECT_GE(names.IndexOf(" blank name "), 0);

    // Typed like an exported registry file.
    const std::string hive = Hive("HKEY_CURRENT_USER");
    // The line breaks on both sides pin the whole line, so nothing may stand before the name or
    // after the value, and lines must end in CR LF.
    EXPECT_NE(hive.find("\r\nCommonPath=\"/var/home/user/CommonFilesORU\"\r\n"), std::string::npos);
    EXPECT_NE(hive.find("\r\nAutoCloseInfoForm=dword:0000000a\r\n"), std::string::npos);
    // Integers are stored as eight hex digits of their 32-bit two's complement form: 10 becomes
    // 0000000a and -2 becomes fffffffe.
    EXPECT_NE(hive.find("\r\nNegative=dword:fffffffe\r\n"), std::string::npos);
}

TEST_F(RegistryTest, ReadingTheWrongTypeRaises)
{
    // Planted by hand because the store's own writing calls would not produce the last three
    // lines: digits that are not hex, text without quotes, and nine hex digits, one more than 32
    // bits can hold.
    qbtest::WriteFileBytes(folder.file("HKEY_CURRENT_USER.ini"),
                           "[Software\\ORU]\r\nText=\"10\"\r\nNumber=dword:0000000a\r\nBroken=dword:zz\r\n"
                           "HandWritten=plain text\r\nTooLong=dword:123456789\r\n");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\ORU", false));
    // A value that is there but is not a valid dword gives "Invalid data type"; a value that is
    // not there gives "Failed to get data". Number is a valid dword, so reading it as a string is
    // refused too.
    struct Case {
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {[&] { registry.ReadInteger("Text"); }, "Invalid data type for 'Text'"},
        {[&] { registry.ReadString("Number"); }, "Invalid data type for 'Number'"},
        {[&] { registry.ReadInteger("Broken"); }, "Invalid data type for 'Broken'"},
        {[&] { registry.ReadInteger("HandWritten"); }, "Invalid data type for 'HandWritten'"},
        {[&] { registry.ReadInteger("TooLong"); }, "Invalid data type for 'TooLong'"},
        {[&] { registry.ReadInteger("Missing"); }, "Failed to get data for 'Missing'"},
        {[&] { registry.ReadBool("Missing"); }, "Failed to get data for 'Missing'"},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageOf(c.read), c.message);
    // A missing string reads as empty without an exception, unlike a missing integer or flag.
    // Callers that must tell missing from empty need ValueExists.
    EXPECT_EQ(registry.ReadString("Missing"), "");
    EXPECT_EQ(registry.ReadString("HandWritten"), "plain text");
    EXPECT_EQ(registry.ReadInteger("Number"), 10);
}

TEST_F(RegistryTest, ReadOnlyKeysRefuseChanges)
{
    {
        TRegistry writer;
        ASSERT_TRUE(writer.OpenKey("\\Software\\ORU\\Sub", true));
        writer.WriteString("Name", "kept");
    }
    // Taken before the refused calls, so the comparison below shows that none of them touched a
    // byte of the file.
    const std::string before = Hive("HKEY_CURRENT_USER");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\ORU\\Sub"));
    EXPECT_EQ(MessageOf([&] { registry.WriteString("Name", "changed"); }), "Failed to set data for 'Name'");
    EXPECT_EQ(MessageOf([&] { registry.WriteInteger("Count", 1); }), "Failed to set data for 'Count'");
    // Deletions report refusal through their result, whereas writes raise. The absolute path in
    // the next call does not get round the read-only opening either.
    EXPECT_FALSE(registry.DeleteValue("Name"));
    EXPECT_FALSE(registry.DeleteKey("\\Software\\ORU"));
    EXPECT_EQ(Hive("HKEY_CURRENT_USER"), before);

    // Without an open key there is nowhere to write.
    registry.CloseKey();
    EXPECT_EQ(MessageOf([&] { registry.WriteString("Name", "x"); }), "Failed to set data for 'Name'");
}

TEST_F(RegistryTest, DeleteKeysAndValuesAndListThem)
{
    TRegistry registry;
    // The leading backslash makes each path absolute, so the keys do not nest in one another
    // although one object opens them all. B and b are meant to be the same key, created with two
    // spellings.
    for (const char* key : {"\\Software\\ORU\\A", "\\Software\\ORU\\B\\Deep", "\\Software\\ORU\\b\\Other", "\\Software\\Else"})
        ASSERT_TRUE(registry.OpenKey(key, true));
    ASSERT_TRUE(registry.OpenKey("\\Software\\ORU", false));
    registry.WriteString("One", "1");
    registry.WriteInteger("Two", 2);

    TStringList list;
    registry.GetKeyNames(list);
    // B is listed once, in the spelling that was created first.
    EXPECT_EQ(coretest::Items(list), (std::vector<std::string>{"A", "B"}));
    registry.GetValueNames(list);
    EXPECT_EQ(coretest::Items(list), (std::vector<std::string>{"One", "Two"}));

    EXPECT_TRUE(registry.DeleteValue("ONE"));
    // The value is already gone, so a second delete returns false and does not raise.
    EXPECT_FALSE(registry.DeleteValue("One"));
    EXPECT_FALSE(registry.ValueExists("One"));
    EXPECT_TRUE(registry.ValueExists("Two"));

    // The key was created as B; the delete ignores case and takes both B\Deep and b\Other with it.
    EXPECT_TRUE(registry.DeleteKey("b"));  // relative, with every key below it
    EXPECT_FALSE(registry.KeyExists("\\Software\\ORU\\B\\Deep"));
    EXPECT_FALSE(registry.KeyExists("\\Software\\ORU\\b\\Other"));
    EXPECT_TRUE(registry.KeyExists("\\Software\\ORU\\A"));
    EXPECT_FALSE(registry.DeleteKey("b"));

    // This deletes the key the object itself has open. The sibling Else under the same parent must
    // stay.
    EXPECT_TRUE(registry.DeleteKey("\\Software\\ORU"));
    EXPECT_FALSE(registry.KeyExists("\\Software\\ORU\\A"));
    EXPECT_TRUE(registry.KeyExists("\\Software\\Else"));
}

TEST_F(RegistryTest, HandWrittenHiveWithoutParentSections)
{
    // The one section implies its parents: SOFTWARE and SOFTWARE\ODBC have no section of their
    // own, yet they must exist, open and list their subkeys. The dot in ODBC.INI is an ordinary
    // part of the name.
    qbtest::WriteFileBytes(folder.file("HKEY_LOCAL_MACHINE.ini"), "[SOFTWARE\\ODBC\\ODBC.INI\\Quellbrook]\r\nDBQ=\"x\"\r\n");
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(registry.KeyExists("\\SOFTWARE\\ODBC\\ODBC.INI"));
    ASSERT_TRUE(registry.OpenKey("\\Software\\odbc", false));
    TStringList names;
    registry.GetKeyNames(names);
    EXPECT_EQ(coretest::Items(names), std::vector<std::string>{"ODBC.INI"});
}

// Names written by hand in forms the store would escape (a bare '%', a control character) are
// listed, read, rewritten in place and deleted under the names the list gives.
TEST_F(RegistryTest, HandWrittenValueNamesAreFoundAsListed)
{
    using namespace std::string_literals;
    // The s suffix makes a std::string that keeps its full length. As a plain C string the text
    // would end at the \0 inside the third name.
    qbtest::WriteFileBytes(folder.file("HKEY_CURRENT_USER.ini"),
                           "[Software\\ORU]\r\n100%=\"full\"\r\nTab\tName=\"tab\"\r\nNul\0Name=\"nul\"\r\n"s);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\ORU", false));
    TStringList names;
    registry.GetValueNames(names);
    // Stops the test here if the count is wrong, since the loop uses the same index for the names
    // and for the three expected values. This also relies on the names being listed in file order.
    ASSERT_EQ(names.Count(), 3);
    const std::string values[] = {"full", "tab", "nul"};
    for (int i = 0; i < names.Count(); ++i) {
        EXPECT_TRUE(registry.ValueExists(names[i])) << i;
        EXPECT_EQ(registry.ReadString(names[i]), values[i]) << i;
        // Writes under the listed name. If the escaped form were not matched to the handwritten
        // line, this would add a second line and the count below would grow.
        registry.WriteString(names[i], "again");
    }
    registry.GetValueNames(names);
    EXPECT_EQ(names.Count(), 3) << "a rewritten value keeps its one line";
    for (int i = 0; i < names.Count(); ++i) EXPECT_EQ(registry.ReadString(names[i]), "again") << i;
    EXPECT_TRUE(registry.DeleteValue("100%"));
    EXPECT_FALSE(registry.ValueExists("100%"));
}

TEST_F(RegistryTest, KeysThatNameNoPlaceAreRefused)
{
    TRegistry registry;
    // In turn: an empty part in the middle, an empty part at the start, a part beginning with a
    // blank, and a line break, which would split the section header in the file.
    for (const char* key : {"\\a\\\\b", "\\\\a", "\\ a", "\\a\nb"}) {
        EXPECT_FALSE(registry.OpenKey(key, true)) << key;
        EXPECT_FALSE(registry.KeyExists(key)) << key;
    }
    // Zero names no hive, so there is no file in which a key could be found or created.
    registry.SetRootKey(0);
    EXPECT_FALSE(registry.OpenKey("\\Software", true));
    EXPECT_FALSE(registry.KeyExists("\\Software"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("HKEY_CURRENT_USER.ini")));
}

TEST_F(RegistryTest, UnwritableFolderFailsCleanly)
{
    // The configured folder is a regular file, so nothing can be created below it. This fails even
    // for root, whom missing write permission would not stop.
    const std::string notAFolder = folder.file("file");
    qbtest::WriteFileBytes(notAFolder, "x");
    setenv("QUELLBROOK_CONFIG_DIR", notAFolder.c_str(), 1);
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey("\\Software\\ORU", true));
    EXPECT_FALSE(registry.KeyExists("\\Software\\ORU"));
}

TEST_F(RegistryTest, FolderComesFromTheEnvironment)
{
    const auto savedXdg = Env("XDG_CONFIG_HOME");
    // With this variable unset the store falls back to XDG_CONFIG_HOME and uses a quellbrook
    // folder below it, which does not exist yet and has to be created.
    unsetenv("QUELLBROOK_CONFIG_DIR");
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    {
        TRegistry registry;
        // Must not be an ASSERT: that would leave the test before XDG_CONFIG_HOME is restored, and
        // TearDown restores just the other variable.
        EXPECT_TRUE(registry.OpenKey("\\Software\\ORU", true));
    }
    RestoreEnv("XDG_CONFIG_HOME", savedXdg);
    EXPECT_TRUE(std::filesystem::exists(folder.file("quellbrook/HKEY_CURRENT_USER.ini")));
}

TEST_F(RegistryTest, WritesLeaveNoTemporaryFiles)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\ORU", true));
    for (int i = 0; i < 20; ++i) registry.WriteInteger("Value" + std::to_string(i), i);
    // Counts the folder's entries, with {} as the end iterator. After 20 writes the hive must be
    // the single one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    TRegistry other;
    ASSERT_TRUE(other.OpenKey("\\Software\\ORU", false));
    EXPECT_EQ(other.ReadInteger("value19"), 19);
}

// A settings write on a full disk names the file and the system's reason, and the file keeps
// what it held.
TEST_F(RegistryTest, FullDiskNamesTheFileAndItsReason)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\ORU", true));
    registry.WriteString("Small", "kept");
    const std::string before = Hive("HKEY_CURRENT_USER");
    std::string message;
    {
        // The limit leaves 100 bytes beyond the present hive, far too few for a value of 10000
        // characters. The block ends the limit before the checks run.
        const qbtest::FileSizeLimit full(before.size() + 100);  // as a full disk
        message = MessageOf([&] { registry.WriteString("Big", std::string(10000, 'b')); });
    }
    EXPECT_NE(message.find("Failed to set data for 'Big'"), std::string::npos) << message;
    EXPECT_NE(message.find(folder.file("HKEY_CURRENT_USER.ini")), std::string::npos) << message;
    // This is the system's text for a write beyond the file size limit; a disk that is really full
    // gives another reason.
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_EQ(Hive("HKEY_CURRENT_USER"), before);
    // The partly written file must be gone as well, leaving the hive alone in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

// A hive saved in UTF-16 by another program: the store does not read that encoding, so it reads
// as empty (the program keeps its defaults) and a write is refused naming the file and the
// encoding, never written over the user's settings.
TEST_F(RegistryTest, AHiveInUtf16ReadsAsEmptyAndIsNeverWrittenOver)
{
    // The lengths are given because the bytes contain zeros, at which a plain C string would end.
    // The first two samples hold a section [S] in little-endian and big-endian order. The third
    // has 17 bytes after its mark, an odd number, so it does not even divide into whole 16-bit
    // units.
    for (const std::string& bytes : {std::string("\xFF\xFE[\0S\0]\0\r\0\n\0", 12), std::string("\xFE\xFF\0[\0S\0]\0\r\0\n", 12),
                                     std::string("\xFF\xFE\0\x1C\x10$r[S&\x11\xC5\xD9\xEF\xA4\x01\x81\x05\0", 19)}) {
        qbtest::WriteFileBytes(folder.file("HKEY_CURRENT_USER.ini"), bytes);
        TRegistry registry;
        // The first two samples do contain this key, so finding it would mean that the encoding
        // had been read after all.
        EXPECT_FALSE(registry.OpenKeyReadOnly("\\S"));
        EXPECT_EQ(ReadCodePageSetting(), 0);
        EXPECT_FALSE(registry.OpenKey("\\Software\\ORU", true));
        EXPECT_FALSE(registry.OpenKeyReadOnly("\\Software\\ORU")) << "a refused key is not kept in memory";
        EXPECT_EQ(Hive("HKEY_CURRENT_USER"), bytes);
    }
}

// Settings writers killed at any moment, as a temporary file is being made too, leave nothing
// that the next start does not remove; the settings stay whole.
TEST_F(RegistryTest, KilledWritersLeaveNothingAfterTheNextStart)
{
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("\\Software\\ORU", true));
        registry.WriteString("Kept", "yes");
    }
    // Twenty rounds with delays of 0, 150, 300 and so on up to 2850 microseconds, so that the kill
    // falls at different points of starting up, creating the key and writing.
    for (int delay = 0; delay < 3000; delay += 150) {
        const pid_t child = fork();
        if (child == 0) {
            TRegistry registry;
            registry.OpenKey("\\Software\\ORU", true);
            // The loop has no end, so the child never returns into the test framework, where it
            // would run the remaining tests a second time.
            for (int i = 0;; ++i) registry.WriteInteger("Round", i);
        }
        usleep(useconds_t(delay));
        kill(child, SIGKILL);
        // Waits until the child is really gone, so that no earlier writer is still at work in the
        // next round or during the removal below.
        waitpid(child, nullptr, 0);
    }
    // Does the clean-up of the next start by hand. After it the hive must be the folder's single
    // entry.
    RemoveLeftTemporaries();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKey("\\Software\\ORU", false));
    EXPECT_EQ(reader.ReadString("Kept"), "yes");
}

// Settings read once are kept between reads; a change made to the file elsewhere must still be
// seen by the next read, however it was made.
TEST_F(RegistryTest, ChangesMadeToTheFileElsewhereAreSeen)
{
    struct TCase {
        const char* Name;
        std::function<void(const std::string& file)> Change;
        std::optional<int> Expected;  // none: the value is gone
    };
    const std::string section = "[Software\\ORU]\n";
    // The first change differs from the starting file in one digit, so the size cannot give it
    // away. The second puts a different file under the same name. The last has just two hex
    // digits, so a dword may be shorter than eight: 05 reads as 5.
    const std::vector<TCase> cases = {
        {"rewritten in place, same size", [&](const std::string& file) { qbtest::WriteFileBytes(file, section + "Value=dword:00000002\n"); }, 2},
        {"replaced by another file",
         [&](const std::string& file) {
             qbtest::WriteFileBytes(file + ".new", section + "Value=dword:00000003\n");
             std::filesystem::rename(file + ".new", file);
         },
         3},
        {"removed", [](const std::string& file) { std::filesystem::remove(file); }, std::nullopt},
        {"grown by a line", [&](const std::string& file) { qbtest::WriteFileBytes(file, section + "Value=dword:00000004\nOther=1\n"); }, 4},
        {"cut short", [&](const std::string& file) { qbtest::WriteFileBytes(file, section + "Value=dword:05\n"); }, 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = folder.file("HKEY_CURRENT_USER.ini");
        // Each case starts again from value 1, which also brings the file back after the case that
        // removes it.
        qbtest::WriteFileBytes(file, section + "Value=dword:00000001\n");
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("\\Software\\ORU", false));
        // This read makes the store load the file. Without it the later reads could not show
        // whether a kept copy is noticed to be out of date.
        EXPECT_EQ(registry.ReadInteger("Value"), 1);
        const std::uint64_t stamp = HiveStamp(HKEY_CURRENT_USER);
        c.Change(file);
        // Readers that keep what they read learn of the change from the stamp.
        EXPECT_NE(HiveStamp(HKEY_CURRENT_USER), stamp);
        // The object still has its key open from before the change. When the file is gone, the
        // value simply counts as missing.
        EXPECT_EQ(registry.ValueExists("Value"), c.Expected.has_value());
        // For the removed file there is no expected number, and ReadInteger would raise for the
        // missing value.
        if (c.Expected) {
            EXPECT_EQ(registry.ReadInteger("Value"), *c.Expected);
        }
    }
}

// The stamp stays while only reads happen and moves with every change this process makes.
TEST_F(RegistryTest, StampMovesWithEveryChangeAndOnlyThen)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\ORU", true));
    registry.WriteInteger("Value", 1);
    struct TCase {
        const char* Name;
        std::function<void(TRegistry&)> Change;
    };
    // The order matters: the value deleted is the one written just before, and the key deleted is
    // the one created just before. Writing the same integer again must move the stamp too, so the
    // stamp tells of writes, not of differences in content.
    const std::vector<TCase> cases = {
        {"an integer written", [](TRegistry& r) { r.WriteInteger("Value", 2); }},
        {"the same integer written again", [](TRegistry& r) { r.WriteInteger("Value", 2); }},
        {"a string written", [](TRegistry& r) { r.WriteString("Text", "a"); }},
        {"a value deleted", [](TRegistry& r) { EXPECT_TRUE(r.DeleteValue("Text")); }},
        {"a key created", [](TRegistry& r) { EXPECT_TRUE(r.OpenKey("\\Software\\ORU\\Below", true)); }},
        {"a key deleted", [](TRegistry& r) { EXPECT_TRUE(r.DeleteKey("\\Software\\ORU\\Below")); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Opened again in each round because the case that creates a key leaves the object on
        // Below, where ValueExists("Value") would fail. It comes before the stamp is taken, so
        // opening is not part of what is measured.
        ASSERT_TRUE(registry.OpenKey("\\Software\\ORU", false));
        const std::uint64_t stamp = HiveStamp(HKEY_CURRENT_USER);
        EXPECT_TRUE(registry.ValueExists("Value"));  // reads leave it
        EXPECT_TRUE(registry.KeyExists("\\Software"));
        EXPECT_EQ(HiveStamp(HKEY_CURRENT_USER), stamp);
        c.Change(registry);
        EXPECT_NE(HiveStamp(HKEY_CURRENT_USER), stamp);
    }
    // Each hive has its own: a change to one leaves the other's.
    const std::uint64_t machine = HiveStamp(HKEY_LOCAL_MACHINE);
    // The object is still on its HKEY_CURRENT_USER key, as the last case deleted a key by absolute
    // path without opening another.
    registry.WriteInteger("Value", 3);
    EXPECT_EQ(HiveStamp(HKEY_LOCAL_MACHINE), machine);
    // A root key that names no hive gives the stamp 0.
    EXPECT_EQ(HiveStamp(0x12345678u), 0u);
}
