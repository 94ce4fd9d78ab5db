// The series region: its outline in data units for each kind of bounds, its drawing as canvas
// calls (fill, line part, base part), and its area judged by numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvSeriesRegion.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

// Drops the outline's own point type in favour of pairs, so that gtest can compare the whole list
// with the expected one; the closing points are included.
Points PointsOf(const TRegionOutline& outline)
{
    Points points;
    for (const TRegionPoint& p : outline.Points) points.emplace_back(p.X, p.Y);
    return points;
}

TEST(SeriesRegionOutline, EachKindOfBoundsGivesItsOutline)
{
    // Four points are enough to show both ways of cutting: a bound of 0.5 falls halfway between
    // the values 1 and 3 and gives 2, and a bound of 2.5 falls between 2 and 4 and gives 3.
    const std::vector<double> x = {0, 1, 2, 3}, y = {1, 3, 2, 4};
    // Bounds wider than the data shrink to it. Bounds that merely touch an end, such as -5 to 0 or
    // 3 to 8, leave no width and give no outline, just like crossed bounds. A stairs series holds
    // its value up to the next point, so the cut at 0.5 is 1 and not 2, and the cut at 2.5 is 2
    // and appears twice.
    const struct {
        const char* Name;
        bool Stairs;
        bool AutoBounds;
        double Lower, Upper;
        Points SeriesPart;  // the closing four follow from its ends
    } cases[] = {
        {"whole range", false, true, 0, 0, {{0, 1}, {1, 3}, {2, 2}, {3, 4}}},
        {"bounds between points", false, false, 0.5, 2.5, {{0.5, 2}, {1, 3}, {2, 2}, {2.5, 3}}},
        {"bounds on points", false, false, 1, 2, {{1, 3}, {2, 2}}},
        {"bounds wider than the data", false, false, -4, 9, {{0, 1}, {1, 3}, {2, 2}, {3, 4}}},
        {"bounds left of the data", false, false, -5, 0, {}},
        {"bounds right of the data", false, false, 3, 8, {}},
        {"crossed bounds", false, false, 2.5, 0.5, {}},
        {"stairs, whole range", true, true, 0, 0, {{0, 1}, {1, 1}, {1, 3}, {2, 3}, {2, 2}, {3, 2}, {3, 4}}},
        {"stairs, bounds between points", true, false, 0.5, 2.5,
         {{0.5, 1}, {1, 1}, {1, 3}, {2, 3}, {2, 2}, {2.5, 2}, {2.5, 2}}},
    };
    const double base = -1;
    for (const auto& c : cases) {
        TRegionOutline outline;
        // The result says whether there is an outline at all; when it is false the point list must
        // be empty too, which the next checks hold it to.
        const bool made = BuildRegionOutline(x.data(), y.data(), 4, c.Stairs, c.AutoBounds, c.Lower, c.Upper, base, outline);
        EXPECT_EQ(made, !c.SeriesPart.empty()) << c.Name;
        if (c.SeriesPart.empty()) {
            EXPECT_TRUE(outline.Points.empty()) << c.Name;
            continue;
        }
        Points expected = c.SeriesPart;
        const auto first = c.SeriesPart.front(), last = c.SeriesPart.back();
        // The closing part repeats the last point, drops to the base, runs back along it and rises
        // to the first point. For bounds 0.5 and 2.5 that is (2.5, 3), (2.5, -1), (0.5, -1), (0.5,
        // 2). Both ends are repeated so that these four form a line of their own, which can be
        // drawn with another pen.
        expected.insert(expected.end(), {last, {last.first, base}, {first.first, base}, first});
        // SeriesPoints counts the points along the series, so it is also the index where the
        // closing four begin.
        EXPECT_EQ(outline.SeriesPoints, static_cast<int>(c.SeriesPart.size())) << c.Name;
        EXPECT_EQ(PointsOf(outline), expected) << c.Name;
    }
}

// Draws a chart with one line series and the tool on a recording canvas, and tells the calls apart
// by colour: red for the series, a lime brush for the fill, fuchsia for the line part and teal for
// the base part. The four colours must stay different from each other.
class SeriesRegionTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        chart.Title()->SetVisible(false);
        chart.SetBounds(0, 0, 400, 300);
        series->SetName("Series1");
        series->SetSeriesColor(clRed);
        series->SetParentChart(&chart);
        // The same points as in the outline test, so its expected outlines hold here once
        // converted to pixels.
        const double ys[] = {1, 3, 2, 4};
        for (int i = 0; i < 4; ++i) series->AddPointXY(i, ys[i]);
        tool->SetName("Region1");
        tool->Brush().SetColor(clLime);
        tool->Pen().SetColor(clFuchsia);
        tool->OriginPen()->SetColor(clTeal);
        tool->SetSeries(series);
        tool->SetParentChart(&chart);
    }
    std::vector<TRecordedCall> Draw()
    {
        // The unchecked cast is valid because SetUp put a TRecordingCanvas into the chart.
        // Clearing it first limits the result to one drawing.
        auto& canvas = static_cast<TRecordingCanvas&>(chart.Canvas());
        canvas.Clear();
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        return canvas.Calls;
    }
    // The tool's calls: the fill and the polylines in its pens.
    static std::vector<std::string> ToolCalls(const std::vector<TRecordedCall>& calls)
    {
        // The texts keep the order of drawing, and their prefixes carry what the call's text is
        // not relied on to show: "line " or "origin " for the pen used, and "pen " for a fill
        // drawn with a visible pen. A plain "Polygon(" therefore also states that the fill had no
        // border.
        std::vector<std::string> texts;
        for (const TRecordedCall& call : calls) {
            const bool fill = call.Name == "Polygon" && call.BrushColor == clLime;
            const bool outline = call.Name == "Polyline" && (call.PenColor == clFuchsia || call.PenColor == clTeal);
            if (fill) texts.push_back(std::string(call.PenVisible ? "pen " : "") + call.Text());
            if (outline) texts.push_back(std::string(call.PenColor == clTeal ? "origin " : "line ") + call.Text());
        }
        return texts;
    }
    // A y of NaN stands for the base, whose height may be a pixel row that belongs to no data
    // value, such as the axis bottom; it is replaced by the given base. The result has no call
    // name, since fills and polylines share the same list of points.
    std::string Screen(std::initializer_list<std::pair<double, double>> points, int base = -1)
    {
        std::string text;
        for (const auto& [x, y] : points) {
            if (!text.empty()) text += " ";
            text += std::to_string(series->ValueToScreenX(x)) + ":" +
                    std::to_string(std::isnan(y) ? base : series->ValueToScreenY(y));
        }
        return "[" + text + "]";
    }

    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    TChart chart;
    // Declared after the chart because their constructors take its address, and members are built
    // in the order of declaration.
    TLineSeries* series = new TLineSeries(&chart);
    TSeriesRegionTool* tool = new TSeriesRegionTool(&chart);
};

TEST_F(SeriesRegionTest, TheFillTheLineAndTheBaseAreSeparateCalls)
{
    tool->OriginPen()->SetVisible(true);
    tool->SetAutoBounds(false);
    tool->SetLowerBound(0.5);
    tool->SetUpperBound(2.5);
    // A fixed range of -1 to 5 has the value 0 inside it, so the base lies at 0 and not at the
    // bottom of the axis.
    chart.LeftAxis()->SetMinMax(-1, 5);
    const std::vector<TRecordedCall> calls = Draw();
    const double base = NAN;
    // Asked for after Draw(), when the axis has the scale used by the recorded calls.
    const int baseY = series->ValueToScreenY(0);
    // The fill takes all eight points, the line the first four and the origin line the last four.
    // The shared ends (2.5, 3) and (0.5, 2) make the two lines meet without a gap.
    const std::vector<std::string> expected = {
        "Polygon(" + Screen({{0.5, 2}, {1, 3}, {2, 2}, {2.5, 3}, {2.5, 3}, {2.5, base}, {0.5, base}, {0.5, 2}}, baseY) + ")",
        "line Polyline(" + Screen({{0.5, 2}, {1, 3}, {2, 2}, {2.5, 3}}) + ")",
        "origin Polyline(" + Screen({{2.5, 3}, {2.5, base}, {0.5, base}, {0.5, 2}}, baseY) + ")",
    };
    EXPECT_EQ(ToolCalls(calls), expected);
}

TEST_F(SeriesRegionTest, TheBaseIsTheOriginOrTheAxisBottomWhicheverIsHigher)
{
    // On an axis from 0 to 5 an origin of 0.5 is in view and is used, an origin of -50 lies below
    // the axis and gives way to its bottom, and with UseOrigin off the origin of 0.5 is ignored.
    const struct {
        bool UseOrigin;
        double Origin;
        bool AtOrigin;
    } cases[] = {{true, 0.5, true}, {true, -50, false}, {false, 0.5, false}};
    chart.LeftAxis()->SetMinMax(0, 5);
    for (const auto& c : cases) {
        tool->SetUseOrigin(c.UseOrigin);
        tool->SetOrigin(c.Origin);
        // Drawn once before the expected text is built, so that the axis pixels and the
        // conversions read below are those of the current settings; the second drawing is the one
        // that is compared.
        Draw();
        const TChartAxis* axis = chart.LeftAxis();
        // Pixel rows count downwards, so the larger of the two ends is the bottom, whichever way
        // the axis runs.
        const int bottom = std::max(axis->PixelStart, axis->PixelEnd);
        const int base = c.AtOrigin ? series->ValueToScreenY(c.Origin) : bottom;
        const std::string fill = "Polygon(" + Screen({{0, 1}, {1, 3}, {2, 2}, {3, 4}, {3, 4}, {3, NAN}, {0, NAN}, {0, 1}}, base) + ")";
        const std::vector<std::string> calls = ToolCalls(Draw());
        ASSERT_FALSE(calls.empty());
        // The fill is the first of the tool's calls, ahead of its lines, which then lie on top of
        // it.
        EXPECT_EQ(calls[0], fill) << c.Origin;
    }
}

TEST_F(SeriesRegionTest, AHiddenOriginPenDrawsNoSidesAndTheFillHasNoPen)
{
    const std::vector<std::string> calls = ToolCalls(Draw());
    // The fill and the line part; the base part is missing because this test leaves the origin pen
    // as the tool creates it.
    ASSERT_EQ(calls.size(), 2u);
    // rfind with position 0 can match just at the start, so this is a "starts with" check. It
    // would fail on the "pen " prefix of a fill with a border.
    EXPECT_EQ(calls[0].rfind("Polygon(", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1].rfind("line Polyline(", 0), 0u) << calls[1];
    // Hiding the tool's pen removes the line part and leaves the fill as the single call.
    tool->Pen().SetVisible(false);
    EXPECT_EQ(ToolCalls(Draw()).size(), 1u);
}

TEST_F(SeriesRegionTest, AStairsSeriesOutlinesItsStepsWithTwiceThePointsLessOne)
{
    series->SetStairs(true);
    const std::vector<std::string> calls = ToolCalls(Draw());
    ASSERT_EQ(calls.size(), 2u);
    // Each of the three points after the first adds the corner of its step and itself, so four
    // points give 2 * 4 - 1 = 7.
    EXPECT_EQ(calls[1], "line Polyline(" + Screen({{0, 1}, {1, 1}, {1, 3}, {2, 3}, {2, 2}, {3, 2}, {3, 4}}) + ")");
}

TEST_F(SeriesRegionTest, BoundsOutsideTheDataOrCrossedDrawNothing)
{
    tool->SetAutoBounds(false);
    // The first pair reaches just the first point at x = 0 and so has no width; in the second the
    // lower bound exceeds the upper.
    for (const auto& [lower, upper] : {std::pair{-5.0, 0.0}, std::pair{2.5, 0.5}}) {
        tool->SetLowerBound(lower);
        tool->SetUpperBound(upper);
        EXPECT_TRUE(ToolCalls(Draw()).empty()) << lower << " " << upper;
    }
}

TEST_F(SeriesRegionTest, TheRegionGoesBehindOrOverItsSeries)
{
    for (bool behind : {true, false}) {
        tool->SetDrawBehindSeries(behind);
        const std::vector<TRecordedCall> calls = Draw();
        int fill = -1, line = -1;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].Name == "Polygon" && calls[i].BrushColor == clLime) fill = static_cast<int>(i);
            // The test on line keeps the first red call, so a region meant to be behind has to
            // come before the series has drawn anything.
            if (calls[i].PenColor == clRed && calls[i].PenVisible && line < 0 &&
                (calls[i].Name == "LineTo" || calls[i].Name == "Polyline"))
                line = static_cast<int>(i);
        }
        ASSERT_GE(fill, 0);
        ASSERT_GE(line, 0);
        // One comparison serves both rounds: the fill comes before the line exactly when the tool
        // is set to draw behind.
        EXPECT_EQ(fill < line, behind);
    }
}

TEST_F(SeriesRegionTest, ItsSettingsRoundTripInTheChartFile)
{
    tool->SetAutoBounds(false);
    tool->SetLowerBound(0.25);
    tool->SetUpperBound(2.75);
    tool->SetOrigin(-1.5);
    tool->SetUseOrigin(false);
    tool->SetDrawBehindSeries(false);
    tool->SetTransparency(20);
    tool->SetColor(clYellow);
    tool->OriginPen()->SetVisible(true);
    tool->OriginPen()->SetWidth(3);
    tool->Gradient()->SetVisible(true);
    tool->Gradient()->SetEndColor(clMaroon);
    const std::string text = toolstest::Saved(chart, true);
    EXPECT_NE(text.find("OriginPen.Visible = True"), std::string::npos) << text;
    // The tool is looked up afresh in the chart read from the file. The cast gives null if the
    // first tool is of another type, and the ASSERT then stops the lambda before it is used.
    toolstest::ExpectFileReadsBack(chart, [](TChart& loaded) {
        auto* back = dynamic_cast<TSeriesRegionTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Color(), clYellow);
        EXPECT_EQ(back->OriginPen()->Width(), 3);
    });
    toolstest::ExpectSeedsHoldChart(chart, "series_region");
}

// The region's area in data units is numpy's trapezoid integral of value - origin between the
// bounds, the values at the bounds interpolated.
TEST(SeriesRegionJudge, TheAreaIsNumpysTrapezoidIntegralBetweenTheBounds)
{
    std::mt19937 random(7051);
    // The smallest step of 0.05 keeps x strictly increasing, which np.interp needs in order to
    // give meaningful values.
    std::uniform_real_distribution<double> step(0.05, 1.5), value(0, 20);
    const int n = 2000;
    std::vector<double> x(n), y(n);
    double at = 0;
    for (int i = 0; i < n; ++i) {
        at += step(random);
        x[i] = at;
        y[i] = value(random);
    }
    qbtest::TempDir dir;
    const std::string path = dir.file("region.txt");
    // The first case takes the whole range; the second cuts between points at both ends. The third
    // has a lower bound far left of the data, and its origin of 25 lies above all values, which
    // stay under 20, so its integral is negative.
    const struct {
        bool AutoBounds;
        double Lower, Upper, Origin;
    } cases[] = {{true, 0, 0, -3}, {false, x[10] + 0.3, x[1800] - 0.01, 2.5}, {false, -100, x[500] + 0.5, 25}};
    for (const auto& c : cases) {
        TRegionOutline outline;
        ASSERT_TRUE(BuildRegionOutline(x.data(), y.data(), n, false, c.AutoBounds, c.Lower, c.Upper, c.Origin, outline));
        {
            std::ofstream out(path);
            out.precision(17);
            // The bounds are taken from the ends of the outline and not from the case, because a
            // lower bound of -100 is moved to the first point and automatic bounds are not given
            // at all. The index SeriesPoints - 1 is the last point before the closing four.
            out << "bounds " << outline.Points.front().X << ' ' << outline.Points[outline.SeriesPoints - 1].X << ' '
                << c.Origin << '\n';
            for (int i = 0; i < n; ++i) out << "series " << x[i] << ' ' << y[i] << '\n';
            // The first word of each row tells the script which list the numbers belong to, so one
            // file holds both.
            for (const TRegionPoint& p : outline.Points) out << "outline " << p.X << ' ' << p.Y << '\n';
        }
        // The integral uses the points strictly inside the bounds plus one interpolated value at
        // each bound, so a point lying on a bound is not counted twice. The area is the shoelace
        // sum over the outline, with its sign turned. For a line at 1 from x = 0 to 1 over a base
        // of 0 the sum is -2 and the area 1. The repeated corners add nothing to the sum, and a
        // line below its base gives a negative area, as the integral does.
        const char* script = R"(
import sys
import numpy as np
rows = [line.split() for line in open(sys.argv[1])]
lower, upper, origin = map(float, rows[0][1:])
x = np.array([float(r[1]) for r in rows if r[0] == 'series'])
y = np.array([float(r[2]) for r in rows if r[0] == 'series'])
inside = (x > lower) & (x < upper)
xs = np.concatenate(([lower], x[inside], [upper]))
ys = np.concatenate(([np.interp(lower, x, y)], y[inside], [np.interp(upper, x, y)]))
integral = np.trapz(ys - origin, xs)
px = np.array([float(r[1]) for r in rows if r[0] == 'outline'])
py = np.array([float(r[2]) for r in rows if r[0] == 'outline'])
# The outline runs along the line, then back along the base: clockwise for a positive integral.
area = -0.5 * np.sum(px * np.roll(py, -1) - np.roll(px, -1) * py)
print(repr(float(integral)), repr(float(area)))
)";
        int exitCode = -1;
        const std::string output = qbtest::RunProgram({"/usr/bin/python3", "-c", script, path}, exitCode);
        ASSERT_EQ(exitCode, 0) << output;
        std::istringstream in(output);
        double integral = 0, area = 0;
        in >> integral >> area;
        // The tolerance below scales with the integral, so a value of zero, as left by output that
        // could not be read, would let two zeros agree.
        ASSERT_NE(integral, 0) << output;
        // fabs keeps the tolerance positive in the case with the origin above the data.
        EXPECT_NEAR(area, integral, 1e-9 * std::fabs(integral)) << output << c.Origin;
    }
}

}  // namespace
