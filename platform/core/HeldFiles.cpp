/*
 * Keeps a process-wide count of open files by device and inode, so that a writer can be stopped
 * before it overwrites one. HoldFile adds a hold and hands back a key, ReleaseHeldFile takes that
 * key to end it, and RefuseHeldFile looks the path up afresh and throws when a hold remains. One
 * mutex guards the shared map.
 */
#include "platform/core/HeldFiles.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

#include <sys/stat.h>

#include "platform/core/FileWriteError.h"

namespace {

// The files held open as a collection's, by device and inode, with their role and holders.
struct THold {
    std::string role;       // a collection's role, while a collection holds it
    std::string tableRole;  // its role as an open table
    int holders = 0, tableHolders = 0;
};
std::mutex gHeldMutex;
std::map<std::pair<unsigned long long, unsigned long long>, THold> gHeld;

}  // namespace

bool HoldFile(const std::string& path, const std::string& role, bool collection, THeldFileKey& key)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return false;
    key = {info.st_dev, info.st_ino};
    std::lock_guard<std::mutex> guard(gHeldMutex);
    THold& hold = gHeld[{key.device, key.inode}];
    // The first holder of its kind sets the role; later ones just raise the count and leave the
    // text as it is.
    if ((collection ? hold.holders++ : hold.tableHolders++) == 0) (collection ? hold.role : hold.tableRole) = role;
    return true;
}

void ReleaseHeldFile(const THeldFileKey& key, bool collection)
{
    std::lock_guard<std::mutex> guard(gHeldMutex);
    const auto found = gHeld.find({key.device, key.inode});
    if (found == gHeld.end()) return;
    THold& hold = found->second;
    // The role is cleared with the last collection hold, as RefuseHeldFile takes an empty role to
    // mean that just tables hold the file.
    if (collection && --hold.holders == 0) hold.role.clear();
    if (!collection) --hold.tableHolders;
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
        // Copied so that the message is built and thrown after the lock is gone.
        hold = found->second;
    }
    if (!hold.role.empty())
        throw EFileWriteError(shownName, "It is the " + hold.role + " of the collection open in this program; it is not written "
                                         "over while the collection is open.", EBUSY);
    throw EFileWriteError(shownName, "It is the " + hold.tableRole + " of a table open in this program; it is not written over "
                                     "while the table is open.", EBUSY);
}
