/*
 * Checks how a chart fills its series from a dataset: keywords in the source names group records
 * and combine their values, and table events, a timer or a direct call run the refill. AddSeries
 * binds a series either to all records or, with a third argument of true, to the current one. The
 * tests then read the points back, mostly as rows of label, X, Y and null mark. Failing refills,
 * freed datasets, copied charts and a change of series type are checked for what they leave
 * behind, such as the record position, the repaint flag and the binding.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/support_ChartEngine.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/Series.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"
#include "support_DBChartTest.h"

using namespace outputtest;

namespace {

double D(int y, int m, int d) { return EncodeDate(y, m, d); }

// Labels and Values are the source strings as a user would write them. Each expected row is label,
// X, Y and, where given, true for a null point.
struct TConversionCase {
    const char* Name;
    const char* Labels;
    const char* Values;
    std::vector<TPointRow> Expected;
};

// Months count from 1 and the name list from 0. The names come from the current settings, so the
// expected labels hold in any language.
std::string Mmm(int month) { return FormatSettings().ShortMonthNames[std::size_t(month - 1)]; }

}  // namespace

TEST_F(DBChartTest, RecordsBecomePointsByKeyword)
{
    // Dates are counted in days, so an hour is 1/24 and 10 * h is ten o'clock.
    const double h = 1.0 / 24;
    // The five records hold COUNTRY cz, CZ, cz, sk, sk and AMOUNT 10, 20, 5, null, 7. So cz sums
    // to 15 and averages 7.5, and sk sums to 7 because the null adds nothing. Sorting goes by
    // label, not by sum: ascending puts CZ before cz, as capitals come first. Date groups stand at
    // the middle of their span, such as the 15th of a month or 15 June of a year. Without a field
    // to group by, all amounts fall into one point, 42.
    const std::vector<TConversionCase> cases = {
        // Nulls: a record without a date joins no group; a group of only nulls is a null point.
        {"sum by month", "#MONTH#DAY", "#SUM#AMOUNT",
         {{"03/21", D(2021, 3, 15), 30}, {"04/21", D(2021, 4, 15), 5}, {"03/22", D(2022, 3, 15), 0, true}}},
        {"keywords ignore case", "#month#DAY", "#sum#AMOUNT",
         {{"03/21", D(2021, 3, 15), 30}, {"04/21", D(2021, 4, 15), 5}, {"03/22", D(2022, 3, 15), 0, true}}},
        // Groups are case-sensitive; nulls are not counted.
        {"count", "COUNTRY", "#COUNT#AMOUNT", {{"cz", 0, 2}, {"CZ", 1, 1}, {"sk", 2, 1}}},
        {"avg", "COUNTRY", "#AVG#AMOUNT", {{"cz", 0, 7.5}, {"CZ", 1, 20}, {"sk", 2, 7}}},
        {"high", "COUNTRY", "#HIGH#AMOUNT", {{"cz", 0, 10}, {"CZ", 1, 20}, {"sk", 2, 7}}},
        {"low", "COUNTRY", "#LOW#AMOUNT", {{"cz", 0, 5}, {"CZ", 1, 20}, {"sk", 2, 7}}},
        {"sum sorted descending", "#SORTDES#COUNTRY", "#SUM#AMOUNT", {{"sk", 0, 7}, {"cz", 1, 15}, {"CZ", 2, 20}}},
        {"sum sorted ascending", "#SORTASC#COUNTRY", "#SUM#AMOUNT", {{"CZ", 0, 20}, {"cz", 1, 15}, {"sk", 2, 7}}},
        {"sort keyword without aggregate only names the field", "#SORTASC#COUNTRY", "AMOUNT",
         {{"cz", 0, 10}, {"CZ", 1, 20}, {"cz", 2, 5}, {"sk", 3, 0, true}, {"sk", 4, 7}}},
        {"plain values, null point", "", "AMOUNT", {{"", 0, 10}, {"", 1, 20}, {"", 2, 5}, {"", 3, 0, true}, {"", 4, 7}}},
        // The whole date stays: 3 March of 2021 and of 2022 are two days.
        {"day", "#DAY#DAY", "#SUM#AMOUNT",
         {{"03/" + Mmm(3) + "/2021", D(2021, 3, 3), 10}, {"20/" + Mmm(3) + "/2021", D(2021, 3, 20), 20},
          {"02/" + Mmm(4) + "/2021", D(2021, 4, 2), 5}, {"03/" + Mmm(3) + "/2022", D(2022, 3, 3), 0, true}}},
        // 10 o'clock of 3 March and of 3 April stay apart.
        {"hour", "#HOUR#TS", "#COUNT#AMOUNT",
         {{"03/" + Mmm(3) + "/2021 10:00", D(2021, 3, 3) + 10 * h, 2}, {"03/" + Mmm(4) + "/2021 10:00", D(2021, 4, 3) + 10 * h, 1},
          {"03/" + Mmm(3) + "/2022 00:00", D(2022, 3, 3), 0, true}, {"04/" + Mmm(3) + "/2022 00:00", D(2022, 3, 4), 1}}},
        {"quarter", "#QUARTER#DAY", "#SUM#AMOUNT",
         {{"1/2021", D(2021, 2, 1), 30}, {"2/2021", D(2021, 5, 1), 5}, {"1/2022", D(2022, 2, 1), 0, true}}},
        {"year", "#YEAR#DAY", "#SUM#AMOUNT", {{"2021", D(2021, 6, 15), 35}, {"2022", D(2022, 6, 15), 0, true}}},
        {"week", "#WEEK#DAY", "#SUM#AMOUNT",
         {{"9/2021", D(2021, 3, 4), 10}, {"11/2021", D(2021, 3, 18), 20}, {"13/2021", D(2021, 4, 1), 5},
          {"9/2022", D(2022, 3, 3), 0, true}}},
        // Wednesday, Saturday, Friday, Thursday.
        {"weekday", "#WEEKDAY#DAY", "#SUM#AMOUNT",
         {{FormatSettings().ShortDayNames[3], 3, 10}, {FormatSettings().ShortDayNames[4], 4, 0, true},
          {FormatSettings().ShortDayNames[5], 5, 5}, {FormatSettings().ShortDayNames[6], 6, 20}}},
        {"date group without a field", "#MONTH#", "#SUM#AMOUNT", {{"", 0, 42}}},
    };
    for (const TConversionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDBTestSeries* series = AddSeries(c.Labels, c.Values);
        EXPECT_EQ(PointRows(*series), c.Expected);
        // An average is worked out after its records were added up, so the points are checked to
        // end with the default colour and no leftover in it.
        if (std::string(c.Values).starts_with("#AVG")) {
            for (int i = 0; i < series->PointCount(); ++i) EXPECT_EQ(series->StoredPointColor(i), clDefault);
        }
        // Drops the series before the next case, so that each case fills just its own.
        series_.pop_back();
    }
}

TEST_F(DBChartTest, SeveralFieldsGiveOnePointPerFieldAndRecord)
{
    TDBTestSeries* series = AddSeries("", "A;B;C");
    // Five records with three fields each give 15 points. They come record by record, so the
    // second record's A is point 3, and each label is the field's name.
    ASSERT_EQ(series->PointCount(), 15);
    const std::vector<TPointRow> rows = PointRows(*series);
    const std::vector<TPointRow> first(rows.begin(), rows.begin() + 6);
    EXPECT_EQ(first, (std::vector<TPointRow>{{"A", 0, 1}, {"B", 1, 2}, {"C", 2, 3}, {"A", 3, 4}, {"B", 4, 5}, {"C", 5, 6}}));
}

TEST_F(DBChartTest, XFromItsFieldAndHorizontalSeries)
{
    TDBTestSeries* series = AddSeries("COUNTRY", "AMOUNT");
    // Setting a source refills the series at once. A is null in both sk records, which puts them
    // at X 0, and the ascending X order moves them to the front.
    series->XValues()->SetValueSource("A");
    EXPECT_EQ(PointRows(*series), (std::vector<TPointRow>{{"sk", 0, 0, true}, {"sk", 0, 7}, {"cz", 1, 10}, {"CZ", 4, 20}, {"cz", 7, 5}}));

    auto horizontal = MakeComponent<TDBTestSeries>();
    horizontal->MakeHorizontal();
    // In a horizontal series X holds the sums. Left in X order the points would be sorted by 7,
    // 15, 20 and lose the order in which the groups were met.
    horizontal->XValues()->SetOrder(loNone);
    horizontal->SetParentChart(&chart_);
    horizontal->XValues()->SetValueSource("#SUM#AMOUNT");
    horizontal->SetXLabelsSource("COUNTRY");
    // The binding comes last, when both sources are set, so that the fill it starts already knows
    // them.
    horizontal->SetDataSource(&direct_);
    EXPECT_EQ(PointRows(*horizontal), (std::vector<TPointRow>{{"cz", 15, 0}, {"CZ", 20, 1}, {"sk", 7, 2}}));
}

// An ISO week belongs to the year that holds its Thursday. 1 January 2021 was a Friday, its
// Thursday was 31 December 2020, so it counts as week 53 of 2020; 30 December 2019 belongs to week
// 1 of 2020 by the same rule.
TEST(DBChartDates, IsoWeeks)
{
    struct Case {
        int y, m, d, week, year;
    } const cases[] = {
        {2021, 1, 1, 53, 2020}, {2020, 12, 31, 53, 2020}, {2021, 1, 4, 1, 2021}, {2019, 12, 30, 1, 2020}, {2026, 12, 10, 50, 2026},
    };
    for (const Case& c : cases) {
        int week = 0, year = 0;
        IsoWeekOf(EncodeDate(c.y, c.m, c.d), week, year);
        EXPECT_EQ(week, c.week) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(year, c.year);
        std::string label;
        double x = 0;
        DateGroupLabel(TDBDateGroup::Week, EncodeDate(c.y, c.m, c.d), label, x);
        EXPECT_EQ(label, std::to_string(c.week) + "/" + std::to_string(c.year));
        // DayOfWeek counts from Sunday as 1, so Thursday is 5. The group's X is thus the very day
        // that decides the week's year.
        EXPECT_EQ(DayOfWeek(x), 5);  // a Thursday
    }
}

TEST(DBChartKeywords, Split)
{
    std::string keyword, name;
    // A keyword needs a mark on both sides. It is returned in capitals, while the field name keeps
    // its spelling.
    SplitKeyword("#sum#Amount", keyword, name);
    EXPECT_EQ(keyword, "SUM");
    EXPECT_EQ(name, "Amount");
    // With a single mark there is no keyword, and the mark stays part of the name.
    SplitKeyword("#Amount", keyword, name);
    EXPECT_EQ(keyword, "");
    EXPECT_EQ(name, "#Amount");
    SplitKeyword("Amount", keyword, name);
    EXPECT_EQ(name, "Amount");
}

// ---------------------------------------------------------------- dataset events

TEST_F(DBChartTest, OpenCloseAndPostRefill)
{
    // The test never calls a refresh itself: opening, closing and posting must reach the chart as
    // events of the table.
    table_.Close();
    TDBTestSeries* series = AddSeries("", "AMOUNT");
    EXPECT_EQ(series->PointCount(), 0);
    table_.Open();
    EXPECT_EQ(series->PointCount(), 5);
    table_.Close();
    EXPECT_EQ(series->PointCount(), 0);
    table_.Open();
    table_.Append();
    table_.FieldByName("AMOUNT").SetAsFloat(99);
    table_.Post();
    // The posted record comes last in the table, so its value is point 5 of six.
    ASSERT_EQ(series->PointCount(), 6);
    EXPECT_EQ(series->GetYValue(5), 99);
}

TEST_F(DBChartTest, ScrollFollowsTheCurrentRecord)
{
    // Bound to the current record, the series has one point per field, labelled with the field's
    // name. Each move in the table replaces that point.
    TDBTestSeries* series = AddSeries("", "AMOUNT", true);
    EXPECT_EQ(PointRows(*series), (std::vector<TPointRow>{{"AMOUNT", 0, 10}}));
    table_.Next();
    EXPECT_EQ(PointRows(*series), (std::vector<TPointRow>{{"AMOUNT", 0, 20}}));
    table_.Last();
    EXPECT_EQ(PointRows(*series), (std::vector<TPointRow>{{"AMOUNT", 0, 7}}));
}

// Both kinds of binding on one dataset: each series keeps its own.
TEST_F(DBChartTest, EachSeriesIsFilledByItsOwnBinding)
{
    TDBTestSeries* all = AddSeries("", "AMOUNT");
    TDBTestSeries* current = AddSeries("", "AMOUNT", true);
    // With no series named, the call refills all series bound to the table, each in its own way:
    // five points for one, the current record for the other.
    chart_.RefreshDataSet(&table_, nullptr);
    EXPECT_EQ(all->PointCount(), 5);
    EXPECT_EQ(current->PointCount(), 1);
    table_.Next();
    EXPECT_EQ(all->PointCount(), 5);
    EXPECT_EQ(current->GetYValue(0), 20);
}

// Throws when the chosen record is reached, either EAbort, which ends a refresh without an error,
// or an ordinary exception. Seen goes on counting past Stop, so the handler throws once and needs
// Seen set back to 0 to throw again.
class TAbortAt {
public:
    int Stop = 3, Seen = 0;
    bool Abort = true;
    void Handler(TCustomDBChart*, TDataSet*)
    {
        if (++Seen == Stop) {
            if (Abort) throw EAbort();
            throw Exception("broken record");
        }
    }
};

TEST_F(DBChartTest, AbortEndsTheLoopQuietlyAndAFailureKeepsWhatWasRead)
{
    TDBTestSeries* series = AddSeries("", "AMOUNT");
    // Descending Y with unsorted X makes the final sort visible: the records give 10 and then 20,
    // and after sorting point 0 is 20.
    series->YValues()->SetOrder(loDescending);
    series->XValues()->SetOrder(loNone);
    for (bool abort : {true, false}) {
        SCOPED_TRACE(abort);
        TAbortAt handler;
        handler.Abort = abort;
        chart_.OnProcessRecord = TProcessRecordEvent(&handler, &TAbortAt::Handler);
        // Takes its points from the bound series, which shows whether followers are told even when
        // the loop ends early. It is local, so each round starts with a new one.
        TDBTestSeries dependent;
        dependent.SetParentChart(&chart_);
        dependent.SetDataSource(series);
        // Taken after the dependent was bound, so whatever the binding caused is not counted and
        // the refresh must add exactly one notice.
        const int notified = series->Notified;
        if (abort) EXPECT_NO_THROW(chart_.RefreshDataSet(&table_, nullptr));
        else EXPECT_THROW(chart_.RefreshDataSet(&table_, nullptr), Exception);
        // Two records read, sorted by the Y order and told to the dependent.
        EXPECT_EQ(series->PointCount(), 2);
        EXPECT_EQ(series->GetYValue(0), 20);
        EXPECT_EQ(series->Notified, notified + 1);
        EXPECT_EQ(dependent.PointCount(), 2);
        // Both endings must restore what the loop changed: repainting is on again and the table is
        // back at its first record.
        EXPECT_TRUE(chart_.AutoRepaint);
        EXPECT_EQ(table_.RecNo(), 1);
        // The handler lives only for this round, so the event must let go of it before the next.
        chart_.OnProcessRecord = nullptr;
    }
}

TEST_F(DBChartTest, UnknownFieldChangesNothing)
{
    TDBTestSeries* series = AddSeries("", "AMOUNT");
    // Record 2 and the cross cursor are states that a refresh would not leave by chance, so the
    // checks below can tell restored from reset.
    table_.Next();
    SetScreenCursor(crCross);
    EXPECT_THROW(series->YValues()->SetValueSource("NOPE"), Exception);  // refreshes
    EXPECT_EQ(series->PointCount(), 5);
    // The bad name stays set after the first failure, so a direct refresh fails in the same way
    // and must again keep the five points.
    EXPECT_THROW(chart_.RefreshDataSet(&table_, series), Exception);
    EXPECT_EQ(series->PointCount(), 5);
    EXPECT_EQ(ScreenCursor(), crCross);
    EXPECT_TRUE(chart_.AutoRepaint);
    EXPECT_FALSE(chart_.Refreshing());
    EXPECT_EQ(table_.RecNo(), 2);
    // The screen cursor is shared by the whole program, so it is put back for the tests that
    // follow.
    SetScreenCursor(crDefault);
}

// Binding to a closed dataset, or with AutoRefresh off, keeps the points the series has.
TEST_F(DBChartTest, PointsStayUntilARefillRuns)
{
    table_.Close();
    TDBTestSeries series;
    series.SetParentChart(&chart_);
    // A point of the series' own, to show whether binding clears it before there is anything to
    // read.
    series.AddPointXY(1, 2);
    series.YValues()->SetValueSource("AMOUNT");
    series.SetDataSource(&direct_);
    EXPECT_EQ(series.PointCount(), 1);
    chart_.SetAutoRefresh(false);
    table_.Open();
    // The table is open now, but with AutoRefresh off this call leaves the series alone.
    // RefreshDataSet below is a direct order and fills it regardless.
    chart_.RefreshSeriesData(&series);
    EXPECT_EQ(series.PointCount(), 1);
    chart_.RefreshDataSet(&table_, &series);
    EXPECT_EQ(series.PointCount(), 5);
}

TEST_F(DBChartTest, DataSetLeavesWithItsLastSeries)
{
    TDBTestSeries* a = AddSeries("", "AMOUNT");
    TDBTestSeries* b = AddSeries("", "A", true);
    // Two series on one table count as one source. It is kept until the last of them leaves, or
    // the events for the other would stop.
    EXPECT_EQ(chart_.DataSourceCount(), 1);
    a->SetDataSource(nullptr);
    EXPECT_EQ(chart_.DataSourceCount(), 1);
    table_.Next();  // b still follows the record
    // The second record's A is 4, so the remaining series still hears of the move.
    EXPECT_EQ(b->GetYValue(0), 4);
    b->SetDataSource(nullptr);
    EXPECT_EQ(chart_.DataSourceCount(), 0);
}

TEST_F(DBChartTest, SeriesOfAnotherChartIsRefused)
{
    TDBChart other;
    TDBTestSeries series;
    series.SetParentChart(&other);
    try {
        chart_.RefreshSeriesData(&series);
        // Reached if nothing was thrown. Without it the test would pass when the foreign series is
        // accepted.
        FAIL();
    } catch (const ChartException& e) {
        EXPECT_STREQ(e.what(), "Series.ParentChart is not myself!");
    }
}

TEST_F(DBChartTest, RefreshIntervalAndTimer)
{
    // The first values outside 0 to 60 on either side. The checks after the loop show that a
    // refused value leaves the interval at 0 and creates no timer.
    for (int bad : {61, -1}) {
        try {
            chart_.SetRefreshInterval(bad);
            FAIL();
        } catch (const DBChartException& e) {
            EXPECT_STREQ(e.what(), "Refresh Interval must be between 0 and 60");
        }
    }
    EXPECT_EQ(chart_.RefreshInterval(), 0);
    EXPECT_EQ(chart_.RefreshTimer(), nullptr);
    chart_.SetRefreshInterval(5);
    ASSERT_NE(chart_.RefreshTimer(), nullptr);
    // The interval is given in seconds and the timer runs in milliseconds.
    EXPECT_EQ(chart_.RefreshTimer()->interval(), 5000);
    EXPECT_TRUE(chart_.RefreshTimer()->isActive());
    chart_.SetRefreshInterval(0);
    // An interval of 0 stops the timer but does not delete it.
    EXPECT_FALSE(chart_.RefreshTimer()->isActive());
}

// A failing timed refresh is told once and the timer goes on; a good refresh re-arms the report.
TEST_F(DBChartTest, FailingTimedRefreshKeepsTheTimer)
{
    TDBTestSeries* series = AddSeries("", "AMOUNT");
    chart_.SetRefreshInterval(1);
    TAbortAt handler;
    handler.Abort = false;
    // Fails at the first record, so a single tick is enough for a failure.
    handler.Stop = 1;
    chart_.OnProcessRecord = TProcessRecordEvent(&handler, &TAbortAt::Handler);
    EXPECT_THROW(chart_.RefreshTimerTick(), Exception);
    EXPECT_TRUE(chart_.RefreshTimer()->isActive());
    // Without this the handler would not throw again, and the next check would pass without a
    // failure to keep quiet about.
    handler.Seen = 0;
    EXPECT_NO_THROW(chart_.RefreshTimerTick());
    EXPECT_TRUE(chart_.RefreshTimer()->isActive());
    chart_.OnProcessRecord = nullptr;
    // This refresh succeeds, which is what lets the next failure be reported again instead of
    // being swallowed like the second one.
    chart_.RefreshTimerTick();
    EXPECT_EQ(series->PointCount(), 5);
    chart_.OnProcessRecord = TProcessRecordEvent(&handler, &TAbortAt::Handler);
    handler.Seen = 0;
    EXPECT_THROW(chart_.RefreshTimerTick(), Exception);
    chart_.OnProcessRecord = nullptr;
}

TEST_F(DBChartTest, TimerRefillsOnItsOwn)
{
    TDBTestSeries* series = AddSeries("", "AMOUNT");
    // Emptied first, so five points can only come from the timer's refill.
    series->ClearPoints();
    chart_.SetRefreshInterval(1);
    chart_.RefreshTimer()->setInterval(10);  // the short wait of a test
    // Waits for the timer's refill; the minute only catches a timer that never fires.
    QElapsedTimer clock;
    // A QTimer fires only while events are processed, so the loop below keeps handling them, at
    // most 20 ms at a time.
    clock.start();
    while (series->PointCount() == 0 && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(series->PointCount(), 5);
}

TEST_F(DBChartTest, FieldNamesForTheEditor)
{
    TDBTestSeries* series = AddSeries("", "AMOUNT");
    std::vector<std::string> names;
    // The dataset is found through the series' binding, and the names come in the order of the
    // table's fields.
    chart_.EnumDataSetFields(series, [&](const std::string& name) { names.push_back(name); });
    EXPECT_EQ(names, (std::vector<std::string>{"DAY", "TS", "AMOUNT", "COUNTRY", "A", "B", "C"}));
}

// The database-bound chart publishes what TChart publishes and its own four.
TEST(DBChartProperties, PublishedLikeTheChart)
{
    for (const char* name : {"Title", "Legend", "BackWall", "OnClickSeries", "OnValidDataSource", "AutoRefresh",
                             "RefreshInterval", "ShowGlassCursor", "OnProcessRecord"})
        EXPECT_NE(TDBChart::StaticClass().FindProperty(name), nullptr) << name;
}

// The table window's graphs: a line series bound to the table takes the records as they come,
// draws one unbroken line through them, follows posts and empties when the table closes.
TEST_F(DBChartTest, ALineSeriesFollowsTheTableAndDrawsItsLine)
{
    chart_.SetBounds(0, 0, 400, 300);
    chart_.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    // The legend and the 3D view would draw lines of their own, so both are off and the calls
    // counted belong to the series.
    chart_.Legend()->SetVisible(false);
    chart_.SetView3D(false);
    auto& recording = static_cast<TRecordingCanvas&>(chart_.Canvas());
    // The segments drawn, when each starts where the one before ended; else "broken".
    auto lineCalls = [&] {
        // Forgets the previous paint, so one call counts the segments of one drawing.
        recording.Clear();
        chart_.DrawToCanvas(nullptr, chart_.GetPanelRect());
        int segments = 0;
        std::string end;
        for (const TRecordedCall& call : enginetest::GroupCalls(recording.Calls, "Series")) {
            // A MoveTo is accepted before the first segment or when it goes to the point where the
            // last one ended. A move elsewhere means a gap in the line.
            if (call.Name == "MoveTo" && !end.empty() && call.Args != end) return std::string("broken");
            if (call.Name == "LineTo") {
                ++segments;
                end = call.Args;
            }
        }
        return std::to_string(segments) + " segments";
    };
    TScopedComponent<TLineSeries> line(nullptr);
    line.SetParentChart(&chart_);
    line.YValues()->SetValueSource("TS");
    line.SetDataSource(&direct_);
    ASSERT_EQ(line.PointCount(), 5);
    // A line through n points has n - 1 segments: five records give 4 and the posted sixth gives
    // 5.
    EXPECT_EQ(lineCalls(), "4 segments");

    table_.Append();
    table_.FieldByName("TS").SetAsFloat(EncodeDate(2022, 3, 5));
    table_.Post();
    ASSERT_EQ(line.PointCount(), 6);
    EXPECT_EQ(line.GetYValue(5), EncodeDate(2022, 3, 5));
    EXPECT_EQ(lineCalls(), "5 segments");

    table_.Close();
    EXPECT_EQ(line.PointCount(), 0);
    EXPECT_EQ(lineCalls(), "0 segments");
    // Unbinds the series while the table and its component still exist.
    line.SetDataSource(nullptr);
}

TEST_F(DBChartTest, FreeingTheBoundDataSetComponentLeavesNoReference)
{
    auto* bound = new TDataSetComponent(nullptr, &table_);
    TDBTestSeries* series = AddSeries("COUNTRY", "AMOUNT");
    // Moves the series from the fixture's component to one that the test can free on its own. Both
    // lead to the same table.
    series->SetDataSource(bound);
    chart_.RefreshDataSet(&table_, nullptr);
    EXPECT_EQ(TCustomDBChart::BoundDataSet(series), &table_);
    bound->Free();
    // Freeing the component must clear the series' pointer to it, since the next lines ask for the
    // binding and refresh the table again.
    EXPECT_EQ(series->GetDataSource(), nullptr);
    EXPECT_EQ(TCustomDBChart::BoundDataSet(series), nullptr);
    // The count before the refresh is kept for comparison: the table is still open and refreshed,
    // but the unbound series must neither grow nor be emptied.
    const int points = series->PointCount();
    chart_.RefreshDataSet(&table_, nullptr);  // the freed component is not read
    EXPECT_EQ(series->PointCount(), points);
}

// A plain chart made a copy of a database-bound one that keeps the points (the theme preview's
// copy) holds every series with all its points and no binding to the table, and the original
// keeps its binding.
TEST_F(DBChartTest, ACopyThatKeepsThePointsLeavesTheTableBehind)
{
    TDBTestSeries* bound = AddSeries("COUNTRY", "AMOUNT");
    ASSERT_EQ(bound->PointCount(), 5);
    TComponent owner(nullptr);
    auto* copy = new TChart(&owner);  // the owner frees it with the copied series
    // The last argument asks for the points to be kept, so the copy needs no table to show them.
    ASSERT_NO_THROW(CloneChartContents(copy, &chart_, &owner, true));
    ASSERT_EQ(copy->CountSeries(), 1);
    auto& copied = static_cast<TChartSeries&>(*copy->GetSeries(0));
    EXPECT_EQ(copied.DataSourceCount(), 0);
    EXPECT_EQ(PointRows(copied), PointRows(*bound));
    // Copying must only read the original, whose binding has to survive.
    EXPECT_EQ(bound->DataSource(), &direct_);
    // Replaces the copied series, so the reference taken above must not be used after this call.
    CloneChartContents(copy, &chart_, &owner, true);
    EXPECT_EQ(copy->CountSeries(), 1) << "a second copy replaces the first";
    owner.DestroyComponents();
}

namespace {

// Counts the records a refresh reads, as the chart calls the handler once for each.
struct TRecordCount {
    int Seen = 0;
    void Handler(TCustomDBChart*, TDataSet*) { ++Seen; }
};

}  // namespace

// A series bound to every record of a table, made a series of another kind (the gallery's
// change of type), reads the table once and holds its points.
TEST_F(DBChartTest, ASeriesMadeAnotherKindReadsItsTableOnce)
{
    TChartSeries* series = AddSeries("COUNTRY", "AMOUNT");
    ASSERT_EQ(series->PointCount(), 5);
    series_.back().release();  // the change of kind frees it
    TRecordCount records;
    // Set after the series was first filled, so only the reads caused by the change of kind are
    // counted.
    chart_.OnProcessRecord = TProcessRecordEvent(&records, &TRecordCount::Handler);
    // The old series is freed and the variable then names the new one, which is why the lines
    // below can go on using it.
    ConvertSeriesClass(series, TLineSeries::StaticClass());
    chart_.OnProcessRecord = nullptr;
    // Takes over the new series, as the fixture gave up the old one, and frees it when the test
    // ends.
    const TComponentPtr<TChartSeries> kept(series);
    // Five records read once; a second refill during the change would make it ten.
    EXPECT_EQ(records.Seen, 5);
    EXPECT_EQ(PointRows(*series), (std::vector<TPointRow>{{"cz", 0, 10}, {"CZ", 1, 20}, {"cz", 2, 5}, {"sk", 3, 0, true}, {"sk", 4, 7}}));
    EXPECT_EQ(series->DataSource(), &direct_);
}
