#pragma once
// The option page of the smoothing spline: whether it passes through the points, and how many
// output intervals it makes per source interval.
#include "chart/editor/DuvBaseFuncEdit.h"

class QCheckBox;
class TUpDown;

class TSmoothFuncEditor : public TBaseFunctionEditor {
public:
    explicit TSmoothFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QCheckBox* CBInterp;
    QLineEdit* Edit1;
    TUpDown* UpDown1;

    void LoadFromFunction() override;
    void ApplyToFunction() override;
};

void DuvSmoothFuncEditInitialization();
void DuvSmoothFuncEditFinalization();
