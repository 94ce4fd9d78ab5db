// The brick, line, pipe, point, join, image, delta and 3D bar series in the gallery and in chart
// files: captions, pages and sub-styles, sample values under a fixed seed, and a chart holding
// each of them with settings off their defaults saved, loaded and saved again byte for byte. The
// fuzz target of these series starts from that chart's files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/Bar3D.h"
#include "chart/series-ext/DuvKagiSeries.h"
#include "chart/series-ext/DuvRenkoSeries.h"
#include "chart/series-ext/DuvVolumePipe.h"
#include "chart/series-ext/ImaPoint.h"
#include "chart/series-ext/MyPoint.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Random.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Checks how these series appear in the gallery list, then sends a chart built by
// BuildSpecialSeriesChart through saving and loading and compares the bytes. Every test calls
// StartSeriesExtModules before it looks up or creates a series. The builder adds its series in a
// fixed order, and the file tests fetch them back by index, 0 for Renko to 7 for the 3D bars, so
// the builder and those indexes must change together. Stored seed files are compared with fresh
// saves, so a change in what is saved shows up there too.
TEST(SpecialSeriesGallery, EntriesWithCaptionAndPage)
{
    seriesexttest::StartSeriesExtModules();
    const struct {
        const TClassInfo* Class;
        const char* Caption;
        const char* Page;
    } cases[] = {
        {&TRenkoSeries::StaticClass(), "Renko", "Financial"},
        {&TKagiSeries::StaticClass(), "Kagi", "Financial"},
        {&TVolumePipeSeries::StaticClass(), "VolumePipe", "Stats"},
        {&TMyPointSeries::StaticClass(), "Line Point", "Other"},
        {&TBarJoinSeries::StaticClass(), "Bar Join", "Other"},
        {&TImagePointSeries::StaticClass(), "ImagePoint", "Other"},
        {&TDeltaPointSeries::StaticClass(), "DeltaPoint", "Other"},
        {&TBar3DSeries::StaticClass(), "Bar 3D", "Other"},
    };
    for (const auto& c : cases) {
        // The lookup goes by the class's static type record, so no series has to be created. The
        // assertion stops the test on a class missing from the list, before the pointer is used
        // below.
        const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(c.Class, 0);
        ASSERT_NE(type, nullptr) << c.Caption;
        EXPECT_EQ(*type->Description, c.Caption);
        EXPECT_EQ(*type->GalleryPage, c.Page);
        EXPECT_EQ(type->NumGallerySeries, 1) << c.Caption;
    }
}

TEST(SpecialSeriesGallery, SubStylesAndLooks)
{
    seriesexttest::StartSeriesExtModules();
    seriestest::TTestChart chart;
    // The series hands its style names to a callback one at a time; this gathers them into a
    // vector, in the order given, so they can be compared or searched.
    auto styles = [](TChartSeries& series) {
        std::vector<std::string> names;
        series.ListSubGalleryStyles([&](const std::string& s) { names.push_back(s); });
        return names;
    };
    auto* renko = seriestest::AddSeriesTo<TRenkoSeries>(chart);
    auto* kagi = seriestest::AddSeriesTo<TKagiSeries>(chart);
    auto* pipe = seriestest::AddSeriesTo<TVolumePipeSeries>(chart);
    // The list type is spelled out because the three pointers have different types and none could
    // be deduced from them.
    for (TChartSeries* series : std::initializer_list<TChartSeries*>{renko, kagi, pipe})
        EXPECT_EQ(styles(*series), std::vector<std::string>{"Normal"}) << series->ClassName();
    auto* bars = seriestest::AddSeriesTo<TBar3DSeries>(chart);
    auto* joined = seriestest::AddSeriesTo<TBarJoinSeries>(chart);
    const std::vector<std::string> bar3D = styles(*bars), join = styles(*joined);
    // "Stack" must be absent for the 3D bars and present for the joined bars, so the two bar
    // classes are held to opposite answers.
    EXPECT_EQ(std::find(bar3D.begin(), bar3D.end(), "Stack"), bar3D.end());
    EXPECT_NE(std::find(join.begin(), join.end(), "Stack"), join.end());
    // The gallery look fills an empty series with its own number of points: 5 for Renko and 16 for
    // Kagi, not the default sample counts of 8 and 10 checked in the next test.
    renko->SetGalleryLook();
    EXPECT_EQ(renko->PointCount(), 5);
    kagi->SetGalleryLook();
    EXPECT_EQ(kagi->PointCount(), 16);
    auto* images = seriestest::AddSeriesTo<TImagePointSeries>(chart);
    images->SetGalleryLook();
    // The flag is read from the chart, since the view options belong to it and not to the image
    // series.
    EXPECT_TRUE(chart.View3DOptions().Orthogonal());
}

TEST(SpecialSeriesGallery, SampleValuesUnderAFixedSeed)
{
    seriesexttest::StartSeriesExtModules();
    seriestest::TTestChart chart;
    auto* renko = seriestest::AddSeriesTo<TRenkoSeries>(chart);
    // The seed is set right before the fill; any random number drawn in between would shift the
    // values.
    SetRandSeed(3);
    renko->FillSampleValues(8);
    ASSERT_EQ(renko->PointCount(), 8);
    // With n = 8 the factor is 10: a random number of 0 gives exactly 10, and one just under 1
    // gives just under 20. Hence the lower bound is included and the upper one is not.
    for (int i = 0; i < 8; ++i) {
        // (a number in [0, 1) + 1) x (n + 2)
        EXPECT_GE(renko->YValues()->GetValueAt(i), 10) << i;
        EXPECT_LT(renko->YValues()->GetValueAt(i), 20) << i;
    }
    // The values are copied out before the second fill, which works on the same series; comparing
    // through the pointer would set the new values against themselves.
    std::vector<double> first(renko->YValues()->Values(), renko->YValues()->Values() + 8);
    SetRandSeed(3);
    renko->FillSampleValues(8);
    EXPECT_EQ(std::vector<double>(renko->YValues()->Values(), renko->YValues()->Values() + 8), first);
    EXPECT_EQ(renko->DefaultSampleCount(), 8);
    EXPECT_EQ(seriestest::AddSeriesTo<TKagiSeries>(chart)->DefaultSampleCount(), 10);
}

// One chart with each class, every setting the issue names off its default.
void BuildSpecialSeriesChart(TChart& chart)
{
    // Names the series and puts it in the chart, in that order. The calls below decide the series
    // indexes, so a new class belongs at the end. The result is the base type, which is why each
    // call casts it back.
    auto add = [&](TChartSeries* series, const char* name) {
        series->SetName(name);
        series->SetParentChart(&chart);
        return series;
    };
    auto* renko = static_cast<TRenkoSeries*>(add(new TRenkoSeries(&chart), "Renko1"));
    for (double v : {10.0, 12.5, 9.0, 14.0}) renko->AddPointY(v);
    renko->SetBoxSize(0.5);
    renko->SetUpSwingColor(0x00FF00);
    renko->SetDraw3D(false);
    renko->SetTransparency(30);
    auto* kagi = static_cast<TKagiSeries*>(add(new TKagiSeries(&chart), "Kagi1"));
    // The line runs from 10 to 20, down to 15, up to 18 and down to 12. Each move is at least the
    // reversal amount of 2 set below, so each starts a new run: four in all.
    for (double v : {10.0, 20.0, 15.0, 18.0, 12.0}) kagi->AddPointY(v);
    kagi->SetAbsoluteReversal(true);
    kagi->SetReversalAmount(2);
    kagi->UpSwing()->SetWidth(5);
    kagi->DownSwing()->SetColor(0x800080);
    kagi->BuySymbol()->SetStyle(psCircle);
    kagi->SellSymbol()->SetVisible(false);
    auto* pipe = static_cast<TVolumePipeSeries*>(add(new TVolumePipeSeries(&chart), "Pipe1"));
    for (double v : {3.0, 5.0, 8.0}) pipe->AddPointY(v);
    pipe->SetConePercent(60);
    pipe->LinesPen()->SetColor(0x0080FF);
    pipe->LinesPen()->SetWidth(2);
    auto* points = static_cast<TMyPointSeries*>(add(new TMyPointSeries(&chart), "Points1"));
    points->AddPointXY(1, 2);
    points->LinesPen()->SetStyle(psDot);
    auto* joined = static_cast<TBarJoinSeries*>(add(new TBarJoinSeries(&chart), "Join1"));
    for (double v : {4.0, 6.0}) joined->AddBar(v);
    joined->JoinPen()->SetWidth(3);
    auto* images = static_cast<TImagePointSeries*>(add(new TImagePointSeries(&chart), "Images1"));
    images->AddPointXY(1, 1);
    images->SetImageTransparent(false);
    auto* deltas = static_cast<TDeltaPointSeries*>(add(new TDeltaPointSeries(&chart), "Deltas1"));
    for (double v : {1.0, 2.0, 2.0}) deltas->AddPointY(v);
    deltas->SetImageStyle(disHands);
    auto* bars = static_cast<TBar3DSeries*>(add(new TBar3DSeries(&chart), "Bars1"));
    bars->AddBar3D(0, 12, 5);
    // The third argument ends up in OffsetValues: the load test expects -2 there at index 1.
    bars->AddBar3D(1, 7, -2);
    bars->OffsetValues()->SetDateTime(true);
}

// Equal bytes alone would miss a setting that both saves leave out, so the settings are also read
// back from the loaded chart one by one.
TEST(SpecialSeriesFiles, SaveLoadSaveGivesTheSameBytes)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool text : {false, true}) {
        TChart chart;
        BuildSpecialSeriesChart(chart);
        const std::string first = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream in(first);
        // The same call loads both forms; it is not told which one the stream holds.
        LoadChartFromStream(loaded, in);
        // This must hold before the series are fetched by index below.
        ASSERT_EQ(loaded.CountSeries(), 8) << text;
        EXPECT_EQ(toolstest::Saved(loaded, text), first) << (text ? "text" : "binary");

        // The dynamic cast also checks that the file brought back the right class at this index.
        auto* renko = dynamic_cast<TRenkoSeries*>(loaded.GetSeries(0));
        ASSERT_NE(renko, nullptr);
        EXPECT_EQ(renko->BoxSize(), 0.5);
        EXPECT_EQ(renko->UpSwingColor(), 0x00FF00);
        EXPECT_FALSE(renko->Draw3D());
        EXPECT_EQ(renko->Transparency(), 30);
        auto* kagi = dynamic_cast<TKagiSeries*>(loaded.GetSeries(1));
        ASSERT_NE(kagi, nullptr);
        EXPECT_TRUE(kagi->AbsoluteReversal());
        EXPECT_EQ(kagi->ReversalAmount(), 2);
        EXPECT_EQ(kagi->UpSwing()->Width(), 5);
        EXPECT_EQ(kagi->DownSwing()->Color(), 0x800080);
        EXPECT_EQ(kagi->BuySymbol()->Style(), psCircle);
        EXPECT_FALSE(kagi->SellSymbol()->Visible());
        // Runs are numbered from 0, so the four runs of the five points end at 3, where counting
        // points would give 4.
        EXPECT_EQ(kagi->MaxXValue(), 3);
        auto* pipe = dynamic_cast<TVolumePipeSeries*>(loaded.GetSeries(2));
        ASSERT_NE(pipe, nullptr);
        EXPECT_EQ(pipe->ConePercent(), 60);
        EXPECT_EQ(pipe->LinesPen()->Width(), 2);
        auto* points = dynamic_cast<TMyPointSeries*>(loaded.GetSeries(3));
        ASSERT_NE(points, nullptr);
        EXPECT_EQ(points->LinesPen()->Style(), psDot);
        auto* joined = dynamic_cast<TBarJoinSeries*>(loaded.GetSeries(4));
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(joined->JoinPen()->Width(), 3);
        auto* images = dynamic_cast<TImagePointSeries*>(loaded.GetSeries(5));
        ASSERT_NE(images, nullptr);
        EXPECT_FALSE(images->ImageTransparent());
        // The builder sets no picture on this series, yet one must be there after loading; the
        // same goes for the delta series' equal image below.
        EXPECT_TRUE(images->ImagePoint()->HasGraphic());
        auto* deltas = dynamic_cast<TDeltaPointSeries*>(loaded.GetSeries(6));
        ASSERT_NE(deltas, nullptr);
        EXPECT_EQ(deltas->ImageStyle(), disHands);
        EXPECT_TRUE(deltas->EqualImage()->HasGraphic());
        auto* bars = dynamic_cast<TBar3DSeries*>(loaded.GetSeries(7));
        ASSERT_NE(bars, nullptr);
        EXPECT_EQ(bars->OffsetValues()->GetValueAt(1), -2);
        EXPECT_TRUE(bars->OffsetValues()->DateTime());
    }
}

// Both series keep their defaults here, so the text shows which properties are written even when
// unchanged. Text form is used because property names can be searched for in it.
TEST(SpecialSeriesFiles, BoxSizeAlwaysWrittenAndBlackDownSwingLeftOut)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    auto* renko = new TRenkoSeries(&chart);
    renko->SetName("Renko1");
    renko->SetParentChart(&chart);
    auto* kagi = new TKagiSeries(&chart);
    kagi->SetName("Kagi1");
    kagi->SetParentChart(&chart);
    const std::string text = toolstest::Saved(chart, true);
    EXPECT_NE(text.find("BoxSize = 1"), std::string::npos) << text;
    EXPECT_NE(text.find("ReversalAmount = 0.03"), std::string::npos) << text;
    EXPECT_EQ(text.find("DownSwingColor"), std::string::npos) << text;
    // A box size that makes no bricks is kept too.
    renko->SetBoxSize(-2);
    TChart loaded;
    TMemoryStream in(toolstest::Saved(chart));
    LoadChartFromStream(loaded, in);
    EXPECT_EQ(dynamic_cast<TRenkoSeries*>(loaded.GetSeries(0))->BoxSize(), -2);
}

// The fuzz target's seeds: the chart above, and the same with hostile settings and a broken
// picture (binary form); QB_UPDATE_SEEDS in the environment writes them anew first.
TEST(SpecialSeriesFiles, FuzzSeedsHoldTheCharts)
{
    seriesexttest::StartSeriesExtModules();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // std::function lets lambdas with and without a captured value share one table. The casts
    // inside are unchecked, so the indexes 0, 1 and 2 must stay Renko, Kagi and pipe in
    // BuildSpecialSeriesChart.
    const struct {
        const char* Name;
        std::function<void(TChart&)> Change;
    } variants[] = {
        {"all-classes", [](TChart&) {}},
        {"box-zero", [](TChart& c) { static_cast<TRenkoSeries*>(c.GetSeries(0))->SetBoxSize(0); }},
        {"box-negative", [](TChart& c) { static_cast<TRenkoSeries*>(c.GetSeries(0))->SetBoxSize(-1); }},
        {"box-nan", [nan](TChart& c) { static_cast<TRenkoSeries*>(c.GetSeries(0))->SetBoxSize(nan); }},
        {"box-tiny", [](TChart& c) { static_cast<TRenkoSeries*>(c.GetSeries(0))->SetBoxSize(1e-300); }},
        {"reversal-nan", [nan](TChart& c) { static_cast<TKagiSeries*>(c.GetSeries(1))->SetReversalAmount(nan); }},
        {"cone-negative", [](TChart& c) { static_cast<TVolumePipeSeries*>(c.GetSeries(2))->SetConePercent(-5); }},
        {"cone-huge",
         [](TChart& c) { static_cast<TVolumePipeSeries*>(c.GetSeries(2))->SetConePercent(2147483647); }},
    };
    const std::string folder = std::string(QB_TEST_DATA) + "/fuzz/fuzz_SpecialSeries1/";
    for (const auto& v : variants) {
        // Each variant gets a newly built chart, so one change does not carry over into the next
        // seed.
        TChart chart;
        BuildSpecialSeriesChart(chart);
        v.Change(chart);
        const std::string binary = toolstest::Saved(chart);
        // Being set is enough, even to an empty value. In such a run the comparison below reads
        // back what was just written; in a normal run it fails when the saved form no longer
        // matches the stored seed.
        if (std::getenv("QB_UPDATE_SEEDS")) qbtest::WriteFileBytes(folder + v.Name + ".bin", binary);
        EXPECT_EQ(qbtest::ReadFileBytes(folder + v.Name + ".bin"), binary) << v.Name;
    }
    TChart chart;
    BuildSpecialSeriesChart(chart);
    const std::string text = toolstest::Saved(chart, true);
    // A picture whose bytes break off inside its header, and one with its pixels overwritten.
    std::string broken = toolstest::Saved(chart);
    // "BM" is the signature that opens a Windows bitmap, so this finds the first picture in the
    // file. The assertion matters because adding 2 to npos wraps round to 1, and the replacement
    // would hit the start of the file instead.
    const std::size_t bitmap = broken.find("BM6");
    ASSERT_NE(bitmap, std::string::npos);
    // The signature stays, and the other 12 bytes of the 14-byte bitmap file header become 0xFF.
    // Twelve bytes replace twelve, so the length and everything after them stay as they were.
    broken.replace(bitmap + 2, 12, std::string(12, '\xFF'));
    if (std::getenv("QB_UPDATE_SEEDS")) {
        qbtest::WriteFileBytes(folder + "all-classes.txt", text);
        qbtest::WriteFileBytes(folder + "picture-broken.bin", broken);
    }
    EXPECT_EQ(qbtest::ReadFileBytes(folder + "all-classes.txt"), text);
    EXPECT_EQ(qbtest::ReadFileBytes(folder + "picture-broken.bin"), broken);
}

}  // namespace
