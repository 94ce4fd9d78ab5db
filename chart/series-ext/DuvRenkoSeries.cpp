/*
 * Turns a list of prices into runs of equal bricks and paints them, one brick per column.
 * ComputeRenkoBricks does the arithmetic without touching the series, and Bricks keeps its result
 * until stale_ is raised by a new box size, a change notice or the start of a paint. The axis
 * extents, the visible range and the drawing read that kept result. A paint goes from
 * DrawAllPoints, which works out the visible columns, through DrawRun, which clips and merges, to
 * DrawBrick, which puts one box on the canvas.
 */
#include "chart/series-ext/DuvRenkoSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series-ext/SeriesExtTexts.h"
#include "platform/core/Random.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/PropertyCopy.h"

namespace {

// Counts beyond this are kept at it: whole bricks stay exact in a double, and sums of them
// cannot overflow.
constexpr std::int64_t kMostBricks = std::int64_t{1} << 52;

// The total is capped at half the 64-bit range and a single count at kMostBricks, so neither this
// sum nor a later Column + Count can overflow.
std::int64_t AddBricks(std::int64_t total, std::int64_t more)
{
    return std::min(total + more, std::numeric_limits<std::int64_t>::max() / 2);
}

}  // namespace

std::int64_t RenkoBrickCount(double a, double b, double boxSize)
{
    // Written as a negation so that a box size that is not a number fails the test as well.
    if (!(boxSize > 0)) return 0;
    const double bricks = std::fabs(b - a) / boxSize;
    if (!(bricks >= 0)) return 0;  // not a number
    // Has to come before the cast, because converting a double beyond the integer's range is
    // undefined.
    if (bricks >= static_cast<double>(kMostBricks)) return kMostBricks;
    return static_cast<std::int64_t>(std::nearbyint(bricks));  // ties to even
}

TRenkoBricks ComputeRenkoBricks(const double* prices, int count, double boxSize)
{
    TRenkoBricks result;
    // Prices that are not finite make no bricks: the others build them as if alone.
    std::vector<double> finitePrices;
    prices = FiniteValues(prices, count, finitePrices);
    // Without any price there is no lowest or highest element to dereference below.
    if (count <= 0) return result;
    const auto [low, high] = std::minmax_element(prices, prices + count);
    result.Lowest = *low;
    result.Highest = *high;
    if (count < 2 || !(boxSize > 0)) return result;
    // Prices that round to no brick from the first one are passed over: from 10 with a box of 1, a
    // 10.4 is skipped and a 13 starts the first run. If no price gets that far, the result has no
    // runs but keeps the extent of the prices.
    int v = 1;
    while (v < count && RenkoBrickCount(prices[0], prices[v], boxSize) == 0) ++v;
    if (v >= count) return result;
    bool up = prices[v] - prices[0] > 0;
    std::int64_t r = RenkoBrickCount(prices[v], prices[0], boxSize);
    // Prices 10, 10.4, 13 with a box of 1 give a first run of 3 rising bricks from level 10, which
    // leaves level at 13.
    result.Runs.push_back({0, r, prices[0], up});
    double level = up ? prices[0] + r * boxSize : prices[0] - r * boxSize;
    // From the first run on, the extent follows the bricks instead of the prices: 10 and 13.4 with
    // a box of 1 reach up to 13 only.
    result.Lowest = std::min(prices[0], level);
    result.Highest = std::max(prices[0], level);
    result.Count = r;
    for (int i = v + 1; i < count; ++i) {
        const double p = prices[i], m = level;
        if (up != (p > m)) level = m < p ? m + boxSize : m - boxSize;
        // The count starts from the level the bricks have reached, not from the previous price, so
        // small moves add up: after 10 and 13.4 the level is 13, and a next price of 13.8 adds a
        // brick although it rose by only 0.4.
        r = RenkoBrickCount(p, level, boxSize);
        up = m < p;
        if (r <= 0) continue;
        // Column is the number of bricks before this run, so it must be read before r is added to
        // Count; that way the runs follow each other without gap or overlap.
        result.Runs.push_back({result.Count, r, level, up});
        level = m < p ? level + r * boxSize : level - r * boxSize;
        result.Lowest = std::min(result.Lowest, level);
        result.Highest = std::max(result.Highest, level);
        result.Count = AddBricks(result.Count, r);
    }
    return result;
}

// ---------------------------------------------------------------- series

TRenkoSeries::TRenkoSeries(TComponent* owner) : TChartSeries(owner) { XValues()->SetDateTimeDefault(false); }

void TRenkoSeries::DeclareProperties(TPropertyDeclarer<TRenkoSeries>& p)
{
    using S = TRenkoSeries;
    // A default no value equals: the box size is written always.
    p.Float("BoxSize", &S::BoxSize, &S::SetBoxSize).DefaultFrom([](const S&) {
        // NaN compares unequal to every value, itself included.
        return std::numeric_limits<double>::quiet_NaN();
    });
    p.Color("DownSwingColor", &S::DownSwingColor, &S::SetDownSwingColor).Default(clBlack);
    p.Boolean("Draw3D", &S::Draw3D, &S::SetDraw3D).Default(true);
    p.Color("UpSwingColor", &S::UpSwingColor, &S::SetUpSwingColor).Default(clWhite);
    p.Integer("Transparency", &S::Transparency, &S::SetTransparency).Default(0);
    p.Object("Brush", [](const S& s) { return &s.Brush(); }, &S::SetBrush);
    p.Object("Pen", [](const S& s) { return &s.Pen(); }, &S::SetPen);
}

void TRenkoSeries::SetBoxSize(double value)
{
    if (boxSize_ == value) return;
    boxSize_ = value;
    stale_ = true;
    RequestRepaint();
}

// The reference points to the kept result, which the next rebuild overwrites, so callers should
// not hold it across a change of data or box size.
const TRenkoBricks& TRenkoSeries::Bricks()
{
    if (stale_) {
        bricks_ = ComputeRenkoBricks(YValues()->Values(), PointCount(), boxSize_);
        stale_ = false;
    }
    return bricks_;
}

void TRenkoSeries::AssignFormat(const TCustomChartSeries* source)
{
    // BoxSize is not among the names copied here, as it shapes the bricks and not their look.
    if (const auto* other = dynamic_cast<const TRenkoSeries*>(source))
        AssignPublishedNamed(*this, *other, {"DownSwingColor", "Draw3D", "UpSwingColor"});
    TChartSeries::AssignFormat(source);
}

void TRenkoSeries::NotifyDependents(TDependentChange code, int index)
{
    // Raised before the notice is passed on, so whoever asks for extents in response gets bricks
    // of the new data.
    stale_ = true;
    TChartSeries::NotifyDependents(code, index);
}

void TRenkoSeries::PrepareToDraw()
{
    // Values written straight into the lists tell nobody; a paint starts from the data as it is.
    stale_ = true;
    TChartSeries::PrepareToDraw();
}

// Columns are centred on whole numbers from 0, so 5 bricks span -0.5 to 4.5; without bricks both
// ends are -0.5.
double TRenkoSeries::MaxXValue() { return static_cast<double>(Bricks().Count) - 0.5; }
double TRenkoSeries::MinYValue() { return Bricks().Lowest; }
double TRenkoSeries::MaxYValue() { return Bricks().Highest; }

void TRenkoSeries::CalcFirstLastVisible()
{
    TChartSeries::CalcFirstLastVisible();
    FirstVisibleIndex = 0;
    // Replaces the range the base has set, so it must follow the base call. The count is cut to
    // what an int holds, and with no bricks the last index is -1, an empty range.
    LastVisibleIndex = static_cast<int>(std::min<std::int64_t>(Bricks().Count, std::numeric_limits<int>::max()) - 1);
}

// Item 0 stands for rising bricks and any other for falling ones; GetLegendItemColor makes the
// same split, so the two must change together.
void TRenkoSeries::GetLegendText(int index, TLegendTextStyle, std::string& text) const
{
    text = index == 0 ? SeriesExtLegendUp : SeriesExtLegendDown;
}

TColor TRenkoSeries::GetLegendItemColor(int index) const { return index == 0 ? upSwingColor_ : downSwingColor_; }

void TRenkoSeries::DrawAllPoints()
{
    // The base would visit one index per brick, and a brick point draws nothing of its own.
    TCustomAxisPanel* chart = ParentChart();
    TChartAxis* axis = HorizAxisObject();
    if (!chart || !axis) return;
    TCanvas3D& canvas = chart->Canvas();
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending(TRect{}, Transparency()) : nullptr;
    // Ends the blend on every way out, also when a drawing call throws.
    const TScopeGuard endBlend([&] {
        if (blend) canvas.EndBlending(blend);
    });
    canvas.AssignPen(Pen());
    // Only columns whose brick reaches into the axis range are drawn.
    const double first = std::ceil(axis->CurMinimum - 0.5);
    // Column c covers c - 0.5 to c + 0.5, so an axis from 2.7 to 7.2 shows columns 3 to 7.
    const double last = std::floor(axis->CurMaximum + 0.5);
    // At least 1, because DrawRun divides by it.
    const int pixels = std::max(1, std::abs(axis->PixelSize));
    for (const TRenkoRun& run : Bricks().Runs) DrawRun(run, first, last, pixels, blend);
}

void TRenkoSeries::DrawRun(const TRenkoRun& run, double first, double last, int pixels, TDuvBlend* blend)
{
    // Cuts the run to the visible columns; from > to means that none of it shows.
    const double from = std::max(first, static_cast<double>(run.Column));
    const double to = std::min(last, static_cast<double>(run.Column + run.Count - 1));
    if (from > to) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    canvas.AssignBrushColor(Brush(), run.Up ? upSwingColor_ : downSwingColor_, Brush().Color());
    // More bricks than pixel columns: the bricks sharing a pixel column draw as one box.
    const double step = std::max(1.0, std::floor((last - first + 1) / pixels));
    const double sign = run.Up ? 1 : -1;
    for (double c = from; c <= to; c += step) {
        const double end = std::min(to, c + step - 1);
        // k0 bricks of the run lie before this box and k1 is the count up to its end. In a falling
        // run from column 3 at level 12 with a box of 1, column 4 gives 1 and 2, so the box
        // reaches from 11 to 10.
        const double k0 = c - run.Column, k1 = end - run.Column + 1;
        DrawBrick(c - 0.5, end + 0.5, run.Level + sign * k0 * boxSize_, run.Level + sign * k1 * boxSize_, blend);
    }
}

// top is the level where the box starts and bottom where it ends, so for a rising brick top is the
// lower value.
void TRenkoSeries::DrawBrick(double leftColumn, double rightColumn, double top, double bottom, TDuvBlend* blend)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    const TRect r{ValueToScreenX(leftColumn), ValueToScreenY(top), ValueToScreenX(rightColumn), ValueToScreenY(bottom)};
    const bool cube = chart->View3D() && draw3D_;
    // The blend was begun with an empty rectangle, so each brick sets its own area before it is
    // drawn and is blended right after. In 3D the area is that of the projected brick.
    if (blend) {
        TRect area = r;
        if (chart->View3D()) canvas.ProjectedBounds(r, StartZ, area);
        blend->SetRectangle(area);
    }
    if (cube)
        canvas.Cube(r.Left, r.Right, r.Top, r.Bottom, StartZ, EndZ, true, 0);
    else if (chart->View3D())
        canvas.RectangleWithZ(r, MiddleZ);
    else
        canvas.RectangleRect(r);
    if (blend) blend->BlendOnto(Transparency());
}

void TRenkoSeries::AddRandomSamples(int count, bool)
{
    const TSampleRanges ranges = SampleValueRanges(count);
    for (int k = 0; k < count; ++k)
        AddPointXY(ranges.StartX + k * ranges.XStep, (Random() + 1) * (count + 2), {}, clDefault);
}

void TRenkoSeries::SetGalleryLook()
{
    TChartSeries::SetGalleryLook();
    FillSampleValues(5);
}

// ---------------------------------------------------------------- start-up

namespace {
int renkoStarted = 0;
}  // namespace

void DuvRenkoSeriesInitialization()
{
    // Calls are counted: the first one registers, and the finalization that matches it
    // unregisters.
    if (renkoStarted++ != 0) return;
    RegisterClassForStreaming(TRenkoSeries::StaticClass());
    RegisterSeriesType(&TRenkoSeries::StaticClass(), &DuvMsgGalleryRenko, &SeriesExtGalleryFinancial, 1);
}

void DuvRenkoSeriesFinalization()
{
    if (--renkoStarted != 0) return;
    UnregisterSeriesClasses({&TRenkoSeries::StaticClass()});
}
