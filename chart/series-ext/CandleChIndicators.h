#pragma once
// The indicators of the candle unit: the average directional index with its two directional
// lines, the average true range, the relative strength index, and the compression of bars into
// longer periods.
//
// What always holds: every indicator reads its source's lists in one pass and writes each result
// once, straight into its series' lists (through blocks that stay in the cache when the output
// takes points one at a time: handlers that see each point, null points, X the output sorts),
// which tell their listeners once at the end; the free functions below give the same values as
// arrays, for callers without a chart.
#include <string>
#include <vector>

#include "chart/series/OHLChart.h"

class TFastLineSeries;

QB_ENUM(TRSIStyle, rsiOpenClose, rsiClose)
QB_ENUM(TCompressionPeriod, ocDay, ocWeek, ocMonth, ocBiMonth, ocQuarter, ocYear, ocSecond, ocTenSecond, ocMinute,
        ocTwoMinutes, ocFiveMinutes, ocTenMinutes, ocFifteenMinutes, ocTwentyMinutes, ocHalfHour, ocHour, ocTwoHours,
        ocThreeHour, ocSixHour, ocTwelveHour)

using TCompressGetDate = TEvent<void(TDuvFunction* sender, TChartSeries* source, int valueIndex, double& date)>;

// Results at source indices: Index[k] is the source point of value k.
struct TIndicatorLine {
    std::vector<int> Index;
    std::vector<double> Value;
};

struct TADXResult {
    TIndicatorLine Up, Down, ADX;
};

// The period in whole points, halves to even; saturates instead of overflowing.
long long IndicatorPoints(double period);

// These three run their loops at the widest lanes of doubles the processor has (lanes::WidestLanes).
// Nothing unless period >= 2 and 2 x period <= count.
TADXResult CalcADX(const double* high, const double* low, const double* close, int count, double period);
// Nothing unless period >= 1 and count >= period.
TIndicatorLine CalcATR(const double* high, const double* low, const double* close, int count, double period);
// One value per window of `points` bars ending at Index[k]; windows slide their sums.
TIndicatorLine CalcRSI(const double* open, const double* close, int count, int points, TRSIStyle style);

// The indicators and the steps of their loops at a given width of lanes (1, 2 or 4, no wider than
// lanes::WidestLanes()), for tests that compare the widths: every width gives the same bits.
TADXResult CalcADXOfWidth(int width, const double* high, const double* low, const double* close, int count,
                          double period);
TIndicatorLine CalcATROfWidth(int width, const double* high, const double* low, const double* close, int count,
                              double period);
TIndicatorLine CalcRSIOfWidth(int width, const double* open, const double* close, int count, int points,
                              TRSIStyle style);

// Bars from .. from + n - 1 (from >= 1; each reads the bar before): the true range x scale.
void TrueRangesOfWidth(int width, const double* high, const double* low, const double* close, int from, int n,
                       double scale, double* out);
// The same bars' true range, rise of the high where it beats the fall of the low (plus), and the
// other way round (minus), else 0.
void DirectionalBarsOfWidth(int width, const double* high, const double* low, const double* close, int from, int n,
                            double* tr, double* plus, double* minus);
// numerator x 100 / denominator, 0 where the denominator is 0.
void PercentagesOfWidth(int width, const double* numerator, const double* denominator, double* out, int n);
// up = plus x (100 / tr), down = minus x (100 / tr), both 0 where tr is 0, and dx = 100 |plus -
// minus| / (plus + minus), 0 where tr or that sum is 0; true when some 100 / tr overflowed.
bool DirectionalIndexesOfWidth(int width, const double* tr, const double* plus, const double* minus, double* up,
                               double* down, double* dx, int n);
// 100 - 100 / (|gains / losses| + 1) limited to 0 .. 100, 100 where losses is 0.
void RSIsOfWidth(int width, const double* gains, const double* losses, double* out, int n);
// net := 50 + 50 net / sums limited to 0 .. 100, 100 where rises has bits set, with the bits of
// none or-ed in.
void CloseRSIsOfWidth(int width, double* net, const double* sums, const double* rises, const double* none, int n);
// Pairs (|close[i] - close[i - 1]|, 1 for a fall else 0) of bars lo .. hi - 1 at 2 (i - lo); bar 0's is (0, 0).
void CloseMovesOfWidth(int width, const double* close, int lo, int hi, double* moves);
// Pairs (close as a gain, close as a loss: the loss where the open is above it, the other 0) of
// bars lo .. hi - 1 at 2 (i - lo).
void GainLossPairsOfWidth(int width, const double* open, const double* close, int lo, int hi, double* pairs);
// The n windows of w pairs whose last bars are first + j: sums S (sizes) and F (falls) are
// suffix[s] + prefix[e] and suffix[s + 1] + prefix[e + 1], with e = 2 (first + j - lo) and
// s = e - 2 (w - 1); out[j] = 50 + 50 (close[first + j] - close[first + j - w]) / S limited to
// 0 .. 100, 100 where F is 0.
void CloseRSIWindowsOfWidth(int width, const double* close, int first, int n, int w, int lo, const double* prefix,
                            const double* suffix, double* out);
// The same windows' sums of gains and losses taken as RSIsOfWidth takes them.
void RSIWindowsOfWidth(int width, int first, int n, int w, int lo, const double* prefix, const double* suffix,
                       double* out);
// first > second ? a : b, and first >= second ? a : b, chosen by a mask in lanes of the width.
double IfAboveOfWidth(int width, double first, double second, double a, double b);
double IfNotBelowOfWidth(int width, double first, double second, double a, double b);
// Pairs (at 2i, 2i + 1) of n places in blocks of w from place 0: prefix holds each pair summed
// with those before it in its block, suffix with those after it (0 at a block's first place);
// true when the whole sum of a block is no finite number, in either of the pair.
bool BlockSumsOfWidth(int width, const double* moves, int n, int w, double* prefix, double* suffix);

// The group key of a date for a compression period: every larger unit is part of the key, so two
// dates a year (a week, a day) apart never share a bar.
long long CompressionKey(double date, TCompressionPeriod period);

class TADXFunction : public TFinancialFunction {
    QB_CLASS(TADXFunction, TFinancialFunction)
public:
    explicit TADXFunction(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TADXFunction>& p);

    TDuvPen* UpLinePen() const;
    void SetUpLinePen(const TDuvPen* value);
    TDuvPen* DownLinePen() const;
    void SetDownLinePen(const TDuvPen* value);
    TChartSeries* UpLine() const { return up_; }
    TChartSeries* DownLine() const { return down_; }

    std::string GetEditorClassName() const override { return "TADXFuncEditor"; }
    void CalculateFromSources(TChartSeries* source) override;
    void ResetInnerSeries() override;
    void SetUpInGallery(TCustomAxisPanel* chart) override;

private:
    TChartSeries* down_;
    TChartSeries* up_;
};

class TATRFunction : public TFinancialFunction {
    QB_CLASS(TATRFunction, TFinancialFunction)
public:
    explicit TATRFunction(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TATRFunction>& p);
    void CalculateFromSources(TChartSeries* source) override;
    void SetUpInGallery(TCustomAxisPanel* chart) override;
};

class TRSIFunction : public TDuvMovingFunction {
    QB_CLASS(TRSIFunction, TDuvMovingFunction)
public:
    explicit TRSIFunction(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TRSIFunction>& p);

    TRSIStyle Style() const { return style_; }
    void SetStyle(TRSIStyle value) { ChangeAndRecalculate(*this, style_, value); }

    bool AcceptsSource(const TChartSeries* source) const override;
    const TClassInfo* GetSourceSeriesClass() const override { return CandleSeriesClass; }
    // One pass with sliding sums in place of the moving function's sum per window.
    void CalculateFromSources(TChartSeries* source) override;
    void SetUpInGallery(TCustomAxisPanel* chart) override;

private:
    TRSIStyle style_ = rsiOpenClose;
};

class TCompressFunction : public TDuvFunction {
    QB_CLASS(TCompressFunction, TDuvFunction)
public:
    explicit TCompressFunction(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TCompressFunction>& p);

    TCompressionPeriod Compress() const { return compress_; }
    // A value outside the periods raises EPropertyError (a chart file's reader reports it).
    void SetCompress(TCompressionPeriod value);
    TCompressGetDate OnGetDate;

    std::string GetEditorClassName() const override { return "TCompressFuncEditor"; }
    void CalculateFromSources(TChartSeries* source) override;
    void SetUpInGallery(TCustomAxisPanel* chart) override;

private:
    TCompressionPeriod compress_ = ocWeek;
};

void CandleChIndicatorsInitialization();
void CandleChIndicatorsFinalization();
