// Candle, Darvas and volume series on the real canvases, compared with pictures a person has
// looked at. Rerun with QB_UPDATE_PICTURES set to write the pictures anew after a deliberate
// change, and look at them before committing.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "support/TestSupport.h"

namespace {

// Twelve bars that rise, fall and rise again, with one open = close bar.
template <class S>
S* Prices(TChart& chart)
{
    auto* series = new S(&chart);
    series->SetParentChart(&chart);
    const double opens[] = {20, 24, 27, 25, 22, 18, 16, 16, 19, 23, 26, 29};
    const double closes[] = {24, 27, 25, 22, 18, 16, 16, 19, 23, 26, 29, 27};
    for (int i = 0; i < 12; ++i) {
        const double top = std::max(opens[i], closes[i]), bottom = std::min(opens[i], closes[i]);
        series->AddCandle(i, opens[i], top + 2 + i % 3, bottom - 2 - i % 2, closes[i]);
    }
    return series;
}

void Prepare(TChart& chart, bool view3D)
{
    chart.SetBounds(0, 0, 360, 220);
    chart.SetView3D(view3D);
    chart.Legend()->SetVisible(false);
}

TEST(CandlePictures, FourStylesFlatAndIn3D)
{
    seriesexttest::StartSeriesExtModules();
    const struct {
        TCandleStyle Style;
        const char* Name;
    } styles[] = {{csCandleStick, "stick"}, {csCandleBar, "bar"}, {csOpenClose, "openclose"}, {csLine, "line"}};
    for (const bool view3D : {false, true})
        for (const auto& s : styles) {
            TChart chart;
            Prepare(chart, view3D);
            auto* series = Prices<TCandleSeries>(chart);
            series->SetCandleStyle(s.Style);
            series->SetUpCloseColor(0x00A000);
            series->SetDownCloseColor(0x0000D0);
            const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
            ASSERT_TRUE(picture);
            const std::string name =
                std::string("chart/series-ext/candles-") + (view3D ? "3d-" : "flat-") + s.Name + ".png";
            EXPECT_TRUE(qbtest::LooksLikePicture(*picture, name, 100)) << name;
        }
}

TEST(CandlePictures, DarvasBoxesOverCandles)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    Prepare(chart, false);
    auto* series = Prices<TDarvasSeries>(chart);
    series->BoxBrush()->SetColor(0xFF8000);
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_EQ(series->Boxes().size(), 2u);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/series-ext/darvas.png", 100));
}

TEST(CandlePictures, VolumeUnderPricesOnBothCanvases)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool gdiPlus : {false, true}) {
        TChart chart;
        // The smooth canvas in 3D, where its slanted cube edges show.
        Prepare(chart, gdiPlus);
        if (gdiPlus) chart.ReplaceCanvas(std::make_unique<TGDIPlusCanvas>(), "TGDIPlusCanvas");
        Prices<TCandleSeries>(chart);
        chart.LeftAxis()->SetEndPosition(70);
        auto* volume = new TVolumeSeries(&chart);
        volume->SetParentChart(&chart);
        volume->SetVertAxis(aRightAxis);
        chart.RightAxis()->SetStartPosition(70);
        volume->LinePen().SetWidth(3);
        volume->SetSeriesColor(0x804000);
        for (int i = 0; i < 12; ++i) volume->AddPointXY(i, 100 + (i * 37) % 90, {}, clDefault);
        // Drawn into the canvas' own buffer first, so the picture is that canvas' work.
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
        ASSERT_TRUE(picture);
        const std::string name = std::string("chart/series-ext/volume-") + (gdiPlus ? "gdiplus" : "gdi") + ".png";
        EXPECT_TRUE(qbtest::LooksLikePicture(*picture, name, 100)) << name;
    }
}

}  // namespace
