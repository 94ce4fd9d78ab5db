// The Fibonacci tool: its trend line, arcs, fans and retracement lines as canvas calls, with and
// without a series, its levels and their reset, and its chart files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

#include <QImage>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvPanel.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvFibonacci.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/Series.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "support/TestSupport.h"

namespace {

using seriestest::AddSeriesTo;
using seriestest::TTestChart;

// Writes a point as it stands inside a recorded call, so that expected texts can be put together
// from it.
std::string Pt(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// Holds a chart with both axes from 0 to 100 and a tool on it that keeps its default arcs and
// levels until a test changes them. Tests set a trend and levels, let Calls draw, and compare the
// recorded calls with texts built by Line and Text from the same axes.
class FibonacciDrawTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        chart.BottomAxis()->SetMinMax(0, 100);
        chart.LeftAxis()->SetMinMax(0, 100);
        tool = new TFibonacciTool(&chart);
        tool->SetParentChart(&chart);
        // The trend that tests start from rises: 50 units to the right and 60 up.
        Trend(10, 20, 60, 80);
    }
    void Trend(double x0, double y0, double x1, double y1)
    {
        tool->SetStartX(x0);
        tool->SetStartY(y0);
        tool->SetEndX(x1);
        tool->SetEndY(y1);
    }
    // Clears first, so the tool holds exactly these values in this order, and the calls can be
    // matched by index.
    void Levels(std::initializer_list<double> values)
    {
        tool->Levels()->Clear();
        for (double v : values) tool->Levels()->AddLevel(v);
    }
    // The calls of the tool's after-draw event on a drawn chart.
    std::vector<TRecordedCall> Calls()
    {
        // The full draw lays out the axes, but it also records the calls of the whole chart.
        // Clearing them and sending AfterDraw once more leaves the tool's own calls, which is what
        // the exact counts in the tests depend on.
        chart.Draw();
        chart.Recording().Clear();
        tool->HandleChartEvent(TChartEventCode::AfterDraw);
        // The caller gets a copy. The recording itself stays filled until the next clearing, so a
        // test can ask it for further texts of the same draw.
        return chart.Recording().Calls;
    }
    std::vector<std::string> Named(const std::string& name)
    {
        Calls();
        return chart.Recording().Texts(name);
    }
    std::vector<std::string> LinesDrawn() { return enginetest::Lines(Calls()); }
    int X(double v) const { return chart.BottomAxis()->CalcPosValue(v); }
    int Y(double v) const { return chart.LeftAxis()->CalcPosValue(v); }
    // Matches the form of enginetest::Lines: start and end in pixels, joined by a dash.
    std::string Line(double x0, double y0, double x1, double y1) const
    {
        return Pt(X(x0), Y(y0)) + "-" + Pt(X(x1), Y(y1));
    }
    // A negative angle leaves the last argument out, as TextOut has none. Text("RotateLabel", 5,
    // 7, "50", 90) gives RotateLabel(5,7,"50",90).
    std::string Text(const char* name, int x, int y, const std::string& text, int angle = -1) const
    {
        return std::string(name) + "(" + Pt(x, y) + ",\"" + text + "\"" + (angle < 0 ? "" : "," + std::to_string(angle)) +
               ")";
    }

    TTestChart chart;
    TFibonacciTool* tool = nullptr;
};

// Where the chart may clip, the tool clips to the chart without a series and to the series' axes
// with one; printing or making a metafile without clipping, it draws the same unclipped.
TEST_F(FibonacciDrawTest, ClipsWhereTheChartAllowsToTheChartOrTheSeriesAxes)
{
    // On the top and right axes the series' own ranges and positions count.
    auto* series = AddSeriesTo<TLineSeries>(chart);
    series->AddPointXY(0, 0);
    series->SetHorizAxis(aTopAxis);
    series->SetVertAxis(aRightAxis);
    // These ranges differ from the 0 to 100 of the bottom and left axes, so the wrong pair of axes
    // would show: x = 60 lies at 60 percent of the bottom axis but at 30 percent of the top one.
    chart.TopAxis()->SetMinMax(0, 200);
    chart.RightAxis()->SetMinMax(0, 50);

    // Both switches are globals shared with other tests. Their values are kept here and put back
    // by the guard, which also runs when an ASSERT leaves the test early.
    const bool clipWhenPrinting = ClipWhenPrinting;
    const bool clipWhenMetafiling = ClipWhenMetafiling;
    ClipWhenPrinting = false;
    ClipWhenMetafiling = false;
    const TScopeGuard restore([&] {
        ClipWhenPrinting = clipWhenPrinting;
        ClipWhenMetafiling = clipWhenMetafiling;
        chart.IsPrinting = false;
        chart.Canvas().Metafiling = false;
    });
    struct TCase {
        const char* Name;
        bool Printing, Metafiling;
        bool Clips;
    };
    const TCase cases[] = {
        {"on the screen", false, false, true},
        {"printing without clipping", true, false, false},
        {"a metafile without clipping", false, true, false},
    };
    for (const TCase& c : cases) {
        chart.IsPrinting = c.Printing;
        chart.Canvas().Metafiling = c.Metafiling;
        // Checks the premise first: the chart itself must allow or refuse clipping as the case
        // says, or the calls below would prove nothing about the tool.
        ASSERT_EQ(chart.ClippingAllowed(), c.Clips) << c.Name;
        for (const bool withSeries : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (withSeries ? ", with a series" : ", without a series"));
            // Without a series the chart holds none, so the bottom and left axes count.
            tool->SetSeries(nullptr);
            series->SetParentChart(withSeries ? &chart : nullptr);
            // The series joins the chart on the line before, so the tool is linked to a series
            // that already has its axes there.
            tool->SetSeries(withSeries ? series : nullptr);
            TChartAxis* h = withSeries ? chart.TopAxis() : chart.BottomAxis();
            TChartAxis* v = withSeries ? chart.RightAxis() : chart.LeftAxis();
            const std::vector<TRecordedCall> calls = Calls();
            // front() and back() below need calls to look at; an empty list would make them
            // undefined.
            ASSERT_GE(calls.size(), 2u);
            // Read after the draw, when the pixel ends of the axes are those the tool has just
            // used.
            const TRect r = withSeries ? TRect{h->PixelStart, v->PixelStart, h->PixelEnd, v->PixelEnd} : chart.ChartRect;
            // The clip is a box: the rectangle's two corners, then the depth from 0 to the chart's
            // DepthWidth.
            const std::string clipCube =
                "ClipCube(" + Pt(r.Left, r.Top) + "," + Pt(r.Right, r.Bottom) + ",0," + std::to_string(chart.DepthWidth) + ")";
            const auto count = [&](const std::string& name) {
                return std::count_if(calls.begin(), calls.end(), [&](const TRecordedCall& call) { return call.Name == name; });
            };
            if (c.Clips) {
                // Clipping has to come before the first line and end after the last one. The
                // counts below add that it happens once, so a clip is not left open for whatever
                // draws next.
                EXPECT_EQ(calls.front().Text(), clipCube);
                EXPECT_EQ(calls.back().Text(), "Unclip()");
            }
            EXPECT_EQ(count("ClipCube"), c.Clips ? 1 : 0);
            EXPECT_EQ(count("Unclip"), c.Clips ? 1 : 0);
            // Clipped or not, the trend and its three arcs draw, the trend in the axes that count.
            const std::vector<std::string> lines = enginetest::Lines(calls);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines.front(),
                      Pt(h->CalcPosValue(10), v->CalcPosValue(20)) + "-" + Pt(h->CalcPosValue(60), v->CalcPosValue(80)));
            // One arc for each of the three default levels.
            EXPECT_EQ(count("Arc"), 3);
        }
    }
}

TEST_F(FibonacciDrawTest, RetracementPutsLevelZeroAtTheLowerYAndWritesHundredAtTheStart)
{
    tool->SetDrawStyle(fsRetracement);
    Levels({0, 38.2, 100});
    struct TCase {
        double StartY, EndY;
        double LevelY[3];
        const char* AtStartY;
        const char* AtEndY;
    };
    // The levels run from the lower y to the higher one whichever way the trend goes: 38.2 percent
    // of the 60 units between 20 and 80 is 22.92, so the line lies at 42.92 in both of the first
    // two cases. The end texts do change: a rising trend has 0 at its start, a falling or flat one
    // 100.
    const TCase cases[] = {
        {20, 80, {20, 42.92, 80}, "0", "100"},
        {80, 20, {20, 42.92, 80}, "100", "0"},
        {50, 50, {50, 50, 50}, "100", "0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.StartY) + " to " + std::to_string(c.EndY));
        Trend(10, c.StartY, 60, c.EndY);
        const std::vector<std::string> lines = LinesDrawn();
        // A flat trend still has a start apart from its end on the screen: the levels draw.
        ASSERT_EQ(lines.size(), 5u);
        // The trend is drawn here as two level lines, at the start's y and at the end's y, before
        // the lines of the levels.
        EXPECT_EQ(lines[0], Line(10, c.StartY, 60, c.StartY));
        EXPECT_EQ(lines[1], Line(10, c.EndY, 60, c.EndY));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[2 + i], Line(10, c.LevelY[i], 60, c.LevelY[i])) << i;
        // Reads the recording that LinesDrawn has just filled, without drawing again.
        const std::vector<std::string> texts = chart.Recording().Texts("TextOut");
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts[0], Text("TextOut", X(60), Y(c.StartY), c.AtStartY));
        EXPECT_EQ(texts[1], Text("TextOut", X(60), Y(c.EndY), c.AtEndY));
        // The first two texts belong to the trend's ends, so level i has text 2 + i and the middle
        // level is number 3.
        EXPECT_EQ(texts[3], Text("TextOut", X(60), Y(c.LevelY[1]), "38.2")) << "unrotated, at EndX";
    }
}

TEST_F(FibonacciDrawTest, ArcsTakeTheirRadiiFromTheTrendsPixelLength)
{
    struct TCase {
        double EndY;
        int FromAngle, ToAngle;  // the half circle asked for
    };
    // A rising trend shows the upper half, a falling one the lower half, a flat one the upper.
    const TCase cases[] = {{80, 0, 180}, {5, 180, 360}, {20, 0, 180}};
    tool->SetLabelsAngle(45);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.EndY);
        Trend(10, 20, 60, c.EndY);
        const std::vector<std::string> arcs = Named("Arc");
        // The length is measured in pixels, not axis units, because the two axes scale
        // differently. A trend 300 pixels wide and 400 high is 500 long, which gives radii of 191,
        // 250 and 309 for the three levels.
        const double length = std::hypot(chart.BottomAxis()->CalcSizeValue(50),
                                         chart.LeftAxis()->CalcSizeValue(std::fabs(c.EndY - 20)));
        const int cx = X(60), cy = Y(c.EndY);
        ASSERT_EQ(arcs.size(), 3u);
        const std::vector<std::string> labels = chart.Recording().Texts("RotateLabel");
        ASSERT_EQ(labels.size(), 3u);
        const double values[] = {38.2, 50, 61.8};
        for (int i = 0; i < 3; ++i) {
            const int r = static_cast<int>(Rnd(length * values[i] * 0.01));
            // The ends of a half circle lie level with the centre: 0 and 360 degrees at its right,
            // 180 at its left. A rising trend thus runs from right to left, a falling one from
            // left to right.
            const auto at = [&](int angle) { return angle % 360 == 0 ? Pt(cx + r, cy) : Pt(cx - r, cy); };
            EXPECT_EQ(arcs[i], "Arc(" + Pt(cx - r, cy - r) + "," + Pt(cx + r, cy + r) + "," + at(c.FromAngle) + "," +
                                   at(c.ToAngle) + ")")
                << i;
            // The label stands at the arc's left end in both directions, turned by the angle set
            // above.
            EXPECT_EQ(labels[i], Text("RotateLabel", cx - r, cy, FloatToStr(values[i]), 45));
        }
        // For arcs the levels are centred on the trend's end; the fan test below expects its
        // start.
        EXPECT_EQ(tool->LevelCentre(), (TPoint{cx, cy}));
    }
}

TEST_F(FibonacciDrawTest, FansRunFromTheStartToTheLastXOfTheSeriesElseToEndX)
{
    tool->SetDrawStyle(fsFan);
    Levels({0, 50});
    // 60 units up over 50 across is a slope of 1.2. Level 0 keeps it and level 50 halves it to
    // 0.6.
    const double slope = (80.0 - 20) / (60 - 10);
    for (const bool withSeries : {false, true}) {
        SCOPED_TRACE(withSeries);
        double lastX = 60;
        if (withSeries) {
            auto* series = AddSeriesTo<TLineSeries>(chart);
            series->AddPointXY(0, 10);
            // This last point lies beyond the trend's end at 60, so the rays must grow longer: the
            // one of level 50 ends at (90 - 10) * 0.6 + 20 = 68 instead of 50.
            series->AddPointXY(90, 40);
            tool->SetSeries(series);
            lastX = 90;
        }
        const std::vector<std::string> lines = LinesDrawn();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], Line(10, 20, 60, 80));
        EXPECT_EQ(lines[1], Line(10, 20, lastX, (lastX - 10) * slope + 20)) << "level 0: the trend's own slope";
        EXPECT_EQ(lines[2], Line(10, 20, lastX, (lastX - 10) * slope * 0.5 + 20));
        EXPECT_EQ(chart.Recording().Texts("RotateLabel")[1],
                  Text("RotateLabel", X(lastX), Y((lastX - 10) * slope * 0.5 + 20), "50", 90));
        EXPECT_EQ(tool->LevelCentre(), (TPoint{X(10), Y(20)}));
    }
}

TEST_F(FibonacciDrawTest, DrawsOnlyTheTrendWhereNoLevelCanBeDrawn)
{
    struct TCase {
        const char* Name;
        TFibonacciStyle Style;
        std::function<void(FibonacciDrawTest&)> Setup;
    };
    // The second case differs in its values but not on the screen: 0.0001 of a range of 100 is far
    // less than a pixel. A vertical trend has a length but a run of 0, so a fan has no slope to
    // work with.
    const TCase cases[] = {
        {"start on end", fsArc, [](FibonacciDrawTest& t) { t.Trend(30, 30, 30, 30); }},
        {"start on end, fans", fsFan, [](FibonacciDrawTest& t) { t.Trend(30, 30, 30.0001, 30.0001); }},
        {"no levels", fsRetracement, [](FibonacciDrawTest& t) { t.tool->Levels()->Clear(); }},
        {"vertical fan", fsFan, [](FibonacciDrawTest& t) { t.Trend(30, 20, 30, 80); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // An earlier case may have emptied the levels or moved the trend, so each case starts
        // again from the defaults.
        tool->ResetLevels();
        Trend(10, 20, 60, 80);
        tool->SetDrawStyle(c.Style);
        c.Setup(*this);
        const std::vector<TRecordedCall> calls = Calls();
        const std::vector<std::string> lines = enginetest::Lines(calls);
        ASSERT_EQ(lines.size(), c.Style == fsRetracement ? 2u : 1u);
        // The first line of a retracement is flat at the start's y; in the other styles it runs to
        // the trend's end. The second retracement line is covered by the count.
        const double toY = c.Style == fsRetracement ? tool->StartY() : tool->EndY();
        EXPECT_EQ(lines[0], Line(tool->StartX(), tool->StartY(), tool->EndX(), toY));
        EXPECT_TRUE(chart.Recording().Texts("Arc").empty());
        EXPECT_TRUE(chart.Recording().Texts("RotateLabel").empty());
    }
}

TEST_F(FibonacciDrawTest, AHiddenTrendPenDrawsNoTrendAndHiddenLabelsNoText)
{
    tool->TrendPen()->SetVisible(false);
    tool->SetDrawStyle(fsFan);
    const std::vector<std::string> lines = LinesDrawn();
    ASSERT_EQ(lines.size(), 3u) << "the three rays only";
    // The part before the dash is a ray's starting point. The pixels here are not negative, so the
    // first dash is the separator.
    EXPECT_EQ(lines[0].substr(0, lines[0].find('-')), Pt(X(10), Y(20)));
    EXPECT_EQ(chart.Recording().Texts("RotateLabel").size(), 3u);
    tool->SetShowLabels(false);
    EXPECT_TRUE(Named("RotateLabel").empty());
    // Retracement writes with TextOut and not RotateLabel, so hidden labels need a check of their
    // own. Showing the pen again brings back the trend's two lines, whose end texts must stay away
    // too.
    tool->SetDrawStyle(fsRetracement);
    tool->TrendPen()->SetVisible(true);
    EXPECT_TRUE(Named("TextOut").empty());
}

TEST_F(FibonacciDrawTest, LevelsAndTrendDrawInTheirOwnPens)
{
    tool->Levels()->Level(1)->Pen()->SetColor(clBlue);
    const std::vector<TRecordedCall> calls = Calls();
    std::vector<TColor> colours;
    for (const TRecordedCall& call : calls)
        if (call.Name == "LineTo" || call.Name == "Arc") colours.push_back(call.PenColor);
    // The trend comes first in its red, then the levels in order. Changing the pen of level 1
    // leaves its neighbours black.
    EXPECT_EQ(colours, (std::vector<TColor>{clRed, clBlack, clBlue, clBlack}));
}

TEST_F(FibonacciDrawTest, HostileValuesDrawWithoutOverflow)
{
    // Values far outside the int range and one that compares equal to nothing: turned into pixels
    // unchecked, they would be undefined.
    Levels({1e308, -1e308, std::nan("")});
    for (const TFibonacciStyle style : {fsArc, fsFan, fsRetracement}) {
        tool->SetDrawStyle(style);
        // First the trend is extreme together with the levels; then an ordinary trend lets the
        // levels alone carry the extreme values into the radii and slopes.
        Trend(std::nan(""), 1e308, -1e308, 5);
        EXPECT_NO_THROW(Calls());
        Trend(10, 20, 60, 80);
        EXPECT_NO_THROW(Calls());
    }
}

// An arc centre that the axes saturate at an end of the int range: the arc's box stops at that end
// instead of wrapping round, still holds the centre and is at most a diameter wide.
TEST_F(FibonacciDrawTest, AnArcCentreFarOffTheChartKeepsItsBoxInsideTheIntRange)
{
    // The limits are kept in 64 bits, so that differences between coordinates at the ends of the
    // int range cannot overflow in the test itself.
    constexpr std::int64_t kMin = std::numeric_limits<int>::min();
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    struct TCase {
        const char* Name;
        double EndX, EndY;
        std::int64_t CentreX, CentreY;
    };
    // The left axis grows upwards: a huge Y lies far above the chart, at the least int.
    const TCase cases[] = {
        {"far right and above", 1e15, 1e15, kMax, kMin},
        {"far left and below", -1e15, -1e15, kMin, kMax},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Trend(10, 20, c.EndX, c.EndY);
        const std::vector<TRecordedCall> calls = Calls();
        EXPECT_EQ(tool->LevelCentre(), (TPoint{static_cast<int>(c.CentreX), static_cast<int>(c.CentreY)}));
        std::vector<std::int64_t> lefts;
        for (const TRecordedCall& call : calls) {
            if (call.Name != "Arc") continue;
            SCOPED_TRACE(call.Text());
            std::int64_t a[8] = {};
            // An Arc call has eight numbers: left, top, right and bottom of the box, then x and y
            // of the arc's two ends. Reading fewer than eight means the call was not understood.
            ASSERT_EQ(std::sscanf(call.Args.c_str(), "%" SCNd64 ",%" SCNd64 ",%" SCNd64 ",%" SCNd64 ",%" SCNd64
                                                     ",%" SCNd64 ",%" SCNd64 ",%" SCNd64,
                                  &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7]),
                      8);
            const std::int64_t left = a[0], top = a[1], right = a[2], bottom = a[3];
            EXPECT_LE(left, c.CentreX);
            EXPECT_GE(right, c.CentreX);
            EXPECT_LE(top, c.CentreY);
            EXPECT_GE(bottom, c.CentreY);
            // Each level's radius is held at 2^24 pixels; the clamped side is the shorter one.
            EXPECT_LE(right - left, std::int64_t{2} << 24);
            // The limit is twice the radius, 2 * 16777216 = 33554432. With the centre at the
            // greatest int, 2147483647, the right side stops there while the left can still lie a
            // full radius away, at 2130706431.
            EXPECT_LE(bottom - top, std::int64_t{2} << 24);
            // Stopping at the int's end must not squeeze the box to nothing, for an arc needs some
            // width and height.
            EXPECT_GT(right - left, 0);
            EXPECT_GT(bottom - top, 0);
            // The arc's ends lie on the box's edges.
            for (int i = 4; i < 8; i += 2) {
                EXPECT_TRUE(a[i] >= left && a[i] <= right) << a[i];
                EXPECT_TRUE(a[i + 1] >= top && a[i + 1] <= bottom) << a[i + 1];
            }
            // Kept in drawing order, so that the labels below can be matched with their arcs by
            // index.
            lefts.push_back(left);
        }
        ASSERT_EQ(lefts.size(), 3u) << "each level draws its arc";
        // The labels sit at the arcs' left edges, on the centre's line.
        const std::vector<std::string> labels = chart.Recording().Texts("RotateLabel");
        ASSERT_EQ(labels.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(labels[i].starts_with("RotateLabel(" + std::to_string(lefts[i]) + "," +
                                              std::to_string(c.CentreY) + ","))
                << labels[i];
    }
}

TEST(FibonacciLevels, ResetRestoresTheThreeDefaultsWithDefaultPens)
{
    seriesexttest::StartSeriesExtModules();
    TFibonacciTool tool;
    // Reads the levels afresh at each call, before and after the reset alike.
    const auto values = [&tool] {
        std::vector<double> v;
        for (int i = 0; i < tool.Levels()->Count(); ++i) v.push_back(tool.Levels()->Level(i)->Value());
        return v;
    };
    EXPECT_EQ(values(), (std::vector<double>{38.2, 50, 61.8}));
    // The edits touch a value, a colour, a width and the number of levels, so a reset that
    // restored just the values or kept the fourth level would fail.
    tool.Levels()->Level(0)->SetValue(23.6);
    tool.Levels()->Level(1)->Pen()->SetColor(clLime);
    tool.Levels()->Level(2)->Pen()->SetWidth(3);
    tool.Levels()->AddLevel(78.6);
    tool.ResetLevels();
    EXPECT_EQ(values(), (std::vector<double>{38.2, 50, 61.8}));
    // A newly made pen supplies the defaults, so the test need not repeat them as numbers.
    const TDuvPen fresh;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tool.Levels()->Level(i)->Pen()->Color(), fresh.Color()) << i;
        EXPECT_EQ(tool.Levels()->Level(i)->Pen()->Width(), fresh.Width()) << i;
    }
}

TEST(FibonacciLevels, ChangesOfALevelRepaintTheChart)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    auto* tool = new TFibonacciTool(&chart);
    tool->SetParentChart(&chart);
    // Counts the repaints asked for by one change: what was recorded before is cleared, so the
    // setup does not count.
    const auto invalidated = [&chart](const std::function<void()>& change) {
        chart.Recording().Clear();
        change();
        return chart.Recording().Texts("Invalidate").size();
    };
    EXPECT_GT(invalidated([&] { tool->Levels()->Level(0)->Pen()->SetColor(clBlue); }), 0u);
    EXPECT_GT(invalidated([&] { tool->Levels()->Level(1)->SetValue(23.6); }), 0u);
    // Depends on the line before, which has just set 23.6. Setting an equal value must not
    // repaint.
    EXPECT_EQ(invalidated([&] { tool->Levels()->Level(1)->SetValue(23.6); }), 0u) << "the same value";
    EXPECT_GT(invalidated([&] { tool->LabelsFont()->SetSize(14); }), 0u);
    EXPECT_GT(invalidated([&] { tool->TrendPen()->SetWidth(2); }), 0u);
}

TEST(FibonacciLevels, AssignCopiesEverything)
{
    seriesexttest::StartSeriesExtModules();
    // The chart is declared before the two tools and is therefore destroyed after them, so the
    // series they refer to does not go first.
    TChart chart;
    auto* series = AddSeriesTo<TLineSeries>(chart);
    TFibonacciTool source;
    source.SetSeries(series);
    source.SetDrawStyle(fsFan);
    source.SetStartX(1);
    source.SetStartY(2);
    source.SetEndX(3);
    source.SetEndY(4);
    source.SetLabelsAngle(30);
    source.LabelsFont()->SetSize(15);
    source.SetShowLabels(false);
    source.TrendPen()->SetColor(clGreen);
    source.Levels()->Clear();
    // AddLevel returns the new level, so its pen can be set at once; this checks that pens inside
    // the list are copied too.
    source.Levels()->AddLevel(23.6)->Pen()->SetColor(clBlue);
    TFibonacciTool copy;
    copy.Assign(&source);
    // Comparing the written form of both tools covers their stored properties without naming them
    // one by one.
    EXPECT_EQ(seriestest::ComponentTextOf(copy), seriestest::ComponentTextOf(source));
    // The series is a reference, so the copy points to the same object, while the pen below must
    // be a separate one.
    EXPECT_EQ(copy.Series(), series);
    EXPECT_NE(copy.TrendPen(), source.TrendPen()) << "copied, not shared";
}

TEST(FibonacciFiles, AnEditedToolReadsBackAndWritesTheSameBytes)
{
    toolstest::StartToolsModules();
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    chart.SetName("Chart1");
    auto* series = AddSeriesTo<TLineSeries>(chart);
    series->SetName("Series1");
    series->AddPointXY(1, 2);
    series->AddPointXY(5, 9);
    auto* tool = new TFibonacciTool(&chart);
    tool->SetName("Fibonacci1");
    tool->SetParentChart(&chart);
    // Links the tool to a series in the same chart, so the file has to carry a reference between
    // two components.
    tool->SetSeries(series);
    tool->SetDrawStyle(fsRetracement);
    tool->SetStartX(1.5);
    tool->SetStartY(2.25);
    tool->SetEndX(4.75);
    tool->SetEndY(8.5);
    tool->SetLabelsAngle(35);
    tool->LabelsFont()->SetSize(13);
    tool->LabelsFont()->SetColor(clNavy);
    tool->TrendPen()->SetWidth(2);
    tool->Levels()->Level(1)->SetValue(23.6);
    tool->Levels()->Level(2)->Pen()->SetColor(clPurple);
    // A fourth level beside the three defaults: reading must replace the list, not add to the
    // defaults already in a new tool.
    tool->Levels()->AddLevel(100);
    // The helper passes in the chart it has read back, and the checks look at that one, not at the
    // chart built above.
    toolstest::ExpectFileReadsBack(chart, [](TChart& loaded) {
        ASSERT_EQ(loaded.Tools()->Count(), 1);
        auto* read = dynamic_cast<TFibonacciTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->DrawStyle(), fsRetracement);
        EXPECT_EQ(read->Levels()->Count(), 4);
        EXPECT_EQ(read->Levels()->Level(1)->Value(), 23.6);
        EXPECT_EQ(read->Levels()->Level(2)->Pen()->Color(), clPurple);
        EXPECT_EQ(read->LabelsAngle(), 35);
        EXPECT_EQ(read->EndY(), 8.5);
        // The link must lead to a series again after loading; its name tells that it is the right
        // one.
        ASSERT_NE(read->Series(), nullptr);
        EXPECT_EQ(read->Series()->Name(), "Series1");
    });
    seriesexttest::ExpectFuzzSeeds(chart, "fuzz_FibonacciTool", "edited-tool");
}

TEST(FibonacciFiles, HostileToolsReadBackForTheFuzzTarget)
{
    toolstest::StartToolsModules();
    seriesexttest::StartSeriesExtModules();
    struct TCase {
        const char* Seed;
        // Marks a case whose seed is kept in binary form alone.
        bool BinaryOnly;
        std::function<void(TFibonacciTool&)> Setup;
    };
    const TCase cases[] = {
        {"hostile-values", false,
         [](TFibonacciTool& t) {
             t.SetStartX(std::nan(""));
             t.SetStartY(1e308);
             t.SetEndX(-1e308);
             t.SetEndY(std::nan(""));
             t.Levels()->Level(0)->SetValue(1e308);
             t.Levels()->Level(1)->SetValue(-1e308);
             // The least int is written as a subtraction because 2147483648 itself does not fit an
             // int.
             t.SetLabelsAngle(-2147483647 - 1);
         }},
        {"many-levels", true,
         [](TFibonacciTool& t) {
             t.SetEndX(5);
             t.SetEndY(7);
             t.SetDrawStyle(fsFan);
             // Starts at 3 because the tool already holds its three default levels, which makes
             // 10000 in all. The added values run from 0.03 to 99.99.
             for (int i = 3; i < 10000; ++i) t.Levels()->AddLevel(i * 0.01);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Seed);
        TChart chart;
        chart.SetName("Chart1");
        auto* tool = new TFibonacciTool(&chart);
        tool->SetName("Fibonacci1");
        tool->SetParentChart(&chart);
        c.Setup(*tool);
        toolstest::ExpectFileReadsBack(chart, [](TChart& loaded) { EXPECT_EQ(loaded.Tools()->Count(), 1); });
        if (c.BinaryOnly) {
            // The long list as text would only weigh on the replay; the binary form carries it.
            const std::string path = std::string(QB_TEST_DATA) + "/fuzz/fuzz_FibonacciTool/" + c.Seed + ".bin";
            // With QB_UPDATE_SEEDS set the seed is written first and the comparison then reads the
            // new file; otherwise the stored file must equal what the chart saves now.
            if (std::getenv("QB_UPDATE_SEEDS")) qbtest::WriteFileBytes(path, toolstest::Saved(chart));
            EXPECT_EQ(qbtest::ReadFileBytes(path), toolstest::Saved(chart));
        } else {
            seriesexttest::ExpectFuzzSeeds(chart, "fuzz_FibonacciTool", c.Seed);
        }
    }
}

TEST(FibonacciFiles, TheToolClassListHoldsFibonacciWithItsSummary)
{
    seriesexttest::StartSeriesExtModules();
    // A class that is not in the list would give a negative index.
    EXPECT_GE(GetToolClassList().IndexOf(&TFibonacciTool::StaticClass()), 0);
    TFibonacciTool tool;
    EXPECT_EQ(tool.GetDescription(), "Fibonacci");
    EXPECT_EQ(tool.GetSummary(), "Draws Fibonacci arcs and fans over financial data.");
    EXPECT_EQ(tool.GetEditorClassName(), "TFibonacciEditor");
}

// On the real canvas the arcs of a rising trend bow up and those of a falling trend down, each
// in its level's pen; the trend line keeps its red.
TEST(FibonacciPictures, ArcsShowTheHalfOfTheTrendsDirection)
{
    seriesexttest::StartSeriesExtModules();
    struct TCase {
        double StartY, EndY;
        bool Up;
    };
    // The first trend climbs from 20 to 40, the second drops from 80 to 60, so both have the same
    // size and differ in direction.
    for (const TCase& c : {TCase{20, 40, true}, TCase{80, 60, false}}) {
        SCOPED_TRACE(c.Up ? "rising" : "falling");
        TChart chart;
        // The picture needs real pixels, so a drawing canvas takes the chart's place for output.
        chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
        chart.SetBounds(0, 0, 400, 300);
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        chart.BottomAxis()->SetMinMax(0, 100);
        chart.LeftAxis()->SetMinMax(0, 100);
        auto* tool = new TFibonacciTool(&chart);
        tool->SetParentChart(&chart);
        // Text would put further pixels into the picture, which the colour checks could meet.
        tool->SetShowLabels(false);
        tool->SetStartX(20);
        tool->SetStartY(c.StartY);
        tool->SetEndX(50);
        tool->SetEndY(c.EndY);
        tool->Levels()->Clear();
        // A level of 100 makes the radius the full length of the trend. The arc then stays clear
        // of the trend's middle, which is checked for red below.
        tool->Levels()->AddLevel(100)->Pen()->SetColor(clBlue);
        const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
        ASSERT_TRUE(picture);
        // Asked after the picture was made, since drawing is what sets the centre and the axis
        // positions.
        const TPoint centre = tool->LevelCentre();
        const TPoint start{chart.BottomAxis()->CalcPosValue(20), chart.LeftAxis()->CalcPosValue(c.StartY)};
        // Masks off the alpha byte, so colours compare as plain red, green and blue: 0xFF0000 is
        // red.
        const auto colour = [&picture](int x, int y) { return picture->pixel(x, y) & 0xFFFFFF; };
        // The column through the centre meets the half circle once: above or below the centre.
        int above = 0, below = 0;
        for (int y = 0; y < picture->height(); ++y)
            if (colour(centre.X, y) == 0x0000FFu) ++(y < centre.Y ? above : below);
        // Both sides are checked: blue must appear on the expected side of the centre and be
        // absent from the other, so a full circle would fail.
        EXPECT_EQ(above > 0, c.Up);
        EXPECT_EQ(below > 0, !c.Up);
        EXPECT_EQ(colour((start.X + centre.X) / 2, (start.Y + centre.Y) / 2), 0xFF0000u);
        // With QB_EDITOR_SHOTS set to a folder, the pictures are also saved there for looking at;
        // the test's result does not depend on it.
        if (std::getenv("QB_EDITOR_SHOTS"))
            picture->save(QString::fromLocal8Bit(std::getenv("QB_EDITOR_SHOTS")) + (c.Up ? "/fib-up.png" : "/fib-down.png"));
    }
}

}  // namespace
