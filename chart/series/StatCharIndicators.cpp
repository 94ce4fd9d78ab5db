/*
 * Computes financial indicators from a source series and writes them to an output series, with
 * some functions filling extra helper series of their own. Most CalculateFromSources methods
 * follow one path: check output and source, get one value per source point from the average
 * helpers with NaN for "none yet", gather the real values in TLinePoints and add them in one
 * batch. Helper series are created and owned by their function and take chart and axes from the
 * output through CopyChartContext. SetUpInGallery arranges a sample chart, and the initialization
 * routine at the end registers the functions with their captions.
 */
#include "chart/series/StatCharIndicators.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/series/SeriesGalleryPages.h"
#include "chart/series/StatCharHistogram.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {

const TColor kRed = static_cast<TColor>(0xFF);
const TColor kGreen = static_cast<TColor>(0x8000);
const TColor kBlue = static_cast<TColor>(0xFF0000);
// NaN marks a point without a value. It compares unequal even to itself, so it has to be tested
// with std::isnan; differences with a missing operand become NaN on their own.
const double kNone = std::numeric_limits<double>::quiet_NaN();

std::string CaptionMACD = "MACD", CaptionMoneyFlow = "Money Flow", CaptionRVI = "RVI", CaptionAO, CaptionAC,
            CaptionAlligator = "Alligator", CaptionGator, CaptionStochastic = "Stochastic", CaptionBollinger,
            CaptionCLV, CaptionPVO, CaptionCCI;

// ---------------------------------------------------------------- averages
// Each answers one value per source point, NaN where the average has none yet; the values are
// those the moving-average functions give at the same X.

// Exponential moving average, k = 2 / (period + 1), started at the first value; nothing for a
// period below 1 or fewer than two values.
std::vector<double> ExpAverage(const double* v, int n, double period)
{
    std::vector<double> result(static_cast<std::size_t>(std::max(n, 0)), kNone);
    // The period test is written negated so that a NaN period also yields no values. With period
    // 3, k is 0.5 and the values 10, 20, 30 give 10, 15, 22.5.
    if (!(period > 0) || n <= 1) return result;
    const double k = 2 / (period + 1);
    double e = v[0];
    result[0] = e;
    for (int i = 1; i < n; ++i) {
        e = k * v[i] + (1 - k) * e;
        result[static_cast<std::size_t>(i)] = e;
    }
    return result;
}

// Simple moving average of the window of p values that ends at each point.
std::vector<double> SimpleAverage(const double* v, int n, int p)
{
    std::vector<double> result(static_cast<std::size_t>(std::max(n, 0)), kNone);
    // With p = 3 the values 2, 4, 6, 8 give NaN, NaN, 4, 6: the first result stands at index p -
    // 1. A series shorter than the window gets NaN throughout.
    if (p < 1 || n < p) return result;
    // A fresh sum per window keeps rounding from piling up along long series.
    for (int i = p - 1; i < n; ++i) {
        double window = 0;
        for (int j = i - p + 1; j <= i; ++j) window += v[j];
        result[static_cast<std::size_t>(i)] = window / p;
    }
    return result;
}

// Smoothed moving average: the first window's simple average, then (M x (p - 1) + newest) / p.
std::vector<double> SmoothedAverage(const double* v, int n, int p)
{
    std::vector<double> result(static_cast<std::size_t>(std::max(n, 0)), kNone);
    if (p < 1 || n < p) return result;
    double m = 0;
    for (int j = 0; j < p; ++j) m += v[j];
    m /= p;
    result[static_cast<std::size_t>(p - 1)] = m;
    for (int i = p; i < n; ++i) {
        // m * p - m takes one average share out of the running total before the new value goes in.
        // With p = 3 the values 3, 6, 9 start at 6, and a following 12 gives (18 - 6 + 12) / 3 =
        // 8.
        m = (m * p - m + v[i]) / p;
        result[static_cast<std::size_t>(i)] = m;
    }
    return result;
}

// Halves go to the even neighbour in the default rounding mode, so 2.5 becomes 2 and 3.5 becomes
// 4. NaN fails the comparison and gives 0, and values too large for an int stop at its maximum,
// which keeps the cast defined.
int RoundedPeriod(double period)
{
    const double rounded = std::nearbyint(period);
    if (!(rounded >= -2147483647.0)) return 0;
    return rounded > 2147483647.0 ? 2147483647 : static_cast<int>(rounded);
}

// One value per bar, the middle of its range: high 12 and low 8 give 10. The result has the same
// indexes as the bars, which the averages built on it rely on.
std::vector<double> Medians(const TOHLCSeries& bars)
{
    const int n = bars.PointCount();
    std::vector<double> m(static_cast<std::size_t>(n));
    const double* high = bars.HighValues()->Values();
    const double* low = bars.LowValues()->Values();
    for (int i = 0; i < n; ++i) m[static_cast<std::size_t>(i)] = (high[i] + low[i]) * 0.5;
    return m;
}

// ---------------------------------------------------------------- auxiliary series

template <class S>
TChartSeries* MakeHelper(TComponent* owner, TColor color = clDefault)
{
    auto* series = new S(owner);
    TFinancialFunction::HideHelperSeries(series);
    if (color != clDefault) series->SetSeriesColor(color);
    return series;
}

// The class is chosen at run time by VolumeBarClass. If what it creates is not a chart series, a
// histogram takes its place, so the caller gets a usable series either way.
TChartSeries* MakeVolumeBars(TComponent* owner, TColor color = clDefault)
{
    auto* series = dynamic_cast<TChartSeries*>(VolumeBarClass().Create(owner));
    if (!series) series = new THistogramSeries(owner);
    TFinancialFunction::HideHelperSeries(series);
    if (color != clDefault) series->SetSeriesColor(color);
    return series;
}

// Bars start at the origin 0, set by name as the volume series publishes them.
void UseZeroOrigin(TChartSeries* series)
{
    // A series that does not publish UseYOrigin is left alone, so callers can pass any kind of
    // series here.
    if (!GetPropInfo(series, "UseYOrigin")) return;
    SetPropValue(series, "UseYOrigin", TVariant(true));
    SetPropValue(series, "YOrigin", TVariant(0.0));
}

}  // namespace

// Puts a helper series in the same chart and on the same vertical axis as the output, so both
// share one scale. The horizontal axis is copied only on request. The axis choice is set after the
// custom axis, so the choice made in from is the one that stands.
void CopyChartContext(const TChartSeries& from, TChartSeries& to, bool horizontal)
{
    to.SetParentChart(from.ParentChart());
    to.SetCustomVertAxis(from.CustomVertAxis());
    to.SetVertAxis(from.VertAxis());
    to.XValues()->SetDateTime(from.XValues()->DateTime());
    to.AfterDrawValues = from.AfterDrawValues;
    to.BeforeDrawValues = from.BeforeDrawValues;
    if (!horizontal) return;
    to.SetCustomHorizAxis(from.CustomHorizAxis());
    to.SetHorizAxis(from.HorizAxis());
}

namespace {

void ClearSeries(TChartSeries* series)
{
    if (series) series->ClearPoints();
}

TDuvPen* PenOf(const TChartSeries* series) { return series ? &series->Pen() : nullptr; }

void CopyPen(TChartSeries* series, const TDuvPen* pen)
{
    if (series && pen) series->Pen().Assign(pen);
}

const TOHLCSeries* AsOHLC(const TChartSeries* series) { return dynamic_cast<const TOHLCSeries*>(series); }

// The points of one line, gathered so that the line takes them in one batch.
struct TLinePoints {
    explicit TLinePoints(std::size_t room)
    {
        X.reserve(room);
        Y.reserve(room);
    }
    int Count() const { return static_cast<int>(X.size()); }
    void Add(double x, double y)
    {
        X.push_back(x);
        Y.push_back(y);
    }
    void AddTo(TChartSeries& series)
    {
        // A colour list shorter than the points is filled up with clDefault, since the batch call
        // reads one colour for each point: with 5 points and 3 colours the last two get the
        // default.
        if (!Colors.empty()) Colors.resize(X.size(), clDefault);
        AddFunctionResults(series, true, X.data(), Y.data(), Count(), TNoNumber::Value,
                           Colors.empty() ? nullptr : Colors.data());
    }
    std::vector<double> X, Y;
    // Empty while no point has a colour of its own.
    std::vector<TColor> Colors;
};

// Fills series with (x[i] + shift, y[i]) where y has a value, in one batch.
void FillSeries(TChartSeries& series, const double* x, const std::vector<double>& y, double shift = 0)
{
    // The old points go first, so x must not point into the values of series itself. x needs at
    // least as many entries as y. The guard resumes updates on every way out.
    series.SuspendUpdates();
    TScopeGuard resume([&series] { series.ResumeUpdates(); });
    series.ClearPoints();
    TLinePoints points(y.size());
    for (std::size_t i = 0; i < y.size(); ++i)
        if (!std::isnan(y[i])) points.Add(x[i] + shift, y[i]);
    points.AddTo(series);
}

// The colours of new oscillator bars from the bars before each (those output holds, then the new
// ones): red while a bar does not grow. The second bar of the output gives the first its colour.
void ColorByGrowth(TChartSeries& output, TLinePoints& points, bool byMagnitude)
{
    // Bars that hang below zero are compared by length: going from -2 to -3 counts as growth with
    // byMagnitude and as a fall without it.
    auto size = [byMagnitude](double v) { return byMagnitude ? std::fabs(v) : v; };
    const int held = output.PointCount();
    double previous = held > 0 ? output.GetMandatoryValue(held - 1) : 0;
    points.Colors.assign(points.X.size(), clDefault);
    for (std::size_t k = 0; k < points.X.size(); ++k) {
        const double value = points.Y[k];
        // This is the bar's position in the finished output, so the first-bar and second-bar cases
        // still hold when the output already has points.
        const std::size_t count = static_cast<std::size_t>(held) + k;
        TColor color = output.GetSeriesColor();
        if (count == 1) {
            // An equal value counts as growth for the second bar but not for later ones, so 3, 3,
            // 3 gives green, green, red.
            color = size(previous) > size(value) ? kRed : kGreen;
            if (k == 0)
                output.SetPointColor(0, color);
            else
                points.Colors[0] = color;
        } else if (count > 1) {
            color = size(value) <= size(previous) ? kRed : kGreen;
        }
        points.Colors[k] = color;
        previous = output.YMandatory() ? value : points.X[k];
    }
}

// Keeps the first series of the sample chart as the prices and replaces the second by a bar
// series. The function is attached before the data source is set, and the axis is moved last
// because that step acts on the attached output.
void SetUpVolumeBarGallery(TDuvFunction& function, TCustomAxisPanel* chart)
{
    const TChartSeriesList& list = chart->SeriesList();
    if (list.Count() < 1) return;
    auto* prices = dynamic_cast<TChartSeries*>(list.GetSeries(0));
    if (!prices) return;
    if (list.Count() > 1) FreeComponent(list.GetSeries(1));
    auto* output = dynamic_cast<TChartSeries*>(VolumeBarClass().Create(chart->Owner()));
    if (!output) return;
    output->SetParentChart(chart);
    function.AttachToSeries(output);
    output->SetDataSource(prices);
    function.MoveOutputToRightAxis();
}

}  // namespace

// The class is looked up on each call, so a volume series class set later is picked up by bars
// created after that. Until one is set, histograms serve as volume bars.
const TClassInfo& VolumeBarClass()
{
    return VolumeSeriesClass ? *VolumeSeriesClass : THistogramSeries::StaticClass();
}

bool IsVolumeBarSeries(const TChartSeries* series)
{
    // A histogram output draws bars from an origin too, whichever class makes the volume bars.
    return series && (series->ClassType().InheritsFrom(VolumeBarClass()) ||
                      series->ClassType().InheritsFrom(THistogramSeries::StaticClass()));
}

// ---------------------------------------------------------------- MACD

TMACDFunction::TMACDFunction(TComponent* owner)
    : TDuvMovingFunction(owner), signal_(MakeHelper<TFastLineSeries>(this, kGreen)), histogram_(MakeVolumeBars(this, kRed))
{
    StorePeriod(26);
    UseZeroOrigin(histogram_);
}

void TMACDFunction::DeclareProperties(TPropertyDeclarer<TMACDFunction>& p)
{
    using F = TMACDFunction;
    p.Float("Period2", &F::Period2, &F::SetPeriod2).Default(12.0);
    p.Integer("Period3", &F::Period3, &F::SetPeriod3).Default(9);
    // This is the pen of the output series, not of a helper, so the function does not store it.
    // The getter gives null while there is no output.
    p.Object("MACDPen", &F::MACDPen, &F::SetMACDPen).NotStored();
    p.Object("MACDExpPen", &F::MACDExpPen, &F::SetMACDExpPen);
    p.Object("HistogramPen", &F::HistogramPen, &F::SetHistogramPen);
}

void TMACDFunction::SetPeriod2(double value)
{
    // A period of 1 makes k equal to 1, so the fast average is then the source value itself.
    // Smaller values are raised to that limit.
    period2_ = value < 1 ? 1 : value;
    Recalculate();
}

void TMACDFunction::SetPeriod3(int value)
{
    ChangeAndRecalculate(*this, period3_, value);
}

TDuvPen* TMACDFunction::MACDPen() const { return PenOf(OutputSeries()); }
void TMACDFunction::SetMACDPen(const TDuvPen* value) { CopyPen(OutputSeries(), value); }
TDuvPen* TMACDFunction::MACDExpPen() const { return PenOf(signal_); }
void TMACDFunction::SetMACDExpPen(const TDuvPen* value) { CopyPen(signal_, value); }
TDuvPen* TMACDFunction::HistogramPen() const { return PenOf(histogram_); }
void TMACDFunction::SetHistogramPen(const TDuvPen* value) { CopyPen(histogram_, value); }

void TMACDFunction::ResetInnerSeries()
{
    ClearSeries(signal_);
    ClearSeries(histogram_);
}

void TMACDFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    if (!output || !source) return;
    output->ClearPoints();
    const TChartValueList* values = SourceValues(source);
    const int n = std::min(source->PointCount(), values->Count());
    const double* x = source->XValues()->Values();
    TLinePoints macd(static_cast<std::size_t>(std::max(n, 0)));
    if (n > 1) {
        const std::vector<double> fast = ExpAverage(values->Values(), n, period2_);
        const std::vector<double> slow = ExpAverage(values->Values(), n, Period());
        for (int i = 0; i < n; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            if (std::isnan(fast[k]) || std::isnan(slow[k])) continue;
            // Both averages start at the first source value, so the first point is 0. After 10, 20
            // with periods 12 and 26 the second is about 11.54 - 10.74 = 0.80.
            macd.Add(x[i], fast[k] - slow[k]);
        }
    }
    macd.AddTo(*output);
    CopyChartContext(*output, *signal_);
    // A white MACD line would vanish on the usual background.
    if (output->GetSeriesColor() == clWhite) output->SetSeriesColor(kBlue);
    // The signal line averages the MACD line's own points.
    const int m = output->PointCount();
    // The points must already be in the output here, as its own Y values are the input. The signal
    // has one entry per output point, so the bars below can use the same index. With fewer than
    // two points it is all NaN, and both the signal line and the bars stay empty.
    const std::vector<double> signal = ExpAverage(output->YValues()->Values(), m, period3_);
    FillSeries(*signal_, output->XValues()->Values(), signal);
    // An inactive histogram is not recalculated and keeps the points it had.
    if (!histogram_->Active()) return;
    CopyChartContext(*output, *histogram_);
    histogram_->SuspendUpdates();
    TScopeGuard resume([this] { histogram_->ResumeUpdates(); });
    histogram_->ClearPoints();
    TLinePoints bars(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        const double s = signal[static_cast<std::size_t>(i)];
        if (!std::isnan(s)) bars.Add(output->XValues()->GetValueAt(i), output->YValues()->GetValueAt(i) - s);
    }
    bars.AddTo(*histogram_);
}

void TMACDFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TDuvMovingFunction::SetUpInGallery(chart);
    MoveOutputToRightAxis();
    if (!OutputSeries()) return;
    // The helpers follow the output to its new axis; left on the old one they would be drawn
    // against another scale.
    signal_->SetVertAxis(OutputSeries()->VertAxis());
    histogram_->SetVertAxis(OutputSeries()->VertAxis());
}

// ---------------------------------------------------------------- stochastic

TStochasticFunction::TStochasticFunction(TComponent* owner) : TDuvMovingFunction(owner) { HidesValueSource = true; }

// Places the last value of the window within the window's lowest low and highest high: low 10,
// high 20 and a last value of 17 give 70. The source needs value lists named Low and High. A
// negative first means the whole series.
double TStochasticFunction::CalculateRange(TChartSeries* source, int first, int last)
{
    const TChartValueList* lows = source->FindValueList("Low");
    const TChartValueList* highs = source->FindValueList("High");
    const TChartValueList* values = SourceValues(source);
    if (first < 0) {
        first = 0;
        last = source->PointCount() - 1;
    }
    if (last < first) return 0;
    double low = lows->GetValueAt(first), high = highs->GetValueAt(first);
    for (int i = first + 1; i <= last; ++i) {
        low = std::min(low, lows->GetValueAt(i));
        high = std::max(high, highs->GetValueAt(i));
    }
    // A flat window has no range to divide by and gives 0, as an empty one does.
    if (high == low) return 0;
    return 100 * (values->GetValueAt(last) - low) / (high - low);
}

void TStochasticFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TDuvMovingFunction::SetUpInGallery(chart);
    MoveOutputToRightAxis();
    TChartSeries* output = OutputSeries();
    if (!output || !output->VertAxisObject()) return;
    TChartAxis* axis = output->VertAxisObject();
    // The result lies between 0 and 100 as long as the last value is within the window's lows and
    // highs, so the axis is fixed to that range.
    axis->SetMinMax(0, 100);
    axis->SetAutomatic(false);
    axis->SetAxisValuesFormat("0%");
}

// ---------------------------------------------------------------- Bollinger bands

TBollingerFunction::TBollingerFunction(TComponent* owner)
    : TDuvFunction(owner), lowBand_(MakeHelper<TFastLineSeries>(this))
{
    StorePeriod(10);
    SingleSourceOnly = true;
}

void TBollingerFunction::DeclareProperties(TPropertyDeclarer<TBollingerFunction>& p)
{
    using F = TBollingerFunction;
    p.Float("Deviation", &F::Deviation, &F::SetDeviation).Default(2.0);
    p.Boolean("Exponential", &F::Exponential, &F::SetExponential).Default(true);
    p.Object("UpperBandPen", &F::UpperBandPen, &F::SetUpperBandPen).NotStored();
    p.Object("LowBandPen", &F::LowBandPen, &F::SetLowBandPen);
}

void TBollingerFunction::SetDeviation(double value)
{
    ChangeAndRecalculate(*this, deviation_, value);
}

void TBollingerFunction::SetExponential(bool value)
{
    ChangeAndRecalculate(*this, exponential_, value);
}

TDuvPen* TBollingerFunction::UpperBandPen() const { return PenOf(OutputSeries()); }
void TBollingerFunction::SetUpperBandPen(const TDuvPen* value) { CopyPen(OutputSeries(), value); }
TDuvPen* TBollingerFunction::LowBandPen() const { return PenOf(lowBand_); }
void TBollingerFunction::SetLowBandPen(const TDuvPen* value) { CopyPen(lowBand_, value); }

void TBollingerFunction::ResetInnerSeries() { ClearSeries(lowBand_); }

// Called once per band with opposite factors, so the two lie evenly around the same average. The
// values come from the list named as the output's value source, or from the source's mandatory
// list if none is named.
void TBollingerFunction::CalculateBand(TChartSeries* source, TChartSeries* band, double factor)
{
    const std::string& name = OutputSeries()->MandatoryList()->ValueSource();
    const TChartValueList* list = name.empty() ? source->MandatoryList() : source->FindValueList(name);
    const int n = std::min(source->PointCount(), list->Count());
    const int p = RoundedPeriod(Period());
    const double* w = list->Values();
    const double* x = source->XValues()->Values();
    const std::vector<double> average =
        exponential_ ? ExpAverage(w, n, Period()) : SimpleAverage(w, n, std::max(p, 1));
    band->ClearPoints();
    if (p < 1) return;
    TLinePoints points(static_cast<std::size_t>(std::max(n - p + 1, 0)));
    for (int i = p; i <= n; ++i) {
        double sum = 0, squares = 0;
        for (int j = i - p; j < i; ++j) {
            sum += w[j];
            squares += w[j] * w[j];
        }
        // The standard deviation of the window, from its sum and its sum of squares: the values 2
        // and 4 with period 2 give (2 x 20 - 36) / 4 = 1, so a simple mean of 3 with factor 2 puts
        // the bands at 5 and 1. On flat windows rounding can push the term just below zero, which
        // the next line turns into 0 before the root.
        const double radicand = (Period() * squares - sum * sum) / (Period() * Period());
        const double sigma = radicand > 0 ? std::sqrt(radicand) : 0;
        // The exponential average has a value per point, the simple one per window; both end at i - 1.
        const double mean = average[static_cast<std::size_t>(i - 1)];
        if (std::isnan(mean)) continue;
        points.Add(x[i - 1], mean + factor * sigma);
    }
    points.AddTo(*band);
}

void TBollingerFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    if (!output || !source) return;
    CopyChartContext(*output, *lowBand_);
    lowBand_->SetSeriesColor(output->GetSeriesColor());
    // Every calculation copies the output's pen to the low band when both are of the same class,
    // so a separate LowBandPen lasts only while the classes differ.
    if (&lowBand_->ClassType() == &output->ClassType()) lowBand_->Pen().Assign(&output->Pen());
    if (!(Period() > 0)) return;
    CalculateBand(source, output, deviation_);
    lowBand_->SuspendUpdates();
    TScopeGuard resume([this] { lowBand_->ResumeUpdates(); });
    CalculateBand(source, lowBand_, -deviation_);
}

// ---------------------------------------------------------------- close location value

TCLVFunction::TCLVFunction(TComponent* owner) : TVolumeLinkedFunction(owner)
{
    StorePeriod(1);
    PeriodEditable = false;
    SingleSourceOnly = true;
    HidesValueSource = true;
}

void TCLVFunction::DeclareProperties(TPropertyDeclarer<TCLVFunction>& p)
{
    p.Boolean("Accumulate", &TCLVFunction::Accumulate, &TCLVFunction::SetAccumulate).Default(true);
    p.Component("Volume", &TCLVFunction::Volume, &TCLVFunction::SetVolume);
}

void TCLVFunction::SetAccumulate(bool value)
{
    ChangeAndRecalculate(*this, accumulate_, value);
}

namespace {
// Runs from -1 with the close at the low to 1 with the close at the high: low 10, high 20 and
// close 17 give (7 - 3) / 10 = 0.4. A bar without range counts as 1, which avoids dividing by
// zero.
double CloseLocation(const TOHLCSeries& bars, int i)
{
    const double close = bars.CloseValues()->GetValueAt(i);
    const double high = bars.HighValues()->GetValueAt(i);
    const double low = bars.LowValues()->GetValueAt(i);
    if (high == low) return 1;
    return ((close - low) - (high - close)) / (high - low);
}
}  // namespace

void TCLVFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    const TOHLCSeries* bars = AsOHLC(source);
    // A source that is not an open-high-low-close series ends the work before the output is
    // cleared.
    if (!output || !bars) return;
    output->ClearPoints();
    const TChartSeries* volume = Volume();
    const int n = bars->PointCount();
    TLinePoints points(static_cast<std::size_t>(n));
    double last = 0;
    for (int i = 0; i < n; ++i) {
        double c = CloseLocation(*bars, i);
        // The volume is matched by index. Bars past its end, or all bars when no volume is linked,
        // keep the bare location value.
        if (volume && i < volume->PointCount()) c *= volume->GetMandatoryValue(i);
        // The running total includes the volume weighting: 0.4 on a volume of 100 gives 40, and a
        // next bar of -0.5 on 200 brings it to -60.
        if (accumulate_ && i > 0) c += last;
        last = c;
        points.Add(bars->DateValues()->GetValueAt(i), c);
    }
    points.AddTo(*output);
}

void TCLVFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TVolumeLinkedFunction::SetUpInGallery(chart);
    MoveOutputToRightAxis();
}

// ---------------------------------------------------------------- money flow

TMoneyFlowFunction::TMoneyFlowFunction(TComponent* owner)
    : TCLVFunction(owner),
      volumeBars_(MakeVolumeBars(this)),
      area_(MakeHelper<TAreaSeries>(this)),
      histogram_(MakeHelper<THistogramSeries>(this))
{
    // The base class starts with true, so the flag is reset here and the property declared again
    // below with false as its default.
    accumulate_ = false;
    StorePeriod(21);
    // The three companions draw the same values in different styles. They stay inactive until a
    // calculation picks one, and each point is coloured on its own so that the up and down colours
    // show.
    for (TChartSeries* companion : {volumeBars_, area_, histogram_}) {
        UseZeroOrigin(companion);
        companion->SetColorEachPoint(true);
        companion->SetActive(false);
    }
    // The cast holds because area_ was made as a TAreaSeries in the initializer list; it has to
    // change if that class does.
    static_cast<TAreaSeries*>(area_)->AreaLinesPen().SetVisible(false);
}

void TMoneyFlowFunction::DeclareProperties(TPropertyDeclarer<TMoneyFlowFunction>& p)
{
    using F = TMoneyFlowFunction;
    p.Boolean("Accumulate", &F::Accumulate, &F::SetAccumulate).Default(false);
    p.Enum("CMFStyle", &F::CMFStyle, &F::SetCMFStyle).Default(cmfLine);
    p.Color("UpColor", &F::UpColor, &F::SetUpColor).Default(kGreen);
    p.Color("DownColor", &F::DownColor, &F::SetDownColor).Default(kRed);
    p.Object("AreaPen", &F::AreaPen, &F::SetAreaPen);
    p.Object("HistogramPen", &F::HistogramPen, &F::SetHistogramPen);
}

void TMoneyFlowFunction::SetCMFStyle(TCMFStyle value)
{
    ChangeAndRecalculate(*this, style_, value);
}

void TMoneyFlowFunction::SetUpColor(TColor value)
{
    ChangeAndRecalculate(*this, upColor_, value);
}

void TMoneyFlowFunction::SetDownColor(TColor value)
{
    ChangeAndRecalculate(*this, downColor_, value);
}

TDuvPen* TMoneyFlowFunction::AreaPen() const { return PenOf(area_); }
void TMoneyFlowFunction::SetAreaPen(const TDuvPen* value) { CopyPen(area_, value); }
TDuvPen* TMoneyFlowFunction::HistogramPen() const { return PenOf(histogram_); }
void TMoneyFlowFunction::SetHistogramPen(const TDuvPen* value) { CopyPen(histogram_, value); }

void TMoneyFlowFunction::ResetInnerSeries()
{
    ClearSeries(volumeBars_);
    ClearSeries(area_);
    ClearSeries(histogram_);
}

void TMoneyFlowFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    const TOHLCSeries* bars = AsOHLC(source);
    const TChartSeries* volume = Volume();
    // Without a linked volume nothing is calculated, and the output keeps what it had.
    if (!output || !bars || !volume) return;
    output->ClearPoints();
    const int n = bars->PointCount();
    const int p = std::max(RoundedPeriod(Period()), 0);
    const int volumes = volume->PointCount();
    TLinePoints flows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double flow = 0, total = 0;
        // The window goes from bar i - p to bar i, both included, and is cut short at the start:
        // with p = 21, bar 30 uses bars 9 to 30 and bar 5 uses bars 0 to 5.
        for (int j = std::max(i - p, 0); j <= i; ++j) {
            const double clv = CloseLocation(*bars, j);
            if (j < volumes) {
                flow += clv * volume->GetMandatoryValue(j);
                total += volume->GetMandatoryValue(j);
            } else {
                flow += clv;
            }
        }
        // The locations are weighted by volume: 0.5 on 100 and -1 on 300 give (50 - 300) / 400 =
        // -0.625. With a total volume of 0 the plain sum is used, as there is nothing to divide
        // by.
        flows.Add(bars->DateValues()->GetValueAt(i), total == 0 ? flow : flow / total);
    }
    flows.AddTo(*output);
    // The line style has no companion, so null means that the output itself is shown. In the other
    // styles the output is hidden but still holds the values, and one companion draws a copy of
    // them.
    TChartSeries* shown = style_ == cmfArea ? area_ : style_ == cmfVolume ? volumeBars_ : style_ == cmfHistogram ? histogram_ : nullptr;
    output->SetActive(shown == nullptr);
    for (TChartSeries* companion : {volumeBars_, area_, histogram_}) companion->SetActive(companion == shown);
    if (!shown) return;
    CopyChartContext(*output, *shown, true);
    shown->SuspendUpdates();
    TScopeGuard resume([shown] { shown->ResumeUpdates(); });
    shown->ClearPoints();
    const int count = output->PointCount();
    TLinePoints points(static_cast<std::size_t>(count));
    points.Colors.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double y = output->GetYValue(i);
        points.Add(output->GetXValue(i), y);
        // A flow of exactly 0 takes the up colour.
        points.Colors.push_back(y >= 0 ? upColor_ : downColor_);
    }
    points.AddTo(*shown);
    // Labels the output's points were given on the way go along.
    for (int i = 0; i < output->Labels().Count() && i < shown->PointCount(); ++i) {
        const std::string label = output->Labels().GetLabelText(i);
        if (!label.empty()) shown->Labels().SetLabelText(i, label);
    }
}

void TMoneyFlowFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    const TChartSeriesList& list = chart->SeriesList();
    if (list.Count() < 1) return;
    auto* prices = dynamic_cast<TChartSeries*>(list.GetSeries(0));
    if (!prices) return;
    if (list.Count() > 1) FreeComponent(list.GetSeries(1));
    auto* volume = dynamic_cast<TChartSeries*>(VolumeBarClass().Create(chart->Owner()));
    if (!volume) return;
    volume->SetParentChart(chart);
    volume->FillSampleValues(prices->PointCount());
    auto* output = new TFastLineSeries(chart->Owner());
    output->SetParentChart(chart);
    output->SetVertAxis(aRightAxis);
    // The chart is split at 70 on both axes, so the prices and the flow get separate bands and do
    // not overlap.
    chart->LeftAxis()->SetEndPosition(70);
    chart->RightAxis()->SetStartPosition(70);
    // The volume is linked before the function and its data source are set, since a calculation
    // without it returns at once.
    SetVolume(volume);
    volume->SetTitle("Volume");
    output->SetFunction(this);
    output->SetDataSource(prices);
    // The volume and the companions share the output's axis. The line style needs no entry here
    // because it draws in the output itself.
    for (TChartSeries* series : {volume, histogram_, area_}) series->SetVertAxis(output->VertAxis());
}

// ---------------------------------------------------------------- relative vigour index

TRVIFunction::TRVIFunction(TComponent* owner)
    : TFinancialFunction(owner), signal_(MakeHelper<TFastLineSeries>(this, kGreen)), raw_(MakeHelper<TChartSeries>(this))
{
    StorePeriod(10);
    SingleSourceOnly = true;
    HidesValueSource = true;
}

void TRVIFunction::DeclareProperties(TPropertyDeclarer<TRVIFunction>& p)
{
    p.Object("SignalPen", &TRVIFunction::SignalPen, &TRVIFunction::SetSignalPen);
}

TDuvPen* TRVIFunction::SignalPen() const { return PenOf(signal_); }
void TRVIFunction::SetSignalPen(const TDuvPen* value) { CopyPen(signal_, value); }

void TRVIFunction::ResetInnerSeries()
{
    ClearSeries(signal_);
    ClearSeries(raw_);
}

void TRVIFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    const TOHLCSeries* bars = AsOHLC(source);
    // A period below 2, or NaN, ends here with all series untouched, as does having fewer bars
    // than the period further down, apart from the signal's chart and axes.
    if (!output || !bars || !(Period() >= 2)) return;
    CopyChartContext(*output, *signal_);
    const int n = bars->PointCount();
    const int p = RoundedPeriod(Period());
    if (n < Period()) return;
    std::vector<double> index(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double range = bars->HighValues()->GetValueAt(i) - bars->LowValues()->GetValueAt(i);
        const double body = bars->CloseValues()->GetValueAt(i) - bars->OpenValues()->GetValueAt(i);
        // The body measured against the whole range: open 10, close 13, high 14 and low 9 give 3 /
        // 5 = 0.6, and a falling bar is negative. A bar without range counts as 0.
        index[static_cast<std::size_t>(i)] = range == 0 ? 0 : body / range;
    }
    const double* x = bars->XValues()->Values();
    FillSeries(*raw_, x, index);
    // The fixed window of 4 makes the signal start at the fourth bar, whereas the output starts at
    // bar p, counted from 1.
    FillSeries(*signal_, x, SimpleAverage(index.data(), n, 4));
    const std::vector<double> average = SimpleAverage(index.data(), n, p);
    TLinePoints points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        if (!std::isnan(average[static_cast<std::size_t>(i)])) points.Add(x[i], average[static_cast<std::size_t>(i)]);
    points.AddTo(*output);
}

void TRVIFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TFinancialFunction::SetUpInGallery(chart);
    MoveOutputToRightAxis();
    if (OutputSeries()) signal_->SetVertAxis(OutputSeries()->VertAxis());
}

// ---------------------------------------------------------------- awesome and accelerator

TBarOscillatorFunction::TBarOscillatorFunction(TComponent* owner) : TFinancialFunction(owner)
{
    StorePeriod(1);
    SingleSourceOnly = true;
    HidesValueSource = true;
}

// Shared by the two oscillators, which differ in Oscillator alone. That method answers one value
// per bar with NaN where there is none, so the index also finds the X value.
void TBarOscillatorFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    const TOHLCSeries* bars = AsOHLC(source);
    if (!output || !bars || !(Period() >= 1)) return;
    output->SetSeriesColor(kGreen);
    if (IsVolumeBarSeries(output)) UseZeroOrigin(output);
    // 34 is the longer window of both oscillators; with fewer bars it has no average at all.
    if (bars->PointCount() < 34) return;
    const std::vector<double> values = Oscillator(*bars);
    const double* x = bars->XValues()->Values();
    TLinePoints points(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!std::isnan(values[i])) points.Add(x[i], values[i]);
    // The colours have to be ready before the batch is added. The comparison is by signed value,
    // so going from -2 to -1 counts as growth.
    ColorByGrowth(*output, points, false);
    points.AddTo(*output);
}

void TBarOscillatorFunction::SetUpInGallery(TCustomAxisPanel* chart) { SetUpVolumeBarGallery(*this, chart); }

std::vector<double> TAOFunction::Oscillator(const TOHLCSeries& bars) const
{
    const int n = bars.PointCount();
    if (n < 34) return {};
    const std::vector<double> m = Medians(bars);
    const std::vector<double> fast = SimpleAverage(m.data(), n, 5);
    const std::vector<double> slow = SimpleAverage(m.data(), n, 34);
    std::vector<double> d(static_cast<std::size_t>(n), kNone);
    // The slow average is NaN for the first 33 bars and makes the difference NaN too, so no
    // separate start index is needed.
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = fast[i] - slow[i];
    return d;
}

std::vector<double> TACFunction::Oscillator(const TOHLCSeries& bars) const
{
    const int n = bars.PointCount();
    if (n < 34) return {};
    const std::vector<double> m = Medians(bars);
    const std::vector<double> fast = SimpleAverage(m.data(), n, 5);
    const std::vector<double> slow = SimpleAverage(m.data(), n, 34);
    // The awesome oscillator exists from bar 33 on; its own 5-bar average four bars later.
    std::vector<double> ao;
    for (int i = 33; i < n; ++i) ao.push_back(fast[static_cast<std::size_t>(i)] - slow[static_cast<std::size_t>(i)]);
    const std::vector<double> smooth = SimpleAverage(ao.data(), static_cast<int>(ao.size()), 5);
    std::vector<double> d(static_cast<std::size_t>(n), kNone);
    // Index k of the shortened list is bar k + 33. The first four averages are NaN, so the first
    // value falls on bar 37 counted from 0, and 34 to 37 bars give no points at all.
    for (std::size_t k = 0; k < ao.size(); ++k) d[k + 33] = ao[k] - smooth[k];
    return d;
}

// ---------------------------------------------------------------- alligator

TAlligatorFunction::TAlligatorFunction(TComponent* owner)
    : TFinancialFunction(owner), teeth_(MakeHelper<TFastLineSeries>(this, kRed)), lips_(MakeHelper<TFastLineSeries>(this, kGreen))
{
    StorePeriod(0);
    SingleSourceOnly = true;
    HidesValueSource = true;
}

void TAlligatorFunction::DeclareProperties(TPropertyDeclarer<TAlligatorFunction>& p)
{
    p.Object("TeethPen", &TAlligatorFunction::TeethPen, &TAlligatorFunction::SetTeethPen);
    p.Object("LipsPen", &TAlligatorFunction::LipsPen, &TAlligatorFunction::SetLipsPen);
}

TDuvPen* TAlligatorFunction::TeethPen() const { return PenOf(teeth_); }
void TAlligatorFunction::SetTeethPen(const TDuvPen* value) { CopyPen(teeth_, value); }
TDuvPen* TAlligatorFunction::LipsPen() const { return PenOf(lips_); }
void TAlligatorFunction::SetLipsPen(const TDuvPen* value) { CopyPen(lips_, value); }

void TAlligatorFunction::ResetInnerSeries()
{
    ClearSeries(teeth_);
    ClearSeries(lips_);
}

namespace {
// The jaw, teeth and lips: smoothed averages of the median price over 13, 8 and 5 bars, moved
// 8, 5 and 3 units of X ahead.
struct TAlligatorLine {
    int Period;
    double Shift;
};
constexpr TAlligatorLine kJaw{13, 8}, kTeeth{8, 5}, kLips{5, 3};
}  // namespace

void TAlligatorFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    const TOHLCSeries* bars = AsOHLC(source);
    if (!output || !bars) return;
    output->SetSeriesColor(kBlue);
    const int n = bars->PointCount();
    // The jaw has the longest window, so 13 bars are enough for all three lines to have a value.
    if (n < 13) return;
    const std::vector<double> m = Medians(*bars);
    const double* x = bars->XValues()->Values();
    for (TChartSeries* line : {teeth_, lips_}) {
        CopyChartContext(*output, *line);
        HideHelperSeries(line);
    }
    const std::vector<double> jaw = SmoothedAverage(m.data(), n, kJaw.Period);
    TLinePoints points(static_cast<std::size_t>(n));
    // With X equal to the bar index, the first jaw point is bar 12 drawn at 20, the first teeth
    // point bar 7 at 12 and the first lips point bar 4 at 7. The shift is added to X itself, so on
    // a date axis it counts days, not bars.
    for (int i = 0; i < n; ++i)
        if (!std::isnan(jaw[static_cast<std::size_t>(i)])) points.Add(x[i] + kJaw.Shift, jaw[static_cast<std::size_t>(i)]);
    points.AddTo(*output);
    FillSeries(*teeth_, x, SmoothedAverage(m.data(), n, kTeeth.Period), kTeeth.Shift);
    FillSeries(*lips_, x, SmoothedAverage(m.data(), n, kLips.Period), kLips.Shift);
}

// ---------------------------------------------------------------- gator

TGatorFunction::TGatorFunction(TComponent* owner) : TFinancialFunction(owner), lower_(MakeVolumeBars(this))
{
    StorePeriod(0);
    SingleSourceOnly = true;
    HidesValueSource = true;
}

void TGatorFunction::ResetInnerSeries() { ClearSeries(lower_); }

// Shows how far the three alligator lines are apart: the output rises by the distance from jaw to
// teeth, and lower_ hangs down by the distance from teeth to lips.
void TGatorFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    const TOHLCSeries* bars = AsOHLC(source);
    if (!output || !bars) return;
    output->SetSeriesColor(kGreen);
    const bool volumeBars = IsVolumeBarSeries(output);
    if (volumeBars) UseZeroOrigin(output);
    // The lower bars take the horizontal axis as well, so that both halves stand at the same X
    // positions.
    CopyChartContext(*output, *lower_, true);
    lower_->SetSeriesColor(output->GetSeriesColor());
    if (volumeBars) UseZeroOrigin(lower_);
    const int n = bars->PointCount();
    if (n < 13) return;
    const std::vector<double> m = Medians(*bars);
    const double* x = bars->XValues()->Values();
    const std::vector<double> jaw = SmoothedAverage(m.data(), n, kJaw.Period);
    const std::vector<double> teeth = SmoothedAverage(m.data(), n, kTeeth.Period);
    const std::vector<double> lips = SmoothedAverage(m.data(), n, kLips.Period);
    // The three lines start 12, 7 and 4 bars in and are moved apart: they meet by X.
    struct TLineWalk {
        const std::vector<double>& Values;
        double Shift;
        int At = 0;
        // Moves to the first point at or past xj; true when it is at xj.
        bool Reach(const double* x, double xj)
        {
            const int count = static_cast<int>(Values.size());
            while (At < count && (std::isnan(Values[static_cast<std::size_t>(At)]) || x[At] + Shift < xj)) ++At;
            return At < count && x[At] + Shift == xj;
        }
        double Value() const { return Values[static_cast<std::size_t>(At)]; }
    };
    TLineWalk teethWalk{teeth, kTeeth.Shift}, lipsWalk{lips, kLips.Shift};
    lower_->SuspendUpdates();
    TScopeGuard resume([this] { lower_->ResumeUpdates(); });
    lower_->ClearPoints();
    TLinePoints ups(static_cast<std::size_t>(n)), downs(static_cast<std::size_t>(n));
    for (int b = 0; b < n; ++b) {
        const double j = jaw[static_cast<std::size_t>(b)];
        if (std::isnan(j)) continue;
        const double xj = x[b] + kJaw.Shift;
        // With X equal to the bar index, jaw bar 12 is at 20 and meets teeth bar 15 and lips bar
        // 17. The match is exact: where a gap in X leaves one line without a point there, the jaw
        // point is dropped. The newest jaw points have no partners yet, so evenly spaced data
        // needs 18 bars for a first result.
        if (!teethWalk.Reach(x, xj) || !lipsWalk.Reach(x, xj)) continue;
        const double up = std::fabs(j - teethWalk.Value());
        // The distance is negated so that these bars go down from zero, away from the upper ones.
        const double down = -std::fabs(teethWalk.Value() - lipsWalk.Value());
        ups.Add(xj, up);
        downs.Add(xj, down);
    }
    // Both sets are compared by length, because the lower values are negative and a longer bar
    // there is a smaller number.
    ColorByGrowth(*output, ups, true);
    ColorByGrowth(*lower_, downs, true);
    ups.AddTo(*output);
    downs.AddTo(*lower_);
}

void TGatorFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    SetUpVolumeBarGallery(*this, chart);
    if (OutputSeries()) lower_->SetVertAxis(OutputSeries()->VertAxis());
}

// ---------------------------------------------------------------- volume oscillator

TPVOFunction::TPVOFunction(TComponent* owner) : TDuvFunction(owner)
{
    StorePeriod(12);
    PeriodEditable = false;
    SingleSourceOnly = true;
    HidesValueSource = true;
}

void TPVOFunction::DeclareProperties(TPropertyDeclarer<TPVOFunction>& p)
{
    p.Integer("Period2", &TPVOFunction::Period2, &TPVOFunction::SetPeriod2).Default(26);
    p.Boolean("Percentage", &TPVOFunction::Percentage, &TPVOFunction::SetPercentage).Default(true);
}

// The value is stored as given. A period of 0 or less gives an average without values, and the
// output then stays empty.
void TPVOFunction::SetPeriod2(int value)
{
    period2_ = value;
    Recalculate();
}

void TPVOFunction::SetPercentage(bool value)
{
    percentage_ = value;
    Recalculate();
}

void TPVOFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    if (!output || !source) return;
    output->ClearPoints();
    if (!(Period() > 0)) return;
    const TChartValueList* values = SourceValues(source);
    const int n = std::min(source->PointCount(), values->Count());
    const std::vector<double> first = ExpAverage(values->Values(), n, Period());
    const std::vector<double> second = ExpAverage(values->Values(), n, period2_);
    const double* x = source->XValues()->Values();
    TLinePoints points(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const double a = first[static_cast<std::size_t>(i)], b = second[static_cast<std::size_t>(i)];
        if (std::isnan(a) || std::isnan(b)) continue;
        // With averages of 200 and 150 the percentage is 100 x 50 / 200 = 25. A first average of 0
        // cannot be a divisor, so that case takes b as it is.
        const double q = !percentage_ ? a - b : a == 0 ? b : (a - b) / a;
        points.Add(x[i], 100 * q);
    }
    points.AddTo(*output);
}

void TPVOFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TDuvFunction::SetUpInGallery(chart);
    MoveOutputToRightAxis();
    TChartSeries* output = OutputSeries();
    if (!output || !output->VertAxisObject()) return;
    TChartAxis* axis = output->VertAxisObject();
    // The fixed range is centred on zero, where both averages are equal.
    axis->SetMinMax(-100, 100);
    axis->SetAutomatic(false);
    axis->SetAxisValuesFormat("0%");
}

// ---------------------------------------------------------------- commodity channel index

TCCIFunction::TCCIFunction(TComponent* owner) : TFinancialFunction(owner)
{
    StorePeriod(20);
    SingleSourceOnly = true;
    HidesValueSource = true;
}

void TCCIFunction::DeclareProperties(TPropertyDeclarer<TCCIFunction>& p)
{
    p.Float("Constant", &TCCIFunction::Constant, &TCCIFunction::SetConstant)
        .Stored([](const TCCIFunction& f) { return f.Constant() != 0.015; });
}

void TCCIFunction::SetConstant(double value)
{
    ChangeAndRecalculate(*this, constant_, value);
}

void TCCIFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    const TOHLCSeries* bars = AsOHLC(source);
    if (!output || !bars) return;
    output->ClearPoints();
    const int p = RoundedPeriod(Period());
    const int n = bars->PointCount();
    // The output is already cleared here, so an unusable period or too few bars leave it empty.
    // Past this test the room for n - p + 1 points is at least 1.
    if (p < 1 || n < p) return;
    std::vector<double> typical(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        typical[static_cast<std::size_t>(i)] =
            (bars->CloseValues()->GetValueAt(i) + bars->HighValues()->GetValueAt(i) + bars->LowValues()->GetValueAt(i)) / 3;
    const std::vector<double> average = SimpleAverage(typical.data(), n, p);
    // A constant of 0 would divide by zero further down, so it counts as 1.
    const double c = constant_ == 0 ? 1 : constant_;
    const double* x = bars->XValues()->Values();
    TLinePoints points(static_cast<std::size_t>(n - p + 1));
    for (int i = p - 1; i < n; ++i) {
        const double m = average[static_cast<std::size_t>(i)];
        double deviation = 0;
        for (int j = i - p + 1; j <= i; ++j) deviation += std::fabs(m - typical[static_cast<std::size_t>(j)]);
        deviation /= p;
        // Typical prices 10, 12, 14 with period 3 have the mean 12 and a mean deviation of 4 / 3;
        // with the constant 0.015 the last bar gives 2 / 0.02 = 100. A window of equal prices has
        // no deviation and gets no point.
        if (deviation != 0) points.Add(x[i], (typical[static_cast<std::size_t>(i)] - m) / (deviation * c));
    }
    points.AddTo(*output);
}

void TCCIFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    TFinancialFunction::SetUpInGallery(chart);
    MoveOutputToRightAxis();
}

// ---------------------------------------------------------------- registration

void StatCharIndicatorsInitialization()
{
    // These captions contain the library's line separator and are completed before any of them is
    // registered.
    CaptionAO = "Awesome" + LibraryLineSeparator + "Oscillator";
    CaptionAC = "Accelerator" + LibraryLineSeparator + "Decelerator";
    CaptionGator = "Gator" + LibraryLineSeparator + "Oscillator";
    CaptionBollinger = "Bollinger" + LibraryLineSeparator + "bands";
    CaptionCLV = "Close Location" + LibraryLineSeparator + "Value";
    CaptionPVO = "Volume" + LibraryLineSeparator + "Oscillator";
    CaptionCCI = "Commodity" + LibraryLineSeparator + "Channel Index";
    // Pairs each class with the address of its caption. The captions live at namespace scope, so
    // the addresses stay valid after this function returns. A new indicator needs an entry here
    // and one in the finalization list below.
    const std::pair<const TClassInfo*, const std::string*> entries[] = {
        {&TMACDFunction::StaticClass(), &CaptionMACD},         {&TMoneyFlowFunction::StaticClass(), &CaptionMoneyFlow},
        {&TRVIFunction::StaticClass(), &CaptionRVI},           {&TAOFunction::StaticClass(), &CaptionAO},
        {&TACFunction::StaticClass(), &CaptionAC},             {&TAlligatorFunction::StaticClass(), &CaptionAlligator},
        {&TGatorFunction::StaticClass(), &CaptionGator},       {&TStochasticFunction::StaticClass(), &CaptionStochastic},
        {&TBollingerFunction::StaticClass(), &CaptionBollinger}, {&TCLVFunction::StaticClass(), &CaptionCLV},
        {&TPVOFunction::StaticClass(), &CaptionPVO},           {&TCCIFunction::StaticClass(), &CaptionCCI},
    };
    for (const auto& [info, caption] : entries) {
        RegisterClassForStreaming(*info);
        RegisterFunctionType(info, caption, &SeriesGalleryFinancial, 1);
    }
}

// Names the same twelve classes as the table above, so that each registration is undone.
void StatCharIndicatorsFinalization()
{
    UnregisterFunctionClasses({&TMACDFunction::StaticClass(), &TMoneyFlowFunction::StaticClass(),
                               &TRVIFunction::StaticClass(), &TAOFunction::StaticClass(), &TACFunction::StaticClass(),
                               &TAlligatorFunction::StaticClass(), &TGatorFunction::StaticClass(),
                               &TStochasticFunction::StaticClass(), &TBollingerFunction::StaticClass(),
                               &TCLVFunction::StaticClass(), &TPVOFunction::StaticClass(), &TCCIFunction::StaticClass()});
}
