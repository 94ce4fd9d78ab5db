#pragma once
// Error series: a symmetric error drawn as a whisker around each value, alone or on the end of a
// bar. They keep the whole vertical bar layout: a whisker is centred on the rectangle the bar
// series computes for its point, whether or not the bar itself is painted.
//
// What always holds: drawing and the hit test take their lines from ErrorWhisker, so what is
// hit is what is drawn; ErrorValues holds one absolute error per point.
#include <memory>

#include "chart/graphics/DuvBrush.h"
#include "chart/graphics/DuvPen.h"
#include "chart/series/SeriesBar.h"

QB_ENUM(TErrorSeriesStyle, essLeft, essRight, essLeftRight, essTop, essBottom, essTopBottom)
QB_ENUM(TErrorWidthUnits, ewuPercent, ewuPixels)

// One straight line of a whisker: horizontal at Y = Fixed from From to To, or vertical at X = Fixed.
struct TWhiskerLine {
    bool Horizontal = true;
    int Fixed = 0, From = 0, To = 0;
};

// The stems and crossbars of the whiskers of one style, in drawing order.
struct TWhisker {
    TWhiskerLine Lines[4];
    int Count = 0;
};

// The whiskers of style around (x, y): plus goes right or down, minus left or up; the crossbar
// is width pixels long (half of it, rounded toward zero, on each side).
TWhisker ErrorWhisker(TErrorSeriesStyle style, int x, int y, int plusPixels, int minusPixels, int width);

// Whether (x, y) lies within distance pixels of one line of the whisker.
bool WhiskerNear(const TWhisker& whisker, int x, int y, int distance);

class TCustomErrorSeries : public TBarSeries {
    QB_CLASS(TCustomErrorSeries, TBarSeries)
public:
    explicit TCustomErrorSeries(TComponent* owner = nullptr);
    ~TCustomErrorSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TCustomErrorSeries>& p);

    TDuvPen* ErrorPen() const { return errorPen_.get(); }
    void SetErrorPen(const TDuvPen* value);
    TErrorSeriesStyle ErrorStyle() const { return errorStyle_; }
    void SetErrorStyle(TErrorSeriesStyle value);
    TChartValueList* ErrorValues() const { return errorValues_; }
    void SetErrorValues(const TChartValueList* value);
    int ErrorWidth() const { return errorWidth_; }
    void SetErrorWidth(int value) { ChangeInteger(errorWidth_, value); }
    TErrorWidthUnits ErrorWidthUnits() const { return errorWidthUnits_; }
    void SetErrorWidthUnits(TErrorWidthUnits value);
    bool ShowBar() const { return showBar_; }

    // Stores |error| with the point; returns the point's index.
    int AddXYError(double x, double y, double error, const std::string& label = {}, TColor color = clDefault);

    // The whiskers of point index as drawn (its bar rectangle must be known).
    TWhisker WhiskerOf(int index);

    std::string GetEditorClassName() const override { return "TErrorSeriesEditor"; }
    void GetHorizMargins(int& left, int& right) override;
    void GetVertMargins(int& top, int& bottom) override;
    void PaintBar(int index, int startPos, int endPos) override;
    void DrawAllPoints() override;
    double MaxYValue() override;
    double MinYValue() override;
    int PointAtScreen(int x, int y) override;
    void PaintLegendSymbol(int index, const TRect& rect) override;
    void PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) override;
    void SetSeriesColor(TColor value) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void SetGalleryLook() override;
    // Error whiskers make no sense on stacked bars.
    bool UsesOrigin() const override { return false; }

protected:
    bool showBar_ = false;
    TErrorSeriesStyle errorStyle_ = essTopBottom;

private:
    // |error| of point index; 0 past the stored errors.
    double ErrorAt(int index) const;
    // Minus and plus pixel lengths of the error of point index on the axis its style uses.
    void WhiskerLengths(int index, int& plusPixels, int& minusPixels) const;
    void PrepareWhiskerPen(int index);
    void DrawWhisker(const TWhisker& whisker, bool draw3D);

    std::unique_ptr<TDuvPen> errorPen_;
    TChartValueList* errorValues_;
    int errorWidth_ = 100;
    TErrorWidthUnits errorWidthUnits_ = ewuPercent;
};

// Whiskers only.
class TErrorSeries : public TCustomErrorSeries {
    QB_CLASS(TErrorSeries, TCustomErrorSeries)
public:
    explicit TErrorSeries(TComponent* owner = nullptr) : TCustomErrorSeries(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TErrorSeries>& p);
};

// A bar with a whisker on its end; the style stays top and is never stored.
class TErrorBarSeries : public TCustomErrorSeries {
    QB_CLASS(TErrorBarSeries, TCustomErrorSeries)
public:
    explicit TErrorBarSeries(TComponent* owner = nullptr);
    void SetGalleryLook() override;
};

// A pair of values, high and low, at each X position.
class TBaseHighLowSeries : public TChartSeries {
    QB_CLASS(TBaseHighLowSeries, TChartSeries)
public:
    explicit TBaseHighLowSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TBaseHighLowSeries>& p);

    TChartValueList* HighValues() const { return YValues(); }
    void SetHighValues(const TChartValueList* value);
    TChartValueList* LowValues() const { return lowValues_; }
    void SetLowValues(const TChartValueList* value) { AssignValueList(lowValues_, value); }

    int AddHighLowPoint(double x, double high, double low, const std::string& label = {}, TColor color = clDefault);

    bool AcceptsSourceSeries(const TChartSeries* source) const override;
    double MaxYValue() override;
    double MinYValue() override;
    void AddRandomSamples(int count, bool valuesOnly) override;

private:
    TChartValueList* lowValues_;
};

// The band between the high and the low line, with a vertical line at each point.
class THighLowSeries : public TBaseHighLowSeries {
    QB_CLASS(THighLowSeries, TBaseHighLowSeries)
public:
    explicit THighLowSeries(TComponent* owner = nullptr);
    ~THighLowSeries() override;
    static void DeclareProperties(TPropertyDeclarer<THighLowSeries>& p);

    TDuvBrush* HighBrush() const { return &Brush(); }
    void SetHighBrush(const TDuvBrush* value) { SetBrush(value); }
    TDuvPen* HighPen() const { return highPen_.get(); }
    void SetHighPen(const TDuvPen* value) { highPen_->Assign(value); }
    TDuvPen* LowPen() const { return lowPen_.get(); }
    void SetLowPen(const TDuvPen* value) { lowPen_->Assign(value); }
    TDuvBrush* LowBrush() const { return lowBrush_.get(); }
    void SetLowBrush(const TDuvBrush* value) { lowBrush_->Assign(value); }

    std::string GetEditorClassName() const override { return "THighLowEditor"; }
    void DrawAllPoints() override;
    void DrawPoint(int index) override;
    int PointAtScreen(int x, int y) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void ListSubGalleryStyles(const TSubGalleryCallback& callback) override;
    void ApplySubGalleryStyle(int index) override;

private:
    // The band piece between the previous point and point index.
    void DrawBandPiece(int index, int x, int yh, int yl, TColor color, bool draw3D);

    std::unique_ptr<TDuvPen> highPen_, lowPen_;
    std::unique_ptr<TDuvBrush> lowBrush_;
    // Screen X, high Y and low Y of the previously drawn point; index -1 before the first.
    int prevIndex_ = -1, prevX_ = 0, prevHigh_ = 0, prevLow_ = 0;
};

void ErrorBarInitialization();
void ErrorBarFinalization();
