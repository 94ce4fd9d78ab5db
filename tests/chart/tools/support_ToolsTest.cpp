/*
 * Gives the tool tests their common ground: modules started once, a plain chart, and the chart's
 * file as a string. Most checks here rest on Saved, comparing bytes after a load, against seed
 * files on disk, or between two charts. StartToolsModules has to run before a test creates tools
 * or editor forms, and later calls cost nothing because a static holds the result.
 */
#include "chart/tools/support_ToolsTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "chart/editor/support_EditorTest.h"
#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/tools/ChartToolsModules.h"
#include "chart/tools/widgets/ChartToolsWidgetModules.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace toolstest {

void StartToolsModules()
{
    static const bool started = [] {
        editortest::StartEditorModules();
        InitializeChartToolsModules();
        InitializeChartToolsWidgetModules();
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

// Loads each format into a fresh chart and saves it again in the same format, so a value lost in
// reading shows as a difference in bytes. The check runs once per format and has to accept being
// called twice.
void ExpectFileReadsBack(TChart& chart, const std::function<void(TChart& loaded)>& check)
{
    for (bool text : {false, true}) {
        const std::string saved = Saved(chart, text);
        TChart loaded;
        TMemoryStream stream(saved);
        LoadChartFromStream(loaded, stream);
        EXPECT_EQ(Saved(loaded, text), saved) << (text ? "text" : "binary");
        check(loaded);
    }
}

std::unique_ptr<TChart> Loaded(const std::string& file)
{
    auto chart = std::make_unique<TChart>();
    chart->SetName("Chart1");
    TMemoryStream stream(file);
    LoadChartFromStream(*chart, stream);
    return chart;
}

void ExpectSeedsHoldChart(TChart& chart, const std::string& name)
{
    const std::string binary = Saved(chart), text = Saved(chart, true);
    const std::string path = std::string(QB_TEST_DATA) + "/fuzz/fuzz_DuvTools/" + name;
    // Being set is enough, whatever the value. The files are rewritten before the comparison,
    // which then confirms that they can be read back as written.
    if (std::getenv("QB_UPDATE_SEEDS")) {
        qbtest::WriteFileBytes(path + ".bin", binary);
        qbtest::WriteFileBytes(path + ".txt", text);
    }
    EXPECT_EQ(qbtest::ReadFileBytes(path + ".bin"), binary) << name;
    EXPECT_EQ(qbtest::ReadFileBytes(path + ".txt"), text) << name;
}

void PlainChart(TChart& chart, int width, int height, bool recording)
{
    // The canvas is replaced before the settings, so a recording canvas also notes the repaints
    // they ask for; a test that counts has to clear these first.
    if (recording) chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    chart.SetView3D(false);
    chart.Legend()->SetVisible(false);
    chart.Title()->SetVisible(false);
    chart.SetBounds(0, 0, width, height);
}

std::unique_ptr<TFormDuvTools> ShownToolsPage(TChart& chart)
{
    // The static cast relies on the registry making this very class for the name. An unknown name
    // gives null, which is returned for the caller to check.
    std::unique_ptr<TFormDuvTools> page(static_cast<TFormDuvTools*>(CreateEditorFormByName("TFormDuvTools", nullptr)));
    if (!page) return page;
    // The chart goes into the Tag before the page is shown, so the page already has it when its
    // show events run.
    page->SetTag(&chart);
    page->resize(520, 330);
    page->show();
    QApplication::processEvents();
    return page;
}

void ExpectAxisOutsideFailsRead(const std::string& toolClass)
{
    const std::string text = "object Chart1: TChart\n"
                             "  object Tool1: " + toolClass + "\n"
                             "    AxisID = 42\n"
                             "  end\n"
                             "end\n";
    TChart loaded;
    TMemoryStream stream(text);
    EXPECT_THROW(LoadChartFromStream(loaded, stream), Exception) << toolClass;
    // A failed read must not leave the tool behind on the chart, even though its object was named
    // before the bad AxisID.
    EXPECT_EQ(loaded.Tools()->Count(), 0) << toolClass;
}

}  // namespace toolstest
