// Candle, Darvas and volume series on the real canvases, compared with pictures a person has
// looked at. Rerun with QB_UPDATE_PICTURES set to write the pictures anew after a deliberate
// change, and look at them before committing.
#include <gtest/gtest.h>

#include <QImage>
#include <limits>
#include <memory>
#include <random>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "support/TestSupport.h"

namespace {

// Twelve bars that rise, fall and rise again, with one open = close bar.
template <class S>
S* Prices(TChart& chart)
{
    // The series is made with the chart as its constructor argument and then joined to it by
    // SetParentChart, so bars are added to a series that already has its chart.
    auto* series = new S(&chart);
    series->SetParentChart(&chart);
    // Each close is the next bar's open, so the bodies join without gaps. Bar 6 opens and closes
    // at 16 and has no body height.
    const double opens[] = {20, 24, 27, 25, 22, 18, 16, 16, 19, 23, 26, 29};
    const double closes[] = {24, 27, 25, 22, 18, 16, 16, 19, 23, 26, 29, 27};
    for (int i = 0; i < 12; ++i) {
        // The wicks are built from the body's ends, so high stays above and low below it whichever
        // way the bar goes. Bar 0 (20 to 24) gets high 26 and low 18; bar 7 (16 to 19) gets 22 and
        // 13. The remainders vary the wick lengths.
        const double top = std::max(opens[i], closes[i]), bottom = std::min(opens[i], closes[i]);
        series->AddCandle(i, opens[i], top + 2 + i % 3, bottom - 2 - i % 2, closes[i]);
    }
    return series;
}

// On the aliased canvas: a new chart takes the smooth one by default.
void PrepareCandlePicture(TChart& chart, bool view3D)
{
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    chart.SetBounds(0, 0, 360, 220);
    chart.SetView3D(view3D);
    // With the legend hidden, the comparison covers the series, axes and walls alone.
    chart.Legend()->SetVisible(false);
}

// Two views times four styles give eight pictures, each from a chart of its own, so no setting
// carries over from one style to the next.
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
            PrepareCandlePicture(chart, view3D);
            auto* series = Prices<TCandleSeries>(chart);
            series->SetCandleStyle(s.Style);
            series->SetUpCloseColor(0x00A000);
            series->SetDownCloseColor(0x0000D0);
            const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
            // A null picture ends the whole test here, since the comparison below dereferences it.
            // A picture that merely differs is only noted, and the remaining styles still run.
            ASSERT_TRUE(picture);
            // The name tells both loops apart: the flat view with the first style gives
            // candles-flat-stick.png.
            const std::string name =
                std::string("chart/series-ext/candles-") + (view3D ? "3d-" : "flat-") + s.Name + ".png";
            EXPECT_TRUE(qbtest::LooksLikePicture(*picture, name, 100)) << name;
        }
}

TEST(CandlePictures, DarvasBoxesOverCandles)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    PrepareCandlePicture(chart, false);
    auto* series = Prices<TDarvasSeries>(chart);
    series->BoxBrush()->SetColor(0xFF8000);
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    // An expectation rather than an assertion, so a wrong number of boxes still lets the picture
    // be compared.
    EXPECT_EQ(series->Boxes().size(), 2u);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/series-ext/darvas.png", 100));
}

TEST(CandlePictures, VolumeUnderPricesOnBothCanvases)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool gdiPlus : {false, true}) {
        TChart chart;
        // The smooth canvas in 3D, where its slanted cube edges show.
        PrepareCandlePicture(chart, gdiPlus);
        // This has to follow PrepareCandlePicture, which installs TDuvCanvas3D whatever the flag
        // says.
        if (gdiPlus) chart.ReplaceCanvas(std::make_unique<TGDIPlusCanvas>(), "TGDIPlusCanvas");
        Prices<TCandleSeries>(chart);
        // The left axis ends at 70, where the right axis starts below, so prices and volumes meet
        // without overlapping.
        chart.LeftAxis()->SetEndPosition(70);
        auto* volume = new TVolumeSeries(&chart);
        volume->SetParentChart(&chart);
        // The volumes run from 100 to 179 and the prices from 13 to 33; on one shared axis the
        // candles would be squeezed flat.
        volume->SetVertAxis(aRightAxis);
        chart.RightAxis()->SetStartPosition(70);
        volume->LinePen().SetWidth(3);
        volume->SetSeriesColor(0x804000);
        // The remainder scatters the volumes without random numbers: 100, 137, 174, then 121,
        // because 111 % 90 is 21.
        for (int i = 0; i < 12; ++i) volume->AddPointXY(i, 100 + (i * 37) % 90, {}, clDefault);
        // Drawn into the canvas' own buffer first, so the picture is that canvas' work.
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
        ASSERT_TRUE(picture);
        const std::string name = std::string("chart/series-ext/volume-") + (gdiPlus ? "gdiplus" : "gdi") + ".png";
        EXPECT_TRUE(qbtest::LooksLikePicture(*picture, name, 100)) << name;
    }
}

// Twenty thousand bars crowd 300 pixel columns; drawn column by column the picture must be the
// one candle by candle gives, pixel for pixel. The walk has bars with open = close, high = low,
// high and low at the body, bars of their own colour and the odd null bar.
TEST(CandlePictures, CrowdedCandlesDrawnByColumnsAsCandleByCandle)
{
    seriesexttest::StartSeriesExtModules();
    const struct {
        const char* Name;
        int Width;
        TCandleBorderColor Border, HighLow;
        bool Inverted;
        bool RemoveGaps;
    } cases[] = {
        {"one pixel, own colours", 1, cbSameAsCandle, cbSameAsCandle, false, false},
        {"two pixels, black pens", 2, cbUseColor, cbUseColor, false, false},
        {"five pixels, wicks in the candle colour", 5, cbUseColor, cbSameAsCandle, false, true},
        {"three pixels, both axes inverted", 3, cbSameAsCandle, cbUseColor, true, false},
        {"the widest width a chart file can hold", std::numeric_limits<int>::max(), cbUseColor, cbUseColor, false, false},
    };
    // Each case is drawn twice from the same data, once each way, and no stored picture is needed:
    // the candle by candle drawing is the reference.
    for (const auto& c : cases) {
        auto draw = [&](bool byColumns, bool& drewByColumns) {
            // Engine and distributions are local to the lambda, so both drawings start from the
            // same state and get the same 20000 bars. Sharing them between calls would give the
            // second chart other data.
            std::mt19937 random(7);
            std::normal_distribution<double> step(0.0, 1.0);
            std::uniform_int_distribution<int> kind(0, 19);
            TChart chart;
            chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
            chart.SetBounds(0, 0, 400, 260);
            chart.SetView3D(false);
            chart.Legend()->SetVisible(false);
            chart.BottomAxis()->SetInverted(c.Inverted);
            chart.LeftAxis()->SetInverted(c.Inverted);
            auto* series = new TCandleSeries(&chart);
            series->SetParentChart(&chart);
            series->SetAutoSize(false);
            // Auto size is switched off first so that the case's width counts. The last case
            // passes the largest int, to which not even 1 can be added without overflow.
            series->SetCandleWidth(c.Width);
            series->SetBorderColor(c.Border);
            series->SetHighLowColor(c.HighLow);
            series->SetUpCloseColor(0x00A000);
            series->SetDownCloseColor(0x0000D0);
            series->SetRemoveGaps(c.RemoveGaps);
            // The one setting in which the two charts differ.
            series->DrawByColumns = byColumns;
            double previous = 100;
            for (int i = 0; i < 20000; ++i) {
                // Kinds 0 to 4 are the special bars, each about one in twenty or some thousand
                // bars; 5 to 19 are plain ones.
                const int k = kind(random);
                // From 100, kind 0 closes at 100 again, while another kind with a step of 0.5
                // closes at 100.5.
                const double close = k == 0 ? previous : previous + step(random);
                const double high = k == 1 ? std::max(previous, close) : std::max(previous, close) + std::abs(step(random));
                // Kind 2 takes the high as its low, which leaves the wick without length.
                const double low = k == 2 ? high : std::min(previous, close) - std::abs(step(random));
                // Kind 3 brings a colour of its own and kind 4 is the null bar; clDefault leaves
                // the colour to the series.
                const TColor color = k == 3 ? TColor(0xC08000) : k == 4 ? clNone : clDefault;
                series->AddCandle(i, previous, high, low, close, {}, color);
                previous = close;
            }
            std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
            // Asked after the drawing, and before the chart goes out of scope with the lambda.
            drewByColumns = series->DrewByColumns();
            return picture;
        };
        // Both flags start at the value that fails its check, so a draw that never set them would
        // be noticed.
        bool columns = false, candles = true;
        const std::unique_ptr<QImage> byColumns = draw(true, columns);
        const std::unique_ptr<QImage> byCandles = draw(false, candles);
        // Without these two checks, both drawings could take the same path and match while proving
        // nothing.
        EXPECT_TRUE(columns) << c.Name;
        EXPECT_FALSE(candles) << c.Name;
        ASSERT_TRUE(byColumns && byCandles) << c.Name;
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < byCandles->height(); ++y)
            for (int x = 0; x < byCandles->width(); ++x)
                if (byColumns->pixel(x, y) != byCandles->pixel(x, y) && differing++ == 0) {
                    // The counter is raised only at differing pixels and tested before it is
                    // raised, so this keeps the first difference, row by row from the top.
                    firstX = x;
                    firstY = y;
                }
        EXPECT_EQ(differing, 0) << c.Name << ": first at " << firstX << ", " << firstY;
    }
}

}  // namespace
