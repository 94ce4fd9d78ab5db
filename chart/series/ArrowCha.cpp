/*
 * Implements a point series whose points each carry a second position, so that every point is
 * drawn as an arrow. The start uses the ordinary X and Y lists and the end uses two extra lists,
 * which AddArrow fills along with the point. Drawing and hit testing share the same path:
 * ArrowEnds turns both positions into pixels, ClipToScreenRange cuts them to the range the canvas
 * is given, and the arrow outline is worked out from the result. The axis limits take in both
 * ends.
 */
#include "chart/series/ArrowCha.h"

#include <algorithm>
#include <cmath>

#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/PropertyCopy.h"

namespace {
// An arrow answers clicks this close to its shaft or head sides in flat charts.
constexpr int kArrowClickTolerance = 3;

// A random draw's range from a span of values, within the generator's integer range.
int SampleSpan(double span)
{
    // The negated test also catches NaN, for which every comparison is false. NaN and huge
    // negative spans give 0, and a huge positive span gives 2147483647, so the cast below never
    // sees a value it cannot hold.
    if (!(std::fabs(span) < 2147483647.0)) return span > 0 ? 2147483647 : 0;
    return static_cast<int>(Rnd(span));
}

// Moves the ends of a-b that lie beyond the screen coordinate range onto its edge, along the
// segment; false when the segment misses the range.
bool ClipToScreenRange(TPoint& a, TPoint& b)
{
    if (SeriesPixelOnScreen(a.X, a.Y) && SeriesPixelOnScreen(b.X, b.Y)) return true;
    // The differences are taken in double because subtracting two far-apart ints could overflow.
    const double ax = a.X, ay = a.Y, dx = double(b.X) - ax, dy = double(b.Y) - ay;
    double t0 = 0, t1 = 1;
    // Keeps the part where p * t <= q.
    auto keep = [&](double p, double q) {
        // A zero p means the segment runs parallel to this edge, so it is wholly inside or wholly
        // outside. A negative p moves the entry point t0 up and a positive one moves the exit t1
        // down; once t0 passes t1 nothing is left. With F for kSeriesFarPixel, a segment from (0,
        // 0) to (2F, 0) gets t1 = F / 2F = 0.5 and ends at (F, 0).
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!keep(-dx, ax + kSeriesFarPixel) || !keep(dx, kSeriesFarPixel - ax) || !keep(-dy, ay + kSeriesFarPixel) ||
        !keep(dy, kSeriesFarPixel - ay))
        return false;
    auto at = [&](double t) { return TPoint{static_cast<int>(std::lround(ax + t * dx)), static_cast<int>(std::lround(ay + t * dy))}; };
    const TPoint from = at(t0), to = at(t1);
    a = from;
    b = to;
    return true;
}
}  // namespace

bool PointNearSegment(const TPoint& p, const TPoint& a, const TPoint& b, int tolerance)
{
    const double px = p.X, py = p.Y, ax = a.X, ay = a.Y, dx = double(b.X) - ax, dy = double(b.Y) - ay;
    const double length2 = dx * dx + dy * dy;
    // Clamping t keeps the nearest point between the ends, and a segment of zero length is
    // measured as the point a. For a = (0, 0), b = (10, 0) and tolerance 3, the pixel (4, 3) has t
    // = 0.4 and distance 3, a hit within 3.5; (13, 2) is measured from b, about 3.6 away, and
    // misses.
    const double t = length2 == 0 ? 0 : std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy)) <= tolerance + 0.5;
}

TArrowSeries::TArrowSeries(TComponent* owner)
    : TPointSeries(owner),
      endXValues_(new TChartValueList(this, DuvMsgValuesArrowEndX)),
      endYValues_(new TChartValueList(this, DuvMsgValuesArrowEndY))
{
    XValues()->SetDateTimeDefault(true);
    endXValues_->SetDateTimeDefault(true);
    // An arrow can reach into view from a start that lies outside it, so the start points alone
    // cannot tell which arrows are visible.
    ComputeVisiblePoints = false;
    Pointer().InitInflateMargins(false);
    Marks().Frame()->InitVisible(false);
    Marks().SetDefaultTransparent(true);
}

void TArrowSeries::DeclareProperties(TPropertyDeclarer<TArrowSeries>& p)
{
    using A = TArrowSeries;
    // The head sizes live in the pointer, the start lists are X and Y: each is stored there.
    p.Integer("ArrowHeight", &A::ArrowHeight, &A::SetArrowHeight).NotStored();
    // The defaults here and for Fill2D repeat the initial values of the fields in the class;
    // change them together.
    p.Integer("ArrowPercent", &A::ArrowPercent, &A::SetArrowPercent).Default(50);
    p.Integer("ArrowWidth", &A::ArrowWidth, &A::SetArrowWidth).NotStored();
    p.Object("EndXValues", &A::EndXValues, &A::SetEndXValues);
    p.Object("EndYValues", &A::EndYValues, &A::SetEndYValues);
    p.Boolean("Fill2D", &A::Fill2D, &A::SetFill2D).Default(false);
    p.Object("StartXValues", &A::StartXValues, &A::SetStartXValues).NotStored();
    p.Object("StartYValues", &A::StartYValues, &A::SetStartYValues).NotStored();
}

int TArrowSeries::AddArrow(double x0, double y0, double x1, double y1, const std::string& label, TColor color)
{
    // The end values have to be pending before AddPointXY runs, as that call takes just the start
    // and adds the point.
    endXValues_->PendingValue = x1;
    endYValues_->PendingValue = y1;
    return AddPointXY(x0, y0, label, color);
}

void TArrowSeries::ArrowEnds(int index, TPoint& start, TPoint& end)
{
    // The pixels are not clipped here; callers pass them through ClipToScreenRange before using
    // them.
    start = {GetPointScreenX(index), GetPointScreenY(index)};
    end = {ValueToScreenX(endXValues_->GetValueAt(index)), ValueToScreenY(endYValues_->GetValueAt(index))};
}

bool TArrowSeries::DrawsFilled() const { return fill2D_ || (ParentChart() && ParentChart()->View3D()); }

void TArrowSeries::DrawPoint(int index)
{
    const TColor color = GetPointColor(index);
    if (color == clNone) return;
    // An end that is not finite has no place on the chart: no arrow.
    for (const TChartValueList* list : {XValues(), YValues(), endXValues_, endYValues_})
        if (!std::isfinite(list->GetValueAt(index))) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    const bool filled = DrawsFilled();
    if (filled)
        Pointer().PreparePen(canvas, color);
    else
        canvas.AssignPenColor(Pointer().Pen(), color);
    // The hover pen comes after the normal pen setup, which would otherwise overwrite it.
    ApplyHoverPen(index);
    TPoint start, end;
    ArrowEnds(index, start, end);
    if (!ClipToScreenRange(start, end)) return;
    TDuvBlend* blend = nullptr;
    if (Transparency() > 0) {
        TRect area;
        // The outline is computed for its bounds, which are needed when the canvas does not blend
        // natively; otherwise the area stays as constructed. An empty outline falls back to the
        // start pixel: (40, 25) becomes a rectangle from (40, 25) to (41, 26) after the two
        // increments.
        if (!canvas.NativeBlending) {
            TPointArray outline;
            canvas.CalcArrowPoints3D(start, end, outline, MiddleZ, ArrowHeight(), ArrowWidth(), arrowPercent_);
            area = outline.empty() ? TRect{start.X, start.Y, start.X, start.Y}
                                   : PolygonBounds(outline.data(), static_cast<int>(outline.size()));
            ++area.Right;
            ++area.Bottom;
        }
        blend = canvas.BeginBlending(area, Transparency());
    }
    // The guard ends the blending on every way out of the function, including an exception from
    // the drawing call. An opaque arrow has no blend, and then it does nothing.
    const TScopeGuard endBlend([&] {
        if (blend) canvas.EndBlending(blend);
    });
    canvas.Arrow3D(filled, start, end, ArrowWidth(), ArrowHeight(), StartZ, EndZ, arrowPercent_);
}

int TArrowSeries::PointAtScreen(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return -1;
    TCanvas3D& canvas = chart->Canvas();
    const bool in3D = chart->View3D();
    const TPoint p{x, y};
    // The search stops at the first hit, so where arrows overlap the lowest index is returned.
    for (int i = 0; i < PointCount(); ++i) {
        TPoint start, end;
        ArrowEnds(i, start, end);
        if (!ClipToScreenRange(start, end)) continue;
        TPointArray outline;
        if (in3D) {
            canvas.CalcArrowPoints3D(start, end, outline, MiddleZ, ArrowHeight(), ArrowWidth(), arrowPercent_);
            if (PointInsidePolygon(p, outline, static_cast<int>(outline.size()) - 1)) return i;
            continue;
        }
        if (PointNearSegment(p, start, end, kArrowClickTolerance)) return i;
        CalcArrowPoints(start, end, outline, ArrowWidth(), ArrowHeight(), static_cast<float>(arrowPercent_));
        // The size test protects the two indexes. Points 3 and 5 are the back corners of the head,
        // so the lines from the tip to them are its sloping sides.
        if (outline.size() == 7 && (PointNearSegment(p, end, outline[5], kArrowClickTolerance) ||
                                    PointNearSegment(p, end, outline[3], kArrowClickTolerance)))
            return i;
    }
    return -1;
}

// Both ends count towards the axis range: starts up to 5 with ends up to 9 give a maximum of 9.
double TArrowSeries::MaxXValue() { return std::max(TPointSeries::MaxXValue(), endXValues_->GetMaximum()); }
double TArrowSeries::MinXValue() { return std::min(TPointSeries::MinXValue(), endXValues_->GetMinimum()); }
double TArrowSeries::MaxYValue() { return std::max(TPointSeries::MaxYValue(), endYValues_->GetMaximum()); }
double TArrowSeries::MinYValue() { return std::min(TPointSeries::MinYValue(), endYValues_->GetMinimum()); }

void TArrowSeries::AssignFormat(const TCustomChartSeries* source)
{
    // These two settings are fields of this class, so they are copied from another arrow series
    // alone; the head sizes live in the pointer and are left to the base call.
    if (const auto* other = dynamic_cast<const TArrowSeries*>(source))
        AssignPublishedNamed(*this, *other, {"ArrowPercent", "Fill2D"});
    TPointSeries::AssignFormat(source);
}

bool TArrowSeries::AcceptsSourceSeries(const TChartSeries* source) const
{
    return dynamic_cast<const TArrowSeries*>(source) && TPointSeries::AcceptsSourceSeries(source);
}

void TArrowSeries::SetGalleryLook()
{
    TPointSeries::SetGalleryLook();
    FillSampleValues(3);
    SetArrowWidth(12);
    SetArrowHeight(12);
}

void TArrowSeries::AddRandomSamples(int count, bool)
{
    const TSampleRanges ranges = SampleValueRanges(count);
    const int c = SampleSpan(count * ranges.XStep);
    const int r = SampleSpan(ranges.YRange);
    for (int i = 0; i < count; ++i) {
        const double x0 = ranges.StartX + RandomInt(c);
        const double y0 = ranges.MinY + RandomInt(r);
        // The end is an offset from its own start, not a fresh position. With StartX 0, draws of 7
        // and 4 give an arrow from x = 7 to x = 11, which may lie beyond the span c.
        const double x1 = x0 + RandomInt(c);
        const double y1 = y0 + RandomInt(r);
        AddArrow(x0, y0, x1, y1);
    }
}

void ArrowChaInitialization()
{
    RegisterClassForStreaming(TArrowSeries::StaticClass());
    RegisterSeriesType(&TArrowSeries::StaticClass(), &DuvMsgGalleryArrow, &DuvMsgGalleryExtended, 2);
}
