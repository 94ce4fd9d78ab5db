#pragma once
// Gauges with a scale: the pointers that draw ticks, hands and coloured ranges, the min/max gauge
// base whose labels and scale settings live on one of the chart's axes, and the linear gauge, a
// horizontal or vertical bar with a scale, a green and a red range, a hand and an indicator of
// the largest value seen.
//
// What always holds: Range is Maximum - Minimum of the last drawing; every pixel offset taken
// from it is 0 while it is 0, and the scale draws ticks and labels only for a positive Range
// and increment with at most one step per pixel of the bar, so a drawing always ends.
#include <memory>

#include "chart/series-ext/DuvNumericGauge.h"
#include "chart/series/RuRazaziPointer.h"
#include "platform/core/Collection.h"

class TChartAxis;

QB_ENUM(TGaugePointerStyles, gpHand, gpCenter, gpTick, gpMinorTick, gpColorLine)

// A tick's four corners and the point a non-tick pointer is drawn at.
struct TGaugeTickCorners {
    TPoint A, B, C, D, E;
};

// A pointer with a role in a gauge.
class TGaugeSeriesPointer : public TSeriesPointer {
    QB_CLASS(TGaugeSeriesPointer, TSeriesPointer)
public:
    explicit TGaugeSeriesPointer(TChartSeries* series = nullptr) : TSeriesPointer(series) {}
    static void DeclareProperties(TPropertyDeclarer<TGaugeSeriesPointer>& p);

    TGaugePointerStyles GaugeStyle() const { return gaugeStyle_; }
    void SetGaugeStyle(TGaugePointerStyles value) { Change(gaugeStyle_, value); }
    // A tick fills D, C, A, B; a minor tick is a circle at E; other roles draw their Style at E.
    void DrawGaugePointer(const TGaugeTickCorners& corners);
    // The style at (x, y) with the pointer's sizes, flat also in a 3D chart (gauges lie in the
    // plane of the screen); the canvas is prepared by the caller.
    void DrawFlatAt(int x, int y, TSeriesPointerStyle style);
    // With half sizes of the drawing's own.
    void DrawFlatAt(int x, int y, int h, int v, TSeriesPointerStyle style);

private:
    TGaugePointerStyles gaugeStyle_ = gpHand;
};

// A coloured band between two values of the scale.
class TGaugePointerRange : public TGaugeSeriesPointer {
    QB_CLASS(TGaugePointerRange, TGaugeSeriesPointer)
public:
    explicit TGaugePointerRange(TChartSeries* series = nullptr) : TGaugeSeriesPointer(series) {}
    static void DeclareProperties(TPropertyDeclarer<TGaugePointerRange>& p);

    double EndValue() const { return endValue_; }
    void SetEndValue(double value) { Change(endValue_, value); }
    int Position() const { return position_; }
    void SetPosition(int value) { Change(position_, value); }
    bool Spiralled() const { return spiralled_; }
    void SetSpiralled(bool value) { Change(spiralled_, value); }
    double StartValue() const { return startValue_; }
    void SetStartValue(double value) { Change(startValue_, value); }
    // The band of a round gauge inside rect from startAngle to endAngle (degrees).
    void DrawBand(TCanvas3D& canvas, const TRect& rect, double endAngle, double startAngle)
    {
        DrawBand(canvas, rect, endAngle, startAngle, VertSize());
    }
    // depth: the band's width (VertSize) for this drawing.
    void DrawBand(TCanvas3D& canvas, const TRect& rect, double endAngle, double startAngle, int depth);

private:
    double endValue_ = 0;
    int position_ = 50;
    bool spiralled_ = true;
    double startValue_ = 0;
};

class TGaugeRange : public TCollectionItem {
    QB_CLASS(TGaugeRange, TCollectionItem)
public:
    explicit TGaugeRange(TCollection* collection = nullptr);
    ~TGaugeRange() override;
    static void DeclareProperties(TPropertyDeclarer<TGaugeRange>& p);

    TGaugePointerRange* Format() const { return format_.get(); }
    void SetFormat(const TGaugePointerRange* value) { format_->Assign(value); }
    void Assign(const TPersistent* source) override;

private:
    std::unique_ptr<TGaugePointerRange> format_;
};

class TGaugeRanges : public TCollection {
    QB_CLASS(TGaugeRanges, TCollection)
public:
    explicit TGaugeRanges(TChartSeries* series = nullptr);
    TChartSeries* Series() const { return series_; }
    TGaugeRange* Range(int index) const { return static_cast<TGaugeRange*>(Items(index)); }
    // A range from start to end in colour; a later range starts as a copy of the first one.
    TGaugeRange* AddRange(TColor color, double start, double end);
    void AttachToChart(TCustomAxisPanel* chart);

private:
    TChartSeries* series_;
};

class TCustomGaugeMinMax : public TCustomGauge {
    QB_CLASS(TCustomGaugeMinMax, TCustomGauge)
public:
    explicit TCustomGaugeMinMax(TComponent* owner = nullptr);
    ~TCustomGaugeMinMax() override;
    static void DeclareProperties(TPropertyDeclarer<TCustomGaugeMinMax>& p);

    bool AllowDrag() const { return allowDrag_; }
    void SetAllowDrag(bool value) { allowDrag_ = value; }
    TGaugeRanges& AxisLineRanges() const { return *axisLineRanges_; }
    TGaugeSeriesPointer* Hand() const { return hand_.get(); }
    void SetHand(const TGaugeSeriesPointer* value) { hand_->Assign(value); }
    bool Horizontal() const { return horizontal_; }
    virtual void SetHorizontal(bool value) { ChangeBoolean(horizontal_, value); }
    double Maximum() const { return maximum_; }
    void SetMaximum(double value) { ChangeDouble(maximum_, value); }
    double Minimum() const { return minimum_; }
    int MinorTickDistance() const { return minorTickDistance_; }
    void SetMinorTickDistance(int value) { ChangeInteger(minorTickDistance_, value); }
    TGaugeSeriesPointer* MinorTicks() const { return minorTicks_.get(); }
    void SetMinorTicks(const TGaugeSeriesPointer* value) { minorTicks_->Assign(value); }
    TGaugeRanges* Ranges() const { return ranges_.get(); }
    void SetRanges(const TGaugeRanges* value) { ranges_->Assign(value); }
    TGaugeSeriesPointer* Ticks() const { return ticks_.get(); }
    void SetTicks(const TGaugeSeriesPointer* value) { ticks_->Assign(value); }
    // Ranges 0 and 1, made (with the ranges before them) on first read.
    TGaugePointerRange* GreenLine();
    TGaugePointerRange* RedLine();
    void SetGreenLine(const TGaugePointerRange* value) { GreenLine()->Assign(value); }
    void SetRedLine(const TGaugePointerRange* value) { RedLine()->Assign(value); }

    bool AxisInitialized = false;
    // Maximum - Minimum, from CalcInnerBounds.
    double Range = 0;

    // ---------------------------------------------------- the added slots
    virtual void DrawScale() = 0;
    virtual void DrawMinorTick(const TPoint& p, const TPoint& e);
    virtual void DrawTick(const TGaugeTickCorners& corners);
    virtual void DrawRange(TGaugePointerRange& range) { (void)range; }
    virtual void DrawHand() {}
    // Sets the axis up once the gauge is on a chart (not while reading or loading).
    virtual void SetupAxis();
    virtual void SetMinimum(double value) { ChangeDouble(minimum_, value); }
    // The axis whose settings and labels the scale takes.
    virtual TChartAxis* GetAxis() const = 0;

    void SetColors(const TGaugeColors& colors) override;
    void CalcInnerBounds() override;
    void DrawAllPoints() override;
    bool DrawsPointByPoint() const override { return false; }
    void SetParentChart(TCustomAxisPanel* value) override;
    void SetGalleryLook() override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void Assign(const TPersistent* source) override;
    void BeforeDestruction() override;

protected:
    // The look SetColors gives a range from roles i, j and k.
    void ColorRange(TGaugePointerRange& range, int i, int j, int k);
    // The axis set-up may run now.
    bool CanSetupAxis() const;
    // No series drawn against the axes shows the gauge's axis: the gauge may dress it. On a chart
    // of axis series the axis is the user's and keeps its look.
    bool AxisIsOwn() const;
    // Whether the scale draws its ticks (and labels) on the axis.
    bool ScaleShowsTicks(const TChartAxis& axis) const;
    // The gauge or its chart is being read from a stream.
    bool IsLoading() const;

private:
    bool allowDrag_ = true;
    std::unique_ptr<TGaugeRanges> axisLineRanges_;
    std::unique_ptr<TGaugeSeriesPointer> hand_;
    bool horizontal_ = true;
    double maximum_ = 100;
    double minimum_ = 0;
    int minorTickDistance_ = 0;
    std::unique_ptr<TGaugeSeriesPointer> minorTicks_;
    std::unique_ptr<TGaugeRanges> ranges_;
    std::unique_ptr<TGaugeSeriesPointer> ticks_;
};

// The values and pixels of a linear scale's ticks: count steps of Increment from the first
// value, at Pixel(d) along the bar. Empty (Count 0) when the scale would not end or would put
// more than one step on a pixel.
struct TLinearScaleSteps {
    double First = 0;
    double Increment = 0;  // signed: the value of step d is First + d x Increment
    double PixelStep = 0;
    int Count = 0;
    int Pixel(int d) const;
    double Value(int d) const { return First + d * Increment; }
};
// Ticks of a bar of length pixels from minimum to maximum (fromMaximum: counted down).
TLinearScaleSteps LinearTickSteps(double minimum, double maximum, double increment, int length, bool fromMaximum);

class TLinearGauge : public TCustomGaugeMinMax {
    QB_CLASS(TLinearGauge, TCustomGaugeMinMax)
public:
    explicit TLinearGauge(TComponent* owner = nullptr);
    ~TLinearGauge() override;
    static void DeclareProperties(TPropertyDeclarer<TLinearGauge>& p);

    TGaugeSeriesPointer* MaxValueIndicator() const { return maxValueIndicator_.get(); }
    void SetMaxValueIndicator(const TGaugeSeriesPointer* value) { maxValueIndicator_->Assign(value); }
    bool UseValueColorPalette() const { return useValueColorPalette_; }
    void SetUseValueColorPalette(bool value) { ChangeBoolean(useValueColorPalette_, value); }
    TDuvShape* ValueArea() const { return valueArea_.get(); }
    void SetValueArea(const TDuvShape* value) { valueArea_->Assign(value); }
    double MaxValueReached = 100;
    TRect BarRect;

    // The bar from InnerRect.
    void CalcBarRect();
    // Bar length in pixels along the scale.
    int BarLength() const;
    // Pixels from the scale's start to value; 0 while Range is 0.
    int ValueToPixels(double value) const;

    void SetHorizontal(bool value) override;
    void SetValue(double value) override;
    void DrawScale() override;
    void DrawRange(TGaugePointerRange& range) override;
    void DrawHand() override;
    TChartAxis* GetAxis() const override;
    void CalcInnerBounds() override;
    // A vertical bar's face runs its gradient from right to left.
    TGradientDirection FaceGradientDirection(TGradientDirection own) const override;
    void DrawAllPoints() override;
    void SetParentChart(TCustomAxisPanel* value) override;
    std::string GetEditorClassName() const override { return "TLinearGaugeEditor"; }
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void ApplySubGalleryStyle(int index) override { SetHorizontal(index == 0); }
    void SetGalleryLook() override;
    void SetGalleryView3D(bool value) override;
    void Assign(const TPersistent* source) override;

    // The scale's increment: the axis', else its automatic one for the bar, else a tenth of
    // Range. Fixes the axis range to the gauge's.
    double ScaleIncrement(TChartAxis& axis);

private:
    void DrawTicksAndLabels(TChartAxis& axis, double increment, int axisPenWidth);
    void DrawMinorTicks(TChartAxis& axis, double increment, int axisPenWidth);

    std::unique_ptr<TGaugeSeriesPointer> maxValueIndicator_;
    bool useValueColorPalette_ = false;
    std::unique_ptr<TDuvShape> valueArea_;
};

void DuvLinearGaugeInitialization();
void DuvLinearGaugeFinalization();
