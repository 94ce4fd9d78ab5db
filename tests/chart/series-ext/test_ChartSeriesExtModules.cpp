#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "chart/engine/ChartRegistry.h"
#include "chart/series-ext/ChartSeriesExtModules.h"
#include "chart/series-ext/DuvErrorPoint.h"
#include "chart/series-ext/DuvHighLowLine.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "platform/core/ClassRegistry.h"

namespace {

// The gallery's entries (series class, function class, style, caption), each with how often it
// stands in the list.
using TEntry = std::tuple<std::string, std::string, int, std::string>;
std::map<TEntry, int> GalleryEntries()
{
    std::map<TEntry, int> entries;
    for (int i = 0; i < GetGalleryTypeList().Count(); ++i) {
        const TDuvSeriesType* type = GetGalleryTypeList().TypeAt(i);
        ++entries[{type->SeriesClass ? type->SeriesClass->Name() : "",
                   type->FunctionClass ? type->FunctionClass->Name() : "", type->SubIndex,
                   type->Description ? *type->Description : ""}];
    }
    return entries;
}

}  // namespace

// The extended series modules stop and start again as often as a test program needs: a stop
// takes their series and functions out of the gallery, a start brings back the gallery as it
// was, each entry once, and the file reader knows each class again.
TEST(ChartSeriesExtModules, StopAndStartAgain)
{
    seriesexttest::StartSeriesExtModules();
    const auto started = GalleryEntries();
    FinalizeChartSeriesExtModules();
    const auto stopped = GalleryEntries();
    std::set<std::string> gone;
    for (const auto& [entry, count] : started) {
        EXPECT_EQ(count, 1) << std::get<3>(entry);
        if (stopped.contains(entry)) continue;
        for (const std::string& name : {std::get<0>(entry), std::get<1>(entry)})
            if (!name.empty()) gone.insert(name);
    }
    for (const char* name : {"TErrorSeries", "THighLowLineSeries", "TPoint3DSeries", "TErrorPoint3DSeries"})
        EXPECT_TRUE(gone.contains(name)) << name << " still in the gallery after the stop";
    InitializeChartSeriesExtModules();
    EXPECT_EQ(GalleryEntries(), started);
    for (const std::string& name : gone) EXPECT_NE(GetClass(name), nullptr) << name;
}

// The error, high-low and 3D point series are offered in the gallery under their captions and
// pages, and a restart leaves each there once.
TEST(ChartSeriesExtModules, ErrorAndPointSeriesInTheGallery)
{
    seriesexttest::StartSeriesExtModules();
    struct Row {
        const TClassInfo* Class;
        const char* Caption;
        const char* Page;
    };
    const Row rows[] = {{&TErrorSeries::StaticClass(), "Error", "Stats"},
                        {&TErrorBarSeries::StaticClass(), "Error Bar", "Stats"},
                        {&THighLowSeries::StaticClass(), "High-Low", "Stats"},
                        {&THighLowLineSeries::StaticClass(), "HighLow Line", "Stats"},
                        {&TPoint3DSeries::StaticClass(), "Point 3D", "3D"},
                        {&TBubble3DSeries::StaticClass(), "Bubble 3D", "3D"},
                        {&TErrorPointSeries::StaticClass(), "Error Point", "Stats"},
                        {&TErrorPoint3DSeries::StaticClass(), "Error Point3D", "Stats"}};
    FinalizeChartSeriesExtModules();
    InitializeChartSeriesExtModules();
    for (const Row& row : rows) {
        const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(row.Class, 0);
        ASSERT_NE(type, nullptr) << row.Caption;
        EXPECT_EQ(*type->Description, row.Caption);
        EXPECT_EQ(*type->GalleryPage, row.Page) << row.Caption;
        int entries = 0;
        for (int i = 0; i < GetGalleryTypeList().Count(); ++i)
            if (GetGalleryTypeList().TypeAt(i)->SeriesClass == row.Class) ++entries;
        EXPECT_EQ(entries, 1) << row.Caption;
    }
}
