#pragma once
// An aliased, solid, even-odd polygon fill of whole-pixel points straight into 32-bit pixels,
// for figures drawn by the thousand (map shapes) where the painter's own set-up per call costs
// more than the pixels.
//
// What always holds: the pixels set are exactly those the raster painter sets for the same
// polygon with an opaque solid brush, no pen, no transform and antialiasing off: a pixel is
// filled when its centre lies inside; crossings are computed in the same 16.16 fixed point,
// stepped scan line by scan line as the painter steps them. Where that cannot be promised
// (fewer than two points, points beyond the fixed-point range, or an edge that the painter
// would cut at the left or right side of the clip) nothing is drawn and the call answers false:
// the caller draws through the painter instead.
#include <cstdint>
#include <vector>

#include "chart/graphics/DuvTypes.h"

class TSpanFill {
public:
    struct TTarget {
        std::uint32_t* Bits = nullptr;
        long long Stride = 0;  // in pixels
        // The clip: inclusive pixel bounds, inside the picture.
        int Left = 0, Top = 0, Right = -1, Bottom = -1;
    };

    // Fills points[0 .. count) closed with pixel; false (and nothing drawn) when the painter
    // must draw it.
    bool Fill(const TTarget& target, const TPoint* points, int count, std::uint32_t pixel);

private:
    struct TEdge {
        int Top, Bottom;
        std::int32_t X, Slope;  // 16.16: crossing at Top plus half a pixel, step per line
    };
    // Kept from call to call: a fill allocates only when a polygon has more edges than any before.
    std::vector<TEdge> edges_;
    std::vector<int> active_;
    std::vector<int> crossings_;
};
