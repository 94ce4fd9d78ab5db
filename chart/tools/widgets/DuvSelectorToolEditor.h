#pragma once
// The selector tool's editor: the handles' pen, colour and size, dragging, resizing the chart
// and the cursor shown over a selectable part.
#include "chart/editor/DuvEditorForm.h"

class QComboBox;
class QPushButton;
class TButtonColor;
class TButtonPen;
class TSelectorTool;

class TSelectorToolEditor : public TDuvEditorForm {
public:
    explicit TSelectorToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TSelectorTool* Tool() const;

    // Handlers a test drives as the controls do.
    void CBCursorChange();
    void SpeedButton1Click();

    TButtonPen* ButtonPen1 = nullptr;
    TButtonColor* ButtonColor1 = nullptr;
    QComboBox* CBCursor = nullptr;
    QPushButton* SpeedButton1 = nullptr;

protected:
    void LoadControls() override;
};

void DuvSelectorToolEditorInitialization();
void DuvSelectorToolEditorFinalization();
