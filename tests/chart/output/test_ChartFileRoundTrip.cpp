// Every registered class comes back from a chart file as it went in: each published, stored
// property is given a value other than its default (nested objects and collection items too),
// the chart is saved, loaded into a fresh chart and saved again. The values read back must equal
// those written, and the second file must equal the first byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/output/DuvStore.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/series/Series.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Streams.h"
#include "support_ChartRoundTrip.h"
#include "support_DuvStoreTest.h"
#include "support_ExportTest.h"

namespace {

using namespace roundtrip;
using namespace storetest;

class ChartFileRoundTripTest : public testing::Test {
protected:
    // Every chart module up to the output one, with the series.
    ChartFileRoundTripTest() { exporttest::StartExportModules(); }
};

TEST_F(ChartFileRoundTripTest, EveryRegisteredClassComesBackAsItWasWritten)
{
    TWalk walk;
    std::vector<std::string> notPlaced;
    for (const std::string& name : RegisteredClassNames()) {
        const TClassInfo& info = FindClass(name);
        if (info.IsAbstract() || NotInChartFiles().count(name)) continue;
        TClassTrip trip = RoundTripClass(info, walk);
        if (!trip.Placed) {
            if (info.InheritsFrom(TComponent::StaticClass())) notPlaced.push_back(name);
            continue;
        }
        SCOPED_TRACE(name);
        {
            // The text form holds the same: converted back, it is the same file.
            TMemoryStream binary(trip.First), text, back;
            ChartBinaryToText(binary, text);
            text.SetPosition(0);
            ChartTextToBinary(text, back);
            EXPECT_TRUE(back.Bytes() == trip.First) << "the text form differs: " << FirstDifference(trip.First, back.Bytes());
        }
        EXPECT_EQ(trip.LoadProblems, std::vector<std::string>{});
        EXPECT_TRUE(trip.First == trip.Second) << "the second file differs: " << FirstDifference(trip.First, trip.Second);
        EXPECT_NE(trip.Back, nullptr);
        if (!trip.Back) continue;
        for (std::size_t i = 0; i < std::max(trip.Written.size(), trip.Read.size()); ++i) {
            const std::string a = i < trip.Written.size() ? trip.Written[i] : "", b = i < trip.Read.size() ? trip.Read[i] : "";
            EXPECT_EQ(a, b);
            if (a != b) break;
        }
    }
    // Every other component class is named with its reason; every other persistent class is
    // met inside one of the classes above or named too.
    EXPECT_EQ(notPlaced, std::vector<std::string>{});
    std::vector<std::string> notReached;
    for (const std::string& name : RegisteredClassNames()) {
        const TClassInfo& info = FindClass(name);
        if (info.IsAbstract() || info.InheritsFrom(TComponent::StaticClass()) || NotInChartFiles().count(name)) continue;
        if (!walk.Reached.count(info.Name())) notReached.push_back(name);
    }
    std::string unreached;
    for (const std::string& name : notReached) unreached += name + " ";
    EXPECT_EQ(unreached, "");
}

// Older files keep the marks' arrow on the marks themselves; it loads into the callout, is
// written there from then on, and every later save is the same.
TEST_F(ChartFileRoundTripTest, MarksArrowOfOlderFilesComesBackInTheCallout)
{
    const std::string older =
        "object TChart\r\n"
        "  object Series1: TLineSeries\r\n"
        "    Marks.Arrow.Color = clRed\r\n"
        "    Marks.Arrow.Width = 3\r\n"
        "    Marks.ArrowLength = 20\r\n"
        "  end\r\n"
        "end\r\n";
    TChart chart;
    TMemoryStream stream(older);
    ASSERT_EQ(LoadChartFromStream(chart, stream), std::vector<std::string>{});
    auto* series = dynamic_cast<TChartSeries*>(FindDeep(chart, "Series1"));
    ASSERT_NE(series, nullptr);
    ASSERT_NE(series->Marks().PeekCallout(), nullptr);
    EXPECT_EQ(series->Marks().PeekCallout()->Length(), 20);
    EXPECT_EQ(series->Marks().PeekCallout()->Arrow().Color(), clRed);
    EXPECT_EQ(series->Marks().PeekCallout()->Arrow().Width(), 3);

    const std::string first = SavedChart(chart);
    TChart loaded;
    TMemoryStream again(first);
    ASSERT_EQ(LoadChartFromStream(loaded, again), std::vector<std::string>{});
    auto* back = dynamic_cast<TChartSeries*>(FindDeep(loaded, "Series1"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Marks().ArrowLength(), 20);
    EXPECT_EQ(back->Marks().GetArrow()->Color(), clRed);
    EXPECT_EQ(back->Marks().GetArrow()->Width(), 3);
    const std::string second = SavedChart(loaded);
    EXPECT_TRUE(first == second) << "the second file differs: " << FirstDifference(first, second);
}

// Files written before custom labels and smoothing were stored load as they did: automatic
// labels, no smoothing.
TEST_F(ChartFileRoundTripTest, OlderFilesKeepAutomaticLabelsAndNoSmoothing)
{
    const std::string older =
        "object TChart\r\n"
        "  LeftAxis.Title.Caption = 'Left'\r\n"
        "  object Series1: TLineSeries\r\n"
        "  end\r\n"
        "end\r\n";
    TChart chart;
    TMemoryStream stream(older);
    ASSERT_EQ(LoadChartFromStream(chart, stream), std::vector<std::string>{});
    for (int a = 0; a < chart.AxesList().Count(); ++a) {
        EXPECT_TRUE(chart.AxesList().GetAxis(a)->Items().AutomaticLabels) << a;
        EXPECT_EQ(chart.AxesList().GetAxis(a)->Items().Count(), 0) << a;
    }
    auto* series = dynamic_cast<TCustomSeries*>(FindDeep(chart, "Series1"));
    ASSERT_NE(series, nullptr);
    EXPECT_FALSE(series->Smoothed());
    // Nor does saving such a chart add either.
    TMemoryStream text;
    SaveChartToStream(chart, text, true, true);
    EXPECT_EQ(text.Bytes().find("Items"), std::string::npos) << text.Bytes();
    EXPECT_EQ(text.Bytes().find("Smoothed"), std::string::npos) << text.Bytes();
}

}  // namespace
