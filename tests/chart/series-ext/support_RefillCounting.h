#pragma once
// A series that counts how often it refilled itself from its source: the recalculations a
// function's setters and editor pages cause.
#include "chart/series/RuRazaziSeries.h"

namespace seriesexttest {

template <class S>
class TRefillCounting : public S {
public:
    explicit TRefillCounting(TComponent* owner = nullptr) : S(owner) {}
    int Refills = 0;
    void LoadFromSourceSeries(TCustomChartSeries* source) override
    {
        ++Refills;
        S::LoadFromSourceSeries(source);
    }
};

}  // namespace seriesexttest
