#pragma once
// Decimal text as a number field holds it: optional '-', digits, '.' and decimals ("-12.50").
// A double keeps about 15 significant digits; a field may hold 20, so its digits travel as this text.
#include <string>

// The user's plain number ("-1234,5" with ',' as separator) in that form; "" for any other text.
std::string PlainDecimal(const std::string& text, char decimalSeparator);
// The decimal rounded half away from zero, or padded with zeros, to `decimals` places; never "-0".
// The one rounding rule of the program's numbers: fields, masks, copies and exports all round here,
// on the digits as typed, so 2.5 becomes 3 and 1.005 becomes 1.01 whatever the width.
std::string RoundDecimal(const std::string& plain, int decimals);
// A double's own decimal: the shortest text that reads back as it ("1.005", "-2.5"), never in
// exponent form; a double read from typed text gives that text back.
std::string ShortestDecimal(double value);
// A double with `decimals` places: its shortest decimal rounded by RoundDecimal, or padded.
std::string FixedDecimal(double value, int decimals);
// The decimal when the nearest double does not give it back (FixedDecimal differs), else "".
std::string DigitsBeyondDouble(const std::string& plain, double value);
