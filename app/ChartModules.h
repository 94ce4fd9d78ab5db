#pragma once
// The chart modules started for the program's life, lowest first, and stopped in reverse order.
// They register fonts, so they start once the application object exists and stop when the
// message loop has ended.
class TChartModules {
public:
    TChartModules();
    ~TChartModules();
    TChartModules(const TChartModules&) = delete;
    TChartModules& operator=(const TChartModules&) = delete;
};
