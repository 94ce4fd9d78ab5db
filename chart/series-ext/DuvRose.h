#pragma once
// Series on the polar base that show wedges, compass directions or a clock face: the rose,
// whose points are filled wedges from their angle to the next point's angle and which may be
// stacked over the roses before it; the always-flat polar base; the wind rose with compass
// labels; and the analogue clock with its three hands.
//
// What always holds: a wedge is computed in one place (CalcWedge) for drawing and hit testing;
// the clock has exactly one point and keeps the chart's axes hidden only while it is active on
// that chart.
#include <array>
#include <memory>
#include <string>

#include "chart/series-ext/DuvPolar.h"
#include "platform/core/DateTime.h"

class QTimer;

QB_ENUM(TMultiRose, mrNone, mrStacked)
QB_ENUM(TClockSeriesStyle, cssDecimal, cssRoman)

// ---------------------------------------------------------------- rose

class TRoseSeries : public TPolarSeries {
    QB_CLASS(TRoseSeries, TPolarSeries)
public:
    explicit TRoseSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TRoseSeries>& p);

    TMultiRose MultiRose() const { return multiRose_; }
    // Copied to every rose of the chart: stacking is a property of the chart's roses together.
    void SetMultiRose(TMultiRose value);

    // The corners of point index's wedge: inner start, outer start, outer end, inner end;
    // false when the series has fewer than two points.
    bool CalcWedge(int index, std::array<TPoint, 4>& corners);
    const std::array<TPoint, 4>& LastWedge() const { return wedge_; }
    // The radius value of angle index a, value index v: own Y without stacking, else the sum over
    // the stacked roses up to this one (this one's own value only when includeSelf).
    double StackedRadius(int a, int v, bool includeSelf) const;

    std::string GetEditorClassName() const override { return "TRoseSeriesEditor"; }
    void DrawPoint(int index) override;
    double MaxXValue() override;
    double MaxYValue() override;
    int GetPointScreenX(int index) override;
    int GetPointScreenY(int index) override;
    int PointAtScreen(int x, int y) override;

private:
    // Whether other stacks with this series: active, and one class descends from the other.
    bool SameFamily(const TCustomChartSeries* other) const;
    bool IsFirstOfFamily() const;
    int NextAngleIndex(int index) const;
    TPoint RadiusToScreen(double radius, int angleIndex) const;
    // Sum over the active series of the family of what value gives for each.
    double SumOverFamily(double (TRoseSeries::*value)()) ;

    TMultiRose multiRose_ = mrNone;
    std::array<TPoint, 4> wedge_{};
};

// ---------------------------------------------------------------- flat polar base

class TCustom2DPolarSeries : public TCustomPolarSeries {
    QB_CLASS(TCustom2DPolarSeries, TCustomPolarSeries)
public:
    explicit TCustom2DPolarSeries(TComponent* owner = nullptr) : TCustomPolarSeries(owner) {}
    // Always flat, whatever the gallery asks.
    void SetGalleryView3D(bool value) override;
    void SetGalleryLook() override;
};

// ---------------------------------------------------------------- wind rose

// The compass text of an angle in degrees counted counter-clockwise from the top; empty where
// no direction is named.
std::string CompassLabel(double degrees);

class TWindRoseSeries : public TCustom2DPolarSeries {
    QB_CLASS(TWindRoseSeries, TCustom2DPolarSeries)
public:
    explicit TWindRoseSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TWindRoseSeries>& p);

    bool MirrorAngles() const { return mirrorAngles_; }
    void SetMirrorAngles(bool value) { ChangeBoolean(mirrorAngles_, value); }
    bool MirrorLabels() const { return mirrorLabels_; }
    void SetMirrorLabels(bool value) { ChangeBoolean(mirrorLabels_, value); }

    std::string GetEditorClassName() const override { return "TWindRoseEditor"; }
    void Assign(const TPersistent* source) override;
    double GetXValue(int index) const override;
    std::string AngleLabelText(int index, double angle) override;
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void ApplySubGalleryStyle(int index) override;
    void SetGalleryLook() override;

protected:
    void CalcPixels(int first, int last, TPoint* out) override;

private:
    bool mirrorAngles_ = false, mirrorLabels_ = false;
};

void DuvRoseInitialization();
void DuvRoseFinalization();
