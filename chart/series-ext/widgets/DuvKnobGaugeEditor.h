#pragma once
// The knob's editor: the circular gauge editor's pages without "Circled", with the knob's own
// options and its highlight gradient.
#include "chart/series-ext/DuvKnobGauge.h"
#include "chart/series-ext/widgets/DuvCircularGaugeEditor.h"

class TKnobGaugeEditor : public TCircularGaugeEditor {
public:
    explicit TKnobGaugeEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    TKnobGauge* Knob() const { return dynamic_cast<TKnobGauge*>(Series()); }


protected:
    static std::vector<TSubEditorTab> Tabs();
    void FormShow() override;
};

void DuvKnobGaugeEditorInitialization();
void DuvKnobGaugeEditorFinalization();
