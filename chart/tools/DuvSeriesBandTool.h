#pragma once
// The tool that fills between two series, or between one series and a horizontal line, and the
// band's polygons in data units that its drawing maps to the screen.
//
// What always holds: a conditional band reads the second series only at indices it has; every
// polygon is closed along the second series (or the line) back to where it started.
#include <vector>

#include "chart/engine/RuRazaziLists.h"

class TChartSeries;
class TDuvGradient;

QB_ENUM(TBandCondition, bcAll, bcLower, bcHigher)

// A band corner: position and value of the first series' axes.
struct TBandPoint {
    double X = 0;
    double Y = 0;
};

// All polygons of one band in one array; polygon k is Points[Starts[k]] .. Points[Starts[k + 1] - 1].
struct TBandPolygons {
    std::vector<TBandPoint> Points;
    std::vector<int> Starts;
    int Count() const { return static_cast<int>(Starts.size()) - 1; }
    void Clear()
    {
        Points.clear();
        Starts.assign(1, 0);
    }
};

// What the band reads of one series: its positions and values, the visible index range
// (First -1 when nothing shows) and whether its line is drawn as steps.
struct TBandSide {
    const double* X = nullptr;
    const double* Y = nullptr;
    int Count = 0;
    int First = -1;
    int Last = -1;
    bool Stairs = false;
};

// The band's polygons in data units; without second, closed along the line at boundValue.
void BuildBandPolygons(const TBandSide& first, const TBandSide* second, TBandCondition condition, double boundValue,
                       TBandPolygons& result);

class TSeriesBandTool : public TDuvCustomToolSeries {
    QB_CLASS(TSeriesBandTool, TDuvCustomToolSeries)
public:
    explicit TSeriesBandTool(TComponent* owner = nullptr);
    ~TSeriesBandTool() override;
    static void DeclareProperties(TPropertyDeclarer<TSeriesBandTool>& p);

    TCustomChartSeries* Series2() const { return series2_; }
    virtual void SetSeries2(TCustomChartSeries* value);
    double BoundValue() const { return boundValue_; }
    void SetBoundValue(double value) { ChangeDouble(boundValue_, value); }
    TBandCondition Condition() const { return condition_; }
    void SetCondition(TBandCondition value);
    bool DrawBehindSeries() const { return drawBehindSeries_; }
    void SetDrawBehindSeries(bool value) { ChangeBoolean(drawBehindSeries_, value); }
    int Transparency() const { return transparency_; }
    void SetTransparency(int value) { ChangeInteger(transparency_, value); }
    TDuvGradient* Gradient() const;
    void SetGradient(const TDuvGradient* value);
    TDuvBrush* GetBrush() const { return &Brush(); }
    TDuvPen* GetPen() const { return &Pen(); }

    void SetSeries(TCustomChartSeries* value) override;
    // The polygons the next drawing fills, from the series' current visible ranges.
    const TBandPolygons& Polygons();
    virtual void DrawBand();

    void HandleChartEvent(TChartEventCode code) override;
    void HandleSeriesEvent(TSeriesEventCode code, TCustomChartSeries* series) override;
    std::string GetDescription() const override { return "Series Band"; }
    std::string GetSummary() const override { return "Fills the region between two Series."; }
    std::string GetEditorClassName() const override { return "TSeriesBandToolEdit"; }
    void Assign(const TPersistent* source) override;

private:
    TComponentRef<TCustomChartSeries> series2_{this};
    double boundValue_ = 0;
    TBandCondition condition_ = bcAll;
    bool drawBehindSeries_ = true;
    int transparency_ = 0;
    // This drawing pass: first series drawn, second series drawn, band drawn.
    bool drawn1_ = false, drawn2_ = false, bandDrawn_ = false;
    TBandPolygons polygons_;
    TPointArray screen_;
};

void DuvSeriesBandToolInitialization();
void DuvSeriesBandToolFinalization();
