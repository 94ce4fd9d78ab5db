#include <gtest/gtest.h>

#include "chart/engine/ChartRegistry.h"
#include "chart/series-ext/ChartSeriesExtModules.h"
#include "chart/series-ext/DuvErrorPoint.h"
#include "chart/series-ext/DuvHighLowLine.h"
#include "chart/series-ext/support_SeriesExtTest.h"

// The extended series modules stop and start again as often as a test program needs.
TEST(ChartSeriesExtModules, StopAndStartAgain)
{
    seriesexttest::StartSeriesExtModules();
    FinalizeChartSeriesExtModules();
    InitializeChartSeriesExtModules();
    SUCCEED();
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
