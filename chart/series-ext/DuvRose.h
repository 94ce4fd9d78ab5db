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

// Scoped: the modal results of the windows use the name mrNone too.
enum class TMultiRose { mrNone, mrStacked };
inline const TEnumInfo& EnumTypeInfo(TMultiRose)
{
    static const TEnumInfo info = TEnumInfo::FromList("TMultiRose", "mrNone, mrStacked");
    return info;
}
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
    // Sum over the active roses of the family of their own maxima.
    double SumOfMaxima(bool yValues);

    TMultiRose multiRose_ = TMultiRose::mrNone;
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

// ---------------------------------------------------------------- clock

class TClockSeries;

// One hand of a clock: its tip reaches (1 + Size / 100) half radii from the centre; its head is
// Height long and Width wide, its shaft Arrow percent of the head's width.
class TClockHand : public TDuvCustomShapeBrushPen {
    QB_CLASS(TClockHand, TDuvCustomShapeBrushPen)
public:
    explicit TClockHand(TClockSeries* clock = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TClockHand>& p);

    int Arrow() const { return arrow_; }
    void SetArrow(int value) { Change(arrow_, value); }
    int Height() const { return height_; }
    void SetHeight(int value) { Change(height_, value); }
    int Size() const { return size_; }
    void SetSize(int value) { Change(size_, value); }
    int Width() const { return width_; }
    void SetWidth(int value) { Change(width_, value); }
    bool HandVisible() const { return Visible(); }
    void SetHandVisible(bool value);
    // Takes the initial values as the stored defaults.
    void InitSizes(int width, int height, int size);
    int DefaultHeight() const { return defaultHeight_; }
    int DefaultSize() const { return defaultSize_; }
    int DefaultWidth() const { return defaultWidth_; }

    void InvalidateParent() override;

private:
    void Change(int& field, int value);
    TClockSeries* clock_;
    int arrow_ = 50, height_ = 0, size_ = 0, width_ = 0;
    int defaultHeight_ = 0, defaultSize_ = 0, defaultWidth_ = 0;
};

using TClockSeriesGetTimeEvent = TEvent<void(TClockSeries* sender, TDateTime& time)>;

// Where one hand goes in a drawing.
struct TClockHandPlace {
    double Angle = 0;  // degrees, counter-clockwise
    TPoint Tip;
};

// An analogue clock of the current time (repainted every second while active) or of a set time.
class TClockSeries : public TCustom2DPolarSeries {
    QB_CLASS(TClockSeries, TCustom2DPolarSeries)
public:
    explicit TClockSeries(TComponent* owner = nullptr);
    ~TClockSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TClockSeries>& p);

    TClockHand& Hours() const { return *hours_; }
    void SetHours(const TClockHand* value) { hours_->Assign(value); }
    TClockHand& Minutes() const { return *minutes_; }
    void SetMinutes(const TClockHand* value) { minutes_->Assign(value); }
    TClockHand& Seconds() const { return *seconds_; }
    void SetSeconds(const TClockHand* value) { seconds_->Assign(value); }
    TSeriesPointer& Center() const { return *center_; }
    void SetCenter(const TSeriesPointer* value) { center_->Assign(value); }
    TClockSeriesStyle Style() const { return style_; }
    void SetStyle(TClockSeriesStyle value);
    bool CustomTime() const { return customTime_; }
    void SetCustomTime(bool value);
    // The stored time; setting it also sets CustomTime.
    TDateTime Time() const { return time_; }
    void SetTime(TDateTime value);
    // The time to show: the stored one with CustomTime, else the platform clock's; then
    // OnGetTime may change it.
    TDateTime GetTime() const;
    TClockSeriesGetTimeEvent OnGetTime;

    // The three hands' angles (degrees, counter-clockwise from the rotation) for a time.
    static void HandAngles(TDateTime time, double& hours, double& minutes, double& seconds);
    // The tips of hours, minutes and seconds for the current radii.
    std::array<TClockHandPlace, 3> CalcHands(TDateTime time) const;
    // What the timer does each second: repaint while active.
    void Tick();
    bool TimerRunning() const;

    std::string GetEditorClassName() const override { return "TClockEditor"; }
    void SetActive(bool value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void FireBeforeDrawValues() override;
    void DrawAllPoints() override;
    int GetPointCount() const override { return 1; }
    TColor GetLegendItemColor(int) const override { return clNone; }
    void BuildMarkText(int index, TLegendTextStyle style, std::string& text) const override;
    std::string AngleLabelText(int index, double angle) override;
    void SetGalleryLook() override;
    int DefaultSampleCount() const override { return 1; }
    void AddRandomSamples(int, bool) override {}

private:
    void TakeAxes();
    void ReleaseAxes();
    void SwitchTimer();

    std::unique_ptr<TClockHand> hours_, minutes_, seconds_;
    std::unique_ptr<TSeriesPointer> center_;
    std::unique_ptr<QTimer> timer_;
    TClockSeriesStyle style_ = cssRoman;
    bool customTime_ = false;
    mutable TDateTime time_ = 0;
    bool axesTaken_ = false, savedAxisVisible_ = true;
};

// The Roman numeral of 1 .. 12.
std::string ClockRoman(int hour);

void DuvRoseInitialization();
void DuvRoseFinalization();
