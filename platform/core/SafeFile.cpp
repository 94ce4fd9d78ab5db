#include "platform/core/SafeFile.h"


#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a write must replace: a symbolic link stays, its target gets the new bytes.
std::string ResolvedTarget(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec) || ec) return path;
    const std::string target = std::filesystem::weakly_canonical(path, ec).string();
    return ec ? path : target;
}

constexpr const char* kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryRandom = 6;  // the XXXXXX of mkostemp

}  // namespace

std::string SettingsFolder()
{
    if (const char* dir = std::getenv("QUELLBROOK_CONFIG_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return (std::filesystem::path(xdg) / "quellbrook").string();
    const char* home = std::getenv("HOME");
    return (std::filesystem::path(home && *home ? home : ".") / ".config" / "quellbrook").string();
}

namespace {

// Every temporary file is recorded in the settings folder, in an entry named by its device and
// inode that holds its path, until it is renamed or removed. Only a recorded file counts as ours:
// a user's file that merely looks like a temporary one is never removed.
std::filesystem::path PendingFolder() { return std::filesystem::path(SettingsFolder()) / "pending"; }

std::filesystem::path EntryOf(const struct stat& info)
{
    return PendingFolder() / (std::to_string(info.st_dev) + "-" + std::to_string(info.st_ino));
}

std::string AbsolutePath(const std::string& name)
{
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(name, ec);
    return ec ? name : path.lexically_normal().string();
}

void RecordTemporary(int fd, const std::string& name)
{
    struct stat info{};
    if (::fstat(fd, &info) != 0) return;
    int entry = -1;
    // The folder goes when its last entry does, maybe just now by another program: a second try.
    for (int attempt = 0; attempt < 2 && entry < 0; ++attempt) {
        std::error_code ec;
        std::filesystem::create_directories(PendingFolder(), ec);
        entry = ::open(EntryOf(info).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (entry < 0) return;  // without a record the file is only removed by hand
    const std::string path = AbsolutePath(name);
    [[maybe_unused]] const ssize_t written = ::write(entry, path.data(), path.size());
    ::close(entry);
}

// The settings folder keeps no empty folder of records.
void ForgetTemporary(int fd)
{
    struct stat info{};
    if (fd < 0 || ::fstat(fd, &info) != 0 || ::unlink(EntryOf(info).c_str()) != 0) return;
    ::rmdir(PendingFolder().c_str());  // fails while other entries are there
}

// Whether the open file at name is a temporary file we recorded.
bool IsRecordedTemporary(int fd, const std::string& name)
{
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const int entry = ::open(EntryOf(info).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (entry < 0) return false;
    char path[4097];
    const ssize_t got = ::read(entry, path, sizeof path);
    ::close(entry);
    return got > 0 && std::string(path, std::size_t(got)) == AbsolutePath(name);
}

// Removes the temporary file at name when it is ours and its writer is gone (a live writer holds
// it locked); answers whether nothing of it is left to record.
bool RemoveIfLeft(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    const bool ours = IsRecordedTemporary(fd, name);
    const bool gone = ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(name.c_str()) == 0;
    if (gone) ForgetTemporary(fd);
    ::close(fd);
    return gone || !ours;
}

// The longest file name the folder takes.
std::size_t NameLimit(const std::string& folder)
{
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? std::size_t(limit) : 255;
}

// The start of the temporary names of target: its file name, cut (at a character's start) so
// that the whole temporary name fits the folder's limit.
std::string TemporaryPrefix(const std::string& target)
{
    const std::string name = std::filesystem::path(target).filename().string();
    const std::string folder = target.substr(0, target.size() - name.size());
    const std::size_t room = NameLimit(folder) - std::strlen(kTemporaryMark) - kTemporaryRandom;
    std::size_t keep = std::min(name.size(), room);
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return folder + name.substr(0, keep) + kTemporaryMark;
}

// Temporary files of the target left by a writer that died.
void RemoveStaleTemporaries(const std::string& prefix)
{
    const std::filesystem::path prefixPath(prefix);
    const std::string start = prefixPath.filename().string();
    std::filesystem::path folder = prefixPath.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == start.size() + kTemporaryRandom && name.compare(0, start.size(), start) == 0)
            RemoveIfLeft(it->path().string());
    }
}

// Writes everything, retrying after a short write so that a stop gives its own cause (a full
// disk, a size limit) rather than some earlier error. 0 when all is written and on disk.
int WriteAllAndSync(int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        if (put == 0) return ENOSPC;
        done += size_t(put);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

void SyncFolderOf(const std::string& path)
{
    const auto folder = std::filesystem::path(path).parent_path();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

int CreateTemporaryBeside(const std::string& target, std::string& name)
{
    const std::string prefix = TemporaryPrefix(target);
    RemoveStaleTemporaries(prefix);
    name = prefix + std::string(kTemporaryRandom, 'X');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    ::flock(fd, LOCK_EX | LOCK_NB);  // a fresh name: nobody else can hold it
    RecordTemporary(fd, name);
    return fd;
}

void TemporaryGone(int fd) { ForgetTemporary(fd); }

void RemoveLeftTemporaries()
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(PendingFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        const int entry = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (entry < 0) continue;
        char path[4097];
        const ssize_t got = ::read(entry, path, sizeof path);
        ::close(entry);
        // An entry whose file is gone or is another file now is dropped; a live writer's stays.
        if (got <= 0 || RemoveIfLeft(std::string(path, std::size_t(got)))) ::unlink(it->path().c_str());
    }
    ::rmdir(PendingFolder().c_str());
}

void GiveTargetMode(int fd, const std::string& target)
{
    struct stat old{};
    if (::stat(target.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

EFileWriteError::EFileWriteError(const std::string& path, const std::string& reason, int errorCode)
    : EInOutError("Cannot create file \"" + path + "\". " + reason, errorCode), Reason(reason)
{
}

TPendingFile::TPendingFile(const std::string& path, const std::string& bytes, const std::string& suffix)
    : path_(path), target_(ResolvedTarget(path))
{
    std::string temp;
    const std::string name = std::filesystem::path(target_).filename().string();
    // A fixed suffix that would make the name too long gives way to a unique, shortened name.
    const bool unique = suffix.empty() || name.size() + suffix.size() > NameLimit(target_.substr(0, target_.size() - name.size()));
    int fd = unique ? CreateTemporaryBeside(target_, temp)
                    : ::open((temp = target_ + suffix).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) Fail(std::strerror(errno), errno);  // nothing of ours to remove yet
    if (!unique) {
        ::flock(fd, LOCK_EX | LOCK_NB);
        RecordTemporary(fd, temp);
    }
    temp_ = temp;
    fd_ = fd;
    GiveTargetMode(fd, target_);
    const int error = WriteAllAndSync(fd, bytes);
    if (error != 0) Fail(std::strerror(error), error);
}

TPendingFile::~TPendingFile()
{
    if (!temp_.empty()) ::unlink(temp_.c_str());
    ForgetTemporary(fd_);
    if (fd_ >= 0) ::close(fd_);
}

void TPendingFile::Commit()
{
    if (temp_.empty()) return;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(std::strerror(errno), errno);
    temp_.clear();
    ForgetTemporary(fd_);
    ::close(fd_);
    fd_ = -1;
    SyncFolderOf(target_);
}

void TPendingFile::Fail(const std::string& reason, int errorCode)
{
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    ForgetTemporary(fd_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    throw EFileWriteError(path_, reason, errorCode);
}

void WriteFileSafely(const std::string& path, const std::string& bytes) { TPendingFile(path, bytes).Commit(); }
