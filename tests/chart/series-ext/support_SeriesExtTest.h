#pragma once
// Start-up of the extended series tests: every chart module up to the extended series, once per
// test program, as the program starts them.

#include <string>
#include <utility>

#include "chart/engine/AxisPanel.h"

class TChart;
class TComponent;
struct TDuvSeriesType;

namespace seriesexttest {

void StartSeriesExtModules();

// A new series of the class named name, owned by the chart and on it (chart files name it).
template <class SeriesClass>
SeriesClass* AddNamedSeriesTo(TCustomAxisPanel& chart, const std::string& name)
{
    auto* series = new SeriesClass(&chart);
    series->SetName(name);
    series->SetParentChart(&chart);
    return series;
}

// The binary chart file of source, and the one written again after reading it into target.
std::pair<std::string, std::string> BinaryWrittenTwice(TComponent& source, TComponent& target);

// Counts the series events a chart sends its listeners.
class TSeriesEventCount : public IPanelEventListener {
public:
    int Heard = 0;
    void PanelEvent(TDuvEvent& event) override
    {
        if (dynamic_cast<TDuvSeriesEvent*>(&event)) ++Heard;
    }
};
// The chart file text of source, after checking that the text read into textCopy, and the binary
// file read into binaryCopy, are each written again unchanged.
std::string ExpectWrittenAgainAlike(TComponent& source, TComponent& textCopy, TComponent& binaryCopy);
// The chart saved in both forms equals the seeds <name>.bin and .txt of the fuzz target (written
// first when QB_UPDATE_SEEDS is set).
void ExpectFuzzSeeds(TChart& chart, const std::string& target, const std::string& name);
// The series of a gallery type (as many as its gallery shows, with their sub-style) put on chart
// with their sample values and gallery look, the random seed set first so that every call gives
// the same values.
void ShowGalleryType(TChart& chart, const TDuvSeriesType& type);

}  // namespace seriesexttest
