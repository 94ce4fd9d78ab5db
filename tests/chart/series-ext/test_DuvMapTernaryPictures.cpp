// Pictures of the map and ternary series for a person to look at, and to catch drawing changes.
#include <gtest/gtest.h>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvMapSeries.h"
#include "chart/series-ext/DuvTernary.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"

namespace {

// The twelve sample outlines with fixed values, so the colours do not depend on the random draw.
TMapSeries* SampleMap(TChart& chart)
{
    auto* map = seriesexttest::AddNamedSeriesTo<TMapSeries>(chart, "Map1");
    map->FillSampleValues(12);
    // Relies on FillSampleValues(12) having made shapes 0 to 11. Dividing by 11.0 spreads the
    // values evenly from exactly 0 to exactly 1: shape 0 gets 0, shape 11 gets 1. An integer 11
    // would give 0 for every shape but the last.
    for (int i = 0; i < 12; ++i) map->Shape(i)->SetZ(i / 11.0);
    return map;
}

TEST(MapPictures, FlatWithMarks)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    roundtest::PreparePicture(chart);
    TMapSeries* map = SampleMap(chart);
    map->Marks().SetVisible(true);
    roundtest::ExpectPicture(chart, "map-flat-marks");
}

TEST(MapPictures, ThreeDimensionalView)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    roundtest::PreparePicture(chart);
    SampleMap(chart);
    // The pointer from SampleMap is dropped because from here only view settings of the whole
    // chart change. The map keeps its default render mode, unlike in the sphere test.
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetElevation(330);
    chart.View3DOptions().SetRotation(340);
    roundtest::ExpectPicture(chart, "map-3d");
}

TEST(MapPictures, WrappedOnTheSphere)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    roundtest::PreparePicture(chart);
    auto* map = seriesexttest::AddNamedSeriesTo<TMapSeries>(chart, "Map1");
    // Bands of longitude, each a shape on the sphere.
    for (int band = 0; band < 12; ++band) {
        TDuvPolygon* shape = map->Shapes()->AddPolygon();
        // Each outline goes up one edge and back down the other, so its 14 points form a strip
        // that doesn't cross itself. Band 0 climbs x = 0 from y = -60 to 60, then returns along x
        // = 30; band 11 ends at x = 360.
        for (int k = 0; k <= 6; ++k) shape->AddXY(band * 30, -60 + k * 20);
        for (int k = 6; k >= 0; --k) shape->AddXY(band * 30 + 30, -60 + k * 20);
        shape->SetZ(band / 11.0);
    }
    map->SetRenderMode(rm3D);
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    roundtest::ExpectPicture(chart, "map-sphere");
}

TEST(TernaryPictures, GridLabelsTitlesAndBubbles)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    roundtest::PreparePicture(chart);
    auto* ternary = seriesexttest::AddNamedSeriesTo<TTernarySeries>(chart, "Ternary1");
    // The first three numbers of each row add up to 100, as in 33 + 33 + 34. Keep that when
    // changing or adding points.
    const double points[][5] = {{20, 30, 50, 8, 1}, {60, 20, 20, 12, 4}, {10, 70, 20, 6, 7}, {33, 33, 34, 10, 10},
                                {5, 15, 80, 14, 2}, {45, 45, 10, 5, 8}};
    for (const auto& p : points) ternary->AddTernary(p[0], p[1], p[2], p[3], p[4]);
    ternary->SetTernaryStyle(tsBubble);
    ternary->SetColorEachPoint(false);
    chart.BottomAxis()->SetIncrement(20);
    chart.BottomAxis()->GetTitle()->SetCaption("Sand");
    chart.LeftAxis()->GetTitle()->SetCaption("Silt");
    chart.RightAxis()->GetTitle()->SetCaption("Clay");
    roundtest::ExpectPicture(chart, "ternary");
}

}  // namespace
