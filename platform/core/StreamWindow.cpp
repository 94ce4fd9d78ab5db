/*
 * Maps a range of a base stream to positions counted from zero, moving the base before each
 * transfer because its own position may have changed in between. Small appends to a growing window
 * collect in pending_ and reach the base only through Flush. Reads, resizes and direct writes call
 * it first; after the last small write the user of the window must call it.
 */
#include "platform/core/StreamWindow.h"

#include <algorithm>

TStreamWindow::TStreamWindow(TStream& base, std::int64_t start, std::int64_t size)
    : base_(base), start_(start), size_(std::max<std::int64_t>(size, 0)), growing_(false)
{
}

TStreamWindow::TStreamWindow(TStream& base, std::int64_t start) : base_(base), start_(start), size_(0), growing_(true) {}

std::int64_t TStreamWindow::Read(void* buffer, std::int64_t count)
{
    Flush();
    // With size 10 and position 8 a request for 5 gives 2; a position past the end gives 0.
    const std::int64_t n = std::clamp<std::int64_t>(count, 0, std::max<std::int64_t>(0, size_ - position_));
    if (n == 0) return 0;
    base_.SetPosition(start_ + position_);
    const std::int64_t got = base_.Read(buffer, n);
    position_ += std::max<std::int64_t>(got, 0);
    return got;
}

std::int64_t TStreamWindow::Write(const void* buffer, std::int64_t count)
{
    if (!growing_ || count <= 0) return 0;
    // Small writes at the end are gathered: a file would otherwise take a call for each.
    if (position_ == size_ && pending_.size() + static_cast<std::size_t>(count) <= kPiece) {
        pending_.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
        position_ += count;
        size_ = position_;
        return count;
    }
    Flush();
    base_.SetPosition(start_ + position_);
    const std::int64_t put = base_.Write(buffer, count);
    position_ += std::max<std::int64_t>(put, 0);
    size_ = std::max(size_, position_);
    return put;
}

std::int64_t TStreamWindow::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const std::int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : size_;
    position_ = std::max<std::int64_t>(0, base + offset);
    return position_;
}

void TStreamWindow::SetSize(std::int64_t size)
{
    if (!growing_) throw EWriteError("Stream write error");
    Flush();
    size_ = std::max<std::int64_t>(size, 0);
    base_.SetSize(start_ + size_);
    position_ = std::min(position_, size_);
}

void TStreamWindow::Flush()
{
    if (pending_.empty()) return;
    // The held bytes are the window's tail: start 100, size 30 and 10 bytes held put them at base
    // position 120, so SetSize must flush before it changes size_.
    base_.SetPosition(start_ + size_ - static_cast<std::int64_t>(pending_.size()));
    base_.WriteBuffer(pending_.data(), static_cast<std::int64_t>(pending_.size()));
    pending_.clear();
}
