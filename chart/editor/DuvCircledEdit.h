#pragma once
// The "Circled" tab of every series drawn in a circle (pie, polar, Smith, gauges): whether the
// circle stays round, the chart's 3D view, the rotation, fixed radii, shadow and emboss.
//
// An editor of a circled series adds it once from its show:
//     if (!circled_) circled_ = TCircledSeriesEditor::InsertTab(this, series);
// Inside the chart editor's series page the tab goes to the page at index 1; the tab and its form
// go with the calling editor.
#include "chart/editor/DuvSeriesEditorScheme.h"

class QSpinBox;

class TCircledSeriesEditor : public TSeriesEditorForm {
public:
    explicit TCircledSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    // Adds the "Circled" tab for series beside owner's own tabs; answers its form.
    static TCircledSeriesEditor* InsertTab(TSeriesEditorForm* owner, TChartSeries* series);

    QCheckBox *CB3D, *CBAutoX, *CBAutoY;

protected:
    void LoadSeries() override;
};

void DuvCircledEditInitialization();
void DuvCircledEditFinalization();
