#pragma once
// The files the program holds open as a collection's definition, table or memo, or as an open
// table, counted by device and inode: no writer writes onto one, whatever name it is given (links
// and other spellings reach the same file). A collection's files are held through THeldFile
// (platform/db/CollectionFiles.h).
#include <string>

// The file a hold counts.
struct THeldFileKey {
    unsigned long long device = 0, inode = 0;
};

// Counts the file at path as held open as role ("data definition file", "data table", "memo
// file") of an open collection, or, with collection false, as a table open in the program (role
// "table", "memo file"); sets key. False when there is no such file: nothing is held.
bool HoldFile(const std::string& path, const std::string& role, bool collection, THeldFileKey& key);
// Ends one hold that HoldFile counted.
void ReleaseHeldFile(const THeldFileKey& key, bool collection);
// Raises EFileWriteError naming shownName when the file at path is held open.
void RefuseHeldFile(const std::string& path, const std::string& shownName);
