// The Smith series: impedance to pixel (judged by numpy's complex reflection coefficient), the
// grid of reactance arcs and resistance circles with their labels, null points, the axis-held
// settings and the label room.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series-ext/DuvSmith.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

using roundtest::SeriesCalls;
using seriestest::TTestChart;

using roundtest::Pt;

namespace {

// Gives the texts of the recorded calls with one name, in the order they were made. The tests
// count them, index into them and take the last, so that order matters as much as the text.
std::vector<std::string> Named(const std::vector<TRecordedCall>& calls, const std::string& name)
{
    return roundtest::Texts(calls, name);
}

// GoogleTest builds a new fixture object for each test, so the chart starts without series and no
// axis setting carries over from another test.
class SmithTest : public ::testing::Test {
public:
    void SetUp() override { seriesexttest::StartSeriesExtModules(); }
    // SeriesCalls picks the recorded calls of one series by its name, so a test that reads the
    // canvas must ask for the name given here.
    TSmithSeries* Add(const std::string& name = "Smith1")
    {
        auto* series = seriestest::AddSeriesTo<TSmithSeries>(chart);
        series->SetName(name);
        return series;
    }
    TTestChart chart;
};

TEST_F(SmithTest, ImpedanceToScreen)
{
    // The pixels come from g = (z - 1) / (z + 1), stretched to the two radii, with Y growing
    // downwards. For R = 1, X = 1, g is 0.2 + 0.4i: X = 200 + 100 x 0.2 = 220 and Y = 150 - 80 x
    // 0.4 = 118. R = -1, X = 0 would divide by zero and a NaN has no position; both must land on
    // the centre.
    const struct {
        double R, X;
        TPoint Expected;
    } cases[] = {
        {0, 0, {100, 150}},   // the left edge
        {1, 0, {200, 150}},   // the centre
        {1, 1, {220, 118}},
        {0, 1, {200, 70}},    // the top
        {0, -1, {200, 230}},  // the bottom
        {-1, 0, {200, 150}},  // d = 0: f = 1
        {1e9, 0, {300, 150}}, // towards the right edge
        {std::nan(""), 0, {200, 150}},
    };
    for (const auto& c : cases) {
        const TPoint p = ImpedanceToScreen(c.R, c.X, {200, 150}, 100, 80);
        EXPECT_EQ(Pt(p), Pt(c.Expected)) << c.R << " " << c.X;
    }
}

TEST_F(SmithTest, PixelsAreTheReflectionCoefficientAsNumpyComputesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string input = dir.filePath("z.txt").toStdString(), script = dir.filePath("judge.py").toStdString();
    // The fixed seed brings a failing pair back on the next run. Resistances are not negative, so
    // z + 1 cannot become zero in the script.
    std::mt19937 random(20261211);
    std::uniform_real_distribution<double> resistance(0, 20), reactance(-20, 20);
    std::vector<std::pair<double, double>> impedances;
    {
        // The inner block closes the stream, which puts all the numbers on disk before the script
        // opens the file.
        std::ofstream out(input);
        // 17 significant digits carry a double through text without loss; the script prints its
        // results with the same precision.
        out.precision(17);
        for (int i = 0; i < 1000; ++i) {
            // Every fiftieth resistance is exactly 0, which puts the point on the rim, where g has
            // length 1.
            impedances.emplace_back(i % 50 == 0 ? 0 : resistance(random), reactance(random));
            out << impedances.back().first << " " << impedances.back().second << "\n";
        }
    }
    std::ofstream(script) << "import sys, numpy\n"
                             "d = numpy.loadtxt(sys.argv[1], ndmin=2)\n"
                             "z = d[:, 0] + 1j * d[:, 1]\n"
                             "g = (z - 1) / (z + 1)\n"
                             "for v in g: print('%.17g %.17g' % (v.real, v.imag))\n";
    int rc = 0;
    const std::string output = qbtest::RunProgram({"/usr/bin/python3", script, input}, rc);
    ASSERT_EQ(rc, 0) << output;
    std::istringstream lines(output);
    const TPoint centre{500, 400};
    for (const auto& [r, x] : impedances) {
        double re = 0, im = 0;
        ASSERT_TRUE(lines >> re >> im);
        for (const double radius : {100.0, 997.0}) {
            const TPoint p = ImpedanceToScreen(r, x, centre, radius, radius * 0.8);
            // Rounding to a whole pixel moves a point by at most half a pixel; the 1e-9 allows for
            // floating-point differences between the two calculations.
            EXPECT_LE(std::abs(p.X - (centre.X + radius * re)), 0.5 + 1e-9) << r << " " << x;
            EXPECT_LE(std::abs(p.Y - (centre.Y - radius * 0.8 * im)), 0.5 + 1e-9) << r << " " << x;
        }
    }
}

TEST_F(SmithTest, GridOfArcsAndCircles)
{
    TSmithSeries* series = Add();
    // With the pointer hidden the point draws no symbol, so the ellipses counted further down
    // belong to the grid alone.
    series->Pointer().SetVisible(false);
    series->AddRX(1, 1);
    chart.Draw();
    const TSmithGrid& grid = series->Grid();
    const int cx = series->CircleXCenter, cy = series->CircleYCenter;
    const int rx = series->InnerXRadius, ry = series->InnerYRadius, ex = cx + rx;
    EXPECT_TRUE(grid.Diameter);
    EXPECT_EQ(Pt(grid.DiameterFrom), Pt({cx - rx, cy}));
    EXPECT_EQ(Pt(grid.DiameterTo), Pt({ex, cy}));
    // Eleven reactances give a pair each: the arc above the diameter at an even index, its mirror
    // right after it. Reactance 1 is the fifth, hence indexes 8 and 9.
    ASSERT_EQ(grid.Arcs.size(), 22u);
    // The arcs of reactance 1 and their mirror.
    const TSmithArc& up = grid.Arcs[8];
    // In the plane of g the circle of reactance x has its centre at (1, 1/x) and the radius 1/x.
    // For x = 1 the centre lies one vertical radius above the right edge, which gives this box.
    EXPECT_EQ(up.Box.Left, ex - rx);
    EXPECT_EQ(up.Box.Top, cy - 2 * ry);
    EXPECT_EQ(up.Box.Right, ex + rx);
    EXPECT_EQ(up.Box.Bottom, cy);
    EXPECT_EQ(Pt(up.From), Pt({cx, cy - ry}));
    // At R = 100, X = 1, g is about 0.98 + 0.0002i, so the arc stops a little short of the right
    // edge. The height rounds away for radii below some 2500 pixels, and the mirror can end on the
    // same pixel.
    EXPECT_EQ(Pt(up.To), Pt(series->ImpedanceToScreen(100, 1)));
    const TSmithArc& down = grid.Arcs[9];
    EXPECT_EQ(down.Box.Top, cy);
    EXPECT_EQ(down.Box.Bottom, cy + 2 * ry);
    // The ends are swapped against the upper arc, so both arcs of a pair run in the same direction
    // of turn.
    EXPECT_EQ(Pt(down.From), Pt(series->ImpedanceToScreen(100, 1)));
    EXPECT_EQ(Pt(down.To), Pt({cx, cy + ry}));
    // Reactance 0.1: a box ten times the radius.
    EXPECT_EQ(grid.Arcs[0].Box.Right - grid.Arcs[0].Box.Left, 2 * static_cast<int>(std::nearbyint(rx / 0.1)));
    ASSERT_EQ(grid.Circles.size(), 7u);
    // Resistance 0 is the circle itself; resistance 1 passes through the centre.
    EXPECT_EQ(grid.Circles[0].Left, cx - rx);
    // The circle of resistance r has the radius 1 / (r + 1) and touches the right edge. The radius
    // is rounded before it is doubled, so the left side can miss the centre by a pixel: rx = 81
    // gives 40.5, rounded to 40, and ex - 80 is cx + 1.
    const int k1 = static_cast<int>(std::nearbyint(rx / 2.0));
    EXPECT_EQ(grid.Circles[3].Left, ex - 2 * k1);
    ASSERT_EQ(grid.ResistanceLabels.size(), 7u);
    EXPECT_EQ(grid.ResistanceLabels[3].Text, "1");
    EXPECT_EQ(Pt(grid.ResistanceLabels[3].Anchor), Pt({ex - 2 * k1, cy}));
    EXPECT_EQ(grid.ResistanceLabels[3].Align, TA_CENTER);
    // "0", then each reactance above and below.
    ASSERT_EQ(grid.ReactanceLabels.size(), 23u);
    // The "0" shifts the pairs by one: the labels of the fifth reactance are at 1 + 2 x 4 = 9 and
    // 10.
    EXPECT_EQ(grid.ReactanceLabels[0].Text, "0");
    EXPECT_EQ(grid.ReactanceLabels[0].Align, TA_RIGHT);
    EXPECT_EQ(grid.ReactanceLabels[9].Text, "1i");
    EXPECT_EQ(grid.ReactanceLabels[10].Text, "-1i");
    EXPECT_EQ(grid.ReactanceLabels[9].Align, TA_CENTER);
    // The label stands one line, 13 pixels, above the outer circle: YRadius counts here, not the
    // inner radius the arcs use.
    EXPECT_EQ(grid.ReactanceLabels[9].Anchor.Y, cy - series->YRadius - 13);
    // What the canvas got.
    const auto calls = SeriesCalls(chart, "Smith1");
    EXPECT_EQ(Named(calls, "Arc").size(), 22u);
    EXPECT_EQ(Named(calls, "Arc")[8], "Arc(" + std::to_string(ex - rx) + "," + std::to_string(cy - 2 * ry) + "," +
                                          std::to_string(ex + rx) + "," + std::to_string(cy) + "," + std::to_string(cx) + "," +
                                          std::to_string(cy - ry) + "," + std::to_string(up.To.X) + "," +
                                          std::to_string(up.To.Y) + ")");
    EXPECT_EQ(Named(calls, "EllipseWithZ").size(), 8u);  // the circle and seven resistances
    // Of the 30 labels, two near the rim would cover a neighbour drawn before them and are left out.
    EXPECT_EQ(Named(calls, "TextOut3D").size(), 28u);
}

TEST_F(SmithTest, ReactanceLabelAlignment)
{
    const TPoint centre{200, 150};
    // Above the centre the anchor rises by a whole line (80 - 13 = 67), below it stays on the
    // pixel. On the horizontal the shifts are halves in whole numbers: 13 / 2 = 6 gives 150 - 6 =
    // 144, and 8 / 2 = 4 goes outwards, to 304 or 96.
    const struct {
        TPoint Pixel;
        int Align;
        TPoint Anchor;
    } cases[] = {
        {{300, 150}, TA_LEFT, {304, 144}},    // 0 degrees: half a line up, half a "0" right
        {{270, 80}, TA_LEFT, {270, 67}},      // 45
        {{200, 50}, TA_CENTER, {200, 37}},    // 90
        {{130, 80}, TA_RIGHT, {130, 67}},     // 135
        {{100, 150}, TA_RIGHT, {96, 144}},    // 180
        {{130, 220}, TA_RIGHT, {130, 220}},   // 225
        {{200, 250}, TA_CENTER, {200, 250}},  // 270
        {{270, 220}, TA_LEFT, {270, 220}},    // 315
    };
    for (const auto& c : cases) {
        const TSmithLabel label = PlaceReactanceLabel(c.Pixel, centre, 13, 8);
        EXPECT_EQ(label.Align, c.Align) << Pt(c.Pixel);
        EXPECT_EQ(Pt(label.Anchor), Pt(c.Anchor)) << Pt(c.Pixel);
    }
}

TEST_F(SmithTest, NullPointsSkipOrContinueTheLine)
{
    // Four points, the second null. tnDontPaint joins its neighbours (one move, two lines), tnSkip
    // leaves a gap and starts again after it (two moves, one line), tnIgnore draws through it as
    // if it were not null (one move, three lines).
    const struct {
        TTreatNullsStyle Nulls;
        int Moves, Lines;
    } cases[] = {{tnDontPaint, 1, 2}, {tnSkip, 2, 1}, {tnIgnore, 1, 3}};
    for (const auto& c : cases) {
        TTestChart local;
        local.SetAxisVisible(false);
        auto* series = seriestest::AddSeriesTo<TSmithSeries>(local);
        series->SetName("S");
        series->Pointer().SetVisible(false);
        series->SetTreatNulls(c.Nulls);
        series->AddRX(0.2, 0.5);
        series->AddRX(1, 1);
        series->AddRX(0.5, -1);
        series->SetNull(1);
        series->AddRX(2, 0.3);
        local.Draw();
        const auto calls = SeriesCalls(local, "S");
        // The circle is an ellipse: every move and line here is the points'.
        EXPECT_EQ(Named(calls, "MoveTo").size(), static_cast<std::size_t>(c.Moves)) << c.Nulls;
        EXPECT_EQ(Named(calls, "LineTo").size(), static_cast<std::size_t>(c.Lines)) << c.Nulls;
        // In each style the line must end at the last point, so a right count with a wrong target
        // still fails.
        const TPoint last = series->ImpedanceToScreen(2, 0.3);
        EXPECT_EQ(Named(calls, "LineTo").back(), "LineTo(" + std::to_string(last.X) + "," + std::to_string(last.Y) + ")");
    }
}

TEST_F(SmithTest, LabelAndPenSettingsLiveInTheAxes)
{
    // A series without a chart has no axes to hold the settings: the getters fall back to the
    // marks' font and the series' own pen, and a write is dropped.
    TSmithSeries loose;
    EXPECT_TRUE(loose.CLabels());
    EXPECT_TRUE(loose.RLabels());
    EXPECT_EQ(loose.CLabelsFont(), loose.Marks().Font());
    EXPECT_EQ(loose.RLabelsFont(), loose.Marks().Font());
    EXPECT_EQ(loose.CCirclePen(), &loose.Pen());
    loose.SetCLabels(false);
    EXPECT_TRUE(loose.CLabels());

    TSmithSeries* series = Add();
    // C settings belong to the left axis, R settings to the bottom one. The fonts and pens written
    // are locals that die when Write returns, so what Read finds must be the axis's own copy.
    const struct {
        const char* Case;
        std::function<void()> Write;
        std::function<bool()> Read;
    } cases[] = {
        {"C labels", [&] { series->SetCLabels(false); }, [&] { return !chart.LeftAxis()->Labels().Visible() && !series->CLabels(); }},
        {"R labels", [&] { series->SetRLabels(false); }, [&] { return !chart.BottomAxis()->Labels().Visible() && !series->RLabels(); }},
        {"C font", [&] { TDuvFont f; f.SetSize(21); series->SetCLabelsFont(&f); },
         [&] { return chart.LeftAxis()->Labels().Font()->Size() == 21 && series->CLabelsFont() == chart.LeftAxis()->Labels().Font(); }},
        {"R font", [&] { TDuvFont f; f.SetSize(19); series->SetRLabelsFont(&f); },
         [&] { return chart.BottomAxis()->Labels().Font()->Size() == 19; }},
        {"C pen", [&] { TDuvPen p; p.SetColor(clRed); series->SetCCirclePen(&p); },
         [&] { return chart.LeftAxis()->Grid()->Color() == clRed && series->CCirclePen() == chart.LeftAxis()->Grid(); }},
        {"R pen", [&] { TDuvPen p; p.SetWidth(3); series->SetRCirclePen(&p); },
         [&] { return chart.BottomAxis()->Grid()->Width() == 3 && series->RCirclePen() == chart.BottomAxis()->Grid(); }},
    };
    for (const auto& c : cases) {
        c.Write();
        EXPECT_TRUE(c.Read()) << c.Case;
    }
}

TEST_F(SmithTest, NoGridWithAxesInFront)
{
    TSmithSeries* series = Add();
    series->AddRX(1, 1);
    // With the axes in front the series must neither draw its arcs nor leave any in Grid().
    chart.SetAxisBehind(false);
    chart.Draw();
    EXPECT_TRUE(Named(SeriesCalls(chart, "Smith1"), "Arc").empty());
    EXPECT_TRUE(series->Grid().Arcs.empty());
}

TEST_F(SmithTest, OnlyTheFirstSeriesTakesLabelRoom)
{
    // Returns the last series' circle by value, as the chart dies with the call. Before that it
    // checks that all series on the chart share the same top.
    auto circleOf = [](int series, bool labels) {
        TTestChart local;
        std::vector<TSmithSeries*> all;
        for (int i = 0; i < series; ++i) {
            auto* s = seriestest::AddSeriesTo<TSmithSeries>(local);
            // The setting is held by the axis, so it can be written only once the series is on the
            // chart.
            s->SetCLabels(labels);
            s->AddRX(1, i);
            all.push_back(s);
        }
        local.Draw();
        for (TSmithSeries* s : all) EXPECT_EQ(s->CircleRect.Top, all.front()->CircleRect.Top);
        return all.back()->CircleRect;
    };
    const TRect without = circleOf(1, false), one = circleOf(1, true), two = circleOf(2, true);
    // The labels take 15 pixels at the top. A second series must not take them again, or its
    // circle would no longer cover the first one's.
    EXPECT_EQ(one.Top - without.Top, 15);
    EXPECT_EQ(two.Top, one.Top);
    EXPECT_EQ(two.Bottom, one.Bottom);
}

TEST_F(SmithTest, PointAtScreenFindsPointers)
{
    TSmithSeries* series = Add();
    series->AddRX(1, 0);
    series->AddRX(0, 1);
    chart.Draw();
    const TPoint p = series->ImpedanceToScreen(0, 1);
    // A hit needs no exact pixel: 2 across and 3 up is still inside the pointer. A miss gives -1.
    EXPECT_EQ(series->PointAtScreen(p.X + 2, p.Y - 3), 1);
    EXPECT_EQ(series->PointAtScreen(series->CircleXCenter, series->CircleYCenter), 0);
    EXPECT_EQ(series->PointAtScreen(3, 3), -1);
    // A hidden pointer cannot be hit, even where the point stands.
    series->Pointer().SetVisible(false);
    EXPECT_EQ(series->PointAtScreen(p.X + 2, p.Y - 3), -1);
}

TEST_F(SmithTest, SamplesAndGallery)
{
    TSmithSeries* series = Add();
    series->FillSampleValues(10);
    ASSERT_EQ(series->PointCount(), 10);
    // The sample resistances rise by 6.5 / 10 a point, so point 2 has 1.3.
    EXPECT_EQ(series->GetXValue(2), 2 * 6.5 / 10);
    EXPECT_EQ(series->ResistanceValues()->Name(), DuvMsgValuesResistance);
    EXPECT_EQ(series->ReactanceValues()->Name(), DuvMsgValuesReactance);
    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TSmithSeries::StaticClass(), 0);
    ASSERT_NE(type, nullptr);
    // The entry holds pointers to the message variables, so this compares addresses and not texts.
    EXPECT_EQ(type->Description, &DuvMsgGallerySmith);
    EXPECT_EQ(type->GalleryPage, &DuvMsgGalleryExtended);
    EXPECT_EQ(type->NumGallerySeries, 2);
}

}  // namespace
