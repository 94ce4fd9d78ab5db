#pragma once
// The tool that fills between a series' line and a horizontal base, optionally only between two
// positions, and outlines the line part and the base separately; and that region in data units.
//
// What always holds: the outline starts and ends at the bounds (never at a point beyond them),
// a stairs line keeps its steps up to each bound, and crossed bounds give no region.
#include <memory>
#include <vector>

#include "chart/engine/RuRazaziLists.h"

class TDuvGradient;
class TDuvHiddenPen;

// A corner in the series' positions and values.
struct TRegionPoint {
    double X = 0;
    double Y = 0;
};

// The series part of the outline, then the four closing points (right side down to the base,
// along the base, left side up).
struct TRegionOutline {
    std::vector<TRegionPoint> Points;
    int SeriesPoints = 0;
};

// The region of count points (positions x, values y) down to base; autoBounds takes the whole
// position range, else lower..upper within it. False, with nothing in outline, when the region
// is empty.
bool BuildRegionOutline(const double* x, const double* y, int count, bool stairs, bool autoBounds, double lower,
                        double upper, double base, TRegionOutline& outline);

class TSeriesRegionTool : public TDuvCustomToolSeries {
    QB_CLASS(TSeriesRegionTool, TDuvCustomToolSeries)
public:
    explicit TSeriesRegionTool(TComponent* owner = nullptr);
    ~TSeriesRegionTool() override;
    static void DeclareProperties(TPropertyDeclarer<TSeriesRegionTool>& p);

    bool AutoBounds() const { return autoBounds_; }
    void SetAutoBounds(bool value) { ChangeBoolean(autoBounds_, value); }
    double LowerBound() const { return lowerBound_; }
    void SetLowerBound(double value) { ChangeDouble(lowerBound_, value); }
    double UpperBound() const { return upperBound_; }
    void SetUpperBound(double value) { ChangeDouble(upperBound_, value); }
    bool UseOrigin() const { return useOrigin_; }
    void SetUseOrigin(bool value) { ChangeBoolean(useOrigin_, value); }
    double Origin() const { return origin_; }
    void SetOrigin(double value) { ChangeDouble(origin_, value); }
    bool DrawBehindSeries() const { return drawBehindSeries_; }
    void SetDrawBehindSeries(bool value) { ChangeBoolean(drawBehindSeries_, value); }
    int Transparency() const { return transparency_; }
    void SetTransparency(int value) { ChangeInteger(transparency_, value); }
    // The brush's back colour.
    TColor Color() const;
    void SetColor(TColor value);
    TDuvGradient* Gradient() const;
    void SetGradient(const TDuvGradient* value);
    TDuvHiddenPen* OriginPen() const { return originPen_.get(); }
    void SetOriginPen(const TDuvHiddenPen* value);
    TDuvBrush* GetBrush() const { return &Brush(); }
    TDuvPen* GetPen() const { return &Pen(); }

    void SetSeries(TCustomChartSeries* value) override;
    virtual void DrawRegion();

    void HandleSeriesEvent(TSeriesEventCode code, TCustomChartSeries* series) override;
    std::string GetDescription() const override { return "Region"; }
    std::string GetSummary() const override { return "Fills the region between a fixed value and Series points."; }
    std::string GetEditorClassName() const override { return "TSeriesRegionEditor"; }
    void Assign(const TPersistent* source) override;

private:
    bool autoBounds_ = true;
    double lowerBound_ = 0;
    double upperBound_ = 0;
    bool useOrigin_ = true;
    double origin_ = 0;
    bool drawBehindSeries_ = true;
    int transparency_ = 0;
    std::unique_ptr<TDuvHiddenPen> originPen_;
    TRegionOutline outline_;
    TPointArray screen_;
};

void DuvSeriesRegionInitialization();
void DuvSeriesRegionFinalization();
