#pragma once
// The option page of the average: the period page and whether null points take part.
#include "chart/editor/DuvEdiPeri.h"

class QCheckBox;

class TAverageFuncEditor : public TDuvFunctionEditor {
public:
    explicit TAverageFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QCheckBox* CBNulls;

    void LoadFromFunction() override;
    void ApplyToFunction() override;
};

void DuvAvgFuncEditorInitialization();
void DuvAvgFuncEditorFinalization();
