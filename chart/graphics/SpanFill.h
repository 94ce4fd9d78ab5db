#pragma once
// An aliased, solid, even-odd polygon fill of whole-pixel points straight into 32-bit pixels,
// for figures drawn by the thousand (map shapes) where the painter's own set-up per call costs
// more than the pixels.
//
// What always holds: the pixels set are exactly those the raster painter sets for the same
// polygon with an opaque solid brush, no pen, no transform and antialiasing off: a pixel is
// filled when its centre lies inside; crossings are computed in the same 16.16 fixed point,
// stepped scan line by scan line as the painter steps them. A clip of many rectangles (a
// region's) cuts each span as the painter cuts its spans, after the polygon was stepped inside
// the region's bounds. Where that cannot be promised (fewer than two points, points beyond the
// fixed-point range, or an edge that the painter would cut at the left or right side of the
// clip's bounds) nothing is drawn and the call answers false: the caller draws through the
// painter instead.
#include <cstdint>
#include <vector>

#include "chart/graphics/DuvTypes.h"

// Inclusive pixel bounds.
struct TClipRect {
    int Left, Top, Right, Bottom;
};

class TSpanFill {
public:
    struct TTarget {
        std::uint32_t* Bits = nullptr;
        long long Stride = 0;  // in pixels
        // The clip: inclusive pixel bounds, inside the picture.
        int Left = 0, Top = 0, Right = -1, Bottom = -1;
        // When given, only these rectangles within the bounds are drawn on. They are banded as a
        // region keeps them: sorted by top; the rectangles of one band share top and bottom, do
        // not overlap and run left to right; bands do not overlap.
        const TClipRect* Rects = nullptr;
        int RectCount = 0;
    };

    // Whether rects[0 .. count) are banded as above.
    static bool Banded(const TClipRect* rects, int count);

    // The target without its rectangles when they cover every pixel of box within its bounds
    // (the box of a figure), else the target: a figure inside the clip needs no look-up per span.
    static TTarget Narrowed(const TTarget& target, TClipRect box);

    // The rectangles of the band holding scan line y, as [First, End), empty when none holds it.
    // A line in the band (or gap) found last costs two comparisons: spans and strokes stay long in one.
    struct TBandCursor {
        int First = 0, End = 0;
        // The lines for which [First, End) holds: a band's, or a gap's between bands.
        int Top = 1, Bottom = 0;
        void MoveTo(const TTarget& target, int y)
        {
            if (y < Top || y > Bottom) Find(target, y);
        }
        void Find(const TTarget& target, int y);
    };
    // The bounds, then the band's rectangles, cut [from, to) of row y; calls put(from, to) for
    // each piece left.
    template <class Put>
    static void ClipSpan(const TTarget& target, TBandCursor& band, int y, int from, int to, const Put& put)
    {
        if (y < target.Top || y > target.Bottom) return;
        from = from < target.Left ? target.Left : from;
        to = to > target.Right + 1 ? target.Right + 1 : to;
        if (from >= to) return;
        if (!target.Rects) return put(from, to);
        band.MoveTo(target, y);
        for (int k = band.First; k < band.End; ++k) {
            const TClipRect& r = target.Rects[k];
            if (r.Left >= to) break;
            const int a = from > r.Left ? from : r.Left, b = to < r.Right + 1 ? to : r.Right + 1;
            if (a < b) put(a, b);
        }
    }

    // Fills points[0 .. count) closed with pixel; false (and nothing drawn) when the painter
    // must draw it.
    bool Fill(const TTarget& target, const TPoint* points, int count, std::uint32_t pixel);

private:
    // Fill after the checks, with the target narrowed to the figure.
    bool Spans(const TTarget& target, const TPoint* points, int count, std::uint32_t pixel);
    struct TEdge {
        int Top, Bottom;
        std::int32_t X, Slope;  // 16.16: crossing at Top plus half a pixel, step per line
    };
    // Kept from call to call: a fill allocates only when a polygon has more edges than any before.
    std::vector<TEdge> edges_;
    std::vector<int> active_;
    std::vector<int> crossings_;
};
