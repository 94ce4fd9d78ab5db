#pragma once
// The points stacked as horizontal slices of one pyramid: each slice is as high as its value,
// the first point at the bottom, and the pyramid narrows linearly from its full base width at 0
// to a point at the total. In 3D each slice is a truncated pyramid, in 2D a trapezoid. Several
// pyramid series stand side by side, one per series index on the horizontal axis.
//
// What always holds: Slice is the one place that shapes a slice; drawing, hit test and marks
// take their geometry from it. Values summing to 0 (or to no number) shape no slice.
#include <vector>

#include "chart/graphics/DuvTypes.h"
#include "chart/series/RuRazaziSeries.h"

struct TPyramidSlice {
    bool Valid = false;
    TFloatRect Rect;  // left/right at the bottom face, top and bottom at the slice's values
    float ZFront = 0, ZBack = 0;  // the bottom face's depths
    double TopHalfWidth = 0, TopHalfDepth = 0;
    // The faces drawn in 3D: the bottom one of the lowest slice (and of any slice when the series
    // is transparent), and the faces that border a gap left by a null point.
    bool BottomFace = false, TopFace = false;
};

class TPyramidSeries : public TChartSeries {
    QB_CLASS(TPyramidSeries, TChartSeries)
public:
    explicit TPyramidSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TPyramidSeries>& p);

    int SizePercent() const { return sizePercent_; }
    void SetSizePercent(int value) { ChangeInteger(sizePercent_, value); }

    // The slice of point index on the series' axes; not Valid for a null point or a total of 0.
    TPyramidSlice Slice(int index);

    std::string GetEditorClassName() const override { return "TPyramidSeriesEditor"; }
    void GetHorizMargins(int& left, int& right) override;
    double MinXValue() override { return GetSeriesIndex() - 0.5; }
    double MaxXValue() override { return GetSeriesIndex() + 0.5; }
    double MinYValue() override { return 0; }
    double MaxYValue() override;
    bool ReversesLegendOrder() const override;
    bool DrawForwardInDepth() const override;
    bool DrawForwardOnAxis() const override;
    void CalcZOrder() override;
    bool DrawsPointByPoint() const override { return false; }
    bool IsPointInChartRect(int) override { return true; }
    int GetPointScreenX(int index) override;
    void PaintLegendSymbol(int index, const TRect& rect) override;
    int PointAtScreen(int x, int y) override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    void DrawPoint(int index) override;
    void DrawAllPoints() override;

private:
    bool VerticalInverted() const;
    // The sums of the values below each point, and the total last: made again when the values change.
    const std::vector<double>& Cumulated();
    int sizePercent_ = 50;
    std::vector<double> cumulated_;
    unsigned cumulatedMark_ = 0;
    bool cumulatedMade_ = false;
};

void DuvPyramidInitialization();
void DuvPyramidFinalization();
