#pragma once
// The option page of the parabolic stop-and-reverse: its acceleration factor and maximum step.
#include "chart/editor/DuvBaseFuncEdit.h"

class QLineEdit;

class TSARFuncEditor : public TBaseFunctionEditor {
public:
    explicit TSARFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QLineEdit* EAccel;
    QLineEdit* EMaxStep;

    void LoadFromFunction() override;
    // A text that is no number keeps the function's value of that setting.
    void ApplyToFunction() override;
};

void DuvSARInitialization();
void DuvSARFinalization();
