// Many bars are drawn with shortcuts: a bar equal to the one before it is left out, thin bars of
// one colour in a pixel column are drawn as their union. The pictures are those of drawing every
// bar (as a bar style event that changes nothing makes the series do), for every bar class of the
// gallery, on every canvas a chart can have, in a window and on paper.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/support_TestSeries.h"
#include "chart/graphics/DrawingWatch.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series-ext/ImageBar.h"
#include "chart/series-ext/support_CanvasPictures.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ScopeGuard.h"

#if defined(__SANITIZE_ADDRESS__)
#define QB_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QB_TEST_ASAN 1
#endif
#endif

namespace barpictures {

using namespace canvaspictures;

struct TKeepStyle : TObject {
    void Get(TCustomBarSeries*, int, TBarStyle&) {}
};

struct TBarCase {
    const char* Name;
    bool View3D;
    int Places;   // distinct places along the category axis
    int Repeats;  // bars given at each place
    bool Thin;    // places many to a pixel, values varying
    std::function<void(TCustomBarSeries&)> Look;
};

const TBarCase kCases[] = {
    {"8 bars 4 times at one place, 2D", false, 8, 4, false, {}},
    {"8 bars 4 times at one place, 3D", true, 8, 4, false, {}},
    {"cylinders, 2D", false, 8, 4, false, [](TCustomBarSeries& s) { s.SetBarStyle(bsCilinder); }},
    {"cones, 3D", true, 8, 4, false, [](TCustomBarSeries& s) { s.SetBarStyle(bsCone); }},
    {"round rectangles, 2D", false, 8, 4, false, [](TCustomBarSeries& s) { s.SetBarStyle(bsRoundRectangle); }},
    {"diagonal-cross brush, 2D", false, 8, 4, false, [](TCustomBarSeries& s) { s.Brush().SetStyle(bsDiagCross); }},
    {"see-through colour, 3D", true, 8, 4, false, [](TCustomBarSeries& s) { s.SetSeriesColor(0x600000FF); }},
    {"4-pixel see-through pen, 2D", false, 8, 4, false,
     [](TCustomBarSeries& s) {
         s.Pen().SetWidth(4);
         s.Pen().SetColor(0x60000000);
     }},
    {"dashed 2-pixel pen, 3D", true, 8, 4, false,
     [](TCustomBarSeries& s) {
         s.Pen().SetWidth(2);
         s.Pen().SetStyle(psDash);
     }},
    {"XOR pen, 3D", true, 8, 4, false, [](TCustomBarSeries& s) { s.Pen().SetMode(pmXor); }},
    {"XOR pen, 2D", false, 8, 4, false, [](TCustomBarSeries& s) { s.Pen().SetMode(pmXor); }},
    {"thin bars", false, 800, 1, true, {}},
    {"thin bars, see-through colour", false, 800, 1, true, [](TCustomBarSeries& s) { s.SetSeriesColor(0x600000FF); }},
    {"thin bars, XOR pen", false, 800, 1, true, [](TCustomBarSeries& s) { s.Pen().SetMode(pmXor); }},
    {"thin bars, no pen", false, 800, 1, true, [](TCustomBarSeries& s) { s.Pen().SetVisible(false); }},
    {"thin bars twice, 3D", true, 400, 2, true, {}},
};

enum class TWhere { Window, Paper };

// The bar classes of the gallery.
std::vector<const TClassInfo*> BarClasses()
{
    std::vector<const TClassInfo*> result;
    TDuvSeriesTypes& types = GetGalleryTypeList();
    for (int i = 0; i < types.Count(); ++i) {
        const TClassInfo* cls = types.TypeAt(i)->SeriesClass;
        if (!cls || types.TypeAt(i)->FunctionClass || std::find(result.begin(), result.end(), cls) != result.end())
            continue;
        TChart probe;
        if (dynamic_cast<TCustomBarSeries*>(CreateChartSeries(&probe, &probe, *cls, nullptr))) result.push_back(cls);
    }
    return result;
}

struct TChartWindow : enginetest::TCountingWindow {
    TRect Client;
    TRect ClientRect() const override { return Client; }
};

// In a window the chart draws into its buffer and shows that; a chart in no window shows nothing.
QImage Picture(TChart& chart, TWhere where)
{
    const int w = chart.Width(), h = chart.Height();
    TChartWindow window;
    window.Client = {0, 0, w, h};
    chart.SetWindow(&window);
    const TScopeGuard leave([&chart] { chart.SetWindow(nullptr); });
    chart.Invalidate();
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    if (where == TWhere::Window)
        chart.Paint(&painter);
    else
        chart.PrintPartialCanvas(&painter, {0, 0, w, h});
    painter.end();
    QImage blank(w, h, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_GT(DifferentPixels(picture, blank), w * h / 10) << "the picture shows the chart";
    return picture;
}

// Every bar class of the gallery, on every canvas, over the cases: the picture drawn there with
// the shortcuts and drawing every bar.
void ExpectEveryBarClassPaintsWhatDrawingEveryBarPaints(TWhere where)
{
    seriesexttest::StartSeriesExtModules();
    const std::vector<const TClassInfo*> classes = BarClasses();
    ASSERT_GE(classes.size(), 3u) << "the gallery lists the bar classes";
    const std::vector<TCanvasCase> canvases = CanvasCases();
    ASSERT_GE(canvases.size(), 3u);
    long long leftOut = 0, merged = 0;
    for (const TClassInfo* cls : classes)
        for (const TCanvasCase& canvas : canvases)
            for (const TBarCase& c : kCases) {
                SCOPED_TRACE(cls->Name() + " on " + canvas.Name() +
                             ": " + c.Name);
                // Each picture from a chart of its own: a print leaves the canvas in the pen mode
                // last used.
                TKeepStyle keep;
                QImage pictures[2];
                long long shortcuts = 0;
                for (const bool every : {false, true}) {
                    // Where no shortcut fired both drawings are the same steps: nothing to compare.
                    if (every && shortcuts == 0) break;
                    TChart chart;
                    chart.SetBounds(0, 0, 400, 300);
                    ASSERT_TRUE(DrawOn(chart, canvas));
                    chart.SetView3D(c.View3D);
                    chart.Legend()->SetVisible(false);
                    auto* series = dynamic_cast<TCustomBarSeries*>(CreateChartSeries(&chart, &chart, *cls, nullptr));
                    ASSERT_TRUE(series);
                    series->SetColorEachPoint(false);
                    series->SetSeriesColor(0xC08040);
                    series->Marks().SetVisible(false);
                    if (auto* imageBars = dynamic_cast<TImageBarSeries*>(series)) {
                        QImage picture(6, 6, QImage::Format_RGB32);
                        picture.fill(Qt::green);
                        picture.setPixel(2, 3, qRgb(200, 0, 90));
                        imageBars->Image()->SetGraphic(&picture);
                    }
                    if (c.Look) c.Look(*series);
#if QB_TEST_ASAN
                    const int places = c.Thin ? c.Places / 4 : c.Places;
#else
                    const int places = c.Places;
#endif
                    for (int place = 0; place < places; ++place)
                        for (int k = 0; k < c.Repeats; ++k) {
                            const double value = c.Thin ? 1 + (place * 7919) % 13 + (place / 400) : 3 + place % 5;
                            if (series->YMandatory())
                                series->AddPointXY(place, value);
                            else
                                series->AddPointXY(value, place);
                        }
                    if (every) series->OnGetBarStyle = TGetBarStyleEvent(&keep, &TKeepStyle::Get);
                    long long seen[2] = {0, 0};
                    {
                        const TDrawingWatch watch([&seen](TDrawingStep step) {
                            seen[0] += step == TDrawingStep::RepeatLeftOut;
                            seen[1] += step == TDrawingStep::ThinBarsMerged;
                        });
                        pictures[every] = Picture(chart, where);
                    }
                    if (every) {
                        EXPECT_EQ(seen[0] + seen[1], 0) << "drawing every bar takes no shortcut";
                        continue;
                    }
                    leftOut += seen[0];
                    merged += seen[1];
                    shortcuts = seen[0] + seen[1];
                }
                if (shortcuts > 0) {
                    EXPECT_EQ(DifferentPixels(pictures[0], pictures[1]), 0);
                }
            }
    EXPECT_GT(leftOut, 0) << "some repeats were left out";
#if !QB_TEST_ASAN
    // The sanitizer build draws a quarter of the thin bars: too few to a pixel column to merge.
    EXPECT_GT(merged, 0) << "some thin bars were merged";
#else
    (void)merged;
#endif
}

TEST(BarPicturesInAWindow, EveryBarClassPaintsWhatDrawingEveryBarPaintsOnEveryCanvas)
{
    ExpectEveryBarClassPaintsWhatDrawingEveryBarPaints(TWhere::Window);
}

// Printing draws with the chart's canvas on the printer's painter.
TEST(BarPicturesOnPaper, EveryBarClassPrintsWhatDrawingEveryBarPrintsOnEveryCanvas)
{
    ExpectEveryBarClassPaintsWhatDrawingEveryBarPaints(TWhere::Paper);
}

// A frequency graph of 200,000 values drawn in 3D by a window: hundreds of bars to a pixel column,
// most of them equal to the one before. On the smooth canvas a bar drawn again darkens its
// smoothed edges, so repeats are drawn until one changes no pixel; most are still left out.
TEST(FrequencyGraphBars, AFrequencyGraphOfManyValuesLeavesOutMostRepeatsOnTheSmoothCanvas)
{
    seriesexttest::StartSeriesExtModules();
#if QB_TEST_ASAN
    constexpr int bars = 20000;
#else
    constexpr int bars = 200000;
#endif
    TChart chart;
    chart.SetBounds(0, 0, 600, 560);
    chart.SetDefaultCanvas("TGDIPlusCanvas");
    chart.SelectCanvasClass();
    chart.SetView3D(true);
    chart.Legend()->SetVisible(false);
    auto* series = new TBarSeries(&chart);
    series->SetParentChart(&chart);
    series->Marks().SetVisible(false);
    for (int i = 0; i < bars; ++i) series->AddBar(1 + (i % 1000 == 0));
    long long leftOut = 0;
    const TDrawingWatch watch([&leftOut](TDrawingStep step) { leftOut += step == TDrawingStep::RepeatLeftOut; });
    const auto start = std::chrono::steady_clock::now();
    const QImage picture = Picture(chart, TWhere::Window);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d bars in 3D on the smooth canvas: %.2f s, %lld left out\n", bars, seconds, leftOut);
    EXPECT_GT(leftOut, bars / 2);
}

}  // namespace barpictures
