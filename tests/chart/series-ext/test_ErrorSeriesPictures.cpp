// Error bars, a high-low band, 3D point clouds and bubbles and error points on the aliased
// canvas, compared with pictures a person has looked at. Rerun with QB_UPDATE_PICTURES set to
// write the pictures anew after a deliberate change, and look at them before committing.
#include <gtest/gtest.h>

#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series-ext/DuvErrorPoint.h"
#include "chart/series-ext/DuvHighLowLine.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"

namespace {

// The modules start before any series is made, and SetView3D comes last, so the caller's choice
// stands whatever the shared preparation has set.
void PrepareErrorPicture(TChart& chart, bool view3D)
{
    seriesexttest::StartSeriesExtModules();
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    roundtest::PreparePicture(chart);
    chart.SetView3D(view3D);
}

TEST(ErrorSeriesPictures, ErrorBarsOverBars)
{
    TChart chart;
    PrepareErrorPicture(chart, false);
    // The chart is given as owner and SetParentChart puts the series into it; the test deletes no
    // series itself.
    auto* bars = new TErrorBarSeries(&chart);
    bars->SetParentChart(&chart);
    bars->ErrorPen()->SetWidth(2);
    auto* errors = new TErrorSeries(&chart);
    errors->SetParentChart(&chart);
    // The whiskers of an error series take its colour; its pen colour follows.
    errors->SetSeriesColor(clRed);
    // One value is negative, so a bar and its whisker also fall below zero. The error series gets
    // half of each value (20, 32.5, -10, 40, 27.5), which puts its whiskers midway along the bars,
    // away from the bars' own errors.
    const double values[] = {40, 65, -20, 80, 55};
    for (int i = 0; i < 5; ++i) {
        bars->AddXYError(i, values[i], 8 + i);
        errors->AddXYError(i, values[i] / 2, 5);
    }
    roundtest::ExpectPicture(chart, "ErrorBarsOverBars");
}

TEST(ErrorSeriesPictures, FilledHighLowBand)
{
    TChart chart;
    PrepareErrorPicture(chart, false);
    auto* band = new THighLowSeries(&chart);
    band->SetParentChart(&chart);
    band->HighBrush()->SetStyle(bsSolid);
    band->HighBrush()->SetColor(0x80C080);
    band->LowBrush()->SetStyle(bsSolid);
    band->LowBrush()->SetColor(0x8080E0);
    band->HighPen()->SetColor(0x006000);
    band->LowPen()->SetColor(0x000080);
    // The lines meet at point 2 (31 and 31), the low runs above the high at points 3 and 4 (30
    // over 28, 27 over 26) and is below it again from point 5, so the picture covers a touch and a
    // crossing.
    const double highs[] = {30, 34, 31, 28, 26, 30, 35, 33};
    const double lows[] = {22, 25, 31, 30, 27, 24, 26, 28};
    for (int i = 0; i < 8; ++i) band->AddHighLowPoint(i, highs[i], lows[i], {}, i == 5 ? clNone : clDefault);
    roundtest::ExpectPicture(chart, "FilledHighLowBand");
}

TEST(ErrorSeriesPictures, PointCloudWithBaseLines)
{
    TChart chart;
    PrepareErrorPicture(chart, true);
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetRotation(330);
    chart.View3DOptions().SetElevation(345);
    // Small enough that the turned cloud stays inside the picture.
    chart.View3DOptions().SetZoom(75);
    auto* cloud = new TPoint3DSeries(&chart);
    cloud->SetParentChart(&chart);
    cloud->BaseLine()->SetVisible(true);
    cloud->SetSeriesColor(0x0080FF);
    // The remainders scatter the points yet repeat in each run, as a picture comparison needs: y
    // goes 10, 47, 34, 21 and so on, and z takes each depth from 0 to 9 once.
    for (int i = 0; i < 10; ++i) cloud->AddXYZ(i, 10 + (i * 37) % 50, (i * 53) % 10);
    roundtest::ExpectPicture(chart, "PointCloudWithBaseLines");
}

TEST(ErrorSeriesPictures, BubblesWithGradients)
{
    TChart chart;
    PrepareErrorPicture(chart, true);
    auto* bubbles = new TBubble3DSeries(&chart);
    bubbles->SetParentChart(&chart);
    bubbles->Pointer().GetGradient()->SetVisible(true);
    // Radii grow from 4 to 11.5 while z cycles through 0, 1 and 2, so bubbles of different sizes
    // share a depth.
    for (int i = 0; i < 6; ++i) bubbles->AddXYZRadius(i, 20 + (i * 29) % 60, i % 3, 4 + i * 1.5);
    roundtest::ExpectPicture(chart, "BubblesWithGradients");
}

TEST(ErrorSeriesPictures, ErrorPointsInARotatedView)
{
    TChart chart;
    PrepareErrorPicture(chart, true);
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetRotation(335);
    chart.View3DOptions().SetElevation(345);
    auto* points = new TErrorPoint3DSeries(&chart);
    points->SetParentChart(&chart);
    points->Errors()->Format()->Left()->SetColor(clRed);
    points->Errors()->Format()->Right()->SetColor(clBlue);
    points->Errors()->Format()->Top()->SetColor(0x008000);
    points->Errors()->Format()->Front()->SetColor(0x800080);
    for (int i = 0; i < 5; ++i) {
        points->AddXYZ(i * 2, 10 + i * 7, i);
        // Each of the six parts gets its own length, from 1 for part 0 to 2.5 for part 5, so two
        // swapped sides would change the picture.
        for (int part = 0; part < 6; ++part) points->Errors()->ListOf(part)->SetValueAt(i, 1 + 0.3 * part);
    }
    roundtest::ExpectPicture(chart, "ErrorPointsInARotatedView");
}

}  // namespace
