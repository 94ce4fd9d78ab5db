#pragma once
// The chart editor's Walls page: the four walls of a chart (left, right, bottom, back) on tabs,
// their common switch and size above, and for the chosen wall its size, 3D shading,
// visibility, automatic hiding and extent, with the shape editor's pages for its frame, fill,
// picture and (back wall only) shadow and emboss.
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvEditorForm.h"

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class TChartWall;
class TCustomChart;
class TFormDuvShape;

// The wall a tab shows (0 left, 1 right, 2 bottom, 3 back) and the tab of a wall (-1: none).
TChartWall* WallOfTab(TCustomChart& chart, int tab);
int TabOfWall(TCustomChart& chart, const TChartWall* wall);

class TFormDuvWall : public TDuvEditorForm, public TChartEditorPage {
public:
    explicit TFormDuvWall(QWidget* owner = nullptr, TChartWall* wall = nullptr);
    ~TFormDuvWall() override;

    static const TControlTable& Table();

    // Shows wall (from the chart editor's tree, or when shown).
    void RefreshControls(TPersistent* wall) override;
    // The whole page shows the wall: its tabs choose among the four.
    bool ShowObject(TObject* object) override;
    TChartWall* Wall() const { return wall_; }
    TCustomChart* Chart() const;
    TFormDuvShape* ShapeEditor() const { return shapeEditor_; }

    // Handlers a test drives as the controls do.
    void TabControl1Change();
    void CBVisibleWallsClick();
    void SESizeAllChange();
    void PageControl1Change();

    QTabBar* TabControl1 = nullptr;
    QCheckBox* CBVisibleWalls = nullptr;
    QSpinBox* SESizeAll = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QPushButton* BVisual = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    void ShowShapeTabs();

    TChartWall* wall_ = nullptr;
    TFormDuvShape* shapeEditor_ = nullptr;
    bool loadingSizeAll_ = false;
};

void DuvEdiWallInitialization();
void DuvEdiWallFinalization();
