// Points of a series: adding, colours, deleting, clearing, batches and what the chart hears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "chart/graphics/DuvConst.h"
#include "platform/core/Properties.h"
#include "support_SeriesTest.h"

using namespace seriestest;

// While allocationsFail is set, every allocation through new fails, as when memory runs out part-way
// through a growth; value lists take their storage elsewhere and still grow.
namespace {
// Puts series through their point operations and compares the answers, a one-line description of
// the points, and the notices logged by dependent series and a chart listener. Single operations
// are table rows run on a new series; the batch test lets one source grow from step to step. The
// last two tests make growth fail, one by setting this flag around a single call, the other with a
// value list that has a size limit, and check that the lists stay equally long. The flag must be
// cleared right after the call, since the test framework allocates too.
bool allocationsFail = false;
}  // namespace

// Replaces the allocator for the whole test program. malloc may answer null for size 0, which
// would be mistaken for lack of memory, so 1 byte is asked for instead.
void* operator new(std::size_t size)
{
    if (allocationsFail) throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// This form reports failure by a null result; being noexcept, it would end the program if it
// threw.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (allocationsFail) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
// Blocks come from malloc above, so they must go back through free. The sized, array and nothrow
// forms are replaced as well, so that a block is not returned through a different allocator than
// it came from.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

class SeriesPointsTest : public ::testing::Test {
protected:
    void SetUp() override { StartSeriesModules(); }
};

// A series of three points (0,10) (1,20) (2,30).
void ThreePoints(TChartSeries& s)
{
    s.AddPointXY(0, 10);
    s.AddPointXY(1, 20);
    s.AddPointXY(2, 30);
}

}  // namespace

TEST_F(SeriesPointsTest, PointOperationsLeaveEveryListInStep)
{
    // The expected text lists x:y pairs in stored order. A part c= follows when there is a colour
    // list, with def for clDefault, none for clNone and a number otherwise, so clRed reads 255; a
    // part l= follows when there are labels.
    struct Case {
        const char* name;
        std::function<std::string(TTestSeries&)> act;  // answers what the operation returned
        std::string returned;
        std::string points;
    } const cases[] = {
        {"ascending X keeps order, an equal X goes after the others",
         [](TTestSeries& s) {
             std::string r;
             // The first 2 goes in front of the 3, at index 1. The second 2 goes behind its equal,
             // at index 2, which gives the answers 0, 1, 1, 2.
             for (double x : {1.0, 3.0, 2.0, 2.0}) r += std::to_string(s.AddPointXY(x, x * 10)) + " ";
             return r;
         },
         "0 1 1 2 ", "1:10 2:20 2:20 3:30"},
        {"no order keeps the insertion order and numbers X by count",
         [](TTestSeries& s) {
             s.XValues()->SetOrder(loNone);
             s.AddPointXY(5, 1);
             s.AddPointXY(2, 2);
             return std::to_string(s.AddPointY(7));
         },
         "2", "5:1 2:2 2:7"},
        {"AddPointY on a vertical series numbers X 0, 1, 2",
         [](TTestSeries& s) {
             s.AddPointY(4);
             s.AddPointY(5);
             return std::to_string(s.AddPointY(6));
         },
         "2", "0:4 1:5 2:6"},
        {"points without colour make no colour list",
         [](TTestSeries& s) {
             ThreePoints(s);
             return std::string();
         },
         "", "0:10 1:20 2:30"},
        {"one coloured point makes a colour list as long as the points",
         [](TTestSeries& s) {
             ThreePoints(s);
             // X 1.5 lands at index 2. The colour list starts with this point and must be filled
             // with clDefault for the three others, or colours would belong to the wrong points.
             return std::to_string(s.AddPointXY(1.5, 15, "", clRed));
         },
         "2", "0:10 1:20 1.5:15 2:30 c=def,def,255,def"},
        {"a label makes the label list; later points get empty labels",
         [](TTestSeries& s) {
             s.AddPointXY(0, 1);
             // The label list is made here and filled back with an empty entry for the first
             // point; the third point adds another, hence the text ,May, with three entries.
             s.AddPointXY(1, 2, "May");
             s.AddPointXY(2, 3);
             return std::string();
         },
         "", "0:1 1:2 2:3 l=,May,"},
        {"SetPointColor past the end adds null points up to it",
         [](TTestSeries& s) {
             ThreePoints(s);
             s.NullPointValue = -1;
             // Indexes 3 to 5 are added with Y -1, the null value just set. Points 3 and 4 keep
             // the null marker clNone; point 5 receives the colour, so it does not count as null
             // and the answer is 1, then 0.
             s.SetPointColor(5, clRed);
             return std::to_string(s.IsNullPoint(4)) + std::to_string(s.IsNullPoint(5));
         },
         "10", "0:10 1:20 2:30 3:-1 4:-1 5:-1 c=def,def,def,none,none,255"},
        {"SetPointColor with clDefault and no colour list changes nothing",
         [](TTestSeries& s) {
             ThreePoints(s);
             s.SetPointColor(7, clDefault);
             return std::string();
         },
         "", "0:10 1:20 2:30"},
        {"OnBeforeAdd refusing stores nothing and answers -1",
         [](TTestSeries& s) {
             ThreePoints(s);
             // Static because the series keeps pointers to it in its events and lives on after
             // this function returns.
             struct Refuse {
                 int afterAdds = 0;
                 bool Before(TChartSeries*) { return false; }
                 void After(TChartSeries*, int) { ++afterAdds; }
             } static refuse;
             refuse.afterAdds = 0;
             s.OnBeforeAdd = {&refuse, &Refuse::Before};
             s.OnAfterAdd = {&refuse, &Refuse::After};
             const int index = s.AddPointXY(9, 9, "x", clRed);
             // The answer is the number of pairs handed in, 2, even though the refusal keeps them
             // out.
             const int arrays = s.AddXYArrays({7, 8}, {1, 2});
             s.SetPointColor(6, clRed);
             return std::to_string(index) + " " + std::to_string(arrays) + " " + std::to_string(refuse.afterAdds);
         },
         "-1 2 0", "0:10 1:20 2:30"},
        {"DeletePoint takes the point from every list",
         [](TTestSeries& s) {
             ThreePoints(s);
             s.SetPointColor(1, clRed);
             s.SetPointLabel(2, "c");
             // The red entry goes with its point, which leaves two clDefault entries in a list
             // that still exists; the label c moves from index 2 to 1.
             s.DeletePoint(1);
             return std::string();
         },
         "", "0:10 2:30 c=def,def l=,c"},
        {"DeletePoints cuts the run at the end and frees an empty colour list",
         [](TTestSeries& s) {
             for (int i = 0; i < 5; ++i) s.AddPointXY(i, i);
             s.DeletePoints(2, 100);
             s.SetPointColor(0, clRed);
             s.DeletePoints(0, 2);
             return std::to_string(s.PointColors() == nullptr);
         },
         "1", ""},
        {"DeletePoints past the end or with nothing to delete does nothing",
         [](TTestSeries& s) {
             ThreePoints(s);
             // Index 3 is one past the last point. Here that is quietly ignored, whereas
             // DeletePoint throws for the same index.
             s.DeletePoints(3, 1);
             s.DeletePoints(0, 0);
             return std::string();
         },
         "", "0:10 1:20 2:30"},
        {"DeletePoints with renumbering numbers X again",
         [](TTestSeries& s) {
             for (int i = 0; i < 5; ++i) s.AddPointXY(i * 10, i);
             s.DeletePoints(1, 2, true);
             return std::string();
         },
         "", "0:0 1:3 2:4"},
        {"AddValueArray numbers X after the points there are",
         [](TTestSeries& s) {
             s.AddPointY(1);
             return std::to_string(s.AddValueArray({5, 6}));
         },
         "2", "0:1 1:5 2:6"},
        {"AddXYArrays out of X order inserts each point at its place",
         [](TTestSeries& s) {
             ThreePoints(s);
             s.SetPointColor(0, clRed);
             // 0.5 goes between X 0 and 1, and 5 goes to the end, so a plain append would break
             // the order. The red colour stays with X 0 and the new points get clDefault.
             return std::to_string(s.AddXYArrays({0.5, 5}, {1, 2}));
         },
         "2", "0:10 0.5:1 1:20 2:30 5:2 c=255,def,def,def,def"},
        {"a horizontal series adds Y by count",
         [](TTestSeries& s) {
             s.MakeHorizontal();
             s.XValues()->SetOrder(loNone);
             s.AddPointY(5);
             return std::to_string(s.AddPointY(8));
         },
         "1", "5:0 8:1"},
    };
    for (const Case& c : cases) {
        TTestSeries series;
        EXPECT_EQ(c.act(series), c.returned) << c.name;
        EXPECT_EQ(Describe(series), c.points) << c.name;
    }
}

TEST_F(SeriesPointsTest, DeletingOutsideThePointsNamesTheRange)
{
    // The message gives the allowed range as 0 to the count minus 1, which reads 0 to -1 for an
    // empty series.
    struct Case {
        int points, index;
        const char* message;
    } const cases[] = {
        {3, 3, "Series Delete: ValueIndex 3 out of bounds (0 to 2)."},
        {0, 0, "Series Delete: ValueIndex 0 out of bounds (0 to -1)."},
        {3, -1, "Series Delete: ValueIndex -1 out of bounds (0 to 2)."},
    };
    for (const Case& c : cases) {
        TTestSeries series;
        for (int i = 0; i < c.points; ++i) series.AddPointXY(i, i);
        const std::string before = Describe(series);
        try {
            series.DeletePoint(c.index);
            ADD_FAILURE() << "no exception for " << c.index;
        } catch (const ChartException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(Describe(series), before);
    }
}

TEST_F(SeriesPointsTest, PointColourFallsBackToSeriesThenPalette)
{
    TTestChart chart;
    TScopedComponent<TTestSeries> series(&chart);
    series.SetParentChart(&chart);
    series.SetSeriesColor(0x123456);
    ThreePoints(series);
    series.AddNullPointXY(3, 0);
    series.SetPointColor(1, clRed);
    EXPECT_EQ(series.GetPointColor(0), 0x123456);
    EXPECT_EQ(series.GetPointColor(1), clRed);
    EXPECT_EQ(series.GetPointColor(3), clNone) << "a null point keeps its marker";
    // From here a point without its own colour takes the palette entry of its index in place of
    // the series colour; a colour of its own still wins.
    series.SetColorEachPoint(true);
    EXPECT_EQ(series.GetPointColor(0), chart.ColorFromPalette(0));
    EXPECT_EQ(series.GetPointColor(2), chart.ColorFromPalette(2));
    EXPECT_EQ(series.GetPointColor(1), clRed);
    // The null marker is stored as the point's colour, so it overwrites the red. Taking it back
    // leaves the point without a colour of its own, and it falls to the palette, not to red.
    series.SetNull(1);
    EXPECT_TRUE(series.IsNullPoint(1));
    series.SetNull(1, false);
    EXPECT_EQ(series.GetPointColor(1), chart.ColorFromPalette(1));
}

TEST_F(SeriesPointsTest, SeriesColourKeepsPaletteColoursApart)
{
    TTestChart chart;
    TScopedComponent<TTestSeries> first(&chart), second(&chart);
    first.SetParentChart(&chart);
    second.SetParentChart(&chart);
    EXPECT_EQ(first.SeriesColor(), clDefault);
    EXPECT_NE(first.PaletteColor(), clDefault) << "the chart gave a palette colour";
    EXPECT_NE(first.GetSeriesColor(), second.GetSeriesColor());
    // A caller that reads the colour and writes it back must not turn a handed-out colour into an
    // explicit one.
    first.SetSeriesColor(first.PaletteColor());
    EXPECT_EQ(first.SeriesColor(), clDefault) << "a palette colour written back is not stored";
    EXPECT_FALSE(first.HasExplicitColor());
    first.SetSeriesColor(clRed);
    EXPECT_EQ(first.SeriesColor(), clRed);
    first.ResetSeriesColor();
    EXPECT_EQ(first.SeriesColor(), clDefault);
    EXPECT_NE(first.GetSeriesColor(), clDefault) << "the chart handed out a palette colour again";
}

TEST_F(SeriesPointsTest, ABatchEndsInOneDataChangeForDependentsAndChart)
{
    TTestChart chart;
    TSeriesEventLog events;
    chart.AddListener(&events);
    TScopedComponent<TTestSeries> source(&chart), dependent(&chart);
    source.SetParentChart(&chart);
    dependent.SetParentChart(&chart);
    dependent.SetDataSource(&source);
    dependent.Heard.clear();
    events.Clear();

    struct AfterAdds {
        int count = 0;
        void After(TChartSeries*, int) { ++count; }
    } afterAdds;
    source.OnAfterAdd = {&afterAdds, &AfterAdds::After};
    // The batches run in this order on one source. After the first two it has 8 points; 0.5 then
    // forces an insertion inside the run, and the last batch numbers its X 10 and 11, from the ten
    // points there by then.
    const std::function<void()> batches[] = {
        [&] {
            source.SuspendUpdates();
            for (int i = 0; i < 5; ++i) source.AddPointXY(i, i);
            source.SetYValue(0, 7);
            source.ResumeUpdates();
        },
        [&] { source.AddXYArrays({10, 11, 12}, {1, 2, 3}); },
        [&] { source.AddXYArrays({0.5, 20}, {1, 2}); },
        [&] { source.AddValueArray({4, 5}); },
    };
    for (const auto& batch : batches) {
        dependent.Heard.clear();
        events.Clear();
        batch();
        // One load for the dependent and one DataChanged for the listener, however many points
        // came in; more would mean that the dependent copied its source repeatedly within a batch.
        EXPECT_EQ(dependent.Heard, (std::vector<std::string>{"load"}));
        EXPECT_EQ(events.CodesOf(&source), (std::vector<TSeriesEventKind>{TSeriesEventKind::DataChanged}));
        EXPECT_EQ(Describe(dependent), Describe(source));
    }
    EXPECT_EQ(afterAdds.count, 0) << "no OnAfterAdd inside a batch";

    events.Clear();
    // The count must not go below 0, or the next suspend would bring it to 0 and suspend nothing.
    source.ResumeUpdates();
    EXPECT_EQ(source.SuspendCount, 0);
    EXPECT_TRUE(events.Codes.empty()) << "a resume without suspend does nothing";

    // Suspends nest: the count goes 2, 1, 0 and the notice waits for 0.
    source.SuspendUpdates();
    source.SuspendUpdates();
    source.AddPointXY(50, 1);
    source.ResumeUpdates();
    EXPECT_TRUE(events.Codes.empty()) << "only the last resume tells";
    source.ResumeUpdates();
    EXPECT_EQ(events.CodesOf(&source), (std::vector<TSeriesEventKind>{TSeriesEventKind::DataChanged}));
    chart.RemoveListener(&events);
}

TEST_F(SeriesPointsTest, TitleActiveAndColourReachTheChart)
{
    TTestChart chart;
    TSeriesEventLog events;
    chart.AddListener(&events);
    TScopedComponent<TTestSeries> series(&chart);
    series.SetParentChart(&chart);
    EXPECT_EQ(events.Codes, (std::vector<TSeriesEventKind>{TSeriesEventKind::ColorChanged, TSeriesEventKind::Added})) << "palette colour on joining, then the chart's own event";
    events.Clear();
    series.SetTitle("Rain");
    series.SetTitle("Rain");
    series.SetActive(false);
    series.SetSeriesColor(clRed);
    // There are no points to clear, so the chart is told nothing; the clear handler and dependent
    // series do hear such a call.
    series.ClearPoints();
    EXPECT_EQ(events.Codes, (std::vector<TSeriesEventKind>{TSeriesEventKind::TitleChanged, TSeriesEventKind::ActiveChanged,
                                                           TSeriesEventKind::ColorChanged}));
    chart.RemoveListener(&events);
}

// A title reaches the chart (the editor's series list, the data grid) by every road that sets it:
// the setter, the property table (files, themes, forms) and a copy.
TEST_F(SeriesPointsTest, ATitleSetByAnyRoadReachesTheChart)
{
    const struct {
        const char* Road;
        std::function<void(TChartSeries& series)> Set;
    } roads[] = {
        {"setter", [](TChartSeries& series) { series.SetTitle("Rain"); }},
        {"property table", [](TChartSeries& series) { SetPropValue(&series, "Title", std::string("Rain")); }},
        {"copy",
         [](TChartSeries& series) {
             TTestSeries source;
             source.SetTitle("Rain");
             series.Assign(&source);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Road);
        TTestChart chart;
        TScopedComponent<TTestSeries> series(&chart);
        series.SetParentChart(&chart);
        TSeriesEventLog events;
        chart.AddListener(&events);
        road.Set(series);
        EXPECT_EQ(series.Title(), "Rain");
        const std::vector<TSeriesEventKind> codes = events.CodesOf(&series);
        EXPECT_NE(std::find(codes.begin(), codes.end(), TSeriesEventKind::TitleChanged), codes.end());
        // The log was declared after the series and is destroyed before it, while the series still
        // belongs to the chart; a later notice would reach a dead object.
        chart.RemoveListener(&events);
    }
}

TEST_F(SeriesPointsTest, ClearingAnEmptySeriesStillTells)
{
    // The handler outlives the series: freeing a series clears it, which it hears too.
    struct Cleared {
        int count = 0;
        void On(TChartSeries*) { ++count; }
    } cleared;
    TTestSeries source, dependent;
    dependent.AddDataSource(&source, false);
    source.OnClearValues = {&cleared, &Cleared::On};
    dependent.Heard.clear();
    source.ClearPoints();
    EXPECT_EQ(cleared.count, 1);
    EXPECT_EQ(dependent.Heard, (std::vector<std::string>{"clear"}));
}

TEST_F(SeriesPointsTest, DisplayTitleCountsThePlaceInTheChart)
{
    TTestChart chart;
    TScopedComponent<TTestSeries> a(&chart), b(&chart), c(&chart);
    for (TTestSeries* s : {&a, &b, &c}) s->SetParentChart(&chart);
    a.SetName("Rain");
    EXPECT_EQ(a.GetDisplayTitle(), "Rain");
    EXPECT_EQ(c.GetDisplayTitle(), "Series3");
    b.SetTitle("   ");
    EXPECT_EQ(SeriesTitleOrName(b, true), "Series2") << "a blank title names nothing";
    b.SetTitle("Rain\rfall");
    EXPECT_EQ(SeriesTitleOrName(b, true), "Rain fall");
    EXPECT_EQ(SeriesTitleOrName(b, false), "Rain\rfall");
    TTestSeries loose;
    EXPECT_EQ(loose.GetDisplayTitle(), "");
}

TEST_F(SeriesPointsTest, BulkAppendsKeepMinimaAndMaxima)
{
    TTestSeries series;
    std::vector<double> xs, ys;
    for (int i = 0; i < 1003; ++i) {
        xs.push_back(i);
        // 7919 and the prime 1009 share no factor, so the 1003 values differ and jump about:
        // -500.5, 355.5, 202.5 and so on. The highest, 507.5, comes at index 765, so the maximum
        // cannot be had from the first or last value.
        ys.push_back((i * 7919) % 1009 - 500.5);
    }
    series.AddXYArrays(xs, ys);
    EXPECT_EQ(series.MinXValue(), 0);
    EXPECT_EQ(series.MaxXValue(), 1002);
    EXPECT_EQ(series.MinYValue(), *std::min_element(ys.begin(), ys.end()));
    EXPECT_EQ(series.MaxYValue(), *std::max_element(ys.begin(), ys.end()));
    double total = 0;
    for (double y : ys) total += y;
    // Exact equality holds because the values are multiples of 0.5 of modest size: their sum has
    // no rounding, whatever the order of adding.
    EXPECT_EQ(series.YValues()->GetTotal(), total);
    series.AddPointXY(2000, 5000);
    EXPECT_EQ(series.MaxYValue(), 5000) << "a later point counts";
}

// Arrays give every value list (a third one included, past the block the extra lists are
// filled from) what adding the same points one at a time gives, for every way of handing them.
TEST_F(SeriesPointsTest, ArraysAddWhatThePointsAddedOneByOneAdd)
{
    const auto values = [](const TChartSeries& s) {
        std::vector<std::vector<double>> lists;
        for (int i = 0; i < s.ValueLists().Count(); ++i) {
            const TChartValueList& list = *s.ValueLists()[i];
            lists.emplace_back(list.Values(), list.Values() + list.Count());
        }
        return lists;
    };
    std::vector<double> xs, ys, unordered;
    for (int i = 0; i < 700; ++i) {
        xs.push_back(10 + i * 0.5);
        ys.push_back((i * 7919) % 1009 - 500.5);
        // 37 and 700 share no factor, so this visits 0 to 699 once each in broken order: 0, 37, 74
        // and, at i = 19, 703 - 700 = 3, which equals the X of the point already there and must go
        // behind it.
        unordered.push_back((i * 37) % 700);
    }
    // The second function of a row is the slow equivalent of the first. Of two vectors the shorter
    // decides, so 300 points come from 700 X and 300 Y. Numbered values start at 1 because one
    // point is there, so X 1 and 2 are placed before its X 3.
    const struct {
        const char* name;
        bool horizontal;
        std::function<int(TChartSeries&)> arrays;
        std::function<void(TChartSeries&)> oneByOne;
    } cases[] = {
        {"pointers", false, [&](TChartSeries& s) { return s.AddXYArrays(xs.data(), ys.data(), 700); },
         [&](TChartSeries& s) { for (int i = 0; i < 700; ++i) s.AddPointXY(xs[i], ys[i]); }},
        {"vectors of two lengths", false, [&](TChartSeries& s) { return s.AddXYArrays(xs, std::vector<double>(ys.begin(), ys.begin() + 300)); },
         [&](TChartSeries& s) { for (int i = 0; i < 300; ++i) s.AddPointXY(xs[i], ys[i]); }},
        {"out of X order", false, [&](TChartSeries& s) { return s.AddXYArrays(unordered, ys); },
         [&](TChartSeries& s) { for (int i = 0; i < 700; ++i) s.AddPointXY(unordered[i], ys[i]); }},
        {"values numbered after the points there are", false, [&](TChartSeries& s) { return s.AddValueArray(ys); },
         [&](TChartSeries& s) { for (int i = 0; i < 700; ++i) s.AddPointXY(s.PointCount(), ys[i]); }},
        {"values of a series on its side", true, [&](TChartSeries& s) { return s.AddValueArray(ys.data(), 700); },
         [&](TChartSeries& s) { for (int i = 0; i < 700; ++i) s.AddPointXY(ys[i], s.YValues()->Count()); }},
        {"nothing", false, [&](TChartSeries& s) { return s.AddXYArrays(xs.data(), ys.data(), 0); }, [](TChartSeries&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TThreeListSeries arrays, single;
        for (TThreeListSeries* s : {&arrays, &single}) {
            if (c.horizontal) {
                s->MakeHorizontal();
                s->XValues()->SetOrder(loNone);
            }
            // A point and its colour come first, so the arrays must extend existing lists, the
            // colour list included, instead of filling empty ones.
            s->AddPointXY(3, 4);
            s->SetPointColor(0, clRed);
            s->Z->PendingValue = 2.5;
        }
        const int before = arrays.PointCount();
        const int answered = c.arrays(arrays);
        c.oneByOne(single);
        EXPECT_EQ(answered, single.PointCount() - before);
        EXPECT_EQ(values(arrays), values(single));
        ASSERT_NE(arrays.PointColors(), nullptr);
        EXPECT_EQ(*arrays.PointColors(), *single.PointColors());
    }
}

// Points added while one list cannot grow: the addition fails and leaves every list as long as
// before, so no point has values in some lists only.
// A point whose colour or label cannot be stored is not added: its colour list, labels and every
// value list stay as long as before, whichever of them runs out of memory.
TEST_F(SeriesPointsTest, APointWhoseColourOrLabelCannotGrowIsNotAdded)
{
    // Longer than the text a string usually holds within itself, so copying it needs an
    // allocation. It is built here, while memory can still be had.
    const std::string longLabel(100, 'x');
    const struct {
        const char* name;
        std::function<void(TChartSeries&)> before;
        std::function<void(TChartSeries&)> add;
    } cases[] = {
        // The colour list made by SetPointColor is full: the next colour grows it.
        {"a colour into a full colour list",
         [](TChartSeries& s) { for (int i = 0; i < 10; ++i) s.AddPointXY(i, 1); s.SetPointColor(0, clRed); },
         [](TChartSeries& s) { s.AddPointXY(10, 1, {}, clBlue); }},
        {"the first colour",
         [](TChartSeries& s) { for (int i = 0; i < 10; ++i) s.AddPointXY(i, 1); },
         [](TChartSeries& s) { s.AddPointXY(10, 1, {}, clBlue); }},
        {"a label into full labels", [](TChartSeries& s) { s.AddPointXY(0, 1, "a"); },
         [](TChartSeries& s) { s.AddPointXY(1, 1, "b"); }},
        {"a label too long to copy in place", [](TChartSeries& s) { s.AddPointXY(0, 1); },
         [&](TChartSeries& s) { s.AddPointXY(1, 1, longLabel); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TThreeListSeries series;
        c.before(series);
        const int before = series.PointCount();
        allocationsFail = true;
        EXPECT_THROW(c.add(series), std::bad_alloc);
        // Cleared before the next check, since failure texts are built with new, and a flag left
        // set would make the following tests fail.
        allocationsFail = false;
        EXPECT_EQ(series.PointCount(), before);
        for (int i = 0; i < series.ValueLists().Count(); ++i)
            EXPECT_EQ(series.ValueLists()[i]->Count(), before) << series.ValueLists()[i]->Name();
        // Rows without a colour may have no list; where there is one, its length must match the
        // points, or later colours would land on other points.
        if (series.PointColors()) {
            EXPECT_EQ(static_cast<int>(series.PointColors()->size()), before);
        }
        EXPECT_LE(series.Labels().Count(), before);
    }
}

TEST_F(SeriesPointsTest, AFailedGrowthLeavesEveryListAsLongAsBefore)
{
    std::vector<double> xs(700), ys(700);
    for (int i = 0; i < 700; ++i) {
        xs[static_cast<std::size_t>(i)] = 1000 + i;
        ys[static_cast<std::size_t>(i)] = i * 0.5;
    }
    const struct {
        const char* name;
        std::function<void(TChartSeries&)> add;
        bool fillsTheRoomFirst;
    } cases[] = {
        {"arrays", [&](TChartSeries& s) { s.AddXYArrays(xs.data(), ys.data(), 700); }, false},
        {"values", [&](TChartSeries& s) { s.AddValueArray(ys); }, false},
        {"one point at a time", [](TChartSeries& s) { for (;;) s.AddPointXY(s.PointCount(), 1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestSeries series;
        // Value lists do not take their storage through new, so allocationsFail cannot stop them;
        // a list with its own limit fails in their place. 1000 leaves room for the 600 points
        // added next.
        auto* capped = new TCappedList(&series, 1000);
        series.AddPointXY(0, 1);
        series.SetPointColor(0, clRed);
        for (int i = 1; i < 600; ++i) series.AddPointXY(i, 1);
        const int before = series.PointCount();
        // With 600 points the limit becomes 610: 700 more do not fit, and the count must stay 600,
        // not stop at 610. For single points the limit is the present capacity, so points fit
        // until the room is used up.
        capped->Limit = c.fillsTheRoomFirst ? static_cast<std::size_t>(capped->Capacity()) : before + 10u;
        EXPECT_THROW(c.add(series), std::bad_alloc);
        const int count = series.PointCount();
        // Points added singly before the failure stay, so the count equals the capacity; a failed
        // array adds none of its points.
        EXPECT_TRUE(c.fillsTheRoomFirst ? count == capped->Capacity() : count == before) << count;
        for (int i = 0; i < series.ValueLists().Count(); ++i)
            EXPECT_EQ(series.ValueLists()[i]->Count(), count) << series.ValueLists()[i]->Name();
        ASSERT_NE(series.PointColors(), nullptr);
        EXPECT_EQ(static_cast<int>(series.PointColors()->size()), count);
    }
}
