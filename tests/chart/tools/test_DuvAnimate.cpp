/*
 * Checks how the animation player moves through time and how animations are configured and eased.
 * The Timeline tests set a clock by hand and call NextFrame themselves, so no real time passes; a
 * logging animation writes down its starts, fractions and finishes, and the tests compare that
 * text and the player's state. The Animation tests cover derived values, names, links between
 * parent, child and player, and copying. The Easing tests hold ApplyTiming against Qt's curves, a
 * Python script and values worked out by hand.
 */
#include <gtest/gtest.h>

#include <QEasingCurve>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "chart/engine/support_ChartEngine.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/support_AnimateTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "support/TestSupport.h"

namespace {

// Three decimals are enough to tell single milliseconds of a 1000 ms animation apart and keep
// float noise out of the compared text.
std::string FloatText(float f)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(f));
    return buffer;
}

// Writes what the player does to it into a log.
class TLogAnimation : public TDuvAnimation {
public:
    using TDuvAnimation::TDuvAnimation;
    // Has to be set before the player runs the animation, as the overrides write through it
    // without a check; Timeline's Add does so.
    std::vector<std::string>* Log = nullptr;
    void ApplyFraction(float f) override { Log->push_back(FloatText(f)); }
    void Start() override
    {
        // Logged before the base class acts, so entries made from within its Start would follow
        // this one.
        Log->push_back("start");
        TDuvAnimation::Start();
    }
    void Finish() override
    {
        Log->push_back("finish");
        TDuvAnimation::Finish();
    }
};

// A player with a hand-set clock and a log shared by the animations added to it. Time moves when a
// test sets clock.Now, usually through FrameAt, and the log tells what the player did in response.
struct Timeline : testing::Test {
    void SetUp() override { toolstest::StartToolsModules(); }
    // The defaults give a window from 500 to 1499 ms, its last millisecond included. The animation
    // logs into the fixture's log and is handed to the player's list.
    TLogAnimation* Add(int startTime = 500, int duration = 1000)
    {
        auto* animation = new TLogAnimation(nullptr);
        animation->Log = &log;
        animation->SetStartTime(startTime);
        animation->SetDuration(duration);
        player.Animations().Add(animation);
        return animation;
    }
    // One frame at that clock; answers what it logged.
    std::string FrameAt(std::int64_t ms)
    {
        clock.Now = ms;
        // Emptied first, so the answer holds this frame's entries alone and not those of an
        // earlier Play or frame. A frame that logs nothing gives an empty string.
        log.clear();
        player.NextFrame(nullptr);
        std::string joined;
        for (const std::string& entry : log) joined += (joined.empty() ? "" : " ") + entry;
        return joined;
    }
    // Clock and log are declared before the player and so outlive it, as members are destroyed in
    // reverse order.
    animtest::HandClock clock;
    std::vector<std::string> log;
    TScopedComponent<TDuvAnimate> player{nullptr};
};

// One frame of a case: the clock in milliseconds, the joined log expected from FrameAt, and the
// player's state afterwards.
struct FrameStep {
    std::int64_t Clock;
    const char* Logged;
    TAnimationState After;
};
// One setting of the three switches with the frames to play through; the steps need rising clocks,
// as they are played in order on one running player.
struct TimelineCase {
    const char* Name;
    bool Inverted, TwoWay, Loop;
    std::vector<FrameStep> Steps;
};

TEST_F(Timeline, WindowOfStartTime500AndDuration1000)
{
    // At 750 ms a quarter of the window has passed: (750 - 500) / 1000 = 0.250, inverted 0.750.
    // Two way runs up and back within the same window, so it doubles to 0.500 at 750, peaks at
    // 1000 and is back at 0.500 at 1250. The frame that starts an animation logs no fraction.
    const TimelineCase cases[] = {
        {"plain", false, false, false,
         {{0, "", asPlaying}, {499, "", asPlaying}, {500, "start", asPlaying}, {750, "0.250", asPlaying},
          {1499, "0.999", asPlaying},
          // The end fraction, then Stop's own fraction 1 for an enabled animation.
          {1500, "1.000 finish 1.000 finish", asStopped}}},
        {"inverted", true, false, false,
         {{0, "", asPlaying}, {500, "start", asPlaying}, {750, "0.750", asPlaying},
          {1500, "0.000 finish 1.000 finish", asStopped}}},
        {"two way", false, true, false,
         {{0, "", asPlaying}, {500, "start", asPlaying}, {750, "0.500", asPlaying}, {1000, "1.000", asPlaying},
          {1250, "0.500", asPlaying}, {1500, "finish 1.000 finish", asStopped}}},
        // Looping windows count from their own start: never a fraction below 0.
        {"loop", false, false, true,
         {{0, "", asPlaying}, {500, "start", asPlaying}, {1200, "0.700", asPlaying}, {1499, "0.999", asPlaying}}},
    };
    for (const TimelineCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this the previous case's animation would stay in the list and log along.
        player.Animations().Clear();
        TLogAnimation* animation = Add();
        animation->SetInverted(c.Inverted);
        animation->SetTwoWay(c.TwoWay);
        animation->SetLoop(c.Loop);
        // The previous case left the clock at its last step, so it goes back to the first one
        // before Play.
        clock.Now = c.Steps.front().Clock;
        player.Play();
        for (const FrameStep& step : c.Steps) {
            EXPECT_EQ(FrameAt(step.Clock), step.Logged) << "at " << step.Clock;
            EXPECT_EQ(player.State(), step.After) << "at " << step.Clock;
        }
        // The looping case is still playing here, and the next Play has to begin from a stopped
        // player.
        player.Stop();
    }
}

TEST_F(Timeline, OnlyDisabledAnimationsStopAtTheSecondFrame)
{
    Add()->SetEnabled(false);
    // A disabled animation adds nothing to the total, so there is no time to play. Even so the
    // player stays in the playing state for its first frame and stops at the next one.
    EXPECT_EQ(player.TotalDuration(), 0);
    player.Play();
    EXPECT_EQ(FrameAt(0), "");
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(FrameAt(16), "");
    EXPECT_EQ(player.State(), asStopped);
    // A result of -1 means no timer event is registered for the player any more. The event is
    // looked up by its handler, the player object together with NextFrame.
    EXPECT_EQ(AnimationMultiTimer()->FindEvent(TNotifyEvent(static_cast<TDuvAnimate*>(&player), &TDuvAnimate::NextFrame)), -1);
}

TEST_F(Timeline, WindowsAtTheEndsOfIntEndThereAndKeepThePlayerPlaying)
{
    // A file may give the start and the length INT_MAX each: the window ends at INT_MAX, not
    // at a wrapped-round time before it began.
    struct TCase {
        int Start, Duration, End;
    } const cases[] = {
        {INT_MAX, INT_MAX, INT_MAX}, {INT_MAX, 1, INT_MAX}, {0, INT_MAX, INT_MAX - 1}, {INT_MIN, -1, INT_MIN}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Start << " + " << c.Duration);
        player.Animations().Clear();
        EXPECT_EQ(Add(c.Start, c.Duration)->EndTime(), c.End);
        // The total never goes below 0, even where the end is negative.
        EXPECT_EQ(player.TotalDuration(), std::max(c.End, 0));
    }
    player.Animations().Clear();
    // Contrast to the disabled case above: nothing runs yet at either frame, but the total lies
    // far ahead, so the second frame must not stop the player.
    Add(INT_MAX, INT_MAX);
    player.Play();
    EXPECT_EQ(FrameAt(0), "");
    EXPECT_EQ(FrameAt(1000), "");
    EXPECT_TRUE(player.IsPlaying()) << "the animation's window lies ahead";
    player.Stop();
}

TEST_F(Timeline, PlayPauseContinueAndStop)
{
    Add(0, 1000);
    player.Pause();  // a stopped player does not pause
    EXPECT_EQ(player.State(), asStopped);
    player.Play();
    EXPECT_EQ(FrameAt(0), "start");
    player.Play();  // a second Play changes nothing
    // The first frame has number 0, so the second Play neither restarted nor advanced the count.
    EXPECT_EQ(player.FrameCounter(), 0);
    player.Pause();
    EXPECT_TRUE(player.IsPaused());
    // The animation follows its player: run state 2 while paused, 1 once it plays on.
    EXPECT_EQ(player.Animation(0)->RunState(), 2);
    // Kept across the following Play on purpose: pausing switches the event off and continuing
    // switches the same event on again, so the pointer has to stay valid.
    const TTimerEvent* event = AnimationMultiTimer()->Event(
        AnimationMultiTimer()->FindEvent(TNotifyEvent(static_cast<TDuvAnimate*>(&player), &TDuvAnimate::NextFrame)));
    EXPECT_FALSE(event->Enabled);
    player.Play();  // continues
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_TRUE(event->Enabled);
    EXPECT_EQ(player.Animation(0)->RunState(), 1);
    // Drops the "start" logged earlier, so that the comparison sees what Stop alone adds.
    log.clear();
    player.Stop();
    EXPECT_EQ(log, (std::vector<std::string>{"1.000", "finish"}));
    player.Continue();  // a stopped player does not continue
    EXPECT_EQ(player.State(), asStopped);

    // Set on the player here, not on the animation as in the looping timeline case.
    player.SetLoop(true);
    player.Play();
    FrameAt(0);
    log.clear();
    player.Stop();  // with Loop, Stop ends without the end fraction
    EXPECT_EQ(log, (std::vector<std::string>{"finish"}));
}

TEST_F(Timeline, StepFramePausesAfterOneFrame)
{
    Add(0, 1000);
    player.StepFrame();
    // The counter is -1 until a frame has been played.
    EXPECT_EQ(player.FrameCounter(), -1);  // a stopped player does not step
    player.Play();
    clock.Now = 0;
    player.StepFrame();
    EXPECT_TRUE(player.IsPaused());
    EXPECT_EQ(player.FrameCounter(), 0);
}

TEST_F(Timeline, OnEndMayFreeAnimationsWhileStopWalksTheList)
{
    // The first animation's end handler frees the second one and asks for its own release through
    // freeAnimation, both during Stop's walk. FreeAndNil also clears the pointer, so another call
    // of End would not free it twice.
    struct Ender : TObject {
        TDuvAnimation* Other = nullptr;
        void End(TDuvAnimation*, bool& freeAnimation)
        {
            FreeAndNil(Other);
            freeAnimation = true;
        }
    } ender;
    TLogAnimation* first = Add(0, 1000);
    ender.Other = Add(0, 1000);
    Add(0, 1000);
    first->OnEnd = TAnimationEndEvent(&ender, &Ender::End);
    player.Play();
    FrameAt(0);
    player.Stop();
    // Of the three animations the third remains. A walk that kept stale indexes or pointers would
    // skip it or touch a freed one.
    EXPECT_EQ(player.Animations().Count(), 1);
    EXPECT_EQ(player.State(), asStopped);
}

TEST_F(Timeline, SpeedFactorRoundsTimeToTheEvenNeighbour)
{
    Add(0, 1000);
    // At half speed clock 101 means 50.5 ms, which becomes 50, and 103 means 51.5, which becomes
    // 52. Rounding halves up would give 0.051 for the first, cutting off would give 0.051 for the
    // second.
    player.SetSpeedFactor(0.5);
    player.Play();
    EXPECT_EQ(FrameAt(0), "start");
    EXPECT_EQ(FrameAt(101), "0.050");  // 50.5 ms
    EXPECT_EQ(FrameAt(103), "0.052");  // 51.5 ms
}

TEST_F(Timeline, FrameIntervalAndSpeed)
{
    // The interval is 1000 / speed in whole milliseconds, cut off: 60 gives 16 and 2000 gives 0. A
    // speed of 0 or below counts as one frame per second.
    const std::pair<int, int> cases[] = {{60, 16}, {0, 1000}, {-3, 1000}, {1000, 1}, {2000, 0}};
    for (const auto& [speed, interval] : cases) {
        player.SetSpeed(speed);
        EXPECT_EQ(static_cast<int>(player.FrameInterval()), interval) << speed;
    }
    player.SetSpeed(60);
    Add(0, 1000);
    player.Play();
    // Changing the speed during play has to reach the timer event already registered: 1000 / 25 =
    // 40 ms.
    player.SetSpeed(25);
    TMultiTimer* timer = AnimationMultiTimer();
    EXPECT_EQ(timer->Event(timer->FindEvent(TNotifyEvent(static_cast<TDuvAnimate*>(&player), &TDuvAnimate::NextFrame)))->Interval, 40u);
}

TEST(Animation, DerivedValuesAndNames)
{
    toolstest::StartToolsModules();
    TScopedComponent<TDuvAnimation> animation(nullptr);
    animation.SetStartTime(500);
    // 500 + 1000 - 1, with the duration an animation has from the start.
    EXPECT_EQ(animation.EndTime(), 1499);
    // Frames are counted at 60 per second, so 500 ms is frame 30.
    EXPECT_EQ(animation.StartFrame(), 30);
    animation.SetStartTime(25);  // 1.5 frames
    EXPECT_EQ(animation.StartFrame(), 2);
    // The description drops the leading T and a trailing "Animation" in whatever case.
    // "TAnimation" keeps its second part, as nothing would be left otherwise.
    const std::pair<const char*, const char*> descriptions[] = {
        {"TNumberAnimation", "Number"}, {"TAnimation", "Animation"}, {"TPlaySoundAnimation", "PlaySound"},
        {"TFadeANIMATION", "Fade"}, {"TSwing", "Swing"}};
    for (const auto& [name, description] : descriptions) EXPECT_EQ(AnimationDescription(name), description);
    // The display name falls back in steps: the title if set, else the name, else the description
    // of the class.
    EXPECT_EQ(animation.DisplayName(), "Duv");
    animation.SetName("Grow");
    EXPECT_EQ(animation.DisplayName(), "Grow");
    animation.SetTitle("Growing");
    EXPECT_EQ(animation.DisplayName(), "Growing");
    EXPECT_EQ(animation.GetEditorClassName(), "TAnimationEditor");
    // The chart animations follow the property and sound ones.
    EXPECT_EQ(AnimationKindNames(),
              (std::vector<std::string>{"TNumberAnimation", "TColorsAnimation", "TToggleAnimation", "TSinusAnimation",
                                        "TPlaySoundAnimation", "TTransformAnimation", "TSeriesAnimation",
                                        "TRandomPointsAnimation", "TRotate3DAnimation", "TLineAnimation",
                                        "TSeriesTransitionAnimation", "TCustomExpandAnimation"}));
}

TEST(Animation, ParentAndPlayer)
{
    toolstest::StartToolsModules();
    // Held by a plain pointer because the test frees it halfway, to see the links to it disappear.
    auto* parent = new TDuvAnimation(nullptr);
    TScopedComponent<TDuvAnimation> child(nullptr);
    child.SetParent(parent);
    parent->SetEnabled(false);
    // The child's own switch was not touched; a disabled parent is enough to disable it.
    EXPECT_FALSE(child.IsEnabled());
    // No player was set, so asking for one makes it, owned by the child and with the child as its
    // first animation.
    TDuvAnimate* player = child.GetAnimate();
    EXPECT_EQ(player->Owner(), &child);
    EXPECT_EQ(player->Animation(0), &child);
    parent->SetAnimate(player);
    EXPECT_EQ(player->Animations().Count(), 2);
    parent->Free();
    // Freeing the parent has to clear the child's link and its entry in the player's list, or both
    // would point to freed memory.
    EXPECT_EQ(child.Parent(), nullptr);
    EXPECT_EQ(player->Animations().Count(), 1);
}

TEST(Animation, AssignCopiesTimingButNotStyleParentOrEvents)
{
    toolstest::StartToolsModules();
    // The parent exists so that the source has a link which Assign must not carry over.
    TScopedComponent<TDuvAnimation> source(nullptr), target(nullptr), parent(nullptr);
    source.SetDuration(300);
    source.SetEnabled(false);
    source.SetInverted(true);
    source.SetLoop(true);
    source.SetStartTime(40);
    source.SetTitle("t");
    source.SetTiming(atBounce);
    source.SetTwoWay(true);
    source.SetTimingStyle(atOut);
    source.SetParent(&parent);
    struct Handler : TObject {
        void Begin(TObject*) {}
    } handler;
    source.OnBegin = TNotifyEvent(&handler, &Handler::Begin);
    target.Assign(&source);
    EXPECT_EQ(target.Duration(), 300);
    EXPECT_FALSE(target.Enabled());
    EXPECT_TRUE(target.Inverted() && target.Loop() && target.TwoWay());
    EXPECT_EQ(target.StartTime(), 40);
    EXPECT_EQ(target.Title(), "t");
    EXPECT_EQ(target.Timing(), atBounce);
    // The source has atOut, so atIn shows that the target kept its own style.
    EXPECT_EQ(target.TimingStyle(), atIn);
    EXPECT_EQ(target.Parent(), nullptr);
    EXPECT_FALSE(target.OnBegin.Assigned());
}

// ---------------------------------------------------------------- easing

TEST(Easing, AgreesWithQtsCurves)
{
    // The columns are in, out and in-out, in the order of the styles array below; the inner loop
    // pairs them by index.
    const std::pair<TAnimationTiming, QEasingCurve::Type> cases[][3] = {
        {{atSquare, QEasingCurve::InQuad}, {atSquare, QEasingCurve::OutQuad}, {atSquare, QEasingCurve::InOutQuad}},
        {{atCubic, QEasingCurve::InCubic}, {atCubic, QEasingCurve::OutCubic}, {atCubic, QEasingCurve::InOutCubic}},
        {{atSine, QEasingCurve::InSine}, {atSine, QEasingCurve::OutSine}, {atSine, QEasingCurve::InOutSine}},
        {{atBounce, QEasingCurve::InBounce}, {atBounce, QEasingCurve::OutBounce}, {atBounce, QEasingCurve::InOutBounce}},
    };
    const TAnimationTimingStyle styles[] = {atIn, atOut, atInOut};
    for (const auto& row : cases) {
        for (int s = 0; s < 3; ++s) {
            const QEasingCurve judge(row[s].second);
            // Takes 101 points, both ends included, where curves most easily miss 0 or 1. Both
            // sides get the same float, so its rounding doesn't count as a difference.
            for (int i = 0; i <= 100; ++i) {
                const float f = static_cast<float>(i) / 100;
                EXPECT_NEAR(ApplyTiming(row[s].first, styles[s], f), judge.valueForProgress(f), 1e-6)
                    << row[s].first << " " << s << " " << i;
            }
        }
    }
}

TEST(Easing, AgreesWithTheFormulasInPython)
{
    const std::string script = qbtest::TestDataRoot() + std::string("/animation/easing.py");
    // The script prints four values per point: timing, style, step in hundredths and the expected
    // result. Timing and style are cast straight to the enums, so their numbers have to match the
    // declared order.
    std::istringstream values(enginetest::Run({"/usr/bin/python3", script}));
    int timing = 0, style = 0, step = 0, count = 0;
    double expected = 0;
    while (values >> timing >> style >> step >> expected) {
        const float f = static_cast<float>(step) / 100;
        EXPECT_NEAR(ApplyTiming(static_cast<TAnimationTiming>(timing), static_cast<TAnimationTimingStyle>(style), f),
                    expected, 1e-6)
            << timing << " " << style << " " << step;
        ++count;
    }
    // The reading loop ends quietly at missing or unreadable output, so the count proves that all
    // 1212 points were compared.
    EXPECT_EQ(count, 4 * 3 * 101);
}

TEST(Easing, SpotValues)
{
    // Out mirrors in as 1 - in(1 - f): the square at 0.5 gives 1 - 0.25 = 0.75. The exponential
    // curve begins at 0.5 rather than 0, so its out form ends at 0.5 and its in-out form at 0.5 +
    // 0.5 / 2 = 0.75. Linear gives the fraction back whatever the style, and back and elastic may
    // go below 0 on the way.
    const struct {
        TAnimationTiming Timing;
        TAnimationTimingStyle Style;
        float Fraction;
        double Expected;
    } cases[] = {
        {atSquare, atOut, 0.5f, 0.75},        {atSine, atIn, 0.5f, 0.2928932},     {atBounce, atIn, 0.75f, 0.52734375},
        {atElastic, atIn, 0.25f, -0.0107421875}, {atBack, atIn, 0.5f, -0.25},      {atElastic, atIn, 0, 0},
        {atElastic, atIn, 1, 1},              {atExp, atIn, 0, 0.5},               {atExp, atIn, 1, 1},
        {atExp, atOut, 1, 0.5},               {atExp, atInOut, 1, 0.75},           {atLinear, atOut, 0.3f, 0.3},
        {atLinear, atInOut, 0.8f, 0.8},       {atBack, atIn, 1, 1},                {atBounce, atInOut, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ApplyTiming(c.Timing, c.Style, c.Fraction), c.Expected, 1e-6) << c.Timing << " " << c.Style;
}

}  // namespace
