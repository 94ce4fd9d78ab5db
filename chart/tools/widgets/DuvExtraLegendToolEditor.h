#pragma once
// The extra legend tool's editor: the series the legend lists, above the chart editor's legend
// page on the tool's own legend.
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class TExtraLegendTool;
class TFormDuvLegend;

class TExtraLegendEditor : public TSeriesToolEditor {
public:
    explicit TExtraLegendEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TExtraLegendTool* ExtraLegend() const;
    TFormDuvLegend* LegendEditor() const { return legendEditor_; }

    QWidget* PanelLegend = nullptr;

protected:
    void LoadControls() override;
    void FormShow() override;

private:
    TFormDuvLegend* legendEditor_ = nullptr;
};

void DuvExtraLegendToolEditorInitialization();
void DuvExtraLegendToolEditorFinalization();
