#pragma once
// Back-to-back horizontal bars (a population pyramid): the series draws the right half in its
// own chart; a second, hidden horizontal bar series draws the left half in an inner chart that a
// sub-chart tool places in the chart's left margin.
//
// What always holds: a double bar has at most one tool and one left series; they are made on
// first use, or after loading adopted from the chart the stream filled, never both.
#include <string>

#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvSubChart.h"
#include "platform/core/ComponentRef.h"

class TChartAxis;

class TDoubleHorizBarSeries : public THorizBarSeries {
    QB_CLASS(TDoubleHorizBarSeries, THorizBarSeries)
public:
    explicit TDoubleHorizBarSeries(TComponent* owner = nullptr);
    ~TDoubleHorizBarSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TDoubleHorizBarSeries>& p);

    // The chart's MarginLeft while the series is active: the room of the left half.
    int SplitSize() const { return splitSize_; }
    void SetSplitSize(int value);
    // The Inverted flags of the series' horizontal and vertical axes (false without a chart).
    bool InvertedHoriz() const;
    void SetInvertedHoriz(bool value);
    bool InvertedVert() const;
    void SetInvertedVert(bool value);

    // The left half: made on first use with its tool and inner chart.
    THorizBarSeries* LeftSeries();
    THorizBarSeries* PeekLeftSeries() const { return left_.Get(); }
    TSubChartTool* SubChartTool() const { return tool_.Get(); }
    // The chart of the left half; none before it exists.
    TInnerChart* LeftChart() const;

    // Places the inner chart in the left margin and sets the margin.
    void Layout();
    // The inner chart and the left series follow the chart and this series.
    void Synchronize();
    // The left series' axes: the right vertical one and this series' horizontal choice.
    void BindLeftAxes();

    std::string GetEditorClassName() const override { return "TDoubleHorizBarEditor"; }
    void SetActive(bool value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void PrepareToDraw() override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void PrepareAxes() override;
    void SetColorEachPoint(bool value) override;
    void ClearPoints() override;
    void DeletePoint(int index) override;
    void SetGalleryView3D(bool value) override;
    void SetGalleryLook() override;
    void AddRandomSamples(int count, bool valuesOnly) override;

protected:
    void Loaded() override;

private:
    void Adopt(TSubChartTool* tool, THorizBarSeries* left, bool layout = true);
    void InnerAxisLabel(TChartAxis* axis, TCustomChartSeries* series, int index, std::string& text);

    int splitSize_ = 50;
    TComponentRef<TSubChartTool> tool_;
    TComponentRef<THorizBarSeries> left_;
};

// The sub-chart tool a double bar adopts after loading from the tools of chart: the first one
// hidden from the editor that holds a chart no other double bar of the chart took, else the
// first such one holding a chart at all; none when no tool qualifies.
TSubChartTool* FindDoubleBarTool(TCustomAxisPanel& chart, const TDoubleHorizBarSeries* adopter);

void DuvDoubleHorizBarInitialization();
void DuvDoubleHorizBarFinalization();
