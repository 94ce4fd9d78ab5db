// The volume pipe: its outline for the narrowing settings, the sections' shares of the area (and
// of a plain rectangle when both ends come out equal), null points and a zero total, the marks'
// room and place, the 3D cones, the hit test and the sample values.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvVolumePipe.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "platform/core/Random.h"

using seriestest::TTestChart;

namespace {

// Shoelace area of a polygon.
double AreaOf(const TPointArray& p)
{
    double twice = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const TPoint& a = p[i];
        const TPoint& b = p[(i + 1) % p.size()];
        twice += static_cast<double>(a.X) * b.Y - static_cast<double>(b.X) * a.Y;
    }
    return std::fabs(twice) / 2;
}

TEST(VolumePipeShape, OutlineNarrowsByConePercent)
{
    const TRect rect{0, 0, 400, 200};
    const struct {
        int Cone;
        TPointArray Outline;
    } cases[] = {
        // The right end as high as the rectangle, the left end inset by 2 at top and bottom.
        {0, {{2, 2}, {398, 0}, {398, 200}, {2, 198}}},
        {30, {{2, 2}, {398, 30}, {398, 170}, {2, 198}}},
        {31, {{2, 2}, {398, 30}, {398, 170}, {2, 198}}},  // halved by whole numbers
        {100, {{2, 2}, {398, 100}, {398, 100}, {2, 198}}},  // the right end a point
        {-5, {{2, 2}, {398, -4}, {398, 204}, {2, 198}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ComputeVolumePipe(rect, c.Cone, {1}, {false}).Outline, c.Outline) << c.Cone;
}

TEST(VolumePipeShape, SectionsTakeTheirShareOfTheArea)
{
    const TVolumePipe pipe = ComputeVolumePipe({0, 0, 400, 200}, 30, {1, 1, 2}, {false, false, false});
    ASSERT_EQ(pipe.Sections.size(), 3u);
    const double total = AreaOf(pipe.Outline);
    EXPECT_NEAR(AreaOf(pipe.Sections[2]) / total, 0.5, 0.01);
    EXPECT_NEAR(AreaOf(pipe.Sections[0]) / total, 0.25, 0.01);
    // Consecutive sections share their border; the last ends at the right end.
    EXPECT_EQ(pipe.Sections[1][2], pipe.Sections[0][1]);
    EXPECT_EQ(pipe.Sections[2][1].X, 398);
    EXPECT_EQ(pipe.Sections[0][2], (TPoint{2, 2}));
}

TEST(VolumePipeShape, EqualEndsMakeARectangleWithEvenShares)
{
    // (200 x (2 div 2) x 1 %) = 2: both ends 196 pixels high.
    const TVolumePipe pipe = ComputeVolumePipe({0, 0, 400, 200}, 2, {1, 1, 2}, {false, false, false});
    ASSERT_EQ(pipe.Outline[2].Y - pipe.Outline[1].Y, pipe.Outline[3].Y - pipe.Outline[0].Y);
    const int w = pipe.Outline[1].X - pipe.Outline[0].X;
    const int xs[] = {pipe.Sections[0][0].X, pipe.Sections[1][0].X, pipe.Sections[2][0].X};
    EXPECT_EQ(xs[0] - 2, w / 4);
    EXPECT_EQ(xs[1] - 2, w / 2);
    EXPECT_EQ(xs[2] - 2, w);
}

TEST(VolumePipeShape, NullPointsAndZeroTotals)
{
    const TVolumePipe withNull = ComputeVolumePipe({0, 0, 400, 200}, 30, {1, 5, 1}, {false, true, false});
    EXPECT_FALSE(withNull.Sections[0].empty());
    EXPECT_TRUE(withNull.Sections[1].empty());
    // The null point's value still counts in the running sum: the next section starts where the
    // first ended and takes the null point's share too.
    EXPECT_EQ(withNull.Sections[2][2], withNull.Sections[0][1]);
    const TVolumePipe zero = ComputeVolumePipe({0, 0, 400, 200}, 30, {0, 0}, {false, false});
    EXPECT_TRUE(zero.Sections[0].empty());
    EXPECT_TRUE(zero.Sections[1].empty());
    const TVolumePipe opposite = ComputeVolumePipe({0, 0, 400, 200}, 30, {5, -5}, {false, false});
    EXPECT_FALSE(opposite.Sections[0].empty());
}

class VolumePipeTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        series = new TVolumePipeSeries(&chart);
        series->SetName("Pipe");
        series->SetParentChart(&chart);
    }
    std::vector<std::string> Drawn(const std::string& name)
    {
        return roundtest::Texts(roundtest::SeriesCalls(chart, "Pipe"), name);
    }
    TTestChart chart;
    TVolumePipeSeries* series = nullptr;
};

TEST_F(VolumePipeTest, UsesNoAxesAndHidesItsVerticalAxis)
{
    series->AddPointY(3);
    EXPECT_FALSE(series->UsesAxes());
    EXPECT_TRUE(series->IsPointInChartRect(0));
    EXPECT_TRUE(series->ColorEachPoint());
    EXPECT_EQ(series->ConePercent(), 30);
    chart.Draw();
    EXPECT_FALSE(chart.LeftAxis()->Visible());
}

// Above 100 the right end is a point already: the value is taken as 100 as it is set or read, so
// the drawing has nothing to write into the saved chart.
TEST_F(VolumePipeTest, ConePercentAbove100IsTakenAs100AsItIsSetOrRead)
{
    series->AddPointY(3);
    series->SetConePercent(150);
    EXPECT_EQ(series->ConePercent(), 100);
    series->SetConePercent(30);
    series->ForceSaveData = true;
    const std::string text = seriestest::ComponentTextOf(chart);
    const std::string from = "ConePercent = ";
    ASSERT_EQ(text.find(from), std::string::npos);
    std::string file = text;
    file.insert(file.find("    XValues."), "    " + from + "150\r\n");
    TChart read;
    seriestest::ReadComponentText(read, file);
    auto* pipe = dynamic_cast<TVolumePipeSeries*>(read.GetSeries(0));
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->ConePercent(), 100);
    const std::string saved = seriestest::ComponentTextOf(read);
    ASSERT_TRUE(read.CreatePanelBitmap());
    EXPECT_EQ(seriestest::ComponentTextOf(read), saved);
    ASSERT_EQ(pipe->Pipe().Outline.size(), 4u);
    EXPECT_EQ(pipe->Pipe().Outline[1], pipe->Pipe().Outline[2]);
}

TEST_F(VolumePipeTest, DrawsOneSectionPerValueThenTheOutline)
{
    for (double v : {1.0, 1.0, 2.0}) series->AddPointY(v);
    series->AddNullPoint();
    chart.Draw();
    const std::vector<std::string> polygons = Drawn("Polygon");
    ASSERT_EQ(polygons.size(), 4u);  // three sections, then the outline
    const TVolumePipe& pipe = series->Pipe();
    EXPECT_TRUE(pipe.Sections[3].empty());
    // The outline with the series pen and a clear brush, last.
    const std::vector<TRecordedCall> calls = roundtest::SeriesCalls(chart, "Pipe");
    const TRecordedCall* outline = nullptr;
    for (const TRecordedCall& call : calls)
        if (call.Name == "Polygon") outline = &call;
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->BrushStyle, bsClear);
}

TEST_F(VolumePipeTest, ValuesSummingToZeroDrawOnlyTheOutline)
{
    series->AddPointY(0);
    series->AddPointY(0);
    chart.Draw();
    EXPECT_EQ(Drawn("Polygon").size(), 1u);
}

TEST_F(VolumePipeTest, MarksMakeRoomAtTheTopAndSitOverTheirSection)
{
    for (double v : {1.0, 3.0}) series->AddPointY(v);
    series->Marks().SetVisible(false);
    chart.Draw();
    const int plain = series->Pipe().Outline[0].Y;
    series->Marks().SetVisible(true);
    chart.Draw();
    EXPECT_EQ(series->Pipe().Outline[0].Y - plain, chart.Recording().LineHeight);
    for (int i = 0; i < 2; ++i) {
        const TSeriesMarkPosition* position = series->Marks().Positions().PositionAt(i);
        ASSERT_NE(position, nullptr);
        const TPointArray& s = series->Pipe().Sections[static_cast<std::size_t>(i)];
        EXPECT_EQ(position->LeftTop.X, (s[0].X + s[2].X) / 2 - position->Width / 2) << i;
    }
}

TEST_F(VolumePipeTest, In3DEachSectionIsAConeWhoseDepthShrinks)
{
    for (double v : {1.0, 1.0, 2.0}) series->AddPointY(v);
    chart.SetView3D(true);
    chart.Draw();
    const TVolumePipe& pipe = series->Pipe();
    const int width = pipe.Outline[1].X - pipe.Outline[0].X, depth = series->EndZ - series->StartZ;
    int front = series->StartZ, back = series->EndZ;
    std::vector<std::string> expected;
    for (const TPointArray& s : pipe.Sections) {
        const int nearHeight = s[3].Y - s[2].Y, farHeight = s[0].Y - s[1].Y;
        const int percent = static_cast<int>(std::nearbyint(100.0 * farHeight / nearHeight));
        expected.push_back("Cone(false," + std::to_string(s[2].X) + "," + std::to_string(s[2].Y) + "," +
                           std::to_string(s[0].X) + "," + std::to_string(s[3].Y) + "," + std::to_string(front) + "," +
                           std::to_string(back) + ",true," + std::to_string(percent) + ")");
        const int step = static_cast<int>(std::nearbyint(depth * static_cast<double>(s[0].X - s[2].X) / width / 2));
        front += step;
        back -= step;
    }
    EXPECT_EQ(Drawn("Cone"), expected);
    EXPECT_GT(front, series->StartZ);
    EXPECT_TRUE(Drawn("Polygon").empty());
}

// In 3D a pipe sharing its depth slot with another draws its cones as it does alone.
TEST_F(VolumePipeTest, ASharedDepthSlotKeepsTheCones)
{
    for (double v : {1.0, 1.0, 2.0}) series->AddPointY(v);
    series->ZOrder = 0;
    chart.SetView3D(true);
    chart.Draw();
    const std::vector<std::string> alone = Drawn("Cone");
    ASSERT_EQ(alone.size(), 3u);
    auto* other = new TVolumePipeSeries(&chart);
    other->SetParentChart(&chart);
    other->AddPointY(5);
    other->ZOrder = 0;
    chart.Draw();
    EXPECT_EQ(Drawn("Cone"), alone);
}

// A point a point hook takes is the hook's to draw: its section stays open, flat or as a cone,
// and the other sections keep their places.
TEST_F(VolumePipeTest, ASectionAHookTakesIsLeftOpen)
{
    struct TTakesSecond : TDrawPointHook {
        void HookedRuns(TCustomChartSeries*, std::vector<std::pair<int, int>>& runs) override { runs = {{1, 1}}; }
        void DrawPoint(TCustomChartSeries*, int) override {}
    } hook;
    for (double v : {1.0, 1.0, 2.0}) series->AddPointY(v);
    for (const bool view3D : {false, true}) {
        SCOPED_TRACE(view3D ? "3D" : "2D");
        chart.SetView3D(view3D);
        const std::string shape = view3D ? "Cone" : "Polygon";
        chart.Draw();
        std::vector<std::string> expected = Drawn(shape);
        ASSERT_EQ(expected.size(), view3D ? 3u : 4u);
        expected.erase(expected.begin() + 1);
        chart.DrawPointHooks.Add(&hook, &hook);
        chart.Draw();
        chart.DrawPointHooks.Remove(&hook);
        EXPECT_EQ(Drawn(shape), expected);
    }
}

TEST_F(VolumePipeTest, HitTestFindsTheSectionUnderTheMouse)
{
    for (double v : {1.0, 1.0, 2.0}) series->AddPointY(v);
    chart.Draw();
    const TVolumePipe& pipe = series->Pipe();
    for (int i = 0; i < 3; ++i) {
        const TPointArray& s = pipe.Sections[static_cast<std::size_t>(i)];
        EXPECT_EQ(series->PointAtScreen((s[0].X + s[2].X) / 2, (s[0].Y + s[1].Y) / 2), i);
    }
    EXPECT_EQ(series->PointAtScreen(pipe.Outline[0].X - 5, pipe.Outline[0].Y + 20), -1);
}

TEST_F(VolumePipeTest, SamplesCountUpFromOneWithLabelsInTurn)
{
    SetRandSeed(7);
    series->FillSampleValues(7);
    ASSERT_EQ(series->PointCount(), 7);
    const char* labels[] = {"Cars", "Phones", "Tables", "Monitors", "Lamps", "Cars", "Phones"};
    for (int i = 0; i < 7; ++i) {
        std::string label;
        series->GetPointLabel(i, label);
        EXPECT_EQ(label, labels[i]);
        EXPECT_GE(series->YValues()->GetValueAt(i), 1);
        EXPECT_LE(series->YValues()->GetValueAt(i), 1000);
    }
    EXPECT_EQ(series->DefaultSampleCount(), 5);
}

}  // namespace
