#pragma once
// Points of three components placed in an equilateral triangle, optionally as bubbles sized by
// a radius and coloured through the palette by a weight. The series draws its own triangle, the
// three edge axes (taking the look of the chart's bottom, left and right axes) and the titles at
// the vertices.
//
// What always holds while a ternary series draws: the layout of the drawing (triangle, edge
// points, grid, ticks, labels, titles) is computed whole before anything is painted, and the
// points, the hit tests and the marks read the same vertices.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/DuvTextShape.h"
#include "chart/series-ext/DuvSurfaPalette.h"
#include "chart/series/RuRazaziPointer.h"
#include "chart/series/Series.h"

QB_ENUM(TTernaryStyle, tsPoint, tsBubble)
QB_ENUM(TTernaryAxisScale, tlasUnit, tlasPercent)
QB_ENUM(TTernaryLegendStyle, tlsValues, tlsValuesBubble, tlsValuesBubbleWeight, tlsBubble, tlsBubbleWeight, tlsWeight)
QB_ENUM(TTernaryMarkStyle, tmsShort, tmsLong, tmsLongLabelled)

// The lines of the titles at the apex, the right vertex and the left vertex.
using TTernaryVertexTitles = std::array<std::vector<std::string>, 3>;

class TTernarySeries;
// The point series of 3D charts names its own click event alike; this one tells a ternary series.
using TTernaryClickPointerEvent = TEvent<void(TTernarySeries* sender, int valueIndex, int x, int y)>;

// The triangle of a chart rectangle: its square and the three vertices.
struct TTernaryTriangle {
    TRect Square;
    TPoint Apex, Left, Right;
};
TTernaryTriangle TernaryTriangle(const TRect& chartRect);
// The pixel of (x, y, z) in a triangle: x is the apex share, y the right vertex's, z the left's.
TPoint TernaryToScreen(double x, double y, double z, const TPoint& apex, const TPoint& left);
// How many parts each edge is divided into for an axis increment.
int TernaryDivisions(double increment);

struct TTernaryLine {
    TPoint From, To;
};
struct TTernaryText {
    TPoint At;
    std::string Text;
    double Angle = 0;  // 0: plain text out
    int Align = 0;     // canvas text alignment of plain text
};
// One edge axis of a drawing; empty parts are not drawn.
struct TTernaryAxis {
    bool Visible = false;
    TTernaryLine Edge;
    std::vector<TTernaryLine> Grid, Ticks;
    std::vector<TTernaryText> Labels;
    bool HasTitle = false;
    TTernaryText Title;
};
// The whole drawing before it is painted. Axes: 0 base (bottom axis), 1 left edge (left axis),
// 2 right edge (right axis).
struct TTernaryLayout {
    TTernaryTriangle Triangle;
    bool BackWall = false;
    int Divisions = 10;
    std::vector<TPoint> BasePoints, LeftPoints, RightPoints;
    std::array<TTernaryAxis, 3> Axes;
    bool AxesVisible = false;
    // The lines of each vertex title, each at its top-left corner (apex, right, left).
    std::vector<TTernaryText> VertexTitles;
};

class TTernarySeries : public TCustom3DPaletteSeries {
    QB_CLASS(TTernarySeries, TCustom3DPaletteSeries)
public:
    explicit TTernarySeries(TComponent* owner = nullptr);
    ~TTernarySeries() override;
    static void DeclareProperties(TPropertyDeclarer<TTernarySeries>& p);

    int AddTernary(double x, double y, double z, double radius, double weight, TColor color = clDefault,
                   const std::string& label = {});
    TPoint TernaryToScreen(double x, double y, double z) const
    {
        return ::TernaryToScreen(x, y, z, layout_.Triangle.Apex, layout_.Triangle.Left);
    }

    TTernaryStyle TernaryStyle() const { return ternaryStyle_; }
    void SetTernaryStyle(TTernaryStyle value) { ChangeValue(ternaryStyle_, value); }
    TTernaryAxisScale AxisScale() const { return axisScale_; }
    void SetAxisScale(TTernaryAxisScale value) { ChangeValue(axisScale_, value); }
    TTernaryLegendStyle TernaryLegendStyle() const { return legendStyle_; }
    void SetTernaryLegendStyle(TTernaryLegendStyle value) { ChangeValue(legendStyle_, value); }
    TTernaryMarkStyle TernaryMarkStyle() const { return markStyle_; }
    void SetTernaryMarkStyle(TTernaryMarkStyle value) { ChangeValue(markStyle_, value); }
    bool RotateLabels() const { return rotateLabels_; }
    void SetRotateLabels(bool value) { ChangeValue(rotateLabels_, value); }
    TTextShape* VertexTitle() const { return vertexTitle_.get(); }
    void SetVertexTitle(const TTextShape* value) { vertexTitle_->Assign(value); }
    TDuvPen* LinesPen() const { return linesPen_.get(); }
    void SetLinesPen(const TDuvPen* value) { linesPen_->Assign(value); }
    TSeriesPointer& Pointer() const { return *pointer_; }
    TSeriesPointer* GetPointer() const { return pointer_.get(); }
    void SetPointer(const TSeriesPointer* value) { pointer_->Assign(value); }
    TDuvGradient* Gradient() const { return Brush().GetGradient(); }
    void SetGradient(const TDuvGradient* value) { Brush().SetGradient(value); }
    TChartValueList* RadiusValues() const { return radiusValues_; }
    void SetRadiusValues(const TChartValueList* value) { AssignValueList(radiusValues_, value); }
    TChartValueList* WeightValues() const { return weightValues_; }
    void SetWeightValues(const TChartValueList* value) { AssignValueList(weightValues_, value); }
    const TTernaryVertexTitles& VertexTitles() const { return vertexTitles_; }
    void SetVertexTitle(int vertex, const std::vector<std::string>& lines);

    TTernaryClickPointerEvent OnClickPointer;
    TOnGetPointerStyle OnGetPointerStyle;

    // The drawing's layout; filled by each drawing.
    const TTernaryLayout& Layout() const { return layout_; }
    // Computes the layout of the chart as it stands now (the chart rectangle already reserved).
    void CalcLayout();
    // Mark and legend texts of point index (see BuildMarkText).
    std::string ValuesText(int index) const;
    std::string PercentsText(int index) const;

    TChartValueList* PaletteValueList() const override { return weightValues_; }
    void Assign(const TPersistent* source) override;
    std::string GetEditorClassName() const override { return "TTernarySeriesEditor"; }
    void SetParentChart(TCustomAxisPanel* value) override;
    void GetVertMargins(int& top, int& bottom) override;
    void PrepareToDraw() override;
    void AssignFormat(const TCustomChartSeries* source) override;
    bool IsPointHit(int index, int px, int py, int x, int y) override;
    void FireBeforeDrawValues() override;
    void DrawAllPoints() override;
    void PaintLegendSymbol(int index, const TRect& rect) override;
    void DrawPoint(int index) override;
    void FireClick(int index, TMouseButton button, TShiftState shift, int x, int y, bool onPointer) override;
    using TCustom3DPaletteSeries::FireClick;
    bool HasClickHandlers() const override;
    int GetPointCount() const override;
    void BuildMarkText(int index, TLegendTextStyle style, std::string& text) const override;
    std::string MarkTextOf(int index) const override;
    int GetPointScreenX(int index) override { return PointPixel(index).X; }
    int GetPointScreenY(int index) override { return PointPixel(index).Y; }
    int PointAtScreen(int x, int y) override;
    bool UsesAxes() const override { return false; }
    void SetGalleryLook() override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void DefineProperties(TFiler& filer) override;

protected:
    void SetUpChart(TCustomAxisPanel& chart) override;

private:
    template <class V>
    void ChangeValue(V& field, V value)
    {
        if (field == value) return;
        field = value;
        RequestRepaint();
    }
    TPoint PointPixel(int index) const;
    void PaintLayout();
    // The text of point index for a marks style, before the marks-only additions.
    std::string TernaryText(int index, TSeriesMarksStyle style) const;
    // The half sizes the pointer of point index is drawn with.
    void PointerHalfSizes(int index, int& h, int& v) const;

    TTernaryStyle ternaryStyle_ = tsPoint;
    TTernaryAxisScale axisScale_ = tlasPercent;
    TTernaryLegendStyle legendStyle_ = tlsValues;
    TTernaryMarkStyle markStyle_ = tmsShort;
    bool rotateLabels_ = true;
    std::unique_ptr<TTextShape> vertexTitle_;
    std::unique_ptr<TDuvPen> linesPen_;
    std::unique_ptr<TSeriesPointer> pointer_;
    TChartValueList* radiusValues_;
    TChartValueList* weightValues_;
    TTernaryVertexTitles vertexTitles_ = {{{"A"}, {"B"}, {"C"}}};
    TTernaryLayout layout_;
    // Screen position of every point drawn by the last drawing; (-1) when not drawn.
    std::vector<TPoint> positions_;
    std::vector<bool> drawn_;
};

void DuvTernaryInitialization();
void DuvTernaryFinalization();
