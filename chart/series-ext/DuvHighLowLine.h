/*
 * Declares a high-low series that owns two end pointers on top of what its base class provides.
 * The overrides cover drawing, hit testing and margins, which all have to take the pointers into
 * account, as well as copying the format and changing the chart.
 */
#pragma once
// High-low line series: each point a vertical line from its low to its high value, with a
// pointer at each end.
#include <memory>

#include "chart/series-ext/ErrorBar.h"
#include "chart/series/RuRazaziPointer.h"

class THighLowLineSeries : public TBaseHighLowSeries {
    QB_CLASS(THighLowLineSeries, TBaseHighLowSeries)
public:
    explicit THighLowLineSeries(TComponent* owner = nullptr);
    ~THighLowLineSeries() override;
    static void DeclareProperties(TPropertyDeclarer<THighLowLineSeries>& p);

    TSeriesPointer* HighPointer() const { return highPointer_.get(); }
    // The settings go into the pointer the series already owns; the object itself is not replaced,
    // so an address got from HighPointer() holds as long as the series does.
    void SetHighPointer(const TSeriesPointer* value) { highPointer_->Assign(value); }
    TSeriesPointer* LowPointer() const { return lowPointer_.get(); }
    void SetLowPointer(const TSeriesPointer* value) { lowPointer_->Assign(value); }

    std::string GetEditorClassName() const override { return "THighLowLineEditor"; }
    void SetParentChart(TCustomAxisPanel* value) override;
    void DrawPoint(int index) override;
    int PointAtScreen(int x, int y) override;
    void GetHorizMargins(int& left, int& right) override;
    void GetVertMargins(int& top, int& bottom) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void SetGalleryLook() override;

private:
    std::unique_ptr<TSeriesPointer> highPointer_, lowPointer_;
};

void DuvHighLowLineInitialization();
void DuvHighLowLineFinalization();
