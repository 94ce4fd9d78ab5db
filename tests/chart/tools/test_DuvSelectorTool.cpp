// The selector tool: the handles it draws around each kind of selected part (as canvas calls),
// and, under a real mouse, selecting, dragging the legend, titles and annotations, resizing the
// chart, the hover cursor, double clicks and a selected series being hidden.
#include <gtest/gtest.h>

#include <QApplication>
#include <climits>
#include <QMouseEvent>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvSelectorTool.h"
#include "chart/tools/support_MouseChart.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"

namespace {

using toolstest::TAfterEvent;

// Builds the text that the recording canvas gives for one handle, which reaches 3 pixels to each
// side of its centre. Flat(10, 20) is "Rectangle(7,17,13,23)" and AtZ(30, 40, 5) is
// "RectangleAtZ(27,37,33,43,5)"; an empty z leaves out the last number.
std::string Square(const char* name, int x, int y, const std::string& z = {})
{
    return std::string(name) + "(" + std::to_string(x - 3) + "," + std::to_string(y - 3) + "," + std::to_string(x + 3) +
           "," + std::to_string(y + 3) + (z.empty() ? "" : "," + z) + ")";
}
std::string Flat(int x, int y) { return Square("Rectangle", x, y); }
std::string AtZ(int x, int y, int z) { return Square("RectangleAtZ", x, y, std::to_string(z)); }
// The four corners: left-top, left-bottom, right-top, right-bottom.
std::vector<std::string> OnRect(const TRect& r)
{
    // The lists are compared element by element, so this order is part of what the tests check.
    // {115, 35, 126, 76} starts with "Rectangle(112,32,118,38)".
    return {Flat(r.Left, r.Top), Flat(r.Left, r.Bottom), Flat(r.Right, r.Top), Flat(r.Right, r.Bottom)};
}

// All five events go into one list, so a test checks their order and number across kinds as well
// as that they came.
struct TSelectLog {
    std::vector<std::string> Heard;
    void OnSelected(TObject*) { Heard.push_back("selected"); }
    void OnDragging(TObject*) { Heard.push_back("dragging"); }
    void OnDragged(TObject*) { Heard.push_back("dragged"); }
    void OnResizing(TObject*) { Heard.push_back("resizing"); }
    void OnResized(TObject*) { Heard.push_back("resized"); }
    // The tool's handlers keep the address of this log, so it must stay where it is for as long as
    // the tool can fire them.
    void Listen(TSelectorTool& tool)
    {
        tool.OnSelected = {this, &TSelectLog::OnSelected};
        tool.OnDragging = {this, &TSelectLog::OnDragging};
        tool.OnDragged = {this, &TSelectLog::OnDragged};
        tool.OnResizing = {this, &TSelectLog::OnResizing};
        tool.OnResized = {this, &TSelectLog::OnResized};
    }
};

// ---------------------------------------------------------------- handles on the canvas

class SelectorHandlesTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolstest::StartToolsModules();
        chart.SetBounds(0, 0, 500, 400);
        // The recording canvas has to be in place before the first draw, and Recording() relies on
        // it being there.
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        // Flat view, so the handles come out mostly as plain Rectangle calls. The 3D test turns
        // the depth back on for itself.
        chart.SetView3D(false);
        chart.Title()->SetText("Title");
        chart.Foot()->SetText("Foot");
        chart.Foot()->SetVisible(true);
        points = new TPointSeries(&chart);
        points->SetParentChart(&chart);
        for (double y : {3.0, 5.0, 2.0, 6.0}) points->AddPointY(y);
        tool = new TSelectorTool(&chart);
        tool->SetParentChart(&chart);
        // Two distinct colors, so the check at the end of the first test can tell the pen from the
        // brush.
        tool->Pen().SetColor(clRed);
        tool->Brush().SetColor(clLime);
        // The tests read the bounds of the legend, titles and axes, and it takes a draw to lay
        // these out.
        Draw();
    }
    // The unchecked cast holds only because SetUp replaced the canvas. A test that puts in another
    // kind of canvas must not call this.
    TRecordingCanvas& Recording() { return static_cast<TRecordingCanvas&>(chart.Canvas()); }
    void Draw() { chart.DrawToCanvas(nullptr, chart.GetPanelRect()); }
    // Clears the record and sends AfterDraw to the tool alone, so the returned calls are just the
    // handles and not the drawing of the chart.
    std::vector<std::string> Handles()
    {
        Recording().Clear();
        tool->HandleChartEvent(TChartEventCode::AfterDraw);
        return Recording().Texts();
    }
    TPoint Projected(int x, int y, int z)
    {
        TPoint p;
        chart.Canvas().Project(x, y, z, p);
        return p;
    }

    // Declared before the chart, so it is built first and destroyed last.
    toolstest::TModulesStarted modules_;
    TChart chart;
    TPointSeries* points = nullptr;
    TSelectorTool* tool = nullptr;
};

// The cases share one chart and run in order. Expected is a function too, called after Select and
// Handles, so it reads the bounds as they are at that moment and not as they were when the table
// was built.
TEST_F(SelectorHandlesTest, EachPartGetsItsHandlesInOrder)
{
    struct TCase {
        const char* Name;
        std::function<void()> Select;
        std::function<std::vector<std::string>()> Expected;
    };
    TChartAxis* left = chart.LeftAxis();
    const TCase cases[] = {
        {"legend", [&] { tool->Part = {cpLegend}; }, [&] { return OnRect(chart.Legend()->Bounds); }},
        {"hidden legend",
         [&] {
             tool->Part = {cpLegend};
             chart.Legend()->SetVisible(false);
         },
         [] { return std::vector<std::string>{}; }},
        {"axis", [&] { tool->Part = {cpAxis, -1, nullptr, left}; }, [&] { return OnRect(left->OccupiedRect()); }},
        {"title", [&] { tool->Part = {cpTitle}; }, [&] { return OnRect(chart.Title()->GetBounds()); }},
        {"foot", [&] { tool->Part = {cpFoot}; }, [&] { return OnRect(chart.Foot()->GetBounds()); }},
        {"nothing", [&] { tool->Part = {cpNone}; },
         [&] {
             // With nothing selected the whole panel is framed. The corners are moved in by 3, the
             // reach of a handle, so the squares end exactly at the panel's edge: for a left edge
             // at 0 the centre is 3 and the square runs from 0 to 6.
             const TRect& r = chart.PanelBounds;
             return OnRect({r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3});
         }},
        {"pointer", [&] { tool->Part = {cpSeriesPointer, 1, points}; }, [] { return std::vector<std::string>{}; }},
        {"axis title turned",
         [&] {
             TChartAxisTitle* title = left->GetTitle();
             title->SetCaption("Left");
             title->SetAngle(90);
             title->Bounds = {100, 50, 140, 60};
             tool->Part = {cpAxisTitle, -1, nullptr, left};
         },
         // 40 x 10 about (120, 55), turned a quarter: 10 x 40, one past the far corner.
         [] { return OnRect({115, 35, 126, 76}); }},
        {"axis title flat",
         [&] {
             TChartAxisTitle* title = left->GetTitle();
             title->SetAngle(0);
             title->Bounds = {100, 50, 140, 60};
             tool->Part = {cpAxisTitle, -1, nullptr, left};
         },
         [] { return OnRect({100, 50, 140, 60}); }},
        {"custom marks",
         [&] {
             // Only point 2 gets a stored custom position, and only its mark is framed. A mark of
             // 20 x 10 at (30, 40) has its corners at x 30 and 50 and y 40 and 50.
             TSeriesMarkPosition position;
             position.Custom = true;
             position.LeftTop = {30, 40};
             position.Width = 20;
             position.Height = 10;
             points->Marks().Positions().StorePosition(2, position);
             tool->Part = {cpSeriesMarks, -1, points};
         },
         [&] {
             // Handles of marks are drawn at the depth of the marks, so they are RectangleAtZ
             // calls even in the flat view.
             const int z = points->Marks().MarksZ;
             return std::vector<std::string>{AtZ(30, 40, z), AtZ(30, 50, z), AtZ(50, 40, z), AtZ(50, 50, z)};
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Undoes what the "hidden legend" case did, so that it does not leak into the cases after
        // it.
        chart.Legend()->SetVisible(true);
        c.Select();
        EXPECT_EQ(Handles(), c.Expected());
    }
    // The handles take the tool's pen and brush.
    tool->Part = {cpTitle};
    // Draws the handles once more for the title, so that Calls[0] below is surely a handle's call.
    Handles();
    ASSERT_FALSE(Recording().Calls.empty());
    EXPECT_EQ(Recording().Calls[0].PenColor, clRed);
    EXPECT_EQ(Recording().Calls[0].BrushColor, clLime);
}

TEST_F(SelectorHandlesTest, HandlesAtTheEndsOfIntStayWithinIt)
{
    // A file may give the handles INT_MAX pixels: the whole-chart frame shrinks to nothing.
    tool->SetHandleSize(INT_MAX);
    // The frame is moved in by the handle size on each side. With INT_MAX no room is left between
    // the sides, so the answer is an empty list and not a turned-over rectangle.
    tool->Part = {cpNone};
    EXPECT_TRUE(tool->HandleRects().empty());
    // A part whose corners lie at the ends of int.
    tool->SetHandleSize(3);
    chart.Legend()->SetVisible(true);
    // Set directly and with no draw afterwards, which would lay the legend out again.
    chart.Legend()->Bounds = {INT_MAX - 10, INT_MIN, INT_MAX, INT_MIN + 10};
    tool->Part = {cpLegend};
    // Sides that would pass the ends of int stop there. The left-top corner is at (INT_MAX - 10,
    // INT_MIN): its square runs from INT_MAX - 13 to INT_MAX - 7 across, but its top stays at
    // INT_MIN where INT_MIN - 3 would overflow. In the same way the right-bottom square, centred
    // on INT_MAX, ends at INT_MAX and not at INT_MAX + 3.
    const std::vector<TRect> rects = tool->HandleRects();
    ASSERT_EQ(rects.size(), 4u);
    const TRect leftTop = rects[0], rightBottom = rects[3];
    EXPECT_EQ(std::vector<int>({leftTop.Left, leftTop.Top, leftTop.Right, leftTop.Bottom}),
              std::vector<int>({INT_MAX - 13, INT_MIN, INT_MAX - 7, INT_MIN + 3}));
    EXPECT_EQ(std::vector<int>({rightBottom.Left, rightBottom.Top, rightBottom.Right, rightBottom.Bottom}),
              std::vector<int>({INT_MAX - 3, INT_MIN + 7, INT_MAX, INT_MIN + 13}));
}

TEST_F(SelectorHandlesTest, In3DAxesAndTheChartRectangleStandAtTheirDepth)
{
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(true);
    Draw();
    // Without depth the near and the far side would fall together, and the cases below could not
    // tell them apart.
    ASSERT_GT(chart.DepthWidth, 0);
    struct TCase {
        const char* Name;
        TChartHitResult Part;
        std::function<std::vector<std::string>()> Expected;
    };
    // Projects two opposite corners of the axis at the given depth and frames the rectangle
    // between them, so the expected handles are flat squares at screen positions, not RectangleAtZ
    // calls.
    const auto axisHandles = [this](TChartAxis* axis, int z) {
        const TRect r = axis->OccupiedRect();
        const TPoint a = Projected(r.Left, r.Top, z), b = Projected(r.Right, r.Bottom, z);
        return OnRect({a.X, a.Y, b.X, b.Y});
    };
    const TCase cases[] = {
        {"left axis, near side", {cpAxis, -1, nullptr, chart.LeftAxis()}, [&] { return axisHandles(chart.LeftAxis(), 0); }},
        {"right axis, far side",
         {cpAxis, -1, nullptr, chart.RightAxis()},
         [&] { return axisHandles(chart.RightAxis(), chart.DepthWidth); }},
        {"chart rectangle",
         {cpChartRect},
         [&] {
             const TRect& r = chart.ChartRect;
             std::vector<std::string> expected;
             // Left-top, right-top, left-bottom, right-bottom, each at the back.
             for (TPoint p : {TPoint{r.Left, r.Top}, TPoint{r.Right, r.Top}, TPoint{r.Left, r.Bottom},
                              TPoint{r.Right, r.Bottom}}) {
                 const TPoint q = Projected(p.X, p.Y, chart.DepthWidth);
                 expected.push_back(Flat(q.X, q.Y));
             }
             return expected;
         }},
    };
    // Has to come before the loop: the right axis is expected at the full depth because it stands
    // on the other side. The table's functions run later and see this setting.
    chart.RightAxis()->SetOtherSide(true);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tool->Part = c.Part;
        EXPECT_EQ(Handles(), c.Expected());
    }
}

TEST_F(SelectorHandlesTest, ASelectedSeriesGetsAboutTwentyHandlesAlongItsPoints)
{
    struct TCase {
        int Count, First, Last, Step, Handles;
    };
    // The steps come from dividing by 20. For 0..999, 999 / 20 gives 49, and handles at 0, 49 up
    // to 980 make 21. With -1 for both ends the whole count is used: 1000 / 20 is 50, and 0 to 950
    // make 20. For 15 points 14 / 20 would be 0, so the step is held at 1 and each point gets a
    // handle.
    const TCase cases[] = {
        {1000, 0, 999, 49, 21},
        {1000, -1, -1, 50, 20},
        {15, 0, 14, 1, 15},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Count << " points, " << c.First << ".." << c.Last);
        points->ClearPoints();
        for (int i = 0; i < c.Count; ++i) points->AddPointY(i % 7);
        Draw();
        tool->SetSeries(points);
        // Set after Draw, with no other draw before Handles, so the tool works with just these
        // values.
        points->FirstVisibleIndex = c.First;
        points->LastVisibleIndex = c.Last;
        const std::vector<std::string> calls = Handles();
        // Stops the test on a wrong count, since the loop below indexes calls up to the expected
        // number.
        ASSERT_EQ(static_cast<int>(calls.size()), c.Handles);
        for (int k = 0; k < c.Handles; ++k) {
            // Each row's handles start at point 0, so the k-th handle belongs to point k * Step;
            // in the first row handle 20 is point 980.
            const int i = k * c.Step;
            EXPECT_EQ(calls[static_cast<std::size_t>(k)],
                      AtZ(points->GetPointScreenX(i), points->GetPointScreenY(i), points->MiddleZ))
                << "point " << i;
        }
    }
}

// ---------------------------------------------------------------- under the mouse

class SelectorMouseTest : public toolstest::MouseChartTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first; the lines after it work on the chart it prepares.
        MouseChartTest::SetUp();
        chart.Legend()->SetVisible(true);
        chart.Title()->SetVisible(true);
        chart.Title()->SetText("A title");
        points = new TPointSeries(&chart);
        points->SetParentChart(&chart);
        for (double y : {3.0, 5.0, 2.0, 6.0}) points->AddPointY(y);
        tool = new TSelectorTool(&chart);
        tool->SetParentChart(&chart);
        log.Listen(*tool);
    }
    static QPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    // Far from every part of the chart.
    static constexpr QPoint Empty{2, 150};

    TPointSeries* points = nullptr;
    TSelectorTool* tool = nullptr;
    TSelectLog log;
};

TEST_F(SelectorMouseTest, AClickOnNothingFramesTheWholeChart)
{
    Show();
    // The first field tells whether the tool kept the event from the chart. A press on nothing is
    // let through, whereas one on the legend or a title is taken.
    EXPECT_EQ(Press(Empty), (TAfterEvent{false, crDefault}));
    Release(Empty);
    EXPECT_EQ(tool->Part.Part, cpNone);
    EXPECT_EQ(log.Heard, std::vector<std::string>{"selected"});
    std::vector<TRect> expected;
    // The chart is 400 x 300 here, so centres 3 pixels in give squares that touch its edges: the
    // first is {0, 0, 6, 6} and the last {394, 294, 400, 300}.
    for (TPoint p : {TPoint{3, 3}, TPoint{3, 297}, TPoint{397, 3}, TPoint{397, 297}})
        expected.push_back({p.X - 3, p.Y - 3, p.X + 3, p.Y + 3});
    EXPECT_EQ(tool->HandleRects(), expected);
}

// Both coordinates are the same distance from the right-bottom corner. 8 pixels is the last
// distance that grabs the corner; at 9 the same press counts as a click on nothing.
TEST_F(SelectorMouseTest, APressEightPixelsFromTheCornerResizesTheChart)
{
    tool->SetAllowResizeChart(true);
    Show();
    const struct {
        int Distance;
        bool Resizes;
    } cases[] = {{8, true}, {9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Distance);
        // The first pass leaves the window at 1 x 1, so each pass sets the size again and lets it
        // settle before pressing.
        host->resize(400, 300);
        Settle();
        log.Heard.clear();
        const QPoint at{400 - c.Distance, 300 - c.Distance};
        EXPECT_FALSE(Press(at).Cancelled);
        EXPECT_EQ(tool->Resizing(), c.Resizes);
        // While resizing, the mouse position becomes the new size, so moving to (350, 250) gives a
        // chart of 350 x 250.
        Move({350, 250});
        EXPECT_EQ(std::make_pair(chart.Width(), chart.Height()), c.Resizes ? std::make_pair(350, 250) : std::make_pair(400, 300));
        // The window follows the chart.
        EXPECT_EQ(host->size(), QSize(chart.Width(), chart.Height()));
        // Past the top-left corner the chart keeps a pixel to grab.
        Move({-20, -30});
        EXPECT_EQ(std::make_pair(chart.Width(), chart.Height()), c.Resizes ? std::make_pair(1, 1) : std::make_pair(400, 300));
        Release({-20, -30});
        // One "resizing" for each of the two moves and a "resized" on release, with no "selected".
        // In the other pass the press selects, and the moves do nothing because there is no part
        // to drag.
        const std::vector<std::string> heard =
            c.Resizes ? std::vector<std::string>{"resizing", "resizing", "resized"} : std::vector<std::string>{"selected"};
        EXPECT_EQ(log.Heard, heard);
    }
}

// Once 3 pixels are reached, the legend jumps by the full distance from the press, not by what
// exceeds the threshold. From then on it follows freely: the last move goes back to 2, which would
// have been too little at the start, and the legend still follows.
TEST_F(SelectorMouseTest, TheLegendMovesOnlyOnceTheMouseHasTravelledThreePixels)
{
    Show();
    TChartLegend& legend = *chart.Legend();
    const TRect before = legend.Bounds;
    const QPoint at = Centre(before);
    EXPECT_EQ(Press(at), (TAfterEvent{true, crDefault}));
    EXPECT_EQ(tool->Part.Part, cpLegend);
    const struct {
        int Dx;
        int Left;
    } moves[] = {{1, before.Left}, {2, before.Left}, {3, before.Left + 3}, {4, before.Left + 4}, {2, before.Left + 2}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.Dx);
        // Moves below the threshold are taken by the tool as well, so the chart does not react to
        // them in the meantime.
        EXPECT_TRUE(Move(at + QPoint(m.Dx, 0)).Cancelled);
        EXPECT_EQ(legend.Left(), m.Left);
        EXPECT_EQ(legend.Top(), before.Top);
        EXPECT_EQ(legend.BoundsWidth(), before.Right - before.Left);
    }
    Release(at + QPoint(2, 0));
    EXPECT_TRUE(legend.CustomPosition());
    // Five moves give five "dragging" events, including the first two, which did not yet move the
    // legend.
    EXPECT_EQ(log.Heard, (std::vector<std::string>{"selected", "dragging", "dragging", "dragging", "dragging",
                                                   "dragging", "dragged"}));
}

// The tool takes the move only where it shows a cursor of its own: over a part, and with a cursor
// other than crDefault. In the other three cases the event passes through with the default cursor.
TEST_F(SelectorMouseTest, TheHoverCursorShowsOverPartsUnlessItIsTheDefault)
{
    Show();
    const QPoint title = Centre(chart.Title()->GetBounds());
    const struct {
        TCursor Cursor;
        QPoint At;
        TAfterEvent After;
    } cases[] = {
        {crHandPoint, title, {true, crHandPoint}},
        {crHandPoint, Empty, {false, crDefault}},
        {crDefault, title, {false, crDefault}},
        {crDefault, Empty, {false, crDefault}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Cursor << " at " << c.At.x() << "," << c.At.y());
        tool->SetCursor(c.Cursor);
        // Starts each case from the empty spot, so a cursor left by the case before cannot pass
        // for this one's result.
        Move(Empty);
        EXPECT_EQ(Move(c.At), c.After);
    }
}

// The double click lands on the empty spot, where a single press would clear the selection and
// report "selected". The title staying selected with nothing heard shows that the tool ignores it.
TEST_F(SelectorMouseTest, ADoubleClickLeavesTheSelection)
{
    Show();
    const QPoint title = Centre(chart.Title()->GetBounds());
    Press(title);
    Release(title);
    ASSERT_EQ(tool->Part.Part, cpTitle);
    log.Heard.clear();
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(Empty), QPointF(host->mapToGlobal(Empty)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host.get(), &twice);
    // Qt sends the double click in place of the second press, so only a release follows here.
    Release(Empty);
    Settle();
    EXPECT_EQ(tool->Part.Part, cpTitle);
    EXPECT_TRUE(log.Heard.empty());
}

// A selected title that the chart frees (SetTitle with none) is never read again: the
// selection's shape is then none, and the handles and a drag leave it alone.
TEST_F(SelectorMouseTest, ASelectedTitleFreedByTheChartIsNeverRead)
{
    Show();
    const QPoint title = Centre(chart.Title()->GetBounds());
    Press(title);
    Release(title);
    ASSERT_EQ(tool->Part.Part, cpTitle);
    ASSERT_EQ(tool->Shape(), chart.Title());
    chart.SetTitle(nullptr);
    // The selection still names a title, but its shape is looked up anew and found gone, so it is
    // not the old pointer.
    EXPECT_EQ(tool->Shape(), nullptr);
    // Nothing is expected of this call or of the drag below beyond running to the end: they take
    // the paths that would otherwise use the freed title.
    tool->HandleRects();
    Press(title);
    Move(title + QPoint(20, 20));
    Release(title + QPoint(20, 20));
    Settle();
}

TEST_F(SelectorMouseTest, HidingTheSelectedSeriesClearsTheSelection)
{
    // A second series, so that hiding one that is not selected can be checked as well.
    auto* other = new TPointSeries(&chart);
    other->SetParentChart(&chart);
    other->AddPointY(1);
    Show();
    // Read after Show, because the screen position depends on axes that cover both series.
    const QPoint point{points->GetPointScreenX(3), points->GetPointScreenY(3)};
    Press(point);
    Release(point);
    ASSERT_EQ(tool->Series(), points);
    // Right on the point: its pointer.
    ASSERT_EQ(tool->Part.Part, cpSeriesPointer);
    log.Heard.clear();
    // Hiding another series must neither touch the selection nor report anything.
    other->SetActive(false);
    EXPECT_EQ(tool->Series(), points);
    EXPECT_TRUE(log.Heard.empty());
    points->SetActive(false);
    EXPECT_EQ(tool->Part.Part, cpNone);
    EXPECT_EQ(tool->Series(), nullptr);
    // Clearing the selection is reported by the same event as making one, so a handler has to be
    // ready to find nothing selected.
    EXPECT_EQ(log.Heard, std::vector<std::string>{"selected"});
    // A series freed while selected leaves nothing behind, whether code or a click selected it.
    tool->SetSeries(other);
    FreeComponent(other);
    EXPECT_EQ(tool->Series(), nullptr);
    EXPECT_TRUE(tool->HandleRects().empty());
    points->SetActive(true);
    // Lets the chart lay itself out again: one series has gone and the other is back, so the
    // earlier screen position may no longer be on the point.
    Settle();
    const QPoint again{points->GetPointScreenX(3), points->GetPointScreenY(3)};
    Press(again);
    Release(again);
    ASSERT_EQ(tool->Series(), points);
    FreeComponent(points);
    EXPECT_EQ(tool->Series(), nullptr);
    EXPECT_TRUE(tool->HandleRects().empty());
    // Redraws once after the selected series was freed, to take the drawing path with the emptied
    // selection too.
    chart.Invalidate();
    Settle();
}

TEST_F(SelectorMouseTest, DraggedAnnotationsAndTitlesKeepTheirPlaceInTheFile)
{
    auto* note = new TAnnotationTool(&chart);
    note->SetName("Note");
    note->SetParentChart(&chart);
    note->SetText("Note");
    Show();
    struct TCase {
        const char* Name;
        std::function<TRect()> Bounds;
        std::function<bool()> Custom;
    };
    const TCase cases[] = {
        {"annotation", [&] { return note->GetBounds(); }, [&] { return note->IsCustomPosition(); }},
        {"title", [&] { return chart.Title()->GetBounds(); }, [&] { return chart.Title()->CustomPosition(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The part must not have a custom position yet, otherwise the check after the drag would
        // prove nothing.
        ASSERT_FALSE(c.Custom());
        const TRect before = c.Bounds();
        const QPoint at = Centre(before);
        EXPECT_TRUE(Press(at).Cancelled);
        // Four steps of (5, 4) end at (20, 16). The first already exceeds the 3 pixels a drag
        // needs, and since movement counts from the press, none of it is lost.
        for (int step = 1; step <= 4; ++step) Move(at + QPoint(5 * step, 4 * step));
        Release(at + QPoint(20, 16));
        Settle();
        EXPECT_TRUE(c.Custom());
        const TRect after = c.Bounds();
        EXPECT_EQ((TPoint{after.Left, after.Top}), (TPoint{before.Left + 20, before.Top + 16}));
    }
    // The places come back from the file, which reads back to the same bytes.
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        const std::string saved = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream stream;
        stream.WriteBuffer(saved.data(), static_cast<int>(saved.size()));
        // Writing leaves the position at the end of the stream, so it has to go back to the start
        // before loading.
        stream.SetPosition(0);
        EXPECT_TRUE(LoadChartFromStream(loaded, stream).empty());
        // Saving the loaded chart again compares everything in the file, the note's place
        // included. The two checks after it look at the title directly, since equal files alone
        // would not show that the place was stored.
        EXPECT_EQ(toolstest::Saved(loaded, text), saved);
        EXPECT_EQ(loaded.Title()->Left(), chart.Title()->Left());
        EXPECT_EQ(loaded.Title()->Top(), chart.Title()->Top());
    }
}

}  // namespace
