#pragma once
// The option page of the average directional index: its period, and the pens of its up and down
// lines on tabs of their own. The function lives in a library above this one, so the page
// reaches its pens by name through the property table.
#include "chart/editor/DuvBaseFuncEdit.h"

class QTabWidget;
class TUpDown;

class TADXFuncEditor : public TBaseFunctionEditor {
public:
    explicit TADXFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QTabWidget* PageControl1;
    QWidget* TabPeriod;
    QWidget* TabUp;
    QWidget* TabDown;
    QLineEdit* EPeriod;
    TUpDown* UDPeriod;

    void LoadFromFunction() override;
    void ApplyToFunction() override;
    // Embeds the pen editor of a line on its tab the first time the tab is shown.
    void PageControl1Change();
};

void DuvADXFuncEditorInitialization();
void DuvADXFuncEditorFinalization();
