#pragma once
// A figure outline that a canvas hands out (CreatePath) and draws filled and outlined.
#include <Qt>

#include "chart/graphics/DuvTypes.h"

class TDuvCanvas;

// How overlapping figures fill: alternate leaves every second nesting level empty (holes of
// letters), winding fills whatever any figure encloses.
enum class TPathFillRule { Alternate, Winding };

inline Qt::FillRule QtFillRule(TPathFillRule rule)
{
    return rule == TPathFillRule::Alternate ? Qt::OddEvenFill : Qt::WindingFill;
}

class TDuvBasePath {
public:
    virtual ~TDuvBasePath() = default;
    // Arc of the ellipse in the box (x, y, width, height), angles in degrees.
    virtual void AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle) = 0;
    virtual void CloseFigure() = 0;
    virtual void AddPoints(const TPointArray& points, int last, bool closed) = 0;
    // A closed figure of straight edges through all the points, apart from the figures before.
    virtual void AddPolygon(const TPointArray& points) = 0;
    // Alternate unless set.
    virtual void SetFillRule(TPathFillRule rule) = 0;
    virtual void Draw(TDuvCanvas& canvas) = 0;
    virtual void LineTo(float x, float y) = 0;
    virtual void MoveTo(float x, float y) = 0;
};
