#pragma once
// The permissions of a file written anew.
#include <string>

// The mode a new file gets: kTargetMode keeps the replaced file's (or what the umask allows).
inline constexpr int kTargetMode = -1;

// The permissions the file replacing target gets: mode, or with kTargetMode the old file's or what
// the umask allows. 0 or the error.
int GiveTargetMode(int fd, const std::string& target, int mode = kTargetMode);
