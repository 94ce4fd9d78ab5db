#pragma once
// The option page of the on-balance volume: the series of traded volumes it reads.
#include "chart/editor/DuvBaseFuncEdit.h"

class QComboBox;
class TVolumeLinkedFunction;

// Fills combo with "(none)" and the series of the page's chart other than the function's own
// output, selecting the function's volume series.
void LoadVolumeList(const TBaseFunctionEditor& page, QComboBox* combo);
// The series of the chosen item; none for "(none)".
TChartSeries* ChosenVolume(const QComboBox* combo);

class TOBVFuncEditor : public TBaseFunctionEditor {
public:
    explicit TOBVFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QComboBox* CBVolume;

    void LoadFromFunction() override;
    void ApplyToFunction() override;
};

void DuvOBVFunctionInitialization();
void DuvOBVFunctionFinalization();
