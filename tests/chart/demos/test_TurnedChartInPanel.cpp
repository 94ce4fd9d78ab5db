// Every series class the gallery offers on a turned, zoomed 3D chart with walls, axes, titles, a
// legend, a cursor and the data table tool: drawn into a larger picture or printed on a larger
// paper, no pixel falls outside the chart's own rectangle; and the layout itself keeps the
// projected chart, its labels and the table inside the panel.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chart/demos/support_DemosTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/DuvDataTableTool.h"
#include "platform/core/Random.h"

namespace {

struct TView {
    const char* Name;
    int Rotation, Elevation, Zoom;
};

// The views: turned both ways, looked at from below, zoomed in.
constexpr TView kViews[] = {
    {"rotation 315, zoom 125", 315, 345, 125},
    {"rotation 315, elevation 325", 315, 325, 100},
    {"rotation 45, elevation 20, zoom 125", 45, 20, 125},
};

struct TTurnedTableChart {
    TComponent owner{nullptr};
    TChart* chart = new TChart(&owner);
    TChartSeries* series = nullptr;

    TTurnedTableChart(const TClassInfo& cls, const TView& view, std::unique_ptr<TCanvas3D> canvas = nullptr)
    {
        if (canvas) chart->ReplaceCanvas(std::move(canvas), "TRecordingCanvas");
        chart->SetBounds(0, 0, 500, 400);
        chart->SetColor(clWhite);
        chart->Title()->SetVisible(true);
        chart->Title()->SetText("Turned chart");
        chart->SetView3D(true);
        chart->View3DOptions().SetOrthogonal(false);
        chart->View3DOptions().SetRotation(view.Rotation);
        chart->View3DOptions().SetElevation(view.Elevation);
        chart->View3DOptions().SetZoom(view.Zoom);
        SetRandSeed(5);
        series = CreateChartSeries(&owner, chart, cls);
        series->FillSampleValues(8);
        auto* table = new TDataTableTool(&owner);
        table->SetParentChart(chart);
        auto* cursor = new TCursorTool(&owner);
        cursor->SetParentChart(chart);
    }
};

constexpr QRgb kOutside = 0xFF00FF00;

// The pixels of the picture outside r that are no longer the colour it was filled with.
int PixelsOutside(const QImage& picture, const TRect& r)
{
    int outside = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) && picture.pixel(x, y) != kOutside) ++outside;
    return outside;
}

}  // namespace

TEST(TurnedChartInPanel, NoPixelOfAnySeriesClassFallsOutsideThePanelOrItsPlaceOnThePaper)
{
    demostest::StartDemoModules();
    const std::vector<const TClassInfo*> classes = demostest::GallerySeriesClasses();
    ASSERT_GT(classes.size(), 40u);
    const TRect place{60, 50, 560, 450};
    for (const TView& view : kViews) {
        for (const TClassInfo* cls : classes) {
            SCOPED_TRACE(cls->Name() + ", " + view.Name);
            TTurnedTableChart turned(*cls, view);
            for (const bool paper : {false, true}) {
                SCOPED_TRACE(paper ? "printed" : "drawn");
                QImage picture(620, 500, QImage::Format_RGB32);
                picture.fill(kOutside);
                QPainter painter(&picture);
                if (paper)
                    turned.chart->PrintPartialCanvas(&painter, place);
                else
                    turned.chart->DrawToCanvasUnbuffered(&painter, place);
                painter.end();
                const int outside = PixelsOutside(picture, place);
                EXPECT_EQ(outside, 0);
                if (std::getenv("QB_CLIP_SHOTS") && (outside > 0 || std::getenv("QB_CLIP_SHOTS_ALL")))
                    picture.save(QString::fromStdString(std::string(std::getenv("QB_CLIP_SHOTS")) + "/" + cls->Name() +
                                                        "-" + std::to_string(view.Rotation) + "-" +
                                                        std::to_string(view.Elevation) + "-" + std::to_string(view.Zoom) +
                                                        (paper ? "-printed" : "-drawn") + ".png"));
            }
        }
    }
}

namespace {

// Where each drawing call reached on the recording canvas, cut to nothing.
struct TReach {
    TRect Box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    std::string Call;
    void Take(int x, int y, const std::string& call)
    {
        if (x >= Box.Left && x <= Box.Right && y >= Box.Top && y <= Box.Bottom) return;
        Box = {std::min(Box.Left, x), std::min(Box.Top, y), std::max(Box.Right, x), std::max(Box.Bottom, y)};
        Call = call;
    }
};

}  // namespace

// The layout, not only a clip, keeps the turned chart in its panel: the walls' corners, the axis
// labels and the table's texts and lines all stand inside the panel's border; zoomed in, the table
// stays whole in the panel and the cursor's line under the title.
TEST(TurnedChartInPanel, TheLayoutPlacesTheTurnedChartItsLabelsAndTheTableInsideThePanel)
{
    demostest::StartDemoModules();
    const std::vector<const TClassInfo*> classes = demostest::GallerySeriesClasses();
    int cursorsDrawn = 0;
    for (const TView& view : kViews) {
        for (const TClassInfo* cls : classes) {
            SCOPED_TRACE(cls->Name() + ", " + view.Name);
            TTurnedTableChart turned(*cls, view, std::make_unique<TRecordingCanvas>());
            if (!turned.series->UsesAxes()) continue;
            auto& canvas = static_cast<TRecordingCanvas&>(turned.chart->Canvas());
            canvas.Clear();
            turned.chart->DrawToCanvas(nullptr, turned.chart->GetPanelRect());
            // Only what the axes and the table draw: a series may draw past the cube by its own
            // choice, which the clip takes care of.
            // Zoomed in, the cube is enlarged on purpose and cut at the panel; the table keeps
            // its place whole inside the panel and the cursor its line under the title.
            const bool zoomed = view.Zoom != 100;
            TReach reach, cursor;
            int depth = 0;
            bool tableDone = false;
            for (const TRecordedCall& call : canvas.Calls) {
                if (call.Name == "PushTransform") {
                    const bool table = call.Args == "\"DataTable\"";
                    const bool ours = table || (!zoomed && call.Args == "\"Axes\"");
                    if (depth > 0 || ours) ++depth;
                    tableDone = tableDone || table;
                    continue;
                }
                if (call.Name == "PopTransform") {
                    if (depth > 0) --depth;
                    continue;
                }
                int x = 0, y = 0;
                if (std::sscanf(call.Args.c_str(), "%d,%d", &x, &y) != 2) continue;
                // The tools draw in their list's order: after the table, the cursor.
                if (depth == 0 && tableDone && (call.Name == "MoveTo" || call.Name == "LineTo"))
                    cursor.Take(x, y, call.Name + "(" + call.Args + ")");
                if (depth == 0) continue;
                if (call.Name == "TextOut" || call.Name == "MoveTo" || call.Name == "LineTo")
                    reach.Take(x, y, call.Name + "(" + call.Args + ")");
            }
            const TRect panel = turned.chart->GetPanelRect();
            const TRect title = turned.chart->Title()->GetBounds();
            cursorsDrawn += cursor.Call.empty() ? 0 : 1;
            EXPECT_TRUE(cursor.Call.empty() || (cursor.Box.Top >= title.Bottom && cursor.Box.Bottom <= panel.Bottom &&
                                                     cursor.Box.Left >= panel.Left && cursor.Box.Right <= panel.Right))
                << "cursor reached " << cursor.Box.Left << "," << cursor.Box.Top << " - " << cursor.Box.Right << ","
                << cursor.Box.Bottom << " (title ends at " << title.Bottom << ") last grown by " << cursor.Call;
            EXPECT_TRUE(reach.Box.Left >= panel.Left && reach.Box.Top >= panel.Top && reach.Box.Right <= panel.Right &&
                        reach.Box.Bottom <= panel.Bottom)
                << "reached " << reach.Box.Left << "," << reach.Box.Top << " - " << reach.Box.Right << ","
                << reach.Box.Bottom << " last grown by " << reach.Call;
            if (zoomed) continue;
            const TRect& cr = turned.chart->ChartRect;
            for (const int x : {cr.Left, cr.Right})
                for (const int y : {cr.Top, cr.Bottom})
                    for (const int z : {0, turned.chart->DepthWidth}) {
                        TPoint corner;
                        canvas.Project(x, y, z, corner);
                        EXPECT_TRUE(corner.X >= panel.Left && corner.X <= panel.Right && corner.Y >= panel.Top &&
                                    corner.Y <= panel.Bottom)
                            << "cube corner " << x << "," << y << "," << z << " at " << corner.X << "," << corner.Y;
                    }
        }
    }
    EXPECT_GT(cursorsDrawn, 40);
}
