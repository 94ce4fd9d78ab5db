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

// Whether the indicators may use four-wide vector loops where the processor has them (they do
// unless told not to); both give the same numbers. For tests of the two-wide loops.
void SetIndicatorWideVectors(bool allowed);

// Nothing unless period >= 2 and 2 x period <= count.
TADXResult CalcADX(const double* high, const double* low, const double* close, int count, double period);
// Nothing unless period >= 1 and count >= period.
TIndicatorLine CalcATR(const double* high, const double* low, const double* close, int count, double period);
// One value per window of `points` bars ending at Index[k]; windows slide their sums.
TIndicatorLine CalcRSI(const double* open, const double* close, int count, int points, TRSIStyle style);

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
