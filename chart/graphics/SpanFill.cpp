/*
 * Fills a closed polygon of whole-pixel points into 32-bit pixels, scan line by scan line. Fill
 * refuses what it cannot match, lets Narrowed drop clip rectangles the figure does not need, and
 * hands over to Spans. Spans fills a level rectangle directly; other shapes become 16.16 edges
 * sorted by first line, whose crossings are paired into spans. Each span goes through ClipSpan,
 * which finds the line's rectangles with a band cursor, so they must be ordered as Banded tests.
 * The edge lists are members overwritten by each fill, so one object cannot run two fills at once.
 */
#include "chart/graphics/SpanFill.h"

#include <algorithm>
#include <climits>

namespace {

// Whole pixels up to this far from the origin keep every 16.16 value below in int.
constexpr int kMostCoordinate = (1 << 14) - 1;
// Half a pixel in 16.16. Added to an X it makes the later >> 16 round; as a distance in Y it
// reaches from a line's upper border to its centre.
constexpr std::int32_t kHalf = 1 << 15;

// Four corners of a rectangle with level and upright sides, either way round.
bool Upright(const TPoint* p)
{
    const bool levelFirst = p[0].Y == p[1].Y && p[1].X == p[2].X && p[2].Y == p[3].Y && p[3].X == p[0].X;
    const bool uprightFirst = p[0].X == p[1].X && p[1].Y == p[2].Y && p[2].X == p[3].X && p[3].Y == p[0].Y;
    return levelFirst || uprightFirst;
}

}  // namespace

// Comparing each rectangle with the one before is enough, as the order carries down the list.
// Neighbours in a band may touch (Right 4, then Left 5), but a new band must start below the last
// one's Bottom. An empty list passes.
bool TSpanFill::Banded(const TClipRect* rects, int count)
{
    for (int k = 0; k < count; ++k) {
        const TClipRect& r = rects[k];
        if (r.Left > r.Right || r.Top > r.Bottom) return false;
        if (k == 0) continue;
        const TClipRect& before = rects[k - 1];
        const bool sameBand = before.Top == r.Top && before.Bottom == r.Bottom && before.Right < r.Left;
        if (!sameBand && before.Bottom >= r.Top) return false;
    }
    return true;
}

void TSpanFill::TBandCursor::Find(const TTarget& target, int y)
{
    const TClipRect* rects = target.Rects;
    const int count = target.RectCount;
    // The first rectangle not above the line, then the band it starts when it holds the line.
    const TClipRect* found = std::partition_point(rects, rects + count, [y](const TClipRect& r) { return r.Bottom < y; });
    First = End = static_cast<int>(found - rects);
    if (found == rects + count || found->Top > y) {
        Top = First > 0 ? rects[First - 1].Bottom + 1 : INT_MIN;
        Bottom = found == rects + count ? INT_MAX : found->Top - 1;
        return;
    }
    Top = found->Top;
    Bottom = found->Bottom;
    while (End < count && rects[End].Top == found->Top) ++End;
}

TSpanFill::TTarget TSpanFill::Narrowed(const TTarget& target, TClipRect box)
{
    if (!target.Rects) return target;
    box.Left = std::max(box.Left, target.Left), box.Right = std::min(box.Right, target.Right);
    box.Top = std::max(box.Top, target.Top), box.Bottom = std::min(box.Bottom, target.Bottom);
    if (box.Left > box.Right || box.Top > box.Bottom) return target;
    const TClipRect* rects = target.Rects;
    const TClipRect* end = rects + target.RectCount;
    const TClipRect* r = std::partition_point(rects, end, [&box](const TClipRect& c) { return c.Bottom < box.Top; });
    // Band after band, without a gap, each with one rectangle holding the box's columns.
    int next = box.Top;
    while (next <= box.Bottom) {
        if (r == end || r->Top > next) return target;
        const int top = r->Top;
        bool held = false;
        // One rectangle must hold all the columns. Two that touch, 0..4 and 5..9, do not count for
        // a box of 3..6; the target then keeps its rectangles, which costs look-ups but changes no
        // pixel.
        for (; r != end && r->Top == top; ++r) held = held || (r->Left <= box.Left && r->Right >= box.Right);
        if (!held) return target;
        next = r[-1].Bottom + 1;
    }
    TTarget whole = target;
    whole.Rects = nullptr;
    whole.RectCount = 0;
    return whole;
}

bool TSpanFill::Fill(const TTarget& target, const TPoint* points, int count, std::uint32_t pixel)
{
    if (count < 2) return false;
    if (target.Left > target.Right || target.Top > target.Bottom) return true;
    TClipRect box{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (int i = 0; i < count; ++i) {
        const TPoint& p = points[i];
        if (p.Y < -kMostCoordinate || p.Y > kMostCoordinate) return false;
        // An edge beyond a side would be cut by the painter with its own rounding.
        if (p.X < target.Left || p.X > target.Right) return false;
        box.Left = std::min(box.Left, p.X), box.Right = std::max(box.Right, p.X);
        box.Top = std::min(box.Top, p.Y), box.Bottom = std::max(box.Bottom, p.Y);
    }
    return Spans(Narrowed(target, box), points, count, pixel);
}

bool TSpanFill::Spans(const TTarget& target, const TPoint* points, int count, std::uint32_t pixel)
{
    // Right and bottom sides are left out: corners (2,1) and (5,3) fill columns 2..4 of rows 1..2.
    // Points 0 and 2 are opposite corners whichever way round the figure runs.
    if (count == 4 && Upright(points)) {
        // The pixels whose centres lie inside, row by row without stepping edges (a bar's face).
        const int left = std::min(points[0].X, points[2].X), right = std::max(points[0].X, points[2].X);
        const int top = std::max(target.Top, std::min(points[0].Y, points[2].Y));
        const int bottom = std::min(target.Bottom, std::max(points[0].Y, points[2].Y) - 1);
        TBandCursor band;
        for (int y = top; y <= bottom && left < right; ++y) {
            std::uint32_t* row = target.Bits + static_cast<long long>(y) * target.Stride;
            ClipSpan(target, band, y, left, right, [row, pixel](int from, int to) { std::fill(row + from, row + to, pixel); });
        }
        return true;
    }
    edges_.clear();
    for (int i = 0; i < count; ++i) {
        TPoint a = points[i], b = points[i + 1 == count ? 0 : i + 1];
        if (a.Y > b.Y) std::swap(a, b);
        // Scan lines whose centre the edge spans: a.Y .. b.Y - 1.
        const int top = std::max(target.Top, a.Y), bottom = std::min(target.Bottom, b.Y - 1);
        // Drops level edges, whose bottom is a.Y - 1, and edges wholly above or below the clip.
        if (top > bottom) continue;
        const std::int32_t start = kHalf + static_cast<std::int32_t>(a.X) * 65536;
        if (a.X == b.X) {
            edges_.push_back({top, bottom, start, 0});
            continue;
        }
        // The slope truncated, as the painter does, and the crossing at the first line's centre.
        const double slope = static_cast<double>(b.X - a.X) / static_cast<double>(b.Y - a.Y);
        const auto step = static_cast<std::int32_t>(slope * 65536.0);
        // Measured from a.Y, so lines cut off by the clip are skipped in one step. For (0,0) to
        // (3,2) the step is 98304 and x starts at 32768 + 49152 = 81920, pixel 1; the next line
        // gives 180224, pixel 2. The product needs 64 bits.
        const std::int64_t down = static_cast<std::int64_t>(top - a.Y) * 65536 + kHalf;
        const auto x = static_cast<std::int32_t>(start + ((static_cast<std::int64_t>(step) * down) >> 16));
        edges_.push_back({top, bottom, x, step});
    }
    if (edges_.empty()) return true;
    std::sort(edges_.begin(), edges_.end(), [](const TEdge& l, const TEdge& r) { return l.Top < r.Top; });
    active_.clear();
    TBandCursor band;
    std::size_t next = 0;
    int last = edges_.front().Bottom;
    for (const TEdge& e : edges_) last = std::max(last, e.Bottom);
    for (int y = edges_.front().Top; y <= last; ++y) {
        while (next < edges_.size() && edges_[next].Top == y) active_.push_back(static_cast<int>(next++));
        crossings_.clear();
        std::size_t kept = 0;
        for (const int k : active_) {
            TEdge& e = edges_[static_cast<std::size_t>(k)];
            // A finished edge is not copied back, so the list shrinks in place; kept never
            // overtakes the reading position.
            if (e.Bottom < y) continue;
            active_[kept++] = k;
            // Insertion keeps the crossings in order: a scan line meets few edges.
            const int cross = e.X >> 16;
            crossings_.push_back(cross);
            for (std::size_t j = crossings_.size() - 1; j > 0 && crossings_[j - 1] > cross; --j)
                std::swap(crossings_[j - 1], crossings_[j]);
            // X is stepped only after its use, so an edge must be visited on each of its lines,
            // even where the clip leaves nothing to draw.
            e.X += e.Slope;
        }
        active_.resize(kept);
        std::uint32_t* row = target.Bits + static_cast<long long>(y) * target.Stride;
        // Even-odd rule: the polygon is inside from the first crossing to the second, outside up
        // to the third, and so on. Equal crossings give an empty span, which ClipSpan drops.
        for (std::size_t j = 0; j + 1 < crossings_.size(); j += 2)
            ClipSpan(target, band, y, crossings_[j], crossings_[j + 1],
                     [row, pixel](int from, int to) { std::fill(row + from, row + to, pixel); });
    }
    return true;
}
