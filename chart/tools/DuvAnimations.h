#pragma once
// Animations of a whole chart: parts that slide, zoom, turn and fade through their drawing
// transforms, series values that grow, points that fly in, a 3D view that spins, lines drawn
// progressively, bars that move to a new layout and pointers that swell; and the animation
// tools that keep players with their animations inside a chart and its file.
//
// What always holds: an animation changes a chart only between its player's Play and Stop and
// gives back at its end what it captured at the start (values, axis ranges, 3D view, pointer
// sizes, the legend's custom flag); value animations write the value arrays in place and tell
// each series once, at the end. A wrapping tool holds exactly one animation once built or read.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/tools/DuvAnimate.h"

class TCustomBarSeries;
class TCustomSeries;
class TSeriesPointer;

QB_ENUM(TTransformFade, tfNone, tfIn, tfOut)
QB_ENUM(TTransformScale, tsNone, tsHorizontal, tsVertical, tsBoth)
QB_ENUM(TTransformTranslate, ttFromLeft, ttFromRight, ttFromTop, ttFromBottom, ttFromTopLeft, ttFromTopRight,
        ttFromBottomLeft, ttFromBottomRight, ttNone)
QB_ENUM(TTransformZoom, tzNone, tzIn, tzOut)
QB_ENUM(TSeriesAnimationLoop, salNo, salOneWay, salCircular)
QB_ENUM(TAnimationTrigger, atMouseClick, atMouseOver)

// ---------------------------------------------------------------- chart animations

class TCustomAnimationChart : public TDuvAnimation {
    QB_CLASS(TCustomAnimationChart, TDuvAnimation)
public:
    explicit TCustomAnimationChart(TComponent* owner) : TDuvAnimation(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TCustomAnimationChart>& p);

    TCustomAxisPanel* Chart() const { return chart_.Get(); }
    void SetChart(TCustomAxisPanel* value);
    TChartSeries* Series() const { return series_.Get(); }
    void SetSeries(TChartSeries* value);

    bool CanAnimate(TObject* object) const override;
    // Series alone when set, else every series of Chart in list order.
    std::vector<TChartSeries*> AnimatedSeries() const;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // Chart or Series is going (or gone).
    bool TargetGoing() const;
    // The chart as a component: a chart being destroyed may no longer be whole.
    TComponent* ChartComponent() const { return chart_.GetComponent(); }
    // The whole panel at once (when a running frame ends), so the frame is on screen before the
    // next one.
    static void DrawAtOnce(TCustomAxisPanel* chart);

private:
    void FinishWithoutSeries();
    TComponentRef<TCustomAxisPanel> chart_{this};
    TComponentRef<TChartSeries> series_{this};
};

class TTransformAnimation : public TCustomAnimationChart {
    QB_CLASS(TTransformAnimation, TCustomAnimationChart)
public:
    explicit TTransformAnimation(TComponent* owner) : TCustomAnimationChart(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TTransformAnimation>& p);

    // For the axis and axis-title targets; an axis of Chart (or of the series' chart).
    TChartAxis* Axis() const;
    void SetAxis(TChartAxis* value) { axis_ = value; }
    bool Clip() const { return clip_; }
    void SetClip(bool value) { ChangeAndAnnounce(this, clip_, value); }
    TTransformFade Fade() const { return fade_; }
    void SetFade(TTransformFade value) { ChangeAndAnnounce(this, fade_, value); }
    int MaxZoom() const { return maxZoom_; }
    void SetMaxZoom(int value) { ChangeAndAnnounce(this, maxZoom_, value); }
    TTransformScale Scale() const { return scale_; }
    void SetScale(TTransformScale value) { ChangeAndAnnounce(this, scale_, value); }
    TTransformTranslate TranslateStyle() const { return translateStyle_; }
    void SetTranslateStyle(TTransformTranslate value) { ChangeAndAnnounce(this, translateStyle_, value); }
    bool UseBounds() const { return useBounds_; }
    void SetUseBounds(bool value) { ChangeAndAnnounce(this, useBounds_, value); }
    TTransformZoom ZoomStyle() const { return zoomStyle_; }
    void SetZoomStyle(TTransformZoom value) { ChangeAndAnnounce(this, zoomStyle_, value); }
    int RotateMin = 0;
    int RotateMax = 0;
    TChartClickedPartStyle Target = cpSeries;

    // Fills the part's transform for the rectangle at the eased fraction.
    void ComputeTransform(TDuvTransform& transform, const TRect& rect, float fraction);
    // The transparency a fading part takes at the fraction.
    int FadeValue(float fraction) const;
    TDuvTransform* LastTransform() const { return last_; }

    void ApplyFraction(float fraction) override;
    bool EndAnimation() override;
    std::string Description() const override { return "Transform"; }
    std::string GetEditorClassName() const override { return "TTransformEditor"; }
    void Assign(const TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

protected:
    void Loaded() override;

private:
    void ApplyToShape(TDuvCustomShape* shape, const TRect& chartRect, float fraction, bool legend);
    void ApplyToSeries(TChartSeries& series, float fraction);
    void RememberTransparency(int value);

    struct TSavedClip {
        explicit TSavedClip(TComponent* holder) : Series(holder) {}
        TComponentRef<TChartSeries> Series;
        bool Clip = false;
    };
    bool clip_ = true;
    TTransformFade fade_ = tfNone;
    int maxZoom_ = 300;
    TTransformScale scale_ = tsNone;
    TTransformTranslate translateStyle_ = ttFromLeft;
    bool useBounds_ = true;
    TTransformZoom zoomStyle_ = tzNone;
    TChartAxis* axis_ = nullptr;
    int pendingAxis_ = -1;
    std::vector<TSavedClip> savedClips_;
    int savedTransparency_ = -1;
    TDuvTransform* last_ = nullptr;
};

class TSeriesAnimation : public TCustomAnimationChart {
    QB_CLASS(TSeriesAnimation, TCustomAnimationChart)
public:
    explicit TSeriesAnimation(TComponent* owner);
    ~TSeriesAnimation() override;
    static void DeclareProperties(TPropertyDeclarer<TSeriesAnimation>& p);

    int DrawEvery = 0;
    TSeriesAnimationLoop LoopStyle() const { return loopStyle_; }
    void SetLoopStyle(TSeriesAnimationLoop value) { ChangeAndAnnounce(this, loopStyle_, value); }
    bool StartAtMin() const { return startAtMin_; }
    void SetStartAtMin(bool value) { ChangeAndAnnounce(this, startAtMin_, value); }
    double StartValue() const { return startValue_; }
    void SetStartValue(double value) { ChangeAndAnnounce(this, startValue_, value); }
    // Set by the series animation tool; Sender is the animation.
    TNotifyEvent StartHook, StepHook, EndHook;

    virtual void AddSeries(TChartSeries& series);
    virtual void InitValues(TChartSeries& series);
    // Whether the series was changed.
    virtual bool AnimateSeries(TChartSeries& series, int index, float fraction);

    void Prepare() override;
    void ApplyFraction(float fraction) override;
    bool EndAnimation() override;
    std::string Description() const override { return "Animate Series Values"; }
    std::string GetEditorClassName() const override { return "TSeriesAnimationEditor"; }

protected:
    // What Prepare captured of one series: its real values and its value axes' range settings.
    struct TAxisState {
        TChartAxis* Axis = nullptr;
        bool Automatic = false, AutomaticMinimum = false, AutomaticMaximum = false;
    };
    struct TSeriesCopy {
        explicit TSeriesCopy(TComponent* holder) : Series(holder) {}
        TComponentRef<TChartSeries> Series;
        // The real values of the mandatory list (and of the other list when it moves too).
        std::vector<double> Values, Other;
        // Where random points start from.
        std::vector<double> RandomValues, RandomOther;
        std::vector<TAxisState> Axes;
        bool Suspended = false;
    };
    TSeriesCopy* CopyOf(const TChartSeries& series);
    // The copy another playing value animation holds of the series: its values are the real ones
    // while the series' own lists show that animation's start level.
    const TSeriesCopy* HeldElsewhere(const TChartSeries& series) const;
    // A series that goes takes its copy's reference with it; the copy is skipped from then on.
    std::vector<std::unique_ptr<TSeriesCopy>> copies_;

private:
    void RestoreSeries(TSeriesCopy& copy);
    // Another playing value animation keeps the legend of that chart frozen.
    const TSeriesAnimation* FreezingElsewhere(const TCustomChart* chart) const;
    TSeriesAnimationLoop loopStyle_ = salNo;
    bool startAtMin_ = true;
    double startValue_ = 0;
    TComponentRef<TCustomChart> frozenLegend_{this};
    bool savedCustomItems_ = false;
};

class TRandomPointsAnimation : public TSeriesAnimation {
    QB_CLASS(TRandomPointsAnimation, TSeriesAnimation)
public:
    explicit TRandomPointsAnimation(TComponent* owner);

    // The same seed gives the same places.
    void SetRandomSeed(std::uint32_t seed) { random_.seed(seed); }

    void AddSeries(TChartSeries& series) override;
    void InitValues(TChartSeries&) override {}
    bool AnimateSeries(TChartSeries& series, int index, float fraction) override;
    std::string Description() const override { return "Random Points"; }

private:
    std::mt19937 random_;
};

class TRotate3DAnimation : public TCustomAnimationChart {
    QB_CLASS(TRotate3DAnimation, TCustomAnimationChart)
public:
    explicit TRotate3DAnimation(TComponent* owner) : TCustomAnimationChart(owner) {}

    void Prepare() override;
    void ApplyFraction(float fraction) override;
    bool EndAnimation() override;
    std::string Description() const override { return "Rotate Chart"; }
    std::string GetEditorClassName() const override { return "TRotate3DAnimEditor"; }

private:
    bool saved3D_ = false, savedOrthogonal_ = false, saved_ = false;
    double savedRotation_ = 0;
};

class TLineAnimation : public TCustomAnimationChart {
    QB_CLASS(TLineAnimation, TCustomAnimationChart)
public:
    explicit TLineAnimation(TComponent* owner) : TCustomAnimationChart(owner) {}

    // Whether any series was set.
    bool SetProgress(float fraction);
    void ApplyFraction(float fraction) override;
    void Finish() override;
    std::string Description() const override { return "Progressive Lines"; }

private:
    std::vector<TComponentRef<TCustomSeries>> switched_;
};

class TSeriesTransitionAnimation : public TCustomAnimationChart {
    QB_CLASS(TSeriesTransitionAnimation, TCustomAnimationChart)
public:
    explicit TSeriesTransitionAnimation(TComponent* owner) : TCustomAnimationChart(owner) {}
    ~TSeriesTransitionAnimation() override;

    // The bar rectangles as they are now: where the bars move from at the next Play.
    void CaptureStart();
    // Per series of Chart, the bar rectangles of each point.
    using TGeometry = std::vector<std::vector<TRect>>;
    TGeometry& StartGeometry() { return start_; }
    TGeometry& EndGeometry() { return end_; }
    float Fraction() const { return fraction_; }
    // The bar-bounds hook the bar series call while the transition plays.
    void BarBounds(TCustomBarSeries* series, int valueIndex, TRect& r);

    void Prepare() override;
    void ApplyFraction(float fraction) override;
    void Finish() override;
    std::string Description() const override { return "Series Transition"; }

private:
    TGeometry Capture();
    void SetHooks(bool installed);
    TGeometry start_, end_;
    float fraction_ = 0;
};

class TCustomExpandAnimation : public TDuvAnimation {
    QB_CLASS(TCustomExpandAnimation, TDuvAnimation)
public:
    explicit TCustomExpandAnimation(TComponent* owner);
    static void DeclareProperties(TPropertyDeclarer<TCustomExpandAnimation>& p);

    int SizeBy = 10;
    TChartClickedPartStyle Target() const { return target_; }
    void SetTarget(TChartClickedPartStyle value) { ChangeAndAnnounce(this, target_, value); }
    TAnimationTrigger Trigger() const { return trigger_; }
    void SetTrigger(TAnimationTrigger value) { ChangeAndAnnounce(this, trigger_, value); }
    // The part it acts on, and the point it last expanded (-2: none).
    TChartHitResult Part;
    int LastIndex = -2;
    void SetPart(const TChartHitResult& part);

    void Prepare() override;
    void ApplyFraction(float fraction) override;
    bool EndAnimation() override;
    std::string GetEditorClassName() const override { return "TExpandAnimationEdit"; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TSeriesPointer* PartPointer();
    TChartClickedPartStyle target_ = cpSeriesPointer;
    TAnimationTrigger trigger_ = atMouseOver;
    TComponentRef<TCustomChartSeries> series_{this};
    int savedHoriz_ = 0, savedVert_ = 0;
    bool saved_ = false;
};

// ---------------------------------------------------------------- animation tools

// A player with any animations in a chart: stored in the chart's file, played from the editor.
class TDuvAnimationTool : public TDuvCustomAnimation {
    QB_CLASS(TDuvAnimationTool, TDuvCustomAnimation)
public:
    explicit TDuvAnimationTool(TComponent* owner);
    ~TDuvAnimationTool() override;
    static void DeclareProperties(TPropertyDeclarer<TDuvAnimationTool>& p);

    // Made on first use, owned by the tool.
    TDuvAnimate* Animate();
    TDuvAnimate* PeekAnimate() const { return player_; }
    void SetAnimate(TDuvAnimate*) {}
    bool Loop();
    void SetLoop(bool value) { Animate()->SetLoop(value); }
    int Speed();
    void SetSpeed(int value) { Animate()->SetSpeed(value); }
    TNotifyEvent GetOnPlay() const;
    void SetOnPlay(const TNotifyEvent& value) { Animate()->OnPlay = value; }
    TNotifyEvent GetOnStop() const;
    void SetOnStop(const TNotifyEvent& value) { Animate()->OnStop = value; }
    bool WrapsOne() const { return wraps_; }

    void Play() override;
    void Stop();
    void Pause();
    void Continue();
    bool IsPlaying() const { return player_ && player_->IsPlaying(); }
    bool IsPaused() const { return player_ && player_->IsPaused(); }
    TAnimations& Animations() { return Animate()->Animations(); }

    void SetParentChart(TCustomAxisPanel* value) override;
    std::string GetDescription() const override { return "Animation"; }
    std::string GetSummary() const override { return "Animation"; }
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    void ReadState(TReader& reader) override;

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    // Takes a stored animation (or player) as its own; a wrapping tool picks its one here.
    virtual void AdoptChildren(const std::vector<TComponent*>& children);
    bool wraps_ = false;

private:
    TDuvAnimate* player_ = nullptr;
    // Read as children and not yet owned by the tool: adopted once the file is whole.
    std::vector<TComponentRef<TComponent>> read_;
};

// A tool behind which exactly one animation works.
class TDuvLegacyAnimation : public TDuvAnimationTool {
    QB_CLASS(TDuvLegacyAnimation, TDuvAnimationTool)
public:
    explicit TDuvLegacyAnimation(TComponent* owner);
    ~TDuvLegacyAnimation() override;

    TDuvAnimation* Animation() const { return animation_; }
    virtual void CreateAnimation() {}
    // Frees the one it held; the new one joins the tool's player.
    virtual void SetAnimation(TDuvAnimation* animation);
    virtual bool AcceptsAnimation(TObject*) const { return false; }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void AdoptChildren(const std::vector<TComponent*>& children) override;

private:
    TDuvAnimation* animation_ = nullptr;
};

// Swells the pointer of the point under the mouse.
class TExpandAnimation : public TDuvLegacyAnimation {
    QB_CLASS(TExpandAnimation, TDuvLegacyAnimation)
public:
    explicit TExpandAnimation(TComponent* owner);
    static void DeclareProperties(TPropertyDeclarer<TExpandAnimation>& p);

    TCustomExpandAnimation* Expand() const { return dynamic_cast<TCustomExpandAnimation*>(Animation()); }
    int SizeBy() const;
    void SetSizeBy(int value);
    // Duration in twentieths of a second.
    int Speed() const;
    void SetSpeed(int value);
    TChartClickedPartStyle Target() const;
    void SetTarget(TChartClickedPartStyle value);
    TAnimationTrigger Trigger() const;
    void SetTrigger(TAnimationTrigger value);

    void CreateAnimation() override;
    bool AcceptsAnimation(TObject* object) const override { return dynamic_cast<TCustomExpandAnimation*>(object); }
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) override;
    std::string GetDescription() const override { return "Expand"; }
    std::string GetSummary() const override { return "Expands a chart object by a given size."; }
};

class TSeriesAnimationTool;
using TSeriesAnimationStep = TEvent<void(TSeriesAnimationTool* sender, int step)>;

// Grows the values of series from a start level.
class TSeriesAnimationTool : public TDuvLegacyAnimation {
    QB_CLASS(TSeriesAnimationTool, TDuvLegacyAnimation)
public:
    explicit TSeriesAnimationTool(TComponent* owner);
    static void DeclareProperties(TPropertyDeclarer<TSeriesAnimationTool>& p);

    TSeriesAnimation* SeriesAnimation() const { return dynamic_cast<TSeriesAnimation*>(Animation()); }
    // Each reads the wrapped animation (a default without one) and writes it (nothing without one).
    int Delay() const;
    void SetDelay(int value);
    int DrawEvery() const;
    void SetDrawEvery(int value);
    int Duration() const;
    void SetDuration(int value);
    TSeriesAnimationLoop Loop() const;
    void SetLoop(TSeriesAnimationLoop value);
    TChartSeries* Series() const;
    void SetSeries(TChartSeries* value);
    bool StartAtMin() const;
    void SetStartAtMin(bool value);
    double StartValue() const;
    void SetStartValue(double value);

    TNotifyEvent OnStart, OnStop;
    TSeriesAnimationStep OnStep;

    // The length in ms of a number of frames of a 60-per-second timeline (older files' "Steps").
    static int StepsDuration(long long steps);

    // Plays unless playing.
    void Execute();
    void CreateAnimation() override;
    bool AcceptsAnimation(TObject* object) const override { return dynamic_cast<TSeriesAnimation*>(object); }
    void SetAnimation(TDuvAnimation* animation) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    std::string GetDescription() const override { return "Series Animation"; }
    std::string GetSummary() const override { return "Animate Series points"; }
    std::string GetEditorClassName() const override { return "TSeriesAnimToolEditor"; }
    void DefineProperties(TFiler& filer) override;

protected:
    void AdoptChildren(const std::vector<TComponent*>& children) override;

private:
    // A length read before the file brought the animation.
    int pendingDuration_ = -1;
    void Started(TObject*);
    void Stepped(TObject*);
    void Ended(TObject*);
};

void DuvAnimationsInitialization();
void DuvAnimationsFinalization();
