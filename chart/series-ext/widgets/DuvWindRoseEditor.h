#pragma once
// The series editor of the wind rose: the polar editor without the clockwise labels (the compass
// turns the other way by mirroring), with mirrored angles and mirrored labels.
#include "chart/series-ext/DuvRose.h"
#include "chart/series-ext/widgets/DuvPolarEditor.h"

class TWindRoseEditor : public TPolarSeriesEditor {
public:
    explicit TWindRoseEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

};

void DuvWindRoseEditorInitialization();
void DuvWindRoseEditorFinalization();
