// The animation player, the animation base with its timing curves, and the kind list.
#include "chart/tools/DuvAnimate.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "platform/core/ChangeNotice.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/Filer.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"

// ---------------------------------------------------------------- timing curves

namespace {

// Curves are evaluated in double and handed out as Single: the elastic polynomial loses its
// sixth digit to cancellation in Single arithmetic.
double Bounce(double m)
{
    // Four parabolas of equal steepness, shifted and lifted so that they meet at 1. As 2.75 * 2.75
    // = 7.5625, the first reaches 1 at m = 1 / 2.75, and the second starts there with 0.25 + 0.75
    // = 1.
    constexpr double k = 7.5625;
    if (m < 1 / 2.75) return k * m * m;
    if (m < 2 / 2.75) return k * (m - 1.5 / 2.75) * (m - 1.5 / 2.75) + 0.75;
    if (m < 2.5 / 2.75) return k * (m - 2.25 / 2.75) * (m - 2.25 / 2.75) + 0.9375;
    return k * (m - 2.625 / 2.75) * (m - 2.625 / 2.75) + 0.984375;
}

// The raw ease-in shape for x from 0 to 1; the other styles are derived from it in ApplyTiming.
// Results may leave that range: atBack gives 0.0625 - 0.1875 = -0.125 at x = 0.25, so receivers of
// a fraction must cope with that.
double Curve(TAnimationTiming timing, double x)
{
    switch (timing) {
    case atSine: return 1 - std::cos(x * std::numbers::pi / 2);
    case atSquare: return x * x;
    case atExp: return 0.5 * std::pow(2.0, x);
    case atCubic: return x * x * x;
    case atBack: return 4 * x * x * x - 3 * x * x;
    // Bounce has its rebounds near the end; mirroring both axes moves them to the start, as an
    // ease-in needs.
    case atBounce: return 1 - Bounce(1 - x);
    case atElastic: {
        // The large coefficients nearly cancel: at x = 1 they give 33 - 59 + 32 - 5 = 1.
        const double x2 = x * x;
        return 33 * x2 * x2 * x - 59 * x2 * x2 + 32 * x2 * x - 5 * x2;
    }
    case atLinear: break;
    }
    return x;
}

}  // namespace

float ApplyTiming(TAnimationTiming timing, TAnimationTimingStyle style, float fraction)
{
    // A straight line is its own mirror image, so the style makes no difference.
    if (timing == atLinear) return fraction;
    const double f = fraction;
    double x = f;
    if (style == atOut) x = 1 - f;
    if (style == atInOut) x = f > 0.5 ? 2 - 2 * f : 2 * f;
    const double g = Curve(timing, x);
    switch (style) {
    case atIn: return static_cast<float>(g);
    case atOut: return static_cast<float>(1 - g);
    case atInOut: return static_cast<float>(f > 0.5 ? 1 - 0.5 * g : 0.5 * g);
    }
    return static_cast<float>(g);
}

// ---------------------------------------------------------------- animation list

int TAnimations::IndexOf(const TDuvAnimation* animation) const
{
    // Compares addresses without touching the animation, so the player can ask about a pointer
    // whose animation a handler may have freed.
    auto found = std::find(items_.begin(), items_.end(), animation);
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

void TAnimations::Add(TDuvAnimation* animation)
{
    // An animation is listed once at most. Its former player is not told; SetAnimate takes it out
    // there first.
    if (!animation || IndexOf(animation) >= 0) return;
    animation->animate_ = player_;
    items_.push_back(animation);
}

void TAnimations::Remove(TDuvAnimation* animation)
{
    // Leaves the animation's own player pointer as it is; the callers change it themselves.
    const int index = IndexOf(animation);
    if (index >= 0) items_.erase(items_.begin() + index);
}

void TAnimations::Clear()
{
    // The list is emptied before anything is freed, and each player pointer is cleared, so the
    // destructors do not reach back into the list being walked.
    std::vector<TDuvAnimation*> going;
    going.swap(items_);
    for (TDuvAnimation* animation : going) {
        animation->animate_ = nullptr;
        // An animation that owns the player frees it, not the other way round.
        if (animation != player_->Owner()) FreeComponent(animation);
    }
    if (!player_->Going() && player_->OnClear) player_->OnClear(player_);
}

// ---------------------------------------------------------------- frame drawing

namespace {

// Depth counts the frames now open. Panels holds those waiting to be drawn, through references
// that are asked again just before use because handlers may free a panel meanwhile.
struct TFramePanels {
    int Depth = 0;
    std::vector<std::unique_ptr<TComponentRef<TCustomDuvPanel>>> Panels;
};

TFramePanels& FramePanels()
{
    // One queue shared by all players, without a lock: it relies on frames being opened on the
    // user-interface thread.
    static TFramePanels panels;
    return panels;
}

bool PanelGoing(const TCustomDuvPanel* panel) { return !panel || panel->HasState(csDestroying); }

void DrawPanelNow(TCustomDuvPanel* panel)
{
    if (PanelGoing(panel)) return;
    panel->DrawFullPanel();
    // The picture is drawn; a window shows it now instead of at its next paint.
    if (IPanelWindow* window = panel->Window()) window->RepaintWindow();
}

}  // namespace

// The frame that finds the depth at 0 becomes the outermost. When the last timeline frame calls
// Stop, the frame opened there sees depth 1 and leaves the drawing to NextFrame's.
TAnimationFrame::TAnimationFrame() : outer_(FramePanels().Depth++ == 0) {}

TAnimationFrame::~TAnimationFrame()
{
    TFramePanels& frame = FramePanels();
    --frame.Depth;
    if (!outer_) return;
    // After a completed Draw there is nothing left here. Otherwise the queue is taken over first,
    // so the next frame starts with an empty one.
    const auto left = std::move(frame.Panels);
    frame.Panels.clear();
    for (const auto& ref : left) {
        TCustomDuvPanel* panel = ref->Get();
        if (PanelGoing(panel)) continue;
        // An exception leaving a destructor during unwinding would end the program.
        try {
            panel->Invalidate();
        } catch (...) {
            // The frame's own error is on its way to the caller.
        }
    }
}

void TAnimationFrame::Draw()
{
    if (!outer_) return;
    TFramePanels& frame = FramePanels();
    // A drawing may ask for more (its handlers run animations too): taken off one by one, and
    // a drawing that fails leaves the rest to the next paint.
    while (!frame.Panels.empty()) {
        // The entry leaves the queue before its panel is drawn, so a request made during that
        // drawing is queued anew instead of being taken for a duplicate.
        const std::unique_ptr<TComponentRef<TCustomDuvPanel>> ref = std::move(frame.Panels.front());
        frame.Panels.erase(frame.Panels.begin());
        DrawPanelNow(ref->Get());
    }
}

void TAnimationFrame::DrawPanel(TCustomDuvPanel* panel)
{
    if (PanelGoing(panel)) return;
    TFramePanels& frame = FramePanels();
    // With no frame open nobody would empty the queue, so the panel is drawn at once.
    if (frame.Depth == 0) return DrawPanelNow(panel);
    for (const auto& ref : frame.Panels)
        if (ref->Get() == panel) return;
    frame.Panels.push_back(std::make_unique<TComponentRef<TCustomDuvPanel>>());
    frame.Panels.back()->Set(panel);
}

// ---------------------------------------------------------------- player

TDuvAnimate::TDuvAnimate(TComponent* owner) : TCustomDuvPanelLink(owner) {}

TDuvAnimate::~TDuvAnimate()
{
    // Takes the timer event away before the player it calls is gone, and lets the animations
    // finish while they are still listed.
    Stop();
    animations_.Clear();
}

void TDuvAnimate::DeclareProperties(TPropertyDeclarer<TDuvAnimate>& p)
{
    using A = TDuvAnimate;
    p.Boolean("Loop", &A::Loop, &A::SetLoop).Default(false);
    p.Integer("Speed", &A::Speed, &A::SetSpeed).Default(60);
    p.Float("SpeedFactor", &A::SpeedFactor, &A::SetSpeedFactor).Stored([](A& a) { return a.SpeedFactor() != 1.0; });
    p.Event("OnClear", &A::OnClear);
    p.Event("OnContinue", &A::OnContinue);
    p.Event("OnFrame", &A::OnFrame);
    p.Event("OnPause", &A::OnPause);
    p.Event("OnPlay", &A::OnPlay);
    p.Event("OnStop", &A::OnStop);
}

float TDuvAnimate::FrameInterval() const
{
    // A speed of 60 gives about 16.67 ms, which the callers cut to 16. Zero or a negative speed
    // counts as 1, a frame each second.
    return 1000.0f / static_cast<float>(std::max(1, speed_));
}

void TDuvAnimate::SetSpeed(int value)
{
    if (speed_ == value) return;
    speed_ = value;
    // Speed sets how often frames come, not how fast the timeline runs: positions are taken from
    // the clock.
    if (TMultiTimer* timer = AnimationMultiTimer())
        timer->SetEventInterval(static_cast<std::uint32_t>(FrameInterval()), FrameEvent());
}

// The latest end among the enabled animations, or 0 without any. The end is the last millisecond
// inside: a start of 500 and a duration of 1000 give 1499.
int TDuvAnimate::TotalDuration() const
{
    int total = 0;
    for (TDuvAnimation* animation : animations_)
        if (animation->IsEnabled()) total = std::max(total, animation->EndTime());
    return total;
}

void TDuvAnimate::Play()
{
    if (state_ == asPaused) return Continue();
    if (state_ == asPlaying) return;
    TMultiTimer* timer = AnimationMultiTimer();
    // The next frame counts up to 0 and is placed at time 0, however long the preparations below
    // take.
    frame_ = -1;
    startTime_ = static_cast<std::uint32_t>(AnimationClockMs());
    timer->EnsureThread();
    timer->AddEvent(static_cast<std::uint32_t>(FrameInterval()), true, "", 0, nullptr, FrameEvent());
    if (animations_.Count() == 0) return;
    const std::vector<TDuvAnimation*> all(animations_.begin(), animations_.end());
    // Prepared in list order; StopPlaying depends on this when it ends them in reverse.
    for (TDuvAnimation* animation : all)
        if (animation->IsEnabled()) animation->Prepare();
    state_ = asPlaying;
    if (OnPlay) OnPlay(this);
    timer->UpdateThread();
}

void TDuvAnimate::NextFrame(TObject*)
{
    // Opened around the whole step so that panels asked for by several animations, or by a Stop
    // within it, are drawn once.
    TAnimationFrame frame;
    RunFrame();
    frame.Draw();
}

void TDuvAnimate::RunFrame()
{
    ++frame_;
    int t = 0;
    if (frame_ > 0) {
        // Unsigned subtraction survives the wrap of the 32-bit clock value: from 0xFFFFFFF0 to
        // 0x10 is 32 ms.
        const std::uint32_t elapsed = static_cast<std::uint32_t>(AnimationClockMs()) - startTime_;
        // A factor of 2 puts the timeline at 1000 after 500 real milliseconds.
        t = static_cast<int>(Rnd(static_cast<double>(elapsed) * speedFactor_));
    }
    // Walks a copy, since the handlers may add, remove or free animations; each one is looked up
    // in the live list before it is used.
    const std::vector<TDuvAnimation*> all(animations_.begin(), animations_.end());
    for (TDuvAnimation* animation : all) {
        if (animations_.IndexOf(animation) < 0 || !animation->IsEnabled()) continue;
        const int start = animation->StartTime();
        const int duration = animation->Duration();
        // With a start of 200 and a duration of 1000, t = 2300 becomes 200 + 2100 % 1000 = 300.
        int lt = t;
        // A looping animation repeats its own window, from its start on.
        if (animation->Loop() && duration > 0 && t >= start) lt = start + (t - start) % duration;
        // An idle animation is only started in this frame and gets its first fraction in a later
        // one. State 2, paused, is passed over.
        switch (animation->RunState()) {
        case 0:
            if (start <= lt && lt < animation->EndTime()) animation->Start();
            break;
        case 1:
            if (lt > animation->EndTime()) {
                // Frames seldom fall exactly on the end, so the closing value is applied
                // explicitly before finishing.
                if (!animation->TwoWay()) animation->SetFraction(animation->Inverted() ? 0.0f : 1.0f);
                animation->Finish();
                if (animation->Loop()) animation->Start();
            } else {
                // At 750 of 1000 the fraction is 0.75; two-way turns it into 1 - 0.25 * 2 = 0.5 on
                // the way back, and inverting is applied after that.
                float f = static_cast<float>(lt - start) / static_cast<float>(duration);
                if (animation->TwoWay()) f = f > 0.5f ? 1 - (f - 0.5f) * 2 : f * 2;
                if (animation->Inverted()) f = 1 - f;
                animation->SetFraction(f);
            }
            break;
        default: break;
        }
    }
    if (OnFrame) OnFrame(this);
    // Compares the unlooped time, so an animation's own Loop does not keep the player running;
    // only the player's Loop does.
    if (TotalDuration() >= t) return;
    if (loop_) {
        // Begins again at time 0 with the next frame, without preparing the animations again or
        // firing OnPlay and OnStop.
        frame_ = -1;
        startTime_ = static_cast<std::uint32_t>(AnimationClockMs());
    } else {
        Stop();
    }
}

void TDuvAnimate::Pause()
{
    if (state_ != asPlaying) return;
    // The event is disabled, not removed, so Continue can switch it on again.
    if (TMultiTimer* timer = AnimationMultiTimer()) timer->SetEventEnabled(false, FrameEvent());
    for (TDuvAnimation* animation : animations_) animation->Suspend();
    state_ = asPaused;
    if (OnPause) OnPause(this);
}

void TDuvAnimate::Continue()
{
    if (state_ != asPaused) return;
    // Resumed before the timer event is enabled, because RunFrame passes over animations in the
    // paused state.
    for (TDuvAnimation* animation : animations_) animation->Resume();
    state_ = asPlaying;
    if (OnContinue) OnContinue(this);
    if (TMultiTimer* timer = AnimationMultiTimer()) timer->SetEventEnabled(true, FrameEvent());
}

void TDuvAnimate::StepFrame()
{
    if (state_ == asStopped) return;
    NextFrame(nullptr);
    if (state_ == asPlaying) Pause();
}

void TDuvAnimate::Stop()
{
    TAnimationFrame frame;
    StopPlaying();
    frame.Draw();
}

void TDuvAnimate::StopPlaying()
{
    // Comes before the state test because Play on an empty list adds the event but leaves the
    // state stopped.
    if (TMultiTimer* timer = AnimationMultiTimer()) timer->RemoveEvent(FrameEvent());
    frame_ = -1;
    if (state_ == asStopped) return;
    // An OnEnd handler may free animations of the list: each is looked for again before use.
    // They end in the reverse of the order they were prepared in, so each gives back what it
    // found: a later one found what the earlier ones had set for their play.
    std::vector<TDuvAnimation*> all(animations_.begin(), animations_.end());
    std::reverse(all.begin(), all.end());
    for (TDuvAnimation* animation : all) {
        if (animations_.IndexOf(animation) < 0 || !animation->IsEnabled()) continue;
        // Applies to every enabled animation, including those whose start time was not reached
        // yet.
        if (!loop_) animation->SetFraction(1);
        animation->Finish();
        // The handler runs first and may itself free the animation, hence the second lookup before
        // freeing it here.
        if (animation->EndAnimation() && animations_.IndexOf(animation) >= 0) FreeComponent(animation);
    }
    state_ = asStopped;
    // A player being destroyed ends its animations but tells neither the hook nor the handler.
    if (Going()) return;
    if (StopHook) StopHook(this);
    if (OnStop) OnStop(this);
}

void TDuvAnimate::GetChildren(const TGetChildProc& proc, TComponent*)
{
    // An animation that is its own parent is not reported as a child. Elsewhere that setting
    // counts as having no parent.
    for (TDuvAnimation* animation : animations_)
        if (animation->Parent() != animation) proc(animation);
}

// ---------------------------------------------------------------- animation base

TDuvAnimation::TDuvAnimation(TComponent* owner) : TComponent(owner) {}

TDuvAnimation::~TDuvAnimation()
{
    // The pointer is already null when Clear is freeing the animation. Otherwise it leaves the
    // list first, and then siblings that had it as parent are detached.
    if (animate_) {
        animate_->Animations().Remove(this);
        for (TDuvAnimation* other : animate_->Animations())
            if (other->parent_ == this) other->parent_ = nullptr;
    }
    animate_ = nullptr;
    parent_ = nullptr;
}

void TDuvAnimation::DeclareProperties(TPropertyDeclarer<TDuvAnimation>& p)
{
    using A = TDuvAnimation;
    // The defaults repeat the initial field values in the header; change both together.
    p.Integer("Duration", &A::Duration, &A::SetDuration).Default(1000);
    p.Boolean("Enabled", &A::Enabled, &A::SetEnabled).Default(true);
    p.Boolean("Inverted", &A::Inverted, &A::SetInverted).Default(false);
    p.Boolean("Loop", &A::Loop, &A::SetLoop).Default(false);
    p.Component("Parent", &A::Parent, &A::SetParent);
    p.Integer("StartTime", &A::StartTime, &A::SetStartTime).Default(0);
    p.Enum("Timing", &A::Timing, &A::SetTiming).Default(atLinear);
    p.Enum("TimingStyle", &A::TimingStyle, &A::SetTimingStyle).Default(atIn);
    p.String("Title", &A::Title, &A::SetTitle);
    p.Boolean("TwoWay", &A::TwoWay, &A::SetTwoWay).Default(false);
    p.Event("OnBegin", &A::OnBegin);
    p.Event("OnEnd", &A::OnEnd);
    p.Event("OnFrame", &A::OnFrame);
    p.Event("OnStop", &A::OnStop);
}

void TDuvAnimation::SetDuration(int value) { ChangeAndAnnounce(this, duration_, value); }

void TDuvAnimation::SetParent(TDuvAnimation* value)
{
    if (parent_ == value) return;
    // An animation that is its own parent needs no notice of its own end, so that case is skipped
    // when attaching and detaching.
    if (parent_ && parent_ != this) parent_->RemoveFreeNotification(this);
    parent_ = value;
    // A parent that goes leaves its children without one.
    if (parent_ && parent_ != this) parent_->FreeNotification(this);
}

void TDuvAnimation::SetAnimate(TDuvAnimate* player)
{
    if (animate_ == player) return;
    // Leaves the old list before joining the new one, so two players do not list, and later free,
    // the same animation.
    if (animate_) animate_->Animations().Remove(this);
    animate_ = player;
    if (player) player->Animations().Add(this);
}

TDuvAnimate* TDuvAnimation::GetAnimate()
{
    if (!animate_) {
        // The new player is owned by this animation, the case Clear spares from freeing. Add sets
        // animate_, so the result is not null.
        auto* player = new TDuvAnimate(this);
        player->Animations().Add(this);
    }
    return animate_;
}

void TDuvAnimation::SetParentComponent(TComponent* parent)
{
    if (auto* player = dynamic_cast<TDuvAnimate*>(parent)) SetAnimate(player);
}

int TDuvAnimation::StartFrame() const
{
    // 0.06 frames per millisecond is 60 per second: a start of 1000 ms is frame 60.
    return static_cast<int>(Rnd(startTime_ * 0.06));
}

void TDuvAnimation::SetFraction(float fraction)
{
    // Both the effect and the OnFrame handler receive the eased fraction, not the raw one.
    const float eased = ApplyTiming(fraction);
    ApplyFraction(eased);
    if (OnFrame) OnFrame(this, eased);
}

bool TDuvAnimation::EndAnimation()
{
    // Without a handler the answer stays false and the animation is kept.
    bool freeAnimation = false;
    if (OnEnd) OnEnd(this, freeAnimation);
    return freeAnimation;
}

std::string AnimationDescription(const std::string& className)
{
    std::string name = className;
    if (!name.empty() && (name[0] == 'T' || name[0] == 't')) name.erase(0, 1);
    // The bare name "Animation" is kept, so that "TAnimation" does not end up as an empty text.
    // The length test guards the substr call.
    if (!SameIdent(name, "Animation") && name.size() >= 9 && SameIdent(name.substr(name.size() - 9), "Animation"))
        name.erase(name.size() - 9);
    return name;
}

std::string TDuvAnimation::Description() const
{
    return AnimationDescription(ClassType().Name());
}

void TDuvAnimation::Resume()
{
    // Only a paused animation goes back to running; an idle one stays idle and waits for its start
    // time.
    if (runState_ == 2) runState_ = 1;
}

void TDuvAnimation::Suspend()
{
    if (runState_ == 1) runState_ = 2;
}

void TDuvAnimation::Start()
{
    // Set before the handler is called, so OnBegin already sees the animation running.
    runState_ = 1;
    if (OnBegin) OnBegin(this);
}

void TDuvAnimation::Finish()
{
    runState_ = 0;
    if (OnStop) OnStop(this);
}

std::string TDuvAnimation::DisplayName() const
{
    if (!title_.empty()) return title_;
    if (!Name().empty()) return Name();
    return Description();
}

bool TDuvAnimation::IsEnabled() const
{
    if (!enabled_) return false;
    // A disabled parent disables its children through the whole chain.
    return !parent_ || parent_ == this || parent_->IsEnabled();
}

void TDuvAnimation::Assign(const TPersistent* source)
{
    auto* other = dynamic_cast<const TDuvAnimation*>(source);
    // A source of another type is left to the base class.
    if (!other) return TComponent::Assign(source);
    // A copy is another animation of the same effect: it keeps its own tag, place in the
    // timeline's tree, handlers and timing style, and whether its sound holds the timeline up.
    AssignPublishedPropertiesExcept(*this, const_cast<TDuvAnimation&>(*other),
                                    {"Tag", "Parent", "TimingStyle", "Synchronous", "OnBegin", "OnEnd", "OnFrame",
                                     "OnStop", "OnSetValue"});
}

void TDuvAnimation::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    // Older files give the start in frames of a 60-per-second timeline.
    filer.DefineReadOnlyProperty("StartFrame", [this](TReader& reader) {
        const double frames = static_cast<double>(reader.ReadInteger());
        // 60 frames become 60 / 0.06 = 1000 ms. The clamp works on the wide value, before the cast
        // to int could overflow.
        startTime_ = static_cast<int>(std::clamp<long long>(Rnd(frames / 0.06), -0x7FFFFFFFLL, 0x7FFFFFFFLL));
    });
}

void TDuvAnimation::Notification(TComponent* component, TOperation operation)
{
    // A parent moved to another owner (the animation tool takes the animations it reads) is
    // still the parent; only one that goes leaves its children without one.
    if (operation == TOperation::opRemove && component == parent_ && component->HasState(csDestroying)) parent_ = nullptr;
    TComponent::Notification(component, operation);
}

// ---------------------------------------------------------------- kinds

namespace {
// Names and classes are two lists filled and cleared together, so equal positions belong to the
// same kind.
std::vector<std::string>& KindNames()
{
    static std::vector<std::string> names;
    return names;
}
std::vector<const TClassInfo*>& KindClasses()
{
    static std::vector<const TClassInfo*> classes;
    return classes;
}
}  // namespace

void RegisterAnimationKind(const TClassInfo& kind)
{
    // A name already listed is skipped before RegisterClass, so shutdown unregisters each listed
    // kind once.
    for (const std::string& name : KindNames())
        if (SameIdent(name, kind.Name())) return;
    RegisterClass(kind);
    KindNames().push_back(kind.Name());
    KindClasses().push_back(&kind);
}

const std::vector<std::string>& AnimationKindNames()
{
    return KindNames();
}

namespace {
int AnimateUnitStarts = 0;
}  // namespace

// Counted, so a second start and its stop leave the shared timer and the kinds to the first.
void InitializeDuvAnimate()
{
    if (AnimateUnitStarts++ > 0) return;
    CreateAnimationMultiTimer();
    RegisterClass(TDuvAnimate::StaticClass());
    RegisterAnimationKind(TNumberAnimation::StaticClass());
    RegisterAnimationKind(TColorsAnimation::StaticClass());
    RegisterAnimationKind(TToggleAnimation::StaticClass());
    RegisterAnimationKind(TSinusAnimation::StaticClass());
    RegisterAnimationKind(TPlaySoundAnimation::StaticClass());
}

void FinalizeDuvAnimate()
{
    // A stop without a start does nothing, and earlier stops only count down.
    if (AnimateUnitStarts == 0 || --AnimateUnitStarts > 0) return;
    // Last registered goes first, including kinds that other units added to the list. The lists
    // are cleared afterwards because this walk needs them.
    for (auto kind = KindClasses().rbegin(); kind != KindClasses().rend(); ++kind) UnregisterClass(**kind);
    KindClasses().clear();
    KindNames().clear();
    UnregisterClass(TDuvAnimate::StaticClass());
    FreeAnimationMultiTimer();
    // The folder is static state too; emptying it keeps it from carrying over into a later start.
    SetSoundFolder("");
}
