/*
 * Lays out and paints a row of touching bars in either orientation, finds the bar under a screen
 * position, and registers both series classes for the gallery. DrawAllPoints resets the drawing
 * state, then DrawPoint takes each rectangle from CalcBarRect and paints fill, outline and
 * separator from it. CalcBarRect carries the shared edge from call to call in lastEdge_, so bars
 * must be asked for in drawing order, starting with the first; PointAtScreen replays that sequence
 * before it tests the position. Vertical() decides which axis holds the categories and which the
 * values.
 */
#include "chart/series/StatCharHistogram.h"

#include <algorithm>
#include <cmath>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/SeriesGalleryPages.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

namespace {

std::string GalleryHistogram = "Histogram", GalleryHorizHistogram;
std::string SubLines = "Lines", SubTransparency = "Transparency";

// The count of the base styles a series lists before its own.
template <class F>
int CountStyles(F list)
{
    int count = 0;
    list([&count](const std::string&) { ++count; });
    return count;
}

}  // namespace

// The pen's callback captures this. The series owns the pen through linesPen_, so the callback
// cannot outlive the series it repaints.
THistogramSeries::THistogramSeries(TComponent* owner)
    : TCustomLineSeries(owner), linesPen_(std::make_unique<TDuvHiddenPen>([this](TObject*) { RequestRepaint(); }))
{
}

THistogramSeries::~THistogramSeries() = default;

// The published names are also used as text: AssignFormat copies by them, and the indicator
// functions set UseYOrigin and YOrigin through them, so a rename has to reach those places too.
void THistogramSeries::DeclareProperties(TPropertyDeclarer<THistogramSeries>& p)
{
    using S = THistogramSeries;
    p.Object("Brush", [](const S& s) { return &s.Brush(); }, &S::SetBrush);
    p.Object("LinePen", &S::GetLinePen, &S::SetLinePen);
    p.Object("LinesPen", &S::LinesPen, &S::SetLinesPen);
    p.Boolean("UseYOrigin", &S::UseYOrigin, &S::SetUseYOrigin).Default(false);
    p.Float("YOrigin", &S::YOrigin, &S::SetYOrigin);
}

void THistogramSeries::AssignFormat(const TCustomChartSeries* source)
{
    // Another kind of series, or null, fails the cast and skips the copy by name; the base class
    // still gets the source in both cases.
    if (const auto* other = dynamic_cast<const THistogramSeries*>(source))
        AssignPublishedNamed(*this, *other, {"LinePen", "LinesPen", "Brush"});
    TCustomLineSeries::AssignFormat(source);
}

// ---------------------------------------------------------------- geometry

int THistogramSeries::PointsPerPage() const
{
    const TCustomAxisPanel* chart = ParentChart();
    if (chart && chart->Pages()->MaxPointsPerPage() != 0) return chart->Pages()->MaxPointsPerPage();
    return PointCount();
}

// Both divisions are whole-number: an axis of 405 pixels with 10 points gives 40 pixels a point
// and a half share of 20. Without points or an axis the result is 0, which also avoids dividing by
// zero.
int THistogramSeries::HalfShare() const
{
    const int points = PointsPerPage();
    const TChartAxis* axis = Vertical() ? HorizAxisObject() : VertAxisObject();
    if (points <= 0 || !axis) return 0;
    return (axis->PixelSize / points) / 2;
}

int THistogramSeries::CategoryPos(int index) const
{
    return Vertical() ? ValueToScreenX(XValues()->GetValueAt(index)) : ValueToScreenY(YValues()->GetValueAt(index));
}

// A bar reaches halfway to its neighbours, so a point just outside the view can still show part of
// its bar. The range therefore grows by one point on each side, within the list; -1 means nothing
// is visible and stays as it is.
void THistogramSeries::CalcFirstLastVisible()
{
    TCustomLineSeries::CalcFirstLastVisible();
    if (FirstVisibleIndex == -1) return;
    if (FirstVisibleIndex > 0) --FirstVisibleIndex;
    if (LastVisibleIndex < PointCount() - 1) ++LastVisibleIndex;
}

// For points at pixels 100, 140 and 180 drawn forward, the first bar has w = 20 and spans 79 to
// 121, leaving 120 in lastEdge_. The second starts at that 120 and ends at 161. The first bar does
// not read lastEdge_, so starting again with it begins a new pass.
TRect THistogramSeries::CalcBarRect(int index)
{
    if (!ParentChart() || PointsPerPage() <= 0 || index < 0 || index >= PointCount()) return TRect{};
    const bool forward = DrawForwardOnAxis();
    const int step = forward ? 1 : -1;
    const bool first = index == FirstIndexInDrawOrder();
    const TChartAxis* categories = Vertical() ? HorizAxisObject() : VertAxisObject();
    // Screen positions grow with the values on a horizontal axis and shrink on a vertical one.
    int orientation = Vertical() ? 1 : -1;
    if (categories->Inverted()) orientation = -orientation;
    const int p = CategoryPos(index);
    int w;
    if (first) {
        const int next = index + step;
        // A bar without a neighbour takes half the pixel share of one point.
        w = next >= 0 && next < PointCount() ? static_cast<int>(Rnd((CategoryPos(next) - p) / 2.0))
                                             : step * orientation * HalfShare();
    } else {
        w = static_cast<int>(Rnd((p - CategoryPos(index - step)) / 2.0));
    }
    // When two points fall on the same pixel w is 0 and gives no direction, so the drawing
    // direction and the axis orientation supply the sign.
    const int sign = w > 0 ? 1 : w < 0 ? -1 : step * orientation;
    const int nearEdge = first ? p - w - sign : lastEdge_;
    const int farEdge = p + w + sign;
    lastEdge_ = farEdge - sign;
    if (Vertical()) {
        const TChartAxis* values = VertAxisObject();
        const int top = ValueToScreenY(YValues()->GetValueAt(index));
        // The origin value counts for vertical bars on an axis that is not inverted; an inverted
        // axis takes its start pixel as the base.
        const int base = values->Inverted() ? values->PixelStart
                         : useYOrigin_      ? ValueToScreenY(yOrigin_)
                                            : values->PixelEnd;
        return TRect{nearEdge, top, farEdge, base};
    }
    const TChartAxis* values = HorizAxisObject();
    const int right = ValueToScreenX(XValues()->GetValueAt(index)) + 1;
    const int base = values->Inverted() ? values->PixelEnd : values->PixelStart;
    return TRect{base, nearEdge, right, farEdge};
}

// Reserves room for the outer halves of the first and last bars. The pen width goes to the far
// side alone.
void THistogramSeries::GrowCategoryMargins(int& near, int& far)
{
    const TChartAxis* axis = Vertical() ? HorizAxisObject() : VertAxisObject();
    const int points = PointsPerPage();
    const int half = axis && points > 0 ? (axis->PixelSize / points) / 2 : 0;
    near += half;
    far += half;
    if (Pen().Visible()) far += Pen().Width();
}

void THistogramSeries::GetHorizMargins(int& left, int& right)
{
    TCustomLineSeries::GetHorizMargins(left, right);
    if (Vertical())
        GrowCategoryMargins(left, right);
    else if (Pen().Visible())
        left += Pen().Width();
}

void THistogramSeries::GetVertMargins(int& top, int& bottom)
{
    TCustomLineSeries::GetVertMargins(top, bottom);
    if (!Vertical())
        GrowCategoryMargins(top, bottom);
    else if (Pen().Visible())
        top += Pen().Width();
}

// ---------------------------------------------------------------- drawing

void THistogramSeries::DrawAllPoints()
{
    // A count of zero makes DrawPoint treat the next point as the start of the outline, even when
    // its index is not the first in drawing order.
    drawn_ = 0;
    TCustomLineSeries::DrawAllPoints();
}

void THistogramSeries::DrawPoint(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    const bool first = index == FirstIndexInDrawOrder() || drawn_ == 0;
    const bool last = index == LastIndexInDrawOrder();
    const TRect r = CalcBarRect(index);
    ++drawn_;
    TCanvas3D& canvas = chart->Canvas();
    const bool is3D = chart->View3D();
    const bool vertical = Vertical();
    // The value edge of the bar (top of a vertical bar, right of a horizontal one) and its base.
    const int valueEdge = vertical ? r.Top : r.Right;
    const int base = vertical ? r.Bottom : r.Left;
    // The first bar has no predecessor, so its near side is drawn from the base. For the others it
    // runs from the previous value edge, which turns the separate bars into one stepped line.
    const int previousValueEdge = first ? base : previousTop_;
    previousTop_ = valueEdge;

    canvas.Pen().SetStyle(psClear);
    canvas.ApplyPen();
    if (Brush().Style() != bsClear) {
        canvas.AssignBrushColor(Brush(), GetPointColor(index), clWhite);
        // The base side of the fill moves out by one pixel: a top of 50 and a base of 200 give a
        // bottom of 201. A bar hanging below its base has its top moved up instead, which relies
        // on OrientRect having put the edges in order.
        TRect fill = OrientRect(r);
        if (vertical)
            (base >= valueEdge ? fill.Bottom : fill.Top) += base >= valueEdge ? 1 : -1;
        else
            (base <= valueEdge ? fill.Left : fill.Right) += base <= valueEdge ? -1 : 1;
        TDuvBlend* blend = nullptr;
        if (Transparency() > 0) {
            TRect area;
            // Without native blending the canvas is given the screen area to blend, and in 3D that
            // is the projected outline of the bar, not its flat rectangle.
            if (!canvas.NativeBlending) {
                area = fill;
                if (is3D) canvas.ProjectedBounds(fill, MiddleZ, area);
            }
            blend = canvas.BeginBlending(area, Transparency());
        }
        if (is3D)
            canvas.RectangleWithZ(fill, MiddleZ);
        else
            canvas.RectangleRect(fill);
        if (blend) canvas.EndBlending(blend);
    }

    // A segment from (a0, v0) to (a1, v1), a along the category axis and v along the value axis.
    auto segment = [&](int a0, int v0, int a1, int v1) {
        const int x0 = vertical ? a0 : v0, y0 = vertical ? v0 : a0;
        const int x1 = vertical ? a1 : v1, y1 = vertical ? v1 : a1;
        if (is3D)
            canvas.LineWithZ(x0, y0, x1, y1, MiddleZ);
        else
            canvas.Line(x0, y0, x1, y1);
    };
    const int nearSide = vertical ? r.Left : r.Top;
    const int farSide = vertical ? r.Right : r.Bottom;

    // A true result from ApplyHoverPen means the pen for this point is already set, so the outline
    // test below reads the canvas pen and not the series pen.
    if (!ApplyHoverPen(index)) canvas.AssignPen(Pen());
    const bool outline = canvas.Pen().Visible() && canvas.Pen().Style() != psClear;
    if (outline) {
        segment(nearSide, previousValueEdge, nearSide, valueEdge);
        segment(nearSide, valueEdge, farSide, valueEdge);
        if (last) segment(farSide, valueEdge, farSide, base);
    }
    if (!first && linesPen_->Visible()) {
        canvas.AssignPen(*linesPen_);
        // Up to the nearer of the two tops to the base.
        const bool baseAfter = base >= valueEdge;
        // With the base at 200 and tops at 50 and 120 the separator stops at 120, the height both
        // bars share. Without an outline it ends one pixel sooner, at 121.
        int end = baseAfter ? std::max(valueEdge, previousValueEdge) : std::min(valueEdge, previousValueEdge);
        if (!outline) end += baseAfter ? 1 : -1;
        segment(nearSide, base, nearSide, end);
    }
}

// All bars are rebuilt in drawing order because a rectangle depends on the one before it. The -1
// test comes first since the building loop ends only on reaching the last index.
int THistogramSeries::PointAtScreen(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || FirstVisibleIndex == -1) return -1;
    if (chart->View3D()) chart->Canvas().Unproject(x, y, MiddleZ);
    const int first = FirstIndexInDrawOrder(), last = LastIndexInDrawOrder();
    const int step = first <= last ? 1 : -1;
    std::vector<TRect> bars;
    for (int i = first;; i += step) {
        bars.push_back(OrientRect(CalcBarRect(i)));
        if (i == last) break;
    }
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) {
        // The bars lie in drawing order while i runs by index: drawn from 7 down to 3, point 5 is
        // at position 2. On a pixel shared by two bars the lower index wins.
        const TRect& r = bars[static_cast<std::size_t>(step > 0 ? i - first : first - i)];
        if (x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) return i;
    }
    return -1;
}

void THistogramSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustomLineSeries::ListSubGalleryStyles(callback);
    for (const std::string* text : {&DuvMsgSubHollow, &DuvMsgSubNoBorder, &SubLines, &SubTransparency})
        callback(*text);
}

// The cases follow the order of the texts in ListSubGalleryStyles and are counted from the end of
// the base styles. If the base listed 5, index 7 would be case 2 and show the separators. Both
// lists must change together.
void THistogramSeries::ApplySubGalleryStyle(int index)
{
    const int base = CountStyles([this](const TSubGalleryCallback& c) { TCustomLineSeries::ListSubGalleryStyles(c); });
    switch (index - base) {
    case 0: Brush().SetStyle(bsClear); break;
    case 1: Pen().SetVisible(false); break;
    case 2: linesPen_->SetVisible(true); break;
    case 3: SetTransparency(30); break;
    default: TCustomLineSeries::ApplySubGalleryStyle(index);
    }
}

// The categories lie on Y here, so Y is the sorted list and X keeps the order in which the values
// were added.
THorizHistogramSeries::THorizHistogramSeries(TComponent* owner) : THistogramSeries(owner)
{
    MakeHorizontal();
    XValues()->SetOrder(loNone);
    YValues()->SetOrder(loAscending);
}

void StatCharHistogramInitialization()
{
    // The caption needs the library's line separator, so it is put together here, before its
    // address is registered.
    GalleryHorizHistogram = "Horizontal" + LibraryLineSeparator + "Histogram";
    RegisterClassForStreaming(THistogramSeries::StaticClass());
    RegisterClassForStreaming(THorizHistogramSeries::StaticClass());
    RegisterSeriesType(&THistogramSeries::StaticClass(), &GalleryHistogram, &SeriesGalleryStats, 1);
    RegisterSeriesType(&THorizHistogramSeries::StaticClass(), &GalleryHorizHistogram, &SeriesGalleryStats, 1);
}

void StatCharHistogramFinalization()
{
    UnregisterSeriesClasses({&THistogramSeries::StaticClass(), &THorizHistogramSeries::StaticClass()});
}
