#pragma once
// Small routines several windows share: number text with '.' decimals and delimiters (from the
// core, so the statistics windows reach them too), trailing separators, file tests, tracing.
#include <optional>
#include <string>

#include "platform/core/EncloseText.h"
#include "platform/core/NumText.h"
#include "platform/core/SafeFile.h"

// "C:\data" -> "C:\data\"; an empty text stays empty.
std::string AddTrailingBackslash(const std::string& text);

// Whether a file or folder is at path; a path that cannot be examined counts as missing.
bool PathExists(const std::string& path);

// "Data.XLS" -> ".xls": the extension of the file name in lower case, dot included; "" when the
// name has none.
std::string LowerFileExtension(const std::string& fileName);

// A text file the statistics code can trace into. It replaces the file of that name when it is
// closed; until then (and when it is dropped unclosed) an older file stays as it was.
class TTraceSink {
public:
    explicit TTraceSink(const std::string& fileName);  // raises EInOutError when it cannot be made
    TTraceSink(const TTraceSink&) = delete;
    TTraceSink& operator=(const TTraceSink&) = delete;

    void WriteLine(const std::string& line);  // raises EInOutError when the write fails
    void Close();                             // raises EInOutError when the file cannot be put in place
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    std::optional<TPendingFile> file_;
};

// Nothing opens a sink by default; tracing callers test it first.
extern TTraceSink* TraceSink;

// Each writes one line; a nil sink writes nothing.
void TraceLine(TTraceSink* sink, const std::string& text);
void TraceFloat(TTraceSink* sink, const std::string& name, double value);  // through NumberToTextHook
void TraceInt(TTraceSink* sink, const std::string& name, long long value);
