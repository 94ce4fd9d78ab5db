// Renko bricks, Kagi lines with their symbols, the volume pipe with its gradient and delta points
// on the real canvas, compared with pictures a person has looked at. Rerun with
// QB_UPDATE_PICTURES set to write the pictures anew after a deliberate change, and look at them
// before committing.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvFilterBase.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/series-ext/DuvKagiSeries.h"
#include "chart/series-ext/DuvRenkoSeries.h"
#include "chart/series-ext/DuvVolumePipe.h"
#include "chart/series-ext/ImaPoint.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "support/TestSupport.h"

namespace {

const double kPrices[] = {20, 21.5, 23.2, 22.1, 19.4, 18.2, 18.9, 21.7, 24.3, 25.1, 23.6, 20.2, 19.1, 22.8};

template <class S>
S* Add(TChart& chart)
{
    return seriestest::AddSeriesTo<S>(chart);
}

TEST(SpecialSeriesPictures, RenkoFlatAndIn3D)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool view3D : {false, true}) {
        TChart chart;
        specialtest::PreparePictureChart(chart, view3D);
        auto* renko = Add<TRenkoSeries>(chart);
        for (double p : kPrices) renko->AddPointY(p);
        renko->SetUpSwingColor(0x40C040);
        renko->SetDownSwingColor(0x4040D0);
        specialtest::ExpectChartPicture(chart, view3D ? "renko-3d" : "renko-flat");
    }
}

TEST(SpecialSeriesPictures, KagiWithBuyAndSellSymbols)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    specialtest::PreparePictureChart(chart, false);
    auto* kagi = Add<TKagiSeries>(chart);
    // Turns after a run past the last turning level change the pen: a sell at 23, a buy at 21.
    for (double p : {20.0, 25.0, 22.0, 19.0, 23.0, 26.0, 21.0, 18.0, 22.0, 24.0}) kagi->AddPointY(p);
    kagi->SetAbsoluteReversal(true);
    kagi->SetReversalAmount(1);
    kagi->BuySymbol()->SetBothSizes(5);
    kagi->SellSymbol()->SetBothSizes(5);
    ASSERT_EQ(kagi->Lines().Symbols, (std::vector<TKagiSymbol>{{3, 23, false}, {4, 21, true}}));
    specialtest::ExpectChartPicture(chart, "kagi-symbols");
}

TEST(SpecialSeriesPictures, VolumePipeWithItsGradientFlatAndIn3D)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool view3D : {false, true}) {
        TChart chart;
        specialtest::PreparePictureChart(chart, view3D);
        auto* pipe = Add<TVolumePipeSeries>(chart);
        const char* labels[] = {"Cars", "Phones", "Tables", "Monitors", "Lamps"};
        const double values[] = {420, 260, 180, 90, 50};
        for (int i = 0; i < 5; ++i) pipe->AddPointY(values[i], labels[i]);
        specialtest::ExpectChartPicture(chart, view3D ? "volumepipe-3d" : "volumepipe-flat");
    }
}

TEST(SpecialSeriesPictures, DeltaPointsWithSmiles)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    specialtest::PreparePictureChart(chart, false);
    auto* deltas = Add<TDeltaPointSeries>(chart);
    for (double p : {5.0, 6.0, 6.0, 4.0, 7.0, 7.0, 3.0, 8.0}) deltas->AddPointY(p);
    specialtest::ExpectChartPicture(chart, "delta-smiles");
}

TEST(SpecialSeriesPictures, ImagePointsDrawThePictureThroughItsFiltersAndKeyColour)
{
    seriesexttest::StartSeriesExtModules();
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    // Left half red, right half blue, a white bottom row whose colour is the see-through key.
    QImage picture(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) picture.setPixel(x, y, y == 15 ? white : x < 8 ? red : blue);
    TChart chart;
    specialtest::PreparePictureChart(chart, false);
    chart.SetColor(0x00FF00);  // a green back wall and panel to see through to
    chart.BackWall()->Brush().SetColor(0x00FF00);
    auto* images = Add<TImagePointSeries>(chart);
    images->AddPointXY(1, 1);
    images->AddPointXY(2, 2);
    images->ImagePoint()->SetGraphic(&picture);
    images->ImagePoint()->GetFilters()->AddFilter(TReverseFilter::StaticClass());
    const std::unique_ptr<QImage> shown = chart.CreatePanelBitmap();
    ASSERT_TRUE(shown);
    const int x = images->GetPointScreenX(0), y = images->GetPointScreenY(0);
    // Mirrored: blue on the left now.
    EXPECT_EQ(shown->pixel(x - 6, y - 4) & 0xFFFFFF, blue & 0xFFFFFF);
    EXPECT_EQ(shown->pixel(x + 5, y - 4) & 0xFFFFFF, red & 0xFFFFFF);
    // The white row is see-through: the wall shows.
    EXPECT_NE(shown->pixel(x - 6, y + 7) & 0xFFFFFF, white & 0xFFFFFF);
    images->SetImageTransparent(false);
    const std::unique_ptr<QImage> opaque = chart.CreatePanelBitmap();
    EXPECT_EQ(opaque->pixel(x - 6, y + 7) & 0xFFFFFF, white & 0xFFFFFF);
}

}  // namespace
