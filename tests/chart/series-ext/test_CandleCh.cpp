// Candle, Darvas and volume series: the up/down rule, the recorded drawing of each look flat and
// in 3D, the drawn width, gap removal, hit tests, the legend symbol, Darvas boxes, the volume
// base line, the indicators' histogram class and the gallery.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>

#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/RuRazaziSelect.h"
#include "chart/graphics/DuvCanvas.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/StatCharIndicators.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/ClassRegistry.h"

using seriestest::TTestChart;

namespace {

// The fill colours the tests expect from a candle series whose up and down colours they have not
// set.
const TColor kUp = clWhite, kDown = clRed;

// The drawing calls of one series: those between its title group and the end of the series area.
std::vector<TRecordedCall> CandleCalls(TTestChart& chart, const std::string& name)
{
    // The group is recognised by its whole text, name in quotes included, and its opening call is
    // left out. Collecting ends at the first Unclip or PopTransform after it, so axis drawing
    // before and after stays out. A name that was not drawn gives an empty list, which is why
    // callers check the size before they index.
    std::vector<TRecordedCall> calls;
    bool inside = false;
    for (const TRecordedCall& call : chart.Recording().Calls) {
        if (call.Text() == "PushTransform(\"" + name + "\")") {
            inside = true;
            continue;
        }
        if (!inside) continue;
        if (call.Name == "Unclip" || call.Name == "PopTransform") break;
        calls.push_back(call);
    }
    return calls;
}

// Reduces calls to their texts, so that a whole drawing can be compared at once, order included;
// colours and transparency have to be checked on the calls themselves.
std::vector<std::string> CandleTexts(const std::vector<TRecordedCall>& calls)
{
    std::vector<std::string> texts;
    for (const TRecordedCall& call : calls) texts.push_back(call.Text());
    return texts;
}

// Holds a chart with fixed axes, 0 to 10 across and 0 to 100 up, so that adding candles does not
// shift the scales. X and Y ask the axes for pixels at the moment of the call. The tests therefore
// use them after Draw, and tables of cases store lambdas instead of ready numbers, so that
// expectation and drawing refer to the same layout.
class CandleTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        chart.BottomAxis()->SetMinMax(0, 10);
        chart.LeftAxis()->SetMinMax(0, 100);
    }
    template <class S = TCandleSeries>
    S* Add(const std::string& name = "Candles")
    {
        // The name is more than a label: CandleCalls finds the drawing by it, so two series on the
        // chart at once need different names.
        auto* series = new S(&chart);
        series->SetName(name);
        series->SetParentChart(&chart);
        return series;
    }
    // A candle series of fixed width 9 (wl 4, wr 5).
    TCandleSeries* Nine()
    {
        // Automatic sizing has to be off, or the width would be measured from the distance between
        // points instead. Of the 9 pixels, 9 / 2 = 4 go to the left of the centre and the
        // remaining 5 to the right.
        TCandleSeries* series = Add();
        series->SetAutoSize(false);
        series->SetCandleWidth(9);
        return series;
    }
    int X(double v) { return chart.BottomAxis()->CalcPosValue(v); }
    int Y(double v) { return chart.LeftAxis()->CalcPosValue(v); }
    std::string P(const std::string& name, std::initializer_list<int> args)
    {
        // Must match the recorder's text exactly: commas without spaces, so P("LineTo", {5,7})
        // gives "LineTo(5,7)".
        std::string text = name + "(";
        bool first = true;
        for (int a : args) {
            text += (first ? "" : ",") + std::to_string(a);
            first = false;
        }
        return text + ")";
    }
    TTestChart chart;
};

// ---------------------------------------------------------------- up, down and colour

TEST(CandleUpDownTest, TableOfOpenCloseLists)
{
    // Two cases traced: opens 1, 5, 6 with closes 2, 4, 6 give up (2 > 1), down (4 < 5), then a
    // tie at 6 that the previous close 4 turns into up. Against the previous close, closes 5, 6,
    // 4, 4 start with down because the first open is 9, then go up, down, and stay down on the
    // repeated 4; the later opens play no part.
    struct TCase {
        const char* What;
        std::vector<double> Open, Close;
        TCandleColorStyle Style;
        std::string Expected;
    } cases[] = {
        {"against the open", {1, 5, 3}, {2, 4, 3}, cssRelativeToOpen, "UDD"},
        {"open tie falls back to previous close", {1, 5, 6}, {2, 4, 6}, cssRelativeToOpen, "UDU"},
        {"first point with open = close is up", {3, 3}, {3, 2}, cssRelativeToOpen, "UD"},
        {"against the previous close", {9, 0, 0, 9}, {5, 6, 4, 4}, cssRelativeToClose, "DUDD"},
        {"a run of equal closes keeps the last change", {0, 0, 0, 0, 0}, {5, 4, 4, 4, 7}, cssRelativeToClose, "UDDDU"},
        {"first point compared with its open", {6, 0}, {5, 5}, cssRelativeToClose, "DD"},
        {"empty", {}, {}, cssRelativeToOpen, ""},
    };
    for (const TCase& c : cases) {
        // The count comes from the close list, so both lists of a case must have the same length.
        const std::vector<bool> up =
            CandleUpDown(c.Open.data(), c.Close.data(), static_cast<int>(c.Close.size()), c.Style);
        std::string text;
        for (bool u : up) text += u ? 'U' : 'D';
        EXPECT_EQ(text, c.Expected) << c.What;
    }
}

TEST_F(CandleTest, CandleColourIsTheGradientStartUnlessThePointHasItsOwnAndTheLegendAgrees)
{
    TCandleSeries* series = Add();
    series->SetUpCloseColor(0x00FF00);
    series->SetDownCloseColor(0x0000FF);
    series->AddCandle(1, 10, 30, 5, 20);
    series->AddCandle(2, 20, 30, 5, 10);
    // The last argument gives this point a colour of its own, which has to win over the up colour
    // that its rise from 10 to 20 would earn.
    series->AddCandle(3, 10, 30, 5, 20, {}, 0xABCDEF);
    series->SetColorEachPoint(true);
    const TColor expected[] = {0x00FF00, 0x0000FF, 0xABCDEF};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(series->CandleColor(i), expected[i]) << i;
        EXPECT_EQ(series->GetLegendItemColor(i), expected[i]) << i;
    }
    // Changing the rule recolours without a paint in between.
    series->SetColorStyle(cssRelativeToClose);
    // Point 1 now closes at 20, level with point 0. Under the new rule a tie keeps the last
    // change, here the rise of point 0 from 10 to 20, so point 1 turns from the down colour to the
    // up colour.
    series->CloseValues()->SetValueAt(1, 20);
    EXPECT_EQ(series->GetLegendItemColor(1), 0x00FF00);
}

// ---------------------------------------------------------------- recorded drawing

TEST_F(CandleTest, FlatCandleSticksAndBodies)
{
    // The body reaches from 4 pixels left of the centre to 5 right of it, plus one more in the
    // flat view: around x = 100 that is 96 to 106. Its vertical arguments are the open and then
    // the close. A hidden pen therefore shifts the fourth argument of a rising candle but the
    // second of a falling one, since in both the edge at 60 is the upper one.
    struct TCase {
        const char* What;
        TCandleStyle Style;
        double Open, Close;
        bool PenHidden;
        std::function<std::vector<std::string>(CandleTest&)> Expected;
    } cases[] = {
        {"rising stick: wick, then the body one pixel wider on the right", csCandleStick, 40, 60, false,
         [](CandleTest& t) {
             return std::vector<std::string>{t.P("MoveTo", {t.X(5), t.Y(80)}), t.P("LineTo", {t.X(5), t.Y(20)}),
                                             t.P("Rectangle", {t.X(5) - 4, t.Y(40), t.X(5) + 6, t.Y(60)})};
         }},
        {"open = close: a one-pixel body", csCandleStick, 50, 50, false,
         [](CandleTest& t) {
             return std::vector<std::string>{t.P("MoveTo", {t.X(5), t.Y(80)}), t.P("LineTo", {t.X(5), t.Y(20)}),
                                             t.P("Rectangle", {t.X(5) - 4, t.Y(50), t.X(5) + 6, t.Y(50) - 1})};
         }},
        {"hidden pen moves the upper edge up", csCandleStick, 40, 60, true,
         [](CandleTest& t) {
             return std::vector<std::string>{t.P("MoveTo", {t.X(5), t.Y(80)}), t.P("LineTo", {t.X(5), t.Y(20)}),
                                             t.P("Rectangle", {t.X(5) - 4, t.Y(40), t.X(5) + 6, t.Y(60) - 1})};
         }},
        {"hidden pen on a falling candle", csCandleStick, 60, 40, true,
         [](CandleTest& t) {
             return std::vector<std::string>{t.P("MoveTo", {t.X(5), t.Y(80)}), t.P("LineTo", {t.X(5), t.Y(20)}),
                                             t.P("Rectangle", {t.X(5) - 4, t.Y(60) - 1, t.X(5) + 6, t.Y(40)})};
         }},
        {"open-close: no wick", csOpenClose, 40, 60, false,
         [](CandleTest& t) {
             return std::vector<std::string>{t.P("Rectangle", {t.X(5) - 4, t.Y(40), t.X(5) + 6, t.Y(60)})};
         }},
        {"bar: high-low line, open tick to the left, close tick to the right", csCandleBar, 40, 60, false,
         [](CandleTest& t) {
             // The ticks go one pixel beyond the half widths, 4 + 1 to the left and 5 + 1 to the
             // right. The vertical line starts at the low, whereas the wick of a stick starts at
             // the high.
             return std::vector<std::string>{t.P("MoveTo", {t.X(5), t.Y(20)}),         t.P("LineTo", {t.X(5), t.Y(80)}),
                                             t.P("MoveTo", {t.X(5), t.Y(40)}),         t.P("LineTo", {t.X(5) - 5, t.Y(40)}),
                                             t.P("MoveTo", {t.X(5), t.Y(60)}),         t.P("LineTo", {t.X(5) + 6, t.Y(60)})};
         }},
    };
    for (const TCase& c : cases) {
        TCandleSeries* series = Nine();
        series->SetCandleStyle(c.Style);
        series->CandlePen()->SetVisible(!c.PenHidden);
        series->AddCandle(5, c.Open, 80, 20, c.Close);
        chart.Draw();
        EXPECT_EQ(CandleTexts(CandleCalls(chart, "Candles")), c.Expected(*this)) << c.What;
        // The next case adds a series under the same name; if this one stayed, CandleCalls would
        // find its drawing first.
        FreeComponent(series);
    }
}

TEST_F(CandleTest, BodyColoursAndPens)
{
    TCandleSeries* series = Nine();
    series->CandlePen()->SetColor(0x123456);
    series->AddCandle(4, 40, 80, 20, 60);
    series->AddCandle(6, 60, 80, 20, 40);
    chart.Draw();
    std::vector<TRecordedCall> calls = CandleCalls(chart, "Candles");
    // Three calls a candle: MoveTo and LineTo of the wick, then the Rectangle. Indices 1 and 4 are
    // therefore the wicks and 2 and 5 the bodies; the pen is read from the LineTo.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[2].BrushColor, kUp);
    EXPECT_EQ(calls[5].BrushColor, kDown);
    // The wick takes the body pen's colour while the high-low pen has the default colour.
    EXPECT_EQ(calls[1].PenColor, 0x123456);
    EXPECT_EQ(calls[2].PenColor, 0x123456);
    series->SetBorderColor(cbSameAsCandle);
    series->SetHighLowColor(cbSameAsCandle);
    chart.Draw();
    calls = CandleCalls(chart, "Candles");
    // Index 1 is the wick of the rising candle and shows the high-low setting; index 5 is the body
    // of the falling one and shows the border setting.
    EXPECT_EQ(calls[1].PenColor, kUp);
    EXPECT_EQ(calls[5].PenColor, kDown);
}

TEST_F(CandleTest, ThreeDCandles)
{
    chart.SetView3D(true);
    TCandleSeries* series = Nine();
    series->AddCandle(5, 40, 80, 20, 60);
    series->AddCandle(7, 50, 80, 20, 50);
    chart.Draw();
    const int start = series->Pointer().StartZ(), end = series->Pointer().EndZ(), middle = series->MiddleZ;
    std::vector<TRecordedCall> calls = CandleCalls(chart, "Candles");
    std::vector<std::string> texts = CandleTexts(calls);
    // Lower wick, cube, upper wick; the 3D lines come as projected moves and lines.
    const auto cube = std::find_if(calls.begin(), calls.end(), [](const TRecordedCall& c) { return c.Name == "Cube"; });
    ASSERT_NE(cube, calls.end());
    // In 3D the body ends at 5 pixels to the right, without the extra pixel of the flat rectangle.
    // The top comes before the bottom, hence Y(60) ahead of Y(40). The closing bracket is then
    // taken off to append the two arguments that P, which takes integers only, cannot write.
    std::string expectedCube = P("Cube", {X(5) - 4, X(5) + 5, Y(60), Y(40), start, end});
    expectedCube.pop_back();
    EXPECT_EQ(cube->Text(), expectedCube + ",true,0)");  // dark sides
    EXPECT_EQ(cube->PenColor, clBlack);  // open <> close: the pen's own colour
    // The search starts behind the first cube, so it finds the candle at 7. That one opens and
    // closes at 50, under the previous close of 60, which makes it a falling one.
    const auto flat = std::find_if(cube + 1, calls.end(), [](const TRecordedCall& c) { return c.Name == "Cube"; });
    ASSERT_NE(flat, calls.end());
    EXPECT_EQ(flat->PenColor, kDown);  // open = close, close below the previous: outline in the candle colour
    // At most two calls may precede the cube, and the next check wants a LineTo among them: just
    // the lower wick. An upper wick drawn too early would break the limit, and the cube would then
    // paint over it.
    EXPECT_LT(std::distance(calls.begin(), cube), 3);
    EXPECT_GT(std::count_if(calls.begin(), cube, [](const TRecordedCall& c) { return c.Name == "LineTo"; }), 0);

    // Without Draw3D: a rectangle at the middle depth, wick first.
    series->SetDraw3D(false);
    chart.Draw();
    texts = CandleTexts(CandleCalls(chart, "Candles"));
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "RectangleAtZ(" + std::to_string(X(5) - 4) + "," + std::to_string(Y(40)) + "," +
                            std::to_string(X(5) + 5) + "," + std::to_string(Y(60)) + "," + std::to_string(middle) + ")"),
              texts.end())
        << ::testing::PrintToString(texts);

    // A visible gradient paints the front face and the cube loses its brush afterwards.
    series->SetDraw3D(true);
    series->UpCloseGradient()->SetVisible(true);
    chart.Draw();
    calls = CandleCalls(chart, "Candles");
    // The gradient shows up as a FillRect. It has to come after the cube, because a cube painted
    // later would cover the gradient on its front face.
    const auto gradient =
        std::find_if(calls.begin(), calls.end(), [](const TRecordedCall& c) { return c.Name == "FillRect"; });
    ASSERT_NE(gradient, calls.end()) << ::testing::PrintToString(CandleTexts(calls));
    EXPECT_EQ(std::find_if(calls.begin(), calls.end(), [](const TRecordedCall& c) { return c.Name == "Cube"; }) <
                  gradient,
              true);
}

TEST_F(CandleTest, BarTicksTakeTheTickColours)
{
    TCandleSeries* series = Nine();
    series->SetCandleStyle(csCandleBar);
    series->AddCandle(5, 40, 80, 20, 60);
    struct TCase {
        TColor Open, Close;
        TColor ExpectedOpen, ExpectedClose;
    } cases[] = {
        {clNone, clNone, kUp, kUp},
        {0x00AA00, clNone, 0x00AA00, 0x00AA00},  // the close tick keeps the open tick's pen
        {clNone, 0x0000AA, kUp, 0x0000AA},
        {0x00AA00, 0x0000AA, 0x00AA00, 0x0000AA},
    };
    for (const TCase& c : cases) {
        series->SetOpenTickColor(c.Open);
        series->SetCloseTickColor(c.Close);
        chart.Draw();
        const std::vector<TRecordedCall> calls = CandleCalls(chart, "Candles");
        // Three pairs of MoveTo and LineTo: the high-low line, the open tick and the close tick.
        // The pens are read from the LineTo of each pair, at 1, 3 and 5, and the high-low line
        // keeps the candle colour whatever the ticks use.
        ASSERT_EQ(calls.size(), 6u);
        EXPECT_EQ(calls[1].PenColor, kUp);
        EXPECT_EQ(calls[3].PenColor, c.ExpectedOpen);
        EXPECT_EQ(calls[5].PenColor, c.ExpectedClose);
    }
    series->SetShowOpenTick(false);
    series->SetShowCloseTick(false);
    chart.Draw();
    // With both ticks off, only the MoveTo and LineTo of the high-low line are left.
    EXPECT_EQ(CandleCalls(chart, "Candles").size(), 2u);
}

TEST_F(CandleTest, CloseLineSkipsNullPoints)
{
    TCandleSeries* series = Nine();
    series->SetCandleStyle(csLine);
    EXPECT_FALSE(series->Pointer().Visible());
    const double closes[] = {10, 20, 30, 40, 50};
    for (int i = 0; i < 5; ++i) series->AddCandle(i + 1, closes[i], closes[i], closes[i], closes[i]);
    // Index 2 is the point at x = 3. Both segments that touch it must vanish, the one from 2 to 3
    // and the one from 3 to 4, so the line has to restart with a MoveTo at 4 instead of bridging
    // the gap.
    series->SetNull(2);
    chart.Draw();
    const std::vector<std::string> expected = {
        P("MoveTo", {X(1), Y(10)}), P("LineTo", {X(2), Y(20)}),  // 1 -> 2
        P("MoveTo", {X(4), Y(40)}), P("LineTo", {X(5), Y(50)}),  // resumes after the null point
    };
    EXPECT_EQ(CandleTexts(CandleCalls(chart, "Candles")), expected);
}

TEST_F(CandleTest, HoverPenAndTransparency)
{
    TCandleSeries* series = Nine();
    series->AddCandle(4, 40, 80, 20, 60);
    series->AddCandle(6, 40, 80, 20, 60);
    series->GetSelected()->Hover()->SetVisible(true);
    series->GetSelected()->Hover()->Pen().SetColor(0x00FFFF);
    // Item 1 is the second candle, whose wick and body are calls 3 to 5. The hover pen has to
    // appear at 4 and 5 and not on the first candle's body at 2, while the transparency applies to
    // both candles.
    series->GetSelected()->SetHoverItem(1);
    series->SetTransparency(40);
    chart.Draw();
    const std::vector<TRecordedCall> calls = CandleCalls(chart, "Candles");
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_NE(calls[2].PenColor, 0x00FFFF);
    EXPECT_EQ(calls[4].PenColor, 0x00FFFF);
    EXPECT_EQ(calls[5].PenColor, 0x00FFFF);
    for (const TRecordedCall& call : calls) EXPECT_EQ(call.Transparency, 40) << call.Text();
}

// ---------------------------------------------------------------- drawn width

TEST(CandleWidthTest, MeasuredFromTheFirstTenGaps)
{
    // The width is half the smallest gap, sign ignored: 10, 30, 40, 70 have gaps of 20, 10 and 30,
    // so 10 / 2 = 5. A gap of 1 halves to 0 and is raised to 1. The last case has eleven gaps, ten
    // of 20 and a final one of 1; were the eleventh counted, the result would be 1 instead of 10.
    struct TCase {
        const char* What;
        std::vector<int> Xs;
        int Fallback, Expected;
    } cases[] = {
        {"lone point keeps the candle width", {100}, 4, 4},
        {"no point keeps it too", {}, 7, 7},
        {"smallest gap halved", {10, 30, 40, 70}, 4, 5},
        {"inverted axis: negative steps", {70, 40, 30, 10}, 4, 5},
        {"never below 1", {10, 11, 12}, 4, 1},
        {"two points on one pixel", {10, 10}, 4, 1},
        {"only the first ten gaps count", {0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 201}, 4, 10},
    };
    for (const TCase& c : cases) EXPECT_EQ(MeasuredCandleWidth(c.Xs, c.Fallback), c.Expected) << c.What;
}

TEST_F(CandleTest, DrawnWidthAndAxisMargins)
{
    TCandleSeries* series = Add();
    // Without inflated margins the axis keeps the range the width was measured on.
    series->Pointer().SetInflateMargins(false);
    for (int i = 0; i < 3; ++i) series->AddCandle(2 * i + 2, 40, 80, 20, 60);
    chart.BottomAxis()->SetAutomatic(true);
    chart.Draw();
    // Taken while the axis is still automatic, because the same two values lie a different number
    // of pixels apart on the fixed range set just below.
    const int gap = X(4) - X(2);
    // Half of more than 20 is at least 10, well clear of the fixed width 6 even with the one pixel
    // of tolerance, so measured and fixed widths cannot be mistaken for each other.
    ASSERT_GT(gap, 20);
    chart.BottomAxis()->SetMinMax(0, 10);
    struct TCase {
        const char* What;
        bool AutoSize;
        int CandleWidth;
        int Expected;
    } cases[] = {
        {"fixed width", false, 6, 6},
        {"width 0 with AutoSize off still measures", false, 0, gap / 2},
        {"AutoSize measures", true, 6, gap / 2},
    };
    for (const TCase& c : cases) {
        series->SetAutoSize(c.AutoSize);
        series->SetCandleWidth(c.CandleWidth);
        // Back to the automatic range on which the gap was taken; on the fixed 0 to 10 range the
        // measured width would differ from the expected one.
        chart.BottomAxis()->SetAutomatic(true);
        chart.Draw();
        // The axis settles its labels after the width is measured: a pixel either way.
        EXPECT_NEAR(series->DrawnWidth(), c.Expected, 1) << c.What;
        chart.BottomAxis()->SetMinMax(0, 10);
    }
    // A lone measured candle keeps CandleWidth (4 for 0), not half the largest integer.
    series->ClearPoints();
    series->AddCandle(5, 40, 80, 20, 60);
    series->SetAutoSize(true);
    series->SetCandleWidth(0);
    chart.BottomAxis()->SetAutomatic(true);
    chart.Draw();
    EXPECT_EQ(series->DrawnWidth(), 4);
}

TEST_F(CandleTest, MarginsGrowToTheWidthOnlyAtAutomaticEndsWithInflateMargins)
{
    TCandleSeries* series = Add();
    series->SetAutoSize(false);
    series->SetCandleWidth(30);
    series->AddCandle(2, 40, 80, 20, 60);
    series->AddCandle(8, 40, 80, 20, 60);
    struct TCase {
        bool Inflate, AutoMin, AutoMax;
        int Left, Right;
    } cases[] = {
        {true, true, true, 30, 30},
        {false, true, true, 0, 0},
        {true, false, true, 0, 30},
        {true, true, false, 30, 0},
    };
    for (const TCase& c : cases) {
        series->Pointer().SetInflateMargins(c.Inflate);
        chart.BottomAxis()->SetAutomaticMinimum(c.AutoMin);
        chart.BottomAxis()->SetAutomaticMaximum(c.AutoMax);
        chart.Draw();
        int left = 0, top = 0, right = 0, bottom = 0;
        // Called directly with zeros, so the values that come back are this series' own share.
        // Each automatic end gets the full width of 30, not half of it; an end that was set by
        // hand keeps 0.
        series->AdjustAxisLimits(chart.BottomAxis(), left, top, right, bottom);
        EXPECT_EQ(left, c.Left);
        EXPECT_EQ(right, c.Right);
    }
}

// ---------------------------------------------------------------- gaps and extents

TEST_F(CandleTest, RemoveGapsPlacesPointsAtTheirIndex)
{
    TCandleSeries* series = Nine();
    series->AddCandle(100, 40, 80, 20, 60);
    series->AddCandle(250, 40, 90, 10, 70);
    series->AddCandle(900, 40, 80, 20, 30);
    EXPECT_FALSE(series->SkipsGaps());
    EXPECT_EQ(series->MaxXValue(), 900);
    // From here on the x values 100, 250 and 900 no longer count for placing: the points sit at 0,
    // 1 and 2, and the x range shrinks from 900 at its end to 2.
    series->SetRemoveGaps(true);
    EXPECT_TRUE(series->SkipsGaps());
    EXPECT_EQ(series->MinXValue(), 0);
    EXPECT_EQ(series->MaxXValue(), 2);
    chart.BottomAxis()->SetMinMax(0, 10);
    chart.Draw();
    EXPECT_EQ(series->FirstVisibleIndex, 0);
    EXPECT_EQ(series->LastVisibleIndex, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(series->GetPointScreenX(i), X(i));
    EXPECT_EQ(series->MaxYValue(), 90);
    EXPECT_EQ(series->MinYValue(), 10);
    // As a line only the closes 60, 70 and 30 are drawn, so the value range narrows from the highs
    // and lows, 10 to 90, to 30 to 70.
    series->SetCandleStyle(csLine);
    EXPECT_EQ(series->MaxYValue(), 70);
    EXPECT_EQ(series->MinYValue(), 30);
}

// ---------------------------------------------------------------- hit tests and legend

TEST_F(CandleTest, HitTests)
{
    // The probes mirror the drawn shapes. On the line style, the segment from (3, 20) to (5, 60)
    // passes through 40 at x = 4, and a hit is reported as the index of the segment's end point.
    // That is why a probe right on the first point also answers 1, not 0. To the right of the bar
    // at the open price there is nothing, as the open tick points left.
    struct TCase {
        const char* What;
        TCandleStyle Style;
        std::function<TPoint(CandleTest&)> At;
        int Expected;
    } cases[] = {
        {"wick above the body", csCandleStick, [](CandleTest& t) { return TPoint{t.X(5), t.Y(75)}; }, 1},
        {"beside the wick", csCandleStick, [](CandleTest& t) { return TPoint{t.X(5) + 1, t.Y(75)}; }, -1},
        {"body", csCandleStick, [](CandleTest& t) { return TPoint{t.X(5) - 4, t.Y(50)}; }, 1},
        {"flat body's extra right pixel", csCandleStick, [](CandleTest& t) { return TPoint{t.X(5) + 6, t.Y(50)}; }, 1},
        {"past it", csCandleStick, [](CandleTest& t) { return TPoint{t.X(5) + 7, t.Y(50)}; }, -1},
        {"open-close has no wick", csOpenClose, [](CandleTest& t) { return TPoint{t.X(5), t.Y(75)}; }, -1},
        {"bar line", csCandleBar, [](CandleTest& t) { return TPoint{t.X(5), t.Y(25)}; }, 1},
        {"open tick end", csCandleBar, [](CandleTest& t) { return TPoint{t.X(5) - 5, t.Y(40)}; }, 1},
        {"close tick end", csCandleBar, [](CandleTest& t) { return TPoint{t.X(5) + 6, t.Y(60)}; }, 1},
        {"not on a tick", csCandleBar, [](CandleTest& t) { return TPoint{t.X(5) + 3, t.Y(40)}; }, -1},
        {"close line segment", csLine, [](CandleTest& t) { return TPoint{t.X(4), t.Y(40)}; }, 1},
        {"off the segment", csLine, [](CandleTest& t) { return TPoint{t.X(4), t.Y(50)}; }, -1},
        {"on the first point: the segment after it answers", csLine, [](CandleTest& t) { return TPoint{t.X(3), t.Y(20)}; }, 1},
    };
    for (const TCase& c : cases) {
        TCandleSeries* series = Nine();
        series->SetCandleStyle(c.Style);
        series->AddCandle(3, 20, 20, 20, 20);
        series->AddCandle(5, 40, 80, 20, 60);
        chart.Draw();
        // Worked out after the paint, so the probe uses the pixel positions of the candles as just
        // drawn.
        const TPoint at = c.At(*this);
        // The first point is away from every probe of the candle styles.
        EXPECT_EQ(series->PointAtScreen(at.X, at.Y), c.Expected) << c.What;
        FreeComponent(series);
    }
    TCandleSeries* empty = Nine();
    chart.Draw();
    EXPECT_EQ(empty->PointAtScreen(X(5), Y(50)), -1);
}

TEST_F(CandleTest, LegendSymbol)
{
    TCandleSeries* series = Add();
    series->AddCandle(5, 40, 80, 20, 60);
    // The symbol is painted by a direct call, outside a chart paint; clearing first makes the
    // symbol's calls the whole recording.
    chart.Recording().Clear();
    series->PaintLegendSymbol(0, {0, 0, 20, 10});
    // In the 20 x 10 box the body is inset by 3 at the sides and by 2 above and below. The wick
    // stands in the middle at x = 10 as two stubs, drawn from the outer edge inwards, 0 to 1 and
    // 10 to 9, so neither runs into the body between 2 and 8.
    const std::vector<std::string> expected = {"Rectangle(3,2,17,8)", "MoveTo(10,0)", "LineTo(10,1)", "MoveTo(10,10)",
                                               "LineTo(10,9)"};
    EXPECT_EQ(chart.Recording().Texts(), expected);
}

// ---------------------------------------------------------------- Darvas

TEST(DarvasBoxesTest, PriceListsToBoxes)
{
    // The expected numbers are point indices, in the order start, top, end, bottom. In the
    // break-out case the top is point 0 (high 10) and the bottom point 2 (low 5); the high of 12
    // at point 5 exceeds 10, so that point ends the first box and also starts the second. A box
    // still open when the data runs out ends at the last point.
    struct TCase {
        const char* What;
        std::vector<double> High, Low;
        std::vector<TDarvasBox> Expected;
    } cases[] = {
        {"empty series", {}, {}, {}},
        {"rising all the time: one box closed at the last point", {1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}, {{0, 4, 4, 4}}},
        {"break-out ends the box and starts the next",
         {10, 9, 8, 8, 8, 12, 11, 10, 10, 10},
         {5, 6, 5, 6, 6, 7, 8, 7, 8, 8},
         {{0, 0, 5, 2}, {5, 5, 9, 7}}},
        {"before the box stands, a high equal to the top is a new top", {10, 9, 10, 9}, {5, 5, 5, 5}, {{0, 2, 3, 2}}},
        {"once the box stands, a high equal to the top is no break-out",
         {10, 9, 8, 8, 8, 10, 9},
         {5, 6, 5, 6, 6, 6, 6},
         {{0, 0, 6, 2}}},
        {"a low below the bottom breaks down", {10, 9, 8, 8, 8, 9, 9}, {5, 6, 5, 6, 6, 4, 6}, {{0, 0, 5, 2}, {5, 6, 6, 6}}},
    };
    for (const TCase& c : cases) {
        const std::vector<TDarvasBox> boxes = FindDarvasBoxes(c.High.data(), c.Low.data(), static_cast<int>(c.High.size()));
        // A wrong number of boxes stops the test here, before the loop can index past the expected
        // list.
        ASSERT_EQ(boxes.size(), c.Expected.size()) << c.What;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].Start, c.Expected[i].Start) << c.What << " box " << i;
            EXPECT_EQ(boxes[i].Top, c.Expected[i].Top) << c.What << " box " << i;
            EXPECT_EQ(boxes[i].End, c.Expected[i].End) << c.What << " box " << i;
            EXPECT_EQ(boxes[i].Bottom, c.Expected[i].Bottom) << c.What << " box " << i;
        }
    }
}

TEST_F(CandleTest, DarvasBoxesDrawOverTheCandles)
{
    auto* series = Add<TDarvasSeries>("Darvas");
    series->SetAutoSize(false);
    series->SetCandleWidth(3);
    const double highs[] = {10, 9, 8, 8, 8, 12, 11, 10, 10, 10};
    const double lows[] = {5, 6, 5, 6, 6, 7, 8, 7, 8, 8};
    // High and low are those of the break-out case above times 5, which leaves the comparisons and
    // therefore the boxes unchanged while spreading them over the axis. The first box runs from
    // point 0 to point 5, with its top at 10 * 5 = 50 and its bottom at 5 * 5 = 25.
    for (int i = 0; i < 10; ++i) series->AddCandle(i, lows[i], highs[i] * 5, lows[i] * 5, highs[i]);
    series->BoxBrush()->SetColor(0x00AA00);
    series->SetTransparency(80);
    chart.Draw();
    ASSERT_EQ(series->Boxes().size(), 2u);
    std::vector<TRecordedCall> calls = CandleCalls(chart, "Darvas");
    std::vector<TRecordedCall> boxes;
    // Candle bodies are recorded as Rectangle too; the brush colour set above is what tells the
    // boxes from them.
    for (const TRecordedCall& call : calls)
        if (call.Name == "Rectangle" && call.BrushColor == 0x00AA00) boxes.push_back(call);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text(), P("Rectangle", {X(0), Y(50), X(5), Y(25)}));
    // The larger of BoxTransparency and Transparency.
    EXPECT_EQ(boxes[0].Transparency, 80);
    EXPECT_EQ(&calls.back() - &calls.front() + 1, static_cast<long>(calls.size()));
    EXPECT_EQ(calls.back().Text(), boxes[1].Text());  // boxes come after every candle

    chart.SetView3D(true);
    series->SetTransparency(0);
    chart.Draw();
    calls = CandleCalls(chart, "Darvas");
    int atStart = 0;
    for (const TRecordedCall& call : calls)
        if (call.Name == "RectangleAtZ" && call.BrushColor == 0x00AA00) {
            // The depth is the last argument, so the text after the final comma is compared: boxes
            // lie at the front depth of the series.
            EXPECT_EQ(call.Args.substr(call.Args.rfind(',') + 1), std::to_string(series->StartZ));
            // With the series transparency back at 0, the boxes' own 70 is the larger of the two;
            // at 80 earlier it was the smaller and gave way.
            EXPECT_EQ(call.Transparency, 70);
            ++atStart;
        }
    EXPECT_EQ(atStart, 2);
}

// ---------------------------------------------------------------- volume

TEST_F(CandleTest, VolumeBaseLine)
{
    auto* volume = Add<TVolumeSeries>("Volume");
    volume->AddPointXY(5, 60);
    volume->AddPointXY(6, 30);
    struct TCase {
        const char* What;
        bool UseOrigin;
        double Origin;
        bool Inverted;
        // A function, because the ends of the axis are read after Draw has laid it out for this
        // case, inverted or not.
        std::function<int(CandleTest&)> Base;
    } cases[] = {
        {"bottom of the axis", false, 0, false, [](CandleTest& t) { return t.chart.LeftAxis()->PixelEnd; }},
        {"inverted axis: its top", false, 0, true, [](CandleTest& t) { return t.chart.LeftAxis()->PixelStart; }},
        {"origin value", true, 40, false, [](CandleTest& t) { return t.Y(40); }},
    };
    for (const TCase& c : cases) {
        volume->SetUseYOrigin(c.UseOrigin);
        volume->SetYOrigin(c.Origin);
        chart.LeftAxis()->SetInverted(c.Inverted);
        chart.Draw();
        const int base = c.Base(*this);
        EXPECT_EQ(volume->BasePosition(), base) << c.What;
        // Two calls a bar, from the base line to the value. Only the starting y differs between
        // the cases; the direction follows from where the value lies relative to the base.
        const std::vector<std::string> expected = {P("MoveTo", {X(5), base}), P("LineTo", {X(5), Y(60)}),
                                                   P("MoveTo", {X(6), base}), P("LineTo", {X(6), Y(30)})};
        EXPECT_EQ(CandleTexts(CandleCalls(chart, "Volume")), expected) << c.What;
    }
    chart.LeftAxis()->SetInverted(false);
    chart.Draw();
    // 30 lies below the origin 40: the line goes down from the base.
    EXPECT_GT(Y(30), volume->BasePosition());
}

TEST_F(CandleTest, VolumePenColoursAlphaMarginsAndHits)
{
    auto* volume = Add<TVolumeSeries>("Volume");
    volume->SetColorEachPoint(true);
    volume->AddPointXY(5, 60, {}, 0x0000AA);
    volume->AddPointXY(6, 30, {}, 0x00AA00);
    chart.Draw();
    std::vector<TRecordedCall> calls = CandleCalls(chart, "Volume");
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].PenColor, 0x0000AA);
    EXPECT_EQ(calls[3].PenColor, 0x00AA00);
    EXPECT_EQ(calls[1].Transparency, 0);
    // The next paint starts with the point's pen again, though the axes drew in between and the
    // colour equals the one the last paint ended with.
    volume->SetPointColor(0, 0x00AA00);
    chart.Draw();
    chart.Draw();
    calls = CandleCalls(chart, "Volume");
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].PenColor, 0x00AA00);
    EXPECT_EQ(calls[1].PenVisible, true);
    volume->SetPointColor(0, 0x0000AA);

    volume->LinePen().SetColor(TDuvCanvas::ColorWithAlpha(0x0000AA, 128));
    // An alpha of 128 out of 255 is about half opaque, which gives 50 percent transparency. The
    // series' own value replaces it only when larger, as 70 does next.
    EXPECT_EQ(volume->PaintTransparency(), 50);
    volume->SetTransparency(70);
    EXPECT_EQ(volume->PaintTransparency(), 70);
    chart.Draw();
    EXPECT_EQ(CandleCalls(chart, "Volume")[1].Transparency, 70);
    volume->SetTransparency(0);
    volume->LinePen().SetColor(0x0000AA);

    struct TMargins {
        int Width, Grow;
    } margins[] = {{1, 1}, {2, 2}, {3, 3}};
    for (const TMargins& m : margins) {
        volume->LinePen().SetWidth(m.Width);
        int left = 0, right = 0;
        volume->GetHorizMargins(left, right);
        int baseLeft = 0, baseRight = 0;
        // The qualified call bypasses the override and gives the base class's margins, so the
        // difference is what the volume series adds for its pen: as many pixels as the pen is wide
        // on either side.
        volume->TCustomSeries::GetHorizMargins(baseLeft, baseRight);
        EXPECT_EQ(left - baseLeft, m.Grow) << m.Width;
        EXPECT_EQ(right - baseRight, m.Grow) << m.Width;
    }

    struct THit {
        int Width, Dx;
        double At;
        int Expected;
    } hits[] = {
        // The segment test keeps one pixel of its own beside the tolerance.
        {1, 1, 50, 0}, {1, 2, 50, -1}, {3, 3, 50, 0}, {3, 4, 50, -1}, {1, 0, 63, -1}, {1, 0, 20, 1}, {1, 2, 45, -1},
    };
    for (const THit& h : hits) {
        volume->LinePen().SetWidth(h.Width);
        chart.Draw();
        // The table has no column for the bar: probes expected to hit point 1, and the one at 45,
        // are aimed at the bar at 6, the others at the bar at 5. A new case for the second bar has
        // to fit this condition.
        const int x = h.Expected == 1 || (h.At == 45) ? X(6) + h.Dx : X(5) + h.Dx;
        EXPECT_EQ(volume->PointAtScreen(x, Y(h.At)), h.Expected) << h.Width << " " << h.Dx << " " << h.At;
    }
}

TEST_F(CandleTest, VolumeSamplesStayBelowAFifteenthOfTheRange)
{
    auto* volume = Add<TVolumeSeries>("Volume");
    // An empty chart gives the range 0 .. 1000: values below 1000 / 15.
    volume->FillSampleValues(200);
    ASSERT_EQ(volume->PointCount(), 200);
    double largest = 0;
    for (int i = 0; i < 200; ++i) largest = std::max(largest, volume->YValues()->GetValueAt(i));
    // Without this check samples that are all 0 would pass the limits below.
    EXPECT_GT(largest, 30);
    for (int i = 0; i < 200; ++i) {
        EXPECT_LT(volume->YValues()->GetValueAt(i), 66) << i;
        EXPECT_GE(volume->YValues()->GetValueAt(i), 0) << i;
    }
}

TEST_F(CandleTest, IndicatorsMakeVolumeSeriesFromZero)
{
    TCandleSeries* prices = Add();
    prices->FillSampleValues(60);
    // Collects the series under test from two sources: histograms that MACD and money flow hand
    // out themselves, and volume series made here as the output of the other three functions. The
    // test sets no origin on any of them, so the origin of 0 checked at the end is not its own
    // doing.
    std::vector<std::pair<std::string, TChartSeries*>> made;
    auto* macd = new TMACDFunction(&chart);
    made.push_back({"MACD", macd->Histogram()});
    auto* flow = new TMoneyFlowFunction(&chart);
    made.push_back({"money flow", flow->VolumeBars()});
    for (auto [name, function] : std::initializer_list<std::pair<const char*, TDuvFunction*>>{
             {"awesome", new TAOFunction(&chart)}, {"accelerator", new TACFunction(&chart)}, {"gator", new TGatorFunction(&chart)}}) {
        auto* output = new TVolumeSeries(&chart);
        output->SetParentChart(&chart);
        output->SetFunction(function);
        output->SetDataSource(prices);
        made.push_back({name, output});
        if (auto* gator = dynamic_cast<TGatorFunction*>(function)) made.push_back({"gator lower", gator->LowerHistogram()});
    }
    for (auto& [name, series] : made) {
        auto* volume = dynamic_cast<TVolumeSeries*>(series);
        ASSERT_NE(volume, nullptr) << name;
        EXPECT_TRUE(volume->UseYOrigin()) << name;
        EXPECT_EQ(volume->YOrigin(), 0) << name;
    }
    // Compares addresses, since a class is identified by its one StaticClass object: the
    // indicators' bar class must be this very volume class, not just one with the same name.
    EXPECT_EQ(&VolumeBarClass(), &TVolumeSeries::StaticClass());
    EXPECT_EQ(CandleSeriesClass, &TCandleSeries::StaticClass());
}

// ---------------------------------------------------------------- gallery

TEST_F(CandleTest, GalleryEntries)
{
    struct TCase {
        const TClassInfo* Class;
        const char* Caption;
        const char* Page;
    } cases[] = {
        {&TCandleSeries::StaticClass(), "Candle", "Financial"},
        {&TVolumeSeries::StaticClass(), "Volume", "Financial"},
        {&TDarvasSeries::StaticClass(), "Darvas", "Financial"},
        {&FindClass("TBigCandleSeries"), "Big Candle", "Other"},
    };
    for (const TCase& c : cases) {
        const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(c.Class, 0);
        // The next two lines dereference the entry, so a class that is not registered has to stop
        // the test here.
        ASSERT_NE(type, nullptr) << c.Caption;
        EXPECT_EQ(*type->Description, c.Caption);
        EXPECT_EQ(*type->GalleryPage, c.Page);
    }
}

TEST_F(CandleTest, CandleSubStyles)
{
    std::vector<std::string> names;
    TCandleSeries* series = Add();
    series->ListSubGalleryStyles([&](const std::string& s) { names.push_back(s); });
    EXPECT_EQ(names, (std::vector<std::string>{"Normal", "Bar", "No Open", "No Close", "No Border", "Line"}));
    struct TCase {
        TCandleStyle Style;
        bool OpenTick, CloseTick, Pen;
    } cases[] = {
        {csCandleStick, true, true, true}, {csCandleBar, true, true, true},   {csCandleBar, false, true, true},
        {csCandleBar, true, false, true},  {csCandleStick, true, true, false}, {csLine, true, true, true},
    };
    // Position k stands for the same style in the names above and in the table. The two ticks and
    // the pen are switched off before each style, so a true in the table proves that the style
    // itself turns the setting on instead of inheriting it from the previous round.
    for (int k = 0; k < 6; ++k) {
        series->SetShowOpenTick(false);
        series->SetShowCloseTick(false);
        series->CandlePen()->SetVisible(false);
        series->ApplySubGalleryStyle(k);
        EXPECT_EQ(series->CandleStyle(), cases[k].Style) << k;
        EXPECT_EQ(series->ShowOpenTick(), cases[k].OpenTick) << k;
        EXPECT_EQ(series->ShowCloseTick(), cases[k].CloseTick) << k;
        EXPECT_EQ(series->CandlePen()->Visible(), cases[k].Pen) << k;
        EXPECT_EQ(series->UpCloseColor(), chart.ColorFromPalette(5)) << k;
        EXPECT_EQ(series->DownCloseColor(), chart.ColorFromPalette(2)) << k;
    }
    series->SetGalleryLook();
    EXPECT_EQ(series->PointCount(), 4);
    EXPECT_TRUE(series->ColorEachPoint());
    EXPECT_EQ(series->CandlePen()->Width(), 2);
    EXPECT_EQ(series->CandleWidth(), 12);
    EXPECT_TRUE(series->AutoSize());
    EXPECT_TRUE(series->RemoveGaps());
}

TEST_F(CandleTest, VolumeSubStyles)
{
    std::vector<std::string> names;
    auto* volume = Add<TVolumeSeries>("Volume");
    volume->ListSubGalleryStyles([&](const std::string& s) { names.push_back(s); });
    EXPECT_EQ(names, (std::vector<std::string>{"Normal", "Dotted", "Colors", "Origin"}));
    // The styles are applied one after another to the same series without a reset, so each check
    // covers only what its own style switches on.
    volume->ApplySubGalleryStyle(1);
    EXPECT_TRUE(volume->LinePen().SmallDots());
    volume->ApplySubGalleryStyle(2);
    EXPECT_TRUE(volume->ColorEachPoint());
    volume->ApplySubGalleryStyle(3);
    EXPECT_TRUE(volume->UseYOrigin());
    volume->SetGalleryLook();
    EXPECT_EQ(volume->PointCount(), 26);
    EXPECT_TRUE(volume->Pointer().InflateMargins());
}

}  // namespace

namespace {

// NaN and infinite prices, the largest width and empty series finish their drawing.
TEST_F(CandleTest, HostileValuesFinishTheDrawing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    TCandleSeries* candle = Add();
    candle->SetAutoSize(false);
    // The largest 32-bit integer: arithmetic on the width, such as adding it to a pixel position,
    // is driven to its limit here.
    candle->SetCandleWidth(2147483647);
    auto* darvas = Add<TDarvasSeries>("Darvas");
    auto* volume = Add<TVolumeSeries>("Volume");
    Add<TDarvasSeries>("Empty");
    const double values[] = {nan, inf, -inf, 1e308, -1e308, 5};
    for (int i = 0; i < 6; ++i) {
        // Open, high, low and close are taken from four neighbouring entries, wrapping round at
        // six, so each entry takes each role once. Point 0 gets NaN, infinity, minus infinity and
        // 1e308; point 5 gets 5, NaN, infinity and minus infinity. The high is thus often below
        // the low.
        candle->AddCandle(i, values[i], values[(i + 1) % 6], values[(i + 2) % 6], values[(i + 3) % 6]);
        // Here the odd values go into the x position and the high, while the volume series below
        // gets them as both x and value.
        darvas->AddCandle(values[i], 1, values[i], 0, 1);
        volume->AddPointXY(values[i], values[(i + 2) % 6], {}, clDefault);
    }
    for (const bool view3D : {false, true})
        for (const TCandleStyle style : {csCandleStick, csCandleBar, csOpenClose, csLine}) {
            chart.SetView3D(view3D);
            candle->SetCandleStyle(style);
            darvas->SetCandleStyle(style);
            // Automatic axes derive their range from the series, so the extreme values reach the
            // scaling as well as the drawing.
            chart.BottomAxis()->SetAutomatic(true);
            chart.LeftAxis()->SetAutomatic(true);
            chart.Draw();
            EXPECT_FALSE(CandleCalls(chart, "Candles").empty());
            // The hit test results are dropped on purpose: with such values no particular answer
            // is expected, only that the calls return.
            candle->PointAtScreen(200, 150);
            darvas->PointAtScreen(200, 150);
            volume->PointAtScreen(200, 150);
        }
}

}  // namespace
