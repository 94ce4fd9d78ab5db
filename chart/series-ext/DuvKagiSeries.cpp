/*
 * Turns the Y values into columns of vertical lines joined by short steps, and draws them with two
 * pens and two symbols. ComputeKagiLines does the whole calculation without touching the series;
 * Lines() keeps its result until stale_ is set by a change of the data, a change of the reversal
 * settings or the start of a paint. DrawAllPoints only reads that result and uses column numbers
 * as horizontal axis values. Any new setting that affects the calculation must therefore mark the
 * result as stale as well.
 */
#include "chart/series-ext/DuvKagiSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series-ext/SeriesExtTexts.h"
#include "platform/core/PropertyCopy.h"

// During the scan cur is the price the line has reached, the sign of cur - prev is its direction,
// and n - 1 is the column it stands in. Fewer than two prices, or prices that are all equal, give
// an empty result with a Count of 0.
TKagiLines ComputeKagiLines(const double* prices, int count, double reversal, bool absolute)
{
    TKagiLines result;
    // Prices that are not finite turn no line: the others draw as if alone.
    std::vector<double> finitePrices;
    // The buffer is declared outside the call because the returned pointer may lead into it and is
    // read until the end of the scan.
    prices = FiniteValues(prices, count, finitePrices);
    if (count < 2) return result;
    // Leading prices equal to the first give no direction yet: for 5, 5, 7 the scan stops at v = 2
    // and the first line goes from 5 to 7.
    int v = 1;
    while (v < count && prices[v] == prices[0]) ++v;
    if (v >= count) return result;
    bool thick = prices[v] > prices[0];
    result.Lines.push_back({0, prices[0], prices[v], thick, false});
    double cur = prices[v], prev = prices[0], e = prices[0];
    int n = 1;
    for (int i = v + 1; i < count; ++i) {
        const double p = prices[i];
        const double a = absolute ? reversal : cur * reversal;
        const double d = p - cur;
        // A turn needs a move against the direction that is larger than the threshold. With an
        // absolute reversal of 5 and a rising line at 110, a price of 107 leaves everything as it
        // is and 104 turns the line. As cur stays at 110 in between, small moves back add up.
        if (std::fabs(d) > a && d * (cur - prev) < 0) {
            result.Lines.push_back({n, cur, cur, thick, true});
            const bool rises = p > cur;
            if ((rises && p > e) || (!rises && p < e)) {
                // Through the last turning level: the line changes thickness there.
                result.Lines.push_back({n, cur, e, thick, false});
                if (thick != rises) result.Symbols.push_back({n, e, rises});
                thick = rises;
                result.Lines.push_back({n, e, p, thick, false});
            } else {
                result.Lines.push_back({n, cur, p, thick, false});
            }
            ++n;
            prev = cur;
            cur = p;
            e = p;
        } else if ((p - cur) * (cur - prev) > 0) {
            // A move onwards in the same direction needs no minimum size. It adds another piece to
            // the current column, n - 1, instead of lengthening the last one.
            result.Lines.push_back({n - 1, cur, p, thick, false});
            prev = cur;
            cur = p;
        }
    }
    result.Count = n;
    return result;
}

// ---------------------------------------------------------------- series

TKagiSeries::TKagiSeries(TComponent* owner)
    : TChartSeries(owner),
      downSwing_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      upSwing_(std::make_unique<TDuvPen>([this](TObject*) { RequestRepaint(); })),
      buySymbol_(std::make_unique<TSeriesPointer>(this)),
      sellSymbol_(std::make_unique<TSeriesPointer>(this))
{
    XValues()->SetDateTimeDefault(false);
    downSwing_->SetColor(static_cast<TColor>(0xFF));
    upSwing_->SetColor(static_cast<TColor>(0x8000));
    upSwing_->SetWidth(3);
    buySymbol_->SetStyle(psTriangle);
    buySymbol_->SetColor(static_cast<TColor>(0x8000));
    sellSymbol_->SetStyle(psDownTriangle);
    sellSymbol_->SetColor(static_cast<TColor>(0xFF));
}

TKagiSeries::~TKagiSeries() = default;

void TKagiSeries::DeclareProperties(TPropertyDeclarer<TKagiSeries>& p)
{
    using S = TKagiSeries;
    p.Boolean("AbsoluteReversal", &S::AbsoluteReversal, &S::SetAbsoluteReversal).Default(false);
    p.Object("BuySymbol", &S::BuySymbol, &S::SetBuySymbol);
    p.Object("DownSwing", &S::DownSwing, &S::SetDownSwing);
    // A default no value equals: the amount is written always.
    p.Float("ReversalAmount", &S::ReversalAmount, &S::SetReversalAmount).DefaultFrom([](const S&) {
        return std::numeric_limits<double>::quiet_NaN();
    });
    p.Object("SellSymbol", &S::SellSymbol, &S::SetSellSymbol);
    p.Object("UpSwing", &S::UpSwing, &S::SetUpSwing);
}

// The amount is not converted when the mode changes, just read differently: 0.03 is 3 percent of
// the current level when false and a price difference of 0.03 when true.
void TKagiSeries::SetAbsoluteReversal(bool value)
{
    if (absoluteReversal_ == value) return;
    absoluteReversal_ = value;
    Changed();
    RequestRepaint();
}

void TKagiSeries::SetReversalAmount(double value)
{
    if (reversalAmount_ == value) return;
    reversalAmount_ = value;
    Changed();
    RequestRepaint();
}

const TKagiLines& TKagiSeries::Lines()
{
    if (stale_) {
        lines_ = ComputeKagiLines(YValues()->Values(), PointCount(), reversalAmount_, absoluteReversal_);
        stale_ = false;
    }
    // The reference leads to the cached member, so the next calculation overwrites what a caller
    // still holds.
    return lines_;
}

void TKagiSeries::SetParentChart(TCustomAxisPanel* value)
{
    TChartSeries::SetParentChart(value);
    // A series being destroyed does not attach its symbols to a panel again.
    if (HasState(csDestroying)) return;
    buySymbol_->AttachToPanel(ParentChart());
    sellSymbol_->AttachToPanel(ParentChart());
}

void TKagiSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TKagiSeries*>(source))
        AssignPublishedNamed(*this, *other, {"BuySymbol", "SellSymbol", "UpSwing", "DownSwing"});
    TChartSeries::AssignFormat(source);
}

void TKagiSeries::NotifyDependents(TDependentChange code, int index)
{
    // Marked stale before the dependents hear of the change, so that one reading Lines() in
    // response gets the new data.
    Changed();
    TChartSeries::NotifyDependents(code, index);
}

void TKagiSeries::PrepareToDraw()
{
    // Values written straight into the lists tell nobody; a paint starts from the data as it is.
    Changed();
    TChartSeries::PrepareToDraw();
}

void TKagiSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TChartSeries::DrawAllPoints();
    TCanvas3D& canvas = chart->Canvas();
    const TKagiLines& lines = Lines();
    // The pen is assigned only where the thickness changes; penSet forces it for the first line,
    // whichever kind that is.
    bool penThick = false, penSet = false;
    for (const TKagiLine& line : lines.Lines) {
        if (!penSet || penThick != line.Thick) {
            canvas.AssignPen(line.Thick ? *upSwing_ : *downSwing_);
            penThick = line.Thick;
            penSet = true;
        }
        // A step is stored with the column it leads into, so it starts one column earlier.
        if (line.Step)
            canvas.HorizLine3D(ValueToScreenX(line.Column - 1), ValueToScreenX(line.Column), ValueToScreenY(line.From),
                               MiddleZ);
        else
            canvas.VertLine3D(ValueToScreenX(line.Column), ValueToScreenY(line.From), ValueToScreenY(line.To),
                              MiddleZ);
    }
    // The symbols get their own pass after all the lines, so that no line is drawn over them.
    for (const TKagiSymbol& symbol : lines.Symbols) {
        TSeriesPointer& pointer = symbol.Buy ? *buySymbol_ : *sellSymbol_;
        if (!pointer.Visible()) continue;
        pointer.PrepareOwnColors();
        pointer.DrawAt(ValueToScreenX(symbol.Column), ValueToScreenY(symbol.Value));
    }
}

void TKagiSeries::GetLegendText(int index, TLegendTextStyle, std::string& text) const
{
    // Index 0 stands for the up swing here and in GetLegendItemColor; the two must agree, or a
    // text gets the other pen's colour.
    text = index == 0 ? SeriesExtLegendUp : SeriesExtLegendDown;
}

TColor TKagiSeries::GetLegendItemColor(int index) const
{
    return index == 0 ? upSwing_->Color() : downSwing_->Color();
}

void TKagiSeries::SetGalleryLook()
{
    TChartSeries::SetGalleryLook();
    FillSampleValues(16);
}

// ---------------------------------------------------------------- start-up

namespace {
int kagiStarted = 0;
}  // namespace

void DuvKagiSeriesInitialization()
{
    // Only the first of several starts registers the class; each needs its own finalization before
    // the class is taken out.
    if (kagiStarted++ != 0) return;
    RegisterClassForStreaming(TKagiSeries::StaticClass());
    RegisterSeriesType(&TKagiSeries::StaticClass(), &DuvMsgGalleryKagi, &SeriesExtGalleryFinancial, 1);
}

void DuvKagiSeriesFinalization()
{
    if (--kagiStarted != 0) return;
    UnregisterSeriesClasses({&TKagiSeries::StaticClass()});
}
