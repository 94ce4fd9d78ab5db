// Kagi lines: the column rule over tables of prices, the symbols where the thickness changes,
// the pens and symbols as drawn, the extent and the legend.
#include <gtest/gtest.h>

#include <limits>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvKagiSeries.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"

using seriestest::TTestChart;
using specialtest::Call;

// Readable failures; found beside the types.
static std::ostream& operator<<(std::ostream& out, const TKagiLine& l)
{
    // The braces in the tables below list a line as column, from, to, thick, step, so {1, 20, 20,
    // true, true} prints as "step 1 20..20 thick".
    return out << (l.Step ? "step " : "line ") << l.Column << " " << l.From << ".." << l.To << (l.Thick ? " thick" : " thin");
}

static std::ostream& operator<<(std::ostream& out, const TKagiSymbol& s)
{
    // A symbol's braces run column, value, buy: {3, 18, false} prints as "sell 3 at 18".
    return out << (s.Buy ? "buy " : "sell ") << s.Column << " at " << s.Value;
}

namespace {

// One row of the table: the prices and the reversal rule go in, the lines, symbols and number of
// columns are expected out. Reversal is a price difference when Absolute is true, otherwise a
// fraction of the current level.
struct TKagiCase {
    const char* What;
    std::vector<double> Prices;
    double Reversal;
    bool Absolute;
    std::vector<TKagiLine> Lines;
    std::vector<TKagiSymbol> Symbols;
    int Count;
};

TEST(KagiLines, FromPrices)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Traced for {10, 20, 15} with an absolute reversal of 2: the rise to 20 is column 0, the fall
    // of 5 exceeds 2, so a step at 20 leads into column 1 and a line goes down to 15. It stays
    // thick because 15 is still above 10. The first turn leaves its line whole; from the second
    // turn on, the line is split at the level E, even when that piece has no length.
    const TKagiCase cases[] = {
        {"a fall that stays above the reference keeps the thick pen", {10, 20, 15}, 2, true,
         {{0, 10, 20, true, false}, {1, 20, 20, true, true}, {1, 20, 15, true, false}}, {}, 2},
        {"at level 100 a reversal needs more than 3", {90, 100, 97}, 0.03, false,
         {{0, 90, 100, true, false}}, {}, 1},
        {"a move of just over 3 reverses", {90, 100, 96.9}, 0.03, false,
         {{0, 90, 100, true, false}, {1, 100, 100, true, true}, {1, 100, 96.9, true, false}}, {}, 2},
        {"a price equal to the current level neither reverses nor extends", {10, 20, 20, 20}, 2, true,
         {{0, 10, 20, true, false}}, {}, 1},
        {"a further rise extends the column", {10, 20, 25}, 2, true,
         {{0, 10, 20, true, false}, {0, 20, 25, true, false}}, {}, 1},
        {"one distinct price gives no column", {7, 7, 7}, 1, true, {}, {}, 0},
        {"one price gives no column", {7}, 1, true, {}, {}, 0},
        // Each turn sets the level E to its price, so a later turn through it changes the pen at
        // once: a zero-length line to E, the symbol, then the rest in the other pen.
        {"a fall through the turning level sells", {10, 20, 15, 18, 12}, 2, true,
         {{0, 10, 20, true, false},
          {1, 20, 20, true, true},
          {1, 20, 15, true, false},
          {2, 15, 15, true, true},
          {2, 15, 15, true, false},
          {2, 15, 18, true, false},
          {3, 18, 18, true, true},
          {3, 18, 18, true, false},
          {3, 18, 12, false, false}},
         {{3, 18, false}},
         4},
        {"a rise through the turning level buys", {20, 10, 14, 11, 16}, 2, true,
         {{0, 20, 10, false, false},
          {1, 10, 10, false, true},
          {1, 10, 14, false, false},
          {2, 14, 14, false, true},
          {2, 14, 14, false, false},
          {2, 14, 11, false, false},
          {3, 11, 11, false, true},
          {3, 11, 11, false, false},
          {3, 11, 16, true, false}},
         {{3, 11, true}},
         4},
        {"after an extension the turn is measured against the older level", {10, 20, 15, 13, 16, 22}, 2, true,
         {{0, 10, 20, true, false},
          {1, 20, 20, true, true},
          {1, 20, 15, true, false},
          {1, 15, 13, true, false},
          {2, 13, 13, true, true},
          {2, 13, 15, true, false},
          {2, 15, 16, true, false},
          {2, 16, 22, true, false}},
         {},
         3},
        {"prices that are not numbers end cleanly", {10, nan, 12, nan}, nan, false,
         {{0, 10, nan, false, false}}, {}, 1},
    };
    for (const TKagiCase& c : cases) {
        const TKagiLines lines =
            ComputeKagiLines(c.Prices.data(), static_cast<int>(c.Prices.size()), c.Reversal, c.Absolute);
        // Count is the number of columns, not of lines: an extension adds a line to the same
        // column, and prices that never move give 0.
        EXPECT_EQ(lines.Count, c.Count) << c.What;
        EXPECT_EQ(lines.Symbols, c.Symbols) << c.What;
        // The case is recognised by the first letter of its name, so any other case named with a
        // leading p would also have only its number of lines checked.
        if (c.What[0] == 'p') {  // NaN never compares equal: the shape is what counts there
            EXPECT_EQ(lines.Lines.size(), c.Lines.size()) << c.What;
            continue;
        }
        // Lines are compared in drawing order and with exact doubles, which works because their
        // ends are input prices and not computed values.
        EXPECT_EQ(lines.Lines, c.Lines) << c.What;
    }
}

// A series on a recording chart with the reversal rule of the table's absolute cases, so the lines
// expected there for the same prices hold for the drawing too.
class KagiTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        series = new TKagiSeries(&chart);
        // The drawing tests pick out this series' recorded calls by this name.
        series->SetName("Kagi");
        series->SetParentChart(&chart);
        series->SetAbsoluteReversal(true);
        series->SetReversalAmount(2);
        // Fixed axis ranges keep the scale independent of the prices; they leave room for columns
        // 0 to 4 and for prices up to 30.
        chart.BottomAxis()->SetMinMax(-1, 5);
        chart.LeftAxis()->SetMinMax(0, 30);
    }
    void Prices(const std::vector<double>& prices)
    {
        series->ClearPoints();
        for (double p : prices) series->AddPointY(p);
    }
    // X takes a column number, not a point index. The drawing test asks for positions after
    // chart.Draw(), so they belong to the layout that was drawn.
    int X(double v) { return chart.BottomAxis()->CalcPosValue(v); }
    int Y(double v) { return chart.LeftAxis()->CalcPosValue(v); }
    TTestChart chart;
    TKagiSeries* series = nullptr;
};

TEST_F(KagiTest, DefaultsAndExtent)
{
    // The defaults need a series of their own, since the fixture has already changed the reversal
    // settings of its one.
    TKagiSeries fresh(nullptr);
    EXPECT_FALSE(fresh.AbsoluteReversal());
    EXPECT_DOUBLE_EQ(fresh.ReversalAmount(), 0.03);
    EXPECT_EQ(fresh.UpSwing()->Color(), 0x8000);
    EXPECT_EQ(fresh.UpSwing()->Width(), 3);
    EXPECT_EQ(fresh.DownSwing()->Color(), 0xFF);
    EXPECT_EQ(fresh.DownSwing()->Width(), 1);
    EXPECT_EQ(fresh.BuySymbol()->Style(), psTriangle);
    EXPECT_EQ(fresh.BuySymbol()->GetColor(), 0x8000);
    EXPECT_EQ(fresh.SellSymbol()->Style(), psDownTriangle);
    EXPECT_EQ(fresh.SellSymbol()->GetColor(), 0xFF);
    Prices({10, 20, 15, 18, 12});
    // The extent ends at the last column, not the last point: five prices make four columns, 0 to
    // 3.
    EXPECT_EQ(series->MaxXValue(), 3);
    // A new reversal amount is seen by the next question.
    series->SetReversalAmount(100);
    // No move here exceeds 100, so everything stays in column 0.
    EXPECT_EQ(series->MaxXValue(), 0);
    series->SetReversalAmount(2);
    series->AddPointY(30);
    // The rise from 12 to 30 is more than 2 and opens column 4, so an added point is taken into
    // account as well.
    EXPECT_EQ(series->MaxXValue(), 4);
}

TEST_F(KagiTest, LegendItemsInThePenColours)
{
    series->UpSwing()->SetColor(0x123456);
    series->DownSwing()->SetColor(0x654321);
    // This test adds no prices: the two points counted are the legend's entries, one for each pen.
    EXPECT_EQ(series->GetPointCount(), 2);
    std::string up, down;
    series->GetLegendText(0, ltsPlain, up);
    series->GetLegendText(1, ltsPlain, down);
    EXPECT_EQ(up, "Up");
    EXPECT_EQ(down, "Down");
    EXPECT_EQ(series->GetLegendItemColor(0), 0x123456);
    EXPECT_EQ(series->GetLegendItemColor(1), 0x654321);
}

TEST_F(KagiTest, DrawsTheLinesInTheirPensAndTheSymbolsWhereTheyAreVisible)
{
    Prices({10, 20, 15, 18, 12});
    chart.Draw();
    std::vector<std::string> lines;
    std::vector<int> widths;
    int polygons = 0;
    for (const TRecordedCall& call : roundtest::SeriesCalls(chart, "Kagi")) {
        if (call.Name == "LineTo") lines.push_back(call.Text());
        if (call.Name == "Polygon") ++polygons;
    }
    // Each call ends where one of the nine lines of the table's selling case ends, in the same
    // order. A step runs across to the next column at an unchanged price, and the zero-length line
    // after it repeats that point.
    const std::vector<std::string> expected = {
        Call("LineTo", {X(0), Y(20)}), Call("LineTo", {X(1), Y(20)}), Call("LineTo", {X(1), Y(15)}),
        Call("LineTo", {X(2), Y(15)}), Call("LineTo", {X(2), Y(15)}), Call("LineTo", {X(2), Y(18)}),
        Call("LineTo", {X(3), Y(18)}), Call("LineTo", {X(3), Y(18)}), Call("LineTo", {X(3), Y(12)})};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(polygons, 1);  // the sell symbol's triangle
    series->SellSymbol()->SetVisible(false);
    chart.Draw();
    polygons = 0;
    // The symbol is still computed for these prices; hiding it only removes its polygon from the
    // new drawing.
    for (const TRecordedCall& call : roundtest::SeriesCalls(chart, "Kagi"))
        if (call.Name == "Polygon") ++polygons;
    EXPECT_EQ(polygons, 0);
}

TEST_F(KagiTest, ThinAndThickPens)
{
    Prices({10, 20, 15, 18, 12});
    series->UpSwing()->SetColor(0x00AA00);
    series->DownSwing()->SetColor(0x0000AA);
    chart.Draw();
    std::vector<TColor> pens;
    for (const TRecordedCall& call : roundtest::SeriesCalls(chart, "Kagi"))
        if (call.Name == "LineTo") pens.push_back(call.PenColor);
    // Eight lines use the up pen, including the zero-length one at 18. Only the last, from 18 down
    // to 12, falls below the turning level and takes the down pen.
    EXPECT_EQ(pens, (std::vector<TColor>{0x00AA00, 0x00AA00, 0x00AA00, 0x00AA00, 0x00AA00, 0x00AA00, 0x00AA00,
                                         0x00AA00, 0x0000AA}));
}

}  // namespace
