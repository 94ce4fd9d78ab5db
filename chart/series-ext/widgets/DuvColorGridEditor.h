#pragma once
// The series editor of the colour grid: smoothing, transparency, a picture loaded as the grid,
// the grid lines (every how many cells, and their pen), the frame, the plane and position the
// grid lies on in 3D, centred cells, and the "Grid 3D" page.
#include "chart/series-ext/DuvSurfaColorGrid.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

class QComboBox;
class QPushButton;

class TColorGridEditor : public TPaletteSeriesEditor {
public:
    explicit TColorGridEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TColorGridSeries* Series() const { return dynamic_cast<TColorGridSeries*>(Tag()); }

    // Handlers a test drives as the controls do.
    void Button2Click();

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabFormat = nullptr, *TabGrid = nullptr, *TabFrame = nullptr, *TabPosition = nullptr;
    QWidget* PanelGridPen = nullptr;
    QPushButton* Button2 = nullptr;
};

void DuvColorGridEditorInitialization();
void DuvColorGridEditorFinalization();
