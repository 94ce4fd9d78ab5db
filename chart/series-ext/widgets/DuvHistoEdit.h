#pragma once
// The series editor of the histogram: colour or one colour per bar, transparency, the origin the
// bars start from, and the outline, separator lines and fill.
#include "chart/editor/DuvSeriesEditorScheme.h"


class THistogramSeriesEditor : public TSeriesEditorForm {
public:
    explicit THistogramSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    TButtonColor* BAreaColor = nullptr;
};

void DuvHistoEditInitialization();
void DuvHistoEditFinalization();
