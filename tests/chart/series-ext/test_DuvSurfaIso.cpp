// Iso-surfaces on the recording canvas: which bands a 2 x 2 grid paints and in which colours,
// plain cells, flat bands, 2D bands, band lines, banded side walls, chart files and a picture.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <set>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series-ext/DuvSurfaIso.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

using seriestest::TTestChart;

namespace {

// Records the 3D pen moves before projection, so heights can be compared.
class TRawLineCanvas : public TRecordingCanvas {
public:
    // Points as the series passes them, before the projection moves them; both lists grow until
    // Draw() of the fixture empties them.
    std::vector<TPoint3D> Moves, Lines;
    void MoveTo3D(int x, int y, int z) override
    {
        // The point is stored first and then handed on, so the inherited recording still gets the
        // call as usual.
        Moves.push_back({x, y, z});
        TRecordingCanvas::MoveTo3D(x, y, z);
    }
    void LineTo3D(int x, int y, int z) override
    {
        Lines.push_back({x, y, z});
        TRecordingCanvas::LineTo3D(x, y, z);
    }
};

// Shares one chart with a single 2 x 2 surface. A test changes palette or settings, calls Draw(),
// and then judges either the recorded calls by name or the raw line points in Raw().
class IsoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        // Raw() casts the chart's canvas to this class without a check, so this replacement has to
        // stay in place for the whole test.
        chart.ReplaceCanvas(std::make_unique<TRawLineCanvas>(), "TRecordingCanvas");
        chart.SetView3D(true);
        chart.View3DOptions().SetOrthogonal(false);
        chart.View3DOptions().SetPerspective(0);
        chart.View3DOptions().SetRotation(345);
        chart.View3DOptions().SetElevation(345);
        // Only the series draws lines.
        chart.SetAxisVisible(false);
        // Walls and axes would add pen moves of their own and spoil the tests that count line
        // points or expect none.
        chart.SetView3DWalls(false);
        series = seriestest::AddSeriesTo<TIsoSurfaceSeries>(chart);
        // Corners 0 .. 20 across the cell; the centre is 10.
        series->AddXYZ(1, 0, 1);
        // The arguments are x, height and z, so the heights around the cell run 0, 10, 20, 10 and
        // their mean is 10.
        series->AddXYZ(2, 10, 1);
        series->AddXYZ(1, 10, 2);
        series->AddXYZ(2, 20, 2);
        Palette({{0, clRed}, {10, clGreen}, {20, clBlue}});
    }
    // Replaces the whole palette, so cases in a loop do not pile up entries. The pairs hold the
    // value first, while AddPalette takes the colour first.
    void Palette(const std::vector<std::pair<double, TColor>>& entries)
    {
        series->ClearPalette();
        for (const auto& [value, color] : entries) series->AddPalette(color, value);
    }
    TRawLineCanvas& Raw() { return static_cast<TRawLineCanvas&>(chart.Canvas()); }
    std::vector<TRecordedCall> Calls(const std::string& name)
    {
        std::vector<TRecordedCall> calls;
        for (const TRecordedCall& call : chart.Recording().Calls)
            if (call.Name == name) calls.push_back(call);
        return calls;
    }
    // A multiset keeps one entry per painted shape, so a comparison checks how many shapes have a
    // colour as well as which colours occur. Calls made with a clear brush paint nothing and are
    // left out.
    std::multiset<TColor> FilledColors(const std::string& name)
    {
        std::multiset<TColor> colors;
        for (const TRecordedCall& call : Calls(name))
            if (call.BrushStyle != bsClear) colors.insert(call.BrushColor);
        return colors;
    }
    // Empties only the two raw lists before drawing. The exact counts after a second Draw() also
    // rely on the chart's recording starting afresh with the new drawing.
    void Draw()
    {
        Raw().Moves.clear();
        Raw().Lines.clear();
        chart.Draw();
    }
    TTestChart chart;
    TIsoSurfaceSeries* series = nullptr;
};

// A band lies between two neighbouring entries and takes the colour of the upper one, so with
// entries 0, 10 and 20 green fills 0 to 10, blue fills 10 to 20, and red is not seen.
TEST_F(IsoTest, BandsStartAtTheSecondPaletteEntry)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, TColor>> palette;
        std::multiset<TColor> colors;  // of the band polygons
    };
    // A corner exactly on 10 counts for both bands, which is why a triangle with the heights 0, 10
    // and 10 still yields a blue polygon and the first case expects four of each colour.
    const Case cases[] = {
        // Each triangle spans both bands: a piece of each per triangle.
        {"three entries", {{0, clRed}, {10, clGreen}, {20, clBlue}}, {clGreen, clGreen, clGreen, clGreen, clBlue, clBlue, clBlue, clBlue}},
        {"one entry draws nothing", {{10, clGreen}}, {}},
        {"a clNone entry leaves its band unpainted", {{0, clRed}, {10, clNone}, {20, clBlue}}, {clBlue, clBlue, clBlue, clBlue}},
        {"a cell inside one band is four whole triangles", {{-5, clRed}, {50, clGreen}}, {clGreen, clGreen, clGreen, clGreen}},
    };
    for (const Case& c : cases) {
        Palette(c.palette);
        Draw();
        EXPECT_EQ(FilledColors("Polygon3D"), c.colors) << c.what;
    }
}

// Points with their own colour bypass the palette: the cell becomes a single plane in that colour
// and no band polygon is filled.
TEST_F(IsoTest, ACellWithItsOwnColourIsDrawnPlainly)
{
    // All four corners get the colour, so the result does not depend on which corner decides for
    // the cell.
    for (int i = 0; i < 4; ++i) series->SetPointColor(i, clYellow);
    Draw();
    EXPECT_TRUE(FilledColors("Polygon3D").empty());
    EXPECT_EQ(FilledColors("PlaneFromPoints"), std::multiset<TColor>{clYellow});
}

TEST_F(IsoTest, FlatBandsLieAtOneHeight)
{
    // With a fixed position the bands keep their outlines in x and z, but the surface heights 0 to
    // 20 no longer show in the drawn points.
    series->SetUseYPosition(true);
    series->SetYPosition(5);
    Draw();
    // Read after Draw(), so that the expected pixel comes from the axis scaling the drawing used.
    const int height = chart.LeftAxis()->CalcPosValue(5);
    std::set<int> heights;
    for (const TRecordedCall& call : Calls("Polygon3D")) {
        // Drops the enclosing first and last character; what is left is a list of x:y:z points
        // parted by blanks.
        std::string args = call.Args.substr(1, call.Args.size() - 2);
        for (std::size_t at = 0; at < args.size();) {
            // The last point has no blank after it, so find gives npos and the minimum turns that
            // into the end of the text.
            const std::size_t end = std::min(args.find(' ', at), args.size());
            const std::string point = args.substr(at, end - at);
            const std::size_t first = point.find(':'), second = point.find(':', first + 1);
            // The height is the number between the two colons: from 12:34:5 it takes 34.
            heights.insert(std::stoi(point.substr(first + 1, second - first - 1)));
            // Steps over the blank; after the last point this lies past the end and stops the
            // loop.
            at = end + 1;
        }
    }
    EXPECT_EQ(heights, std::set<int>{height});
    std::set<int> lineHeights;
    // The band lines must be flattened too, not just the polygons; their heights come from the
    // unprojected points.
    for (const TPoint3D& p : Raw().Lines) lineHeights.insert(p.Y);
    EXPECT_EQ(lineHeights, std::set<int>{height});
}

TEST_F(IsoTest, BandLinesForEveryEntryInsideTheCell)
{
    // 30 lies above the cell; 0 and 20 touch it at one corner each, which makes no piece.
    Palette({{0, clRed}, {10, clGreen}, {20, clBlue}, {30, clAqua}});
    Draw();
    std::set<int> heights;
    // A set folds equal heights together, so the next check fails if any level besides 10 draws a
    // line.
    for (const TPoint3D& p : Raw().Lines) heights.insert(p.Y);
    EXPECT_EQ(heights, std::set<int>{chart.LeftAxis()->CalcPosValue(10)});
    // The level 10 runs through corners (2, 1) and (1, 2) and the centre: two pieces per
    // triangle pair.
    EXPECT_EQ(Raw().Lines.size(), 4u);
    // Hiding the pen must leave no line at all, which can be tested only because SetUp turned off
    // the axes and walls.
    series->BandPen()->SetVisible(false);
    Draw();
    EXPECT_TRUE(Raw().Lines.empty());
}

TEST_F(IsoTest, FlatChartDrawsBandsInTheXZPlane)
{
    // Without 3D the surface is seen from above: x stays on the bottom axis and z takes over the
    // left one.
    chart.SetView3D(false);
    Draw();
    EXPECT_TRUE(Calls("Polygon3D").empty());
    // Four triangles times two bands make eight polygons, now drawn with the plain two-dimensional
    // call.
    ASSERT_EQ(Calls("Polygon").size(), 8u);
    // The vertical axis shows Z.
    EXPECT_EQ(series->MinYValue(), 1);
    EXPECT_EQ(series->MaxYValue(), 2);
    // CalcIsoPoint takes x and z and gives pixels, so these are the two opposite corners of the
    // cell.
    const TPoint low = series->CalcIsoPoint(1, 1), high = series->CalcIsoPoint(2, 2);
    EXPECT_EQ(low.X, chart.BottomAxis()->CalcPosValue(1));
    EXPECT_EQ(low.Y, chart.LeftAxis()->CalcPosValue(1));
    bool cornerSeen = false;
    for (const TRecordedCall& call : Calls("Polygon")) {
        if (call.Args.find(std::to_string(low.X) + ":" + std::to_string(low.Y)) != std::string::npos) cornerSeen = true;
        // No polygon may have a point one pixel to the right of the far corner, so the bands end
        // exactly on the cell edge.
        EXPECT_EQ(call.Args.find(std::to_string(high.X + 1) + ":"), std::string::npos) << call.Args;
    }
    EXPECT_TRUE(cornerSeen);
    // Band lines of the plain canvas sit one pixel up and left of the crossing.
    const TPoint centre = series->CalcIsoPoint(1.5, 1.5);
    bool offsetSeen = false;
    // The centre may be the start or the end of a band line, so both kinds of call are searched
    // for it.
    for (const TRecordedCall& call : Calls("MoveTo"))
        if (call.Args == std::to_string(centre.X - 1) + "," + std::to_string(centre.Y - 1)) offsetSeen = true;
    for (const TRecordedCall& call : Calls("LineTo"))
        if (call.Args == std::to_string(centre.X - 1) + "," + std::to_string(centre.Y - 1)) offsetSeen = true;
    EXPECT_TRUE(offsetSeen);
}

TEST_F(IsoTest, SideWallsAreBandedByThePalette)
{
    // A solid brush makes the walls show up among the filled polygons; fuchsia is not in the
    // palette, so it can come only from them.
    series->SideBrush()->SetStyle(bsSolid);
    series->SideBrush()->SetColor(clFuchsia);
    // The walls rise from 0: 5 bands them red, 10 is skipped, 20 reaches the top.
    Palette({{5, clRed}, {10, clNone}, {20, clBlue}});
    struct Case {
        bool levels;
        bool fuchsia, red, blue;
    };
    // With levels on, the palette colours the walls and the brush colour disappears; with levels
    // off, the whole wall takes the brush colour.
    const Case cases[] = {{true, false, true, true}, {false, true, false, false}};
    for (const Case& c : cases) {
        series->Sides()->SetLevels(c.levels);
        Draw();
        const std::multiset<TColor> colors = FilledColors("Polygon3D");
        EXPECT_EQ(colors.count(clFuchsia) > 0, c.fuchsia) << c.levels;
        // Red shows only on the walls: no band is painted below the first entry.
        EXPECT_EQ(colors.count(clRed) > 0, c.red) << c.levels;
        EXPECT_EQ(colors.count(clNone), 0u) << c.levels;
        // The surface alone gives four blue pieces, one per triangle; banded walls may add more,
        // hence a lower bound.
        EXPECT_GE(colors.count(clBlue), 4u) << c.levels;
    }
}

// Sets values, writes the chart, reads it back and compares, so a setting missing from the stream
// shows up in the series that was read.
TEST_F(IsoTest, ChartFilesKeepIsoSettings)
{
    TTestChart source;
    source.SetName("Chart1");
    auto* iso = new TIsoSurfaceSeries(&source);
    iso->SetName("Iso1");
    iso->SetParentChart(&source);
    iso->AddXYZ(1, 2, 3);
    iso->ForceSaveData = true;
    iso->Sides()->SetLevels(false);
    iso->Sides()->Pen()->SetVisible(true);
    iso->Sides()->Pen()->SetColor(0x00FF00);
    iso->SideBrush()->SetStyle(bsCross);
    iso->BandPen()->SetColor(0x0000FF);
    iso->BandPen()->SetWidth(2);
    iso->SetUseYPosition(true);
    iso->SetYPosition(2.5);
    TTestChart binary;
    // Both written forms must be equal, which shows that reading and writing again changes
    // nothing; the series is then taken from the chart that was read.
    const auto [first, second] = seriesexttest::BinaryWrittenTwice(source, binary);
    EXPECT_EQ(first, second);
    auto* read = dynamic_cast<TIsoSurfaceSeries*>(binary.GetSeries(0));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->Sides()->Levels());
    // Set through SideBrush() and read through Sides(), so this also checks that both lead to the
    // same brush.
    EXPECT_EQ(read->Sides()->Brush()->Style(), bsCross);
    EXPECT_TRUE(read->Sides()->Pen()->Visible());
    EXPECT_EQ(read->Sides()->Pen()->Color(), 0x00FF00);
    EXPECT_EQ(read->BandPen()->Width(), 2);
    EXPECT_TRUE(read->UseYPosition());
    EXPECT_EQ(read->YPosition(), 2.5);
    // These two were not set above and must come back with their defaults.
    EXPECT_FALSE(read->UseColorRange());
    EXPECT_TRUE(read->UsePalette());
}

TEST(IsoPictures, BandedSurfaceWithBandedSidesIn3D)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    chart.SetBounds(0, 0, 360, 260);
    chart.Legend()->SetVisible(false);
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetRotation(330);
    chart.View3DOptions().SetElevation(305);
    chart.View3DOptions().SetPerspective(0);
    auto* iso = seriestest::AddSeriesTo<TIsoSurfaceSeries>(chart);
    // The product of sine and cosine stays within -1 and 1, so the heights stay within 2 and 22.
    for (int x = 1; x <= 12; ++x)
        for (int z = 1; z <= 10; ++z) iso->AddXYZ(x, std::sin(x * 0.5) * std::cos(z * 0.45) * 10 + 12, z);
    iso->ClearPalette();
    const TColor colors[] = {0x7F0000, 0xCC3300, 0xFF9900, 0x33CC33, 0x00CCFF, 0x0066FF, 0x0000CC};
    // The entries run from 2 to 23 in steps of 3.5, so the six bands between them cover every
    // height of the surface.
    for (int k = 0; k < 7; ++k) iso->AddPalette(colors[k], 2 + k * 3.5);
    iso->SideBrush()->SetStyle(bsSolid);
    iso->Sides()->Pen()->SetVisible(true);
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/series-ext/iso-surface-3d.png", 100));
}

}  // namespace
