#pragma once
// The grid transpose tool's editor: the chart's 3D grid series to transpose, and a button that
// swaps its X and Z at once.
#include "chart/editor/DuvEditorForm.h"

class QComboBox;
class QPushButton;
class TGridTransposeTool;

class TGridTransposeToolEdit : public TDuvEditorForm {
public:
    explicit TGridTransposeToolEdit(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TGridTransposeTool* Tool() const;

    // Handlers a test drives as the controls do.
    void CBSeriesChange();
    void BTransposeClick();

    QComboBox* CBSeries = nullptr;
    QPushButton* BTranspose = nullptr;

protected:
    void LoadControls() override;
};

void DuvTransposeToolEditorInitialization();
void DuvTransposeToolEditorFinalization();
