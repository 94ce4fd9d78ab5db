#pragma once
// Called at program start: a write past the file size limit then fails with its cause ("File
// too large") like a full disk, instead of the signal ending the program.
void IgnoreFileSizeSignal();
