#pragma once
// The series editor of the volume pipe: cone percent, gradient and its direction, a clear brush,
// transparency, and the pens and brush of the pipe.
#include "chart/editor/DuvEditorForm.h"
#include "chart/series-ext/DuvVolumePipe.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTabWidget;

class TVolumePipeSeriesEditor : public TDuvEditorForm {
public:
    explicit TVolumePipeSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TVolumePipeSeries* Series() const { return dynamic_cast<TVolumePipeSeries*>(Tag()); }
    // The format editor of a tab; none before its first visit.
    TDuvEditorForm* TabEditor(QWidget* tab) const { return tabs_.Editor(tab); }

    // Handlers a test drives as the controls do.
    void CBDirectionChange();
    void CBBrushClearClick();

    QCheckBox *CBBrushClear = nullptr;
    QComboBox* CBDirection = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget *TabBorder = nullptr, *TabLines = nullptr, *TabPattern = nullptr;

protected:
    void LoadControls() override;

private:
    bool Writable() const { return Series() && isVisible() && !Loading(); }
    TFirstVisitTabs tabs_{this};
};

void DuvVolumePipeEditorInitialization();
void DuvVolumePipeEditorFinalization();
