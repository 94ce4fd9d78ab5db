#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/net/FtpClient.h"
#include "support/FtpServer.h"

using namespace qbtest;
namespace fs = std::filesystem;

namespace {

// One server for the whole program keeps the tests fast; each test works in its own folder.
FtpServer& Server()
{
    // Built on the first call and kept until the program ends, so its command record carries over
    // from one test to the next.
    static FtpServer server;
    return server;
}

struct ClientFixture : testing::Test {
    TFtpClient Ftp;
    std::string Folder;

    void SetUp() override
    {
        Folder = testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterized test is named like "StoresListsDeletesAndMakesFolders/Passive"; with the
        // slash kept, the folder would be two levels deep instead of one.
        std::replace(Folder.begin(), Folder.end(), '/', '_');
        fs::create_directories(Server().Home().path() / Folder);
        // Connecting is left to the test, which may first change settings such as Passive.
        Ftp.Host = "127.0.0.1";
        Ftp.Port = Server().Port();
        Ftp.Username = FtpServer::User;
        Ftp.Password = FtpServer::Password;
    }
    // The place on the server's disk, so tests can plant and inspect files without relying on the
    // client under test.
    std::string Remote(const std::string& name) const { return (Server().Home().path() / Folder / name).string(); }
};

std::string AllBytes()
{
    // Gives 268 bytes: the 256 byte values, zero included, then 12 more with both kinds of line
    // end and a closing 0x1a. A transfer in text mode would alter some of them.
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes + "line\r\nline\n\x1a";
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct ModeCase {
    // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    bool passive;
    std::vector<std::string> dataCommands;  // one of them opens each data connection
    std::vector<std::string> otherCommands;  // those of the other mode
};

bool ContainsAny(const std::string& text, const std::vector<std::string>& parts)
{
    // A command counts only with a blank or a line end after it, so it is found with arguments
    // ("PORT 127,0,0,1,4,1") and without ("PASV"), but not as the beginning of a longer word.
    return std::any_of(parts.begin(), parts.end(), [&](const std::string& part) { return Contains(text, part + " ") || Contains(text, part + "\n"); });
}

class DataConnection : public ClientFixture, public testing::WithParamInterface<ModeCase> {};

}  // namespace

// Every command of the client, over a passive and an active data connection.
TEST_P(DataConnection, StoresListsDeletesAndMakesFolders)
{
    const ModeCase mode = GetParam();
    WriteFileBytes(Remote("old.dbf"), "old");
    fs::create_directory(Remote("sub"));
    TempDir local;
    WriteFileBytes(local.file("data.bin"), AllBytes());
    Ftp.Passive = mode.passive;
    // Drops what earlier tests left in the shared record; otherwise the EPSV of the passive run
    // would fail the otherCommands check of the active one.
    Server().TakeCommands();

    Ftp.Connect();
    EXPECT_TRUE(Ftp.Connected());
    Ftp.ChangeDir(Folder);
    EXPECT_EQ(Ftp.CurrentDir(), Folder);
    std::vector<std::string> names = Ftp.ListNames();
    // The order of a server's listing is not fixed, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"old.dbf", "sub"}));

    Ftp.Delete("old.dbf");
    // Blank, # and % have special meanings in URLs; these names must arrive on the disk unchanged.
    Ftp.MakeDir("new folder #1");
    Ftp.ChangeDir("new folder #1");
    Ftp.Put(local.file("data.bin"), "data 100%.bin");
    Ftp.Put(local.file("data.bin"), "data 100%.bin");  // a second store replaces the first
    EXPECT_EQ(Ftp.ListNames(), std::vector<std::string>{"data 100%.bin"});
    Ftp.ChangeDirUp();
    EXPECT_EQ(Ftp.CurrentDir(), Folder);
    Ftp.Disconnect();
    EXPECT_FALSE(Ftp.Connected());

    EXPECT_FALSE(fs::exists(Remote("old.dbf")));
    EXPECT_TRUE(fs::is_directory(Remote("sub")));
    EXPECT_EQ(ReadFileBytes(Remote("new folder #1/data 100%.bin")), AllBytes()) << "binary transfer, no line-end changes";
    // Taken after Disconnect, as QUIT would be missing from the record before it.
    const std::string commands = Server().TakeCommands();
    EXPECT_TRUE(ContainsAny(commands, mode.dataCommands)) << commands;
    EXPECT_FALSE(ContainsAny(commands, mode.otherCommands)) << commands;
    EXPECT_TRUE(Contains(commands, "TYPE I")) << commands;
    EXPECT_TRUE(Contains(commands, "QUIT")) << commands;
}

INSTANTIATE_TEST_SUITE_P(Modes, DataConnection,
                         testing::Values(ModeCase{"Passive", true, {"EPSV", "PASV"}, {"EPRT", "PORT"}},
                                         ModeCase{"Active", false, {"EPRT", "PORT"}, {"EPSV", "PASV"}}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST_F(ClientFixture, FailuresRaiseClearTextsAndKeepTheClientUsable)
{
    TempDir local;
    WriteFileBytes(local.file("a.dbf"), "a");
    fs::create_directory(local.path() / "folder.dbf");
    Ftp.Connect();
    Ftp.ChangeDir(Folder);
    // The cases run in turn on one connected client, so an error that spoils the session shows up
    // in the next case. In "folder made twice" the first MakeDir is meant to succeed and the
    // second to fail.
    const struct {
        const char* what;
        std::function<void()> action;
        const char* expected;
        const char* answer;  // what the server answered, "" when nothing reached it
    } cases[] = {
        {"missing folder", [&] { Ftp.ChangeDir("missing"); }, "Changing to the FTP folder \"", "(the server answered 550)"},
        {"missing file", [&] { Ftp.Delete("missing.dbf"); }, "Deleting the FTP file \"missing.dbf\"", "(the server answered 550)"},
        {"folder made twice", [&] { Ftp.MakeDir("twice"); Ftp.MakeDir("twice"); }, "Making the FTP folder \"twice\"",
         "(the server answered 550)"},
        {"missing local file", [&] { Ftp.Put(local.file("none.dbf"), "none.dbf"); }, "the local file cannot be read", ""},
        {"local folder", [&] { Ftp.Put(local.file("folder.dbf"), "folder.dbf"); }, "the local file cannot be read", ""},
    };
    for (const auto& c : cases) {
        try {
            c.action();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EFtpError& error) {
            EXPECT_TRUE(Contains(error.Message(), c.expected)) << c.what << ": " << error.Message();
            // Checks both ways: the phrase must be there when the case names an answer, and must
            // be absent for the two local cases, which fail on reading the file.
            EXPECT_EQ(Contains(error.Message(), "the server answered"), *c.answer != 0) << c.what << ": " << error.Message();
            EXPECT_TRUE(Contains(error.Message(), c.answer)) << c.what << ": " << error.Message();
        }
        // A refused ChangeDir must not move the client's own idea of where it is.
        EXPECT_EQ(Ftp.CurrentDir(), Folder) << c.what;
    }
    Ftp.Put(local.file("a.dbf"), "a.dbf");
    EXPECT_EQ(ReadFileBytes(Remote("a.dbf")), "a") << "the client works on after the errors";
    // A local folder must be refused before an empty file of that name appears on the server.
    EXPECT_FALSE(fs::exists(Remote("folder.dbf")));
}

// A name with a line break would end the command early and send its rest as a second one.
TEST_F(ClientFixture, NamesWithLineBreaksAreRefused)
{
    // The bait: the names with line breaks carry "DELE keep.dbf" as their second line, so this
    // file would vanish if one were run.
    WriteFileBytes(Remote("keep.dbf"), "keep");
    TempDir local;
    WriteFileBytes(local.file("a.dbf"), "a");
    Ftp.Connect();
    Ftp.ChangeDir(Folder);
    Server().TakeCommands();
    // The zero byte case passes the length 10 (8 for keep.dbf, the zero, the x); without it the
    // string would end at the zero and name the real file.
    const struct {
        const char* what;
        std::function<void()> action;
    } cases[] = {
        {"make folder", [&] { Ftp.MakeDir("x\r\nDELE keep.dbf"); }},
        {"delete", [&] { Ftp.Delete("x\nDELE keep.dbf"); }},
        {"change folder", [&] { Ftp.ChangeDir("x\r\nDELE keep.dbf"); }},
        {"store", [&] { Ftp.Put(local.file("a.dbf"), "x\nDELE keep.dbf"); }},
        {"zero byte", [&] { Ftp.Delete(std::string("keep.dbf\0x", 10)); }},
    };
    for (const auto& c : cases) {
        try {
            c.action();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EFtpError& error) {
            EXPECT_TRUE(Contains(error.Message(), "contains a line break")) << c.what << ": " << error.Message();
        }
        EXPECT_EQ(Ftp.CurrentDir(), Folder) << c.what;
    }
    EXPECT_TRUE(fs::exists(Remote("keep.dbf")));
    // Covers the Delete cases as well: even their own DELE must not be sent.
    EXPECT_FALSE(Contains(Server().TakeCommands(), "DELE")) << "nothing of the names reached the server";
}

TEST_F(ClientFixture, RefusedLoginsAndConnectionsNameTheServer)
{
    const struct {
        const char* what;
        std::string password;
        std::uint16_t port;
        // "onnect" lacks its first letter so that it matches both "Connect" and "connect".
        const char* detail;
    } cases[] = {
        {"wrong password", "wrong", Server().Port(), "530"},
        {"nothing listening", FtpServer::Password, ClosedPort(), "onnect"},
    };
    for (const auto& c : cases) {
        // A fresh client for each case, since the fixture's Ftp is set up for a login that works.
        TFtpClient ftp;
        ftp.Host = "127.0.0.1";
        ftp.Port = c.port;
        ftp.Username = FtpServer::User;
        ftp.Password = c.password;
        try {
            ftp.Connect();
            ADD_FAILURE() << c.what << ": connected";
        } catch (const EFtpError& error) {
            const std::string text = error.Message();
            EXPECT_TRUE(Contains(text, "Logging in to the FTP server 127.0.0.1:" + std::to_string(c.port) + " as surveyor failed: "))
                << text;
            EXPECT_TRUE(Contains(text, c.detail)) << c.what << ": " << text;
            // For the first case this also keeps the word "wrong" itself out of the message.
            EXPECT_FALSE(Contains(text, c.password)) << "no password in messages";
        }
        EXPECT_FALSE(ftp.Connected());
        EXPECT_THROW(ftp.ListNames(), EFtpError) << "not connected";
    }
}

// A server that never ends its name listing: the client stops reading at its bound, says so, and
// works on.
TEST(FtpClientListing, EndlessNameListingIsCutOffWithAClearError)
{
    FtpServer server(true);
    TFtpClient ftp;
    ftp.Host = "127.0.0.1";
    ftp.Port = server.Port();
    ftp.Username = FtpServer::User;
    ftp.Password = FtpServer::Password;
    ftp.Connect();
    // The server stops by itself after 200 MB: a client without its bound would end, reporting
    // no error.
    try {
        ftp.ListNames();
        ADD_FAILURE() << "the listing ended";
    } catch (const EFtpError& error) {
        // Compared as a whole, so a change to the wording or to the bound must be repeated here.
        EXPECT_EQ(error.Message(), "Listing the FTP folder \"\" failed: the server sent more than 16 MB of names; the listing was stopped.");
    }
    // The listing was broken off midway; a further command shows that the client can still talk to
    // the server.
    ftp.MakeDir("after");
    EXPECT_TRUE(fs::is_directory(server.Home().path() / "after"));
}

// The name list as servers send it: CR LF or LF, folders in front of names, empty lines.
TEST(FtpClientListing, NameListLinesBecomeNames)
{
    // In the third case the line holding only CR gives no name, "/x/y/c.ini" keeps what follows
    // its last slash, and it counts although no line end closes it.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"a.dbf\r\nb.dbt\r\n", {"a.dbf", "b.dbt"}},
        {"a.dbf\nsub/b.dbt\n\r\n/x/y/c.ini", {"a.dbf", "b.dbt", "c.ini"}},
        {"name with spaces.txt\r\n", {"name with spaces.txt"}},
    };
    for (const auto& [listing, names] : cases) EXPECT_EQ(ParseFtpNameList(listing), names) << listing;
}

// A server that drips its name listing or never reads an upload: the transfer is given up once it
// has been too slow for the set time, and the client's progress hook can cancel it at any moment.
// Either way the command says what it was doing and the program goes on.
TEST(FtpClientStalls, SlowTransfersAreGivenUpOrCancelled)
{
    qbtest::TempDir local;
    const std::string big = local.file("big.dbf");
    WriteFileBytes(big, std::string(32u << 20, 'x'));  // more than the sockets hold
    const struct {
        const char* what;
        HostileFtpServer::TMode mode;
        bool cancel;  // by the hook; otherwise by the low-speed limit
        const char* expected;
    } cases[] = {
        {"dripping listing", HostileFtpServer::DripListing, false, "Listing the FTP folder \"\" failed: Operation too slow."},
        {"stalled upload", HostileFtpServer::StalledUpload, false, "Storing \"" },
        {"dripping listing, cancelled", HostileFtpServer::DripListing, true, "Listing the FTP folder \"\" was cancelled."},
        {"stalled upload, cancelled", HostileFtpServer::StalledUpload, true, " was cancelled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made before the server and the client, so it is destroyed after them and still stands
        // while their destructors run.
        const HangGuard guard(c.what);
        HostileFtpServer server(c.mode);
        TFtpClient ftp;
        ftp.Host = "127.0.0.1";
        ftp.Port = server.Port();
        ftp.Username = "anyone";
        ftp.Password = "any";
        // With 600 seconds the limit cannot end a cancelled case within the 40 seconds allowed
        // below, so only the hook can; 2 seconds keep the other cases short.
        ftp.LowSpeedSeconds = c.cancel ? 600 : 2;
        ftp.Connect();
        const auto start = std::chrono::steady_clock::now();
        const auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
        int asked = 0;
        // Returning false cancels. The hook agrees to go on until it has been asked three times
        // and 300 ms have passed: a third call at 100 ms still continues, one at 350 ms cancels.
        // It is set after Connect, so it interrupts the transfer and not the login.
        if (c.cancel) ftp.OnProgress = [&] { return ++asked < 3 || elapsed() < std::chrono::milliseconds(300); };
        try {
            if (c.mode == HostileFtpServer::DripListing)
                ftp.ListNames();
            else
                ftp.Put(big, "big.dbf");
            ADD_FAILURE() << "the transfer ended";
        } catch (const EFtpError& error) {
            EXPECT_TRUE(Contains(error.Message(), c.expected)) << error.Message();
            // The expected text of the stalled upload stops at the opening quote, so the reason is
            // checked here.
            if (!c.cancel) {
                EXPECT_TRUE(Contains(error.Message(), "too slow")) << error.Message();
            }
        }
        EXPECT_LT(elapsed(), std::chrono::seconds(40));
        ftp.Disconnect();
    }
}

// A server that stores everything but never answers the goodbye: after a finished transfer the
// client waits for the QUIT reply a short while only, however the connection ends.
TEST(FtpClientStalls, UnansweredGoodbyeIsShort)
{
    qbtest::TempDir local;
    const std::string file = local.file("survey.dbf");
    WriteFileBytes(file, "records");
    const struct {
        const char* what;
        // Takes the owning pointer by reference, so that a case can destroy the client itself.
        std::function<void(std::unique_ptr<TFtpClient>&)> end;
    } cases[] = {
        {"Disconnect", [](std::unique_ptr<TFtpClient>& ftp) { ftp->Disconnect(); }},
        {"Connect again", [](std::unique_ptr<TFtpClient>& ftp) { ftp->Connect(); }},
        {"client destroyed", [](std::unique_ptr<TFtpClient>& ftp) { ftp.reset(); }},
    };
    // Serves the cases one after another, so it must accept a new client after leaving a goodbye
    // unanswered.
    HostileFtpServer server(HostileFtpServer::QuitUnanswered);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HangGuard guard(c.what);
        auto ftp = std::make_unique<TFtpClient>();
        ftp->Host = "127.0.0.1";
        ftp->Port = server.Port();
        ftp->Username = "anyone";
        ftp->Password = "any";
        ftp->Connect();
        ftp->Put(file, "survey.dbf");
        // Started after the upload, so only the ending is timed. In "Connect again" that includes
        // the new login, but not the closing of the second connection, which happens when ftp
        // leaves the loop body.
        const auto start = std::chrono::steady_clock::now();
        c.end(ftp);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    }
}
