// Colour grids: extents, the visible cells and their picture, transparency, cell mode for
// irregular grids, grid lines, the frame, 3D planes, pictures as data, hit tests, chart files,
// and numpy's lookup of the same palette as judge of the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvSurfaColorGrid.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

using seriestest::TTestChart;

namespace {

// The chart is a member, so GoogleTest gives each test a new one. Series added in a loop share
// that chart until the test takes them off, which matters wherever axis ranges or recorded calls
// are compared.
class ColorGridTest : public ::testing::Test {
protected:
    void SetUp() override { seriesexttest::StartSeriesExtModules(); }
    // Fills row by row, X running fastest, so node (x, z) has point index (z - 1) * columns + x -
    // 1. Its value is x + 100 * z: in a 3 x 2 grid, index 4 is node (2, 2) with the value 202.
    // Tests that colour or look up points by index depend on this order.
    TColorGridSeries* Grid(int columns, int rows)
    {
        auto* series = seriestest::AddSeriesTo<TColorGridSeries>(chart);
        for (int z = 1; z <= rows; ++z)
            for (int x = 1; x <= columns; ++x) series->AddXYZ(x, x + 100 * z, z);
        return series;
    }
    // Returns copies in the order they were recorded, so back() is the newest call of that name
    // and the result outlives a later Clear of the recording.
    std::vector<TRecordedCall> CallsNamed(const std::string& name)
    {
        std::vector<TRecordedCall> calls;
        for (const TRecordedCall& call : chart.Recording().Calls)
            if (call.Name == name) calls.push_back(call);
        return calls;
    }
    TTestChart chart;
};

TEST_F(ColorGridTest, ExtentsOfRegularAndIrregularGrids)
{
    struct Case {
        std::vector<double> xs;
        bool irregular, centred;
        double minimum, maximum;
    };
    // Without centring, the last cell adds one spacing above the highest value. For 0.1, 0.7, 2.0
    // the last spacing is 2.0 - 0.7 = 1.3, so the maximum is 3.3. Centring moves the whole range
    // down by 0.5, not by half a spacing: -0.4 to 2.8. The irregular values arrive unsorted, so
    // the spacing only comes out right if the distinct values are put in order first.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false, false, 1, 11},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false, true, 0.5, 10.5},
        {{0.1, 2.0, 0.7}, true, false, 0.1, 3.3},
        {{0.1, 2.0, 0.7}, true, true, -0.4, 2.8},
        {{4, 4}, true, false, 4, 5},  // one distinct value: a spacing of 1
    };
    for (const Case& c : cases) {
        auto* series = seriestest::AddSeriesTo<TColorGridSeries>(chart);
        series->SetIrregularGrid(c.irregular);
        series->SetCenteredPoints(c.centred);
        // X and Z get the same number, so one pair of expected bounds serves both axes. Y stays at
        // 1, so a vertical range taken from Y by mistake would not match.
        for (const double x : c.xs) series->AddXYZ(x, 1, x);
        EXPECT_NEAR(series->MinXValue(), c.minimum, 1e-12) << c.xs.size() << c.irregular << c.centred;
        EXPECT_NEAR(series->MaxXValue(), c.maximum, 1e-12) << c.xs.size() << c.irregular << c.centred;
        // Z runs along the vertical axis.
        EXPECT_NEAR(series->MinYValue(), c.minimum, 1e-12);
        EXPECT_NEAR(series->MaxYValue(), c.maximum, 1e-12);
    }
}

TEST_F(ColorGridTest, PictureShowsTheCellsTheWayTheAxesRun)
{
    // A 3 x 2 grid whose every node has its own colour: the picture's left column is the first
    // grid column unless the horizontal axis runs backwards, its top row the last grid row
    // unless the vertical axis does; each pixel keeps its node's colour after a rebuild.
    struct Case {
        bool horizontalInverted, verticalInverted;
    } const cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        TColorGridSeries* series = Grid(3, 2);
        series->SetColorEachPoint(true);
        // The products stay distinct and below 0x1000000 although bytes carry into each other: the
        // sixth colour is 0x60C120. A wrong cell can therefore not pass for the right one.
        for (int i = 0; i < series->PointCount(); ++i) series->SetPointColor(i, static_cast<TColor>(0x102030 * (i + 1)));
        chart.BottomAxis()->SetInverted(c.horizontalInverted);
        chart.LeftAxis()->SetInverted(c.verticalInverted);
        chart.Draw();
        const QImage& picture = series->Bitmap();
        ASSERT_EQ(picture.size(), QSize(3, 2));
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) {
                // Translates a picture pixel into the 1-based node it must show. With neither axis
                // inverted, pixel (0, 0) is column 1 of row 2, which Grid stored as the fourth
                // point, so its colour is 4 * 0x102030 = 0x4080C0.
                const int column = c.horizontalInverted ? 3 - i : 1 + i;
                const int row = c.verticalInverted ? 1 + j : 2 - j;
                const auto expected = static_cast<TColor>(0x102030 * ((row - 1) * 3 + column));
                const QRgb pixel = picture.pixel(i, j);
                // QRgb holds red in the third byte and TColor holds it in the lowest, so the
                // channels are repacked before comparing. A direct comparison would swap red and
                // blue.
                EXPECT_EQ(static_cast<TColor>(qRed(pixel) | (qGreen(pixel) << 8) | (qBlue(pixel) << 16)), expected)
                    << "pixel " << i << "," << j << " inverted " << c.horizontalInverted << c.verticalInverted;
            }
        chart.BottomAxis()->SetInverted(false);
        chart.LeftAxis()->SetInverted(false);
        // Takes this grid off the chart so the next round draws and scales for its own grid alone.
        series->SetParentChart(nullptr);
    }
}

TEST_F(ColorGridTest, PictureIsReusedUntilValuesOrTheVisibleRangeChange)
{
    TColorGridSeries* series = Grid(10, 5);
    chart.Draw();
    EXPECT_EQ(series->BitmapBuilds(), 1);
    EXPECT_EQ(series->Bitmap().width(), 10);
    EXPECT_EQ(series->Bitmap().height(), 5);
    // The range reads first column, last column, first row, last row; it counts from 1 and
    // includes both ends.
    EXPECT_EQ(series->VisibleCells(), (TColorGridSeries::TCellRange{1, 10, 1, 5}));
    chart.Draw();
    EXPECT_EQ(series->BitmapBuilds(), 1) << "a repaint without change reuses the picture";
    // Point 3 changes only its height, so the extents and the visible range stay as they were and
    // the rebuild can come from nothing but the value.
    series->SetYValue(3, -50);
    chart.Draw();
    EXPECT_EQ(series->BitmapBuilds(), 2) << "a value change rebuilds it";
    // The points are not centred, so node x covers x to x + 1. The range 3 to 6 therefore shows
    // columns 3, 4 and 5, while column 6 only begins at the right edge. That is why the picture
    // becomes 3 pixels wide.
    chart.BottomAxis()->SetMinMax(3, 6);
    chart.Draw();
    EXPECT_EQ(series->BitmapBuilds(), 3) << "a zoom rebuilds it";
    EXPECT_EQ(series->VisibleCells(), (TColorGridSeries::TCellRange{3, 5, 1, 5}));
    EXPECT_EQ(series->Bitmap().width(), 3);
    // The last recorded stretch is the one after the zoom, and its arguments end with the
    // picture's size in cells, 3 by 5.
    const auto stretched = CallsNamed("StretchDraw");
    ASSERT_FALSE(stretched.empty());
    EXPECT_TRUE(stretched.back().Args.ends_with(",3,5"));
}

TEST_F(ColorGridTest, MissingNullAndWhiteCellsAreTransparent)
{
    auto* series = seriestest::AddSeriesTo<TColorGridSeries>(chart);
    // TColor keeps red in the low byte, so 0x0000FF is red and must come back from the picture as
    // qRgba(255, 0, 0, 255).
    series->AddPointXYZ(1, 1, 1, {}, 0x0000FF);
    series->AddPointXYZ(2, 2, 1, {}, 0xFFFFFF);  // a genuinely white cell
    series->AddPointXYZ(1, 3, 2, {}, 0x00FF00);
    // Node [2][2] is missing.
    chart.Draw();
    // Transparency is a state of the whole picture: the one missing node switches it on, and from
    // then on white pixels count as clear too. The white cell at (2, 1) is at pixel (1, 1), the
    // missing node (2, 2) at pixel (1, 0).
    ASSERT_TRUE(series->BitmapTransparent());
    const QImage& picture = series->Bitmap();
    ASSERT_EQ(picture.size(), QSize(2, 2));
    // The top row of the picture is the highest Z.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(picture.pixel(1, 0)), 0) << "missing node";
    EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 0) << "white turns transparent with the rest";
    EXPECT_EQ(picture.pixel(0, 1), qRgba(255, 0, 0, 255));

    // A grid with a cell at each node starts out opaque, so the clear brush is the only thing that
    // can turn transparency on in the second half.
    auto* full = Grid(2, 2);
    chart.Draw();
    EXPECT_FALSE(full->BitmapTransparent());
    full->Brush().SetStyle(bsClear);
    chart.Draw();
    EXPECT_TRUE(full->BitmapTransparent()) << "a clear brush";
}

TEST_F(ColorGridTest, IrregularGridsPaintCellByCellAtTheMiddleDepth)
{
    auto* series = seriestest::AddSeriesTo<TColorGridSeries>(chart);
    series->SetIrregularGrid(true);
    for (const double z : {0.5, 1.5, 4.0})
        for (const double x : {0.1, 0.7, 2.0}) series->AddXYZ(x, x + z, z);
    chart.Draw();
    const auto cells = CallsNamed("RectangleAtZ");
    // Three columns by three rows give nine cells. The last column and the last row also get a
    // rectangle, although no further node bounds them.
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_TRUE(CallsNamed("StretchDraw").empty());
    // The depth is the last argument of the call, so comparing the end of the text is enough.
    for (const TRecordedCall& call : cells) EXPECT_TRUE(call.Args.ends_with("," + std::to_string(series->MiddleZ)));
    // The first cell spans from the first to the second column.
    const std::string left = std::to_string(chart.BottomAxis()->CalcPosValue(0.1));
    const std::string right = std::to_string(chart.BottomAxis()->CalcPosValue(0.7));
    // The comma is compared along with the number; without it a left edge of 12 would also match a
    // call that starts with 123.
    EXPECT_EQ(cells[0].Args.substr(0, left.size() + 1), left + ",");
    EXPECT_NE(cells[0].Args.find("," + right + ","), std::string::npos) << cells[0].Args;
}

TEST_F(ColorGridTest, GridLinesEveryThirdColumnAndTheFrame)
{
    TColorGridSeries* series = Grid(10, 2);
    series->SetXGridEvery(3);
    series->SetZGridEvery(5);
    series->Frame()->SetVisible(true);
    chart.Draw();
    const TRect r = series->BitmapScreenRect();
    std::vector<int> columns;
    // Each line is text of the form x0,y0,x1,y1; the char read between two numbers swallows the
    // comma.
    for (const std::string& line : enginetest::Lines(chart.Recording().Calls)) {
        int x0, y0, x1, y1;
        char c;
        std::istringstream in(line);
        in >> x0 >> c >> y0 >> c >> x1 >> c >> y1;
        // Keeps only upright lines that run over the full height of the picture, in whichever
        // direction they were drawn. Row lines drop out because their x0 and x1 differ, so the row
        // setting does not affect the result.
        if (x0 == x1 && x0 >= r.Left && x0 <= r.Right && std::min(y0, y1) == r.Top && std::max(y0, y1) == r.Bottom) columns.push_back(x0);
    }
    std::vector<int> expected;
    // Every third column counted from the first gives 1, 4, 7 and 10. The line stands at the node
    // itself, which is the left edge of its cell because the points are not centred.
    for (const int x : {1, 4, 7, 10}) expected.push_back(chart.BottomAxis()->CalcPosValue(x));
    EXPECT_EQ(columns, expected);
    const auto frames = CallsNamed("Rectangle");
    // Other parts of the chart may draw rectangles too; the frame is the last one.
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().Args, std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) +
                                      "," + std::to_string(r.Bottom));
    // The frame goes over cells already painted, so a brush with a fill would cover them.
    EXPECT_EQ(frames.back().BrushStyle, bsClear);
}

TEST_F(ColorGridTest, ThreeDPlanesGoThroughTheImageOnThePlane)
{
    TColorGridSeries* series = Grid(4, 3);
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    for (const TCanvas3DPlane plane : {cpX, cpY}) {
        series->SetDrawPlane3D(plane);
        series->SetDrawPosition(5);
        // Starts the recording again for each plane, so the polygons counted below belong to this
        // one: 4 columns by 3 rows make 12.
        chart.Recording().Clear();
        chart.Draw();
        EXPECT_TRUE(CallsNamed("StretchDraw").empty());
        EXPECT_EQ(CallsNamed("Polygon").size(), 12u) << "one projected quadrilateral per cell";
        // A cpX plane stands across the bottom axis and a cpY plane across the left one. The
        // position is an offset in pixels from the middle of that axis: a span from 100 to 300
        // with position 5 gives 205.
        const TChartAxis* axis = plane == cpX ? chart.BottomAxis() : chart.LeftAxis();
        EXPECT_EQ(series->DrawPositionPixel(), (axis->PixelStart + axis->PixelEnd) / 2 + 5);
    }
    series->SetDrawPlane3D(cpZ);
    // No draw comes in between, so the pixel has to follow the new plane as soon as it is set. For
    // cpZ the offset counts from the series' middle depth.
    EXPECT_EQ(series->DrawPositionPixel(), series->MiddleZ + 5);
}

TEST_F(ColorGridTest, PicturesBecomeCentredPointsInTheirPixelColours)
{
    auto* series = seriestest::AddSeriesTo<TColorGridSeries>(chart);
    QImage picture(2, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) picture.setPixel(x, y, qRgb(10 * x, 20 * y, 7));
    series->LoadFromBitmap(picture);
    ASSERT_EQ(series->PointCount(), 6);
    EXPECT_TRUE(series->CenteredPoints());
    for (int i = 0; i < 6; ++i) {
        // Points come column by column, the other way round from Grid: index 4 is x 1, y 1. The
        // picture's top row becomes Z 1, so rows are not flipped on loading.
        const int x = i / 3, y = i % 3;
        EXPECT_EQ(series->XValues()->GetValueAt(i), x + 1);
        EXPECT_EQ(series->ZValues()->GetValueAt(i), y + 1);
        // Shifts bind tighter than the or, so this is red, green and blue from the low byte up.
        // The pixel at x 1, y 1 gives 10 + 20 * 256 + 7 * 65536 = 463882, and the same number must
        // be the point's Y value.
        const TColor colour = static_cast<TColor>(10 * x | (20 * y) << 8 | 7 << 16);
        EXPECT_EQ(series->GetPointColor(i), colour);
        EXPECT_EQ(series->YValues()->GetValueAt(i), colour);
    }
}

TEST_F(ColorGridTest, PointAtScreenRegularAndIrregular)
{
    for (const bool centred : {false, true}) {
        auto* series = Grid(4, 3);
        series->SetCenteredPoints(centred);
        chart.Draw();
        // The cell of node 2 runs from 2 to 3 without centring and from 1.5 to 2.5 with it, so its
        // middle is 2.5 or 2.
        const double o = centred ? 0 : 0.5;
        // The middle of the cell of node X 2, Z 3.
        const int x = chart.BottomAxis()->CalcPosValue(2 + o), y = chart.LeftAxis()->CalcPosValue(3 + o);
        const int found = series->PointAtScreen(x, y);
        ASSERT_NE(found, -1) << centred;
        EXPECT_EQ(series->XValues()->GetValueAt(found), 2);
        EXPECT_EQ(series->ZValues()->GetValueAt(found), 3);
        // Column -3 lies left of the whole grid, and a hit outside the cells must give -1 rather
        // than the nearest point.
        EXPECT_EQ(series->PointAtScreen(chart.BottomAxis()->CalcPosValue(-3), y), -1);
        // Frees the grid before the next round so that two overlapping grids never share the axes.
        series->Free();
    }
    auto* series = seriestest::AddSeriesTo<TColorGridSeries>(chart);
    series->SetIrregularGrid(true);
    for (const double z : {0.0, 1.0, 3.0})
        for (const double x : {0.0, 0.5, 2.0}) series->AddXYZ(x, 1, z);
    chart.Draw();
    // X 1.0 falls in the cell from 0.5 to 2.0 and Z 2.0 in the one from 1.0 to 3.0. The hit
    // belongs to the node at the lower end of both, (0.5, 1.0).
    const int found = series->PointAtScreen(chart.BottomAxis()->CalcPosValue(1.0), chart.LeftAxis()->CalcPosValue(2.0));
    ASSERT_NE(found, -1);
    EXPECT_EQ(series->XValues()->GetValueAt(found), 0.5);
    EXPECT_EQ(series->ZValues()->GetValueAt(found), 1.0);
}

TEST_F(ColorGridTest, ChartFilesKeepColourGridSettings)
{
    TTestChart source;
    source.SetName("Chart1");
    auto* series = new TColorGridSeries(&source);
    series->SetName("Grid1");
    series->SetParentChart(&source);
    series->Frame()->SetVisible(true);
    series->SetDrawPlane3D(cpY);
    series->SetDrawPosition(7);
    series->SetXGridEvery(3);
    series->SetZGridEvery(2);
    series->SetCenteredPoints(true);
    series->AddXYZ(1, 2, 3);
    series->ForceSaveData = true;
    const std::string text = seriestest::ComponentTextOf(source);
    EXPECT_NE(text.find("DrawPlane3D = cpY"), std::string::npos) << text;
    TTestChart copy;
    seriestest::ReadComponentText(copy, text);
    // Writing the copy again and comparing whole texts covers each setting in the file, including
    // those with no check of their own here.
    EXPECT_EQ(seriestest::ComponentTextOf(copy), text);
    TTestChart binary;
    const auto [first, second] = seriesexttest::BinaryWrittenTwice(source, binary);
    EXPECT_EQ(first, second);
    // The cast gives null if the file brought back another class, and the ASSERT stops the test
    // before the pointer is used.
    auto* read = dynamic_cast<TColorGridSeries*>(binary.GetSeries(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->DrawPlane3D(), cpY);
    EXPECT_EQ(read->XGridEvery(), 3);
}

TEST_F(ColorGridTest, NodeColoursTakeThePaletteEntryOfTheirValue)
{
    // The node colours of a drawing come from a table of the bounds; each must be the entry
    // whose bound is the first not below the value, the last one past all bounds, the first
    // for NaN, as a single value's colour is found. Palettes whose bounds cannot be sliced
    // evenly (one entry, equal, infinite, or closer than doubles there allow) take the same
    // answers.
    const double inf = std::numeric_limits<double>::infinity();
    // In the fifth palette the distance between the bounds, 2e308, overflows a double to infinity.
    // In the last one neighbouring doubles are 0.125 apart, so only one other double fits between
    // two bounds. With 1, 1, 1, 2 a value of 1 must take the first of the three equal entries.
    const std::vector<std::vector<double>> palettes = {
        {-1, 0, 0.5, 2, 1e6},
        {3},
        {1, 1, 1, 2},
        {-inf, 0, inf},
        {-1e308, 1e308},
        {1e15, 1e15 + 0.25, 1e15 + 0.5},
    };
    for (const std::vector<double>& bounds : palettes) {
        auto* series = seriestest::AddSeriesTo<TColorGridSeries>(chart);
        series->SetUseColorRange(false);
        series->SetUsePalette(true);
        series->SetPaletteStyle(psCustom);
        series->ClearPalette();
        // Each entry has its own colour, even where bounds are equal, so the colour alone tells
        // which entry was chosen.
        for (std::size_t k = 0; k < bounds.size(); ++k) series->AddPalette(static_cast<TColor>(0x100 * (k + 1)), bounds[k]);
        std::vector<double> values = {std::nan(""), inf, -inf, 1e300, -1e300, 0.25, 1999.5};
        for (const double b : bounds) {
            // A bound itself must still take its own entry, while the next double above it moves
            // on to the next higher bound. For an infinite bound, the step outwards stays infinite
            // and the step inwards gives the largest finite double.
            values.push_back(b);
            values.push_back(std::nextafter(b, inf));
            values.push_back(std::nextafter(b, -inf));
        }
        // The grid is a single row with X counting up, so colour i belongs to values[i].
        for (std::size_t i = 0; i < values.size(); ++i) series->AddXYZ(static_cast<double>(i + 1), values[i], 1);
        std::vector<TColor> colours;
        FillNodeColors(*series, colours);
        ASSERT_EQ(colours.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The condition is written as "not below" instead of "at or above" because of NaN:
            // each comparison with NaN is false, so the negation holds at the first entry, as
            // required. With >= a NaN would run past the end and take the last one.
            const auto entry = std::find_if(series->Palette().begin(), series->Palette().end(),
                                            [&](const TGridPalette& e) { return !(e.UpToValue < values[i]); });
            const TColor expected = entry == series->Palette().end() ? series->Palette().back().Color : entry->Color;
            EXPECT_EQ(colours[i], expected) << "value " << values[i] << " with " << bounds.size() << " bounds";
            EXPECT_EQ(colours[i], series->ValueColor(values[i])) << "value " << values[i];
        }
    }
}

TEST_F(ColorGridTest, PictureEqualsNumpysPaletteLookup)
{
    // A 200 x 150 grid through a 32-entry custom palette; numpy's searchsorted and take of the
    // same bounds and colours must give the picture pixel for pixel.
    const int nx = 200, nz = 150;
    auto* series = seriestest::AddSeriesTo<TColorGridSeries>(chart);
    chart.SetBounds(0, 0, 800, 600);
    std::vector<double> heights;
    for (int z = 1; z <= nz; ++z)
        for (int x = 1; x <= nx; ++x) {
            // The wave stays within -10 and 10, and the fmod term adds 0 to 0.12 in steps of 0.01,
            // so neighbouring cells differ even where the wave is flat.
            const double y = std::sin(x * 0.05) * std::cos(z * 0.07) * 10 + std::fmod(x * 7919.0 + z * 104729.0, 13) * 0.01;
            series->AddXYZ(x, y, z);
            heights.push_back(y);
        }
    series->SetUseColorRange(false);
    series->SetUsePalette(true);
    series->SetPaletteStyle(psCustom);
    std::vector<TColor> colours;
    for (int k = 0; k < 32; ++k) {
        // All three channels stay within a byte: at k = 31 they are 248, 38 and 123. The bounds
        // run from -10 to -10 + 31 * 0.65 = 10.15, just above the greatest possible height of
        // 10.12.
        const TColor c = static_cast<TColor>((k * 8) | ((255 - k * 7) << 8) | ((k * 37 % 256) << 16));
        series->AddPalette(c, -10 + k * 0.65);
        colours.push_back(c);
    }
    chart.Draw();
    const QImage& picture = series->Bitmap();
    ASSERT_EQ(picture.size(), QSize(nx, nz));

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qb_colorgrid_judge";
    std::filesystem::create_directories(dir);
    {
        // Both streams live only in this block. Leaving it closes and flushes them, so Python
        // finds complete files.
        std::ofstream heightsFile(dir / "heights.txt"), paletteFile(dir / "palette.txt");
        // Seventeen significant digits bring a double back exactly. The default of six would round
        // heights, and some would land on the other side of a bound.
        heightsFile.precision(17);
        for (const double h : heights) heightsFile << h << "\n";
        paletteFile.precision(17);
        // Writes the palette as the series holds it, so numpy searches the very bounds the drawing
        // used.
        for (const TGridPalette& entry : series->Palette()) paletteFile << entry.UpToValue << " " << entry.Color << "\n";
    }
    // searchsorted with side='left' finds the first bound not below the height, which is the rule
    // of the series; the minimum sends heights past the last bound to the last entry. Colours pass
    // through loadtxt as doubles, which hold 24-bit integers exactly.
    const std::string script =
        "import numpy as np, sys\n"
        "d = sys.argv[1]\n"
        "h = np.loadtxt(d + '/heights.txt')\n"
        "p = np.loadtxt(d + '/palette.txt')\n"
        "i = np.minimum(np.searchsorted(p[:, 0], h, side='left'), len(p) - 1)\n"
        "c = np.take(p[:, 1].astype(np.int64), i)\n"
        "sys.stdout.write(' '.join(str(v) for v in c))\n";
    const std::string output = enginetest::Run({"/usr/bin/python3", "-c", script, dir.string()});
    std::istringstream in(output);
    int mismatches = 0;
    for (int z = 1; z <= nz; ++z)
        for (int x = 1; x <= nx; ++x) {
            long long colour = 0;
            // Stops at once if the script failed or printed too few numbers, instead of comparing
            // against leftovers.
            ASSERT_TRUE(in >> colour);
            // numpy answers in the order the heights were written, from Z 1 up, while picture row
            // 0 is the highest Z: z = 150 reads row 0 and z = 1 reads row 149.
            const QRgb pixel = picture.pixel(x - 1, nz - z);
            const long long ours = qRed(pixel) | (qGreen(pixel) << 8) | (qBlue(pixel) << 16);
            // Counting gives one failure with a total instead of up to 30000 messages.
            if (ours != colour) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Pictures on the real canvas for a person to look at, written beside the test program:
// a palette surface in 3D with sides, a wire frame, a water fall with water lines, a colour
// grid in 2D and one lying on the floor of a 3D chart.
TEST(SurfacePictures, DrawnOnTheRealCanvas)
{
    seriesexttest::StartSeriesExtModules();
    struct Case {
        std::string name;
        std::function<void(TChart&)> fill;
    };
    const std::vector<Case> cases = {
        {"surface-sides", [](TChart& c) {
             auto* s = seriestest::AddSeriesTo<TSurfaceSeries>(c);
             s->AddRandomSamples(20);
             s->SetUseColorRange(false);
             s->SetUsePalette(true);
             s->SideBrush()->SetStyle(bsSolid);
             s->SideBrush()->SetColor(0x808080);
         }},
        {"surface-wireframe", [](TChart& c) {
             auto* s = seriestest::AddSeriesTo<TSurfaceSeries>(c);
             s->AddRandomSamples(20);
             s->SetWireFrame(true);
         }},
        {"water-fall", [](TChart& c) {
             auto* s = seriestest::AddSeriesTo<TWaterFallSeries>(c);
             s->AddRandomSamples(12);
             s->WaterLines()->SetColor(0x0000FF);
         }},
        {"color-grid-2d", [](TChart& c) {
             c.SetView3D(false);
             auto* s = seriestest::AddSeriesTo<TColorGridSeries>(c);
             s->AddRandomSamples(30);
         }},
        {"color-grid-floor", [](TChart& c) {
             auto* s = seriestest::AddSeriesTo<TColorGridSeries>(c);
             s->AddRandomSamples(16);
             s->SetDrawPlane3D(cpY);
             s->Frame()->SetVisible(true);
         }},
    };
    // QB_SERIES_PICTURES=<folder> keeps the pictures for a person to look at.
    qbtest::TempDir temp;
    const char* keep = std::getenv("QB_SERIES_PICTURES");
    // An unset variable and an empty one both fall back to the temporary folder.
    const std::filesystem::path dir = keep && *keep ? std::filesystem::path(keep) : temp.path();
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        TChart chart;
        chart.SetBounds(0, 0, 480, 360);
        chart.SetView3D(true);
        chart.View3DOptions().SetOrthogonal(false);
        chart.View3DOptions().SetRotation(335);
        chart.View3DOptions().SetElevation(340);
        chart.View3DOptions().SetPerspective(30);
        // Runs after the shared 3D settings so that a case can override them, as the flat colour
        // grid does by turning 3D off.
        c.fill(chart);
        const QImage picture = chart.CreatePanelBitmap()->convertToFormat(QImage::Format_RGB32);
        int colours = 0;
        QRgb last = 0;
        // Samples every seventh pixel and counts changes between successive samples, not distinct
        // colours. At 480 by 360 that is 69 * 52 = 3588 samples. A picture of one colour scores 1,
        // since RGB32 pixels are opaque and the first always differs from the starting 0.
        for (int y = 0; y < picture.height(); y += 7)
            for (int x = 0; x < picture.width(); x += 7)
                if (picture.pixel(x, y) != last) {
                    last = picture.pixel(x, y);
                    ++colours;
                }
        EXPECT_GT(colours, 50) << c.name << ": the picture shows something";
        EXPECT_TRUE(picture.save(QString::fromStdString((dir / (c.name + ".png")).string()))) << c.name;
    }
}

}  // namespace
