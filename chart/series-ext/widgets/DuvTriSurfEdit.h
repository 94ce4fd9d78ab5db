#pragma once
// The series editor of the triangulated surface: hidden triangles, fast brush, transparency, the
// triangles' pen and brush, the hull outline, and the "Grid 3D" page.
#include "chart/series-ext/DuvTriSurface.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

class QCheckBox;

class TTriSurfaceSeriesEditor : public TPaletteSeriesEditor {
public:
    explicit TTriSurfaceSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TTriSurfaceSeries* Series() const { return dynamic_cast<TTriSurfaceSeries*>(Tag()); }

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabOptions = nullptr, *TabBorder = nullptr, *TabPattern = nullptr, *TabOutline = nullptr;
};

void DuvTriSurfEditInitialization();
void DuvTriSurfEditFinalization();
