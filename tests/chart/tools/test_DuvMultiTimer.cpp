#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <memory>

#include "chart/tools/ChartToolsModules.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/support_AnimateTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

struct Counter : TObject {
    int Fired = 0;
    std::function<void()> Then;
    void Fire(TObject*)
    {
        ++Fired;
        if (Then) Then();
    }
    TNotifyEvent Event() { return TNotifyEvent(this, &Counter::Fire); }
};

// ---------------------------------------------------------------- scheduler on the hand clock

struct TickStep {
    std::int64_t Clock;
    int FiredSoFar;
};
struct SchedulerCase {
    const char* Name;
    std::uint32_t Interval;
    bool Repeat;
    std::vector<TickStep> Steps;
    bool EnabledAtEnd;
};

TEST(MultiTimer, FiresOncePerSlotOnTheHandClock)
{
    const SchedulerCase cases[] = {
        // A new event is due on the first tick, then each time clock div 16 grows.
        {"interval 16", 16, true, {{1000, 1}, {1001, 1}, {1007, 1}, {1008, 2}, {1023, 2}, {1024, 3}}, true},
        // A stall of 100 ms gives one firing, not six.
        {"stall", 16, true, {{1000, 1}, {1100, 2}, {1101, 2}, {1104, 3}}, true},
        {"once", 16, false, {{1000, 1}, {1016, 1}, {2000, 1}}, false},
        // An interval of 0 is due on every tick.
        {"interval 0", 0, true, {{5, 1}, {5, 2}, {5, 3}}, true},
    };
    for (const SchedulerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        animtest::HandClock clock;
        TMultiTimer timer;
        Counter counter;
        timer.AddEvent(c.Interval, c.Repeat, "tag", 7, nullptr, counter.Event());
        for (const TickStep& step : c.Steps) {
            clock.Now = step.Clock;
            timer.Tick();
            EXPECT_EQ(counter.Fired, step.FiredSoFar) << "at " << step.Clock;
        }
        ASSERT_EQ(timer.EventCount(), 1);
        EXPECT_EQ(timer.Event(0)->Enabled, c.EnabledAtEnd);
        EXPECT_EQ(timer.Event(0)->Tag, "tag");
        EXPECT_EQ(timer.Event(0)->Extra, 7);
    }
}

TEST(MultiTimer, TickAnswersWhenTheNextEventIsDue)
{
    animtest::HandClock clock(1000);
    TMultiTimer timer;
    Counter a, b;
    timer.AddEvent(16, true, "", 0, nullptr, a.Event());
    timer.AddEvent(100, true, "", 0, nullptr, b.Event());
    EXPECT_EQ(timer.Tick(), 8);  // 1000 div 16 = 62; slot 63 begins at 1008
    clock.Now = 1008;
    EXPECT_EQ(timer.Tick(), 16);
    timer.SetEventEnabled(false, a.Event());
    timer.SetEventEnabled(false, b.Event());
    EXPECT_FALSE(timer.HasThread());
}

TEST(MultiTimer, CallbackRemovingItsOwnEventEndsTheThreadInTheSameTick)
{
    animtest::HandClock clock(1000);
    TMultiTimer timer;
    Counter self, later;
    bool nilDuringWalk = false;
    self.Then = [&] {
        timer.RemoveEvent(self.Event());
        nilDuringWalk = timer.EventCount() == 1 && timer.Event(0) == nullptr;
    };
    timer.AddEvent(16, true, "", 0, nullptr, self.Event());
    ASSERT_TRUE(timer.HasThread());
    timer.Tick();
    EXPECT_EQ(self.Fired, 1);
    EXPECT_TRUE(nilDuringWalk);
    EXPECT_EQ(timer.EventCount(), 0);  // the nil slot was compacted by the same tick
    EXPECT_FALSE(timer.HasThread());
    // The next need makes a new worker.
    timer.AddEvent(16, true, "", 0, nullptr, later.Event());
    EXPECT_TRUE(timer.HasThread());
    EXPECT_EQ(timer.ThreadsStarted(), 2);
}

TEST(MultiTimer, IntervalChangeIsDueOnTheNextTick)
{
    animtest::HandClock clock(1000);
    TMultiTimer timer;
    Counter counter;
    timer.AddEvent(16, true, "", 0, nullptr, counter.Event());
    timer.Tick();
    timer.Tick();
    EXPECT_EQ(counter.Fired, 1);
    timer.SetEventInterval(40, counter.Event());
    timer.Tick();
    EXPECT_EQ(counter.Fired, 2);
    EXPECT_EQ(timer.Event(0)->Interval, 40u);
}

TEST(MultiTimer, AddingAnExistingKeyChangesNothing)
{
    animtest::HandClock clock(1000);
    TMultiTimer timer;
    Counter counter;
    timer.AddEvent(16, true, "first", 1, nullptr, counter.Event());
    timer.AddEvent(40, false, "second", 2, nullptr, counter.Event());
    ASSERT_EQ(timer.EventCount(), 1);
    EXPECT_EQ(timer.Event(0)->Interval, 16u);
    EXPECT_EQ(timer.Event(0)->Tag, "first");
    EXPECT_TRUE(timer.Event(0)->Repeat);
    EXPECT_EQ(timer.FindEvent(TNotifyEvent()), -1);
}

TEST(MultiTimer, EventsAddedDuringAWalkWaitForTheNextTick)
{
    animtest::HandClock clock(1000);
    TMultiTimer timer;
    Counter first, added;
    first.Then = [&] { timer.AddEvent(16, true, "", 0, nullptr, added.Event()); };
    timer.AddEvent(16, true, "", 0, nullptr, first.Event());
    timer.Tick();
    EXPECT_EQ(added.Fired, 0);
    timer.Tick();
    EXPECT_EQ(added.Fired, 1);
}

TEST(MultiTimer, CheckMethodDecidesWhetherTheEventTakesPart)
{
    struct Gate : TObject {
        bool Open = false;
        bool Check(TTimerEvent*) { return Open; }
    } gate;
    TMultiTimer timer;
    Counter counter;
    timer.AddEvent(16, true, "", 0, TTimerCheck(&gate, &Gate::Check), counter.Event());
    EXPECT_FALSE(timer.Event(0)->Enabled);
    EXPECT_FALSE(timer.HasThread());
}

// A second start of the tools modules and its stop leave the first start's timer and kinds alone.
TEST(AnimationUnit, ASecondStartAndItsStopKeepTheSharedTimerAndKinds)
{
    toolstest::StartToolsModules();
    TMultiTimer* timer = AnimationMultiTimer();
    ASSERT_NE(timer, nullptr);
    const std::vector<std::string> kinds = AnimationKindNames();
    InitializeChartToolsModules();
    FinalizeChartToolsModules();
    EXPECT_EQ(AnimationMultiTimer(), timer);
    EXPECT_EQ(AnimationKindNames(), kinds);
}

// ---------------------------------------------------------------- the worker thread

// Long enough for any busy machine: a wait this long only catches a worker that is stuck.
constexpr auto kHang = 60s;

std::unique_ptr<TDuvAnimate> PlayerWithOneAnimation(int duration)
{
    auto player = std::make_unique<TScopedComponent<TDuvAnimate>>(nullptr);
    auto* animation = new TDuvAnimation(nullptr);
    animation->SetDuration(duration);
    player->Animations().Add(animation);
    return player;
}

// Counts the worker's ticks, which reach the user-interface thread as calls queued on the
// application object; Then runs as each tick comes up, before the tick itself.
struct TickWatch : QObject {
    int Ticks = 0;
    std::function<void()> Then;
    TickWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~TickWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != QCoreApplication::instance() || event->type() != QEvent::MetaCall) return false;
        ++Ticks;
        if (Then) Then();
        return false;
    }
};

TEST(AnimationThread, LivesOnlyWhilePlayersPlay)
{
    toolstest::StartToolsModules();
    animtest::HandClock clock(1000);
    TMultiTimer* timer = AnimationMultiTimer();
    EXPECT_FALSE(timer->HasThread());
    EXPECT_TRUE(animtest::TasksNamed(kAnimationThreadName).empty());
    const int started = timer->ThreadsStarted();

    auto player = PlayerWithOneAnimation(150);
    Counter frames;
    player->OnFrame = frames.Event();
    player->Play();
    EXPECT_TRUE(timer->HasThread());
    EXPECT_EQ(animtest::TasksNamed(kAnimationThreadName).size(), 1u);
    ASSERT_TRUE(animtest::RunEventsUntil([&] { return frames.Fired > 0; }, kHang));
    // The timeline's time passes on the hand clock: the worker's next tick shows its end.
    clock.Now += 200;
    ASSERT_TRUE(animtest::RunEventsUntil([&] { return !player->IsPlaying(); }, kHang));
    // The frame that ended the timeline removed the event; its tick joined the worker.
    EXPECT_FALSE(timer->HasThread());
    EXPECT_TRUE(animtest::TasksNamed(kAnimationThreadName).empty());

    frames.Fired = 0;
    player->Play();
    EXPECT_EQ(timer->ThreadsStarted(), started + 2);
    ASSERT_TRUE(animtest::RunEventsUntil([&] { return frames.Fired > 0; }, kHang));
    player.reset();
    // Freeing the playing player joined the worker before it returned: no event has to run for it.
    EXPECT_FALSE(timer->HasThread());
    EXPECT_TRUE(animtest::TasksNamed(kAnimationThreadName).empty());
}

TEST(AnimationThread, SleepsBetweenFrames)
{
    toolstest::StartToolsModules();
    auto player = PlayerWithOneAnimation(600000);
    Counter frames;
    player->OnFrame = frames.Event();
    TickWatch watch;
    const std::int64_t interval = static_cast<std::int64_t>(player->FrameInterval());
    const std::int64_t first = AnimationClockMs();
    player->Play();
    ASSERT_TRUE(animtest::RunEventsUntil([&] { return frames.Fired >= 12; }, kHang));
    const std::int64_t last = AnimationClockMs();
    player->Stop();
    // At most one frame per slot of the clock the frames follow, never a flood; a busy machine
    // only makes fewer.
    EXPECT_LE(frames.Fired, last / interval - first / interval + 1);
    // The worker sleeps until the next frame is due: about one tick a frame (a worker that
    // looked every millisecond would tick a dozen times a frame).
    EXPECT_LE(watch.Ticks, 2 * frames.Fired + 2);
}

TEST(AnimationThread, SchedulerGoingWithATickQueuedNeitherWaitsNorCallsIt)
{
    Counter counter;
    auto timer = std::make_unique<TMultiTimer>();
    timer->AddEvent(16, true, "", 0, nullptr, counter.Event());
    // The worker posts a tick and waits for it; the scheduler goes as that tick comes up, before
    // it runs. Waiting for the tick there would never end.
    TickWatch watch;
    watch.Then = [&] {
        const qbtest::HangGuard guard("a scheduler going with a tick queued");
        timer.reset();
    };
    ASSERT_TRUE(animtest::RunEventsUntil([&] { return !timer; }, kHang));
    EXPECT_EQ(watch.Ticks, 1);
    EXPECT_EQ(counter.Fired, 0);
}

}  // namespace
