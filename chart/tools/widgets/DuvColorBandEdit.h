#pragma once
// The colour band tool's editor: the axis chooser on a lower top panel, then the band's colour,
// transparency, drawing order, dragging and cursor on "Options"; each edge's value, dragging,
// activity and value annotation above a colour line editor of that edge on "Start" and "End";
// and the band's fill, frame and picture on "Pattern", "Border" and "Picture".
#include "chart/tools/widgets/DuvAxisToolEdit.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TBackImageEditor;
class TBrushDialog;
class TButtonColor;
class TColorBandTool;
class TColorLineTool;
class TColorLineToolEditor;
class TPenDialog;

class TColorBandToolEditor : public TAxisToolEditor {
public:
    explicit TColorBandToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    static constexpr int BandTopHeight = 38;
    TColorBandTool* Band() const;

    TColorLineToolEditor* StartEditor() const { return startEditor_; }
    TColorLineToolEditor* EndEditor() const { return endEditor_; }
    TBrushDialog* PatternEditor() const { return patternEditor_; }
    TPenDialog* BorderEditor() const { return borderEditor_; }
    TBackImageEditor* PictureEditor() const { return pictureEditor_; }

    // Handlers a test drives as the controls do.
    void EStartChange();
    void EEndChange();
    void CBStartActiveClick();
    void CBEndActiveClick();
    void CBStartAnnValueClick();
    void CBEndAnnValueClick();
    void CBCursorChange();
    void SpeedButton1Click();
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabStart = nullptr;
    QWidget* TabEnd = nullptr;
    QWidget* TabPattern = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabPicture = nullptr;
    TButtonColor* ButtonColor1 = nullptr;
    QComboBox* CBCursor = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QLineEdit* EStart = nullptr;
    QLineEdit* EEnd = nullptr;
    QCheckBox* CBStart = nullptr;
    QCheckBox* CBEnd = nullptr;
    QCheckBox* CBStartActive = nullptr;
    QCheckBox* CBEndActive = nullptr;
    QCheckBox* CBStartAnnValue = nullptr;
    QCheckBox* CBEndAnnValue = nullptr;

protected:
    void LoadControls() override;

private:
    // One edge's page: the check boxes and the host of its line editor.
    struct TEdge {
        QCheckBox* Active;
        QCheckBox* AnnValue;
        QWidget* Host;
        TColorLineToolEditor*& Editor;
    };
    TEdge Edge(bool start);
    TColorLineTool* EdgeLine(bool start) const;
    void ShowEdges();
    void ActiveClick(bool start);
    void AnnValueClick(bool start);
    void EdgeShown(bool start);

    TColorLineToolEditor* startEditor_ = nullptr;
    TColorLineToolEditor* endEditor_ = nullptr;
    TBrushDialog* patternEditor_ = nullptr;
    TPenDialog* borderEditor_ = nullptr;
    TBackImageEditor* pictureEditor_ = nullptr;
};

void DuvColorBandEditInitialization();
void DuvColorBandEditFinalization();
