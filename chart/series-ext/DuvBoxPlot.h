#pragma once
// Box-and-whisker plots of one list of samples at a fixed place on the category axis: the box
// from the first to the third quartile drawn with the series pointer, the median line, whiskers
// with crossbars out to the adjacent values, and the samples beyond the inner fences as mild or
// extreme outlier symbols. TBoxSeries stands upright, THorizBoxSeries lies on its side.
//
// What always holds: the statistics are ComputeBoxStatistics of the samples as they are when
// asked (before each paint and for the axis extents), unless UseCustomValues keeps the typed
// ones; the samples themselves are never reordered.
#include <memory>

#include "chart/graphics/DuvPen.h"
#include "chart/series/Series.h"

struct TBoxStatistics {
    double Median = 0, Quartile1 = 0, Quartile3 = 0;
    double InnerFence1 = 0, InnerFence3 = 0, OuterFence1 = 0, OuterFence3 = 0;
    double AdjacentPoint1 = 0, AdjacentPoint3 = 0;
    bool operator==(const TBoxStatistics&) const = default;
};

// The statistics of count samples in any order (NaN samples left out); whiskerLength is the
// inner fences' distance in interquartile ranges. False, with stats untouched, when no sample
// is a number.
bool ComputeBoxStatistics(const double* samples, int count, double whiskerLength, TBoxStatistics& stats);

class TCustomBoxSeries : public TPointSeries {
    QB_CLASS(TCustomBoxSeries, TPointSeries)
public:
    explicit TCustomBoxSeries(TComponent* owner = nullptr);
    ~TCustomBoxSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TCustomBoxSeries>& p);

    TSeriesPointer* ExtrOut() const { return extrOut_.get(); }
    void SetExtrOut(const TSeriesPointer* value) { extrOut_->Assign(value); }
    TSeriesPointer* MildOut() const { return mildOut_.get(); }
    void SetMildOut(const TSeriesPointer* value) { mildOut_->Assign(value); }
    TDuvPen* MedianPen() const { return medianPen_.get(); }
    void SetMedianPen(const TDuvPen* value) { medianPen_->Assign(value); }
    TDuvPen* WhiskerPen() const { return whiskerPen_.get(); }
    void SetWhiskerPen(const TDuvPen* value) { whiskerPen_->Assign(value); }
    double Position() const { return position_; }
    void SetPosition(double value) { ChangeDouble(position_, value); }
    double WhiskerLength() const { return whiskerLength_; }
    void SetWhiskerLength(double value) { ChangeDouble(whiskerLength_, value); }
    bool UseCustomValues() const { return useCustomValues_; }
    void SetUseCustomValues(bool value) { ChangeBoolean(useCustomValues_, value); }
    bool Vertical() const { return YMandatory(); }

    // The sample list: the series' mandatory list.
    virtual TChartValueList* GetSampleValues() const { return MandatoryList(); }
    virtual void SetSampleValues(const TChartValueList* value) { AssignValueList(MandatoryList(), value); }

    const TBoxStatistics& Statistics() const { return stats_; }
    // The statistics now: computed from the samples unless UseCustomValues.
    const TBoxStatistics& CurrentStatistics();
    double Median() const { return stats_.Median; }
    double Quartile1() const { return stats_.Quartile1; }
    double Quartile3() const { return stats_.Quartile3; }
    double InnerFence1() const { return stats_.InnerFence1; }
    double InnerFence3() const { return stats_.InnerFence3; }
    double OuterFence1() const { return stats_.OuterFence1; }
    double OuterFence3() const { return stats_.OuterFence3; }
    double AdjacentPoint1() const { return stats_.AdjacentPoint1; }
    double AdjacentPoint3() const { return stats_.AdjacentPoint3; }
    void SetMedian(double value) { SetStatistic(stats_.Median, value); }
    void SetQuartile1(double value) { SetStatistic(stats_.Quartile1, value); }
    void SetQuartile3(double value) { SetStatistic(stats_.Quartile3, value); }
    void SetInnerFence1(double value) { SetStatistic(stats_.InnerFence1, value); }
    void SetInnerFence3(double value) { SetStatistic(stats_.InnerFence3, value); }
    void SetOuterFence1(double value) { SetStatistic(stats_.OuterFence1, value); }
    void SetOuterFence3(double value) { SetStatistic(stats_.OuterFence3, value); }
    void SetAdjacentPoint1(double value) { SetStatistic(stats_.AdjacentPoint1, value); }
    void SetAdjacentPoint3(double value) { SetStatistic(stats_.AdjacentPoint3, value); }

    // The box as last drawn (edges ordered left <= right, top <= bottom).
    TRect BoxRect();

    std::string GetEditorClassName() const override { return "TBoxSeriesEditor"; }
    void SetParentChart(TCustomAxisPanel* value) override;
    void Assign(const TPersistent* source) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void FireBeforeDrawValues() override;
    void DrawAllPoints() override;
    void DrawPoint(int index) override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    int PointAtScreen(int x, int y) override;
    void GetHorizMargins(int& left, int& right) override;
    void GetVertMargins(int& top, int& bottom) override;
    int GetPointScreenX(int index) override;
    int GetPointScreenY(int index) override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void SetGalleryLook() override;

protected:
    // The symbol a sample value takes; none inside the inner fences.
    TSeriesPointer* OutlierSymbol(double value) const;
    double SampleAt(int index) const { return GetSampleValues()->GetValueAt(index); }

private:
    void SetStatistic(double& field, double value) { ChangeDouble(field, value); }
    void DrawBox(TCanvas3D& canvas, const TRect& box);
    void DrawMedian(TCanvas3D& canvas, const TRect& box);
    void DrawWhiskers(TCanvas3D& canvas, const TRect& box);
    void KeepBoxRoom(int halfWidth, int& before, int& after) const;
    // Screen position of Position on the category axis, and of a value on the sample axis.
    int PositionPixel() const;
    int ValuePixel(double value) const;

    std::unique_ptr<TSeriesPointer> extrOut_;
    std::unique_ptr<TDuvPen> medianPen_;
    std::unique_ptr<TSeriesPointer> mildOut_;
    double position_ = 0;
    double whiskerLength_ = 1.5;
    std::unique_ptr<TDuvPen> whiskerPen_;
    bool useCustomValues_ = false;
    TBoxStatistics stats_;
    // What the statistics were computed from: recomputed when any of these differ.
    unsigned computedMark_ = 0;
    int computedCount_ = -1;
    double computedWhisker_ = 0;
};

class TBoxSeries : public TCustomBoxSeries {
    QB_CLASS(TBoxSeries, TCustomBoxSeries)
public:
    explicit TBoxSeries(TComponent* owner = nullptr);
    double MinXValue() override { return Position(); }
    double MaxXValue() override { return Position(); }
    double MinYValue() override;
    double MaxYValue() override;
};

class THorizBoxSeries : public TCustomBoxSeries {
    QB_CLASS(THorizBoxSeries, TCustomBoxSeries)
public:
    explicit THorizBoxSeries(TComponent* owner = nullptr);
    double MinXValue() override;
    double MaxXValue() override;
    double MinYValue() override { return Position(); }
    double MaxYValue() override { return Position(); }
};

void DuvBoxPlotInitialization();
void DuvBoxPlotFinalization();
