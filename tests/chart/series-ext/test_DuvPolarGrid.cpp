// The polar grid: its three value lists, the cell polygons (centred or not, pie slices on track
// 0, clockwise), polygonal rings, the cell colours from the palette against own colours and
// nulls, the legend of the palette, label texts, samples (judged by numpy), no sectors, hit
// tests, registration and chart files.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include <QImage>
#include <fstream>
#include <sstream>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/ChartGridModel.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvPolar.h"
#include "chart/series-ext/DuvPolarGrid.h"
#include "chart/series-ext/DuvSurfaPalette.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

using roundtest::Count;
using roundtest::ExpectNear;
using roundtest::HideGrid;
using roundtest::SeriesCalls;
using roundtest::Texts;
using seriestest::TTestChart;

namespace {

// Tests the polar grid by comparing its cells, rings and hit tests with positions worked out
// independently, and its drawing with the calls a recording canvas noted. Add prepares a grid of 4
// sectors on axes running from 0 to 4, and At turns a track and an angle into the expected pixel.
// At reads the circle's centre and radii from the series, so the tests draw the chart before they
// call it. Other tests judge sample values by an outside program, save and load charts, compare a
// picture, and check that round series holding nothing but nulls stay blank.
class PolarGridTest : public ::testing::Test {
public:
    void SetUp() override { seriesexttest::StartSeriesExtModules(); }
    // A grid of 4 sectors whose radius axis runs 0 .. 4 tracks.
    TPolarGridSeries* Add()
    {
        auto* grid = seriestest::AddSeriesTo<TPolarGridSeries>(chart);
        grid->SetName("Grid1");
        grid->SetNumSectors(4);
        grid->SetNumTracks(4);
        // At divides by 4 because of this range, so that track 4 lies on the circle's edge. A test
        // that changes the radius axis can't use At as it stands.
        chart.LeftAxis()->SetMinMax(0, 4);
        chart.BottomAxis()->SetMinMax(0, 4);
        HideGrid(chart);
        return grid;
    }
    // The pixel of track t at the angle (degrees, from the top, counter-clockwise).
    static TPoint At(const TPolarGridSeries& grid, double t, double degrees)
    {
        // Adding 90 moves the zero from the right, where cosine and sine have it, to the top. At 0
        // degrees the cosine is 0 and the sine 1, which is straight up; at 90 degrees the cosine
        // is -1, which is left.
        const double a = (degrees + 90) * M_PI / 180;
        // Screen Y grows downwards, so the sine is subtracted. Track 2 at 90 degrees lies half of
        // XRadius to the left of the centre.
        return {static_cast<int>(std::lround(grid.CircleXCenter + t / 4 * grid.XRadius * std::cos(a))),
                static_cast<int>(std::lround(grid.CircleYCenter - t / 4 * grid.YRadius * std::sin(a)))};
    }
    TTestChart chart;
};

TEST_F(PolarGridTest, AddSectorValueFillsTheThreeLists)
{
    TPolarGridSeries* grid = Add();
    // Three different numbers, so that two swapped arguments would show up in the wrong list.
    grid->AddSectorValue(3, 2, 7.5);
    ASSERT_EQ(grid->PointCount(), 1);
    EXPECT_EQ(grid->XValues()->Name(), "Sectors");
    EXPECT_EQ(grid->YValues()->Name(), "Tracks");
    EXPECT_EQ(grid->CellValues()->Name(), "Values");
    EXPECT_EQ(grid->GetXValue(0), 3);
    EXPECT_EQ(grid->GetYValue(0), 2);
    EXPECT_EQ(grid->CellValues()->GetValueAt(0), 7.5);
}

TEST_F(PolarGridTest, CellPolygons)
{
    // With 4 sectors each spans 90 degrees. Not centred, sector 1 runs from 90 to 180. Centred,
    // every bound moves back by half a sector, so sector 2 runs from 180 - 45 = 135 to 225.
    // Clockwise turns the sign of both bounds.
    const struct {
        bool Centered, ClockWise;
        int Sector, Track;
        double From, To;  // degrees
    } cases[] = {
        {true, false, 0, 2, -45, 45},   // centred: half a sector each side
        {false, false, 0, 2, 0, 90},
        {false, false, 1, 3, 90, 180},
        {true, false, 2, 0, 135, 225},  // track 0: a pie slice from the centre
        {false, true, 1, 3, -90, -180}, // clockwise mirrors the angles
    };
    for (const auto& c : cases) {
        // Every case gets a new chart, so a cell or setting from the case before can't take part.
        // Cell index 0 is then surely the one just added.
        TTestChart local;
        auto* grid = seriestest::AddSeriesTo<TPolarGridSeries>(local);
        grid->SetNumSectors(4);
        local.LeftAxis()->SetMinMax(0, 4);
        local.BottomAxis()->SetMinMax(0, 4);
        grid->SetCentered(c.Centered);
        grid->SetClockWiseLabels(c.ClockWise);
        grid->AddSectorValue(c.Sector, c.Track, 1);
        local.Draw();
        std::array<TPoint, 4> cell;
        ASSERT_TRUE(grid->CalcCell(0, cell));
        const std::string what = std::to_string(c.Sector) + "/" + std::to_string(c.Track);
        const TPoint centre{grid->CircleXCenter, grid->CircleYCenter};
        // The corners go round the cell: along the outer edge, then back along the inner one. The
        // order matters, since swapping the last two would make the polygon cross itself.
        ExpectNear(cell[0], At(*grid, c.Track, c.From), what + " outer start");
        ExpectNear(cell[1], At(*grid, c.Track, c.To), what + " outer end");
        // A cell's track number is its outer edge, and the inner edge lies one track further in:
        // track 3 spans 2 to 3. Track 0 has nothing inside it, so both inner corners are the
        // centre.
        ExpectNear(cell[2], c.Track > 0 ? At(*grid, c.Track - 1, c.To) : centre, what + " inner end");
        ExpectNear(cell[3], c.Track > 0 ? At(*grid, c.Track - 1, c.From) : centre, what + " inner start");
        // Turning the labels clockwise keeps the sector numbers.
        EXPECT_EQ(grid->GetXValue(0), c.Sector);
    }
}

TEST_F(PolarGridTest, RingsArePolygonsWithCornersOnSectorBounds)
{
    TPolarGridSeries* grid = Add();
    grid->SetNumSectors(6);
    grid->AddSectorValue(0, 1, 1);
    chart.Draw();
    // The first draw sets the centre and radii. Its calls are then thrown away, so that only the
    // ring drawn next is examined.
    chart.Recording().Calls.clear();
    grid->DrawRingShape(grid->XRadius, grid->YRadius, 0);
    const auto& calls = chart.Recording().Calls;
    std::vector<TPoint> corners;
    for (const TRecordedCall& call : calls) {
        if (call.Name != "MoveTo" && call.Name != "LineTo") continue;
        int x = 0, y = 0;
        // The arguments are recorded as text, so the pixel is read back from it. A call in another
        // form stops the test instead of adding a false corner.
        ASSERT_EQ(std::sscanf(call.Args.c_str(), "%d,%d", &x, &y), 2) << call.Text();
        corners.push_back({x, y});
    }
    // Move to the first corner, then around the hexagon back to it.
    ASSERT_EQ(corners.size(), 8u);
    // Six sectors of 60 degrees, centred, have their bounds at 30, 90, 150 and so on. Index 0 is
    // the move and index 1 the first line, which ends at the same corner, hence k + 1. At k = 6
    // the angle is 390, which is 30 again.
    for (int k = 0; k <= 6; ++k) ExpectNear(corners[static_cast<std::size_t>(k + 1)], At(*grid, 4, (k + 0.5) * 60), "corner " + std::to_string(k));
    ExpectNear(corners[0], corners[7], "closed");
}

TEST_F(PolarGridTest, CellColours)
{
    TPolarGridSeries* grid = Add();
    // The cells hold 0, 10, 20 and 30, and the point index equals the sector.
    for (int s = 0; s < 4; ++s) grid->AddSectorValue(s, 1, s * 10.0);
    grid->SetPointColor(2, clNone);  // a null cell
    grid->SetPointColor(3, clFuchsia);
    chart.Draw();
    std::vector<TColor> fills;
    for (const TRecordedCall& call : SeriesCalls(chart, "Grid1"))
        if (call.Name == "Polygon") fills.push_back(call.BrushColor);
    // The null cell leaves no polygon, so the fills no longer line up with the points: the third
    // fill belongs to point 3.
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0], grid->ValueColor(0));
    EXPECT_EQ(fills[1], grid->ValueColor(10));
    EXPECT_NE(fills[0], fills[1]);
    EXPECT_EQ(fills[2], clFuchsia);  // own colours win
    // The palette runs over the cell values.
    EXPECT_EQ(grid->ValueColor(0), grid->Palette().ValueColor(0));
    // The null is now treated as a value, so its cell is drawn too and all four polygons appear.
    grid->SetTreatNulls(tnIgnore);
    chart.Draw();
    EXPECT_EQ(Count(Texts(SeriesCalls(chart, "Grid1")), "Polygon("), 4);
    grid->SetColorEachPoint(true);
    chart.Draw();
    fills.clear();
    for (const TRecordedCall& call : SeriesCalls(chart, "Grid1"))
        if (call.Name == "Polygon") fills.push_back(call.BrushColor);
    ASSERT_EQ(fills.size(), 4u);
    // With four fills the fill index is the point index again, and the colour comes from the
    // chart's palette by that index, not from the cell's value.
    EXPECT_EQ(fills[1], chart.ColorFromPalette(1));
    // The legend lists the palette.
    EXPECT_EQ(grid->GetPointCount(), grid->Palette().Series().GetPointCount());
}

TEST_F(PolarGridTest, IncrementAndLabelTexts)
{
    TPolarGridSeries* grid = Add();
    grid->SetNumSectors(8);
    grid->AddSectorValue(0, 1, 1);
    chart.Draw();
    // A full circle divided by 8 sectors gives 45 degrees.
    EXPECT_EQ(grid->AngleIncrement(), 45);
    const struct {
        bool ClockWise;
        int Index;
        const char* Text;
    } cases[] = {{false, 0, "0"}, {false, 3, "3"}, {true, 0, "0"}, {true, 3, "5"}, {true, 7, "1"}};
    for (const auto& c : cases) {
        grid->SetClockWiseLabels(c.ClockWise);
        EXPECT_EQ(grid->AngleLabelText(c.Index, 0), c.Text) << c.ClockWise << " " << c.Index;
    }
}

TEST_F(PolarGridTest, NoSectorsDrawsNoCellAndNoRing)
{
    TPolarGridSeries* grid = Add();
    grid->AddSectorValue(0, 1, 1);
    // The point stays in the series while the sector count drops to zero and below. There is then
    // no angle a cell could span, so CalcCell has to report failure.
    for (const int sectors : {0, -3}) {
        grid->SetNumSectors(sectors);
        chart.Draw();
        std::array<TPoint, 4> cell;
        EXPECT_FALSE(grid->CalcCell(0, cell));
        EXPECT_EQ(Count(Texts(SeriesCalls(chart, grid->Name())), "Polygon("), 0);
        // Straight above the centre is the middle of sector 0, the direction of the only cell, so
        // the hit test would have a candidate here if there were sectors.
        EXPECT_EQ(grid->PointAtScreen(grid->CircleXCenter, grid->CircleYCenter - 5), -1);
    }
}

TEST_F(PolarGridTest, HostileSettingsDrawInBoundedTime)
{
    TPolarGridSeries* grid = Add();
    // The values are not a number and two extremes whose difference, 2e308, is too large for a
    // double, so the palette's range can't be computed in the ordinary way. The sector and track
    // numbers lie far outside the grid as well.
    grid->AddSectorValue(0, 1, std::nan(""));
    grid->AddSectorValue(INT_MAX, INT_MIN, 1e308);
    grid->AddSectorValue(-5, 3, -1e308);
    const struct {
        int Sectors, Tracks;
    } cases[] = {{0, 10}, {-7, INT_MAX}, {1000000000, 1000000000}, {1, 1}};
    for (const auto& c : cases) {
        grid->SetNumSectors(c.Sectors);
        grid->SetNumTracks(c.Tracks);
        chart.Draw();
        // The result doesn't matter here. The call only has to return.
        grid->PointAtScreen(grid->CircleXCenter + 3, grid->CircleYCenter + 3);
        // A ring never has more corners than the circle shows.
        chart.Recording().Calls.clear();
        grid->DrawRingShape(grid->XRadius, grid->YRadius, 0);
        EXPECT_LE(chart.Recording().Calls.size(), 2000u) << c.Sectors;
    }
}

TEST_F(PolarGridTest, PointAtScreen)
{
    TPolarGridSeries* grid = Add();
    // Not centred, sector s runs from s * 90 to (s + 1) * 90 degrees, so 45, 135 and 315 lie in
    // the middle of sectors 0, 1 and 3.
    grid->SetCentered(false);
    for (int s = 0; s < 4; ++s)
        for (int t = 1; t <= 2; ++t) grid->AddSectorValue(s, t, s + t);
    chart.Draw();
    const struct {
        double Track, Degrees;
        int Expected;
    } cases[] = {{0.5, 45, 0}, {1.3, 45, 1}, {0.5, 135, 2}, {1.3, 315, 7}, {3.5, 45, -1}};
    for (const auto& c : cases) {
        const TPoint p = At(*grid, c.Track, c.Degrees);
        EXPECT_EQ(grid->PointAtScreen(p.X, p.Y), c.Expected) << c.Track << "@" << c.Degrees;
    }
}

TEST_F(PolarGridTest, SamplesMatchNumpy)
{
    TPolarGridSeries* grid = Add();
    // The script below carries the same 7 in its own text, so both must change together.
    const int n = 7;
    grid->FillSampleValues(n);
    ASSERT_EQ(grid->PointCount(), n * n);
    EXPECT_EQ(grid->NumSectors(), n);
    EXPECT_EQ(grid->NumTracks(), n);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string script = dir.filePath("judge.py").toStdString();
    // The stream is a temporary, closed at the end of this statement, so the script is completely
    // on disk before it is run. Seventeen digits are enough to print a double and read back the
    // same value.
    std::ofstream(script) << "import numpy\n"
                             "n = 7\n"
                             "i, j = numpy.meshgrid(numpy.arange(n), numpy.arange(n), indexing='ij')\n"
                             "v = numpy.cos(i / (0.2 * n)) ** 2 * 0.5 + numpy.cos(j / (0.2 * n)) ** 2 - numpy.cos(j / (0.5 * n))\n"
                             "for a, b, x in zip(i.ravel(), j.ravel(), v.ravel()): print(a, b, '%.17g' % x)\n";
    int rc = 0;
    const std::string output = qbtest::RunProgram({"/usr/bin/python3", script}, rc);
    ASSERT_EQ(rc, 0) << output;
    std::istringstream lines(output);
    // The sector changes slowly and the track quickly in both lists, so entry 8 is sector 1, track
    // 1. Entry 0 has both at 0, where the formula gives 0.5 + 1 - 1 = 0.5.
    for (int k = 0; k < n * n; ++k) {
        int s = 0, t = 0;
        double v = 0;
        ASSERT_TRUE(lines >> s >> t >> v);
        EXPECT_EQ(grid->GetXValue(k), s);
        EXPECT_EQ(grid->GetYValue(k), t);
        // The tolerance leaves room for rounding in the last bits, since the two cosines may come
        // from different maths libraries.
        EXPECT_NEAR(grid->CellValues()->GetValueAt(k), v, 1e-15) << s << "," << t;
    }
}

TEST_F(PolarGridTest, OnlyPolarGridsAreSources)
{
    TPolarGridSeries* grid = Add();
    auto* other = seriestest::AddSeriesTo<TPolarGridSeries>(chart);
    auto* polar = seriestest::AddSeriesTo<TPolarSeries>(chart);
    // Another grid is accepted, a plain polar series is not, and neither is the grid itself, which
    // would make it its own source.
    EXPECT_TRUE(grid->AcceptsSourceSeries(other));
    EXPECT_FALSE(grid->AcceptsSourceSeries(polar));
    EXPECT_FALSE(grid->AcceptsSourceSeries(grid));
}

TEST(PolarGridGallery, OnTheThreeDPage)
{
    seriesexttest::StartSeriesExtModules();
    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TPolarGridSeries::StaticClass(), 0);
    ASSERT_NE(type, nullptr);
    // The addresses are compared, not the wording, so a changed or translated text doesn't break
    // this test.
    EXPECT_EQ(type->Description, &DuvMsgGalleryPolarGrid);
    EXPECT_EQ(type->GalleryPage, &DuvMsgGallery3D);
    EXPECT_EQ(type->NumGallerySeries, 1);
}

TEST(PolarGridChartFiles, SaveLoadSaveGivesTheSameBytes)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool text : {false, true}) {
        TChart chart;
        auto* grid = new TPolarGridSeries(&chart);
        grid->SetName("Grid1");
        grid->SetParentChart(&chart);
        grid->SetNumSectors(6);
        grid->SetNumTracks(3);
        grid->SetCentered(false);
        // The higher sector comes first on purpose: after loading, index 0 must still be sector 5,
        // so the cells are kept in the order they were added.
        grid->AddSectorValue(5, 2, 1.25);
        grid->AddSectorValue(1, 0, -3);
        const std::string first = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream in(first);
        LoadChartFromStream(loaded, in);
        ASSERT_EQ(loaded.CountSeries(), 1);
        EXPECT_EQ(toolstest::Saved(loaded, text), first) << (text ? first : "");
        auto* back = dynamic_cast<TPolarGridSeries*>(loaded.GetSeries(0));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->NumSectors(), 6);
        EXPECT_EQ(back->NumTracks(), 3);
        EXPECT_FALSE(back->Centered());
        ASSERT_EQ(back->PointCount(), 2);
        EXPECT_EQ(back->GetXValue(0), 5);
        EXPECT_EQ(back->CellValues()->GetValueAt(1), -3);
    }
}

// ---------------------------------------------------------------- picture

TEST(PolarGridPictures, GridWithPalette)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    chart.SetBounds(0, 0, 320, 300);
    chart.SetView3D(false);
    auto* grid = new TPolarGridSeries(&chart);
    grid->SetName("Grid1");
    grid->SetParentChart(&chart);
    // Makes 12 sectors and 12 tracks with a value in each of the 144 cells, so no further setup of
    // the grid is needed.
    grid->FillSampleValues(12);
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/series-ext/polar-grid.png", 100));
}

}  // namespace

// The data grid's Append gives every series a null point, also the round ones that had none:
// they still show nothing, no circle, rings or scales, until a point has a value, and a null
// shown as a value (tnIgnore) does draw.
TEST_F(PolarGridTest, ASeriesOfNullsOnlyDrawsNoCircle)
{
    struct Case {
        const char* name;
        std::function<TCustomPolarSeries*(TChart&)> add;
    } cases[] = {
        {"polar", [](TChart& c) { return seriestest::AddSeriesTo<TPolarSeries>(c); }},
        {"radar", [](TChart& c) { return seriestest::AddSeriesTo<TRadarSeries>(c); }},
        {"polar grid", [](TChart& c) { return seriestest::AddSeriesTo<TPolarGridSeries>(c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seriestest::TTestChart drawn;
        drawn.SetBounds(0, 0, 400, 300);
        // An ordinary series beside the round one shows that the row really was appended: it goes
        // from two points to three, while the round series goes from none to one.
        auto* line = seriestest::AddSeriesTo<TLineSeries>(drawn);
        line->AddPointXY(0, 3);
        line->AddPointXY(1, 5);
        TCustomPolarSeries* round = c.add(drawn);
        // The recorded calls are later picked out by this name, so it must match the one used in
        // the lambda.
        round->SetName("Round");
        TChartGridModel grid;
        grid.SetChart(&drawn);
        ASSERT_TRUE(grid.AppendRow());
        ASSERT_EQ(round->PointCount(), 1);
        ASSERT_EQ(line->PointCount(), 3);
        // What the series paints, its clipping left aside.
        auto painted = [&] {
            // Cleared before every draw, so that each call of the lambda returns the calls of one
            // drawing only.
            drawn.Recording().Clear();
            drawn.Draw();
            std::vector<std::string> texts = Texts(SeriesCalls(drawn, "Round"));
            std::erase_if(texts, [](const std::string& t) { return t.starts_with("Clip") || t.starts_with("Unclip"); });
            return texts;
        };
        EXPECT_EQ(painted(), std::vector<std::string>{});
        // Nothing but the treatment of nulls changes between the two drawings, so the same single
        // null point accounts for the difference.
        round->SetTreatNulls(tnIgnore);
        EXPECT_NE(painted(), std::vector<std::string>{});
    }
}
