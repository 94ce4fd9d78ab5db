#pragma once
// The series editor of the iso-surface series: the surface editor without its smoothing box,
// with the flat position of the bands and the pen of the band lines.
#include "chart/series-ext/DuvSurfaIso.h"
#include "chart/series-ext/widgets/DuvSurfEdit.h"

class QLineEdit;

class TIsoSurfaceEditor : public TSurfaceSeriesEditor {
public:
    explicit TIsoSurfaceEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TIsoSurfaceSeries* IsoSeries() const { return dynamic_cast<TIsoSurfaceSeries*>(Tag()); }

    // Handlers a test drives as the controls do.
    void EYPosChange();

    QLineEdit* EYPos = nullptr;
    QWidget* TabBands = nullptr;

protected:
    void FormShow() override;
};

void DuvIsoSurfaceInitialization();
void DuvIsoSurfaceFinalization();
