#pragma once
// The editor of the Gantt series: bar height, connecting lines, colour and transparency, and a
// "Gantt" pointer tab without sizes (the height is edited here).
#include "chart/editor/DuvSeriesEditorScheme.h"

class QCheckBox;
class QSlider;
class QSpinBox;
class TButtonPen;

class TGanttSeriesEditor : public TSeriesEditorForm {
public:
    explicit TGanttSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    TButtonPen* BConnecting;
    TButtonColor* BColor;

protected:
    void LoadSeries() override;
    void PointerTabMade(TSeriesPointerEditor& editor) override;
};

void DuvGanttEdiInitialization();
void DuvGanttEdiFinalization();
