/*
 * Draws each point as a circle or ellipse sized by a third value list, and widens the value ranges
 * and margins so the bubbles fit. Painting, hit testing and the chart-rectangle test follow one
 * path: reject a centre off the screen range, load the shared pointer with the point's size
 * through SizePointerFor, then use that pointer. Because the pointer holds one size at a time, a
 * size left from an earlier point must not be relied on. The Y range grows by each point's own
 * radius, while the depth range uses the largest radius.
 */
#include "chart/series/BubbleCh.h"

#include <algorithm>
#include <cmath>

#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

TBubbleSeries::TBubbleSeries(TComponent* owner)
    : TPointSeries(owner), radiusValues_(new TChartValueList(this, DuvMsgValuesBubbleRadius))
{
    Pointer().SetStyle(psCircle);
    Pointer().SizeChangeAllowed = false;
    Marks().Frame()->InitVisible(false);
    Marks().SetDefaultTransparent(true);
    InitColorEachPoint(true);
}

void TBubbleSeries::DeclareProperties(TPropertyDeclarer<TBubbleSeries>& p)
{
    using B = TBubbleSeries;
    p.Object("RadiusValues", &B::RadiusValues, &B::SetRadiusValues);
    // The declared default mirrors the initial value of squared_ in the class; change both
    // together.
    p.Boolean("Squared", &B::Squared, &B::SetSquared).Default(true);
}

int TBubbleSeries::AddBubble(double x, double y, double radius, const std::string& label, TColor color)
{
    // AddPointXY has no parameter for the radius, so it is left on its own list before the point
    // is added; the order matters.
    radiusValues_->PendingValue = radius;
    return AddPointXY(x, y, label, color);
}

void TBubbleSeries::SizePointerFor(int index)
{
    const double radius = radiusValues_->GetValueAt(index);
    // The cap keeps a huge radius, or a strongly zoomed axis, from giving sizes beyond the far
    // pixel limit.
    const int vertical = std::min(CalcYSizeValue(radius), kSeriesFarPixel);
    Pointer().StoreVertSize(vertical);
    // Reusing the vertical size keeps the bubble round whatever the scales of the two axes;
    // otherwise the radius is measured on each axis and the shape becomes an ellipse.
    Pointer().StoreHorizSize(squared_ ? vertical : std::min(CalcXSizeValue(radius), kSeriesFarPixel));
}

void TBubbleSeries::SizePointerForMargins()
{
    // Taking the smaller count keeps the scan inside both lists, and an empty series leaves the
    // pointer as it was.
    const int count = std::min(PointCount(), radiusValues_->Count());
    if (count <= 0) return;
    const double* radii = radiusValues_->Values();
    // Margins must hold the biggest bubble, so its index is looked up: radii 2, 7, 7 give index 1,
    // the first of equals.
    SizePointerFor(static_cast<int>(std::max_element(radii, radii + count) - radii));
}

void TBubbleSeries::DrawPoint(int index)
{
    const TColor color = GetPointColor(index);
    if (color == clNone) return;
    const int x = GetPointScreenX(index), y = GetPointScreenY(index);
    // A centre beyond the screen range comes from a value far outside the axis range.
    if (!SeriesPixelOnScreen(x, y)) return;
    SizePointerFor(index);
    DrawPointerAt(x, y, index, color);
}

bool TBubbleSeries::IsPointHit(int index, int pointX, int pointY, int mouseX, int mouseY)
{
    if (!SeriesPixelOnScreen(pointX, pointY)) return false;
    SizePointerFor(index);
    return TPointSeries::IsPointHit(index, pointX, pointY, mouseX, mouseY);
}

bool TBubbleSeries::IsPointInChartRect(int index)
{
    if (!SeriesPixelOnScreen(GetPointScreenX(index), GetPointScreenY(index))) return false;
    SizePointerFor(index);
    return TPointSeries::IsPointInChartRect(index);
}

double TBubbleSeries::RadiusExtreme(bool maximum) const
{
    const int count = PointCount();
    const bool countNulls = TreatNulls() == tnIgnore;
    const double* ys = YValues()->Values();
    const double* radii = radiusValues_->Values();
    bool found = false;
    double result = 0;
    for (int i = 0; i < count; ++i) {
        if (!countNulls && IsNullPoint(i)) continue;
        // A point at Y 10 with radius 3 reaches 13 upwards and 7 downwards.
        const double value = maximum ? ys[i] + radii[i] : ys[i] - radii[i];
        // An infinite or NaN edge would spoil the axis range, so such a point is passed over.
        if (!std::isfinite(value)) continue;
        if (!found || (maximum ? value > result : value < result)) result = value;
        found = true;
    }
    return result;
}

double TBubbleSeries::MaxYValue()
{
    const double inherited = TPointSeries::MaxYValue();
    // Without points RadiusExtreme returns 0, which would pull zero into the range, so the
    // inherited value stands alone.
    return PointCount() == 0 ? inherited : std::max(inherited, RadiusExtreme(true));
}

double TBubbleSeries::MinYValue()
{
    const double inherited = TPointSeries::MinYValue();
    return PointCount() == 0 ? inherited : std::min(inherited, RadiusExtreme(false));
}

double TBubbleSeries::MaxZValue()
{
    return Pointer().Draw3D() ? radiusValues_->GetMaximum() : TPointSeries::MaxZValue();
}

double TBubbleSeries::MinZValue()
{
    return Pointer().Draw3D() ? -radiusValues_->GetMaximum() : TPointSeries::MinZValue();
}

void TBubbleSeries::AdjustAxisLimits(TChartAxis* axis, int& left, int& top, int& right, int& bottom)
{
    TPointSeries::AdjustAxisLimits(axis, left, top, right, bottom);
    // Vertical room already comes from MaxYValue and MinYValue, so margins are added here for the
    // horizontal axis alone.
    if (PointCount() == 0 || axis != HorizAxisObject() || !Pointer().InflateMargins()) return;
    if (axis->AutomaticMaximum()) right = std::max(right, CalcYSizeValue(radiusValues_->GetLast()));
    if (axis->AutomaticMinimum()) left = std::max(left, CalcYSizeValue(radiusValues_->GetFirst()));
}

void TBubbleSeries::PaintLegendSymbol(int index, const TRect& rect)
{
    // The symbol takes the shorter side, so a 20 by 12 rectangle gets a size of 12 both ways and
    // the circle stays round.
    const int size = std::min(rect.Width(), rect.Height());
    Pointer().StoreHorizSize(size);
    Pointer().StoreVertSize(size);
    TPointSeries::PaintLegendSymbol(index, rect);
}

void TBubbleSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TBubbleSeries*>(source)) AssignPublishedNamed(*this, *other, {"Squared"});
    TPointSeries::AssignFormat(source);
}

bool TBubbleSeries::AcceptsSourceSeries(const TChartSeries* source) const
{
    return dynamic_cast<const TBubbleSeries*>(source) && TPointSeries::AcceptsSourceSeries(source);
}

void TBubbleSeries::SetGalleryLook()
{
    TPointSeries::SetGalleryLook();
    Pointer().GetGradient()->SetVisible(true);
}

TDuvGradient* TBubbleSeries::GetGradient() { return Pointer().GetGradient(); }

void TBubbleSeries::AddRandomSamples(int count, bool)
{
    const TSampleRanges ranges = SampleValueRanges(count);
    const int range = static_cast<int>(Rnd(ranges.YRange));
    double x = ranges.StartX;
    for (int i = 0; i < count; ++i) {
        const double y = RandomInt(range);
        // The added YRange / 15 keeps samples visible: with YRange 150 and a draw of 5, the radius
        // is about 10 + 10 = 20.
        const double radius = static_cast<double>(Rnd(ranges.YRange / (10 + RandomInt(15)))) + ranges.YRange / 15;
        AddBubble(x, y, radius);
        x += ranges.XStep;
    }
}

void BubbleChInitialization()
{
    RegisterClassForStreaming(TBubbleSeries::StaticClass());
    RegisterSeriesType(&TBubbleSeries::StaticClass(), &DuvMsgGalleryBubble, &DuvMsgGalleryStandard, 1);
}
