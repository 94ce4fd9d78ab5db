#pragma once
// The series editor of the bubble cloud: transparency, rotation, separation and its units, the
// size ratio, the bubbles' pen and brush, and the "Grid 3D" page.
#include "chart/series-ext/DuvSurfaBubbleCloud.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

class QComboBox;
class QLabel;
class QSlider;

class TBubbleCloudEditor : public TPaletteSeriesEditor {
public:
    explicit TBubbleCloudEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TBubbleCloudSeries* Series() const { return dynamic_cast<TBubbleCloudSeries*>(Tag()); }

    // Handlers a test drives as the controls do.
    void TBRatioChange();

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabOptions = nullptr, *TabBorder = nullptr, *TabBrush = nullptr;
    QSlider* TBRatio = nullptr;
    QLabel *LRotation = nullptr, *LSeparation = nullptr, *LSizeRatio = nullptr;

protected:
    void FormShow() override;

private:
    // Changes act only while the editor shows.
    bool Writable() const { return Series() && isVisible() && !Loading(); }
    void ShowValues();
};

void DuvBubbleCloudEditInitialization();
void DuvBubbleCloudEditFinalization();
