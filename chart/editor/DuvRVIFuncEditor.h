#pragma once
// The option page of the relative vigour index: its period and the pen of its signal line.
#include "chart/editor/DuvBaseFuncEdit.h"

class TButtonPen;
class TUpDown;

class TRVIFuncEditor : public TBaseFunctionEditor {
public:
    explicit TRVIFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QLineEdit* EPeriod;
    TUpDown* UDPeriod;
    TButtonPen* BSignal;

    void LoadFromFunction() override;
    void ApplyToFunction() override;
};

void DuvRVIFuncEditorInitialization();
void DuvRVIFuncEditorFinalization();
