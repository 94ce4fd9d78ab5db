#pragma once
// The series editor of the line point series: the pointer editor with a button for the pen of
// the lines dropped to the axes.
#include "chart/editor/DuvPoEdi.h"

class TButtonPen;

class TLinePointEditor : public TSeriesPointerEditor {
public:
    explicit TLinePointEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    TButtonPen* BLines = nullptr;

protected:
    void LoadControls() override;
};

void DuvLinePointEditorInitialization();
void DuvLinePointEditorFinalization();
