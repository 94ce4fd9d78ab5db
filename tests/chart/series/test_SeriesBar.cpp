// Bar series: how bar series share a category position, stacking and origins, bar rectangles,
// the fifteen shapes as canvas calls, effects, marks on and beyond bars, hit tests, settings.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <QImage>

#if defined(__SANITIZE_ADDRESS__)
#define QB_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The address sanitizer announces itself in two ways, so the macro can be set in either branch.
// The inner test stands in its own #if because a preprocessor without __has_feature could not
// parse the call. Where neither branch applies the macro stays undefined and #if QB_TEST_ASAN
// reads it as 0.
#define QB_TEST_ASAN 1
#endif
#endif

#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DrawingWatch.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/series/SeriesBar.h"
#include "support_SeriesTest.h"
#include "support/TestSupport.h"

using namespace seriestest;

namespace {

class SeriesBarTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so the series modules are started before a test
    // creates its first chart or series.
    void SetUp() override { StartSeriesModules(); }
};

using Lists = std::vector<std::vector<double>>;

// Answers rectangles for every bar, whatever the series' own style.
struct TRectangleStyle : TObject {
    // Writes the answer into the style reference and ignores series and index. The event holds the
    // address of the handler object, so a chart must not be drawn with it after the object has
    // gone.
    void Get(TCustomBarSeries*, int, TBarStyle& style) { style = bsRectangle; }
};

// A chart holding bar series of one class, each filled with its values.
template <class Series = TBarSeries>
struct TBarChart {
    // Each inner list becomes one series, in list order, so that chart[0] is the first list. The
    // values are added after the series has joined the chart. The pointers kept in bars are plain
    // references for the tests; nothing in this struct deletes them.
    explicit TBarChart(const Lists& lists, TMultiBar kind = mbSide)
    {
        for (const auto& values : lists) {
            auto* series = new Series(&chart);
            series->SetParentChart(&chart);
            for (double v : values) series->AddBar(v);
            bars.push_back(series);
        }
        // Setting the kind on the first series is enough, as series of one class in a chart share
        // it. It is done after all of them have joined. With no lists there is no series to ask,
        // hence the guard.
        if (!bars.empty()) bars[0]->SetMultiBar(kind);
    }
    // Lays the chart out and draws it once.
    void Draw() { chart.Draw(); }
    // The index is not checked: a negative number turns into a huge one through the cast and reads
    // outside the vector.
    Series& operator[](int i) { return *bars[static_cast<std::size_t>(i)]; }
    TTestChart chart;
    std::vector<Series*> bars;
};

// Names of the drawing primitives of the recorded calls, with their arguments.
std::vector<std::string> Shapes(const TRecordingCanvas& canvas)
{
    // Only names in this list get through, compared as a whole. A test that expects an empty
    // result therefore says nothing about other recorded calls, and a primitive added to the
    // canvas has to be added here before such a test notices it.
    static const char* const kept[] = {"Rectangle", "RoundRect", "Polygon", "Ellipse", "Cube", "Pyramid",
                                       "Cone", "Cylinder", "EllipseWithZ", "Rhombus", "Arrow3D", "Line",
                                       "LineTo", "MoveTo", "Path.AddPoints", "PolygonWithZ", "Path.AddArc"};
    std::vector<std::string> result;
    for (const TRecordedCall& call : canvas.Calls)
        if (std::find(std::begin(kept), std::end(kept), call.Name) != std::end(kept)) result.push_back(call.Text());
    return result;
}

// Replaces the names L, T, R, B, S, E, c, z0, z1, zm in a call template by their values.
std::string FilledTemplate(const std::string& text, const std::map<std::string, int>& names)
{
    // Splits the text into runs of letters and digits and copies the characters between them as
    // they are. With L=10, R=30, S=20, E=60 and c=20, "Polygon([L:E c:S R:E])" becomes
    // "Polygon([10:60 20:20 30:60])". Words without an entry, such as Polygon, true or 50, stay as
    // they stand, so no primitive or fixed argument may be spelled like one of the names.
    std::string out, word;
    // Between two neighbouring punctuation marks the word is empty; it is not found among the
    // names and adds nothing, so the loop needs no special case.
    auto flush = [&] {
        const auto found = names.find(word);
        out += found != names.end() ? std::to_string(found->second) : word;
        word.clear();
    };
    for (char ch : text) {
        // The cast matters: isalnum has undefined behaviour for a negative char. Digits count as
        // part of a word so that z0 and z1 are looked up whole.
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            word += ch;
            continue;
        }
        flush();
        out += ch;
    }
    // A text that ends in a letter or digit still has its last word waiting here.
    flush();
    return out;
}

// A chart of many thin bars of random counts 1..40, without legend or marks, as a frequency graph
// of many distinct values draws them; labelled with long numbers when asked.
TBarSeries* ThinBars(TChart& chart, int width, int bars, bool labelled)
{
    // Bounds, legend and marks are set here, while 3D is left to the caller. The chart has to
    // outlive the returned series pointer, which the caller uses to change settings between two
    // drawings.
    chart.SetBounds(0, 0, width, 560);
    chart.Legend()->SetVisible(false);
    auto* series = new TBarSeries(&chart);
    series->SetParentChart(&chart);
    series->Marks().SetVisible(false);
    // A fixed seed gives the same bars on every run, so drawings of one chart with different
    // settings differ by the settings alone.
    std::mt19937 random(173);
    std::uniform_int_distribution<int> count(1, 40);
    for (int i = 0; i < bars; ++i)
        series->AddPointXY(i, count(random), labelled ? std::to_string(1000000 + i * 7) : std::string());
    return series;
}

}  // namespace

// ---------------------------------------------------------------- layout

TEST_F(SeriesBarTest, SeriesShareTheRoomOfACategoryByTheirKind)
{
    // Groups and counts are the input, the other columns what the layout must yield. Preceding is
    // the sum of the counts before a series: 3, 3, 3 gives 0, 3, 6. Orders number the stack groups
    // as they first appear, so groups 1, 0, 1 give 1, 2, 1. The largest count gets one more for
    // the side margins, 5 becoming 6; a self-stacked series fills a single column whatever its
    // count, hence 1 + 1 = 2.
    struct Case {
        const char* name;
        TMultiBar kind;
        std::vector<int> groups, counts;
        int numBars;
        std::vector<int> orders, preceding;
        int maxBarPoints;
    } const cases[] = {
        {"one side series", mbSide, {0}, {5}, 1, {1}, {0}, 6},
        {"two side series", mbSide, {0, 0}, {10, 10}, 2, {1, 2}, {0, 10}, 11},
        {"none", mbNone, {0, 0}, {4, 4}, 1, {1, 1}, {0, 4}, 5},
        {"stacked in two groups", mbStacked, {0, 0, 1}, {3, 3, 3}, 2, {1, 1, 2}, {0, 3, 6}, 4},
        {"stacked, second group first", mbStacked, {1, 0, 1}, {3, 3, 3}, 2, {1, 2, 1}, {0, 3, 6}, 4},
        {"stacked 100", mbStacked100, {0, 0}, {3, 3}, 1, {1, 1}, {0, 3}, 4},
        // The count is compared with the margin-widened one, so 3 then 4 points stay at 4.
        {"side all", mbSideAll, {0, 0}, {3, 4}, 2, {1, 2}, {0, 3}, 4},
        {"self stack", mbSelfStack, {0, 0}, {3, 4}, 2, {1, 2}, {0, 3}, 2},
    };
    for (const Case& c : cases) {
        // All values are 1.0, since the slots depend on how many points a series has and not on
        // their size.
        std::vector<std::vector<double>> lists;
        for (int n : c.counts) lists.push_back(std::vector<double>(static_cast<std::size_t>(n), 1.0));
        TBarChart<> chart(lists, c.kind);
        // The groups have to be set before the chart is drawn, because the fields compared below
        // are worked out during that pass.
        for (std::size_t s = 0; s < c.groups.size(); ++s) chart[static_cast<int>(s)].SetStackGroup(c.groups[s]);
        chart.Draw();
        for (std::size_t s = 0; s < c.groups.size(); ++s) {
            TBarSeries& series = chart[static_cast<int>(s)];
            EXPECT_EQ(series.MultiBar(), c.kind) << c.name;
            EXPECT_EQ(series.NumBars, c.numBars) << c.name << " series " << s;
            EXPECT_EQ(series.BarOrder, c.orders[s]) << c.name << " series " << s;
            EXPECT_EQ(series.PrecedingPoints, c.preceding[s]) << c.name << " series " << s;
            EXPECT_EQ(series.MaxBarPoints, c.maxBarPoints) << c.name << " series " << s;
            // An even size makes BarSize / 2 exact, and the tests of positions below rely on it
            // when they halve a bar to find its centre.
            EXPECT_EQ(series.BarSize % 2, 0) << c.name;
        }
    }
}

TEST_F(SeriesBarTest, TwoSideSeriesOnFourHundredPixels)
{
    TBarChart<> chart(Lists{std::vector<double>(10, 5.0), std::vector<double>(10, 6.0)});
    chart.Draw();
    for (TBarSeries* series : chart.bars) {
        // The axis length is forced to 400 right before CalcBarSize, so the expected sizes do not
        // depend on the room the chart's layout leaves. The margin of 28 is the width of the whole
        // group: two bars of 14.
        series->PrepareToDraw();
        series->HorizAxisObject()->PixelSize = 400;
        series->CalcBarSize();
        EXPECT_EQ(series->MaxBarPoints, 11);
        EXPECT_EQ(series->BarSize, 14);
        EXPECT_EQ(series->BarMargin(), 28);
    }
    TChartAxis* axis = chart[0].HorizAxisObject();
    // The group of 28 pixels is centred on the category position, so the first series begins 14
    // pixels to its left and the second exactly on it.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(chart[0].GetPointScreenX(i), axis->CalcPosValue(i) - 14);
        EXPECT_EQ(chart[1].GetPointScreenX(i), axis->CalcPosValue(i));
    }
    // Without side margins half the group is left at the ends; the setting is shared.
    chart[1].SetSideMargins(false);
    // The setting was changed through the second series and is read back through the first.
    EXPECT_FALSE(chart[0].SideMargins());
    chart[0].PrepareToDraw();
    chart[0].HorizAxisObject()->PixelSize = 400;
    chart[0].CalcBarSize();
    // Without side margins no extra slot is added, so ten points count as 10 and not 11. The
    // margin falls from two bars to one, half of the group.
    EXPECT_EQ(chart[0].MaxBarPoints, 10);
    EXPECT_EQ(chart[0].BarMargin(), chart[0].BarSize);
}

TEST_F(SeriesBarTest, OneCentredSeriesAndItsOffset)
{
    TBarChart<> chart(Lists{{1, 2, 3, 4, 5}});
    chart.Draw();
    TBarSeries& s = chart[0];
    ASSERT_GT(s.BarSize, 0);
    TChartAxis* axis = s.HorizAxisObject();
    // GetPointScreenX gives the left edge of the bar, not its centre, so it lies half a bar before
    // the category position.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.GetPointScreenX(i), axis->CalcPosValue(i) - s.BarSize / 2);
    int x = 0, y = 0;
    // GetPointScreenXY answers with the centre instead. Mixing the two calls up shifts a bar or a
    // mark by half a bar.
    s.GetPointScreenXY(2, x, y);
    EXPECT_EQ(x, axis->CalcPosValue(2));
    s.SetOffsetPercent(50);
    // An offset of 50 percent moves the bar right by half its size, which cancels the centring;
    // both terms are written out to show that. No redraw is needed for the offset to take effect.
    EXPECT_EQ(s.GetPointScreenX(0), axis->CalcPosValue(0) - s.BarSize / 2 + s.BarSize / 2);
}

TEST_F(SeriesBarTest, SettingsAreSharedWithinOneClassOnly)
{
    TTestChart chart;
    auto* a = new TBarSeries(&chart);
    a->SetParentChart(&chart);
    a->SetMultiBar(mbStacked);
    auto* h = new THorizBarSeries(&chart);
    h->SetParentChart(&chart);
    auto* b = new TBarSeries(&chart);
    b->SetParentChart(&chart);
    // The series b was never told its kind. It takes mbStacked from a when it joins, although the
    // horizontal series joined in between with its own default.
    EXPECT_EQ(b->MultiBar(), mbStacked) << "a joining series adopts the first one's kind";
    EXPECT_EQ(h->MultiBar(), mbSide);
    h->SetMultiBar(mbNone);
    EXPECT_EQ(a->MultiBar(), mbStacked);
    b->SetMultiBar(mbSelfStack);
    EXPECT_EQ(a->MultiBar(), mbSelfStack);
    // The flag is read from a although the kind was set through b, so switching to self stacking
    // has to reach this side effect in every series that shares the setting.
    EXPECT_FALSE(a->ComputeVisiblePoints);
    for (int i = 0; i < 3; ++i) {
        a->AddBar(1);
        h->AddBar(1);
    }
    // PrepareToDraw alone works out the slots; nothing has been drawn in this test. The points are
    // added first so that each series has something to lay out.
    a->PrepareToDraw();
    h->PrepareToDraw();
    EXPECT_EQ(a->NumBars, 2) << "the horizontal series takes no slot";
    EXPECT_EQ(h->NumBars, 1);
}

// ---------------------------------------------------------------- stacking, origins, ranges

TEST_F(SeriesBarTest, StackedBarsStartWhereTheirSideOfTheStackEnds)
{
    TBarChart<> chart(Lists{{3, -2}, {4, -1}}, mbStacked);
    chart.Draw();
    TBarSeries& b = chart[1];
    // Positive and negative values pile up separately. At index 0 the second series runs from 3 to
    // 3 + 4 = 7, at index 1 from -2 to -2 - 1 = -3.
    struct Case {
        int index;
        double start, end;
    } const cases[] = {{0, 3, 7}, {1, -2, -3}};
    TChartAxis* axis = b.VertAxisObject();
    for (const Case& c : cases) {
        EXPECT_EQ(b.StackedValue(c.index, false), c.start);
        EXPECT_EQ(b.BarOriginPos(c.index, -1), axis->CalcPosValue(c.start));
        EXPECT_EQ(b.GetPointScreenY(c.index), axis->CalcPosValue(c.end));
    }
    // The flag asks for the end of the bar including its own value; with false the same call gave
    // the base, 3.
    EXPECT_EQ(b.StackedValue(0, true), 7);
    EXPECT_EQ(b.MaxYValue(), 7);
    EXPECT_EQ(b.MinYValue(), -3);
    // Another group does not stack on them.
    b.SetStackGroup(1);
    // The base drops from 3 to 0 as soon as the group changes, without drawing again, so
    // StackedValue reads the groups when it is called.
    EXPECT_EQ(b.StackedValue(0, false), 0);
}

TEST_F(SeriesBarTest, AZeroStackTotalKeepsTheBarsOnZeroPercent)
{
    // The three categories cover a normal total, an empty one and one of mixed signs. Shares are
    // taken of the sum of absolute values: 2 of 4 is 50 percent, and -5 of 5 + 5 is -50 percent.
    TBarChart<> chart(Lists{{2, 0, 5}, {2, 0, -5}}, mbStacked100);
    chart.Draw();
    TBarSeries& b = chart[1];
    TChartAxis* axis = b.VertAxisObject();
    // A zero total has no share: base and value end sit at 0 % on the axis, not at pixel 0.
    EXPECT_EQ(b.BarOriginPos(1, -1), axis->CalcPosValue(0));
    EXPECT_EQ(b.GetPointScreenY(1), axis->CalcPosValue(0));
    // Guards the two checks before it: if 0 percent happened to lie on pixel 0, a bar wrongly put
    // at pixel 0 would pass them too.
    EXPECT_NE(axis->CalcPosValue(0), 0);
    // The second series fills the stack from 50 to 100 percent, as both values are 2.
    EXPECT_EQ(b.GetPointScreenY(0), axis->CalcPosValue(100));
    EXPECT_EQ(b.BarOriginPos(0, -1), axis->CalcPosValue(50));
    EXPECT_EQ(b.GetPointScreenY(2), axis->CalcPosValue(-50));
    EXPECT_EQ(chart[0].MaxYValue(), 100);
    EXPECT_EQ(b.MaxYValue(), 0) << "this series' values add up below zero";
    EXPECT_EQ(b.MinYValue(), -50) << "the empty stack takes no part";
}

TEST_F(SeriesBarTest, SelfStackedBarsStackOnTheirOwnSide)
{
    TBarChart<> chart(Lists{{2, 3, -1, 4}}, mbSelfStack);
    chart.Draw();
    TBarSeries& s = chart[0];
    // Each base is the sum of the earlier values of the same sign: 2 starts on 0, 3 on 2, -1 on 0
    // again, and 4 on 2 + 3 = 5.
    const double bases[] = {0, 2, 0, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.StackedValue(i, false), bases[i]) << i;
    std::vector<int> order;
    // Points come from the lowest bar to the highest: the negative one first, then the positive
    // ones upwards from the base. An inverted category axis turns exactly this order round.
    s.GetPointDrawOrder(0, 3, order, true);
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1, 3}));
    s.HorizAxisObject()->SetInverted(true);
    s.GetPointDrawOrder(0, 3, order, true);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 0, 2}));
    // The ranges are those of the pile, not of single values: 2 + 3 + 4 = 9 above and -1 below.
    // Along the category axis the four points share one place, so smallest and largest X are both
    // 0.
    EXPECT_EQ(s.MaxYValue(), 9);
    EXPECT_EQ(s.MinYValue(), -1);
    EXPECT_EQ(s.MinXValue(), 0);
    EXPECT_EQ(s.MaxXValue(), 0);
}

TEST_F(SeriesBarTest, BasesFollowTheOriginOrTheAxisEnd)
{
    // When useOrigin is false the origin column has no say in the result: the bar then starts at
    // the end of the axis, the bottom for vertical bars and the left for horizontal ones.
    struct Case {
        const char* name;
        bool useOrigin;
        double origin;
    } const cases[] = {{"origin 0", true, 0}, {"origin 2", true, 2}, {"axis end", false, 0}};
    for (const Case& c : cases) {
        TBarChart<> vertical(Lists{{-3, 4}});
        TBarChart<THorizBarSeries> horizontal(Lists{{-3, 4}});
        // The casts bring both series to their common base class, as the braces need elements of
        // one type.
        for (TCustomBarSeries* s : {static_cast<TCustomBarSeries*>(&vertical[0]), static_cast<TCustomBarSeries*>(&horizontal[0])}) {
            s->SetUseYOrigin(c.useOrigin);
            s->SetYOrigin(c.origin);
        }
        vertical.Draw();
        horizontal.Draw();
        TRect r;
        vertical[0].CalcBarBounds(0, r);
        TChartAxis* v = vertical[0].VertAxisObject();
        // Bottom is the base and Top the value end whatever the sign. For -3 with origin 0 the
        // value end lies lower on the screen, so Top is the larger number. Code that needs an
        // ordered rectangle has to take minimum and maximum itself.
        EXPECT_EQ(r.Bottom, c.useOrigin ? v->CalcPosValue(c.origin) : v->PixelEnd) << c.name;
        EXPECT_EQ(r.Top, v->CalcPosValue(-3)) << c.name;
        horizontal[0].CalcBarBounds(0, r);
        TChartAxis* h = horizontal[0].HorizAxisObject();
        // For horizontal bars Left is the base and Right the value end, so here a negative bar has
        // Left greater than Right.
        EXPECT_EQ(r.Left, c.useOrigin ? h->CalcPosValue(c.origin) : h->PixelStart) << c.name;
        EXPECT_EQ(r.Right, h->CalcPosValue(-3)) << c.name;
    }
}

TEST_F(SeriesBarTest, ValueAxisMarginsMakeRoomForMarksOnTheBarsSide)
{
    // With positive values alone there is no bar end at the bottom, so room is needed just at the
    // top; one negative value is enough to ask for the same room below.
    TBarChart<> positive(Lists{{1, 2}});
    TBarChart<> mixed(Lists{{-1, 2}});
    positive.Draw();
    mixed.Draw();
    int top = 0, bottom = 0;
    positive[0].GetVertMargins(top, bottom);
    EXPECT_GT(top, 20) << "marks text, callout length 20 and frame";
    EXPECT_EQ(bottom, 0);
    int mixedTop = 0, mixedBottom = 0;
    mixed[0].GetVertMargins(mixedTop, mixedBottom);
    EXPECT_EQ(mixedBottom, top);
    EXPECT_EQ(mixedTop, top);
    // Marks placed on the bars take no room beyond their ends, so the text and the callout drop
    // out of the margin.
    positive[0].SetMarksOnBar(true);
    positive[0].GetVertMargins(top, bottom);
    EXPECT_EQ(top, 0 + 2 + 1) << "only the pen: half its width (0.5 rounds to 0) plus 2, and 1";
}

// ---------------------------------------------------------------- rectangles

TEST_F(SeriesBarTest, BarRectanglesTouchAtFullWidthOnly)
{
    TBarChart<> side(Lists{{1, 2, 3, 4}});
    side.Draw();
    TRect r;
    side[0].CalcBarBounds(1, r);
    // The rectangles are not symmetrical between the two directions: a vertical bar measures
    // BarSize + 1 from left to right, a horizontal one BarSize - 1 from top to bottom.
    EXPECT_EQ(r.Right, r.Left + side[0].BarSize + 1);

    TBarChart<THorizBarSeries> horizontal(Lists{{1, 2, 3, 4}});
    horizontal.Draw();
    horizontal[0].CalcBarBounds(1, r);
    EXPECT_EQ(r.Bottom, r.Top + horizontal[0].BarSize - 1);

    // With mbNone and 100 percent each bar fills its category, so its neighbour begins where it
    // ends. Narrower bars have no neighbour to meet and keep the width checked above.
    TBarChart<> full(Lists{{1, 2, 3, 4}}, mbNone);
    full[0].SetBarWidthPercent(100);
    full.Draw();
    // The right edge is taken from the position of the next bar, so rounding leaves no gap between
    // them. The loop stops before the last bar, which has no next one and falls back to BarSize +
    // 1.
    for (int i = 0; i < 3; ++i) {
        full[0].CalcBarBounds(i, r);
        EXPECT_EQ(r.Right, full[0].GetPointScreenX(i + 1) + 1) << i;
    }
    full[0].CalcBarBounds(3, r);
    EXPECT_EQ(r.Right, r.Left + full[0].BarSize + 1);
    // Without a pen the bar grows by a pixel to the right and at its base.
    full[0].Pen().SetVisible(false);
    // The bounds with the pen are still in r, so the growth is measured against the same bar. It
    // is positive, which makes Bottom its base.
    TRect open;
    full[0].CalcBarBounds(3, open);
    EXPECT_EQ(open.Right, r.Right + 1);
    EXPECT_EQ(open.Bottom, r.Bottom + 1);
}

// ---------------------------------------------------------------- the fifteen styles

TEST_F(SeriesBarTest, EachStyleIsPaintedWithItsPrimitive)
{
    // A template of nullptr means the calls are not compared; an empty string means that nothing
    // may be drawn, as for bsCustom. S and E are the smaller and larger pixel along the value
    // direction, so a vertical pyramid has its apex at S, the top, and a horizontal one at E, the
    // right.
    struct Case {
        TBarStyle style;
        const char* vertical2D;
        const char* vertical3D;
        const char* horizontal2D;
        const char* horizontal3D;
    } const cases[] = {
        {bsRectangle, "Rectangle(L,T,R,B)", "Cube(L,R,S,E,z0,z1,true,0)", "Rectangle(L,T,R,B)", "Cube(S,E,T,B,z0,z1,true,0)"},
        {bsRectGradient, "Rectangle(L,T,R,B)", "Cube(L,R,S,E,z0,z1,true,0)", "Rectangle(L,T,R,B)",
         "Cube(S,E,T,B,z0,z1,true,0)"},
        {bsPyramid, "Polygon([L:E c:S R:E])", "Pyramid(true,L,S,R,E,z0,z1,true)", "Polygon([S:T E:c S:B])",
         "Pyramid(false,S,T,E,B,z0,z1,true)"},
        {bsInvPyramid, "Polygon([L:S c:E R:S])", "Pyramid(true,L,E,R,S,z0,z1,true)", "Polygon([E:T S:c E:B])",
         "Pyramid(false,E,T,S,B,z0,z1,true)"},
        {bsCone, "Polygon([L:E c:S R:E])", "Cone(true,L,S,R,E,z0,z1,true,0)", "Polygon([S:T E:c S:B])",
         "Cone(false,S,T,E,B,z0,z1,true,0)"},
        {bsInvCone, "Polygon([L:S c:E R:S])", "Cone(true,L,E,R,S,z0,z1,true,0)", "Polygon([E:T S:c E:B])",
         "Cone(false,E,T,S,B,z0,z1,true,0)"},
        {bsCilinder, "Rectangle(L,T,R,B)", "Cylinder(true,L,T,R,B,z0,z1,true)", "Rectangle(L,T,R,B)",
         "Cylinder(false,L,T,R,B,z0,z1,true)"},
        {bsSlantCube, "Rectangle(L,T,R,B) MoveTo(c,T) LineTo(c,B)", "Cylinder(true,L,T,R,B,z0,z1,true)",
         "Rectangle(L,T,R,B) MoveTo(L,c) LineTo(R,c)", "Cylinder(false,L,T,R,B,z0,z1,true)"},
        {bsEllipse, "Ellipse(L,T,R,B)", "EllipseWithZ(L,T,R,B,zm)", "Ellipse(L,T,R,B)", "EllipseWithZ(L,T,R,B,zm)"},
        {bsCustom, "", "", "", ""},
        // The flat arrow is the 3D one at the middle depth; W is the bar's thickness, H half of it.
        {bsArrow, "Arrow3D(true,c:E,c:S,W,H,zm,zm,50)", "Arrow3D(true,c:E,c:S,W,H,z0,z1,50)",
         "Arrow3D(true,S:c,E:c,W,H,zm,zm,50)", "Arrow3D(true,S:c,E:c,W,H,z0,z1,50)"},
        {bsInvArrow, "Arrow3D(true,c:S,c:E,W,H,zm,zm,50)", "Arrow3D(true,c:S,c:E,W,H,z0,z1,50)",
         "Arrow3D(true,E:c,S:c,W,H,zm,zm,50)", "Arrow3D(true,E:c,S:c,W,H,z0,z1,50)"},
        // Projected corners in 3D are the canvas' business; flat, m is the middle of S and E.
        {bsDiamond, "Polygon([c:S R:m c:E L:m])", nullptr, "Polygon([m:T E:c m:B S:c])", nullptr},
        {bsRoundRectangle, nullptr, "Cube(L,R,S,E,z0,z1,true,16)", nullptr, "Cube(S,E,T,B,z0,z1,true,16)"},
    };
    for (const bool horizontal : {false, true})
        for (const bool in3D : {false, true})
            for (const Case& c : cases) {
                // Both charts are built in every round, but just the one chosen by horizontal is
                // set up and drawn. Fresh charts keep a style or a 3D setting from reaching the
                // next case.
                TBarChart<TBarSeries> vertical(Lists{{6, 9}});
                TBarChart<THorizBarSeries> lying(Lists{{6, 9}});
                TCustomBarSeries& s = horizontal ? static_cast<TCustomBarSeries&>(lying[0]) : vertical[0];
                TTestChart& chart = horizontal ? lying.chart : vertical.chart;
                chart.SetView3D(in3D);
                s.Marks().SetVisible(false);
                s.SetBarStyle(c.style);
                chart.Draw();
                // The full drawing is needed first for positions and depths. Clearing then leaves
                // walls, axes and the other bar out of the record, so the text below holds the
                // calls of one bar.
                chart.Recording().Clear();
                s.DrawPoint(1);
                // BarBounds now holds the painted rectangle (the pen of width 1 does not shrink it).
                const TRect& b = s.BarBounds;
                const bool v = !horizontal;
                // The bounds run from base to value end and may be upside down, so S and E are
                // ordered by hand and the templates hold for either order.
                const int S = v ? std::min(b.Top, b.Bottom) : std::min(b.Left, b.Right);
                const int E = v ? std::max(b.Top, b.Bottom) : std::max(b.Left, b.Right);
                const int mid = v ? (b.Left + b.Right) / 2 : (b.Top + b.Bottom) / 2;
                const int thickness = v ? b.Right - b.Left : b.Bottom - b.Top;
                const std::map<std::string, int> names{
                    {"L", b.Left},     {"T", b.Top},    {"R", b.Right},      {"B", b.Bottom},
                    {"S", S},          {"E", E},        {"c", mid},          {"m", (S + E) / 2},
                    {"z0", s.StartZ},  {"z1", s.EndZ},  {"zm", s.MiddleZ},   {"W", thickness},
                    {"H", thickness / 2}};
                const char* expected = horizontal ? (in3D ? c.horizontal3D : c.horizontal2D)
                                                  : (in3D ? c.vertical3D : c.vertical2D);
                // The point has been drawn by now, so even a style without a template is run
                // through; only the comparison is skipped.
                if (!expected) continue;
                std::string joined;
                for (const std::string& call : Shapes(chart.Recording())) joined += (joined.empty() ? "" : " ") + call;
                EXPECT_EQ(joined, FilledTemplate(expected, names))
                    << EnumTypeInfo(c.style).Name(c.style) << (horizontal ? " horizontal" : " vertical")
                    << (in3D ? " 3D" : " 2D");
            }
}

TEST_F(SeriesBarTest, ArrowsDiamondsAndRoundedBarsPointTheirWay)
{
    // The first value is negative and the second positive, so that a shape which turned with the
    // sign would show.
    for (const bool horizontal : {false, true}) {
        TBarChart<TBarSeries> vertical(Lists{{-6, 9}});
        TBarChart<THorizBarSeries> lying(Lists{{-6, 9}});
        TCustomBarSeries& s = horizontal ? static_cast<TCustomBarSeries&>(lying[0]) : vertical[0];
        TTestChart& chart = horizontal ? lying.chart : vertical.chart;
        s.Marks().SetVisible(false);
        chart.Draw();
        const char* orientation = horizontal ? "horizontal" : "vertical";
        // Pyramids point up (right) whatever the sign of the value.
        s.SetBarStyle(bsPyramid);
        chart.Recording().Clear();
        s.DrawPoint(0);
        // A copy, not a reference: the later DrawPoint calls of this loop write BarBounds again.
        const TRect b = s.BarBounds;
        const std::vector<std::string> calls = Shapes(chart.Recording());
        ASSERT_EQ(calls.size(), 1u) << orientation;
        const int tip = horizontal ? std::max(b.Left, b.Right) : std::min(b.Top, b.Bottom);
        const int across = horizontal ? (b.Top + b.Bottom) / 2 : (b.Left + b.Right) / 2;
        const std::string apex = horizontal ? std::to_string(tip) + ":" + std::to_string(across)
                                            : std::to_string(across) + ":" + std::to_string(tip);
        // The apex is looked for between two spaces. Points are written as x:y with a space
        // between them, so it has to be the middle one of the three corners, with the base corners
        // on either side.
        EXPECT_NE(calls[0].find(" " + apex + " "), std::string::npos) << orientation << " " << calls[0];
        // Arrows: ArrowAtZ lands as a polygon through the arrow's seven points.
        s.SetBarStyle(bsArrow);
        chart.Recording().Clear();
        s.DrawPoint(1);
        const std::vector<std::string> arrow = chart.Recording().Texts();
        EXPECT_EQ(arrow.size(), 1u) << orientation << " " << (arrow.empty() ? "" : arrow[0]);
        s.SetBarStyle(bsDiamond);
        chart.Recording().Clear();
        s.DrawPoint(1);
        EXPECT_FALSE(chart.Recording().Calls.empty()) << orientation;
    }
}

// ---------------------------------------------------------------- pen, brush, effects

TEST_F(SeriesBarTest, DarkPenDarkensTheOutlineOfPointsNotOfTheLegend)
{
    // An index of -1 stands for drawing without a point, where the outline stays black even with a
    // dark pen set. For point 0 the channels fall from 0x82 to 0x05 and from 0x87 to 0x0A.
    struct Case {
        int darkPen, index;
        TColor expected;
    } const cases[] = {
        {130, 0, static_cast<TColor>(0x05050A)},  // 0x828287 - 125 per channel
        {0, 0, clBlack},
        {130, -1, clBlack},
    };
    for (const Case& c : cases) {
        TBarChart<> chart(Lists{{5}});
        chart[0].SetSeriesColor(static_cast<TColor>(0x828287));
        chart[0].SetDarkPen(c.darkPen);
        chart.Draw();
        chart[0].SetBarPen(c.index);
        EXPECT_EQ(chart.chart.Canvas().Pen().Color(), c.expected) << c.darkPen << " " << c.index;
    }
}

TEST_F(SeriesBarTest, BarRectangleRules)
{
    TBarChart<> chart(Lists{{5, -5}});
    TBarSeries& s = chart[0];
    s.Marks().SetVisible(false);
    chart.Draw();
    TRecordingCanvas& canvas = chart.chart.Recording();
    // Each row isolates one rule. No width at all gives a line instead of a rectangle. A bar of 1
    // pixel under a pen of 2 has no inside left to fill, so it gets a clear brush and its outline
    // takes the fill colour. Bounds given upside down, 60 to 20, come out ordered.
    struct Case {
        const char* name;
        TRect r;
        int penWidth;
        TBarRound round;
        bool allowRound;
        std::string call;
        TBrushStyle brush;
    } const cases[] = {
        {"plain", {10, 20, 30, 60}, 1, brAtValue, false, "Rectangle(10,20,30,60)", bsSolid},
        {"degenerate", {10, 20, 10, 60}, 1, brAtValue, false, "MoveTo(10,20) LineTo(10,60)", bsSolid},
        {"thin with a wide pen", {10, 20, 11, 60}, 2, brAtValue, false, "Rectangle(10,20,11,60)", bsClear},
        {"both ends round", {10, 60, 30, 20}, 1, brBothEnds, true, "RoundRect(10,20,30,60,16,16)", bsSolid},
        {"no rounding", {10, 20, 30, 60}, 1, brNone, true, "Rectangle(10,20,30,60)", bsSolid},
    };
    for (const Case& c : cases) {
        s.Pen().SetWidth(c.penWidth);
        s.SetBarRound(c.round);
        // Set anew for every case, because the wide pen case leaves a clear brush and another pen
        // colour behind on the same canvas.
        s.SetBarBrush(clRed, 0);
        canvas.Clear();
        s.BarRectangle(c.r, c.allowRound);
        std::string joined;
        for (const std::string& call : Shapes(canvas)) joined += (joined.empty() ? "" : " ") + call;
        EXPECT_EQ(joined, c.call) << c.name;
        // The recorded call holds the brush as it was when the call was made, which shows the
        // state the shape was really painted with.
        EXPECT_EQ(canvas.Calls.back().BrushStyle, c.brush) << c.name;
        if (c.brush == bsClear) {
            EXPECT_EQ(canvas.Calls.back().PenColor, clRed) << "outline in the brush colour";
        }
    }
}

TEST_F(SeriesBarTest, RoundingAtTheValueEndFollowsTheBarsDirection)
{
    TBarChart<> chart(Lists{{5}});
    TBarSeries& s = chart[0];
    chart.Draw();
    TRecordingCanvas& canvas = chart.chart.Recording();
    s.SetBarBrush(clRed, 0);
    // Up: value end at the top; down (negative bar): at the bottom.
    canvas.Clear();
    // The direction is carried by the order of Top and Bottom alone: 20 to 60 means the value end
    // is up, 60 to 20 that it is down. A caller that orders the rectangle beforehand loses it.
    s.BarRectangle({10, 20, 30, 60}, true);
    const std::vector<std::string> up = canvas.Texts();
    canvas.Clear();
    s.BarRectangle({10, 60, 30, 20}, true);
    const std::vector<std::string> down = canvas.Texts();
    ASSERT_FALSE(up.empty());
    EXPECT_NE(up, down);
    // Bottom-rounded outline mirrors the top-rounded one about the middle: its first arcs sit low.
    auto arcsLow = [](const std::vector<std::string>& calls) {
        // Takes the number after the first comma of the first arc call, its vertical position. The
        // bar spans 20 to 60, so more than 30 cannot be an arc starting at the top edge. A record
        // without arcs gives false.
        for (const std::string& call : calls)
            if (call.rfind("Path.AddArc(", 0) == 0) return std::stoi(call.substr(call.find(',') + 1)) > 30;
        return false;
    };
    EXPECT_FALSE(arcsLow(up));
    EXPECT_TRUE(arcsLow(down));
}

TEST_F(SeriesBarTest, RelativeGradientsTakeTheirShareOfTheBarColour)
{
    TBarChart<> chart(Lists{{-10, -5, 5, 10}});
    TBarSeries& s = chart[0];
    s.SetGradientRelative(true);
    s.Gradient()->SetVisible(true);
    s.Gradient()->SetStartColor(static_cast<TColor>(0x000000));
    chart.Draw();
    // The bar colour is set by hand because ApplyGradientRelative is called directly here and
    // reads it from this field.
    s.BarColor = static_cast<TColor>(0xC8C8C8);
    EXPECT_FALSE(s.ApplyGradientRelative(*s.Gradient(), 2));
    // The value 5 is half of the largest size, 10, so each channel gets half of the bar colour:
    // 0xC8 is 200, and 100 is 0x64.
    EXPECT_EQ(s.Gradient()->EndColor(), static_cast<TColor>(0x646464));
    EXPECT_TRUE(s.ApplyGradientRelative(*s.Gradient(), 1)) << "below the origin the colours are exchanged";
    // The share for -5 is the same half, but it now stands at the start of the gradient and black
    // at its end. The result true tells the caller that the colours were exchanged and have to be
    // put back after painting.
    EXPECT_EQ(s.Gradient()->StartColor(), static_cast<TColor>(0x646464));
    EXPECT_EQ(s.Gradient()->EndColor(), static_cast<TColor>(0x000000));
    // Painting exchanges them back.
    s.Gradient()->SetStartColor(static_cast<TColor>(0x000000));
    // Point 1 is the negative one whose colours are exchanged. The gradient belongs to the whole
    // series, so without putting them back the next bar would start from the wrong colour.
    s.DrawPoint(1);
    EXPECT_EQ(s.Gradient()->StartColor(), static_cast<TColor>(0x000000));
    // With the relative mode off the end colour is the full bar colour, whatever the size of the
    // value, and nothing is exchanged even for the negative point 0.
    s.SetGradientRelative(false);
    s.BarColor = clRed;
    EXPECT_FALSE(s.ApplyGradientRelative(*s.Gradient(), 0));
    EXPECT_EQ(s.Gradient()->EndColor(), clRed);
}

TEST_F(SeriesBarTest, ShadowAndEmbossAreThrownOppositeWays)
{
    // The signs are those of the move on the screen: a shadow goes right and down, an emboss left
    // and up, by the same sizes of 3 and 2.
    struct Case {
        const char* name;
        bool shadow;
        int dx, dy;
    } const cases[] = {{"shadow", true, 3, 2}, {"emboss", false, -3, -2}};
    for (const Case& c : cases) {
        TBarChart<> chart(Lists{{5}});
        TBarSeries& s = chart[0];
        s.Marks().SetVisible(false);
        TDuvShadow& effect = c.shadow ? *s.Shadow() : *s.Emboss();
        effect.SetVisible(true);
        effect.SetHorizSize(3);
        effect.SetVertSize(2);
        effect.SetColor(clGray);
        // Without smoothing the effect is a single flat rectangle, which the count of two calls
        // below depends on.
        effect.SetSmooth(false);
        chart.Draw();
        chart.chart.Recording().Clear();
        s.DrawPoint(0);
        const TRect b = s.BarBounds;
        const std::vector<std::string> calls = chart.chart.Recording().Texts("Rectangle");
        ASSERT_EQ(calls.size(), 2u) << c.name;
        // The effect moves three sides by its offset but keeps Bottom, the base of this positive
        // bar, where it is. It is the first of the two calls, so the bar is painted over it.
        const std::string offset = "Rectangle(" + std::to_string(b.Left + c.dx) + "," + std::to_string(b.Top + c.dy) +
                                   "," + std::to_string(b.Right + c.dx) + "," + std::to_string(b.Bottom) + ")";
        EXPECT_EQ(calls[0], offset) << c.name;
        EXPECT_EQ(chart.chart.Recording().Calls.front().BrushColor, clGray) << c.name;
        // Painting the effect changes the series' current bar colour for a while; it has to be
        // back afterwards, or the next shape would come out grey.
        EXPECT_EQ(s.BarColor, s.GetPointColor(0)) << "restored";
    }
    // The default shadow is visible with no size: nothing but the bar.
    TBarChart<> plain(Lists{{5}});
    plain.Draw();
    plain.chart.Recording().Clear();
    plain[0].DrawPoint(0);
    EXPECT_EQ(plain.chart.Recording().Texts("Rectangle").size(), 1u);
}

TEST_F(SeriesBarTest, StackedZerosAndNullPointsDrawNothing)
{
    // Point 0 is a zero in a stack, which has no height; point 1 has the value 3 but is marked
    // null. Either reason is enough to draw nothing.
    TBarChart<> chart(Lists{{0, 3}}, mbStacked);
    chart[0].Marks().SetVisible(false);
    chart[0].SetNull(1);
    chart.Draw();
    chart.chart.Recording().Clear();
    chart[0].DrawPoint(0);
    chart[0].DrawPoint(1);
    EXPECT_TRUE(Shapes(chart.chart.Recording()).empty());
}

TEST_F(SeriesBarTest, BevelsAndTickLinesFollowTheBar)
{
    TBarChart<> chart(Lists{{10}});
    TBarSeries& s = chart[0];
    s.Marks().SetVisible(false);
    s.SetBarStyle(bsBevel);
    s.SetBevelSize(2);
    s.TickLines()->SetVisible(true);
    s.TickLines()->SetColor(clBlue);
    chart.Draw();
    TChartAxis* axis = s.VertAxisObject();
    chart.chart.Recording().Clear();
    s.DrawPoint(0);
    const TRect b = s.BarBounds;
    // Counts the ticks strictly between the ends of the bar: one lying exactly on the top or the
    // base would coincide with the outline and gets no line.
    int inside = 0;
    for (int tick : axis->TickPositions)
        if (tick > std::min(b.Top, b.Bottom) && tick < std::max(b.Top, b.Bottom)) ++inside;
    // Without at least one tick inside, the comparison below would pass as 0 equals 0.
    ASSERT_GT(inside, 0);
    // Bevel edges are drawn with LineTo as well, so the blue pen is what tells the tick lines
    // apart from them.
    int lines = 0;
    for (const TRecordedCall& call : chart.chart.Recording().Calls)
        if (call.Name == "LineTo" && call.PenColor == clBlue) ++lines;
    EXPECT_EQ(lines, inside) << "one line across the bar per tick inside it";
    // The bevel frame: lightened top-left, darkened bottom-right.
    bool light = false, dark = false;
    const TColor color = s.GetPointColor(0);
    for (const TRecordedCall& call : chart.chart.Recording().Calls) {
        light = light || call.PenColor == LightenColor(color, 128);
        dark = dark || call.PenColor == DarkenColor(color, 64);
    }
    EXPECT_TRUE(light && dark);
    // Freed, the pen comes back invisible with flat ends.
    s.SetTickLines(nullptr);
    // PeekTickLines is asked first because it does not create the pen, whereas TickLines makes a
    // new one when there is none. In the opposite order the check for null would fail.
    EXPECT_EQ(s.PeekTickLines(), nullptr);
    EXPECT_FALSE(s.TickLines()->Visible());
    EXPECT_EQ(s.TickLines()->EndStyle(), esFlat);
}

TEST_F(SeriesBarTest, BarsRestoreTheCanvasCylinderSides)
{
    TBarChart<> chart(Lists{{10}});
    chart[0].SetBarStyle(bsSlantCube);
    chart[0].SetSides(7);
    chart.chart.SetView3D(true);
    chart.Draw();
    // The series sets its own number of sides on the shared canvas while it draws. If the 7 stayed
    // there, later cylinders and ellipses drawn by others would have seven sides too.
    EXPECT_EQ(chart.chart.Canvas().CylinderSides, 32);
    EXPECT_EQ(chart.chart.Canvas().EllipsePointCount, CircleSteps);
}

// ---------------------------------------------------------------- marks

TEST_F(SeriesBarTest, MarksBeyondTheBarsEnd)
{
    TBarChart<> vertical(Lists{{5, -5}});
    TBarChart<THorizBarSeries> horizontal(Lists{{5, -5}});
    vertical.Draw();
    horizontal.Draw();
    // The default place: the arrow's point end on the point, a 40 x 16 box 10 pixels off it.
    auto place = [](TCustomBarSeries& s, int index) {
        // Builds the position a mark has before the bar series moves it and returns it together
        // with the moved one, so the cases can state plain differences. The box ends at 16 - 26 =
        // -10, right at the end of the arrow.
        TSeriesMarkPosition p;
        p.ArrowFrom = {s.GetPointScreenX(index), s.GetPointScreenY(index)};
        p.ArrowTo = {p.ArrowFrom.X, p.ArrowFrom.Y - 10};
        p.LeftTop = {p.ArrowFrom.X - 20, p.ArrowFrom.Y - 26};
        p.Width = 40;
        p.Height = 16;
        s.Marks().Callout().SetDistance(3);
        const TSeriesMarkPosition before = p;
        s.PlaceBarMark(index, "5", p);
        return std::make_pair(before, p);
    };
    // GetPointScreenX and its vertical twin give the edge of the bar, so half a bar is needed to
    // bring the mark to its middle.
    const int hv = vertical[0].BarSize / 2, hh = horizontal[0].BarSize / 2;
    // The callout length of 20 plus the distance of 3 that place sets, 23 in all.
    const int d = 20 + 3;
    struct Case {
        const char* name;
        bool horizontal;
        int index;
        TPoint leftTop, arrowTo, arrowFrom;  // moves from the default place
    } const cases[] = {
        // Up from the base: right by half a bar, box and arrow end up by D, point end up by the distance.
        {"vertical up", false, 0, {hv, -d}, {hv, -d}, {hv, -3}},
        // Hanging down: D becomes -D - H, the point end moves down.
        {"vertical down", false, 1, {hv, d + 16}, {hv, d + 16}, {hv, 3}},
        {"horizontal right", true, 0, {d + 20, hh + 8}, {d, hh}, {3, hh}},
        {"horizontal left", true, 1, {-d - 40 + 20, hh + 8}, {-d - 40, hh}, {-3, hh}},
    };
    // Two rows in numbers. For the bar hanging down the box moves by 23 + 16 = 39, so its top ends
    // up 23 below the point. For the bar to the left it moves by -23 - 40 + 20 = -43 from -20 to
    // -63, so its right edge ends up 23 left of the point.
    for (const Case& c : cases) {
        TCustomBarSeries& s = c.horizontal ? static_cast<TCustomBarSeries&>(horizontal[0]) : vertical[0];
        const auto [before, after] = place(s, c.index);
        EXPECT_EQ(after.LeftTop.X - before.LeftTop.X, c.leftTop.X) << c.name;
        EXPECT_EQ(after.LeftTop.Y - before.LeftTop.Y, c.leftTop.Y) << c.name;
        EXPECT_EQ(after.ArrowTo.X - before.ArrowTo.X, c.arrowTo.X) << c.name;
        EXPECT_EQ(after.ArrowTo.Y - before.ArrowTo.Y, c.arrowTo.Y) << c.name;
        EXPECT_EQ(after.ArrowFrom.X - before.ArrowFrom.X, c.arrowFrom.X) << c.name;
        EXPECT_EQ(after.ArrowFrom.Y - before.ArrowFrom.Y, c.arrowFrom.Y) << c.name;
    }
}

TEST_F(SeriesBarTest, MarksOnTheBarByLocation)
{
    TBarChart<> vertical(Lists{{8}});
    TBarChart<THorizBarSeries> horizontal(Lists{{8}});
    vertical.Draw();
    horizontal.Draw();
    TRect rv, rh;
    vertical[0].CalcBarBounds(0, rv);
    horizontal[0].CalcBarBounds(0, rh);
    const int W = 40, H = 16;
    // Level horizontal marks keep their left margin (as last computed) off the bar's ends.
    const int e = horizontal[0].Marks().Margins()->ComputedMargins.Left;
    // The numbers are absolute pixels measured from the bar's bounds, not moves as in the test
    // above. With a height of 16, a mark at the end has its top 8 pixels below the bar's top, and
    // one at the start has it 8 + 16 = 24 above the base.
    struct Case {
        TMarksLocation location;
        int verticalTop, horizontalLeft;
    } const cases[] = {
        {mlEnd, rv.Top + H / 2, rh.Right - e - W},
        {mlCenter, rv.Top + (rv.Bottom - rv.Top) / 2 - 13 / 2, (rh.Left + rh.Right) / 2 - W / 2},
        {mlStart, rv.Bottom - H / 2 - H, rh.Left + e},
    };
    for (const Case& c : cases) {
        for (TCustomBarSeries* s : {static_cast<TCustomBarSeries*>(&vertical[0]), static_cast<TCustomBarSeries*>(&horizontal[0])}) {
            s->SetMarksOnBar(true);
            s->SetMarksLocation(c.location);
            s->Marks().SetTransparent(false);
        }
        TSeriesMarkPosition p;
        // The start at 100 shows which coordinate is replaced and which is moved: along the bar
        // the result does not contain the 100, across it the 100 stays and half a bar is added.
        p.LeftTop = {100, 100};
        p.Width = W;
        p.Height = H;
        vertical[0].PlaceBarMark(0, "8", p);
        EXPECT_EQ(p.LeftTop.Y, c.verticalTop) << EnumTypeInfo(c.location).Name(c.location);
        EXPECT_EQ(p.LeftTop.X, 100 + vertical[0].BarSize / 2);
        // Placing the vertical mark changed the position, so it is reset before the horizontal
        // series gets it.
        p.LeftTop = {100, 100};
        horizontal[0].PlaceBarMark(0, "8", p);
        EXPECT_EQ(p.LeftTop.X, c.horizontalLeft) << EnumTypeInfo(c.location).Name(c.location);
        EXPECT_EQ(p.LeftTop.Y, 100 + horizontal[0].BarSize / 2 + H / 2);
    }
    // Turned marks: the box is centred by its width instead.
    vertical[0].SetMarksLocation(mlEnd);
    vertical[0].Marks().SetAngle(90);
    TSeriesMarkPosition p;
    p.Width = W;
    p.Height = H;
    vertical[0].PlaceBarMark(0, "8", p);
    // At 90 degrees the box reaches along the bar by its width: (40 - 16) / 2 = 12 pixels from the
    // top, plus the margin. The margin is read after the placing, when it fits the turned marks.
    EXPECT_EQ(p.LeftTop.Y, rv.Top + (W - H) / 2 + vertical[0].Marks().Margins()->ComputedMargins.Left);
}

// ---------------------------------------------------------------- hit tests

TEST_F(SeriesBarTest, HitTestsFollowTheShapeNotTheEvent)
{
    // The corner tells the shapes apart: a rectangle and a pyramid standing on its tip cover it,
    // while the others leave it empty.
    struct Case {
        TBarStyle style;
        bool cornerInside;  // just inside the bar rectangle's top-left corner
    } const cases[] = {{bsRectangle, true}, {bsPyramid, false}, {bsInvPyramid, true}, {bsEllipse, false},
                       {bsDiamond, false}, {bsArrow, false}, {bsCone, false}};
    for (const Case& c : cases) {
        TBarChart<> chart(Lists{{10, 10}});
        TBarSeries& s = chart[0];
        // Forty pixels make the bar wide enough for a point one pixel inside the corner to lie
        // clearly outside a narrowing shape.
        s.SetCustomBarWidth(40);
        s.SetBarStyle(c.style);
        chart.Draw();
        TRect r;
        s.CalcBarBounds(0, r);
        // Half a bar is added because GetPointScreenX gives the left edge. The centre has to hit
        // in every style, the inverted and round ones included.
        const int cx = s.GetPointScreenX(0) + s.BarSize / 2, cy = (r.Top + r.Bottom) / 2;
        const std::string name = EnumTypeInfo(c.style).Name(c.style);
        EXPECT_EQ(s.PointAtScreen(cx, cy), 0) << name << " bar " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
        EXPECT_EQ(s.PointAtScreen(s.GetPointScreenX(0) + 1, r.Top + 1) == 0, c.cornerInside) << name;
        EXPECT_EQ(s.PointAtScreen(cx, r.Top - 20), -1) << name;
        TRectangleStyle rectangles;
        // The event would paint rectangles, but the expected answer at the corner stays the same:
        // the hit test goes by the series' own style and does not ask the handler.
        s.OnGetBarStyle = TGetBarStyleEvent(&rectangles, &TRectangleStyle::Get);
        EXPECT_EQ(s.PointAtScreen(s.GetPointScreenX(0) + 1, r.Top + 1) == 0, c.cornerInside) << name;
    }
    TBarChart<THorizBarSeries> lying(Lists{{10, 10}});
    lying.Draw();
    TRect r;
    lying[0].CalcBarBounds(1, r);
    // The second bar is tested, so an answer of 0 for any hit would not pass.
    EXPECT_EQ(lying[0].PointAtScreen((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), 1);
}

// ---------------------------------------------------------------- settings, gallery, samples

TEST_F(SeriesBarTest, SettingsTravelInChartTextAndDefaultsStayOut)
{
    TTestChart chart;
    chart.SetName("Chart1");
    auto* s = new THorizBarSeries(&chart);
    s->SetName("Bars");
    s->SetParentChart(&chart);
    // Taken before anything is changed. The text of a series must not contain a setting that still
    // has its default, nor a tick line pen nobody has asked for.
    const std::string plain = ComponentTextOf(*s);
    for (const char* absent : {"MultiBar", "BarStyle", "BarWidthPercent", "TickLines", "CustomBarHeight"})
        EXPECT_EQ(plain.find(absent), std::string::npos) << absent << "\n" << plain;
    s->SetMultiBar(mbStacked100);
    s->SetBarStyle(bsCone);
    s->SetCustomBarHeight(12);
    s->SetYOrigin(2.5);
    s->TickLines()->SetVisible(true);
    const std::string text = ComponentTextOf(*s);
    TTestChart copyChart;
    auto* copy = new THorizBarSeries(&copyChart);
    // The copy is not put into a chart's list of series, so its kind can come from the text alone
    // and not from a neighbour of the same class.
    ReadComponentText(*copy, text);
    EXPECT_EQ(copy->MultiBar(), mbStacked100);
    EXPECT_EQ(copy->BarStyle(), bsCone);
    // CustomBarHeight is the horizontal series' name for the size that the common class answers as
    // CustomBarSize, so the value has to survive under both.
    EXPECT_EQ(copy->CustomBarSize(), 12);
    EXPECT_EQ(copy->YOrigin(), 2.5);
    EXPECT_TRUE(copy->TickLines()->Visible());
    // Horizontal bars run along X, so their X values carry the name Bar and their gradient goes
    // from left to right. For vertical bars the Y values have that name.
    EXPECT_EQ(copy->XValues()->Name(), "Bar");
    EXPECT_EQ(copy->Gradient()->Direction(), gdLeftRight);
    EXPECT_NE(FindRegisteredClass("TBarSeries"), nullptr);
    EXPECT_NE(FindRegisteredClass("THorizBarSeries"), nullptr);
}

TEST_F(SeriesBarTest, ConstructedDefaults)
{
    // Built without a chart, so every value here comes from the constructor and none is adopted
    // from other series.
    TBarSeries s(nullptr);
    EXPECT_TRUE(s.Marks().Visible());
    EXPECT_EQ(s.Marks().Callout().Length(), 20);
    EXPECT_TRUE(s.Shadow()->Visible());
    // The shadow is visible by default but has no size, which is why a plain bar is drawn with a
    // single rectangle.
    EXPECT_EQ(s.Shadow()->GetSize(), 0);
    EXPECT_FALSE(s.Emboss()->Visible());
    EXPECT_EQ(s.Shadow()->Color(), static_cast<TColor>(0x808080));
    EXPECT_EQ(s.YValues()->Name(), "Bar");
    EXPECT_EQ(s.GetEditorClassName(), "TBarSeriesEditor");
    s.SetBarStyle(bsRectGradient);
    s.Gradient()->SetVisible(true);
    s.SetBarStyle(bsRectangle);
    // Going from the gradient style to plain rectangles also hides the gradient; otherwise the
    // bars would keep their shading under a style that has none.
    EXPECT_FALSE(s.Gradient()->Visible());
}

TEST_F(SeriesBarTest, GalleryStylesAndPairs)
{
    TTestChart chart;
    auto* s = new TBarSeries(&chart);
    s->SetParentChart(&chart);
    std::vector<std::string> styles;
    s->ListSubGalleryStyles([&](const std::string& style) { styles.push_back(style); });
    EXPECT_EQ(styles, (std::vector<std::string>{"Normal", "Colors", "Pyramid", "Ellipse", "Inv. Pyramid", "Stack",
                                                "Stack 100%", "Self Stacked", "Sides", "Side All"}));
    // The number is a place in the list above, counted from 0, so 6 is "Stack 100%". The kind
    // needs two series to show anything, so applying it adds a second one to the chart. Changing
    // the order of the list changes what each number means.
    s->ApplySubGalleryStyle(6);
    ASSERT_EQ(chart.CountSeries(), 2);
    auto* second = dynamic_cast<TBarSeries*>(chart.GetSeries(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(s->MultiBar(), mbStacked100);
    EXPECT_EQ(second->MultiBar(), mbStacked100);
    EXPECT_EQ(s->PointCount(), 2);
    EXPECT_EQ(second->PointCount(), 2);
    EXPECT_FALSE(second->Marks().Visible());
    EXPECT_TRUE(second->Gradient()->Visible());
    s->ApplySubGalleryStyle(2);
    EXPECT_EQ(s->BarStyle(), bsPyramid);
    s->SetGalleryLook();
    // The look for the gallery replaces the pyramid style set just before, so it has to be applied
    // after a style, not before it, when both are wanted.
    EXPECT_EQ(s->BarWidthPercent(), 85);
    EXPECT_EQ(s->BarStyle(), bsRectGradient);
    EXPECT_EQ(s->DarkPen(), 130);
    FreeComponent(second);  // the chart has no owner to hand it to
}

TEST_F(SeriesBarTest, RandomSamplesComeInOneBatch)
{
    TTestChart chart;
    auto* a = new TBarSeries(&chart);
    a->SetParentChart(&chart);
    auto* b = new TBarSeries(&chart);
    b->SetParentChart(&chart);
    // The neighbour gets X values of its own, 0.5 and 7, which none of the new samples shares; the
    // request for five must still give five and not a mix of both sets.
    a->AddPointXY(0.5, 1);
    a->AddPointXY(7, 2);
    b->AddRandomSamples(5, false);
    EXPECT_EQ(b->PointCount(), 5) << "a neighbour with its own X values does not double the samples";
    // The default follows the chart: beside a series of two points it is 2, while the series
    // without a chart further down answers 6.
    EXPECT_EQ(b->DefaultSampleCount(), 2);
    TBarSeries alone(nullptr);
    alone.AddRandomSamples(4, false);
    ASSERT_EQ(alone.PointCount(), 4);
    // Without a chart the samples are simply numbered from 0, which gives 0, 1, 2, 3 for the four
    // points.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(alone.XValues()->GetValueAt(i), i);
    EXPECT_EQ(alone.DefaultSampleCount(), 6);
}

// ---------------------------------------------------------------- the real canvas

// Side-by-side bars on the real canvas, compared with a picture a person has looked at. Rerun
// with QB_UPDATE_PICTURES set to write the picture anew after a deliberate change.
TEST_F(SeriesBarTest, SideBySideBarsLookAsTheirPicture)
{
    TChart chart;
    chart.SetBounds(0, 0, 560, 280);
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    const TColor colors[] = {clRed, clBlue, clGreen};
    for (int s = 0; s < 3; ++s) {
        auto* series = new TBarSeries(&chart);
        series->SetParentChart(&chart);
        series->SetSeriesColor(colors[s]);
        // A small formula stands in for random values so that the picture is the same on every
        // run. The first series gets 1, 3, 5, 7, 2, the second 1, 4, 7, 3, 6; the remainder keeps
        // them all between 1 and 7.
        for (int i = 0; i < 5; ++i) series->AddBar((i * (s + 2)) % 7 + 1, "P" + std::to_string(i));
    }
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/series/bars.png", 100));
}

// Thin bars sharing a pixel column are painted together; the picture must not change. The same
// chart is drawn with the bars merged and, through a style handler, bar by bar.
TEST_F(SeriesBarTest, ThinBarsDrawnTogetherPaintTheSamePixels)
{
    // With thousands of bars on 400 pixels many share a column. The last row has 300 bars, about
    // one per pixel or wider, to check the border where little or nothing can be merged. The other
    // rows vary what decides whether neighbours may be painted as one: direction, sign, stacking,
    // colour and outline.
    const struct {
        const char* name;
        bool horizontal;
        TMultiBar kind;
        int seriesCount, points;
        bool negatives, colorEach, penVisible;
    } cases[] = {
        {"side by side", false, mbSide, 3, 3000, false, false, true},
        {"negative values", false, mbSide, 2, 2500, true, false, true},
        {"horizontal", true, mbSide, 3, 3000, true, false, true},
        {"stacked", false, mbStacked, 2, 2000, false, false, true},
        {"self stacked", false, mbSelfStack, 1, 1500, true, false, true},
        {"a colour per point", false, mbSide, 1, 3000, false, true, true},
        {"no outline", false, mbNone, 2, 3000, false, false, false},
        {"a few pixels wide", false, mbSide, 2, 150, true, false, true},
    };
    // One generator serves all the cases, so adding, removing or moving a row changes the values
    // of every row after it.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(1, 100);
    for (const auto& c : cases) {
        TChart chart;
        chart.SetBounds(0, 0, 400, 300);
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        std::vector<TCustomBarSeries*> bars;
        for (int s = 0; s < c.seriesCount; ++s) {
            TCustomBarSeries* series = c.horizontal ? static_cast<TCustomBarSeries*>(new THorizBarSeries(&chart))
                                                    : new TBarSeries(&chart);
            series->SetParentChart(&chart);
            series->Marks().SetVisible(false);
            series->SetColorEachPoint(c.colorEach);
            series->Pen().SetVisible(c.penVisible);
            for (int i = 0; i < c.points; ++i) {
                const double v = value(random);
                // Every third point, starting with the first, becomes negative, so that bars on
                // both sides of the base meet in one pixel column.
                series->AddBar(c.negatives && i % 3 == 0 ? -v : v);
            }
            bars.push_back(series);
        }
        bars[0]->SetMultiBar(c.kind);
        // Drawn before the handler is attached, as the handler stays on the series afterwards.
        // Both pictures come from the same chart with the same values, so a difference can only be
        // due to the way the bars are painted.
        const std::unique_ptr<QImage> merged = chart.CreatePanelBitmap();
        TRectangleStyle rectangles;
        for (TCustomBarSeries* series : bars)
            series->OnGetBarStyle = TGetBarStyleEvent(&rectangles, &TRectangleStyle::Get);
        const std::unique_ptr<QImage> single = chart.CreatePanelBitmap();
        ASSERT_TRUE(merged && single) << c.name;
        EXPECT_TRUE(*merged == *single) << c.name;
    }
}

// A 3D bar chart zoomed into its values, turned or not: the bars end at the top of the plot's
// box, as bars cut to that range do, and never run up past it into the title.
TEST_F(SeriesBarTest, ZoomedBarsIn3DStayInThePlotBox)
{
    const struct {
        const char* name;
        bool orthogonal;
    } views[] = {{"rotated", false}, {"orthogonal", true}};
    // Scans from the top row down, so the first hit is the highest red pixel. The limits let
    // darkened red through as well, because the shaded sides of a 3D bar count too. Without any
    // red it returns the height of the picture.
    auto topmostRed = [](const QImage& picture) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.red() > 90 && c.green() < 40 && c.blue() < 40) return y;
            }
        return picture.height();
    };
    for (const auto& view : views) {
        // The values 2, 4, 6 to 12 are cut at cap before they are added. With 100 they stay and
        // pass the axis end of 5, with 5 they become 2, 4, 5, 5, 5, 5, which is what the zoomed
        // picture should look like.
        auto draw = [&](double cap) {
            TChart chart;
            chart.SetBounds(0, 0, 400, 300);
            chart.SetView3D(true);
            chart.Legend()->SetVisible(false);
            chart.Title()->SetText("Zoomed bars");
            TView3DOptions& options = chart.View3DOptions();
            // The angles and the perspective are set for the rotated view alone, where the top of
            // a bar is not a level line on the screen.
            options.SetOrthogonal(view.orthogonal);
            if (!view.orthogonal) {
                options.SetRotation(330);
                options.SetElevation(340);
                options.SetPerspective(30);
            }
            auto* bars = new TBarSeries(&chart);
            bars->SetParentChart(&chart);
            bars->SetSeriesColor(clRed);
            bars->Marks().SetVisible(false);
            for (int i = 0; i < 6; ++i) bars->AddBar(std::min(cap, 2.0 + 2 * i));
            chart.LeftAxis()->SetMinMax(0, 5);
            return chart.CreatePanelBitmap();
        };
        const std::unique_ptr<QImage> zoomed = draw(100), cut = draw(5);
        ASSERT_TRUE(zoomed && cut);
        // Rows count downwards, so a larger number is lower in the picture. The zoomed bars may
        // reach one pixel higher than the cut ones to allow for rounding.
        EXPECT_GE(topmostRed(*zoomed), topmostRed(*cut) - 1) << view.name;
    }
}

TEST_F(SeriesBarTest, ThinBarsInOneColumnMakeOneCanvasCall)
{
    // All 400 values are 5, so bars that fall on the same pixel column have exactly the same
    // rectangle and differ in nothing.
    TBarChart<> bars({std::vector<double>(400, 5)});
    bars.chart.SetBounds(0, 0, 200, 150);
    bars.chart.SetView3D(false);
    bars[0].Marks().SetVisible(false);
    // The bar rectangles drawn, and how many distinct ones.
    auto drawn = [&] {
        // Each drawing starts from an empty record. The rectangles of the panel are in the result
        // as well, in both drawings alike, which is why the checks use limits and sets instead of
        // exact counts.
        bars.chart.Recording().Clear();
        bars.Draw();
        std::vector<std::string> rectangles;
        for (const std::string& call : Shapes(bars.chart.Recording()))
            if (call.rfind("Rectangle", 0) == 0) rectangles.push_back(call);
        return rectangles;
    };
    const std::vector<std::string> merged = drawn();
    TRectangleStyle rectangles;
    bars[0].OnGetBarStyle = TGetBarStyleEvent(&rectangles, &TRectangleStyle::Get);
    const std::vector<std::string> single = drawn();
    // 400 bars in about 150 columns, beside the panel's own rectangles.
    EXPECT_GE(single.size(), 400u);
    EXPECT_LT(merged.size() * 2, single.size());
    // Merging may drop repeated rectangles but must neither lose a column nor invent a new shape,
    // so the distinct ones have to be the same.
    EXPECT_EQ(std::set<std::string>(merged.begin(), merged.end()), std::set<std::string>(single.begin(), single.end()));
}

// A figure drawn between two bars (here by the bar style event) that leaves the canvas pen and
// brush in the bars' colour, width and style but differs elsewhere does not lend the next bar
// what it differs in: the bar sets up its own pen and brush.
TEST_F(SeriesBarTest, ABarDoesNotKeepAPenOrBrushThatDiffersInAnyPartItDrawsWith)
{
    // The handler runs before a bar is drawn and uses that twice. It first notes the pen and brush
    // as the bar before left them, then spoils one property, so what the next call sees shows
    // whether the bar in between set that property up itself.
    struct TFigure : TObject {
        std::function<void(TCanvas3D&)> Leaves;
        std::vector<std::string> Seen;  // the canvas each bar after the first was drawn on
        void Get(TCustomBarSeries* series, int index, TBarStyle& style)
        {
            style = bsRectangle;
            TCanvas3D& canvas = series->ParentChart()->Canvas();
            // Before the first bar the canvas still holds whatever was drawn earlier, which says
            // nothing about bars, so index 0 is left out.
            if (index > 0)
                Seen.push_back(std::to_string(canvas.Brush().BackColor()) + " " +
                               std::to_string(canvas.Brush().HasImageObject()) + " " +
                               std::to_string(canvas.Pen().EndStyle()) + " " + std::to_string(canvas.Pen().JoinStyle()) +
                               " " + std::to_string(canvas.Pen().SmallDots()));
            // This has to come after the note: spoiling first would record the change made here
            // and not the state left by the bar.
            Leaves(canvas);
        }
    };
    // The row that changes nothing must stay first, because its notes become the standard for the
    // others.
    const struct {
        const char* name;
        std::function<void(TCanvas3D&)> leaves;
    } cases[] = {
        {"nothing", [](TCanvas3D&) {}},
        {"brush back colour", [](TCanvas3D& c) { c.Brush().SetBackColor(clYellow); }},
        {"pen end", [](TCanvas3D& c) { c.Pen().SetEndStyle(esFlat); }},
        {"pen join", [](TCanvas3D& c) { c.Pen().SetJoinStyle(jsMitter); }},
        {"small dots", [](TCanvas3D& c) { c.Pen().SetSmallDots(true); }},
    };
    std::vector<std::string> plain;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBarChart<> chart(Lists{{3, 5, 4, 6}});
        chart.chart.SetView3D(false);
        // With one colour for all points neighbouring bars agree in colour, width and style, so
        // the property spoiled by the handler is the one thing that can tell the canvas from what
        // the bar needs.
        chart[0].SetColorEachPoint(false);
        chart[0].Brush().SetStyle(bsDiagCross);
        TFigure figure;
        figure.Leaves = c.leaves;
        chart[0].OnGetBarStyle = TGetBarStyleEvent(&figure, &TFigure::Get);
        chart.Draw();
        if (plain.empty()) plain = figure.Seen;
        // Four bars give three notes. The count also makes sure that the comparison after it is
        // not one of two empty lists.
        EXPECT_EQ(figure.Seen.size(), 3u);
        EXPECT_EQ(figure.Seen, plain);
    }
}

// A frequency graph of many distinct values (200,000 froze it): 3D bars thinner than a pixel whose sides are
// shaded by gradients. Shading clipped the painter to each side in turn and took twice the time
// of the bars with plain sides and more; it costs about what a plain side costs now. A ratio of
// two drawings of one chart holds in an optimised build; under the sanitizers the pixels written
// here are checked one by one while the painter's are not, so there the bars are only drawn.
TEST_F(SeriesBarTest, ShadedSidesOfThinBarsIn3DCostAboutWhatPlainSidesCost)
{
    TChart chart;
#if QB_TEST_ASAN
    constexpr int bars = 5000;
#else
    constexpr int bars = 50000;
#endif
    TBarSeries* series = ThinBars(chart, 820, bars, false);
    chart.SetView3D(true);
    // Measures one whole picture, not the bars alone, so everything else in the chart adds the
    // same share to both timings. The time is taken before the picture is released. The changed
    // shading setting is applied before the clock starts.
    auto seconds = [&](bool shaded) {
        series->SetDark3D(shaded);
        const auto start = std::chrono::steady_clock::now();
        const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
        EXPECT_TRUE(picture);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Taken in turns, the best of three each: a busy machine slows one drawing, not all of them.
    double plain = 1e9, shaded = 1e9;
    for (int round = 0; round < 3; ++round) {
        plain = std::min(plain, seconds(false));
        shaded = std::min(shaded, seconds(true));
    }
    std::printf("%d bars in 3D: plain sides %.2f s, shaded sides %.2f s\n", bars, plain, shaded);
#if !QB_TEST_ASAN
    // The limit is a ratio of two timings from the same run, so it does not depend on the speed of
    // the machine. With 2 seconds for plain sides, shaded ones may take up to 3.2.
    EXPECT_LT(shaded, 1.6 * plain);
#endif
}

// A 3D chart clips its series to its cube's outline, a region of many rectangles; the bars'
// faces and outlines are still written into the picture by the canvas itself, not handed to the
// painter one by one (a frequency graph of 200,000 values drew for seconds). That the pixels are
// the painter's is the canvas's own test.
TEST_F(SeriesBarTest, BarsOfA3DChartAreWrittenIntoThePictureUnderItsCubeClip)
{
    TChart chart;
    constexpr int bars = 5000;
    TBarSeries* series = ThinBars(chart, 590, bars, true);
    // The test does not switch 3D on itself but relies on the default of the chart. A changed
    // default fails here, before a flat chart could pass the count below for the wrong reason.
    ASSERT_TRUE(chart.View3D());
    // The count concerns the drawing done by this canvas class, so a chart with another canvas has
    // to stop the test.
    const auto* canvas = dynamic_cast<const TDuvCanvas3D*>(&chart.Canvas());
    ASSERT_TRUE(canvas);
    for (const bool shaded : {false, true}) {
        series->SetDark3D(shaded);
        // Asks for a fresh drawing after the setting has changed, so that the count belongs to
        // this round.
        chart.Invalidate();
        long long painted = 0;
        // The watch counts while it is in scope and adds to painted through a reference, so the
        // counter is declared before it and outlives it.
        const TDrawingWatch watch([&painted](TDrawingStep step) { painted += step == TDrawingStep::PainterPolygon; });
        ASSERT_TRUE(chart.CreatePanelBitmap());
        // The walls and the few bars past the clip's bounds; a bar has three faces.
        EXPECT_LT(painted, bars / 100) << "shaded " << shaded;
    }
}

// Hundreds of bars fall on one pixel column of a frequency graph; a bar equal to the one drawn
// just before it is left out once drawing such a bar again changed no pixel. The pictures must be
// those of drawing every bar.
TEST_F(SeriesBarTest, BarsRepeatingTheBarBeforeThemAreLeftOutWithoutChangingThePicture)
{
    // The flags say what could make a bar differ from the one before it, or make painting it again
    // visible. The last field has a default, so most rows leave it out and have no bar under the
    // mouse.
    struct TCase {
        const char* name;
        bool view3D, horizontal, stacked, eachColor, marks, unequal, pattern;
        int bars, transparency;
        int hovered = -1;  // the bar under the mouse, drawn with the hover pen
    };
    const TCase cases[] = {
        {"3D equal", true, false, false, false, false, false, false, 3000, 0},
        {"3D unequal", true, false, false, false, false, true, false, 3000, 0},
        {"3D colour per point", true, false, false, true, false, false, false, 3000, 0},
        {"3D marks", true, false, false, false, true, true, false, 600, 0},
        {"3D horizontal", true, true, false, false, false, true, false, 3000, 0},
        {"3D stacked", true, false, true, false, false, true, false, 3000, 0},
        {"2D patterned", false, false, false, false, false, false, true, 3000, 0},
        {"2D patterned unequal", false, false, false, false, false, true, true, 3000, 0},
        {"2D patterned horizontal stacked", false, true, true, true, false, true, true, 3000, 0},
        {"3D equal see-through", true, false, false, false, false, false, false, 3000, 50},
        {"3D frequency graph", true, false, false, false, false, false, false, 200000, 0},
        // A chart in a window has the hover outline on: the bar under the mouse is no repeat.
        {"3D equal, mouse over a bar", true, false, false, false, false, false, false, 3000, 0, 1500},
        {"2D patterned, mouse over the first bar", false, false, false, false, false, false, true, 3000, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
#if QB_TEST_ASAN
        // The row with 200000 bars is left out under the address sanitizer, which makes drawing
        // much slower; rows of up to 3000 bars still run.
        if (c.bars > 3000) continue;
#endif
        TChart chart;
        chart.SetBounds(0, 0, 590, 560);
        chart.SetView3D(c.view3D);
        chart.Legend()->SetVisible(false);
        std::vector<TCustomBarSeries*> series;
        // Seeded anew for each case, so a row can be added or moved without changing the values of
        // the others. Two stacked series draw on from the same generator and so get different
        // values.
        std::mt19937 random(173);
        std::uniform_int_distribution<int> count(1, 40);
        for (int s = 0; s < (c.stacked ? 2 : 1); ++s) {
            TCustomBarSeries* bar = c.horizontal ? static_cast<TCustomBarSeries*>(new THorizBarSeries(&chart))
                                                 : static_cast<TCustomBarSeries*>(new TBarSeries(&chart));
            bar->SetParentChart(&chart);
            bar->Marks().SetVisible(c.marks);
            bar->SetColorEachPoint(c.eachColor);
            if (c.pattern) bar->Brush().SetStyle(bsDiagCross);
            bar->SetTransparency(c.transparency);
            if (c.hovered >= 0) {
                // Hover outline and hovered item are set directly, as no mouse moves here. That
                // bar looks different although its value equals its neighbours', so neither it nor
                // the bar after it may be taken for a repeat without a look at the pen.
                bar->GetSelected()->Hover()->SetVisible(true);
                bar->GetSelected()->SetHoverItem(c.hovered);
            }
            for (int i = 0; i < c.bars; ++i) {
                bar->AddBar(c.unequal ? count(random) : 1);
            }
            series.push_back(bar);
        }
        if (c.stacked) series[0]->SetMultiBar(mbStacked);
        // A bar style event, even one that changes nothing, makes the series draw every bar.
        struct TKeepStyle : TObject {
            // The style is left as it was given, so the bars keep their look and the mere presence
            // of the handler selects the drawing of every bar.
            void Get(TCustomBarSeries*, int, TBarStyle&) {}
        } keep;
        long long skipped = 0;
        const TDrawingWatch watch([&skipped](TDrawingStep step) { skipped += step == TDrawingStep::RepeatLeftOut; });
        auto draw = [&](bool skip) {
            // An empty event takes the handler off again, which lets one chart be drawn both ways.
            // The counter is set back too, so each drawing is judged by its own number.
            for (TCustomBarSeries* bar : series)
                bar->OnGetBarStyle = skip ? TGetBarStyleEvent() : TGetBarStyleEvent(&keep, &TKeepStyle::Get);
            skipped = 0;
            chart.Invalidate();
            const auto start = std::chrono::steady_clock::now();
            std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (c.bars >= 200000) {
                std::printf("%d bars in 3D, %s: %.2f s\n", c.bars, skip ? "repeats left out" : "every bar",
                            seconds);
            }
            return picture;
        };
        const std::unique_ptr<QImage> every = draw(false);
        // Confirms that the reference picture really contains every bar; otherwise the comparison
        // could hold two pictures with the same bars left out.
        EXPECT_EQ(skipped, 0);
        const std::unique_ptr<QImage> left = draw(true);
        ASSERT_TRUE(every && left);
        EXPECT_TRUE(*every == *left);
        // Leaving out is demanded where neighbours are equal, of one colour and opaque: at least
        // 1501 of 3000 bars. A see-through bar painted twice gets denser, and unequal or
        // differently coloured bars repeat just by chance, so for those rows the equal pictures
        // are the whole requirement.
        if (!c.unequal && !c.eachColor && c.transparency == 0) {
            EXPECT_GT(skipped, c.bars / 2);
        }
    }
}
