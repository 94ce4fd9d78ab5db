#pragma once
// The series region tool's editor: the bounds and origin of the filled region on "Options",
// its colour, drawing order and transparency on "Format", and the pens and fill on "Border",
// "Pattern" and "Origin".
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QLineEdit;
class QTabWidget;
class TBrushDialog;
class TButtonColor;
class TPenDialog;
class TSeriesRegionTool;

class TSeriesRegionEditor : public TSeriesToolEditor {
public:
    explicit TSeriesRegionEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TSeriesRegionTool* Region() const;
    TPenDialog* BorderEditor() const { return borderEditor_; }
    TBrushDialog* PatternEditor() const { return patternEditor_; }
    TPenDialog* OriginEditor() const { return originEditor_; }

    // Handlers a test drives as the controls do.
    void ELowerChange();
    void EUpperChange();
    void EOriginChange();
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabFormat = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabPattern = nullptr;
    QWidget* TabOrigin = nullptr;
    QLineEdit* ELower = nullptr;
    QLineEdit* EUpper = nullptr;
    QLineEdit* EOrigin = nullptr;
    TButtonColor* ButtonColor1 = nullptr;

protected:
    void LoadControls() override;

private:
    TPenDialog* borderEditor_ = nullptr;
    TBrushDialog* patternEditor_ = nullptr;
    TPenDialog* originEditor_ = nullptr;
};

void DuvSeriesRegionEditorInitialization();
void DuvSeriesRegionEditorFinalization();
