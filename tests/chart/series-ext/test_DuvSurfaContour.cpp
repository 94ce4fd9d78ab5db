// Contour series: automatic and manual levels, the levels in use, the lines cache, lines in 2D
// and 3D, labels along lines, the legend, the filled mode through the inner iso-surface, chart
// files and pictures a person has looked at.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <set>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series-ext/DuvSurfaContour.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

using seriestest::TTestChart;

namespace {

// Records 3D pen moves before projection and the font colour of every text.
class TContourCanvas : public TRecordingCanvas {
public:
    // End points as the series passes them, so their Y can be compared directly with positions on
    // the left axis.
    std::vector<TPoint3D> Lines;
    std::vector<std::pair<std::string, TColor>> TextColors;
    void LineTo3D(int x, int y, int z) override
    {
        // Notes the point, then hands on to the base class, so the ordinary recording stays
        // complete as well.
        Lines.push_back({x, y, z});
        TRecordingCanvas::LineTo3D(x, y, z);
    }
    void RotateLabel(int x, int y, const std::string& text, double angle, bool flag) override
    {
        // The colour has to be read during the call, because the series puts the marks font back
        // to its own colour after drawing.
        TextColors.emplace_back(text, Font().Color());
        TRecordingCanvas::RotateLabel(x, y, text, angle, flag);
    }
    void TextOut(int x, int y, const std::string& text) override
    {
        // Text can arrive by either route, rotated or straight. Both go into the same list, so its
        // size is the number of texts drawn.
        TextColors.emplace_back(text, Font().Color());
        TRecordingCanvas::TextOut(x, y, text);
    }
};

class THandlers : public TObject {
public:
    // Value and colour are references, so what is changed here ends up in the level being made.
    // Each value moves by 100, but only level 1 gets a colour; the others show that an untouched
    // colour stays at its default.
    void GetLevel(TContourSeries*, int index, double& value, TColor& color)
    {
        value += 100;
        if (index == 1) color = clRed;
    }
};

// Listens for series events of its chart.
class ContourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        // Has to come before any drawing, since Canvas() casts to TContourCanvas without checking.
        // Axes and walls are hidden so that their lines and labels do not mix with the calls the
        // tests count.
        chart.ReplaceCanvas(std::make_unique<TContourCanvas>(), "TRecordingCanvas");
        chart.SetAxisVisible(false);
        chart.SetView3DWalls(false);
        series = seriestest::AddSeriesTo<TContourSeries>(chart);
    }
    // y = value(x, z) over columns 1..nx and rows 1..nz.
    void Grid(int nx, int nz, const std::function<double(int, int)>& value)
    {
        // Clearing first lets a test refill the same series. Points go in column by column, so
        // node (x, z) has index (x - 1) * nz + z - 1; in a 3 x 3 grid, index 4 is the middle.
        series->ClearPoints();
        for (int x = 1; x <= nx; ++x)
            for (int z = 1; z <= nz; ++z) series->AddXYZ(x, value(x, z), z);
    }
    void Manual(const std::vector<double>& values)
    {
        // Automatic levels go off first, so the values added here are not replaced at the next
        // drawing. The levels get clDefault, meaning no colour of their own, so tests see derived
        // colours unless they set one.
        series->SetAutomaticLevels(false);
        series->Levels().Clear();
        for (const double v : values) series->Levels().AddLevel(clDefault, v);
    }
    std::vector<double> LevelValues() const
    {
        std::vector<double> values;
        for (int i = 0; i < series->Levels().Count(); ++i) values.push_back(series->Levels().GetLevel(i)->UpToValue());
        return values;
    }
    TContourCanvas& Canvas() { return static_cast<TContourCanvas&>(chart.Canvas()); }
    std::vector<TRecordedCall> Calls(const std::string& name)
    {
        std::vector<TRecordedCall> calls;
        for (const TRecordedCall& call : chart.Recording().Calls)
            if (call.Name == name) calls.push_back(call);
        return calls;
    }
    // Empties only the two lists this canvas adds. LineColours expects exactly one polyline after
    // each of several draws, so the recorded calls have to start afresh with chart.Draw itself.
    void Draw()
    {
        Canvas().Lines.clear();
        Canvas().TextColors.clear();
        chart.Draw();
    }
    TTestChart chart;
    TContourSeries* series = nullptr;
};

TEST_F(ContourTest, AutomaticLevelsSpanTheValues)
{
    struct Case {
        int numLevels;
        double low, high;
        std::vector<double> levels;
        std::vector<int> used;
    };
    // Levels run from the lowest to the highest value in equal steps: five levels over 2 to 10 are
    // (10 - 2) / 4 = 2 apart. A single level sits at the minimum. A flat field still gets the
    // requested number of levels, all equal, but only the first is in use.
    const Case cases[] = {
        {1, 2, 10, {2}, {0}},
        {5, 2, 10, {2, 4, 6, 8, 10}, {0, 1, 2, 3, 4}},
        {3, 5, 5, {5, 5, 5}, {0}},
    };
    for (const Case& c : cases) {
        // One corner holds the low value and the other eight nodes the high one, which fixes the
        // range exactly.
        Grid(3, 3, [&](int x, int z) { return x == 1 && z == 1 ? c.low : c.high; });
        series->SetNumLevels(c.numLevels);
        series->CreateAutoLevels();
        EXPECT_EQ(LevelValues(), c.levels) << c.numLevels;
        EXPECT_EQ(series->UsedLevels(), c.used) << c.numLevels;
        // Levels the series makes itself must not count as an outside change, which would end
        // automatic mode.
        EXPECT_TRUE(series->AutomaticLevels());
    }
}

TEST_F(ContourTest, OnGetLevelChangesValueAndColour)
{
    THandlers handlers;
    series->OnGetLevel = TOnGetLevelEvent(&handlers, &THandlers::GetLevel);
    // The values are 2, 4 and 6, so three levels fall on exactly those before the handler adds its
    // 100.
    Grid(3, 3, [](int x, int) { return x * 2.0; });
    series->SetNumLevels(3);
    series->CreateAutoLevels();
    EXPECT_EQ(LevelValues(), (std::vector<double>{102, 104, 106}));
    EXPECT_EQ(series->Levels().GetLevel(1)->Color(), clRed);
    EXPECT_EQ(series->Levels().GetLevel(0)->Color(), clDefault);
}

TEST_F(ContourTest, OutsideChangesEndAutomaticLevels)
{
    struct Case {
        const char* what;
        std::function<void(TContourSeries&)> change;
    };
    // Four ways to touch the levels from outside. Each must switch automatic mode off, or the next
    // drawing would overwrite what the caller changed.
    const Case cases[] = {
        {"a new level", [](TContourSeries& s) { s.Levels().AddLevel(clRed, 3); }},
        {"a level freed", [](TContourSeries& s) { delete s.Levels().GetLevel(0); }},
        {"a colour", [](TContourSeries& s) { s.Levels().GetLevel(0)->SetColor(clRed); }},
        {"a value", [](TContourSeries& s) { s.Levels().GetLevel(0)->SetUpToValue(3.5); }},
    };
    for (const Case& c : cases) {
        Grid(3, 3, [](int x, int z) { return x + z; });
        // The case before has just ended automatic mode, so it is switched on again here.
        series->SetAutomaticLevels(true);
        series->SetNumLevels(4);
        // Builds the automatic levels without painting, so there is something to change.
        series->PrepareToDraw();
        ASSERT_EQ(series->Levels().Count(), 4) << c.what;
        c.change(*series);
        EXPECT_FALSE(series->AutomaticLevels()) << c.what;
        const std::vector<double> kept = LevelValues();
        // Raises point 0 from 2 to 100, which moves the range from 2..6 to 3..100. Levels still
        // automatic would spread over the new range and differ from the kept ones.
        series->SetYValue(0, 100);
        series->PrepareToDraw();
        EXPECT_EQ(LevelValues(), kept) << c.what;
    }
}

TEST_F(ContourTest, NumLevelsWithManualLevels)
{
    Grid(3, 3, [](int x, int z) { return x + z; });
    Manual({1, 2, 3});
    series->SetNumLevels(2);
    EXPECT_EQ(LevelValues(), (std::vector<double>{1, 2, 3})) << "fewer removes nothing";
    series->SetNumLevels(5);
    EXPECT_EQ(LevelValues(), (std::vector<double>{1, 2, 3, 3, 3})) << "more appends copies of the last";
    EXPECT_FALSE(series->AutomaticLevels());
    // Nothing prepares a drawing after this, so the count shows the list as the switch leaves it:
    // empty until the levels are next made.
    series->SetAutomaticLevels(true);
    EXPECT_EQ(series->Levels().Count(), 0) << "automatic levels start afresh";
}

TEST_F(ContourTest, ActualColourOfALevel)
{
    Grid(3, 3, [](int x, int z) { return x + z; });
    series->SetSeriesColor(clOlive);
    // The first level gets its own colour and the second keeps clDefault, so the rest of the test
    // follows the order in which a derived colour is looked for: the chart palette by level index,
    // then the colour range at the level's value, then the series colour.
    Manual({2, 4});
    TContourLevel* own = series->Levels().GetLevel(0);
    own->SetColor(clRed);
    TContourLevel* derived = series->Levels().GetLevel(1);
    EXPECT_EQ(own->ActualColor(), clRed);
    series->SetColorEachPoint(true);
    EXPECT_EQ(derived->ActualColor(), chart.ColorFromPalette(1));
    series->SetColorEachPoint(false);
    series->SetUseColorRange(true);
    EXPECT_EQ(derived->ActualColor(), series->ValueColor(4));
    series->SetUseColorRange(false);
    // The palette has to be off as well as the colour range before the series colour shows.
    series->SetUsePalette(false);
    EXPECT_EQ(derived->ActualColor(), clOlive);
}

TEST_F(ContourTest, LevelsEqualToTheOneBeforeAreSkipped)
{
    Grid(4, 4, [](int x, int z) { return x + z; });
    struct Case {
        std::vector<double> levels;
        std::vector<int> used;
    };
    // The numbers in use are positions in the full list, not a new count: with 3, 4, 4, 6 the
    // second 4 is skipped and 6 keeps index 3. All these levels lie within the field's values, 2
    // to 8, so the last one in use has a line to draw.
    const Case cases[] = {{{3, 4, 4, 6}, {0, 1, 3}}, {{5, 5, 7}, {0, 2}}, {{4, 4, 4}, {0}}};
    for (const Case& c : cases) {
        Manual(c.levels);
        EXPECT_EQ(series->UsedLevels(), c.used);
        Draw();
        // The last level in use draws its line.
        EXPECT_GT(series->Levels().GetLevel(c.used.back())->SegmentCount(), 0) << c.levels.back();
    }
}

TEST_F(ContourTest, LinesCacheIsRebuiltOnlyAfterChanges)
{
    Grid(4, 4, [](int x, int z) { return x * z; });
    Draw();
    int builds = series->LineBuilds();
    struct Case {
        const char* what;
        std::function<void()> action;
        bool rebuilds;
    };
    // The cases run in order on one series and their changes add up. Setting a level's value also
    // ends automatic levels, so the colour case after it works on a fixed list. A level's colour
    // is no part of the cached lines, which is why it alone among the changes needs no rebuild.
    const Case cases[] = {
        {"a plain repaint", [] {}, false},
        {"a value", [this] { series->SetYValue(3, 7.5); }, true},
        {"the palette", [this] { series->SetStartColor(clRed); }, true},
        {"colour each point", [this] { series->SetColorEachPoint(!series->ColorEachPoint()); }, true},
        {"a level", [this] { series->Levels().GetLevel(2)->SetUpToValue(5.5); }, true},
        {"a level colour", [this] { series->Levels().GetLevel(2)->SetColor(clGreen); }, false},
    };
    for (const Case& c : cases) {
        c.action();
        Draw();
        // Checks for exactly one more build, so a change that rebuilt the lines twice would fail
        // too.
        EXPECT_EQ(series->LineBuilds(), builds + (c.rebuilds ? 1 : 0)) << c.what;
        builds = series->LineBuilds();
    }
}

TEST_F(ContourTest, ANullCornerSkipsItsCells)
{
    Grid(3, 3, [](int x, int z) { return x + z; });
    Manual({4});
    Draw();
    // Counted before the null only to appear in the failure message, where it shows how many
    // points there were to lose.
    std::size_t points = 0;
    for (const TLevelSegment& s : series->Levels().GetLevel(0)->Segments) points += s.Points.size();
    // The middle node is shared by all four cells.
    series->SetNull(4);
    Draw();
    EXPECT_EQ(series->Levels().GetLevel(0)->SegmentCount(), 0) << points;
}

// The same field on grids of very different steps gives the same lines, only scaled: a fine
// grid does not merge its crossings.
TEST_F(ContourTest, TheLinesFollowTheGridWhateverItsStep)
{
    // The nodes stand at multiples of the step, which need not be whole numbers.
    series->SetIrregularGrid(true);
    const auto lines = [&](double step) {
        // The heights depend on the indices x and z and not on the step, so each call builds the
        // same field and only the coordinates change.
        series->ClearPoints();
        for (int x = 1; x <= 8; ++x)
            for (int z = 1; z <= 8; ++z)
                series->AddXYZ(x * step, std::hypot(x - 4.3, z - 4.6) + 0.5 * std::sin(x * z), z * step);
        Manual({1.5, 2.5});
        Draw();
        std::vector<std::string> texts;
        for (int i = 0; i < 2; ++i)
            for (const TLevelSegment& s : series->Levels().GetLevel(i)->Segments) {
                // Divides by the step and rounds to a millionth of a cell, which removes the scale
                // and the last bits of rounding: X 2500 at step 1000 becomes 2500000. The text
                // also keeps the order of points and pieces, so lines that ran differently would
                // not compare equal.
                std::string text;
                for (const TLevelPoint& p : s.Points)
                    text += "(" + std::to_string(std::lround(p.X / step * 1e6)) + "," +
                            std::to_string(std::lround(p.Z / step * 1e6)) + ")";
                texts.push_back(text);
            }
        return texts;
    };
    const std::vector<std::string> unit = lines(1);
    // Without any lines the comparisons below would all hold for nothing.
    ASSERT_FALSE(unit.empty());
    for (const double step : {1e-5, 1e-7, 1000.0}) EXPECT_EQ(lines(step), unit) << "step " << step;
}

// One node a hair above the level, the others below: the line passes the three crossings
// round that node (the two cell edges and the half diagonal between them), all within a
// millionth of a step of each other. Each is its own point, in the order the line meets them,
// whatever the grid's step.
TEST_F(ContourTest, CrossingsCloseTogetherStayApartAtEveryStep)
{
    series->SetIrregularGrid(true);
    Manual({0});
    for (const double step : {1.0, 64.0, 1e-5, 1e6}) {
        series->ClearPoints();
        // Between 1e-7 at the node and -1 next to it, the level 0 is crossed about 1e-7 of a step
        // from the node. A fixed merging distance would join these points on small grids and part
        // them on large ones.
        for (int x = 1; x <= 2; ++x)
            for (int z = 1; z <= 2; ++z) series->AddXYZ(x * step, x == 1 && z == 1 ? 1e-7 : -1, z * step);
        Draw();
        const TLevelSegments& lines = series->Levels().GetLevel(0)->Segments;
        ASSERT_EQ(lines.size(), 1u) << "step " << step;
        const TLevelPoints& p = lines[0].Points;
        ASSERT_EQ(p.size(), 3u) << "step " << step;
        // The middle one lies on the half diagonal, the ends on the two edges from the node.
        EXPECT_EQ(p[1].X, p[1].Z) << "step " << step;
        EXPECT_GT(p[1].X, step) << "step " << step;
        // The tolerance is a hundredth of the crossing's distance from the node, so it tells a
        // point on the edge from one that has moved along it.
        const auto on = [step](double v) { return std::abs(v - step) <= 1e-9 * step; };
        // The line may be followed from either end, so both orders are accepted.
        const bool edgesAtEnds = (on(p[0].Z) && on(p[2].X)) || (on(p[0].X) && on(p[2].Z));
        EXPECT_TRUE(edgesAtEnds) << "step " << step << ": " << p[0].X << "," << p[0].Z << " " << p[2].X << "," << p[2].Z;
    }
}

TEST_F(ContourTest, SmoothedLinesHaveFourFragmentsPerPoint)
{
    struct Case {
        int points;
        std::size_t smoothed;
    };
    // Four fragments per point plus the closing point: 2 points give 9 and 10 give 41. At 150
    // points the result reaches 601 and stays there, so 400 points give no more.
    const Case cases[] = {{2, 9}, {10, 41}, {150, 601}, {400, 601}};
    for (const Case& c : cases) {
        TPointFloatArray points, result;
        for (int i = 0; i < c.points; ++i) points.push_back({float(i * 3), float((i * 7) % 11)});
        SmoothLevelPoints(points, false, result);
        EXPECT_EQ(result.size(), c.smoothed) << c.points;
        // X grows by 3 per point, so the smoothed line must start within one point's distance of
        // the original start.
        EXPECT_NEAR(result.front().X, 0, 3) << c.points;
    }
}

TEST_F(ContourTest, LinesLieAtTheirHeightIn3D)
{
    chart.SetView3D(true);
    Grid(4, 4, [](int x, int z) { return x + z; });
    Manual({4, 6});
    // A fixed position puts all lines on one plane whatever their level, so the levels 4 and 6
    // leave a single height in the set.
    series->SetYPosition(5);
    Draw();
    std::set<int> heights;
    for (const TPoint3D& p : Canvas().Lines) heights.insert(p.Y);
    EXPECT_EQ(heights, std::set<int>{chart.LeftAxis()->CalcPosValue(5)});
    // Now each line lies at its own level's value and two heights appear.
    series->SetYPositionLevel(true);
    Draw();
    heights.clear();
    for (const TPoint3D& p : Canvas().Lines) heights.insert(p.Y);
    EXPECT_EQ(heights, (std::set<int>{chart.LeftAxis()->CalcPosValue(4), chart.LeftAxis()->CalcPosValue(6)}));
    // The frame is a plane at the lines' height.
    series->SetYPositionLevel(false);
    series->Frame()->SetVisible(true);
    Draw();
    ASSERT_EQ(Calls("PlaneAtY").size(), 1u);
    // The arguments are left, height, right, then the two depths. The frame runs between the outer
    // nodes, 1 and 4 in both directions.
    EXPECT_EQ(Calls("PlaneAtY")[0].Args, std::to_string(chart.BottomAxis()->CalcPosValue(1)) + "," +
                                             std::to_string(chart.LeftAxis()->CalcPosValue(5)) + "," +
                                             std::to_string(chart.BottomAxis()->CalcPosValue(4)) + "," +
                                             std::to_string(chart.DepthAxis()->CalcPosValue(1)) + "," +
                                             std::to_string(chart.DepthAxis()->CalcPosValue(4)));
}

TEST_F(ContourTest, FlatChartShowsZUpwards)
{
    Grid(4, 3, [](int, int z) { return 10.0 * z; });
    Manual({15});
    // On a flat chart the vertical axis shows Z, so the range is rows 1 to 3 and not the heights
    // 10 to 30.
    EXPECT_EQ(series->MinYValue(), 1);
    EXPECT_EQ(series->MaxYValue(), 3);
    series->Frame()->SetVisible(true);
    Draw();
    const std::vector<TRecordedCall> polylines = Calls("PolylineFloat");
    ASSERT_EQ(polylines.size(), 1u);
    // The level 15 runs along z = 1.5 from x = 1 to x = 4.
    const TPoint a = series->CalcLevelPoint(1, 1.5), b = series->CalcLevelPoint(4, 1.5);
    EXPECT_NE(polylines[0].Args.find(std::to_string(a.X) + ":" + std::to_string(a.Y)), std::string::npos) << polylines[0].Args;
    EXPECT_NE(polylines[0].Args.find(std::to_string(b.X) + ":" + std::to_string(b.Y)), std::string::npos) << polylines[0].Args;
    // Screen Y grows downwards, so the highest Z gives the rectangle's top and the lowest its
    // bottom.
    const TPoint low = series->CalcLevelPoint(1, 1), high = series->CalcLevelPoint(4, 3);
    const std::string frame = std::to_string(low.X) + "," + std::to_string(high.Y) + "," + std::to_string(high.X) + "," +
                              std::to_string(low.Y);
    const std::vector<TRecordedCall> rectangles = Calls("Rectangle");
    // Other rectangles may be recorded as well, so the frame only has to be among them.
    EXPECT_TRUE(std::any_of(rectangles.begin(), rectangles.end(), [&](const TRecordedCall& c) { return c.Args == frame; })) << frame;
    // The level under the pixel.
    const TPoint on = series->CalcLevelPoint(2.5, 1.5);
    // The result is the index of the level, not of a data point. The pixel tested lies on the
    // line, and 20 pixels below it nothing is hit.
    EXPECT_EQ(series->PointAtScreen(on.X, on.Y), 0);
    EXPECT_EQ(series->PointAtScreen(on.X, on.Y + 20), -1);
}

TEST_F(ContourTest, PointerAtEveryVertex)
{
    Grid(4, 3, [](int x, int z) { return x + 10.0 * z; });
    Manual({25});
    series->Pointer().SetVisible(true);
    series->Pointer().SetStyle(psCircle);
    Draw();
    // Counts the vertices the series really holds, so the check does not depend on how the cells
    // are divided.
    std::size_t vertices = 0;
    for (const TLevelSegment& s : series->Levels().GetLevel(0)->Segments) vertices += s.Points.size();
    EXPECT_EQ(Calls("Ellipse").size(), vertices);
}

TEST_F(ContourTest, LineColours)
{
    Grid(4, 3, [](int x, int z) { return x + 10.0 * z; });
    Manual({25});
    TContourLevel* level = series->Levels().GetLevel(0);
    level->SetColor(clBlue);
    struct Case {
        const char* what;
        bool filled;
        TColor linesColor, penColor;
        TColor drawn;
    };
    // The level's own colour wins over the pen's, and the lines colour matters only when the
    // contour is filled and that colour is set. In the last case the pen's top byte is kept and
    // only the lower three bytes are replaced by the level's colour.
    const Case cases[] = {
        {"the level colour", false, clRed, clBlack, clBlue},
        {"lines colour when filled", true, clRed, clBlack, clRed},
        {"the level colour when filled without lines colour", true, clDefault, clBlack, clBlue},
        {"the pen's transparency byte", false, clRed, static_cast<TColor>(0x80000000 | clBlack), static_cast<TColor>(0x80000000 | clBlue)},
    };
    for (const Case& c : cases) {
        series->SetFilled(c.filled);
        series->SetLinesColor(c.linesColor);
        level->Pen()->SetColor(c.penColor);
        Draw();
        const std::vector<TRecordedCall> polylines = Calls("PolylineFloat");
        ASSERT_EQ(polylines.size(), 1u) << c.what;
        EXPECT_EQ(polylines[0].PenColor, c.drawn) << c.what;
    }
}

TEST_F(ContourTest, LabelAngleKeepsTextUpright)
{
    struct Case {
        TPointFloat from, to;
        double angle;
    };
    // The second case runs the first one backwards and must give the same 315, since a label may
    // not turn upside down because its line was followed the other way.
    const Case cases[] = {
        {{0, 0}, {10, 10}, 315}, {{10, 10}, {0, 0}, 315}, {{0, 0}, {10, 0}, 90}, {{0, 0}, {0, 10}, 0}, {{0, 0}, {10, -10}, 45},
    };
    for (const Case& c : cases) EXPECT_NEAR(LevelLabelAngle(c.from, c.to), c.angle, 1e-9) << c.to.X << "," << c.to.Y;
}

// One straight level line across five cells: eleven points, ten equal segments.
class ContourLabelTest : public ContourTest {
protected:
    void SetUp() override
    {
        // The base goes first, because it creates the series and the canvas used below.
        ContourTest::SetUp();
        // Heights are 10 and 20, so level 15 runs straight along z = 1.5. Each of the five cells
        // is also cut at its diagonal, which puts a point at every half column.
        Grid(6, 2, [](int, int z) { return z * 10.0; });
        Manual({15});
        series->Marks().SetVisible(true);
        series->SetValueFormat("0.#");
        series->ContourMarks()->SetMargin(0);
        // Drawing sets up the axis scales that CalcLevelPoint needs; asked earlier, it would
        // measure against axes not yet laid out.
        Draw();
        segment = std::abs(series->CalcLevelPoint(1.5, 1.5).X - series->CalcLevelPoint(1, 1.5).X);
        // Measures the mark with the very text the labels will show, so width is the real width of
        // one label.
        SetMarkFormatText(series->Marks(), "15");
        series->Marks().CalcSize(&chart);
        width = series->Marks().BoundsWidth();
    }
    std::size_t Labels() { return Canvas().TextColors.size(); }
    int segment = 0, width = 0;
};

TEST_F(ContourLabelTest, DensityAndGap)
{
    ASSERT_GT(segment, width + 2) << "every segment is longer than a label";
    struct Case {
        int density;
        bool wide;  // the gap spans one and a half segments
        std::size_t labels;
    };
    // At density 1 and no margin each of the ten segments carries a label. A gap of one and a half
    // segments uses up two whole ones, so only five labels fit.
    const Case cases[] = {{4, false, 2}, {1, false, 10}, {1, true, 5}, {2, true, 2}};
    for (const Case& c : cases) {
        series->ContourMarks()->SetDensity(c.density);
        // Solves width + 2 * margin = 1.5 segments for the margin. With a segment of 60 and a
        // width of 20 it is (90 - 20) / 2 = 35, and the gap is 20 + 35 + 35 = 90.
        series->ContourMarks()->SetMargin(c.wide ? (segment * 3 / 2 - width) / 2 : 0);
        Draw();
        EXPECT_EQ(Labels(), c.labels) << c.density << " " << c.wide;
    }
}

TEST_F(ContourLabelTest, TextsAndColours)
{
    series->ContourMarks()->SetDensity(1);
    series->SetTitle("Heights");
    series->SetSeriesColor(clMaroon);
    series->Marks().Font()->SetColor(clGreen);
    struct Case {
        TSeriesMarksStyle style;
        bool colorLevel;
        std::string text;
        TColor color;
    };
    // A point index in a label is the level's index, here 0. With the level colour on, the text
    // takes the level's actual colour; this level has none of its own, so the series colour
    // clMaroon is expected.
    const Case cases[] = {
        {smsValue, false, "15", clGreen},
        {smsSeriesTitle, false, "Heights", clGreen},
        {smsPointIndex, true, "0", clMaroon},
    };
    for (const Case& c : cases) {
        series->Marks().SetStyle(c.style);
        series->ContourMarks()->SetColorLevel(c.colorLevel);
        Draw();
        ASSERT_FALSE(Canvas().TextColors.empty());
        EXPECT_EQ(Canvas().TextColors[0].first, c.text);
        EXPECT_EQ(Canvas().TextColors[0].second, c.color) << c.text;
        // The drawing may borrow the marks font for a level colour but has to put it back, or the
        // setting would change with each repaint.
        EXPECT_EQ(series->Marks().Font()->Color(), clGreen) << "restored";
    }
}

TEST_F(ContourLabelTest, AntiOverlapSkipsLabelsOverOthers)
{
    series->ContourMarks()->SetDensity(1);
    series->ContourMarks()->SetAntiOverlap(false);
    // The second level lies a pixel apart: its labels would sit on the first level's.
    Manual({15, 15.01});
    Draw();
    const std::size_t all = Labels();
    series->ContourMarks()->SetAntiOverlap(true);
    Draw();
    // Exactly half remain: the first level's labels keep their places and each label of the second
    // would cover one of them.
    EXPECT_EQ(Labels(), all / 2);
}

TEST_F(ContourTest, EdgeLevelsWithoutLinesMarkTheirPoints)
{
    // The middle node is the only one at the maximum, 5, and the other eight are at the minimum,
    // 1. Level 3 passes between them and level 5 only touches a single point.
    Grid(3, 3, [](int x, int z) { return x == 2 && z == 2 ? 5.0 : 1.0; });
    // 5 touches only the middle node: no piece.
    Manual({1, 3, 5});
    series->Pointer().SetVisible(true);
    series->Pointer().SetStyle(psCircle);
    Draw();
    EXPECT_EQ(series->Levels().GetLevel(2)->SegmentCount(), 0);
    // Eight nodes lie on the first level but it draws lines, so only the middle node of the last
    // level gets a pointer besides the line vertices of 1 and 3.
    std::size_t vertices = 0;
    for (int i = 0; i < 2; ++i)
        for (const TLevelSegment& s : series->Levels().GetLevel(i)->Segments) vertices += s.Points.size();
    EXPECT_EQ(Calls("Ellipse").size(), vertices + 1);
}

TEST_F(ContourTest, LegendListsLevelsHighestFirst)
{
    Grid(3, 3, [](int x, int z) { return x + z; });
    Manual({2, 4, 6});
    series->Levels().GetLevel(0)->SetText("low");
    series->Levels().GetLevel(2)->SetColor(clRed);
    // For the legend, the count is the number of levels, 3, and not the nine data points.
    EXPECT_EQ(series->GetPointCount(), 3);
    std::string text;
    // Legend entries count from the top: entry 0 is level 2 with the value 6, and entry 2 is level
    // 0 with its own text.
    series->BuildMarkText(0, ltsValue, text);
    EXPECT_EQ(text, "6");
    series->BuildMarkText(2, ltsPlain, text);
    EXPECT_EQ(text, "low");
    EXPECT_EQ(series->GetLegendItemColor(0), clRed);
    // Showing every second level leaves 3 / 2 = 1 entry.
    series->SetLegendEvery(2);
    EXPECT_EQ(series->GetPointCount(), 1);
    series->SetLegendEvery(1);
    for (const bool lines : {false, true}) {
        series->SetLegendLines(lines);
        // The symbol is painted directly and not through a chart drawing, so the recording has to
        // be emptied by hand.
        chart.Recording().Clear();
        series->PaintLegendSymbol(0, {10, 10, 30, 20});
        EXPECT_EQ(Calls("LineTo").size(), lines ? 1u : 0u) << lines;
        if (lines) {
            EXPECT_EQ(Calls("LineTo")[0].PenColor, clRed);
        }
    }
}

TEST_F(ContourTest, SubGalleryStyles)
{
    std::vector<std::string> styles;
    series->ListSubGalleryStyles([&](const std::string& s) { styles.push_back(s); });
    ASSERT_GE(styles.size(), 4u);
    // Only the last four names are compared, so the base class may list any number of styles
    // before them.
    EXPECT_EQ(std::vector<std::string>(styles.end() - 4, styles.end()), (std::vector<std::string>{"Colors", "Positions", "Filled", "Marks"}));
    // Switched off first so that the style, and not an earlier setting, is what turns it on.
    // Styles 2 to 5 follow the order of the four names above.
    series->SetColorEachPoint(false);
    series->ApplySubGalleryStyle(2);
    EXPECT_TRUE(series->ColorEachPoint());
    series->ApplySubGalleryStyle(3);
    EXPECT_TRUE(series->YPositionLevel());
    series->ApplySubGalleryStyle(4);
    EXPECT_TRUE(series->Filled());
    series->ApplySubGalleryStyle(5);
    EXPECT_TRUE(series->Marks().Visible());
}

TEST_F(ContourTest, FilledContourDrawsThroughAnInnerSeriesNobodyHears)
{
    Grid(4, 4, [](int x, int z) { return x * z; });
    Manual({2, 6, 12});
    series->Levels().GetLevel(1)->SetColor(clGreen);
    series->Levels().GetLevel(2)->SetColor(clBlue);
    series->SetFilled(true);
    series->CellPen()->SetVisible(true);
    series->CellPen()->SetColor(clGray);
    seriesexttest::TSeriesEventCount log;
    // The listener is added only after the settings are made, so it hears what the drawing itself
    // causes.
    chart.Listeners().Add(&log);
    Draw();
    // The log is a local object and the chart outlives it, so it has to be taken off the list
    // again.
    chart.Listeners().RemoveListener(&log);
    EXPECT_EQ(log.Heard, 0);
    EXPECT_EQ(chart.SeriesList().Count(), 1);
    TIsoSurfaceSeries* fill = series->FillSeries();
    ASSERT_NE(fill, nullptr);
    // After the drawing the inner series keeps neither a parent chart nor the borrowed grid, so it
    // holds no pointer to data that may change or go away before the next one.
    EXPECT_EQ(fill->ParentChart(), nullptr);
    EXPECT_EQ(fill->BorrowedGrid(), nullptr);
    // Each level becomes one palette entry with its value as the upper bound. The cell pen arrives
    // as the inner series' own pen, while its band pen stays hidden.
    ASSERT_EQ(fill->Palette().size(), 3u);
    EXPECT_EQ(fill->Palette()[1].UpToValue, 6);
    EXPECT_EQ(fill->Palette()[1].Color, clGreen);
    EXPECT_TRUE(fill->UseYPosition());
    EXPECT_FALSE(fill->BandPen()->Visible());
    EXPECT_TRUE(fill->Pen().Visible());
    EXPECT_EQ(fill->Pen().Color(), clGray);
    EXPECT_EQ(fill->PointCount(), 0) << "the values are read in place";
    std::set<TColor> colors;
    for (const TRecordedCall& call : Calls("Polygon"))
        if (call.BrushStyle != bsClear) colors.insert(call.BrushColor);
    // Only the green and blue of levels 1 and 2 appear among the filled polygons; the lowest level
    // adds no third colour.
    EXPECT_EQ(colors, (std::set<TColor>{clGreen, clBlue}));
}

TEST_F(ContourTest, ChartFilesKeepContourSettings)
{
    struct Case {
        bool automatic;
    };
    for (const bool automatic : {false, true}) {
        TTestChart source;
        source.SetName("Chart1");
        auto* contour = new TContourSeries(&source);
        contour->SetName("Contour1");
        contour->SetParentChart(&source);
        for (int x = 1; x <= 3; ++x)
            for (int z = 1; z <= 3; ++z) contour->AddXYZ(x, x * z, z);
        contour->ForceSaveData = true;
        if (!automatic) {
            contour->SetAutomaticLevels(false);
            for (int k = 0; k < 3; ++k) {
                // The levels are 1, 3 and 5 with pen widths 1, 2 and 3, so a level read back in
                // the wrong place would show.
                TContourLevel* level = contour->Levels().AddLevel(clDefault, 2.0 * k + 1);
                level->Pen()->SetWidth(k + 1);
                level->SetText("level " + std::to_string(k));
            }
            contour->Levels().GetLevel(1)->SetColor(clRed);
        }
        contour->ContourMarks()->SetDensity(2);
        contour->ContourMarks()->SetAntiOverlap(true);
        contour->Smoothing()->SetActive(true);
        contour->Frame()->SetVisible(true);
        contour->CellPen()->SetColor(clBlue);
        contour->SetFilled(true);
        const std::string text = seriestest::ComponentTextOf(source);
        // Automatic levels follow from the data and are left out of the file; only a list set by
        // hand is written.
        EXPECT_EQ(text.find("Levels = <") != std::string::npos, !automatic) << text;
        TTestChart binary;
        const auto [first, second] = seriesexttest::BinaryWrittenTwice(source, binary);
        EXPECT_EQ(first, second) << automatic;
        auto* read = dynamic_cast<TContourSeries*>(binary.GetSeries(0));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->AutomaticLevels(), automatic);
        EXPECT_TRUE(read->Filled());
        EXPECT_EQ(read->ContourMarks()->Density(), 2);
        EXPECT_TRUE(read->Smoothing()->Active());
        EXPECT_TRUE(read->Frame()->Visible());
        EXPECT_EQ(read->CellPen()->Color(), clBlue);
        // With automatic levels the file holds no list, so there is nothing to compare after
        // reading.
        if (!automatic) {
            ASSERT_EQ(read->Levels().Count(), 3);
            EXPECT_EQ(read->Levels().GetLevel(2)->Pen()->Width(), 3);
            EXPECT_EQ(read->Levels().GetLevel(2)->Text(), "level 2");
            EXPECT_EQ(read->Levels().GetLevel(1)->Color(), clRed);
            EXPECT_EQ(read->Levels().GetLevel(2)->UpToValue(), 5);
        }
    }
}

// Builds a flat chart with a smooth 16 x 12 field on the canvas of a plain TChart. Filled, it gets
// bands with black lines; otherwise it gets labelled lines, where the anti-overlap setting keeps
// labels from sitting on each other.
void PictureChart(TChart& chart, bool filled)
{
    chart.SetBounds(0, 0, 360, 260);
    chart.Legend()->SetVisible(false);
    chart.SetView3D(false);
    auto* contour = seriestest::AddSeriesTo<TContourSeries>(chart);
    for (int x = 1; x <= 16; ++x)
        for (int z = 1; z <= 12; ++z)
            contour->AddXYZ(x, std::sin(x * 0.4) * std::cos(z * 0.5) * 10 + 0.3 * z, z);
    contour->SetNumLevels(8);
    if (filled) {
        contour->SetFilled(true);
        // Filled contours take their line colour from here. Left at the default, each line would
        // have its level's colour.
        contour->SetLinesColor(clBlack);
    } else {
        contour->Marks().SetVisible(true);
        contour->SetValueFormat("0.0");
        contour->ContourMarks()->SetDensity(3);
        contour->ContourMarks()->SetAntiOverlap(true);
    }
}

TEST(ContourPictures, LabelledLinesAndFilledBands)
{
    // There is no fixture here to start the modules, so the test does it before creating a chart.
    seriesexttest::StartSeriesExtModules();
    for (const bool filled : {false, true}) {
        TChart chart;
        PictureChart(chart, filled);
        const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
        // The picture comes as a pointer and is dereferenced below, so a null has to end the test
        // here.
        ASSERT_TRUE(picture);
        const std::string name = filled ? "chart/series-ext/contour-filled.png" : "chart/series-ext/contour-labels.png";
        EXPECT_TRUE(qbtest::LooksLikePicture(*picture, name, 100)) << name;
    }
}

}  // namespace
