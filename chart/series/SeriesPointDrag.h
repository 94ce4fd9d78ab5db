#pragma once
// A series whose points are moved by pixel through its own geometry (angle and radius round a
// circle) rather than by X and Y values. The drag point tool asks its series for this face with
// dynamic_cast and, when found, hands it the mouse position instead of changing values itself.

// The identity of the face in stored tool settings and type tests of outside callers.
inline constexpr const char* kSeriesPointDragGuid = "{FE1CD916-A647-4B27-8580-3842E4019919}";

class ISeriesPointDrag {
public:
    virtual ~ISeriesPointDrag() = default;
    // Moves point index to the pixel (x, y): its radius, its angle or both.
    virtual void DragPoint(int x, int y, bool moveRadius, bool moveAngle, int index) = 0;
};
