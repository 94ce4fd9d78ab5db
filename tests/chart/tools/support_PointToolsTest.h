#pragma once
// What the tests of the point tools share: letting a window's events run, a chart's file, and a
// chart window whose hint service records what it is asked.
#include <string>
#include <vector>

#include "chart/engine/support_TestSeries.h"
#include "chart/tools/support_ToolsTest.h"

class TChart;

namespace pointtest {

// Runs the events a window has pending (its paints among them).
void Settle();
using toolstest::Saved;

class THintWindow : public enginetest::TCountingWindow {
public:
    explicit THintWindow(TRect client) : client_(client) {}
    // "show <text> at x,y on <colour>" and "cancel", in order.
    std::vector<std::string> Calls;
    std::string FontName;
    int FontSize = 0;
    TRect ClientRect() const override { return client_; }
    void ActivateHint(const std::string& text, const TPoint& p, const TFont& font, TColor color) override;
    void CancelHint() override { Calls.push_back("cancel"); }

private:
    TRect client_;
};

}  // namespace pointtest
