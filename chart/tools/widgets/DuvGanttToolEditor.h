#pragma once
// The Gantt drag tool's editor: a chooser of the chart's Gantt series, the pixels near a bar's
// end that resize it, and whether and with which cursors bars are moved and resized.
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QComboBox;
class QPushButton;
class TGanttTool;

class TGanttToolEditor : public TSeriesToolEditor {
public:
    explicit TGanttToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TGanttTool* Gantt() const;

    // Handlers a test drives as the controls do.
    void CBCursorDragChange();
    void CBCursorResizeChange();
    void SpeedButton1Click();
    void SpeedButton2Click();

    QComboBox* CBCursorDrag = nullptr;
    QComboBox* CBCursorResize = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;

protected:
    void LoadControls() override;
};

void DuvGanttToolEditorInitialization();
void DuvGanttToolEditorFinalization();
