#pragma once
// What a series offers when it places a dragged point itself: series whose points are given by
// angle and radius (the polar and radar series) turn the mouse position into their own values,
// which the drag point tool cannot do through the axes.
#include <string_view>

// The interface's identifier, as charts of other builds name it.
inline constexpr std::string_view SeriesPointDragGuid = "{FE1CD916-A647-4B27-8580-3842E4019919}";

class ISeriesPointDrag {
public:
    virtual ~ISeriesPointDrag() = default;
    // Moves point index to the pixel (x, y): its radius when moveRadius, its angle when moveAngle.
    virtual void DragPoint(int x, int y, bool moveRadius, bool moveAngle, int index) = 0;
};
