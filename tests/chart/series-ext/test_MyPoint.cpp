// Line points with their drop lines to both axes, and bars joined by a line: forwards, backwards,
// from the centres of the pointed shapes, over null points, and the gallery look.
#include <gtest/gtest.h>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/MyPoint.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"

using seriestest::TTestChart;
using specialtest::Call;

namespace {

// MoveTo and LineTo of the series drawn in the pen colour, as "MoveTo(x,y)" and "LineTo(x,y)".
std::vector<std::string> LinesIn(TTestChart& chart, const std::string& name, TColor pen)
{
    std::vector<std::string> lines;
    // Calls keep their drawing order, so a test can compare the whole sequence. The pen colour is
    // the only thing that tells these lines from the series' other strokes, so the pen under test
    // needs a colour that nothing else in the series draws lines with.
    for (const TRecordedCall& call : roundtest::SeriesCalls(chart, name))
        if ((call.Name == "MoveTo" || call.Name == "LineTo") && call.PenColor == pen) lines.push_back(call.Text());
    return lines;
}

// Holds one chart with one series. The chart is passed as the series' owner, so the fixture keeps
// a plain pointer and never deletes it.
class LinePointTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        series = new TMyPointSeries(&chart);
        series->SetName("Points");
        series->SetParentChart(&chart);
        // Fixed ranges put the point (4, 6) inside the plot, clear of both axes, so both of its
        // drop lines have a length.
        chart.BottomAxis()->SetMinMax(0, 10);
        chart.LeftAxis()->SetMinMax(0, 10);
    }
    TTestChart chart;
    TMyPointSeries* series = nullptr;
};

TEST_F(LinePointTest, DefaultsAreARedPenAndFlatDiamonds)
{
    // Colours hold red in the lowest byte, so 0x0000FF is pure red.
    EXPECT_EQ(series->LinesPen()->Color(), 0x0000FF);
    EXPECT_EQ(series->Pointer().Style(), psDiamond);
    EXPECT_FALSE(series->Pointer().Draw3D());
    EXPECT_EQ(series->GetEditorClassName(), "TLinePointEditor");
}

TEST_F(LinePointTest, DropLinesRunFromTheVerticalAxisThroughThePointToTheHorizontalAxis)
{
    series->AddPointXY(4, 6);
    series->LinesPen()->SetColor(0x00AA00);
    chart.Draw();
    // Read after Draw, so that the expected pixels come from the same layout as the recorded
    // calls.
    const int x = series->GetPointScreenX(0), y = series->GetPointScreenY(0);
    const int left = chart.LeftAxis()->AxisPos, bottom = chart.BottomAxis()->AxisPos;
    // One unbroken stroke: a single MoveTo on the left axis, a corner at the point, then down to
    // the bottom axis. Comparing whole vectors also rules out any extra line in this colour.
    EXPECT_EQ(LinesIn(chart, "Points", 0x00AA00),
              (std::vector<std::string>{Call("MoveTo", {left, y}), Call("LineTo", {x, y}), Call("LineTo", {x, bottom})}));
    // Then the pointer: its diamond after the lines.
    const std::vector<std::string> texts = roundtest::Texts(roundtest::SeriesCalls(chart, "Points"));
    // Searching onwards from the last drop line is what checks the order: a polygon drawn before
    // the lines would not be found.
    const auto lastLine = std::find(texts.begin(), texts.end(), Call("LineTo", {x, bottom}));
    ASSERT_NE(lastLine, texts.end());
    EXPECT_NE(std::find_if(lastLine, texts.end(), [](const std::string& t) { return t.rfind("Polygon(", 0) == 0; }),
              texts.end());
}

TEST_F(LinePointTest, In3DTheLinesLieAtTheFrontDepth)
{
    series->AddPointXY(4, 6);
    chart.SetView3D(true);
    chart.Draw();
    TCanvas3D& canvas = chart.Canvas();
    const int x = series->GetPointScreenX(0), y = series->GetPointScreenY(0);
    TPoint start, corner;
    // In 3D the recorded calls hold projected pixels, so the flat positions are projected at
    // StartZ before they are compared.
    canvas.Project(chart.LeftAxis()->AxisPos, y, series->StartZ, start);
    canvas.Project(x, y, series->StartZ, corner);
    const std::vector<std::string> lines = LinesIn(chart, "Points", 0x0000FF);
    // Stops the test here if lines are missing, since the checks below index into the vector.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], Call("MoveTo", {start.X, start.Y}));
    EXPECT_EQ(lines[1], Call("LineTo", {corner.X, corner.Y}));
}

class BarJoinTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        series = new TBarJoinSeries(&chart);
        series->SetName("Bars");
        series->SetParentChart(&chart);
        // Sets the joins apart by colour, as Joins() finds them by this pen alone.
        series->JoinPen()->SetColor(0x00AA00);
        chart.LeftAxis()->SetMinMax(0, 10);
    }
    // Gives the bar's bounds for the current style, axis direction and layout, so call it after
    // the Draw being checked.
    TRect Bar(int i)
    {
        TRect r;
        series->CalcBarBounds(i, r);
        return r;
    }
    std::vector<std::string> Joins() { return LinesIn(chart, "Bars", 0x00AA00); }
    TTestChart chart;
    TBarJoinSeries* series = nullptr;
};

TEST_F(BarJoinTest, LinesJoinEdgesOrCentresByShapeAndDirection)
{
    for (double v : {3.0, 7.0, 5.0}) series->AddBar(v);
    const struct {
        const char* What;
        TBarStyle Style;
        bool Inverted;
    } cases[] = {
        {"forwards", bsRectangle, false},
        {"backwards", bsRectangle, true},
        {"pyramid", bsPyramid, false},
        {"ellipse", bsEllipse, false},
        {"arrow", bsArrow, false},
        {"cone", bsCone, false},
    };
    // One series serves all the cases, so each pass sets both the style and the direction and
    // inherits neither from the pass before.
    for (const auto& c : cases) {
        series->SetBarStyle(c.Style);
        chart.BottomAxis()->SetInverted(c.Inverted);
        chart.Draw();
        std::vector<std::string> expected;
        // Each join is a stroke of its own, so three bars give two MoveTo and LineTo pairs.
        auto join = [&](const TPoint& from, const TPoint& to) {
            expected.push_back(Call("MoveTo", {from.X, from.Y}));
            expected.push_back(Call("LineTo", {to.X, to.Y}));
        };
        const bool centres = c.Style != bsRectangle;
        // With i = 1 the first pair runs from bar 1 to bar 2, then i = 0 gives bar 0 to bar 1.
        // Only the order of the pairs turns round: each still starts at the lower index.
        if (c.Inverted) {
            // Drawn from the last bar to the first.
            for (int i = 1; i >= 0; --i) join({Bar(i).Right, Bar(i).Top}, {Bar(i + 1).Left, Bar(i + 1).Top});
        } else {
            // Starts at 1 because a join needs a bar before it: 0 to 1, then 1 to 2. Centres use
            // whole-number division, so edges at 10 and 21 give 15.
            for (int i = 1; i <= 2; ++i) {
                const TRect p = Bar(i - 1), r = Bar(i);
                if (centres)
                    join({(p.Left + p.Right) / 2, p.Top}, {(r.Left + r.Right) / 2, r.Top});
                else
                    join({p.Right, p.Top}, {r.Left, r.Top});
            }
        }
        // Relies on the recording holding the latest Draw only, not those of earlier cases.
        EXPECT_EQ(Joins(), expected) << c.What;
    }
}

TEST_F(BarJoinTest, OneBarHasNoLineAndNullBarsAreSkipped)
{
    series->AddBar(4);
    chart.Draw();
    EXPECT_TRUE(Joins().empty());
    // The null point takes index 1, so the next bar is index 2 and a single line spans the gap
    // from bar 0 to bar 2.
    series->AddNullPoint();
    series->AddBar(6);
    chart.Draw();
    EXPECT_EQ(Joins(), (std::vector<std::string>{Call("MoveTo", {Bar(0).Right, Bar(0).Top}),
                                                 Call("LineTo", {Bar(2).Left, Bar(2).Top})}));
}

TEST_F(BarJoinTest, GalleryLookHasABlueJoinOfWidthTwo)
{
    series->SetGalleryLook();
    // Blue is the highest byte of a colour.
    EXPECT_EQ(series->JoinPen()->Color(), 0xFF0000);
    EXPECT_EQ(series->JoinPen()->Width(), 2);
    // SetUp adds no bars, so both points come from the gallery look, which does not use the
    // default sample count of three.
    EXPECT_EQ(series->PointCount(), 2);
    EXPECT_EQ(series->DefaultSampleCount(), 3);
    EXPECT_EQ(series->GetEditorClassName(), "TBarJoinEditor");
}

}  // namespace
