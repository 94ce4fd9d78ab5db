#include "chart/series-ext/support_SeriesExtTest.h"

#include <gtest/gtest.h>

#include "chart/series-ext/ChartSeriesExtModules.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Streams.h"

namespace seriesexttest {

void StartSeriesExtModules()
{
    static const bool started = [] {
        toolstest::StartToolsModules();
        InitializeChartSeriesExtModules();
        return true;
    }();
    (void)started;
}

std::pair<std::string, std::string> BinaryWrittenTwice(TComponent& source, TComponent& target)
{
    TMemoryStream first;
    WriteComponentToStream(first, &source);
    first.SetPosition(0);
    ReadComponentFromStream(first, &target);
    TMemoryStream second;
    WriteComponentToStream(second, &target);
    return {first.Bytes(), second.Bytes()};
}

namespace {

// Every test of the program runs with the extended series started, so tests borrowed from the
// lower libraries see the classes this library fills in (the volume series as histogram class).
class TStartSeriesExt : public ::testing::Environment {
public:
    void SetUp() override { StartSeriesExtModules(); }
};

[[maybe_unused]] ::testing::Environment* const startSeriesExt = ::testing::AddGlobalTestEnvironment(new TStartSeriesExt);

}  // namespace

}  // namespace seriesexttest
