// The tools unit without a window: where an annotation's box and callout go, what the callout
// draws, how the rotate tool's angles move, the unit's registration and chart files with tools.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/tools/ChartToolsModules.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvAntiAlias.h"
#include "chart/tools/DuvArrowTool.h"
#include "chart/tools/DuvBannerTool.h"
#include "chart/tools/DuvAxisArrowTool.h"
#include "chart/tools/DuvCustomLegendTool.h"
#include "chart/tools/DuvCursorTool.h"
#include "chart/tools/DuvDragPoint.h"
#include "chart/tools/DuvDrawLineTool.h"
#include "chart/tools/DuvExtraLegendTool.h"
#include "chart/tools/DuvFaderTool.h"
#include "chart/tools/DuvFrameTool.h"
#include "chart/tools/DuvGanttTool.h"
#include "chart/tools/DuvLegendScrollBar.h"
#include "chart/tools/DuvLighting.h"
#include "chart/tools/DuvLinkTool.h"
#include "chart/tools/DuvMagnifyTool.h"
#include "chart/tools/DuvPageNumTool.h"
#include "chart/tools/DuvAxisBreaks.h"
#include "chart/tools/DuvDataTableTool.h"
#include "chart/tools/DuvScrollPagerTool.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvPieTool.h"
#include "chart/tools/DuvSelectorTool.h"
#include "chart/tools/DuvSeriesBandTool.h"
#include "chart/tools/DuvSeriesRegion.h"
#include "chart/tools/DuvText3D.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvVideo.h"
#include "chart/tools/DuvVideoPlayer.h"
#include "chart/tools/DuvToolsClip.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "chart/tools/DuvToolsImage.h"
#include "chart/tools/DuvToolsNearest.h"
#include "chart/tools/DuvTransposeSeries.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Tests the tools through their own methods and events, without opening a window. Geometry is
// checked by calling the placing and callout functions with worked numbers; drawing is checked by
// swapping the chart's canvas for one that records its calls. Mouse and chart events are passed to
// a tool by hand, and the repaint monitor's time comes from a variable. Further tests save charts
// with tools to a stream and load them again, and two stop and restart the tool modules, which
// they must leave started for the tests that follow.
class DuvToolsTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.SetBounds(0, 0, 400, 300);
        chart.SetName("Chart1");
    }
    // Declared before the chart, so the chart is destroyed while this object still exists.
    toolstest::TModulesStarted started_;
    qbtest::ScopedConfigDir config_;
    TChart chart;
};

// A fixed-size shape placed inside the panel bounds.
TEST_F(DuvToolsTest, TheShapeGoesToItsCornerCentreOrCustomPlace)
{
    // Left and Top count only when Custom is set, and Position only when it is not.
    struct TCase {
        TRect Panel;
        int Width, Height;
        TAnnotationPosition Position;
        bool Custom;
        TDuvUnits Units;
        int Left, Top;
        TPoint Expected;
    };
    // Corner places keep 10 pixels from the edge and include the last pixel. With a right edge of
    // 399 and a width of 80, the left side is 399 - 80 - 10 + 1 = 310. The centre has no added
    // pixel: (399 - 80) / 2 gives 159. Percentages are taken of the full 400 by 300, so 10 and 20
    // percent become 40 and 60.
    const TCase cases[] = {
        // a and b count the last pixel.
        {{0, 0, 400, 300}, 100, 20, ppRightBottom, false, muPixels, 0, 0, {291, 271}},
        {{0, 0, 399, 299}, 80, 24, ppLeftTop, false, muPixels, 0, 0, {10, 10}},
        {{0, 0, 399, 299}, 80, 24, ppLeftBottom, false, muPixels, 0, 0, {10, 266}},
        {{0, 0, 399, 299}, 80, 24, ppRightTop, false, muPixels, 0, 0, {310, 10}},
        {{0, 0, 399, 299}, 80, 24, ppRightBottom, false, muPixels, 0, 0, {310, 266}},
        {{0, 0, 399, 299}, 80, 24, ppCenter, false, muPixels, 0, 0, {159, 137}},
        {{0, 0, 399, 299}, 80, 24, ppLeftTop, true, muPercent, 50, 0, {200, 0}},
        {{0, 0, 399, 299}, 80, 24, ppLeftTop, true, muPercent, 10, 20, {40, 60}},
        {{0, 0, 399, 299}, 80, 24, ppRightBottom, true, muPixels, 10, 20, {10, 20}},
        // The reference rectangle's corner is added.
        {{5, 7, 404, 306}, 80, 24, ppLeftTop, true, muPixels, 10, 20, {15, 27}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.Position) << " custom " << c.Custom << " "
                                        << c.Left << "," << c.Top);
        TAnnotationTool tool;
        // Without this the size would follow the text, and the widths and heights of the table
        // would not hold.
        tool.SetAutoSize(false);
        tool.Shape().Bounds = {0, 0, c.Width, c.Height};
        // Comes before SetLeft and SetTop, because setting a position switches the custom place
        // off again.
        tool.SetPosition(c.Position);
        tool.SetPositionUnits(c.Units);
        if (c.Custom) {
            tool.SetLeft(c.Left);
            tool.SetTop(c.Top);
        }
        // Start values that no case expects, so an output left unwritten is noticed.
        int left = -1, top = -1;
        const TRect r = tool.CalcShapeBounds(&chart, c.Panel, left, top);
        EXPECT_EQ(r, (TRect{c.Expected.X, c.Expected.Y, c.Expected.X + c.Width, c.Expected.Y + c.Height}));
        EXPECT_EQ(left, c.Expected.X);
        EXPECT_EQ(top, c.Expected.Y);
        // A custom place does not move the shape's own bounds; an automatic one does.
        const TRect own = tool.Shape().Bounds;
        // For 50 percent on a width of 400 the returned rectangle starts at 200, while the shape's
        // own bounds keep the raw 50. Writing the computed place back would convert it a second
        // time at the next call.
        const TRect expectedOwn = c.Custom ? TRect{c.Left, c.Top, c.Left + c.Width, c.Top + c.Height} : r;
        EXPECT_EQ(own, expectedOwn);
    }
}

// Annotation, page number, rectangle and magnifier added one after another, as a user adds them:
// each takes a place where it hides none of the others; one read from a file stays where it is.
TEST_F(DuvToolsTest, AddedShapeToolsTakePlacesWhereTheyHideNoOther)
{
    // Nothing is painted in this test, so the area in which the tools look for a place is given by
    // hand.
    chart.PanelBounds = {0, 0, 399, 299};
    std::vector<TAnnotationTool*> added;
    const std::function<TAnnotationTool*()> makers[] = {
        [] { return new TAnnotationTool; }, [] { return new TPageNumTool; }, [] { return new TRectangleTool; },
        [] { return new TMagnifyTool; },    [] { return new TAnnotationTool; },
    };
    // Owns the tools; the vector of plain pointers beside it serves the comparison by index.
    std::vector<std::unique_ptr<TAnnotationTool>> tools;
    for (const auto& make : makers) {
        tools.emplace_back(make());
        TAnnotationTool* tool = tools.back().get();
        tool->SetText("Annotation text");
        tool->SetParentChart(&chart);
        // Called after the tool has joined the chart, since the place depends on the other tools
        // there.
        tool->PlaceAmongOtherTools();
        added.push_back(tool);
    }
    for (std::size_t i = 0; i < added.size(); ++i)
        for (std::size_t j = i + 1; j < added.size(); ++j) {
            const TRect a = added[i]->GetBounds(), b = added[j]->GetBounds();
            // Two boxes overlap when they do so both across and down. The strict comparisons let
            // boxes share an edge: one that ends at 90 and another that starts at 90 pass.
            EXPECT_FALSE(a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom)
                << added[i]->ClassName() << " " << i << " and " << added[j]->ClassName() << " " << j;
        }
    EXPECT_EQ(added.front()->Position(), ppLeftTop) << "the first keeps its place of start";
    // Takes the tools off the chart before the owning pointers delete them, so the chart, which
    // lives longer, keeps no link to them.
    for (const auto& tool : tools) tool->SetParentChart(nullptr);
}

TEST_F(DuvToolsTest, SettersSwitchAutoSizeAndTheCustomPosition)
{
    TAnnotationTool tool;
    EXPECT_TRUE(tool.AutoSize());
    // Giving a size switches off the one that follows the text.
    tool.SetWidth(120);
    EXPECT_FALSE(tool.AutoSize());
    EXPECT_EQ(tool.Width(), 120);
    tool.SetLeft(30);
    EXPECT_TRUE(tool.Shape().CustomPosition());
    EXPECT_EQ(tool.Width(), 120);  // moving keeps the size
    // Choosing an automatic corner cancels the custom place, and the next SetTop brings it back.
    // Callers that want both a position and a custom place must set the position first.
    tool.SetPosition(ppRightTop);
    EXPECT_FALSE(tool.Shape().CustomPosition());
    tool.SetTop(5);
    EXPECT_TRUE(tool.Shape().CustomPosition());
}

TEST_F(DuvToolsTest, TheCalloutAnchorsAtTheSideFacingItsTarget)
{
    struct TCase {
        TPoint Target;
        int Distance;
        TPoint Anchor, End;
    };
    // The anchor is the middle of the side facing the target, a corner when the target lies beyond
    // one, or the centre (100, 70) when it lies inside. The distance is taken back from the target
    // along the line: 200 - 15 = 185. It is not limited by the line's length: from anchor 90 to
    // target 100 a distance of 30 ends at 70, which is 20 beyond the anchor.
    const TRect box{50, 50, 150, 90};
    const TCase cases[] = {
        {{100, 200}, 0, {100, 90}, {100, 200}},   // below
        {{100, 200}, 15, {100, 90}, {100, 185}},  // the end comes 15 nearer
        {{100, 0}, 15, {100, 50}, {100, 15}},     // above
        {{300, 70}, 0, {150, 70}, {300, 70}},     // right
        {{300, 70}, 20, {150, 70}, {280, 70}},
        {{0, 70}, 0, {50, 70}, {0, 70}},          // left
        {{250, 190}, 0, {150, 90}, {250, 190}},   // beyond a corner
        {{100, 70}, 0, {100, 70}, {100, 70}},     // inside: the centre
        {{100, 100}, 30, {100, 90}, {100, 70}},   // longer than the line: past the anchor
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Target.X << "," << c.Target.Y << " distance " << c.Distance);
        const TPoint anchor = CalloutAnchor(box, c.Target);
        EXPECT_EQ(anchor.X, c.Anchor.X);
        EXPECT_EQ(anchor.Y, c.Anchor.Y);
        const TPoint end = CalloutEnd(anchor, c.Target, c.Distance);
        EXPECT_EQ(end.X, c.End.X);
        EXPECT_EQ(end.Y, c.End.Y);
    }
}

// What the callout draws from the box (50, 50, 150, 90) to the point (100, 200).
TEST_F(DuvToolsTest, TheCalloutDrawsAnArrowALineOrItsPointer)
{
    struct TCase {
        const char* Name;
        TArrowHeadStyle Head;
        bool ArrowVisible;
        bool Visible;
        std::vector<std::string> Calls;
    };
    // The target is (100, 200). A head 8 long starts at 192 and reaches from 96 to 104, with a
    // filled shaft from 98 to 102. The pointer extends 4 pixels each way, and its right and bottom
    // edges lie one further: 100 + 4 + 1 = 105.
    const TCase cases[] = {
        {"nothing", ahNone, false, false, {}},
        // The head (8 long, 8 wide) at the target, the shaft from the anchor.
        {"open head", ahLine, true, false,
         {"MoveTo(100,90)", "LineTo(100,200)", "LineTo(96,192)", "MoveTo(100,200)", "LineTo(104,192)"}},
        {"filled head", ahSolid, true, false, {"Polygon([98:90 102:90 102:192 104:192 100:200 96:192 98:192])"}},
        {"plain line", ahNone, true, false, {"MoveTo(100,200)", "LineTo(100,90)"}},
        {"pointer only", ahNone, false, true, {"Rectangle(96,196,105,205)"}},
        {"line and pointer", ahNone, true, true, {"MoveTo(100,200)", "LineTo(100,90)", "Rectangle(96,196,105,205)"}},
        // A head takes the place of the pointer.
        {"head, no pointer", ahSolid, true, true, {"Polygon([98:90 102:90 102:192 104:192 100:200 96:192 98:192])"}},
    };
    // Flat drawing keeps the recorded coordinates equal to the ones set on the tool.
    chart.SetView3D(false);
    // The canvas is replaced before the reference below is taken, so that the reference and the
    // cast apply to the recording one.
    chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    auto& canvas = static_cast<TRecordingCanvas&>(chart.Canvas());
    chart.PanelBounds = {0, 0, 400, 300};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* tool = new TAnnotationTool(&chart);
        tool->SetParentChart(&chart);
        // The annotation's own box is hidden, or its outline could be mistaken for the pointer's
        // rectangle among the recorded calls.
        tool->Shape().SetVisible(false);
        tool->SetAutoSize(false);
        tool->SetLeft(50);
        tool->SetTop(50);
        tool->SetWidth(100);
        tool->SetHeight(40);
        // These are the target's coordinates. With the box at (50, 50) and a size of 100 by 40,
        // the line leaves the middle of the lower side at (100, 90).
        tool->Callout().SetXPosition(100);
        tool->Callout().SetYPosition(200);
        tool->Callout().SetArrowHead(c.Head);
        tool->Callout().Arrow().SetVisible(c.ArrowVisible);
        tool->Callout().SetVisible(c.Visible);
        // Forgets what setting up the tool may have recorded, so that the list holds this one
        // drawing.
        canvas.Clear();
        tool->DrawAnnotation(&chart);
        std::vector<std::string> drawn;
        // Keeps the calls that draw lines and shapes. Other recorded calls, such as changes of pen
        // or brush, are left out of the comparison.
        for (const std::string& call : canvas.Texts())
            if (call.starts_with("MoveTo(") || call.starts_with("LineTo(") || call.starts_with("Polygon(") ||
                call.starts_with("Rectangle(") || call.starts_with("Ellipse("))
                drawn.push_back(call);
        EXPECT_EQ(drawn, c.Calls);
        // Frees the tool within its case, so the chart does not collect one more for every row.
        tool->Free();
    }
}

TEST_F(DuvToolsTest, ANewNameBecomesTheTextUnlessLoading)
{
    auto* tool = new TAnnotationTool(&chart);
    tool->SetParentChart(&chart);
    tool->SetName("Note1");
    EXPECT_EQ(tool->Text(), "Note1");
    tool->SetText("Peak of the season");
    EXPECT_EQ(tool->Text(), "Peak of the season");
    // A rename replaces even a text that was set by hand, so code that wants both must set the
    // name before the text.
    tool->SetName("Note2");
    EXPECT_EQ(tool->Text(), "Note2");

    // Text and name now differ. Had reading the name from the file acted like a rename, the loaded
    // tool would show "Note2" instead.
    tool->SetText("Kept text");
    TMemoryStream stream;
    SaveChartToStream(chart, stream);
    TChart loaded;
    loaded.SetName("Chart1");
    // Writing left the stream at its end; reading has to start from the beginning.
    stream.SetPosition(0);
    LoadChartFromStream(loaded, stream);
    ASSERT_EQ(loaded.Tools()->Count(), 1);
    auto* copy = dynamic_cast<TAnnotationTool*>(loaded.Tools()->GetTool(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Note2");
    EXPECT_EQ(copy->Text(), "Kept text");
}

// The rotate tool's angle steps on a canvas that cannot turn freely.
TEST_F(DuvToolsTest, RotationWrapsAndElevationStaysAboveTheChart)
{
    struct TCase {
        TRotateToolStyles Style;
        double Rotation, Elevation, RotationDelta, ElevationDelta;
        double ExpectedRotation, ExpectedElevation;
    };
    // Rotation wraps around: 358 + 5 = 363 becomes 3, and 2 - 5 = -3 becomes 357. Elevation stops
    // at its limits: 340 + 45 = 385 becomes 360, and 280 - 30 = 250 becomes 270. The last two rows
    // give both steps, but the style lets just one through.
    const TCase cases[] = {
        {rsAll, 358, 345, 5, 0, 3, 345},
        {rsAll, 2, 345, -5, 0, 357, 345},
        {rsAll, 10, 340, 0, 45, 10, 360},
        {rsAll, 10, 280, 0, -30, 10, 270},
        {rsRotation, 10, 300, 20, 20, 30, 300},
        {rsElevation, 10, 300, 20, 20, 10, 320},
    };
    auto* tool = new TRotateTool(&chart);
    tool->SetParentChart(&chart);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rotation << " + " << c.RotationDelta << ", " << c.Elevation << " + "
                                        << c.ElevationDelta);
        tool->SetStyle(c.Style);
        // Switched on for each case, so that the check after RotateBy proves the turn itself
        // switches it off.
        chart.View3DOptions().SetOrthogonal(true);
        chart.View3DOptions().SetRotation(c.Rotation);
        chart.View3DOptions().SetElevation(c.Elevation);
        // The elevation step is the first argument, the reverse of the table's order.
        tool->RotateBy(c.ElevationDelta, c.RotationDelta);
        EXPECT_FALSE(chart.View3DOptions().Orthogonal());
        EXPECT_DOUBLE_EQ(chart.View3DOptions().RotationValue(), c.ExpectedRotation);
        EXPECT_DOUBLE_EQ(chart.View3DOptions().ElevationValue(), c.ExpectedElevation);
    }
}

TEST_F(DuvToolsTest, InertiaSlowsTheTurnAtEachChartEvent)
{
    struct TCase {
        int Inertia;
        double After;
    };
    // One event takes off (100 - inertia) / 1000 of the step. At 50 that is 5 percent, so 4
    // becomes 3.8; at 100 nothing is lost; at 1 the loss is 0.099 of 4.
    for (const TCase c : {TCase{50, 3.8}, TCase{100, 4.0}, TCase{1, 4 - 4 * 0.099}}) {
        SCOPED_TRACE(c.Inertia);
        auto* tool = new TRotateTool(&chart);
        tool->SetParentChart(&chart);
        tool->SetInertia(c.Inertia);
        // A drag step of 4 degrees each way.
        chart.SetBounds(0, 0, 360, 360);
        tool->HandleMouseEvent(TMouseEventKind::Down, mbLeft, {}, 100, 100);
        tool->HandleMouseEvent(TMouseEventKind::Move, mbLeft, {}, 116, 84);
        tool->HandleMouseEvent(TMouseEventKind::Up, mbLeft, {}, 116, 84);
        // Checked after the button is released: the step must survive the release, as the turn
        // goes on from it.
        ASSERT_DOUBLE_EQ(tool->RotationDelta(), 4);
        ASSERT_DOUBLE_EQ(tool->ElevationDelta(), 4);
        // The event is sent by hand and once, so the step shrinks once. The loss is taken from the
        // current step, which is why a second event would change the expected number.
        tool->HandleChartEvent(TChartEventCode::BeforeDraw);
        EXPECT_NEAR(tool->RotationDelta(), c.After, 1e-12);
        EXPECT_NEAR(tool->ElevationDelta(), c.After, 1e-12);
        tool->Free();
    }
}

TEST_F(DuvToolsTest, AChartWithoutSizeTurnsNothing)
{
    // A drag's angle depends on the chart's size, and here there is none to scale by. The press,
    // move and release must still run through and leave both angles as they were.
    chart.SetBounds(0, 0, 0, 0);
    auto* tool = new TRotateTool(&chart);
    tool->SetParentChart(&chart);
    chart.View3DOptions().SetRotation(20);
    chart.View3DOptions().SetElevation(340);
    tool->HandleMouseEvent(TMouseEventKind::Down, mbLeft, {}, 0, 0);
    tool->HandleMouseEvent(TMouseEventKind::Move, mbLeft, {}, 50, -40);
    tool->HandleMouseEvent(TMouseEventKind::Up, mbLeft, {}, 50, -40);
    EXPECT_DOUBLE_EQ(chart.View3DOptions().RotationValue(), 20);
    EXPECT_DOUBLE_EQ(chart.View3DOptions().ElevationValue(), 340);
}

TEST_F(DuvToolsTest, TheUnitRegistersItsToolsInTheirOrder)
{
    // Tests that stop and start one unit move its tools to the list's end; a full stop and
    // start puts every unit back in its place.
    FinalizeChartToolsModules();
    // Leaves the modules started again, as the fixture and later tests expect them.
    InitializeChartToolsModules();
    // Classes are compared by address, as each is represented by one shared object. The order
    // counts as much as the content.
    const std::vector<const TClassInfo*> expected = {
        &TCursorTool::StaticClass(),      &TDragMarksTool::StaticClass(),  &TAxisArrowTool::StaticClass(),
        &TDrawLineTool::StaticClass(),    &TNearestTool::StaticClass(),    &TColorBandTool::StaticClass(),
        &TColorLineTool::StaticClass(),   &TRotateTool::StaticClass(),     &TChartImageTool::StaticClass(),
        &TMarksTipTool::StaticClass(),    &TAnnotationTool::StaticClass(), &TGridBandTool::StaticClass(),
        &TAxisScrollTool::StaticClass(),  &TRectangleTool::StaticClass(),  &TClipSeriesTool::StaticClass(),
        &TFullScreenTool::StaticClass(),  &TRepaintMonitor::StaticClass(), &TAxisScrollBarTool::StaticClass()};
    EXPECT_EQ(DuvToolsClasses(), expected);
    // Lower libraries register their own tools first; this unit's follow in their order.
    const int first = GetToolClassList().IndexOf(expected.front());
    // Stops here if the first class is missing, because the loop below would otherwise start at
    // index -1.
    ASSERT_GE(first, 0);
    std::vector<const TClassInfo*> listed;
    // Reads to the end of the list, so a tool class registered there without being added to the
    // expected order makes the comparison fail.
    for (int i = first; i < GetToolClassList().Count(); ++i) listed.push_back(GetToolClassList().ToolClassAt(i));
    // The one-tool units register their tools after this unit, each its own.
    std::vector<const TClassInfo*> withOneToolUnits = expected;
    for (const TClassInfo* one : {&TLegendScrollBar::StaticClass(), &TSelectorTool::StaticClass(),
                                  &TDragPointTool::StaticClass(), &TPieTool::StaticClass(), &TGanttTool::StaticClass(),
                                  &TFrameTool::StaticClass(), &TFaderTool::StaticClass(), &TLightTool::StaticClass(),
                                  &TAntiAliasTool::StaticClass(), &TSeriesBandTool::StaticClass(),
                                  &TSeriesRegionTool::StaticClass(), &TExtraLegendTool::StaticClass(),
                                  &TTransposeSeriesTool::StaticClass(), &TPageNumTool::StaticClass(),
                                  &TBannerTool::StaticClass(), &TLinkTool::StaticClass(),
                                  &TMagnifyTool::StaticClass(), &TCustomLegendTool::StaticClass()})
        withOneToolUnits.push_back(one);
    withOneToolUnits.push_back(&TAxisBreaksTool::StaticClass());
    withOneToolUnits.push_back(&TDataTableTool::StaticClass());
    withOneToolUnits.push_back(&TSubChartTool::StaticClass());
    withOneToolUnits.push_back(&TScrollPagerTool::StaticClass());
    withOneToolUnits.push_back(&TVideoTool::StaticClass());
    withOneToolUnits.push_back(&TVideoPlayerTool::StaticClass());
    withOneToolUnits.push_back(&TArrowTool::StaticClass());
    withOneToolUnits.push_back(&TText3DTool::StaticClass());
    EXPECT_EQ(listed, withOneToolUnits);
    // The test program's start counts as one; a second start changes nothing.
    const int count = GetToolClassList().Count();
    // Starts are counted. This extra one must be matched by the stop below, which gives up one
    // count and therefore removes nothing.
    InitializeChartToolsModules();
    EXPECT_EQ(GetToolClassList().Count(), count);
    FinalizeChartToolsModules();
    EXPECT_EQ(GetToolClassList().Count(), count);
}

TEST_F(DuvToolsTest, AfterTheUnitStopsAFileNamingItsToolsFailsToRead)
{
    auto* tool = new TRectangleTool(&chart);
    tool->SetName("Box1");
    tool->SetParentChart(&chart);
    TMemoryStream stream;
    SaveChartToStream(chart, stream);
    // Remembered so that the end of the test can prove the class returned to its old index, not to
    // the end of the list.
    const int place = GetToolClassList().IndexOf(&TRectangleTool::StaticClass());
    // Happens after saving, so the stream holds a tool whose class can no longer be found by name.
    FinalizeChartToolsModules();
    EXPECT_EQ(GetToolClassList().IndexOf(&TRectangleTool::StaticClass()), -1);
    TChart loaded;
    stream.SetPosition(0);
    // The reader skips the unknown tool and says so.
    const std::vector<std::string> skipped = LoadChartFromStream(loaded, stream);
    EXPECT_EQ(skipped, (std::vector<std::string>{"Class TRectangleTool not found"}));
    EXPECT_EQ(loaded.Tools()->Count(), 0);
    // Puts the modules back for the rest of the program, as later tests need their classes
    // registered.
    InitializeChartToolsModules();
    EXPECT_EQ(GetToolClassList().IndexOf(&TRectangleTool::StaticClass()), place);
}

// A chart with the three tools, set away from their defaults.
void AddToolsOfEveryKind(TChart& chart)
{
    auto* note = new TAnnotationTool(&chart);
    // The name comes before the text, since naming a tool also replaces its text.
    note->SetName("Note1");
    note->SetParentChart(&chart);
    note->SetText("Highest value");
    note->SetPositionUnits(muPercent);
    note->SetLeft(30);
    note->SetTop(12);
    note->Callout().Arrow().SetVisible(true);
    note->Callout().SetArrowHead(ahSolid);
    note->Callout().SetXPosition(210);
    note->Callout().SetYPosition(160);
    note->Callout().SetDistance(6);
    auto* box = new TRectangleTool(&chart);
    box->SetName("Box1");
    box->SetParentChart(&chart);
    box->SetText("Area");
    // Setting the place and the width also turns on the custom position and turns off the size
    // that follows the text, so the file holds those states too.
    box->SetLeft(40);
    box->SetTop(50);
    box->SetWidth(90);
    box->SetAllowResize(false);
    auto* rotate = new TRotateTool(&chart);
    rotate->SetName("Turn1");
    rotate->SetParentChart(&chart);
    rotate->SetInertia(40);
    rotate->SetSpeed(70);
    rotate->SetInverted(true);
    rotate->Pen().SetVisible(true);
}

using toolstest::Saved;

TEST_F(DuvToolsTest, ChartFilesKeepTheToolsByteForByte)
{
    AddToolsOfEveryKind(chart);
    const std::string first = Saved(chart);
    TChart loaded;
    loaded.SetName("Chart1");
    TMemoryStream stream(first);
    LoadChartFromStream(loaded, stream);
    ASSERT_EQ(loaded.Tools()->Count(), 3);
    // Saving the loaded chart again must give identical bytes, which catches a property that is
    // lost, added or altered on the way.
    EXPECT_EQ(Saved(loaded), first);
    // Equal bytes would also result if a value were missing from both files, so several values are
    // read from the loaded tools directly.
    auto* note = dynamic_cast<TAnnotationTool*>(loaded.Tools()->GetTool(0));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Text(), "Highest value");
    EXPECT_EQ(note->PositionUnits(), muPercent);
    // Nobody set this flag by name: it follows from the SetLeft and SetTop calls made before
    // saving.
    EXPECT_TRUE(note->Shape().CustomPosition());
    EXPECT_EQ(note->Left(), 30);
    EXPECT_EQ(note->Callout().ArrowHead(), ahSolid);
    EXPECT_EQ(note->Callout().YPosition(), 160);
    auto* rotate = dynamic_cast<TRotateTool*>(loaded.Tools()->GetTool(2));
    ASSERT_NE(rotate, nullptr);
    EXPECT_EQ(rotate->Inertia(), 40);
    EXPECT_TRUE(rotate->Pen().Visible());
}

// The rectangle keeps its custom position (stored only when off) and its size (stored only
// when it does not follow the text).
TEST_F(DuvToolsTest, TheRectangleStoresItsPlaceAndSizeOnlyWhenTheyDiffer)
{
    struct TCase {
        bool Custom, AutoSize;
        bool StoresCustom, StoresSize;
    };
    // The custom position is the rectangle's default and so is absent from the file when on; the
    // second row, with both switched off, is the one that writes it. The size appears in the first
    // two rows, where it does not follow the text.
    for (const TCase c : {TCase{true, false, false, true}, TCase{false, false, true, true},
                          TCase{true, true, false, false}}) {
        SCOPED_TRACE(testing::Message() << "custom " << c.Custom << " autosize " << c.AutoSize);
        TChart own;
        own.SetName("Chart1");
        auto* box = new TRectangleTool(&own);
        box->SetName("Box1");
        box->SetParentChart(&own);
        box->Shape().SetCustomPosition(c.Custom);
        box->SetAutoSize(c.AutoSize);
        const std::string text = Saved(own, true);
        EXPECT_EQ(text.find("CustomPosition") != std::string::npos, c.StoresCustom) << text;
        // The spaces before the word keep out dotted names that merely end in Width, which have a
        // dot in front of it.
        EXPECT_EQ(text.find("    Width =") != std::string::npos, c.StoresSize) << text;
        EXPECT_EQ(text.find("    Height =") != std::string::npos, c.StoresSize) << text;
    }
}

// The monitor's drawing shows the count before that paint; a measurement closes once more than a
// second has passed on the program's clock, which the test drives.
TEST_F(DuvToolsTest, TheRepaintMonitorCountsPaintsAndMeasuresEachSecond)
{
    // The clock reads this variable by reference, so assigning to it moves the monitor's time.
    std::int64_t now = 0;
    SetAnimationClock([&now] { return now; });
    // Declared after the variable, so it runs first on leaving and removes the clock before the
    // variable it reads is gone. It also runs when a failed assertion leaves the test early.
    const TScopeGuard restore([] { SetAnimationClock(nullptr); });
    chart.SetView3D(false);
    chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    auto& canvas = static_cast<TRecordingCanvas&>(chart.Canvas());
    chart.PanelBounds = {0, 0, 400, 300};
    auto* monitor = new TRepaintMonitor(&chart);
    monitor->SetParentChart(&chart);
    // Sends the event that makes the monitor draw and count, then gathers the text written to the
    // canvas. Clearing first keeps the text of earlier paints out of the result.
    const auto paint = [&] {
        canvas.Clear();
        monitor->HandleChartEvent(TChartEventCode::AfterDraw);
        std::string shown;
        for (const TRecordedCall& call : canvas.Calls)
            if (call.Name == "TextOut") shown += call.Args;
        return shown;
    };
    struct TPaint {
        std::int64_t At;
        const char* Shows;
    };
    // Thirty paints in the first second, one more at 1001 ms, then the next second's.
    std::vector<TPaint> paints{{0, "fps 0"}};
    for (int i = 1; i < 29; ++i) paints.push_back({i * 33, nullptr});
    paints.push_back({957, "fps 29"});
    paints.push_back({1001, "fps 30"});
    paints.push_back({1500, "31fps 31"});
    paints.push_back({2001, "31fps 32"});
    paints.push_back({2002, "31fps 33"});
    paints.push_back({2003, "3fps 34"});
    for (const TPaint& p : paints) {
        now = p.At;
        const std::string shown = paint();
        // Rows without a text are painted and counted but not compared.
        if (p.Shows) {
            // The quotes around the text make the match exact; without them "fps 3" would be found
            // within "fps 30".
            EXPECT_NE(shown.find(std::string("\"") + p.Shows + "\""), std::string::npos) << p.At << ": " << shown;
        }
    }
    // After about a hundred days of uptime a single-precision clock steps by 1024 ms; this one
    // still closes the measurement only after more than 1000 ms.
    now = std::int64_t{1} << 33;
    paint();
    // Text() already includes the paint just made, unlike the drawing. This is paint 36, and it
    // closes a measurement holding two paints: this one and the one at 2003.
    EXPECT_EQ(monitor->Text(), "2fps 36");
    // Exactly 1000 ms later the two paints must leave the rate at 2, although the total rises to
    // 38. One more millisecond closes the measurement with three paints.
    now += 1000;
    paint();
    paint();
    EXPECT_EQ(monitor->Text(), "2fps 38");
    now += 1;
    paint();
    EXPECT_EQ(monitor->Text(), "3fps 39");
}

TEST_F(DuvToolsTest, TheRepaintMonitorKeepsNoCountInChartFiles)
{
    auto* monitor = new TRepaintMonitor(&chart);
    monitor->SetName("Monitor1");
    monitor->SetParentChart(&chart);
    // One paint first, so that the monitor has a count that could find its way into the file.
    monitor->HandleChartEvent(TChartEventCode::AfterDraw);
    const std::string first = Saved(chart);
    const std::string text = Saved(chart, true);
    // The line break and the four spaces tie the search to a property named exactly Text at that
    // depth.
    EXPECT_EQ(text.find("\n    Text = "), std::string::npos) << text;
    const auto loaded = toolstest::Loaded(first);
    ASSERT_EQ(loaded->Tools()->Count(), 1);
    auto* back = dynamic_cast<TRepaintMonitor*>(loaded->Tools()->GetTool(0));
    ASSERT_NE(back, nullptr);
    // The loaded monitor starts counting afresh although the saved one had already counted a
    // paint.
    EXPECT_EQ(back->Text(), "fps 0");
    EXPECT_EQ(back->Shape().Transparency(), 20);
    EXPECT_EQ(Saved(*loaded), first);
}

// The fuzz target's seeds: the charts above as binary and text files.
TEST_F(DuvToolsTest, TheFuzzSeedsAreTheChartsOfTheseTests)
{
    AddToolsOfEveryKind(chart);
    // The seeds are compared with the chart that AddToolsOfEveryKind builds, so a change to that
    // function has to be carried over to the seeds as well.
    toolstest::ExpectSeedsHoldChart(chart, "tools");
}

}  // namespace
