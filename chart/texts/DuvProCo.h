#pragma once
// The chart library's second text table. Each text is a variable that readers read when they
// need it; the gallery, tool and animation registries keep the variables' addresses, so a text
// changed later (a translation) shows everywhere. The start-ups of the editor, tools and
// extended series libraries set it, after the first table and before they register with these
// variables; it is emptied when the last of them shuts down. It lies below the model libraries
// (tools, extended series), which read it without linking the editor; the editor's entry
// routines that open its form are in chart/editor/EditChart.h.
#include <string>
#include <vector>

#include "chart/graphics/DuvConst.h"

#define DUV_TEXT(name, text) extern std::string name;
#define DUV_JOIN(name, first, second) extern std::string name;
#include "chart/texts/DuvProCo.def"
#undef DUV_TEXT
#undef DUV_JOIN

// Assigns every variable its text, two-line texts joined by the first table's line separator,
// and renames the first table's tool name "Antialias" to "Anti-Alias".
void SetExtraLibraryTexts();
// Empties every variable of this table; the first table's renamed entry is left to its own
// clearing.
void ClearExtraLibraryTexts();

// The unit's start-up and shutdown steps; a counter makes each run once however often the
// libraries that show these texts are started.
void DuvProCoInitialization();
void DuvProCoFinalization();

// Every variable of this table with its name, in the order of the list.
using TExtraLibraryTextEntry = TLibraryTextEntry;
const std::vector<TExtraLibraryTextEntry>& ExtraLibraryTextEntries();
