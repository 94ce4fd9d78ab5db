#pragma once
// The video player tool's editor: file, Play and Stop with the frame shown, Loop, Delay, the
// frame filters and the chart part the video plays in.
#include <vector>

#include "chart/editor/DuvEditorForm.h"
#include "chart/tools/DuvVideoPlayer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TCustomChart;
class TDuvPicture;

class TVideoPlayerEditor : public TDuvEditorForm {
public:
    explicit TVideoPlayerEditor(QWidget* owner = nullptr);
    // Gives the tool its own frame handler back.
    ~TVideoPlayerEditor() override;

    static const TControlTable& Table();
    TVideoPlayerTool* Tool() const { return tool_; }

    // Handlers a test drives as the controls do.
    void SpeedButton1Click();
    void BPlayClick();
    void Button1Click();
    void RBBackClick();
    void RBOtherClick();
    void CBDisplayChange();
    void CBItemChange();

    QToolButton* SpeedButton1 = nullptr;
    QPushButton* BPlay = nullptr;
    QLabel* LFrame = nullptr;
    QPushButton* Button1 = nullptr;
    QRadioButton* RBBack = nullptr;
    QRadioButton* RBOther = nullptr;
    QComboBox* CBDisplay = nullptr;
    QComboBox* CBItem = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;
    bool FormCloseQuery() override;

private:
    // A picture the video can play in, with the component it belongs to.
    struct TTarget {
        std::string Name;
        TDuvPicture* Picture;
        TComponent* Owner;
    };
    TCustomChart* Chart() const;
    // The pictures one entry of CBDisplay offers.
    std::vector<TTarget> TargetsOf(int display) const;
    void FillItems(int display);
    void SelectTarget();
    void Frame(TObject* sender);
    void Hook();
    void Unhook();

    TComponentRef<TVideoPlayerTool> tool_;
    TNotifyEvent oldFrame_;
    bool hooked_ = false;
    std::vector<TTarget> items_;
};

void DuvVideoPlayerEditorInitialization();
void DuvVideoPlayerEditorFinalization();
