// Chart files with candle, Darvas, big candle and volume series: saved, loaded and saved again
// they give the same bytes in binary and text form, and settings at their defaults stay out.
#include <gtest/gtest.h>

#include "chart/engine/Chart.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/BigCandl.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"

namespace {

// Makes a series of class S owned by the chart and gives it five bars at X 1 to 5. The bar for i =
// 4 has open 14, high 24, low 9 and close 20; the close is above the open in all five.
template <class S>
S* AddTo(TChart& chart, const std::string& name)
{
    auto* series = new S(&chart);
    series->SetName(name);
    series->SetParentChart(&chart);
    for (int i = 0; i < 5; ++i) series->AddCandle(i + 1, 10 + i, 20 + i, 5 + i, 12 + 2 * i);
    return series;
}

// The order of the series matters: the round-trip test reads them back by index, candle 0, Darvas
// 1, big candle 2 and volume 3. Settings changed here are the ones it checks after loading.
void BuildCandleChart(TChart& chart)
{
    auto* candle = AddTo<TCandleSeries>(chart, "Candle1");
    candle->UpCloseGradient()->SetVisible(true);
    candle->UpCloseGradient()->SetEndColor(0x00AA00);
    candle->DownCloseGradient()->SetDirection(gdLeftRight);
    candle->SetDownCloseColor(0x000080);
    candle->HighLowPen()->SetWidth(3);
    candle->HighLowPen()->SetColor(0x808000);
    candle->SetOpenTickColor(0x0000AA);
    candle->SetCloseTickColor(0x00AA00);
    candle->SetRemoveGaps(true);
    candle->SetCandleStyle(csCandleBar);
    auto* darvas = AddTo<TDarvasSeries>(chart, "Darvas1");
    darvas->BoxBrush()->SetColor(0x00FF00);
    darvas->BoxBrush()->SetStyle(bsCross);
    darvas->BoxPen()->SetWidth(2);
    darvas->BoxPen()->SetColor(0xFF0000);
    darvas->SetBoxTransparency(30);
    auto* big = AddTo<TBigCandleSeries>(chart, "Big1");
    big->SetHorizGap(7);
    big->SetVertGap(3);
    auto* volume = new TVolumeSeries(&chart);
    volume->SetName("Volume1");
    volume->SetParentChart(&chart);
    for (int i = 0; i < 5; ++i) volume->AddPointXY(i + 1, 100 * i, {}, clDefault);
    volume->SetUseYOrigin(true);
    volume->SetYOrigin(-2.5);
}

TEST(CandleChartFiles, SaveLoadSaveGivesTheSameBytes)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool text : {false, true}) {
        TChart chart;
        BuildCandleChart(chart);
        const std::string first = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream in(first);
        LoadChartFromStream(loaded, in);
        ASSERT_EQ(loaded.CountSeries(), 4) << text;
        // Comparing whole saves catches any written setting that loading drops or alters. A
        // setting that neither save writes would slip through, which is why single values are read
        // back below.
        EXPECT_EQ(toolstest::Saved(loaded, text), first) << (text ? "text" : "binary");

        auto* candle = dynamic_cast<TCandleSeries*>(loaded.GetSeries(0));
        ASSERT_NE(candle, nullptr);
        EXPECT_TRUE(candle->RemoveGaps());
        EXPECT_EQ(candle->OpenTickColor(), 0x0000AA);
        EXPECT_EQ(candle->HighLowPen()->Width(), 3);
        EXPECT_EQ(candle->DownCloseColor(), 0x000080);
        // The bars were added at X 1 to 5, so a maximum of 4 means they now stand at positions 0
        // to 4.
        EXPECT_EQ(candle->MaxXValue(), 4);  // gaps removed again after loading
        auto* darvas = dynamic_cast<TDarvasSeries*>(loaded.GetSeries(1));
        ASSERT_NE(darvas, nullptr);
        EXPECT_EQ(darvas->BoxTransparency(), 30);
        EXPECT_EQ(darvas->BoxBrush()->Style(), bsCross);
        auto* big = dynamic_cast<TBigCandleSeries*>(loaded.GetSeries(2));
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(big->HorizGap(), 7);
        EXPECT_EQ(big->VertGap(), 3);
        auto* volume = dynamic_cast<TVolumeSeries*>(loaded.GetSeries(3));
        ASSERT_NE(volume, nullptr);
        EXPECT_TRUE(volume->UseYOrigin());
        EXPECT_EQ(volume->YOrigin(), -2.5);
        // The fifth volume is 100 * 4 = 400.
        EXPECT_EQ(volume->YValues()->GetValueAt(4), 400);
    }
}

TEST(CandleChartFiles, DefaultsAreNotWritten)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    // No setter beyond name and parent chart is called on these two series, so their other
    // properties still hold the constructor's values.
    AddTo<TCandleSeries>(chart, "Candle1");
    AddTo<TDarvasSeries>(chart, "Darvas1");
    const std::string text = toolstest::Saved(chart, true);
    // The names are looked up as plain substrings of the text form. A series name or a new
    // property containing one of them would fail the test too, so "Candle1" must not grow into
    // something like "CandleWidth1".
    for (const char* name : {"UpCloseColor", "DownCloseColor", "BoxTransparency", "CandleWidth", "RemoveGaps",
                             "OpenTickColor", "AutoSize", "CandleStyle"})
        EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
}

}  // namespace
