#pragma once
// The pyramid's editor: its colour (or the chart's), one colour per point, size and
// transparency, the border pen and the pattern.
#include "chart/editor/DuvSeriesEditorScheme.h"
#include "chart/series-ext/DuvPyramid.h"

class QCheckBox;
class QSpinBox;

class TPyramidSeriesEditor : public TSeriesEditorForm {
public:
    explicit TPyramidSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    TPyramidSeries* Pyramid() const { return dynamic_cast<TPyramidSeries*>(Series()); }

    TButtonColor* BColor = nullptr;
    QCheckBox *CBDefColor = nullptr;

protected:
    void LoadSeries() override;
};

void DuvPyramidEditInitialization();
void DuvPyramidEditFinalization();
