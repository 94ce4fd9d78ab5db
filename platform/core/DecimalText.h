#pragma once
// Decimal text as a number field holds it: optional '-', digits, '.' and decimals ("-12.50").
// A double keeps about 15 significant digits; a field may hold 20, so its digits travel as this text.
#include <string>

// The user's plain number ("-1234,5" with ',' as separator) in that form; "" for any other text.
std::string PlainDecimal(const std::string& text, char decimalSeparator);
// The decimal rounded half away from zero, or padded with zeros, to `decimals` places; never "-0".
std::string RoundDecimal(const std::string& plain, int decimals);
// A double with `decimals` places: its shortest exact digits padded, or rounded when it has more.
std::string FixedDecimal(double value, int decimals);
// The decimal when the nearest double does not give it back (FixedDecimal differs), else "".
std::string DigitsBeyondDouble(const std::string& plain, double value);
