#pragma once
// A scroll bar along the chart legend that scrolls its items, or the chart's pages when the
// chart is paged. The unit registers its tool class on its own.
//
// What always holds: while the bar is in a chart it has one entry among that chart legend's
// extra-size hooks, and none in another chart's; leaving the chart or going removes only that entry.
// The bar keeps no legend of its own: it asks its chart for it at each use.
#include "chart/tools/DuvToolsScrollBar.h"
#include "platform/core/ComponentRef.h"

class TCustomChart;
class TCustomChartLegend;

class TLegendScrollBar : public TDuvScrollBar {
    QB_CLASS(TLegendScrollBar, TDuvScrollBar)
public:
    explicit TLegendScrollBar(TComponent* owner = nullptr);
    ~TLegendScrollBar() override;

    // The chart shows its values page by page.
    bool Paged() const;
    // Its chart's legend; none outside a chart (or while the chart is going).
    TCustomChartLegend* Legend() const;

    int GetMax() override;
    int GetPageSize() override;
    int GetPosition() override;
    int GetScrollStep() override;
    void SetPosition(int value) override;
    bool CalcBounds(TRect& r) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    // None: the chart is going, and its legend with it.
    void ForgetAxis(const TChartAxis* axis) override;
    std::string GetEditorClassName() const override { return "TScrollBarEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;

private:
    TCustomChart* Chart() const;
    void Unhook();
    void AddLegendSpace(int& size);

    TComponentRef<TCustomChart> hooked_{this};  // the chart whose legend holds this bar's hook
};

void DuvLegendScrollBarInitialization();
void DuvLegendScrollBarFinalization();
