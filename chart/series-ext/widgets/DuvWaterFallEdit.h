#pragma once
// The series editor of the water-fall series: the surface editor with a "Lines" page for the pen
// of the lines that close each row.
#include "chart/series-ext/widgets/DuvSurfEdit.h"

class TWaterFallEditor : public TSurfaceSeriesEditor {
public:
    explicit TWaterFallEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TWaterFallSeries* WaterFall() const { return dynamic_cast<TWaterFallSeries*>(Tag()); }

    QWidget* TabLines = nullptr;
};

void DuvWaterFallEditInitialization();
void DuvWaterFallEditFinalization();
