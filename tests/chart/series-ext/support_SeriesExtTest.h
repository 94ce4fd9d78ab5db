#pragma once
// Start-up of the extended series tests: every chart module up to the extended series, once per
// test program, as the program starts them.

#include <string>
#include <utility>

class TChart;
class TComponent;

namespace seriesexttest {

void StartSeriesExtModules();

// The binary chart file of source, and the one written again after reading it into target.
std::pair<std::string, std::string> BinaryWrittenTwice(TComponent& source, TComponent& target);

// The chart saved in both forms equals the seeds <name>.bin and .txt of the fuzz target (written
// first when QB_UPDATE_SEEDS is set).
void ExpectFuzzSeeds(TChart& chart, const std::string& target, const std::string& name);

}  // namespace seriesexttest
