// The polar contour: level points placed round the circle (the last column in the direction of
// the first, a grid of one column at angle 0), the axes from the inner grid, samples, sources,
// lines and bands drawn round the centre through the inner series nobody hears, the polar frame
// from the base, the gallery entry, chart files and the picture of a filled polar contour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvPolarContour.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"

using roundtest::Count;
using roundtest::HideGrid;
using roundtest::SeriesCalls;
using roundtest::Texts;
using seriestest::TTestChart;

namespace {

// A polar contour named Contour1 on the chart.
TPolarContourSeries* AddContour(TChart& chart)
{
    // The chart is handed to the constructor and set as parent separately; the second call puts
    // the series into the chart's list. No test deletes the returned pointer.
    auto* polar = new TPolarContourSeries(&chart);
    polar->SetName("Contour1");
    polar->SetParentChart(&chart);
    return polar;
}

// The chart's file, loaded into loaded, whose file must be the same bytes.
std::string SavedLoadedAndSavedAgain(TChart& chart, TChart& loaded, bool text)
{
    // Saving, loading into a second chart and saving again must give identical bytes, so a
    // property lost or changed by the reader shows up as a difference. The failure message prints
    // the file only in text form.
    const std::string first = toolstest::Saved(chart, text);
    TMemoryStream in(first);
    LoadChartFromStream(loaded, in);
    EXPECT_EQ(toolstest::Saved(loaded, text), first) << (text ? first : "binary");
    return first;
}

// The corners of a recorded polygon, "[x:y x:y ...]".
std::vector<std::pair<float, float>> PolygonPoints(const TRecordedCall& call)
{
    // Brackets and colons become blanks so that plain stream extraction can read the numbers in
    // pairs: "[1:2 3:4]" gives (1, 2) and (3, 4). Reading stops at the first pair that does not
    // parse.
    std::string points = call.Args;
    for (char& c : points)
        if (c == '[' || c == ']' || c == ':') c = ' ';
    std::istringstream args(points);
    std::vector<std::pair<float, float>> result;
    for (float x, y; args >> x >> y;) result.emplace_back(x, y);
    return result;
}

// Holds one chart with one polar contour on it. Grid fills the inner contour and then mirrors it
// in the polar series through NullPoints. At and Distance read the circle's centre and radii from
// the series, so the tests draw the chart before using them.
class PolarContourTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The modules are started before the first series is created.
        seriesexttest::StartSeriesExtModules();
        polar = AddContour(chart);
        HideGrid(chart);
    }
    // columns x rows grid points, X = column, Z = 1 + row (so radius 0 is not on the grid).
    void Grid(int columns, int rows, const std::function<double(int, int)>& value)
    {
        // The old points go first, so a test can call Grid repeatedly with different sizes. Rows
        // form the outer loop, which puts the point of column x and row z at index z * columns +
        // x.
        TInnerContour& inner = polar->Contour();
        inner.ClearPoints();
        inner.SetNumXValues(columns);
        inner.SetNumZValues(rows);
        for (int z = 0; z < rows; ++z)
            for (int x = 0; x < columns; ++x) inner.AddXYZ(x, value(x, z), 1 + z);
        NullPoints();
    }
    // The polar points that stand for the grid points, as samples and sources make them.
    void NullPoints()
    {
        // The qualified call clears only the polar points. Plain ClearPoints on the polar contour
        // would also empty the inner grid that the next line reads.
        polar->TPolarSeries::ClearPoints();
        for (int i = 0; i < polar->Contour().PointCount(); ++i) polar->AddNullPointXY(0, polar->Contour().GetYValue(i));
    }
    // The pixel of radius r (0 .. 1 of the inner radius) at the angle in degrees, counted
    // counter-clockwise from the right.
    TPoint At(double r, double degrees) const
    {
        // Pixel Y grows downwards, so the sine is subtracted to count angles counter-clockwise.
        // With r = 0.5 and 180 degrees the result lies half the inner radius left of the centre.
        const double a = degrees * M_PI / 180;
        return {static_cast<int>(std::lround(polar->CircleXCenter + r * polar->InnerXRadius * std::cos(a))),
                static_cast<int>(std::lround(polar->CircleYCenter - r * polar->InnerYRadius * std::sin(a)))};
    }
    // The distance from the centre as a fraction of the inner radius. X and Y are divided by their
    // own radii, so a point on the rim gives 1 even when the circle is drawn as an ellipse.
    double Distance(const TPointFloat& p) const
    {
        return std::hypot((p.X - polar->CircleXCenter) / polar->InnerXRadius, (p.Y - polar->CircleYCenter) / polar->InnerYRadius);
    }
    TTestChart chart;
    TPolarContourSeries* polar = nullptr;
};

TEST_F(PolarContourTest, LevelPointsGoRoundTheCircle)
{
    // The expected angle is 360 * x / (columns - 1) and the radius (z - 1) / 4. Ten columns give
    // steps of 40 degrees, so x = 2.25 lies at 90 and x = 6.75 at 270; z = 4 gives 0.75. At z = 1
    // the point is the centre itself, whatever the angle.
    const struct {
        int columns;
        double x, z;
        double radius, degrees;  // of the radius axis 1 .. 5, inner radius 1
    } cases[] = {
        {10, 0, 5, 1, 0},     {10, 9, 5, 1, 360},       {10, 4.5, 3, 0.5, 180},
        {10, 2.25, 1, 0, 90}, {10, 6.75, 4, 0.75, 270}, {5, 1, 5, 1, 90},
        // A grid of one column lies at angle 0 (the step would divide by zero).
        {1, 0, 5, 1, 0},      {1, 0, 3, 0.5, 0},
    };
    // Each case replaces the grid and draws again, so that the axes and the circle match the new
    // points before a position is asked for.
    for (const auto& c : cases) {
        Grid(c.columns, 5, [](int x, int z) { return x + z; });
        chart.Draw();
        const TPoint p = polar->Contour().CalcLevelPoint(c.x, c.z);
        roundtest::ExpectNear(p, At(c.radius, c.degrees), "columns " + std::to_string(c.columns) + " x " + std::to_string(c.x));
        // Compared without tolerance: the float variant must give the same whole pixel in X as the
        // integer one.
        EXPECT_EQ(polar->Contour().CalcLevelPointFloat(c.x, c.z).X, p.X);
    }
    // The last column meets the first.
    Grid(10, 5, [](int x, int z) { return x + z; });
    chart.Draw();
    // Column 9 is at 9 * 40 = 360 degrees, and the two pixels must be equal, not merely near, or
    // closed rings would show a gap.
    EXPECT_EQ(polar->Contour().CalcLevelPoint(9, 4), polar->Contour().CalcLevelPoint(0, 4));
}

TEST_F(PolarContourTest, AxesFollowTheInnerGrid)
{
    // The columns are unevenly spaced and the values run from 93 to 128, far from both X and Z.
    // The null points carry angle 0 and those values, so the expected limits can come only from
    // the grid's X and Z.
    TInnerContour& inner = polar->Contour();
    inner.SetNumXValues(3);
    inner.SetNumZValues(2);
    for (const double z : {2.0, 7.0})
        for (const double x : {-1.0, 0.0, 4.0}) inner.AddXYZ(x, 100 + x * z, z);
    NullPoints();
    chart.Draw();
    EXPECT_EQ(polar->MinXValue(), -1);
    EXPECT_EQ(polar->MaxXValue(), 4);
    // The polar series reports the grid's Z range as its Y range, because Z is what runs along the
    // radius.
    EXPECT_EQ(polar->MinYValue(), 2);
    EXPECT_EQ(polar->MaxYValue(), 7);
    EXPECT_EQ(chart.BottomAxis()->Minimum(), -1);
    EXPECT_EQ(chart.BottomAxis()->Maximum(), 4);
    EXPECT_EQ(chart.LeftAxis()->Minimum(), 2);
    EXPECT_EQ(chart.LeftAxis()->Maximum(), 7);
}

TEST_F(PolarContourTest, SamplesFillTheInnerGridAndOneNullPointEach)
{
    // Asking for 4 samples still gives a grid of 10 x 10, hence the 100 points in both series.
    polar->FillSampleValues(4);
    const TInnerContour& inner = polar->Contour();
    EXPECT_EQ(inner.NumXValues(), 10);
    EXPECT_EQ(inner.NumZValues(), 10);
    ASSERT_EQ(inner.PointCount(), 100);
    ASSERT_EQ(polar->PointCount(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(polar->IsNullPoint(i)) << i;
        // A null point still carries the grid value at the same index.
        EXPECT_EQ(polar->GetYValue(i), inner.GetYValue(i)) << i;
    }
    // Clearing the polar series clears its grid.
    polar->ClearPoints();
    EXPECT_EQ(inner.PointCount(), 0);
}

TEST_F(PolarContourTest, AGridSourceFillsTheInnerContourAnyOtherTheBase)
{
    auto* surface = seriestest::AddSeriesTo<TSurfaceSeries>(chart);
    surface->SetName("Surface1");
    surface->SetActive(false);
    surface->SetNumXValues(3);
    surface->SetNumZValues(2);
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 3; ++x) surface->AddXYZ(x, 10 * x + z, z);
    polar->SetDataSource(surface);
    const TInnerContour& inner = polar->Contour();
    ASSERT_EQ(inner.PointCount(), 6);
    EXPECT_EQ(inner.NumXValues(), 3);
    // Index 5 is the last point of the 3 x 2 grid, x = 2 and z = 1, so its value is 10 * 2 + 1 =
    // 21.
    EXPECT_EQ(inner.GetYValue(5), 21);
    ASSERT_EQ(polar->PointCount(), 6);
    EXPECT_TRUE(polar->IsNullPoint(5));
    EXPECT_EQ(polar->GetYValue(5), 21);

    // The grid source is removed and the points cleared first, so the empty inner contour below
    // shows that the plain source put nothing into it.
    polar->RemoveDataSource(surface);
    polar->ClearPoints();
    auto* plain = seriestest::AddSeriesTo<TPolarSeries>(chart);
    plain->SetName("Polar1");
    plain->AddAngleRadius(30, 4);
    plain->AddAngleRadius(60, 6);
    polar->SetDataSource(plain);
    EXPECT_EQ(inner.PointCount(), 0);
    ASSERT_EQ(polar->PointCount(), 2);
    EXPECT_EQ(polar->GetAngleValue(1), 60);
    EXPECT_EQ(polar->GetYValue(1), 6);
}

TEST_F(PolarContourTest, LevelLinesAreRingsOfARadialField)
{
    // The value is the radius: every level is a ring at its own radius.
    Grid(13, 5, [](int, int z) { return 1 + z; });
    // Automatic levels are switched off so that exactly the three values added here are drawn. On
    // a radius axis of 1 to 5 they belong at 0.125, 0.375 and 0.875 of the radius.
    TInnerContour& inner = polar->Contour();
    inner.SetAutomaticLevels(false);
    for (const double v : {1.5, 2.5, 4.5}) inner.Levels().AddLevel(clDefault, v);
    chart.Draw();
    const std::vector<std::string> texts = Texts(SeriesCalls(chart, "Contour1"));
    EXPECT_GE(Count(texts, "PolylineFloat("), 3);
    for (int i = 0; i < inner.Levels().Count(); ++i) {
        const TContourLevel* level = inner.Levels().GetLevel(i);
        ASSERT_FALSE(level->Segments.empty()) << i;
        const double radius = (level->UpToValue() - 1) / 4;
        // Sums the column distance covered within the level's segments. The jump from one segment
        // to the next is not counted, so a gap in the ring gives less than 12 and a piece drawn
        // twice gives more.
        double turned = 0;
        for (const TLevelSegment& segment : level->Segments)
            for (std::size_t k = 0; k < segment.Points.size(); ++k) {
                const TLevelPoint& p = segment.Points[k];
                const TPointFloat pixel = inner.CalcLevelPointFloat(p.X, p.Z);
                // The tolerance absorbs the rounding of positions to whole pixels.
                EXPECT_NEAR(Distance(pixel), radius, 0.02) << "level " << i << " x " << p.X;
                if (k > 0) turned += std::abs(p.X - segment.Points[k - 1].X);
            }
        // Round the whole circle: 12 columns of 30 degrees.
        EXPECT_NEAR(turned, 12, 1e-9) << i;
    }
    EXPECT_EQ(chart.SeriesList().Count(), 1) << "the inner contour joins no list";
    // The inner contour knows the chart, which it needs for the axes and the canvas, although the
    // chart's series list does not contain it.
    EXPECT_EQ(inner.ParentChart(), &chart);
}

TEST_F(PolarContourTest, In3DTheLinesLieInTheCirclesPlane)
{
    Grid(13, 5, [](int, int z) { return 1 + z; });
    TInnerContour& inner = polar->Contour();
    inner.SetAutomaticLevels(false);
    for (const double v : {2.5, 4.5}) inner.Levels().AddLevel(clDefault, v);
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(true);
    chart.Draw();
    // The expected centre is projected at the series' middle depth. The assertion after it makes
    // sure that this moves the centre; otherwise lines drawn flat, without any depth, would pass
    // the test as well.
    TPoint centre;
    chart.Canvas().Project(polar->CircleXCenter, polar->CircleYCenter, polar->MiddleZ, centre);
    ASSERT_NE(centre, (TPoint{polar->CircleXCenter, polar->CircleYCenter})) << "the depth moves the circle";
    int ends = 0;
    for (const TRecordedCall& call : SeriesCalls(chart, "Contour1")) {
        // In this view the lines are recorded as LineTo calls. Only their end points are checked,
        // each against the two rings: (2.5 - 1) / 4 = 0.375 and (4.5 - 1) / 4 = 0.875.
        if (call.Name != "LineTo") continue;
        ++ends;
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(call.Args.c_str(), "%d,%d", &x, &y), 2) << call.Args;
        const double r = std::hypot(double(x - centre.X) / polar->InnerXRadius, double(y - centre.Y) / polar->InnerYRadius);
        EXPECT_TRUE(std::abs(r - 0.375) < 0.02 || std::abs(r - 0.875) < 0.02) << call.Text() << " r " << r;
    }
    // Two rings with at least one line for each of the 12 column steps.
    EXPECT_GE(ends, 24);
    // The bands too.
    polar->Brush().SetStyle(bsSolid);
    chart.Draw();
    int corners = 0;
    for (const TRecordedCall& call : SeriesCalls(chart, "Contour1")) {
        if (call.Name != "Polygon") continue;
        for (const auto& [x, y] : PolygonPoints(call)) {
            ++corners;
            // The division uses the unprojected radii, which relies on the orthogonal view
            // shifting the circle without scaling it.
            EXPECT_LE(std::hypot((x - centre.X) / polar->InnerXRadius, (y - centre.Y) / polar->InnerYRadius), 1.02) << call.Text();
        }
    }
    // The grid has 12 x 4 cells, and a polygon has at least three corners.
    EXPECT_GT(corners, 12 * 4 * 3);
}

TEST_F(PolarContourTest, FilledBandsArePlacedLikeTheLevelPoints)
{
    // The sine completes one period over the 8 column steps of 45 degrees, so the last column
    // repeats the values of the first and the bands meet without a seam.
    Grid(9, 4, [](int x, int z) { return std::sin(x * M_PI / 4) * z + z; });
    polar->Brush().SetStyle(bsSolid);
    // The log counts series events heard by the chart's listeners; drawing the inner series must
    // cause none. It is a local object, so it is taken off the list before the test ends and the
    // chart outlives it.
    seriesexttest::TSeriesEventCount log;
    chart.Listeners().Add(&log);
    chart.Draw();
    chart.Listeners().RemoveListener(&log);
    EXPECT_EQ(log.Heard, 0);
    TInnerContour& inner = polar->Contour();
    ASSERT_TRUE(inner.Filled());
    auto* fill = dynamic_cast<TPolarIso*>(inner.FillSeries());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->ParentChart(), nullptr) << "detached after the drawing";
    // The fill series needs a chart again to compute positions. The qualified call runs the base
    // version of the setter and no override, and the parent is set back to null after the
    // comparison.
    fill->TCustomChartElement::SetParentChart(&chart);
    // The pairs include positions between columns and rows, where bands have their corners. Fill
    // and level lines must agree to the pixel, or the lines would not run along the band edges.
    for (const auto& p : {std::pair{0.0, 1.0}, {3.5, 2.5}, {8.0, 4.0}, {6.0, 1.5}})
        EXPECT_EQ(fill->CalcIsoPoint(p.first, p.second), inner.CalcLevelPoint(p.first, p.second)) << p.first;
    fill->TCustomChartElement::SetParentChart(nullptr);
    // Every band corner lies inside the circle of the radius axis.
    int polygons = 0;
    for (const TRecordedCall& call : SeriesCalls(chart, "Contour1")) {
        if (call.Name != "Polygon") continue;
        ++polygons;
        for (const auto& [x, y] : PolygonPoints(call)) EXPECT_LE(Distance({x, y}), 1.02) << call.Text();
    }
    // The grid has only 8 x 3 = 24 cells, so this count is reached only when cells are cut into
    // several pieces.
    EXPECT_GT(polygons, 9 * 4);
}

TEST_F(PolarContourTest, ThePolarBaseDrawsFrameRingsAndLabels)
{
    Grid(10, 5, [](int x, int z) { return x * z; });
    // SetUp hid the grids, and the rings are drawn for the grid of the left axis, so it is made
    // visible again here.
    chart.LeftAxis()->Grid()->SetVisible(true);
    polar->SetCircleLabels(true);
    chart.Draw();
    // The layout is read after Draw, which works it out.
    EXPECT_TRUE(polar->Layout().DrawsBackground);
    EXPECT_FALSE(polar->Layout().Rings.empty());
    EXPECT_FALSE(polar->Layout().Labels.empty());
    EXPECT_GE(Count(Texts(SeriesCalls(chart, "Contour1")), "Ellipse"), 1);
}

TEST_F(PolarContourTest, LeavingTheChartUnbindsTheInnerContour)
{
    // The inner contour is in no series list, so the polar series has to pass on each change of
    // parent itself. Coming back must restore the binding and leave a single entry in the list.
    polar->SetParentChart(nullptr);
    EXPECT_EQ(polar->Contour().ParentChart(), nullptr);
    polar->SetParentChart(&chart);
    EXPECT_EQ(polar->Contour().ParentChart(), &chart);
    EXPECT_EQ(chart.SeriesList().Count(), 1);
}

TEST(PolarContourGallery, OnTheThreeDPage)
{
    seriesexttest::StartSeriesExtModules();
    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TPolarContourSeries::StaticClass(), 0);
    ASSERT_NE(type, nullptr);
    // The addresses of the text variables are compared, not their contents, so the check does not
    // depend on the wording or language.
    EXPECT_EQ(type->Description, &DuvMsgGalleryPolarContour);
    EXPECT_EQ(type->GalleryPage, &DuvMsgGallery3D);
    EXPECT_EQ(type->NumGallerySeries, 1);
    EXPECT_EQ(TPolarContourSeries().GetEditorClassName(), "TPolarContourSeriesEditor");
}

TEST(PolarContourChartFiles, ManualLevelsSaveLoadSaveGivesTheSameBytes)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool text : {false, true}) {
        TChart chart;
        auto* polar = AddContour(chart);
        polar->SetAutomaticLevels(false);
        polar->GetLevels()->AddLevel(clRed, 2.5);
        polar->GetLevels()->AddLevel(clDefault, 4);
        // Only two levels were added, so the third takes over the last value, 4. The checks after
        // loading expect it there as a level of its own.
        polar->SetNumLevels(3);
        polar->SetRotationAngle(30);
        TChart loaded;
        const std::string first = SavedLoadedAndSavedAgain(chart, loaded, text);
        ASSERT_EQ(loaded.CountSeries(), 1);
        auto* back = dynamic_cast<TPolarContourSeries*>(loaded.GetSeries(0));
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(back->AutomaticLevels());
        ASSERT_EQ(back->NumLevels(), 3);
        EXPECT_EQ(back->GetLevels()->GetLevel(0)->UpToValue(), 2.5);
        EXPECT_EQ(back->GetLevels()->GetLevel(0)->Color(), clRed);
        EXPECT_EQ(back->GetLevels()->GetLevel(1)->UpToValue(), 4);
        EXPECT_EQ(back->GetLevels()->GetLevel(2)->UpToValue(), 4);
        EXPECT_EQ(back->RotationAngle(), 30);
        // Property names can be searched for only in the text form; the binary form is covered by
        // the byte comparison and the values read back.
        if (text) {
            EXPECT_NE(first.find("AutomaticLevels = False"), std::string::npos) << first;
            EXPECT_NE(first.find("NumLevels = 3"), std::string::npos) << first;
        }
    }
}

TEST(PolarContourChartFiles, AGridSourceRefillsTheLoadedContour)
{
    seriesexttest::StartSeriesExtModules();
    for (const bool text : {false, true}) {
        TChart chart;
        // The grid series joins the chart before the polar contour, so after loading it is series
        // 0 and the contour is series 1.
        auto* grid = new TContourSeries(&chart);
        grid->SetName("Grid1");
        grid->SetParentChart(&chart);
        grid->SetActive(false);
        grid->SetNumXValues(3);
        grid->SetNumZValues(2);
        for (int z = 0; z < 2; ++z)
            for (int x = 0; x < 3; ++x) grid->AddXYZ(x, x * 10 + z, z);
        auto* polar = AddContour(chart);
        polar->SetDataSource(grid);
        TChart loaded;
        SavedLoadedAndSavedAgain(chart, loaded, text);
        ASSERT_EQ(loaded.CountSeries(), 2);
        auto* back = dynamic_cast<TPolarContourSeries*>(loaded.GetSeries(1));
        ASSERT_NE(back, nullptr);
        // The loaded contour has its 3 x 2 grid again, and one polar point for each grid point.
        EXPECT_EQ(back->Contour().PointCount(), 6);
        EXPECT_EQ(back->Contour().NumXValues(), 3);
        EXPECT_EQ(back->PointCount(), 6);
    }
}

TEST(PolarContourChartFiles, AutomaticLevelsAreNotWritten)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    auto* polar = AddContour(chart);
    polar->FillSampleValues(0);
    const std::string text = toolstest::Saved(chart, true);
    // The search is for substrings, so "Levels" alone would also find the two longer names;
    // listing them separately makes a failure name the property.
    for (const char* name : {"AutomaticLevels", "Levels", "NumLevels", "TreatNulls"})
        EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
}

TEST(PolarContourPictures, FilledPolarContour)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    roundtest::PreparePicture(chart);
    auto* polar = AddContour(chart);
    TInnerContour& inner = polar->Contour();
    // 25 columns lie 15 degrees apart. The cosine has a period of 12 columns, which gives two
    // lobes round the circle and equal values in columns 0 and 24. In row 0 every value is 0, so
    // all columns agree at the centre.
    inner.SetNumXValues(25);
    inner.SetNumZValues(12);
    for (int z = 0; z < 12; ++z)
        for (int x = 0; x < 25; ++x) inner.AddXYZ(x, std::cos(x * M_PI / 6) * z + 0.5 * z, z);
    // The grid was filled directly on the inner contour, so the matching null points have to be
    // added to the polar series by hand.
    for (int i = 0; i < inner.PointCount(); ++i) polar->AddNullPointXY(0, inner.GetYValue(i));
    polar->SetNumLevels(8);
    polar->Brush().SetStyle(bsSolid);
    polar->SetCircleLabels(true);
    roundtest::ExpectPicture(chart, "polar-contour-filled");
}

}  // namespace
