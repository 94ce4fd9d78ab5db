#pragma once
// The series editor of the polar contour: the polar editor with a "Levels" tab that holds the
// levels controls of a contour editor bound to the inner contour, and the "Grid 3D" page of the
// inner contour.
#include <memory>

#include "chart/series-ext/DuvPolarContour.h"
#include "chart/series-ext/widgets/DuvPolarEditor.h"

class TContourSeriesEditor;

class TPolarContourSeriesEditor : public TPolarSeriesEditor {
public:
    explicit TPolarContourSeriesEditor(QWidget* owner = nullptr);
    ~TPolarContourSeriesEditor() override;
    static const TControlTable& Table();

    // The contour editor whose levels controls sit on "Levels"; none before the first show.
    TContourSeriesEditor* LevelsEditor() const { return levels_.get(); }
    TGrid3DSeriesEditor* Grid3DPage() const { return gridPage_.Page(); }

    QWidget* TabLevels;

protected:
    void FormShow() override;
    // Refreshed for another polar contour, the levels follow its inner contour.
    void LoadSeries() override;

private:
    std::unique_ptr<TContourSeriesEditor> levels_;
    TGrid3DPage gridPage_;
};

void DuvPolarContourEditorInitialization();
void DuvPolarContourEditorFinalization();
