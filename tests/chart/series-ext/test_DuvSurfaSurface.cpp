// Surfaces and water falls: the cell walk, the hidden-cell order, one cell on the recording
// canvas, strips, sides, the hover mark, hit tests, the gallery, chart files and real pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>


#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"

using seriestest::TTestChart;

namespace {

// gtest builds a new fixture for every test, so the chart and its recording start fresh there.
// Inside one test they are shared, so loops over cases have to clear series, axis directions and
// recorded calls themselves.
class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        chart.SetView3D(true);
        // This tilted view is just the starting point. Tests that depend on the angle set their
        // own rotation, and the loops over cases set it again for every case.
        chart.View3DOptions().SetOrthogonal(false);
        chart.View3DOptions().SetPerspective(0);
        chart.View3DOptions().SetRotation(345);
        chart.View3DOptions().SetElevation(345);
    }
    // Adds the points row by row, so node [x][z] gets index (z - 1) * columns + (x - 1); in a 3 by
    // 3 grid, index 4 is the centre node [2][2]. The height x * 10 + z tells the nodes apart:
    // [2][1] is 21 and [1][2] is 12.
    template <class S = TSurfaceSeries>
    S* Grid(int columns, int rows)
    {
        auto* series = seriestest::AddSeriesTo<S>(chart);
        for (int z = 1; z <= rows; ++z)
            for (int x = 1; x <= columns; ++x) series->AddXYZ(x, x * 10 + z, z);
        // Several tests ask for the draw order or read GridIndex before anything is drawn, so the
        // index is built here. Points added after this call leave it stale until it is filled
        // again.
        series->FillGridIndex();
        return series;
    }
    // Lets one test run many cases on the same chart. Freeing a series has to take it out of the
    // list, or this loop would not end. The axis directions are reset because a case may have
    // inverted them; rotation and perspective are left as they are.
    void RemoveSeries()
    {
        while (chart.SeriesList().Count() > 0) {
            chart.GetSeries(0)->Free();
        }
        chart.BottomAxis()->SetInverted(false);
        chart.DepthAxis()->SetInverted(false);
    }
    // Returns copies in the order the calls were recorded, so a result stays usable after the
    // recording is cleared. The const_cast is there to reach the recording from a const method,
    // which then just reads it.
    std::vector<TRecordedCall> CallsNamed(const std::string& name) const
    {
        std::vector<TRecordedCall> calls;
        for (const TRecordedCall& call : const_cast<TTestChart&>(chart).Recording().Calls)
            if (call.Name == name) calls.push_back(call);
        return calls;
    }
    TTestChart chart;
};

// Builds the "x:y" form in which the recording canvas writes a corner, so expected arguments can
// be compared as plain text. The tests draw the chart first, then read these screen positions.
std::string Point(const TSurfaceSeries& s, int index)
{
    return std::to_string(s.ScreenX()[static_cast<std::size_t>(index)]) + ":" +
           std::to_string(s.ScreenY()[static_cast<std::size_t>(index)]);
}

// A step is the offset from a walked column or row to the other edge of the same cell. With four
// columns and step -1 the walk is 2, 3, 4, and column 2 pairs with column 1. With step 1 it is 3,
// 2, 1, and column 3 pairs with column 4. The edge column that has no partner in that direction is
// left out.
TEST_F(SurfaceTest, CellWalkFollowsDepthOrderAndAxisDirection)
{
    struct Case {
        int rotation;       // 180 reverses the depth order
        bool horizInverted;  // draws backwards on the axis
        bool waterFall;
        // A surface cell needs two rows, so three rows give two entries. A water fall strip lies
        // within one row, so there all three rows are walked.
        std::vector<int> columns, rows;
        int columnStep, rowStep;
    };
    const Case cases[] = {
        {0, false, false, {2, 3, 4}, {3, 2}, -1, -1},
        {180, false, false, {2, 3, 4}, {1, 2}, -1, 1},
        {0, true, false, {3, 2, 1}, {3, 2}, 1, -1},
        {180, true, false, {3, 2, 1}, {1, 2}, 1, 1},
        {0, false, true, {2, 3, 4}, {3, 2, 1}, -1, -1},
        {180, false, true, {2, 3, 4}, {1, 2, 3}, -1, 1},
    };
    for (const Case& c : cases) {
        RemoveSeries();
        // Both branches yield a TSurfaceSeries pointer, since the water fall series derives from
        // it; the checks below then run through the base class.
        TSurfaceSeries* series = c.waterFall ? Grid<TWaterFallSeries>(4, 3) : Grid(4, 3);
        chart.View3DOptions().SetRotation(c.rotation);
        chart.BottomAxis()->SetInverted(c.horizInverted);
        // Has to run after the rotation and axis direction are set, and before the steps are
        // checked, because the same call settles ColumnStep and RowStep too.
        const TSurfaceSeries::TDrawOrder& order = series->CalcDrawOrder();
        EXPECT_EQ(order.Columns, c.columns) << c.rotation << " " << c.horizInverted << " " << c.waterFall;
        EXPECT_EQ(order.Rows, c.rows) << c.rotation << " " << c.horizInverted << " " << c.waterFall;
        EXPECT_EQ(series->ColumnStep, c.columnStep);
        EXPECT_EQ(series->RowStep, c.rowStep);
    }
}

// With perspective on and a rotation of 0, 180 or 360, the plain walk is taken alternately from
// its two ends, so the middle column is drawn last: 2, 3, 4, 5, 6 becomes 2, 6, 3, 5, 4. One
// degree of rotation, or a perspective of 0, brings back the plain walk.
TEST_F(SurfaceTest, CentreOutColumnsOnlyStraightOnWithPerspective)
{
    struct Case {
        int perspective, rotation;
        bool horizInverted;
        std::vector<int> columns;
    };
    const Case cases[] = {
        {1, 0, false, {2, 6, 3, 5, 4}},   {1, 180, false, {2, 6, 3, 5, 4}}, {1, 0, true, {5, 1, 4, 2, 3}},
        {0, 0, false, {2, 3, 4, 5, 6}},   {1, 1, false, {2, 3, 4, 5, 6}},   {50, 360, true, {5, 1, 4, 2, 3}},
        {0, 180, true, {5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        RemoveSeries();
        TSurfaceSeries* series = Grid(6, 2);
        chart.View3DOptions().SetPerspective(c.perspective);
        chart.View3DOptions().SetRotation(c.rotation);
        chart.BottomAxis()->SetInverted(c.horizInverted);
        EXPECT_EQ(series->CalcDrawOrder().Columns, c.columns) << c.perspective << " " << c.rotation;
    }
}

// The hidden-cell order applies strictly less than 30 degrees away from 0 or 180, counted around
// the full circle. The two lists sit on both sides of each limit: 29 and 331 are in, 30 and 330
// are out.
TEST_F(SurfaceTest, HiddenCellOrderNearTheFrontOrTheBackOnly)
{
    TSurfaceSeries* series = Grid(3, 3);
    for (const int rotation : {0, 29, 151, 209, 331}) {
        chart.View3DOptions().SetRotation(rotation);
        EXPECT_TRUE(series->UsesHiddenCellOrder()) << rotation;
    }
    for (const int rotation : {30, 150, 210, 330}) {
        chart.View3DOptions().SetRotation(rotation);
        EXPECT_FALSE(series->UsesHiddenCellOrder()) << rotation;
    }
    // Rotation 0 qualified above, so a false answer here can come from the HideCells switch alone.
    series->SetHideCells(false);
    chart.View3DOptions().SetRotation(0);
    EXPECT_FALSE(series->UsesHiddenCellOrder());
}

// From the front a cell spans its own column and row and the ones before them, so the gap at
// [3][3] breaks the cells in columns 3 and 4 of rows 3 and 4. Of nine cells five remain: three in
// column 2, then (3,2) and (4,2).
TEST_F(SurfaceTest, HiddenCellsSortStablyAndSkipIncompleteCells)
{
    // Cells of one row share their key: they keep the walk's column order. A cell with a
    // missing corner takes no part in the order.
    struct Case {
        int rotation;
        // Inverting the depth axis and turning the view by 180 degrees each reverse the rows, so
        // together they cancel out. That is why the first and last cases expect the same list.
        bool depthInverted;
        std::vector<std::pair<int, int>> cells;  // complete cells in drawing order
    };
    const Case cases[] = {
        // Node [3][3] is missing: the four cells around it are left out.
        {0, false, {{2, 4}, {2, 3}, {2, 2}, {3, 2}, {4, 2}}},
        // An inverted depth axis reverses the rows and sorts ascending.
        {0, true, {{2, 1}, {3, 1}, {4, 1}, {2, 2}, {2, 3}}},
        // From the back likewise.
        {180, false, {{2, 1}, {3, 1}, {4, 1}, {2, 2}, {2, 3}}},
        {180, true, {{2, 4}, {2, 3}, {2, 2}, {3, 2}, {4, 2}}},
    };
    for (const Case& c : cases) {
        RemoveSeries();
        auto* series = seriestest::AddSeriesTo<TSurfaceSeries>(chart);
        for (int z = 1; z <= 4; ++z)
            for (int x = 1; x <= 4; ++x)
                if (!(x == 3 && z == 3)) series->AddXYZ(x, x + z, z);
        series->FillGridIndex();
        chart.View3DOptions().SetRotation(c.rotation);
        chart.DepthAxis()->SetInverted(c.depthInverted);
        // Brings the walk and both steps in line with this case's rotation and axis direction
        // before the cells are collected and sorted.
        series->CalcDrawOrder();
        std::vector<std::pair<int, int>> drawn;
        // The returned list may still hold incomplete cells, marked by their flag, so they are
        // filtered out before the comparison.
        for (const TSurfaceSeries::TCell& cell : series->CalcHiddenCells())
            if (cell.Complete) drawn.emplace_back(cell.Column, cell.Row);
        EXPECT_EQ(drawn, c.cells) << c.rotation << " " << c.depthInverted;
    }
}

// Corner 0 is the node handed to DrawCell, and corner 2 lies one step away in both directions.
// Starting from [2][1] with steps -1 and 1, these are points 1 and 2. The colour does not follow
// the starting corner: all four cases describe the same cell and expect the colour of point 2,
// node [1][2].
TEST_F(SurfaceTest, CellTakesTheColourOfItsNodeWithTheSmallerColumnAndLargerRow)
{
    TSurfaceSeries* series = Grid(2, 2);
    // Points: 0 [1][1], 1 [2][1], 2 [1][2], 3 [2][2].
    const TColor own[4] = {0x000011, 0x000022, 0x000033, 0x000044};
    for (int i = 0; i < 4; ++i) series->SetPointColor(i, own[i]);
    // A full draw comes first, so the screen positions exist when DrawCell is then called on its
    // own.
    chart.Draw();
    struct Case {
        int columnStep, rowStep, column, row, corner0, corner2;
    };
    const Case cases[] = {{1, 1, 1, 1, 0, 3}, {1, -1, 1, 2, 2, 1}, {-1, 1, 2, 1, 1, 2}, {-1, -1, 2, 2, 3, 0}};
    for (const Case& c : cases) {
        chart.Recording().Clear();
        // The steps are forced by hand after the full draw, because working out the draw order
        // sets them again.
        series->ColumnStep = c.columnStep;
        series->RowStep = c.rowStep;
        series->DrawCell(c.column, c.row);
        const auto planes = CallsNamed("PlaneFromPoints");
        ASSERT_EQ(planes.size(), 1u) << c.columnStep << c.rowStep;
        EXPECT_EQ(planes[0].BrushColor, own[2]) << c.columnStep << " " << c.rowStep;
        // Corners 0 and 2 are diagonal, so they lie in different rows and supply the two depths of
        // the plane.
        const std::string z0 = std::to_string(series->ScreenZ()[static_cast<std::size_t>(c.corner0)]);
        const std::string z1 = std::to_string(series->ScreenZ()[static_cast<std::size_t>(c.corner2)]);
        EXPECT_EQ(planes[0].Args, Point(*series, series->Corners[0]) + "," + Point(*series, series->Corners[1]) + "," +
                                      Point(*series, series->Corners[2]) + "," + Point(*series, series->Corners[3]) +
                                      "," + z0 + "," + z1);
        EXPECT_EQ(series->Corners[0], c.corner0);
        EXPECT_EQ(series->Corners[2], c.corner2);
    }
}

// The single cell takes its colour from point 2, whose height is 12. With the smooth palette the
// value is the mean of the corners, (11 + 21 + 12 + 22) / 4 = 16.5.
TEST_F(SurfaceTest, CellColourModes)
{
    TSurfaceSeries* series = Grid(2, 2);  // heights 11, 21, 12, 22
    // Redraws from an empty recording and returns the brush of the first plane. clNone stands for
    // no plane at all, which lets the last check recognise a skipped cell.
    auto drawnColour = [&]() {
        chart.Recording().Clear();
        chart.Draw();
        const auto planes = CallsNamed("PlaneFromPoints");
        return planes.empty() ? clNone : planes[0].BrushColor;
    };
    TColor drawn = drawnColour();
    EXPECT_EQ(drawn, series->ValueColor(12));
    series->SetSmoothPalette(true);
    drawn = drawnColour();
    EXPECT_EQ(drawn, series->ValueColor(16.5)) << "the mean of the corners";
    // Makes sure the two heights really map to different colours; otherwise the check above could
    // pass without any smoothing.
    EXPECT_NE(drawn, series->ValueColor(12));
    // The smooth palette stays switched on here, so the result shows that the single colour takes
    // precedence over it.
    series->SetUseColorRange(false);
    series->SetSeriesColor(0x123456);
    EXPECT_EQ(drawnColour(), 0x123456) << "single colour ignores the smooth palette";
    series->SetUseColorRange(true);
    // Point 2 is the node that coloured the cell in the first check. Once it is null, nothing is
    // drawn for the cell.
    series->SetNull(2);
    EXPECT_EQ(drawnColour(), clNone) << "a null colour skips the cell";
}

// Switching on one frame mode switches off the other and makes the pen visible. The pen is hidden
// by hand before the first two switches, so a visible pen afterwards must come from the setter.
TEST_F(SurfaceTest, FrameModesExcludeEachOtherAndShowThePen)
{
    TSurfaceSeries* series = Grid(2, 2);
    const TColor own[4] = {0x000011, 0x000022, 0x000033, 0x000044};
    for (int i = 0; i < 4; ++i) series->SetPointColor(i, own[i]);
    series->Pen().SetVisible(false);
    series->SetWireFrame(true);
    EXPECT_TRUE(series->Pen().Visible());
    series->Pen().SetVisible(false);
    series->SetDotFrame(true);
    EXPECT_FALSE(series->WireFrame());
    EXPECT_TRUE(series->Pen().Visible());
    series->SetWireFrame(true);
    EXPECT_FALSE(series->DotFrame());

    chart.Recording().Clear();
    chart.Draw();
    const auto wires = CallsNamed("PlaneFromPoints");
    ASSERT_EQ(wires.size(), 1u);
    // A wire cell is still one plane, with a clear brush and with the cell colour moved to the
    // pen.
    EXPECT_EQ(wires[0].BrushStyle, bsClear);
    EXPECT_EQ(wires[0].PenColor, own[2]);

    series->SetDotFrame(true);
    chart.Recording().Clear();
    chart.Draw();
    EXPECT_TRUE(CallsNamed("PlaneFromPoints").empty());
    std::vector<std::string> colours;
    // The colour is the last argument of a recorded SetPixel call, so the text after the last
    // comma is taken.
    for (const TRecordedCall& call : CallsNamed("SetPixel")) colours.push_back(call.Args.substr(call.Args.rfind(',') + 1));
    std::vector<std::string> expected;
    // The pixels are expected in the order of Corners, which depends on the steps of the last
    // draw, not in point order.
    for (const int k : {0, 1, 2, 3}) expected.push_back(std::to_string(own[series->Corners[k]]));
    EXPECT_EQ(colours, expected) << "the corners in their own colours";
}

// Three columns by two rows make two cells. Once transparency is set they are drawn as flat
// polygons instead of planes, and each call carries the value 40.
TEST_F(SurfaceTest, TransparentCellsBlendTheirProjectedPolygon)
{
    TSurfaceSeries* series = Grid(3, 2);
    series->SetTransparency(40);
    chart.Recording().Clear();
    chart.Draw();
    EXPECT_TRUE(CallsNamed("PlaneFromPoints").empty());
    const auto polygons = CallsNamed("Polygon");
    ASSERT_EQ(polygons.size(), 2u);
    for (const TRecordedCall& call : polygons) EXPECT_EQ(call.Transparency, 40);
}

// A strip joins two neighbouring nodes of one row, so four columns and three rows give 3 * 3 = 9
// strips.
TEST_F(SurfaceTest, WaterFallStripsReachTheBottomOfTheVerticalAxis)
{
    auto* series = Grid<TWaterFallSeries>(4, 3);
    chart.Recording().Clear();
    chart.Draw();
    const auto strips = CallsNamed("PlaneFour3D");
    ASSERT_EQ(strips.size(), 9u);
    const int bottom = chart.LeftAxis()->PixelEnd;
    // The first strip: row 3, columns 2 and 1 (smaller column 1 gives the colour).
    const int a = series->GridIndex().At(2, 3), b = series->GridIndex().At(1, 3);
    const std::string z = std::to_string(series->ScreenZ()[static_cast<std::size_t>(a)]);
    // The strip runs along the top from a to b, then down to the axis bottom below b and back
    // below a. A single depth is enough because both nodes are in the same row.
    EXPECT_EQ(strips[0].Args, Point(*series, a) + "," + Point(*series, b) + "," +
                                  std::to_string(series->ScreenX()[static_cast<std::size_t>(b)]) + ":" +
                                  std::to_string(bottom) + "," +
                                  std::to_string(series->ScreenX()[static_cast<std::size_t>(a)]) + ":" +
                                  std::to_string(bottom) + "," + z);
    EXPECT_EQ(strips[0].BrushColor, series->GetPointColor(b));
    EXPECT_FALSE(strips[0].PenVisible);
    // Two water lines per strip.
    const std::size_t lines = enginetest::Lines(chart.Recording().Calls).size();
    series->WaterLines()->SetVisible(false);
    chart.Recording().Clear();
    chart.Draw();
    EXPECT_EQ(lines - enginetest::Lines(chart.Recording().Calls).size(), 18u);
}

// A single row or column has no cell, because a cell needs two nodes in both directions. Three
// nodes give two panels per long side, so every plane recorded here is one of the four side
// panels.
TEST_F(SurfaceTest, SidesOnlyForASingleColumnOrRow)
{
    for (const auto& [columns, rows] : std::vector<std::pair<int, int>>{{1, 3}, {3, 1}}) {
        RemoveSeries();
        TSurfaceSeries* series = Grid(columns, rows);
        series->SideBrush()->SetStyle(bsSolid);
        series->SideBrush()->SetColor(0x00FF00);
        chart.Recording().Clear();
        chart.Draw();
        const auto planes = CallsNamed("PlaneFromPoints");
        // Two panels on each of the long sides, none of them a cell.
        EXPECT_EQ(planes.size(), 4u) << columns << "x" << rows;
        for (const TRecordedCall& call : planes) EXPECT_EQ(call.BrushColor, 0x00FF00);
    }
}

// A 3 by 3 grid has four sides of two panels each, so eight side planes surround the four cells.
// Visible side lines are enough to turn the sides on.
TEST_F(SurfaceTest, SidesGoBehindOrInFrontByTheView)
{
    // Back pass before the cells, front pass after them; which side goes where depends on
    // whether its outer face turns to the viewer.
    struct Case {
        int rotation;
        int sidesBefore, sidesAfter;
    };
    const Case cases[] = {{345, 4, 4}, {15, 4, 4}, {180, 4, 4}};
    for (const Case& c : cases) {
        RemoveSeries();
        TSurfaceSeries* series = Grid(3, 3);
        series->SideLines()->SetVisible(true);
        EXPECT_TRUE(series->SidesVisible());
        chart.View3DOptions().SetRotation(c.rotation);
        chart.Recording().Clear();
        chart.Draw();
        int before = 0, after = 0, cells = 0;
        for (const TRecordedCall& call : CallsNamed("PlaneFromPoints")) {
            // The side brush is left clear while the cells are filled, so the brush style tells
            // them apart. A side plane counts as drawn before if no cell has been seen yet, and as
            // drawn after otherwise.
            if (call.BrushStyle == bsClear)
                (cells == 0 ? before : after) += 1;
            else
                ++cells;
        }
        EXPECT_EQ(cells, 4) << c.rotation;
        EXPECT_EQ(before + after, 8) << c.rotation;
        const bool leftOut = dynamic_cast<TCustomChart&>(chart).IsLeftSideVisible();
        // The front side lies at depth 0 and the back side at EndZ, so they face outwards under
        // opposite answers of the same question.
        const bool frontOut = !chart.IsPlaneVisible(0);
        const bool backOut = chart.IsPlaneVisible(series->EndZ);
        const bool rightOut = chart.IsRightSideVisible();
        // Each side that faces the viewer adds its two panels to the pass after the cells. With
        // two such sides the expected count is 2 * 2 = 4.
        EXPECT_EQ(after, 2 * (leftOut + rightOut + frontOut + backOut)) << c.rotation;
    }
}

TEST_F(SurfaceTest, FrontSideAddsAVerticalLineAtTheLastColumn)
{
    TSurfaceSeries* series = Grid(3, 2);
    series->SideLines()->SetVisible(true);
    chart.View3DOptions().SetRotation(345);
    chart.Draw();
    ASSERT_FALSE(chart.IsPlaneVisible(0));
    chart.Recording().Clear();
    chart.Draw();
    // The last column of the front row: node [3][1], which is point 2 in this grid.
    const int corner = series->GridIndex().At(3, 1);
    TPoint top;
    chart.Canvas().Project(series->ScreenX()[static_cast<std::size_t>(corner)], series->ScreenY()[static_cast<std::size_t>(corner)],
                           series->ScreenZ()[static_cast<std::size_t>(corner)], top);
    bool found = false;
    // The rfind call with position 0 is a starts-with test: it looks for a recorded line that
    // begins at the projected corner. Where the line ends is not checked.
    for (const std::string& line : enginetest::Lines(chart.Recording().Calls))
        if (line.rfind(std::to_string(top.X) + "," + std::to_string(top.Y) + "-", 0) == 0) found = true;
    EXPECT_TRUE(found);
}

TEST_F(SurfaceTest, HoverMarkAtTheNodeDepthInTheHoverShape)
{
    TSurfaceSeries* series = Grid(3, 3);
    TDuvHover* hover = series->GetSelected()->Hover();
    EXPECT_FALSE(hover->Visible());
    hover->SetVisible(true);
    chart.Draw();
    const int node = 4;
    TPoint p;
    chart.Canvas().Project(series->ScreenX()[node], series->ScreenY()[node], series->ScreenZ()[node], p);
    // A node is hit up to 3 pixels away in either direction, and 4 pixels is a miss. The position
    // is projected first, because the test works on canvas pixels and not on ScreenX and ScreenY.
    EXPECT_EQ(series->PointAtScreen(p.X + 3, p.Y - 3), node);
    EXPECT_EQ(series->PointAtScreen(p.X + 4, p.Y), -1);
    series->GetSelected()->SetHoverItem(node);
    // The mark begins 4 pixels to the left of and above the node, in the coordinates before
    // projection; its depth is passed as the last argument.
    const std::string around = std::to_string(series->ScreenX()[node] - 4) + "," + std::to_string(series->ScreenY()[node] - 4);
    struct Case {
        TChartObjectShapeStyle style;
        std::string call;
    };
    for (const Case& c : {Case{fosRectangle, "RectangleAtZ"}, Case{fosEllipse, "EllipseWithZ"}}) {
        hover->SetShapeStyle(c.style);
        chart.Recording().Clear();
        chart.Draw();
        const auto marks = CallsNamed(c.call);
        ASSERT_FALSE(marks.empty()) << c.call;
        // Other parts of the chart may record calls of the same name, so the last one is taken as
        // the mark.
        EXPECT_EQ(marks.back().Args.substr(0, around.size()), around);
        EXPECT_TRUE(marks.back().Args.ends_with("," + std::to_string(series->ScreenZ()[node])));
    }
    hover->SetShapeStyle(fosRoundRectangle);
    chart.Recording().Clear();
    chart.Draw();
    EXPECT_FALSE(CallsNamed("RoundRect").empty());
}

// The two diagonal nodes hold the lowest and highest values of a cell, so their midpoint falls
// inside it. For column 1 the heights are 11 and 22, halfway 16.5, while the two sloping edges
// pass that spot at 16 and 17.
TEST_F(SurfaceTest, CellAtPointFindsTheCellUnderThePixel)
{
    chart.View3DOptions().SetRotation(0);
    chart.View3DOptions().SetElevation(270);  // straight from above: cells are rectangles
    chart.SetView3D(false);
    TSurfaceSeries* series = Grid(3, 3);
    chart.Draw();
    // A flat chart shows X across and Y up; every cell spans two neighbouring nodes.
    for (const int column : {1, 2}) {
        const int left = series->ScreenX()[static_cast<std::size_t>(series->GridIndex().At(column, 1))];
        const int right = series->ScreenX()[static_cast<std::size_t>(series->GridIndex().At(column + 1, 1))];
        const int row = 1;
        // Pixel rows grow downwards, so the smaller Y is the upper edge.
        const int top = std::min(series->ScreenY()[static_cast<std::size_t>(series->GridIndex().At(column, row))],
                                 series->ScreenY()[static_cast<std::size_t>(series->GridIndex().At(column + 1, row + 1))]);
        const int bottom = std::max(series->ScreenY()[static_cast<std::size_t>(series->GridIndex().At(column, row))],
                                    series->ScreenY()[static_cast<std::size_t>(series->GridIndex().At(column + 1, row + 1))]);
        const int found = series->CellAtPoint((left + right) / 2, (top + bottom) / 2);
        ASSERT_NE(found, -1) << column;
        // The result is a point index, not a column number, so it is turned back into an X value;
        // the check sets just a lower limit for it.
        EXPECT_GE(series->XValues()->GetValueAt(found), column) << column;
    }
    EXPECT_EQ(series->CellAtPoint(1, 1), -1);
    // Adding a point without filling the grid index again makes the index stale on purpose.
    series->AddXYZ(9, 9, 9);
    EXPECT_EQ(series->CellAtPoint(200, 150), -1) << "a stale index answers nothing";
}

// Style numbers count from 0 and match positions in the list; the water fall list has one more
// entry, number 6. The styles are applied one after another to the same series, so just the effect
// of the latest one is checked.
TEST_F(SurfaceTest, SubGalleryStyles)
{
    std::vector<std::string> surface, waterFall;
    TSurfaceSeries* series = Grid(2, 2);
    series->ListSubGalleryStyles([&](const std::string& s) { surface.push_back(s); });
    auto* water = Grid<TWaterFallSeries>(2, 2);
    water->ListSubGalleryStyles([&](const std::string& s) { waterFall.push_back(s); });
    ASSERT_EQ(surface.size(), 6u);
    EXPECT_EQ(surface[2], "Wireframe");
    EXPECT_EQ(surface[5], "No Border");
    ASSERT_EQ(waterFall.size(), 7u);
    EXPECT_EQ(waterFall[6], "No Lines");
    series->ApplySubGalleryStyle(4);
    EXPECT_EQ(series->SideBrush()->Style(), bsSolid);
    series->ApplySubGalleryStyle(5);
    EXPECT_FALSE(series->Pen().Visible());
    water->ApplySubGalleryStyle(6);
    EXPECT_FALSE(water->WaterLines()->Visible());
    series->ApplySubGalleryStyle(3);
    EXPECT_TRUE(series->DotFrame());
}

TEST_F(SurfaceTest, ChartFilesKeepSurfaceSettings)
{
    TTestChart source;
    source.SetName("Chart1");
    auto* surface = new TSurfaceSeries(&source);
    surface->SetName("Surface1");
    surface->SetParentChart(&source);
    surface->SideBrush()->SetStyle(bsCross);
    surface->SideLines()->SetVisible(true);
    surface->SetSmoothPalette(true);
    surface->SetHideCells(false);
    surface->AddXYZ(1, 2, 3);
    surface->ForceSaveData = true;
    auto* water = new TWaterFallSeries(&source);
    water->SetName("Water1");
    water->SetParentChart(&source);
    water->WaterLines()->SetColor(0x00FF00);
    water->WaterLines()->SetWidth(2);
    const std::string text = seriestest::ComponentTextOf(source);
    EXPECT_NE(text.find("WaterLines"), std::string::npos) << text;
    TTestChart copy;
    seriestest::ReadComponentText(copy, text);
    // Writing the copy out again and comparing the whole text also catches settings that have no
    // check of their own below.
    EXPECT_EQ(seriestest::ComponentTextOf(copy), text);
    // dynamic_cast gives null for another class, so the assertion stops the test before the
    // pointer is used.
    auto* read = dynamic_cast<TSurfaceSeries*>(copy.GetSeries(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->SideBrush()->Style(), bsCross);
    EXPECT_FALSE(read->HideCells());
    auto* readWater = dynamic_cast<TWaterFallSeries*>(copy.GetSeries(1));
    ASSERT_NE(readWater, nullptr);
    EXPECT_TRUE(readWater->WaterFall());
    EXPECT_EQ(readWater->WaterLines()->Width(), 2);
    // Binary form: written, read and written again gives the same bytes.
    TTestChart binary;
    const auto [first, second] = seriesexttest::BinaryWrittenTwice(source, binary);
    EXPECT_EQ(first, second);
}

// The side brush starts clear: a solid one (the plain brush's default) must still reach the file.
TEST_F(SurfaceTest, ChartFilesKeepEverySideBrushStyle)
{
    for (const TBrushStyle style : {bsSolid, bsClear, bsCross}) {
        TTestChart source;
        source.SetName("Chart1");
        auto* surface = new TSurfaceSeries(&source);
        surface->SetName("Surface1");
        surface->SetParentChart(&source);
        surface->SideBrush()->SetStyle(style);
        TTestChart copy;
        seriestest::ReadComponentText(copy, seriestest::ComponentTextOf(source));
        auto* read = dynamic_cast<TSurfaceSeries*>(copy.GetSeries(0));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->SideBrush()->Style(), style) << static_cast<int>(style);
    }
}

TEST_F(SurfaceTest, FastBrushPaintsTheSamePixels)
{
    // A real canvas: the device brush set directly gives the pixels of the canvas brush.
    auto render = [](bool fast) {
        TChart real;
        real.SetBounds(0, 0, 300, 220);
        real.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
        real.SetView3D(true);
                auto* series = seriestest::AddSeriesTo<TSurfaceSeries>(real);
        series->AddRandomSamples(12);
        series->SetFastBrush(fast);
        series->Pen().SetVisible(false);
        return real.CreatePanelBitmap()->convertToFormat(QImage::Format_RGB32);
    };
    const QImage normal = render(false), fast = render(true);
    int differing = 0, firstX = -1, firstY = -1;
    // The counter goes up just for pixels that differ, and its old value is 0 the first time, so
    // firstX and firstY keep the first difference found.
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x)
            if (normal.pixel(x, y) != fast.pixel(x, y) && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    // gtest evaluates the streamed text on failure alone, so the pixel lookups never run with the
    // starting value of -1.
    EXPECT_EQ(differing, 0) << firstX << "," << firstY << " " << std::hex << normal.pixel(firstX, firstY) << " "
                            << fast.pixel(firstX, firstY);
    // Samples the middle of the 300 by 220 image. Without this check, two entirely white pictures
    // would count as a match.
    EXPECT_NE(normal.pixel(150, 110), qRgb(255, 255, 255)) << "something was drawn";
}

}  // namespace
