/*
 * Builds small live charts that show what an animation group class or animation kind does. A table
 * made once pairs each entry with a title, a series class and a set-up function. BuildFor asks the
 * gallery for its selected kind and hands over to BuildDemo, which finds the row, makes the chart,
 * creates the group in it and runs the set-up. A set-up plays in a loop at once, adds an Animate
 * button or waits for the mouse. While a group plays, handlers in the demos object step the
 * effects and restore captions, so the destructor has to detach them.
 */
#include "chart/demos/DuvAnimationDemos.h"

#include <QPushButton>
#include <QString>
#include <algorithm>

#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziPointer.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/widgets/DuvAnimationsGallery.h"
#include "platform/core/ClassRegistry.h"

namespace {

const char* const kAnimateCaption = "&Animate !";

// The gallery translates the demo once it is built; captions set later are translated here.
void SetCaption(QPushButton* button, const char* caption)
{
    const QString text = QString::fromStdString(TranslateString(caption));
    button->setText(text);
    // Works on a copy because remove changes the string in place. Screen readers then get "Animate
    // !" without the mnemonic mark, while the button keeps it.
    button->setAccessibleName(QString(text).remove('&'));
}

// A second series of the class with sample values, in the chart's fourth palette colour, so
// that the two tell apart.
TChartSeries& AddSecondSeries(TAnimationDemos& demos, TChart& chart, const TClassInfo& seriesClass)
{
    TChartSeries& series = *CreateChartSeries(demos.Owner(), &chart, seriesClass);
    series.FillSampleValues(0);
    series.SetSeriesColor(chart.ColorFromPalette(3));
    return series;
}

// An animation of the class, owned by the demo chart, in the group's player.
template <class T>
T& AddAnimation(TChart& chart, TDuvAnimationTool& group)
{
    auto* animation = new T(&chart);
    animation->SetAnimate(group.Animate());
    return *animation;
}

// A plain animation that does nothing but make the timeline last ms.
void LengthenTimeline(TChart& chart, TDuvAnimationTool& group, int ms)
{
    AddAnimation<TDuvAnimation>(chart, group).SetDuration(ms);
}

// Looping matters to the transform and transition demos: their handlers move on to the next effect
// with each round.
void LoopAndPlay(TDuvAnimationTool& group)
{
    group.SetLoop(true);
    group.Play();
}

void AddKindDemos(std::vector<TAnimationDemoRow>& rows)
{
    rows.push_back({"TTransformAnimation", "Transform", "",
                    [](TAnimationDemos& demos, TChart& chart, TDuvAnimationTool& group) {
                        auto& transform = AddAnimation<TTransformAnimation>(chart, group);
                        transform.SetChart(&chart);
                        transform.SetDuration(750);
                        transform.Target = cpSeries;
                        transform.SetMaxZoom(400);
                        transform.SetClip(false);
                        transform.SetFade(tfIn);
                        // The handler picks the effect for the next round, so one animation object
                        // can show them all in turn.
                        transform.OnStop = TNotifyEvent(&demos, &TAnimationDemos::TransformStop);
                        // The effect takes 750 ms of the 1500 ms timeline, which leaves a pause of
                        // 750 ms in each loop.
                        LengthenTimeline(chart, group, 1500);
                        LoopAndPlay(group);
                    }});
    rows.push_back({"TRandomPointsAnimation", "Random Points", "TPointSeries",
                    [](TAnimationDemos& demos, TChart& chart, TDuvAnimationTool& group) {
                        // The unchecked cast relies on the series class named in this row; change
                        // the two together.
                        auto& points = static_cast<TPointSeries&>(DemoFirstSeries(chart));
                        AddAnimation<TRandomPointsAnimation>(chart, group).SetSeries(&points);
                        chart.SetView3D(false);
                        points.SetColorEachPoint(true);
                        points.Pointer().SetStyle(psCircle);
                        demos.AddAnimateButton(chart, group);
                    }});
    rows.push_back({"TRotate3DAnimation", "Rotate Chart", "TBarSeries",
                    [](TAnimationDemos& demos, TChart& chart, TDuvAnimationTool& group) {
                        AddAnimation<TRotate3DAnimation>(chart, group).SetSeries(&DemoFirstSeries(chart));
                        demos.AddAnimateButton(chart, group);
                    }});
    rows.push_back({"TLineAnimation", "Progressive Lines", "",
                    [](TAnimationDemos& demos, TChart& chart, TDuvAnimationTool& group) {
                        AddSecondSeries(demos, chart, TLineSeries::StaticClass());
                        auto& lines = AddAnimation<TLineAnimation>(chart, group);
                        lines.SetChart(&chart);
                        lines.SetDuration(3000);
                        lines.SetTiming(atSquare);
                        chart.SetView3D(false);
                        // Covers the demo's own series and the one added above, so both lines look
                        // alike; series of another type are passed over.
                        for (int i = 0; i < chart.CountSeries(); ++i)
                            if (auto* line = dynamic_cast<TCustomSeries*>(chart.GetSeries(i))) {
                                line->Pen().SetWidth(3);
                                line->SetDrawStyle(dsCurve);
                            }
                        LoopAndPlay(group);
                    }});
    rows.push_back({"TSeriesTransitionAnimation", "Series Transition", "TBarSeries",
                    [](TAnimationDemos& demos, TChart& chart, TDuvAnimationTool& group) {
                        // Gives the stacking layouts a second set of bars to arrange with the
                        // first.
                        AddSecondSeries(demos, chart, TBarSeries::StaticClass());
                        auto& transition = AddAnimation<TSeriesTransitionAnimation>(chart, group);
                        transition.SetChart(&chart);
                        transition.SetDuration(300);
                        transition.SetTiming(atCubic);
                        transition.SetTimingStyle(atInOut);
                        transition.OnBegin = TNotifyEvent(&demos, &TAnimationDemos::TransitionBegin);
                        // The morph takes 300 ms of 2000, so each layout stands still long enough
                        // to be seen.
                        LengthenTimeline(chart, group, 2000);
                        LoopAndPlay(group);
                    }});
}

// These entries name the group's own class rather than an animation inside it. The casts of group
// hold because BuildDemo, given no kind, finds the row by the class it then creates.
void AddToolDemos(std::vector<TAnimationDemoRow>& rows)
{
    rows.push_back({"TExpandAnimation", "Move mouse over points to see animation", "",
                    [](TAnimationDemos&, TChart& chart, TDuvAnimationTool& group) {
                        auto& expand = static_cast<TExpandAnimation&>(group);
                        chart.SetView3D(false);
                        expand.SetTarget(cpSeriesPointer);
                        // Neither Play nor a button is needed here, since the animation is
                        // triggered by the mouse.
                        expand.SetTrigger(atMouseOver);
                        auto& line = static_cast<TCustomSeries&>(DemoFirstSeries(chart));
                        line.Pointer().SetVisible(true);
                        line.Pointer().SetStyle(psCircle);
                    }});
    rows.push_back({"TSeriesAnimationTool", "Series Animation", "TBarSeries",
                    [](TAnimationDemos& demos, TChart& chart, TDuvAnimationTool& group) {
                        auto& values = static_cast<TSeriesAnimationTool&>(group);
                        auto& bars = static_cast<TCustomBarSeries&>(DemoFirstSeries(chart));
                        bars.SetColorEachPoint(true);
                        bars.Shadow()->SetVisible(true);
                        bars.Shadow()->SetSize(5);
                        values.SetSeries(&bars);
                        values.SetStartValue(0);
                        values.SetStartAtMin(false);
                        values.SetDuration(TSeriesAnimationTool::StepsDuration(100));
                        values.SetDrawEvery(1);
                        demos.AddAnimateButton(chart, group);
                    }});
}

}  // namespace

TAnimationDemos::~TAnimationDemos()
{
    // The charts go after this object: a player stopped on the way must not call back into it.
    TDuvAnimate* player = group_ ? group_->PeekAnimate() : nullptr;
    if (!player) return;
    player->OnStop = nullptr;
    // Animations carry handlers of their own: the transform row sets OnStop and the transition row
    // OnBegin, both to methods of this object.
    for (TDuvAnimation* animation : player->Animations()) {
        animation->OnBegin = nullptr;
        animation->OnStop = nullptr;
    }
}

const std::vector<TAnimationDemoRow>& TAnimationDemos::Rows()
{
    // Built on the first call and constant from then on, which keeps the row pointers that RowOf
    // hands out valid.
    static const std::vector<TAnimationDemoRow> rows = [] {
        std::vector<TAnimationDemoRow> all;
        AddToolDemos(all);
        AddKindDemos(all);
        return all;
    }();
    return rows;
}

const TAnimationDemoRow* TAnimationDemos::RowOf(const std::string& entry)
{
    const std::vector<TAnimationDemoRow>& rows = Rows();
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const TAnimationDemoRow& row) { return entry == row.Entry; });
    return found == rows.end() ? nullptr : &*found;
}

TChart* TAnimationDemos::BuildFor(const TClassInfo& toolClass)
{
    const auto* gallery = dynamic_cast<const TDuvAnimationsGallery*>(Gallery);
    // With a gallery of another type, or none, the kind is empty and BuildDemo goes by the class
    // name.
    return BuildDemo(toolClass, gallery ? gallery->SelectedKind() : std::string());
}

TChart* TAnimationDemos::BuildDemo(const TClassInfo& groupClass, const std::string& kind)
{
    // A kind takes precedence over the class: "TLineAnimation" gives the Progressive Lines row
    // whatever the group class, while an empty kind with TSeriesAnimationTool gives Series
    // Animation.
    const TAnimationDemoRow* row = RowOf(kind.empty() ? groupClass.Name() : kind);
    // Returns before a chart is made. The inheritance test is also what makes the unchecked cast
    // of the created tool below valid.
    if (!row || !groupClass.InheritsFrom(TDuvAnimationTool::StaticClass())) return nullptr;
    const TClassInfo* seriesClass = *row->SeriesClass ? GetClass(row->SeriesClass) : nullptr;
    TChart* chart = DemoChart(row->Title, seriesClass);
    // In the chart's animation list, where the Animations page looks, not among its tools.
    group_ = static_cast<TDuvAnimationTool*>(chart->Animations()->CreateTool(groupClass));
    // Comes last because set-ups use the chart's first series and the group, and some start
    // playing straight away.
    if (row->SetUp) row->SetUp(*this, *chart, *group_);
    return chart;
}

QPushButton* TAnimationDemos::AddAnimateButton(TChart& chart, TDuvAnimationTool& group)
{
    // The callback passed here is empty because the real one needs the button's pointer, which
    // exists only once AddButton has returned.
    QPushButton* button = AddButton(chart, &group, kAnimateCaption, [] {});
    // Naming the button as context ends the connection when the button is destroyed.
    QObject::connect(button, &QPushButton::clicked, button, [this, button] { AnimateClick(button); });
    button_ = button;
    group.SetOnStop(TNotifyEvent(this, &TAnimationDemos::GroupStop));
    return button_;
}

void TAnimationDemos::AnimateClick(QPushButton* button)
{
    auto* group = dynamic_cast<TDuvAnimationTool*>(TagOf(button));
    if (!group) return;
    // Set before Stop or Play, so that a GroupStop they cause resets the caption of this button.
    pressed_ = button;
    if (group->IsPlaying()) return group->Stop();
    // The caption changes before Play: if the group stopped during the call, GroupStop would still
    // have the last word.
    SetCaption(button, DemoStopCaption);
    group->Play();
    // A group with nothing to play never starts, so it never stops either.
    if (!group->IsPlaying()) SetCaption(button, kAnimateCaption);
}

void TAnimationDemos::GroupStop(TObject*)
{
    // No button has been pressed when the group was played from code, and then there is no caption
    // to restore.
    if (pressed_) SetCaption(pressed_, kAnimateCaption);
}

void TAnimationDemos::TransformStop(TObject* sender)
{
    auto* transform = dynamic_cast<TTransformAnimation*>(sender);
    if (!transform) return;
    // A translate style other than ttNone means the slides are still running; ttNone means the
    // zooms are, and ZoomStyle tells which one.
    if (transform->TranslateStyle() != ttNone) {
        // Stepping by one relies on the enum's order: the slides follow each other from ttFromLeft
        // and ttNone comes directly after the last, which is the cue for zooming in.
        transform->SetTranslateStyle(static_cast<TTransformTranslate>(static_cast<int>(transform->TranslateStyle()) + 1));
        if (transform->TranslateStyle() == ttNone) transform->SetZoomStyle(tzIn);
    } else if (transform->ZoomStyle() == tzIn) {
        transform->SetZoomStyle(tzOut);
    } else {
        transform->SetTranslateStyle(ttFromLeft);
        transform->SetZoomStyle(tzNone);
    }
}

void TAnimationDemos::TransitionBegin(TObject* sender)
{
    auto* transition = dynamic_cast<TSeriesTransitionAnimation*>(sender);
    if (!transition) return;
    // Has to precede SetMultiBar, since the start of the morph must be the old layout.
    transition->CaptureStart();
    TCustomAxisPanel* chart = transition->Chart();
    // Without a bar series in first place the layout stays as it is, and Prepare still runs.
    auto* bars = chart && chart->CountSeries() > 0 ? dynamic_cast<TCustomBarSeries*>(chart->GetSeries(0)) : nullptr;
    if (bars) {
        const TMultiBar now = bars->MultiBar();
        // Wraps from mbSelfStack to mbNone, so the cast never goes past mbSelfStack as long as
        // that is the enum's last value.
        bars->SetMultiBar(now == mbSelfStack ? mbNone : static_cast<TMultiBar>(static_cast<int>(now) + 1));
    }
    // The new layout is where the bars move to.
    transition->Prepare();
}

std::unique_ptr<TToolDemo> CreateAnimationDemos(TDuvToolsGallery& gallery, QWidget* panel, const TClassInfo& toolClass)
{
    auto demos = std::make_unique<TAnimationDemos>(&gallery, panel);
    // The result is not checked: for a class without a demo the caller still gets an object, one
    // whose Group() is null.
    demos->BuildFor(toolClass);
    return demos;
}
