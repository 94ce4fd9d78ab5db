// The month calendar: its grid as numbers, the dates of its cells over months starting on every
// weekday, what a paint draws, how clicks, buttons and the month menu change the date, its
// chart files and its picture on the real canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvCalendar.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

using seriestest::TTestChart;

// Turns a missing date into the word "none", so that a table can hold dates and their absence in
// one column of text.
std::string DateText(const std::optional<TDateTime>& date)
{
    return date ? FormatDateTime("yyyy-mm-dd", *date) : std::string("none");
}

// A calendar on a recording chart, showing the date, the week starting on Monday.
TCalendarSeries* AddCalendar(TCustomAxisPanel& chart, TDateTime date, int firstDay = 0)
{
    auto* calendar = seriestest::AddSeriesTo<TCalendarSeries>(chart);
    calendar->SetName("Calendar1");
    // Day 0 is Monday and day 6 is Sunday, as the weekday rows expected further down show.
    calendar->SetFirstDayOfWeek(firstDay);
    calendar->SetDate(date);
    return calendar;
}

// ---------------------------------------------------------------- grid

TEST(CalendarGrid, CellsForEachNumberOfRows)
{
    // 840 is divisible by 8, 7 and 6: every row is an exact share of the height.
    const TCalendarFrame frame{10, 710, 20, 860};
    // The frame is 700 wide and 840 high, so a column is 100 and one of eight rows 105. Cell (7,
    // 8) spans 610 to 710 and 755 to 860, and its rectangle is one pixel smaller on every side:
    // 611, 756, 709, 859.
    const struct {
        bool WeekDays, Months;
        // Six rows of days plus one for each header shown.
        int Rows;
        int C, R;
        TRect Cell;
    } cases[] = {
        {true, true, 8, 1, 1, {11, 21, 109, 124}},
        {true, true, 8, 7, 8, {611, 756, 709, 859}},
        {false, true, 7, 1, 1, {11, 21, 109, 139}},
        {false, true, 7, 3, 7, {211, 741, 309, 859}},
        {true, false, 7, 7, 2, {611, 141, 709, 259}},
        {false, false, 6, 1, 1, {11, 21, 109, 159}},
        {false, false, 6, 4, 6, {311, 721, 409, 859}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rows << " rows, cell " << c.C << "," << c.R);
        ASSERT_EQ(CalendarVisibleRows(c.WeekDays, c.Months), c.Rows);
        EXPECT_EQ(CalendarCellRect(frame, c.C, c.R, c.Rows), c.Cell);
    }
    // Fractional columns and rows are centres; halves go to the even pixel.
    EXPECT_EQ(CalendarColumnX(frame, 0.5), 60);
    // Row 2.5 of eight lies at 20 + 262.5 = 282.5, which goes to 282. In the next check 2.5 goes
    // to 2 in the same way; rounding halves up would give 3.
    EXPECT_EQ(CalendarRowY(frame, 2.5, 8), 282);
    EXPECT_EQ(CalendarColumnX({0, 7, 0, 0}, 2.5), 2);
}

// Each header takes an eighth of the height, even when fewer than eight rows show: a single header
// ends at 20 + 105 = 125, not at a seventh, 20 + 120 = 140. The eighth is rounded before it is
// multiplied, so two headers in a height of 100 end at 24 and not at 25.
TEST(CalendarGrid, DayAreaStartsBelowTheHeadersInEighths)
{
    const struct {
        TCalendarFrame Frame;
        int Headers;
        TRect Area;
    } cases[] = {
        {{10, 710, 20, 860}, 2, {10, 230, 710, 860}},
        {{10, 710, 20, 860}, 1, {10, 125, 710, 860}},
        {{10, 710, 20, 860}, 0, {10, 20, 710, 860}},
        // 100 / 8 = 12.5 rounds to the even 12.
        {{0, 70, 0, 100}, 2, {0, 24, 70, 100}},
    };
    for (const auto& c : cases) EXPECT_EQ(CalendarDayArea(c.Frame, c.Headers), c.Area) << c.Headers;
}

// ---------------------------------------------------------------- dates of cells

TEST(CalendarDates, FirstColumnOverMonthsStartingOnEachWeekday)
{
    // The first days of these 2026 months fall Monday .. Sunday.
    const struct {
        int Month;
        // Starting the week on Sunday moves each first day one column to the right, except that a
        // Sunday wraps from column 7 to column 1.
        int MondayFirst, SundayFirst;
    } cases[] = {{6, 1, 2}, {9, 2, 3}, {4, 3, 4}, {1, 4, 5}, {5, 5, 6}, {8, 6, 7}, {3, 7, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CalendarPlaceOf(2026, c.Month, 0, true, true).FirstColumn, c.MondayFirst) << c.Month;
        EXPECT_EQ(CalendarPlaceOf(2026, c.Month, 6, true, true).FirstColumn, c.SundayFirst) << c.Month;
    }
    // The days start in the row after the headers shown: row 3 with both, row 2 with one, row 1
    // with none.
    EXPECT_EQ(CalendarPlaceOf(2026, 3, 0, true, true).FirstRow, 3);
    EXPECT_EQ(CalendarPlaceOf(2026, 3, 0, false, true).FirstRow, 2);
    EXPECT_EQ(CalendarPlaceOf(2026, 3, 0, false, false).FirstRow, 1);
}

// The day number is 7 x (row - 3) + column - first column + 1 with both headers shown. For March
// 2026 with Monday first, the first column is 7: cell (2, 8) gives 35 + 2 - 7 + 1 = 31, cell (3,
// 8) gives 32, which is 1 April, and cell (1, 3) gives -5, which counts back from 28 February to
// the 23rd.
TEST(CalendarDates, CellDatesWithAndWithoutTrailingDays)
{
    const struct {
        int Year, Month, FirstDay, C, R;
        // The date expected while the days of the neighbouring months are shown.
        const char* Trailing;
        // The date expected while they are hidden: a day of the month itself stays, a neighbour's
        // becomes none.
        const char* Hidden;
    } cases[] = {
        // June 2026 starts on Monday: nothing of May before it.
        {2026, 6, 0, 1, 3, "2026-06-01", "2026-06-01"},
        {2026, 6, 0, 7, 3, "2026-06-07", "2026-06-07"},
        // With the week starting on Sunday, 31 May comes first.
        {2026, 6, 6, 1, 3, "2026-05-31", "none"},
        // March 2026 starts on Sunday: column 7 with Monday first.
        {2026, 3, 0, 7, 3, "2026-03-01", "2026-03-01"},
        {2026, 3, 0, 6, 3, "2026-02-28", "none"},
        {2026, 3, 0, 1, 3, "2026-02-23", "none"},
        {2026, 3, 0, 1, 4, "2026-03-02", "2026-03-02"},
        {2026, 3, 0, 2, 8, "2026-03-31", "2026-03-31"},
        {2026, 3, 0, 3, 8, "2026-04-01", "none"},
        {2026, 3, 0, 7, 8, "2026-04-05", "none"},
        // Across the years both ways.
        {2026, 1, 0, 1, 3, "2025-12-29", "none"},
        {2025, 12, 0, 4, 7, "2026-01-01", "none"},
        {2025, 12, 0, 3, 7, "2025-12-31", "2025-12-31"},
        // Header rows hold no dates.
        {2026, 3, 0, 1, 2, "none", "none"},
        {2026, 3, 0, 4, 1, "none", "none"},
        // The calendar's first and last months have no neighbours.
        {1, 1, 6, 1, 3, "none", "none"},
        {9999, 12, 0, 7, 8, "none", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Year << "-" << c.Month << " first day " << c.FirstDay << " cell "
                                        << c.C << "," << c.R);
        const TCalendarPlace place = CalendarPlaceOf(c.Year, c.Month, c.FirstDay, true, true);
        EXPECT_EQ(DateText(CalendarCellDate(place, c.Year, c.Month, c.C, c.R, true)), c.Trailing);
        EXPECT_EQ(DateText(CalendarCellDate(place, c.Year, c.Month, c.C, c.R, false)), c.Hidden);
    }
}

TEST(CalendarDates, DateAtCellCentresAndEdges)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    TCalendarSeries* calendar = AddCalendar(chart, EncodeDate(2026, 3, 11));
    // The frame is read after a paint, since the chart's layout decides how much room the calendar
    // gets.
    chart.Draw();
    const TCalendarFrame f = calendar->Frame();
    ASSERT_GT(f.Width(), 0);
    ASSERT_GT(f.Height(), 0);
    const TRect area = CalendarDayArea(f, 2);
    // Columns and rows count from 1 here, so the middle of cell c lies at c - 0.5 column widths.
    // The 8 holds while both headers are visible.
    auto centre = [&](int c, int r) { return TPoint{CalendarColumnX(f, c - 0.5), CalendarRowY(f, r - 0.5, 8)}; };
    const struct {
        const char* Where;
        TPoint P;
        // The whole calendar is a single point of the series, so a hit on the day area is point 0
        // whatever the day; DateAt tells the days apart.
        int PointAt;
        const char* Date;
    } cases[] = {
        {"first day", centre(7, 3), 0, "2026-03-01"},
        {"leading day", centre(1, 3), 0, "2026-02-23"},
        {"last day", centre(2, 8), 0, "2026-03-31"},
        {"weekday row", centre(3, 2), -1, "none"},
        {"month header", centre(4, 1), -1, "none"},
        {"top-left of the days", {area.Left, area.Top + 1}, 0, "2026-02-23"},
        {"just above the days", {area.Left, area.Top - 1}, -1, "none"},
        // The far edges belong to the last column and row.
        {"bottom-right corner", {f.Right, f.Bottom}, 0, "2026-04-05"},
        {"outside on the right", {f.Right + 1, f.Bottom}, -1, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Where);
        EXPECT_EQ(calendar->PointAtScreen(c.P.X, c.P.Y), c.PointAt);
        EXPECT_EQ(DateText(calendar->DateAt(c.P.X, c.P.Y)), c.Date);
    }
    // An inactive calendar answers neither question, though its frame from the last paint would
    // still contain the point.
    calendar->SetActive(false);
    EXPECT_EQ(calendar->PointAtScreen(centre(7, 3).X, centre(7, 3).Y), -1);
    EXPECT_EQ(DateText(calendar->DateAt(centre(7, 3).X, centre(7, 3).Y)), "none");
}

// Without the month header the weekday names move to row 1 and the days start in row 2. Column 7
// of that row is 1 March, a Sunday, and its centre must be found with sevenths of the height, not
// eighths.
TEST(CalendarDates, HidingMonthsMovesTheWeekdaysUpAndTakesSevenths)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    TCalendarSeries* calendar = AddCalendar(chart, EncodeDate(2026, 3, 11));
    calendar->Months()->SetVisible(false);
    calendar->Pen().SetVisible(false);
    chart.Draw();
    EXPECT_EQ(calendar->VisibleRows(), 7);
    EXPECT_EQ(calendar->Place().FirstRow, 2);
    const TCalendarFrame f = calendar->Frame();
    const std::vector<std::string> texts = chart.Recording().Texts("TextOut3D");
    ASSERT_FALSE(texts.empty());
    // The weekday row is row 1, one seventh high.
    const int top = CalendarRowY(f, 0.5, 7) - 13 / 2;
    // The weekday row is written first, so the first text is Monday's name in the middle of column
    // 1.
    EXPECT_EQ(texts.front(), "TextOut3D(" + std::to_string(CalendarColumnX(f, 0.5)) + "," + std::to_string(top) +
                                 ",0,\"Mon\",false)");
    EXPECT_EQ(DateText(calendar->DateAt(CalendarColumnX(f, 6.5), CalendarRowY(f, 1.5, 7))), "2026-03-01");
}

// ---------------------------------------------------------------- painting

class CalendarPaint : public testing::Test {
protected:
    // Starts every paint test from 11 March 2026, a Wednesday, with the week starting on Monday.
    // March 2026 begins on a Sunday, so its first row holds six days of February.
    CalendarPaint()
    {
        seriesexttest::StartSeriesExtModules();
        calendar = AddCalendar(chart, EncodeDate(2026, 3, 11));
    }
    // The texts the paint wrote, in order.
    std::vector<std::string> Texts()
    {
        // Paints by itself, so that a test can change a setting and ask again at once.
        chart.Draw();
        std::vector<std::string> texts;
        for (const TRecordedCall& call : chart.Recording().Calls)
            if (call.Name == "TextOut3D") {
                // The text is what stands between the first and the last quote of the recorded
                // arguments, so a quote inside the text would not cut it short.
                const std::size_t open = call.Args.find('"');
                texts.push_back(call.Args.substr(open + 1, call.Args.rfind('"') - open - 1));
            }
        return texts;
    }
    // The rectangles filled with a colour.
    std::vector<std::string> FilledWith(TColor color)
    {
        // Paints too. Calls with a clear brush are left out, because a transparent cell may carry
        // the colour without filling anything.
        chart.Draw();
        std::vector<std::string> rects;
        for (const TRecordedCall& call : chart.Recording().Calls)
            if (call.Name.rfind("Rectangle", 0) == 0 && call.BrushStyle != bsClear && call.BrushColor == color)
                rects.push_back(call.Text());
        return rects;
    }
    TTestChart chart;
    TCalendarSeries* calendar = nullptr;
};

TEST_F(CalendarPaint, WeekdayRowMonthHeaderAndDays)
{
    std::vector<std::string> texts = Texts();
    // Seven weekday names, then the month header, then 42 day cells. The cells start at index 8,
    // so 1 March, the seventh of them, is at index 14 and 31 March at index 44.
    ASSERT_EQ(texts.size(), 7u + 1 + 42);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 8),
              (std::vector<std::string>{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun", "March, 2026"}));
    // Six leading days of February, March, then April to the end of the last row.
    EXPECT_EQ(texts[8], "23");
    EXPECT_EQ(texts[14], "1");
    EXPECT_EQ(texts[44], "31");
    EXPECT_EQ(texts[45], "1");
    EXPECT_EQ(texts.back(), "5");

    calendar->WeekDays()->SetUpperCase(true);
    calendar->Months()->SetUpperCase(true);
    // The header's text comes from this date format; the short month name in capitals makes it MAR
    // 2026.
    calendar->Months()->SetFormat("mmm yyyy");
    calendar->SetFirstDayOfWeek(6);
    texts = Texts();
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 8),
              (std::vector<std::string>{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT", "MAR 2026"}));
    // With Sunday first, 1 March opens the first row.
    EXPECT_EQ(texts[8], "1");

    calendar->Trailing()->SetVisible(false);
    texts = Texts();
    // With the neighbouring months hidden their cells write no text at all, not an empty one, so
    // 31 texts remain after the headers.
    EXPECT_EQ(texts.size(), 7u + 1 + 31);
    EXPECT_EQ(texts.back(), "31");
}

// Each day takes exactly one kind of cell. Today wins over Sunday, and Sunday over the ordinary
// day; a kind that is hidden as Today passes the day on, while a hidden Sunday leaves its days
// blank.
TEST_F(CalendarPaint, CellKindPerDay)
{
    // The colours can be counted as fills just for opaque cells, and each kind gets a colour of
    // its own so that the counts do not mix.
    calendar->Days()->SetTransparent(false);
    calendar->Days()->SetColor(0x111111);
    calendar->Sunday()->SetColor(0x222222);
    calendar->Today()->SetColor(0x333333);
    calendar->Trailing()->SetVisible(false);
    // The Sundays of March 2026 are the 1st, 8th, 15th, 22nd and 29th, the selected day the 11th.
    EXPECT_EQ(FilledWith(0x222222).size(), 5u);
    EXPECT_EQ(FilledWith(0x333333).size(), 1u);
    // March has 31 days; without the five Sundays and the selected Wednesday, 25 are left.
    EXPECT_EQ(FilledWith(0x111111).size(), 25u);
    // The selected day on a Sunday takes the Today cell.
    calendar->SetDate(EncodeDate(2026, 3, 8));
    EXPECT_EQ(FilledWith(0x222222).size(), 4u);
    EXPECT_EQ(FilledWith(0x333333).size(), 1u);
    // Without Today the selected day is an ordinary Sunday.
    calendar->Today()->SetVisible(false);
    EXPECT_EQ(FilledWith(0x222222).size(), 5u);
    EXPECT_TRUE(FilledWith(0x333333).empty());
    // A hidden kind draws neither shape nor text.
    calendar->Sunday()->SetVisible(false);
    EXPECT_TRUE(FilledWith(0x222222).empty());
    const std::vector<std::string> texts = Texts();
    for (const char* sunday : {"1", "8", "15", "22", "29"})
        EXPECT_EQ(std::count(texts.begin(), texts.end(), sunday), 0) << sunday;
    // Eight header texts and the 26 days that are no Sundays. The selected 8th is missing as well,
    // since it counts as a Sunday while Today is hidden.
    EXPECT_EQ(texts.size(), 8u + 26);
}

// One cell object paints many days in turn, so its Bounds hold the day it drew last. That is why
// each case names the last cell of its kind.
TEST_F(CalendarPaint, CellShapeLosesItsShadowAndKeepsItsBounds)
{
    calendar->Trailing()->SetVisible(false);
    chart.Draw();
    const TCalendarFrame f = calendar->Frame();
    const struct {
        TCalendarCell* Cell;
        int Shadow;
        int C, R;  // the cell drawn last of that kind
    } cases[] = {
        {calendar->Days(), 3, 2, 8},    // 31 March
        {calendar->Sunday(), 0, 7, 7},  // 29 March
        {calendar->Today(), 0, 3, 5},   // 11 March
        {calendar->WeekDays(), 3, 7, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Cell->ClassName() + std::to_string(c.C) + "," + std::to_string(c.R));
        ASSERT_EQ(c.Cell->GetShadow()->HorizSize(), c.Shadow);
        TRect expected = CalendarCellRect(f, c.C, c.R, 8);
        // The far edges go out by one pixel and in by the shadow. Without a shadow a cell ends one
        // pixel past its grid rectangle; with a shadow of 3 it ends two pixels before it.
        expected.Right += 1 - c.Shadow;
        expected.Bottom += 1 - c.Shadow;
        EXPECT_EQ(c.Cell->Bounds, expected);
    }
    // The header spans all seven columns and is not inset like a cell, but its far edges lose the
    // same 1 - 3 = -2 pixels.
    const TRect header{f.Left, f.Top - 1, f.Right - 2, CalendarRowY(f, 1, 8) - 1 - 2};
    EXPECT_EQ(calendar->Months()->Bounds, header);
}

TEST_F(CalendarPaint, GridLinesWithTheSeriesPen)
{
    // The pen colour serves as a marker: it separates the grid's lines from other lines in the
    // recording.
    calendar->Pen().SetColor(0x0000FF);
    chart.Draw();
    const TCalendarFrame f = calendar->Frame();
    std::vector<std::string> lines;
    for (const TRecordedCall& call : chart.Recording().Calls)
        if (call.PenColor == 0x0000FF && call.PenVisible && call.Name.find("Line") != std::string::npos)
            lines.push_back(call.Text());
    // Eight verticals over the day rows and seven horizontals from the top of the days down.
    ASSERT_FALSE(lines.empty());
    // Seven columns need eight verticals and six rows of days need seven horizontals.
    EXPECT_EQ(lines.size(), 8u + 7u) << testing::PrintToString(lines);
    calendar->Pen().SetVisible(false);
    chart.Draw();
    for (const TRecordedCall& call : chart.Recording().Calls)
        EXPECT_FALSE(call.PenColor == 0x0000FF && call.PenVisible && call.Name.find("Line") != std::string::npos);
    (void)f;
}

// The handler gets the cell's column, row and text before the text is written and may clear the
// flag. That drops just the text: the 12th disappears from the texts, but all 25 ordinary days
// still have their filled shape.
TEST_F(CalendarPaint, DrawCellHandlerSuppressesTextButNotShape)
{
    calendar->Trailing()->SetVisible(false);
    calendar->Days()->SetTransparent(false);
    calendar->Days()->SetColor(0x111111);
    struct THandler {
        std::vector<std::string> Seen;
        void DrawCell(TCalendarSeries*, int column, int row, const std::string& text, bool& drawText)
        {
            Seen.push_back(std::to_string(column) + "," + std::to_string(row) + ":" + text);
            if (text == "12") drawText = false;
        }
    };
    auto* handler = new THandler;
    // The event refers to the handler through a bare pointer, so the object has to live through
    // every paint below. This holder frees it at the end of the test.
    const std::unique_ptr<THandler> owned(handler);
    calendar->OnDrawCell = TCalendarDrawCellEvent(handler, &THandler::DrawCell);
    const std::vector<std::string> texts = Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "12"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "13"), 1);
    // 12 March 2026 is a Thursday in the fifth row.
    EXPECT_NE(std::find(handler->Seen.begin(), handler->Seen.end(), "4,5:12"), handler->Seen.end());
    EXPECT_EQ(FilledWith(0x111111).size(), 25u);
}

// ---------------------------------------------------------------- date changes

class CalendarDateChanges : public testing::Test {
protected:
    // Makes no calendar, since the tests need different start dates, and one needs a series that
    // has no chart yet.
    CalendarDateChanges() { seriesexttest::StartSeriesExtModules(); }
    TTestChart chart;
};

TEST_F(CalendarDateChanges, ChangeHandlerMayAlterOrVetoTheDate)
{
    TCalendarSeries* calendar = AddCalendar(chart, EncodeDate(2026, 3, 11));
    struct THandler {
        TDateTime Veto = 0;
        int Calls = 0;
        // The new date comes by reference, and what the handler leaves in it is what the calendar
        // takes. The sender still reports the old date at this time, so writing that back refuses
        // the change.
        void Change(TCalendarSeries* sender, TDateTime& value)
        {
            ++Calls;
            if (value == Veto) value = sender->Date();
        }
    };
    auto handler = std::make_unique<THandler>();
    handler->Veto = EncodeDate(2026, 3, 13);
    // Attached after the calendar got its first date, so that setting does not count as a call.
    calendar->OnChange = TCalendarChangeEvent(handler.get(), &THandler::Change);
    calendar->SetDate(EncodeDate(2026, 3, 13));
    EXPECT_EQ(DateText(calendar->Date()), "2026-03-11");
    calendar->SetDate(EncodeDate(2026, 3, 12));
    EXPECT_EQ(DateText(calendar->Date()), "2026-03-12");
    // The same date again asks nobody.
    calendar->SetDate(EncodeDate(2026, 3, 12));
    // One call for the refused 13th and one for the 12th.
    EXPECT_EQ(handler->Calls, 2);
    // The handler goes away at the end of this test, before the fixture's chart, so the event must
    // not keep pointing to it.
    calendar->OnChange = {};
}

// A step keeps the day of the month unless the new month is too short; then it takes that month's
// last day, 28 or 29 February from the 31st. Year ends are crossed both ways, but a step out of
// the years 1 to 9999 leaves the date as it is.
TEST_F(CalendarDateChanges, MonthStepsClipTheDay)
{
    TCalendarSeries* calendar = AddCalendar(chart, 0);
    const struct {
        TDateTime From;
        bool Next;
        const char* To;
    } cases[] = {
        {EncodeDate(2026, 1, 31), true, "2026-02-28"},
        {EncodeDate(2024, 1, 31), true, "2024-02-29"},
        {EncodeDate(2026, 3, 31), false, "2026-02-28"},
        {EncodeDate(2025, 12, 15), true, "2026-01-15"},
        {EncodeDate(2026, 1, 15), false, "2025-12-15"},
        // The calendar's ends stay where they are.
        {EncodeDate(9999, 12, 5), true, "9999-12-05"},
        {EncodeDate(1, 1, 5), false, "0001-01-05"},
    };
    for (const auto& c : cases) {
        calendar->SetDate(c.From);
        if (c.Next)
            calendar->NextMonth();
        else
            calendar->PreviousMonth();
        EXPECT_EQ(DateText(calendar->Date()), c.To) << DateText(c.From);
    }
}

TEST_F(CalendarDateChanges, ClicksPickDaysAndTheHeaderOpensTheMonthMenu)
{
    TCalendarSeries* calendar = AddCalendar(chart, EncodeDate(2026, 1, 31));
    chart.Draw();
    const TCalendarFrame f = calendar->Frame();
    auto centre = [&](int c, int r) { return TPoint{CalendarColumnX(f, c - 0.5), CalendarRowY(f, r - 0.5, 8)}; };
    // The scripted services stand in for the real menu: answers are pushed before the click that
    // needs them, and each menu opened is logged. The scope object below installs them for the
    // rest of this test.
    TScriptedUiServices ui;
    const TScopedUiServices installed(ui);
    // January 2026 starts on Thursday; cell (5, 4) is 9 January.
    chart.MouseDown(mbRight, {}, centre(5, 4).X, centre(5, 4).Y);
    // The right button picks nothing.
    EXPECT_EQ(DateText(calendar->Date()), "2026-01-31");
    chart.MouseDown(mbLeft, {}, centre(5, 4).X, centre(5, 4).Y);
    chart.MouseUp(mbLeft, {}, centre(5, 4).X, centre(5, 4).Y);
    EXPECT_EQ(DateText(calendar->Date()), "2026-01-09");
    calendar->SetDate(EncodeDate(2026, 1, 31));
    // An empty leading cell changes nothing while trailing days are hidden, else picks December.
    calendar->Trailing()->SetVisible(false);
    // Painted again after the change, so the click meets the calendar as it now looks.
    chart.Draw();
    chart.MouseDown(mbLeft, {}, centre(1, 3).X, centre(1, 3).Y);
    chart.MouseUp(mbLeft, {}, centre(1, 3).X, centre(1, 3).Y);
    EXPECT_EQ(DateText(calendar->Date()), "2026-01-31");
    calendar->Trailing()->SetVisible(true);
    chart.Draw();
    calendar->ClickAt(centre(1, 3).X, centre(1, 3).Y);
    // January 2026 starts in column 4, so cell (1, 3) is three days before the 1st: 29 December.
    EXPECT_EQ(DateText(calendar->Date()), "2025-12-29");

    // The header offers the locale's months at the click; February on 31 January gives its last day.
    calendar->SetDate(EncodeDate(2026, 1, 31));
    chart.Draw();
    // The answer counts from 0, so 1 is February.
    ui.Push(TUiAnswer::PickMenuItem(1));
    // The header spans the whole width of row 1, so any column would do.
    const TPoint header = centre(2, 1);
    chart.MouseDown(mbLeft, {}, header.X, header.Y);
    chart.MouseUp(mbLeft, {}, header.X, header.Y);
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log()[0].Kind, TUiCallKind::Menu);
    // Eleven separators make twelve months.
    EXPECT_EQ(std::count(ui.Log()[0].Text.begin(), ui.Log()[0].Text.end(), ';'), 11);
    EXPECT_EQ(ui.Log()[0].X, header.X);
    EXPECT_EQ(ui.Log()[0].Y, header.Y);
    EXPECT_EQ(DateText(calendar->Date()), "2026-02-28");
    // A menu closed without a choice keeps the date.
    ui.Push(TUiAnswer::Cancel(TUiCallKind::Menu));
    calendar->ClickAt(header.X, header.Y);
    EXPECT_EQ(DateText(calendar->Date()), "2026-02-28");
    // A hidden header opens nothing; the point is no day either.
    calendar->Months()->SetVisible(false);
    chart.Draw();
    calendar->ClickAt(1, f.Top);
    // Nothing is left in the script and the log still holds the two menus from before, so this
    // click opened none.
    EXPECT_EQ(ui.Pending(), 0);
    EXPECT_EQ(ui.Log().size(), 2u);
}

TEST_F(CalendarDateChanges, ButtonsChangeTheMonthWhileShown)
{
    TCalendarSeries* calendar = AddCalendar(chart, EncodeDate(2026, 1, 31));
    calendar->Months()->SetVisible(false);
    chart.Draw();
    const TRect previous = calendar->ButtonRect(TCalendarButton::Previous);
    const TRect next = calendar->ButtonRect(TCalendarButton::Next);
    // The buttons sit at a fixed place in the chart's corner, 22 pixels square and 2 apart,
    // whatever the calendar's frame.
    EXPECT_EQ(previous, (TRect{6, 6, 28, 28}));
    EXPECT_EQ(next, (TRect{30, 6, 52, 28}));
    // A full click: the pointer moves onto the button, presses and releases at the same place.
    auto click = [&](const TRect& r) {
        chart.MouseMove({}, r.Left + 5, r.Top + 5);
        chart.MouseDown(mbLeft, {}, r.Left + 5, r.Top + 5);
        chart.MouseUp(mbLeft, {}, r.Left + 5, r.Top + 5);
    };
    click(next);
    EXPECT_EQ(DateText(calendar->Date()), "2026-02-28");
    click(previous);
    // The step forward clipped the 31st to the 28th, and the step back does not bring the 31st
    // back: the calendar remembers the date, not the day once chosen.
    EXPECT_EQ(DateText(calendar->Date()), "2026-01-28");
    // A press that leaves the button before the release does nothing.
    chart.MouseDown(mbLeft, {}, next.Left + 5, next.Top + 5);
    EXPECT_EQ(calendar->PressedButton(), TCalendarButton::Next);
    // The button acts on the release, not on the press, and that release has to be over it.
    // Releasing elsewhere still clears the pressed state.
    chart.MouseUp(mbLeft, {}, next.Right + 40, next.Top + 5);
    EXPECT_EQ(calendar->PressedButton(), TCalendarButton::None);
    EXPECT_EQ(DateText(calendar->Date()), "2026-01-28");

    const struct {
        bool Active, PreviousVisible, NextVisible;
        bool PreviousShown, NextShown;
    } cases[] = {
        {true, true, true, true, true},
        {true, false, true, false, true},
        {true, true, false, true, false},
        {false, true, true, false, false},
    };
    for (const auto& c : cases) {
        // Active is set first, so that the two flags of the case have the last word on what is
        // visible.
        calendar->SetActive(c.Active);
        calendar->SetPreviousButtonVisible(c.PreviousVisible);
        calendar->SetNextButtonVisible(c.NextVisible);
        // A button shows when its own flag is set and the series is active. The last case has both
        // flags set and still shows none.
        EXPECT_EQ(calendar->ButtonShown(TCalendarButton::Previous), c.PreviousShown);
        EXPECT_EQ(calendar->ButtonShown(TCalendarButton::Next), c.NextShown);
        chart.Draw();
        const std::vector<std::string> texts = chart.Recording().Texts("TextOut");
        // The quotes belong to the search: they match a text that is exactly the button's sign,
        // not one that merely contains it.
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("\"<\"") != std::string::npos; }),
                  c.PreviousShown ? 1 : 0);
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("\">\"") != std::string::npos; }),
                  c.NextShown ? 1 : 0);
    }
    // The series is still inactive from the last case, so the place where the button was must not
    // react.
    click(next);
    EXPECT_EQ(DateText(calendar->Date()), "2026-01-28") << "a hidden button took a click";
    // Making the series active again shows both buttons.
    calendar->SetActive(true);
    EXPECT_TRUE(calendar->PreviousButtonVisible());
    EXPECT_TRUE(calendar->NextButtonVisible());
}

TEST_F(CalendarDateChanges, HoverAndPressedLooks)
{
    TCalendarSeries* calendar = AddCalendar(chart, EncodeDate(2026, 1, 31));
    const TRect next = calendar->ButtonRect(TCalendarButton::Next);
    // Finds the faces by the two button rectangles, which are fixed, and paints first so that the
    // current mouse state counts.
    auto faces = [&] {
        chart.Draw();
        std::vector<std::string> found;
        for (const TRecordedCall& call : chart.Recording().Calls)
            if (call.Name == "FillRect" && (call.Args == "6,6,28,28" || call.Args == "30,6,52,28"))
                found.push_back(call.Args);
        return found;
    };
    EXPECT_TRUE(faces().empty()) << "a flat button shows no face";
    chart.MouseMove({}, next.Left + 3, next.Top + 3);
    EXPECT_EQ(calendar->HoverButton(), TCalendarButton::Next);
    EXPECT_EQ(faces(), std::vector<std::string>{"30,6,52,28"});
    chart.MouseDown(mbLeft, {}, next.Left + 3, next.Top + 3);
    // Pressing changes how the face looks but adds no second one.
    EXPECT_EQ(faces().size(), 1u);
    // Moving away drops the hover while the mouse button is still down; after the release the
    // button is flat again.
    chart.MouseMove({}, 200, 200);
    EXPECT_EQ(calendar->HoverButton(), TCalendarButton::None);
    chart.MouseUp(mbLeft, {}, 200, 200);
    EXPECT_TRUE(faces().empty());
}

// The default colours wait for a chart: joining one replaces clDefault with palette entry 3 for
// Today and entry 0 for Sunday. A colour set by hand survives the move to another chart. The
// series listens to one chart at a time, so the move and the freeing must each take it off the old
// list.
TEST_F(CalendarDateChanges, ParentChartGivesPaletteColoursAndListens)
{
    // Built by hand and not by AddCalendar, to see the colours before the series has a parent
    // chart.
    auto* calendar = new TCalendarSeries(&chart);
    EXPECT_EQ(calendar->Today()->Color(), clDefault);
    EXPECT_EQ(calendar->Sunday()->Color(), clDefault);
    calendar->SetParentChart(&chart);
    EXPECT_EQ(calendar->Today()->Color(), chart.ColorFromPalette(3));
    EXPECT_EQ(calendar->Sunday()->Color(), chart.ColorFromPalette(0));
    EXPECT_EQ(calendar->Days()->Parent(), &chart);
    EXPECT_EQ(chart.Listeners().Count(), 1);
    // Colours of their own stay; the series leaves the old chart's listeners.
    TTestChart other;
    calendar->Today()->SetColor(0x123456);
    calendar->SetParentChart(&other);
    EXPECT_EQ(calendar->Today()->Color(), 0x123456);
    EXPECT_EQ(chart.Listeners().Count(), 0);
    EXPECT_EQ(other.Listeners().Count(), 1);
    FreeComponent(calendar);
    EXPECT_EQ(other.Listeners().Count(), 0);
}

TEST_F(CalendarDateChanges, GalleryLookAndEntry)
{
    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TCalendarSeries::StaticClass(), 0);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(*type->Description, "Calendar");
    EXPECT_EQ(*type->GalleryPage, "Other");
    EXPECT_EQ(type->NumGallerySeries, 1);
    TCalendarSeries* calendar = AddCalendar(chart, EncodeDate(2026, 3, 11));
    EXPECT_FALSE(calendar->ShowInLegend());
    EXPECT_EQ(calendar->PointCount(), 1);
    // The one point is a null point: it makes the series count as filled without carrying a value.
    EXPECT_TRUE(calendar->IsNullPoint(0));
    EXPECT_EQ(calendar->GetEditorClassName(), "TCalendarSeriesEditor");
    // The gallery shows the calendar very small, so it drops the header, the buttons, the
    // neighbouring months and the grid, and shrinks the fonts.
    calendar->SetGalleryLook();
    EXPECT_FALSE(calendar->Pen().Visible());
    for (TCalendarCell* cell : {calendar->Days(), calendar->Sunday(), calendar->Today()})
        EXPECT_EQ(cell->Font()->Size(), 6);
    EXPECT_EQ(calendar->WeekDays()->Font()->Size(), 5);
    EXPECT_EQ(calendar->WeekDays()->GetShadow()->HorizSize(), 0);
    EXPECT_FALSE(calendar->Months()->Visible());
    EXPECT_FALSE(calendar->Trailing()->Visible());
    EXPECT_FALSE(calendar->PreviousButtonVisible());
    EXPECT_FALSE(calendar->NextButtonVisible());
}

TEST_F(CalendarDateChanges, DatesThatNameNoDayShowAndPickNothing)
{
    TCalendarSeries* calendar = AddCalendar(chart, EncodeDate(2026, 3, 11));
    // None of these values can be turned into a year, month and day. The calendar must accept
    // them, write no text and find no date under the mouse.
    for (const double date : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300,
                              std::numeric_limits<double>::infinity()}) {
        calendar->SetDate(date);
        chart.Draw();
        EXPECT_TRUE(chart.Recording().Texts("TextOut3D").empty()) << date;
        EXPECT_EQ(DateText(calendar->DateAt(200, 250)), "none");
        // Nothing is compared for these three calls; they have to return normally although there
        // is no month to step from.
        calendar->NextMonth();
        calendar->PreviousMonth();
        calendar->ChooseMonth(3);
    }
    // A negative date with a fraction still names a day, so being below zero alone must not blank
    // the calendar.
    calendar->SetDate(-1000.5);
    chart.Draw();
    EXPECT_FALSE(chart.Recording().Texts("TextOut3D").empty());
}

// ---------------------------------------------------------------- files

void BuildCalendarChart(TChart& chart, bool buttons)
{
    // Builds the chart that the file tests and the picture share. The stored seeds and the
    // reference picture depend on every setting here, so a change means renewing both.
    chart.SetName("Chart1");
    chart.SetBounds(0, 0, 400, 300);
    auto* calendar = new TCalendarSeries(&chart);
    calendar->SetName("Calendar1");
    // The parent comes before the colours: joining the chart fills in palette colours where a cell
    // has the default, and the colours set below then stand.
    calendar->SetParentChart(&chart);
    calendar->SetFirstDayOfWeek(0);
    calendar->SetDate(EncodeDate(2026, 3, 11));
    calendar->Days()->SetTransparent(false);
    calendar->Days()->SetColor(0xEEFFEE);
    calendar->Days()->Font()->SetSize(11);
    calendar->Today()->SetColor(0x2020C0);
    calendar->WeekDays()->SetUpperCase(true);
    calendar->Months()->SetFormat("mmmm yyyy");
    calendar->Trailing()->SetVisible(false);
    calendar->Sunday()->GetGradient()->SetVisible(true);
    calendar->Pen().SetColor(0x808080);
    // The flag lets a test choose between a chart whose buttons can be clicked and one that must
    // keep them hidden through a file.
    calendar->SetPreviousButtonVisible(buttons);
    calendar->SetNextButtonVisible(buttons);
}

TEST(CalendarFiles, SaveLoadSaveGivesTheSameBytes)
{
    seriesexttest::StartSeriesExtModules();
    // Once as a binary file and once as text.
    for (const bool text : {false, true}) {
        TChart chart;
        BuildCalendarChart(chart, false);
        const std::string first = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream in(first);
        LoadChartFromStream(loaded, in);
        ASSERT_EQ(loaded.CountSeries(), 1);
        // The loaded chart is saved again and compared byte by byte, so a value lost or altered
        // while loading shows up here.
        EXPECT_EQ(toolstest::Saved(loaded, text), first) << (text ? "text" : "binary");
        auto* calendar = dynamic_cast<TCalendarSeries*>(loaded.GetSeries(0));
        ASSERT_NE(calendar, nullptr);
        // Equal bytes would also result if a property were written by neither save, so the values
        // themselves are checked against the chart built above.
        EXPECT_EQ(DateText(calendar->Date()), "2026-03-11");
        EXPECT_FALSE(calendar->NextButtonVisible());
        EXPECT_FALSE(calendar->PreviousButtonVisible());
        EXPECT_TRUE(calendar->WeekDays()->UpperCase());
        EXPECT_EQ(calendar->Months()->Format(), "mmmm yyyy");
        EXPECT_FALSE(calendar->Trailing()->Visible());
        EXPECT_EQ(calendar->Days()->Color(), 0xEEFFEE);
        EXPECT_EQ(calendar->Today()->Color(), 0x2020C0);
        // The loaded calendar must have joined its chart's listeners, and once only; without that
        // it would miss the mouse events its buttons need.
        EXPECT_EQ(loaded.Listeners().Count(), 1);
    }
}

TEST(CalendarFiles, LoadedCalendarAnswersItsButtons)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    BuildCalendarChart(chart, true);
    // The chart is built as a plain one and loaded into a test chart, whose mouse calls the test
    // can make directly.
    TTestChart loaded;
    TMemoryStream in(toolstest::Saved(chart));
    LoadChartFromStream(loaded, in);
    // The recording canvas is put in after the load, so that the paint below goes to it.
    loaded.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    auto* calendar = dynamic_cast<TCalendarSeries*>(loaded.GetSeries(0));
    ASSERT_NE(calendar, nullptr);
    loaded.Draw();
    const TRect next = calendar->ButtonRect(TCalendarButton::Next);
    loaded.MouseDown(mbLeft, {}, next.Left + 4, next.Top + 4);
    loaded.MouseUp(mbLeft, {}, next.Left + 4, next.Top + 4);
    // One month after the saved 11 March, so the button works without any setup beyond loading the
    // file.
    EXPECT_EQ(DateText(calendar->Date()), "2026-04-11");
}

// The seeds of the calendar's fuzz target: the chart above with hostile dates, hidden headers and
// no room at all.
TEST(CalendarFiles, FuzzSeedsAreTheChartsOfThisTest)
{
    seriesexttest::StartSeriesExtModules();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto calendarOf = [](TChart& c) { return static_cast<TCalendarSeries*>(c.GetSeries(0)); };
    const struct {
        const char* Name;
        // Changes the finished chart in one respect; the first variant leaves it as built.
        std::function<void(TChart&)> Change;
    } variants[] = {
        {"calendar", [](TChart&) {}},
        {"date-nan", [&](TChart& c) { calendarOf(c)->SetDate(nan); }},
        {"date-huge", [&](TChart& c) { calendarOf(c)->SetDate(1e300); }},
        {"date-negative", [&](TChart& c) { calendarOf(c)->SetDate(-693000.25); }},
        {"headers-hidden",
         [&](TChart& c) {
             calendarOf(c)->Months()->SetVisible(false);
             calendarOf(c)->WeekDays()->SetVisible(false);
             // The shared chart hides the neighbouring months, so this variant turns them on to
             // fill all 42 cells without headers.
             calendarOf(c)->Trailing()->SetVisible(true);
         }},
        {"chart-empty", [](TChart& c) { c.SetBounds(0, 0, 0, 0); }},
    };
    const std::string folder = std::string(QB_TEST_DATA) + "/fuzz/fuzz_CalendarSeries/";
    for (const auto& v : variants) {
        // Each variant starts from a new chart, so that no change carries over to the next.
        TChart chart;
        BuildCalendarChart(chart, true);
        v.Change(chart);
        const std::string binary = toolstest::Saved(chart);
        // With this environment variable set, the seed is written before it is compared, so the
        // comparison passes and the file is renewed. Without it, a difference means that the chart
        // or the file format has changed.
        if (std::getenv("QB_UPDATE_SEEDS")) qbtest::WriteFileBytes(folder + v.Name + ".bin", binary);
        EXPECT_EQ(qbtest::ReadFileBytes(folder + v.Name + ".bin"), binary) << v.Name;
    }
    // The text format gets a seed as well, for the unchanged chart.
    TChart chart;
    BuildCalendarChart(chart, true);
    const std::string text = toolstest::Saved(chart, true);
    if (std::getenv("QB_UPDATE_SEEDS")) qbtest::WriteFileBytes(folder + "calendar.txt", text);
    EXPECT_EQ(qbtest::ReadFileBytes(folder + "calendar.txt"), text);
}

// ---------------------------------------------------------------- picture

TEST(CalendarPicture, MarchOnTheRealCanvas)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    specialtest::PreparePictureChart(chart, 360, 300, false);
    BuildCalendarChart(chart, true);
    // Building the calendar set the chart to 400 x 300, so the picture's size has to be set again
    // afterwards.
    chart.SetBounds(0, 0, 360, 300);
    specialtest::ExpectChartPicture(chart, "calendar-march");
}

}  // namespace
