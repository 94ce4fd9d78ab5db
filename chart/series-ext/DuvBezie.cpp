/*
 * Draws a series as a chain of Bezier curves whose control points are the series' own points.
 * DrawAllPoints turns the values into pixels, BezierCurves decides which runs of points form a
 * curve, StepsFor picks how many straight lines stand for it, and BezierLine computes their ends.
 * Hooked points can cut the series into pieces; the line end kept by the series carries the
 * position from one piece to the next. Pointers are drawn after the whole line. The start-up
 * functions at the end register the class under a counter.
 */
#include "chart/series-ext/DuvBezie.h"

#include <algorithm>
#include <cstdint>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvConst.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {
const std::string NumBezierPointsError = "Number of Bezier points should be > 1";
}  // namespace

// Neighbouring curves share a point, so the stride is one less than the size. Points left over at
// the end that cannot fill a curve get none: bsBezier4 with 8 points gives curves from 0 and 3,
// and point 7 stays outside. Too few points give an empty list.
std::vector<TBezierCurve> BezierCurves(TBezierStyle style, int count)
{
    std::vector<TBezierCurve> curves;
    const auto run = [&](int first, int size, int stride) {
        for (; first + size - 1 < count; first += stride) curves.push_back({first, size});
    };
    switch (style) {
    case bsWindows:
        // One quadratic curve opens, cubic ones follow from its end.
        if (2 < count) curves.push_back({0, 3});
        // Starts at 2, the end of the opening curve. With 9 points the curves cover 0 to 2, 2 to 5
        // and 5 to 8.
        run(2, 4, 3);
        break;
    case bsBezier3: run(0, 3, 2); break;
    case bsBezier4: run(0, 4, 3); break;
    }
    return curves;
}

// Returns the points after the start, which the caller's pen already stands on. The last step has
// t = 1 and u = 0, so the line ends exactly on the last control point and the next curve joins
// without a gap. For (0,0), (10,20), (20,0) in 2 steps the result is (10,10), (20,0). Any
// controlCount other than 3 is computed as a cubic and reads four points.
TPointArray BezierLine(const TPoint* p, int controlCount, int steps)
{
    TPointArray line;
    if (steps < 1) return line;
    line.reserve(static_cast<std::size_t>(steps));
    for (int k = 1; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps, u = 1 - t;
        double x, y;
        if (controlCount == 3) {
            x = p[0].X * u * u + 2.0 * p[1].X * t * u + p[2].X * t * t;
            y = p[0].Y * u * u + 2.0 * p[1].Y * t * u + p[2].Y * t * t;
        } else {
            x = p[0].X * u * u * u + 3.0 * p[1].X * t * u * u + 3.0 * p[2].X * t * t * u + p[3].X * t * t * t;
            y = p[0].Y * u * u * u + 3.0 * p[1].Y * t * u * u + 3.0 * p[2].Y * t * t * u + p[3].Y * t * t * t;
        }
        line.push_back({static_cast<int>(Rnd(x)), static_cast<int>(Rnd(y))});
    }
    return line;
}

// ---------------------------------------------------------------- series

TBezierSeries::TBezierSeries(TComponent* owner) : TCustomSeries(owner)
{
    SetDrawsLine(true);
    Pointer().InitVisible(true);
}

void TBezierSeries::DeclareProperties(TPropertyDeclarer<TBezierSeries>& p)
{
    using S = TBezierSeries;
    p.Enum("BezierStyle", &S::BezierStyle, &S::SetBezierStyle).Default(bsWindows);
    p.Object("LinePen", [](const S& s) { return &s.LinePen(); }, &S::SetLinePen);
    p.Integer("NumBezierPoints", &S::NumBezierPoints, &S::SetNumBezierPoints).Default(32);
    p.Object("Pointer", &S::GetPointer, &S::SetPointer);
}

void TBezierSeries::SetBezierStyle(TBezierStyle value)
{
    if (bezierStyle_ == value) return;
    bezierStyle_ = value;
    RequestRepaint();
}

void TBezierSeries::SetNumBezierPoints(int value)
{
    // Throws before anything is stored, so a refused value leaves the old one in force.
    if (value < 2) throw ChartException(NumBezierPointsError);
    ChangeInteger(numBezierPoints_, value);
}

// Uses width plus height of the box around the control points, in pixels, as the number of lines,
// with numBezierPoints_ as the upper limit. A box of 3 by 2 gets 5 lines; one of 20 by 20 would
// get 40 but is held to 32 when that is the limit.
int TBezierSeries::StepsFor(const TPoint* control, int controlCount) const
{
    int left = control[0].X, right = left, top = control[0].Y, bottom = top;
    for (int i = 1; i < controlCount; ++i) {
        left = std::min(left, control[i].X);
        right = std::max(right, control[i].X);
        top = std::min(top, control[i].Y);
        bottom = std::max(bottom, control[i].Y);
    }
    // The first operand is widened, so the whole sum runs in 64 bits and far-off coordinates
    // cannot overflow it.
    const std::int64_t pixels = static_cast<std::int64_t>(right) - left + bottom - top;
    // At least 1 keeps a curve whose points coincide from yielding no end point. The inner max
    // keeps the upper bound from falling below the lower, which std::clamp does not allow.
    return static_cast<int>(std::clamp<std::int64_t>(pixels, 1, std::max(numBezierPoints_, 1)));
}

void TBezierSeries::SetSeriesColor(TColor value)
{
    TCustomSeries::SetSeriesColor(value);
    PenFollowsSeriesColor(LinePen(), value);
}

void TBezierSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    const int count = PointCount();
    // Without points there is nothing to start a curve from.
    if (!chart || count == 0 || !HorizAxisObject() || !VertAxisObject()) return;
    // All points are converted up front, at their own indices, because a curve needs several at
    // once and the pointers use them again.
    TPointArray points(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) points[static_cast<std::size_t>(i)] = {ValueToScreenX(GetXValue(i)), ValueToScreenY(GetYValue(i))};
    TCanvas3D& canvas = chart->Canvas();
    const bool is3D = chart->View3D();
    TDuvBlend* blend = nullptr;
    if (Transparency() > 0) blend = canvas.BeginBlending(canvas.NativeBlending ? TRect{} : chart->ChartRect, Transparency());
    const auto moveTo = [&](const TPoint& p) { is3D ? canvas.MoveTo3D(p.X, p.Y, StartZ) : canvas.MoveTo(p.X, p.Y); };
    const auto lineTo = [&](const TPoint& p) { is3D ? canvas.LineTo3D(p.X, p.Y, StartZ) : canvas.LineTo(p.X, p.Y); };
    // A point a hook takes cuts the curve as it cuts a line: the hook draws it on from where the
    // curve stopped, and the next piece starts where the hook left the line.
    const THookedPoints hooked(this);
    // Forgets the line end of an earlier drawing; -1 tells the first piece that there is nothing
    // to join.
    SetLineEnd(-1, {});
    PointersApart = Pointer().Visible();
    // Lives to the end of the method, so the flag also covers the pointers and is cleared on an
    // exception too.
    const TScopeGuard joinedPointers([this] { PointersApart = false; });
    TPointArray joined;
    // Set once: a hook that draws a point between the pieces leaves the canvas as it found it.
    canvas.AssignPen(LinePen());
    canvas.Brush().SetStyle(bsClear);
    canvas.SetBackMode(TRANSPARENT);
    hooked.DrawPieces(this, 0, count - 1, [&](int from, int to) {
        const int join = LineEndIndex();
        const TPoint* control = &points[static_cast<std::size_t>(from)];
        int controlCount = to - from + 1;
        // The stored line end becomes control point 0 of this piece. With join 4 and a piece from
        // 5 to 7 there are four control points, and indexOf maps 0 to 4, 1 to 5 and 3 to 7.
        if (join != -1) {
            joined.assign(1, LineEnd());
            joined.insert(joined.end(), control, control + controlCount);
            control = joined.data();
            ++controlCount;
        }
        const auto indexOf = [&](int k) { return join == -1 ? from + k : k == 0 ? join : from + k - 1; };
        moveTo(control[0]);
        // Stays 0 when the piece is too short for a curve; the line end is then the piece's first
        // control point, not its last.
        int end = 0;
        for (const TBezierCurve& curve : BezierCurves(bezierStyle_, controlCount)) {
            // A curve takes the colour of the series point it ends on.
            if (ColorEachPoint() && ColorEachLine()) canvas.AssignPenColor(LinePen(), GetPointColor(indexOf(curve.Last())));
            const TPoint* first = control + curve.First;
            for (const TPoint& p : BezierLine(first, curve.Count, StepsFor(first, curve.Count))) lineTo(p);
            end = curve.Last();
        }
        SetLineEnd(indexOf(end), control[end]);
    });
    if (Pointer().Visible())
        hooked.ForEachOwnRun(0, count - 1, [&](int from, int to) {
            for (int i = from; i <= to; ++i)
                if (!IsNullPoint(i) || TreatNulls() != tnDontPaint) {
                    const TPoint& p = points[static_cast<std::size_t>(i)];
                    DrawPointerAt(p.X, p.Y, i, GetPointColor(i));
                }
        });
    if (blend) canvas.EndBlending(blend);
}

void TBezierSeries::SetGalleryLook()
{
    TCustomSeries::SetGalleryLook();
    // Three points make exactly one curve in the bsBezier3 style set below.
    FillSampleValues(3);
    SetColorEachPoint(true);
    Pointer().SetDraw3D(false);
    SetBezierStyle(bsBezier3);
}

// ---------------------------------------------------------------- start-up

namespace {
int bezierStarted = 0;
}  // namespace

void DuvBezieInitialization()
{
    if (bezierStarted++ != 0) return;
    RegisterClassForStreaming(TBezierSeries::StaticClass());
    RegisterSeriesType(&TBezierSeries::StaticClass(), &DuvMsgGalleryBezier, &DuvMsgGalleryExtended, 1);
}

void DuvBezieFinalization()
{
    // Only the stop that brings the count to 0 unregisters. Starts and stops must pair: a stop
    // without a start would leave -1, and the next start would then register nothing.
    if (--bezierStarted != 0) return;
    UnregisterSeriesClasses({&TBezierSeries::StaticClass()});
}
