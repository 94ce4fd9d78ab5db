#pragma once
// The series editor of the equi-volume series: the up and down colours, how boxes are filled,
// the gap between boxes, and inside the series page a "Volume" tab for the volume pointer.
#include "chart/series-ext/widgets/DuvFinancialEditors.h"

class QComboBox;
class QSpinBox;

class TEquiVolumeEditor : public TFinancialSeriesEditor {
public:
    explicit TEquiVolumeEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    TButtonColor *BUpColor = nullptr, *BDownColor = nullptr;
    QSpinBox* UDPGap = nullptr;

protected:
    void FormShow() override;
    void LoadSeries() override;
};

void DuvEquiVolEdiInitialization();
void DuvEquiVolEdiFinalization();
