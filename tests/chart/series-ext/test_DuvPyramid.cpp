// The pyramid: slices stacked from the base to the apex, gaps at null points with the faces
// that border them, the order under an inverted axis, margins, extents, legend symbol, hit
// test, marks, blending, and values that sum to 0.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvPyramid.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"

using seriestest::TTestChart;

namespace {

// Checks the pyramid's shape through the slices it computes, and its drawing through the calls a
// recording canvas noted. The fixture puts one named series on a test chart, and the name is how
// Drawn finds that series' calls. Slices, screen positions and HalfBase depend on the axis scales,
// so the tests draw the chart before they read them. The expected sizes follow one rule: a slice
// is as high as its value, and the width and depth left shrink evenly from the full base to
// nothing at the sum of all values.
class PyramidTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        series = new TPyramidSeries(&chart);
        series->SetName("Pyramid");
        series->SetParentChart(&chart);
    }
    std::vector<std::string> Drawn(const std::string& name)
    {
        return roundtest::Texts(roundtest::SeriesCalls(chart, "Pyramid"), name);
    }
    // Half the base width: half a horizontal axis unit times SizePercent.
    double HalfBase() const { return std::abs(series->CalcXSizeValue(1)) * series->SizePercent() * 0.005; }
    TTestChart chart;
    TPyramidSeries* series = nullptr;
};

TEST_F(PyramidTest, OnePointIsAWholePyramid)
{
    series->AddPointY(10);
    chart.Draw();
    const TPyramidSlice s = series->Slice(0);
    ASSERT_TRUE(s.Valid);
    // HalfBase multiplies by 0.005, which is a half times a hundredth. With an axis unit of 200
    // pixels and a SizePercent of 50 it would give 50 pixels to each side of the centre.
    const double x = series->ValueToScreenX(0), a = HalfBase();
    EXPECT_FLOAT_EQ(s.Rect.Left, static_cast<float>(x - a));
    EXPECT_FLOAT_EQ(s.Rect.Right, static_cast<float>(x + a));
    EXPECT_EQ(s.Rect.Bottom, series->ValueToScreenY(0));
    // The only value is also the total, so the slice reaches from 0 to the full height.
    EXPECT_EQ(s.Rect.Top, series->ValueToScreenY(10));
    // Up to the apex: no top face width or depth left.
    EXPECT_EQ(s.TopHalfWidth, 0);
    EXPECT_EQ(s.TopHalfDepth, 0);
    EXPECT_FALSE(Drawn("PolygonFloat").empty());
}

TEST_F(PyramidTest, SlicesNarrowWithTheirShare)
{
    for (double v : {2.0, 3.0, 5.0}) series->AddPointY(v);
    chart.SetView3D(true);
    chart.Draw();
    const double a = HalfBase(), depth = series->EndZ - series->StartZ;
    const struct {
        // Below is the sum of the values under the slice and Top the sum including it. The values
        // add up to 10, so one unit is a tenth of the height.
        int Index;
        double Below, Top;
    } cases[] = {{0, 0, 2}, {1, 2, 5}, {2, 5, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        const TPyramidSlice s = series->Slice(c.Index);
        ASSERT_TRUE(s.Valid);
        // The percentage of the base left at the slice's bottom and top. Slice 1 starts at 2 and
        // ends at 5, which leaves 80 and 50: its bottom is 1.6 times the half base wide and its
        // top half width is 0.5 times the half base.
        const double pb = 100 - c.Below * 10, pt = 100 - c.Top * 10;
        EXPECT_NEAR(s.Rect.Right - s.Rect.Left, 2 * pb * a * 0.01, 1e-3);
        EXPECT_NEAR(s.TopHalfWidth, a * pt * 0.01, 1e-9);
        // The depth shrinks from the front and back alike, so each side takes half of what is
        // lost. For slice 1 that is 20 percent lost, a tenth of the depth at each side.
        EXPECT_NEAR(s.ZFront - series->StartZ, (100 - pb) * depth * 0.005, 1e-3);
        EXPECT_NEAR(series->EndZ - s.ZBack, (100 - pb) * depth * 0.005, 1e-3);
        EXPECT_NEAR(s.TopHalfDepth, pt < 100 ? pt * depth * 0.005 : 0, 1e-9);
        // Only the lowest slice shows its bottom; none borders a gap.
        EXPECT_EQ(s.BottomFace, c.Index == 0);
        EXPECT_FALSE(s.TopFace);
    }
}

TEST_F(PyramidTest, ANullPointLeavesAGapBorderedByFaces)
{
    series->AddPointY(3);
    // The null point keeps its value of 3 in the sum. The slices are then 0 to 3 and 6 to 10, with
    // the gap between them.
    series->AddNullValue(3);
    series->AddPointY(4);
    chart.SetView3D(true);
    chart.Draw();
    EXPECT_FALSE(series->Slice(1).Valid);
    const TPyramidSlice below = series->Slice(0), above = series->Slice(2);
    ASSERT_TRUE(below.Valid);
    ASSERT_TRUE(above.Valid);
    EXPECT_TRUE(below.TopFace);
    EXPECT_TRUE(above.BottomFace);
    // The gap is as high as the null point's value.
    EXPECT_EQ(above.Rect.Bottom, series->ValueToScreenY(6));
    // Flat, no face is drawn.
    chart.SetView3D(false);
    // The slices are read again after a new draw, since the faces depend on the view.
    chart.Draw();
    EXPECT_FALSE(series->Slice(0).TopFace);
    EXPECT_FALSE(series->Slice(2).BottomFace);
}

TEST_F(PyramidTest, AnInvertedAxisTurnsTheOrders)
{
    // No points and no drawing are needed: the answers follow the axis setting as it is at the
    // moment of asking. The order in depth is the opposite of the order along the axis in both
    // states.
    EXPECT_TRUE(series->ReversesLegendOrder());
    EXPECT_TRUE(series->DrawForwardOnAxis());
    EXPECT_FALSE(series->DrawForwardInDepth());
    chart.LeftAxis()->SetInverted(true);
    EXPECT_FALSE(series->ReversesLegendOrder());
    EXPECT_FALSE(series->DrawForwardOnAxis());
    EXPECT_TRUE(series->DrawForwardInDepth());
}

TEST_F(PyramidTest, MarginsExtentsAndLegendSymbol)
{
    auto* second = new TPyramidSeries(&chart);
    second->SetParentChart(&chart);
    for (double v : {4.0, -6.0}) second->AddPointY(v);
    int left = 0, right = 0;
    second->GetHorizMargins(left, right);
    EXPECT_EQ(left, 20);
    EXPECT_EQ(right, 20);
    // The second pyramid on the chart stands at position 1 and takes half a unit to each side,
    // from 0.5 to 1.5.
    EXPECT_EQ(second->MinXValue(), 0.5);
    EXPECT_EQ(second->MaxXValue(), 1.5);
    EXPECT_EQ(second->MinYValue(), 0);
    // The values count by their size: 4 and 6 give 10, where a plain sum would give -2.
    EXPECT_EQ(second->MaxYValue(), 10);
    EXPECT_TRUE(second->ColorEachPoint());
    chart.Recording().Clear();
    second->PaintLegendSymbol(0, {10, 20, 30, 40});
    ASSERT_FALSE(chart.Recording().Calls.empty());
    // A triangle in the given rectangle: both lower corners and the middle of the upper edge, at
    // (10 + 30) / 2 = 20.
    EXPECT_EQ(chart.Recording().Calls.back().Text(), "Polygon([10:40 20:20 30:40])");
}

TEST_F(PyramidTest, HitTestMarksAndValuesSummingToZero)
{
    for (double v : {4.0, 6.0}) series->AddPointY(v);
    series->Marks().SetVisible(true);
    chart.Draw();
    const int x = series->ValueToScreenX(0);
    // The slices run from 0 to 4 and from 4 to 10, so the heights 2 and 7 lie inside the first and
    // the second.
    EXPECT_EQ(series->PointAtScreen(x, series->ValueToScreenY(2)), 0);
    EXPECT_EQ(series->PointAtScreen(x, series->ValueToScreenY(7)), 1);
    // Two pixels beyond half the base is outside the pyramid even at its widest.
    EXPECT_EQ(series->PointAtScreen(x + static_cast<int>(HalfBase()) + 2, series->ValueToScreenY(2)), -1);
    // Each mark's top at its slice's top.
    for (const auto& [index, top] : {std::pair{0, 4.0}, std::pair{1, 10.0}}) {
        const TSeriesMarkPosition* p = series->Marks().Positions().PositionAt(index);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->LeftTop.Y, series->ValueToScreenY(top)) << index;
    }
    // A total of 0 has no height to share: nothing drawn, nothing hit.
    series->ClearPoints();
    // The sizes would add up to 10, but the signed sum is 0, and that is the case wanted here.
    for (double v : {5.0, -5.0}) series->AddPointY(v);
    series->Marks().SetVisible(false);
    chart.Draw();
    EXPECT_TRUE(Drawn("PolygonFloat").empty());
    EXPECT_EQ(series->PointAtScreen(x, series->ValueToScreenY(0)), -1);
}

TEST_F(PyramidTest, BlendsOnlyOnACanvasThatBlendsByItself)
{
    specialtest::UseBlendRecording(chart);
    series->AddPointY(5);
    series->SetTransparency(40);
    chart.Draw();
    EXPECT_TRUE(specialtest::CallsNamed(chart, {"Blend.Onto"}).empty());
    // Only this flag differs between the two drawings, so it alone decides whether the
    // transparency leads to a blend.
    chart.Canvas().NativeBlending = true;
    chart.Draw();
    // The whole list is compared, so it must hold a single blend, with the transparency passed on
    // as 40.
    EXPECT_EQ(specialtest::CallsNamed(chart, {"Blend.Onto"}), std::vector<std::string>{"Blend.Onto(40)"});
}

}  // namespace
