#pragma once
// The option page of the commodity channel index: its constant and period.
#include "chart/editor/DuvBaseFuncEdit.h"

class QLineEdit;
class TUpDown;

class TCCIFuncEditor : public TBaseFunctionEditor {
public:
    explicit TCCIFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QLineEdit* EConst;
    QLineEdit* EPeriod;
    TUpDown* UDPeriod;

    void LoadFromFunction() override;
    // A constant that is no number keeps the function's.
    void ApplyToFunction() override;
};

void DuvCCIFunctionInitialization();
void DuvCCIFunctionFinalization();
