#pragma once
// The option page of the percentage volume oscillator: its two periods and whether it shows
// a percentage.
#include "chart/editor/DuvBaseFuncEdit.h"

class QCheckBox;
class QLineEdit;
class TUpDown;

class TPVOFuncEditor : public TBaseFunctionEditor {
public:
    explicit TPVOFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QLineEdit* EPeriod;
    TUpDown* UDPeriod;
    QLineEdit* Edit1;
    TUpDown* UDPeriod2;
    QCheckBox* CBPercent;

    void LoadFromFunction() override;
    void ApplyToFunction() override;
};

void DuvPVOFunctionInitialization();
void DuvPVOFunctionFinalization();
