#pragma once
// The lighting tool's editor: where the light stands, how it falls off, and when it is applied.
#include "chart/editor/DuvEditorForm.h"
#include "chart/tools/DuvLighting.h"

class QCheckBox;
class QComboBox;
class QSlider;

class TLightToolEditor : public TDuvEditorForm {
public:
    explicit TLightToolEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TLightTool* Tool() const;

    // Handlers a test drives as the controls do.
    void TBLeftChange();
    void TBTopChange();

    QSlider* TBLeft = nullptr;
    QSlider* TBTop = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    // Changes reach the tool only once the form has been shown.
    bool shown_ = false;
};

void DuvLightingEditorInitialization();
void DuvLightingEditorFinalization();
