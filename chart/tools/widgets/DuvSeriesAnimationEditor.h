#pragma once
// The kind editor of the series-value and random-points animations: where the values start,
// how often the chart is drawn, how the animation loops and which series it moves. Every
// control writes straight into the animation in Tag.
#include <vector>

#include "chart/editor/DuvEditorForm.h"

class QComboBox;
class QLineEdit;
class TChartSeries;
class TCustomAnimationChart;
class TCustomAxisPanel;
class TSeriesAnimation;
class TUpDown;

// The chart an animation works on: its Chart, else the chart of its Series.
TCustomAxisPanel* AnimatedChart(const TCustomAnimationChart& animation);
// The series a series list offers after "(all)", in the chart's order.
std::vector<TChartSeries*> AnimationSeriesChoices(const TCustomAnimationChart& animation);
// Fills combo with "(all)" and the series by title, and selects the animation's Series.
void FillAnimationSeries(QComboBox* combo, const TCustomAnimationChart& animation);
// The item chosen becomes the animation's Series; "(all)" sets none.
void ChooseAnimationSeries(const QComboBox* combo, TCustomAnimationChart& animation);

class TSeriesAnimationEditor : public TDuvEditorForm {
public:
    explicit TSeriesAnimationEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TSeriesAnimation* Animation() const;

    // Handlers a test drives as the controls do.
    void Edit1Change();
    void Edit1Exit();
    void CBSeriesChange();

    QLineEdit* Edit1 = nullptr;
    TUpDown* UDEvery = nullptr;
    QComboBox* CBSeries = nullptr;

protected:
    void LoadControls() override;
};

void DuvSeriesAnimationEditorInitialization();
void DuvSeriesAnimationEditorFinalization();
