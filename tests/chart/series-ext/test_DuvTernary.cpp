// The ternary series: triangle and point transform (judged by numpy's barycentric mapping), the
// edge divisions, the layout of axes and titles, bubbles, palette switching, texts, clicks and
// the chart file.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series-ext/DuvTernary.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

using seriestest::TTestChart;

using roundtest::Pt;

namespace {

// Fixture for the ternary tests. A test adds a series through Add, sets axes and styles, calls
// chart.Draw() and then reads either series->Layout(), the geometry worked out by that draw, or
// the calls recorded on the chart's canvas. Layout checks therefore have to follow a Draw, and a
// changed setting needs another Draw before it shows there. GoogleTest builds a new fixture for
// each test, so no chart or series carries over.
class TernaryTest : public ::testing::Test {
public:
    void SetUp() override { seriesexttest::StartSeriesExtModules(); }
    // The name matters beyond display: roundtest::SeriesCalls picks out a series' recorded calls
    // by it, so a second series in the same chart needs a name of its own, as "Flat" has below.
    TTernarySeries* Add(const std::string& name = "Ternary1")
    {
        auto* series = seriestest::AddSeriesTo<TTernarySeries>(chart);
        series->SetName(name);
        return series;
    }
    TTestChart chart;
};

TEST_F(TernaryTest, TriangleAndPoints)
{
    // The 400 by 300 rectangle holds a centred square of side 300, from x = 50 to 350. An
    // equilateral triangle on that base is 300 * 0.866 = 260 high, which leaves 20 above the apex
    // and 20 below the base.
    const TTernaryTriangle t = TernaryTriangle({0, 0, 400, 300});
    EXPECT_EQ(Pt(t.Apex), "200:20");
    EXPECT_EQ(Pt(t.Left), "50:280");
    EXPECT_EQ(Pt(t.Right), "350:280");
    // X weighs the apex, Y the right vertex and Z the left one, each divided by the sum. For 20,
    // 30, 50 that gives x = 50 + 0.2 * 150 + 0.3 * 300 = 170 and y = 280 - 0.2 * 260 = 228. A zero
    // sum or a NaN component has no such shares and falls back to the left vertex.
    const struct {
        double X, Y, Z;
        TPoint Expected;
    } cases[] = {
        {20, 30, 50, {170, 228}},
        {0, 0, 0, {50, 280}},     // nothing: the left vertex
        {100, 0, 0, {200, 20}},   // all apex
        {0, 100, 0, {350, 280}},  // all right
        {0, 0, 7, {50, 280}},     // all left, scaled
        {1, 1, 1, {200, 193}},
        {50, 50, 50, {200, 193}},  // the same centroid
        {std::nan(""), 1, 1, {50, 280}},
    };
    // Only the apex and the left vertex are passed; the right one follows from them because the
    // triangle is symmetric about the apex.
    for (const auto& c : cases)
        EXPECT_EQ(Pt(TernaryToScreen(c.X, c.Y, c.Z, t.Apex, t.Left)), Pt(c.Expected)) << c.X << " " << c.Y << " " << c.Z;
    // A wide rectangle: the triangle sits in a square of its height, centred.
    const TTernaryTriangle wide = TernaryTriangle({0, 0, 1000, 300});
    // The spare width is split evenly: (1000 - 300) / 2 = 350 on either side of the square.
    EXPECT_EQ(wide.Square.Left, 350);
    EXPECT_EQ(wide.Square.Right, 650);
    EXPECT_EQ(Pt(wide.Apex), "500:20");
    // A tall one: a square of its width, centred vertically.
    const TTernaryTriangle tall = TernaryTriangle({0, 0, 200, 600});
    // Here the width of 200 limits the square, and (600 - 200) / 2 = 200 is left above and below
    // it.
    EXPECT_EQ(tall.Square.Top, 200);
    EXPECT_EQ(tall.Square.Bottom, 400);
}

// Python computes the same mapping as a matrix product of normalised weights and vertices, without
// rounding. The C++ points may then differ from it only by what rounding to pixels explains.
TEST_F(TernaryTest, PointsAreNumpysBarycentricMapping)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string input = dir.filePath("t.txt").toStdString(), script = dir.filePath("judge.py").toStdString();
    // A fixed seed gives the same triples on each run, so a failure can be repeated.
    std::mt19937 random(20261212);
    std::uniform_real_distribution<double> part(0, 100);
    std::vector<std::array<double, 3>> triples;
    {
        // The inner block closes the file before Python opens it; without it, the last buffered
        // lines could be missing.
        std::ofstream out(input);
        // Seventeen significant digits bring a double back exactly, so both sides work on
        // identical input.
        out.precision(17);
        for (int i = 0; i < 1000; ++i) {
            triples.push_back({part(random), part(random), part(random)});
            out << triples.back()[0] << " " << triples.back()[1] << " " << triples.back()[2] << "\n";
        }
    }
    // An offset rectangle whose square has a side of 510: the ideal height of about 441.7 is no
    // whole number, so the rounding of the height takes part in the comparison.
    const TTernaryTriangle t = TernaryTriangle({13, 7, 713, 517});
    // The matrix rows are apex, right, left, matching the weight order of X, Y, Z; swapping two
    // rows would compare against a mirrored triangle. The stream is a temporary and is closed at
    // the end of this statement, before the script runs.
    std::ofstream(script) << "import sys, numpy\n"
                             "d = numpy.loadtxt(sys.argv[1], ndmin=2)\n"
                             "w = d / d.sum(axis=1, keepdims=True)\n"
                             "v = numpy.array([[" << t.Apex.X << "," << t.Apex.Y << "],[" << t.Right.X << "," << t.Right.Y
                          << "],[" << t.Left.X << "," << t.Left.Y << "]], dtype=float)\n"
                             "for p in w @ v: print('%.17g %.17g' % (p[0], p[1]))\n";
    int rc = 0;
    const std::string output = qbtest::RunProgram({"/usr/bin/python3", script, input}, rc);
    ASSERT_EQ(rc, 0) << output;
    std::istringstream lines(output);
    for (const auto& c : triples) {
        double x = 0, y = 0;
        ASSERT_TRUE(lines >> x >> y);
        const TPoint p = TernaryToScreen(c[0], c[1], c[2], t.Apex, t.Left);
        // Two rounded terms, and a height rounded to the pixel (its error times 1/sqrt 3 across).
        EXPECT_LE(std::abs(p.X - x), 1.0 + 0.5 * 0.57735) << c[0] << " " << c[1] << " " << c[2];
        // The vertical bound is tighter because the height enters y directly, while x carries the
        // additional sideways share of the height's rounding error.
        EXPECT_LE(std::abs(p.Y - y), 1.0) << c[0] << " " << c[1] << " " << c[2];
    }
}

TEST_F(TernaryTest, Divisions)
{
    // An increment counts in percent of an edge, so 25 gives 100 / 25 = 4 divisions. Values that
    // do not divide 100 evenly (30), exceed it (250), are zero, negative or not finite give 10. So
    // does 0.5, although it would divide 100 into 200 parts, and so does 1e-20, whose quotient of
    // 1e22 fits no int.
    const struct {
        double Increment;
        int Divisions;
    } cases[] = {{0, 10}, {25, 4}, {30, 10}, {250, 10}, {-10, 10}, {50, 2}, {20, 5}, {1, 100},
                 {1e-20, 10}, {-1e-300, 10}, {0.5, 10}, {std::nan(""), 10}, {HUGE_VAL, 10}};
    for (const auto& c : cases) EXPECT_EQ(TernaryDivisions(c.Increment), c.Divisions) << c.Increment;
}

// Runs the fallback through a whole draw: the increment comes from the bottom axis, and the
// division count bounds how many points, grid lines and labels the layout creates.
TEST_F(TernaryTest, ATinyIncrementFromAFileStillDraws)
{
    TTernarySeries* series = Add();
    series->AddTernary(20, 30, 50, 5, 1);
    chart.BottomAxis()->SetIncrement(1e-20);
    chart.Draw();
    EXPECT_EQ(series->Layout().Divisions, 10);
}

TEST_F(TernaryTest, LayoutOfFourDivisions)
{
    TTernarySeries* series = Add();
    series->AddTernary(20, 30, 50, 5, 1);
    // Vertex titles would add TextOut calls and spoil the label count at the end of this test.
    series->VertexTitle()->SetVisible(false);
    chart.BottomAxis()->SetIncrement(25);
    // Without labels on the axis the end points 0 and 100 get none, which leaves one label for
    // each of the three inner points of an edge.
    for (TChartAxis* axis : {chart.BottomAxis(), chart.LeftAxis(), chart.RightAxis()}) axis->Labels().SetOnAxis(false);
    chart.Draw();
    const TTernaryLayout& l = series->Layout();
    ASSERT_EQ(l.Divisions, 4);
    const TPoint apex = l.Triangle.Apex, left = l.Triangle.Left, right = l.Triangle.Right;
    ASSERT_EQ(l.BasePoints.size(), 3u);
    // Base point 0 lies nearest the right vertex; the edges go apex to left, right to apex.
    const int base = right.X - left.X;
    // The expected values use nearbyint just as a pixel rounding would, offset from the vertex
    // rather than rounding the sum, so that a half falls on the same side for both edges of the
    // comparison.
    EXPECT_EQ(l.BasePoints[0].X, left.X + static_cast<int>(std::nearbyint(base * 0.75)));
    EXPECT_EQ(l.BasePoints[2].X, left.X + static_cast<int>(std::nearbyint(base * 0.25)));
    EXPECT_EQ(l.LeftPoints[0].Y, apex.Y + static_cast<int>(std::nearbyint((left.Y - apex.Y) * 0.25)));
    EXPECT_EQ(l.RightPoints[0].Y, right.Y + static_cast<int>(std::nearbyint((apex.Y - right.Y) * 0.25)));
    // Four divisions have three inner points on each edge, hence three grid lines per axis. Each
    // line has a tick at both of its ends, which makes six.
    for (const TTernaryAxis& axis : l.Axes) {
        EXPECT_TRUE(axis.Visible);
        EXPECT_EQ(axis.Grid.size(), 3u);
        EXPECT_EQ(axis.Ticks.size(), 6u);
        EXPECT_EQ(axis.Labels.size(), 3u);
    }
    // Grid: the left axis' lines run parallel to the right edge, the bottom axis' horizontally.
    EXPECT_EQ(Pt(l.Axes[1].Grid[0].From), Pt(l.BasePoints[0]));
    EXPECT_EQ(Pt(l.Axes[1].Grid[0].To), Pt(l.LeftPoints[0]));
    EXPECT_EQ(l.Axes[0].Grid[0].From.Y, l.Axes[0].Grid[0].To.Y);
    // Ticks of length 4: (2, 3) into the triangle.
    EXPECT_EQ(Pt(l.Axes[0].Ticks[0].To), Pt({l.BasePoints[0].X + 2, l.BasePoints[0].Y - 3}));
    EXPECT_EQ(Pt(l.Axes[1].Ticks[1].To), Pt({l.LeftPoints[0].X + 4, l.LeftPoints[0].Y}));
    EXPECT_EQ(Pt(l.Axes[2].Ticks[1].To), Pt({l.RightPoints[0].X - 4, l.RightPoints[0].Y}));
    // Labels: percent texts; rotated at 300 and 60 degrees, the left edge's beside its points.
    EXPECT_EQ(l.Axes[0].Labels[0].Text, "25");
    EXPECT_EQ(l.Axes[0].Labels[0].Angle, 300);
    // The left points start at the apex, so the first one, a quarter of the way down, reads 75.
    EXPECT_EQ(l.Axes[1].Labels[0].Text, "75");
    // Two characters at 7 pixels each on the test canvas, plus a gap of 5, put the text wholly to
    // the left of the edge.
    EXPECT_EQ(l.Axes[1].Labels[0].At.X, l.LeftPoints[0].X - 2 * 7 - 5);
    EXPECT_EQ(l.Axes[2].Labels[2].Text, "25");
    EXPECT_EQ(l.Axes[2].Labels[2].Angle, 60);
    // What the canvas got: the edges, grid and ticks as lines, the labels.
    const auto calls = roundtest::Texts(roundtest::SeriesCalls(chart, "Ternary1"));
    // Per axis: one edge, three grid lines and six ticks, so 30 lines in total.
    EXPECT_EQ(roundtest::Count(calls, "LineTo("), 3 * (1 + 3 + 6));
    // The bottom and right axes rotate their three labels each; the left axis' three are plain
    // text and make up the TextOut calls.
    EXPECT_EQ(roundtest::Count(calls, "RotateLabel("), 6);
    EXPECT_EQ(roundtest::Count(calls, "TextOut("), 3);
}

TEST_F(TernaryTest, LabelTextsAndPlaces)
{
    // Unit labels are percent divided by 100 and shown with one decimal, so 0.25 reads 0.3 and
    // 0.75 reads 0.8. With labels on the axis the two end labels come first in the list, before
    // the inner ones, which moves the inner indices by two.
    const struct {
        const char* Case;
        TTernaryAxisScale Scale;
        bool Rotate, OnAxis;
        std::vector<std::string> Base;
        double BaseAngle;
    } cases[] = {
        {"percent", tlasPercent, true, false, {"25", "50", "75"}, 300},
        {"unit", tlasUnit, true, false, {"0.3", "0.5", "0.8"}, 300},
        {"on axis", tlasPercent, true, true, {"0", "100", "25", "50", "75"}, 300},
        {"flat", tlasPercent, false, false, {"25", "50", "75"}, 0},
    };
    for (const auto& c : cases) {
        // A chart per case keeps the settings of one case from reaching the next.
        TTestChart local;
        auto* series = seriestest::AddSeriesTo<TTernarySeries>(local);
        series->AddTernary(1, 1, 1, 1, 1);
        series->SetAxisScale(c.Scale);
        series->SetRotateLabels(c.Rotate);
        local.BottomAxis()->SetIncrement(25);
        for (TChartAxis* axis : {local.BottomAxis(), local.LeftAxis(), local.RightAxis()}) axis->Labels().SetOnAxis(c.OnAxis);
        local.Draw();
        const TTernaryLayout& l = series->Layout();
        std::vector<std::string> texts;
        for (const TTernaryText& label : l.Axes[0].Labels) texts.push_back(label.Text);
        EXPECT_EQ(texts, c.Base) << c.Case;
        // The last label is an inner one in every case, whether or not end labels precede it.
        EXPECT_EQ(l.Axes[0].Labels.back().Angle, c.BaseAngle) << c.Case;
        if (!c.Rotate) {
            EXPECT_EQ(l.Axes[0].Labels[0].Align, TA_CENTER) << c.Case;
            EXPECT_EQ(l.Axes[0].Labels[0].At.Y, l.BasePoints[0].Y + 2) << c.Case;
            EXPECT_EQ(l.Axes[2].Labels[0].At.X, l.RightPoints[0].X + 5) << c.Case;
        }
        if (c.OnAxis) {
            // "100" is three characters of 7 pixels plus the gap of 5, to the left of the apex and
            // 9 pixels above it.
            EXPECT_EQ(Pt(l.Axes[1].Labels[0].At), Pt({l.Triangle.Apex.X - 3 * 7 - 5, l.Triangle.Apex.Y - 9})) << c.Case;
            EXPECT_EQ(l.Axes[1].Labels[0].Text, "100");
            EXPECT_EQ(l.Axes[2].Labels[0].Text, "100");
            EXPECT_EQ(Pt(l.Axes[2].Labels[1].At), Pt(l.Triangle.Apex));
        }
    }
}

TEST_F(TernaryTest, AxisTitlesAndVertexTitles)
{
    TTernarySeries* series = Add();
    series->AddTernary(1, 1, 1, 1, 1);
    chart.BottomAxis()->GetTitle()->SetCaption("Sand");
    chart.LeftAxis()->GetTitle()->SetCaption("Silt");
    chart.RightAxis()->GetTitle()->SetCaption("Clay");
    // Vertex 0 is the apex, 1 the right and 2 the left; each title is a list of lines. The other
    // two keep their one-letter defaults.
    series->SetVertexTitle(0, {"Top", "two"});
    chart.Draw();
    const TTernaryLayout& l = series->Layout();
    EXPECT_EQ(l.Axes[0].Title.Angle, 0);
    EXPECT_EQ(l.Axes[1].Title.Angle, 60);
    EXPECT_EQ(l.Axes[2].Title.Angle, 300);
    EXPECT_EQ(l.Axes[0].Title.Text, "Sand");
    EXPECT_TRUE(l.Axes[2].HasTitle);
    // Title of the base: centred under its midpoint.
    EXPECT_EQ(l.Axes[0].Title.At.X, (l.Triangle.Left.X + l.Triangle.Right.X) / 2 - 14);
    // Two lines above the apex, one at each base vertex; the margins hold them.
    ASSERT_EQ(l.VertexTitles.size(), 4u);
    EXPECT_EQ(l.VertexTitles[0].Text, "Top");
    // The right axis' labels on the axis put a "0" at the apex: the title stands a line higher.
    EXPECT_EQ(l.VertexTitles[1].At.Y, l.Triangle.Apex.Y - 13 - 13);
    // The entries are flat, one per line of text: two for the apex at 0 and 1, then the right
    // vertex at 2 and the left at 3. A further line on an earlier vertex shifts those after it.
    EXPECT_EQ(l.VertexTitles[2].Text, "B");
    EXPECT_EQ(l.VertexTitles[2].At.X, l.Triangle.Right.X);
    // The left title ends at its vertex, so its start is one character, 7 pixels, further left;
    // the right title starts at its vertex.
    EXPECT_EQ(l.VertexTitles[3].At.X, l.Triangle.Left.X - 7);
    int top = 0, bottom = 0;
    series->GetVertMargins(top, bottom);
    // Margins count title lines of 13 pixels: two above the apex, one below the base.
    EXPECT_EQ(top, 26);
    EXPECT_EQ(bottom, 13);
    // Without titles, no margins: the triangle grows.
    const TPoint apexWithTitles = l.Triangle.Apex;
    series->VertexTitle()->SetVisible(false);
    chart.Draw();
    // Y grows downwards, so a smaller apex Y means that the triangle reaches higher. The old apex
    // was copied beforehand because the second Draw makes a new layout.
    EXPECT_LT(series->Layout().Triangle.Apex.Y, apexWithTitles.Y);
    EXPECT_TRUE(series->Layout().VertexTitles.empty());
}

TEST_F(TernaryTest, BackWallFillsTheTriangle)
{
    TTernarySeries* series = Add();
    series->AddTernary(1, 1, 1, 1, 1);
    chart.BackWall()->SetColor(clYellow);
    chart.SetView3DWalls(true);
    chart.BackWall()->SetVisible(true);
    chart.BackWall()->SetTransparent(false);
    chart.Draw();
    const auto calls = roundtest::SeriesCalls(chart, "Ternary1");
    const TTernaryTriangle& t = series->Layout().Triangle;
    // Without this flag the loop would pass silently if no polygon with these three corners had
    // been recorded.
    bool found = false;
    for (const TRecordedCall& call : calls)
        if (call.Text() == "Polygon([" + Pt(t.Apex) + " " + Pt(t.Left) + " " + Pt(t.Right) + "])") {
            found = true;
            EXPECT_EQ(call.BrushColor, clYellow);
        }
    EXPECT_TRUE(found);
}

// Radius and weight play separate parts: the fourth argument of AddTernary sets the size of a
// bubble, the fifth its place in the colour range.
TEST_F(TernaryTest, BubblesAndPalette)
{
    TTernarySeries* series = Add();
    series->AddTernary(20, 30, 50, 12, 1);
    series->AddTernary(50, 30, 20, 3, 5);
    series->SetTernaryStyle(tsBubble);
    series->SetColorEachPoint(false);
    chart.Draw();
    const auto ellipses = roundtest::Texts(roundtest::SeriesCalls(chart, "Ternary1"), "Ellipse");
    ASSERT_EQ(ellipses.size(), 2u);
    const TPoint p = series->TernaryToScreen(20, 30, 50);
    // Searching backwards from position 0 tests for a prefix: the ellipse must start 12 pixels,
    // the point's radius, left of and above its centre.
    EXPECT_EQ(ellipses[0].rfind("Ellipse(" + std::to_string(p.X - 12) + "," + std::to_string(p.Y - 12), 0), 0u) << ellipses[0];
    // The pointer's own size comes back after the bubbles.
    EXPECT_EQ(series->Pointer().HorizSize(), 4);
    // Weights colour through the range: the two points differ.
    EXPECT_NE(series->GetPointColor(0), series->GetPointColor(1));

    // Weights adding up to 0 switch the palette off before drawing.
    TTernarySeries* flat = Add("Flat");
    flat->AddTernary(1, 2, 3, 4, 1);
    // The weights 1 and -1 differ, so it is their sum of 0 that decides, not a lack of variation.
    flat->AddTernary(1, 2, 3, 4, -1);
    flat->SetColorEachPoint(false);
    flat->SetUseColorRange(true);
    chart.Draw();
    EXPECT_FALSE(flat->UseColorRange());
    EXPECT_FALSE(flat->UsePalette());
    // Drawing also turns colour per point back on, although the test switched it off above.
    EXPECT_TRUE(flat->ColorEachPoint());
}

TEST_F(TernaryTest, MarkAndLegendTexts)
{
    const std::string cr = LibraryLineSeparator;
    // The label and the values are joined by a line break, which drops out when the label is
    // empty; smsXY joins values and percentages with nothing between them. The legend style picks
    // which numbers count as the values.
    const struct {
        TSeriesMarksStyle Marks;
        TTernaryLegendStyle Legend;
        TTernaryMarkStyle Mark;
        std::string Label, Expected;
    } cases[] = {
        {smsValue, tlsValuesBubble, tmsShort, "P", "P"},
        {smsLabel, tlsValues, tmsShort, "P", "P" + cr + "20 30 50"},
        {smsLabel, tlsValues, tmsShort, "", "20 30 50"},
        {smsPercent, tlsValues, tmsShort, "P", "20 30 50" + cr + "P"},
        {smsLabelPercent, tlsValues, tmsShort, "P", "40 % 30 % 50 %" + cr + "P"},
        {smsLabelValue, tlsValues, tmsShort, "P", "P" + cr + "40 % 30 % 50 %"},
        {smsLegend, tlsValues, tmsShort, "P", "20 30 50"},
        {smsLabelPercentTotal, tlsValues, tmsShort, "P", "40 % 30 % 50 %"},
        {smsXY, tlsValues, tmsShort, "", "20 30 5040 % 30 % 50 %"},
        {smsSeriesTitle, tlsValues, tmsShort, "P", "20 30 50" + cr + "P"},
        {smsXValue, tlsValuesBubble, tmsShort, "P", "20 30 50 12"},
        {smsXValue, tlsValuesBubbleWeight, tmsShort, "P", "20 30 50 12 7"},
        {smsXValue, tlsBubble, tmsShort, "P", "12"},
        {smsXValue, tlsBubbleWeight, tmsShort, "P", "12 7"},
        {smsXValue, tlsWeight, tmsShort, "P", "7"},
        {smsXValue, tlsValues, tmsLong, "P", "20 30 50 12 7"},
        {smsXValue, tlsWeight, tmsLongLabelled, "P", "7" + cr + "Radius 12" + cr + "Weighting 7"},
    };
    for (const auto& c : cases) {
        TTernarySeries series;
        series.AddTernary(20, 30, 50, 12, 7, clDefault, c.Label);
        // The second point gives the percentages their totals: each component is taken as a share
        // of its own column, so 20 / (20 + 30) = 40 %, 30 / (30 + 70) = 30 % and 50 / (50 + 50) =
        // 50 %.
        series.AddTernary(30, 70, 50, 1, 3);
        series.Marks().SetStyle(c.Marks);
        series.SetTernaryLegendStyle(c.Legend);
        series.SetTernaryMarkStyle(c.Mark);
        series.SetPercentFormat("##0 %");
        EXPECT_EQ(series.MarkTextOf(0), c.Expected) << c.Marks << " " << c.Legend << " " << c.Mark;
        // A short mark has the same text as the legend, so one expected value serves both. The
        // long styles change the mark and would no longer match.
        if (c.Mark == tmsShort) {
            std::string legend;
            series.BuildMarkText(0, ltsPlain, legend);
            EXPECT_EQ(legend, c.Expected) << c.Marks << " " << c.Legend;
        }
    }
}

TEST_F(TernaryTest, ClicksAndHits)
{
    TTernarySeries* series = Add();
    series->AddTernary(20, 30, 50, 5, 1);
    series->AddTernary(20, 30, 50, 5, 2);  // on top of the first
    series->AddTernary(90, 5, 5, 5, 3);
    chart.Draw();
    const TPoint p = series->TernaryToScreen(20, 30, 50);
    EXPECT_EQ(series->PointAtScreen(p.X + 2, p.Y + 1), 1);  // the last one drawn
    EXPECT_EQ(series->PointAtScreen(0, 0), -1);
    // With the pointer hidden there is no shape to hit, and only the point's exact pixel still
    // counts.
    series->Pointer().SetVisible(false);
    EXPECT_EQ(series->PointAtScreen(p.X, p.Y), 1);  // exactly at the position
    EXPECT_EQ(series->PointAtScreen(p.X + 2, p.Y + 1), -1);
    series->Pointer().SetVisible(true);

    std::vector<std::string> heard;
    // A local class cannot use the variables of the function around it, so the listener reaches
    // the list through a pointer.
    struct TListener : TObject {
        std::vector<std::string>* Heard;
        void Click(TObject*, int index, TMouseButton, TShiftState, int, int)
        {
            Heard->push_back("click " + std::to_string(index));
        }
        void Pointer(TTernarySeries*, int index, int, int) { Heard->push_back("pointer " + std::to_string(index)); }
    } listener;
    listener.Heard = &heard;
    EXPECT_FALSE(series->HasClickHandlers());
    // The pointer handler alone is enough for the series to report click handlers.
    series->OnClickPointer = {&listener, &TListener::Pointer};
    EXPECT_TRUE(series->HasClickHandlers());
    series->OnClick = {&listener, &TListener::Click};
    // With the last argument true both handlers run, OnClick before OnClickPointer; with false
    // only OnClick does.
    series->FireClick(2, mbLeft, {}, p.X, p.Y, true);
    series->FireClick(2, mbLeft, {}, p.X, p.Y, false);
    EXPECT_EQ(heard, (std::vector<std::string>{"click 2", "pointer 2", "click 2"}));
}

TEST_F(TernaryTest, ChartFileRoundTripAndGallery)
{
    TTernarySeries* series = Add();
    series->AddTernary(20, 30, 50, 5, 1, clRed, "first");
    series->AddTernary(10, 30, 60, 8, 4);
    series->SetVertexTitle(1, {"Right", "vertex"});
    series->SetTernaryStyle(tsBubble);
    series->SetAxisScale(tlasUnit);
    series->SetTernaryLegendStyle(tlsBubbleWeight);
    series->SetTernaryMarkStyle(tmsLongLabelled);
    series->SetRotateLabels(false);
    series->VertexTitle()->Font()->SetSize(14);
    // The radius and weight checks below need the points in the file as well as the settings.
    series->ForceSaveData = true;
    TTestChart loaded;
    // The chart is written, read into the second chart and written again; equal bytes show that
    // reading lost nothing that writing puts out.
    const auto [first, second] = seriesexttest::BinaryWrittenTwice(chart, loaded);
    EXPECT_EQ(first, second);
    auto* copy = dynamic_cast<TTernarySeries*>(loaded.GetSeries(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->VertexTitles()[1], (std::vector<std::string>{"Right", "vertex"}));
    // The title that was not set must come back as its default, unaffected by the change to its
    // neighbour.
    EXPECT_EQ(copy->VertexTitles()[0], (std::vector<std::string>{"A"}));
    EXPECT_EQ(copy->TernaryStyle(), tsBubble);
    EXPECT_EQ(copy->AxisScale(), tlasUnit);
    EXPECT_EQ(copy->TernaryMarkStyle(), tmsLongLabelled);
    EXPECT_EQ(copy->RadiusValues()->GetValueAt(1), 8);
    EXPECT_EQ(copy->WeightValues()->GetValueAt(1), 4);
    EXPECT_EQ(copy->VertexTitle()->Font()->Size(), 14);

    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TTernarySeries::StaticClass(), 0);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(*type->Description, "Ternary");
    EXPECT_EQ(*type->GalleryPage, "Stats");
    TTernarySeries samples;
    samples.FillSampleValues(15);
    EXPECT_EQ(samples.PointCount(), 15);
    for (int i = 0; i < 15; ++i) {
        // Sample radii stay above 5 and weights at or below 10 for each of the 15 points.
        EXPECT_GT(samples.RadiusValues()->GetValueAt(i), 5);
        EXPECT_LE(samples.WeightValues()->GetValueAt(i), 10);
    }
}

}  // namespace

namespace {

// The hostile ternary file of the fuzz seeds reads, draws and answers hit tests.
TEST_F(TernaryTest, HostileValuesFromAFile)
{
    TTestChart loaded;
    seriestest::ReadComponentText(loaded, qbtest::ReadFileBytes(qbtest::DataPath("fuzz/fuzz_MapTernary/ternary-hostile.txt")));
    auto* series = dynamic_cast<TTernarySeries*>(loaded.GetSeries(0));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->PointCount(), 4);
    // Reading keeps the tiny increment as it stands; the fallback to 10 divisions is applied when
    // the layout is made, not to the axis.
    EXPECT_EQ(loaded.BottomAxis()->Increment(), 1e-20);
    loaded.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    loaded.Draw();
    EXPECT_EQ(series->Layout().Divisions, 10);
    EXPECT_EQ(series->VertexTitles()[1].size(), 3u);
    // A point without components sits at the left vertex.
    EXPECT_EQ(series->GetPointScreenX(2), series->Layout().Triangle.Left.X);
    EXPECT_EQ(series->GetPointScreenY(2), series->Layout().Triangle.Left.Y);
    // Only a hit is asked for, not a certain index, since another point of the file may cover the
    // same spot.
    EXPECT_GE(series->PointAtScreen(series->Layout().Triangle.Left.X, series->Layout().Triangle.Left.Y), 0);
}

}  // namespace
