/*
 * Turns the visible values into consecutive angles around a circle and draws, shadows and
 * hit-tests one slice for each. A drawing runs in three steps: the layout before it saves the
 * chart rectangle and hole size and may change both, the drawing itself computes missing angles
 * and paints the slices, and the step after it puts the saved values back. The angles are kept
 * from one use to the next in angles_, and an empty angles_ means they have to be computed again,
 * so changes to the points empty it. Pulled-out offsets and slice heights sit in lists indexed by
 * point, which must follow deletions and swaps. Angles are radians without the rotation, which is
 * added when drawing.
 */
#include "chart/series/SeriesPie.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/series/Series.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/PropertyCopy.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Radians times this give degrees, the unit that PieAngles and the shadows' DrawEllipse are called
// with.
constexpr double kDegrees = 180 / kPi;
// Points on the rim of a slice's hit polygon.
constexpr int kHitRimPoints = 32;

int RndInt(double value) { return static_cast<int>(Rnd(value)); }

// |value| for the angle sums; a value without a size (infinite, not a number) takes no room.
double SliceSize(double value)
{
    const double size = std::fabs(value);
    return std::isfinite(size) ? size : 0;
}

}  // namespace

// ---------------------------------------------------------------- slice value lists

int TSliceValueList::Get(int index) const
{
    // Reading past the end gives 0, so a list may stay shorter than the number of points.
    return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)] : 0;
}

// The list grows on demand: Set(5, 30) on an empty list leaves six items, the first five 0.
// Negative indexes are ignored. A repaint is asked for when the item's value really changes, which
// lets MarkBiggest call this during a drawing without starting another one each time.
void TSliceValueList::Set(int index, int value)
{
    if (index < 0) return;
    if (index >= Count()) items_.resize(static_cast<std::size_t>(index) + 1, 0);
    int& item = items_[static_cast<std::size_t>(index)];
    if (item == value) return;
    item = value;
    if (pie_) pie_->RequestRepaint();
}

void TSliceValueList::Delete(int index)
{
    // Later items move down one place, as the points do. An index past the end has no stored item
    // to remove.
    if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

void TSliceValueList::Exchange(int i, int j, int pointCount)
{
    // An empty list stays empty, because swapping zeros changes nothing and a list with items
    // makes DrawAllPoints treat the slices as offset or of different heights.
    if (items_.empty()) return;
    // Padding lets a stored item change places with one not stored yet: {30} with points 0 and 3
    // of four swapped becomes {0, 0, 0, 30}.
    if (Count() < pointCount) items_.resize(static_cast<std::size_t>(pointCount), 0);
    if (i < 0 || j < 0 || i >= Count() || j >= Count()) return;
    std::swap(items_[static_cast<std::size_t>(i)], items_[static_cast<std::size_t>(j)]);
}

// ---------------------------------------------------------------- the pie

TPieSeries::TPieSeries(TComponent* owner)
    : TCircledSeries(owner),
      bevel_(std::make_unique<TPieBevel>(this)),
      otherSlice_(std::make_unique<TPieOtherSlice>(this)),
      pieMarks_(std::make_unique<TPieMarks>(this))
{
    XValues()->SetName(std::string());
    YValues()->SetName(DuvMsgValuesPie);
    Marks().InitVisible(true);
    Marks().Callout().DefaultLength = 8;
    Marks().Callout().SetLength(8);
    InitColorEachPoint(true);
    StoresXValues = false;
    TDuvGradient* gradient = CircleGradient();
    gradient->SetStartColor(clWhite);
    gradient->InitDirection(gdRadial);
}

TPieSeries::~TPieSeries() = default;

void TPieSeries::DeclareProperties(TPropertyDeclarer<TPieSeries>& p)
{
    using P = TPieSeries;
    p.Integer("AngleSize", &P::AngleSize, &P::SetAngleSize).Default(360);
    // Stored answers false whatever the value is, here and for BevelPercent.
    p.Boolean("AutoMarkPosition", &P::AutoMarkPosition, &P::SetAutoMarkPosition).Stored([](const P&) { return false; });
    p.Object("Bevel", [](const P& s) { return &s.Bevel(); }, &P::SetBevel);
    p.Integer("BevelPercent", &P::BevelPercent, &P::SetBevelPercent).Stored([](const P&) { return false; });
    p.Color("CircleBackColor", &P::CircleBackColor, &P::SetCircleBackColor).Default(clDefault);
    p.Boolean("Dark3D", &P::Dark3D, &P::SetDark3D).Default(true);
    p.Integer("DarkPen", &P::DarkPen, &P::SetDarkPen).Default(0);
    p.Enum("EdgeStyle", &P::EdgeStyle, &P::SetEdgeStyle).Default(edNone);
    p.Integer("ExplodeBiggest", &P::ExplodeBiggest, &P::SetExplodeBiggest).Default(0);
    p.Object("Gradient", &P::CircleGradient, &P::SetCircleGradient);
    p.Integer("GradientBright", &P::GradientBright, &P::SetGradientBright).Default(0);
    p.Enum("MultiPie", &P::MultiPie, &P::SetMultiPie).Default(mpAutomatic);
    p.Object("OtherSlice", [](const P& s) { return &s.OtherSlice(); }, &P::SetOtherSlice);
    p.Object("PieMarks", [](const P& s) { return &s.PieMarks(); }, &P::SetPieMarks);
    p.Object("PiePen", [](const P& s) { return &s.Pen(); }, &P::SetPen);
    p.Object("PieValues", &P::PieValues, &P::SetPieValues);
    p.Integer("RotationAngle", &P::RotationAngle, &P::SetRotationAngle).Default(0);
    p.Boolean("UsePatterns", &P::UsePatterns, &P::SetUsePatterns).Default(false);
}

void TPieSeries::SetEdgeStyle(TEdgeStyle value)
{
    if (SetIfChanged(edgeStyle_, value)) RequestRepaint();
}

void TPieSeries::SetMultiPie(TMultiPie value)
{
    if (SetIfChanged(multiPie_, value)) RequestRepaint();
}

void TPieSeries::SetExplodeBiggest(int value)
{
    ChangeInteger(explodeBiggest_, value);
    // Writes the offset into ExplodedSlice at once. DrawAllPoints repeats this for positive values
    // alone, so this call is what returns the biggest slice to its place when the setting goes
    // back to 0.
    MarkBiggest();
}

void TPieSeries::SetGradientBright(int value)
{
    ChangeInteger(gradientBright_, value);
    // Zero also brings back the white start colour that the constructor gives the gradient.
    if (value == 0) CircleGradient()->SetStartColor(clWhite);
}

void TPieSeries::SetParentChart(TCustomAxisPanel* value)
{
    if (value == ParentChart()) return;
    TCircledSeries::SetParentChart(value);
    // Runs after the base call, when the parent has already changed, and is left out while the
    // series is being destroyed.
    if (!HasState(csDestroying)) otherSlice_->MoveLegendToChart();
}

void TPieSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TPieSeries*>(source)) {
        AssignPublishedNamed(*this, *other,
                             {"AngleSize", "Bevel", "Dark3D", "DarkPen", "MultiPie", "UsePatterns", "OtherSlice", "PieMarks"});
        // Unpublished here (a donut publishes its hole), and the slices a user pulled out; the
        // setter of the biggest slice's offset pulls out a slice of this pie's data.
        donutPercent_ = other->donutPercent_;
        explodeBiggest_ = other->explodeBiggest_;
        ExplodedSlice.Assign(other->ExplodedSlice);
        SliceHeight.Assign(other->SliceHeight);
    }
    TCircledSeries::AssignFormat(source);
    // A pie's own look colours each slice; another pie's copy keeps what its source has.
    if (!dynamic_cast<const TPieSeries*>(source)) SetColorEachPoint(true);
}

// ---------------------------------------------------------------- points

void TPieSeries::ClearStorage()
{
    TCircledSeries::ClearStorage();
    ExplodedSlice.Clear();
    SliceHeight.Clear();
    // Makes DrawAllPoints and DrawSlice compute the angles again before they use them.
    angles_.clear();
}

void TPieSeries::ClearPoints()
{
    TCircledSeries::ClearPoints();
    angles_.clear();
}

void TPieSeries::DeletePoint(int index)
{
    TCircledSeries::DeletePoint(index);
    // Both lists are indexed by point, so they have to lose the same index, or the later slices
    // would take over their neighbours' offsets and heights.
    ExplodedSlice.Delete(index);
    SliceHeight.Delete(index);
    angles_.clear();
}

void TPieSeries::SwapPoints(int i, int j)
{
    TCircledSeries::SwapPoints(i, j);
    ExplodedSlice.Exchange(i, j, PointCount());
    SliceHeight.Exchange(i, j, PointCount());
    angles_.clear();
}

void TPieSeries::SortByOrder()
{
    XValues()->SetOrder(loAscending);
    RequestRepaint();
}

void TPieSeries::WriteData(TStream& stream) const
{
    // The other slice is made again before every drawing; a file holds only the user's points.
    const_cast<TPieSeries*>(this)->RemoveOtherSlice();
    TCircledSeries::WriteData(stream);
}

void TPieSeries::AddRandomSamples(int count, bool)
{
    const std::string* labels[] = {&DuvMsgSampleCars,     &DuvMsgSamplePhones, &DuvMsgSampleTables,
                                   &DuvMsgSampleMonitors, &DuvMsgSampleLamps,  &DuvMsgSampleKeyboards,
                                   &DuvMsgSampleBikes,    &DuvMsgSampleChairs};
    // The labels start over after eight, so the ninth point is named like the first.
    for (int i = 0; i < count; ++i) AddPointY(RandomInt(1000) + 1, *labels[i % 8]);
}

int TPieSeries::GetPointScreenX(int index)
{
    if (index >= 0 && index < PointCount() && IsOtherSlicePoint(index)) return 0;
    return TCircledSeries::GetPointScreenX(index);
}

void TPieSeries::GetPointScreenXY(int index, int& x, int& y)
{
    // Without computed angles the base class answers. Otherwise the position is in the middle of
    // the slice's arc, moved outward with a pulled-out slice: a radius of 100 and an offset of 20
    // percent give a point 120 from the centre.
    if (index < 0 || index >= static_cast<int>(angles_.size())) return TCircledSeries::GetPointScreenXY(index, x, y);
    int xr, yr;
    ExplodedRadii(index, xr, yr);
    const TPoint p = PointAtAngle(angles_[static_cast<std::size_t>(index)].MidAngle, xr, yr);
    x = p.X;
    y = p.Y;
}

// A pie never widens an axis range: it answers what the axes show already.
double TPieSeries::MaxXValue()
{
    TChartAxis* axis = HorizAxisObject();
    return axis ? axis->Maximum() : 0;
}

double TPieSeries::MinXValue()
{
    TChartAxis* axis = HorizAxisObject();
    return axis ? axis->Minimum() : 0;
}

double TPieSeries::MaxYValue()
{
    TChartAxis* axis = VertAxisObject();
    return axis ? axis->Maximum() : 0;
}

double TPieSeries::MinYValue()
{
    TChartAxis* axis = VertAxisObject();
    return axis ? axis->Minimum() : 0;
}

void TPieSeries::CalcFirstLastVisible()
{
    if (otherSlice_->Active()) return TCircledSeries::CalcFirstLastVisible();
    PageIndexRange(FirstVisibleIndex, LastVisibleIndex);
    // An index of -1 means the page gave no range, so the base class sets one after all.
    if (FirstVisibleIndex == -1) TCircledSeries::CalcFirstLastVisible();
}

// ---------------------------------------------------------------- angles and explode

int TPieSeries::EffectiveAngleSize() const { return std::clamp(angleSize_, -360, 360); }

// Lays the slices end to end from angle 0, in the direction given by the sign of the angle size.
// Values 10, 30 and 60 in a full circle have shares 1/6, 1/2 and 1 of the largest, 5/3 in total,
// and so end at 36, 144 and 360 degrees. Negative values count by their size.
void TPieSeries::CalcAngles()
{
    const double full = EffectiveAngleSize() * kPi / 180;
    const int count = PointCount();
    // There is an entry for every point, so that angles_ can be indexed by point. Points outside
    // the visible range keep the default angles.
    angles_.assign(static_cast<std::size_t>(count), TPieAngle{});
    if (FirstVisibleIndex < 0 || LastVisibleIndex >= count) return;
    const double* values = YValues()->Values();
    // Sums of sizes over the largest one, so that huge values neither overflow nor lose the
    // last slice's exact end. Divided, not multiplied by the reciprocal: that of a subnormal
    // largest size is infinite.
    double largest = 0;
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i)
        if (!IsGrouped(i)) largest = std::max(largest, SliceSize(values[i]));
    auto share = [largest](double value) { return largest > 0 ? SliceSize(value) / largest : 0; };
    double total = 0;
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i)
        if (!IsGrouped(i)) total += share(values[i]);
    double sum = 0;
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) {
        TPieAngle& a = angles_[static_cast<std::size_t>(i)];
        a.StartAngle = i == FirstVisibleIndex ? 0 : angles_[static_cast<std::size_t>(i) - 1].EndAngle;
        // With nothing to share out, the first visible slice ends at the full angle and the
        // following ones start and end there, so the first fills the pie and the rest have no
        // width.
        if (total == 0) {
            a.EndAngle = full;
        } else {
            // A grouped point adds nothing to the sum and so ends where it starts. It still needs
            // its entry, because the next slice takes its start from it.
            if (!IsGrouped(i)) sum += share(values[i]);
            // sum repeats the additions of total in the same order, so at the last slice the two
            // are equal and the end is exactly full, with no rounding gap left by the
            // multiplication and division.
            a.EndAngle = sum == total ? full : sum * full / total;
            // A slice never spans more than the whole pie, in either direction.
            if (std::fabs(a.EndAngle - a.StartAngle) > std::fabs(full)) a.EndAngle = a.StartAngle + full;
        }
        a.MidAngle = (a.StartAngle + a.EndAngle) / 2;
    }
}

TPieAngle TPieSeries::AngleOf(int index) const
{
    if (index < 0 || index >= static_cast<int>(angles_.size())) return {};
    return angles_[static_cast<std::size_t>(index)];
}

// The shift of a pulled-out slice in pixels, from a percentage of the radii along its middle
// angle. dy counts upward, so callers subtract it: radius 200, offset 30 and a middle at 90
// degrees give dx 0 and dy 60, and the slice is drawn 60 pixels higher. SliceOffsets and the
// angles must be set before, otherwise the shift is zero or in the wrong direction.
void TPieSeries::ExplodedOffset(int index, int& dx, int& dy) const
{
    dx = dy = 0;
    if (!SliceOffsets || ExplodedSlice.Empty()) return;
    const int e = ExplodedSlice.Get(index);
    if (e <= 0) return;
    const double theta = AngleOf(index).MidAngle + RotationRadians();
    dx = RndInt(std::cos(theta) * XRadius * e * 0.01);
    dy = RndInt(std::sin(theta) * YRadius * e * 0.01);
}

// The radii on which a point's screen position lies. Unlike ExplodedOffset this doesn't depend on
// SliceOffsets, and a negative offset shortens the radii: 150 becomes 180 at 20 and 120 at -20.
void TPieSeries::ExplodedRadii(int index, int& xRadius, int& yRadius) const
{
    const int e = ExplodedSlice.Get(index);
    if (e == 0) {
        xRadius = XRadius;
        yRadius = YRadius;
        return;
    }
    xRadius = RndInt(XRadius * (1 + e * 0.01));
    yRadius = RndInt(YRadius * (1 + e * 0.01));
}

int TPieSeries::SliceDepth(int index) const
{
    // A point past the end of the list has the full depth, although Get would answer 0 for it. An
    // item inside the list is a percentage of the depth: 40 between Z 0 and 50 ends at 20, and 0
    // ends at StartZ, also where Set put the 0 in as padding.
    if (index >= SliceHeight.Count()) return EndZ;
    return StartZ + RndInt(SliceHeight.Get(index) * (EndZ - StartZ) * 0.01);
}

// Stores the ExplodeBiggest offset for the biggest slice, on a chart with pages the biggest of the
// current page. Offsets stored for other slices are left alone. With fewer than two points there
// is nothing to pull a slice away from.
void TPieSeries::MarkBiggest()
{
    const int count = PointCount();
    if (count < 2) return;
    TCustomAxisPanel* chart = ParentChart();
    const bool paging = chart && chart->Pages() && chart->Pages()->MaxPointsPerPage() > 0;
    int biggest = -1;
    if (paging) {
        int first = -1, last = -1;
        PageIndexRange(first, last);
        // A page without points or with a single one is left as it is, like a pie of fewer than
        // two points.
        if (first == -1 || first == last) return;
        for (int i = first; i <= last; ++i)
            if (biggest == -1 || YValues()->GetValueAt(i) > YValues()->GetValueAt(biggest)) biggest = i;
    } else {
        biggest = YValues()->LocateValue(YValues()->GetMaximum());
    }
    if (biggest >= 0) ExplodedSlice.Set(biggest, explodeBiggest_);
}

// ---------------------------------------------------------------- layout

void TPieSeries::FireBeforeDrawValues()
{
    TCustomAxisPanel* chart = ParentChart();
    MarksTakeRoom = !pieMarks_->InsideSlice();
    // The chart's rectangle is shared by its series, so what this pie changes for itself is saved
    // here and put back by FireAfterDrawValues.
    if (chart) savedChartRect_ = chart->ChartRect;
    savedDonutPercent_ = donutPercent_;
    layoutSaved_ = chart != nullptr;
    if (multiPie_ == mpConcentric) {
        // The concentric layout scales the radii and therefore needs the base class to have set
        // them first. The automatic layout below is the other way round: it narrows the chart
        // rectangle and so has to come before the base call.
        TCircledSeries::FireBeforeDrawValues();
        ConcentricLayout();
        return;
    }
    ConcentricRing = false;
    if (multiPie_ == mpAutomatic) AutoMultiPieLayout();
    TCircledSeries::FireBeforeDrawValues();
}

void TPieSeries::FireAfterDrawValues()
{
    donutPercent_ = savedDonutPercent_;
    // layoutSaved_ guards against restoring a rectangle that was never saved, as when the pie had
    // no chart before the drawing. The next pie then lays itself out from the whole area again.
    if (layoutSaved_ && ParentChart()) ParentChart()->ChartRect = savedChartRect_;
    layoutSaved_ = false;
    TCircledSeries::FireAfterDrawValues();
}

// Gives each active pie of the same family its own cell in a grid filled row by row. n is their
// number and k the place of this one among them. A single pie keeps the whole rectangle.
void TPieSeries::AutoMultiPieLayout()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    int n = 0, k = 0;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        TCustomChartSeries* other = chart->GetSeries(i);
        if (!other->Active() || !SameClassFamily(*other)) continue;
        if (other == this) k = n;
        ++n;
    }
    if (n < 2) return;
    // Columns are the rounded root and rows the root plus a half, rounded: two pies give 1 column
    // and 2 rows, five give 2 columns and 3 rows. The fifth pie, with k 4, lands in column 0 of
    // row 2.
    const int columns = RndInt(std::sqrt(static_cast<double>(n)));
    const int rows = RndInt(std::sqrt(static_cast<double>(n)) + 0.5);
    const TRect r = chart->ChartRect;
    const int w = (r.Right - r.Left) / columns, h = (r.Bottom - r.Top) / rows;
    TRect cell;
    cell.Left = r.Left + w * (k % columns);
    // A tenth of the cell stays free on the right, and below at the bottom, to keep neighbouring
    // pies apart.
    cell.Right = cell.Left + RndInt(w * 0.9);
    cell.Top = r.Top + h * (k / columns);
    cell.Bottom = cell.Top + RndInt(h * 0.9);
    if (chart->View3D()) chart->Canvas().ProjectRect(cell, 0, cell);
    chart->ChartRect = cell;
}

// Makes this pie one ring among the active concentric pies of the chart, the first in series order
// innermost. m counts all of them, j those before this one, and previous ends up as the next ring
// inward.
void TPieSeries::ConcentricLayout()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    int m = 0, j = 0;
    const TPieSeries* previous = nullptr;
    bool passed = false;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        auto* pie = dynamic_cast<TPieSeries*>(chart->GetSeries(i));
        if (!pie || !pie->Active() || pie->MultiPie() != mpConcentric) continue;
        ++m;
        if (pie == this) passed = true;
        if (!passed) {
            ++j;
            previous = pie;
        }
    }
    if (m == 0) return;
    ConcentricRing = true;
    // 100 / m is an integer division: three pies get 0.33, 0.66 and 0.99 of the radius, so a
    // radius of 200 becomes 66, 132 and 198.
    const double f = (100 / m) * (j + 1) * 0.01;
    XRadius = RndInt(XRadius * f);
    YRadius = RndInt(YRadius * f);
    // The rectangle and sizes must follow the new radii, because DrawShadows works from CircleRect
    // and DrawPoint tests the width and height.
    CircleRect = {CircleXCenter - XRadius, CircleYCenter - YRadius, CircleXCenter + XRadius, CircleYCenter + YRadius};
    CircleWidth = 2 * XRadius;
    CircleHeight = 2 * YRadius;
    // The hole is as wide as the ring inside: 66 of 132 is 50 percent, 132 of 198 is 67. This
    // reads the radius the previous pie was left with by its own layout, so that pie has to be
    // laid out first. The innermost pie has no hole.
    donutPercent_ = previous && XRadius != 0 ? RndInt(previous->XRadius * 100.0 / XRadius) : 0;
}

// ---------------------------------------------------------------- drawing

void TPieSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    ApplyFrame();
    // Comes before the search below, so that the biggest slice's offset counts as well.
    if (explodeBiggest_ > 0) MarkBiggest();
    int mostExploded = -1;
    if (!ExplodedSlice.Empty())
        for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i)
            if (ExplodedSlice.Get(i) > 0 && (mostExploded == -1 || ExplodedSlice.Get(i) > ExplodedSlice.Get(mostExploded)))
                mostExploded = i;
    // ExplodedOffset below needs the middle angles, and it answers zero unless SliceOffsets is
    // set, so both have to be ready before the circle is shrunk.
    if (angles_.empty()) CalcAngles();
    SliceOffsets = mostExploded != -1 || !SliceHeight.Empty();
    if (mostExploded != -1) {
        int dx, dy;
        ExplodedOffset(mostExploded, dx, dy);
        TRect r = CircleRect;
        // Shrinks the circle by half of the largest offset on each side to make room for the slice
        // pulled out: a dx of 60 or -60 takes 30 pixels from the left and 30 from the right.
        r.Left += std::abs(dx) / 2;
        r.Right -= std::abs(dx) / 2;
        r.Top += std::abs(dy) / 2;
        r.Bottom -= std::abs(dy) / 2;
        SetCircleRect(r);
    }
    if ((Shadow().Visible() || Emboss().Visible()) && multiPie_ != mpConcentric) DrawShadows();
    TCanvas3D& canvas = chart->Canvas();
    // In 2D, or on a canvas that can rotate fully, the base class draws the points. On other 3D
    // canvases slices overlap by drawing order, so they are painted from the back to the front.
    if (!chart->View3D() || canvas.SupportsFullRotation()) {
        TCircledSeries::DrawAllPoints();
    } else {
        const std::vector<int> order = SlicesInDepthOrder();
        const int first = order.empty() ? -1 : FirstVisibleIndex, last = LastVisibleIndex;
        const THookedPoints hooked(this);
        for (int index : order) {
            const bool offsets = SliceOffsets;
            // A pie that isn't a full circle shows the cut faces of its first and last slice, and
            // DrawSlice asks for sides when SliceOffsets is set. Setting it for one slice moves
            // nothing, since it was off because no visible slice has a positive offset.
            if (EffectiveAngleSize() != 360 && (index == first || index == last)) SliceOffsets = true;
            hooked.Draw(this, index);
            SliceOffsets = offsets;
        }
    }
    if (TChartLegend* legend = otherSlice_->PeekLegend(); legend && legend->Visible()) {
        TChartLegend* current = CurrentLegend;
        // The other slice's legend is painted as the current one, and the guard puts the former
        // one back even if painting throws.
        CurrentLegend = legend;
        const TScopeGuard restore([this, current] { CurrentLegend = current; });
        legend->PaintLegend();
    }
}

void TPieSeries::DrawShadows()
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    TRect circle = CircleRect;
    if (chart->View3D() && !canvas.SupportsFullRotation()) canvas.ProjectRect(circle, StartZ - 10, circle);
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending(circle, Transparency()) : nullptr;
    // Widens the shadow by twice the pen width on each side, 6 pixels for a pen of 3. This applies
    // to shadows drawn slice by slice.
    const int grow = Pen().Visible() ? 2 * Pen().Width() : 0;
    for (TDuvShadow* effect : {&Shadow(), static_cast<TDuvShadow*>(&Emboss())}) {
        if (!effect->Visible()) continue;
        // With no slice moved, one shape over the whole angle range is enough. Otherwise each
        // slice's shadow gets the same shift as the slice itself.
        if (!SliceOffsets) {
            effect->DrawEllipse(canvas, circle, RotationAngle(), RotationAngle() + EffectiveAngleSize(), donutPercent_);
            continue;
        }
        for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) {
            int dx, dy;
            ExplodedOffset(i, dx, dy);
            TRect r{circle.Left - grow + dx, circle.Top - grow - dy, circle.Right + grow + dx, circle.Bottom + grow - dy};
            const TPieAngle a = AngleOf(i);
            effect->DrawEllipse(canvas, r, (a.StartAngle + RotationRadians()) * kDegrees,
                                (a.EndAngle + RotationRadians()) * kDegrees, donutPercent_);
        }
    }
    if (blend) canvas.EndBlending(blend);
}

// A sort key for painting from back to front: the angular distance from the top of the circle,
// which is the back of the pie. On an unrotated pie a slice from 0 to 90 degrees gets 4.5 degrees
// and is painted before one from 200 to 260, which gets 167.
double TPieSeries::SliceDepthKey(int index) const
{
    const TPieAngle angle = AngleOf(index);
    const double s = angle.StartAngle + RotationRadians(), e = angle.EndAngle + RotationRadians();
    // Both edges are moved inward by 5 percent of the slice's width, so that two neighbours don't
    // get the same distance from the edge they share.
    const double d = (e - s) * 0.05;
    auto fromTop = [](double x) {
        while (x > 2 * kPi) x -= 2 * kPi;
        if (x < kPi / 2) return kPi / 2 - x;
        if (x < 3 * kPi / 2) return x - kPi / 2;
        return kPi - (x - 3 * kPi / 2);
    };
    const double ga = fromTop(s + d), gb = fromTop(e - d);
    // A slice reaching into the back half counts by its edge nearest the top, and one with both
    // edges in the front half by its farthest, which puts the frontmost slices last.
    return (ga <= kPi / 2 || gb <= kPi / 2) ? std::min(ga, gb) : std::max(ga, gb);
}

std::vector<int> TPieSeries::SlicesInDepthOrder() const
{
    std::vector<int> order;
    if (FirstVisibleIndex < 0) return order;
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) order.push_back(i);
    std::vector<double> keys(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) keys[k] = SliceDepthKey(order[k]);
    // The callbacks receive positions in the two vectors, not point indexes. The swap must change
    // both vectors, or the keys would no longer belong to their slices.
    QuickSortRange(
        0, static_cast<int>(order.size()) - 1, [&](int a, int b) { return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)] ? -1 : keys[static_cast<std::size_t>(a)] > keys[static_cast<std::size_t>(b)] ? 1 : 0; },
        [&](int a, int b) {
            std::swap(order[static_cast<std::size_t>(a)], order[static_cast<std::size_t>(b)]);
            std::swap(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
        });
    return order;
}

TBrushStyle TPieSeries::SlicePattern(int index) const
{
    const TCustomAxisPanel* chart = ParentChart();
    const bool mono = chart && chart->Monochrome();
    // On a monochrome chart DrawPoint fills every slice from black, so the patterns are what tells
    // the slices apart there.
    if ((usePatterns_ || mono) && index != -1) return SeriesPatternStyle(index);
    return bsSolid;
}

void TPieSeries::GradientColors(TDuvGradient& gradient, TColor color) const
{
    gradient.SetEndColor(color);
    // With brightness 0 both ends have the slice's colour and the fill looks plain. The limit of
    // 255 keeps the amount within a byte: 300 would otherwise wrap round to 44.
    if (gradientBright_ == 0)
        gradient.SetStartColor(color);
    else if (gradientBright_ < 0)
        gradient.SetStartColor(DarkenColor(color, static_cast<std::uint8_t>(std::min(255, -gradientBright_))));
    else
        gradient.SetStartColor(LightenColor(color, static_cast<std::uint8_t>(std::min(255, gradientBright_))));
}

void TPieSeries::SetPiePen(int index)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    // A hover pen takes the place of the series' own pen settings for this slice.
    if (ApplyHoverPen(index)) return;
    if (darkPen_ <= 0)
        canvas.AssignPen(Pen());
    else
        canvas.AssignPenColor(Pen(), DarkenColor(GetPointColor(index), static_cast<std::uint8_t>(255 - std::min(255, darkPen_))));
    // Lets the gaps of a dashed pen show what lies beneath, not the background colour.
    if (Pen().Style() != psSolid) canvas.SetBackMode(TRANSPARENT);
}

void TPieSeries::DrawPoint(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    // Circles under 5 pixels in either direction are left out, and grouped points too, since the
    // other slice stands for them.
    if (!chart || CircleWidth < 5 || CircleHeight < 5 || IsGrouped(index)) return;
    TCanvas3D& canvas = chart->Canvas();
    const TColor color = chart->Monochrome() ? clBlack : GetPointColor(index);
    if (color == clNone) {
        canvas.Brush().SetStyle(bsClear);
    } else {
        chart->ApplyBrush(color, Brush(), EffectiveBackColor());
        canvas.Brush().SetStyle(SlicePattern(index));
        if (CircleGradient()->Visible()) {
            TDuvGradient* gradient = canvas.Brush().GetGradient();
            // The colours are changed in the canvas brush's copy, so the series' own gradient
            // isn't altered from slice to slice.
            gradient->Assign(CircleGradient());
            GradientColors(*gradient, color);
            gradient->SetVisible(true);
        } else if (TDuvGradient* gradient = canvas.Brush().PeekGradient()) {
            // The canvas brush may still carry the gradient of something drawn earlier, which
            // would cover the plain colour.
            gradient->SetVisible(false);
        }
    }
    SetPiePen(index);
    DrawSlice(index);
}

void TPieSeries::DrawSlice(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    // Needed when a slice is drawn without DrawAllPoints having run since the points changed.
    if (angles_.empty()) CalcAngles();
    int dx, dy;
    ExplodedOffset(index, dx, dy);
    const int x0 = CircleXCenter + dx, y0 = CircleYCenter - dy;
    const TPieAngle a = AngleOf(index);
    const double start = a.StartAngle + RotationRadians(), end = a.EndAngle + RotationRadians();
    if (chart->View3D()) {
        // A slice that already has a visual is not built a second time.
        if (PeekVisuals() && index < PeekVisuals()->Count() && PeekVisuals()->GetVisual(index)) return;
        TPie3DSlice slice;
        slice.XCenter = x0;
        slice.YCenter = y0;
        slice.XRadius = XRadius;
        slice.YRadius = YRadius;
        slice.StartZ = StartZ;
        slice.EndZ = SliceDepth(index);
        slice.StartAngle = start;
        slice.EndAngle = end;
        slice.DarkSides = dark3D_;
        // The cut sides are hidden between slices that touch, so they are asked for when slices
        // are offset or differ in height.
        slice.DrawSides = SliceOffsets;
        slice.DonutPercent = donutPercent_;
        slice.Gradient = CircleGradient()->Visible() ? CircleGradient() : nullptr;
        slice.BevelPercent = bevel_->Percent();
        slice.BevelBrightness = bevel_->Bright();
        slice.BevelBorder = bevel_->UseBorder();
        slice.EdgeStyle = edgeStyle_;
        slice.Transparency = Transparency();
        canvas.Pie3D(slice);
        return;
    }
    const TRect rect{x0 - XRadius, y0 - YRadius, x0 + XRadius, y0 + YRadius};
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending(rect, Transparency()) : nullptr;
    if (donutPercent_ <= 0)
        canvas.PieAngles(rect, start * kDegrees, end * kDegrees);
    else if (YValues()->GetValueAt(index) != 0)
        canvas.DonutSlice(x0, y0, XRadius, YRadius, start, end, donutPercent_);
    // In 2D the bevel is a second ring slice painted over the rim in a lighter or darker colour:
    // 10 percent leaves a hole of 90, so it covers the outer tenth of the radius.
    if (bevel_->Percent() != 0) {
        const TColor base = canvas.Brush().Color();
        const int bright = bevel_->Bright();
        canvas.Brush().SetColor(bright < 0 ? DarkenColor(base, static_cast<std::uint8_t>(std::min(255, -bright)))
                                           : LightenColor(base, static_cast<std::uint8_t>(std::min(255, bright))));
        // The slice's own outline is already drawn by now, so this removes the border of the bevel
        // alone.
        if (!bevel_->UseBorder()) canvas.Pen().SetStyle(psClear);
        canvas.DonutSlice(x0, y0, XRadius, YRadius, start, end, 100 - bevel_->Percent());
    }
    if (blend) canvas.EndBlending(blend);
}

// ---------------------------------------------------------------- hit testing

int TPieSeries::PointAtScreen(int x, int y)
{
    const int hit = TCircledSeries::PointAtScreen(x, y);
    // What the base class finds takes precedence over the slices.
    return hit != -1 ? hit : SliceAtPixel(x, y, true);
}

// Rebuilds the outline of each slice as a polygon, moved and projected as it is drawn, and returns
// the first one in point order that contains the pixel, or -1. It doesn't compute angles, so
// nothing is hit until a drawing has done so.
int TPieSeries::SliceAtPixel(int x, int y, bool useExplode)
{
    if (angles_.empty()) return -1;
    TCustomAxisPanel* chart = ParentChart();
    const bool project = chart && chart->View3D();
    const bool hole = donutPercent_ >= 1;
    TPointArray polygon;
    polygon.reserve(2 * kHitRimPoints + 1);
    const TPoint mouse{x, y};
    for (int i = 0; i < static_cast<int>(angles_.size()); ++i) {
        int dx = 0, dy = 0;
        if (useExplode) ExplodedOffset(i, dx, dy);
        auto place = [&](TPoint p) {
            p.X += dx;
            p.Y -= dy;
            if (project) chart->Canvas().Project(p.X, p.Y, EndZ, p);
            polygon.push_back(p);
        };
        const TPieAngle a = angles_[static_cast<std::size_t>(i)];
        // 32 rim points have 31 gaps between them, so the first and the last point lie exactly on
        // the slice's two edges.
        const double step = (a.EndAngle - a.StartAngle) / (kHitRimPoints - 1);
        polygon.clear();
        if (!hole) place({CircleXCenter, CircleYCenter});
        for (int k = 0; k < kHitRimPoints; ++k) place(PointAtAngle(a.StartAngle + k * step, XRadius, YRadius));
        if (hole) {
            const double xr = XRadius * donutPercent_ * 0.01, yr = YRadius * donutPercent_ * 0.01;
            // The inner rim runs backwards, so that the outline goes round the ring piece without
            // crossing itself.
            for (int k = kHitRimPoints - 1; k >= 0; --k) place(PointAtAngle(a.StartAngle + k * step, xr, yr));
        }
        if (PointInsidePolygon(mouse, polygon, static_cast<int>(polygon.size()) - 1)) return i;
    }
    return -1;
}

// ---------------------------------------------------------------- 3D view and gallery

void TPieSeries::SetCircled3DView(TView3DOptions& view)
{
    view.SetOrthogonal(false);
    view.SetRotation(360);
    view.SetElevation(315);
    view.SetPerspective(0);
    view.SetTilt(0);
}

void TPieSeries::SetGalleryView3D(bool value)
{
    // The base call comes first, because the angles set below are meant to stand over the ones it
    // may set.
    TCircledSeries::SetGalleryView3D(value);
    if (!ParentChart()) return;
    TView3DOptions& view = ParentChart()->View3DOptions();
    view.SetOrthogonal(false);
    view.SetRotation(0);
    view.SetElevation(305);
}

void TPieSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    // The order must match the cases of ApplySubGalleryStyle, which receives the position in this
    // list. The normal style is 0 and falls to the default case, which changes nothing.
    for (const std::string* style : {&DuvMsgSubNormal, &DuvMsgSubPatterns, &DuvMsgSubExploded, &DuvMsgSubShadow,
                                     &DuvMsgSubMarks, &DuvMsgSubSemiPie, &DuvMsgSubNoBorder, &DuvMsgSubDarkBorder,
                                     &DuvMsgSubConcentric})
        callback(*style);
}

void TPieSeries::ApplySubGalleryStyle(int index)
{
    switch (index) {
    case 1:
        SetUsePatterns(true);
        CircleGradient()->SetVisible(false);
        break;
    case 2:
        SetExplodeBiggest(30);
        break;
    case 3:
        Shadow().SetHorizSize(10);
        Shadow().SetVertSize(10);
        break;
    case 4:
        Marks().SetVisible(true);
        // The user's points are replaced by two slices of 30 and 70 percent, so this style belongs
        // on a sample chart.
        ClearPoints();
        AddPointY(30, "A");
        AddPointY(70, "B");
        break;
    case 5:
        SetAngleSize(180);
        break;
    case 6:
        Pen().SetVisible(false);
        break;
    case 7:
        SetDarkPen(32);
        break;
    case 8: {
        SetMultiPie(mpConcentric);
        TCustomAxisPanel* chart = ParentChart();
        if (!chart) break;
        // Concentric rings need a second pie to show, so one of this pie's own class is added,
        // which also makes the cast valid for derived classes.
        auto* ring = static_cast<TPieSeries*>(chart->NewSeriesOfClass(ClassType()));
        if (TComponent* owner = ring->Owner()) {
            int n = 1;
            while (owner->FindComponent("Series" + std::to_string(n))) ++n;
            ring->SetName("Series" + std::to_string(n));
        }
        ring->SetTitle(std::string());
        ring->SetMultiPie(mpConcentric);
        ring->Marks().SetVisible(false);
        ring->FillSampleValues(PointCount());
        break;
    }
    default:
        break;
    }
}

void TPieSeries::SetGalleryLook()
{
    TCircledSeries::SetGalleryLook();
    FillSampleValues(8);
    if (TCustomAxisPanel* chart = ParentChart()) chart->SetChart3DPercent(75);
    Marks().Callout().SetLength(0);
    Marks().SetDrawEvery(1);
    CircleGradient()->SetVisible(true);
    SetGalleryView3D(true);
    SetColorEachPoint(true);
}

void SeriesPieInitialization()
{
    // The pie is registered together with its other slice and marks classes, so this has to run
    // before any of them is created by name from a stream.
    RegisterClassForStreaming(TPieSeries::StaticClass());
    RegisterClassForStreaming(TPieOtherSlice::StaticClass());
    RegisterClassForStreaming(TPieMarks::StaticClass());
}
