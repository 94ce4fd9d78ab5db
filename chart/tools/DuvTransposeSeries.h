#pragma once
// The tool that swaps the rows and columns of a chart's series data on request: n series of m
// points become m series of n points.
#include "chart/engine/RuRazaziLists.h"

class TTransposeSeriesTool : public TDuvCustomTool {
    QB_CLASS(TTransposeSeriesTool, TDuvCustomTool)
public:
    explicit TTransposeSeriesTool(TComponent* owner = nullptr) : TDuvCustomTool(owner) {}
    ~TTransposeSeriesTool() override;

    // The chart's series are replaced by their transposition, with one repaint at the end.
    void Transpose();

    std::string GetDescription() const override { return "Transpose Series"; }
    std::string GetSummary() const override { return "Swaps Series rows and columns."; }
    std::string GetEditorClassName() const override { return "TTransposeSeriesToolEdit"; }
};

void DuvTransposeSeriesInitialization();
void DuvTransposeSeriesFinalization();
