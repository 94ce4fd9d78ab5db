/*
 * One list of texts is expanded three times under changing macros, to define the variables, to
 * fill them and to tabulate their names and addresses; a start count decides when they are filled
 * and emptied.
 */
#include "chart/texts/DuvProCo.h"

#include "chart/graphics/DuvConst.h"

#define DUV_TEXT(name, text) std::string name;
#define DUV_JOIN(name, first, second) std::string name;
#include "chart/texts/DuvProCo.def"
#undef DUV_TEXT
#undef DUV_JOIN

namespace {
int initCount = 0;
}  // namespace

void SetExtraLibraryTexts()
{
#define DUV_TEXT(name, text) name = text;
#define DUV_JOIN(name, first, second) name = std::string(first) + LibraryLineSeparator + second;
#include "chart/texts/DuvProCo.def"
#undef DUV_TEXT
#undef DUV_JOIN
    DuvMsgAntialias = "Anti-Alias";
}

const std::vector<TExtraLibraryTextEntry>& ExtraLibraryTextEntries()
{
    static const std::vector<TExtraLibraryTextEntry> entries = {
#define DUV_TEXT(name, text) {#name, &name},
#define DUV_JOIN(name, first, second) {#name, &name},
#include "chart/texts/DuvProCo.def"
#undef DUV_TEXT
#undef DUV_JOIN
    };
    return entries;
}

void ClearExtraLibraryTexts()
{
    for (const TExtraLibraryTextEntry& entry : ExtraLibraryTextEntries()) entry.Variable->clear();
}

void DuvProCoInitialization()
{
    // A later start must not assign again, as that would undo texts translated since.
    if (initCount++ != 0) return;
    SetExtraLibraryTexts();
}

void DuvProCoFinalization()
{
    // A stop without a start leaves the count at zero.
    if (initCount == 0 || --initCount != 0) return;
    ClearExtraLibraryTexts();
}
