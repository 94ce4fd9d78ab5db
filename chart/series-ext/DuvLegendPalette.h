#pragma once
// The tool that draws the colour scale of a series coloured through a palette (contour, the other
// 3D grid series, polar grid) as a small chart of its own on top of the host chart: one band per
// palette entry along an axis labelled with the entries' values, and a marker at one value.
//
// What always holds: the palette chart has no window; it draws on the host's device at the end of
// each host drawing and asks the host to repaint when it changes. Its series is filled anew from
// the tool's series at every drawing and never stored.
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/series/RuRazaziPointer.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ComponentRef.h"

class TChartTitle;
class TDuvEmboss;
class TDuvGradient;
class TDuvHiddenPen;
class TDuvShadow;
class TLegendPaletteTool;

QB_ENUM(TLegendPaletteAxis, laDefault, laOther, laBoth)

// The marker at Value on the scale.
class TLegendPointer : public TSeriesPointer {
    QB_CLASS(TLegendPointer, TSeriesPointer)
public:
    explicit TLegendPointer(TChartSeries* series = nullptr) : TSeriesPointer(series) {}
    static void DeclareProperties(TPropertyDeclarer<TLegendPointer>& p);

    double Value() const { return value_; }
    void SetValue(double value);

private:
    double value_ = 0;
};

// The 3D grid series have a palette series class of the same name; these two are the unit's own.
namespace DuvLegendPalette {

// The scale's chart: its repaints are the host's.
class TPaletteChart : public TChart {
    QB_CLASS(TPaletteChart, TChart)
public:
    explicit TPaletteChart(TComponent* owner = nullptr);
    TCustomAxisPanel* Host() const { return host_; }
    void SetHost(TCustomAxisPanel* value) { host_ = value; }
    void Invalidate() override;

private:
    TComponentRef<TCustomAxisPanel> host_{this};  // the chart repainted with the palette; not owned
};

// One band per point: the point's value on the scale axis, its index across.
class TPaletteSeries : public TChartSeries {
    QB_CLASS(TPaletteSeries, TChartSeries)
public:
    explicit TPaletteSeries(TComponent* owner = nullptr, TLegendPaletteTool* tool = nullptr)
        : TChartSeries(owner), tool_(tool)
    {
    }
    TLegendPaletteTool* Tool() const { return tool_; }
    // The band of point a, right and bottom exclusive, normalised.
    TRect BandRect(int a);
    void DrawAllPoints() override;

private:
    void DrawBand(TCanvas3D& canvas, int a);
    TLegendPaletteTool* tool_;
};

}  // namespace DuvLegendPalette

class TLegendPaletteTool : public TDuvCustomToolSeries {
    QB_CLASS(TLegendPaletteTool, TDuvCustomToolSeries)
public:
    explicit TLegendPaletteTool(TComponent* owner = nullptr);
    ~TLegendPaletteTool() override;
    static void DeclareProperties(TPropertyDeclarer<TLegendPaletteTool>& p);

    TLegendPaletteAxis Axis() const;
    void SetAxis(TLegendPaletteAxis value);
    TDuvHiddenPen* Border() const;
    void SetBorder(const TDuvHiddenPen* value);
    TColor Color() const;
    void SetColor(TColor value);
    TDuvEmboss* Emboss() const;
    void SetEmboss(const TDuvEmboss* value);
    TChartTitle* Foot() const;
    void SetFoot(const TChartTitle* value);
    TDuvGradient* Gradient() const;
    void SetGradient(const TDuvGradient* value);
    int Height() const { return height_; }
    void SetHeight(int value) { ChangeInteger(height_, value); }
    // All four axes of the scale turned round; read from its left axis.
    bool Inverted() const;
    void SetInverted(bool value);
    int Left() const { return left_; }
    void SetLeft(int value) { ChangeInteger(left_, value); }
    TDuvUnits PositionUnits() const { return positionUnits_; }
    void SetPositionUnits(TDuvUnits value);
    TDuvShadow* Shadow() const;
    void SetShadow(const TDuvShadow* value);
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool value) { ChangeBoolean(smooth_, value); }
    TChartTitle* SubFoot() const;
    void SetSubFoot(const TChartTitle* value);
    TChartTitle* SubTitle() const;
    void SetSubTitle(const TChartTitle* value);
    TChartTitle* Title() const;
    void SetTitle(const TChartTitle* value);
    int Top() const { return top_; }
    void SetTop(int value) { ChangeInteger(top_, value); }
    // The scale's colour is "no colour": the host shows through.
    bool Transparent() const;
    void SetTransparent(bool value);
    bool Vertical() const { return vertical_; }
    // Swaps Width and Height and shows the scale on the other pair of axes.
    void SetVertical(bool value);
    int Width() const { return width_; }
    void SetWidth(int value) { ChangeInteger(width_, value); }

    // The marker, made on first read; not stored.
    TLegendPointer* Pointer();
    TLegendPointer* PeekPointer() const { return pointer_.get(); }
    DuvLegendPalette::TPaletteChart& PaletteChart() const { return *chart_; }
    DuvLegendPalette::TPaletteSeries& PaletteSeries() const { return *series_; }
    // Where the scale stands on the host, right and bottom exclusive.
    TRect PaletteRect() const;
    // Fills the scale's series from the tool's series (nothing for series without a palette).
    void FillPaletteSeries();

    void SetSeries(TCustomChartSeries* value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void HandleChartEvent(TChartEventCode code) override;
    TEventReply HandleMouseEvent(TMouseEventKind kind, TMouseButton button, TShiftState shift, int x,
                                 int y) override;
    void Assign(const TPersistent* source) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TLegendPaletteEditor"; }

private:
    void DrawPointer();

    TComponentPtr<DuvLegendPalette::TPaletteChart> chart_;
    DuvLegendPalette::TPaletteSeries* series_ = nullptr;
    std::unique_ptr<TLegendPointer> pointer_;
    int height_ = 200;
    int left_ = 10;
    TDuvUnits positionUnits_ = muPixels;
    bool smooth_ = false;
    int top_ = 10;
    bool vertical_ = true;
    int width_ = 100;
};

void DuvLegendPaletteInitialization();
void DuvLegendPaletteFinalization();
