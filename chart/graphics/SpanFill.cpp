#include "chart/graphics/SpanFill.h"

#include <algorithm>

namespace {

// Whole pixels up to this far from the origin keep every 16.16 value below in int.
constexpr int kMostCoordinate = (1 << 14) - 1;
constexpr std::int32_t kHalf = 1 << 15;

}  // namespace

bool TSpanFill::Fill(const TTarget& target, const TPoint* points, int count, std::uint32_t pixel)
{
    if (count < 2) return false;
    if (target.Left > target.Right || target.Top > target.Bottom) return true;
    for (int i = 0; i < count; ++i) {
        const TPoint& p = points[i];
        if (p.Y < -kMostCoordinate || p.Y > kMostCoordinate) return false;
        // An edge beyond a side would be cut by the painter with its own rounding.
        if (p.X < target.Left || p.X > target.Right) return false;
    }
    edges_.clear();
    for (int i = 0; i < count; ++i) {
        TPoint a = points[i], b = points[i + 1 == count ? 0 : i + 1];
        if (a.Y > b.Y) std::swap(a, b);
        // Scan lines whose centre the edge spans: a.Y .. b.Y - 1.
        const int top = std::max(target.Top, a.Y), bottom = std::min(target.Bottom, b.Y - 1);
        if (top > bottom) continue;
        const std::int32_t start = kHalf + static_cast<std::int32_t>(a.X) * 65536;
        if (a.X == b.X) {
            edges_.push_back({top, bottom, start, 0});
            continue;
        }
        // The slope truncated, as the painter does, and the crossing at the first line's centre.
        const double slope = static_cast<double>(b.X - a.X) / static_cast<double>(b.Y - a.Y);
        const auto step = static_cast<std::int32_t>(slope * 65536.0);
        const std::int64_t down = static_cast<std::int64_t>(top - a.Y) * 65536 + kHalf;
        const auto x = static_cast<std::int32_t>(start + ((static_cast<std::int64_t>(step) * down) >> 16));
        edges_.push_back({top, bottom, x, step});
    }
    if (edges_.empty()) return true;
    std::sort(edges_.begin(), edges_.end(), [](const TEdge& l, const TEdge& r) { return l.Top < r.Top; });
    active_.clear();
    std::size_t next = 0;
    int last = edges_.front().Bottom;
    for (const TEdge& e : edges_) last = std::max(last, e.Bottom);
    for (int y = edges_.front().Top; y <= last; ++y) {
        while (next < edges_.size() && edges_[next].Top == y) active_.push_back(static_cast<int>(next++));
        crossings_.clear();
        std::size_t kept = 0;
        for (const int k : active_) {
            TEdge& e = edges_[static_cast<std::size_t>(k)];
            if (e.Bottom < y) continue;
            active_[kept++] = k;
            // Insertion keeps the crossings in order: a scan line meets few edges.
            const int cross = e.X >> 16;
            crossings_.push_back(cross);
            for (std::size_t j = crossings_.size() - 1; j > 0 && crossings_[j - 1] > cross; --j)
                std::swap(crossings_[j - 1], crossings_[j]);
            e.X += e.Slope;
        }
        active_.resize(kept);
        std::uint32_t* row = target.Bits + static_cast<long long>(y) * target.Stride;
        for (std::size_t j = 0; j + 1 < crossings_.size(); j += 2) {
            const int from = std::max(crossings_[j], target.Left), to = std::min(crossings_[j + 1], target.Right + 1);
            if (from < to) std::fill(row + from, row + to, pixel);
        }
    }
    return true;
}
