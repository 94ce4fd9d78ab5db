/*
 * Puts a text between the delimiter pair its kind number selects; kind 2 turns abc into (abc), and
 * numbers outside 0..5 select none.
 */
#include "platform/core/EncloseText.h"

#include <array>

std::string EncloseText(int kind, const std::string& text)
{
    static const std::array<std::array<char, 2>, 6> delimiters{
        {{'\'', '\''}, {'"', '"'}, {'(', ')'}, {'[', ']'}, {'{', '}'}, {'<', '>'}}};
    if (kind < 0 || kind >= static_cast<int>(delimiters.size()))
        return text;
    const auto& pair = delimiters[static_cast<size_t>(kind)];
    return pair[0] + text + pair[1];
}
