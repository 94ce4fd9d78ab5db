#pragma once
// The series editor of the point-and-figure series: box size and reversal amount, and inside the
// series page the "Up" and "Down" tabs for the two column symbols.
#include "chart/series-ext/widgets/DuvFinancialEditors.h"

class TPointFigureEditor : public TFinancialSeriesEditor {
public:
    explicit TPointFigureEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QLineEdit *EBoxSize = nullptr, *EReversal = nullptr;

protected:
    void FormShow() override;
};

void DuvPointFigureInitialization();
void DuvPointFigureFinalization();
