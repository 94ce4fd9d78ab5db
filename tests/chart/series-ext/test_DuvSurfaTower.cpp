// Towers: sizes, stacking (also of series holding their nodes in different orders), bases and
// extents, the canvas call of every style, the walk, hit tests, the gallery, chart files and
// pictures.
#include <gtest/gtest.h>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvSurfaTower.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

namespace {

// Notes the cylinder side count each cylinder is drawn with.
class TSidesCanvas : public TRecordingCanvas {
public:
    // Holds one entry per Cylinder call, in call order, and keeps growing across draws, so a test
    // clears it before the draw it wants to look at.
    std::vector<int> Sides;
    // The recorded text of a Cylinder call carries its bounds and the dark-side flag but not the
    // side count. Two tower styles therefore give the same text, and this list is what tells them
    // apart.
    void Cylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides) override
    {
        // The side count is canvas state, not an argument, so it has to be read during the call.
        // By the end of the draw it is back at its usual value.
        Sides.push_back(CylinderSides);
        TRecordingCanvas::Cylinder(vertical, left, top, right, bottom, z0, z1, darkSides);
    }
};

// Sets up a chart in 3D view that draws on a recording canvas. A test adds towers, draws, and
// compares the recorded calls with positions it asks the series for.
class TowerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        auto canvas = std::make_unique<TSidesCanvas>();
        // The plain pointer is taken before the canvas is moved into the chart, because the
        // unique_ptr gives up the object there. The chart owns the canvas from then on, so nothing
        // here may delete it.
        sides = canvas.get();
        chart.ReplaceCanvas(std::move(canvas), "TRecordingCanvas");
        chart.SetView3D(true);
    }
    // Adds one tower series with its points given as {x, y, z}, x and z naming the cell and y the
    // height. The name matters, since the recorded calls are looked up by it. An empty list gives
    // a series without points.
    TTowerSeries* Tower(const std::string& name, const std::vector<std::array<double, 3>>& points)
    {
        auto* tower = seriestest::AddSeriesTo<TTowerSeries>(chart);
        tower->SetName(name);
        for (const auto& p : points) tower->AddXYZ(p[0], p[1], p[2]);
        return tower;
    }
    seriestest::TTestChart chart;
    // Points to the canvas held by the chart and is valid as long as the chart keeps that canvas.
    TSidesCanvas* sides = nullptr;
};

// Half sizes are half of the percentage of one cell, so a width of 50 percent gives 0.25. The
// extents are checked after the towers have been made narrower, to show that the two are
// independent.
TEST_F(TowerTest, HalfSizesAndExtents)
{
    TTowerSeries* tower = Tower("T1", {{1, 5, 1}, {3, -2, 2}, {2, 7, 4}});
    EXPECT_EQ(tower->HalfWidth(), 0.5);
    tower->SetPercentWidth(50);
    tower->SetPercentDepth(30);
    EXPECT_EQ(tower->HalfWidth(), 0.25);
    // 30 percent gives 0.15, which has no exact binary form, hence the tolerant comparison. 0.5
    // and 0.25 are exact and can be compared directly.
    EXPECT_DOUBLE_EQ(tower->HalfDepth(), 0.15);
    // Extents reach half a cell past the outermost nodes: X from 1 to 3 gives 0.5 to 3.5. The half
    // width is 0.25 by now, so a percentage below 100 does not shrink the axis range.
    EXPECT_EQ(tower->MinXValue(), 0.5);
    EXPECT_EQ(tower->MaxXValue(), 3.5);
    EXPECT_EQ(tower->MinZValue(), 0.5);
    EXPECT_EQ(tower->MaxZValue(), 4.5);
    // Heights get no such margin: the minimum is the lowest value, -2.
    EXPECT_EQ(tower->MinYValue(), -2);
    // An origin of -10 lies below the lowest value and so becomes the minimum, which keeps the
    // foot of the towers inside the axis range.
    tower->SetUseOrigin(true);
    tower->SetOrigin(-10);
    EXPECT_EQ(tower->MinYValue(), -10);
    // The axes must be scaled by a draw before values can be turned into the pixels compared
    // below.
    chart.Draw();
    const auto b = tower->CalcTowerBounds(0);
    // Point 0 stands at X 1 with a half width of 0.25, so it spans 0.75 to 1.25.
    EXPECT_EQ(b.Left, tower->ValueToScreenX(0.75));
    EXPECT_EQ(b.Right, tower->ValueToScreenX(1.25));
    EXPECT_EQ(b.Bottom, tower->ValueToScreenY(-10)) << "towers rise from the origin";
    EXPECT_EQ(b.Top, tower->ValueToScreenY(5));
    // The bounds are computed when asked for: switching the origin off moves the foot to the end
    // of the axis without another draw.
    tower->SetUseOrigin(false);
    EXPECT_EQ(tower->CalcTowerBounds(0).Bottom, chart.LeftAxis()->PixelEnd);
}

// At the node X 1, Z 1 the values are 2 and 3. Plain stacking puts the second tower from 2 to 5,
// and stacking to 100 turns the same values into shares of 40 and 60 percent.
TEST_F(TowerTest, StackedSeriesSpanTheirShareOfTheNode)
{
    TTowerSeries* first = Tower("T1", {{1, 2, 1}, {2, 0, 1}});
    TTowerSeries* second = Tower("T2", {{1, 3, 1}, {2, 0, 1}});
    // Set after both series exist, and on one of them, so that the value read from the other shows
    // that the setting is shared.
    first->SetStacked(TTowerStacked::tsStacked);
    EXPECT_EQ(second->Stacked(), TTowerStacked::tsStacked) << "the setting reaches every tower series";
    chart.Draw();
    EXPECT_EQ(second->GetPointScreenY(0), second->ValueToScreenY(5));
    EXPECT_EQ(second->TowerBase(0), second->ValueToScreenY(2));
    // The maximum of a stacked series is the top of its stack, 2 + 3 = 5, and not its own largest
    // value of 3. Without this the axis would cut the stack off.
    EXPECT_EQ(second->MaxYValue(), 5);
    // This time the mode is set through the second series, to show that sharing works in both
    // directions.
    second->SetStacked(TTowerStacked::tsStacked100);
    EXPECT_EQ(first->Stacked(), TTowerStacked::tsStacked100);
    chart.Draw();
    EXPECT_EQ(first->MaxYValue(), 100);
    EXPECT_EQ(second->GetPointScreenY(0), second->ValueToScreenY(100));
    // The part below the second tower is 2 / (2 + 3) = 40 percent.
    EXPECT_EQ(second->TowerBase(0), second->ValueToScreenY(40));
    EXPECT_EQ(first->TowerBase(0), first->ValueToScreenY(0));
    // Every value of the second node is 0.
    EXPECT_EQ(second->GetPointScreenY(1), chart.LeftAxis()->PixelEnd);
}

// The second series holds X 2 at index 0 and X 1 at index 1, the reverse of the first. Adding by
// point index would pair 2 with 20, while adding by cell pairs 2 with 3 and 10 with 20.
TEST_F(TowerTest, StacksAddTheValuesOfTheSameNodeWhateverThePointOrder)
{
    TTowerSeries* first = Tower("T1", {{1, 2, 1}, {2, 10, 1}});
    TTowerSeries* second = Tower("T2", {{2, 20, 1}, {1, 3, 1}});
    first->SetStacked(TTowerStacked::tsStacked);
    chart.Draw();
    // The flag tells whether the point's own value is counted. With false the sum is what lies
    // below the tower: 2 at X 1, and 10 at X 2 on the next line.
    EXPECT_EQ(second->StackedSum(1, false), 2);
    EXPECT_EQ(second->StackedSum(0, false), 10);
    // The top of a tower is the sum below plus its own value: 2 + 3 = 5 here, and 10 + 20 = 30 for
    // the other point.
    EXPECT_EQ(second->GetPointScreenY(1), second->ValueToScreenY(5));
    EXPECT_EQ(second->GetPointScreenY(0), second->ValueToScreenY(30));
    // A series without a node at a cell takes no place in its stack.
    TTowerSeries* third = Tower("T3", {{2, 1, 1}});
    third->SetStacked(TTowerStacked::tsStacked);
    // Below the third tower lie 10 + 20 = 30, and its own 1 makes 31. The sums are right without a
    // draw after the series was added.
    EXPECT_EQ(third->StackedSum(0, false), 30);
    EXPECT_EQ(third->StackedSum(0, true), 31);
}

// The first tower series of a stack makes the calls for the towers of all its series, so the
// others must stay silent or the cubes would be drawn twice.
TEST_F(TowerTest, OnlyTheFirstOfAStackDrawsTheWholeStack)
{
    // This series of another kind takes the first place in the chart, so being first in the stack
    // cannot simply mean having series index 0.
    auto* line = seriestest::AddSeriesTo<seriestest::TTestSeries>(chart);
    line->AddPointXY(1, 1);
    TTowerSeries* first = Tower("T1", {{1, 2, 1}});
    TTowerSeries* second = Tower("T2", {{1, 3, 1}});
    first->SetStacked(TTowerStacked::tsStacked);
    EXPECT_TRUE(first->FirstInStack()) << "a series of another kind before it does not count";
    EXPECT_FALSE(second->FirstInStack());
    chart.Draw();
    // Both cubes, its own and that of T2, are recorded under T1, while T2 records none.
    EXPECT_EQ(roundtest::Texts(roundtest::SeriesCalls(chart, "T1"), "Cube").size(), 2u);
    EXPECT_TRUE(roundtest::Texts(roundtest::SeriesCalls(chart, "T2"), "Cube").empty());
    // Without stacking a series draws for itself again, so T2 gets its one cube back.
    first->SetStacked(TTowerStacked::tsNone);
    chart.Draw();
    EXPECT_EQ(roundtest::Texts(roundtest::SeriesCalls(chart, "T2"), "Cube").size(), 1u);
}

// A single point means a single shape call for each style. The expected texts are built from the
// bounds taken once before the loop, so the test also relies on the style leaving the bounds
// unchanged.
TEST_F(TowerTest, EveryStyleMakesItsCanvasCall)
{
    TTowerSeries* tower = Tower("T1", {{1, 4, 1}});
    chart.Draw();
    const auto b = tower->CalcTowerBounds(0);
    const int middle = (b.Left + b.Right) / 2, width = b.Right - b.Left;
    // Joins the arguments with commas and no spaces, the way the recording canvas writes them. The
    // comparison is on the exact text.
    const auto args = [](std::initializer_list<std::string> parts) {
        std::string text;
        for (const auto& part : parts) text += (text.empty() ? "" : ",") + part;
        return text;
    };
    const auto n = [](int v) { return std::to_string(v); };
    const std::string dark = "true";
    // Pairs a style with the full call it must record. The rectangle stands halfway between front
    // and back, the cover lies at the top of the tower, and the arrow runs from the middle of the
    // foot to the middle of the top. The slanted cube expects the same text as the cylinder.
    struct TCase {
        TTowerStyle Style;
        std::string Call;
    } const cases[] = {
        {tsCube, "Cube(" + args({n(b.Left), n(b.Right), n(b.Top), n(b.Bottom), n(b.Front), n(b.Back), dark, "0"}) + ")"},
        {tsRectangle, "RectangleAtZ(" + args({n(b.Left), n(b.Top), n(b.Right), n(b.Bottom), n((b.Front + b.Back) / 2)}) + ")"},
        {tsCover, "PlaneAtY(" + args({n(b.Left), n(b.Top), n(b.Right), n(b.Front), n(b.Back)}) + ")"},
        {tsCylinder, "Cylinder(" + args({"true", n(b.Left), n(b.Top), n(b.Right), n(b.Bottom), n(b.Front), n(b.Back), dark}) + ")"},
        {tsArrow, "Arrow3D(" + args({"true", n(middle) + ":" + n(b.Bottom), n(middle) + ":" + n(b.Top), n(width), n(width / 2),
                                     n(b.Front), n(b.Back), "50"}) + ")"},
        {tsCone, "Cone(" + args({"true", n(b.Left), n(b.Top), n(b.Right), n(b.Bottom), n(b.Front), n(b.Back), dark, "0"}) + ")"},
        {tsPyramid, "Pyramid(" + args({"true", n(b.Left), n(b.Top), n(b.Right), n(b.Bottom), n(b.Front), n(b.Back), dark}) + ")"},
        {tsSlantCube, "Cylinder(" + args({"true", n(b.Left), n(b.Top), n(b.Right), n(b.Bottom), n(b.Front), n(b.Back), dark}) + ")"},
    };
    for (const TCase& c : cases) {
        tower->SetTowerStyle(c.Style);
        // The counts of earlier styles would otherwise still be in the list when it is compared as
        // a whole.
        sides->Sides.clear();
        chart.Draw();
        const auto calls = roundtest::SeriesCalls(chart, "T1");
        ASSERT_FALSE(calls.empty()) << c.Call;
        // The part before the bracket is the call name, used to pick the matching calls. Exactly
        // one must remain, so a shape drawn twice fails as well.
        const auto name = c.Call.substr(0, c.Call.find('('));
        const auto texts = roundtest::Texts(calls, name);
        ASSERT_EQ(texts.size(), 1u) << c.Call;
        EXPECT_EQ(texts[0], c.Call);
        // The slanted cube is a cylinder with 4 sides, and the round one uses 32. The side count
        // is the one difference between the two that a test can see here.
        if (c.Style == tsSlantCube || c.Style == tsCylinder) {
            EXPECT_EQ(sides->Sides, std::vector<int>{c.Style == tsSlantCube ? 4 : 32});
        }
        // The count must be back at 32 after the draw, or the 4 sides of the slanted cube would
        // carry over to whatever cylinder is drawn next.
        EXPECT_EQ(chart.Canvas().CylinderSides, 32);
    }
    // A visual style without a visual object draws nothing.
    tower->SetTowerStyle(tsVisual);
    chart.Draw();
    const auto texts = roundtest::Texts(roundtest::SeriesCalls(chart, "T1"));
    for (const auto& name : {"Cube", "Cylinder", "Polygon", "RectangleAtZ"}) EXPECT_EQ(roundtest::Count(texts, name), 0) << name;
}

// Four towers fill a grid of two by two. The drawing order matters because later cubes cover
// earlier ones, and the hit test has to agree with what ends up visible.
TEST_F(TowerTest, CellsAreWalkedFromTheBackAndHitFromTheFront)
{
    TTowerSeries* tower = Tower("T1", {{1, 1, 1}, {2, 2, 1}, {1, 3, 2}, {2, 4, 2}});
    // The view is fixed here because the order of the cells and the projected positions below are
    // those of this rotation and elevation.
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetRotation(345);
    chart.View3DOptions().SetElevation(345);
    chart.View3DOptions().SetPerspective(0);
    chart.Draw();
    // Columns forward, rows from the far end: the cube of a later row comes first.
    const auto cubes = roundtest::Texts(roundtest::SeriesCalls(chart, "T1"), "Cube");
    ASSERT_EQ(cubes.size(), 4u);
    std::vector<std::string> expected;
    // Points 2 and 0 are column X 1 with Z 2 before Z 1, and points 3 and 1 are column X 2 in the
    // same way.
    for (const int i : {2, 0, 3, 1}) {
        const auto b = tower->CalcTowerBounds(i);
        // Each text holds the bounds of its tower, so comparing the two lists checks position and
        // order together.
        expected.push_back("Cube(" + std::to_string(b.Left) + "," + std::to_string(b.Right) + "," + std::to_string(b.Top) + "," +
                           std::to_string(b.Bottom) + "," + std::to_string(b.Front) + "," + std::to_string(b.Back) + ",true,0)");
    }
    EXPECT_EQ(cubes, expected);
    for (int i = 0; i < 4; ++i) {
        const auto b = tower->CalcTowerBounds(i);
        TPoint lid;
        // Takes the middle of the top face in chart space and projects it to the screen, which
        // gives a pixel where that tower is expected to be in view.
        chart.Canvas().Project((b.Left + b.Right) / 2, b.Top, (b.Front + b.Back) / 2, lid);
        EXPECT_EQ(tower->PointAtScreen(lid.X, lid.Y), i);
    }
    // A position outside the chart hits nothing, and that is reported as -1.
    EXPECT_EQ(tower->PointAtScreen(-50, -50), -1);
}

TEST_F(TowerTest, FarApartNodesDrawFromTheirDistinctValues)
{
    // A regular index from 1 to 10^15 would not fit in memory (nor its size in a number).
    TTowerSeries* tower = Tower("T1", {{1, 2, 1}, {1e15, 3, 1e15}, {1e15, 4, 1}});
    chart.Draw();
    // The distinct X values are 1 and 1e15, and so are the distinct Z values, which gives a grid
    // of 2 by 2 however far apart they lie. Three of its four cells hold a point, hence three
    // cubes.
    EXPECT_EQ(tower->GridIndex().Columns(), 2);
    EXPECT_EQ(tower->GridIndex().Rows(), 2);
    EXPECT_EQ(roundtest::Texts(roundtest::SeriesCalls(chart, "T1"), "Cube").size(), 3u);
}

// A style is applied by its position in the list, so the order of the names and the numbers
// handled by ApplySubGalleryStyle must stay in step.
TEST_F(TowerTest, SubGalleryStyles)
{
    TTowerSeries* tower = Tower("T1", {});
    std::vector<std::string> styles;
    tower->ListSubGalleryStyles([&styles](const std::string& s) { styles.push_back(s); });
    ASSERT_EQ(styles.size(), 13u);
    // The comparison starts at the third entry, so "No Border" is style 2 and "Stack" is style 12.
    EXPECT_EQ(std::vector<std::string>(styles.begin() + 2, styles.end()),
              (std::vector<std::string>{"No Border", "Single Color", "Marks", "Hollow", "Rectangle", "Cover", "Circle", "Arrow",
                                        "Cone", "Pyramid", "Stack"}));
    // Listed in the order of styles 6 to 11, so style i finds its shape at i - 6. Style 8,
    // "Circle", for example, gives shapes[2], the cylinder.
    const TTowerStyle shapes[] = {tsRectangle, tsCover, tsCylinder, tsArrow, tsCone, tsPyramid};
    for (int i = 6; i <= 11; ++i) {
        tower->ApplySubGalleryStyle(i);
        EXPECT_EQ(tower->TowerStyle(), shapes[i - 6]);
    }
    tower->ApplySubGalleryStyle(2);
    EXPECT_FALSE(tower->Pen().Visible());
    tower->ApplySubGalleryStyle(5);
    EXPECT_EQ(tower->Brush().Style(), bsClear);
    tower->ApplySubGalleryStyle(4);
    EXPECT_TRUE(tower->MarksVisible());
    // A single colour needs both the palette and the colour range off.
    tower->ApplySubGalleryStyle(3);
    EXPECT_FALSE(tower->UsePalette());
    EXPECT_FALSE(tower->UseColorRange());
    tower->SetGalleryLook();
    EXPECT_EQ(tower->NumXValues(), 5);
    // "Stack" changes the chart too: it adds a second tower series with points of its own and
    // stacks both.
    tower->ApplySubGalleryStyle(12);
    ASSERT_EQ(chart.SeriesList().Count(), 2);
    // The new series belongs to the chart's owner: this chart has none.
    const auto release = [](TCustomChartSeries* series) {
        // Taken off the chart before it is deleted, so that the chart is not left holding a
        // pointer to a freed series.
        series->SetParentChart(nullptr);
        delete series;
    };
    // Holding the series this way also releases it when one of the assertions below ends the test
    // early.
    std::unique_ptr<TCustomChartSeries, decltype(release)> owned(chart.GetSeries(1), release);
    auto* second = dynamic_cast<TTowerSeries*>(owned.get());
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->PointCount(), 0);
    EXPECT_EQ(tower->Stacked(), TTowerStacked::tsStacked);
    EXPECT_EQ(second->Stacked(), TTowerStacked::tsStacked);
}

TEST_F(TowerTest, RegisteredInTheGallery)
{
    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TTowerSeries::StaticClass(), 0);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(*type->Description, "Tower");
    // The page is compared by address: the entry must refer to the shared text itself, not to a
    // copy with equal words.
    EXPECT_EQ(type->GalleryPage, &DuvMsgGallery3D);
    EXPECT_EQ(Tower("T1", {})->GetEditorClassName(), "TTowerSeriesEditor");
}

// The stacking mode is set on the first series and the origin on the second, and both are then
// read from the second series of the binary copy.
TEST_F(TowerTest, ChartFilesKeepStyleAndStacking)
{
    chart.SetView3D(false);
    TTowerSeries* first = Tower("T1", {{1, 2, 1}, {2, 5, 1}});
    TTowerSeries* second = Tower("T2", {{1, 3, 1}});
    first->SetStacked(TTowerStacked::tsStacked100);
    first->SetTowerStyle(tsPyramid);
    first->SetPercentWidth(60);
    second->SetDark3D(false);
    second->SetUseOrigin(true);
    second->SetOrigin(1.5);
    first->ForceSaveData = second->ForceSaveData = true;
    seriestest::TTestChart copy, binary;
    const std::string text = seriesexttest::ExpectWrittenAgainAlike(chart, copy, binary);
    EXPECT_NE(text.find("TowerStyle = tsPyramid"), std::string::npos) << text;
    // Index 1 is the second series. It must come back as a tower series with the stacking mode it
    // received through the first.
    auto* read = dynamic_cast<TTowerSeries*>(binary.GetSeries(1));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Stacked(), TTowerStacked::tsStacked100);
    EXPECT_EQ(read->Origin(), 1.5);
}

TEST(TowerPictures, EveryStyleAndAStackedPair)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    chart.SetBounds(0, 0, 480, 300);
    chart.Legend()->SetVisible(false);
    chart.SetView3D(true);
    chart.SetChart3DPercent(100);
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetRotation(335);
    chart.View3DOptions().SetElevation(320);
    chart.View3DOptions().SetZoom(80);
    chart.View3DOptions().SetPerspective(0);
    // One row per style, every style but the visual one.
    auto* towers = seriestest::AddSeriesTo<TTowerSeries>(chart);
    // The numbers 0 to 7 are cast to the style type, so this loop depends on the order of the
    // enumeration.
    for (int style = 0; style < 8; ++style) {
        auto* tower = style == 0 ? towers : seriestest::AddSeriesTo<TTowerSeries>(chart);
        tower->SetTowerStyle(static_cast<TTowerStyle>(style));
        tower->SetPercentWidth(70);
        tower->SetPercentDepth(70);
        // Rows stand at Z 1, 3, 5 and so on up to 15, which leaves an empty row between
        // neighbours. Heights vary with the style: style 4 gives 2, 3 and 4 at Z 9.
        for (int x = 1; x <= 3; ++x) tower->AddXYZ(x, x + style % 3, 2 * style + 1);
    }
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/series-ext/towers_every_style.png", 100));

    TChart stacked;
    stacked.SetBounds(0, 0, 320, 300);
    stacked.Legend()->SetVisible(false);
    stacked.SetView3D(true);
    auto* a = seriestest::AddSeriesTo<TTowerSeries>(stacked);
    auto* b = seriestest::AddSeriesTo<TTowerSeries>(stacked);
    // The values x and 5 - x add up to 5 at each X, so the four stacks come out equally high while
    // the border between the two colours moves.
    for (int x = 1; x <= 4; ++x) {
        a->AddPointXYZ(x, x, 1, {}, 0x3366CC);
        b->AddPointXYZ(x, 5 - x, 1, {}, 0x33CC66);
    }
    a->SetStacked(TTowerStacked::tsStacked);
    const std::unique_ptr<QImage> pair = stacked.CreatePanelBitmap();
    ASSERT_TRUE(pair);
    EXPECT_TRUE(qbtest::LooksLikePicture(*pair, "chart/series-ext/towers_stacked_pair.png", 100));
}

}  // namespace
