#pragma once
// The series editor of the high-low series: colour or one colour per point, transparency, the
// vertical lines' pen, and the pen and fill of the high and of the low side.
#include "chart/editor/DuvSeriesEditorScheme.h"

class QSlider;

class THighLowEditor : public TSeriesEditorForm {
public:
    explicit THighLowEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QLabel* LTransp = nullptr;
    TButtonColor* BColor = nullptr;

protected:
    void LoadSeries() override;
};

void DuvHighLowEditInitialization();
void DuvHighLowEditFinalization();
