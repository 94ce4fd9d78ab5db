// The demos of the cursor, marks, line, band and axis tools.
#include "chart/demos/DuvToolsGalleryDemos.h"

#include "chart/engine/Chart.h"
#include "chart/tools/DuvCursorTool.h"

void AddAxisAndCursorToolDemos(std::vector<TToolDemoRow>& rows)
{
    rows.push_back({"TCursorTool", "Click and drag cursor lines", "", [](TToolDemos&, TChart&, TDuvCustomTool& tool) {
                        auto& cursor = static_cast<TCursorTool&>(tool);
                        cursor.SetScopeSize(20);
                        cursor.SetStyle(cssScope);
                    }});
}
