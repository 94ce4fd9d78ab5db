#include "platform/core/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryRandom = 6;
constexpr int kNameAttempts = 100;

std::string RandomPart()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator(std::random_device{}() ^ (std::uint64_t(::getpid()) << 32));
    std::string part(kTemporaryRandom, 'X');
    for (char& c : part) c = kLetters[generator() % (sizeof kLetters - 1)];
    return part;
}

}  // namespace

std::string SettingsFolder()
{
    if (const char* dir = std::getenv("QUELLBROOK_CONFIG_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return (std::filesystem::path(xdg) / "quellbrook").string();
    const char* home = std::getenv("HOME");
    return (std::filesystem::path(home && *home ? home : ".") / ".config" / "quellbrook").string();
}

namespace {

// Every temporary is recorded in the settings folder, in an entry named by its path, before it
// is made: the entry holds the path, and once the file or folder exists also its device and
// inode. Only a recorded one counts as ours: a user's file that merely looks like a temporary
// is never removed. A writer killed between making the file and completing its entry leaves
// an empty file, which is taken for ours when the entry names it.
std::filesystem::path PendingFolder() { return std::filesystem::path(SettingsFolder()) / "pending"; }

std::string AbsolutePath(const std::string& name)
{
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(name, ec);
    return ec ? name : path.lexically_normal().string();
}

std::filesystem::path EntryOf(const std::string& name)
{
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a of the absolute path
    for (unsigned char c : AbsolutePath(name)) hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return PendingFolder() / text;
}

void RecordTemporary(const std::string& name)
{
    int entry = -1;
    // The folder goes when its last entry does, maybe just now by another program: a second try.
    for (int attempt = 0; attempt < 2 && entry < 0; ++attempt) {
        std::error_code ec;
        std::filesystem::create_directories(PendingFolder(), ec);
        entry = ::open(EntryOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (entry < 0) return;  // without a record the file is only removed by hand
    const std::string path = AbsolutePath(name);
    [[maybe_unused]] const ssize_t written = ::write(entry, path.data(), path.size());
    ::close(entry);
}

void CompleteRecord(const std::string& name, int fd)
{
    struct stat info{};
    if (::fstat(fd, &info) != 0) return;
    const int entry = ::open(EntryOf(name).c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (entry < 0) return;
    const std::string id = std::string(1, '\0') + std::to_string(info.st_dev) + " " + std::to_string(info.st_ino);
    [[maybe_unused]] const ssize_t written = ::write(entry, id.data(), id.size());
    ::close(entry);
}

// The settings folder keeps no empty folder of records.
void ForgetTemporary(const std::string& name)
{
    if (name.empty() || ::unlink(EntryOf(name).c_str()) != 0) return;
    ::rmdir(PendingFolder().c_str());  // fails while other entries are there
}

struct TRecord {
    std::string path;
    bool identified = false;
    dev_t device = 0;
    ino_t inode = 0;
};

bool ReadRecord(const std::filesystem::path& entryPath, TRecord& record)
{
    const int entry = ::open(entryPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (entry < 0) return false;
    char bytes[4200];
    const ssize_t got = ::read(entry, bytes, sizeof bytes);
    ::close(entry);
    if (got <= 0) return false;
    const std::string text(bytes, std::size_t(got));
    const std::size_t end = text.find('\0');
    record.path = text.substr(0, end);
    if (end == std::string::npos) return true;
    unsigned long long device = 0, inode = 0;
    record.identified = std::sscanf(text.c_str() + end + 1, "%llu %llu", &device, &inode) == 2;
    record.device = dev_t(device);
    record.inode = ino_t(inode);
    return true;
}

enum class TLeft { Gone, NotOurs, Live, Removed };

// What is at name, a recorded temporary: removed when ours and its writer is gone (a live writer
// holds it locked).
TLeft RemoveIfLeft(const std::string& name, const TRecord& record)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? TLeft::Gone : TLeft::NotOurs;
    struct stat info{};
    const bool known = ::fstat(fd, &info) == 0 && record.path == AbsolutePath(name);
    const bool ours = known && (record.identified ? info.st_dev == record.device && info.st_ino == record.inode
                                                  : S_ISREG(info.st_mode) && info.st_size == 0);
    TLeft left = ours ? TLeft::Live : TLeft::NotOurs;
    if (ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::error_code ec;
        if (S_ISDIR(info.st_mode)) std::filesystem::remove_all(name, ec);
        else if (::unlink(name.c_str()) != 0) ec.assign(errno, std::generic_category());
        left = ec ? TLeft::Live : TLeft::Removed;
    }
    ::close(fd);
    return left;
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

// Temporaries of the target left by a writer that died.
void RemoveStaleTemporaries(const std::string& prefix)
{
    const std::filesystem::path prefixPath(prefix);
    const std::string start = prefixPath.filename().string();
    std::filesystem::path folder = prefixPath.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().string();
        const std::string file = it->path().filename().string();
        TRecord record;
        if (file.size() != start.size() + kTemporaryRandom || file.compare(0, start.size(), start) != 0 ||
            !ReadRecord(EntryOf(name), record) || record.path != AbsolutePath(name))
            continue;
        if (RemoveIfLeft(name, record) != TLeft::Live) ForgetTemporary(name);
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

// A rename is on disk only once its folder is: 0 or the error.
int SyncFolderOf(const std::string& path)
{
    const auto folder = std::filesystem::path(path).parent_path();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

std::mutex gQuestionMutex;
TReadOnlyQuestion gReadOnlyQuestion;

// Where a symbolic link the user chose leads; path itself when it is no link.
std::string LinkedFile(const std::string& path)
{
    struct stat link{};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
        const int error = errno;
        std::error_code ec;
        const std::string to = std::filesystem::read_symlink(path, ec).string();
        if (error == ENOENT) throw EFileWriteError(path, "It is a link to " + to + ", which does not exist.", error);
        throw EFileWriteError(path, "It is a link to " + to + " that leads to no file: " + std::strerror(error), error);
    }
    struct stat target{};
    if (::stat(resolved, &target) == 0 && S_ISDIR(target.st_mode))
        throw EFileWriteError(path, "It is a link to the folder " + std::string(resolved) + ".", EISDIR);
    return resolved;
}

// A read-only file: no write permission for this user, or none at all (what a user who may
// write anything still sees as read-only).
bool IsReadOnlyFile(const std::string& file, const struct stat& info)
{
    return (info.st_mode & 0222) == 0 || (::access(file.c_str(), W_OK) != 0 && errno == EACCES);
}

// The files held open as a collection's, by device and inode, with their role and holders.
struct THold {
    std::string role;       // a collection's role, while a collection holds it
    std::string tableRole;  // its role as an open table
    int holders = 0, tableHolders = 0;
};
std::mutex gHeldMutex;
std::map<std::pair<unsigned long long, unsigned long long>, THold> gHeld;

}  // namespace

int CreateTemporaryBeside(const std::string& target, std::string& name, bool folder)
{
    const std::string prefix = TemporaryPrefix(target);
    RemoveStaleTemporaries(prefix);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = prefix + RandomPart();
        struct stat taken{};
        if (::lstat(name.c_str(), &taken) == 0) continue;  // another's: its record stays as it is
        RecordTemporary(name);
        int fd = -1;
        if (!folder) fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        else if (::mkdir(name.c_str(), 0700) == 0) fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);  // a fresh name: nobody else can hold it
            CompleteRecord(name, fd);
            return fd;
        }
        const int error = errno;
        ForgetTemporary(name);
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

void TemporaryGone(const std::string& name) { ForgetTemporary(name); }

void RemoveLeftTemporaries()
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(PendingFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        TRecord record;
        // An entry whose file is gone or is another file now is dropped; a live writer's stays.
        if (!ReadRecord(it->path(), record) || RemoveIfLeft(record.path, record) != TLeft::Live) ::unlink(it->path().c_str());
    }
    ::rmdir(PendingFolder().c_str());
}

int GiveTargetMode(int fd, const std::string& target, int mode)
{
    struct stat old{};
    mode_t given = 0;
    if (mode != kTargetMode) {
        given = mode_t(mode) & 07777;
    } else if (::stat(target.c_str(), &old) == 0) {
        given = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        given = 0666 & ~mask;
    }
    return ::fchmod(fd, given) == 0 ? 0 : errno;
}

void SetReadOnlyQuestion(TReadOnlyQuestion question)
{
    std::lock_guard<std::mutex> guard(gQuestionMutex);
    gReadOnlyQuestion = std::move(question);
}

std::string WriteTargetOf(const std::string& path)
{
    const std::string target = LinkedFile(path);
    struct stat info{};
    if (::stat(target.c_str(), &info) != 0) return target;  // a new file
    if (S_ISDIR(info.st_mode)) throw EFileWriteError(path, "It is a folder.", EISDIR);
    if (!S_ISREG(info.st_mode)) throw EFileWriteError(path, "It is not a regular file.", EINVAL);
    RefuseHeldFile(target, path);
    if (!IsReadOnlyFile(target, info)) return target;
    TReadOnlyQuestion question;
    {
        std::lock_guard<std::mutex> guard(gQuestionMutex);
        question = gReadOnlyQuestion;
    }
    const std::string shown = target == path ? path : target + " (where the link " + path + " leads)";
    if (!question || !question(shown))
        throw EFileWriteError(path, "It is read-only; it is replaced only when you agree.", EACCES);
    return target;
}

void RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        int error = errno;
        // A file system without the flag: a hard link fails on an existing name too.
        if (error == EINVAL || error == ENOSYS) {
            error = ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
            if (error == 0) ::unlink(from.c_str());
        }
        if (error != 0) throw EFileWriteError(to, std::strerror(error), error);
    }
    if (const int error = SyncFolderOf(to)) throw EFileWriteError(to, std::strerror(error), error);
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

EFileWriteError::EFileWriteError(const std::string& path, const std::string& reason, int errorCode)
    : EInOutError("Cannot create file \"" + path + "\". " + reason, errorCode), Reason(reason)
{
}

// ---- files held open as a collection's

THeldFile::THeldFile(const std::string& path, const std::string& role, bool collection) : collection_(collection)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    held_ = true;
    std::lock_guard<std::mutex> guard(gHeldMutex);
    THold& hold = gHeld[{device_, inode_}];
    if ((collection ? hold.holders++ : hold.tableHolders++) == 0) (collection ? hold.role : hold.tableRole) = role;
}

THeldFile::~THeldFile()
{
    if (!held_) return;
    std::lock_guard<std::mutex> guard(gHeldMutex);
    const auto found = gHeld.find({device_, inode_});
    if (found == gHeld.end()) return;
    THold& hold = found->second;
    if (collection_ && --hold.holders == 0) hold.role.clear();
    if (!collection_) --hold.tableHolders;
    if (hold.holders == 0 && hold.tableHolders == 0) gHeld.erase(found);
}

void RefuseHeldFile(const std::string& path, const std::string& shownName)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return;
    THold hold;
    {
        std::lock_guard<std::mutex> guard(gHeldMutex);
        const auto found = gHeld.find({info.st_dev, info.st_ino});
        if (found == gHeld.end()) return;
        hold = found->second;
    }
    if (!hold.role.empty())
        throw EFileWriteError(shownName, "It is the " + hold.role + " of the collection open in this program; it is not written "
                                         "over while the collection is open.", EBUSY);
    throw EFileWriteError(shownName, "It is the " + hold.tableRole + " of a table open in this program; it is not written over "
                                     "while the table is open.", EBUSY);
}

// ---- one file written whole

TPendingFile::TPendingFile(const std::string& path, int mode) : path_(path), target_(WriteTargetOf(path))
{
    std::string temp;
    const int fd = CreateTemporaryBeside(target_, temp);
    if (fd < 0) Fail(std::strerror(errno), errno);  // nothing of ours to remove yet
    temp_ = temp;
    fd_ = fd;
    if (const int error = GiveTargetMode(fd, target_, mode)) Fail(std::strerror(error), error);
}

TPendingFile::TPendingFile(const std::string& path, const std::string& bytes, int mode) : TPendingFile(path, mode)
{
    const int error = WriteAllAndSync(fd_, bytes);
    if (error != 0) Fail(std::strerror(error), error);
}

TPendingFile::~TPendingFile()
{
    if (!temp_.empty()) ::unlink(temp_.c_str());
    ForgetTemporary(temp_);
    if (fd_ >= 0) ::close(fd_);
}

void TPendingFile::Commit()
{
    if (temp_.empty()) return;
    try {
        RefuseHeldFile(target_, path_);
    } catch (const EFileWriteError& e) {
        Fail(e.Reason, e.ErrorCode);
    }
    if (::fsync(fd_) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) Fail(std::strerror(errno), errno);
    ForgetTemporary(temp_);
    temp_.clear();
    ::close(fd_);
    fd_ = -1;
    // The new file is in place but may not stay there after a power cut.
    if (const int error = SyncFolderOf(target_)) throw EFileWriteError(path_, std::strerror(error), error);
}

void TPendingFile::Fail(const std::string& reason, int errorCode)
{
    if (!temp_.empty()) ::unlink(temp_.c_str());
    ForgetTemporary(temp_);
    temp_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    throw EFileWriteError(path_, reason, errorCode);
}

void WriteFileSafely(const std::string& path, const std::string& bytes, int mode) { TPendingFile(path, bytes, mode).Commit(); }

// ---- files made in a folder of their own

TStagedFiles::TStagedFiles(const std::string& target) : target_(target), resolved_(WriteTargetOf(target))
{
    fd_ = CreateTemporaryBeside(resolved_, folder_, true);
    if (fd_ < 0) {
        const int error = errno;
        throw EFileWriteError(target, std::strerror(error), error);
    }
}

TStagedFiles::~TStagedFiles()
{
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    ForgetTemporary(folder_);
    ::close(fd_);
}

std::string TStagedFiles::PathOf(const std::string& name) const { return (std::filesystem::path(folder_) / name).string(); }

void TStagedFiles::Commit(const std::vector<std::string>& names)
{
    std::vector<std::pair<std::string, std::string>> moves;  // made file, its target
    for (const std::string& name : names) {
        const std::string made = PathOf(name);
        const int fd = ::open(made.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // The names are the target's neighbours as the user named it; each link among them leads
        // to its own file.
        const std::string shown = (std::filesystem::path(target_).parent_path() / name).string();
        std::string target;
        try {
            target = shown == target_ ? resolved_ : WriteTargetOf(shown);
        } catch (const EFileWriteError&) {
            ::close(fd);
            throw;
        }
        const int error = ::fsync(fd) == 0 ? 0 : errno;
        if (error == 0) GiveTargetMode(fd, target);
        ::close(fd);
        if (error != 0) throw EFileWriteError(shown, std::strerror(error), error);
        RefuseHeldFile(target, shown);
        moves.emplace_back(made, target);
    }
    // A folder that fails its sync fails the commit, once the set is in place: files that belong
    // together stay together.
    std::string unsynced;
    int syncError = 0;
    for (const auto& [made, target] : moves) {
        if (::rename(made.c_str(), target.c_str()) != 0) {
            const int error = errno;
            throw EFileWriteError(target, std::strerror(error), error);
        }
        if (const int error = SyncFolderOf(target); error != 0 && syncError == 0) {
            syncError = error;
            unsynced = target;
        }
    }
    if (syncError != 0) throw EFileWriteError(unsynced, std::strerror(syncError), syncError);
}
