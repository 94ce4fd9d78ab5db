// Line, point and area core: settings, stacking, value ranges, margins, hit tests and legend.
#include "chart/series/Series.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/PixelRange.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/series/SeriesPositions.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

// Turns a series' values into pixels and answers questions about those pixels: where a point or
// its baseline lies, which axis range and margins it needs, and which point is under the mouse.
// For stacked series the position comes from CumulatedValue, which walks the chart's series list,
// so the order of that list and the active state of the other series affect the results. Margins
// and visible range build on those positions and on the pointer's size. Hit testing reads
// positions through DrawnPosition, which takes them from a per-thread TBatchPositions window when
// one is open for the series and otherwise converts point by point.
void TCustomLineSeries::DeclareProperties(TPropertyDeclarer<TCustomLineSeries>&) {}

void TCustomLineSeries::SetTreatNulls(TTreatNullsStyle value)
{
    if (treatNulls_ == value) return;
    treatNulls_ = value;
    RequestRepaint();
}

// Copies treatNulls_ by hand when the two classes differ; for equal classes the setting is left to
// the base Assign, which runs last.
void TCustomLineSeries::Assign(const TPersistent* source)
{
    // Each class of the family declares its own entry for the setting, so the table takes it
    // only from a series of the same class.
    const auto* other = dynamic_cast<const TCustomLineSeries*>(source);
    if (other && &other->ClassType() != &ClassType()) treatNulls_ = other->treatNulls_;
    TChartSeries::Assign(source);
}

// Cycles through the six styles, so index 7 gives 7 % 6 = 1, bsVertical. The index must not be
// negative, because the remainder would then be negative too and fall outside the array.
TBrushStyle SeriesPatternStyle(int index)
{
    static constexpr TBrushStyle kStyles[] = {bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross};
    return kStyles[index % 6];
}

// ---------------------------------------------------------------- construction

TCustomSeries::TCustomSeries(TComponent* owner)
    : TCustomLineSeries(owner),
      areaChartBrush_(std::make_unique<TDuvBrush>([this](TObject*) { RequestRepaint(); })),
      areaLinesPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      emboss_(std::make_unique<TDuvEmboss>([this](TObject*) { RequestRepaint(); })),
      pointer_(std::make_unique<TSeriesPointerItems>(this)),
      shadow_(std::make_unique<TDuvShadow>([this](TObject*) { RequestRepaint(); }))
{
    areaChartBrush_->InitColor(static_cast<TColor>(8421504));
    areaChartBrush_->InitBackColor(clDefault);
    Brush().InitColor(clDefault);
    Brush().InitBackColor(clDefault);
}

TCustomSeries::~TCustomSeries() = default;

// Creates the pen on first use, so merely calling this makes outLine_ non-null. Code that should
// not create one has to look at outLine_ itself.
TDuvHiddenPen* TCustomSeries::OutLine()
{
    if (!outLine_) outLine_ = std::make_unique<TDuvHiddenPen>([this](TObject*) { RequestRepaint(); });
    return outLine_.get();
}

// Null drops the pen, after which any pointer obtained earlier from OutLine() is dangling. Any
// other value is copied into the series' own pen, and the caller keeps its object.
void TCustomSeries::SetOutLine(const TDuvHiddenPen* value)
{
    if (!value) {
        outLine_.reset();
        RequestRepaint();
        return;
    }
    OutLine()->Assign(value);
}

void TCustomSeries::SetDrawStyle(TCustomSeriesDrawStyle value)
{
    if (drawStyle_ == value) return;
    drawStyle_ = value;
    RequestRepaint();
}

// Changes the mode on this series and on every other series in the chart whose class is this one's
// class or an ancestor of it. The others' stacked_ is written directly rather than through their
// setters, so the call does not cascade back and this setter asks for one repaint.
void TCustomSeries::SetStacked(TCustomSeriesStack value)
{
    if (stacked_ == value) return;
    stacked_ = value;
    if (TCustomAxisPanel* chart = ParentChart())
        for (TCustomChartSeries* other : chart->SeriesList())
            if (auto* series = dynamic_cast<TCustomSeries*>(other); series && series != this && InheritsFrom(other->ClassType()))
                series->stacked_ = value;
    RequestRepaint();
}

TDuvGradient* TCustomSeries::GetGradient() { return Brush().GetGradient(); }

void TCustomSeries::SetLineFlag(bool value)
{
    if (smoothed_ == value) return;
    smoothed_ = value;
    RequestRepaint();
}

void TCustomSeries::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TCustomSeries*>(source)) {
        // The family's classes declare these each in their own table (see TCustomLineSeries).
        if (&other->ClassType() != &ClassType()) {
            clickableLine_ = other->clickableLine_;
            clickTolerance_ = other->clickTolerance_;
            drawStyle_ = other->drawStyle_;
            stacked_ = other->stacked_;
        }
        // Not published, yet kept in a file: the copy is smoothed as its original.
        smoothed_ = other->smoothed_;
    }
    TCustomLineSeries::Assign(source);
}

// Copies the look of another series by property name, so source and target may be different
// classes of the family. The stacking mode, draw style and click settings are not in the list;
// Assign handles those.
void TCustomSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TCustomSeries*>(source)) {
        // Each class publishes the share of these it draws: a point takes no line's stairs.
        AssignPublishedNamed(*this, *other,
                             {"AreaChartBrush", "AreaColor", "AreaLinesPen", "ColorEachLine", "Dark3D", "DrawArea",
                              "InflateMargins", "InvertedStairs", "LineHeight", "Pointer", "PointerBehind", "Stairs",
                              "OutLine", "Emboss", "Shadow"});
        drawLine_ = other->drawLine_;  // what the class draws, which no file says
    }
    TCustomLineSeries::AssignFormat(source);
}

void TCustomSeries::ResetBrush()
{
    Brush().SetStyle(bsSolid);
    Brush().SetColor(clDefault);
    Brush().SetBackColor(clDefault);
    SetSeriesColor(clDefault);
    RequestRepaint();
}

void TCustomSeries::SetParentChart(TCustomAxisPanel* value)
{
    TCustomLineSeries::SetParentChart(value);
    pointer_->AttachToPanel(value);
}

void TCustomSeries::ClearPoints()
{
    TCustomLineSeries::ClearPoints();
    refresh_ = true;
}

// The pointer items are addressed by point index, so the same index has to go from both lists, or
// later points would show their neighbour's pointer.
void TCustomSeries::DeletePoint(int index)
{
    TCustomLineSeries::DeletePoint(index);
    pointer_->DeleteItem(index);
}

void TCustomSeries::SwapPoints(int i, int j)
{
    TCustomLineSeries::SwapPoints(i, j);
    if (i < pointer_->Count() && j < pointer_->Count()) {
        // Swap the two points' own pointers by value.
        TSeriesPointer saved(nullptr);
        saved.Assign(&pointer_->GetPointerItem(i));
        pointer_->GetPointerItem(i).Assign(&pointer_->GetPointerItem(j));
        pointer_->GetPointerItem(j).Assign(&saved);
    }
}

// ---------------------------------------------------------------- stacking and positions

bool TCustomSeries::SameStackAs(const TCustomSeries& other) const
{
    return InheritsFrom(other.ClassType()) || other.InheritsFrom(ClassType());
}

// Sums the values stacked at one index. With all false it stops at this series, giving the base it
// stands on; with all true it adds magnitudes over the whole stack, giving the divisor for
// percentages. Inactive series, series of unrelated classes and series too short to have the index
// add nothing. For values 1, 3 and 4, the second series gets a base of 1 and a total of 8.
double TCustomSeries::CumulatedValue(int index, bool all) const
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return 0;
    double sum = 0;
    for (TCustomChartSeries* item : chart->SeriesList()) {
        if (!all && item == this) break;
        auto* other = dynamic_cast<TCustomSeries*>(item);
        if (!other || !other->Active() || !SameStackAs(*other) || other->PointCount() <= index) continue;
        const double value = other->GetStackedEndValue(index);
        sum += all ? std::abs(value) : value;
    }
    return sum;
}

// Places a value on top of this series' base, so passing 0 yields the base itself, which is how
// GetOriginPos uses it. In cssStack100 the result is a share of the total: with base 1, value 3
// and total 8, the end lies at (1 + 3) * 100 / 8 = 50 and the origin at 12.5.
int TCustomSeries::StackedPosition(int index, double value) const
{
    TChartAxis* axis = ValueAxis();
    const double base = CumulatedValue(index, false);
    if (stacked_ == cssStack100) {
        const double total = CumulatedValue(index, true);
        // A stack whose values are all zero has no shares to compute; returning here avoids
        // dividing by zero.
        if (total == 0) return axis->PixelEnd;
        return axis->CalcPosValue((base + value) * 100.0 / total);
    }
    // The pixel is capped at PixelEnd, so a stacked end that would fall beyond it is drawn on that
    // edge.
    return std::min(axis->CalcPosValue(base + value), axis->PixelEnd);
}

namespace {
// The other stacking modes do not add values up, so their points keep the plain positions of the
// base class.
bool StacksValues(TCustomSeriesStack stack) { return stack == cssStack || stack == cssStack100; }
}  // namespace

// Stacking moves a point along the value axis alone. That is the horizontal one when Vertical() is
// false; for a vertical series X is left to the base class and GetPointScreenY does the stacking.
int TCustomSeries::GetPointScreenX(int index)
{
    if (!Vertical() && StacksValues(stacked_)) return StackedPosition(index, GetMandatoryValue(index));
    return TCustomLineSeries::GetPointScreenX(index);
}

int TCustomSeries::GetPointScreenY(int index)
{
    if (Vertical() && StacksValues(stacked_)) return StackedPosition(index, GetMandatoryValue(index));
    return TCustomLineSeries::GetPointScreenY(index);
}

// Gives the pixel from which a point's area rises. In a summed stack it varies with the index,
// since it is the top of the series beneath; otherwise it is one edge of the axis, swapped when
// the axis is inverted.
int TCustomSeries::GetOriginPos(int index)
{
    if (StacksValues(stacked_)) return StackedPosition(index, 0);
    const TChartAxis* axis = ValueAxis();
    if (Vertical()) return axis->Inverted() ? axis->PixelStart : axis->PixelEnd;
    return axis->Inverted() ? axis->PixelEnd : axis->PixelStart;
}

// Finds the smallest or largest finite value in the mandatory list. Null points take part only
// under tnIgnore. An empty list, or one with nothing usable, gives 0, which callers cannot tell
// from a real extreme of 0.
double TCustomSeries::CalcExtremeValue(bool minimum) const
{
    const TChartValueList* list = MandatoryList();
    const bool countNulls = TreatNulls() == tnIgnore;
    bool found = false;
    double result = 0;
    for (int i = 0; i < list->Count(); ++i) {
        if (!countNulls && IsNullPoint(i)) continue;
        const double value = list->GetValueAt(i);
        // Infinite and NaN values have no place on the axis.
        if (!std::isfinite(value)) continue;
        if (!found || (minimum ? value < result : value > result)) result = value;
        found = true;
    }
    return result;
}

namespace {
// The largest or smallest of start and every point's cumulated value plus its own.
template <class Pick>
double OverStackedEnds(const TCustomSeries& series, double start, Pick pick)
{
    // Starting from the series' own extreme keeps its raw values within the range as well. A value
    // of 3 on a base of 5 ends at 8, yet the minimum stays 3. Each point walks the chart's series
    // list again through CumulatedValue, so the cost is points times series.
    double result = start;
    for (int i = 0; i < series.PointCount(); ++i)
        if (const double end = series.CumulatedValue(i, false) + series.GetMandatoryValue(i); std::isfinite(end))
            result = pick(result, end);
    return result;
}
}  // namespace

double TCustomSeries::MaxXValue()
{
    if (Vertical()) return TCustomLineSeries::MaxXValue();
    if (stacked_ == cssStack100) return 100;
    const double extreme = CalcExtremeValue(false);
    if (stacked_ == cssStack) return OverStackedEnds(*this, extreme, [](double a, double b) { return std::max(a, b); });
    return extreme;
}

// Reports the top of this series' own layer, not of the whole stack; series stacked above it
// report higher ends themselves. In cssStack100 the upper limit is fixed at 100 whatever the data.
double TCustomSeries::MaxYValue()
{
    if (!Vertical()) return TCustomLineSeries::MaxYValue();
    if (stacked_ == cssStack100) return 100;
    const double extreme = CalcExtremeValue(false);
    if (stacked_ == cssStack) return OverStackedEnds(*this, extreme, [](double a, double b) { return std::max(a, b); });
    return extreme;
}

double TCustomSeries::MinXValue()
{
    if (Vertical()) return TCustomLineSeries::MinXValue();
    if (stacked_ == cssStack100) return 0;
    return CalcExtremeValue(true);
}

double TCustomSeries::MinYValue()
{
    if (!Vertical()) return TCustomLineSeries::MinYValue();
    if (stacked_ == cssStack)
        return OverStackedEnds(*this, CalcExtremeValue(true), [](double a, double b) { return std::min(a, b); });
    if (stacked_ == cssStack100) {
        // Starting at 0 means only negative shares can lower the result. A base of -1 and a value
        // of -1 against a total of 4 give -2 * 100 / 4 = -50.
        double result = 0;
        for (int i = 0; i < PointCount(); ++i) {
            const double total = CumulatedValue(i, true);
            if (total == 0) continue;
            result = std::min(result, (CumulatedValue(i, false) + GetMandatoryValue(i)) * 100.0 / total);
        }
        return result;
    }
    return CalcExtremeValue(true);
}

// Lets stacked series in a 3D chart share one depth slot, so their layers stand on each other
// instead of one behind the other. An explicit ZOrder, or a chart with no slot opened yet, goes
// through the base class.
void TCustomSeries::CalcZOrder()
{
    TCustomAxisPanel* chart = ParentChart();
    // The first stacked series of a 3D chart still opens a slot for the others to share.
    if (stacked_ == cssNone || ZOrder != -1 || !chart || !chart->View3D() || chart->MaxZOrder < 0) {
        TCustomLineSeries::CalcZOrder();
        return;
    }
    DepthSlot = chart->MaxZOrder;
}

// ---------------------------------------------------------------- margins

bool TCustomSeries::Is3D() const { return ParentChart() && ParentChart()->View3D(); }

// Raises both margins to what the line's thickness needs and never lowers them. Stairs ask for the
// full width; a plain line of width 4 asks for 2 + 1 = 3, and one thinner than 2 asks for nothing.
// Since it takes a maximum, calling it twice for the same line and area changes nothing.
void TCustomSeries::ApplyLineMargin(int& a, int& b) const
{
    const int width = LinePen().Width();
    int need = 0;
    if (stairs_)
        need = width;
    else if (width >= 2)
        need = static_cast<int>(Rnd(width * 0.5)) + 1;
    a = std::max(a, need);
    b = std::max(b, need);
}

void TCustomSeries::GetHorizMargins(int& left, int& right)
{
    TCustomLineSeries::GetHorizMargins(left, right);
    // The pointer's size has to be settled before the margins are asked for, because they are
    // derived from it.
    SizePointerForMargins();
    // When points carry their own pointers, only the first can stick out on the left and the last
    // on the right. Each call therefore keeps one side and drops the other into unused.
    if (pointer_->Count() > 0 && PointCount() > 0) {
        int unused = 0;
        pointer_->ItemOrSelf(0).HorizMarginsNeeded(left, unused);
        pointer_->ItemOrSelf(PointCount() - 1).HorizMarginsNeeded(unused, right);
    } else {
        pointer_->HorizMarginsNeeded(left, right);
    }
    if (inflateMargins_) {
        if (drawLine_) ApplyLineMargin(left, right);
        if (OutLineVisible()) {
            left = std::max(left, outLine_->Width());
            right = std::max(right, outLine_->Width());
        }
        if (drawArea_ && LinePen().Visible()) ApplyLineMargin(left, right);
    }
    if (!Vertical() && Marks().Visible()) right = std::max(left, GetMarkDistance());
}

void TCustomSeries::GetVertMargins(int& top, int& bottom)
{
    TCustomLineSeries::GetVertMargins(top, bottom);
    SizePointerForMargins();
    pointer_->VertMarginsNeeded(top, bottom);
    if (inflateMargins_) {
        if (drawLine_) ApplyLineMargin(top, bottom);
        if (OutLineVisible()) {
            top = std::max(top, outLine_->Width());
            bottom = std::max(bottom, outLine_->Width());
        }
        if (drawArea_ && LinePen().Visible()) ApplyLineMargin(top, bottom);
    }
    if (Vertical() && Marks().Visible()) top = std::max(bottom, GetMarkDistance());
    // A 3D line drawn with a height is a band rather than a stroke, so it needs that height as
    // room below. Areas are left out of this.
    if (Is3D() && lineHeight_ > 0 && !drawArea_ && inflateMargins_) bottom = std::max(bottom, lineHeight_);
}

int TCustomSeries::GetMarkDistance() const
{
    const TMarksCallout* callout = Marks().PeekCallout();
    if (!callout) return 0;
    return callout->Length() + callout->Distance();
}

void TCustomSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    MarksSetZ(StartZ);
    if (Vertical()) Marks().ApplyCalloutLength(position);
    TCustomLineSeries::DrawPointMark(index, text, position);
}

// ---------------------------------------------------------------- visible range

bool TCustomSeries::IsPointInChartRect(int index)
{
    // Requires a parent chart, which is dereferenced without a test. A point counts as inside
    // while any part of its pointer's box touches the rectangle, even if its centre is outside:
    // with a half width of 4, a point 4 pixels left of the edge still qualifies.
    const TRect& chartRect = ParentChart()->ChartRect;
    // In 64 bits: positions of far values and sizes from files both reach the ends of int.
    const std::int64_t x = GetPointScreenX(index), y = GetPointScreenY(index);
    const std::int64_t h = pointer_->HorizSize(), v = pointer_->VertSize();
    return x + h >= chartRect.Left && x - h <= chartRect.Right && y + v >= chartRect.Top && y - v <= chartRect.Bottom;
}

// Widens the range found by the base class, where -1 means that nothing is visible. It first takes
// in neighbours whose pointers still reach into the chart, then neighbours sharing the same
// independent value, so points at one position are not split. With values 1, 2, 2, 3 and a last
// index of 1, the last index becomes 2.
void TCustomSeries::CalcFirstLastVisible()
{
    TCustomLineSeries::CalcFirstLastVisible();
    if (FirstVisibleIndex == -1) return;
    const int count = PointCount();
    const TChartValueList* independent = SecondaryList();
    while (LastVisibleIndex + 1 < count && IsPointInChartRect(LastVisibleIndex + 1)) ++LastVisibleIndex;
    while (LastVisibleIndex + 1 < count &&
           independent->GetValueAt(LastVisibleIndex + 1) == independent->GetValueAt(LastVisibleIndex))
        ++LastVisibleIndex;
    while (FirstVisibleIndex > 0 && IsPointInChartRect(FirstVisibleIndex - 1)) --FirstVisibleIndex;
    while (FirstVisibleIndex > 0 &&
           independent->GetValueAt(FirstVisibleIndex - 1) == independent->GetValueAt(FirstVisibleIndex))
        --FirstVisibleIndex;
}

// ---------------------------------------------------------------- mouse

TSeriesPointerStyle TCustomSeries::PointerStyleOf(int index)
{
    // A handler replaces the stored style entirely, so hit tests and the legend agree with what it
    // returns.
    if (OnGetPointerStyle) return OnGetPointerStyle(this, index);
    return pointer_->ItemOrSelf(index).Style();
}

// Tests a box around the point, not the pointer's outline. The comparison is strict: with a size
// of 4 and no tolerance, a mouse 3 pixels away hits and one 4 pixels away misses.
bool TCustomSeries::IsPointHit(int index, int pointX, int pointY, int mouseX, int mouseY)
{
    if (PointerStyleOf(index) == psNothing) return false;
    // Must come before the sizes are read below, since pointer_ is shared and may still hold the
    // size for another point.
    SizePointerFor(index);
    const auto distance = [](std::int64_t a, std::int64_t b) { return a > b ? a - b : b - a; };
    return distance(mouseX, pointX) < std::int64_t{pointer_->HorizSize()} + clickTolerance_ &&
           distance(mouseY, pointY) < std::int64_t{pointer_->VertSize()} + clickTolerance_;
}

// ---------------------------------------------------------------- positions in batch

namespace {
// Innermost open window of this thread. Windows form a chain through outer_, so they must be
// destroyed in the reverse order of their creation, as scoped locals are.
thread_local TBatchPositions* CurrentPositions = nullptr;

// The classes whose GetPointScreenX and GetPointScreenY are TCustomSeries' own: an unstacked one's
// positions are its values' pixels. A class that draws otherwise is not listed and converts per point.
bool PositionsAreValuePixels(const TCustomSeries& series)
{
    // The exact type is compared, not dynamic_cast, so a class derived from a listed one is turned
    // down: it may override the position methods, and the batch would bypass them.
    const std::type_info& type = typeid(series);
    const bool own = type == typeid(TLineSeries) || type == typeid(THorizLineSeries) || type == typeid(TPointSeries) ||
                     type == typeid(TAreaSeries) || type == typeid(THorizAreaSeries);
    return own && !(series.Stacked() == cssStack || series.Stacked() == cssStack100) && series.HorizAxisObject() &&
           series.VertAxisObject() && series.XValues() && series.YValues();
}
}  // namespace

// Opens a window for the series. If its positions are not plain value pixels, series_ is not set
// here, yet the window still becomes current and hides the outer one. Nothing refreshes stored
// pixels when values, axis scaling or stacking change, so a window should not stay open across
// such a change.
TBatchPositions::TBatchPositions(TCustomSeries& series) : outer_(CurrentPositions)
{
    if (PositionsAreValuePixels(series)) series_ = &series;
    CurrentPositions = this;
}

TBatchPositions::TBatchPositions() : outer_(CurrentPositions) { CurrentPositions = this; }

TBatchPositions::~TBatchPositions() { CurrentPositions = outer_; }

// Converts the block of points around index in one call per axis and returns false if the index is
// out of range. The shortest of the three counts is the limit, so neither value array is read past
// its end.
bool TBatchPositions::Fill(int index)
{
    const int count = std::min({series_->PointCount(), series_->XValues()->Count(), series_->YValues()->Count()});
    if (index < 0 || index >= count) return false;
    // Moving back, the window ends at the point; else it starts there.
    const int start = index < from_ ? std::max(0, index - kWindow + 1) : index;
    const int n = std::min(kWindow, count - start);
    series_->HorizAxisObject()->CalcPosValues(series_->XValues()->Values() + start, x_.data(), static_cast<std::size_t>(n));
    series_->VertAxisObject()->CalcPosValues(series_->YValues()->Values() + start, y_.data(), static_cast<std::size_t>(n));
    from_ = start;
    count_ = n;
    return true;
}

bool TBatchPositions::Find(const TCustomSeries* series, int index, int& x, int& y)
{
    TBatchPositions* window = CurrentPositions;
    if (!window || window->series_ != series) return false;
    // The cast to unsigned folds two range checks into one: an index below from_ gives a negative
    // offset, which becomes a huge number and fails the comparison with count_. The offset is
    // computed anew on each call because Fill moves from_.
    const auto at = [window, index] { return static_cast<std::uint64_t>(std::int64_t{index} - window->from_); };
    if (at() >= static_cast<std::uint64_t>(window->count_) && !window->Fill(index)) return false;
    x = window->x_[at()];
    y = window->y_[at()];
    return true;
}

// Gives the same pixels with or without an open window; the window only saves conversions. Loops
// over many points gain by opening one first.
void TCustomSeries::DrawnPosition(int index, int& x, int& y)
{
    if (TBatchPositions::Find(this, index, x, y)) return;
    x = GetPointScreenX(index);
    y = GetPointScreenY(index);
}

namespace {
double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    // t is the position of the nearest spot along the segment, clamped so that it stays between
    // the ends. For the segment (0,0) to (10,0) and the point (13,4), t is 1.3, clamped to 1, and
    // the distance is hypot(3, 4) = 5. A segment of zero length uses t = 0 and measures to its
    // single point.
    double t = length2 == 0 ? 0 : ((px - ax) * dx + (py - ay) * dy) / length2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}
}  // namespace

// Tests the line between two points and then, if an area is drawn, the surface beneath it. The
// order of from and to matters for stairs, because the step's corner depends on which point comes
// first.
bool TCustomSeries::SegmentHit(int from, int to, int x, int y)
{
    int x0, y0, x1, y1;
    DrawnPosition(from, x0, y0);
    DrawnPosition(to, x1, y1);
    TCustomAxisPanel* chart = ParentChart();
    if (Is3D()) {
        // In 3D the line is a ribbon, so the target is the quadrilateral between the segment and
        // its copy shifted by the chart's depth. The sums saturate because positions of far values
        // can already be at the limits of int.
        const int dx = chart->DepthWidth, dy = -chart->DepthHeight;
        const auto add = [](int a, int b) { return SaturatedInt(std::int64_t{a} + b); };
        const TPointArray quad{{x0, y0}, {x1, y1}, {add(x1, dx), add(y1, dy)}, {add(x0, dx), add(y0, dy)}};
        if (PointInPolygon({x, y}, quad)) return true;
    } else {
        // A click on any pixel the pen covers counts, plus the tolerance.
        const double reach = clickTolerance_ + 0.5 + LinePen().Width() / 2.0;
        auto near = [&](int ax, int ay, int bx, int by) { return DistanceToSegment(x, y, ax, ay, bx, by) <= reach; };
        // Inverted stairs move along Y at the first point and then across; normal ones go across
        // first and move along Y at the second point.
        if (stairs_) {
            const bool hit = invertedStairs_ ? near(x0, y0, x0, y1) || near(x0, y1, x1, y1)
                                             : near(x0, y0, x1, y0) || near(x1, y0, x1, y1);
            if (hit) return true;
        } else if (near(x0, y0, x1, y1)) {
            return true;
        }
    }
    if (!drawArea_) return false;
    // The origin is fetched for each end separately, since in a stack the lower edge of the area
    // follows the series beneath.
    const int o0 = GetOriginPos(from), o1 = GetOriginPos(to);
    const TPointArray area = Vertical() ? TPointArray{{x0, y0}, {x1, y1}, {x1, o1}, {x0, o0}}
                                        : TPointArray{{x0, y0}, {x1, y1}, {o1, y1}, {o0, y0}};
    return PointInPolygon({x, y}, area);
}

// Returns the index of the point under the mouse, or -1. A hit on the line between two points
// reports the one visited first, which is the lower index normally and the higher one on an
// inverted axis.
int TCustomSeries::PointAtScreen(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || PointCount() == 0) return -1;
    // Has to precede every comparison, as the positions tested below lie in the plane of the
    // series, not on the tilted screen.
    if (Is3D()) chart->Canvas().Unproject(x, y, StartZ);
    if (const int inherited = TCustomLineSeries::PointAtScreen(x, y); inherited != -1) return inherited;
    if (FirstVisibleIndex == -1 || LastVisibleIndex == -1) return -1;
    // The line entering from the left belongs to a point before the visible range, so with
    // clickable lines the search starts one point earlier.
    const int first = clickableLine_ ? std::max(0, FirstVisibleIndex - 1) : FirstVisibleIndex;
    const int last = std::min(LastVisibleIndex, PointCount() - 1);
    const TChartAxis* independent = IndependentAxis();
    const bool backwards = independent && independent->Inverted();
    const int step = backwards ? -1 : 1;
    int previous = -1;
    for (int i = backwards ? last : first; backwards ? i >= first : i <= last; i += step) {
        int px, py;
        DrawnPosition(i, px, py);
        // An exact match on the point's pixel counts even when its pointer is hidden or has the
        // style psNothing.
        if ((pointer_->ItemOrSelf(i).Visible() && IsPointHit(i, px, py, x, y)) || (px == x && py == y)) return i;
        if (previous != -1 && clickableLine_ && SegmentHit(previous, i, x, y)) return previous;
        previous = i;
    }
    return -1;
}

bool TCustomSeries::HasClickHandlers() const
{
    return TCustomLineSeries::HasClickHandlers() || (pointer_->Visible() && static_cast<bool>(OnClickPointer));
}

// The base class fires first because its handler decides the chart's MouseReply, which is read
// afterwards to see whether OnClickPointer may still run.
void TCustomSeries::FireClick(int index, TMouseButton button, TShiftState shift, int x, int y, bool onPointer)
{
    TCustomLineSeries::FireClick(index, button, shift, x, y);
    TCustomAxisPanel* chart = ParentChart();
    // A click the series' OnClick took goes no further.
    if (onPointer && chart && chart->MouseReply() == TEventReply::PassOn && OnClickPointer)
        OnClickPointer(this, index, x, y);
}

// ---------------------------------------------------------------- legend

void TCustomSeries::PaintLegendSymbol(int index, const TRect& rect)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    // An index of -1 stands for the series as a whole; other values colour the entry as that
    // point.
    const TColor color = index == -1 ? GetSeriesColor() : GetLegendItemColor(index);
    TSeriesPointer& pointer = pointer_->ItemOrSelf(index);
    auto lineSymbol = [&] {
        canvas.AssignPen(LinePen());
        canvas.Pen().SetColor(color);
        const int middle = (rect.Top + rect.Bottom) / 2;
        canvas.Line(rect.Left, middle, rect.Right, middle);
    };
    if (pointer.Visible()) {
        const TSeriesPointerStyle style = PointerStyleOf(index);
        // The order of drawing decides what covers what: the pointer goes before the line when
        // pointerBehind_ is set and after it otherwise.
        if (pointerBehind_) DrawPointerLegendSymbol(pointer, color, rect, style, drawLine_);
        if (drawLine_) lineSymbol();
        if (!pointerBehind_) DrawPointerLegendSymbol(pointer, color, rect, style, drawLine_);
        return;
    }
    // Without a visible pointer, areas and series that draw no line fall back to the base class's
    // symbol, with the hover pen applied beforehand.
    if (!drawLine_ || drawArea_) {
        ApplyHoverPen(index);
        TCustomLineSeries::PaintLegendSymbol(index, rect);
        return;
    }
    if (Is3D()) {
        canvas.AssignPen(LinePen());
        canvas.Brush().SetColor(color);
        chart->DrawLegendSymbolRect(rect);
        return;
    }
    lineSymbol();
}
