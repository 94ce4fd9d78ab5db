// Dial gauges on the real canvas and on the GDI+ canvas, compared with pictures a person has
// looked at: the circular gauge in its four looks, a clock at ten past ten, a knob, and line and
// triangle needle gauges. Rerun with QB_UPDATE_PICTURES set to write them anew after a
// deliberate change, and look at them before committing.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series-ext/DuvCircularGauge.h"
#include "chart/series-ext/DuvGauges.h"
#include "chart/series-ext/DuvKnobGauge.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

namespace {

// Called before a gauge is added. The flag picks both the canvas and the class name passed with
// it, and the two must stay in step.
void PrepareDialPicture(TChart& chart, bool gdiPlus)
{
    // Held by the base class because the two make_unique calls return unrelated pointer types,
    // which a conditional expression could not join.
    std::unique_ptr<TCanvas3D> canvas;
    if (gdiPlus) canvas = std::make_unique<TGDIPlusCanvas>(); else canvas = std::make_unique<TDuvCanvas3D>();
    chart.ReplaceCanvas(std::move(canvas), gdiPlus ? "TGDIPlusCanvas" : "TDuvCanvas3D");
    chart.SetBounds(0, 0, 300, 300);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
}

// The assertion needs a void function and leaves only this helper, so after a missing picture the
// caller's loops go on with the next one.
void ExpectDialPicture(TChart& chart, const std::string& name, bool gdiPlus)
{
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    // The canvas becomes part of the file name: "knob-gauge" without GDI+ is compared with
    // knob-gauge-gdi.png.
    const std::string full = name + (gdiPlus ? "-gdiplus" : "-gdi");
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/series-ext/" + full + ".png", 100)) << full;
}

TEST(DialGaugePictures, CircularGaugeInItsFourLooks)
{
    seriesexttest::StartSeriesExtModules();
    // The order must match the style numbers 0 to 3 handed to ApplySubGalleryStyle, as the loop
    // variable indexes both.
    const char* names[] = {"circular-gauge", "circular-gauge-light", "circular-gauge-flat", "circular-gauge-facts"};
    for (const bool gdiPlus : {false, true}) {
        for (int style = 0; style < 4; ++style) {
            TChart chart;
            PrepareDialPicture(chart, gdiPlus);
            auto* gauge = seriestest::AddSeriesTo<TCircularGauge>(chart);
            // The look comes first, so that the face, value and hands set below have the last
            // word.
            gauge->ApplySubGalleryStyle(style);
            gauge->Face().SetVisible(true);
            gauge->SetValue(62);
            // A further hand beside the one the gauge starts with; only the added one becomes a
            // triangle.
            gauge->Hands()->AddHand(20)->Format()->SetStyle(psTriangle);
            ExpectDialPicture(chart, names[style], gdiPlus);
        }
    }
}

TEST(DialGaugePictures, ClockAtTenPastTen)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool gdiPlus : {false, true}) {
        TChart chart;
        PrepareDialPicture(chart, gdiPlus);
        auto* clock = seriestest::AddSeriesTo<TClockGauge>(chart);
        // A set time keeps the picture the same on every run. 10:10:30 puts the clock's value at
        // 10 + 10.5 / 60 = 10.175 hours.
        clock->SetTime(EncodeTime(10, 10, 30, 0));
        ExpectDialPicture(chart, "clock-gauge", gdiPlus);
    }
}

TEST(DialGaugePictures, Knob)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool gdiPlus : {false, true}) {
        TChart chart;
        PrepareDialPicture(chart, gdiPlus);
        auto* knob = seriestest::AddSeriesTo<TKnobGauge>(chart);
        knob->SetValue(35);
        ExpectDialPicture(chart, "knob-gauge", gdiPlus);
    }
}

TEST(DialGaugePictures, LineAndTriangleNeedles)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool gdiPlus : {false, true}) {
        // Two hand styles on two canvases give four pictures, each from a fresh chart.
        for (const THandStyle style : {hsLine, hsTriangle}) {
            TChart chart;
            PrepareDialPicture(chart, gdiPlus);
            auto* needle = seriestest::AddSeriesTo<TGaugeSeries>(chart);
            needle->SetHandStyle(style);
            needle->Pen().SetColor(clRed);
            needle->Pen().SetWidth(2);
            needle->EndPoint()->SetVisible(true);
            needle->SetValue(70);
            // The file name follows the style, so a third style added to the loop would need a
            // name of its own here.
            ExpectDialPicture(chart, style == hsLine ? "needle-gauge-line" : "needle-gauge-triangle", gdiPlus);
        }
    }
}

}  // namespace
