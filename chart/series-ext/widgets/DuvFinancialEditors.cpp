/*
 * Replays the stored display functions when a series loads, and adds pointer tabs once.
 */
#include "chart/series-ext/widgets/DuvFinancialEditors.h"

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPoEdi.h"

void TFinancialSeriesEditor::LoadSeries()
{
    for (const auto& show : numbers_) show();
}

void TFinancialSeriesEditor::InsertPointerTabsOnce(const std::vector<std::pair<std::string, TSeriesPointer*>>& tabs)
{
    // Returning before the flag is set lets a later call, made inside the series page, still add
    // them.
    if (pointerTabsMade_ || !Series() || !InsideSeriesPage()) return;
    pointerTabsMade_ = true;
    int page = 1;
    for (const auto& [caption, pointer] : tabs)
        pointerTabs_.emplace_back(InsertOwnedTab(&CreateEditorFormOf<TSeriesPointerEditor>, pointer, caption, page++));
}
