#pragma once
// The fader tool's editor: start a fade and see it, speed, direction, delay and colour.
#include "chart/editor/DuvEditorForm.h"
#include "chart/tools/DuvFaderTool.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSpinBox;
class TButtonColor;

class TFaderEditor : public TDuvEditorForm {
public:
    explicit TFaderEditor(QWidget* owner = nullptr);
    // Gives the tool its own stop handler back.
    ~TFaderEditor() override;

    static const TControlTable& Table();
    TFaderTool* Tool() const;

    // Handlers a test drives as the controls do.
    void BStartClick();
    void BResetClick();
    void SBSpeedChange();

    QPushButton* BStart = nullptr;
    QPushButton* BReset = nullptr;
    QScrollBar* SBSpeed = nullptr;
    QLabel* Label2 = nullptr;
    TButtonColor* ButtonColor1 = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    void Stopped(TObject* sender);
    void ShowSpeed();

    TComponentRef<TFaderTool> tool_;
    TNotifyEvent oldStop_;
    bool hooked_ = false;
};

void DuvFaderEditorInitialization();
void DuvFaderEditorFinalization();
