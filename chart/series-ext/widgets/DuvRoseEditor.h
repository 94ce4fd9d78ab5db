#pragma once
// The series editor of the rose series: the polar editor with the choice of stacking the roses of
// a chart.
#include "chart/series-ext/DuvRose.h"
#include "chart/series-ext/widgets/DuvPolarEditor.h"

class TRoseSeriesEditor : public TPolarSeriesEditor {
public:
    explicit TRoseSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

};

void DuvRoseEditorInitialization();
void DuvRoseEditorFinalization();
