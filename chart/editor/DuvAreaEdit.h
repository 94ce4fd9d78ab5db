#pragma once
// The editor of the area series: line mode, colour, transparency, nulls and draw style, the
// stacking of several areas, and the border, pattern, area lines and area top tabs.
#include "chart/editor/DuvSeriesEditorScheme.h"

class QCheckBox;
class QLabel;
class QSlider;

class TAreaSeriesEditor : public TSeriesEditorForm {
public:
    explicit TAreaSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QCheckBox *CBSmoothed, *CBDefault;
    QLabel* LTranspValue;
    TButtonColor* BColor;

protected:
    void LoadSeries() override;
};

void DuvAreaEditInitialization();
void DuvAreaEditFinalization();
