// The series band: its polygons in data units for each way of closing a band, its drawing as
// canvas calls in each drawing order, and its areas judged by numpy and shapely.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvSeriesBandTool.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

// Polygon k takes the entries of Points from Starts[k] up to, but not including, Starts[k + 1], so
// Starts has to hold one offset more than there are polygons. The flat store is turned into nested
// vectors of pairs, which gtest can compare and print whole.
std::vector<Points> PolygonsOf(const TBandPolygons& polygons)
{
    std::vector<Points> result;
    for (int k = 0; k < polygons.Count(); ++k) {
        Points points;
        // The end is the start of the next polygon; for the last polygon this reads the closing
        // offset.
        for (int i = polygons.Starts[k]; i < polygons.Starts[k + 1]; ++i)
            points.emplace_back(polygons.Points[i].X, polygons.Points[i].Y);
        result.push_back(points);
    }
    return result;
}

// Owns the coordinates of one side of a band, while the TBandSide made from it holds raw pointers
// into these vectors. The object must therefore stay alive and its vectors unchanged for as long
// as that side is in use.
struct TSideData {
    std::vector<double> X, Y;
    bool Stairs = false;
    // The marker is -2 because -1 is already taken: the hidden case below sets both ends to -1 to
    // say that no point is visible.
    int First = 0, Last = -2;  // -2: the last point
    TBandSide Side() const
    {
        // The last index is worked out here, not on construction, so it follows whatever Y holds
        // by then. An empty Y gives a count of 0 and a Last of -1.
        return {X.data(), Y.data(), static_cast<int>(Y.size()), First, Last == -2 ? static_cast<int>(Y.size()) - 1 : Last,
                Stairs};
    }
};

// Puts value i at x = i, so the expected corners can be read off the list of values: {2, 5, 3}
// becomes (0, 2), (1, 5), (2, 3).
TSideData Line(std::vector<double> ys, bool stairs = false)
{
    TSideData d;
    for (std::size_t i = 0; i < ys.size(); ++i) d.X.push_back(static_cast<double>(i));
    d.Y = std::move(ys);
    d.Stairs = stairs;
    return d;
}

TEST(SeriesBandPolygons, EachWayOfClosingGivesThePolygonsOfItsWalk)
{
    TSideData hidden = Line({1, 2, 3});
    // The three points stay in the arrays; the index range of -1 to -1 alone says that none is
    // visible, and both rows using this side expect no polygon.
    hidden.First = hidden.Last = -1;
    // With no second series the walk ends with two corners on the bound, last x first, and the
    // condition does not split it: bcHigher with bound 4 keeps the values 2 and 3 in the same
    // polygon as 5. With a second series the walk goes forward along the first and back along the
    // second. A rise from 0 to 2 between x = 2 and 3 meets the constant 1 halfway, hence the
    // corner at (2.5, 1).
    const struct {
        const char* Name;
        TSideData First;
        bool HasSecond;
        TSideData Second;
        // Equal values are neither higher nor lower, so two identical series expect an empty list
        // for both conditions.
        TBandCondition Condition;
        double Bound;
        // Order, starting corner and repeated corners all count. In the stairs rows a run starts
        // at a point and not at an interpolated crossing: values 0, 2, 0 against 1 begin at x = 1,
        // not at 0.5, and the corners of the step at x = 1 come twice.
        std::vector<Points> Expected;
    } cases[] = {
        {"down to the bound value", Line({2, 5, 3}), false, {}, bcAll, 0,
         {{{0, 2}, {1, 5}, {2, 3}, {2, 0}, {0, 0}}}},
        {"down to a bound above", Line({2, 5, 3}), false, {}, bcHigher, 4,
         {{{0, 2}, {1, 5}, {2, 3}, {2, 4}, {0, 4}}}},
        {"all, back along the second", Line({1, 2, 3}), true, Line({0, 0, 1}), bcAll, 0,
         {{{0, 1}, {1, 2}, {2, 3}, {2, 1}, {1, 0}, {0, 0}}}},
        {"higher on 3 to 5 only", Line({0, 0, 0, 2, 2, 2, 0, 0}), true, Line({1, 1, 1, 1, 1, 1, 1, 1}), bcHigher, 0,
         {{{2.5, 1}, {3, 2}, {4, 2}, {5, 2}, {5.5, 1}, {5, 1}, {4, 1}, {3, 1}}}},
        {"lower is the other side", Line({0, 0, 0, 2, 2, 2, 0, 0}), true, Line({1, 1, 1, 1, 1, 1, 1, 1}), bcLower, 0,
         {{{0, 0}, {1, 0}, {2, 0}, {2.5, 1}, {2, 1}, {1, 1}, {0, 1}}, {{5.5, 1}, {6, 0}, {7, 0}, {7, 1}, {6, 1}}}},
        {"equal values: higher", Line({1, 1, 1}), true, Line({1, 1, 1}), bcHigher, 0, {}},
        {"equal values: lower", Line({1, 1, 1}), true, Line({1, 1, 1}), bcLower, 0, {}},
        {"stairs first, no crossing", Line({0, 2, 0}, true), true, Line({1, 1, 1}), bcHigher, 0,
         {{{1, 0}, {1, 2}, {1, 0}, {1, 2}, {2, 2}, {2, 0}, {2, 1}, {1, 1}}}},
        {"stairs first from the start", Line({0, 2}, true), true, Line({-1, 1}), bcHigher, 0,
         {{{0, 0}, {0, 0}, {1, 0}, {1, 2}, {1, 1}, {0, -1}}}},
        {"stairs second backwards", Line({3, 3, 3}), true, Line({0, 1, 2}, true), bcAll, 0,
         {{{0, 3}, {1, 3}, {2, 3}, {2, 2}, {2, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 0}}}},
        // The second series ends early: the run closes at its last point.
        {"shorter second series", Line({5, 5, 5, 5, 5}), true, Line({1, 1, 1}), bcHigher, 0,
         {{{0, 5}, {1, 5}, {2, 5}, {2, 1}, {1, 1}, {0, 1}}}},
        {"nothing visible", hidden, false, {}, bcAll, 0, {}},
        {"nothing visible, two series", hidden, true, Line({0, 0, 0}), bcAll, 0, {}},
    };
    for (const auto& c : cases) {
        TBandPolygons polygons;
        // Both sides point into the vectors of c, which is taken by reference from the table and
        // so outlives the call.
        const TBandSide first = c.First.Side();
        const TBandSide second = c.Second.Side();
        // A null second side is what selects closing on the bound; an empty side would be a
        // different input, so the flag decides and not the size of c.Second.
        BuildBandPolygons(first, c.HasSecond ? &second : nullptr, c.Condition, c.Bound, polygons);
        // Doubles are compared exactly. That holds because the corners are whole numbers or
        // halves, which binary floating point stores without rounding.
        EXPECT_EQ(PolygonsOf(polygons), c.Expected) << c.Name;
    }
}

using toolstest::TBlendRecordingCanvas;

// Draws a whole chart with two line series and the tool on a canvas that records its calls. The
// tests then find the calls by colour: a red pen for the first series, a blue pen for the second
// and a lime brush for the band. A new item in one of these colours would be mistaken for them.
class SeriesBandTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before any use of Canvas(), which casts to this type without a check.
        chart.ReplaceCanvas(std::make_unique<TBlendRecordingCanvas>(), "TRecordingCanvas");
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        chart.Title()->SetVisible(false);
        chart.SetBounds(0, 0, 400, 300);
        first->SetName("First");
        first->SetSeriesColor(clRed);
        first->SetParentChart(&chart);
        second->SetName("Second");
        second->SetSeriesColor(clBlue);
        second->SetParentChart(&chart);
        // The same values as in the polygon row "higher on 3 to 5 only", so the corners expected
        // there can be reused here in screen units.
        for (double y : {0.0, 0.0, 0.0, 2.0, 2.0, 2.0, 0.0, 0.0}) first->AddPointY(y);
        for (int i = 0; i < 8; ++i) second->AddPointY(1);
        tool->SetName("Band1");
        tool->Brush().SetColor(clLime);
        tool->SetSeries(first);
        tool->SetSeries2(second);
        tool->SetParentChart(&chart);
    }
    // The cast is unchecked and relies on SetUp having replaced the canvas; putting another canvas
    // type into the chart would make it undefined behaviour.
    TBlendRecordingCanvas& Canvas() { return static_cast<TBlendRecordingCanvas&>(chart.Canvas()); }
    // Empties both records first, so the calls returned and the blends left in Canvas() belong to
    // this one drawing. The calls are returned as a copy and stay valid when a test draws again.
    std::vector<TRecordedCall> Draw()
    {
        Canvas().Clear();
        Canvas().Blends.clear();
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        return Canvas().Calls;
    }
    // Returns positions in the call list, not the calls, because a position is also the place in
    // the drawing order. The tests compare it with the positions of the series' lines and look at
    // the calls next to it.
    static std::vector<int> BandCalls(const std::vector<TRecordedCall>& calls)
    {
        std::vector<int> at;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].Name == "Polygon" && calls[i].BrushColor == clLime) at.push_back(static_cast<int>(i));
        return at;
    }
    // Where a series' line is first and last drawn.
    static std::pair<int, int> LineCalls(const std::vector<TRecordedCall>& calls, TColor color)
    {
        // Both stay at -1 when no call matches, so a caller has to rule that out before a "greater
        // than" check means anything.
        int firstAt = -1, lastAt = -1;
        // A line may be recorded as single LineTo calls or as one Polyline, so both count; calls
        // made while the pen is hidden leave no line and are passed over.
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].PenColor == color && calls[i].PenVisible &&
                (calls[i].Name == "LineTo" || calls[i].Name == "Polyline")) {
                if (firstAt < 0) firstAt = static_cast<int>(i);
                lastAt = static_cast<int>(i);
            }
        return {firstAt, lastAt};
    }
    // Builds the text a recorded Polygon call should have from data points, using the series' own
    // conversion to pixels. The conversion reflects the axes at the moment of the call, so call it
    // after the drawing it is compared with and before the ranges change.
    std::string Screen(TChartSeries& s, std::initializer_list<std::pair<double, double>> points)
    {
        std::string text;
        for (const auto& [x, y] : points) {
            if (!text.empty()) text += " ";
            text += std::to_string(s.ValueToScreenX(x)) + ":" + std::to_string(s.ValueToScreenY(y));
        }
        return "Polygon([" + text + "])";
    }

    // Members are constructed in the order they are declared and destroyed in reverse. The started
    // modules and the configuration directory are thus in place before the chart exists and
    // outlast it, and the chart exists before the series and the tool are given its address.
    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    TChart chart;
    TLineSeries* first = new TLineSeries(&chart);
    TLineSeries* second = new TLineSeries(&chart);
    TSeriesBandTool* tool = new TSeriesBandTool(&chart);
};

TEST_F(SeriesBandTest, TheHigherBandIsDrawnAtTheScreenPointsOfItsCorners)
{
    // The first series lies above the constant 1 between the crossings at 2.5 and 5.5, so one
    // polygon is expected.
    tool->SetCondition(bcHigher);
    const std::vector<TRecordedCall> calls = Draw();
    const std::vector<int> band = BandCalls(calls);
    ASSERT_EQ(band.size(), 1u);
    // Draw() has already run here, so Screen() converts with the axes the band was drawn with.
    EXPECT_EQ(calls[band[0]].Text(),
              Screen(*first, {{2.5, 1}, {3, 2}, {4, 2}, {5, 2}, {5.5, 1}, {5, 1}, {4, 1}, {3, 1}}));
}

TEST_F(SeriesBandTest, EachPassDrawsTheBandOnceWhereItsFlagsSay)
{
    // BeforeFirstDrawn means ahead of the first line call of either series, AfterLaterDrawn behind
    // the last line call of both, whichever series comes first in the list.
    enum TWhere { Nothing, BeforeFirstDrawn, AfterLaterDrawn };
    // The last two rows hide the second series. A band drawn behind still appears, while a band
    // drawn in front does not appear at all.
    const struct {
        bool Behind;
        bool SecondVisible;
        bool SecondFirstInList;
        TWhere Where;
    } cases[] = {
        {true, true, false, BeforeFirstDrawn},  {true, true, true, BeforeFirstDrawn},
        {false, true, false, AfterLaterDrawn},  {false, true, true, AfterLaterDrawn},
        {true, false, false, BeforeFirstDrawn}, {false, false, false, Nothing},
    };
    for (const auto& c : cases) {
        tool->SetDrawBehindSeries(c.Behind);
        second->SetActive(c.SecondVisible);
        // The chart keeps its order from one row to the next, so the two are exchanged just when
        // the current order differs from the wanted one. Exchanging on each row with the flag set
        // would depend on the rows before it.
        if ((chart.GetSeries(0) == second) != c.SecondFirstInList) chart.ExchangeSeries(0, 1);
        const std::vector<TRecordedCall> calls = Draw();
        const std::vector<int> band = BandCalls(calls);
        const auto [firstFrom, firstTo] = LineCalls(calls, clRed);
        const auto [secondFrom, secondTo] = LineCalls(calls, clBlue);
        // The three flags as digits: "110" is behind, second visible, second not first in the
        // list.
        const std::string name = std::to_string(c.Behind) + std::to_string(c.SecondVisible) +
                                 std::to_string(c.SecondFirstInList);
        if (c.Where == Nothing) {
            EXPECT_TRUE(band.empty()) << name;
            continue;
        }
        ASSERT_EQ(band.size(), 1u) << name;
        // Without this, a missing red line, reported as -1, would let the "greater than" check
        // below pass with nothing drawn.
        ASSERT_GE(firstFrom, 0) << name;
        if (c.Where == BeforeFirstDrawn) {
            EXPECT_LT(band[0], firstFrom) << name;
            // A hidden second series has no line to compare with; its position would be -1 and no
            // call index is less than that.
            if (c.SecondVisible) {
                EXPECT_LT(band[0], secondFrom) << name;
            }
        } else {
            EXPECT_GT(band[0], firstTo) << name;
            EXPECT_GT(band[0], secondTo) << name;
        }
    }
}

// The first drawing of a new chart, with the second series listed first, already has its band.
TEST_F(SeriesBandTest, TheFirstDrawingUnderASecondSeriesListedFirstHasItsBand)
{
    chart.ExchangeSeries(0, 1);
    EXPECT_EQ(BandCalls(Draw()).size(), 1u);
}

TEST_F(SeriesBandTest, NothingVisibleOrInactiveDrawsNoBand)
{
    // The points lie at x = 0 to 7, so a range of 100 to 200 leaves none in view. Going back to an
    // automatic range must bring the band back, which shows that the empty result came from the
    // range.
    chart.BottomAxis()->SetMinMax(100, 200);
    EXPECT_TRUE(BandCalls(Draw()).empty());
    chart.BottomAxis()->SetAutomatic(true);
    EXPECT_EQ(BandCalls(Draw()).size(), 1u);
    tool->SetActive(false);
    EXPECT_TRUE(BandCalls(Draw()).empty());
}

TEST_F(SeriesBandTest, TransparencyBlendsOverTheShrunkChartRectUnlessTheCanvasBlendsItself)
{
    tool->SetTransparency(50);
    Draw();
    // Taken after Draw(), so that it is the rectangle of the drawing just recorded. It is then
    // moved in by one pixel on each side.
    TRect expected = chart.ChartRect;
    expected.Left += 1;
    expected.Top += 1;
    expected.Right -= 1;
    expected.Bottom -= 1;
    ASSERT_EQ(Canvas().Blends.size(), 1u);
    EXPECT_EQ(Canvas().Blends[0], expected);
    // With native blending one blend is still recorded, but with an empty rectangle in place of
    // the chart's.
    Canvas().NativeBlending = true;
    Draw();
    ASSERT_EQ(Canvas().Blends.size(), 1u);
    EXPECT_EQ(Canvas().Blends[0], TRect{});
    // At zero transparency no blend may be started, not even one with an empty rectangle.
    tool->SetTransparency(0);
    Draw();
    EXPECT_TRUE(Canvas().Blends.empty());
}

TEST_F(SeriesBandTest, ClipPointsClipsTheBandToTheShrunkChartRect)
{
    for (bool clip : {true, false}) {
        chart.SetClipPoints(clip);
        const std::vector<TRecordedCall> calls = Draw();
        // at() throws when no band was drawn, so the test fails cleanly instead of reading
        // neighbours of a position that does not exist.
        const int band = BandCalls(calls).at(0);
        TRect r = chart.ChartRect;
        const std::string clipText = "ClipToRect(" + std::to_string(r.Left + 1) + "," + std::to_string(r.Top + 1) +
                                     "," + std::to_string(r.Right - 1) + "," + std::to_string(r.Bottom - 1) + ")";
        // The clip must be the call directly before the band; a clip set earlier for something
        // else does not count.
        const bool clipped = calls[band - 1].Text() == clipText;
        EXPECT_EQ(clipped, clip) << calls[band - 1].Text();
        // Expected in both rounds: the band is followed directly by an Unclip even when ClipPoints
        // is off.
        EXPECT_EQ(calls[band + 1].Name, "Unclip");
    }
}

TEST_F(SeriesBandTest, AFreedSecondSeriesLeavesTheBandClosingOnItsBound)
{
    // After this the fixture's pointer dangles, so the rest of the test reaches the series through
    // the tool, which must have let go of it.
    second->Free();
    EXPECT_EQ(tool->Series2(), nullptr);
    const std::vector<TRecordedCall> calls = Draw();
    ASSERT_EQ(BandCalls(calls).size(), 1u);
}

TEST_F(SeriesBandTest, ItsSettingsRoundTripInTheChartFile)
{
    tool->SetCondition(bcLower);
    tool->SetBoundValue(1.5);
    tool->SetDrawBehindSeries(false);
    tool->SetTransparency(35);
    tool->Pen().SetVisible(true);
    tool->Pen().SetColor(clNavy);
    tool->Gradient()->SetVisible(true);
    tool->Gradient()->SetStartColor(clYellow);
    const std::string text = toolstest::Saved(chart, true);
    // The link to the second series is stored by name, which is why SetUp names both series.
    EXPECT_NE(text.find("Series2 = Second"), std::string::npos) << text;
    // The checks run on the chart read back from the file. A failing ASSERT leaves just the
    // lambda, which is enough to keep the null pointers from being used.
    toolstest::ExpectFileReadsBack(chart, [](TChart& loaded) {
        auto* back = dynamic_cast<TSeriesBandTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->Series2(), nullptr);
        EXPECT_EQ(back->Series2()->Name(), "Second");
        EXPECT_EQ(back->Condition(), bcLower);
    });
    toolstest::ExpectSeedsHoldChart(chart, "series_band");
}

// Fixed-seed random series on shared positions: the higher (lower) band's area is the integral of
// the positive (negative) part of their difference, and its polygons are simple and apart.
TEST(SeriesBandJudge, AreasMatchNumpysIntegralAndShapelyFindsThePolygonsSimpleAndApart)
{
    // A fixed seed makes each run use the same engine output. The smallest step of 0.1 keeps x
    // strictly increasing, so no segment has zero width.
    std::mt19937 random(20261212);
    std::uniform_real_distribution<double> step(0.1, 2.0), value(-10, 10);
    const int n = 1500;
    std::vector<double> x(n), y1(n), y2(n);
    double at = 0;
    for (int i = 0; i < n; ++i) {
        at += step(random);
        x[i] = at;
        y1[i] = value(random);
        y2[i] = value(random);
    }
    qbtest::TempDir dir;
    const std::string seriesPath = dir.file("series.txt");
    {
        std::ofstream out(seriesPath);
        // 17 significant digits carry a double through text and back unchanged. The inner block
        // closes the file, and so flushes it, before the script reads it.
        out.precision(17);
        for (int i = 0; i < n; ++i) out << x[i] << ' ' << y1[i] << ' ' << y2[i] << '\n';
    }
    for (TBandCondition condition : {bcHigher, bcLower}) {
        const TBandSide a{x.data(), y1.data(), n, 0, n - 1, false};
        const TBandSide b{x.data(), y2.data(), n, 0, n - 1, false};
        TBandPolygons polygons;
        BuildBandPolygons(a, &b, condition, 0, polygons);
        // Keeps the comparison from passing on next to nothing. The sign of the difference changes
        // at about half of the 1499 segments, so some 370 polygons are to be expected for each
        // condition.
        ASSERT_GT(polygons.Count(), 100);
        const std::string polygonPath = dir.file("polygons.txt");
        {
            // Each corner is written with the number of its polygon, which lets the script group
            // the rows again.
            std::ofstream out(polygonPath);
            out.precision(17);
            for (int k = 0; k < polygons.Count(); ++k)
                for (int i = polygons.Starts[k]; i < polygons.Starts[k + 1]; ++i)
                    out << k << ' ' << polygons.Points[i].X << ' ' << polygons.Points[i].Y << '\n';
        }
        // The integral is summed without using the polygons. A segment with both differences at or
        // above zero adds a trapezoid, a segment that changes sign adds the triangle on its
        // positive side. With differences 3 and -1 over a width of 2 the crossing is at t = 3/4,
        // so the area is 3 * 0.75 * 2 / 2 = 2.25. The inner where() puts 1 in the divisor of the
        // other segments to avoid dividing by zero. The five printed values are read back below in
        // the same order.
        const char* script = R"(
import sys
import numpy as np
from shapely.geometry import Polygon
x, y1, y2 = np.loadtxt(sys.argv[1], unpack=True)
d = (y1 - y2) if sys.argv[3] == 'higher' else (y2 - y1)
d0, d1, dx = d[:-1], d[1:], np.diff(x)
both = (d0 >= 0) & (d1 >= 0)
total = np.sum(np.where(both, (d0 + d1) / 2 * dx, 0.0))
cross = (d0 > 0) & (d1 < 0)
t = np.where(cross, d0 / np.where(cross, d0 - d1, 1), 0)
total += np.sum(np.where(cross, d0 * t * dx / 2, 0.0))
cross = (d0 < 0) & (d1 > 0)
t = np.where(cross, d0 / np.where(cross, d0 - d1, 1), 0)
total += np.sum(np.where(cross, d1 * (1 - t) * dx / 2, 0.0))
k, px, py = np.loadtxt(sys.argv[2], unpack=True)
shapes = [Polygon(list(zip(px[k == i], py[k == i]))) for i in range(int(k.max()) + 1)]
simple = all(s.is_valid and s.exterior.is_simple for s in shapes)
# The polygons follow each other along x: only neighbours whose spans overlap can meet.
def near(i):
    j = i + 1
    while j < len(shapes) and shapes[j].bounds[0] <= shapes[i].bounds[2]:
        yield j
        j += 1
apart = all(not shapes[i].intersects(shapes[j]) for i in range(len(shapes)) for j in near(i))
print(repr(float(total)), repr(sum(s.area for s in shapes)), int(simple), int(apart), len(shapes))
)";
        // Starts as a failure, so a run that never sets it cannot pass as a success.
        int exitCode = -1;
        const std::string output = qbtest::RunProgram(
            {"/usr/bin/python3", "-c", script, seriesPath, polygonPath, condition == bcHigher ? "higher" : "lower"},
            exitCode);
        ASSERT_EQ(exitCode, 0) << output;
        std::istringstream in(output);
        double integral = 0, area = 0;
        int simple = 0, apart = 0, count = 0;
        in >> integral >> area >> simple >> apart >> count;
        // The tolerance is relative, since the total area grows with the number of points and
        // rounding grows with it.
        EXPECT_NEAR(area, integral, 1e-9 * integral) << output;
        EXPECT_EQ(simple, 1) << output;
        EXPECT_EQ(apart, 1) << output;
        // Shows that the script rebuilt as many shapes as were made, so the sums above cover the
        // whole set.
        EXPECT_EQ(count, polygons.Count());
    }
}

}  // namespace
