/*
 * Declares a bar series with a second value list, so that a point is added with its start value
 * and the overrides report both ends of the bar.
 */
#pragma once
// Bars that start at a value of their own (OffsetValues) instead of the common origin.
#include "chart/series/SeriesBar.h"

class TBar3DSeries : public TBarSeries {
    QB_CLASS(TBar3DSeries, TBarSeries)
public:
    explicit TBar3DSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TBar3DSeries>& p);

    TChartValueList* OffsetValues() const { return offsets_; }
    void SetOffsetValues(const TChartValueList* value) { AssignValueList(offsets_, value); }
    int AddBar3D(double x, double y, double offset, const std::string& label = {}, TColor color = clDefault);

    double StackedValue(int valueIndex, bool total) const override;
    double GetStackedEndValue(int index) const override;
    double MaxYValue() override;
    double MinYValue() override;
    bool UsesOrigin() const override { return false; }
    void AddRandomSamples(int count, bool valuesOnly) override;

private:
    // True for single bars and bars side by side; with the other layouts the offsets take no part
    // in MaxYValue and MinYValue.
    bool OnOwnOffsets() const { return MultiBar() == mbNone || MultiBar() == mbSide; }
    TChartValueList* offsets_;
};

void Bar3DInitialization();
void Bar3DFinalization();
