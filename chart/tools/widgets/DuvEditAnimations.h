#pragma once
// The chart editor's "Animations" page: the chart's animation groups on the left; on the right
// the selected group's player (play, pause, stop, step, frame rate, loop, speed factor), its
// animations, and the selected animation's editors: the general one (timing) and, when the
// animation's kind names one, the kind's own. The editors are found by class name only.
#include <string>
#include <vector>

#include "chart/editor/DuvEditCha.h"
#include "chart/tools/DuvAnimate.h"
#include "platform/core/ComponentRef.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class QToolButton;
class TChartAnimations;
class TCustomAxisPanel;
class TDuvAnimationTool;

// Which player buttons a state enables.
struct TPlayerButtonStates {
    bool Play = false, Pause = false, Stop = false, Frame = false;
    bool operator==(const TPlayerButtonStates&) const = default;
};
TPlayerButtonStates PlayerButtonStates(TAnimationState state);

// The speed factor an item of the speed list stands for ("0.5x": 0.5), read with '.' in every
// locale; false for an item that holds no number.
bool SpeedFactorOfItem(const std::string& item, double& factor);
// The item that shows a speed factor ("1.5x").
std::string SpeedItemOfFactor(double factor);

// The frame rate bar's range for a player's speed: the designed maximum doubled until it holds
// the speed, ticking twelve times over a maximum beyond the designed one.
struct TSpeedBarRange {
    int Maximum = 120;
    int Frequency = 10;
    bool operator==(const TSpeedBarRange&) const = default;
};
TSpeedBarRange SpeedBarRange(int speed);

class TFormDuvAnimations : public TDuvEditorForm, public TChartEditorPage, public TObject {
public:
    explicit TFormDuvAnimations(QWidget* owner = nullptr);
    ~TFormDuvAnimations() override;
    std::string ClassName() const override { return "TFormDuvAnimations"; }

    static const TControlTable& Table();

    // Takes the list from Tag (a chart) when none is set and fills the page from it the first
    // time; later shows only follow the chart.
    void FormShow() override;
    // Nil changes nothing.
    void SetChart(TChartAnimations* list);
    void FillAnimationList();
    void SelectFirstAnimation();
    // Refills when the chart's group count differs from the lines, then shows the selected one.
    void SyncWithChart();
    // Selects the group's line and shows it; false when the group has none.
    bool SelectAnimation(TDuvAnimationTool* group);

    void PageEntered() override { SyncWithChart(); }
    bool ShowObject(TObject* object) override;
    QWidget* ObjectPart() const override { return PanelEditor; }
    // The groups' and animations' names are the user's.
    std::vector<QWidget*> TranslationExclusions() const override;

    TChartAnimations* Animations() const { return list_; }
    TDuvAnimationTool* SelectedGroup() const;
    TDuvAnimation* SelectedAnimation() const;
    // The player of the group shown; none before a group was shown.
    TDuvAnimate* Player() const { return player_.Get(); }
    TDuvEditorForm* GeneralEditor() const { return general_; }
    TDuvEditorForm* KindEditor() const { return kind_; }
    // The menu of SBAddItem; none before its first use.
    QMenu* AddItemMenu() const { return addMenu_; }

    // Handlers a test drives as the controls do.
    void LBAnimsClick();
    void LBItemsClick();
    void BAddClick();
    void BDeleteClick();
    void BRenameClick();
    void SBPlayClick();
    void SBPauseClick();
    void SBStopClick();
    void SBFrameClick();
    void TBFramesPerSecondChange();
    void CBLoopClick();
    void CBSpeedChange();
    void SBAddItemClick();
    // The menu entry of a kind (its class name).
    void AddAnimationOfKind(const std::string& kind);
    void BDeleteItemClick();
    // Refreshes the player buttons from the shown player's state.
    void RefreshButtons();

    QListWidget* LBAnims = nullptr;
    QToolButton* BAdd = nullptr;
    QToolButton* BDelete = nullptr;
    QToolButton* BRename = nullptr;
    QWidget* PanelEditor = nullptr;
    QToolButton* SBPlay = nullptr;
    QToolButton* SBPause = nullptr;
    QToolButton* SBStop = nullptr;
    QToolButton* SBFrame = nullptr;
    QSlider* TBFramesPerSecond = nullptr;
    QLabel* LFramesPerSecond = nullptr;
    QCheckBox* CBLoop = nullptr;
    QComboBox* CBSpeed = nullptr;
    QListWidget* LBItems = nullptr;
    QToolButton* SBAddItem = nullptr;
    QToolButton* BDeleteItem = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabAnimation = nullptr;
    QWidget* PanelButtons = nullptr;

protected:
    void LoadControls() override {}
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowPlayer(TDuvAnimate* player);
    void ClearChangeHooks();
    void ReleaseHooks();
    void PlayerStopped(TObject* sender);
    void AnimationChanged(TObject* sender);
    void SelectRowAfterDelete(QListWidget* list, int row);
    TCustomAxisPanel* GroupChart() const;
    TNotifyEvent StopEvent() { return TNotifyEvent(this, &TFormDuvAnimations::PlayerStopped); }
    TNotifyEvent ChangeEvent() { return TNotifyEvent(this, &TFormDuvAnimations::AnimationChanged); }

    TChartAnimations* list_ = nullptr;
    TComponentRef<TCustomAxisPanel> chart_;
    TComponentRef<TDuvAnimate> player_;
    TComponentRef<TDuvAnimationTool> shownGroup_;
    TDuvEditorForm* general_ = nullptr;
    TDuvEditorForm* kind_ = nullptr;
    QMenu* addMenu_ = nullptr;
    QTimer* pageFlip_ = nullptr;
};

void DuvEditAnimationsInitialization();
void DuvEditAnimationsFinalization();
