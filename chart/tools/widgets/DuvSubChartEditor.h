#pragma once
// The sub-chart tool's editor: the list of inner charts on the left (add, delete, clone, rename,
// reorder), and for the selected one its place, transparency and mouse handling on "Position"
// and a whole chart editor on "Chart". The scroll pager's editor embeds it for its overview.
#include <string>

#include "chart/editor/DuvEditorForm.h"

class QCheckBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TChartEditorPanel;
class TInnerChart;
class TSubChart;
class TSubChartTool;

class TSubChartEditor : public TDuvEditorForm {
public:
    explicit TSubChartEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TSubChartTool* Tool() const;
    // The item of the selected line; none without a selection.
    TSubChart* Selected() const;
    TChartEditorPanel* ChartPanel() const { return chartPanel_; }

    // What the list shows for the item at index: its chart's name, else "Chart" and its number.
    static std::string DisplayName(TSubChartTool& tool, int index);
    // The name offered for a new chart on a tool with count items.
    static std::string ProposedName(int count);
    // The name of a copy of the chart shown as name.
    static std::string CloneName(const std::string& name) { return name + "_Copy"; }
    // The line selected once line deleted went and count lines remain (-1: none left).
    static int LineAfterDelete(int deleted, int count);

    // Handlers a test drives as the controls do.
    void LBChartsClick();
    void BAddClick();
    void BDeleteClick();
    void BCloneClick();
    void BRenameClick();
    void BUpClick();
    void BDownClick();
    void CBTranspClick();
    void CBAllowDragClick();
    void CBAllowResizeClick();
    void CBVisibleClick();
    void PageControl1Change();

    QListWidget* LBCharts = nullptr;
    QPushButton* BAdd = nullptr;
    QPushButton* BDelete = nullptr;
    QPushButton* BClone = nullptr;
    QPushButton* BRename = nullptr;
    QPushButton* BUp = nullptr;
    QPushButton* BDown = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabPosition = nullptr;
    QWidget* TabChart = nullptr;
    QSpinBox* UDLeft = nullptr;
    QSpinBox* UDTop = nullptr;
    QSpinBox* UDWidth = nullptr;
    QSpinBox* UDHeight = nullptr;
    QCheckBox* CBTransp = nullptr;
    QCheckBox* CBAllowDrag = nullptr;
    QCheckBox* CBAllowResize = nullptr;
    QCheckBox* CBVisible = nullptr;

protected:
    void LoadControls() override;

private:
    TInnerChart* SelectedChart() const;
    void UpdateStates();
    void FillList();
    // Appends name as the last line and selects it.
    void AppendLine(const std::string& name);
    void PositionChanged(QSpinBox* box);
    void Exchange(int line, int other);

    TChartEditorPanel* chartPanel_ = nullptr;
    bool filling_ = false;
};

void DuvSubChartEditorInitialization();
void DuvSubChartEditorFinalization();
