/*
 * Edits a transform animation on three pages: a gallery of small charts that each play one effect,
 * the options, and the part of the chart to animate. Most options are bound by their table rows;
 * the rotation box and the target lists are handled in code. The gallery is built on its first
 * visit, and its player pauses while another page shows. Chart i of the gallery belongs to
 * animation i of player_, which is how a chosen chart leads to the effect that is copied into the
 * edited animation. filling_ and chosen_ keep the gallery's own selection events from causing such
 * a copy.
 */
#include "chart/tools/widgets/DuvTransformEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <array>
#include <string>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvAnimate.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/widgets/DuvSeriesAnimationEditor.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The parts in the order of the target list.
constexpr std::array<TChartClickedPartStyle, 9> kTargets{cpLegend, cpSeries,   cpSeriesMarks, cpTitle,    cpFoot,
                                                         cpSubTitle, cpSubFoot, cpAxis,        cpAxisTitle};
// The index of cpAxisTitle in kTargets, the last of its nine entries; it has to follow when that
// array changes.
constexpr int kAxisTitleItem = 8;

// The maximum zoom is what a zoom out reaches; no other zoom has one.
bool ZoomsOut(TObject& animation) { return static_cast<TTransformAnimation&>(animation).ZoomStyle() == tzOut; }

// Several lists here are read by position elsewhere. The choices of CBTarget must keep the order
// of kTargets, and those of CBTranslate also supply the gallery's titles, where FillGallery takes
// the last one, "None", to be no effect.
const TControlTable& TransformEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "TransformEditor",
        .Caption = "TransformEditor",
        .DesignClient = {340, 250},
        .Edited = &TTransformAnimation::StaticClass,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Transform pages", .Place = {0, 0, 340, 250},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabGallery", .Caption = "Gallery", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "GalleryBox", .Parent = "TabGallery", .Margin = 0},
            {.Kind = K::Custom, .Name = "Gallery", .Accessible = "Transform gallery", .Parent = "GalleryBox",
             .Class = "TChartGalleryPanel"},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LTranslate", .Caption = "&Translate:", .Place = {8, 12, 70, 16},
             .Parent = "TabOptions", .Buddy = "CBTranslate"},
            // The items follow the styles' order, so the index is the style.
            {.Kind = K::ComboBox, .Name = "CBTranslate", .Accessible = "Translate", .Place = {82, 8, 150, 22},
             .Parent = "TabOptions", .Property = "TranslateStyle",
             .Choices = {"From Left", "From Right", "From Top", "From Bottom", "From Top Left", "From Top Right",
                         "From Bottom Left", "From Bottom Right", "None"}},
            {.Kind = K::Label, .Name = "LZoom", .Caption = "&Zoom:", .Place = {8, 42, 70, 16}, .Parent = "TabOptions",
             .Buddy = "CBZoom"},
            {.Kind = K::ComboBox, .Name = "CBZoom", .Accessible = "Zoom", .Place = {82, 38, 90, 22},
             .Parent = "TabOptions", .Property = "ZoomStyle", .Choices = {"None", "In", "Out"}},
            {.Kind = K::ScrollBar, .Name = "SBMaxZoom", .Accessible = "Maximum zoom", .Place = {180, 40, 140, 18},
             .Parent = "TabOptions", .Property = "MaxZoom", .Min = 100, .Max = 1000, .VisibleWhen = &ZoomsOut,
             .Hidden = true},
            {.Kind = K::Label, .Name = "LScale", .Caption = "&Scale:", .Place = {8, 72, 70, 16}, .Parent = "TabOptions",
             .Buddy = "CBScale"},
            {.Kind = K::ComboBox, .Name = "CBScale", .Accessible = "Scale", .Place = {82, 68, 110, 22},
             .Parent = "TabOptions", .Property = "Scale", .Choices = {"None", "Horizontal", "Vertical", "Both"}},
            {.Kind = K::Label, .Name = "LFade", .Caption = "&Fade:", .Place = {8, 102, 70, 16}, .Parent = "TabOptions",
             .Buddy = "CBFade"},
            {.Kind = K::ComboBox, .Name = "CBFade", .Accessible = "Fade", .Place = {82, 98, 90, 22},
             .Parent = "TabOptions", .Property = "Fade", .Choices = {"None", "In", "Out"}},
            {.Kind = K::CheckBox, .Name = "CBRotate", .Caption = "&Rotate", .Place = {8, 132, 150, 20},
             .Parent = "TabOptions", .Unbound = "a whole turn: sets the last angle to 360, or to 0"},
            {.Kind = K::CheckBox, .Name = "CBUseBounds", .Caption = "&Use Bounds", .Place = {8, 156, 150, 20},
             .Parent = "TabOptions", .Property = "UseBounds"},
            {.Kind = K::CheckBox, .Name = "CBClip", .Caption = "&Clip", .Place = {8, 180, 150, 20},
             .Parent = "TabOptions", .Property = "Clip"},
            {.Kind = K::TabSheet, .Name = "TabTarget", .Caption = "Target", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LTarget", .Caption = "Target:", .Place = {8, 12, 60, 16}, .Parent = "TabTarget",
             .Buddy = "CBTarget"},
            {.Kind = K::ComboBox, .Name = "CBTarget", .Accessible = "Target", .Place = {72, 8, 150, 22},
             .Parent = "TabTarget",
             .Choices = {"Legend", "Series", "Series Marks", "Title", "Footer", "SubTitle", "SubFooter", "Axis",
                         "Axis Title"},
             .Unbound = "lists some of the chart's parts, in an order of its own"},
            {.Kind = K::Label, .Name = "LSeries", .Caption = "S&eries:", .Place = {8, 44, 60, 16}, .Parent = "TabTarget",
             .Buddy = "CBSeries"},
            {.Kind = K::ComboBox, .Name = "CBSeries", .Accessible = "Series", .Place = {72, 40, 200, 22},
             .Parent = "TabTarget", .Unbound = "lists the chart's series; the animation keeps the series itself"},
            {.Kind = K::Label, .Name = "LAxes", .Caption = "&Axis:", .Place = {8, 76, 60, 16}, .Parent = "TabTarget",
             .Buddy = "CBAxes"},
            {.Kind = K::ComboBox, .Name = "CBAxes", .Accessible = "Axis", .Place = {72, 72, 200, 22},
             .Parent = "TabTarget", .Unbound = "lists the chart's axes; the animation keeps the axis itself"},
        },
    };
    return table;
}

// One chart of the gallery: its title and the effect its animation plays.
struct TGalleryEffect {
    // FillGallery fills these fields by position, so their order matters. An effect that sets a
    // late field has to spell out the earlier ones, as "Rotate" does by giving 300 for MaxZoom
    // before its 360.
    std::string Title;
    TTransformTranslate Translate = ttNone;
    TTransformZoom Zoom = tzNone;
    int MaxZoom = 300;
    int RotateMax = 0;
    TTransformScale Scale = tsNone;
    TAnimationTiming Timing = atLinear;
};

// Compares the same seven values that ChooseGalleryChart copies, so an effect taken from the
// gallery is recognised when a gallery is next filled. A value added to one belongs in the other.
// Timing is in neither: the scale effects play with atSquare in the gallery, and that doesn't
// count here. MaxZoom counts for each effect, even one that doesn't zoom out.
bool SameEffect(const TTransformAnimation& a, const TTransformAnimation& b)
{
    return a.Fade() == b.Fade() && a.MaxZoom() == b.MaxZoom() && a.RotateMin == b.RotateMin && a.RotateMax == b.RotateMax &&
           a.Scale() == b.Scale() && a.TranslateStyle() == b.TranslateStyle() && a.ZoomStyle() == b.ZoomStyle();
}

}  // namespace

TTransformEditor::TTransformEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(TransformEditorTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabGallery = b.Control("TabGallery");
    TabOptions = b.Control("TabOptions");
    TabTarget = b.Control("TabTarget");
    CBRotate = b.Get<QCheckBox>("CBRotate");
    CBTarget = b.Get<QComboBox>("CBTarget");
    CBSeries = b.Get<QComboBox>("CBSeries");
    CBAxes = b.Get<QComboBox>("CBAxes");
    Gallery = b.Get<TChartGalleryPanel>("Gallery");
    Gallery->SetNumCols(4);
    Gallery->SetView3D(false);
    Gallery->OnChangeChart = TNotifyEvent(this, &TTransformEditor::GalleryChangeChart);
    Gallery->OnSelectedChart = TNotifyEvent(this, &TTransformEditor::GallerySelectedChart);
    // Done before currentChanged is connected, so the choice of the starting page doesn't run
    // PageControl1Change. The gallery's charts are thus made when the user first opens that page,
    // not with the editor.
    PageControl1->setCurrentWidget(TabOptions);
    connect(CBRotate, &QCheckBox::toggled, this, Guarded(this, &TTransformEditor::CBRotateClick));
    connect(CBTarget, &QComboBox::currentIndexChanged, this, Guarded(this, &TTransformEditor::CBTargetChange));
    connect(CBSeries, &QComboBox::currentIndexChanged, this, Guarded(this, &TTransformEditor::CBSeriesChange));
    connect(CBAxes, &QComboBox::currentIndexChanged, this, Guarded(this, &TTransformEditor::CBAxesChange));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TTransformEditor::PageControl1Change));
}

// The player goes first: its animations still find their charts when they finish.
TTransformEditor::~TTransformEditor() { player_.reset(); }

const TControlTable& TTransformEditor::Table() { return TransformEditorTable(); }

TTransformAnimation* TTransformEditor::Animation() const { return dynamic_cast<TTransformAnimation*>(Tag()); }

// Any index outside 0 to 8, such as the -1 of a combo without selection, gives cpAxisTitle. Index
// 1 gives cpSeries.
TChartClickedPartStyle TTransformEditor::ItemTarget(int item)
{
    return item >= 0 && item < static_cast<int>(kTargets.size()) ? kTargets[static_cast<std::size_t>(item)]
                                                                  : cpAxisTitle;
}

// The inverse of ItemTarget for the nine listed parts: cpAxis gives 7, and ItemTarget(7) gives
// cpAxis again. A part that isn't listed shows as the last item.
int TTransformEditor::TargetItem(TChartClickedPartStyle part)
{
    for (std::size_t i = 0; i < kTargets.size(); ++i)
        if (kTargets[i] == part) return static_cast<int>(i);
    return kAxisTitleItem;
}

// The order is a contract with FillAxes and CBAxesChange: the six standard axes at 0 to 5, then
// the custom axes from 6 on. Without a chart the list is empty, not six nulls.
std::vector<TChartAxis*> TTransformEditor::AxisChoices(TCustomAxisPanel* chart)
{
    if (!chart) return {};
    std::vector<TChartAxis*> axes{chart->LeftAxis(),   chart->RightAxis(),    chart->TopAxis(),
                                  chart->BottomAxis(), chart->DepthTopAxis(), chart->DepthAxis()};
    if (TChartCustomAxes* custom = chart->CustomAxes())
        for (int i = 0; i < custom->Count(); ++i) axes.push_back(custom->GetAxis(i));
    return axes;
}

// Null before the gallery has been filled and for an index out of range, which includes the -1 of
// a chart that isn't found.
TTransformAnimation* TTransformEditor::GalleryAnimation(int index) const
{
    if (!player_ || index < 0 || index >= player_->Animations().Count()) return nullptr;
    return dynamic_cast<TTransformAnimation*>(player_->Animation(index));
}

// The box and the target list are set quietly, so showing an animation doesn't write to it.
// Unequal rotation angles tick the box, so a turn from 0 to 90 shows as rotating too.
// EnableTargetLists comes last because it reads the item just set in CBTarget.
void TTransformEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TTransformAnimation* animation = Animation();
    if (!animation) return;
    SetCheckedQuietly(CBRotate, animation->RotateMin != animation->RotateMax);
    SetIndexQuietly(CBTarget, TargetItem(animation->Target));
    FillAnimationSeries(CBSeries, *animation);
    FillAxes(*animation);
    EnableTargetLists();
}

void TTransformEditor::FillAxes(TTransformAnimation& animation)
{
    const QSignalBlocker quiet(CBAxes);
    CBAxes->clear();
    CBAxes->addItem("(all)");
    // Same order as the first six axes of AxisChoices. These names are listed even without a
    // chart, when there are no axes behind them.
    for (const char* name : {"Left Axis", "Right Axis", "Top Axis", "Bottom Axis", "Depth Top", "Depth Right"})
        CBAxes->addItem(QString::fromStdString(TranslateString(name)));
    const std::vector<TChartAxis*> axes = AxisChoices(AnimatedChart(animation));
    // Custom axes are numbered from 0: the one at index 6 reads "Custom axis 0" and is item 7 of
    // the combo, because "(all)" takes item 0.
    for (std::size_t i = 6; i < axes.size(); ++i)
        CBAxes->addItem(QString::fromStdString(TranslateString("Custom axis") + " " + std::to_string(i - 6)));
    // Stays at "(all)" when the animation has no axis or its axis isn't among the chart's.
    int selected = 0;
    for (std::size_t i = 0; i < axes.size(); ++i)
        if (animation.Axis() && axes[i] == animation.Axis()) selected = static_cast<int>(i) + 1;
    CBAxes->setCurrentIndex(selected);
}

// Goes by the item the combo shows, not by the animation, so CBTarget must be up to date before
// the call.
void TTransformEditor::EnableTargetLists()
{
    const TChartClickedPartStyle part = ItemTarget(CBTarget->currentIndex());
    CBSeries->setEnabled(part == cpSeries || part == cpSeriesMarks);
    CBAxes->setEnabled(part == cpAxis || part == cpAxisTitle);
}

// Ticking sets a whole turn from 0 to 360; clearing makes both angles 0, which LoadControls reads
// back as not rotating. A partial turn such as 0 to 90 is lost once the box is clicked.
void TTransformEditor::CBRotateClick()
{
    TTransformAnimation* animation = Animation();
    if (!animation || Loading()) return;
    animation->RotateMin = 0;
    animation->RotateMax = CBRotate->isChecked() ? 360 : 0;
}

void TTransformEditor::CBTargetChange()
{
    TTransformAnimation* animation = Animation();
    if (!animation || Loading()) return;
    animation->Target = ItemTarget(CBTarget->currentIndex());
    EnableTargetLists();
}

void TTransformEditor::CBSeriesChange()
{
    TTransformAnimation* animation = Animation();
    if (!animation || Loading()) return;
    ChooseAnimationSeries(CBSeries, *animation);
}

void TTransformEditor::CBAxesChange()
{
    TTransformAnimation* animation = Animation();
    if (!animation || Loading()) return;
    // Item n stands for axes[n - 1]: item 7 is axes[6], the first custom axis. Item 0 sets no
    // axis, meaning all of them. Without a chart axes is empty, so the six standard names also end
    // in null instead of reading past the end.
    const std::vector<TChartAxis*> axes = AxisChoices(AnimatedChart(*animation));
    const int item = CBAxes->currentIndex();
    animation->SetAxis(item >= 1 && item <= static_cast<int>(axes.size()) ? axes[static_cast<std::size_t>(item - 1)]
                                                                          : nullptr);
}

// player_ doubles as the mark that the gallery exists: null means the first visit, which fills it,
// and later visits resume the paused player.
void TTransformEditor::PageControl1Change()
{
    if (PageControl1->currentWidget() != TabGallery) {
        if (player_) player_->Pause();
        return;
    }
    if (player_)
        player_->Continue();
    else
        FillGallery();
}

// Makes a player, a list of effects, and for each effect a chart with a line series and an
// animation. While filling_ is set, both gallery event handlers return at once, so adding and
// selecting charts can't alter the edited animation. The scope guard clears the flag on an
// exception as well.
void TTransformEditor::FillGallery()
{
    filling_ = true;
    const TScopeGuard filled([this] { filling_ = false; });
    player_ = MakeComponent<TDuvAnimate>(nullptr);
    player_->SetSpeed(20);
    player_->SetLoop(true);
    std::vector<TGalleryEffect> effects;
    const std::vector<std::string>& translations = Table().Row("CBTranslate").Choices;
    // Stops before the last choice, "None", so nine choices give eight effects. The index is cast
    // to the translate style, which holds as long as the choices keep the order of the styles.
    // With the five effects added below, the gallery shows thirteen charts.
    for (std::size_t i = 0; i + 1 < translations.size(); ++i)
        effects.push_back({translations[i], static_cast<TTransformTranslate>(i)});
    effects.push_back({TranslateString("Zoom In"), ttNone, tzIn});
    effects.push_back({TranslateString("Zoom Out"), ttNone, tzOut, 600});
    effects.push_back({TranslateString("Rotate"), ttNone, tzNone, 300, 360});
    effects.push_back({TranslateString("Scale Horiz."), ttNone, tzNone, 300, 0, tsHorizontal, atSquare});
    effects.push_back({TranslateString("Scale Vert."), ttNone, tzNone, 300, 0, tsVertical, atSquare});
    Gallery->ClearCharts();
    TLineSeries* sample = nullptr;
    for (const TGalleryEffect& effect : effects) {
        auto* chart = new TGalleryChart(Gallery->ChartOwner());
        chart->Title()->Lines().SetText(effect.Title);
        chart->Title()->LinesChanged();
        Gallery->Charts().Add(chart);
        Gallery->PrepareChart(chart, false);
        chart->SetView3D(false);
        chart->SetClipPoints(true);
        chart->LeftAxis()->Labels().SetVisible(false);
        chart->BottomAxis()->Labels().SetVisible(false);
        auto* series = new TLineSeries(chart);
        series->SetParentChart(chart);
        // The first series makes up its eight values and the others copy them point by point, so
        // the charts show the same line and differ just in their effect.
        if (!sample) {
            series->FillSampleValues(8);
            sample = series;
        } else {
            for (int i = 0; i < sample->PointCount(); ++i) {
                const double x = sample->GetXValue(i), y = sample->GetYValue(i);
                series->AddXYArrays(&x, &y, 1);
            }
        }
        auto* animation = new TTransformAnimation(player_.get());
        animation->SetChart(chart);
        animation->SetSeries(series);
        animation->Target = cpSeries;
        animation->SetStartTime(300);
        animation->SetTranslateStyle(effect.Translate);
        animation->SetZoomStyle(effect.Zoom);
        animation->SetMaxZoom(effect.MaxZoom);
        animation->RotateMax = effect.RotateMax;
        animation->SetScale(effect.Scale);
        animation->SetTiming(effect.Timing);
        // Charts and animations are made in the same pass, one of each per effect.
        // GalleryAnimation counts on this, as it uses a chart's index to find the animation.
        animation->SetAnimate(player_.get());
        chart->SetParentWidget(Gallery->ContentWidget());
        chart->Host()->setToolTip(QString::fromStdString(effect.Title));
    }
    Gallery->ArrangeCharts();
    // The chart of the animation's own effect shows selected; showing changes nothing.
    chosen_ = nullptr;
    // Takes the first chart whose effect equals the edited animation's. chosen_ is set before
    // SelectChart, so a later reselection of that chart by the panel counts as no change. Without
    // a match no chart is chosen, and each gets the normal look.
    if (TTransformAnimation* edited = Animation())
        for (int i = 0; i < Gallery->Charts().Count(); ++i)
            if (TTransformAnimation* shown = GalleryAnimation(i); shown && SameEffect(*shown, *edited)) {
                chosen_ = Gallery->GetChart(i);
                break;
            }
    if (chosen_) Gallery->SelectChart(chosen_);
    else
        for (TGalleryChart* chart : Gallery->Charts()) Gallery->ApplyNormalLook(chart);
    // Started last, when the animations have their charts, series and settings.
    player_->Play();
}

void TTransformEditor::GalleryChangeChart(TObject*)
{
    // Selecting the chart that was chosen already (the panel reselects on its own) copies nothing.
    if (filling_ || Gallery->SelectedChart == chosen_) return;
    RunHandler([this] { ChooseGalleryChart(Gallery->SelectedChart); });
}

// Unlike GalleryChangeChart this has no test against chosen_, so picking the chart that is chosen
// already copies its effect again, for instance after the options were altered.
void TTransformEditor::GallerySelectedChart(TObject*)
{
    if (filling_) return;
    RunHandler([this] { ChooseGalleryChart(Gallery->SelectedChart); });
}

// Copies what makes up the effect and leaves the animation's target, series, axis and timing as
// they are. A chart without an animation, or an editor without one, changes nothing. Choosing
// "Zoom Out" sets a maximum zoom of 600 along with tzOut.
void TTransformEditor::ChooseGalleryChart(TGalleryChart* chart)
{
    TTransformAnimation* animation = Animation();
    TTransformAnimation* effect = GalleryAnimation(Gallery->Charts().IndexOf(chart));
    if (!animation || !effect) return;
    chosen_ = chart;
    animation->SetFade(effect->Fade());
    animation->SetMaxZoom(effect->MaxZoom());
    animation->RotateMin = effect->RotateMin;
    animation->RotateMax = effect->RotateMax;
    animation->SetScale(effect->Scale());
    animation->SetTranslateStyle(effect->TranslateStyle());
    animation->SetZoomStyle(effect->ZoomStyle());
    // The setters above change the animation but not the controls, so the options page is reloaded
    // to show the copied values.
    LoadUnderFlag();
}

// The same name is used to unregister in DuvTransformEditorFinalization, so the two must match.
void DuvTransformEditorInitialization()
{
    RegisterEditorFormClass("TTransformEditor", &CreateEditorFormOf<TTransformEditor>, &TTransformEditor::Table());
}

void DuvTransformEditorFinalization() { UnregisterEditorFormClass("TTransformEditor"); }
