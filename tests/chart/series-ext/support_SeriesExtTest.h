#pragma once
// Start-up of the extended series tests: every chart module up to the extended series, once per
// test program, as the program starts them.

#include <string>
#include <utility>

#include "chart/engine/AxisPanel.h"

class TComponent;

namespace seriesexttest {

void StartSeriesExtModules();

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

}  // namespace seriesexttest
