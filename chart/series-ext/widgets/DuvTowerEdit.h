#pragma once
// The series editor of the tower series: the towers' style, dark sides, origin, depth and width,
// stacking and transparency, the series' pen and brush, and the "Grid 3D" page.
#include "chart/series-ext/DuvSurfaTower.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"


class TTowerSeriesEditor : public TPaletteSeriesEditor {
public:
    explicit TTowerSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TTowerSeries* Series() const { return dynamic_cast<TTowerSeries*>(Tag()); }

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabOptions = nullptr, *TabBorder = nullptr, *TabPattern = nullptr;
};

void DuvTowerEditInitialization();
void DuvTowerEditFinalization();
