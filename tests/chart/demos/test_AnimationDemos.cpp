/*
 * Selects lines in the animations gallery and checks that each builds the expected demo chart or
 * none, that the demos play and step through their effects, and that leaving a demo frees it. The
 * fixture selects a line by caption and then hands out the chart, group, button and panel host of
 * the demo now shown. Tests that step a demo set up a hand clock first, select the line next,
 * since some demos play at once, and then drive the player with PlayFrames instead of waiting for
 * real time. Selecting another line frees the demo, so pointers to its parts must be fetched again
 * after each selection.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <utility>

#include "chart/demos/DuvAnimationDemos.h"
#include "chart/demos/support_DemosTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/series/RuRazaziPointer.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/support_AnimateTest.h"
#include "chart/tools/widgets/DuvAnimationsGallery.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/Random.h"

namespace {

using AnimationDemos = demostest::AnimationDemoFixture;

// The cast accepts derived classes too, so TChartSeries fits a series of whatever class. The
// reference may be used only when the series at index is a T; callers check the series count first
// or ask for a series the demo is known to have.
template <class T>
T& SeriesAt(TChart& chart, int index)
{
    auto* series = dynamic_cast<T*>(chart.GetSeries(index));
    EXPECT_NE(series, nullptr) << "series " << index;
    return *series;
}

// Answers null, with a failure recorded, when the index is past the end or the animation is of
// another class. Callers follow with ASSERT_NE because an ASSERT cannot be used in here: it
// returns without a value.
template <class T>
T* AnimationAt(TDuvAnimationTool& group, int index)
{
    // The count is checked before Items is asked, so a group with too few animations gives a
    // readable failure instead of an access past its end.
    if (index >= group.Animations().Count()) {
        ADD_FAILURE() << "no animation " << index;
        return nullptr;
    }
    auto* animation = dynamic_cast<T*>(group.Animations().Items(index));
    EXPECT_NE(animation, nullptr) << "animation " << index << " is a "
                                  << group.Animations().Items(index)->ClassType().Name();
    return animation;
}

// A plain animation that only lengthens the timeline.
void ExpectPause(TDuvAnimationTool& group, int index, int duration)
{
    // A failing ASSERT leaves only this helper; the caller's remaining checks still run.
    ASSERT_GT(group.Animations().Count(), index);
    TDuvAnimation* pause = group.Animations().Items(index);
    // Comparing the class name rather than casting makes the match exact: a derived animation,
    // which would do more than take up time, fails here.
    EXPECT_EQ(pause->ClassType().Name(), "TDuvAnimation");
    EXPECT_EQ(pause->Duration(), duration);
}

// Needs two series of the same class, the second filled with points of its own.
void ExpectSecondSeriesInPaletteColour(TChart& chart)
{
    ASSERT_EQ(chart.CountSeries(), 2);
    EXPECT_EQ(chart.GetSeries(1)->ClassType().Name(), chart.GetSeries(0)->ClassType().Name());
    EXPECT_GT(chart.GetSeries(1)->PointCount(), 0);
    // The second series has index 1 but is expected in palette entry 3, so a colour handed out by
    // series index would fail.
    EXPECT_EQ(SeriesAt<TChartSeries>(chart, 1).SeriesColor(), chart.ColorFromPalette(3));
}

// What one gallery line must produce. Caption both selects the line and names its screenshot;
// GroupClass must match the group's class exactly, and the casts in Check rely on it.
struct TEntryCase {
    const char* Caption;
    const char* Title;
    const char* SeriesClass;
    const char* GroupClass;
    // Plays at once (looping) rather than waiting for its Animate button.
    bool PlaysAtOnce;
    // Not simply the opposite of PlaysAtOnce: the Expand demo has both false, because it waits for
    // the mouse and not for a button.
    bool HasAnimateButton;
    // Runs after the checks shared by all lines, when the chart is known to have a series and the
    // group is known to exist.
    std::function<void(TChart& chart, TDuvAnimationTool& group)> Check;
};

// Each line with a demo builds one chart in the demo panel: its title and series class, a group
// of the line's class in the chart's animation list (none among its tools), and the demo's own
// settings read back from the chart, its series, group and animations. The chart draws.
TEST_F(AnimationDemos, EachEntryBuildsItsChartInThePanel)
{
    const TEntryCase cases[] = {
        {"Expand", "Move mouse over points to see animation", "TLineSeries", "TExpandAnimation", false, false,
         [](TChart& chart, TDuvAnimationTool& group) {
             auto& expand = static_cast<TExpandAnimation&>(group);
             EXPECT_FALSE(chart.View3D());
             EXPECT_EQ(expand.Target(), cpSeriesPointer);
             EXPECT_EQ(expand.Trigger(), atMouseOver);
             auto& line = SeriesAt<TLineSeries>(chart, 0);
             EXPECT_TRUE(line.Pointer().Visible());
             EXPECT_EQ(line.Pointer().Style(), psCircle);
         }},
        {"Series Animation", "Series Animation", "TBarSeries", "TSeriesAnimationTool", false, true,
         [](TChart& chart, TDuvAnimationTool& group) {
             auto& values = static_cast<TSeriesAnimationTool&>(group);
             auto& bars = SeriesAt<TBarSeries>(chart, 0);
             EXPECT_TRUE(bars.ColorEachPoint());
             EXPECT_TRUE(bars.Shadow()->Visible());
             EXPECT_EQ(bars.Shadow()->GetSize(), 5);
             EXPECT_EQ(values.Series(), &bars);
             EXPECT_EQ(values.StartValue(), 0);
             EXPECT_FALSE(values.StartAtMin());
             // The play length given for this demo in the button test, 1800 ms, depends on this
             // duration and has to change with it.
             EXPECT_EQ(values.Duration(), 1667);
             EXPECT_EQ(values.DrawEvery(), 1);
         }},
        {"Transform", "Transform", "TLineSeries", "TDuvAnimationTool", true, false,
         [](TChart& chart, TDuvAnimationTool& group) {
             ASSERT_EQ(group.Animations().Count(), 2);
             auto* transform = AnimationAt<TTransformAnimation>(group, 0);
             ASSERT_NE(transform, nullptr);
             EXPECT_EQ(transform->Chart(), &chart);
             EXPECT_EQ(transform->Duration(), 750);
             EXPECT_EQ(transform->Target, cpSeries);
             EXPECT_EQ(transform->MaxZoom(), 400);
             EXPECT_FALSE(transform->Clip());
             EXPECT_EQ(transform->Fade(), tfIn);
             EXPECT_TRUE(transform->OnStop.Assigned());
             // The pause outlasts the 750 ms transform, so the chart rests until 1500 ms before
             // the timeline loops.
             ExpectPause(group, 1, 1500);
         }},
        {"Random Points", "Random Points", "TPointSeries", "TDuvAnimationTool", false, true,
         [](TChart& chart, TDuvAnimationTool& group) {
             ASSERT_EQ(group.Animations().Count(), 1);
             auto* random = AnimationAt<TRandomPointsAnimation>(group, 0);
             ASSERT_NE(random, nullptr);
             auto& points = SeriesAt<TPointSeries>(chart, 0);
             EXPECT_EQ(random->Series(), &points);
             EXPECT_FALSE(chart.View3D());
             EXPECT_TRUE(points.ColorEachPoint());
             EXPECT_EQ(points.Pointer().Style(), psCircle);
         }},
        {"Rotate Chart", "Rotate Chart", "TBarSeries", "TDuvAnimationTool", false, true,
         [](TChart& chart, TDuvAnimationTool& group) {
             ASSERT_EQ(group.Animations().Count(), 1);
             auto* rotate = AnimationAt<TRotate3DAnimation>(group, 0);
             ASSERT_NE(rotate, nullptr);
             EXPECT_EQ(rotate->Series(), chart.GetSeries(0));
         }},
        {"Progressive Lines", "Progressive Lines", "TLineSeries", "TDuvAnimationTool", true, false,
         [](TChart& chart, TDuvAnimationTool& group) {
             ExpectSecondSeriesInPaletteColour(chart);
             ASSERT_EQ(group.Animations().Count(), 1);
             auto* lines = AnimationAt<TLineAnimation>(group, 0);
             ASSERT_NE(lines, nullptr);
             EXPECT_EQ(lines->Chart(), &chart);
             EXPECT_EQ(lines->Duration(), 3000);
             EXPECT_EQ(lines->Timing(), atSquare);
             EXPECT_FALSE(chart.View3D());
             for (int i = 0; i < chart.CountSeries(); ++i) {
                 auto& line = SeriesAt<TLineSeries>(chart, i);
                 EXPECT_EQ(line.Pen().Width(), 3);
                 EXPECT_EQ(line.DrawStyle(), dsCurve);
             }
         }},
        {"Series Transition", "Series Transition", "TBarSeries", "TDuvAnimationTool", true, false,
         [](TChart& chart, TDuvAnimationTool& group) {
             ExpectSecondSeriesInPaletteColour(chart);
             ASSERT_EQ(group.Animations().Count(), 2);
             auto* transition = AnimationAt<TSeriesTransitionAnimation>(group, 0);
             ASSERT_NE(transition, nullptr);
             EXPECT_EQ(transition->Chart(), &chart);
             EXPECT_EQ(transition->Duration(), 300);
             EXPECT_EQ(transition->Timing(), atCubic);
             EXPECT_EQ(transition->TimingStyle(), atInOut);
             EXPECT_TRUE(transition->OnBegin.Assigned());
             // The transition takes 300 ms of a 2000 ms loop, which leaves the new layout standing
             // still for the rest.
             ExpectPause(group, 1, 2000);
         }},
    };
    // Names a folder for pictures of the demos; when it is unset or empty the test saves nothing
    // and checks the same things.
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    if (!shots.isEmpty()) QDir().mkpath(shots);
    for (const TEntryCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        // Seeding again for each case keeps random sample values independent of the cases that ran
        // before it.
        SetRandSeed(1);
        TChart* chart = SelectLine(c.Caption);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(ChartsInPanel(), 1);
        EXPECT_EQ(chart->Title()->Text(), c.Title);
        ASSERT_GT(chart->CountSeries(), 0);
        EXPECT_EQ(chart->GetSeries(0)->ClassType().Name(), c.SeriesClass);
        EXPECT_GT(chart->GetSeries(0)->PointCount(), 0);
        EXPECT_EQ(chart->Tools()->Count(), 0);
        ASSERT_EQ(chart->Animations()->Count(), 1);
        TDuvAnimationTool* group = DemoGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->ClassType().Name(), c.GroupClass);
        // One flag answers both checks: a demo that plays on selection must also loop, and one
        // that waits must not.
        EXPECT_EQ(group->IsPlaying(), c.PlaysAtOnce);
        EXPECT_EQ(group->Animate()->Loop(), c.PlaysAtOnce);
        QPushButton* button = AnimateButton();
        EXPECT_EQ(button != nullptr, c.HasAnimateButton);
        if (button) {
            EXPECT_EQ(button->text(), "&Animate !");
            EXPECT_EQ(TToolDemosBase::TagOf(button), group);
        }
        // An ASSERT that fails inside the lambda ends only the lambda, so the chart is still drawn
        // below and the next case still runs.
        c.Check(*chart, *group);
        TDuvPanelHost* host = DemoHost();
        ASSERT_NE(host, nullptr);
        // Grabbing the panel makes it paint at once, so the demo's drawing code runs even though
        // no event loop does.
        const QImage shown = host->grab().toImage();
        EXPECT_FALSE(shown.isNull());
        // Spaces become dashes in the file name: "Rotate Chart" is saved as
        // animdemo-Rotate-Chart.png.
        if (!shots.isEmpty()) shown.save(shots + "/animdemo-" + QString(c.Caption).replace(' ', '-') + ".png");
    }
}

// The plain group class and the kinds without a demo show no chart, also right after a demo.
TEST_F(AnimationDemos, EntriesWithoutDemoShowNone)
{
    for (const char* caption : {"Number", "Animation", "Colors", "Toggle", "Sinus", "PlaySound",
                                "Animate Series Values", "CustomExpand"}) {
        SCOPED_TRACE(caption);
        // Transform is selected anew before each caption so that there is a demo to clear away;
        // otherwise the panel would already be empty from the second caption on.
        ASSERT_NE(SelectLine("Transform"), nullptr);
        EXPECT_EQ(SelectLine(caption), nullptr);
        EXPECT_EQ(ChartsInPanel(), 0);
        EXPECT_EQ(AnimateButton(), nullptr);
    }
}

// Frames of the demo's player on the hand clock, step ms apart, until done answers true or the
// limit of frames is reached.
void PlayFrames(animtest::HandClock& clock, TDuvAnimate& player, int step, int frames,
                const std::function<bool()>& done)
{
    // The done check comes before each frame, so it also sees the state before the first one, but
    // it is not asked again after the last frame the limit allows.
    for (int i = 0; i < frames && !done(); ++i) {
        // Time moves on before the frame is played; the other way round each frame would show the
        // time of the one before.
        clock.Now += step;
        player.NextFrame(nullptr);
    }
}

// Each time the transform ends, the player looping, the demo shows the next effect: the eight
// slide directions, then zoom in, then zoom out, then the slides from the start again.
TEST_F(AnimationDemos, TransformStopStepsTheEffects)
{
    // This demo plays as soon as it is selected, so the clock has to be there before SelectLine
    // for the start to fall on its time.
    animtest::HandClock clock(1000);
    ASSERT_NE(SelectLine("Transform"), nullptr);
    TDuvAnimationTool* group = DemoGroup();
    ASSERT_NE(group, nullptr);
    auto* transform = AnimationAt<TTransformAnimation>(*group, 0);
    ASSERT_NE(transform, nullptr);
    // The expected list begins with the effect after this one, so the test stops here if the demo
    // starts elsewhere.
    ASSERT_EQ(transform->TranslateStyle(), ttFromLeft);
    ASSERT_EQ(transform->ZoomStyle(), tzNone);
    using TStyle = std::pair<TTransformTranslate, TTransformZoom>;
    // Twelve steps make more than one full round of ten effects: the seven slides left after
    // ttFromLeft, the two zooms, then the first three slides again.
    const TStyle expected[] = {
        {ttFromRight, tzNone},       {ttFromTop, tzNone},         {ttFromBottom, tzNone},
        {ttFromTopLeft, tzNone},     {ttFromTopRight, tzNone},    {ttFromBottomLeft, tzNone},
        {ttFromBottomRight, tzNone}, {ttNone, tzIn},              {ttNone, tzOut},
        {ttFromLeft, tzNone},        {ttFromRight, tzNone},       {ttFromTop, tzNone},
    };
    std::vector<TStyle> seen;
    // Starting from the effect already shown keeps it out of the record. The limit of 13 * 16 =
    // 208 frames covers 20800 ms, while twelve loops need 18000 ms.
    TStyle last{transform->TranslateStyle(), transform->ZoomStyle()};
    // A loop of the timeline lasts 1500 ms; twelve of them at 100 ms a frame, with room to spare.
    PlayFrames(clock, *group->Animate(), 100, 13 * 16, [&] {
        // Slide and zoom are compared as a pair, so a step that changes both, as from
        // ttFromBottomRight to tzIn, is recorded once.
        const TStyle now{transform->TranslateStyle(), transform->ZoomStyle()};
        if (now != last) seen.push_back(now);
        last = now;
        return seen.size() == std::size(expected);
    });
    // Too few steps stop the test here, before the two lists are compared entry by entry.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(seen[i].first, expected[i].first);
        EXPECT_EQ(seen[i].second, expected[i].second);
    }
    EXPECT_TRUE(group->IsPlaying());
}

// Each time the transition begins, the first bar series takes the next stacking layout, from
// mbSelfStack back to mbNone, and the bars move from the old layout to the new one.
TEST_F(AnimationDemos, TransitionBeginStepsTheLayouts)
{
    animtest::HandClock clock(1000);
    TChart* chart = SelectLine("Series Transition");
    ASSERT_NE(chart, nullptr);
    TDuvAnimationTool* group = DemoGroup();
    ASSERT_NE(group, nullptr);
    auto* transition = AnimationAt<TSeriesTransitionAnimation>(*group, 0);
    ASSERT_NE(transition, nullptr);
    auto& bars = SeriesAt<TBarSeries>(*chart, 0);
    // The order in which the layouts must follow one another. For a value not in the list, place
    // answers 6, which no expected place equals, as those run from 0 to 5.
    const TMultiBar cycle[] = {mbNone, mbSide, mbStacked, mbStacked100, mbSideAll, mbSelfStack};
    const auto place = [&](TMultiBar value) {
        return std::find(std::begin(cycle), std::end(cycle), value) - std::begin(cycle);
    };
    // The layout shown at the start counts as the first entry, so eight entries mean seven steps.
    std::vector<TMultiBar> seen{bars.MultiBar()};
    // The first series' bars as the layout now puts them.
    const auto layout = [&] {
        std::vector<TRect> rects(static_cast<std::size_t>(bars.PointCount()));
        for (int i = 0; i < bars.PointCount(); ++i) bars.CalcBarBounds(i, rects[static_cast<std::size_t>(i)]);
        return rects;
    };
    int running = 0, movingToNewLayout = 0;
    // The timeline loops every 2000 ms; eight loops at 50 ms a frame.
    PlayFrames(clock, *group->Animate(), 50, 8 * 41, [&] {
        if (bars.MultiBar() != seen.back()) seen.push_back(bars.MultiBar());
        if (transition->RunState() == 1) {
            ++running;
            const auto& from = transition->StartGeometry();
            const auto& to = transition->EndGeometry();
            // Adds one for a running frame in which the first series' bars head for the layout now
            // set and start from a different one. The empty checks come first because entry 0 is
            // read after them.
            movingToNewLayout += !from.empty() && !to.empty() && to[0] == layout() && from[0] != to[0];
        }
        // Seven steps through six layouts pass the wrap from any starting layout. At 50 ms a
        // frame, 8 * 41 = 328 frames give 16400 ms, a little over eight loops.
        return seen.size() > 7;
    });
    ASSERT_GT(seen.size(), 7u);
    bool wrapped = false;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        // The remainder closes the cycle: after mbSelfStack at place 5 comes (5 + 1) % 6 = 0,
        // which is mbNone.
        EXPECT_EQ(place(seen[i]), (place(seen[i - 1]) + 1) % 6);
        wrapped = wrapped || (seen[i - 1] == mbSelfStack && seen[i] == mbNone);
    }
    EXPECT_TRUE(wrapped);
    // Without a single running frame the next check would compare 0 with 0 and pass while proving
    // nothing.
    EXPECT_GT(running, 0);
    EXPECT_EQ(movingToNewLayout, running);
}

// In the Expand demo the mouse over a point swells its pointer: the tool plays; away from the
// points nothing plays.
TEST_F(AnimationDemos, ExpandPlaysWithTheMouseOverAPoint)
{
    animtest::HandClock clock(1000);
    TChart* chart = SelectLine("Expand");
    ASSERT_NE(chart, nullptr);
    TDuvAnimationTool* group = DemoGroup();
    ASSERT_NE(group, nullptr);
    TDuvPanelHost* host = DemoHost();
    // The panel is drawn before the chart rectangle and the points' screen positions are read
    // below.
    ASSERT_FALSE(host->grab().isNull());
    // One pixel inside the corner of the chart rectangle: within the plotting area, but away from
    // the line's points.
    QTest::mouseMove(host, QPoint(chart->ChartRect.Left + 1, chart->ChartRect.Top + 1));
    EXPECT_FALSE(group->IsPlaying());
    auto& line = SeriesAt<TLineSeries>(*chart, 0);
    const QPoint at(line.GetPointScreenX(2), line.GetPointScreenY(2));
    // Coming in from the pixel beside the point makes the next move a real change of position that
    // ends exactly on it.
    QTest::mouseMove(host, at + QPoint(1, 0));
    QTest::mouseMove(host, at);
    EXPECT_TRUE(group->IsPlaying());
}

// PlayMs has a narrow range: the demo must still play 200 ms before it and have ended 300 ms after
// it. For "Series Animation" that is 1600 and 2100 ms around a duration of 1667 ms.
struct TButtonCase {
    const char* Caption;
    // Longer than one play of the demo.
    int PlayMs;
};

// The Animate button reads "&Stop" while its group plays and "&Animate !" again when the group
// stops by itself at its end or when the button is pressed again.
TEST_F(AnimationDemos, AnimateButtonReadsStopWhilePlaying)
{
    const TButtonCase cases[] = {{"Random Points", 1100}, {"Rotate Chart", 1100}, {"Series Animation", 1800}};
    for (const TButtonCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        animtest::HandClock clock(1000);
        ASSERT_NE(SelectLine(c.Caption), nullptr);
        TDuvAnimationTool* group = DemoGroup();
        QPushButton* button = AnimateButton();
        ASSERT_NE(group, nullptr);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "&Animate !");
        EXPECT_FALSE(group->IsPlaying());

        button->click();
        EXPECT_EQ(button->text(), "&Stop");
        // The accessible name carries no ampersand, which in the button's text only marks the
        // shortcut letter.
        EXPECT_EQ(button->accessibleName(), "Stop");
        EXPECT_TRUE(group->IsPlaying());
        // Stops two frames short of PlayMs, at 16 frames for 1800 ms, to show that neither the
        // group nor the button's text changes early.
        PlayFrames(clock, *group->Animate(), 100, c.PlayMs / 100 - 2, [] { return false; });
        EXPECT_TRUE(group->IsPlaying());
        EXPECT_EQ(button->text(), "&Stop");
        // Up to five more frames take the group past its end with no click, so the text that
        // follows was restored by the group stopping by itself.
        PlayFrames(clock, *group->Animate(), 100, 5, [&] { return !group->IsPlaying(); });
        EXPECT_FALSE(group->IsPlaying());
        EXPECT_EQ(button->text(), "&Animate !");
        EXPECT_EQ(button->accessibleName(), "Animate !");

        // A second play shows that the group can start again after its own end; the next click
        // then stops it before any frame has been played.
        button->click();
        EXPECT_TRUE(group->IsPlaying());
        EXPECT_EQ(button->text(), "&Stop");
        button->click();
        EXPECT_FALSE(group->IsPlaying());
        EXPECT_EQ(button->text(), "&Animate !");
    }
}

// Going from line to line frees the previous demo's chart, group and animations; the gallery
// holds as much after a second round through all lines as after the first.
TEST_F(AnimationDemos, SwitchingFreesThePreviousDemo)
{
    std::size_t objects = 0;
    // The first round sets the number of objects to expect and the second is held against it, so
    // objects made once and kept do not count as a leak, while those left behind by each demo do.
    for (int round = 0; round < 2; ++round) {
        // These references turn null when their component is freed, which plain pointers would
        // not. They are new in each round, so the first row of a round has no earlier demo to
        // check.
        TComponentRef<TChart> chart;
        TComponentRef<TDuvAnimationTool> group;
        TComponentRef<TDuvAnimation> animation;
        for (int row = 0; row < gallery->LBTool->count(); ++row) {
            const std::string caption = gallery->LBTool->item(row)->text().toStdString();
            SCOPED_TRACE(caption);
            // Has to be read before SelectLine, which frees the chart and so empties the
            // reference.
            const bool hadDemo = chart.Get() != nullptr;
            SelectLine(caption);
            if (hadDemo) {
                EXPECT_EQ(chart.Get(), nullptr);
                EXPECT_EQ(group.Get(), nullptr);
                EXPECT_EQ(animation.Get(), nullptr);
            }
            chart = dynamic_cast<TChart*>(gallery->DemoChart());
            group = DemoGroup();
            // A group may hold no animations of its own, so the count is checked before the first
            // is taken; the reference then stays null and its check on the next row passes.
            animation = group && group->Animations().Count() > 0 ? group->Animations().Items(0) : nullptr;
            EXPECT_LE(ChartsInPanel(), 1);
        }
        // Counts children at every depth. Both rounds end on the same last row, so the two counts
        // are taken with the same line selected.
        const std::size_t now = gallery->findChildren<QObject*>().size();
        if (round == 1) {
            EXPECT_EQ(now, objects);
        }
        objects = now;
    }
}

}  // namespace
