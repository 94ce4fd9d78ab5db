/*
 * Edits the animation groups of a chart: a list of groups, the player of the chosen group, the
 * animations in that player and an editor for the chosen animation. Control runs from left to
 * right: choosing a group leads to ShowPlayer, which fills the animation list and calls
 * LBItemsClick, which sets up the editors. Lists are filled and selected with their signals
 * blocked, and the click handler is then called directly, so each change is handled once. The form
 * hooks itself into the player and the chosen animation to follow their changes, and must take
 * those hooks off before it goes or moves on.
 */
#include "chart/tools/widgets/DuvEditAnimations.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <charconv>
#include <climits>
#include <memory>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/widgets/DuvAnimationsGallery.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/UiServices.h"

namespace {

constexpr int kDesignedMaximum = 120;
constexpr int kDesignedFrequency = 10;
const char* const kGeneralEditor = "TAnimationEditor";
constexpr const char* kGroupPlayer = "a setting of the player of the chosen group";

// The group list and the editor area share the width 1 to 3. Controls with an Unbound text are not
// tied to a property; handlers of the form read and write them through the chosen player or list
// line.
const TControlTable& AnimationsTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "FormDuvAnimations",
        .Caption = "Animations",
        .DesignClient = {560, 340},
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::HBox, .Name = "LayoutBody", .Parent = "LayoutForm", .Stretch = 1},
            {.Kind = K::Panel, .Name = "PanelGroups", .Accessible = "Animation groups", .Parent = "LayoutBody",
             .Stretch = 1},
            {.Kind = K::VBox, .Name = "LayoutGroups", .Parent = "PanelGroups", .Margin = 0},
            // Buttons above their lists: the lists stretch into the room kept for the editor, deeper
            // than the chart editor's sheet, so buttons under them would open out of sight.
            {.Kind = K::HBox, .Name = "LayoutGroupButtons", .Parent = "LayoutGroups"},
            {.Kind = K::ToolButton, .Name = "BAdd", .Hint = "Add Animation Group", .Parent = "LayoutGroupButtons",
             .Picture = QStyle::SP_FileDialogNewFolder},
            {.Kind = K::ToolButton, .Name = "BDelete", .Hint = "Delete", .Parent = "LayoutGroupButtons",
             .Picture = QStyle::SP_TrashIcon},
            {.Kind = K::ToolButton, .Name = "BRename", .Caption = "...", .Hint = "Rename",
             .Accessible = "Rename", .Parent = "LayoutGroupButtons"},
            {.Kind = K::Stretch, .Name = "GroupButtonsGap", .Parent = "LayoutGroupButtons"},
            {.Kind = K::ListBox, .Name = "LBAnims", .Accessible = "Animation groups", .Parent = "LayoutGroups",
             .Stretch = 1, .Unbound = "chooses the group the player and the list below edit"},
            {.Kind = K::Panel, .Name = "PanelEditor", .Accessible = "Animation editor", .Parent = "LayoutBody",
             .Stretch = 3},
            {.Kind = K::VBox, .Name = "LayoutEditor", .Parent = "PanelEditor", .Margin = 0},
            {.Kind = K::HBox, .Name = "LayoutPlayer", .Parent = "LayoutEditor"},
            {.Kind = K::ToolButton, .Name = "SBPlay", .Hint = "Play", .Parent = "LayoutPlayer",
             .Picture = QStyle::SP_MediaPlay},
            {.Kind = K::ToolButton, .Name = "SBPause", .Hint = "Pause", .Parent = "LayoutPlayer",
             .Picture = QStyle::SP_MediaPause},
            {.Kind = K::ToolButton, .Name = "SBStop", .Hint = "Stop", .Parent = "LayoutPlayer",
             .Picture = QStyle::SP_MediaStop},
            {.Kind = K::ToolButton, .Name = "SBFrame", .Caption = ">>", .Hint = "Next Frame", .Accessible = "Next Frame",
             .Parent = "LayoutPlayer"},
            {.Kind = K::Label, .Name = "LSpeed", .Caption = "&Speed:", .Parent = "LayoutPlayer",
             .Buddy = "TBFramesPerSecond"},
            {.Kind = K::TrackBar, .Name = "TBFramesPerSecond", .Hint = "Speed", .Parent = "LayoutPlayer", .Stretch = 1,
             .Min = 1, .Max = kDesignedMaximum, .Frequency = kDesignedFrequency, .Unbound = kGroupPlayer},
            {.Kind = K::Label, .Name = "LFramesPerSecond", .Caption = "60", .Accessible = "Frames per second",
             .Parent = "LayoutPlayer"},
            {.Kind = K::CheckBox, .Name = "CBLoop", .Caption = "&Loop", .Parent = "LayoutPlayer",
             .Unbound = kGroupPlayer},
            {.Kind = K::ComboBox, .Name = "CBSpeed", .Accessible = "Speed factor", .Parent = "LayoutPlayer",
             .Choices = {"0.1x", "0.2x", "0.5x", "1x", "1.5x", "2x", "5x", "10x"}, .Unbound = kGroupPlayer},
            {.Kind = K::HBox, .Name = "LayoutItems", .Parent = "LayoutEditor", .Stretch = 1},
            {.Kind = K::VBox, .Name = "LayoutItemList", .Parent = "LayoutItems", .Stretch = 1},
            {.Kind = K::HBox, .Name = "LayoutItemButtons", .Parent = "LayoutItemList"},
            {.Kind = K::ToolButton, .Name = "SBAddItem", .Hint = "Add Animation", .Parent = "LayoutItemButtons",
             .Picture = QStyle::SP_FileIcon},
            {.Kind = K::ToolButton, .Name = "BDeleteItem", .Hint = "Delete", .Parent = "LayoutItemButtons",
             .Picture = QStyle::SP_TrashIcon},
            {.Kind = K::Stretch, .Name = "ItemButtonsGap", .Parent = "LayoutItemButtons"},
            {.Kind = K::ListBox, .Name = "LBItems", .Accessible = "Animations", .Parent = "LayoutItemList",
             .Stretch = 1, .Unbound = "chooses the animation the editor beside it edits"},
            {.Kind = K::PageControl, .Name = "PageControl2", .Accessible = "Animation pages", .Parent = "LayoutItems",
             .Stretch = 2},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl2"},
            {.Kind = K::TabSheet, .Name = "TabAnimation", .Caption = "Animation", .Parent = "PageControl2"},
            {.Kind = K::Panel, .Name = "PanelButtons", .Accessible = "Buttons", .Parent = "LayoutForm", .Hidden = true},
            {.Kind = K::HBox, .Name = "LayoutButtons", .Parent = "PanelButtons"},
            {.Kind = K::Stretch, .Name = "ButtonsGap", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "BOK", .Caption = "OK", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "BCancel", .Caption = "Cancel", .Parent = "LayoutButtons"},
        },
    };
    return table;
}

constexpr int kObjectRole = Qt::UserRole + 1;

// The item holds a bare address, cast to the type the caller names without a check. It does not
// own the object, so the line has to go when the object is freed.
template <class T>
T* ItemObject(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<T*>(item->data(kObjectRole).value<quintptr>()) : nullptr;
}

QListWidgetItem* ObjectItem(const std::string& text, const void* object)
{
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setData(kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    return item;
}

// Blocks currentRowChanged, so callers that want the editors to follow must call the click handler
// themselves. Row -1 clears the selection.
void SelectRowQuietly(QListWidget* list, int row)
{
    const QSignalBlocker quiet(list);
    list->setCurrentRow(row);
}

// A chart animation takes the chart as its Chart, any other as the root of its property tree.
void AttachToChart(TDuvAnimation* animation, TCustomAxisPanel* chart)
{
    if (!chart) return;
    // A chart that is already set is kept in both cases; only an animation without one is
    // attached.
    if (auto* onChart = dynamic_cast<TCustomAnimationChart*>(animation)) {
        if (!onChart->Chart()) onChart->SetChart(chart);
    } else if (!animation->Chart()) {
        animation->SetChart(chart);
    }
}

}  // namespace

// Stopped allows only play; playing allows pause and stop; paused allows play, stop and a single
// frame.
TPlayerButtonStates PlayerButtonStates(TAnimationState state)
{
    return {.Play = state != asPlaying,
            .Pause = state == asPlaying,
            .Stop = state != asStopped,
            .Frame = state == asPaused};
}

// Drops the last character and parses the rest: "1.5x" gives 1.5. The whole remainder has to be a
// number, so "1.5 x" is refused because parsing stops at the space. On failure the factor is left
// as it was. from_chars ignores the locale, so the point is the decimal sign everywhere.
bool SpeedFactorOfItem(const std::string& item, double& factor)
{
    if (item.size() < 2) return false;
    const char* first = item.data();
    const char* last = item.data() + item.size() - 1;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return false;
    factor = value;
    return true;
}

std::string SpeedItemOfFactor(double factor)
{
    // Fifteen digits give back the short form the combo box lists: 0.1 becomes "0.1x" and 1
    // becomes "1x". With 17 digits 0.1 would print as 0.10000000000000001 and match no item.
    return QString::number(factor, 'g', 15).toStdString() + "x";
}

// Doubles the designed maximum until the speed fits, and keeps about twelve tick steps. Speed 60
// stays at 120 with ticks every 10; speed 300 goes through 240 to 480 with ticks every 40.
TSpeedBarRange SpeedBarRange(int speed)
{
    // Doubled in 64 bits: an int would overflow past 2^31 and never reach a large speed.
    std::int64_t maximum = kDesignedMaximum;
    while (maximum < speed) maximum *= 2;
    // The last doubling that fits an int is 2013265920. A speed above that becomes the maximum
    // itself.
    if (maximum > INT_MAX) maximum = speed;
    const int max = static_cast<int>(maximum);
    return {.Maximum = max, .Frequency = max > kDesignedMaximum ? max / 12 : kDesignedFrequency};
}

TFormDuvAnimations::TFormDuvAnimations(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(AnimationsTable());
    const TBuiltForm& b = Built();
    LBAnims = b.Get<QListWidget>("LBAnims");
    BAdd = b.Get<QToolButton>("BAdd");
    BDelete = b.Get<QToolButton>("BDelete");
    BRename = b.Get<QToolButton>("BRename");
    PanelEditor = b.Control("PanelEditor");
    SBPlay = b.Get<QToolButton>("SBPlay");
    SBPause = b.Get<QToolButton>("SBPause");
    SBStop = b.Get<QToolButton>("SBStop");
    SBFrame = b.Get<QToolButton>("SBFrame");
    TBFramesPerSecond = b.Get<QSlider>("TBFramesPerSecond");
    LFramesPerSecond = b.Get<QLabel>("LFramesPerSecond");
    CBLoop = b.Get<QCheckBox>("CBLoop");
    CBSpeed = b.Get<QComboBox>("CBSpeed");
    LBItems = b.Get<QListWidget>("LBItems");
    SBAddItem = b.Get<QToolButton>("SBAddItem");
    BDeleteItem = b.Get<QToolButton>("BDeleteItem");
    PageControl2 = b.Get<QTabWidget>("PageControl2");
    TabOptions = b.Control("TabOptions");
    TabAnimation = b.Control("TabAnimation");
    PanelButtons = b.Control("PanelButtons");
    SetOKCancelPanel(PanelButtons);

    // The editors shown on the pages were laid out for 340 x 260; the lists and the frame rate
    // bar stay usable beside them.
    PageControl2->setMinimumSize(360, 300);
    LBAnims->setMinimumWidth(130);
    LBItems->setMinimumWidth(100);
    TBFramesPerSecond->setMinimumWidth(80);
    // The editor area hides while no group is chosen: the page keeps the room it needs with it.
    setMinimumSize(minimumSizeHint());

    SetValueQuietly(TBFramesPerSecond, 60);
    SetIndexQuietly(CBSpeed, CBSpeed->findText("1x"));
    // Nothing is selected yet; the click handlers enable these once there is something to delete
    // or rename.
    for (QWidget* w : std::initializer_list<QWidget*>{BDelete, BRename, BDeleteItem}) w->setEnabled(false);
    // The list belongs to the chart, so the pointer is dropped with it and the handlers that test
    // it stop using it.
    chart_.OnGone = [this](TComponent*) { list_ = nullptr; };

    // Shows each page once, so the editors in them lay out before the user turns to them.
    pageFlip_ = new QTimer(this);
    // One shot through the event loop, so the flip runs after the handler that started it has
    // returned. It ends on the options page if that is visible and otherwise on the animation
    // page, the same choice LBItemsClick makes.
    pageFlip_->setSingleShot(true);
    pageFlip_->setInterval(1);
    connect(pageFlip_, &QTimer::timeout, this, [this] {
        PageControl2->setCurrentWidget(TabAnimation);
        if (PageControl2->isTabVisible(PageControl2->indexOf(TabOptions))) PageControl2->setCurrentWidget(TabOptions);
    });

    // The inner lambda takes no arguments, so signals that carry a row, an index or a checked flag
    // can all lead to plain handlers. Each call passes through RunHandler.
    auto on = [this](auto* sender, auto signal, void (TFormDuvAnimations::*handler)()) {
        connect(sender, signal, this, [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
    };
    on(LBAnims, &QListWidget::currentRowChanged, &TFormDuvAnimations::LBAnimsClick);
    on(LBItems, &QListWidget::currentRowChanged, &TFormDuvAnimations::LBItemsClick);
    on(BAdd, &QToolButton::clicked, &TFormDuvAnimations::BAddClick);
    on(BDelete, &QToolButton::clicked, &TFormDuvAnimations::BDeleteClick);
    on(BRename, &QToolButton::clicked, &TFormDuvAnimations::BRenameClick);
    on(SBPlay, &QToolButton::clicked, &TFormDuvAnimations::SBPlayClick);
    on(SBPause, &QToolButton::clicked, &TFormDuvAnimations::SBPauseClick);
    on(SBStop, &QToolButton::clicked, &TFormDuvAnimations::SBStopClick);
    on(SBFrame, &QToolButton::clicked, &TFormDuvAnimations::SBFrameClick);
    on(TBFramesPerSecond, &QSlider::valueChanged, &TFormDuvAnimations::TBFramesPerSecondChange);
    // Uses clicked, which setChecked from code does not emit, so only the user's own click reaches
    // the player.
    on(CBLoop, &QCheckBox::clicked, &TFormDuvAnimations::CBLoopClick);
    on(CBSpeed, &QComboBox::currentIndexChanged, &TFormDuvAnimations::CBSpeedChange);
    on(SBAddItem, &QToolButton::clicked, &TFormDuvAnimations::SBAddItemClick);
    on(BDeleteItem, &QToolButton::clicked, &TFormDuvAnimations::BDeleteItemClick);
}

// The player can outlive the form, and a hook left in it would call into a destroyed object.
TFormDuvAnimations::~TFormDuvAnimations() { ReleaseHooks(); }

const TControlTable& TFormDuvAnimations::Table() { return AnimationsTable(); }

// These lists show the names of groups and animations, which are data and must not be translated
// as captions.
std::vector<QWidget*> TFormDuvAnimations::TranslationExclusions() const { return {LBAnims, LBItems}; }

void TFormDuvAnimations::closeEvent(QCloseEvent* event)
{
    ReleaseHooks();
    TDuvEditorForm::closeEvent(event);
}

// The stop hook is cleared only if it is still this form's. Another owner may have replaced it
// since, and that one has to stay.
void TFormDuvAnimations::ReleaseHooks()
{
    ClearChangeHooks();
    if (TDuvAnimate* player = player_.Get(); player && player->StopHook == StopEvent()) player->StopHook = nullptr;
}

// Goes through all the player's animations rather than the selected one, because the selection may
// already have moved when this is called. Only property animations have the hook, and one set by
// someone else is left alone.
void TFormDuvAnimations::ClearChangeHooks()
{
    TDuvAnimate* player = player_.Get();
    if (!player) return;
    for (TDuvAnimation* animation : player->Animations())
        if (auto* property = dynamic_cast<TPropertyAnimation*>(animation); property && property->ChangeHook == ChangeEvent())
            property->ChangeHook = nullptr;
}

// Null when no line is current or the line's object is not a TDuvAnimationTool. Such a line may
// stand in the list, but the editor area then stays hidden.
TDuvAnimationTool* TFormDuvAnimations::SelectedGroup() const
{
    if (LBAnims->currentRow() < 0) return nullptr;
    return dynamic_cast<TDuvAnimationTool*>(ItemObject<TDuvCustomAnimation>(LBAnims->currentItem()));
}

TDuvAnimation* TFormDuvAnimations::SelectedAnimation() const
{
    return LBItems->currentRow() >= 0 ? ItemObject<TDuvAnimation>(LBItems->currentItem()) : nullptr;
}

// The group's own chart comes first, then the chart of the list. The result is null if neither is
// known.
TCustomAxisPanel* TFormDuvAnimations::GroupChart() const
{
    if (TDuvAnimationTool* group = SelectedGroup(); group && group->ParentChart()) return group->ParentChart();
    return list_ ? list_->Chart : nullptr;
}

void TFormDuvAnimations::FormShow()
{
    TChartAnimations* fromTag = nullptr;
    if (auto* chart = dynamic_cast<TCustomAxisPanel*>(Tag())) fromTag = chart->Animations();
    // A list already set takes precedence over the tag's chart, which serves only while there is
    // none.
    TChartAnimations* list = list_ ? list_ : fromTag;
    // Shown again (its sheet entered anew): the selection stays while the chart's list does.
    if (list == list_ && LBAnims->count() > 0)
        SyncWithChart();
    else
        SetChart(list);
    // Comes last so that controls made while the selection was being shown are covered too.
    TranslateControlWith(this, TranslationExclusions());
}

// A null list leaves the form as it is. The list and its chart are stored before filling, since
// FillAnimationList reads the stored list and LBItemsClick may need its chart.
void TFormDuvAnimations::SetChart(TChartAnimations* list)
{
    if (!list) return;
    list_ = list;
    chart_.Set(list->Chart);
    FillAnimationList();
    SelectFirstAnimation();
}

void TFormDuvAnimations::FillAnimationList()
{
    const QSignalBlocker quiet(LBAnims);
    LBAnims->clear();
    // With no list the loop ends at once and the box is simply left empty.
    for (int i = 0; list_ && i < list_->Count(); ++i) {
        TDuvCustomAnimation* group = list_->GetAnimation(i);
        LBAnims->addItem(ObjectItem(group->DescriptiveName(), group));
    }
}

void TFormDuvAnimations::SelectFirstAnimation()
{
    // With no groups there is no player to edit, so the whole editor area is hidden rather than
    // disabled.
    if (LBAnims->count() == 0) {
        PanelEditor->setVisible(false);
        BDelete->setEnabled(false);
        BRename->setEnabled(false);
        return;
    }
    SelectRowQuietly(LBAnims, 0);
    LBAnimsClick();
}

void TFormDuvAnimations::SyncWithChart()
{
    // A differing count means groups were added or removed elsewhere. The lines are then rebuilt
    // and the first group is selected, since the old row may no longer exist.
    if (list_ && list_->Chart && LBAnims->count() != list_->Count()) {
        FillAnimationList();
        if (LBAnims->count() > 0) SelectRowQuietly(LBAnims, 0);
    }
    if (LBAnims->currentRow() >= 0) LBAnimsClick();
}

// Returns false, with the selection unchanged, for a null group or one that has no line.
bool TFormDuvAnimations::SelectAnimation(TDuvAnimationTool* group)
{
    for (int i = 0; group && i < LBAnims->count(); ++i) {
        if (ItemObject<TDuvCustomAnimation>(LBAnims->item(i)) != group) continue;
        SelectRowQuietly(LBAnims, i);
        LBAnimsClick();
        return true;
    }
    return false;
}

bool TFormDuvAnimations::ShowObject(TObject* object)
{
    auto* group = dynamic_cast<TDuvAnimationTool*>(object);
    if (!group) return false;
    // An empty list may mean the form has not been shown yet, so it is filled before the group is
    // looked for.
    if (LBAnims->count() == 0) FormShow();
    return SelectAnimation(group);
}

// Shows the player only when the group differs from the one on view. Choosing the same group
// again, as SyncWithChart does, keeps the chosen animation, its editors and the open page.
void TFormDuvAnimations::LBAnimsClick()
{
    // Must run while player_ is still the old player, as it clears the hooks of that player's
    // animations.
    ClearChangeHooks();
    TDuvAnimationTool* group = SelectedGroup();
    PanelEditor->setVisible(group != nullptr);
    PanelEditor->setEnabled(group != nullptr);
    if (group && group != shownGroup_.Get()) {
        ShowPlayer(group->Animate());
    } else if (auto* property = dynamic_cast<TPropertyAnimation*>(SelectedAnimation())) {
        // The same group again: its selected line keeps following its animation.
        property->ChangeHook = ChangeEvent();
    }
    BDelete->setEnabled(group != nullptr);
    BRename->setEnabled(group != nullptr);
    shownGroup_.Set(group);
}

void TFormDuvAnimations::ShowPlayer(TDuvAnimate* player)
{
    // The player being left must no longer report here, or its stop would refresh the buttons of
    // another one.
    if (TDuvAnimate* previous = player_.Get(); previous && previous->StopHook == StopEvent())
        previous->StopHook = nullptr;
    player_.Set(player);
    player->StopHook = StopEvent();
    {
        const QSignalBlocker quiet(LBItems);
        LBItems->clear();
        for (TDuvAnimation* animation : player->Animations())
            LBItems->addItem(ObjectItem(animation->DisplayName(), animation));
        // Selected inside the block, so the one call of LBItemsClick below is the only handling of
        // the new row. That call is needed for an empty player too, to clear the editors.
        if (LBItems->count() > 0) LBItems->setCurrentRow(0);
    }
    LBItemsClick();
    pageFlip_->start();

    RefreshButtons();
    const TSpeedBarRange range = SpeedBarRange(player->Speed());
    {
        // Without the block, lowering the maximum could write to the player. Going from speed 300
        // with maximum 480 to a player at 60, the new maximum of 120 pulls the slider to 120, and
        // the handler would set that as the new player's speed.
        const QSignalBlocker quiet(TBFramesPerSecond);
        // The maximum goes before the value, because the slider clamps: a speed of 300 set under a
        // maximum of 120 would show as 120.
        TBFramesPerSecond->setMaximum(range.Maximum);
        TBFramesPerSecond->setTickInterval(range.Frequency);
        TBFramesPerSecond->setValue(player->Speed());
    }
    LFramesPerSecond->setText(QString::number(player->Speed()));
    SetCheckedQuietly(CBLoop, player->Loop());
    // A factor that is not among the items, such as 0.3, gives index -1 and leaves the box without
    // a choice.
    SetIndexQuietly(CBSpeed, CBSpeed->findText(QString::fromStdString(SpeedItemOfFactor(player->SpeedFactor()))));
}

// Rebuilds the editors for the chosen animation. The editor on the animation page suits every
// kind, so it is made once and refreshed, while the one on the options page depends on the kind
// and is deleted and made anew each time.
void TFormDuvAnimations::LBItemsClick()
{
    ClearChangeHooks();
    delete kind_;
    kind_ = nullptr;
    TDuvAnimation* animation = SelectedAnimation();
    PageControl2->setEnabled(animation != nullptr);
    BDeleteItem->setEnabled(animation != nullptr);
    if (!animation) {
        PageControl2->setTabVisible(PageControl2->indexOf(TabOptions), false);
        return;
    }
    // Done before the editors are given the animation, so they find it with its chart already set.
    AttachToChart(animation, GroupChart());

    if (general_) {
        general_->RefreshControls(animation);
    } else if ((general_ = CreateEditorFormByName(kGeneralEditor, this))) {
        general_->SetAlign(alClient);
        EmbedFormWithTag(general_, TabAnimation, animation);
    }

    const std::string kindName = animation->GetEditorClassName();
    // An animation that names the general editor needs no second copy on the options page, and one
    // whose editor is not registered gets no options page.
    if (!SameText(kindName, kGeneralEditor) && FindEditorFormClass(kindName)) {
        kind_ = CreateEditorFormByName(kindName, this);
        if (kind_) {
            // Made after the form itself was translated, so it needs a pass of its own.
            TranslateControl(kind_);
            kind_->SetAlign(alClient);
            EmbedFormWithTag(kind_, TabOptions, animation);
        }
    }

    if (auto* property = dynamic_cast<TPropertyAnimation*>(animation)) property->ChangeHook = ChangeEvent();

    // The page's visibility is settled before a page is chosen, so the options page is never made
    // current while hidden.
    PageControl2->setTabVisible(PageControl2->indexOf(TabOptions), kind_ != nullptr);
    PageControl2->setCurrentWidget(kind_ ? TabOptions : TabAnimation);
}

void TFormDuvAnimations::AnimationChanged(TObject* sender)
{
    // Finds the line by the address of the sender. A sender without a line changes nothing, and
    // the cast is reached only after a match with a listed animation.
    for (int i = 0; i < LBItems->count(); ++i)
        if (QListWidgetItem* item = LBItems->item(i); ItemObject<TObject>(item) == sender)
            item->setText(QString::fromStdString(static_cast<TDuvAnimation*>(sender)->DisplayName()));
}

// Called through the stop hook, so the buttons also follow a player that stops without a click
// here.
void TFormDuvAnimations::PlayerStopped(TObject*) { RefreshButtons(); }

void TFormDuvAnimations::RefreshButtons()
{
    TDuvAnimate* player = player_.Get();
    const TPlayerButtonStates states = player ? PlayerButtonStates(player->State()) : TPlayerButtonStates{};
    SBPlay->setEnabled(states.Play);
    SBPause->setEnabled(states.Pause);
    SBStop->setEnabled(states.Stop);
    SBFrame->setEnabled(states.Frame);
}

void TFormDuvAnimations::BAddClick()
{
    if (!list_) return;
    TDuvAnimationTool* group = RunAnimationsGallery(this, list_);
    if (!group) return;
    if (OnObjectAdded) OnObjectAdded(group, group->GetDescription());
    {
        // The new line is made current under the block, and the call below then handles it once.
        const QSignalBlocker quiet(LBAnims);
        LBAnims->addItem(ObjectItem(group->DescriptiveName(), group));
        LBAnims->setCurrentRow(LBAnims->count() - 1);
    }
    LBAnimsClick();
}

void TFormDuvAnimations::SelectRowAfterDelete(QListWidget* list, int row)
{
    // The row that moves up takes the selection, or the new last one. After deleting row 2 of
    // three, two remain and min(2, 1) selects row 1; after the last deletion -1 selects nothing.
    SelectRowQuietly(list, list->count() == 0 ? -1 : std::min(row, list->count() - 1));
}

void TFormDuvAnimations::BDeleteClick()
{
    TDuvAnimationTool* group = SelectedGroup();
    if (!group || !ConfirmDelete(LBAnims->currentItem()->text().toStdString(), BDelete)) return;
    const int row = LBAnims->currentRow();
    // The listener is told while the group still exists, so it can read from it.
    if (OnObjectRemoving) OnObjectRemoving(group);
    // Only if the group's player is the one on view. Its hooks, the options editor and the
    // animation lines refer to objects of that player, so they go before the group is freed.
    if (player_.Get() == group->PeekAnimate()) {
        ReleaseHooks();
        delete kind_;
        kind_ = nullptr;
        {
            const QSignalBlocker quiet(LBItems);
            LBItems->clear();
        }
    }
    group->Free();
    {
        const QSignalBlocker quiet(LBAnims);
        // takeItem hands the item over to the caller, so it has to be deleted here. The block
        // keeps the row change this causes from running the handler halfway through.
        delete LBAnims->takeItem(row);
    }
    SelectRowAfterDelete(LBAnims, row);
    LBAnimsClick();
}

void TFormDuvAnimations::BRenameClick()
{
    TDuvAnimationTool* group = SelectedGroup();
    if (!group) return;
    std::string name = group->Name();
    // A cancelled query or an empty name leaves the group as it was.
    if (!UiServices().InputQuery("Change animation name", "New animation name?", name) || name.empty()) return;
    try {
        // Setting the name can throw. The error is shown and the function returns, so the line in
        // the list changes only with a name the group accepted.
        group->SetName(name);
    } catch (const EComponentError& error) {
        UiServices().ShowError(error.Message());
        return;
    }
    LBAnims->currentItem()->setText(QString::fromStdString(name));
}

void TFormDuvAnimations::SBPlayClick()
{
    // The group is started through its own method where one is selected; the player on view is
    // used directly only without one.
    if (TDuvAnimationTool* group = SelectedGroup())
        group->Play();
    else if (TDuvAnimate* player = player_.Get())
        player->Play();
    RefreshButtons();
}

void TFormDuvAnimations::SBPauseClick()
{
    TDuvAnimate* player = player_.Get();
    if (!player) return;
    // Toggles: a paused player goes on from where it is, any other is paused.
    if (player->IsPaused())
        player->Continue();
    else
        player->Pause();
    RefreshButtons();
}

void TFormDuvAnimations::SBStopClick()
{
    // A group that is neither playing nor paused passes the stop to the player on view.
    if (TDuvAnimationTool* group = SelectedGroup(); group && (group->IsPlaying() || group->IsPaused()))
        group->Stop();
    else if (TDuvAnimate* player = player_.Get())
        player->Stop();
    RefreshButtons();
}

void TFormDuvAnimations::SBFrameClick()
{
    if (TDuvAnimate* player = player_.Get()) player->StepFrame();
    RefreshButtons();
}

void TFormDuvAnimations::TBFramesPerSecondChange()
{
    TDuvAnimate* player = player_.Get();
    if (!player) return;
    player->SetSpeed(TBFramesPerSecond->value());
    // Shows the speed read back from the player, not the slider's value.
    LFramesPerSecond->setText(QString::number(player->Speed()));
}

void TFormDuvAnimations::CBLoopClick()
{
    if (TDuvAnimate* player = player_.Get()) player->SetLoop(CBLoop->isChecked());
}

void TFormDuvAnimations::CBSpeedChange()
{
    double factor = 0;
    TDuvAnimate* player = player_.Get();
    // With no item chosen the text is empty, SpeedFactorOfItem refuses it and the player keeps its
    // factor.
    if (player && SpeedFactorOfItem(CBSpeed->currentText().toStdString(), factor)) player->SetSpeedFactor(factor);
}

void TFormDuvAnimations::SBAddItemClick()
{
    // The menu is made at the first click and used again after that. With a list present, it
    // offers only the kinds whose sample can animate the chart.
    if (!addMenu_) {
        addMenu_ = new QMenu(this);
        addMenu_->setObjectName("PopupAnimations");
        TCustomAxisPanel* chart = list_ ? list_->Chart : nullptr;
        for (const TAnimationKindSample& kind : AnimationKindSamples()) {
            if (list_ && !kind.Sample->CanAnimate(chart)) continue;
            // Copied into the action's lambda by value, because the action is triggered long after
            // this loop has ended.
            const std::string name = kind.Kind->Name();
            QAction* action = addMenu_->addAction(QString::fromStdString(kind.Sample->Description()));
            connect(action, &QAction::triggered, this,
                    [this, name] { RunHandler([this, name] { AddAnimationOfKind(name); }); });
        }
    }
    // Opens at the lower right corner of the button, given in screen coordinates.
    addMenu_->popup(SBAddItem->mapToGlobal(QPoint(SBAddItem->width(), SBAddItem->height())));
}

// Makes an animation from its class name. Without a player or a registered class of that name
// nothing happens.
void TFormDuvAnimations::AddAnimationOfKind(const std::string& kind)
{
    TDuvAnimate* player = player_.Get();
    const TClassInfo* cls = GetClass(kind);
    if (!player || !cls) return;
    TCustomAxisPanel* chart = GroupChart();
    // The owner is the chart if there is one, else the player's owner, else the player itself, so
    // the new object always has one.
    TComponent* owner = chart ? static_cast<TComponent*>(chart) : player->Owner() ? player->Owner() : player;
    TPersistent* made = cls->Create(owner);
    auto* animation = dynamic_cast<TDuvAnimation*>(made);
    if (!animation) {
        // An object of the wrong type must not be left behind. A component is released through
        // Free, anything else with delete, which also accepts null.
        if (auto* component = dynamic_cast<TComponent*>(made)) component->Free();
        else delete made;
        return;
    }
    animation->SetAnimate(player);
    AttachToChart(animation, chart);
    {
        const QSignalBlocker quiet(LBItems);
        // Added after the animation has its player and chart, so DisplayName is read from a fully
        // set up object.
        LBItems->addItem(ObjectItem(animation->DisplayName(), animation));
        LBItems->setCurrentRow(LBItems->count() - 1);
    }
    LBItemsClick();
}

void TFormDuvAnimations::BDeleteItemClick()
{
    TDuvAnimation* animation = SelectedAnimation();
    if (!animation || !ConfirmDelete(LBItems->currentItem()->text().toStdString(), BDeleteItem)) return;
    const int row = LBItems->currentRow();
    // The hook and the options editor refer to the animation, so both go before it is freed. The
    // row is noted earlier because the line is removed afterwards.
    ClearChangeHooks();
    delete kind_;
    kind_ = nullptr;
    animation->Free();
    {
        const QSignalBlocker quiet(LBItems);
        delete LBItems->takeItem(row);
    }
    SelectRowAfterDelete(LBItems, row);
    // Brings up the editors for the row now selected, or disables the pages if the list is empty.
    LBItemsClick();
}

void DuvEditAnimationsInitialization()
{
    // Uses the same name as the removal below; the two have to match for the class to be taken out
    // again.
    RegisterEditorFormClass("TFormDuvAnimations", &CreateEditorFormOf<TFormDuvAnimations>, &TFormDuvAnimations::Table());
}

void DuvEditAnimationsFinalization() { UnregisterEditorFormClass("TFormDuvAnimations"); }
