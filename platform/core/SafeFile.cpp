#include "platform/core/SafeFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/HeldFiles.h"
#include "platform/core/ReplaceRecords.h"
#include "platform/core/TemporaryFiles.h"

namespace {

void (*gReplaceHook)() = nullptr;

void BeforeReplaceStep()
{
    if (gReplaceHook) gReplaceHook();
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

// A new file, locked, under name: made without a name first where the file system can, so that a

}  // namespace

void SetReplaceHook(void (*hook)()) { gReplaceHook = hook; }

int RenameTogether(const std::vector<std::pair<std::string, std::string>>& moves, std::size_t& failed)
{
    std::vector<TStep> steps;
    for (const auto& [from, to] : moves) {
        TStep step{'M', AbsolutePath(from), AbsolutePath(to)};
        struct stat info{};
        step.existed = ::lstat(step.name.c_str(), &info) == 0;
        step.device = info.st_dev;
        step.inode = info.st_ino;
        steps.push_back(std::move(step));
    }
    TMovesRecord record = BeginMoves(steps);
    int error = 0;
    for (failed = 0; failed < steps.size(); ++failed) {
        BeforeReplaceStep();
        if (::rename(steps[failed].name.c_str(), steps[failed].target.c_str()) != 0) {
            error = errno;
            break;
        }
        SyncFolderOf(steps[failed].target);
    }
    // A move that failed takes back the ones before it.
    bool whole = true;
    for (std::size_t i = error != 0 ? failed : 0; i-- > 0;) whole = ::rename(steps[i].target.c_str(), steps[i].name.c_str()) == 0 && whole;
    EndMoves(record, steps, whole);
    return error;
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
    TemporaryGone(temp_);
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
    if (::fsync(fd_) != 0) Fail(std::strerror(errno), errno);
    BeforeReplaceStep();
    if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(std::strerror(errno), errno);
    TemporaryGone(temp_);
    temp_.clear();
    ::close(fd_);
    fd_ = -1;
    // The new file is in place but may not stay there after a power cut.
    if (const int error = SyncFolderOf(target_)) throw EFileWriteError(path_, std::strerror(error), error);
}

void TPendingFile::Fail(const std::string& reason, int errorCode)
{
    if (!temp_.empty()) ::unlink(temp_.c_str());
    TemporaryGone(temp_);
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
    if (!renamesBegun_) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        TemporaryGone(folder_);
    }  // else the folder and its record stay: the next start completes the renames
    ::close(fd_);
}

std::string TStagedFiles::PathOf(const std::string& name) const
{
    if (std::find(staged_.begin(), staged_.end(), name) == staged_.end()) {
        RecordStagedName(folder_, name);
        staged_.push_back(name);
    }
    return (std::filesystem::path(folder_) / name).string();
}

void TStagedFiles::Commit(const std::vector<std::string>& names, const std::vector<std::string>& gone)
{
    std::vector<TStep> steps;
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
        steps.push_back({'R', name, AbsolutePath(target)});
    }
    for (const std::string& name : gone) {
        const std::string target = (std::filesystem::path(target_).parent_path() / name).string();  // a link itself goes
        RefuseHeldFile(target, target);
        steps.push_back({'D', name, AbsolutePath(target)});
    }
    const bool journal = steps.size() > 1;  // one rename is whole by itself
    if (journal) {
        BeginRenames(fd_, folder_, target_, steps);
        renamesBegun_ = true;
    }
    // A folder that fails its sync fails the commit, once the set is in place: files that belong
    // together stay together.
    std::string unsynced;
    int syncError = 0;
    for (const TStep& step : steps) {
        BeforeReplaceStep();
        if (step.kind == 'D') {
            ::unlink(step.target.c_str());  // a former table's memos: a failure keeps them, harmless
        } else if (::rename(PathOf(step.name).c_str(), step.target.c_str()) != 0) {
            const int error = errno;
            if (journal && &step == &steps.front()) {  // nothing was replaced yet
                EndRenames(fd_, folder_);
                renamesBegun_ = false;
            }
            throw EFileWriteError(step.target, std::strerror(error), error);
        }
        if (const int error = SyncFolderOf(step.target); error != 0 && syncError == 0) {
            syncError = error;
            unsynced = step.target;
        }
    }
    if (journal) EndRenames(fd_, folder_);
    renamesBegun_ = false;
    if (syncError != 0) throw EFileWriteError(unsynced, std::strerror(syncError), syncError);
}
