// The box plots: the statistics of the samples in any order, the box, median, whiskers and
// outliers as drawn upright and lying, with inverted axes, the marks, the hit test, the extents
// with typed statistics, and the gallery's samples and look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvBoxPlot.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "platform/core/Random.h"

using seriestest::TTestChart;
using specialtest::Call;

namespace {

// Computes the statistics of a sample list for the table below. The check inside is not fatal, so
// after a failure the struct is still returned and the caller's comparisons run against whatever
// it holds.
TBoxStatistics StatisticsOf(const std::vector<double>& samples, double whisker = 1.5)
{
    TBoxStatistics stats;
    EXPECT_TRUE(ComputeBoxStatistics(samples.data(), static_cast<int>(samples.size()), whisker, stats));
    return stats;
}

// The longer cases fit one rule: the quartiles lie at positions (n + 1) / 4 and 3 x (n + 1) / 4 of
// the sorted samples, interpolated between neighbours, and the fences 1.5 and 3 times the quartile
// distance outside them. For the samples 1 to 8 the first quartile is at position 2.25 and so is
// 2.25; the distance of 4.5 puts the inner fences at 2.25 - 6.75 = -4.5 and 6.75 + 6.75 = 13.5.
TEST(BoxStatistics, OfTheSamples)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* Name;
        std::vector<double> Samples;
        // In the order median, first and third quartile, inner fences, outer fences, adjacent
        // values, the lower one of each pair first.
        TBoxStatistics Expected;
    } cases[] = {
        {"1..9", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {5, 2.5, 7.5, -5, 15, -12.5, 22.5, 1, 9}},
        // Stored in another order, the samples give the same statistics.
        {"1..9 unsorted", {9, 1, 5, 3, 7, 2, 8, 4, 6}, {5, 2.5, 7.5, -5, 15, -12.5, 22.5, 1, 9}},
        // Eight samples: the median is the mean of the 4th and 5th.
        {"eight", {8, 1, 7, 2, 6, 3, 5, 4}, {4.5, 2.25, 6.75, -4.5, 13.5, -11.25, 20.25, 1, 8}},
        // One sample is every statistic; there is no sample after the median to fall back on.
        {"one", {7}, {7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"two equal", {3, 3}, {3, 3, 3, 3, 3, 3, 3, 3, 3}},
        // Samples that are no number are left out.
        {"with NaN", {nan, 2, nan}, {2, 2, 2, 2, 2, 2, 2, 2, 2}},
        // Far ones are beyond the fences: the adjacent values are the last inside them.
        {"outliers", {-40, 1, 2, 3, 4, 5, 6, 7, 50}, {4, 1.5, 6.5, -6, 14, -13.5, 21.5, 1, 7}},
    };
    for (const auto& c : cases) {
        const TBoxStatistics s = StatisticsOf(c.Samples);
        const TBoxStatistics& e = c.Expected;
        SCOPED_TRACE(c.Name);
        EXPECT_DOUBLE_EQ(s.Median, e.Median);
        EXPECT_DOUBLE_EQ(s.Quartile1, e.Quartile1);
        EXPECT_DOUBLE_EQ(s.Quartile3, e.Quartile3);
        EXPECT_DOUBLE_EQ(s.InnerFence1, e.InnerFence1);
        EXPECT_DOUBLE_EQ(s.InnerFence3, e.InnerFence3);
        EXPECT_DOUBLE_EQ(s.OuterFence1, e.OuterFence1);
        EXPECT_DOUBLE_EQ(s.OuterFence3, e.OuterFence3);
        EXPECT_DOUBLE_EQ(s.AdjacentPoint1, e.AdjacentPoint1);
        EXPECT_DOUBLE_EQ(s.AdjacentPoint3, e.AdjacentPoint3);
    }
    // With no usable sample the function returns false and leaves its output alone. The 42 is a
    // marker that shows this both for no samples at all, where the pointer may be null, and for
    // samples that are all NaN.
    TBoxStatistics untouched;
    untouched.Median = 42;
    EXPECT_FALSE(ComputeBoxStatistics(nullptr, 0, 1.5, untouched));
    const double nans[] = {nan};
    EXPECT_FALSE(ComputeBoxStatistics(nans, 1, 1.5, untouched));
    EXPECT_EQ(untouched.Median, 42);
}

// Gives each test a recording chart with the series modules started. The series are built with the
// chart as constructor argument and no test here frees them.
class BoxPlotTest : public ::testing::Test {
public:
    void SetUp() override { seriesexttest::StartSeriesExtModules(); }

    // Builds a series of the wanted box class and adds the samples in the order given. The name
    // matters: Drawn finds a series' calls by it, so two series in one chart need different names.
    template <class S>
    S* Add(const std::vector<double>& samples, const char* name = "Box")
    {
        auto* series = new S(&chart);
        series->SetName(name);
        series->SetParentChart(&chart);
        for (double v : samples) series->AddPointY(v);
        return series;
    }
    // Picks the calls of one kind that one series made from the chart's recording. A test must
    // call chart.Draw() after its last change and before reading this, or it sees the earlier
    // paint.
    std::vector<std::string> Drawn(const std::string& name, const char* series = "Box")
    {
        return roundtest::Texts(roundtest::SeriesCalls(chart, series), name);
    }
    TTestChart chart;
};

// The median of 5 needs the samples in sorted order, yet index 0 must still hold 9 and index 8
// still 6 afterwards. Sorting the series' own values in place would break this.
TEST_F(BoxPlotTest, TheStoredSamplesKeepTheirOrder)
{
    auto* box = Add<TBoxSeries>({9, 1, 5, 3, 7, 2, 8, 4, 6});
    chart.Draw();
    EXPECT_EQ(box->Median(), 5);
    EXPECT_EQ(box->Quartile1(), 2.5);
    EXPECT_EQ(box->GetSampleValues()->GetValueAt(0), 9);
    EXPECT_EQ(box->GetSampleValues()->GetValueAt(8), 6);
}

TEST_F(BoxPlotTest, DrawsTheBoxMedianAndWhiskers)
{
    auto* box = Add<TBoxSeries>({1, 2, 3, 4, 5, 6, 7, 8, 9});
    box->SetPosition(2);
    // The median pen starts as psDot. With a solid pen the median is expected as a plain MoveTo
    // and LineTo, like the whiskers.
    box->MedianPen()->SetStyle(psSolid);
    chart.Draw();
    const int x = box->ValueToScreenX(2), h = box->Pointer().HorizSize();
    const int top = box->ValueToScreenY(7.5), bottom = box->ValueToScreenY(2.5);
    // The halving drops an odd pixel, and the expected rectangle has to follow it. With top 100
    // and bottom 151, half is 25 and cy is 125, so the rectangle runs from 101 to 150.
    const int half = (bottom - top) / 2, cy = top + half;
    // The box: the pointer's rectangle with half sizes h - 1 and (bottom - top) div 2 - 1.
    EXPECT_EQ(Drawn("Rectangle"),
              std::vector<std::string>{Call("Rectangle", {x - h + 1, cy - half + 1, x + h, cy + half})});
    const int median = box->ValueToScreenY(5), a1 = box->ValueToScreenY(1), a3 = box->ValueToScreenY(9);
    // The median across the box, then each whisker with its crossbar.
    const std::vector<std::string> lines{
        Call("MoveTo", {x - h, median}), Call("LineTo", {x + h, median}),
        Call("MoveTo", {x, bottom}),     Call("LineTo", {x, a1}),
        Call("MoveTo", {x - h, a1}),     Call("LineTo", {x + h, a1}),
        Call("MoveTo", {x, top}),        Call("LineTo", {x, a3}),
        Call("MoveTo", {x - h, a3}),     Call("LineTo", {x + h, a3}),
    };
    // Moves and lines are collected together, since Drawn returns one kind of call and would lose
    // the order in which they alternate.
    std::vector<std::string> drawn;
    for (const std::string& call : roundtest::Texts(roundtest::SeriesCalls(chart, "Box")))
        if (call.rfind("MoveTo", 0) == 0 || call.rfind("LineTo", 0) == 0) drawn.push_back(call);
    EXPECT_EQ(drawn, lines);
    // No sample lies beyond the fences: no outlier symbol.
    EXPECT_TRUE(Drawn("Ellipse").empty());
}

// On an inverted axis the first quartile lies on the other side of the third in pixels. The box
// rectangle must still have its left and top edges first, while the whiskers must keep starting at
// the edge of their own quartile instead of crossing the box.
TEST_F(BoxPlotTest, InvertedAxesKeepWhiskersOutsideTheBox)
{
    for (const bool horizontal : {false, true}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        TTestChart local;
        // Both orientations are handled through the common base class, so the rest of the loop
        // differs just in which axis carries the samples.
        TCustomBoxSeries* box = horizontal ? static_cast<TCustomBoxSeries*>(new THorizBoxSeries(&local))
                                           : static_cast<TCustomBoxSeries*>(new TBoxSeries(&local));
        box->SetName("Box");
        box->SetParentChart(&local);
        for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}) box->AddPointY(v);
        (horizontal ? local.BottomAxis() : local.LeftAxis())->SetInverted(true);
        local.Draw();
        const TRect r = box->BoxRect();
        EXPECT_LT(r.Left, r.Right);
        EXPECT_LT(r.Top, r.Bottom);
        // The whisker to the first adjacent value starts at the edge drawn for the first quartile.
        const int q1 = horizontal ? box->ValueToScreenX(2.5) : box->ValueToScreenY(2.5);
        const int a1 = horizontal ? box->ValueToScreenX(1) : box->ValueToScreenY(1);
        const int c = horizontal ? (r.Top + r.Bottom) / 2 : (r.Left + r.Right) / 2;
        const std::string from = horizontal ? Call("MoveTo", {q1, c}) : Call("MoveTo", {c, q1});
        const std::string to = horizontal ? Call("LineTo", {a1, c}) : Call("LineTo", {c, a1});
        const std::vector<std::string> calls = roundtest::Texts(roundtest::SeriesCalls(local, "Box"));
        // Looks for the move to the first quartile's edge on the box's centre line; the very next
        // call has to be the line to the adjacent value 1. The two asserts keep the test from
        // reading past the end of the calls.
        const auto at = std::find(calls.begin(), calls.end(), from);
        ASSERT_NE(at, calls.end());
        ASSERT_NE(at + 1, calls.end());
        EXPECT_EQ(*(at + 1), to);
    }
}

// The mirror of the upright box: the samples lie in the X values, the position is a Y value, and
// the thickness comes from the pointer's vertical size. Nine samples at position 1 therefore
// extend from 1 to 9 in X and from 1 to 1 in Y.
TEST_F(BoxPlotTest, TheHorizontalBoxSwapsTheAxes)
{
    auto* box = Add<THorizBoxSeries>({1, 2, 3, 4, 5, 6, 7, 8, 9});
    box->SetPosition(1);
    EXPECT_FALSE(box->Vertical());
    EXPECT_EQ(box->GetSampleValues(), box->XValues());
    EXPECT_EQ(box->XValues()->Name(), "Samples");
    chart.Draw();
    const int y = box->ValueToScreenY(1), v = box->Pointer().VertSize();
    const int left = box->ValueToScreenX(2.5), right = box->ValueToScreenX(7.5);
    const int half = (right - left) / 2, cx = left + half;
    EXPECT_EQ(Drawn("Rectangle"),
              std::vector<std::string>{Call("Rectangle", {cx - half + 1, y - v + 1, cx + half, y + v})});
    EXPECT_EQ(box->MinYValue(), 1);
    EXPECT_EQ(box->MaxYValue(), 1);
    EXPECT_EQ(box->MinXValue(), 1);
    EXPECT_EQ(box->MaxXValue(), 9);
}

// Typed statistics, so that each sample falls where the case says.
TEST_F(BoxPlotTest, OutliersBeyondTheFences)
{
    // By the fences typed below, 15 and -5 lie exactly on the inner ones, 16 and -6 just beyond
    // them, 31 and -21 beyond the outer ones at 30 and -20, and 5 is inside the box.
    auto* box = Add<TBoxSeries>({15, 16, 31, -5, -6, -21, 5, 40});
    box->SetUseCustomValues(true);
    box->SetQuartile1(0);
    box->SetQuartile3(10);
    box->SetMedian(5);
    box->SetInnerFence1(-5);
    box->SetInnerFence3(15);
    box->SetOuterFence1(-20);
    box->SetOuterFence3(30);
    box->SetAdjacentPoint1(0);
    box->SetAdjacentPoint3(10);
    // Different shapes tell the two kinds apart in the recording: a mild outlier is an Ellipse
    // call, an extreme one a Polygon call.
    box->MildOut()->SetStyle(psCircle);
    box->ExtrOut()->SetStyle(psDiamond);
    box->SetPointColor(7, clNone);  // 40 would be extreme, but is a null point
    chart.Draw();
    const int x = box->ValueToScreenX(0);
    const auto circle = [&](double v) {
        const int y = box->ValueToScreenY(v), h = box->MildOut()->HorizSize(), w = box->MildOut()->VertSize();
        return Call("Ellipse", {x - h, y - w, x + h, y + w});
    };
    // On a fence is inside; between inner and outer fence is mild; beyond is extreme.
    EXPECT_EQ(Drawn("Ellipse"), (std::vector<std::string>{circle(16), circle(-6)}));
    const std::vector<std::string> diamonds = Drawn("Polygon");
    // These are 31 and -21 in stored order; the null point with 40 would have made a third.
    ASSERT_EQ(diamonds.size(), 2u);
    const int y31 = box->ValueToScreenY(31), hs = box->ExtrOut()->HorizSize();
    const int vs = box->ExtrOut()->VertSize();
    const auto at = [](int px, int py) { return std::to_string(px) + ":" + std::to_string(py); };
    // The diamond's corners go left, top, right, bottom, each one half size away from the sample's
    // pixel.
    EXPECT_EQ(diamonds[0], "Polygon([" + at(x - hs, y31) + " " + at(x, y31 - vs) + " " + at(x + hs, y31) + " " +
                               at(x, y31 + vs) + "])");
    // A hidden symbol draws nothing.
    box->MildOut()->SetVisible(false);
    chart.Draw();
    EXPECT_TRUE(Drawn("Ellipse").empty());
    EXPECT_EQ(Drawn("Polygon").size(), 2u);
    // The extent reaches the outer fences with typed statistics.
    // (The null point's 40 counts for no extent.)
    EXPECT_EQ(box->MinYValue(), -21);
    EXPECT_EQ(box->MaxYValue(), 31);
    // The samples reached beyond the fences before; now the fences reach beyond the samples, and
    // the extent follows whichever lies farther out.
    box->SetOuterFence3(100);
    box->SetOuterFence1(-100);
    EXPECT_EQ(box->MinYValue(), -100);
    EXPECT_EQ(box->MaxYValue(), 100);
    EXPECT_EQ(box->MinXValue(), 0);
    EXPECT_EQ(box->MaxXValue(), 0);
}

// The whiskers are drawn at the middle depth when the pointer is both visible and 3D; in the other
// listed combinations they stay at the series' front depth, StartZ.
TEST_F(BoxPlotTest, WhiskersTakeTheMiddleDepthOnlyWithAVisible3DPointer)
{
    auto* box = Add<TBoxSeries>({1, 2, 3, 4, 5});
    chart.SetView3D(true);
    const struct {
        bool Visible, Draw3D;
        bool Middle;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        box->Pointer().SetVisible(c.Visible);
        box->Pointer().SetDraw3D(c.Draw3D);
        // Without the median the remaining lines belong to the whiskers, and the last one ends the
        // crossbar at the third adjacent value.
        box->MedianPen()->SetVisible(false);
        chart.Draw();
        TPoint start, middle;
        const int x = box->ValueToScreenX(0), a3 = box->ValueToScreenY(box->AdjacentPoint3());
        const int h = box->Pointer().HorizSize();
        chart.Canvas().Project(x + h, a3, box->StartZ, start);
        chart.Canvas().Project(x + h, a3, box->MiddleZ, middle);
        // If both depths projected to the same pixel, the comparison below could not tell them
        // apart.
        ASSERT_NE(start, middle);
        const std::vector<std::string> lines = Drawn("LineTo");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), Call("LineTo", c.Middle ? std::vector<int>{middle.X, middle.Y}
                                                         : std::vector<int>{start.X, start.Y}))
            << c.Visible << c.Draw3D;
    }
}

// All marks share the box's position, so each one is centred on the same x whatever its sample,
// and its arrow starts there too.
TEST_F(BoxPlotTest, MarksSitOnTheBox)
{
    auto* box = Add<TBoxSeries>({1, 2, 3});
    box->SetPosition(3);
    box->Marks().SetVisible(true);
    chart.Draw();
    const int x = box->ValueToScreenX(3);
    for (int i = 0; i < 3; ++i) {
        const TSeriesMarkPosition* p = box->Marks().Positions().PositionAt(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->LeftTop.X, x - p->Width / 2) << i;
        EXPECT_EQ(p->ArrowFrom.X, x) << i;
    }
}

// Boxes at both ends of the category axis: the crossbars and the median span the box's width
// whether the box itself is drawn or not, so that width stays inside the plot.
TEST_F(BoxPlotTest, BoxesAtTheAxisEndsStayInsideThePlot)
{
    for (const bool horizontal : {false, true})
        for (const bool boxVisible : {true, false}) {
            SCOPED_TRACE(std::string(horizontal ? "horizontal" : "vertical") + (boxVisible ? "" : ", box hidden"));
            TTestChart local;
            // In 2D the recorded coordinates can be compared with the plot rectangle directly,
            // without a shift for depth.
            local.SetView3D(false);
            for (int k = 1; k <= 2; ++k) {
                TCustomBoxSeries* box = horizontal ? static_cast<TCustomBoxSeries*>(new THorizBoxSeries(&local))
                                                   : static_cast<TCustomBoxSeries*>(new TBoxSeries(&local));
                box->SetName("Box" + std::to_string(k));
                box->SetParentChart(&local);
                box->SetPosition(k);
                // The factor gives the second box samples from 2 to 18, so the two boxes differ in
                // height as well as in position.
                for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}) box->AddPointY(v * k);
                box->Pointer().SetVisible(boxVisible);
                box->MedianPen()->SetStyle(psSolid);
            }
            local.Draw();
            const TRect plot = local.ChartRect;
            for (int k = 1; k <= 2; ++k) {
                const std::string name = "Box" + std::to_string(k);
                for (const std::string& call : roundtest::Texts(roundtest::SeriesCalls(local, name.c_str()))) {
                    if (call.rfind("MoveTo", 0) != 0 && call.rfind("LineTo", 0) != 0) continue;
                    int x = 0, y = 0;
                    // Both "MoveTo(" and "LineTo(" have seven characters, so the coordinates start
                    // at offset 7.
                    ASSERT_EQ(std::sscanf(call.c_str() + 7, "%d,%d", &x, &y), 2) << call;
                    EXPECT_TRUE(x >= plot.Left && x <= plot.Right && y >= plot.Top && y <= plot.Bottom)
                        << name << " " << call;
                }
            }
        }
}

// An outlier answers with its own sample index, here 9 for the value 100, while a hit on the box
// answers 0. One pixel past the right edge is a miss, and so is the middle of the box once its
// pointer is hidden.
TEST_F(BoxPlotTest, HitTestFindsAnOutlierFirstThenTheBox)
{
    auto* box = Add<TBoxSeries>({1, 2, 3, 4, 5, 6, 7, 8, 9, 100});
    chart.Draw();
    const TRect r = box->BoxRect();
    const int x = box->ValueToScreenX(0);
    EXPECT_EQ(box->PointAtScreen(x, box->ValueToScreenY(100)), 9);
    // The box's edges count.
    EXPECT_EQ(box->PointAtScreen(r.Left, r.Top), 0);
    EXPECT_EQ(box->PointAtScreen(r.Right, r.Bottom), 0);
    EXPECT_EQ(box->PointAtScreen(r.Right + 1, r.Bottom), -1);
    box->Pointer().SetVisible(false);
    EXPECT_EQ(box->PointAtScreen((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), -1);
}

// With two series in the chart, b is 3 times a number from 3 to 12, which gives a multiple of 3
// from 9 to 36. Asking for ten values makes nine: -b, seven for c = 2 to 8, and 2b.
TEST_F(BoxPlotTest, SamplesUnderAFixedSeedAndTheGalleryLook)
{
    auto* first = Add<TBoxSeries>({}, "Box1");
    auto* second = Add<TBoxSeries>({}, "Box2");
    SetRandSeed(7);
    first->FillSampleValues(10);
    // -b, b x c / n for c = 2 .. n - 2, 2b with b = (series count + 1) x (3 .. 12).
    ASSERT_EQ(first->PointCount(), 9);
    const double b = -first->GetSampleValues()->GetValueAt(0);
    EXPECT_EQ(std::fmod(b, 3), 0);
    EXPECT_GE(b, 9);
    EXPECT_LE(b, 36);
    EXPECT_DOUBLE_EQ(first->GetSampleValues()->GetValueAt(1), b * 2 / 10);
    EXPECT_DOUBLE_EQ(first->GetSampleValues()->GetValueAt(8), 2 * b);
    // A copy, because the second fill overwrites the series' values before they are compared.
    std::vector<double> values(first->GetSampleValues()->Values(), first->GetSampleValues()->Values() + 9);
    SetRandSeed(7);
    first->FillSampleValues(10);
    EXPECT_EQ(std::vector<double>(first->GetSampleValues()->Values(), first->GetSampleValues()->Values() + 9), values);

    // Called on the second series, yet both boxes are checked: they get positions 1 and 2, the
    // small symbols, and 9 and 19 samples, one fewer than 10 and 20.
    second->SetGalleryLook();
    int k = 0;
    for (TCustomBoxSeries* box : {static_cast<TCustomBoxSeries*>(first), static_cast<TCustomBoxSeries*>(second)}) {
        ++k;
        EXPECT_EQ(box->Position(), k);
        EXPECT_EQ(box->Pointer().HorizSize(), 12);
        EXPECT_EQ(box->MildOut()->HorizSize(), 3);
        EXPECT_EQ(box->ExtrOut()->VertSize(), 3);
        EXPECT_EQ(box->PointCount(), k * 10 - 1);
    }
}

TEST_F(BoxPlotTest, DefaultsAndCopies)
{
    auto* box = Add<TBoxSeries>({1, 2});
    EXPECT_EQ(box->ExtrOut()->Style(), psStar);
    EXPECT_EQ(box->MildOut()->Style(), psCircle);
    EXPECT_EQ(box->MedianPen()->Style(), psDot);
    EXPECT_EQ(box->WhiskerLength(), 1.5);
    EXPECT_FALSE(box->Marks().Visible());
    EXPECT_FALSE(box->Pointer().Draw3D());
    EXPECT_EQ(box->Pointer().HorizSize(), 15);
    EXPECT_EQ(box->Pointer().Brush().Color(), clWhite);
    EXPECT_EQ(box->GetEditorClassName(), "TBoxSeriesEditor");
    box->SetPosition(4);
    box->SetWhiskerLength(3);
    box->MildOut()->SetStyle(psDiamond);
    box->SetUseCustomValues(true);
    // The samples 1 and 2 cannot have a median of 8, so finding it in the copy shows that the
    // typed value travelled.
    box->SetMedian(8);
    auto* copy = Add<TBoxSeries>({}, "Copy");
    copy->Assign(box);
    EXPECT_EQ(copy->Position(), 4);
    EXPECT_TRUE(copy->UseCustomValues());
    EXPECT_EQ(copy->Median(), 8);
    EXPECT_EQ(copy->WhiskerLength(), 3);
    EXPECT_EQ(copy->MildOut()->Style(), psDiamond);
}

}  // namespace
