// What a number typed into an edit is, for every form: the program's notation or '.' decimals,
// blanks, empty boxes, numbers on their way, non-numbers and the texts of no finite number.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>
#include <optional>
#include <string>

#include "platform/core/NumText.h"
#include "platform/ui/TypedNumber.h"

namespace {

constexpr double kNan = NAN;

struct TTypedCase {
    const char* Text;
    char ProgramDecimal;  // the user's notation
    TTypedDecimals Decimals;
    std::optional<double> Expected;  // kNan: a number that is none
};

TFormatSettings WithDecimal(char decimal)
{
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.DecimalSeparator = decimal;
    settings.ThousandSeparator = decimal == ',' ? '.' : ',';
    return settings;
}

const TTypedDecimals P = TTypedDecimals::Program;
const TTypedDecimals D = TTypedDecimals::Dot;

const TTypedCase kCases[] = {
    // the user's notation, as the form binder and the axis, gauge, grid and animation editors read
    {"1.5", '.', P, 1.5},
    {"1,5", '.', P, std::nullopt},
    {"1,5", ',', P, 1.5},
    {"1.5", ',', P, std::nullopt},
    {"1.000,5", ',', P, std::nullopt},  // no grouping in a typed number
    {" 2.5 ", '.', P, 2.5},
    {"\t-3\t", '.', P, -3.0},
    {"+4", '.', P, 4.0},
    {".5", '.', P, 0.5},
    {"5.", '.', P, 5.0},
    {"1E3", '.', P, 1000.0},
    {"1e-400", '.', P, 0.0},  // too small to hold: 0
    {"1e400", '.', P, std::nullopt},  // too large to hold: none
    {"", '.', P, std::nullopt},
    {"   ", '.', P, std::nullopt},
    {"-", '.', P, std::nullopt},  // on the way to a number
    {"1e", '.', P, std::nullopt},
    {"1.5.2", '.', P, std::nullopt},
    {"abc", '.', P, std::nullopt},
    {"12abc", '.', P, std::nullopt},
    {"0x10", '.', P, std::nullopt},
    {"NAN", '.', P, kNan},
    {"nan", ',', P, kNan},
    {"INF", '.', P, HUGE_VAL},
    {"+inf", '.', P, HUGE_VAL},
    {"-INF", ',', P, -HUGE_VAL},
    {"infinity", '.', P, std::nullopt},
    // '.' decimals whatever the notation, as the clustering, band, region and colour line
    // editors show and read
    {"1.5", ',', D, 1.5},
    {"1.5", '.', D, 1.5},
    {"1,5", ',', D, std::nullopt},
    {"1,5", '.', D, std::nullopt},
    {" 0.25 ", ',', D, 0.25},
    {"", ',', D, std::nullopt},
    {"-", ',', D, std::nullopt},
    {"x", ',', D, std::nullopt},
    {"-inf", ',', D, -HUGE_VAL},
    {"NaN", ',', D, kNan},
};

std::string Describe(const TTypedCase& c)
{
    return std::string("'") + c.Text + "' in a '" + c.ProgramDecimal + "' notation read with " +
           (c.Decimals == TTypedDecimals::Dot ? "'.'" : "the program's") + " decimals";
}

void ExpectTyped(const TTypedCase& c, const std::optional<double>& typed)
{
    if (!c.Expected) {
        EXPECT_FALSE(typed.has_value()) << Describe(c) << " gave " << typed.value_or(0);
        return;
    }
    ASSERT_TRUE(typed.has_value()) << Describe(c);
    if (std::isnan(*c.Expected))
        EXPECT_TRUE(std::isnan(*typed)) << Describe(c);
    else
        EXPECT_EQ(*typed, *c.Expected) << Describe(c);
}

TEST(TypedNumber, TextsOfEveryNotation)
{
    for (const TTypedCase& c : kCases) {
        const ScopedFormatSettings notation(WithDecimal(c.ProgramDecimal));
        ExpectTyped(c, TypedNumber(std::string(c.Text), c.Decimals));
    }
}

TEST(TypedNumber, AnEditReadsAsItsText)
{
    QLineEdit edit;
    for (const TTypedCase& c : kCases) {
        const ScopedFormatSettings notation(WithDecimal(c.ProgramDecimal));
        edit.setText(QString::fromUtf8(c.Text));
        ExpectTyped(c, TypedNumber(&edit, c.Decimals));
    }
}

}  // namespace
