/*
 * Defines the library's text variables by including one entry list several times, each time with
 * macros that turn an entry into something else: a variable, an assignment, or a pair of name and
 * address. The first start sets the separator and fills the variables; the stop that matches it
 * empties them through the table of pairs.
 */
#include "chart/graphics/DuvConst.h"

namespace {
constexpr const char* kChartFileExtension = "duv";
}  // namespace

std::string ChartFileExtension = kChartFileExtension;
std::string LibraryLineSeparator;

#define DUV_TEXT(name, text) std::string name;
#define DUV_JOIN(name, first, second) std::string name;
#define DUV_EXT(name, first, second) std::string name;
#include "chart/graphics/DuvConst.def"
#undef DUV_TEXT
#undef DUV_JOIN
#undef DUV_EXT

namespace {
int initCount = 0;
}  // namespace

void SetLibraryTexts()
{
#define DUV_TEXT(name, text) name = text;
// The std::string around the first part is needed because two string literals cannot be added.
#define DUV_JOIN(name, first, second) name = std::string(first) + LibraryLineSeparator + second;
#define DUV_EXT(name, first, second) name = std::string(first) + ChartFileExtension + second;
#include "chart/graphics/DuvConst.def"
#undef DUV_TEXT
#undef DUV_JOIN
#undef DUV_EXT
}

const std::vector<TLibraryTextEntry>& LibraryTextEntries()
{
    static const std::vector<TLibraryTextEntry> entries = {
        {"ChartFileExtension", &ChartFileExtension},
#define DUV_TEXT(name, text) {#name, &name},
#define DUV_JOIN(name, first, second) {#name, &name},
#define DUV_EXT(name, first, second) {#name, &name},
#include "chart/graphics/DuvConst.def"
#undef DUV_TEXT
#undef DUV_JOIN
#undef DUV_EXT
        {"LibraryLineSeparator", &LibraryLineSeparator},
    };
    return entries;
}

void ClearLibraryTexts()
{
    for (const TLibraryTextEntry& entry : LibraryTextEntries()) entry.Variable->clear();
}

void DuvConstInitialization()
{
    if (initCount++ != 0) return;
    // A shutdown emptied it with the rest; a start after it names the native files again.
    if (ChartFileExtension.empty()) ChartFileExtension = kChartFileExtension;
    LibraryLineSeparator = "\r";
    SetLibraryTexts();
}

void DuvConstFinalization()
{
    // A stop without a start is ignored, so the count never falls below 0.
    if (initCount == 0 || --initCount != 0) return;
    ClearLibraryTexts();
}
