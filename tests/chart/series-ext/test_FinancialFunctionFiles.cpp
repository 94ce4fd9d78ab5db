// Chart files with the candle unit's indicators and an equi-volume series: saved, loaded and saved
// again they give the same bytes, the ADX's helper lines stay out, and the fuzz target's seeds
// are these charts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/CandleChIndicators.h"
#include "chart/series-ext/DuvEquiVolume.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

namespace {

// Adds a series that shows the function's result over source. The compress function needs S to be
// a candle series, as its output has four prices for each point; the others use the default fast
// line.
template <class S = TFastLineSeries>
S* Output(TChart& chart, const std::string& name, TDuvFunction* function, TChartSeries* source)
{
    auto* output = new S(&chart);
    output->SetName(name);
    output->SetParentChart(&chart);
    output->SetFunction(function);
    output->SetDataSource(source);
    return output;
}

// Prices, the four functions over them and an equi-volume series; prices may be hostile.
void BuildFinancialChart(TChart& chart, double hostile = 0)
{
    // The order in which the series are made matters: the tests fetch them from the loaded chart
    // by index, 1 for ADX1, 2 for ATR1 and 4 for Compress1.
    auto* prices = new TCandleSeries(&chart);
    prices->SetName("Prices");
    prices->SetParentChart(&chart);
    for (int i = 0; i < 30; ++i) {
        // All four prices derive from close, so a NaN or infinite hostile value spoils the whole
        // candle 9 and no other. Candle 5, for example, closes at 20 + 5 - 2 = 23 and spans 20 to
        // 25.
        const double close = 20 + (i % 7) - (i % 3) + (i == 9 ? hostile : 0);
        prices->AddCandle(44927 + i, close - 1, close + 2, close - 3, close);
    }
    auto* adx = new TADXFunction;
    adx->SetPeriod(5);
    TDuvPen pen;
    pen.SetColor(0x00AA00);
    pen.SetWidth(2);
    adx->SetUpLinePen(&pen);
    Output(chart, "ADX1", adx, prices);
    auto* atr = new TATRFunction;
    // NaN compares unequal to 0, so both hostile charts get the huge period, and the plain one
    // gets 7.
    atr->SetPeriod(hostile != 0 ? 1e12 : 7);
    Output(chart, "ATR1", atr, prices);
    auto* rsi = new TRSIFunction;
    rsi->SetPeriod(9);
    rsi->SetStyle(rsiClose);
    Output(chart, "RSI1", rsi, prices);
    auto* compress = new TCompressFunction;
    compress->SetCompress(ocMonth);
    Output<TCandleSeries>(chart, "Compress1", compress, prices);
    auto* equi = new TEquiVolumeSeries(&chart);
    equi->SetName("Equi1");
    equi->SetParentChart(&chart);
    // Candle 2 takes hostile itself as its volume, so even the plain chart holds a candle of
    // volume 0; the others run 100, 150, 250, 300, 350.
    for (int i = 0; i < 6; ++i)
        equi->AddVolumeCandle(44927 + i, i == 2 ? hostile : 100 + 50 * i, 10 + i, 14 + i, 8 + i, 12 + i);
    equi->SetPointGap(3);
    equi->SetBoxFillStyle(bfsOutline);
    equi->VolumePointer()->SetVisible(false);
}

}  // namespace

TEST(FinancialFunctionFiles, SaveLoadSaveGivesTheSameBytesWithoutTheHelperLines)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        TChart chart;
        BuildFinancialChart(chart);
        // The first save is the reference: whatever the loader drops or changes shows as a
        // difference in the second save.
        const std::string first = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream in(first);
        LoadChartFromStream(loaded, in);
        EXPECT_EQ(toolstest::Saved(loaded, text), first);
        if (text) {
            for (const char* stored : {"UpLinePen", "Style = rsiClose", "Compress = ocMonth", "PointGap = 3",
                                       "BoxFillStyle = bfsOutline", "VolumeValues", "VolumePointer"})
                EXPECT_NE(first.find(stored), std::string::npos) << stored << "\n" << first;
            // Properties of a series in the chart are indented by four spaces. Six would mean a
            // fast line nested one level deeper, inside another series, which is where a stored
            // helper line would stand; the fast lines of ADX1, ATR1 and RSI1 do not match.
            EXPECT_EQ(first.find("TFastLineSeries\n      "), std::string::npos);
        }
        // Six series and the ADX's two lines, which the file does not hold but the function makes.
        int outputs = 0;
        // The helper lines have ShowInEditor off, which is what keeps them out of this count.
        for (int i = 0; i < loaded.CountSeries(); ++i)
            if (loaded.GetSeries(i)->ShowInEditor) ++outputs;
        EXPECT_EQ(outputs, 6);
        auto* adx = dynamic_cast<TADXFunction*>(dynamic_cast<TChartSeries*>(loaded.GetSeries(1))->Function());
        ASSERT_NE(adx, nullptr);
        EXPECT_EQ(adx->Period(), 5);
        EXPECT_EQ(adx->UpLinePen()->Color(), 0x00AA00);
        // The helper line has no points in the file, so points here show that the function
        // calculated after loading.
        EXPECT_GT(adx->UpLine()->PointCount(), 0);
    }
}

TEST(FinancialFunctionFiles, FuzzSeedsAreTheseCharts)
{
    seriesexttest::StartSeriesExtModules();
    TChart plain;
    // A change to BuildFinancialChart changes the saved charts, so the three seeds have to be
    // written anew with it.
    BuildFinancialChart(plain);
    seriesexttest::ExpectFuzzSeeds(plain, "fuzz_FinancialFunctions", "four-functions");
    TChart hostile;
    BuildFinancialChart(hostile, std::numeric_limits<double>::quiet_NaN());
    seriesexttest::ExpectFuzzSeeds(hostile, "fuzz_FinancialFunctions", "nan-prices");
    TChart infinite;
    BuildFinancialChart(infinite, std::numeric_limits<double>::infinity());
    seriesexttest::ExpectFuzzSeeds(infinite, "fuzz_FinancialFunctions", "infinite-prices");
}

TEST(FinancialFunctionFiles, HostilePricesAndAHugePeriodLoadRecalculateAndDraw)
{
    seriesexttest::StartSeriesExtModules();
    for (const double hostile : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(hostile);
        TChart chart;
        BuildFinancialChart(chart, hostile);
        TChart loaded;
        loaded.SetBounds(0, 0, 400, 250);
        TMemoryStream in(toolstest::Saved(chart, false));
        LoadChartFromStream(loaded, in);
        loaded.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        // Prices and Equi1 have no function and are passed over. The count is read again on each
        // pass, so a series added by a recalculation is visited too.
        for (int i = 0; i < loaded.CountSeries(); ++i)
            if (auto* series = dynamic_cast<TChartSeries*>(loaded.GetSeries(i)); series && series->Function())
                series->Function()->Recalculate();
        // The ATR's period of 1e12 points holds no window.
        EXPECT_EQ(dynamic_cast<TChartSeries*>(loaded.GetSeries(2))->PointCount(), 0);
        for (const bool view3D : {false, true}) {
            loaded.SetView3D(view3D);
            loaded.DrawToCanvas(nullptr, loaded.GetPanelRect());
        }
    }
}

TEST(FinancialFunctionFiles, ACompressValueOutOfRangeIsRefusedAndTheRestLoads)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    BuildFinancialChart(chart);
    std::string text = toolstest::Saved(chart, true);
    const std::size_t at = text.find("Compress = ocMonth");
    ASSERT_NE(at, std::string::npos);
    // 18 is the length of "Compress = ocMonth"; the rest of the text stays as saved.
    text.replace(at, 18, "Compress = 40");
    TChart loaded;
    TMemoryStream in(text);
    // The load may report the bad value or pass over it; both are accepted, and the checks below
    // decide by what the chart holds afterwards.
    try {
        LoadChartFromStream(loaded, in);
    } catch (const Exception&) {
    }
    ASSERT_EQ(loaded.CountSeries(), chart.CountSeries());
    auto* compress = dynamic_cast<TCompressFunction*>(dynamic_cast<TChartSeries*>(loaded.GetSeries(4))->Function());
    ASSERT_NE(compress, nullptr);
    EXPECT_EQ(compress->Compress(), ocWeek);
    // A new function already stands at ocWeek, so a refused value leaves that default in place,
    // both here and in the loaded chart.
    TCompressFunction direct;
    // Set by name as a file sets it (a cast of 40 to the enumeration is no value of it).
    EXPECT_THROW(SetPropValue(&direct, "Compress", "40"), EPropertyError);
    EXPECT_EQ(direct.Compress(), ocWeek);
}
