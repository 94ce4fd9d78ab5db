#pragma once
// Bands between the grid lines of one axis, filled with two alternating brushes like the rows
// of a ledger; the axis asks for them while it draws its grid, so they lie under the grid lines
// and under the series.
//
// What always holds: only the axis the tool is set to carries its entry among the axis' grid
// hooks, from SetAxis until the tool leaves that axis or goes; other tools' entries stay.
#include <memory>
#include <vector>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvBrush.h"

// A band's brush with a transparency; BackColor clNone takes the colour of the chart's back wall.
class TGridBandBrush : public TDuvBrush {
    QB_CLASS(TGridBandBrush, TDuvBrush)
public:
    explicit TGridBandBrush(TChangeHandler changed = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TGridBandBrush>& p);

    int Transparency() const { return transparency_; }
    void SetTransparency(int value);

private:
    TChangeHandler changed_;
    int transparency_ = 0;
};

// One band from P1 to P2 along the axis (P1 <= P2), in the brush Band (1 or 2).
struct TGridBandSpan {
    int P1 = 0, P2 = 0;
    int Band = 1;
    bool operator==(const TGridBandSpan&) const = default;
};
// The bands over ticks (the axis' tick pixels from its maximum value down) between the axis'
// start and end pixels s < e, alternating from Band 1; centred: the grid sits between the ticks.
std::vector<TGridBandSpan> GridBandSpans(const std::vector<int>& ticks, int s, int e, bool horizontal, bool centred);

class TGridBandTool : public TDuvCustomToolAxis {
    QB_CLASS(TGridBandTool, TDuvCustomToolAxis)
public:
    explicit TGridBandTool(TComponent* owner = nullptr);
    ~TGridBandTool() override;
    static void DeclareProperties(TPropertyDeclarer<TGridBandTool>& p);

    TGridBandBrush* Band1() const { return band1_.get(); }
    void SetBand1(const TGridBandBrush* value);
    TGridBandBrush* Band2() const { return band2_.get(); }
    void SetBand2(const TGridBandBrush* value);

    // The old axis loses its hook at once, the new one paints this tool's bands.
    void SetAxis(TChartAxis* value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void ForgetAxis(const TChartAxis* axis) override;
    // The grid hook: paints the bands of axis on its chart's canvas.
    void DrawBands(TChartAxis* axis);

    std::string GetEditorClassName() const override { return "TGridBandToolEdit"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    void Assign(const TPersistent* source) override;

private:
    void ReleaseHook();
    void HookAxis();
    void DrawBand(TChartAxis& axis, TGridBandBrush& brush, int p1, int p2);

    std::unique_ptr<TGridBandBrush> band1_;
    std::unique_ptr<TGridBandBrush> band2_;
    TChartAxis* hooked_ = nullptr;
};
