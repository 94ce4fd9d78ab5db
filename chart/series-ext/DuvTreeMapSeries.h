#pragma once
// Tree maps: the organisation item model drawn as nested rectangles. The chart rectangle is cut
// among the top items in proportion to their values, each item's rectangle among its children,
// the direction of the cuts turning from level to level; boxes take their colour from a value
// palette by level or by value.
//
// What always holds: the tiling fills the rectangle of every item (an empty one for an item not
// reached) before anything is drawn; drawing, the hit test and the marks read the rectangles.
#include <memory>
#include <vector>

#include "chart/series-ext/DuvOrgSeries.h"

class TSeriesColorPalette;

QB_ENUM(TTreeMapColorStyle, csByLevel, csByValue)
QB_ENUM(TTreeMapTiling, tmSlice, tmStrip)

// What the tiling reads. Visible and CaptionHeights may be null: every item shown, every
// caption DefaultCaptionHeight high (a font height, negative for a size in points).
struct TTreeMapTilingInput {
    const TOrgChildrenIndex* Index = nullptr;
    const double* Values = nullptr;
    int Count = 0;  // items looked at: those below it
    const char* Visible = nullptr;
    const int* CaptionHeights = nullptr;
    int DefaultCaptionHeight = 0;
    TRect Frame{};
    int Horizontal = 0, Vertical = 0;
    TTreeMapTiling MapStyle = tmSlice;
};

// Fills rects (resized to Count) with every item's rectangle, level after level.
void TileTreeMap(const TTreeMapTilingInput& input, std::vector<TRect>& rects);

class TTreeMapSeries : public TCustomOrgSeries {
    QB_CLASS(TTreeMapSeries, TCustomOrgSeries)
public:
    explicit TTreeMapSeries(TComponent* owner = nullptr);
    ~TTreeMapSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TTreeMapSeries>& p);

    TTreeMapColorStyle ColorStyle() const { return colorStyle_; }
    void SetColorStyle(TTreeMapColorStyle value);
    TTreeMapTiling MapStyle() const { return mapStyle_; }
    void SetMapStyle(TTreeMapTiling value);
    TSeriesColorPalette* Palette() const { return palette_.get(); }
    void SetPalette(const TSeriesColorPalette* value);
    int PaletteSteps() const;
    void SetPaletteSteps(int value);

    int AddTreeMapItem(const std::string& text, int superior, double value, TColor color = clDefault);
    // Tiles the items into the chart rectangle (their bounds and Rects()).
    void CalcRects();
    const std::vector<TRect>& Rects() const { return rects_; }

    TColor GetPointColor(int index) const override;
    void PrepareToDraw() override;
    void DrawAllPoints() override;
    int PointAtScreen(int x, int y) override;
    int DefaultSampleCount() const override { return 15; }
    void AddRandomSamples(int count, bool valuesOnly) override;
    bool AcceptsSourceSeries(const TChartSeries* source) const override;
    std::string GetEditorClassName() const override { return "TTreeMapSeriesEditor"; }

private:
    TTreeMapColorStyle colorStyle_ = csByLevel;
    TTreeMapTiling mapStyle_ = tmSlice;
    std::unique_ptr<TSeriesColorPalette> palette_;
    std::vector<TRect> rects_;
};

void DuvTreeMapSeriesInitialization();
void DuvTreeMapSeriesFinalization();
