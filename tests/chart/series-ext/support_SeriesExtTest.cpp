/*
 * Starts the chart modules for the extended series tests and gives them helpers that save
 * components and charts, read them back and compare the results. Start-up hangs on a global test
 * environment, so it runs ahead of the tests, and a fixture may still ask for it again without
 * effect. The round-trip helpers fill a separate copy from the source's saved form and save that
 * copy once more.
 */
#include "chart/series-ext/support_SeriesExtTest.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/series-ext/ChartSeriesExtModules.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/Random.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace seriesexttest {

void StartSeriesExtModules()
{
    // The initialiser of a function-local static runs once, so later calls skip both module
    // starts.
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
    // Writing leaves the stream at its end; without the rewind the read would find nothing.
    first.SetPosition(0);
    ReadComponentFromStream(first, &target);
    TMemoryStream second;
    WriteComponentToStream(second, &target);
    return {first.Bytes(), second.Bytes()};
}

std::string ExpectWrittenAgainAlike(TComponent& source, TComponent& textCopy, TComponent& binaryCopy)
{
    const std::string text = seriestest::ComponentTextOf(source);
    seriestest::ReadComponentText(textCopy, text);
    EXPECT_EQ(seriestest::ComponentTextOf(textCopy), text);
    const auto [first, second] = BinaryWrittenTwice(source, binaryCopy);
    EXPECT_EQ(first, second);
    return text;
}

void ExpectFuzzSeeds(TChart& chart, const std::string& target, const std::string& name)
{
    for (const bool text : {false, true}) {
        const std::string bytes = toolstest::Saved(chart, text);
        const std::string path = std::string(QB_TEST_DATA) + "/fuzz/" + target + "/" + name + (text ? ".txt" : ".bin");
        // The write comes before the read below, so a run with the variable set compares the file
        // with what it has just stored.
        if (std::getenv("QB_UPDATE_SEEDS")) qbtest::WriteFileBytes(path, bytes);
        EXPECT_EQ(qbtest::ReadFileBytes(path), bytes) << path;
    }
}

namespace {

// Every test of the program runs with the extended series started, so tests borrowed from the
// lower libraries see the classes this library fills in (the volume series as histogram class).
class TStartSeriesExt : public ::testing::Environment {
public:
    void SetUp() override { StartSeriesExtModules(); }
};

// Registered during static initialisation, before the tests run; the test framework takes
// ownership and deletes it.
[[maybe_unused]] ::testing::Environment* const startSeriesExt = ::testing::AddGlobalTestEnvironment(new TStartSeriesExt);

}  // namespace

void ShowGalleryType(TChart& chart, const TDuvSeriesType& type)
{
    // Must precede the creation and the gallery look of the series, or the sample values would
    // depend on earlier random calls.
    SetRandSeed(11);
    for (int i = 0; i < std::max(1, type.NumGallerySeries); ++i) {
        TChartSeries* series = CreateChartSeries(&chart, &chart, *type.SeriesClass, nullptr);
        if (type.SubIndex != 0) series->ApplySubGalleryStyle(type.SubIndex);
    }
    for (int i = 0; i < chart.CountSeries(); ++i)
        if (auto* series = dynamic_cast<TChartSeries*>(chart.GetSeries(i))) series->SetGalleryLook();
}

}  // namespace seriesexttest
