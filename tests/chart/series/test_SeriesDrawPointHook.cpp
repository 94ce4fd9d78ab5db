// The chart's point hook as the series meet it: a series asks once per drawing for the runs the
// hook takes, hands it exactly those points and draws the others itself; a line leaves its
// single-polyline path while the hook holds points, and draws a point inside a break at the
// break's gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/series/Series.h"
#include "support_SeriesTest.h"

namespace {

// Takes fixed runs of every series and notes what it was asked and handed.
class TRunsHook : public TDrawPointHook {
public:
    std::vector<std::pair<int, int>> Runs;
    int Asked = 0;
    std::vector<int> Drawn;
    void HookedRuns(TCustomChartSeries*, std::vector<std::pair<int, int>>& runs) override
    {
        ++Asked;
        runs = Runs;
    }
    void DrawPoint(TCustomChartSeries*, int index) override { Drawn.push_back(index); }
};

class DrawPointHookTest : public testing::Test {
protected:
    void SetUp() override { seriestest::StartSeriesModules(); }
    void TearDown() override { chart.DrawPointHooks.Remove(&hook); }
    seriestest::TTestChart chart;
    TRunsHook hook;
};

}  // namespace

TEST_F(DrawPointHookTest, TheHookDrawsItsRunsAndTheSeriesTheRest)
{
    auto* series = seriestest::AddSeriesTo<seriestest::TTestSeries>(chart);
    for (int i = 0; i < 8; ++i) series->AddPointXY(i, i);
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> runs;
        std::vector<int> hooked, own;
    } cases[] = {
        {"no runs", {}, {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"two runs", {{2, 3}, {6, 6}}, {2, 3, 6}, {0, 1, 4, 5, 7}},
        {"everything", {{0, 7}}, {0, 1, 2, 3, 4, 5, 6, 7}, {}},
    };
    chart.DrawPointHooks.Add(&hook, &hook);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hook.Runs = c.runs;
        hook.Drawn.clear();
        hook.Asked = 0;
        series->DrawnPoints.clear();
        chart.Draw();
        EXPECT_EQ(hook.Drawn, c.hooked);
        EXPECT_EQ(series->DrawnPoints, c.own);
        EXPECT_EQ(hook.Asked, 1);
    }
}

TEST_F(DrawPointHookTest, WithoutAHookNothingIsAsked)
{
    auto* series = seriestest::AddSeriesTo<seriestest::TTestSeries>(chart);
    for (int i = 0; i < 4; ++i) series->AddPointXY(i, i);
    chart.Draw();
    EXPECT_EQ(series->DrawnPoints, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(hook.Asked, 0);
}

TEST_F(DrawPointHookTest, ALineDrawsTheStretchesBetweenTheHooksPointsInOneCallEach)
{
    auto* line = seriestest::AddSeriesTo<TLineSeries>(chart);
    line->SetDrawStyle(dsAll);
    for (int i = 0; i < 8; ++i) line->AddPointXY(i, i % 2);
    const auto polylines = [&] {
        chart.Draw();
        return chart.Recording().Texts("Polyline").size();
    };
    // The chart's own parts draw polylines too: the line's one is counted apart.
    chart.DrawPointHooks.Add(&hook, &hook);
    const std::size_t withLine = polylines();
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> runs;
        bool pointers;
        std::size_t lines;
        std::vector<int> hooked;
    } cases[] = {
        {"one point in the middle", {{3, 3}}, false, 2, {3}},
        {"a run and a last point", {{2, 4}, {7, 7}}, false, 2, {2, 3, 4, 7}},
        {"the first point", {{0, 0}}, false, 1, {0}},
        // Pointers come between the hook's points: the line goes point by point.
        {"pointers shown", {{3, 3}}, true, 0, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line->Pointer().SetVisible(c.pointers);
        hook.Runs = c.runs;
        hook.Drawn.clear();
        EXPECT_EQ(polylines(), withLine - 1 + c.lines);
        EXPECT_EQ(hook.Drawn, c.hooked);
    }
}

TEST_F(DrawPointHookTest, APointInsideABreakIsDrawnHalfAGapPastTheBreakStart)
{
    auto* line = seriestest::AddSeriesTo<TLineSeries>(chart);
    for (int i = 0; i < 3; ++i) line->AddPointXY(i * 10, 5);
    chart.BottomAxis()->SetRange(0, 20);
    chart.LeftAxis()->SetRange(0, 10);
    chart.Draw();
    TChartAxis* bottom = chart.BottomAxis();
    // Drawing point 1 after point 0 ends the line at the break start plus half the gap.
    struct TBreakHook : TDrawPointHook {
        TChartAxis* Axis = nullptr;
        void HookedRuns(TCustomChartSeries*, std::vector<std::pair<int, int>>& runs) override { runs = {{1, 1}}; }
        void DrawPoint(TCustomChartSeries* series, int index) override
        {
            static_cast<TChartSeries*>(series)->DrawPointShape(index, 6, 8, 12, Axis);
        }
    } breakHook;
    breakHook.Axis = bottom;
    chart.DrawPointHooks.Add(&breakHook, &breakHook);
    chart.Draw();
    chart.DrawPointHooks.Remove(&breakHook);
    const std::string end = std::to_string(bottom->CalcPosValue(8) + 3) + "," +
                            std::to_string(chart.LeftAxis()->CalcPosValue(5));
    const std::vector<std::string> lines = chart.Recording().Texts("LineTo");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "LineTo(" + end + ")"), lines.end());
    // The base series draws nothing for such a point.
    auto* plain = seriestest::AddSeriesTo<seriestest::TTestSeries>(chart);
    plain->AddPointXY(1, 1);
    chart.Recording().Clear();
    static_cast<TChartSeries*>(plain)->DrawPointShape(0, 6, 0, 2, bottom);
    EXPECT_TRUE(chart.Recording().Calls.empty());
}

// A line whose first point in draw order lies inside a break starts there: the break's
// drawing reads no point of the drawing before, whichever road the line takes.
TEST_F(DrawPointHookTest, ALineStartingInsideABreakDrawsNothingFromTheDrawingBefore)
{
    struct TFirstPointHook : TDrawPointHook {
        TChartAxis* Axis = nullptr;
        void HookedRuns(TCustomChartSeries*, std::vector<std::pair<int, int>>& runs) override { runs = {{0, 0}}; }
        void DrawPoint(TCustomChartSeries* series, int index) override
        {
            static_cast<TChartSeries*>(series)->DrawPointShape(index, 6, -1, 1, Axis);
        }
    } breakHook;
    breakHook.Axis = chart.BottomAxis();
    const struct {
        const char* name;
        std::function<void(TLineSeries&)> look;
    } cases[] = {
        {"in one call", [](TLineSeries& line) { line.Pointer().SetVisible(false); }},
        {"point by point, with pointers", [](TLineSeries& line) { line.Pointer().SetVisible(true); }},
        {"point by point, stairs in 3D",
         [](TLineSeries& line) {
             line.SetStairs(true);
             line.ParentChart()->SetView3D(true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chart.RemoveAndFreeSeries(nullptr);
        chart.SetView3D(false);
        auto* line = seriestest::AddSeriesTo<TLineSeries>(chart);
        for (int i = 0; i < 5; ++i) line->AddPointXY(i, i % 2);
        chart.BottomAxis()->SetRange(0, 4);
        chart.LeftAxis()->SetRange(0, 1);
        c.look(*line);
        chart.DrawPointHooks.Add(&breakHook, &breakHook);
        chart.Draw();
        // The last point of that drawing; the next one draws the line lower.
        const std::string last = std::to_string(line->GetPointScreenX(4)) + "," + std::to_string(line->GetPointScreenY(4));
        line->SetYValue(4, 0.5);
        chart.Recording().Clear();
        chart.Draw();
        chart.DrawPointHooks.Remove(&breakHook);
        const std::vector<std::string> moves = chart.Recording().Texts("MoveTo");
        EXPECT_EQ(std::find(moves.begin(), moves.end(), "MoveTo(" + last + ")"), moves.end());
    }
}

// A shape drawn through many points at once is handed the runs of its own points as pieces, and
// the hook its points in their places between them; a pass after the shape (markers) walks the
// same runs and hands the hook nothing again.
TEST_F(DrawPointHookTest, AShapeDrawnAtOnceGoesInPiecesAroundTheHooksPoints)
{
    auto* series = seriestest::AddSeriesTo<seriestest::TTestSeries>(chart);
    for (int i = 0; i < 8; ++i) series->AddPointXY(i, i);
    // Pieces and the hook's points in the order they came.
    std::vector<std::string> walk;
    struct TLoggingHook : TRunsHook {
        std::vector<std::string>* Walk = nullptr;
        void DrawPoint(TCustomChartSeries*, int index) override { Walk->push_back("h" + std::to_string(index)); }
    } logging;
    logging.Walk = &walk;
    const auto piece = [&walk](int from, int to) { walk.push_back(std::to_string(from) + "-" + std::to_string(to)); };
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> runs;
        int first, last;
        std::vector<std::string> walk, ownRuns;
    } cases[] = {
        {"no runs", {}, 0, 7, {"0-7"}, {"0-7"}},
        {"inside", {{2, 3}, {6, 6}}, 0, 7, {"0-1", "h2", "h3", "4-5", "h6", "7-7"}, {"0-1", "4-5", "7-7"}},
        {"at both ends", {{0, 0}, {7, 7}}, 0, 7, {"h0", "1-6", "h7"}, {"1-6"}},
        {"everything", {{0, 7}}, 0, 7, {"h0", "h1", "h2", "h3", "h4", "h5", "h6", "h7"}, {}},
        {"a part of the points", {{1, 2}, {5, 6}}, 2, 5, {"h2", "3-4", "h5"}, {"3-4"}},
    };
    chart.DrawPointHooks.Add(&logging, &logging);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logging.Runs = c.runs;
        const THookedPoints hooked(series);
        walk.clear();
        hooked.DrawPieces(series, c.first, c.last, piece);
        EXPECT_EQ(walk, c.walk);
        walk.clear();
        hooked.ForEachOwnRun(c.first, c.last, piece);
        EXPECT_EQ(walk, c.ownRuns);
    }
    chart.DrawPointHooks.Remove(&logging);
}

// A hook that draws a label puts its own font on the canvas; the series' next point or mark
// draws with the font the series had there, not with the hook's.
TEST_F(DrawPointHookTest, AHooksFontIsOffTheCanvasAfterItsPoint)
{
    auto* series = seriestest::AddSeriesTo<seriestest::TTestSeries>(chart);
    for (int i = 0; i < 4; ++i) series->AddPointXY(i, i);
    struct TLabellingHook : TRunsHook {
        void DrawPoint(TCustomChartSeries* series, int) override
        {
            TDuvFont font;
            font.SetName("Courier New");
            font.SetSizeFloat(19.5f);
            font.SetStyle(TFontStyles{fsBold});
            font.SetColor(clLime);
            font.SetInterCharSize(3);
            font.GetShadow()->SetSize(2);
            series->ParentChart()->Canvas().AssignFont(font);
        }
    } labelling;
    labelling.Runs = {{1, 2}};
    chart.DrawPointHooks.Add(&labelling, &labelling);
    TCanvas3D& canvas = chart.Canvas();
    TDuvFont own;
    own.SetName("Tahoma");
    own.SetSize(9);
    own.SetColor(clNavy);
    canvas.AssignFont(own);
    const auto fontText = [](TDuvFont& font) {
        return font.Name() + " " + std::to_string(font.GetSizeFloat()) + " " + std::to_string(font.Color()) + " " +
               std::to_string(font.Style().Contains(fsBold)) + " " + std::to_string(font.InterCharSize()) + " " +
               std::to_string(font.PeekShadow() ? font.PeekShadow()->HorizSize() : 0);
    };
    const std::string before = fontText(canvas.Font());
    const THookedPoints hooked(series);
    for (int i = 0; i < 4; ++i) {
        hooked.Draw(series, i);
        EXPECT_EQ(fontText(canvas.Font()), before) << "after point " << i;
    }
    chart.DrawPointHooks.Remove(&labelling);
}
