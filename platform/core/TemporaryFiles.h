#pragma once
// Every temporary file or folder the program makes comes from CreateTemporaryBeside: a fresh name
// in the target's folder, created exclusively without following a link and recorded as ours by
// name, device and inode, so no file the program did not make is ever truncated, removed or
// renamed. One left by a killed writer is removed by the next write of that file or at the next
// program start.
#include <string>
#include <thread>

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
