// High-low series: the band's fills and lines, a null point breaking the band, the vertical
// lines, transparency, hit tests, sources, ranges, the gallery and chart files.
#include <gtest/gtest.h>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvHighLowLine.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/Series.h"
#include "chart/series/support_SeriesTest.h"

using seriestest::TTestChart;

namespace {

// Draws high-low series on a test chart that records its canvas calls, then checks the calls, hit
// tests, margins and ranges. The fixtures, one for each series class, fix the axes at 0 to 10 and
// 0 to 4, so added points do not shift the scale and the expected pixels can be computed with the
// same axes. Tests that look at drawing or hits call Draw first, and the recorded calls are picked
// out by the series name set in SetUp.
class HighLowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        chart.LeftAxis()->SetMinMax(0, 10);
        chart.BottomAxis()->SetMinMax(0, 4);
        series = new THighLowSeries(&chart);
        series->SetName("Band");
        series->SetParentChart(&chart);
    }
    std::vector<std::string> Calls()
    {
        chart.Draw();
        return roundtest::Texts(roundtest::SeriesCalls(chart, "Band"));
    }
    TTestChart chart;
    THighLowSeries* series = nullptr;
};

// Lines drawn with MoveTo/LineTo pairs, as "x0,y0-x1,y1 colour".
std::vector<std::string> LinesOf(const std::vector<TRecordedCall>& calls)
{
    std::vector<std::string> lines;
    // Only a MoveTo directly followed by a LineTo makes a line. The colour is the pen's at the
    // LineTo, written in decimal, so 0x0000FF ends the text as 255. Testing i + 1 against the size
    // also keeps an empty list from wrapping below zero.
    for (std::size_t i = 0; i + 1 < calls.size(); ++i)
        if (calls[i].Name == "MoveTo" && calls[i + 1].Name == "LineTo")
            lines.push_back(calls[i].Args + "-" + calls[i + 1].Args + " " + std::to_string(calls[i + 1].PenColor));
    return lines;
}

TEST_F(HighLowTest, FillsLinesAndVerticalsInTheirColours)
{
    series->HighBrush()->SetStyle(bsSolid);
    series->LowBrush()->SetStyle(bsSolid);
    series->HighPen()->SetColor(0x111111);
    series->LowPen()->SetColor(0x222222);
    const TColor c0 = 0x0000FF, c1 = 0x00FF00, c2 = 0xFF0000;
    series->AddHighLowPoint(0, 5, 3, "", c0);
    series->AddHighLowPoint(1, 4, 4, "", c1);  // high equal to low
    series->AddHighLowPoint(2, 6, 2, "", c2);
    chart.Draw();
    const std::vector<TRecordedCall> calls = roundtest::SeriesCalls(chart, "Band");
    std::vector<const TRecordedCall*> fills;
    for (const TRecordedCall& c : calls)
        if (c.Name == "Polygon") fills.push_back(&c);
    // Three points make two pieces, one between each pair of neighbours.
    ASSERT_EQ(fills.size(), 2u);
    // Each piece takes the colour of the point it starts from; a tie is not "high above low".
    EXPECT_EQ(fills[0]->BrushColor, c0);
    EXPECT_EQ(fills[1]->BrushColor, c1);
    EXPECT_FALSE(fills[0]->PenVisible);

    const int x0 = series->GetPointScreenX(0), x1 = series->GetPointScreenX(1), x2 = series->GetPointScreenX(2);
    auto Y = [&](double v) { return chart.LeftAxis()->CalcPosValue(v); };
    auto line = [](int a, int b, int c, int d, TColor colour) {
        return std::to_string(a) + "," + std::to_string(b) + "-" + std::to_string(c) + "," + std::to_string(d) + " " +
               std::to_string(colour);
    };
    // The order matters too: from each point the high line and the low line to the next one, then
    // the point's own vertical. The last point has only its vertical. The tie at point 1 still
    // gives a vertical, of zero length and in that point's colour.
    const std::vector<std::string> expected{
        line(x0, Y(5), x1, Y(4), 0x111111), line(x0, Y(3), x1, Y(4), 0x222222), line(x0, Y(5), x0, Y(3), c0),
        line(x1, Y(4), x2, Y(6), 0x111111), line(x1, Y(4), x2, Y(2), 0x222222), line(x1, Y(4), x1, Y(4), c1),
        line(x2, Y(6), x2, Y(2), c2)};
    EXPECT_EQ(LinesOf(calls), expected);
}

TEST_F(HighLowTest, NullPointBreaksTheBandOnBothSides)
{
    series->HighBrush()->SetStyle(bsSolid);
    // Five points at x 0 to 3.6 with highs of 6 and 7 in turn over a low of 2. Only point 2 is
    // null, which removes the pieces 1-2 and 2-3.
    for (int i = 0; i < 5; ++i) series->AddHighLowPoint(i * 0.9, 6 + (i % 2), 2, "", i == 2 ? clNone : 0x0000FF);
    chart.Draw();
    const std::vector<TRecordedCall> calls = roundtest::SeriesCalls(chart, "Band");
    std::vector<std::string> fills;
    for (const TRecordedCall& c : calls)
        if (c.Name == "Polygon") fills.push_back(c.Args);
    EXPECT_EQ(fills.size(), 2u);  // 0-1 and 3-4
    std::vector<int> verticalsAt;
    for (std::size_t i = 0; i + 1 < calls.size(); ++i)
        if (calls[i].Name == "MoveTo" && calls[i + 1].Name == "LineTo") {
            const std::string from = calls[i].Args, to = calls[i + 1].Args;
            // stoi stops at the comma, so "120,45" gives the x 120. Equal x at both ends marks a
            // vertical, as neighbouring points lie apart and their high and low lines never have
            // that.
            const int xa = std::stoi(from), xb = std::stoi(to);
            if (xa == xb && from != to) verticalsAt.push_back(xa);
        }
    std::vector<int> expected;
    for (int i : {0, 1, 3, 4}) expected.push_back(series->GetPointScreenX(i));
    EXPECT_EQ(verticalsAt, expected);
    EXPECT_EQ(LinesOf(calls).size(), 4u + 2u * 2u);  // four verticals, high and low lines of two pieces
}

TEST_F(HighLowTest, TransparentFillBlends)
{
    series->HighBrush()->SetStyle(bsSolid);
    series->SetTransparency(40);
    series->AddHighLowPoint(0, 5, 3);
    series->AddHighLowPoint(1, 6, 2);
    chart.Draw();
    // Counted so that the checks in the loop cannot pass merely because no polygon was drawn.
    int fills = 0;
    for (const TRecordedCall& c : roundtest::SeriesCalls(chart, "Band")) {
        if (c.Name == "Polygon") {
            ++fills;
            EXPECT_EQ(c.Transparency, 40);
        }
        // The transparency belongs to the fill alone; the lines on top stay opaque.
        if (c.Name == "LineTo") {
            EXPECT_EQ(c.Transparency, 0);
        }
    }
    EXPECT_EQ(fills, 1);
}

TEST_F(HighLowTest, HitTestByTheQuadrilateralOfNeighbours)
{
    series->AddHighLowPoint(0, 8, 2);
    series->AddHighLowPoint(2, 8, 2);
    series->AddHighLowPoint(4, 6, 4);
    chart.Draw();
    auto Y = [&](double v) { return chart.LeftAxis()->CalcPosValue(v); };
    auto X = [&](double v) { return chart.BottomAxis()->CalcPosValue(v); };
    // A hit reports the right-hand point of the piece: between points 0 and 1 it is 1, between 1
    // and 2 it is 2.
    EXPECT_EQ(series->PointAtScreen(X(1), Y(5)), 1);
    EXPECT_EQ(series->PointAtScreen(X(3), Y(5)), 2);
    // At x 3.9 the high edge, falling from 8 to 6, has come down to 6.1, so 7.5 is outside. A
    // plain rectangle from 2 to 8 would have taken it as a hit.
    EXPECT_EQ(series->PointAtScreen(X(3.9), Y(7.5)), -1);  // above the narrowing band
    EXPECT_EQ(series->PointAtScreen(X(1), Y(9)), -1);
}

TEST_F(HighLowTest, SourcesAndRange)
{
    auto* other = new THighLowSeries(&chart);
    auto* line = new TLineSeries(&chart);
    // The source is judged by its class: another high-low series will do, a line series will not.
    EXPECT_TRUE(series->AcceptsSourceSeries(other));
    EXPECT_FALSE(series->AcceptsSourceSeries(line));
    // Here "low" lies above "high". Both extremes sit in the low values, 9 and 1, while the highs
    // alone would give 7 and 3, so the range must look at both lists.
    series->AddHighLowPoint(0, 5, 9);
    series->AddHighLowPoint(1, 3, 1);
    series->AddHighLowPoint(2, 7, 4);
    EXPECT_DOUBLE_EQ(series->MaxYValue(), 9);
    EXPECT_DOUBLE_EQ(series->MinYValue(), 1);
}

TEST_F(HighLowTest, GalleryStyles)
{
    std::vector<std::string> captions;
    series->ListSubGalleryStyles([&](const std::string& c) { captions.push_back(c); });
    // Needed before end() - 4, which would point ahead of the first element in a shorter list.
    // Only the last four captions are compared, so others may come before them.
    ASSERT_GE(captions.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(captions.end() - 4, captions.end()),
              (std::vector<std::string>{"Filled", "No Lines", "No High", "No Low"}));
    // The styles are applied one after another to the same series, and each check looks only at
    // the property its own style changes.
    series->ApplySubGalleryStyle(1);
    EXPECT_EQ(series->HighBrush()->Style(), bsSolid);
    series->ApplySubGalleryStyle(2);
    EXPECT_FALSE(series->Pen().Visible());
    series->ApplySubGalleryStyle(3);
    EXPECT_FALSE(series->HighPen()->Visible());
    series->ApplySubGalleryStyle(4);
    EXPECT_FALSE(series->LowPen()->Visible());
}

}  // namespace

namespace {

class HighLowLineTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        chart.LeftAxis()->SetMinMax(0, 10);
        chart.BottomAxis()->SetMinMax(0, 4);
        series = new THighLowLineSeries(&chart);
        series->SetName("Sticks");
        series->SetParentChart(&chart);
    }
    // Takes an axis value to its pixel with the chart's own axis, so expected positions follow the
    // chart's size instead of being written in as numbers.
    int X(double v) { return chart.BottomAxis()->CalcPosValue(v); }
    int Y(double v) { return chart.LeftAxis()->CalcPosValue(v); }
    TTestChart chart;
    THighLowLineSeries* series = nullptr;
};

TEST_F(HighLowLineTest, LineThenPointersAtBothEndsInTheSeriesColour)
{
    // Differs from the first point's colour, so the checks can tell the line, drawn in the point's
    // colour, from the pointers, drawn in the series colour.
    series->SetSeriesColor(0x00AA00);
    series->AddHighLowPoint(2, 8, 3, "", 0x0000FF);
    series->AddHighLowPoint(3, 5, 5, "", clNone);
    chart.Draw();
    const std::vector<TRecordedCall> calls = roundtest::SeriesCalls(chart, "Sticks");
    const std::vector<std::string> texts = roundtest::Texts(calls);
    ASSERT_GE(texts.size(), 4u);
    // The stick runs from the high value 8 to the low value 3 and comes before both pointers.
    EXPECT_EQ(texts[0], "MoveTo(" + std::to_string(X(2)) + "," + std::to_string(Y(8)) + ")");
    EXPECT_EQ(texts[1], "LineTo(" + std::to_string(X(2)) + "," + std::to_string(Y(3)) + ")");
    EXPECT_EQ(calls[1].PenColor, 0x0000FF);
    // Collects the brush of each call that is left once line moves, unclipping and transforms are
    // dropped, which should be one drawing call per pointer.
    std::vector<TColor> pointerBrushes;
    for (std::size_t i = 2; i < calls.size(); ++i)
        if (calls[i].Name != "MoveTo" && calls[i].Name != "LineTo" && calls[i].Name != "Unclip" &&
            calls[i].Name.find("Transform") == std::string::npos)
            pointerBrushes.push_back(calls[i].BrushColor);
    // Two pointers, nothing for the null point.
    EXPECT_EQ(pointerBrushes, (std::vector<TColor>{0x00AA00, 0x00AA00}));
}

TEST_F(HighLowLineTest, MarginsFromPenAndInflatingPointers)
{
    series->AddHighLowPoint(2, 8, 3);
    series->Pen().SetWidth(3);
    series->HighPointer()->SetHorizSize(6);
    series->HighPointer()->SetVertSize(7);
    series->LowPointer()->SetVertSize(9);
    struct Case {
        bool Inflate;
        int Side, Top, Bottom;
    };
    // Without inflating, only the pen's width of 3 counts, and only at the sides. With it, the
    // sides take the high pointer's 6, not 6 + 3; the top takes the high pointer's 7 and the
    // bottom the low pointer's 9.
    for (const Case& c : {Case{false, 3, 0, 0}, Case{true, 6, 7, 9}}) {
        series->HighPointer()->SetInflateMargins(c.Inflate);
        series->LowPointer()->SetInflateMargins(c.Inflate);
        // Set back to zero for each case, as the calls below hand their results back through these
        // variables.
        int l = 0, r = 0, t = 0, b = 0;
        series->GetHorizMargins(l, r);
        series->GetVertMargins(t, b);
        EXPECT_EQ(l, c.Side) << c.Inflate;
        EXPECT_EQ(r, c.Side) << c.Inflate;
        EXPECT_EQ(t, c.Top) << c.Inflate;
        EXPECT_EQ(b, c.Bottom) << c.Inflate;
    }
}

TEST_F(HighLowLineTest, HiddenPointersStillHitOnTheLine)
{
    series->AddHighLowPoint(2, 8, 3);
    series->HighPointer()->SetVisible(false);
    series->LowPointer()->SetVisible(false);
    chart.Draw();
    struct Case {
        int X, Y, Expected;
    };
    // One pixel beside the line still hits and two pixels miss. At the line's own x, the value 9
    // misses because the stick ends at 8.
    const Case cases[] = {{X(2), Y(5), 0}, {X(2) + 1, Y(5), 0}, {X(2) - 2, Y(5), -1}, {X(2), Y(9), -1}};
    for (const Case& c : cases) EXPECT_EQ(series->PointAtScreen(c.X, c.Y), c.Expected) << c.X << "," << c.Y;
    // A visible pointer hits around its end.
    series->HighPointer()->SetVisible(true);
    // Three pixels beside the line is too far for a hit on it, as the cases above show, so only
    // the pointer at the high end can give this one.
    EXPECT_EQ(series->PointAtScreen(X(2) + 3, Y(8) - 2), 0);
}

}  // namespace
