#include "app/FFtp.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <limits>

#include "app/FInfo.h"
#include "app/UORUCommon.h"
#include "app/oruCryptoUtils.h"
#include "platform/core/SafeFile.h"
#include "platform/core/Streams.h"
#include "platform/db/Table.h"
#include "platform/ui/UiServices.h"

namespace fs = std::filesystem;

namespace {

// The settings file's bytes, read front to back; running past the end is the I/O error of a
// damaged file.
class SettingsReader {
public:
    SettingsReader(std::string bytes, std::string fileName) : bytes_(std::move(bytes)), fileName_(std::move(fileName)) {}

    std::string Take(std::int64_t count)
    {
        if (count < 0 || count > std::int64_t(bytes_.size() - position_))
            throw EInOutError("The FTP settings file \"" + fileName_ + "\" is damaged: read beyond end of file.", 100);
        std::string part = bytes_.substr(position_, std::size_t(count));
        position_ += std::size_t(count);
        return part;
    }
    std::uint64_t TakeInteger(int width)
    {
        const std::string part = Take(width);
        std::uint64_t value = 0;
        for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(part[std::size_t(i)]);
        return value;
    }
    // A 4-byte signed length, then that many hex digits (two a character, an odd last one
    // ignored); a field longer than maxCharacters is damage, refused before it is read.
    std::string TakeScrambledString(const char* field, std::int64_t maxCharacters)
    {
        const std::int64_t length = static_cast<std::int32_t>(TakeInteger(4));
        if (length > 2 * maxCharacters + 1)
            throw EInOutError("The FTP settings file \"" + fileName_ + "\" is damaged: the " + field + " is longer than " +
                                  std::to_string(maxCharacters) + " characters.",
                              100);
        return Take(length);
    }

private:
    std::string bytes_;
    std::string fileName_;
    std::size_t position_ = 0;
};

// A host name has at most 253 characters; a user name and a password are far shorter than this.
constexpr std::int64_t kMaxHostCharacters = 253;
constexpr std::int64_t kMaxAccountCharacters = 1024;
// The largest file of fields within their bounds; what lies past it is never read.
constexpr std::size_t kMaxSettingsBytes = 3 * 4 + (2 * kMaxHostCharacters + 1) + 2 + 2 * (2 * kMaxAccountCharacters + 1) + 1;

// The file's head, as far as the largest undamaged file reaches.
std::string ReadSettingsHead(const std::string& fileName)
{
    std::string reason;
    const int fd = OpenFileForReading(fileName, reason);
    if (fd < 0) throw EInOutError("The FTP settings file \"" + fileName + "\" cannot be opened: " + reason + ".", errno);
    std::string bytes(kMaxSettingsBytes, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw EInOutError("The FTP settings file \"" + fileName + "\" cannot be read.", error);
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

std::string LittleEndian(std::uint64_t value, int width)
{
    std::string bytes;
    for (int i = 0; i < width; ++i, value >>= 8) bytes += static_cast<char>(value & 0xFF);
    return bytes;
}

std::string ScrambledField(const std::string& text)
{
    const std::string hex = ScrambleHex(text, FtpSettingStartKey);
    return LittleEndian(hex.size(), 4) + hex;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
    return text;
}

// The table is read whole by the transfer, so it must be closed; what was typed is kept.
int CloseForUpload(TTable& table)
{
    if (!table.Active()) return -1;
    table.CheckBrowseMode();
    const int recNo = std::max(table.RecNo(), 0);  // an empty table is opened again too
    table.Close();
    return recNo;
}

void ReopenAt(TTable& table, int recNo)
{
    if (recNo < 0) return;
    table.Open();
    while (table.RecNo() < recNo && !table.Eof()) table.Next();
}

void SendFiles(TFtpClient& ftp, const std::string& folder, const std::vector<std::string>& names, int& count)
{
    const std::vector<std::string> remoteNames = ftp.ListNames();
    for (const std::string& name : names) {
        const auto listed = std::find_if(remoteNames.begin(), remoteNames.end(),
                                         [&](const std::string& remote) { return SameTextIgnoringCase(remote, name); });
        if (listed != remoteNames.end()) ftp.Delete(*listed);
        ftp.Put(folder + name, name);
        ++count;
    }
}

}  // namespace

TftpSetting::TftpSetting(const std::string& fileName) : FileName(fileName)
{
    if (!fileName.empty() && PathExists(fileName)) LoadFromFile(fileName);
}

void TftpSetting::LoadFromFile(const std::string& fileName)
{
    SettingsReader reader(ReadSettingsHead(fileName), fileName);
    const std::string host = reader.TakeScrambledString("host", kMaxHostCharacters);
    const auto port = static_cast<std::uint16_t>(reader.TakeInteger(2));
    const std::string user = reader.TakeScrambledString("user name", kMaxAccountCharacters);
    const std::string password = reader.TakeScrambledString("password", kMaxAccountCharacters);
    const bool passive = reader.TakeInteger(1) != 0;
    StartKey = FindStartKey({host, user, password}, FtpSettingStartKey);
    Host = DescrambleHex(host, StartKey);
    Port = port;
    UserName = DescrambleHex(user, StartKey);
    Password = DescrambleHex(password, StartKey);
    Passive = passive;
    FileName = fileName;
}

void TftpSetting::SaveToFile(const std::string& fileName) const
{
    // The file holds the password: only its owner may read it, whatever the umask or an older file allowed.
    constexpr int kOwnerOnly = S_IRUSR | S_IWUSR;
    WriteFileSafely(fileName, ScrambledField(Host) + LittleEndian(Port, 2) + ScrambledField(UserName) +
                                  ScrambledField(Password) + (Passive ? '\1' : '\0'),
                    kOwnerOnly);
}

void TftpSetting::ApplyTo(TFtpClient& ftp) const
{
    ftp.Host = Host;
    ftp.Port = Port;
    ftp.Username = UserName;
    ftp.Password = Password;
    ftp.Passive = Passive;
}

std::string FtpSettingsFileName() { return ProgramFolder() + "Quellbrook.ftp"; }

std::vector<std::string> DefinitionFileNames(const std::string& definitionPath)
{
    const fs::path definition(definitionPath);
    const std::string name = definition.filename().string();
    const std::size_t dot = name.rfind('.');
    // Without an extension the table files still are "<name>.dbf" and "<name>.dbt".
    const std::string prefix = dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
    std::vector<std::string> names;
    std::error_code error;
    const fs::path folder = definition.has_parent_path() ? definition.parent_path() : fs::path(".");
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string entryName = entry.path().filename().string();
        const bool matches = entryName.compare(0, prefix.size(), prefix) == 0 || entryName == name;
        if (matches && entry.is_regular_file(error)) names.push_back(entryName);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void ChangeOrMakeRemoteDir(TFtpClient& ftp, const std::string& name)
{
    try {
        ftp.ChangeDir(name);
    } catch (const EFtpError&) {
        ftp.MakeDir(name);
        ftp.ChangeDir(name);
    }
}

namespace {

// What goes while the table is closed: the file list, the files, the step back up.
int SendCollection(TFtpClient& ftp, const std::string& definitionPath)
{
    if (!PathExists(definitionPath)) {
        UiServices().ShowWarning("Data upload: Data definition file does not exists [" + definitionPath + "]");
        return 0;
    }
    const std::vector<std::string> names = DefinitionFileNames(definitionPath);
    UiServices().ShowInformation(Joined(names));
    int count = 0;
    std::exception_ptr failure;
    try {
        SendFiles(ftp, AddTrailingSlash(fs::path(definitionPath).parent_path().string()), names, count);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        ftp.ChangeDirUp();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
    return count;
}

// Shows a window with Cancel once a send takes longer than a moment. The transfer runs on this
// thread, so the window's events are handled between its steps; Cancel stops the command.
class TUploadProgress {
public:
    explicit TUploadProgress(TFtpClient& ftp) : ftp_(ftp)
    {
        dialog_.setObjectName("UploadProgress");
        dialog_.setWindowTitle("Send data");
        dialog_.setAccessibleName("Send data");
        dialog_.setLabelText("Sending the data...");
        auto* cancel = new QPushButton("Cancel");
        cancel->setObjectName("BtnCancel");
        cancel->setAccessibleName("Cancel");
        dialog_.setCancelButton(cancel);
        auto* bar = new QProgressBar;
        bar->setAccessibleName("Progress");
        dialog_.setBar(bar);
        dialog_.setRange(0, 0);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setMinimumDuration(std::numeric_limits<int>::max());  // shown here, not by its own timer
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.hide();
        clock_.start();
        ftp_.OnProgress = [this] { return GoOn(); };
    }
    ~TUploadProgress() { ftp_.OnProgress = nullptr; }
    TUploadProgress(const TUploadProgress&) = delete;
    TUploadProgress& operator=(const TUploadProgress&) = delete;

private:
    bool GoOn()
    {
        if (!dialog_.isVisible() && !dialog_.wasCanceled() && clock_.elapsed() > kShowAfterMilliseconds) dialog_.show();
        // Until the window shows and holds off the others, a click could close the collection
        // under the transfer.
        QCoreApplication::processEvents(dialog_.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        return !dialog_.wasCanceled();
    }

    static constexpr int kShowAfterMilliseconds = 700;
    TFtpClient& ftp_;
    QProgressDialog dialog_;
    QElapsedTimer clock_;
};

}  // namespace

int UploadDefinitionFiles(TFtpClient& ftp, TTable& table, const std::string& definitionPath)
{
    const int recNo = CloseForUpload(table);
    // The table is opened again whatever fails; the first failure is the one reported.
    int count = 0;
    std::exception_ptr failure;
    try {
        count = SendCollection(ftp, definitionPath);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        ReopenAt(table, recNo);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
    UiServices().ShowInformation("Data upload: file count " + std::to_string(count));
    return count;
}

void SendDefinitionFiles(TFtpClient& ftp, TTable& table, const std::string& definitionPath,
                         const std::string& installation)
{
    if (ftp.Connected()) ftp.Disconnect();
    try {
        const TUploadProgress progress(ftp);
        ftp.Connect();
        ftp.ChangeDir("Quellbrook");
        ChangeOrMakeRemoteDir(ftp, installation);
        ftp.TransferType = ftBinary;
        UploadDefinitionFiles(ftp, table, definitionPath);
    } catch (const EFtpError& error) {
        ftp.Disconnect();
        throw EFtpError(FtpFailureText(ftp, error.Message()));
    } catch (...) {
        ftp.Disconnect();
        throw;
    }
    ftp.Disconnect();
}

namespace {
// Parts of the client's texts (libcurl's) and what they mean; the first that fits is taken.
struct TFtpFailureMeaning {
    const char* Part;
    const char* Meaning;
};
constexpr const char* kUnreachable =
    "could not be reached: nothing answers at that address and port (the server is down, the address or the port "
    "is wrong, or a firewall blocks it)";
constexpr const char* kNoFtpReply = "answered with something that is no FTP reply: the port may belong to another kind of server";
constexpr const char* kLoginRefused = "refused the user name or the password";
constexpr const char* kFolderRefused = "refused the folder or file (it is missing, or the user may not write there)";
constexpr TFtpFailureMeaning kFtpFailureMeanings[] = {
    {"resolve", "its name is not known (check the server name in the FTP settings)"},
    {"errno: 11", kUnreachable},  // 110, 111, 113, 115: timed out, refused, no route, still connecting
    {"Connection refused", kUnreachable},
    {"Failed to connect", kUnreachable},
    {"Couldn't connect", kUnreachable},
    {"not connected", "closed the connection during the transfer"},
    {"timed out", "stopped answering in time"},
    {"Timeout", "stopped answering in time"},
    {"response headers", kNoFtpReply},
    {"Weird server reply", kNoFtpReply},
    {"Login denied", kLoginRefused},
    {"Access denied: 530", kLoginRefused},
    {"(the server answered 530)", kLoginRefused},
    {"denied you to change", kFolderRefused},
    {"(the server answered 550)", kFolderRefused},
    {"(the server answered 553)", "refused to store the file (the user may not write there)"},
    {"(the server answered 552)", "refused to store the file: its disk or the user's quota is full"},
    {"(the server answered 452)", "refused to store the file: its disk is full"},
};
}  // namespace

std::string FtpFailureText(const TFtpClient& ftp, const std::string& detail)
{
    std::string meaning = "failed";
    for (const TFtpFailureMeaning& known : kFtpFailureMeanings) {
        if (detail.find(known.Part) == std::string::npos) continue;
        meaning = known.Meaning;
        break;
    }
    return "Send data: the FTP server " + ftp.Host + " (port " + std::to_string(ftp.Port) + ") " + meaning +
           ".\r\nThe data were not sent, or not all of them; the collection stays open.\r\n(" + detail + ")";
}
