#pragma once
// The chart editor's Axis page: the chart's axes in a list, and tabs that edit the chosen axis
// as the user changes each control.
#include <functional>
#include <map>
#include <string>

#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvEditorForm.h"

class QCheckBox;
class QResizeEvent;
class QComboBox;
class QLabel;
class QSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TAxisItem;
class TChartAxis;
class TCustomAxisPanel;
class TStringList;

// The axis list's entries: the four sides, with depth axes the two depth axes, then "Custom n"
// for each axis after the sixth of the chart's axis list. Clears list first.
void FillAxesList(TCustomAxisPanel* chart, TStringList& list, bool depthAxes);

class TFormDuvAxis : public TDuvEditorForm, public TChartEditorPage {
public:
    explicit TFormDuvAxis(QWidget* owner = nullptr, TChartAxis* axis = nullptr);
    ~TFormDuvAxis() override;

    static const TControlTable& Table();

    void RefreshControls(TPersistent* axis) override;
    TChartAxis* Axis() const { return axis_; }
    bool Refreshing() const { return refreshing_; }
    // Fired after a custom axis turned between horizontal and vertical.
    std::function<void(TChartAxis*)> OnChangeHorizAxis;

    void PageEntered() override { PageAxisChange(); }
    bool ShowObject(TObject* object) override;
    QWidget* ObjectPart() const override;
    // Loads the tab that became active.
    void PageAxisChange();

    // Handlers a test drives as the controls do.
    void LBAxesClick();
    void BAddClick();
    void BDeleteClick();
    void CBAutomaticClick();
    void ELogBaseChange();
    void CBLogEClick();
    void CBAutoMinMaxClick(bool minimum);
    void ELimitChange(bool minimum);
    void BChangeLimitClick(bool minimum);
    void EIncrementChange();
    void BChangeIncrementClick();
    void CBIncrementAutoClick();
    void CBShowAllClick();
    void CBFormatChange();
    void BFormatClick();
    void EStartChange();
    void EEndChange();
    void CBHorizontalClick();
    void CBItemsAutoClick();
    void CBDefaultAlignClick();
    void CBLabelsPositionChange();
    void LBItemsClick();
    void EItemValueChange();
    void MItemTextChange();

    QCheckBox* CBShow = nullptr;
    QCheckBox* CBBehind = nullptr;
    QListWidget* LBAxes = nullptr;
    QToolButton* BAdd = nullptr;
    QToolButton* BDelete = nullptr;
    QTabWidget* PageAxis = nullptr;
    QTabWidget* PageScales = nullptr;
    QCheckBox* CBAutomatic = nullptr;
    QLineEdit* ELogBase = nullptr;
    QCheckBox* CBLogE = nullptr;
    QCheckBox* CBAutoMin = nullptr;
    QLineEdit* EMinimum = nullptr;
    QPushButton* BChangeMin = nullptr;
    QCheckBox* CBAutoMax = nullptr;
    QLineEdit* EMaximum = nullptr;
    QPushButton* BChangeMax = nullptr;
    QLineEdit* EIncrement = nullptr;
    QPushButton* BChangeIncrement = nullptr;
    QCheckBox* CBIncrementAuto = nullptr;
    QCheckBox* CBShowAll = nullptr;
    QTabWidget* PageLabels = nullptr;
    QLabel* LFormat = nullptr;
    QComboBox* CBFormat = nullptr;
    QPushButton* BFormat = nullptr;
    QSpinBox* EStart = nullptr;
    QSpinBox* EEnd = nullptr;
    QCheckBox* CBHorizontal = nullptr;
    QCheckBox* CBItemsAuto = nullptr;
    QCheckBox* CBDefaultAlign = nullptr;
    QComboBox* CBLabelsPosition = nullptr;
    QListWidget* LBItems = nullptr;
    QLineEdit* EItemValue = nullptr;
    QPlainTextEdit* MItemText = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TCustomAxisPanel* Chart() const;
    TChartAxis* AxisOfEntry(int index) const;
    int EntryOfAxis(const TChartAxis* axis) const;
    void FillList();
    void LoadScales();
    void LoadLogControls();
    void LoadLabelsFormat();
    void LoadPosition();
    // Make the part editors of the tab shown and rebind those made before.
    void LoadPens() { PartPens(true); }
    void LoadShapes() { PartShapes(true); }
    // Rebind the part editors made so far; makeShown also makes those of the tab shown.
    void PartPens(bool makeShown);
    void PartShapes(bool makeShown);
    void LoadItems();
    TAxisItem* SelectedItem() const;
    bool IsCustomAxis() const;
    std::string LimitText(double value) const;

    TChartAxis* axis_ = nullptr;
    // Makes axis the edited one and moves every part editor made so far to it.
    void SetAxis(TChartAxis* axis);
    bool refreshing_ = true;
    bool loadingLimits_ = false;
    // The pen, shape and margins editors, by the panel they fill; made when first shown.
    std::map<std::string, TDuvEditorForm*> subEditors_;
};

void DuvEdiAxisInitialization();
void DuvEdiAxisFinalization();
