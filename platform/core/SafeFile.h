#pragma once
// Crash-safe file writing: a crash at any moment leaves the old file or the new one, never a
// torn mix. The bytes go to a temporary file beside the target and are synced to disk; Commit
// renames it over the target (writing through a symbolic link and keeping the old file's mode)
// and syncs the folder. Until Commit the temporary file is removed when the object goes, so two
// files can be prepared first and then replaced one after the other; one left by a killed writer
// is removed by the next write of that file or at the next program start.
//
// Every temporary file or folder the program makes comes from CreateTemporaryBeside: a fresh name
// in the target's folder, created exclusively without following a link and recorded as ours by
// name, device and inode, so no file the program did not make is ever truncated, removed or
// renamed.
//
// No writer writes onto a file the program holds open as a collection's definition, table or
// memo (THeldFile), whatever name it is given: links and other spellings reach the same file.
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/SysUtils.h"

// Failure of a safe write; Reason is the cause alone ("No space left on device", "disk full").
class EFileWriteError : public EInOutError {
public:
    EFileWriteError(const std::string& path, const std::string& reason, int errorCode);
    std::string Reason;
};

class TPendingFile {
public:
    TPendingFile(const std::string& path, const std::string& bytes);
    ~TPendingFile();
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;
    void Commit();

private:
    [[noreturn]] void Fail(const std::string& reason, int errorCode);
    std::string path_;
    std::string target_;
    std::string temp_;
    int fd_ = -1;  // held open (and locked) until the temporary file is gone or renamed
};

// Writes the whole file at once through a TPendingFile.
void WriteFileSafely(const std::string& path, const std::string& bytes);

// A new temporary file (or, with folder, a folder) "<target>.tmp-XXXXXX" beside the target (the
// target's name cut short when the whole would pass the folder's name limit), locked while its
// writer lives, a file open for reading and writing; answers its descriptor and sets name, or -1
// with errno set. It is recorded as ours until TemporaryGone (a file is named only once its
// record is complete, where the file system allows); temporaries of that target left by a
// writer that died are removed first.
int CreateTemporaryBeside(const std::string& target, std::string& name, bool folder = false);
// Called once the temporary named name is renamed or removed.
void TemporaryGone(const std::string& name);
// Removes the temporaries that writers which died left anywhere, after completing the staged
// sets whose renames they began. Only what the records name by name, device and inode, with a
// temporary's name, is removed; the records are never read through a link.
void RemoveLeftTemporaries();

// At program start: completes the staged sets killed during their renames at once (before any
// file is opened), then removes the other left temporaries in the background, so that any
// number of them does not hold the start. Its end stops that walk between two records.
class TStartCleanUp {
public:
    TStartCleanUp();
    ~TStartCleanUp();
    TStartCleanUp(const TStartCleanUp&) = delete;
    TStartCleanUp& operator=(const TStartCleanUp&) = delete;
    void Wait();  // until the walk is done

private:
    std::jthread walk_;
};

// Moves files that belong together (a table and its memo) to other names as one: the list of
// moves reaches the settings folder first, and a set a kill interrupted is completed by the next
// start. Answers 0, or the cause of the move numbered failed, which stops the set: the moves
// before it are taken back.
int RenameTogether(const std::vector<std::pair<std::string, std::string>>& moves, std::size_t& failed);

// For tests: called before every rename or removal by which a writer replaces a file, so that a
// test can end the process there as a crash would.
void SetReplaceHook(void (*hook)());

// New files made under their own names in a temporary folder beside their targets, then moved
// over them by Commit; without Commit the folder goes with everything in it, and the targets
// stay as they were. Files that belong together are replaced as one: before the first of two or
// more renames the list of them is written into the folder, and a set whose writer dies midway
// is completed by the next start (or the next write of its target).
class TStagedFiles {
public:
    // target: a file of the folder the new files go to; raises EFileWriteError naming it.
    explicit TStagedFiles(const std::string& target);
    ~TStagedFiles();
    TStagedFiles(const TStagedFiles&) = delete;
    TStagedFiles& operator=(const TStagedFiles&) = delete;
    // Where the file that is to replace <target's folder>/name is made.
    std::string PathOf(const std::string& name) const;
    // Syncs the files made under names and renames them over their targets in this order (a
    // name with no file made is skipped), then removes the targets named in gone (files the new
    // set has none of), syncing the folder after each step.
    void Commit(const std::vector<std::string>& names, const std::vector<std::string>& gone = {});

private:
    std::string target_;
    std::string targetFolder_;
    std::string folder_;
    int fd_ = -1;
    mutable std::vector<std::string> staged_;  // names handed out, recorded for the clean-up
    bool renamesBegun_ = false;
};

// While it lives, the file at path (by device and inode) counts as one the program holds open as
// role ("data definition file", "data table", "memo file") of an open collection.
class THeldFile {
public:
    THeldFile(const std::string& path, const std::string& role);
    ~THeldFile();
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

private:
    bool held_ = false;
    unsigned long long device_ = 0, inode_ = 0;
};
// Raises EFileWriteError naming shownName when the file at path is held open as a collection's.
void RefuseHeldFile(const std::string& path, const std::string& shownName);

// The folder of the settings files (and of the program's other own records, the temporaries' among them).
std::string SettingsFolder();

// The permissions the file replacing target gets: the old file's, or what the umask allows.
void GiveTargetMode(int fd, const std::string& target);

// Called at program start: a write past the file size limit then fails with its cause ("File
// too large") like a full disk, instead of the signal ending the program.
void IgnoreFileSizeSignal();
