#pragma once
// The custom legend's editor: the annotation editor with an "Options" page (dragging and
// resizing the box) and a "Grid" page for the size of the legend's grid. The grid is no
// published property of the tool, so its page writes the grid itself and repaints the chart.
#include "chart/tools/widgets/DuvAnnToolEdit.h"

class TLegendGrid;

class TCustomLegendToolEditor : public TAnnotationToolEdit {
public:
    explicit TCustomLegendToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();

    TLegendGrid* Grid() const;
    // Handler a test drives as each grid up-down does.
    void GridChange(QSpinBox* edit);

    QWidget* TabOptions = nullptr;
    QWidget* TabGrid = nullptr;
    QSpinBox* UDColCount = nullptr;
    QSpinBox* UDRowCount = nullptr;
    QSpinBox* UDFixedCols = nullptr;
    QSpinBox* UDFixedRows = nullptr;
    QSpinBox* UDGridWidth = nullptr;
    QSpinBox* UDGridHeight = nullptr;

protected:
    void LoadControls() override;
};

void DuvCustomLegendToolEditorInitialization();
void DuvCustomLegendToolEditorFinalization();
