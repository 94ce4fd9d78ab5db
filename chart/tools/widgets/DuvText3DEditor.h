#pragma once
// The text 3D tool's editor: the text, its font, place and depth, its own turn of the 3D view,
// and the fill and outline of the letters.
#include "chart/editor/DuvEditorForm.h"
#include "chart/tools/DuvText3D.h"

class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TBrushDialog;
class TDuvFontEditor;
class TPenDialog;

class TText3DEditor : public TDuvEditorForm {
public:
    explicit TText3DEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TText3DTool* Tool() const;

    // Handlers a test drives as the controls do.
    void MemoTextChange();
    void Button2Click();
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabFont = nullptr;
    QWidget* TabPattern = nullptr;
    QWidget* TabBorder = nullptr;
    QPlainTextEdit* MemoText = nullptr;
    QPushButton* Button2 = nullptr;
    // The embedded editors, made on the first visit of their page.
    TDuvFontEditor* FontEditor = nullptr;
    TBrushDialog* PatternEditor = nullptr;
    TPenDialog* BorderEditor = nullptr;

protected:
    void LoadControls() override;

private:
};

void DuvText3DEditorInitialization();
void DuvText3DEditorFinalization();
