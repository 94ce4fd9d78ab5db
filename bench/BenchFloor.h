#pragma once
// The floor a benchmark is held to: the bytes its work cannot do without reading and writing,
// against a memory copy that moves as many bytes, timed in the same run (the median of a few
// copies, as the benches take the median of their runs). Printed before the ratio line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace benchfloor {

// Seconds of copying bytes from one warm block into another (both touched first, so that no
// first touch of a page counts).
inline double CopySeconds(std::size_t bytes, int runs = 5)
{
    bytes = std::max<std::size_t>(bytes, 64);
    const std::unique_ptr<char[]> from(new char[bytes]), to(new char[bytes]);
    std::memset(from.get(), 1, bytes);
    std::memset(to.get(), 2, bytes);
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(to.get(), from.get(), bytes);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The copy must not be left out as unused.
        if (to[bytes / 2] != 1) std::printf("the copy did not happen\n");
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// One line "floor of <what>: reads R MB, writes W MB; a memory copy moving as many bytes T ms;
// ours N times the floor". A copy reads and writes the same bytes, so it copies half of both.
inline void Print(const char* what, double readBytes, double writtenBytes, double oursSeconds)
{
    const double floor = CopySeconds(static_cast<std::size_t>((readBytes + writtenBytes) / 2));
    std::printf("floor of %s: reads %.1f MB, writes %.1f MB; a memory copy moving as many bytes %.2f ms; ours %.1f "
                "times the floor\n",
                what, readBytes / 1e6, writtenBytes / 1e6, floor * 1e3, oursSeconds / floor);
}

}  // namespace benchfloor
