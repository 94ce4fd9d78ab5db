#include "chart/graphics/SpanStroke.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace {

// Whole pixels up to this far from the origin keep every 26.6 and 16.16 value below in int.
constexpr int kMostStrokeCoordinate = (1 << 14) - 1;

enum : int { TopToBottom = 1, BottomToTop = 2, LeftToRight = 4, RightToLeft = 8, Vertical = 3, Horizontal = 12 };
enum : int { CapBegin = 1, CapEnd = 2 };

// A 26.6 difference over a 26.6 length as 16.16, truncated as the painter truncates it.
int Step(int along, int length)
{
    return static_cast<int>(static_cast<std::int64_t>(along) * 65536 / length);
}

}  // namespace

void TSpanStroke::Put(int x, int y) const
{
    const TTarget& t = target_;
    if (x < t.Left || x > t.Right || y < t.Top || y > t.Bottom) return;
    if (t.Rects) {
        band_.MoveTo(t, y);
        int k = band_.First;
        while (k < band_.End && t.Rects[k].Right < x) ++k;
        if (k == band_.End || t.Rects[k].Left > x) return;
    }
    t.Bits[static_cast<long long>(y) * t.Stride + x] = pixel_;
}

void TSpanStroke::Run(bool upright, int across, int from, int to) const
{
    const TTarget& t = target_;
    if (upright) {
        if (across < t.Left || across > t.Right) return;
        std::uint32_t* bits = t.Bits + across;
        for (int y = std::max(from, t.Top), last = std::min(to - 1, t.Bottom); y <= last; ++y) bits[y * t.Stride] = pixel_;
        return;
    }
    if (across < t.Top || across > t.Bottom) return;
    std::uint32_t* row = t.Bits + static_cast<long long>(across) * t.Stride;
    const int a = std::max(from, t.Left), b = std::min(to - 1, t.Right);
    if (a <= b) std::fill(row + a, row + b + 1, pixel_);
}

void TSpanStroke::Edge(TLast& last, int x1, int y1, int x2, int y2, bool draw) const
{
    x1 *= 64, y1 *= 64, x2 *= 64, y2 *= 64;
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    // The edge is stepped along its longer axis: u runs along it, v across. Both branches of the
    // painter are one here with the axes named by these references.
    const bool steep = dx < dy;
    if (!steep && !dx) return;
    int& u1 = steep ? y1 : x1;
    int& u2 = steep ? y2 : x2;
    int& v1 = steep ? x1 : y1;
    int& v2 = steep ? x2 : y2;
    int caps = 0;
    int direction = steep ? TopToBottom : LeftToRight;
    const bool swapped = u1 > u2;
    if (swapped) {
        std::swap(u1, u2), std::swap(v1, v2);
        direction = steep ? BottomToTop : RightToLeft;
    }
    const int inc = Step(v2 - v1, u2 - u1);
    int v = v1 * 1024;
    // Running straight back over the edge before, the painter caps the turn.
    if ((last.Direction ^ (steep ? Vertical : Horizontal)) == direction) caps |= swapped ? CapEnd : CapBegin;
    if (caps & CapBegin) u1 -= 32, v -= inc >> 1;
    if (caps & CapEnd) u2 += 32;
    int us = (u1 + 32) >> 6, ue = (u2 + 32) >> 6;
    const int lastU = steep ? last.Y : last.X, lastV = steep ? last.X : last.Y;
    if ((caps & CapBegin) && lastU == us + 1) ++us;
    TLast end = last;
    if (us < ue) {
        v += (((((u1 + 32) & ~63) - u1 + (inc > 0 ? 32 : 0)) * inc) >> 6);
        int firstU = us, firstV = v >> 16;
        int endU = ue - 1, endV = (v + (ue - us - 1) * inc) >> 16;
        if (swapped) std::swap(firstU, endU), std::swap(firstV, endV);
        const bool axisAligned = std::abs(inc) < (1 << 14);
        if (last.X > INT_MIN) {
            if (firstU == lastU && firstV == lastV) {
                // The joint was drawn by the edge before.
                if (swapped)
                    --ue;
                else
                    ++us, v += inc;
            } else if (last.Direction != direction &&
                       ((axisAligned && last.AxisAligned && lastU != firstU && lastV != firstV) ||
                        std::abs(lastU - firstU) > 1 || std::abs(lastV - firstV) > 1)) {
                // A corner pixel would be missing.
                if (swapped)
                    ++ue;
                else
                    --us, v -= inc;
            } else if (last.Direction == direction && std::abs(lastV - firstV) <= 1 && std::abs(lastU - firstU) > 1) {
                v += inc >> 1;
                endV = swapped ? v >> 16 : (v + (ue - us - 1) * inc) >> 16;
            }
        }
        end.Direction = direction;
        end.AxisAligned = axisAligned;
        end.X = steep ? endV : endU;
        end.Y = steep ? endU : endV;
        if (!draw) {
            last = end;
            return;
        }
        // At least one pixel, as the painter's loop tests its end after the first.
        if (!inc && !target_.Rects) {
            // A level or upright edge: one run of pixels cut to the bounds at once.
            Run(steep, v >> 16, us, std::max(ue, us + 1));
            last = end;
            return;
        }
        do {
            if (steep)
                Put(v >> 16, us);
            else
                Put(us, v >> 16);
            v += inc;
        } while (++us < ue);
    }
    last = end;
}

bool TSpanStroke::Outline(const TTarget& target, const TPoint* points, int count, std::uint32_t pixel)
{
    if (count < 2) return false;
    for (int i = 0; i < count; ++i) {
        const TPoint& p = points[i];
        if (std::abs(p.X) > kMostStrokeCoordinate || std::abs(p.Y) > kMostStrokeCoordinate) return false;
        // An edge beyond a side would be cut by the painter with its own rounding.
        if (p.X < target.Left - 1 || p.X > target.Right + 1 || p.Y < target.Top - 1 || p.Y > target.Bottom + 1) return false;
    }
    target_ = target;
    pixel_ = pixel;
    band_ = {};
    if (target.Rects) {
        // A pixel lies at most one step off the figure's points.
        TClipRect box{points[0].X, points[0].Y, points[0].X, points[0].Y};
        for (int i = 1; i < count; ++i) {
            box.Left = std::min(box.Left, points[i].X), box.Right = std::max(box.Right, points[i].X);
            box.Top = std::min(box.Top, points[i].Y), box.Bottom = std::max(box.Bottom, points[i].Y);
        }
        target_ = TSpanFill::Narrowed(target, {box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1});
    }
    TLast last{INT_MIN, INT_MIN, 0, false};
    const TPoint& first = points[0];
    const TPoint& end = points[count - 1];
    // The closing edge ends where the first begins: its last pixel is known before any is drawn.
    const TPoint& beforeClose = end == first && count > 2 ? points[count - 2] : end;
    Edge(last, beforeClose.X, beforeClose.Y, first.X, first.Y, false);
    for (int i = 1; i < count; ++i) Edge(last, points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y, true);
    Edge(last, end.X, end.Y, first.X, first.Y, true);
    return true;
}
