#pragma once
// The series editor of the funnel: the pens of the lines between segments and of the outline,
// the pattern, the three quota colours and the difference limit.
#include "chart/editor/DuvSeriesEditorScheme.h"

class QPushButton;
class QSpinBox;
class TButtonPen;

class TFunnelSeriesEditor : public TSeriesEditorForm {
public:
    explicit TFunnelSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    // The pattern button's handler: the brush dialog on the series' brush.
    void Button1Click();

    TButtonPen *ButtonPen1 = nullptr, *ButtonPen2 = nullptr;
    QPushButton* Button1 = nullptr;
    TButtonColor *AboveColor = nullptr, *WithinColor = nullptr, *BelowColor = nullptr;

protected:
    void LoadSeries() override;
};

void DuvFunnelEditInitialization();
void DuvFunnelEditFinalization();
