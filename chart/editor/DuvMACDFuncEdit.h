#pragma once
// The option page of the MACD: its three periods (slow average, fast average, signal line) and
// the pens of its histogram, signal line and MACD line, which change at once.
#include "chart/editor/DuvBaseFuncEdit.h"

class TButtonPen;
class TUpDown;

class TMACDFuncEditor : public TBaseFunctionEditor {
public:
    explicit TMACDFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QLineEdit* Edit1;
    TUpDown* UpDown1;
    QLineEdit* Edit2;
    TUpDown* UpDown2;
    QLineEdit* Edit3;
    TUpDown* UpDown3;
    TButtonPen* BHistogram;
    TButtonPen* BMACDExp;
    TButtonPen* BMACD;

    void LoadFromFunction() override;
    void ApplyToFunction() override;
};

void DuvMACDFuncEditInitialization();
void DuvMACDFuncEditFinalization();
