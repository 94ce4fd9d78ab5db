#pragma once
// The drag marks tool's editor: the series chooser, whose first entry stands for every series,
// and a button that puts the dragged marks back where the series places them.
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QPushButton;
class TDragMarksTool;

class TDragMarksToolEditor : public TSeriesToolEditor {
public:
    explicit TDragMarksToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    const char* NoSeriesText() const override { return "(all)"; }

    // The marks of the tool's series, or of every series of its chart when it has none, go back
    // to their computed places.
    void Button1Click();

    QPushButton* Button1 = nullptr;
};

void DuvDragMarksEditInitialization();
void DuvDragMarksEditFinalization();
