#pragma once
// The text shape editor: the lines, alignments, rotation, clipping, cursor and text format of a
// text shape, its margins, and on the "Format" page the shape editor's pages for its frame and
// fill. Shapes name it as their editor class; changes reach the shape at once.
#include "chart/editor/DuvEditorForm.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TCustomTextShape;
class TFormDuvShape;
class TMarginsEditor;

class TTextShapeEditor : public TDuvEditorForm {
public:
    explicit TTextShapeEditor(QWidget* owner = nullptr);
    ~TTextShapeEditor() override;

    static const TControlTable& Table();
    // Made inside tab sheet (owned by the sheet's owner) for shape.
    static TTextShapeEditor* Embed(TCustomTextShape* shape, QWidget* tabSheet);

    void RefreshControls(TPersistent* shape) override;
    TCustomTextShape* Shape() const { return shape_; }
    TFormDuvShape* ShapeEditor() const { return shapeEditor_; }
    TMarginsEditor* MarginsEditor() const { return marginsEditor_; }

    // Handlers a test drives as the controls do.
    void PageControl1Change();
    void PageFormatChange();
    void MemoTextChange();
    void CBTextAlignChange();
    void CBAlignChange();
    void CBCursorChange();
    void SpeedButton1Click();  // the cursor editor
    void Button1Click();  // the text editor

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabText = nullptr;
    QWidget* TabMargins = nullptr;
    QWidget* TabFormat = nullptr;
    QTabWidget* PageFormat = nullptr;
    QComboBox* CBAlign = nullptr;
    QPlainTextEdit* MemoText = nullptr;
    QComboBox* CBTextAlign = nullptr;
    QComboBox* CBCursor = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    bool Idle() const { return Loading() || loading_ || !shape_; }

    TCustomTextShape* shape_ = nullptr;
    TFormDuvShape* shapeEditor_ = nullptr;
    TMarginsEditor* marginsEditor_ = nullptr;
    bool loading_ = true;
    bool loadingMemo_ = false;
};

void DuvTextShapeEditorInitialization();
void DuvTextShapeEditorFinalization();
