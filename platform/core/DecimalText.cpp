/*
 * Cleans, rounds and compares numbers as decimal text, so that digits a double cannot hold
 * survive. Typed text goes through PlainDecimal into one canonical form, and RoundDecimal works on
 * that form character by character. Values that start as doubles first become their shortest
 * decimal and then take the same rounding. DigitsBeyondDouble uses that second path to tell
 * whether a double alone reproduces a given text. The functions share no state.
 */
#include "platform/core/DecimalText.h"

#include <algorithm>
#include <charconv>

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
    // With only zeros find_first_not_of gives npos and min erases the lot, so "000" is empty here
    // and becomes "0" next.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) whole = "0";
    std::string plain = whole + (point && !decimals.empty() ? "." + decimals : "");
    // "-0.00" has no digit but zeros, so it loses its sign.
    if (negative && plain.find_first_not_of("0.") != std::string::npos) plain.insert(0, 1, '-');
    return plain;
}

std::string RoundDecimal(const std::string& plain, int decimals)
{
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
    // Carries leftwards over whole part and fraction as one number: 9.995 at two places is cut to
    // 999, turns into 000 and gains a 1 in front, giving 10.00.
    for (size_t k = all.size(); carry && k-- > 0;) {
        carry = all[k] == '9';
        all[k] = carry ? '0' : char(all[k] + 1);
    }
    if (carry) all.insert(0, 1, '1');
    std::string result = all.substr(0, all.size() - places);
    // Spares the last digit, so "0" stays; with an empty whole part size() - 1 wraps to npos,
    // which min and erase both accept.
    result.erase(0, std::min(result.find_first_not_of('0'), result.size() - 1));
    if (result.empty()) result = "0";
    if (places > 0) result += "." + all.substr(all.size() - places);
    if (negative && result.find_first_not_of("0.") != std::string::npos) result.insert(0, 1, '-');
    return result;
}

std::string ShortestDecimal(double value)
{
    char text[1100];  // 309 whole digits, or 324 places, at most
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
    // Counting starts at the first non-zero digit, so 0.00123 has three.
    if (first == std::string::npos || std::count_if(plain.begin() + long(first), plain.end(), IsDecimalDigit) <= 15) return "";
    const size_t point = plain.find('.');
    const int places = point == std::string::npos ? 0 : int(plain.size() - point - 1);
    // 9007199254740993 has 16 digits and its nearest double is 9007199254740992, so the text is
    // returned.
    return FixedDecimal(value, places) == plain ? "" : plain;
}
