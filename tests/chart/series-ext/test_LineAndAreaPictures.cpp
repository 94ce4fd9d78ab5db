// Lines and areas of many points draw each pixel column's points as the stretch between their
// extremes. The pictures are those of drawing every segment (as a series with its hover on, no
// point hovered, draws), for every line and area class of the gallery, on every canvas a chart
// can have.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/support_TestSeries.h"
#include "chart/graphics/DrawingWatch.h"
#include "chart/series-ext/support_CanvasPictures.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/Series.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ScopeGuard.h"

namespace linepictures {

using namespace canvaspictures;

enum class TData { Noisy, Monotone, WithNulls, OwnColours, NotFinite };

struct TLineCase {
    const char* Name;
    TData Data;
    bool View3D;
    bool Merges;  // on a canvas that sets whole pixels
    std::function<void(TCustomSeries&)> Look;
};

const TLineCase kCases[] = {
    {"noisy", TData::Noisy, false, true, {}},
    {"monotone", TData::Monotone, false, true, {}},
    {"stairs", TData::Noisy, false, true, [](TCustomSeries& s) { s.SetStairs(true); }},
    {"inverted stairs", TData::Noisy, false, true,
     [](TCustomSeries& s) {
         s.SetStairs(true);
         s.SetInvertedStairs(true);
     }},
    {"values kept in the order given", TData::Noisy, false, true,
     [](TCustomSeries& s) {
         s.XValues()->SetOrder(loNone);
         s.YValues()->SetOrder(loNone);
     }},
    {"inverted axes", TData::Noisy, false, true,
     [](TCustomSeries& s) {
         s.HorizAxisObject()->SetInverted(true);
         s.VertAxisObject()->SetInverted(true);
     }},
    {"axis starting past the first points", TData::Noisy, false, true,
     [](TCustomSeries& s) { (s.YMandatory() ? s.HorizAxisObject() : s.VertAxisObject())->SetMinMax(100.5, 800); }},
    // Drawn from the right, the line's last point also draws the segment entering the plot.
    {"inverted axis starting past the first points", TData::Noisy, false, true,
     [](TCustomSeries& s) {
         TChartAxis* along = s.YMandatory() ? s.HorizAxisObject() : s.VertAxisObject();
         along->SetInverted(true);
         along->SetMinMax(100.5, 800);
     }},
    // Most points far beyond the plot, some beyond the pixels a segment is drawn to.
    {"values mostly off the plot", TData::Noisy, false, true,
     [](TCustomSeries& s) { (s.YMandatory() ? s.VertAxisObject() : s.HorizAxisObject())->SetMinMax(495, 505); }},
    // On an axis of fixed range: an automatic one has no span to show them on.
    {"infinite and NaN values", TData::NotFinite, false, true,
     [](TCustomSeries& s) { (s.YMandatory() ? s.VertAxisObject() : s.HorizAxisObject())->SetMinMax(0, 1000); }},
    {"null points", TData::WithNulls, false, true, {}},
    {"null points skipped", TData::WithNulls, false, true, [](TCustomSeries& s) { s.SetTreatNulls(tnSkip); }},
    {"points of their own colours", TData::OwnColours, false, true, {}},
    {"every point coloured", TData::Noisy, false, false, [](TCustomSeries& s) { s.SetColorEachPoint(true); }},
    {"dashed pen", TData::Noisy, false, false, [](TCustomSeries& s) { s.LinePen().SetStyle(psDash); }},
    {"3-pixel pen", TData::Noisy, false, false, [](TCustomSeries& s) { s.LinePen().SetWidth(3); }},
    {"flat-ended pen", TData::Noisy, false, false, [](TCustomSeries& s) { s.LinePen().SetEndStyle(esFlat); }},
    {"XOR pen", TData::Noisy, false, false, [](TCustomSeries& s) { s.LinePen().SetMode(pmXor); }},
    {"see-through colour", TData::Noisy, false, false, [](TCustomSeries& s) { s.SetSeriesColor(0x600000FF); }},
    {"transparency", TData::Noisy, false, false, [](TCustomSeries& s) { s.SetTransparency(40); }},
    {"pointers", TData::Noisy, false, false, [](TCustomSeries& s) { s.Pointer().SetVisible(true); }},
    {"one polyline", TData::Noisy, false, false, [](TCustomSeries& s) { s.SetDrawStyle(dsAll); }},
    {"one polyline, stairs", TData::Noisy, false, false,
     [](TCustomSeries& s) {
         s.SetDrawStyle(dsAll);
         s.SetStairs(true);
     }},
    {"one polyline with pointers", TData::Noisy, false, false,
     [](TCustomSeries& s) {
         s.SetDrawStyle(dsAll);
         s.Pointer().SetVisible(true);
     }},
    {"one curve", TData::Noisy, false, false, [](TCustomSeries& s) { s.SetDrawStyle(dsCurve); }},
    {"3D", TData::Noisy, true, false, {}},
};

// The classes of the gallery drawn as lines or areas.
std::vector<const TClassInfo*> LineClasses()
{
    std::vector<const TClassInfo*> result;
    TDuvSeriesTypes& types = GetGalleryTypeList();
    for (int i = 0; i < types.Count(); ++i) {
        const TClassInfo* cls = types.TypeAt(i)->SeriesClass;
        if (!cls || types.TypeAt(i)->FunctionClass || std::find(result.begin(), result.end(), cls) != result.end())
            continue;
        TChart probe;
        if (dynamic_cast<TCustomSeries*>(CreateChartSeries(&probe, &probe, *cls, nullptr))) result.push_back(cls);
    }
    return result;
}

// The line and area classes, whose points draw only their segments.
bool DrawsOnlySegments(const TClassInfo& cls)
{
    TChart probe;
    TChartSeries* series = CreateChartSeries(&probe, &probe, cls, nullptr);
    return dynamic_cast<TLineSeries*>(series) || dynamic_cast<TAreaSeries*>(series);
}

struct TChartWindow : enginetest::TCountingWindow {
    TRect Client;
    TRect ClientRect() const override { return Client; }
};

// The chart as its window shows it.
QImage Picture(TChart& chart)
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
    chart.Paint(&painter);
    return picture;
}

// Points whose x steps by less than a pixel; noisy values jump across the whole plot.
void Fill(TCustomSeries& series, TData data, int count)
{
    std::mt19937 random(8128);
    std::uniform_real_distribution<double> value(0, 1000);
    for (int i = 0; i < count; ++i) {
        double v = data == TData::Monotone ? i : value(random);
        if (data == TData::NotFinite && i % 53 == 7)
            v = i % 2 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
        if (series.YMandatory())
            series.AddPointXY(i, v);
        else
            series.AddPointXY(v, i);
        if (data == TData::WithNulls && i % 37 == 3) series.SetPointColor(i, clNone);
        if (data == TData::OwnColours && i % 41 == 10) series.SetPointColor(i, 0x00A000);
    }
}

// Every line and area class of the gallery, on every canvas, over the cases: the picture drawn
// with merged columns, or with a plain line's segments handed over in one call, and drawing
// every segment point by point.
TEST(LineAndAreaPictures, MergedColumnsAndLinesInBulkPaintWhatEverySegmentPaintsOnEveryCanvas)
{
    seriesexttest::StartSeriesExtModules();
    const std::vector<const TClassInfo*> classes = LineClasses();
    ASSERT_GE(classes.size(), 4u) << "the gallery lists the line and area classes";
    const std::vector<TCanvasCase> canvases = CanvasCases();
    ASSERT_GE(canvases.size(), 3u);
    long long mergedPictures = 0, bulkPictures = 0;
    for (const TClassInfo* cls : classes)
        for (const TCanvasCase& canvas : canvases)
            for (const TLineCase& c : kCases) {
                SCOPED_TRACE(cls->Name() + " on " + canvas.Name() +
                             ": " + c.Name);
                // Merging is exact where a thin line covers both its ends: on the canvases with
                // their smoothing off. Smoothed edges add up where segments overlap, and the
                // plain canvas leaves out a line's last pixels.
                const bool merges = c.Merges && canvas.SmoothingOff && DrawsOnlySegments(*cls);
                // Values that are not finite guard the merging; classes drawing points of their own
                // (arrows, pictures) do sums on such positions that overflow, a fault of their own.
                if (c.Data == TData::NotFinite && !DrawsOnlySegments(*cls)) continue;
                QImage pictures[2];
                bool merged[2] = {false, false}, bulk[2] = {false, false};
                for (const bool every : {false, true}) {
                    if (every && !merged[false] && !bulk[false]) break;
                    TChart chart;
                    chart.SetBounds(0, 0, 400, 300);
                    ASSERT_TRUE(DrawOn(chart, canvas));
                    chart.SetView3D(c.View3D);
                    chart.Legend()->SetVisible(false);
                    auto* series = dynamic_cast<TCustomSeries*>(CreateChartSeries(&chart, &chart, *cls, nullptr));
                    ASSERT_TRUE(series);
                    series->SetColorEachPoint(false);
                    series->SetSeriesColor(0x000099);
                    series->Marks().SetVisible(false);
                    series->Pointer().SetVisible(false);
                    if (c.Look) c.Look(*series);
                    Fill(*series, c.Data, 1200);
                    // A hover that finds no point changes nothing drawn, but has every segment drawn.
                    if (every) series->GetSelected()->Hover()->SetVisible(true);
                    const TDrawingWatch watch([&](TDrawingStep step) {
                        merged[every] = merged[every] || step == TDrawingStep::ColumnsMerged;
                        bulk[every] = bulk[every] || step == TDrawingStep::LineInBulk;
                    });
                    pictures[every] = Picture(chart);
                }
                EXPECT_EQ(merged[false], merges);
                // A plain line where its columns do not merge.
                if (cls->Name() == "TLineSeries" && !canvas.SmoothingOff && std::string(c.Name) == "noisy") {
                    EXPECT_TRUE(bulk[false]);
                }
                if (!merged[false] && !bulk[false]) continue;
                EXPECT_FALSE(merged[true]);
                EXPECT_FALSE(bulk[true]);
                EXPECT_EQ(DifferentPixels(pictures[0], pictures[1]), 0);
                ++(merged[false] ? mergedPictures : bulkPictures);
            }
    EXPECT_GT(mergedPictures, 0);
    EXPECT_GT(bulkPictures, 0);
}

// A line of 20,000 points turned into an area: its fill shows the series' colour, not the area
// lines of points a fraction of a pixel apart, on every canvas.
TEST(LineAndAreaPictures, AnAreaOfManyPointsIsFilledInTheSeriesColour)
{
    seriesexttest::StartSeriesExtModules();
    struct TSpot {
        double Across;  // share of the plot's width
        double Value;
        bool InFill;
    };
    const TSpot spots[] = {{0.1, 200, true}, {0.5, 200, true}, {0.9, 200, true}, {0.5, 380, true}, {0.5, 900, false}};
    const QRgb seriesColour = qRgb(153, 0, 0);
    for (const TCanvasCase& canvas : CanvasCases())
        for (const bool view3D : {false, true}) {
            SCOPED_TRACE(canvas.Name() + (view3D ? ", 3D" : ", 2D"));
            TChart chart;
            chart.SetBounds(0, 0, 400, 300);
            ASSERT_TRUE(DrawOn(chart, canvas));
            chart.SetView3D(view3D);
            chart.Legend()->SetVisible(false);
            TChartSeries* series = new TLineSeries(&chart);
            series->SetParentChart(&chart);
            series->SetSeriesColor(0x000099);
            series->Marks().SetVisible(false);
            std::mt19937 random(20000);
            std::uniform_real_distribution<double> wobble(-5, 5);
            for (int i = 0; i < 20000; ++i) series->AddPointXY(i, 500 + 80 * std::sin(i / 3000.0) + wobble(random));
            chart.LeftAxis()->SetMinMax(0, 1000);
            ASSERT_TRUE(dynamic_cast<TAreaSeries*>(ConvertSeriesClass(series, TAreaSeries::StaticClass())));
            const QImage picture = Picture(chart);
            const TRect plot = chart.ChartRect;
            for (const TSpot& spot : spots) {
                const int x = plot.Left + static_cast<int>(spot.Across * (plot.Right - plot.Left));
                const int y = chart.LeftAxis()->CalcYPosValue(spot.Value);
                const QRgb seen = picture.pixel(x, y) & 0xFFFFFF;
                if (spot.InFill)
                    EXPECT_EQ(seen, seriesColour & 0xFFFFFF) << spot.Across << " " << spot.Value;
                else
                    EXPECT_NE(seen, seriesColour & 0xFFFFFF) << spot.Across << " " << spot.Value;
            }
        }
}

}  // namespace linepictures
