/*
 * Provides the chart engine's shared helpers: palette colours, separator lists, calendar steps,
 * hit tests, an index sort, file and clipboard access, editor options, text-to-XML conversion and
 * parallel loops. The list functions read the global ListSeparator, which the With variants
 * replace for the length of one call. The date functions pass around an index into DateTimeSteps,
 * whose larger entries stand for calendar units rather than fixed lengths. Option reads go through
 * a store kept per value type and emptied when the hive's stamp changes, while writes go straight
 * to the registry. A parallel range runs through a group and its workers on pooled threads, and
 * the caller gets the first error once all have been joined.
 */
#include "chart/engine/DuvProcs.h"

#include <fnmatch.h>
#include <sched.h>
#include <unistd.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

#include "chart/engine/ChartEditorServices.h"
#include "chart/graphics/DuvCanvas.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Registry.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

namespace {

// Stands before DefaultColorPalette because that global is copied from it during start-up, and
// initialization within a source file follows the order of definition. Resetting the palette
// copies it again.
const std::vector<TColor> BuiltInPalette = {
    clRed,  clGreen, clYellow, clBlue,   clWhite,  clGray,       clFuchsia,  clTeal,  clNavy,  clMaroon,
    clLime, clOlive, clPurple, clSilver, clAqua,   clBlack,      clMoneyGreen, clSkyBlue, clCream, clMedGray,
};

// Dates count in days, so each unit is a fraction of one: a day has 86400 seconds, hence
// 86400000000 microseconds.
constexpr double OneMicrosecond = 1.0 / 86400000000.0;
constexpr double OneMillisecond = 1.0 / 86400000.0;
constexpr double OneSecond = 1.0 / 86400.0;
constexpr double OneMinute = 1.0 / 1440.0;
constexpr double OneHour = 1.0 / 24.0;

// Step indexes with a calendar meaning.
constexpr int StepDay = 16;
// Index of the 7-day entry in DateTimeSteps. These constants and the order of that table have to
// change together, as do the month counts in IncDecDateTime.
constexpr int StepWeek = 19;
constexpr int StepHalfMonth = 20;
constexpr int StepOneMonth = 21;
constexpr int StepSixMonths = 25;
constexpr int StepOneYear = 26;

// Restores ListSeparator when a ...With call ends, also by an exception.
class SeparatorScope {
public:
    // The member is initialized before the body runs, so the old separator is saved before the new
    // one replaces it.
    explicit SeparatorScope(const std::string& separator) : saved_(ListSeparator) { ListSeparator = separator; }
    ~SeparatorScope() { ListSeparator = saved_; }
    SeparatorScope(const SeparatorScope&) = delete;
    SeparatorScope& operator=(const SeparatorScope&) = delete;

private:
    std::string saved_;
};

}  // namespace

std::vector<TColor> DefaultColorPalette = BuiltInPalette;
std::string ListSeparator = ";";

// ---------------------------------------------------------------- palette

TColor DefaultPaletteColor(int index)
{
    // An emptied palette (after shutdown) still answers, with the built-in colours.
    const std::vector<TColor>& palette = DefaultColorPalette.empty() ? BuiltInPalette : DefaultColorPalette;
    // Signed on purpose: with an unsigned count the remainder of a negative index would be
    // computed on a huge positive number.
    const int count = static_cast<int>(palette.size());
    // Wraps in both directions. With 20 colours index 20 gives colour 0, and index -1 gives (-1 +
    // 20) % 20 = 19, the last colour.
    return palette[((index % count) + count) % count];
}

void SetDefaultColorPalette(const std::vector<TColor>& colors)
{
    // An empty list means the built-in colours, so a caller cannot empty the palette this way.
    if (colors.empty())
        ResetDefaultColorPalette();
    else
        DefaultColorPalette = colors;
}

void ResetDefaultColorPalette() { DefaultColorPalette = BuiltInPalette; }

// ---------------------------------------------------------------- string stack, exporter base

int TStringsStack::StackPush(const std::string& text) { return Add(text); }

// An empty stack gives an empty text, the same as popping an empty entry; a caller that must tell
// them apart checks Count first.
std::string TStringsStack::StackPop()
{
    if (Count() == 0) return {};
    std::string last = Strings(Count() - 1);
    Delete(Count() - 1);
    return last;
}

void TDuvExportData::CopyToClipboard() { CopyTextToClipboard(AsString()); }

// Commit comes only after the whole text has been written; an exception from SaveToStream leaves
// without reaching it.
void TDuvExportData::SaveToFile(const std::string& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
    file.Commit();
}

void TDuvExportData::SaveToStream(TStream& stream) { stream.WriteString(AsString()); }

// ---------------------------------------------------------------- text, numbers

std::string IntToText(long long n) { return std::to_string(n); }

// Positions count bytes from 1, so 0 is free to mean "not found": "b" in "abc" gives 2. An empty
// search text also gives 0, where find alone would report a match at the start.
int TextPos(const std::string& sub, const std::string& s)
{
    if (sub.empty()) return 0;
    const std::size_t pos = s.find(sub);
    return pos == std::string::npos ? 0 : static_cast<int>(pos) + 1;
}

namespace {

// Both separators change in one pass, so "1,234.5" never passes through "1.234.5".
std::string SwapSeparators(const std::string& s, char fromThousand, char fromDecimal, char toThousand,
                           char toDecimal)
{
    // With equal separators on either side the two roles could not be told apart afterwards, so
    // the text stays unchanged.
    if (toThousand == toDecimal || fromThousand == fromDecimal) return s;
    std::string result = s;
    for (char& c : result) {
        if (c == fromThousand)
            c = toThousand;
        else if (c == fromDecimal)
            c = toDecimal;
    }
    return result;
}

}  // namespace

std::string NumberTextToLocale(const std::string& s)
{
    const TFormatSettings& settings = FormatSettings();
    // With "." for thousands and "," for decimals, "1,234.5" becomes "1.234,5".
    // NumberTextFromLocale passes the same pairs the other way round and so undoes it.
    return SwapSeparators(s, ',', '.', settings.ThousandSeparator, settings.DecimalSeparator);
}

std::string NumberTextFromLocale(const std::string& s)
{
    const TFormatSettings& settings = FormatSettings();
    return SwapSeparators(s, settings.ThousandSeparator, settings.DecimalSeparator, ',', '.');
}

// A zero character as n deletes each c; any other n takes its place.
std::string ReplaceOrDeleteChar(const std::string& s, char c, char n)
{
    std::string result;
    result.reserve(s.size());
    for (char x : s) {
        if (x != c)
            result += x;
        else if (n != '\0')
            result += n;
    }
    return result;
}

// Empty items in the middle count, a last empty one does not: "a;;b" has 3 items, "a;b;" has 2,
// and ";" alone has 1.
int CountListItems(const std::string& s)
{
    if (s.empty()) return 0;
    // An empty separator would be found at the same position again and again, and the loop below
    // would not end. The whole text is one item instead, as in ListItemOf.
    if (ListSeparator.empty()) return 1;
    int count = 1;
    std::size_t from = 0;
    for (;;) {
        const std::size_t pos = s.find(ListSeparator, from);
        if (pos == std::string::npos) break;
        from = pos + ListSeparator.size();
        if (from >= s.size()) break;  // a trailing separator adds no empty item
        ++count;
    }
    return count;
}

int CountListItemsWith(const std::string& s, const std::string& separator)
{
    SeparatorScope scope(separator);
    return CountListItems(s);
}

// Items count from 1. A number below 1 or past the last item gives an empty text, which an
// existing empty item gives too.
std::string ListItemOf(const std::string& s, int n)
{
    if (s.empty() || n <= 0) return {};
    if (ListSeparator.empty()) return n == 1 ? s : std::string();
    std::size_t from = 0;
    for (;;) {
        // Skips one item per round while n counts down. For item 2 of "a;b;c" the first round
        // moves from to 2 and n to 1, the second finds the separator at 3 and returns "b".
        const std::size_t pos = s.find(ListSeparator, from);
        if (pos == std::string::npos) return n == 1 ? s.substr(from) : std::string();
        if (n == 1) return s.substr(from, pos - from);
        from = pos + ListSeparator.size();
        --n;
    }
}

std::string ListItemOfWith(const std::string& s, int n, const std::string& separator)
{
    SeparatorScope scope(separator);
    return ListItemOf(s, n);
}

std::string NextFreeComponentName(const TComponent* owner, const std::string& base)
{
    return UniqueComponentName(owner, base);
}

std::string TranslateString(const std::string& s) { return ChartEditorServices().TranslateString(s); }

void TranslateControl(QWidget* control) { TranslateControlWith(control, {}); }

void TranslateControlWith(QWidget* form, const std::vector<QWidget*>& excluded)
{
    ChartEditorServices().TranslateForm(form, excluded);
}

// ---------------------------------------------------------------- dates

const std::array<double, DateTimeStepCount> DateTimeSteps = {
    OneMicrosecond, OneMillisecond, OneSecond,      5 * OneSecond,  10 * OneSecond, 15 * OneSecond, 30 * OneSecond,
    OneMinute,      5 * OneMinute,  10 * OneMinute, 15 * OneMinute, 30 * OneMinute, OneHour,        2 * OneHour,
    6 * OneHour,    12 * OneHour,   1,              2,              3,              7,              15,
    30,             60,             90,             120,            182,            365,
};

int DaysOfMonth(int year, int month) { return DaysInMonth(year, month); }

std::string DateOrTimeFormat(double span)
{
    // The limit is exclusive: a span of exactly one day still gets the time format.
    return span > 1 ? FormatSettings().ShortDateFormat : FormatSettings().ShortTimeFormat;
}

// A format that FormatDateTime rejects with EConvertError shows the plain number instead, so a
// label is still produced. Other exceptions reach the caller.
std::string DateTimeText(const std::string& format, double value)
{
    try {
        return FormatDateTime(format, value);
    } catch (const EConvertError&) {
        return FloatToStr(value);
    }
}

double NextLargerDateTimeStep(double step)
{
    // Starts at the last but one entry because each hit returns its successor. A step of 1 day
    // gives 2, a step of 20 falls between 15 and 30 and gives 30, and anything from 182 up gives
    // 365.
    for (int i = DateTimeStepCount - 2; i >= 0; --i)
        if (step >= DateTimeSteps[i]) return DateTimeSteps[i + 1];
    // Below the smallest step the axis wants the smallest step, not a year.
    return DateTimeSteps[0];
}

// Compares within a microsecond because steps such as 5 * OneMinute are not exact in binary. The
// difference has to be smaller than that, so a step of 0 matches nothing, not even the first
// entry.
int MatchDateTimeStep(double step)
{
    for (int i = DateTimeStepCount - 1; i >= 0; --i)
        if (std::fabs(DateTimeSteps[i] - step) < OneMicrosecond) return i;
    return NoDateTimeStep;
}

TDateTime RoundDateToStep(int step, TDateTime date)
{
    // Zero is handed back untouched, before any of the calendar rounding.
    if (date == 0) return 0;
    // Counts whole units from day 0, so two-day steps land on even day numbers and three-day steps
    // on multiples of 3, whatever the month.
    const auto roundTo = [date](double unit) { return unit * static_cast<double>(Rnd(date / unit)); };
    if (step == StepDay) return roundTo(1);
    if (step == StepDay + 1) return roundTo(2);
    if (step == StepDay + 2) return roundTo(3);
    // Weeks start on the weekday of day 2, a Monday.
    if (step == StepWeek) return 7 * static_cast<double>(Rnd((date - 2) / 7)) + 2;
    // What is left below the half month are steps of hours and less; these dates keep their time
    // of day. The steps from here on go through the calendar and lose it.
    if (step < StepHalfMonth) return date;
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    // Half months begin on the 1st and the 15th: day 14 goes back to 1, day 28 to 15. Month steps
    // go back to the 1st of the same month, also for two to six months; only the year step changes
    // the month.
    if (step == StepHalfMonth)
        day = day < 15 ? 1 : 15;
    else if (step <= StepSixMonths)
        day = 1;
    else if (step == StepOneYear)
        day = month = 1;
    return EncodeDate(year, month, day);
}

namespace {

struct TCalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Moves to the first day of a month at least one month away. Only one year boundary is crossed, so
// months must not exceed 12; the callers pass 1 to 6. Month 11 plus 3 is 14, which becomes month 2
// of the next year. Month 2 minus 3 becomes 12 - (3 - 2) = 11 of the year before, and month 3
// minus 3 becomes 12.
void IncDecMonths(TCalendarDate& date, bool increase, int months)
{
    date.day = 1;
    if (increase) {
        date.month += months;
        if (date.month > 12) {
            ++date.year;
            date.month -= 12;
        }
    } else if (months < date.month) {
        date.month -= months;
    } else {
        --date.year;
        date.month = 12 - (months - date.month);
    }
}

// Moves to the nearest 1st or 15th strictly beyond the date. Upwards day 10 goes to 15 and day 20
// to the 1st of the next month. Downwards day 20 goes to 15, day 15 to 1, and day 1 to the 15th of
// the month before.
void StepHalfMonthOnce(TCalendarDate& date, bool increase)
{
    if (increase) {
        if (date.day < 15)
            date.day = 15;
        else
            IncDecMonths(date, true, 1);
        return;
    }
    if (date.day > 15) {
        date.day = 15;
    } else if (date.day >= 2) {
        date.day = 1;
    } else {
        IncDecMonths(date, false, 1);
        // Set after IncDecMonths, which resets the day to 1.
        date.day = 15;
    }
}

}  // namespace

// Not exact adds or subtracts the amount as it is. Exact follows the calendar: half-month and
// month steps move once, whatever the size of the amount, and year steps repeat until the date
// reaches the target. All calendar steps drop the time of day.
void IncDecDateTime(bool exact, bool increase, TDateTime& date, int step, double amount)
{
    const double target = increase ? date + amount : date - amount;
    if (!exact) {
        date = target;
        return;
    }
    // An amount of zero, or one too small to change the double, must not move the date by a whole
    // month or year.
    if (target == date) return;
    static constexpr int monthsOfStep[] = {1, 2, 3, 4, 6};  // steps 21 .. 25
    TCalendarDate calendar;
    DecodeDate(date, calendar.year, calendar.month, calendar.day);
    for (;;) {
        if (step == StepHalfMonth) {
            StepHalfMonthOnce(calendar, increase);
        } else if (step >= StepOneMonth && step <= StepSixMonths) {
            IncDecMonths(calendar, increase, monthsOfStep[step - StepOneMonth]);
        } else if (step == StepOneYear) {
            // Each round moves one year. From 1 January 2021 an amount of 730 sets the target at 1
            // January 2023, which the second round reaches.
            calendar.year += increase ? 1 : -1;
            // 29 February lands on the 28th in a year without it.
            calendar.day = std::min(calendar.day, DaysInMonth(calendar.year, calendar.month));
        } else {
            // Weeks, days and shorter steps have a fixed length, so the plain sum is already
            // exact.
            date = target;
            return;
        }
        date = EncodeDate(calendar.year, calendar.month, calendar.day);
        if (step != StepOneYear) return;
        if (increase ? date >= target : date <= target) return;
    }
}

double MillisecondsNow()
{
    using namespace std::chrono;
    // The steady clock counts from an arbitrary point and is not moved by changes of the system
    // time. Only the difference of two results means anything.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------- geometry

TRect RectAroundPoint(const TPoint& p, int halfWidth, int halfHeight)
{
    return RectAroundXY(p.X, p.Y, halfWidth, halfHeight);
}

TRect RectAroundXY(int x, int y, int halfWidth, int halfHeight)
{
    // A half height of 0 makes a square: around (10, 20) with half width 3 the result is 7, 17,
    // 13, 23.
    if (halfHeight == 0) halfHeight = halfWidth;
    return {x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
}

namespace {

double SegmentDistance(const TPoint& p, const TPoint& a, const TPoint& b)
{
    const double px = p.X, py = p.Y, ax = a.X, ay = a.Y, bx = b.X, by = b.Y;
    // Coinciding ends would make the divisor of t zero; the distance to that one point is the
    // answer.
    if (a == b) return std::hypot(px - ax, py - ay);
    const double dx = bx - ax, dy = by - ay;
    // Position of the foot of the perpendicular along the segment, 0 at a and 1 at b. Outside that
    // range the nearer end counts. For p (5, 3) and a segment from (0, 0) to (10, 0), t is 0.5 and
    // the distance 3.
    const double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    if (t < 0) return std::hypot(px - ax, py - ay);
    if (t > 1) return std::hypot(px - bx, py - by);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

bool PointOnLineXY(const TPoint& p, int x0, int y0, int x1, int y1, int tolerance)
{
    const TPoint a{x0, y0}, b{x1, y1};
    if (p == a || p == b) return true;
    // One pixel is granted on top of the tolerance, so even the calls with tolerance 0 accept a
    // point up to one pixel off the line.
    return SegmentDistance(p, a, b) <= tolerance + 1.0;
}

bool PointOnLineXYExact(const TPoint& p, int x0, int y0, int x1, int y1)
{
    return PointOnLineXY(p, x0, y0, x1, y1, 0);
}

bool PointOnSegment(const TPoint& p, const TPoint& a, const TPoint& b)
{
    return PointOnLineXY(p, a.X, a.Y, b.X, b.Y, 0);
}

bool PointOnSegmentTolerance(const TPoint& p, const TPoint& a, const TPoint& b, int tolerance)
{
    return PointOnLineXY(p, a.X, a.Y, b.X, b.Y, tolerance);
}

// Counts the edges that a ray from p to the right crosses; an odd count means inside. The
// parameter high is the last index to use, so a caller can test only the front part of a larger
// array, and it is cut to the array's size.
bool PointInsidePolygon(const TPoint& p, const TPointArray& points, int high)
{
    high = std::min(high, static_cast<int>(points.size()) - 1);
    if (high < 0) return false;
    bool inside = false;
    // Here j trails i by one and starts at the last point, so the closing edge from last to first
    // is tested too.
    for (int i = 0, j = high; i <= high; j = i++) {
        const TPoint& pi = points[i];
        const TPoint& pj = points[j];
        // Each edge includes one end of its height range and leaves out the other, so a corner at
        // p's height is not counted twice where the outline passes through. A horizontal edge
        // spans nothing, which also keeps the divisor below from being zero.
        const bool spans = (p.Y >= pi.Y && p.Y < pj.Y) || (p.Y >= pj.Y && p.Y < pi.Y);
        if (!spans) continue;
        // In doubles: differences of far-apart coordinates overflow 32 bits.
        const double crossX = (static_cast<double>(pj.X) - pi.X) * (static_cast<double>(p.Y) - pi.Y) /
                                  (static_cast<double>(pj.Y) - pi.Y) +
                              pi.X;
        // A crossing exactly at p does not count. In a square from 0 to 10 a point on the left
        // edge is therefore inside and one on the right edge outside.
        if (p.X < crossX) inside = !inside;
    }
    return inside;
}

bool PointInsideTriangle(const TPoint& p, const TPoint& a, const TPoint& b, const TPoint& c)
{
    return PointInsidePolygon(p, {a, b, c}, 2);
}

namespace {

// The middle of two coordinates, toward zero, without overflowing.
int Half(int a, int b) { return static_cast<int>((static_cast<long long>(a) + b) / 2); }

}  // namespace

bool PointInsideVertTriangle(const TPoint& p, int x0, int x1, int baseY, int apexY)
{
    // The apex lies over the middle of the base; the two base corners may come in either order.
    return PointInsideTriangle(p, {x0, baseY}, {Half(x0, x1), apexY}, {x1, baseY});
}

bool PointInsideSidewaysTriangle(const TPoint& p, int y0, int y1, int baseX, int apexX)
{
    return PointInsideTriangle(p, {baseX, y0}, {apexX, Half(y0, y1)}, {baseX, y1});
}

bool PointInsideEllipse(const TPoint& p, int left, int top, int right, int bottom)
{
    // Added in 64 bits, as two large coordinates could overflow an int. The centre is a whole
    // pixel, and the radii run from it to the left and top sides.
    const long long cx = (static_cast<long long>(left) + right) / 2;
    const long long cy = (static_cast<long long>(top) + bottom) / 2;
    const double a2 = std::pow(static_cast<double>(cx - left), 2);
    const double b2 = std::pow(static_cast<double>(cy - top), 2);
    // A box less than 2 pixels wide or high has a zero radius here and contains nothing; going on
    // would divide by zero.
    if (a2 == 0 || b2 == 0) return false;
    const double dx = static_cast<double>(p.X - cx), dy = static_cast<double>(p.Y - cy);
    // In the box 0, 0, 10, 10 the centre is (5, 5) and a2 and b2 are 25: (9, 5) gives 0.64 and is
    // inside, (9, 9) gives 1.28 and is outside. The outline itself counts as inside.
    return dx * dx / a2 + dy * dy / b2 <= 1;
}

bool PointInsideEllipseRect(const TPoint& p, const TRect& r)
{
    return PointInsideEllipse(p, r.Left, r.Top, r.Right, r.Bottom);
}

bool SegmentsIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                          double& x, double& y)
{
    const double dx1 = x2 - x1;
    const double dx2 = x4 - x3;
    // The method works with slopes, which a vertical segment lacks. In this case x and y keep what
    // the caller had in them.
    if (dx1 == 0 || dx2 == 0) return false;
    const double m1 = (y2 - y1) / dx1;
    const double m2 = (y4 - y3) / dx2;
    const double b1 = y1 - m1 * x1;
    const double b2 = y3 - m2 * x3;
    // Where the lines y = m * x + b meet; parallel lines take x2 to avoid the division. The point
    // is set before the test below, so it is meaningful only when the result is true. Segments
    // (0,0)-(10,10) and (0,10)-(10,0) give (0 - 10) / (-1 - 1) = 5.
    x = std::fabs(m2 - m1) > 1E-15 ? (b1 - b2) / (m2 - m1) : x2;
    y = m1 * x + b1;
    const double c1 = x1 * y2 - x2 * y1;
    const double c2 = x3 * y4 - x4 * y3;
    // The sign of s3 and s4 tells on which side of the first line points 3 and 4 lie, and zero
    // means on it. Then s1 and s2 do the same for points 1 and 2 against the second line.
    const double s3 = (y2 - y1) * x3 - dx1 * y3 - c1;
    const double s4 = (y2 - y1) * x4 - dx1 * y4 - c1;
    const double s1 = (y4 - y3) * x1 - dx2 * y1 - c2;
    const double s2 = (y4 - y3) * x2 - dx2 * y2 - c2;
    // The first part holds when each segment's ends lie on different sides of the other's line.
    // The second accepts segments that each have exactly one end on the other's line, as when they
    // share an end point.
    return ((s3 > 0) != (s4 > 0) && (s1 > 0) != (s2 > 0)) || ((s3 != 0) != (s4 != 0) && (s1 != 0) != (s2 != 0));
}

// ---------------------------------------------------------------- finite values

const double* FiniteValues(const double* values, int& count, std::vector<double>& kept)
{
    const auto finite = [](double v) { return std::isfinite(v); };
    // In the usual case the caller's own array comes back uncopied and kept stays as it was.
    // Otherwise the result points into kept and is good only while that vector lives unchanged.
    if (count <= 0 || std::all_of(values, values + count, finite)) return values;
    kept.clear();
    std::copy_if(values, values + count, std::back_inserter(kept), finite);
    // The count shrinks with the values: 1, NaN, 3 becomes 1, 3 with count 2. If nothing is finite
    // the count is 0 and the pointer must not be read.
    count = static_cast<int>(kept.size());
    return kept.data();
}

// ---------------------------------------------------------------- sorting

void QuickSortRange(int startIndex, int endIndex, const TSortCompare& compare, const TSortSwap& swap)
{
    // The right part is sorted in this loop rather than by recursion: sorted input stays shallow.
    while (startIndex < endIndex) {
        int i = startIndex, j = endIndex;
        // The middle as pivot splits sorted input evenly, and taking it from the difference avoids
        // overflow of the sum. The pivot is known only by its index, as the callbacks see
        // positions and not values.
        int m = startIndex + (endIndex - startIndex) / 2;
        while (i < j) {
            while (compare(i, m) < 0) ++i;
            while (compare(m, j) < 0) --j;
            if (i < j) {
                swap(i, j);
                // The swap may have moved the pivot element itself; m follows it so that later
                // comparisons still use the same element.
                if (i == m)
                    m = j;
                else if (j == m)
                    m = i;
            }
            // Steps past the pair just handled. Without it two elements equal to the pivot would
            // be swapped for ever.
            if (i <= j) {
                ++i;
                --j;
            }
        }
        if (startIndex < j) QuickSortRange(startIndex, j, compare, swap);
        if (i >= endIndex) break;
        startIndex = i;
    }
}

// ---------------------------------------------------------------- resources, files, clipboard

bool LoadBitmapFromModules(QImage& bitmap, const std::string& name, const std::string& altName)
{
    // Tries the first name with both extensions before the alternative one. The caller's bitmap is
    // assigned only on success and otherwise keeps its content.
    for (const std::string& candidate : {name, altName}) {
        if (candidate.empty()) continue;
        for (const char* extension : {".bmp", ".png"}) {
            const QString path = QString::fromStdString(":/bitmaps/" + candidate + extension);
            if (!QFile::exists(path)) continue;
            QImage image;
            // A resource that does not load is passed over like a missing one.
            if (!image.load(path)) continue;
            bitmap = image;
            return true;
        }
    }
    return false;
}

bool LoadClassBitmap(const TPersistent& instance, QImage& bitmap)
{
    const TClassInfo& info = instance.ClassType();
    // Looks for a picture named after the class, then after its direct parent, but no further up.
    // A class without a parent passes an empty name, which the search skips.
    return LoadBitmapFromModules(bitmap, info.Name(), info.Parent() ? info.Parent()->Name() : std::string());
}

std::unique_ptr<TStringList> FindFileNames(const std::string& mask)
{
    namespace fs = std::filesystem;
    auto names = std::make_unique<TStringList>();
    const fs::path maskPath(mask);
    const std::string pattern = maskPath.filename().string();
    // A mask without a folder, such as "*.txt", searches the current directory.
    const fs::path folder = maskPath.has_parent_path() ? maskPath.parent_path() : fs::path(".");
    std::error_code error;
    // With the error code nothing is thrown: a folder that cannot be opened gives an empty list,
    // and an error on the way ends the search with the names found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Masks come from files named in either case, as on the system the charts came from.
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) names->Add(name);
    }
    // The directory hands out its entries in no defined order; sorting makes the result
    // repeatable.
    names->Sort();
    return names;
}

std::string FileNameWithoutExt(const std::string& name)
{
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of("/\\");
    // A dot in front of the last slash belongs to a folder: "charts.v2/plain" stays whole, while
    // "a.b.txt" loses only ".txt".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
    return name.substr(0, dot);
}

bool IsInternetAddress(const std::string& s)
{
    const std::string upper = UpperCase(Trim(s));
    return upper.find("HTTP://") != std::string::npos || upper.find("FTP://") != std::string::npos;
}

void CopyTextToClipboard(const std::string& s)
{
    // Qt's clipboard belongs to the running application object, so a call made before one exists
    // ends in an exception.
    if (!QGuiApplication::instance()) throw Exception("The clipboard needs a running application");
    QGuiApplication::clipboard()->setText(QString::fromStdString(s));
}

// ---------------------------------------------------------------- editor options

namespace {

// Counts accesses to the registry, including those that find no key or value. Answers from the
// kept options do not count.
std::atomic<int> g_editorOptionStoreReads{0};

// The value when the key and the value exist and have the asked type, else none.
template <class T, class Reader>
std::optional<T> ReadEditorValueFromStore(const std::string& name, Reader read)
{
    ++g_editorOptionStoreReads;
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(EditorOptionsKey) || !registry.ValueExists(name)) return std::nullopt;
    try {
        return read(registry);
    } catch (const ERegistryException&) {
        return std::nullopt;  // a value of another type, as a hand-edited settings file may hold
    }
}

// The options read under one stamp of the user's hive, by name as asked and value type.
template <class T>
struct TKeptOptions {
    // Guards Stamp and Values, which belong together: the values hold only for that stamp. An
    // absent value is kept as an empty optional, so asking for it again does not go to the
    // registry either.
    std::mutex Lock;
    std::uint64_t Stamp = 0;
    std::map<std::string, std::optional<T>> Values;
};

template <class T>
TKeptOptions<T>& KeptOptions()
{
    // One store for each value type, so the same name asked as a number and as a text has two
    // separate entries.
    static TKeptOptions<T> kept;
    return kept;
}

// Gives the kept value if the hive is unchanged, else reads it. The default is applied only on
// return and never stored, so callers may ask for the same name with different defaults.
template <class T, class Reader>
T ReadEditorValue(const std::string& name, const T& defaultValue, Reader read)
{
    TKeptOptions<T>& kept = KeptOptions<T>();
    // Taken before the read: a change in between makes the next read look again.
    const std::uint64_t stamp = HiveStamp(HKEY_CURRENT_USER);
    {
        const std::lock_guard hold(kept.Lock);
        if (kept.Stamp != stamp) {
            kept.Values.clear();
            kept.Stamp = stamp;
        } else if (const auto found = kept.Values.find(name); found != kept.Values.end()) {
            return found->second.value_or(defaultValue);
        }
    }
    // Read without the lock, so slow registry access does not hold up other threads. Two threads
    // may read the same name at once; the later one overwrites the entry.
    const std::optional<T> value = ReadEditorValueFromStore<T>(name, read);
    const std::lock_guard hold(kept.Lock);
    // Another thread may have moved the store to a different stamp during the read. The value is
    // then returned but not kept, as it could be out of date there.
    if (kept.Stamp == stamp) kept.Values.insert_or_assign(name, value);
    return value.value_or(defaultValue);
}

template <class Writer>
void WriteEditorValue(Writer write)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // Creates the key if needed; if it cannot be opened nothing is written and the caller is not
    // told. The kept options are not touched here, so later reads depend on the write changing the
    // hive's stamp.
    if (registry.OpenKey(EditorOptionsKey, true)) write(registry);
}

}  // namespace

bool ReadEditorBool(const std::string& name, bool defaultValue)
{
    return ReadEditorValue(name, defaultValue, [&](const TRegistry& r) { return r.ReadBool(name); });
}

int ReadEditorInteger(const std::string& name, int defaultValue)
{
    return ReadEditorValue(name, defaultValue, [&](const TRegistry& r) { return r.ReadInteger(name); });
}

std::string ReadEditorString(const std::string& name, const std::string& defaultValue)
{
    return ReadEditorValue(name, defaultValue, [&](const TRegistry& r) { return r.ReadString(name); });
}

int EditorOptionStoreReads() { return g_editorOptionStoreReads.load(); }

void WriteEditorBool(const std::string& name, bool value)
{
    WriteEditorValue([&](TRegistry& r) { r.WriteBool(name, value); });
}

void WriteEditorInteger(const std::string& name, int value)
{
    WriteEditorValue([&](TRegistry& r) { r.WriteInteger(name, value); });
}

void WriteEditorString(const std::string& name, const std::string& value)
{
    WriteEditorValue([&](TRegistry& r) { r.WriteString(name, value); });
}

// ---------------------------------------------------------------- XML

std::string DefaultXmlEncoding()
{
    // Asks for the system's language, not for the locale the application may have set as default.
    return QLocale::system().language() == QLocale::Japanese ? "shift_jis" : "ISO-8859-1";
}

std::string XmlDeclaration(const std::string& encoding)
{
    std::string text = "<?xml version=\"1.0\"";
    // An empty encoding leaves the attribute out altogether.
    if (!encoding.empty()) text += " encoding=\"" + encoding + "\"";
    return text + "?>";
}

namespace {

// Attribute values stand in double quotes, so the apostrophes of quoted values stay as they are.
std::string XmlEscape(const std::string& text)
{
    // Works character by character into a new text, so the ampersands it writes are not escaped a
    // second time.
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        default: result += c;
        }
    }
    return result;
}

bool StartsWithText(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// Component text to XML. The converter reads the whole input before it writes anything, so
// bad input leaves the stream as it was. Invariants: every element it opens it closes, and
// the indentation never goes below 0.
class TTextToXml {
public:
    // Only a reference to step is kept, so the caller's function must outlive the converter.
    TTextToXml(const std::string& text, const TConvertStep& step) : step_(step) { input_.SetText(text); }

    std::string Convert(bool withDeclaration)
    {
        if (withDeclaration) output_.Add(XmlDeclaration("UTF-8"));
        // Each pass of ConvertLine moves j_ forward by at least one line, which is what ends this
        // loop.
        while (j_ < input_.Count()) {
            Progress();
            ConvertLine();
        }
        // The last entry belongs to the innermost open object, so the message points at its
        // opening line.
        if (objects_.Count() > 0) Fail(objectLines_.back(), "the object has no end line");
        ClosePathFrom(0);  // properties after the last object
        assert(indent_ == 0);
        return output_.Text();
    }

private:
    [[noreturn]] static void Fail(int index, const std::string& problem)
    {
        // Indexes count from 0, the line numbers in messages from 1.
        throw EParserError("Line " + std::to_string(index + 1) + ": " + problem);
    }

    void Emit(const std::string& text) { output_.Add(std::string(indent_, ' ') + text); }

    // One comparison per line; the step itself every kStepLines lines.
    void Progress()
    {
        // As nextStep_ starts at 0, the first line reports at once, then one after at least 4096
        // further lines. Without a step function nothing is reported.
        if (j_ < nextStep_ || !step_) return;
        nextStep_ = j_ + kStepLines;
        step_(j_, input_.Count());
    }

    void CloseElement(const std::string& name)
    {
        // Moves out before writing, so the closing element lines up with its opening one. Callers
        // must have moved in by 2 after opening it.
        indent_ = std::max(0, indent_ - 2);
        Emit("</" + XmlEscape(name) + ">");
    }

    // Closes from the innermost outwards until only level names stay open; 0 closes them all.
    void ClosePathFrom(int level)
    {
        while (path_.Count() > level) CloseElement(path_.StackPop());
    }

    // Handles one line, or a whole list or collection when the line opens one. A new object, an
    // end and a line without a dotted prefix first close the elements that earlier prefixes left
    // open.
    void ConvertLine()
    {
        std::string line = Trim(input_[j_]);
        if (line.empty()) {
            ++j_;
            return;
        }
        if (StartsWithText(line, "OBJECT")) {
            ClosePathFrom(0);
            ObjectLine(line);
            ++j_;
            return;
        }
        if (line.find('.') != std::string::npos)
            OpenDottedPrefix(line);
        else
            ClosePathFrom(0);
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            // PropertyLine moves j_ itself, as a list takes several lines; adding one here would
            // skip a line.
            PropertyLine(line, equals);
            return;
        }
        if (SameText(line, "END")) {
            if (objects_.Count() == 0) Fail(j_, "end without an object");
            ClosePathFrom(0);
            indent_ -= 2;
            // Keeps objectLines_ as long as objects_, whose entry is popped in the next statement.
            objectLines_.pop_back();
            Emit("</" + XmlEscape(objects_.StackPop()) + ">");
        }
        ++j_;
    }

    // "Title.Font.Color = 1" opens <Title> and <Font> (unless open) and leaves "Color = 1".
    void OpenDottedPrefix(std::string& line)
    {
        // Compares the prefix with the open path from the outside in. After "Title.Font.Color" a
        // line "Title.Font.Size" opens nothing, and "Title.Text" matches one level and closes only
        // Font.
        int level = 0;
        for (;;) {
            const std::size_t equals = line.find('=');
            const std::size_t dot = line.find('.');
            // A dot behind the equals sign belongs to the value, as in "Width = 1.5", and opens
            // nothing.
            if (dot == std::string::npos || (equals != std::string::npos && dot > equals)) break;
            const std::string name = line.substr(0, dot);
            if (!(level < path_.Count() && path_[level] == name)) {
                ClosePathFrom(level);
                path_.StackPush(name);
                Emit("<" + XmlEscape(name) + ">");
                indent_ += 2;
            }
            line.erase(0, dot + 1);
            ++level;
        }
        ClosePathFrom(level);
    }

    // Tells four kinds of value apart: a list in round or curly brackets, a collection, an empty
    // collection and a plain value. The first two consume further lines and leave j_ behind their
    // end.
    void PropertyLine(const std::string& line, std::size_t equals)
    {
        const std::string name = Trim(line.substr(0, equals));
        const std::string after = Trim(line.substr(equals + 1));
        // The value starts after the blank that follows "=".
        const std::size_t valueStart = equals + (equals + 1 < line.size() && line[equals + 1] == ' ' ? 2 : 1);
        // Only one blank is dropped, so further blanks stay in the value. In "Color = 1" the
        // equals sign is at 6 and the value starts at 8; in "Color=1" it is at 5 and the value
        // starts at 6.
        const std::string fromSecond = line.substr(std::min(valueStart, line.size()));
        if (after == "(" || after == "{") {
            Emit("<" + XmlEscape(name) + ">");
            // Put on the path while its lines are read so that CloseElement below gets the name
            // back. ListValues moves the indentation in, CloseElement out again.
            path_.StackPush(name);
            ListValues();
            CloseElement(path_.StackPop());
            return;
        }
        if (Trim(fromSecond) == "<") {
            Emit("<" + XmlEscape(name) + ">");
            path_.StackPush(name);
            CollectionItems();
            CloseElement(path_.StackPop());
            return;
        }
        const std::string value = Trim(fromSecond) == "<>" ? std::string() : fromSecond;
        Emit("<" + XmlEscape(name) + " value=\"" + XmlEscape(value) + "\"/>");
        ++j_;
    }

    // Splits a line such as "object Chart1: TChart"; the 6 is the length of "object". There the
    // colon is at 13, so the 7 characters from 6 hold the name. Without a colon the rest is the
    // class and no name is written.
    void ObjectLine(const std::string& line)
    {
        const std::size_t colon = line.find(':');
        std::string className, tag;
        if (colon != std::string::npos) {
            className = Trim(line.substr(colon + 1));
            const std::string name = colon > 6 ? Trim(line.substr(6, colon - 6)) : std::string();
            tag = XmlEscape(className) + " Name=\"" + XmlEscape(name) + "\"";
        } else {
            className = Trim(line.substr(6));
            tag = XmlEscape(className);
        }
        if (j_ + 1 >= input_.Count()) Fail(j_, "the object has no end line");
        // An object with nothing in it becomes a single self-closed element. It is not put on the
        // stack, and j_ moves onto its end line, which the caller then passes.
        if (SameText(Trim(input_[j_ + 1]), "END")) {
            Emit("<" + tag + "/>");
            ++j_;
            return;
        }
        Emit("<" + tag + ">");
        // The plain class name is kept, not the tag with the Name attribute, because the closing
        // element may carry only the name.
        objects_.StackPush(className);
        objectLines_.push_back(j_);
        indent_ += 2;
    }

    // The lines after "Name = (" up to the one ending in ")" (or "}" for binary data).
    void ListValues()
    {
        // Remembered for the message: a missing bracket shows only at the end of the input, far
        // from where the list began.
        const int start = j_;
        indent_ += 2;
        for (;;) {
            if (++j_ >= input_.Count()) Fail(start, "the list is not closed");
            Progress();
            std::string item = Trim(input_[j_]);
            const char last = item.empty() ? '\0' : item.back();
            // Looks only at the last character. A quoted item 'a)' ends in an apostrophe and does
            // not close the list, while 'b') is an item and the end at once.
            const bool closes = last == ')' || last == '}';
            if (closes) item.pop_back();
            Emit("<String value=\"" + XmlEscape(item) + "\"/>");
            if (closes) break;
        }
        ++j_;
    }

    // The items after "Name = <" up to "end>". Lists and collections inside an item become
    // elements of their own, as outside.
    void CollectionItems()
    {
        struct TOpenCollection {
            int line;
            TStringsStack items;
        };
        // A stack in place of recursion: the last entry is the collection being read, with the
        // line that opened it and the names of its elements still open.
        std::vector<TOpenCollection> open;
        open.push_back({j_, {}});
        indent_ += 2;
        while (!open.empty()) {
            if (++j_ >= input_.Count()) Fail(open.back().line, "the collection is not closed");
            Progress();
            const std::string item = Trim(input_[j_]);
            const std::string upper = UpperCase(item);
            const std::size_t equals = item.find('=');
            if (equals != std::string::npos) {
                const std::string name = Trim(item.substr(0, equals));
                const std::string value = Trim(item.substr(equals + 1));
                if (value == "(" || value == "{") {
                    Emit("<" + XmlEscape(name) + ">");
                    ListValues();
                    // The loop adds one before each read, so without this step back the line after
                    // the list would be lost.
                    --j_;  // ListValues stepped past its last line
                    CloseElement(name);
                } else if (value == "<") {
                    Emit("<" + XmlEscape(name) + ">");
                    // Must precede the push onto open, after which back() is the nested
                    // collection.
                    open.back().items.StackPush(name);  // closed with the nested collection
                    open.push_back({j_, {}});
                    indent_ += 2;
                } else {
                    Emit("<" + XmlEscape(name) + " value=\"" + XmlEscape(value == "<>" ? std::string() : value) +
                         "\"/>");
                }
            } else if (upper == "END" || upper == "END>") {
                // A reference into open, so the entry may be removed only after its last use
                // below.
                TStringsStack& items = open.back().items;
                // "end" closes one item and needs one to be open. "end>" closes the last item and
                // the collection together, and may also stand alone after the items were closed or
                // where there were none.
                if (items.Count() == 0) {
                    if (upper == "END") Fail(j_, "end without a collection item");
                } else {
                    CloseElement(items.StackPop());
                }
                if (upper == "END>") {
                    // Lines that opened items without an end of their own close with the collection.
                    while (items.Count() > 0) CloseElement(items.StackPop());
                    open.pop_back();
                    // The nested collection's own name waits in the list of the one around it,
                    // where it was put when it opened.
                    if (!open.empty()) CloseElement(open.back().items.StackPop());
                }
            } else if (!item.empty()) {
                // Any other line, normally "item", opens an element named after its text, which
                // the matching end closes.
                Emit("<" + XmlEscape(item) + ">");
                open.back().items.StackPush(item);
                indent_ += 2;
            }
        }
        // The caller closes the outermost collection's own element.
        ++j_;
    }

    static constexpr int kStepLines = 4096;
    const TConvertStep& step_;
    int nextStep_ = 0;
    TStringList input_;
    TStringList output_;
    // Blanks in front of the next element, 2 for each open one. Opening and closing have to
    // balance, which Convert asserts at the end.
    int indent_ = 0;
    // Names opened by dotted prefixes, outermost first, and for a while the property whose list or
    // collection is being read.
    TStringsStack path_;
    TStringsStack objects_;
    std::vector<int> objectLines_;
    // Index of the line being converted, shared by all methods; each leaves it where its caller
    // expects to go on.
    int j_ = 0;
};

}  // namespace

void ConvertTextStreamToXml(TStream& stream, bool withDeclaration, const TConvertStep& step)
{
    // As the other conversions, it writes where it read: what the stream holds before stays.
    const std::int64_t start = stream.Position();
    std::string text(static_cast<std::size_t>(std::max<std::int64_t>(0, stream.Remaining())), '\0');
    if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    // Everything that can reject the input happens here, before the first write. The XML then
    // starts where the text started: from position 100 with 50 bytes of XML, the stream ends at
    // 150.
    const std::string xml = TTextToXml(text, step).Convert(withDeclaration);
    stream.SetPosition(start);
    stream.WriteString(xml);
    // A shorter XML leaves none of the component text behind it.
    stream.SetSize(start + static_cast<std::int64_t>(xml.size()));
}

// ---------------------------------------------------------------- streaming, module

void RegisterClassForStreaming(const TClassInfo& info)
{
    ActivateControlClassGroup();
    RegisterClass(info);
}

void DuvProcsInitialization() { ResetDefaultColorPalette(); }

void DuvProcsFinalization()
{
    // DefaultPaletteColor falls back to the built-in colours from here on, so late callers still
    // get an answer.
    DefaultColorPalette.clear();
    ListSeparator = ";";
}

// ---------------------------------------------------------------- parallel preparation

struct TPooledThread::TWorker {
    // Guards Job and Running. The one condition variable serves both directions: a new job wakes
    // the worker, an ended one wakes join.
    std::mutex Lock;
    std::condition_variable Changed;
    std::function<void()> Job;
    bool Running = false;  // a job given and not yet ended
};

namespace {

// Workers waiting for a job. Never freed: the process's end ends them where they wait.
std::mutex idleLock;
auto* const idleWorkers = new std::vector<TPooledThread::TWorker*>;

}  // namespace

// The endless loop of a pooled thread: wait for a job, run it, report its end. The job must not
// throw, as nothing here catches it and an exception leaving a thread ends the process.
void TPooledThread::Serve(TWorker* worker)
{
    std::unique_lock lock(worker->Lock);
    for (;;) {
        // Checking Running covers a job handed over before the thread got here, as well as
        // wake-ups without a cause.
        worker->Changed.wait(lock, [worker] { return worker->Running; });
        std::function<void()> job = std::move(worker->Job);
        // The job runs without the lock, so a thread in join can take it and wait properly.
        lock.unlock();
        job();
        // What the job holds goes before the job counts as ended.
        job = nullptr;
        lock.lock();
        worker->Running = false;
        worker->Changed.notify_all();
    }
}

// Takes the worker returned last, or starts a new thread when none is idle. Once off the idle list
// the worker serves this object alone until join puts it back.
TPooledThread::TPooledThread(std::function<void()> job)
{
    TWorker* worker = nullptr;
    {
        const std::lock_guard lock(idleLock);
        if (!idleWorkers->empty()) {
            worker = idleWorkers->back();
            idleWorkers->pop_back();
        }
    }
    if (!worker) {
        // Owned here until the thread has started, so a failed start frees it. After release it
        // lives as long as the process.
        auto made = std::make_unique<TWorker>();
        std::thread(Serve, made.get()).detach();
        worker = made.release();
    }
    {
        const std::lock_guard lock(worker->Lock);
        worker->Job = std::move(job);
        worker->Running = true;
    }
    worker->Changed.notify_all();
    worker_ = worker;
}

// Waits for the job's end and returns the worker to the idle list. A second call finds no worker
// and returns at once.
void TPooledThread::join()
{
    if (!worker_) return;
    {
        std::unique_lock lock(worker_->Lock);
        worker_->Changed.wait(lock, [this] { return !worker_->Running; });
    }
    const std::lock_guard lock(idleLock);
    // Only after the job has ended: a worker put back earlier could be given a second job on top
    // of the running one.
    idleWorkers->push_back(std::exchange(worker_, nullptr));
}

TParallel::TParallel(TParallelGroup& group, int workerIndex, std::int64_t firstIndex, const TParallelProc& proc,
                     TObject* data)
    : Proc(proc), CurrentIndex(firstIndex), WorkerIndex(workerIndex), Group(&group), Data(data)
{
}

// Runs the worker's own first index, then takes further ones from the shared counter until the
// range is used up or a worker has failed. Quick workers thus take over more indexes.
void TParallel::Execute()
{
    try {
        // With more workers than indexes, the surplus ones start beyond the end and do nothing.
        if (CurrentIndex <= Group->LastIndex) Proc(Data, static_cast<int>(CurrentIndex));
        // Once any worker failed the others take no further index.
        while (!Group->Failed()) {
            // NextIndex holds the last index given out. The atomic add gives each worker a
            // different one: after a start with indexes 0 to 3 it holds 3, and the next worker
            // gets 4.
            CurrentIndex = Group->NextIndex.fetch_add(1) + 1;
            if (CurrentIndex > Group->LastIndex) break;
            Proc(Data, static_cast<int>(CurrentIndex));
        }
    } catch (...) {
        // An exception must not leave the pooled thread's job; it is stored and thrown again in
        // the calling thread.
        Group->Fail(std::current_exception());
    }
}

TParallelGroup::TParallelGroup(int startIndex, int lastIndex)
    : NextIndex(startIndex), StartIndex(startIndex), LastIndex(lastIndex)
{
}

void TParallelGroup::Fail(std::exception_ptr error)
{
    {
        std::lock_guard<std::mutex> lock(errorLock_);
        // Several workers may fail at once; the first error to arrive is the one reported.
        if (!firstError_) firstError_ = error;
    }
    // Set after the error is stored, so whoever sees the flag finds the error in place.
    failed_.store(true, std::memory_order_release);
}

void TParallelGroup::Run(int threads, TThreadPriority, const TParallelProc& proc, TObject* data)
{
    // Raising a thread's priority needs privileges on Linux; the workers run at the caller's.
    Workers.clear();
    for (int i = 0; i < threads; ++i) Workers.push_back(std::make_unique<TParallel>(*this, i, StartIndex + i, proc, data));
    RunningCount = threads;
    // The first indexes are already dealt out to the workers, so the counter starts at the last of
    // them. This has to be done before any thread runs.
    NextIndex = StartIndex + threads - 1;
    std::vector<TPooledThread> running;
    // With room for all, an exception in the loop below does not come from growing the vector.
    running.reserve(Workers.size());
    for (std::size_t i = 0; i < Workers.size(); ++i) {
        try {
            TParallel* worker = Workers[i].get();
            running.emplace_back([this, worker] {
                worker->Execute();
                RunningCount.fetch_sub(1);
            });
        } catch (...) {
            // No thread for this worker and the ones after it: stop the others and report.
            RunningCount.fetch_sub(static_cast<int>(Workers.size() - i));
            // Makes the workers already running stop before their next index; the error comes out
            // at the end of Run like one from a job.
            Fail(std::current_exception());
            break;
        }
    }
    // The threads use this group and its workers through plain pointers, so all must have ended
    // before the workers are cleared or an error leaves the method.
    for (TPooledThread& thread : running) thread.join();
    assert(RunningCount == 0);
    Workers.clear();
    if (firstError_) std::rethrow_exception(firstError_);
}

int TDuvCPU::CountProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the processors this thread may run on, which can be fewer than the machine has, for
    // example in a container. If the call fails, the number of processors online is used, and at
    // least 1.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

void TDuvCPU::RunParallelRange(int startIndex, int endIndex, TThreadPriority priority, const TParallelProc& proc,
                               TObject* data, int threads)
{
    if (endIndex < startIndex) return;
    // Runs in the calling thread in index order, and an exception ends the loop at once. With more
    // threads the order of the indexes is not defined.
    if (threads <= 1) {
        // A 64-bit counter, as an int could not step past an endIndex at the top of its range.
        for (std::int64_t i = startIndex; i <= endIndex; ++i) proc(data, static_cast<int>(i));
        return;
    }
    // A new group for each call, because Run does not reset an earlier failure.
    TParallelGroup group(startIndex, endIndex);
    group.Run(threads, priority, proc, data);
}
