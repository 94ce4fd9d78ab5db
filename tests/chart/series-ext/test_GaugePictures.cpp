// Numeric gauges in the "LCD" and "LED" schemes and horizontal and vertical linear gauges on
// the real canvas and on the GDI+ canvas, compared with pictures a person has looked at. Rerun
// with QB_UPDATE_PICTURES set to write the pictures anew after a deliberate change, and look at
// them before committing.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series-ext/DuvLinearGauge.h"
#include "chart/series-ext/DuvNumericGauge.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "chart/series/SeriesCircled.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "support/TestSupport.h"

namespace {

// A flat chart of that size without legend on the GDI or the GDI+ canvas.
void PrepareGaugePicture(TChart& chart, bool gdiPlus, int width, int height)
{
    std::unique_ptr<TCanvas3D> canvas;
    if (gdiPlus) canvas = std::make_unique<TGDIPlusCanvas>(); else canvas = std::make_unique<TDuvCanvas3D>();
    chart.ReplaceCanvas(std::move(canvas), gdiPlus ? "TGDIPlusCanvas" : "TDuvCanvas3D");
    chart.SetBounds(0, 0, width, height);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
}

const char* CanvasName(bool gdiPlus) { return gdiPlus ? "gdiplus" : "gdi"; }

// A linear gauge at 62 with its face shown, in a chart of the picture's size.
TLinearGauge* AddPictureLinearGauge(TChart& chart, bool gdiPlus, bool horizontal)
{
    PrepareGaugePicture(chart, gdiPlus, horizontal ? 360 : 200, horizontal ? 160 : 320);
    auto* gauge = seriestest::AddSeriesTo<TLinearGauge>(chart);
    gauge->SetHorizontal(horizontal);
    gauge->SetValue(62);
    gauge->Face().SetVisible(true);
    return gauge;
}

TEST(GaugePictures, NumericGaugesLcdAndLed)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool gdiPlus : {false, true}) {
        for (const bool led : {false, true}) {
            TChart chart;
            PrepareGaugePicture(chart, gdiPlus, 320, 160);
            auto* gauge = seriestest::AddSeriesTo<TNumericGauge>(chart);
            if (led) gauge->ApplySubGalleryStyle(1);
            gauge->SetValue(1234.5);
            gauge->Face().SetVisible(true);
            gauge->Frame()->SetVisible(true);
            specialtest::ExpectChartPicture(
                chart, std::string("numeric-gauge-") + (led ? "led-" : "lcd-") + CanvasName(gdiPlus));
        }
    }
}

// The stand-in segment fonts draw wider than the read-out's advances: every character of the
// value must still stand apart, the decimal point and the thousands separator included (each
// inked run of columns is one character).
TEST(GaugePictures, TheDigitsOfTheReadOutStandApart)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool gdiPlus : {false, true}) {
        for (const TDigitalFont font : {dfBar, dfDot}) {
            TChart chart;
            PrepareGaugePicture(chart, gdiPlus, 400, 160);
            auto* gauge = seriestest::AddSeriesTo<TNumericGauge>(chart);
            gauge->SetDigitalFont(font);
            gauge->UnitMarker()->SetActive(false);
            gauge->CaptionMarker()->SetActive(false);
            gauge->ValueMarker()->Shape().Font()->SetColor(clBlack);
            gauge->SetValue(1234.5);
            const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
            ASSERT_TRUE(picture);
            const TRect r = gauge->InnerRect;
            std::vector<bool> inked;
            for (int x = r.Left + 1; x < r.Right - 1; ++x) {
                bool any = false;
                for (int y = r.Top + 1; y < r.Bottom - 1 && !any; ++y) any = qGray(picture->pixel(x, y)) < 128;
                inked.push_back(any);
            }
            // Runs apart by two blank columns or more: a glyph may have one inside (the split
            // middle bar of the 14-segment "4").
            int runs = 0;
            for (std::size_t i = 0; i < inked.size(); ++i)
                runs += inked[i] && (i == 0 || (!inked[i - 1] && (i == 1 || !inked[i - 2])));
            EXPECT_EQ(gauge->ValueMarker()->Text(), "1,234.50");
            EXPECT_EQ(runs, 8) << CanvasName(gdiPlus) << (font == dfBar ? " bar" : " dot");
        }
    }
}

TEST(GaugePictures, LinearGaugesHorizontalAndVertical)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool gdiPlus : {false, true}) {
        for (const bool horizontal : {true, false}) {
            TChart chart;
            AddPictureLinearGauge(chart, gdiPlus, horizontal);
            specialtest::ExpectChartPicture(
                chart, std::string("linear-gauge-") + (horizontal ? "horizontal-" : "vertical-") + CanvasName(gdiPlus));
        }
    }
}

// A vertical bar's face runs its gradient from right to left and the palette runs along the
// hand, on the canvas only: the drawn chart saves as before, whatever the face's own direction.
TEST(GaugePictures, TheBarTurnsItsGradientsOnTheCanvasOnly)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        auto picture = [&](bool palette, TGradientDirection face, bool* savedAlike) {
            TChart chart;
            TLinearGauge* gauge = AddPictureLinearGauge(chart, false, horizontal);
            gauge->Face().GetGradient()->SetDirection(face);
            gauge->SetUseValueColorPalette(palette);
            const std::string before = toolstest::Saved(chart, true);
            const QImage image = *chart.CreatePanelBitmap();
            *savedAlike = toolstest::Saved(chart, true) == before;
            return image;
        };
        bool alike = false;
        const QImage plain = picture(false, gdTopBottom, &alike);
        EXPECT_TRUE(alike);
        EXPECT_NE(picture(true, gdTopBottom, &alike), plain);
        EXPECT_TRUE(alike);
        EXPECT_EQ(picture(false, gdRightLeft, &alike) == plain, !horizontal);
        EXPECT_TRUE(alike);
    }
}

// The hand is see-through: drawing it must leave the canvas opaque again, or the next picture
// shows the old hands through it (the gallery's sweeping value left a band behind).
TEST(GaugePictures, AMovedHandLeavesNothingBehind)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool gdiPlus : {false, true}) {
        for (const bool view3D : {false, true}) {
            auto picture = [&](std::initializer_list<double> values) {
                TChart chart;
                PrepareGaugePicture(chart, gdiPlus, 360, 160);
                chart.SetView3D(view3D);
                auto* gauge = seriestest::AddSeriesTo<TLinearGauge>(chart);
                std::unique_ptr<QImage> last;
                for (const double value : values) {
                    gauge->SetValue(value);
                    last = chart.CreatePanelBitmap();
                }
                return *last;
            };
            EXPECT_EQ(picture({80, 10}), picture({10})) << CanvasName(gdiPlus) << (view3D ? " 3D" : "");
        }
    }
}

}  // namespace
