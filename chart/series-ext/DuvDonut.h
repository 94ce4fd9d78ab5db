#pragma once
// The pie series with a hole: the pie already draws the hole from its DonutPercent; the donut
// starts it at 50, publishes it and brings an editor page for it.
#include "chart/series/SeriesPie.h"

class TDonutSeries : public TPieSeries {
    QB_CLASS(TDonutSeries, TPieSeries)
public:
    explicit TDonutSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TDonutSeries>& p);

    std::string GetEditorClassName() const override { return "TDonutSeriesEditor"; }
    // A hole of no size is none: the copy gets the donut's 50 then.
    void AssignFormat(const TCustomChartSeries* source) override;
};

void DuvDonutInitialization();
void DuvDonutFinalization();
