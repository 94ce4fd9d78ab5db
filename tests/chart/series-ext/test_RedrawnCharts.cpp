// A chart drawn a second time gives the picture of its first drawing, for every series type of
// the gallery with its sample values and gallery look.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/series-ext/support_SeriesExtTest.h"

namespace {

TEST(RedrawnCharts, TheSecondDrawingGivesTheFirstPicture)
{
    seriesexttest::StartSeriesExtModules();
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    int walked = 0;
    for (int t = 0; t < types.Count(); ++t) {
        const TDuvSeriesType& type = *types.TypeAt(t);
        if (!type.SeriesClass || type.FunctionClass) continue;
        const std::string name = type.SeriesClass->Name() + " " + std::to_string(type.SubIndex);
        SCOPED_TRACE(name);
        TChart chart;
        chart.SetBounds(0, 0, 300, 200);
        seriesexttest::ShowGalleryType(chart, type);
        const std::unique_ptr<QImage> first = chart.CreatePanelBitmap();
        const std::unique_ptr<QImage> second = chart.CreatePanelBitmap();
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(*first == *second) << name;
        ++walked;
    }
    EXPECT_GT(walked, 50);
}

}  // namespace
