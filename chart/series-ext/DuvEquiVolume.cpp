/*
 * Draws price bars as boxes from high to low whose width is the bar's share of the volume in the
 * axis range. To place them the series holds its horizontal axis while active on a chart: TakeOver
 * saves the axis settings and installs a converter and hooks, Release undoes that.
 * CalcVolumeTotals caches running sums and totals, and Placement turns them into the pixel offsets
 * behind both axis conversions. X is the date, or the point's index when gaps are removed. The
 * cache has to be recounted when the data or the axis range changes.
 */
#include "chart/series-ext/DuvEquiVolume.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/series-ext/SeriesExtTexts.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/RuRazaziPointer.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/PropertyCopy.h"

namespace {

constexpr TColor kUpBoxColor = 0xFCC0C0;  // RGB(192, 192, 252)

// The bars the sample values take in turn (volume, open, high, low, close).
struct TSampleBar {
    double Volume, Open, High, Low, Close;
};
constexpr TSampleBar kSampleBars[] = {
    {215, 15.1, 15.5, 12.3, 12.9}, {171, 12.9, 13.1, 11.5, 11.7}, {121, 11.7, 12.6, 10.9, 11.9},
    {415, 12.2, 14.1, 11.95, 12.95}, {212, 12.95, 15.99, 12.8, 13.8}, {73, 14.1, 15.1, 12.0, 12.0},
};

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int NearestPixel(double value) { return SaturatedPixel(std::nearbyint(value)); }

}  // namespace

TEquiVolumeSeries::TEquiVolumeSeries(TComponent* owner)
    : TCandleSeries(owner), volume_(new TChartValueList(this, "Volume"))
{
    SetUpCloseColor(kUpBoxColor);
    SetDownCloseColor(clRed);
    // Boxes are drawn one by one: their widths are not the candles' width.
    DrawByColumns = false;
    TSeriesMarks& marks = Marks();
    marks.InitVisible(true);
    // The negative length hangs the mark below the low that GetPointScreenY returns;
    // GetVertMargins then keeps at least 1 - (-17) = 18 pixels free at the bottom.
    marks.SetArrowLength(-17);
    marks.GetArrow()->SetVisible(false);
    marks.Frame()->SetVisible(false);
    marks.SetDefaultTransparent(true);
    marks.Font()->SetSize(7);
    // With held_ cleared, a later Release returns at once and does not touch the axis that went
    // with the chart.
    heldChart_.OnGone = [this](TComponent*) {
        // The chart and its axes are gone: nothing is left to give back.
        held_ = false;
        heldAxis_ = nullptr;
    };
}

// The hooks capture this, so they have to be off the chart and the axis before the series is gone;
// Release also gives the axis its settings back.
TEquiVolumeSeries::~TEquiVolumeSeries() { Release(); }

void TEquiVolumeSeries::DeclareProperties(TPropertyDeclarer<TEquiVolumeSeries>& p)
{
    using S = TEquiVolumeSeries;
    p.Enum("BoxFillStyle", &S::BoxFillStyle, &S::SetBoxFillStyle).Default(bfsFillToClose);
    p.Integer("PointGap", &S::PointGap, &S::SetPointGap);
    p.Object("VolumePointer", &S::VolumePointer, &S::SetVolumePointer);
    p.Object("VolumeValues", &S::VolumeValues, &S::SetVolumeValues);
    // The declared default has to equal the colour the constructor sets; both use kUpBoxColor.
    p.Color("UpCloseColor", &S::UpCloseColor, &S::SetUpCloseColor).Default(kUpBoxColor);
}

int TEquiVolumeSeries::AddVolumeCandle(double date, double volume, double open, double high, double low, double close)
{
    // Set before AddCandle, so the volume is in place when the point is added.
    volume_->PendingValue = volume;
    return AddCandle(date, open, high, low, close);
}

void TEquiVolumeSeries::SetBoxFillStyle(TBoxFillStyle value)
{
    if (boxFillStyle_ == value) return;
    boxFillStyle_ = value;
    RequestRepaint();
}

// Made on first request. DrawPoint requests it in the filled style, so code that must not create
// one reads volumePointer_ directly, as AssignFormat does.
TSeriesPointer* TEquiVolumeSeries::VolumePointer()
{
    if (!volumePointer_) {
        volumePointer_ = std::make_unique<TSeriesPointer>(this);
        volumePointer_->SetColor(0xFFFF);
        volumePointer_->StoreHorizSize(6);
        volumePointer_->StoreVertSize(6);
    }
    return volumePointer_.get();
}

// Null drops the pointer, and the next VolumePointer call makes a fresh one with the default
// colour and sizes. Otherwise the settings are copied into this series' own pointer.
void TEquiVolumeSeries::SetVolumePointer(const TSeriesPointer* value)
{
    if (!value) {
        volumePointer_.reset();
        return;
    }
    VolumePointer()->Assign(value);
}

void TEquiVolumeSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TEquiVolumeSeries*>(source)) {
        AssignPublishedNamed(*this, *other, {"BoxFillStyle", "PointGap"});
        SetVolumePointer(other->volumePointer_.get());  // its getter would make the source one
    }
    TCandleSeries::AssignFormat(source);
}

// ---------------------------------------------------------------- holding the axis

void TEquiVolumeSeries::SetActive(bool value)
{
    if (value == Active()) return;
    TCandleSeries::SetActive(value);
    if (value)
        TakeOver();
    else
        Release();
}

// Release comes before the move and TakeOver after it: the old axis gets its settings back first,
// then the axis on the new chart is saved and held. An inactive series moves without holding one.
void TEquiVolumeSeries::SetParentChart(TCustomAxisPanel* value)
{
    if (value == ParentChart()) return;
    Release();
    TCandleSeries::SetParentChart(value);
    if (volumePointer_) volumePointer_->AttachToPanel(value);
    if (Active()) TakeOver();
}

// The axis has its own settings back while the chart is written, so the angle 90, font size 6 and
// increment 1 imposed by TakeOver do not end up in the output.
void TEquiVolumeSeries::ChartBeingWritten(bool writing)
{
    if (writing)
        Release();
    else
        TakeOver();
}

// The held_ check matters beyond saving work: a second pass would store the imposed angle, font
// size and increment as the settings to restore.
void TEquiVolumeSeries::TakeOver()
{
    TCustomAxisPanel* chart = ParentChart();
    if (held_ || !Active() || !chart || HasState(csDestroying)) return;
    BindAxes();
    TChartAxis* axis = HorizAxisObject();
    if (!axis) return;
    saved_.GridIgnoresLabelSize = axis->Labels().GridIgnoresLabelSize();
    saved_.Angle = axis->Labels().Angle();
    saved_.FontSize = axis->Labels().Font()->Size();
    saved_.Increment = axis->Increment();
    held_ = true;
    heldAxis_ = axis;
    heldChart_ = chart;
    axis->Labels().SetGridIgnoresLabelSize(true);
    axis->Labels().SetAngle(90);
    axis->Labels().Font()->SetSize(6);
    axis->SetIncrement(1.0);
    // From here on the axis converts through this series' ValueToPixel and PixelToValue.
    axis->AddConverter(this);
    // The count is forced because a change of the axis range alone does not clear volumesReady_,
    // while the totals depend on that range.
    axis->SizeHooks.Add(this, [this](TChartAxis*, int& start, int& end) {
        CalcVolumeTotals(true);
        start = end = 0;
    });
    chart->AxesList().LabelSizeHooks.Add(this, [this](TChartAxis* a, int size) { return LabelSize(a, size); },
                                         kSeriesHookRank);
    chart->AxisLabelHooks.Add(
        this, [this](TChartAxis* a, TCustomChartSeries*, int, std::string& text) { HeldAxisLabel(a, text); },
        kSeriesHookRank);
    MarkTextHooks.Add(this, TSeriesOnGetMarkText(this, &TEquiVolumeSeries::MarkText), kSeriesHookRank);
    assert(heldAxis_->Converter() == this);
}

// Does nothing when no axis is held, so callers need not check. The held fields are cleared before
// the chart and axis are changed, so a call that leads back here ends at the first test.
void TEquiVolumeSeries::Release()
{
    if (!held_) return;
    held_ = false;
    TCustomAxisPanel* chart = heldChart_.Get();
    TChartAxis* axis = heldAxis_;
    heldChart_ = nullptr;
    heldAxis_ = nullptr;
    // This hook sits on the series itself and is removed whether or not the chart still exists.
    MarkTextHooks.Remove(this);
    if (!chart) return;
    chart->AxisLabelHooks.Remove(this);
    chart->AxesList().LabelSizeHooks.Remove(this);
    // A custom axis may have gone with its collection meanwhile.
    if (chart->AxesList().IndexOf(axis) < 0) return;
    axis->SizeHooks.Remove(this);
    axis->RemoveConverter(this);
    axis->SetIncrement(saved_.Increment);
    axis->Labels().Font()->SetSize(saved_.FontSize);
    axis->Labels().SetAngle(saved_.Angle);
    axis->Labels().SetGridIgnoresLabelSize(saved_.GridIgnoresLabelSize);
}

void TEquiVolumeSeries::HeldAxisLabel(TChartAxis* axis, std::string& text)
{
    // The held axis shows the series' own labels; every other axis keeps what the user's handler gave.
    if (axis == heldAxis_ && Active()) text = " ";
}

int TEquiVolumeSeries::LabelSize(TChartAxis* axis, int size)
{
    TCustomAxisPanel* chart = ParentChart();
    // The series draws its labels whatever the range and the kind of X: the band is its own.
    const bool own = Active() && chart && axis == heldAxis_ && PointCount() > 0;
    if (!own) return size;
    TCanvas3D& canvas = chart->Canvas();
    // The text widths and the font height below are measured with the canvas' current font, so the
    // axis' font goes in first.
    canvas.AssignFont(*axis->Labels().Font());
    // The band holds the series' own labels across: their length when turned, else their height.
    if (axis->Labels().Angle() % 180 == 0) return canvas.FontHeight();
    int widest = 0;
    for (const std::string& text : LabelCandidates()) {
        int lines = 0;
        widest = std::max(widest, chart->TextLinesWidth(text, lines, false));
    }
    // DrawAxisLabels adds the same 2 pixels to labels that are not dates; the two have to stay in
    // step.
    return widest + (DateValues()->DateTime() ? 0 : 2);
}

// Needs at least one point, which LabelSize checks before calling: the code below reads point 0
// even when the range holds none.
std::vector<std::string> TEquiVolumeSeries::LabelCandidates() const
{
    // The labels of the points in the axis' range, an even sample of them when there are many;
    // dates also moved to 28 December 23:58:58, whose day, month and hour take two digits, so
    // that a label the sample misses is not wider.
    const TChartAxis* axis = HorizAxisObject();
    const int n = PointCount();
    int first = 0, last = n - 1;
    while (first < n && !(XAt(first) >= axis->CurMinimum)) ++first;
    while (last > first && !(XAt(last) <= axis->CurMaximum)) --last;
    // No point reaches the axis minimum: the first point's label stands in, so the band still gets
    // a width.
    if (first >= n) first = last = 0;
    constexpr int kSample = 256;
    // With 1001 points in range the step is 1000 / 256 = 3. The loop cuts i to last, so the final
    // point is measured too and ends the loop.
    const int step = std::max(1, (last - first) / kSample);
    std::vector<std::string> texts;
    for (int i = first;; i = std::min(i + step, last)) {
        texts.push_back(LabelText(i));
        if (i == last) break;
    }
    if (DateValues()->DateTime()) {
        constexpr double kFirstDay = -693593, kAfterLastDay = 2958466;
        for (const int i : {first, last}) {
            const double date = DateValues()->GetValueAt(i);
            // Dates outside the bounds, and NaN, are not decoded; their plain labels may already
            // be in the list.
            if (!(date >= kFirstDay && date < kAfterLastDay)) continue;
            int year = 0, month = 0, day = 0;
            DecodeDate(date, year, month, day);
            texts.push_back(LabelTextOf(EncodeDateTime(year, 12, 28, 23, 58, 58, 0)));
        }
    }
    return texts;
}

void TEquiVolumeSeries::MarkText(TChartSeries*, int index, std::string& text) { text = RelativeVolumeText(index); }

// ---------------------------------------------------------------- volume totals and placement

double TEquiVolumeSeries::XAt(int index) const { return RemoveGaps() ? index : DateValues()->GetValueAt(index); }

void TEquiVolumeSeries::PrepareToDraw()
{
    TCandleSeries::PrepareToDraw();
    // The axis range may have moved since the last drawing, so the totals counted then are not
    // reused.
    volumesReady_ = false;
}

void TEquiVolumeSeries::NotifyDataChanged()
{
    // Cleared before the base call, so that a position asked for during the notification is
    // computed from the new data.
    volumesReady_ = false;
    TCandleSeries::NotifyDataChanged();
}

// Fills the cache that the const conversions read. The running sums cover the whole series, while
// totalVolume_ and totalGap_ take in just the points within the axis range; Placement needs both,
// as it subtracts the sum before the first visible point.
void TEquiVolumeSeries::CalcVolumeTotals(bool force) const
{
    if (volumesReady_ && !force) return;
    totalVolume_ = 0;
    totalGap_ = 0;
    // The shorter list sets the limit, so a point that has no volume yet is not read past the end.
    const int n = std::min(PointCount(), volume_->Count());
    // One entry more than points: entry i is the volume before point i. Volumes 100 and 300 give
    // 0, 100, 400, and the width of a run of boxes is one subtraction.
    volumeSums_.assign(static_cast<std::size_t>(n) + 1, 0.0);
    const double* volumes = volume_->Values();
    for (int i = 0; i < n; ++i) volumeSums_[static_cast<std::size_t>(i) + 1] = volumeSums_[i] + volumes[i];
    const TChartAxis* axis = HorizAxisObject();
    volumesReady_ = true;
    // Without an axis the totals stay 0, which sends ValueToPixel and PixelToValue to the standard
    // conversion.
    if (!axis) return;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const double x = XAt(i);
        if (x > axis->CurMaximum) break;
        if (x < axis->CurMinimum) continue;
        totalVolume_ += volumes[i];
        ++count;
    }
    // Multiplied in 64 bits and then clamped, since the count times a large gap can exceed an int.
    totalGap_ = static_cast<int>(std::clamp<long long>(static_cast<long long>(count) * pointGap_, INT_MIN, INT_MAX));
}

double TEquiVolumeSeries::TotalVolume()
{
    CalcVolumeTotals(false);
    return totalVolume_;
}

int TEquiVolumeSeries::TotalGap()
{
    CalcVolumeTotals(false);
    return totalGap_;
}

double TEquiVolumeSeries::PixelsPerVolume()
{
    const TCustomAxisPanel* chart = ParentChart();
    // The call to TotalVolume also refreshes totalGap_, which the next line reads directly. The
    // negated test turns away NaN as well as 0.
    if (!chart || !(TotalVolume() > 0)) return 0;
    // For a rectangle 420 wide, a volume of 400 and two gaps of 10 this is (420 - 20) / 400 = 1
    // pixel per unit. Gaps wider than the rectangle make it negative, and DrawPoint then draws no
    // box.
    return (chart->ChartRect.Right - chart->ChartRect.Left - totalGap_) / totalVolume_;
}

double TEquiVolumeSeries::BoxWidth(int index) { return volume_->GetValueAt(index) * PixelsPerVolume(); }

void TEquiVolumeSeries::FirstPlaced(int& first, int& gapBase) const
{
    const TChartAxis* axis = HorizAxisObject();
    const int n = std::min(PointCount(), volume_->Count());
    for (int i = 0; i < n; ++i)
        if (XAt(i) >= axis->CurMinimum) {
            // With both equal, the first visible box has exactly one gap on its left.
            first = gapBase = i;
            return;
        }
    first = std::max(0, const_cast<TEquiVolumeSeries*>(this)->FirstIndexInDrawOrder());
    gapBase = 1;
}

// The pixel offset from the chart rectangle's left of a value: the full widths and gaps of the
// boxes before it, one gap, and half its own box.
double TEquiVolumeSeries::Placement(double value) const
{
    const TCustomAxisPanel* chart = ParentChart();
    const int n = std::min(PointCount(), volume_->Count());
    if (n == 0) return 0;
    int k = 0, gapBase = 0;
    FirstPlaced(k, gapBase);
    // Values left of the first placed point go to the chart rectangle's left edge.
    if (!(value >= XAt(k))) return 0;
    // Callers have run CalcVolumeTotals and found totalVolume_ above 0, which also means there was
    // an axis for FirstPlaced to use.
    const double c = (chart->ChartRect.Right - chart->ChartRect.Left - totalGap_) / totalVolume_;
    int m = k;
    if (RemoveGaps()) {
        // X is an index here, so rounding up finds the next point: 1.4 leads to point 2. Clamping
        // to k..n keeps the sums' index valid.
        m = static_cast<int>(std::clamp(std::ceil(value), static_cast<double>(k), static_cast<double>(n)));
    } else {
        const double* xs = DateValues()->Values();
        if (DateValues()->Order() == loAscending)
            m = static_cast<int>(std::lower_bound(xs + k, xs + n, value) - xs);
        else
            while (m < n && xs[m] < value) ++m;
    }
    // Volumes 100 and 300, gap 10 and 1 pixel per unit: the first centre is 0 + 50 + 10 = 60, the
    // second 100 + 150 + 10 + 10 = 270. The second box thus spans 120 to 420, up to the edge of a
    // rectangle 420 wide.
    double s = (volumeSums_[static_cast<std::size_t>(m)] - volumeSums_[static_cast<std::size_t>(k)]) * c;
    if (m < n) s += c * volume_->GetValueAt(m) * 0.5 + static_cast<double>(m - gapBase) * pointGap_ + pointGap_;
    return s;
}

// Values between two points share the pixel of the later point, because Placement goes by the
// first point at or after the value. With no volume in range the standard conversion serves.
int TEquiVolumeSeries::ValueToPixel(const TChartAxis&, const TAxisConversion& standard, bool, double value) const
{
    CalcVolumeTotals(false);
    const TCustomAxisPanel* chart = ParentChart();
    if (!chart || !(totalVolume_ > 0)) return standard(value);
    return NearestPixel(chart->ChartRect.Left + Placement(value));
}

// Answers with the X of a point, not a value in between. With centres at 60 and 270, pixel 60
// gives the first point and 61 the second; pixels past 270 also give the second, as the search
// ends at the last point.
double TEquiVolumeSeries::PixelToValue(const TChartAxis& axis, int pixel) const
{
    CalcVolumeTotals(false);
    const TCustomAxisPanel* chart = ParentChart();
    const int n = std::min(PointCount(), volume_->Count());
    if (!chart || !(totalVolume_ > 0) || n == 0) return axis.StandardPixelToValue(pixel);
    // The point whose box centre is the first at or right of the pixel.
    int first = 0, gapBase = 0;
    FirstPlaced(first, gapBase);
    int lo = first, hi = n - 1;
    // The halving relies on Placement not decreasing from point to point, which holds for volumes
    // of 0 or more on ascending X.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (chart->ChartRect.Left + Placement(XAt(mid)) < pixel)
            lo = mid + 1;
        else
            hi = mid;
    }
    return XAt(lo);
}

// ---------------------------------------------------------------- drawing

void TEquiVolumeSeries::AdjustAxisLimits(TChartAxis* axis, int& left, int& top, int& right, int& bottom)
{
    // The boxes fill the axis by their volumes: no candle width to keep free at its ends.
    TOHLCSeries::AdjustAxisLimits(axis, left, top, right, bottom);
}

void TEquiVolumeSeries::GetVertMargins(int& top, int& bottom)
{
    TCandleSeries::GetVertMargins(top, bottom);
    // A mark ends the arrow's length under its low (and a pixel): under the lowest box it must
    // stay above the axis labels.
    if (Marks().Visible() && PointCount() > 0 && Marks().ArrowLength() < 0)
        bottom = std::max(bottom, 1 - Marks().ArrowLength());
}

// The low is the point's anchor, so marks hang under the box.
int TEquiVolumeSeries::GetPointScreenY(int index) { return ValueToScreenY(LowValues()->GetValueAt(index)); }

bool TEquiVolumeSeries::IsPointInChartRect(int index)
{
    const TCustomAxisPanel* chart = ParentChart();
    if (!chart) return false;
    // An odd width puts the extra pixel on the right, as DrawPoint does: 7 becomes 3 left and 4
    // right.
    const int x = GetPointScreenX(index), w = NearestPixel(BoxWidth(index));
    const int high = ValueToScreenY(HighValues()->GetValueAt(index));
    const int low = ValueToScreenY(LowValues()->GetValueAt(index));
    const TRect& r = chart->ChartRect;
    // The smaller and larger pixel are picked because an inverted vertical axis puts the high
    // below the low.
    return x - w / 2 <= r.Right && x + w - w / 2 >= r.Left && std::min(high, low) <= r.Bottom &&
           std::max(high, low) >= r.Top;
}

void TEquiVolumeSeries::DrawAllPoints()
{
    // The boxes go first, while the series clipping is still on; DrawAxisLabels lifts it to paint
    // outside the chart rectangle. The call goes to the OHLC version, past the candle one.
    TOHLCSeries::DrawAllPoints();
    DrawAxisLabels();
}

void TEquiVolumeSeries::DrawPoint(int index)
{
    TCustomAxisPanel* chart = ParentChart();
    // Placement sends points left of the range to the rectangle's left edge, so without this test
    // their boxes would pile up there.
    if (!chart || IsNullPoint(index) || XAt(index) < HorizAxisObject()->CurMinimum) return;
    if (OnGetPointerStyle) Pointer().SetStyle(OnGetPointerStyle(this, index));
    TCanvas3D& canvas = chart->Canvas();
    const int x = GetPointScreenX(index);
    const int yHigh = ValueToScreenY(HighValues()->GetValueAt(index));
    const int yLow = ValueToScreenY(LowValues()->GetValueAt(index));
    const int yClose = ValueToScreenY(CloseValues()->GetValueAt(index));
    const int w = NearestPixel(BoxWidth(index));
    if (w <= 0) return;
    const int wl = w / 2, wr = w - wl;
    canvas.AssignBrush(Brush());
    canvas.AssignPen(*CandlePen());
    // For x = 100 and w = 7 the rectangle runs from 97 to 105.
    const auto box = [&](int top, int bottom) { canvas.RectangleWithZ({x - wl, top, x + wr + 1, bottom}, MiddleZ); };
    const double* closes = CloseValues()->Values();
    // The comparison is with the previous close, not with the bar's own open. An equal close, or
    // the first bar, counts as not falling.
    const bool falling = index > 0 && closes[index - 1] > closes[index];
    if (boxFillStyle_ == bfsOutline) {
        canvas.Brush().SetStyle(bsClear);
        canvas.Pen().SetColor(falling ? DownCloseColor() : clBlack);
        box(yHigh, yLow);
        return;
    }
    // A white box over the full range comes first; the coloured part is drawn over it, from high
    // to close on a fall and from close to low otherwise.
    canvas.Brush().SetColor(clWhite);
    box(yHigh, yLow);
    // The first bar has no previous close or volume to compare with, so it stays white and the
    // reads at index - 1 below are valid.
    if (index == 0) return;
    if (falling) {
        canvas.Brush().SetColor(DownCloseColor());
        box(yHigh, yClose);
    } else {
        canvas.Brush().SetColor(UpCloseColor());
        box(yClose, yLow);
    }
    TSeriesPointer* pointer = VolumePointer();
    const double* volumes = volume_->Values();
    // The triangle marks a bar whose volume exceeds the previous one's; equal volumes get none.
    // The outline style returned earlier and has no triangles.
    if (!pointer->Visible() || !(volumes[index - 1] < volumes[index])) return;
    const TColor color = pointer->GetColor();
    pointer->PreparePen(canvas, color);
    if (falling)
        pointer->DrawStyleAt(x, yLow - pointer->VertSize() - 2, psDownTriangle, color);
    else
        pointer->DrawStyleAt(x, yHigh + pointer->VertSize() / 2 + 4, psTriangle, color);
}

std::string TEquiVolumeSeries::LabelText(int index) const { return LabelTextOf(DateValues()->GetValueAt(index)); }

// The date format follows the span of the axis range, so zooming can change the text and with it
// the width LabelSize measures.
std::string TEquiVolumeSeries::LabelTextOf(double x) const
{
    if (!DateValues()->DateTime()) return FloatToStr(x);
    const TChartAxis* axis = HorizAxisObject();
    const double span = axis ? axis->CurMaximum - axis->CurMinimum : 0;
    return DateTimeText(DateOrTimeFormat(span), x);
}

void TEquiVolumeSeries::DrawAxisLabels()
{
    TCustomAxisPanel* chart = ParentChart();
    TChartAxis* axis = HorizAxisObject();
    if (!chart || !axis || PointCount() == 0) return;
    chart->UnclipSeriesArea();
    TCanvas3D& canvas = chart->Canvas();
    canvas.Brush().SetStyle(bsClear);
    canvas.SetBackMode(TRANSPARENT);
    canvas.AssignFont(*axis->Labels().Font());
    // The first point's label sets the spacing for the whole row. a is the extent along the axis,
    // so turned labels take the font height instead, after the swap below.
    int a = canvas.TextWidth(LabelText(0)) + (DateValues()->DateTime() ? 0 : 2);
    int b = canvas.FontHeight();
    if (axis->Labels().Angle() != 0) std::swap(a, b);
    const int left = VertAxisObject() ? VertAxisObject()->AxisPos - 5 : chart->ChartRect.Left - 5;
    canvas.ClipToRect({left, axis->AxisPos, chart->ChartRect.Right + 5, chart->Height()});
    const TScopeGuard unclip([&canvas] { canvas.Unclip(); });
    // Far below real pixel positions, so the first label is not refused as overlapping.
    long long lastEnd = LLONG_MIN / 2;
    for (int i = 0; i < PointCount(); ++i) {
        const int p = axis->CalcXPosValue(XAt(i));
        // A label is painted if its left half clears the end of the last painted one. With a = 12,
        // a label at 100 ends at 106, so one at 112 is skipped and one at 113 painted.
        if (!(lastEnd < p - a * 0.5) || p >= chart->Width()) continue;
        axis->PaintLabel(p, axis->LabelsPos, axis->DepthPos, nullptr, LabelText(i), axis->Labels().Angle(), false);
        lastEnd = static_cast<long long>(p) + a / 2;
    }
}

std::string TEquiVolumeSeries::RelativeVolumeText(int index) const
{
    const int n = PointCount();
    if (n == 0) return {};
    // The six sample volumes add up to 1207, a mean of about 201.2, so the bar with 415 has a
    // ratio of 2.06, shown with one decimal. No points or a mean of 0 give an empty text, not a
    // division by zero.
    const double mean = volume_->GetTotalAbsolute() / n;
    if (mean == 0) return {};
    return FormatFloat("0.0", volume_->GetValueAt(index) / mean);
}

// ---------------------------------------------------------------- gallery

void TEquiVolumeSeries::AddRandomSamples(int count, bool)
{
    const double today = Date();
    constexpr int kRows = static_cast<int>(std::size(kSampleBars));
    for (int i = 0; i < count; ++i) {
        // The first six bars take the rows in order; later ones pick a row at random, leaving out
        // the first.
        const TSampleBar& bar = kSampleBars[i < kRows ? i : 1 + RandomInt(kRows - 1)];
        // The dates are consecutive days that end yesterday: for a count of 3 they are today minus
        // 3, 2 and 1.
        AddVolumeCandle(today - (count - i), bar.Volume, bar.Open, bar.High, bar.Low, bar.Close);
    }
}

void TEquiVolumeSeries::SetGalleryView3D(bool value)
{
    TCandleSeries::SetGalleryView3D(value);
    if (TCustomAxisPanel* chart = ParentChart()) SetDownCloseColor(chart->ColorFromPalette(0));
    SetUpCloseColor(kUpBoxColor);
}

// ---------------------------------------------------------------- start-up

namespace {
int equiVolumeStarted = 0;
}  // namespace

void DuvEquiVolumeInitialization()
{
    // Only the first of several calls registers; DuvEquiVolumeFinalization unregisters when the
    // count is back at 0, so the calls have to be paired.
    if (equiVolumeStarted++ != 0) return;
    RegisterClassForStreaming(TEquiVolumeSeries::StaticClass());
    RegisterSeriesType(&TEquiVolumeSeries::StaticClass(), &DuvMsgGalleryEquiVolume, &SeriesExtGalleryFinancial, 1);
}

void DuvEquiVolumeFinalization()
{
    if (--equiVolumeStarted != 0) return;
    UnregisterSeriesClasses({&TEquiVolumeSeries::StaticClass()});
}
