/*
 * Edits the common settings of an animation and shows each timing curve as a small chart in a
 * gallery. The control table binds the boxes to the animation's properties; a written box
 * refreshes the gallery through ShowTimingGallery, and a chart picked in the gallery sets the
 * timing through GalleryChangeChart. The gallery is built when the Timing page is first shown, and
 * again when the easing differs from the one it was drawn for. A separate looping animation,
 * preview_, moves a marker along the selected curve and pauses while the page is hidden.
 */
#include "chart/tools/widgets/DuvAnimationEditor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <algorithm>

#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/tools/widgets/DuvToolSeriesEdit.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// Built once, at the first call, and handed out by reference. Rows refer to each other by name
// through Parent and Buddy, and the constructor looks controls up by the same names, so a renamed
// row has to be renamed in all these places.
const TControlTable& AnimationEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "AnimationEditor",
        .Caption = "Animation",
        .DesignClient = {340, 260},
        .Edited = &TDuvAnimation::StaticClass,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Animation pages",
             .Place = {0, 0, 340, 260}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LDuration", .Caption = "&Duration:", .Place = {8, 12, 76, 16},
             .Parent = "TabOptions", .Buddy = "EDuration"},
            {.Kind = K::Edit, .Name = "EDuration", .Accessible = "Duration", .Place = {88, 8, 70, 22},
             .Parent = "TabOptions", .Property = "Duration", .WhileTyped = true, .WhileShown = true},
            {.Kind = K::Label, .Name = "LDurationUnit", .Caption = "msec.", .Place = {164, 12, 50, 16},
             .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LStartTime", .Caption = "&Start Time:", .Place = {8, 42, 76, 16},
             .Parent = "TabOptions", .Buddy = "EStartTime"},
            {.Kind = K::Edit, .Name = "EStartTime", .Accessible = "Start Time", .Place = {88, 38, 70, 22},
             .Parent = "TabOptions", .Property = "StartTime", .WhileTyped = true, .WhileShown = true},
            {.Kind = K::Label, .Name = "LStartTimeUnit", .Caption = "msec.", .Place = {164, 42, 50, 16},
             .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LTitle", .Caption = "&Title:", .Place = {8, 72, 76, 16}, .Parent = "TabOptions",
             .Buddy = "ETitle"},
            {.Kind = K::Edit, .Name = "ETitle", .Accessible = "Title", .Place = {88, 68, 230, 22},
             .Anchors = faLeft | faTop | faRight, .Parent = "TabOptions", .Property = "Title", .WhileTyped = true,
             .WhileShown = true},
            {.Kind = K::CheckBox, .Name = "CBEnabled", .Caption = "&Enabled", .Place = {8, 102, 150, 20},
             .Parent = "TabOptions", .Property = "Enabled"},
            {.Kind = K::CheckBox, .Name = "CBLoop", .Caption = "&Loop", .Place = {8, 126, 150, 20},
             .Parent = "TabOptions", .Property = "Loop"},
            {.Kind = K::CheckBox, .Name = "CBTwoWay", .Caption = "Two &Way", .Place = {8, 150, 150, 20},
             .Parent = "TabOptions", .Property = "TwoWay"},
            {.Kind = K::CheckBox, .Name = "CBInverted", .Caption = "&Inverted", .Place = {8, 174, 150, 20},
             .Parent = "TabOptions", .Property = "Inverted"},
            {.Kind = K::TabSheet, .Name = "TabTiming", .Caption = "Timing", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LTiming", .Caption = "&Timing:", .Place = {8, 10, 52, 16},
             .Parent = "TabTiming", .Buddy = "CBTiming"},
            {.Kind = K::ComboBox, .Name = "CBTiming", .Accessible = "Timing", .Place = {62, 6, 100, 22},
             .Parent = "TabTiming", .Property = "Timing",
             .Choices = {"Linear", "Sine", "Square", "Exp", "Cubic", "Back", "Bounce", "Elastic"}},
            {.Kind = K::Label, .Name = "LEasing", .Caption = "&Easing:", .Place = {172, 10, 52, 16},
             .Parent = "TabTiming", .Buddy = "CBEasing"},
            {.Kind = K::ComboBox, .Name = "CBEasing", .Accessible = "Easing", .Place = {226, 6, 90, 22},
             .Parent = "TabTiming", .Property = "TimingStyle", .Choices = {"In", "Out", "In Out"}},
            {.Kind = K::Custom, .Name = "Gallery", .Accessible = "Timing curves", .Place = {4, 34, 326, 190},
             .Anchors = faAll, .Parent = "TabTiming", .Class = "TChartGalleryPanel"},
        },
    };
    return table;
}

// The curves are drawn at this many steps from 0 to 1; the marker walks them.
constexpr int kCurveSteps = 100;

// Gives null for no chart, for too few series and for a series that is no TChartSeries, so callers
// can pass marked_ unchecked and test only the result.
TChartSeries* SeriesOf(TGalleryChart* chart, int index)
{
    if (!chart || chart->CountSeries() <= index) return nullptr;
    return dynamic_cast<TChartSeries*>(chart->GetSeries(index));
}

}  // namespace

TAnimationEditor::TAnimationEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    // Has to come first: the look-ups below find only controls that are already built.
    BuildControls(AnimationEditorTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabTiming = b.Control("TabTiming");
    Gallery = b.Get<TChartGalleryPanel>("Gallery");
    PageControl1->setCurrentWidget(TabOptions);
    // The form fills the Animations page: the pages, the title and the gallery grow with it.
    FollowAnchors(this);
    Gallery->SetNumCols(3);
    Gallery->SetView3D(false);
    Gallery->SetDisplaySub(false);
    Gallery->SetFocusRotation(false);
    Gallery->OnChangeChart = TNotifyEvent(this, &TAnimationEditor::GalleryChangeChart);

    // The preview runs an animation of its own, so playing it leaves the edited one alone.
    preview_ = MakeComponent<TDuvAnimation>(nullptr);
    preview_->SetStartTime(500);
    preview_->OnFrame = TAnimationFrameEvent(this, &TAnimationEditor::PreviewFrame);
    TDuvAnimate* player = preview_->GetAnimate();
    player->SetSpeed(25);
    player->SetLoop(true);

    // The boxes have stored the curve or the easing; the gallery follows with its chart and preview.
    Binder()->OnWritten = [this](const TControlRow&) { ShowTimingGallery(); };
    // Connected only now, so that choosing the Options page above does not already run the
    // handler.
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TAnimationEditor::PageControl1Change));
}

TAnimationEditor::~TAnimationEditor()
{
    // The preview goes before the gallery whose marker it moves.
    Gallery->OnChangeChart = TNotifyEvent();
    preview_.reset();
    marked_ = nullptr;
}

const TControlTable& TAnimationEditor::Table() { return AnimationEditorTable(); }

TDuvAnimation* TAnimationEditor::Animation() const { return dynamic_cast<TDuvAnimation*>(Tag()); }

void TAnimationEditor::SetAnimation(TDuvAnimation* animation) { RefreshControls(animation); }

// Series 0 is the curve and series 1 the marker, in the order in which BuildGallery creates them.
TChartSeries* TAnimationEditor::CurveOf(TGalleryChart* chart) { return SeriesOf(chart, 0); }

TChartSeries* TAnimationEditor::MarkerOf(TGalleryChart* chart) { return SeriesOf(chart, 1); }

void TAnimationEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    ShowTimingGallery();
}

void TAnimationEditor::ShowTimingGallery()
{
    TDuvAnimation* animation = Animation();
    // A negative galleryStyle_ means that the gallery has not been built; it then waits for the
    // Timing page, so a form opened only for its options draws no curves.
    if (!animation || galleryStyle_ < 0) return;
    // The curves depend on the easing, so another easing needs new charts, while another timing
    // only moves the selection.
    if (galleryStyle_ != static_cast<int>(animation->TimingStyle()))
        BuildGallery();
    else
        SelectTimingChart();
}

bool TAnimationEditor::TimingShown() const { return PageControl1->currentWidget() == TabTiming; }

void TAnimationEditor::PageControl1Change()
{
    TDuvAnimate* player = PreviewPlayer();
    if (!TimingShown()) {
        if (player->IsPlaying()) player->Pause();
        return;
    }
    if (galleryStyle_ < 0) BuildGallery();
    if (player->IsPaused()) player->Continue();
}

void TAnimationEditor::BuildGallery()
{
    TDuvAnimation* animation = Animation();
    const TAnimationTimingStyle style = animation ? animation->TimingStyle() : atIn;
    const std::vector<std::string>& timings = Table().Row("CBTiming").Choices;
    Gallery->ClearCharts();
    // marked_ may have pointed to one of the charts just cleared. A markerX_ of -1 equals no step
    // from 0 to 100, so the next preview frame is not taken for a repeat.
    marked_ = nullptr;
    markerX_ = -1;
    for (std::size_t i = 0; i < timings.size(); ++i) {
        const std::string& text = timings[i];
        auto* chart = new TGalleryChart(Gallery->ChartOwner());
        chart->FocusOnSelect = false;
        chart->Title()->Lines().SetText(text);
        chart->Title()->LinesChanged();
        chart->SetHint(text);
        chart->SetShowHint(true);
        Gallery->Charts().Add(chart);
        Gallery->PrepareChart(chart, false);
        chart->SetView3D(false);

        auto* curve = new TFastLineSeries(chart);
        curve->SetParentChart(chart);
        curve->SetDrawStyle(flAll);
        // The place in the choices is used as the timing's numeric value, so the texts of CBTiming
        // must stay in the order of TAnimationTiming; GalleryChangeChart makes the same cast.
        const auto timing = static_cast<TAnimationTiming>(i);
        // Both ends are included, which gives 101 points, and the index of a point equals its
        // step: point 25 holds the curve at 0.25. PreviewFrame relies on this to read a height by
        // step.
        for (int step = 0; step <= kCurveSteps; ++step)
            curve->AddPointY(::ApplyTiming(timing, style, static_cast<float>(step * 0.01)));

        auto* marker = new TPointSeries(chart);
        marker->SetParentChart(chart);
        marker->Pointer().SetStyle(psCircle);
        // A single point near the middle of the curve, hidden until its chart is selected;
        // PreviewFrame moves this point rather than adding others.
        marker->AddPointXY(49, curve->GetYValue(49));
        marker->SetActive(false);

        chart->SetParentWidget(Gallery->ContentWidget());
    }
    galleryStyle_ = static_cast<int>(style);
    Gallery->ArrangeCharts();
    SelectTimingChart();
}

void TAnimationEditor::SelectTimingChart()
{
    TDuvAnimation* animation = Animation();
    const int index = animation ? static_cast<int>(animation->Timing()) : 0;
    // With no charts, or with a timing beyond the choices, the selection stays as it is.
    if (index >= Gallery->Charts().Count()) return;
    Gallery->SelectChart(Gallery->GetChart(index));
}

void TAnimationEditor::GalleryChangeChart(TObject*)
{
    TGalleryChart* chart = Gallery->SelectedChart;
    const int index = chart ? Gallery->Charts().IndexOf(chart) : -1;
    if (index < 0) return;
    if (chart != marked_) {
        // At the first selection marked_ is null and so is its marker, which leaves nothing to
        // hide.
        if (TChartSeries* marker = MarkerOf(marked_)) marker->SetActive(false);
        if (TChartSeries* marker = MarkerOf(chart)) marker->SetActive(true);
        marked_ = chart;
        markerX_ = -1;
    }
    // Nothing is written while the controls are loading or when the animation already has this
    // timing, so a selection made by SelectTimingChart does not come back as an edit.
    TDuvAnimation* animation = Animation();
    if (animation && !Loading() && static_cast<int>(animation->Timing()) != index)
        animation->SetTiming(static_cast<TAnimationTiming>(index));
    // A preview paused with its page hidden waits for the page.
    TDuvAnimate* player = PreviewPlayer();
    if (TimingShown() && !player->IsPlaying()) player->Play();
}

void TAnimationEditor::PreviewFrame(TDuvAnimation*, float fraction)
{
    // The fraction becomes a whole step: 0.374 gives 37.4, rounded to 37, and the marker goes to x
    // 37 at the height of point 37. The clamp keeps fractions outside 0 to 1 at the ends of the
    // curve.
    const long long step = Rnd(static_cast<double>(fraction) * kCurveSteps);
    const int x = static_cast<int>(std::clamp<long long>(step, 0, kCurveSteps));
    TChartSeries* curve = CurveOf(marked_);
    TChartSeries* marker = MarkerOf(marked_);
    // Frames that fall on the same step are dropped before the costly redraw. A curve that was
    // found also proves that marked_ is not null, which the lines below depend on.
    if (x == markerX_ || !curve || !marker || x >= curve->PointCount() || marker->PointCount() == 0) return;
    markerX_ = x;
    marker->SetXValue(0, x);
    marker->SetYValue(0, curve->GetYValue(x));
    marked_->DrawFullPanel();
    if (IPanelWindow* window = marked_->Window()) window->RepaintWindow();
}

void DuvAnimationEditorInitialization()
{
    // The finalization has to repeat this name exactly to remove the form again.
    RegisterEditorFormClass("TAnimationEditor", &CreateEditorFormOf<TAnimationEditor>, &TAnimationEditor::Table());
}

void DuvAnimationEditorFinalization() { UnregisterEditorFormClass("TAnimationEditor"); }
