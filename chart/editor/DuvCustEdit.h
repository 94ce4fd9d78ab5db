#pragma once
// The editor of the line series and its kin (horizontal line, OHLC, Bezier): colours, line
// mode, stacking, 3D height, nulls, and the border, pattern, shadow, emboss and outline tabs.
// Series that are no line series show neither pattern nor outline nor the line-only controls.
#include "chart/editor/DuvSeriesEditorScheme.h"

class QCheckBox;

class TCustomSeriesEditor : public TSeriesEditorForm {
public:
    explicit TCustomSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    TButtonColor* BColor;
    QCheckBox *CBDefaultColor, *CBSmoothed;

    // After a colour pick: in 3D the series' brush goes back to automatic, the pick kept.
    void BColorClick();

protected:
    void LoadSeries() override;
};

void DuvCustEditInitialization();
void DuvCustEditFinalization();
