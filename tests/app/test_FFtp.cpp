/*
 * Checks the FTP settings file, the Send data command and the program's record keeping after a
 * kill, using temporary folders and a test FTP server. The settings tests build the file's bytes
 * by hand and compare them with what TftpSetting writes or reads. The upload tests share a fixture
 * that stores the installation name, opens a collection of three records and loads settings
 * pointing at the server; a test then scripts the answers to the message boxes, clicks the button
 * and looks at the messages, the server's folder and the table. The answers must be queued before
 * the click, because the whole send runs inside it. The last two tests work as a pair: one walks
 * through the program in a child process and kills itself, the other starts it and reads the table
 * left on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <utility>

#include "app/DataModules.h"
#include "app/FFtp.h"
#include "app/FMain.h"
#include "app/oruCryptoUtils.h"
#include "app/support_MainForm.h"
#include "platform/core/CodePage.h"
#include "platform/core/NumText.h"
#include "platform/core/Registry.h"
#include "platform/db/Table.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBNavigator.h"
#include "support/FtpServer.h"
#include "support/SyscallFault.h"

using namespace qbtest;
namespace fs = std::filesystem;

namespace {

// Two sections, so that the collection has an OBSERVER and a NOTES field; the upload tests count
// on this definition giving both a .dbf and a .dbt beside the .ini.
const std::string kObserverNotesSurvey = JoinSections({kObserverSection, kNotesSection});

// Puts the lowest byte first and shifts the value down eight bits a round, so bits beyond the
// width are dropped. LittleEndian(1000, 4) gives E8 03 00 00, and LittleEndian(21, 2) gives 15 00.
std::string LittleEndian(std::uint64_t value, int width)
{
    std::string bytes;
    for (int i = 0; i < width; ++i, value >>= 8) bytes += static_cast<char>(value & 0xFF);
    return bytes;
}

// A settings file as the administrator's tool lays it out, with any start key and raw fields.
std::string SettingsBytes(const std::string& hostHex, std::uint16_t port, const std::string& userHex,
                          const std::string& passwordHex, char passive)
{
    // A text is stored as a 4-byte count of its hex digits followed by the digits; the 2-byte port
    // stands between host and user name, and one passive byte ends the file. With "41", 21, "42",
    // "43" and 1 that makes 6 + 2 + 6 + 6 + 1 = 21 bytes. The last byte is added as a
    // one-character string so that a zero byte is kept.
    return LittleEndian(hostHex.size(), 4) + hostHex + LittleEndian(port, 2) + LittleEndian(userHex.size(), 4) + userHex +
           LittleEndian(passwordHex.size(), 4) + passwordHex + std::string(1, passive);
}

// Sets the name that Send data uses for the folder below Quellbrook on the server. The value stays
// in the registry after the call, so a test that depends on a particular name has to store it
// itself.
void StoreInstallation(const std::string& name)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    registry.OpenKey("\\Software\\ORU\\Quellbrook", true);
    registry.WriteString("Installation", name);
}

// Lists files and subfolders alike. The directory iterator gives no defined order, so the names
// are sorted to let callers compare them with a fixed list.
std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The settings file

TEST(FtpSetting, WrittenFilesReadBackAndKeepTheLayout)
{
    TempDir dir;
    // Between them the cases cover an empty password, non-ASCII UTF-8 texts, a one-letter host,
    // both passive values and port 65535, which fills both bytes of the port field.
    const struct {
        const char* host;
        std::uint16_t port;
        const char* user;
        const char* password;
        bool passive;
    } cases[] = {
        {"ftp.example.org", 21, "surveyor", "s3cret", true},
        {"10.0.0.7", 2121, "ank\xC4\x9Bta", "", false},
        {"h", 65535, "u", "p\xC5\xA1 w", true},
    };
    for (const auto& c : cases) {
        TftpSetting written;
        written.Host = c.host;
        written.Port = c.port;
        written.UserName = c.user;
        written.Password = c.password;
        written.Passive = c.passive;
        written.SaveToFile(dir.file("Quellbrook.ftp"));
        // The file is compared with bytes built without TftpSetting before it is read back. A
        // round trip alone would still pass if writing and reading changed the layout in the same
        // way.
        EXPECT_EQ(ReadFileBytes(dir.file("Quellbrook.ftp")),
                  SettingsBytes(ScrambleHex(c.host, FtpSettingStartKey), c.port, ScrambleHex(c.user, FtpSettingStartKey),
                                ScrambleHex(c.password, FtpSettingStartKey), c.passive ? 1 : 0));
        const TftpSetting read(dir.file("Quellbrook.ftp"));
        EXPECT_EQ(read.Host, c.host);
        EXPECT_EQ(read.Port, c.port);
        EXPECT_EQ(read.UserName, c.user);
        EXPECT_EQ(read.Password, c.password);
        EXPECT_EQ(read.Passive, c.passive);
        EXPECT_EQ(read.FileName, dir.file("Quellbrook.ftp"));
    }
}

// A first save killed as it puts the file in place leaves no settings file (an empty one would
// read as damaged), and an older one stays whole.
TEST(FtpSetting, ASaveKilledMidwayLeavesNoEmptyFile)
{
    TempDir dir;
    const std::string path = dir.file("Quellbrook.ftp");
    TftpSetting setting;
    setting.Host = "ftp.example.org";
    const auto killedSave = [&] {
        // Killed at its first rename: where the file is put in place.
        const qbtest::ChildResult child = qbtest::RunWithFaultyCall("rename,renameat,renameat2", "signal=SIGKILL", "", [&] {
            setting.SaveToFile(path);
            return std::string("saved");
        });
        // Death by SIGKILL proves that the save really reached a rename. If it had not, the child
        // would have returned "saved" and the checks on the file below would say nothing about an
        // interrupted save.
        EXPECT_EQ(child.Signal, SIGKILL) << child.Output;
    };
    // First kill: there is no earlier file, so afterwards the path must not exist at all, not even
    // as an empty file.
    killedSave();
    EXPECT_FALSE(fs::exists(path));
    setting.SaveToFile(path);
    const std::string older = ReadFileBytes(path);
    // The new host has the same length as the old one, so only a comparison of the bytes, not of
    // the size, can tell the older file from the new one.
    setting.Host = "ftp.example.com";
    killedSave();
    EXPECT_EQ(ReadFileBytes(path), older);
}

TEST(FtpSetting, TheWrittenFileIsReadableByItsOwnerOnly)
{
    TempDir dir;
    const std::string path = dir.file("Quellbrook.ftp");
    // Under this mask a file created with the usual mode 0666 would come out as 0644. The 0600
    // expected below must therefore come from the save itself and not from the environment. The
    // old mask is put back after the loop, since it belongs to the whole process.
    const mode_t previousMask = ::umask(022);
    TftpSetting setting;
    setting.Host = "ftp.example.org";
    setting.Password = "s3cret";
    // The cases build on each other and must keep this order: the second changes the mode of the
    // file the first one saved, and the third renames that same file to target.ftp before linking
    // to it.
    const struct {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"a new file", [&] { fs::remove(path); }},
        {"a file readable by everyone", [&] { fs::permissions(path, fs::perms(0644)); }},
        {"a file of the same name as a link", [&] {
             fs::rename(path, dir.file("target.ftp"));
             fs::permissions(dir.file("target.ftp"), fs::perms(0664));
             fs::create_symlink(dir.file("target.ftp"), path);
         }},
    };
    for (const auto& c : cases) {
        c.arrange();
        setting.SaveToFile(path);
        // fs::status follows links, so the mode checked is that of the file the path finally leads
        // to, whether or not the link is still there after the save.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0600)) << c.what;
        EXPECT_EQ(TftpSetting(path).Password, "s3cret") << c.what;
    }
    ::umask(previousMask);
    // target.ftp comes from the link case. A temporary file left behind by one of the three saves
    // would show up here as a further name.
    std::vector<std::string> names = FolderNames(dir.path());
    EXPECT_EQ(names, (std::vector<std::string>{"Quellbrook.ftp", "target.ftp"})) << "no temporary file is left";
}

// Files of the administrator's tool may use any one-byte start key and any non-zero passive byte,
// and hold names and passwords in the program code page.
TEST(FtpSetting, FilesOfTheAdministratorsToolLoad)
{
    TempDir dir;
    // Scrambles the three texts with one key and sets the passive byte to 7, which must read as
    // true just as 1 does.
    const auto scrambled = [](std::uint16_t key) {
        return SettingsBytes(ScrambleHex("ftp.example.org", key), 990, ScrambleHex("surveyor", key),
                             ScrambleHex("Pa55word!", key), 7);
    };
    // The first three cases run through the lowest, a middle and the highest one-byte key. The
    // last is a stored file whose user name and password hold accented letters, expected back as
    // UTF-8.
    const struct {
        std::string bytes;
        std::uint16_t key;
        const char* user;
        const char* password;
        std::uint16_t port;
    } cases[] = {
        {scrambled(0x00), 0x00, "surveyor", "Pa55word!", 990},
        {scrambled(0x37), 0x37, "surveyor", "Pa55word!", 990},
        {scrambled(0xFF), 0xFF, "surveyor", "Pa55word!", 990},
        {ReadFileBytes(DataPath("app/cp1250.ftp")), 0x37, "\xC5\xA0imon", "heslo-\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD", 21},
    };
    // Has to be set before the files are loaded: the accented letters of the last case are turned
    // into UTF-8 from this code page, while the ASCII texts of the other cases read the same under
    // it.
    SetProgramCodePage(1250);
    for (const auto& c : cases) {
        WriteFileBytes(dir.file("a.ftp"), c.bytes);
        const TftpSetting read(dir.file("a.ftp"));
        // The layout has no field of its own for the key, yet the loaded setting must report the
        // one the texts were scrambled with.
        EXPECT_EQ(read.StartKey, c.key);
        EXPECT_EQ(read.Host, "ftp.example.org");
        EXPECT_EQ(read.UserName, c.user);
        EXPECT_EQ(read.Password, c.password);
        EXPECT_EQ(read.Port, c.port);
        EXPECT_TRUE(read.Passive);
    }
    SetProgramCodePage(0);
}

TEST(FtpSetting, HostTextsOfOddLengthOrWithNonHexPairs)
{
    TempDir dir;
    const std::string host = ScrambleHex("ftp.example.org", FtpSettingStartKey);
    const std::string user = ScrambleHex("surveyor", FtpSettingStartKey);
    // A single digit left over at the end is ignored, whereas a pair that is not hex empties the
    // whole host. The second case swaps the third pair for "ZZ" and so keeps the length as it was.
    const struct {
        const char* what;
        std::string hostHex;
        const char* expected;
    } cases[] = {
        {"odd number of digits", host + "A", "ftp.example.org"},
        {"non-hex pair", host.substr(0, 4) + "ZZ" + host.substr(6), ""},
    };
    for (const auto& c : cases) {
        WriteFileBytes(dir.file("a.ftp"), SettingsBytes(c.hostHex, 21, user, "", 0));
        const TftpSetting read(dir.file("a.ftp"));
        EXPECT_EQ(read.Host, c.expected) << c.what;
        // The user name still reads in both cases: where the next field starts depends on the
        // stored digit count, not on whether the host could be decoded.
        EXPECT_EQ(read.UserName, "surveyor") << c.what;
        EXPECT_FALSE(read.Passive);
    }
}

TEST(FtpSetting, DamagedFilesRaiseTheIoErrorAndMissingOnesKeepTheDefaults)
{
    TempDir dir;
    // This file has 21 bytes: host length in bytes 0 to 3, host digits in 4 and 5, port in 6 and
    // 7. Cutting it to 3, 5 or 7 bytes therefore ends it halfway through the length, the host or
    // the port, and dropping the last byte removes just the passive flag.
    const std::string whole = SettingsBytes("41", 21, "42", "43", 1);
    // The last two cases have lengths that cannot be true: 1000 digits with two bytes following,
    // and FFFFFFFF, which is -1 when taken as a signed 32-bit number.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut inside a length", whole.substr(0, 3)},
        {"cut inside the host", whole.substr(0, 5)},
        {"cut inside the port", whole.substr(0, 7)},
        {"without the passive byte", whole.substr(0, whole.size() - 1)},
        {"length beyond the end", LittleEndian(1000, 4) + "41"},
        {"negative length", LittleEndian(0xFFFFFFFF, 4) + whole},
    };
    for (const auto& c : cases) {
        WriteFileBytes(dir.file("bad.ftp"), c.bytes);
        TftpSetting setting;
        try {
            setting.LoadFromFile(dir.file("bad.ftp"));
            // Reached only if the load returned without throwing, which for a damaged file is the
            // failure.
            ADD_FAILURE() << c.what << ": read";
        } catch (const EInOutError& error) {
            // The message has to name the file, so that the user can tell which one is damaged.
            EXPECT_TRUE(Contains(error.Message(), dir.file("bad.ftp"))) << error.Message();
        }
    }
    // A file that does not exist is no error, unlike a damaged one: the constructor returns with
    // port 21, passive mode and an empty host.
    const TftpSetting missing(dir.file("missing.ftp"));
    EXPECT_EQ(missing.Port, 21);
    EXPECT_TRUE(missing.Passive);
    EXPECT_EQ(missing.Host, "");
}

// Every field has a bound (a host name at most 253 characters); a longer one is refused as damage
// at once, however long it is, and a field at its bound reads.
TEST(FtpSetting, OverlongFieldsAreDamageRefusedAtOnce)
{
    TempDir dir;
    // The bounds count characters of the plain text, not hex digits, so the cases are made from a
    // character count: 253 must read and 254 must be refused.
    const auto hex = [](std::size_t characters) { return ScrambleHex(std::string(characters, 'h'), FtpSettingStartKey); };
    const std::string user = hex(8);
    // The 1 MB fields consist of the letter A, itself a hex digit, so their length is the one
    // thing wrong with them. In the user name and password cases the fields before the long one
    // are valid, which shows that each of the three has its own bound.
    const struct {
        const char* what;
        std::string bytes;
        const char* expected;  // in the message; nullptr: the file reads
    } cases[] = {
        {"host of 253 characters", SettingsBytes(hex(253), 21, user, user, 1), nullptr},
        {"host of 254 characters", SettingsBytes(hex(254), 21, user, user, 1), "the host is longer than 253 characters"},
        {"host of 1 MB", SettingsBytes(std::string(1 << 20, 'A'), 21, user, user, 1), "the host is longer than 253"},
        {"user name of 1 MB", SettingsBytes(hex(9), 21, std::string(1 << 20, 'A'), user, 1), "the user name is longer"},
        {"password of 1 MB", SettingsBytes(hex(9), 21, user, std::string(1 << 20, 'A'), 1), "the password is longer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("long.ftp");
        WriteFileBytes(path, c.bytes);
        const auto start = std::chrono::steady_clock::now();
        try {
            const TftpSetting read(path);
            // Getting here means that the file was read, which is right only for the case without
            // an expected message; the handler below checks the opposite.
            EXPECT_EQ(c.expected, nullptr) << "read";
            EXPECT_EQ(read.Host, std::string(253, 'h'));
        } catch (const EInOutError& error) {
            ASSERT_NE(c.expected, nullptr) << error.Message();
            EXPECT_TRUE(Contains(error.Message(), "The FTP settings file \"" + path + "\" is damaged: ")) << error.Message();
            EXPECT_TRUE(Contains(error.Message(), c.expected)) << error.Message();
        }
        // Bounds the time from before the load to after the message checks, so a refusal that
        // depends on working through the long field first has little room. The steady clock does
        // not jump when the system time is set.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    }
}

// A settings file that is a FIFO or a folder is refused with the file's name, without waiting for a
// writer.
TEST(FtpSetting, SettingsThatAreNoRegularFileAreRefused)
{
    TempDir dir;
    const std::string fifo = dir.file("fifo.ftp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir.file("folder.ftp"));
    for (const std::string& path : {fifo, dir.file("folder.ftp")}) {
        // Opening a FIFO for reading normally blocks until someone opens it for writing, and
        // nobody does so here. The guard covers a load that would wait.
        const HangGuard guard(path, 20);
        try {
            const TftpSetting read(path);
            ADD_FAILURE() << path << " read";
        } catch (const EInOutError& error) {
            EXPECT_TRUE(Contains(error.Message(), path)) << error.Message();
        }
    }
}

TEST(FtpSetting, DefinitionFileNamesAreFilesOfTheSameBaseName)
{
    TempDir dir;
    // The list mixes matches with near misses for survey.ini: "survey." counts as the same base
    // name with an empty extension, while "survey" without a dot, "survey2.dbf" and the
    // differently cased "Survey.DBF" do not belong to it.
    for (const char* name : {"survey.ini", "survey.dbf", "survey.dbt", "survey.txt", "survey.", "survey2.dbf",
                             "survey", "other.ini", "Survey.DBF", "bare", "bare.dbf"})
        WriteFileBytes(dir.file(name), name);
    // Folders whose names fit the pattern must be left out, since the result is a list of files.
    fs::create_directory(dir.path() / "survey.d");
    fs::create_directory(dir.path() / "bare.d");
    const struct {
        const char* definition;
        std::vector<std::string> expected;
    } cases[] = {
        {"survey.ini", {"survey.", "survey.dbf", "survey.dbt", "survey.ini", "survey.txt"}},
        {"bare", {"bare", "bare.dbf"}},
        {"missing.ini", {}},
    };
    // The order is compared too, so the names must come back sorted. A definition without an
    // extension such as "bare" includes itself, and one with no matching files gives an empty
    // list.
    for (const auto& c : cases) EXPECT_EQ(DefinitionFileNames(dir.file(c.definition)), c.expected) << c.definition;
}

TEST(FtpSetting, FirstActivationWithoutSettingsBesideTheProgramDisablesSendData)
{
    // A settings file lying beside the test program would make the button enabled and the test
    // meaningless, so its absence is checked before the window is made.
    ASSERT_FALSE(fs::exists(FtpSettingsFileName()));
    MainFormHarness h;
    EXPECT_FALSE(h.Form->TB_SendViaFTP->isEnabled());
    EXPECT_TRUE(h.Form->TB_About->isEnabled());
}

TEST(FtpSetting, DamagedSettingsFileRaisesAndTheClientKeepsItsDefaults)
{
    MainFormHarness h;
    ASSERT_TRUE(h.Open(h.WriteDefinition("survey.ini", kObserverNotesSurvey)));
    // The file claims a host of 1000 digits but ends after two.
    WriteFileBytes(h.Dir.file("Quellbrook.ftp"), LittleEndian(1000, 4) + "41");
    EXPECT_THROW(h.Form->LoadFtpSettings(h.Dir.file("Quellbrook.ftp")), EInOutError);
    EXPECT_EQ(h.Form->Ftp.Host, "");
    EXPECT_EQ(h.Form->Ftp.Port, 21);
    EXPECT_TRUE(h.Form->Ftp.Passive);
    // The button follows the existence of the file, not its contents: it stays enabled although
    // the load threw and the client has no host.
    EXPECT_TRUE(h.Form->TB_SendViaFTP->isEnabled()) << "the file is there";
}

// ---------------------------------------------------------------------------------------------
// Send data against a real FTP server

namespace {

// A running FTP server, a main window with an open collection on its second record, and settings
// that connect the two. Members are destroyed in reverse order, so the window goes before the
// server it talks to.
struct SendData : testing::Test {
    FtpServer Server;
    std::unique_ptr<MainFormHarness> H;
    std::string Definition;
    fs::path Remote;  // where the installation's files land

    void SetUp() override
    {
        // Stored before the window is made, so that the program finds the installation name from
        // its start.
        StoreInstallation("Station 7");
        // Only the Quellbrook folder exists on the server at first. The station's folder below it
        // is left to the upload, and a test that needs it earlier makes it itself.
        fs::create_directory(Server.Home().path() / "Quellbrook");
        Remote = Server.Home().path() / "Quellbrook" / "Station 7";
        H = std::make_unique<MainFormHarness>();
        Definition = H->WriteDefinition("survey.ini", kObserverNotesSurvey);
        ASSERT_TRUE(H->Open(Definition));
        TTable& table = H->Form->Table;
        for (const char* observer : {"Ada", "Bea", "Cyril"}) {
            table.Append();
            table.FieldByName("OBSERVER").SetAsString(observer);
            table.FieldByName("NOTES").SetAsString(std::string("notes of ") + observer);
            table.Post();
        }
        // Leaves the table on record 2 of 3. If reopening after an upload went to the first or the
        // last record instead, ExpectTableOnSecondRecord would notice it.
        table.First();
        table.Next();
        // survey.txt shares the base name and must be sent; survey2.dbf and the folder
        // survey.backup are near misses that must stay behind.
        WriteFileBytes(H->Dir.file("survey.txt"), "exported\r\n");
        WriteFileBytes(H->Dir.file("survey2.dbf"), "another table");
        fs::create_directory(H->Dir.path() / "survey.backup");
        WriteSettings(FtpServer::Password, Server.Port(), true);
        // Drops the messages of the preparation, so that Send returns only those of the upload.
        H->TakeMessages();
    }

    // Saves the settings beside the collection and loads them into the form at once, so a test can
    // call it again to change password, port or mode between two sends. The file is called
    // Quellbrook.ftp and so is not part of the collection named survey.
    void WriteSettings(const std::string& password, std::uint16_t port, bool passive)
    {
        TftpSetting setting;
        setting.Host = "127.0.0.1";
        setting.Port = port;
        setting.UserName = FtpServer::User;
        setting.Password = password;
        setting.Passive = passive;
        setting.SaveToFile(H->Dir.file("Quellbrook.ftp"));
        H->Form->LoadFtpSettings(H->Dir.file("Quellbrook.ftp"));
    }

    // Clicks Send data, answering OK to that many message boxes; answers their texts.
    std::vector<std::string> Send(int messageBoxes)
    {
        // Queued ahead because the click does not return until the send is over; the message boxes
        // take their answers from this queue while it runs.
        for (int i = 0; i < messageBoxes; ++i) H->Ui.Push(TUiAnswer::Press(mrOk));
        H->Form->TB_SendViaFTP->click();
        // An answer left over means that a box did not appear. The harness's own failures are then
        // passed on to the test, and the collected messages are taken, so that the next send
        // starts with none.
        EXPECT_EQ(H->Ui.Pending(), 0) << "fewer message boxes than expected";
        for (const std::string& failure : H->Ui.Failures()) ADD_FAILURE() << failure;
        return H->TakeMessages();
    }

    // Shows that the table was opened again where it stood. The observer is searched for "Bea" and
    // not compared whole, because a test may have typed more into that field before sending.
    void ExpectTableOnSecondRecord() const
    {
        EXPECT_TRUE(H->Form->Table.Active());
        EXPECT_EQ(H->Form->Table.RecNo(), 2);
        EXPECT_TRUE(Contains(H->Form->Table.FieldByName("OBSERVER").AsString(), "Bea"));
        EXPECT_TRUE(H->Form->TB_Close->isEnabled());
    }
};

// Passes every call on to the scripted answers; the first message box whose text holds the given
// part first runs an action, so the server side can change between two steps of a send.
class ActOnMessage : public TUiServices {
public:
    ActOnMessage(TScriptedUiServices& inner, std::string part, std::function<void()> action)
        : inner_(inner), part_(std::move(part)), action_(std::move(action))
    {
    }
    int MessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons) override
    {
        // The action is taken out of the member before it runs, so it runs once even if it brings
        // up a message box itself. It finishes before the box is answered, and so before the send
        // goes on to its next step.
        if (action_ && Contains(text, part_)) std::exchange(action_, nullptr)();
        return inner_.MessageDlg(text, kind, buttons);
    }
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override
    {
        return inner_.InputQuery(caption, prompt, value);
    }
    bool OpenFileDialog(TFileDialogOptions& dialog) override { return inner_.OpenFileDialog(dialog); }
    bool SaveFileDialog(TFileDialogOptions& dialog) override { return inner_.SaveFileDialog(dialog); }
    bool SelectDirectory(const std::string& caption, std::string& directory) override
    {
        return inner_.SelectDirectory(caption, directory);
    }
    bool ColorDialog(std::uint32_t& color) override { return inner_.ColorDialog(color); }
    bool FontDialog(TFontChoice& font) override { return inner_.FontDialog(font); }

private:
    // Held by reference: the scripted services must outlive this object.
    TScriptedUiServices& inner_;
    std::string part_;
    // Empty once the action has run, which turns later message boxes into plain forwarding.
    std::function<void()> action_;
};

// In the sorted order of FolderNames, so that the two can be compared directly.
const std::vector<std::string> kSent = {"survey.dbf", "survey.dbt", "survey.ini", "survey.txt"};

}  // namespace

TEST_F(SendData, SettingsFileAppliesToTheClientAndItsAbsenceDisablesSendData)
{
    EXPECT_TRUE(H->Form->TB_SendViaFTP->isEnabled());
    EXPECT_EQ(H->Form->Ftp.Host, "127.0.0.1");
    EXPECT_EQ(H->Form->Ftp.Port, Server.Port());
    EXPECT_EQ(H->Form->Ftp.Username, FtpServer::User);
    EXPECT_EQ(H->Form->Ftp.Password, FtpServer::Password);
    EXPECT_TRUE(H->Form->Ftp.Passive);
    // Loading a path without a file does not throw; it disables the button that the settings in
    // SetUp had enabled.
    H->Form->LoadFtpSettings(H->Dir.file("missing.ftp"));
    EXPECT_FALSE(H->Form->TB_SendViaFTP->isEnabled());
}

// Runs the same upload with both kinds of data connection: true for passive, false for active.
class SendDataModes : public SendData, public testing::WithParamInterface<bool> {};

TEST_P(SendDataModes, CollectionFilesReplaceOlderCopiesInTheInstallationFolder)
{
    WriteSettings(FtpServer::Password, Server.Port(), GetParam());
    fs::create_directory(Remote);
    // The older copy differs in case from the file to be sent. Unless the upload deletes it by its
    // own name, a server that tells the cases apart would end up with both SURVEY.DBF and
    // survey.dbf.
    WriteFileBytes((Remote / "SURVEY.DBF").string(), "an older copy");
    WriteFileBytes((Remote / "other.txt").string(), "stays");
    // Empties the command log, so that the checks below see just the commands of this send.
    Server.TakeCommands();

    // A successful send shows two boxes: the list of files before the upload and the count after
    // it.
    const std::vector<std::string> messages = Send(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "survey.dbf\r\nsurvey.dbt\r\nsurvey.ini\r\nsurvey.txt");
    EXPECT_EQ(messages[1], "Data upload: file count 4");
    EXPECT_EQ(FolderNames(Remote), (std::vector<std::string>{"other.txt", "survey.dbf", "survey.dbt", "survey.ini", "survey.txt"}));
    for (const std::string& name : kSent)
        EXPECT_EQ(ReadFileBytes((Remote / name).string()), ReadFileBytes(H->Dir.file(name))) << name;
    EXPECT_EQ(ReadFileBytes((Remote / "other.txt").string()), "stays");
    const std::string commands = Server.TakeCommands();
    EXPECT_TRUE(Contains(commands, "DELE SURVEY.DBF")) << commands;
    EXPECT_TRUE(Contains(commands, "TYPE I")) << commands;
    // EPSV asks the server to open a port for the data, EPRT tells it where to connect to the
    // client; the one used shows that the passive setting reached the client.
    EXPECT_TRUE(Contains(commands, GetParam() ? "EPSV" : "EPRT")) << commands;
    EXPECT_TRUE(Contains(commands, "QUIT")) << "disconnected at the end";
    ExpectTableOnSecondRecord();
    EXPECT_FALSE(H->Form->Ftp.Connected());
}

INSTANTIATE_TEST_SUITE_P(DataConnection, SendDataModes, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Passive" : "Active"; });

// A collection named with a byte that is not UTF-8 or with a space and a quote reaches the server
// under its own name, byte for byte.
TEST_F(SendData, OddlyNamedCollectionsArriveUnderTheirOwnNames)
{
    // In the first name E9 would have to start a three-byte UTF-8 sequence, but a plain "h"
    // follows, so a conversion through UTF-8 would change or lose the byte.
    for (const std::string& name : {std::string("b\xE9h"), std::string("o'brien survey")}) {
        // The raw byte is kept out of the test's output.
        SCOPED_TRACE(name == "b\xE9h" ? "not UTF-8" : name);
        H->Form->TB_Close->click();
        const std::string definition = H->WriteDefinition(name + ".ini", kObserverNotesSurvey);
        ASSERT_TRUE(H->Open(definition));
        TTable& table = H->Form->Table;
        table.Append();
        table.FieldByName("OBSERVER").SetAsString("Dana");
        table.FieldByName("NOTES").SetAsString("notes of Dana");
        table.Post();
        WriteSettings(FtpServer::Password, Server.Port(), true);
        H->TakeMessages();
        // Removes what SetUp's or the previous round's collection may have left, so that the
        // folder listing below holds this collection alone.
        fs::remove_all(Remote);
        const std::vector<std::string> messages = Send(2);
        ASSERT_EQ(messages.size(), 2u);
        // Three files and not four: these collections have no .txt beside them.
        EXPECT_EQ(messages[1], "Data upload: file count 3");
        EXPECT_EQ(FolderNames(Remote), (std::vector<std::string>{name + ".dbf", name + ".dbt", name + ".ini"}));
        for (const char* extension : {".dbf", ".dbt", ".ini"})
            EXPECT_EQ(ReadFileBytes((Remote / (name + extension)).string()), ReadFileBytes(H->Dir.file(name + extension))) << extension;
    }
}

TEST_F(SendData, MissingInstallationFolderIsMadeAndASecondSendReplacesTheFiles)
{
    // The station's folder does not exist yet, so this send has to make it; the second one finds
    // it there with four older files.
    EXPECT_EQ(Send(2).back(), "Data upload: file count 4");
    EXPECT_EQ(FolderNames(Remote), kSent);
    TTable& table = H->Form->Table;
    table.Edit();
    table.FieldByName("OBSERVER").SetAsString("Bea changed");
    table.Post();
    EXPECT_EQ(Send(2).back(), "Data upload: file count 4");
    EXPECT_EQ(ReadFileBytes((Remote / "survey.dbf").string()), ReadFileBytes(H->Dir.file("survey.dbf")));
    // Equal bytes alone would not show that the change was sent; the new text must be in the
    // server's copy as well.
    EXPECT_TRUE(Contains(ReadFileBytes((Remote / "survey.dbf").string()), "Bea changed"));
}

// The table is read whole by the transfer: what was typed but not yet saved goes with it.
TEST_F(SendData, UnsavedWorkIsSavedAndSent)
{
    // Two places where unsaved input can wait: the table's own edit state and the edit box of a
    // panel that has not been left.
    const struct {
        const char* what;
        std::function<void()> type;
    } ways[] = {
        {"pending edit of the table", [&] {
             H->Form->Table.Edit();
             H->Form->Table.FieldByName("NOTES").SetAsString("edited, not posted");
         }},
        {"text typed into the visible panel", [&] {
             H->Form->TB_DataInsert->click();
             TypeText(H->Panel(0).Edit(), "Zed");
         }},
    };
    for (const auto& way : ways) {
        way.type();
        EXPECT_EQ(Send(2).back(), "Data upload: file count 4") << way.what;
        ExpectTableOnSecondRecord();
    }
    // Looked at after both sends. The edit of the first round has to be in the file sent in the
    // second, so it must have been saved in the collection's own table as well.
    const std::string sent = DbfDump((Remote / "survey.dbf").string());
    EXPECT_TRUE(Contains(sent, "NOTES=edited, not posted")) << sent;
    EXPECT_TRUE(Contains(sent, "Zed")) << sent;
}

// The table is open again on its record after every failure, and nothing is left on the server.
TEST_F(SendData, FailuresAreShownAndTheTableStaysOnItsRecord)
{
    // The Quellbrook folder removed by the first case stays away for the others. They still report
    // the password or the connection, because those fail before a folder is entered, and the
    // server's home is expected to be empty in all three.
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* expected;
    } cases[] = {
        {"no Quellbrook folder", [&] { fs::remove_all(Server.Home().path() / "Quellbrook"); },
         "Changing to the FTP folder \"Quellbrook\" failed"},
        {"wrong password", [&] { WriteSettings("wrong", Server.Port(), true); }, "530"},
        {"refused connection", [&] { WriteSettings(FtpServer::Password, ClosedPort(), true); }, "127.0.0.1"},
    };
    for (const auto& c : cases) {
        c.arrange();
        // One box only: these failures come before the file list is shown, so the error takes its
        // place.
        const std::vector<std::string> messages = Send(1);
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_TRUE(Contains(messages[0], c.expected)) << c.what << ": " << messages[0];
        EXPECT_EQ(H->Ui.Log().back().MsgType, TMsgDlgType::mtError) << c.what;
        ExpectTableOnSecondRecord();
        EXPECT_FALSE(H->Form->Ftp.Connected()) << c.what;
        EXPECT_TRUE(FolderNames(Server.Home().path()).empty()) << c.what << ": nothing is created";
    }
}

// The client's texts ("errno: 115", "Too large response headers") say little to a user: each
// failure says which server and what it means, the client's own text kept behind.
TEST(FtpFailures, TheMeaningStandsBeforeTheClientsText)
{
    // Never connected; only its host and port go into the text.
    TFtpClient ftp;
    ftp.Host = "ftp.example.org";
    ftp.Port = 2121;
    // The client's text decides the meaning. Reply codes tell refusals apart: 530 is a refused
    // login, 553 a refused store and 550 a refused folder or file. The last entry fits no known
    // pattern and must fall back to a plain "failed".
    const struct {
        const char* detail;
        const char* meaning;
    } cases[] = {
        {"Connecting to the FTP server failed: Failed to connect to ftp.example.org port 2121 after 3 ms: errno: 115",
         "could not be reached: nothing answers at that address and port"},
        {"Connecting to the FTP server failed: Failed to connect to ftp.example.org port 2121 after 0 ms: Couldn't "
         "connect to server",
         "could not be reached"},
        {"Connecting to the FTP server failed: Too large response headers: 102400 > 102400",
         "answered with something that is no FTP reply"},
        {"Connecting to the FTP server failed: Weird server reply", "answered with something that is no FTP reply"},
        {"Connecting to the FTP server failed: Could not resolve host: ftp.example.org", "its name is not known"},
        {"Connecting to the FTP server failed: Access denied: 530 (the server answered 530)",
         "refused the user name or the password"},
        {"Storing \"survey.dbf\" failed: Uploading to a URL without a file name! (the server answered 553)",
         "refused to store the file"},
        {"Changing to the FTP folder \"Quellbrook\" failed: Server denied you to change to the given directory "
         "(the server answered 550)",
         "refused the folder or file"},
        {"Listing failed: Operation timed out after 60000 milliseconds with 0 bytes received", "stopped answering in time"},
        {"Something new", "failed"},
    };
    for (const auto& c : cases) {
        const std::string text = FtpFailureText(ftp, c.detail);
        // Searching backwards from position 0 finds the text only at the very start, so this means
        // "begins with".
        EXPECT_EQ(text.rfind("Send data: the FTP server ftp.example.org (port 2121) " + std::string(c.meaning), 0), 0u)
            << text;
        EXPECT_NE(text.find(std::string("(") + c.detail + ")"), std::string::npos) << text;
    }
}

TEST_F(SendData, FailuresSayWhatWentWrong)
{
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* meaning;
    } cases[] = {
        {"no Quellbrook folder", [&] { fs::remove_all(Server.Home().path() / "Quellbrook"); }, "refused the folder or file"},
        {"wrong password", [&] { WriteSettings("wrong", Server.Port(), true); }, "refused the user name or the password"},
        {"refused connection", [&] { WriteSettings(FtpServer::Password, ClosedPort(), true); },
         "could not be reached"},
    };
    for (const auto& c : cases) {
        c.arrange();
        const std::vector<std::string> messages = Send(1);
        ASSERT_EQ(messages.size(), 1u) << c.what;
        // The port is left out of the comparison because it differs from run to run.
        EXPECT_TRUE(Contains(messages[0], "Send data: the FTP server 127.0.0.1")) << c.what << ": " << messages[0];
        EXPECT_TRUE(Contains(messages[0], c.meaning)) << c.what << ": " << messages[0];
        ExpectTableOnSecondRecord();
    }
}

// Once the file list is shown, the folders vanish on the server (the upload fails) or the client
// loses its connection (the upload and the step back to the parent folder both fail). Either way
// the table is open again on its record and the failure is reported.
// One fixture per case: a server that lost its folders may also drop the connection, and the
// next case must not inherit that. The message holds one of the expected parts.
void SendDataFailingMidway(SendData& t, const std::function<void()>& action, const std::vector<std::string>& expected)
{
    // The station's folder is made beforehand, so that what fails is a later step and not the
    // making of the folder.
    fs::create_directories(t.Remote);
    // The file list is the first message naming survey.dbf, so the action runs while that box is
    // up, between the listing of the local files and their upload.
    ActOnMessage act(t.H->Ui, "survey.dbf", action);
    // Puts the wrapper in place of the scripted services until this function returns. Send still
    // queues its answers in the harness, and the wrapper passes the boxes on to it.
    TScopedUiServices scope(act);
    const std::vector<std::string> messages = t.Send(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(Contains(messages[0], "survey.dbf")) << messages[0];
    // Several texts are allowed because the same failure can reach the client in more than one
    // way, depending on timing.
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const std::string& part) { return Contains(messages[1], part); }))
        << messages[1];
    EXPECT_EQ(t.H->Ui.Log().back().MsgType, TMsgDlgType::mtError);
    t.ExpectTableOnSecondRecord();
    EXPECT_FALSE(t.H->Form->Ftp.Connected());
}

TEST_F(SendData, FoldersRemovedDuringTheUploadReopenTheTable)
{
    // The server answers the listing with 550 and closes the data connection it had opened for
    // it; now and then that close reaches the client before the answer does, or while it reads it.
    SendDataFailingMidway(*this, [&] { fs::remove_all(Server.Home().path() / "Quellbrook"); },
                          {"Listing the FTP folder \"Quellbrook/Station 7\" failed: RETR response: 550 (the server answered 550)",
                           "Listing the FTP folder \"Quellbrook/Station 7\" failed: Recv failure: Connection reset by peer",
                           "Listing the FTP folder \"Quellbrook/Station 7\" failed: response reading failed"});
}

TEST_F(SendData, ConnectionLostDuringTheUploadReopensTheTable)
{
    // The client is disconnected from inside the file list's message box, so the next FTP step
    // finds no connection.
    SendDataFailingMidway(*this, [&] { H->Form->Ftp.Disconnect(); }, {"The FTP client is not connected."});
}

TEST_F(SendData, DoesNothingWithoutDefinitionOrInstallation)
{
    // The second case stores the name again before closing the collection, so that the closed
    // definition is the sole reason for doing nothing.
    const struct {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"empty installation value", [&] { StoreInstallation(""); }},
        {"no definition open", [&] {
             StoreInstallation("Station 7");
             H->Form->TB_Close->click();
         }},
    };
    for (const auto& c : cases) {
        c.arrange();
        Server.TakeCommands();
        EXPECT_TRUE(Send(0).empty()) << c.what;
        // An empty log shows that the server was not even contacted, not merely that no file was
        // sent.
        EXPECT_EQ(Server.TakeCommands(), "") << c.what;
    }
    EXPECT_FALSE(fs::exists(Remote));
}

TEST_F(SendData, VanishedDefinitionFileIsReported)
{
    // Only the definition goes; the table and its memo file are still there, yet nothing may be
    // uploaded.
    fs::remove(Definition);
    const std::vector<std::string> messages = Send(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Data upload: Data definition file does not exists [" + Definition + "]");
    EXPECT_EQ(messages[1], "Data upload: file count 0");
    // Listing a folder that does not exist would throw, so this also needs the station's folder to
    // have been made although no file was sent.
    EXPECT_TRUE(FolderNames(Remote).empty());
    ExpectTableOnSecondRecord();
}

// A server that drips its listing or never reads an upload: Send data gives up once the transfer
// has been too slow for the client's set time, or the user cancels in the window that shows
// meanwhile. The collection is open again on its record either way.
TEST_F(SendData, StalledServersAreGivenUpOrCancelledAndTheTableReopens)
{
    H->Modals.reset();  // the progress window is driven here
    // 32 MiB. A smaller file could vanish into the socket buffers and look sent although the
    // server never reads it. Sorted by name, survey.big comes before the other files of the
    // collection.
    WriteFileBytes(H->Dir.file("survey.big"), std::string(32u << 20, 'x'));  // more than the sockets hold
    const struct {
        const char* what;
        HostileFtpServer::TMode mode;
        bool cancel;
        const char* expected;
    } cases[] = {
        {"dripping listing", HostileFtpServer::DripListing, false, "Listing the FTP folder \"Quellbrook/Station 7\" failed: Operation too slow."},
        {"stalled upload", HostileFtpServer::StalledUpload, false, "Storing \""},
        {"dripping listing, Cancel", HostileFtpServer::DripListing, true, "Listing the FTP folder \"Quellbrook/Station 7\" was cancelled."},
        {"stalled upload, Cancel", HostileFtpServer::StalledUpload, true, "as the FTP file \"survey.big\" in \"Quellbrook/Station 7\" was cancelled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HangGuard guard(c.what);
        HostileFtpServer server(c.mode);
        WriteSettings("any", server.Port(), true);
        // With 600 seconds the time limit cannot end the transfer before the timer below clicks
        // Cancel; with 2 seconds the cases without a click give up quickly.
        H->Form->Ftp.LowSpeedSeconds = c.cancel ? 600 : 2;
        int windows = 0;
        QTimer cancel;
        // The timer can fire during the send because the progress window keeps events running. It
        // counts sightings, one every 50 ms while the window is visible, so the check below asks
        // for more than zero and not for exactly one.
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(window);
                if (!progress || !progress->isVisible()) continue;
                ++windows;
                EXPECT_EQ(progress->windowTitle(), "Send data");
                if (c.cancel) progress->findChild<QPushButton*>("BtnCancel")->click();
            }
        });
        cancel.start(50);
        const std::vector<std::string> messages = Send(2);
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_TRUE(Contains(messages[0], "survey.big")) << messages[0];
        EXPECT_TRUE(Contains(messages[1], c.expected)) << messages[1];
        // The stalled upload's expected text is just the beginning "Storing", which other upload
        // failures share; the reason is therefore checked separately.
        if (!c.cancel) {
            EXPECT_TRUE(Contains(messages[1], "too slow")) << messages[1];
        }
        EXPECT_GT(windows, 0) << "the progress window with Cancel showed";
        ExpectTableOnSecondRecord();
        EXPECT_FALSE(H->Form->Ftp.Connected());
    }
}

namespace {

// The shipped example collection copied into `folder` and opened, its upload going to the server
// on `port`; answers the definition's path. The installation is stored before the window starts.
std::string OpenExampleForUpload(MainFormHarness& h, const std::string& folder, std::uint16_t port)
{
    const std::string definition = folder + "/survey.ini";
    // Works on a copy, so the shipped example stays as it is; overwriting allows the folder to
    // hold one from before.
    fs::copy_file(std::string(QB_TEST_DATA) + "/../../examples/survey.ini", definition, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(h.Open(definition));
    TftpSetting setting;
    setting.Host = "127.0.0.1";
    setting.Port = port;
    setting.UserName = FtpServer::User;
    setting.Password = FtpServer::Password;
    setting.SaveToFile(folder + "/Quellbrook.ftp");
    h.Form->LoadFtpSettings(folder + "/Quellbrook.ftp");
    return definition;
}

// Sends the example collection with two OKs queued and expects exactly its three files. Earlier
// messages are dropped first, since the whole list is compared.
void SendExample(MainFormHarness& h)
{
    h.TakeMessages();
    h.Ui.Push(TUiAnswer::Press(mrOk));
    h.Ui.Push(TUiAnswer::Press(mrOk));
    h.Form->TB_SendViaFTP->click();
    EXPECT_EQ(h.TakeMessages(), (std::vector<std::string>{"survey.dbf\r\nsurvey.dbt\r\nsurvey.ini", "Data upload: file count 3"}));
}

void Next(MainFormHarness& h) { h.Current().BtnNextModule->click(); }

}  // namespace

// The upload closes the table and opens it again: its fields are new, and every panel works on
// them as before (a choice panel read the old ones and the program ended).
TEST(SendDataExample, PanelsWorkOnTheTableOpenedAgainAfterAnUpload)
{
    FtpServer server;
    fs::create_directory(server.Home().path() / "Quellbrook");
    StoreInstallation("Station 7");
    MainFormHarness h;
    OpenExampleForUpload(h, h.Dir.path().string(), server.Port());
    // Brings up the entry panels; the name typed next is still unsaved when the upload starts.
    h.Form->TB_DataInsert->click();
    TypeText(h.Panel(0).Edit(), "Ada");
    SendExample(h);
    EXPECT_EQ(h.Panel(0).Edit()->text(), "Ada") << "what was typed before stays";
    // A button on the choice panel with the value it must store, then a check box with its field.
    // Both indexes count from zero: button 2 stores 9, and box 1 belongs to BIRD_2.
    const struct {
        int choice;
        const char* value;
        int box;
        const char* field;
    } rounds[] = {{2, "9", 1, "BIRD_2"}, {0, "1", 2, "BIRD_3"}};
    for (const auto& round : rounds) {  // twice in a row, the second time after another upload
        SCOPED_TRACE(round.value);
        // Two steps lead from the first panel to the third, so a round must begin on the first.
        // The check below stops the test if the previous round ended elsewhere.
        Next(h);
        Next(h);
        ASSERT_EQ(&h.Current(), &h.Panel(2));
        h.Panel(2).RadioGroup()->Button(round.choice)->click();
        Next(h);
        h.Panel(3).CheckBoxes()[round.box]->click();
        Next(h);
        // Read after both panels have been left with Next, so the values have gone from the
        // controls into the fields of the reopened table.
        EXPECT_EQ(h.Form->Table.FieldByName("WEATH").AsString(), round.value);
        EXPECT_TRUE(h.Form->Table.FieldByName(round.field).AsBoolean());
        // Going back makes the panel show the field again, which tests the way from the table to
        // the control as well.
        h.Panel(4).BtnPreviousModule->click();
        EXPECT_TRUE(h.Panel(3).CheckBoxes()[round.box]->isChecked());
        h.Form->TB_DataInsert->click();
        SendExample(h);
        h.Form->TB_DataInsert->click();
    }
    // The second round replaced the 9 with 1, and the date panel was passed without input, hence
    // WEATH=1 and COUNTDATE=None.
    EXPECT_NE(DbfDump(h.Dir.file("survey.dbf")).find("ID=1|OBSERVER=Ada|COUNTDATE=None|WEATH=1|"), std::string::npos);
    EXPECT_TRUE(h.Ui.Failures().empty());
}

// The data road as a user walks it, in a process of its own: open the example, send the data,
// enter two records and change both through the panels with Next alone, then the process is
// killed (SIGKILL) right after the last Next. The parent test (below) starts it.
TEST(ProgramWalkChild, SendsEntersAndChangesTwoRecordsThenIsKilled)
{
    const QByteArray folder = qgetenv("QB_WALK_FOLDER");
    // An ordinary run of all tests has no such variable and skips this one; otherwise the SIGKILL
    // at its end would take the whole test run with it.
    if (folder.isEmpty()) GTEST_SKIP() << "started by ProgramWalk.KilledAfterNextKeepsBothRecords";
    // Set before the window is made, so that 05/14/2024 is read as 14 May whatever the system's
    // locale is.
    const ScopedFormatSettings settings(TFormatSettings::Invariant());  // month/day/year
    StoreInstallation("Station 7");
    MainFormHarness h;
    OpenExampleForUpload(h, folder.toStdString(), std::uint16_t(qgetenv("QB_WALK_FTP_PORT").toUInt()));
    SendExample(h);
    h.Form->TB_DataInsert->click();
    TypeText(h.Panel(0).Edit(), "Ada");
    Next(h);
    TypeText(h.Panel(1).Edit(), "05/14/2024");
    Next(h);
    h.Panel(2).RadioGroup()->Button(1)->click();
    TypeText(h.Panel(2).ConditionalMemos()[0], "light");
    Next(h);
    h.Panel(3).CheckBoxes()[0]->click();
    Next(h);
    TypeText(h.Panel(4).Memo(), "first");
    // Queued before the click, because the question is asked while Next on the last panel is being
    // handled.
    h.Ui.Push(TUiAnswer::Press(mrYes));  // "Append new record?"
    Next(h);
    TypeText(h.Panel(0).Edit(), "Bea");
    // Passes four panels without input, so the date, the choice and the check boxes of record 2
    // stay empty up to the memo on the last panel.
    for (int panel = 0; panel < 4; ++panel) Next(h);
    TypeText(h.Panel(4).Memo(), "second");
    h.Ui.Push(TUiAnswer::Press(mrNo));  // "Append new record?": back to the first panel
    Next(h);
    // The typed text is added to the "Bea" already there and gives "Beatrice".
    TypeText(h.Panel(0).Edit(), "trice");  // record 2 changed
    Next(h);
    h.Form->DBNavigator->BtnClick(nbFirst);  // record 1, at the date panel
    Next(h);
    // Only the choice changes; the note "light" typed earlier under another button stays in its
    // own field.
    h.Panel(2).RadioGroup()->Button(2)->click();  // record 1 changed
    Next(h);
    ASSERT_TRUE(h.Ui.Failures().empty());
    std::printf("walk done\n");
    // SIGKILL discards whatever is still in the output buffer, and the parent relies on this text
    // to tell a finished walk from an early death.
    std::fflush(stdout);
    // No destructor or exit handler runs, so nothing can be saved on closing: what the parent
    // finds on disk was written by the steps above.
    std::raise(SIGKILL);
}

TEST(ProgramWalk, KilledAfterNextKeepsBothRecords)
{
    FtpServer server;
    fs::create_directory(server.Home().path() / "Quellbrook");
    // Owned by the parent, so the collection outlives the killed child.
    TempDir folder;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QB_WALK_FOLDER", QString::fromStdString(folder.path().string()));
    environment.insert("QB_WALK_FTP_PORT", QString::number(server.Port()));
    child.setProcessEnvironment(environment);
    // Starts this same test program again, limited to the child test. The two variables tell it
    // where to work and which port to use.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ProgramWalkChild.SendsEntersAndChangesTwoRecordsThenIsKilled"});
    ASSERT_TRUE(child.waitForFinished(180000));
    const std::string output = (child.readAllStandardOutput() + child.readAllStandardError()).toStdString();
    ASSERT_TRUE(Contains(output, "walk done")) << output;
    // Qt reports a process ended by a signal as a crash, so this is the expected end and not an
    // error.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << output;
    EXPECT_TRUE(fs::exists(server.Home().path() / "Quellbrook" / "Station 7" / "survey.dbf")) << "the data was sent";

    const std::string table = folder.file("survey.dbf");
    // Dumped before the program opens the table again, so it shows exactly what the killed process
    // left. Record 1 has WEATH=9 from the last change beside the older note; its unticked boxes
    // read False, while those of record 2, whose panel was passed without a click, read None.
    EXPECT_EQ(DbfDump(table),
              "ID N 6 0\nOBSERVER C 30 0\nCOUNTDATE D 8 0\nWEATH N 2 0\nWEATH_2_0 M 10 0\nBIRD_1 L 1 0\nBIRD_2 L 1 0\n"
              "BIRD_3 L 1 0\nBIRD_1_0 M 10 0\nBIRD_0_1 M 10 0\nNOTES M 10 0\n--\n"
              "ID=1|OBSERVER=Ada|COUNTDATE=2024-05-14|WEATH=9|WEATH_2_0=light|BIRD_1=True|BIRD_2=False|BIRD_3=False|"
              "BIRD_1_0=None|BIRD_0_1=None|NOTES=first\n"
              "ID=2|OBSERVER=Beatrice|COUNTDATE=None|WEATH=None|WEATH_2_0=None|BIRD_1=None|BIRD_2=None|BIRD_3=None|"
              "BIRD_1_0=None|BIRD_0_1=None|NOTES=second\n");

    // The second half of the proof: the program itself must accept the files after the kill, with
    // both records in place.
    MainFormHarness h;  // opened again by the program
    ASSERT_TRUE(h.Open(folder.file("survey.ini")));
    EXPECT_EQ(h.Form->Table.RecordCount(), 2);
    h.Form->TB_DataInsert->click();
    EXPECT_EQ(h.Panel(0).Edit()->text(), "Ada");
    // Moves to record 2 while the first panel is shown, so its edit box must now hold that
    // record's name.
    h.Form->DBNavigator->BtnClick(nbLast);
    EXPECT_EQ(h.Panel(0).Edit()->text(), "Beatrice");
}
