// Drawn lines as stored values, and chart files holding a cursor, axis arrows and drawn lines.
#include <gtest/gtest.h>

#include "chart/engine/Chart.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvAxisArrowTool.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/DuvDrawLineTool.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/NumText.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Members are built in the order declared and destroyed in reverse, so the started modules and the
// scoped config directory are there before the chart and outlast it.
class DrawLineToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.SetBounds(0, 0, 400, 300);
        // The charts loaded below take the same name, so that two saved files can be compared byte
        // for byte.
        chart.SetName("Chart1");
    }
    toolstest::TModulesStarted started_;
    qbtest::ScopedConfigDir config_;
    TChart chart;
};

TEST_F(DrawLineToolTest, CoordinatesAreSinglePrecisionInThePropertyTable)
{
    auto* tool = new TDrawLineTool(&chart);
    tool->SetParentChart(&chart);
    TDrawLine* line = tool->Lines().AddLine(0.1, -2.5, 1e10, 3);
    const TPropInfo* info = line->ClassType().FindProperty("X0");
    ASSERT_NE(info, nullptr);
    // 0.1 has no exact single form. The nearest one, widened to double and written with 15 digits,
    // reads 0.100000001490116, which shows that the rounding happened on storing.
    EXPECT_EQ(FloatToStr(info->Get(*line).AsFloat()), "0.100000001490116");
    EXPECT_EQ(info->Get(*line).AsFloat(), static_cast<double>(0.1f));
    // Writing through the table rounds as well: the double 0.3 comes back as 0.3f.
    info->Set(*line, TVariant(0.3));
    EXPECT_EQ(line->X0(), 0.3f);
    EXPECT_EQ(line->X1(), 1e10f);
}

TEST_F(DrawLineToolTest, ALineHasItsOwnPenOnlyOnceAsked)
{
    auto* tool = new TDrawLineTool(&chart);
    tool->SetParentChart(&chart);
    tool->Pen().SetColor(clRed);
    TDrawLine* line = tool->Lines().AddLine(1, 1, 2, 2);
    // This must come before the first Pen() call, because that read is what gives the line a pen
    // of its own.
    EXPECT_FALSE(line->HasOwnPen());
    // The first read copies the tool's pen.
    EXPECT_EQ(line->Pen()->Color(), clRed);
    EXPECT_TRUE(line->HasOwnPen());
    line->Pen()->SetWidth(3);
    // The line's pen is a copy, so widening it to 3 leaves the tool's pen at 1.
    EXPECT_EQ(tool->Pen().Width(), 1);
    TDrawLine* copy = tool->Lines().AddLine(0, 0, 0, 0);
    // Assign brings over the coordinates and the pen, replacing the zeros the copy was made with.
    copy->Assign(line);
    EXPECT_TRUE(copy->HasOwnPen());
    EXPECT_EQ(copy->Pen()->Width(), 3);
    EXPECT_EQ(copy->X1(), 2.0f);
    // A null pen drops the line's own pen. Assigning such a line then takes the own pen away from
    // the copy too.
    line->SetPen(nullptr);
    EXPECT_FALSE(line->HasOwnPen());
    copy->Assign(line);
    EXPECT_FALSE(copy->HasOwnPen());
}

// A chart with a cursor showing its annotation, arrows on a custom axis and three drawn lines.
void AddDrawingTools(TChart& chart)
{
    // The series gets a name and two points so that the cursor has something to refer to, and the
    // loaded cursor can be checked against series 0.
    auto* series = new TLineSeries(&chart);
    series->SetName("Series1");
    series->SetParentChart(&chart);
    series->AddPointXY(1, 2);
    series->AddPointXY(3, 5);
    auto* cursor = new TCursorTool(&chart);
    cursor->SetName("Cursor1");
    cursor->SetParentChart(&chart);
    cursor->SetSeries(series);
    cursor->SetStyle(cssScope);
    cursor->SetScopeStyle(scsCircle);
    cursor->SetSnap(true);
    cursor->SetSnapStyle(ssVertical);
    cursor->SetHorizSize(12);
    cursor->Pen().SetColor(clBlue);
    cursor->AxisAnnotation()->Shape().SetVisible(true);
    cursor->AxisAnnotation()->Shape().SetColor(clYellow);
    TChartAxis* custom = TChartAxis::CreateInChart(&chart);
    custom->SetHorizontal(true);
    auto* arrows = new TAxisArrowTool(&chart);
    arrows->SetName("Arrows1");
    // The arrows get no SetParentChart: taking an axis of the chart is enough to list them among
    // its tools, as the count of three after loading shows.
    arrows->SetAxis(custom);
    arrows->SetLength(20);
    arrows->SetPosition(aaEnd);
    arrows->SetScrollInverted(true);
    auto* draw = new TDrawLineTool(&chart);
    draw->SetName("Draw1");
    draw->SetParentChart(&chart);
    draw->SetStyle(dlEllipse);
    // This line keeps using the tool's pen. The next one gets its own by reading Pen(), and the
    // third differs from the tool's ellipse by its own style, so a file holds all three variants.
    draw->Lines().AddLine(0.1, 0.2, 3.5, 4.75);
    TDrawLine* own = draw->Lines().AddLine(-1, 2, 1e-3, 7);
    own->Pen()->SetColor(clGreen);
    own->Pen()->SetWidth(2);
    TDrawLine* box = draw->Lines().AddLine(5, 6, 2, 1);
    box->SetStyle(dlRectangle);
}

using toolstest::Saved;

TEST_F(DrawLineToolTest, ChartFilesKeepTheCursorArrowsAndLinesByteForByte)
{
    AddDrawingTools(chart);
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        // Each format is saved, loaded into an empty chart and saved again; equal bytes mean that
        // loading lost and added nothing.
        const std::string first = Saved(chart, text);
        TChart loaded;
        loaded.SetName("Chart1");
        TMemoryStream stream(first);
        LoadChartFromStream(loaded, stream);
        EXPECT_EQ(Saved(loaded, text), first);
        // Cursor, arrows and draw tool, in the order they were added. The cursor's annotation is
        // not counted, as it belongs to the cursor.
        ASSERT_EQ(loaded.Tools()->Count(), 3);
        auto* cursor = dynamic_cast<TCursorTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(cursor, nullptr);
        ASSERT_NE(cursor->PeekAxisAnnotation(), nullptr);
        EXPECT_EQ(cursor->PeekAxisAnnotation()->Owner(), cursor);
        EXPECT_EQ(cursor->PeekAxisAnnotation()->Shape().Color(), clYellow);
        EXPECT_EQ(cursor->PeekAxisAnnotation()->ParentChart(), &loaded);
        EXPECT_EQ(cursor->Series(), loaded.GetSeries(0));
        EXPECT_EQ(cursor->ScopeStyle(), scsCircle);
        auto* arrows = dynamic_cast<TAxisArrowTool*>(loaded.Tools()->GetTool(1));
        ASSERT_NE(arrows, nullptr);
        // The custom axis was added after the chart's built-in ones, so it is the last in the
        // list.
        EXPECT_EQ(arrows->Axis(), loaded.AxesList().GetAxis(loaded.AxesList().Count() - 1));
        auto* draw = dynamic_cast<TDrawLineTool*>(loaded.Tools()->GetTool(2));
        ASSERT_NE(draw, nullptr);
        ASSERT_EQ(draw->Lines().Count(), 3);
        // Compared with 0.1f and not 0.1, as the coordinate is held in single precision.
        EXPECT_EQ(draw->Lines().Line(0)->X0(), 0.1f);
        EXPECT_FALSE(draw->Lines().Line(0)->HasOwnPen());
        EXPECT_EQ(draw->Lines().Line(1)->Pen()->Color(), clGreen);
        EXPECT_EQ(draw->Lines().Line(2)->Style(), dlRectangle);
        EXPECT_EQ(draw->Style(), dlEllipse);
    }
    // The annotation is written inside its cursor, not as a tool of the chart.
    const std::string text = Saved(chart, true);
    // The indent shows the nesting: two spaces for an object of the chart, four for one inside the
    // cursor.
    EXPECT_NE(text.find("  object Cursor1: TCursorTool"), std::string::npos) << text;
    EXPECT_NE(text.find("    object TAnnotationTool"), std::string::npos) << text;
}

TEST_F(DrawLineToolTest, AStoredAnnotationReplacesTheOneMadeBefore)
{
    AddDrawingTools(chart);
    const std::string first = Saved(chart);
    TChart loaded;
    loaded.SetName("Chart1");
    // The target chart already has a cursor of the stored name, with an annotation of its own,
    // before anything is loaded.
    auto* cursor = new TCursorTool(&loaded);
    cursor->SetName("Cursor1");
    cursor->SetParentChart(&loaded);
    TAnnotationTool* made = cursor->AxisAnnotation();
    (void)made;
    // Counted before loading, because the load replaces this cursor. A stored annotation added
    // beside an existing one would make the later count larger.
    const int owned = cursor->ComponentCount();
    TMemoryStream stream(first);
    LoadChartFromStream(loaded, stream);
    // Loading replaced the chart's tools: the loaded cursor owns exactly its stored annotation.
    auto* read = dynamic_cast<TCursorTool*>(loaded.Tools()->GetTool(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ComponentCount(), owned);
    EXPECT_EQ(read->PeekAxisAnnotation()->Shape().Color(), clYellow);
}

// The tools fuzz target's seeds take this chart too.
TEST_F(DrawLineToolTest, TheFuzzSeedsHoldTheDrawingTools)
{
    AddDrawingTools(chart);
    toolstest::ExpectSeedsHoldChart(chart, "drawing_tools");
}

}  // namespace
