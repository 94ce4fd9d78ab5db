#pragma once
// The transpose series tool's editor: one button that swaps the rows and columns of the
// chart's series at once.
#include "chart/editor/DuvEditorForm.h"

class QPushButton;
class TTransposeSeriesTool;

class TTransposeSeriesToolEdit : public TDuvEditorForm {
public:
    explicit TTransposeSeriesToolEdit(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TTransposeSeriesTool* Tool() const;

    // Handlers a test drives as the controls do.
    void BTransposeClick();

    QPushButton* BTranspose = nullptr;
};

void DuvTransposeSeriesEditorInitialization();
void DuvTransposeSeriesEditorFinalization();
