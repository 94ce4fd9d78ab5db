#include "platform/ui/TypedNumber.h"

#include <QLineEdit>

#include "platform/core/NumText.h"

std::optional<double> TypedNumber(const std::string& text, TTypedDecimals decimals)
{
    TFormatSettings settings = FormatSettings();
    if (decimals == TTypedDecimals::Dot) settings.DecimalSeparator = '.';
    double value = 0;
    if (!TryStrToFloat(text, value, settings)) return std::nullopt;
    return value;
}

std::optional<double> TypedNumber(const QLineEdit* edit, TTypedDecimals decimals)
{
    return TypedNumber(edit->text().toStdString(), decimals);
}
