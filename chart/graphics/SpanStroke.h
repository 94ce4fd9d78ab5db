#pragma once
// The one-pixel outline of a filled polygon written straight into 32-bit pixels, for figures
// drawn by the thousand (map shapes) where the painter's set-up of its line stroker per call
// costs more than the few pixels of each edge.
//
// What always holds: the pixels set are exactly those the raster painter sets when it outlines
// the same closed polygon with an opaque, solid, cosmetic pen of one pixel, aliased and
// untransformed: each edge is stepped along its longer axis in the painter's 26.6 and 16.16
// fixed point, and the pixel where two edges meet is written once, added or moved as the
// painter's joins do; pixels outside the clip (its bounds, and its rectangles when it has
// them) are left out one by one, as the painter leaves them. Where that cannot be promised
// (fewer than two points, a point more than one pixel outside the clip's bounds, where the
// painter would cut an edge with its own rounding) nothing is drawn and the call answers false:
// the caller draws through the painter instead.
#include <cstdint>

#include "chart/graphics/DuvTypes.h"
#include "chart/graphics/SpanFill.h"

class TSpanStroke {
public:
    using TTarget = TSpanFill::TTarget;

    // Outlines points[0 .. count), closed, with pixel; false (and nothing drawn) when the painter
    // must draw it.
    bool Outline(const TTarget& target, const TPoint* points, int count, std::uint32_t pixel);

private:
    // Where the edge before ended and which way it ran: the next edge's join depends on it.
    struct TLast {
        int X, Y;
        int Direction;
        bool AxisAligned;
    };
    // Steps one edge from the join with the edge before; without draw it only finds where the
    // edge ends, as the painter does for the closing edge before the first.
    void Edge(TLast& last, int x1, int y1, int x2, int y2, bool draw) const;
    void Put(int x, int y) const;
    // Puts the pixels from .. to - 1 along a row (or a column when upright) at across.
    void Run(bool upright, int across, int from, int to) const;

    // The target of the figure being drawn, without its rectangles when they hold the whole figure.
    TTarget target_;
    mutable TSpanFill::TBandCursor band_;
    std::uint32_t pixel_ = 0;
};
