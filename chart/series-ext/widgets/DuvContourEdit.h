#pragma once
// The series editor of the contour series: colouring, smoothing and fill, the levels (automatic
// or each one edited), the level marks, the pointer, the vertical position, the pens of the
// lines, the frame and the cells, and the "Grid 3D" page. Its levels tab serves the polar
// contour editor too.
#include "chart/series-ext/DuvSurfaContour.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class TButtonColor;
class TButtonPen;
class TSeriesPointerEditor;

class TContourSeriesEditor : public TPaletteSeriesEditor {
public:
    explicit TContourSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TContourSeries* Series() const { return dynamic_cast<TContourSeries*>(Tag()); }

    // ------------------------------------------------ decisions a test calls directly
    // The level group edits level index only when it exists.
    static bool LevelGroupEnabled(const TContourSeries& series, int index);
    // The colour the swatch shows for level index: its own, else the chart palette's (white
    // without a chart).
    static TColor LevelDisplayColor(const TContourSeries& series, int index);
    // "At Bottom": the series lies at its lowest value.
    static bool AtBottom(TContourSeries& series);

    // Loads the level group for index.
    void LoadLevel(int index);
    TContourLevel* CurrentLevel() const;

    // ------------------------------------------------ handlers a test drives as the controls do
    void CBColorEachClick();
    void CBAutomaticClick();
    void SENumChange();
    void BPlusClick();
    void SEIndexChange();
    void ScrollBar1Change();
    void LevelColorClick();
    void EUpToChange();
    void ETextChange();
    void BPenClick();
    void CBDefaultClick();
    void CBEmptyClick();
    void EYPosChange();
    void CBAtBottomClick();

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabOptions = nullptr, *TabLevels = nullptr, *TabMarks = nullptr, *TabPointer = nullptr,
            *TabPosition = nullptr, *TabBorder = nullptr, *TabFrame = nullptr, *TabCellsBorder = nullptr;
    QCheckBox *CBColorEach = nullptr;
    QCheckBox* CBAutomatic = nullptr;
    QSpinBox* SENum = nullptr;
    QPushButton* BPlus = nullptr;
    QWidget* GBLevel = nullptr;
    QSpinBox* SEIndex = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    TButtonColor* LevelColor = nullptr;
    QLineEdit *EUpTo = nullptr, *EText = nullptr;
    TButtonPen* BPen = nullptr;
    QCheckBox *CBDefault = nullptr, *CBEmpty = nullptr;
    QLabel* LSegments = nullptr;
    TButtonColor* BFontColor = nullptr;
    QLineEdit* EYPos = nullptr;
    QCheckBox* CBAtBottom = nullptr;
    TSeriesPointerEditor* PointerEditor() const { return pointerEditor_; }

protected:
    void FormShow() override;

private:
    bool Idle() const { return loading_ || Loading() || !Series(); }
    void EnableAutomatic();
    void ReadAutomatic();
    void ShowSwatch();
    void RefreshAtBottom();

    bool loading_ = true;
    TSeriesPointerEditor* pointerEditor_ = nullptr;
};

void DuvContourEditInitialization();
void DuvContourEditFinalization();
