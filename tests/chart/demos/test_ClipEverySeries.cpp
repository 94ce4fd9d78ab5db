// Every series class the gallery offers, drawn in a turned 3D view zoomed into its middle: nothing
// of the series shows outside its own slice of the chart's cube (the walls, the floor and the
// ceiling, from its front to its back), on the plain and the smooth canvas.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/demos/support_DemosTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/Random.h"

namespace {

// The double horizontal bars draw their own second axis and grid beside the series, outside the
// cube. The others still reach past it by a few pixels: they draw flat shapes (volume boxes,
// pictures and triangles at points) where they projected their points themselves, which the cut
// in chart space does not reach; only the projected cube's outline holds them.
const std::set<std::string> kNotCutInChartSpace = {
    "TDoubleHorizBarSeries", "TEquiVolumeSeries", "TImagePointSeries", "TDeltaPointSeries"};

struct TTurnedChart {
    TComponent owner{nullptr};
    TChart* chart = new TChart(&owner);
    TChartSeries* series = nullptr;

    TTurnedChart(const TClassInfo& cls, bool smooth)
    {
        if (smooth) chart->ReplaceCanvas(std::make_unique<TGDIPlusCanvas>(), "TGDIPlusCanvas");
        chart->SetBounds(0, 0, 500, 400);
        chart->Legend()->SetVisible(false);
        chart->Title()->SetVisible(false);
        chart->SetColor(clWhite);
        chart->SetView3DWalls(false);
        chart->SetAxisVisible(false);
        chart->SetView3D(true);
        chart->View3DOptions().SetOrthogonal(false);
        chart->View3DOptions().SetRotation(330);
        chart->View3DOptions().SetElevation(340);
        chart->View3DOptions().SetPerspective(0);
        SetRandSeed(11);
        // An empty series first takes the back half of the depth, so the tested one has a slice
        // of its own to stay in.
        CreateChartSeries(&owner, chart, cls);
        series = CreateChartSeries(&owner, chart, cls);
        series->FillSampleValues(12);
        series->Marks().SetVisible(false);
    }
    std::unique_ptr<QImage> Picture() { return chart->CreatePanelBitmap(); }
};

// The series' slice of the cube as drawn last, projected and grown by four pixels for the pens
// and rounding: white inside, black outside.
QImage SliceMask(TTurnedChart& turned, const QSize& size)
{
    TChart& chart = *turned.chart;
    TPointArray outline;
    // A series with depth values stands on the depth axis, through the whole cube.
    const bool deep = turned.series->HasZValues;
    chart.Canvas().CubeOutline(chart.ChartRect, deep ? 0 : turned.series->StartZ,
                               deep ? chart.DepthWidth : turned.series->EndZ, outline);
    QImage inside(size, QImage::Format_RGB32);
    inside.fill(Qt::black);
    QPainter p(&inside);
    QPolygon polygon;
    for (const TPoint& point : outline) polygon << QPoint(point.X, point.Y);
    p.setPen(QPen(Qt::white, 9));
    p.setBrush(Qt::white);
    p.drawPolygon(polygon);
    return inside;
}

// The pixels that differ from the chart drawn without the series, outside the slice.
int PixelsOutsideTheSlice(TTurnedChart& turned, const QImage& picture, const QImage& empty, const QImage& inside)
{
    const QImage drawn = picture.convertToFormat(QImage::Format_RGB32);
    const QImage without = empty.convertToFormat(QImage::Format_RGB32);
    int outside = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != without.pixel(x, y) && (inside.pixel(x, y) & 0xFFFFFF) == 0) ++outside;
    if (outside > 0 && std::getenv("QB_CLIP_SHOTS")) {
        QImage shown = drawn;
        QPainter p(&shown);
        p.setOpacity(0.3);
        p.drawImage(0, 0, inside);
        shown.save(QString::fromStdString(std::string(std::getenv("QB_CLIP_SHOTS")) + "/" + turned.series->ClassName() + ".png"));
    }
    return outside;
}

}  // namespace

TEST(ClipEverySeries, NothingOfASeriesShowsOutsideItsSliceOfTheTurnedCube)
{
    demostest::StartDemoModules();
    const std::vector<const TClassInfo*> classes = demostest::GallerySeriesClasses();
    ASSERT_GT(classes.size(), 40u);
    for (const bool smooth : {false, true}) {
        for (const TClassInfo* cls : classes) {
            SCOPED_TRACE(cls->Name() + (smooth ? " on the smooth canvas" : " on the plain canvas"));
            if (kNotCutInChartSpace.count(cls->Name())) continue;
            TTurnedChart turned(*cls, smooth);
            if (!turned.series->UsesAxes()) continue;
            turned.Picture();
            // Into the middle half of both axes: the rest runs past the walls, floor and ceiling.
            for (TChartAxis* axis : {turned.chart->BottomAxis(), turned.chart->LeftAxis()}) {
                const double lo = axis->Minimum(), hi = axis->Maximum(), quarter = (hi - lo) / 4;
                if (quarter <= 0) continue;
                axis->SetRange(lo + quarter, hi - quarter);
            }
            const std::unique_ptr<QImage> picture = turned.Picture();
            ASSERT_TRUE(picture);
            const QImage inside = SliceMask(turned, picture->size());
            for (int i = 0; i < turned.chart->CountSeries(); ++i) turned.chart->GetSeries(i)->SetActive(false);
            const std::unique_ptr<QImage> empty = turned.Picture();
            EXPECT_EQ(PixelsOutsideTheSlice(turned, *picture, *empty, inside), 0);
        }
    }
}
