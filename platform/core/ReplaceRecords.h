#pragma once
// The temporaries' records as the crash-safe writer (SafeFile) writes them, no one else's: what
// lets the next start complete a set of renames or moves a kill interrupted.
#include <string>
#include <vector>

#include <sys/types.h>

struct TStep {
    char kind = 'R';       // R: the made file over the target; D: the old target goes; M: moved
    std::string name;      // in the staged folder (M: the file moved, absolute)
    std::string target;    // absolute
    bool existed = false;  // the target as it was when the renames began
    dev_t device = 0;
    ino_t inode = 0;
};

// name absolute and without "." or "..", as the records name files.
std::string AbsolutePath(const std::string& name);
// A name a staged folder handed out: what the clean-up may remove from it.
void RecordStagedName(const std::string& folder, const std::string& name);

// Before the first rename of a staged set, the list of them reaches the disk, and a marker in the
// settings folder lets the next start find it among all records; raises EFileWriteError naming
// shown when the list cannot be written.
void BeginRenames(int folder, const std::string& folderPath, const std::string& shown, std::vector<TStep>& steps);
void EndRenames(int folder, const std::string& folderPath);

// The list of a set of moves, on disk and locked while they are made (none for a single move).
struct TMovesRecord {
    int records = -1, entry = -1;
};
TMovesRecord BeginMoves(const std::vector<TStep>& steps);
// whole: every move stands, or every one was taken back; else the record stays for the next start.
void EndMoves(TMovesRecord& record, const std::vector<TStep>& steps, bool whole);
// A rename is on disk only once its folder is: 0 or the error.
int SyncFolderOf(const std::string& path);
