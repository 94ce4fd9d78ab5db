#pragma once
// The option page of the close location value: its volume series and whether it accumulates.
#include "chart/editor/DuvBaseFuncEdit.h"

class QCheckBox;
class QComboBox;

class TCLVFuncEditor : public TBaseFunctionEditor {
public:
    explicit TCLVFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QComboBox* CBVolume;
    QCheckBox* CBAccumulate;

    void LoadFromFunction() override;
    void ApplyToFunction() override;

protected:
    TCLVFuncEditor(QWidget* owner, const TControlTable& table);
};

void DuvCLVFunctionInitialization();
void DuvCLVFunctionFinalization();
