// Big candles: where the four value marks go and that hidden marks draw none.
#include <gtest/gtest.h>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/BigCandl.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/support_SeriesTest.h"

namespace {

TEST(BigCandleMarksTest, FourPositionsOfAThirtyByTwelveMark)
{
    // The framework centres the mark over x = 100: its left edge is 85.
    struct TCase {
        const char* What;
        int HorizGap, VertGap;
        TBigCandleMarks Expected;
    } cases[] = {
        {"default gaps", 20, 6, {{50, 54}, {120, 34}, {120, 2}, {120, 96}}},
        // The open mark ends and the close mark starts at the centre line.
        {"no horizontal gap", 0, 6, {{70, 54}, {100, 34}, {100, 2}, {100, 96}}},
    };
    for (const TCase& c : cases) {
        const TBigCandleMarks m = PlaceBigCandleMarks(85, 30, 12, 60, 40, 20, 90, c.HorizGap, c.VertGap);
        EXPECT_EQ(m.Open, c.Expected.Open) << c.What;
        EXPECT_EQ(m.Close, c.Expected.Close) << c.What;
        EXPECT_EQ(m.High, c.Expected.High) << c.What;
        EXPECT_EQ(m.Low, c.Expected.Low) << c.What;
        EXPECT_EQ(m.Open.X + 30, 100 - c.HorizGap) << c.What;
    }
}

TEST(BigCandleMarksTest, MarksShowTheFourValuesAndHiddenMarksDrawNone)
{
    seriesexttest::StartSeriesExtModules();
    seriestest::TTestChart chart;
    chart.BottomAxis()->SetMinMax(0, 10);
    chart.LeftAxis()->SetMinMax(0, 100);
    auto* series = new TBigCandleSeries(&chart);
    series->SetParentChart(&chart);
    series->SetName("Big");
    EXPECT_TRUE(series->Marks().Visible());
    series->AddCandle(5, 40, 80, 20, 60);
    chart.Draw();
    std::vector<std::string> texts;
    for (const TRecordedCall& call : chart.Recording().Calls)
        if (call.Name == "TextOut") texts.push_back(call.Args.substr(call.Args.find('"')));
    // Axis labels come first; the marks are the last four texts.
    ASSERT_GE(texts.size(), 4u);
    const std::vector<std::string> marks(texts.end() - 4, texts.end());
    EXPECT_EQ(marks, (std::vector<std::string>{"\"40\"", "\"60\"", "\"80\"", "\"20\""}));

    series->Marks().SetVisible(false);
    chart.Draw();
    int count = 0;
    for (const TRecordedCall& call : chart.Recording().Calls)
        if (call.Name == "TextOut" && (call.Args.find("\"40\"") != std::string::npos)) ++count;
    EXPECT_EQ(count, 1);  // the axis label only
}

}  // namespace
