#pragma once
// A line series that joins its points with quadratic or cubic Bezier curves, the points serving
// as control points, and shows the pointer at each point.
//
// What always holds: the screen positions of the points are gathered into one array at the start
// of each drawing; the curves and the pointers read that array.
#include "chart/series/Series.h"

QB_ENUM(TBezierStyle, bsWindows, bsBezier3, bsBezier4)

// One curve of a drawing: its control point indexes (three or four) in the point array.
struct TBezierCurve {
    int First = 0;
    int Count = 0;  // 3 quadratic, 4 cubic
    int Last() const { return First + Count - 1; }
    bool operator==(const TBezierCurve&) const = default;
};

// The curves a style draws over count points.
std::vector<TBezierCurve> BezierCurves(TBezierStyle style, int count);

// The line ends of one curve over its control points in steps segments, each coordinate rounded
// to the nearest integer.
TPointArray BezierLine(const TPoint* control, int controlCount, int steps);

class TBezierSeries : public TCustomSeries {
    QB_CLASS(TBezierSeries, TCustomSeries)
public:
    explicit TBezierSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TBezierSeries>& p);

    TBezierStyle BezierStyle() const { return bezierStyle_; }
    void SetBezierStyle(TBezierStyle value);
    int NumBezierPoints() const { return numBezierPoints_; }
    // Raises ChartException below 2; the value stays then.
    void SetNumBezierPoints(int value);
    // The segments a curve over control gets: NumBezierPoints, but no more than one per pixel
    // of the curve's bounding box (a count read from a file may ask for billions).
    int StepsFor(const TPoint* control, int controlCount) const;

    void SetSeriesColor(TColor value) override;
    void DrawAllPoints() override;
    bool DrawsPointByPoint() const override { return false; }
    void SetGalleryLook() override;

private:
    TBezierStyle bezierStyle_ = bsWindows;
    int numBezierPoints_ = 32;
};

void DuvBezieInitialization();
void DuvBezieFinalization();
