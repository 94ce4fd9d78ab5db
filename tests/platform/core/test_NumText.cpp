/*
 * Checks the conversion between numbers and text: floats written in general form and through
 * masks, floats and integers read back, rounding, division, locale settings and decimal text
 * handled digit by digit. Most checks are tables of cases, run as parameterized tests or in loops.
 * Separators come either from an explicit settings argument or from the current settings, which
 * ScopedFormatSettings replaces until it goes out of scope. The locale tests share a fixture that
 * compiles real locales into a temporary folder once and points LOCPATH there for each test.
 */
#include "platform/core/NumText.h"

#include "platform/core/SysUtils.h"
#include "ConvertErrorCheck.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <locale.h>
#include <string>
#include <vector>

// glibc keeps a few bytes of its locale search path when LOCPATH is set; not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

// Swaps the two separators of the invariant settings and leaves the rest alone, so comma behaviour
// can be tested without any locale installed.
TFormatSettings CommaSettings() {
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.DecimalSeparator = ',';
    settings.ThousandSeparator = '.';
    return settings;
}

struct FloatCase {
    double value;
    const char* text;
};

// Ties the parameter type to the test, so each FloatCase runs and is reported as a test of its
// own.
class FloatToStrTest : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatToStrTest, GeneralTextWithFifteenDigits) {
    // FloatToStr with one argument uses the current settings, so they are fixed here for the
    // length of the test.
    ScopedFormatSettings invariant(TFormatSettings::Invariant());
    EXPECT_EQ(FloatToStr(GetParam().value), GetParam().text) << GetParam().value;
}

const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, FloatToStrTest,
    testing::Values(FloatCase{1.5, "1.5"}, FloatCase{0.1, "0.1"}, FloatCase{100, "100"}, FloatCase{0, "0"},
                    FloatCase{-0.0, "0"}, FloatCase{0.1 + 0.2, "0.3"}, FloatCase{1.0 / 3, "0.333333333333333"},
                    FloatCase{2.0 / 3, "0.666666666666667"}, FloatCase{-2.25, "-2.25"},
                    FloatCase{999999999999999, "999999999999999"}, FloatCase{1e15, "1E15"}, FloatCase{1e16, "1E16"},
                    // rounding to 15 digits can carry into one more digit before the point
                    FloatCase{999999999999999.9, "1E15"}, FloatCase{123456789012345678.0, "1.23456789012346E17"},
                    FloatCase{1.23456789012346e20, "1.23456789012346E20"}, FloatCase{-4e100, "-4E100"},
                    FloatCase{0.0001, "0.0001"}, FloatCase{0.00012345, "0.00012345"}, FloatCase{1e-5, "1E-5"},
                    FloatCase{1.5e-7, "1.5E-7"}, FloatCase{-1.5e-300, "-1.5E-300"}, FloatCase{5e-324, "4.94065645841247E-324"},
                    FloatCase{2147483648.0, "2147483648"}, FloatCase{12345.678, "12345.678"},
                    FloatCase{std::nan(""), "NAN"}, FloatCase{kInf, "INF"}, FloatCase{-kInf, "-INF"}));

TEST(FloatToStr, UsesTheDecimalSeparatorOfTheSettings) {
    ScopedFormatSettings comma(CommaSettings());
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    EXPECT_EQ(FloatToStr(-1.25e-7), "-1,25E-7");
    EXPECT_EQ(FloatToStr(1234567.5), "1234567,5");  // general text has no grouping
    // Settings passed as an argument win over the scoped ones.
    EXPECT_EQ(FloatToStr(1.5, TFormatSettings::Invariant()), "1.5");
}

struct MaskCase {
    const char* mask;
    double value;
    const char* text;
};

class FormatFloatTest : public testing::TestWithParam<MaskCase> {};

TEST_P(FormatFloatTest, Mask) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(FormatFloat(c.mask, c.value, TFormatSettings::Invariant()), c.text) << c.mask << " " << c.value;
}

// '#' shows a digit only where there is one, so 0 through "#" is empty and 0.5 through "#.##" is
// ".5", while '0' pads 12 to "0012". Digits beyond the places of the mask go in front of the first
// one, so 12345 through "00-00" keeps the dash before its last two digits.
INSTANTIATE_TEST_SUITE_P(
    Grouping, FormatFloatTest,
    testing::Values(MaskCase{"#,##0.###", 1234567.891, "1,234,567.891"}, MaskCase{"#,##0.###", 0, "0"},
                    MaskCase{"#,##0.###", 12.5, "12.5"}, MaskCase{"#,##0.###", -1234.0004, "-1,234"},
                    MaskCase{"#,##0.00", 999.999, "1,000.00"}, MaskCase{"#,###", 0, ""},
                    MaskCase{"#,###", 123456789, "123,456,789"}, MaskCase{"0000", 12, "0012"},
                    MaskCase{"00-00", 12345, "123-45"}, MaskCase{"#", 0, ""}, MaskCase{"#", 7.5, "8"},
                    MaskCase{"#.##", 0.5, ".5"}, MaskCase{"0.#", 3, "3"}, MaskCase{"0.0", 3, "3.0"},
                    MaskCase{"#.00", 0.256, ".26"}, MaskCase{"0.00#", 1.5, "1.50"}, MaskCase{"0.####", 1.00005, "1.0001"}));

// Halves go away from zero here, 2.5 to 3 and -2.5 to -3, unlike Rnd below, which goes to even. A
// value that rounds to zero loses its minus sign. Rounding may also raise the exponent: 0.0995 is
// 9.95E-2, which becomes 10.0E-2 and is written "1.0E-1". For 1e20 the mask gives way to general
// text.
INSTANTIATE_TEST_SUITE_P(
    Rounding, FormatFloatTest,
    testing::Values(MaskCase{"0", 0.5, "1"}, MaskCase{"0", 1.5, "2"}, MaskCase{"0", 2.5, "3"},
                    MaskCase{"0", -2.5, "-3"}, MaskCase{"0.00", 0.125, "0.13"}, MaskCase{"0.00", 0.375, "0.38"},
                    // ties as the value reads (and was typed), though 1.005 is stored a little
                    // below itself: a mask shows what a field of those decimals holds
                    MaskCase{"0.00", 1.005, "1.01"}, MaskCase{"0.00", 2.675, "2.68"}, MaskCase{"0.00", -1.115, "-1.12"},
                    MaskCase{"0.0", 0.95, "1.0"}, MaskCase{"0.0", 0.96, "1.0"}, MaskCase{"0.0", 0.94, "0.9"},
                    MaskCase{"0.0", -0.01, "0.0"}, MaskCase{"0.000000000000000000000", 0.1, "0.100000000000000000000"},
                    MaskCase{"0.00E+00", 1.005, "1.01E+00"}, MaskCase{"0.0E+0", 0.0995, "1.0E-1"},
                    MaskCase{"0.0", 1e20, "1E20"}));

// A percent sign is plain text and does not multiply the value by 100. Quoted text is copied as it
// is, so a ';' inside quotes starts no new section and a '#' there is no digit place. The minus
// sign goes before leading text, as in "-$3.50".
INSTANTIATE_TEST_SUITE_P(
    PercentAndLiterals, FormatFloatTest,
    testing::Values(MaskCase{"0.00 %", 12.345, "12.35 %"}, MaskCase{"##0.## %", 45.678, "45.68 %"},
                    MaskCase{"##0.## %", 100, "100 %"}, MaskCase{"0.0%", 0.04, "0.0%"},
                    MaskCase{"\"$\"0.00", -3.5, "-$3.50"}, MaskCase{"'#'0", 5, "#5"}, MaskCase{"0 \"a;b\"", 2, "2 a;b"},
                    MaskCase{"Total: 0", 42, "Total: 42"}));

// The sections are for positive, negative and zero values. The negative one gets the value without
// its sign, so -5 becomes "(5)"; when it is empty, the first is used and the minus stays. The
// choice follows the rounded value: 0.2 shows as 0 in the first section and therefore takes the
// third.
INSTANTIATE_TEST_SUITE_P(
    Sections, FormatFloatTest,
    testing::Values(MaskCase{"0;(0);zero", 5, "5"}, MaskCase{"0;(0);zero", -5, "(5)"},
                    MaskCase{"0;(0);zero", 0, "zero"}, MaskCase{"0;(0);zero", 0.2, "zero"},
                    MaskCase{"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"}, MaskCase{"#,##0.00;(#,##0.00)", 0, "0.00"},
                    MaskCase{"0.0;;\"nil\"", -2, "-2.0"}, MaskCase{"0.0;;\"nil\"", 0, "nil"}, MaskCase{"", 2.5, "2.5"},
                    MaskCase{"", -1e20, "-1E20"}));

// The places before the point set how many digits stand there: 12345 through "00e-0" is 12 times
// ten to the third, and 0.5 is 50 times ten to the minus second. "E+" writes the sign for positive
// exponents too, "E-" only for negative ones. Rounding 9.96 to one decimal gives 10.0, so the
// exponent goes up by one.
INSTANTIATE_TEST_SUITE_P(
    Exponent, FormatFloatTest,
    testing::Values(MaskCase{"#.0 \"x10\" E+0", 12345, "1.2 x10 E+4"}, MaskCase{"#.0 \"x10\" E+0", 0.00012, "1.2 x10 E-4"},
                    MaskCase{"#.0 \"x10\" E+0", 0, ".0 x10 E+0"}, MaskCase{"00e-0", 12345, "12e3"},
                    MaskCase{"00e-0", 0.5, "50e-2"}, MaskCase{"00e-0", -12345, "-12e3"},
                    MaskCase{"0.###E+00", 0.000123456, "1.235E-04"}, MaskCase{"0.00E-000", 6.02e23, "6.02E023"},
                    MaskCase{"0.0e+0", 9.96, "1.0e+1"}, MaskCase{"#.# x10E-#", 0.25, "2.5 x10E-1"}));

TEST(FormatFloat, CommaLocaleSeparators) {
    ScopedFormatSettings comma(CommaSettings());
    // A mask is written with ',' for grouping and '.' for the decimal point under any settings;
    // only the output takes the separators of the settings.
    EXPECT_EQ(FormatFloat("#,##0.###", 1234567.891), "1.234.567,891");
    EXPECT_EQ(FormatFloat("0.00 %", 12.5), "12,50 %");
    EXPECT_EQ(FormatFloat("#.0 \"x10\" E+0", 12345), "1,2 x10 E+4");
}

TEST(FormatFloat, NonFiniteValues) {
    // A value that is not finite ignores the mask and gives the same text as FloatToStr.
    EXPECT_EQ(FormatFloat("0.00", std::nan(""), TFormatSettings::Invariant()), "NAN");
    EXPECT_EQ(FormatFloat("0.00", -kInf, TFormatSettings::Invariant()), "-INF");
}

struct FloatParseCase {
    const char* text;
    double value;
};

class StrToFloatTest : public testing::TestWithParam<FloatParseCase> {};

TEST_P(StrToFloatTest, Reads) {
    ScopedFormatSettings invariant(TFormatSettings::Invariant());
    EXPECT_DOUBLE_EQ(StrToFloat(GetParam().text), GetParam().value) << GetParam().text;
}

// Blanks and tabs around the number are accepted, and digits may be missing on one side of the
// point. A number too small for a double reads as 0, whereas one too large, such as "1e999", is
// among the rejected texts below.
INSTANTIATE_TEST_SUITE_P(Cases, StrToFloatTest,
                         testing::Values(FloatParseCase{"1.5", 1.5}, FloatParseCase{"  -2.25\t", -2.25}, FloatParseCase{"+7", 7},
                                         FloatParseCase{".5", 0.5}, FloatParseCase{"3.", 3}, FloatParseCase{"1E15", 1e15},
                                         FloatParseCase{"1.5e-7", 1.5e-7}, FloatParseCase{"2E+3", 2000},
                                         FloatParseCase{"0.333333333333333", 0.333333333333333},
                                         FloatParseCase{"1e-400", 0}));

TEST(StrToFloat, BadTextRaisesConvertError) {
    ScopedFormatSettings invariant(TFormatSettings::Invariant());
    for (const char* text : {"", "  ", "abc", "1.5x", "1,5", "1.2.3", "--1", "e5", "1e", "1e+", ".", "1 000", "1e999", "0x10"}) {
        // The start value 42 must still be there after a failed attempt, so callers can rely on
        // their variable being left alone.
        double value = 42;
        EXPECT_FALSE(TryStrToFloat(text, value)) << text;
        EXPECT_EQ(value, 42) << text;
        ExpectConvertError([&] { StrToFloat(text); }, "'" + std::string(text) + "' is not a valid floating point value");
    }
}

TEST(StrToFloat, CommaLocaleReadsCommaOnly) {
    ScopedFormatSettings comma(CommaSettings());
    EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat("-1,25E-7"), -1.25e-7);
    // In these settings '.' is the thousands separator, and reading does not accept it, not even
    // as grouping.
    EXPECT_THROW(StrToFloat("1.5"), EConvertError);
    EXPECT_DOUBLE_EQ(StrToFloat("1.5", TFormatSettings::Invariant()), 1.5);
}

TEST(StrToFloat, ReadsBackWhatFloatToStrWrites) {
    ScopedFormatSettings comma(CommaSettings());
    for (double value : {0.1, -123.456, 1e300, 4.94065645841247E-324, 1.0 / 7, 1e15, 1.5e-7}) {
        // The texts are compared, not the doubles: 1.0 / 7 loses the digits after the fifteenth
        // when it is written, so the double read back may differ, but writing it again must give
        // the same text.
        EXPECT_EQ(FloatToStr(StrToFloat(FloatToStr(value))), FloatToStr(value));
    }
    // NaN is not equal to itself, so it needs isnan and not a comparison.
    EXPECT_TRUE(std::isnan(StrToFloat("NAN")));
    EXPECT_EQ(StrToFloat("-INF"), -kInf);
    EXPECT_EQ(StrToFloat("inf"), kInf);
}

TEST(StrToInt, ReadsAndRejects) {
    EXPECT_EQ(StrToInt(" 42 "), 42);
    EXPECT_EQ(StrToInt("-17"), -17);
    EXPECT_EQ(StrToInt("+5"), 5);
    EXPECT_EQ(StrToInt("2147483647"), INT_MAX);
    EXPECT_EQ(StrToInt("-2147483648"), INT_MIN);
    // 2147483648 and -2147483649 lie one step outside the range of int and must be refused, not
    // wrapped around. Each text is tried through all three functions: one returns false, one gives
    // the default and one raises the error.
    for (const char* text : {"", "-", "1.5", "12a", "2147483648", "-2147483649", "99999999999999999999", "1 2"}) {
        int value = 9;
        EXPECT_FALSE(TryStrToInt(text, value)) << text;
        EXPECT_EQ(value, 9);
        EXPECT_EQ(StrToIntDef(text, -1), -1) << text;
        ExpectConvertError([&] { StrToInt(text); }, "'" + std::string(text) + "' is not a valid integer value");
    }
    // The smallest long long has to be computed, because the literal 9223372036854775808 does not
    // fit the type before the minus is applied.
    EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), "-9223372036854775808");
}

TEST(Rnd, HalvesGoToEven) {
    // A half goes to the even neighbour, so 0.5 gives 0 and both 1.5 and 2.5 give 2. The last
    // value is an exact half beyond the range of a 32-bit integer.
    const std::pair<double, long long> cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},   {3.5, 4},  {-0.5, 0},
                                                  {-1.5, -2}, {-2.5, -2}, {0.49, 0}, {2.51, 3}, {-2.51, -3},
                                                  {1e10 + 0.5, 10000000000LL}};
    for (auto [value, expected] : cases) EXPECT_EQ(Rnd(value), expected) << value;
}

TEST(Rnd, ValuesThatAreNoPixelStayDefined) {
    EXPECT_EQ(Rnd(std::nan("")), 0);
    // Values outside the range stop at its ends, where a plain cast from double would be
    // undefined.
    EXPECT_EQ(Rnd(kInf), LLONG_MAX);
    EXPECT_EQ(Rnd(-1e300), LLONG_MIN);
}

TEST(Div, TruncatesTowardZero) {
    EXPECT_EQ(Div(7, 2), 3);
    EXPECT_EQ(Div(-7, 2), -3);
    EXPECT_EQ(Div(7, -2), -3);
    EXPECT_EQ(Div(-7, -2), 3);
    // This compiles only while Div can be evaluated at compile time.
    static_assert(Div(-9, 4) == -2);
}

TEST(Div, ByZeroRaisesInsteadOfStopping) {
    EXPECT_THROW(Div(1, 0), EDivByZero);
    // The true quotient is one more than LLONG_MAX. The built-in division is undefined for this
    // pair, so Div has to treat it apart and returns LLONG_MIN.
    EXPECT_EQ(Div(LLONG_MIN, -1), LLONG_MIN);
}

TEST(FormatSettings, ScopedSettingsAreRestored) {
    const char before = FormatSettings().DecimalSeparator;
    {
        ScopedFormatSettings comma(CommaSettings());
        EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
        {
            ScopedFormatSettings invariant(TFormatSettings::Invariant());
            EXPECT_EQ(FloatToStr(0.5), "0.5");
        }
        // The end of the inner scope has to bring back the comma settings, not the ones from
        // before the test.
        EXPECT_EQ(FloatToStr(0.5), "0,5");
    }
    EXPECT_EQ(FormatSettings().DecimalSeparator, before);
}

TEST(FormatSettings, InvariantHasEnglishNames) {
    TFormatSettings settings = TFormatSettings::Invariant();
    EXPECT_EQ(settings.DecimalSeparator, '.');
    // Month and day arrays start at index 0, and the days start with Sunday. FirstWeekDay counts
    // the same way, so 0 is Sunday.
    EXPECT_EQ(settings.ShortMonthNames[0], "Jan");
    EXPECT_EQ(settings.LongMonthNames[11], "December");
    EXPECT_EQ(settings.ShortDayNames[0], "Sun");
    EXPECT_EQ(settings.LongDayNames[6], "Saturday");
    EXPECT_EQ(settings.FirstWeekDay, 0);
}

TEST(FormatSettings, CAndUnknownLocalesFallBackToInvariant) {
    // A name the system does not know gives the invariant settings just as "C" does, without an
    // error.
    for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
        TFormatSettings settings = TFormatSettings::FromLocaleName(name);
        EXPECT_EQ(settings.DecimalSeparator, '.') << name;
        EXPECT_EQ(settings.ThousandSeparator, ',') << name;
        EXPECT_EQ(settings.ShortDateFormat, TFormatSettings::Invariant().ShortDateFormat) << name;
        EXPECT_EQ(settings.LongMonthNames[0], "January") << name;
    }
}

// Real locales compiled from the C library's sources into a temporary folder (LOCPATH), so the
// test does not depend on which locales the machine has generated.
class RealLocaleTest : public testing::Test {
protected:
    // Runs once before the tests of this suite. Each early return leaves ready_ false, which makes
    // SetUp skip the tests.
    static void SetUpTestSuite() {
        if (std::system("command -v localedef >/dev/null 2>&1") != 0) return;
        folder_ = new qbtest::TempDir;
        for (const char* name : {"de_DE", "en_US"}) {
            // The output name contains a folder, so localedef writes the locale there and not into
            // the system's archive, and needs no special rights.
            std::string command = std::string("localedef -i ") + name + " -f UTF-8 '" + folder_->file(std::string(name) + ".UTF-8") + "' >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0) return;
        }
        // Set only after both locales have been compiled, so a test does not run with half of
        // them.
        ready_ = true;
    }
    static void TearDownTestSuite() {
        // The pointer is still null when localedef was not found, and deleting null does nothing.
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "localedef or the locale sources are missing";
        // glibc searches the folder named by LOCPATH for locales, so this has to be set before a
        // test asks for one by name.
        setenv("LOCPATH", folder_->path().c_str(), 1);
    }
    void TearDown() override { unsetenv("LOCPATH"); }

    // Google Test makes a new fixture object for each test, so the folder and the flag are static
    // to be shared.
    static inline qbtest::TempDir* folder_ = nullptr;
    static inline bool ready_ = false;
};

TEST_F(RealLocaleTest, SettingsOfTheLocale) {
    // The '/' in a date pattern stands for the date separator, which is why German dates have the
    // pattern "dd/mm/yyyy" with '.' as separator. A firstWeekDay of 1 is Monday. The German AM
    // text is empty, and the German time patterns have no AMPM.
    const struct {
        const char* name;
        char decimal, thousands, dateSeparator;
        const char *shortDate, *longDate, *longTime, *shortTime, *am, *march, *sunday, *currency;
        int firstWeekDay;
        const char* grouped;  // 1234.5 with "#,##0.###"
    } cases[] = {
        {"de_DE.UTF-8", ',', '.', '.', "dd/mm/yyyy", "dddd dd mmmm yyyy", "hh:nn:ss", "hh:nn", "", "M\xC3\xA4rz", "So",
         "\xE2\x82\xAC", 1, "1.234,5"},
        {"en_US.UTF-8", '.', ',', '/', "mm/dd/yyyy", "dddd dd mmmm yyyy", "hh:nn:ss AMPM", "hh:nn AMPM", "AM", "March",
         "Sun", "$", 0, "1,234.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFormatSettings settings = TFormatSettings::FromLocaleName(c.name);
        EXPECT_EQ(settings.DecimalSeparator, c.decimal);
        EXPECT_EQ(settings.ThousandSeparator, c.thousands);
        EXPECT_EQ(settings.DateSeparator, c.dateSeparator);
        EXPECT_EQ(settings.TimeSeparator, ':');
        EXPECT_EQ(settings.ShortDateFormat, c.shortDate);
        EXPECT_EQ(settings.LongDateFormat, c.longDate);
        EXPECT_EQ(settings.LongTimeFormat, c.longTime);
        EXPECT_EQ(settings.ShortTimeFormat, c.shortTime);
        EXPECT_EQ(settings.TimeAMString, c.am);
        EXPECT_EQ(settings.LongMonthNames[2], c.march);
        EXPECT_EQ(settings.ShortDayNames[0], c.sunday);
        EXPECT_EQ(settings.CurrencyString, c.currency);
        EXPECT_EQ(settings.FirstWeekDay, c.firstWeekDay);
        EXPECT_EQ(FormatFloat("#,##0.###", 1234.5, settings), c.grouped);
        // Writing and reading with the same settings must agree, whichever decimal separator they
        // use.
        EXPECT_EQ(StrToFloat(FloatToStr(2.75, settings), settings), 2.75);
    }
}

TEST_F(RealLocaleTest, FromLocaleReadsTheEnvironment) {
    const char* saved = std::getenv("LC_ALL");
    // The value is copied before setenv changes the variable, because the pointer from getenv may
    // no longer be valid afterwards.
    std::string savedValue = saved ? saved : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    TFormatSettings settings = TFormatSettings::FromLocale();
    // The environment is put back before the checks, and a variable that was not set is removed
    // again, not left as an empty one.
    if (saved) {
        setenv("LC_ALL", savedValue.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    EXPECT_EQ(settings.DecimalSeparator, ',');
    EXPECT_EQ(settings.LongDayNames[0], "Sonntag");
}

// The GUI library sets the process's C locale from the environment at start: number text is the
// same under a comma locale as under "C", for the user's settings and for files (invariant).
TEST_F(RealLocaleTest, NumberTextDoesNotDependOnTheProcessLocale) {
    const TFormatSettings german = TFormatSettings::FromLocaleName("de_DE.UTF-8");
    const TFormatSettings invariant = TFormatSettings::Invariant();
    const double values[] = {1, 2, 10, 12.25, 100, 0.001, 1234567.5, -3.5, 1e-20, 6.02e23};
    const char* const masks[] = {"0.00", "#,##0.##", "0.###E+00", "#,##0"};
    // The same texts are produced twice, first in the locale the process has and then in the comma
    // locale, so any use of the C library's decimal point would show as a difference.
    const auto texts = [&] {
        std::vector<std::string> all;
        for (const double value : values) {
            all.push_back(FloatToStr(value, german));
            all.push_back(FloatToStr(value, invariant));
            for (const char* mask : masks) all.push_back(FormatFloat(mask, value, german));
        }
        return all;
    };
    const std::vector<std::string> inC = texts();
    const locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
    ASSERT_NE(comma, nullptr);
    // uselocale changes the locale of this thread only and returns the earlier one. That one must
    // be active again before freelocale, because a locale in use must not be freed.
    const locale_t before = uselocale(comma);
    const std::vector<std::string> inComma = texts();
    uselocale(before);
    freelocale(comma);
    EXPECT_EQ(inComma, inC);
    // Each value adds six texts: two general ones and then one for each mask. Index 2 is therefore
    // the value 1 through the first mask, and the check shows that the German settings were really
    // in use.
    EXPECT_EQ(inC[2], "1,00") << "1 as 0.00 in the German settings";
}

struct PatternCase {
    const char* cFormat;
    char dateSeparator;
    char timeSeparator;
    const char* pattern;
};

TEST(PatternFromLocaleFormat, ConvertsCFormats) {
    // The locale's own separators turn into '/' and ':', and minutes are "nn" because "mm" is the
    // month. Letters that would count as part of the pattern are put in quotes, such as the 'h' in
    // "%Hh%M". Bytes outside ASCII are copied, and "%Z" gives nothing.
    const PatternCase cases[] = {
        {"%d.%m.%Y", '.', ':', "dd/mm/yyyy"},
        {"%m/%d/%y", '/', ':', "mm/dd/yy"},
        {"%Y-%m-%d", '-', ':', "yyyy/mm/dd"},
        {"%H:%M:%S", '.', ':', "hh:nn:ss"},
        {"%I:%M:%S %p", '/', ':', "hh:nn:ss AMPM"},
        {"%r", '/', ':', "hh:nn:ss AMPM"},
        {"%e %B %Y", '/', ':', "d mmmm yyyy"},
        {"%-d. %b %Y", '.', ':', "d/ mmm yyyy"},
        {"%A, %d de %B", '/', ':', "dddd, dd \"de\" mmmm"},
        {"%Hh%M", '/', ':', "hh\"h\"nn"},
        {"%Y\xEB\x85\x84 %m\xEC\x9B\x94", '.', ':', "yyyy\xEB\x85\x84 mm\xEC\x9B\x94"},
        {"%Z %%", '/', ':', " %"},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(PatternFromLocaleFormat(c.cFormat, c.dateSeparator, c.timeSeparator), c.pattern) << c.cFormat;
}

}  // namespace

// Decimal text as a number field holds it: read from what the user typed, rounded as a person
// rounds, and from a double without digits it never had.
TEST(DecimalText, ReadRoundedAndWrittenDigitForDigit)
{
    struct Plain {
        const char* typed;
        char separator;
        const char* plain;
    };
    // The result uses '.' whatever separator was typed. Blanks at the ends, a plus sign and
    // needless leading zeros go away, but typed decimals stay, so "0012,50" becomes "12.50". An
    // empty result means the text was not accepted; an exponent, a wrong separator or a blank
    // inside leads to that.
    for (const Plain& c : {Plain{"  +0012,50 ", ',', "12.50"}, Plain{"-0", '.', "0"}, Plain{",5", ',', "0.5"},
                           Plain{"5,", ',', "5"}, Plain{"-000,000", ',', "0.000"}, Plain{"1e5", '.', ""}, Plain{"1.5", ',', ""},
                           Plain{"-", '.', ""}, Plain{"1 000", '.', ""}})
        EXPECT_EQ(PlainDecimal(c.typed, c.separator), c.plain) << c.typed;

    struct Rounded {
        const char* plain;
        int decimals;
        const char* rounded;
    };
    // Rounding works on the digits of the text, so a carry can add a digit, as in 9.995 to 10.00,
    // and numbers too long for a double stay exact. Halves go away from zero, missing decimals are
    // filled with zeros, and a result of zero has no minus sign.
    for (const Rounded& c : {Rounded{"9.995", 2, "10.00"}, Rounded{"-9.995", 2, "-10.00"}, Rounded{"-0.004", 2, "0.00"},
                             Rounded{"2.5", 0, "3"}, Rounded{"-2.5", 0, "-3"}, Rounded{"12", 2, "12.00"},
                             Rounded{"0.5", 0, "1"}, Rounded{"99999999999999999999.5", 0, "100000000000000000000"},
                             Rounded{"12345678901234567.894", 2, "12345678901234567.89"}})
        EXPECT_EQ(RoundDecimal(c.plain, c.decimals), c.rounded) << c.plain << " to " << c.decimals;

    struct Fixed {
        double value;
        int decimals;
        const char* text;
    };
    // The digits come from the short decimal form of the value, so 0.1 with 18 decimals ends in
    // zeros; its exact binary value would end in 6. For the same reason 1.005 rounds up, although
    // it is stored slightly below that.
    for (const Fixed& c : {Fixed{0.1, 18, "0.100000000000000000"}, Fixed{1.005, 2, "1.01"}, Fixed{-1.115, 2, "-1.12"}, Fixed{2.5, 0, "3"}, Fixed{-0.0, 2, "0.00"},
                           Fixed{-0.001, 2, "0.00"}, Fixed{1e20, 0, "100000000000000000000"}, Fixed{2.5, 1, "2.5"}})
        EXPECT_EQ(FixedDecimal(c.value, c.decimals), c.text) << c.value;

    // The typed text is returned only when it says more than the double can hold. 9007199254740993
    // is 2 to the 53rd plus 1, which a double cannot store, so the digits are kept. The number
    // before it is exact and gives an empty text, and so do trailing zeros after 0.1.
    EXPECT_EQ(DigitsBeyondDouble("9007199254740993", 9007199254740992.0), "9007199254740993");
    EXPECT_EQ(DigitsBeyondDouble("9007199254740992", 9007199254740992.0), "");
    EXPECT_EQ(DigitsBeyondDouble("0.100000000000000000", 0.1), "");
    EXPECT_EQ(DigitsBeyondDouble("-12345678901234567.89", -12345678901234567.89), "-12345678901234567.89");
}
