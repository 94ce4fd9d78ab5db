#pragma once
// Smooth charts: the smooth canvas with a switch that turns its smoothing off, and the tool that
// makes its chart draw through such a canvas and runs picture filters over each finished picture.
//
// What always holds: the chart owns the canvas it draws with; the tool only points at it, and
// whichever of the two goes first unlinks itself from the other.
#include <memory>

#include "chart/engine/RuRazaziLists.h"
#include "chart/output/DuvGDIPlus.h"

class TAntiAliasTool;
class TFilterItems;

class TAntiAliasCanvas : public TGDIPlusCanvas {
public:
    TAntiAliasCanvas() = default;
    // Tells the tool that points at it.
    ~TAntiAliasCanvas() override;

    bool SmoothingOff() const { return smoothingOff_; }
    void SetSmoothingOff(bool value);
    TAntiAliasTool* Tool = nullptr;

    std::string GetDescription() override;
    std::string GetEditorClassName() const override { return "TAntiAliasEditor"; }

private:
    bool smoothingOff_ = false;
};

class TAntiAliasTool : public TDuvCustomTool {
    QB_CLASS(TAntiAliasTool, TDuvCustomTool)
public:
    explicit TAntiAliasTool(TComponent* owner = nullptr);
    ~TAntiAliasTool() override;
    static void DeclareProperties(TPropertyDeclarer<TAntiAliasTool>& p);
    void DefineProperties(TFiler& filer) override;

    // True while the tool's canvas smooths.
    bool AntiAlias() const;
    void SetAntiAlias(bool value);
    TFilterItems& Filters() const { return *filters_; }
    void SetFilters(const TFilterItems* value);
    // The tool's canvas (the chart's once installed); null after the chart freed it.
    TAntiAliasCanvas* Canvas() const { return canvas_; }
    // From the canvas going.
    void CanvasGone(const TAntiAliasCanvas* canvas);

    void SetActive(bool value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void HandleChartEvent(TChartEventCode code) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TAntiAliasEditor"; }
    void Assign(const TPersistent* source) override;

private:
    void Install();

    std::unique_ptr<TFilterItems> filters_;
    // Held by the tool until a chart takes it.
    std::unique_ptr<TAntiAliasCanvas> owned_;
    TAntiAliasCanvas* canvas_ = nullptr;
};

void DuvAntiAliasInitialization();
void DuvAntiAliasFinalization();
