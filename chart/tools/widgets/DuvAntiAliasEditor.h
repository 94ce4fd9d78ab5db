#pragma once
// The editor of the anti-alias tool and of its canvas: smoothing on or off, and (for the tool)
// the picture filters run over each finished chart picture.
#include "chart/editor/DuvEditorForm.h"

class QCheckBox;
class QPushButton;
class TAntiAliasCanvas;
class TAntiAliasTool;

class TAntiAliasEditor : public TDuvEditorForm {
public:
    explicit TAntiAliasEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    // Tag is the tool, or (for the canvas' own editor) the chart that draws with the canvas.
    TAntiAliasTool* Tool() const;
    TAntiAliasCanvas* EditedCanvas() const;

    // Handlers a test drives as the controls do.
    void CBAntiClick();
    void BFiltersClick();

    QCheckBox* CBAnti = nullptr;
    QPushButton* BFilters = nullptr;

protected:
    void LoadControls() override;
};

void DuvAntiAliasEditorInitialization();
void DuvAntiAliasEditorFinalization();
