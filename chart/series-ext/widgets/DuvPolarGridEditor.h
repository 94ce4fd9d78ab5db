#pragma once
// The series editor of the polar grid: the polar editor with "Centered" in place of closing the
// circle, and a "Palette" tab holding the "Grid 3D" page of the grid's palette.
#include "chart/series-ext/DuvPolarGrid.h"
#include "chart/series-ext/widgets/DuvPolarEditor.h"

class TGrid3DSeriesEditor;

class TPolarGridEditor : public TPolarSeriesEditor {
public:
    explicit TPolarGridEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    // The palette's page; none before the first visit of its tab.
    TGrid3DSeriesEditor* PaletteEditor() const;

    QWidget* TabPalette;
};

void DuvPolarGridEditorInitialization();
void DuvPolarGridEditorFinalization();
