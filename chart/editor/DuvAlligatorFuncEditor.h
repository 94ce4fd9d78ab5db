#pragma once
// The option page of the alligator: the pens of its jaw, teeth and lips, each on its own tab.
#include "chart/editor/DuvBaseFuncEdit.h"

class QTabWidget;

class TAlligatorFuncEditor : public TBaseFunctionEditor {
public:
    explicit TAlligatorFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QTabWidget* PageControl1;
    QWidget* TabJaw;
    QWidget* TabTeeth;
    QWidget* TabLips;

    // Hides the jaw when the output draws no line, and shows the pen of the active tab.
    void LoadFromFunction() override;
    // Embeds the pen editor of a line on its tab the first time the tab is shown.
    void PageControl1Change();

private:
    // Made for the function shown, again for each other one.
    TFirstVisitTabs pens_{this};
};

void DuvAlligatorFuncEditorInitialization();
void DuvAlligatorFuncEditorFinalization();
