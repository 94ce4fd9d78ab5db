#pragma once
// Renko bricks: equal boxes of BoxSize, one per column, climbing while the price rises and
// falling while it drops. The X values play no part.
//
// What always holds: the runs of bricks are worked out once per data change (and once per paint)
// by ComputeRenkoBricks; drawing, the extent questions and the visible range all read that one
// result. Brick counts are 64-bit sums, never one step per brick, so a tiny box over a wide price
// range costs no more than a normal one.
#include <cstdint>
#include <vector>

#include "chart/series/RuRazaziSeries.h"

// R bricks in a row from Column on, starting at Level and moving up or down one BoxSize each.
struct TRenkoRun {
    std::int64_t Column = 0;
    std::int64_t Count = 0;
    double Level = 0;
    bool Up = true;
    bool operator==(const TRenkoRun&) const = default;
};

struct TRenkoBricks {
    std::vector<TRenkoRun> Runs;
    std::int64_t Count = 0;  // N, the number of bricks (columns)
    double Lowest = 0, Highest = 0;
};

// |b - a| / boxSize to the nearest whole brick, halves to even; 0 for a box that is not above 0
// or not a number.
std::int64_t RenkoBrickCount(double a, double b, double boxSize);
// The bricks of the prices in point order; none (and the prices' own extent) for a box size that
// is not above 0.
TRenkoBricks ComputeRenkoBricks(const double* prices, int count, double boxSize);

class TRenkoSeries : public TChartSeries {
    QB_CLASS(TRenkoSeries, TChartSeries)
public:
    explicit TRenkoSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TRenkoSeries>& p);

    double BoxSize() const { return boxSize_; }
    // Stored as given, so chart files keep it; a size not above 0 draws no bricks.
    void SetBoxSize(double value);
    TColor DownSwingColor() const { return downSwingColor_; }
    void SetDownSwingColor(TColor value) { ChangeColor(downSwingColor_, value); }
    TColor UpSwingColor() const { return upSwingColor_; }
    void SetUpSwingColor(TColor value) { ChangeColor(upSwingColor_, value); }
    bool Draw3D() const { return draw3D_; }
    void SetDraw3D(bool value) { ChangeBoolean(draw3D_, value); }

    // The bricks of the current data.
    const TRenkoBricks& Bricks();

    std::string GetEditorClassName() const override { return "TRenkoSeriesEditor"; }
    void AssignFormat(const TCustomChartSeries* source) override;
    void NotifyDependents(TDependentChange code, int index) override;
    void PrepareToDraw() override;
    void DrawAllPoints() override;
    void CalcFirstLastVisible() override;
    double MinXValue() override { return -0.5; }
    double MaxXValue() override;
    double MinYValue() override;
    double MaxYValue() override;
    int GetPointCount() const override { return 2; }
    void GetLegendText(int index, TLegendTextStyle style, std::string& text) const override;
    TColor GetLegendItemColor(int index) const override;
    int DefaultSampleCount() const override { return 8; }
    void AddRandomSamples(int count, bool valuesOnly) override;
    void SetGalleryLook() override;

private:
    void DrawRun(const TRenkoRun& run, double firstColumn, double lastColumn, int pixels, TDuvBlend* blend);
    void DrawBrick(double leftColumn, double rightColumn, double top, double bottom, TDuvBlend* blend);

    double boxSize_ = 1;
    TColor downSwingColor_ = clBlack;
    bool draw3D_ = true;
    TColor upSwingColor_ = clWhite;
    TRenkoBricks bricks_;
    bool stale_ = true;
};

void DuvRenkoSeriesInitialization();
void DuvRenkoSeriesFinalization();
