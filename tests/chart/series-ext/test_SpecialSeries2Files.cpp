// The box plots, funnel, Bezier, donut and pyramid in the gallery and in chart files: captions
// and pages, and a chart holding each with settings off their defaults saved, loaded and saved
// again byte for byte. The fuzz target of these series starts from that chart's files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvBezie.h"
#include "chart/series-ext/DuvBoxPlot.h"
#include "chart/series-ext/DuvDonut.h"
#include "chart/series-ext/DuvFunnel.h"
#include "chart/series-ext/DuvPyramid.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Each row is looked up by its class info and compared field by field. A row passes only if the
// class has been registered under exactly this caption and page, so renaming a caption or moving a
// series to another page has to be repeated here.
TEST(SpecialSeries2Gallery, EntriesWithCaptionAndPage)
{
    seriesexttest::StartSeriesExtModules();
    const struct {
        const TClassInfo* Class;
        // The carriage return in the horizontal box's caption is part of the expected text.
        const char* Caption;
        const char* Page;
        int Series;
    } cases[] = {
        {&TBoxSeries::StaticClass(), "BoxPlot", "Stats", 2},
        {&THorizBoxSeries::StaticClass(), "Horizontal\rBoxPlot", "Stats", 2},
        {&TFunnelSeries::StaticClass(), "Funnel", "Stats", 1},
        {&TBezierSeries::StaticClass(), "Bezier", "Extended", 1},
        {&TDonutSeries::StaticClass(), "Donut", "Extended", 1},
        {&TPyramidSeries::StaticClass(), "Pyramid", "Extended", 2},
    };
    for (const auto& c : cases) {
        const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(c.Class, 0);
        // The lines below read through the pointer, so a missing entry has to end the test here;
        // later rows are then not checked.
        ASSERT_NE(type, nullptr) << c.Caption;
        EXPECT_EQ(*type->Description, c.Caption);
        EXPECT_EQ(*type->GalleryPage, c.Page);
        EXPECT_EQ(type->NumGallerySeries, c.Series) << c.Caption;
    }
}

// One chart with each class, settings off their defaults.
void BuildSpecialSeries2Chart(TChart& chart)
{
    // The order of the calls to this helper fixes the series indices, 0 for Box1 up to 5 for
    // Pyramid1. The tests below fetch series by those numbers, and the seed variants cast them
    // without a check, so a new series belongs at the end.
    auto add = [&](TChartSeries* series, const char* name) {
        series->SetName(name);
        series->SetParentChart(&chart);
        return series;
    };
    auto* box = static_cast<TBoxSeries*>(add(new TBoxSeries(&chart), "Box1"));
    for (double v : {4.0, 1.0, 9.0, 3.0, 30.0}) box->AddPointY(v);
    box->SetPosition(2);
    box->SetWhiskerLength(1.2);
    box->MedianPen()->SetColor(0x0000FF);
    box->WhiskerPen()->SetWidth(2);
    box->ExtrOut()->SetStyle(psDiamond);
    box->MildOut()->SetHorizSize(6);
    auto* custom = static_cast<THorizBoxSeries*>(add(new THorizBoxSeries(&chart), "Box2"));
    for (double v : {2.0, 5.0}) custom->AddPointY(v);
    // The nine figures typed below all differ and run in order from the outer fence at -1 to the
    // one at 8. If loading swapped two of them, the second save would no longer match the first.
    custom->SetUseCustomValues(true);
    custom->SetMedian(3.5);
    custom->SetQuartile1(2.5);
    custom->SetQuartile3(4.5);
    custom->SetInnerFence1(1);
    custom->SetInnerFence3(6);
    custom->SetOuterFence1(-1);
    custom->SetOuterFence3(8);
    custom->SetAdjacentPoint1(2);
    custom->SetAdjacentPoint3(5);
    auto* funnel = static_cast<TFunnelSeries*>(add(new TFunnelSeries(&chart), "Funnel1"));
    // The first number goes to the Y values and the second to the opportunity values. Only South
    // has the second above the first, 31 against 30.
    funnel->AddSegment(50, 40, "North");
    funnel->AddSegment(30, 31, "South");
    funnel->AddSegment(10, 2, "West");
    funnel->SetDifferenceLimit(20);
    funnel->SetAboveColor(0x00AA00);
    funnel->LinesPen()->SetStyle(psDash);
    auto* bezier = static_cast<TBezierSeries*>(add(new TBezierSeries(&chart), "Bezier1"));
    for (double v : {1.0, 4.0, 2.0, 5.0, 3.0}) bezier->AddPointY(v);
    bezier->SetBezierStyle(bsBezier3);
    bezier->SetNumBezierPoints(12);
    bezier->SetTransparency(20);
    auto* donut = static_cast<TDonutSeries*>(add(new TDonutSeries(&chart), "Donut1"));
    for (double v : {3.0, 2.0, 1.0}) donut->AddPointY(v);
    donut->SetDonutPercent(65);
    auto* pyramid = static_cast<TPyramidSeries*>(add(new TPyramidSeries(&chart), "Pyramid1"));
    for (double v : {5.0, 3.0, 2.0}) pyramid->AddPointY(v);
    pyramid->SetSizePercent(80);
}

TEST(SpecialSeries2Files, SaveLoadSaveGivesTheSameBytes)
{
    // Each test makes this call itself, so it also works when run alone through a test filter.
    seriesexttest::StartSeriesExtModules();
    for (const bool text : {false, true}) {
        TChart chart;
        BuildSpecialSeries2Chart(chart);
        const std::string first = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream in(first);
        // The loader is not told which form it gets, so it has to recognise binary or text from
        // the stream itself.
        LoadChartFromStream(loaded, in);
        ASSERT_EQ(loaded.CountSeries(), 6) << text;
        // Equal bytes show that nothing written was lost or altered on loading. A setting that is
        // never written would leave both saves equal too, which is why single values are also read
        // back below.
        EXPECT_EQ(toolstest::Saved(loaded, text), first) << (text ? "text" : "binary");

        // The dynamic cast checks that the stream brought back the right class, not just some
        // series at this index.
        auto* box = dynamic_cast<TBoxSeries*>(loaded.GetSeries(0));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Position(), 2);
        // 1.2 has no exact binary form, yet the comparison is exact, so the text form must write
        // enough digits to give back the same double.
        EXPECT_EQ(box->WhiskerLength(), 1.2);
        EXPECT_EQ(box->MedianPen()->Color(), 0x0000FF);
        EXPECT_EQ(box->WhiskerPen()->Width(), 2);
        EXPECT_EQ(box->ExtrOut()->Style(), psDiamond);
        EXPECT_EQ(box->MildOut()->HorizSize(), 6);
        EXPECT_EQ(box->GetSampleValues()->Count(), 5);
        // The samples keep the order in which they were added: 4, 1, 9, 3, 30 has 9 at index 2,
        // where a sorted list would have 4.
        EXPECT_EQ(box->GetSampleValues()->GetValueAt(2), 9);
        auto* custom = dynamic_cast<THorizBoxSeries*>(loaded.GetSeries(1));
        ASSERT_NE(custom, nullptr);
        EXPECT_TRUE(custom->UseCustomValues());
        EXPECT_EQ(custom->Median(), 3.5);
        EXPECT_EQ(custom->OuterFence3(), 8);
        EXPECT_EQ(custom->AdjacentPoint1(), 2);
        auto* funnel = dynamic_cast<TFunnelSeries*>(loaded.GetSeries(2));
        ASSERT_NE(funnel, nullptr);
        EXPECT_EQ(funnel->DifferenceLimit(), 20);
        EXPECT_EQ(funnel->AboveColor(), 0x00AA00);
        EXPECT_EQ(funnel->LinesPen()->Style(), psDash);
        EXPECT_EQ(funnel->OpportunityValues()->GetValueAt(1), 31);
        auto* bezier = dynamic_cast<TBezierSeries*>(loaded.GetSeries(3));
        ASSERT_NE(bezier, nullptr);
        EXPECT_EQ(bezier->BezierStyle(), bsBezier3);
        EXPECT_EQ(bezier->NumBezierPoints(), 12);
        EXPECT_EQ(bezier->Transparency(), 20);
        auto* donut = dynamic_cast<TDonutSeries*>(loaded.GetSeries(4));
        ASSERT_NE(donut, nullptr);
        EXPECT_EQ(donut->DonutPercent(), 65);
        auto* pyramid = dynamic_cast<TPyramidSeries*>(loaded.GetSeries(5));
        ASSERT_NE(pyramid, nullptr);
        EXPECT_EQ(pyramid->SizePercent(), 80);
    }
}

TEST(SpecialSeries2Files, WhatIsWrittenAndWhatIsLeftOut)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    BuildSpecialSeries2Chart(chart);
    const std::string text = toolstest::Saved(chart, true);
    // The typed statistics of the second box only; the first box computes its own.
    EXPECT_EQ(text.find("Median = "), text.rfind("Median = ")) << text;
    EXPECT_NE(text.find("UseCustomValues = True"), std::string::npos);
    // The first and last match are also equal when there is no match at all, so this check is
    // needed to prove that the one median is there.
    EXPECT_NE(text.find("Median = 3.5"), std::string::npos);
    // The limit is written even at its default; the donut's 50 is not.
    TChart plain;
    // Only the name and parent are set on these two series, so the limit of 30 found below is the
    // default, not the 20 of the shared chart.
    auto* funnel = new TFunnelSeries(&plain);
    funnel->SetName("Funnel1");
    funnel->SetParentChart(&plain);
    auto* donut = new TDonutSeries(&plain);
    donut->SetName("Donut1");
    donut->SetParentChart(&plain);
    const std::string defaults = toolstest::Saved(plain, true);
    EXPECT_NE(defaults.find("DifferenceLimit = 30"), std::string::npos) << defaults;
    EXPECT_EQ(defaults.find("DonutPercent"), std::string::npos) << defaults;
}

// The fuzz target's seeds: the chart above in both forms, and in binary form with hostile values.
TEST(SpecialSeries2Files, FuzzSeedsHoldTheCharts)
{
    seriesexttest::StartSeriesExtModules();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        // Also the name of the seed file, without its extension; renaming a variant means renaming
        // its file.
        const char* Name;
        std::function<void(TChart&)> Change;
    } variants[] = {
        {"box-nan", [nan](TChart& c) { static_cast<TBoxSeries*>(c.GetSeries(0))->SetYValue(1, nan); }},
        {"whisker-huge", [](TChart& c) { static_cast<TBoxSeries*>(c.GetSeries(0))->SetWhiskerLength(-1e308); }},
        {"quote-zero", [](TChart& c) { static_cast<TFunnelSeries*>(c.GetSeries(2))->SetYValue(1, 0); }},
        {"quote-nan", [nan](TChart& c) { static_cast<TFunnelSeries*>(c.GetSeries(2))->SetYValue(0, nan); }},
        {"quotes-equal",
         [](TChart& c) {
             // With every Y value at 20 the smallest and largest coincide, so their difference is
             // zero, and one opportunity value is negative as well.
             auto* funnel = static_cast<TFunnelSeries*>(c.GetSeries(2));
             for (int i = 0; i < funnel->PointCount(); ++i) funnel->SetYValue(i, 20);
             funnel->OpportunityValues()->SetValueAt(1, -5);
         }},
        {"bezier-huge",
         [](TChart& c) { static_cast<TBezierSeries*>(c.GetSeries(3))->SetNumBezierPoints(2147483647); }},
        {"size-negative", [](TChart& c) { static_cast<TPyramidSeries*>(c.GetSeries(5))->SetSizePercent(-100); }},
        {"pyramid-zero",
         [](TChart& c) {
             // 5 - 3 - 2 gives a total of zero although no single value is zero, which tests any
             // share taken of the sum.
             auto* pyramid = static_cast<TPyramidSeries*>(c.GetSeries(5));
             pyramid->SetYValue(0, 5);
             pyramid->SetYValue(1, -3);
             pyramid->SetYValue(2, -2);
         }},
    };
    TChart chart;
    BuildSpecialSeries2Chart(chart);
    seriesexttest::ExpectFuzzSeeds(chart, "fuzz_SpecialSeries2", "all-classes");
    const std::string folder = std::string(QB_TEST_DATA) + "/fuzz/fuzz_SpecialSeries2/";
    for (const auto& v : variants) {
        // A fresh chart for each variant keeps one change from carrying over into the next seed.
        TChart changed;
        BuildSpecialSeries2Chart(changed);
        v.Change(changed);
        const std::string binary = toolstest::Saved(changed);
        // Setting the variable to anything, even an empty string, rewrites the seed before it is
        // read back. Without it, any change to the saved format or to the chart built above makes
        // the comparison fail until the seeds are written again. Bytes are compared, so the NaN
        // variants can match although NaN never equals itself.
        if (std::getenv("QB_UPDATE_SEEDS")) qbtest::WriteFileBytes(folder + v.Name + ".bin", binary);
        EXPECT_EQ(qbtest::ReadFileBytes(folder + v.Name + ".bin"), binary) << v.Name;
    }
}

}  // namespace
