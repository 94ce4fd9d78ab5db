// Scroll bars drawn inside the chart: geometry, thumb, the part under a point and the scroll
// steps without a canvas; the axis and legend bars on a chart drawn to the recording canvas;
// axis scrolling by drag; grid bands; and what chart files keep of them.
#include <gtest/gtest.h>

#include <QTimer>

#include "chart/editor/DuvThemes.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvLegendScrollBar.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Gives "Left,Top,Right,Bottom" without spaces, the form in which the recording canvas writes a
// rectangle's arguments. The grid band test compares this text with recorded arguments directly,
// so the separator must not change.
std::string Text(const TRect& r)
{
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

// Gives each point as "X,Y" with one space between points; an empty array gives an empty string.
std::string Text(const TPointArray& points)
{
    std::string s;
    for (const TPoint& p : points) s += (s.empty() ? "" : " ") + std::to_string(p.X) + "," + std::to_string(p.Y);
    return s;
}

// ---------------------------------------------------------------- geometry without a canvas

TEST(ScrollBarGeometry, RectanglesAndTrianglesFollowTheBounds)
{
    // One setup and the six shapes expected for it, kept as text so that a failure prints readable
    // coordinates.
    struct TCase {
        bool Horizontal, Arrows;
        int Size;
        std::string Bar, Track, Decrease, Increase, DecreaseTriangle, IncreaseTriangle;
    };
    // The rectangle that the bar is laid along. A horizontal bar hangs below it, from Bottom 200
    // to 212 at size 12. A vertical bar lies inside its right edge: 300 - 12 - 1 = 287 to 300, so
    // it takes one pixel more than its size.
    const TRect r{0, 0, 300, 200};
    // Without arrows the track grows to the whole bar, 0 to 300 instead of 12 to 288, but the two
    // arrow rectangles and triangles are still computed as before. Callers therefore have to check
    // the arrows setting themselves before they use those parts.
    const TCase cases[] = {
        {true, true, 12, "0,200,300,212", "12,200,288,212", "0,200,12,212", "288,200,300,212", "2,206 10,202 10,210",
         "298,206 290,202 290,210"},
        {true, false, 12, "0,200,300,212", "0,200,300,212", "0,200,12,212", "288,200,300,212", "2,206 10,202 10,210",
         "298,206 290,202 290,210"},
        {false, true, 12, "287,0,300,200", "287,12,300,188", "287,0,300,12", "287,188,300,200", "289,8 293,2 297,8",
         "289,192 293,198 297,192"},
        {false, true, 18, "281,0,300,200", "281,18,300,182", "281,0,300,18", "281,182,300,200", "284,12 290,3 296,12",
         "284,188 290,197 296,188"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Size) + (c.Horizontal ? " horizontal" : " vertical"));
        const TScrollBarGeometry g = ScrollBarGeometry(r, c.Size, c.Horizontal, c.Arrows);
        EXPECT_EQ(Text(g.Bar), c.Bar);
        EXPECT_EQ(Text(g.Track), c.Track);
        EXPECT_EQ(Text(g.Decrease), c.Decrease);
        EXPECT_EQ(Text(g.Increase), c.Increase);
        EXPECT_EQ(Text(g.DecreaseTriangle), c.DecreaseTriangle);
        EXPECT_EQ(Text(g.IncreaseTriangle), c.IncreaseTriangle);
    }
}

TEST(ScrollBarGeometry, TheThumbCoversThePageAndKeepsItsLimits)
{
    // The thumb is checked in two steps: the span along the bar first, then the rectangle made
    // from it. ThumbSize 0 means a length proportional to the page, another value a fixed length.
    struct TCase {
        const char* Name;
        bool Horizontal, Arrows;
        int Position, PageSize, Max, ThumbSize;
        std::string Thumb;
        int Length;
    };
    const TRect r{0, 0, 300, 200};
    // With arrows the track is 300 - 24 = 276 pixels. A page of 10 in 100 gives 27.6, rounded to
    // 28, and the rectangle ends one pixel past start plus length: 12 + 28 + 1 = 41. At position
    // 90 the start is 12 + 248 = 260 and the end would be 289, so it is cut to the track's end,
    // 288. A fixed thumb ignores the page for its length, but the page still limits the positions:
    // 45 is half way to the last one, 90.
    const TCase cases[] = {
        {"page of a tenth", true, true, 0, 10, 100, 0, "12,201,41,211", 28},
        {"one of a thousand", true, true, 0, 1, 1000, 0, "12,201,17,211", 4},
        {"at the end", true, true, 90, 10, 100, 0, "260,201,288,211", 28},
        {"no arrows", true, false, 0, 10, 100, 0, "0,201,31,211", 30},
        {"fixed, small page", true, true, 0, 1, 100, 10, "12,201,23,211", 10},
        {"fixed, big page", true, true, 0, 90, 100, 10, "12,201,23,211", 10},
        {"fixed, half way", true, true, 45, 10, 100, 10, "148,201,159,211", 10},
        {"vertical", false, true, 50, 10, 100, 0, "288,100,300,119", 18},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The last argument is the least length of a proportional thumb. A page of 1 in 1000 would
        // cover 0.276 pixels, so it is raised to 4 and the thumb stays visible and can be grabbed.
        const TThumbSpan span = ScrollThumbSpan(r, 12, c.Horizontal, c.Arrows, c.Position, c.PageSize, c.Max,
                                                c.ThumbSize, 4);
        // Across the bar the thumb is inset, 201 to 211 within 200 to 212, so the bar's frame
        // stays visible around it.
        EXPECT_EQ(Text(ScrollThumbRect(r, 12, c.Horizontal, span)), c.Thumb);
        EXPECT_EQ(span.Length, c.Length);
    }
}

TEST(ScrollBarGeometry, ThePartUnderAPoint)
{
    struct TCase {
        int X, Y;
        bool AllowResize;
        TScrollBarHit Hit;
    };
    // Horizontal bar (0, 200, 300, 212), thumb from 100 to 150.
    const TRect r{0, 0, 300, 200};
    // Start, end and length: the end is start + length + 1, here 100 + 49 + 1 = 150.
    const TThumbSpan span{100, 150, 49};
    // With resizing on, the thumb's edges take precedence over the thumb and the track: 148 and
    // 152 both hit the end at 150, while 153 is track again. Without resizing, 101 is plain thumb.
    // The edge also needs a point well inside the bar's thickness, since y 201 gives the thumb.
    // The bar's top row, y 200, belongs to no part.
    const TCase cases[] = {
        {5, 205, false, sbhDecrease},    {295, 205, false, sbhIncrease},   {50, 205, false, sbhTrackBefore},
        {200, 205, false, sbhTrackAfter}, {125, 205, false, sbhThumb},     {101, 205, false, sbhThumb},
        {101, 205, true, sbhThumbStart},  {148, 205, true, sbhThumbEnd},   {152, 205, true, sbhThumbEnd},
        {153, 205, true, sbhTrackAfter},  {101, 201, true, sbhThumb},      {125, 199, true, sbhNone},
        {125, 200, false, sbhNone},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y) + (c.AllowResize ? " resize" : ""));
        EXPECT_EQ(ScrollBarHitAt(r, 12, true, true, c.AllowResize, span, c.X, c.Y), c.Hit);
    }
}

// ---------------------------------------------------------------- the bar's model

// A bar along fixed bounds, so the base's drawing and mouse work without a descendant's model.
class TFixedBar : public TDuvScrollBar {
public:
    using TDuvScrollBar::TDuvScrollBar;
    // The rectangle handed out as bounds. Tests may change it before drawing, to make the track
    // longer or shorter.
    TRect Place{0, 0, 300, 200};
    // Returns false while the maximum is 0, which stands for a bar with nothing to scroll; the
    // base then draws nothing and no point hits it.
    bool CalcBounds(TRect& r) override
    {
        r = Place;
        return GetMax() > 0;
    }
};

// Counts notifications through the event signatures of the bar. The events hold a plain pointer to
// the log, so the log must live as long as the bar can still notify.
struct TScrollBarLog {
    int SizeChanges = 0, Scrolls = 0;
    std::vector<int> Positions;
    void OnChangeSize(TObject*) { ++SizeChanges; }
    void OnScrolled(TObject*) { ++Scrolls; }
    void OnSetPosition(TDuvScrollBar*, int value) { Positions.push_back(value); }
};

TEST(ScrollBarModel, ScrollStepsStayWithinTheModel)
{
    toolstest::StartToolsModules();
    // Moves tells whether a notification is expected: a step that ends where it began must stay
    // silent, otherwise a listener would redraw for nothing.
    struct TCase {
        const char* Name;
        int Position, PageSize, Max;
        double Delta;
        int Expected;
        bool Moves;
    };
    // The last position is maximum less page, so from 85 a step of 10 stops at 100 - 10 = 90 and
    // not at 95.
    const TCase cases[] = {
        {"one up", 10, 10, 100, 1, 11, true},
        {"one down", 10, 10, 100, -1, 9, true},
        {"to the last page", 85, 10, 100, 10, 90, true},
        {"at the last page", 90, 10, 100, 1, 90, false},
        {"down to the first", 3, 10, 100, -10, 0, true},
        {"at the first", 0, 10, 100, -1, 0, false},
        {"from one to none", 1, 10, 100, -1, 0, true},
        // A page larger than the whole leaves nowhere to go: never below 0.
        {"page beyond the whole", 0, 1200, 1000, 1, 0, false},
        {"page beyond the whole, back", 0, 1200, 1000, -1, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFixedBar bar;
        bar.SetMax(c.Max);
        bar.SetPageSize(c.PageSize);
        bar.SetPosition(c.Position);
        TScrollBarLog log;
        // The listener is connected after the model is set up, so that only the step under test
        // can be counted.
        bar.OnScrolled = {&log, &TScrollBarLog::OnScrolled};
        bar.ScrollBy(false, c.Delta);
        EXPECT_EQ(bar.Position(), c.Expected);
        EXPECT_EQ(log.Scrolls, c.Moves ? 1 : 0);
    }
}

TEST(ScrollBarModel, PixelsBecomeUnitsOnlyAlongATrack)
{
    // Expected units for moving from pixel B to pixel A, along a bar that starts at 0 and ends at
    // Right.
    struct TCase {
        int Right;
        int A, B;
        double Units;
    };
    // Size 12 with arrows: the track is the bar less 24 pixels.
    const TCase cases[] = {
        {124, 50, 0, 500}, {124, 0, 50, -500}, {124, 7, 7, 0},
        // Shorter than its arrows (track 0 or below): no units, not infinite ones.
        {24, 10, 0, 0}, {20, 10, 0, 0},
    };
    for (const TCase& c : cases) {
        TChart chart;
        // The chart gets a canvas that only records calls, so drawing needs no window or image.
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        auto* bar = new TFixedBar(&chart);
        bar->SetParentChart(&chart);
        bar->SetSize(12);
        bar->SetMax(1000);
        bar->Place = {0, 0, c.Right, 100};
        // Drawing comes before the conversion, so that the bar has been laid out with the bounds
        // of this case.
        bar->DrawScrollBar();
        EXPECT_DOUBLE_EQ(bar->PixelsToUnits(c.A, c.B), c.Units) << c.Right << " " << c.A << " " << c.B;
    }
}

TEST(ScrollBarModel, TrackStepsAreAQuarterPage)
{
    TFixedBar bar;
    // The step is an integer division by 4: a page of 3 gives 0 and 41 gives 10. The first pair
    // names its type because the list's element type is deduced from it; the bare braces after it
    // cannot supply one.
    for (auto [page, step] : {std::pair{3, 0}, {4, 1}, {40, 10}, {41, 10}}) {
        bar.SetPageSize(page);
        EXPECT_EQ(bar.GetScrollStep(), step) << page;
    }
}

// The size of a picture thumb follows its picture when a user picks the style; a copy takes
// the size the source has.
TEST(ScrollBarModel, ACopyOfAPictureThumbKeepsItsSize)
{
    toolstest::StartToolsModules();
    TFixedBar source, copy;
    source.Thumb()->SetStyle(stsThumb1);
    // The size is set after the style, because picking a style overwrites it with the picture's
    // width, 17 here. The value 25 differs from 17, so a copy that merely picked the style again
    // would be noticed.
    source.Thumb()->SetSize(25);
    copy.Thumb()->Assign(source.Thumb());
    EXPECT_EQ(copy.Thumb()->Style(), stsThumb1);
    EXPECT_EQ(copy.ThumbSize(), 25);
    EXPECT_TRUE(copy.ThumbBrush()->HasImage());
}

TEST(ScrollBarModel, APictureThumbTakesItsSizeWithoutTellingOfIt)
{
    toolstest::StartToolsModules();
    // Width becomes the thumb's length along the bar and Height the thickness of the whole bar, so
    // picking a picture changes two sizes at once.
    struct TCase {
        TScrollThumbStyle Style;
        int Width, Height;
    };
    const TCase cases[] = {{stsThumb1, 17, 16}, {stsThumb2, 12, 12}, {stsThumb3, 29, 13}, {stsThumb4, 9, 10}};
    for (const TCase& c : cases) {
        TFixedBar bar;
        TScrollBarLog log;
        bar.OnChangeSize = {&log, &TScrollBarLog::OnChangeSize};
        bar.Thumb()->SetStyle(c.Style);
        EXPECT_EQ(bar.ThumbSize(), c.Width);
        EXPECT_EQ(bar.Size(), c.Height);
        // The thickness has changed by now, yet no size event may have been raised: that event is
        // kept for a size set directly, as the end of this test shows.
        EXPECT_EQ(log.SizeChanges, 0);
        // Going back to the custom style must also drop the picture from the brush, or the bar
        // would go on drawing it.
        bar.Thumb()->SetStyle(stsCustom);
        EXPECT_FALSE(bar.ThumbBrush()->HasImage());
    }
    // The counterpart with a fresh bar: setting the size directly raises the event exactly once.
    TFixedBar bar;
    TScrollBarLog log;
    bar.OnChangeSize = {&log, &TScrollBarLog::OnChangeSize};
    bar.SetSize(20);
    EXPECT_EQ(log.SizeChanges, 1);
}

// ---------------------------------------------------------------- drawing

class ScrollBarDrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the modules are started before any tool is made, and the canvas is
        // replaced before anything is drawn. Depth and legend are switched off so that coordinates
        // stay flat and no legend takes room from the chart.
        toolstest::StartToolsModules();
        chart.SetBounds(0, 0, 400, 300);
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
    }
    // The cast holds only because SetUp installed a recording canvas. A test that replaces the
    // canvas with another kind must not call this or the helpers built on it.
    TRecordingCanvas& Canvas() { return static_cast<TRecordingCanvas&>(chart.Canvas()); }
    // A bar 12 pixels thick along (0, 0, 300, 200), a tenth of 100 units to the page.
    TFixedBar* AddTenthBar()
    {
        // The chart is the owner and frees the bar with itself; clearing the chart's tools frees
        // it earlier.
        auto* bar = new TFixedBar(&chart);
        bar->SetParentChart(&chart);
        bar->SetSize(12);
        bar->SetMax(100);
        bar->SetPageSize(10);
        return bar;
    }
    // Clears what was recorded and draws the bar alone, so index 0 is the bar's own first call.
    // The calls are returned as a copy, which stays valid when the canvas is cleared or drawn to
    // again.
    std::vector<TRecordedCall> BarCalls(TDuvScrollBar& bar)
    {
        Canvas().Clear();
        bar.DrawScrollBar();
        return Canvas().Calls;
    }

    // Declared before the chart, so it is set up first and is still there while the chart is
    // destroyed.
    qbtest::ScopedConfigDir config_;
    TChart chart;
};

TEST_F(ScrollBarDrawTest, ABarWithoutModelDrawsNothing)
{
    // The maximum is left at its default, so CalcBounds refuses. The point tested would lie on the
    // bar if it had bounds: y 205 is within 200 to 212.
    auto* bar = new TFixedBar(&chart);
    bar->SetParentChart(&chart);
    EXPECT_TRUE(BarCalls(*bar).empty());
    EXPECT_FALSE(bar->HitTest(150, 205));
}

TEST_F(ScrollBarDrawTest, BarArrowsAndThumbInOrder)
{
    TFixedBar* bar = AddTenthBar();
    const TColor arrow = bar->ArrowBrush()->BackColor(), disabled = bar->DisabledArrow()->BackColor();
    // An arrow that cannot scroll any further is filled with the disabled colour: the decreasing
    // one at 0, the increasing one at the last position, 100 - 10 = 90.
    struct TCase {
        int Position;
        TColor Decrease, Increase;
    };
    for (const TCase& c : {TCase{0, disabled, arrow}, TCase{50, arrow, arrow}, TCase{90, arrow, disabled}}) {
        SCOPED_TRACE(c.Position);
        bar->SetPosition(c.Position);
        const std::vector<TRecordedCall> calls = BarCalls(*bar);
        std::vector<std::string> texts;
        for (const TRecordedCall& call : calls) texts.push_back(call.Text());
        // Stops here when calls are missing, because the indices up to 5 below would otherwise
        // read past the end. The message lists what was drawn.
        ASSERT_GE(calls.size(), 6u) << testing::PrintToString(texts);
        // The drawing order is fixed: bar, both arrow buttons, both triangles, then the thumb on
        // top. Other tests in this suite rely on these positions, with the thumb at index 5.
        EXPECT_EQ(texts[0], "Rectangle(0,200,300,212)");
        EXPECT_EQ(texts[1], "Rectangle(0,200,12,212)");
        EXPECT_EQ(texts[2], "Rectangle(288,200,300,212)");
        EXPECT_EQ(texts[3], "Polygon([2:206 10:202 10:210])");
        EXPECT_EQ(calls[3].BrushColor, c.Decrease);
        EXPECT_FALSE(calls[3].PenVisible);
        EXPECT_EQ(texts[4], "Polygon([298:206 290:202 290:210])");
        EXPECT_EQ(calls[4].BrushColor, c.Increase);
        // One unit is 276 / 100 = 2.76 track pixels. Position 50 gives 12 + 138 = 150, so the
        // thumb runs to 179; position 90 gives 260 and 289, cut to 288.
        const int start = 12 + static_cast<int>(std::nearbyint(c.Position * 2.76));
        EXPECT_EQ(texts[5], "Rectangle(" + std::to_string(start) + ",201," + std::to_string(std::min(start + 29, 288)) +
                                ",211)");
        EXPECT_EQ(calls[5].BrushColor, clSilver);
    }
}

TEST_F(ScrollBarDrawTest, RoundedBarsPictureThumbsAndTheBevel)
{
    TFixedBar* bar = AddTenthBar();
    // Without arrows only the bar and the thumb remain, and with the bevel off nothing follows
    // them, so the whole list of calls can be compared. A round size makes both of them rounded
    // rectangles.
    bar->SetArrows(false);
    bar->SetRoundSize(6);
    bar->SetBevel(bvNone);
    std::vector<std::string> texts;
    for (const TRecordedCall& call : BarCalls(*bar)) texts.push_back(call.Text());
    EXPECT_EQ(texts, (std::vector<std::string>{"RoundRect(0,200,300,212,6,6)", "RoundRect(0,201,31,211,6,6)"}));

    bar->SetArrows(true);
    // This picture is 12 by 12, so the bar keeps its thickness of 12 and the thumb runs from 12 to
    // 12 + 12 + 1 = 25. The last two arguments of the recorded call are the picture's own size.
    bar->Thumb()->SetStyle(stsThumb2);
    bar->SetBevel(bvRaised);
    texts.clear();
    for (const TRecordedCall& call : BarCalls(*bar)) texts.push_back(call.Text());
    // The picture is stretched into a thumb of its width; a bevel of one pixel follows.
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[5], "StretchDraw(12,201,25,211,12,12)") << testing::PrintToString(texts);
    EXPECT_GT(texts.size(), 6u);
}

TEST_F(ScrollBarDrawTest, SmallThumbMovesAddUpToAUnit)
{
    TFixedBar* bar = AddTenthBar();
    bar->DrawScrollBar();
    // 276 track pixels for 100 units: a pixel is about a third of a unit.
    auto mouse = [&](TMouseEventKind kind, int x) { return bar->HandleMouseEvent(kind, mbLeft, {}, x, 205); };
    // The thumb lies from 12 to 41 at position 0, so a press at 20 grabs it. The reply keeps the
    // chart from using the same press for its own mouse actions.
    EXPECT_EQ(mouse(TMouseEventKind::Down, 20), TEventReply::CancelChart);
    EXPECT_EQ(bar->PressedPart(), sbhThumb);
    // Each move is measured with the fraction carried along, and only whole units count. Two
    // pixels are 0.72 units and give 0, three are 1.09 and give 1, seven are 2.54 and still give
    // 2. Dropping the fraction at each move would leave a slow drag stuck at 0.
    const std::vector<std::pair<int, int>> steps = {{21, 0}, {22, 0}, {23, 1}, {24, 1}, {26, 2}, {27, 2}, {30, 3}};
    for (auto [x, position] : steps) {
        mouse(TMouseEventKind::Move, x);
        EXPECT_EQ(bar->Position(), position) << x;
    }
    EXPECT_EQ(mouse(TMouseEventKind::Up, 29), TEventReply::CancelChart);
    EXPECT_EQ(bar->PressedPart(), sbhNone);
}

TEST_F(ScrollBarDrawTest, ThumbEdgesClaimTheMouseOnlyWhenResizable)
{
    struct TCase {
        bool Horizontal, AllowResize;
        TCursor Cursor;
        TEventReply Reply;
    };
    const TCase cases[] = {
        {true, true, crHSplit, TEventReply::CancelChart},
        {false, true, crVSplit, TEventReply::CancelChart},
        {true, false, crDefault, TEventReply::PassOn},
    };
    for (const TCase& c : cases) {
        // Removes the bar of the case before, and the cursor is reset below, because a split
        // cursor left over would make the last case fail.
        chart.Tools()->Clear();
        chart.SetCursor(crDefault);
        TFixedBar* bar = AddTenthBar();
        bar->SetHorizontal(c.Horizontal);
        bar->SetAllowResize(c.AllowResize);
        bar->DrawScrollBar();
        const TThumbSpan& span = bar->DrawnThumb();
        // The pointer is placed exactly on the thumb's end, and about half way across the bar's
        // thickness: y 206 within 200 to 212, or x 294 within 287 to 300.
        const int x = c.Horizontal ? span.End : 294, y = c.Horizontal ? 206 : span.End;
        // No button was pressed before this move, so it is plain hovering. A bar without resizing
        // passes it on and leaves the cursor untouched.
        EXPECT_EQ(bar->HandleMouseEvent(TMouseEventKind::Move, mbLeft, {}, x, y), c.Reply) << c.Horizontal;
        EXPECT_EQ(chart.Cursor(), c.Cursor) << c.Horizontal;
    }
}

// ---------------------------------------------------------------- the axis bar

// Points from x 100 to 200 and y 10 to 50 on a chart drawn to the recording canvas.
class AxisScrollBarTest : public ScrollBarDrawTest {
protected:
    void SetUp() override
    {
        ScrollBarDrawTest::SetUp();
        points = new TPointSeries(&chart);
        points->SetParentChart(&chart);
        // Eleven points, spaced evenly, so that the data's range along x is exactly 100 and unit
        // sums stay easy to follow.
        for (int i = 0; i <= 10; ++i) points->AddPointXY(100 + 10 * i, 10 + 4 * i);
    }
    // Clears the canvas first, so the recorded calls are those of one drawing. The null canvas
    // makes the chart draw to its own, the recording one. Axis rectangles, ticks and pixel sizes
    // are up to date only after this.
    void Draw()
    {
        Canvas().Clear();
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
    }
    // Giving the bar an axis also adds it to that axis' chart, so no parent chart is set here.
    TAxisScrollBarTool* AddBar(TChartAxis* axis)
    {
        auto* bar = new TAxisScrollBarTool(&chart);
        bar->SetAxis(axis);
        return bar;
    }
    TPointSeries* points = nullptr;
};

TEST_F(AxisScrollBarTest, ThumbShowsTheVisibleRangeWithinTheData)
{
    TAxisScrollBarTool* bar = AddBar(chart.BottomAxis());
    chart.BottomAxis()->SetRange(125, 150);
    Draw();
    // The model has 1000 units for the whole data. The range 125 to 150 within 100 to 200 is a
    // quarter of it, so the page is 250, and it starts 25 of 100 in, so the position is 250 too.
    EXPECT_EQ(bar->GetPageSize(), 250);
    EXPECT_EQ(bar->Position(), 250);
    // Position 500 is half way: the minimum becomes 100 + 50 = 150, and the visible span of 25 is
    // kept, giving 175.
    bar->SetPosition(500);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Minimum(), 150);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Maximum(), 175);
}

TEST_F(AxisScrollBarTest, DrawingLeavesAFixedRangeAlone)
{
    AddBar(chart.BottomAxis());
    // These limits fall between whole units: 125.03 would be position 250.3. If drawing wrote its
    // rounded position back, the minimum would become 125. The second drawing shows that nothing
    // drifts either.
    chart.BottomAxis()->SetRange(125.03, 150.07);
    Draw();
    Draw();
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Minimum(), 125.03);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Maximum(), 150.07);
}

TEST_F(AxisScrollBarTest, AVerticalBarAtItsStartShowsTheTopOfTheData)
{
    TAxisScrollBarTool* bar = AddBar(chart.LeftAxis());
    EXPECT_FALSE(bar->Horizontal());
    chart.LeftAxis()->SetRange(0, 10);
    Draw();
    // Positions on a vertical bar count from the top while axis values grow upwards. Position 0
    // therefore sets the maximum to the data's greatest value, 50, and the span of 10 gives the
    // minimum, 40.
    bar->SetPosition(0);
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->Maximum(), 50);
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->Minimum(), 40);
}

TEST_F(AxisScrollBarTest, NoValuesGiveNoPageButStillATrack)
{
    points->ClearPoints();
    TAxisScrollBarTool* bar = AddBar(chart.BottomAxis());
    chart.BottomAxis()->SetRange(0, 10);
    Draw();
    // Without values there is no data range to divide by, so the page is 0. The bar, its buttons
    // and its triangles are still drawn.
    EXPECT_EQ(bar->GetPageSize(), 0);
    const std::vector<TRecordedCall> calls = BarCalls(*bar);
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0].Name, "Rectangle");
    EXPECT_EQ(calls[3].Name, "Polygon");
}

TEST_F(AxisScrollBarTest, ResizingAnEdgeNeverCrossesTheOtherEnd)
{
    TAxisScrollBarTool* bar = AddBar(chart.BottomAxis());
    chart.BottomAxis()->SetRange(125, 150);
    Draw();
    struct TCase {
        bool FromEnd;
        double Delta;
        double Minimum, Maximum;
    };
    // A delta of 100 units is 10 on the axis. Moving the start by 400 would put it at 165, past
    // the end at 150, so the change is refused as a whole and not cut to fit; the end moved by
    // -300 would land at 120, below 125, and is refused likewise. Growing outwards has no such
    // bar: 100 moves the end to 160.
    const TCase cases[] = {
        {false, 100, 135, 150}, {false, 400, 125, 150}, {true, -100, 125, 140}, {true, -300, 125, 150}, {true, 100, 125, 160},
    };
    for (const TCase& c : cases) {
        chart.BottomAxis()->SetRange(125, 150);
        bar->ChangeSize(c.FromEnd, c.Delta);
        EXPECT_DOUBLE_EQ(chart.BottomAxis()->Minimum(), c.Minimum) << c.FromEnd << " " << c.Delta;
        EXPECT_DOUBLE_EQ(chart.BottomAxis()->Maximum(), c.Maximum) << c.FromEnd << " " << c.Delta;
    }
}

TEST_F(AxisScrollBarTest, TheOppositeAxisFollowsWhenASeriesUsesBoth)
{
    TAxisScrollBarTool* bar = AddBar(chart.BottomAxis());
    chart.BottomAxis()->SetRange(125, 150);
    chart.TopAxis()->SetRange(0, 1);
    Draw();
    // The points use only the bottom axis here, so the top axis must keep its own range.
    bar->SetPosition(300);
    EXPECT_DOUBLE_EQ(chart.TopAxis()->Minimum(), 0);
    points->SetHorizAxis(aBothHorizAxis);
    bar->SetPosition(400);
    // Once the series uses both axes, the top one takes the very range of the bottom one, 100 + 40
    // = 140 to 165, and not a shifted copy of its own range of 0 to 1.
    EXPECT_DOUBLE_EQ(chart.TopAxis()->Minimum(), 140);
    EXPECT_DOUBLE_EQ(chart.TopAxis()->Maximum(), 165);
}

TEST_F(AxisScrollBarTest, TheAxisKeepsRoomForTheBarWhileItIsActive)
{
    TAxisScrollBarTool* bar = AddBar(chart.BottomAxis());
    // The default size and margin. The axis' extra space is size plus margin and is brought up to
    // date by every setter at once, without a drawing; each change replaces the bar's old share
    // and does not add to it.
    EXPECT_EQ(chart.BottomAxis()->ExtraSpace, 18 + 5);
    bar->SetSize(12);
    bar->SetMargin(3);
    EXPECT_EQ(chart.BottomAxis()->ExtraSpace, 15);
    bar->SetActive(false);
    EXPECT_EQ(chart.BottomAxis()->ExtraSpace, 0);
    bar->SetActive(true);
    // Changing the axis has to give back the room on the old one before taking it on the new one,
    // or the old axis would stay pushed inwards with no bar beside it.
    bar->SetAxis(chart.LeftAxis());
    EXPECT_EQ(chart.BottomAxis()->ExtraSpace, 0);
    EXPECT_EQ(chart.LeftAxis()->ExtraSpace, 15);
    // Freeing the bar gives its room back too, since nothing else would reset the axis afterwards.
    bar->Free();
    EXPECT_EQ(chart.LeftAxis()->ExtraSpace, 0);
}

TEST_F(AxisScrollBarTest, TheBarLiesBesideItsAxisOnEverySide)
{
    struct TCase {
        const char* Name;
        TChartAxis* Axis;
    };
    for (const TCase& c : {TCase{"bottom", chart.BottomAxis()}, TCase{"top", chart.TopAxis()},
                           TCase{"left", chart.LeftAxis()}, TCase{"right", chart.RightAxis()}}) {
        SCOPED_TRACE(c.Name);
        chart.Tools()->Clear();
        TAxisScrollBarTool* bar = AddBar(c.Axis);
        bar->SetSize(10);
        bar->SetMargin(4);
        // The series uses all four axes, so the top and right ones also have values to show and
        // labels to occupy room.
        points->SetHorizAxis(aBothHorizAxis);
        points->SetVertAxis(aBothVertAxis);
        Draw();
        TRect r;
        ASSERT_TRUE(bar->CalcBounds(r));
        const TRect bar_rect = bar->Geometry(r).Bar;
        const TRect axis = c.Axis->OccupiedRect();
        const TRect& inner = chart.ChartRect;
        // Outside the axis and its labels, inside the panel, away from the chart rectangle.
        if (c.Axis->Horizontal()) {
            // The top axis is on the other side, so its bar has to lie above it by the margin of
            // 4, with one pixel allowed for where the rectangles end; the bottom axis' bar lies
            // below by the full margin.
            if (c.Axis->OtherSide()) EXPECT_LE(bar_rect.Bottom, axis.Top - 4 + 1) << Text(bar_rect);
            else EXPECT_GE(bar_rect.Top, axis.Bottom + 4) << Text(bar_rect);
            EXPECT_TRUE(bar_rect.Bottom <= inner.Top || bar_rect.Top >= inner.Bottom);
        } else {
            EXPECT_TRUE(bar_rect.Right <= inner.Left || bar_rect.Left >= inner.Right) << Text(bar_rect);
        }
        EXPECT_GE(bar_rect.Left, 0);
        EXPECT_GE(bar_rect.Top, 0);
        EXPECT_LE(bar_rect.Right, 400);
        EXPECT_LE(bar_rect.Bottom, 300);
    }
}

TEST_F(AxisScrollBarTest, TheBarLeavesTheAxisTitleInSight)
{
    chart.BottomAxis()->GetTitle()->SetCaption("Hours");
    TAxisScrollBarTool* bar = AddBar(chart.BottomAxis());
    Draw();
    TRect r;
    ASSERT_TRUE(bar->CalcBounds(r));
    const TRect drawn = bar->Geometry(r).Bar;
    // Stays -1 when no call draws the title, and the assertion below then stops the test.
    int titleTop = -1;
    // Looks for the drawing of the title by its quoted text, either upright or rotated. The number
    // behind the first comma of the arguments is the y coordinate; the conversion stops at the
    // next comma by itself.
    for (const TRecordedCall& call : Canvas().Calls)
        if ((call.Name == "TextOut" || call.Name == "RotateLabel") && call.Args.find("\"Hours\"") != std::string::npos)
            titleTop = std::stoi(call.Args.substr(call.Args.find(',') + 1));
    ASSERT_GE(titleTop, 0);
    // The bar between the labels and the title, the title still inside the panel.
    EXPECT_LE(drawn.Bottom, titleTop) << Text(drawn);
    EXPECT_GE(drawn.Top, chart.BottomAxis()->OccupiedRect().Bottom);
    EXPECT_LT(titleTop, 300);
}

// ---------------------------------------------------------------- the legend bar

class LegendScrollBarTest : public ScrollBarDrawTest {
protected:
    void SetUp() override
    {
        ScrollBarDrawTest::SetUp();
        chart.Legend()->SetVisible(true);
        // The legend lists the values of the series, one item for each, so the number of points
        // decides whether it has to scroll.
        chart.Legend()->SetLegendStyle(lsValues);
        bars = new TBarSeries(&chart);
        bars->SetParentChart(&chart);
    }
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i) bars->AddPointY(i + 1);
    }
    void Draw() { chart.DrawToCanvas(nullptr, chart.GetPanelRect()); }
    TBarSeries* bars = nullptr;
};

TEST_F(LegendScrollBarTest, ABarOnlyWhenNeededOrAlways)
{
    Fill(3);
    auto* bar = new TLegendScrollBar(&chart);
    bar->SetParentChart(&chart);
    bar->SetDrawStyle(dsWhenNeeded);
    // Three items fit into the legend, so a bar drawn only when needed has no bounds. The legend's
    // layout is known only after a drawing, so the bounds are asked for after it.
    Draw();
    TRect r;
    EXPECT_FALSE(bar->CalcBounds(r));
    bar->SetDrawStyle(dsAlways);
    Draw();
    ASSERT_TRUE(bar->CalcBounds(r));
    EXPECT_FALSE(bar->Horizontal());
    // Everything is visible, so the page equals the maximum and the last position is 0.
    EXPECT_EQ(bar->GetPageSize(), bar->GetMax());
    // The thumb fills the track.
    const TThumbSpan span = bar->ThumbAt(r);
    const TRect track = bar->Geometry(r).Track;
    EXPECT_EQ(span.Start, track.Top);
    EXPECT_EQ(span.End, track.Bottom);
}

TEST_F(LegendScrollBarTest, TheLegendMakesRoomForTheBarAndScrollsItsItems)
{
    Fill(60);
    Draw();
    // Measured before the bar exists, as the width to compare with both while the bar is active
    // and after it is switched off.
    const int plainWidth = chart.Legend()->BoundsWidth();
    auto* bar = new TLegendScrollBar(&chart);
    bar->SetParentChart(&chart);
    bar->SetSize(14);
    Draw();
    // A vertical bar covers one pixel more than its size, so size 14 widens the legend by 15.
    EXPECT_EQ(chart.Legend()->BoundsWidth(), plainWidth + 15);
    EXPECT_LT(bar->GetPageSize(), 60);
    EXPECT_EQ(bar->GetMax(), 60);
    bar->ScrollBy(false, 5);
    EXPECT_EQ(chart.Legend()->FirstValue(), 5);
    bar->SetActive(false);
    Draw();
    EXPECT_EQ(chart.Legend()->BoundsWidth(), plainWidth);
    bar->Free();
    // The hook must go with the bar: the legend would otherwise call a freed object at its next
    // layout.
    EXPECT_TRUE(chart.Legend()->ExtraSizeHooks.Empty());
}

TEST_F(LegendScrollBarTest, APagedChartStepsOnePage)
{
    Fill(30);
    chart.Pages()->SetMaxPointsPerPage(10);
    auto* bar = new TLegendScrollBar(&chart);
    bar->SetParentChart(&chart);
    Draw();
    // Thirty points at ten to a page make three pages, and the bar then counts pages and not
    // legend items. Its positions start at 0 and the chart's pages at 1.
    EXPECT_EQ(bar->GetMax(), 3);
    EXPECT_EQ(bar->GetPageSize(), 1);
    // A quarter of a page of 1 would be 0 in integer division and the arrows would do nothing, so
    // the step here is a whole page.
    EXPECT_EQ(bar->GetScrollStep(), 1);
    bar->ScrollBy(false, 1);
    EXPECT_EQ(chart.Pages()->Current(), 2);
    bar->ScrollBy(false, bar->GetScrollStep());
    EXPECT_EQ(chart.Pages()->Current(), 3);
    // The last position is 3 - 1 = 2, which is page 3, so a further step changes nothing.
    bar->ScrollBy(false, 1);
    EXPECT_EQ(chart.Pages()->Current(), 3);
}

// The bar asks its chart for the legend at each use: moved to another chart it scrolls that
// chart's legend at once, and with its chart freed first (the bar owned elsewhere) it has no
// legend and its model answers nothing.
TEST_F(LegendScrollBarTest, TheBarReachesTheLegendThroughItsChartOnly)
{
    Fill(60);
    // A separate owner keeps the bar alive when one of the charts is freed, which the second half
    // of this test needs.
    TComponent owner(nullptr);
    auto* bar = new TLegendScrollBar(&owner);
    bar->SetParentChart(&chart);
    Draw();
    EXPECT_EQ(bar->Legend(), chart.Legend());

    TComponentPtr<TChart> other(new TChart(nullptr));
    other->SetBounds(0, 0, 400, 300);
    auto* values = new TBarSeries(other.get());
    values->SetParentChart(other.get());
    for (int i = 0; i < 60; ++i) values->AddPointY(i + 1);
    bar->SetParentChart(other.get());
    EXPECT_EQ(bar->Legend(), other->Legend()) << "before any drawing of the new chart";
    // Changing charts must also take the bar's hook out of the first legend, or that legend would
    // keep widening for a bar it no longer has.
    EXPECT_TRUE(chart.Legend()->ExtraSizeHooks.Empty());
    bar->SetPosition(4);
    EXPECT_EQ(other->Legend()->FirstValue(), 4);
    EXPECT_EQ(chart.Legend()->FirstValue(), 0);

    other.reset();
    EXPECT_EQ(bar->Legend(), nullptr);
    EXPECT_EQ(bar->GetMax(), 0);
    EXPECT_EQ(bar->GetPageSize(), 0);
    EXPECT_EQ(bar->GetPosition(), 0);
    // Setting a position without a legend has to do nothing. The bar stays usable, as giving it a
    // chart again shows.
    bar->SetPosition(2);
    TRect r;
    EXPECT_FALSE(bar->CalcBounds(r));
    bar->SetParentChart(&chart);
    EXPECT_EQ(bar->Legend(), chart.Legend());
    bar->Free();
    EXPECT_TRUE(chart.Legend()->ExtraSizeHooks.Empty());
}

// ---------------------------------------------------------------- axis scroll by drag

struct TAxisScrollLog {
    // The axes asked for permission, in order, including one that was refused.
    std::vector<TChartAxis*> Asked;
    // The axis whose scrolling the handler forbids; null forbids none. For other axes the handler
    // leaves the permission and the proposed limits as they came.
    TChartAxis* Refuse = nullptr;
    int Scrolls = 0;
    void OnAllowScroll(TChartAxis* sender, double&, double&, bool& allow)
    {
        Asked.push_back(sender);
        if (sender == Refuse) allow = false;
    }
    void OnScroll(TObject*) { ++Scrolls; }
};

class AxisScrollTest : public AxisScrollBarTest {
protected:
    void SetUp() override
    {
        AxisScrollBarTest::SetUp();
        // The tool is given no axis, so the axis under the pointer at the press decides what is
        // dragged.
        tool = new TAxisScrollTool(&chart);
        tool->SetParentChart(&chart);
        chart.BottomAxis()->SetRange(100, 200);
        // The axis and chart rectangles that the helpers below use come from this drawing. A test
        // that changes ranges or axes has to draw again before it drags.
        Draw();
    }
    // A point on the bottom axis' labels, and the chart's middle.
    TPoint OnBottomAxis() const
    {
        const TRect r = chart.BottomAxis()->OccupiedRect();
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    TEventReply Mouse(TMouseEventKind kind, int x, int y)
    {
        return tool->HandleMouseEvent(kind, mbLeft, {}, x, y);
    }
    // Makes a whole drag of dx pixels in one move. The button is released where the move ended, so
    // the release adds no distance. The press point is taken from the last drawing.
    void DragBottom(int dx)
    {
        const TPoint p = OnBottomAxis();
        Mouse(TMouseEventKind::Down, p.X, p.Y);
        Mouse(TMouseEventKind::Move, p.X + dx, p.Y);
        Mouse(TMouseEventKind::Up, p.X + dx, p.Y);
    }
    TAxisScrollTool* tool = nullptr;
};

TEST_F(AxisScrollTest, APressOffTheAxesIsLeftToTheChart)
{
    const TRect& c = chart.ChartRect;
    // The middle of the chart belongs to no axis, so the press is passed on and other mouse
    // actions of the chart can have it.
    EXPECT_EQ(Mouse(TMouseEventKind::Down, (c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2), TEventReply::PassOn);
    EXPECT_EQ(tool->DraggedAxis(), nullptr);
    const TPoint p = OnBottomAxis();
    chart.SetCursor(crDefault);
    // Hovering over the axis already claims the event and shows the hand, before any button is
    // down.
    EXPECT_EQ(Mouse(TMouseEventKind::Move, p.X, p.Y), TEventReply::CancelChart);
    EXPECT_EQ(chart.Cursor(), crHandPoint);
    EXPECT_EQ(Mouse(TMouseEventKind::Down, p.X, p.Y), TEventReply::CancelChart);
    EXPECT_EQ(tool->DraggedAxis(), chart.BottomAxis());
}

TEST_F(AxisScrollTest, DirectionFollowsTheMouseAndTheSettings)
{
    struct TCase {
        const char* Name;
        bool Inverted, ScrollInverted;
        bool Lower;
    };
    // The values follow the mouse: a drag to the right brings lower values into view, so the
    // minimum falls below 100. Each inversion turns that round, and both together cancel out.
    const TCase cases[] = {
        {"plain", false, false, true},
        {"scroll inverted", false, true, false},
        {"axis inverted", true, false, false},
        {"both", true, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        chart.BottomAxis()->SetInverted(c.Inverted);
        chart.BottomAxis()->SetRange(100, 200);
        tool->SetScrollInverted(c.ScrollInverted);
        Draw();
        DragBottom(20);
        EXPECT_EQ(chart.BottomAxis()->Minimum() < 100, c.Lower) << chart.BottomAxis()->Minimum();
        // Scrolling moves both limits by the same amount, so the span of 100 must survive each of
        // the cases.
        EXPECT_NEAR(chart.BottomAxis()->Maximum() - chart.BottomAxis()->Minimum(), 100, 1e-9);
    }
}

TEST_F(AxisScrollTest, LimitsStopAtTheData)
{
    struct TCase {
        TAxisScrollLimit Limit;
        int Dx;
        bool Moves;
    };
    // The visible range is the data's range, so each scroll would leave the data on one side. A
    // drag to the right lowers the minimum below 100, which the minimum limit stops; a drag to the
    // left raises the maximum above 200, which the maximum limit stops.
    const TCase cases[] = {{slNone, 30, true}, {slNone, -30, true}, {slBoth, 30, false}, {slBoth, -30, false},
                           {slMinimum, 30, false}, {slMinimum, -30, true}, {slMaximum, -30, false}, {slMaximum, 30, true}};
    for (const TCase& c : cases) {
        chart.BottomAxis()->SetRange(100, 200);
        tool->SetLimit(c.Limit);
        Draw();
        DragBottom(c.Dx);
        EXPECT_EQ(chart.BottomAxis()->Minimum() != 100, c.Moves) << static_cast<int>(c.Limit) << " " << c.Dx;
    }
}

TEST_F(AxisScrollTest, SharedAxesScrollEachByItsScaleAndAreAskedOneByOne)
{
    points->SetHorizAxis(aBothHorizAxis);
    chart.TopAxis()->SetVisible(true);
    chart.BottomAxis()->SetRange(100, 200);
    // A range ten times as wide as the bottom one, to show that the axes share the drag in pixels
    // and not in values.
    chart.TopAxis()->SetRange(0, 1000);
    Draw();
    TAxisScrollLog log;
    chart.OnAllowScroll = {&log, &TAxisScrollLog::OnAllowScroll};
    chart.OnScroll = {&log, &TAxisScrollLog::OnScroll};
    DragBottom(-10);
    const double pixels = chart.BottomAxis()->PixelSize;
    // Dragging 10 pixels to the left raises the minimum by 10 pixels' worth of the axis' own
    // range. With 250 pixels, for example, that would be 4 on the bottom axis and 40 on the top
    // one.
    EXPECT_NEAR(chart.BottomAxis()->Minimum(), 100 + 100 * 10 / pixels, 1e-9);
    // The cast keeps this division in floating point, since the other numbers are integers.
    EXPECT_NEAR(chart.TopAxis()->Minimum(), 1000 * 10 / static_cast<double>(chart.TopAxis()->PixelSize), 1e-9);
    EXPECT_EQ(log.Asked, (std::vector<TChartAxis*>{chart.BottomAxis(), chart.TopAxis()}));
    EXPECT_EQ(log.Scrolls, 2);

    // Resetting the log in place keeps its address, which the chart's two events still point to.
    log = {};
    log.Refuse = chart.BottomAxis();
    chart.BottomAxis()->SetRange(100, 200);
    chart.TopAxis()->SetRange(0, 1000);
    Draw();
    DragBottom(-10);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->Minimum(), 100);
    // A refusal counts for the asked axis only; the other one scrolls all the same.
    EXPECT_GT(chart.TopAxis()->Minimum(), 0);
}

// ---------------------------------------------------------------- grid bands

TEST(GridBandSpans, BandsAlternateBetweenTheTicks)
{
    struct TCase {
        const char* Name;
        std::vector<int> Ticks;
        bool Horizontal, Centred;
        std::vector<TGridBandSpan> Spans;
    };
    // Axis from 10 to 110; horizontal ticks run from the right, vertical ones from the top.
    const TCase cases[] = {
        {"horizontal, two ticks", {100, 60}, true, false, {{100, 109, 1}}},
        {"vertical, two ticks", {20, 60}, false, false, {{11, 20, 1}}},
        {"horizontal", {100, 70, 40}, true, false, {{100, 109, 1}, {70, 100, 2}, {40, 70, 1}, {10, 40, 2}}},
        {"vertical", {20, 50, 80}, false, false, {{11, 20, 1}, {20, 50, 2}, {50, 80, 1}, {80, 110, 2}}},
        {"horizontal, tick at the end", {110, 60, 10}, true, false, {{60, 110, 2}, {10, 60, 1}}},
        // Half a spacing is 15: the first cell reaches past the axis end, so one band runs from
        // inside the end to the cell's far side; the last cell leaves a strip before the end.
        {"vertical, centred", {20, 50, 80}, false, true, {{11, 35, 1}, {35, 65, 2}, {65, 95, 1}, {95, 109, 2}}},
        {"horizontal, centred", {100, 70, 40}, true, true, {{85, 109, 1}, {55, 85, 2}, {25, 55, 1}, {11, 25, 2}}},
        {"vertical, centred, strips at both ends", {30, 50, 70}, false, true,
         {{11, 20, 1}, {20, 40, 2}, {40, 60, 1}, {60, 80, 2}, {80, 109, 1}}},
        // Two ticks have no spacing to halve: the first strip and an empty cell.
        {"centred, two ticks", {100, 60}, true, true, {{100, 109, 1}, {100, 100, 2}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TGridBandSpan> expected = c.Spans;
        // A case may name its span from either end; the comparison expects the smaller coordinate
        // first.
        for (TGridBandSpan& s : expected)
            if (s.P1 > s.P2) std::swap(s.P1, s.P2);
        EXPECT_EQ(GridBandSpans(c.Ticks, 10, 110, c.Horizontal, c.Centred), expected);
    }
}

class GridBandTest : public AxisScrollBarTest {
protected:
    TGridBandTool* AddBands(TChartAxis* axis)
    {
        // Setting the axis is enough to attach the tool to the chart. The two colours differ from
        // each other, because the tests below tell the bands apart by nothing but the fill of the
        // recorded rectangles.
        auto* tool = new TGridBandTool(&chart);
        tool->SetAxis(axis);
        tool->Band1()->SetColor(0xE0E0E0);
        tool->Band2()->SetColor(0xC0FFC0);
        return tool;
    }
    // The band rectangles drawn, in order, with their fill.
    std::vector<std::pair<std::string, TColor>> Bands(TColor a, TColor b)
    {
        std::vector<std::pair<std::string, TColor>> result;
        for (const TRecordedCall& call : Canvas().Calls)
            if ((call.Name == "Rectangle" || call.Name == "RectangleAtZ") && (call.BrushColor == a || call.BrushColor == b))
                result.emplace_back(call.Args, call.BrushColor);
        return result;
    }
};

TEST_F(GridBandTest, BandsFollowTheTicksOfTheDrawing)
{
    for (TChartAxis* axis : {chart.BottomAxis(), chart.LeftAxis()}) {
        SCOPED_TRACE(axis->Horizontal() ? "bottom" : "left");
        // Only the bands of the axis under test may be drawn, as the recorded rectangles are
        // matched by index.
        chart.Tools()->Clear();
        AddBands(axis);
        Draw();
        const std::vector<int>& t = axis->TickPositions;
        // Three ticks make sure that both bands occur.
        ASSERT_GE(t.size(), 3u);
        const auto bands = Bands(0xE0E0E0, 0xC0FFC0);
        // An axis may have its starting pixel greater than its ending one, as one running upwards
        // can, while the function expects the smaller first.
        const auto spans = GridBandSpans(t, std::min(axis->PixelStart, axis->PixelEnd),
                                         std::max(axis->PixelStart, axis->PixelEnd), axis->Horizontal(), false);
        ASSERT_EQ(bands.size(), spans.size());
        const TRect& c = chart.ChartRect;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            // Across the axis a band fills the chart rectangle, leaving out its first pixel. For a
            // vertical axis the lower end is one pixel further, so that the rectangle includes the
            // span's last row.
            const TRect r = axis->Horizontal() ? TRect{spans[i].P1, c.Top + 1, spans[i].P2, c.Bottom}
                                               : TRect{c.Left + 1, spans[i].P1, c.Right, spans[i].P2 + 1};
            EXPECT_EQ(bands[i].first, Text(r));
            EXPECT_EQ(bands[i].second, spans[i].Band == 1 ? 0xE0E0E0 : 0xC0FFC0);
        }
    }
}

TEST_F(GridBandTest, ClearBandsTransparencyAndDepth)
{
    TGridBandTool* tool = AddBands(chart.LeftAxis());
    Draw();
    const std::size_t all = Bands(0xE0E0E0, 0xC0FFC0).size();
    tool->Band2()->SetStyle(bsClear);
    Draw();
    const auto firsts = Bands(0xE0E0E0, 0xC0FFC0);
    // Clear bands are not drawn at all. The run begins with band 1, hence the rounding up: of five
    // bands, 1 2 1 2 1, three remain.
    EXPECT_EQ(firsts.size(), (all + 1) / 2);
    for (const auto& band : firsts) EXPECT_EQ(band.second, 0xE0E0E0);

    tool->Band1()->SetTransparency(50);
    Draw();
    for (const TRecordedCall& call : Canvas().Calls)
        if (call.Name == "Rectangle" && call.BrushColor == 0xE0E0E0) {
            EXPECT_EQ(call.Transparency, 50);
        }

    chart.SetView3D(true);
    // Made opaque again, so that only the depth differs from the first drawing.
    tool->Band1()->SetTransparency(0);
    Draw();
    int atDepth = 0;
    for (const TRecordedCall& call : Canvas().Calls)
        if (call.Name == "RectangleAtZ" && call.BrushColor == 0xE0E0E0) {
            ++atDepth;
            // In 3D the bands lie on the back wall, so the last argument, the depth, is the
            // chart's full depth.
            EXPECT_TRUE(call.Args.ends_with("," + std::to_string(chart.DepthWidth))) << call.Args;
        }
    // The loop above would also pass with no band found, so the count is compared with that of the
    // flat drawing.
    EXPECT_EQ(static_cast<std::size_t>(atDepth), firsts.size());
}

TEST_F(GridBandTest, MovingTheAxisTakesTheBandsAlong)
{
    TGridBandTool* tool = AddBands(chart.LeftAxis());
    EXPECT_TRUE(chart.LeftAxis()->BeforeGridHooks.Contains(tool));
    tool->SetAxis(chart.BottomAxis());
    // The tool must leave the old axis' hooks when it moves, otherwise both axes would draw its
    // bands.
    EXPECT_TRUE(chart.LeftAxis()->BeforeGridHooks.Empty());
    EXPECT_TRUE(chart.BottomAxis()->BeforeGridHooks.Contains(tool));
    tool->Free();
    EXPECT_TRUE(chart.BottomAxis()->BeforeGridHooks.Empty());
}

TEST_F(GridBandTest, TheFactsThemeAddsOneBandToolByClassName)
{
    TComponent owner(nullptr);
    auto* themed = new TChart(&owner);
    themed->SetName("Chart1");
    auto* series = new TPointSeries(&owner);
    series->SetParentChart(themed);
    // The theme is applied twice, each time by a new object. The second one has to find the tool
    // already in the chart, since it cannot remember it, and must not add another.
    for (int pass = 0; pass < 2; ++pass) {
        TFactsTheme theme(themed);
        theme.Apply();
        ASSERT_EQ(themed->Tools()->Count(), 1);
        auto* band = dynamic_cast<TGridBandTool*>(themed->Tools()->GetTool(0));
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band, theme.BandTool());
        EXPECT_EQ(band->Name(), "GridBandTool1");
        // The tool belongs to the chart's owner, like the chart and the series, and not to the
        // chart itself.
        EXPECT_EQ(band->Owner(), &owner);
        EXPECT_EQ(band->Axis(), themed->LeftAxis());
        EXPECT_TRUE(themed->LeftAxis()->BeforeGridHooks.Contains(band));
        EXPECT_EQ(band->Band1()->Color(), 0xE9E9E9);
        EXPECT_EQ(band->Band2()->Color(), 0xFFFFFF);
    }
}

// ---------------------------------------------------------------- chart files

using toolstest::Saved;

TEST_F(GridBandTest, ChartFilesKeepTheToolsByteForByte)
{
    chart.SetName("Chart1");
    auto* axisBar = new TAxisScrollBarTool(&chart);
    axisBar->SetName("AxisBar1");
    axisBar->SetAxis(chart.LeftAxis());
    axisBar->SetMargin(9);
    // This style also sets sizes, so the file has to carry them along with it.
    axisBar->Thumb()->SetStyle(stsThumb3);
    axisBar->Gradient()->SetVisible(true);
    axisBar->Gradient()->SetStartColor(clRed);
    axisBar->ArrowBrush()->SetBackColor(clBlue);
    auto* legendBar = new TLegendScrollBar(&chart);
    legendBar->SetName("LegendBar1");
    legendBar->SetParentChart(&chart);
    legendBar->SetDrawStyle(dsWhenNeeded);
    legendBar->SetInitialDelay(400);
    auto* scroll = new TAxisScrollTool(&chart);
    scroll->SetName("Scroll1");
    scroll->SetAxis(chart.RightAxis());
    scroll->SetLimit(slBoth);
    scroll->SetScrollInverted(true);
    TGridBandTool* bands = AddBands(chart.BottomAxis());
    bands->SetName("Bands1");
    bands->Band1()->SetTransparency(40);
    bands->Band2()->SetStyle(bsBDiagonal);
    bands->Band2()->SetBackColor(clYellow);
    // The same chart goes through both formats, and each has to meet the same conditions.
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        const std::string first = Saved(chart, text);
        TChart loaded;
        loaded.SetName("Chart1");
        TMemoryStream stream(first);
        LoadChartFromStream(loaded, stream);
        ASSERT_EQ(loaded.Tools()->Count(), 4);
        // Saving what was loaded must give the first file again. That catches a property which is
        // lost or changed on the way without naming each one.
        EXPECT_EQ(Saved(loaded, text), first);
        auto* bar = dynamic_cast<TAxisScrollBarTool*>(loaded.Tools()->GetTool(0));
        // Tools are read back in the order in which they joined the chart, so the axis bar is at 0
        // and the bands are at 3.
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->Axis(), loaded.LeftAxis());
        EXPECT_EQ(bar->Thumb()->Style(), stsThumb3);
        // The picture's width of 29 has to be there after loading too, not just the style's name.
        EXPECT_EQ(bar->ThumbSize(), 29);
        auto* band = dynamic_cast<TGridBandTool*>(loaded.Tools()->GetTool(3));
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->Band1()->Transparency(), 40);
        // Reading the axis has to hook the tool up again, or the loaded bands would never be
        // drawn.
        EXPECT_TRUE(loaded.BottomAxis()->BeforeGridHooks.Contains(band));
    }
}

TEST(AxisScrollBarFile, AnAxisOutsideTheListFailsTheRead)
{
    toolstest::StartToolsModules();
    // The number 42 names no axis of the chart, and the read must fail instead of leaving a bar
    // without its axis.
    const std::string text = "object Chart1: TChart\n"
                             "  object Bar1: TAxisScrollBarTool\n"
                             "    AxisID = 42\n"
                             "  end\n"
                             "end\n";
    TChart loaded;
    TMemoryStream stream(text);
    EXPECT_THROW(LoadChartFromStream(loaded, stream), Exception);
    // The tool was being read when the failure came, and it must not stay in the chart half
    // loaded.
    EXPECT_EQ(loaded.Tools()->Count(), 0);
}

}  // namespace
