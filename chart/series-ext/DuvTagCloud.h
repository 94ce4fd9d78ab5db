#pragma once
// Tag clouds: the labels of the points as words filling the chart rectangle in rows, left to
// right and top to bottom, each word's font size scaled by its point's value and its colour taken
// from the value palette. The series uses no axes and keeps its chart flat.
//
// What always holds: the rows (their tops and heights) and every word's rectangle are computed
// before any word is written; a word that is not shown (filtered out, or left over when the rows
// reached the bottom) keeps an empty rectangle, which nothing hits.
#include <memory>
#include <string>
#include <vector>

#include "chart/graphics/DuvFont.h"
#include "chart/series-ext/DuvSurfaPalette.h"

class TTagCloudSeries;

using TDrawTagEvent = TEvent<void(TTagCloudSeries* sender, int valueIndex)>;

struct TTagRow {
    int Top = 0, Height = 0;
    std::vector<int> Words;  // point indices, left to right
};

class TTagCloudSeries : public TCustom3DPaletteSeries {
    QB_CLASS(TTagCloudSeries, TCustom3DPaletteSeries)
public:
    explicit TTagCloudSeries(TComponent* owner = nullptr);
    ~TTagCloudSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TTagCloudSeries>& p);

    TDuvFont* Font() const { return font_.get(); }
    void SetFont(const TDuvFont* value);
    TDuvGradient* Gradient() const { return Brush().GetGradient(); }
    void SetGradient(const TDuvGradient* value) { Brush().GetGradient()->Assign(value); }
    int TagSeparation() const { return tagSeparation_; }
    void SetTagSeparation(int value) { ChangeInteger(tagSeparation_, value); }
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& value);
    TDrawTagEvent OnDrawTag;

    int AddTag(const std::string& text, double value);
    // By 0: by label; by 1: by value (the Y list takes the order); other values do nothing.
    void SortTags(int by, TChartListOrder order);
    // The size of point i's word: Font.Size for the largest value, about a quarter of it for
    // the smallest, never below 1.
    int FontSizeOf(int index);
    // Whether point i's label passes Filter (compared upper-cased, any script).
    bool PassesFilter(int index) const;

    // The rows and word rectangles of the last drawing.
    const std::vector<TTagRow>& Rows() const { return rows_; }
    const std::vector<TRect>& WordRects() const { return rects_; }

    int GetPointScreenX(int index) override;
    int GetPointScreenY(int index) override;
    int PointAtScreen(int x, int y) override;
    bool UsesAxes() const override { return false; }
    bool IsPointInChartRect(int) override { return true; }
    void DrawPoint(int) override {}
    void DrawAllPoints() override;
    void PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) override;
    void SetGalleryView3D(bool value) override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void AssignFormat(const TCustomChartSeries* source) override;
    std::string GetEditorClassName() const override { return "TTagCloudEditor"; }

private:
    // The canvas font for word i: Font at the word's size, then OnDrawTag.
    void ApplyWordFont(int index, int size);
    int GapOf(TCanvas3D& canvas) const;
    // Rows from the top of rect, each word's rectangle; stops after the first row that reaches
    // past the bottom.
    void LayOutWords(TCanvas3D& canvas, const TRect& rect);

    std::unique_ptr<TDuvFont> font_;
    int tagSeparation_ = 5;
    std::string filter_;
    std::vector<TTagRow> rows_;
    std::vector<TRect> rects_;
    std::vector<int> sizes_;
};

// The colour tag clouds end their colour range with: the third colour of the default palette.
TColor TagCloudEndColor();

void DuvTagCloudInitialization();
void DuvTagCloudFinalization();
