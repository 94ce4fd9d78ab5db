#pragma once
// The drag point tool's editor: the directions a point moves in, and the cursor its series
// shows under the mouse.
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QComboBox;
class QPushButton;
class TChartSeries;
class TDragPointTool;

class TDragPointToolEdit : public TSeriesToolEditor {
public:
    explicit TDragPointToolEdit(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TDragPointTool* DragPoint() const;

    // Handlers a test drives as the controls do.
    void CBSeriesChange() override;
    void CBCursorChange();
    void SpeedButton1Click();

    QComboBox* CBCursor = nullptr;
    QPushButton* SpeedButton1 = nullptr;

protected:
    void LoadControls() override;

private:
    TChartSeries* CursorSeries() const;
    void ShowCursor();
};

void DuvDragPointEditorInitialization();
void DuvDragPointEditorFinalization();
