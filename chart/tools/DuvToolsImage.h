#pragma once
// A picture behind the series, stretched over the range a series' values cover (or the axes'
// range, or the chart rectangle), so that it follows zooming and scrolling of the axes.
#include <memory>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziLists.h"

class TDuvPicture;

class TChartImageTool : public TDuvCustomToolSeries {
    QB_CLASS(TChartImageTool, TDuvCustomToolSeries)
public:
    explicit TChartImageTool(TComponent* owner = nullptr);
    ~TChartImageTool() override;
    static void DeclareProperties(TPropertyDeclarer<TChartImageTool>& p);

    // Owned; its changes repaint the chart; assigning copies.
    TDuvPicture* Picture() const { return picture_.get(); }
    void SetPicture(const TDuvPicture* value);
    TDuvPen* GetPen() const { return &Pen(); }
    // Repaints.
    void SetSeries(TCustomChartSeries* value) override;

    // The series' axes, else the bottom (top) and left (right) axis by where the active series are.
    TChartAxis* HorizAxis() const;
    TChartAxis* VertAxis() const;
    // Where the picture goes, in pixels before projection.
    TRect ImageRect() const;
    void DrawImage();

    void HandleChartEvent(TChartEventCode code) override;
    std::string GetEditorClassName() const override { return "TChartImageToolEditor"; }
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    // The picture, then the series tool's fields.
    void Assign(const TPersistent* source) override;

private:
    std::unique_ptr<TDuvPicture> picture_;
};
