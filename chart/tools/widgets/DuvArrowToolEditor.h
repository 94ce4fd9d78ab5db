#pragma once
// The arrow tool's editor: the two end points on "Position", the head and shaft on "Size", the
// turn, depth, transparency and fill on "Options", and the arrow's border and fill on "Border"
// and "Pattern".
#include "chart/editor/DuvEditorForm.h"

class QTabWidget;
class TArrowTool;
class TBrushDialog;
class TPenDialog;

class TArrowToolEditor : public TDuvEditorForm {
public:
    explicit TArrowToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TArrowTool* Tool() const;
    TPenDialog* BorderEditor() const { return borderEditor_; }
    TBrushDialog* PatternEditor() const { return patternEditor_; }

    // Handlers a test drives as the controls do.
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabPosition = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabPattern = nullptr;

protected:
    void LoadControls() override;

private:
    TPenDialog* borderEditor_ = nullptr;
    TBrushDialog* patternEditor_ = nullptr;
};

void DuvArrowToolEditorInitialization();
void DuvArrowToolEditorFinalization();
