/*
 * Gives memory and files one stream interface, in which Read and Write may move fewer bytes than
 * asked and ReadBuffer and WriteBuffer turn such a shortfall into an exception. A file opened for
 * reading is read directly. One opened for writing is really the temporary file of a TPendingFile,
 * so nothing reaches the named file before Commit, and a stream destroyed without it leaves that
 * file as it was. The helpers that open and read files accept regular files only.
 */
#include "platform/core/Streams.h"

#include "platform/core/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

void TStream::ReadBuffer(void* buffer, std::int64_t count)
{
    if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count)
{
    if (count != 0 && Write(buffer, count) != count) throw EWriteError(WriteErrorText());
}

// A count of 0 means the whole source from its start; any other count is taken from the source's
// current position. The buffer holds at most 1 MiB, so 2.5 MiB go in pieces of 1, 1 and 0.5 MiB. A
// source that ends early throws, with the earlier pieces already written.
std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count)
{
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 20)));
    for (std::int64_t left = count; left > 0;) {
        std::int64_t chunk = std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size()));
        source.ReadBuffer(buffer.data(), chunk);
        WriteBuffer(buffer.data(), chunk);
        left -= chunk;
    }
    return count;
}

// --- TMemoryStream

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count)
{
    // Seek allows a position past the end, where the difference is negative and must count as
    // nothing available.
    std::int64_t available = std::max<std::int64_t>(0, Size() - position_);
    std::int64_t n = std::clamp<std::int64_t>(count, 0, available);
    if (n > 0) std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0) return 0;
    auto end = static_cast<std::size_t>(position_ + count);
    // Writing past the end fills the gap with zero bytes: 3 bytes written at position 10 of a
    // 4-byte stream make it 13 long, with bytes 4 to 9 zero.
    if (end > data_.size()) data_.resize(end);
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    std::int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : Size();
    position_ = std::max<std::int64_t>(0, base + offset);
    return position_;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, size)));
    position_ = std::min(position_, Size());
}

void TMemoryStream::Clear()
{
    data_.clear();
    position_ = 0;
}

std::string TMemoryStream::TakeBytes()
{
    std::string bytes = std::move(data_);
    // A moved-from string has unspecified content, so it is cleared explicitly and the stream can
    // be used again as an empty one.
    Clear();
    return bytes;
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    source.SetPosition(0);
    data_.resize(static_cast<std::size_t>(source.Size()));
    source.ReadBuffer(data_.data(), Size());
    position_ = 0;
}

void TMemoryStream::SaveToStream(TStream& target) const
{
    // Writes all the bytes whatever position_ is, starting at the target's current position.
    target.WriteBuffer(data_.data(), Size());
}

void TMemoryStream::LoadFromFile(const std::string& path)
{
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& path) const
{
    TFileStream file(path, fmCreate);
    SaveToStream(file);
    // Without this the destructor would discard the temporary file and the old file would stay.
    file.Commit();
}

// --- TFileStream

namespace {

std::string OpenErrorText(const char* what, const std::string& fileName, int error)
{
    return std::string(what) + " file \"" + fileName + "\". " + std::strerror(error);
}

// Whole writes, retried after a short one so that a stop gives its own cause (a full disk, a
// size limit); 0 or the error. A write that moves nothing counts as a full disk.
int WriteAll(int fd, const char* bytes, std::size_t count)
{
    for (std::size_t done = 0; done < count;) {
        const ssize_t n = ::write(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        done += std::size_t(n);
    }
    return 0;
}

// 0 or the error of the side that failed; readError tells which.
int CopyFileContent(int from, int to, bool& readError)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Set on each pass, so that it is false when a later write is what fails.
        readError = n < 0;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (const int error = WriteAll(to, buffer, std::size_t(n))) return error;
    }
}

}  // namespace

// Returns a descriptor the caller must close, or -1 with both reason and errno set. O_NONBLOCK
// keeps the open from waiting on a named pipe that has no writer; it is taken off again once the
// file is known to be regular.
int OpenFileForReading(const std::string& fileName, std::string& reason, bool alsoWriting)
{
    const int fd = ::open(fileName.c_str(), (alsoWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        reason = std::strerror(error);
        errno = error;
        return -1;
    }
    struct stat info {};
    int error = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (error == 0 && S_ISDIR(info.st_mode)) error = EISDIR;
    if (error != 0) {
        reason = std::strerror(error);
    } else if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
        reason = "Not a regular file";
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
        return fd;
    } else {
        error = errno;
        reason = std::strerror(error);
    }
    ::close(fd);
    // Restored last, because the calls made since the failure may have changed errno.
    errno = error;
    return -1;
}

std::string ReadFileWhole(const std::string& fileName, std::uint64_t limit)
{
    std::string reason;
    const int fd = OpenFileForReading(fileName, reason);
    if (fd < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
    // Closes the descriptor before it hands back the exception, so each throw of it leaves nothing
    // open.
    const auto tooLarge = [&] {
        ::close(fd);
        return EReadError("The file \"" + fileName + "\" is larger than " + std::to_string(limit) + " bytes.");
    };
    struct stat info {};
    // Refuses a large file before reading it. The check inside the loop is still needed, since the
    // file can grow meanwhile; with a limit of 100, 100 bytes pass and 101 do not.
    if (::fstat(fd, &info) == 0 && std::uint64_t(info.st_size) > limit) throw tooLarge();
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw EFOpenError(OpenErrorText("Cannot read", fileName, error));
        }
        if (bytes.size() + std::uint64_t(n) > limit) throw tooLarge();
        bytes.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return bytes;
}

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : fileName_(fileName)
{
    // fmCreate is compared as a whole value; for other modes only the low two bits choose the
    // access.
    unsigned access = mode == fmCreate ? fmCreate : (mode & 0x3);
    if (access == fmOpenRead) {
        std::string reason;
        fd_ = OpenFileForReading(fileName, reason);
        if (fd_ < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
        return;
    }
    OpenForWriting(access);
}

// Unless the file is being created, its present content is copied into the temporary file, so that
// changes are made to a full copy. The original is opened first, so a missing file fails before
// any temporary is made.
void TFileStream::OpenForWriting(unsigned access)
{
    int original = -1;
    if (access != fmCreate) {
        std::string reason;
        original = OpenFileForReading(fileName_, reason);
        if (original < 0) throw EFOpenError("Cannot open file \"" + fileName_ + "\". " + reason);
    }
    try {
        pending_.emplace(fileName_);
    } catch (const EFileWriteError& e) {
        if (original >= 0) ::close(original);
        throw EFCreateError(e.Message());
    }
    fd_ = pending_->Descriptor();
    if (original < 0) return;
    bool readError = false;
    // The copy leaves the shared file offset at the end, hence the seek back to 0 once it
    // succeeds.
    const int error = CopyFileContent(original, fd_, readError);
    ::close(original);
    if (error != 0) {
        Discard();
        if (readError) throw EFOpenError(OpenErrorText("Cannot read", fileName_, error));
        throw EWriteError(OpenErrorText("Cannot write", fileName_, error));
    }
    ::lseek(fd_, 0, SEEK_SET);
}

TFileStream::~TFileStream()
{
    // While pending_ is set it owns the descriptor, and closing fd_ here as well would close it
    // twice.
    if (pending_) Discard();
    else if (fd_ >= 0) ::close(fd_);
}

std::string TFileStream::WriteErrorText() const
{
    return writeError_ != 0 ? OpenErrorText("Cannot write", fileName_, writeError_) : TStream::WriteErrorText();
}

// Does nothing for a stream opened for reading or already committed. Success and failure both end
// the stream's use: the descriptor is closed and fd_ is -1, so a failed commit cannot be tried
// again on the same object.
void TFileStream::Commit()
{
    if (!pending_) return;
    try {
        pending_->Commit();
    } catch (const EFileWriteError& e) {
        Discard();
        throw EWriteError("Cannot write file \"" + fileName_ + "\". " + e.Reason);
    }
    pending_.reset();
    fd_ = -1;
}

void TFileStream::Discard()
{
    if (!pending_) return;
    // Destroying the TPendingFile removes the temporary file and closes the descriptor, so fd_
    // must be forgotten too.
    pending_.reset();
    fd_ = -1;
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count)
{
    std::int64_t total = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (total < count) {
        ssize_t n = ::read(fd_, bytes + total, static_cast<std::size_t>(count - total));
        if (n <= 0) break;
        total += n;
    }
    return total;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count)
{
    std::int64_t total = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (total < count) {
        const ssize_t n = ::write(fd_, bytes + total, static_cast<std::size_t>(count - total));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Kept for WriteErrorText, so that the exception from WriteBuffer names the cause;
            // Write itself only returns the short count.
            writeError_ = n < 0 ? errno : ENOSPC;
            break;
        }
        total += n;
    }
    return total;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    off_t result = ::lseek(fd_, offset, whence);
    // A refused seek, such as to -5 from the beginning, leaves the position alone and returns it,
    // whereas TMemoryStream stops at 0.
    return result < 0 ? ::lseek(fd_, 0, SEEK_CUR) : result;
}

std::int64_t TFileStream::Size() const
{
    struct stat info {};
    return ::fstat(fd_, &info) == 0 ? info.st_size : 0;
}

void TFileStream::SetSize(std::int64_t size)
{
    // The file offset does not move, so after a cut it can lie past the new end; TMemoryStream
    // pulls its position back instead.
    if (::ftruncate(fd_, size) != 0) throw EWriteError(OpenErrorText("Cannot write", fileName_, errno));
}
