#pragma once
// A piece of another stream seen as a stream of its own: positions count from the piece's start
// and reads end at its end, so a reader of one value can take no byte of the next. A growing
// window starts empty where it is made and takes writes; the others refuse them.
#include <cstdint>
#include <string>

#include "platform/core/Streams.h"

class TStreamWindow : public TStream {
public:
    // The size bytes of base from start on; read-only.
    TStreamWindow(TStream& base, std::int64_t start, std::int64_t size);
    // An empty window at start that grows with what is written.
    TStreamWindow(TStream& base, std::int64_t start);
    std::string ClassName() const override { return "TStreamWindow"; }
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() const override { return size_; }
    void SetSize(std::int64_t size) override;
    // Hands the writes held back to the base (a growing window gathers small ones).
    void Flush();

private:
    static constexpr std::size_t kPiece = std::size_t{1} << 16;
    TStream& base_;
    std::int64_t start_;
    std::int64_t size_;
    std::int64_t position_ = 0;
    bool growing_;
    std::string pending_;  // the window's last bytes, not yet in the base
};
