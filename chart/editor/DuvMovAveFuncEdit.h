#pragma once
// The option page of the moving average: its period, plain or weighted average, and where each
// result is placed in its window.
#include "chart/editor/DuvBaseFuncEdit.h"

class QComboBox;
class TUpDown;

class TMovAveFuncEditor : public TBaseFunctionEditor {
public:
    explicit TMovAveFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    enum TAverageStyle { asNormal, asWeighted, asWeightedIndex };

    QLineEdit* Edit1;
    TUpDown* UpDown1;
    QComboBox* CBStyle;
    QComboBox* CBAlign;

    void LoadFromFunction() override;
    void ApplyToFunction() override;
};

void DuvMovAveFuncEditInitialization();
void DuvMovAveFuncEditFinalization();
