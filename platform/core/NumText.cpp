/*
 * Turns numbers into text and text into numbers, under format settings that are fixed or read from
 * the system locale. The locale's date and time formats are translated into pattern letters. Float
 * output goes from double to TDecimal, a digit string with a power of ten, is rounded in decimal
 * and then written in general form or through a mask. Input is checked and rewritten into the C
 * library's form before strtod_l sees it. The plain decimal functions work with '.' and digit
 * strings. Overloads without settings use the shared FormatSettings, and the hooks at the end swap
 * its separator for '.'.
 */
#include "platform/core/NumText.h"

#include "platform/core/SysUtils.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Format settings

namespace {

const std::array<std::string, 12> kShortMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<std::string, 12> kLongMonths{"January", "February", "March",     "April",
                                              "May",     "June",     "July",      "August",
                                              "September", "October", "November", "December"};
const std::array<std::string, 7> kShortDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const std::array<std::string, 7> kLongDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};

bool IsUtf8Codeset(const std::string& codeset) {
    return codeset == "UTF-8" || codeset == "utf8" || codeset == "UTF8";
}

// Locale texts come in the locale's own code set; inside the program text is UTF-8.
std::string ToUtf8(const std::string& text, const std::string& codeset) {
    // ASCII text and text marked as UTF-8 pass straight through. An unknown code set, or bytes
    // that do not convert, also give the text back as it came, so the result is no proof of a
    // conversion.
    if (IsUtf8Codeset(codeset) || std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }))
        return text;
    iconv_t cd = iconv_open("UTF-8", codeset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string in = text;
    // Sized for four bytes per input byte, the longest a UTF-8 character can be; outLeft tells
    // afterwards how much was not used.
    std::string out(in.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return text;
    out.resize(out.size() - outLeft);
    return out;
}

// A separator must be one byte here; wide ones (a narrow no-break space) become a blank.
char SeparatorChar(const std::string& text, char fallback) {
    // The count is of bytes, not characters: a blank that takes three bytes in UTF-8 comes out as
    // ' '. Empty text means that the locale names no separator, and the fallback is used.
    if (text.size() == 1) return text[0];
    if (text.empty()) return fallback;
    return ' ';
}

bool IsCLocaleName(const std::string& name) {
    return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// Letters and quotes of the pattern language must be quoted when a locale format has them as text.
bool NeedsQuoting(char c) {
    // PatternFromLocaleFormat writes '/' and ':' bare for the date and time separators, so the
    // same characters as plain text need quotes.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '/' || c == ':';
}

std::string ConversionPattern(char conversion, bool noPadding) {
    switch (conversion) {
        case 'd': return noPadding ? "d" : "dd";
        case 'e': return "d";
        case 'm': return noPadding ? "m" : "mm";
        case 'y': return "yy";
        case 'Y': return "yyyy";
        case 'b':
        case 'h': return "mmm";
        case 'B': return "mmmm";
        case 'a': return "ddd";
        case 'A': return "dddd";
        case 'H':
        case 'I': return noPadding ? "h" : "hh";
        case 'k':
        case 'l': return "h";
        case 'M': return noPadding ? "n" : "nn";
        case 'S': return noPadding ? "s" : "ss";
        case 'p':
        case 'P': return "AMPM";
        case 'r': return "hh:nn:ss AMPM";
        case 'R': return "hh:nn";
        case 'T': return "hh:nn:ss";
        case 'D': return "mm/dd/yy";
        case 'F': return "yyyy-mm-dd";
        case 'n':
        case 't': return " ";
        case '%': return "%";
        default: return "";  // time zone, week numbers ...: nothing the pattern letters can show
    }
}

std::string Trimmed(const std::string& text) {
    size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    size_t last = text.size();
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

std::string CollapseBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return Trimmed(out);
}

// The long date: the locale's date-and-time format without its time fields, names written out.
std::string LongDateFromDateTimeFormat(const std::string& cFormat) {
    // With "%a %d %b %Y %r %Z" the time fields %r and %Z drop out, %a and %b become %A and %B, and
    // the blanks left behind are collapsed, which gives "%A %d %B %Y".
    static const std::string kTimeFields = "HIklMSpPrRTXZz";
    std::string dateOnly;
    for (size_t i = 0; i < cFormat.size(); ++i) {
        if (cFormat[i] != '%' || i + 1 >= cFormat.size()) {
            dateOnly += cFormat[i];
            continue;
        }
        size_t j = i + 1;
        while (j < cFormat.size() && std::strchr("-_0^#EO", cFormat[j])) ++j;
        if (j >= cFormat.size()) break;
        char conversion = cFormat[j];
        if (kTimeFields.find(conversion) == std::string::npos) {
            std::string field = cFormat.substr(i, j - i + 1);
            if (conversion == 'a') field.back() = 'A';
            if (conversion == 'b' || conversion == 'h') field.back() = 'B';
            dateOnly += field;
        }
        i = j;
    }
    return CollapseBlanks(dateOnly);
}

std::string ShortTimeFromLongTime(std::string pattern) {
    // Removes the seconds with the ':' before them, so "hh:nn:ss AMPM" becomes "hh:nn AMPM". A
    // pattern without that ':' loses just "ss".
    size_t pos = pattern.find(":ss");
    if (pos != std::string::npos) {
        pattern.erase(pos, 3);
    } else if ((pos = pattern.find("ss")) != std::string::npos) {
        pattern.erase(pos, 2);
    }
    return CollapseBlanks(pattern);
}

char FirstLiteral(const std::string& cFormat, char fallback) {
    for (size_t i = 0; i < cFormat.size(); ++i) {
        if (cFormat[i] == '%') {
            ++i;
            while (i < cFormat.size() && std::strchr("-_0^#EO", cFormat[i])) ++i;
            continue;
        }
        if (cFormat[i] != ' ') return cFormat[i];
    }
    return fallback;
}

// Owns one locale_t, freed in the destructor; copying is off, since two owners would free it
// twice. newlocale gives null for a name it does not know, so Valid must be checked before an item
// is read.
class TLocaleReader {
public:
    explicit TLocaleReader(const std::string& name)
        : locale_(newlocale(LC_NUMERIC_MASK | LC_TIME_MASK | LC_MONETARY_MASK, name.c_str(), nullptr)) {}
    ~TLocaleReader() {
        if (locale_) freelocale(locale_);
    }
    TLocaleReader(const TLocaleReader&) = delete;
    TLocaleReader& operator=(const TLocaleReader&) = delete;

    bool Valid() const { return locale_ != nullptr; }
    std::string Raw(nl_item item) const {
        const char* text = nl_langinfo_l(item, locale_);
        return text ? text : "";
    }
    std::string Text(nl_item item) const { return ToUtf8(Raw(item), Raw(CODESET)); }
    bool IsCLike() const {
        return IsCLocaleName(Raw(_NL_LOCALE_NAME(LC_TIME))) && IsCLocaleName(Raw(_NL_LOCALE_NAME(LC_NUMERIC)));
    }
    // 0 = Sunday; glibc counts from the start of its day-name list (a Sunday or a Monday).
    int FirstWeekDay() const {
        union {
            const char* text;
            unsigned int word;
        } weekStart{};
        // glibc returns this item as a number in place of a pointer, so it is stored through one
        // member of the union and read through the other.
        weekStart.text = nl_langinfo_l(_NL_TIME_WEEK_1STDAY, locale_);
        int listStart = weekStart.word == 19971201 ? 1 : 0;
        int first = static_cast<unsigned char>(nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, locale_)[0]);
        if (first < 1 || first > 7) return 0;
        // A first day of 2 in a list that starts on Sunday gives (0 + 2 - 1) % 7 = 1, Monday.
        return (listStart + first - 1) % 7;
    }

private:
    locale_t locale_;
};

void ReadNumbers(const TLocaleReader& locale, TFormatSettings& settings) {
    settings.DecimalSeparator = SeparatorChar(locale.Raw(RADIXCHAR), '.');
    // SeparatorChar gives ' ' for a separator of several bytes; that is no use as a decimal sign,
    // so '.' stands in.
    if (settings.DecimalSeparator == ' ') settings.DecimalSeparator = '.';
    char otherSeparator = settings.DecimalSeparator == ',' ? '.' : ',';
    settings.ThousandSeparator = SeparatorChar(locale.Raw(THOUSEP), otherSeparator);
    // The two must differ: with '.' for both, 1234.5 would show as 1.234.5.
    if (settings.ThousandSeparator == settings.DecimalSeparator) settings.ThousandSeparator = otherSeparator;
    std::string currency = locale.Text(CRNCYSTR);
    // In CRNCYSTR the first character tells where the symbol goes ('-' before the value, '+' after
    // it, '.' in place of the decimal sign); just the symbol is kept.
    if (!currency.empty() && std::strchr("-+.", currency[0])) currency.erase(0, 1);
    if (!currency.empty()) settings.CurrencyString = currency;
}

void ReadNames(const TLocaleReader& locale, TFormatSettings& settings) {
    for (int i = 0; i < 12; ++i) {
        // nl_langinfo numbers the names of a list in a row, so the first item plus i is the i-th
        // name, with January and Sunday at 0.
        settings.ShortMonthNames[i] = locale.Text(ABMON_1 + i);
        settings.LongMonthNames[i] = locale.Text(MON_1 + i);
    }
    for (int i = 0; i < 7; ++i) {
        settings.ShortDayNames[i] = locale.Text(ABDAY_1 + i);
        settings.LongDayNames[i] = locale.Text(DAY_1 + i);
    }
    settings.TimeAMString = locale.Text(AM_STR);
    settings.TimePMString = locale.Text(PM_STR);
    settings.FirstWeekDay = locale.FirstWeekDay();
}

void ReadDateFormats(const TLocaleReader& locale, TFormatSettings& settings) {
    std::string dateFormat = locale.Raw(D_FMT);
    std::string timeFormat = locale.Raw(T_FMT);
    if (timeFormat.empty()) timeFormat = "%H:%M:%S";
    if (timeFormat == "%r") timeFormat = "%I:%M:%S %p";
    // The separators are found first because PatternFromLocaleFormat turns these two characters
    // into '/' and ':'. An empty date format leaves the invariant one in settings.
    settings.DateSeparator = FirstLiteral(dateFormat, '/');
    settings.TimeSeparator = FirstLiteral(timeFormat, ':');
    char ds = settings.DateSeparator;
    char ts = settings.TimeSeparator;
    if (!dateFormat.empty()) settings.ShortDateFormat = ToUtf8(PatternFromLocaleFormat(dateFormat, ds, ts), locale.Raw(CODESET));
    std::string longDate = LongDateFromDateTimeFormat(locale.Raw(D_T_FMT));
    if (!longDate.empty()) settings.LongDateFormat = ToUtf8(PatternFromLocaleFormat(longDate, ds, ts), locale.Raw(CODESET));
    settings.LongTimeFormat = PatternFromLocaleFormat(timeFormat, ds, ts);
    settings.ShortTimeFormat = ShortTimeFromLongTime(settings.LongTimeFormat);
}

}  // namespace

// With '.' as the date separator "%d.%m.%Y" gives "dd/mm/yyyy", while "%d de %B" gives dd "de"
// mmmm. Letters gather in quoted, so that a word gets one pair of quotes, and what follows flushes
// them first to keep the order.
std::string PatternFromLocaleFormat(const std::string& cFormat, char dateSeparator, char timeSeparator) {
    std::string out;
    std::string quoted;  // a run of literal text waiting for its quotes
    auto flushQuoted = [&] {
        if (quoted.empty()) return;
        out += '"' + quoted + '"';
        quoted.clear();
    };
    for (size_t i = 0; i < cFormat.size(); ++i) {
        char c = cFormat[i];
        if (c != '%') {
            if (c == dateSeparator) {
                flushQuoted();
                out += '/';
            } else if (c == timeSeparator) {
                flushQuoted();
                out += ':';
            } else if (NeedsQuoting(c)) {
                if (c == '"') {
                    flushQuoted();
                    // A double quote can't stand inside double quotes, so it goes out in single
                    // ones.
                    out += "'\"'";
                } else {
                    quoted += c;
                }
            } else {
                flushQuoted();
                out += c;
            }
            continue;
        }
        flushQuoted();
        bool noPadding = false;
        size_t j = i + 1;
        while (j < cFormat.size() && std::strchr("-_0^#EO", cFormat[j])) {
            noPadding = noPadding || cFormat[j] == '-';
            ++j;
        }
        if (j >= cFormat.size()) break;
        out += ConversionPattern(cFormat[j], noPadding);
        i = j;
    }
    flushQuoted();
    return out;
}

TFormatSettings TFormatSettings::Invariant() {
    TFormatSettings settings;
    settings.ShortMonthNames = kShortMonths;
    settings.LongMonthNames = kLongMonths;
    settings.ShortDayNames = kShortDays;
    settings.LongDayNames = kLongDays;
    return settings;
}

TFormatSettings TFormatSettings::FromLocale() { return FromLocaleName(""); }

TFormatSettings TFormatSettings::FromLocaleName(const std::string& localeName) {
    TFormatSettings settings = Invariant();
    TLocaleReader locale(localeName);
    // Unknown and C-like locales get the invariant settings. These also underlie the rest: what a
    // locale does not supply stays as it is there.
    if (!locale.Valid() || locale.IsCLike()) return settings;
    ReadNumbers(locale, settings);
    ReadNames(locale, settings);
    ReadDateFormats(locale, settings);
    return settings;
}

TFormatSettings& FormatSettings() {
    // Filled from the locale at the first call and shared from then on. The reference is to the
    // live object, so a change through it reaches the conversions that are given no settings.
    // There is no lock, so change it while no other thread converts.
    static TFormatSettings settings = TFormatSettings::FromLocale();
    return settings;
}

void SetFormatSettings(const TFormatSettings& settings) { FormatSettings() = settings; }

// saved_ is filled before the body replaces the settings. Scopes must end in the reverse order of
// their start, or an older state comes back.
ScopedFormatSettings::ScopedFormatSettings(const TFormatSettings& settings) : saved_(FormatSettings()) {
    SetFormatSettings(settings);
}

ScopedFormatSettings::~ScopedFormatSettings() { SetFormatSettings(saved_); }

// ---------------------------------------------------------------------------------------------
// Decimal digits

namespace {

// |value| = 0.<digits> x 10^exponent; no trailing zeros; empty digits for zero.
struct TDecimal {
    // For example, 123.45 is "12345" with exponent 3, and 0.05 is "5" with exponent -1.
    std::string digits;
    int exponent = 0;
    bool IsZero() const { return digits.empty(); }
};

// The significant digits printf gives for |value| with `precision` digits after the first.
// printf writes the radix character of the process's C locale, which the GUI library sets from
// the environment (a comma in many): only the digits are taken.
TDecimal PrintedDigits(double absValue, int precision) {
    // With four decimals 123.45 prints as "1.2345e+02"; the digits "12345" are kept, and the
    // exponent 2 becomes 3 as the point moves before the first digit. Trailing zeros stay here,
    // and DecimalOfPlain cuts them after rounding.
    std::vector<char> buffer(precision + 32);
    std::snprintf(buffer.data(), buffer.size(), "%.*e", precision, absValue);
    TDecimal result;
    const char* p = buffer.data();
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') result.digits += *p;
    }
    result.exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    return result;
}

// glibc prints exact digits; 767 significant digits hold any double's whole expansion.
constexpr int kExactPrecision = 780;
constexpr int kQuickPrecision = 40;

// A printed rest of "5000..." may be a rounded-up "4999...": only the exact digits can tell.
bool RestIsAmbiguous(const std::string& rest) {
    return !rest.empty() && rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
}

// The class library keeps 18 significant digits when a mask asks for more decimals.
constexpr int kMaxMaskDigits = 18;

// A plain decimal ("120.0500") as digits and exponent.
TDecimal DecimalOfPlain(const std::string& plain) {
    // "120.0500" gives "12005" with exponent 3. For "0.05" the point stands at 1 and the first
    // non-zero digit at 2, so the exponent is -1. Zeros alone return empty digits.
    TDecimal result;
    const size_t point = std::min(plain.find('.'), plain.size());
    std::string digits = plain.substr(0, point) + (point < plain.size() ? plain.substr(point + 1) : "");
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return result;
    result.exponent = int(point) - int(first);
    digits.erase(0, first);
    digits.erase(digits.find_last_not_of('0') + 1);
    result.digits = digits;
    return result;
}

// |value| rounded half away from zero to `count` significant digits (count <= 0 allowed:
// the value then becomes zero or one unit of the next power of ten).
TDecimal RoundSignificant(double absValue, int count) {
    if (absValue == 0 || count < 0) return {};
    // Rounding 999.6 to three digits: the printed digits begin "9996" with exponent 3,
    // RoundDecimal makes "1.000" of them, DecimalOfPlain reads that as "1" with exponent 1, and
    // the sum 4 gives 0.1 x 10^4 = 1000.
    TDecimal printed = PrintedDigits(absValue, kQuickPrecision);
    std::string rest = printed.digits.substr(std::min<size_t>(count, printed.digits.size()));
    if (RestIsAmbiguous(rest)) {
        printed = PrintedDigits(absValue, kExactPrecision);
        rest = printed.digits.substr(std::min<size_t>(count, printed.digits.size()));
    }
    // 0.<digits> x 10^exponent, rounded to `count` places after the point
    TDecimal result = DecimalOfPlain(RoundDecimal("0." + printed.digits, count));
    result.exponent += printed.exponent;
    return result;
}

// Masks round as the number fields do (RoundDecimal), on the digits the double reads back as, so a
// value shows in a mask as it is stored in a field of that many decimals. A double has at most
// 17 such digits, within the 18 the class library keeps.
TDecimal RoundDecimals(double absValue, int decimals) {
    if (absValue == 0) return {};
    return DecimalOfPlain(FixedDecimal(absValue, decimals));
}

TDecimal RoundShortestSignificant(double absValue, int count) {
    if (absValue == 0 || count < 0) return {};
    char text[64];
    // to_chars without a precision gives the fewest digits that read back as the same double.
    // 0.00125 is "1.25e-03"; with count 2, "0.125" rounds to "0.13", and the exponent becomes 0 -
    // 3 + 1 = -2, which is 0.0013.
    const std::string shortest(text, std::to_chars(text, text + sizeof text, absValue, std::chars_format::scientific).ptr);
    const size_t e = shortest.find('e');
    std::string digits = shortest.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    // 0.<digits> x 10^(exponent + 1), rounded to `count` places after the point
    TDecimal result = DecimalOfPlain(RoundDecimal("0." + digits, count));
    result.exponent += std::atoi(shortest.c_str() + e + 1) + 1;
    return result;
}

// Digits of the whole part of `d` (no leading zeros; "" for values below one).
std::string WholeDigits(const TDecimal& d) {
    if (d.exponent <= 0) return "";
    std::string whole = d.digits.substr(0, std::min<size_t>(d.exponent, d.digits.size()));
    // Pads with zeros when the digits end before the point: "12" with exponent 3 is "120".
    whole.resize(d.exponent, '0');
    return whole;
}

// Digits after the point, exactly `count` of them.
std::string FractionDigits(const TDecimal& d, int count) {
    std::string fraction;
    for (int i = 0; i < count; ++i) {
        // For 0.05, digits "5" and exponent -1, the first decimal has index -1 and shows '0', the
        // second has index 0 and shows '5'. Places past the digits show '0' too.
        int index = d.exponent + i;  // position in digits of the i-th decimal
        fraction += (index >= 0 && index < static_cast<int>(d.digits.size())) ? d.digits[index] : '0';
    }
    return fraction;
}

std::string NonFiniteText(double value) {
    // TryStrToFloat reads these three texts back, so the two must change together.
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// General float text

namespace {

constexpr int kGeneralPrecision = 15;

std::string GeneralText(const TDecimal& d, char decimalSeparator) {
    if (d.IsZero()) return "0";
    // Exponents from -3 to 15 are written out in full: 0.0001 stays as it is and 0.00001 becomes
    // 1E-5, while 1E15, with exponent 16, is past the upper end.
    if (d.exponent > kGeneralPrecision || d.exponent < -3) {
        std::string text(1, d.digits[0]);
        if (d.digits.size() > 1) text += decimalSeparator + d.digits.substr(1);
        return text + "E" + std::to_string(d.exponent - 1);
    }
    if (d.exponent <= 0) return "0" + std::string(1, decimalSeparator) + std::string(-d.exponent, '0') + d.digits;
    std::string text = WholeDigits(d);
    if (static_cast<int>(d.digits.size()) > d.exponent) text += decimalSeparator + d.digits.substr(d.exponent);
    return text;
}

}  // namespace

std::string FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

std::string FloatToStr(double value, const TFormatSettings& settings) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    // Rounding to 15 significant digits hides the binary remainder, so 0.1 + 0.2 shows as 0.3; the
    // text need not read back as exactly the same double.
    TDecimal d = RoundSignificant(std::fabs(value), kGeneralPrecision);
    std::string text = GeneralText(d, settings.DecimalSeparator);
    return (value < 0 && !d.IsZero()) ? "-" + text : text;
}

// ---------------------------------------------------------------------------------------------
// Masks

namespace {

// Splits a mask at the ';' outside quotes.
std::vector<std::string> MaskSections(const std::string& mask) {
    // Starts with one section, so sections[0] exists even for an empty mask. The quotes are kept,
    // as ScanSection and RenderSection have to skip the quoted text again.
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : mask) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

bool IsExponentAt(const std::string& s, size_t i) {
    // An E without a sign after it is plain text, so "0 EUR" needs no quotes.
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

size_t SkipQuoted(const std::string& s, size_t i) {
    // Gives the place of the closing quote, or the end of the text when there is none; callers set
    // i to it and their loop steps on.
    size_t end = s.find(s[i], i + 1);
    return end == std::string::npos ? s.size() : end;
}

// What one section asks for: digit places before and after the point, forced zeros, grouping.
struct TMaskLayout {
    int wholePlaces = 0;
    int fractionPlaces = 0;
    int forcedWhole = 0;     // places from the first '0' up to the point
    int forcedFraction = 0;  // places from the point up to the last '0'
    bool thousands = false;
    bool scientific = false;
};

TMaskLayout ScanSection(const std::string& s) {
    // "#,##0.00" has four whole places, and the '0' is the fourth, so firstZero is 3 and
    // forcedWhole is 4 - 3 = 1; both decimals are forced. In "0##" the zero comes first, and the
    // three places are all forced.
    TMaskLayout layout;
    bool afterPoint = false;
    int firstZero = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"' || c == '\'') {
            i = SkipQuoted(s, i);
        } else if (c == '0' || c == '#') {
            int& places = afterPoint ? layout.fractionPlaces : layout.wholePlaces;
            ++places;
            if (c == '0' && afterPoint) layout.forcedFraction = places;
            if (c == '0' && !afterPoint && firstZero < 0) firstZero = places - 1;
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            layout.thousands = true;
        } else if (IsExponentAt(s, i)) {
            layout.scientific = true;
            for (i += 2; i < s.size() && (s[i] == '0' || s[i] == '#');) ++i;
            --i;
        }
    }
    if (firstZero >= 0) layout.forcedWhole = layout.wholePlaces - firstZero;
    return layout;
}

// The texts a section's placeholders take their characters from.
struct TMaskParts {
    std::vector<std::string> whole;  // one entry per digit, thousands separators attached
    std::string fraction;            // trailing zeros already cut to the forced ones
    int exponent = 0;
};

std::vector<std::string> WholeTokens(std::string digits, const TMaskLayout& layout, char thousandSeparator) {
    // Leading zeros go, and forced places bring zeros back: 0.5 shows as ".50" under "#.00" and as
    // "0.50" under "0.00". Padding comes before grouping, so filled-in zeros are grouped as well.
    size_t lead = digits.find_first_not_of('0');
    digits.erase(0, lead == std::string::npos ? digits.size() : lead);
    if (static_cast<int>(digits.size()) < layout.forcedWhole) digits.insert(0, layout.forcedWhole - digits.size(), '0');
    std::vector<std::string> tokens;
    for (size_t i = 0; i < digits.size(); ++i) {
        tokens.emplace_back(1, digits[i]);
        // A separator is attached to a digit that has 3, 6 or 9 digits after it, and so on:
        // 1234567 gives "1," "2" "3" "4," "5" "6" "7".
        size_t after = digits.size() - 1 - i;
        if (layout.thousands && after > 0 && after % 3 == 0) tokens.back() += thousandSeparator;
    }
    return tokens;
}

std::string TrimFraction(std::string fraction, int forced) {
    while (static_cast<int>(fraction.size()) > forced && fraction.back() == '0') fraction.pop_back();
    return fraction;
}

TMaskParts FixedParts(const TDecimal& d, const TMaskLayout& layout, char thousandSeparator) {
    TMaskParts parts;
    parts.whole = WholeTokens(WholeDigits(d), layout, thousandSeparator);
    // Takes the full number of places and then cuts the zeros that came from '#': 2.5 under
    // "0.0##" is "500" and then "5".
    parts.fraction = TrimFraction(FractionDigits(d, layout.fractionPlaces), layout.forcedFraction);
    return parts;
}

TMaskParts ScientificParts(const TDecimal& d, const TMaskLayout& layout, char thousandSeparator) {
    TDecimal shifted = d;
    // Moves the point so that the mask's whole places are filled and the exponent takes up the
    // rest: 1234.5 under "0.00E+00" is rounded to "123" with exponent 4, read as 1.23, and the
    // exponent shown is 4 - 1 = 3.
    shifted.exponent = layout.wholePlaces;
    TMaskParts parts;
    parts.exponent = d.IsZero() ? 0 : d.exponent - layout.wholePlaces;
    parts.whole = WholeTokens(d.IsZero() ? std::string() : WholeDigits(shifted), layout, thousandSeparator);
    parts.fraction = TrimFraction(FractionDigits(shifted, layout.fractionPlaces), layout.forcedFraction);
    return parts;
}

std::string ExponentText(const std::string& s, size_t& i, int exponent) {
    // i stands on the 'E' and is left on the last character used, since RenderSection's loop steps
    // on from there. The 'E' keeps its case.
    std::string text(1, s[i]);
    bool alwaysSign = s[i + 1] == '+';
    int minDigits = 0;
    for (i += 2; i < s.size() && (s[i] == '0' || s[i] == '#'); ++i) {
        if (s[i] == '0') ++minDigits;
    }
    --i;
    // "E+00" writes 3 as "E+03"; "E-0" writes it as "E3", a minus showing just for negative
    // exponents. Zeros fill the exponent up to the mask's count, four digits at most.
    if (exponent < 0) {
        text += '-';
    } else if (alwaysSign) {
        text += '+';
    }
    std::string digits = std::to_string(std::abs(exponent));
    int width = std::clamp(minDigits, 1, 4);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return text + digits;
}

// Walks the section, putting digits at the placeholders and copying everything else.
std::string RenderSection(const std::string& s, const TMaskLayout& layout, const TMaskParts& parts,
                          char decimalSeparator) {
    std::string out;
    const int tokenCount = static_cast<int>(parts.whole.size());
    // 1234567.89 under "#,##0.00" has seven digits for four places, so surplus is 3 and the first
    // place prints digits 0 to 3. The value 5 has surplus -3, and the first three places print
    // nothing.
    const int surplus = tokenCount - layout.wholePlaces;  // digits beyond the places go to the first one
    int wholeSeen = 0;
    int fractionSeen = 0;
    bool afterPoint = false;
    auto emitWholeTokens = [&](int from, int to) {
        for (int k = std::max(from, 0); k < std::min(to, tokenCount); ++k) out += parts.whole[k];
    };
    auto emitPoint = [&] {
        // A mask such as ".00" has no place before the point, so the whole digits go out here and
        // 12.5 shows as "12.50".
        if (layout.wholePlaces == 0) emitWholeTokens(0, tokenCount);
        // Without digits after the point there is no point: 3 under "0.##" is "3".
        if (!parts.fraction.empty()) out += decimalSeparator;
    };
    bool pointDone = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"' || c == '\'') {
            size_t end = SkipQuoted(s, i);
            out += s.substr(i + 1, end - i - 1);
            i = end;
        } else if ((c == '0' || c == '#') && !afterPoint) {
            int index = wholeSeen + surplus;
            emitWholeTokens(wholeSeen == 0 ? 0 : index, index + 1);
            ++wholeSeen;
        } else if (c == '0' || c == '#') {
            if (fractionSeen < static_cast<int>(parts.fraction.size())) out += parts.fraction[fractionSeen];
            ++fractionSeen;
        } else if (c == '.') {
            if (!pointDone) emitPoint();
            pointDone = true;
            afterPoint = true;
        } else if (c == ',') {
            // grouping is a property of the whole number, not a character of its own
        } else if (IsExponentAt(s, i)) {
            out += ExponentText(s, i, parts.exponent);
        } else {
            out += c;
        }
    }
    return out;  // a section without placeholders shows only its text
}

struct TSectionResult {
    std::string text;
    bool zero = false;
};

TSectionResult FormatSection(const std::string& section, double absValue, const TFormatSettings& settings) {
    TMaskLayout layout = ScanSection(section);
    const int places = std::clamp(layout.wholePlaces + layout.fractionPlaces, 1, kMaxMaskDigits);
    TDecimal d = layout.scientific ? RoundShortestSignificant(absValue, places) : RoundDecimals(absValue, layout.fractionPlaces);
    // A number of more than 18 whole digits leaves the mask and shows in general form, so 1E20
    // comes out as "1E20" whatever the section says.
    if (!layout.scientific && d.exponent > kMaxMaskDigits) return {FloatToStr(absValue, settings), false};
    TMaskParts parts = layout.scientific ? ScientificParts(d, layout, settings.ThousandSeparator)
                                         : FixedParts(d, layout, settings.ThousandSeparator);
    return {RenderSection(section, layout, parts, settings.DecimalSeparator), d.IsZero()};
}

}  // namespace

std::string FormatFloat(const std::string& mask, double value) { return FormatFloat(mask, value, FormatSettings()); }

std::string FormatFloat(const std::string& mask, double value, const TFormatSettings& settings) {
    if (mask.empty() || !std::isfinite(value)) return FloatToStr(value, settings);
    std::vector<std::string> sections = MaskSections(mask);
    auto section = [&](size_t i) { return i < sections.size() ? sections[i] : std::string(); };
    const bool negative = value < 0;
    const bool ownNegative = negative && !section(1).empty();
    // The negative section gets the absolute value and brings its own sign or brackets: -5 under
    // "0;(0)" shows "(5)". Without such a section the first one is used and the minus added below.
    TSectionResult result = FormatSection(ownNegative ? section(1) : section(0), std::fabs(value), settings);
    // Decided by the rounded result, not by value: 0.004 under "0.00;;none" rounds to zero and
    // shows "none".
    if (result.zero && !section(2).empty()) return FormatSection(section(2), 0, settings).text;
    // a value shown as zero carries no sign
    if (negative && !ownNegative && !result.zero) return "-" + result.text;
    return result.text;
}

// ---------------------------------------------------------------------------------------------
// Text to number

namespace {

bool EqualsNoCase(const std::string& a, const char* b) {
    // b must be in capitals, as just a is converted.
    return a.size() == std::strlen(b) &&
           std::equal(a.begin(), a.end(), b, [](char x, char y) { return std::toupper(static_cast<unsigned char>(x)) == y; });
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rewrites the text in the C library's form ("-12.5e3"); false when it is no number.
bool CanonicalNumber(const std::string& text, char decimalSeparator, std::string& canonical) {
    // Appends to canonical, which the caller passes empty. With '.' as the separator ".5" and "5."
    // pass; a sign alone, thousands separators and blanks inside do not. This also keeps out the
    // hexadecimal and word forms that strtod would take.
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) canonical += text[i++];
    int mantissaDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits) canonical += text[i];
    if (i < text.size() && text[i] == decimalSeparator) {
        canonical += '.';
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits) canonical += text[i];
    }
    if (mantissaDigits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        canonical += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) canonical += text[i++];
        int exponentDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i, ++exponentDigits) canonical += text[i];
        if (exponentDigits == 0) return false;
    }
    return i == text.size();
}

locale_t CLocale() {
    // Made once and kept for the life of the program; strtod_l with it expects '.' whatever locale
    // the process has set.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

}  // namespace

bool TryStrToFloat(const std::string& text, double& value) { return TryStrToFloat(text, value, FormatSettings()); }

bool TryStrToFloat(const std::string& text, double& value, const TFormatSettings& settings) {
    std::string trimmed = Trimmed(text);
    // the texts FloatToStr gives for values that are no finite number read back
    if (EqualsNoCase(trimmed, "NAN")) return value = std::nan(""), true;
    if (EqualsNoCase(trimmed, "INF") || EqualsNoCase(trimmed, "+INF")) return value = HUGE_VAL, true;
    if (EqualsNoCase(trimmed, "-INF")) return value = -HUGE_VAL, true;
    std::string canonical;
    if (!CanonicalNumber(trimmed, settings.DecimalSeparator, canonical)) return false;
    // strtod sets errno but does not clear it, so it is cleared here for ERANGE to mean this call.
    errno = 0;
    double result = strtod_l(canonical.c_str(), nullptr, CLocale());
    if (errno == ERANGE && std::isinf(result)) return false;  // too large; a too small value becomes 0
    value = result;
    return true;
}

double StrToFloat(const std::string& text) { return StrToFloat(text, FormatSettings()); }

double StrToFloat(const std::string& text, const TFormatSettings& settings) {
    return ReadOrRaise<double>(text, "floating point value", [&](double& v) { return TryStrToFloat(text, v, settings); });
}

bool TryStrToInt(const std::string& text, int& value) {
    std::string trimmed = Trimmed(text);
    size_t i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == '+' || trimmed[i] == '-')) negative = trimmed[i++] == '-';
    if (i == trimmed.size()) return false;
    long long magnitude = 0;
    for (; i < trimmed.size(); ++i) {
        if (!IsDigit(trimmed[i])) return false;
        magnitude = magnitude * 10 + (trimmed[i] - '0');
        // Checked after each digit, so magnitude can't overflow on long text. One above INT_MAX is
        // let through for "-2147483648"; without the minus the test below turns it away.
        if (magnitude > static_cast<long long>(INT_MAX) + 1) return false;
    }
    long long result = negative ? -magnitude : magnitude;
    if (result > INT_MAX) return false;
    value = static_cast<int>(result);
    return true;
}

int StrToInt(const std::string& text) {
    return ReadOrRaise<int>(text, "integer value", [&](int& v) { return TryStrToInt(text, v); });
}

int StrToIntDef(const std::string& text, int defaultValue) {
    int value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

std::string IntToStr(long long value) { return std::to_string(value); }

long long Rnd(double value) {
    // pixels from a value that is no number or far out of range: the nearest representable end
    if (std::isnan(value)) return 0;
    // 2^63 itself does not fit in a long long, so the bound is included; casting a double outside
    // the range is undefined.
    if (value >= 9.2233720368547758e18) return LLONG_MAX;
    if (value <= -9.2233720368547758e18) return LLONG_MIN;
    // nearbyint follows the current rounding mode, by default halves to the even number: 2.5 gives
    // 2 and 3.5 gives 4.
    return static_cast<long long>(std::nearbyint(value));
}

// ---- decimal text

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

std::string WithoutBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string PlainDecimal(const std::string& text, char decimalSeparator)
{
    // " +012,50" with ',' as the separator becomes "12.50", the typed decimals kept. Empty text
    // means no number; exponents and thousands separators are refused.
    const std::string trimmed = WithoutBlanks(text);
    size_t i = 0;
    const bool negative = i < trimmed.size() && trimmed[i] == '-';
    if (i < trimmed.size() && (trimmed[i] == '+' || trimmed[i] == '-')) ++i;
    std::string whole, decimals;
    for (; i < trimmed.size() && IsDecimalDigit(trimmed[i]); ++i) whole += trimmed[i];
    bool point = false;
    if (i < trimmed.size() && trimmed[i] == decimalSeparator) {
        point = true;
        for (++i; i < trimmed.size() && IsDecimalDigit(trimmed[i]); ++i) decimals += trimmed[i];
    }
    if (i != trimmed.size() || (whole.empty() && decimals.empty())) return "";
    // With zeros alone find_first_not_of returns npos, and min then erases the whole string; the
    // next line puts one "0" back.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) whole = "0";
    std::string plain = whole + (point && !decimals.empty() ? "." + decimals : "");
    if (negative && plain.find_first_not_of("0.") != std::string::npos) plain.insert(0, 1, '-');
    return plain;
}

std::string RoundDecimal(const std::string& plain, int decimals)
{
    // "9.995" to two places: the dropped '5' sets carry, "999" becomes "000" with a '1' put before
    // it, and cutting "1000" two from the end gives "10.00". Missing decimals are filled with
    // zeros, and a negative count is taken as 0.
    const bool negative = !plain.empty() && plain[0] == '-';
    std::string digits = plain.substr(negative ? 1 : 0);
    const size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
    const size_t places = size_t(std::max(0, decimals));
    bool carry = false;
    if (fraction.size() > places) {
        carry = fraction[places] >= '5';  // half away from zero, as a person rounds
        fraction.resize(places);
    }
    fraction.append(places - fraction.size(), '0');
    std::string all = whole + fraction;
    for (size_t k = all.size(); carry && k-- > 0;) {
        carry = all[k] == '9';
        all[k] = carry ? '0' : char(all[k] + 1);
    }
    if (carry) all.insert(0, 1, '1');
    std::string result = all.substr(0, all.size() - places);
    // Stops one short of the end, so that "00" keeps a "0"; an empty whole part, as from ".5", is
    // filled in below.
    result.erase(0, std::min(result.find_first_not_of('0'), result.size() - 1));
    if (result.empty()) result = "0";
    if (places > 0) result += "." + all.substr(all.size() - places);
    if (negative && result.find_first_not_of("0.") != std::string::npos) result.insert(0, 1, '-');
    return result;
}

std::string ShortestDecimal(double value)
{
    char text[1100];  // 309 whole digits, or 324 places, at most
    // The fixed format keeps an exponent out of the text, as RoundDecimal would take it for
    // digits.
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
}

std::string FixedDecimal(double value, int decimals)
{
    // Rounded from the digits the double reads back as, not from its binary expansion: 1.005 is
    // stored a little below itself, yet the user typed a tie and gets it rounded as one.
    return RoundDecimal(ShortestDecimal(value), decimals);
}

std::string DigitsBeyondDouble(const std::string& plain, double value)
{
    // Up to 15 significant digits every decimal reads back from its double.
    const size_t first = plain.find_first_not_of("-0.");
    if (first == std::string::npos || std::count_if(plain.begin() + long(first), plain.end(), IsDecimalDigit) <= 15) return "";
    const size_t point = plain.find('.');
    const int places = point == std::string::npos ? 0 : int(plain.size() - point - 1);
    // 9007199254740993 has 16 digits and its nearest double is 9007199254740992, so the texts
    // differ and plain is returned. An empty result means that the double is enough.
    return FixedDecimal(value, places) == plain ? "" : plain;
}

// ---- '.' decimals

namespace {
// FloatToStr and StrToFloat are overloaded, and the ?: in InitDotDecimalHooks needs single
// functions of the hooks' type.
std::string PlainFloatToStr(double value) { return FloatToStr(value); }
double PlainStrToFloat(const std::string& text) { return StrToFloat(text); }

void ReplaceFirst(std::string& text, char from, char to)
{
    const auto at = text.find(from);
    if (at != std::string::npos)
        text[at] = to;
}
}  // namespace

// Safe before InitDotDecimalHooks too: the '.' conversions are right in every locale.
TNumberToTextHook NumberToTextHook = DotFloatToStr;
TTextToNumberHook TextToNumberHook = DotStrToFloat;

void InitDotDecimalHooks()
{
    // The choice is made from the separator at this moment; after a later change of the separator
    // this has to be called again.
    const bool dotLocale = FormatSettings().DecimalSeparator == '.';
    NumberToTextHook = dotLocale ? PlainFloatToStr : DotFloatToStr;
    TextToNumberHook = dotLocale ? PlainStrToFloat : DotStrToFloat;
}

std::string DotFloatToStr(double value)
{
    std::string text = FloatToStr(value);
    ReplaceFirst(text, FormatSettings().DecimalSeparator, '.');
    return text;
}

double DotStrToFloat(const std::string& text)
{
    std::string local = text;
    // Under a comma locale "1.5" becomes "1,5", the form StrToFloat expects there.
    ReplaceFirst(local, '.', FormatSettings().DecimalSeparator);
    try {
        return StrToFloat(local);
    } catch (const EConvertError&) {
        // Name the text as the caller gave it, not the locally rewritten one.
        throw EConvertError("'" + text + "' is not a valid floating point value");
    }
}
