// Chart files with polar, radar, polar bar and Smith series: saved, loaded and saved again they
// give the same bytes in binary and text form, with the settings and points they held; and the
// four series drawn on the real canvas, compared with pictures a person has looked at (rerun
// with QB_UPDATE_PICTURES set to write them anew after a deliberate change).
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvSmith.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Checks that four round series survive a save and load unchanged, and that each draws as its
// stored picture. BuildPolarChart fills one chart with a polar, a radar, a polar bar and a Smith
// series, moving many settings off their defaults. The round trip test saves that chart, loads the
// bytes into an empty one, saves again to compare, then reads the loaded settings back through
// casts to the concrete types. A further test looks at the text form of series left almost
// untouched. The picture tests build their own charts and share nothing but the helpers, so a
// change to the builder affects only the round trip.
void BuildPolarChart(TChart& chart)
{
    auto* polar = seriesexttest::AddNamedSeriesTo<TPolarSeries>(chart, "Polar1");
    polar->AddAngleRadius(10, 5, "a");
    polar->AddAngleRadius(200, 7.5);
    polar->AddAngleRadius(95, 2, "", 0x00FF00);
    polar->AddNullPoint();
    polar->SetCloseCircle(false);
    polar->SetDrawStyle(dsCurve);
    polar->SetTreatNulls(tnSkip);
    polar->SetCircleLabels(true);
    polar->SetCircleLabelsRotated(true);
    polar->SetLabelsMargin(7);
    polar->SetClockWiseLabels(true);
    polar->CirclePen().SetWidth(3);
    polar->CirclePen().SetColor(0x0000C0);
    polar->SetCircleBackColor(0xE0FFFF);
    polar->SetRotationAngle(45);
    polar->Brush().SetStyle(bsSolid);
    polar->SetPointerBehind(true);
    auto* radar = seriesexttest::AddNamedSeriesTo<TRadarSeries>(chart, "Radar1");
    for (int i = 0; i < 4; ++i) radar->AddPointY(10 + i, "L" + std::to_string(i));
    radar->SetDrawStyle(dsAll);
    radar->SetCircleBackColor(0xFFE0E0);
    radar->SetColorEachLine(false);
    auto* bars = seriesexttest::AddNamedSeriesTo<TPolarBarSeries>(chart, "Bars1");
    bars->AddAngleRadius(30, 4);
    bars->AddAngleRadius(60, 6);
    bars->SetTreatNulls(tnIgnore);
    auto* smith = seriesexttest::AddNamedSeriesTo<TSmithSeries>(chart, "Smith1");
    smith->AddRX(0.5, 0.5);
    smith->AddRX(1, -2, "z");
    smith->SetImagSymbol("j");
    smith->CirclePen().SetWidth(2);
    smith->SetTreatNulls(tnSkip);
}

TEST(PolarChartFiles, SaveLoadSaveGivesTheSameBytes)
{
    seriesexttest::StartSeriesExtModules();
    // The binary form goes first, then the text form. Each pass builds its own pair of charts, so
    // nothing carries over from one form to the other.
    for (const bool text : {false, true}) {
        TChart chart;
        BuildPolarChart(chart);
        const std::string first = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream in(first);
        LoadChartFromStream(loaded, in);
        // Stops here if a series is missing, because the casts below fetch the series by index 0
        // to 3, in the order the builder added them.
        ASSERT_EQ(loaded.CountSeries(), 4) << text;
        // This comparison comes before the single checks, so a setting without a check of its own
        // still fails here if loading drops it and the second save differs. The file is printed
        // only in text form, where it can be read.
        EXPECT_EQ(toolstest::Saved(loaded, text), first) << (text ? "text" : "binary") << "\n" << (text ? first : "");

        // The cast also proves that loading made the right class. The null check after it must
        // stop the test, since the following lines use the pointer.
        auto* polar = dynamic_cast<TPolarSeries*>(loaded.GetSeries(0));
        ASSERT_NE(polar, nullptr);
        ASSERT_EQ(polar->PointCount(), 4);
        // Clockwise turned the stored angles when it was switched on; loading keeps them.
        EXPECT_EQ(polar->GetAngleValue(0), 350);
        // The builder added 200, and 360 - 200 = 160. A second turn during loading would bring
        // back 200. Index 1 also shows that points stay in the order they were added, as the point
        // after it was added at 95.
        EXPECT_EQ(polar->GetAngleValue(1), 160);
        EXPECT_EQ(polar->GetYValue(1), 7.5);
        EXPECT_TRUE(polar->IsNullPoint(3));
        EXPECT_FALSE(polar->CloseCircle());
        EXPECT_EQ(polar->DrawStyle(), dsCurve);
        EXPECT_EQ(polar->TreatNulls(), tnSkip);
        EXPECT_TRUE(polar->CircleLabels());
        EXPECT_TRUE(polar->CircleLabelsRotated());
        EXPECT_TRUE(polar->ClockWiseLabels());
        EXPECT_EQ(polar->LabelsMargin(), 7);
        EXPECT_EQ(polar->CirclePen().Width(), 3);
        EXPECT_EQ(polar->CircleBackColor(), 0xE0FFFF);
        EXPECT_EQ(polar->RotationAngle(), 45);
        EXPECT_TRUE(polar->PointerBehind());
        // A solid brush is the file's default, the clear brush the series' own.
        EXPECT_EQ(polar->Brush().Style(), bsSolid);
        auto* radar = dynamic_cast<TRadarSeries*>(loaded.GetSeries(1));
        ASSERT_NE(radar, nullptr);
        EXPECT_EQ(radar->Labels().GetLabelText(2), "L2");
        EXPECT_EQ(radar->DrawStyle(), dsAll);
        EXPECT_EQ(radar->CircleBackColor(), 0xFFE0E0);
        EXPECT_FALSE(radar->ColorEachLine());
        // The builder never touches the radar's brush, so this value comes from the series itself
        // and must come through the file even though it differs from the file's default.
        EXPECT_EQ(radar->Brush().Style(), bsClear);
        auto* bars = dynamic_cast<TPolarBarSeries*>(loaded.GetSeries(2));
        ASSERT_NE(bars, nullptr);
        // The clockwise turn was set on the polar series alone, so the bars keep the angles they
        // were given.
        EXPECT_EQ(bars->GetAngleValue(1), 60);
        EXPECT_EQ(bars->TreatNulls(), tnIgnore);
        auto* smith = dynamic_cast<TSmithSeries*>(loaded.GetSeries(3));
        ASSERT_NE(smith, nullptr);
        EXPECT_EQ(smith->ImagSymbol(), "j");
        // The second argument of AddRX, the -2 of the second point, is found among the Y values.
        EXPECT_EQ(smith->GetYValue(1), -2);
        EXPECT_EQ(smith->CirclePen().Width(), 2);
        EXPECT_EQ(smith->TreatNulls(), tnSkip);
    }
}

TEST(PolarChartFiles, DefaultsAreNotWritten)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    // One point and a name are all that these series get, so any of the names searched for below
    // would have been written for a value nobody changed.
    seriesexttest::AddNamedSeriesTo<TPolarSeries>(chart, "Polar1")->AddAngleRadius(1, 2);
    seriesexttest::AddNamedSeriesTo<TSmithSeries>(chart, "Smith1")->AddRX(1, 2);
    const std::string text = toolstest::Saved(chart, true);
    // The trailing space in the last entry limits the match to that whole word, so a longer name
    // that merely begins with it is not taken for it.
    for (const char* name : {"CloseCircle", "DrawStyle", "TreatNulls", "ImagSymbol", "PointerBehind", "RadiusValues",
                             "AngleIncrement", "CLabels", "CircleLabels "})
        EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
}

// ---------------------------------------------------------------- pictures

TEST(PolarPictures, FilledPolarWithRotatedLabels)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    roundtest::PreparePicture(chart);
    auto* polar = seriesexttest::AddNamedSeriesTo<TPolarSeries>(chart, "Polar1");
    // Twelve points go once round the circle, from 0 to 330 degrees. The remainder makes the radii
    // jump about while staying between 20 and 79: they begin 20, 57, 34, 71. The outline is
    // therefore uneven, and a turned or mirrored drawing would not match the picture.
    for (int i = 0; i < 12; ++i) polar->AddAngleRadius(i * 30, 20 + (i * 37) % 60);
    polar->Brush().SetStyle(bsSolid);
    polar->SetSeriesColor(0x40A040);
    polar->SetTransparency(30);
    polar->SetCircleLabels(true);
    polar->SetCircleLabelsRotated(true);
    // The same step as between the points, so that the labels fall on the angles where the points
    // lie.
    chart.BottomAxis()->SetIncrement(30);
    roundtest::ExpectPicture(chart, "polar-filled");
}

TEST(PolarPictures, RadarOfTwoSeries)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    roundtest::PreparePicture(chart);
    const char* names[] = {"Speed", "Range", "Cost", "Comfort", "Safety", "Noise"};
    for (int s = 0; s < 2; ++s) {
        auto* radar = seriesexttest::AddNamedSeriesTo<TRadarSeries>(chart, "Radar" + std::to_string(s));
        // Shifting the index by 2 for the second series gives it the first one's values two
        // corners earlier. The first begins 30, 59, 88, 47 and the second 88, 47, 76, 35, so the
        // two outlines cross and both stay visible.
        for (int i = 0; i < 6; ++i) radar->AddPointY(30 + ((i + 2 * s) * 29) % 70, names[i]);
        radar->SetSeriesColor(s == 0 ? 0xC04000 : 0x0040C0);
        radar->Pen().SetWidth(2);
        radar->SetCircleLabels(true);
    }
    // The values lie between 30 and 99, so this fixed range holds them all and keeps the scale of
    // the picture from depending on automatic limits.
    chart.LeftAxis()->SetMinMax(0, 100);
    roundtest::ExpectPicture(chart, "radar-two");
}

TEST(PolarPictures, PolarBar)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    roundtest::PreparePicture(chart);
    auto* bars = seriesexttest::AddNamedSeriesTo<TPolarBarSeries>(chart, "Bars1");
    // 24 bars at 15 degree steps fill the circle once. Their lengths begin 10, 63, 26, 79 and stay
    // between 10 and 99, so neighbours differ clearly.
    for (int i = 0; i < 24; ++i) bars->AddAngleRadius(i * 15, 10 + (i * 53) % 90);
    bars->Pen().SetWidth(4);
    bars->SetSeriesColor(0x2080E0);
    bars->Pointer().SetVisible(false);
    roundtest::ExpectPicture(chart, "polar-bar");
}

TEST(PolarPictures, SmithWithPoints)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    roundtest::PreparePicture(chart);
    auto* smith = seriesexttest::AddNamedSeriesTo<TSmithSeries>(chart, "Smith1");
    // Each pair is handed to AddRX in this order. The second number rises to 1.2, falls through
    // zero between the fourth and fifth pair and ends negative, so the line visits both halves of
    // the chart.
    const double points[][2] = {{0.2, 0.5}, {0.5, 1}, {1, 1.2}, {2, 0.8}, {3, -0.5}, {1, -1}, {0.4, -0.6}};
    for (const auto& p : points) smith->AddRX(p[0], p[1]);
    smith->SetSeriesColor(0x0000C0);
    smith->Pen().SetWidth(2);
    // The two pens get different colours, so swapping them would show in the picture.
    smith->CCirclePen()->SetColor(0xA0A0A0);
    smith->RCirclePen()->SetColor(0xC08080);
    roundtest::ExpectPicture(chart, "smith");
}

}  // namespace
