// Value lines, value bands and the picture behind the series without a window: where they are
// hit, what they draw and in which order, and what chart files keep of them.
#include <gtest/gtest.h>

#include <QImage>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/GraphicClasses.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "chart/tools/DuvToolsImage.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Rectangles are compared as "left,top,right,bottom" text, so a failed expectation prints all four
// edges instead of an unreadable object.
std::string BoundsText(const TRect& r)
{
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

// The recording canvas that also names the 3D line calls, so a frame reads as what it is.
class TLineRecordingCanvas : public TRecordingCanvas {
public:
    // These overrides record the call and do not pass it on to the base class, so one 3D line
    // gives one entry in the log. The arguments keep the order of the signature: a line across a
    // chart at y 240 reads HorizLine3D(50,550,240,0), with the depth last.
    void HorizLine3D(int x0, int x1, int y, int z) override { RecordLine("HorizLine3D", {x0, x1, y, z}); }
    void VertLine3D(int x, int y0, int y1, int z) override { RecordLine("VertLine3D", {x, y0, y1, z}); }
    void ZLine3D(int x, int y, int z0, int z1) override { RecordLine("ZLine3D", {x, y, z0, z1}); }

private:
    // Joins the values with bare commas and no spaces, because the expected texts in the tests are
    // matched character by character: {550, 40, 440, 0} becomes "550,40,440,0" and shows up as
    // VertLine3D(550,40,440,0).
    void RecordLine(const std::string& name, std::initializer_list<int> values)
    {
        std::string args;
        for (int v : values) args += (args.empty() ? "" : ",") + std::to_string(v);
        Record(name, args);
    }
};

// Counts notifications. A test binds it by storing the object together with the member function
// pointer in the tool's event, so the log has to outlive every call that can raise the event.
struct TColorLineChangeLog {
    int Changes = 0;
    void OnChange(TObject*) { ++Changes; }
};

// A chart without axis lines, titles or legend whose chart rectangle is placed exactly; the
// bottom axis runs 0 .. 50, the left axis 0 .. 100.
class ColorLineTest : public testing::Test {
protected:
    // The resulting scale is what the pixel numbers in the tests rest on: 500 pixels for 50 units
    // give 10 pixels a unit from x 50, and 400 pixels for 100 units give 4 pixels a unit up from y
    // 440. Value 30 on the bottom axis is thus x 350, and value 50 on the left axis is y 240.
    void SetUp() override
    {
        toolstest::StartToolsModules();
        chart.SetName("Chart1");
        // Has to come before the first Draw, since Canvas() and Drawn() cast the chart's canvas to
        // the recording type without a check.
        chart.ReplaceCanvas(std::make_unique<TLineRecordingCanvas>(), "TRecordingCanvas");
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        chart.Title()->SetVisible(false);
        chart.SetAxisVisible(false);
        chart.SetMarginUnits(muPixels);
        chart.BottomAxis()->SetRange(0, 50);
        chart.LeftAxis()->SetRange(0, 100);
        // Comes last because it paints: the margin units and the axis ranges have to be set before
        // the layout is computed.
        Place({50, 40, 550, 440});
    }
    // The chart rectangle at r (the panel adds one pixel inside its margins).
    void Place(const TRect& r)
    {
        // For the default rectangle 50,40,550,440 this gives a panel of 600 by 480 with margins
        // 49, 39, 49 and 39. With the extra pixel on each side that leaves exactly the rectangle
        // asked for.
        chart.SetBounds(0, 0, r.Right + 50, r.Bottom + 40);
        chart.SetMarginLeft(r.Left - 1);
        chart.SetMarginTop(r.Top - 1);
        chart.SetMarginRight(49);
        chart.SetMarginBottom(39);
        // ChartRect is worked out during a paint, so the check below needs one first. A failed
        // ASSERT leaves just this helper; called from a test body, the test would run on with the
        // wrong rectangle.
        Draw();
        ASSERT_EQ(chart.ChartRect, r);
    }
    void Draw()
    {
        // Without clearing first, Drawn() would also return the calls of earlier paints and the
        // exact comparisons would fail.
        Canvas().Clear();
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
    }
    TRecordingCanvas& Canvas() { return static_cast<TRecordingCanvas&>(chart.Canvas()); }
    // The drawing calls (clipping, lines, shapes, pictures) since the canvas was cleared.
    std::vector<std::string> Drawn(const std::vector<std::string>& names) const
    {
        // The result keeps the order in which the calls were made, not the order of the names.
        // Matching includes the opening bracket, so a name does not pick up a longer one that
        // merely begins with it.
        std::vector<std::string> result;
        for (const std::string& call : static_cast<TRecordingCanvas&>(chart.Canvas()).Texts())
            for (const std::string& name : names)
                if (call.starts_with(name + "(")) result.push_back(call);
        return result;
    }
    // The tool is created with the chart as owner, and the tests hold plain pointers to it. Loops
    // that call Tools()->Clear() add a new line for each case and do not touch the pointer of the
    // case before. SetValue also leaves the style at clCustom.
    TColorLineTool* AddLine(TChartAxis* axis, double value)
    {
        auto* line = new TColorLineTool(&chart);
        line->SetAxis(axis);
        line->SetValue(value);
        return line;
    }
    // Start may be greater than end; the swapped case of the rectangle test passes 45 and 5
    // through here on purpose.
    TColorBandTool* AddBand(TChartAxis* axis, double start, double end)
    {
        auto* band = new TColorBandTool(&chart);
        band->SetAxis(axis);
        band->SetStartValue(start);
        band->SetEndValue(end);
        return band;
    }

    // Declared before the chart so that it is constructed first and destroyed last: the chart
    // lives entirely within the scoped configuration directory.
    qbtest::ScopedConfigDir config_;
    TChart chart;
};

// MoveTo and LineTo are listed next to the 3D calls so that a line drawn by plain pen moves would
// turn up as an extra entry and fail the comparison.
const std::vector<std::string> kLineCalls = {"HorizLine3D", "VertLine3D", "ZLine3D", "MoveTo", "LineTo"};

// ---------------------------------------------------------------- colour line

TEST_F(ColorLineTest, TheLineIsHitStrictlyWithinTheToleranceAndInsideTheChartRectangle)
{
    struct TCase {
        bool Vertical;
        int X, Y;
        bool Hit;
    };
    // The bottom axis' line at 30 stands at x 350, the left axis' line at 50 at y 240.
    const TCase cases[] = {
        {false, 352, 200, true},  {false, 353, 200, false}, {false, 348, 200, true}, {false, 347, 200, false},
        {false, 350, 40, true},   {false, 350, 440, true},  {false, 350, 39, false}, {false, 350, 441, false},
        {true, 300, 242, true},   {true, 300, 243, false},  {true, 300, 238, true},  {true, 300, 237, false},
        {true, 50, 240, true},    {true, 550, 240, true},   {true, 49, 240, false},  {true, 551, 240, false},
    };
    // No paint follows the adding of the lines; LineAt works with the axis layout left by the
    // paint in SetUp. The cases show that a distance of 2 pixels hits and 3 misses, on either
    // side, while the ends of the chart rectangle (40 and 440, 50 and 550) still belong to the
    // line.
    TColorLineTool* across = AddLine(chart.BottomAxis(), 30);
    TColorLineTool* along = AddLine(chart.LeftAxis(), 50);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Vertical ? "left axis " : "bottom axis ") << c.X << "," << c.Y);
        EXPECT_EQ((c.Vertical ? along : across)->LineAt(c.X, c.Y), c.Hit);
    }
    // The comparison is strict, so a tolerance of 1 leaves the line's own pixel: distance 0 is
    // below 1, distance 1 is not.
    across->SetClickTolerance(1);
    EXPECT_TRUE(across->LineAt(350, 200));
    EXPECT_FALSE(across->LineAt(351, 200));
}

TEST_F(ColorLineTest, TheStyleNamesTheValueAndSettingAValueMakesItCustom)
{
    struct TCase {
        TColorLineStyle Style;
        double Expected;
    };
    TColorLineTool* line = AddLine(chart.LeftAxis(), 30);
    // The custom case runs first, while the 30 given to AddLine is still in force; the other
    // styles take their value from the axis range 0 .. 100, with the centre at 50.
    for (const TCase c : {TCase{clCustom, 30}, TCase{clMaximum, 100}, TCase{clCenter, 50}, TCase{clMinimum, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.Style));
        line->SetStyle(c.Style);
        EXPECT_DOUBLE_EQ(line->EffectiveValue(), c.Expected);
    }
    // The style is still clMinimum from the last case. Getting 20 without touching the line shows
    // that the value is derived from the axis when asked for, not stored when the style is set.
    chart.LeftAxis()->SetRange(20, 60);
    EXPECT_DOUBLE_EQ(line->EffectiveValue(), 20);
    line->SetValue(45);
    EXPECT_EQ(line->Style(), clCustom);
    EXPECT_DOUBLE_EQ(line->EffectiveValue(), 45);
}

TEST_F(ColorLineTest, LimitValueStopsAtTheAxisEnds)
{
    struct TCase {
        bool Vertical;
        double Value, Expected;
    };
    // Values inside the range and exactly on its ends pass unchanged; outside, the nearer end
    // comes back, so 60 on the bottom axis gives 50 and -5 on the left axis gives 0.
    const TCase cases[] = {
        {false, 20, 20}, {false, -10, 0}, {false, 60, 50}, {false, 0, 0}, {false, 50, 50},
        {true, 70, 70},  {true, 150, 100}, {true, -5, 0},
    };
    TColorLineTool* across = AddLine(chart.BottomAxis(), 0);
    TColorLineTool* along = AddLine(chart.LeftAxis(), 0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Vertical ? "left " : "bottom ") << c.Value);
        EXPECT_DOUBLE_EQ((c.Vertical ? along : across)->LimitValue(c.Value), c.Expected);
    }
}

// A paint used to store the clamped value, so zooming in moved the lines for good.
TEST_F(ColorLineTest, APaintDrawsALineBeyondTheAxisAtItsEndAndKeepsItsValue)
{
    struct TCase {
        const char* Name;
        bool AllowDrag, NoLimitDrag;
        std::vector<std::string> Drawn;
    };
    // The line at 80 lies beyond the axis end 50. A draggable line that is limited to the axis is
    // shown at the end, x 550, where it can be grabbed; with no limit, or when it cannot be
    // dragged, nothing is drawn at all.
    const TCase cases[] = {
        {"draggable", true, false, {"VertLine3D(550,40,440,0)"}},
        {"no limit", true, true, {}},
        {"fixed", false, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        chart.Tools()->Clear();
        TColorLineTool* line = AddLine(chart.BottomAxis(), 80);
        line->SetAllowDrag(c.AllowDrag);
        line->SetNoLimitDrag(c.NoLimitDrag);
        Draw();
        EXPECT_EQ(Drawn(kLineCalls), c.Drawn);
        EXPECT_DOUBLE_EQ(line->Value(), 80);
        // Hit testing has to agree with painting: the line answers at x 550 exactly in the case
        // where it was drawn there.
        EXPECT_EQ(line->LineAt(550, 200), !c.Drawn.empty());
    }
    // Zooming out again finds the line where it was.
    chart.Tools()->Clear();
    TColorLineTool* line = AddLine(chart.BottomAxis(), 40);
    // At a range of 0 .. 20 the line at 40 is painted at the axis end. The paint in between
    // matters, because it is the step that could overwrite the value; back at 0 .. 50 the line has
    // to stand at 50 + 40 * 10 = 450.
    chart.BottomAxis()->SetRange(0, 20);
    Draw();
    chart.BottomAxis()->SetRange(0, 50);
    Draw();
    EXPECT_EQ(Drawn(kLineCalls), std::vector<std::string>{"VertLine3D(450,40,440,0)"});
    EXPECT_DOUBLE_EQ(line->Value(), 40);
}

// What each pass draws; in 3D the depth z is the chart's and the chart rectangle R shrinks for it.
TEST_F(ColorLineTest, EachPassDrawsItsPartOfTheLineOrFrame)
{
    // Behind and Front are the calls expected from DrawColorLine(true) and DrawColorLine(false). A
    // full 3D frame is split between them: the edge at depth z and one connecting edge come with
    // the first, the front edge and the other connecting edge with the second. Drawing behind
    // drops the front edge but keeps its connecting edge. In 2D the Draw3D setting makes no
    // difference and one line at depth 0 remains.
    struct TCase {
        const char* Name;
        bool View3D, Vertical, Draw3D, DrawBehind;
        std::vector<std::string> Behind, Front;
    };
    // {p}: the line's pixel; {L}, {T}, {R}, {B}: the chart rectangle; {z}: the depth.
    const TCase cases[] = {
        {"2D front line", false, false, true, false, {}, {"VertLine3D({p},{T},{B},0)"}},
        {"2D behind the series", false, false, true, true, {"VertLine3D({p},{T},{B},0)"}, {}},
        {"2D across a vertical axis", false, true, true, false, {}, {"HorizLine3D({L},{R},{p},0)"}},
        {"3D frame", true, false, true, false, {"ZLine3D({p},{B},0,{z})", "VertLine3D({p},{T},{B},{z})"},
         {"ZLine3D({p},{T},0,{z})", "VertLine3D({p},{T},{B},0)"}},
        {"3D frame across a vertical axis", true, true, true, false, {"ZLine3D({L},{p},0,{z})", "HorizLine3D({L},{R},{p},{z})"},
         {"ZLine3D({R},{p},0,{z})", "HorizLine3D({L},{R},{p},0)"}},
        {"3D flat", true, false, false, false, {}, {"VertLine3D({p},{T},{B},0)"}},
        {"3D frame behind", true, false, true, true, {"ZLine3D({p},{B},0,{z})", "VertLine3D({p},{T},{B},{z})"},
         {"ZLine3D({p},{T},0,{z})"}},
        {"3D flat behind", true, false, false, true, {"VertLine3D({p},{T},{B},{z})"}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        chart.Tools()->Clear();
        chart.SetView3D(c.View3D);
        // Switching 3D changes the chart rectangle and the depth, and both are read below to build
        // the expected texts, so the layout has to be renewed first. The line is added afterwards
        // and drawn by direct calls.
        Draw();
        TChartAxis* axis = c.Vertical ? chart.LeftAxis() : chart.BottomAxis();
        TColorLineTool* line = AddLine(axis, 25);
        line->SetDraw3D(c.Draw3D);
        line->SetDrawBehind(c.DrawBehind);
        const TRect& r = chart.ChartRect;
        // Fills the placeholders in with this case's pixels. In 2D with value 25,
        // "VertLine3D({p},{T},{B},0)" becomes "VertLine3D(300,40,440,0)". The inner loop ends
        // because the numbers put in contain no braces.
        auto expand = [&](std::vector<std::string> calls) {
            const std::pair<std::string, int> names[] = {{"{R}", r.Right}, {"{p}", axis->CalcPosValue(25)},
                                                         {"{L}", r.Left},  {"{T}", r.Top},
                                                         {"{B}", r.Bottom}, {"{z}", chart.DepthWidth}};
            for (std::string& call : calls)
                for (const auto& [name, value] : names)
                    for (std::size_t at = call.find(name); at != std::string::npos; at = call.find(name))
                        call.replace(at, name.size(), std::to_string(value));
            return calls;
        };
        Canvas().Clear();
        // Each pass is called directly and on a cleared canvas, so a line drawn in the wrong pass
        // cannot hide behind the combined result of a whole paint.
        line->DrawColorLine(true);
        EXPECT_EQ(Drawn(kLineCalls), expand(c.Behind));
        Canvas().Clear();
        line->DrawColorLine(false);
        EXPECT_EQ(Drawn(kLineCalls), expand(c.Front));
    }
}

TEST_F(ColorLineTest, TheLineDrawsInvertedUnlessDragsRepaint)
{
    TColorLineTool* line = AddLine(chart.BottomAxis(), 25);
    line->Pen().SetColor(clRed);
    struct TCase {
        bool DragRepaint;
        TColor Expected;
    };
    // The inverting pen: the colour XOR the inverted background.
    const TColor inverted = (0xFFFFFF - chart.GetBackgroundColor()) ^ clRed;
    // Guards the test itself: with a white background the inverted background is 0, and XOR with 0
    // would give red again, leaving the two cases indistinguishable.
    ASSERT_NE(inverted, clRed);
    for (const TCase c : {TCase{false, inverted}, TCase{true, clRed}}) {
        SCOPED_TRACE(c.DragRepaint);
        line->SetDragRepaint(c.DragRepaint);
        Canvas().Clear();
        line->DrawColorLine(false);
        // One call is expected, so its recorded pen colour is the line's own and not that of some
        // other shape.
        ASSERT_EQ(Canvas().Calls.size(), 1u);
        EXPECT_EQ(Canvas().Calls[0].PenColor, c.Expected);
        EXPECT_EQ(line->DrawsByRepaint(), c.DragRepaint);
        // The pen's mode has to be back at copy after the line is drawn, or whatever is painted
        // next would come out inverted too.
        EXPECT_EQ(Canvas().Pen().Mode(), pmCopy);
    }
}

TEST_F(ColorLineTest, AnAnnotationOpensAGapInTheLine)
{
    struct TCase {
        const char* Name;
        bool Vertical;
        TAlignment Alignment;
        std::vector<std::string> Lines;
        TPoint Annotation;
    };
    // An 80 x 16 annotation; the vertical line stands at x 300, the horizontal one at y 240.
    const TCase cases[] = {
        {"left", false, taLeftJustify, {"VertLine3D(300,40,232,0)", "VertLine3D(300,248,440,0)"}, {300, 232}},
        {"right", false, taRightJustify, {"VertLine3D(300,40,232,0)", "VertLine3D(300,248,440,0)"}, {220, 232}},
        {"centre", false, taCenter, {"VertLine3D(300,40,232,0)", "VertLine3D(300,248,440,0)"}, {260, 232}},
        {"left across", true, taLeftJustify, {"HorizLine3D(50,54,240,0)", "HorizLine3D(134,550,240,0)"}, {54, 232}},
        {"right across", true, taRightJustify, {"HorizLine3D(50,466,240,0)", "HorizLine3D(546,550,240,0)"},
         {466, 232}},
        {"centre across", true, taCenter, {"HorizLine3D(50,260,240,0)", "HorizLine3D(340,550,240,0)"}, {260, 232}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        chart.Tools()->Clear();
        TColorLineTool* line = AddLine(c.Vertical ? chart.LeftAxis() : chart.BottomAxis(), c.Vertical ? 50 : 25);
        TAnnotationTool* note = line->GetAnnotation();
        note->SetText("25.0");
        // Automatic sizing is switched off before the size is set, so the 80 by 16 box, and with
        // it the expected pixels, does not depend on how a font measures the text.
        note->SetAutoSize(false);
        note->SetWidth(80);
        note->SetHeight(16);
        note->SetTextAlignment(c.Alignment);
        Draw();
        // The gap is the annotation's extent along the line. On the vertical line the box is
        // centred on y 240, giving 232 .. 248, and the alignment moves it sideways: starting at x
        // 300, ending there (220) or centred on it (260). On the horizontal line the alignment
        // picks the end: 4 pixels in from the left gives 54 .. 134, 4 in from the right gives 466
        // .. 546, and the centre gives 260 .. 340.
        EXPECT_EQ(Drawn(kLineCalls), c.Lines);
        EXPECT_EQ(note->Left(), c.Annotation.X);
        EXPECT_EQ(note->Top(), c.Annotation.Y);
        EXPECT_EQ(BoundsText(note->GetBounds()),
                  BoundsText({c.Annotation.X, c.Annotation.Y, c.Annotation.X + 80, c.Annotation.Y + 16}));
    }
}

TEST_F(ColorLineTest, TheAnnotationShowsTheAxisLabelOfTheValue)
{
    TColorLineTool* line = AddLine(chart.BottomAxis(), 12.5);
    // A text set by hand survives a paint as long as the annotation is not told to show the value;
    // once it is, the next paint replaces the text with the axis label.
    line->GetAnnotation()->SetText("kept");
    Draw();
    EXPECT_EQ(line->GetAnnotation()->Text(), "kept");
    line->SetAnnotationValue(true);
    Draw();
    EXPECT_EQ(line->GetAnnotation()->Text(), chart.BottomAxis()->FormatLabelValue(12.5));
    // An annotation shown makes drags repaint; none leaves them to the line.
    EXPECT_TRUE(line->DrawsByRepaint());
    line->SetAnnotation(nullptr);
    // PeekAnnotation is asked because it can answer null; GetAnnotation is the call that the tests
    // use to obtain an annotation on a fresh line.
    EXPECT_EQ(line->PeekAnnotation(), nullptr);
    EXPECT_FALSE(line->DrawsByRepaint());
}

TEST_F(ColorLineTest, TheValueAnnotationShowsAtOnceAndStaysInsideTheChartAtTheRangeEnds)
{
    TColorLineTool* across = AddLine(chart.LeftAxis(), 50);
    TColorLineTool* upright = AddLine(chart.BottomAxis(), 25);
    for (TColorLineTool* line : {across, upright}) line->SetAnnotationValue(true);
    // One paint with no value change in between has to be enough to give both annotations their
    // text.
    Draw();
    for (TColorLineTool* line : {across, upright}) {
        ASSERT_NE(line->PeekAnnotation(), nullptr);
        EXPECT_EQ(line->PeekAnnotation()->Text(), line->Axis()->FormatLabelValue(line->Value()));
    }
    // A value beyond the range (as after a zoom) keeps the line at the range's end; its label
    // stays within the chart rectangle 50,40 .. 550,440, off the axes around it.
    const struct {
        double Across, Upright;
    } cases[] = {{-30, -10}, {250, 90}, {0, 0}, {100, 50}};
    // The first two pairs lie beyond the ranges, the last two exactly on their ends. At left axis
    // value 100 the line stands at y 40, so a label centred on it would reach above the chart
    // rectangle unless it is moved inside.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Across) + " / " + std::to_string(c.Upright));
        across->SetValue(c.Across);
        upright->SetValue(c.Upright);
        Draw();
        for (TColorLineTool* line : {across, upright}) {
            // The bounds are read after the paint, as the label is placed while the line is drawn.
            const TRect b = line->PeekAnnotation()->GetBounds();
            EXPECT_GE(b.Top, 40);
            EXPECT_LE(b.Bottom, 440);
            EXPECT_GE(b.Left, 50);
            EXPECT_LE(b.Right, 550);
        }
    }
}

// ---------------------------------------------------------------- colour band

TEST_F(ColorLineTest, TheBandRectangleLiesBetweenItsValuesCutToTheAxis)
{
    // At 10 pixels a unit from x 100, values 5 and 45 give 150 and 550, in either order. Parts
    // beyond the axis are cut, and a band wholly outside gives the empty rectangle 0,0,0,0. The
    // visible pen works in opposite directions: it adds a pixel on the right for a band on the
    // bottom axis, but takes one off the right and the bottom for a band on the left axis.
    struct TCase {
        const char* Name;
        int Axis;  // 0 none, 1 bottom, 2 left, 3 inverted bottom
        double Start, End;
        bool PenVisible;
        TRect Expected;
    };
    // The bottom axis 0 .. 50 over pixels 100 .. 600, the left axis 0 .. 100 over 440 .. 40.
    const TCase cases[] = {
        {"no axis", 0, 5, 45, false, {0, 0, 0, 0}},
        {"inside", 1, 5, 45, false, {150, 40, 550, 440}},
        {"with its pen", 1, 5, 45, true, {150, 40, 551, 440}},
        {"swapped", 1, 45, 5, false, {150, 40, 550, 440}},
        {"cut at the start", 1, -10, 20, false, {100, 40, 300, 440}},
        {"cut at the end", 1, 30, 70, false, {400, 40, 600, 440}},
        {"beyond the end", 1, 60, 80, false, {0, 0, 0, 0}},
        {"before the start", 1, -20, -5, false, {0, 0, 0, 0}},
        {"inverted axis", 3, 5, 45, false, {150, 40, 550, 440}},
        {"vertical axis", 2, 25, 75, false, {101, 140, 601, 342}},
        {"vertical axis with its pen", 2, 25, 75, true, {101, 140, 600, 341}},
    };
    Place({100, 40, 600, 440});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        chart.Tools()->Clear();
        // All cases share one chart, so the inversion is set both ways each time. The paint that
        // follows lays the axis out again before the band asks it for pixels.
        chart.BottomAxis()->SetInverted(c.Axis == 3);
        Draw();
        TChartAxis* axis = c.Axis == 0 ? nullptr : c.Axis == 2 ? chart.LeftAxis() : chart.BottomAxis();
        TColorBandTool* band = AddBand(axis, c.Start, c.End);
        // Without an axis nothing ties the band to the chart, so the parent is set by hand; the
        // rectangle is then empty for lack of an axis, not for lack of a chart.
        if (!axis) band->SetParentChart(&chart);
        band->Pen().SetVisible(c.PenVisible);
        const TRect r = band->BandRect();
        EXPECT_EQ(BoundsText(r), BoundsText(c.Expected));
        // What lies outside is neither drawn nor clickable.
        const bool shown = r.Right > r.Left;
        // For a visible band this is its middle. For the empty rectangle it is the point 0,0,
        // which must not count as a hit.
        EXPECT_EQ(band->BandAt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), shown);
        Canvas().Clear();
        band->DrawColorBand();
        EXPECT_EQ(Drawn({"Rectangle"}).size(), shown ? 1u : 0u);
    }
}

TEST_F(ColorLineTest, TheBandDrawsAtTheStageItsSettingsName)
{
    struct TCase {
        bool DrawBehind, DrawBehindAxes;
        TChartEventCode Stage;
    };
    // DrawBehindAxes decides first: with it set, the band draws before the axes whatever
    // DrawBehind says. Otherwise DrawBehind chooses between the stage before the series and the
    // one after everything.
    const TCase cases[] = {
        {true, false, TChartEventCode::BeforeDrawSeries},
        {false, false, TChartEventCode::AfterDraw},
        {true, true, TChartEventCode::BeforeDrawAxes},
        {false, true, TChartEventCode::BeforeDrawAxes},
    };
    TColorBandTool* band = AddBand(chart.BottomAxis(), 10, 20);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "behind " << c.DrawBehind << " behind axes " << c.DrawBehindAxes);
        band->SetDrawBehind(c.DrawBehind);
        band->SetDrawBehindAxes(c.DrawBehindAxes);
        EXPECT_EQ(band->DrawStage(), c.Stage);
        // Sending the codes 0 to 5 one at a time, each on a cleared canvas, also catches a band
        // that draws at a second stage besides its own.
        for (int code = 0; code <= 5; ++code) {
            Canvas().Clear();
            band->HandleChartEvent(static_cast<TChartEventCode>(code));
            EXPECT_EQ(Drawn({"Rectangle"}).size(), code == static_cast<int>(c.Stage) ? 1u : 0u) << "code " << code;
        }
    }
}

TEST_F(ColorLineTest, TheGradientSpansTheWholeBandWhereTheAxisCutsItOff)
{
    Place({100, 40, 600, 440});
    // Value -10 lies 100 pixels left of the axis start at x 100, so the uncut band begins at x 0
    // and ends at 300, or 301 with the pen.
    TColorBandTool* band = AddBand(chart.BottomAxis(), -10, 20);
    band->Gradient()->SetVisible(true);
    band->Gradient()->SetStartColor(clYellow);
    band->Gradient()->SetEndColor(clBlue);
    band->Gradient()->SetDirection(gdLeftRight);
    Canvas().Clear();
    // The fill covers the uncut band and the clip hides what lies left of the axis. The colour at
    // x 100 is therefore about a third of the way from yellow to blue; filling just the visible
    // part would start it at yellow and shift the colours with every zoom. The clip has to be
    // lifted again before the frame is drawn.
    band->DrawColorBand();
    // The recording canvas fills a gradient rectangle through FillRect with the gradient brush.
    const std::vector<std::string> drawn = Drawn({"ClipToRect", "GradientFill", "FillRect", "Unclip", "Rectangle"});
    ASSERT_EQ(drawn.size(), 4u) << testing::PrintToString(Canvas().Texts());
    // The band's pen takes the last pixel of both.
    EXPECT_EQ(drawn[0], "ClipToRect(100,40,301,440)");
    EXPECT_EQ(drawn[1], "FillRect(0,40,301,440)");
    EXPECT_EQ(drawn[2], "Unclip()");
    EXPECT_EQ(drawn[3], "Rectangle(100,40,301,440)");
    // The frame over it leaves the gradient showing.
    EXPECT_EQ(Canvas().Calls.back().BrushStyle, bsClear);
}

TEST_F(ColorLineTest, TheBandBlendsAndStretchesItsPicture)
{
    TColorBandTool* band = AddBand(chart.BottomAxis(), 10, 20);
    band->SetTransparency(50);
    Canvas().Clear();
    band->DrawColorBand();
    ASSERT_EQ(Canvas().Calls.size(), 1u);
    // The band's pen takes the last pixel too.
    EXPECT_EQ(Canvas().Calls[0].Text(), "Rectangle(150,40,251,440)");
    EXPECT_EQ(Canvas().Calls[0].Transparency, 50);
    // Values above the range are cut to 100 rather than refused.
    band->SetTransparency(250);
    EXPECT_EQ(band->Transparency(), 100);
    // Back to opaque, so the picture below is drawn without the blending set earlier.
    band->SetTransparency(0);
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    band->GetPicture()->SetGraphic(&picture);
    Canvas().Clear();
    band->DrawColorBand();
    // The whole call list is compared: with a picture there is one StretchDraw over the band's
    // rectangle and no Rectangle call. The last two numbers, 8 and 4, are the picture's own size.
    EXPECT_EQ(Canvas().Texts(), std::vector<std::string>{"StretchDraw(150,40,251,440,8,4)"});
}

TEST_F(ColorLineTest, BandChangesAreToldOnlyWhenAValueChanges)
{
    TColorBandTool* band = AddBand(chart.BottomAxis(), 10, 20);
    TColorLineChangeLog log;
    // Attached after AddBand, so the changes made while building the band are not counted.
    band->OnBandChange = {&log, &TColorLineChangeLog::OnChange};
    band->SetStartValue(10);
    band->SetEndValue(20);
    EXPECT_EQ(log.Changes, 0);
    band->SetStartValue(12);
    band->SetEndValue(22);
    // Setting 22 a second time changes nothing and raises no event, which keeps the count at 2,
    // one for each real change.
    band->SetEndValue(22);
    EXPECT_EQ(log.Changes, 2);
    // The edge lines follow.
    EXPECT_DOUBLE_EQ(band->StartLine().Value(), 12);
    EXPECT_DOUBLE_EQ(band->EndLine().Value(), 22);
}

TEST_F(ColorLineTest, ResizingActivatesAnEdgeAndStopsOnlyItsDragging)
{
    TColorBandTool* band = AddBand(chart.BottomAxis(), 10, 20);
    EXPECT_FALSE(band->StartLine().Active());
    EXPECT_FALSE(band->ResizeStart());
    // Switching resizing on also makes the edge line active. Switching it off again takes back the
    // resizing but not the activity, so the two states have to be checked separately.
    band->SetResizeStart(true);
    EXPECT_TRUE(band->StartLine().Active());
    EXPECT_TRUE(band->ResizeStart());
    band->SetResizeStart(false);
    EXPECT_FALSE(band->ResizeStart());
    // Still drawn, no longer draggable.
    EXPECT_TRUE(band->StartLine().Active());
    Canvas().Clear();
    band->DrawColorBand();
    // Just the start edge appears, at x 150 for value 10. The end edge would stand at x 250, but
    // it was not activated.
    EXPECT_EQ(Drawn(kLineCalls), std::vector<std::string>{"VertLine3D(150,40,440,0)"});
    // The edges draw into the band's chart on its axis without joining the chart's tools.
    EXPECT_EQ(band->StartLine().DrawChart(), &chart);
    EXPECT_EQ(band->StartLine().Axis(), chart.BottomAxis());
    EXPECT_EQ(band->StartLine().ParentChart(), nullptr);
    EXPECT_EQ(chart.Tools()->Count(), 1);
}

// ---------------------------------------------------------------- image tool

class ImageToolTest : public ColorLineTest {
protected:
    // An image tool has no axis set here, so it joins the chart through SetParentChart. The
    // picture's size, 10 by 6, returns as the last two numbers of each expected StretchDraw.
    TChartImageTool* AddImage()
    {
        auto* tool = new TChartImageTool(&chart);
        tool->SetParentChart(&chart);
        QImage picture(10, 6, QImage::Format_RGB32);
        picture.fill(Qt::cyan);
        tool->Picture()->SetGraphic(&picture);
        return tool;
    }
    // The points span 0 .. 10 by 0 .. 5, which the picture's rectangle is computed from when the
    // series is assigned. Circles are chosen so that the points appear in the log as Ellipse
    // calls, which the drawing order test searches for.
    TPointSeries* AddPoints()
    {
        auto* points = new TPointSeries(&chart);
        points->SetParentChart(&chart);
        points->AddPointXY(0, 0);
        points->AddPointXY(10, 5);
        points->Pointer().SetStyle(psCircle);
        return points;
    }
};

TEST_F(ImageToolTest, AnEmptyPictureDrawsNothingNotEvenTheFrame)
{
    auto* tool = new TChartImageTool(&chart);
    tool->SetParentChart(&chart);
    // The pen is made visible so that a frame drawn without a picture would be recorded; with a
    // hidden pen the empty log would prove little.
    tool->Pen().SetVisible(true);
    Canvas().Clear();
    tool->HandleChartEvent(TChartEventCode::BeforeDrawSeries);
    EXPECT_TRUE(Canvas().Calls.empty());
}

TEST_F(ImageToolTest, ThePictureSpansTheSeriesAndFollowsAZoom)
{
    TChartImageTool* tool = AddImage();
    tool->SetSeries(AddPoints());
    chart.SetClipPoints(false);
    // x: 10 pixels a unit from 50; y: 4 pixels a unit up from 440.
    Draw();
    EXPECT_EQ(Drawn({"StretchDraw"}), std::vector<std::string>{"StretchDraw(50,420,150,440,10,6)"});
    // The new ranges give 25 pixels a unit across and 40 up, so the same points now span 50 .. 300
    // and 440 - 5 * 40 = 240 .. 440.
    chart.BottomAxis()->SetRange(0, 20);
    chart.LeftAxis()->SetRange(0, 10);
    Draw();
    EXPECT_EQ(Drawn({"StretchDraw"}), std::vector<std::string>{"StretchDraw(50,240,300,440,10,6)"});
}

TEST_F(ImageToolTest, WithoutASeriesThePictureFillsTheAxesOrTheChartRectangle)
{
    TChartImageTool* tool = AddImage();
    chart.SetClipPoints(false);
    Draw();
    EXPECT_EQ(BoundsText(tool->ImageRect()), "50,40,550,440");
    EXPECT_EQ(Drawn({"StretchDraw"}), std::vector<std::string>{"StretchDraw(50,40,550,440,10,6)"});
    // With an active series the axes' range counts: a part of the axis length here.
    AddPoints();
    // The bottom axis now begins a fifth of the way along and the left axis covers half its
    // height, so the area of the axes is smaller than the chart rectangle. The series is not
    // assigned to the tool; its presence alone changes the result.
    chart.BottomAxis()->SetStartPosition(20);
    chart.LeftAxis()->SetEndPosition(50);
    Draw();
    const TChartAxis& bottom = *chart.BottomAxis();
    const TChartAxis& left = *chart.LeftAxis();
    EXPECT_EQ(BoundsText(tool->ImageRect()),
              BoundsText({bottom.PixelStart, left.PixelStart, bottom.PixelEnd, left.PixelEnd}));
    // Makes sure the two rectangles really differ here; otherwise the expectation above would also
    // pass for a tool that still used the chart rectangle.
    EXPECT_NE(BoundsText(tool->ImageRect()), BoundsText(chart.ChartRect));
}

TEST_F(ImageToolTest, ThePictureIsDrawnBeforeTheSeriesAndClippedWithThem)
{
    TChartImageTool* tool = AddImage();
    tool->Pen().SetVisible(true);
    AddPoints();
    struct TCase {
        bool ClipPoints;
        std::vector<std::string> Around;
    };
    // Around lists the neighbouring calls that belong to the picture: its frame directly after it
    // and, with clipping on, the clip before and the release behind.
    const TCase cases[] = {
        {true, {"ClipCube(50,40,550,440,0,0)", "StretchDraw(50,40,550,440,10,6)", "Rectangle(50,40,550,440)", "Unclip()"}},
        {false, {"StretchDraw(50,40,550,440,10,6)", "Rectangle(50,40,550,440)"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ClipPoints);
        chart.SetClipPoints(c.ClipPoints);
        Draw();
        const std::vector<std::string> calls = Canvas().Texts();
        const auto picture = std::find(calls.begin(), calls.end(), "StretchDraw(50,40,550,440,10,6)");
        ASSERT_NE(picture, calls.end());
        const auto firstPoint = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.starts_with("Ellipse(");
        });
        // Without this check a chart that drew no points would pass, since the end position lies
        // behind the picture's as well.
        ASSERT_NE(firstPoint, calls.end());
        EXPECT_LT(picture - calls.begin(), firstPoint - calls.begin());
        // With clipping on the window starts one call earlier, at ClipCube, and takes four calls;
        // without it the window starts at the picture and takes two.
        const auto from = picture - (c.ClipPoints ? 1 : 0);
        EXPECT_EQ(std::vector<std::string>(from, from + static_cast<std::ptrdiff_t>(c.Around.size())), c.Around);
    }
}

// ---------------------------------------------------------------- chart files

std::unique_ptr<TGraphic> Picture(const char* kind, int width, int height)
{
    // The class found is used unchecked, so kind has to be a registered graphic class name.
    auto graphic = FindGraphicClass(kind)->Create();
    QImage image(width, height, QImage::Format_RGB32);
    // The colours vary with the position, so pixels lost or moved on the way through a file change
    // the bytes. qRgb keeps the low byte of each part: in a picture 16 wide, x 13 gives 260,
    // stored as 4.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 20, y * 30, 120));
    graphic->SetImage(image);
    return graphic;
}

// Records by name what was raised, so the comparison shows both that the handler ran and that it
// ran once.
struct THandlerLog {
    std::vector<std::string> Heard;
    void OnResized(TObject*) { Heard.push_back("resized"); }
};

// A line with an annotation, a band with its edges (one resizable, one with its own pen), a
// picture and a gradient, and two picture tools with a PNG and a JPEG picture.
void AddValueTools(TChart& chart)
{
    auto* line = new TColorLineTool(&chart);
    line->SetName("Limit1");
    line->SetAxis(chart.LeftAxis());
    // The value is set before the style, because SetValue turns the style into clCustom and the
    // other order would lose clMaximum. The file then has to carry both the 62.5 and the style.
    line->SetValue(62.5);
    line->SetStyle(clMaximum);
    line->SetDrawBehind(true);
    line->Pen().SetColor(clRed);
    line->SetAnnotationValue(true);
    line->GetAnnotation()->SetText("Limit");
    line->GetAnnotation()->SetTextAlignment(taRightJustify);
    auto* band = new TColorBandTool(&chart);
    band->SetName("Season1");
    band->SetAxis(chart.BottomAxis());
    band->SetStartValue(12);
    band->SetEndValue(31);
    band->SetColor(clYellow);
    band->SetTransparency(40);
    band->SetResizeStart(true);
    // Switched on and off again on purpose: the end edge stays active without being resizable, a
    // state the file has to keep apart from an edge that was not activated.
    band->SetResizeEnd(true);
    band->SetResizeEnd(false);
    band->EndLine().Pen().SetColor(clBlue);
    band->EndLine().Pen().SetWidth(3);
    band->Gradient()->SetVisible(true);
    band->Gradient()->SetEndColor(clGreen);
    band->GetPicture()->SetGraphic(Picture("TPngImage", 4, 3));
    for (const char* kind : {"TPngImage", "TJPEGImage"}) {
        auto* image = new TChartImageTool(&chart);
        // The second letter of the class name tells the kinds apart: 'P' in TPngImage gives
        // BackPng, 'J' in TJPEGImage gives BackJpeg.
        image->SetName(std::string("Back") + (kind[1] == 'P' ? "Png" : "Jpeg"));
        image->SetParentChart(&chart);
        image->Picture()->SetGraphic(Picture(kind, 16, 8));
    }
}

using toolstest::Saved;

TEST_F(ColorLineTest, ChartFilesKeepTheValueToolsByteForByte)
{
    AddValueTools(chart);
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        const std::string first = Saved(chart, text);
        TChart loaded;
        // The loaded chart gets the fixture chart's name before the two are compared byte for
        // byte.
        loaded.SetName("Chart1");
        TMemoryStream stream(first);
        LoadChartFromStream(loaded, stream);
        // Fatal, because the tools are fetched by index below: the line at 0, the band at 1 and
        // the pictures at 2 and 3, in the order AddValueTools created them.
        ASSERT_EQ(loaded.Tools()->Count(), 4);
        EXPECT_EQ(Saved(loaded, text), first);

        auto* line = dynamic_cast<TColorLineTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(line, nullptr);
        // Reading the value after the style leaves the style alone.
        EXPECT_EQ(line->Style(), clMaximum);
        EXPECT_DOUBLE_EQ(line->Value(), 62.5);
        ASSERT_NE(line->PeekAnnotation(), nullptr);
        EXPECT_EQ(line->PeekAnnotation()->TextAlignment(), taRightJustify);
        EXPECT_EQ(line->PeekAnnotation()->ParentChart(), &loaded);
        // The annotation knows its chart but belongs to the line; as a member of the chart's list
        // it would be counted and saved as a tool of its own.
        EXPECT_EQ(loaded.Tools()->IndexOf(line->PeekAnnotation()), -1);

        auto* band = dynamic_cast<TColorBandTool*>(loaded.Tools()->GetTool(1));
        ASSERT_NE(band, nullptr);
        // The start edge comes back resizable, the end edge active but not resizable, matching the
        // on and off switching when the chart was built.
        EXPECT_TRUE(band->ResizeStart());
        EXPECT_FALSE(band->ResizeEnd());
        EXPECT_TRUE(band->EndLine().Active());
        EXPECT_EQ(band->EndLine().Pen().Color(), clBlue);
        EXPECT_EQ(band->EndLine().Pen().Width(), 3);
        EXPECT_TRUE(band->Gradient()->Visible());
        ASSERT_NE(band->PeekPicture(), nullptr);
        EXPECT_TRUE(band->PeekPicture()->HasGraphic());
        // The edges read get the band's chart, axis, values and handlers.
        for (TColorLineTool* edge : {&band->StartLine(), &band->EndLine()}) {
            EXPECT_EQ(edge->DrawChart(), &loaded);
            EXPECT_EQ(edge->Axis(), loaded.BottomAxis());
            EXPECT_EQ(edge->ParentChart(), nullptr);
            EXPECT_EQ(edge->Owner(), nullptr);
        }
        EXPECT_DOUBLE_EQ(band->StartLine().Value(), 12);
        EXPECT_DOUBLE_EQ(band->EndLine().Value(), 31);
        THandlerLog log;
        band->OnResized = {&log, &THandlerLog::OnResized};
        // Ending a drag on the edge has to reach the band's own event, which works only if the
        // edge that was read has been connected to the band again.
        band->EndLine().EndDrag();
        EXPECT_EQ(log.Heard, std::vector<std::string>{"resized"});

        for (int i : {2, 3}) {
            auto* image = dynamic_cast<TChartImageTool*>(loaded.Tools()->GetTool(i));
            ASSERT_NE(image, nullptr);
            ASSERT_TRUE(image->Picture()->HasGraphic());
            EXPECT_EQ(image->Picture()->GetGraphic()->ClassName(), i == 2 ? "TPngImage" : "TJPEGImage");
        }
    }
}

// A file whose tools hold children they never write: the edges are the band's first two line
// children, the rest find no place and nothing is lost track of.
TEST_F(ColorLineTest, ChildrenOutOfPlaceAreReadWithoutHarm)
{
    TChart loaded;
    std::string text = qbtest::ReadFileBytes(std::string(QB_TEST_DATA) + "/fuzz/fuzz_DuvTools/valuetools_odd_children.txt");
    // A missing or empty file stops the test here instead of failing later as a wrong tool count.
    ASSERT_FALSE(text.empty());
    TMemoryStream stream(text);
    LoadChartFromStream(loaded, stream);
    ASSERT_EQ(loaded.Tools()->Count(), 3);
    auto* band = dynamic_cast<TColorBandTool*>(loaded.Tools()->GetTool(0));
    ASSERT_NE(band, nullptr);
    EXPECT_DOUBLE_EQ(band->StartLine().Value(), 1);
    // The two edges differ in value, dragging and annotation, so reading them in the wrong order,
    // or giving one the other's note, would show.
    EXPECT_EQ(band->StartLine().PeekAnnotation(), nullptr);
    EXPECT_DOUBLE_EQ(band->EndLine().Value(), 3);
    EXPECT_FALSE(band->EndLine().AllowDrag());
    ASSERT_NE(band->EndLine().PeekAnnotation(), nullptr);
    EXPECT_EQ(band->EndLine().PeekAnnotation()->Text(), "edge note");
    auto* line = dynamic_cast<TColorLineTool*>(loaded.Tools()->GetTool(1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Style(), clCenter);
    EXPECT_EQ(line->PeekAnnotation(), nullptr);
    // Drawing and saving such a chart works like any other.
    loaded.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    loaded.DrawToCanvas(nullptr, loaded.GetPanelRect());
    // The comparison is between two saved generations, not with the file read, which holds
    // children that are not written again. Once the chart has been saved, loading and saving must
    // change nothing more.
    const std::string saved = Saved(loaded);
    TChart again;
    TMemoryStream copy(saved);
    LoadChartFromStream(again, copy);
    EXPECT_EQ(Saved(again), saved);
}

TEST_F(ColorLineTest, TheFuzzSeedsAreTheChartsOfTheseTests)
{
    // The same chart as in the round trip test, so a change to AddValueTools also changes what the
    // seed files have to hold.
    AddValueTools(chart);
    toolstest::ExpectSeedsHoldChart(chart, "valuetools");
}

}  // namespace
