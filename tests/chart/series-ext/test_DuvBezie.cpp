// The Bezier series: which curves each style draws over how many points, the curve points, the
// pen's colour per curve, the pointers by null treatment, the segment count a file may ask for,
// an empty series, and the donut's hole.
#include <gtest/gtest.h>

#include <set>

#include "chart/series-ext/DuvBezie.h"
#include "chart/series-ext/DuvDonut.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"

using seriestest::TTestChart;

namespace {

TEST(BezierCurves, EachStyleOverItsPoints)
{
    using C = std::vector<TBezierCurve>;
    const struct {
        TBezierStyle Style;
        int Count;
        C Curves;
    } cases[] = {
        {bsWindows, 3, {{0, 3}}},
        {bsWindows, 5, {{0, 3}}},
        {bsWindows, 6, {{0, 3}, {2, 4}}},
        {bsWindows, 9, {{0, 3}, {2, 4}, {5, 4}}},
        {bsWindows, 2, {}},
        {bsBezier3, 7, {{0, 3}, {2, 3}, {4, 3}}},
        {bsBezier3, 6, {{0, 3}, {2, 3}}},
        {bsBezier4, 3, {}},
        {bsBezier4, 7, {{0, 4}, {3, 4}}},
        {bsBezier4, 0, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(BezierCurves(c.Style, c.Count), c.Curves) << c.Style << " " << c.Count;
}

TEST(BezierCurves, PointsOnTheCurve)
{
    const TPoint quadratic[] = {{0, 0}, {10, 20}, {20, 0}};
    // t = 1/2: x = 2 x 10 x 1/4 + 20 x 1/4 = 10, y = 2 x 20 x 1/4 = 10.
    EXPECT_EQ(BezierLine(quadratic, 3, 2), (TPointArray{{10, 10}, {20, 0}}));
    const TPoint cubic[] = {{0, 0}, {0, 30}, {30, 30}, {30, 0}};
    // t = 1/3: x = 3 x 30 x 1/9 x 2/3 + 30 / 27 = 7.78, y = 3 x 30 x (1/3 x 4/9 + 1/9 x 2/3) = 20;
    // t = 2/3: x = 3 x 30 x 4/9 x 1/3 + 30 x 8/27 = 22.2.
    EXPECT_EQ(BezierLine(cubic, 4, 3), (TPointArray{{8, 20}, {22, 20}, {30, 0}}));
    EXPECT_TRUE(BezierLine(cubic, 4, 0).empty());
}

class BezierTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        series = new TBezierSeries(&chart);
        series->SetName("Bezier");
        series->SetParentChart(&chart);
        series->Pointer().SetVisible(false);
    }
    std::vector<std::string> Drawn(const std::string& name)
    {
        return roundtest::Texts(roundtest::SeriesCalls(chart, "Bezier"), name);
    }
    std::string At(int index)
    {
        return std::to_string(series->ValueToScreenX(series->XValues()->GetValueAt(index))) + "," +
               std::to_string(series->ValueToScreenY(series->YValues()->GetValueAt(index)));
    }
    TTestChart chart;
    TBezierSeries* series = nullptr;
};

TEST_F(BezierTest, CurvesByStyle)
{
    for (double v : {0.0, 100.0, 0.0}) series->AddPointY(v);
    chart.Draw();
    // One quadratic curve in 32 steps, from the first point to the third.
    EXPECT_EQ(Drawn("MoveTo"), std::vector<std::string>{"MoveTo(" + At(0) + ")"});
    std::vector<std::string> lines = Drawn("LineTo");
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines.back(), "LineTo(" + At(2) + ")");
    // The cubic style needs four points: only the move.
    series->SetBezierStyle(bsBezier4);
    chart.Draw();
    EXPECT_EQ(Drawn("MoveTo").size(), 1u);
    EXPECT_TRUE(Drawn("LineTo").empty());
    // Seven points, quadratic curves: three, ending at the 3rd, 5th and 7th point.
    for (double v : {50.0, 0.0, 100.0, 0.0}) series->AddPointY(v);
    series->SetBezierStyle(bsBezier3);
    series->SetNumBezierPoints(4);
    chart.Draw();
    lines = Drawn("LineTo");
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[3], "LineTo(" + At(2) + ")");
    EXPECT_EQ(lines[7], "LineTo(" + At(4) + ")");
    EXPECT_EQ(lines[11], "LineTo(" + At(6) + ")");
}

TEST_F(BezierTest, ASeriesWithoutPointsDrawsNothing)
{
    chart.Draw();
    EXPECT_TRUE(roundtest::SeriesCalls(chart, "Bezier").empty() || Drawn("MoveTo").empty());
    EXPECT_TRUE(Drawn("LineTo").empty());
}

TEST_F(BezierTest, NumBezierPointsBelowTwoIsRefused)
{
    series->SetNumBezierPoints(10);
    EXPECT_EQ(seriestest::ErrorOf([&] { series->SetNumBezierPoints(1); }), "Number of Bezier points should be > 1");
    EXPECT_EQ(series->NumBezierPoints(), 10);
}

TEST_F(BezierTest, NoMoreSegmentsThanPixels)
{
    for (double v : {0.0, 1.0, 0.0}) series->AddPointY(v);
    series->SetNumBezierPoints(2147483647);
    chart.Draw();
    // The curve spans the chart's width and height at most: one segment per pixel of its box.
    const std::vector<std::string> lines = Drawn("LineTo");
    const int x0 = series->ValueToScreenX(0), x2 = series->ValueToScreenX(2);
    const int top = series->ValueToScreenY(1), bottom = series->ValueToScreenY(0);
    EXPECT_EQ(static_cast<int>(lines.size()), (x2 - x0) + (bottom - top));
    EXPECT_EQ(lines.back(), "LineTo(" + At(2) + ")");
}

TEST_F(BezierTest, EachCurveInItsLastPointsColour)
{
    series->AddPointY(0, "", 0x0000FF);
    series->AddPointY(50, "", 0x00FF00);
    series->AddPointY(0, "", 0xFF0000);
    series->AddPointY(50, "", 0x00FFFF);
    series->AddPointY(0, "", 0xFF00FF);
    series->SetBezierStyle(bsBezier3);
    series->SetNumBezierPoints(2);
    const struct {
        bool EachPoint, EachLine;
        std::vector<TColor> Colours;
    } cases[] = {
        {true, true, {0xFF0000, 0xFF0000, 0xFF00FF, 0xFF00FF}},
        {true, false, {}},
        {false, true, {}},
    };
    for (const auto& c : cases) {
        series->SetColorEachPoint(c.EachPoint);
        series->SetColorEachLine(c.EachLine);
        series->LinePen().SetColor(0x101010);
        chart.Draw();
        std::vector<TColor> colours;
        for (const TRecordedCall& call : roundtest::SeriesCalls(chart, "Bezier"))
            if (call.Name == "LineTo") colours.push_back(call.PenColor);
        const std::vector<TColor> expected = c.Colours.empty() ? std::vector<TColor>(4, 0x101010) : c.Colours;
        EXPECT_EQ(colours, expected) << c.EachPoint << c.EachLine;
    }
}

// A point a point hook takes cuts the curve as it cuts a line: the hook (here as the axis breaks
// draw a point inside a break, in the break's gap) draws on from where the curve stopped, and the
// next piece starts where the hook left the line.
TEST_F(BezierTest, APointAHookTakesCutsTheCurve)
{
    for (double v : {0.0, 100.0, 0.0, 100.0, 0.0, 100.0, 0.0}) series->AddPointY(v);
    series->SetBezierStyle(bsBezier3);
    series->SetNumBezierPoints(4);
    struct TBreakHook : TDrawPointHook {
        TChartAxis* Axis = nullptr;
        std::vector<int> Drawn;
        void HookedRuns(TCustomChartSeries*, std::vector<std::pair<int, int>>& runs) override { runs = {{3, 3}}; }
        void DrawPoint(TCustomChartSeries* each, int index) override
        {
            Drawn.push_back(index);
            static_cast<TChartSeries*>(each)->DrawPointShape(index, 6, 2.5, 3.5, Axis);
        }
    } hook;
    hook.Axis = chart.BottomAxis();
    chart.DrawPointHooks.Add(&hook, &hook);
    chart.Draw();
    chart.DrawPointHooks.Remove(&hook);
    EXPECT_EQ(hook.Drawn, std::vector<int>{3});
    const std::string gap = std::to_string(chart.BottomAxis()->CalcPosValue(2.5) + 3) + "," +
                            std::to_string(series->ValueToScreenY(100));
    // Points 0 .. 2 make one curve; the hook's line runs from its end into the gap; from there
    // the next curve goes over points 4 and 5 (point 6 alone makes none).
    EXPECT_EQ(Drawn("MoveTo"),
              (std::vector<std::string>{"MoveTo(" + At(0) + ")", "MoveTo(" + At(2) + ")", "MoveTo(" + gap + ")"}));
    const std::vector<std::string> lines = Drawn("LineTo");
    ASSERT_EQ(lines.size(), 4u + 1u + 4u);
    EXPECT_EQ(lines[3], "LineTo(" + At(2) + ")");
    EXPECT_EQ(lines[4], "LineTo(" + gap + ")");
    EXPECT_EQ(lines[8], "LineTo(" + At(5) + ")");
}

// Each point shows one pointer when a hook takes some of them: the series' own points in its
// pointer pass, a taken point where the hook drew it.
TEST_F(BezierTest, APointAHookTakesLeavesOnePointerPerPoint)
{
    series->Pointer().SetVisible(true);
    series->Pointer().SetStyle(psRectangle);
    for (double v : {0.0, 100.0, 0.0, 100.0, 0.0, 100.0, 0.0}) series->AddPointY(v);
    series->SetBezierStyle(bsBezier3);
    struct TBreakHook : TDrawPointHook {
        TChartAxis* Axis = nullptr;
        std::vector<std::pair<int, int>> Runs;
        void HookedRuns(TCustomChartSeries*, std::vector<std::pair<int, int>>& runs) override { runs = Runs; }
        void DrawPoint(TCustomChartSeries* each, int index) override
        {
            static_cast<TChartSeries*>(each)->DrawPointShape(index, 6, 50, 60, Axis);
        }
    } hook;
    hook.Axis = chart.LeftAxis();
    for (const auto& runs : {std::vector<std::pair<int, int>>{{3, 3}}, {{1, 2}}, {{0, 0}, {5, 6}}}) {
        hook.Runs = runs;
        chart.DrawPointHooks.Add(&hook, &hook);
        chart.Draw();
        chart.DrawPointHooks.Remove(&hook);
        const std::vector<std::string> pointers = Drawn("Rectangle");
        const std::set<std::string> places(pointers.begin(), pointers.end());
        EXPECT_EQ(pointers.size(), 7u) << "taken from " << runs.front().first;
        EXPECT_EQ(places.size(), pointers.size()) << "taken from " << runs.front().first;
    }
}

// In 3D a Bezier series sharing its depth slot with another draws its curves as it does alone
// (the chart's room moves them a little).
TEST_F(BezierTest, ASharedDepthSlotKeepsTheCurves)
{
    const double values[] = {0.0, 100.0, 0.0, 100.0, 0.0};
    for (double v : values) series->AddPointY(v);
    series->SetBezierStyle(bsBezier3);
    series->ZOrder = 0;
    chart.SetView3D(true);
    chart.Draw();
    const std::vector<std::string> alone = Drawn("LineTo");
    ASSERT_FALSE(alone.empty());
    auto* other = new TBezierSeries(&chart);
    other->SetParentChart(&chart);
    for (double v : values) other->AddPointY(v);
    other->ZOrder = 0;
    chart.Draw();
    EXPECT_EQ(Drawn("LineTo").size(), alone.size());
}

TEST_F(BezierTest, PointersByNullTreatment)
{
    series->Pointer().SetVisible(true);
    series->Pointer().SetStyle(psRectangle);
    series->AddPointY(10);
    series->AddNullPoint();
    series->AddPointY(30);
    for (const auto& [treat, pointers] : {std::pair{tnDontPaint, 2u}, std::pair{tnSkip, 3u}, std::pair{tnIgnore, 3u}}) {
        series->SetTreatNulls(treat);
        chart.Draw();
        EXPECT_EQ(Drawn("Rectangle").size(), pointers) << treat;
    }
}

TEST_F(BezierTest, GalleryLookAndColour)
{
    series->SetGalleryLook();
    EXPECT_EQ(series->PointCount(), 3);
    EXPECT_TRUE(series->ColorEachPoint());
    EXPECT_FALSE(series->Pointer().Draw3D());
    EXPECT_EQ(series->BezierStyle(), bsBezier3);
    series->SetSeriesColor(0x336699);
    EXPECT_EQ(series->LinePen().Color(), 0x336699);
    EXPECT_EQ(series->GetEditorClassName(), "TCustomSeriesEditor");
}

TEST(DonutSeries, HoleOfFiftyPercentKeptOnCopies)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    auto* donut = seriestest::AddSeriesTo<TDonutSeries>(chart);
    EXPECT_EQ(donut->DonutPercent(), 50);
    EXPECT_EQ(donut->GetEditorClassName(), "TDonutSeriesEditor");
    const struct {
        int Source;
        int Copied;
    } cases[] = {{0, 50}, {-10, 50}, {30, 30}, {75, 75}};
    for (const auto& c : cases) {
        auto* source = seriestest::AddSeriesTo<TDonutSeries>(chart);
        source->SetDonutPercent(c.Source);
        auto* copy = seriestest::AddSeriesTo<TDonutSeries>(chart);
        copy->AssignFormat(source);
        EXPECT_EQ(copy->DonutPercent(), c.Copied) << c.Source;
    }
    // From a plain pie, whose hole is none, the donut keeps a hole.
    auto* pie = seriestest::AddSeriesTo<TPieSeries>(chart);
    auto* copy = seriestest::AddSeriesTo<TDonutSeries>(chart);
    copy->AssignFormat(pie);
    EXPECT_EQ(copy->DonutPercent(), 50);
}

}  // namespace
