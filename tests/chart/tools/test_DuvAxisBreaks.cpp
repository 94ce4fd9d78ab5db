// The axis breaks tool: value to pixel and back on every kind of axis, the range it takes out,
// labels, marks and points inside breaks, scrolling, the gap marks as canvas calls, and that
// leaving gives the axis, the chart and the series exactly what they had.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvAxisBreaks.h"
#include "chart/tools/support_ToolsTest.h"
#include "support/TestSupport.h"
#include "platform/core/Streams.h"

namespace {

using Spans = std::vector<std::pair<double, double>>;

// A chart whose rectangle is fixed: 100..500 across, 50..350 down, so that the numbers of a
// case are worked out by hand.
class AxisBreaksTest : public testing::Test {
protected:
    // Names the tool so that tests which write the chart to a file have a component name for it.
    // The tool gets no axis here: each test adds its breaks and then calls SetAxis, which puts the
    // tool to work.
    void SetUp() override
    {
        toolstest::PlainChart(chart, 600, 400);
        tool->SetName("Breaks1");
    }
    // Writes the rectangle by hand in place of a layout pass. Width and height must agree with the
    // corners (500 - 100 = 400, 350 - 50 = 300), since the expected pixels of the cases are worked
    // out from both. A drawing may lay the chart out anew, so these numbers hold just until the
    // next Draw.
    void FixRect()
    {
        chart.ChartRect = {100, 50, 500, 350};
        chart.ChartWidth = 400;
        chart.ChartHeight = 300;
    }
    // The axis with range and breaks, scaled as the chart would before drawing (no margins).
    TChartAxis& Prepared(bool bottom, bool inverted, double minimum, double maximum, const Spans& breaks)
    {
        // The order matters. Rectangle, range and breaks are in place before CalcPixelRange takes
        // the axis' pixels and UpdateInternalRange works out the scale with the breaks taken out.
        // Clearing the breaks first lets one test call this again and again on the same tool
        // without breaks left from the case before.
        FixRect();
        TChartAxis& axis = bottom ? *chart.BottomAxis() : *chart.LeftAxis();
        axis.SetRange(minimum, maximum);
        axis.SetInverted(inverted);
        tool->Breaks()->Clear();
        for (const auto& [s, e] : breaks) tool->Breaks()->AddBreak(s, e);
        tool->SetAxis(&axis);
        axis.CalcPixelRange();
        axis.UpdateInternalRange();
        return axis;
    }
    // A line across the bottom axis, so that the chart draws its axes.
    void AddLine(double from, double to)
    {
        auto* line = new TLineSeries(&chart);
        line->SetParentChart(&chart);
        line->AddPointXY(from, 1);
        line->AddPointXY(to, 2);
    }
    // The cast is unchecked, so it holds while the fixture's chart draws on a recording canvas.
    // The picture tests, which need real pixels, build a chart of their own and do not come
    // through here.
    TRecordingCanvas& Canvas() { return static_cast<TRecordingCanvas&>(chart.Canvas()); }
    // Clears the record first, so that Calls and Texts afterwards hold the last drawing alone.
    // Tests compare two results of this for equality, which would fail if calls piled up from one
    // drawing to the next.
    std::vector<std::string> Draw()
    {
        Canvas().Clear();
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        return Canvas().Texts();
    }
    // Members are built in this order and destroyed in reverse. The modules are started before the
    // chart exists, and the chart exists before the tool's initialiser takes its address, so this
    // order must be kept.
    toolstest::TModulesStarted started;
    TChart chart;
    TAxisBreaksTool* tool = new TAxisBreaksTool(&chart);
};

// One conversion worked out by hand. The axis is set up from the flags, range and breaks, and
// value must land exactly on pixel in FixRect's rectangle with a gap of 5 pixels.
struct PixelCase {
    const char* name;
    bool bottom, inverted;
    double minimum, maximum;
    Spans breaks;
    double value;
    int pixel;
};

// Horizontal 0..120 with [20, 40] and [60, 80] keeps 80 units on 400 pixels (5 a unit); vertical
// 0..80 with [20, 40] keeps 60 units on 300 pixels. A value inside a break lands on the far edge
// of its gap.
const PixelCase kPixels[] = {
    {"before the breaks", true, false, 0, 120, {{20, 40}, {60, 80}}, 10, 150},
    {"at a break's start", true, false, 0, 120, {{20, 40}, {60, 80}}, 20, 200},
    {"inside the first", true, false, 0, 120, {{20, 40}, {60, 80}}, 30, 205},
    {"at the first's end", true, false, 0, 120, {{20, 40}, {60, 80}}, 40, 205},
    {"between", true, false, 0, 120, {{20, 40}, {60, 80}}, 50, 255},
    {"inside the second", true, false, 0, 120, {{20, 40}, {60, 80}}, 70, 310},
    {"after both", true, false, 0, 120, {{20, 40}, {60, 80}}, 100, 410},
    {"one break", true, false, 0, 100, {{20, 40}}, 60, 305},
    {"inverted before", true, true, 0, 120, {{20, 40}, {60, 80}}, 10, 450},
    {"inverted inside the first", true, true, 0, 120, {{20, 40}, {60, 80}}, 30, 395},
    {"inverted at the first's end", true, true, 0, 120, {{20, 40}, {60, 80}}, 40, 395},
    {"inverted inside the second", true, true, 0, 120, {{20, 40}, {60, 80}}, 70, 290},
    {"inverted after both", true, true, 0, 120, {{20, 40}, {60, 80}}, 100, 190},
    {"vertical before", false, false, 0, 80, {{20, 40}}, 10, 300},
    {"vertical inside", false, false, 0, 80, {{20, 40}}, 30, 245},
    {"vertical after", false, false, 0, 80, {{20, 40}}, 60, 145},
    {"vertical inverted inside", false, true, 0, 80, {{20, 40}}, 30, 155},
    {"vertical inverted after", false, true, 0, 80, {{20, 40}}, 60, 255},
    // Partly below the minimum: takes nothing from the range, shifts by E - Min = 10 units.
    {"partly below the minimum", true, false, 10, 110, {{0, 20}}, 50, 225},
    {"empty break", true, false, 0, 100, {{30, 30}}, 60, 340},
    {"beyond 32767", true, false, 0, 100, {{20, 40}}, 1e6, 32767},
    {"beyond -32767", true, false, 0, 100, {{20, 40}}, -1e6, -32767},
};

}  // namespace

// Example for 100 on the horizontal axis with two breaks: 5 pixels a unit put it at 100 + 500 =
// 600 without breaks. Each break takes out 20 units, which is 100 pixels, and gives back a gap of
// 5, so the value moves left by 2 * 95 to 410. For 30, inside the first break, 250 moves back by
// 50 - 5 to 205.
TEST_F(AxisBreaksTest, ValueToPixelMovesValuesPastTheGaps)
{
    for (const PixelCase& c : kPixels) {
        SCOPED_TRACE(c.name);
        TChartAxis& axis = Prepared(c.bottom, c.inverted, c.minimum, c.maximum, c.breaks);
        EXPECT_EQ(axis.ValueToPixel(c.value), c.pixel);
        // The batch form gives the same pixels.
        int pixel = 0;
        // A batch of one is enough to compare pixels here. Longer batches, with values in and out
        // of breaks, are compared in the walk test below.
        axis.CalcPosValues(&c.value, &pixel, 1);
        EXPECT_EQ(pixel, c.pixel);
    }
}

namespace {

// The shift as the tool's description walks it: break by break in collection order.
int WalkedPixel(const TChartAxis& axis, const TAxisBreaksTool& tool, double v)
{
    // Standard is the conversion that knows nothing of the breaks. The walk starts from its result
    // and adds the shift itself, so the expected pixel does not come from the break-aware code
    // under test.
    const TAxisConversion& conversion = axis.ValueToPixelFunction();
    std::int64_t p = (*conversion.Standard)(v);
    const double minimum = axis.Minimum();
    // The sum is kept in 64 bits and limited once at the end. Limiting after each break would give
    // other results for values far outside the axis, where the unshifted pixel and the shift are
    // both large.
    std::int64_t shift = 0;
    for (int i = 0; i < tool.Breaks()->Count(); ++i) {
        const TAxisBreak& item = *tool.Breaks()->Break(i);
        const double s = item.StartValue(), e = item.EndValue();
        // A value exactly at a break's start is not moved by it: 20 with the break [20, 40] stays
        // at pixel 200. The comparison is written as a negation so that NaN, for which s < v is
        // false, skips the break as well.
        if (!item.Effective() || !(s < v)) continue;
        double b = 0;
        // Past the break the whole width counts, but just the part above the minimum if the break
        // starts at or below it: minimum 10 with [0, 20] gives 10 units. A break wholly below the
        // minimum gives 0. Inside a break the distance back to its start counts, and it comes out
        // negative, which is why the size is taken with fabs below.
        if (v >= e)
            b = s > minimum ? e - s : e > minimum ? e - minimum : 0;
        else if (s > minimum || e > minimum)
            b = s - v;
        // Without this skip a break that takes nothing would still add its gap. With [0, 5] and a
        // minimum of 10, values on the axis would move by 5 pixels although nothing was cut out.
        if (!(std::fabs(b) > 0)) continue;
        // The pixels are rounded break by break, not as one sum, so two breaks of 33.4 pixels move
        // a value by 33 + 33 = 66 and not by 67. The conversions must round at the same place to
        // match.
        const std::int64_t pixels = static_cast<std::int64_t>(std::nearbyint(std::fabs(b) * axis.PixelsPerValue));
        // On an inverted axis values run the other way, so the sign turns: 50 pixels and a gap of
        // 5 give -45 in place of 45.
        shift += axis.Inverted() ? tool.GapSize() - pixels : pixels - tool.GapSize();
    }
    // Pixels grow to the right and downward. Taking out a break moves later values left on a
    // horizontal axis and, because larger values lie higher, down on a vertical one.
    p = axis.Horizontal() ? p - shift : p + shift;
    // The limit lies on the result after the shift, the same on both sides: 1e6 gives 32767 and
    // -1e6 gives -32767.
    return static_cast<int>(std::clamp<std::int64_t>(p, -32767, 32767));
}

}  // namespace

// Breaks in any order, overlapping, nested, reversed or partly below the minimum: the single
// and the batch conversion give the walk's pixels, before a drawing prepared the breaks, after
// it, and after a break changed since.
TEST_F(AxisBreaksTest, ConversionsFollowTheWalkOverAnyBreaksAndAnyChange)
{
    // Each layout is one that a conversion with sorted or merged breaks could get wrong. In the
    // nested one, for example, a value of 90 is shifted by 60 units for [20, 80] and by another 10
    // for [30, 40], because the walk treats the breaks one by one.
    const struct {
        const char* name;
        double minimum;
        Spans breaks;
    } layouts[] = {
        {"out of order", 0, {{60, 80}, {20, 40}}},
        {"overlapping", 0, {{20, 50}, {40, 70}}},
        {"nested", 0, {{20, 80}, {30, 40}}},
        {"reversed", 0, {{50, 30}, {70, 90}}},
        {"touching", 0, {{20, 40}, {40, 60}}},
        {"partly below the minimum", 10, {{0, 20}, {50, 60}}},
        {"wholly below the minimum", 10, {{0, 5}, {50, 60}}},
    };
    AddLine(0, 120);
    for (const auto& layout : layouts) {
        for (const bool bottom : {true, false}) {
            for (const bool inverted : {false, true}) {
                SCOPED_TRACE(std::string(layout.name) + (bottom ? " horizontal" : " vertical") +
                             (inverted ? " inverted" : ""));
                // All twelve-line rounds share one axis pair and one tool, and the drawing further
                // down may have changed the rectangle, so each round sets rectangle, range and
                // breaks anew.
                TChartAxis& axis = Prepared(bottom, inverted, layout.minimum, 120, layout.breaks);
                // Compares three answers for the axis as it stands at the time of the call: the
                // single conversion, the batch and the walk. The walk reads breaks, gap size and
                // scale live, so anything the conversions remembered from an earlier state shows
                // up as a difference.
                const auto expectWalk = [&](const char* when) {
                    SCOPED_TRACE(when);
                    // NaN checks that a value with no order against the breaks passes them all,
                    // and the two huge values reach the limits. The steps of 0.5 from -10 to 130
                    // hit the breaks' starts and ends exactly and cross both ends of the axis.
                    std::vector<double> values{std::nan(""), -1e9, 1e9};
                    for (double v = -10; v <= 130; v += 0.5) values.push_back(v);
                    std::vector<int> pixels(values.size());
                    axis.CalcPosValues(values.data(), pixels.data(), values.size());
                    for (std::size_t i = 0; i < values.size(); ++i) {
                        const int walked = WalkedPixel(axis, *tool, values[i]);
                        EXPECT_EQ(axis.ValueToPixel(values[i]), walked) << values[i];
                        EXPECT_EQ(pixels[i], walked) << values[i];
                    }
                };
                expectWalk("before a drawing");
                Draw();
                expectWalk("after a drawing");
                // No range update follows on purpose. The conversion has to see the changed break
                // by itself, even if the drawing just before had prepared the breaks.
                tool->Breaks()->Break(0)->SetEndValue(layout.breaks[0].second + 5);
                expectWalk("after a break changed");
                tool->SetGapSize(9);
                expectWalk("after the gap changed");
                // The tool is shared by all rounds and Prepared does not set the gap, so it goes
                // back to 5 here before the next round.
                tool->SetGapSize(5);
                axis.SetRange(layout.minimum, 100);
                axis.UpdateInternalRange();
                expectWalk("after the range changed");
            }
        }
    }
}

// Takes a pixel to its value and back. No value converts to a pixel strictly between the edges of
// a gap: with the break [20, 40], 20 lands on 200 and the values just above it on 205 or beyond.
// The round trip can therefore hold just outside the gaps, and both edges count as outside.
TEST_F(AxisBreaksTest, PixelToValueInvertsEveryPixelOutsideTheGaps)
{
    const struct {
        const char* name;
        bool bottom, inverted;
        double maximum;
        Spans breaks;
    } cases[] = {
        {"horizontal", true, false, 120, {{20, 40}, {60, 80}}},
        {"horizontal inverted", true, true, 120, {{20, 40}, {60, 80}}},
        {"vertical", false, false, 80, {{20, 40}}},
        {"vertical inverted", false, true, 80, {{20, 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TChartAxis& axis = Prepared(c.bottom, c.inverted, 0, c.maximum, c.breaks);
        const std::vector<std::pair<int, int>> gaps = tool->Gaps();
        // Checked before the loop because the gaps decide which pixels are skipped. A missing gap
        // would make the loop test pixels that no value reaches.
        ASSERT_EQ(gaps.size(), c.breaks.size());
        for (int p = axis.PixelStart; p <= axis.PixelEnd; ++p) {
            bool inGap = false;
            for (const auto& [first, last] : gaps) inGap = inGap || (first < p && p < last);
            if (inGap) continue;
            EXPECT_EQ(axis.ValueToPixel(axis.PixelToValue(p)), p) << p;
        }
    }
}

// What a break takes out shows in two places: CurMaximum falls by its width and BreakSpace grows
// by its gap. Two breaks of 20 units bring CurMaximum from 120 to 80 and BreakSpace to 2 * 5 = 10.
// A break that crosses an end of the axis changes neither, although values past it may still be
// shifted.
TEST_F(AxisBreaksTest, TheRangeLosesOnlyBreaksWhollyInsideIt)
{
    const struct {
        const char* name;
        Spans breaks;
        double taken;
        int gapTotal;
    } cases[] = {
        {"two inside", {{20, 40}, {60, 80}}, 40, 10},
        {"partly below the minimum", {{-10, 20}}, 0, 0},
        {"partly above the maximum", {{90, 130}}, 0, 0},
        {"zero width", {{30, 30}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TChartAxis& axis = Prepared(true, false, 0, 120, c.breaks);
        EXPECT_DOUBLE_EQ(120 - axis.CurMaximum, c.taken);
        EXPECT_EQ(axis.BreakSpace, c.gapTotal);
    }
    // A disabled break, and an inactive tool, take nothing.
    TChartAxis& axis = Prepared(true, false, 0, 120, {{20, 40}});
    // The scale is taken up by UpdateInternalRange, so it is called again after each switch. With
    // nothing taken out, 60 of 120 units is half of the 400 pixels, which gives 100 + 200 = 300.
    tool->Breaks()->Break(0)->SetEnabled(false);
    axis.UpdateInternalRange();
    EXPECT_DOUBLE_EQ(axis.CurMaximum, 120);
    EXPECT_EQ(axis.ValueToPixel(60), 300);
    tool->Breaks()->Break(0)->SetEnabled(true);
    tool->SetActive(false);
    axis.UpdateInternalRange();
    EXPECT_DOUBLE_EQ(axis.CurMaximum, 120);
    EXPECT_EQ(axis.BreakSpace, 0);
    EXPECT_EQ(axis.ValueToPixel(60), 300);
}

TEST_F(AxisBreaksTest, LabelsInsideBreaksAreBlankAndTheFirstMovesUpByWhatWasTakenOut)
{
    // The line spans the whole range so that the bottom axis is drawn with labels. The axis' items
    // are read after Draw, since the drawing fills them.
    AddLine(0, 12000);
    // The default format writes thousands separators; the label's value decides, not its text.
    for (const std::string format : {"#,##0.###", "0"}) {
        SCOPED_TRACE(format);
        TChartAxis& axis = *chart.BottomAxis();
        axis.SetAxisValuesFormat(format);
        axis.SetIncrement(1000);
        tool->Breaks()->Clear();
        tool->Breaks()->AddBreak(2000, 4000);
        tool->Breaks()->AddBreak(6000, 8000);
        tool->SetAxis(&axis);
        axis.SetRange(0, 12000);
        Draw();
        std::vector<std::string> texts;
        for (int k = 0; k < axis.Items().Count(); ++k) texts.push_back(axis.Items().Item(k)->Text());
        ASSERT_FALSE(texts.empty());
        // From 12000 down: values inside a break move to its start, its end is blank.
        const std::string thousand = format == "0" ? "" : ",";
        // The labels at both ends of the axis stay.
        const std::vector<std::string> expected{"12" + thousand + "000", "11" + thousand + "000",
                                                "10" + thousand + "000", "9" + thousand + "000",
                                                "", "6" + thousand + "000", "5" + thousand + "000", "",
                                                "2" + thousand + "000", "1" + thousand + "000", "0"};
        // The thirteen multiples of 1000 become eleven entries. 8000 and 4000 end a break and are
        // blank, while 7000 moves to 6000 and 3000 to 2000, so that each of these pairs shares one
        // label.
        EXPECT_EQ(texts, expected);
    }
}

// The drawing here goes through the chart's own layout, so the expected numbers are built from
// Gaps(), ChartRect and the axis' pixels as they are after Draw, not from the fixed rectangle.
TEST_F(AxisBreaksTest, TheAxisLineLeavesEachGapAndTheMarksFollowTheirStyle)
{
    AddLine(0, 120);
    TChartAxis& axis = *chart.BottomAxis();
    axis.SetRange(0, 120);
    tool->Breaks()->AddBreak(20, 40)->SetAxisBreakStyle(tabLine);
    tool->Breaks()->AddBreak(60, 80)->SetAxisBreakStyle(tabNone);
    tool->SetAxis(&axis);
    // The colour serves as a marker: the recorded calls made with a lime brush are taken to be the
    // tool's, which separates its marks from the rest of the chart.
    tool->Brush().SetColor(clLime);
    Draw();
    const std::vector<std::pair<int, int>> gaps = tool->Gaps();
    ASSERT_EQ(gaps.size(), 2u);
    const TRect r = chart.ChartRect;
    std::vector<std::string> rectangles, polygons;
    for (const TRecordedCall& call : Canvas().Calls) {
        if (call.BrushColor != clLime) continue;
        if (call.Name == "Rectangle") rectangles.push_back(call.Args);
        if (call.Name == "Polygon") polygons.push_back(call.Args);
    }
    // The plain band: the gap wide, from the rectangle's top less the pen to 5 below its bottom.
    const int pen = tool->Pen().Width();
    // Exactly one rectangle is expected, from the tabLine break. The second break, with tabNone,
    // must add none, although it still opens a gap in the axis line.
    EXPECT_EQ(rectangles, std::vector<std::string>{std::to_string(gaps[0].first) + "," + std::to_string(r.Top - pen) +
                                                     "," + std::to_string(gaps[0].second) + "," +
                                                     std::to_string(r.Bottom + 5 + pen)});
    EXPECT_TRUE(polygons.empty());
    // The line is drawn in three pieces that stop at the gaps.
    const int y = axis.AxisPos + axis.Axis()->Width() / 2;
    std::vector<std::pair<int, int>> pieces;
    const std::vector<TRecordedCall>& calls = Canvas().Calls;
    // A stroke is a MoveTo directly followed by a LineTo. Of these, just the ones that stay on the
    // axis line's row and have some length are kept, which leaves out the ticks and the grid lines
    // running across.
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
        if (calls[i].Name != "MoveTo" || calls[i + 1].Name != "LineTo") continue;
        int x0, y0, x1, y1;
        // The coordinates have no value until both numbers are read, so a call whose text does not
        // parse is passed over before they are used.
        if (std::sscanf(calls[i].Args.c_str(), "%d,%d", &x0, &y0) != 2 ||
            std::sscanf(calls[i + 1].Args.c_str(), "%d,%d", &x1, &y1) != 2)
            continue;
        if (y0 == y && y1 == y && x0 != x1) pieces.emplace_back(x0, x1);
    }
    const std::vector<std::pair<int, int>> expected{
        {axis.PixelStart, gaps[0].first}, {gaps[0].second, gaps[1].first}, {gaps[1].second, axis.PixelEnd}};
    EXPECT_EQ(pieces, expected);
    // The ticks at both edges of the plain band's gap, 5 pixels to each side of the axis.
    const std::string tick = std::to_string(gaps[0].first) + "," + std::to_string(axis.AxisPos - 5);
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [&](const TRecordedCall& call) { return call.Name == "MoveTo" && call.Args == tick; }));
}

// The band is a closed outline: along one edge, then back along the other, shifted by the gap. In
// the first case the edge runs flat for 10 pixels, then turns every 5 between 100 and 105. In the
// second it rises from 200 to 215 and is cut at 70, 5 pixels into its way back, hence 210. A
// stretch under 10 pixels stays a plain four-cornered band.
TEST(AxisBreaksZigZag, VerticesOnlyAtTheEndsAndTheTurnsOfTheWave)
{
    const struct {
        const char* name;
        bool horizontalAxis;
        int edge, gap, from, to, amplitude;
        TPointArray expected;
    } cases[] = {
        {"across a vertical axis, small", false, 100, 5, 0, 30, 5,
         {{0, 100}, {10, 100}, {15, 105}, {20, 100}, {25, 105}, {30, 100},
          {30, 105}, {25, 110}, {20, 105}, {15, 110}, {10, 105}, {0, 105}}},
        {"up a horizontal axis, large, ending mid-wave", true, 200, 5, 100, 70, 15,
         {{200, 100}, {200, 90}, {215, 75}, {210, 70}, {215, 70}, {220, 75}, {205, 90}, {205, 100}}},
        {"shorter than the flat start", false, 0, 5, 0, 8, 15, {{0, 0}, {8, 0}, {8, 5}, {0, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPointArray band = ZigZagBand(c.horizontalAxis, c.edge, c.gap, c.from, c.to, c.amplitude);
        // An assertion and not an expectation, because the loop below indexes both arrays by the
        // band's size.
        ASSERT_EQ(band.size(), c.expected.size());
        for (std::size_t i = 0; i < band.size(); ++i) {
            EXPECT_EQ(band[i].X, c.expected[i].X) << i;
            EXPECT_EQ(band[i].Y, c.expected[i].Y) << i;
        }
    }
}

namespace {

// Handlers a user had before the tool came: they mark what they saw.
struct TUserHandlers {
    // The counters show that a handler was called, and the appended signs show when: a text the
    // tool blanked after the handler is empty, while one blanked before it would still carry the
    // sign. AllowScroll leaves limits and flag alone, so changes to them come from elsewhere.
    int LabelCalls = 0, ScrollCalls = 0, MarkCalls = 0;
    void AxisLabel(TChartAxis*, TCustomChartSeries*, int, std::string& text) { ++LabelCalls, text += "!"; }
    void AllowScroll(TChartAxis*, double&, double&, bool&) { ++ScrollCalls; }
    void MarkText(TChartSeries*, int, std::string& text) { ++MarkCalls, text += "?"; }
};

// Adds a line series with marks and a full set of user handlers, put in place before any test
// gives the tool its axis. Tests address the points by index: with the break [20, 40], indices 2,
// 3 and 4 are X 25, 30 and 40, and index 6 is X 65.
class AxisBreaksSeriesTest : public AxisBreaksTest {
protected:
    void SetUp() override
    {
        AxisBreaksTest::SetUp();
        series->SetName("Line1");
        series->SetParentChart(&chart);
        // Y is twice X, so a mark's text tells which point it belongs to: X 25 reads 50 and X 65
        // reads 130.
        for (double x : {0.0, 10.0, 25.0, 30.0, 40.0, 50.0, 65.0, 90.0}) series->AddPointXY(x, x * 2);
        series->Marks().SetVisible(true);
        chart.BottomAxis()->SetRange(0, 100);
        chart.OnGetAxisLabel = {&user, &TUserHandlers::AxisLabel};
        chart.OnAllowScroll = {&user, &TUserHandlers::AllowScroll};
        series->OnGetMarkText = {&user, &TUserHandlers::MarkText};
    }
    TUserHandlers user;
    TLineSeries* series = new TLineSeries(&chart);
};

}  // namespace

TEST_F(AxisBreaksSeriesTest, LeavingRestoresTheVeryHandlersAndDrawsAsBefore)
{
    // Everything compared later is taken while the tool has no axis: the drawn texts, copies of
    // the three handlers and the axis' conversion function.
    const std::vector<std::string> before = Draw();
    const auto label = chart.OnGetAxisLabel;
    const auto scroll = chart.OnAllowScroll;
    const auto mark = series->OnGetMarkText;
    const auto conversion = chart.BottomAxis()->ValueToPixelFunction().Calc;
    const struct {
        const char* name;
        // Takes the pointer by reference so that the way that frees the tool can also clear the
        // fixture's member, and no later code reaches a freed object through it.
        void (*leave)(TAxisBreaksTool*&);
    } ways[] = {
        {"axis set to none", [](TAxisBreaksTool*& t) { t->SetAxis(nullptr); }},
        {"tool leaves the chart", [](TAxisBreaksTool*& t) { t->SetParentChart(nullptr); }},
        {"tool freed", [](TAxisBreaksTool*& t) {
             t->Free();
             t = nullptr;
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // A way that frees the tool leaves the member null, so the round after it starts with a
        // new tool.
        if (!tool) tool = new TAxisBreaksTool(&chart);
        tool->Breaks()->Clear();
        tool->Breaks()->AddBreak(20, 45);
        // Setting the axis must be enough to bring the tool back into play, also in the round
        // after it had left the chart. The differing drawing and the filled hook list below check
        // that.
        tool->SetAxis(chart.BottomAxis());
        EXPECT_NE(Draw(), before);
        // The user's handlers stay where they are; the tool's entries sit beside them.
        EXPECT_TRUE(chart.OnGetAxisLabel == label);
        EXPECT_FALSE(chart.AxisLabelHooks.Empty());
        way.leave(tool);
        EXPECT_TRUE(chart.OnGetAxisLabel == label);
        EXPECT_TRUE(chart.OnAllowScroll == scroll);
        EXPECT_TRUE(series->OnGetMarkText == mark);
        // Beside the handlers, the lists in which the tool had its entries must be empty again. An
        // entry left behind by the freed tool would be called in the next drawing.
        EXPECT_TRUE(chart.DrawPointHooks.Empty());
        EXPECT_TRUE(chart.AxisLabelHooks.Empty());
        EXPECT_TRUE(chart.AllowScrollHooks.Empty());
        EXPECT_TRUE(series->MarkTextHooks.Empty());
        EXPECT_EQ(chart.BottomAxis()->ValueToPixelFunction().Calc, conversion);
        EXPECT_TRUE(chart.BottomAxis()->RangeHooks.Empty());
        EXPECT_EQ(chart.BottomAxis()->BreakSpace, 0);
        EXPECT_EQ(Draw(), before);
    }
}

TEST_F(AxisBreaksSeriesTest, HandlersTheUserHadRunFirstAndTheToolBlanksTextsInsideBreaks)
{
    tool->Breaks()->AddBreak(20, 40);
    tool->SetAxis(chart.BottomAxis());
    // Marks by X: 25, 30 and 40 (the end counts) lie in the break.
    std::vector<std::string> marks;
    for (int i = 0; i < series->PointCount(); ++i) marks.push_back(series->MarkTextOf(i));
    // The blanks are fully empty, without the "?" the user's handler appends. That fixes the
    // order: the handler runs first and the tool clears its result. The other way round, the text
    // would read "?".
    EXPECT_EQ(marks, (std::vector<std::string>{"0?", "20?", "", "", "", "100?", "130?", "180?"}));
    EXPECT_GT(user.MarkCalls, 0);
    Draw();
    EXPECT_GT(user.LabelCalls, 0);
    // An inactive tool passes everything through.
    tool->SetActive(false);
    EXPECT_EQ(series->MarkTextOf(2), "50?");
}

TEST_F(AxisBreaksSeriesTest, PointsInsideBreaksGoThroughTheBreakAwayDrawingInOneRunPerStretch)
{
    tool->Breaks()->AddBreak(20, 40);
    tool->Breaks()->AddBreak(60, 70);
    tool->SetAxis(chart.BottomAxis());
    // Giving the tool its axis enters it once as a drawing hook. The entry must be the tool
    // itself, compared after a cast to the hook type because the two pointer types differ.
    ASSERT_EQ(chart.DrawPointHooks.Count(), 1);
    TDrawPointHook* hook = *chart.DrawPointHooks.Last();
    ASSERT_EQ(hook, static_cast<TDrawPointHook*>(tool));
    // Runs are pairs of first and last point index, both included. A break's end lies outside
    // here, unlike for marks: X 40 at index 4 has its mark blanked but is drawn in the usual way.
    std::vector<std::pair<int, int>> runs;
    hook->HookedRuns(series, runs);
    // X 25 and 30 inside the first (40 is its end), 65 inside the second.
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{2, 3}, {6, 6}}));
    tool->SetActive(false);
    // Emptied by hand so that the check below sees just what an inactive tool adds.
    runs.clear();
    hook->HookedRuns(series, runs);
    EXPECT_TRUE(runs.empty());
}

// Points in a break pile up in its gap; one that does not move the line draws no segment, as the
// series' own points do, so that a break over many points costs no stroke per point.
TEST_F(AxisBreaksSeriesTest, PointsPiledInAGapDrawNoSegmentOfNoLength)
{
    // The fixture's points are replaced by ones of equal height. X 25, 26 and 27 then fall on one
    // spot in the gap, and the segments between them would start and end at the same pixel.
    series->ClearPoints();
    series->Marks().SetVisible(false);
    for (double x : {0.0, 10.0, 25.0, 26.0, 27.0, 50.0}) series->AddPointXY(x, 10);
    tool->Breaks()->AddBreak(20, 40);
    tool->SetAxis(chart.BottomAxis());
    Draw();
    const std::vector<TRecordedCall>& calls = Canvas().Calls;
    int segments = 0, empty = 0;
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
        if (calls[i].Name != "MoveTo" || calls[i + 1].Name != "LineTo") continue;
        ++segments;
        // The arguments are compared as recorded text, so a segment counts as empty when both its
        // ends are on the same pixel.
        if (calls[i].Args == calls[i + 1].Args) ++empty;
    }
    EXPECT_GE(segments, 3) << "into the gap, out of it and the line before";
    EXPECT_EQ(empty, 0);
}

// The direction is judged against the axis' range of 10 to 60. Going up, limits inside the break
// go just past its end at 40. Going down, they go just before its start at 20. The distance of
// 1e-7 keeps the limit clear of the break's edge. A limit moves just when its own offset is set:
// in the last case the maximum stays at 30.
TEST_F(AxisBreaksSeriesTest, ScrollingMovesLimitsOutOfBreaksOnlyWithOffsets)
{
    tool->Breaks()->AddBreak(20, 40);
    tool->SetAxis(chart.BottomAxis());
    TChartAxis& axis = *chart.BottomAxis();
    axis.SetRange(10, 60);
    const struct {
        const char* name;
        int minimumOffset, maximumOffset;
        double newMinimum, newMaximum;
        double expectedMinimum, expectedMaximum;
    } cases[] = {
        {"up without offsets keeps a minimum inside", 0, 0, 25, 75, 25, 75},
        {"up with offsets jumps past the end", 2, 2, 25, 35, 40 + 1e-7, 40 + 1e-7},
        {"down with offsets jumps before the start", 2, 2, 5, 30, 5, 20 - 1e-7},
        {"down with a minimum offset only", 2, 0, 5, 30, 5, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        axis.SetMinimumOffset(c.minimumOffset);
        axis.SetMaximumOffset(c.maximumOffset);
        // Copies, since AllowScroll changes its arguments. The test does not write them back to
        // the axis, so each case is judged against the same range.
        double minimum = c.newMinimum, maximum = c.newMaximum;
        const int calls = user.ScrollCalls;
        EXPECT_TRUE(chart.AllowScroll(&axis, minimum, maximum));
        // The user's handler must run exactly once for each request, whether or not the tool moves
        // a limit.
        EXPECT_EQ(user.ScrollCalls, calls + 1);
        EXPECT_DOUBLE_EQ(minimum, c.expectedMinimum);
        EXPECT_DOUBLE_EQ(maximum, c.expectedMaximum);
    }
}

TEST_F(AxisBreaksSeriesTest, TheToolTravelsInChartFilesAndBadAxesFailTheRead)
{
    chart.OnGetAxisLabel = nullptr;
    chart.OnAllowScroll = nullptr;
    series->OnGetMarkText = nullptr;
    chart.SetName("Chart1");
    tool->SetGapSize(8);
    tool->SetScaleAdjustment(0.5);
    tool->Pen().SetColor(clRed);
    tool->Brush().SetColor(clYellow);
    // One break for each style, at 10 to 15, 30 to 35, 50 to 55 and 70 to 75. The third is
    // switched off, so that a file that lost the flag or mixed up the order of the breaks is
    // noticed.
    const TAxisBreakStyle styles[] = {tabSmallZigZag, tabZigZag, tabLine, tabNone};
    for (int i = 0; i < 4; ++i) {
        TAxisBreak* item = tool->Breaks()->AddBreak(10 + 20 * i, 15 + 20 * i);
        item->SetAxisBreakStyle(styles[i]);
        item->SetEnabled(i != 2);
    }
    tool->SetAxis(chart.LeftAxis());
    // An assertion inside the lambda ends just the lambda. The checks go from the count to the
    // type to the fields, so that none reads through a missing or wrong tool.
    toolstest::ExpectFileReadsBack(chart, [](TChart& loaded) {
        ASSERT_EQ(loaded.Tools()->Count(), 1);
        auto* read = dynamic_cast<TAxisBreaksTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Axis(), loaded.LeftAxis());
        EXPECT_EQ(read->GapSize(), 8);
        EXPECT_DOUBLE_EQ(read->ScaleAdjustment(), 0.5);
        ASSERT_EQ(read->Breaks()->Count(), 4);
        EXPECT_EQ(read->Breaks()->Break(3)->AxisBreakStyle(), tabNone);
        EXPECT_FALSE(read->Breaks()->Break(2)->Enabled());
        // Read in, the tool works on its axis.
        EXPECT_NE(loaded.LeftAxis()->Converter(), nullptr);
    });
    toolstest::ExpectSeedsHoldChart(chart, "axis_breaks");
    toolstest::ExpectAxisOutsideFailsRead("TAxisBreaksTool");
}

// A line chart with two zig-zag breaks on the real canvas.
TEST(AxisBreaksPicture, ALineWithTwoZigZagBreaksLooksAsReviewed)
{
    // These tests run without the fixture, so the modules must be started by hand before the chart
    // is made.
    toolstest::StartToolsModules();
    TChart chart;
    toolstest::PlainChart(chart, 400, 260, false);
    auto* line = new TLineSeries(&chart);
    line->SetParentChart(&chart);
    line->SetSeriesColor(clRed);
    for (int i = 0; i <= 60; ++i) line->AddPointXY(i * 2, 50 + 40 * std::sin(i * 0.3));
    auto* tool = new TAxisBreaksTool(&chart);
    tool->Breaks()->AddBreak(30, 50);
    // The first break keeps the style a new break starts with, and this one gets the small
    // zig-zag, so the picture shows both.
    tool->Breaks()->AddBreak(70, 90)->SetAxisBreakStyle(tabSmallZigZag);
    tool->Brush().SetColor(clWhite);
    tool->SetAxis(chart.BottomAxis());
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/tools/axis_breaks_zigzag.png", 200));
}

// A line drawn in one call per stretch between its points inside breaks has the very pixels of
// the same line drawn point by point, whichever axis the breaks cut and whatever their marks.
TEST(AxisBreaksPicture, ALineDrawnInStretchesLooksAsDrawnPointByPoint)
{
    toolstest::StartToolsModules();
    const struct {
        const char* name;
        bool bottom, inverted, stairs;
        TAxisBreakStyle style;
    } cases[] = {
        {"across, small zig-zag", true, false, false, tabSmallZigZag},
        {"across, zig-zag, inverted", true, true, false, tabZigZag},
        {"across, band, stairs", true, false, true, tabLine},
        {"up, no mark", false, false, false, tabNone},
        {"up, zig-zag, inverted", false, true, false, tabZigZag},
        {"up, band, stairs", false, false, true, tabLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds a whole chart for each drawing, so that the two pictures differ in the draw style
        // alone and nothing carries over. The image outlives the chart because it is returned by
        // value. Its 32-bit format makes the pixels comparable with qRgb, whose alpha is full.
        const auto picture = [&](TCustomSeriesDrawStyle drawStyle) {
            TChart chart;
            toolstest::PlainChart(chart, 300, 220, false);
            chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
            // Along the broken axis the points pass through both breaks, several in a row inside.
            TLineSeries* line = c.bottom ? new TLineSeries(&chart) : new THorizLineSeries(&chart);
            line->SetParentChart(&chart);
            line->SetSeriesColor(clRed);
            line->SetDrawStyle(drawStyle);
            line->SetStairs(c.stairs);
            for (int i = 0; i <= 40; ++i) {
                // The points go from 0 to 120 in steps of 3. Seven of them, 21 to 39, lie in the
                // first break, so both draw styles have a longer stretch to join there.
                const double along = i * 3, across = 50 + 40 * std::sin(i * 0.4);
                if (c.bottom)
                    line->AddPointXY(along, across);
                else
                    line->AddPointXY(across, along);
            }
            auto* tool = new TAxisBreaksTool(&chart);
            tool->Breaks()->AddBreak(20, 40)->SetAxisBreakStyle(c.style);
            tool->Breaks()->AddBreak(60, 80)->SetAxisBreakStyle(c.style);
            tool->Brush().SetColor(clWhite);
            TChartAxis* axis = c.bottom ? chart.BottomAxis() : chart.LeftAxis();
            axis->SetInverted(c.inverted);
            tool->SetAxis(axis);
            std::unique_ptr<QImage> image = chart.CreatePanelBitmap();
            return image ? image->convertToFormat(QImage::Format_RGB32) : QImage();
        };
        const QImage pointByPoint = picture(dsSegments), stretches = picture(dsAll);
        ASSERT_FALSE(pointByPoint.isNull());
        // Also catches a failed second picture: a null image has size 0 by 0, which differs from
        // the first picture's size.
        ASSERT_EQ(stretches.size(), pointByPoint.size());
        // A one-call line and single segments may pick their pixels a step apart; every line
        // pixel of either picture lies on or next to the line of the other, and nothing else
        // differs.
        const QRgb red = qRgb(255, 0, 0);
        // The bounds are tested before the pixel is read, because the neighbours of a border pixel
        // may lie outside the image.
        const auto lineNear = [&](const QImage& image, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (image.rect().contains(x + dx, y + dy) && image.pixel(x + dx, y + dy) == red) return true;
            return false;
        };
        int lines = 0, apart = 0;
        for (int y = 0; y < pointByPoint.height(); ++y)
            for (int x = 0; x < pointByPoint.width(); ++x) {
                const QRgb a = pointByPoint.pixel(x, y), b = stretches.pixel(x, y);
                lines += a == red;
                if (a == b) continue;
                // Two differing pixels are accepted when at least one is red and each red one has
                // red within a pixel in the other picture. A difference between two other colours,
                // in a mark or a label for instance, counts as apart.
                const bool near = (a != red || lineNear(stretches, x, y)) && (b != red || lineNear(pointByPoint, x, y)) &&
                                  (a == red || b == red);
                apart += !near;
            }
        // Two pictures without any line would agree as well, so the comparison counts for
        // something just when enough red was drawn.
        EXPECT_GT(lines, 200);
        EXPECT_EQ(apart, 0);
    }
}

// Points in breaks one after another at a line's start, in one break or in two: the line joins
// them where the breaks put them, drawn point by point or in stretches.
TEST(AxisBreaksPicture, PointsInBreaksInARowAtALinesStartAreJoined)
{
    toolstest::StartToolsModules();
    // The first two points, at X 0 and 5, lie in breaks. With [-10, 8] they share one gap and the
    // join runs straight up. With [-10, 3] and [4, 8] they fall into two gaps and the join slants.
    const struct {
        const char* name;
        Spans breaks;
        TCustomSeriesDrawStyle style;
    } cases[] = {
        {"one break, point by point", {{-10, 8}}, dsSegments},
        {"one break, in stretches", {{-10, 8}}, dsAll},
        {"two breaks, point by point", {{-10, 3}, {4, 8}}, dsSegments},
        {"two breaks, in stretches", {{-10, 3}, {4, 8}}, dsAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TChart chart;
        toolstest::PlainChart(chart, 300, 220, false);
        chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
        auto* line = new TLineSeries(&chart);
        line->SetParentChart(&chart);
        line->SetSeriesColor(clRed);
        line->Pen().SetColor(clRed);
        line->SetDrawStyle(c.style);
        for (const auto& [x, y] : {std::pair{0.0, 10.0}, {5.0, 90.0}, {30.0, 50.0}, {60.0, 70.0}}) line->AddPointXY(x, y);
        // Starting at -20 puts the breaks' start at -10 well inside the axis, so they are taken
        // out whole and their gaps are visible.
        chart.BottomAxis()->SetRange(-20, 100);
        chart.LeftAxis()->SetRange(0, 100);
        auto* tool = new TAxisBreaksTool(&chart);
        // Without marks nothing of the tool is painted over the line, whose pixels are checked
        // below.
        for (const auto& [start, end] : c.breaks) tool->Breaks()->AddBreak(start, end)->SetAxisBreakStyle(tabNone);
        tool->SetAxis(chart.BottomAxis());
        const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
        ASSERT_TRUE(picture);
        const QImage image = picture->convertToFormat(QImage::Format_RGB32);
        // Where the drawing put the two points: each at its break's start, half a gap on.
        const int shift = tool->GapSize() / 2;
        // With a gap of 5 the shift is 5 / 2 = 2 pixels. With one break, front and back are the
        // same and x0 equals x1.
        const int x0 = chart.BottomAxis()->CalcPosValue(c.breaks.front().first) + shift;
        const int x1 = chart.BottomAxis()->CalcPosValue(c.breaks.back().first) + shift;
        const int y0 = chart.LeftAxis()->CalcPosValue(10), y1 = chart.LeftAxis()->CalcPosValue(90);
        // Pixels grow downward, so Y 90 lies above Y 10. The distance leaves rows to check and
        // keeps the division below from being by zero.
        ASSERT_LT(y1 + 4, y0);
        // Along the join, every row between the two points has red within a pixel of the line.
        int missing = 0;
        // Two rows at either end are left out, where the line begins or turns towards its next
        // point.
        for (int y = y1 + 2; y <= y0 - 2; ++y) {
            // The point on the straight line in row y, in whole pixels: x0 at y0 and x1 at y1.
            // Dropping the fraction can put it a pixel off, which the search one column to each
            // side makes up for.
            const int x = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
            bool red = false;
            for (int dx = -1; dx <= 1; ++dx) red = red || image.pixel(x + dx, y) == qRgb(255, 0, 0);
            missing += !red;
        }
        EXPECT_EQ(missing, 0) << "from " << x0 << "," << y0 << " to " << x1 << "," << y1;
    }
}

// An image whose resource is not found has size 0 by 0, so the size check also fails when the
// picture is missing or stands under another name.
TEST(AxisBreaksGallery, ThePictureStandsUnderTheClassName)
{
    toolstest::StartToolsModules();
    for (const char* name : {"TAxisBreaksTool", "TDataTableTool"}) {
        const QImage picture(QStringLiteral(":/bitmaps/") + QString::fromLatin1(name));
        EXPECT_EQ(picture.size(), QSize(16, 16)) << name;
    }
}
