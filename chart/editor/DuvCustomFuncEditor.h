#pragma once
// The option page of the custom function: where its points start, how far apart they lie and
// how many there are.
#include "chart/editor/DuvBaseFuncEdit.h"

class QLineEdit;

class TCustomFunctionEditor : public TBaseFunctionEditor {
public:
    explicit TCustomFunctionEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QLineEdit* EStart;
    QLineEdit* EStep;
    QLineEdit* ENum;

    void LoadFromFunction() override;
    // All three texts are read before any is written: one that is no number raises the
    // conversion error and leaves the function as it was.
    void ApplyToFunction() override;
};

void DuvCustomFuncEditorInitialization();
void DuvCustomFuncEditorFinalization();
