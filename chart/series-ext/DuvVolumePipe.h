#pragma once
// A pipe that narrows from left to right across the chart rectangle; each point takes a section
// whose area is its share of the total. In 3D the sections are lying truncated cones whose depth
// shrinks along the pipe too. The series uses no axes.
//
// What always holds: the outline and the sections are one prepared block, made by
// ComputeVolumePipe at the start of each drawing; the drawing, the marks and the hit test read
// that block, and it holds one section per point (an empty one for a null point).
#include <algorithm>
#include <memory>
#include <vector>

#include "chart/graphics/DuvPen.h"
#include "chart/series/RuRazaziSeries.h"

struct TVolumePipe {
    TPointArray Outline;                // top-left, top-right, bottom-right, bottom-left
    std::vector<TPointArray> Sections;  // per point: (X, bottom), (X, top), (Xp, top), (Xp, bottom)
};

// The pipe in rect for the values; nulls marks the points that take no section. A total of 0
// gives empty sections.
TVolumePipe ComputeVolumePipe(const TRect& rect, int conePercent, const std::vector<double>& values,
                              const std::vector<bool>& nulls);

class TVolumePipeSeries : public TChartSeries {
    QB_CLASS(TVolumePipeSeries, TChartSeries)
public:
    explicit TVolumePipeSeries(TComponent* owner = nullptr);
    ~TVolumePipeSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TVolumePipeSeries>& p);

    int ConePercent() const { return conePercent_; }
    // Above 100 the right end is a point already: taken as 100 as it is set or read, so that a
    // drawing never writes it.
    void SetConePercent(int value) { ChangeInteger(conePercent_, std::min(value, 100)); }
    TDuvPen* LinesPen() const { return linesPen_.get(); }
    void SetLinesPen(const TDuvPen* value) { linesPen_->Assign(value); }
    TDuvGradient* Gradient() const { return Brush().GetGradient(); }
    void SetGradient(const TDuvGradient* value) { Brush().GetGradient()->Assign(value); }
    // The block of the last drawing.
    const TVolumePipe& Pipe() const { return pipe_; }

    std::string GetEditorClassName() const override { return "TVolumePipeSeriesEditor"; }
    bool UsesAxes() const override { return false; }
    bool IsPointInChartRect(int) override { return true; }
    void DrawPoint(int) override {}
    void DrawAllPoints() override;
    bool DrawsPointByPoint() const override { return false; }
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    int PointAtScreen(int x, int y) override;
    int DefaultSampleCount() const override { return 5; }
    void AddRandomSamples(int count, bool valuesOnly) override;

private:
    // The chart rectangle, its top lowered by the lines of the tallest mark.
    TRect PipeRect();

protected:
    void SetUpChart(TCustomAxisPanel& chart) override;

    int conePercent_ = 30;
    std::unique_ptr<TDuvPen> linesPen_;
    TVolumePipe pipe_;
};

void DuvVolumePipeInitialization();
void DuvVolumePipeFinalization();
