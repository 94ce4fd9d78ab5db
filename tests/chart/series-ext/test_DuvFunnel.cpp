// The funnel: segments shaped for each fill level (equal quotes too), quotes kept in descending
// order with their opportunities, the quota colours, the outline and the lines between segments,
// marks, legend, hit test, and the vertical axis given back when the series leaves.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvFunnel.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "platform/core/NumText.h"
#include "platform/core/Random.h"

using seriestest::TTestChart;

namespace {

// Screen positions of a made-up axis pair: 100 pixels per X unit, 10 per Y unit, Y upwards.
int X(double v) { return static_cast<int>(Rnd(100 * v)) + 100; }
int Y(double v) { return 500 - static_cast<int>(Rnd(10 * v)); }

TEST(FunnelSegment, FillsUpToTheRatio)
{
    // Quotes 30 and 10 in two segments: step 5; segment 0 runs from 30 down to 25 at the top and
    // from 0 up to 5 at the bottom.
    const TFunnelShape shape{30, 10, 5};
    const TPoint p0{X(-0.5), Y(30)}, p1{X(0.5), Y(25)}, p2{X(0.5), Y(5)}, p3{X(-0.5), Y(0)};
    const struct {
        const char* Name;
        double Ratio;
        TPointArray Polygon;
    } cases[] = {
        {"reached", 1, {p0, p1, p2, p3}},
        {"exceeded", 1.5, {p0, p1, p2, p3}},
        // Between the top corners: cut along the top edge.
        {"above the right top corner", 0.9, {{p0.X, Y(27)}, {X(0.1), Y(27)}, p1, p2, p3}},
        // Between the right corners: a plain cut.
        {"between", 0.5, {{p0.X, Y(15)}, {p1.X, Y(15)}, p2, p3}},
        // Below the right bottom corner: cut along the bottom edge.
        {"below the right bottom corner", 0.1, {{p0.X, Y(3)}, {X(0.1), Y(3)}, p3}},
    };
    for (const auto& c : cases) EXPECT_EQ(FunnelSegment(shape, 0, c.Ratio, X, Y), c.Polygon) << c.Name;
}

TEST(FunnelSegment, EqualQuotesMakeRectangles)
{
    // Every quote 20: the step is 0 and each segment a rectangle from 0 to 20.
    const TFunnelShape shape{20, 20, 0};
    const TPoint p0{X(0.5), Y(20)}, p1{X(1.5), Y(20)}, p2{X(1.5), Y(0)}, p3{X(0.5), Y(0)};
    const struct {
        double Ratio;
        TPointArray Polygon;
    } cases[] = {
        {1, {p0, p1, p2, p3}},
        {0.25, {{p0.X, Y(5)}, {p1.X, Y(5)}, p2, p3}},
        // Nothing achieved, or a negative opportunity: nothing filled.
        {0, {}},
        {-0.5, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FunnelSegment(shape, 1, c.Ratio, X, Y), c.Polygon) << c.Ratio;
}

class FunnelTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        series = new TFunnelSeries(&chart);
        series->SetName("Funnel");
        series->SetParentChart(&chart);
    }
    std::vector<std::string> Drawn(const std::string& name)
    {
        return roundtest::Texts(roundtest::SeriesCalls(chart, "Funnel"), name);
    }
    TTestChart chart;
    TFunnelSeries* series = nullptr;
};

TEST_F(FunnelTest, AddingSortsTheQuotesWithTheirOpportunities)
{
    series->AddSegment(10, 1, "a");
    series->AddSegment(30, 3, "b");
    series->AddSegment(20, 2, "c");
    const std::vector<double> quotes(series->YValues()->Values(), series->YValues()->Values() + 3);
    EXPECT_EQ(quotes, (std::vector<double>{30, 20, 10}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(series->XValues()->GetValueAt(i), i);
        EXPECT_EQ(series->OpportunityValues()->GetValueAt(i), quotes[static_cast<std::size_t>(i)] / 10);
    }
    std::string label;
    series->GetStoredLabel(0, label);
    EXPECT_EQ(label, "b");
    series->Recalculate();
    EXPECT_EQ(series->Shape().First, 30);
    EXPECT_EQ(series->Shape().Last, 10);
    EXPECT_DOUBLE_EQ(series->Shape().Step, 20 * 0.5 / 3);

    // Sorted quotes are taken as they come.
    auto* sorted = new TFunnelSeries(&chart);
    sorted->SetParentChart(&chart);
    sorted->SetQuotesSorted(true);
    sorted->AddSegment(10, 1);
    sorted->AddSegment(30, 3);
    EXPECT_EQ(sorted->YValues()->GetValueAt(0), 10);
}

TEST_F(FunnelTest, AddingAnswersWhereTheSegmentLanded)
{
    const struct {
        double quote;
        int index;
    } cases[] = {{10, 0}, {30, 0}, {20, 1}, {5, 3}, {40, 0}, {25, 2}};
    for (const auto& c : cases) {
        const int index = series->AddSegment(c.quote, 1, std::to_string(static_cast<int>(c.quote)));
        EXPECT_EQ(index, c.index) << c.quote;
        EXPECT_EQ(series->YValues()->GetValueAt(index), c.quote);
    }
}

TEST_F(FunnelTest, TheRatioChoosesTheColour)
{
    const struct {
        double Quote, Opportunity;
        TColor Expected;
    } cases[] = {
        {10, 10, static_cast<TColor>(0x8000)},  // reached: above
        {10, 12, static_cast<TColor>(0x8000)},
        {100, 75, static_cast<TColor>(0xFFFF)},  // 25 % short, within 30
        {100, 65, static_cast<TColor>(0xFF)},  // 35 % short: below
        {0, 5, static_cast<TColor>(0xFF)},     // a quote of 0 counts as ratio 0
    };
    for (const auto& c : cases) {
        series->ClearPoints();
        series->AddSegment(c.Quote, c.Opportunity);
        EXPECT_EQ(series->SegmentColor(series->Ratio(0)), c.Expected) << c.Quote << " " << c.Opportunity;
    }
    series->SetDifferenceLimit(40);
    EXPECT_EQ(series->SegmentColor(0.65), static_cast<TColor>(0xFFFF));
}

TEST_F(FunnelTest, DrawsSegmentsTheOutlineAndTheLines)
{
    series->AddSegment(30, 30);
    series->AddSegment(10, 0);
    series->LinesPen()->SetColor(0x123456);
    chart.Draw();
    const double f = 30, l = 10, s = series->Shape().Step;
    const auto x = [&](double v) { return series->ValueToScreenX(v); };
    const auto y = [&](double v) { return series->ValueToScreenY(v); };
    const std::vector<TRecordedCall> calls = roundtest::SeriesCalls(chart, "Funnel");
    std::vector<const TRecordedCall*> polygons;
    for (const TRecordedCall& call : calls)
        if (call.Name == "Polygon") polygons.push_back(&call);
    ASSERT_EQ(polygons.size(), 3u);
    // The full first segment in the colour above the quota.
    EXPECT_EQ(polygons[0]->BrushColor, static_cast<TColor>(0x8000));
    EXPECT_EQ(polygons[1]->BrushColor, static_cast<TColor>(0xFF));
    // The outline last, with a clear brush.
    EXPECT_EQ(polygons[2]->BrushStyle, bsClear);
    const auto text = [](const TPointArray& p) {
        std::string t;
        for (const TPoint& q : p) t += (t.empty() ? "" : " ") + std::to_string(q.X) + ":" + std::to_string(q.Y);
        return "Polygon([" + t + "])";
    };
    EXPECT_EQ(polygons[0]->Text(), text(series->SegmentPolygon(0)));
    EXPECT_EQ(polygons[2]->Text(),
              text({{x(-0.5), y(f)}, {x(1.5), y((f + l) * 0.5)}, {x(1.5), y((f - l) * 0.5)}, {x(-0.5), y(0)}}));
    // A line between segments at each visible index's right edge, in the lines pen.
    std::vector<std::string> lines;
    for (const TRecordedCall& call : calls)
        if (call.PenColor == 0x123456 && (call.Name == "MoveTo" || call.Name == "LineTo")) lines.push_back(call.Text());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         specialtest::Call("MoveTo", {x(0.5), y(f - s)}), specialtest::Call("LineTo", {x(0.5), y(s)}),
                         specialtest::Call("MoveTo", {x(1.5), y(f - 2 * s)}),
                         specialtest::Call("LineTo", {x(1.5), y(2 * s)})}));
}

TEST_F(FunnelTest, MarksShowTheAchievementAtTheMiddle)
{
    series->AddSegment(40, 0);
    series->AddSegment(20, 10);
    series->Marks().SetVisible(true);
    EXPECT_EQ(series->MarkTextOf(0), "0.00 %");
    EXPECT_EQ(series->MarkTextOf(1), "50.00 %");
    chart.Draw();
    for (int i = 0; i < 2; ++i) {
        const TSeriesMarkPosition* p = series->Marks().Positions().PositionAt(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->LeftTop.X + p->Width / 2, series->ValueToScreenX(i)) << i;
        EXPECT_EQ(p->LeftTop.Y + p->Height / 2, series->ValueToScreenY(20)) << i;
    }
}

TEST_F(FunnelTest, ThreeLegendItems)
{
    series->AddSegment(10, 5);
    EXPECT_EQ(series->GetPointCount(), 3);
    const struct {
        int Index;
        std::string Text;
        TColor Color;
    } cases[] = {
        {0, "Exceeds quota", static_cast<TColor>(0x8000)},
        {1, "30.00 % within quota", static_cast<TColor>(0xFFFF)},
        {2, "30.00 % or more below quota", static_cast<TColor>(0xFF)},
    };
    for (const auto& c : cases) {
        std::string text;
        series->GetLegendText(c.Index, ltsPlain, text);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(series->GetLegendItemColor(c.Index), c.Color);
    }
}

TEST_F(FunnelTest, HitTestFindsTheFilledPart)
{
    series->AddSegment(30, 30);
    series->AddSegment(20, 2);
    chart.Draw();
    const auto centre = [&](int i) {
        const TPointArray p = series->SegmentPolygon(i);
        int x = 0, y = 0;
        for (const TPoint& q : p) {
            x += q.X;
            y += q.Y;
        }
        return TPoint{x / static_cast<int>(p.size()), y / static_cast<int>(p.size())};
    };
    EXPECT_EQ(series->PointAtScreen(centre(0).X, centre(0).Y), 0);
    EXPECT_EQ(series->PointAtScreen(centre(1).X, centre(1).Y), 1);
    // Above the small fill of the second segment: no hit.
    EXPECT_EQ(series->PointAtScreen(series->ValueToScreenX(1), series->ValueToScreenY(12)), -1);
}

TEST_F(FunnelTest, TheVerticalAxisComesBack)
{
    series->AddSegment(10, 5);
    chart.Draw();
    EXPECT_FALSE(chart.LeftAxis()->Visible());
    series->SetActive(false);
    EXPECT_TRUE(chart.LeftAxis()->Visible());
    series->SetActive(true);
    chart.Draw();
    EXPECT_FALSE(chart.LeftAxis()->Visible());
    series->SetParentChart(nullptr);
    EXPECT_TRUE(chart.LeftAxis()->Visible());
    // An axis hidden before the series came stays hidden.
    chart.LeftAxis()->SetVisible(false);
    series->SetParentChart(&chart);
    chart.Draw();
    FreeComponent(series);
    EXPECT_FALSE(chart.LeftAxis()->Visible());
    // Freed while on its chart, the series gives the axis back.
    auto* other = new TFunnelSeries(&chart);
    chart.LeftAxis()->SetVisible(true);
    other->SetParentChart(&chart);
    other->AddSegment(3, 1);
    chart.Draw();
    EXPECT_FALSE(chart.LeftAxis()->Visible());
    FreeComponent(other);
    EXPECT_TRUE(chart.LeftAxis()->Visible());
}

TEST_F(FunnelTest, ExtentsAndSamples)
{
    SetRandSeed(5);
    series->FillSampleValues(4);
    ASSERT_EQ(series->PointCount(), 4);
    EXPECT_EQ(series->MinXValue(), -0.5);
    EXPECT_EQ(series->MaxXValue(), 3.5);
    EXPECT_EQ(series->MinYValue(), 0);
    // Quotes 4 x 2.3 x (k + 1), largest first; labels "Segment k + 1" moved with them.
    EXPECT_DOUBLE_EQ(series->YValues()->GetValueAt(0), 4 * 2.3 * 4);
    std::string label;
    series->GetStoredLabel(0, label);
    EXPECT_EQ(label, "Segment 4");
    const double opportunity = series->OpportunityValues()->GetValueAt(0);
    EXPECT_TRUE(std::abs(opportunity - 2.3 * 4 * 5) < 1e-9 || std::abs(opportunity - 1.3 * 4 * 5) < 1e-9) << opportunity;
    EXPECT_GT(series->Shape().Step, 0);
}

}  // namespace
