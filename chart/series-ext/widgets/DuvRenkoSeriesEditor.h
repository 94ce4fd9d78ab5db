#pragma once
// The series editor of the Renko series: 3D look, the up and down colours, the box size and the
// transparency, and the bricks' border and pattern on pages of their own.
#include "chart/series-ext/widgets/DuvFinancialEditors.h"

class QLabel;
class QSlider;

class TRenkoSeriesEditor : public TFinancialSeriesEditor {
public:
    explicit TRenkoSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    TButtonColor *BUp = nullptr, *BDown = nullptr;
    QLineEdit* EBoxSize = nullptr;
    QLabel* LTransp = nullptr;

protected:
    void FormShow() override;
    void LoadSeries() override;
};

void DuvRenkoSeriesEditorInitialization();
void DuvRenkoSeriesEditorFinalization();
