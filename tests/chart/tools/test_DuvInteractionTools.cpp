// The selector, drag point, pie slices and Gantt drag tools as the tools gallery and chart files
// know them: their gallery texts, editor forms and pictures, and a chart file holding all four.
#include <gtest/gtest.h>

#include <QImage>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/output/DuvStore.h"
#include "chart/series/GanttCh.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesPie.h"
#include "chart/tools/DuvDragPoint.h"
#include "chart/tools/DuvGanttTool.h"
#include "chart/tools/DuvPieTool.h"
#include "chart/tools/DuvSelectorTool.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"

namespace {

// Takes four chart tools through creation from their class info, a save and reload of a chart that
// holds them, and the start and stop of one tool's unit. Add puts a named tool into the fixture's
// chart, and Load reads saved bytes into another chart and hands back the reader's messages, so an
// empty list means that nothing was reported. The started modules are declared before the chart:
// they are built first and torn down last, and the tool classes are registered for as long as the
// chart lives.
class InteractionToolsTest : public testing::Test {
protected:
    template <class T>
    T* Add(const std::string& name)
    {
        auto* tool = new T(&chart);
        tool->SetName(name);
        tool->SetParentChart(&chart);
        return tool;
    }
    std::vector<std::string> Load(TChart& into, const std::string& bytes)
    {
        // Writing leaves the position at the end of the stream, so it has to go back to 0 before
        // the chart is read, or the reader would find nothing.
        TMemoryStream stream;
        stream.WriteString(bytes);
        stream.SetPosition(0);
        return LoadChartFromStream(into, stream);
    }
    toolstest::TModulesStarted modules_;
    TChart chart;
};

TEST_F(InteractionToolsTest, TheGalleryShowsEachWithItsTextsFormAndPicture)
{
    struct TCase {
        const TClassInfo* Class;
        const char* Description;
        const char* Summary;
        const char* Editor;
    };
    const TCase cases[] = {
        {&TSelectorTool::StaticClass(), "Selector", "Enables selecting and dragging Chart items and annotations.",
         "TSelectorToolEditor"},
        {&TDragPointTool::StaticClass(), "Drag Point", "Moves a Series point when dragging it with mouse.",
         "TDragPointToolEdit"},
        {&TPieTool::StaticClass(), "Pie Slices", "Outlines or expands Pie slices when moving or clicking with mouse.",
         "TPieToolEditor"},
        {&TGanttTool::StaticClass(), "Gantt Drag", "Allows dragging and resizing Gantt bars.", "TGanttToolEditor"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class->Name());
        EXPECT_GE(GetToolClassList().IndexOf(c.Class), 0);
        // The tool is made from its class info alone, as a gallery has to do it. The cast gives
        // null for a missing tool as well as for one of another base, and the assert stops before
        // the pointer is used.
        auto* tool = dynamic_cast<TDuvCustomTool*>(chart.Tools()->CreateTool(*c.Class));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetDescription(), c.Description);
        EXPECT_EQ(tool->GetSummary(), c.Summary);
        EXPECT_EQ(tool->GetEditorClassName(), c.Editor);
        QImage picture;
        // The picture is looked up under the class name, so a renamed tool class needs its picture
        // renamed with it.
        ASSERT_TRUE(LoadBitmapFromModules(picture, c.Class->Name(), {}));
        EXPECT_EQ(picture.size(), QSize(16, 16));
    }
}

TEST_F(InteractionToolsTest, AllFourComeBackFromTheFileAndTheSelectionIsNotStored)
{
    // The series need names because the file stores a tool's Series as a name, as in "Series =
    // Points".
    chart.SetName("Chart1");
    auto* points = new TPointSeries(&chart);
    points->SetName("Points");
    points->SetParentChart(&chart);
    points->AddPointY(3);
    auto* pie = new TPieSeries(&chart);
    pie->SetName("Pie");
    pie->SetParentChart(&chart);
    pie->AddPointY(4);
    auto* gantt = new TGanttSeries(&chart);
    gantt->SetName("Gantt");
    gantt->SetParentChart(&chart);
    gantt->AddGantt(1, 2, 0);

    // Each with its defaults, and again with every setting changed.
    Add<TSelectorTool>("Selector1");
    // Setters run in no special order here. The file lists properties alphabetically: Pen is set
    // before Brush, yet Brush.Color is written first.
    auto* selector = Add<TSelectorTool>("Selector2");
    selector->SetAllowDrag(false);
    selector->SetAllowResizeChart(true);
    selector->SetCursor(crCross);
    selector->SetHandleSize(5);
    selector->Pen().SetColor(clRed);
    selector->Brush().SetColor(clYellow);
    Add<TDragPointTool>("DragPoint1");
    auto* drag = Add<TDragPointTool>("DragPoint2");
    drag->SetSeries(points);
    drag->SetDragStyle(dsY);
    Add<TPieTool>("PieSlices1");
    auto* slices = Add<TPieTool>("PieSlices2");
    slices->SetSeries(pie);
    slices->SetStyle(ptExplode);
    slices->Pen().SetWidth(2);
    Add<TGanttTool>("GanttDrag1");
    auto* bars = Add<TGanttTool>("GanttDrag2");
    bars->SetSeries(gantt);
    bars->SetAllowDrag(false);
    bars->SetAllowResize(false);
    bars->SetCursorDrag(crCross);
    bars->SetCursorResize(crSizeNS);
    bars->SetMinPixels(7);

    const std::string text = toolstest::Saved(chart, true);
    // Each entry is one unbroken piece of the file, so a missing property, an extra one or a
    // changed order breaks the match. The tools left at their defaults must have an empty body.
    // Cursors are stored as numbers: crCross as -3 and crSizeNS as -7.
    const char* const objects[] = {
        "  object Selector1: TSelectorTool\n  end\n",
        "  object Selector2: TSelectorTool\n"
        "    AllowDrag = False\n"
        "    AllowResizeChart = True\n"
        "    Brush.Color = clYellow\n"
        "    Cursor = -3\n"
        "    HandleSize = 5\n"
        "    Pen.Color = clRed\n"
        "  end\n",
        "  object DragPoint1: TDragPointTool\n  end\n",
        "  object DragPoint2: TDragPointTool\n"
        "    DragStyle = dsY\n"
        "    Series = Points\n"
        "  end\n",
        "  object PieSlices1: TPieTool\n  end\n",
        "  object PieSlices2: TPieTool\n"
        "    Pen.Width = 2\n"
        "    Series = Pie\n"
        "    Style = ptExplode\n"
        "  end\n",
        "  object GanttDrag1: TGanttTool\n  end\n",
        "  object GanttDrag2: TGanttTool\n"
        "    AllowDrag = False\n"
        "    AllowResize = False\n"
        "    CursorDrag = -3\n"
        "    CursorResize = -7\n"
        "    MinPixels = 7\n"
        "    Series = Gantt\n"
        "  end\n",
    };
    // The carriage returns are dropped from a copy only, because the untouched text is loaded and
    // compared byte for byte further down.
    std::string lines = text;
    std::erase(lines, '\r');
    for (const char* object : objects) EXPECT_NE(lines.find(object), std::string::npos) << object << "\n" << lines;

    // What the selector holds at run time stays out of the file.
    const std::string binary = toolstest::Saved(chart);
    // The binary file was taken before this change, so an equal second save shows that the
    // selector's series was not written. The selected part is then tried in the same way.
    selector->SetSeries(points);
    EXPECT_EQ(toolstest::Saved(chart), binary);
    selector->Part = {cpLegend};
    EXPECT_EQ(toolstest::Saved(chart), binary);

    for (bool asText : {false, true}) {
        SCOPED_TRACE(asText ? "text" : "binary");
        TChart loaded;
        EXPECT_TRUE(Load(loaded, asText ? text : binary).empty());
        // Saving the loaded chart must give the same bytes again, which covers every stored
        // setting without naming each one.
        EXPECT_EQ(toolstest::Saved(loaded, asText), asText ? text : binary);
        auto* again = dynamic_cast<TGanttTool*>(loaded.FindComponent("GanttDrag2"));
        ASSERT_NE(again, nullptr);
        // The name in the file has to resolve to the loaded chart's own Gantt series, not to the
        // one in the chart it was saved from.
        EXPECT_EQ(again->Series(), loaded.FindComponent("Gantt"));
        EXPECT_EQ(again->MinPixels(), 7);
    }
    toolstest::ExpectSeedsHoldChart(chart, "interaction_tools");
}

TEST_F(InteractionToolsTest, EachUnitRegistersOnceAndItsStopForgetsTheClass)
{
    // The test program's start counts as one; a second start and its stop change nothing.
    const int count = GetToolClassList().Count();
    DuvGanttToolInitialization();
    EXPECT_EQ(GetToolClassList().Count(), count);
    DuvGanttToolFinalization();
    EXPECT_EQ(GetToolClassList().Count(), count);
    Add<TGanttTool>("GanttDrag1");
    // The file has to be made while the class is still registered, and the chart that reads it
    // comes after the last stop.
    const std::string saved = toolstest::Saved(chart);
    // The last stop of the unit removes its class: a file naming it no longer reads it.
    DuvGanttToolFinalization();
    EXPECT_EQ(GetToolClassList().IndexOf(&TGanttTool::StaticClass()), -1);
    EXPECT_EQ(GetToolClassList().Count(), count - 1);
    TChart loaded;
    // Exactly one message is expected: the unknown class is reported by name and the rest of the
    // chart loads without complaint.
    EXPECT_EQ(Load(loaded, saved), std::vector<std::string>{"Class TGanttTool not found"});
    // Two starts and two stops in this test leave the unit's count where it was. Counting from one
    // it goes 2, 1, 0 and back to 1, so the fixture's teardown and later tests find the class
    // registered.
    DuvGanttToolInitialization();
    EXPECT_EQ(GetToolClassList().Count(), count);
}

}  // namespace
