// Renko bricks: the brick rule over tables of prices, box sizes that cannot make bricks, the
// extent and visible range the chart reads, the legend, the recorded drawing flat and in 3D with
// one blend step per brick, and a tiny box over a wide range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvRenkoSeries.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "support/TestSupport.h"

using seriestest::TTestChart;
using specialtest::Call;

namespace {

// One brick spelled out in full, so that a table row can be compared brick by brick. From is where
// the brick starts and To is where it ends, so a falling brick has From above To.
struct TBrick {
    long long Column;
    double From, To;
    bool Up;
    bool operator==(const TBrick&) const = default;
};

// GoogleTest prints a failed comparison through this operator. It has to stay in the namespace of
// TBrick, because that is where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const TBrick& b)
{
    return out << "(" << b.Column << ", " << b.From << ".." << b.To << (b.Up ? " up)" : " down)");
}

// Unrolls the stored runs into single bricks. A falling run at level 10 with a count of 3 and a
// box of 1 becomes 10..9, 9..8 and 8..7. Time and memory grow with the brick count, so this suits
// the small tables but not a run of 10^11 bricks.
std::vector<TBrick> BricksOf(const TRenkoBricks& bricks, double box)
{
    std::vector<TBrick> result;
    for (const TRenkoRun& run : bricks.Runs)
        for (long long k = 0; k < run.Count; ++k) {
            // Each edge is worked out from the run's level, not from the edge before it, so
            // rounding errors do not add up along a long run.
            const double sign = run.Up ? 1 : -1;
            result.push_back({run.Column + k, run.Level + sign * k * box, run.Level + sign * (k + 1) * box, run.Up});
        }
    return result;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row of the table. Lowest and Highest are the extent of the bricks when there are any and
// that of the prices otherwise: the first row has a price of 12.2 but a Highest of 12.
struct TBrickCase {
    const char* What;
    std::vector<double> Prices;
    double Box;
    std::vector<TBrick> Bricks;
    double Lowest, Highest;
};

TEST(RenkoBricks, FromPrices)
{
    // In the first row 10.4 is 0.4 boxes from 10 and counts 0, 11.6 is 1.6 boxes away and counts
    // 2, and 12.2 is then too near 12 to add a brick. In the second row the turn downward first
    // takes the level from 12 to 11, and the 0.6 boxes left to 10.4 round to one brick. A first
    // fall has no rise to turn from, so 10 to 7 gives the full three.
    const TBrickCase cases[] = {
        {"the first move counted is two bricks away", {10, 10.4, 11.6, 12.2}, 1,
         {{0, 10, 11, true}, {1, 11, 12, true}}, 10, 12},
        {"a fall after a rise moves the level one brick first", {10, 12, 10.4}, 1,
         {{0, 10, 11, true}, {1, 11, 12, true}, {2, 11, 10, false}}, 10, 12},
        // 11.2 makes no brick but leaves the level at 11, falling: 11.9 then moves it back up to 12
        // without a brick (from a level of 12, still rising, it would have made a falling one).
        {"no brick, but a moved level and a falling direction", {10, 12, 11.2, 11.9}, 1,
         {{0, 10, 11, true}, {1, 11, 12, true}}, 10, 12},
        {"a first fall", {10, 7}, 1, {{0, 10, 9, false}, {1, 9, 8, false}, {2, 8, 7, false}}, 7, 10},
        {"never half a brick away: the prices' own extent", {10, 10.4, 9.7, 10.49}, 1, {}, 9.7, 10.49},
        {"half a brick counts 0", {10, 10.5}, 1, {}, 10, 10.5},
        {"one and a half bricks count 2", {10, 11.5}, 1, {{0, 10, 11, true}, {1, 11, 12, true}}, 10, 12},
        {"a box of 0 makes no bricks", {10, 20, 5}, 0, {}, 5, 20},
        {"a negative box makes no bricks", {10, 20, 5}, -1, {}, 5, 20},
        {"a box that is not a number makes no bricks", {10, 20, 5}, kNaN, {}, 5, 20},
        {"one price", {10}, 1, {}, 10, 10},
    };
    for (const TBrickCase& c : cases) {
        const TRenkoBricks bricks = ComputeRenkoBricks(c.Prices.data(), static_cast<int>(c.Prices.size()), c.Box);
        // The edges are compared exactly, which works because a box of 1 keeps them whole numbers.
        // In the rows with an unusable box there are no runs, so the box never enters the
        // arithmetic.
        EXPECT_EQ(BricksOf(bricks, c.Box), c.Bricks) << c.What;
        // The total is held apart from the runs, so it is checked against the unrolled bricks to
        // show that the two agree.
        EXPECT_EQ(bricks.Count, static_cast<long long>(c.Bricks.size())) << c.What;
        EXPECT_DOUBLE_EQ(bricks.Lowest, c.Lowest) << c.What;
        EXPECT_DOUBLE_EQ(bricks.Highest, c.Highest) << c.What;
    }
}

TEST(RenkoBricks, CountsRoundHalvesToEven)
{
    // The count is the distance in boxes whatever the direction, so 3 to 0 counts 3. Halves go to
    // the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. A zero box or a NaN in the
    // box or a price counts 0. The quotient 1e300 / 1e-300 is too large for a double, and the
    // count then stops at 2^52 instead of overflowing the integer.
    const struct {
        double A, B, Box;
        long long Count;
    } cases[] = {{0, 0.5, 1, 0}, {0, 1.5, 1, 2}, {0, 2.5, 1, 2}, {3, 0, 1, 3}, {0, 1, 0, 0}, {0, 1, kNaN, 0},
                 {0, kNaN, 1, 0}, {0, 1e300, 1e-300, std::int64_t{1} << 52}};
    for (const auto& c : cases) EXPECT_EQ(RenkoBrickCount(c.A, c.B, c.Box), c.Count) << c.A << " " << c.B << " " << c.Box;
}

// Fixture with one Renko series on a recording chart. A test sets prices and, where pixels matter,
// the axes, then draws and compares the recorded calls with positions worked out through X and Y.
class RenkoTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        series = new TRenkoSeries(&chart);
        // Drawn and the tests pick out the series' calls by this name, so it must change in all
        // those places together.
        series->SetName("Renko");
        series->SetParentChart(&chart);
    }
    // Replaces the data rather than adding to it, so a test can call it again for a fresh start.
    void Prices(const std::vector<double>& prices)
    {
        series->ClearPoints();
        for (double p : prices) series->AddPointY(p);
    }
    // The bottom axis counts brick columns, not price indexes, and the left axis shows prices.
    // Call this before drawing, so that the drawing and the expected pixels share one scale.
    void FixAxes(double x0, double x1, double y0, double y1)
    {
        chart.BottomAxis()->SetMinMax(x0, x1);
        chart.LeftAxis()->SetMinMax(y0, y1);
    }
    // The series' own calls of those names.
    std::vector<std::string> Drawn(const std::string& name)
    {
        return roundtest::Texts(roundtest::SeriesCalls(chart, "Renko"), name);
    }
    // X and Y ask the chart's own axes for the pixel, so the expected values follow the layout.
    // The tests call them after Draw.
    int X(double v) { return chart.BottomAxis()->CalcPosValue(v); }
    int Y(double v) { return chart.LeftAxis()->CalcPosValue(v); }
    TTestChart chart;
    TRenkoSeries* series = nullptr;
};

TEST_F(RenkoTest, ExtentAndVisibleRangeFollowTheBricks)
{
    Prices({10, 10.4, 11.6, 12.2});
    // Column k reaches from k - 0.5 to k + 0.5, so the two bricks 10..11 and 11..12 span -0.5 to
    // 1.5.
    EXPECT_EQ(series->MinXValue(), -0.5);
    EXPECT_EQ(series->MaxXValue(), 1.5);
    EXPECT_EQ(series->MinYValue(), 10);
    EXPECT_EQ(series->MaxYValue(), 12);
    series->CalcFirstLastVisible();
    EXPECT_EQ(series->FirstVisibleIndex, 0);
    // The visible indexes count bricks: the last one is 1 although there are four prices.
    EXPECT_EQ(series->LastVisibleIndex, 1);
    // New data and a new box size are seen by the next question.
    series->AddPointY(5.4);
    // The fall to 5.4 first moves the level from 12 to 11. The remaining 5.6 boxes round to 6
    // bricks, which fill columns 2 to 7 and end at 5.
    EXPECT_EQ(series->MaxXValue(), 7.5);
    EXPECT_EQ(series->MinYValue(), 5);
    series->SetBoxSize(2);
    // With a box of 2 the rise to 11.6 makes one brick, 10..12. The fall to 5.4 starts from 10,
    // and 4.6 / 2 = 2.3 gives two more, so the last column is 2.
    EXPECT_EQ(series->MaxXValue(), 2.5);
    // Without bricks: the prices' own extent.
    Prices({10, 10.2});
    // No bricks means no column 0 either: the right edge is the count less a half, 0 - 0.5.
    EXPECT_EQ(series->MaxXValue(), -0.5);
    EXPECT_EQ(series->MinYValue(), 10);
    EXPECT_EQ(series->MaxYValue(), 10.2);
}

TEST_F(RenkoTest, BoxSizeIsStoredAsGivenAndDrawsNothingWhenNotAboveZero)
{
    Prices({1, 5, 2});
    for (const double box : {0.0, -3.0, kNaN}) {
        series->SetBoxSize(box);
        // NaN is unequal to itself, so the stored NaN needs isnan where the other sizes can be
        // compared directly.
        EXPECT_TRUE(std::isnan(box) ? std::isnan(series->BoxSize()) : series->BoxSize() == box);
        EXPECT_EQ(series->MaxXValue(), -0.5) << box;
        EXPECT_EQ(series->MinYValue(), 1) << box;
        EXPECT_EQ(series->MaxYValue(), 5) << box;
        chart.Draw();
        EXPECT_TRUE(Drawn("Rectangle").empty()) << box;
        EXPECT_TRUE(Drawn("Cube").empty()) << box;
    }
}

TEST_F(RenkoTest, LegendShowsUpAndDown)
{
    series->SetUpSwingColor(0x00FF00);
    series->SetDownSwingColor(0x0000FF);
    // No price has been added, yet the count is 2: the points seen from outside are the two
    // directions, which is what gives the legend its two entries.
    EXPECT_EQ(series->GetPointCount(), 2);
    std::string text;
    series->GetLegendText(0, ltsPlain, text);
    EXPECT_EQ(text, "Up");
    series->GetLegendText(1, ltsPlain, text);
    EXPECT_EQ(text, "Down");
    EXPECT_EQ(series->GetLegendItemColor(0), 0x00FF00);
    EXPECT_EQ(series->GetLegendItemColor(1), 0x0000FF);
}

TEST_F(RenkoTest, FlatBricksAreRectanglesInTheSwingColours)
{
    // Gives two rising bricks and then one falling from 11 to 10, so both colours appear in one
    // drawing.
    Prices({10, 12, 10.4});
    FixAxes(-1, 5, 0, 20);
    series->SetUpSwingColor(0x00FF00);
    series->SetDownSwingColor(0x0000FF);
    chart.Draw();
    std::vector<std::string> drawn;
    std::vector<TColor> colours;
    for (const TRecordedCall& call : roundtest::SeriesCalls(chart, "Renko"))
        if (call.Name == "Rectangle") {
            // Text and colour are collected in the same pass, so entry n of both lists belongs to
            // the same brick.
            drawn.push_back(call.Text());
            colours.push_back(call.BrushColor);
        }
    // Each brick from the value it starts at to the one it ends at.
    const std::vector<std::string> expected = {
        Call("Rectangle", {X(-0.5), Y(10), X(0.5), Y(11)}),
        Call("Rectangle", {X(0.5), Y(11), X(1.5), Y(12)}),
        Call("Rectangle", {X(1.5), Y(11), X(2.5), Y(10)}),
    };
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(colours, (std::vector<TColor>{0x00FF00, 0x00FF00, 0x0000FF}));
}

TEST_F(RenkoTest, In3DBricksAreCubesUnlessDraw3DIsOff)
{
    Prices({10, 12});
    FixAxes(-1, 5, 0, 20);
    chart.SetView3D(true);
    chart.Draw();
    // The depths are read after Draw, so they are the ones the recorded cubes were drawn with.
    const int z0 = series->StartZ, z1 = series->EndZ, zm = series->MiddleZ;
    const std::string cube0 = Call("Cube", {X(-0.5), X(0.5), Y(10), Y(11), z0, z1}),
                      cube1 = Call("Cube", {X(0.5), X(1.5), Y(11), Y(12), z0, z1});
    // Call formats integers only, so its closing bracket is cut off and the cube's last two
    // arguments are added as text.
    EXPECT_EQ(Drawn("Cube"), (std::vector<std::string>{cube0.substr(0, cube0.size() - 1) + ",true,0)",
                                                       cube1.substr(0, cube1.size() - 1) + ",true,0)"}));
    // The chart itself stays in 3D. Only the series turns flat, and its bricks move to the middle
    // of its depth.
    series->SetDraw3D(false);
    chart.Draw();
    EXPECT_TRUE(Drawn("Cube").empty());
    EXPECT_EQ(Drawn("RectangleAtZ"), (std::vector<std::string>{Call("RectangleAtZ", {X(-0.5), Y(10), X(0.5), Y(11), zm}),
                                                               Call("RectangleAtZ", {X(0.5), Y(11), X(1.5), Y(12), zm})}));
}

TEST_F(RenkoTest, EachBrickIsItsOwnBlendStep)
{
    specialtest::UseBlendRecording(chart);
    Prices({10, 13});
    FixAxes(-1, 5, 0, 20);
    series->SetTransparency(40);
    chart.Draw();
    std::vector<std::string> steps;
    // The bracket in the second prefix keeps calls such as RectangleAtZ out of the list.
    for (const std::string& call : roundtest::Texts(roundtest::SeriesCalls(chart, "Renko")))
        if (call.rfind("Blend.", 0) == 0 || call.rfind("Rectangle(", 0) == 0) steps.push_back(call);
    std::vector<std::string> expected;
    // The rise from 10 to 13 makes three bricks. Brick k fills column k from 10 + k to 11 + k, and
    // its blend covers exactly the rectangle it draws.
    for (int k = 0; k < 3; ++k) {
        const std::vector<int> r = {X(k - 0.5), Y(10 + k), X(k + 0.5), Y(11 + k)};
        expected.push_back(Call("Blend.Rect", r));
        expected.push_back(Call("Rectangle", r));
        expected.push_back("Blend.Onto(40)");
    }
    // The blend's own last step when it ends.
    expected.push_back("Blend.Onto(40)");
    EXPECT_EQ(steps, expected);
}

TEST_F(RenkoTest, TinyBoxOverAWideRangeDrawsOnlyTheVisibleBricks)
{
    Prices({0, 100});
    series->SetBoxSize(1e-9);
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this line
    // instead of at the end of the test.
    const qbtest::HangGuard guard("a tiny box over a wide range");
    // The bricks are one run of 10^11, not 10^11 entries.
    ASSERT_EQ(series->Bricks().Runs.size(), 1u);
    EXPECT_EQ(series->Bricks().Count, 100'000'000'000LL);
    EXPECT_DOUBLE_EQ(series->MaxXValue(), 1e11 - 0.5);
    series->CalcFirstLastVisible();
    // The index is an int and cannot hold 10^11, so it is held one below the largest int, which
    // leaves room for adding 1 without overflow.
    EXPECT_EQ(series->LastVisibleIndex, std::numeric_limits<int>::max() - 1);
    // Automatic axes over all 1e11 columns: no more boxes than pixel columns.
    chart.Draw();
    EXPECT_LE(Drawn("Rectangle").size(), 450u);
    // Columns 0 .. 10 reach into 0 .. 10.
    FixAxes(0, 10, 0, 1e-7);
    chart.Draw();
    const std::vector<std::string> bricks = Drawn("Rectangle");
    // Column 0 covers -0.5 to 0.5 and column 10 covers 9.5 to 10.5, so both edge bricks are partly
    // in view and 11 are drawn.
    ASSERT_EQ(bricks.size(), 11u);
    // Only the left edge is compared, since the prefix ends at the first comma.
    EXPECT_EQ(bricks.front().rfind("Rectangle(" + std::to_string(X(-0.5)) + ",", 0), 0u) << bricks.front();
    EXPECT_EQ(bricks.back().rfind("Rectangle(" + std::to_string(X(9.5)) + ",", 0), 0u) << bricks.back();
}

}  // namespace
