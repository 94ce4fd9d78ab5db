#pragma once
// Kagi lines: a vertical line follows the price in one direction, a short step leads into the
// next column when the price turns back by more than the reversal amount, and the line is thick
// above the last turning level and thin below it, with buy and sell symbols where it changes.
// The X values play no part.
//
// What always holds: the lines and symbols are worked out once per data change (and once per
// paint) by ComputeKagiLines; drawing and the extent read that one result.
#include <memory>
#include <vector>

#include "chart/graphics/DuvPen.h"
#include "chart/series/RuRazaziPointer.h"
#include "chart/series/RuRazaziSeries.h"

// A vertical line in Column from From to To, or (Step) the horizontal line at From from column
// Column - 1 to Column; Thick: drawn with the up swing pen.
struct TKagiLine {
    int Column = 0;
    double From = 0, To = 0;
    bool Thick = false;
    bool Step = false;
    bool operator==(const TKagiLine&) const = default;
};

// Where the line turns thick (Buy) or thin.
struct TKagiSymbol {
    int Column = 0;
    double Value = 0;
    bool Buy = false;
    bool operator==(const TKagiSymbol&) const = default;
};

struct TKagiLines {
    std::vector<TKagiLine> Lines;
    std::vector<TKagiSymbol> Symbols;
    int Count = 0;  // N, the number of columns
};

// reversal: a price difference when absolute, else a share of the current level.
TKagiLines ComputeKagiLines(const double* prices, int count, double reversal, bool absolute);

class TKagiSeries : public TChartSeries {
    QB_CLASS(TKagiSeries, TChartSeries)
public:
    explicit TKagiSeries(TComponent* owner = nullptr);
    ~TKagiSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TKagiSeries>& p);

    bool AbsoluteReversal() const { return absoluteReversal_; }
    void SetAbsoluteReversal(bool value);
    double ReversalAmount() const { return reversalAmount_; }
    void SetReversalAmount(double value);
    TDuvPen* UpSwing() const { return upSwing_.get(); }
    void SetUpSwing(const TDuvPen* value) { upSwing_->Assign(value); }
    TDuvPen* DownSwing() const { return downSwing_.get(); }
    void SetDownSwing(const TDuvPen* value) { downSwing_->Assign(value); }
    TSeriesPointer* BuySymbol() const { return buySymbol_.get(); }
    void SetBuySymbol(const TSeriesPointer* value) { buySymbol_->Assign(value); }
    TSeriesPointer* SellSymbol() const { return sellSymbol_.get(); }
    void SetSellSymbol(const TSeriesPointer* value) { sellSymbol_->Assign(value); }

    // The lines of the current data.
    const TKagiLines& Lines();

    std::string GetEditorClassName() const override { return "TKagiSeriesEditor"; }
    void SetParentChart(TCustomAxisPanel* value) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void NotifyDependents(TDependentChange code, int index) override;
    void PrepareToDraw() override;
    void DrawAllPoints() override;
    bool DrawsPointByPoint() const override { return false; }
    double MaxXValue() override { return Lines().Count - 1; }
    int GetPointCount() const override { return 2; }
    void GetLegendText(int index, TLegendTextStyle style, std::string& text) const override;
    TColor GetLegendItemColor(int index) const override;
    int DefaultSampleCount() const override { return 10; }
    void SetGalleryLook() override;

private:
    void Changed() { stale_ = true; }

    bool absoluteReversal_ = false;
    double reversalAmount_ = 0.03;
    std::unique_ptr<TDuvPen> downSwing_;
    std::unique_ptr<TDuvPen> upSwing_;
    std::unique_ptr<TSeriesPointer> buySymbol_;
    std::unique_ptr<TSeriesPointer> sellSymbol_;
    TKagiLines lines_;
    bool stale_ = true;
};

void DuvKagiSeriesInitialization();
void DuvKagiSeriesFinalization();
