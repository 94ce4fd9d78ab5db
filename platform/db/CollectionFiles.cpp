#include "platform/db/CollectionFiles.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Streams.h"

// ---- files held open as a collection's

THeldFile::THeldFile(const std::string& path, const std::string& role, bool collection) : collection_(collection)
{
    held_ = HoldFile(path, role, collection, key_);
}

THeldFile::~THeldFile()
{
    if (held_) ReleaseHeldFile(key_, collection_);
}

// The program's writer locks, one per table file (by device and inode): an open-file-description
// lock taken through a duplicate of the first writer's descriptor. The duplicate shares that
// handle's description and keeps it (and the lock) alive when the handle closes, where a
// classic per-process lock would go with any close. The program's other handles have
// descriptions of their own, which the lock would refuse: they count as users here instead of
// asking the system.
namespace {

struct TWriterLock {
    int fd = -1;
    int users = 0;
};
std::mutex gWriterLocksMutex;
std::map<std::pair<dev_t, ino_t>, TWriterLock> gWriterLocks;

}  // namespace

TLockTaken TakeWriterLock(int tableFd, std::string& reason)
{
    struct stat info {};
    if (::fstat(tableFd, &info) != 0) {
        reason = std::strerror(errno);
        return TLockTaken::Unsupported;
    }
    const auto key = std::make_pair(info.st_dev, info.st_ino);
    // Held until the lock is in the map: a second thread of this program must find it there,
    // not ask the system and be refused as if another program wrote the table.
    std::lock_guard<std::mutex> guard(gWriterLocksMutex);
    const auto held = gWriterLocks.find(key);
    if (held != gWriterLocks.end()) {
        ++held->second.users;
        return TLockTaken::Shared;
    }
    const int fd = ::fcntl(tableFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        reason = std::strerror(errno);
        return TLockTaken::Unsupported;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int rc = 0;
    while ((rc = ::fcntl(fd, F_OFD_SETLK, &lock)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EAGAIN || error == EACCES) return TLockTaken::Busy;
        // A file system without locks (some network shares): no writer here could tell another.
        reason = std::strerror(error);
        return TLockTaken::Unsupported;
    }
    gWriterLocks[key] = {fd, 1};
    return TLockTaken::First;
}

std::string NoLockText(const std::string& reason)
{
    return "it cannot be locked against other programs' writes (" + reason + "), so nothing is written to it";
}

void ReleaseWriterLock(int tableFd)
{
    struct stat info {};
    if (::fstat(tableFd, &info) != 0) return;
    std::lock_guard<std::mutex> guard(gWriterLocksMutex);
    const auto held = gWriterLocks.find(std::make_pair(info.st_dev, info.st_ino));
    if (held == gWriterLocks.end() || --held->second.users > 0) return;
    // Let go of the lock itself before the entry goes: the last handle's own descriptor shares
    // it and may close later, when a thread of this program may already ask the system again.
    struct flock unlock {};
    unlock.l_type = F_UNLCK;
    unlock.l_whence = SEEK_SET;
    while (::fcntl(held->second.fd, F_OFD_SETLK, &unlock) != 0 && errno == EINTR) {
    }
    ::close(held->second.fd);
    gWriterLocks.erase(held);
}

TTableWriterLock::TTableWriterLock(const std::string& path) : path_(path)
{
    std::string reason;
    fd_ = OpenFileForReading(path, reason, true);
    if (fd_ < 0) {
        const int error = errno;
        if (error == ENOENT) return;  // nothing to hold yet
        // Not writable here: nothing of it can be written, but the one who writes it must be told.
        const int readFd = OpenFileForReading(path, reason, false);
        if (readFd < 0) return;
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        const bool busy = ::fcntl(readFd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        ::close(readFd);
        if (busy) throw ETableInUse("The table " + path + " is in use by another program; it can be changed here when that program has closed it.");
        return;
    }
    const TLockTaken taken = TakeWriterLock(fd_, reason);
    locked_ = taken == TLockTaken::Shared || taken == TLockTaken::First;
    if (locked_) return;
    ::close(fd_);
    fd_ = -1;
    if (taken == TLockTaken::Busy)
        throw ETableInUse("The table " + path + " is in use by another program; it can be changed here when that program has closed it.");
    DatabaseError("The table " + path + ": " + NoLockText(reason) + ".");
}

TTableWriterLock::~TTableWriterLock()
{
    if (locked_) ReleaseWriterLock(fd_);
    if (fd_ >= 0) ::close(fd_);
}
