// Chart animations and the animation tools that keep them in chart files.
#include "chart/tools/DuvAnimations.h"

#include <algorithm>
#include <cmath>

#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Filer.h"
#include "platform/core/NumText.h"

namespace {

// A null component counts as not going, so callers that go on to use the pointer need their own
// null test beside this one.
bool Going(const TComponent* component) { return component && component->HasState(csDestroying); }

}  // namespace

// ---------------------------------------------------------------- chart animation base

void TCustomAnimationChart::DeclareProperties(TPropertyDeclarer<TCustomAnimationChart>& p)
{
    using A = TCustomAnimationChart;
    p.Component("Chart", &A::Chart, &A::SetChart);
    p.Component("Series", &A::Series, &A::SetSeries);
}

void TCustomAnimationChart::SetChart(TCustomAxisPanel* value)
{
    chart_.Set(value);
    TDuvAnimation::SetChart(value);
}

// Setting null during a run may end it at once through FinishWithoutSeries, while a swap to
// another series leaves the run going.
void TCustomAnimationChart::SetSeries(TChartSeries* value)
{
    series_.Set(value);
    if (!value) FinishWithoutSeries();
}

// Reached when the series is set to null and when a linked component is removed. Without it a run
// meant for one series would go on with the whole chart, because AnimatedSeries falls back to the
// chart's series once the link is empty.
void TCustomAnimationChart::FinishWithoutSeries()
{
    if (RunState() == 1 && !Series()) Finish();
}

bool TCustomAnimationChart::CanAnimate(TObject* object) const { return dynamic_cast<TCustomAxisPanel*>(object); }

// A series of its own wins over the chart. Otherwise the chart's series come in chart order,
// leaving out entries that are no TChartSeries. With neither link the result is empty, and callers
// simply loop over nothing.
std::vector<TChartSeries*> TCustomAnimationChart::AnimatedSeries() const
{
    if (TChartSeries* series = Series()) return {series};
    std::vector<TChartSeries*> all;
    if (TCustomAxisPanel* chart = Chart())
        for (int i = 0; i < chart->CountSeries(); ++i)
            if (auto* series = dynamic_cast<TChartSeries*>(chart->GetSeries(i))) all.push_back(series);
    return all;
}

bool TCustomAnimationChart::TargetGoing() const { return Going(Chart()) || Going(Series()); }

// Null and a chart under destruction are accepted and ignored, so the frame code can pass on what
// it has without testing first.
void TCustomAnimationChart::DrawAtOnce(TCustomAxisPanel* chart)
{
    if (!chart || Going(chart)) return;
    TAnimationFrame::DrawPanel(chart);
}

void TCustomAnimationChart::Notification(TComponent* component, TOperation operation)
{
    if (operation == TOperation::opRemove && component) {
        // Compared as components: a chart going from its destructor is no whole chart any more.
        const bool chartGoes = component == chart_.GetComponent(), seriesGoes = component == series_.GetComponent();
        if (chartGoes) chart_.Set(nullptr);
        if (seriesGoes) series_.Set(nullptr);
        // Both links are cleared before the run may end, so nothing started by Finish can reach
        // the departing component through them.
        if (chartGoes || seriesGoes) FinishWithoutSeries();
    }
    TDuvAnimation::Notification(component, operation);
}

// ---------------------------------------------------------------- transform

void TTransformAnimation::DeclareProperties(TPropertyDeclarer<TTransformAnimation>& p)
{
    using A = TTransformAnimation;
    p.Boolean("Clip", &A::Clip, &A::SetClip).Default(true);
    p.Enum("Fade", &A::Fade, &A::SetFade).Default(tfNone);
    p.Integer("MaxZoom", &A::MaxZoom, &A::SetMaxZoom).Default(300);
    p.Integer("RotateMax", &A::RotateMax).Default(0);
    p.Integer("RotateMin", &A::RotateMin).Default(0);
    p.Enum("Scale", &A::Scale, &A::SetScale).Default(tsNone);
    p.Enum("Target", &A::Target).Default(cpSeries);
    p.Enum("TranslateStyle", &A::TranslateStyle, &A::SetTranslateStyle).Default(ttFromLeft);
    p.Boolean("UseBounds", &A::UseBounds, &A::SetUseBounds).Default(true);
    p.Enum("ZoomStyle", &A::ZoomStyle, &A::SetZoomStyle).Default(tzNone);
}

// Gives out axis_ only while the current chart, or failing that the series' chart, lists it. An
// axis of some other chart therefore reads as none too. The pointer is only compared and never
// followed here, which is what lets a stale one be tested. axis_ itself is left as it is.
TChartAxis* TTransformAnimation::Axis() const
{
    if (!axis_) return nullptr;
    // Axes are not components: one the chart has freed since is no longer in its list.
    TCustomAxisPanel* chart = Chart() ? Chart() : (Series() ? Series()->ParentChart() : nullptr);
    if (chart && chart->AxesList().IndexOf(axis_) >= 0) return axis_;
    return nullptr;
}

// Works out where a part stands at fraction f, with g as the way still to go. At f = 1 the shift
// is 0 and each scale is 1, so the part ends in its own place. With a width of 200, ttFromLeft and
// f = 0.25 the shift is -0.75 * 200 = -150.
void TTransformAnimation::ComputeTransform(TDuvTransform& t, const TRect& r, float f)
{
    const float g = 1 - f;
    const auto w = static_cast<float>(r.Right - r.Left), h = static_cast<float>(r.Bottom - r.Top);
    // The transform object is reused from frame to frame and after earlier runs, so its fields are
    // all set afresh before the styles below change some of them.
    t.Enabled = true;
    t.Clip = clip_;
    t.ClipRect = r;
    t.TranslateX = t.TranslateY = 0;
    t.PivotX = static_cast<float>(r.Left + r.Right) * 0.5f;
    t.PivotY = static_cast<float>(r.Top + r.Bottom) * 0.5f;
    t.ScaleX = t.ScaleY = 1;
    // Stays 0 when RotateMin equals RotateMax, whatever angle the two hold.
    t.Rotation = 0;
    last_ = &t;
    switch (translateStyle_) {
    case ttFromLeft:
    case ttFromTopLeft:
    case ttFromBottomLeft: t.TranslateX = -g * w; break;
    case ttFromRight:
    case ttFromTopRight:
    case ttFromBottomRight: t.TranslateX = g * w; break;
    default: break;
    }
    // The corner styles appear in this switch as well as in the one above, which makes those parts
    // come in diagonally.
    switch (translateStyle_) {
    case ttFromTop:
    case ttFromTopLeft:
    case ttFromTopRight: t.TranslateY = -g * h; break;
    case ttFromBottom:
    case ttFromBottomLeft:
    case ttFromBottomRight: t.TranslateY = g * h; break;
    default: break;
    }
    if (scale_ == tsHorizontal || scale_ == tsBoth) t.ScaleX = f;
    if (scale_ == tsVertical || scale_ == tsBoth) t.ScaleY = f;
    // Assigned after Scale, so a zoom style replaces both factors that Scale may have set.
    if (zoomStyle_ == tzIn) t.ScaleX = t.ScaleY = f;
    // Shrinks from MaxZoom percent to 100. With MaxZoom 300 the factor is 3 at f = 0, (300 - 100)
    // * 0.01 = 2 at f = 0.5 and 1 at f = 1.
    if (zoomStyle_ == tzOut)
        t.ScaleX = t.ScaleY = (static_cast<float>(maxZoom_) - f * static_cast<float>(maxZoom_ - 100)) * 0.01f;
    // Always from the smaller angle to the larger one.
    if (RotateMin < RotateMax)
        t.Rotation = static_cast<float>(RotateMin) + f * static_cast<float>(RotateMax - RotateMin);
    else if (RotateMin > RotateMax)
        t.Rotation = static_cast<float>(RotateMax) + f * static_cast<float>(RotateMin - RotateMax);
}

// Gives a transparency in percent: falling from 100 for tfIn, rising from 0 otherwise, and never
// under the remembered one. With 30 remembered and tfIn, fraction 0.5 gives 50, while 0.9 would
// give 10 and is held at 30.
int TTransformAnimation::FadeValue(float fraction) const
{
    const double v = fade_ == tfIn ? 1 - static_cast<double>(fraction) : static_cast<double>(fraction);
    return std::max(static_cast<int>(Rnd(v * 100)), savedTransparency_);
}

// Only the first call of a run stores a value, since later frames would read back a transparency
// the fade has already changed. A negative value means nothing is stored yet; EndAnimation sets it
// back to -1.
void TTransformAnimation::RememberTransparency(int value)
{
    if (savedTransparency_ < 0) savedTransparency_ = value;
}

// Passing true for legend is a promise that the shape is a TCustomChartLegend, because the cast
// below is not checked. A null or hidden shape is left untouched and gets no transform.
void TTransformAnimation::ApplyToShape(TDuvCustomShape* shape, const TRect& chartRect, float fraction, bool legend)
{
    if (!shape || !shape->Visible()) return;
    // Made on first use and then left with the shape; EndAnimation only disables it, so a later
    // run finds it again.
    if (!shape->Transform()) shape->SetTransform(std::make_unique<TDuvTransform>());
    // The chosen rectangle sets the distance travelled, the pivot and the clipping: either the
    // shape's own bounds or the whole chart area.
    ComputeTransform(*shape->Transform(), useBounds_ ? shape->Bounds : chartRect, fraction);
    if (fade_ == tfNone) return;
    if (legend) {
        auto* chartLegend = static_cast<TCustomChartLegend*>(shape);
        // A legend fades through its global transparency, the other shapes through their plain
        // one, so the value remembered must come from the same property that is written.
        RememberTransparency(chartLegend->GlobalTransparency());
        chartLegend->SetGlobalTransparency(FadeValue(fraction));
    } else {
        RememberTransparency(shape->Transparency());
        shape->SetTransparency(FadeValue(fraction));
    }
}

void TTransformAnimation::ApplyToSeries(TChartSeries& series, float fraction)
{
    TCustomAxisPanel* chart = series.ParentChart();
    if (!chart) return;
    TSeriesMarks& marks = series.Marks();
    TDuvTransform* transform = nullptr;
    // The series and its marks have separate transforms. Each target also has its own test for
    // being shown, made before any transform is fetched or created.
    if (Target == cpSeries) {
        if (!series.Active()) return;
        if (!series.DrawTransform) series.DrawTransform = std::make_unique<TDuvTransform>();
        transform = series.DrawTransform.get();
    } else {
        if (!marks.Visible()) return;
        transform = series.MarksTransform();
    }
    TRect rect = chart->ChartRect;
    TChartAxis* horiz = series.HorizAxisObject();
    TChartAxis* vert = series.VertAxisObject();
    // An axis may run either way in pixels, so the smaller end is taken as left or top. A vertical
    // axis from 300 to 20 gives Top 20 and Bottom 300. Series without axes keep the whole chart
    // rectangle.
    if (series.UsesAxes() && horiz && vert)
        rect = {std::min(horiz->PixelStart, horiz->PixelEnd), std::min(vert->PixelStart, vert->PixelEnd),
                std::max(horiz->PixelStart, horiz->PixelEnd), std::max(vert->PixelStart, vert->PixelEnd)};
    // Each series keeps its own: one saved flag given back to all would change the others.
    const bool known = std::any_of(savedClips_.begin(), savedClips_.end(),
                                   [&](const TSavedClip& saved) { return saved.Series.Get() == &series; });
    // Done once a run for each series. On later frames the marks already carry the clip set here,
    // and saving that would lose the value EndAnimation has to give back.
    if (!known) {
        savedClips_.emplace_back(this);
        savedClips_.back().Series.Set(&series);
        savedClips_.back().Clip = marks.Clip();
        marks.SetClip(series.UsesAxes());
    }
    ComputeTransform(*transform, rect, fraction);
    if (fade_ == tfNone) return;
    if (Target == cpSeries) {
        RememberTransparency(series.Transparency());
        series.SetTransparency(FadeValue(fraction));
        // Read back from the series after it was set, so that visible marks fade in step with it.
        if (marks.Visible()) marks.SetTransparency(series.Transparency());
    } else {
        // Fading marks fade by themselves; their series keeps its own transparency.
        RememberTransparency(marks.Transparency());
        marks.SetTransparency(FadeValue(fraction));
    }
}

// Sends one frame to the part named by Target: transform and fade are set first, then the chart
// concerned is drawn at once. A target that is missing or hidden is passed over. Nothing is done
// while the linked chart or series is being destroyed.
void TTransformAnimation::ApplyFraction(float fraction)
{
    if (TargetGoing()) return;
    TCustomAxisPanel* chart = Chart() ? Chart() : (Series() ? Series()->ParentChart() : nullptr);
    // Null for a panel that is no TCustomChart. The legend and title targets need the full chart;
    // the axis and series targets do not.
    auto* full = dynamic_cast<TCustomChart*>(chart);
    switch (Target) {
    case cpLegend:
    case cpTitle:
    case cpFoot:
    case cpSubTitle:
    case cpSubFoot: {
        if (!full) return;
        TDuvCustomShape* shape = nullptr;
        switch (Target) {
        case cpLegend: shape = full->Legend(); break;
        case cpTitle: shape = full->PeekTitle(); break;
        case cpFoot: shape = full->PeekFoot(); break;
        case cpSubTitle: shape = full->PeekSubTitle(); break;
        default: shape = full->PeekSubFoot(); break;
        }
        ApplyToShape(shape, full->ChartRect, fraction, Target == cpLegend);
        DrawAtOnce(full);
        return;
    }
    case cpAxisTitle: {
        TChartAxis* axis = Axis();
        if (!axis || !axis->ParentChart()) return;
        ApplyToShape(axis->PeekTitle(), axis->ParentChart()->ChartRect, fraction, false);
        DrawAtOnce(axis->ParentChart());
        return;
    }
    case cpAxis: {
        TChartAxis* axis = Axis();
        if (!axis || !axis->Visible() || !axis->ParentChart()) return;
        ComputeTransform(*axis->GetTransform(), axis->ParentChart()->ChartRect, fraction);
        // Only a background the axis has fades: making one would change the stored chart.
        if (fade_ != tfNone)
            if (TAxisBackShape* shape = axis->PeekShape()) {
                RememberTransparency(shape->Transparency());
                shape->SetTransparency(FadeValue(fraction));
            }
        DrawAtOnce(axis->ParentChart());
        return;
    }
    case cpSeries:
    case cpSeriesMarks: {
        // Collects each parent chart once, so that five series on one chart cost one drawing a
        // frame instead of five, made after all of them have moved.
        std::vector<TCustomAxisPanel*> charts;
        for (TChartSeries* series : AnimatedSeries()) {
            ApplyToSeries(*series, fraction);
            if (series->ParentChart() && std::find(charts.begin(), charts.end(), series->ParentChart()) == charts.end())
                charts.push_back(series->ParentChart());
        }
        for (TCustomAxisPanel* each : charts) DrawAtOnce(each);
        return;
    }
    default: return;
    }
}

// Undoes the run whatever Target is now: the marks' clips are given back and the transforms of
// legend, titles, axis and series are switched off. The base runs first, and its answer is
// returned unchanged.
bool TTransformAnimation::EndAnimation()
{
    const bool freeAnimation = TCustomAnimationChart::EndAnimation();
    std::vector<TSavedClip> clips;
    // The list is moved out of the member before any clip is given back, so anything SetClip sets
    // off already finds no saved clips.
    clips.swap(savedClips_);
    for (TSavedClip& saved : clips)
        if (TChartSeries* series = saved.Series.Get(); series && !Going(series)) series->Marks().SetClip(saved.Clip);
    savedTransparency_ = -1;
    // The transforms are found again from their parts: a part freed meanwhile took its own.
    TCustomAxisPanel* chart = Chart() ? Chart() : (Series() ? Series()->ParentChart() : nullptr);
    // Disables the transform but leaves it with its part. Null is accepted, since a part may never
    // have been given one.
    auto off = [](TDuvTransform* transform) {
        if (transform) transform->Enabled = false;
    };
    if (auto* full = dynamic_cast<TCustomChart*>(chart)) {
        off(full->Legend() ? full->Legend()->Transform() : nullptr);
        for (TDuvCustomShape* title : {static_cast<TDuvCustomShape*>(full->PeekTitle()), static_cast<TDuvCustomShape*>(full->PeekFoot()),
                                       static_cast<TDuvCustomShape*>(full->PeekSubTitle()), static_cast<TDuvCustomShape*>(full->PeekSubFoot())})
            if (title) off(title->Transform());
    }
    if (TChartAxis* axis = Axis()) {
        off(axis->PeekTransform());
        if (axis->PeekTitle()) off(axis->PeekTitle()->Transform());
    }
    for (TChartSeries* series : AnimatedSeries()) {
        off(series->DrawTransform.get());
        off(series->Marks().Transform());
    }
    last_ = nullptr;
    // The parts stand where they belong again.
    if (TargetGoing()) return freeAnimation;
    // Drawn last, once the transforms are off, or the final picture would still show the shifted
    // parts.
    if (chart) DrawAtOnce(chart);
    if (TChartAxis* axis = Axis(); axis && axis->ParentChart() != chart) DrawAtOnce(axis->ParentChart());
    return freeAnimation;
}

// The axis is copied as a bare pointer. Axis() still tests it against this animation's own chart,
// so a copy on another chart reads as having none until that chart lists the axis.
void TTransformAnimation::Assign(const TPersistent* source)
{
    TCustomAnimationChart::Assign(source);
    // Axes are no components: the table has no link to one.
    if (auto* other = dynamic_cast<const TTransformAnimation*>(source)) axis_ = other->axis_;
}

void TTransformAnimation::DefineProperties(TFiler& filer)
{
    TCustomAnimationChart::DefineProperties(filer);
    TChartAxis* axis = Axis();
    // A stored axis is its position in the chart's axis list. Without a valid axis the index is
    // -1, and the last argument below then says there is nothing to write.
    const int index = axis ? axis->ParentChart()->AxesList().IndexOf(axis) : -1;
    filer.DefineProperty(
        "AxisID",
        [this](TReader& reader) {
            const std::int64_t stored = reader.ReadInteger();
            // Only kept aside here, because the chart needed to look the position up may not be
            // linked until loading ends. A number outside the range of a non-negative int becomes
            // -1, which Loaded takes as none.
            pendingAxis_ = stored >= 0 && stored <= 0x7FFFFFFF ? static_cast<int>(stored) : -1;
        },
        [index](TWriter& writer) { writer.WriteInteger(index); }, index >= 0);
}

// Turns the position read as AxisID into an axis, looking first at the animation's own chart and
// then at the series' one. The pending position is dropped afterwards, found or not, so a second
// call changes nothing.
void TTransformAnimation::Loaded()
{
    TCustomAnimationChart::Loaded();
    if (pendingAxis_ < 0) return;
    TCustomAxisPanel* chart = Chart() ? Chart() : (Series() ? Series()->ParentChart() : nullptr);
    // A stored position the chart has no axis for names none.
    if (chart && pendingAxis_ < chart->AxesList().Count()) axis_ = chart->AxesList().GetAxis(pendingAxis_);
    pendingAxis_ = -1;
}

// ---------------------------------------------------------------- series values

void TSeriesAnimation::DeclareProperties(TPropertyDeclarer<TSeriesAnimation>& p)
{
    using A = TSeriesAnimation;
    p.Integer("DrawEvery", &A::DrawEvery).Default(0);
    p.Enum("Loop", &A::LoopStyle, &A::SetLoopStyle).Default(salNo);
    p.Boolean("StartAtMin", &A::StartAtMin, &A::SetStartAtMin).Default(true);
    p.Float("StartValue", &A::StartValue, &A::SetStartValue).Default(0.0);
}

namespace {

// The value animations in being: one that takes a series another is playing on starts from the
// values that one found, and only the last to let the series go puts them back.
std::vector<TSeriesAnimation*>& LiveSeriesAnimations()
{
    // Local to the function, so the list exists from the first animation made, whatever order
    // static objects are set up in.
    static std::vector<TSeriesAnimation*> live;
    return live;
}

}  // namespace

TSeriesAnimation::TSeriesAnimation(TComponent* owner) : TCustomAnimationChart(owner)
{
    LiveSeriesAnimations().push_back(this);
}

// Must leave the list here, because HeldElsewhere and FreezingElsewhere follow every pointer in
// it.
TSeriesAnimation::~TSeriesAnimation()
{
    auto& live = LiveSeriesAnimations();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Null when the series was not there at Prepare, for instance one added to the chart during the
// run; callers then leave that series alone.
TSeriesAnimation::TSeriesCopy* TSeriesAnimation::CopyOf(const TChartSeries& series)
{
    for (auto& copy : copies_)
        if (copy->Series.Get() == &series) return copy.get();
    return nullptr;
}

// Only suspended copies count. One made for an inactive series holds no values, and one already
// restored has given up its claim.
const TSeriesAnimation::TSeriesCopy* TSeriesAnimation::HeldElsewhere(const TChartSeries& series) const
{
    for (TSeriesAnimation* other : LiveSeriesAnimations()) {
        if (other == this) continue;
        for (const auto& copy : other->copies_)
            if (copy->Suspended && copy->Series.Get() == &series) return copy.get();
    }
    return nullptr;
}

const TSeriesAnimation* TSeriesAnimation::FreezingElsewhere(const TCustomChart* chart) const
{
    for (TSeriesAnimation* other : LiveSeriesAnimations())
        if (other != this && chart && other->frozenLegend_.Get() == chart) return other;
    return nullptr;
}

void TSeriesAnimation::Prepare()
{
    copies_.clear();
    TCustomChart* legendChart = nullptr;
    for (TChartSeries* series : AnimatedSeries()) {
        AddSeries(*series);
        // The first series whose parent is a full chart decides which legend is frozen for the
        // run.
        if (!legendChart) legendChart = dynamic_cast<TCustomChart*>(series->ParentChart());
    }
    if (legendChart && legendChart->Legend()) {
        // The legend keeps the real values while they change.
        TLegendItems& items = legendChart->Legend()->Items();
        const TSeriesAnimation* freezing = FreezingElsewhere(legendChart);
        // When another animation has frozen this legend already, Custom is true because of that
        // one. Its remembered value is taken over, so that whichever ends last can put back the
        // original setting.
        savedCustomItems_ = freezing ? freezing->savedCustomItems_ : items.Custom;
        items.Custom = true;
        frozenLegend_.Set(legendChart);
        legendChart->Legend()->InvalidateParent();
    }
    // Called last, so the handler finds the series at their start level and the legend already
    // held.
    if (StartHook) StartHook(this);
}

// Stores the real values and the axis settings, suspends the series and puts it at its start
// level. An inactive series still gets a copy, but with Suspended false, which makes AnimateSeries
// and RestoreSeries pass it by.
void TSeriesAnimation::AddSeries(TChartSeries& series)
{
    auto copy = std::make_unique<TSeriesCopy>(this);
    copy->Series.Set(&series);
    const TSeriesCopy* held = series.Active() ? HeldElsewhere(series) : nullptr;
    // The other animation's values are of use only while they match the number of points. If
    // points came or went since, the branch below takes the current values instead.
    if (held && static_cast<int>(held->Values.size()) == series.MandatoryList()->Count()) {
        // The lists show the other animation's start level; the axes are held already.
        copy->Values = held->Values;
        copy->Other = held->Other;
        copy->Axes = held->Axes;
        series.SuspendUpdates();
        copy->Suspended = true;
    } else if (series.Active()) {
        TChartValueList* values = series.MandatoryList();
        copy->Values.assign(values->Values(), values->Values() + values->Count());
        TCustomAxisPanel* chart = series.ParentChart();
        std::vector<TChartAxis*> axes;
        // The axes held are those that measure the mandatory values: vertical ones when Y is
        // mandatory, horizontal ones otherwise. A series drawn against both sides adds the right
        // or top axis.
        if (series.YMandatory()) {
            axes.push_back(series.VertAxisObject());
            if (chart && series.VertAxis() == aBothVertAxis) axes.push_back(chart->RightAxis());
        } else {
            axes.push_back(series.HorizAxisObject());
            if (chart && series.HorizAxis() == aBothHorizAxis) axes.push_back(chart->TopAxis());
        }
        for (TChartAxis* axis : axes) {
            if (!axis) continue;
            // The flags are noted before SetAutomatic changes the axis. An axis that is not
            // automatic is noted too, but RestoreSeries skips it because nothing was changed
            // there.
            copy->Axes.push_back({axis, axis->Automatic(), axis->AutomaticMinimum(), axis->AutomaticMaximum()});
            if (!axis->Automatic()) continue;
            // Held at the real values' range while they grow.
            axis->GetAutoMinMax();
            // Must follow the range calculation above and come before InitValues levels the
            // points; otherwise the axis would be held at a range that is not that of the real
            // values.
            axis->SetAutomatic(false);
        }
        // Each suspended copy stands for exactly one SuspendUpdates, which RestoreSeries matches
        // with one ResumeUpdates, even when several animations share the series.
        series.SuspendUpdates();
        copy->Suspended = true;
    }
    // Taken before the move, which empties copy. The object itself stays where it is, so this
    // pointer remains good.
    TSeriesCopy* added = copy.get();
    copies_.push_back(std::move(copy));
    if (added->Suspended) InitValues(series);
}

// Sets every point to one level until the first frame. With StartAtMin and values 5, 2 and 9 all
// three become 2. When Inverted() is true the real values are left standing.
void TSeriesAnimation::InitValues(TChartSeries& series)
{
    if (Inverted()) return;
    TChartValueList* list = series.MandatoryList();
    const double level = startAtMin_ ? list->GetMinimum() : startValue_;
    double* values = list->WritableValues();
    std::fill(values, values + list->Count(), level);
}

// Writes one frame into the series' list from the saved real values, never from the values shown,
// so errors do not build up. True means values were written and the chart needs drawing.
bool TSeriesAnimation::AnimateSeries(TChartSeries& series, int, float fraction)
{
    if (!series.Active()) return false;
    TSeriesCopy* copy = CopyOf(series);
    TChartValueList* list = series.MandatoryList();
    const int n = list->Count();
    // The size test keeps the loops inside both arrays when points were added or deleted during
    // the run.
    if (!copy || !copy->Suspended || static_cast<int>(copy->Values.size()) != n) return false;
    const double* real = copy->Values.data();
    double* values = list->WritableValues();
    const double f = fraction;
    // All points grow together from zero: a real value of 40 shows as 10 at fraction 0.25.
    if (DrawEvery <= 0) {
        for (int i = 0; i < n; ++i) values[i] = f * real[i];
        return true;
    }
    // Points appear in groups of DrawEvery. With 9 points in groups of 3 and fraction 0.5, reached
    // is 1.5: points 0 to 2 have their full value, 3 to 5 half of it, and 6 to 8 are not written,
    // so they keep what they had.
    const int k = DrawEvery;
    const int groups = n / k;
    const double reached = groups * f;
    const int d = static_cast<int>(reached);
    const int full = std::min(n, d * k);
    std::copy(real, real + full, values);
    const double part = reached - d;
    for (int i = full; i < std::min(n, full + k); ++i) values[i] = part * real[i];
    return true;
}

// All series are written before any chart is drawn, and each chart is drawn once however many of
// its series moved. StepHook comes after the drawing, so its handler sees the finished frame.
void TSeriesAnimation::ApplyFraction(float fraction)
{
    std::vector<TCustomAxisPanel*> charts;
    int index = 0;
    for (TChartSeries* series : AnimatedSeries()) {
        if (AnimateSeries(*series, index++, fraction) && series->ParentChart() &&
            std::find(charts.begin(), charts.end(), series->ParentChart()) == charts.end())
            charts.push_back(series->ParentChart());
    }
    for (TCustomAxisPanel* chart : charts) DrawAtOnce(chart);
    if (StepHook) StepHook(this);
}

// Lets go of one series. Copies that were never suspended, and those whose series has been freed,
// need nothing.
void TSeriesAnimation::RestoreSeries(TSeriesCopy& copy)
{
    TChartSeries* series = copy.Series.Get();
    if (!series || !copy.Suspended) return;
    // Cleared before anything else, so a second call returns early and updates are not resumed
    // twice for one suspension.
    copy.Suspended = false;
    // The last animation still playing on the series puts its values back.
    if (!HeldElsewhere(*series)) {
        // A series whose points changed meanwhile keeps what it has now.
        TChartValueList* list = series->MandatoryList();
        if (static_cast<int>(copy.Values.size()) == list->Count())
            std::copy(copy.Values.begin(), copy.Values.end(), list->WritableValues());
        TChartValueList* other = series->SecondaryList();
        if (!copy.Other.empty() && other && static_cast<int>(copy.Other.size()) == other->Count())
            std::copy(copy.Other.begin(), copy.Other.end(), other->WritableValues());
        // Undone in the reverse of the order in which the axes were held. The two flags for the
        // ends are set after SetAutomatic(true), so that the saved values have the last word.
        for (auto axis = copy.Axes.rbegin(); axis != copy.Axes.rend(); ++axis) {
            if (!axis->Axis || !axis->Automatic) continue;
            axis->Axis->SetAutomatic(true);
            axis->Axis->SetAutomaticMinimum(axis->AutomaticMinimum);
            axis->Axis->SetAutomaticMaximum(axis->AutomaticMaximum);
        }
    }
    // Runs even when another animation still plays on the series, because that one made a
    // suspension of its own.
    series->ResumeUpdates();
    series->RequestRepaint();
}

// Gives back values, axes and legend, and calls EndHook last so that its handler sees the real
// data again. The copies are dropped only after all of them are restored.
bool TSeriesAnimation::EndAnimation()
{
    const bool freeAnimation = TCustomAnimationChart::EndAnimation();
    for (auto& copy : copies_) RestoreSeries(*copy);
    copies_.clear();
    TCustomChart* frozen = frozenLegend_.Get();
    frozenLegend_.Set(nullptr);
    // Only the last animation holding the legend restores it. Say A starts with Custom false and B
    // then takes false over from A: when A ends the legend stays frozen for B, and when B ends
    // Custom goes back to false.
    if (TCustomChart* chart = frozen; chart && !Going(chart) && chart->Legend() && !FreezingElsewhere(chart)) {
        chart->Legend()->Items().Custom = savedCustomItems_;
        chart->Legend()->InvalidateParent();
    }
    if (EndHook) EndHook(this);
    return freeAnimation;
}

// ---------------------------------------------------------------- random points

TRandomPointsAnimation::TRandomPointsAnimation(TComponent* owner) : TSeriesAnimation(owner), random_(std::random_device{}()) {}

namespace {

// Places spread over four times the list's span around its middle.
std::vector<double> RandomPlaces(TChartValueList& list, std::mt19937& random)
{
    const double minimum = list.GetMinimum(), span = list.GetSpan();
    std::uniform_int_distribution<int> r(0, 999);
    std::vector<double> places(static_cast<std::size_t>(list.Count()));
    // The factor runs from -0.5 to 0.499, so places lie from two spans under the minimum to just
    // short of two spans above it. With minimum 10 and span 5 that is 0 to 19.98. A span of zero
    // puts them all at the minimum.
    for (double& place : places) place = minimum + (span * 4) * (r(random) - 500) * 0.001;
    return places;
}

}  // namespace

// Adds a random starting place for each point in both value lists, on top of what the base saves.
// A series without a secondary list gets none, and AnimateSeries then leaves it alone.
void TRandomPointsAnimation::AddSeries(TChartSeries& series)
{
    TSeriesAnimation::AddSeries(series);
    TSeriesCopy* copy = CopyOf(series);
    TChartValueList* other = series.SecondaryList();
    if (!copy || !copy->Suspended || !other) return;
    // Taken from another animation of the series, the copy holds the real ones already.
    if (copy->Other.empty()) copy->Other.assign(other->Values(), other->Values() + other->Count());
    copy->RandomValues = RandomPlaces(*series.MandatoryList(), random_);
    copy->RandomOther = RandomPlaces(*other, random_);
}

// Moves each point in a straight line from its random place to its real one. With real 10, random
// 30 and fraction 0.75 the point shows at 10 + 0.25 * 20 = 15. DrawEvery plays no part here.
bool TRandomPointsAnimation::AnimateSeries(TChartSeries& series, int, float fraction)
{
    if (!series.Active()) return false;
    TSeriesCopy* copy = CopyOf(series);
    TChartValueList* list = series.MandatoryList();
    TChartValueList* other = series.SecondaryList();
    if (!copy || !copy->Suspended || !other) return false;
    const auto n = static_cast<std::size_t>(list->Count());
    // All saved arrays and both live lists must have the same length, since a single index runs
    // through them.
    if (copy->Values.size() != n || copy->RandomValues.size() != n || copy->Other.size() != n ||
        static_cast<std::size_t>(other->Count()) != n)
        return false;
    const double g = 1 - static_cast<double>(fraction);
    double* values = list->WritableValues();
    double* others = other->WritableValues();
    for (std::size_t i = 0; i < n; ++i) {
        values[i] = copy->Values[i] + g * (copy->RandomValues[i] - copy->Values[i]);
        others[i] = copy->Other[i] + g * (copy->RandomOther[i] - copy->Other[i]);
    }
    return true;
}

// ---------------------------------------------------------------- rotate

void TRotate3DAnimation::Prepare()
{
    saved_ = false;
    TCustomAxisPanel* chart = Chart() ? Chart() : (Series() ? Series()->ParentChart() : nullptr);
    if (!chart) return;
    // Read for a chart reached through the series as well, because ApplyFraction adds it to the
    // turn in either case.
    savedRotation_ = chart->View3DOptions().RotationValue();
    if (!Chart()) return;
    // These are read before the calls below switch the chart to 3D without orthogonal view; saved_
    // then tells EndAnimation that there is something to put back.
    saved3D_ = chart->View3D();
    savedOrthogonal_ = chart->View3DOptions().Orthogonal();
    saved_ = true;
    chart->SetView3D(true);
    chart->View3DOptions().SetOrthogonal(false);
}

void TRotate3DAnimation::ApplyFraction(float fraction)
{
    TCustomAxisPanel* chart = Chart() ? Chart() : (Series() ? Series()->ParentChart() : nullptr);
    if (!chart || Going(chart)) return;
    chart->SetView3D(true);
    chart->View3DOptions().SetOrthogonal(false);
    // One full turn counted from the angle found at the start: from 30 the chart stands at 210
    // halfway and at 390, the same view as 30, at the end.
    chart->View3DOptions().SetRotation(static_cast<double>(fraction) * 360 + savedRotation_);
}

bool TRotate3DAnimation::EndAnimation()
{
    const bool freeAnimation = TCustomAnimationChart::EndAnimation();
    // The saved settings belong to the animation's own chart and are given back only while that
    // chart is linked and not being destroyed.
    if (saved_ && Chart() && !Going(Chart())) {
        Chart()->SetView3D(saved3D_);
        Chart()->View3DOptions().SetOrthogonal(savedOrthogonal_);
        Chart()->View3DOptions().SetRotation(savedRotation_);
    }
    saved_ = false;
    return freeAnimation;
}

// ---------------------------------------------------------------- progressive lines

bool TLineAnimation::SetProgress(float fraction)
{
    // The linked series is used alone if it is an active TCustomSeries; otherwise every active one
    // on the linked chart is taken. The result is false when none was found, and ApplyFraction
    // then asks for no repaint.
    std::vector<TCustomSeries*> lines;
    if (auto* one = dynamic_cast<TCustomSeries*>(Series()); one && one->Active()) {
        lines.push_back(one);
    } else if (TCustomAxisPanel* chart = Chart()) {
        for (int i = 0; i < chart->CountSeries(); ++i)
            if (auto* line = dynamic_cast<TCustomSeries*>(chart->GetSeries(i)); line && line->Active())
                lines.push_back(line);
    }
    for (TCustomSeries* line : lines) {
        line->DrawProgress = fraction;
        // A line switched on an earlier frame no longer has dsSegments and stops here, so it is
        // noted only once.
        if (line->DrawStyle() != dsSegments) continue;
        // Only the one-polyline drawing draws part of a line; the style goes back at Finish.
        switched_.emplace_back(this);
        switched_.back().Set(line);
        line->SetDrawStyle(dsAll);
    }
    return !lines.empty();
}

void TLineAnimation::ApplyFraction(float fraction)
{
    if (!SetProgress(fraction)) return;
    if (Series())
        Series()->RequestRepaint();
    else if (Chart())
        Chart()->Invalidate();
}

// Completes the lines and returns the switched ones to their segment style.
void TLineAnimation::Finish()
{
    TCustomAnimationChart::Finish();
    // Comes before the list is taken, because this call can itself switch a line and note it in
    // switched_.
    SetProgress(1);
    std::vector<TComponentRef<TCustomSeries>> switched;
    switched.swap(switched_);
    for (auto& line : switched)
        if (TCustomSeries* series = line.Get(); series && !Going(series)) series->SetDrawStyle(dsSegments);
}

// ---------------------------------------------------------------- series transition

TSeriesTransitionAnimation::~TSeriesTransitionAnimation()
{
    // The hooks are bound to this object, so they have to leave the bar series before it is gone.
    // A chart already under destruction is not touched.
    if (ChartComponent() && !Going(ChartComponent())) SetHooks(false);
}

// Records the rectangle of every bar by series position and point index. Series that are not bars
// keep an empty entry, so that positions still agree with the chart's series list, which BarBounds
// relies on.
TSeriesTransitionAnimation::TGeometry TSeriesTransitionAnimation::Capture()
{
    TGeometry geometry;
    TCustomAxisPanel* chart = Chart();
    if (!chart) return geometry;
    geometry.resize(static_cast<std::size_t>(chart->CountSeries()));
    for (int s = 0; s < chart->CountSeries(); ++s) {
        auto* bars = dynamic_cast<TCustomBarSeries*>(chart->GetSeries(s));
        if (!bars) continue;
        auto& rects = geometry[static_cast<std::size_t>(s)];
        rects.resize(static_cast<std::size_t>(bars->PointCount()));
        for (int i = 0; i < bars->PointCount(); ++i) bars->CalcBarBounds(i, rects[static_cast<std::size_t>(i)]);
    }
    return geometry;
}

// To be called while the bars still have their old places, before the data changes, since Prepare
// records only the end. Without it start_ is empty and BarBounds uses each bar's own calculation
// throughout.
void TSeriesTransitionAnimation::CaptureStart() { start_ = Capture(); }

// Hooks are keyed by this animation, so removing takes away only its own. Only bar series on the
// chart at the time of the call are reached.
void TSeriesTransitionAnimation::SetHooks(bool installed)
{
    TCustomAxisPanel* chart = Chart();
    if (!chart) return;
    const TBarBoundsHook hook(this, &TSeriesTransitionAnimation::BarBounds);
    for (int s = 0; s < chart->CountSeries(); ++s) {
        auto* bars = dynamic_cast<TCustomBarSeries*>(chart->GetSeries(s));
        if (!bars) continue;
        if (installed)
            bars->BarBoundsHooks.Add(this, hook);
        else
            bars->BarBoundsHooks.Remove(this);
    }
}

void TSeriesTransitionAnimation::BarBounds(TCustomBarSeries* series, int valueIndex, TRect& r)
{
    // Gives -1 without a chart or for a series that is not listed, and the range test below then
    // rejects it.
    const int k = Chart() ? Chart()->SeriesList().IndexOf(series) : -1;
    const auto in = [valueIndex](const TGeometry& geometry, int s) {
        return s >= 0 && s < static_cast<int>(geometry.size()) && valueIndex >= 0 &&
               valueIndex < static_cast<int>(geometry[static_cast<std::size_t>(s)].size());
    };
    // A series or point the capture did not see stands where its own calculation puts it.
    if (!in(start_, k) || !in(end_, k)) return series->CalcBarBounds(valueIndex, r);
    const TRect& a = start_[static_cast<std::size_t>(k)][static_cast<std::size_t>(valueIndex)];
    const TRect& b = end_[static_cast<std::size_t>(k)][static_cast<std::size_t>(valueIndex)];
    const double f = fraction_;
    // Each edge moves by itself and is rounded to a whole pixel: from 100 to 200 at 0.25 gives
    // 125.
    const auto mix = [f](int from, int to) { return static_cast<int>(Rnd(from + (to - from) * f)); };
    r = {mix(a.Left, b.Left), mix(a.Top, b.Top), mix(a.Right, b.Right), mix(a.Bottom, b.Bottom)};
}

void TSeriesTransitionAnimation::Prepare()
{
    // Hooks left from an earlier run would bend the drawing below, which has to show the bars
    // where the new data puts them.
    SetHooks(false);
    TCustomAxisPanel* chart = Chart();
    if (!chart) return;
    // Drawn once so that the bars stand where the new data puts them.
    chart->CreatePanelBitmap();
    end_ = Capture();
    SetHooks(true);
    // Reset before the second drawing, or that one would show the bars at the last fraction of an
    // earlier run instead of at their old places.
    fraction_ = 0;
    chart->CreatePanelBitmap();
}

// Only notes the fraction and asks for a repaint; the bars move when the drawing calls BarBounds.
void TSeriesTransitionAnimation::ApplyFraction(float fraction)
{
    fraction_ = fraction;
    if (Chart()) Chart()->Invalidate();
}

// The hooks go before the recorded places are cleared. Another run needs a new CaptureStart.
void TSeriesTransitionAnimation::Finish()
{
    TCustomAnimationChart::Finish();
    SetHooks(false);
    start_.clear();
    end_.clear();
}

// ---------------------------------------------------------------- expand

TCustomExpandAnimation::TCustomExpandAnimation(TComponent* owner) : TDuvAnimation(owner)
{
    // These two values match the defaults declared in DeclareProperties below; change them
    // together.
    SetDuration(200);
    SetTwoWay(true);
}

void TCustomExpandAnimation::DeclareProperties(TPropertyDeclarer<TCustomExpandAnimation>& p)
{
    using A = TCustomExpandAnimation;
    p.Integer("Duration", &A::Duration, &A::SetDuration).Default(200);
    p.Boolean("TwoWay", &A::TwoWay, &A::SetTwoWay).Default(true);
    p.Integer("SizeBy", &A::SizeBy).Default(10);
    p.Enum("Target", &A::Target, &A::SetTarget).Default(cpSeriesPointer);
    p.Enum("Trigger", &A::Trigger, &A::SetTrigger).Default(atMouseOver);
}

// The series is also held through series_, which Notification can clear, and PartPointer looks it
// up there and not in Part.
void TCustomExpandAnimation::SetPart(const TChartHitResult& part)
{
    Part = part;
    series_.Set(part.ASeries);
}

// Finds the pointer anew on each call instead of keeping its address, so a point deleted during
// the run gives null when its index is past the end. Callers must expect null at any frame.
TSeriesPointer* TCustomExpandAnimation::PartPointer()
{
    if (Part.Part != cpSeriesPointer || Part.PointIndex < 0) return nullptr;
    auto* series = dynamic_cast<TCustomSeries*>(series_.Get());
    if (!series || Part.PointIndex >= series->PointCount()) return nullptr;
    return &series->Pointer().GetPointerItem(Part.PointIndex);
}

// Leaves saved_ false when there is no pointer to enlarge, which turns the later steps of the run
// into no-ops.
void TCustomExpandAnimation::Prepare()
{
    saved_ = false;
    TSeriesPointer* pointer = PartPointer();
    if (!pointer) return;
    savedHoriz_ = pointer->HorizSize();
    savedVert_ = pointer->VertSize();
    saved_ = true;
}

void TCustomExpandAnimation::ApplyFraction(float fraction)
{
    if (!saved_) return;
    TSeriesPointer* pointer = PartPointer();
    if (!pointer) return;
    // The growth is added to the saved sizes, not to the current ones, so frames do not pile up.
    // With SizeBy 10, a saved size of 4 and fraction 0.5 the pointer gets size 9.
    const int a = static_cast<int>(Rnd(SizeBy * static_cast<double>(fraction)));
    pointer->SetHorizSize(savedHoriz_ + a);
    pointer->SetVertSize(savedVert_ + a);
}

bool TCustomExpandAnimation::EndAnimation()
{
    const bool freeAnimation = TDuvAnimation::EndAnimation();
    if (saved_)
        if (TSeriesPointer* pointer = PartPointer()) {
            pointer->SetHorizSize(savedHoriz_);
            pointer->SetVertSize(savedVert_);
        }
    saved_ = false;
    return freeAnimation;
}

void TCustomExpandAnimation::Notification(TComponent* component, TOperation operation)
{
    // The part and the saved sizes are worthless without their series, so all three are dropped
    // together and EndAnimation has nothing to write back.
    if (operation == TOperation::opRemove && component && component == series_.Get()) {
        series_.Set(nullptr);
        Part = {};
        saved_ = false;
    }
    TDuvAnimation::Notification(component, operation);
}

// ---------------------------------------------------------------- animation tool

TDuvAnimationTool::TDuvAnimationTool(TComponent* owner) : TDuvCustomAnimation(owner) {}

// player_ is emptied before the player is freed, so code running during its destruction finds none
// instead of a half-destroyed one.
TDuvAnimationTool::~TDuvAnimationTool()
{
    TDuvAnimate* player = player_;
    player_ = nullptr;
    FreeComponent(player);
}

void TDuvAnimationTool::DeclareProperties(TPropertyDeclarer<TDuvAnimationTool>& p)
{
    using A = TDuvAnimationTool;
    // The player's animations are the tool's children in a file; the player itself is not stored.
    p.Component("Animate", &A::Animate, &A::SetAnimate).NotStored();
    p.Boolean("Loop", &A::Loop, &A::SetLoop).NotStored();
    p.Integer("Speed", &A::Speed, &A::SetSpeed).NotStored();
    p.Event("OnPlay", &A::GetOnPlay, &A::SetOnPlay);
    p.Event("OnStop", &A::GetOnStop, &A::SetOnStop);
}

// Creates the player on first need and gives it the tool's chart. Code that must not create one
// tests player_ itself.
TDuvAnimate* TDuvAnimationTool::Animate()
{
    if (!player_) {
        player_ = new TDuvAnimate(this);
        player_->SetPanel(ParentChart());
    }
    return player_;
}

// Reading Loop or Speed goes through Animate() and so creates the player; reading the two events
// below does not.
bool TDuvAnimationTool::Loop() { return Animate()->Loop(); }
int TDuvAnimationTool::Speed() { return Animate()->Speed(); }

TNotifyEvent TDuvAnimationTool::GetOnPlay() const { return player_ ? player_->OnPlay : TNotifyEvent(); }
TNotifyEvent TDuvAnimationTool::GetOnStop() const { return player_ ? player_->OnStop : TNotifyEvent(); }

void TDuvAnimationTool::Play() { Animate()->Play(); }

// Does not create a player just to stop it, and leaves one alone that is neither playing nor
// paused.
void TDuvAnimationTool::Stop()
{
    if (player_ && (player_->IsPlaying() || player_->IsPaused())) player_->Stop();
}

void TDuvAnimationTool::Pause() { Animate()->Pause(); }
void TDuvAnimationTool::Continue() { Animate()->Continue(); }

void TDuvAnimationTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvCustomAnimation::SetParentChart(value);
    if (player_) player_->SetPanel(value);
}

// Passes on the player's children, so the animations are handed out as if they belonged to the
// tool.
void TDuvAnimationTool::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    if (player_) player_->GetChildren(proc, root);
}

void TDuvAnimationTool::ReadState(TReader& reader)
{
    // A player made before reading is thrown away so that the stored animations start with an
    // empty one. It is kept by wrapping tools, and when the player is itself being loaded or comes
    // from an ancestor.
    if (player_ && !wraps_ && !player_->HasState(csLoading | csAncestor)) {
        TDuvAnimate* player = player_;
        player_ = nullptr;
        FreeComponent(player);
    }
    TComponent* owner = reader.Owner();
    // Components that the read adds come after this count in the owner's list, which is how the
    // tool's children are told from the others.
    const int before = owner ? owner->ComponentCount() : 0;
    TDuvCustomAnimation::ReadState(reader);
    // Children are made in the stream's owner in reading order; they become the tool's once the
    // whole file is read, so that their references are resolved first.
    std::vector<TComponent*> children;
    if (owner)
        for (int i = before; i < owner->ComponentCount(); ++i) children.push_back(owner->Components(i));
    // Held as references until Loaded, so a child freed in between reads as null there.
    read_.clear();
    for (TComponent* child : children) {
        read_.emplace_back(this);
        read_.back().Set(child);
    }
    AdoptChildren(children);
}

// Attaches the children just read. If the first is a player it takes the place of the tool's own;
// the animations among the children are then put on whichever player the tool has, creating one if
// needed.
void TDuvAnimationTool::AdoptChildren(const std::vector<TComponent*>& children)
{
    if (!children.empty())
        if (auto* player = dynamic_cast<TDuvAnimate*>(children.front()); player && player != player_) {
            TDuvAnimate* old = player_;
            player_ = player;
            if (old) {
                // The animations of the player made before move to the stored one.
                std::vector<TDuvAnimation*> kept(old->Animations().begin(), old->Animations().end());
                // Works from a copy of the list, since SetAnimate moves the animation out of the
                // list that would otherwise be walked.
                for (TDuvAnimation* animation : kept) animation->SetAnimate(player);
                FreeComponent(old);
            }
            // Until the file is whole the stream's owner holds it: the tool hears if it goes.
            player_->FreeNotification(this);
            player_->SetPanel(ParentChart());
        }
    for (TComponent* child : children)
        if (auto* animation = dynamic_cast<TDuvAnimation*>(child)) animation->SetAnimate(Animate());
}

// Runs in a fixed order: charts are given to animations that have none, the children read are
// taken over and finished, and only then are property animations pointed at the chart.
void TDuvAnimationTool::Loaded()
{
    TDuvCustomAnimation::Loaded();
    // A file keeps no reference to the chart it is; the tool's chart is the one meant.
    if (player_)
        for (TDuvAnimation* animation : player_->Animations())
            if (auto* chartAnimation = dynamic_cast<TCustomAnimationChart*>(animation); chartAnimation && !chartAnimation->Chart())
                chartAnimation->SetChart(ParentChart());
    std::vector<TComponentRef<TComponent>> read;
    read.swap(read_);
    for (auto& ref : read) {
        TComponent* child = ref.Get();
        // Skips children freed since reading and those the tool owns already.
        if (!child || child->Owner() == this) continue;
        const bool loading = child->HasState(csLoading);
        InsertComponent(child);
        // A child still loading is finished here, after it has changed owner; one that is done is
        // only taken over.
        if (!loading) continue;
        if (auto* animation = dynamic_cast<TDuvAnimation*>(child))
            animation->FinishLoading();
        else if (auto* player = dynamic_cast<TDuvAnimate*>(child))
            player->FinishLoading();
    }
    // Stored property paths are relative to the chart, whatever instance was written.
    if (player_)
        for (TDuvAnimation* animation : player_->Animations())
            if (auto* property = dynamic_cast<TPropertyAnimation*>(animation)) property->SetInstance(ParentChart());
}

void TDuvAnimationTool::Notification(TComponent* component, TOperation operation)
{
    if (operation == TOperation::opRemove && component && component == player_) player_ = nullptr;
    TDuvCustomAnimation::Notification(component, operation);
}

// ---------------------------------------------------------------- wrapping tools

TDuvLegacyAnimation::TDuvLegacyAnimation(TComponent* owner) : TDuvAnimationTool(owner) { wraps_ = true; }

// The wrapped animation is freed here, before the base destructor frees the player. The member is
// emptied first, so the removal notice no longer matches it.
TDuvLegacyAnimation::~TDuvLegacyAnimation()
{
    TDuvAnimation* animation = animation_;
    animation_ = nullptr;
    FreeComponent(animation);
}

// Replaces the wrapped animation and frees the old one, so a caller must not go on using that.
// Null leaves the tool without one.
void TDuvLegacyAnimation::SetAnimation(TDuvAnimation* animation)
{
    if (animation == animation_) return;
    TDuvAnimation* old = animation_;
    // Set before the old animation is freed; otherwise its removal notice would match the member
    // in Notification.
    animation_ = animation;
    FreeComponent(old);
    if (!animation_) return;
    animation_->FreeNotification(this);
    animation_->SetAnimate(Animate());
}

void TDuvLegacyAnimation::Notification(TComponent* component, TOperation operation)
{
    if (component && component == animation_ && operation == TOperation::opRemove) animation_ = nullptr;
    TDuvAnimationTool::Notification(component, operation);
    // An animation put into the tool's hands that it takes becomes the one it wraps.
    if (operation == TOperation::opInsert && component && component != animation_ && component->Owner() == this &&
        AcceptsAnimation(component) && !HasState(csDestroying))
        SetAnimation(static_cast<TDuvAnimation*>(component));
}

// After the base has attached the children, the first animation on the player is wrapped if this
// tool accepts it. Failing that, a tool that still has none makes its default one.
void TDuvLegacyAnimation::AdoptChildren(const std::vector<TComponent*>& children)
{
    TDuvAnimationTool::AdoptChildren(children);
    TDuvAnimation* first = Animate()->Animations().Count() > 0 ? Animate()->Animation(0) : nullptr;
    if (first && first != animation_ && AcceptsAnimation(first))
        SetAnimation(first);
    else if (!animation_)
        CreateAnimation();
}

// ---------------------------------------------------------------- expand tool

TExpandAnimation::TExpandAnimation(TComponent* owner) : TDuvLegacyAnimation(owner)
{
    // A file being read brings the animation.
    if (!LoadingOrOwnerLoading()) CreateAnimation();
}

void TExpandAnimation::DeclareProperties(TPropertyDeclarer<TExpandAnimation>& p)
{
    using A = TExpandAnimation;
    p.Integer("SizeBy", &A::SizeBy, &A::SetSizeBy).NotStored();
    p.Integer("Speed", &A::Speed, &A::SetSpeed).NotStored();
    p.Enum("Target", &A::Target, &A::SetTarget).NotStored();
    p.Enum("Trigger", &A::Trigger, &A::SetTrigger).NotStored();
}

void TExpandAnimation::CreateAnimation() { SetAnimation(new TCustomExpandAnimation(this)); }

int TExpandAnimation::SizeBy() const { return Expand() ? Expand()->SizeBy : 10; }
void TExpandAnimation::SetSizeBy(int value)
{
    if (Expand()) Expand()->SizeBy = value;
}
// Speed is the duration in steps of 20, so 10 stands for 200 and a larger number makes the
// animation longer. The division drops the rest: a duration of 210 also reads as 10.
int TExpandAnimation::Speed() const { return Expand() ? Expand()->Duration() / 20 : 10; }
void TExpandAnimation::SetSpeed(int value)
{
    if (Expand()) Expand()->SetDuration(value * 20);
}
TChartClickedPartStyle TExpandAnimation::Target() const { return Expand() ? Expand()->Target() : cpSeriesPointer; }
void TExpandAnimation::SetTarget(TChartClickedPartStyle value)
{
    SetThroughPart(this, [this] { return Target(); }, [&] {
        if (Expand()) Expand()->SetTarget(value);
    });
}
TAnimationTrigger TExpandAnimation::Trigger() const { return Expand() ? Expand()->Trigger() : atMouseOver; }
void TExpandAnimation::SetTrigger(TAnimationTrigger value)
{
    SetThroughPart(this, [this] { return Trigger(); }, [&] {
        if (Expand()) Expand()->SetTrigger(value);
    });
}

// Starts the expansion when the pointer reaches or clicks a part of the wanted kind. Every path
// returns PassOn, so the event is not used up here.
TEventReply TExpandAnimation::HandleMouseEvent(TMouseEventKind kind, TMouseButton, TShiftState, int x, int y)
{
    auto* chart = dynamic_cast<TCustomChart*>(ParentChart());
    TCustomExpandAnimation* expand = Expand();
    if (!chart || !expand || kind == TMouseEventKind::Up) return TEventReply::PassOn;
    const TChartHitResult part = chart->LocateChartPart({x, y});
    if (part.Part != expand->Target()) {
        // Forgets the last point once the mouse is off the target, so that coming back to the same
        // point starts the animation again.
        expand->LastIndex = -2;
        return TEventReply::PassOn;
    }
    const bool click = kind == TMouseEventKind::Down && expand->Trigger() == atMouseClick;
    const bool over = kind == TMouseEventKind::Move && expand->Trigger() == atMouseOver;
    if (!click && !over) return TEventReply::PassOn;
    // A run under way is left to end. LastIndex is not changed here, so a point entered meanwhile
    // can still start on a later move.
    if (IsPlaying() || expand->RunState() != 0) return TEventReply::PassOn;
    // Moves within one point do not restart it; a click on the same point does.
    if (over && part.PointIndex == expand->LastIndex) return TEventReply::PassOn;
    // Must come before Play, because the animation's Prepare finds the pointer to enlarge through
    // this part.
    expand->SetPart(part);
    expand->LastIndex = part.PointIndex;
    Play();
    return TEventReply::PassOn;
}

// ---------------------------------------------------------------- series animation tool

TSeriesAnimationTool::TSeriesAnimationTool(TComponent* owner) : TDuvLegacyAnimation(owner)
{
    if (!LoadingOrOwnerLoading()) CreateAnimation();
}

void TSeriesAnimationTool::DeclareProperties(TPropertyDeclarer<TSeriesAnimationTool>& p)
{
    using A = TSeriesAnimationTool;
    p.Integer("Delay", &A::Delay, &A::SetDelay).NotStored();
    p.Integer("DrawEvery", &A::DrawEvery, &A::SetDrawEvery).NotStored();
    p.Integer("Duration", &A::Duration, &A::SetDuration).NotStored();
    p.Enum("Loop", &A::Loop, &A::SetLoop).NotStored();
    p.Component("Series", &A::Series, &A::SetSeries).NotStored();
    p.Boolean("StartAtMin", &A::StartAtMin, &A::SetStartAtMin).NotStored();
    p.Float("StartValue", &A::StartValue, &A::SetStartValue).NotStored();
    p.Event("OnStart", &A::OnStart);
    p.Event("OnStep", &A::OnStep);
    p.Event("OnStop", &A::OnStop);
}

void TSeriesAnimationTool::CreateAnimation() { SetAnimation(new TSeriesAnimation(this)); }

// Every animation taken on is wired to the tool's three handlers and given its chart, so a default
// one and one read from a file behave alike.
void TSeriesAnimationTool::SetAnimation(TDuvAnimation* animation)
{
    TDuvLegacyAnimation::SetAnimation(animation);
    TSeriesAnimation* values = SeriesAnimation();
    if (!values) return;
    values->StartHook = TNotifyEvent(this, &TSeriesAnimationTool::Started);
    values->StepHook = TNotifyEvent(this, &TSeriesAnimationTool::Stepped);
    values->EndHook = TNotifyEvent(this, &TSeriesAnimationTool::Ended);
    if (ParentChart()) values->SetChart(ParentChart());
}

void TSeriesAnimationTool::Started(TObject*)
{
    if (OnStart) OnStart(this);
}

void TSeriesAnimationTool::Stepped(TObject*)
{
    // Passes the player's frame counter, or 0 when there is no player.
    if (OnStep) OnStep(this, PeekAnimate() ? PeekAnimate()->FrameCounter() : 0);
}

void TSeriesAnimationTool::Ended(TObject*)
{
    if (OnStop) OnStop(this);
}

// A call during a run is ignored and does not start it again.
void TSeriesAnimationTool::Execute()
{
    if (!IsPlaying()) Play();
}

void TSeriesAnimationTool::SetParentChart(TCustomAxisPanel* value)
{
    TDuvLegacyAnimation::SetParentChart(value);
    if (TSeriesAnimation* values = SeriesAnimation()) values->SetChart(value);
}

int TSeriesAnimationTool::Delay() const { return SeriesAnimation() ? SeriesAnimation()->StartTime() : 0; }
void TSeriesAnimationTool::SetDelay(int value)
{
    if (SeriesAnimation()) SeriesAnimation()->SetStartTime(value);
}
int TSeriesAnimationTool::DrawEvery() const { return SeriesAnimation() ? SeriesAnimation()->DrawEvery : 0; }
void TSeriesAnimationTool::SetDrawEvery(int value)
{
    if (SeriesAnimation()) SeriesAnimation()->DrawEvery = value;
}
int TSeriesAnimationTool::Duration() const { return SeriesAnimation() ? SeriesAnimation()->Duration() : 1000; }
// While a file is being read there may be no animation yet. The value then waits in
// pendingDuration_ until AdoptChildren has provided one.
void TSeriesAnimationTool::SetDuration(int value)
{
    SetThroughPart(this, [this] { return Duration(); }, [&] {
        if (SeriesAnimation())
            SeriesAnimation()->SetDuration(value);
        else
            pendingDuration_ = value;
    });
}
TSeriesAnimationLoop TSeriesAnimationTool::Loop() const { return SeriesAnimation() ? SeriesAnimation()->LoopStyle() : salNo; }
void TSeriesAnimationTool::SetLoop(TSeriesAnimationLoop value)
{
    SetThroughPart(this, [this] { return Loop(); }, [&] {
        if (SeriesAnimation()) SeriesAnimation()->SetLoopStyle(value);
    });
}
TChartSeries* TSeriesAnimationTool::Series() const { return SeriesAnimation() ? SeriesAnimation()->Series() : nullptr; }
void TSeriesAnimationTool::SetSeries(TChartSeries* value)
{
    if (SeriesAnimation()) SeriesAnimation()->SetSeries(value);
}
bool TSeriesAnimationTool::StartAtMin() const { return SeriesAnimation() ? SeriesAnimation()->StartAtMin() : true; }
void TSeriesAnimationTool::SetStartAtMin(bool value)
{
    SetThroughPart(this, [this] { return StartAtMin(); }, [&] {
        if (SeriesAnimation()) SeriesAnimation()->SetStartAtMin(value);
    });
}
double TSeriesAnimationTool::StartValue() const { return SeriesAnimation() ? SeriesAnimation()->StartValue() : 0; }
void TSeriesAnimationTool::SetStartValue(double value)
{
    SetThroughPart(this, [this] { return StartValue(); }, [&] {
        if (SeriesAnimation()) SeriesAnimation()->SetStartValue(value);
    });
}

// The base comes first because it finds or creates the animation that the waiting duration is for.
// A negative number means none is waiting, and the value is dropped after use.
void TSeriesAnimationTool::AdoptChildren(const std::vector<TComponent*>& children)
{
    TDuvLegacyAnimation::AdoptChildren(children);
    if (pendingDuration_ >= 0 && SeriesAnimation()) SeriesAnimation()->SetDuration(pendingDuration_);
    pendingDuration_ = -1;
}

void TSeriesAnimationTool::DefineProperties(TFiler& filer)
{
    TDuvLegacyAnimation::DefineProperties(filer);
    // Steps is accepted when reading and turned into a duration, but is never written.
    filer.DefineReadOnlyProperty("Steps", [this](TReader& reader) { SetDuration(StepsDuration(reader.ReadInteger())); });
}

// Divides by 0.06, so 60 steps give 1000. The clamp keeps huge stored numbers within the range of
// int before the cast.
int TSeriesAnimationTool::StepsDuration(long long steps)
{
    return static_cast<int>(std::clamp<long long>(Rnd(static_cast<double>(steps) / 0.06), -0x7FFFFFFFLL, 0x7FFFFFFFLL));
}

// ---------------------------------------------------------------- registration

namespace {

// One list serves both registration and removal, so the two cannot drift apart when a tool is
// added.
std::vector<const TClassInfo*> AnimationToolClasses()
{
    return {&TExpandAnimation::StaticClass(), &TDuvAnimationTool::StaticClass(), &TSeriesAnimationTool::StaticClass()};
}

}  // namespace

namespace {
int AnimationsUnitStarts = 0;
}  // namespace

void DuvAnimationsInitialization()
{
    // Starts are counted and only the first registers, so repeated calls do no harm as long as
    // each is matched by one finalization.
    if (AnimationsUnitStarts++ > 0) return;
    RegisterAnimationKind(TTransformAnimation::StaticClass());
    RegisterAnimationKind(TSeriesAnimation::StaticClass());
    RegisterAnimationKind(TRandomPointsAnimation::StaticClass());
    RegisterAnimationKind(TRotate3DAnimation::StaticClass());
    RegisterAnimationKind(TLineAnimation::StaticClass());
    RegisterAnimationKind(TSeriesTransitionAnimation::StaticClass());
    RegisterAnimationKind(TCustomExpandAnimation::StaticClass());
    RegisterAnimationClasses(AnimationToolClasses());
}

void DuvAnimationsFinalization()
{
    // The classes are removed at the last matching call. The test for zero comes first, so a
    // surplus call cannot push the counter below it.
    if (AnimationsUnitStarts == 0 || --AnimationsUnitStarts > 0) return;
    UnregisterAnimationClasses(AnimationToolClasses());
}
