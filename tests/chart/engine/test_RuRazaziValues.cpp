/*
 * Tests the value lists and labels of a chart series: ordering, statistics, notifications, storage
 * growth, sorting of parallel columns and loading from a stream. Much of it guards answers that a
 * list keeps between calls, such as its totals, whether it counts 0, 1, 2 and on, whether all
 * values are finite, and the extremes of ranges. Those tests share one path: fill a new series,
 * ask once so that an answer exists to go stale, change the values through one method, then
 * compare the list's answer with one worked out plainly from the values. A new method that changes
 * values needs a case in each of these tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "chart/engine/RuRazaziValues.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentText.h"
#include "platform/core/Streams.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support_ChartEngine.h"
#include "support_TestSeries.h"

using enginetest::TTestSeries;

namespace {

// Copies the first Count() values. Capacity can be larger, so the end comes from the count and not
// from the storage.
std::vector<double> ValuesOf(const TChartValueList& list)
{
    return std::vector<double>(list.Values(), list.Values() + list.Count());
}

// Builds a further list named Z on the series. The order is set before the values go in, because
// AddValue places each one by the order in force at that moment. The list is made with new since
// it joins the series' ValueLists and has to outlive this call.
TChartValueList& ListWith(TTestSeries& s, TChartListOrder order, std::initializer_list<double> values)
{
    TChartValueList& list = *new TChartValueList(&s, "Z");
    list.SetOrder(order);
    for (double v : values) list.AddValue(v);
    return list;
}

// One rule with its name for the trace. The check gets a series of its own, so it may leave lists,
// labels and notifications behind.
struct ValueListCase {
    const char* name;
    std::function<void(TTestSeries&)> check;
};

TEST(ValueListsTest, ValueListsAndLabelsKeepTheirRules)
{
    const ValueListCase cases[] = {
        {"an empty list answers 0 for every statistic",
         [](TTestSeries& s) {
             TChartValueList& l = ListWith(s, loNone, {});
             EXPECT_EQ(l.GetMinimum(), 0);
             EXPECT_EQ(l.GetMaximum(), 0);
             EXPECT_EQ(l.GetTotal(), 0);
             EXPECT_EQ(l.GetTotalAbsolute(), 0);
             EXPECT_EQ(l.GetSpan(), 0);
         }},
        {"totals of -3, 2, 5",
         [](TTestSeries& s) {
             // The total is -3 + 2 + 5 = 4, the absolute total 3 + 2 + 5 = 10, and the span 5 -
             // (-3) = 8.
             TChartValueList& l = ListWith(s, loNone, {-3, 2, 5});
             EXPECT_EQ(l.GetMinimum(), -3);
             EXPECT_EQ(l.GetMaximum(), 5);
             EXPECT_EQ(l.GetTotal(), 4);
             EXPECT_EQ(l.GetTotalAbsolute(), 10);
             EXPECT_EQ(l.GetSpan(), 8);
             // The statistics were worked out just above, so this addition has to drop them;
             // otherwise the minimum would still read -3.
             l.AddValue(-10);
             EXPECT_EQ(l.GetMinimum(), -10) << "a change makes the statistics stale";
         }},
        {"ascending insertion puts equal values after the earlier ones",
         [](TTestSeries& s) {
             TChartValueList& l = ListWith(s, loAscending, {});
             std::vector<int> at;
             // 1 goes to index 0 and 3 to index 1. The first 2 goes in before the 3, at index 1,
             // and the second 2 after its equal, at index 2.
             for (double v : {1.0, 3.0, 2.0, 2.0}) at.push_back(l.AddValue(v));
             EXPECT_EQ(at, (std::vector<int>{0, 1, 1, 2}));
             EXPECT_EQ(ValuesOf(l), (std::vector<double>{1, 2, 2, 3}));
             EXPECT_EQ(l.AddValue(0), 0);
         }},
        {"descending insertion",
         [](TTestSeries& s) {
             TChartValueList& l = ListWith(s, loDescending, {9, 5, 1});
             // The new 5 lands behind the 5 already at index 1, so equal values keep the order of
             // their arrival in this direction too.
             EXPECT_EQ(l.AddValue(5), 2);
             EXPECT_EQ(l.AddValue(10), 0);
             EXPECT_EQ(ValuesOf(l), (std::vector<double>{10, 9, 5, 5, 1}));
         }},
        {"no order appends",
         [](TTestSeries& s) { EXPECT_EQ(ValuesOf(ListWith(s, loNone, {3, 1, 2})), (std::vector<double>{3, 1, 2})); }},
        {"InsertValueAt ignores the order",
         [](TTestSeries& s) {
             TChartValueList& l = ListWith(s, loAscending, {1, 2, 3});
             l.InsertValueAt(1, 99);
             EXPECT_EQ(ValuesOf(l), (std::vector<double>{1, 99, 2, 3}));
         }},
        {"deleting values and runs",
         [](TTestSeries& s) {
             TChartValueList& l = ListWith(s, loNone, {0, 1, 2, 3, 4});
             l.DeleteValue(0);
             EXPECT_EQ(ValuesOf(l), (std::vector<double>{1, 2, 3, 4}));
             // The count of 100 is cut to what is left: from index 2 of 1, 2, 3, 4 just two values
             // go.
             l.DeleteRange(2, 100);
             EXPECT_EQ(ValuesOf(l), (std::vector<double>{1, 2}));
             l.DeleteRange(5, 1);
             l.DeleteRange(0, 0);
             l.DeleteRange(0, -3);
             EXPECT_EQ(ValuesOf(l), (std::vector<double>{1, 2})) << "empty or outside ranges change nothing";
             // Taken after the deletions, so the comparison below covers RemoveAllValues alone.
             const int capacity = l.Capacity();
             l.RemoveAllValues();
             EXPECT_EQ(l.Count(), 0);
             EXPECT_EQ(l.Capacity(), capacity) << "the storage stays for a refill";
         }},
        {"locating values",
         [](TTestSeries& s) {
             TChartValueList& l = ListWith(s, loNone, {1, 2, 2});
             EXPECT_EQ(l.LocateValue(2.0), 1);
             EXPECT_EQ(l.LocateValue(7), -1);
             // The search begins at index 2 and so passes over the equal value at index 1. The
             // answer is an index in the whole list, not an offset in the range.
             EXPECT_EQ(l.LocateRange(2, 2, 2.0), 2);
         }},
        {"comparing equal values keeps index order in both directions",
         [](TTestSeries& s) {
             for (TChartListOrder order : {loAscending, loDescending}) {
                 TChartValueList& l = ListWith(s, loNone, {0, 0, 0, 4, 0, 4, 1});
                 l.SetOrder(order);
                 // Indexes 3 and 5 both hold 4, so the index decides. The earlier one compares as
                 // less and the reverse question answers 0, not 1.
                 EXPECT_EQ(l.CompareValueIndex(3, 5), -1);
                 EXPECT_EQ(l.CompareValueIndex(5, 3), 0);
                 // Here the values differ, 1 against 4, and the order's direction sets the sign.
                 EXPECT_EQ(l.CompareValueIndex(6, 3), order == loAscending ? -1 : 1);
             }
         }},
        {"setting an order does not reorder",
         [](TTestSeries& s) {
             TChartValueList& l = ListWith(s, loNone, {3, 1, 2});
             l.SetOrder(loAscending);
             EXPECT_EQ(ValuesOf(l), (std::vector<double>{3, 1, 2}));
         }},
        {"rotating left keeps the statistics",
         [](TTestSeries& s) {
             TChartValueList& l = ListWith(s, loNone, {1, 2, 3});
             // Asking for the total computes the statistics and leaves the list unmodified.
             // Rotation keeps the same values, so the total of 6 still holds and the flag must
             // stay clear.
             EXPECT_EQ(l.GetTotal(), 6);
             l.RotateLeft();
             EXPECT_EQ(ValuesOf(l), (std::vector<double>{2, 3, 1}));
             EXPECT_FALSE(l.Modified());
         }},
        {"the first change after computing tells dependents once",
         [](TTestSeries& s) {
             TChartValueList& l = ListWith(s, loNone, {1});
             // Brings the statistics up to date, so the next change is the first one after
             // computing. The notifications from filling the list are then cleared away.
             l.GetTotal();
             s.Notifications.clear();
             l.AddValue(2);
             l.AddValue(3);
             // Adding 2 makes the statistics stale and notifies with index -1. Adding 3 finds them
             // stale already and stays silent.
             EXPECT_EQ(s.Notifications, (std::vector<std::pair<TDependentChange, int>>{{TDependentChange::ValueModified, -1}}));
             // Storing into an existing place notifies every time with that index, stale or not.
             // One notice from before and two from here make three.
             l.SetValueAt(1, 7);
             l.SetValueAt(1, 8);
             EXPECT_EQ(s.Notifications.size(), 3u) << "each stored value is told";
             EXPECT_EQ(s.Notifications.back(), (std::pair<TDependentChange, int>{TDependentChange::ValueModified, 1}));
         }},
        {"date-time flag",
         [](TTestSeries& s) {
             TChartValueList& l = ListWith(s, loNone, {});
             l.SetDateTime(true);
             EXPECT_TRUE(l.DateTime());
             // Sets the default and the current flag together, so the flag set to true above is
             // false again.
             l.SetDateTimeDefault(false);
             EXPECT_FALSE(l.DateTime());
             EXPECT_FALSE(l.DefaultDateTime());
         }},
        {"a new value source refills the series once",
         [](TTestSeries& s) {
             TChartValueList& l = ListWith(s, loNone, {});
             l.SetValueSource("HEIGHT");
             // The same name again is no change and must not fetch the data a second time.
             l.SetValueSource("HEIGHT");
             EXPECT_EQ(s.Refreshes, 1);
             EXPECT_EQ(l.ValueSource(), "HEIGHT");
         }},
        {"assigning copies order, date-time and source only",
         [](TTestSeries& s) {
             TChartValueList& a = ListWith(s, loDescending, {1, 2});
             a.SetDateTime(true);
             a.SetValueSource("F");
             // The target has a different order and a value of its own, so copied values or a lost
             // 5 would show.
             TChartValueList& b = ListWith(s, loNone, {5});
             b.Assign(&a);
             EXPECT_EQ(b.Order(), loDescending);
             EXPECT_TRUE(b.DateTime());
             EXPECT_EQ(b.ValueSource(), "F");
             EXPECT_EQ(b.Name(), "Z");
             EXPECT_EQ(ValuesOf(b), (std::vector<double>{5}));
         }},
        {"the 1001st value takes the storage to 2000",
         [](TTestSeries& s) {
             TChartValueList& l = ListWith(s, loNone, {});
             for (int i = 0; i < 1000; ++i) l.AddValue(i);
             // One thousand values fit exactly, so growth comes with the next value and not ahead
             // of need.
             EXPECT_EQ(l.Capacity(), 1000);
             l.AddValue(1000);
             EXPECT_EQ(l.Capacity(), 2000);
         }},
        {"lists join the series in construction order",
         [](TTestSeries& s) {
             // The test series already has X and Y, which makes this list the third.
             TChartValueList& z = ListWith(s, loNone, {});
             EXPECT_EQ(s.ValueLists().Count(), 3);
             EXPECT_EQ(s.ValueLists()[0], &s.X());
             EXPECT_EQ(s.ValueLists()[1], &s.Y());
             EXPECT_EQ(s.ValueLists()[2], &z);
             // The list takes itself off the series when destroyed, so no dangling pointer stays
             // in ValueLists.
             delete &z;
             EXPECT_EQ(s.ValueLists().Count(), 2) << "a freed list leaves";
         }},
        {"finding a further list by name",
         [](TTestSeries& s) {
             TChartValueList& high = *new TChartValueList(&s, "Vysoký");
             // List names ignore case beyond a to z, since ý has to match Ý here. Label search
             // below does not go that far.
             EXPECT_EQ(s.FindValueList("VYSOKÝ"), &high);
             // Y is the answer whenever no further list has the name. A caller cannot tell a miss
             // from a request for Y.
             EXPECT_EQ(s.FindValueList("x"), &s.Y()) << "X and Y are never found by name";
             EXPECT_EQ(s.FindValueList("none"), &s.Y());
         }},
        {"labels shorter than the points read empty",
         [](TTestSeries& s) {
             s.AddXY(1, 1, "a");
             // No text is given for the second and third points, so a reader must not expect a
             // label for each point.
             s.AddXY(2, 2);
             s.AddXY(3, 3);
             EXPECT_EQ(s.Labels().GetLabelText(0), "a");
             EXPECT_EQ(s.Labels().GetLabelText(2), "");
             EXPECT_EQ(s.Labels().GetLabelText(-1), "");
         }},
        {"a label past the end adds empty ones before it",
         [](TTestSeries& s) {
             TLabelsList& labels = s.Labels();
             labels.SetLabelText(0, "p");
             labels.SetLabelText(1, "q");
             // Two labels exist, so indexes 2, 3 and 4 are filled with empty text before x goes in
             // at 5.
             labels.SetLabelText(5, "x");
             EXPECT_EQ(labels.Count(), 6);
             EXPECT_EQ(labels.GetLabelText(4), "");
             // Clearing the last label empties its text but leaves its place; the count is still 6
             // further down.
             labels.SetLabelText(5, "");
             EXPECT_EQ(labels.GetLabelText(5), "");
             labels.SetLabelText(9, "");
             EXPECT_EQ(labels.Count(), 6) << "an empty text adds nothing";
         }},
        {"inserting and deleting labels",
         [](TTestSeries& s) {
             TLabelsList& labels = s.Labels();
             // An empty text at or past the end would read as empty anyway, so nothing is stored.
             labels.InsertLabel(0, "");
             EXPECT_EQ(labels.Count(), 0);
             // Two empty labels come first and c sits at index 2. The insertion at 0 then moves it
             // to 3, giving a, two empty ones and c.
             labels.InsertLabel(2, "c");
             labels.InsertLabel(0, "a");
             EXPECT_EQ(labels.Count(), 4);
             EXPECT_EQ(labels.GetLabelText(3), "c");
             labels.DeleteLabel(0);
             EXPECT_EQ(labels.GetLabelText(2), "c");
             // This list has no owning series, so Assign has to work without one.
             TLabelsList copy(nullptr);
             labels.SetCaseSensitive(true);
             copy.Assign(labels);
             EXPECT_EQ(copy.Count(), 3);
             EXPECT_EQ(copy.GetLabelText(2), "c");
             EXPECT_TRUE(copy.CaseSensitive());
         }},
        {"finding labels",
         [](TTestSeries& s) {
             TLabelsList& labels = s.Labels();
             labels.SetLabelText(0, "x");
             labels.SetLabelText(1, "ABC");
             labels.SetLabelText(2, "Čas");
             EXPECT_EQ(labels.FindLabel("abc", false), 1);
             EXPECT_EQ(labels.FindLabel("abc", true), -1);
             // Č and č differ outside a to z, so they stay different even when case is ignored. In
             // the next line the Č already matches and only as against AS has to be folded.
             EXPECT_EQ(labels.FindLabel("čas", false), -1) << "only a to z ignore case";
             EXPECT_EQ(labels.FindLabel("ČAS", false), 2);
         }},
    };
    for (const ValueListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new series for each case keeps one case's lists, labels and notifications from
        // reaching the next.
        TTestSeries series;
        c.check(series);
    }
}

// Appending two million values must not copy the storage thousands of times.
// A list copied into a series' list takes the settings as their setters take them: a date-time
// flag that changes marks the list changed (readers that keep text made from it make it again)
// and repaints the chart once. The name and the values stay the list's own, and the value source
// asks no refill: the series' data copy brings the values.
// Numbering a list that already counts 0, 1, 2, ... changes nothing a reader derived from it (a
// pie numbers its slices before every drawing); any other list is changed.
TEST(ValueListsTest, NumberingMovesTheChangeMarkOnlyWhenAValueChanges)
{
    const struct {
        const char* About;
        std::initializer_list<double> Values;
        // Whether NumberByIndex must move the change mark: true as soon as one value differs from
        // its index. For 0, 1, 2, 7 the last one alone is enough, and a NaN equals no index, so it
        // counts as different.
        bool Moves;
    } cases[] = {
        {"empty", {}, false},
        {"already numbered", {0, 1, 2, 3}, false},
        {"numbered but the last", {0, 1, 2, 7}, true},
        {"other values", {5, 3}, true},
        {"a number missing", {0, NAN, 2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.About);
        TTestSeries series;
        TChartValueList& list = ListWith(series, loNone, c.Values);
        // Read after the filling, which may move the mark itself.
        const unsigned mark = list.ChangeMark();
        list.NumberByIndex();
        EXPECT_EQ(list.ChangeMark() != mark, c.Moves);
        // Marked or not, each case has to end as 0, 1, 2 and on.
        for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.GetValueAt(i), i);
    }
}

TEST(ValueListsTest, ACopiedListTakesItsSettingsAsItsSettersDo)
{
    enginetest::TCountedChart counted;
    TTestSeries series, source;
    series.SetParentChart(&counted.chart);
    // Gives Y one value, 2, which must survive the copy from an X list that has none.
    series.AddXY(1, 2);
    source.X().SetDateTime(true);
    source.X().SetOrder(loDescending);
    source.X().SetValueSource("When");
    // The baselines are taken after the setup, because attaching the series and adding a point may
    // repaint as well.
    const int repaints = counted.Repaints(), refreshes = series.Refreshes;
    const unsigned mark = series.Y().ChangeMark();

    series.Y().Assign(&source.X());
    EXPECT_TRUE(series.Y().DateTime());
    EXPECT_EQ(series.Y().Order(), loDescending);
    EXPECT_EQ(series.Y().ValueSource(), "When");
    EXPECT_EQ(series.Y().Name(), "Y");
    EXPECT_EQ(ValuesOf(series.Y()), std::vector<double>{2});
    // The change mark has to rise, since text built from Y as plain numbers is wrong once Y holds
    // date-times.
    EXPECT_GT(series.Y().ChangeMark(), mark);
    EXPECT_EQ(counted.Repaints(), repaints + 1);
    // The source name did change, yet no refill follows. SetValueSource with a new name would have
    // asked for one.
    EXPECT_EQ(series.Refreshes, refreshes);
}

TEST(ValueListsTest, LongSeriesGrowTheirStorageGeometrically)
{
    TTestSeries series;
    TChartValueList& list = series.Y();
    int growths = 0;
    int capacity = list.Capacity();
    for (int i = 0; i < 2'000'000; ++i) {
        list.AddValue(i);
        // Capacity moves only when the storage is replaced, so each difference is one growth with
        // its copying.
        if (list.Capacity() != capacity) {
            ++growths;
            capacity = list.Capacity();
        }
    }
    EXPECT_EQ(list.Count(), 2'000'000);
    EXPECT_EQ(list.GetValueAt(1'234'567), 1'234'567);
    // Doubling from 1000 passes two million after 11 steps, at 2'048'000. Growing by a fixed 1000
    // values would take about 2000 steps and copy the storage each time.
    EXPECT_LT(growths, 40);
}

// A refill of millions of values costs mostly the first touch of its pages unless the kernel can
// give the storage whole huge pages: a long list starts on a 2 MB boundary, a short one need not.
TEST(ValueListsTest, LongListsStartWhereHugePagesCanHoldThem)
{
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    // The smallest count is 300'000 doubles of 8 bytes, or 2'400'000 bytes, just more than one
    // page of 2'097'152. The last count is odd, so it does not end on a round size.
    for (const int count : {300'000, 1'000'000, 5'000'001}) {
        TTestSeries series;
        TChartValueList& list = series.Y();
        list.Reserve(count);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(list.Values()) % kHugePage, 0u) << count;
        // Fills the list to the reserved count and reads the last value back, so the aligned
        // storage is also seen to hold all of it.
        for (int i = 0; i < count; ++i) list.AddValue(i);
        EXPECT_EQ(list.GetValueAt(count - 1), count - 1);
    }
    // A short list is checked for its value alone; its address may be anything.
    TTestSeries small;
    small.Y().AddValue(1);
    EXPECT_EQ(small.Y().GetValueAt(0), 1);
}

TEST(ValueListsTest, SortingMovesEveryParallelListTogether)
{
    TTestSeries series;
    // Without an order AddXY appends, so the points go in unsorted and the sort below has work to
    // do.
    series.X().SetOrder(loNone);
    // The fixed seed gives the same points on every run. Ten thousand draws from 2001 numbers must
    // repeat some, so equal X values are covered.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 2000);
    for (int i = 0; i < 10'000; ++i) {
        const int x = pick(random);
        // Y, label and colour are all derived from x. After the sort each row can be checked
        // against its own X, and a column left behind shows at once.
        series.AddXY(x, 2.0 * x + 1, "p" + std::to_string(x), static_cast<TColor>(x));
    }
    // Setting the order moves nothing by itself; SortOwnerPoints does the work and takes the whole
    // points along.
    series.X().SetOrder(loAscending);
    series.X().SortOwnerPoints();
    for (int i = 0; i < series.PointCount(); ++i) {
        const double x = series.X()[i];
        if (i > 0) {
            // Equal neighbours are allowed because the draws repeat.
            ASSERT_LE(series.X()[i - 1], x) << i;
        }
        ASSERT_EQ(series.Y()[i], 2 * x + 1) << i;
        ASSERT_EQ(series.PointColors[static_cast<std::size_t>(i)], static_cast<TColor>(x)) << i;
        ASSERT_EQ(series.Labels().GetLabelText(i), "p" + std::to_string(static_cast<int>(x))) << i;
    }
    series.Y().SetOrder(loNone);
    const std::vector<double> before = ValuesOf(series.Y());
    series.Y().SortOwnerPoints();
    EXPECT_EQ(ValuesOf(series.Y()), before) << "a list without order sorts nothing";
}

// The grid hides its X column on this answer, so a stale one would hide real X values or show
// plain point numbers. Each case asks once before its change, so a kept answer is tested.
TEST(ValueListsTest, TheIndexSequenceAnswerFollowsEveryChange)
{
    // Appends count values from, from + 1 and on as one block. With wrongAt set, the value at that
    // place in the block is raised by 0.5, so a scan that skips any part of the block would miss
    // it.
    const auto append = [](TChartValueList& l, int from, int count, int wrongAt = -1) {
        std::vector<double> v(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) v[static_cast<std::size_t>(i)] = from + i;
        if (wrongAt >= 0) v[static_cast<std::size_t>(wrongAt)] += 0.5;
        l.AppendValues(v.data(), count);
    };
    struct Case {
        const char* name;
        TChartListOrder order;
        std::vector<double> xs;
        std::function<void(TTestSeries&)> change;  // on the X list unless it says otherwise
        // The expected answer after the change, true when every value equals its index. An empty
        // list counts as true.
        bool sequence;
    };
    const Case cases[] = {
        {"empty", loNone, {}, [](TTestSeries&) {}, true},
        {"appended in order", loNone, {0, 1}, [](TTestSeries& s) { s.X().AddValue(2); }, true},
        {"appended out of order", loNone, {0, 1}, [](TTestSeries& s) { s.X().AddValue(3); }, false},
        {"the next index after a gap", loNone, {0, 2}, [](TTestSeries& s) { s.X().AddValue(2); }, false},
        {"not a number appended", loNone, {0}, [](TTestSeries& s) { s.X().AddValue(std::nan("")); }, false},
        {"an ordered list places a smaller value first", loAscending, {1, 2},
         [](TTestSeries& s) { s.X().AddValue(0); }, true},
        {"a block appended after 0, 1", loNone, {0, 1}, [&](TTestSeries& s) { append(s.X(), 2, 5000); }, true},
        {"a block with one value off deep inside", loNone, {0, 1},
         [&](TTestSeries& s) { append(s.X(), 2, 5000, 3000); }, false},
        {"a block off in its last value", loNone, {}, [&](TTestSeries& s) { append(s.X(), 0, 4099, 4098); },
         false},
        {"written in place after 0, 1 as 2, 3", loNone, {0, 1},
         [](TTestSeries& s) {
             // The list hands out the room first and the values arrive through the pointer later.
             // An answer worked out inside AppendInPlace would miss them, so it has to be found
             // when next asked.
             double* at = s.X().AppendInPlace(2);
             at[0] = 2;
             at[1] = 3;
         },
         true},
        {"written in place after 0, 1 as 3, 2", loNone, {0, 1},
         [](TTestSeries& s) {
             // The same call with the two values swapped. Count and sum match the case before, so
             // the places have to be compared.
             double* at = s.X().AppendInPlace(2);
             at[0] = 3;
             at[1] = 2;
         },
         false},
        {"written in place into storage a clear kept", loNone, {3, 4, 5},
         [](TTestSeries& s) {
             // The clear keeps the storage, so the new values are written over room that 3, 4 and
             // 5 had used. The answer must follow the new 0 and 1.
             s.X().RemoveAllValues();
             double* at = s.X().AppendInPlace(2);
             at[0] = 0;
             at[1] = 1;
         },
         true},
        {"a value set off its index", loNone, {0, 1, 2}, [](TTestSeries& s) { s.X().SetValueAt(1, 5); }, false},
        {"a value set back to its index", loNone, {0, 5, 2}, [](TTestSeries& s) { s.X().SetValueAt(1, 1); },
         true},
        {"a middle value deleted", loNone, {0, 1, 2}, [](TTestSeries& s) { s.X().DeleteValue(1); }, false},
        {"the last value deleted", loNone, {0, 1, 2}, [](TTestSeries& s) { s.X().DeleteValue(2); }, true},
        {"the only wrong value deleted from the end", loNone, {0, 1, 7},
         [](TTestSeries& s) { s.X().DeleteValue(2); }, true},
        {"the only wrong value deleted from the front", loNone, {7, 0, 1},
         [](TTestSeries& s) { s.X().DeleteRange(0, 1); }, true},
        {"the missing value inserted", loNone, {0, 2}, [](TTestSeries& s) { s.X().InsertValueAt(1, 1); }, true},
        {"a value inserted in front", loNone, {0, 1}, [](TTestSeries& s) { s.X().InsertValueAt(0, 0); }, false},
        {"the next index inserted at the end", loNone, {0, 1}, [](TTestSeries& s) { s.X().InsertValueAt(2, 2); },
         true},
        {"two values exchanged", loNone, {0, 1, 2}, [](TTestSeries& s) { s.X().Exchange(0, 2); }, false},
        {"two values exchanged back into place", loNone, {1, 0}, [](TTestSeries& s) { s.X().Exchange(0, 1); },
         true},
        {"far values of a long list exchanged", loNone, {},
         [&](TTestSeries& s) {
             // This case fills the list itself, so it also asks once here to have a kept answer
             // over all 5000 values before the exchange.
             append(s.X(), 0, 5000);
             (void)s.X().IsIndexSequence();
             // Both places lie far from the front, so checking the first values again would not
             // notice the swap.
             s.X().Exchange(4097, 4998);
         },
         false},
        {"points sorted by X", loNone, {2, 0, 1},
         [](TTestSeries& s) {
             // Sorting turns 2, 0, 1 into 0, 1, 2, so a kept "no" has to become "yes".
             s.X().SetOrder(loAscending);
             s.X().SortOwnerPoints();
         },
         true},
        {"points sorted by Y, moving X", loNone, {0, 1, 2},
         [](TTestSeries& s) {
             // Y starts as 0, 10, 20. With 50 in front it sorts to 10, 20, 50 and carries X along
             // to 1, 2, 0. X changes although none of its own methods is called.
             s.Y().SetValueAt(0, 50);
             s.Y().SetOrder(loAscending);
             s.Y().SortOwnerPoints();
         },
         false},
        {"rotated into place", loNone, {2, 0, 1}, [](TTestSeries& s) { s.X().RotateLeft(); }, true},
        {"numbered by index", loNone, {5, 3}, [](TTestSeries& s) { s.X().NumberByIndex(); }, true},
        {"cleared", loNone, {3, 4}, [](TTestSeries& s) { s.X().RemoveAllValues(); }, true},
        {"cleared, then refilled from 0", loNone, {3, 4},
         [](TTestSeries& s) {
             // The cleared list is empty, so the values 3 and 4 must not count against the refill.
             s.X().RemoveAllValues();
             for (double x : {0.0, 1.0}) s.X().AddValue(x);
         },
         true},
        {"emptied keeping storage, then refilled from 0", loNone, {4, 9},
         [](TTestSeries& s) {
             // The same refill after the other way of emptying, which has to drop the kept answer
             // as well.
             s.X().EmptyKeepingStorage();
             for (double x : {0.0, 1.0}) s.X().AddValue(x);
         },
         true},
        {"emptied keeping storage, then refilled with other values", loNone, {0, 1, 2},
         [](TTestSeries& s) {
             // The opposite direction: the list was a sequence before it was emptied, and that
             // "yes" must not survive 5 and 6.
             s.X().EmptyKeepingStorage();
             for (double x : {5.0, 6.0}) s.X().AddValue(x);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestSeries series;
        TChartValueList& list = series.X();
        // The start values go in without an order so that they stay as the case lists them. The
        // case's order is set afterwards, which does not reorder them, and affects just the change
        // that follows.
        list.SetOrder(loNone);
        for (double x : c.xs) series.AddXY(x, 10 * x);
        list.SetOrder(c.order);
        (void)list.IsIndexSequence();
        c.change(series);
        bool counts = true;
        // Works out the answer from the values themselves. It is compared with the table first, so
        // a mistake in a case stops the test before the list is blamed.
        for (int i = 0; i < list.Count(); ++i) counts = counts && list[i] == i;
        ASSERT_EQ(counts, c.sequence) << "the case's own values";
        EXPECT_EQ(list.IsIndexSequence(), c.sequence);
    }
}

// The answer kept from the last scan follows every way the values change: a line of a million
// points leaves out its per-point checks on it, so a stale "yes" would draw through a NaN.
TEST(ValueListsTest, AllFiniteFollowsEveryChange)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> xs;
        std::function<void(TChartValueList&)> change;
    };
    const Case cases[] = {
        {"empty", {}, [](TChartValueList&) {}},
        {"finite", {0, 1e300, -2}, [](TChartValueList&) {}},
        {"an infinite value appended", {0, 1}, [&](TChartValueList& l) { l.AddValue(-inf); }},
        {"a NaN in a batch", {0, 1}, [&](TChartValueList& l) {
             // The NaN is the fifth of six values with finite ones on both sides, so looking at
             // the ends of the batch would not find it.
             const double more[] = {2, 3, 4, 5, nan, 7};
             l.AppendValues(more, 6);
         }},
        {"a value set to NaN", {0, 1, 2}, [&](TChartValueList& l) { l.SetValueAt(1, nan); }},
        {"the NaN set back", {0, nan, 2}, [](TChartValueList& l) { l.SetValueAt(1, 1); }},
        {"written in place", {0, 1, 2, 3, 4}, [&](TChartValueList& l) { l.WritableValues()[4] = inf; }},
        {"appended in place", {0, 1}, [&](TChartValueList& l) { l.AppendInPlace(1)[0] = nan; }},
        {"inserted", {0, 1}, [&](TChartValueList& l) { l.InsertValueAt(1, inf); }},
        {"the only infinite value deleted", {0, inf, 2}, [](TChartValueList& l) { l.DeleteValue(1); }},
        {"cleared", {inf}, [](TChartValueList& l) { l.RemoveAllValues(); }},
        {"cleared keeping storage, then refilled", {nan, nan}, [](TChartValueList& l) {
             // Two NaNs are emptied away and one finite value follows, so the kept "no" has to
             // become "yes".
             l.EmptyKeepingStorage();
             l.AddValue(1);
         }},
        {"numbered by index", {nan, 1}, [](TChartValueList& l) { l.NumberByIndex(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestSeries series;
        TChartValueList& list = series.X();
        list.SetOrder(loNone);
        for (double x : c.xs) list.AddValue(x);
        // This first question checks the start values and also leaves an answer behind, which the
        // change below may make stale.
        EXPECT_EQ(list.AllFinite(), std::all_of(c.xs.begin(), c.xs.end(), [](double x) { return std::isfinite(x); }));
        c.change(list);
        bool finite = true;
        // The expected answer is read from the values after the change, so the cases need no
        // column for it. An empty list counts as finite.
        for (int i = 0; i < list.Count(); ++i) finite = finite && std::isfinite(list[i]);
        EXPECT_EQ(list.AllFinite(), finite);
    }
}

// The block extremes kept for drawing follow every way the values change: a stale block would
// draw a column of a long line to a height its values no longer reach. Each case summarises the
// list, changes it and then asks ranges of every length and offset, before and after the blocks
// are summarised again over a part, next to it and apart from it.
TEST(ValueListsTest, ExtremesAreThoseOfTheValuesAfterEveryChange)
{
    // The two special values behave differently here: a range with a NaN gets no answer, while an
    // infinite value is an extreme like any other.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    constexpr int n = 1000;
    // Two separate random walks. One fills the tested list, the other supplies refills and batches
    // whose extremes differ from those of the first.
    std::vector<double> walk, other;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> step(-1, 1);
    // Both walks grow by one value in each round, so the size of the first ends the loop for both.
    for (double y = 0, z = 0; static_cast<int>(walk.size()) < n;) {
        walk.push_back(y += step(random));
        other.push_back(z += step(random));
    }
    struct Case {
        const char* name;
        std::function<void(TChartValueList&)> change;
    };
    const Case cases[] = {
        {"unchanged", [](TChartValueList&) {}},
        {"one value set", [](TChartValueList& l) { l.SetValueAt(517, 100); }},
        {"one value set to NaN", [&](TChartValueList& l) { l.SetValueAt(300, nan); }},
        {"written in place", [](TChartValueList& l) { l.WritableValues()[700] = -100; }},
        {"written in place to infinity", [&](TChartValueList& l) { l.WritableValues()[64] = inf; }},
        {"appended", [](TChartValueList& l) { l.AddValue(50); }},
        {"appended in a batch", [&](TChartValueList& l) { l.AppendValues(other.data(), 200); }},
        {"appended in place", [](TChartValueList& l) {
             // Of the 40 new values the last is -70 and the others are 0, so a summary that stops
             // short of the new end keeps a minimum that is too high.
             double* at = l.AppendInPlace(40);
             for (int i = 0; i < 40; ++i) at[i] = i == 39 ? -70 : 0;
         }},
        {"inserted at the front", [](TChartValueList& l) { l.InsertValueAt(0, 0); }},
        {"deleted at the front", [](TChartValueList& l) { l.DeleteValue(0); }},
        {"a range deleted", [](TChartValueList& l) { l.DeleteRange(100, 333); }},
        {"the tail deleted", [](TChartValueList& l) { l.DeleteRange(900, 100); }},
        {"cleared and refilled", [&](TChartValueList& l) {
             // The count is back at 1000 afterwards. Extremes kept from before would fit by size
             // and be wrong by value.
             l.RemoveAllValues();
             l.AppendValues(other.data(), n);
         }},
        {"emptied into new storage and refilled", [&](TChartValueList& l) {
             // Here the list gets other storage as well, so kept extremes may lean neither on the
             // old address nor on the old count.
             l.EmptyInto(TValueStorage(n));
             l.AppendValues(other.data(), n);
         }},
        {"rotated", [](TChartValueList& l) { l.RotateLeft(); }},
        {"the largest value exchanged", [](TChartValueList& l) {
             // Moves the largest value to index 500. The extremes of the whole list stay the same
             // while those of the ranges around both places change.
             l.Exchange(static_cast<int>(std::max_element(l.Values(), l.Values() + l.Count()) - l.Values()), 500);
         }},
        {"numbered by index", [](TChartValueList& l) { l.NumberByIndex(); }},
        {"sorted", [](TChartValueList& l) {
             // Sorting by Y moves whole points, so this case depends on X having been filled to
             // the same length.
             l.SetOrder(loDescending);
             l.SortOwnerPoints();
         }},
    };
    // Compares Extremes with a plain search over many ranges. Wrong answers are counted and tested
    // once, so a broken case gives one failure per stage instead of thousands.
    const auto check = [](const TChartValueList& list, const char* when) {
        SCOPED_TRACE(when);
        int wrong = 0;
        // The lengths go from single values to the full 1000, with 31, 32 and 33 side by side.
        // Starts move by 5, which shares no factor with 32, so ranges begin at many different
        // offsets. A length above the count is skipped: after 333 deletions the 1000 never runs.
        for (int length : {1, 2, 31, 32, 33, 64, 97, 300, 1000})
            for (int first = 0; first + length <= list.Count(); first += 5) {
                // Extremes takes an inclusive last index, so a range of length 1 has first and
                // last equal.
                const int last = first + length - 1;
                const double* v = list.Values() + first;
                // Extremes must answer exactly when the range holds no NaN. The low and high it
                // gives are compared in that case alone.
                const bool numbers = std::none_of(v, v + length, [](double x) { return std::isnan(x); });
                double low = 0, high = 0;
                const bool answered = list.Extremes(first, last, low, high);
                if (answered != numbers ||
                    (numbers && (low != *std::min_element(v, v + length) || high != *std::max_element(v, v + length))))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestSeries series;
        TChartValueList& list = series.Y();
        list.AppendValues(walk.data(), n);
        // The points sort whole.
        series.X().AppendValues(other.data(), n);
        // Summarises everything first, so each change meets kept extremes for the whole list.
        list.SummarizeExtremes(0, n - 1);
        check(list, "summarised");
        c.change(list);
        // Asked before any new summary, so the change itself must have dropped or corrected what
        // it made stale.
        check(list, "changed");
        list.SummarizeExtremes(200, 499);
        check(list, "a part summarised again");
        // Overlaps the part from 200 to 499 and goes on past it, so the two summaries have to join
        // without a gap. After the deletion of 333 values just 667 remain, and 800 then lies past
        // the end.
        list.SummarizeExtremes(450, 800);
        check(list, "the part widened");
        // Lies away from the parts summarised before. The values from 91 to 199 belong to none of
        // them and still have to be answered correctly.
        list.SummarizeExtremes(0, 90);
        check(list, "a part apart");
        list.SummarizeExtremes(0, list.Count() - 1);
        check(list, "all summarised again");
    }
}

// The warning goes to the loader, which decides; the model shows no box of its own.
TEST(ValueListsTest, AnOldScaledValueListStillLoadsAfterAWarning)
{
    // Stands in for the user interface while installed is in scope. A message box would leave an
    // entry in its log, which both loads expect to find empty.
    TScriptedUiServices ui;
    TScopedUiServices installed(ui);
    TTestSeries series;
    TMemoryStream text, binary;
    // One multiplier differs from 1 and the other does not. Each is followed by another property
    // of the same list, so the checks below can see that reading went on.
    text.WriteString(
        "object Series1: TTestSeries\r\n"
        "  XValues.Multiplier = 2.5\r\n"
        "  XValues.Order = loNone\r\n"
        "  YValues.Multiplier = 1\r\n"
        "  YValues.DateTime = True\r\n"
        "end\r\n");
    // Writing leaves the position at the end, so the text has to be rewound before it is
    // converted, and the binary before each load.
    text.SetPosition(0);
    ObjectTextToBinary(text, binary);
    const std::string warning = "Error: Multiplier property is obsolete.\rModify DuvDefs (enable Multiplier) and recompile.";

    // A loader that goes on past skippable problems hears the warning once and gets the list.
    std::vector<std::string> heard;
    binary.SetPosition(0);
    {
        TReader reader(binary);
        // Returning true tells the reader to go on after the problem. Without a handler, as in the
        // second load below, the same message ends the reading with EReadError.
        reader.OnError = [&](TReader&, const std::string& message) {
            heard.push_back(message);
            return true;
        };
        reader.ReadRootComponent(&series);
    }
    ASSERT_EQ(heard.size(), 1u) << "only a multiplier other than 1 is reported";
    EXPECT_EQ(heard[0], warning);
    EXPECT_EQ(series.X().Order(), loNone) << "reading goes on after the warning";
    EXPECT_TRUE(series.Y().DateTime());
    EXPECT_TRUE(ui.Log().empty()) << "no message box from the model";

    // A loader that stops on problems stops here, with the warning as its error.
    TTestSeries strict;
    binary.SetPosition(0);
    try {
        ReadComponentFromStream(binary, &strict);
        // Reached only if the load returns without throwing, which would mean the warning was
        // lost.
        ADD_FAILURE() << "no error";
    } catch (const EReadError& error) {
        EXPECT_EQ(error.Message(), warning);
    }
    EXPECT_TRUE(ui.Log().empty());
}

}  // namespace
