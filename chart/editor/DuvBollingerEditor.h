#pragma once
// The option page of the Bollinger bands: period, exponential average and deviation, and the
// pens of the upper and lower bands on tabs of their own.
#include "chart/editor/DuvBaseFuncEdit.h"

class QCheckBox;
class QLineEdit;
class QTabWidget;
class TUpDown;

class TBollingerFuncEditor : public TBaseFunctionEditor {
public:
    explicit TBollingerFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QTabWidget* PageControl1;
    QWidget* TabOptions;
    QWidget* TabUpper;
    QWidget* TabLower;
    QLineEdit* ENum;
    TUpDown* UpDown1;
    QCheckBox* CheckBox1;
    QLineEdit* Edit1;

    void LoadFromFunction() override;
    // A deviation that is no number raises its message before anything is written.
    void ApplyToFunction() override;
    // Embeds the pen editor of the band on a pen tab the first time it is shown.
    void PageControl1Change();
};

void DuvBollingerEditorInitialization();
void DuvBollingerEditorFinalization();
