#pragma once
// The gauge base and the numeric gauge. A gauge is a series that shows its first Y value: it
// takes a share of the chart rectangle (shared with the other gauges of the chart), draws a
// frame and a face there and leaves the rest to its subclasses, which colour their parts from
// the gauge's colour scheme. The numeric gauge shows the value as text in a digital font, in
// markers of its own placed inside the gauge.
//
// Gauges that another gauge embeds carry HiddenFromLists; the layout does not count them.
//
// What always holds: Bounds and InnerRect are those of the last drawing (CalcGaugeBounds and
// CalcInnerBounds make them at its start); a numeric gauge's markers are in its own list and
// never in the chart's tool list, and a marker that goes leaves that list.
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "chart/engine/DuvTextShape.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/tools/DuvTools.h"
#include "platform/core/ComponentRef.h"

class TDuvAnimate;
class TFramedBorder;
class TNumberAnimation;

QB_ENUM(TDigitalFont, dfBar, dfDot, dfCustom)

// ---------------------------------------------------------------- colour schemes

// Colours of a gauge by role; up to GaugeColorCount of them.
using TGaugeColors = std::vector<TColor>;
constexpr int GaugeColorCount = 24;

// The built-in schemes: the numeric gauge's own ("LCD") and its dot-font one ("LED"), the
// min/max gauges' one and the knob's.
enum class TGaugeScheme { NumericDefault, NumericDot, MinMax, Knob };
const TGaugeColors& GaugeSchemeColors(TGaugeScheme scheme);

// Pixels of a value, halves to even: 0 for a value that is not finite, and held within the
// drawing coordinates (gauge settings read from files may be anything).
int GaugeRound(double value);
// One degree in radians: the gauges keep their dial angles in degrees.
constexpr double GaugeDegree = std::numbers::pi / 180;

// The families of the digital fonts the graphics module registers.
extern const std::string DigitalBarFontName;  // "DS-Digital"
extern const std::string DigitalDotFontName;  // "Elektra"

// ---------------------------------------------------------------- gauge base

class TCustomGauge;

// A gauge's face. The gauge may draw its gradient turned the way it lies: the canvas' copy
// turns, the face keeps the direction it is saved with.
class TGaugeFace : public TDuvShape {
    QB_CLASS(TGaugeFace, TDuvShape)
public:
    explicit TGaugeFace(TCustomGauge* gauge = nullptr) : gauge_(gauge) {}
    void DrawShapeRect(TCustomDuvPanel* panel, const TRect& r, int z, int angle) override;

private:
    TCustomGauge* gauge_;
};

class TCustomGauge : public TChartSeries {
    QB_CLASS(TCustomGauge, TChartSeries)
public:
    explicit TCustomGauge(TComponent* owner = nullptr);
    ~TCustomGauge() override;
    static void DeclareProperties(TPropertyDeclarer<TCustomGauge>& p);

    TDuvShape& Face() const { return *face_; }
    void SetFace(const TDuvShape* value);
    // Made by CreateFrame on first read.
    TFramedBorder* Frame();
    TFramedBorder* PeekFrame() const { return frame_.get(); }
    // Copies the frame; none frees it.
    void SetFrame(const TFramedBorder* value);
    // The first Y value; 0 while the series has no point.
    double Value() const;
    TNotifyEvent OnChange;

    // When not empty the gauge takes exactly this rectangle.
    TRect CustomBounds;
    // A round gauge: gauges that are all round stand side by side in a wide chart.
    bool IsCircled = false;
    bool SkipGalleryAnimation = false;
    // Of the last drawing: the gauge's rectangle and the part inside its frame.
    TRect Bounds;
    TRect InnerRect;

    const TGaugeColors& Colors() const { return colors_; }
    // The scheme's colour of a role (the last one past its end), else the chart palette's
    // colour of that index, else 0.
    TColor GetColor(int index) const;
    // The gallery animation, once made.
    TNumberAnimation* ValueAnimation() const { return valueAnimation_; }
    TDuvAnimate* ValueAnimationPlayer() const { return player_; }

    // ---------------------------------------------------- the added slots
    virtual void CalcGaugeBounds();
    virtual std::unique_ptr<TFramedBorder> CreateFrame();
    virtual void DrawFace();
    // Takes a copy of the scheme and colours the face gradient from roles 3, 4 and 5.
    virtual void SetColors(const TGaugeColors& colors);
    // Adds the point when there is none; an equal value changes nothing.
    virtual void SetValue(double value);
    virtual void CalcInnerBounds();
    // The direction the face's gradient is drawn in: its own unless the gauge lies otherwise.
    virtual TGradientDirection FaceGradientDirection(TGradientDirection own) const { return own; }

    void DrawAllPoints() override;
    bool IsPointInChartRect(int) override { return true; }
    int PointAtScreen(int x, int y) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void SetGalleryView3D(bool value) override;
    void SetGalleryLook() override;
    bool UsesAxes() const override { return false; }
    void Assign(const TPersistent* source) override;

protected:
    // Value changed: stores it (adding the point when needed), repaints, fires OnChange.
    void StoreValue(double value);
    // After a copy the frame's Circled flag and its default are the gauge kind's own, unless
    // the source's user chose otherwise.
    void ResetFrameCircled(const TPersistent* source, bool circled);

private:
    std::unique_ptr<TGaugeFace> face_;
    std::unique_ptr<TFramedBorder> frame_;
    TGaugeColors colors_;
    TNumberAnimation* valueAnimation_ = nullptr;
    TDuvAnimate* player_ = nullptr;
};

// ---------------------------------------------------------------- numeric gauge

class TNumericGauge;

// Lays digital text out character by character: digits take the width of a wide digit, the
// first separator of a line half a dot, and no glyph's ink meets the one before it. Other fonts
// take the ordinary text shape's way.
class TNumericShape : public TTextShape {
    QB_CLASS(TNumericShape, TTextShape)
public:
    explicit TNumericShape(TCustomDuvPanel* panel = nullptr) : TTextShape(panel) {}

    bool IsDigital() const;
    // Advances on the panel's canvas in the shape's font (set by the caller).
    struct TDigitalMetrics {
        int Digit = 0, Separator = 0, Apostrophe = 0;
    };
    TDigitalMetrics Metrics(TCustomDuvPanel* panel) const;
    // A line laid out from x 0: each character's x, and the measured width (digits, the first
    // separator of the line, and whatever a glyph moved to keep clear of the one before it).
    struct TDigitalLine {
        std::vector<std::string> Characters;
        std::vector<int> X;
        int Width = 0;
    };
    TDigitalLine LayOut(TCustomDuvPanel* panel, const std::string& text) const;
    int DigitalWidth(TCustomDuvPanel* panel, const std::string& text) const;

    void DrawTextLine(TCustomDuvPanel* panel, int& x, const std::string& text, const TRect& rect) override;
    void MeasureText(TCustomDuvPanel* panel, const std::string& text, TSize& size, int& lines,
                     TTextFormat format) override;
    void OutputText(TCustomDuvPanel* panel, int x, const TPoint& center, int angle, bool html,
                    const std::string& text, int z, int y) override;
};

// One text display of a numeric gauge. Its shape is the annotation's text shape (a constructor
// reaches no override of CreateShape); a numeric shape takes that shape's settings whenever the
// marker is measured or drawn and lays its text out.
class TNumericMarker : public TAnnotationTool {
    QB_CLASS(TNumericMarker, TAnnotationTool)
public:
    explicit TNumericMarker(TComponent* owner = nullptr);
    ~TNumericMarker() override;

    TNumericGauge* Gauge() const { return gauge_; }
    void SetGauge(TNumericGauge* value) { gauge_ = value; }
    // The shape as laid out on panel: settings copied, size calculated.
    TNumericShape& Layout(TCustomDuvPanel* panel);
    std::unique_ptr<TTextShape> CreateShape() override;
    // Placed with the size of its digital text.
    TRect CalcShapeBounds(TCustomDuvPanel* panel, const TRect& reference, int& left, int& top) override;
    void SetActive(bool value) override;

private:
    TComponentRef<TNumericGauge> gauge_{this};  // repainted on change; not owned
    std::unique_ptr<TNumericShape> layout_;
};

// The markers of one gauge, in drawing order; frees them when it goes.
class TNumericMarkers : public TChartTools {
public:
    explicit TNumericMarkers(TNumericGauge* gauge) : TChartTools(nullptr), Gauge(gauge) {}
    ~TNumericMarkers() override { Clear(); }

    TNumericGauge* const Gauge;
    TNumericMarker* Marker(int index) const { return static_cast<TNumericMarker*>(GetTool(index)); }
    // A transparent marker in the bar font, without frame, emboss or shadow.
    TNumericMarker* AddMarker(const std::string& text);
    // The same, then positioned and coloured from the gauge's scheme.
    TNumericMarker* AddMarker(const std::string& text, int fontSize, int shapeColorIndex, int fontColorIndex,
                              TAlignment alignment, TAnnotationPosition position);
    // An empty marker per marker of other, each assigned from it.
    void CopyFrom(const TNumericMarkers& other);
    void AttachToChart(TCustomAxisPanel* chart);
};

class TNumericGauge : public TCustomGauge {
    QB_CLASS(TNumericGauge, TCustomGauge)
public:
    explicit TNumericGauge(TComponent* owner = nullptr);
    ~TNumericGauge() override;
    static void DeclareProperties(TPropertyDeclarer<TNumericGauge>& p);

    TDigitalFont DigitalFont() const { return digitalFont_; }
    void SetDigitalFont(TDigitalFont value);
    TNumericMarkers& Markers() { return *markers_; }
    const TNumericMarkers& Markers() const { return *markers_; }
    // Markers 0, 1 and 2; empty ones are added until the list is long enough.
    TNumericMarker* ValueMarker() { return MarkerAt(0); }
    TNumericMarker* UnitMarker() { return MarkerAt(1); }
    TNumericMarker* CaptionMarker() { return MarkerAt(2); }

    void SetValue(double value) override;
    void SetValueFormat(const std::string& value) override;
    void SetColors(const TGaugeColors& colors) override;
    void DrawAllPoints() override;
    void SetParentChart(TCustomAxisPanel* value) override;
    std::string GetEditorClassName() const override { return "TNumericGaugeEditor"; }
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void ApplySubGalleryStyle(int index) override;
    void SetGalleryLook() override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    int DefaultSampleCount() const override { return 1; }
    void Assign(const TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

    // The "InternalMarkers" bytes: a 32-bit count, then each marker as a component stream.
    std::string MarkerBytes() const;
    // Replaces the markers by those of the bytes; on a fault raises EReadError and keeps them.
    void ReadMarkerBytes(const std::string& bytes);

private:
    TNumericMarker* MarkerAt(int index);
    void UpdateValueText();

    TDigitalFont digitalFont_ = dfBar;
    std::unique_ptr<TNumericMarkers> markers_;
};

void DuvNumericGaugeInitialization();
void DuvNumericGaugeFinalization();
