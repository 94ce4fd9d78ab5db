#pragma once
// Dial gauges: the circular gauge (a round or elliptic face in a round frame, a scale along an
// arc, coloured bands, any number of hands, a centre cap) and the clock built on it. A circular
// gauge may embed a linear and a numeric gauge that it keeps at fixed places on its face; those
// are its own: not listed, not written to chart files, and freed with it.
//
// Angles are degrees; a dial point at angle a lies at (cx - cos a x rx, cy - sin a x ry), so the
// values of a scale grow clockwise on the screen.
#include <functional>
#include <memory>

#include "chart/series-ext/DuvLinearGauge.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/DateTime.h"

class QTimer;
class TChartAxis;

// ---------------------------------------------------------------- dial geometry

// The angles of a dial's scale.
struct TDialAngles {
    double Minimum = 0;
    double Range = 0;
    double TotalAngle = 300;
    double StartAngle = 30;
    // Degrees per value unit; 1 while Range is 0, so hands and bands still have angles.
    double Factor() const;
    // The angle of a value measured from Minimum.
    double ScaleAngle(double offset) const { return offset * Factor() + StartAngle - 90; }
    // The band angle of a value.
    double AngleOfValue(double value) const { return (value - Minimum) * Factor() + StartAngle; }
};

// The point at angle on the radii around centre.
TPoint DialPoint(const TPoint& centre, double angle, double xRadius, double yRadius);

// The outline of a hand from the centre to tip: a triangle, an arrow, or a five-point needle
// narrowing 12 pixels before its tip; tail: pixels behind the centre; halfWidth the hand's
// HorizSize, headLength its VertSize (arrows only).
TPointArray GaugeHandPolygon(TSeriesPointerStyle style, const TPoint& centre, const TPoint& tip, int tail,
                             double angle, int halfWidth, int headLength);

// Pixels along an arc of totalAngle degrees on the radii (their mean square).
int DialArcPixels(double xRadius, double yRadius, double totalAngle);

// The steps of a dial scale of range units: values d x increment from 0, ticks at most one per
// pixel of the arc; a full circle leaves out the tick over the first.
TLinearScaleSteps DialTickSteps(double range, double increment, double totalAngle, int arcPixels);

// The read-outs a circular gauge embeds, placed under its centre.
TRect EmbeddedLinearGaugeRect(const TPoint& centre, const TRect& inner, bool horizontal);
TRect EmbeddedNumericGaugeRect(const TPoint& centre, const TRect& inner);

// ---------------------------------------------------------------- hands

class TGaugeHand : public TGaugeSeriesPointer {
    QB_CLASS(TGaugeHand, TGaugeSeriesPointer)
public:
    explicit TGaugeHand(TChartSeries* series = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TGaugeHand>& p);

    int Distance() const { return distance_; }
    void SetDistance(int value) { Change(distance_, value); }
    int Offset() const { return offset_; }
    void SetOffset(int value) { Change(offset_, value); }
    double Value() const { return value_; }
    void SetValue(double value);
    bool IsValueStored() const;

private:
    int distance_ = 30;
    int offset_ = 80;
    double value_ = 0;
};

class TGaugeHandItem : public TCollectionItem {
    QB_CLASS(TGaugeHandItem, TCollectionItem)
public:
    explicit TGaugeHandItem(TCollection* collection = nullptr);
    ~TGaugeHandItem() override;
    static void DeclareProperties(TPropertyDeclarer<TGaugeHandItem>& p);

    TGaugeHand* Format() const { return format_.get(); }
    void SetFormat(const TGaugeHand* value) { format_->Assign(value); }
    double Value() const { return format_->Value(); }
    void SetValue(double value) { format_->SetValue(value); }
    void Assign(const TPersistent* source) override;

private:
    std::unique_ptr<TGaugeHand> format_;
};

class TGaugeHands : public TCollection {
    QB_CLASS(TGaugeHands, TCollection)
public:
    explicit TGaugeHands(TChartSeries* series = nullptr);
    TChartSeries* Series() const { return series_; }
    TGaugeHandItem* Hand(int index) const { return static_cast<TGaugeHandItem*>(Items(index)); }
    // A red, see-through hand of that value.
    TGaugeHandItem* AddHand(double value);
    void AttachToChart(TCustomAxisPanel* chart);

private:
    TChartSeries* series_;
};

// ---------------------------------------------------------------- circular gauge

class TCircularGauge : public TCustomGaugeMinMax {
    QB_CLASS(TCircularGauge, TCustomGaugeMinMax)
public:
    explicit TCircularGauge(TComponent* owner = nullptr);
    ~TCircularGauge() override;
    static void DeclareProperties(TPropertyDeclarer<TCircularGauge>& p);
    void BeforeDestruction() override;

    TGaugeSeriesPointer* Center() const { return center_.get(); }
    void SetCenter(const TGaugeSeriesPointer* value) { center_->Assign(value); }
    TSeriesPointer* EndPoint() const { return endPoint_.get(); }
    void SetEndPoint(const TSeriesPointer* value) { endPoint_->Assign(value); }
    TGaugeHands* Hands() const { return hands_.get(); }
    void SetHands(const TGaugeHands* value) { hands_->Assign(value); }
    // Hand 0's format, added with value 0 when there is no hand.
    TGaugeHand* Hand();
    void SetHand(const TGaugeHand* value);
    int HandOffset() { return Hand()->Offset(); }
    void SetHandOffset(int value) { Hand()->SetOffset(value); }
    bool LabelsInside() const { return labelsInside_; }
    void SetLabelsInside(bool value) { ChangeBoolean(labelsInside_, value); }
    bool RotateLabels() const { return rotateLabels_; }
    void SetRotateLabels(bool value) { ChangeBoolean(rotateLabels_, value); }
    double TotalAngle() const { return totalAngle_; }
    // Held within 0 .. 360.
    void SetTotalAngle(double value);
    bool Circled() const { return circled_; }
    void SetCircled(bool value);
    double RotationAngle() const { return rotationAngle_; }
    void SetRotationAngle(double value) { ChangeDouble(rotationAngle_, value); }
    int DisplayTotalAngle();
    void SetDisplayTotalAngle(int value);
    int DisplayRotationAngle();
    void SetDisplayRotationAngle(int value);
    bool FillToSemiCircle() const { return fillToSemiCircle_; }
    void SetFillToSemiCircle(bool value) { ChangeBoolean(fillToSemiCircle_, value); }
    bool AutoPositionNumericGauge() const { return autoPositionNumeric_; }
    void SetAutoPositionNumericGauge(bool value) { ChangeBoolean(autoPositionNumeric_, value); }
    bool AutoValueNumericGauge() const { return autoValueNumeric_; }
    void SetAutoValueNumericGauge(bool value) { ChangeBoolean(autoValueNumeric_, value); }
    bool AutoPositionLinearGauge() const { return autoPositionLinear_; }
    void SetAutoPositionLinearGauge(bool value) { ChangeBoolean(autoPositionLinear_, value); }
    bool AutoValueLinearGauge() const { return autoValueLinear_; }
    void SetAutoValueLinearGauge(bool value) { ChangeBoolean(autoValueLinear_, value); }

    // The embedded read-outs, made on first use (on a chart only).
    TLinearGauge* LinearGauge();
    TNumericGauge* NumericGauge();
    TLinearGauge* PeekLinearGauge() const { return linear_.Get(); }
    TNumericGauge* PeekNumericGauge() const { return numeric_.Get(); }
    // The axes the linear read-out was given.
    TChartAxis* LinearGaugeHorizAxis() const { return linearAxes_[0].get(); }
    TChartAxis* LinearGaugeVertAxis() const { return linearAxes_[1].get(); }

    // Of the last drawing.
    int XRadius = 0, YRadius = 0;
    TPoint CenterPoint;
    double StartAngle = 30;
    TDialAngles Angles() const;
    double ScaleAngle(double offset) const { return Angles().ScaleAngle(offset); }
    double AngleOfValue(double value) const { return Angles().AngleOfValue(value); }
    // Pixels of a percentage of the scale's inner radius.
    int PercentOfRadius(double percent) const;
    // The point at angle, no farther from the centre than percent of the inner radius.
    TPoint HandPoint(double percent, double angle) const;

    // ---------------------------------------------------- the added slots
    virtual void DrawCenter();
    virtual std::string GetLabelText(double value);
    // The half sizes the centre cap is drawn with: its own unless the gauge sizes it.
    virtual TSize CenterSize() const;
    // The half width hand index is drawn with: its own unless the gauge sizes it.
    virtual int HandWidth(int index) const;

    TChartAxis* GetAxis() const override;
    void SetupAxis() override;
    void SetMinimum(double value) override;
    void SetColors(const TGaugeColors& colors) override;
    std::unique_ptr<TFramedBorder> CreateFrame() override;
    void CalcGaugeBounds() override;
    void CalcInnerBounds() override;
    void DrawFace() override;
    void DrawRange(TGaugePointerRange& range) override;
    void DrawScale() override;
    void DrawHand() override;
    void DrawAllPoints() override;
    void FireBeforeDrawValues() override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    std::string GetEditorClassName() const override { return "TCircularGaugeEditor"; }
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void ApplySubGalleryStyle(int index) override;
    void Assign(const TPersistent* source) override;

protected:
    // The band of a range inside rect, from its end angle to its start angle, depth wide,
    // clipped to the scale on a copy.
    void DrawBandIn(TGaugePointerRange& range, const TRect& rect, int depth);
    void CalcRadii();
    // The read-outs' values and places after the dial is drawn.
    void PlaceEmbeddedGauges();

private:
    void DrawAxisLine(TChartAxis& axis, int& xRadius, int& yRadius);
    void DrawTicksAndLabels(TChartAxis& axis, double increment, int xRadius, int yRadius);
    void DrawMinorTicks(TChartAxis& axis, double increment, int xRadius, int yRadius);
    // length: the head of an arrow hand.
    void DrawOneHand(TGaugeHand& hand, const TPoint& tip, double angle, int width, int length);
    void FreeEmbeddedGauges();
    // The embedded gauge settings every read-out gets.
    void Embed(TCustomGauge& gauge);

    std::unique_ptr<TGaugeSeriesPointer> center_;
    std::unique_ptr<TSeriesPointer> endPoint_;
    std::unique_ptr<TGaugeHands> hands_;
    bool labelsInside_ = true;
    bool rotateLabels_ = true;
    double totalAngle_ = 300;
    bool circled_ = true;
    double rotationAngle_ = 0;
    bool fillToSemiCircle_ = true;
    bool autoPositionNumeric_ = true, autoValueNumeric_ = true;
    bool autoPositionLinear_ = true, autoValueLinear_ = true;
    TComponentRef<TLinearGauge> linear_;
    TComponentRef<TNumericGauge> numeric_;
    std::unique_ptr<TChartAxis> linearAxes_[2];
};

// ---------------------------------------------------------------- clock

QB_ENUM(TClockGaugeStyle, cgsDecimal, cgsRoman)

// The Roman numeral of 1 .. 12; empty for other numbers.
std::string ClockRomanNumeral(long long number);

class TClockGauge : public TCircularGauge {
    QB_CLASS(TClockGauge, TCircularGauge)
public:
    explicit TClockGauge(TComponent* owner = nullptr);
    ~TClockGauge() override;
    static void DeclareProperties(TPropertyDeclarer<TClockGauge>& p);

    // Where every clock reads the time of day when it shows no time of its own; tests set it.
    static std::function<TDateTime()> Clock;

    bool CustomTime() const { return customTime_; }
    void SetCustomTime(bool value);
    TClockGaugeStyle Style() const { return style_; }
    void SetStyle(TClockGaugeStyle value);
    // The clock's time unless a custom time is set; writing sets one.
    TDateTime Time();
    void SetTime(TDateTime value);
    bool IsTimeStored() const { return customTime_; }
    QTimer* Timer() const { return timer_.get(); }
    bool TimerRunning() const;
    // Hands from the time; the timer runs on afterwards while it may.
    void UpdateTime();

    std::string GetLabelText(double value) override;
    void SetActive(bool value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void Assign(const TPersistent* source) override;

protected:
    void DefineProperties(TFiler& filer) override;

private:
    void RunTimer();

    bool customTime_ = false;
    TClockGaugeStyle style_ = cgsRoman;
    TDateTime time_ = 0;
    std::unique_ptr<QTimer> timer_;
};

void DuvCircularGaugeInitialization();
void DuvCircularGaugeFinalization();
