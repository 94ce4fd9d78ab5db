#pragma once
// The option page of the exponential average: its weight and where each result is placed.
#include "chart/editor/DuvBaseFuncEdit.h"

class QComboBox;
class QLineEdit;

class TExpAveFuncEditor : public TBaseFunctionEditor {
public:
    explicit TExpAveFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QLineEdit* Edit1;
    QComboBox* CBAlign;

    void LoadFromFunction() override;
    // A weight that is no number or lies outside 0..1 raises its message before anything is written.
    void ApplyToFunction() override;
};

void DuvExpAveFuncEditInitialization();
void DuvExpAveFuncEditFinalization();
