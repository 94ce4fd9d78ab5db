#pragma once
// 3D arrows: every point is a line from (X, Y, Z) to (EndX, EndY, EndZ), coloured by the palette,
// with a head at either end.
//
// What always holds: the three end lists hold one value per point like X, Y and Z; they join a
// new point through their pending values, so every way the base adds or removes points keeps
// them in step.
#include <memory>

#include "chart/series-ext/DuvSurfaPalette.h"

class TDuvPen;
class TDuvHiddenPen;

class TVector3DSeries : public TCustom3DPaletteSeries {
    QB_CLASS(TVector3DSeries, TCustom3DPaletteSeries)
public:
    explicit TVector3DSeries(TComponent* owner = nullptr);
    ~TVector3DSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TVector3DSeries>& p);

    TChartValueList* EndXValues() const { return endX_; }
    void SetEndXValues(const TChartValueList* value) { AssignValueList(endX_, value); }
    TChartValueList* EndYValues() const { return endY_; }
    void SetEndYValues(const TChartValueList* value) { AssignValueList(endY_, value); }
    TChartValueList* EndZValues() const { return endZ_; }
    void SetEndZValues(const TChartValueList* value) { AssignValueList(endZ_, value); }
    int ArrowWidth() const { return arrowWidth_; }
    void SetArrowWidth(int value) { ChangeInteger(arrowWidth_, value); }
    int ArrowHeight() const { return arrowHeight_; }
    void SetArrowHeight(int value) { ChangeInteger(arrowHeight_, value); }
    TDuvHiddenPen* StartArrow() const { return startArrow_.get(); }
    void SetStartArrow(const TDuvHiddenPen* value);
    TDuvPen* EndArrow() const { return endArrow_.get(); }
    void SetEndArrow(const TDuvPen* value);

    // The two wing ends of a head at `at` pointing at angle (radians, y measured upwards).
    static void HeadWings(const TPoint& at, double angle, int width, int height, TPoint& first, TPoint& second);

    int AddVector(double x, double y, double z, double endX, double endY, double endZ, const std::string& label = {},
                  TColor color = clDefault);

    std::string GetEditorClassName() const override { return "TVectorSeriesEditor"; }
    void AssignFormat(const TCustomChartSeries* source) override;
    void DrawAllPoints() override;
    void DrawPoint(int index) override;
    double MaxXValue() override;
    double MaxYValue() override;
    double MaxZValue() override;
    double MinXValue() override;
    double MinYValue() override;
    double MinZValue() override;
    bool AcceptsSourceSeries(const TChartSeries* source) const override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void AddRandomSamples(int count) { AddRandomSamples(count, false); }
    int DefaultSampleCount() const override { return 250; }

private:
    void DrawHead(TCanvas3D& canvas, TDuvPen& pen, TColor pointColor, const TPoint& at, int z, double angle);

    TChartValueList* endX_;
    TChartValueList* endY_;
    TChartValueList* endZ_;
    int arrowWidth_ = 4, arrowHeight_ = 4;
    std::unique_ptr<TDuvHiddenPen> startArrow_;
    std::unique_ptr<TDuvPen> endArrow_;
};

void DuvSurfaVectorInitialization();
