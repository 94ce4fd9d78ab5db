/*
 * Stores price bars in a series, computes two indicators from such bars and turns them into
 * point-and-figure columns. Bars enter one at a time or in a batch; the functions reach them
 * through AsOHLC, which turns away other kinds of series, then clear their output series and fill
 * it again on each calculation. The volume-linked function also reads a second series and lets go
 * of it when that series is removed. The point-and-figure series uses the same pass to count its
 * columns for the axis and to draw them, so the two agree. The start-up routine registers the
 * classes for streaming and the gallery.
 */
#include "chart/series/OHLChart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/series/SeriesGalleryPages.h"
#include "platform/core/NumText.h"

const TClassInfo* CandleSeriesClass = nullptr;
// SetUpInGallery creates its sample volumes through this class info instead of naming the series
// type, so it has to check for null first.
const TClassInfo* VolumeSeriesClass = nullptr;

namespace {

// GalleryOBV stays empty until OHLChartInitialization joins its two words with the library's line
// separator.
std::string GalleryOBV, GallerySAR = "SAR", GalleryPointFigure = "Point & Figure";
std::string LegendUp = "Up", LegendDown = "Down";

// Gives null for a null series as well as for one of another kind, so callers need a single test.
// Derived series such as the point-and-figure one pass.
const TOHLCSeries* AsOHLC(const TChartSeries* series) { return dynamic_cast<const TOHLCSeries*>(series); }

}  // namespace

// ---------------------------------------------------------------- OHLC series

TOHLCSeries::TOHLCSeries(TComponent* owner)
    : TCustomSeries(owner),
      high_(new TChartValueList(this, "High")),
      low_(new TChartValueList(this, "Low")),
      open_(new TChartValueList(this, "Open"))
{
    // The members are built in the order the header declares them, whatever the initializer list
    // says, and that puts High, Low and Open at list indexes 2, 3 and 4. Reordering the fields in
    // the class would change the indexes that stored data relies on.
    XValues()->SetName("Date");
    XValues()->SetDateTimeDefault(true);
    YValues()->SetName("Close");
    Pointer().InitVisible(false);
}

void TOHLCSeries::DeclareProperties(TPropertyDeclarer<TOHLCSeries>& p)
{
    using S = TOHLCSeries;
    // The X and Y lists under other names: stored as XValues and YValues.
    p.Object("CloseValues", &S::CloseValues, &S::SetCloseValues).NotStored();
    p.Object("DateValues", &S::DateValues, &S::SetDateValues).NotStored();
    p.Object("HighValues", &S::HighValues, &S::SetHighValues);
    p.Object("LowValues", &S::LowValues, &S::SetLowValues);
    p.Object("OpenValues", &S::OpenValues, &S::SetOpenValues);
    p.Enum("TreatNulls", &S::TreatNulls, &S::SetTreatNulls).Default(tnDontPaint);
}

int TOHLCSeries::AddPriceBar(double date, double open, double high, double low, double close,
                             const std::string& label, TColor color)
{
    // AddPointXY carries only the date and the close, so the other three prices wait in their
    // lists and must be set before the call.
    open_->PendingValue = open;
    high_->PendingValue = high;
    low_->PendingValue = low;
    return AddPointXY(date, close, label, color);
}

void TOHLCSeries::AddPriceBars(const double* date, const double* open, const double* high, const double* low,
                               const double* close, int count, const std::string* labels)
{
    if (count <= 0) return;
    const TChartValueLists& lists = ValueLists();
    // The lists after X and Y are matched by identity, not by position: with High, Low and Open at
    // indexes 2 to 4, further becomes {high, low, open}. A list that a derived class adds gets a
    // null entry.
    std::vector<const double*> further(static_cast<std::size_t>(lists.Count() - 2), nullptr);
    for (int l = 2; l < lists.Count(); ++l)
        further[static_cast<std::size_t>(l - 2)] = lists[l] == open_ ? open : lists[l] == high_ ? high : lists[l] == low_ ? low : nullptr;
    AddListArrays(date, close, further.data(), count, labels);
}

double TOHLCSeries::CalcExtremeValue(bool minimum) const
{
    // Null bars count only under tnIgnore; with the default tnDontPaint they do not stretch the
    // axis.
    const bool countNulls = TreatNulls() == tnIgnore;
    const double* opens = open_->Values();
    const double* highs = high_->Values();
    const double* lows = low_->Values();
    const double* closes = YValues()->Values();
    // Only finite prices count: the axis spans what it can show.
    double result = std::numeric_limits<double>::quiet_NaN();
    // All four prices are compared instead of trusting High and Low to enclose the others. A bar
    // with open 10, low 9, high 12 and close 11 gives 9 as minimum and 12 as maximum.
    for (int i = 0; i < PointCount(); ++i) {
        if (!countNulls && IsNullPoint(i)) continue;
        for (const double price : {opens[i], lows[i], highs[i], closes[i]})
            result = minimum ? FiniteMin(result, price) : FiniteMax(result, price);
    }
    // Still NaN when there was no bar to count or none had a finite price; the axis then gets 0.
    return std::isfinite(result) ? result : 0;
}

void TOHLCSeries::AddRandomSamples(int count, bool)
{
    const TSampleRanges ranges = SampleValueRanges(count);
    const double range = ranges.YRange;
    double x = ranges.StartX;
    double open = RandomInt(static_cast<int>(Rnd(range))) + ranges.MinY;
    for (int i = 0; i < count; ++i) {
        // The close moves by about a fiftieth of the range to either side of the open. For a range
        // of 2000 that is RandomInt(80) - 40, and the spread below is 5; a body of 30 gives a wick
        // of 3 * 3 = 9.
        const double close = open + RandomInt(static_cast<int>(Rnd(range / 25))) - range / 50;
        const double wick = 3.0 * static_cast<double>(Rnd(std::fabs(close - open) / 10));
        const int spread = static_cast<int>(std::llabs(Rnd(range / 400)));
        double high, low;
        // The branch finds which end of the body is the top, so that the high is measured from the
        // upper price and the low from the lower one.
        if (close > open) {
            high = close + wick + RandomInt(spread);
            low = open - wick - RandomInt(spread);
        } else {
            high = open + wick + RandomInt(spread);
            low = close - wick - RandomInt(spread);
        }
        AddPriceBar(x, open, high, low, close, {}, clDefault);
        x += ranges.XStep;
        // The next bar opens within about five units of this close, which makes the samples read
        // as one continuous run.
        open = RandomInt(10) + close - 5;
    }
}

bool TOHLCSeries::AcceptsSourceSeries(const TChartSeries* source) const
{
    // A series cannot be its own source, though it would pass the type test.
    return source != this && AsOHLC(source) != nullptr;
}

// ---------------------------------------------------------------- financial functions

bool TFinancialFunction::AcceptsSource(const TChartSeries* source) const { return AsOHLC(source) != nullptr; }

void TFinancialFunction::HideHelperSeries(TChartSeries* series)
{
    if (!series) return;
    series->SetShowInLegend(false);
    series->NotStreamed = true;
    series->ShowInEditor = false;
}

TVolumeLinkedFunction::~TVolumeLinkedFunction() = default;

void TVolumeLinkedFunction::SetVolume(TChartSeries* value)
{
    // Setting the same series again must not cost a recalculation.
    if (value == volume_) return;
    volume_ = value;
    Recalculate();
}

void TVolumeLinkedFunction::Notification(TComponent* component, TOperation operation)
{
    TFinancialFunction::Notification(component, operation);
    // The link does not own the series, so it has to be dropped when the series goes away. It is
    // cleared before Recalculate, so that the calculation finds no volume instead of a series
    // being removed.
    if (operation == TOperation::opRemove && component == volume_) {
        volume_ = nullptr;
        Recalculate();
    }
}

TOBVFunction::TOBVFunction(TComponent* owner) : TVolumeLinkedFunction(owner)
{
    // The calculation reads no period, so the value is fixed at 1 and closed to editing.
    StorePeriod(1);
    PeriodEditable = false;
    SingleSourceOnly = true;
    HidesValueSource = true;
}

void TOBVFunction::DeclareProperties(TPropertyDeclarer<TOBVFunction>& p)
{
    p.Component("Volume", &TOBVFunction::Volume, &TOBVFunction::SetVolume);
}

void TOBVFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    if (!output) return;
    // Cleared before the inputs are checked: without a volume series or price bars the output ends
    // up empty and does not keep old results.
    output->ClearPoints();
    const TOHLCSeries* bars = AsOHLC(source);
    if (!Volume() || !bars) return;
    // Bars and volumes are paired by index, and the longer series is cut to the length of the
    // shorter.
    const int count = std::min(bars->PointCount(), Volume()->PointCount());
    const double* close = bars->CloseValues()->Values();
    const double* open = bars->OpenValues()->Values();
    const TChartSeries* volumes = Volume();
    std::vector<double> results(static_cast<std::size_t>(count));
    double result = 0;
    // A running sum that starts at the first volume, adds the volume of a bar closing above its
    // open and subtracts it otherwise, also when open and close are equal. Volumes 100, 50 and 30
    // with a rising second and a falling third bar give 100, 150 and 120.
    for (int i = 0; i < count; ++i) {
        const double volume = volumes->GetMandatoryValue(i);
        if (i == 0)
            result = volume;
        else
            result += close[i] > open[i] ? volume : -volume;
        results[static_cast<std::size_t>(i)] = result;
    }
    AddFunctionResults(*output, true, bars->DateValues()->Values(), results.data(), count, TNoNumber::Value);
}

void TOBVFunction::SetUpInGallery(TCustomAxisPanel* chart)
{
    const TChartSeriesList& list = chart->SeriesList();
    if (list.Count() < 1) return;
    auto* prices = dynamic_cast<TChartSeries*>(list.GetSeries(0));
    if (!prices) return;
    // The series at index 1 is freed to make room; the one at index 0 supplies the prices.
    if (list.Count() > 1) FreeComponent(list.GetSeries(1));
    TChartSeries* volume = nullptr;
    if (VolumeSeriesClass) volume = dynamic_cast<TChartSeries*>(VolumeSeriesClass->Create(chart->Owner()));
    if (volume) {
        volume->SetParentChart(chart);
        volume->FillSampleValues(prices->PointCount());
    }
    auto* output = new TFastLineSeries(chart->Owner());
    output->SetParentChart(chart);
    // The volume is linked before the output gets its function and source, so a calculation set
    // off by either already finds it. It may be null here when no volume class has been filled in.
    SetVolume(volume);
    if (volume) volume->SetTitle("Volume");
    output->SetFunction(this);
    output->SetDataSource(prices);
    MoveOutputToRightAxis();
    // The volumes share the axis of the running sum, which is of their own magnitude, and leave
    // the price axis alone.
    if (volume) volume->SetVertAxis(output->VertAxis());
}

TSARFunction::TSARFunction(TComponent* owner) : TFinancialFunction(owner)
{
    PeriodEditable = false;
    SingleSourceOnly = true;
}

void TSARFunction::DeclareProperties(TPropertyDeclarer<TSARFunction>& p)
{
    // These defaults repeat the initial values of the fields in the header. Change both together,
    // or a value left out of a file would load as another one.
    p.Float("AccelerationFactor", &TSARFunction::AccelerationFactor, &TSARFunction::SetAccelerationFactor)
        .Default(0.02);
    p.Float("MaxStep", &TSARFunction::MaxStep, &TSARFunction::SetMaxStep).Default(0.2);
}

void TSARFunction::SetAccelerationFactor(double value)
{
    ChangeAndRecalculate(*this, accelerationFactor_, value);
}

void TSARFunction::SetMaxStep(double value)
{
    ChangeAndRecalculate(*this, maxStep_, value);
}

void TSARFunction::CalculateFromSources(TChartSeries* source)
{
    TChartSeries* output = OutputSeries();
    if (!output) return;
    output->ClearPoints();
    const TOHLCSeries* bars = AsOHLC(source);
    // The loop looks two bars back, so three bars are the least that give a result.
    if (!bars || bars->PointCount() <= 2) return;
    const int count = bars->PointCount();
    const double* high = bars->HighValues()->Values();
    const double* low = bars->LowValues()->Values();
    const double af = accelerationFactor_;
    std::vector<double> sar(static_cast<std::size_t>(count));
    sar[0] = bars->CloseValues()->GetValueAt(0);
    // The first step starts from this value, in the long state. With high[0] = 10, high[1] = 12
    // and a factor of 0.02, bar 2 gets 12 + 0.02 * (10 - 12) = 11.96 before the tests below.
    sar[1] = high[1];
    bool isLong = true;
    double a = af, extremeLong = high[0], extremeShort = low[0];
    for (int i = 2; i < count; ++i) {
        double s = sar[i - 1] + a * ((isLong ? extremeLong : extremeShort) - sar[i - 1]);
        // The low has crossed the stop, so the direction flips: the stop jumps to the highest
        // price of the finished run, this low becomes the new extreme and the acceleration starts
        // over. The next branch mirrors this for a short run.
        if (isLong && low[i] < s) {
            isLong = false;
            s = extremeLong;
            extremeShort = low[i];
            a = af;
        } else if (!isLong && high[i] > s) {
            isLong = true;
            s = extremeShort;
            extremeLong = high[i];
            a = af;
        } else if (isLong) {
            if (high[i] > extremeLong) {
                extremeLong = high[i];
                // Only a new extreme speeds the stop up. With the defaults the factor climbs 0.02,
                // 0.04 and so on, and reaches the cap of 0.2 after nine new highs.
                a = std::min(maxStep_, a + af);
            }
            // A long stop may not lie above the lows of the two bars before this one; a short stop
            // is held above their highs in the same way.
            s = std::min({low[i - 2], low[i - 1], s});
        } else {
            if (low[i] < extremeShort) {
                extremeShort = low[i];
                a = std::min(maxStep_, a + af);
            }
            s = std::max({high[i - 2], high[i - 1], s});
        }
        sar[i] = s;
    }
    // Results begin at bar 2, so both arrays are shifted by two to keep each value at its own
    // date.
    AddOutputPoints(bars->YMandatory(), bars->XValues()->Values() + 2, sar.data() + 2, count - 2);
}

// ---------------------------------------------------------------- point and figure

TPointFigureSeries::TPointFigureSeries(TComponent* owner)
    : TOHLCSeries(owner),
      downSymbol_(std::make_unique<TSeriesPointer>(this)),
      upSymbol_(std::make_unique<TSeriesPointer>(this))
{
    downSymbol_->SetStyle(psCircle);
    downSymbol_->Brush().SetColor(static_cast<TColor>(0xFF));
    upSymbol_->SetStyle(psDiagCross);
    upSymbol_->Brush().SetColor(static_cast<TColor>(0x8000));
    // Undoes the base constructor's date setting, because X here is a column number.
    XValues()->SetDateTimeDefault(false);
}

TPointFigureSeries::~TPointFigureSeries() = default;

void TPointFigureSeries::DeclareProperties(TPropertyDeclarer<TPointFigureSeries>& p)
{
    using S = TPointFigureSeries;
    p.Float("BoxSize", &S::BoxSize, &S::SetBoxSize).Default(1.0);
    p.Object("DownSymbol", &S::DownSymbol, &S::SetDownSymbol);
    p.Float("ReversalAmount", &S::ReversalAmount, &S::SetReversalAmount).Default(3.0);
    p.Object("UpSymbol", &S::UpSymbol, &S::SetUpSymbol);
}

void TPointFigureSeries::SetBoxSize(double value)
{
    // Written as a negation so that NaN, which fails every comparison, is refused along with zero
    // and negative sizes.
    if (!(value > 0)) return;
    ChangeDouble(boxSize_, value);
}

void TPointFigureSeries::SetParentChart(TCustomAxisPanel* value)
{
    // The base goes first, so that ParentChart() below already answers with the new chart.
    TOHLCSeries::SetParentChart(value);
    if (HasState(csDestroying)) return;
    upSymbol_->AttachToPanel(ParentChart());
    downSymbol_->AttachToPanel(ParentChart());
}

void TPointFigureSeries::DrawColumn(TSeriesPointer& symbol, int x, double from, double to)
{
    symbol.PrepareOwnColors();
    const double box = boxSize_;
    // A box too small to move the value, or smaller than a pixel row, would draw without end:
    // at most one symbol per pixel row of the column, at least one symbol.
    const double boxes = (to - from) / box;
    const int fromY = ValueToScreenY(from);
    const int toY = ValueToScreenY(to);
    const int rows = std::abs(toY - fromY) + 1;
    // Prices 10 to 20 in boxes of 0.01 make 1000 boxes; on 101 pixel rows that becomes one symbol
    // per row.
    if (from + box == from || (std::isfinite(boxes) && boxes > rows) || !std::isfinite(boxes)) {
        // The direction is taken from the screen positions, since an axis may run either way. The
        // loop below ends only when y equals toY, so a wrong sign would miss it.
        const int step = toY >= fromY ? 1 : -1;
        if (from > to || from + box == from) {
            symbol.DrawAt(x, fromY);
            return;
        }
        for (int y = fromY;; y += step) {
            symbol.DrawAt(x, y);
            if (y == toY) break;
        }
        return;
    }
    double v = from;
    // Draws before testing, so a column whose start lies above its end still shows one symbol.
    // From 10 to 12.5 in boxes of 1 it draws at 10, 11 and 12.
    do {
        symbol.DrawAt(x, ValueToScreenY(v));
        v += box;
    } while (v <= to);
}

int TPointFigureSeries::CalcColumns(bool draw)
{
    // PointCount() is the number of bars; GetPointCount() answers 2 in this class, for the legend.
    const int count = PointCount();
    columns_.assign(static_cast<std::size_t>(std::max(count, 0)), 0);
    if (count < 1) return 0;
    const double box = boxSize_;
    const double reversal = reversalAmount_ * box;
    const double* highs = HighValues()->Values();
    const double* lows = LowValues()->Values();
    // A price that is not finite has no boxes: its point starts or moves no column.
    const auto finite = [&](int i) { return std::isfinite(highs[i]) && std::isfinite(lows[i]); };
    int first = 0;
    while (first < count && !finite(first)) ++first;
    if (first == count) return 0;
    // The first column always counts as falling and spans the whole first usable bar.
    bool rising = false;
    double low = lows[first], high = highs[first];
    int column = 0;
    // Screen positions are asked for only when drawing, since MaxXValue also runs this pass just
    // to learn the column count.
    int x = draw ? ValueToScreenX(0) : 0;
    if (draw) DrawColumn(*downSymbol_, x, low, high);
    for (int i = first + 1; i < count; ++i) {
        if (!finite(i)) {
            columns_[static_cast<std::size_t>(i)] = column;
            continue;
        }
        // Going on in the current direction is tested before turning, so a bar wide enough for
        // both extends the column. With a box of 1, a reversal of 3 and a low of 10, a low of 9
        // extends it, a high of 13 starts a rising column, and a bar from 9.5 to 12.9 changes
        // nothing.
        if (!rising) {
            if (lows[i] <= low - box) {
                if (draw) DrawColumn(*downSymbol_, x, lows[i], low - box);
                low = lows[i];
            } else if (highs[i] >= low + reversal) {
                rising = true;
                ++column;
                high = highs[i];
                if (draw) {
                    x = ValueToScreenX(column);
                    // Starts one box above the last low, so the new column stands one step off the
                    // old one's end.
                    DrawColumn(*upSymbol_, x, low + box, highs[i]);
                }
            }
        } else {
            if (highs[i] >= high + box) {
                if (draw) DrawColumn(*upSymbol_, x, high + box, highs[i]);
                high = highs[i];
            } else if (lows[i] <= high - reversal) {
                rising = false;
                ++column;
                low = lows[i];
                if (draw) {
                    x = ValueToScreenX(column);
                    DrawColumn(*downSymbol_, x, lows[i], high - box);
                }
            }
        }
        columns_[static_cast<std::size_t>(i)] = column;
    }
    return column + 1;
}

void TPointFigureSeries::SetGalleryLook()
{
    TOHLCSeries::SetGalleryLook();
    // Four bars in boxes of one price unit stack into one tall column with crowded labels: the
    // preview takes the usual sample bars and boxes of a twelfth of their range, smaller for bars
    // that trend, so that columns of crosses and circles turn.
    FillSampleValues(DefaultSampleCount());
    const double range = MaxYValue() - MinYValue();
    if (range <= 0) return;
    // Tries a twelfth, a 24th and a 48th of the range and stops at the first that gives three
    // columns. If none does, the smallest box stays.
    for (double boxes = 12; boxes <= 48; boxes *= 2) {
        SetBoxSize(range / boxes);
        if (CalcColumns(false) >= 3) break;
    }
}

void TPointFigureSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    // A null blend means an opaque series, for which there is nothing to end after the pass.
    TDuvBlend* blend = Transparency() != 0 ? canvas.BeginBlending(TRect{}, Transparency()) : nullptr;
    CalcColumns(true);
    if (blend) canvas.EndBlending(blend);
}

void TPointFigureSeries::GetLegendText(int index, TLegendTextStyle, std::string& text) const
{
    text = index == 0 ? LegendUp : LegendDown;
}

TColor TPointFigureSeries::GetLegendItemColor(int index) const
{
    return index == 0 ? upSymbol_->Brush().Color() : downSymbol_->Brush().Color();
}

void TPointFigureSeries::PaintLegendSymbol(int index, const TRect& rect)
{
    TSeriesPointer& symbol = index == 0 ? *upSymbol_ : *downSymbol_;
    DrawPointerLegendSymbol(symbol, symbol.Brush().Color(), rect, symbol.Style(), false);
}

// ---------------------------------------------------------------- registration

void OHLChartInitialization()
{
    // Must come before the registration below, which is handed the address of this text.
    GalleryOBV = "On Balance" + LibraryLineSeparator + "Volume";
    for (const TClassInfo* info : {&TOHLCSeries::StaticClass(), &TPointFigureSeries::StaticClass(),
                                   &TFinancialFunction::StaticClass(), &TOBVFunction::StaticClass(),
                                   &TSARFunction::StaticClass()})
        RegisterClassForStreaming(*info);
    RegisterFunctionType(&TOBVFunction::StaticClass(), &GalleryOBV, &SeriesGalleryFinancial, 1);
    RegisterFunctionType(&TSARFunction::StaticClass(), &GallerySAR, &SeriesGalleryFinancial, 1);
    RegisterSeriesType(&TPointFigureSeries::StaticClass(), &GalleryPointFigure, &SeriesGalleryFinancial, 1);
}

void OHLChartFinalization()
{
    UnregisterFunctionClasses({&TOBVFunction::StaticClass(), &TSARFunction::StaticClass()});
    UnregisterSeriesClasses({&TPointFigureSeries::StaticClass()});
}
