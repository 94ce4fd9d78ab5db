// Bubble series: sizes from the radius on the axes, the axis range and margins the bubbles
// widen, hits, copying, streaming and the gallery.
#include <gtest/gtest.h>

#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/series/BubbleCh.h"
#include "support_AxisChart.h"

using namespace seriestest;

namespace {

using BubbleTest = AxisChartTest;

// Adds bubbles to the fixture's chart, draws it and compares sizes, recorded Ellipse calls, axis
// limits and click results with values worked out from the axes. Expected pixels come from X, Y
// and CalcSizeValue, so the tests draw before they ask for them. Call writes an expected call in
// the text form that Drawn returns. Tests that loop over settings free their series before the
// next round. The last test paints a real chart and reads its pixels instead of recorded calls.
std::string Call(const std::string& name, int a, int b, int c, int d)
{
    return name + "(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d) + ")";
}

TEST_F(BubbleTest, TheRadiusGivesThePointerItsPixelSizes)
{
    // 10 units span 50 pixels vertically and 20 horizontally.
    struct TCase {
        // Squared takes the vertical size for both directions, hence 50 by 50; without it the
        // width follows the bottom axis, 10 * 2 = 20.
        bool squared;
        int horizontal, vertical;
    } const cases[] = {{true, 50, 50}, {false, 20, 50}};
    for (const TCase& c : cases) {
        auto* bubbles = Add<TBubbleSeries>("Bubbles");
        bubbles->AddBubble(5, 5, 10);
        chart.Draw();
        // The scales are written after Draw, so the sizes follow these round numbers and not the
        // scale the drawing used.
        chart.LeftAxis()->PixelsPerValue = 5;
        chart.BottomAxis()->PixelsPerValue = 2;
        bubbles->SetSquared(c.squared);
        bubbles->SizePointerFor(0);
        EXPECT_EQ(bubbles->Pointer().HorizSize(), c.horizontal) << c.squared;
        EXPECT_EQ(bubbles->Pointer().VertSize(), c.vertical) << c.squared;
        FreeComponent(bubbles);
    }
}

TEST_F(BubbleTest, EachBubbleIsDrawnAsACircleOfItsOwnSize)
{
    for (const bool squared : {true, false}) {
        auto* bubbles = Add<TBubbleSeries>("Bubbles");
        bubbles->SetSquared(squared);
        bubbles->AddBubble(3, 4, 1, "", clRed);
        bubbles->AddBubble(7, 6, 2, "", clBlue);
        chart.Draw();
        std::vector<std::string> expected;
        // A bubble's box reaches one radius from the centre to either side. The first element
        // names std::tuple to fix the list's type; the second is converted to it.
        for (const auto& [x, y, r] : {std::tuple{3, 4, 1}, {7, 6, 2}}) {
            const int v = chart.LeftAxis()->CalcSizeValue(r);
            const int h = squared ? v : chart.BottomAxis()->CalcSizeValue(r);
            expected.push_back(Call("Ellipse", X(x) - h, Y(y) - v, X(x) + h, Y(y) + v));
        }
        EXPECT_EQ(Drawn("Bubbles", {"Ellipse"}), expected) << squared;
        std::vector<TColor> brushes;
        for (const TRecordedCall& call : enginetest::GroupCalls(chart.Recording().Calls, "Bubbles"))
            if (call.Name == "Ellipse") brushes.push_back(call.BrushColor);
        EXPECT_EQ(brushes, (std::vector<TColor>{clRed, clBlue}));
        FreeComponent(bubbles);
    }
}

TEST_F(BubbleTest, BubblesWidenTheAutomaticAxes)
{
    chart.LeftAxis()->SetAutomatic(true);
    chart.BottomAxis()->SetAutomatic(true);
    auto* bubbles = Add<TBubbleSeries>("Bubbles");
    bubbles->AddBubble(1, 100, 30);
    bubbles->AddBubble(2, 0, 5);
    // The radius counts in axis units here: 100 + 30 = 130 at the top and 0 - 5 = -5 at the
    // bottom.
    EXPECT_EQ(bubbles->MaxYValue(), 130);
    EXPECT_EQ(bubbles->MinYValue(), -5);
    chart.Draw();
    EXPECT_GE(chart.LeftAxis()->Maximum(), 130);
    EXPECT_LE(chart.LeftAxis()->Minimum(), -5);
    // The horizontal ends leave room for the first and the last bubble.
    int left = 0, top = 0, right = 0, bottom = 0;
    bubbles->AdjustAxisLimits(chart.BottomAxis(), left, top, right, bottom);
    // The first bubble, radius 30, sets the left margin and the last, radius 5, the right one.
    // Both are measured on the vertical axis because a new series is squared, so its width equals
    // its height.
    EXPECT_EQ(left, chart.LeftAxis()->CalcSizeValue(30));
    EXPECT_EQ(right, chart.LeftAxis()->CalcSizeValue(5));
    // Both margins go back to 0, so the comparison with four zeros proves two things: the vertical
    // axis gets no pixel margins, and the horizontal one gets none once InflateMargins is off.
    left = right = 0;
    bubbles->AdjustAxisLimits(chart.LeftAxis(), left, top, right, bottom);
    bubbles->Pointer().SetInflateMargins(false);
    bubbles->AdjustAxisLimits(chart.BottomAxis(), left, top, right, bottom);
    EXPECT_EQ(std::vector<int>({left, top, right, bottom}), std::vector<int>(4, 0));
    // Depth: the largest radius either way once the bubbles are solid.
    EXPECT_EQ(bubbles->MaxZValue(), 30);
    EXPECT_EQ(bubbles->MinZValue(), -30);
    bubbles->Pointer().SetDraw3D(false);
    EXPECT_EQ(bubbles->MaxZValue(), bubbles->GetEffectiveZOrder());
}

// The limits have to come from the radii of the whole list: 100 + 30 = 130 above and 0 - 12 = -12
// below. If they were taken from the pointer's current size, sizing it for the middle bubble,
// radius 5, would move them on the next draw.
TEST_F(BubbleTest, TheAxesDoNotFollowTheBubbleHandledLast)
{
    chart.LeftAxis()->SetAutomatic(true);
    chart.BottomAxis()->SetAutomatic(true);
    auto* bubbles = Add<TBubbleSeries>("Bubbles");
    bubbles->AddBubble(1, 100, 30);
    bubbles->AddBubble(2, 40, 5);
    bubbles->AddBubble(3, 0, 12);
    chart.Draw();
    const double minimum = chart.LeftAxis()->CurMinimum, maximum = chart.LeftAxis()->CurMaximum;
    // A click, a legend symbol or a drawing leaves the pointer sized for one bubble or another.
    for (int handled = 0; handled < bubbles->PointCount(); ++handled) {
        SCOPED_TRACE(handled);
        bubbles->SizePointerFor(handled);
        chart.Draw();
        EXPECT_EQ(chart.LeftAxis()->CurMinimum, minimum);
        EXPECT_EQ(chart.LeftAxis()->CurMaximum, maximum);
    }
}

TEST_F(BubbleTest, AClickInsideTheBubbleFindsIt)
{
    auto* bubbles = Add<TBubbleSeries>("Bubbles");
    bubbles->AddBubble(2, 2, 0.5);
    bubbles->AddBubble(6, 6, 2);
    chart.Draw();
    // The pixel radius of the second bubble; probes 2 pixels inside and outside it leave room for
    // rounding. The same offset from the small bubble, a quarter of the size, has to miss.
    const int big = chart.LeftAxis()->CalcSizeValue(2);
    EXPECT_EQ(bubbles->PointAtScreen(X(6) + big - 2, Y(6)), 1) << "the large bubble's own size counts";
    EXPECT_EQ(bubbles->PointAtScreen(X(6) + big + 2, Y(6)), -1);
    EXPECT_EQ(bubbles->PointAtScreen(X(2), Y(2)), 0);
    EXPECT_EQ(bubbles->PointAtScreen(X(2) + big - 2, Y(2)), -1) << "the small bubble keeps its small size";
}

TEST_F(BubbleTest, OnlyBubblesFeedBubblesAndTheFormatCopiesSquared)
{
    auto* a = Add<TBubbleSeries>("A");
    auto* b = Add<TBubbleSeries>("B");
    auto* points = Add<TPointSeries>("P");
    EXPECT_TRUE(a->AcceptsSourceSeries(b));
    EXPECT_FALSE(a->AcceptsSourceSeries(points));
    EXPECT_FALSE(a->AcceptsSourceSeries(a));
    // A new series is squared, so the false read from a below can have come only through
    // AssignFormat.
    b->SetSquared(false);
    a->AssignFormat(b);
    EXPECT_FALSE(a->Squared());
}

TEST_F(BubbleTest, ANewBubbleSeriesLooksAsTheGalleryShowsIt)
{
    auto* bubbles = Add<TBubbleSeries>("Bubbles");
    EXPECT_EQ(bubbles->Pointer().Style(), psCircle);
    EXPECT_FALSE(bubbles->Pointer().SizeChangeAllowed);
    EXPECT_TRUE(bubbles->ColorEachPoint());
    EXPECT_TRUE(bubbles->Marks().Transparent());
    EXPECT_FALSE(bubbles->Marks().Frame()->Visible());
    EXPECT_EQ(bubbles->RadiusValues()->Name(), "Radius");
    EXPECT_EQ(bubbles->GetEditorClassName(), "TBubbleSeriesEditor");
    EXPECT_EQ(bubbles->DefaultSampleCount(), 8);
    // A count of 0 asks for the default number of samples, 8 here. The loop below indexes that
    // many radii, so the count is asserted first.
    bubbles->FillSampleValues(0);
    ASSERT_EQ(bubbles->PointCount(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_GT(bubbles->RadiusValues()->GetValueAt(i), 0);
    bubbles->SetGalleryLook();
    EXPECT_TRUE(bubbles->Pointer().GetGradient()->Visible());
    EXPECT_EQ(bubbles->GetGradient(), bubbles->Pointer().GetGradient());
    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TBubbleSeries::StaticClass(), 0);
    ASSERT_TRUE(type);
    EXPECT_EQ(*type->Description, "Bubble");
    EXPECT_EQ(*type->GalleryPage, "Standard");
    EXPECT_EQ(type->NumGallerySeries, 1);
}

TEST_F(BubbleTest, BubblesSurviveTheStreamWithTheirRadii)
{
    auto* bubbles = Add<TBubbleSeries>("Bubbles");
    bubbles->AddBubble(1, 2, 3, "one", clRed);
    bubbles->AddBubble(4, 5, 6);
    bubbles->SetSquared(false);
    bubbles->DataLoaded = true;
    const std::string text = ComponentTextOf(chart);
    TTestChart other;
    ReadComponentText(other, text);
    ASSERT_EQ(other.SeriesList().Count(), 1);
    auto* read = dynamic_cast<TBubbleSeries*>(other.SeriesList().GetSeries(0));
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(Describe(*read), Describe(*bubbles));
    // Describe shows the x and y of the points, so the radii are compared on their own.
    ASSERT_EQ(read->RadiusValues()->Count(), 2);
    EXPECT_EQ(read->RadiusValues()->GetValueAt(0), 3);
    EXPECT_EQ(read->RadiusValues()->GetValueAt(1), 6);
    EXPECT_FALSE(read->Squared());
}

TEST(BubblePixels, ABubbleCoversItsRadiusAndNoMore)
{
    TRealChart real;
    auto* bubbles = new TBubbleSeries(&real.Chart);
    bubbles->SetParentChart(&real.Chart);
    // The outline is hidden so that pixels near the edge show the fill. Centre 5 and radius 2 put
    // the top edge at 7: 6.7 lies inside and 7.4 beyond.
    bubbles->Pointer().Pen().SetVisible(false);
    bubbles->AddBubble(5, 5, 2, "", clRed);
    real.Paint();
    EXPECT_EQ(real.At(5, 5), Rgb(clRed));
    EXPECT_EQ(real.At(5, 6.7), Rgb(clRed)) << "inside the radius above the centre";
    EXPECT_NE(real.At(5, 7.4), Rgb(clRed)) << "beyond the radius";
    // This picture has more pixels per unit across than up, so a round bubble is narrower than
    // one that follows the horizontal axis.
    const int high = real.Chart.LeftAxis()->CalcSizeValue(2);
    const int wide = real.Chart.BottomAxis()->CalcSizeValue(2);
    // With wide at least high + 7, the probe at high + 3 lies outside the circle yet at least 4
    // pixels inside the wide ellipse, so the same pixel can tell the two shapes apart.
    ASSERT_GT(wide, high + 6);
    EXPECT_EQ(real.Pixel(real.X(5) + high - 2, real.Y(5)), Rgb(clRed));
    EXPECT_NE(real.Pixel(real.X(5) + high + 3, real.Y(5)), Rgb(clRed)) << "round: as wide as high";
    bubbles->SetSquared(false);
    real.Paint();
    EXPECT_EQ(real.Pixel(real.X(5) + high + 3, real.Y(5)), Rgb(clRed)) << "an ellipse follows the horizontal axis";
    EXPECT_EQ(real.Pixel(real.X(5) + wide - 2, real.Y(5)), Rgb(clRed));
    EXPECT_NE(real.Pixel(real.X(5) + wide + 2, real.Y(5)), Rgb(clRed));
}

}  // namespace
