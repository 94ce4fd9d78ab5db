#pragma once
// A sales funnel: one segment per point side by side in an outline that narrows from the
// largest quote (quota) to the smallest; each segment is filled from its bottom edge up to the
// share opportunity / quote of its height, in a colour that says whether the quota was
// exceeded, nearly met (within DifferenceLimit percent) or missed. While the series is active
// it hides its vertical axis, and gives it back when it leaves the chart or is deactivated.
//
// What always holds: FunnelSegment is the one place that shapes a segment; the drawing and the
// hit test both take their polygons from it.
#include <functional>
#include <memory>

#include "chart/graphics/DuvPen.h"
#include "chart/series/RuRazaziSeries.h"

// The funnel's figures: first (largest) and last (smallest) quote and the step
// (first - last) x 0.5 / count.
struct TFunnelShape {
    double First = 0, Last = 0, Step = 0;
};

// The filled part of segment index for the ratio opportunity / quote, through the series'
// value-to-pixel conversions.
TPointArray FunnelSegment(const TFunnelShape& shape, int index, double ratio,
                          const std::function<int(double)>& x, const std::function<int(double)>& y);

class TFunnelSeries : public TChartSeries {
    QB_CLASS(TFunnelSeries, TChartSeries)
public:
    explicit TFunnelSeries(TComponent* owner = nullptr);
    ~TFunnelSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TFunnelSeries>& p);

    TColor AboveColor() const { return aboveColor_; }
    void SetAboveColor(TColor value) { ChangeColor(aboveColor_, value); }
    TColor WithinColor() const { return withinColor_; }
    void SetWithinColor(TColor value) { ChangeColor(withinColor_, value); }
    TColor BelowColor() const { return belowColor_; }
    void SetBelowColor(TColor value) { ChangeColor(belowColor_, value); }
    bool AutoUpdate() const { return autoUpdate_; }
    void SetAutoUpdate(bool value);
    double DifferenceLimit() const { return differenceLimit_; }
    void SetDifferenceLimit(double value);
    bool QuotesSorted() const { return quotesSorted_; }
    void SetQuotesSorted(bool value);
    TDuvPen* LinesPen() const { return linesPen_.get(); }
    void SetLinesPen(const TDuvPen* value) { linesPen_->Assign(value); }
    TChartValueList* OpportunityValues() const { return opportunities_; }
    // Takes the other list's values (as many as both hold).
    void SetOpportunityValues(const TChartValueList* value);
    virtual TChartValueList* GetQuoteValues() const { return YValues(); }
    virtual void SetQuoteValues(const TChartValueList* value) { SetYValues(value); }

    // Adds a segment; unless QuotesSorted the quotes are sorted descending (the opportunities,
    // labels and colours move with them) and X is numbered 0, 1, 2, ... again.
    int AddSegment(double quote, double opportunity, const std::string& label = {}, TColor color = clDefault);
    // Sorts when not sorted, then takes the first, last and step from the quotes.
    void Recalculate();
    const TFunnelShape& Shape() const { return shape_; }
    // opportunity / quote of a point (0 for a quote of 0).
    double Ratio(int index) const;
    // The colour the ratio gives.
    TColor SegmentColor(double ratio) const;
    // The filled polygon of a segment on the series' axes.
    TPointArray SegmentPolygon(int index) const;

    std::string GetEditorClassName() const override { return "TFunnelSeriesEditor"; }
    void SetParentChart(TCustomAxisPanel* value) override;
    void SetActive(bool value) override;
    void PrepareToDraw() override;
    void DrawPoint(int index) override;
    void DrawAllPoints() override;
    bool DrawsPointByPoint() const override { return false; }
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    std::string MarkTextOf(int index) const override;
    int PointAtScreen(int x, int y) override;
    double MinXValue() override { return -0.5; }
    double MaxXValue() override { return PointCount() - 0.5; }
    double MinYValue() override { return 0; }
    int GetPointCount() const override { return 3; }
    void GetLegendText(int index, TLegendTextStyle style, std::string& text) const override;
    TColor GetLegendItemColor(int index) const override;
    void Assign(const TPersistent* source) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    int DefaultSampleCount() const override { return 5; }

private:
    // Answers where the point at index follow ended.
    int SortQuotes(int follow = -1);
    // Gives the vertical axis back the visibility it had before the series hid it.
    void RestoreAxis();

protected:
    void SetUpChart(TCustomAxisPanel& chart) override;

    TColor aboveColor_ = static_cast<TColor>(0x8000);
    TColor withinColor_ = static_cast<TColor>(0xFFFF);
    TColor belowColor_ = static_cast<TColor>(0xFF);
    bool autoUpdate_ = true;
    double differenceLimit_ = 30;
    bool quotesSorted_ = false;
    bool sorted_ = false;
    bool savedAxisVisible_ = true, axisHidden_ = false;
    std::unique_ptr<TDuvPen> linesPen_;
    TChartValueList* opportunities_;
    TFunnelShape shape_;
};

void DuvFunnelInitialization();
void DuvFunnelFinalization();
