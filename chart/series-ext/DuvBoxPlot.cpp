/*
 * Draws a box-and-whisker plot from one list of samples at one place on the category axis.
 * ComputeBoxStatistics turns the samples into median, quartiles, fences and adjacent values, and
 * CurrentStatistics keeps the result in stats_. The drawing and hit-testing methods read stats_
 * directly, so it has to be brought up to date before they run; the hook before drawing and the
 * axis extents both do that. Vertical() decides which screen axis carries the position and which
 * the samples, so one set of methods serves the upright and the lying series.
 */
#include "chart/series-ext/DuvBoxPlot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/series-ext/SeriesExtTexts.h"
#include "platform/core/PropertyCopy.h"

namespace {

// Q(p) of ascending samples.
double Quantile(const std::vector<double>& s, double p)
{
    // The quantile sits at the one-based rank (n + 1) * p, and a fractional rank is interpolated
    // between its two neighbours. Samples 1, 2, 3, 4 with p = 0.25 have rank 1.25, so the result
    // is 1 * 0.75 + 2 * 0.25 = 1.25. The list must be sorted and hold at least one sample.
    const int n = static_cast<int>(s.size());
    const double a = (n + 1) * p;
    if (a == 0) return s[0];
    const int k = static_cast<int>(a);
    const double f = a - k;
    // Few samples push the rank outside the list, where there is no pair to blend. Two samples
    // have rank 0.75 at p = 0.25 and take the first, and rank 2.25 at p = 0.75 and take the last.
    if (k <= 0) return s[0];
    if (k <= n - 1) return s[static_cast<std::size_t>(k - 1)] * (1 - f) + s[static_cast<std::size_t>(k)] * f;
    return s[static_cast<std::size_t>(n - 1)];
}

}  // namespace

// Fills a local result that reaches stats in one assignment at the end. Samples 1 to 7 and 100
// with whiskerLength 1.5 give quartiles 2.25 and 6.75, inner fences -4.5 and 13.5, outer fences
// -11.25 and 20.25, and adjacent values 1 and 7.
bool ComputeBoxStatistics(const double* samples, int count, double whiskerLength, TBoxStatistics& stats)
{
    // Statistics of order need ascending data: the samples are taken in any order they are
    // stored in, so they are sorted here on a copy.
    std::vector<double> s;
    s.reserve(static_cast<std::size_t>(std::max(count, 0)));
    // NaN has no place in an ordering; left in, it would break the comparison std::sort relies on.
    for (int i = 0; i < count; ++i)
        if (!std::isnan(samples[i])) s.push_back(samples[i]);
    if (s.empty()) return false;
    std::sort(s.begin(), s.end());
    const int n = static_cast<int>(s.size());
    const int m = n / 2;
    const auto at = [&s](int i) { return s[static_cast<std::size_t>(i)]; };
    TBoxStatistics r;
    r.Median = n % 2 == 1 ? at(m) : (at(m - 1) + at(m)) * 0.5;
    if (n < 2) {
        r.Quartile1 = r.Quartile3 = at(0);
    } else {
        r.Quartile1 = Quantile(s, 0.25);
        r.Quartile3 = Quantile(s, 0.75);
    }
    const double iqr = r.Quartile3 - r.Quartile1;
    r.InnerFence1 = r.Quartile1 - whiskerLength * iqr;
    r.InnerFence3 = r.Quartile3 + whiskerLength * iqr;
    r.OuterFence1 = r.Quartile1 - 2 * whiskerLength * iqr;
    r.OuterFence3 = r.Quartile3 + 2 * whiskerLength * iqr;
    // Without a sample above the lower fence up to the median, the one after the median is
    // taken; a single sample (or two) has none after it, so the last one stands in.
    r.AdjacentPoint1 = at(std::min(m + 1, n - 1));
    // The first sample strictly above the lower fence ends the lower whisker. Where all samples
    // are equal the fence equals them too, nothing qualifies, and the value set before the loop
    // stands.
    for (int i = 0; i <= m; ++i)
        if (at(i) > r.InnerFence1) {
            r.AdjacentPoint1 = at(i);
            break;
        }
    r.AdjacentPoint3 = at(n - 1);
    // Runs up from the median to the first sample beyond the upper fence and steps one back.
    // Starting at 1 or later keeps j - 1 inside the list; if no sample lies beyond, the largest
    // one remains.
    for (int j = std::max(m, 1); j <= n - 1; ++j)
        if (at(j) > r.InnerFence3) {
            r.AdjacentPoint3 = at(j - 1);
            break;
        }
    stats = r;
    return true;
}

// ---------------------------------------------------------------- series

TCustomBoxSeries::TCustomBoxSeries(TComponent* owner)
    : TPointSeries(owner),
      extrOut_(std::make_unique<TSeriesPointer>(this)),
      medianPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      mildOut_(std::make_unique<TSeriesPointer>(this)),
      whiskerPen_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); }))
{
    YValues()->SetName("Samples");
    XValues()->SetName("");
    extrOut_->SetStyle(psStar);
    mildOut_->SetStyle(psCircle);
    medianPen_->SetStyle(psDot);
    Marks().SetVisible(false);
    ComputeVisiblePoints = false;
    // The inherited pointer draws the box. HorizSize is half the width of an upright box and
    // VertSize half the height of a lying one, so 15 gives 30 pixels across; the other dimension
    // comes from the quartiles.
    Pointer().SetDraw3D(false);
    Pointer().Pen().SetWidth(1);
    Pointer().SetHorizSize(15);
    Pointer().SetVertSize(15);
    Pointer().Brush().SetColor(clWhite);
}

TCustomBoxSeries::~TCustomBoxSeries() = default;

void TCustomBoxSeries::DeclareProperties(TPropertyDeclarer<TCustomBoxSeries>& p)
{
    using S = TCustomBoxSeries;
    p.Object("ExtrOut", &S::ExtrOut, &S::SetExtrOut);
    p.Object("MedianPen", &S::MedianPen, &S::SetMedianPen);
    p.Object("MildOut", &S::MildOut, &S::SetMildOut);
    p.Float("Position", &S::Position, &S::SetPosition);
    // The samples are the mandatory list, written under its own name.
    p.Object("SampleValues", &S::GetSampleValues, &S::SetSampleValues).NotStored();
    p.Boolean("UseCustomValues", &S::UseCustomValues, &S::SetUseCustomValues).Default(false);
    p.Float("WhiskerLength", &S::WhiskerLength, &S::SetWhiskerLength).Default(1.5);
    p.Object("WhiskerPen", &S::WhiskerPen, &S::SetWhiskerPen);
    // The statistics belong in the file only when they are the user's own.
    const auto custom = [](const S& s) { return s.UseCustomValues(); };
    p.Float("Median", &S::Median, &S::SetMedian).Stored(custom);
    p.Float("Quartile1", &S::Quartile1, &S::SetQuartile1).Stored(custom);
    p.Float("Quartile3", &S::Quartile3, &S::SetQuartile3).Stored(custom);
    p.Float("InnerFence1", &S::InnerFence1, &S::SetInnerFence1).Stored(custom);
    p.Float("InnerFence3", &S::InnerFence3, &S::SetInnerFence3).Stored(custom);
    p.Float("OuterFence1", &S::OuterFence1, &S::SetOuterFence1).Stored(custom);
    p.Float("OuterFence3", &S::OuterFence3, &S::SetOuterFence3).Stored(custom);
    p.Float("AdjacentPoint1", &S::AdjacentPoint1, &S::SetAdjacentPoint1).Stored(custom);
    p.Float("AdjacentPoint3", &S::AdjacentPoint3, &S::SetAdjacentPoint3).Stored(custom);
}

void TCustomBoxSeries::SetParentChart(TCustomAxisPanel* value)
{
    TPointSeries::SetParentChart(value);
    if (HasState(csDestroying)) return;
    extrOut_->AttachToPanel(ParentChart());
    mildOut_->AttachToPanel(ParentChart());
}

// Copies the numbers but not the mark, count and whisker length they were computed from. The copy
// matters for typed statistics or an empty sample list, because CurrentStatistics then returns
// stats_ as it stands.
void TCustomBoxSeries::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TCustomBoxSeries*>(source)) {
        stats_ = other->stats_;
    }
    TPointSeries::Assign(source);
}

void TCustomBoxSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TCustomBoxSeries*>(source)) {
        AssignPublishedNamed(*this, *other, {"ExtrOut", "MildOut", "MedianPen", "WhiskerPen", "WhiskerLength"});
    }
    TPointSeries::AssignFormat(source);
}

// Recomputes when the sample list's change mark, its count or the whisker length differs from the
// last computation, so repeated calls from the axes and the paint cost little. computedCount_
// starts at -1, which matches no count, so the first call with samples computes unless custom
// values are in use.
const TBoxStatistics& TCustomBoxSeries::CurrentStatistics()
{
    const TChartValueList* samples = GetSampleValues();
    if (useCustomValues_ || samples->Count() == 0) return stats_;
    const unsigned mark = samples->ChangeMark();
    if (mark == computedMark_ && samples->Count() == computedCount_ && whiskerLength_ == computedWhisker_)
        return stats_;
    ComputeBoxStatistics(samples->Values(), samples->Count(), whiskerLength_, stats_);
    computedMark_ = mark;
    computedCount_ = samples->Count();
    computedWhisker_ = whiskerLength_;
    return stats_;
}

// BoxRect, DrawMedian, DrawWhiskers and OutlierSymbol do not refresh the statistics themselves, so
// this must happen before the points are drawn.
void TCustomBoxSeries::FireBeforeDrawValues()
{
    TPointSeries::FireBeforeDrawValues();
    CurrentStatistics();
}

int TCustomBoxSeries::PositionPixel() const { return Vertical() ? ValueToScreenX(position_) : ValueToScreenY(position_); }

int TCustomBoxSeries::ValuePixel(double value) const
{
    return Vertical() ? ValueToScreenY(value) : ValueToScreenX(value);
}

int TCustomBoxSeries::GetPointScreenX(int index)
{
    return Vertical() ? PositionPixel() : ValueToScreenX(SampleAt(index));
}

int TCustomBoxSeries::GetPointScreenY(int index)
{
    return Vertical() ? ValueToScreenY(SampleAt(index)) : PositionPixel();
}

// The two quartile pixels are put in order because screen Y grows downwards and an inverted axis
// turns them round. Position at pixel 100 with HorizSize 15 and quartiles at 200 and 120 give left
// 85, top 120, right 115, bottom 200.
TRect TCustomBoxSeries::BoxRect()
{
    const int c = PositionPixel();
    const int a = ValuePixel(stats_.Quartile1), b = ValuePixel(stats_.Quartile3);
    if (Vertical()) {
        const int h = Pointer().HorizSize();
        return {c - h, std::min(a, b), c + h, std::max(a, b)};
    }
    const int v = Pointer().VertSize();
    return {std::min(a, b), c - v, std::max(a, b), c + v};
}

void TCustomBoxSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !HorizAxisObject() || !VertAxisObject()) return;
    // The framework's loop draws the outliers only (DrawPoint).
    TChartSeries::DrawAllPoints();
    TCanvas3D& canvas = chart->Canvas();
    // Needed even when the box is hidden, because the median line and the whiskers take their ends
    // from it. The box is drawn first so that its filling cannot cover the median line.
    const TRect box = BoxRect();
    if (Pointer().Visible()) DrawBox(canvas, box);
    if (medianPen_->Visible()) DrawMedian(canvas, box);
    if (whiskerPen_->Visible()) DrawWhiskers(canvas, box);
}

void TCustomBoxSeries::DrawBox(TCanvas3D& canvas, const TRect& box)
{
    TSeriesPointer& pointer = Pointer();
    const TColor color = pointer.Brush().Color();
    pointer.PreparePen(canvas, color);
    if (PeekSelected() && PeekSelected()->HoverIndex() != -1) ApplyHoverPen(PeekSelected()->HoverIndex());
    const bool is3D = ParentChart()->View3D();
    if (Vertical()) {
        const int half = (box.Bottom - box.Top) / 2;
        pointer.DrawStyled(canvas, is3D, (box.Left + box.Right) / 2, box.Top + half, pointer.HorizSize() - 1, half - 1,
                           color, pointer.Style());
    } else {
        const int half = (box.Right - box.Left) / 2;
        pointer.DrawStyled(canvas, is3D, box.Left + half, (box.Top + box.Bottom) / 2, half - 1, pointer.VertSize() - 1,
                           color, pointer.Style());
    }
}

void TCustomBoxSeries::DrawMedian(TCanvas3D& canvas, const TRect& box)
{
    canvas.AssignPen(*medianPen_);
    canvas.Brush().SetStyle(bsClear);
    const int at = ValuePixel(stats_.Median);
    if (Vertical())
        canvas.HorizLine3D(box.Left, box.Right, at, StartZ);
    else
        canvas.VertLine3D(at, box.Top, box.Bottom, StartZ);
}

void TCustomBoxSeries::DrawWhiskers(TCanvas3D& canvas, const TRect& box)
{
    canvas.AssignPen(*whiskerPen_);
    // A 3D box has depth, so the whiskers run through its middle; with a flat or hidden box they
    // lie at StartZ like the median line.
    const int z = Pointer().Visible() && Pointer().Draw3D() ? MiddleZ : StartZ;
    const int a1 = ValuePixel(stats_.AdjacentPoint1), a3 = ValuePixel(stats_.AdjacentPoint3);
    if (Vertical()) {
        const int c = (box.Left + box.Right) / 2, h = Pointer().HorizSize();
        // The lower whisker leaves the box edge nearer the first adjacent value.
        const bool inverted = VertAxisObject()->Inverted();
        // Larger values normally lie higher on the screen, so the lower whisker starts at the
        // bottom edge, and an inverted axis swaps the edges. Each whisker is a stem to the
        // adjacent value and a crossbar as wide as the box.
        const int low = inverted ? box.Top : box.Bottom, high = inverted ? box.Bottom : box.Top;
        canvas.VertLine3D(c, low, a1, z);
        canvas.HorizLine3D(c - h, c + h, a1, z);
        canvas.VertLine3D(c, high, a3, z);
        canvas.HorizLine3D(c - h, c + h, a3, z);
    } else {
        const int c = (box.Top + box.Bottom) / 2, v = Pointer().VertSize();
        const bool inverted = HorizAxisObject()->Inverted();
        const int low = inverted ? box.Right : box.Left, high = inverted ? box.Left : box.Right;
        canvas.HorizLine3D(low, a1, c, z);
        canvas.VertLine3D(a1, c - v, c + v, z);
        canvas.HorizLine3D(high, a3, c, z);
        canvas.VertLine3D(a3, c - v, c + v, z);
    }
}

// A value on an inner fence still counts as inside and gets no symbol; one on an outer fence is
// still mild. With upper fences at 13.5 and 20.25, 13.5 gets none, 15 is mild and 100 is extreme.
TSeriesPointer* TCustomBoxSeries::OutlierSymbol(double v) const
{
    const TBoxStatistics& s = stats_;
    if (std::isnan(v) || (s.InnerFence1 <= v && v <= s.InnerFence3)) return nullptr;
    const bool mild = (v >= s.InnerFence3 && v <= s.OuterFence3) || (v <= s.InnerFence1 && v >= s.OuterFence1);
    return mild ? mildOut_.get() : extrOut_.get();
}

void TCustomBoxSeries::DrawPoint(int index)
{
    TSeriesPointer* symbol = OutlierSymbol(SampleAt(index));
    if (!symbol || !symbol->Visible()) return;
    const TColor color = GetPointColor(index);
    if (color == clNone) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    symbol->PreparePen(canvas, color);
    ApplyHoverPen(index);
    const bool is3D = ParentChart()->View3D();
    symbol->DrawStyled(canvas, is3D, GetPointScreenX(index), GetPointScreenY(index), symbol->HorizSize(),
                       symbol->VertSize(), color, symbol->Style());
}

// Centres the mark across the box and leaves its place along the sample axis alone. With the box
// at 100 and a mark 40 wide whose left is 10, the shift is 100 - 20 - 10 = 70, so the mark spans
// 80 to 120. The arrow moves to the same line.
void TCustomBoxSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    const int at = PositionPixel();
    if (Vertical())
        position.MoveBy({at - position.Width / 2 - position.LeftTop.X, 0});
    else
        position.MoveBy({0, at - position.Height / 2 - position.LeftTop.Y});
    if (Vertical())
        position.ArrowFrom.X = position.ArrowTo.X = at;
    else
        position.ArrowFrom.Y = position.ArrowTo.Y = at;
    TPointSeries::DrawPointMark(index, text, position);
}

// Outlier symbols are tested before the box, so one that overlaps it is found under its own index.
// The whole box answers as point 0, and samples without a symbol cannot be hit one by one.
int TCustomBoxSeries::PointAtScreen(int x, int y)
{
    if (!ParentChart() || !HorizAxisObject() || !VertAxisObject()) return -1;
    const int count = PointCount();
    for (int i = 0; i < count; ++i) {
        const TSeriesPointer* symbol = OutlierSymbol(SampleAt(i));
        if (!symbol || !symbol->Visible() || IsNullPoint(i)) continue;
        if (symbol->HitTest(symbol->Style(), {x, y}, GetPointScreenX(i), GetPointScreenY(i))) return i;
    }
    if (Pointer().Visible() && PointInRect(BoxRect(), x, y)) return 0;
    return -1;
}

// The crossbars and the median span the box's width even when the box is hidden, so a box at
// either end of the category axis keeps that width inside the plot.
void TCustomBoxSeries::KeepBoxRoom(int halfWidth, int& before, int& after) const
{
    if (!Pointer().InflateMargins()) return;
    if (!Pointer().Visible() && !medianPen_->Visible() && !whiskerPen_->Visible()) return;
    before = std::max(before, halfWidth);
    after = std::max(after, halfWidth);
}

void TCustomBoxSeries::GetHorizMargins(int& left, int& right)
{
    TPointSeries::GetHorizMargins(left, right);
    if (Vertical()) KeepBoxRoom(Pointer().HorizSize(), left, right);
}

void TCustomBoxSeries::GetVertMargins(int& top, int& bottom)
{
    TPointSeries::GetVertMargins(top, bottom);
    if (!Vertical()) KeepBoxRoom(Pointer().VertSize(), top, bottom);
}

// The first and last values stand apart from an even run so that the example shows outliers. With
// count 10 and b = 6 the values are -6, then 1.2 to 4.8 in steps of 0.6, then 12; the inner fences
// fall at -3 and 9, so both ends are mild outliers.
void TCustomBoxSeries::AddRandomSamples(int count, bool)
{
    const TCustomAxisPanel* chart = ParentChart();
    const double b = (chart ? chart->CountSeries() + 1 : 1) * (RandomInt(10) + 3);
    AddPointY(-b);
    for (int c = 2; c <= count - 2; ++c) AddPointY(b * c / count);
    AddPointY(2 * b);
}

// Acts on every box series of the chart and not just this one, numbering them 1, 2, 3 so that they
// stand side by side.
void TCustomBoxSeries::SetGalleryLook()
{
    TPointSeries::SetGalleryLook();
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    int k = 0;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        auto* box = dynamic_cast<TCustomBoxSeries*>(chart->GetSeries(i));
        if (!box) continue;
        ++k;
        box->SetPosition(k);
        box->Pointer().SetHorizSize(12);
        box->MildOut()->SetHorizSize(3);
        box->ExtrOut()->SetVertSize(3);
        box->FillSampleValues(k * 10);
    }
}

namespace {

// The furthest of the series' own extent and the statistics the box reaches.
double BoxExtent(TCustomBoxSeries& series, double inherited, bool maximum)
{
    // An axis may ask for its extents before any paint, so the statistics are refreshed here.
    // Typed statistics need not agree with the samples, which is why the outer fences widen the
    // range in that case.
    const TBoxStatistics& s = series.CurrentStatistics();
    const auto pick = [maximum](double a, double b) { return maximum ? std::max(a, b) : std::min(a, b); };
    double r = pick(pick(s.AdjacentPoint3, s.AdjacentPoint1), inherited);
    if (series.UseCustomValues()) r = pick(pick(r, s.OuterFence3), s.OuterFence1);
    return r;
}

}  // namespace

TBoxSeries::TBoxSeries(TComponent* owner) : TCustomBoxSeries(owner) {}

double TBoxSeries::MinYValue() { return BoxExtent(*this, TCustomBoxSeries::MinYValue(), false); }

double TBoxSeries::MaxYValue() { return BoxExtent(*this, TCustomBoxSeries::MaxYValue(), true); }

THorizBoxSeries::THorizBoxSeries(TComponent* owner) : TCustomBoxSeries(owner)
{
    // Comes before the naming: it makes X the sample axis, and the names the base constructor gave
    // the two lists are then exchanged.
    MakeHorizontal();
    XValues()->SetName("Samples");
    YValues()->SetName("");
}

double THorizBoxSeries::MinXValue() { return BoxExtent(*this, TCustomBoxSeries::MinXValue(), false); }

double THorizBoxSeries::MaxXValue() { return BoxExtent(*this, TCustomBoxSeries::MaxXValue(), true); }

// ---------------------------------------------------------------- start-up

namespace {
// Counts nested start-ups, so each Initialization needs its Finalization. Two starts and two ends
// go 1, 2, 1, 0: the classes are registered at the first step and removed at the last.
int boxPlotStarted = 0;
}  // namespace

void DuvBoxPlotInitialization()
{
    if (boxPlotStarted++ != 0) return;
    RegisterClassForStreaming(TBoxSeries::StaticClass());
    RegisterClassForStreaming(THorizBoxSeries::StaticClass());
    RegisterSeriesType(&TBoxSeries::StaticClass(), &DuvMsgGalleryBoxPlot, &SeriesExtGalleryStats, 2);
    RegisterSeriesType(&THorizBoxSeries::StaticClass(), &DuvMsgGalleryHorizBoxPlot, &SeriesExtGalleryStats, 2);
}

void DuvBoxPlotFinalization()
{
    if (--boxPlotStarted != 0) return;
    UnregisterSeriesClasses({&TBoxSeries::StaticClass(), &THorizBoxSeries::StaticClass()});
}
