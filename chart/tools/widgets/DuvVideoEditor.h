#pragma once
// The video recorder tool's editor: frame duration, compressor, quality, file, Start and Stop,
// and the count of frames written while it records.
#include "chart/editor/DuvEditorForm.h"
#include "chart/tools/DuvVideo.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

class TVideoToolEditor : public TDuvEditorForm {
public:
    explicit TVideoToolEditor(QWidget* owner = nullptr);
    // Gives the tool its own frame handler back.
    ~TVideoToolEditor() override;

    static const TControlTable& Table();
    TVideoTool* Tool() const { return tool_; }

    // Handlers a test drives as the controls do.
    void CBCompressDropDown();
    void CBCompressChange();
    void BEditClick();
    void CBQualityChange();
    void SpeedButton1Click();
    void BStartClick();
    void BStopClick();

    QComboBox* CBCompress = nullptr;
    QPushButton* BEdit = nullptr;
    QComboBox* CBQuality = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* BStart = nullptr;
    QPushButton* BStop = nullptr;
    QLabel* LFrame = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NewFrame(TObject* sender);
    void Hook();
    void Unhook();
    void ShowButtons();

    TComponentRef<TVideoTool> tool_;
    TNotifyEvent oldNewFrame_;
    bool hooked_ = false;
    bool listFilled_ = false;
};

// The qualities the editor offers, best first, and the entry a quality selects.
extern const int VideoQualities[5];
int VideoQualityIndex(int quality);

void DuvVideoEditorInitialization();
void DuvVideoEditorFinalization();
