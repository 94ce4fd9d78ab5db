#pragma once
// A collection's files as the program holds them: open, so that no writer replaces them
// (THeldFile), and locked against other programs' writes while they are replaced, moved or
// removed as a whole (TTableWriterLock). The writer locks on table files that every handle of
// the program shares are kept here too; TDbfFile takes them for each table it writes.
#include <string>

#include "platform/core/HeldFiles.h"
#include "platform/db/DbError.h"

// While it lives, the file at path (by device and inode) counts as one the program holds open as
// role ("data definition file", "data table", "memo file") of an open collection, or, with
// collection false, as a table open in the program (role "table", "memo file").
class THeldFile {
public:
    THeldFile(const std::string& path, const std::string& role, bool collection = true);
    ~THeldFile();
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

private:
    bool held_ = false;
    bool collection_ = true;
    THeldFileKey key_;
};

// Raised where another program writes the table.
class ETableInUse : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The program's writer lock on a table file, held while this lives, for what replaces, moves or
// removes a collection's files as a whole. Raises ETableInUse while another program writes the
// table and EDatabaseError naming the reason when no lock can be taken there. A missing file
// holds nothing.
class TTableWriterLock {
public:
    explicit TTableWriterLock(const std::string& path);
    ~TTableWriterLock();
    TTableWriterLock(const TTableWriterLock&) = delete;
    TTableWriterLock& operator=(const TTableWriterLock&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    bool locked_ = false;
};

// How taking the program's writer lock on an open table file went: shared with a handle of this
// program that holds it, taken first, refused because another program writes the file, or not
// to be had on that file system.
enum class TLockTaken { Shared, First, Busy, Unsupported };
// reason: the system's word when the lock could not be taken for another cause than a writer.
TLockTaken TakeWriterLock(int tableFd, std::string& reason);
// Gives back one Shared or First lock of the file.
void ReleaseWriterLock(int tableFd);
// Why nothing is written to a table without the lock.
std::string NoLockText(const std::string& reason);
