#include "platform/core/TemporaryFiles.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/FileWriteError.h"
#include "platform/core/ReplaceRecords.h"
#include "platform/core/SettingsFolder.h"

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

// Every temporary is recorded in the settings folder's pending/, in an entry named by a hash of
// its path: the path, then the device and inode of the file or folder, then the names a staged
// folder handed out. Only what a record names by name, device and inode, with a temporary's name,
// counts as ours: anything else is left alone, however the records were damaged or planted. A
// writer holds its entry locked until the entry is complete; the clean-up skips a locked one.
constexpr const char* kPendingRecords = "pending";
// Staged sets being put in place: an entry per set whose renames have begun, so that the next
// start finds them at once among any number of other records.
constexpr const char* kReplacingRecords = "replacing";
// In a staged folder: the renames of its commit, written before the first.
constexpr const char* kJournalName = ".renames";
constexpr const char kJournalMark[] = "quellbrook renames 1";

}  // namespace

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

std::string AbsolutePath(const std::string& name)
{
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(name, ec);
    return ec ? name : path.lexically_normal().string();
}

namespace {

std::string EntryName(const std::string& name)
{
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a of the absolute path
    for (unsigned char c : AbsolutePath(name)) hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool IsEntryName(const char* name)
{
    return std::strlen(name) == 16 && std::all_of(name, name + 16, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The temporaries function makes only "<name>.tmp-" and six letters or digits.
bool HasTemporaryForm(const std::string& path)
{
    const std::string file = std::filesystem::path(path).filename().string();
    const std::size_t mark = std::strlen(kTemporaryMark);
    if (file.size() < mark + kTemporaryRandom) return false;
    const std::size_t random = file.size() - kTemporaryRandom;
    return file.compare(random - mark, mark, kTemporaryMark) == 0 &&
           std::all_of(file.begin() + std::ptrdiff_t(random), file.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80; });
}

// A folder of records in the settings folder, never reached through a link; -1 when missing.
int OpenRecordFolder(const char* which, bool create)
{
    const std::string settings = SettingsFolder();
    std::error_code ec;
    if (create) std::filesystem::create_directories(settings, ec);
    const int base = ::open(settings.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return -1;
    if (create) ::mkdirat(base, which, 0700);
    const int fd = ::openat(base, which, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(base);
    return fd;
}

// The settings folder keeps no empty folder of records; one still in use stays (rmdir fails).
void DropRecordFolderIfEmpty(const char* which)
{
    const int base = ::open(SettingsFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return;
    ::unlinkat(base, which, AT_REMOVEDIR);
    ::close(base);
}

bool WriteAll(int fd, const std::string& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += std::size_t(put);
    }
    return true;
}

// The entry of name, made and locked, holding its path; -1 when none could be made (without a
// record the file is only removed by hand).
int RecordTemporary(const std::string& name)
{
    // The folder goes when its last entry does, maybe just now by another program: a second try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int folder = OpenRecordFolder(kPendingRecords, true);
        if (folder < 0) continue;
        const int entry = ::openat(folder, EntryName(name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        ::close(folder);
        if (entry < 0) continue;
        struct stat info{};
        if (::flock(entry, LOCK_EX) != 0 || ::fstat(entry, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(entry, 0) != 0 ||
            !WriteAll(entry, AbsolutePath(name))) {
            ::close(entry);
            return -1;
        }
        return entry;
    }
    return -1;
}

void CompleteRecord(int entry, int fd)
{
    struct stat info{};
    if (entry < 0 || ::fstat(fd, &info) != 0) return;
    ::lseek(entry, 0, SEEK_END);
    WriteAll(entry, std::string(1, '\0') + std::to_string(info.st_dev) + " " + std::to_string(info.st_ino));
}

}  // namespace

// A name a staged folder handed out: what the clean-up may remove from it.
void RecordStagedName(const std::string& folder, const std::string& name)
{
    const int records = OpenRecordFolder(kPendingRecords, false);
    if (records < 0) return;
    const int entry = ::openat(records, EntryName(folder).c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    ::close(records);
    if (entry < 0) return;
    WriteAll(entry, std::string(1, '\0') + name);
    ::close(entry);
}

namespace {

void ForgetTemporary(const std::string& name)
{
    if (name.empty()) return;
    const int records = OpenRecordFolder(kPendingRecords, false);
    if (records < 0) return;
    const bool gone = ::unlinkat(records, EntryName(name).c_str(), 0) == 0;
    ::close(records);
    if (gone) DropRecordFolderIfEmpty(kPendingRecords);
}

struct TRecord {
    std::string path;
    bool identified = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<std::string> staged;  // names a staged folder handed out
};

enum class TEntry { Read, Live, Bad };

// The record in entry name of the records folder; a link, a folder or a record whose path does
// not hash to its entry's name is Bad.
TEntry ReadRecordAt(int records, const std::string& name, TRecord& record)
{
    const int entry = ::openat(records, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (entry < 0) return TEntry::Bad;
    struct stat info{};
    if (::fstat(entry, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(entry);
        return TEntry::Bad;
    }
    if (::flock(entry, LOCK_SH | LOCK_NB) != 0) {
        ::close(entry);
        return TEntry::Live;  // its writer is still making it
    }
    std::string text;
    char bytes[4096];
    for (ssize_t got; text.size() < 65536 && (got = ::read(entry, bytes, sizeof bytes)) > 0;) text.append(bytes, std::size_t(got));
    ::close(entry);
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find('\0', at);
        parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    record.path = parts[0];
    if (record.path.empty() || record.path[0] != '/' || EntryName(record.path) != name) return TEntry::Bad;
    unsigned long long device = 0, inode = 0;
    char extra = 0;
    record.identified = parts.size() > 1 && std::sscanf(parts[1].c_str(), "%llu %llu%c", &device, &inode, &extra) == 2;
    record.device = dev_t(device);
    record.inode = ino_t(inode);
    for (std::size_t i = 2; i < parts.size(); ++i)
        if (!parts[i].empty() && parts[i].find('/') == std::string::npos && parts[i] != "." && parts[i] != "..")
            record.staged.push_back(parts[i]);
    return TEntry::Read;
}

bool ReadRecord(const std::string& name, TRecord& record)
{
    const int records = OpenRecordFolder(kPendingRecords, false);
    if (records < 0) return false;
    const bool read = ReadRecordAt(records, EntryName(name), record) == TEntry::Read && record.path == AbsolutePath(name);
    ::close(records);
    return read;
}

bool SameFile(const struct stat& info, dev_t device, ino_t inode) { return info.st_dev == device && info.st_ino == inode; }

// ---- the renames of a staged set

std::string JournalText(const std::vector<TStep>& steps)
{
    std::string text = std::string(kJournalMark) + '\0';
    for (const TStep& step : steps) {
        text += std::string(1, step.kind) + '\0' + step.name + '\0' + step.target + '\0';
        text += (step.existed ? std::to_string(step.device) + " " + std::to_string(step.inode) : std::string("-")) + '\0';
    }
    return text;
}

bool ParseJournal(const std::string& text, std::vector<TStep>& steps)
{
    std::vector<std::string> parts;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\0', at);
        if (end == std::string::npos) return false;  // cut short: it was never complete
        parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (parts.empty() || parts[0] != kJournalMark || (parts.size() - 1) % 4 != 0) return false;
    for (std::size_t i = 1; i < parts.size(); i += 4) {
        TStep step;
        step.kind = parts[i] == "R" ? 'R' : parts[i] == "D" ? 'D' : parts[i] == "M" ? 'M' : 0;
        step.name = parts[i + 1];
        step.target = parts[i + 2];
        unsigned long long device = 0, inode = 0;
        step.existed = std::sscanf(parts[i + 3].c_str(), "%llu %llu", &device, &inode) == 2;
        step.device = dev_t(device);
        step.inode = ino_t(inode);
        if (step.kind == 0 || step.target.empty() || step.target[0] != '/' ||
            (step.kind == 'R' && (step.name.empty() || step.name.find('/') != std::string::npos)) ||
            (step.kind == 'M' && (step.name.empty() || step.name[0] != '/')))
            return false;
        steps.push_back(std::move(step));
    }
    return true;
}

// A staged set whose writer died during its renames is put in place whole: every made file
// still in the folder goes over its target, unless that target is no longer the file the
// renames began with (then nothing more is done and the folder stays). False when it stays.
bool CompleteRenames(int folder)
{
    const int journal = ::openat(folder, kJournalName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (journal < 0) return true;
    struct stat info{};
    std::string text;
    if (::fstat(journal, &info) == 0 && S_ISREG(info.st_mode)) {
        char bytes[4096];
        for (ssize_t got; text.size() < 1048576 && (got = ::read(journal, bytes, sizeof bytes)) > 0;) text.append(bytes, std::size_t(got));
    }
    ::close(journal);
    std::vector<TStep> steps;
    if (!ParseJournal(text, steps)) return true;  // written before the first rename: nothing began
    const auto unchanged = [](const TStep& step) {
        struct stat now{};
        if (::lstat(step.target.c_str(), &now) != 0) return errno == ENOENT;
        return step.existed && SameFile(now, step.device, step.inode);
    };
    for (const TStep& step : steps) {
        struct stat made{};
        if (step.kind == 'R' && ::fstatat(folder, step.name.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISREG(made.st_mode) || !unchanged(step) || ::renameat(folder, step.name.c_str(), AT_FDCWD, step.target.c_str()) != 0)
                return false;
            SyncFolderOf(step.target);
        } else if (step.kind == 'D') {
            struct stat now{};
            if (::lstat(step.target.c_str(), &now) == 0 && step.existed && SameFile(now, step.device, step.inode)) {
                ::unlink(step.target.c_str());
                SyncFolderOf(step.target);
            }
        }
    }
    return true;
}

// Files moved to other names together whose mover died midway: each one still where it was,
// as it was, goes where it was going, unless something took that name since.
void CompleteMoves(const std::vector<TStep>& steps)
{
    for (const TStep& step : steps) {
        struct stat now{}, there{};
        if (step.kind != 'M' || ::lstat(step.name.c_str(), &now) != 0 || !step.existed || !SameFile(now, step.device, step.inode) ||
            ::lstat(step.target.c_str(), &there) == 0)
            continue;
        if (::rename(step.name.c_str(), step.target.c_str()) == 0) SyncFolderOf(step.target);
    }
}

enum class TLeft { Gone, NotOurs, Live, Removed, Later };

TLeft RemoveIfLeft(const TRecord& record, bool foldersToo);

// Empties a staged folder of a writer that died: its renames are completed first; then go the
// files under the names it handed out and the temporaries made in it that are recorded as ours.
// Anything else stays, and so does the folder.
bool ClearStagedFolder(int folder, const TRecord& record)
{
    if (!CompleteRenames(folder)) return false;
    std::vector<std::string> names = record.staged;
    names.push_back(kJournalName);
    for (const std::string& name : names) {
        struct stat info{};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(folder, name.c_str(), 0);
    }
    const int listed = ::dup(folder);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0) ::close(listed);
        return true;
    }
    std::vector<std::string> inside;
    while (const dirent* item = ::readdir(dir)) inside.emplace_back(item->d_name);
    ::closedir(dir);
    for (const std::string& name : inside) {
        const std::string path = (std::filesystem::path(record.path) / name).string();
        TRecord own;
        if (!HasTemporaryForm(path) || !ReadRecord(path, own)) continue;
        if (RemoveIfLeft(own, true) != TLeft::Live) ForgetTemporary(path);
    }
    return true;
}

// What a record names: removed when it is ours by name, device and inode and its writer is gone
// (a live writer holds it locked). A folder (foldersToo) is emptied of what was staged in it,
// else it is Later.
TLeft RemoveIfLeft(const TRecord& record, bool foldersToo)
{
    if (!record.identified || !HasTemporaryForm(record.path)) return TLeft::NotOurs;
    const std::filesystem::path path(record.path);
    const std::string base = path.filename().string();
    const std::string parentPath = path.parent_path().string();
    const int parent = ::open(parentPath.empty() ? "/" : parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return errno == ENOENT ? TLeft::Gone : TLeft::NotOurs;
    TLeft left = TLeft::NotOurs;
    struct stat info{};
    if (::fstatat(parent, base.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) left = errno == ENOENT ? TLeft::Gone : TLeft::NotOurs;
    else if (SameFile(info, record.device, record.inode) && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        const bool folder = S_ISDIR(info.st_mode);
        const int fd = folder && !foldersToo ? -1
                                             : ::openat(parent, base.c_str(),
                                                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
        struct stat opened{};
        if (folder && !foldersToo) left = TLeft::Later;
        else if (fd >= 0 && ::fstat(fd, &opened) == 0 && SameFile(opened, record.device, record.inode)) {
            left = TLeft::Live;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                if (!folder) left = ::unlinkat(parent, base.c_str(), 0) == 0 ? TLeft::Removed : TLeft::Live;
                else if (ClearStagedFolder(fd, record))
                    left = ::unlinkat(parent, base.c_str(), AT_REMOVEDIR) == 0 ? TLeft::Removed : TLeft::NotOurs;
            }
        }
        if (fd >= 0) ::close(fd);
    }
    ::close(parent);
    return left;
}

// The entry name of a set of moves: by its first file.
std::string MovesEntryName(const std::vector<TStep>& steps) { return EntryName(steps.front().name + "\n" + steps.front().target); }

// A set of moves recorded in entry name of the records folder, completed unless its mover is
// alive (it holds the entry locked). False when it stays.
bool CompleteMovesOf(int records, const std::string& name)
{
    const int entry = ::openat(records, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (entry < 0) return true;
    struct stat info{};
    std::string text;
    bool live = false;
    if (::fstat(entry, &info) == 0 && S_ISREG(info.st_mode)) {
        live = ::flock(entry, LOCK_EX | LOCK_NB) != 0;
        char bytes[4096];
        for (ssize_t got; !live && text.size() < 1048576 && (got = ::read(entry, bytes, sizeof bytes)) > 0;)
            text.append(bytes, std::size_t(got));
    }
    std::vector<TStep> steps;
    if (!live && ParseJournal(text, steps) && !steps.empty() && MovesEntryName(steps) == name) CompleteMoves(steps);
    ::close(entry);
    return !live;
}

// The staged sets whose renames a killed writer began, completed before anything opens their files.
void CompleteLeftReplacements()
{
    const int markers = OpenRecordFolder(kReplacingRecords, false);
    if (markers < 0) return;
    const int listed = ::dup(markers);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    std::vector<std::string> names;
    for (const dirent* item; dir && (item = ::readdir(dir)) != nullptr;)
        if (IsEntryName(item->d_name)) names.emplace_back(item->d_name);
    if (dir) ::closedir(dir);
    else if (listed >= 0) ::close(listed);
    for (const std::string& name : names) {
        const int marker = ::openat(markers, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        char bytes[4200];
        struct stat info{};
        const ssize_t got = marker >= 0 && ::fstat(marker, &info) == 0 && S_ISREG(info.st_mode) ? ::read(marker, bytes, sizeof bytes) : -1;
        if (marker >= 0) ::close(marker);
        const std::string folder = got > 0 ? std::string(bytes, std::size_t(got)) : std::string();
        if (folder.compare(0, sizeof kJournalMark, kJournalMark, sizeof kJournalMark) == 0) {
            if (CompleteMovesOf(markers, name)) ::unlinkat(markers, name.c_str(), 0);
            continue;
        }
        TRecord record;
        TLeft left = TLeft::NotOurs;
        if (!folder.empty() && EntryName(folder) == name && ReadRecord(folder, record)) {
            left = RemoveIfLeft(record, true);
            if (left != TLeft::Live) ForgetTemporary(folder);
        }
        if (left != TLeft::Live) ::unlinkat(markers, name.c_str(), 0);
    }
    ::close(markers);
    DropRecordFolderIfEmpty(kReplacingRecords);
}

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
        if (file.size() != start.size() + kTemporaryRandom || file.compare(0, start.size(), start) != 0 || !ReadRecord(name, record))
            continue;
        if (RemoveIfLeft(record, true) != TLeft::Live) ForgetTemporary(name);
    }
}

// kill leaves either nothing or a file its record names completely.
int MakeFile(const std::string& name, int entry)
{
    const std::string folder = std::filesystem::path(name).parent_path().string();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::flock(fd, LOCK_EX | LOCK_NB);
        CompleteRecord(entry, fd);
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
        const int error = errno;
        ::close(fd);
        errno = error;
        if (error == EEXIST) return -1;
        if (entry >= 0) ::ftruncate(entry, off_t(AbsolutePath(name).size()));  // the unnamed file is gone
    }
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    ::flock(fd, LOCK_EX | LOCK_NB);  // a fresh name: nobody else can hold it
    CompleteRecord(entry, fd);
    return fd;
}

int MakeFolder(const std::string& name, int entry)
{
    if (::mkdir(name.c_str(), 0700) != 0) return -1;
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    ::flock(fd, LOCK_EX | LOCK_NB);
    CompleteRecord(entry, fd);
    return fd;
}


}  // namespace

int CreateTemporaryBeside(const std::string& target, std::string& name, bool folder)
{
    const std::string prefix = TemporaryPrefix(target);
    RemoveStaleTemporaries(prefix);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = prefix + RandomPart();
        struct stat taken{};
        if (::lstat(name.c_str(), &taken) == 0) continue;  // another's: its record stays as it is
        const int entry = RecordTemporary(name);
        const int fd = folder ? MakeFolder(name, entry) : MakeFile(name, entry);
        const int error = errno;
        if (entry >= 0) ::close(entry);  // complete now: the clean-up may read it
        if (fd >= 0) return fd;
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

namespace {

// One clean-up of the records at a time (two programs started together); another's is waited
// for a while, then left to finish the work.
bool LockRecordsForCleanUp(int records, const std::stop_token& stop)
{
    for (int waited = 0; waited < 600; ++waited) {
        if (::flock(records, LOCK_EX | LOCK_NB) == 0) return true;
        if (stop.stop_requested()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Every record of pending/: files first, then folders, which may hold recorded temporaries.
void RemoveRecordedTemporaries(const std::stop_token& stop)
{
    const int records = OpenRecordFolder(kPendingRecords, false);
    if (records < 0) return;
    if (!LockRecordsForCleanUp(records, stop)) {
        ::close(records);
        return;
    }
    const int listed = ::dup(records);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir && listed >= 0) ::close(listed);
    std::vector<std::pair<std::string, TRecord>> folders;
    for (const dirent* item; dir && !stop.stop_requested() && (item = ::readdir(dir)) != nullptr;) {
        if (!IsEntryName(item->d_name)) continue;  // not a record: not ours to judge
        TRecord record;
        const TEntry entry = ReadRecordAt(records, item->d_name, record);
        if (entry == TEntry::Live) continue;
        // A damaged or planted record is dropped; what it names is left alone.
        const TLeft left = entry == TEntry::Bad ? TLeft::NotOurs : RemoveIfLeft(record, false);
        if (left == TLeft::Later) folders.emplace_back(item->d_name, std::move(record));
        else if (left != TLeft::Live) ::unlinkat(records, item->d_name, 0);
    }
    if (dir) ::closedir(dir);
    for (const auto& [name, record] : folders) {
        if (stop.stop_requested()) break;
        if (RemoveIfLeft(record, true) != TLeft::Live) ::unlinkat(records, name.c_str(), 0);
    }
    ::close(records);
    DropRecordFolderIfEmpty(kPendingRecords);
}

}  // namespace

void RemoveLeftTemporaries()
{
    CompleteLeftReplacements();
    RemoveRecordedTemporaries(std::stop_token());
}

TStartCleanUp::TStartCleanUp()
{
    CompleteLeftReplacements();
    walk_ = std::jthread([](std::stop_token stop) { RemoveRecordedTemporaries(stop); });
}

TStartCleanUp::~TStartCleanUp()
{
    walk_.request_stop();
}

void TStartCleanUp::Wait()
{
    if (walk_.joinable()) walk_.join();
}

// ---- the records of sets of files replaced or moved as one

// Before the first rename, the list of them reaches the disk, and a marker in the settings
// folder lets the next start find it among all records.
void BeginRenames(int folder, const std::string& folderPath, const std::string& shown, std::vector<TStep>& steps)
{
    for (TStep& step : steps) {
        struct stat old{};
        step.existed = ::lstat(step.target.c_str(), &old) == 0;
        step.device = old.st_dev;
        step.inode = old.st_ino;
    }
    const int journal = ::openat(folder, kJournalName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int error = journal < 0 ? errno : !WriteAll(journal, JournalText(steps)) ? (errno ? errno : ENOSPC) : ::fsync(journal) != 0 ? errno : 0;
    if (journal >= 0) ::close(journal);
    if (error != 0 || ::fsync(folder) != 0) {
        const int cause = error != 0 ? error : errno;
        ::unlinkat(folder, kJournalName, 0);
        throw EFileWriteError(shown, std::strerror(cause), cause);
    }
    const int markers = OpenRecordFolder(kReplacingRecords, true);
    if (markers < 0) return;  // the clean-up of pending/ finds the set all the same, later
    const int marker = ::openat(markers, EntryName(folderPath).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (marker >= 0 && WriteAll(marker, AbsolutePath(folderPath))) ::fsync(marker);
    if (marker >= 0) ::close(marker);
    ::fsync(markers);
    ::close(markers);
}

void EndRenames(int folder, const std::string& folderPath)
{
    const int markers = OpenRecordFolder(kReplacingRecords, false);
    if (markers >= 0) {
        ::unlinkat(markers, EntryName(folderPath).c_str(), 0);
        ::close(markers);
        DropRecordFolderIfEmpty(kReplacingRecords);
    }
    ::unlinkat(folder, kJournalName, 0);
}

TMovesRecord BeginMoves(const std::vector<TStep>& steps)
{
    // The list reaches the disk before the first move, and stays locked while they are made.
    int records = -1, entry = -1;
    if (steps.size() > 1 && (records = OpenRecordFolder(kReplacingRecords, true)) >= 0) {
        entry = ::openat(records, MovesEntryName(steps).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (entry >= 0 && (::flock(entry, LOCK_EX) != 0 || !WriteAll(entry, JournalText(steps)) || ::fsync(entry) != 0)) {
            ::unlinkat(records, MovesEntryName(steps).c_str(), 0);
            ::close(entry);
            entry = -1;
        }
        if (entry >= 0) ::fsync(records);
    }
    return {records, entry};
}

void EndMoves(TMovesRecord& record, const std::vector<TStep>& steps, bool whole)
{
    if (record.entry >= 0) {
        if (whole) ::unlinkat(record.records, MovesEntryName(steps).c_str(), 0);
        ::close(record.entry);
    }
    if (record.records >= 0) {
        ::close(record.records);
        DropRecordFolderIfEmpty(kReplacingRecords);
    }
    record = {};
}
