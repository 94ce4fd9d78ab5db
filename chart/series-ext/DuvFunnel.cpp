/*
 * Draws a series as a funnel whose segments are filled in proportion to opportunity divided by
 * quote. Points come in through AddSegment, are put in descending order of quote, and Recalculate
 * reduces the quotes to the first, last and step kept in shape_. Painting and hit testing read
 * shape_ and the ratios through SegmentPolygon, so the shape has to be worked out after the sort
 * and before either of them; PrepareToDraw does this while the step is still 0 and AutoUpdate is
 * on. The series also remembers how visible its vertical axis was before hiding it.
 */
#include "chart/series-ext/DuvFunnel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/series-ext/SeriesExtTexts.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

namespace {

const std::string LegendExceeds = "Exceeds quota";
// This text and the next begin with a blank because GetLegendText puts the formatted limit in
// front of them.
const std::string LegendWithin = " within quota";
const std::string LegendBelow = " or more below quota";

}  // namespace

// Works from the segment's corners, clockwise from the upper left: p0 and p1 on the falling top
// edge, p2 and p3 on the rising bottom edge. The level c is measured on the left side, whose
// height is span. With First 100, Step 10 and index 0 the top falls from 100 to 90 and the bottom
// rises from 0 to 10, so a ratio of 0.5 puts the level at 50.
TPointArray FunnelSegment(const TFunnelShape& shape, int index, double r, const std::function<int(double)>& x,
                          const std::function<int(double)>& y)
{
    const double f = shape.First, s = shape.Step, i = index;
    const TPoint p0{x(i - 0.5), y(f - i * s)}, p1{x(i + 0.5), y(f - (i + 1) * s)};
    const TPoint p2{x(i + 0.5), y((i + 1) * s)}, p3{x(i - 0.5), y(i * s)};
    const double span = f - 2 * i * s;
    const int c = y(span * r + i * s);
    // Pixel rows grow downwards, so this holds when the upper left corner is at or below the
    // level, as with a ratio of 1 or more: the whole segment is filled.
    if (p0.Y >= c) return {p0, p1, p2, p3};
    // This case has to come before the cuts below, which divide by s.
    if (s == 0) {
        // Equal quotes make the segment a rectangle: it fills up to the level, and not at all
        // below its bottom.
        if (c >= p3.Y) return {};
        return {{p0.X, c}, {p1.X, c}, p2, p3};
    }
    // The level cuts the sloping top edge, span * (1 - r) / s to the right of the left side. In
    // the example above a ratio of 0.95 gives 100 * 0.05 / 10 = 0.5, the middle of the segment.
    if (p1.Y >= c) return {{p0.X, c}, {x(i + span * (1 - r) / s - 0.5), c}, p1, p2, p3};
    // The level is below the lower right corner and cuts the rising bottom edge, which leaves a
    // triangle. In the same example a ratio of 0.05 also cuts at 0.5.
    if (c > p2.Y) return {{p0.X, c}, {x(i + span * r / s - 0.5), c}, p3};
    return {{p0.X, c}, {p1.X, c}, p2, p3};
}

// ---------------------------------------------------------------- series

TFunnelSeries::TFunnelSeries(TComponent* owner)
    : TChartSeries(owner),
      linesPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      opportunities_(new TChartValueList(this, "OpportunityValues"))
{
    YValues()->SetName("QuoteValues");
    YValues()->SetOrder(loDescending);
    XValues()->SetName("");
    XValues()->SetOrder(loNone);
    SetPercentFormat("0.00 %");
}

TFunnelSeries::~TFunnelSeries() = default;

void TFunnelSeries::DeclareProperties(TPropertyDeclarer<TFunnelSeries>& p)
{
    using S = TFunnelSeries;
    // The colour defaults repeat the initial values of the fields in the class, so a change to one
    // needs the same change to the other.
    p.Color("AboveColor", &S::AboveColor, &S::SetAboveColor).Default(static_cast<TColor>(0x8000));
    p.Boolean("AutoUpdate", &S::AutoUpdate, &S::SetAutoUpdate).Default(true);
    p.Color("BelowColor", &S::BelowColor, &S::SetBelowColor).Default(static_cast<TColor>(0xFF));
    p.Object("Brush", [](const S& s) { return &s.Brush(); }, &S::SetBrush);
    // No value equals this default: the limit is written always.
    p.Float("DifferenceLimit", &S::DifferenceLimit, &S::SetDifferenceLimit).DefaultFrom([](const S&) {
        return std::numeric_limits<double>::quiet_NaN();
    });
    p.Object("LinesPen", &S::LinesPen, &S::SetLinesPen);
    p.Object("OpportunityValues", &S::OpportunityValues, &S::SetOpportunityValues);
    p.Object("Pen", [](const S& s) { return &s.Pen(); }, &S::SetPen);
    // The quotes are the Y list, written under its own name.
    p.Object("QuoteValues", &S::GetQuoteValues, &S::SetQuoteValues).NotStored();
    p.Boolean("QuotesSorted", &S::QuotesSorted, &S::SetQuotesSorted).Default(false);
    p.Color("WithinColor", &S::WithinColor, &S::SetWithinColor).Default(static_cast<TColor>(0xFFFF));
}

void TFunnelSeries::SetAutoUpdate(bool value)
{
    autoUpdate_ = value;
    if (value) Recalculate();
}

void TFunnelSeries::SetDifferenceLimit(double value)
{
    if (differenceLimit_ == value) return;
    differenceLimit_ = value;
    if (autoUpdate_) Recalculate();
    RequestRepaint();
}

void TFunnelSeries::SetQuotesSorted(bool value)
{
    // True is the caller's word that the quotes already come in descending order: AddSegment and
    // Recalculate then skip the sort. False makes the next Recalculate sort.
    quotesSorted_ = value;
    sorted_ = value;
}

void TFunnelSeries::SetOpportunityValues(const TChartValueList* value)
{
    if (!value) return;
    // Points are neither added nor removed here; entries beyond the shorter list keep their
    // values.
    const int count = std::min(value->Count(), opportunities_->Count());
    double* target = opportunities_->WritableValues();
    for (int i = 0; i < count; ++i) target[i] = value->GetValueAt(i);
    RequestRepaint();
}

int TFunnelSeries::SortQuotes(int follow)
{
    follow = YValues()->SortOwnerPoints(follow);
    // Segments are placed by index, so X has to be numbered anew once the points have changed
    // places.
    XValues()->NumberByIndex();
    sorted_ = true;
    return follow;
}

int TFunnelSeries::AddSegment(double quote, double opportunity, const std::string& label, TColor color)
{
    // Has to be set before AddPointY, so that the opportunity is at hand when the point is added.
    opportunities_->PendingValue = opportunity;
    const int index = AddPointY(quote, label, color);
    // The sort may move the new point, so the index returned is the one it has afterwards.
    return quotesSorted_ ? index : SortQuotes(index);
}

void TFunnelSeries::Recalculate()
{
    if (!sorted_) SortQuotes();
    const int count = PointCount();
    if (count == 0) {
        shape_.Step = 0;
        return;
    }
    shape_.First = YValues()->GetValueAt(0);
    shape_.Last = YValues()->GetValueAt(count - 1);
    // Top and bottom each move by one step per segment, so after count steps the outline's height
    // has shrunk from First to Last. Quotes from 100 down to 20 in 4 segments give 80 * 0.5 / 4 =
    // 10.
    shape_.Step = (shape_.First - shape_.Last) * 0.5 / count;
}

double TFunnelSeries::Ratio(int index) const
{
    const double quote = YValues()->GetValueAt(index);
    return quote == 0 ? 0 : opportunities_->GetValueAt(index) / quote;
}

TColor TFunnelSeries::SegmentColor(double r) const
{
    if (r >= 1) return aboveColor_;
    // The shortfall is compared in percent. With a limit of 30 a ratio of 0.75 falls short by 25
    // and counts as within, while 0.6 falls short by 40 and counts as below.
    if ((1 - r) * 100 > differenceLimit_) return belowColor_;
    return withinColor_;
}

TPointArray TFunnelSeries::SegmentPolygon(int index) const
{
    return FunnelSegment(
        shape_, index, Ratio(index), [this](double v) { return ValueToScreenX(v); },
        [this](double v) { return ValueToScreenY(v); });
}

void TFunnelSeries::RestoreAxis()
{
    if (!axisHidden_) return;
    // Cleared before the checks, so that a second call does nothing even when the axis could not
    // be reached.
    axisHidden_ = false;
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || chart->HasState(csDestroying) || !VertAxisObject()) return;
    VertAxisObject()->SetVisible(savedAxisVisible_);
}

void TFunnelSeries::SetParentChart(TCustomAxisPanel* value)
{
    // Has to run before the base call, while ParentChart and the axis still belong to the chart
    // being left.
    if (value != ParentChart()) RestoreAxis();
    TChartSeries::SetParentChart(value);
}

void TFunnelSeries::SetActive(bool value)
{
    if (!value) RestoreAxis();
    TChartSeries::SetActive(value);
}

void TFunnelSeries::SetUpChart(TCustomAxisPanel&)
{
    TChartAxis* axis = VertAxisObject();
    if (!axis) return;
    // The visibility is saved on the first call after a restore; a repeated call would otherwise
    // save the false set below.
    if (!axisHidden_) savedAxisVisible_ = axis->Visible();
    axisHidden_ = true;
    axis->SetVisible(false);
}

void TFunnelSeries::PrepareToDraw()
{
    TChartSeries::PrepareToDraw();
    // A step of 0 stands for a shape not yet worked out. Equal quotes also give 0 and are simply
    // worked out again.
    if (shape_.Step == 0 && autoUpdate_) Recalculate();
}

void TFunnelSeries::DrawPoint(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    const TPointArray polygon = SegmentPolygon(index);
    if (polygon.empty()) return;
    TCanvas3D& canvas = chart->Canvas();
    canvas.AssignPen(Pen());
    canvas.AssignBrushColor(Brush(), SegmentColor(Ratio(index)), Brush().Color());
    if (chart->View3D())
        canvas.PolygonWithZ(polygon, StartZ);
    else
        canvas.Polygon(polygon);
}

void TFunnelSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !HorizAxisObject() || !VertAxisObject()) return;
    // The segments go first, so that the outline and the dividing lines lie on top of them.
    TChartSeries::DrawAllPoints();
    TCanvas3D& canvas = chart->Canvas();
    const bool is3D = chart->View3D();
    const double f = shape_.First, l = shape_.Last, s = shape_.Step;
    const int n = PointCount();
    canvas.AssignPen(Pen());
    // Without the clear brush the outline would paint over the filled segments.
    canvas.Brush().SetStyle(bsClear);
    const TPointArray outline{{ValueToScreenX(-0.5), ValueToScreenY(f)},
                              {ValueToScreenX(n - 0.5), ValueToScreenY((f + l) * 0.5)},
                              {ValueToScreenX(n - 0.5), ValueToScreenY((f - l) * 0.5)},
                              {ValueToScreenX(-0.5), ValueToScreenY(0)}};
    if (is3D)
        canvas.PolygonWithZ(outline, StartZ);
    else
        canvas.Polygon(outline);
    if (!linesPen_->Visible() || FirstVisibleIndex < 0) return;
    canvas.AssignPen(*linesPen_);
    for (int g = FirstVisibleIndex; g <= LastVisibleIndex; ++g) {
        // The border between segments g and g + 1 lies half a unit right of g, and its ends are
        // the corners p1 and p2 of FunnelSegment.
        const int x = ValueToScreenX(g + 0.5);
        canvas.VertLine3D(x, ValueToScreenY(f - (g + 1) * s), ValueToScreenY((g + 1) * s), StartZ);
    }
}

void TFunnelSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    // Top and bottom edges are mirror images about half the first quote, so the marks line up on
    // that height.
    const int x = ValueToScreenX(index), y = ValueToScreenY(shape_.First * 0.5);
    position.MoveBy({x - position.Width / 2 - position.LeftTop.X, y - position.Height / 2 - position.LeftTop.Y});
    TChartSeries::DrawPointMark(index, text, position);
}

std::string TFunnelSeries::MarkTextOf(int index) const
{
    // The mark tells how much of its quota a segment reached; a handler may still change it.
    std::string text = FormatFloat(PercentFormat(), Ratio(index) * 100);
    if (OnGetMarkText) OnGetMarkText(const_cast<TFunnelSeries*>(this), index, text);
    return text;
}

int TFunnelSeries::PointAtScreen(int x, int y)
{
    if (const int base = TChartSeries::PointAtScreen(x, y); base != -1) return base;
    if (!ParentChart() || !HorizAxisObject() || !VertAxisObject() || FirstVisibleIndex < 0) return -1;
    // Just the filled part of a segment can be hit here. The test against PointCount keeps the
    // loop within the points when the visible range reaches further.
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex && i < PointCount(); ++i) {
        const TPointArray polygon = SegmentPolygon(i);
        if (!polygon.empty() && PointInsidePolygon({x, y}, polygon, static_cast<int>(polygon.size()) - 1)) return i;
    }
    return -1;
}

void TFunnelSeries::GetLegendText(int index, TLegendTextStyle, std::string& text) const
{
    // The index counts legend entries, not points; its order must match GetLegendItemColor.
    if (index == 0) {
        text = LegendExceeds;
        return;
    }
    text = FormatFloat(PercentFormat(), differenceLimit_) + (index == 1 ? LegendWithin : LegendBelow);
}

TColor TFunnelSeries::GetLegendItemColor(int index) const
{
    return index == 0 ? aboveColor_ : index == 1 ? withinColor_ : belowColor_;
}

void TFunnelSeries::Assign(const TPersistent* source)
{
    TChartSeries::Assign(source);
    // The copied points may be in another order, so the next Recalculate sorts them.
    sorted_ = false;
}

void TFunnelSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TFunnelSeries*>(source))
        AssignPublishedNamed(*this, *other, {"AboveColor", "WithinColor", "BelowColor", "LinesPen"});
    TChartSeries::AssignFormat(source);
}

void TFunnelSeries::AddRandomSamples(int count, bool)
{
    // Quotes rise with k, so AddSegment moves each new one forward unless QuotesSorted is set.
    // With count 5 the last quote is 57.5, and its opportunity is 69 for a random 0 or 39 for a
    // random 1, which shows both sides of the quota.
    for (int k = 0; k < count; ++k)
        AddSegment(count * 2.3 * (k + 1), (2.3 - RandomInt(2)) * count * (k + 2), "Segment " + std::to_string(k + 1));
    Recalculate();
}

// ---------------------------------------------------------------- start-up

namespace {
// Counts start-ups, so that the first one registers the series and the matching last finalization
// removes it.
int funnelStarted = 0;
}  // namespace

void DuvFunnelInitialization()
{
    if (funnelStarted++ != 0) return;
    RegisterClassForStreaming(TFunnelSeries::StaticClass());
    RegisterSeriesType(&TFunnelSeries::StaticClass(), &DuvMsgGalleryFunnel, &SeriesExtGalleryStats, 1);
}

void DuvFunnelFinalization()
{
    if (--funnelStarted != 0) return;
    UnregisterSeriesClasses({&TFunnelSeries::StaticClass()});
}
