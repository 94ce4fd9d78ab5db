#pragma once
// The needle gauge: a round series that draws a circle or a pie segment, a scale of ticks and
// labels taken from its vertical axis, and one needle (a line or a triangle) pointing at its
// value. On a canvas that keeps its picture the needle lies on the chart's live layer, so a new
// value draws that layer again and not the dial.
#include <memory>

#include "chart/engine/DuvPanel.h"
#include "chart/series/RuRazaziPointer.h"
#include "chart/series/SeriesCircled.h"
#include "platform/core/ComponentRef.h"

QB_ENUM(THandStyle, hsLine, hsTriangle)
QB_ENUM(TGaugeShapeStyle, gsSlice, gsEllipse, gsPolygon)

// The needle's angle of value on a scale of totalAngle degrees turned by rotation; rotation + 90
// when the scale has no range.
double NeedleAngle(double value, double minimum, double maximum, double totalAngle, double rotation);

class TGaugeSeries : public TCircledSeries {
    QB_CLASS(TGaugeSeries, TCircledSeries)
public:
    explicit TGaugeSeries(TComponent* owner = nullptr);
    ~TGaugeSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TGaugeSeries>& p);

    double TotalAngle() const { return totalAngle_; }
    void SetTotalAngle(double value) { ChangeDouble(totalAngle_, value); }
    TSeriesPointer* Center() const { return center_.get(); }
    void SetCenter(const TSeriesPointer* value) { center_->Assign(value); }
    TDuvPen& CirclePen() const { return *circlePen_; }
    void SetCirclePen(const TDuvPen* value) { circlePen_->Assign(value); }
    int HandDistance() const { return handDistance_; }
    void SetHandDistance(int value) { ChangeInteger(handDistance_, value); }
    TSeriesPointer* EndPoint() const { return endPoint_.get(); }
    void SetEndPoint(const TSeriesPointer* value) { endPoint_->Assign(value); }
    bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool value) { ChangeBoolean(fullRepaint_, value); }
    int HandWidth() const { return handWidth_; }
    void SetHandWidth(int value) { ChangeInteger(handWidth_, value); }
    bool LabelsInside() const { return labelsInside_; }
    void SetLabelsInside(bool value) { ChangeBoolean(labelsInside_, value); }
    double Maximum() const { return maximum_; }
    void SetMaximum(double value);
    double Minimum() const { return minimum_; }
    void SetMinimum(double value);
    int MinorTickDistance() const { return minorTickDistance_; }
    void SetMinorTickDistance(int value) { ChangeInteger(minorTickDistance_, value); }
    TGaugeShapeStyle ShapeStyle() const { return shapeStyle_; }
    void SetShapeStyle(TGaugeShapeStyle value);
    THandStyle HandStyle() const { return handStyle_; }
    void SetHandStyle(THandStyle value);
    TNotifyEvent OnChange;

    // The first Y value; a series without points gets one of 0 first.
    double Value();
    void SetValue(double value);
    double AngleOf(double value) const;
    // The needle from the centre (or the cap's rim) to its tip, of the last drawing.
    TPoint NeedleStart() const;
    TPoint NeedleTip();
    // Where the needle at value may change pixels (its pens and end point included).
    TRect NeedlePlace(double value);
    // The needle may move between paints: no full repaint and a canvas that draws between paints.
    bool FastMode() const;
    void DrawNeedle();

    void PointAdded(TChartSeries* sender, int index) override;
    double MaxYValue() override { return maximum_; }
    double MinYValue() override { return minimum_; }
    int PointAtScreen(int x, int y) override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    int DefaultSampleCount() const override { return 1; }
    void SetGalleryView3D(bool value) override;
    void SetGalleryLook() override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void SetActive(bool value) override;
    void PrepareToDraw() override;
    void FireBeforeDrawValues() override;
    void DrawAllPoints() override;
    bool DrawsPointByPoint() const override { return false; }
    std::string GetEditorClassName() const override { return "TGaugeSeriesEditor"; }

private:
    // Walls, 3D and frame off, tick lengths for a dial.
    void PrepareChart();
    TChartAxis* Axis() const;
    void DrawBackground();
    void DrawTicksAndLabels(TChartAxis& axis, double increment);
    void DrawMinorTicks(TChartAxis& axis, double increment);
    int ArcPixels() const;
    // A dial of part of a circle grown and moved so that the part drawn fills the plot area.
    void FitDialToChartRect();
    TPoint NeedleStartAt(double value) const;
    TPoint NeedleTipAt(double value);
    // Drawn at value, the needle goes on the live layer: nothing of the paint lies over it there.
    bool NeedleOnLayerAt(double value);
    void PaintNeedleLayer();

    double totalAngle_ = 90;
    std::unique_ptr<TSeriesPointer> center_;
    std::unique_ptr<TDuvPen> circlePen_;
    int handDistance_ = 3;
    std::unique_ptr<TSeriesPointer> endPoint_;
    bool fullRepaint_ = false;
    int handWidth_ = 0;
    bool labelsInside_ = true;
    double maximum_ = 100;
    double minimum_ = 0;
    int minorTickDistance_ = 0;
    TGaugeShapeStyle shapeStyle_ = gsSlice;
    THandStyle handStyle_ = hsLine;
    TComponentRef<TCustomAxisPanel> prepared_{this};
    // A gallery cell shows the dial, not the room of the whole circle around it.
    bool fitDial_ = false;
    // Where the last drawing put the needle: on the live layer, or in the picture with the dial.
    bool needleOnLayer_ = false;
    TOwnedPainter<TGaugeSeries> needlePainter_{*this, &TGaugeSeries::PaintNeedleLayer};
};

void DuvGaugesInitialization();
void DuvGaugesFinalization();
