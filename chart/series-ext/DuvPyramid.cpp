/*
 * Shapes a series' values into the slices of one pyramid, then draws, marks and hit-tests them.
 * Cumulated keeps the running sums of the values, and Slice turns two neighbouring sums into a
 * screen rectangle, depths and half widths. DrawPoint and PointAtScreen take a finished slice from
 * there, while DrawPointMark reads the sums directly. DrawAllPoints puts the base's drawing inside
 * a blend where the canvas can do that.
 */
#include "chart/series-ext/DuvPyramid.h"

#include <algorithm>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvSolids.h"

TPyramidSeries::TPyramidSeries(TComponent* owner) : TChartSeries(owner)
{
    InitColorEachPoint(true);
    ComputeVisiblePoints = false;
}

void TPyramidSeries::DeclareProperties(TPropertyDeclarer<TPyramidSeries>& p)
{
    using S = TPyramidSeries;
    p.Object("Brush", [](const S& s) { return &s.Brush(); }, &S::SetBrush);
    p.Object("Pen", [](const S& s) { return &s.Pen(); }, &S::SetPen);
    // The default has to equal the initial value of sizePercent_: a value equal to the default is
    // not written, so a different one would come back changed from a chart file.
    p.Integer("SizePercent", &S::SizePercent, &S::SetSizePercent).Default(50);
}

bool TPyramidSeries::VerticalInverted() const { return VertAxisObject() && VertAxisObject()->Inverted(); }

const std::vector<double>& TPyramidSeries::Cumulated()
{
    const TChartValueList& y = *YValues();
    // The sums are reused only while the list's change mark and its count both match those they
    // were made from.
    if (cumulatedMade_ && cumulatedMark_ == y.ChangeMark() && cumulated_.size() == static_cast<std::size_t>(y.Count()) + 1)
        return cumulated_;
    // The extra leading 0 lets point i read its lower edge at i and its upper edge at i + 1,
    // without a special case for the first point: values 10, 30, 60 give 0, 10, 40, 100.
    cumulated_.assign(static_cast<std::size_t>(y.Count()) + 1, 0);
    // Null points are added too, so a null point leaves a gap as high as its listed value and the
    // slices above it stay where they are.
    for (int i = 0; i < y.Count(); ++i) cumulated_[static_cast<std::size_t>(i) + 1] = cumulated_[static_cast<std::size_t>(i)] + y[i];
    cumulatedMark_ = y.ChangeMark();
    cumulatedMade_ = true;
    return cumulated_;
}

TPyramidSlice TPyramidSeries::Slice(int index)
{
    TPyramidSlice slice;
    if (!ParentChart() || !HorizAxisObject() || !VertAxisObject() || index < 0 || index >= PointCount() ||
        IsNullPoint(index))
        return slice;
    const std::vector<double>& sums = Cumulated();
    const std::size_t at = static_cast<std::size_t>(index);
    const double total = sums.back(), below = sums[at], top = sums[at + 1];
    // Every share divides by the total: nothing has a place in a pyramid of height 0.
    if (total == 0 || !std::isfinite(total) || !std::isfinite(top)) return slice;
    // pb and pt are the percentages of the base width left at the slice's bottom and top. With
    // values 10, 30, 60, point 1 runs from 10 to 40, so pb is 90 and pt is 60. If one X unit is
    // 200 pixels and SizePercent is 50, the half base a is 50, the bottom half width 45 and the
    // top half width 30.
    const double pb = 100 - below * 100 / total;
    const double a = std::abs(CalcXSizeValue(1)) * sizePercent_ * 0.005;
    const double hb = pb * a * 0.01;
    const double x = ValueToScreenX(GetSeriesIndex());
    const double depth = EndZ - StartZ;
    // The depth narrows in step with the width, half of the loss on each side: with pb at 90 and a
    // depth of 40, front and back each move in by 2.
    const double zb = 100 - pb > 0 ? (100 - pb) * depth * 0.005 : 0;
    const double pt = 100 - top * 100 / total;
    slice.Rect.Left = static_cast<float>(x - hb);
    slice.Rect.Right = static_cast<float>(x - hb + 2 * hb);
    slice.Rect.Bottom = static_cast<float>(ValueToScreenY(below));
    slice.Rect.Top = static_cast<float>(ValueToScreenY(top));
    slice.ZFront = static_cast<float>(StartZ + zb);
    slice.ZBack = static_cast<float>(EndZ - zb);
    slice.TopHalfDepth = pt < 100 ? pt * depth * 0.005 : 0;
    slice.TopHalfWidth = a * pt * 0.01;
    const bool is3D = ParentChart()->View3D();
    slice.BottomFace = is3D && (Transparency() > 0 || index == 0 || IsNullPoint(index - 1));
    slice.TopFace = is3D && index < PointCount() - 1 && IsNullPoint(index + 1);
    slice.Valid = true;
    return slice;
}

void TPyramidSeries::GetHorizMargins(int& left, int& right)
{
    left = 20;
    right = 20;
}

double TPyramidSeries::MaxYValue() { return YValues()->GetTotalAbsolute(); }

bool TPyramidSeries::ReversesLegendOrder() const { return !VerticalInverted(); }

bool TPyramidSeries::DrawForwardInDepth() const { return VerticalInverted(); }

bool TPyramidSeries::DrawForwardOnAxis() const { return !VerticalInverted(); }

void TPyramidSeries::CalcZOrder()
{
    // The pyramids stand side by side on the horizontal axis: none takes a depth slot.
    DepthSlot = 0;
    // Raises a negative maximum to 0 and leaves alone a higher one that other series have set.
    if (ParentChart()) ParentChart()->MaxZOrder = std::max(ParentChart()->MaxZOrder, 0);
}

int TPyramidSeries::GetPointScreenX(int) { return ValueToScreenX(GetSeriesIndex()); }

void TPyramidSeries::PaintLegendSymbol(int, const TRect& r)
{
    if (!ParentChart()) return;
    ParentChart()->Canvas().Polygon({{r.Left, r.Bottom}, {(r.Left + r.Right) / 2, r.Top}, {r.Right, r.Bottom}});
}

// Tests the upright rectangle around each slice, as wide as its bottom face. The min and max are
// needed because an inverted axis swaps top and bottom. On an edge shared by two slices the lower
// index wins.
int TPyramidSeries::PointAtScreen(int x, int y)
{
    for (int i = 0; i < PointCount(); ++i) {
        const TPyramidSlice s = Slice(i);
        if (!s.Valid) continue;
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        if (fx >= std::min(s.Rect.Left, s.Rect.Right) && fx <= std::max(s.Rect.Left, s.Rect.Right) &&
            fy >= std::min(s.Rect.Top, s.Rect.Bottom) && fy <= std::max(s.Rect.Top, s.Rect.Bottom))
            return i;
    }
    return -1;
}

void TPyramidSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    // Shifts the mark vertically until its top lies at the slice's upper value; this must come
    // before the base draws it.
    if (VertAxisObject() && index >= 0 && index < PointCount())
        position.MoveBy({0, ValueToScreenY(Cumulated()[static_cast<std::size_t>(index) + 1]) - position.LeftTop.Y});
    TChartSeries::DrawPointMark(index, text, position);
}

void TPyramidSeries::DrawPoint(int index)
{
    const TPyramidSlice s = Slice(index);
    if (!s.Valid) return;
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignBrushColor(Brush(), GetPointColor(index), Brush().BackColor());
    canvas.AssignPen(Pen());
    DrawPyramidTrunc(canvas, s.Rect, s.TopFace, s.ZFront, s.ZBack, s.TopHalfWidth, s.TopHalfDepth, s.BottomFace);
}

void TPyramidSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    // Slices overlap where their faces meet: blending each face on its own would show the seams,
    // so only a canvas that blends the whole drawing by itself is asked to.
    TDuvBlend* blend = Transparency() > 0 && canvas.NativeBlending ? canvas.BeginBlending({}, Transparency()) : nullptr;
    TChartSeries::DrawAllPoints();
    if (blend) canvas.EndBlending(blend);
}

// ---------------------------------------------------------------- start-up

namespace {
int pyramidStarted = 0;
}  // namespace

void DuvPyramidInitialization()
{
    // Only the first of several calls registers, and only the finalization that brings the count
    // back to 0 unregisters, so the calls must come in pairs.
    if (pyramidStarted++ != 0) return;
    RegisterClassForStreaming(TPyramidSeries::StaticClass());
    RegisterSeriesType(&TPyramidSeries::StaticClass(), &DuvMsgGalleryPyramid, &DuvMsgGalleryExtended, 2);
}

void DuvPyramidFinalization()
{
    if (--pyramidStarted != 0) return;
    UnregisterSeriesClasses({&TPyramidSeries::StaticClass()});
}
