#pragma once
// Series drawn round a circle without axes of their own: the circled base with a circle pen,
// point markers and the choice of segments, one figure or one curve; the polar base whose points
// are angle and radius, with the circle background, radius rings, angle spokes, ticks and labels
// and the four chart axes drawn as scales from the centre; and the polar, radar and polar bar
// series on it.
//
// What always holds while a polar series draws:
//  - the inner radii (InnerXRadius, InnerYRadius) are the circle radii less what the circle pen
//    and the pointer take; every point is mapped with them;
//  - the grid (spokes, ticks, label places, rings) is computed into Layout() before anything of
//    it is drawn, and drawing walks that value only;
//  - of the active series of one class in a chart only the first draws the background, grid and
//    labels, and the axes are drawn once.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvShape.h"
#include "chart/graphics/DuvPen.h"
#include "chart/series/RuRazaziPointer.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesCircled.h"
#include "chart/series/SeriesPointDrag.h"

class TCustomPolarSeries;
class TChartAxis;

// ---------------------------------------------------------------- circled base

class TCustomCircledSeries : public TCircledSeries {
    QB_CLASS(TCustomCircledSeries, TCircledSeries)
public:
    explicit TCustomCircledSeries(TComponent* owner);
    ~TCustomCircledSeries() override;

    TDuvPen& CirclePen() const { return *circlePen_; }
    void SetCirclePen(const TDuvPen* value) { circlePen_->Assign(value); }
    bool ColorEachLine() const { return colorEachLine_; }
    void SetColorEachLine(bool value) { ChangeBoolean(colorEachLine_, value); }
    TCustomSeriesDrawStyle DrawStyle() const { return drawStyle_; }
    void SetDrawStyle(TCustomSeriesDrawStyle value);
    TSeriesPointer& Pointer() const { return *pointer_; }
    TSeriesPointer* GetPointer() const { return pointer_.get(); }
    void SetPointer(const TSeriesPointer* value) { pointer_->Assign(value); }
    bool PointerBehind() const { return pointerBehind_; }
    void SetPointerBehind(bool value) { ChangeBoolean(pointerBehind_, value); }
    TTreatNullsStyle TreatNulls() const { return treatNulls_; }
    void SetTreatNulls(TTreatNullsStyle value);
    TOnGetPointerStyle OnGetPointerStyle;

    // The radii points are mapped with (see the unit's header).
    int InnerXRadius = 0, InnerYRadius = 0;
    void CalcRadii() override;

    // The point's colour; a null point drawn under tnIgnore takes the palette or series colour.
    TColor DrawColor(int index) const;
    // A point that takes part in lines, sectors and markers.
    bool ShowsPoint(int index) const { return treatNulls_ == tnIgnore || !IsNullPoint(index); }
    TSeriesPointerStyle PointerStyleOf(int index);
    virtual bool IsClosedCurve() const { return false; }

    void Assign(const TPersistent* source) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void DrawAllPoints() override;
    // A drawing starts and ends without the point hooks' answer of another drawing, also one an
    // exception left.
    void FireBeforeDrawValues() override;
    void FireAfterDrawValues() override;
    void EndDrawValues() override;
    bool DrawsPointByPoint() const override { return false; }
    TColor GetLegendItemColor(int index) const override { return DrawColor(index); }

    // The pixels of the visible points, computed once at the start of DrawAllPoints for the
    // lines, sectors, curve and markers of that drawing.
    const std::vector<TPoint>& Pixels() const { return pixels_; }

protected:
    // Fills out[0 .. last - first] with the pixels of points first .. last.
    virtual void CalcPixels(int first, int last, TPoint* out);
    // The prepared pixel of a visible point while drawing; computed afresh otherwise.
    TPoint PixelAt(int index);
    // Among the chart's active series of this class (or a descendant of it).
    bool IsFirstOfClass() const;
    // The gallery preview's chart: shallow, no labels on the right and top axes, seen from the
    // front, a little smaller.
    void SetCircledGalleryView();
    // The canvas pen for the line to point index (-1: the series itself).
    void SetLinePen(int index);
    // The markers of the points no hook took (the hooks draw theirs).
    void DrawMarkers(const THookedPoints& hooked);
    void DrawMarker(int index);
    // Every shown point no hook took as one polygon, polyline or curve; the taken ones go to
    // their hooks.
    void DrawAtOnce(const THookedPoints& hooked);
    void PaintCircledLegendSymbol(int index, const TRect& rect);
    // The point hooks' answer for this drawing: asked by its first reader, then shared by the
    // shape's closing point, the lines, the shape drawn at once and the markers.
    const THookedPoints& DrawingHooks();

private:
    std::optional<THookedPoints> hooked_;
    std::vector<TPoint> pixels_;
    int pixelsFirst_ = -1;
    std::unique_ptr<TDuvPen> circlePen_;
    std::unique_ptr<TSeriesPointer> pointer_;
    bool colorEachLine_ = true;
    TCustomSeriesDrawStyle drawStyle_ = dsSegments;
    bool pointerBehind_ = false;
    TTreatNullsStyle treatNulls_ = tnDontPaint;
};

// ---------------------------------------------------------------- angle labels

class TPolarLabels : public TDuvShape {
    QB_CLASS(TPolarLabels, TDuvShape)
public:
    explicit TPolarLabels(TCustomPolarSeries* series = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TPolarLabels>& p);

    bool AntiOverlap() const { return antiOverlap_; }
    void SetAntiOverlap(bool value) { Change(antiOverlap_, value); }
    // Turning it over also turns every angle of the series (a becomes 360 - a).
    bool ClockWise() const { return clockWise_; }
    void SetClockWise(bool value);
    bool Inside() const { return inside_; }
    void SetInside(bool value) { Change(inside_, value); }
    // Percent of the radius between circle and labels.
    int Margin() const { return margin_; }
    void SetMargin(int value) { Change(margin_, value); }
    bool Rotated() const { return rotated_; }
    void SetRotated(bool value) { Change(rotated_, value); }

private:
    template <class V>
    void Change(V& field, V value);
    TCustomPolarSeries* series_;
    bool antiOverlap_ = true, clockWise_ = false, inside_ = false, rotated_ = false;
    int margin_ = 3;
};

using TOnGetPolarLabel = TEvent<void(TCustomPolarSeries* sender, double angle, int index, std::string& text)>;

// One angle label as it will be drawn.
struct TPolarLabelPlace {
    double Angle = 0;
    int Index = 0;
    std::string Text;
    TPoint Anchor;
    int Align = 0;        // the canvas' text alignment (0 left, 2 right, 6 centre)
    double TextAngle = 0;  // degrees, when rotated
    bool Rotated = false;
    bool Framed = false;
    TRect Frame;
};

struct TPolarTick {
    TPoint From, To;
};

struct TPolarRing {
    double Value = 0;
    int XRadius = 0, YRadius = 0;
};

// The label room, spokes, ticks, labels and rings of one drawing.
struct TPolarLayout {
    bool DrawsBackground = false;
    bool LabelsDrawn = true;
    int LabelRoomX = 0, LabelRoomY = 0;  // taken off each side for the labels
    double Step = 10;                    // degrees between spokes
    int GridXRadius = 0, GridYRadius = 0;
    std::vector<TPoint> Spokes;          // outer ends; each starts at the centre
    std::vector<TPolarTick> MinorTicks, Ticks;
    std::vector<TPolarLabelPlace> Labels;
    std::vector<TPolarRing> Rings;
    void ClearGrid()
    {
        Spokes.clear();
        MinorTicks.clear();
        Ticks.clear();
        Labels.clear();
        Rings.clear();
    }
};

// ---------------------------------------------------------------- polar base

// An axis range read once for mapping many values to pixel radii.
struct TPolarScale {
    explicit TPolarScale(const TChartAxis* axis);
    // The pixel radius of value, or -1 when it lies on the centre.
    double Radius(double radiusPixels, double value) const;
    bool Valid = false, Logarithmic = false, Inverted = false;
    double Minimum = 0, Maximum = 0, LogStart = 0, LogMaximum = 0;
};

class TCustomPolarSeries : public TCustomCircledSeries, public ISeriesPointDrag {
    QB_CLASS(TCustomPolarSeries, TCustomCircledSeries)
public:
    explicit TCustomPolarSeries(TComponent* owner);
    ~TCustomPolarSeries() override;

    TPolarLabels& AngleLabels() const { return *angleLabels_; }
    void SetAngleLabels(const TPolarLabels* value) { angleLabels_->Assign(value); }
    bool CloseCircle() const { return closeCircle_; }
    void SetCloseCircle(bool value) { ChangeBoolean(closeCircle_, value); }
    // The horizontal axis' increment; 10 when that is 0 or there is no chart.
    double AngleIncrement() const;
    void SetAngleIncrement(double value);
    // The vertical axis' increment; 0 without chart.
    double RadiusIncrement() const;
    void SetRadiusIncrement(double value);
    TChartValueList* RadiusValues() const { return YValues(); }
    void SetRadiusValues(const TChartValueList* value) { SetYValues(value); }
    bool IsRadiusValuesStored() const;
    virtual TChartValueList* GetAngleValues() const { return XValues(); }
    virtual void SetAngleValues(const TChartValueList* value) { SetXValues(value); }
    virtual double GetAngleValue(int index) const { return GetXValue(index); }
    virtual void SetAngleValue(int index, double value);
    // The angles are stored values (false: computed from the point index).
    virtual bool StoresAngles() const { return true; }

    bool CircleLabels() const { return angleLabels_->Visible(); }
    void SetCircleLabels(bool value) { angleLabels_->SetVisible(value); }
    TDuvFont* CircleLabelsFont() const { return angleLabels_->Font(); }
    void SetCircleLabelsFont(const TDuvFont* value);
    bool CircleLabelsInside() const { return angleLabels_->Inside(); }
    void SetCircleLabelsInside(bool value) { angleLabels_->SetInside(value); }
    bool CircleLabelsRotated() const { return angleLabels_->Rotated(); }
    void SetCircleLabelsRotated(bool value) { angleLabels_->SetRotated(value); }
    bool ClockWiseLabels() const { return angleLabels_->ClockWise(); }
    void SetClockWiseLabels(bool value) { angleLabels_->SetClockWise(value); }
    int LabelsMargin() const { return angleLabels_->Margin(); }
    void SetLabelsMargin(int value) { angleLabels_->SetMargin(value); }
    TOnGetPolarLabel OnGetCircleLabel;

    // Sides of polygonal rings; 0 draws ellipses (set by the radar series).
    int RadarSides = 0;

    // Value on the axis at angle (degrees), radiusPixels for the axis range, as a pixel.
    TPoint AxisPolarToScreen(double radiusPixels, const TChartAxis* axis, double value, double angle) const;
    TPoint PolarToScreen(double radiusPixels, double value, double angle) const;
    int GetPointScreenX(int index) override;
    int GetPointScreenY(int index) override;
    // The pixel of a value at an angle on a scale, radiusPixels for the whole range.
    TPoint ScaledPolarToScreen(const TPolarScale& scale, double radiusPixels, double value, double angle) const;
    // Axis Behind, turned over for a rotated 3D view seen from the back.
    bool AxesBehindSeries() const;
    const TPolarLayout& Layout() const { return layout_; }

    virtual void DrawRingShape(int xRadius, int yRadius, int z);
    virtual std::string AngleLabelText(int index, double angle);
    virtual void DrawPolarSegment(int index, int x, int y);
    void DragPoint(int x, int y, bool moveRadius, bool moveAngle, int index) override;

    std::string GetEditorClassName() const override { return "TPolarSeriesEditor"; }
    void Assign(const TPersistent* source) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    // A file leaves out a solid brush, the class library's default: read so, not as the clear
    // brush a new series starts with.
    void ReadState(TReader& reader) override;
    void GetHorizMargins(int& left, int& right) override;
    void GetVertMargins(int& top, int& bottom) override;
    void FireBeforeDrawValues() override;
    void FireAfterDrawValues() override;
    // Points there are, but every one is null and skipped (as a grid's Append leaves a series
    // that had none): no circle, rings or scales are drawn for them.
    virtual bool ShowsNothing() const;
    void DrawPoint(int index) override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    void PaintLegendSymbol(int index, const TRect& rect) override;
    void SetSeriesColor(TColor value) override;
    int PointAtScreen(int x, int y) override;
    bool DrawForwardOnAxis() const override { return true; }
    bool IsClosedCurve() const override { return closeCircle_; }
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void ApplySubGalleryStyle(int index) override;
    void SetGalleryLook() override;
    void AddRandomSamples(int count, bool valuesOnly) override;

protected:
    void CalcPixels(int first, int last, TPoint* out) override;
    TChartAxis* AngleAxis() const;
    TChartAxis* RadiusAxis() const;
    bool AnyLaterOfClass() const;
    void DrawPolarAxes();
    // The grid of the coming drawing into Layout().
    void CalcAngleGrid();
    void CalcRadiusRings();
    TPolarLabelPlace PlaceAngleLabel(double angle, int index);
    void FillSector(int index, const TPoint& from, const TPoint& to);
    TPoint Centre() const { return {CircleXCenter, CircleYCenter}; }
    // The angle (degrees) of the pixel as this series counts angles.
    double DraggedAngle(int x, int y) const;
    TPolarLayout layout_;

private:
    void ReserveLabelRoom();
    void DrawBackground();
    void DrawAngleGrid();
    void DrawRadiusRings();
    void DrawScales();
    // The grid pen: the axis grid pen, gray for the series' colour, brush clear.
    void SetGridPen(TDuvPen& pen);
    bool HitsSegment(int x, int y, const TPoint& from, const TPoint& to) const;

    std::unique_ptr<TPolarLabels> angleLabels_;
    bool closeCircle_ = true;
    bool started_ = false;
    int firstIndex_ = 0, lastShown_ = -1;
    TPoint previous_, first_;
};

// The published set of the polar series; the radar leaves out what its computed angles make moot.
enum : unsigned { pubPolarRadar = 1 };

template <class T>
void DeclarePolarProperties(TPropertyDeclarer<T>& p, unsigned flags)
{
    using S = TCustomPolarSeries;
    const bool radar = flags & pubPolarRadar;
    p.Object("AngleLabels", [](const S& s) { return &s.AngleLabels(); }, &S::SetAngleLabels);
    if (!radar) {
        // Kept in the horizontal axis, which the file holds.
        p.Float("AngleIncrement", &S::AngleIncrement, &S::SetAngleIncrement).NotStored();
        p.Object("AngleValues", &S::GetAngleValues, &S::SetAngleValues);
        p.Object("CircleBrush", [](const S& s) { return &s.CircleBrush(); }, &S::SetCircleBrush);
        p.Boolean("CircleLabelsInside", &S::CircleLabelsInside, &S::SetCircleLabelsInside).NotStored();
        p.Boolean("ClockWiseLabels", &S::ClockWiseLabels, &S::SetClockWiseLabels).NotStored();
        p.Integer("RotationAngle", &S::RotationAngle, &S::SetRotationAngle).Default(0);
    }
    p.Float("RadiusIncrement", &S::RadiusIncrement, &S::SetRadiusIncrement).NotStored();
    p.Object("RadiusValues", &S::RadiusValues, &S::SetRadiusValues).Stored(&S::IsRadiusValuesStored);
    // The angle labels hold these; without a circle brush of their own the file keeps the
    // circle's colour and gradient here.
    p.Boolean("CircleLabels", &S::CircleLabels, &S::SetCircleLabels).NotStored();
    p.Object("CircleLabelsFont", &S::CircleLabelsFont, &S::SetCircleLabelsFont).NotStored();
    p.Boolean("CircleLabelsRotated", &S::CircleLabelsRotated, &S::SetCircleLabelsRotated).NotStored();
    p.Integer("LabelsMargin", &S::LabelsMargin, &S::SetLabelsMargin).NotStored();
    p.Boolean("CloseCircle", &S::CloseCircle, &S::SetCloseCircle).Default(true);
    auto backColor = p.Color("CircleBackColor", &S::CircleBackColor, &S::SetCircleBackColor);
    auto gradient = p.Object("CircleGradient", &S::CircleGradient, &S::SetCircleGradient);
    if (radar) {
        backColor.Default(clDefault);
    } else {
        backColor.NotStored();
        gradient.NotStored();
    }
    p.Object("CirclePen", [](const S& s) { return &s.CirclePen(); }, &S::SetCirclePen);
    p.Object("Brush", [](const S& s) { return &s.Brush(); }, &S::SetBrush);
    p.Object("Pen", [](const S& s) { return &s.Pen(); }, &S::SetPen);
    p.Object("Pointer", &S::GetPointer, &S::SetPointer);
    p.Boolean("PointerBehind", &S::PointerBehind, &S::SetPointerBehind).Default(false);
    p.Enum("DrawStyle", &S::DrawStyle, &S::SetDrawStyle).Default(dsSegments);
    p.Enum("TreatNulls", &S::TreatNulls, &S::SetTreatNulls).Default(tnDontPaint);
    p.Boolean("ColorEachLine", &S::ColorEachLine, &S::SetColorEachLine).Default(true);
    p.Event("OnGetCircleLabel", &S::OnGetCircleLabel);
    p.Event("OnGetPointerStyle", &S::OnGetPointerStyle);
}

// ---------------------------------------------------------------- polar, radar, polar bar

class TPolarSeries : public TCustomPolarSeries {
    QB_CLASS(TPolarSeries, TCustomPolarSeries)
public:
    explicit TPolarSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TPolarSeries>& p);

    // X and Y take the radius (so the horizontal axis spans it too), "AngleValues" the angle.
    int AddAngleRadius(double angle, double radius, const std::string& label = {}, TColor color = clDefault);
    int AddNullPoint(const std::string& label = {}) override;
    int AddNullPointXY(double x, double y, const std::string& label = {}) override;

    TChartValueList* GetAngleValues() const override { return angleValues_; }
    void SetAngleValues(const TChartValueList* value) override { AssignValueList(angleValues_, value); }
    double GetAngleValue(int index) const override { return angleValues_->GetValueAt(index); }
    void SetAngleValue(int index, double value) override;

    int GetPointScreenX(int index) override;
    int GetPointScreenY(int index) override;
    double ScreenToXValue(int pixel) override;
    double ScreenToYValue(int pixel) override;
    bool UsesAxes() const override { return false; }
    bool CanZoomAxes() const override { return true; }
    void DragPoint(int x, int y, bool moveRadius, bool moveAngle, int index) override;
    void FireBeforeDrawValues() override;
    void FireAfterDrawValues() override;
    void AddRandomSamples(int count, bool valuesOnly) override;

protected:
    void CalcPixels(int first, int last, TPoint* out) override;

private:
    TChartValueList* angleValues_;
    bool clipped_ = false;
};

class TRadarSeries : public TCustomPolarSeries {
    QB_CLASS(TRadarSeries, TCustomPolarSeries)
public:
    explicit TRadarSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TRadarSeries>& p);

    void PrepareToDraw() override;
    double GetXValue(int index) const override;
    std::string AngleLabelText(int index, double angle) override;
    void SetGalleryLook() override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    int DefaultSampleCount() const override { return 5; }
    bool StoresAngles() const override { return false; }

protected:
    void CalcPixels(int first, int last, TPoint* out) override;
};

class TPolarBarSeries : public TPolarSeries {
    QB_CLASS(TPolarBarSeries, TPolarSeries)
public:
    explicit TPolarBarSeries(TComponent* owner = nullptr) : TPolarSeries(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TPolarBarSeries>&) {}
    void DrawPolarSegment(int index, int x, int y) override;
};

void DuvPolarInitialization();
void DuvPolarFinalization();
