#pragma once
// The axis arrow tool's editor: the axis chooser, then the arrows' length, place, scrolling and
// head on "Options", their pen on "Border" and their fill on "Pattern".
#include "chart/tools/widgets/DuvAxisToolEdit.h"

class QTabWidget;
class TAxisArrowTool;
class TBrushDialog;
class TPenDialog;

class TAxisArrowToolEditor : public TAxisToolEditor {
public:
    explicit TAxisArrowToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TAxisArrowTool* Arrow() const;
    TPenDialog* BorderEditor() const { return borderEditor_; }
    TBrushDialog* PatternEditor() const { return patternEditor_; }

    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabPattern = nullptr;

protected:
    void LoadControls() override;

private:
    TPenDialog* borderEditor_ = nullptr;
    TBrushDialog* patternEditor_ = nullptr;
};

void DuvAxisArrowEditInitialization();
void DuvAxisArrowEditFinalization();
