#pragma once
// The tool that swaps the X and Z coordinates of every point of a 3D grid series on request.
#include "chart/engine/RuRazaziLists.h"

class TCustom3DGridSeries;

class TGridTransposeTool : public TDuvCustomTool {
    QB_CLASS(TGridTransposeTool, TDuvCustomTool)
public:
    explicit TGridTransposeTool(TComponent* owner = nullptr) : TDuvCustomTool(owner) {}
    ~TGridTransposeTool() override;
    static void DeclareProperties(TPropertyDeclarer<TGridTransposeTool>& p);

    // Cleared when the series is freed.
    TCustom3DGridSeries* Series() const { return series_; }
    void SetSeries(TCustom3DGridSeries* value) { series_ = value; }

    // Swaps X and Z of the series' points, keeping its palette; nothing while inactive or
    // without a series.
    void Transpose();

    std::string GetDescription() const override { return "3D Grid Transpose"; }
    std::string GetSummary() const override { return "Swaps 3D Series XYZ cell data (X by Z)"; }
    std::string GetEditorClassName() const override { return "TGridTransposeToolEdit"; }

private:
    TComponentRef<TCustom3DGridSeries> series_{this};
};

void DuvTransposeToolInitialization();
void DuvTransposeToolFinalization();
