// A chart drawn a second time gives the picture of its first drawing, for every series type of
// the gallery with its sample values and gallery look.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <memory>
#include <string>

#include "chart/engine/ChartRegistry.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/Random.h"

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
        SetRandSeed(11);
        TChart chart;
        chart.SetBounds(0, 0, 300, 200);
        for (int i = 0; i < std::max(1, type.NumGallerySeries); ++i) {
            TChartSeries* series = CreateChartSeries(&chart, &chart, *type.SeriesClass, nullptr);
            if (type.SubIndex != 0) series->ApplySubGalleryStyle(type.SubIndex);
        }
        for (int i = 0; i < chart.CountSeries(); ++i)
            if (auto* series = dynamic_cast<TChartSeries*>(chart.GetSeries(i))) series->SetGalleryLook();
        const std::unique_ptr<QImage> first = chart.CreatePanelBitmap();
        const std::unique_ptr<QImage> second = chart.CreatePanelBitmap();
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(*first == *second) << name;
        ++walked;
    }
    EXPECT_GT(walked, 50);
}

}  // namespace
