#pragma once
// Crash-safe file writing: a crash at any moment leaves the old file or the new one, never a
// torn mix. The bytes go to a temporary file beside the target and are synced to disk; Commit
// renames it over the target (writing through a symbolic link and keeping the old file's mode,
// or giving the mode the writer asks for) and syncs the folder; a failed sync fails the write. Until Commit the temporary file is removed when the object goes, so two
// files can be prepared first and then replaced one after the other; one left by a killed writer
// is removed by the next write of that file or at the next program start (TemporaryFiles.h).
//
// No writer writes onto a file the program holds open as a collection's definition, table or
// memo, or as an open table (HeldFiles.h), whatever name it is given: links and other spellings
// reach the same file. What a writer replaces is checked first (WriteTargetOf).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/FileModes.h"
#include "platform/core/FileWriteError.h"

class TPendingFile {
public:
    // An empty temporary file for the target of path (WriteTargetOf), written through Descriptor.
    explicit TPendingFile(const std::string& path, int mode = kTargetMode);
    // One holding bytes, synced.
    TPendingFile(const std::string& path, const std::string& bytes, int mode = kTargetMode);
    ~TPendingFile();
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;
    int Descriptor() const { return fd_; }
    const std::string& Target() const { return target_; }  // the file replaced (where a link leads)
    // Syncs the temporary file, renames it over the target and syncs the folder.
    void Commit();

private:
    [[noreturn]] void Fail(const std::string& reason, int errorCode);
    std::string path_;
    std::string target_;
    std::string temp_;
    int fd_ = -1;  // held open (and locked) until the temporary file is gone or renamed
};

// Writes the whole file at once through a TPendingFile.
void WriteFileSafely(const std::string& path, const std::string& bytes, int mode = kTargetMode);

// The file a writer given path replaces, checked before anything is written: a symbolic link the
// user chose leads to the file it names (through a chain of links). A link to a folder or to
// nothing, a folder, anything but a regular file and a file held open (RefuseHeldFile) are
// refused, and so is a read-only file unless the read-only question says yes. Raises
// EFileWriteError naming path.
std::string WriteTargetOf(const std::string& path);
// Asks the user whether the read-only file named may be replaced; without one such files are
// refused. The user-interface services install it.
using TReadOnlyQuestion = std::function<bool(const std::string& file)>;
void SetReadOnlyQuestion(TReadOnlyQuestion question);

// Renames from to to, which must not exist yet (a file put there meanwhile stays), and syncs the
// folder; raises EFileWriteError naming to.
void RenameWithoutReplacing(const std::string& from, const std::string& to);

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
    // The file the target names: where a link leads.
    const std::string& Target() const { return resolved_; }
    // Syncs the files made under names and renames them over their targets in this order (a
    // name with no file made is skipped), then removes the targets named in gone (files the new
    // set has none of), syncing the folder after each step.
    void Commit(const std::vector<std::string>& names, const std::vector<std::string>& gone = {});

private:
    std::string target_;
    std::string resolved_;  // where target_ leads
    std::string folder_;
    int fd_ = -1;
    mutable std::vector<std::string> staged_;  // names handed out, recorded for the clean-up
    bool renamesBegun_ = false;
};
