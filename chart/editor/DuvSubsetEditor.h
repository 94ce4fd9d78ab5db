#pragma once
// The option page of the subset: the X range of the source points it keeps, and the value list
// it takes their values from.
#include "chart/editor/DuvBaseFuncEdit.h"

class QComboBox;

class TSubsetFuncEditor : public TBaseFunctionEditor {
public:
    explicit TSubsetFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QComboBox* CBValues;
    QLineEdit* EStart;
    QLineEdit* EEnd;

    void LoadFromFunction() override;
    // Both texts are read before anything is written: one that is no number raises the
    // conversion message and leaves the function as it was.
    void ApplyToFunction() override;
    // While the edited series takes its values from no named list, the range offered is the
    // chosen list's whole span.
    void CBValuesChange();
};

void DuvSubsetEditorInitialization();
void DuvSubsetEditorFinalization();
