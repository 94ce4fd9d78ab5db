// Every series class the gallery offers on a turned, zoomed 3D chart with walls, axes, titles, a
// legend, a cursor and the data table tool: drawn into a larger picture or printed on a larger
// paper, no pixel falls outside the chart's own rectangle; and the layout itself keeps the
// projected chart, its labels and the table inside the panel, the labels clear of the titles
// and the legend from every side.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/demos/support_DemosTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvGDIPlus.h"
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
    TCursorTool* cursor = nullptr;

    TTurnedTableChart(const TClassInfo& cls, const TView& view, std::unique_ptr<TCanvas3D> canvas = nullptr,
                      const std::string& canvasClass = "TRecordingCanvas", bool withTable = true)
    {
        if (canvas) chart->ReplaceCanvas(std::move(canvas), canvasClass);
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
        if (withTable) {
            auto* table = new TDataTableTool(&owner);
            table->SetParentChart(chart);
        }
        cursor = new TCursorTool(&owner);
        cursor->SetParentChart(chart);
    }
};

// The line series as the gallery offers it.
const TClassInfo* GalleryLineSeries()
{
    demostest::StartDemoModules();
    for (const TClassInfo* cls : demostest::GallerySeriesClasses())
        if (cls->Name() == "TLineSeries") return cls;
    return nullptr;
}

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

namespace {

// Records where each text stands as drawn (the recorded call holds only its anchor), which axis
// drew it as a label or a title, and where the data table tool drew its texts and lines. On the
// recording canvas or on a real one, which measures texts with its fonts.
struct TTextBoxes {
    enum TKind { Other, Label, Title, Table };
    struct TBox {
        TRect Rect;
        std::string Text;
        bool Label;
        TKind Kind;
        const void* Axis;
    };
    std::vector<TBox> Boxes;
    // Whose titles count as axis titles (the chart's titles draw in groups of that name too).
    std::vector<const void*> Axes;
    // Everything the table drew, texts and lines.
    TRect TableRect{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

template <class TBase>
class TTextBoxCanvasOn : public TBase, public TTextBoxes {
public:
    TDuvTransform* PushTransform(const std::string& name, TDuvTransform* transform, void* visual) override
    {
        const TKind outer = groups_.empty() ? Other : groups_.back().first;
        const void* outerAxis = groups_.empty() ? nullptr : groups_.back().second;
        if (outer != Other)
            groups_.push_back({outer, outerAxis});
        else if (name == "Labels" || (name == "Title" && std::find(Axes.begin(), Axes.end(), visual) != Axes.end()))
            groups_.push_back({name == "Labels" ? Label : Title, visual});
        else
            groups_.push_back({name == "DataTable" ? Table : Other, nullptr});
        return TBase::PushTransform(name, transform, visual);
    }
    void PopTransform() override
    {
        if (!groups_.empty()) groups_.pop_back();
        TBase::PopTransform();
    }
    void TextOut(int x, int y, const std::string& text) override
    {
        const TSize size = this->TextExtent(text);
        const int align = this->GetTextAlign();
        const int left = (align & TA_CENTER) == TA_CENTER ? x - size.cx / 2 : (align & TA_RIGHT) ? x - size.cx : x;
        const int top = (align & TA_BOTTOM) ? y - size.cy : y;
        Take({left, top, left + size.cx, top + size.cy}, text);
        TBase::TextOut(x, y, text);
    }
    // Turned a quarter either way about its anchor.
    void RotateLabel(int x, int y, const std::string& text, double angle, bool flag) override
    {
        const TSize size = this->TextExtent(text);
        const int align = this->GetTextAlign();
        const int back = (align & TA_CENTER) == TA_CENTER ? size.cx / 2 : (align & TA_RIGHT) ? size.cx : 0;
        if (angle == 90)
            Take({x, y - size.cx + back, x + size.cy, y + back}, text);
        else if (angle == 270)
            Take({x - size.cy, y - back, x, y + size.cx - back}, text);
        else if (angle == 0)
            Take({x - back, y, x - back + size.cx, y + size.cy}, text);
        TBase::RotateLabel(x, y, text, angle, flag);
    }
    void MoveTo(int x, int y) override
    {
        pen_ = {x, y};
        TBase::MoveTo(x, y);
    }
    void LineTo(int x, int y) override
    {
        if (Kind() == Table) Grow({std::min(pen_.X, x), std::min(pen_.Y, y), std::max(pen_.X, x), std::max(pen_.Y, y)});
        pen_ = {x, y};
        TBase::LineTo(x, y);
    }

private:
    TKind Kind() const { return groups_.empty() ? Other : groups_.back().first; }
    void Grow(const TRect& r)
    {
        TableRect = {std::min(TableRect.Left, r.Left), std::min(TableRect.Top, r.Top),
                     std::max(TableRect.Right, r.Right), std::max(TableRect.Bottom, r.Bottom)};
    }
    void Take(const TRect& r, const std::string& text)
    {
        const TKind kind = Kind();
        if (kind == Table) Grow(r);
        Boxes.push_back({r, text, kind == Label, kind, groups_.empty() ? nullptr : groups_.back().second});
    }
    std::vector<std::pair<TKind, const void*>> groups_;
    TPoint pen_{0, 0};
};

using TTextBoxCanvas = TTextBoxCanvasOn<TRecordingCanvas>;

bool Overlap(const TRect& a, const TRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

std::string RectText(const TRect& r)
{
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + " - " + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

}  // namespace

// Zoomed in, the projection carries the outer labels past the panel: as on a zoomed flat chart,
// whose labels beyond the range are left out, a label that would be cut is not drawn at all.
TEST(TurnedChartInPanel, NoAxisLabelOfAZoomedChartIsCutAtThePanel)
{
    demostest::StartDemoModules();
    const std::vector<const TClassInfo*> classes = demostest::GallerySeriesClasses();
    for (const TView& view : {kViews[0], kViews[2]}) {
        for (const TClassInfo* cls : classes) {
            SCOPED_TRACE(cls->Name() + ", " + view.Name);
            TTurnedTableChart turned(*cls, view, std::make_unique<TTextBoxCanvas>());
            auto& canvas = static_cast<TTextBoxCanvas&>(turned.chart->Canvas());
            canvas.Boxes.clear();
            turned.chart->DrawToCanvas(nullptr, turned.chart->GetPanelRect());
            const TRect panel = turned.chart->GetPanelRect();
            int labels = 0;
            for (const auto& box : canvas.Boxes) {
                if (!box.Label) continue;
                ++labels;
                const TRect& r = box.Rect;
                EXPECT_TRUE(r.Left >= panel.Left && r.Top >= panel.Top && r.Right <= panel.Right && r.Bottom <= panel.Bottom)
                    << "label \"" << box.Text << "\" at " << r.Left << "," << r.Top << " - " << r.Right << "," << r.Bottom;
            }
            // Only the outer labels go, and those the table's rows kept inside the panel cover:
            // the chart keeps its axes readable.
            if (turned.series->UsesAxes()) {
                bool covered = false;
                for (TChartAxis* axis : turned.chart->AxesList()) {
                    const TRect rows = axis->HookRowsOnScreen();
                    covered = covered || (!rows.IsEmpty() && Overlap(rows, axis->LabelsOnScreen));
                }
                EXPECT_TRUE(labels > 0 || covered);
            }
        }
    }
}

// The cursor's scope stands where the cursor is; moved to the top corners of a zoomed chart, the
// projection carries it up into the title, and every form of it stops at the room the title and
// legend leave as the cursor's lines do: no pixel outside that room changes for the cursor.
TEST(TurnedChartInPanel, TheCursorsScopeOfAZoomedChartStaysInTheRoomTheTitleLeaves)
{
    const TClassInfo* line = GalleryLineSeries();
    ASSERT_NE(line, nullptr);
    const auto draw = [](TChart& chart) {
        QImage picture(500, 400, QImage::Format_RGB32);
        picture.fill(kOutside);
        QPainter painter(&picture);
        chart.DrawToCanvasUnbuffered(&painter, {0, 0, 500, 400});
        return picture;
    };
    int scopesSeen = 0;
    const auto check = [&](const char* canvasClass, const TView& view, TScopeCursorStyle scope, bool left) {
        TTurnedTableChart turned(*line, view, FindCanvasClass(canvasClass).Create(), canvasClass);
        TCursorTool& cursor = *turned.cursor;
        cursor.SetStyle(cssScopeOnly);
        cursor.SetScopeStyle(scope);
        cursor.SetScopeSize(12);
        cursor.SetHorizSize(10);
        cursor.SetVertSize(10);
        cursor.SetActive(false);
        const QImage without = draw(*turned.chart);
        cursor.SetXValue(left ? turned.series->MinXValue() : turned.series->MaxXValue());
        cursor.SetYValue(turned.series->MaxYValue());
        cursor.SetActive(true);
        const QImage with = draw(*turned.chart);
        const TRect room = turned.chart->ChartRoom;
        ASSERT_FALSE(room.IsEmpty());
        int changed = 0, changedInside = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) == without.pixel(x, y)) continue;
                const bool inside = x >= room.Left && x <= room.Right && y >= room.Top && y <= room.Bottom;
                ++(inside ? changedInside : changed);
            }
        EXPECT_EQ(changed, 0) << "room " << room.Left << "," << room.Top << " - " << room.Right << "," << room.Bottom;
        scopesSeen += changedInside > 0 ? 1 : 0;
    };
    // The canvases clip a rectangle a pixel apart: both are held to the room.
    for (const char* canvasClass : {"TGDIPlusCanvas", "TDuvCanvas3D"})
        for (const TView& view : {kViews[0], kViews[2]})
            for (const TScopeCursorStyle scope : {scsRectangle, scsCircle, scsDiamond, scsCamera})
                for (const bool left : {true, false}) {
                    SCOPED_TRACE(std::string(canvasClass) + ", " + view.Name + ", scope " +
                                 std::to_string(static_cast<int>(scope)) + (left ? ", top left" : ", top right"));
                    check(canvasClass, view, scope, left);
                }
    // Not every corner is left in the room, but the scope is drawn where it is.
    EXPECT_GT(scopesSeen, 8);
}

// A turned axis carries its labels along a slanting line; its title stands beyond them on the
// screen, as on a flat chart, and not among them, at every view and on every series class with
// axes.
TEST(TurnedChartInPanel, NoAxisTitleOfATurnedChartStandsAmongItsLabels)
{
    demostest::StartDemoModules();
    constexpr TView views[] = {
        {"rotation 315, elevation 325", 315, 325, 100},
        {"rotation 45, elevation 20", 45, 20, 100},
        {"rotation 315, zoom 125", 315, 345, 125},
    };
    int titlesSeen = 0;
    for (const TView& view : views) {
        for (const TClassInfo* cls : demostest::GallerySeriesClasses()) {
            SCOPED_TRACE(cls->Name() + ", " + view.Name);
            TTurnedTableChart turned(*cls, view, std::make_unique<TTextBoxCanvas>(), "TRecordingCanvas", false);
            if (!turned.series->UsesAxes()) continue;
            TChart& chart = *turned.chart;
            for (TChartAxis* axis : {chart.BottomAxis(), chart.TopAxis(), chart.LeftAxis(), chart.RightAxis()})
                axis->GetTitle()->SetCaption("Category WEATH");
            auto& canvas = static_cast<TTextBoxCanvas&>(chart.Canvas());
            canvas.Boxes.clear();
            for (TChartAxis* axis : chart.AxesList()) canvas.Axes.push_back(axis);
            chart.DrawToCanvas(nullptr, chart.GetPanelRect());
            for (const auto& title : canvas.Boxes) {
                if (title.Kind != TTextBoxCanvas::Title) continue;
                ++titlesSeen;
                for (const auto& label : canvas.Boxes)
                    if (label.Kind == TTextBoxCanvas::Label && label.Axis == title.Axis) {
                        EXPECT_FALSE(Overlap(title.Rect, label.Rect))
                            << "title at " << RectText(title.Rect) << ", label \"" << label.Text << "\" at "
                            << RectText(label.Rect);
                    }
            }
        }
    }
    EXPECT_GT(titlesSeen, 100);
}

// Zoomed or turned, the data table keeps its room whole inside the panel; no label of any axis
// stands in it.
TEST(TurnedChartInPanel, NoAxisLabelStandsInTheDataTablesRoom)
{
    demostest::StartDemoModules();
    int tables = 0;
    for (const TView& view : kViews) {
        for (const TClassInfo* cls : demostest::GallerySeriesClasses()) {
            SCOPED_TRACE(cls->Name() + ", " + view.Name);
            TTurnedTableChart turned(*cls, view, std::make_unique<TTextBoxCanvas>());
            if (!turned.series->UsesAxes()) continue;
            TChart& chart = *turned.chart;
            chart.BottomAxis()->GetTitle()->SetCaption("Category WEATH");
            auto& canvas = static_cast<TTextBoxCanvas&>(chart.Canvas());
            canvas.Boxes.clear();
            for (TChartAxis* axis : chart.AxesList()) canvas.Axes.push_back(axis);
            chart.DrawToCanvas(nullptr, chart.GetPanelRect());
            // As on the flat chart, the table's first row line may touch the last pixel row of
            // a label's cell (the text stands clear of it): the table is held one pixel in.
            const TRect drawn = canvas.TableRect;
            if (drawn.Left > drawn.Right) continue;
            const TRect table{drawn.Left + 1, drawn.Top + 1, drawn.Right - 1, drawn.Bottom - 1};
            ++tables;
            for (const auto& box : canvas.Boxes)
                if (box.Kind == TTextBoxCanvas::Label || box.Kind == TTextBoxCanvas::Title) {
                    EXPECT_FALSE(Overlap(box.Rect, table))
                        << (box.Kind == TTextBoxCanvas::Title ? "title \"" : "label \"") << box.Text << "\" at "
                        << RectText(box.Rect) << ", table at " << RectText(table);
                }
        }
    }
    EXPECT_GT(tables, 100);
}

// Sizing, fitting the turned cube, measuring the labels on the screen and painting them share each
// value label's text: one drawing of any gallery class formats it once, unless a handler gives the
// texts (the series that label their axes themselves), which is asked each time.
TEST(TurnedChartInPanel, ADrawingOfAnySeriesClassFormatsEachLabelValueOnce)
{
    demostest::StartDemoModules();
    for (const TClassInfo* cls : demostest::GallerySeriesClasses()) {
        SCOPED_TRACE(cls->Name());
        TTurnedTableChart turned(*cls, kViews[0]);
        QImage picture(500, 400, QImage::Format_RGB32);
        QPainter painter(&picture);
        turned.chart->DrawToCanvasUnbuffered(&painter, {0, 0, 500, 400});
        std::map<std::pair<const TChartAxis*, double>, int> formatted;
        {
            const TLabelFormatWatch watch([&](const TChartAxis& axis, double value) { ++formatted[{&axis, value}]; });
            turned.chart->DrawToCanvasUnbuffered(&painter, {0, 0, 500, 400});
        }
        painter.end();
        for (const auto& [key, times] : formatted) {
            if (key.first->HasGetAxisLabel()) continue;
            EXPECT_EQ(times, 1) << key.first->AxisGroupName() << " label at " << key.second;
        }
    }
}


// Turned any way and looked at from anywhere the editor allows, an axis' labels may stand on
// another side of the cube than the room the flat layout kept for them (from high above, up in
// the title; from behind, over the legend; from below, in the foot): the layout keeps each label
// clear of the titles and the legend and inside the panel, on the real canvases with their fonts.
TEST(TurnedChartInPanel, NoAxisLabelOfATurnedChartStandsInATitleOrTheLegendOrPastThePanel)
{
    const TClassInfo* line = GalleryLineSeries();
    ASSERT_NE(line, nullptr);
    struct TCanvasCase {
        const char* Name;
        std::unique_ptr<TCanvas3D> (*Create)();
    };
    const TCanvasCase canvases[] = {
        {"TRecordingCanvas", []() -> std::unique_ptr<TCanvas3D> { return std::make_unique<TTextBoxCanvas>(); }},
        {"TDuvCanvas3D", []() -> std::unique_ptr<TCanvas3D> { return std::make_unique<TTextBoxCanvasOn<TDuvCanvas3D>>(); }},
        {"TGDIPlusCanvas",
         []() -> std::unique_ptr<TCanvas3D> { return std::make_unique<TTextBoxCanvasOn<TGDIPlusCanvas>>(); }},
    };
    // The graph window's panel and the table window's strip.
    for (const TCanvasCase& kind : canvases) {
        int labelsSeen = 0;
        for (const TSize size : {TSize{500, 400}, TSize{900, 250}})
            for (int rotation = 0; rotation < 360; rotation += 15)
                for (int elevation = 270; elevation <= 360; elevation += 15) {
                    SCOPED_TRACE(std::string(kind.Name) + ", " + std::to_string(size.cx) + " x " + std::to_string(size.cy) +
                                 ", rotation " + std::to_string(rotation) + ", elevation " + std::to_string(elevation));
                    const TView view{"", rotation, elevation, 100};
                    TTurnedTableChart turned(*line, view, kind.Create(), kind.Name, false);
                    TChart& chart = *turned.chart;
                    chart.Foot()->SetText("Collected in the field");
                    chart.SetBounds(0, 0, size.cx, size.cy);
                    auto& boxes = dynamic_cast<TTextBoxes&>(chart.Canvas()).Boxes;
                    boxes.clear();
                    QImage picture(size.cx, size.cy, QImage::Format_RGB32);
                    QPainter painter(&picture);
                    chart.DrawToCanvasUnbuffered(&painter, {0, 0, size.cx, size.cy});
                    painter.end();
                    const std::pair<const char*, TRect> shapes[] = {
                        {"title", chart.Title()->GetBounds()},
                        {"foot", chart.Foot()->GetBounds()},
                        {"legend", chart.Legend()->Bounds},
                    };
                    for (const auto& box : boxes) {
                        if (box.Kind != TTextBoxes::Label) continue;
                        ++labelsSeen;
                        for (const auto& [name, shape] : shapes)
                            EXPECT_FALSE(Overlap(box.Rect, shape)) << "label \"" << box.Text << "\" at "
                                                                  << RectText(box.Rect) << ", " << name << " at "
                                                                  << RectText(shape);
                        // The layout, the axis titles and a data table go by where the labels were
                        // measured: each stands there as drawn.
                        const TRect& measured = static_cast<const TChartAxis*>(box.Axis)->LabelsOnScreen;
                        EXPECT_TRUE(box.Rect.Left >= measured.Left && box.Rect.Top >= measured.Top &&
                                    box.Rect.Right <= measured.Right && box.Rect.Bottom <= measured.Bottom)
                            << "label \"" << box.Text << "\" at " << RectText(box.Rect) << ", measured at "
                            << RectText(measured);
                    }
                    // A label past the panel is left out when drawn: where they were measured tells.
                    const TRect panel = chart.GetPanelRect();
                    for (const TChartAxis* axis : chart.AxesList()) {
                        const TRect& r = axis->LabelsOnScreen;
                        if (!axis->AxisIsVisible || r.IsEmpty()) continue;
                        EXPECT_TRUE(r.Left >= panel.Left && r.Top >= panel.Top && r.Right <= panel.Right &&
                                    r.Bottom <= panel.Bottom)
                            << axis->AxisGroupName() << " labels at " << RectText(r);
                    }
                }
        EXPECT_GT(labelsSeen, 3000) << kind.Name;
    }
}
