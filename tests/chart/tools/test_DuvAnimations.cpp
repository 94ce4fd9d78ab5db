/*
 * These tests drive the chart animations frame by frame and check what reaches the canvas, the
 * series values and the saved chart. Most call an animation directly: Prepare records the state
 * and sets the start, ApplyFraction sets a frame between 0 and 1, and EndAnimation or Finish puts
 * the chart back. Others attach animations to a player and step it with NextFrame on a clock set
 * by hand, so no time passes. The fixtures differ in where the chart draws: a recording canvas for
 * calls, a real canvas for pictures, or a window for mouse input and repaints. One test runs on
 * the real clock to judge timing.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/Series.h"
#include "chart/series-ext/DuvSurfaTower.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/support_AnimateTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/support_ToolsWindow.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// ---------------------------------------------------------------- the transform of a part

struct TransformCase {
    // One frame of a transform: the settings and the fraction go in, and the five floats at the
    // end are the offset, scale and rotation expected out.
    const char* Name;
    float Fraction;
    TTransformTranslate Translate;
    TTransformScale Scale;
    TTransformZoom Zoom;
    int RotateMin, RotateMax;
    float TranslateX, TranslateY, ScaleX, ScaleY, Rotation;
};

TEST(TransformAnimation, ComputeTransformOfTheRectangle)
{
    // Width and height differ, so a mix-up of the two shows. Offsets are the missing share of the
    // size: half way from the top right is 200 × 0.5 = 100 across and -100 × 0.5 = -50 up. The
    // pivot is the centre, 100 and 50. Zooming out runs from the default 300 percent, scale 3,
    // down to 1.
    const TRect r{0, 0, 200, 100};
    const TransformCase cases[] = {
        {"from the left at the start", 0, ttFromLeft, tsNone, tzNone, 0, 0, -200, 0, 1, 1, 0},
        {"from the left at the end", 1, ttFromLeft, tsNone, tzNone, 0, 0, 0, 0, 1, 1, 0},
        {"from top right half way", 0.5f, ttFromTopRight, tsNone, tzNone, 0, 0, 100, -50, 1, 1, 0},
        {"from bottom left half way", 0.5f, ttFromBottomLeft, tsNone, tzNone, 0, 0, -100, 50, 1, 1, 0},
        {"zoom in half way", 0.5f, ttNone, tsNone, tzIn, 0, 0, 0, 0, 0.5f, 0.5f, 0},
        {"zoom out from 300 at the start", 0, ttNone, tsNone, tzOut, 0, 0, 0, 0, 3, 3, 0},
        {"zoom out ends at 100", 1, ttNone, tsNone, tzOut, 0, 0, 0, 0, 1, 1, 0},
        {"zoom replaces the scale", 0.25f, ttNone, tsHorizontal, tzIn, 0, 0, 0, 0, 0.25f, 0.25f, 0},
        {"horizontal scale alone", 0.25f, ttNone, tsHorizontal, tzNone, 0, 0, 0, 0, 0.25f, 1, 0},
        {"vertical scale alone", 0.25f, ttNone, tsVertical, tzNone, 0, 0, 0, 0, 1, 0.25f, 0},
        {"half a full turn", 0.5f, ttNone, tsNone, tzNone, 0, 360, 0, 0, 1, 1, 180},
        {"from the smaller angle at the start", 0, ttNone, tsNone, tzNone, 90, 0, 0, 0, 1, 1, 0},
        {"to the larger angle at the end", 1, ttNone, tsNone, tzNone, 90, 0, 0, 0, 1, 1, 90},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTransformAnimation animation(nullptr);
        animation.SetTranslateStyle(c.Translate);
        animation.SetScale(c.Scale);
        animation.SetZoomStyle(c.Zoom);
        animation.RotateMin = c.RotateMin;
        animation.RotateMax = c.RotateMax;
        TDuvTransform t;
        // The transform object is reused from frame to frame. Values left in it must be
        // overwritten even when the animation neither moves nor turns anything.
        t.TranslateX = 7;  // left from an earlier frame
        t.Rotation = 33;
        animation.ComputeTransform(t, r, c.Fraction);
        EXPECT_TRUE(t.Enabled);
        EXPECT_TRUE(t.Clip);
        EXPECT_EQ(t.ClipRect, r);
        EXPECT_FLOAT_EQ(t.PivotX, 100);
        EXPECT_FLOAT_EQ(t.PivotY, 50);
        EXPECT_FLOAT_EQ(t.TranslateX, c.TranslateX);
        EXPECT_FLOAT_EQ(t.TranslateY, c.TranslateY);
        EXPECT_FLOAT_EQ(t.ScaleX, c.ScaleX);
        EXPECT_FLOAT_EQ(t.ScaleY, c.ScaleY);
        EXPECT_FLOAT_EQ(t.Rotation, c.Rotation);
        // The animation remembers the address of the transform it filled, not a copy of it.
        EXPECT_EQ(animation.LastTransform(), &t);
    }
}

// A flat chart with a title, a foot, an axis title, a legend and a bar series with marks, drawn
// on the recording canvas.
class ChartAnimationTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.SetName("Chart1");
        chart.SetBounds(0, 0, 400, 300);
        // The canvas is replaced before anything is drawn. Canvas() casts without a check and
        // relies on this.
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        chart.SetView3D(false);
        // The title, foot and axis title get text, and the bars get visible marks further down, so
        // that each part is drawn and hands its transform to the canvas.
        chart.Title()->SetText("Sales");
        chart.Foot()->SetText("Foot");
        chart.LeftAxis()->GetTitle()->SetCaption("Units");
        bars = new TBarSeries(&chart);
        bars->SetName("Bars1");
        bars->SetParentChart(&chart);
        // The smallest value is 2 and the largest 6. Several tests use these five numbers
        // directly, so a change here changes what they expect.
        for (double v : {3.0, 5.0, 2.0, 6.0, 4.0}) bars->AddPointY(v);
        bars->Marks().SetVisible(true);
        Draw();
    }
    TRecordingCanvas& Canvas() { return static_cast<TRecordingCanvas&>(chart.Canvas()); }
    void Draw()
    {
        // The recording grows with each drawing. Clearing it first leaves one drawing in the lists
        // that the tests search.
        Canvas().Clear();
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
    }
    // The settings the canvas was handed for that transform object in the last drawing.
    const TPushedTransform* Pushed(const TDuvTransform* object)
    {
        // Matches by the address of the transform object and returns null if that object was not
        // handed over. The result points into the canvas's list, so use it before the next clear
        // or drawing.
        for (const TPushedTransform& pushed : Canvas().Transforms)
            if (pushed.Object == object) return &pushed;
        return nullptr;
    }
    std::string Saved() { return toolstest::Saved(chart); }

    toolstest::TModulesStarted started_;
    qbtest::ScopedConfigDir config_;
    TChart chart;
    TBarSeries* bars = nullptr;
};

TEST_F(ChartAnimationTest, EachTargetReceivesItsOwnTransform)
{
    struct TargetCase {
        const char* Name;
        TChartClickedPartStyle Target;
        // A function rather than a pointer, so that the part is asked for its transform after the
        // frame has been applied and not while the table is built.
        std::function<const TDuvTransform*()> Transform;
    };
    const TargetCase cases[] = {
        {"legend", cpLegend, [&] { return chart.Legend()->Transform(); }},
        {"title", cpTitle, [&] { return chart.Title()->Transform(); }},
        {"foot", cpFoot, [&] { return chart.Foot()->Transform(); }},
        {"axis", cpAxis, [&] { return chart.LeftAxis()->PeekTransform(); }},
        {"axis title", cpAxisTitle, [&] { return chart.LeftAxis()->PeekTitle()->Transform(); }},
        {"series", cpSeries, [&] { return bars->DrawTransform.get(); }},
        {"series marks", cpSeriesMarks, [&] { return bars->Marks().Transform(); }},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTransformAnimation animation(nullptr);
        animation.SetChart(&chart);
        animation.Target = c.Target;
        // Set for every target; the parts that are not axes must not be affected by it.
        animation.SetAxis(chart.LeftAxis());
        animation.SetTranslateStyle(ttFromRight);
        Canvas().Clear();
        // The frame draws the whole chart at once.
        animation.ApplyFraction(0.5f);
        const TDuvTransform* own = c.Transform();
        ASSERT_NE(own, nullptr);
        const TPushedTransform* pushed = Pushed(own);
        ASSERT_NE(pushed, nullptr);
        EXPECT_TRUE(pushed->Value.Enabled);
        EXPECT_GT(pushed->Value.TranslateX, 0);
        // No other part moved.
        for (const TPushedTransform& other : Canvas().Transforms)
            if (other.Object != own) {
                // Parts hand over their transform even when nothing animates them, so the test
                // looks at Enabled and not at whether an entry is there.
                EXPECT_FALSE(other.Value.Enabled) << other.Name;
            }
        animation.EndAnimation();
        Draw();
        // After the end the transform object still exists and is still handed over, but switched
        // off.
        EXPECT_FALSE(Pushed(own)->Value.Enabled);
    }
}

TEST_F(ChartAnimationTest, MarksClipIsSavedOnceAndRestored)
{
    // Off beforehand, so that the clip the animation switches on differs from the setting it has
    // to bring back.
    bars->Marks().SetClip(false);
    TTransformAnimation animation(nullptr);
    animation.SetChart(&chart);
    animation.Target = cpSeriesMarks;
    animation.ApplyFraction(0.2f);
    EXPECT_TRUE(bars->Marks().Clip());
    // The second frame finds the clip already on. If the setting were saved again here, the end
    // would restore true instead of the false from before.
    animation.ApplyFraction(0.6f);
    animation.EndAnimation();
    EXPECT_FALSE(bars->Marks().Clip());
}

TEST_F(ChartAnimationTest, FadeValues)
{
    struct FadeCase {
        const char* Name;
        TTransformFade Fade;
        int Before;
        std::vector<std::pair<float, int>> Frames;
    };
    // A fade in runs from 100 down but stops at the part's own transparency: with 30 before,
    // fraction 0.9 would give 10 and is held at 30. A fade out starts at the part's own value and
    // ends at 100.
    const FadeCase cases[] = {
        {"out from clear", tfOut, 0, {{0.5f, 50}}},
        {"in, never below the part's own", tfIn, 30, {{0, 100}, {0.5f, 50}, {0.9f, 30}, {1, 30}}},
        {"out ends fully transparent", tfOut, 30, {{0, 30}, {1, 100}}},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set anew for each case, because the part's own transparency is the limit the fade works
        // against.
        bars->SetTransparency(c.Before);
        TTransformAnimation animation(nullptr);
        animation.SetSeries(bars);
        animation.SetFade(c.Fade);
        for (const auto& [fraction, transparency] : c.Frames) {
            animation.ApplyFraction(fraction);
            EXPECT_EQ(bars->Transparency(), transparency) << fraction;
        }
        animation.EndAnimation();
    }
}

// ---------------------------------------------------------------- series values

TEST_F(ChartAnimationTest, SeriesValuesDrawEveryAndInverted)
{
    bars->ClearPoints();
    for (int i = 1; i <= 10; ++i) bars->AddPointY(i * 10);
    const auto values = [&] {
        std::vector<double> v;
        for (int i = 0; i < bars->PointCount(); ++i) v.push_back(bars->YValues()->GetValueAt(i));
        return v;
    };
    {
        TSeriesAnimation animation(nullptr);
        animation.SetSeries(bars);
        // Ten points with DrawEvery 3 make three groups, and the last takes the remainder, points
        // 6 to 9. At 0.5 the progress is 1.5 groups: 10, 20, 30 are whole, 40, 50, 60 stand at
        // half, which is 20, 25, 30, and the rest keep the minimum, 10, that Prepare gave them.
        animation.DrawEvery = 3;
        animation.Prepare();
        // Every value starts at the series' minimum.
        EXPECT_EQ(values(), std::vector<double>(10, 10));
        animation.ApplyFraction(0.5f);
        // Groups 3, one reached: 0-2 whole, 3-5 half, 6-9 as the frame before.
        EXPECT_EQ(values(), (std::vector<double>{10, 20, 30, 20, 25, 30, 10, 10, 10, 10}));
        animation.EndAnimation();
        EXPECT_EQ(values(), (std::vector<double>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    }
    {
        TSeriesAnimation animation(nullptr);
        animation.SetSeries(bars);
        // Inverted, Prepare leaves the values as they are instead of lowering them to the start
        // level. Fraction 0 still means nothing of the value, so all ten become 0.
        animation.SetInverted(true);
        animation.Prepare();
        EXPECT_EQ(values()[9], 100);
        animation.ApplyFraction(0);
        EXPECT_EQ(values(), std::vector<double>(10, 0));
        animation.EndAnimation();
        EXPECT_EQ(values()[9], 100);
    }
}

TEST_F(ChartAnimationTest, SeriesValuesHoldTheAxisAndTheLegend)
{
    TChartAxis* left = chart.LeftAxis();
    ASSERT_TRUE(left->Automatic());
    TSeriesAnimation animation(nullptr);
    animation.SetChart(&chart);
    animation.Prepare();
    // The axis is fixed at its current range before the values shrink. Left automatic, it would
    // rescale to the smaller values in each frame and the bars would hardly seem to grow.
    EXPECT_FALSE(left->Automatic());
    EXPECT_DOUBLE_EQ(left->Maximum(), 6);
    // The legend gets items of its own for the same time, so that its texts do not follow the
    // half-grown values.
    EXPECT_TRUE(chart.Legend()->Items().Custom);
    animation.ApplyFraction(0.5f);
    EXPECT_DOUBLE_EQ(left->Maximum(), 6);
    animation.EndAnimation();
    EXPECT_TRUE(left->Automatic());
    EXPECT_FALSE(chart.Legend()->Items().Custom);
}

TEST_F(ChartAnimationTest, ValuesGoBackToTheirOwnSeries)
{
    auto* second = new TBarSeries(&chart);
    second->SetParentChart(&chart);
    for (double v : {30.0, 50.0}) second->AddPointY(v);
    auto* third = new TBarSeries(&chart);
    third->SetParentChart(&chart);
    for (double v : {7.0, 8.0, 9.0}) third->AddPointY(v);
    TSeriesAnimation animation(nullptr);
    animation.SetChart(&chart);
    animation.Prepare();
    animation.ApplyFraction(0.5f);
    // During play the first series goes and the third gets a point more.
    FreeAndNil(bars);
    third->AddPointY(10);
    animation.EndAnimation();
    EXPECT_EQ(second->YValues()->GetValueAt(0), 30);
    EXPECT_EQ(second->YValues()->GetValueAt(1), 50);
    EXPECT_EQ(third->YValues()->GetValueAt(3), 10);
    // The third series now has four points against three saved ones and is not given its old
    // values: the first stays at half of 7, and the added 10 is untouched.
    EXPECT_EQ(third->YValues()->GetValueAt(0), 3.5);
}

TEST_F(ChartAnimationTest, RandomPointsRepeatWithTheSeedAndEndOnTheValues)
{
    // Every call makes a new animation with the same seed, plays the same fractions and ends it,
    // so equal results mean that the numbers come from the seed and not from what an earlier run
    // left behind.
    const auto frames = [&] {
        TRandomPointsAnimation animation(nullptr);
        animation.SetSeries(bars);
        animation.SetRandomSeed(42);
        animation.Prepare();
        std::vector<double> seen;
        for (float f : {0.0f, 0.5f}) {
            animation.ApplyFraction(f);
            for (int i = 0; i < bars->PointCount(); ++i) {
                // X and Y are stored in turn, so first[1] is the Y of point 0 at fraction 0. It
                // must differ from the real 3, or nothing was scattered.
                seen.push_back(bars->XValues()->GetValueAt(i));
                seen.push_back(bars->YValues()->GetValueAt(i));
            }
        }
        animation.ApplyFraction(1);
        // At fraction 1, before the animation is ended, the points are already back in place.
        // Their X values are their indices because only Y values were given when they were added.
        for (int i = 0; i < bars->PointCount(); ++i) EXPECT_EQ(bars->XValues()->GetValueAt(i), i);
        animation.EndAnimation();
        return seen;
    };
    const std::vector<double> first = frames();
    EXPECT_EQ(frames(), first);
    EXPECT_NE(first[1], 3);
    EXPECT_EQ(bars->YValues()->GetValueAt(0), 3);
}

TEST_F(ChartAnimationTest, RotateRestoresTheView)
{
    chart.View3DOptions().SetRotation(345);
    chart.View3DOptions().SetOrthogonal(true);
    TRotate3DAnimation animation(nullptr);
    animation.SetChart(&chart);
    animation.Prepare();
    // A turn cannot be seen on a flat or orthogonal chart, so Prepare switches to a 3D view that
    // is not orthogonal, and the end brings both settings back.
    EXPECT_TRUE(chart.View3D());
    EXPECT_FALSE(chart.View3DOptions().Orthogonal());
    animation.ApplyFraction(0.5f);
    // Half of a full turn is added to the start: 345 + 180 = 525. The angle is not wrapped back
    // below 360.
    EXPECT_DOUBLE_EQ(chart.View3DOptions().RotationValue(), 525);
    animation.EndAnimation();
    EXPECT_FALSE(chart.View3D());
    EXPECT_TRUE(chart.View3DOptions().Orthogonal());
    EXPECT_DOUBLE_EQ(chart.View3DOptions().RotationValue(), 345);
}

TEST_F(ChartAnimationTest, LineDrawsItsShareAndTheWholeLineAfterFinish)
{
    auto* line = new TLineSeries(&chart);
    line->SetParentChart(&chart);
    for (int i = 0; i < 10; ++i) line->AddPointXY(i, i % 2 ? 1 : 3);
    // With the bars off, the last polyline recorded belongs to the line.
    bars->SetActive(false);
    TLineAnimation animation(nullptr);
    animation.SetSeries(line);
    const auto polyline = [&] {
        Draw();
        const std::vector<std::string> drawn = Canvas().Texts("Polyline");
        return drawn.empty() ? std::string() : drawn.back();
    };
    // The whole line as one polyline gives the points' places.
    line->SetDrawStyle(dsAll);
    const std::string whole = polyline();
    line->SetDrawStyle(dsSegments);
    std::vector<TPoint> p;
    // Reads the "x:y" pairs between the brackets. For "[12:34 56:78]" the first round has the
    // bracket at 0, the colon at 3 and the blank at 6, which gives 12 and 34. The blank then takes
    // the bracket's place for the next pair, and a closing bracket ends the loop.
    for (std::size_t at = whole.find('['); at != std::string::npos && at + 1 < whole.size();) {
        const std::size_t colon = whole.find(':', at), end = whole.find_first_of(" ]", colon);
        p.push_back({std::stoi(whole.substr(at + 1, colon - at - 1)), std::stoi(whole.substr(colon + 1, end - colon - 1))});
        at = whole[end] == ' ' ? end : std::string::npos;
    }
    ASSERT_EQ(p.size(), 10u);
    const auto text = [](const TPoint& q) { return std::to_string(q.X) + ":" + std::to_string(q.Y); };
    // Ten points have nine stretches, so half is 4.5: five whole points and half of the stretch
    // from point 4 to 5. The part drawn comes out as one polyline although the style is
    // dsSegments.
    animation.ApplyFraction(0.5f);
    // Points 0 to 4, then half the way to point 5.
    const TPoint mid{(p[4].X + p[5].X) / 2, (p[4].Y + p[5].Y) / 2};
    EXPECT_EQ(polyline(), "Polyline([" + text(p[0]) + " " + text(p[1]) + " " + text(p[2]) + " " + text(p[3]) + " " +
                              text(p[4]) + " " + text(mid) + "])");
    animation.Finish();
    EXPECT_EQ(line->DrawProgress, 1);
    // The style must be the one set before the play, since the line is drawn as one polyline while
    // it grows.
    EXPECT_EQ(line->DrawStyle(), dsSegments);
    Draw();
    bool lastDrawn = false;
    const std::string last = std::to_string(p[9].X) + "," + std::to_string(p[9].Y);
    // With segments the points are recorded as "x,y" rather than "x:y", so the last point is
    // searched for in that form among all the calls.
    for (const std::string& call : Canvas().Texts()) lastDrawn |= call.find(last) != std::string::npos;
    EXPECT_TRUE(lastDrawn);
}

TEST_F(ChartAnimationTest, TransitionMovesBarsBetweenTheRecordedRectangles)
{
    TSeriesTransitionAnimation animation(nullptr);
    animation.SetChart(&chart);
    Draw();
    // The order is what makes a transition: record where the bars stand, change the values, then
    // let Prepare record where they will stand. Values changed before the capture would make both
    // ends the same.
    animation.CaptureStart();
    TRect before, after, between;
    // CalcBarBounds gives the place that follows from the value alone, while BarBoundsOf also asks
    // the hooks. Comparing the two shows what the animation does.
    bars->CalcBarBounds(1, before);
    bars->YValues()->SetValueAt(0, 1);
    bars->YValues()->SetValueAt(1, 1);
    animation.Prepare();
    EXPECT_TRUE(bars->BarBoundsHooks.Contains(&animation));
    // The bar whose value fell starts where it stood and moves half way at the middle.
    bars->CalcBarBounds(1, after);
    // Screen coordinates grow downwards, so a bar that became shorter has a larger Top.
    EXPECT_GT(after.Top, before.Top);
    animation.ApplyFraction(0);
    bars->BarBoundsOf(1, between);
    EXPECT_EQ(between, before);
    animation.ApplyFraction(0.5f);
    bars->BarBoundsOf(1, between);
    // Coordinates are whole pixels, so the middle may be off by up to half a pixel.
    EXPECT_NEAR(between.Top, (before.Top + after.Top) / 2.0, 0.5);
    // Known rectangles for the first point of the first series replace the recorded ones. Top runs
    // from 50 to 100: at 0.25 it is 62.5 and rounds to the even 62, at 0.3 it is 65, and at 1 it
    // is 100.
    animation.StartGeometry()[0][0] = {10, 50, 30, 200};
    animation.EndGeometry()[0][0] = {10, 100, 30, 200};
    struct StepCase {
        float Fraction;
        int Top;
    };
    // Halves go to the even neighbour.
    for (const StepCase& c : {StepCase{0.25f, 62}, StepCase{0.3f, 65}, StepCase{1, 100}}) {
        animation.ApplyFraction(c.Fraction);
        TRect r;
        bars->BarBoundsOf(0, r);
        EXPECT_EQ(r, (TRect{10, c.Top, 30, 200})) << c.Fraction;
    }
    // A point the capture never saw stands where its own calculation puts it.
    bars->AddPointY(9);
    TRect own, hooked;
    bars->CalcBarBounds(5, own);
    bars->BarBoundsOf(5, hooked);
    EXPECT_EQ(hooked, own);
    animation.Finish();
    // Finish takes the hook off the series and drops the recorded rectangles. A hook left behind
    // would keep pointing at the animation after it is destroyed.
    EXPECT_TRUE(bars->BarBoundsHooks.Empty());
    EXPECT_TRUE(animation.StartGeometry().empty());
}

TEST(TransitionAnimation, WithoutChartDoesNothing)
{
    TSeriesTransitionAnimation animation(nullptr);
    animation.CaptureStart();
    animation.Prepare();
    animation.ApplyFraction(0.5f);
    animation.Finish();
    // The fraction is kept even when there is no chart to apply it to.
    EXPECT_EQ(animation.Fraction(), 0.5f);
}

// Played on the hand-driven clock until the player stops; the chart is saved as before Play.
TEST_F(ChartAnimationTest, PlayedToTheEndSavesAsBefore)
{
    animtest::HandClock clock;
    auto* line = new TLineSeries(&chart);
    line->SetName("Line1");
    line->SetParentChart(&chart);
    for (int i = 0; i < 5; ++i) line->AddPointXY(i, i);
    line->GetPointer()->SetVisible(true);
    // Saved after the line is added, so the comparison covers both series, the pointer and the
    // settings of the view.
    const std::string before = Saved();
    struct KindCase {
        const char* Name;
        std::function<TDuvAnimation*(TComponent*)> Make;
    };
    const KindCase cases[] = {
        {"transform", [&](TComponent* o) { auto* a = new TTransformAnimation(o); a->SetChart(&chart); return a; }},
        {"series values", [&](TComponent* o) { auto* a = new TSeriesAnimation(o); a->SetChart(&chart); return a; }},
        {"random points", [&](TComponent* o) { auto* a = new TRandomPointsAnimation(o); a->SetChart(&chart); return a; }},
        {"rotate", [&](TComponent* o) { auto* a = new TRotate3DAnimation(o); a->SetChart(&chart); return a; }},
        {"lines", [&](TComponent* o) { auto* a = new TLineAnimation(o); a->SetChart(&chart); return a; }},
        {"transition", [&](TComponent* o) { auto* a = new TSeriesTransitionAnimation(o); a->SetChart(&chart); a->CaptureStart(); return a; }},
        {"expand", [&](TComponent* o) {
             auto* a = new TCustomExpandAnimation(o);
             // This kind is given no chart. It works on the part it is told: point 2 of the line.
             a->SetPart({cpSeriesPointer, 2, line, nullptr});
             return a;
         }},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScopedComponent<TDuvAnimate> player(nullptr);
        // The player owns the animation, so both go at the end of each round and the next kind
        // starts on a chart without them.
        TDuvAnimation* animation = c.Make(&player);
        animation->SetAnimate(&player);
        clock.Now = 0;
        player.Play();
        // Frames run from 0 to 1100 ms in steps of 100. The upper limit keeps a player that never
        // stops from hanging the test, and the check after the loop then reports it.
        for (std::int64_t t = 0; t <= 1100 && player.IsPlaying(); t += 100) {
            clock.Now = t;
            player.NextFrame(nullptr);
        }
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(Saved(), before);
    }
}

// Two animations of one group on a series with values: the one prepared second finds values the
// first has already set to its start level, yet both give back the real ones, whichever pair plays.
TEST_F(ChartAnimationTest, EveryPairInOneGroupGivesBackWhatItFound)
{
    animtest::HandClock clock;
    auto* line = new TLineSeries(&chart);
    line->SetName("Line1");
    line->SetParentChart(&chart);
    // A negative value and a fraction are among these, so a start level or a restored number that
    // went wrong for either would show.
    for (double v : {4.0, -2.0, 7.5, 1.0, 3.0}) line->AddPointY(v);
    line->GetPointer()->SetVisible(true);
    const auto values = [&] {
        std::vector<double> all;
        // The casts give the list one common element type, as the two series are of different
        // classes.
        for (TChartSeries* series : {static_cast<TChartSeries*>(bars), static_cast<TChartSeries*>(line)})
            for (int i = 0; i < series->PointCount(); ++i) {
                all.push_back(series->XValues()->GetValueAt(i));
                all.push_back(series->YValues()->GetValueAt(i));
            }
        return all;
    };
    const std::vector<double> before = values();
    const std::string saved = Saved();
    const auto make = [&](const std::string& name, TDuvAnimate& player) {
        auto* animation = dynamic_cast<TDuvAnimation*>(GetClass(name)->Create(&player));
        if (auto* onChart = dynamic_cast<TCustomAnimationChart*>(animation)) onChart->SetChart(&chart);
        // Must follow SetChart, because a capture without a chart records nothing.
        if (auto* transition = dynamic_cast<TSeriesTransitionAnimation*>(animation)) transition->CaptureStart();
        if (auto* expand = dynamic_cast<TCustomExpandAnimation*>(animation)) expand->SetPart({cpSeriesPointer, 2, line, nullptr});
        animation->SetAnimate(&player);
    };
    // Runs every ordered pair, a kind with itself included, since what the second one finds
    // depends on which was prepared first.
    for (const std::string& first : AnimationKindNames())
        for (const std::string& second : AnimationKindNames()) {
            SCOPED_TRACE(first + " with " + second);
            TScopedComponent<TDuvAnimate> player(nullptr);
            make(first, player);
            make(second, player);
            clock.Now = 0;
            player.Play();
            // Three frames are enough here: 0 starts the animations, 550 falls in the middle and
            // 1100 lies past the end. Few frames matter because the number of plays grows with the
            // square of the number of kinds.
            for (std::int64_t t = 0; t <= 1100 && player.IsPlaying(); t += 550) {
                clock.Now = t;
                player.NextFrame(nullptr);
            }
            // An assertion, because a player still running would leave half-played values behind
            // and make the pairs after it fail as well.
            ASSERT_FALSE(player.IsPlaying());
            EXPECT_EQ(values(), before);
            EXPECT_EQ(Saved(), saved);
        }
}

// The second of two value animations on a series grows the real values, not the level the first
// set them to.
TEST_F(ChartAnimationTest, ASecondValueAnimationGrowsTheRealValues)
{
    animtest::HandClock clock;
    TScopedComponent<TDuvAnimate> player(nullptr);
    for (int i = 0; i < 2; ++i) {
        auto* animation = new TSeriesAnimation(&player);
        animation->SetSeries(bars);
        // Without this the start level would be the series' minimum. Off, both animations grow the
        // values from nothing, so the halves below are exact.
        animation->SetStartAtMin(false);
        animation->SetAnimate(&player);
    }
    player.Play();
    // The frame at 0 starts both animations, and 500 is half of their default second.
    for (std::int64_t t : {0, 500}) {
        clock.Now = t;
        player.NextFrame(nullptr);
    }
    const double real[] = {3, 5, 2, 6, 4};
    // Half of 3 is 1.5, half of 5 is 2.5 and so on. Had the second animation taken the first one's
    // start level for the real values, it would write back that level here.
    for (int i = 0; i < bars->PointCount(); ++i) EXPECT_DOUBLE_EQ(bars->YValues()->GetValueAt(i), real[i] / 2) << i;
    // Stopped half way rather than played out, so the values must also come back when a play is
    // cut short.
    player.Stop();
    for (int i = 0; i < bars->PointCount(); ++i) EXPECT_EQ(bars->YValues()->GetValueAt(i), real[i]) << i;
}

// ---------------------------------------------------------------- pictures on the GDI canvas

class AnimationPictureTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.SetBounds(0, 0, 400, 300);
        chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
        chart.SetView3D(false);
        bars = new TBarSeries(&chart);
        bars->SetName("Bars1");
        bars->SetParentChart(&chart);
        for (double v : {3.0, 5.0, 2.0, 6.0, 4.0}) bars->AddPointY(v);
    }
    QImage Picture()
    {
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        // The copy separates the picture from the canvas's buffer. Without it a later drawing
        // could alter a picture kept for comparison.
        return static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap()->copy();
    }

    toolstest::TModulesStarted started_;
    qbtest::ScopedConfigDir config_;
    TChart chart;
    TBarSeries* bars = nullptr;
};

TEST_F(AnimationPictureTest, BarsSlideInAndALegendFadesIn)
{
    // Drawn before any animation touches the chart. The last frames of both animations must equal
    // it exactly and not just look like it.
    const QImage plain = Picture();
    TTransformAnimation slide(nullptr);
    slide.SetChart(&chart);
    struct FrameCase {
        float Fraction;
        const char* Fixture;
    };
    for (const FrameCase& c : {FrameCase{0, "chart/tools/anim_slide_0.png"}, FrameCase{0.5f, "chart/tools/anim_slide_50.png"},
                               FrameCase{1, "chart/tools/anim_slide_100.png"}}) {
        slide.ApplyFraction(c.Fraction);
        const QImage frame = Picture();
        EXPECT_TRUE(qbtest::LooksLikePicture(frame, c.Fixture, 500)) << c.Fraction;
        if (c.Fraction == 1) {
            // Compared while the animation is still in force: at fraction 1 its transform must
            // leave no trace, even before it is ended.
            EXPECT_EQ(frame, plain);
        }
    }
    slide.EndAnimation();
    TTransformAnimation fade(nullptr);
    fade.SetChart(&chart);
    fade.Target = cpLegend;
    // A transform slides in from a side by default, so that is switched off to test the fade
    // alone.
    fade.SetTranslateStyle(ttNone);
    fade.SetFade(tfIn);
    fade.ApplyFraction(0.5f);
    EXPECT_EQ(chart.Legend()->GlobalTransparency(), 50);
    EXPECT_TRUE(qbtest::LooksLikePicture(Picture(), "chart/tools/anim_legend_fade_50.png", 500));
    fade.ApplyFraction(1);
    EXPECT_EQ(Picture(), plain);
    fade.EndAnimation();
}

// ---------------------------------------------------------------- expand under the mouse

// The tools' window with a line of five pointed points in place of its bars.
class ExpandMouseTest : public toolstest::BarChartWindowTest {
protected:
    void SetUp() override
    {
        // The base class builds the window and the chart that the following lines use, so it comes
        // first.
        BarChartWindowTest::SetUp();
        bars->SetActive(false);
        line = new TLineSeries(&chart);
        line->SetParentChart(&chart);
        for (int i = 0; i < 5; ++i) line->AddPointXY(i, i % 2 ? 2 : 4);
        line->GetPointer()->SetVisible(true);
        tool = new TExpandAnimation(&chart);
        tool->SetParentChart(&chart);
        // The player reports each start here, and counting starts is how the tests tell a new
        // swell from one that is merely still running.
        tool->Animate()->OnPlay = TNotifyEvent(this, &ExpandMouseTest::Played);
        Settle();
    }
    void Played(TObject*) { ++plays; }
    // The place of a point in the window. dx moves it sideways, so that a test can move the mouse
    // without leaving the pointer.
    QPoint PointAt(int index, int dx = 0) const { return {line->GetPointScreenX(index) + dx, line->GetPointScreenY(index)}; }
    // Lets a running swell end on the hand-driven clock.
    void EndPlay()
    {
        // Jumps well past the end of a swell. The loop then needs one frame for the start and one
        // for the end, and its limit of three keeps a play that does not stop from looping
        // forever.
        clock.Now += 1000;
        // The first frame of a play is its start, whatever the clock says.
        for (int i = 0; i < 3 && tool->IsPlaying(); ++i) tool->Animate()->NextFrame(nullptr);
        EXPECT_FALSE(tool->IsPlaying());
    }
    void Move(QPoint p)
    {
        QTest::mouseMove(host.get(), p);
        Settle();
    }

    animtest::HandClock clock;
    TLineSeries* line = nullptr;
    TExpandAnimation* tool = nullptr;
    int plays = 0;
};

TEST_F(ExpandMouseTest, EachPointSwellsOnceWhenTheMouseEnters)
{
    Move(PointAt(1));
    EXPECT_EQ(plays, 1);
    EndPlay();
    // One pixel further is still the same pointer, and staying on it must not start a second
    // swell, even though the first one has ended.
    Move(PointAt(1, 1));
    EXPECT_EQ(plays, 1);
    Move(PointAt(2));
    EXPECT_EQ(plays, 2);
    EndPlay();
    // Away and back again restarts it.
    Move({5, 5});
    Move(PointAt(2));
    EXPECT_EQ(plays, 3);
    EndPlay();
}

TEST_F(ExpandMouseTest, ClickTriggerHearsPressesOnly)
{
    tool->SetTrigger(atMouseClick);
    // With the click trigger, moving onto the point must not play anything.
    Move(PointAt(3));
    EXPECT_EQ(plays, 0);
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, PointAt(3));
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, PointAt(3));
    Settle();
    // A press and its release together count as one start.
    EXPECT_EQ(plays, 1);
    EndPlay();
    // A second click on the same point plays again. With the mouse-over trigger the mouse would
    // first have to leave the point.
    QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, PointAt(3));
    QTest::mouseRelease(host.get(), Qt::LeftButton, Qt::NoModifier, PointAt(3));
    Settle();
    EXPECT_EQ(plays, 2);
    EndPlay();
}

TEST_F(ExpandMouseTest, PointerSwellsBySizeByAndSpeedIsTwentiethsOfTheDuration)
{
    EXPECT_EQ(tool->Speed(), 10);
    tool->SetSpeed(5);
    // Speed 5 sets 5 × 20 = 100 ms. Read back, the duration is divided without rounding, so 219 ms
    // is speed 10, not 11.
    EXPECT_EQ(tool->Expand()->Duration(), 100);
    tool->Expand()->SetDuration(219);
    EXPECT_EQ(tool->Speed(), 10);
    TCustomExpandAnimation* expand = tool->Expand();
    // The swell is driven here without the player: the part is named first, then Prepare takes its
    // size, and the fraction changes it from 4 to 6. The end brings back the 4.
    expand->SetPart({cpSeriesPointer, 1, line, nullptr});
    expand->Prepare();
    expand->ApplyFraction(0.2f);
    EXPECT_EQ(line->Pointer().ItemOrSelf(1).HorizSize(), 6);
    EXPECT_EQ(line->Pointer().ItemOrSelf(1).VertSize(), 6);
    expand->EndAnimation();
    EXPECT_EQ(line->Pointer().ItemOrSelf(1).HorizSize(), 4);
}

// ---------------------------------------------------------------- chart files

class AnimationFileTest : public ChartAnimationTest {
protected:
    void SetUp() override
    {
        // The base class sets up the chart and its bars first, so this line becomes the second
        // series, index 1, which the loading test relies on.
        ChartAnimationTest::SetUp();
        line = new TLineSeries(&chart);
        line->SetName("Line1");
        line->SetParentChart(&chart);
        for (int i = 0; i < 4; ++i) line->AddPointXY(i, i + 1);
        // The tools are created in the order player, expand and series tool, and the tests find
        // them in the chart's list at 0, 1 and 2.
        auto* tool = new TDuvAnimationTool(&chart);
        tool->SetName("Player1");
        tool->SetParentChart(&chart);
        TDuvAnimate* player = tool->Animate();
        // The tool is the owner of its animations, and the loading test checks that they get it
        // back as owner. The order in which they join the player counts too: the tests take this
        // one at index 0 and the transform at index 2.
        auto* number = new TNumberAnimation(tool);
        number->SetName("Grow");
        number->SetInstance(&chart);
        number->SetPropertyName("LeftAxis.Maximum");
        number->SetEndValue(20);
        number->SetAnimate(player);
        auto* colors = new TColorsAnimation(tool);
        colors->SetName("Tint");
        colors->SetInstance(&chart);
        colors->SetPropertyName("Color");
        colors->SetAnimate(player);
        auto* transform = new TTransformAnimation(tool);
        transform->SetName("Slide");
        transform->SetChart(&chart);
        transform->Target = cpAxis;
        transform->SetAxis(chart.LeftAxis());
        transform->SetAnimate(player);
        auto* values = new TSeriesAnimation(tool);
        values->SetName("Values");
        values->SetSeries(bars);
        values->DrawEvery = 2;
        values->SetAnimate(player);
        auto* lines = new TLineAnimation(tool);
        lines->SetName("Lines");
        lines->SetChart(&chart);
        lines->SetAnimate(player);
        auto* expand = new TExpandAnimation(&chart);
        expand->SetName("Expand1");
        expand->SetParentChart(&chart);
        expand->SetSizeBy(7);
        auto* grow = new TSeriesAnimationTool(&chart);
        grow->SetName("Grow1");
        grow->SetParentChart(&chart);
        grow->SetSeries(line);
        grow->SetDuration(700);
    }
    TLineSeries* line = nullptr;
};

TEST_F(AnimationFileTest, SavedLoadedAndSavedAgainGivesTheSameBytes)
{
    // Saving, loading and saving again catches whatever is written but not read back, as well as
    // defaults that change on the way.
    const std::string first = Saved();
    TScopedComponent<TChart> loaded;
    TMemoryStream stream(first);
    LoadChartFromStream(loaded, stream);
    EXPECT_EQ(toolstest::Saved(loaded), first);
    ASSERT_EQ(loaded.Animations()->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* tool = dynamic_cast<TDuvAnimationTool*>(loaded.Animations()->GetAnimation(i));
        ASSERT_NE(tool, nullptr);
        // Read through the base class, Speed is the player's 60 for all three tools. The expand
        // tool has a Speed of its own, counted from the duration, which a pointer to that class
        // would give instead.
        EXPECT_EQ(tool->Speed(), 60);
        EXPECT_FALSE(tool->Loop());
        for (TDuvAnimation* animation : tool->Animations()) EXPECT_EQ(animation->Owner(), tool) << animation->Name();
    }
    auto* player = static_cast<TDuvAnimationTool*>(loaded.Animations()->GetAnimation(0));
    EXPECT_EQ(player->Animations().Count(), 5);
    auto* slide = dynamic_cast<TTransformAnimation*>(player->Animations().Items(2));
    ASSERT_NE(slide, nullptr);
    // The axis must be the loaded chart's. A reference to the axis of the chart that was saved
    // would still animate the old one.
    EXPECT_EQ(slide->Axis(), loaded.LeftAxis());
    auto* grow = dynamic_cast<TSeriesAnimationTool*>(loaded.Animations()->GetAnimation(2));
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(grow->Duration(), 700);
    EXPECT_EQ(grow->Series(), loaded.GetSeries(1));
    EXPECT_EQ(static_cast<TExpandAnimation*>(loaded.Animations()->GetAnimation(1))->SizeBy(), 7);
    toolstest::ExpectSeedsHoldChart(chart, "animations");
}

TEST_F(AnimationFileTest, StoredPropertyAnimationIsBoundToTheLoadedChart)
{
    TScopedComponent<TChart> other;
    other.SetName("Other");
    auto* player = static_cast<TDuvAnimationTool*>(chart.Animations()->GetAnimation(0));
    // The animation is pointed at another chart before saving. After loading it must be tied to
    // the chart that was read, not to this one.
    static_cast<TNumberAnimation*>(player->Animations().Items(0))->SetInstance(&other);
    TScopedComponent<TChart> loaded;
    TMemoryStream stream(Saved());
    LoadChartFromStream(loaded, stream);
    auto* tool = static_cast<TDuvAnimationTool*>(loaded.Animations()->GetAnimation(0));
    auto* number = dynamic_cast<TNumberAnimation*>(tool->Animations().Items(0));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Instance(), &loaded);
}

TEST(AnimationFile, LegacyStreams)
{
    // There is no fixture here to start the modules, and the tool classes have to be registered
    // before a stream can name them.
    toolstest::StartToolsModules();
    struct StreamCase {
        const char* Name;
        const char* Text;
        int Duration;
    };
    const StreamCase cases[] = {
        {"steps", "object Chart1: TChart\n  object Grow1: TSeriesAnimationTool\n    Steps = 60\n  end\nend\n", 1000},
        // Pass-through settings arrive before the file brings the animation.
        {"settings before the animation",
         "object Chart1: TChart\n  object Grow1: TSeriesAnimationTool\n    DrawEvery = 3\n    StartValue = 2.5\n"
         "    StartAtMin = False\n    Delay = 5\n    Loop = salCircular\n  end\nend\n",
         1000},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScopedComponent<TChart> chart;
        TMemoryStream stream(c.Text);
        LoadChartFromStream(chart, stream);
        ASSERT_EQ(chart.Animations()->Count(), 1);
        auto* tool = dynamic_cast<TSeriesAnimationTool*>(chart.Animations()->GetAnimation(0));
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(tool->SeriesAnimation(), nullptr);
        // The settings have to reach the tool's animation although the stream holds no animation
        // object. One must be there, and not a second beside it.
        EXPECT_EQ(tool->Animations().Count(), 1);
        EXPECT_EQ(tool->Duration(), c.Duration);
    }
}

// ---------------------------------------------------------------- frames of a slow chart

class FrameDrawingTest : public toolstest::ChartWindowTest {
protected:
    void Fill() override
    {
        line = new TLineSeries(&chart);
        line->SetParentChart(&chart);
        // Uneven values from 0 to 10 that are the same in each run: 0, 4, 8, 1 and so on.
        for (int i = 0; i < 20; ++i) line->AddPointY((i * 37) % 11);
    }
    // One animation of every registered kind on the chart, the player's timeline 1000 ms.
    void AddEveryKind(TDuvAnimate& player)
    {
        for (const std::string& name : AnimationKindNames()) {
            SCOPED_TRACE(name);
            const TClassInfo* kind = GetClass(name);
            // A failed assertion leaves this helper, not the test that called it, so the kinds
            // after it would be missing from the player.
            ASSERT_NE(kind, nullptr);
            auto* animation = dynamic_cast<TDuvAnimation*>(kind->Create(&chart));
            ASSERT_NE(animation, nullptr);
            if (auto* onChart = dynamic_cast<TCustomAnimationChart*>(animation)) onChart->SetChart(&chart);
            // The chart owns the animation and the player merely lists it.
            player.Animations().Add(animation);
        }
    }
    TLineSeries* line = nullptr;
};

TEST_F(FrameDrawingTest, EachFrameDrawsTheChartOnceWhateverItsAnimationsAsk)
{
    // The clock starts at 1000, so the frames below lie at 0, 250, 700 and 1100 ms of the play,
    // the last one past its end.
    animtest::HandClock clock(1000);
    TDuvAnimate player(nullptr);
    AddEveryKind(player);
    player.Play();
    struct Step {
        std::int64_t Clock;
        int Draws;
        bool Playing;
    };
    // Frame 0 only starts the animations; the last one applies the end, finishes and stops.
    const Step steps[] = {{1000, 0, true}, {1250, 1, true}, {1700, 1, true}, {2100, 1, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Clock);
        clock.Now = step.Clock;
        // The drawings are counted as a difference, since the window has already drawn the chart
        // before the play.
        const int drawn = draws.Count;
        player.NextFrame(nullptr);
        // Many animations ask for a drawing in the same frame, and together they must cause just
        // one.
        EXPECT_EQ(draws.Count - drawn, step.Draws);
        EXPECT_EQ(player.IsPlaying(), step.Playing);
    }
    // The end frame's picture is the one shown: the next paint draws nothing more.
    const int drawn = draws.Count;
    Settle();
    EXPECT_EQ(draws.Count, drawn);
    EXPECT_EQ(DiffersFromAWholeRepaint(), 0);
}

// Judges the real clock: a draw of a quarter second, far longer than the frame interval.
class SlowChartAnimation : public FrameDrawingTest {
protected:
    // Milliseconds that each drawing is made to last.
    static constexpr int kDraw = 250;
};

TEST_F(SlowChartAnimation, EndsAboutOnTimeAndTheProgramAnswersMeanwhile)
{
    struct TSlow {
        int Count = 0;
        void On(TObject*)
        {
            ++Count;
            // Sleeps on the thread that runs the events, so nothing else is served while a drawing
            // is under way.
            std::this_thread::sleep_for(std::chrono::milliseconds(kDraw));
        }
    } slow;
    chart.OnAfterDraw = {&slow, &TSlow::On};
    TDuvAnimate player(nullptr);
    auto* values = new TSeriesAnimation(&chart);
    values->SetChart(&chart);
    auto* slide = new TTransformAnimation(&chart);
    slide->SetChart(&chart);
    player.Animations().Add(values);
    player.Animations().Add(slide);
    ASSERT_EQ(player.TotalDuration(), 999);
    int served = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++served; });
    // Due every 20 ms, but it can fire only when the player gives control back between frames. The
    // count shows whether it does.
    timer.start(20);
    QElapsedTimer wall;
    wall.start();
    player.Play();
    // The time limit keeps a player that never ends from hanging the test.
    ASSERT_TRUE(animtest::RunEventsUntil([&] { return !player.IsPlaying(); }, std::chrono::seconds(30)));
    const qint64 took = wall.elapsed();
    // The frame under way when the timeline ends, then one drawing of the end; a drawing's time
    // to spare for a busy machine (each frame drawing the chart twice or more took over 2.6 s).
    EXPECT_LE(took, 1000 + 3 * kDraw + 250) << slow.Count << " drawings";
    // Between the frames the timer is served, about once a frame.
    EXPECT_GE(served, 3) << took << " ms";
}

TEST(AnimationTools, RegisteredInOrderAndRemovedAtShutdown)
{
    toolstest::StartToolsModules();
    // Held by reference, so the checks after the shutdown see the list as it is then.
    const TDuvToolTypes& list = GetAnimationToolClassList();
    const int first = list.IndexOf(&TExpandAnimation::StaticClass());
    ASSERT_GE(first, 0);
    EXPECT_EQ(list.IndexOf(&TDuvAnimationTool::StaticClass()), first + 1);
    EXPECT_EQ(list.IndexOf(&TSeriesAnimationTool::StaticClass()), first + 2);
    DuvAnimationsFinalization();
    EXPECT_EQ(list.IndexOf(&TExpandAnimation::StaticClass()), -1);
    // Registers the tools again, because later tests in the same process need the list filled.
    DuvAnimationsInitialization();
}

// The animation's scale and the tower's stacking both name a "tsNone" in chart files; one unit
// sees both, and each keeps the names its files hold.
TEST(AnimationFiles, ScaleAndTowerStackingKeepTheirStoredNames)
{
    struct TCase {
        const TEnumInfo& Info;
        std::vector<std::string> Names;
    } const cases[] = {
        {EnumTypeInfo(TTransformScale{}), {"tsNone", "tsHorizontal", "tsVertical", "tsBoth"}},
        {EnumTypeInfo(TTowerStacked{}), {"tsNone", "tsStacked", "tsStacked100"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Info.TypeName());
        // Asserted, as the names are then read by index up to this count.
        ASSERT_EQ(c.Info.Count(), static_cast<int>(c.Names.size()));
        for (int i = 0; i < c.Info.Count(); ++i) EXPECT_EQ(c.Info.Name(i), c.Names[static_cast<std::size_t>(i)]);
    }
    // The bare name means the transform's scale, and it is that enum's zero value. The tower's
    // names have to be written with their type in front.
    EXPECT_EQ(tsNone, TTransformScale{});
    EXPECT_EQ(static_cast<int>(TTowerStacked::tsStacked100), 2);
}

}  // namespace
