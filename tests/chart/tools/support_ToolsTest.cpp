#include "chart/tools/support_ToolsTest.h"

#include "chart/editor/support_EditorTest.h"
#include "chart/engine/Chart.h"
#include "chart/output/DuvStore.h"
#include "chart/tools/ChartToolsModules.h"
#include "platform/core/Streams.h"

namespace toolstest {

void StartToolsModules()
{
    static const bool started = [] {
        editortest::StartEditorModules();
        InitializeChartToolsModules();
        return true;
    }();
    (void)started;
}

std::string Saved(TChart& chart, bool text)
{
    TMemoryStream stream;
    SaveChartToStream(chart, stream, true, text);
    return stream.Bytes();
}

}  // namespace toolstest
