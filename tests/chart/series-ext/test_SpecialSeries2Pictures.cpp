// Box plots upright and lying with their outliers, a funnel, the three Bezier styles, a donut
// and a pyramid flat and in 3D on the real canvas, compared with pictures a person has looked
// at. Rerun with QB_UPDATE_PICTURES set to write the pictures anew after a deliberate change,
// and look at them before committing.
#include <gtest/gtest.h>

#include "chart/engine/Chart.h"
#include "chart/series-ext/DuvBezie.h"
#include "chart/series-ext/DuvBoxPlot.h"
#include "chart/series-ext/DuvDonut.h"
#include "chart/series-ext/DuvFunnel.h"
#include "chart/series-ext/DuvPyramid.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "chart/series/support_SeriesTest.h"

namespace {

// Samples with one mild and one extreme outlier above and a mild one below.
const double kSamples[] = {12, 14, 15, 15.5, 16, 17, 18, 18.5, 19, 21, 27, 40, 6};

TEST(SpecialSeries2Pictures, BoxPlotsWithOutliers)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool horizontal : {false, true}) {
        TChart chart;
        specialtest::PreparePictureChart(chart, false);
        for (int k = 1; k <= 2; ++k) {
            TCustomBoxSeries* box = horizontal ? static_cast<TCustomBoxSeries*>(new THorizBoxSeries(&chart))
                                               : static_cast<TCustomBoxSeries*>(new TBoxSeries(&chart));
            box->SetParentChart(&chart);
            box->SetPosition(k);
            for (double v : kSamples) box->AddPointY(v * k);
            box->Pointer().Brush().SetColor(k == 1 ? 0xF0D0A0 : 0xA0E0F0);
            box->MedianPen()->SetWidth(2);
        }
        specialtest::ExpectChartPicture(chart, horizontal ? "boxplot-horizontal" : "boxplot-vertical");
    }
}

TEST(SpecialSeries2Pictures, Funnel)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    specialtest::PreparePictureChart(chart, false);
    auto* funnel = seriestest::AddSeriesTo<TFunnelSeries>(chart);
    funnel->AddSegment(100, 110, "Leads");
    funnel->AddSegment(70, 52, "Calls");
    funnel->AddSegment(45, 35, "Offers");
    funnel->AddSegment(20, 8, "Orders");
    specialtest::ExpectChartPicture(chart, "funnel");
}

TEST(SpecialSeries2Pictures, BezierStyles)
{
    seriesexttest::StartSeriesExtModules();
    const struct {
        TBezierStyle Style;
        const char* Name;
    } cases[] = {{bsWindows, "bezier-windows"}, {bsBezier3, "bezier-3"}, {bsBezier4, "bezier-4"}};
    for (const auto& c : cases) {
        TChart chart;
        specialtest::PreparePictureChart(chart, false);
        auto* bezier = seriestest::AddSeriesTo<TBezierSeries>(chart);
        for (double v : {10.0, 60.0, 20.0, 80.0, 30.0, 70.0, 15.0}) bezier->AddPointY(v);
        bezier->SetBezierStyle(c.Style);
        bezier->LinePen().SetWidth(2);
        specialtest::ExpectChartPicture(chart, c.Name);
    }
}

TEST(SpecialSeries2Pictures, Donut)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    specialtest::PreparePictureChart(chart, false);
    auto* donut = seriestest::AddSeriesTo<TDonutSeries>(chart);
    for (double v : {40.0, 25.0, 20.0, 15.0}) donut->AddPointY(v);
    specialtest::ExpectChartPicture(chart, "donut");
}

TEST(SpecialSeries2Pictures, PyramidFlatAndIn3D)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool view3D : {false, true}) {
        TChart chart;
        specialtest::PreparePictureChart(chart, view3D);
        auto* pyramid = seriestest::AddSeriesTo<TPyramidSeries>(chart);
        for (double v : {40.0, 25.0, 20.0, 15.0}) pyramid->AddPointY(v);
        specialtest::ExpectChartPicture(chart, view3D ? "pyramid-3d" : "pyramid-flat");
    }
}

}  // namespace
