/*
 * Path and file name helpers, and the writing behind tracing. TraceFloat and TraceInt turn a value
 * into text and go through TraceLine to TTraceSink::WriteLine, which writes straight to the
 * pending file's descriptor. Close then commits that file, after which the sink takes no more
 * lines.
 */
#include "app/UORUCommon.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "platform/core/NumText.h"
#include "platform/core/SysUtils.h"

namespace {
[[noreturn]] void RaiseWriteError(const std::string& fileName, int error)
{
    throw EInOutError("Cannot write to " + fileName + ": " + std::strerror(error), error);
}
}  // namespace

std::string AddTrailingBackslash(const std::string& text)
{
    if (text.empty() || text.back() == '\\')
        return text;
    return text + '\\';
}

bool PathExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::string LowerFileExtension(const std::string& fileName)
{
    std::string extension = std::filesystem::path(fileName).extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension;
}

TTraceSink* TraceSink = nullptr;

TTraceSink::TTraceSink(const std::string& fileName) : fileName_(fileName) { file_.emplace(fileName); }

void TTraceSink::WriteLine(const std::string& line)
{
    if (!file_) RaiseWriteError(fileName_, EBADF);
    const std::string bytes = line + '\n';
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(file_->Descriptor(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write may take only part of the line, so done advances by n. A result of 0 sets no
        // errno and is reported as a full disk.
        if (n <= 0) RaiseWriteError(fileName_, n < 0 ? errno : ENOSPC);
        done += std::size_t(n);
    }
}

void TTraceSink::Close()
{
    if (!file_) return;
    // If Commit raises, file_ stays set; after success it is emptied, so a second Close does
    // nothing.
    file_->Commit();
    file_.reset();
}

void TraceLine(TTraceSink* sink, const std::string& text)
{
    if (sink)
        sink->WriteLine(text);
}

void TraceFloat(TTraceSink* sink, const std::string& name, double value)
{
    TraceLine(sink, name + ' ' + NumberToTextHook(value));
}

void TraceInt(TTraceSink* sink, const std::string& name, long long value)
{
    TraceLine(sink, name + ' ' + IntToStr(value));
}
