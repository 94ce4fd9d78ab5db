#pragma once
// The option page of the spread and shape statistics and the bar oscillators: the period page
// and whether the whole population is taken.
#include "chart/editor/DuvEdiPeri.h"

class QCheckBox;

class TRMSFuncEditor : public TDuvFunctionEditor {
public:
    explicit TRMSFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QCheckBox* CBComplete;

    void LoadFromFunction() override;
    // Only the root mean square and the standard deviation take the box; the others keep theirs.
    void ApplyToFunction() override;
};

void DuvRMSFuncEditInitialization();
void DuvRMSFuncEditFinalization();
