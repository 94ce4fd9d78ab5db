#pragma once
// The tool that draws a second, freely placed legend listing the values of one series, over
// everything else the chart draws.
//
// What always holds: the legend belongs to the tool and to the tool's chart; it is made only
// when read (never by drawing without a series) and follows the tool to another chart.
#include <memory>

#include "chart/engine/RuRazaziLists.h"

class TChartLegend;

class TExtraLegendTool : public TDuvCustomToolSeries {
    QB_CLASS(TExtraLegendTool, TDuvCustomToolSeries)
public:
    explicit TExtraLegendTool(TComponent* owner = nullptr);
    ~TExtraLegendTool() override;
    static void DeclareProperties(TPropertyDeclarer<TExtraLegendTool>& p);

    // Made on first read: custom placed, listing values.
    TChartLegend* Legend();
    TChartLegend* PeekLegend() const { return legend_.get(); }
    // Copies the given legend's settings.
    void SetLegend(const TChartLegend* value);

    void SetSeries(TCustomChartSeries* value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void HandleChartEvent(TChartEventCode code) override;
    void Notification(TComponent* component, TOperation operation) override;
    std::string GetDescription() const override { return "Extra Legend"; }
    std::string GetSummary() const override { return "Displays a custom legend at any location inside Chart."; }
    std::string GetEditorClassName() const override { return "TExtraLegendEditor"; }

private:
    std::unique_ptr<TChartLegend> legend_;
};

void DuvExtraLegendToolInitialization();
void DuvExtraLegendToolFinalization();
