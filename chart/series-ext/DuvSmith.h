#pragma once
// The Smith chart: impedances (resistance, reactance) placed at their reflection coefficient in
// the unit circle, over the circles of constant resistance and the arcs of constant reactance.
// The chart's horizontal axis of the series carries the look of the resistance circles and its
// vertical axis that of the reactance arcs (visibility, labels, label font, grid pen).
//
// What always holds while a Smith series draws: points and grid use the inner radii of the
// circled base, so a point of reactance x lies on the arc of x; labels sit outside them.
#include <string>
#include <vector>

#include "chart/series-ext/DuvPolar.h"

// The pixel of an impedance in a circle of radii rx, ry round centre.
TPoint ImpedanceToScreen(double resistance, double reactance, const TPoint& centre, double rx, double ry);

// Where a reactance label goes: its anchor moved off the circle by the text's height and
// width, and the canvas alignment (0 left, 2 right, 6 centre).
struct TSmithLabel {
    TPoint Anchor;
    int Align = 0;
    std::string Text;
};
TSmithLabel PlaceReactanceLabel(const TPoint& pixel, const TPoint& centre, int fontHeight, int zeroWidth);

// The grid of one drawing: the reactance arcs (box and the two ends), the resistance circles and
// the labels of both.
struct TSmithArc {
    TRect Box;
    TPoint From, To;
};
struct TSmithGrid {
    bool Diameter = false;
    TPoint DiameterFrom, DiameterTo;
    std::vector<TSmithArc> Arcs;
    std::vector<TSmithLabel> ReactanceLabels;
    std::vector<TRect> Circles;
    std::vector<TSmithLabel> ResistanceLabels;
};

class TSmithSeries : public TCustomCircledSeries {
    QB_CLASS(TSmithSeries, TCustomCircledSeries)
public:
    explicit TSmithSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TSmithSeries>& p);

    int AddRX(double resistance, double reactance, const std::string& label = {}, TColor color = clDefault)
    {
        return AddPointXY(resistance, reactance, label, color);
    }
    TChartValueList* ResistanceValues() const { return XValues(); }
    void SetResistanceValues(const TChartValueList* value) { SetXValues(value); }
    TChartValueList* ReactanceValues() const { return YValues(); }
    void SetReactanceValues(const TChartValueList* value) { SetYValues(value); }
    const std::string& ImagSymbol() const { return imagSymbol_; }
    void SetImagSymbol(const std::string& value) { ChangeString(imagSymbol_, value); }

    // Settings of the series' axes; without the axis the getters answer True, the marks font or
    // the series pen, and the setters do nothing.
    bool CLabels() const;
    void SetCLabels(bool value);
    TDuvFont* CLabelsFont() const;
    void SetCLabelsFont(const TDuvFont* value);
    bool RLabels() const;
    void SetRLabels(bool value);
    TDuvFont* RLabelsFont() const;
    void SetRLabelsFont(const TDuvFont* value);
    TDuvPen* CCirclePen() const;
    void SetCCirclePen(const TDuvPen* value);
    TDuvPen* RCirclePen() const;
    void SetRCirclePen(const TDuvPen* value);

    TPoint ImpedanceToScreen(double resistance, double reactance) const
    {
        return ::ImpedanceToScreen(resistance, reactance, {CircleXCenter, CircleYCenter}, InnerXRadius, InnerYRadius);
    }
    const TSmithGrid& Grid() const { return grid_; }

    std::string GetEditorClassName() const override { return "TSmithSeriesEdit"; }
    void FireBeforeDrawValues() override;
    void DrawPoint(int index) override;
    int GetPointScreenX(int index) override { return ImpedanceToScreen(GetXValue(index), GetYValue(index)).X; }
    int GetPointScreenY(int index) override { return ImpedanceToScreen(GetXValue(index), GetYValue(index)).Y; }
    int PointAtScreen(int x, int y) override;
    void PaintLegendSymbol(int index, const TRect& rect) override { PaintCircledLegendSymbol(index, rect); }
    void SetGalleryLook() override;
    void AddRandomSamples(int count, bool valuesOnly) override;

protected:
    void CalcPixels(int first, int last, TPoint* out) override;

private:
    void CalcGrid();
    void DrawGrid();

    std::string imagSymbol_ = "i";
    bool lineStarted_ = false;
    TPoint previous_;
    TSmithGrid grid_;
};

void DuvSmithInitialization();
void DuvSmithFinalization();
