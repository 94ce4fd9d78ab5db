/*
 * Checks date and time values held as a day count with the time of day as the fraction, where day
 * 0 is 1899-12-30. The tests start with encoding and decoding, go on to month arithmetic and the
 * clock, and then cover formatting and parsing of text. Most are table driven: a row holds an
 * input and the expected result, and the failing row is streamed into the message. Formatting and
 * parsing depend on a settings object, so those tests mostly build their own from
 * TFormatSettings::Invariant() and pass it on, which keeps the expected texts fixed.
 */
#include "platform/core/DateTime.h"

#include "platform/core/SysUtils.h"
#include "ConvertErrorCheck.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct DateCase {
    int year, month, day;
    double serial;
    int dayOfWeek;  // 1 = Sunday
};

TEST(EncodeDate, KnownDaysAndBack) {
    // The rows sit on the edges: both sides of day 0, the leap days, and the first and last
    // supported dates. 1900 has no February 29, so 1900-03-01 is 2 + 31 + 28 = 61.
    const DateCase cases[] = {
        {1899, 12, 30, 0, 7},      {1899, 12, 31, 1, 1},     {1900, 1, 1, 2, 2},        {1899, 12, 29, -1, 6},
        {1900, 3, 1, 61, 5},       {1970, 1, 1, 25569, 5},   {2000, 2, 29, 36585, 3},   {2000, 3, 1, 36586, 4},
        {2024, 2, 29, 45351, 5},   {1, 1, 1, -693593, 2},    {9999, 12, 31, 2958465, 6}, {1600, 2, 29, -109512, 3},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.serial) << c.year << "-" << c.month << "-" << c.day;
        int year = 0, month = 0, day = 0;
        DecodeDate(c.serial, year, month, day);
        // Packing the parts into one number, such as 20240229, checks all three with one
        // comparison.
        EXPECT_EQ(year * 10000 + month * 100 + day, c.year * 10000 + c.month * 100 + c.day) << c.serial;
        // before day 0 the time still counts forward from the start of the day
        EXPECT_EQ(DayOfWeek(c.serial + (c.serial < 0 ? -0.75 : 0.75)), c.dayOfWeek) << c.serial;
    }
}

TEST(EncodeDate, InvalidPartsRaise) {
    const int cases[][3] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {2024, 4, 31},
                            {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {-5, 1, 1}};
    for (const auto& c : cases) {
        // 123 is a marker: a failed TryEncodeDate must return false and leave the caller's value
        // as it was.
        TDateTime value = 123;
        EXPECT_FALSE(TryEncodeDate(c[0], c[1], c[2], value));
        EXPECT_EQ(value, 123);
        ExpectConvertError([&] { EncodeDate(c[0], c[1], c[2]); }, "Invalid argument to date encode");
    }
    // Each time part is tried one past its limit. Hour 24 is refused, so the end of a day can only
    // be written as hour 0 of the next.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 60, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    EXPECT_THROW(EncodeTime(-1, 0, 0, 0), EConvertError);
}

TEST(LeapYears, RulesAndMonthLengths) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
    EXPECT_THROW(DaysInMonth(2023, 13), EConvertError);
}

struct TimeCase {
    double value;
    int year, month, day, hour, minute, second, msec;
};

TEST(DecodeDateTime, TimeIsTheFractionEvenBeforeDayZero) {
    // The whole part picks the day and the size of the fraction gives the time, so -1.25 is day -1
    // at 06:00, and 0.25 and -0.25 are the same moment. The last row lies about 1.000002 seconds
    // before midnight; rounding to the nearest millisecond gives 23:59:59.000, where cutting off
    // would give 23:59:58.999.
    const TimeCase cases[] = {
        {0.5, 1899, 12, 30, 12, 0, 0, 0},
        {0.25, 1899, 12, 30, 6, 0, 0, 0},
        {-0.25, 1899, 12, 30, 6, 0, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},
        {-2.75, 1899, 12, 28, 18, 0, 0, 0},
        {2.5 + 1.0 / 86400 + 0.123 / 86400, 1900, 1, 1, 12, 0, 1, 123},
        {45351.999999999, 2024, 3, 1, 0, 0, 0, 0},  // rounds to the next midnight
        {45351.9999884259, 2024, 2, 29, 23, 59, 59, 0},
    };
    for (const TimeCase& c : cases) {
        int y, mo, d, h, mi, s, ms;
        DecodeDateTime(c.value, y, mo, d, h, mi, s, ms);
        EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s, ms}),
                  std::vector<int>({c.year, c.month, c.day, c.hour, c.minute, c.second, c.msec}))
            << c.value;
    }
}

TEST(EncodeDateTime, RoundTripsWithDecode) {
    const int cases[][7] = {{1899, 12, 30, 0, 0, 0, 0},    {1899, 12, 29, 6, 0, 0, 0},     {1850, 7, 14, 23, 59, 59, 999},
                            {2024, 2, 29, 13, 45, 30, 250}, {1, 1, 1, 0, 0, 0, 1},          {9999, 12, 31, 23, 59, 59, 999}};
    for (const auto& c : cases) {
        TDateTime value = EncodeDateTime(c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
        int y, mo, d, h, mi, s, ms;
        DecodeDateTime(value, y, mo, d, h, mi, s, ms);
        EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s, ms}), std::vector<int>(c, c + 7));
    }
    // Before day 0 the time is subtracted from the day number: -1 - 0.25. Adding it would give
    // -0.75, which reads back as 18:00 on 1899-12-30.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    EXPECT_EQ(EncodeDateTime(1900, 1, 1, 18, 0, 0, 0), 2.75);
}

TEST(DecodeDateTime, ValuesOutsideTheCalendarRaise) {
    // 2958466 is the day after 9999-12-31, and -693594.5 falls on the day before 0001-01-01, which
    // is -693593. NaN compares false with everything, so a range check has to be written in a way
    // that still refuses it.
    for (double value : {std::nan(""), 1e20, -1e20, 2958466.0, -693594.5, HUGE_VAL}) {
        int y, m, d;
        EXPECT_THROW(DecodeDate(value, y, m, d), EConvertError) << value;
        EXPECT_THROW(FormatDateTime("yyyy", value), EConvertError) << value;
    }
}

TEST(IncMonth, ClampsTheDayAndKeepsTheTime) {
    const struct {
        int year, month, day, months;
        int toYear, toMonth, toDay;
    } cases[] = {
        {2023, 1, 31, 1, 2023, 2, 28},  {2024, 1, 31, 1, 2024, 2, 29},  {2024, 3, 31, -1, 2024, 2, 29},
        {2024, 12, 15, 1, 2025, 1, 15}, {2024, 1, 15, -13, 2022, 12, 15}, {2024, 5, 31, 12, 2025, 5, 31},
        {1899, 12, 30, -1, 1899, 11, 30}, {2024, 8, 31, 0, 2024, 8, 31},
    };
    for (const auto& c : cases) {
        // 7:30 is 0.3125 of a day, which a double holds exactly, so the results can be compared
        // for equality. The row that moves from 1899-12-30 to 1899-11-30 crosses day 0: the result
        // must be -30.3125, while simply adding -30 days would give -29.6875, or 16:30 on December
        // 1.
        TDateTime from = EncodeDateTime(c.year, c.month, c.day, 7, 30, 0, 0);
        TDateTime to = IncMonth(from, c.months);
        EXPECT_EQ(to, EncodeDateTime(c.toYear, c.toMonth, c.toDay, 7, 30, 0, 0))
            << c.year << "-" << c.month << "-" << c.day << " + " << c.months;
    }
    // Without a second argument IncMonth moves one month ahead.
    EXPECT_EQ(IncMonth(EncodeDate(2023, 1, 31)), EncodeDate(2023, 2, 28));
    // Only the day is clamped; a step that leaves years 1 to 9999 raises.
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
    EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), -1), EConvertError);
}

TEST(DateOfTimeOf, SplitTheValue) {
    TDateTime value = EncodeDateTime(2024, 2, 29, 18, 0, 0, 0);
    EXPECT_EQ(DateOf(value), EncodeDate(2024, 2, 29));
    EXPECT_EQ(TimeOf(value), 0.75);
    // The date part is cut toward zero, not floored to -2, and the time part comes back positive.
    EXPECT_EQ(DateOf(-1.25), -1);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
}

TEST(Now, IsTodayAndTime) {
    // The two Now() calls bracket Date() and Time(), so the checks must hold even if midnight
    // passes in between. For that reason today is only compared as a range, and time is checked
    // against 0 and 1 but not against before or after.
    TDateTime before = Now();
    TDateTime today = Date();
    TDateTime time = Time();
    TDateTime after = Now();
    EXPECT_LE(before, after);
    EXPECT_GT(before, EncodeDate(2020, 1, 1));
    EXPECT_EQ(today, std::floor(today));
    EXPECT_GE(time, 0);
    EXPECT_LT(time, 1);
    EXPECT_LE(today, after);
    EXPECT_GE(today + 1, before);
}

struct FormatCase {
    const char* format;
    const char* text;
};

// Thursday 2024-02-29 13:05:09.045
class FormatDateTimeTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatDateTimeTest, Pattern) {
    // The single-digit minute and second and the 45 milliseconds show the padding: n gives 5 and
    // nn gives 05, z gives 45 and zzz gives 045.
    const TDateTime value = EncodeDateTime(2024, 2, 29, 13, 5, 9, 45);
    EXPECT_EQ(FormatDateTime(GetParam().format, value, TFormatSettings::Invariant()), GetParam().text)
        << GetParam().format;
}

// Letters work in either case. Some patterns stand for whole formats: ddddd and dddddd for the
// short and long date, t and tt for the short and long time, and c, like an empty format, for
// short date plus long time.
INSTANTIATE_TEST_SUITE_P(
    Letters, FormatDateTimeTest,
    testing::Values(FormatCase{"dd/MMM", "29/Feb"}, FormatCase{"MM/yy", "02/24"}, FormatCase{"dd hh:nn", "29 13:05"},
                    FormatCase{"mmmm, yyyy", "February, 2024"}, FormatCase{"ddd", "Thu"}, FormatCase{"dddd", "Thursday"},
                    FormatCase{"zzz", "045"}, FormatCase{"z", "45"}, FormatCase{"yyyy-mm-dd hh:nn:ss", "2024-02-29 13:05:09"},
                    FormatCase{"d/m/y", "29/2/24"}, FormatCase{"MMMM", "February"}, FormatCase{"YYYY", "2024"},
                    FormatCase{"h:n:s", "13:5:9"}, FormatCase{"hh:nn:ss.zzz", "13:05:09.045"},
                    FormatCase{"ddddd", "2/29/2024"}, FormatCase{"dddddd", "Thursday, February 29, 2024"},
                    FormatCase{"c", "2/29/2024 1:05:09 PM"}, FormatCase{"", "2/29/2024 1:05:09 PM"},
                    FormatCase{"t", "1:05 PM"}, FormatCase{"tt", "1:05:09 PM"}));

// An m run means minutes when it follows an hour, even across quoted text, and months otherwise:
// hh:mm gives 13:05 but mm-dd gives 02-29. An am/pm marker switches the hour before it to the
// 12-hour clock, and only the nearest one, so "hh hh am/pm" gives "13 01 pm". Inside quotes the
// marker is plain text and the hour stays 13.
INSTANTIATE_TEST_SUITE_P(
    MinutesAndClock, FormatDateTimeTest,
    testing::Values(FormatCase{"hh:mm", "13:05"}, FormatCase{"h:mm", "13:05"}, FormatCase{"hh 'h' mm", "13 h 05"},
                    FormatCase{"mm-dd hh", "02-29 13"}, FormatCase{"hh:nn am/pm", "01:05 pm"},
                    FormatCase{"h AM/PM", "1 PM"}, FormatCase{"h a/p", "1 p"}, FormatCase{"h A/P", "1 P"},
                    FormatCase{"hh ampm", "01 PM"}, FormatCase{"hh:nn ' am/pm'", "13:05  am/pm"},
                    FormatCase{"hh hh am/pm", "13 01 pm"}));

// Either quote mark starts literal text, and a missing closing quote makes the rest literal. In
// the row with ss, the single quote therefore swallows the double quote and zzz as well.
// Characters with no meaning in a pattern, such as # and Q, are copied.
INSTANTIATE_TEST_SUITE_P(
    Literals, FormatDateTimeTest,
    testing::Values(FormatCase{"\"Day\" d", "Day 29"}, FormatCase{"'yyyy' yyyy", "yyyy 2024"},
                    FormatCase{"yyyy\"", "2024"}, FormatCase{"ddd° mm' ss\".zzz", "Thu° 02 ss\".zzz"},
                    FormatCase{"x#y", "x#24"}, FormatCase{"Q: ", "Q: "}));

TEST(FormatDateTime, MidnightAndMorning) {
    TFormatSettings settings = TFormatSettings::Invariant();
    // At midnight the c format leaves out the time, so only the date is written.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 1, 5), settings), "1/5/2024");
    // On the 12-hour clock hour 0 is written as 12 am, and hour 12 stays 12 PM.
    EXPECT_EQ(FormatDateTime("hh:nn am/pm", EncodeTime(0, 30, 0, 0), settings), "12:30 am");
    EXPECT_EQ(FormatDateTime("h:nn AMPM", EncodeTime(12, 0, 0, 0), settings), "12:00 PM");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25, settings), "1899-12-29 06:00");
}

TEST(FormatDateTime, SeparatorsAndNamesOfTheSettings) {
    TFormatSettings settings = TFormatSettings::Invariant();
    // The / and : in a pattern are placeholders for these separators, so hh:nn comes out as 13h05.
    settings.DateSeparator = '.';
    settings.TimeSeparator = 'h';
    settings.ShortDateFormat = "dd/mm/yyyy";
    settings.LongTimeFormat = "hh:nn";
    // The name arrays count from 0: index 1 is February and, with Sunday at 0, index 4 is
    // Thursday. DayOfWeek counts from 1 and gives 5 for the same day.
    settings.LongMonthNames[1] = "Februar";
    settings.ShortDayNames[4] = "Do";
    const TDateTime value = EncodeDateTime(2024, 2, 29, 13, 5, 9, 45);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", value, settings), "29.02.2024 13h05");
    EXPECT_EQ(FormatDateTime("mmmm ddd", value, settings), "Februar Do");
    EXPECT_EQ(FormatDateTime("c", value, settings), "29.02.2024 13h05");
    {
        // The calls in this block pass no settings, so they must pick up the ones given to scoped.
        ScopedFormatSettings scoped(settings);
        EXPECT_EQ(DateToStr(value), "29.02.2024");
        EXPECT_EQ(TimeToStr(value), "13h05");
        EXPECT_EQ(DateTimeToStr(value), "29.02.2024 13h05");
    }
}

TEST(FormatDateTime, FormatsNamingEachOtherDoNotLoop) {
    TFormatSettings settings = TFormatSettings::Invariant();
    // c expands to the short date format, which is c again, and the long time format leads back to
    // the short date. 1.5 has a time part, so the time format is needed too. The test asks only
    // that the call returns without raising; the text is left open.
    settings.ShortDateFormat = "c";
    settings.LongTimeFormat = "ddddd";
    EXPECT_NO_THROW(FormatDateTime("c", 1.5, settings));
}

struct DateParseCase {
    const char* shortDateFormat;
    const char* text;
    int year, month, day;
};

TEST(StrToDate, ReadsInTheOrderOfTheShortDateFormat) {
    // The format supplies just the order of the parts: padding and spaces in the text may differ,
    // and quoted text such as 'Day:' need not appear in it. A year written as 0001 is taken as
    // year 1, not moved to the current century.
    const DateParseCase cases[] = {
        {"M/d/yyyy", "2/29/2024", 2024, 2, 29},     {"M/d/yyyy", " 12 / 5 / 1999 ", 1999, 12, 5},
        {"dd/mm/yyyy", "29/02/2024", 2024, 2, 29},  {"yyyy/mm/dd", "2024/2/29", 2024, 2, 29},
        {"'Day:' M/d/yyyy", "1/2/2003", 2003, 1, 2}, {"M/d/yyyy", "1/1/0001", 1, 1, 1},
    };
    for (const DateParseCase& c : cases) {
        TFormatSettings settings = TFormatSettings::Invariant();
        settings.ShortDateFormat = c.shortDateFormat;
        EXPECT_EQ(StrToDate(c.text, settings), EncodeDate(c.year, c.month, c.day)) << c.text;
    }
}

TEST(StrToDate, ShortYearsAndMissingYears) {
    int thisYear, month, day;
    DecodeDate(Now(), thisYear, month, day);
    TFormatSettings settings = TFormatSettings::Invariant();
    int year;
    DecodeDate(StrToDate("3/4", settings), year, month, day);
    EXPECT_EQ(year, thisYear);
    EXPECT_EQ(month * 100 + day, 304);
    // two digits: the year within 50 years of now
    DecodeDate(StrToDate("3/4/" + std::to_string(thisYear % 100), settings), year, month, day);
    EXPECT_EQ(year, thisYear);
    // Sixty years ahead is outside the window, so the earlier century is chosen. If this year were
    // 2024, the text would end in 84 and be read as 1984, which is 2024 - 40.
    DecodeDate(StrToDate("3/4/" + std::to_string((thisYear + 60) % 100), settings), year, month, day);
    EXPECT_EQ(year, thisYear - 40);
}

TEST(StrToDate, BadTextRaises) {
    TFormatSettings settings = TFormatSettings::Invariant();
    // A time after the date is refused here, although StrToDateTime accepts it. A wrong separator,
    // an empty part and trailing characters are refused as well.
    for (const char* text : {"", "2/30/2024", "13/1/2024", "2-29-2024", "2/29/2024x", "a/b/c", "2//2024", "2/29/2024 10:00"}) {
        TDateTime value = 7;
        EXPECT_FALSE(TryStrToDate(text, value, settings)) << text;
        EXPECT_EQ(value, 7);
        ExpectConvertError([&] { StrToDate(text, settings); }, "'" + std::string(text) + "' is not a valid date");
    }
}

// The hint names the order and separator StrToDate reads, with an example it accepts.
TEST(DateInputHint, NamesTheOrderOfTheShortDateFormat) {
    const struct {
        const char* format;
        char separator;
        const char* hint;
    } cases[] = {
        {"M/d/yyyy", '/', "month/day/year, for example 12/31/2024"},
        {"dd/mm/yyyy", '.', "day.month.year, for example 31.12.2024"},
        {"yyyy/MM/dd", '-', "year-month-day, for example 2024-12-31"},
    };
    for (const auto& c : cases) {
        TFormatSettings settings = TFormatSettings::Invariant();
        settings.ShortDateFormat = c.format;
        settings.DateSeparator = c.separator;
        EXPECT_EQ(DateInputHint(settings), c.hint) << c.format;
        // The example is whatever follows the last space, so the hint must end with it and the
        // date must contain no space. Parsing it back ties the hint to what StrToDate really
        // accepts.
        const std::string example = std::string(c.hint).substr(std::string(c.hint).rfind(' ') + 1);
        EXPECT_EQ(StrToDate(example, settings), EncodeDate(2024, 12, 31)) << example;
    }
}

TEST(StrToDateTime, DateTimeAndTimeAlone) {
    TFormatSettings settings = TFormatSettings::Invariant();
    const struct {
        const char* text;
        TDateTime value;
    } cases[] = {
        {"2/29/2024 13:05", EncodeDateTime(2024, 2, 29, 13, 5, 0, 0)},
        {"2/29/2024 1:05:09 PM", EncodeDateTime(2024, 2, 29, 13, 5, 9, 0)},
        {"2/29/2024 12:00 am", EncodeDate(2024, 2, 29)},
        {"2/29/2024 13:05:09.045", EncodeDateTime(2024, 2, 29, 13, 5, 9, 45)},
        {"12/29/1899 6:00", -1.25},
        {"2/29/2024", EncodeDate(2024, 2, 29)},
        {"18:00", 0.75},
        {"6 PM", 0.75},
    };
    for (const auto& c : cases) EXPECT_EQ(StrToDateTime(c.text, settings), c.value) << c.text;
    // 13:05 PM is refused because an hour with a marker must fit the 12-hour clock.
    for (const char* text : {"2/29/2024 25:00", "2/29/2024 13:05 PM", "2/29/2024 10", "10", "2/29/2024 10:00 xx"}) {
        ExpectConvertError([&] { StrToDateTime(text, settings); }, "'" + std::string(text) + "' is not a valid date and time");
    }
}

TEST(StrToDateTime, ReadsBackTheWrittenText) {
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.ShortDateFormat = "dd/mm/yyyy";
    settings.DateSeparator = '.';
    settings.LongTimeFormat = "hh:nn:ss";
    // The long time format set above writes no milliseconds, so only values on whole seconds can
    // come back equal. The other two cover midnight, where DateTimeToStr can leave out the time,
    // and a time before day 0.
    for (TDateTime value : {EncodeDateTime(2024, 2, 29, 13, 5, 9, 0), EncodeDate(1999, 12, 31), -1.25}) {
        EXPECT_EQ(StrToDateTime(DateTimeToStr(value, settings), settings), value);
    }
}

}  // namespace
